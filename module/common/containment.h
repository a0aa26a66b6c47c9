// Containment and orientation tests for closed contours drawn as lightweight polylines.
//
// Point-in-polyline answers: 0 inside (also on a vertex, and for ClassifyPointOnPolyline on a
// segment), 1 outside, -1 no entity or no usable argument.
// Orientation answers: 0 clockwise (the inside lies to the right of travel), 1 counter-clockwise,
// negative when undecided.
// A wire path (an open polyline with a lead-in) is recognised by its vertex 1 being equal to its
// last vertex; its loop is its vertices 1 to n-1.
#pragma once

#include "host/core.h"
#include "host/geometry.h"

class AcDbEntity;
class AcDbLine;
class AcDbObject;
class AcDbPolyline;
class AcDbRay;
class AcDbRegion;

// Clears points and appends every vertex as a 3-D point with z 0, in vertex order.
void GetPolylineVertices(const AcDbPolyline* polyline, AcGePoint3dArray& points);

// Number of the polyline's arc segments that the line touches tangentially.
int CountArcTangentTouches(const AcDbPolyline* polyline, const AcDbLine* line);

// Ray-crossing test: 0 inside or on a vertex, 1 outside, -1 no entity. A ray through a vertex is
// never counted (the ray is tilted instead); an arc the ray only touches counts twice.
int ClassifyPointInPolyline(const AcDbEntity* polyline, const AcGePoint3d& p);
// 0 when the point lies on a segment, else ClassifyPointInPolyline.
int ClassifyPointOnPolyline(const AcDbPolyline* polyline, const AcGePoint3d& p);

// tzk_chkpio (point, polyline or wire path): 0 inside or on the contour, 1 outside, -1 bad
// arguments or no usable polyline.
int LispChkPio(const resbuf* args);

// Orientation judged from the points just right of each segment's middle: 0 clockwise,
// 1 counter-clockwise, -1 no object, -2 not a closed contour or wire path (also for an object
// that is not a lightweight polyline), -3 undecided. Works on a clone; the object is unchanged.
int GetPolylineDirection(const AcDbObject* object);
// Orientation from short rays cast beside the segments: 0 clockwise, 1 counter-clockwise,
// -1 no polyline, -2 not closed, -3 undecided.
int GetPolylineOrientationByRays(const AcDbPolyline* polyline);
// 0 when decided (clockwise written), 1 when no segment decided.
int RayCastOrientation(const AcDbPolyline* polyline, bool& clockwise);
// 0 with hit = the ray meets the polyline (both projected on the XY plane); 1 when either is
// missing (message) or the host's intersection fails (hit not written).
int IsIntersectWith(const AcDbPolyline* polyline, const AcDbRay* ray, bool& hit);
// 0; 1 with a message when there is no ray.
int SetRay(AcDbRay* ray, const AcGePoint3d& base, const AcGeVector3d& direction);
// Writes a and b at distance x on either side of p: across the segment for a line (type 0, v its
// start, o its end), along the radius for an arc (type 1, o its centre). Answers 0.
int GetSideTestPoints(AcGePoint3d& a, AcGePoint3d& b, int segType, const AcGePoint3d& p,
                      const AcGePoint3d& v, const AcGePoint3d& o, double x);

// Relation of two regions, written to relation: 0 apart, 1 overlapping, 2 region 1 inside
// region 2, 3 region 2 inside region 1 (also for equal regions); areas compared within tol.
// Answers 0; 1 (relation untouched) when a region is missing or the host cannot intersect them.
// The regions are not changed.
int GetRegionRelation(const AcDbRegion* r1, const AcDbRegion* r2, int& relation, double tol);
