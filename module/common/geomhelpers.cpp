/*
 * Supplies the angles, polar points, bulges and tangency tests used for polyline geometry. Angles
 * are in radians except for the answer of GetAngleDegrees, and most pass through WrapAngle, whose
 * limits let each caller choose where the full turn is cut. Directions between points come from
 * GetAngle, the 2-D forms lift their points to z = 0 first, and arc bulges come from BulgeBetween.
 * No state is kept between calls.
 */
#include "common/geomhelpers.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "host/runtime.h"

using geo::kHalfPi;
using geo::kOneDegree;
using geo::kPi;
using geo::kTwoPi;

// Shifts the angle by whole turns until it is not below raiseBelow and not more than lowerMargin
// above 2 pi. With both at 0 the range is 0 to 2 pi inclusive, so exactly 2 pi stays as it is. An
// infinite limit switches its step off: -HUGE_VAL for raising, HUGE_VAL for lowering.
double WrapAngle(double angle, double raiseBelow, double lowerMargin, WrapOrder order, bool raiseAtBound)
{
    // An infinity less 2 pi is still infinite, so the loops below could run without end.
    if (!std::isfinite(angle))
        return std::numeric_limits<double>::quiet_NaN();
    // Keeps the loops short for huge angles, where a step of 2 pi could even vanish in rounding.
    // fmod keeps the sign, so a negative angle still has to be raised afterwards.
    if (std::fabs(angle) > geo::kWrapFmodLimit)
        angle = std::fmod(angle, kTwoPi);

    auto raise = [&] {
        while (raiseAtBound ? angle <= raiseBelow : angle < raiseBelow)
            angle += kTwoPi;
    };
    auto lower = [&] {
        while (angle - kTwoPi > lowerMargin)
            angle -= kTwoPi;
    };
    // The step that runs last has the final say on its own limit, which matters for angles close
    // to the cut.
    if (order == WrapOrder::RaiseFirst) {
        raise();
        lower();
    } else {
        lower();
        raise();
    }
    return angle;
}

// ---- points and numbers ----------------------------------------------------------------------

void Point2dTo3d(const AcGePoint2d& pt, AcGePoint3d& out) { out.set(pt.x, pt.y, 0.0); }

AcGePoint3d Point3dFrom2d(const AcGePoint2d& pt) { return AcGePoint3d(pt.x, pt.y, 0.0); }

AcGePoint2d Point2dFrom3d(const AcGePoint3d& pt) { return AcGePoint2d(pt.x, pt.y); }

AcGePoint3d CopyPoint3d(const AcGePoint3d& pt) { return AcGePoint3d(pt.x, pt.y, pt.z); }

AcGePoint3d MakePoint3d(double x, double y) { return AcGePoint3d(x, y, 0.0); }

AcGePoint2d MakePoint2d(double x, double y) { return AcGePoint2d(x, y); }

