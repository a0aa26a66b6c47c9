// The corners the relief tests build on and the closed forms of their side points. Every corner
// lies at the origin; the path arrives along +X and leaves along +Y (a left turn of 90 degrees),
// so the shapes differ from pair to pair only where an arc bends a side.
#pragma once

#include <cmath>
#include <vector>

#include "drawing_fixture.h"

namespace kvtest::reliefs {

constexpr double kPi = 3.141592653589793;
const double kT8 = std::tan(kPi / 8.0);  // a quarter circle
const double kR2 = std::sqrt(2.0);
const double kC5 = std::cos(0.5);
const double kS5 = std::sin(0.5);
// A quarter circle of radius 2 less one unit of its length (0.5 rad) on either end.
const double kBq = std::tan((kPi / 2.0 - 0.5) / 4.0);

struct Pt {
    double x = 0.0;
    double y = 0.0;
};

inline Pt Add(Pt a, Pt b, double k = 1.0) { return {a.x + k * b.x, a.y + k * b.y}; }
inline Pt Sub(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
inline double Len(Pt a) { return std::hypot(a.x, a.y); }
inline Pt Unit(Pt a) { return {a.x / Len(a), a.y / Len(a)}; }
inline Pt Mid(Pt a, Pt b) { return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0}; }
inline V At(Pt p, double bulge = 0.0) { return {p.x, p.y, bulge}; }

const Pt kCorner{0.0, 0.0};

// Line-line: the square of side 10 whose vertex 0 is the corner.
const std::vector<V> kLL = {{0, 0}, {0, 10}, {-10, 10}, {-10, 0}};
// Arc-line: the counter-clockwise quarter about (0, 2) from (-2, 2) into the corner (vertex 1).
const std::vector<V> kAL = {{-2, 2, kT8}, {0, 0}, {0, 10}, {-2, 10}};
// Line-arc: out of the corner (vertex 0) along the counter-clockwise quarter about (-2, 0).
const std::vector<V> kLA = {{0, 0, kT8}, {-2, 2}, {-10, 2}, {-10, 0}};
// Arc-arc: the lens of those two quarters, the corner at vertex 1.
const std::vector<V> kAA = {{-2, 2, kT8}, {0, 0, kT8}};
// The same lens walked clockwise, the corner at vertex 0: it arrives along -Y and leaves along -X.
const std::vector<V> kAAcw = {{0, 0, -kT8}, {-2, 2, -kT8}};

// The side points one unit from the corner: on the incoming line, on the incoming arc (about
// (0, 2)), on the outgoing line, on the outgoing arc (about (-2, 0)).
const Pt kInLine{-1.0, 0.0};
const Pt kInArc{-2.0 * kS5, 2.0 - 2.0 * kC5};
const Pt kOutLine{0.0, 1.0};
const Pt kOutArc{-2.0 + 2.0 * kC5, 2.0 * kS5};

// The point `beyond` past the corner on the line from the midpoint of the side points through it.
inline Pt Apex(Pt p1, Pt p3, double beyond) { return Add(kCorner, Unit(Sub(kCorner, Mid(p1, p3))), beyond); }

// Bulge of the arc from p1 through p2 to p3: the arc that holds p2 sweeps 2 pi less twice the
// inscribed angle at p2; positive when the three points turn counter-clockwise.
inline double ThreePointBulge(Pt p1, Pt p2, Pt p3)
{
    const Pt a = Sub(p1, p2);
    const Pt b = Sub(p3, p2);
    const double inscribed = std::acos((a.x * b.x + a.y * b.y) / (Len(a) * Len(b)));
    const double sweep = 2.0 * kPi - 2.0 * inscribed;
    const Pt u = Sub(p2, p1);
    const double cross = u.x * b.y - u.y * b.x;
    return (cross > 0.0 ? 1.0 : -1.0) * std::tan(sweep / 4.0);
}

}  // namespace kvtest::reliefs
