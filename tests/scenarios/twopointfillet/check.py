"""The saved drawing: the two lines trimmed to (8,0) and (10,2) with the arc about (8,2) between
them; the chamfered polyline rounded at (30,10); the Z closed and rounded at (40,10); the line at
x = 60 joined to its polyline and rounded; the pair at x = 80 and the U as they were."""
import math
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
assert not doc.audit().has_errors
msp = doc.modelspace()
q = math.tan(math.pi / 8)


def near(a, b):
    return all(abs(x - y) < 1e-9 for x, y in zip(a, b)) and len(a) == len(b)


lines = sorted((tuple(l.dxf.start)[:2], tuple(l.dxf.end)[:2]) for l in msp.query("LINE"))
assert len(lines) == 3, lines
assert near(lines[0][0] + lines[0][1], (0, 0, 8, 0)), lines
assert near(lines[1][0] + lines[1][1], (10, 2, 10, 10)), lines
assert near(lines[2][0] + lines[2][1], (80, 0, 90, 0)), lines

arcs = list(msp.query("ARC"))
assert len(arcs) == 1
arc = arcs[0]
assert near(tuple(arc.dxf.center)[:2], (8, 2)) and abs(arc.dxf.radius - 2) < 1e-9
assert abs(arc.dxf.start_angle - 270) < 1e-6 and abs(arc.dxf.end_angle % 360) < 1e-6, (arc.dxf.start_angle,
                                                                                     arc.dxf.end_angle)

polylines = {}
for p in msp.query("LWPOLYLINE"):
    assert p.dxf.layer == "PARTS", p.dxf.layer
    polylines[tuple(round(c, 6) for c in p.get_points("xy")[0])] = p
expected = {
    (20, 0): (False, [(20, 0, 0), (30, 0, 0), (30, 8, q), (28, 10, 0), (20, 10, 0)]),
    (40, 0): (True, [(40, 0, 0), (50, 0, 0), (50, 10, 0), (43, 10, q), (40, 7, 0)]),
    (60, 0): (False, [(60, 0, 0), (68, 0, q), (70, 2, 0), (70, 10, 0)]),
    (90, 0): (False, [(90, 0, 0), (90, 10, 0)]),
    (100, 0): (False, [(100, 0, 0), (110, 0, 0), (110, 10, 0), (100, 10, 0)]),
}
assert sorted(polylines) == sorted(expected), sorted(polylines)
for start, (closed, verts) in expected.items():
    p = polylines[start]
    assert p.closed == closed, start
    got = [(x, y, b) for x, y, b in p.get_points("xyb")]
    assert len(got) == len(verts) and all(near(g, v) for g, v in zip(got, verts)), (start, got)
print("lines filleted by FILLET, three polylines rounded, the refused calls left no trace")
