// Point, angle and arc helpers: the wrap and snap windows, rounding, arc facts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/geomhelpers.h"
#include "host/runtime.h"

namespace {

// Taken from the geo header, so expected values rest on the same constants that library code can
// use and not on separately typed digits.
constexpr double kPi = geo::kPi;
constexpr double kTwoPi = geo::kTwoPi;
constexpr double kHalfPi = geo::kHalfPi;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Rounding applies: cos(kHalfPi) is about 6e-17 and not 0, which is why the tests built on these
// points compare with a tolerance.
AcGePoint2d OnUnit(double ang) { return {std::cos(ang), std::sin(ang)}; }

// Arc about the origin, radius 1, from angle a to angle b through their middle: counter-clockwise
// when b > a, clockwise when b < a.
AcGeCircArc2d Arc(double a, double b) { return AcGeCircArc2d(OnUnit(a), OnUnit((a + b) / 2), OnUnit(b)); }

// ---- WrapAngle ----------------------------------------------------------------------------------

// Turn-by-turn loops as the windows are written, to check that ordinary values are untouched.
double NaiveWrap(double a, double low, double margin, WrapOrder order, bool atBound)
{
    // With atBound a value equal to low gets one more turn; without it that value stays. The loop
    // needs moderate input: at 1e300 adding a turn does not change the double, so a value far
    // below low would never rise out of the loop.
    auto raise = [&] { while (atBound ? a <= low : a < low) a += kTwoPi; };
    // Strict comparison, so a value of exactly margin + 2 pi is kept. With margin 0, 2 pi gives 2
    // pi - 2 pi = 0, which is not above 0, and stays 2 pi.
    auto lower = [&] { while (a - kTwoPi > margin) a -= kTwoPi; };
    // While margin is not below low the window spans at least one full turn, and the second loop
    // finds nothing to undo. The order matters once margin is less than low.
    if (order == WrapOrder::RaiseFirst) { raise(); lower(); } else { lower(); raise(); }
    return a;
}

TEST(WrapAngle, OrdinaryValuesMatchTurnByTurnLoops)
{
    // The small values sit on, inside and just outside the window edges; -1e-4 is the same double
    // as the bound -0.0001. The large ones need up to about 32 turns, enough for rounding
    // differences between methods to show.
    const double values[] = {-63.9 * kPi, -10.0, -kTwoPi, -1e-4, -5e-5, -1e-7, 0.0, 1e-7,
                             kTwoPi - 1e-7, kTwoPi, kTwoPi + 1e-7, 7.0, 40.0, 63.99 * kPi, 64.0 * kPi};
    struct Window { double low, margin; WrapOrder order; bool atBound; };
    // A row keeps results between low and margin + 2 pi. The fourth row has margin equal to low
    // and atBound set, so its window is exactly one turn wide: -0.0001 is raised, while 2 pi -
    // 1e-7 drops to about -1e-7.
    const Window windows[] = {{-1e-6, 1e-6, WrapOrder::RaiseFirst, false},
                              {-0.0001, 0.0, WrapOrder::RaiseFirst, false},
                              {-0.0001, 0.0001, WrapOrder::LowerFirst, false},
                              {-0.0001, -0.0001, WrapOrder::LowerFirst, true},
                              {0.0, 0.0, WrapOrder::RaiseFirst, false}};
    for (const Window& w : windows)
        for (double v : values) {
            // Names the value in a failure message; the assertion's line alone would not tell
            // which pass of the loop failed.
            SCOPED_TRACE(v);
            // Exact equality is intended. A one-step reduction such as fmod can differ from
            // repeated addition in the last bits, and for these ordinary values the result must
            // match the loops bit for bit.
            EXPECT_EQ(WrapAngle(v, w.low, w.margin, w.order, w.atBound),
                      NaiveWrap(v, w.low, w.margin, w.order, w.atBound));
        }
}

TEST(WrapAngle, BoundIsInclusiveOnlyWhenAsked)
{
    // The input equals low and "below low" is false, so it comes back as it went in.
    EXPECT_EQ(WrapAngle(-0.0001, -0.0001, 0.0), -0.0001);
    // Now the bound itself is raised. Lowering does not take it back, since 2 pi - 0.0001 less a
    // turn is about -0.0001, not above the margin 0.
    EXPECT_DOUBLE_EQ(WrapAngle(-0.0001, -0.0001, 0.0, WrapOrder::RaiseFirst, true), kTwoPi - 0.0001);
}

TEST(WrapAngle, OrderDecidesWhichWindowWins)
{
    // The loop that runs last decides where a value between the two windows ends.
    const double v = -1e-5;
    // Lowering does nothing first, because v - 2 pi is not above -0.5. Raising then lifts v over 0
    // and has the last word.
    EXPECT_DOUBLE_EQ(WrapAngle(v, 0.0, -0.5, WrapOrder::LowerFirst), kTwoPi - 1e-5);
    // Raising gives 2 pi - 1e-5, then lowering sees -1e-5 > -0.5 and takes the turn off again.
    // Adding and subtracting 2 pi loses low bits, hence the tolerance.
    EXPECT_NEAR(WrapAngle(v, 0.0, -0.5, WrapOrder::RaiseFirst), -1e-5, 1e-12);
}

TEST(WrapAngle, HugeAnglesEndAndLandInTheWindow)
{
    // From 1e300 on, neighbouring doubles lie far more than a turn apart, so no particular angle
    // is meaningful and the loop below checks just that the call returns inside the window.
    const double huge[] = {1e6 * kTwoPi + 0.25, -1e6 * kTwoPi - 0.25, 1e300, -1e300,
                           std::numeric_limits<double>::max()};
    for (double v : huge) {
        SCOPED_TRACE(v);
        const double w = WrapAngle(v, -1e-6, 1e-6);
        EXPECT_GE(w, -1e-6);
        EXPECT_LE(w, kTwoPi + 1e-6);
    }
    // Near 6.28e6 doubles are about 1e-9 apart, so the quarter radian survives a million turns
    // only to roughly that precision; 1e-8 leaves room for it.
    EXPECT_NEAR(WrapAngle(1e6 * kTwoPi + 0.25, -1e-6, 1e-6), 0.25, 1e-8);
    EXPECT_NEAR(WrapAngle(-1e6 * kTwoPi - 0.25, -1e-6, 1e-6), kTwoPi - 0.25, 1e-8);
}

TEST(WrapAngle, NonFiniteAnglesAnswerNaN)
{
    // Infinity stays infinite however many turns are taken off, so it has to be caught before any
    // loop. The two calls cover both orders and both treatments of the bound.
    for (double v : {kInf, -kInf, kNaN}) {
        EXPECT_TRUE(std::isnan(WrapAngle(v, -1e-6, 1e-6)));
        EXPECT_TRUE(std::isnan(WrapAngle(v, -0.0001, 0.0001, WrapOrder::LowerFirst, true)));
    }
}

// ---- points and numbers ---------------------------------------------------------------------------

TEST(PointHelpers, ConversionsSetZToZeroAndDropIt)
{
    // Starts with z = 9 so that a conversion which left z untouched would be noticed.
    AcGePoint3d out(9, 9, 9);
    Point2dTo3d(AcGePoint2d(1, 2), out);
    EXPECT_EQ(out.z, 0.0);
    EXPECT_EQ(out.x, 1.0);
    EXPECT_EQ(Point3dFrom2d(AcGePoint2d(3, 4)).z, 0.0);
    EXPECT_EQ(Point2dFrom3d(AcGePoint3d(5, 6, 7)).y, 6.0);
    EXPECT_EQ(CopyPoint3d(AcGePoint3d(1, 2, 3)).z, 3.0);
    EXPECT_EQ(MakePoint3d(1, 2).z, 0.0);
    EXPECT_EQ(MakePoint2d(1, 2).x, 1.0);
}

TEST(PointHelpers, Distance3dCountsZ)
{
    // sqrt(1 + 4 + 4) = 3; leaving z out would give sqrt(5).
    EXPECT_DOUBLE_EQ(Distance3d(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 2, 2)), 3.0);
    EXPECT_DOUBLE_EQ(Distance3d(AcGePoint3d(0, 0, 5), AcGePoint3d(0, 0, 0)), 5.0);
}

