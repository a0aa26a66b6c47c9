"""The saved drawing: the hand-drawn path is a lightweight polyline under its old handle with
its WIRDIR; the square keeps its second notch (chord 1.0, height 0.3) and its WIROIL; the second
square, the circle path and the claimed path are replaced by their contours and start holes."""
import math
import pathlib
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()
source = ezdxf.readfile(pathlib.Path(__file__).resolve().parent / "drawing.dxf")


def near(a, b):
    return all(math.isclose(x, y, abs_tol=1e-9) for x, y in zip(a, b)) and len(a) == len(b)


def xdata(e, app):
    return [(t.code, t.value) for t in e.get_xdata(app)] if e.has_xdata(app) else None


def one(query):
    found = list(msp.query(query))
    assert len(found) == 1, (query, len(found))
    return found[0]


# The hand-drawn path.
old = list(source.modelspace().query("POLYLINE"))[0]
assert not msp.query("POLYLINE"), "no old-style polyline is left"
hand = doc.entitydb[old.dxf.handle]
assert hand.dxftype() == "LWPOLYLINE" and hand.dxf.layer == "OLD"
assert [tuple(p) for p in hand.get_points("xy")] == [(75, 3), (75, 0), (80, 0), (80, 10), (70, 10), (70, 0), (75, 0)]
assert xdata(hand, "WIRDIR") == [(1002, "{"), (1000, "1"), (1042, 0.0), (1000, "0"), (1002, "}")]

# The square with its notch: apex 0.3 below the entry, chord ends 0.5 either side.
paths = [p for p in msp.query('LWPOLYLINE[layer=="WIRE"]') if not p.closed]
assert len(paths) == 1, len(paths)
square = paths[0]
b = math.tan(math.atan(2 * 0.3 / 1.0) / 2)
expected = [(5, 3, 0), (5, -0.3, b), (5.5, 0, 0), (10, 0, 0), (10, 10, 0), (0, 10, 0), (0, 0, 0), (4.5, 0, b), (5, -0.3, 0)]
got = square.get_points("xyb")
assert len(got) == len(expected), got
for g, e in zip(got, expected):
    assert near(g, e), (g, e)
assert xdata(square, "WIROIL") == [(1002, "{"), (1003, "1"), (1040, 0.3), (1042, 0.0), (1002, "}")]
assert xdata(square, "WIRDIR")[1] == (1000, "1")

# Resolved contours on WIRE: the second square and the claimed path, closed, four corners each.
contours = sorted((p for p in msp.query('LWPOLYLINE[layer=="WIRE"]') if p.closed), key=lambda p: p.get_points("xy")[0])
assert len(contours) == 2, len(contours)
corners = [sorted(tuple(v) for v in p.get_points("xy")) for p in contours]
assert corners[0] == [(20, 0), (20, 10), (30, 0), (30, 10)], corners[0]
assert corners[1] == [(100, 0), (100, 10), (110, 0), (110, 10)], corners[1]
assert all(v[2] == 0 for p in contours for v in p.get_points("xyb"))

# Circles on WIRE: the circle path as a circle again, and the three start holes.
circles = sorted((c.dxf.center.x, c.dxf.center.y, c.dxf.radius) for c in msp.query('CIRCLE[layer=="WIRE"]'))
assert len(circles) == 4, circles
by_radius = {round(r, 9): (x, y) for x, y, r in circles}
assert near(by_radius[5.0], (50, 5)), circles
assert near(by_radius[1.5], (53, 5)), circles
holes = sorted((x, y) for x, y, r in circles if math.isclose(r, 1.0))
assert near(holes[0], (25, 3)) and near(holes[1], (105, 3)), circles
assert len(msp.query('CIRCLE[layer=="ROUND"]')) == 1
print("adir converted and tagged; notch, record and resolved contours as written")
