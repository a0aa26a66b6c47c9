"""Writes a drawing with layers in every state: make_layer_states.py OUT CURRENT.

Layer "0" frozen, "F" frozen, "OFF" off, "LOCK" locked, "A" plain, "ébauche" plain (a UTF-8
name); CURRENT becomes $CLAYER. A line on each layer, so each is in use.
"""
import sys

import ezdxf

out, current = sys.argv[1], sys.argv[2]
doc = ezdxf.new("R2000")
layers = doc.layers
layers.get("0").freeze()
for name in ("F", "OFF", "LOCK", "A", "ébauche"):
    layers.add(name)
layers.get("F").freeze()
layers.get("OFF").off()
layers.get("LOCK").lock()
doc.header["$CLAYER"] = current
msp = doc.modelspace()
for i, name in enumerate(("0", "F", "OFF", "LOCK", "A", "ébauche")):
    msp.add_line((0, i), (10, i), dxfattribs={"layer": name})
doc.saveas(out)
