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
