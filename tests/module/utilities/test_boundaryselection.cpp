// tzk_sslbush: every candidate kind against a square and a circle boundary, closed members
// against another closed curve, the curve tests' pieces (also the one before the first crossing),
// closed candidates too small for the region relation, the text outline, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"
#include "utilities/boundaryselection.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

using Ids = std::vector<AcDbObjectId>;

AcDbPolyline* Rectangle(double x0, double y0, double x1, double y1)
{
    return kvtest::MakePolyline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}).release();
}

AcDbText* Text(double x, double y, double height, const char* s)
{
    return new AcDbText(AcGePoint3d(x, y, 0), s, AcDbObjectId::kNull, height);
}

AcDbMText* MText(double x, double y, double height, const char* s)
{
    auto* m = new AcDbMText;
    m->setLocation(AcGePoint3d(x, y, 0));
    m->setTextHeight(height);
    m->setContents(s);
    return m;
}

// The boundaries the tables run against.
enum class Boundary { Square, Circle };

AcDbEntity* MakeBoundary(Boundary kind)
{
    // The square (0,0)-(100,100) and the circle inscribed in it.
    if (kind == Boundary::Square) return Rectangle(0, 0, 100, 100);
    return new AcDbCircle(AcGePoint3d(50, 50, 0), AcGeVector3d::kZAxis, 50);
}

std::string Name(Boundary kind)
{
    return kind == Boundary::Square ? "square" : "circle";
}

struct Candidate {
    const char* what;
    // Block references take the block made by the fixture.
    std::function<AcDbEntity*(AcDbObjectId block)> make;
    bool inSquare;
    bool inCircle;
};

class BoundarySelectionTest : public kvtest::DrawingTest {
protected:
    // The members of the set tzk_sslbush hands back for these arguments; the set is freed.
    Ids Run(resbuf* args)
    {
        ads_name ss = {0, 0};
        LispSslBush(args, ss);
        acutRelRb(args);
        Adesk::Int32 length = -1;
        EXPECT_EQ(acedSSLength(ss, &length), RTNORM) << "the call must always hand back a set";
        Ids ids;
        for (Adesk::Int32 i = 0; i < length; ++i) {
            ads_name name;
            AcDbObjectId id;
            EXPECT_EQ(acedSSName(ss, i, name), RTNORM);
            EXPECT_EQ(acdbGetObjectId(id, name), Acad::eOk);
            ids.push_back(id);
        }
        acedSSFree(ss);
        return ids;
    }

    Ids Select(AcDbObjectId boundary)
    {
        ads_name name;
        EXPECT_EQ(acdbGetAdsName(name, boundary), Acad::eOk);
        return Run(acutBuildList(RTENAME, name, 0));
    }

    AcDbObjectId MakeBlock()
    {
        AcDbBlockTable* table = nullptr;
        EXPECT_EQ(db->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
        auto* block = new AcDbBlockTableRecord();
        block->setName("MARK");
        AcDbObjectId blockId;
        EXPECT_EQ(table->add(blockId, block), Acad::eOk);
        table->close();
        auto* circle = new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 0.5);
        AcDbObjectId circleId;
        EXPECT_EQ(block->appendAcDbEntity(circleId, circle), Acad::eOk);
        circle->close();
        block->close();
        return blockId;
    }

    // Adds every candidate, selects with the boundary and compares the set with the expected
    // members, candidate by candidate (the set keeps the drawing's order).
    void ExpectSelection(Boundary kind, const std::vector<Candidate>& candidates)
    {
        const AcDbObjectId block = MakeBlock();
        const AcDbObjectId boundary = Add(MakeBoundary(kind));
        Ids expected;
        std::vector<std::pair<AcDbObjectId, const char*>> added;
        for (const Candidate& c : candidates) {
            const AcDbObjectId id = Add(c.make(block));
            added.emplace_back(id, c.what);
            if (kind == Boundary::Square ? c.inSquare : c.inCircle) expected.push_back(id);
        }
        const Ids got = Select(boundary);
        for (const auto& [id, what] : added) {
            const bool want = std::find(expected.begin(), expected.end(), id) != expected.end();
            const bool have = std::find(got.begin(), got.end(), id) != got.end();
            EXPECT_EQ(have, want) << what << " in the " << Name(kind);
        }
        EXPECT_EQ(got, expected) << "the set keeps the drawing's order";
        EXPECT_EQ(cadhost::takePrinted(), "");
    }
};

