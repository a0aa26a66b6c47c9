// Point, angle and arc helpers shared by every geometric tool of the module.
//
// The wrap and snap windows below are deliberately different from helper to helper; callers
// compare the results with fixed thresholds, so do not unify them.
//
// Angles are radians, counter-clockwise from +X in the XY plane. Every 3-D point built here from
// 2-D data has z = 0.
//
// Bad angles: every whole-turn reduction goes through WrapAngle. An angle whose magnitude is
// beyond 64 pi is first reduced with fmod (so a huge value costs two loop turns, not millions),
// and a non-finite angle (inf or NaN) answers NaN. The NaN then travels on: GetAngle-based values
// stay NaN and PolarPoint gives a point with NaN coordinates. Nothing is clamped or replaced by
// a plausible value; callers that take angles from user input test std::isfinite themselves.
// Angles up to 64 pi in magnitude give exactly the results of plain turn-by-turn loops.
#pragma once

#include "host/geometry.h"

namespace geo {
// Written as the module has always computed them (2 pi as pi + pi, one degree as pi / 180 via
// the reciprocal), so that results stay bit-identical.
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 3.141592653589793 + 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kOneDegree = 3.141592653589793 * 0.005555555555555556;
// Beyond this magnitude WrapAngle reduces with fmod before its loops.
constexpr double kWrapFmodLimit = 64.0 * 3.141592653589793;
}  // namespace geo

// Which of the two loops of WrapAngle runs first.
enum class WrapOrder { RaiseFirst, LowerFirst };

// The one whole-turn reduction of the module. Raises the angle by 2 pi while it is below
// raiseBelow (at or below it when raiseAtBound) and lowers it by 2 pi while angle - 2 pi is above
// lowerMargin; order picks which loop runs first. Pass -HUGE_VAL as raiseBelow for no raising
// (and +HUGE_VAL as lowerMargin for no lowering). Magnitudes beyond 64 pi are reduced with fmod
// first; a non-finite angle answers NaN (see the header comment).
double WrapAngle(double angle, double raiseBelow, double lowerMargin,
                 WrapOrder order = WrapOrder::RaiseFirst, bool raiseAtBound = false);

// ---- points and numbers ----------------------------------------------------------------------

void Point2dTo3d(const AcGePoint2d& pt, AcGePoint3d& out);
AcGePoint3d Point3dFrom2d(const AcGePoint2d& pt);
AcGePoint2d Point2dFrom3d(const AcGePoint3d& pt);
AcGePoint3d CopyPoint3d(const AcGePoint3d& pt);
AcGePoint3d MakePoint3d(double x, double y);
AcGePoint2d MakePoint2d(double x, double y);
double Distance3d(const AcGePoint3d& p1, const AcGePoint3d& p2);

// x rounded to n decimals, halves away from zero (the sign rule treats values above -1e-6 as
// positive). The scaled value is cut to a 64-bit integer; when |x * 10^n| + 0.5 does not fit one
// (or x is not finite) x is answered unchanged: such a value has no digits left to round at
// that scale.
double RoundToDecimals(double x, int decimals);

// ---- angles ----------------------------------------------------------------------------------

// Angle of the direction p1 -> p2 (z ignored), 0 <= angle < 2 pi - 1e-6, snapped to exactly 0
// within 1e-6.
double GetAngle(const AcGePoint3d& p1, const AcGePoint3d& p2);
double GetAngle2d(const AcGePoint2d& p1, const AcGePoint2d& p2);
double GetAngleDegrees(const AcGePoint3d& p1, const AcGePoint3d& p2);

// Point at the given angle and distance from base. Angles down to -0.0001 are used as they are;
// only angles above 2 pi are reduced (2 pi itself is kept).
AcGePoint3d PolarPoint(const AcGePoint3d& base, double angle, double distance);
void GetPolarPoint(const AcGePoint3d& base, double angle, double distance, AcGePoint3d& out);

// How far apart two directions are, whatever turn each was written in: min(|a - b| mod 2 pi,
// 2 pi - that), in [0, pi]. NaN when either is not finite.
double FoldedAngleDifference(double a, double b);

// Angle at centre between the directions to p1 and p2, 0 to pi.
double GetIncludedAngle(const AcGePoint2d& p1, const AcGePoint2d& centre, const AcGePoint2d& p2);

// ---- arcs and segments -----------------------------------------------------------------------

// Direction of travel along the arc at a point on it (1e-6 window).
double GetArcTangentAngle(const AcGeCircArc2d& arc, const AcGePoint2d& pt);
// Direction of travel at the arc's start (atStart) or end; 0.0001 window, snapped to 0.
double GetArcEndTangentAngle(const AcGeCircArc2d& arc, bool atStart);
// Point at distance x to the right of travel from the middle of the arc: outward for a
// counter-clockwise arc (radius r + x), inward for a clockwise one (r - x).
AcGePoint3d GetArcMidPointRight(const AcGeCircArc2d& arc, double x);
// Point at distance x to the right of travel from the middle of the segment.
AcGePoint3d GetLineMidPointRight(const AcGeLineSeg2d& seg, double x);
// Point on the arc's circle one degree inside its start (atStart) or end. Not clipped: on an
// arc shorter than a degree it lies beyond the other end.
AcGePoint2d GetPointNearArcEnd(const AcGeCircArc2d& arc, bool atStart);
// Sets seg from the arc's start (atStart) or end to GetPointNearArcEnd of that end; true.
bool GetArcEndChord(const AcGeCircArc2d& arc, bool atStart, AcGeLineSeg2d& seg);
// Polyline bulge of the arc: tan(swept / 4), negative when clockwise.
double GetArcBulge2d(const AcGeCircArc2d& arc);
// Bulge of the part of the arc from its start to (x, y) (fromStart) or from (x, y) to its end.
double GetPartialArcBulge(const AcGeCircArc2d& arc, double x, double y, bool fromStart);

// Distance of the arc's centre from the unbounded line through the segment, compared with the
// radius: within tolPercent percent of the radius (strictly) / within 0.001 absolute.
bool IsArcTangentToLineTol(const AcGeCircArc3d& arc, const AcGeLineSeg3d& seg, double tolPercent);
bool IsArcTangentToLine(const AcGeCircArc3d& arc, const AcGeLineSeg3d& seg);
// The full circles of both arcs touch: one common point, or two at most 0.001 apart.
bool AreArcsTangent(const AcGeCircArc3d& a, const AcGeCircArc3d& b);
