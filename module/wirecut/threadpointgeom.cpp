/*
 * Turns a segment and the contour's orientation into a measuring ray, and answers how much room
 * there is along it. A line gets its ray from NormalRay; an arc first gets its position from
 * ArcSign, ArcPositionAngle and ArcPointAt, then its ray from RadialRay. Probe and CircleIsClear
 * test the result against the contour, which must already be open for read; no state is kept
 * between calls.
 */
#include "wirecut/threadpointgeom.h"

#include <cmath>

#include "common/geomhelpers.h"
#include "host/database.h"

namespace threadpoint {

double InwardNormalAngle(const CPolySegment& segment, int orientation)
{
    const double a = GetAngle(segment.start, segment.end);
    // On a clockwise contour an eastward line (angle 0) has the inside below it, so the result
    // points south.
    if (orientation == 0) return WrapAngle(a - geo::kHalfPi, 0.0, HUGE_VAL);
    return WrapAngle(a + geo::kHalfPi, -HUGE_VAL, 0.0);
}

int ArcSign(const AcDbPolyline* contour, const CPolySegment& segment)
{
    double bulge = 0.0;
    if (contour != nullptr && segment.index >= 0) contour->getBulgeAt(static_cast<unsigned>(segment.index), bulge);
    return bulge >= -0.0001 ? 1 : -1;
}

double ArcPositionAngle(const CPolySegment& segment, int sign, double g)
{
    const double a0 = GetAngle(segment.arc.center(), segment.start);
    // Arc length over radius is the swept angle: 15.708 at radius 10 sweeps 1.5708, so g = 0.5
    // lands 0.785 rad from the start. The radius must not be 0.
    const double b = a0 + sign * g * segment.length / segment.arc.radius();
    return WrapAngle(b, -0.0001, 0.0001, WrapOrder::LowerFirst);
}

AcGePoint3d ArcPointAt(const CPolySegment& segment, double angle)
{
    return PolarPoint(segment.arc.center(), angle, segment.arc.radius());
}

bool RadialTowardCentre(int orientation, int sign)
{
    // An arc that turns the same way as the contour bulges outward, so the inside lies toward its
    // centre.
    return (orientation == 0 && sign == -1) || (orientation == 1 && sign == 1);
}

AcGePoint3d Ray::At(double t) const
{
    AcGePoint3d out;
    GetPolarPoint(base, angle, sign < 0.0 ? -t : t, out);
    return out;
}

Ray NormalRay(const CPolySegment& segment, const AcGePoint3d& cutIn, int orientation)
{
    return Ray{cutIn, InwardNormalAngle(segment, orientation), 1.0};
}

Ray RadialRay(const AcDbPolyline* contour, const CPolySegment& segment, const AcGePoint3d& cutIn, double angle,
              int orientation)
{
    const bool toward = RadialTowardCentre(orientation, ArcSign(contour, segment));
    return Ray{cutIn, angle, toward ? -1.0 : 1.0};
}

int Probe(const AcDbPolyline* contour, const Ray& ray, double t0, double t1, double limit, double& m)
{
    m = limit;
    AcDbLine probe(ray.At(t0), ray.At(t1));
    AcGePoint3dArray points;
    if (contour->intersectWith(&probe, AcDb::kOnBothOperands, points) != Acad::eOk) return 0;
    // Measured from the cut-in point, not from t0, so m is the whole room up to the nearest
    // crossing.
    for (int i = 0; i < points.length(); ++i) m = std::fmin(m, Distance3d(ray.base, points[i]));
    return points.length();
}

bool CircleIsClear(const AcDbPolyline* contour, const AcGePoint3d& centre, double radius)
{
    AcDbCircle circle(centre, AcGeVector3d(0.0, 0.0, 1.0), radius);
    AcGePoint3dArray points;
    if (contour->intersectWith(&circle, AcDb::kOnBothOperands, points) != Acad::eOk) return true;
    return points.length() == 0;
}

double Chord(const CPolySegment& segment) { return Distance3d(segment.start, segment.end); }

}  // namespace threadpoint
