// tzk_xyaxis: one feature point per distinct coordinate along an axis.
#include "utilities/axispoints.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <host/database.h>
#include <host/dbentity.h>
#include <host/editor.h>
#include <host/runtime.h>

#include "common/dbutils.h"
#include "common/geomhelpers.h"
#include "common/lispargs.h"
#include "utilities/axispoints_internal.h"
#include "utilities/setargument.h"

namespace {

// Coordinates no further apart than this count as one position in sorting and grouping: of points
// at 10.0 and 10.0008 one survives.
constexpr double kAxisWindow = 0.001;

double Along(const AcGePoint3d& p, AxisMode mode) { return mode == AxisMode::kX ? p.x : p.y; }
double Across(const AcGePoint3d& p, AxisMode mode) { return mode == AxisMode::kX ? p.y : p.x; }

bool IsText(const resbuf* rb) { return rb != nullptr && rb->restype == RTSTR && rb->resval.rstring != nullptr; }

// Raises plain ASCII letters only, whatever the locale, so that "x" and "w" from Lisp work like
// "X" and "W".
std::string Upper(const char* text)
{
    std::string s = text;
    for (char& ch : s)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return s;
}

// A window corner: a point with z dropped, anything else the origin.
AcGePoint3d Corner(const resbuf* rb)
{
    if (rb != nullptr && (rb->restype == RTPOINT || rb->restype == RT3DPOINT))
        return AcGePoint3d(rb->resval.rpoint[0], rb->resval.rpoint[1], 0.0);
    return AcGePoint3d(0.0, 0.0, 0.0);
}

// A polyline without arcs gives its vertices in order. Otherwise the walk goes segment by segment,
// each normally adding its end vertex, and a small arc between two straight segments is replaced
// by the point where these would meet. The order of the output does not matter, as the caller
// sorts it.
void PolylineKeyPoints(const AcDbPolyline* polyline, std::vector<AcGePoint3d>& points)
{
    const unsigned int n = polyline->numVerts();
    // Without this, n - 1 would wrap around in unsigned arithmetic and k % n would divide by zero.
    if (n == 0) return;
    const bool closed = polyline->isClosed();
    // The closing segment counts: four vertices make four segments when closed and three when
    // open.
    const unsigned int segments = closed ? n : n - 1;
    const auto vertex = [&](unsigned int k) {
        AcGePoint3d p;
        polyline->getPointAt(k % n, p);
        return p;
    };
    // The bulge of segment k; an open polyline has no segment from its last vertex.
    const auto bulge = [&](unsigned int k) {
        if (!closed && k >= segments) return 0.0;
        double b = 0.0;
        polyline->getBulgeAt(k % n, b);
        return b;
    };

    bool straightOnly = true;
    for (unsigned int k = 0; k < segments; ++k)
        if (bulge(k) != 0.0) straightOnly = false;
    if (straightOnly) {
        for (unsigned int k = 0; k < n; ++k) points.push_back(vertex(k));
        return;
    }

    for (unsigned int i = 0; i < n; ++i) {
        const unsigned int a = (i + 1) % n;
        // An open polyline's last vertex only brings in vertex 0, which nothing else adds.
        if (!closed && i == n - 1) {
            points.push_back(vertex(0));
            break;
        }
        const unsigned int p = (i + n - 1) % n;
        if (bulge(i) != 0.0) {
            // When segment 0 of a closed polyline is such an arc, its corner is found on the last
            // pass, where a is 0. Adding the arc's end here would leave a point that the corner is
            // meant to replace.
            const bool filletAtStart = i == 0 && closed && bulge(p) == 0.0 && bulge(a) == 0.0 && std::fabs(bulge(i)) < 1.0;
            if (!filletAtStart) points.push_back(vertex(a));
            continue;
        }
        // With segment i straight and segment a an arc, s is the arc's end and t the end of the
        // segment after it.
        const unsigned int s = (a + 1) % n;
        const unsigned int t = (s + 1) % n;
        // A small arc after a straight segment and before another: its sharp corner, but only
        // from segments the polyline has.
        const bool segmentsExist = closed || i + 2 < segments;
        // A bulge is the tangent of a quarter of the arc's angle, so 1 is a half circle. From
        // there on, tangent neighbours run parallel or apart and have no corner beyond the arc.
        if (bulge(a) != 0.0 && std::fabs(bulge(a)) < 1.0 && segmentsExist) {
            if (bulge(s) != 0.0) continue;
            const AcGePoint3d vi = vertex(i);
            const AcGePoint3d va = vertex(a);
            const AcGePoint3d vs = vertex(s);
            const AcGePoint3d vt = vertex(t);
            // Both rays run toward the arc, so they meet on its outer side. For (0,0) to (8,0), an
            // arc to (10,2) and a line on to (10,10), the first ray goes right along y = 0, the
            // second down along x = 10, and the corner is (10,0).
            const AcGeRay2d before(AcGePoint2d(vi.x, vi.y), AcGePoint2d(va.x, va.y));
            const AcGeRay2d after(AcGePoint2d(vt.x, vt.y), AcGePoint2d(vs.x, vs.y));
            AcGePoint2d corner;
            if (before.intersectWith(after, corner)) {
                points.push_back(AcGePoint3d(corner.x, corner.y, va.z));
                // With a = 0 the jump would send the loop back to its start, and it would never
                // end.
                if (a != 0) i = a;  // the arc's end is replaced by the corner too
            } else {
                points.push_back(va);
            }
            continue;
        }
        points.push_back(vertex(a));
    }
}

}  // namespace

