// The loop of a wire path (vertex 0 dropped, closed) must enclose the contour's own area, changed
// only by the oil hole: a bump outward for side "I", a notch inward for side "O". Its sign is the
// cut direction. A wrong bulge sign anywhere (the partial arcs at the entry, the arc back to it,
// the oil-hole halves, the backward walk) shows as a wrong area.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "drawing_fixture.h"
#include "host/database.h"
#include "wirecut/wirepath.h"
#include "wirecut/wirepathbuilder.h"

namespace {

using namespace kvtest;

constexpr double kPi = 3.141592653589793;

// Signed area of the closed loop through the vertices, bulges included (positive
// counter-clockwise).
double LoopArea(const std::vector<V>& loop)
{
    double area = 0.0;
    const std::size_t n = loop.size();
    for (std::size_t i = 0; i < n; ++i) {
        const V& a = loop[i];
        const V& b = loop[(i + 1) % n];
        area += (a.x * b.y - b.x * a.y) / 2.0;
        if (a.bulge == 0.0) continue;
        const double theta = 4.0 * std::atan(a.bulge);
        const double chord = std::hypot(b.x - a.x, b.y - a.y);
        const double radius = chord / (2.0 * std::sin(std::fabs(theta) / 2.0));
        const double segment = radius * radius / 2.0 * (std::fabs(theta) - std::sin(std::fabs(theta)));
        area += theta > 0.0 ? segment : -segment;
    }
    return area;
}

// Area between a chord and the minor arc of the given radius over it.
double MinorSegment(double radius, double chord)
{
    const double half = std::asin(chord / (2.0 * radius));
    return radius * radius * (half - std::sin(half) * std::cos(half));
}

// The standard oil hole: chord 1.2, height 0.4 (radius 0.65).
const double kOil = MinorSegment(0.65, 1.2);

struct LoopCase {
    const char* name;
    std::vector<V> contour;
    double contourArea;  // unsigned
    V thread;            // equal to cutIn: placed by the builder
    V cutIn;
    int mode;
    const char* side;
    const char* shift;
    double change;  // of the unsigned area by the oil hole
};

void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

// Counter-clockwise and clockwise 10 x 10 squares.
const std::vector<V> kCcwSquare = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
const std::vector<V> kCwSquare = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}};
// Half disc of radius 5 over the x axis.
const std::vector<V> kHalfDisc = {{-5, 0, 0}, {5, 0, 1.0}};
// Square whose top edge sags inward: an arc of radius 6.25 through (5, 7.5), centre (5, 13.75).
const std::vector<V> kSaggingTop = {{0, 0, 0}, {10, 0, 0}, {10, 10, -0.5}, {0, 10, 0}};
const double kSag = MinorSegment(6.25, 10.0);
// Square whose bottom edge bows out by 0.001: an arc just curved enough for the bulge-sign rules.
const double kBowBulge = 0.0002;
const double kBowRadius = 5.0 / std::sin(2.0 * std::atan(kBowBulge));
const std::vector<V> kBowedBottom = {{0, 0, kBowBulge}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
// The half disc's own arc over the oil hole's chord, and the sagging arc's.
const double kDiscCap = MinorSegment(5.0, 1.2);
const double kSagCap = MinorSegment(6.25, 1.2);

const LoopCase kCases[] = {
    {"SquarePlain", kCcwSquare, 100.0, {5, 3, 0}, {5, 0, 0}, 0, "I", "N", 0.0},
    {"SquarePlacedShifted", kCcwSquare, 100.0, {4, 0, 0}, {4, 0, 0}, 0, "I", "Y", 0.0},
    {"SquareOilInside", kCcwSquare, 100.0, {5, 3, 0}, {5, 0, 0}, 2, "I", "N", kOil},
    {"SquareOilOutsideSide", kCcwSquare, 100.0, {5, 0, 0}, {5, 0, 0}, 2, "O", "N", -kOil},
    {"ClockwiseSquareOil", kCwSquare, 100.0, {5, 0, 0}, {5, 0, 0}, 2, "I", "N", kOil},
    {"HalfDiscPlain", kHalfDisc, 12.5 * kPi, {1, 1, 0}, {3, 4, 0}, 0, "I", "N", 0.0},
    {"HalfDiscPlacedMiddle", kHalfDisc, 12.5 * kPi, {0, 5, 0}, {0, 5, 0}, 0, "I", "Y", 0.0},
    {"HalfDiscOilInside", kHalfDisc, 12.5 * kPi, {0, 2, 0}, {0, 5, 0}, 2, "I", "N", kOil - kDiscCap},
    {"HalfDiscOilOutsideSide", kHalfDisc, 12.5 * kPi, {0, 5, 0}, {0, 5, 0}, 2, "O", "N", -kOil - kDiscCap},
    {"BarelyCurvedArcPlacedMiddle", kBowedBottom, 100.0 + MinorSegment(kBowRadius, 10.0), {5, -0.001, 0},
     {5, -0.001, 0}, 0, "I", "Y", 0.0},
    {"BarelyCurvedArcOffContour", kBowedBottom, 100.0 + MinorSegment(kBowRadius, 10.0), {3, 3, 0},
     {5, -0.001, 0}, 0, "I", "N", 0.0},
    {"SaggingArcPlain", kSaggingTop, 100.0 - kSag, {5, 3, 0}, {5, 7.5, 0}, 0, "I", "N", 0.0},
    {"SaggingArcOilInside", kSaggingTop, 100.0 - kSag, {5, 3, 0}, {5, 7.5, 0}, 2, "I", "N", kOil + kSagCap},
    {"SaggingArcOilOutsideSide", kSaggingTop, 100.0 - kSag, {5, 7.5, 0}, {5, 7.5, 0}, 2, "O", "N",
     kSagCap - kOil},
};

class PathLoops : public DrawingTest,
                  public ::testing::WithParamInterface<std::tuple<LoopCase, double>> {};

TEST_P(PathLoops, EncloseTheContourChangedOnlyByTheOilHole)
{
    const LoopCase& c = std::get<0>(GetParam());
    const double direction = std::get<1>(GetParam());
    const AcDbObjectId contour = AddPolyline(c.contour);

    CWirePathParams p;
    p.threadPoint = AcGePoint3d(c.thread.x, c.thread.y, 0.0);
    p.cutInPoint = AcGePoint3d(c.cutIn.x, c.cutIn.y, 0.0);
    p.leadLength = 2.0;
    p.mode = c.mode;
    p.oilHeight = 0.4;
    p.oilWidth = 1.2;
    p.entryFraction = 0.5;
    p.moveThreadPoint = "N";
    p.eraseFlag = "N";
    p.side = c.side;
    p.shiftEntry = c.shift;
    p.direction = direction;
    p.arcLeadFlag = "N";
    AcDbObjectId path;
    BuildLeadInWirePath(contour, p, path);
    ASSERT_FALSE(path.isNull());

    std::vector<V> loop = Read(path);
    ASSERT_GE(loop.size(), 3u);
    EXPECT_NEAR(loop[1].x, loop.back().x, 1e-9);
    EXPECT_NEAR(loop[1].y, loop.back().y, 1e-9);
    loop.erase(loop.begin());
    loop.pop_back();
    const double expected = (c.contourArea + c.change) * (direction == 0.0 ? -1.0 : 1.0);
    EXPECT_NEAR(LoopArea(loop), expected, 1e-9) << Describe(loop);
}

INSTANTIATE_TEST_SUITE_P(Table, PathLoops, ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Values(0.0, 1.0)),
                         [](const ::testing::TestParamInfo<std::tuple<LoopCase, double>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == 0.0 ? "Clockwise" : "CounterClockwise");
                         });

