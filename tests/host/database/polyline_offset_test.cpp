// Offsets of lightweight polylines: exact vertices and bulges, joins, removed segments,
// properties carried over, refused input.
#include <cmath>
#include <limits>

#include "db_fixture.h"

namespace {

using kvtest::MakePolyline;
using kvtest::V;

constexpr double kPi = 3.14159265358979323846;
const double kQ = std::tan(kPi / 8.0);  // bulge of a quarter circle

// 20 x 10 counter-clockwise rectangle with corners rounded to radius 2.
std::vector<V> roundedRectangle() {
    return {{2, 0, 0}, {18, 0, kQ}, {20, 2, 0}, {20, 8, kQ}, {18, 10, 0}, {2, 10, kQ}, {0, 8, 0}, {0, 2, kQ}};
}

// A right triangle with legs of 100 cut into steps of 0.5, and its offset inwards by 1: the steps
// that the other sides' offsets pass over go with their start vertices (0, 1, 399 and 400 at the
// right angle, 196 to 199 and 201 to 204 at the others). The long side is far larger than the
// rest, which the searches must still find.
std::vector<V> finelyCutTriangle() {
    std::vector<V> out;
    for (int k = 0; k <= 200; ++k) out.push_back({0.5 * k, 0});
    for (int k = 201; k <= 400; ++k) out.push_back({0, 100 - 0.5 * (k - 201)});
    return out;
}
std::vector<V> finelyCutTriangleInwards() {
    const double corner = 99 - std::sqrt(2.0);
    std::vector<V> out;
    for (int k = 2; k <= 195; ++k) out.push_back({0.5 * k, 1});
    out.push_back({corner, 1});
    out.push_back({1, corner});
    for (int k = 206; k <= 398; ++k) out.push_back({1, 100 - 0.5 * (k - 201)});
    return out;
}

struct OffsetResults {
    AcDbVoidPtrArray curves;
    ~OffsetResults() {
        for (void* p : curves) delete static_cast<AcDbEntity*>(p);
    }
    AcDbPolyline* at(int i) const { return AcDbPolyline::cast(static_cast<AcDbObject*>(curves[i])); }
};

struct Case {
    const char* name;
    std::vector<V> source;
    bool closed;
    double d;
    std::vector<V> expected;  // empty: nothing remains
};

class PolylineOffset : public DbTest {};

TEST_F(PolylineOffset, ExactVerticesAndBulges) {
    const Case cases[] = {
        {"square, inwards", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, 1, {{1, 1}, {9, 1}, {9, 9}, {1, 9}}},
        {"square, outwards, sharp corners", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, -1,
         {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}},
        {"clockwise square, positive grows", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true, 1,
         {{-1, -1}, {-1, 11}, {11, 11}, {11, -1}}},
        {"open line, left", {{0, 0}, {10, 0}}, false, 2, {{0, 2}, {10, 2}}},
        {"open line, right", {{0, 0}, {10, 0}}, false, -2, {{0, -2}, {10, -2}}},
        {"collinear vertex moves along the normal", {{0, 0}, {5, 0}, {10, 0}}, false, 1, {{0, 1}, {5, 1}, {10, 1}}},
        {"open arc towards its centre", {{0, 0, 1}, {10, 0}}, false, 1, {{1, 0, 1}, {9, 0}}},
        {"clockwise arc grows", {{0, 0, -1}, {10, 0}}, false, 1, {{-1, 0, -1}, {11, 0}}},
        {"tangent line and arc", {{0, 0}, {10, 0, 1}, {10, 10}}, false, 1, {{0, 1}, {10, 1, 1}, {10, 9}}},
        {"circle of two arcs, inwards", {{0, 0, 1}, {10, 0, 1}}, true, 1, {{1, 0, 1}, {9, 0, 1}}},
        {"circle of two arcs, outwards", {{0, 0, 1}, {10, 0, 1}}, true, -2, {{-2, 0, 1}, {12, 0, 1}}},
        {"circle shrunk to its centre", {{0, 0, 1}, {10, 0, 1}}, true, 5, {}},
        {"rounded rectangle, inwards within the radius", roundedRectangle(), true, 1,
         {{2, 1, 0}, {18, 1, kQ}, {19, 2, 0}, {19, 8, kQ}, {18, 9, 0}, {2, 9, kQ}, {1, 8, 0}, {1, 2, kQ}}},
        {"rounded rectangle, inwards past the radius", roundedRectangle(), true, 3,
         {{3, 3}, {17, 3}, {17, 7}, {3, 7}}},
        {"rounded rectangle, outwards", roundedRectangle(), true, -1,
         {{2, -1, 0}, {18, -1, kQ}, {21, 2, 0}, {21, 8, kQ}, {18, 11, 0}, {2, 11, kQ}, {-1, 8, 0}, {-1, 2, kQ}}},
        {"sharp corner trims the arc along its circle", {{0, 0}, {10, 0, kQ}, {0, 10}}, false, 1,
         {{0, 1}, {std::sqrt(80.0), 1, std::tan((kPi / 2 - std::asin(1.0 / 9.0)) / 4)}, {0, 9}}},
        {"zero-length segment goes with its start vertex", {{0, 0}, {5, 0}, {5, 0}, {10, 0}}, false, 1,
         {{0, 1}, {5, 1}, {10, 1}}},
        {"a loop's entry twice offsets as the plain contour", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true, 1,
         {{1, 1}, {9, 1}, {9, 9}, {1, 9}}},
        {"pieces meeting nowhere are bridged by an arc", {{0, 0}, {10, 0}, {0, 0}}, false, 1,
         {{0, 1}, {10, 1, -1}, {10, -1}, {0, -1}}},
        // The arc turns away so sharply that its shrunk circle misses the shifted line.
        {"line and arc meeting nowhere are bridged about the vertex", {{0, 0}, {10, 0, -kQ}, {11.5, 1.5}}, false, -1,
         {{0, -1}, {10, -1, kQ}, {11, 0, -kQ}, {11.5, 0.5}}},
        {"arcs meeting nowhere are bridged about the vertex", {{8.5, -1.5, -kQ}, {10, 0, -kQ}, {11.5, 1.5}}, false,
         -1, {{9.5, -1.5, -kQ}, {10, -1, kQ}, {11, 0, -kQ}, {11.5, 0.5}}},
        // A closed path with no area counts as clockwise: it grows round itself, and has no inside
        // to shrink into, although that loop too lies |d| from it everywhere.
        {"a closed needle grows into a stadium", {{0, 0}, {10, 0}}, true, 1,
         {{0, 1}, {10, 1, -1}, {10, -1}, {0, -1, -1}}},
        {"a closed needle has no inside to shrink into", {{0, 0}, {10, 0}}, true, -1, {}},
        {"short steps under a long side's offset go", finelyCutTriangle(), true, 1, finelyCutTriangleInwards()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto src = MakePolyline(c.source, c.closed);
        OffsetResults r;
        ASSERT_EQ(src->getOffsetCurves(c.d, r.curves), Acad::eOk);
        if (c.expected.empty()) {
            EXPECT_EQ(r.curves.length(), 0);
            continue;
        }
        ASSERT_EQ(r.curves.length(), 1);
        AcDbPolyline* pl = r.at(0);
        ASSERT_NE(pl, nullptr);
        EXPECT_EQ(pl->isClosed(), c.closed);
        ASSERT_EQ(pl->numVerts(), c.expected.size());
        for (unsigned k = 0; k < pl->numVerts(); ++k) {
            AcGePoint2d pt;
            double bulge = 0.0;
            pl->getPointAt(k, pt);
            pl->getBulgeAt(k, bulge);
            EXPECT_NEAR(pt.x, c.expected[k].x, 1e-9) << "vertex " << k;
            EXPECT_NEAR(pt.y, c.expected[k].y, 1e-9) << "vertex " << k;
            if (k + 1 < pl->numVerts() || c.closed) {
                EXPECT_NEAR(bulge, c.expected[k].bulge, 1e-9) << "vertex " << k;
            }
        }
        // No point of the result comes nearer the source than |d|; the middle of every piece
        // lies at exactly |d| (sharp corners lie further).
        double end = 0.0;
        pl->getEndParam(end);
        for (double t = 0.0; t <= end; t += 0.125) {
            AcGePoint3d p, q;
            ASSERT_EQ(pl->getPointAtParam(t, p), Acad::eOk);
            src->getClosestPointTo(p, q);
            if (std::fmod(t, 1.0) == 0.5) EXPECT_NEAR(p.distanceTo(q), std::fabs(c.d), 1e-9) << "parameter " << t;
            else EXPECT_GE(p.distanceTo(q), std::fabs(c.d) - 1e-9) << "parameter " << t;
        }
    }
}

TEST_F(PolylineOffset, KeepsPlaneAndPropertiesAndDropsWidths) {
    addLayer("PATHS");
    auto src = MakePolyline({{0, 0, 0, 2, 3}, {10, 0, 0.5, 1, 1}, {10, 10, 0, 0, 4}}, true);
    src->setElevation(2.5);
    src->setNormal(AcGeVector3d(0, 0, -1));
    ASSERT_EQ(src->setLayer("PATHS"), Acad::eOk);
    src->setColorIndex(3);
    ASSERT_EQ(src->setLinetype("CONTINUOUS"), Acad::eOk);
    OffsetResults r;
    r.curves.append(nullptr);  // entries already there stay
    ASSERT_EQ(src->getOffsetCurves(0.5, r.curves), Acad::eOk);
    ASSERT_EQ(r.curves.length(), 2);
    EXPECT_EQ(r.curves[0], nullptr);
    const AcDbPolyline* pl = r.at(1);
    ASSERT_NE(pl, nullptr);
    EXPECT_TRUE(pl->objectId().isNull());
    EXPECT_TRUE(pl->isClosed());
    EXPECT_EQ(pl->elevation(), 2.5);
    EXPECT_EQ(pl->normal(), AcGeVector3d(0, 0, -1));
    EXPECT_EQ(pl->layerId(), src->layerId());
    EXPECT_EQ(pl->colorIndex(), 3);
    EXPECT_EQ(pl->linetypeId(), src->linetypeId());
    for (unsigned k = 0; k < pl->numVerts(); ++k) {
        double sw = -1.0, ew = -1.0;
        pl->getWidthsAt(k, sw, ew);
        EXPECT_EQ(sw, 0.0);
        EXPECT_EQ(ew, 0.0);
    }
}

TEST_F(PolylineOffset, RefusesWhatHasNoOffset) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<V> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Refused {
        const char* name;
        std::vector<V> source;
        double d;
    } cases[] = {
        {"zero distance", square, 0.0},
        {"infinite distance", square, inf},
        {"distance not a number", square, nan},
        {"no vertex", {}, 1.0},
        {"one vertex", {{1, 1}}, 1.0},
        {"only a zero-length segment", {{1, 1}, {1, 1 + 1e-11}}, 1.0},
    };
    for (const Refused& c : cases) {
        for (bool closed : {false, true}) {
            auto src = MakePolyline(c.source, closed);
            OffsetResults r;
            EXPECT_EQ(src->getOffsetCurves(c.d, r.curves), Acad::eInvalidInput) << c.name << " closed " << closed;
            EXPECT_EQ(r.curves.length(), 0) << c.name;
        }
    }
    AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
    OffsetResults r;
    EXPECT_EQ(line.getOffsetCurves(1.0, r.curves), Acad::eNotApplicable);
    EXPECT_EQ(r.curves.length(), 0);
}

// Where the joined curve crosses itself only the parts at least |d| from the source stay, each
// loop its own polyline from its lowest-numbered vertex.
TEST_F(PolylineOffset, SplitsWhereTheOffsetCrossesItself) {
    const std::vector<V> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // Two 10 x 10 squares joined by a neck 2 high.
    const std::vector<V> dumbbell{{0, 0},   {10, 0},  {10, 4}, {14, 4}, {14, 0},  {24, 0},
                                  {24, 10}, {14, 10}, {14, 6}, {10, 6}, {10, 10}, {0, 10}};
    // A square with a needle sticking out of its right side.
    const std::vector<V> spike{{0, 0}, {10, 0}, {10, 5}, {20, 5}, {10, 5}, {10, 10}, {0, 10}};
    struct Split {
        const char* name;
        std::vector<V> source;
        double d;
        std::vector<std::vector<V>> loops;
    } cases[] = {
        {"square past half its side", square, 6, {}},
        {"a neck that closes splits the shape in two", dumbbell, 1.5,
         {{{1.5, 1.5}, {8.5, 1.5}, {8.5, 4.5}, {8.5, 5.5}, {8.5, 8.5}, {1.5, 8.5}},
          {{15.5, 5.5}, {15.5, 4.5}, {15.5, 1.5}, {22.5, 1.5}, {22.5, 8.5}, {15.5, 8.5}}}},
        {"the bridge round a spike's tip lies off the offset side", spike, 1,
         {{{1, 1}, {9, 1}, {9, 4}, {9, 6}, {9, 9}, {1, 9}}}},
        {"a neck that stays open", dumbbell, 0.5,
         {{{0.5, 0.5}, {9.5, 0.5}, {9.5, 4.5}, {14.5, 4.5}, {14.5, 0.5}, {23.5, 0.5}, {23.5, 9.5}, {14.5, 9.5},
           {14.5, 5.5}, {9.5, 5.5}, {9.5, 9.5}, {0.5, 9.5}}}},
    };
    for (const Split& c : cases) {
        SCOPED_TRACE(c.name);
        auto src = MakePolyline(c.source, true);
        OffsetResults r;
        ASSERT_EQ(src->getOffsetCurves(c.d, r.curves), Acad::eOk);
        ASSERT_EQ(r.curves.length(), static_cast<int>(c.loops.size()));
        for (std::size_t i = 0; i < c.loops.size(); ++i) {
            const AcDbPolyline* pl = r.at(static_cast<int>(i));
            EXPECT_TRUE(pl->isClosed());
            std::vector<V> got = kvtest::VerticesOf(pl);
            ASSERT_EQ(got.size(), c.loops[i].size()) << "loop " << i;
            for (std::size_t k = 0; k < got.size(); ++k) {
                EXPECT_NEAR(got[k].x, c.loops[i][k].x, 1e-9) << "loop " << i << " vertex " << k;
                EXPECT_NEAR(got[k].y, c.loops[i][k].y, 1e-9) << "loop " << i << " vertex " << k;
                EXPECT_EQ(got[k].bulge, 0.0);
            }
        }
    }
}

// An open path: the ends are offset square, each kept run its own open polyline.
TEST_F(PolylineOffset, OpenPathsKeepTheRunsClearOfTheSource) {
    // An end arc sagging to 0.5 from the first piece's offset midway along both, its own ends
    // and offset further away: first over a line, then over an arc of radius 1000.
    const double k = std::sqrt(1e6 - 64.5 * 64.5);  // the big arc's centre (64.5, k)
    const double endArcX = 6.0 * 17.5 / 18.5, endArcY = 17.5 * 17.5 / 18.5, endArcFoot = std::sqrt(17.5 * 17.5 - 25.0);
    struct Open {
        const char* name;
        std::vector<V> source;
        double d;
        std::vector<std::vector<V>> runs;
    } cases[] = {
        {"offset passes straight over a narrow notch", {{0, 0}, {4, 0}, {4, -1}, {6, -1}, {6, 0}, {10, 0}}, 1.5,
         {{{0, 1.5}, {4.5, 1.5}, {5.5, 1.5}, {10, 1.5}}}},
        {"a U narrower than twice the distance leaves nothing", {{0, 0}, {10, 0}, {10, 1}, {0, 1}}, 1, {}},
        {"a path crossing itself keeps the loop clear of it", {{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, -5}}, 1,
         {{{6, 1}, {9, 1}, {9, 9}, {6, 9}, {6, 1}}}},
        // The path's square end comes within 0.5 of the first piece's offset, midway between two of
        // the points that cut it into 32 equal parts, and no piece crosses it: the whole piece goes.
        {"an end near a long piece drops it", {{0, 0}, {129, 0}, {129, 10}, {66, 10}, {66, 1.5}}, 1,
         {{{128, 1}, {128, 9}, {67, 9}, {67, 1.5}}}},
        {"an arc sagging near a line between their ends drops it",
         {{0, 0}, {129, 0}, {129, 10}, {60, 10}, {60, 2.5, 1.0 / 6.0}, {72, 2.5}}, 1,
         {{{128, 1}, {128, 9}, {61, 9}, {61, 20 - endArcFoot}, {66 + endArcX, 20 - endArcY}}}},
        {"an arc sagging near an arc between their ends drops it",
         {{0, 0, (1000 - k) / 64.5}, {129, 0}, {129, 10}, {58.5, 10}, {58.5, k - 997.5, 1.0 / 6.0}, {70.5, k - 997.5}},
         1,
         {{{128, k - std::sqrt(999.0 * 999.0 - 63.5 * 63.5)},
           {128, 9},
           {59.5, 9},
           {59.5, k - 980 - endArcFoot},
           {64.5 + endArcX, k - 980 - endArcY}}}},
    };
    for (const Open& c : cases) {
        SCOPED_TRACE(c.name);
        auto src = MakePolyline(c.source, false);
        OffsetResults r;
        ASSERT_EQ(src->getOffsetCurves(c.d, r.curves), Acad::eOk);
        ASSERT_EQ(r.curves.length(), static_cast<int>(c.runs.size()));
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            const AcDbPolyline* pl = r.at(static_cast<int>(i));
            EXPECT_FALSE(pl->isClosed());
            const std::vector<V> got = kvtest::VerticesOf(pl);
            ASSERT_EQ(got.size(), c.runs[i].size()) << "run " << i;
            for (std::size_t k = 0; k < got.size(); ++k) {
                EXPECT_NEAR(got[k].x, c.runs[i][k].x, 1e-9) << "run " << i << " vertex " << k;
                EXPECT_NEAR(got[k].y, c.runs[i][k].y, 1e-9) << "run " << i << " vertex " << k;
            }
        }
    }
}

