// The tooth builders by themselves: the segment pattern on lines (even and odd step counts, the
// whole-unit end piece and its fallback for small pitches, the exact fit), the continuous
// pattern and its carry, the arc patterns for both senses, and the bulge of an arc piece that
// starts on a vertex already standing there.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "host/geometry.h"
#include "utilities/toothoutline_internal.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct P {
    double x, y, bulge;
};

std::string Describe(const std::vector<PathVertex>& outline)
{
    std::string s;
    for (const PathVertex& v : outline)
        s += "(" + std::to_string(v.pt.x) + "," + std::to_string(v.pt.y) + " b" + std::to_string(v.bulge) + ") ";
    return s;
}

void ExpectOutline(const std::vector<PathVertex>& actual, const std::vector<P>& expected)
{
    ASSERT_EQ(actual.size(), expected.size()) << Describe(actual);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].pt.x, expected[i].x, 1e-9) << "vertex " << i << ": " << Describe(actual);
        EXPECT_NEAR(actual[i].pt.y, expected[i].y, 1e-9) << "vertex " << i << ": " << Describe(actual);
        EXPECT_NEAR(actual[i].bulge, expected[i].bulge, 1e-9) << "vertex " << i << ": " << Describe(actual);
    }
}

// A line along +x from the origin: the start, then per tooth (from, to) its four corners at y.
std::vector<P> TeethAlongX(const std::vector<std::pair<double, double>>& teeth, double y)
{
    std::vector<P> out = {{0, 0, 0}};
    for (const auto& [from, to] : teeth) {
        out.push_back({from, 0, 0});
        out.push_back({from, y, 0});
        out.push_back({to, y, 0});
        out.push_back({to, 0, 0});
    }
    return out;
}

struct LineCase {
    const char* name;
    double length, pitch, depth;
    int side;
    std::vector<std::pair<double, double>> teeth;
    double toothY;
};

class ToothOutlineLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ToothOutlineLine, SegmentPatternAlongTheLine)
{
    const LineCase& c = GetParam();
    std::vector<PathVertex> outline;
    AddSegmentTeethOnLine(AcGePoint3d(0, 0, 0), AcGePoint3d(c.length, 0, 0), c.side, c.depth, c.pitch, outline);
    ExpectOutline(outline, TeethAlongX(c.teeth, c.toothY));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToothOutlineLine,
    ::testing::Values(
        // Ten pitches, made nine: end pieces of half the rest.
        LineCase{"even steps", 100, 10, 2, 0, {{5, 15}, {25, 35}, {45, 55}, {65, 75}, {85, 95}}, -2},
        LineCase{"even steps, left side", 100, 10, 2, 1, {{5, 15}, {25, 35}, {45, 55}, {65, 75}, {85, 95}}, 2},
        LineCase{"negative depth", 100, 10, -2, 0, {{5, 15}, {25, 35}, {45, 55}, {65, 75}, {85, 95}}, 2},
        // Nine steps; the half rest 2.5 is below p/3, so the end piece is 4 and the edge step 8.5.
        LineCase{"odd steps, whole-unit end", 95, 10, 2, 0,
                 {{4, 12.5}, {22.5, 32.5}, {42.5, 52.5}, {62.5, 72.5}, {82.5, 91}}, -2},
        // Nine pitches fit exactly: seven are used.
        LineCase{"exact fit", 90, 10, 2, 0, {{10, 20}, {30, 40}, {50, 60}, {70, 80}}, -2},
        LineCase{"just over one pitch", 10.000001, 10, 2, 0, {}, 0},
        LineCase{"shorter than a pitch", 7, 10, 2, 0, {}, 0},
        // Pitch 2: the end piece rounds up to 1 and still leaves an edge step of 1.25.
        LineCase{"small pitch, whole unit kept", 6.5, 2, 1, 0, {{1, 2.25}, {4.25, 5.5}}, -1},
        // Pitch 0.5: a whole unit would fold the outline back; the end piece is p/3.
        LineCase{"small pitch, p/3 end", 2.6, 0.5, 0.1, 0, {{0.5 / 3, 0.55}, {1.05, 1.55}, {2.05, 2.6 - 0.5 / 3}}, -0.1},
        LineCase{"small pitch, one tooth", 0.7, 0.5, 0.1, 0, {{0.5 / 3, 0.7 - 0.5 / 3}}, -0.1}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(ToothOutlineLineProgress, SmallPitchesNeverRunBackwards)
{
    for (double pitch : {0.1, 0.3, 0.5, 0.9, 1.2, 2.0, 2.9}) {
        for (double length = pitch * 1.01; length < pitch * 12; length += pitch * 0.37) {
            std::vector<PathVertex> outline;
            AddSegmentTeethOnLine(AcGePoint3d(0, 0, 0), AcGePoint3d(length, 0, 0), 0, 1, pitch, outline);
            for (std::size_t i = 1; i < outline.size(); ++i)
                EXPECT_GE(outline[i].pt.x, outline[i - 1].pt.x - 1e-12)
                    << "pitch " << pitch << " length " << length << ": " << Describe(outline);
            EXPECT_LT(outline.back().pt.x, length) << "pitch " << pitch << " length " << length;
        }
    }
}

TEST(ToothOutlineContinuous, CarryRunsFromOneLineIntoTheNext)
{
    std::vector<PathVertex> outline;
    double carry = AddContinuousTeethOnLine(AcGePoint3d(0, 0, 0), AcGePoint3d(35, 0, 0), 0, 2, 10, 0, outline);
    EXPECT_NEAR(carry, 5, 1e-12);
    carry = AddContinuousTeethOnLine(AcGePoint3d(35, 0, 0), AcGePoint3d(35, 30, 0), 0, 2, 10, carry, outline);
    EXPECT_NEAR(carry, 5, 1e-12);
    ExpectOutline(outline, {{0, 0, 0}, {10, 0, 0}, {10, -2, 0}, {20, -2, 0}, {20, 0, 0}, {30, 0, 0},
                            {35, 0, 0}, {35, 5, 0}, {37, 5, 0}, {37, 15, 0}, {35, 15, 0}, {35, 25, 0}});
}

TEST(ToothOutlineContinuous, ShortLineRestartsThePattern)
{
    std::vector<PathVertex> outline;
    // 15 run plus 5 carried is two pitches: nothing fits, the carry is dropped.
    EXPECT_EQ(AddContinuousTeethOnLine(AcGePoint3d(0, 0, 0), AcGePoint3d(15, 0, 0), 0, 2, 10, 5, outline), 0.0);
    ExpectOutline(outline, {{0, 0, 0}});
}

// Radius 10 about the origin, from angle 0 through pi, pitch 5: pitch angle 0.5, five steps and
// end pieces of (pi - 2.5) / 2.
TEST(ToothOutlineArc, HalfCircleCounterClockwiseTeethOutside)
{
    const double h = (kPi - 2.5) / 2;
    EXPECT_NEAR(h, 0.3208, 1e-4);
    auto at = [](double r, double a) { return std::pair<double, double>{r * std::cos(a), r * std::sin(a)}; };
    const double bh = std::tan(h / 4), bp = std::tan(0.5 / 4);
    std::vector<P> expected;
    auto add = [&](double r, double a, double b) {
        auto [x, y] = at(r, a);
        expected.push_back({x, y, b});
    };
    add(10, 0, bh);
    add(10, h, 0);
    add(11, h, bp), add(11, h + 0.5, 0), add(10, h + 0.5, bp);
    add(10, h + 1.0, 0);
    add(11, h + 1.0, bp), add(11, h + 1.5, 0), add(10, h + 1.5, bp);
    add(10, h + 2.0, 0);
    add(11, h + 2.0, bp), add(11, h + 2.5, 0), add(10, h + 2.5, bh);

    std::vector<PathVertex> outline;
    AddSegmentTeethOnArc(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0), 1.0, 0, 1, 5, outline);
    ExpectOutline(outline, expected);
    // The last gap ends where the arc does.
    EXPECT_NEAR(h + 2.5, kPi - h, 1e-12);
}

// The same half circle walked clockwise from (10,0) through (0,-10): side 0 is now inside.
TEST(ToothOutlineArc, HalfCircleClockwiseTeethInside)
{
    const double h = (kPi - 2.5) / 2;
    const double bh = std::tan(-h / 4), bp = std::tan(-0.5 / 4);
    std::vector<P> expected;
    auto add = [&](double r, double a, double b) { expected.push_back({r * std::cos(a), r * std::sin(a), b}); };
    add(10, 0, bh);
    add(10, -h, 0);
    add(9, -h, bp), add(9, -h - 0.5, 0), add(10, -h - 0.5, bp);
    add(10, -h - 1.0, 0);
    add(9, -h - 1.0, bp), add(9, -h - 1.5, 0), add(10, -h - 1.5, bp);
    add(10, -h - 2.0, 0);
    add(9, -h - 2.0, bp), add(9, -h - 2.5, 0), add(10, -h - 2.5, bh);

    std::vector<PathVertex> outline;
    AddSegmentTeethOnArc(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0), -1.0, 0, 1, 5, outline);
    ExpectOutline(outline, expected);
}