// An entity of a kind not handled here adds no points, yet LispXyAxis still passes its id on to
// the boundary search.
void CollectKeyPoints(const AcDbEntity* entity, std::vector<AcGePoint3d>& points)
{
    if (entity == nullptr) return;
    if (const AcDbCircle* circle = AcDbCircle::cast(entity)) {
        points.push_back(circle->center());
    } else if (const AcDbArc* arc = AcDbArc::cast(entity)) {
        const AcGePoint3d c = arc->center();
        points.push_back(c);
        const AcGeVector3d normal = arc->normal();
        // About a normal along +z the arc's angles are world angles, so centre (5,0), radius 2 and
        // angle 0 give the end (7,0).
        if (normal.x == 0.0 && normal.y == 0.0 && normal.z > 0.0) {
            points.push_back(PolarPoint(c, arc->startAngle(), arc->radius()));
            points.push_back(PolarPoint(c, arc->endAngle(), arc->radius()));
        } else {
            // Own-system angles of an arc about another normal are no world angles.
            AcGePoint3d s;
            AcGePoint3d e;
            arc->getStartPoint(s);
            arc->getEndPoint(e);
            points.push_back(s);
            points.push_back(e);
        }
    } else if (const AcDbLine* line = AcDbLine::cast(entity)) {
        points.push_back(line->startPoint());
        points.push_back(line->endPoint());
    } else if (const AcDbBlockReference* ref = AcDbBlockReference::cast(entity)) {
        points.push_back(ref->position());
    } else if (const AcDbPolyline* polyline = AcDbPolyline::cast(entity)) {
        PolylineKeyPoints(polyline, points);
    }
}

// Replaces the list with the kept points in rising order. A swap needs a gap above 0.001, so
// 5.0004 may stay ahead of 5.0; KeepNearestPerCoordinate puts such a pair in one group. Closeness
// within a tolerance is not transitive, so this comparison would break the ordering that std::sort
// demands.
void FilterAndSortByAxis(std::vector<AcGePoint3d>& points, AxisMode mode, const std::vector<AcGePoint3d>& window)
{
    std::vector<AcGePoint3d> kept;
    kept.reserve(points.size());
    for (const AcGePoint3d& p : points)
        if (IsPointInBox(p, window)) kept.push_back(p);
    // The exchange sort is kept: which of two points within the window comes first shows in
    // the result.
    for (std::size_t i = 0; i + 1 < kept.size(); ++i)
        for (std::size_t k = i + 1; k < kept.size(); ++k)
            if (Along(kept[i], mode) - Along(kept[k], mode) > kAxisWindow) std::swap(kept[i], kept[k]);
    points = std::move(kept);
}

