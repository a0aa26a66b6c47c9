/*
 * Decides whether a point lies inside a polyline contour, which way a contour runs, and how two
 * regions overlap. The fuller point test first looks for the point on a segment, then casts a ray
 * to the right and judges by whether the number of crossings is odd. Direction is found in two
 * independent ways: GetPolylineDirection feeds points beside each segment into the ray test and
 * lets the segments vote, while GetPolylineOrientationByRays casts a pair of rays beside a segment
 * and takes the first segment that gives a clear answer. Regions are compared by the area of their
 * intersection.
 */
#include "common/containment.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "common/geomhelpers.h"
#include "host/dbentity.h"
#include "host/runtime.h"

void GetPolylineVertices(const AcDbPolyline* polyline, AcGePoint3dArray& points)
{
    points.setLogicalLength(0);
    if (polyline == nullptr) return;
    const unsigned int n = polyline->numVerts();
    for (unsigned int i = 0; i < n; ++i) {
        AcGePoint2d pt;
        polyline->getPointAt(i, pt);
        points.append(AcGePoint3d(pt.x, pt.y, 0.0));
    }
}

int CountArcTangentTouches(const AcDbPolyline* polyline, const AcDbLine* line)
{
    if (polyline == nullptr || line == nullptr || polyline->isOnlyLines()) return 0;
    const AcGePoint3d start = line->startPoint();
    const AcGePoint3d end = line->endPoint();
    const double lineAngle = GetAngleDegrees(start, end);
    const AcGeLineSeg3d segment(start, end);

    int count = 0;
    const unsigned int n = polyline->numVerts();
    for (unsigned int i = 0; i < n; ++i) {
        double bulge = 0.0;
        if (polyline->getBulgeAt(i, bulge) != Acad::eOk || std::fabs(bulge) <= 0.0001) continue;
        if (polyline->segType(i) != AcDbPolyline::kArc) continue;
        AcGeCircArc3d arc;
        if (polyline->getArcSegAt(i, arc) != Acad::eOk) continue;
        int intn = 0;
        AcGePoint3d q, q2;
        arc.intersectWith(segment, intn, q, q2);
        // Two contacts are real crossings, which the intersection count already has right; only a
        // single contact can be a touch.
        if (intn != 1) continue;
        // The line is tangent where it runs perpendicular to the radius.
        double d = std::fabs(lineAngle - GetAngleDegrees(arc.center(), q));
        while (d > 359.99) d -= 360.0;
        while (d < -0.01) d += 360.0;
        if (std::fabs(d - 90.0) <= 0.01 || std::fabs(d - 270.0) <= 0.01) ++count;
    }
    return count;
}

int ClassifyPointInPolyline(const AcDbEntity* polyline, const AcGePoint3d& p)
{
    if (polyline == nullptr) return -1;
    AcDbExtents extents;
    polyline->getGeomExtents(extents);
    const AcGePoint3d min = extents.minPoint();
    const AcGePoint3d max = extents.maxPoint();
    // A point outside the bounding box needs no ray. Passing this also means that max.x + 1, where
    // the ray ends, is to the right of p and beyond the contour.
    if (p.x < min.x || p.y < min.y || p.x > max.x || p.y > max.y) return 1;

    // Null for an entity of another class: no vertices are then gathered and no tangent touches
    // added, leaving the plain crossing count.
    const AcDbPolyline* pline = AcDbPolyline::cast(polyline);
    AcGePoint3dArray vertices;
    GetPolylineVertices(pline, vertices);
    for (int i = 0; i < vertices.length(); ++i) {
        if (p == vertices[i]) return 0;
    }

    // Only a vertex within the tolerance of the ray can equal one of its crossings, and few
    // do: each ray gathers those once, so a contour of many vertices stays linear per test.
    const double tol = AcGeContext::gTol.equalPoint();
    std::vector<AcGePoint3d> onRay;
    const auto gatherOnRay = [&](const AcGePoint3d& from, const AcGePoint3d& to) {
        onRay.clear();
        const AcGeVector3d dir = to - from;
        const double length2 = dir.lengthSqrd();
        for (int i = 0; i < vertices.length(); ++i) {
            // t is the foot of the vertex on the ray, clamped to its ends: for a ray from (0,0) to
            // (10,0), vertex (4,0) gives 40 / 100 = 0.4 and distance 0. A ray of no length uses
            // its start point.
            const double t = length2 > 0.0 ? std::clamp((vertices[i] - from).dotProduct(dir) / length2, 0.0, 1.0) : 0.0;
            if ((from + dir * t).distanceTo(vertices[i]) <= 2.0 * tol) onRay.push_back(vertices[i]);
        }
    };
    const auto isVertex = [&](const AcGePoint3d& q) {
        for (const AcGePoint3d& v : onRay)
            if (q == v) return true;
        return false;
    };

    AcDbLine line(p, AcGePoint3d(max.x + 1.0, p.y, p.z));
    // A ray through a vertex cannot be counted; it is tilted one unit up and cast again. Each
    // tilt gives another ray from p, and a vertex lies on at most one of them, so the vertex
    // count bounds the tilts.
    for (int tilt = 0;; ++tilt) {
        AcGePoint3dArray points;
        if (polyline->intersectWith(&line, AcDb::kOnBothOperands, points) != Acad::eOk) return 1;
        const int n = points.length();
        if (n == 0) return 1;
        gatherOnRay(line.startPoint(), line.endPoint());
        bool throughVertex = false;
        for (int i = 0; i < n && !throughVertex; ++i) throughVertex = isVertex(points[i]);
        if (throughVertex && tilt < vertices.length()) {
            // The end rises to p.y + 1, then p.y + 2 and so on, while x stays beyond the extents,
            // so the far end remains outside the contour.
            line.setEndPoint(AcGePoint3d(max.x + 1.0, p.y + (tilt + 1), p.z));
            continue;
        }
        // A tangent touch gives one point without changing sides, so it is counted a second time
        // to keep the parity right. Two crossings and one touch make 3 + 1 = 4, even, hence
        // outside.
        const int touches = CountArcTangentTouches(pline, &line);
        return (n + touches) % 2 == 1 ? 0 : 1;
    }
}

