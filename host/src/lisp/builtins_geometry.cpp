// Points and angles: polar, distance, angle, inters. A point is a list of 2 or 3 numbers; what
// comes back keeps the dimension it was given.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "lisp/builtins.h"
#include "lisp/console.h"

namespace cadhost::lisp {

namespace {

struct Point {
    double x = 0, y = 0, z = 0;
    bool is3d = false;
};

Point pointArg(const ValuePtr& v) {
    Point p;
    ads_point xyz;
    if (!toPoint(v, xyz)) badType("2D/3D point", v);
    p.x = xyz[0];
    p.y = xyz[1];
    p.z = xyz[2];
    p.is3d = listItems(v).size() == 3;
    return p;
}

ValuePtr pointOf(double x, double y, double z, bool is3d) {
    if (is3d) return makeList({makeReal(x), makeReal(y), makeReal(z)});
    return makeList({makeReal(x), makeReal(y)});
}

struct Vec {
    double x, y, z;
};
Vec operator-(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec crossed(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double length(const Vec& a) { return std::sqrt(dot(a, a)); }

// Lines closer to parallel than this sine of their angle do not meet.
constexpr double kParallel = 1e-12;
// How far a crossing may lie beyond a segment's end (as a fraction of the segment) and still be
// on it, and how far apart 3-D lines may pass (relative to the points' size) and still meet.
constexpr double kOnSegment = 1e-10;
constexpr double kMeet = 1e-10;

ValuePtr intersection(Point p1, Point p2, Point p3, Point p4, bool onSegments) {
    // Lines given with any 2-D point meet in the XY plane.
    const bool is3d = p1.is3d && p2.is3d && p3.is3d && p4.is3d;
    if (!is3d) p1.z = p2.z = p3.z = p4.z = 0.0;
    const Vec d1 = p2 - p1, d2 = p4 - p3, w = p3 - p1;
    const Vec n = crossed(d1, d2);
    const double nn = dot(n, n);
    if (!(std::sqrt(nn) > kParallel * length(d1) * length(d2))) return nullptr;
    if (is3d) {
        double size = 1.0;
        for (const Point& p : {p1, p2, p3, p4})
            size = std::max({size, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        if (std::fabs(dot(w, n)) / std::sqrt(nn) > kMeet * size) return nullptr;  // skew
    }
    const double t = dot(crossed(w, d2), n) / nn;
    const double u = dot(crossed(w, d1), n) / nn;
    auto within = [](double s) { return s >= -kOnSegment && s <= 1.0 + kOnSegment; };
    if (onSegments && !(within(t) && within(u))) return nullptr;
    return pointOf(p1.x + t * d1.x, p1.y + t * d1.y, p1.z + t * d1.z, is3d);
}

}  // namespace

void defineGeometryBuiltins(BuiltinTable& b) {
    b["POLAR"] = [](Console&, const Args& a) {
        argCount(a, 3, 3);
        const Point p = pointArg(a[0]);
        const double angle = numberArg(a[1]);
        const double distance = numberArg(a[2]);
        return pointOf(p.x + distance * std::cos(angle), p.y + distance * std::sin(angle), p.z, p.is3d);
    };
    b["DISTANCE"] = [](Console&, const Args& a) {
        // With a 2-D point among them, the points are measured in the XY plane.
        argCount(a, 2, 2);
        const Point p = pointArg(a[0]), q = pointArg(a[1]);
        const double dz = p.is3d && q.is3d ? q.z - p.z : 0.0;
        return makeReal(std::hypot(q.x - p.x, q.y - p.y, dz));
    };
    b["ANGLE"] = [](Console&, const Args& a) {
        argCount(a, 2, 2);
        const Point p = pointArg(a[0]), q = pointArg(a[1]);
        double angle = std::atan2(q.y - p.y, q.x - p.x);
        if (angle < 0.0) angle += 2.0 * std::numbers::pi;
        // A tiny negative angle rounds up to a whole turn, and -0.0 is no angle to show.
        if (angle >= 2.0 * std::numbers::pi || angle == 0.0) angle = 0.0;
        return makeReal(angle);
    };
    b["INTERS"] = [](Console&, const Args& a) {
        argCount(a, 4, 5);
        const bool onSegments = a.size() < 5 || a[4] != nullptr;
        return intersection(pointArg(a[0]), pointArg(a[1]), pointArg(a[2]), pointArg(a[3]), onSegments);
    };
}

}  // namespace cadhost::lisp