// The probes are the two edges of the extents that have a constant coordinate along the axis: left
// and right in X mode, bottom and top in Y mode. For extents (0,0) to (10,5), X mode probes x = 0
// and x = 10, so the points added mark the outer limits of the axis.
void AddLinePoints(const std::vector<AcDbObjectId>& boundary, AxisMode mode, const AcDbExtents& extents,
                   std::vector<AcGePoint3d>& points)
{
    const AcGePoint3d min = extents.minPoint();
    const AcGePoint3d max = extents.maxPoint();
    // The probes live on the stack and belong to no database, so they are neither opened nor
    // closed.
    AcDbLine first;
    AcDbLine second;
    if (mode == AxisMode::kY) {
        first.setStartPoint(AcGePoint3d(min.x, min.y, 0.0));
        first.setEndPoint(AcGePoint3d(max.x, min.y, 0.0));
        second.setStartPoint(AcGePoint3d(max.x, max.y, 0.0));
        second.setEndPoint(AcGePoint3d(min.x, max.y, 0.0));
    } else {
        first.setStartPoint(AcGePoint3d(min.x, min.y, 0.0));
        first.setEndPoint(AcGePoint3d(min.x, max.y, 0.0));
        second.setStartPoint(AcGePoint3d(max.x, max.y, 0.0));
        second.setEndPoint(AcGePoint3d(max.x, min.y, 0.0));
    }
    const AcDbLine* probes[] = {&first, &second};
    for (const AcDbObjectId& id : boundary) {
        AcDbEntity* entity = nullptr;
        if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) continue;
        for (const AcDbLine* probe : probes) {
            AcGePoint3dArray hits;
            // Neither operand is extended, so a hit lies on the real edge and the real entity. A
            // failed intersection is handled like one without hits.
            if (probe->intersectWith(entity, AcDb::kOnBothOperands, hits) == Acad::eOk && hits.length() > 0) {
                for (int k = 0; k < hits.length(); ++k) points.push_back(hits[k]);
            } else {
                points.push_back(probe->startPoint());
                points.push_back(probe->endPoint());
            }
        }
        entity->close();
    }
}

// Needs its input sorted along the axis, as a group ends at the first point more than 0.001 beyond
// the kept one. In X mode with base 0, the points (1,5), (1,2), (4,3) give (1,2) and (4,3): the
// second replaces the first, and the third opens a new group.
void KeepNearestPerCoordinate(const std::vector<AcGePoint3d>& sorted, AxisMode mode, double base,
                              std::vector<AcGePoint3d>& result)
{
    if (sorted.empty()) return;
    AcGePoint3d kept = sorted.front();
    for (std::size_t k = 1; k < sorted.size(); ++k) {
        const AcGePoint3d& p = sorted[k];
        if (Along(p, mode) - Along(kept, mode) <= kAxisWindow) {
            // A later point has to be nearer by more than 0.001; on a tie the earlier one stays.
            if (std::fabs(Across(kept, mode) - base) - std::fabs(Across(p, mode) - base) > kAxisWindow) kept = p;
        } else {
            result.push_back(kept);
            kept = p;
        }
    }
    // No later point closes the last group, so it is added here.
    result.push_back(kept);
}

