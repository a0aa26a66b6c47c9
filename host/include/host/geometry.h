// Geometry class library of the stand-in host: tolerances, points, vectors, matrices, planes,
// lines, segments, rays and circular arcs in 2-D and 3-D. Small value types are inline here;
// curve algorithms live in host/src/geometry/. The rules that callers rely on (tolerances,
// intersection order, offset side) are listed in host/README.md under "Geometry".
#pragma once

#include <cmath>

#include "host/acarray.h"
#include "host/core.h"

// Supplies the value arithmetic and the curve and plane classes that geometric queries build on.
// Points and vectors are plain doubles combined by inline operators, and matrices move them
// through transformBy. Curves are reached through a virtual interface: getInterval gives the
// parameter range, evalPoint turns a parameter into a point and paramOf goes back, with each
// concrete curve answering from a few stored fields. Comparisons called without a tolerance read
// the shared AcGeContext::gTol, so changing it changes their results. The types refer to one
// another, hence the forward declarations and the few inline bodies placed after the classes they
// need.
class AcGePoint2d;
class AcGePoint3d;
class AcGeVector2d;
class AcGeVector3d;
class AcGeMatrix3d;
class AcGePlanarEnt;
class AcGePlane;
class AcGeCurve2d;
class AcGeCurve3d;
class AcGeLinearEnt2d;
class AcGeLinearEnt3d;
class AcGeLine2d;
class AcGeLine3d;
class AcGeLineSeg2d;
class AcGeLineSeg3d;
class AcGeRay2d;
class AcGeRay3d;
class AcGeCircArc2d;
class AcGeCircArc3d;

namespace AcGe {
// Values follow the order of the list, starting at 0, so an entry inserted in the middle renumbers
// those after it. The concrete classes below return ids such as kLine2d or kPlane from type(),
// while ids such as kCurve2d match abstract bases that leave type() undefined.
enum EntityId : int {
    kEntity2d,
    kEntity3d,
    kPointEnt2d,
    kPointEnt3d,
    kCurve2d,
    kCurve3d,
    kLinearEnt2d,
    kLine2d,
    kLineSeg2d,
    kRay2d,
    kCircArc2d,
    kLinearEnt3d,
    kLine3d,
    kLineSeg3d,
    kRay3d,
    kCircArc3d,
    kSurface,
    kPlanarEnt,
    kPlane,
};

// How getTrimmedOffset joins offset pieces; with the single curves offset here nothing is joined.
enum OffsetCrvExtType : int { kFillet = 0, kChamfer = 1, kExtend = 2 };

constexpr double kPi = 3.14159265358979323846;
// Also the default end angle of both arc classes, which is why an arc built without angles is a
// full circle.
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kHalfPi = 0.5 * kPi;
}  // namespace AcGe

// Absolute tolerances: two points are equal when their distance is at most equalPoint(),
// two vectors when the length of their difference is at most equalVector().
class AcGeTol {
public:
    AcGeTol() = default;
    // Both arguments are doubles, so swapping them compiles: the point tolerance comes first.
    // Neither is checked, and a negative tolerance makes the equality tests fail even for
    // identical values, because a distance of 0 is then greater than the limit.
    AcGeTol(double pointTol, double vectorTol) : mPoint(pointTol), mVector(vectorTol) {}
    double equalPoint() const { return mPoint; }
    double equalVector() const { return mVector; }
    void setEqualPoint(double val) { mPoint = val; }
    void setEqualVector(double val) { mVector = val; }

private:
    // Compared against a distance with <=. By default (0, 0) and (0, 5e-11) are the same point,
    // while (0, 0) and (0, 2e-10) are not.
    double mPoint = 1e-10;
    // Besides vector equality, this is the limit for isZeroLength, isUnitLength and normal(). With
    // the default, a vector of length 1e-13 counts as zero and has no direction.
    double mVector = 1e-12;
};

// Holds the tolerance that the default arguments below refer to. A default argument is evaluated
// at each call, so a new value applies from the next call on, and operator==, which has no room
// for a tolerance argument, depends on it entirely.
struct CADHOST_API AcGeContext {
    // One mutable object shared by all users of the library. Code that changes it for a single
    // calculation has to put the old value back, or later comparisons elsewhere use the new limits
    // too.
    static AcGeTol gTol;
};

// ---------------------------------------------------------------------------------------------
// 2-D vector and point

class CADHOST_API AcGeVector2d {
public:
    double x = 0.0;
    double y = 0.0;

    // Only declared here because the class is still incomplete inside its own body; the value is
    // given further down, once the type is complete.
    static const AcGeVector2d kIdentity;  // the zero vector
    static const AcGeVector2d kXAxis;
    static const AcGeVector2d kYAxis;

    constexpr AcGeVector2d() = default;
    constexpr AcGeVector2d(double xx, double yy) : x(xx), y(yy) {}

    AcGeVector2d& set(double xx, double yy) { x = xx; y = yy; return *this; }
    // The index is not range checked: 0 gives x and anything else gives y, so v[5] reads y rather
    // than failing.
    double operator[](unsigned i) const { return i == 0 ? x : y; }
    double& operator[](unsigned i) { return i == 0 ? x : y; }

    AcGeVector2d operator+(const AcGeVector2d& v) const { return {x + v.x, y + v.y}; }
    AcGeVector2d operator-(const AcGeVector2d& v) const { return {x - v.x, y - v.y}; }
    AcGeVector2d operator-() const { return {-x, -y}; }
    AcGeVector2d operator*(double s) const { return {x * s, y * s}; }
    // There is no test for a zero divisor, which in IEEE arithmetic puts infinities or NaN in the
    // result. To get a unit vector use normal(), which checks the length before it divides.
    AcGeVector2d operator/(double s) const { return {x / s, y / s}; }
    AcGeVector2d& operator+=(const AcGeVector2d& v) { x += v.x; y += v.y; return *this; }
    AcGeVector2d& operator-=(const AcGeVector2d& v) { x -= v.x; y -= v.y; return *this; }
    AcGeVector2d& operator*=(double s) { x *= s; y *= s; return *this; }
    AcGeVector2d& operator/=(double s) { x /= s; y /= s; return *this; }

    // hypot avoids overflow in the intermediate squares: (1e200, 0) still has length 1e200,
    // although lengthSqrd() overflows to infinity for it.
    double length() const { return std::hypot(x, y); }
    // Saves the square root when lengths are only compared, but the limit must then be squared as
    // well: (3, 4) gives 25 here and 5 from length().
    double lengthSqrd() const { return x * x + y * y; }
    // The sign tells how the directions lie: positive below a right angle, zero at one and
    // negative beyond. For example (1, 0) with (-2, 3) gives -2.
    double dotProduct(const AcGeVector2d& v) const { return x * v.x + y * v.y; }
    // z of the 3-D cross product: positive when v lies counter-clockwise of this.
    double crossProduct(const AcGeVector2d& v) const { return x * v.y - y * v.x; }

    // Measures the length of the difference, not each component on its own, so small deviations in
    // x and y add up. A NaN component makes the comparison false, and operator!= then answers
    // true.
    bool isEqualTo(const AcGeVector2d& v, const AcGeTol& tol = AcGeContext::gTol) const {
        return (*this - v).length() <= tol.equalVector();
    }
    // Equality within a tolerance is not transitive: a can equal b and b equal c while a and c
    // differ. Don't use it where exact equivalence is needed, such as for hash keys or as part of
    // a sort order.
    bool operator==(const AcGeVector2d& v) const { return isEqualTo(v); }
    bool operator!=(const AcGeVector2d& v) const { return !isEqualTo(v); }

    bool isZeroLength(const AcGeTol& tol = AcGeContext::gTol) const { return length() <= tol.equalVector(); }
    bool isUnitLength(const AcGeTol& tol = AcGeContext::gTol) const {
        return std::fabs(length() - 1.0) <= tol.equalVector();
    }
    // Divides by the length, so (3, 4) becomes (0.6, 0.8). A vector no longer than the vector
    // tolerance yields the zero vector instead, and callers that need a real direction must test
    // the result for that.
    AcGeVector2d normal(const AcGeTol& tol = AcGeContext::gTol) const {
        const double len = length();
        // Uses the same limit and the same <= as isZeroLength, so the two agree on which vectors
        // have no direction when they are given the same tolerance.
        return len <= tol.equalVector() ? AcGeVector2d() : AcGeVector2d(x / len, y / len);
    }
    // Works in place and follows normal(): a vector that is too short is overwritten with exact
    // zeros, not left as it was.
    AcGeVector2d& normalize(const AcGeTol& tol = AcGeContext::gTol) { return *this = normal(tol); }
    // Changes this vector and returns it, unlike unary minus, which leaves its operand alone and
    // returns a new value.
    AcGeVector2d& negate() { x = -x; y = -y; return *this; }
    // Swapping the components and negating one needs no trigonometry and keeps the length exactly.
    // (3, 4) becomes (-4, 3), and the dot product of the two is -12 + 12 = 0.
    AcGeVector2d perpVector() const { return {-y, x}; }  // turned a quarter counter-clockwise

