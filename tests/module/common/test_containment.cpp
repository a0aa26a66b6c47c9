// Point-in-polyline and orientation tests, region relations and tzk_chkpio's implementation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/containment.h"
#include "drawing_fixture.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"

namespace {

using namespace kvtest;

using Shape = std::vector<V>;

// Outlines used throughout; all counter-clockwise.
const Shape kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// Corners lie level with and straight above the centre, so a horizontal ray from the centre runs
// exactly into a vertex.
const Shape kDiamond = {{2, 0}, {0, 2}, {-2, 0}, {0, -2}};
// A square with a V notch cut down from the top edge between (2,4) and (4,4).
const Shape kNotch = {{0, 0}, {6, 0}, {6, 4}, {4, 4}, {3, 2}, {2, 4}, {0, 4}};
// The unit circle as two half arcs meeting at (1,0) and (-1,0).
const Shape kCircle = {{1, 0, 1}, {-1, 0, 1}};
// A slot: two straight sides and two half-circle ends.
const Shape kSlot = {{0, 0}, {10, 0, 1}, {10, 4}, {0, 4, 1}};
// Concave, so a point such as (6, 6) lies within the extents but outside the outline.
const Shape kEll = {{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 10}, {0, 10}};

class ContainmentTest : public DrawingTest {};

// ---- point in polyline -------------------------------------------------------------------------

struct PointCase {
    // The generator at the end of the table turns this into part of the test's name, so it must be
    // unique in its table and hold only letters and digits.
    const char* name;
    Shape shape;
    AcGePoint3d point;
    // 0 for inside, 1 for outside.
    int expected;
};

class PointInPolyline : public ContainmentTest, public ::testing::WithParamInterface<PointCase> {};

TEST_P(PointInPolyline, CountsRayCrossings)
{
    const PointCase& c = GetParam();
    EXPECT_EQ(ClassifyPointInPolyline(MakePolyline(c.shape).get(), c.point), c.expected);
    // The sense in which the outline is drawn makes no difference.
    EXPECT_EQ(ClassifyPointInPolyline(MakePolyline(Reversed(c.shape)).get(), c.point), c.expected);
}

// The slot's right end is an arc about (10, 2) with radius 2, reaching x = 12. That puts (11.5, 2)
// inside, while (11.9, 3.9) is about 2.69 from the centre and so outside, although still within
// the extents. That point and the circle's corner make sure that the extents alone do not decide.
INSTANTIATE_TEST_SUITE_P(
    Table, PointInPolyline,
    ::testing::Values(
        PointCase{"SquareInside", kSquare, {5, 5, 0}, 0},
        PointCase{"RightOfExtents", kSquare, {10.5, 5, 0}, 1},
        PointCase{"LeftOfExtents", kSquare, {-0.5, 5, 0}, 1},
        PointCase{"BelowExtents", kSquare, {5, -0.5, 0}, 1},
        PointCase{"AboveExtents", kSquare, {5, 10.5, 0}, 1},
        PointCase{"OnAVertex", kSquare, {10, 10, 0}, 0},
        // Level with a vertex to the right: the ray is tilted and counted again.
        PointCase{"DiamondCentreLevelWithVertex", kDiamond, {0, 0, 0}, 0},
        PointCase{"DiamondLevelWithBothSideVertices", kDiamond, {-1, 0, 0}, 0},
        PointCase{"InsideLevelWithNotchApex", kNotch, {1, 2, 0}, 0},
        PointCase{"NotchMouthLevelWithVertex", kNotch, {2.5, 4, 0}, 1},
        PointCase{"InsideTheNotch", kNotch, {3, 3, 0}, 1},
        PointCase{"CircleInside", kCircle, {0, 0.5, 0}, 0},
        PointCase{"CircleInsideLevelWithVertex", kCircle, {0, 0, 0}, 0},
        // The ray touches the top of the circle: counted twice, the point stays outside.
        PointCase{"RayTangentToArcStaysOutside", kCircle, {-0.9, 1, 0}, 1},
        PointCase{"RayTangentBelowStaysOutside", kCircle, {-0.9, -1, 0}, 1},
        PointCase{"CircleCornerOfExtents", kCircle, {0.9, 0.9, 0}, 1},
        PointCase{"SlotRoundEnd", kSlot, {11.5, 2, 0}, 0},
        PointCase{"SlotBeyondRoundEnd", kSlot, {11.9, 3.9, 0}, 1},
        PointCase{"EllInsideTheArm", kEll, {1, 9, 0}, 0},
        PointCase{"EllInTheCorner", kEll, {6, 6, 0}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// -1 is kept apart from the two real answers, so a missing polyline is not mistaken for "outside".
TEST_F(ContainmentTest, NoPolylineIsMinusOne)
{
    EXPECT_EQ(ClassifyPointInPolyline(nullptr, AcGePoint3d(0, 0, 0)), -1);
    EXPECT_EQ(ClassifyPointOnPolyline(nullptr, AcGePoint3d(0, 0, 0)), -1);
}

struct OnCase {
    const char* name;
    Shape shape;
    // Needed as a separate field because the closing segment exists only on a closed polyline, and
    // two rows differ in nothing else.
    bool closed;
    AcGePoint3d point;
    int expected;
};

class PointOnPolyline : public ContainmentTest, public ::testing::WithParamInterface<OnCase> {};

// A point on a segment answers 0 directly; other points go on to the inside test. The row at y =
// 10.001 shows that being 0.001 off the edge is already too far to count as on it.
TEST_P(PointOnPolyline, SegmentsCountAsInside)
{
    const OnCase& c = GetParam();
    EXPECT_EQ(ClassifyPointOnPolyline(MakePolyline(c.shape, c.closed).get(), c.point), c.expected);
}

// Cosine and sine of 45 degrees, which put the point on the unit circle halfway between two
// quadrant points. Negated, it lies on the second arc.
const double kHalfRoot2 = std::sqrt(0.5);

// In the two corner rows (5, 5) is the middle of the line from (0, 10) back to (10, 0). Closing
// the polyline makes that line a segment and the answer 0; left open, the same point is outside.
INSTANTIATE_TEST_SUITE_P(
    Table, PointOnPolyline,
    ::testing::Values(OnCase{"OnAnEdge", kSquare, true, {5, 0, 0}, 0},
                      OnCase{"OnTheClosingEdge", kSquare, true, {0, 5, 0}, 0},
                      OnCase{"OnAnArc", kCircle, true, {kHalfRoot2, kHalfRoot2, 0}, 0},
                      OnCase{"OnTheSecondArc", kCircle, true, {-kHalfRoot2, -kHalfRoot2, 0}, 0},
                      OnCase{"InsideFallsThrough", kSquare, true, {5, 5, 0}, 0},
                      OnCase{"OutsideFallsThrough", kSquare, true, {5, 10.001, 0}, 1},
                      // An open polyline has no closing segment to lie on.
                      OnCase{"ChordOfClosedCorner", {{10, 0}, {0, 0}, {0, 10}}, true, {5, 5, 0}, 0},
                      OnCase{"ChordOfOpenCorner", {{10, 0}, {0, 0}, {0, 10}}, false, {5, 5, 0}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContainmentTest, ArcTangentTouchesCountOnlyTangents)
{
    const auto circle = MakePolyline(kCircle);
    const AcDbLine top(AcGePoint3d(-0.9, 1, 0), AcGePoint3d(2, 1, 0));
    const AcDbLine across(AcGePoint3d(-0.5, 0.5, 0), AcGePoint3d(2, 0.5, 0));
    const AcDbLine away(AcGePoint3d(-0.9, 3, 0), AcGePoint3d(2, 3, 0));
    // The line at y = 1 meets the unit circle only at (0, 1). The one at y = 0.5 cuts through it
    // and the one at y = 3 misses it, so neither counts.
    EXPECT_EQ(CountArcTangentTouches(circle.get(), &top), 1);
    EXPECT_EQ(CountArcTangentTouches(circle.get(), &across), 0);
    EXPECT_EQ(CountArcTangentTouches(circle.get(), &away), 0);
    // A tangent running the other way (angle 180) is a tangent too.
    const AcDbLine backwards(AcGePoint3d(2, -1, 0), AcGePoint3d(-2, -1, 0));
    EXPECT_EQ(CountArcTangentTouches(circle.get(), &backwards), 1);
    // The line does cross the square's left edge, but a polyline without arcs has no tangent
    // touches.
    EXPECT_EQ(CountArcTangentTouches(MakePolyline(kSquare).get(), &top), 0);
}

TEST_F(ContainmentTest, VerticesComeInOrderWithZeroZ)
{
    auto pline = MakePolyline(kNotch);
    // The elevation must not reach the result: z is expected to be 0 for a polyline lying at 7.
    pline->setElevation(7);
    AcGePoint3dArray points;
    // A leftover point shows that the array is emptied first. If it were only appended to, the
    // length would be 8 and not 7.
    points.append(AcGePoint3d(99, 99, 99));
    GetPolylineVertices(pline.get(), points);
    // Stops the test on a wrong count, since the loop uses the array's length to index kNotch.
    ASSERT_EQ(points.length(), static_cast<int>(kNotch.size()));
    for (int i = 0; i < points.length(); ++i) {
        EXPECT_EQ(points[i], AcGePoint3d(kNotch[i].x, kNotch[i].y, 0)) << i;
    }
}

// ---- orientation -------------------------------------------------------------------------------

struct OrientationCase {
    const char* name;
    // Has to be drawn counter-clockwise, because the test takes this as answer 1 and its reverse
    // as answer 0.
    Shape counterClockwise;
};

class Orientation : public ContainmentTest, public ::testing::WithParamInterface<OrientationCase> {};

// Two separate methods, by side probes and by rays, are held to the same answer for each outline:
// 1 for counter-clockwise, 0 for clockwise.
TEST_P(Orientation, BothTestsAgreeBothWays)
{
    const auto ccw = MakePolyline(GetParam().counterClockwise);
    const auto cw = MakePolyline(Reversed(GetParam().counterClockwise));
    EXPECT_EQ(GetPolylineDirection(ccw.get()), 1);
    EXPECT_EQ(GetPolylineDirection(cw.get()), 0);
    EXPECT_EQ(GetPolylineOrientationByRays(ccw.get()), 1);
    EXPECT_EQ(GetPolylineOrientationByRays(cw.get()), 0);
    // Starts false so that the expected true must have been written by the call. The 0 returned by
    // RayCastOrientation is a status, not a direction.
    bool clockwise = false;
    EXPECT_EQ(RayCastOrientation(cw.get(), clockwise), 0);
    EXPECT_TRUE(clockwise);
}

INSTANTIATE_TEST_SUITE_P(Table, Orientation,
                         ::testing::Values(OrientationCase{"Square", kSquare}, OrientationCase{"Diamond", kDiamond},
                                           OrientationCase{"Notch", kNotch}, OrientationCase{"Circle", kCircle},
                                           OrientationCase{"Slot", kSlot}, OrientationCase{"Ell", kEll}),
                         [](const auto& info) { return std::string(info.param.name); });

// The threading point (5, 5) first, then the loop from the entry (0, 5) back to it.
Shape WirePath(bool clockwise)
{
    // The entry (0, 5) appears twice, as vertex 1 and as the last vertex, and the loop lies
    // between them. This repeat is what sets a wire path apart from other open polylines.
    const Shape ccw = {{5, 5}, {0, 5}, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}};
    const Shape cw = {{5, 5}, {0, 5}, {0, 10}, {10, 10}, {10, 0}, {0, 0}, {0, 5}};
    return clockwise ? cw : ccw;
}

// The direction is that of the loop alone: the stretch from the threading point to the entry does
// not belong to it.
TEST_F(ContainmentTest, DirectionOfAWirePathIsThatOfItsLoop)
{
    const auto ccw = MakePolyline(WirePath(false), false);
    const auto cw = MakePolyline(WirePath(true), false);
    EXPECT_EQ(GetPolylineDirection(ccw.get()), 1);
    EXPECT_EQ(GetPolylineDirection(cw.get()), 0);
    // Worked on a clone: the path keeps its threading point and stays open.
    EXPECT_EQ(cw->numVerts(), 7u);
    EXPECT_FALSE(cw->isClosed());
    // The ray test takes closed contours only.
    EXPECT_EQ(GetPolylineOrientationByRays(cw.get()), -2);
}

TEST_F(ContainmentTest, DirectionOfAFigureEightCountsSegmentsThenTakesTheLongest)
{
    // A figure eight: a low lobe on the left run counter-clockwise (its probes fall outside)
    // and a tall lobe on the right run clockwise (its probes fall inside), holding the two
    // longest segments.
    const Shape tie = {{0, 0}, {4, 0}, {6, 12}, {7, 0}, {4, 2}, {0, 2}};
    // The left lobe's bottom edge in two: four outside against three inside.
    const Shape moreOutside = {{0, 0}, {2, 0}, {4, 0}, {6, 12}, {7, 0}, {4, 2}, {0, 2}};
    // The longest segment runs from (4, 0) to (6, 12), about 12.17, just ahead of (6, 12) to (7,
    // 0) at about 12.04. Both belong to the clockwise lobe, which settles the tie as 0.
    EXPECT_EQ(GetPolylineDirection(MakePolyline(tie).get()), 0);          // three each: the longest
    EXPECT_EQ(GetPolylineDirection(MakePolyline(moreOutside).get()), 1);  // the count decides
}

// Refusals are negative, so they cannot be confused with the answers 0 and 1: -1 for a null
// pointer, -2 for an entity that is no closed contour or wire path.
TEST_F(ContainmentTest, DirectionRefusesWhatIsNoContour)
{
    EXPECT_EQ(GetPolylineDirection(nullptr), -1);
    // Open, and its vertex 1 (10, 0) differs from its last vertex (0, 10), so it does not count as
    // a wire path either.
    EXPECT_EQ(GetPolylineDirection(MakePolyline(kSquare, false).get()), -2);
    EXPECT_EQ(GetPolylineDirection(MakePolyline({{0, 0}, {1, 1}}, false).get()), -2);
    const AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
    EXPECT_EQ(GetPolylineDirection(&line), -2);
    EXPECT_EQ(GetPolylineOrientationByRays(nullptr), -1);
}

TEST_F(ContainmentTest, DirectionOfAPolylineInTheDrawing)
{
    // The object is used open for read, through a clone.
    const AcDbObjectId id = Add(MakePolyline(Reversed(kEll)).release());
    AcDbPolyline* pline = nullptr;
    ASSERT_EQ(acdbOpenObject(pline, id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(GetPolylineDirection(pline), 0);
    EXPECT_EQ(GetPolylineOrientationByRays(pline), 0);
    // The drawing owns the object, so it is closed here and not deleted.
    pline->close();
}

// The polyline is closed, so -2 does not apply, but both vertices are (1, 1) and no segment has
// any length. That case has its own answer, -3.
TEST_F(ContainmentTest, NoLineOrArcSegmentLeavesTheRaysUndecided)
{
    const auto dot = MakePolyline({{1, 1}, {1, 1}});
    EXPECT_EQ(GetPolylineOrientationByRays(dot.get()), -3);
    EXPECT_EQ(cadhost::takePrinted(), "\nPolyline have not Line segment or Arc segment");
    EXPECT_EQ(GetPolylineDirection(dot.get()), -3);
}

// The helpers return 1 when an argument is missing and print a message. The hit flag starts true
// and must still be true afterwards, so callers have to look at the status before they trust the
// flag.
TEST_F(ContainmentTest, RayHelpersRefuseMissingEntities)
{
    AcDbRay ray;
    bool hit = true;
    EXPECT_EQ(IsIntersectWith(nullptr, &ray, hit), 1);
    EXPECT_EQ(IsIntersectWith(MakePolyline(kSquare).get(), nullptr, hit), 1);
    EXPECT_TRUE(hit);
    // Both refused calls wrote to the same transcript, hence the message twice.
    EXPECT_EQ(cadhost::takePrinted(),
              "\nIsIntersectWith: Pline==NULL || Ray==NULL\nIsIntersectWith: Pline==NULL || Ray==NULL");
    EXPECT_EQ(SetRay(nullptr, AcGePoint3d(0, 0, 0), AcGeVector3d(1, 0, 0)), 1);
    EXPECT_EQ(cadhost::takePrinted(), "\nSetRay: Ray==NULL!");
}

TEST_F(ContainmentTest, RaysMeetOnlyAhead)
{
    const auto square = MakePolyline(kSquare);
    AcDbRay ray;
    // The vector gives only a direction. Its length of 0.001 does not limit the ray, which still
    // reaches the edge 5 units away.
    ASSERT_EQ(SetRay(&ray, AcGePoint3d(5, 5, 0), AcGeVector3d(0.001, 0, 0)), 0);
    EXPECT_EQ(ray.basePoint(), AcGePoint3d(5, 5, 0));
    bool hit = false;
    EXPECT_EQ(IsIntersectWith(square.get(), &ray, hit), 0);
    EXPECT_TRUE(hit);
    // The base point is now to the right of the square and the ray points away from it. The hit
    // flag is still true from the call before, so the false must come from this one.
    SetRay(&ray, AcGePoint3d(11, 5, 0), AcGeVector3d(0.001, 0, 0));
    EXPECT_EQ(IsIntersectWith(square.get(), &ray, hit), 0);
    EXPECT_FALSE(hit);
}

// The third argument selects the kind of segment. With 0 the two points are set off at right
// angles to the line; with 1 they lie along the radius, and the last point given is the centre.
TEST_F(ContainmentTest, SideTestPointsLieAcrossALineAndAlongARadius)
{
    AcGePoint3d a, b;
    EXPECT_EQ(GetSideTestPoints(a, b, 0, AcGePoint3d(3, 0, 0), AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0), 0.001), 0);
    EXPECT_TRUE(a.isEqualTo(AcGePoint3d(3, 0.001, 0), AcGeTol(1e-12, 1e-12)));  // left of travel
    EXPECT_TRUE(b.isEqualTo(AcGePoint3d(3, -0.001, 0), AcGeTol(1e-12, 1e-12)));
    EXPECT_EQ(GetSideTestPoints(a, b, 1, AcGePoint3d(0, 2, 0), AcGePoint3d(2, 0, 0), AcGePoint3d(0, 0, 0), 0.001), 0);
    EXPECT_TRUE(a.isEqualTo(AcGePoint3d(0, 1.999, 0), AcGeTol(1e-12, 1e-12)));  // towards the centre
    EXPECT_TRUE(b.isEqualTo(AcGePoint3d(0, 2.001, 0), AcGeTol(1e-12, 1e-12)));
}

// ---- regions -----------------------------------------------------------------------------------

std::unique_ptr<AcDbRegion> RegionFrom(AcDbCurve* curve)
{
    // Takes ownership of the curve, which is deleted whether or not a region came of it. The
    // regions in the array belong to the caller, so the first goes into a unique_ptr. The result
    // is null when none was made, and callers must check for that.
    AcDbVoidPtrArray curves;
    curves.append(curve);
    AcDbVoidPtrArray regions;
    EXPECT_EQ(AcDbRegion::createFromCurves(curves, regions), Acad::eOk);
    delete curve;
    EXPECT_EQ(regions.length(), 1);
    return std::unique_ptr<AcDbRegion>(regions.length() > 0 ? static_cast<AcDbRegion*>(regions[0]) : nullptr);
}

std::unique_ptr<AcDbRegion> Rectangle(double x0, double y0, double x1, double y1)
{
    return RegionFrom(MakePolyline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}).release());
}

std::unique_ptr<AcDbRegion> Disc(double x, double y, double r)
{
    return RegionFrom(new AcDbCircle(AcGePoint3d(x, y, 0), AcGeVector3d::kZAxis, r));
}

// The answers are 0 for apart, 1 for a partial overlap, 2 when the first region lies in the second
// and 3 when the second lies in the first. Equal regions fit both of the last two and answer 3.
// Sharing only an edge has no area and counts as apart.
TEST_F(ContainmentTest, RegionRelations)
{
    struct Case {
        const char* name;
        std::unique_ptr<AcDbRegion> r1, r2;
        int expected;
    };
    Case cases[] = {
        {"CircleInSquare", Rectangle(0, 0, 10, 10), Disc(5, 5, 2), 3},
        {"SquareAroundCircle", Disc(5, 5, 2), Rectangle(0, 0, 10, 10), 2},
        {"EqualRegions", Rectangle(0, 0, 4, 4), Rectangle(0, 0, 4, 4), 3},
        {"OverlappingSquares", Rectangle(0, 0, 4, 4), Rectangle(2, 2, 6, 6), 1},
        {"OverlappingCircles", Disc(0, 0, 1), Disc(1, 0, 1), 1},
        {"Apart", Rectangle(0, 0, 1, 1), Rectangle(5, 5, 6, 6), 0},
        {"TouchingAlongAnEdge", Rectangle(0, 0, 4, 4), Rectangle(4, 0, 8, 4), 0},
    };
    for (Case& c : cases) {
        ASSERT_TRUE(c.r1 && c.r2) << c.name;
        // Boolean operations on regions change their operands. Equal areas before and after show
        // that the comparison left the caller's regions as they were.
        double before1 = 0.0, before2 = 0.0;
        c.r1->getArea(before1);
        c.r2->getArea(before2);
        int relation = -1;
        EXPECT_EQ(GetRegionRelation(c.r1.get(), c.r2.get(), relation, 1e-6), 0) << c.name;
        EXPECT_EQ(relation, c.expected) << c.name;
        double after1 = 0.0, after2 = 0.0;
        c.r1->getArea(after1);
        c.r2->getArea(after2);
        EXPECT_EQ(after1, before1) << c.name;
        EXPECT_EQ(after2, before2) << c.name;
    }
    // A refused call must leave the output alone, and 7 is a value no relation has.
    int relation = 7;
    EXPECT_NE(GetRegionRelation(nullptr, cases[0].r2.get(), relation, 1e-6), 0);
    EXPECT_EQ(relation, 7);
}

TEST_F(ContainmentTest, RegionToleranceDecidesASmallOverlap)
{
    // An overlap of 0.01 x 4 = 0.04 is "apart" with a tolerance above it.
    const auto a = Rectangle(0, 0, 4, 4);
    const auto b = Rectangle(3.99, 0, 8, 4);
    int relation = -1;
    GetRegionRelation(a.get(), b.get(), relation, 0.05);
    EXPECT_EQ(relation, 0);
    GetRegionRelation(a.get(), b.get(), relation, 0.001);
    EXPECT_EQ(relation, 1);
}

// ---- tzk_chkpio --------------------------------------------------------------------------------

class ChkPio : public ContainmentTest {
protected:
    void SetUp() override
    {
        // Must come first, as the Add calls below need the drawing that the base fixture prepares.
        ContainmentTest::SetUp();
        square = Add(MakePolyline(kSquare).release());
        wirePath = Add(MakePolyline(WirePath(true), false).release());
        openFour = Add(MakePolyline(kSquare, false).release());
        // Begins like a wire path, with a threading point and the entry (0, 5), but ends at (10,
        // 10) without returning to the entry.
        openFive = Add(MakePolyline({{5, 5}, {0, 5}, {0, 0}, {10, 0}, {10, 10}}, false).release());
        line = Add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    }

    // (point entity) as the host hands the arguments over.
    int Run(double x, double y, AcDbObjectId id, short pointType = RTPOINT)
    {
        // Turns the object id into the name form that a LISP argument list carries.
        ads_name name = {0, 0};
        EXPECT_EQ(acdbGetAdsName(name, id), Acad::eOk);
        const ads_point pt = {x, y, 0.0};
        resbuf* args = acutBuildList(pointType, pt, RTENAME, name, 0);
        const int answer = LispChkPio(args);
        // The list stays with the caller: LispChkPio only reads it, so each test that builds one
        // also releases it.
        acutRelRb(args);
        return answer;
    }

    AcDbObjectId square, wirePath, openFour, openFive, line;
};

TEST_F(ChkPio, ClosedPolyline)
{
    EXPECT_EQ(Run(5, 5, square), 0);
    EXPECT_EQ(Run(15, 5, square), 1);
    EXPECT_EQ(Run(5, 0, square), 0);    // on a segment
    EXPECT_EQ(Run(10, 10, square), 0);  // on a vertex
    EXPECT_EQ(Run(5, 5, square, RT3DPOINT), 0);
}

// The loop is the square from 0 to 10. The path is open, but the test closes the loop in effect,
// so (2, 2) counts as inside.
TEST_F(ChkPio, WirePathIsTestedOnItsLoop)
{
    EXPECT_EQ(Run(2, 2, wirePath), 0);
    EXPECT_EQ(Run(12, 2, wirePath), 1);
    EXPECT_EQ(Run(10, 3, wirePath), 0);  // on the loop
}

TEST_F(ChkPio, OpenPolylinesThatAreNoWirePath)
{
    EXPECT_EQ(Run(5, 5, openFour), -1);
    EXPECT_EQ(Run(5, 5, openFive), -1);  // vertex 1 is not the last vertex
}

// Every kind of bad input gives the same answer, -1.
TEST_F(ChkPio, BadArguments)
{
    EXPECT_EQ(LispChkPio(nullptr), -1);
    // The point lies on the line itself, but a line is not a polyline, so the entity is refused
    // whatever the point.
    EXPECT_EQ(Run(0.5, 0, line), -1);

    const ads_point pt = {5, 5, 0};
    ads_name name = {0, 0};
    ASSERT_EQ(acdbGetAdsName(name, square), Acad::eOk);
    struct Case {
        const char* name;
        resbuf* args;
    };
    // Both the order and the types are fixed: a point first, then an entity name, with nothing
    // converted or swapped.
    Case cases[] = {
        {"PointOnly", acutBuildList(RTPOINT, pt, 0)},
        {"StringFirst", acutBuildList(RTSTR, "5,5", RTENAME, name, 0)},
        {"EntityFirst", acutBuildList(RTENAME, name, RTPOINT, pt, 0)},
        {"StringSecond", acutBuildList(RTPOINT, pt, RTSTR, "square", 0)},
        {"RealSecond", acutBuildList(RTPOINT, pt, RTREAL, 1.0, 0)},
    };
    for (Case& c : cases) {
        // A null list also answers -1, so a list that acutBuildList refused would pass this test
        // without checking its case.
        ASSERT_NE(c.args, nullptr) << c.name;
        EXPECT_EQ(LispChkPio(c.args), -1) << c.name;
        acutRelRb(c.args);
    }
}

// A selection set is held as an ads_name too, so its value looks like that of an entity. Only the
// restype, RTPICKS in place of RTENAME, tells them apart.
TEST_F(ChkPio, SelectionSetInPlaceOfTheEntity)
{
    ads_name name = {0, 0};
    ASSERT_EQ(acdbGetAdsName(name, square), Acad::eOk);
    ads_name ss = {0, 0};
    ASSERT_EQ(acedSSAdd(name, nullptr, ss), RTNORM);
    const ads_point pt = {5, 5, 0};
    resbuf* args = acutBuildList(RTPOINT, pt, RTPICKS, ss, 0);
    EXPECT_EQ(LispChkPio(args), -1);  // a set names no entity
    acutRelRb(args);
    acedSSFree(ss);
}

TEST_F(ChkPio, ErasedEntity)
{
    AcDbEntity* entity = nullptr;
    ads_name name = {0, 0};
    // The name is taken while the entity still exists. It stays filled in after the erase, but the
    // entity can no longer be opened in the normal way.
    ASSERT_EQ(acdbGetAdsName(name, square), Acad::eOk);
    ASSERT_EQ(acdbOpenObject(entity, square, AcDb::kForWrite), Acad::eOk);
    entity->erase();
    // Closed before the call on purpose. An entity still open for write could not be opened for
    // read either, and the -1 would then come from that and not from the erase.
    entity->close();
    const ads_point pt = {5, 5, 0};
    resbuf* args = acutBuildList(RTPOINT, pt, RTENAME, name, 0);
    EXPECT_EQ(LispChkPio(args), -1);
    acutRelRb(args);
}

}  // namespace
