"""The saved plate holds what the script made: the layers with their colours, the closed outline
with its bulge, the blue hole, the note, and not the deleted diagonal; ezdxf's audit finds nothing."""
import math
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
assert not auditor.has_errors, [str(e) for e in auditor.errors]
assert doc.header["$CLAYER"] == "CONTOUR", doc.header["$CLAYER"]
colours = {layer.dxf.name: layer.dxf.color for layer in doc.layers}
assert colours["CONTOUR"] == 1 and colours["HOLES"] == 3 and colours["NOTES"] == 7, colours

msp = doc.modelspace()
assert sorted(e.dxftype() for e in msp) == ["CIRCLE", "LWPOLYLINE", "TEXT"], [e.dxftype() for e in msp]
outline = msp.query("LWPOLYLINE").first
assert outline.closed and outline.dxf.layer == "CONTOUR", outline.dxf.layer
assert [tuple(p) for p in outline.get_points("xyb")] == [(0, 0, 0), (40, 0, 0.5), (40, 20, 0), (0, 20, 0)]
hole = msp.query("CIRCLE").first
assert hole.dxf.layer == "HOLES" and hole.dxf.color == 5, (hole.dxf.layer, hole.dxf.color)
assert math.dist(hole.dxf.center, (20, 10, 0)) < 1e-12 and hole.dxf.radius == 3.0
note = msp.query("TEXT").first
assert note.dxf.text == "PLATE 1" and note.dxf.layer == "NOTES" and note.dxf.height == 2.5
print("plate: outline, hole and note on their layers")