// A gear of lines and arcs in turn, wide and narrow teeth, big enough that the pieces are spread
// over many cells of the searches: inwards the tips and the narrow teeth go, outwards the roots,
// and what is left crosses itself. One loop stays, |d| or more from the source everywhere.
TEST_F(PolylineOffset, GearKeepsItsDistanceEverywhere) {
    const int teeth = 48;
    const double step = 2.0 * kPi / teeth, pitch = teeth * 4.0 / (2.0 * kPi);
    std::vector<V> gear;
    const auto at = [&](double radius, double angle, double bulge) {
        gear.push_back({radius * std::cos(angle), radius * std::sin(angle), bulge});
    };
    for (int k = 0; k < teeth; ++k) {
        const double a = k * step, width = k % 2 == 0 ? 0.65 : 0.35;
        at(pitch - 1.5, a, 0.0);
        at(pitch + 1.5, a + 0.15 * step, 0.4);
        at(pitch + 1.5, a + width * step, 0.0);
        at(pitch - 1.5, a + (width + 0.15) * step, -0.4);
    }
    auto src = MakePolyline(gear, true);
    double srcArea = 0.0;
    ASSERT_EQ(src->getArea(srcArea), Acad::eOk);
    for (double d : {1.5, -1.5}) {
        SCOPED_TRACE(d);
        OffsetResults r;
        ASSERT_EQ(src->getOffsetCurves(d, r.curves), Acad::eOk);
        ASSERT_EQ(r.curves.length(), 1);
        const AcDbPolyline* pl = r.at(0);
        EXPECT_TRUE(pl->isClosed());
        EXPECT_LT(pl->numVerts(), src->numVerts());
        double area = 0.0;
        ASSERT_EQ(pl->getArea(area), Acad::eOk);
        if (d > 0) EXPECT_LT(area, srcArea);
        else EXPECT_GT(area, srcArea);
        double end = 0.0;
        pl->getEndParam(end);
        for (double t = 0.0; t < end; t += 0.125) {
            AcGePoint3d p, q;
            ASSERT_EQ(pl->getPointAtParam(t, p), Acad::eOk);
            src->getClosestPointTo(p, q);
            EXPECT_GE(p.distanceTo(q), 1.5 - 1e-9) << "parameter " << t;
        }
    }
}

