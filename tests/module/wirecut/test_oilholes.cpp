// tzk_arpoil: the oil-hole notch cut at a path's entry (straight side and arc), taken out again,
// and the path resolved into its plain contour or circle with the start hole; the refusals that
// keep the contour whole, the quarter-turn test at the 0/2 pi seam and the Yes/No question.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"
#include "test_awpath_support.h"
#include "wirecut/cutdirection.h"
#include "wirecut/cutdirection_internal.h"
#include "wirecut/wirepathparams.h"

namespace {

using kvtest::V;
using Items = std::vector<std::string>;

constexpr double kPi = 3.141592653589793;
// Used where the expected vertices come from arithmetic. Tests that expect an untouched path pass
// 0.0 instead, so even a rewrite that moved a vertex by rounding alone would fail them.
constexpr double kTol = 1e-9;

// Bulge of each half of a notch of chord w and height h: a quarter of the half arc's angle,
// where tan(included / 4) = 2h / w.
double HalfNotchBulge(double h, double w) { return std::tan(std::atan(2 * h / w) / 2); }

// Counter-clockwise 10 x 10 square, threaded at (5, 3) and entered in the middle of its bottom.
const std::vector<V> kSquarePath = {{5, 3, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}, {5, 0, 0}};
// The same with the notch of w 1.2, h 0.4 cut below the entry (outside the opening).
std::vector<V> NotchedSquarePath()
{
    // For h 0.4 and w 1.2, 2h / w is 0.667 and the bulge comes to about 0.303. The whole notch arc
    // would have bulge 0.667; it is split at the apex because the path starts and ends there. A
    // bulge belongs to the vertex its segment starts from, so the closing apex has 0.
    const double b = HalfNotchBulge(0.4, 1.2);
    return {{5, 3, 0}, {5, -0.4, b}, {5.6, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}, {4.4, 0, b}, {5, -0.4, 0}};
}
// A circle of radius 5 about the origin as two half arcs, entered at (5, 0) from the thread.
std::vector<V> CirclePath(double tx, double ty) { return {{tx, ty, 0}, {5, 0, 1}, {-5, 0, 1}, {5, 0, 0}}; }

// The expected oil-hole record, one "code:value" string per item. Both arguments are text because
// the comparison is textual: a height of 0.4 must be given as "0.4". The digit is "1" for the
// counter-clockwise paths here and "0" for the clockwise one.
Items WirOil(const char* digit, const char* height)
{
    return {"1001:WIROIL", "1002:{", std::string("1003:") + digit, std::string("1040:") + height, "1042:0", "1002:}"};
}

// Each test adds a path, drives the command through Run and then looks at three things: the
// vertices, the xdata records and whatever else has appeared in model space.
class OilHoleTest : public kvtest::DrawingTest {
protected:
    void SetUp() override
    {
        kvtest::DrawingTest::SetUp();
        AddLayer("WIRE");
    }

    // A path is an open polyline: vertex 0 is the thread point, vertex 1 the entry, and the last
    // vertex repeats the entry instead of using the closed flag. The layer matters, because the
    // resolve tests expect the replacement entities on WIRE too.
    AcDbObjectId AddPath(const std::vector<V>& verts)
    {
        auto pl = kvtest::MakePolyline(verts, false);
        pl->setLayer("WIRE");
        return Add(pl.release());
    }

    // tzk_arpoil with the entity by name (or in a set of one the caller keeps) and the items.
    void Run(AcDbObjectId id, const std::string& items, bool asSet = false)
    {
        ads_name name;
        ASSERT_EQ(acdbGetAdsName(name, id), Acad::eOk);
        ads_name set = {0, 0};
        // With no set to add to, acedSSAdd creates a new one holding just this entity. The test
        // therefore owns it and has to free it below, and that free succeeds only if the command
        // has not already released the set.
        if (asSet) acedSSAdd(name, nullptr, set);
        resbuf* args = awtest::WithFirst(asSet ? RTPICKS : RTENAME, asSet ? set : name, awtest::Items(items));
        LispArpOil(args);
        acutRelRb(args);
        // Taken after every call, so printed holds the output of the latest Run only. A test that
        // runs twice and cares about the first output must check it in between.
        printed = cadhost::takePrinted();
        if (asSet) {
            EXPECT_EQ(acedSSFree(set), RTNORM) << "the caller's set stays the caller's";
        }
    }

