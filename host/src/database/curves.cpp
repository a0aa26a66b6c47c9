// Curve entities built from pieces: lines, arcs, circles, lightweight and old-style polylines,
// rays; and the curve interface they share with ellipses and splines.
#include <algorithm>
#include <cmath>
#include <limits>

#include "database/curvegeom.h"
#include "database/ellipses_splines.h"
#include "database/undo_journal.h"

using cadhost::Ocs;
using cadhost::PieceCurve;

// Implements the curve entities and the queries they share through AcDbCurve. A query generally
// asks piecesOf for a chain of pieces, then smoothOf, then tries a ray, and answers eNotApplicable
// when none fits; the pieces are rebuilt on each call, so nothing goes stale when an entity
// changes. The entity classes mostly store data behind read and write assertions, and setters that
// return an error for bad input do so before the write assertion. Old-style polylines hold vertex
// entities that they own until the polyline joins a database, which then owns the vertices, and
// copying, erasing and destruction depend on that handover.
ACRX_DEFINE_MEMBERS(AcDbCurve, AcDbEntity)
ACRX_DEFINE_MEMBERS_DXF(AcDbLine, AcDbCurve, "LINE")
ACRX_DEFINE_MEMBERS_DXF(AcDbArc, AcDbCurve, "ARC")
ACRX_DEFINE_MEMBERS_DXF(AcDbCircle, AcDbCurve, "CIRCLE")
ACRX_DEFINE_MEMBERS_DXF(AcDbPolyline, AcDbCurve, "LWPOLYLINE")
ACRX_DEFINE_MEMBERS_DXF(AcDbPoint, AcDbEntity, "POINT")
ACRX_DEFINE_MEMBERS_DXF(AcDbRay, AcDbCurve, "RAY")
ACRX_DEFINE_MEMBERS_DXF(AcDb2dVertex, AcDbEntity, "VERTEX")
ACRX_DEFINE_MEMBERS_DXF(AcDb3dPolylineVertex, AcDbEntity, "VERTEX")
ACRX_DEFINE_MEMBERS_DXF(AcDb2dPolyline, AcDbCurve, "POLYLINE")
ACRX_DEFINE_MEMBERS_DXF(AcDb3dPolyline, AcDbCurve, "POLYLINE")

// ---------------------------------------------------------------------------------------------
// The curve interface

namespace {

// dir has unit length, so a ray's parameter and its distance from base are the same number.
struct RayView {
    AcGePoint3d base;
    AcGeVector3d dir;
};

// Leaves the view untouched and returns false for a curve that is not a ray.
bool rayOf(const AcDbCurve* c, RayView& ray) {
    const auto* r = AcDbRay::cast(c);
    if (r == nullptr) return false;
    ray.base = r->basePoint();
    ray.dir = r->unitDir();
    return true;
}

}  // namespace

bool AcDbCurve::isClosed() const {
    PieceCurve pc;
    if (cadhost::piecesOf(this, pc)) return pc.closed;
    if (auto smooth = cadhost::smoothOf(this)) return smooth->closed;
    return false;
}

// Any curve other than a circle answers false, even when it is closed.
bool AcDbCurve::isPeriodic() const {
    assertReadEnabled();
    return AcDbCircle::cast(this) != nullptr;
}

