// Entity and curve bases, and the linear entities in 2-D and 3-D.
#include <algorithm>

#include "geometry/geom_core.h"
#include "host/geometry.h"

using namespace cadhost::geom;

// ---------------------------------------------------------------------------------------------
// Type queries

namespace {

// Steps one level up the type tree; an id without a case is its own parent, which marks it as a
// root. kLineSeg2d climbs to kLinearEnt2d, then kCurve2d, then kEntity2d. A new entity id needs a
// case here, or isKindOf will match it with nothing but itself.
AcGe::EntityId parentOf(AcGe::EntityId id) {
    switch (id) {
        case AcGe::kLine2d:
        case AcGe::kLineSeg2d:
        case AcGe::kRay2d: return AcGe::kLinearEnt2d;
        case AcGe::kLinearEnt2d:
        case AcGe::kCircArc2d: return AcGe::kCurve2d;
        case AcGe::kCurve2d:
        case AcGe::kPointEnt2d: return AcGe::kEntity2d;
        case AcGe::kLine3d:
        case AcGe::kLineSeg3d:
        case AcGe::kRay3d: return AcGe::kLinearEnt3d;
        case AcGe::kLinearEnt3d:
        case AcGe::kCircArc3d: return AcGe::kCurve3d;
        case AcGe::kPlane: return AcGe::kPlanarEnt;
        case AcGe::kPlanarEnt: return AcGe::kSurface;
        case AcGe::kCurve3d:
        case AcGe::kSurface:
        case AcGe::kPointEnt3d: return AcGe::kEntity3d;
        default: return id;
    }
}

// Climbs from own towards the root and tests own first, so a type counts as a kind of itself. The
// loop ends only at a match or at an id that is its own parent, so a cycle in parentOf would never
// finish.
bool kindOf(AcGe::EntityId own, AcGe::EntityId wanted) {
    for (AcGe::EntityId id = own;; id = parentOf(id)) {
        if (id == wanted) return true;
        if (parentOf(id) == id) return false;
    }
}

}  // namespace

bool AcGeEntity2d::isKindOf(AcGe::EntityId id) const { return kindOf(type(), id); }
bool AcGeEntity3d::isKindOf(AcGe::EntityId id) const { return kindOf(type(), id); }

// ---------------------------------------------------------------------------------------------
// Curve bases

bool AcGeCurve2d::isOn(const AcGePoint2d& pnt, const AcGeTol& tol) const {
    // A distance exactly equal to the tolerance still counts as on the curve.
    return closestPointTo(pnt, tol).distanceTo(pnt) <= tol.equalPoint();
}

// On success param belongs to the nearest point on the curve, not to pnt, which may lie up to the
// tolerance away. On failure param keeps its old value.
bool AcGeCurve2d::isOn(const AcGePoint2d& pnt, double& param, const AcGeTol& tol) const {
    if (!isOn(pnt, tol)) return false;
    AcGePointOnCurve2d poc;
    getClosestPointTo(pnt, poc, tol);
    param = poc.parameter();
    return true;
}

void AcGeCurve2d::getClosestPointTo(const AcGePoint2d& pnt, AcGePointOnCurve2d& pntOnCrv,
                                    const AcGeTol& tol) const {
    // The parameter is derived from the point already found, so the two agree with each other.
    const AcGePoint2d q = closestPointTo(pnt, tol);
    pntOnCrv.set(this, q, paramOf(q, tol));
}

double AcGeCurve2d::distanceTo(const AcGePoint2d& pnt, const AcGeTol& tol) const {
    return closestPointTo(pnt, tol).distanceTo(pnt);
}

// Measures the whole parameter range. A curve open at either side gives -1.0 instead of infinity,
// so callers must check the sign before adding lengths up.
double AcGeCurve2d::length() const {
    AcGeInterval iv;
    getInterval(iv);
    return iv.isBounded() ? length(iv.lowerBound(), iv.upperBound()) : -1.0;
}

bool AcGeCurve2d::hasStartPoint(AcGePoint2d& startPnt) const {
    AcGeInterval iv;
    getInterval(iv);
    // A curve may lack one end and have the other, so each is tested by itself. startPnt is left
    // untouched when there is none.
    if (!iv.isBoundedBelow()) return false;
    startPnt = evalPoint(iv.lowerBound());
    return true;
}