AcDbEntity* Line(double x0, double y0, double x1, double y1)
{
    return new AcDbLine(AcGePoint3d(x0, y0, 0), AcGePoint3d(x1, y1, 0));
}

AcDbEntity* Circle(double x, double y, double r)
{
    return new AcDbCircle(AcGePoint3d(x, y, 0), AcGeVector3d::kZAxis, r);
}

// Each kind inside, crossing, and (where the circle leaves room) in a corner of the square,
// which lies outside the circle.
const std::vector<Candidate> kEveryKind = {
    {"closed polyline inside", [](AcDbObjectId) { return Rectangle(40, 40, 60, 60); }, true, true},
    {"closed polyline crossing", [](AcDbObjectId) { return Rectangle(90, 40, 110, 60); }, false, false},
    {"closed polyline in a corner", [](AcDbObjectId) { return Rectangle(2, 2, 8, 8); }, true, false},
    {"circle inside", [](AcDbObjectId) { return Circle(50, 50, 10); }, true, true},
    {"circle crossing", [](AcDbObjectId) { return Circle(100, 50, 10); }, false, false},
    {"ellipse inside",
     [](AcDbObjectId) -> AcDbEntity* {
         return new AcDbEllipse(AcGePoint3d(50, 50, 0), AcGeVector3d::kZAxis, AcGeVector3d(20, 0, 0), 0.5);
     },
     true, true},
    {"line inside", [](AcDbObjectId) { return Line(20, 50, 80, 50); }, true, true},
    {"line crossing", [](AcDbObjectId) { return Line(50, 50, 150, 50); }, false, false},
    {"line in a corner", [](AcDbObjectId) { return Line(1, 1, 5, 5); }, true, false},
    {"arc inside", [](AcDbObjectId) -> AcDbEntity* { return new AcDbArc(AcGePoint3d(50, 50, 0), 20, 0, kPi); },
     true, true},
    // From (110,50) over (100,60) to (90,50): it crosses the square's side at its top.
    {"arc crossing", [](AcDbObjectId) -> AcDbEntity* { return new AcDbArc(AcGePoint3d(100, 50, 0), 10, 0, kPi); },
     false, false},
    // (10,10) to (90,10) cuts the circle at x 20 and 80: its ends lie outside.
    {"open polyline",
     [](AcDbObjectId) -> AcDbEntity* { return kvtest::MakePolyline({{10, 10}, {90, 10}, {50, 40}}, false).release(); },
     true, false},
    {"text inside", [](AcDbObjectId) -> AcDbEntity* { return Text(45, 50, 2, "AB"); }, true, true},
    // Six characters of 3 wide from x 95.
    {"text crossing", [](AcDbObjectId) -> AcDbEntity* { return Text(95, 50, 5, "ABCDEF"); }, false, false},
    // Top left (40,70), 6 wide, 2 high: its farthest corner is 22.4 from the centre.
    {"multiline text inside", [](AcDbObjectId) -> AcDbEntity* { return MText(40, 70, 2, "HELLO"); }, true, true},
    {"multiline text crossing", [](AcDbObjectId) -> AcDbEntity* { return MText(96, 30, 2, "HELLO"); }, false, false},
    {"block reference inside",
     [](AcDbObjectId b) -> AcDbEntity* { return new AcDbBlockReference(AcGePoint3d(50, 20, 0), b); }, true, true},
    {"block reference in a corner",
     [](AcDbObjectId b) -> AcDbEntity* { return new AcDbBlockReference(AcGePoint3d(3, 97, 0), b); }, true, false},
    // On the square's left side and on the circle.
    {"block reference on the boundary",
     [](AcDbObjectId b) -> AcDbEntity* { return new AcDbBlockReference(AcGePoint3d(0, 50, 0), b); }, true, true},
    {"point", [](AcDbObjectId) -> AcDbEntity* { return new AcDbPoint(AcGePoint3d(50, 50, 0)); }, false, false},
};