// A polyline without vertices is recognised by piecesOf but has no parameter, hence
// eDegenerateGeometry rather than eNotApplicable.
Acad::ErrorStatus AcDbCurve::getStartParam(double& param) const {
    PieceCurve pc;
    if (cadhost::piecesOf(this, pc)) {
        if (!pc.valid) return Acad::eDegenerateGeometry;
        param = pc.startParam;
        return Acad::eOk;
    }
    if (auto smooth = cadhost::smoothOf(this)) {
        param = smooth->t0;
        return Acad::eOk;
    }
    RayView ray;
    if (rayOf(this, ray)) {
        param = 0.0;
        return Acad::eOk;
    }
    return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbCurve::getEndParam(double& param) const {
    PieceCurve pc;
    if (cadhost::piecesOf(this, pc)) {
        if (!pc.valid) return Acad::eDegenerateGeometry;
        param = pc.endParam;
        return Acad::eOk;
    }
    if (auto smooth = cadhost::smoothOf(this)) {
        param = smooth->t1;
        return Acad::eOk;
    }
    return Acad::eNotApplicable;  // rays have no end
}

// Resolves the parameter first and then the point, so the entity is converted twice for one call.
Acad::ErrorStatus AcDbCurve::getStartPoint(AcGePoint3d& point) const {
    double p = 0.0;
    const Acad::ErrorStatus es = getStartParam(p);
    return es != Acad::eOk ? es : getPointAtParam(p, point);
}

// A ray fails here with eNotApplicable, passed on from getEndParam.
Acad::ErrorStatus AcDbCurve::getEndPoint(AcGePoint3d& point) const {
    double p = 0.0;
    const Acad::ErrorStatus es = getEndParam(p);
    return es != Acad::eOk ? es : getPointAtParam(p, point);
}

// Whatever the representation, a parameter outside the curve's range gives eInvalidInput, and
// pieces and smooth curves allow a small relative slack at both ends.
Acad::ErrorStatus AcDbCurve::getPointAtParam(double param, AcGePoint3d& point) const {
    PieceCurve pc;
    if (cadhost::piecesOf(this, pc)) return cadhost::pointAtParam(pc, param, point);
    if (auto smooth = cadhost::smoothOf(this)) {
        const double eps = 1e-9 * std::max(1.0, std::fabs(param));
        if (param < smooth->t0 - eps || param > smooth->t1 + eps) return Acad::eInvalidInput;
        // The slack lets a parameter lie just outside the range, so it is clamped before the curve
        // is evaluated.
        point = smooth->point(std::clamp(param, smooth->t0, smooth->t1));
        return Acad::eOk;
    }
    RayView ray;
    if (rayOf(this, ray)) {
        // A ray has no upper limit, and its lower limit is exact: no slack is given below zero.
        if (param < 0.0) return Acad::eInvalidInput;
        point = ray.base + ray.dir * param;
        return Acad::eOk;
    }
    return Acad::eNotApplicable;
}

// This is the inverse of getPointAtParam. It also decides whether a point is on the curve at all:
// getDistAtPoint and the point form of getFirstDeriv report its eInvalidInput unchanged.
Acad::ErrorStatus AcDbCurve::getParamAtPoint(const AcGePoint3d& point, double& param) const {
    PieceCurve pc;
    if (cadhost::piecesOf(this, pc)) return cadhost::paramAtPoint(pc, point, param);
    if (auto smooth = cadhost::smoothOf(this)) {
        const double t = smooth->closestParam(point);
        // The closest parameter exists for any point, so the distance has to be tested. Smooth
        // curves are allowed a hundred times the tolerance that rays get.
        if (smooth->point(t).distanceTo(point) > cadhost::onCurveTolerance(point) * 100.0) return Acad::eInvalidInput;
        param = t;
        return Acad::eOk;
    }
    RayView ray;
    if (rayOf(this, ray)) {
        // Projects the point onto the ray's direction. With the base at the origin and direction
        // X, (5,0,0) gives 5, while (5,1,0) projects to 5 as well but lies 1 away and is refused.
        const double t = (point - ray.base).dotProduct(ray.dir);
        if (t < -cadhost::onCurveTolerance(point) ||
            (ray.base + ray.dir * std::max(t, 0.0)).distanceTo(point) > cadhost::onCurveTolerance(point))
            return Acad::eInvalidInput;
        // A point slightly behind the base, within tolerance, is reported at parameter 0, so the
        // result is valid input for the other queries.
        param = std::max(t, 0.0);
        return Acad::eOk;
    }
    return Acad::eNotApplicable;
}

// Distances are measured along the curve from its start. For a line and a ray that starts at
// parameter 0, the result equals the parameter; for an arc it is the radius times the angle
// passed.
Acad::ErrorStatus AcDbCurve::getDistAtParam(double param, double& dist) const {
    PieceCurve pc;
    if (cadhost::piecesOf(this, pc)) return cadhost::distAtParam(pc, param, dist);
    if (auto smooth = cadhost::smoothOf(this)) {
        const double eps = 1e-9 * std::max(1.0, std::fabs(param));
        if (param < smooth->t0 - eps || param > smooth->t1 + eps) return Acad::eInvalidInput;
        dist = smooth->length(smooth->t0, std::clamp(param, smooth->t0, smooth->t1));
        return Acad::eOk;
    }
    RayView ray;
    if (rayOf(this, ray)) {
        if (param < 0.0) return Acad::eInvalidInput;
        dist = param;
        return Acad::eOk;
    }
    return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbCurve::getParamAtDist(double dist, double& param) const {
    PieceCurve pc;
    if (cadhost::piecesOf(this, pc)) return cadhost::paramAtDist(pc, dist, param);
    if (auto smooth = cadhost::smoothOf(this)) {
        const double total = smooth->length(smooth->t0, smooth->t1);
        // The slack follows the curve's total length here, not the parameter, because the value
        // being tested is a distance.
        const double eps = 1e-9 * std::max(1.0, total);
        if (dist < -eps || dist > total + eps) return Acad::eInvalidInput;
        // Clamping removes the slack again, so the search gets a distance that lies on the curve.
        param = smooth->paramAtDist(std::clamp(dist, 0.0, total));
        return Acad::eOk;
    }
    RayView ray;
    if (rayOf(this, ray)) {
        if (dist < 0.0) return Acad::eInvalidInput;
        param = dist;
        return Acad::eOk;
    }
    return Acad::eNotApplicable;
}

// On a polyline that crosses itself, the point at the crossing gets the distance of the first
// pass, since the parameter lookup stops at the first matching piece.
Acad::ErrorStatus AcDbCurve::getDistAtPoint(const AcGePoint3d& point, double& dist) const {
    double param = 0.0;
    const Acad::ErrorStatus es = getParamAtPoint(point, param);
    return es != Acad::eOk ? es : getDistAtParam(param, dist);
}

Acad::ErrorStatus AcDbCurve::getPointAtDist(double dist, AcGePoint3d& point) const {
    double param = 0.0;
    const Acad::ErrorStatus es = getParamAtDist(dist, param);
    return es != Acad::eOk ? es : getPointAtParam(param, point);
}

// The derivative is by the curve's parameter, so its length depends on the class: 1 for a line,
// the radius for an arc, the segment's length for a straight polyline segment.
Acad::ErrorStatus AcDbCurve::getFirstDeriv(double param, AcGeVector3d& firstDeriv) const {
    PieceCurve pc;
    if (cadhost::piecesOf(this, pc)) return cadhost::firstDeriv(pc, param, firstDeriv);
    if (auto smooth = cadhost::smoothOf(this)) {
        const double eps = 1e-9 * std::max(1.0, std::fabs(param));
        if (param < smooth->t0 - eps || param > smooth->t1 + eps) return Acad::eInvalidInput;
        firstDeriv = smooth->deriv(std::clamp(param, smooth->t0, smooth->t1));
        return Acad::eOk;
    }
    RayView ray;
    if (rayOf(this, ray)) {
        firstDeriv = ray.dir;
        return param >= 0.0 ? Acad::eOk : Acad::eInvalidInput;
    }
    return Acad::eNotApplicable;
}

// At an inner corner of a polyline this gives the direction of the segment that arrives there,
// because both the point and the parameter lookup prefer the earlier piece.
Acad::ErrorStatus AcDbCurve::getFirstDeriv(const AcGePoint3d& point, AcGeVector3d& firstDeriv) const {
    double param = 0.0;
    const Acad::ErrorStatus es = getParamAtPoint(point, param);
    return es != Acad::eOk ? es : getFirstDeriv(param, firstDeriv);
}

// Rays are handled first because they have no pieces. extend affects rays, lines and arcs; other
// curves answer with the closest point of the bounded curve whatever its value.
Acad::ErrorStatus AcDbCurve::getClosestPointTo(const AcGePoint3d& givenPnt, AcGePoint3d& pointOnCurve,
                                               bool extend) const {
    RayView ray;
    if (rayOf(this, ray)) {
        const double t = (givenPnt - ray.base).dotProduct(ray.dir);
        // With extend the projection may be negative, which treats the ray as a line running both
        // ways; otherwise points behind the base map to the base.
        pointOnCurve = ray.base + ray.dir * (extend ? t : std::max(t, 0.0));
        return Acad::eOk;
    }
    if (extend) {
        if (const auto* line = AcDbLine::cast(this)) {
            const AcGePoint3d a = line->startPoint();
            const AcGeVector3d d = line->endPoint() - a;
            // A line of zero length has no direction to extend in, and the division below would be
            // by zero.
            if (d.lengthSqrd() == 0.0) {
                pointOnCurve = a;
                return Acad::eOk;
            }
            // The factor is not clamped, so the foot may lie beyond either end. For the line (0,0)
            // to (2,0) and the point (5,3), the factor is 10 / 4 = 2.5 and the result is (5,0).
            pointOnCurve = a + d * ((givenPnt - a).dotProduct(d) / d.lengthSqrd());
            return Acad::eOk;
        }
        if (const auto* arc = AcDbArc::cast(this)) {
            // An arc extends to its full circle. The temporary circle belongs to no database, and
            // passing false sends it through the ordinary piece path.
            AcDbCircle full(arc->center(), arc->normal(), arc->radius());
            return full.getClosestPointTo(givenPnt, pointOnCurve, false);
        }
    }
    PieceCurve pc;
    if (cadhost::piecesOf(this, pc)) {
        // closestPoint does not check for an empty polyline, so the test has to come before it.
        if (!pc.valid) return Acad::eDegenerateGeometry;
        pointOnCurve = cadhost::closestPoint(pc, givenPnt);
        return Acad::eOk;
    }
    if (auto smooth = cadhost::smoothOf(this)) {
        pointOnCurve = smooth->point(smooth->closestParam(givenPnt));
        return Acad::eOk;
    }
    return Acad::eNotApplicable;
}

// An open curve made of pieces is closed with its chord first: a half circle of radius 1 has area
// pi/2. A straight line therefore gives 0, and a ray is not applicable.
Acad::ErrorStatus AcDbCurve::getArea(double& area) const {
    PieceCurve pc;
    if (cadhost::piecesOf(this, pc)) {
        if (!pc.valid) return Acad::eDegenerateGeometry;
        area = cadhost::enclosedArea(pc);
        return Acad::eOk;
    }
    if (auto smooth = cadhost::smoothOf(this)) {
        area = smooth->enclosedArea();
        return Acad::eOk;
    }
    return Acad::eNotApplicable;
}

// ---------------------------------------------------------------------------------------------
// Line

AcDbLine::AcDbLine(const AcGePoint3d& start, const AcGePoint3d& end) : mStart(start), mEnd(end) {}
AcGePoint3d AcDbLine::startPoint() const {
    assertReadEnabled();
    return mStart;
}
Acad::ErrorStatus AcDbLine::setStartPoint(const AcGePoint3d& pt) {
    assertWriteEnabled();
    mStart = pt;
    return Acad::eOk;
}
AcGePoint3d AcDbLine::endPoint() const {
    assertReadEnabled();
    return mEnd;
}
Acad::ErrorStatus AcDbLine::setEndPoint(const AcGePoint3d& pt) {
    assertWriteEnabled();
    mEnd = pt;
    return Acad::eOk;
}
AcGeVector3d AcDbLine::normal() const {
    assertReadEnabled();
    return mNormal;
}
// A zero vector is refused and any other is scaled to unit length, so the stored normal can be
// used as a direction without further checks.
Acad::ErrorStatus AcDbLine::setNormal(const AcGeVector3d& normal) {
    if (normal.isZeroLength()) return Acad::eInvalidInput;
    assertWriteEnabled();
    mNormal = normal.normal();
    return Acad::eOk;
}
double AcDbLine::thickness() const {
    assertReadEnabled();
    return mThickness;
}
Acad::ErrorStatus AcDbLine::setThickness(double thickness) {
    assertWriteEnabled();
    mThickness = thickness;
    return Acad::eOk;
}
// The copy is a new heap object that the caller has to delete or hand on. The other clone methods
// here work the same way.
AcRxObject* AcDbLine::clone() const {
    assertReadEnabled();
    return new AcDbLine(*this);
}

// ---------------------------------------------------------------------------------------------
// Arc and circle

AcDbArc::AcDbArc(const AcGePoint3d& center, double radius, double startAngle, double endAngle)
    : mCenter(center), mRadius(radius), mStart(cadhost::normalizeAngle(startAngle)),
      mEnd(cadhost::normalizeAngle(endAngle)) {}
// Delegates to the constructor without a normal, which wraps the angles, and then replaces the
// default normal unless the given one is zero.
AcDbArc::AcDbArc(const AcGePoint3d& center, const AcGeVector3d& normal, double radius, double startAngle,
                 double endAngle)
    : AcDbArc(center, radius, startAngle, endAngle) {
    if (!normal.isZeroLength()) mNormal = normal.normal();
}
AcGePoint3d AcDbArc::center() const {
    assertReadEnabled();
    return mCenter;
}
Acad::ErrorStatus AcDbArc::setCenter(const AcGePoint3d& center) {
    assertWriteEnabled();
    mCenter = center;
    return Acad::eOk;
}
double AcDbArc::radius() const {
    assertReadEnabled();
    return mRadius;
}
Acad::ErrorStatus AcDbArc::setRadius(double radius) {
    // The negated comparison also refuses NaN, which a test for radius < 0.0 would let through.
    // Zero is allowed; piecesOf turns such an arc into a single point.
    if (!(radius >= 0.0)) return Acad::eInvalidInput;
    assertWriteEnabled();
    mRadius = radius;
    return Acad::eOk;
}
double AcDbArc::startAngle() const {
    assertReadEnabled();
    return mStart;
}
// The angle is stored wrapped to [0, 2 pi), so startAngle may return a different number from the
// one set: -pi/2 is read back as 3 pi/2.
Acad::ErrorStatus AcDbArc::setStartAngle(double angle) {
    assertWriteEnabled();
    mStart = cadhost::normalizeAngle(angle);
    return Acad::eOk;
}
double AcDbArc::endAngle() const {
    assertReadEnabled();
    return mEnd;
}
// An end angle of 2 pi is stored as 0. With a start angle of 0 both are then equal, which piecesOf
// reads as a full turn.
Acad::ErrorStatus AcDbArc::setEndAngle(double angle) {
    assertWriteEnabled();
    mEnd = cadhost::normalizeAngle(angle);
    return Acad::eOk;
}
AcGeVector3d AcDbArc::normal() const {
    assertReadEnabled();
    return mNormal;
}
Acad::ErrorStatus AcDbArc::setNormal(const AcGeVector3d& normal) {
    if (normal.isZeroLength()) return Acad::eInvalidInput;
    assertWriteEnabled();
    mNormal = normal.normal();
    return Acad::eOk;
}
double AcDbArc::thickness() const {
    assertReadEnabled();
    return mThickness;
}
Acad::ErrorStatus AcDbArc::setThickness(double thickness) {
    assertWriteEnabled();
    mThickness = thickness;
    return Acad::eOk;
}
AcRxObject* AcDbArc::clone() const {
    assertReadEnabled();
    return new AcDbArc(*this);
}

// A zero normal is ignored and leaves the member's default in place; a constructor has no status
// to report it with.
AcDbCircle::AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius)
    : mCenter(center), mRadius(radius) {
    if (!normal.isZeroLength()) mNormal = normal.normal();
}
AcGePoint3d AcDbCircle::center() const {
    assertReadEnabled();
    return mCenter;
}
Acad::ErrorStatus AcDbCircle::setCenter(const AcGePoint3d& center) {
    assertWriteEnabled();
    mCenter = center;
    return Acad::eOk;
}
double AcDbCircle::radius() const {
    assertReadEnabled();
    return mRadius;
}
Acad::ErrorStatus AcDbCircle::setRadius(double radius) {
    // As for arcs, NaN fails this test too, and a zero radius is accepted as a circle shrunk to
    // its centre.
    if (!(radius >= 0.0)) return Acad::eInvalidInput;
    assertWriteEnabled();
    mRadius = radius;
    return Acad::eOk;
}
AcGeVector3d AcDbCircle::normal() const {
    assertReadEnabled();
    return mNormal;
}
Acad::ErrorStatus AcDbCircle::setNormal(const AcGeVector3d& normal) {
    if (normal.isZeroLength()) return Acad::eInvalidInput;
    assertWriteEnabled();
    mNormal = normal.normal();
    return Acad::eOk;
}
double AcDbCircle::thickness() const {
    assertReadEnabled();
    return mThickness;
}
Acad::ErrorStatus AcDbCircle::setThickness(double thickness) {
    assertWriteEnabled();
    mThickness = thickness;
    return Acad::eOk;
}
// Reads through radius(), which makes the read assertion.
double AcDbCircle::circumference() const { return AcGe::kTwoPi * radius(); }
AcRxObject* AcDbCircle::clone() const {
    assertReadEnabled();
    return new AcDbCircle(*this);
}

// ---------------------------------------------------------------------------------------------
// Lightweight polyline

AcDbPolyline::AcDbPolyline(unsigned int num) { mVerts.reserve(num); }

unsigned int AcDbPolyline::numVerts() const {
    assertReadEnabled();
    return static_cast<unsigned int>(mVerts.size());
}

// The 3-D form lifts the stored plane coordinates to world coordinates with the normal and
// elevation.
Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int index, AcGePoint3d& pt) const {
    assertReadEnabled();
    if (index >= mVerts.size()) return Acad::eInvalidIndex;
    pt = Ocs(mNormal).toWcs(mVerts[index].pt.x, mVerts[index].pt.y, mElevation);
    return Acad::eOk;
}