    // Writes the record without touching the vertices. That is how the tests get a path whose
    // record claims a notch it does not have, or give a record to a notch built by hand.
    void WriteOil(AcDbObjectId id, double height) { ASSERT_TRUE(WriteWirOil(id, "1", height)); }

    // The true argument lets an erased object be opened; without it the open would fail for
    // exactly the objects this is meant to detect. An id that cannot be opened at all counts as
    // not erased.
    bool IsErased(AcDbObjectId id)
    {
        AcDbObject* obj = nullptr;
        if (acdbOpenObject(obj, id, AcDb::kForRead, true) != Acad::eOk) return false;
        const bool erased = obj->isErased();
        obj->close();
        return erased;
    }

    // Every entity of the drawing but the path, as "circle x y rR layer" or "polyline N closed layer".
    std::vector<std::string> NewEntities(AcDbObjectId path, AcDbObjectId* firstPolyline = nullptr)
    {
        // Rounding can leave a centre at 1e-16 or -0, which would print differently from the "0"
        // in the expected strings. Anything under 1e-9 becomes plain zero before formatting.
        auto clean = [](double x) { return std::fabs(x) < 1e-9 ? 0.0 : x; };
        std::vector<std::string> out;
        for (AcDbObjectId id : ModelSpaceIds()) {
            if (id == path) continue;
            AcDbEntity* ent = nullptr;
            if (acdbOpenAcDbEntity(ent, id, AcDb::kForRead) != Acad::eOk) continue;
            char buf[160];
            if (auto* c = AcDbCircle::cast(ent)) {
                // Nine significant digits absorb rounding noise, so a radius of 5.0000000001 still
                // prints as r5 and the lists can be compared as exact strings.
                std::snprintf(buf, sizeof buf, "circle %.9g %.9g r%.9g %s", clean(c->center().x), clean(c->center().y),
                              c->radius(), c->layerName().c_str());
            } else if (auto* p = AcDbPolyline::cast(ent)) {
                std::snprintf(buf, sizeof buf, "polyline %u %s %s", p->numVerts(), p->isClosed() ? "closed" : "open",
                              p->layerName().c_str());
                // Only a null id is filled in, so the caller must pass one that is still null, and
                // a later polyline does not replace the first one found.
                if (firstPolyline != nullptr && firstPolyline->isNull()) *firstPolyline = id;
            } else {
                // Other entity types are listed rather than skipped, so an unexpected leftover in
                // the drawing makes the comparison fail.
                std::snprintf(buf, sizeof buf, "other");
            }
            ent->close();
            out.push_back(buf);
        }
        return out;
    }

