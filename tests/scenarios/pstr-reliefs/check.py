"""The relieved paths read back against the constructions at right-angled corners: a rectangle
(0,0)-(10,6) and a quarter disc of radius 8 about (20,0), both counter-clockwise, reliefs 1 along
each side (along the arc by arc length) and 0.5 past the corner. V notches, slots and overruns
vertex for vertex; arc notches by their circles: the relief arc through both side points and the
apex, blends of radius 0.2 tangent at all four joints. The contours stay; the paths of mode 4 and
of mode 7 are the contours themselves (no relief cut)."""
import math
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
assert not doc.audit().has_errors
msp = doc.modelspace()
Q = math.tan(math.pi / 8)
S = 0.5 / math.sqrt(2)    # the apex 0.5 past a right-angled corner, per axis
T = 1 / math.sqrt(2)      # the slot's side points, 1 apart across a right angle
CENTRE, R = (20.0, 0.0), 8.0


def add(p, q, k=1.0):
    return (p[0] + k * q[0], p[1] + k * q[1])


def unit(p, q):
    d = math.dist(p, q)
    return ((q[0] - p[0]) / d, (q[1] - p[1]) / d)


def mid(p, q):
    return ((p[0] + q[0]) / 2, (p[1] + q[1]) / 2)


def on_arc(a):
    return (CENTRE[0] + R * math.cos(a), CENTRE[1] + R * math.sin(a))


def rest(angle):
    return math.tan(angle / 4)


def expect(entity, verts):
    pts = [tuple(p) for p in entity.get_points("xyb")]
    assert entity.closed, entity.dxf.handle
    assert len(pts) == len(verts), (entity.dxf.handle, pts)
    for k, (got, want) in enumerate(zip(pts, verts)):
        assert all(math.isclose(g, w, abs_tol=1e-9) for g, w in zip(got, want)), (entity.dxf.handle, k, got, want)


# The rectangle's corners in path order: corner, incoming direction u, outgoing direction v.
RECT = [((0, 0), (0, -1), (1, 0)), ((10, 0), (1, 0), (0, 1)), ((10, 6), (0, 1), (-1, 0)), ((0, 6), (-1, 0), (0, -1))]
A1 = 1 / R                 # the arc's side points lie 1 along it from either end
P_LA = ((27, 0), on_arc(A1))                      # line-arc corner (28,0): side points
P_AL = (on_arc(math.pi / 2 - A1), (20, 7))        # arc-line corner (20,8)
ARC_LEFT = rest(math.pi / 2 - 2 * A1)             # the arc between the two reliefs


def apex(corner, p1, p3, past=0.5):
    return add(corner, unit(mid(p1, p3), corner), past)


layers = {name: list(msp.query(f'LWPOLYLINE[layer=="{name}"]')) for name in ("ARC", "V", "SLOT", "OVERRUN", "LIST")}

# V notches: P1, apex, P3 with straight segments.
rect, quarter = layers["V"]
expect(rect, [v for c, u, w in RECT for v in ((*add(c, u, -1), 0), (*add(c, (u[0] - w[0], u[1] - w[1]), S), 0),
                                              (*add(c, w), 0))])
expect(quarter, [(20, 1, 0), (20 - S, -S, 0), (21, 0, 0),
                 (*P_LA[0], 0), (*apex((28, 0), *P_LA), 0), (*P_LA[1], ARC_LEFT),
                 (*P_AL[0], 0), (*apex((20, 8), *P_AL), 0), (*P_AL[1], 0)])

# Slots: P1 and P4 on the sides, P2 and P3 moved past the corner along the bisector.
rect, quarter = layers["SLOT"]
expect(rect, [v for c, u, w in RECT for v in ((*add(c, u, -T), 0), (*add(c, w, -T), 0), (*add(c, u, T), 0),
                                              (*add(c, w, T), 0))])


def slot_arc(corner, p1, p4):
    m = mid(p1, p4)
    g = unit(m, corner)
    h = math.dist(m, corner) + 0.5
    return [p1, add(p1, g, h), add(p4, g, h), p4]


la, al = slot_arc((28, 0), *P_LA), slot_arc((20, 8), *P_AL)
expect(quarter, [(20, T, 0), (20 - T, 0, 0), (20, -T, 0), (20 + T, 0, 0)] +
       [(*p, 0) for p in la[:3]] + [(*la[3], ARC_LEFT)] + [(*p, 0) for p in al])

# Overruns: on past the corner by 1, a jump to 1 before it on the outgoing side's line; next to
# the arc the corner is kept on both sides of the jump.
rect, quarter = layers["OVERRUN"]
expect(rect, [v for c, u, w in RECT for v in ((*add(c, u), 0), (*add(c, w, -1), 0))])
expect(quarter, [(20, -1, 0), (19, 0, 0), (28, 0, 0), (29, 0, 0), (28, -1, 0), (28, 0, Q), (20, 8, 0), (19, 8, 0),
                 (20, 9, 0), (20, 8, 0)])