bool AcGeCurve2d::hasEndPoint(AcGePoint2d& endPnt) const {
    AcGeInterval iv;
    getInterval(iv);
    if (!iv.isBoundedAbove()) return false;
    endPnt = evalPoint(iv.upperBound());
    return true;
}

bool AcGeCurve3d::isOn(const AcGePoint3d& pnt, const AcGeTol& tol) const {
    return closestPointTo(pnt, tol).distanceTo(pnt) <= tol.equalPoint();
}

// Same contract as the 2-D form: param is written only when the point is on the curve.
bool AcGeCurve3d::isOn(const AcGePoint3d& pnt, double& param, const AcGeTol& tol) const {
    if (!isOn(pnt, tol)) return false;
    AcGePointOnCurve3d poc;
    getClosestPointTo(pnt, poc, tol);
    param = poc.parameter();
    return true;
}

void AcGeCurve3d::getClosestPointTo(const AcGePoint3d& pnt, AcGePointOnCurve3d& pntOnCrv,
                                    const AcGeTol& tol) const {
    const AcGePoint3d q = closestPointTo(pnt, tol);
    pntOnCrv.set(this, q, paramOf(q, tol));
}

double AcGeCurve3d::distanceTo(const AcGePoint3d& pnt, const AcGeTol& tol) const {
    return closestPointTo(pnt, tol).distanceTo(pnt);
}

double AcGeCurve3d::length() const {
    AcGeInterval iv;
    getInterval(iv);
    // -1.0 stands for an unbounded range here too.
    return iv.isBounded() ? length(iv.lowerBound(), iv.upperBound()) : -1.0;
}

bool AcGeCurve3d::hasStartPoint(AcGePoint3d& startPnt) const {
    AcGeInterval iv;
    getInterval(iv);
    if (!iv.isBoundedBelow()) return false;
    startPnt = evalPoint(iv.lowerBound());
    return true;
}

bool AcGeCurve3d::hasEndPoint(AcGePoint3d& endPnt) const {
    AcGeInterval iv;
    getInterval(iv);
    if (!iv.isBoundedAbove()) return false;
    endPnt = evalPoint(iv.upperBound());
    return true;
}

// ---------------------------------------------------------------------------------------------
// 2-D linear entities

const AcGeLine2d AcGeLine2d::kXAxis(AcGePoint2d(0, 0), AcGeVector2d(1, 0));
const AcGeLine2d AcGeLine2d::kYAxis(AcGePoint2d(0, 0), AcGeVector2d(0, 1));

AcGeLine2d AcGeLinearEnt2d::getLine() const { return AcGeLine2d(mPoint, mDir); }

// The parameter is that of the foot point on the carrying line and isn't clamped, so a point
// beyond a segment's end gives a value below 0 or above 1.
double AcGeLinearEnt2d::paramOf(const AcGePoint2d& pnt, const AcGeTol&) const {
    return toLinear(*this).paramOf(pnt);
}

AcGePoint2d AcGeLinearEnt2d::closestPointTo(const AcGePoint2d& pnt, const AcGeTol&) const {
    const Linear l = toLinear(*this);
    // Open sides have infinite limits, so one clamp serves lines, rays and segments. On a segment
    // from (0,0) to (4,0), the point (6,3) has parameter 1.5, clamped to 1, and the answer is
    // (4,0).
    return l.at(std::clamp(l.paramOf(pnt), l.lowerParam(), l.upperParam()));
}

double AcGeLinearEnt2d::length(double fromParam, double toParam, double) const {
    // Parameters count multiples of mDir, which need not be a unit vector, so the span is scaled
    // by its length: 0.5 to 2 along (4,0) measures 6.
    return std::fabs(toParam - fromParam) * mDir.length();
}

bool AcGeLinearEnt2d::intersectWith(const AcGeLinearEnt2d& line, AcGePoint2d& intPnt, const AcGeTol& tol) const {
    Hit h;
    // Only a single meeting point counts. Both a miss (0) and a shared stretch (-1) return false
    // and leave intPnt alone.
    if (intersect(toLinear(*this), toLinear(line), tol.equalPoint(), tol.equalVector(), h) != 1) return false;
    intPnt = h.pt;
    return true;
}

