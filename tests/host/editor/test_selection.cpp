// Selection sets: the set operations, stale and double frees, acedSSGet's modes and filters.
#include <string>
#include <vector>

#include "editor_fixture.h"

namespace {

using Ids = std::vector<AcDbObjectId>;

// Tests that build their sets by hand; those that need entities to search for use SsGetTest.
class SelectionTest : public EditorTest {};

// Takes one set through its whole life. Adding changes the set in place, so the name handed back
// equals the one passed in, and the same variable may serve as both.
TEST_F(SelectionTest, AddDeleteMemberLengthNameFree) {
    const AcDbObjectId a = addLine(0, 0, 1, 0), b = addLine(0, 1, 1, 1);
    ads_name ea, eb, ss;
    name(a, ea);
    name(b, eb);
    ASSERT_EQ(acedSSAdd(nullptr, nullptr, ss), RTNORM);
    EXPECT_TRUE(cadhost::isSelectionSet(ss));
    EXPECT_EQ(members(ss), Ids{});
    ads_name same;
    EXPECT_EQ(acedSSAdd(ea, ss, same), RTNORM);
    EXPECT_EQ(same[0], ss[0]);
    EXPECT_EQ(acedSSAdd(eb, ss, ss), RTNORM);
    // Adding a member again succeeds without changing the set, whereas deleting a non-member is an
    // error.
    EXPECT_EQ(acedSSAdd(ea, ss, ss), RTNORM);   // no duplicate
    EXPECT_EQ(members(ss), (Ids{a, b}));
    EXPECT_EQ(acedSSMemb(eb, ss), RTNORM);
    EXPECT_EQ(acedSSDel(ea, ss), RTNORM);
    EXPECT_EQ(acedSSDel(ea, ss), RTERROR);   // not a member any more
    EXPECT_EQ(acedSSMemb(ea, ss), RTERROR);
    ads_name out;
    // With a deleted, b alone is left at index 0, so 1 is just past the end.
    EXPECT_EQ(acedSSName(ss, 1, out), RTERROR);
    EXPECT_EQ(acedSSName(ss, -1, out), RTERROR);
    long n = 0;
    EXPECT_EQ(acedSSLength(ss, &n), RTNORM);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(acedSSFree(ss), RTNORM);

    // A set made from one entity; a set name is not an entity.
    ads_name one;
    ASSERT_EQ(acedSSAdd(ea, nullptr, one), RTNORM);
    EXPECT_EQ(members(one), Ids{a});
    ads_name bad;
    EXPECT_EQ(acedSSAdd(one, nullptr, bad), RTERROR);
    // The refused call names the same variable as entity, set and result, yet the set must still
    // be there to free on the next line.
    EXPECT_EQ(acedSSAdd(one, one, one), RTERROR);
    EXPECT_EQ(acedSSFree(one), RTNORM);
}

TEST_F(SelectionTest, FreedAndStaleNamesAreRefused) {
    ads_name ss, other;
    ASSERT_EQ(acedSSAdd(nullptr, nullptr, ss), RTNORM);
    ASSERT_EQ(acedSSFree(ss), RTNORM);
    EXPECT_EQ(acedSSFree(ss), RTERROR);   // double free
    // Int32 here and long in the test above, so both forms of the length argument are exercised.
    Adesk::Int32 n = -1;
    EXPECT_EQ(acedSSLength(ss, &n), RTERROR);
    // Made after the free, when a host that recycled numbers would hand out the old one and let
    // the stale name reach the new set.
    ASSERT_EQ(acedSSAdd(nullptr, nullptr, other), RTNORM);
    EXPECT_NE(other[0], ss[0]);            // numbers are never reused
    EXPECT_EQ(acedSSLength(ss, &n), RTERROR);
    const ads_name null = {0, 0};
    EXPECT_EQ(acedSSFree(null), RTERROR);
    EXPECT_EQ(acedSSFree(other), RTNORM);
}

// Four entities of different types, with line and point on layer 0 and circle and polyline on
// HOLES. They are created in the order line, circle, poly, point, which is the database order that
// the expected results follow.
class SsGetTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        addLayer("HOLES");
        line = addLine(0, 0, 10, 0);
        circle = addCircle(20, 0, 2, "HOLES");
        auto* pl = new AcDbPolyline;
        pl->addVertexAt(0, AcGePoint2d(0, 10));
        pl->addVertexAt(1, AcGePoint2d(10, 10));
        // Given in lower case on purpose: the polyline must still land on HOLES and be found by
        // that layer's filter.
        poly = add(pl, "holes");
        point = add(new AcDbPoint(AcGePoint3d(30, 30, 0)));
    }
    // The ids acedSSGet selects, freeing the set; empty when it answers otherwise.
    Ids select(const char* mode, const void* p1, const void* p2, const resbuf* filter, int expect = RTNORM) {
        // Starts at -1 so that the zero checked after a failed call can only have been written by
        // acedSSGet.
        ads_name ss = {-1, -1};
        const int r = acedSSGet(mode, p1, p2, filter, ss);
        // The mode may be null for a user selection, and streaming a null char pointer is
        // undefined.
        EXPECT_EQ(r, expect) << (mode ? mode : "(null)");
        if (r != RTNORM) {
            EXPECT_EQ(ss[0], 0);
            return {};
        }
        // The ids are copied out before the set is freed, so callers have nothing to release.
        Ids ids = members(ss);
        acedSSFree(ss);
        return ids;
    }
    AcDbObjectId line, circle, poly, point;
};