    std::string printed;
};

TEST(QuarterTurn, ComparesTheShorterWayRound)
{
    struct Case {
        double a, b;
        bool within;
    };
    // The angles are reduced to one turn and compared the shorter way round. For 0.1 and 6.2 the
    // plain difference is 6.1, but across the seam it is about 0.18. 7.0 reduces to about 0.717,
    // next to 0.72, while 3 pi reduces to pi, half a turn from 0. NaN and infinity must give
    // false.
    const Case cases[] = {
        {0.1, 6.2, true},                    // across the seam
        {2 * kPi - 0.05, 0.0, true},         // a lead just below 2 pi against a normal at 0
        {0.0, kPi / 2 - 0.01, true},
        {0.0, kPi / 2, false},               // exactly a quarter turn is not within
        {0.0, 3 * kPi / 2, false},
        {0.0, 3 * kPi / 2 + 0.01, true},     // the other way round it is less
        {kPi, 0.0, false},
        {-0.5, 0.5, true},                   // negative angles are raised first
        {3 * kPi, 0.0, false},
        {7.0, 0.72, true},                   // above 2 pi
        {std::numeric_limits<double>::quiet_NaN(), 0.0, false},
        {0.0, std::numeric_limits<double>::infinity(), false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsWithinQuarterTurn(c.a, c.b), c.within) << c.a << " " << c.b;
}

TEST_F(OilHoleTest, StraightNotchGoesIntoTheMaterialAndIsRecorded)
{
    const AcDbObjectId id = AddPath(kSquarePath);
    // The items are mode, notch width, notch height and start-hole radius. The lower-case letter
    // checks that the mode is accepted in either case.
    Run(id, "\"a\" 1.2 0.4 2.0");
    EXPECT_EQ(printed, "");
    kvtest::ExpectVertices(Read(id), NotchedSquarePath(), kTol);
    EXPECT_EQ(kvtest::XDataItems(id, kWirOilApp), WirOil("1", "0.4"));
    // The path had no direction yet: the preparation tags it.
    EXPECT_EQ(kvtest::XDataItems(id, kWirDirApp),
              (Items{"1001:WIRDIR", "1002:{", "1000:1", "1042:0", "1000:0", "1000:NOCUTOPEN", "1002:}"}));
}

TEST_F(OilHoleTest, ASemicircularNotchHasBulgeTanPiOver8)
{
    const AcDbObjectId id = AddPath(kSquarePath);
    Run(id, "\"A\" 1.0 0.5 0");
    // With w 1.0 and h 0.5, 2h / w is 1, whose arc tangent is pi / 4; half of that is pi / 8. Each
    // half of the notch is then a quarter circle.
    const double b = std::tan(kPi / 8);
    kvtest::ExpectVertices(Read(id),
                           {{5, 3, 0}, {5, -0.5, b}, {5.5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0},
                            {4.5, 0, b}, {5, -0.5, 0}},
                           kTol);
}

TEST_F(OilHoleTest, ANotchDeeperThanHalfItsWidthTakesTheLargerArc)
{
    const AcDbObjectId id = AddPath(kSquarePath);
    Run(id, "\"A\" 1.0 2.0 0");
    // Here 2h / w is 4, giving a bulge of about 0.78 against 0.414 for the semicircle. The notch
    // arc spans about 304 degrees, so a calculation that always took the minor arc over the chord
    // would fail here.
    const double b = HalfNotchBulge(2.0, 1.0);
    EXPECT_GT(b, std::tan(kPi / 8));
    kvtest::ExpectVertices(Read(id),
                           {{5, 3, 0}, {5, -2, b}, {5.5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0},
                            {4.5, 0, b}, {5, -2, 0}},
                           kTol);
}

TEST_F(OilHoleTest, ClockwisePathTurnsTheNotchArcsClockwiseToo)
{
    const AcDbObjectId id = AddPath({{5, 3, 0}, {5, 0, 0}, {0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {5, 0, 0}});
    Run(id, "\"A\" 1.2 0.4 0");
    // The notch still points down, out of the opening, but the path now leaves the apex towards
    // (4.4, 0) and comes back from (5.6, 0). Reversing the travel reverses the sign of both
    // bulges.
    const double b = -HalfNotchBulge(0.4, 1.2);
    kvtest::ExpectVertices(Read(id),
                           {{5, 3, 0}, {5, -0.4, b}, {4.4, 0, 0}, {0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0},
                            {5.6, 0, b}, {5, -0.4, 0}},
                           kTol);
    EXPECT_EQ(kvtest::XDataItems(id, kWirOilApp), WirOil("0", "0.4"));
}

TEST_F(OilHoleTest, AtTheSeamTheNotchStillPointsAwayFromTheOpening)
{
    // Lead direction 2 pi - 0.05 into the right side, whose outward normal is at 0.
    const double ty = 5 + 3 * std::tan(0.05);
    const AcDbObjectId id =
        AddPath({{7, ty, 0}, {10, 5, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}, {10, 0, 0}, {10, 5, 0}});
    Run(id, "\"A\" 1.2 0.4 0");
    const std::vector<V> v = Read(id);
    ASSERT_EQ(v.size(), 9u);
    EXPECT_NEAR(v[1].x, 10.4, kTol) << "the apex lies outside the opening";
    EXPECT_NEAR(v[1].y, 5, kTol);
    EXPECT_NEAR(v[2].y, 5.6, kTol);
    EXPECT_NEAR(v[7].y, 4.4, kTol);
}

TEST_F(OilHoleTest, ArcNotchKeepsTheChordEndsOnTheCircle)
{
    const AcDbObjectId id = AddPath(CirclePath(0, 0));
    Run(id, "\"A\" 1.2 0.4 0");
    // Half the angle the chord takes up at the centre: 0.6 / 5 = 0.12. The chord's ends lie at x =
    // sqrt(25 - 0.36), about 4.964, and the height is measured from the chord, not from the
    // circle, so the apex is at about 5.364.
    const double alpha = std::asin(0.12);
    const double mid = std::sqrt(25 - 0.36);
    // Each half circle loses alpha at the notch and keeps pi - alpha, so its bulge drops from 1 to
    // about 0.942. Leaving it at 1 would bend the remaining arcs off the circle.
    const double side = std::tan((kPi - alpha) / 4);
    const double b = HalfNotchBulge(0.4, 1.2);
    kvtest::ExpectVertices(Read(id),
                           {{0, 0, 0}, {mid + 0.4, 0, b}, {mid, 0.6, side}, {-5, 0, side}, {mid, -0.6, b},
                            {mid + 0.4, 0, 0}},
                           kTol);
    EXPECT_EQ(kvtest::XDataItems(id, kWirOilApp), WirOil("1", "0.4"));
}

TEST_F(OilHoleTest, OutsideCutOfARoundPunchPutsTheArcNotchIntoTheMaterialInside)
{
    // Threaded outside at (8, 0), so the lead runs towards the centre.
    const AcDbObjectId id = AddPath(CirclePath(8, 0));
    Run(id, "\"A\" 1.2 0.4 0");
    const std::vector<V> v = Read(id);
    ASSERT_EQ(v.size(), 6u);
    // The apex lies on the centre's side of the chord, at about 4.564. The lead direction decides
    // this, not the shape of the contour: the same circle threaded from its centre gets the apex
    // at about 5.364.
    EXPECT_NEAR(v[1].x, std::sqrt(25 - 0.36) - 0.4, kTol);
    EXPECT_NEAR(v[1].y, 0, kTol);
}

// One input that must leave the path as it was. The name becomes part of the test's name, so it
// may contain only letters, digits and underscores.
struct Refusal {
    const char* name;
    std::vector<V> path;
    std::string items;
};

class OilHoleRefusals : public OilHoleTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(OilHoleRefusals, ChangeNoVertexAndRecordNoOilHole)
{
    const Refusal& c = GetParam();
    const AcDbObjectId id = AddPath(c.path);
    Run(id, c.items);
    EXPECT_EQ(printed, "");
    kvtest::ExpectVertices(Read(id), c.path, 0.0);
    EXPECT_TRUE(kvtest::XDataItems(id, kWirOilApp).empty());

    // A later "R" has nothing to take out either.
    Run(id, "\"R\" 1.2 0.4 0");
    kvtest::ExpectVertices(Read(id), c.path, 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OilHoleRefusals,
    ::testing::Values(
        Refusal{"corner_entry", {{3, 3, 0}, {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}, "\"A\" 1.2 0.4 0"},
        // Entered where a side meets an arc of another circle.
        Refusal{"line_and_arc_entry", {{5, 3, 0}, {10, 0, 1}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}, {10, 0, 0}}, "\"A\" 1.2 0.4 0"},
        Refusal{"arcs_of_two_circles",
                {{0, 3, 0}, {0, 0, 0.5}, {10, 0, 0}, {10, 10, 0}, {-10, 10, 0}, {-10, 0, 0.5}, {0, 0, 0}},
                "\"A\" 1.2 0.4 0"},
        Refusal{"chord_longer_than_the_side", kSquarePath, "\"A\" 10.0 0.4 0"},
        Refusal{"width_zero", kSquarePath, "\"A\" 0 0.4 0"},
        Refusal{"width_negative", kSquarePath, "\"A\" -1.2 0.4 0"},
        Refusal{"height_below_0_0001", kSquarePath, "\"A\" 1.2 0.00005 0"},
        Refusal{"height_negative", kSquarePath, "\"A\" 1.2 -0.4 0"},
        Refusal{"arc_chord_as_wide_as_the_circle", {{0, 0, 0}, {0.5, 0, 1}, {-0.5, 0, 1}, {0.5, 0, 0}}, "\"A\" 1.0 0.4 0"},
        Refusal{"arc_chord_beyond_its_arc",
                {{0, 0, 0}, {5, 0, std::tan(0.01 / 4)}, {5 * std::cos(0.01), 5 * std::sin(0.01), 0}, {-5, 0, 1},
                 {5, 0, 0}},
                "\"A\" 1.2 0.4 0"},
        Refusal{"not_a_path", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, "\"A\" 1.2 0.4 0"},
        Refusal{"unknown_mode", kSquarePath, "\"X\" 1.2 0.4 0"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(OilHoleTest, ASecondAddCutsNoSecondNotchButRewritesTheRecord)
{
    const AcDbObjectId id = AddPath(kSquarePath);
    Run(id, "\"A\" 1.2 0.4 0");
    Run(id, "\"A\" 1.0 0.3 0");
    kvtest::ExpectVertices(Read(id), NotchedSquarePath(), kTol);
    // The record now says 0.3 although the notch in the vertices is still 0.4 high, so the
    // recorded height cannot be relied on to describe the geometry after a repeated add.
    EXPECT_EQ(kvtest::XDataItems(id, kWirOilApp), WirOil("1", "0.3"));
}

TEST_F(OilHoleTest, RemoveRestoresTheEntryWhereTheLeadInMeetsTheSide)
{
    // The third path has a slanted lead, yet its entry is expected back at exactly (5, 0). On a
    // straight side a slanted lead moves the entry, as the next test shows.
    for (const std::vector<V>& path : {kSquarePath, CirclePath(0, 0), CirclePath(1, 0.5)}) {
        const AcDbObjectId id = AddPath(path);
        Run(id, "\"A\" 1.2 0.4 0", true);
        // A notch replaces the entry by an apex and a chord end at both ends of the path, so it
        // adds two vertices. Checking this first keeps the removal from passing merely because
        // nothing was cut.
        ASSERT_EQ(Read(id).size(), path.size() + 2);
        // Removal works with zero width and height, values that an add would refuse.
        Run(id, "\"R\" 0 0 0", true);
        kvtest::ExpectVertices(Read(id), path, kTol);
        EXPECT_TRUE(kvtest::XDataItems(id, kWirOilApp).empty());
        EXPECT_FALSE(kvtest::XDataItems(id, kWirDirApp).empty()) << "the direction stays";
    }
}

TEST_F(OilHoleTest, RemoveWithAnObliqueLeadPutsTheEntryOnTheLeadLine)
{
    // The apex lies below the entry, so the line from (8, 3) through it meets the side left of 5.
    const AcDbObjectId id = AddPath({{8, 3, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}, {5, 0, 0}});
    Run(id, "\"A\" 1.2 0.4 0");
    Run(id, "\"R\" 0 0 0");
    // From (8, 3) to the apex (5, -0.4) the line drops 3.4 while x falls by 3. It reaches the side
    // at y = 0 after a drop of 3, so x is 8 - 9 / 3.4, about 5.353. Both the entry and the closing
    // vertex move there.
    const double x = 8 - 3 * 3 / 3.4;
    kvtest::ExpectVertices(Read(id), {{8, 3, 0}, {x, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}, {x, 0, 0}},
                           kTol);
}

TEST_F(OilHoleTest, RemoveLeavesANotchWhoseLeadInRunsAlongTheSide)
{
    // Edited by hand: the lead-in lies parallel to the side through the notch.
    std::vector<V> path = NotchedSquarePath();
    // The lead now runs along y = -0.4 to the apex and never meets the side at y = 0, so there is
    // no point to restore the entry to. Vertices and record must then both stay, or the record
    // would deny a notch that still exists.
    path[0] = {-5, -0.4, 0};
    const AcDbObjectId id = AddPath(path);
    WriteOil(id, 0.4);
    Run(id, "\"R\" 0 0 0");
    kvtest::ExpectVertices(Read(id), path, 0.0);
    EXPECT_EQ(kvtest::XDataItems(id, kWirOilApp), WirOil("1", "0.4")) << "the notch is still there";
}

TEST_F(OilHoleTest, RemoveChangesNoVertexWhenTheRecordClaimsANotchThatIsNotThere)
{
    const AcDbObjectId id = AddPath(kSquarePath);
    WriteOil(id, 0.4);
    Run(id, "\"R\" 0 0 0");
    kvtest::ExpectVertices(Read(id), kSquarePath, 0.0);
    // The stale record goes even though there was nothing to cut out, which brings record and
    // vertices back into agreement.
    EXPECT_TRUE(kvtest::XDataItems(id, kWirOilApp).empty());
}

// One path and what must stand in its place. The order of added counts: the contour or circle
// comes first, then the start hole if one is drawn.
struct Resolve {
    const char* name;
    std::vector<V> path;
    bool notch;                      // "A" first
    std::vector<V> contour;          // the closed polyline that replaces the path; empty: a circle
    std::vector<std::string> added;  // everything appended, in order
};

class OilHoleResolve : public OilHoleTest, public ::testing::WithParamInterface<Resolve> {};

TEST_P(OilHoleResolve, ReplacesThePathByItsContourOrCircleAndDrawsTheStartHole)
{
    const Resolve& c = GetParam();
    const AcDbObjectId id = AddPath(c.path);
    if (c.notch) Run(id, "\"A\" 1.2 0.4 0");
    Run(id, "\"p\" 0 0 1.5");
    EXPECT_EQ(printed, "");
    EXPECT_TRUE(IsErased(id));
    // Starts null so that NewEntities can fill it with the replacement polyline. It stays null
    // where the path resolves to a circle, and the vertex check below is skipped for those cases.
    AcDbObjectId contour;
    EXPECT_EQ(NewEntities(id, &contour), c.added);
    if (!c.contour.empty()) {
        ASSERT_FALSE(contour.isNull());
        bool closed = false;
        kvtest::ExpectVertices(Read(contour, &closed), c.contour, kTol);
        EXPECT_TRUE(closed);
    }
}

// The entry at (5, 0) is gone because the two halves of the bottom side merge into one. The loop
// begins at the vertex after the entry, and the closed flag stands in for a repeated last vertex.
const std::vector<V> kSquareLoop = {{10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};

// A circle threaded at its centre gets no separate start hole, while one threaded at (1, 0) does.
// In the slot, the two quarter arcs meeting at the entry, each of bulge tan(pi / 8), must merge
// into one half circle of bulge 1 starting at (0, 5).
INSTANTIATE_TEST_SUITE_P(
    Cases, OilHoleResolve,
    ::testing::Values(
        Resolve{"plain_square", kSquarePath, false, kSquareLoop, {"polyline 4 closed WIRE", "circle 5 3 r1.5 WIRE"}},
        Resolve{"notched_square", kSquarePath, true, kSquareLoop, {"polyline 4 closed WIRE", "circle 5 3 r1.5 WIRE"}},
        Resolve{"plain_circle_threaded_at_the_centre", CirclePath(0, 0), false, {}, {"circle 0 0 r5 WIRE"}},
        Resolve{"notched_circle_threaded_at_the_centre", CirclePath(0, 0), true, {}, {"circle 0 0 r5 WIRE"}},
        Resolve{"notched_circle_threaded_off_centre", CirclePath(1, 0), true, {}, {"circle 0 0 r5 WIRE", "circle 1 0 r1.5 WIRE"}},
        // A slot: two half circles and two sides, entered on an arc.
        Resolve{"notched_slot_entered_on_an_arc",
                {{-2, 0, 0}, {-5, 0, std::tan(kPi / 8)}, {0, -5, 0}, {10, -5, 1}, {10, 5, 0}, {0, 5, std::tan(kPi / 8)}, {-5, 0, 0}},
                true,
                {{0, -5, 0}, {10, -5, 1}, {10, 5, 0}, {0, 5, 1}},
                {"polyline 4 closed WIRE", "circle -2 0 r1.5 WIRE"}},
        // The lead-in runs along the first side: merging from vertex 0 would lose the entry.
        Resolve{"lead_in_along_the_first_side",
                {{-3, 0, 0}, {0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}},
                false,
                {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
                {"polyline 4 closed WIRE", "circle -3 0 r1.5 WIRE"}}),
    [](const ::testing::TestParamInfo<Resolve>& info) { return std::string(info.param.name); });

TEST_F(OilHoleTest, AClaimedNotchThatIsNotThereAsksAndNoLeavesEverything)
{
    const AcDbObjectId id = AddPath(kSquarePath);
    WriteOil(id, 0.4);
    // The answer has to be queued before Run, because the question is asked during the call.
    cadhost::setAnswers({"No"});
    Run(id, "\"P\" 0 0 1.5");
    EXPECT_NE(printed.find("XDATA ERROR! , the wpath hasn't oil hole but what has displayed in the xdate\n Compel Quorvex "
                           "to dispose ??"),
              std::string::npos)
        << printed;
    EXPECT_FALSE(IsErased(id));
    kvtest::ExpectVertices(Read(id), kSquarePath, 0.0);
    EXPECT_TRUE(NewEntities(id).empty());
}

TEST_F(OilHoleTest, AClaimedNotchThatIsNotThereAnsweredYesResolvesThePlainPath)
{
    const AcDbObjectId id = AddPath(kSquarePath);
    WriteOil(id, 0.4);
    cadhost::setAnswers({"Yes"});
    Run(id, "\"P\" 0 0 1.5");
    EXPECT_NE(printed.find("XDATA ERROR!"), std::string::npos);
    EXPECT_TRUE(IsErased(id));
    // The same result as the plain_square case: once confirmed, the false record has no influence
    // on the contour or the start hole.
    EXPECT_EQ(NewEntities(id), (std::vector<std::string>{"polyline 4 closed WIRE", "circle 5 3 r1.5 WIRE"}));
}

TEST_F(OilHoleTest, AFailedAppendLeavesThePathInPlace)
{
    const AcDbObjectId id = AddPath(kSquarePath);
    // CheckShowOilHole is called directly here, so the preparation that tags an undirected path
    // through the command does not run, and the test writes the direction itself.
    ASSERT_TRUE(WriteWirDir(id, "1", 0.0));
    // Model space held open by someone else: nothing can be appended.
    AcDbBlockTable* table = nullptr;
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(db->getBlockTable(table, AcDb::kForRead), Acad::eOk);
    // An object open for write cannot be opened a second time, so every attempt to append to model
    // space fails until space is closed. The block table itself is not needed for that and is
    // closed at once.
    ASSERT_EQ(table->getAt("*Model_Space", space, AcDb::kForWrite), Acad::eOk);
    table->close();
    CheckShowOilHole(id, false, 1.5);
    // Closed before the checks, since ModelSpaceCount has to look into model space again.
    space->close();
    EXPECT_EQ(cadhost::takePrinted(), "\nfailed!");
    // The refused open is the one fault the strict host sees.
    EXPECT_EQ(cadhost::strictFaults(), 1) << cadhost::strictFaultLog();
    cadhost::resetStrictFaults();
    EXPECT_FALSE(IsErased(id));
    kvtest::ExpectVertices(Read(id), kSquarePath, 0.0);
    // Only the path is there. The replacement must be appended before the path is erased; the
    // other order would lose the contour on this failure.
    EXPECT_EQ(ModelSpaceCount(), 1);
}

struct BadCall {
    const char* name;
    std::string items;
};

class OilHoleArguments : public OilHoleTest, public ::testing::WithParamInterface<BadCall> {};

// Unlike the refusals above, these calls must stop before the path is prepared, so the direction
// record has to be missing as well. A path that gained a WIRDIR tag would show that arguments are
// checked too late.
TEST_P(OilHoleArguments, EndSilentlyWithNothingChanged)
{
    const AcDbObjectId id = AddPath(kSquarePath);
    Run(id, GetParam().items);
    EXPECT_EQ(printed, "");
    kvtest::ExpectVertices(Read(id), kSquarePath, 0.0);
    EXPECT_TRUE(kvtest::XDataItems(id, kWirDirApp).empty()) << "not even prepared";
    EXPECT_TRUE(kvtest::XDataItems(id, kWirOilApp).empty());
}

// All four items are required in every mode: an add fails without the hole radius even though it
// draws no start hole. A number of the right type can still be out of range, as 1e13 is.
INSTANTIATE_TEST_SUITE_P(Cases, OilHoleArguments,
                         ::testing::Values(BadCall{"nothing_after_the_entity", ""}, BadCall{"mode_a_number", "1 1.2 0.4 0"},
                                           BadCall{"width_missing", "\"A\""},
                                           BadCall{"width_a_string", "\"A\" \"1.2\" 0.4 0"},
                                           BadCall{"height_missing", "\"A\" 1.2"},
                                           BadCall{"hole_radius_missing", "\"A\" 1.2 0.4"},
                                           BadCall{"hole_radius_a_list", "\"A\" 1.2 0.4 (1 2)"},
                                           BadCall{"width_beyond_1e12", "\"A\" 1e13 0.4 0"}),
                         [](const ::testing::TestParamInfo<BadCall>& info) { return std::string(info.param.name); });

TEST_F(OilHoleTest, NonFiniteNumbersAndAWrongFirstItemEndSilently)
{
    const AcDbObjectId id = AddPath(kSquarePath);
    ads_name name;
    ASSERT_EQ(acdbGetAdsName(name, id), Acad::eOk);
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        // The bad value stands in the height's place while the others are valid, so the call can
        // only be turned away because of it. The final 0 ends the argument list.
        resbuf* args = acutBuildList(RTENAME, name, RTSTR, "A", RTREAL, 1.2, RTREAL, bad, RTREAL, 0.0, 0);
        LispArpOil(args);
        acutRelRb(args);
    }
    resbuf* args = awtest::Items("\"not an entity\" \"A\" 1.2 0.4 0");
    LispArpOil(args);
    acutRelRb(args);
    // A call with no arguments at all arrives as a null list and must end as quietly as the
    // others.
    LispArpOil(nullptr);
    EXPECT_EQ(cadhost::takePrinted(), "");
    kvtest::ExpectVertices(Read(id), kSquarePath, 0.0);
    EXPECT_TRUE(kvtest::XDataItems(id, kWirOilApp).empty());
}

}  // namespace
