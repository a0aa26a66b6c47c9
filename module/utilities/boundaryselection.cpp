// Selection inside a boundary (tzk_sslbush): candidates from a crossing box over the boundary,
// each kept by a test that suits its kind.
#include "utilities/boundaryselection.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <host/database.h>
#include <host/editor.h>
#include <host/runtime.h>

#include "common/containment.h"
#include "common/dbutils.h"
#include "common/geomhelpers.h"

namespace {

// Region relation areas are compared within this; it also decides when a closed candidate is too
// small for the relation to see it.
constexpr double kAreaTolerance = 0.01;
constexpr double kCircleSlack = 0.001;

AcGePoint3d Flat(const AcGePoint3d& p)
{
    return AcGePoint3d(p.x, p.y, 0.0);
}

// The point test of a boundary: ClassifyPointOnPolyline = 0 for a polyline, IsPointInCircle for a
// circle. Any other boundary has none, and nothing is inside it by a point.
struct PointTest {
    const AcDbPolyline* polyline = nullptr;
    const AcDbCircle* circle = nullptr;

    explicit PointTest(const AcDbCurve* boundary)
        : polyline(AcDbPolyline::cast(boundary)), circle(AcDbCircle::cast(boundary))
    {
    }
    bool usable() const { return polyline != nullptr || circle != nullptr; }
    bool inside(const AcGePoint3d& p) const
    {
        if (polyline != nullptr) return ClassifyPointOnPolyline(polyline, p) == 0;
        if (circle != nullptr) return IsPointInCircle(circle, p);
        return false;
    }
};

bool IsCurveInside(const AcDbCurve* boundary, const AcDbCurve* curve, const PointTest& test)
{
    if (boundary == nullptr || curve == nullptr || !test.usable()) return false;
    double start = 0.0;
    double end = 0.0;
    // A ray has no end: it never lies inside a bounded boundary.
    if (curve->getStartParam(start) != Acad::eOk || curve->getEndParam(end) != Acad::eOk) return false;
    if (!std::isfinite(start) || !std::isfinite(end)) return false;

    AcGePoint3dArray points;
    if (curve->intersectWith(boundary, AcDb::kOnBothOperands, points) != Acad::eOk) return false;
    std::vector<double> params;
    params.reserve(points.length());
    for (const AcGePoint3d& point : points) {
        double param = 0.0;
        // A crossing that cannot be placed on the curve leaves its pieces unknown: not inside.
        if (curve->getParamAtPoint(point, param) != Acad::eOk || !std::isfinite(param)) return false;
        params.push_back(param);
    }

    auto insideAt = [&](double param) {
        AcGePoint3d point;
        return curve->getPointAtParam(param, point) == Acad::eOk && test.inside(point);
    };

    if (params.empty()) return insideAt((start + end) / 2.0);
    if (params.size() == 1)
        return insideAt((start + params[0]) / 2.0) && insideAt((params[0] + end) / 2.0);

    std::sort(params.begin(), params.end());
    // The piece before the first crossing counts too: a curve may start outside and end on the
    // boundary.
    if (!insideAt((start + params.front()) / 2.0)) return false;
    for (std::size_t i = 0; i + 1 < params.size(); ++i) {
        if (!insideAt((params[i] + params[i + 1]) / 2.0)) return false;
    }
    return insideAt(std::min(end, std::floor(params.back() + 1.0)));
}

// A closed outline through the points, in the order given; the caller owns it.
std::unique_ptr<AcDbPolyline> Outline(const std::vector<AcGePoint3d>& corners)
{
    auto outline = std::make_unique<AcDbPolyline>();
    for (const AcGePoint3d& p : corners)
        outline->addVertexAt(outline->numVerts(), AcGePoint2d(p.x, p.y));
    outline->setClosed(true);
    return outline;
}

bool IsOutlineInside(const AcDbCurve* boundary, const std::vector<AcGePoint3d>& corners)
{
    const std::unique_ptr<AcDbPolyline> outline = Outline(corners);
    return IsCurveInside(boundary, outline.get(), PointTest(boundary));
}

// Where a closed candidate too small for the region relation is judged.
bool SmallClosedCurvePoint(const AcDbCurve* curve, AcGePoint3d& point)
{
    if (const AcDbCircle* circle = AcDbCircle::cast(curve)) {
        point = circle->center();
        return true;
    }
    if (const AcDbEllipse* ellipse = AcDbEllipse::cast(curve)) {
        point = ellipse->center();
        return true;
    }
    return curve->getStartPoint(point) == Acad::eOk;
}

void DeleteAll(AcDbVoidPtrArray& objects)
{
    for (void* item : objects) delete static_cast<AcRxObject*>(item);
    objects.setLogicalLength(0);
}

// The one region of a closed curve (the caller owns it), or null for an open curve.
std::unique_ptr<AcDbRegion> RegionOf(const AcDbCurve* curve)
{
    AcDbVoidPtrArray curves;
    curves.append(const_cast<AcDbCurve*>(curve));
    AcDbVoidPtrArray regions;
    if (AcDbRegion::createFromCurves(curves, regions) != Acad::eOk || regions.isEmpty()) {
        DeleteAll(regions);
        return nullptr;
    }
    std::unique_ptr<AcDbRegion> region(AcDbRegion::cast(static_cast<AcRxObject*>(regions[0])));
    if (region == nullptr) delete static_cast<AcRxObject*>(regions[0]);
    regions.removeAt(0);
    DeleteAll(regions);
    return region;
}

// One candidate curve (a copy, in no database) against the boundary.
bool IsCurveCandidateInside(const AcDbCurve* boundary, const AcDbRegion* boundaryRegion, const AcDbCurve* curve)
{
    const PointTest test(boundary);
    const std::unique_ptr<AcDbRegion> region = RegionOf(curve);
    if (region == nullptr) return IsCurveInside(boundary, curve, test);

    double area = 0.0;
    region->getArea(area);
    if (area < kAreaTolerance) {
        // The relation sees no common area in a region this small, whatever its place.
        AcGePoint3d point;
        return test.usable() && SmallClosedCurvePoint(curve, point) && test.inside(point);
    }
    int relation = 0;
    return GetRegionRelation(region.get(), boundaryRegion, relation, kAreaTolerance) == 0 && relation == 2;
}

template <class T>
std::unique_ptr<T> CloneAs(const AcDbObject* object)
{
    std::unique_ptr<AcRxObject> copy(object->clone());
    if (T::cast(copy.get()) == nullptr) return nullptr;
    return std::unique_ptr<T>(static_cast<T*>(copy.release()));
}

}  // namespace

