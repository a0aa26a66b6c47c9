"""The host's splines in R12, checked with ezdxf's own B-spline.

  r12_spline_check.py SPLINES.dxf R12.dxf

SPLINES.dxf holds splines (as the host writes them in R2000), R12.dxf the same drawing as the
host's R12 writer wrote it. Each spline, in order, must have become a 3-D POLYLINE on its layer in
its colour, closed exactly when the spline is, through the curve at 16 equal parameter steps per
knot span and its end point. A spline with fit points must be the one curve the host's rule
gives: as many control points as fit points, chord-length parameters, knots averaged from them,
passing through every fit point.

Exit status 0 when all is well; otherwise the first difference is printed and the status is 1.
"""
import sys

import ezdxf
from ezdxf.math import BSpline, Vec3

TOLERANCE = 1e-9


def fail(message):
    print(message)
    sys.exit(1)


def near(a, b):
    return Vec3(a).isclose(Vec3(b), abs_tol=TOLERANCE * max(1.0, Vec3(a).magnitude))


def expected_points(curve, knots, degree):
    points = []
    for k in range(degree, len(knots) - degree - 1):
        a, b = knots[k], knots[k + 1]
        if b <= a:
            continue
        points += [curve.point(a + (b - a) * i / 16) for i in range(16)]
    points.append(curve.point(knots[len(knots) - degree - 1]))
    return points


def check_fit_rule(name, spline, curve):
    fit = [Vec3(p) for p in spline.fit_points]
    distinct = [fit[0]] + [p for q, p in zip(fit, fit[1:]) if not p.isclose(q, abs_tol=1e-10)]
    if len(distinct) < 2:
        return
    degree = spline.dxf.degree
    if len(spline.control_points) != len(distinct):
        fail(f"{name}: {len(spline.control_points)} control points for {len(distinct)} fit points")
    chords = [p.distance(q) for p, q in zip(distinct, distinct[1:])]
    total = sum(chords)
    params = [0.0]
    for c in chords:
        params.append(params[-1] + c / total)
    params[-1] = 1.0
    n = len(distinct) - 1
    knots = [0.0] * (degree + 1)
    for j in range(1, n - degree + 1):
        knots.append(sum(params[j:j + degree]) / degree)
    knots += [1.0] * (degree + 1)
    got = list(spline.knots)
    if len(got) != len(knots) or any(abs(a - b) > 1e-12 for a, b in zip(got, knots)):
        fail(f"{name}: knots {got}, the averaged chord-length knots are {knots}")
    for p, u in zip(distinct, params):
        if not near(curve.point(u), p):
            fail(f"{name}: the curve is at {curve.point(u)} at {u}, the fit point at {p}")


def main(splines_path, r12_path):
    splines = [e for e in ezdxf.readfile(splines_path).modelspace() if e.dxftype() == "SPLINE"]
    polylines = list(ezdxf.readfile(r12_path).modelspace())
    if len(splines) != len(polylines):
        fail(f"{len(splines)} splines, {len(polylines)} entities in R12")
    for i, (spline, pl) in enumerate(zip(splines, polylines)):
        name = f"spline {i + 1}"
        if pl.dxftype() != "POLYLINE" or not pl.is_3d_polyline:
            fail(f"{name} became {pl.dxftype()}, not a 3-D polyline")
        if (pl.dxf.layer, pl.dxf.get("color", 256)) != (spline.dxf.layer, spline.dxf.get("color", 256)):
            fail(f"{name}: layer and colour {pl.dxf.layer} {pl.dxf.get('color', 256)}")
        if pl.is_closed != bool(spline.dxf.flags & 1):
            fail(f"{name}: closed {pl.is_closed}, the spline's flags {spline.dxf.flags}")
        degree = spline.dxf.degree
        # ezdxf's evaluator takes knots from 0.
        knots = [k - spline.knots[0] for k in spline.knots]
        weights = list(spline.weights) or None
        curve = BSpline(spline.control_points, order=degree + 1, knots=knots, weights=weights)
        want = expected_points(curve, knots, degree)
        got = [v.dxf.location for v in pl.vertices]
        if len(got) != len(want):
            fail(f"{name}: {len(got)} vertices, {len(want)} expected")
        for k, (a, b) in enumerate(zip(got, want)):
            if not near(a, b):
                fail(f"{name}: vertex {k} at {a}, the curve at {b}")
        if len(spline.fit_points):
            check_fit_rule(name, spline, curve)
    print(f"{len(splines)} splines checked")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