TEST(RoundToDecimals, HalvesAwayFromZeroAndWideValues)
{
    // n is the number of decimals kept; a negative n rounds left of the point, so n = -2 turns
    // 1234.5678 into 1200.
    struct Case { double x; int n; double expected; };
    // The ties are exact in binary, so they test the rule and not representation error:
    // 12345678.125 scaled by 100 is 1234567812.5, which goes up to 1234567813. At 1e15 doubles are
    // 0.125 apart, so the added 0.5 is still held.
    const Case cases[] = {
        {2.5, 0, 3.0},
        {-2.5, 0, -3.0},
        {1.23456, 2, 1.23},
        {-1.23456, 3, -1.235},
        {2.4999, 0, 2.0},
        {-4e-7, 0, 0.0},           // above -1e-6: treated as positive, no negative zero
        {1234.5678, -2, 1200.0},
        {4294967296.5, 0, 4294967297.0},   // beyond 32 bits
        {-3000000000.5, 0, -3000000001.0},
        {1e15 + 0.5, 0, 1e15 + 1.0},
        {12345678.125, 2, 12345678.13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const double r = RoundToDecimals(c.x, c.n);
        EXPECT_DOUBLE_EQ(r, c.expected);
        // -0.0 compares equal to 0.0, so the comparison above would accept it; the sign bit has to
        // be looked at separately.
        EXPECT_FALSE(std::signbit(r) && r == 0.0);
    }
}

TEST(RoundToDecimals, ValuesBeyondSixtyFourBitsComeBackUnchanged)
{
    // The limit concerns the scaled value, not just the input: 1e17 fits in 64 bits, but with
    // three decimals it becomes 1e20, which does not. Exact equality shows that no scaling error
    // is left behind.
    EXPECT_EQ(RoundToDecimals(1e300, 2), 1e300);
    EXPECT_EQ(RoundToDecimals(-1e19, 0), -1e19);
    EXPECT_EQ(RoundToDecimals(1e17, 3), 1e17);
    EXPECT_TRUE(std::isnan(RoundToDecimals(kNaN, 2)));
    EXPECT_EQ(RoundToDecimals(kInf, 0), kInf);
}

// ---- GetAngle and PolarPoint -------------------------------------------------------------------------

TEST(GetAngle, SnapsAtZeroButKeepsValuesOutsideTheWindow)
{
    // p2 is seen from the origin, so its coordinates are the direction itself.
    struct Case { AcGePoint3d p2; double expected; };
    const Case cases[] = {
        {{1, -1e-9, 0}, 0.0},                // just below 2 pi: snapped to 0
        {{1, -1e-7, 0}, 0.0},
        {{1, 5e-7, 0}, 0.0},                 // within 1e-6 above 0
        {{1, 2e-6, 0}, std::atan2(2e-6, 1)},
        {{1, -1e-5, 0}, kTwoPi + std::atan2(-1e-5, 1)},
        {{0, 1, 0}, kHalfPi},
        {{-1, 0, 0}, kPi},
        {{0, -1, 7}, 1.5 * kPi},             // z ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p2.y);
        EXPECT_NEAR(GetAngle(AcGePoint3d(0, 0, 0), c.p2), c.expected, 1e-12);
    }
    // Zero must be exact here, where the table's tolerance would also accept a tiny remainder.
    EXPECT_EQ(GetAngle(AcGePoint3d(0, 0, 0), AcGePoint3d(1, -1e-9, 0)), 0.0);
    // This angle is 2 pi - 1e-5, farther from 2 pi than the 1e-6 window, so it must stay large and
    // not become 0.
    EXPECT_LT(GetAngle(AcGePoint3d(0, 0, 0), AcGePoint3d(1, -1e-5, 0)), kTwoPi - 1e-6);
}

TEST(GetAngle, TwoDimensionalAndDegreeForms)
{
    // The direction from (1,1) to (0,2) is (-1,1), which is 135 degrees.
    EXPECT_NEAR(GetAngle2d(AcGePoint2d(1, 1), AcGePoint2d(0, 2)), 0.75 * kPi, 1e-12);
    EXPECT_EQ(GetAngle2d(AcGePoint2d(0, 0), AcGePoint2d(1, -1e-9)), 0.0);
    EXPECT_NEAR(GetAngleDegrees(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 1, 0)), 90.0, 1e-10);
    // atan2 alone would give -135 here; the degree form also answers in the positive range.
    EXPECT_NEAR(GetAngleDegrees(AcGePoint3d(0, 0, 0), AcGePoint3d(-1, -1, 0)), 225.0, 1e-10);
}