bool AcGeLinearEnt2d::intersectWith(const AcGeCircArc2d& arc, int& intn, AcGePoint2d& p1, AcGePoint2d& p2,
                                    const AcGeTol& tol) const {
    Hit hits[2];
    const int n = intersect(toCircle(arc), toLinear(*this), tol.equalPoint(), hits);
    // The working functions may use -1 for an overlap; callers of this method get a plain count of
    // 0, 1 or 2.
    intn = std::max(n, 0);
    // The circle is the first operand, so the hits arrive ordered by angle on the arc. They are
    // put back in order along this entity, whose parameter is paramB.
    if (intn == 2 && hits[1].paramB < hits[0].paramB) std::swap(hits[0], hits[1]);
    // p1 and p2 are written only as far as the count reaches; the rest keep their old values.
    if (intn >= 1) p1 = hits[0].pt;
    if (intn == 2) p2 = hits[1].pt;
    return intn > 0;
}

bool AcGeLinearEnt2d::isParallelTo(const AcGeLinearEnt2d& line, const AcGeTol& tol) const {
    return mDir.isParallelTo(line.direction(), tol);
}

bool AcGeLinearEnt2d::isPerpendicularTo(const AcGeLinearEnt2d& line, const AcGeTol& tol) const {
    return mDir.isPerpendicularTo(line.direction(), tol);
}

bool AcGeLinearEnt2d::isColinearTo(const AcGeLinearEnt2d& line, const AcGeTol& tol) const {
    // The test runs against the endless carrying line, so two collinear segments with a gap
    // between them still qualify. A zero-length direction fails isParallelTo first.
    return isParallelTo(line, tol) && getLine().isOn(line.pointOnLine(), tol);
}

void AcGeLinearEnt2d::getTrimmedOffset(double distance, AcGeVoidPointerArray& offsetCurveList,
                                       AcGe::OffsetCrvExtType, const AcGeTol& tol) const {
    offsetCurveList.removeAll();
    // The list has already been emptied, so an entity with no direction yields an empty list, not
    // stale curves.
    if (mDir.isZeroLength(tol)) return;
    AcGeLinearEnt2d* off = static_cast<AcGeLinearEnt2d*>(copy());
    // The copy keeps its type and direction and only its base point moves, to the left of the
    // direction for a positive distance. With direction (3,0) and distance 2 the shift is (0,2);
    // normal() keeps the direction's length out of it.
    off->mPoint += mDir.normal().perpVector() * distance;
    // The array holds a raw pointer to the new copy, and nothing here frees it.
    offsetCurveList.append(off);
}

AcGeLine2d& AcGeLine2d::set(const AcGePoint2d& pnt, const AcGeVector2d& vec) {
    mPoint = pnt;
    // The vector is stored with its length, which sets the parameter scale: parameter 1 falls at
    // pnt + vec.
    mDir = vec;
    return *this;
}
// Taking the difference as direction puts pnt1 at parameter 0 and pnt2 at parameter 1.
AcGeLine2d& AcGeLine2d::set(const AcGePoint2d& pnt1, const AcGePoint2d& pnt2) { return set(pnt1, pnt2 - pnt1); }
AcGeLine2d& AcGeLine2d::reverseParam() {
    // The base point stays, so the point that had parameter t now has -t.
    mDir.negate();
    return *this;
}

AcGeLineSeg2d& AcGeLineSeg2d::set(const AcGePoint2d& pnt1, const AcGePoint2d& pnt2) { return set(pnt1, pnt2 - pnt1); }
AcGeLineSeg2d& AcGeLineSeg2d::set(const AcGePoint2d& pnt, const AcGeVector2d& vec) {
    mPoint = pnt;
    mDir = vec;
    return *this;
}
AcGeLineSeg2d& AcGeLineSeg2d::reverseParam() {
    // The base must move to the far end before the direction flips, or the segment would leave its
    // place. Base (1,0) with direction (3,0) becomes base (4,0) with direction (-3,0), and t
    // becomes 1 - t.
    mPoint += mDir;
    mDir.negate();
    return *this;
}
void AcGeLineSeg2d::getBisector(AcGeLine2d& line) const { line.set(midPoint(), mDir.perpVector()); }

