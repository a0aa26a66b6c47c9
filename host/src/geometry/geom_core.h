// Plane working forms shared by the 2-D classes and by 3-D entities mapped into an arc's plane.
#pragma once

#include "host/geometry.h"

namespace cadhost::geom {

constexpr double kTwoPi = AcGe::kTwoPi;

// Angle reduced to [0, 2 pi).
double wrapTwoPi(double a);
// Makes end >= start and end - start <= 2 pi; equal angles stay a zero sweep, a whole
// number of turns (other than zero) becomes a full circle.
void normalizeAngles(double& startAng, double& endAng);

// A circle or arc in a 2-D frame: point(t) = c + r (cos t u + sin t v), s <= t <= e.
// v is u turned a quarter either way, which is how a clockwise arc is carried.
struct Circle {
    AcGePoint2d c;
    double r = 1.0;
    AcGeVector2d u{1.0, 0.0};
    AcGeVector2d v{0.0, 1.0};
    double s = 0.0;
    double e = kTwoPi;

    AcGePoint2d at(double t) const { return c + (u * std::cos(t) + v * std::sin(t)) * r; }
    AcGeVector2d tangentAt(double t) const { return (v * std::cos(t) - u * std::sin(t)) * r; }
    // Angle of the direction from the centre to q, in [0, 2 pi).
    double angleOf(const AcGePoint2d& q) const;
    // Parameter of that angle in [s, s + 2 pi).
    double paramOfAngle(double a) const { return s + wrapTwoPi(a - s); }
    bool isFull() const { return e - s >= kTwoPi - 1e-12; }
    // A point on (or radially near) the circle belongs to the arc: inside its angles, or
    // within tol of an end point. param receives its parameter on the arc.
    bool containsPoint(const AcGePoint2d& q, double tol, double& param) const;
    // Nearest point of the bounded arc.
    AcGePoint2d closest(const AcGePoint2d& q, double& param) const;
};

// A linear entity: point(t) = p + t d, bounded below at 0 and/or above at 1.
struct Linear {
    AcGePoint2d p;
    AcGeVector2d d{1.0, 0.0};
    bool below = false;
    bool above = false;

    AcGePoint2d at(double t) const { return p + d * t; }
    double paramOf(const AcGePoint2d& q) const;
    bool containsPoint(const AcGePoint2d& q, double tol, double& param) const;
    double lowerParam() const { return below ? 0.0 : -HUGE_VAL; }
    double upperParam() const { return above ? 1.0 : HUGE_VAL; }
};

struct Hit {
    AcGePoint2d pt;
    double paramA = 0.0;  // on the first operand
    double paramB = 0.0;  // on the second operand
};

// Results: number of points (0, 1 or 2) with hits ordered by paramA, or -1 when the two
// overlap along a stretch longer than tol (no single points to report).
int intersect(const Linear& a, const Linear& b, double tol, double vecTol, Hit& hit);
int intersect(const Circle& a, const Linear& b, double tol, Hit hits[2]);
int intersect(const Circle& a, const Circle& b, double tol, Hit hits[2]);

Circle toCircle(const AcGeCircArc2d& arc);
Linear toLinear(const AcGeLinearEnt2d& ent);

// Frame of a 3-D arc: origin at its centre, x along refVec, y = normal x refVec.
struct Frame {
    AcGePoint3d o;
    AcGeVector3d x, y, z;
    AcGePoint2d toLocal(const AcGePoint3d& p) const {
        const AcGeVector3d w = p - o;
        return {w.dotProduct(x), w.dotProduct(y)};
    }
    AcGeVector2d toLocal(const AcGeVector3d& w) const { return {w.dotProduct(x), w.dotProduct(y)}; }
    double height(const AcGePoint3d& p) const { return (p - o).dotProduct(z); }
    AcGePoint3d toWorld(const AcGePoint2d& q) const { return o + x * q.x + y * q.y; }
};

Frame frameOf(const AcGeCircArc3d& arc);
// The arc as a circle in its own frame: centre at the origin, u = +X, v = +Y.
Circle localCircle(const AcGeCircArc3d& arc);

}  // namespace cadhost::geom
