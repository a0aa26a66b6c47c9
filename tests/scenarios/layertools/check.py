"""The saved drawing carries each layer's state and the current layer as the script left them:
frozen "0" as the file had it, the -CUT group frozen, the others of the "-" layers thawed, the
switched-on and unlocked layers, the untouched off and locked ones, the layers the tools made,
and "ébauche" current; ezdxf's audit finds nothing."""
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
assert not auditor.has_errors, [str(e) for e in auditor.errors]
assert doc.header["$CLAYER"] == "ébauche", doc.header["$CLAYER"]

FROZEN = {"0", "MARK", "-CUT", "-CUT1", "-CUTDIM", "-CUTDASH", "LOUT1", "Lout2"}
OFF = {"OFF2"}
LOCKED = {"LOCK2"}
EXPECTED = {"0", "A", "B", "MARK", "-CUT", "-CUT1", "-CUTDIM", "-CUTDASH", "-DIE", "-DIE1", "-DIEDIM",
            "-DIEDASH", "LOUT1", "Lout2", "MM", "GG", "MHAT", "M2", "WIR", "BORD", "OFF1", "OFF2", "LOCK1",
            "LOCK2", "ébauche", "Defpoints",
            # made by the tools: a queried missing name, a checked one and the new current layer
            # ("éBAUCHE" is "ébauche": only a-z change case)
            "NOSUCH1", "NEW1", "NEWCUR"}

states = {layer.dxf.name: (layer.is_frozen(), layer.is_off(), layer.is_locked()) for layer in doc.layers}
assert set(states) == EXPECTED, sorted(set(states) ^ EXPECTED)
for name, state in sorted(states.items()):
    want = (name in FROZEN, name in OFF, name in LOCKED)
    assert state == want, (name, "frozen, off, locked", state, "expected", want)
print(f"layers: {len(states)} with their states, {len(FROZEN)} frozen, current {doc.header['$CLAYER']}")