TEST(ToothOutlineArc, ArcTooShortForATooth)
{
    for (bool continuous : {false, true}) {
        std::vector<PathVertex> outline;
        // A quarter circle of radius 10 is 15.7 long: shorter than a pitch of 20.
        if (continuous)
            EXPECT_EQ(AddContinuousTeethOnArc(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0), std::tan(kPi / 8), 0, 1,
                                              20, 0, outline),
                      0.0);
        else
            AddSegmentTeethOnArc(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0), std::tan(kPi / 8), 0, 1, 20, outline);
        ExpectOutline(outline, {{10, 0, std::tan(kPi / 8)}});
    }
}

// A line whose pattern ends on its end point, then a half circle about (30,10) from (30,0) to
// (30,20), pitch 10: the arc's first piece starts on the vertex the line left, which must carry
// the arc's bulge, not a chord.
TEST(ToothOutlineContinuous, ArcAfterAnExactLineKeepsItsBulge)
{
    std::vector<PathVertex> outline;
    const double carry = AddContinuousTeethOnLine(AcGePoint3d(0, 0, 0), AcGePoint3d(30, 0, 0), 0, 2, 10, 0, outline);
    EXPECT_NEAR(carry, 0, 1e-12);
    ASSERT_EQ(outline.size(), 6u);
    EXPECT_NEAR(outline.back().pt.x, 30, 1e-12);

    const double result =
        AddContinuousTeethOnArc(AcGePoint3d(30, 10, 0), AcGePoint3d(30, 0, 0), 1.0, 0, 2, 10, carry, outline);
    // Pitch angle 1 over pi: three whole steps, odd, so one tooth and a last gap of 1 + (pi - 3).
    const double rest = kPi - 3;
    EXPECT_NEAR(result, rest * 10, 1e-9);
    const double a0 = 1.5 * kPi;
    auto at = [](double r, double a) { return P{30 + r * std::cos(a), 10 + r * std::sin(a), 0}; };
    std::vector<P> expected = {{0, 0, 0}, {10, 0, 0}, {10, -2, 0}, {20, -2, 0}, {20, 0, 0}, {30, 0, std::tan(0.25)}};
    expected.push_back(at(10, a0 + 1));
    P p = at(12, a0 + 1);
    p.bulge = std::tan(0.25);
    expected.push_back(p);
    expected.push_back(at(12, a0 + 2));
    p = at(10, a0 + 2);
    p.bulge = std::tan((1 + rest) / 4);
    expected.push_back(p);
    ExpectOutline(outline, expected);
}

TEST(ToothOutlineArcBulge, BothNormalsTravelFromTheStartPoint)
{
    struct Case {
        double start, end, normalZ, bulge;
    };
    const Case cases[] = {
        {0, kPi / 2, 1, std::tan(kPi / 8)},
        {0, kPi / 2, -1, -std::tan(kPi / 8)},
        // An end below the start wraps to the short way round, seen from either side.
        {1.5 * kPi, 0, 1, std::tan(kPi / 8)},
        {1.5 * kPi, 0, -1, -std::tan(kPi / 8)},
        {0, 1.5 * kPi, -1, -std::tan(3 * kPi / 8)},
        // Equal angles are a full turn.
        {1, 1, 1, std::tan((2 * kPi) / 4)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ArcEntityBulge(c.start, c.end, c.normalZ), c.bulge, 1e-9 * std::fabs(c.bulge) + 1e-12)
            << c.start << " " << c.end << " " << c.normalZ;
}

TEST(ToothOutlineSteps, HugeStepCountsAddNoTeeth)
{
    std::vector<PathVertex> line;
    AddSegmentTeethOnLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1e6, 0, 0), 0, 1, 1e-3, line);
    ExpectOutline(line, {{0, 0, 0}});
    std::vector<PathVertex> cont;
    EXPECT_EQ(AddContinuousTeethOnLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1e6, 0, 0), 0, 1, 1e-3, 0, cont), 0.0);
    ExpectOutline(cont, {{0, 0, 0}});
    std::vector<PathVertex> arc;
    AddSegmentTeethOnArc(AcGePoint3d(0, 0, 0), AcGePoint3d(1e6, 0, 0), 1.0, 0, 1, 1e-3, arc);
    ExpectOutline(arc, {{1e6, 0, 1.0}});
}

}  // namespace
