/*
 * Supplies the arithmetic under the curve and plane classes: angles and direction tests, affine
 * transforms, and planes. Matrices are indexed row first and act on column vectors; points take
 * the translation column, while vectors skip it. Rotation, scaling and mirroring each work out a
 * 3x3 linear part and pass it to one helper that derives the translation holding a chosen point
 * still. Plane tests build on the vector predicates, and the plane-line intersection is handed to
 * the linear entity. One tolerance object is defined here as shared static state.
 */
#include <cmath>

#include "geometry/geom_core.h"
#include "host/geometry.h"

using cadhost::geom::wrapTwoPi;

AcGeTol AcGeContext::gTol;

// ---------------------------------------------------------------------------------------------
// 2-D vectors

double AcGeVector2d::angle() const {
    // The zero vector has no direction and gets the fixed answer 1.5 pi, where atan2 would have
    // given 0.
    if (x == 0.0 && y == 0.0) return 1.5 * AcGe::kPi;
    return wrapTwoPi(std::atan2(y, x));
}

double AcGeVector2d::angleTo(const AcGeVector2d& v) const {
    // Counter-clockwise angle from this vector to v, in [0, 2 pi): from (1,0) to (0,-1) it is 3
    // pi/2. Both atan2 arguments carry the same product of lengths, so neither vector needs to be
    // a unit vector.
    return wrapTwoPi(std::atan2(crossProduct(v), dotProduct(v)));
}

AcGeVector2d& AcGeVector2d::rotateBy(double ang) {
    const double c = std::cos(ang);
    const double s = std::sin(ang);
    // Both arguments are computed before set changes x, so the second one still sees the old
    // value.
    return set(x * c - y * s, x * s + y * c);
}

bool AcGeVector2d::isParallelTo(const AcGeVector2d& v, const AcGeTol& tol) const {
    if (isZeroLength(tol) || v.isZeroLength(tol)) return false;
    // The absolute sine ignores sense, so opposite vectors count as parallel. A zero-length vector
    // is parallel to nothing.
    return std::fabs(normal().crossProduct(v.normal())) <= tol.equalVector();
}

bool AcGeVector2d::isCodirectionalTo(const AcGeVector2d& v, const AcGeTol& tol) const {
    if (isZeroLength(tol) || v.isZeroLength(tol)) return false;
    // Compares unit vectors, so unlike isParallelTo it rejects opposite directions.
    return normal().isEqualTo(v.normal(), tol);
}

bool AcGeVector2d::isPerpendicularTo(const AcGeVector2d& v, const AcGeTol& tol) const {
    if (isZeroLength(tol) || v.isZeroLength(tol)) return false;
    return std::fabs(normal().dotProduct(v.normal())) <= tol.equalVector();
}

// ---------------------------------------------------------------------------------------------
// 3-D vectors

double AcGeVector3d::angleTo(const AcGeVector3d& v) const {
    // Unsigned angle in [0, pi]. atan2 stays accurate near 0 and pi, where an arccosine would lose
    // digits.
    return std::atan2(crossProduct(v).length(), dotProduct(v));
}

double AcGeVector3d::angleTo(const AcGeVector3d& v, const AcGeVector3d& refVector) const {
    const AcGeVector3d c = crossProduct(v);
    const double a = std::atan2(c.length(), dotProduct(v));
    // refVector only picks the side from which the turn is seen. From +X to +Y the angle is pi/2
    // with +Z as reference and 3 pi/2 with -Z. For parallel vectors the cross product vanishes and
    // 0 or pi is returned as it is; wrapping covers a tiny angle whose complement rounds to a full
    // turn.
    return c.dotProduct(refVector) < 0.0 ? wrapTwoPi(AcGe::kTwoPi - a) : a;
}

AcGeVector3d& AcGeVector3d::rotateBy(double ang, const AcGeVector3d& axis) {
    const double len = axis.length();
    // Without an axis there is no rotation, and the vector is left as it is.
    if (len == 0.0) return *this;
    const AcGeVector3d k = axis / len;
    const double c = std::cos(ang);
    const double s = std::sin(ang);
    // Rodrigues' formula: the part along k stays and the part across it turns. It needs k at unit
    // length, and the right side is complete before *this is overwritten.
    return *this = *this * c + k.crossProduct(*this) * s + k * (k.dotProduct(*this) * (1.0 - c));
}