// Open curves that meet the boundary where they start or end.
const std::vector<Candidate> kTouchingOpenCurves = {
    // In across the left side, ending on the right side: the piece before the first crossing is
    // outside.
    {"line from outside to the far side", [](AcDbObjectId) { return Line(-20, 50, 100, 50); }, false, false},
    {"polyline from outside ending on the top",
     [](AcDbObjectId) -> AcDbEntity* {
         return kvtest::MakePolyline({{-20, 50}, {50, 50}, {50, 100}}, false).release();
     },
     false, false},
    {"chord from side to side", [](AcDbObjectId) { return Line(0, 50, 100, 50); }, true, true},
    {"line from the boundary inwards", [](AcDbObjectId) { return Line(100, 50, 60, 50); }, true, true},
    // Starts inside, leaves through the right side and comes back in to end on the bottom.
    {"polyline out and back",
     [](AcDbObjectId) -> AcDbEntity* {
         return kvtest::MakePolyline({{50, 50}, {120, 50}, {120, 20}, {50, 20}, {50, 0}}, false).release();
     },
     false, false},
};

// Closed candidates whose area (below 0.01) the region relation cannot see: judged by their
// centre or first vertex.
const std::vector<Candidate> kTinyClosedCurves = {
    {"tiny circle in the middle", [](AcDbObjectId) { return Circle(50, 50, 0.05); }, true, true},
    {"tiny circle in a corner", [](AcDbObjectId) { return Circle(3, 3, 0.05); }, true, false},
    {"tiny square in the middle", [](AcDbObjectId) { return Rectangle(50, 50, 50.05, 50.05); }, true, true},
    {"tiny square in a corner", [](AcDbObjectId) { return Rectangle(3, 3, 3.05, 3.05); }, true, false},
};

struct TableCase {
    const char* name;
    const std::vector<Candidate>* candidates;
};

class BoundarySelectionTableTest
    : public BoundarySelectionTest,
      public ::testing::WithParamInterface<std::tuple<TableCase, Boundary>> {};

TEST_P(BoundarySelectionTableTest, SelectsWhatLiesInside)
{
    const auto& [table, kind] = GetParam();
    ExpectSelection(kind, *table.candidates);
}

INSTANTIATE_TEST_SUITE_P(
    BoundarySelection, BoundarySelectionTableTest,
    ::testing::Combine(::testing::Values(TableCase{"EveryKind", &kEveryKind},
                                         TableCase{"TouchingOpenCurves", &kTouchingOpenCurves},
                                         TableCase{"TinyClosedCurves", &kTinyClosedCurves}),
                       ::testing::Values(Boundary::Square, Boundary::Circle)),
    [](const ::testing::TestParamInfo<std::tuple<TableCase, Boundary>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + Name(std::get<1>(info.param));
    });

TEST_F(BoundarySelectionTest, NestedOutlineIsSelectedNotTheCrossingOneNorTheBoundaryOrItsTwin)
{
    const AcDbObjectId boundary = AddPolyline({{0, 0}, {50, 0}, {50, 30}, {0, 30}});
    const AcDbObjectId inner = AddPolyline({{10, 10}, {20, 10}, {20, 20}, {10, 20}});
    AddPolyline({{40, 10}, {60, 10}, {60, 20}, {40, 20}});
    // Equal regions relate as 3, not 2: a twin of the boundary, even walked the other way.
    AddPolyline({{0, 0}, {0, 30}, {50, 30}, {50, 0}});
    EXPECT_EQ(Select(boundary), Ids{inner});
}

TEST_F(BoundarySelectionTest, AnotherClosedCurveAsBoundaryTakesOnlyClosedMembers)
{
    // An ellipse 100 by 60 about (50,50).
    const AcDbObjectId boundary =
        Add(new AcDbEllipse(AcGePoint3d(50, 50, 0), AcGeVector3d::kZAxis, AcGeVector3d(50, 0, 0), 0.6));
    const AcDbObjectId square = Add(Rectangle(40, 40, 60, 60));
    const AcDbObjectId circle = Add(Circle(50, 50, 5));
    Add(Line(40, 50, 60, 50));
    Add(Text(45, 50, 2, "AB"));
    Add(Rectangle(90, 40, 110, 60));
    EXPECT_EQ(Select(boundary), (Ids{square, circle}));
}