// Expects a selection set, the axis name, the base and the offset, then optionally "W" with one or
// two corners. An argument that cannot be read ends the call with a null result.
void LispXyAxis(const resbuf* args, resbuf*& result)
{
    result = nullptr;
    CSetArgument set;
    if (!set.Read(args)) return;
    const resbuf* axis = args->rbnext;
    if (!IsText(axis)) return;
    // Any text but "X" selects Y mode.
    const AxisMode mode = Upper(axis->resval.rstring) == "X" ? AxisMode::kX : AxisMode::kY;
    double base = 0.0;
    double offset = 0.0;
    const resbuf* baseArg = axis->rbnext;
    if (!ReadNumberItem(baseArg, base)) return;
    const resbuf* offsetArg = baseArg->rbnext;
    if (!ReadNumberItem(offsetArg, offset)) return;
    std::vector<AcGePoint3d> window;
    const resbuf* flag = offsetArg->rbnext;
    if (flag != nullptr) {
        if (!IsText(flag)) return;
        // "W" with no corner after it sets no window.
        if (Upper(flag->resval.rstring) == "W" && flag->rbnext != nullptr) {
            const AcGePoint3d c1 = Corner(flag->rbnext);
            const resbuf* next = flag->rbnext->rbnext;
            // A single corner is used twice, which makes a box of no size.
            window = {c1, next != nullptr ? Corner(next) : c1};
        }
    }

    Adesk::Int32 length = 0;
    if (acedSSLength(set.set, &length) != RTNORM || length <= 0) return;
    std::vector<AcGePoint3d> keys;
    std::vector<AcDbObjectId> ids;
    for (Adesk::Int32 i = 0; i < length; ++i) {
        ads_name name = {0, 0};
        AcDbObjectId id;
        // A member that cannot be resolved or opened is passed over, and the rest still count.
        if (acedSSName(set.set, i, name) != RTNORM || acdbGetObjectId(id, name) != Acad::eOk) continue;
        AcDbEntity* entity = nullptr;
        if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) continue;
        CollectKeyPoints(entity, keys);
        entity->close();
        ids.push_back(id);
    }
    FilterAndSortByAxis(keys, mode, window);
    // Edge points alone make no answer: they only extend the key points at both ends.
    if (keys.empty()) return;

    std::vector<AcDbObjectId> boundary;
    AcDbExtents extents;
    SelectBoundaryEntities(ids, boundary, extents);
    std::vector<AcGePoint3d> edges;
    AddLinePoints(boundary, mode, extents, edges);
    FilterAndSortByAxis(edges, mode, window);
    if (!edges.empty()) {
        // An edge point joins when it lies outside the key points or within 0.001 of the end one,
        // which keeps the list in order for the grouping. Keys from 2 to 8 with edges at 0 and 10
        // become 0 to 10; with keys starting at 2, a first edge point at 3 is left out.
        if (Along(edges.front(), mode) - Along(keys.front(), mode) <= kAxisWindow) keys.insert(keys.begin(), edges.front());
        if (Along(edges.back(), mode) - Along(keys.back(), mode) >= -kAxisWindow) keys.push_back(edges.back());
    }

    std::vector<AcGePoint3d> kept;
    KeepNearestPerCoordinate(keys, mode, base, kept);
    resbuf* head = nullptr;
    // tail points at the link to fill next, so the first node needs no special case.
    resbuf** tail = &head;
    for (AcGePoint3d p : kept) {
        // The shift runs across the axis and comes after the grouping, so it has no say in which
        // point is nearest. In X mode an offset of 5 turns (3,2) into (3,-3).
        if (offset != 0.0) {
            if (mode == AxisMode::kY)
                p.x -= offset;
            else
                p.y -= offset;
        }
        resbuf* rb = acutNewRb(RT3DPOINT);
        rb->resval.rpoint[0] = p.x;
        rb->resval.rpoint[1] = p.y;
        rb->resval.rpoint[2] = p.z;
        *tail = rb;
        tail = &rb->rbnext;
    }
    result = head;
}