// Runs single filters from the table, then one with two conditions. Names match without regard to
// case, commas separate alternatives, * is a wildcard and ~ negates, so "~LINE" gives the three
// others.
TEST_F(SsGetTest, AllWithTypeAndLayerFilters) {
    struct Case {
        int group;
        const char* value;
        std::vector<int> expected;   // indexes into {line, circle, poly, point}
    };
    const Case cases[] = {
        {0, "LINE", {0}},           {0, "line", {0}},        {0, "LINE,CIRCLE", {0, 1}},
        {0, "*POLYLINE", {2}},      {0, "~LINE", {1, 2, 3}}, {8, "HOLES", {1, 2}},
        {8, "holes", {1, 2}},       {8, "0", {0, 3}},        {8, "H*", {1, 2}},
        {0, "ARC", {}},
    };
    const Ids all = {line, circle, poly, point};
    EXPECT_EQ(select("X", nullptr, nullptr, nullptr), all);   // database order
    for (const Case& c : cases) {
        // Group 0 has to go in as RTDXF0, because a plain 0 ends the argument list of
        // acutBuildList.
        resbuf* filter = acutBuildList(c.group == 0 ? RTDXF0 : c.group, c.value, 0);
        Ids expected;
        for (int i : c.expected) expected.push_back(all[static_cast<std::size_t>(i)]);
        // Finding nothing is RTERROR with no set, not an empty set, so the expected status follows
        // from the expected ids.
        EXPECT_EQ(select("X", nullptr, nullptr, filter, expected.empty() ? RTERROR : RTNORM), expected)
            << c.group << " " << c.value;
        acutRelRb(filter);
    }
    // Both conditions must hold: the type filter allows circles and light polylines, and the layer
    // filter keeps those on HOLES.
    resbuf* both = acutBuildList(RTDXF0, "CIRCLE,LWPOLYLINE", 8, "HOLES", 0);
    EXPECT_EQ(select("_X", nullptr, nullptr, both), (Ids{circle, poly}));
    acutRelRb(both);
}

// An unsupported request must fail with a message and not be ignored, since a dropped filter would
// select too much. The helper checks the status, so its return value is not needed.
TEST_F(SsGetTest, UnsupportedFiltersAndModesFailClearly) {
    resbuf* filter = acutBuildList(-4, "<OR", 0);
    select("X", nullptr, nullptr, filter, RTERROR);
    acutRelRb(filter);
    EXPECT_NE(cadhost::takePrinted().find("not supported"), std::string::npos);
    select("Q", nullptr, nullptr, nullptr, RTERROR);
    EXPECT_NE(cadhost::takePrinted().find("not supported"), std::string::npos);
}

