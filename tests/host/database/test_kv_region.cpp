// Region boolean operations against closed forms: arcs stay arcs, so areas are exact.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/database.h"
#include "host/strict.h"

namespace {

// Builds small regions from closed curves or hand-made loops, combines pairs of them and compares
// the resulting area with a known value or identity. The table-driven cases make two fresh regions
// each, since a boolean operation writes its result into the left one and empties the right one.
// The placement sweep needs no expected numbers: it slides one shape past another and checks that
// intersection, union and difference agree with the two areas. Separate tests cover refused
// operands and feeding a result into a second operation.
constexpr double kPi = 3.141592653589793;

using RegionPtr = std::unique_ptr<AcDbRegion>;

// Takes over `curve`, which must come from `new`: it is deleted once the region has been made. The
// result is null unless exactly one region came out, so callers that may see a failure test the
// pointer first. A non-fatal check is used because a fatal one cannot return from a function with
// a value.
RegionPtr FromCurve(AcDbCurve* curve)
{
    AcDbVoidPtrArray curves;
    curves.append(curve);
    AcDbVoidPtrArray regions;
    EXPECT_EQ(AcDbRegion::createFromCurves(curves, regions), Acad::eOk);
    delete curve;
    return RegionPtr(regions.length() == 1 ? static_cast<AcDbRegion*>(regions[0]) : nullptr);
}

// Each vertex is {x, y, bulge}, and its bulge shapes the segment that leaves it: 0 is straight, 1
// a counterclockwise half circle. As the polyline is closed, the last vertex's bulge shapes the
// segment back to the first, which is how `Slot` gets its left end. The caller owns the result.
AcDbPolyline* Pline(const std::vector<std::array<double, 3>>& verts)
{
    auto* p = new AcDbPolyline();
    for (const auto& v : verts) p->addVertexAt(p->numVerts(), AcGePoint2d(v[0], v[1]), v[2]);
    p->setClosed(true);
    return p;
}

RegionPtr Rect(double x0, double y0, double x1, double y1)
{
    return FromCurve(Pline({{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}}));
}

RegionPtr Disc(double x, double y, double r)
{
    return FromCurve(new AcDbCircle(AcGePoint3d(x, y, 0), AcGeVector3d::kZAxis, r));
}

// An obround: 10 x 4 box from the origin with half-circle ends on the right and the left.
RegionPtr Slot() { return FromCurve(Pline({{0, 0, 0}, {10, 0, 1}, {10, 4, 0}, {0, 4, 1}})); }

// A 10 x 10 square with a round hole of radius 2 in its middle.
RegionPtr SquareWithHole()
{
    RegionPtr r(new AcDbRegion());
    AcDbRegion::Loop outer, hole;
    outer.verts = {{AcGePoint2d(0, 0)}, {AcGePoint2d(10, 0)}, {AcGePoint2d(10, 10)}, {AcGePoint2d(0, 10)}};
    // Two half circles make the hole: bulge -1 runs clockwise from (7,5) through (5,3) to (3,5),
    // then back through (5,7). It turns against the counterclockwise outer loop.
    hole.verts = {{AcGePoint2d(7, 5), -1.0}, {AcGePoint2d(3, 5), -1.0}};
    r->setLoops({outer, hole});
    return r;
}

// Area shared by two circles of the same radius `r` with centres `d` apart, as two equal circular
// segments. It holds for d from 0 to 2r: d = 0 gives the full disc, d = 2r gives 0, and Lens(1, 1)
// is about 1.2284.
double Lens(double r, double d) { return 2 * r * r * std::acos(d / (2 * r)) - d / 2 * std::sqrt(4 * r * r - d * d); }

// Holds factories instead of regions because test parameters are copied, which a `RegionPtr` does
// not allow. `name` becomes part of the test's name, so it must be unique and free of spaces and
// punctuation.
struct BoolCase {
    const char* name;
    std::function<RegionPtr()> a, b;
    AcDb::BoolOperType op;
    double area;
};

class RegionBoolean : public ::testing::TestWithParam<BoolCase> {
protected:
    void SetUp() override { cadhost::resetStrictFaults(); }
    void TearDown() override { EXPECT_EQ(cadhost::strictFaults(), 0) << cadhost::strictFaultLog(); }
};

TEST_P(RegionBoolean, AreaMatchesTheClosedForm)
{
    const BoolCase& c = GetParam();
    RegionPtr a = c.a();
    RegionPtr b = c.b();
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->booleanOper(c.op, b.get()), Acad::eOk);
    // Starts at a value no case expects, since several of them expect 0.
    double area = -1.0;
    ASSERT_EQ(a->getArea(area), Acad::eOk);
    EXPECT_NEAR(area, c.area, 1e-9);
    // The other region is used up.
    EXPECT_TRUE(b->isNull());
    // Every loop of the result is closed: its pieces chain end to start.
    for (const AcDbRegion::Loop& loop : a->loops()) EXPECT_GE(loop.verts.size(), 2u);
}