AcGeVector3d AcGeVector3d::perpVector() const {
    // The drawing format's arbitrary-axis rule, so an arc's reference axis matches its
    // entity coordinate system: +Z gives +X, -Z gives -X.
    const AcGeVector3d n = normal();
    // A zero vector has no perpendicular of its own, so +X is returned as a usable default.
    if (n.isZeroLength()) return AcGeVector3d::kXAxis;
    constexpr double kNear = 1.0 / 64.0;
    // Z x n shrinks towards zero as n nears the Z axis, so Y is crossed there instead. The
    // threshold and the order of the factors must stay, or the reference axes would no longer
    // agree with the format's.
    const AcGeVector3d a = (std::fabs(n.x) < kNear && std::fabs(n.y) < kNear) ? kYAxis.crossProduct(n)
                                                                             : kZAxis.crossProduct(n);
    return a.normal();
}

AcGeVector3d AcGeVector3d::orthoProject(const AcGeVector3d& planeNormal) const {
    const AcGeVector3d n = planeNormal.normal();
    // Subtracts the component along n, leaving the part that lies in the plane.
    return *this - n * dotProduct(n);
}

AcGeVector3d& AcGeVector3d::transformBy(const AcGeMatrix3d& m) {
    const double e[3] = {x, y, z};
    double r[3];
    // The translation column is left out on purpose: a direction doesn't change when space is
    // shifted.
    for (int i = 0; i < 3; ++i) r[i] = m.entry[i][0] * e[0] + m.entry[i][1] * e[1] + m.entry[i][2] * e[2];
    return set(r[0], r[1], r[2]);
}

bool AcGeVector3d::isParallelTo(const AcGeVector3d& v, const AcGeTol& tol) const {
    if (isZeroLength(tol) || v.isZeroLength(tol)) return false;
    return normal().crossProduct(v.normal()).length() <= tol.equalVector();
}

bool AcGeVector3d::isCodirectionalTo(const AcGeVector3d& v, const AcGeTol& tol) const {
    if (isZeroLength(tol) || v.isZeroLength(tol)) return false;
    return normal().isEqualTo(v.normal(), tol);
}

bool AcGeVector3d::isPerpendicularTo(const AcGeVector3d& v, const AcGeTol& tol) const {
    if (isZeroLength(tol) || v.isZeroLength(tol)) return false;
    return std::fabs(normal().dotProduct(v.normal())) <= tol.equalVector();
}

// ---------------------------------------------------------------------------------------------
// 3-D points

AcGePoint3d& AcGePoint3d::transformBy(const AcGeMatrix3d& m) {
    const double e[3] = {x, y, z};
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = m.entry[i][0] * e[0] + m.entry[i][1] * e[1] + m.entry[i][2] * e[2] + m.entry[i][3];
    return set(r[0], r[1], r[2]);
}

AcGePoint3d AcGePoint3d::orthoProject(const AcGePlane& plane) const { return plane.closestPointTo(*this); }

// ---------------------------------------------------------------------------------------------
// Matrix

AcGeMatrix3d& AcGeMatrix3d::setToIdentity() {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) entry[i][j] = i == j ? 1.0 : 0.0;
    return *this;
}

AcGeMatrix3d& AcGeMatrix3d::setToTranslation(const AcGeVector3d& v) {
    setToIdentity();
    entry[0][3] = v.x;
    entry[1][3] = v.y;
    entry[2][3] = v.z;
    return *this;
}

namespace {

// Fills the linear part with l and sets the translation so that 'fixed' stays in place.
void setLinearAbout(AcGeMatrix3d& m, const double l[3][3], const AcGePoint3d& fixed) {
    m.setToIdentity();
    const double f[3] = {fixed.x, fixed.y, fixed.z};
    for (int i = 0; i < 3; ++i) {
        // The translation is fixed - l * fixed. For scaling by 2 about (1,0,0) the x part is 1 - 2
        // = -1, so x becomes 2x - 1 and 1 maps to 1.
        double t = f[i];
        for (int j = 0; j < 3; ++j) {
            m.entry[i][j] = l[i][j];
            t -= l[i][j] * f[j];
        }
        m.entry[i][3] = t;
    }
}

}  // namespace