TEST_F(SsGetTest, PickAtAPointUsesThePickBox) {
    // VIEWSIZE 1000: one pixel is one unit. The line runs along y = 0 from x 0 to 10.
    struct Case {
        short pickbox;
        double x, y;
        Ids expected;
    };
    // Distances are measured to the curve itself. (13, 0) is 3 from the line's end at (10, 0), and
    // (5, 5) is 5 from both the line at y = 0 and the polyline at y = 10. (30.5, 30.5) is about
    // 0.71 from the point, inside a box of 1.
    const Case cases[] = {
        {3, 5, 3, {line}},         // exactly the pick box away
        {3, 5, 3.01, {}},          // just outside
        {3, 13, 0, {line}},        // beyond the end, within reach of the end point
        {3, 10, 1, {line}},
        {0, 5, 0, {line}},         // pick box 0: on the entity only
        {0, 5, 1e-6, {}},
        {10, 5, 5, {line, poly}},  // both, in database order
        {3, 22, 0, {circle}},      // on the circle
        {1, 20, 0, {}},            // the centre is 2 away from a circle of radius 2
        {1, 30.5, 30.5, {point}},
    };
    for (const Case& c : cases) {
        setShort("PICKBOX", c.pickbox);
        const ads_point p = {c.x, c.y, 0};
        EXPECT_EQ(select(":E", p, nullptr, nullptr, c.expected.empty() ? RTERROR : RTNORM), c.expected)
            << "pickbox " << c.pickbox << " at " << c.x << "," << c.y;
    }
}

TEST_F(SsGetTest, PickBoxScalesWithTheView) {
    std::string error;
    // An ASSERT, because the distances below mean nothing at the old scale. A tenth of the view
    // height makes a pixel 0.1 units, so three pixels reach 0.3 but not 0.31.
    ASSERT_TRUE(cadhost::setSystemVariableFromText("VIEWSIZE", "100", error)) << error;
    setShort("PICKBOX", 3);   // 0.3 units now
    const ads_point near = {5, 0.3, 0}, far = {5, 0.31, 0};
    EXPECT_EQ(select(":E", near, nullptr, nullptr), Ids{line});
    select(":E", far, nullptr, nullptr, RTERROR);
}

TEST_F(SsGetTest, CrossingAndWindowPolygons) {
    // Links one RTPOINT buffer per vertex into a single list, which the caller must release. The
    // first vertex is not repeated at the end.
    auto polygon = [](std::vector<std::pair<double, double>> pts) {
        resbuf* head = nullptr;
        resbuf** tail = &head;
        for (auto [x, y] : pts) {
            const ads_point p = {x, y, 0};
            *tail = acutBuildList(RTPOINT, p, 0);
            tail = &(*tail)->rbnext;
        }
        return head;
    };
    resbuf* crossingLine = polygon({{4, -1}, {6, -1}, {6, 1}, {4, 1}});   // crosses the line only
    EXPECT_EQ(select("CP", crossingLine, nullptr, nullptr), Ids{line});
    // The line runs from x = 0 to 10 and the polygon covers 4 to 6, so the line crosses it without
    // lying inside.
    EXPECT_EQ(select("WP", crossingLine, nullptr, nullptr, RTERROR), Ids{});
    acutRelRb(crossingLine);
    resbuf* aroundCircle = polygon({{15, -5}, {25, -5}, {25, 5}, {15, 5}});   // the circle lies inside
    EXPECT_EQ(select("CP", aroundCircle, nullptr, nullptr), Ids{circle});
    EXPECT_EQ(select("WP", aroundCircle, nullptr, nullptr), Ids{circle});
    acutRelRb(aroundCircle);
    resbuf* insideCircle = polygon({{19.5, -0.5}, {20.5, -0.5}, {20, 0.5}});   // within the circle: neither
    select("CP", insideCircle, nullptr, nullptr, RTERROR);
    acutRelRb(insideCircle);
    resbuf* fence = polygon({{5, -1}, {5, 11}});   // across the line and the polyline
    EXPECT_EQ(select("F", fence, nullptr, nullptr), (Ids{line, poly}));
    acutRelRb(fence);
    // Two points are enough for the fence above but do not make a polygon.
    resbuf* tooFew = polygon({{0, 0}, {1, 1}});
    select("CP", tooFew, nullptr, nullptr, RTERROR);
    acutRelRb(tooFew);
}