int ClassifyPointOnPolyline(const AcDbPolyline* polyline, const AcGePoint3d& p)
{
    if (polyline == nullptr) return -1;
    const int n = static_cast<int>(polyline->numVerts());
    const int segments = polyline->isClosed() ? n : n - 1;
    for (int i = 0; i < segments; ++i) {
        const AcDbPolyline::SegType type = polyline->segType(i);
        if (type == AcDbPolyline::kLine) {
            AcGeLineSeg3d seg;
            if (polyline->getLineSegAt(i, seg) == Acad::eOk && seg.isOn(p)) return 0;
        } else if (type == AcDbPolyline::kArc) {
            AcGeCircArc3d arc;
            if (polyline->getArcSegAt(i, arc) == Acad::eOk && arc.isOn(p)) return 0;
        }
    }
    return ClassifyPointInPolyline(polyline, p);
}

int LispChkPio(const resbuf* args)
{
    if (args == nullptr) return -1;
    AcGePoint3d p;
    if (args->restype == RTPOINT) {
        p.set(args->resval.rpoint[0], args->resval.rpoint[1], 0.0);
    } else if (args->restype == RT3DPOINT) {
        p.set(args->resval.rpoint[0], args->resval.rpoint[1], args->resval.rpoint[2]);
    } else {
        return -1;
    }
    const resbuf* second = args->rbnext;
    if (second == nullptr || (second->restype != RTENAME && second->restype != RTPICKS)) return -1;
    AcDbObjectId id;
    if (acdbGetObjectId(id, second->resval.rlname) != Acad::eOk) return -1;
    AcDbPolyline* polyline = nullptr;
    if (acdbOpenObject(polyline, id, AcDb::kForRead) != Acad::eOk) return -1;

    // Stays -1 for an open polyline that is not a wire path. From here on nothing returns early,
    // since the polyline must be closed again below.
    int answer = -1;
    if (polyline->isClosed()) {
        answer = ClassifyPointOnPolyline(polyline, p);
    } else {
        const unsigned int n = polyline->numVerts();
        AcGePoint3d second3d, last3d;
        // Five vertices are the smallest wire path around a triangle: T, A, B, C, A has vertex 1
        // equal to vertex 4, and the loop kept is A, B, C, A.
        if (n >= 5 && polyline->getPointAt(1, second3d) == Acad::eOk &&
            polyline->getPointAt(n - 1, last3d) == Acad::eOk && second3d == last3d) {
            // The loop of the wire path: the threading point (vertex 0) left out.
            AcDbPolyline loop;
            for (unsigned int i = 1; i < n; ++i) {
                AcGePoint2d pt;
                double bulge = 0.0;
                polyline->getPointAt(i, pt);
                polyline->getBulgeAt(i, bulge);
                // The bulge goes along with its vertex so that arcs stay arcs. The loop is left
                // open, because its repeated last vertex already closes it.
                loop.addVertexAt(i - 1, pt, bulge);
            }
            answer = ClassifyPointOnPolyline(&loop, p);
        }
    }
    polyline->close();
    return answer;
}

