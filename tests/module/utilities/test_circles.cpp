// Circles through points: both circles through two points, and the circle through a point that
// touches the circle, arc, line or polyline segment picked at a second point, with every
// candidate rule, tie order and refusal box; the pick set is freed on every path.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "test_circles_support.h"

namespace {

using circletest::Args;
using circletest::Box;
using circletest::Call;
using circletest::Circle;
using circletest::CirclesTest;
using circletest::ExpectCircles;
using kvtest::V;

// ---- two points ----------------------------------------------------------------------------

struct TwoPointCase {
    const char* name;
    double x1, y1, z1, x2, y2, z2;
    double radius;
    std::string printed;
    std::vector<Circle> expected;
};

std::vector<TwoPointCase> TwoPointCases()
{
    const double tiny = std::sqrt(5.0000001 * 5.0000001 - 25.0);
    return {
        // d = 6: h = 4 about (3,0), the centre left of p1 -> p2 first.
        {"chord six", 0, 0, 0, 6, 0, 0, 5, "", {{3, 4, 0, 1, 5, "HOLES"}, {3, -4, 0, 1, 5, "HOLES"}}},
        {"upward chord", 1, 1, 0, 1, 7, 0, 5, "", {{-3, 4, 0, 1, 5}, {5, 4, 0, 1, 5}}},
        // Half the distance exactly is refused; a hair more gives two almost coincident circles.
        {"radius half the distance", 0, 0, 0, 10, 0, 0, 5, Box("Sorry!!! Radius Less "), {}},
        {"radius a hair above half", 0, 0, 0, 10, 0, 0, 5.0000001, "",
         {{5, tiny, 0, 1, 5.0000001}, {5, -tiny, 0, 1, 5.0000001}}},
        {"radius below half", 0, 0, 0, 10, 0, 0, 4, Box("Sorry!!! Radius Less "), {}},
        {"radius 0", 0, 0, 0, 10, 0, 0, 0, Box("Sorry!!! Radius Less "), {}},
        {"negative radius", 0, 0, 0, 10, 0, 0, -20, Box("Sorry!!! Radius Less "), {}},
        {"same points", 2, 3, 0, 2, 3, 0, 5, Box("Sorry!!! Same points"), {}},
        {"same points, radius 0", 2, 3, 0, 2, 3, 0, 0, Box("Sorry!!! Same points"), {}},
        // 3-D: d = sqrt 40, h = sqrt 15, the midpoint keeps z 3; the normal stays +Z.
        {"points at two heights", 0, 0, 2, 6, 0, 4, 5, "",
         {{3, std::sqrt(15.0), 3, 1, 5}, {3, -std::sqrt(15.0), 3, 1, 5}}},
    };
}

class CirclesTwoPoints : public CirclesTest, public ::testing::WithParamInterface<TwoPointCase> {};

TEST_P(CirclesTwoPoints, DrawsBothCirclesOrRefuses)
{
    const TwoPointCase& c = GetParam();
    MarkSources();
    const ads_point p1 = {c.x1, c.y1, c.z1};
    const ads_point p2 = {c.x2, c.y2, c.z2};
    Call(LispCirPpr, acutBuildList(RT3DPOINT, p1, RT3DPOINT, p2, RTREAL, c.radius, RTSTR, "HOLES", 0));
    EXPECT_EQ(cadhost::takePrinted(), c.printed);
    ExpectCircles(NewCircles(), c.expected, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, CirclesTwoPoints, ::testing::ValuesIn(TwoPointCases()),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// ---- a point and what it touches -------------------------------------------------------------

enum class Kind { Circle, Arc, Line, Polyline, Point, Nothing };

struct Source {
    Kind kind;
    std::vector<double> g;  // circle x y r; arc x y r start end (degrees); line x1 y1 x2 y2; point x y
    double normalZ = 1.0;  // circles: 0 stands for a normal along +X
    std::vector<V> verts = {};
    bool closed = true;
};

struct TangentCase {
    const char* name;
    Source source;
    double px, py;  // p1
    double qx, qy;  // the pick point
    double radius;
    std::string printed;
    std::vector<Circle> expected;
};

const double kR2 = 2.0 * std::sqrt(2.0);
// p1 (5,0) inside the circle r 10 about the origin, R 4: the ring r 6 meets the circle (p1, 4)
// at x 4.5, y +-sqrt 15.75; their touching points lie at 10 / 6 of that from the origin.
const double kInsideY = std::sqrt(15.75);
// p1 (14,0) outside the same circle, R 3: the ring r 13 meets the circle (p1, 3) at x 89/7,
// y +-6 sqrt 10 / 7.
const double kOutsideX = 89.0 / 7.0;
const double kOutsideY = 6.0 * std::sqrt(10.0) / 7.0;
// The circle r 2 about the origin, p1 (5,0), R 6: the outside ring r 8 gives x 5.3, y +-sqrt 35.91
// (touching at a quarter of that); the enclosing ring r 4 gives x 0.5, y +-sqrt 15.75 (touching
// at minus a half of that).
const double kRing8Y = std::sqrt(35.91);
const double kRing4Y = std::sqrt(15.75);
// The half circle about (5,0), r 5, p1 (5,-2), R 2: the ring r 3 meets the circle (p1, 2) at
// y -2.25, x 5 +- sqrt 3.9375.
const double kArcSegX = std::sqrt(3.9375);
const double kSemi = 1.0;  // bulge of a half circle

// A point of the circle r 2 about the origin.
AcGePoint2d OnTwo(double degrees)
{
    const double a = degrees * circletest::kPi / 180.0;
    return {2.0 * std::cos(a), 2.0 * std::sin(a)};
}

std::vector<TangentCase> TangentCases()
{
    const Source c10{Kind::Circle, {0, 0, 10}};
    const Source c10cw{Kind::Circle, {0, 0, 10}, -1.0};
    const Source line{Kind::Line, {0, 0, 10, 0}};
    const Source square{Kind::Polyline, {}, 1.0, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
    const Source below{Kind::Polyline, {}, 1.0, {{0, 0, kSemi}, {10, 0}}, false};
    const Source above{Kind::Polyline, {}, 1.0, {{0, 0, -kSemi}, {10, 0}}, false};
    const std::string less = Box("Sorry!!! Radius Less");
    return {
        // p1 on the circle: the new circle touches it at p1, inside when R < r, else outside.
        {"on the circle, inside", c10, 10, 0, -10, 0, 3, "", {{7, 0, 0, 1, 3, "HOLES"}}},
        {"on the circle, outside", c10, 10, 0, -10, 0, 15, "", {{25, 0, 0, 1, 15}}},
        {"on the circle, equal radius", c10, 10, 0, -10, 0, 10, Box("Sorry!!! Overlap"), {}},
        {"on the circle, radius a hair off", c10, 10, 0, -10, 0, 10 + 1e-9, Box("Sorry!!! Overlap"), {}},
        // p1 inside: the candidate whose touching point is nearer the pick.
        {"inside, pick below", c10, 5, 0, 0, -10, 4, "", {{4.5, -kInsideY, 0, 1, 4}}},
        {"inside, pick above", c10, 5, 0, 0, 10, 4, "", {{4.5, kInsideY, 0, 1, 4}}},
        // No circle of these radii passes through (5,0) inside the circle and touches it.
        {"inside, R 8: none exists", c10, 5, 0, -10, 0, 8, "", {}},
        {"inside, R 2: none exists", c10, 5, 0, -10, 0, 2, "", {}},
        {"inside, R equal to r", c10, 5, 0, -10, 0, 10, less, {}},
        {"inside, R above r", c10, 5, 0, -10, 0, 12, less, {}},
        {"outside, pick below", c10, 14, 0, 0, -10, 3, "", {{kOutsideX, -kOutsideY, 0, 1, 3}}},
        {"outside, pick above", c10, 14, 0, 0, 10, 3, "", {{kOutsideX, kOutsideY, 0, 1, 3}}},
        {"outside, too far", c10, 20, 0, -10, 0, 3, less, {}},
        // R above r: the enclosing family too; it wins only when its touching point is nearer.
        {"enclosing wins", {Kind::Circle, {0, 0, 2}}, 5, 0, OnTwo(190).x, OnTwo(190).y, 6, "", {{0.5, kRing4Y, 0, 1, 6}}},
        {"outside beats enclosing", {Kind::Circle, {0, 0, 2}}, 5, 0, OnTwo(-10).x, OnTwo(-10).y, 6, "",
         {{5.3, -kRing8Y, 0, 1, 6}}},
        // The enclosing ring r 4 misses the circle (p1, 6); the outside ring r 8 meets it at
        // x 149/22, y +-sqrt 8775 / 22.
        {"enclosing family empty", {Kind::Circle, {0, 0, 2}}, 11, 0, OnTwo(170).x, OnTwo(170).y, 6, "",
         {{149.0 / 22.0, std::sqrt(8775.0) / 22.0, 0, 1, 6}}},
        // Drawn about -Z: the same centres, and the new circle keeps that normal.
        {"about -Z, on it", c10cw, 10, 0, -10, 0, 3, "", {{7, 0, 0, -1, 3}}},
        {"about -Z, inside, pick below", c10cw, 5, 0, 0, -10, 4, "", {{4.5, -kInsideY, 0, -1, 4}}},
        {"about -Z, outside, pick below", c10cw, 14, 0, 0, -10, 3, "", {{kOutsideX, -kOutsideY, 0, -1, 3}}},
        // An arc counts as its whole circle, also where p1 lies off its angles.
        {"arc, p1 at its start", {Kind::Arc, {0, 0, 10, 0, 90}}, 10, 0, 0, 10, 3, "", {{7, 0, 0, 1, 3}}},
        {"arc, p1 off its angles", {Kind::Arc, {0, 0, 10, 0, 90}}, -10, 0, 0, 10, 3, "", {{-7, 0, 0, 1, 3}}},
        {"arc about -Z", {Kind::Arc, {0, 0, 10, 0, 90}, -1.0}, 10, 0, 0, 10, 3, "", {{7, 0, 0, -1, 3}}},
        // A line: centres on y = 3 at 3 from (5,2), in the line's direction; the first wins the
        // tie of a pick straight below p1 (both centres 2 sqrt 2 either side of x = 5).
        {"line, pick right", line, 5, 2, 9, 0, 3, "", {{5 + kR2, 3, 0, 1, 3}}},
        {"line, pick left", line, 5, 2, 1, 0, 3, "", {{5 - kR2, 3, 0, 1, 3}}},
        {"line, tie", line, 5, 2, 5, 0, 3, "", {{5 - kR2, 3, 0, 1, 3}}},
        {"line, p1 below", line, 5, -2, 9, 0, 3, "", {{5 + kR2, -3, 0, 1, 3}}},
        {"line, p1 at twice R", line, 5, 6, 9, 0, 3, "", {{5, 3, 0, 1, 3}}},
        {"line, p1 beyond twice R", line, 5, 7, 9, 0, 3, less, {}},
        // p1 on the line: the circle sits left of the line's direction and touches it at p1.
        {"line, p1 on it", line, 5, 0, 9, 0, 3, "", {{5, 3, 0, 1, 3}}},
        {"reversed line, p1 on it", {Kind::Line, {10, 0, 0, 0}}, 5, 0, 9, 0, 3, "", {{5, -3, 0, 1, 3}}},
        {"line, p1 on it beyond its end", line, 20, 0, 9, 0, 3, "", {{20, 3, 0, 1, 3}}},
        {"line, pick off it", line, 5, 2, 9, 0.001, 3, "", {{5 + kR2, 3, 0, 1, 3}}},
        {"line of no length", {Kind::Line, {4, 4, 4, 4}}, 5, 2, 4, 4, 3, "", {}},
        // A polyline gives the segment under the pick: (10,0)-(10,10), moved to x = 8.
        {"polyline side, tie", square, 8, 5, 10, 5, 2, "", {{8, 3, 0, 1, 2}}},
        {"polyline side, pick high", square, 8, 5, 10, 9, 2, "", {{8, 7, 0, 1, 2}}},
        {"polyline side, p1 on it", square, 10, 5, 10, 9, 2, "", {{8, 5, 0, 1, 2}}},
        {"polyline closing side, p1 on it", square, 0, 5, 0, 9, 2, "", {{2, 5, 0, 1, 2}}},
        {"polyline picked off it", square, 8, 5, 10.01, 5, 2, "", {}},
        // Arc segments as whole circles: counter-clockwise below the chord, clockwise above it.
        {"polyline arc, pick left", below, 5, -2, 5 - 5 * std::cos(circletest::kPi / 6), -2.5, 2, "",
         {{5 - kArcSegX, -2.25, 0, 1, 2}}},
        {"polyline arc, pick right", below, 5, -2, 5 + 5 * std::cos(circletest::kPi / 6), -2.5, 2, "",
         {{5 + kArcSegX, -2.25, 0, 1, 2}}},
        {"clockwise polyline arc, p1 on it", above, 5, 5, 5, 5, 2, "", {{5, 3, 0, -1, 2}}},
        // Nothing usable at the pick: silently nothing.
        {"nothing at the pick", line, 5, 2, 500, 500, 3, "", {}},
        {"a point entity", {Kind::Point, {3, 3}}, 5, 2, 3, 3, 3, "", {}},
        // Seen edge-on from above: the circle about the origin in the plane x = 0.
        {"a circle standing upright", {Kind::Circle, {0, 0, 10}, 0.0}, 0, 5, 0, 10, 3, "", {}},
        // The radius is refused before anything is picked.
        {"radius 0", line, 5, 2, 9, 0, 0, less, {}},
        {"negative radius", c10, 10, 0, -10, 0, -3, less, {}},
        {"negative radius, nothing at the pick", line, 5, 2, 500, 500, -3, less, {}},
    };
}

class CirclesTangent : public CirclesTest, public ::testing::WithParamInterface<TangentCase> {
protected:
    void Draw(const Source& s)
    {
        const std::vector<double>& g = s.g;
        switch (s.kind) {
        case Kind::Circle:
            if (s.normalZ == 0.0)
                Add(new AcDbCircle(AcGePoint3d(g[0], g[1], 0.0), AcGeVector3d(1.0, 0.0, 0.0), g[2]));
            else
                AddCircle(g[0], g[1], g[2], s.normalZ);
            break;
        case Kind::Arc: AddArc(g[0], g[1], g[2], g[3], g[4], s.normalZ); break;
        case Kind::Line: AddLine(g[0], g[1], g[2], g[3]); break;
        case Kind::Polyline: AddPolyline(s.verts, s.closed); break;
        case Kind::Point: Add(new AcDbPoint(AcGePoint3d(g[0], g[1], 0.0))); break;
        case Kind::Nothing: break;
        }
    }
};

TEST_P(CirclesTangent, TouchesWhatIsPickedOrRefuses)
{
    const TangentCase& c = GetParam();
    Draw(c.source);
    MarkSources();
    Call(LispCirPtr, Args(c.px, c.py, c.qx, c.qy, c.radius));
    EXPECT_EQ(cadhost::takePrinted(), c.printed);
    const std::vector<Circle> added = NewCircles();
    ExpectCircles(added, c.expected, 1e-9);
    // Whatever was drawn passes through p1.
    for (const Circle& k : added)
        EXPECT_NEAR(std::hypot(k.x - c.px, k.y - c.py), k.radius, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, CirclesTangent, ::testing::ValuesIn(TangentCases()),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// The first member of the pick is the object: where a line touches the circle both are picked,
// and the one drawn first decides. p1 (0,-7), R 2, the pick at the common point (0,-10); the
// same pair drawn the other way round 100 to the right.
TEST_F(CirclesTest, TheEntityDrawnFirstAtThePickIsTouched)
{
    AddLine(-20, -10, 20, -10);
    AddCircle(0, 0, 10);
    AddCircle(100, 0, 10);
    AddLine(80, -10, 120, -10);
    MarkSources();
    Call(LispCirPtr, Args(0, -7, 0, -10, 2));
    Call(LispCirPtr, Args(100, -7, 100, -10, 2));
    EXPECT_EQ(cadhost::takePrinted(), "");
    // The line moved to y = -8 meets the circle (p1, 2) at x = +-sqrt 3; the circle's ring r 8
    // meets it at y = -109/14, x = +-sqrt 663 / 14. The first of each pair wins the tie.
    ExpectCircles(NewCircles(), {{-std::sqrt(3.0), -8, 0, 1, 2}, {100 - std::sqrt(663.0) / 14.0, -109.0 / 14.0, 0, 1, 2}});
}

}  // namespace