TEST(PolarPoint, WindowAndDirection)
{
    // Sine and cosine repeat each turn, so these rows confirm where the point lands but cannot
    // tell which equivalent angle was used within 1e-12. The exact comparison in the next test
    // does that.
    struct Case { double angle; double usedAngle; };
    const Case cases[] = {
        {-0.00005, -0.00005},
        {kTwoPi + 0.1, 0.1},
        {-0.5, kTwoPi - 0.5},
        {kHalfPi, kHalfPi},
        {5 * kTwoPi + 1.0, 1.0},
    };
    const AcGePoint3d base(1, 2, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const AcGePoint3d p = PolarPoint(base, c.angle, 2.0);
        EXPECT_NEAR(p.x, 1 + 2 * std::cos(c.usedAngle), 1e-12);
        EXPECT_NEAR(p.y, 2 + 2 * std::sin(c.usedAngle), 1e-12);
    }
    AcGePoint3d out;
    GetPolarPoint(AcGePoint3d(0, 0, 0), kPi, -3.0, out);  // negative distance: the other way
    EXPECT_NEAR(out.x, 3.0, 1e-12);
    EXPECT_NEAR(out.y, 0.0, 1e-12);
}

// The window decides which angle reaches the host, which shows in the last bits.
TEST(PolarPoint, HandsTheHostTheAngleOfItsWindow)
{
    // sent is written as the same additions and subtractions the wrap performs. 2 pi + 1e-9 - 2 pi
    // is not exactly 1e-9, so simplifying the expression could break the equality.
    struct Case { double angle; double sent; };
    const Case cases[] = {
        {-0.00005, -0.00005},           // kept, not raised to 2 pi - 0.00005
        {-0.0002, -0.0002 + kTwoPi},
        {kTwoPi, kTwoPi},               // kept, not lowered to 0
        {kTwoPi + 1e-9, kTwoPi + 1e-9 - kTwoPi},
    };
    const ads_point base = {1.0, 2.0, 0.0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        ads_point expected;
        // The expected point comes from the host function itself, so any difference stems from the
        // angle passed and not from another way of computing the point.
        acutPolar(base, c.sent, 3.0, expected);
        const AcGePoint3d p = PolarPoint(AcGePoint3d(1.0, 2.0, 0.0), c.angle, 3.0);
        EXPECT_EQ(p.x, expected[0]);
        EXPECT_EQ(p.y, expected[1]);
    }
}

