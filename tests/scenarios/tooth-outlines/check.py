"""The saved drawing holds four tooth outlines on TEETH, colour BYLAYER: the line's (teeth at
y = -2 from 5 to 15, ... 85 to 95), the circle's (closed, 41 vertices at radius 10 or 9), the
arc's (from (-10,100) clockwise to (0,110), teeth at radius 9) and the outline's wrapped part
(closed, 28 vertices, segments 2-3, 3-4 and 4-5 as drawn). The circle is gone."""
import math
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()
assert len(msp.query("CIRCLE")) == 0
teeth = list(msp.query('LWPOLYLINE[layer=="TEETH"]'))
assert len(teeth) == 4, teeth
for p in teeth:
    assert p.dxf.color == 256, p.dxf.color


def pts(p):
    return [tuple(round(v, 9) for v in q) for q in p.get_points("xyb")]


line, circle, arc, part = teeth
v = pts(line)
assert not line.closed and len(v) == 22 and v[0] == (0, 0, 0) and v[-1] == (100, 0, 0), v
assert [q[:2] for q in v[1:5]] == [(5, 0), (5, -2), (15, -2), (15, 0)], v
assert [q[:2] for q in v[17:21]] == [(85, 0), (85, -2), (95, -2), (95, 0)], v

v = pts(circle)
assert circle.closed and len(v) == 41 and v[0][:2] == (60, 50), v
radii = sorted({round(math.hypot(x - 50, y - 50), 6) for x, y, _ in v})
assert radii == [9, 10], radii
assert all(b <= 0 for _, _, b in v), "clockwise"

v = pts(arc)
assert not arc.closed and v[0][:2] == (-10, 100) and v[-1][:2] == (0, 110), v
assert v[0][2] < 0, "clockwise from the world start"
assert all(x <= 1e-9 and y >= 100 - 1e-9 for x, y, _ in v), v
assert sorted({round(math.hypot(x, y - 100), 6) for x, y, _ in v}) == [9, 10], v

v = [q[:2] for q in pts(part)]
assert part.closed and len(v) == 28, v
assert v[:3] == [(240, 20), (240, 40), (220, 40)], v
assert v[-1] == (240, 0) and (242, 5) not in v and (238, 5) not in v, v
assert (215, 38) in v and (202, 35) in v and (205, 2) in v, v
print("4 tooth outlines; the circle erased")
