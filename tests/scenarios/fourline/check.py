"""The saved drawing read back: the square punch erased and its four paths on WIRE, the D's two
paths on its own layer and colour with the arcs of the half circle, the paired square's four
paths and the two of the call that went on with the even list, each tagged."""
import math
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()


def on_circle(cx, cy, r, degrees, bulge=0.0):
    a = math.radians(degrees)
    return (cx + r * math.cos(a), cy + r * math.sin(a), bulge)


def t(degrees):
    return math.tan(math.radians(degrees))


def expect(entity, verts):
    pts = [tuple(p) for p in entity.get_points("xyb")]
    assert not entity.closed, entity.dxf.handle
    assert len(pts) == len(verts), (entity.dxf.handle, pts)
    for k, (got, want) in enumerate(zip(pts, verts)):
        assert all(math.isclose(g, w, abs_tol=1e-9) for g, w in zip(got, want)), (entity.dxf.handle, k, got, want)


def tag(entity):
    data = [(x.code, x.value) for x in entity.get_xdata("WIRDIR")]
    assert data[0] == (1002, "{") and data[2] == (1042, 0.0) and data[3] == (1000, "0") and data[5] == (1002, "}"), data
    return data[1][1], data[4][1]


contours = msp.query('LWPOLYLINE[layer=="CONTOUR"]')
closed = [c for c in contours if c.closed]
assert len(closed) == 3, "the punch is erased; the D and two squares stay"

wire = msp.query('LWPOLYLINE[layer=="WIRE"]')
assert len(wire) == 10, len(wire)
assert all(p.dxf.color == 256 for p in wire)
square = [(10, 1, 0), (10, 0, 0), (20, 0, 0), (20, 8, 0), (18.5, 8, 0)]
expect(wire[0], square)
expect(wire[1], [(19, 10, 0), (20, 10, 0), (20, 20, 0), (0, 20, 0), (0, 0, 0), (8, 0, 0), (8, 1.5, 0)])
expect(wire[2], [(10, 1, 0), (10, 0, 0), (7.5, 0, 0), (7.5, 1.5, 0)])
expect(wire[3], [(19, 10, 0), (20, 10, 0), (20, 7.5, 0), (18.5, 7.5, 0)])
assert [tag(p) for p in wire[:4]] == [("1", "NOCUTOPEN")] * 2 + [("0", "CUTOPEN")] * 2
expect(wire[4], [(10, 41, 0), (10, 40, 0), (20, 40, 0), (20, 50, 0), (18.5, 50, 0)])
expect(wire[6], [(10, 41, 0), (10, 40, 0), (0, 40, 0), (0, 50.5, 0), (1.5, 50.5, 0)])
assert [tag(p) for p in wire[4:8]] == [("1", "NOCUTOPEN")] * 2 + [("0", "CUTOPEN")] * 2
expect(wire[9], [(50, 41, 0), (50, 40, 0), (40, 40, 0), (40, 60, 0), (60, 60, 0), (60, 49.5, 0), (58.5, 49.5, 0)])

d_paths = [c for c in contours if not c.closed]
assert len(d_paths) == 2 and all(p.dxf.color == 3 for p in d_paths)
expect(d_paths[0], [(69, 10, 0), (70, 10, -t(22.5)), (60, 0, 0), (40, 0, 0), (40, 20, 0), (60, 20, -t(15)),
                    on_circle(60, 10, 10, 30), on_circle(60, 10, 9, 30)])
expect(d_paths[1], [(69, 10, 0), (70, 10, t(11.25)), on_circle(60, 10, 10, 45), on_circle(60, 10, 9, 45)])
assert [tag(p) for p in d_paths] == [("0", "NOCUTOPEN"), ("1", "CUTOPEN")]