double Distance3d(const AcGePoint3d& p1, const AcGePoint3d& p2)
{
    const double dx = p1.x - p2.x;
    const double dy = p1.y - p2.y;
    const double dz = p1.z - p2.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Rounds halves away from zero: 1.25 to one decimal is 12.5, then 13 after adding 0.5 and
// truncating, so 1.3; -1.25 gives -1.3. Values too large for the integer step come back unchanged.
double RoundToDecimals(double x, int decimals)
{
    const double a = std::pow(10.0, decimals);
    const double scaled = a * x;
    const double magnitude = std::fabs(scaled) + 0.5;
    // 2^63: the first value a 64-bit integer cannot hold. NaN fails the test as well.
    if (!(magnitude < 9223372036854775808.0))
        return x;
    const auto t = static_cast<std::int64_t>(magnitude);
    // The sign was dropped with fabs and returns here. A tiny negative above -1e-6 counts as
    // positive, so it rounds to 0 and not to -0.
    const double s = scaled > -1e-6 ? 1.0 : -1.0;
    return s * static_cast<double>(t) / a;
}

// ---- angles ----------------------------------------------------------------------------------

double GetAngle(const AcGePoint3d& p1, const AcGePoint3d& p2)
{
    const ads_point a = {p1.x, p1.y, p1.z};
    const ads_point b = {p2.x, p2.y, p2.z};
    double ang = acutAngle(a, b);
    // Only lowering is active here. An angle just short of a full turn, such as 2 pi - 5e-7,
    // becomes -5e-7 and is then set to 0, so one direction does not show up as both 0 and almost 2
    // pi.
    ang = WrapAngle(ang, -HUGE_VAL, -1e-6);
    if (std::fabs(ang) <= 1e-6)
        ang = 0.0;
    return ang;
}

double GetAngle2d(const AcGePoint2d& p1, const AcGePoint2d& p2)
{
    return GetAngle(AcGePoint3d(p1.x, p1.y, 0.0), AcGePoint3d(p2.x, p2.y, 0.0));
}

double GetAngleDegrees(const AcGePoint3d& p1, const AcGePoint3d& p2)
{
    return GetAngle(p1, p2) * 180.0 / kPi;
}

AcGePoint3d PolarPoint(const AcGePoint3d& base, double angle, double distance)
{
    angle = WrapAngle(angle, -0.0001, 0.0);
    const ads_point from = {base.x, base.y, base.z};
    ads_point to = {0.0, 0.0, 0.0};
    acutPolar(from, angle, distance, to);
    return AcGePoint3d(to[0], to[1], to[2]);
}

void GetPolarPoint(const AcGePoint3d& base, double angle, double distance, AcGePoint3d& out)
{
    out = PolarPoint(base, angle, distance);
}

// The angle at centre, folded so that the order of p1 and p2 does not matter: directions of 350
// and 10 degrees differ by 340, which is returned as 20 degrees.
double GetIncludedAngle(const AcGePoint2d& p1, const AcGePoint2d& centre, const AcGePoint2d& p2)
{
    double d = GetAngle2d(centre, p1) - GetAngle2d(centre, p2);
    d = WrapAngle(d, -1e-6, 1e-6);
    if (d - kPi > 1e-6)
        return kTwoPi - d;
    return d;
}

double FoldedAngleDifference(double a, double b)
{
    const double d = std::fmod(std::fabs(a - b), kTwoPi);
    return d > kPi ? kTwoPi - d : d;
}

// ---- arcs and segments -----------------------------------------------------------------------

namespace {

AcGePoint3d To3d(const AcGePoint2d& pt) { return AcGePoint3d(pt.x, pt.y, 0.0); }

// The reference normal follows the arc's direction, so angleTo measures the sweep the way the arc
// runs, even past half a turn. A counter-clockwise quarter gives tan(22.5 deg) = 0.414, a
// clockwise half circle -1.
double BulgeBetween(const AcGeCircArc2d& arc, const AcGePoint2d& from, const AcGePoint2d& to)
{
    const AcGePoint2d c = arc.center();
    const AcGeVector3d ra(from.x - c.x, from.y - c.y, 0.0);
    const AcGeVector3d rb(to.x - c.x, to.y - c.y, 0.0);
    const bool cw = arc.isClockWise();
    const AcGeVector3d n = cw ? AcGeVector3d(0.0, 0.0, -1.0) : AcGeVector3d(0.0, 0.0, 1.0);
    const double s = cw ? -1.0 : 1.0;
    return s * std::tan(ra.angleTo(rb, n) / 4.0);
}

}  // namespace

// The tangent in the direction of travel is the radius turned by a quarter. At angle 0 a
// counter-clockwise arc heads pi/2; a clockwise one gives -pi/2, returned as 3 pi/2.
double GetArcTangentAngle(const AcGeCircArc2d& arc, const AcGePoint2d& pt)
{
    const double a = GetAngle2d(arc.center(), pt);
    const double t = arc.isClockWise() ? a - kHalfPi : a + kHalfPi;
    return WrapAngle(t, -1e-6, 1e-6);
}

double GetArcEndTangentAngle(const AcGeCircArc2d& arc, bool atStart)
{
    const AcGePoint2d end = atStart ? arc.startPoint() : arc.endPoint();
    const double a = GetAngle(To3d(arc.center()), To3d(end));
    double t = arc.isClockWise() ? a - kHalfPi : a + kHalfPi;
    // Both limits are -0.0001, so a heading just under a full turn drops slightly below zero
    // without being raised again, and the test below sets it to 0.
    t = WrapAngle(t, -0.0001, -0.0001, WrapOrder::LowerFirst);
    if (std::fabs(t) <= 0.0001)
        t = 0.0;
    return t;
}

// Halves the sweep from the end where counter-clockwise travel begins. An arc from 350 to 30
// degrees has a difference of -320, raised to 40, so its middle is 350 + 20 = 370, wrapped to 10.
AcGePoint3d GetArcMidPointRight(const AcGeCircArc2d& arc, double x)
{
    const AcGePoint3d c = To3d(arc.center());
    const double as = GetAngle(c, To3d(arc.startPoint()));
    const double ae = GetAngle(c, To3d(arc.endPoint()));
    double middle;
    double radius;
    if (arc.isClockWise()) {
        const double d = WrapAngle(as - ae, -1e-6, HUGE_VAL);
        middle = ae + d / 2.0;
        // Right of travel is towards the centre on a clockwise arc and away from it on a
        // counter-clockwise one, hence the opposite signs of x.
        radius = arc.radius() - x;
    } else {
        const double d = WrapAngle(ae - as, -1e-6, HUGE_VAL);
        middle = as + d / 2.0;
        radius = arc.radius() + x;
    }
    middle = WrapAngle(middle, -1e-6, 1e-6);
    AcGePoint3d out;
    GetPolarPoint(c, middle, radius, out);
    return out;
}

// A quarter turn clockwise from the heading points right. For (0,0) to (10,0) and x = 2 the answer
// is (5,-2); a negative x lands on the left.
AcGePoint3d GetLineMidPointRight(const AcGeLineSeg2d& seg, double x)
{
    const double a = WrapAngle(GetAngle(To3d(seg.startPoint()), To3d(seg.endPoint())) - kHalfPi, -1e-6, 1e-6);
    const AcGePoint2d mid = seg.midPoint();
    AcGePoint3d out;
    GetPolarPoint(AcGePoint3d(mid.x, mid.y, 0.0), a, x, out);
    return out;
}

// Steps by kOneDegree from the chosen end into the arc, so the sign depends on both the end and
// the direction of the arc.
AcGePoint2d GetPointNearArcEnd(const AcGeCircArc2d& arc, bool atStart)
{
    const AcGePoint3d c = To3d(arc.center());
    const bool cw = arc.isClockWise();
    double b;
    if (atStart) {
        b = GetAngle(c, To3d(arc.startPoint()));
        b = cw ? b - kOneDegree : b + kOneDegree;
    } else {
        b = GetAngle(c, To3d(arc.endPoint()));
        b = cw ? b + kOneDegree : b - kOneDegree;
    }
    b = WrapAngle(b, -0.0001, 0.0001, WrapOrder::LowerFirst);
    const AcGePoint3d p = PolarPoint(c, b, arc.radius());
    return AcGePoint2d(p.x, p.y);
}

// The segment starts at the chosen end and points into the arc for either end, so at the end point
// it runs against the direction of travel.
bool GetArcEndChord(const AcGeCircArc2d& arc, bool atStart, AcGeLineSeg2d& seg)
{
    seg.set(atStart ? arc.startPoint() : arc.endPoint(), GetPointNearArcEnd(arc, atStart));
    return true;
}

double GetArcBulge2d(const AcGeCircArc2d& arc)
{
    return BulgeBetween(arc, arc.startPoint(), arc.endPoint());
}

double GetPartialArcBulge(const AcGeCircArc2d& arc, double x, double y, bool fromStart)
{
    const AcGePoint2d p(x, y);
    return fromStart ? BulgeBetween(arc, arc.startPoint(), p) : BulgeBetween(arc, p, arc.endPoint());
}

namespace {

// Measures to the endless line through the segment, so the tangency tests also accept a touching
// point beyond its ends.
double CentreToLine(const AcGeCircArc3d& arc, const AcGeLineSeg3d& seg)
{
    const AcGeLine3d line(seg.startPoint(), seg.endPoint());
    return line.distanceTo(arc.center(), AcGeContext::gTol);
}

}  // namespace

// The slack grows with the arc: radius 50 and tolPercent 2 allow a difference below 1. The
// comparison is strict, so a tolPercent of 0 never passes.
bool IsArcTangentToLineTol(const AcGeCircArc3d& arc, const AcGeLineSeg3d& seg, double tolPercent)
{
    const double r = arc.radius();
    return std::fabs(CentreToLine(arc, seg) - r) < r * tolPercent * 0.01;
}

bool IsArcTangentToLine(const AcGeCircArc3d& arc, const AcGeLineSeg3d& seg)
{
    return std::fabs(CentreToLine(arc, seg) - arc.radius()) < 0.001;
}

bool AreArcsTangent(const AcGeCircArc3d& a, const AcGeCircArc3d& b)
{
    // Rebuilt as full circles, so the arcs count as tangent even where the touching point lies
    // outside their sweeps.
    const AcGeCircArc3d ca(a.center(), a.normal(), a.radius());
    const AcGeCircArc3d cb(b.center(), b.normal(), b.radius());
    const AcGeTol tol(0.0001, 0.0001);
    int n = 0;
    AcGePoint3d p1;
    AcGePoint3d p2;
    ca.intersectWith(cb, n, p1, p2, tol);
    if (n == 1)
        return true;
    // Circles that overlap by a hair cross twice close together; two points at most 0.001 apart
    // count as one contact.
    return n == 2 && p1.distanceTo(p2) <= 0.001;
}
