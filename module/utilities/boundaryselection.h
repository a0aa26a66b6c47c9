// Selection inside a boundary.
#pragma once

#include <host/core.h>
#include <host/geometry.h>

#include <vector>

class AcDbCircle;
class AcDbCurve;
class AcDbEntity;
class AcDbPolyline;

// tzk_sslbush: `ss` always holds a valid selection set on return (empty when the call stops early).
void LispSslBush(const resbuf* args, ads_name ss);

// Inside or on the circle, with 0.001 of slack; judged in the XY plane.
bool IsPointInCircle(const AcDbCircle* circle, const AcGePoint3d& point);
// Every tested point of the curve lies inside or on the boundary: the pieces between the
// places where the curve meets the boundary are each tested at one point.
bool IsCurveInPolyline(const AcDbPolyline* boundary, const AcDbCurve* curve);
bool IsCurveInCircle(const AcDbCircle* boundary, const AcDbCurve* curve);
// Block references by their insertion point, multiline texts and texts by an outline of their
// box; anything else, and any boundary but a lightweight polyline or a circle, answers false.
bool IsObjectInBoundary(const AcDbCurve* boundary, const AcDbEntity* entity);
// The outline a text is judged by, from its extents' corners m and M and its height h: a
// rectangle with the diagonal m to M and one side h, as c2, M, c1, m; the extents box when the
// diagonal cannot hold such a side (h above the diagonal, h not above 0, anything not finite).
std::vector<AcGePoint3d> TextOutlineCorners(const AcGePoint3d& m, const AcGePoint3d& M, double h);