TEST(PolarPoint, HugeAngleEndsAndNonFiniteAngleGivesNaNPoint)
{
    // 1e12 radians is about 1.6e11 turns, over which the tiny error in the stored 2 pi adds up.
    // The direction is therefore left unchecked and just the distance from the base is tested.
    const AcGePoint3d p = PolarPoint(AcGePoint3d(0, 0, 0), 1e12, 1.0);
    EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-9);
    const AcGePoint3d q = PolarPoint(AcGePoint3d(0, 0, 0), kInf, 1.0);
    EXPECT_TRUE(std::isnan(q.x));
    EXPECT_TRUE(std::isnan(q.y));
}

TEST(GetIncludedAngle, FoldsToAtMostPi)
{
    // The centre is the middle argument, between the two points. Swapped pairs in the table show
    // that the order of the points does not change the result, and 0.1 against 2 pi - 0.1 differs
    // by 2 pi - 0.2, which folds to 0.2.
    const AcGePoint2d c(0, 0);
    struct Case { double a1, a2, expected; };
    const Case cases[] = {
        {0.0, kPi, kPi},                 // opposite sides
        {kPi, 0.0, kPi},
        {0.3, 0.3, 0.0},                 // same point
        {0.0, kHalfPi, kHalfPi},
        {kHalfPi, 0.0, kHalfPi},
        {0.0, 1.5 * kPi, kHalfPi},       // 270 degrees one way is 90 the other
        {1.5 * kPi, 0.0, kHalfPi},
        {0.1, kTwoPi - 0.1, 0.2},
        {kPi + 0.0005, 0.0, kPi - 0.0005},   // just past pi: folded
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.a1);
        EXPECT_NEAR(GetIncludedAngle(OnUnit(k.a1), c, OnUnit(k.a2)), k.expected, 1e-9);
    }
}

