"""The saved drawing: every outline carries the numbers of the left-to-right call (the refused
call after it changed nothing), the three of area 4 one number between them; the line has none."""
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()

expected = {(0, 0): 10, (10, 0): 11, (20, 10): 11, (32, 2): 12, (40, 0): 11, (50, 0): 13}
outlines = list(msp.query("LWPOLYLINE"))
assert len(outlines) == len(expected), len(outlines)
for outline in outlines:
    first = tuple(round(c, 9) for c in outline.get_points("xy")[0])
    assert first in expected, first
    data = [(t.code, t.value) for t in outline.get_xdata("WIR")]
    assert data == [(1002, "{"), (1000, "L-"), (1070, expected[first]), (1002, "}")], (first, data)
for line in msp.query("LINE"):
    assert not line.has_xdata("WIR")
print("punchno: the saved numbers are as expected")
