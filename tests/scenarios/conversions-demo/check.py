"""The conversions demo's drawing: no ellipse, spline, line or arc is left; the full ellipse is a
closed polyline of 16 arcs on CURVES, the elliptical arc and the spline open polylines (the
spline's straight), and the profile's pieces two polylines on PROFILE, one closed with its half
circle as one bulge of 1."""
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
assert not doc.audit().has_errors
msp = doc.modelspace()
for kind in ("ELLIPSE", "SPLINE", "LINE", "ARC"):
    assert len(msp.query(kind)) == 0, kind
curves = list(msp.query('LWPOLYLINE[layer=="CURVES"]'))
assert len(curves) == 3, len(curves)
ellipse, arc, spline = curves
assert ellipse.closed and len(ellipse) == 16, (ellipse.closed, len(ellipse))
assert all(abs(b) > 1e-6 for (b,) in ellipse.get_points("b")), "every piece of the ellipse is an arc"
assert not arc.closed and not spline.closed
assert all(b == 0 for (b,) in spline.get_points("b")), "the spline is straight segments"
first, last = spline.get_points("xy")[0], spline.get_points("xy")[-1]
assert abs(first[0] - 110) < 1e-9 and abs(first[1] - 10) < 1e-9, first
assert abs(last[0] - 150) < 1e-9 and abs(last[1] - 30) < 1e-9, last
profiles = list(msp.query('LWPOLYLINE[layer=="PROFILE"]'))
assert sorted(p.closed for p in profiles) == [False, True], [p.closed for p in profiles]
closed = next(p for p in profiles if p.closed)
assert sorted(round(abs(b), 9) for (b,) in closed.get_points("b")) == [0, 0, 0, 1.0], list(closed.get_points("b"))