// Awkward but legal input answers a status and finite vertices, never an exception.
TEST_F(PolylineOffset, AwkwardInputNeverThrows) {
    struct Awkward {
        const char* name;
        std::vector<V> source;
        double d;
    } cases[] = {
        {"huge distance", {{0, 0}, {10, 0}, {10, 10}}, 1e300},
        {"tiny distance", {{0, 0}, {10, 0, 0.3}, {10, 10}}, 1e-300},
        {"huge coordinates", {{-1e150, 0}, {1e150, 0, 1}, {1e150, 1e150}}, 1e140},
        {"near half-circle bulges", {{0, 0, 1e12}, {1, 0, -1e12}, {2, 0}}, 0.5},
        {"hairpin of arcs", {{0, 0, 1}, {2, 0, 1}, {0, 0}, {2, 0}}, 3},
        {"bulges too small to curve", {{0, 0, 1e-300}, {10, 0, -1e-13}, {10, 10}}, 1},
        {"points within a hair", {{0, 0}, {1e-9, 0}, {1e-9, 1e-9}}, 1},
    };
    for (const Awkward& c : cases) {
        for (bool closed : {false, true}) {
            for (double sign : {1.0, -1.0}) {
                SCOPED_TRACE(std::string(c.name) + (closed ? " closed" : " open") + (sign > 0 ? " +" : " -"));
                auto src = MakePolyline(c.source, closed);
                OffsetResults r;
                Acad::ErrorStatus es = Acad::eOk;
                EXPECT_NO_THROW(es = src->getOffsetCurves(sign * c.d, r.curves));
                EXPECT_TRUE(es == Acad::eOk || es == Acad::eInvalidInput) << es;
                for (int i = 0; i < r.curves.length(); ++i)
                    for (const V& v : kvtest::VerticesOf(r.at(i))) {
                        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.bulge));
                    }
            }
        }
    }
}

}  // namespace