TEST_F(BoundarySelectionTest, BoundaryWithoutAnAreaOrNotACurveGivesTheEmptySetSilently)
{
    const AcDbObjectId open = AddPolyline({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, false);
    const AcDbObjectId text = Add(Text(0, 0, 50, "WIDE"));
    const AcDbObjectId point = Add(new AcDbPoint(AcGePoint3d(50, 50, 0)));
    Add(Rectangle(40, 40, 60, 60));
    Add(Line(20, 20, 30, 30));
    for (AcDbObjectId boundary : {open, text, point}) {
        EXPECT_TRUE(Select(boundary).empty());
        EXPECT_EQ(cadhost::takePrinted(), "");
    }
}

TEST_F(BoundarySelectionTest, ArgumentThatIsNoEntityNameIsRefusedWithTheEmptySet)
{
    const AcDbObjectId boundary = Add(Rectangle(0, 0, 100, 100));
    Add(Rectangle(40, 40, 60, 60));
    ads_name name;
    ASSERT_EQ(acdbGetAdsName(name, boundary), Acad::eOk);
    ads_name set = {0, 0};
    ASSERT_EQ(acedSSAdd(name, nullptr, set), RTNORM);

    const std::vector<std::pair<const char*, std::function<resbuf*()>>> refused = {
        {"no argument", [] { return nullptr; }},
        {"a string", [] { return acutBuildList(RTSTR, "2F", 0); }},
        {"an integer", [] { return acutBuildList(RTSHORT, 1, 0); }},
        {"a selection set of the boundary", [&] { return acutBuildList(RTPICKS, set, 0); }},
        {"nil before the name", [&] { return acutBuildList(RTNIL, RTENAME, name, 0); }},
    };
    for (const auto& [what, args] : refused) {
        EXPECT_TRUE(Run(args()).empty()) << what;
        EXPECT_EQ(cadhost::takePrinted(), "\nParam(ads_name) error! ") << what;
    }
    acedSSFree(set);

    // A name the drawing never gave out is an entity name all the same: silently empty.
    const ads_name stray = {987654, 3};
    EXPECT_TRUE(Run(acutBuildList(RTENAME, stray, 0)).empty());
    EXPECT_EQ(cadhost::takePrinted(), "");
}

TEST_F(BoundarySelectionTest, ErasedCandidatesStayOutAndLaterArgumentsDoNotCount)
{
    const AcDbObjectId boundary = Add(Rectangle(0, 0, 100, 100));
    const AcDbObjectId kept = Add(Rectangle(40, 40, 60, 60));
    const AcDbObjectId gone = Add(Rectangle(10, 10, 20, 20));
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenObject(entity, gone, AcDb::kForWrite), Acad::eOk);
    entity->erase();
    entity->close();
    ads_name name;
    ASSERT_EQ(acdbGetAdsName(name, boundary), Acad::eOk);
    // Only the first argument counts.
    EXPECT_EQ(Run(acutBuildList(RTENAME, name, RTSTR, "more", 0)), Ids{kept});
}

TEST_F(BoundarySelectionTest, MembersOnLayersOffOrFrozenAreNoCandidates)
{
    const AcDbObjectId boundary = Add(Rectangle(0, 0, 100, 100));
    const AcDbObjectId shown = Add(Rectangle(10, 10, 20, 20));
    for (const char* layer : {"OFF", "FROZEN"}) {
        const AcDbObjectId layerId = AddLayer(layer);
        AcDbLayerTableRecord* record = nullptr;
        ASSERT_EQ(acdbOpenObject(record, layerId, AcDb::kForWrite), Acad::eOk);
        if (std::string(layer) == "OFF")
            record->setIsOff(true);
        else
            record->setIsFrozen(true);
        record->close();
        AcDbEntity* hidden = Rectangle(40, 40, 60, 60);
        hidden->setLayer(layer);
        Add(hidden);
    }
    EXPECT_EQ(Select(boundary), Ids{shown});
}

// The text outline: hand-worked rectangles and the box that stands in where acos(h / d) has no
// value.
struct OutlineCase {
    const char* what;
    AcGePoint3d m, M;
    double h;
    std::vector<AcGePoint3d> corners;
};