// The 2-D form returns the stored coordinates as they are, in the polyline's own plane. piecesOf
// uses this one and applies the plane later.
Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int index, AcGePoint2d& pt) const {
    assertReadEnabled();
    if (index >= mVerts.size()) return Acad::eInvalidIndex;
    pt = mVerts[index].pt;
    return Acad::eOk;
}

// The index names the segment from that vertex to the next, wrapping to vertex 0 at the end. The
// segment getters below rely on this classification for their bounds check.
AcDbPolyline::SegType AcDbPolyline::segType(unsigned int index) const {
    assertReadEnabled();
    const std::size_t n = mVerts.size();
    if (n == 0 || index >= n) return kEmpty;
    if (n == 1) return kPoint;
    // The last vertex of an open polyline starts no segment; in a closed one it starts the segment
    // back to the first.
    if (!mClosed && index == n - 1) return kPoint;
    const Vertex& a = mVerts[index];
    const Vertex& b = mVerts[(index + 1) % n];
    // This comes before the bulge test, so two corners at the same place count as coincident even
    // if a bulge is stored.
    if (a.pt.isEqualTo(b.pt)) return kCoincident;
    return a.bulge != 0.0 ? kArc : kLine;
}

// kEmpty stands for an index out of range, so it is tested before mVerts is indexed.
Acad::ErrorStatus AcDbPolyline::getLineSegAt(unsigned int index, AcGeLineSeg2d& ln) const {
    const SegType type = segType(index);
    if (type == kEmpty) return Acad::eInvalidIndex;
    if (type == kArc) return Acad::eWrongObjectType;
    if (type == kPoint) return Acad::eDegenerateGeometry;
    ln.set(mVerts[index].pt, mVerts[(index + 1) % mVerts.size()].pt);
    // For coincident corners the segment is still filled in, with zero length, but the status
    // reports it as degenerate.
    return type == kLine ? Acad::eOk : Acad::eDegenerateGeometry;
}

