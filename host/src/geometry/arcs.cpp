// Circular arcs in 2-D and 3-D.
#include <algorithm>

#include "geometry/geom_core.h"
#include "host/geometry.h"

using namespace cadhost::geom;

namespace {

// Centre of the circle through a, b and c (not collinear).
AcGePoint2d circumcentre(const AcGePoint2d& a, const AcGePoint2d& b, const AcGePoint2d& c) {
    // Working relative to a leaves two linear equations, 2 B.x = |B|^2 and 2 C.x = |C|^2, solved
    // here by determinants. For a = (0,0), b = (2,0), c = (0,2): D = 8, bb = cc = 4, and the
    // centre is (1,1).
    const AcGeVector2d B = b - a;
    const AcGeVector2d C = c - a;
    // This is zero for collinear points, so callers must rule those out with noCircle() before the
    // divisions below.
    const double D = 2.0 * B.crossProduct(C);
    const double bb = B.lengthSqrd();
    const double cc = C.lengthSqrd();
    return a + AcGeVector2d((C.y * bb - B.y * cc) / D, (B.x * cc - C.x * bb) / D);
}

// Three points that make no circle: the same point twice or all on one line.
bool noCircle(const AcGeVector2d& first, const AcGeVector2d& second, double cross, const AcGeTol& tol) {
    if (first.isZeroLength(tol) || second.isZeroLength(tol)) return true;
    // The cross product is the product of the lengths and the sine of the angle between them.
    // Scaling the tolerance by both lengths makes this a test of the angle alone, whatever the
    // size of the figure.
    return std::fabs(cross) <= tol.equalVector() * first.length() * second.length();
}

// Arc height from chord and bulge as a centre offset: the centre lies this far to the left
// of the chord's midpoint for a counter-clockwise arc.
double centreOffset(double chord, double sweep) { return 0.5 * chord / std::tan(0.5 * sweep); }

// Adds the same shift to both ends, so the sweep e - s is kept. If wrapTwoPi() takes -pi/2 to
// 3pi/2, the shift is 2pi and an end of 0 becomes 2pi.
void shiftStartIntoTurn(double& s, double& e) {
    const double shift = wrapTwoPi(s) - s;
    s += shift;
    e += shift;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// 2-D arcs

AcGeCircArc2d::AcGeCircArc2d() = default;

AcGeCircArc2d::AcGeCircArc2d(const AcGePoint2d& cent, double radius) { set(cent, radius); }

AcGeCircArc2d::AcGeCircArc2d(const AcGePoint2d& cent, double radius, double startAngle, double endAngle,
                             const AcGeVector2d& refVec, bool isClockWise) {
    set(cent, radius, startAngle, endAngle, refVec, isClockWise);
}

AcGeCircArc2d::AcGeCircArc2d(const AcGePoint2d& startPoint, const AcGePoint2d& pnt, const AcGePoint2d& endPoint) {
    set(startPoint, pnt, endPoint);
}

AcGeCircArc2d::AcGeCircArc2d(const AcGePoint2d& startPoint, const AcGePoint2d& endPoint, double bulge,
                             bool bulgeFlag) {
    set(startPoint, endPoint, bulge, bulgeFlag);
}

// A full circle is an arc from 0 to 2pi, counter-clockwise from the X axis.
AcGeCircArc2d& AcGeCircArc2d::set(const AcGePoint2d& cent, double radius) {
    return set(cent, radius, 0.0, AcGe::kTwoPi, AcGeVector2d::kXAxis, false);
}

AcGeCircArc2d& AcGeCircArc2d::set(const AcGePoint2d& cent, double radius, double startAngle, double endAngle,
                                  const AcGeVector2d& refVec, bool isClockWise) {
    mCenter = cent;
    mRadius = radius;
    mClockWise = isClockWise;
    // The stored axis has unit length; a zero vector has no direction, so the X axis takes its
    // place.
    mRefVec = refVec.isZeroLength() ? AcGeVector2d::kXAxis : refVec.normal();
    return setAngles(startAngle, endAngle);
}

// Makes the arc that leaves startPoint, passes pnt and stops at endPoint. The sense of turn comes
// from the points, and the angles are then measured from the X axis. Points that give no circle
// leave an arc of radius 0 at startPoint.
AcGeCircArc2d& AcGeCircArc2d::set(const AcGePoint2d& startPoint, const AcGePoint2d& pnt, const AcGePoint2d& endPoint) {
    const AcGeVector2d first = pnt - startPoint;
    const AcGeVector2d second = endPoint - pnt;
    const double cross = first.crossProduct(second);
    // This must come before circumcentre(), which divides by the cross product. Coinciding ends
    // are refused as well, since they leave only two different points.
    if (noCircle(first, second, cross, AcGeContext::gTol) || startPoint.isEqualTo(endPoint)) {
        return set(startPoint, 0.0, 0.0, 0.0, AcGeVector2d::kXAxis, false);
    }
    mCenter = circumcentre(startPoint, pnt, endPoint);
    mRadius = mCenter.distanceTo(startPoint);
    mRefVec = AcGeVector2d::kXAxis;
    // A negative cross product means the path bends to the right at pnt. Centre, radius, axis and
    // sense must all be set before toCircle() reads them on the next line.
    mClockWise = cross < 0.0;
    Circle c = toCircle(*this);
    // c was made while mStartAng still held its former value, so the new start is put in before
    // paramOfAngle() is asked for the end.
    c.s = c.angleOf(startPoint);
    mStartAng = c.s;
    mEndAng = c.paramOfAngle(c.angleOf(endPoint));
    return *this;
}

// A bulge is the tangent of a quarter of the sweep, negative for a clockwise arc. With bulgeFlag
// false the value is the arc's height instead, and is first turned into a bulge: chord 10 and
// height 5 give 5 / 5 = 1, a half circle. A zero chord or zero bulge gives an arc of radius 0 at
// startPoint.
AcGeCircArc2d& AcGeCircArc2d::set(const AcGePoint2d& startPoint, const AcGePoint2d& endPoint, double bulge,
                                  bool bulgeFlag) {
    const AcGeVector2d chordVec = endPoint - startPoint;
    const double chord = chordVec.length();
    if (!bulgeFlag && chord > 0.0) bulge /= 0.5 * chord;  // height given: tan(sweep/4) = h / (chord/2)
    if (chord == 0.0 || bulge == 0.0) return set(startPoint, 0.0, 0.0, 0.0, AcGeVector2d::kXAxis, false);
    // A bulge of 1 gives 4 * pi/4 = pi. The arctangent stays below pi/2, so the sweep stays below
    // a full turn.
    const double sweep = 4.0 * std::atan(std::fabs(bulge));
    const bool cw = bulge < 0.0;
    const AcGeVector2d left = chordVec.perpVector() / chord;
    // For (0,0) to (2,0) with a quarter turn the offset is 1 / tan(pi/4) = 1, so the centre is
    // (1,1), or (1,-1) when clockwise. Past a half turn the tangent is negative and the centre
    // moves to the other side of the chord by itself.
    mCenter = startPoint + chordVec * 0.5 + left * (centreOffset(chord, sweep) * (cw ? -1.0 : 1.0));
    mRadius = 0.5 * chord / std::sin(0.5 * sweep);
    mRefVec = AcGeVector2d::kXAxis;
    mClockWise = cw;
    const Circle c = toCircle(*this);
    mStartAng = c.angleOf(startPoint);
    // The angles run in the arc's own direction, so the sweep is added for clockwise arcs too and
    // the end stays above the start.
    mEndAng = mStartAng + sweep;
    return *this;
}

bool AcGeCircArc2d::isClosed(const AcGeTol&) const { return toCircle(*this).isFull(); }

// The two angles are copies that normalizeAngles() adjusts together before they are stored; the
// other set functions that take angles rely on this.
AcGeCircArc2d& AcGeCircArc2d::setAngles(double startAng, double endAng) {
    normalizeAngles(startAng, endAng);
    mStartAng = startAng;
    mEndAng = endAng;
    return *this;
}

// A zero vector is ignored and the old axis stays. The start and end angles are not recomputed for
// the new axis.
AcGeCircArc2d& AcGeCircArc2d::setRefVec(const AcGeVector2d& vec) {
    if (!vec.isZeroLength()) mRefVec = vec.normal();
    return *this;
}

// Keeps centre, radius and sense, and covers the rest of the circle: an arc from 0 to pi/2 becomes
// one from pi/2 to 2pi. The new start is the old end, which may lie beyond one turn, hence the
// shift.
AcGeCircArc2d& AcGeCircArc2d::setToComplement() {
    const double s = mEndAng;
    const double e = mStartAng + AcGe::kTwoPi;
    mStartAng = s;
    mEndAng = e;
    shiftStartIntoTurn(mStartAng, mEndAng);
    return *this;
}

// The same points are traced the other way. An arc from 0 to pi/2 becomes -pi/2 to 0 in the
// opposite sense, and the shift then brings its start back into the turn.
AcGeCircArc2d& AcGeCircArc2d::reverseParam() {
    // Turning the frame over maps angle t to -t.
    const double s = -mEndAng;
    const double e = -mStartAng;
    mClockWise = !mClockWise;
    mStartAng = s;
    mEndAng = e;
    shiftStartIntoTurn(mStartAng, mEndAng);
    return *this;
}

// Tests against the whole disc, not the sweep of the arc. A point on the circle, or within the
// tolerance of it, does not count as inside.
bool AcGeCircArc2d::isInside(const AcGePoint2d& pnt, const AcGeTol& tol) const {
    return pnt.distanceTo(mCenter) < mRadius - tol.equalPoint();
}

// The tangent exists only where the point lies on the arc; otherwise line is left alone. The line
// goes through pnt itself, which may be off the circle by up to the tolerance.
bool AcGeCircArc2d::tangent(const AcGePoint2d& pnt, AcGeLine2d& line, const AcGeTol& tol) const {
    double t = 0.0;
    if (!isOn(pnt, t, tol)) return false;
    line.set(pnt, toCircle(*this).tangentAt(t).normal());
    return true;
}

bool AcGeCircArc2d::intersectWith(const AcGeLinearEnt2d& line, int& intn, AcGePoint2d& p1, AcGePoint2d& p2,
                                  const AcGeTol& tol) const {
    Hit hits[2];
    // A negative result from intersect() is reported as no points. p1 and p2 are written only for
    // hits that exist, so the caller must look at intn before using them.
    intn = std::max(0, intersect(toCircle(*this), toLinear(line), tol.equalPoint(), hits));
    if (intn >= 1) p1 = hits[0].pt;
    if (intn == 2) p2 = hits[1].pt;
    return intn > 0;
}

bool AcGeCircArc2d::intersectWith(const AcGeCircArc2d& arc, int& intn, AcGePoint2d& p1, AcGePoint2d& p2,
                                  const AcGeTol& tol) const {
    Hit hits[2];
    // The same rules hold as for a line: a negative result becomes 0, and points without a hit
    // keep their old values.
    intn = std::max(0, intersect(toCircle(*this), toCircle(arc), tol.equalPoint(), hits));
    if (intn >= 1) p1 = hits[0].pt;
    if (intn == 2) p2 = hits[1].pt;
    return intn > 0;
}

AcGePoint2d AcGeCircArc2d::evalPoint(double param) const { return toCircle(*this).at(param); }

// A point on the arc gets the parameter that containsPoint() finds. For one elsewhere the
// direction from the centre is used, so there is an answer even when the point is off the arc.
double AcGeCircArc2d::paramOf(const AcGePoint2d& pnt, const AcGeTol& tol) const {
    const Circle c = toCircle(*this);
    double t = 0.0;
    if (c.containsPoint(pnt, tol.equalPoint(), t)) return t;
    return c.paramOfAngle(c.angleOf(pnt));
}

AcGePoint2d AcGeCircArc2d::closestPointTo(const AcGePoint2d& pnt, const AcGeTol&) const {
    double t = 0.0;
    return toCircle(*this).closest(pnt, t);
}

// Parameters are angles in radians, so length is radius times angle: radius 2 over pi/2 gives pi.
// The absolute value lets the parameters come in either order.
double AcGeCircArc2d::length(double fromParam, double toParam, double) const {
    return mRadius * std::fabs(toParam - fromParam);
}

void AcGeCircArc2d::getTrimmedOffset(double distance, AcGeVoidPointerArray& offsetCurveList,
                                     AcGe::OffsetCrvExtType, const AcGeTol& tol) const {
    offsetCurveList.removeAll();
    // Left of travel is towards the centre on a counter-clockwise arc.
    const double r = mClockWise ? mRadius + distance : mRadius - distance;
    // An offset that reaches the centre or passes it leaves nothing to draw, so the list stays
    // empty.
    if (r <= tol.equalPoint()) return;
    // The copy keeps the angles and axis; only the radius differs. The list holds plain pointers,
    // so whoever receives it must delete the arc.
    AcGeCircArc2d* off = copy();
    off->mRadius = r;
    offsetCurveList.append(off);
}

// ---------------------------------------------------------------------------------------------
// 3-D arcs

AcGeCircArc3d::AcGeCircArc3d() = default;

AcGeCircArc3d::AcGeCircArc3d(const AcGePoint3d& cent, const AcGeVector3d& nrm, double radius) {
    set(cent, nrm, radius);
}

AcGeCircArc3d::AcGeCircArc3d(const AcGePoint3d& cent, const AcGeVector3d& nrm, const AcGeVector3d& refVec,
                             double radius, double startAngle, double endAngle) {
    set(cent, nrm, refVec, radius, startAngle, endAngle);
}

AcGeCircArc3d::AcGeCircArc3d(const AcGePoint3d& startPoint, const AcGePoint3d& pnt, const AcGePoint3d& endPoint) {
    set(startPoint, pnt, endPoint);
}

AcGeCircArc3d::AcGeCircArc3d(const AcGePoint3d& startPoint, const AcGePoint3d& endPoint, double bulge,
                             const AcGeVector3d& planeNormal) {
    set(startPoint, endPoint, bulge, planeNormal);
}

AcGeCircArc3d& AcGeCircArc3d::set(const AcGePoint3d& cent, const AcGeVector3d& nrm, double radius) {
    // A zero normal is replaced by the Z axis before perpVector() is called, since the reference
    // axis is derived from it.
    const AcGeVector3d n = nrm.isZeroLength() ? AcGeVector3d::kZAxis : nrm.normal();
    return set(cent, n, n.perpVector(), radius, 0.0, AcGe::kTwoPi);
}

AcGeCircArc3d& AcGeCircArc3d::set(const AcGePoint3d& cent, const AcGeVector3d& nrm, const AcGeVector3d& refVec,
                                  double radius, double startAngle, double endAngle) {
    mCenter = cent;
    mRadius = radius;
    // refVec need not be square to the normal or of unit length; setAxes() sees to both.
    setAxes(nrm, refVec);
    return setAngles(startAngle, endAngle);
}

// The normal is taken from the points, so that the arc runs counter-clockwise about it from
// startPoint through pnt to endPoint. That is why no clockwise flag is needed in 3-D. Points
// without a circle give radius 0 at startPoint.
AcGeCircArc3d& AcGeCircArc3d::set(const AcGePoint3d& startPoint, const AcGePoint3d& pnt, const AcGePoint3d& endPoint) {
    const AcGeVector3d B = pnt - startPoint;
    const AcGeVector3d C = endPoint - startPoint;
    const AcGeVector3d n = B.crossProduct(C);  // also (pnt - start) x (end - pnt)
    const AcGeVector3d second = endPoint - pnt;
    // |n| is the product of the two lengths and the sine of the bend at pnt, so this is the same
    // relative test for a straight line as noCircle() makes in 2-D.
    if (B.isZeroLength() || second.isZeroLength() || startPoint.isEqualTo(endPoint) ||
        n.length() <= AcGeContext::gTol.equalVector() * B.length() * second.length()) {
        return set(startPoint, AcGeVector3d::kZAxis, AcGeVector3d::kXAxis, 0.0, 0.0, 0.0);
    }
    const double n2 = n.lengthSqrd();
    // The circumcentre in vector form. With startPoint at the origin, B = (2,0,0) and C = (0,2,0),
    // n is (0,0,4), the sum is (32,32,0), and dividing by 2 * 16 gives (1,1,0).
    mCenter = startPoint + (n.crossProduct(B) * C.lengthSqrd() + C.crossProduct(n) * B.lengthSqrd()) / (2.0 * n2);
    mRadius = mCenter.distanceTo(startPoint);
    // Not n.normal(): for points a few 1e-6 apart |n| falls below the vector tolerance although
    // the points make a circle.
    mNormal = n / std::sqrt(n2);
    // The frame and the local circle below are built from the members, so centre, radius, normal
    // and axis must be complete first.
    mRefVec = mNormal.perpVector();
    const Frame f = frameOf(*this);
    Circle c = localCircle(*this);
    // As in 2-D, the new start replaces the former one in c before the end is placed.
    c.s = c.angleOf(f.toLocal(startPoint));
    mStartAng = c.s;
    mEndAng = c.paramOfAngle(c.angleOf(f.toLocal(endPoint)));
    return *this;
}

// The bulge is read as seen from planeNormal. A clockwise arc is stored as a counter-clockwise one
// about the opposite normal. The chord is expected to lie in the plane, that is, at right angles
// to planeNormal.
AcGeCircArc3d& AcGeCircArc3d::set(const AcGePoint3d& startPoint, const AcGePoint3d& endPoint, double bulge,
                                  const AcGeVector3d& planeNormal) {
    const AcGeVector3d N = planeNormal.isZeroLength() ? AcGeVector3d::kZAxis : planeNormal.normal();
    const AcGeVector3d chordVec = endPoint - startPoint;
    const double chord = chordVec.length();
    if (chord == 0.0 || bulge == 0.0) return set(startPoint, N, N.perpVector(), 0.0, 0.0, 0.0);
    const double sweep = 4.0 * std::atan(std::fabs(bulge));
    mNormal = bulge < 0.0 ? -N : N;
    mRefVec = mNormal.perpVector();
    // Counter-clockwise about the arc's own normal, so the centre is to its left.
    const AcGeVector3d left = mNormal.crossProduct(chordVec) / chord;
    // No sign for clockwise is needed here, unlike in 2-D: turning the normal over has already
    // moved left to the other side.
    mCenter = startPoint + chordVec * 0.5 + left * centreOffset(chord, sweep);
    mRadius = 0.5 * chord / std::sin(0.5 * sweep);
    const Circle c = localCircle(*this);
    mStartAng = c.angleOf(frameOf(*this).toLocal(startPoint));
    mEndAng = mStartAng + sweep;
    return *this;
}

bool AcGeCircArc3d::isClosed(const AcGeTol&) const { return localCircle(*this).isFull(); }

AcGePlane AcGeCircArc3d::getPlane() const { return AcGePlane(mCenter, mNormal); }

// The sign is that of the arc seen from above along Z. A quarter arc gives tan(pi/8), about 0.414,
// and the same arc about a downward normal gives -0.414.
double AcGeCircArc3d::bulge() const {
    const double b = std::tan(0.25 * (mEndAng - mStartAng));
    return mNormal.z < 0.0 ? -b : b;
}

// Keeps the rule the frame depends on: both axes have unit length and are square to each other.
// With normal Z, a refVec of (3,0,4) loses its Z part and becomes (1,0,0). If refVec is zero or
// runs along the normal nothing is left of it, so any perpendicular is used.
AcGeCircArc3d& AcGeCircArc3d::setAxes(const AcGeVector3d& nrm, const AcGeVector3d& refVec) {
    mNormal = nrm.isZeroLength() ? AcGeVector3d::kZAxis : nrm.normal();
    const AcGeVector3d r = refVec.orthoProject(mNormal);
    mRefVec = r.isZeroLength() ? mNormal.perpVector() : r.normal();
    return *this;
}

AcGeCircArc3d& AcGeCircArc3d::setAngles(double startAng, double endAng) {
    normalizeAngles(startAng, endAng);
    mStartAng = startAng;
    mEndAng = endAng;
    return *this;
}

// Negating the normal reverses the turn, while mRefVec stays put and is still perpendicular. Angle
// t therefore becomes -t, and the old end becomes the new start.
AcGeCircArc3d& AcGeCircArc3d::reverseParam() {
    const double s = -mEndAng;
    const double e = -mStartAng;
    mNormal.negate();
    mStartAng = s;
    mEndAng = e;
    shiftStartIntoTurn(mStartAng, mEndAng);
    return *this;
}

bool AcGeCircArc3d::isInside(const AcGePoint3d& pnt, const AcGeTol& tol) const {
    const Frame f = frameOf(*this);
    // Points off the plane are not inside, however near the axis they lie. Within the plane the
    // whole disc counts, not only the arc's sweep.
    if (std::fabs(f.height(pnt)) > tol.equalPoint()) return false;
    return f.toLocal(pnt).distanceTo(AcGePoint2d(0.0, 0.0)) < mRadius - tol.equalPoint();
}

bool AcGeCircArc3d::tangent(const AcGePoint3d& pnt, AcGeLine3d& line, const AcGeTol& tol) const {
    double t = 0.0;
    if (!isOn(pnt, t, tol)) return false;
    const Frame f = frameOf(*this);
    // The direction is found in the arc's plane and then rebuilt from the frame's x and y axes, so
    // the tangent has no part along the normal.
    const AcGeVector2d d = localCircle(*this).tangentAt(t);
    line.set(pnt, (f.x * d.x + f.y * d.y).normal());
    return true;
}

namespace {

// Tells whether q, a point on the carrying line, lies within the entity's ends. t is 0 at
// pointOnLine() and 1 one direction vector further, and a bounded side is taken to end there. For
// a segment of length 10, q at 12 gives t = 1.2 and fails, being 2 past the end.
bool withinLineEnds(const AcGeLinearEnt3d& line, const AcGePoint3d& q, double tol) {
    AcGeInterval iv;
    line.getInterval(iv);
    const double len2 = line.direction().lengthSqrd();
    // A direction of zero length would divide by zero; t = 0 treats q as lying at the start.
    const double t = len2 == 0.0 ? 0.0 : (q - line.pointOnLine()).dotProduct(line.direction()) / len2;
    if (iv.isBoundedBelow() && t < 0.0) return q.distanceTo(line.pointOnLine()) <= tol;
    if (iv.isBoundedAbove() && t > 1.0) return q.distanceTo(line.evalPoint(1.0)) <= tol;
    return true;
}

// Carries the plane hits back to 3-D. Points beyond the count are not touched.
void report(const Frame& f, const Hit* hits, int n, int& intn, AcGePoint3d& p1, AcGePoint3d& p2) {
    intn = n;
    if (n >= 1) p1 = f.toWorld(hits[0].pt);
    if (n == 2) p2 = f.toWorld(hits[1].pt);
}

}  // namespace

bool AcGeCircArc3d::intersectWith(const AcGeLinearEnt3d& line, int& intn, AcGePoint3d& p1, AcGePoint3d& p2,
                                  const AcGeTol& tol) const {
    const double ptol = tol.equalPoint();
    const Frame f = frameOf(*this);
    const Circle c = localCircle(*this);
    const AcGePoint3d P = line.pointOnLine();
    const AcGeVector3d D = line.direction();
    const AcGeVector2d d2 = f.toLocal(D);
    const double dn = D.dotProduct(f.z);
    Hit found[2];
    int n = 0;
    // The line is steep when it climbs more than it advances, above 45 degrees to the plane. dn
    // then cannot be zero, so dividing by it is sound. A start at height 4 with dn = -2 reaches
    // the plane at -4 / -2 = 2 direction lengths.
    if (std::fabs(dn) > d2.length()) {
        // Steep line: the only candidate is where it pierces the plane.
        const AcGePoint3d q = P + D * (-f.height(P) / dn);
        const AcGePoint2d q2 = f.toLocal(q);
        const double rho = q2.distanceTo(c.c);
        if (std::fabs(rho - c.r) <= ptol && withinLineEnds(line, q, ptol)) {
            Hit h;
            // Moves the point along its radius onto the circle itself. rho can be 0 here only for
            // an arc whose radius is within the tolerance, and then there is no direction to move
            // in.
            h.pt = rho > 0.0 ? c.c + (q2 - c.c) * (c.r / rho) : q2;
            // Being on the circle is not enough: containsPoint() also has to find the point on the
            // arc, and it supplies the parameter.
            if (c.containsPoint(h.pt, ptol, h.paramA)) found[n++] = h;
        }
    } else {
        // Flat line: meet its shadow in the plane, then keep the points the line really passes.
        Linear shadow;
        // The shadow keeps the line's parametrisation, because start and direction are projected
        // alike. A parameter found on it therefore gives the matching point of the real line.
        shadow.p = f.toLocal(P);
        shadow.d = d2;
        Hit hits[2];
        const int k = intersect(c, shadow, ptol, hits);
        for (int i = 0; i < k; ++i) {
            const AcGePoint3d onLine = P + D * hits[i].paramB;
            // Drops hits where the line passes above or below the arc. A line parallel to the
            // plane at height 1 has a shadow that may cross the circle, but its points are 1 away
            // from the hits.
            if (onLine.distanceTo(f.toWorld(hits[i].pt)) <= ptol && withinLineEnds(line, onLine, ptol))
                found[n++] = hits[i];
        }
    }
    report(f, found, n, intn, p1, p2);
    return n > 0;
}

bool AcGeCircArc3d::intersectWith(const AcGeCircArc3d& arc, int& intn, AcGePoint3d& p1, AcGePoint3d& p2,
                                  const AcGeTol& tol) const {
    const double ptol = tol.equalPoint();
    const Frame fa = frameOf(*this);
    const Circle ca = localCircle(*this);
    Hit hits[2];
    int n = 0;
    // Normals that point opposite ways count as parallel too, so arcs facing each other in one
    // plane are handled in this branch.
    if (mNormal.isParallelTo(arc.normal(), tol)) {
        // Parallel planes at different heights have no point in common.
        if (std::fabs(fa.height(arc.center())) > ptol) {
            intn = 0;
            return false;
        }
        const Frame fb = frameOf(arc);
        Circle cb;
        cb.c = fa.toLocal(arc.center());
        cb.r = arc.radius();
        // The other arc's own axes are expressed in this arc's frame, so its start and end angles
        // can be used unchanged. If its normal is opposite, v comes out turned over, which gives
        // the reversed sense of turn.
        cb.u = fa.toLocal(fb.x).normal();
        cb.v = fa.toLocal(fb.y).normal();
        cb.s = arc.startAng();
        cb.e = arc.endAng();
        n = std::max(0, intersect(ca, cb, ptol, hits));
    } else {
        // Different planes: the arcs can meet only on the planes' common line.
        const AcGeVector3d na = mNormal;
        const AcGeVector3d nb = arc.normal();
        // ha and hb are the planes' offsets along their normals: a point x is in the first plane
        // when na.x = ha, and in the second when nb.x = hb.
        const double ha = na.dotProduct(mCenter.asVector());
        const double hb = nb.dotProduct(arc.center().asVector());
        const double ab = na.dotProduct(nb);
        // This is the squared sine of the angle between the planes. The parallel case has been
        // dealt with above, which keeps it away from zero.
        const double det = 1.0 - ab * ab;  // both normals are unit vectors
        // A point in both planes, made from the two normals. For na = Z and nb = X, ab is 0 and
        // the point is (hb, 0, ha), which meets both conditions.
        const AcGePoint3d x0 = AcGePoint3d::kOrigin + na * ((ha - hb * ab) / det) + nb * ((hb - ha * ab) / det);
        Linear common;
        common.p = fa.toLocal(x0);
        // The cross product is square to both normals, so the line lies in this arc's plane and
        // loses nothing when taken to local coordinates.
        common.d = fa.toLocal(na.crossProduct(nb));
        Hit cand[2];
        const int k = intersect(ca, common, ptol, cand);
        // The candidates are on this arc and the common line; each must also lie on the other arc
        // to count.
        for (int i = 0; i < k; ++i)
            if (arc.isOn(fa.toWorld(cand[i].pt), tol)) hits[n++] = cand[i];
    }
    report(fa, hits, n, intn, p1, p2);
    return n > 0;
}

AcGePoint3d AcGeCircArc3d::evalPoint(double param) const {
    return frameOf(*this).toWorld(localCircle(*this).at(param));
}

double AcGeCircArc3d::paramOf(const AcGePoint3d& pnt, const AcGeTol& tol) const {
    const Circle c = localCircle(*this);
    // The height above the plane is dropped here, so a point off the plane gets the parameter of
    // its projection.
    const AcGePoint2d q = frameOf(*this).toLocal(pnt);
    double t = 0.0;
    if (c.containsPoint(q, tol.equalPoint(), t)) return t;
    return c.paramOfAngle(c.angleOf(q));
}

AcGePoint3d AcGeCircArc3d::closestPointTo(const AcGePoint3d& pnt, const AcGeTol&) const {
    const Frame f = frameOf(*this);
    double t = 0.0;
    // Working in the plane is enough: the height of pnt adds the same amount to the squared
    // distance to every point of the arc, so it does not change which is nearest.
    return f.toWorld(localCircle(*this).closest(f.toLocal(pnt), t));
}

double AcGeCircArc3d::length(double fromParam, double toParam, double) const {
    return mRadius * std::fabs(toParam - fromParam);
}

void AcGeCircArc3d::getTrimmedOffset(double distance, const AcGeVector3d& planeNormal,
                                     AcGeVoidPointerArray& offsetCurveList, AcGe::OffsetCrvExtType,
                                     const AcGeTol& tol) const {
    offsetCurveList.removeAll();
    // Positive when the arc is seen from the side its normal points to, where it runs
    // counter-clockwise; negative from behind. Only the sign and nearness to zero matter.
    const double facing = mNormal.dotProduct(planeNormal.normal());
    if (std::fabs(facing) <= tol.equalVector()) return;  // seen edge-on: no left or right
    // Counter-clockwise as seen from the plane normal: left of travel is towards the centre.
    const double r = facing > 0.0 ? mRadius - distance : mRadius + distance;
    // As in 2-D, an offset that reaches the centre gives an empty list, and otherwise the caller
    // receives a copy to delete.
    if (r <= tol.equalPoint()) return;
    AcGeCircArc3d* off = copy();
    off->mRadius = r;
    offsetCurveList.append(off);
}

AcGeEntity3d& AcGeCircArc3d::transformBy(const AcGeMatrix3d& xfm) {
    // Carry both axes, so a mirror turns the normal over and keeps every point's angle.
    const AcGeVector3d x = mRefVec;
    // Both axes are taken before any member changes, since mNormal and mRefVec are overwritten
    // below.
    const AcGeVector3d y = mNormal.crossProduct(mRefVec);
    const AcGeVector3d tx = xfm * x;
    const AcGeVector3d ty = xfm * y;
    mCenter.transformBy(xfm);
    // The scale is read from one axis, so the transform must scale evenly within the plane for the
    // result to be a circle. A scale of 2 takes radius 3 to 6.
    mRadius *= tx.length();
    mRefVec = tx.normal();
    // Under a mirror that keeps x and turns y over, x cross -y gives the opposite normal, so the
    // start and end angles need no change.
    mNormal = tx.crossProduct(ty).normal();
    return *this;
}