int GetPolylineDirection(const AcDbObject* object)
{
    if (object == nullptr) return -1;
    std::unique_ptr<AcRxObject> copy(object->clone());
    AcDbPolyline* clone = AcDbPolyline::cast(copy.get());
    if (clone == nullptr) return -2;
    // Flattened because the contour tests work with vertices at z 0.
    clone->setElevation(0.0);

    if (!clone->isClosed()) {
        const unsigned int n = clone->numVerts();
        // With two vertices, vertex 1 would also be the last one and the comparison below would
        // hold trivially.
        if (n < 3) return -2;
        AcGePoint2d second, last;
        clone->getPointAt(1, second);
        clone->getPointAt(n - 1, last);
        if (second != last) return -2;
        clone->removeVertexAt(0);
        clone->setClosed(true);
    }

    int inside = 0;
    int outside = 0;
    int verdict = -3;
    double longest = 0.0;
    const unsigned int n = clone->numVerts();
    for (unsigned int i = 0; i < n; ++i) {
        const AcDbPolyline::SegType type = clone->segType(i);
        AcGePoint3d probe;
        double length = 0.0;
        if (type == AcDbPolyline::kLine) {
            AcGeLineSeg2d seg;
            if (clone->getLineSegAt(i, seg) != Acad::eOk) continue;
            // The probe sits 0.001 beside the segment's middle. Where the contour is narrower than
            // that it can land beyond the far side, so the segments are weighed together below.
            probe = GetLineMidPointRight(seg, 0.001);
            length = seg.length(seg.paramOf(seg.startPoint()), seg.paramOf(seg.endPoint()));
        } else if (type == AcDbPolyline::kArc) {
            AcGeCircArc2d arc;
            if (clone->getArcSegAt(i, arc) != Acad::eOk) continue;
            probe = GetArcMidPointRight(arc, 0.001);
            length = arc.length(arc.paramOf(arc.startPoint()), arc.paramOf(arc.endPoint()));
        } else {
            continue;
        }
        // Just right of travel lies inside for a clockwise contour.
        const int c = ClassifyPointInPolyline(clone, probe);
        if (c == 0) {
            ++inside;
            if (length > longest) {
                longest = length;
                verdict = 0;
            }
        } else if (c == 1) {
            ++outside;
            if (length > longest) {
                longest = length;
                verdict = 1;
            }
        }
    }
    // Votes that disagree go to the majority: 3 inside and 1 outside give 0. A 2 to 2 tie, or a
    // unanimous vote, falls through to the longest segment's answer; with no vote at all that is
    // still -3.
    if (inside > 0 && outside > 0) {
        if (outside > inside) return 1;
        if (inside > outside) return 0;
    }
    return verdict;
}

int GetPolylineOrientationByRays(const AcDbPolyline* polyline)
{
    if (polyline == nullptr) return -1;
    if (!polyline->isClosed()) return -2;
    bool clockwise = false;
    if (RayCastOrientation(polyline, clockwise) == 1) return -3;
    return clockwise ? 0 : 1;
}

namespace {

// Only One settles the direction. Both can arise at a concave contour, where the outer ray meets
// another part of it.
enum class RayProbe { Failed, Neither, Both, One };

// Casts the two rays beside the point at the given parameter; with exactly one hit, inside is
// the base point of the ray that met the polyline.
RayProbe ProbeSegment(const AcDbPolyline* polyline, AcDbRay& ray1, AcDbRay& ray2, double param, int type,
                      const AcGePoint3d& v, const AcGePoint3d& o, AcGePoint3d& p, AcGePoint3d& inside)
{
    if (polyline->getPointAtParam(param, p) != Acad::eOk) return RayProbe::Failed;
    AcGePoint3d a, b;
    GetSideTestPoints(a, b, type, p, v, o, 0.001);
    // Each ray starts beside p and runs away from it, so the one starting inside has to cross the
    // contour to get out, while the outer one may meet nothing.
    SetRay(&ray1, a, a - p);
    SetRay(&ray2, b, b - p);
    bool hit1 = false;
    bool hit2 = false;
    if (IsIntersectWith(polyline, &ray1, hit1) != 0) return RayProbe::Failed;
    if (IsIntersectWith(polyline, &ray2, hit2) != 0) return RayProbe::Failed;
    if (hit1 && hit2) return RayProbe::Both;
    if (!hit1 && !hit2) return RayProbe::Neither;
    inside = hit1 ? a : b;
    return RayProbe::One;
}

bool TurnsClockwise(const AcGePoint3d& v, const AcGePoint3d& p, const AcGePoint3d& inside)
{
    // The arc through the segment's start, a point further along and the inside point bends
    // towards the inside: (0,0), (1,0), (1,-0.001) turns right, so clockwise.
    const AcGeCircArc2d arc(v.convert2d(), p.convert2d(), inside.convert2d());
    return arc.isClockWise();
}

}  // namespace

