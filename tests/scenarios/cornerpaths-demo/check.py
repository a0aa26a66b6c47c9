"""The corner-paths demo's drawing: the punch opening's wire path from (60,40), entered at (60,52)
and cut counter-clockwise, with an arc notch blended at each of its four convex corners and
"WIRDIR" copied; the plate outline's path from (-3,40), entered at (0,40), its corner radius 6 made
3. The two first paths and the sharp copy of mode 4 are erased; the contours stay."""
import math
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
assert not doc.audit().has_errors
msp = doc.modelspace()
Q = math.tan(math.pi / 8)
WIRDIR = [(1002, "{"), (1000, "1"), (1042, 0.0), (1000, "0"), (1002, "}")]


def xdata(e, app):
    return [(t.code, t.value) for t in e.get_xdata(app)] if e.has_xdata(app) else None


wire = list(msp.query('LWPOLYLINE[layer=="WIRE"]'))
assert len(wire) == 2, [w.dxf.handle for w in wire]
relieved, rounded = wire
for path in wire:
    assert not path.closed and xdata(path, "WIRDIR") == WIRDIR, path.dxf.handle

# The opening's path: its corners (40,52), (40,28), (80,28) and (80,52) each become four vertices
# (blend, relief arc, blend, side), the key's half circle stays.
pts = relieved.get_points("xyb")
assert len(pts) == 9 + 4 * 3, len(pts)
assert [tuple(p[:2]) for p in pts[:2]] == [(60, 40), (60, 52)] and tuple(pts[-1][:2]) == (60, 52)
key = [p for p in pts if abs(abs(p[2]) - 1) < 1e-9]
assert [tuple(p) for p in key] == [(80, 36, 1)], key
# In path order, with the coordinate that stays along the side the path arrives on (y = 52, x = 40,
# y = 28, x = 80); the side it leaves on keeps the other one.
corners = [((40, 52), 1), ((40, 28), 0), ((80, 28), 1), ((80, 52), 0)]
S = 0.5 / math.sqrt(2)
for k, (corner, axis) in enumerate(corners):
    group = pts[2 + 4 * k: 6 + 4 * k] if k < 3 else pts[-5:-1]
    # Blend, relief arc, blend (turning against the relief), then the outgoing side.
    assert group[0][2] < 0 < group[1][2] and group[2][2] < 0 and group[3][2] == 0, (corner, group)
    assert math.isclose(group[0][axis], corner[axis], abs_tol=1e-9), (corner, group[0])
    assert math.isclose(group[3][1 - axis], corner[1 - axis], abs_tol=1e-9), (corner, group[3])
    # The relief arc's circle runs through the apex, 0.5 past the corner into the plate.
    apex = (corner[0] + math.copysign(S, corner[0] - 60), corner[1] + math.copysign(S, corner[1] - 40))
    (p, q), b = (group[1][:2], group[2][:2]), group[1][2]
    r = math.dist(p, q) * (1 + b * b) / (4 * b)
    k2 = (1 - b * b) / (4 * b)
    c = ((p[0] + q[0]) / 2 - k2 * (q[1] - p[1]), (p[1] + q[1]) / 2 + k2 * (q[0] - p[0]))
    assert math.isclose(math.dist(c, apex), r, abs_tol=1e-9), (corner, c, r, apex)

# The outline's path: each fillet of radius 6 becomes one of radius 3 in the same corner, tangent
# to the same sides.
expect = [(-3, 40, 0), (0, 40, 0), (0, 3, Q), (3, 0, 0), (117, 0, Q), (120, 3, 0), (120, 77, Q), (117, 80, 0),
          (3, 80, Q), (0, 77, 0), (0, 40, 0)]
got = [tuple(p) for p in rounded.get_points("xyb")]
assert len(got) == len(expect) and all(math.isclose(g, w, abs_tol=1e-9) for a, e in zip(got, expect)
                                       for g, w in zip(a, e)), got

assert len(msp.query('LWPOLYLINE[layer=="CONTOUR"]')) == 3
print("the opening's path with four blended arc notches, the outline's path with its corners at radius 3")
