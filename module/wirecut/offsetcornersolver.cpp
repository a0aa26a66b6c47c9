#include "wirecut/offsetcornersolver.h"

#include <cmath>

#include "common/geomhelpers.h"
#include "host/dbentity.h"
#include "host/geometry.h"

namespace {

constexpr double kProbe = 2.0;          // along a tangent, to see which way an arc leaves
constexpr double kSideProbe = 0.01;     // along the other element, to see which side is enclosed
constexpr double kTangencyTol = 0.0001;
// A tangent point farther than this from its own element means the blend does not fit there.
constexpr double kOnElementTol = 1e-6;

// What one pair computes; the common tail turns it into the three records.
struct Solution {
    AcGePoint2d centre;
    AcGePoint2d t0;
    AcGePoint2d t1;
    AcGePoint2d firstPoint;  // out[0]'s point
    double firstBulge = 0.0;
    double lastBulge = 0.0;
};

AcGePoint2d Along(const AcGePoint2d& from, double angle, double distance)
{
    return Point2dFrom3d(PolarPoint(Point3dFrom2d(from), angle, distance));
}

AcGePoint2d Toward(const AcGePoint2d& from, const AcGePoint2d& to, double distance)
{
    return Along(from, GetAngle2d(from, to), distance);
}

// Unit vector from the foot of pt on the line to pt.
AcGeVector2d AwayFrom(const AcGeLine2d& line, const AcGePoint2d& pt)
{
    return (pt - line.closestPointTo(pt)).normal();
}

AcGeLine2d Shifted(const AcGePoint2d& a, const AcGePoint2d& b, const AcGeVector2d& unit, double r)
{
    return AcGeLine2d(a + unit * r, b + unit * r);
}

// +1: the circle grows towards the probe; -1: it shrinks. No usable circle when it would
// shrink to nothing.
bool OffsetCircle(const AcGeCircArc2d& arc, const AcGePoint2d& probe, double r, AcGeCircArc2d& circle)
{
    const double s = arc.isInside(probe) ? -1.0 : 1.0;
    const double radius = arc.radius() + s * r;
    if (!(radius > 0.0)) return false;
    circle.set(arc.center(), radius);
    return true;
}

// One point, or of two the one nearer the corner (the first on a tie).
bool NearerToCorner(int intn, const AcGePoint2d& p1, const AcGePoint2d& p2, const AcGePoint2d& corner,
                    AcGePoint2d& centre)
{
    if (intn < 1) return false;
    centre = (intn == 2 && p2.distanceTo(corner) < p1.distanceTo(corner)) ? p2 : p1;
    return true;
}

AcGePoint2d OnArcToward(const AcGeCircArc2d& arc, const AcGePoint2d& target)
{
    return Toward(arc.center(), target, arc.radius());
}

bool SolveLineLine(const AcGeLineSeg2d& in, const AcGeLineSeg2d& out, double r, Solution& s)
{
    const AcGePoint2d a = in.startPoint();
    const AcGePoint2d b = in.endPoint();
    const AcGePoint2d c = out.endPoint();
    const AcGeLine2d l0(a, in.direction());
    const AcGeLine2d l1(c, out.direction());
    if (l0.distanceTo(c) < kTangencyTol) return false;

    const AcGeLine2d l0s = Shifted(a, b, AwayFrom(l0, c), r);
    const AcGeLine2d l1s = Shifted(b, c, AwayFrom(l1, a), r);
    AcGePoint2d o(0.0, 0.0);
    if (!l1s.intersectWith(l0s, o)) o = AcGePoint2d(0.0, 0.0);
    s.centre = o;
    s.t0 = l0.closestPointTo(o);
    s.t1 = l1.closestPointTo(o);
    s.firstPoint = a;
    return true;
}

bool SolveLineArc(const AcGeLineSeg2d& in, const AcGeCircArc2d& out, double r, Solution& s)
{
    const AcGePoint2d start = in.startPoint();
    const AcGePoint2d e = in.endPoint();
    const AcGePoint2d q = Along(e, GetArcTangentAngle(out, e), kProbe);
    const AcGeLine2d l(start, in.direction());
    if (l.distanceTo(q) < kTangencyTol) return false;

    const AcGeLine2d ls = Shifted(start, e, AwayFrom(l, q), r);
    AcGeCircArc2d circle;
    if (!OffsetCircle(out, Toward(e, start, kSideProbe), r, circle)) return false;
    int intn = 0;
    AcGePoint2d p1, p2;
    circle.intersectWith(ls, intn, p1, p2);
    if (!NearerToCorner(intn, p1, p2, e, s.centre)) return false;

    s.t0 = l.closestPointTo(s.centre);
    s.t1 = OnArcToward(out, s.centre);
    s.firstPoint = start;
    s.lastBulge = GetPartialArcBulge(out, s.t1.x, s.t1.y, false);
    return true;
}

bool SolveArcLine(const AcGeCircArc2d& in, const AcGeLineSeg2d& out, double r, Solution& s)
{
    const AcGePoint2d e = out.startPoint();
    const AcGePoint2d f = out.endPoint();
    const AcGePoint2d q = Along(e, GetArcTangentAngle(in, e), -kProbe);
    const AcGeLine2d l(f, out.direction());
    if (l.distanceTo(q) < kTangencyTol) return false;

    const AcGeLine2d ls = Shifted(e, f, AwayFrom(l, q), r);
    AcGeCircArc2d circle;
    if (!OffsetCircle(in, Toward(e, f, kSideProbe), r, circle)) return false;
    int intn = 0;
    AcGePoint2d p1, p2;
    circle.intersectWith(ls, intn, p1, p2);
    if (!NearerToCorner(intn, p1, p2, e, s.centre)) return false;

    s.t0 = OnArcToward(in, s.centre);
    s.t1 = l.closestPointTo(s.centre);
    s.firstPoint = q;
    s.firstBulge = GetPartialArcBulge(in, s.t0.x, s.t0.y, true);
    return true;
}

bool SolveArcArc(const AcGeCircArc2d& in, const AcGeCircArc2d& out, const AcGePoint2d& e, double r, Solution& s)
{
    const double tP = GetArcTangentAngle(in, e);
    const double tN = GetArcTangentAngle(out, e);
    // Folded: two directions a hair either side of 0 / 2 pi are one direction.
    if (FoldedAngleDifference(tP, tN) < kTangencyTol) return false;

    const AcGePoint2d qp = Along(e, tP, -kProbe);
    const AcGePoint2d qn = Along(e, tN, kProbe);
    AcGeCircArc2d cp, cn;
    if (!OffsetCircle(in, Toward(e, qn, kSideProbe), r, cp)) return false;
    if (!OffsetCircle(out, Toward(e, qp, kSideProbe), r, cn)) return false;
    int intn = 0;
    AcGePoint2d p1, p2;
    cp.intersectWith(cn, intn, p1, p2);
    if (!NearerToCorner(intn, p1, p2, e, s.centre)) return false;

    s.t0 = OnArcToward(in, s.centre);
    s.t1 = OnArcToward(out, s.centre);
    s.firstPoint = in.startPoint();
    s.firstBulge = GetPartialArcBulge(in, s.t0.x, s.t0.y, true);
    s.lastBulge = GetPartialArcBulge(out, s.t1.x, s.t1.y, false);
    return true;
}

bool Finite(const AcGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

bool SolveOffsetCorner(const AcDbPolyline* polyline, int i, double r, PathVertex out[3])
{
    if (polyline == nullptr || out == nullptr) return false;
    // A negative radius would put the circle outside the corner.
    if (!std::isfinite(r) || r < 0.0) return false;
    const int n = static_cast<int>(polyline->numVerts());
    if (n < 2 || i < 0 || i >= n) return false;
    const auto outIndex = static_cast<unsigned int>(i);
    const auto inIndex = static_cast<unsigned int>((n + i - 1) % n);
    const AcDbPolyline::SegType outType = polyline->segType(outIndex);
    const AcDbPolyline::SegType inType = polyline->segType(inIndex);
    const bool inArc = inType == AcDbPolyline::kArc;
    const bool outArc = outType == AcDbPolyline::kArc;
    if ((!inArc && inType != AcDbPolyline::kLine) || (!outArc && outType != AcDbPolyline::kLine)) return false;

    AcGeLineSeg2d inLine, outLine;
    AcGeCircArc2d inCurve, outCurve;
    if (inArc ? polyline->getArcSegAt(inIndex, inCurve) != Acad::eOk
              : polyline->getLineSegAt(inIndex, inLine) != Acad::eOk)
        return false;
    if (outArc ? polyline->getArcSegAt(outIndex, outCurve) != Acad::eOk
               : polyline->getLineSegAt(outIndex, outLine) != Acad::eOk)
        return false;

    AcGePoint2d corner;
    polyline->getPointAt(outIndex, corner);
    Solution s;
    bool solved = false;
    if (!inArc && !outArc)
        solved = SolveLineLine(inLine, outLine, r, s);
    else if (!inArc)
        solved = SolveLineArc(inLine, outCurve, r, s);
    else if (!outArc)
        solved = SolveArcLine(inCurve, outLine, r, s);
    else
        solved = SolveArcArc(inCurve, outCurve, corner, r, s);
    if (!solved) return false;

    // A blend too big for its side (or one the neighbouring blend has already cut into) would
    // fold the path back over itself.
    const AcGeTol onTol(kOnElementTol, AcGeContext::gTol.equalVector());
    const AcGeCurve2d& inElement = inArc ? static_cast<const AcGeCurve2d&>(inCurve) : inLine;
    const AcGeCurve2d& outElement = outArc ? static_cast<const AcGeCurve2d&>(outCurve) : outLine;
    if (!inElement.isOn(s.t0, onTol) || !outElement.isOn(s.t1, onTol)) return false;

    // Radius 0 has all three points on the corner: no arc to take a bulge from.
    double blendBulge = 0.0;
    if (r > 0.0) {
        const AcGePoint2d m = Toward(s.centre, corner, r);
        blendBulge = GetArcBulge2d(AcGeCircArc2d(s.t0, m, s.t1));
    }
    if (!Finite(s.firstPoint) || !Finite(s.t0) || !Finite(s.t1) || !std::isfinite(s.firstBulge) ||
        !std::isfinite(blendBulge) || !std::isfinite(s.lastBulge))
        return false;

    out[0].pt = Point3dFrom2d(s.firstPoint);
    out[0].bulge = s.firstBulge;
    out[1].pt = Point3dFrom2d(s.t0);
    out[1].bulge = blendBulge;
    out[2].pt = Point3dFrom2d(s.t1);
    out[2].bulge = s.lastBulge;
    return true;
}
