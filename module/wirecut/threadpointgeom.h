// Geometry shared by the threading-point placers and the finder (private to them).
#pragma once

#include "common/polysegment.h"
#include "host/geometry.h"

class AcDbPolyline;

namespace threadpoint {

// Inward normal of a line: to the right of travel on a clockwise contour (orientation 0), to
// the left for any other orientation.
double InwardNormalAngle(const CPolySegment& segment, int orientation);
// +1 when the contour's bulge at the segment is at least -0.0001, else -1.
int ArcSign(const AcDbPolyline* contour, const CPolySegment& segment);
// Angle from the arc's centre to the point at fraction g of its length from its start.
double ArcPositionAngle(const CPolySegment& segment, int sign, double g);
AcGePoint3d ArcPointAt(const CPolySegment& segment, double angle);
// Distances on the radial run toward the centre.
bool RadialTowardCentre(int orientation, int sign);

// The normal or radial through a cut-in point, along which distances are measured.
struct Ray {
    AcGePoint3d base;
    double angle = 0.0;
    double sign = 1.0;  // -1 walks the angle backwards (toward an arc's centre)
    AcGePoint3d At(double t) const;
};
Ray NormalRay(const CPolySegment& segment, const AcGePoint3d& cutIn, int orientation);
Ray RadialRay(const AcDbPolyline* contour, const CPolySegment& segment, const AcGePoint3d& cutIn,
              double angle, int orientation);

// Points where the probe from t0 to t1 along the ray meets the contour (both bounded); the
// least distance from the ray's base to one of them is written to m, starting from limit.
// Answers the number of points reported (0 when the host fails).
int Probe(const AcDbPolyline* contour, const Ray& ray, double t0, double t1, double limit, double& m);
// The circle of the radius about centre meets the contour nowhere. Radius 0 is the host's
// point circle.
bool CircleIsClear(const AcDbPolyline* contour, const AcGePoint3d& centre, double radius);

// Chord of a segment: the distance from its start to its end.
double Chord(const CPolySegment& segment);

}  // namespace threadpoint
