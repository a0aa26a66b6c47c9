"""The rounded paths read back: each corner of the squares and the L an arc of radius 1 (0.5 at
the L's concave corner) whose ends lie that far from the corner along its sides, counter-clockwise
arcs where the contour turns left; the thin rectangle's corners 0.5 from the corner, so each short
side is a half circle; the wire path with its threading point, entry and "WIRDIR", the source path
erased; the oil-hole path with the joints beside its oil hole as they were, "WIROIL" copied. The
contours stay."""
import math
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
assert not doc.audit().has_errors
msp = doc.modelspace()
Q = math.tan(math.pi / 8)  # a quarter circle


def xdata(e, app):
    return [(t.code, t.value) for t in e.get_xdata(app)] if e.has_xdata(app) else None


def expect(entity, closed, verts):
    pts = [tuple(p) for p in entity.get_points("xyb")]
    assert entity.closed == closed, (entity.dxf.handle, entity.closed)
    assert len(pts) == len(verts), (entity.dxf.handle, pts)
    for k, (got, want) in enumerate(zip(pts, verts)):
        assert all(math.isclose(g, w, abs_tol=1e-9) for g, w in zip(got, want)), (entity.dxf.handle, k, got, want)


ccw, cw, ell, thin, oiled = msp.query('LWPOLYLINE[layer=="OUT"]')
expect(ccw, True, [(0, 1, Q), (1, 0, 0), (9, 0, Q), (10, 1, 0), (10, 9, Q), (9, 10, 0), (1, 10, Q), (0, 9, 0)])
expect(cw, True, [(21, 0, -Q), (20, 1, 0), (20, 9, -Q), (21, 10, 0), (29, 10, -Q), (30, 9, 0), (30, 1, -Q),
                  (29, 0, 0)])
# The concave corner (64,4) turns right: a clockwise arc of radius 0.5.
expect(ell, True, [(60, 1, Q), (61, 0, 0), (69, 0, Q), (70, 1, 0), (70, 3, Q), (69, 4, 0), (64.5, 4, -Q),
                   (64, 4.5, 0), (64, 9, Q), (63, 10, 0), (61, 10, Q), (60, 9, 0)])
assert xdata(ell, "KV_NOTE") == [(1000, "L plate"), (1040, 2.5)]
assert xdata(ccw, "KV_NOTE") is None and xdata(cw, "KV_NOTE") is None
# Radius 5 takes half of each short side: two quarter circles of radius 0.5 meet at (50,0.5) and
# at (40,0.5), where the doubled vertices went.
expect(thin, True, [(40, 0.5, Q), (40.5, 0, 0), (49.5, 0, Q), (50, 0.5, Q), (49.5, 1, 0), (40.5, 1, Q)])

wire, oil = msp.query('LWPOLYLINE[layer=="WIRE"]')
expect(wire, False, [(85, 5, 0), (85, 0, 0), (89, 0, Q), (90, 1, 0), (90, 9, Q), (89, 10, 0), (81, 10, Q), (80, 9, 0),
                     (80, 1, Q), (81, 0, 0), (85, 0, 0)])
assert xdata(wire, "WIRDIR") == [(1002, "{"), (1000, "1"), (1042, 0.0), (1000, "0"), (1002, "}")]

# The oil-hole path: threading point, the oil hole's top, its two joints on the side and the way
# back to the top as its source has them; the four corners between rounded.
src = [tuple(p) for p in oil.get_points("xyb")]
assert [p[:2] for p in src[:3]] == [(85, 5), (85, 10.4), (84.4, 10)] and src[-2][:2] == (85.6, 10), src
expect(oiled, False, src[:2] + [(84.4, 10, 0), (81, 10, Q), (80, 9, 0), (80, 1, Q), (81, 0, 0), (89, 0, Q), (90, 1, 0),
                                (90, 9, Q), (89, 10, 0)] + src[-2:])
for app in ("WIRDIR", "WIROIL"):
    assert xdata(oiled, app) == xdata(oil, app) and xdata(oil, app) is not None, app

assert len(msp.query('LWPOLYLINE[layer=="ROUND"]')) == 3
assert len(msp.query('LWPOLYLINE[layer=="THIN"]')) == 1
assert len(msp.query('LWPOLYLINE[layer=="CONTOUR"]')) == 1
assert len(msp.query("LWPOLYLINE")) == 12
print("squares both ways, an L, a thin rectangle and a wire path rounded as written")
