"""The saved drawing: the command's polyline on CURVE in colour 3, tzk_spline's sampled wave and
arc polyline of the ellipse on CUT, the sources gone, the circle and the line kept."""
import math
import pathlib
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
assert not auditor.has_errors, [str(e) for e in auditor.errors]
msp = doc.modelspace()

assert not list(msp.query("SPLINE")), "a converted spline stayed"
assert not list(msp.query("ELLIPSE")), "the converted ellipse stayed"
assert len(msp.query("CIRCLE")) == 1 and len(msp.query("LINE")) == 1

(curve,) = msp.query('LWPOLYLINE[layer=="CURVE"]')
assert curve.dxf.color == 3, curve.dxf.color
pts = curve.get_points("xyb")
assert all(b == 0 for *_, b in pts), "the spline's polyline is straight"
assert math.dist(pts[0][:2], (0, 0)) < 1e-9 and math.dist(pts[-1][:2], (30, 0)) < 1e-9, pts


def distance_to(points, p):
    best = math.inf
    for (ax, ay, *_), (bx, by, *_) in zip(points, points[1:]):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((p[0] - ax) * dx + (p[1] - ay) * dy) / (dx * dx + dy * dy)))
        best = min(best, math.dist(p, (ax + t * dx, ay + t * dy)))
    return best


# The spline as ezdxf evaluates it from the source drawing: the polyline stays close to it (the
# smoothing cuts the corner at each end of the 16 chords the R12 file holds, by a quarter unit).
source = ezdxf.readfile(pathlib.Path(__file__).resolve().parent / "drawing.dxf")
(spline,) = source.modelspace().query('SPLINE[layer=="CURVE"]')
curve_points = [(v.x, v.y) for v in spline.flattening(0.0001)]
assert max(distance_to(pts, p) for p in curve_points) < 0.3
assert distance_to(pts, (15, 0)) < 1e-9

cut = list(msp.query('LWPOLYLINE[layer=="CUT"]'))
assert len(cut) == 2, len(cut)
wave, ellipse = cut
assert all(e.dxf.color == 256 for e in cut)
w = wave.get_points("xyb")
assert all(b == 0 for *_, b in w) and not wave.closed
assert math.dist(w[0][:2], (0, 40)) < 1e-9 and math.dist(w[-1][:2], (30, 50)) < 1e-9, (w[0], w[-1])
e = ellipse.get_points("xyb")
assert ellipse.closed and len(e) == 16 and all(b > 0 for *_, b in e), e
for x, y, *_ in e:
    assert abs(((x - 60) / 10) ** 2 + (y / 5) ** 2 - 1) < 1e-9, (x, y)
print("spline polylines on CURVE and CUT, the ellipse as 16 arcs, sources erased")