// The box from lo to hi holds the line and the circle whole. The one from mid starts at x = 5 and
// cuts the line, so a window drops it and a crossing keeps it.
TEST_F(SsGetTest, BoxesLastAndPrevious) {
    const ads_point lo = {-1, -3, 0}, hi = {25, 3, 0}, mid = {5, -3, 0};
    EXPECT_EQ(select("W", lo, hi, nullptr), (Ids{line, circle}));
    EXPECT_EQ(select("C", mid, hi, nullptr), (Ids{line, circle}));
    EXPECT_EQ(select("W", mid, hi, nullptr), Ids{circle});
    EXPECT_EQ(select("B", hi, mid, nullptr), (Ids{line, circle}));   // right to left: crossing
    EXPECT_EQ(select("B", mid, hi, nullptr), Ids{circle});           // left to right: window
    // Depends on the line before it: the previous selection is that window's result, remembered
    // although the helper has freed the set.
    EXPECT_EQ(select("P", nullptr, nullptr, nullptr), Ids{circle});
    // The point was the last entity added in SetUp.
    EXPECT_EQ(select("L", nullptr, nullptr, nullptr), Ids{point});
}

// First picks from the queue, then a pickfirst set. The empty answer ends the selection, which is
// why "unused" must still be waiting afterwards.
TEST_F(SsGetTest, UserSelectionAndPickfirst) {
    cadhost::setAnswers({"5,0", "", "unused"});
    EXPECT_EQ(select(nullptr, nullptr, nullptr, nullptr), Ids{line});
    EXPECT_EQ(cadhost::answersLeft(), 1u);
    cadhost::setAnswers({});
    select(nullptr, nullptr, nullptr, nullptr, RTCAN);

    ads_name pick;
    ads_name ep;
    name(poly, ep);
    ASSERT_EQ(acedSSAdd(ep, nullptr, pick), RTNORM);
    ASSERT_EQ(acedSSSetFirst(pick, nullptr), RTNORM);
    // Freed straight away, yet the selections below still find the polyline, so the pickfirst
    // selection does not depend on the caller's set.
    acedSSFree(pick);
    // The queue is empty here, so had the host prompted, the answer would be RTCAN as above; the
    // pickfirst set is taken instead.
    EXPECT_EQ(select(nullptr, nullptr, nullptr, nullptr), Ids{poly});
    EXPECT_EQ(select("I", nullptr, nullptr, nullptr), Ids{poly});
    resbuf* gset = nullptr;
    resbuf* pset = nullptr;
    ASSERT_EQ(acedSSGetFirst(&gset, &pset), RTNORM);
    ASSERT_NE(pset, nullptr);
    EXPECT_EQ(pset->restype, RTPICKS);
    EXPECT_EQ(members(pset->resval.rlname), Ids{poly});
    // The set from acedSSGetFirst is the caller's to free, and before the buffer, which holds its
    // name.
    acedSSFree(pset->resval.rlname);
    acutRelRb(pset);
    acutRelRb(gset);
    // Null for both sets clears the pickfirst selection, so "I" then finds nothing.
    acedSSSetFirst(nullptr, nullptr);
    select("I", nullptr, nullptr, nullptr, RTERROR);
}

}  // namespace
