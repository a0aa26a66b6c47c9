// tzk_awpath's polyline pass: markers found in the drawing or in the selection, their erasure
// once the path exists, the kinds of contour worked on, and the longest-line threshold.
#include "test_awpath_support.h"

namespace {

using kvtest::V;

constexpr double kTol = 1e-9;

// Items 2 to 17 with the marker flag, mode, side and kinds given; lead length 3.
std::string Items(const char* kinds, const char* markerFlag, int mode = 0, const char* side = "I")
{
    return std::string("\"M\" \"") + kinds + "\" 45 16 2 0 2 2 \"" + markerFlag + "\" " + std::to_string(mode) +
           " 1 \"" + side + "\" \"Y\" \"WIRE\" \"N\" 3";
}

class AwPathPolylinesTest : public awtest::AwPathTest {
protected:
    void Fresh()
    {
        cadhost::resetSession();
        db = acdbHostApplicationServices()->workingDatabase();
    }
};

// A 20 x 20 square at the origin, only the square selected: markers are found in the drawing.
TEST_F(AwPathPolylinesTest, MarkersInsideASquare)
{
    enum Kind { kPoint, kCircle };
    struct Marker {
        Kind kind;
        double x, y, r;
    };
    struct Case {
        const char* name;
        const char* markerFlag;
        std::vector<Marker> markers;  // drawn in this order
        AcGePoint2d thread;
        AcGePoint2d entry;
        std::vector<bool> erased;     // per marker, afterwards
    };
    const std::vector<Case> cases = {
        {"a point: the nearest foot on a side", "Y", {{kPoint, 5, 3, 0}}, {5, 3}, {5, 0}, {true}},
        {"a point kept with N", "N", {{kPoint, 5, 3, 0}}, {5, 3}, {5, 0}, {false}},
        {"a small circle", "Y", {{kCircle, 16, 5, 1}}, {16, 5}, {20, 5}, {true}},
        {"a point and its duplicate go together", "Y", {{kPoint, 5, 3, 0}, {kPoint, 5, 3, 0}}, {5, 3}, {5, 0},
         {true, true}},
        {"two points: the first drawn wins, the other stays", "Y", {{kPoint, 3, 16, 0}, {kPoint, 5, 3, 0}},
         {3, 16}, {0, 16}, {true, false}},
        {"a point comes before any circle", "Y", {{kCircle, 16, 5, 1}, {kPoint, 5, 3, 0}}, {5, 3}, {5, 0},
         {false, true}},
        {"circles: only those of the least radius join the list", "Y",
         {{kCircle, 16, 5, 1}, {kCircle, 5, 16, 0.5}}, {5, 16}, {5, 20}, {false, true}},
        {"circles of one radius: the later drawn is taken", "Y", {{kCircle, 16, 5, 1}, {kCircle, 3, 15, 1}},
         {3, 15}, {0, 15}, {false, true}},
        {"a circle centred inside, however large, is a marker", "Y", {{kCircle, 18, 10, 5}}, {18, 10}, {20, 10},
         {true}},
        {"a point outside is no marker", "Y", {{kPoint, 25, 3, 0}, {kPoint, 5, 3, 0}}, {5, 3}, {5, 0},
         {false, true}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        Fresh();
        const AcDbObjectId square = AddSquare(0, 0, 20);
        std::vector<AcDbObjectId> markers;
        for (const Marker& m : tc.markers) markers.push_back(m.kind == kPoint ? AddPoint(m.x, m.y) : AddCircle(m.x, m.y, m.r));
        const std::vector<AcDbObjectId> paths = Run({square}, Items("P", tc.markerFlag));
        ASSERT_EQ(paths.size(), 1u) << printed;
        const std::vector<V> v = Vertices(paths[0]);
        ASSERT_GE(v.size(), 4u);
        EXPECT_NEAR(v[0].x, tc.thread.x, kTol) << kvtest::Describe(v);
        EXPECT_NEAR(v[0].y, tc.thread.y, kTol) << kvtest::Describe(v);
        EXPECT_NEAR(v[1].x, tc.entry.x, kTol) << kvtest::Describe(v);
        EXPECT_NEAR(v[1].y, tc.entry.y, kTol) << kvtest::Describe(v);
        for (std::size_t i = 0; i < markers.size(); ++i) EXPECT_EQ(IsErased(markers[i]), tc.erased[i]) << "marker " << i;
        EXPECT_FALSE(IsErased(square));
    }
}

// Markers in the selection are used from the lists as they stand: the first listed point wins,
// whatever the order they were drawn in.
TEST_F(AwPathPolylinesTest, SelectedPointsAreTakenInSelectionOrder)
{
    const AcDbObjectId square = AddSquare(0, 0, 20);
    const AcDbObjectId first = AddPoint(5, 3);
    const AcDbObjectId second = AddPoint(3, 16);
    const std::vector<AcDbObjectId> paths = Run({second, square, first}, Items("P", "Y"));
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_NEAR(ThreadPoint(paths[0]).x, 3, kTol);
    EXPECT_NEAR(ThreadPoint(paths[0]).y, 16, kTol);
    EXPECT_TRUE(IsErased(second));
    EXPECT_FALSE(IsErased(first));
}

// With "Y" the marker goes only once its contour has a path. A contour whose path cannot be
// built (an oil hole wider than its sides) keeps its marker, yet the marker counts as used: the
// larger contour around both does not take it and gets its own threading point.
TEST_F(AwPathPolylinesTest, AMarkerIsErasedOnlyOnceItsPathExists)
{
    const AcDbObjectId small = AddSquare(0, 0, 20);
    const AcDbObjectId marker = AddPoint(5, 3);
    const AcDbObjectId large = AddSquare(-50, -50, 120);
    const std::vector<AcDbObjectId> paths = Run({small, large}, Items("P", "Y", 2) + " 50.0 0.4");
    ASSERT_EQ(paths.size(), 1u) << printed;
    EXPECT_FALSE(IsErased(marker));
    const AcGePoint2d t = ThreadPoint(paths[0]);
    EXPECT_FALSE(t.isEqualTo(AcGePoint2d(5, 3))) << t.x << "," << t.y;

    // A marker on a vertex counts as inside, but no cut-in point is found from it: no path,
    // and the marker stays.
    Fresh();
    const AcDbObjectId square = AddSquare(0, 0, 20);
    const AcDbObjectId corner = AddPoint(0, 0);
    EXPECT_TRUE(Run({square}, Items("P", "Y")).empty());
    EXPECT_FALSE(IsErased(corner));
}

TEST_F(AwPathPolylinesTest, KindsChooseThePasses)
{
    // "C" alone leaves the polylines and their markers alone.
    AddSquare(0, 0, 20);
    const AcDbObjectId point = AddPoint(5, 3);
    const AcDbObjectId circle = AddCircle(50, 0, 5);
    std::vector<AcDbObjectId> all = kvtest::ModelSpaceIds(db);
    std::vector<AcDbObjectId> paths = Run(all, Items("C", "Y"));
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_NEAR(ThreadPoint(paths[0]).x, 50, kTol);
    EXPECT_FALSE(IsErased(point));
    EXPECT_FALSE(IsErased(circle));

    // "PC": a circle found as the square's marker joins the circle list; with "N" the circle pass
    // gives it its own path, with "Y" it is gone before that.
    for (const char* flag : {"N", "Y"}) {
        SCOPED_TRACE(flag);
        Fresh();
        const AcDbObjectId square = AddSquare(0, 0, 20);
        const AcDbObjectId hole = AddCircle(5, 5, 1.5);
        paths = Run({square}, Items("PC", flag));
        ASSERT_EQ(paths.size(), std::string(flag) == "N" ? 2u : 1u);
        EXPECT_NEAR(ThreadPoint(paths[0]).x, 5, kTol);
        EXPECT_NEAR(ThreadPoint(paths[0]).y, 5, kTol);
        EXPECT_EQ(IsErased(hole), std::string(flag) == "Y");
        if (paths.size() == 2) {
            EXPECT_NEAR(ThreadPoint(paths[1]).x, 5, kTol);
            EXPECT_EQ(kvtest::XDataItems(paths[1], "WIRDIR")[3], "1042:3");
        }
    }

    // Nothing to do: no kind asked for, or a selection without contours.
    Fresh();
    const AcDbObjectId square = AddSquare(0, 0, 20);
    EXPECT_TRUE(Run({square}, Items("", "Y")).empty());
    EXPECT_TRUE(Run({AddPoint(1, 1)}, Items("PC", "Y")).empty());
    EXPECT_EQ(printed, "");
}

// Open polylines are no contours: a second call over everything, paths included, makes only
// the paths the first one made.
TEST_F(AwPathPolylinesTest, OpenPolylinesAndPathsGetNoPath)
{
    AddSquare(0, 0, 20);
    AddPolyline({{30, 0}, {50, 0}, {50, 20}, {30, 20}}, false);
    const std::vector<AcDbObjectId> first = Run(kvtest::ModelSpaceIds(db), Items("P", "Y"));
    ASSERT_EQ(first.size(), 1u);
    const std::vector<V> path = Vertices(first[0]);
    const std::vector<AcDbObjectId> second = Run(kvtest::ModelSpaceIds(db), Items("P", "Y"));
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(Vertices(second[0]).size(), path.size());
    // The first path is left as it was, its lead-in too.
    kvtest::ExpectVertices(Vertices(first[0]), path, 0.0);
}

// An outside cut looks for no marker: the point inside stays, the path runs round the outside.
TEST_F(AwPathPolylinesTest, OutsideCutIgnoresMarkers)
{
    const AcDbObjectId square = AddSquare(0, 0, 20);
    const AcDbObjectId point = AddPoint(5, 3);
    const std::vector<AcDbObjectId> paths = Run({square}, Items("P", "Y", 0, "o"));
    ASSERT_EQ(paths.size(), 1u);
    const AcGePoint2d t = ThreadPoint(paths[0]);
    EXPECT_TRUE(t.x < 0 || t.x > 20 || t.y < 0 || t.y > 20) << t.x << "," << t.y;
    EXPECT_FALSE(IsErased(point));
}

// The source contour is merged first (collinear sides become one) and erased with "yes" once its
// path exists; the path's lead-in is never merged into the contour.
TEST_F(AwPathPolylinesTest, TheContourIsMergedAndErasedOnRequest)
{
    const AcDbObjectId square = AddPolyline({{0, 0}, {10, 0}, {20, 0}, {20, 20}, {0, 20}});
    AddPoint(10, 3);
    const std::vector<AcDbObjectId> paths =
        Run({square}, "\"M\" \"P\" 45 16 2 0 2 2 \"Y\" 0 1 \"I\" \"Y\" \"WIRE\" \"yes\" 3");
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_TRUE(IsErased(square));
    const std::vector<V> v = Vertices(paths[0]);
    // Threading point, entry, the four corners, the entry again.
    ASSERT_EQ(v.size(), 7u) << kvtest::Describe(v);
    EXPECT_NEAR(v[0].y, 3, kTol);
    EXPECT_NEAR(v[1].x, 10, kTol);
    EXPECT_NEAR(v[1].y, 0, kTol);
}

// The longest-line threshold, missing (0.0) and given: a slot whose lines (10) are shorter than
// its half-circle ends (about 12.57). Without the argument the longest line qualifies and the
// cut-in point lies on a line; with 11 the line rule is passed over and an end arc takes it.
TEST_F(AwPathPolylinesTest, LongestLineThresholdMissingOrGiven)
{
    struct Case {
        const char* name;
        std::string optional;
        bool onArc;
    };
    const std::vector<Case> cases = {
        {"missing", "", false},
        {"missing after item 21", " 1.2 0.4 2 0.5", false},
        {"given as 11", " 1.2 0.4 2 0.5 11", true},
        {"given as the text 11", " 1.2 0.4 2 0.5 \"11\"", true},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        Fresh();
        const AcDbObjectId slot = AddPolyline({{0, 0}, {10, 0, 1}, {10, 8}, {0, 8, 1}});
        const std::vector<AcDbObjectId> paths = Run({slot}, Items("P", "Y") + tc.optional);
        ASSERT_EQ(paths.size(), 1u) << printed;
        const std::vector<V> v = Vertices(paths[0]);
        ASSERT_GE(v.size(), 4u);
        const bool onArc = v[1].x < -kTol || v[1].x > 10 + kTol;
        EXPECT_EQ(onArc, tc.onArc) << kvtest::Describe(v);
    }
}

}  // namespace
