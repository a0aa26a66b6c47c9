"""The saved drawing: the whole ellipse became a closed polyline of 16 arcs on its layer and
colour and is gone; the two arcs stay beside open polylines that start and end on their cut
rays, the flipped one below its major axis; every arc of every polyline hugs its ellipse."""
import math
import sys

import ezdxf
from ezdxf.math import bulge_to_arc

doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()
assert len(doc.audit().errors) == 0

ellipses = {e.dxf.layer: e for e in msp.query("ELLIPSE")}
assert sorted(ellipses) == ["ARC", "FLIP"], sorted(ellipses)
assert len(msp.query("CIRCLE")) == 1
polys = {}
for p in msp.query("LWPOLYLINE"):
    polys.setdefault(p.dxf.layer, []).append(p)
assert {k: len(v) for k, v in polys.items()} == {"FULL": 1, "ARC": 1, "FLIP": 2}, polys


def on_ellipse(x, y, cx):
    # Major radius 10 along +X, minor 5.
    return ((x - cx) / 10.0) ** 2 + (y / 5.0) ** 2


def check_hugs(poly, cx):
    pts = poly.get_points("xyb")
    n = len(pts) if poly.closed else len(pts) - 1
    for i in range(n):
        (x1, y1, b), (x2, y2, _) = pts[i], pts[(i + 1) % len(pts)]
        assert b > 0, (poly.dxf.handle, i, b)
        centre, start, end, radius = bulge_to_arc((x1, y1), (x2, y2), b)
        mid = (start + end) / 2 if end > start else (start + end + math.tau) / 2
        mx, my = centre.x + radius * math.cos(mid), centre.y + radius * math.sin(mid)
        for x, y in ((x1, y1), (mx, my)):
            assert abs(on_ellipse(x, y, cx) - 1.0) < 2e-3, (poly.dxf.handle, i, x, y)


(full,) = polys["FULL"]
assert full.closed and len(full) == 16 and full.dxf.color == 3
check_hugs(full, 0.0)

(arc,) = polys["ARC"]
assert not arc.closed and len(arc) == 8
first, last = arc.get_points("xy")[0], arc.get_points("xy")[-1]
assert abs(math.degrees(math.atan2(first[1], first[0] - 30.0)) % 360 - 300) < 1e-9, first
assert abs(math.degrees(math.atan2(last[1], last[0] - 30.0)) - 60) < 1e-9, last
check_hugs(arc, 30.0)

for flipped in polys["FLIP"]:
    assert not flipped.closed
    pts = flipped.get_points("xy")
    assert all(y < 1e-9 for _, y in pts), pts
    assert abs(math.degrees(math.atan2(pts[0][1], pts[0][0] - 60.0)) % 360 - 270) < 1e-9, pts[0]
    assert abs(math.degrees(math.atan2(pts[-1][1], pts[-1][0] - 60.0)) % 360 - 330) < 1e-9, pts[-1]
    check_hugs(flipped, 60.0)
assert sorted(len(p) for p in polys["FLIP"]) == [4, 5]
print("3 ellipses converted: one erased, the arcs kept beside their polylines")