# Arc notches, by their circles.
def segment(p, q, b):
    """(centre, radius, start tangent, end tangent) of a polyline segment; centre None for a line."""
    if abs(b) < 1e-12:
        t = unit(p, q)
        return None, math.inf, t, t
    chord = math.dist(p, q)
    k = (1 - b * b) / (4 * b)
    c = (mid(p, q)[0] - k * (q[1] - p[1]), mid(p, q)[1] + k * (q[0] - p[0]))
    r = chord * (1 + b * b) / (4 * abs(b))
    s = 1 if b > 0 else -1

    def tangent(x):
        return (-s * (x[1] - c[1]) / r, s * (x[0] - c[0]) / r)
    return c, r, tangent(p), tangent(q)


def circle(a, b, c):
    d = 2 * (a[0] * (b[1] - c[1]) + b[0] * (c[1] - a[1]) + c[0] * (a[1] - b[1]))
    ux = ((a[0] ** 2 + a[1] ** 2) * (b[1] - c[1]) + (b[0] ** 2 + b[1] ** 2) * (c[1] - a[1]) +
          (c[0] ** 2 + c[1] ** 2) * (a[1] - b[1])) / d
    uy = ((a[0] ** 2 + a[1] ** 2) * (c[0] - b[0]) + (b[0] ** 2 + b[1] ** 2) * (a[0] - c[0]) +
          (c[0] ** 2 + c[1] ** 2) * (b[0] - a[0])) / d
    return (ux, uy), math.dist((ux, uy), a)


def check_notches(entity, corners):
    """corners: per corner (corner, P1, P3, incoming carrier, outgoing carrier); a carrier is
    ("line", point, direction) or ("arc",)."""
    pts = entity.get_points("xyb")
    n = len(pts)
    assert entity.closed and n == 4 * len(corners), (entity.dxf.handle, n)
    segs = [segment(pts[k][:2], pts[(k + 1) % n][:2], pts[k][2]) for k in range(n)]

    def near(a, b, what):
        assert math.dist(a, b) < 1e-7, (entity.dxf.handle, what, a, b)

    def on(carrier, p, what):
        if carrier[0] == "line":
            _, o, d = carrier
            assert abs((p[0] - o[0]) * d[1] - (p[1] - o[1]) * d[0]) < 1e-9, (entity.dxf.handle, what, p)
        else:
            assert abs(math.dist(p, CENTRE) - R) < 1e-9, (entity.dxf.handle, what, p)

    for c, (corner, p1, p3, incoming, outgoing) in enumerate(corners):
        k = 4 * c
        centre, radius = circle(p1, apex(corner, p1, p3), p3)
        assert math.isclose(segs[k][1], 0.2, abs_tol=1e-9), (entity.dxf.handle, c, "first blend", segs[k])
        near(segs[k + 1][0], centre, f"corner {c}: relief centre")
        assert math.isclose(segs[k + 1][1], radius, abs_tol=1e-9), (entity.dxf.handle, c, segs[k + 1][1], radius)
        assert math.isclose(segs[k + 2][1], 0.2, abs_tol=1e-9), (entity.dxf.handle, c, "second blend", segs[k + 2])
        on(incoming, pts[k][:2], f"corner {c}: first blend start")
        on(outgoing, pts[k + 3][:2], f"corner {c}: second blend end")
        for j in range(k, k + 4):
            near(segs[j - 1][3], segs[j][2], f"corner {c}: tangent at vertex {j}")
        # The path keeps its direction: the relief arc turns the other way round than the blends.
        assert (pts[k + 1][2] > 0) != (pts[k][2] > 0) == (pts[k + 2][2] > 0), (entity.dxf.handle, c)


rect, quarter = layers["ARC"]
check_notches(rect, [(c, add(c, u, -1), add(c, w), ("line", c, u), ("line", c, w)) for c, u, w in RECT])
check_notches(quarter, [((20, 0), (20, 1), (21, 0), ("line", (20, 0), (0, 1)), ("line", (20, 0), (1, 0))),
                        ((28, 0), *P_LA, ("line", (20, 0), (1, 0)), ("arc",)),
                        ((20, 8), *P_AL, ("arc",), ("line", (20, 0), (0, 1)))])

# Mode 4 (twice, five paths) and mode 7 (two): no relief is cut; the sharp paths are the contours.
listed = layers["LIST"]
assert [len(p) for p in listed] == [8, 6, 4, 3, 6, 4, 3], [len(p) for p in listed]
rect_pts = [(0, 0, 0), (10, 0, 0), (10, 6, 0), (0, 6, 0)]
quarter_pts = [(20, 0, 0), (28, 0, Q), (20, 8, 0)]
for entity, verts in zip(listed[2:], [rect_pts, quarter_pts, None, rect_pts, quarter_pts]):
    if verts:
        expect(entity, verts)
assert len(msp.query('LWPOLYLINE[layer=="CONTOUR"]')) == 2 and len(msp.query('LWPOLYLINE[layer=="STEP"]')) == 1
print("arc notches, V notches, slots and overruns at line-line, line-arc and arc-line corners as built")