AcGeRay2d& AcGeRay2d::set(const AcGePoint2d& pnt, const AcGeVector2d& vec) {
    mPoint = pnt;
    mDir = vec;
    return *this;
}
AcGeRay2d& AcGeRay2d::set(const AcGePoint2d& pnt1, const AcGePoint2d& pnt2) { return set(pnt1, pnt2 - pnt1); }

// ---------------------------------------------------------------------------------------------
// 3-D linear entities

const AcGeLine3d AcGeLine3d::kXAxis(AcGePoint3d(0, 0, 0), AcGeVector3d(1, 0, 0));
const AcGeLine3d AcGeLine3d::kYAxis(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 1, 0));
const AcGeLine3d AcGeLine3d::kZAxis(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1));

namespace {

// Tells which sides of a 3-D linear entity are closed. The helpers below take a closed lower side
// to end at parameter 0 and a closed upper side at parameter 1.
struct Bounds3 {
    bool below;
    bool above;
};

Bounds3 boundsOf(const AcGeLinearEnt3d& ent) {
    AcGeInterval iv;
    ent.getInterval(iv);
    return {iv.isBoundedBelow(), iv.isBoundedAbove()};
}

// Projects q on the carrying line without clamping. A zero-length direction gives 0, the base
// point, which avoids a division by zero.
double rawParam(const AcGeLinearEnt3d& ent, const AcGePoint3d& q) {
    const double len2 = ent.direction().lengthSqrd();
    return len2 == 0.0 ? 0.0 : (q - ent.pointOnLine()).dotProduct(ent.direction()) / len2;
}

// q (on the carrying line) lies within the entity's ends, allowing tol beyond them.
bool withinEnds(const AcGeLinearEnt3d& ent, const AcGePoint3d& q, double tol) {
    const Bounds3 b = boundsOf(ent);
    const double t = rawParam(ent, q);
    // Beyond a closed end the distance to the end point decides, not the parameter, because the
    // parameter scales with the direction's length while tol is a length.
    if (b.below && t < 0.0) return q.distanceTo(ent.pointOnLine()) <= tol;
    if (b.above && t > 1.0) return q.distanceTo(ent.evalPoint(1.0)) <= tol;
    return true;
}

}  // namespace

AcGeLine3d AcGeLinearEnt3d::getLine() const { return AcGeLine3d(mPoint, mDir); }

double AcGeLinearEnt3d::paramOf(const AcGePoint3d& pnt, const AcGeTol&) const { return rawParam(*this, pnt); }

AcGePoint3d AcGeLinearEnt3d::closestPointTo(const AcGePoint3d& pnt, const AcGeTol&) const {
    const Bounds3 b = boundsOf(*this);
    // Clamps only on the closed sides, so a line keeps the plain projection and a ray is held at
    // its start.
    double t = rawParam(*this, pnt);
    if (b.below) t = std::max(t, 0.0);
    if (b.above) t = std::min(t, 1.0);
    return evalPoint(t);
}

double AcGeLinearEnt3d::length(double fromParam, double toParam, double) const {
    return std::fabs(toParam - fromParam) * mDir.length();
}