Acad::ErrorStatus AcDbPolyline::getLineSegAt(unsigned int index, AcGeLineSeg3d& ln) const {
    const SegType type = segType(index);
    if (type == kEmpty) return Acad::eInvalidIndex;
    if (type == kArc) return Acad::eWrongObjectType;
    if (type == kPoint) return Acad::eDegenerateGeometry;
    AcGePoint3d a, b;
    // Reading both ends through getPointAt gives world coordinates, so the segment is right for a
    // tilted or raised polyline. The index has been checked by segType, so these calls cannot fail
    // on it.
    getPointAt(index, a);
    getPointAt(static_cast<unsigned>((index + 1) % mVerts.size()), b);
    ln.set(a, b);
    return type == kLine ? Acad::eOk : Acad::eDegenerateGeometry;
}

Acad::ErrorStatus AcDbPolyline::getArcSegAt(unsigned int index, AcGeCircArc2d& arc) const {
    const SegType type = segType(index);
    if (type == kEmpty) return Acad::eInvalidIndex;
    // A straight segment is the wrong kind of object for this call, while a point or coincident
    // corners have no usable geometry, hence the two different errors.
    if (type != kArc) return type == kLine ? Acad::eWrongObjectType : Acad::eDegenerateGeometry;
    arc.set(mVerts[index].pt, mVerts[(index + 1) % mVerts.size()].pt, mVerts[index].bulge);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getArcSegAt(unsigned int index, AcGeCircArc3d& arc) const {
    const SegType type = segType(index);
    if (type == kEmpty) return Acad::eInvalidIndex;
    if (type != kArc) return type == kLine ? Acad::eWrongObjectType : Acad::eDegenerateGeometry;
    AcGePoint3d a, b;
    getPointAt(index, a);
    getPointAt(static_cast<unsigned>((index + 1) % mVerts.size()), b);
    // The bulge's sign is relative to the polyline's plane, so the normal has to go along with the
    // world points for the arc to turn the right way.
    arc.set(a, b, mVerts[index].bulge, mNormal);
    return Acad::eOk;
}

// Builds a single piece for the segment and asks it for the closest point, so the answer agrees
// with the curve queries. Halfway along segment 2 the parameter is 2.5.
bool AcDbPolyline::onSegAt(unsigned int index, const AcGePoint2d& pt2d, double& param) const {
    const SegType type = segType(index);
    if (type != kLine && type != kArc && type != kCoincident) return false;
    const Ocs ocs(mNormal);
    const Vertex& a = mVerts[index];
    const Vertex& b = mVerts[(index + 1) % mVerts.size()];
    // A coincident segment is passed with bulge 0, as bulgeChain does, so that it becomes a
    // straight piece. The range index to index + 1 is the one this segment has in the whole curve.
    const cadhost::Piece piece = cadhost::Piece::bulge(a.pt, b.pt, type == kArc ? a.bulge : 0.0, ocs, mElevation,
                                                       index, index + 1.0);
    // The point is placed at the polyline's elevation, so the distance measured below lies within
    // the plane.
    const AcGePoint3d p = ocs.toWcs(pt2d.x, pt2d.y, mElevation);
    double t = 0.0;
    if (piece.closest(p, t).distanceTo(p) > cadhost::onCurveTolerance(p)) return false;
    param = piece.paramAt(t);
    return true;
}

void AcDbPolyline::setClosed(bool closed) {
    assertWriteEnabled();
    mClosed = closed;
}
bool AcDbPolyline::isClosed() const {
    assertReadEnabled();
    return mClosed;
}
void AcDbPolyline::setPlinegen(bool plinegen) {
    assertWriteEnabled();
    mPlinegen = plinegen;
}
bool AcDbPolyline::hasPlinegen() const {
    assertReadEnabled();
    return mPlinegen;
}
double AcDbPolyline::elevation() const {
    assertReadEnabled();
    return mElevation;
}
void AcDbPolyline::setElevation(double elevation) {
    assertWriteEnabled();
    mElevation = elevation;
}
double AcDbPolyline::thickness() const {
    assertReadEnabled();
    return mThickness;
}
Acad::ErrorStatus AcDbPolyline::setThickness(double thickness) {
    assertWriteEnabled();
    mThickness = thickness;
    return Acad::eOk;
}
AcGeVector3d AcDbPolyline::normal() const {
    assertReadEnabled();
    return mNormal;
}
// There is no status to return, so a zero vector is silently ignored and the previous normal
// stays.
void AcDbPolyline::setNormal(const AcGeVector3d& normal) {
    assertWriteEnabled();
    if (!normal.isZeroLength()) mNormal = normal.normal();
}

// Takes the first vertex's start width as the candidate and compares every start and end width
// with it. width is written even when the answer is eNotApplicable, so only eOk makes it
// meaningful; a polyline without vertices answers 0.
Acad::ErrorStatus AcDbPolyline::getConstantWidth(double& width) const {
    assertReadEnabled();
    width = mVerts.empty() ? 0.0 : mVerts.front().startWidth;
    for (const Vertex& v : mVerts)
        if (v.startWidth != width || v.endWidth != width) return Acad::eNotApplicable;
    return Acad::eOk;
}

// Changes the vertices present now and stores no separate constant. A vertex added later takes
// part only if addVertexAt is given negative widths.
Acad::ErrorStatus AcDbPolyline::setConstantWidth(double width) {
    if (!(width >= 0.0)) return Acad::eInvalidInput;
    assertWriteEnabled();
    for (Vertex& v : mVerts) v.startWidth = v.endWidth = width;
    return Acad::eOk;
}

// Coincident segments and the end point of an open polyline count as lines; only a real arc makes
// the answer false.
bool AcDbPolyline::isOnlyLines() const {
    const unsigned n = numVerts();
    for (unsigned i = 0; i < n; ++i)
        if (segType(i) == kArc) return false;
    return true;
}

// A negative width asks for the polyline's constant width. If all widths are 0.5, a start width of
// -1 stores 0.5; if the widths differ, it stores 0.
Acad::ErrorStatus AcDbPolyline::addVertexAt(unsigned int index, const AcGePoint2d& pt, double bulge, double startWidth,
                                            double endWidth, Adesk::Int32 /*vertexIdentifier*/) {
    if (!std::isfinite(pt.x) || !std::isfinite(pt.y) || !std::isfinite(bulge)) return Acad::eInvalidInput;
    assertWriteEnabled();
    // getConstantWidth leaves the first vertex's width here even when it fails, so the failure
    // branch below sets the value back to 0.
    double constant = 0.0;
    // Only a negative width needs the constant one: looking it up walks every vertex.
    if ((startWidth < 0.0 || endWidth < 0.0) && getConstantWidth(constant) != Acad::eOk) constant = 0.0;
    Vertex v;
    v.pt = pt;
    v.bulge = bulge;
    v.startWidth = startWidth < 0.0 ? constant : startWidth;
    v.endWidth = endWidth < 0.0 ? constant : endWidth;
    // An index past the end appends. Inserting earlier moves the later vertices up by one, and
    // their curve parameters with them.
    const std::size_t at = std::min<std::size_t>(index, mVerts.size());
    mVerts.insert(mVerts.begin() + static_cast<std::ptrdiff_t>(at), v);
    return Acad::eOk;
}

// The removed vertex takes its own bulge along. The segment before it keeps its bulge and now runs
// to the next remaining vertex.
Acad::ErrorStatus AcDbPolyline::removeVertexAt(unsigned int index) {
    if (index >= mVerts.size()) return Acad::eInvalidIndex;
    assertWriteEnabled();
    mVerts.erase(mVerts.begin() + index);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setPointAt(unsigned int index, const AcGePoint2d& pt) {
    if (index >= mVerts.size()) return Acad::eInvalidIndex;
    assertWriteEnabled();
    mVerts[index].pt = pt;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getBulgeAt(unsigned int index, double& bulge) const {
    assertReadEnabled();
    if (index >= mVerts.size()) return Acad::eInvalidIndex;
    bulge = mVerts[index].bulge;
    return Acad::eOk;
}

// Non-finite bulges are refused here as in addVertexAt, so the stored bulges set through these
// calls stay finite.
Acad::ErrorStatus AcDbPolyline::setBulgeAt(unsigned int index, double bulge) {
    if (index >= mVerts.size()) return Acad::eInvalidIndex;
    if (!std::isfinite(bulge)) return Acad::eInvalidInput;
    assertWriteEnabled();
    mVerts[index].bulge = bulge;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const {
    assertReadEnabled();
    if (index >= mVerts.size()) return Acad::eInvalidIndex;
    startWidth = mVerts[index].startWidth;
    endWidth = mVerts[index].endWidth;
    return Acad::eOk;
}

// Unlike addVertexAt, negative widths have no special meaning here and are refused, as is NaN.
// Both widths are checked before either is stored, so a failure changes nothing.
Acad::ErrorStatus AcDbPolyline::setWidthsAt(unsigned int index, double startWidth, double endWidth) {
    if (index >= mVerts.size()) return Acad::eInvalidIndex;
    if (!(startWidth >= 0.0) || !(endWidth >= 0.0)) return Acad::eInvalidInput;
    assertWriteEnabled();
    mVerts[index].startWidth = startWidth;
    mVerts[index].endWidth = endWidth;
    return Acad::eOk;
}

// Without reuse all vertices go. With reuse the first numVerts are kept and the list never grows:
// five vertices with numVerts 3 become three, with numVerts 8 they stay five. Elevation, normal
// and the closed flag are left alone.
void AcDbPolyline::reset(bool reuse, unsigned int numVerts) {
    assertWriteEnabled();
    if (!reuse) mVerts.clear();
    else if (numVerts < mVerts.size()) mVerts.resize(numVerts);
}

// Fills this new polyline from an old-style one. Without transferId the old entity stays and the
// caller keeps it; with it, a database-resident old entity is replaced and deleted and pPline
// becomes null. All refusals come before the first change.
Acad::ErrorStatus AcDbPolyline::convertFrom(AcDbEntity*& pPline, bool transferId) {
    auto* old = AcDb2dPolyline::cast(pPline);
    if (old == nullptr) return Acad::eIllegalEntityType;
    if (!isNewObject()) return Acad::eAlreadyInDb;
    if (old->polyType() != AcDb::k2dSimplePoly && old->polyType() != AcDb::k2dFitCurvePoly)
        return Acad::eIllegalEntityType;
    // Taking over the id changes the old entity, so it must be open for write. One that is in no
    // database has no id to hand over and passes.
    if (transferId && !old->isNewObject() && !old->isWriteEnabled()) return Acad::eNotOpenForWrite;

    std::vector<Vertex> verts;
    {
        // The inner block ends the iterator and the access guard before the old entity is taken
        // apart below.
        std::unique_ptr<AcDbObjectIterator> it(old->vertexIterator());
        cadhost::HostAccess access;
        for (it->start(); !it->done(); it->step()) {
            const auto* v = AcDb2dVertex::cast(it->entity());
            // Control vertices of a spline frame do not lie on the drawn curve, so they are left
            // out.
            if (v == nullptr || v->vertexType() == AcDb::k2dSplineCtlVertex) continue;
            Vertex vert;
            vert.pt.set(v->position().x, v->position().y);
            vert.bulge = v->bulge();
            vert.startWidth = v->startWidth();
            vert.endWidth = v->endWidth();
            verts.push_back(vert);
        }
    }
    mVerts = std::move(verts);
    mClosed = old->isClosed();
    mElevation = old->elevation();
    mNormal = old->normal();
    setPropertiesFrom(old, false);
    resbuf* xdata = old->xData();
    if (xdata != nullptr) {
        setXData(xdata);
        // The list returned by xData belongs to this code, so it is released once setXData has
        // used it.
        acutRelRb(xdata);
    }
    // A plain copy ends here, and so does a transfer from an entity outside any database; in both
    // cases pPline still points to the old entity.
    if (!transferId || old->isNewObject()) return Acad::eOk;

    // The lightweight polyline takes the old one's slot; its vertices stay behind, erased.
    if (cadhost::undo::recording()) cadhost::undo::noteWrite(cadhost::ObjectSlot::stub(old));
    for (AcDb2dVertex* v : old->mVertices) {
        if (AcDbStub* stub = cadhost::ObjectSlot::stub(v)) {
            // The note precedes the flag change, so undo sees the state from before the erase.
            if (cadhost::undo::recording()) cadhost::undo::noteErased(stub);
            stub->erased = true;
        }
    }
    // With the list emptied, the destructor run by the delete below finds no vertices to free.
    old->mVertices.clear();
    cadhost::ObjectSlot::swapIntoSlot(old, this);
    delete old;
    // The old object is gone, so the caller's pointer is cleared to keep it from being used again.
    pPline = nullptr;
    return Acad::eOk;
}

AcRxObject* AcDbPolyline::clone() const {
    assertReadEnabled();
    return new AcDbPolyline(*this);
}

// ---------------------------------------------------------------------------------------------
// Point

AcDbPoint::AcDbPoint(const AcGePoint3d& position) : mPosition(position) {}
AcGePoint3d AcDbPoint::position() const {
    assertReadEnabled();
    return mPosition;
}
Acad::ErrorStatus AcDbPoint::setPosition(const AcGePoint3d& position) {
    assertWriteEnabled();
    mPosition = position;
    return Acad::eOk;
}
AcGeVector3d AcDbPoint::normal() const {
    assertReadEnabled();
    return mNormal;
}
Acad::ErrorStatus AcDbPoint::setNormal(const AcGeVector3d& normal) {
    if (normal.isZeroLength()) return Acad::eInvalidInput;
    assertWriteEnabled();
    mNormal = normal.normal();
    return Acad::eOk;
}
double AcDbPoint::thickness() const {
    assertReadEnabled();
    return mThickness;
}
Acad::ErrorStatus AcDbPoint::setThickness(double thickness) {
    assertWriteEnabled();
    mThickness = thickness;
    return Acad::eOk;
}
double AcDbPoint::ecsRotation() const {
    assertReadEnabled();
    return mRotation;
}
// The rotation is stored as given, without the wrapping that arc angles get.
Acad::ErrorStatus AcDbPoint::setEcsRotation(double rotation) {
    assertWriteEnabled();
    mRotation = rotation;
    return Acad::eOk;
}
AcRxObject* AcDbPoint::clone() const {
    assertReadEnabled();
    return new AcDbPoint(*this);
}

// ---------------------------------------------------------------------------------------------
// Ray

AcGePoint3d AcDbRay::basePoint() const {
    assertReadEnabled();
    return mBase;
}
void AcDbRay::setBasePoint(const AcGePoint3d& pt) {
    assertWriteEnabled();
    mBase = pt;
}
AcGeVector3d AcDbRay::unitDir() const {
    assertReadEnabled();
    return mDir;
}
// Scaling to unit length is what lets the curve queries use a ray's parameter as a distance. A
// zero vector leaves the direction unchanged.
void AcDbRay::setUnitDir(const AcGeVector3d& dir) {
    assertWriteEnabled();
    if (!dir.isZeroLength()) mDir = dir.normal();
}
// This is the point one unit from the base, not necessarily the one given to setSecondPoint: with
// the base at the origin, setting (3,0,0) reads back as (1,0,0).
AcGePoint3d AcDbRay::secondPoint() const { return basePoint() + unitDir(); }
// The direction is measured from the current base point, so the base has to be set first. Moving
// it later keeps the direction, and a point equal to the base changes nothing.
void AcDbRay::setSecondPoint(const AcGePoint3d& pt) { setUnitDir(pt - basePoint()); }
AcRxObject* AcDbRay::clone() const {
    assertReadEnabled();
    return new AcDbRay(*this);
}

// ---------------------------------------------------------------------------------------------
// Old-style polylines and their vertices

AcDbObjectIterator::AcDbObjectIterator(std::vector<AcDbEntity*> items) : mItems(std::move(items)) { start(); }

// Places the iterator on the first or last vertex that is not erased.
void AcDbObjectIterator::start(bool atEnd) {
    // The size is made signed before the subtraction, so an empty list started at its end gives
    // -1, which done() recognises.
    mPos = atEnd ? static_cast<long>(mItems.size()) - 1 : 0;
    while (!done() && mItems[static_cast<std::size_t>(mPos)]->isErased()) mPos += atEnd ? -1 : 1;
}
// The position can leave the list at either side, since iteration runs in both directions.
bool AcDbObjectIterator::done() const { return mPos < 0 || mPos >= static_cast<long>(mItems.size()); }
void AcDbObjectIterator::step(bool backwards, bool skipErasedEntities) {
    if (done()) return;
    // Moves at least once and then on past erased entities, unless the caller wants to see those
    // too. It stops at either edge, so the list is not indexed outside its range.
    do {
        mPos += backwards ? -1 : 1;
    } while (skipErasedEntities && !done() && mItems[static_cast<std::size_t>(mPos)]->isErased());
}
AcDbEntity* AcDbObjectIterator::entity() { return done() ? nullptr : mItems[static_cast<std::size_t>(mPos)]; }
// A finished iterator has no entity and answers with a default-constructed id.
AcDbObjectId AcDbObjectIterator::objectId() {
    AcDbEntity* ent = entity();
    return ent != nullptr ? ent->objectId() : AcDbObjectId();
}

AcDb2dVertex::AcDb2dVertex(const AcGePoint3d& position, double bulge, double startWidth, double endWidth,
                           double /*tangent*/, Adesk::Int32 /*vertexIdentifier*/)
    : mPosition(position), mBulge(bulge), mStartWidth(startWidth), mEndWidth(endWidth) {}
AcDb::Vertex2dType AcDb2dVertex::vertexType() const {
    assertReadEnabled();
    return mType;
}
Acad::ErrorStatus AcDb2dVertex::setVertexType(AcDb::Vertex2dType type) {
    assertWriteEnabled();
    mType = type;
    return Acad::eOk;
}
// In a 2-D polyline, x and y are coordinates in the polyline's plane, not world ones;
// AcDb2dPolyline::vertexPosition converts them.
AcGePoint3d AcDb2dVertex::position() const {
    assertReadEnabled();
    return mPosition;
}
Acad::ErrorStatus AcDb2dVertex::setPosition(const AcGePoint3d& position) {
    assertWriteEnabled();
    mPosition = position;
    return Acad::eOk;
}
double AcDb2dVertex::bulge() const {
    assertReadEnabled();
    return mBulge;
}
Acad::ErrorStatus AcDb2dVertex::setBulge(double bulge) {
    if (!std::isfinite(bulge)) return Acad::eInvalidInput;
    assertWriteEnabled();
    mBulge = bulge;
    return Acad::eOk;
}
double AcDb2dVertex::startWidth() const {
    assertReadEnabled();
    return mStartWidth;
}
Acad::ErrorStatus AcDb2dVertex::setStartWidth(double width) {
    assertWriteEnabled();
    mStartWidth = width;
    return Acad::eOk;
}
double AcDb2dVertex::endWidth() const {
    assertReadEnabled();
    return mEndWidth;
}
Acad::ErrorStatus AcDb2dVertex::setEndWidth(double width) {
    assertWriteEnabled();
    mEndWidth = width;
    return Acad::eOk;
}
AcRxObject* AcDb2dVertex::clone() const {
    assertReadEnabled();
    return new AcDb2dVertex(*this);
}

AcDb3dPolylineVertex::AcDb3dPolylineVertex(const AcGePoint3d& position) : mPosition(position) {}
AcDb::Vertex3dType AcDb3dPolylineVertex::vertexType() const {
    assertReadEnabled();
    return mType;
}
Acad::ErrorStatus AcDb3dPolylineVertex::setVertexType(AcDb::Vertex3dType type) {
    assertWriteEnabled();
    mType = type;
    return Acad::eOk;
}
AcGePoint3d AcDb3dPolylineVertex::position() const {
    assertReadEnabled();
    return mPosition;
}
Acad::ErrorStatus AcDb3dPolylineVertex::setPosition(const AcGePoint3d& position) {
    assertWriteEnabled();
    mPosition = position;
    return Acad::eOk;
}
AcRxObject* AcDb3dPolylineVertex::clone() const {
    assertReadEnabled();
    return new AcDb3dPolylineVertex(*this);
}

namespace {

// Vertices of an old-style polyline: owned while it is in no database, database objects
// owned by it afterwards.
template <class Vertex>
void addVerticesToDatabase(AcDbEntity* owner, std::vector<Vertex*>& vertices, AcDbDatabase* db) {
    // The owner's object id is handed to each vertex below, so the polyline itself must already be
    // in the database when this runs.
    cadhost::HostAccess access;
    for (Vertex* v : vertices) {
        // Vertices that already live in a database are skipped, so none is added twice.
        if (!v->isNewObject()) continue;
        v->setPropertiesFrom(owner, false);
        AcDbObjectId id;
        cadhost::ObjectSlot::add(db, id, v, owner->objectId(), false);
    }
}

// Carries the polyline's erase or unerase over to its vertices, depending on erasing. A vertex
// without a stub is in no database and has no flag to set.
template <class Vertex>
void eraseVertices(std::vector<Vertex*>& vertices, bool erasing) {
    for (Vertex* v : vertices)
        if (AcDbStub* stub = cadhost::ObjectSlot::stub(v)) {
            // Noted before the flag changes, so undo can return to the earlier state.
            if (cadhost::undo::recording()) cadhost::undo::noteErased(stub);
            stub->erased = erasing;
        }
}

// Shared by both polyline classes. On eOk the polyline holds the vertex; on any error the list is
// unchanged and the vertex is still the caller's to delete.
template <class Vertex>
Acad::ErrorStatus appendVertexTo(AcDbEntity* owner, std::vector<Vertex*>& vertices, AcDbObjectId& outId, Vertex* v) {
    outId.setNull();
    if (v == nullptr) return Acad::eNullEntityPointer;
    if (!v->isNewObject()) return Acad::eAlreadyInDb;
    // The state is tested rather than asserted, so that the fault names the polyline and the
    // caller gets a status back.
    if (!owner->isWriteEnabled()) {
        cadhost::addStrictFault("vertex appended to " + cadhost::describe(owner) + ", which is not open for write");
        return Acad::eNotOpenForWrite;
    }
    vertices.push_back(v);
    // Outside a database outId stays null; the vertex gets its id later, when subAddedToDatabase
    // adds the whole list.
    if (AcDbDatabase* db = owner->database()) {
        cadhost::HostAccess access;
        v->setPropertiesFrom(owner, false);
        cadhost::ObjectSlot::add(db, outId, v, owner->objectId(), true);
    }
    return Acad::eOk;
}

// A vector of derived pointers does not convert to a vector of base pointers, so the pointers are
// copied into a new one. The entities themselves are shared.
template <class Vertex>
std::vector<AcDbEntity*> vertexList(const std::vector<Vertex*>& vertices) {
    return std::vector<AcDbEntity*>(vertices.begin(), vertices.end());
}

}  // namespace

AcDb2dPolyline::AcDb2dPolyline(AcDb::Poly2dType type, const AcGePoint3dArray& vertices, double elevation, bool closed,
                               double defStartWidth, double defEndWidth, const AcGeDoubleArray* bulges)
    : mType(type), mClosed(closed), mElevation(elevation), mDefStart(defStartWidth), mDefEnd(defEndWidth) {
    for (int i = 0; i < vertices.length(); ++i) {
        // Bulges may be missing or fewer than the vertices; the rest are straight. With four
        // vertices and two bulges, vertices 2 and 3 get 0.
        const double bulge = bulges != nullptr && i < bulges->length() ? (*bulges)[i] : 0.0;
        // The z of the input is replaced by the elevation, so all vertices lie in one plane.
        const AcGePoint3d p(vertices[i].x, vertices[i].y, elevation);
        mVertices.push_back(new AcDb2dVertex(p, bulge, defStartWidth, defEndWidth));
    }
}

// Clones each vertex, since two polylines sharing the pointers would both delete them. Erased
// vertices are left out, so the copy may hold fewer entries than the source.
AcDb2dPolyline::AcDb2dPolyline(const AcDb2dPolyline& other)
    : AcDbCurve(other), mType(other.mType), mClosed(other.mClosed), mElevation(other.mElevation),
      mDefStart(other.mDefStart), mDefEnd(other.mDefEnd), mNormal(other.mNormal) {
    cadhost::HostAccess access;
    for (AcDb2dVertex* v : other.mVertices)
        if (!v->isErased()) mVertices.push_back(static_cast<AcDb2dVertex*>(v->clone()));
}

AcDb2dPolyline::~AcDb2dPolyline() {
    // Inside a database the vertices are the database's, and may already be gone.
    if (!isNewObject()) return;
    for (AcDb2dVertex* v : mVertices)
        if (v->isNewObject()) delete v;
}

void AcDb2dPolyline::subAddedToDatabase(AcDbDatabase* db) {
    AcDbEntity::subAddedToDatabase(db);
    addVerticesToDatabase(this, mVertices, db);
}

void AcDb2dPolyline::subErased(bool erasing) { eraseVertices(mVertices, erasing); }

AcDb::Poly2dType AcDb2dPolyline::polyType() const {
    assertReadEnabled();
    return mType;
}
Acad::ErrorStatus AcDb2dPolyline::setPolyType(AcDb::Poly2dType type) {
    assertWriteEnabled();
    mType = type;
    return Acad::eOk;
}
Acad::ErrorStatus AcDb2dPolyline::makeClosed() {
    assertWriteEnabled();
    mClosed = true;
    return Acad::eOk;
}
Acad::ErrorStatus AcDb2dPolyline::makeOpen() {
    assertWriteEnabled();
    mClosed = false;
    return Acad::eOk;
}
bool AcDb2dPolyline::isClosed() const {
    assertReadEnabled();
    return mClosed;
}
double AcDb2dPolyline::elevation() const {
    assertReadEnabled();
    return mElevation;
}
Acad::ErrorStatus AcDb2dPolyline::setElevation(double elevation) {
    assertWriteEnabled();
    mElevation = elevation;
    return Acad::eOk;
}
AcGeVector3d AcDb2dPolyline::normal() const {
    assertReadEnabled();
    return mNormal;
}
Acad::ErrorStatus AcDb2dPolyline::setNormal(const AcGeVector3d& normal) {
    if (normal.isZeroLength()) return Acad::eInvalidInput;
    assertWriteEnabled();
    mNormal = normal.normal();
    return Acad::eOk;
}
double AcDb2dPolyline::defaultStartWidth() const {
    assertReadEnabled();
    return mDefStart;
}
double AcDb2dPolyline::defaultEndWidth() const {
    assertReadEnabled();
    return mDefEnd;
}
Acad::ErrorStatus AcDb2dPolyline::setDefaultStartWidth(double width) {
    assertWriteEnabled();
    mDefStart = width;
    return Acad::eOk;
}
Acad::ErrorStatus AcDb2dPolyline::setDefaultEndWidth(double width) {
    assertWriteEnabled();
    mDefEnd = width;
    return Acad::eOk;
}
Acad::ErrorStatus AcDb2dPolyline::appendVertex(AcDbObjectId& outId, AcDb2dVertex* vertex) {
    return appendVertexTo<AcDb2dVertex>(this, mVertices, outId, vertex);
}
Acad::ErrorStatus AcDb2dPolyline::appendVertex(AcDb2dVertex* vertex) {
    AcDbObjectId id;
    return appendVertex(id, vertex);
}
AcDbObjectIterator* AcDb2dPolyline::vertexIterator() const {
    assertReadEnabled();
    return new AcDbObjectIterator(vertexList(mVertices));
}
int AcDb2dPolyline::numVerts() const {
    assertReadEnabled();
    return static_cast<int>(std::count_if(mVertices.begin(), mVertices.end(), [](AcDb2dVertex* v) { return !v->isErased(); }));
}
AcGePoint3d AcDb2dPolyline::vertexPosition(AcDb2dVertex* vertex) const {
    cadhost::HostAccess access;
    const AcGePoint3d p = vertex->position();
    return Ocs(normal()).toWcs(p.x, p.y, elevation());
}
AcRxObject* AcDb2dPolyline::clone() const {
    assertReadEnabled();
    return new AcDb2dPolyline(*this);
}

AcDb3dPolyline::AcDb3dPolyline(AcDb::Poly3dType type, const AcGePoint3dArray& vertices, bool closed)
    : mType(type), mClosed(closed) {
    for (const AcGePoint3d& p : vertices) mVertices.push_back(new AcDb3dPolylineVertex(p));
}

AcDb3dPolyline::AcDb3dPolyline(const AcDb3dPolyline& other)
    : AcDbCurve(other), mType(other.mType), mClosed(other.mClosed) {
    cadhost::HostAccess access;
    for (AcDb3dPolylineVertex* v : other.mVertices)
        if (!v->isErased()) mVertices.push_back(static_cast<AcDb3dPolylineVertex*>(v->clone()));
}

AcDb3dPolyline::~AcDb3dPolyline() {
    // Inside a database the vertices are the database's, and may already be gone.
    if (!isNewObject()) return;
    for (AcDb3dPolylineVertex* v : mVertices)
        if (v->isNewObject()) delete v;
}

void AcDb3dPolyline::subAddedToDatabase(AcDbDatabase* db) {
    AcDbEntity::subAddedToDatabase(db);
    addVerticesToDatabase(this, mVertices, db);
}

void AcDb3dPolyline::subErased(bool erasing) { eraseVertices(mVertices, erasing); }

AcDb::Poly3dType AcDb3dPolyline::polyType() const {
    assertReadEnabled();
    return mType;
}
Acad::ErrorStatus AcDb3dPolyline::setPolyType(AcDb::Poly3dType type) {
    assertWriteEnabled();
    mType = type;
    return Acad::eOk;
}
Acad::ErrorStatus AcDb3dPolyline::makeClosed() {
    assertWriteEnabled();
    mClosed = true;
    return Acad::eOk;
}
Acad::ErrorStatus AcDb3dPolyline::makeOpen() {
    assertWriteEnabled();
    mClosed = false;
    return Acad::eOk;
}
bool AcDb3dPolyline::isClosed() const {
    assertReadEnabled();
    return mClosed;
}
Acad::ErrorStatus AcDb3dPolyline::appendVertex(AcDbObjectId& outId, AcDb3dPolylineVertex* vertex) {
    return appendVertexTo<AcDb3dPolylineVertex>(this, mVertices, outId, vertex);
}
Acad::ErrorStatus AcDb3dPolyline::appendVertex(AcDb3dPolylineVertex* vertex) {
    AcDbObjectId id;
    return appendVertex(id, vertex);
}
AcDbObjectIterator* AcDb3dPolyline::vertexIterator() const {
    assertReadEnabled();
    return new AcDbObjectIterator(vertexList(mVertices));
}
int AcDb3dPolyline::numVerts() const {
    assertReadEnabled();
    return static_cast<int>(
        std::count_if(mVertices.begin(), mVertices.end(), [](AcDb3dPolylineVertex* v) { return !v->isErased(); }));
}
AcRxObject* AcDb3dPolyline::clone() const {
    assertReadEnabled();
    return new AcDb3dPolyline(*this);
}