TEST(BoundarySelectionTextOutline, RectangleOfTheDiagonalAndHeightElseTheExtentsBox)
{
    const AcGePoint3d m(0, 0, 0), M(3, 4, 0);
    const std::vector<AcGePoint3d> box = {{3, 0, 0}, {3, 4, 0}, {0, 4, 0}, {0, 0, 0}};
    const std::vector<OutlineCase> cases = {
        // d = 5, a + acos(0.8) = 90 degrees: c1 = m + (0,4), c2 = M - (0,4).
        {"height 4 of a 3 by 4 box", m, M, 4.0, box},
        // acos(1) = 0: both corners fall on the diagonal's ends.
        {"height equal to the diagonal", m, M, 5.0, {{0, 0, 0}, {3, 4, 0}, {3, 4, 0}, {0, 0, 0}}},
        // d = 5, a = 36.87 degrees, acos(0.6) = 53.13 degrees: c1 = m + (0,3), c2 = M - (0,3).
        {"height 3 of a 4 by 3 box", m, AcGePoint3d(4, 3, 0), 3.0,
         {{4, 0, 0}, {4, 3, 0}, {0, 3, 0}, {0, 0, 0}}},
        {"taller than the diagonal", m, M, 6.0, box},
        {"no height", m, M, 0.0, box},
        {"height not a number", m, M, std::nan(""), box},
        {"a point for extents", m, m, 2.0, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    };
    for (const OutlineCase& c : cases) {
        const std::vector<AcGePoint3d> got = TextOutlineCorners(c.m, c.M, c.h);
        ASSERT_EQ(got.size(), c.corners.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, c.corners[i].x, 1e-9) << c.what << " corner " << i;
            EXPECT_NEAR(got[i].y, c.corners[i].y, 1e-9) << c.what << " corner " << i;
        }
    }
}

TEST_F(BoundarySelectionTest, TextIsJudgedByItsWholeOutline)
{
    const AcDbObjectId boundary = Add(Rectangle(0, 0, 100, 100));
    // 4 characters of 3 wide, 5 high: (94,10)-(106,15) reaches out on the right; (10,96)-(22,101)
    // at the top; the third lies inside with its base on the bottom side.
    Add(Text(94, 10, 5, "ABCD"));
    Add(Text(10, 96, 5, "ABCD"));
    const AcDbObjectId onBase = Add(Text(40, 0, 5, "ABCD"));
    // An empty text is a segment of its height: its outline collapses onto it.
    const AcDbObjectId empty = Add(Text(70, 40, 5, ""));
    EXPECT_EQ(Select(boundary), (Ids{onBase, empty}));
}

// The point and curve tests on their own.
TEST_F(BoundarySelectionTest, PointInCircleAllowsAThousandthOutside)
{
    AcDbCircle circle(AcGePoint3d(10, 10, 0), AcGeVector3d::kZAxis, 5);
    struct P {
        AcGePoint3d p;
        bool inside;
    };
    for (const P& c : std::vector<P>{{{10, 10, 0}, true},
                                     {{15, 10, 0}, true},
                                     {{15.0009, 10, 0}, true},
                                     {{15.0011, 10, 0}, false},
                                     {{10, 4.99, 0}, false},
                                     {{10, 15, 7}, true}})
        EXPECT_EQ(IsPointInCircle(&circle, c.p), c.inside) << c.p.x << "," << c.p.y << "," << c.p.z;
    EXPECT_FALSE(IsPointInCircle(nullptr, AcGePoint3d(10, 10, 0)));
}

TEST_F(BoundarySelectionTest, CurveTestsRefuseWhatHasNoEndAndNullOperands)
{
    const std::unique_ptr<AcDbPolyline> square(Rectangle(0, 0, 100, 100));
    AcDbCircle circle(AcGePoint3d(50, 50, 0), AcGeVector3d::kZAxis, 50);
    AcDbRay ray;
    ray.setBasePoint(AcGePoint3d(50, 50, 0));
    ray.setUnitDir(AcGeVector3d(1, 0, 0));
    EXPECT_FALSE(IsCurveInPolyline(square.get(), &ray));
    EXPECT_FALSE(IsCurveInCircle(&circle, &ray));
    AcDbLine line(AcGePoint3d(40, 50, 0), AcGePoint3d(60, 50, 0));
    EXPECT_TRUE(IsCurveInPolyline(square.get(), &line));
    EXPECT_TRUE(IsCurveInCircle(&circle, &line));
    EXPECT_FALSE(IsCurveInPolyline(nullptr, &line));
    EXPECT_FALSE(IsCurveInCircle(&circle, nullptr));
    EXPECT_FALSE(IsObjectInBoundary(&line, &line)) << "a line is no boundary";
}

TEST_F(BoundarySelectionTest, RayAmongTheCandidatesIsTestedAndLeftOut)
{
    const AcDbObjectId boundary = Add(Rectangle(0, 0, 100, 100));
    auto* ray = new AcDbRay;
    ray->setBasePoint(AcGePoint3d(50, 50, 0));
    ray->setUnitDir(AcGeVector3d(0, 1, 0));
    Add(ray);
    const AcDbObjectId inside = Add(Circle(50, 50, 5));
    EXPECT_EQ(Select(boundary), Ids{inside});
}

}  // namespace
