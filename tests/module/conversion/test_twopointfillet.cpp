// The two-point fillet on one polyline: the four corner kinds (lines, line and arc, arc and line,
// two arcs), the wrap across the ends of an open polyline, the rounding written back, the corners
// that cannot be made; then tzk_2pr's arguments and the transaction guard.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "twopointfillet_fixture.h"

namespace {

using kvtest::V;
using twopr::kQuarter;
using twopr::TwoPrTest;

// Circle about (10,3), radius 5; it crosses y = 0 at (6,0) and (14,0). The arc from (5,3)
// clockwise to (10,8) sweeps a quarter turn; from (6,0) on it sweeps acos(-0.6).
const double kArcFromCrossing = std::tan(std::acos(-0.6) / 4.0);  // (sqrt 5 - 1) / 2
// A fillet of radius 1 between y = 0 and that circle, outside it: centre (10 - sqrt 32, 1),
// tangent points (10 - sqrt 32, 0) and (10 - 5 sqrt 32 / 6, 3 - 5 / 3), turning acos(-1/3).
const double kFilletX = 10.0 - std::sqrt(32.0);
const double kTangentX = 10.0 - 5.0 * std::sqrt(32.0) / 6.0;
const double kTangentY = 3.0 - 5.0 / 3.0;
const double kFilletTurn = std::tan(std::acos(-1.0 / 3.0) / 4.0);

// Circles about (0,0) and (8,0), radius 5, cross at (4,3) and (4,-3). (4,3) lies 53.13 degrees
// (atan 4/3) from (0,5) on the first and 36.87 degrees from (3,0) on the second.
const double kBulge5313 = std::tan(std::atan2(4.0, 3.0) / 4.0);
const double kBulge3687 = std::tan(std::atan2(3.0, 4.0) / 4.0);

struct CornerCase {
    const char* name;
    std::vector<V> verts;
    bool closed;
    double x1, y1, x2, y2;
    double radius;
    bool same;
    bool filleted;
    bool cornerMade;
    std::vector<V> expected;  // empty: the polyline stays as it was
    bool expectClosed;
};

const std::vector<V> kChamfered = {{0, 0}, {10, 0}, {10, 8}, {8, 10}, {0, 10}};
const std::vector<V> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const std::vector<V> kZ = {{0, 5}, {0, 0}, {10, 0}, {10, 10}, {5, 10}};
const std::vector<V> kLineArc = {{0, 0}, {4, 0}, {5, 3, -kQuarter}, {10, 8}, {10, 12}};
const std::vector<V> kArcLine = {{10, 12}, {10, 8, kQuarter}, {5, 3}, {4, 0}, {0, 0}};
const std::vector<V> kArcArc = {{0, 5, -kBulge3687}, {3, 4}, {5, 4, kBulge5313}, {3, 0}, {3, -3}};
const std::vector<V> kArcArcFromCrossing = {{4, 3, kBulge5313}, {0, 5}, {8, 5, kQuarter}, {3, 0}};

std::vector<CornerCase> CornerCases()
{
    const double c45 = 5.0 * std::cos(twopr::Rad(45));
    const double c60 = 5.0 * std::cos(twopr::Rad(60)), s60 = 5.0 * std::sin(twopr::Rad(60));
    const double c160 = 8.0 + 5.0 * std::cos(twopr::Rad(160)), s160 = 5.0 * std::sin(twopr::Rad(160));
    const double c80 = 5.0 * std::cos(twopr::Rad(80)), s80 = 5.0 * std::sin(twopr::Rad(80));
    const double c135 = 8.0 + 5.0 * std::cos(twopr::Rad(135)), s135 = 5.0 * std::sin(twopr::Rad(135));
    const std::vector<V> roundedSquare = {{0, 0}, {10, 0}, {10, 8, kQuarter}, {8, 10}, {0, 10}};
    const std::vector<V> roundedZ = {{0, 0}, {10, 0}, {10, 10}, {2, 10, kQuarter}, {0, 8}};
    return {
        // Segments 1 and 3 meet where their lines cross, (10,10); the chamfer between goes.
        {"lines across a segment", kChamfered, false, 10, 6, 4, 10, 2, true, true, true, roundedSquare, false},
        {"lines across a segment, radius 0", kChamfered, false, 10, 6, 4, 10, 0, true, false, true, kSquare, false},
        // The first point on the later segment, as near its start as its end: no wrap.
        {"picks given the other way", kChamfered, false, 4, 10, 10, 6, 2, true, true, true, roundedSquare, false},
        {"adjacent lines", kSquare, true, 10, 6, 6, 10, 2, true, true, true, roundedSquare, true},
        // Unbounded lines meet at (12,0); the rays of a joined pair point away from each other.
        {"lines of one polyline",
         {{0, 0}, {10, 0}, {10, 5}, {12, 10}, {12, 5}}, false, 8, 0, 12, 7, 0, true, false, true,
         {{0, 0}, {12, 0}, {12, 5}}, false},
        {"rays of a joined pair", {{0, 0}, {10, 0}, {10, 5}, {12, 10}, {12, 5}}, false, 8, 0, 12, 7, 0, false, false,
         false, {}, false},
        // The first point toward the far end: the polyline closes, vertex 1 becomes vertex 0 and
        // the corner across the old ends, (0,10), is made and rounded.
        {"wrap, first point near its start", kZ, false, 0, 4, 6, 10, 2, true, true, true, roundedZ, true},
        {"wrap, first point on the later segment", kZ, false, 6, 10, 0, 4, 2, true, true, true, roundedZ, true},
        {"wrap, radius 0", kZ, false, 0, 4, 6, 10, 0, true, false, true, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true},
        // The ray along y = 0 meets the circle first at (6,0); the arc then runs on from there.
        {"line and arc, radius 0", kLineArc, false, 3, 0, 7, 7, 0, true, false, true,
         {{0, 0}, {6, 0, -kArcFromCrossing}, {10, 8}, {10, 12}}, false},
        {"line and arc, rounded", kLineArc, false, 3, 0, 7, 7, 1, true, true, true,
         {{0, 0}, {kFilletX, 0, kFilletTurn}, {kTangentX, kTangentY, -kFilletTurn}, {10, 8}, {10, 12}}, false},
        {"arc and line, radius 0", kArcLine, false, 3, 0, 7, 7, 0, true, false, true,
         {{10, 12}, {10, 8, kArcFromCrossing}, {6, 0}, {0, 0}}, false},
        // The ray back along y = 0 meets the arc's circle nearest the arc's end at its start.
        {"arc and line crossing at the arc's start", {{5, 0, kBulge5313}, {3, 4}, {10, 4}, {10, 0}, {12, 0}}, false,
         c45, c45, 11, 0, 0, true, false, false, {}, false},
        // The first arc runs clockwise, so its new bulge is negative.
        {"two arcs, radius 0", kArcArc, false, c60, s60, c160, s160, 0, true, false, true,
         {{0, 5, -kBulge5313}, {4, 3, kBulge3687}, {3, 0}, {3, -3}}, false},
        // The crossing nearer the first arc's end is its start: nothing of it would be left.
        {"two arcs crossing at the first arc's start", kArcArcFromCrossing, false, c80, s80, c135, s135, 0, true,
         false, false, {}, false},
        {"parallel lines", {{0, 0}, {10, 0}, {10, 5}, {0, 5}}, true, 8, 0, 5, 5, 0, true, false, false, {}, true},
        {"both points on one segment", kSquare, true, 2, 0, 8, 0, 1, true, false, false, {}, true},
        {"a point on no segment", kSquare, true, 5, 5, 10, 5, 1, true, false, false, {}, true},
    };
}

class TwoPointFilletCorner : public TwoPrTest, public ::testing::WithParamInterface<CornerCase> {};

TEST_P(TwoPointFilletCorner, MakesAndRoundsTheCorner)
{
    const CornerCase& c = GetParam();
    const AcDbObjectId id = Polyline(c.verts, c.closed);
    bool cornerMade = !c.cornerMade;
    EXPECT_EQ(FilletPolylineAtPoints(id, Args(c.x1, c.y1, c.x2, c.y2, c.radius), c.same, &cornerMade), c.filleted);
    EXPECT_EQ(cornerMade, c.cornerMade);
    bool closed = false;
    const std::vector<V> after = Read(id, &closed);
    kvtest::ExpectVertices(after, c.expected.empty() ? c.verts : c.expected, 1e-6);
    EXPECT_EQ(closed, c.expected.empty() ? c.closed : c.expectClosed);
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoPointFilletCorner, ::testing::ValuesIn(CornerCases()),
                         [](const auto& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

using TwoPointFilletPolyline = TwoPrTest;

TEST_F(TwoPointFilletPolyline, NotAPolylineIsRefused)
{
    const AcDbObjectId line = Line(0, 0, 10, 0);
    bool cornerMade = true;
    EXPECT_FALSE(FilletPolylineAtPoints(line, Args(2, 0, 8, 0, 1), true, &cornerMade));
    EXPECT_FALSE(cornerMade);
    EXPECT_FALSE(FilletPolylineAtPoints(AcDbObjectId(), Args(2, 0, 8, 0, 1), true));
}

// The wrap turns a long polyline in one pass: the vertex order after it is the closed loop from
// the old vertex 1 on, whatever the length.
TEST_F(TwoPointFilletPolyline, WrapKeepsEveryVertexAndWidth)
{
    std::vector<V> verts = {{0, 5, 0, 1, 2}, {0, 0, 0, 3, 4}, {10, 0}};
    for (int k = 1; k <= 200; ++k) verts.push_back({10.0 + 0.01 * k, 0.01 * k, 0, 0.5, 0.5});
    verts.push_back({12, 10});
    verts.push_back({5, 10});
    const AcDbObjectId id = Polyline(verts, false);
    // First point near the start of segment 0, second on the last segment: the corner is the
    // one across the ends, at (0,10), made sharp.
    EXPECT_FALSE(FilletPolylineAtPoints(id, Args(0, 4, 6, 10, 0), true));
    bool closed = false;
    std::vector<V> after = Read(id, &closed);
    EXPECT_TRUE(closed);
    std::vector<V> expected(verts.begin() + 1, verts.end() - 1);
    expected.push_back({0, 10});
    kvtest::ExpectVertices(after, expected, 1e-9);
    ASSERT_EQ(after.size(), expected.size());
    EXPECT_EQ(after[0].startWidth, 3.0);
    EXPECT_EQ(after[0].endWidth, 4.0);
    EXPECT_EQ(after[5].startWidth, 0.5);
}

// tzk_2pr on one polyline: what stays in the drawing.
TEST_F(TwoPointFilletPolyline, RoundsThroughTheLispCall)
{
    const AcDbObjectId id = Polyline(kChamfered, false);
    Call(10, 6, 4, 10, 2);
    kvtest::ExpectVertices(Read(id), {{0, 0}, {10, 0}, {10, 8, kQuarter}, {8, 10}, {0, 10}}, 1e-9);
    EXPECT_EQ(cadhost::takePrinted(), "");
    EXPECT_EQ(ActiveTransactions(), 0);
}

TEST_F(TwoPointFilletPolyline, RadiusZeroKeepsTheSharpCorner)
{
    const AcDbObjectId id = Polyline(kChamfered, false);
    Call(10, 6, 4, 10, 0);
    kvtest::ExpectVertices(Read(id), kSquare, 1e-9);
    EXPECT_EQ(cadhost::takePrinted(), "");
}

TEST_F(TwoPointFilletPolyline, CornerThatCannotBeMadeShowsTheBox)
{
    const AcDbObjectId id = Polyline({{0, 0}, {10, 0}, {10, 5}, {0, 5}}, true);
    const std::vector<std::string> before = Drawing();
    Call(8, 0, 5, 5, 1);
    EXPECT_EQ(cadhost::takePrinted(), "[Too Short !!!  Don't  FILLET]\n<OK> OK\n");
    EXPECT_EQ(Drawing(), before);
    EXPECT_EQ(ActiveTransactions(), 0);
    (void)id;
}

TEST_F(TwoPointFilletPolyline, BothPointsOnOneLineShowTheBox)
{
    Line(0, 0, 10, 0);
    const std::vector<std::string> before = Drawing();
    Call(2, 0, 8, 0, 1);
    EXPECT_EQ(cadhost::takePrinted(), "[Too Short !!!  Don't  FILLET]\n<OK> OK\n");
    EXPECT_EQ(Drawing(), before);
}

// A wrap that closed and turned the polyline before its corner failed is undone: the drawing is
// as before, with the box above the small radius and silently at or below it.
TEST_F(TwoPointFilletPolyline, FailedCornerAfterTheWrapIsUndone)
{
    for (double radius : {0.0, 0.00005, 1.0}) {
        SCOPED_TRACE(radius);
        cadhost::resetSession();
        cadhost::resetStrictFaults();
        db = acdbHostApplicationServices()->workingDatabase();
        cadhost::takePrinted();
        // A U open at the top: its first and last segments are parallel, so the corner across
        // the ends cannot be made.
        Polyline(kSquare, false);
        const std::vector<std::string> before = Drawing();
        Call(2, 0, 2, 10, radius);
        EXPECT_EQ(Drawing(), before);
        EXPECT_EQ(cadhost::takePrinted(), radius > 0.0001 ? "[Too Short !!!  Don't  FILLET]\n<OK> OK\n" : "");
        EXPECT_EQ(ActiveTransactions(), 0);
    }
}

TEST_F(TwoPointFilletPolyline, NothingAtTheFirstPointOrTwoAtTheSecond)
{
    Polyline(kChamfered, false);
    Line(4, 10, 4, 20);  // touches the polyline at (4,10)
    const std::vector<std::string> before = Drawing();
    Call(50, 50, 4, 10, 2);
    Call(10, 6, 4, 10, 2);
    Call(10, 6, 50, 50, 2);
    EXPECT_EQ(Drawing(), before);
    EXPECT_EQ(cadhost::takePrinted(), "");
    EXPECT_EQ(ActiveTransactions(), 0);
}

// ---- arguments --------------------------------------------------------------------------------

struct ArgCase {
    const char* name;
    resbuf* (*build)();
    bool accepted;
};

const ads_point kP1 = {10, 6, 0};
const ads_point kP2 = {6, 10, 0};
const ads_point kP1z = {10, 6, 5};

std::vector<ArgCase> ArgCases()
{
    const double inf = std::numeric_limits<double>::infinity();
    (void)inf;
    return {
        {"real", [] { return acutBuildList(RTPOINT, kP1, RTPOINT, kP2, RTREAL, 2.0, 0); }, true},
        {"short", [] { return acutBuildList(RTPOINT, kP1, RTPOINT, kP2, RTSHORT, 2, 0); }, true},
        {"long", [] { return acutBuildList(RTPOINT, kP1, RTPOINT, kP2, RTLONG, 2, 0); }, true},
        {"text", [] { return acutBuildList(RTPOINT, kP1, RTPOINT, kP2, RTSTR, "2", 0); }, true},
        {"text cut to its integer", [] { return acutBuildList(RTPOINT, kP1, RTPOINT, kP2, RTSTR, "2.9", 0); }, true},
        {"3-D points", [] { return acutBuildList(RT3DPOINT, kP1z, RT3DPOINT, kP2, RTREAL, 2.0, 0); }, true},
        {"extra items ignored", [] { return acutBuildList(RTPOINT, kP1, RTPOINT, kP2, RTREAL, 2.0, RTSTR, "x", 0); },
         true},
        {"nothing", [] { return static_cast<resbuf*>(nullptr); }, false},
        {"one point", [] { return acutBuildList(RTPOINT, kP1, 0); }, false},
        {"no radius", [] { return acutBuildList(RTPOINT, kP1, RTPOINT, kP2, 0); }, false},
        {"radius a point", [] { return acutBuildList(RTPOINT, kP1, RTPOINT, kP2, RTPOINT, kP1, 0); }, false},
        {"first point a text", [] { return acutBuildList(RTSTR, "10,6", RTPOINT, kP2, RTREAL, 2.0, 0); }, false},
        {"second point a number", [] { return acutBuildList(RTPOINT, kP1, RTREAL, 6.0, RTREAL, 2.0, 0); }, false},
        {"negative radius", [] { return acutBuildList(RTPOINT, kP1, RTPOINT, kP2, RTREAL, -2.0, 0); }, false},
        {"negative text", [] { return acutBuildList(RTPOINT, kP1, RTPOINT, kP2, RTSTR, "-2", 0); }, false},
        {"infinite radius",
         [] {
             return acutBuildList(RTPOINT, kP1, RTPOINT, kP2, RTREAL, std::numeric_limits<double>::infinity(), 0);
         },
         false},
        {"NaN radius",
         [] {
             return acutBuildList(RTPOINT, kP1, RTPOINT, kP2, RTREAL, std::numeric_limits<double>::quiet_NaN(), 0);
         },
         false},
        {"huge radius", [] { return acutBuildList(RTPOINT, kP1, RTPOINT, kP2, RTREAL, 1e13, 0); }, false},
        {"text beyond 32 bits", [] { return acutBuildList(RTPOINT, kP1, RTPOINT, kP2, RTSTR, "99999999999", 0); },
         false},
        {"huge coordinate",
         [] {
             static const ads_point far = {1e13, 6, 0};
             return acutBuildList(RTPOINT, far, RTPOINT, kP2, RTREAL, 2.0, 0);
         },
         false},
        {"NaN coordinate",
         [] {
             static const ads_point nan = {10, std::numeric_limits<double>::quiet_NaN(), 0};
             return acutBuildList(RTPOINT, kP1, RTPOINT, nan, RTREAL, 2.0, 0);
         },
         false},
    };
}

class TwoPointFilletArgs : public TwoPrTest, public ::testing::WithParamInterface<ArgCase> {};

TEST_P(TwoPointFilletArgs, TakesOrRefuses)
{
    const AcDbObjectId id = Polyline(kSquare, true);
    Call(GetParam().build());
    if (GetParam().accepted) {
        EXPECT_EQ(cadhost::takePrinted(), "");
        kvtest::ExpectVertices(Read(id), {{0, 0}, {10, 0}, {10, 8, kQuarter}, {8, 10}, {0, 10}}, 1e-9);
    } else {
        EXPECT_EQ(cadhost::takePrinted(), "\n Parameters error!");
        kvtest::ExpectVertices(Read(id), kSquare, 0.0);
    }
    EXPECT_EQ(ActiveTransactions(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoPointFilletArgs, ::testing::ValuesIn(ArgCases()), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

// The text 3.7 is read as its integer, 3.
TEST_F(TwoPointFilletPolyline, TextRadiusIsItsInteger)
{
    const AcDbObjectId id = Polyline(kSquare, true);
    Call(acutBuildList(RTPOINT, kP1, RTPOINT, kP2, RTSTR, "3.7", 0));
    kvtest::ExpectVertices(Read(id), {{0, 0}, {10, 0}, {10, 7, kQuarter}, {7, 10}, {0, 10}}, 1e-9);
}

// ---- the transaction guard --------------------------------------------------------------------

using TwoPointFilletGuard = TwoPrTest;

// Each guard undoes at most its own transaction: after an end or an explicit abort the
// destructor leaves the caller's transaction alone.
TEST_F(TwoPointFilletGuard, EndsOrAbortsItsOwnTransactionOnce)
{
    AcTransactionManager* tm = CurTransactionManagerOfTest();
    tm->startTransaction();
    {
        CTransactionGuard guard;
        EXPECT_EQ(ActiveTransactions(), 2);
        guard.Abort();
        EXPECT_EQ(ActiveTransactions(), 1);
        guard.Abort();
        guard.End();
    }
    EXPECT_EQ(ActiveTransactions(), 1);
    {
        CTransactionGuard guard;
        guard.End();
    }
    EXPECT_EQ(ActiveTransactions(), 1);
    {
        CTransactionGuard guard;
        EXPECT_EQ(ActiveTransactions(), 2);
    }
    EXPECT_EQ(ActiveTransactions(), 1);
    tm->endTransaction();
}

// A guard left without an end takes back what was done under it.
TEST_F(TwoPointFilletGuard, DestructorUndoesTheWork)
{
    const AcDbObjectId id = Polyline(kSquare, true);
    {
        CTransactionGuard guard;
        AcDbPolyline* pl = nullptr;
        ASSERT_EQ(acdbOpenObject(pl, id, AcDb::kForWrite), Acad::eOk);
        pl->setPointAt(0, AcGePoint2d(-5, -5));
        pl->close();
    }
    kvtest::ExpectVertices(Read(id), kSquare, 0.0);
    EXPECT_EQ(ActiveTransactions(), 0);
}

}  // namespace