    // Direction from +X, 0 <= angle < 2 pi; the zero vector answers 3 pi / 2.
    double angle() const;
    // Counter-clockwise angle from this to v, 0 <= angle < 2 pi.
    double angleTo(const AcGeVector2d& v) const;
    // Takes radians and turns this vector itself; AcGePoint2d::rotateBy relies on that when it
    // turns its local offset and ignores the return value.
    AcGeVector2d& rotateBy(double angle);  // counter-clockwise

    bool isParallelTo(const AcGeVector2d& v, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isCodirectionalTo(const AcGeVector2d& v, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isPerpendicularTo(const AcGeVector2d& v, const AcGeTol& tol = AcGeContext::gTol) const;

    // Cannot have its body here because AcGeVector3d is only forward declared at this point; the
    // definition follows the 3-D classes.
    inline AcGeVector3d convert3d(double zz = 0.0) const;
};

// Allows the factor on the left, as in 2.0 * v, which a member operator cannot provide. It
// forwards to the member so there is a single formula.
inline AcGeVector2d operator*(double s, const AcGeVector2d& v) { return v * s; }

// A position, kept apart from AcGeVector2d so that the compiler checks the arithmetic: point minus
// point is a vector, point plus or minus vector is a point, and adding two points does not
// compile. Use asVector() where a position is really meant as an offset from the origin.
class CADHOST_API AcGePoint2d {
public:
    double x = 0.0;
    double y = 0.0;

    static const AcGePoint2d kOrigin;

    constexpr AcGePoint2d() = default;
    constexpr AcGePoint2d(double xx, double yy) : x(xx), y(yy) {}

    AcGePoint2d& set(double xx, double yy) { x = xx; y = yy; return *this; }
    double operator[](unsigned i) const { return i == 0 ? x : y; }
    double& operator[](unsigned i) { return i == 0 ? x : y; }

    AcGePoint2d operator+(const AcGeVector2d& v) const { return {x + v.x, y + v.y}; }
    AcGePoint2d operator-(const AcGeVector2d& v) const { return {x - v.x, y - v.y}; }
    // Points from p to this point: (5, 5) - (2, 1) is (3, 4). Swapping the operands reverses the
    // direction.
    AcGeVector2d operator-(const AcGePoint2d& p) const { return {x - p.x, y - p.y}; }
    AcGePoint2d& operator+=(const AcGeVector2d& v) { x += v.x; y += v.y; return *this; }
    AcGePoint2d& operator-=(const AcGeVector2d& v) { x -= v.x; y -= v.y; return *this; }
    // Scales the coordinates, which means scaling about the origin; scaleBy takes another centre.
    AcGePoint2d operator*(double s) const { return {x * s, y * s}; }
    AcGePoint2d operator/(double s) const { return {x / s, y / s}; }

    AcGeVector2d asVector() const { return {x, y}; }
    double distanceTo(const AcGePoint2d& p) const { return std::hypot(x - p.x, y - p.y); }
    // Judges by equalPoint(), which by default is a hundred times wider than the equalVector()
    // limit. Two points can therefore be equal while their difference is not a zero-length vector.
    bool isEqualTo(const AcGePoint2d& p, const AcGeTol& tol = AcGeContext::gTol) const {
        return distanceTo(p) <= tol.equalPoint();
    }
    bool operator==(const AcGePoint2d& p) const { return isEqualTo(p); }
    bool operator!=(const AcGePoint2d& p) const { return !isEqualTo(p); }

    // Counter-clockwise about wrtPoint.
    AcGePoint2d& rotateBy(double angle, const AcGePoint2d& wrtPoint = AcGePoint2d(0.0, 0.0)) {
        // Rotation is defined for offsets, so the centre is subtracted, the offset turned and the
        // centre added back. Turning (2, 1) by a quarter about (1, 1) goes from offset (1, 0) to
        // (0, 1) and ends at (1, 2).
        AcGeVector2d v = *this - wrtPoint;
        v.rotateBy(angle);
        return *this = wrtPoint + v;
    }
    AcGePoint2d& scaleBy(double s, const AcGePoint2d& wrtPoint = AcGePoint2d(0.0, 0.0)) {
        // The centre stays fixed and the offset from it is multiplied: (3, 1) about (1, 1) with s
        // = 2 has offset (2, 0), which becomes (4, 0) and gives (5, 1). A factor of 0 moves the
        // point onto the centre, and a negative one carries it to the opposite side.
        return *this = wrtPoint + (*this - wrtPoint) * s;
    }

    inline AcGePoint3d convert3d(double zz = 0.0) const;
};

inline AcGePoint2d operator*(double s, const AcGePoint2d& p) { return p * s; }

// ---------------------------------------------------------------------------------------------
// 3-D vector and point

class CADHOST_API AcGeVector3d {
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    static const AcGeVector3d kIdentity;  // the zero vector
    static const AcGeVector3d kXAxis;
    static const AcGeVector3d kYAxis;
    static const AcGeVector3d kZAxis;

    constexpr AcGeVector3d() = default;
    constexpr AcGeVector3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}
    // Explicit, so a 2-D vector does not slip into a 3-D call unnoticed; the caller has to ask for
    // the conversion and may choose z.
    constexpr explicit AcGeVector3d(const AcGeVector2d& v, double zz = 0.0) : x(v.x), y(v.y), z(zz) {}

    AcGeVector3d& set(double xx, double yy, double zz) { x = xx; y = yy; z = zz; return *this; }
    double operator[](unsigned i) const { return i == 0 ? x : (i == 1 ? y : z); }
    // Index 0 is x, 1 is y, and any other index refers to z without a range check, so writing v[3]
    // overwrites z.
    double& operator[](unsigned i) { return i == 0 ? x : (i == 1 ? y : z); }

    AcGeVector3d operator+(const AcGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    AcGeVector3d operator-(const AcGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    AcGeVector3d operator-() const { return {-x, -y, -z}; }
    AcGeVector3d operator*(double s) const { return {x * s, y * s, z * s}; }
    AcGeVector3d operator/(double s) const { return {x / s, y / s, z / s}; }
    AcGeVector3d& operator+=(const AcGeVector3d& v) { x += v.x; y += v.y; z += v.z; return *this; }
    AcGeVector3d& operator-=(const AcGeVector3d& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    AcGeVector3d& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
    AcGeVector3d& operator/=(double s) { x /= s; y /= s; z /= s; return *this; }

    // Unlike the 2-D version this goes through the sum of squares, so components beyond roughly
    // 1e154 overflow to infinity here.
    double length() const { return std::sqrt(lengthSqrd()); }
    double lengthSqrd() const { return x * x + y * y + z * z; }
    double dotProduct(const AcGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
    // Right-handed: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), and swapping the operands flips the
    // sign. The result is perpendicular to both inputs, and it is the zero vector when they are
    // parallel or one of them is zero.
    AcGeVector3d crossProduct(const AcGeVector3d& v) const {
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }

    bool isEqualTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const {
        return (*this - v).length() <= tol.equalVector();
    }
    bool operator==(const AcGeVector3d& v) const { return isEqualTo(v); }
    bool operator!=(const AcGeVector3d& v) const { return !isEqualTo(v); }

    bool isZeroLength(const AcGeTol& tol = AcGeContext::gTol) const { return length() <= tol.equalVector(); }
    bool isUnitLength(const AcGeTol& tol = AcGeContext::gTol) const {
        return std::fabs(length() - 1.0) <= tol.equalVector();
    }
    // Returns the zero vector when the length is within the vector tolerance. AcGePlanarEnt stores
    // this result as its normal, so a direction that is too short becomes a zero normal there.
    AcGeVector3d normal(const AcGeTol& tol = AcGeContext::gTol) const {
        const double len = length();
        return len <= tol.equalVector() ? AcGeVector3d() : AcGeVector3d(x / len, y / len, z / len);
    }
    AcGeVector3d& normalize(const AcGeTol& tol = AcGeContext::gTol) { return *this = normal(tol); }
    AcGeVector3d& negate() { x = -x; y = -y; z = -z; return *this; }

    // Unsigned angle between the two directions, 0 to pi.
    double angleTo(const AcGeVector3d& v) const;
    // Angle from this to v counter-clockwise about refVector, 0 <= angle < 2 pi.
    double angleTo(const AcGeVector3d& v, const AcGeVector3d& refVector) const;
    // Right-handed (counter-clockwise looking against axis) turn.
    AcGeVector3d& rotateBy(double angle, const AcGeVector3d& axis);
    // Some unit vector perpendicular to this (for +-Z: +X).
    AcGeVector3d perpVector() const;
    // Component of this lying in the plane with the given normal.
    AcGeVector3d orthoProject(const AcGeVector3d& planeNormal) const;
    // Changes this vector in place. The matrix * vector operator further down calls it on a copy
    // when the original must be kept.
    AcGeVector3d& transformBy(const AcGeMatrix3d& mat);

    bool isParallelTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isCodirectionalTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isPerpendicularTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const;

    AcGeVector2d convert2d() const { return {x, y}; }  // drops z
};

inline AcGeVector3d operator*(double s, const AcGeVector3d& v) { return v * s; }

// The 3-D position type, with the same split between points and vectors as in 2-D. The coordinates
// are public and unchecked, so there is no invariant to keep when one of them is assigned
// directly.
class CADHOST_API AcGePoint3d {
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    static const AcGePoint3d kOrigin;

    constexpr AcGePoint3d() = default;
    constexpr AcGePoint3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}
    // Explicit for the same reason as the 3-D vector's: placing a 2-D point at a certain height
    // should be visible in the calling code.
    constexpr explicit AcGePoint3d(const AcGePoint2d& p, double zz = 0.0) : x(p.x), y(p.y), z(zz) {}

    AcGePoint3d& set(double xx, double yy, double zz) { x = xx; y = yy; z = zz; return *this; }
    double operator[](unsigned i) const { return i == 0 ? x : (i == 1 ? y : z); }
    double& operator[](unsigned i) { return i == 0 ? x : (i == 1 ? y : z); }

    AcGePoint3d operator+(const AcGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    AcGePoint3d operator-(const AcGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    AcGeVector3d operator-(const AcGePoint3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
    AcGePoint3d& operator+=(const AcGeVector3d& v) { x += v.x; y += v.y; z += v.z; return *this; }
    AcGePoint3d& operator-=(const AcGeVector3d& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    AcGePoint3d operator*(double s) const { return {x * s, y * s, z * s}; }
    AcGePoint3d operator/(double s) const { return {x / s, y / s, z / s}; }

    AcGeVector3d asVector() const { return {x, y, z}; }
    // Takes the length of the difference vector, so it shares that function's overflow range and
    // is the same in both directions.
    double distanceTo(const AcGePoint3d& p) const { return (*this - p).length(); }
    bool isEqualTo(const AcGePoint3d& p, const AcGeTol& tol = AcGeContext::gTol) const {
        return distanceTo(p) <= tol.equalPoint();
    }
    bool operator==(const AcGePoint3d& p) const { return isEqualTo(p); }
    bool operator!=(const AcGePoint3d& p) const { return !isEqualTo(p); }

    // Right-handed turn about the axis through wrtPoint.
    AcGePoint3d& rotateBy(double angle, const AcGeVector3d& axis = AcGeVector3d::kZAxis,
                          const AcGePoint3d& wrtPoint = AcGePoint3d(0.0, 0.0, 0.0)) {
        // Same three steps as in 2-D: take the offset from the centre, turn it about the axis, add
        // the centre back. With the defaults, a quarter turn takes (1, 0, 5) to (0, 1, 5), since z
        // lies along the axis and does not change.
        AcGeVector3d v = *this - wrtPoint;
        v.rotateBy(angle, axis);
        return *this = wrtPoint + v;
    }
    AcGePoint3d& scaleBy(double s, const AcGePoint3d& wrtPoint = AcGePoint3d(0.0, 0.0, 0.0)) {
        // The right side is computed completely before the assignment, so passing this same point
        // as the centre is allowed and leaves it where it is.
        return *this = wrtPoint + (*this - wrtPoint) * s;
    }
    AcGePoint3d& transformBy(const AcGeMatrix3d& mat);
    // Foot of the perpendicular on the plane.
    AcGePoint3d orthoProject(const AcGePlane& plane) const;

    AcGePoint2d convert2d() const { return {x, y}; }  // drops z
};

inline AcGePoint3d operator*(double s, const AcGePoint3d& p) { return p * s; }

// Both dimensions are complete types from here on, which the braced return value requires.
inline AcGeVector3d AcGeVector2d::convert3d(double zz) const { return {x, y, zz}; }
inline AcGePoint3d AcGePoint2d::convert3d(double zz) const { return {x, y, zz}; }

// An inline variable may be defined in a header included by many sources, and they all share one
// object. The constexpr constructors let these constants be set at compile time, so they already
// hold their values when other static objects are being constructed.
inline const AcGeVector2d AcGeVector2d::kIdentity{0.0, 0.0};
inline const AcGeVector2d AcGeVector2d::kXAxis{1.0, 0.0};
inline const AcGeVector2d AcGeVector2d::kYAxis{0.0, 1.0};
inline const AcGePoint2d AcGePoint2d::kOrigin{0.0, 0.0};
inline const AcGeVector3d AcGeVector3d::kIdentity{0.0, 0.0, 0.0};
inline const AcGeVector3d AcGeVector3d::kXAxis{1.0, 0.0, 0.0};
inline const AcGeVector3d AcGeVector3d::kYAxis{0.0, 1.0, 0.0};
inline const AcGeVector3d AcGeVector3d::kZAxis{0.0, 0.0, 1.0};
inline const AcGePoint3d AcGePoint3d::kOrigin{0.0, 0.0, 0.0};

using AcGePoint2dArray = AcArray<AcGePoint2d>;
using AcGePoint3dArray = AcArray<AcGePoint3d>;
using AcGeVector2dArray = AcArray<AcGeVector2d>;
using AcGeVector3dArray = AcArray<AcGeVector3d>;
using AcGeDoubleArray = AcArray<double>;
using AcGeIntArray = AcArray<int>;
using AcGeVoidPointerArray = AcArray<void*>;
using AcGeCurve2dPtrArray = AcArray<AcGeCurve2d*>;
using AcGeCurve3dPtrArray = AcArray<AcGeCurve3d*>;

// ---------------------------------------------------------------------------------------------
// Interval and matrix

class AcGeInterval {
public:
    // Leaves both flags false. The stored numbers are 0 but mean nothing until a bound is set.
    AcGeInterval() = default;  // unbounded
    AcGeInterval(double lower, double upper) { set(lower, upper); }
    // The order of the bounds is not checked. With lower greater than upper, length() is negative,
    // and contains() rejects every value unless the gap is within its tolerance.
    AcGeInterval& set(double lower, double upper) {
        mLower = lower; mUpper = upper; mBoundedBelow = mBoundedAbove = true;
        return *this;
    }
    // Clears only the flags and leaves the old numbers in place, so lowerBound() and upperBound()
    // may still return the values of an earlier interval. Infinite lines use this overload to
    // report their range.
    AcGeInterval& set() { mBoundedBelow = mBoundedAbove = false; return *this; }
    // Bounded on one side only: below when boundedBelow, else above.
    AcGeInterval& set(bool boundedBelow, double bound) {
        // Both numbers receive the bound, but only the flagged side counts: set(true, 0.0) is 0
        // and upwards, although upperBound() also returns 0. The type of the first argument
        // selects the overload, so write 0.0 and not 0 when two bounds are meant; an int there
        // fits bool and double equally well and makes the call ambiguous.
        mLower = mUpper = bound; mBoundedBelow = boundedBelow; mBoundedAbove = !boundedBelow;
        return *this;
    }
    // Meaningful only when isBoundedBelow() is true; the same goes for upperBound() and
    // isBoundedAbove().
    double lowerBound() const { return mLower; }
    double upperBound() const { return mUpper; }
    bool isBoundedBelow() const { return mBoundedBelow; }
    bool isBoundedAbove() const { return mBoundedAbove; }
    bool isBounded() const { return mBoundedBelow && mBoundedAbove; }
    // The -1 marks an unbounded interval and must be tested before the result is used in a sum. It
    // cannot be confused with a real length as long as the bounds are in order.
    double length() const { return isBounded() ? mUpper - mLower : -1.0; }
    // The tolerance widens the bounded ends and is in parameter units, not distance. On 0..1 the
    // value 1 + 5e-13 is accepted and 1.001 is not; on a segment 1000 long, the default therefore
    // allows about 1e-9 of length past the end.
    bool contains(double val, double tol = 1e-12) const {
        // A side without a bound passes before its number is looked at, which is what keeps a
        // leftover bound from having any effect.
        return (!mBoundedBelow || val >= mLower - tol) && (!mBoundedAbove || val <= mUpper + tol);
    }

private:
    double mLower = 0.0;
    double mUpper = 0.0;
    bool mBoundedBelow = false;
    bool mBoundedAbove = false;
};

// Affine 4x4 matrix acting on column vectors: p' = M * p.
class CADHOST_API AcGeMatrix3d {
public:
    // The row comes first. Since points are column vectors, the linear part is in rows and columns
    // 0 to 2, and the translation is in column 3: entry[0][3] is the shift along x.
    double entry[4][4];

    static const AcGeMatrix3d kIdentity;

    // Starts as the identity rather than zeros, so a default matrix leaves geometry unchanged and
    // can begin a chain of products.
    constexpr AcGeMatrix3d() : entry{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}} {}  // identity

    AcGeMatrix3d& setToIdentity();
    AcGeMatrix3d& setToTranslation(const AcGeVector3d& v);
    // Right-handed turn by angle about the axis through center.
    AcGeMatrix3d& setToRotation(double angle, const AcGeVector3d& axis = AcGeVector3d::kZAxis,
                                const AcGePoint3d& center = AcGePoint3d::kOrigin);
    AcGeMatrix3d& setToScaling(double scale, const AcGePoint3d& center = AcGePoint3d::kOrigin);
    AcGeMatrix3d& setToMirroring(const AcGePlane& plane);
    AcGeMatrix3d& setToMirroring(const AcGePoint3d& point);
    // Reflection in the line (a half turn about it).
    AcGeMatrix3d& setToMirroring(const AcGeLine3d& line);

    // The static functions return a new matrix and suit expressions, while the setTo functions
    // overwrite an existing one. AcGeEntity3d builds its translate, rotate and mirror calls on
    // these.
    static AcGeMatrix3d translation(const AcGeVector3d& v);
    static AcGeMatrix3d rotation(double angle, const AcGeVector3d& axis = AcGeVector3d::kZAxis,
                                 const AcGePoint3d& center = AcGePoint3d::kOrigin);
    static AcGeMatrix3d scaling(double scale, const AcGePoint3d& center = AcGePoint3d::kOrigin);
    static AcGeMatrix3d mirroring(const AcGePlane& plane);
    static AcGeMatrix3d mirroring(const AcGePoint3d& point);
    static AcGeMatrix3d mirroring(const AcGeLine3d& line);

    // Order matters. A translation by (1, 0, 0) times a quarter turn about Z sends (1, 0, 0) first
    // to (0, 1, 0) and then to (1, 1, 0); with the factors swapped, the same point goes to (2, 0,
    // 0) and then to (0, 2, 0).
    AcGeMatrix3d operator*(const AcGeMatrix3d& m) const;  // this applied after m
    AcGeMatrix3d& preMultBy(const AcGeMatrix3d& left);
    AcGeMatrix3d& postMultBy(const AcGeMatrix3d& right);
    // An identity result is also the true inverse of the identity, so it does not by itself reveal
    // failure. Check det() beforehand when a singular matrix is possible.
    AcGeMatrix3d inverse() const;  // identity when singular
    double det() const;
    bool isEqualTo(const AcGeMatrix3d& m, const AcGeTol& tol = AcGeContext::gTol) const;
    bool operator==(const AcGeMatrix3d& m) const { return isEqualTo(m); }
    bool operator!=(const AcGeMatrix3d& m) const { return !isEqualTo(m); }
    // A reflection (negative determinant of the linear part).
    bool isMirroring() const;
    double scale() const;  // largest column length of the linear part

    // No range check on either index: both must be 0 to 3, and a larger one reads outside the
    // intended element.
    double operator()(unsigned row, unsigned col) const { return entry[row][col]; }
    double& operator()(unsigned row, unsigned col) { return entry[row][col]; }
};

// Needs no initialiser because the default constructor already writes the identity.
inline const AcGeMatrix3d AcGeMatrix3d::kIdentity;

inline AcGePoint3d operator*(const AcGeMatrix3d& m, const AcGePoint3d& p) {
    // transformBy changes the object it is called on, so it runs on a temporary copy and the const
    // argument p stays as it was.
    return AcGePoint3d(p).transformBy(m);
}
inline AcGeVector3d operator*(const AcGeMatrix3d& m, const AcGeVector3d& v) {
    // A separate overload for vectors, so the static type of the operand decides which transformBy
    // runs. Keep positions in AcGePoint3d and directions in AcGeVector3d to get the right one.
    return AcGeVector3d(v).transformBy(m);
}

// ---------------------------------------------------------------------------------------------
// Entity bases

class CADHOST_API AcGeEntity2d {
public:
    // Virtual because entities are handed out and deleted through base pointers, for example the
    // results of copy().
    virtual ~AcGeEntity2d() = default;
    virtual AcGe::EntityId type() const = 0;
    bool isKindOf(AcGe::EntityId id) const;
    // The concrete curves implement this with new, so the caller owns the result and must delete
    // it. Overrides narrow the return type to their own class, which spares callers a cast.
    virtual AcGeEntity2d* copy() const = 0;
};

// Unlike the 2-D base, this one requires a transformation. Moving, turning and mirroring are
// written once here in terms of transformBy, so a new 3-D entity gets all three by implementing
// that single function.
class CADHOST_API AcGeEntity3d {
public:
    virtual ~AcGeEntity3d() = default;
    virtual AcGe::EntityId type() const = 0;
    bool isKindOf(AcGe::EntityId id) const;
    virtual AcGeEntity3d* copy() const = 0;
    virtual AcGeEntity3d& transformBy(const AcGeMatrix3d& xfm) = 0;
    // Builds a matrix and passes it to the virtual transformBy, which changes the entity itself.
    // The return type is the base class, so a chained call can no longer reach the members of the
    // concrete type.
    AcGeEntity3d& translateBy(const AcGeVector3d& v) { return transformBy(AcGeMatrix3d::translation(v)); }
    AcGeEntity3d& rotateBy(double angle, const AcGeVector3d& axis,
                           const AcGePoint3d& wrtPoint = AcGePoint3d::kOrigin) {
        return transformBy(AcGeMatrix3d::rotation(angle, axis, wrtPoint));
    }
    AcGeEntity3d& mirror(const AcGePlane& plane) { return transformBy(AcGeMatrix3d::mirroring(plane)); }
};

// A point found on a curve with its parameter.
class CADHOST_API AcGePointOnCurve2d {
public:
    AcGePointOnCurve2d() = default;
    AcGePoint2d point() const { return mPoint; }
    double parameter() const { return mParam; }
    // A borrowed pointer, null until set() is called. This object does not own the curve or extend
    // its life, so the curve must outlive any use of the pointer.
    const AcGeCurve2d* curve() const { return mCurve; }
    // Stores the three values as given and does not check that param leads to pnt on crv; whoever
    // calls it must pass a matching set.
    void set(const AcGeCurve2d* crv, const AcGePoint2d& pnt, double param) {
        mCurve = crv; mPoint = pnt; mParam = param;
    }

private:
    const AcGeCurve2d* mCurve = nullptr;
    AcGePoint2d mPoint;
    double mParam = 0.0;
};

// The 3-D counterpart, with the same borrowed curve pointer and the same unchecked set().
class CADHOST_API AcGePointOnCurve3d {
public:
    AcGePointOnCurve3d() = default;
    AcGePoint3d point() const { return mPoint; }
    double parameter() const { return mParam; }
    const AcGeCurve3d* curve() const { return mCurve; }
    void set(const AcGeCurve3d* crv, const AcGePoint3d& pnt, double param) {
        mCurve = crv; mPoint = pnt; mParam = param;
    }

private:
    const AcGeCurve3d* mCurve = nullptr;
    AcGePoint3d mPoint;
    double mParam = 0.0;
};

// Curves are bounded by their interval: segment 0..1, arc startAng..endAng; lines and rays
// are unbounded on one or both sides. Every query works on the bounded curve.
class CADHOST_API AcGeCurve2d : public AcGeEntity2d {
public:
    virtual void getInterval(AcGeInterval& intrvl) const = 0;
    virtual AcGePoint2d evalPoint(double param) const = 0;
    // Parameter of the foot of pnt on the underlying line or circle (not clamped).
    virtual double paramOf(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const = 0;
    virtual bool isOn(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isOn(const AcGePoint2d& pnt, double& param, const AcGeTol& tol = AcGeContext::gTol) const;
    virtual AcGePoint2d closestPointTo(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const = 0;
    void getClosestPointTo(const AcGePoint2d& pnt, AcGePointOnCurve2d& pntOnCrv,
                           const AcGeTol& tol = AcGeContext::gTol) const;
    double distanceTo(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const;
    // Length between two parameters (either order); unbounded curves answer for the span given.
    virtual double length(double fromParam, double toParam, double tol = 1e-10) const = 0;
    // Not virtual, and the segment classes declare their own length() that hides it, so a call
    // through a curve reference runs this version. The parameter overload is the virtual one.
    double length() const;  // the whole bounded curve; -1 for unbounded ones
    bool hasStartPoint(AcGePoint2d& startPnt) const;
    bool hasEndPoint(AcGePoint2d& endPnt) const;
    // Empties offsetCurveList and fills it with new curves (the caller deletes them): a
    // positive distance offsets to the left of travel.
    virtual void getTrimmedOffset(double distance, AcGeVoidPointerArray& offsetCurveList,
                                  AcGe::OffsetCrvExtType extensionType = AcGe::kFillet,
                                  const AcGeTol& tol = AcGeContext::gTol) const = 0;
    // Still pure, but narrowed so that copying through a curve pointer gives back a curve rather
    // than a plain entity.
    AcGeCurve2d* copy() const override = 0;
};

// Adds to the 3-D entity the same query set as the 2-D curve. Offsetting takes a plane normal in
// addition, because in space the left side of a curve is undefined until a viewing direction is
// chosen.
class CADHOST_API AcGeCurve3d : public AcGeEntity3d {
public:
    virtual void getInterval(AcGeInterval& intrvl) const = 0;
    virtual AcGePoint3d evalPoint(double param) const = 0;
    virtual double paramOf(const AcGePoint3d& pnt, const AcGeTol& tol = AcGeContext::gTol) const = 0;
    virtual bool isOn(const AcGePoint3d& pnt, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isOn(const AcGePoint3d& pnt, double& param, const AcGeTol& tol = AcGeContext::gTol) const;
    virtual AcGePoint3d closestPointTo(const AcGePoint3d& pnt, const AcGeTol& tol = AcGeContext::gTol) const = 0;
    void getClosestPointTo(const AcGePoint3d& pnt, AcGePointOnCurve3d& pntOnCrv,
                           const AcGeTol& tol = AcGeContext::gTol) const;
    double distanceTo(const AcGePoint3d& pnt, const AcGeTol& tol = AcGeContext::gTol) const;
    virtual double length(double fromParam, double toParam, double tol = 1e-10) const = 0;
    double length() const;
    bool hasStartPoint(AcGePoint3d& startPnt) const;
    bool hasEndPoint(AcGePoint3d& endPnt) const;
    // Empties offsetCurveList and fills it with new curves (the caller deletes them): a
    // positive distance offsets to the left of travel as seen from the tip of planeNormal.
    virtual void getTrimmedOffset(double distance, const AcGeVector3d& planeNormal,
                                  AcGeVoidPointerArray& offsetCurveList,
                                  AcGe::OffsetCrvExtType extensionType = AcGe::kFillet,
                                  const AcGeTol& tol = AcGeContext::gTol) const = 0;
    AcGeCurve3d* copy() const override = 0;
};

// ---------------------------------------------------------------------------------------------
// Linear entities. The parameter runs along direction() from pointOnLine(); for a segment
// direction() is end - start, so the parameter is 0 at the start and 1 at the end.

class CADHOST_API AcGeLinearEnt2d : public AcGeCurve2d {
public:
    AcGePoint2d pointOnLine() const { return mPoint; }
    // The vector as stored, which the constructors do not normalise. Call normal() on it before
    // using it as a unit direction.
    AcGeVector2d direction() const { return mDir; }
    AcGeLine2d getLine() const;

    // Single crossing point of two non-parallel linear entities (false when parallel,
    // coincident or when the crossing lies outside either one).
    bool intersectWith(const AcGeLinearEnt2d& line, AcGePoint2d& intPnt,
                       const AcGeTol& tol = AcGeContext::gTol) const;
    // Same as the arc's intersectWith, with the points ordered along this entity.
    bool intersectWith(const AcGeCircArc2d& arc, int& intn, AcGePoint2d& p1, AcGePoint2d& p2,
                       const AcGeTol& tol = AcGeContext::gTol) const;

    bool isParallelTo(const AcGeLinearEnt2d& line, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isPerpendicularTo(const AcGeLinearEnt2d& line, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isColinearTo(const AcGeLinearEnt2d& line, const AcGeTol& tol = AcGeContext::gTol) const;

    // The parameter counts multiples of mDir, not units of length: from (0, 0) with direction (2,
    // 0), parameter 3 gives (6, 0). It is not clamped either, so a segment evaluated at 2 returns
    // a point beyond its end; check getInterval() first when that matters.
    AcGePoint2d evalPoint(double param) const override { return mPoint + mDir * param; }
    double paramOf(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const override;
    AcGePoint2d closestPointTo(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const override;
    double length(double fromParam, double toParam, double tol = 1e-10) const override;
    // One implementation serves lines, segments and rays. The list holds void*, so the caller must
    // cast an entry back to a curve type before deleting it, since delete on a void* runs no
    // destructor.
    void getTrimmedOffset(double distance, AcGeVoidPointerArray& offsetCurveList,
                          AcGe::OffsetCrvExtType extensionType = AcGe::kFillet,
                          const AcGeTol& tol = AcGeContext::gTol) const override;
    using AcGeCurve2d::length;

protected:
    // Protected, so that only the concrete line, segment and ray classes can be created from these
    // shared fields.
    AcGeLinearEnt2d() = default;
    // Keeps dir exactly as passed, including its length and a zero vector. For a segment the
    // length is part of the data, so normalising here would move its end point.
    AcGeLinearEnt2d(const AcGePoint2d& pnt, const AcGeVector2d& dir) : mPoint(pnt), mDir(dir) {}
    AcGePoint2d mPoint;
    // Starts as +X rather than zero so that a default line, segment or ray has a usable direction.
    AcGeVector2d mDir{1.0, 0.0};
};

class CADHOST_API AcGeLine2d : public AcGeLinearEnt2d {
public:
    static const AcGeLine2d kXAxis;
    static const AcGeLine2d kYAxis;

    AcGeLine2d() = default;  // the X axis
    AcGeLine2d(const AcGePoint2d& pnt, const AcGeVector2d& vec) : AcGeLinearEnt2d(pnt, vec) {}
    // The second point only sets the direction: (1, 1) and (4, 5) give (3, 4), with parameter 0 at
    // pnt1 and 1 at pnt2. Two equal points leave a zero direction, so they should be distinct.
    AcGeLine2d(const AcGePoint2d& pnt1, const AcGePoint2d& pnt2) : AcGeLinearEnt2d(pnt1, pnt2 - pnt1) {}
    AcGeLine2d& set(const AcGePoint2d& pnt, const AcGeVector2d& vec);
    AcGeLine2d& set(const AcGePoint2d& pnt1, const AcGePoint2d& pnt2);

    AcGe::EntityId type() const override { return AcGe::kLine2d; }
    // The empty set() clears both bounds; the caller's interval may have held something else
    // before.
    void getInterval(AcGeInterval& intrvl) const override { intrvl.set(); }
    AcGeLine2d* copy() const override { return new AcGeLine2d(*this); }
    // Runs the other way: a segment swaps its ends, a line turns its direction.
    AcGeLine2d& reverseParam();
};

class CADHOST_API AcGeLineSeg2d : public AcGeLinearEnt2d {
public:
    AcGeLineSeg2d() = default;  // (0,0) to (1,0)
    AcGeLineSeg2d(const AcGePoint2d& pnt1, const AcGePoint2d& pnt2) : AcGeLinearEnt2d(pnt1, pnt2 - pnt1) {}
    // Here vec is the full extent and not just a direction: the segment ends at pnt + vec.
    AcGeLineSeg2d(const AcGePoint2d& pnt, const AcGeVector2d& vec) : AcGeLinearEnt2d(pnt, vec) {}
    AcGeLineSeg2d& set(const AcGePoint2d& pnt1, const AcGePoint2d& pnt2);
    AcGeLineSeg2d& set(const AcGePoint2d& pnt, const AcGeVector2d& vec);

    AcGePoint2d startPoint() const { return mPoint; }
    // Recomputed from the start and the difference, so rounding can make it differ slightly from
    // the point given to the constructor. Compare with isEqualTo, not coordinate by coordinate.
    AcGePoint2d endPoint() const { return mPoint + mDir; }
    AcGePoint2d midPoint() const { return mPoint + mDir * 0.5; }
    // The length of the stored difference, 5 for (3, 4). Declaring it hides the base class
    // overloads of the same name, and the using line after it brings the version with parameters
    // back.
    double length() const { return mDir.length(); }
    using AcGeCurve2d::length;
    void getBisector(AcGeLine2d& line) const;

    AcGe::EntityId type() const override { return AcGe::kLineSeg2d; }
    // Matches the stored difference: parameter 0 evaluates to mPoint and 1 to mPoint + mDir.
    void getInterval(AcGeInterval& intrvl) const override { intrvl.set(0.0, 1.0); }
    AcGeLineSeg2d* copy() const override { return new AcGeLineSeg2d(*this); }
    // Runs the other way: a segment swaps its ends, a line turns its direction.
    AcGeLineSeg2d& reverseParam();
};

class CADHOST_API AcGeRay2d : public AcGeLinearEnt2d {
public:
    AcGeRay2d() = default;  // from the origin along +X
    AcGeRay2d(const AcGePoint2d& pnt, const AcGeVector2d& vec) : AcGeLinearEnt2d(pnt, vec) {}
    AcGeRay2d(const AcGePoint2d& pnt1, const AcGePoint2d& pnt2) : AcGeLinearEnt2d(pnt1, pnt2 - pnt1) {}
    AcGeRay2d& set(const AcGePoint2d& pnt, const AcGeVector2d& vec);
    AcGeRay2d& set(const AcGePoint2d& pnt1, const AcGePoint2d& pnt2);

    AcGe::EntityId type() const override { return AcGe::kRay2d; }
    // The bool argument picks the one-sided overload: bounded below at parameter 0, the ray's
    // origin, and open above.
    void getInterval(AcGeInterval& intrvl) const override { intrvl.set(true, 0.0); }
    AcGeRay2d* copy() const override { return new AcGeRay2d(*this); }
};

// Shared base of the 3-D line, segment and ray. As in 2-D, they differ mainly in the interval they
// report and hold the same two fields.
class CADHOST_API AcGeLinearEnt3d : public AcGeCurve3d {
public:
    AcGePoint3d pointOnLine() const { return mPoint; }
    AcGeVector3d direction() const { return mDir; }
    AcGeLine3d getLine() const;

    // Single crossing point of two non-parallel, coplanar linear entities.
    bool intersectWith(const AcGeLinearEnt3d& line, AcGePoint3d& intPnt,
                       const AcGeTol& tol = AcGeContext::gTol) const;
    bool intersectWith(const AcGePlanarEnt& plane, AcGePoint3d& intPnt,
                       const AcGeTol& tol = AcGeContext::gTol) const;
    bool intersectWith(const AcGeCircArc3d& arc, int& intn, AcGePoint3d& p1, AcGePoint3d& p2,
                       const AcGeTol& tol = AcGeContext::gTol) const;

    bool isParallelTo(const AcGeLinearEnt3d& line, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isPerpendicularTo(const AcGeLinearEnt3d& line, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isColinearTo(const AcGeLinearEnt3d& line, const AcGeTol& tol = AcGeContext::gTol) const;

    // Linear in mDir and unclamped: from (1, 0, 0) with direction (0, 0, 4), parameter 0.5 gives
    // (1, 0, 2).
    AcGePoint3d evalPoint(double param) const override { return mPoint + mDir * param; }
    double paramOf(const AcGePoint3d& pnt, const AcGeTol& tol = AcGeContext::gTol) const override;
    AcGePoint3d closestPointTo(const AcGePoint3d& pnt, const AcGeTol& tol = AcGeContext::gTol) const override;
    double length(double fromParam, double toParam, double tol = 1e-10) const override;
    void getTrimmedOffset(double distance, const AcGeVector3d& planeNormal,
                          AcGeVoidPointerArray& offsetCurveList,
                          AcGe::OffsetCrvExtType extensionType = AcGe::kFillet,
                          const AcGeTol& tol = AcGeContext::gTol) const override;
    using AcGeCurve3d::length;
    // Overridden once for the three linear types, which have no further fields of their own to
    // transform.
    AcGeEntity3d& transformBy(const AcGeMatrix3d& xfm) override;

protected:
    AcGeLinearEnt3d() = default;
    AcGeLinearEnt3d(const AcGePoint3d& pnt, const AcGeVector3d& dir) : mPoint(pnt), mDir(dir) {}
    AcGePoint3d mPoint;
    AcGeVector3d mDir{1.0, 0.0, 0.0};
};

class CADHOST_API AcGeLine3d : public AcGeLinearEnt3d {
public:
    static const AcGeLine3d kXAxis;
    static const AcGeLine3d kYAxis;
    static const AcGeLine3d kZAxis;

    AcGeLine3d() = default;  // the X axis
    AcGeLine3d(const AcGePoint3d& pnt, const AcGeVector3d& vec) : AcGeLinearEnt3d(pnt, vec) {}
    // Stores pnt2 - pnt1 unscaled, so the distance between the points becomes the length of one
    // parameter step.
    AcGeLine3d(const AcGePoint3d& pnt1, const AcGePoint3d& pnt2) : AcGeLinearEnt3d(pnt1, pnt2 - pnt1) {}
    AcGeLine3d& set(const AcGePoint3d& pnt, const AcGeVector3d& vec);
    AcGeLine3d& set(const AcGePoint3d& pnt1, const AcGePoint3d& pnt2);

    AcGe::EntityId type() const override { return AcGe::kLine3d; }
    void getInterval(AcGeInterval& intrvl) const override { intrvl.set(); }
    AcGeLine3d* copy() const override { return new AcGeLine3d(*this); }
    // Runs the other way: a segment swaps its ends, a line turns its direction.
    AcGeLine3d& reverseParam();
};

class CADHOST_API AcGeLineSeg3d : public AcGeLinearEnt3d {
public:
    AcGeLineSeg3d() = default;  // (0,0,0) to (1,0,0)
    AcGeLineSeg3d(const AcGePoint3d& pnt1, const AcGePoint3d& pnt2) : AcGeLinearEnt3d(pnt1, pnt2 - pnt1) {}
    AcGeLineSeg3d(const AcGePoint3d& pnt, const AcGeVector3d& vec) : AcGeLinearEnt3d(pnt, vec) {}
    AcGeLineSeg3d& set(const AcGePoint3d& pnt1, const AcGePoint3d& pnt2);
    AcGeLineSeg3d& set(const AcGePoint3d& pnt, const AcGeVector3d& vec);

    AcGePoint3d startPoint() const { return mPoint; }
    // Derived from start and difference, so whatever changes mPoint alone shifts the whole segment
    // and does not stretch it.
    AcGePoint3d endPoint() const { return mPoint + mDir; }
    AcGePoint3d midPoint() const { return mPoint + mDir * 0.5; }
    double length() const { return mDir.length(); }
    using AcGeCurve3d::length;

    AcGe::EntityId type() const override { return AcGe::kLineSeg3d; }
    // The fixed range 0..1 holds whatever the length, because the length is carried by mDir. A
    // parameter step of 0.1 is therefore a tenth of the segment, not 0.1 units.
    void getInterval(AcGeInterval& intrvl) const override { intrvl.set(0.0, 1.0); }
    AcGeLineSeg3d* copy() const override { return new AcGeLineSeg3d(*this); }
    // Runs the other way: a segment swaps its ends, a line turns its direction.
    AcGeLineSeg3d& reverseParam();
};

class CADHOST_API AcGeRay3d : public AcGeLinearEnt3d {
public:
    AcGeRay3d() = default;  // from the origin along +X
    AcGeRay3d(const AcGePoint3d& pnt, const AcGeVector3d& vec) : AcGeLinearEnt3d(pnt, vec) {}
    AcGeRay3d(const AcGePoint3d& pnt1, const AcGePoint3d& pnt2) : AcGeLinearEnt3d(pnt1, pnt2 - pnt1) {}
    AcGeRay3d& set(const AcGePoint3d& pnt, const AcGeVector3d& vec);
    AcGeRay3d& set(const AcGePoint3d& pnt1, const AcGePoint3d& pnt2);

    AcGe::EntityId type() const override { return AcGe::kRay3d; }
    // One-sided like the 2-D ray: 0 and upwards. A caller must look at isBoundedAbove() before
    // reading the upper bound, which here is also 0 but has no meaning.
    void getInterval(AcGeInterval& intrvl) const override { intrvl.set(true, 0.0); }
    AcGeRay3d* copy() const override { return new AcGeRay3d(*this); }
};

// ---------------------------------------------------------------------------------------------
// Circular arcs. The parameter is the angle from the reference vector, measured in the arc's
// direction of travel (2-D: clockwise for a clockwise arc; 3-D: counter-clockwise about the
// normal); startAng() <= param <= endAng(), endAng() - startAng() <= 2 pi.

class CADHOST_API AcGeCircArc2d : public AcGeCurve2d {
public:
    AcGeCircArc2d();  // unit circle about the origin, counter-clockwise
    AcGeCircArc2d(const AcGePoint2d& cent, double radius);
    AcGeCircArc2d(const AcGePoint2d& cent, double radius, double startAngle, double endAngle,
                  const AcGeVector2d& refVec = AcGeVector2d::kXAxis, bool isClockWise = false);
    // From startPoint through pnt to endPoint.
    AcGeCircArc2d(const AcGePoint2d& startPoint, const AcGePoint2d& pnt, const AcGePoint2d& endPoint);
    // Polyline segment: bulge = tan(included angle / 4), negative when clockwise. bulgeFlag
    // false takes 'bulge' as the arc's height (sagitta) with the same sign rule.
    AcGeCircArc2d(const AcGePoint2d& startPoint, const AcGePoint2d& endPoint, double bulge,
                  bool bulgeFlag = true);

    AcGeCircArc2d& set(const AcGePoint2d& cent, double radius);
    AcGeCircArc2d& set(const AcGePoint2d& cent, double radius, double startAngle, double endAngle,
                       const AcGeVector2d& refVec = AcGeVector2d::kXAxis, bool isClockWise = false);
    AcGeCircArc2d& set(const AcGePoint2d& startPoint, const AcGePoint2d& pnt, const AcGePoint2d& endPoint);
    // A bulge of 1 is tan(pi / 4), so the included angle is pi and the arc is a half circle. The
    // flag changes the meaning of the number: over a chord of 4, bulge 1 rises 2 units, while a
    // height of 1 corresponds to bulge 0.5.
    AcGeCircArc2d& set(const AcGePoint2d& startPoint, const AcGePoint2d& endPoint, double bulge,
                       bool bulgeFlag = true);

    AcGePoint2d center() const { return mCenter; }
    double radius() const { return mRadius; }
    // Measured from refVec() and not from the X axis, so it equals the absolute direction only
    // when refVec() is +X and the arc runs counter-clockwise.
    double startAng() const { return mStartAng; }
    double endAng() const { return mEndAng; }
    bool isClockWise() const { return mClockWise; }
    AcGeVector2d refVec() const { return mRefVec; }
    // Evaluated on demand rather than stored, so the end points follow any change of centre,
    // radius, angles or reference vector.
    AcGePoint2d startPoint() const { return evalPoint(mStartAng); }
    AcGePoint2d endPoint() const { return evalPoint(mEndAng); }
    bool isClosed(const AcGeTol& tol = AcGeContext::gTol) const;  // a full circle

    // Moves the whole arc, since the other fields are relative to the centre.
    AcGeCircArc2d& setCenter(const AcGePoint2d& cent) { mCenter = cent; return *this; }
    // Keeps centre and angles, so both end points slide along their radii. The value is stored
    // unchecked; pass a positive one.
    AcGeCircArc2d& setRadius(double radius) { mRadius = radius; return *this; }
    AcGeCircArc2d& setAngles(double startAng, double endAng);
    AcGeCircArc2d& setRefVec(const AcGeVector2d& vec);
    AcGeCircArc2d& setToComplement();

    // Strictly inside the full circle, the arc's angles ignored.
    bool isInside(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const;
    // Tangent line at a point on the arc, pointing in the direction of travel.
    bool tangent(const AcGePoint2d& pnt, AcGeLine2d& line, const AcGeTol& tol = AcGeContext::gTol) const;

    // Points on both bounded entities, ordered by increasing parameter along this arc.
    bool intersectWith(const AcGeLinearEnt2d& line, int& intn, AcGePoint2d& p1, AcGePoint2d& p2,
                       const AcGeTol& tol = AcGeContext::gTol) const;
    bool intersectWith(const AcGeCircArc2d& arc, int& intn, AcGePoint2d& p1, AcGePoint2d& p2,
                       const AcGeTol& tol = AcGeContext::gTol) const;

    AcGe::EntityId type() const override { return AcGe::kCircArc2d; }
    // The bounds are angles in radians, so a parameter difference times the radius gives arc
    // length: 0 to pi / 2 at radius 2 is pi long.
    void getInterval(AcGeInterval& intrvl) const override { intrvl.set(mStartAng, mEndAng); }
    AcGePoint2d evalPoint(double param) const override;
    double paramOf(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const override;
    AcGePoint2d closestPointTo(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const override;
    double length(double fromParam, double toParam, double tol = 1e-10) const override;
    using AcGeCurve2d::length;
    void getTrimmedOffset(double distance, AcGeVoidPointerArray& offsetCurveList,
                          AcGe::OffsetCrvExtType extensionType = AcGe::kFillet,
                          const AcGeTol& tol = AcGeContext::gTol) const override;
    AcGeCircArc2d* copy() const override { return new AcGeCircArc2d(*this); }
    // Same points, travelled from the old end to the old start.
    AcGeCircArc2d& reverseParam();

private:
    AcGePoint2d mCenter;
    double mRadius = 1.0;
    double mStartAng = 0.0;
    // Together with a start of 0 this makes a default arc the full circle.
    double mEndAng = AcGe::kTwoPi;
    // Marks angle zero. Turning this vector turns the whole arc while the start and end angles
    // keep their values.
    AcGeVector2d mRefVec{1.0, 0.0};
    // Decides which way the angles grow. On the unit circle with refVec +X, the range 0 to pi / 2
    // ends at (0, 1) when this is false and at (0, -1) when it is true.
    bool mClockWise = false;
};

class CADHOST_API AcGeCircArc3d : public AcGeCurve3d {
public:
    AcGeCircArc3d();  // unit circle about the origin, normal +Z
    // Full circle; the reference vector is nrm.perpVector() (+X for +Z, -X for -Z).
    AcGeCircArc3d(const AcGePoint3d& cent, const AcGeVector3d& nrm, double radius);
    // The normal precedes the reference vector, and both have the same type, so a swapped pair
    // compiles and puts the arc in another plane. Leaving out the angles gives a full circle.
    AcGeCircArc3d(const AcGePoint3d& cent, const AcGeVector3d& nrm, const AcGeVector3d& refVec,
                  double radius, double startAngle = 0.0, double endAngle = AcGe::kTwoPi);
    // From startPoint through pnt to endPoint; normal +Z when the points turn left in XY.
    AcGeCircArc3d(const AcGePoint3d& startPoint, const AcGePoint3d& pnt, const AcGePoint3d& endPoint);
    // Polyline segment in the plane of planeNormal: bulge negative means clockwise as seen
    // from the tip of planeNormal, which gives the arc the opposite normal.
    AcGeCircArc3d(const AcGePoint3d& startPoint, const AcGePoint3d& endPoint, double bulge,
                  const AcGeVector3d& planeNormal = AcGeVector3d::kZAxis);

    AcGeCircArc3d& set(const AcGePoint3d& cent, const AcGeVector3d& nrm, double radius);
    AcGeCircArc3d& set(const AcGePoint3d& cent, const AcGeVector3d& nrm, const AcGeVector3d& refVec,
                       double radius, double startAngle = 0.0, double endAngle = AcGe::kTwoPi);
    AcGeCircArc3d& set(const AcGePoint3d& startPoint, const AcGePoint3d& pnt, const AcGePoint3d& endPoint);
    AcGeCircArc3d& set(const AcGePoint3d& startPoint, const AcGePoint3d& endPoint, double bulge,
                       const AcGeVector3d& planeNormal = AcGeVector3d::kZAxis);

    AcGePoint3d center() const { return mCenter; }
    AcGeVector3d normal() const { return mNormal; }
    AcGeVector3d refVec() const { return mRefVec; }
    double radius() const { return mRadius; }
    double startAng() const { return mStartAng; }
    double endAng() const { return mEndAng; }
    AcGePoint3d startPoint() const { return evalPoint(mStartAng); }
    AcGePoint3d endPoint() const { return evalPoint(mEndAng); }
    // Looks only at the sign of the normal's z, that is, at the arc as seen from +Z. An arc
    // standing upright, with z exactly 0, reports false, and no tolerance is applied to tiny
    // negative values.
    bool isClockWise() const { return mNormal.z < 0.0; }
    bool isClosed(const AcGeTol& tol = AcGeContext::gTol) const;
    // Only declared here, as AcGePlane is still an incomplete type at this point; the body needs
    // the full class.
    AcGePlane getPlane() const;
    // Bulge of the arc as a polyline segment seen from +Z: negative when clockwise.
    double bulge() const;

    AcGeCircArc3d& setCenter(const AcGePoint3d& cent) { mCenter = cent; return *this; }
    AcGeCircArc3d& setAxes(const AcGeVector3d& nrm, const AcGeVector3d& refVec);
    // Stored unchecked, with centre, axes and angles unchanged; the end points are recomputed from
    // it on the next call.
    AcGeCircArc3d& setRadius(double radius) { mRadius = radius; return *this; }
    AcGeCircArc3d& setAngles(double startAng, double endAng);

    // Strictly inside the full circle (in its plane), the arc's angles ignored.
    bool isInside(const AcGePoint3d& pnt, const AcGeTol& tol = AcGeContext::gTol) const;
    bool tangent(const AcGePoint3d& pnt, AcGeLine3d& line, const AcGeTol& tol = AcGeContext::gTol) const;

    // Points on both bounded entities, ordered by increasing parameter along this arc.
    bool intersectWith(const AcGeLinearEnt3d& line, int& intn, AcGePoint3d& p1, AcGePoint3d& p2,
                       const AcGeTol& tol = AcGeContext::gTol) const;
    bool intersectWith(const AcGeCircArc3d& arc, int& intn, AcGePoint3d& p1, AcGePoint3d& p2,
                       const AcGeTol& tol = AcGeContext::gTol) const;

    AcGe::EntityId type() const override { return AcGe::kCircArc3d; }
    void getInterval(AcGeInterval& intrvl) const override { intrvl.set(mStartAng, mEndAng); }
    AcGePoint3d evalPoint(double param) const override;
    double paramOf(const AcGePoint3d& pnt, const AcGeTol& tol = AcGeContext::gTol) const override;
    AcGePoint3d closestPointTo(const AcGePoint3d& pnt, const AcGeTol& tol = AcGeContext::gTol) const override;
    double length(double fromParam, double toParam, double tol = 1e-10) const override;
    using AcGeCurve3d::length;
    void getTrimmedOffset(double distance, const AcGeVector3d& planeNormal,
                          AcGeVoidPointerArray& offsetCurveList,
                          AcGe::OffsetCrvExtType extensionType = AcGe::kFillet,
                          const AcGeTol& tol = AcGeContext::gTol) const override;
    AcGeCircArc3d* copy() const override { return new AcGeCircArc3d(*this); }
    // Same points, travelled from the old end to the old start (the normal turns over).
    AcGeCircArc3d& reverseParam();
    AcGeEntity3d& transformBy(const AcGeMatrix3d& xfm) override;

private:
    AcGePoint3d mCenter;
    // There is no clockwise flag in 3-D: the sense of travel is carried by this vector. To reverse
    // an arc the normal has to be turned over and the angles adjusted with it, not the normal
    // alone.
    AcGeVector3d mNormal{0.0, 0.0, 1.0};
    // Angle zero, from which angles grow counter-clockwise about mNormal. With +X here and a
    // normal of (0, 0, -1), pi / 2 points to (0, -1, 0).
    AcGeVector3d mRefVec{1.0, 0.0, 0.0};
    double mRadius = 1.0;
    double mStartAng = 0.0;
    double mEndAng = AcGe::kTwoPi;
};

// ---------------------------------------------------------------------------------------------
// Planes

class CADHOST_API AcGePlanarEnt : public AcGeEntity3d {
public:
    AcGePoint3d pointOnPlane() const { return mOrigin; }
    AcGeVector3d normal() const { return mNormal; }
    // Signed: positive on the side the normal points to.
    double signedDistanceTo(const AcGePoint3d& pnt) const { return (pnt - mOrigin).dotProduct(mNormal); }
    // Drops the side. Use signedDistanceTo when it matters which side of the plane a point is on.
    double distanceTo(const AcGePoint3d& pnt) const { return std::fabs(signedDistanceTo(pnt)); }
    // Steps back along the normal by the signed distance, which is correct from either side. For
    // the XY plane and (1, 2, 5) the distance is 5 and the result (1, 2, 0). This works only
    // because the normal has unit length.
    AcGePoint3d closestPointTo(const AcGePoint3d& pnt) const { return pnt - mNormal * signedDistanceTo(pnt); }
    bool isOn(const AcGePoint3d& pnt, const AcGeTol& tol = AcGeContext::gTol) const {
        // Point tolerance, since a distance in space is being compared and not a difference of
        // directions.
        return distanceTo(pnt) <= tol.equalPoint();
    }
    bool isParallelTo(const AcGeLinearEnt3d& line, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isCoplanarTo(const AcGePlanarEnt& plane, const AcGeTol& tol = AcGeContext::gTol) const;
    bool intersectWith(const AcGeLinearEnt3d& line, AcGePoint3d& pnt,
                       const AcGeTol& tol = AcGeContext::gTol) const;
    AcGeEntity3d& transformBy(const AcGeMatrix3d& xfm) override;

protected:
    AcGePlanarEnt() = default;
    // The normal is brought to unit length because the distance functions use it unscaled: with
    // (0, 0, 5) kept as it is, distances would come out five times too large. nrm must be longer
    // than the vector tolerance; a shorter one becomes zero, and then each distance is 0 and isOn
    // accepts any point.
    AcGePlanarEnt(const AcGePoint3d& origin, const AcGeVector3d& nrm) : mOrigin(origin), mNormal(nrm.normal()) {}
    AcGePoint3d mOrigin;
    // Must stay at unit length for the distance and projection functions, so code in derived
    // classes that assigns it should normalise first.
    AcGeVector3d mNormal{0.0, 0.0, 1.0};
};

// The concrete plane: it adds constructors, an id and copy(), while the fields and the distance
// functions come from the base.
class CADHOST_API AcGePlane : public AcGePlanarEnt {
public:
    static const AcGePlane kXYPlane;
    static const AcGePlane kYZPlane;
    static const AcGePlane kZXPlane;

    AcGePlane() = default;  // the XY plane
    AcGePlane(const AcGePoint3d& origin, const AcGeVector3d& normal) : AcGePlanarEnt(origin, normal) {}
    // The origin is the middle argument, between the two points that span the plane. All three
    // have the same type, so a wrong order compiles.
    AcGePlane(const AcGePoint3d& pntU, const AcGePoint3d& org, const AcGePoint3d& pntV);
    AcGePlane& set(const AcGePoint3d& origin, const AcGeVector3d& normal);

    AcGe::EntityId type() const override { return AcGe::kPlane; }
    // Allocated with new and owned by the caller, as with the curves.
    AcGePlane* copy() const override { return new AcGePlane(*this); }
};