// Handles three cases in turn: a zero-length operand, parallel directions, and the general pair of
// lines. Each division below relies on the earlier cases having returned. intPnt is written only
// on success.
bool AcGeLinearEnt3d::intersectWith(const AcGeLinearEnt3d& line, AcGePoint3d& intPnt, const AcGeTol& tol) const {
    const double ptol = tol.equalPoint();
    const AcGeVector3d d1 = mDir;
    const AcGeVector3d d2 = line.direction();
    const double l1 = d1.length();
    const double l2 = d2.length();
    if (l1 == 0.0 || l2 == 0.0) {
        // The zero-length operand acts as a point, tested against the other's carrying line and
        // then against both ranges. If both are points, the other line's projection falls on its
        // base, so the two must lie within ptol of each other.
        const AcGeLinearEnt3d& other = l1 == 0.0 ? line : *this;
        const AcGePoint3d q = l1 == 0.0 ? mPoint : line.pointOnLine();
        if (other.getLine().closestPointTo(q).distanceTo(q) > ptol) return false;
        if (!withinEnds(*this, q, ptol) || !withinEnds(line, q, ptol)) return false;
        intPnt = q;
        return true;
    }
    const AcGeVector3d c = d1.crossProduct(d2);
    // The cross product's length is l1 * l2 * sin(angle), so scaling the tolerance by both lengths
    // makes this a test on the sine alone.
    if (c.length() <= tol.equalVector() * l1 * l2) {
        // Parallel: a collinear pair meets only where its ranges touch in a single point.
        const AcGeVector3d u = d1 / l1;
        const AcGeVector3d w = line.pointOnLine() - mPoint;
        // What remains of w without its part along u is the gap between the two carrying lines.
        if ((w - u * w.dotProduct(u)).length() > ptol) return false;
        const Bounds3 ba = boundsOf(*this);
        const Bounds3 bb = boundsOf(line);
        // Both ranges are measured as lengths along u from mPoint, with infinity for an open side,
        // so they can be compared directly.
        double lo = ba.below ? 0.0 : -HUGE_VAL;
        double hi = ba.above ? l1 : HUGE_VAL;
        const double b0 = w.dotProduct(u);
        // When line runs against u its far end lies at b0 - l2 and its open sides swap signs; the
        // swap below restores low to high. For this as 0 to 4 and line starting at 10 with length
        // 6 towards it, the range 10 to 4 becomes 4 to 10, and both touch at 4.
        const double dir = d2.dotProduct(u) > 0.0 ? 1.0 : -1.0;
        double blo = bb.below ? b0 : -HUGE_VAL * dir;
        double bhi = bb.above ? b0 + dir * l2 : HUGE_VAL * dir;
        if (blo > bhi) std::swap(blo, bhi);
        lo = std::max(lo, blo);
        hi = std::min(hi, bhi);
        // A difference above ptol is a shared stretch and one below -ptol is a gap; neither has a
        // single point. Between them the midpoint is taken. Infinite ranges fail the first test.
        if (hi - lo > ptol || hi - lo < -ptol) return false;
        intPnt = mPoint + u * (0.5 * (lo + hi));
        return true;
    }
    // Closest points of the two carrying lines; they must meet within the tolerance.
    const AcGeVector3d w = mPoint - line.pointOnLine();
    const double a = d1.dotProduct(d1), b = d1.dotProduct(d2), cc = d2.dotProduct(d2);
    const double d = d1.dotProduct(w), e = d2.dotProduct(w);
    // Equals the squared length of c, which the parallel test has shown to be above zero.
    const double den = a * cc - b * b;
    // For this as (0,0,0) + t(1,0,0) and line as (2,-1,0) + s(0,1,0), w is (-2,1,0), d is -2, e is
    // 1 and den is 1, which gives t = 2 and s = 1, both at (2,0,0).
    const double t = (b * e - cc * d) / den;
    const double s = (a * e - b * d) / den;
    const AcGePoint3d q1 = evalPoint(t);
    const AcGePoint3d q2 = line.evalPoint(s);
    // In space two lines that aren't parallel may still pass each other, so the nearest points
    // have to coincide within ptol.
    if (q1.distanceTo(q2) > ptol) return false;
    if (!withinEnds(*this, q1, ptol) || !withinEnds(line, q2, ptol)) return false;
    // The point on this entity is returned, so swapping the operands can shift the result by up to
    // ptol.
    intPnt = q1;
    return true;
}

bool AcGeLinearEnt3d::intersectWith(const AcGePlanarEnt& plane, AcGePoint3d& intPnt, const AcGeTol& tol) const {
    const AcGeVector3d n = plane.normal();
    const double dn = mDir.dotProduct(n);
    // Rejects directions nearly parallel to the plane before dn is used as a divisor. A line lying
    // in the plane is refused too, since it has no single meeting point.
    if (mDir.isZeroLength(tol) || std::fabs(dn) <= tol.equalVector() * mDir.length()) return false;
    // From (0,0,0) along (0,0,2) to a plane at height 5, dn is 2 and t is 2.5: a hit for a line,
    // but past the end of a segment.
    const double t = (plane.pointOnPlane() - mPoint).dotProduct(n) / dn;
    const AcGePoint3d q = evalPoint(t);
    if (!withinEnds(*this, q, tol.equalPoint())) return false;
    intPnt = q;
    return true;
}