int RayCastOrientation(const AcDbPolyline* polyline, bool& clockwise)
{
    if (polyline != nullptr) {
        AcDbRay ray1;
        AcDbRay ray2;
        const int n = static_cast<int>(polyline->numVerts());
        const int segments = polyline->isClosed() ? n : n - 1;
        for (int i = 0; i < segments; ++i) {
            const AcDbPolyline::SegType segType = polyline->segType(i);
            if (segType != AcDbPolyline::kLine && segType != AcDbPolyline::kArc) continue;
            const int type = segType == AcDbPolyline::kLine ? 0 : 1;
            AcGePoint3d v, o;
            polyline->getPointAt(i, v);
            if (type == 0) {
                polyline->getPointAt((i + 1) % segments, o);
            } else {
                AcGeCircArc3d arc;
                polyline->getArcSegAt(i, arc);
                o.set(arc.center().x, arc.center().y, 0.0);
            }
            AcGePoint3d p, inside;
            RayProbe probe = ProbeSegment(polyline, ray1, ray2, i + 0.1, type, v, o, p, inside);
            if (probe == RayProbe::Failed) return 1;
            // Two hits at a tenth of the segment earn a second try at nine tenths. No hit at all
            // moves straight on to the next segment.
            if (probe == RayProbe::Both) probe = ProbeSegment(polyline, ray1, ray2, i + 0.9, type, v, o, p, inside);
            if (probe == RayProbe::One) {
                clockwise = TurnsClockwise(v, p, inside);
                return 0;
            }
        }
    }
    acutPrintf("\nPolyline have not Line segment or Arc segment");
    return 1;
}

int IsIntersectWith(const AcDbPolyline* polyline, const AcDbRay* ray, bool& hit)
{
    if (polyline == nullptr || ray == nullptr) {
        acutPrintf("\nIsIntersectWith: Pline==NULL || Ray==NULL");
        return 1;
    }
    AcGePoint3dArray points;
    const AcGePlane xyPlane(AcGePoint3d::kOrigin, AcGeVector3d::kZAxis);
    if (polyline->intersectWith(ray, AcDb::kOnBothOperands, xyPlane, points) != Acad::eOk) return 1;
    hit = points.length() > 0;
    return 0;
}

int SetRay(AcDbRay* ray, const AcGePoint3d& base, const AcGeVector3d& direction)
{
    if (ray == nullptr) {
        acutPrintf("\nSetRay: Ray==NULL!");
        return 1;
    }
    ray->setBasePoint(base);
    ray->setUnitDir(direction);
    return 0;
}

int GetSideTestPoints(AcGePoint3d& a, AcGePoint3d& b, int segType, const AcGePoint3d& p,
                      const AcGePoint3d& v, const AcGePoint3d& o, double x)
{
    AcGeVector2d direction;
    if (segType == 0) {
        direction = (o - v).convert2d();
        // A quarter turn left of travel: for a line from (0,0) to (10,0) and p at (1,0), a becomes
        // (1,0.001) and b (1,-0.001).
        direction.rotateBy(AcGe::kHalfPi);
    } else {
        // Towards the centre, so a lies on the centre's side of the arc and b beyond it.
        direction = (o - p).convert2d();
    }
    const double angle = direction.angle();
    const ads_point base = {p.x, p.y, p.z};
    ads_point out;
    acutPolar(base, angle, x, out);
    a.set(out[0], out[1], out[2]);
    acutPolar(base, angle + geo::kPi, x, out);
    b.set(out[0], out[1], out[2]);
    return 0;
}

int GetRegionRelation(const AcDbRegion* r1, const AcDbRegion* r2, int& relation, double tol)
{
    // Nothing to compare is a failure, not "apart".
    if (r1 == nullptr || r2 == nullptr) return 1;
    std::unique_ptr<AcRxObject> copy1(r1->clone());
    std::unique_ptr<AcRxObject> copy2(r2->clone());
    AcDbRegion* clone1 = AcDbRegion::cast(copy1.get());
    AcDbRegion* clone2 = AcDbRegion::cast(copy2.get());
    if (clone1 == nullptr || clone2 == nullptr) return 1;

    double a1 = 0.0;
    double a2 = 0.0;
    double ai = 0.0;
    // Both areas are read before the intersection, which replaces clone1 with the common part.
    clone1->getArea(a1);
    clone2->getArea(a2);
    // Without the intersection the areas below would compare the regions themselves.
    if (clone1->booleanOper(AcDb::kBoolIntersect, clone2) != Acad::eOk) return 1;
    clone1->getArea(ai);

    // The order matters. Areas a1 = 100, a2 = 25, ai = 25 give 3 and the reverse gives 2, while ai
    // = 10 gives 1. Equal regions match both middle tests and get 3 because it comes first.
    // Regions that share only an edge have ai = 0 and count as apart.
    if (std::fabs(ai) < tol) {
        relation = 0;
    } else if (std::fabs(ai - a2) < tol) {
        relation = 3;
    } else if (std::fabs(ai - a1) < tol) {
        relation = 2;
    } else {
        relation = 1;
    }
    return 0;
}