AcGeMatrix3d& AcGeMatrix3d::setToRotation(double ang, const AcGeVector3d& axis, const AcGePoint3d& center) {
    double l[3][3];
    // The columns of a rotation are the images of the three axes. Each constant is copied first
    // because rotateBy changes its object. A zero axis leaves all three as they are, which gives
    // the identity.
    const AcGeVector3d cols[3] = {AcGeVector3d(AcGeVector3d::kXAxis).rotateBy(ang, axis),
                                  AcGeVector3d(AcGeVector3d::kYAxis).rotateBy(ang, axis),
                                  AcGeVector3d(AcGeVector3d::kZAxis).rotateBy(ang, axis)};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) l[i][j] = cols[j][static_cast<unsigned>(i)];
    setLinearAbout(*this, l, center);
    return *this;
}

AcGeMatrix3d& AcGeMatrix3d::setToScaling(double scale, const AcGePoint3d& center) {
    const double l[3][3] = {{scale, 0, 0}, {0, scale, 0}, {0, 0, scale}};
    setLinearAbout(*this, l, center);
    return *this;
}

AcGeMatrix3d& AcGeMatrix3d::setToMirroring(const AcGePlane& plane) {
    const AcGeVector3d n = plane.normal().normal();
    const double nv[3] = {n.x, n.y, n.z};
    double l[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) l[i][j] = (i == j ? 1.0 : 0.0) - 2.0 * nv[i] * nv[j];
    setLinearAbout(*this, l, plane.pointOnPlane());
    return *this;
}

// Mirroring in a point reverses all three axes about it, which is scaling by -1. The determinant
// is then -1, so isMirroring is true.
AcGeMatrix3d& AcGeMatrix3d::setToMirroring(const AcGePoint3d& point) { return setToScaling(-1.0, point); }

AcGeMatrix3d& AcGeMatrix3d::setToMirroring(const AcGeLine3d& line) {
    const AcGeVector3d k = line.direction().normal();
    const double kv[3] = {k.x, k.y, k.z};
    double l[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) l[i][j] = 2.0 * kv[i] * kv[j] - (i == j ? 1.0 : 0.0);
    setLinearAbout(*this, l, line.pointOnLine());
    return *this;
}

// The setter returns a reference to the temporary, and returning by value copies the matrix out
// before the temporary ends.
AcGeMatrix3d AcGeMatrix3d::translation(const AcGeVector3d& v) { return AcGeMatrix3d().setToTranslation(v); }
AcGeMatrix3d AcGeMatrix3d::rotation(double ang, const AcGeVector3d& axis, const AcGePoint3d& center) {
    return AcGeMatrix3d().setToRotation(ang, axis, center);
}
AcGeMatrix3d AcGeMatrix3d::scaling(double scale, const AcGePoint3d& center) {
    return AcGeMatrix3d().setToScaling(scale, center);
}
AcGeMatrix3d AcGeMatrix3d::mirroring(const AcGePlane& plane) { return AcGeMatrix3d().setToMirroring(plane); }
AcGeMatrix3d AcGeMatrix3d::mirroring(const AcGePoint3d& point) { return AcGeMatrix3d().setToMirroring(point); }
AcGeMatrix3d AcGeMatrix3d::mirroring(const AcGeLine3d& line) { return AcGeMatrix3d().setToMirroring(line); }

// The product applies m first and this matrix second. It is built in a separate object, so either
// operand may also be the target of the assignment, as in preMultBy and postMultBy.
AcGeMatrix3d AcGeMatrix3d::operator*(const AcGeMatrix3d& m) const {
    AcGeMatrix3d r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k) s += entry[i][k] * m.entry[k][j];
            r.entry[i][j] = s;
        }
    return r;
}

// left takes effect after the transform already held; postMultBy puts the new one before it.
AcGeMatrix3d& AcGeMatrix3d::preMultBy(const AcGeMatrix3d& left) { return *this = left * *this; }
AcGeMatrix3d& AcGeMatrix3d::postMultBy(const AcGeMatrix3d& right) { return *this = *this * right; }