// ---- arcs and segments ---------------------------------------------------------------------------

TEST(ArcTangents, TravelDirectionAndWindows)
{
    const AcGeCircArc2d ccw = Arc(0.0, kPi);            // (1,0) over the top to (-1,0)
    const AcGeCircArc2d cw = Arc(kPi, 0.0);              // (-1,0) over the top to (1,0), clockwise
    // The sense follows from the three points given to the constructor. The expectations below
    // depend on it, so a wrong sense ends the test here.
    ASSERT_FALSE(ccw.isClockWise());
    ASSERT_TRUE(cw.isClockWise());
    // The travel direction is the radius angle plus a quarter turn counter-clockwise, or minus a
    // quarter turn clockwise. At (0,1) that gives pi for ccw and 0 for cw.
    EXPECT_NEAR(GetArcTangentAngle(ccw, AcGePoint2d(1, 0)), kHalfPi, 1e-12);
    EXPECT_NEAR(GetArcTangentAngle(ccw, AcGePoint2d(0, 1)), kPi, 1e-12);
    EXPECT_NEAR(GetArcTangentAngle(cw, AcGePoint2d(0, 1)), 0.0, 1e-12);
    EXPECT_NEAR(GetArcTangentAngle(cw, AcGePoint2d(1, 0)), 1.5 * kPi, 1e-12);  // -pi/2 raised

    // At the bottom of a counter-clockwise circle the travel direction is 2 pi: the tangent
    // helper keeps it (1e-6 window), the end-tangent helper folds it to 0 (0.0001 window).
    const AcGeCircArc2d lower = Arc(kPi, 1.5 * kPi);
    EXPECT_NEAR(GetArcTangentAngle(lower, AcGePoint2d(0, -1)), kTwoPi, 1e-12);
    EXPECT_EQ(GetArcEndTangentAngle(lower, false), 0.0);
}