// Circles: whatever the temporary contour (two arcs merged, or 3 to 8 arcs) and wherever the
// cut-in point, the loop is the whole disc, with the oil hole's bump where it has one.
struct CircleLoopCase {
    const char* name;
    int arcCount;  // -1: MakeCircleWirePath, else circleArcCount of MakeCircleWirePathArcs
    V cutIn;
    int mode;
};

void PrintTo(const CircleLoopCase& c, std::ostream* os) { *os << c.name; }

class CircleLoops : public DrawingTest,
                    public ::testing::WithParamInterface<std::tuple<CircleLoopCase, double>> {};

TEST_P(CircleLoops, EncloseTheDiscChangedOnlyByTheOilHole)
{
    const CircleLoopCase& c = std::get<0>(GetParam());
    const double direction = std::get<1>(GetParam());
    const AcDbObjectId circle = Add(new AcDbCircle(AcGePoint3d(1, 2, 0), AcGeVector3d(0, 0, 1), 5.0));

    CWirePathParamsEx p;
    p.cutInPoint = p.threadPoint = AcGePoint3d(c.cutIn.x, c.cutIn.y, 0.0);
    p.leadLength = 2.0;
    p.mode = c.mode;
    p.oilHeight = 0.4;
    p.oilWidth = 1.2;
    p.moveThreadPoint = "N";
    p.eraseFlag = "N";
    p.side = "I";
    p.shiftEntry = "N";
    p.direction = direction;
    p.arcLeadFlag = "N";
    p.circleArcCount = c.arcCount;
    AcDbObjectId path;
    if (c.arcCount < 0) {
        MakeCircleWirePath(circle, p, path);
    } else {
        MakeCircleWirePathArcs(circle, p, path);
    }
    ASSERT_FALSE(path.isNull());
    // The circle and the path; the temporary contour is gone.
    EXPECT_EQ(ModelSpaceCount(), 2);

    std::vector<V> loop = Read(path);
    ASSERT_GE(loop.size(), 3u);
    loop.erase(loop.begin());
    loop.pop_back();
    const double change = c.mode == 0 ? 0.0 : kOil - MinorSegment(5.0, 1.2);
    const double expected = (25.0 * kPi + change) * (direction == 0.0 ? -1.0 : 1.0);
    EXPECT_NEAR(LoopArea(loop), expected, 1e-9) << Describe(loop);
}

const CircleLoopCase kCircleCases[] = {
    {"TwoArcsMerged", -1, {6, 2, 0}, 0},
    {"TwoArcsMergedOil", -1, {4, 6, 0}, 2},
    {"TwoArcsMergedSlanted", -1, {-2, -2, 0}, 0},
    {"ArcsRouteTwoArcs", 0, {4, 6, 0}, 0},
    {"ThreeArcs", 1, {4, 6, 0}, 0},
    {"FourArcsOil", 2, {6, 2, 0}, 2},
    {"SixArcs", 3, {-4, 2, 0}, 0},
    {"EightArcsOil", 4, {1, -3, 0}, 2},
    {"OtherCountIsThree", 9, {-2, -2, 0}, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, CircleLoops,
                         ::testing::Combine(::testing::ValuesIn(kCircleCases), ::testing::Values(0.0, 1.0)),
                         [](const ::testing::TestParamInfo<std::tuple<CircleLoopCase, double>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == 0.0 ? "Clockwise" : "CounterClockwise");
                         });

}  // namespace