double AcGeMatrix3d::det() const {
    // Affine matrices only: the determinant of the linear part.
    const auto& a = entry;
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

AcGeMatrix3d AcGeMatrix3d::inverse() const {
    const double d = det();
    AcGeMatrix3d r;
    // Only an exactly zero determinant is refused. The caller then gets a default-constructed
    // matrix with no error signal, so det() has to be checked where that matters.
    if (d == 0.0) return r;
    const auto& a = entry;
    double inv[3][3];
    // Cofactors, transposed and divided by the determinant.
    inv[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) / d;
    inv[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / d;
    inv[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / d;
    inv[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) / d;
    inv[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / d;
    inv[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / d;
    inv[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) / d;
    inv[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / d;
    inv[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / d;
    for (int i = 0; i < 3; ++i) {
        double t = 0.0;
        for (int j = 0; j < 3; ++j) {
            r.entry[i][j] = inv[i][j];
            // The inverse translation is -inv * t. Scaling by 2 with a shift of 6 is undone by
            // scaling by 0.5 with a shift of -3.
            t -= inv[i][j] * a[j][3];
        }
        r.entry[i][3] = t;
    }
    return r;
}

bool AcGeMatrix3d::isEqualTo(const AcGeMatrix3d& m, const AcGeTol& tol) const {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::fabs(entry[i][j] - m.entry[i][j]) > tol.equalVector()) return false;
    return true;
}

bool AcGeMatrix3d::isMirroring() const { return det() < 0.0; }

// Returns the longest image of a unit axis. For uneven scaling that is the largest of the three
// axis factors, and a mirror's sign is lost.
double AcGeMatrix3d::scale() const {
    double best = 0.0;
    for (int j = 0; j < 3; ++j) {
        const double len = std::sqrt(entry[0][j] * entry[0][j] + entry[1][j] * entry[1][j] + entry[2][j] * entry[2][j]);
        if (len > best) best = len;
    }
    return best;
}

// ---------------------------------------------------------------------------------------------
// Planes

const AcGePlane AcGePlane::kXYPlane(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1));
const AcGePlane AcGePlane::kYZPlane(AcGePoint3d(0, 0, 0), AcGeVector3d(1, 0, 0));
const AcGePlane AcGePlane::kZXPlane(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 1, 0));

// The order of the points sets the side the normal faces: pntU along +X and pntV along +Y from org
// give +Z. Three points on one line leave a zero normal vector.
AcGePlane::AcGePlane(const AcGePoint3d& pntU, const AcGePoint3d& org, const AcGePoint3d& pntV)
    : AcGePlanarEnt(org, (pntU - org).crossProduct(pntV - org)) {}

AcGePlane& AcGePlane::set(const AcGePoint3d& origin, const AcGeVector3d& nrm) {
    mOrigin = origin;
    // Stored at unit length, because the line-plane test compares its dot product with a tolerance
    // scaled only by the line's length.
    mNormal = nrm.normal();
    return *this;
}

bool AcGePlanarEnt::isParallelTo(const AcGeLinearEnt3d& line, const AcGeTol& tol) const {
    // A line is parallel to a plane when it is square to the normal, so a line lying in the plane
    // also qualifies.
    return line.direction().isPerpendicularTo(mNormal, tol);
}

bool AcGePlanarEnt::isCoplanarTo(const AcGePlanarEnt& plane, const AcGeTol& tol) const {
    // Planes facing opposite ways still count as coplanar, since isParallelTo ignores sense.
    return mNormal.isParallelTo(plane.normal(), tol) && plane.isOn(mOrigin, tol);
}

bool AcGePlanarEnt::intersectWith(const AcGeLinearEnt3d& line, AcGePoint3d& pnt, const AcGeTol& tol) const {
    return line.intersectWith(*this, pnt, tol);
}

AcGeEntity3d& AcGePlanarEnt::transformBy(const AcGeMatrix3d& xfm) {
    // Carry two in-plane directions so that mirrors and shears keep the plane right.
    const AcGeVector3d a = mNormal.perpVector();
    // a, b and the normal form a right-handed set, so a x b points along the normal and the mapped
    // pair gives the new one in the same sense. Mirroring in the XY plane leaves +X and +Y alone
    // and keeps a +Z normal at +Z, where mapping the normal itself would give -Z.
    const AcGeVector3d b = mNormal.crossProduct(a);
    const AcGeVector3d ta = xfm * a;
    const AcGeVector3d tb = xfm * b;
    mOrigin.transformBy(xfm);
    const AcGeVector3d n = ta.crossProduct(tb).normal();
    // A transform that flattens the plane to a line or point yields no usable cross product, so
    // the old normal is kept while the origin still moves.
    if (!n.isZeroLength()) mNormal = n;
    return *this;
}
