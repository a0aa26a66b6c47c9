"""The offsets on WIRE read back: the punch opening 0.5 out and 0.5 in (the inner one linked to
the opening by its handle), the wire path offset with its threading point and lists, the slot 5
out; the opening itself with its left side moved 1 out between S-shaped transitions."""
import math
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()
T8 = math.tan(math.pi / 8)


def xdata(e, app):
    return [(t.code, t.value) for t in e.get_xdata(app)] if e.has_xdata(app) else None


def expect(entity, closed, verts):
    pts = [tuple(p) for p in entity.get_points("xyb")]
    assert entity.closed == closed, (entity.dxf.handle, entity.closed)
    assert len(pts) == len(verts), (entity.dxf.handle, pts)
    for k, (got, want) in enumerate(zip(pts, verts)):
        assert all(math.isclose(g, w, abs_tol=1e-9) for g, w in zip(got, want)), (entity.dxf.handle, k, got, want)


opening = msp.query('LWPOLYLINE[layer=="CONTOUR"]')[1]
big, small, path, inner, around = msp.query('LWPOLYLINE[layer=="WIRE"]')
assert big.dxf.color == 256

# The key is a half circle of radius 4 about (80,40): out it has radius 4.5, in 3.5, each cut by
# the offset side x = 80.5 or 79.5.
out_y, in_y = math.sqrt(4.5 ** 2 - 0.25), math.sqrt(3.5 ** 2 - 0.25)
out_b = -math.tan(2 * math.atan2(out_y, 0.5) / 4)
in_b = -math.tan(2 * math.atan2(in_y, -0.5) / 4)
expect(big, True, [(39.5, 27.5, 0), (39.5, 52.5, 0), (80.5, 52.5, 0), (80.5, 40 + out_y, out_b),
                   (80.5, 40 - out_y, 0), (80.5, 27.5, 0)])
assert xdata(big, "KX_ANG_OFFSET") is None
expect(small, True, [(40.5, 28.5, 0), (40.5, 51.5, 0), (79.5, 51.5, 0), (79.5, 40 + in_y, in_b),
                     (79.5, 40 - in_y, 0), (79.5, 28.5, 0)])
assert xdata(small, "KX_ANG_OFFSET") == [(1002, "{"), (1000, opening.dxf.handle), (1002, "}")]

# The wire path's offset keeps the threading point and the path form, and carries its lists.
p, q = path.get_points("xy"), inner.get_points("xy")
assert not inner.closed and len(q) == len(p)
assert tuple(q[0]) == (60, 40) and math.dist(q[1], q[-1]) < 1e-9
assert math.isclose(q[1][1], 52.2, abs_tol=1e-9), q[1]
for app in ("WIRDIR", "WIROIL"):
    assert xdata(inner, app) == xdata(path, app) and xdata(path, app) is not None, app

expect(around, True, [(50, 5, 0), (70, 5, 1), (70, 23, 0), (50, 23, 1)])

# The opening in place: (40,30)..(40,50) moved to x = 39, transitions of radius 0.5.
expect(opening, True, [(40, 28, 0), (40, 29.5, T8), (39.5, 30, -T8), (39, 30.5, 0), (39, 49.5, -T8),
                       (39.5, 50, T8), (40, 50.5, 0), (40, 52, 0), (80, 52, 0), (80, 44, -1),
                       (80, 36, 0), (80, 28, 0)])
print("offsets with vertices, bulges and KX_ANG_OFFSET as written")