bool AcGeLinearEnt3d::intersectWith(const AcGeCircArc3d& arc, int& intn, AcGePoint3d& p1, AcGePoint3d& p2,
                                    const AcGeTol& tol) const {
    int n = 0;
    AcGePoint3d a;
    AcGePoint3d b;
    // The arc does the work and reports through locals, so p1 and p2 change only as far as the
    // count reaches.
    arc.intersectWith(*this, n, a, b, tol);
    intn = n;
    // Orders the pair along this entity, whatever order the arc returned.
    if (n == 2 && rawParam(*this, b) < rawParam(*this, a)) std::swap(a, b);
    if (n >= 1) p1 = a;
    if (n == 2) p2 = b;
    return n > 0;
}

bool AcGeLinearEnt3d::isParallelTo(const AcGeLinearEnt3d& line, const AcGeTol& tol) const {
    return mDir.isParallelTo(line.direction(), tol);
}

bool AcGeLinearEnt3d::isPerpendicularTo(const AcGeLinearEnt3d& line, const AcGeTol& tol) const {
    return mDir.isPerpendicularTo(line.direction(), tol);
}

bool AcGeLinearEnt3d::isColinearTo(const AcGeLinearEnt3d& line, const AcGeTol& tol) const {
    return isParallelTo(line, tol) && getLine().isOn(line.pointOnLine(), tol);
}

void AcGeLinearEnt3d::getTrimmedOffset(double distance, const AcGeVector3d& planeNormal,
                                       AcGeVoidPointerArray& offsetCurveList, AcGe::OffsetCrvExtType,
                                       const AcGeTol& tol) const {
    offsetCurveList.removeAll();
    // Crossing the plane normal with the direction gives the left side as seen with the normal
    // pointing at the viewer: +Z and +X give +Y.
    const AcGeVector3d left = planeNormal.normal().crossProduct(mDir.normal());
    // A direction along the plane normal has no left side in that plane, so the emptied list is
    // returned.
    if (mDir.isZeroLength(tol) || left.isZeroLength(tol)) return;
    AcGeLinearEnt3d* off = static_cast<AcGeLinearEnt3d*>(copy());
    off->mPoint += left.normal() * distance;
    offsetCurveList.append(off);
}

AcGeEntity3d& AcGeLinearEnt3d::transformBy(const AcGeMatrix3d& xfm) {
    // The point takes the translation and the direction only the linear part, so after the
    // transform each parameter still names the same, now moved, point.
    mPoint.transformBy(xfm);
    mDir.transformBy(xfm);
    return *this;
}

AcGeLine3d& AcGeLine3d::set(const AcGePoint3d& pnt, const AcGeVector3d& vec) {
    mPoint = pnt;
    mDir = vec;
    return *this;
}
AcGeLine3d& AcGeLine3d::set(const AcGePoint3d& pnt1, const AcGePoint3d& pnt2) { return set(pnt1, pnt2 - pnt1); }
AcGeLine3d& AcGeLine3d::reverseParam() {
    // Keeps the base point, so parameters change sign.
    mDir.negate();
    return *this;
}

AcGeLineSeg3d& AcGeLineSeg3d::set(const AcGePoint3d& pnt1, const AcGePoint3d& pnt2) { return set(pnt1, pnt2 - pnt1); }
AcGeLineSeg3d& AcGeLineSeg3d::set(const AcGePoint3d& pnt, const AcGeVector3d& vec) {
    mPoint = pnt;
    mDir = vec;
    return *this;
}
AcGeLineSeg3d& AcGeLineSeg3d::reverseParam() {
    // Moves to the far end before negating, as in 2-D, so the segment covers the same stretch with
    // its ends exchanged.
    mPoint += mDir;
    mDir.negate();
    return *this;
}

AcGeRay3d& AcGeRay3d::set(const AcGePoint3d& pnt, const AcGeVector3d& vec) {
    mPoint = pnt;
    mDir = vec;
    return *this;
}
AcGeRay3d& AcGeRay3d::set(const AcGePoint3d& pnt1, const AcGePoint3d& pnt2) { return set(pnt1, pnt2 - pnt1); }