std::vector<AcGePoint3d> TextOutlineCorners(const AcGePoint3d& m, const AcGePoint3d& M, double h)
{
    const double d = Distance3d(m, M);
    // acos(h / d) is undefined for a height beyond the diagonal: no such rectangle exists.
    if (std::isfinite(h) && std::isfinite(d) && h > 0.0 && d > 0.0 && h / d <= 1.0) {
        const double a = GetAngle(m, M);
        const double turn = std::acos(h / d);
        const AcGePoint3d c1 = PolarPoint(m, a + turn, h);
        const AcGePoint3d c2 = PolarPoint(M, a + geo::kPi + turn, h);
        return {c2, M, c1, m};
    }
    return {AcGePoint3d(M.x, m.y, m.z), M, AcGePoint3d(m.x, M.y, m.z), m};
}

bool IsPointInCircle(const AcDbCircle* circle, const AcGePoint3d& point)
{
    if (circle == nullptr) return false;
    return Distance3d(Flat(circle->center()), Flat(point)) - circle->radius() <= kCircleSlack;
}

bool IsCurveInPolyline(const AcDbPolyline* boundary, const AcDbCurve* curve)
{
    return IsCurveInside(boundary, curve, PointTest(boundary));
}

bool IsCurveInCircle(const AcDbCircle* boundary, const AcDbCurve* curve)
{
    return IsCurveInside(boundary, curve, PointTest(boundary));
}

