// tzk_awpath's circle pass: which circles are contours, where their threading points go with
// and without markers, the arc counts, and the walk over a list that changes under it.
#include "test_awpath_support.h"

namespace {

using awtest::Required;
using kvtest::V;

constexpr double kTol = 1e-9;

// As the extended data reads back.
std::string G(double v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

class AwPathCirclesTest : public awtest::AwPathTest {
protected:
    std::string WirDirSize(AcDbObjectId path)
    {
        const std::vector<std::string> items = kvtest::XDataItems(path, "WIRDIR");
        return items.size() > 3 ? items[3] : "";
    }
};

// Start angle 0, so the cut-in point is the circle's rightmost point.
TEST_F(AwPathCirclesTest, SizeDecidesContourAndThreadingPoint)
{
    struct Case {
        const char* name;
        double radius;
        std::string items;
        bool makesPath;
        double threadX;  // relative to the centre; y stays on the centre
    };
    const std::vector<Case> cases = {
        {"diameter exactly minContourDia is a start hole", 1.0, Required("C"), false, 0.0},
        {"just above it is a contour threaded at its centre", 1.0001, Required("C"), true, 0.0},
        {"diameter exactly offCentreDia, radius above the lead: off centre", 8.0, Required("C"), true, 5.0},
        {"diameter below offCentreDia: centre", 7.9, Required("C"), true, 0.0},
        {"radius equal to the lead length: centre", 3.0, "\"M\" \"C\" 0 6 2 0 2 2 \"Y\" 0 0 \"I\" \"Y\" \"WIRE\" \"N\" 3",
         true, 0.0},
        {"radius just above the lead length: off centre", 3.5,
         "\"M\" \"C\" 0 6 2 0 2 2 \"Y\" 0 0 \"I\" \"Y\" \"WIRE\" \"N\" 3", true, 0.5},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        cadhost::resetSession();
        db = acdbHostApplicationServices()->workingDatabase();
        const AcDbObjectId circle = AddCircle(100, 50, tc.radius);
        const std::vector<AcDbObjectId> paths = Run({circle}, tc.items);
        EXPECT_EQ(printed, "");
        ASSERT_EQ(paths.size(), tc.makesPath ? 1u : 0u);
        if (!tc.makesPath) continue;
        const std::vector<V> v = Vertices(paths[0]);
        ASSERT_GE(v.size(), 4u);
        EXPECT_NEAR(v[0].x, 100 + tc.threadX, kTol);
        EXPECT_NEAR(v[0].y, 50, kTol);
        EXPECT_NEAR(v[1].x, 100 + tc.radius, kTol);
        EXPECT_NEAR(v[1].y, 50, kTol);
        EXPECT_EQ(WirDirSize(paths[0]), "1042:" + G(2 * tc.radius));
    }
}

// The start angle is in degrees; an outside cut gives every circle a path, start holes too.
TEST_F(AwPathCirclesTest, StartAngleAndOutsideCut)
{
    const AcDbObjectId big = AddCircle(0, 0, 10);
    const AcDbObjectId hole = AddCircle(50, 0, 0.5);
    std::vector<AcDbObjectId> paths = Run({big}, "\"M\" \"C\" 90 16 2 0 2 2 \"Y\" 0 0 \"I\" \"Y\" \"WIRE\" \"N\" 3");
    ASSERT_EQ(paths.size(), 1u);
    std::vector<V> v = Vertices(paths[0]);
    EXPECT_NEAR(v[0].x, 0, 1e-9);
    EXPECT_NEAR(v[0].y, 7, 1e-9);
    EXPECT_NEAR(v[1].y, 10, 1e-9);

    paths = Run({big, hole}, "\"M\" \"C\" 0 16 2 0 2 2 \"Y\" 0 0 \"O\" \"Y\" \"WIRE\" \"N\" 3");
    ASSERT_EQ(paths.size(), 2u);
    // Outside: the builder puts the threading point the lead length beyond the circle.
    v = Vertices(paths[0]);
    EXPECT_NEAR(v[0].x, 13, 1e-9);
    EXPECT_NEAR(v[1].x, 10, 1e-9);
    v = Vertices(paths[1]);
    EXPECT_NEAR(v[0].x, 53.5, 1e-9);
    EXPECT_NEAR(v[1].x, 50.5, 1e-9);
}

TEST_F(AwPathCirclesTest, EachArcCountShapesThePath)
{
    struct Case {
        int arcCount;
        std::size_t vertices;  // threading point, entry, the contour, the entry again
    };
    // 2 arcs merged into one entry arc; else n - 1 vertices and a double arc split by the entry.
    const std::vector<Case> cases = {{0, 4}, {1, 5}, {2, 6}, {3, 8}, {4, 10}, {5, 5}, {-1, 5}};
    for (const Case& tc : cases) {
        SCOPED_TRACE("arc count " + std::to_string(tc.arcCount));
        cadhost::resetSession();
        db = acdbHostApplicationServices()->workingDatabase();
        const AcDbObjectId circle = AddCircle(0, 0, 5);
        const std::vector<AcDbObjectId> paths = Run({circle}, Required("C", "Y", 3.0, tc.arcCount));
        ASSERT_EQ(paths.size(), 1u);
        const std::vector<V> v = Vertices(paths[0]);
        EXPECT_EQ(v.size(), tc.vertices) << kvtest::Describe(v);
        // Every contour vertex stays on the circle.
        for (std::size_t i = 1; i < v.size(); ++i) EXPECT_NEAR(std::hypot(v[i].x, v[i].y), 5.0, 1e-9);
    }
}

TEST_F(AwPathCirclesTest, MarkersInsideACircle)
{
    struct Case {
        const char* name;
        const char* markerFlag;
        std::vector<AcGePoint2d> points;   // point entities
        std::vector<double> markerRadii;    // small circles at (3, 4)
        AcGePoint2d thread;
        AcGePoint2d entry;
        std::size_t erased;                // markers erased afterwards
    };
    const std::vector<Case> cases = {
        {"a point: cut in along the radius through it", "Y", {{3, 4}}, {}, {3, 4}, {6, 8}, 1},
        {"a point kept with N", "N", {{3, 4}}, {}, {3, 4}, {6, 8}, 0},
        {"a point at the centre: the start angle", "Y", {{0, 0}}, {}, {0, 0}, {10, 0}, 1},
        {"a point and its duplicate, both erased", "Y", {{3, 4}, {3, 4}}, {}, {3, 4}, {6, 8}, 2},
        {"two points: the first listed wins, only its place goes", "Y", {{-3, -4}, {3, 4}}, {}, {-3, -4}, {-6, -8}, 1},
        {"a point outweighs a circle", "Y", {{-3, -4}}, {1.0}, {-3, -4}, {-6, -8}, 1},
        {"a small circle", "Y", {}, {1.0}, {3, 4}, {6, 8}, 1},
        {"two circles at one centre: only the least radius is taken", "Y", {}, {1.0, 0.5}, {3, 4}, {6, 8}, 1},
        {"duplicate circles go together", "Y", {}, {1.0, 1.0}, {3, 4}, {6, 8}, 2},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        cadhost::resetSession();
        db = acdbHostApplicationServices()->workingDatabase();
        const AcDbObjectId contour = AddCircle(0, 0, 10);
        std::vector<AcDbObjectId> markers;
        for (const AcGePoint2d& p : tc.points) markers.push_back(AddPoint(p.x, p.y));
        for (double r : tc.markerRadii) markers.push_back(AddCircle(3, 4, r));
        // Only the contour is selected: the markers are found in the drawing.
        const std::vector<AcDbObjectId> paths =
            Run({contour}, "\"M\" \"C\" 0 16 2 0 2 2 \"" + std::string(tc.markerFlag) + "\" 0 0 \"I\" \"Y\" \"WIRE\" \"N\" 3");
        ASSERT_EQ(paths.size(), 1u) << printed;
        const std::vector<V> v = Vertices(paths[0]);
        ASSERT_GE(v.size(), 4u);
        EXPECT_NEAR(v[0].x, tc.thread.x, kTol);
        EXPECT_NEAR(v[0].y, tc.thread.y, kTol);
        EXPECT_NEAR(v[1].x, tc.entry.x, kTol);
        EXPECT_NEAR(v[1].y, tc.entry.y, kTol);
        std::size_t erased = 0;
        for (const AcDbObjectId& m : markers) erased += IsErased(m) ? 1 : 0;
        EXPECT_EQ(erased, tc.erased);
        EXPECT_FALSE(IsErased(contour));
    }
}

// A circle that crosses the contour is no circle marker; a point on the edge is no point marker.
TEST_F(AwPathCirclesTest, WhatIsNoMarker)
{
    const AcDbObjectId contour = AddCircle(0, 0, 10);
    const AcDbObjectId crossing = AddCircle(9.5, 0, 1);
    const AcDbObjectId onEdge = AddPoint(0, 9.99995);
    const std::vector<AcDbObjectId> paths = Run({contour}, "\"M\" \"C\" 0 16 2 0 2 2 \"Y\" 0 0 \"I\" \"Y\" \"WIRE\" \"N\" 3");
    ASSERT_EQ(paths.size(), 1u);
    // Threaded at its own off-centre point, neither of them used.
    EXPECT_NEAR(ThreadPoint(paths[0]).x, 7, kTol);
    EXPECT_NEAR(ThreadPoint(paths[0]).y, 0, kTol);
    EXPECT_FALSE(IsErased(crossing));
    EXPECT_FALSE(IsErased(onEdge));
}

// The circles found as markers join the list being walked: with "N" they are visited later and
// get their own paths when large enough.
TEST_F(AwPathCirclesTest, CirclesFoundOnTheWayAreVisited)
{
    const AcDbObjectId contour = AddCircle(0, 0, 10);
    const AcDbObjectId inner = AddCircle(3, 4, 1.5);
    const std::vector<AcDbObjectId> paths = Run({contour}, "\"M\" \"C\" 0 16 2 0 2 2 \"N\" 0 0 \"I\" \"Y\" \"WIRE\" \"N\" 3");
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_NEAR(ThreadPoint(paths[0]).x, 3, kTol);
    EXPECT_NEAR(ThreadPoint(paths[0]).y, 4, kTol);
    // The inner circle threaded at its centre (diameter 3, below 16).
    EXPECT_NEAR(ThreadPoint(paths[1]).x, 3, kTol);
    EXPECT_NEAR(ThreadPoint(paths[1]).y, 4, kTol);
    EXPECT_EQ(WirDirSize(paths[1]), "1042:3");
    EXPECT_FALSE(IsErased(inner));
}

// A marker taken from before the current place in the list must not make the walk skip the
// next circle: C2 takes C1 (listed first, its centre within C2) as its marker; C3 still gets
// its path.
TEST_F(AwPathCirclesTest, TakingAnEarlierMarkerSkipsNoCircle)
{
    const AcDbObjectId c1 = AddCircle(1, 0, 6.5);
    const AcDbObjectId c2 = AddCircle(0, 0, 5);
    const AcDbObjectId c3 = AddCircle(50, 0, 4);
    // C1's own marker, outside C2.
    const AcDbObjectId p = AddPoint(6, 0);
    const std::vector<AcDbObjectId> paths = Run({c3, c2, c1, p}, "\"M\" \"C\" 0 16 2 0 2 2 \"Y\" 0 0 \"I\" \"Y\" \"WIRE\" \"N\" 3");
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_NEAR(ThreadPoint(paths[0]).x, 6, kTol);  // C1 at its point
    EXPECT_NEAR(ThreadPoint(paths[1]).x, 1, kTol);  // C2 at C1's centre
    EXPECT_NEAR(ThreadPoint(paths[2]).x, 50, kTol);  // C3 at its centre
    EXPECT_TRUE(IsErased(p));
    EXPECT_TRUE(IsErased(c1));
    EXPECT_FALSE(IsErased(c2));
    EXPECT_FALSE(IsErased(c3));
}

// A marker whose circle gets no path stays in the drawing (an oil hole wider than the circle
// cannot be built); the call goes on with the next circle.
TEST_F(AwPathCirclesTest, AMarkerThatGivesNoPathStays)
{
    const AcDbObjectId contour = AddCircle(0, 0, 2);
    const AcDbObjectId marker = AddPoint(0.5, 0);
    const AcDbObjectId other = AddCircle(200, 0, 40);
    const AcDbObjectId otherMarker = AddPoint(201, 0);
    const std::vector<AcDbObjectId> paths =
        Run({contour, other}, "\"M\" \"C\" 0 16 2 0 2 2 \"Y\" 2 0 \"I\" \"Y\" \"WIRE\" \"N\" 3 50.0 0.4");
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_NEAR(ThreadPoint(paths[0]).x, 201, kTol);
    EXPECT_FALSE(IsErased(marker));
    EXPECT_TRUE(IsErased(otherMarker));
    EXPECT_FALSE(IsErased(contour));
}

// Erasing the sources: a circle's path exists before its circle goes.
TEST_F(AwPathCirclesTest, EraseFlagErasesEachCircleOnceItsPathExists)
{
    const AcDbObjectId a = AddCircle(0, 0, 5);
    const AcDbObjectId b = AddCircle(50, 0, 1);
    const std::vector<AcDbObjectId> paths = Run({a, b}, "\"M\" \"C\" 0 16 2 0 2 2 \"Y\" 0 0 \"I\" \"Y\" \"WIRE\" \"yes\" 3");
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_TRUE(IsErased(a));
    EXPECT_FALSE(IsErased(b));  // a start hole
}

}  // namespace