TEST(ArcTangents, EndTangentAngles)
{
    struct Case { AcGeCircArc2d arc; bool atStart; double expected; };
    // The window replaces the angle by 0: an end at 1.5 pi - 0.00005 travels at 2 pi - 0.00005,
    // and the 1e-9 tolerance below would not hide that difference. At 0.001 from 2 pi the angle is
    // outside the window and is kept.
    const Case cases[] = {
        {Arc(0.0, kHalfPi), true, kHalfPi},           // start right of the centre
        {Arc(0.0, kHalfPi), false, kPi},
        {Arc(0.0, -kHalfPi), true, 1.5 * kPi},         // -pi/2 raised
        {Arc(kHalfPi, 0.0), false, 1.5 * kPi},
        {Arc(kPi, 1.5 * kPi - 0.00005), false, 0.0},  // within 0.0001 below 2 pi
        {Arc(-kHalfPi + 0.00005, 0.5), true, 0.0},    // within 0.0001 above 0
        {Arc(kPi, 1.5 * kPi - 0.001), false, kTwoPi - 0.001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_NEAR(GetArcEndTangentAngle(c.arc, c.atStart), c.expected, 1e-9);
    }
}

TEST(ArcPoints, MidPointRightIsOutwardForCcwAndInwardForCw)
{
    struct Case { AcGeCircArc2d arc; double x; AcGePoint2d expected; };
    const double h = std::sqrt(0.5);
    // The offset changes the radius at the arc's middle: 1 + x when counter-clockwise, 1 - x when
    // clockwise. The row through angle 0 guards against averaging normalized end angles, since
    // 1.75 pi and 0.25 pi average to pi, the opposite side.
    const Case cases[] = {
        {Arc(0.0, kHalfPi), 0.5, {1.5 * h, 1.5 * h}},
        {Arc(kHalfPi, 0.0), 0.5, {0.5 * h, 0.5 * h}},
        {Arc(-0.25 * kPi, 0.25 * kPi), 0.5, {1.5, 0.0}},   // through angle 0
        {Arc(0.25 * kPi, -0.25 * kPi), 0.25, {0.75, 0.0}},
        {Arc(kHalfPi, 1.5 * kPi), 1.0, {-2.0, 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.x);
        const AcGePoint3d p = GetArcMidPointRight(c.arc, c.x);
        EXPECT_NEAR(p.x, c.expected.x, 1e-9);
        EXPECT_NEAR(p.y, c.expected.y, 1e-9);
        EXPECT_EQ(p.z, 0.0);
    }
}

TEST(ArcPoints, LineMidPointRight)
{
    struct Case { AcGePoint2d s, e; AcGePoint2d expected; };
    // Right is relative to travel, so swapping the ends moves the point across the line: going +x
    // from (0,0) to (2,0), the middle (1,0) shifts to (1,-1), and going back it shifts to (1,1).
    const Case cases[] = {
        {{0, 0}, {2, 0}, {1, -1}},
        {{2, 0}, {0, 0}, {1, 1}},
        {{0, 0}, {0, 2}, {1, 1}},
        {{0, 2}, {0, 0}, {-1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.y);
        const AcGePoint3d p = GetLineMidPointRight(AcGeLineSeg2d(c.s, c.e), 1.0);
        EXPECT_NEAR(p.x, c.expected.x, 1e-12);
        EXPECT_NEAR(p.y, c.expected.y, 1e-12);
    }
}

TEST(ArcPoints, PointNearArcEndIsOneDegreeInsideAndNotClipped)
{
    const double deg = geo::kOneDegree;
    struct Case { AcGeCircArc2d arc; bool atStart; double angle; };
    // Inside means along the travel direction from the start and against it from the end, so the
    // sign of the degree flips between counter-clockwise and clockwise arcs.
    const Case cases[] = {
        {Arc(0.0, kHalfPi), true, deg},
        {Arc(0.0, kHalfPi), false, kHalfPi - deg},
        {Arc(0.0, -kHalfPi), true, -deg},
        {Arc(0.0, -kHalfPi), false, -kHalfPi + deg},
        {Arc(0.0, 0.5 * deg), true, deg},            // shorter than a degree: past its end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const AcGePoint2d p = GetPointNearArcEnd(c.arc, c.atStart);
        EXPECT_NEAR(p.x, std::cos(c.angle), 1e-9);
        EXPECT_NEAR(p.y, std::sin(c.angle), 1e-9);
    }
    AcGeLineSeg2d chord;
    // The chord begins at the chosen arc end, here (0,1), and runs to the point one degree inside,
    // at 89 degrees. Swapping its points would reverse the direction a caller reads from it.
    EXPECT_TRUE(GetArcEndChord(Arc(0.0, kHalfPi), false, chord));
    EXPECT_NEAR(chord.startPoint().x, 0.0, 1e-9);
    EXPECT_NEAR(chord.startPoint().y, 1.0, 1e-9);
    EXPECT_NEAR(chord.endPoint().x, std::cos(kHalfPi - deg), 1e-9);
}

TEST(ArcBulges, SignFollowsTheArcsSense)
{
    struct Case { AcGeCircArc2d arc; double expected; };
    // A bulge is the tangent of a quarter of the swept angle, negative when clockwise. A half
    // circle gives tan(pi / 4) = 1, and a three-quarter arc gives tan(3 pi / 8), about 2.41, so
    // values above 1 are valid.
    const Case cases[] = {
        {Arc(0.0, kHalfPi), std::tan(kPi / 8)},
        {Arc(0.0, -kHalfPi), -std::tan(kPi / 8)},
        {Arc(0.0, kPi), 1.0},
        {Arc(kPi, 0.0), -1.0},
        {Arc(0.0, 1.5 * kPi), std::tan(3 * kPi / 8)},
        {Arc(0.0, -1.5 * kPi), -std::tan(3 * kPi / 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_NEAR(GetArcBulge2d(c.arc), c.expected, 1e-9);
    }
}

TEST(ArcBulges, PartialArcFromStartOrToEnd)
{
    const AcGeCircArc2d ccw = Arc(0.0, kPi);
    // The point splits the half circle into pi / 4 and 3 pi / 4. Counter-clockwise the short piece
    // lies at the start; on the clockwise arc, which starts at pi, it lies at the end, so the two
    // magnitudes swap and turn negative.
    const AcGePoint2d p = OnUnit(0.25 * kPi);
    EXPECT_NEAR(GetPartialArcBulge(ccw, p.x, p.y, true), std::tan(kPi / 16), 1e-9);
    EXPECT_NEAR(GetPartialArcBulge(ccw, p.x, p.y, false), std::tan(3 * kPi / 16), 1e-9);
    const AcGeCircArc2d cw = Arc(kPi, 0.0);
    EXPECT_NEAR(GetPartialArcBulge(cw, p.x, p.y, true), -std::tan(3 * kPi / 16), 1e-9);
    EXPECT_NEAR(GetPartialArcBulge(cw, p.x, p.y, false), -std::tan(kPi / 16), 1e-9);
}

TEST(Tangency, ArcAndLine)
{
    const AcGeCircArc3d arc(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 10.0);
    auto horizontal = [](double y, double x0 = -1, double x1 = 1) {
        return AcGeLineSeg3d(AcGePoint3d(x0, y, 0), AcGePoint3d(x1, y, 0));
    };
    struct Case { double y; double tol; bool expected; };
    // The tolerance is not a plain limit on the gap between line and circle: a gap of 0.05 is
    // refused at 0.1 and accepted at 1.0.
    const Case cases[] = {
        {10.05, 1.0, true},
        {10.05, 0.1, false},
        {9.95, 1.0, true},
        {10.0, 0.0, false},   // tolerance 0 never passes, not even for an exact touch
        {10.0, 1e-9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(IsArcTangentToLineTol(arc, horizontal(c.y), c.tol), c.expected);
    }
    // The form without a tolerance argument accepts a gap of 0.0005 at radius 10 and refuses
    // 0.002.
    EXPECT_TRUE(IsArcTangentToLine(arc, horizontal(10.0005)));
    EXPECT_FALSE(IsArcTangentToLine(arc, horizontal(10.002)));
    // The line through the segment counts, not the segment.
    EXPECT_TRUE(IsArcTangentToLine(arc, horizontal(10.0, 100, 101)));
}

TEST(Tangency, TwoArcsByTheirFullCircles)
{
    auto arc = [](double cx, double r, double a0, double a1) {
        return AcGeCircArc3d(AcGePoint3d(cx, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d::kXAxis, r, a0, a1);
    };
    struct Case { AcGeCircArc3d a, b; bool expected; };
    // Circles touch when the centre distance equals the sum of the radii (2 = 1 + 1) or their
    // difference (1 = 2 - 1). In the third row the touch is at (1,0), which neither half arc
    // contains, yet the answer is still true.
    const Case cases[] = {
        {arc(0, 1, 0, kTwoPi), arc(2, 1, 0, kTwoPi), true},                       // outside touch
        {arc(0, 1, 0, kTwoPi), arc(1, 2, 0, kTwoPi), true},                       // inside touch
        {arc(0, 1, kHalfPi, 1.5 * kPi), arc(2, 1, -kHalfPi, kHalfPi), true},      // touch off both arcs
        {arc(0, 1, 0, kTwoPi), arc(1.9, 1, 0, kTwoPi), false},                    // crossing
        {arc(0, 1, 0, kTwoPi), arc(3, 1, 0, kTwoPi), false},                      // apart
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.b.center().x);
        EXPECT_EQ(AreArcsTangent(c.a, c.b), c.expected);
    }
}

}  // namespace