bool IsObjectInBoundary(const AcDbCurve* boundary, const AcDbEntity* entity)
{
    const PointTest test(boundary);
    if (!test.usable() || entity == nullptr) return false;

    if (const AcDbBlockReference* reference = AcDbBlockReference::cast(entity))
        return test.inside(reference->position());

    if (const AcDbMText* mtext = AcDbMText::cast(entity)) {
        // Top left, top right, bottom left, bottom right; the outline takes them the other way.
        AcGePoint3dArray corners;
        mtext->getBoundingPoints(corners);
        if (corners.length() != 4) return false;
        return IsOutlineInside(boundary, {corners[3], corners[2], corners[1], corners[0]});
    }

    if (const AcDbText* text = AcDbText::cast(entity)) {
        AcDbExtents extents;
        if (text->getGeomExtents(extents) != Acad::eOk) return false;
        return IsOutlineInside(boundary, TextOutlineCorners(Flat(extents.minPoint()), Flat(extents.maxPoint()), text->height()));
    }
    return false;
}

void LispSslBush(const resbuf* args, ads_name ss)
{
    acedSSAdd(nullptr, nullptr, ss);
    if (args == nullptr || args->restype != RTENAME) {
        acutPrintf("\nParam(ads_name) error! ");
        return;
    }
    AcDbObjectId boundaryId;
    if (acdbGetObjectId(boundaryId, args->resval.rlname) != Acad::eOk || boundaryId.isNull()) return;

    AcDbExtents extents;
    if (!GetEntityExtents(boundaryId, extents)) return;

    // From the maximum corner to the minimum one: right to left, so what crosses the box counts.
    const AcGePoint3d high = extents.maxPoint();
    const AcGePoint3d low = extents.minPoint();
    const ads_point first = {high.x, high.y, high.z};
    const ads_point second = {low.x, low.y, low.z};
    ads_name candidates = {0, 0};
    if (acedSSGet("B", first, second, nullptr, candidates) != RTNORM) return;
    struct SetGuard {
        ads_name& name;
        ~SetGuard() { acedSSFree(name); }
    } freeCandidates{candidates};

    Adesk::Int32 length = 0;
    if (acedSSLength(candidates, &length) != RTNORM) return;

    // The tests read a copy of the boundary, so it is not held open across the candidates.
    std::unique_ptr<AcDbCurve> boundary;
    {
        AcDbCurve* curve = nullptr;
        if (acdbOpenObject(curve, boundaryId, AcDb::kForRead) != Acad::eOk) return;
        boundary = CloneAs<AcDbCurve>(curve);
        curve->close();
    }
    if (boundary == nullptr) return;
    const std::unique_ptr<AcDbRegion> boundaryRegion = RegionOf(boundary.get());
    if (boundaryRegion == nullptr) return;

    for (Adesk::Int32 i = 0; i < length; ++i) {
        ads_name name = {0, 0};
        AcDbObjectId id;
        if (acedSSName(candidates, i, name) != RTNORM || acdbGetObjectId(id, name) != Acad::eOk) continue;
        if (id == boundaryId) continue;
        AcDbEntity* entity = nullptr;
        if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) continue;
        bool selected = false;
        if (AcDbCurve::cast(entity) != nullptr) {
            const std::unique_ptr<AcDbCurve> copy = CloneAs<AcDbCurve>(entity);
            entity->close();
            selected = copy != nullptr && IsCurveCandidateInside(boundary.get(), boundaryRegion.get(), copy.get());
        } else {
            selected = IsObjectInBoundary(boundary.get(), entity);
            entity->close();
        }
        if (selected) acedSSAdd(name, ss, ss);
    }
}
