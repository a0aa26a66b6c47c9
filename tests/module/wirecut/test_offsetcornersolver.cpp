// The tangent blend at one polyline corner, for the four pairs of lines and arcs, and the corners
// it refuses. Expected values are closed forms. The arcs used: the quarter circles about (5, 0)
// and (0, -5) of radius 5 through the corner at the origin, and about (-5, 0) for a blend inside
// its arc; a blend of radius r = 1 outside a circle of radius 5 has its centre 6 from that
// circle's centre, one inside it 4.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/geomhelpers.h"
#include "common/polysegment.h"
#include "drawing_fixture.h"
#include "host/database.h"
#include "wirecut/offsetcornersolver.h"

namespace {

using namespace kvtest;

constexpr double kPi = 3.141592653589793;
constexpr double kTol = 1e-9;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const double kT8 = std::tan(kPi / 8.0);  // a quarter circle

// Line along +X into the clockwise quarter about (5, 0) (leaving the corner along +Y): the blend
// centre lies on y = 1 at 6 from (5, 0).
const double kS35 = std::sqrt(35.0);
const double kA6 = std::asin(1.0 / 6.0);
const double kOuterBlend = std::tan((kPi / 2.0 - kA6) / 4.0);
const AcGePoint2d kOuterT0(5.0 - kS35, 0.0);
const AcGePoint2d kOuterT1(5.0 - 5.0 * kS35 / 6.0, 5.0 / 6.0);

// Line along +X into the counter-clockwise quarter about (-5, 0): the blend lies inside that
// circle, its centre on y = 1 at 4 from (-5, 0).
const double kS15 = std::sqrt(15.0);
const double kA4 = std::asin(1.0 / 4.0);

// The clockwise quarter about (0, -5) into the clockwise quarter about (5, 0): the blend centre
// (t, -t) lies 6 from both centres, 2 t^2 - 10 t - 11 = 0.
const double kArcT = (5.0 - std::sqrt(47.0)) / 2.0;
const AcGePoint2d kArcsT0(5.0 * kArcT / 6.0, -5.0 + 5.0 * (5.0 - kArcT) / 6.0);
const AcGePoint2d kArcsT1(5.0 + 5.0 * (kArcT - 5.0) / 6.0, -5.0 * kArcT / 6.0);
const double kArcsIn = std::tan((kPi - std::atan2(5.0 - kArcT, kArcT)) / 4.0);
const double kArcsOut = std::tan((std::atan2(-kArcT, kArcT - 5.0) - kPi / 2.0) / 4.0);
const double kArcsBlend = std::tan(std::acos(11.0 / 36.0) / 4.0);

struct Expected {
    double x, y, bulge;
};

struct SolverCase {
    std::string name;
    std::vector<V> verts;
    bool closed;
    int vertex;
    double radius;
    bool solves;
    Expected out[3];
};

std::vector<V> Points(std::initializer_list<V> v) { return v; }

AcGePoint2d Turned(const AcGePoint2d& p, const AcGePoint2d& about, double angle)
{
    AcGePoint2d q = p;
    return q.rotateBy(angle, about);
}

// Two small counter-clockwise arcs (radius 0.05 and 0.03) touching inside each other at the
// origin, the second turned by 3e-6 so that the tangent directions there come out as 2 pi and
// 3e-6. Their offset circles touch within the tolerance of both arcs, so a solver that took the
// plain difference for a corner would blend here.
std::vector<V> TangentAcrossZero()
{
    const AcGePoint2d e(0.0, 0.0);
    const AcGePoint2d inCentre(0.0, 0.05);
    const AcGePoint2d outCentre = Turned(AcGePoint2d(0.0, 0.03), e, 3e-6);
    const AcGePoint2d start = Turned(e, inCentre, -kPi / 2.0);
    const AcGePoint2d end = Turned(e, outCentre, kPi / 2.0);
    return {{start.x, start.y, kT8}, {0.0, 0.0, kT8}, {end.x, end.y, 0.0}};
}

const std::vector<V> kLineIntoCwArc = {{-10, 0, 0}, {0, 0, -kT8}, {5, 5, 0}};
const std::vector<V> kCwArcIntoArc = {{-5, -5, -kT8}, {0, 0, -kT8}, {5, 5, 0}};
const std::vector<V> kArcIntoLine = {{5, 5, kT8}, {0, 0, 0}, {-10, 0, 0}};
// The clockwise quarter about (5, 0) cut to its first 5 degrees; and that piece walked backwards.
const double kShortBulge = std::tan(5.0 * kPi / 180.0 / 4.0);
const AcGePoint2d kShortEnd(5.0 + 5.0 * std::cos(175.0 * kPi / 180.0), 5.0 * std::sin(175.0 * kPi / 180.0));

const std::vector<SolverCase> kCases = {
    // Line-line.
    {"PerpendicularCorner", Points({{-5, 0}, {0, 0}, {0, 5}}), false, 1, 1.0, true,
     {{-5, 0, 0}, {-1, 0, kT8}, {0, 1, 0}}},
    {"SixtyDegreeCorner", Points({{-10, 0}, {0, 0}, {-5, 5 * std::sqrt(3.0)}}), false, 1, 1.0, true,
     {{-10, 0, 0}, {-std::sqrt(3.0), 0, std::tan(kPi / 6.0)}, {-std::sqrt(3.0) / 2.0, 1.5, 0}}},
    {"ClockwiseCorner", Points({{0, 5}, {0, 0}, {-5, 0}}), false, 1, 1.0, true,
     {{0, 5, 0}, {0, 1, -kT8}, {-1, 0, 0}}},
    {"VertexZeroOfClosedSquare", Points({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), true, 0, 1.0, true,
     {{0, 10, 0}, {0, 1, kT8}, {1, 0, 0}}},
    {"BlendExactlyAsLongAsBothSides", Points({{-1, 0}, {0, 0}, {0, 1}}), false, 1, 1.0, true,
     {{-1, 0, 0}, {-1, 0, kT8}, {0, 1, 0}}},
    // The square after its corner (10, 0) was blended with radius 8: 2 is left of the bottom side.
    {"SideShortenedByNeighbourFits", Points({{0, 0}, {2, 0, kT8}, {10, 8}, {10, 10}, {0, 10}}), true, 0, 2.0, true,
     {{0, 10, 0}, {0, 2, kT8}, {2, 0, 0}}},
    {"SideShortenedByNeighbourTooShort", Points({{0, 0}, {2, 0, kT8}, {10, 8}, {10, 10}, {0, 10}}), true, 0, 3.0,
     false, {}},
    {"BlendLongerThanIncomingLine", Points({{-0.5, 0}, {0, 0}, {0, 5}}), false, 1, 1.0, false, {}},
    {"BlendLongerThanOutgoingLine", Points({{-5, 0}, {0, 0}, {0, 0.5}}), false, 1, 1.0, false, {}},
    {"CollinearStraightOn", Points({{-5, 0}, {0, 0}, {5, 0}}), false, 1, 1.0, false, {}},
    {"CollinearFoldedBack", Points({{-5, 0}, {0, 0}, {-3, 0}}), false, 1, 1.0, false, {}},
    {"RadiusZeroLines", Points({{-5, 0}, {0, 0}, {0, 5}}), false, 1, 0.0, true, {{-5, 0, 0}, {0, 0, 0}, {0, 0, 0}}},

    // Line-arc.
    {"LineIntoClockwiseArc", kLineIntoCwArc, false, 1, 1.0, true,
     {{-10, 0, 0}, {kOuterT0.x, kOuterT0.y, kOuterBlend}, {kOuterT1.x, kOuterT1.y, -kOuterBlend}}},
    {"LineIntoCounterClockwiseArc", Points({{-10, 0}, {0, 0, kT8}, {5, -5}}), false, 1, 1.0, true,
     {{-10, 0, 0}, {kOuterT0.x, -kOuterT0.y, -kOuterBlend}, {kOuterT1.x, -kOuterT1.y, kOuterBlend}}},
    {"LineIntoArcBlendInside", Points({{-10, 0}, {0, 0, kT8}, {-5, 5}}), false, 1, 1.0, true,
     {{-10, 0, 0},
      {kS15 - 5.0, 0, std::tan((kPi / 2.0 + kA4) / 4.0)},
      {-5.0 + 5.0 * kS15 / 4.0, 1.25, std::tan((kPi / 2.0 - kA4) / 4.0)}}},
    // Inside a circle of radius 5 there is no room for a blend of radius 6.
    {"BlendLargerThanArcItSitsIn", Points({{-10, 0}, {0, 0, kT8}, {-5, 5}}), false, 1, 6.0, false, {}},
    {"LineTangentIntoArc", Points({{-10, 0}, {0, 0, kT8}, {5, 5}}), false, 1, 1.0, false, {}},
    {"ArcTooShortForBlend", Points({{-10, 0}, {0, 0, -kShortBulge}, {kShortEnd.x, kShortEnd.y}}), false, 1, 1.0,
     false, {}},
    {"RadiusZeroLineArc", kLineIntoCwArc, false, 1, 0.0, true, {{-10, 0, 0}, {0, 0, 0}, {0, 0, -kT8}}},

    // Arc-line: the line-arc corner above walked backwards; out[0] is the probe point (0, 2).
    {"CounterClockwiseArcIntoLine", kArcIntoLine, false, 1, 1.0, true,
     {{0, 2, kOuterBlend}, {kOuterT1.x, kOuterT1.y, -kOuterBlend}, {kOuterT0.x, kOuterT0.y, 0}}},
    {"ClockwiseArcIntoLine", Points({{5, -5, -kT8}, {0, 0}, {-10, 0}}), false, 1, 1.0, true,
     {{0, -2, -kOuterBlend}, {kOuterT1.x, -kOuterT1.y, kOuterBlend}, {kOuterT0.x, -kOuterT0.y, 0}}},
    {"ArcTangentIntoLine", Points({{5, 5, -kT8}, {0, 0}, {-10, 0}}), false, 1, 1.0, false, {}},
    {"ArcTooShortBeforeLine", Points({{kShortEnd.x, kShortEnd.y, kShortBulge}, {0, 0}, {-10, 0}}), false, 1, 1.0,
     false, {}},
    {"RadiusZeroArcLine", kArcIntoLine, false, 1, 0.0, true, {{0, 2, kT8}, {0, 0, 0}, {0, 0, 0}}},

    // Arc-arc.
    {"ClockwiseArcs", kCwArcIntoArc, false, 1, 1.0, true,
     {{-5, -5, -kArcsIn}, {kArcsT0.x, kArcsT0.y, kArcsBlend}, {kArcsT1.x, kArcsT1.y, -kArcsOut}}},
    {"CounterClockwiseArcs", Points({{5, 5, kT8}, {0, 0, kT8}, {-5, -5}}), false, 1, 1.0, true,
     {{5, 5, kArcsOut}, {kArcsT1.x, kArcsT1.y, -kArcsBlend}, {kArcsT0.x, kArcsT0.y, kArcsIn}}},
    {"ArcsTangent", Points({{-5, -5, kT8}, {0, 0, -kT8}, {5, 5}}), false, 1, 1.0, false, {}},
    {"ArcsTangentAcrossZero", TangentAcrossZero(), false, 1, 0.005, false, {}},
    {"RadiusZeroArcs", kCwArcIntoArc, false, 1, 0.0, true, {{-5, -5, -kT8}, {0, 0, 0}, {0, 0, -kT8}}},

    // Corners that are no pair of elements, and arguments outside the polyline.
    {"OpenPolylineFirstVertex", Points({{-5, 0}, {0, 0}, {0, 5}}), false, 0, 1.0, false, {}},
    {"OpenPolylineLastVertex", Points({{-5, 0}, {0, 0}, {0, 5}}), false, 2, 1.0, false, {}},
    {"CoincidentIncomingSegment", Points({{-5, 0}, {0, 0}, {0, 0}, {0, 5}}), false, 2, 1.0, false, {}},
    {"VertexBelowRange", Points({{-5, 0}, {0, 0}, {0, 5}}), true, -1, 1.0, false, {}},
    {"VertexPastEnd", Points({{-5, 0}, {0, 0}, {0, 5}}), true, 3, 1.0, false, {}},
    {"EmptyPolyline", Points({}), true, 0, 1.0, false, {}},
    {"NaNVertex", Points({{-5, 0}, {0, 0}, {kNaN, 5}}), false, 1, 1.0, false, {}},
    {"NegativeRadius", Points({{-5, 0}, {0, 0}, {0, 5}}), false, 1, -1.0, false, {}},
    {"NaNRadius", Points({{-5, 0}, {0, 0}, {0, 5}}), false, 1, kNaN, false, {}},
    {"InfiniteRadius", Points({{-5, 0}, {0, 0}, {0, 5}}), false, 1, kInf, false, {}},
};

class OffsetCornerSolverTable : public DrawingTest, public ::testing::WithParamInterface<SolverCase> {};

TEST_P(OffsetCornerSolverTable, BlendOrRefusal)
{
    const SolverCase& c = GetParam();
    const auto pl = MakePolyline(c.verts, c.closed);
    const std::vector<V> before = VerticesOf(pl.get());
    // Sentinels: a refusal must leave every output as it was.
    PathVertex out[3];
    for (int k = 0; k < 3; ++k) out[k] = PathVertex{AcGePoint3d(100.0 + k, -7.0, 3.0), 42.0};

    ASSERT_EQ(SolveOffsetCorner(pl.get(), c.vertex, c.radius, out), c.solves);

    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("out[" + std::to_string(k) + "]");
        if (c.solves) {
            EXPECT_NEAR(out[k].pt.x, c.out[k].x, kTol);
            EXPECT_NEAR(out[k].pt.y, c.out[k].y, kTol);
            EXPECT_EQ(out[k].pt.z, 0.0);
            EXPECT_NEAR(out[k].bulge, c.out[k].bulge, kTol);
        } else {
            EXPECT_EQ(out[k].pt.x, 100.0 + k);
            EXPECT_EQ(out[k].pt.y, -7.0);
            EXPECT_EQ(out[k].pt.z, 3.0);
            EXPECT_EQ(out[k].bulge, 42.0);
        }
    }
    ExpectVertices(VerticesOf(pl.get()), before, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Corners, OffsetCornerSolverTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SolverCase>& info) { return info.param.name; });

TEST(OffsetCornerSolverInput, NoPolylineIsRefused)
{
    PathVertex out[3];
    EXPECT_FALSE(SolveOffsetCorner(nullptr, 0, 1.0, out));
}

struct FoldCase {
    double a, b, expected;
};

TEST(OffsetCornerSolverFoldedDifference, FoldsWholeTurnsAndBothSides)
{
    const double e = 3e-5;
    const std::vector<FoldCase> cases = {
        {0.0, 0.0, 0.0},
        {2.0 * kPi - e, e, 2.0 * e},        // across 0 / 2 pi
        {e, 2.0 * kPi - e, 2.0 * e},        // either order
        {0.0, kPi, kPi},                    // opposite directions: the largest difference
        {-kPi / 2.0, kPi / 2.0, kPi},
        {0.25, -0.25, 0.5},
        {1.0, 1.0 + 4.0 * kPi + 0.3, 0.3},  // whole turns on top
        {1.0, 1.0 - 6.0 * kPi - 0.3, 0.3},
        {0.0, 1.5 * kPi, 0.5 * kPi},        // the short way round
    };
    for (const FoldCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " vs " + std::to_string(c.b));
        EXPECT_NEAR(FoldedAngleDifference(c.a, c.b), c.expected, 1e-12);
    }
    EXPECT_TRUE(std::isnan(FoldedAngleDifference(kNaN, 0.0)));
    EXPECT_TRUE(std::isnan(FoldedAngleDifference(0.0, kInf)));
}

}  // namespace
