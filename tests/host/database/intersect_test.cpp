// Entity intersections: modes, tangents, shared vertices, coincident curves, order of points.
#include <cmath>
#include <functional>

#include "db_fixture.h"

namespace {

using Make = std::function<AcDbEntity*()>;

// The helpers here return entities that belong to no database, so whoever calls them must delete
// them; the table test does so through unique_ptr.
AcDbEntity* line(double x1, double y1, double x2, double y2) {
    return new AcDbLine(AcGePoint3d(x1, y1, 0), AcGePoint3d(x2, y2, 0));
}
AcDbEntity* circle(double x, double y, double r) { return new AcDbCircle(AcGePoint3d(x, y, 0), AcGeVector3d::kZAxis, r); }
AcDbEntity* square(double x0, double y0, double size, bool clockwise = false) {
    auto* pl = new AcDbPolyline;
    const double xs[] = {x0, x0 + size, x0 + size, x0};
    const double ys[] = {y0, y0, y0 + size, y0 + size};
    for (int i = 0; i < 4; ++i) {
        // Clockwise visits the corners as 0, 3, 2, 1: the start stays at the lower left, but the
        // left side comes first, which reverses the order of points along the outline.
        const int k = clockwise ? (4 - i) % 4 : i;
        pl->addVertexAt(static_cast<unsigned>(i), AcGePoint2d(xs[k], ys[k]));
    }
    pl->setClosed(true);
    return pl;
}
AcDbEntity* ray(double x, double y, double dx, double dy) {
    auto* r = new AcDbRay;
    r->setBasePoint(AcGePoint3d(x, y, 0));
    r->setUnitDir(AcGeVector3d(dx, dy, 0));
    return r;
}

struct Case {
    // Becomes part of the GoogleTest name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // Functions rather than entities, so that cases can be copied freely and each test run builds
    // and owns its own pair.
    Make first, second;
    // kExtendThis lengthens first and kExtendArg lengthens second, because first is the object
    // intersectWith is called on.
    AcDb::Intersect mode;
    // The order runs along the first entity, whatever the direction of the second: the line from x
    // = 10 to x = -10 meets the circle at 2 before -2.
    std::vector<AcGePoint3d> expected;  // in order
};

class Intersections : public ::testing::TestWithParam<Case> {};

// Builds both entities, intersects them and compares point by point. Finding nothing is still eOk,
// so cases without points are told by the length alone.
TEST_P(Intersections, FindTheExpectedPointsInOrder) {
    const Case& c = GetParam();
    std::unique_ptr<AcDbEntity> a(c.first()), b(c.second());
    AcGePoint3dArray points;
    ASSERT_EQ(a->intersectWith(b.get(), c.mode, points), Acad::eOk);
    ASSERT_EQ(points.length(), static_cast<int>(c.expected.size()));
    for (int i = 0; i < points.length(); ++i)
        EXPECT_TRUE(points[i].isEqualTo(c.expected[static_cast<std::size_t>(i)], AcGeTol(1e-9, 1e-9)))
            << i << ": " << points[i].x << "," << points[i].y << "," << points[i].z;
}

// About 0.7071: a horizontal line at this height meets the unit circle at 45 and 135 degrees,
// where x is plus or minus the same value.
const double kS = std::sqrt(0.5);

// Some rows worked out: circles of radius 5 with centres 8 apart meet at x = 4, y = ±3, as 25 - 16
// = 9. A line from (5, 1) up to (5, 5) is missed by the x axis even when that is extended;
// kExtendBoth brings it down to (5, 0). The near tangent, 1e-11 inside the circle, would strictly
// cut it at x about ±6.3e-6, yet one point is expected. Curves that overlap along a stretch give
// none.
INSTANTIATE_TEST_SUITE_P(
    Table, Intersections,
    ::testing::Values(
        Case{"LinesCross", [] { return line(0, 0, 10, 0); }, [] { return line(5, -5, 5, 5); }, AcDb::kOnBothOperands,
             {{5, 0, 0}}},
        Case{"LinesShortOfEachOther", [] { return line(0, 0, 4, 0); }, [] { return line(5, 1, 5, 5); },
             AcDb::kOnBothOperands, {}},
        Case{"ExtendThisOnly", [] { return line(0, 0, 4, 0); }, [] { return line(5, -1, 5, 5); }, AcDb::kExtendThis,
             {{5, 0, 0}}},
        Case{"ExtendThisIsNotEnough", [] { return line(0, 0, 4, 0); }, [] { return line(5, 1, 5, 5); },
             AcDb::kExtendThis, {}},
        Case{"ExtendBoth", [] { return line(0, 0, 4, 0); }, [] { return line(5, 1, 5, 5); }, AcDb::kExtendBoth,
             {{5, 0, 0}}},
        Case{"ExtendArg", [] { return line(0, -1, 0, 1); }, [] { return line(1, 0, 2, 0); }, AcDb::kExtendArg,
             {{0, 0, 0}}},
        Case{"EndPointsTouch", [] { return line(0, 0, 1, 1); }, [] { return line(1, 1, 2, 0); },
             AcDb::kOnBothOperands, {{1, 1, 0}}},
        Case{"OverlappingCollinearLines", [] { return line(0, 0, 5, 0); }, [] { return line(2, 0, 8, 0); },
             AcDb::kOnBothOperands, {}},
        Case{"LineThroughCircleInLineOrder", [] { return line(10, 0, -10, 0); }, [] { return circle(0, 0, 2); },
             AcDb::kOnBothOperands, {{2, 0, 0}, {-2, 0, 0}}},
        Case{"TangentLineOnce", [] { return line(-5, 2, 5, 2); }, [] { return circle(0, 0, 2); },
             AcDb::kOnBothOperands, {{0, 2, 0}}},
        Case{"NearTangentOnce", [] { return line(-5, 2 - 1e-11, 5, 2 - 1e-11); }, [] { return circle(0, 0, 2); },
             AcDb::kOnBothOperands, {{0, 2, 0}}},
        Case{"CirclesCrossInCircleOrder", [] { return circle(0, 0, 5); }, [] { return circle(8, 0, 5); },
             AcDb::kOnBothOperands, {{4, 3, 0}, {4, -3, 0}}},
        Case{"CirclesTouchOutside", [] { return circle(0, 0, 2); }, [] { return circle(5, 0, 3); },
             AcDb::kOnBothOperands, {{2, 0, 0}}},
        Case{"CirclesTouchInside", [] { return circle(0, 0, 5); }, [] { return circle(2, 0, 3); },
             AcDb::kOnBothOperands, {{5, 0, 0}}},
        Case{"CoincidentCircles", [] { return circle(1, 1, 3); }, [] { return circle(1, 1, 3); },
             AcDb::kOnBothOperands, {}},
        Case{"ArcMissesOutsideItsAngles",
             [] { return new AcDbArc(AcGePoint3d(0, 0, 0), 2.0, 0.0, 3.14159265358979323846 / 2); },
             [] { return line(-5, -1, 5, -1); }, AcDb::kOnBothOperands, {}},
        Case{"ExtendedArcIsItsCircle",
             [] { return new AcDbArc(AcGePoint3d(0, 0, 0), 2.0, 0.0, 3.14159265358979323846 / 2); },
             [] { return line(-5, 0, 5, 0); }, AcDb::kExtendThis, {{2, 0, 0}, {-2, 0, 0}}},
        Case{"LineThroughACornerOnce", [] { return square(0, 0, 10); }, [] { return line(-5, -5, 5, 5); },
             AcDb::kOnBothOperands, {{0, 0, 0}}},
        Case{"PolylineOrderFollowsItsParameters", [] { return square(0, 0, 10); },
             [] { return line(5, -5, 5, 15); }, AcDb::kOnBothOperands, {{5, 0, 0}, {5, 10, 0}}},
        Case{"ClockwisePolylineOrder", [] { return square(0, 0, 10, true); }, [] { return line(5, -5, 5, 15); },
             AcDb::kOnBothOperands, {{5, 10, 0}, {5, 0, 0}}},
        Case{"RayFromInside", [] { return ray(5, 5, 1, 0); }, [] { return square(0, 0, 10); },
             AcDb::kOnBothOperands, {{10, 5, 0}}},
        Case{"RayPointingAway", [] { return ray(15, 5, 1, 0); }, [] { return square(0, 0, 10); },
             AcDb::kOnBothOperands, {}},
        Case{"ArcSegmentOfAPolyline",
             [] {
                 auto* pl = new AcDbPolyline;
                 // The bulge belongs to the segment that starts at this vertex and is the tangent
                 // of a quarter of its angle: 180 / 4 = 45 degrees gives 1, and the minus sign
                 // means clockwise.
                 pl->addVertexAt(0, AcGePoint2d(-1, 0), -1.0);  // clockwise half circle over the top
                 pl->addVertexAt(1, AcGePoint2d(1, 0));
                 return pl;
             },
             [] { return line(-2, kS, 2, kS); }, AcDb::kOnBothOperands, {{-kS, kS, 0}, {kS, kS, 0}}},
        Case{"PointCircleOnALine", [] { return circle(3, 0, 0); }, [] { return line(0, 0, 10, 0); },
             AcDb::kOnBothOperands, {{3, 0, 0}}},
        Case{"DifferentHeightsDoNotMeet",
             [] { return new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)); },
             [] { return new AcDbLine(AcGePoint3d(5, -5, 1), AcGePoint3d(5, 5, 1)); }, AcDb::kOnBothOperands, {}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(IntersectionsProjected, APlaneBringsDifferentHeightsTogether) {
    AcDbLine low(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
    AcDbLine high(AcGePoint3d(5, -5, 3), AcGePoint3d(5, 5, 3));
    AcGePoint3dArray points;
    // Both lines are taken onto the plane z = 1, so the point has that height and neither 0 nor 3.
    // Without a plane they would not meet, as in the table's last row.
    ASSERT_EQ(low.intersectWith(&high, AcDb::kOnBothOperands, AcGePlane(AcGePoint3d(0, 0, 1), AcGeVector3d::kZAxis),
                                points),
              Acad::eOk);
    ASSERT_EQ(points.length(), 1);
    EXPECT_TRUE(points[0].isEqualTo(AcGePoint3d(5, 0, 1)));
}

TEST(IntersectionsProjected, PointsAreAppendedToWhatTheArrayHeld) {
    AcDbLine a(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
    AcDbLine b(AcGePoint3d(5, -5, 0), AcGePoint3d(5, 5, 0));
    AcGePoint3dArray points;
    // A marker already in the array: one crossing makes the length 2, so intersectWith does not
    // clear it and a caller reusing an array must.
    points.append(AcGePoint3d(99, 99, 99));
    ASSERT_EQ(a.intersectWith(&b, AcDb::kOnBothOperands, points), Acad::eOk);
    EXPECT_EQ(points.length(), 2);
    AcDbText text;
    // An entity kind it cannot intersect and a null pointer are told by the status, unlike a plain
    // miss, which is eOk.
    EXPECT_EQ(a.intersectWith(&text, AcDb::kOnBothOperands, points), Acad::eNotApplicable);
    EXPECT_EQ(a.intersectWith(nullptr, AcDb::kOnBothOperands, points), Acad::eNullEntityPointer);
}

}  // namespace