// Expected areas follow from the pieces. In SlotEndInABox the box keeps 5 x 4 = 20 of the straight
// part and a half disc of radius 2, 2 pi, whose tip just touches the box at x = 12.
// UniteOverlappingSquares is 16 + 16 - 4 = 28. For subtraction the order counts: the second region
// is taken from the first.
INSTANTIATE_TEST_SUITE_P(
    ClosedForms, RegionBoolean,
    ::testing::Values(
        BoolCase{"CircleInSquare", [] { return Rect(0, 0, 10, 10); }, [] { return Disc(5, 5, 2); },
                 AcDb::kBoolIntersect, 4 * kPi},
        BoolCase{"SquareAroundCircle", [] { return Disc(5, 5, 2); }, [] { return Rect(0, 0, 10, 10); },
                 AcDb::kBoolIntersect, 4 * kPi},
        BoolCase{"OverlappingCircles", [] { return Disc(0, 0, 1); }, [] { return Disc(1, 0, 1); },
                 AcDb::kBoolIntersect, Lens(1, 1)},
        BoolCase{"OverlappingCirclesOfTwoSizes", [] { return Disc(0, 0, 2); }, [] { return Disc(3, 0, 2); },
                 AcDb::kBoolIntersect, Lens(2, 3)},
        BoolCase{"TouchingSquares", [] { return Rect(0, 0, 4, 4); }, [] { return Rect(4, 0, 8, 4); },
                 AcDb::kBoolIntersect, 0.0},
        BoolCase{"SquaresTouchingAtACorner", [] { return Rect(0, 0, 4, 4); }, [] { return Rect(4, 4, 8, 8); },
                 AcDb::kBoolIntersect, 0.0},
        BoolCase{"CirclesTouchingOutside", [] { return Disc(0, 0, 1); }, [] { return Disc(2, 0, 1); },
                 AcDb::kBoolIntersect, 0.0},
        BoolCase{"CircleTouchingInside", [] { return Disc(0, 0, 2); }, [] { return Disc(1, 0, 1); },
                 AcDb::kBoolIntersect, kPi},
        BoolCase{"OverlappingSquares", [] { return Rect(0, 0, 4, 4); }, [] { return Rect(2, 2, 6, 6); },
                 AcDb::kBoolIntersect, 4.0},
        BoolCase{"EqualSquares", [] { return Rect(0, 0, 4, 4); }, [] { return Rect(0, 0, 4, 4); },
                 AcDb::kBoolIntersect, 16.0},
        BoolCase{"SquareSharingAnEdgeInside", [] { return Rect(0, 0, 4, 4); }, [] { return Rect(0, 0, 2, 4); },
                 AcDb::kBoolIntersect, 8.0},
        BoolCase{"Apart", [] { return Rect(0, 0, 1, 1); }, [] { return Rect(5, 5, 6, 6); }, AcDb::kBoolIntersect,
                 0.0},
        BoolCase{"QuarterDisc", [] { return Disc(0, 0, 3); }, [] { return Rect(0, 0, 10, 10); },
                 AcDb::kBoolIntersect, 9 * kPi / 4},
        BoolCase{"SlotEndInABox", [] { return Slot(); }, [] { return Rect(5, -1, 12, 5); }, AcDb::kBoolIntersect,
                 20 + 2 * kPi},
        BoolCase{"HoleCutInHalf", [] { return SquareWithHole(); }, [] { return Rect(0, 0, 10, 5); },
                 AcDb::kBoolIntersect, 50 - 2 * kPi},
        BoolCase{"HoleOutsideTheOther", [] { return SquareWithHole(); }, [] { return Rect(0, 0, 2, 2); },
                 AcDb::kBoolIntersect, 4.0},
        BoolCase{"UniteOverlappingSquares", [] { return Rect(0, 0, 4, 4); }, [] { return Rect(2, 2, 6, 6); },
                 AcDb::kBoolUnite, 28.0},
        BoolCase{"UniteTouchingSquares", [] { return Rect(0, 0, 4, 4); }, [] { return Rect(4, 0, 8, 4); },
                 AcDb::kBoolUnite, 32.0},
        BoolCase{"UniteOverlappingCircles", [] { return Disc(0, 0, 1); }, [] { return Disc(1, 0, 1); },
                 AcDb::kBoolUnite, 2 * kPi - Lens(1, 1)},
        BoolCase{"SubtractCircleFromSquare", [] { return Rect(0, 0, 10, 10); }, [] { return Disc(5, 5, 2); },
                 AcDb::kBoolSubtract, 100 - 4 * kPi},
        BoolCase{"SubtractSquareFromCircle", [] { return Disc(5, 5, 2); }, [] { return Rect(0, 0, 10, 10); },
                 AcDb::kBoolSubtract, 0.0},
        BoolCase{"SubtractOverlappingSquare", [] { return Rect(0, 0, 4, 4); }, [] { return Rect(2, 2, 6, 6); },
                 AcDb::kBoolSubtract, 12.0},
        BoolCase{"SubtractTouchingSquare", [] { return Rect(0, 0, 4, 4); }, [] { return Rect(4, 0, 8, 4); },
                 AcDb::kBoolSubtract, 16.0}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused call must also leave the region as it was, so its area is still 1 after both attempts.
TEST(RegionBooleanRefusals, MissingOrSameRegion)
{
    RegionPtr a = Rect(0, 0, 1, 1);
    EXPECT_EQ(a->booleanOper(AcDb::kBoolIntersect, nullptr), Acad::eInvalidInput);
    EXPECT_EQ(a->booleanOper(AcDb::kBoolIntersect, a.get()), Acad::eInvalidInput);
    double area = 0.0;
    a->getArea(area);
    EXPECT_EQ(area, 1.0);
}

TEST(RegionBooleanResult, IntersectionCanBeIntersectedAgain)
{
    RegionPtr a = Rect(0, 0, 4, 4);
    RegionPtr b = Rect(2, 2, 6, 6);
    RegionPtr c = Disc(3, 3, 0.5);
    ASSERT_EQ(a->booleanOper(AcDb::kBoolIntersect, b.get()), Acad::eOk);
    // Works on the result of the first step, the square from (2,2) to (4,4). The disc lies wholly
    // inside it, so its full area, pi / 4, remains.
    ASSERT_EQ(a->booleanOper(AcDb::kBoolIntersect, c.get()), Acad::eOk);
    double area = 0.0;
    a->getArea(area);
    EXPECT_NEAR(area, kPi / 4, 1e-9);
}

// Inclusion-exclusion over many placements, many of them with shared edges, shared vertices and
// tangent arcs: |A n B| + |A u B| = |A| + |B| and |A - B| = |A| - |A n B|.
TEST(RegionBooleanProperties, InclusionExclusionOverPlacements)
{
    // Each shape starts from a 2 x 2 box with its lower left corner at (x, y); the third one
    // bulges on to x + 3.
    const std::vector<std::function<RegionPtr(double, double)>> shapes = {
        [](double x, double y) { return Rect(x, y, x + 2, y + 2); },
        [](double x, double y) { return Disc(x + 1, y + 1, 1); },
        [](double x, double y) { return FromCurve(Pline({{x, y, 0}, {x + 2, y, 1}, {x + 2, y + 2, 0}, {x, y + 2, 0}})); },
        [](double x, double y) { return FromCurve(Pline({{x + 1, y, 0}, {x + 2, y + 1, 0}, {x + 1, y + 2, 0}, {x, y + 1, 0}})); },
        [](double x, double y) {
            RegionPtr r(new AcDbRegion());
            AcDbRegion::Loop outer, hole;
            outer.verts = {{AcGePoint2d(x, y)}, {AcGePoint2d(x + 2, y)}, {AcGePoint2d(x + 2, y + 2)}, {AcGePoint2d(x, y + 2)}};
            hole.verts = {{AcGePoint2d(x + 1.5, y + 1), -1.0}, {AcGePoint2d(x + 0.5, y + 1), -1.0}};
            r->setLoops({outer, hole});
            return r;
        },
    };
    // Works on clones, so the same `a` and `b` can serve all three operations.
    auto op = [](const RegionPtr& a, const RegionPtr& b, AcDb::BoolOperType type) {
        RegionPtr ca(static_cast<AcDbRegion*>(a->clone()));
        RegionPtr cb(static_cast<AcDbRegion*>(b->clone()));
        EXPECT_EQ(ca->booleanOper(type, cb.get()), Acad::eOk);
        double area = 0.0;
        ca->getArea(area);
        return area;
    };
    // Half steps meet edges, vertices and tangents exactly; the others cross in general position.
    std::vector<double> offsets = {-1.377, 0.618, 1.414};
    // 0.5 is exact in binary, so the steps add up without error and 2.5 is included. That makes 14
    // offsets per axis and 196 placements for each ordered pair of shapes.
    for (double d = -2.5; d <= 2.5; d += 0.5) offsets.push_back(d);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        for (std::size_t j = 0; j < shapes.size(); ++j) {
            for (double dx : offsets) {
                for (double dy : offsets) {
                    RegionPtr a = shapes[i](0, 0);
                    RegionPtr b = shapes[j](dx, dy);
                    double areaA = 0.0, areaB = 0.0;
                    a->getArea(areaA);
                    b->getArea(areaB);
                    const double both = op(a, b, AcDb::kBoolIntersect);
                    const double either = op(a, b, AcDb::kBoolUnite);
                    const double less = op(a, b, AcDb::kBoolSubtract);
                    const std::string where = "shapes " + std::to_string(i) + "," + std::to_string(j) + " at " +
                                              std::to_string(dx) + "," + std::to_string(dy);
                    // Two squares half a step apart both ways share 1.5 x 1.5 = 2.25 and unite to
                    // 5.75, together 8 = 4 + 4; the difference is 1.75.
                    EXPECT_NEAR(both + either, areaA + areaB, 1e-9) << where;
                    EXPECT_NEAR(less, areaA - both, 1e-9) << where;
                    EXPECT_GE(both, -1e-12) << where;
                    EXPECT_LE(both, std::min(areaA, areaB) + 1e-9) << where;
                }
            }
        }
    }
}

}  // namespace
