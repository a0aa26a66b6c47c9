// tzk_poffset: the stretch between two picked points of a contour or a wire path replaced by its
// offset, joined straight or by S-shaped transitions, rewritten in place; and every refusal,
// after which the drawing is as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/dbutils.h"
#include "drawing_fixture.h"
#include "host/database.h"
#include "host/runtime.h"
#include "host/session.h"
#include "test_awpath_support.h"
#include "wirecut/pathoffsets.h"
#include "wirecut/pathoffsets_internal.h"

namespace {

using kvtest::V;

constexpr double kTol = 1e-9;
const double kT8 = std::tan(3.141592653589793 / 8);  // bulge of a quarter circle
const char* const kNotOffset = "The polyline hasn't offset .so can't handle!";
const char* const kOnArc = "\n Now the version can't handle that the point in arc. ";
const char* const kTooShort = "\nThe Selected side is too short lead to can't handle ";

// Counter-clockwise 20 x 10.
const std::vector<V> kRect = {{0, 0}, {20, 0}, {20, 10}, {0, 10}};
// Its wire path entered at (10,0) from (10,3).
const std::vector<V> kRectPath = {{10, 3}, {10, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}, {10, 0}};

class POffsetTest : public kvtest::DrawingTest {
protected:
    void SetUp() override
    {
        kvtest::DrawingTest::SetUp();
        // One pick-box pixel is 0.1 drawing units: the pick box reaches 0.3.
        std::string error;
        ASSERT_TRUE(cadhost::setSystemVariableFromText("VIEWSIZE", "100", error)) << error;
    }

    void Call(const std::string& items)
    {
        resbuf* args = items.empty() ? nullptr : awtest::Items(items);
        LispPOffset(args);
        acutRelRb(args);
        printed = cadhost::takePrinted();
    }

    std::string printed;
};

struct StretchCase {
    const char* name;
    std::vector<V> source;
    bool closed;
    std::string items;  // P Q S d r
    std::vector<V> expected;
};

std::vector<StretchCase> StretchCases()
{
    const double t = kT8;
    return {
        // r = 0: straight joins P -> P' and Q' -> Q.
        {"one side outwards", kRect, true, "(5 0) (15 0) (10 0) 2 0",
         {{0, 0}, {5, 0}, {5, -2}, {15, -2}, {15, 0}, {20, 0}, {20, 10}, {0, 10}}},
        {"one side inwards", kRect, true, "(5 0) (15 0) (10 0) -2 0",
         {{0, 0}, {5, 0}, {5, 2}, {15, 2}, {15, 0}, {20, 0}, {20, 10}, {0, 10}}},
        {"P after Q on one side", kRect, true, "(15 0) (5 0) (10 0) 2 0",
         {{0, 0}, {5, 0}, {5, -2}, {15, -2}, {15, 0}, {20, 0}, {20, 10}, {0, 10}}},
        {"round a corner, S on the corner", kRect, true, "(15 0) (20 5) (20 0) 2 0",
         {{0, 0}, {15, 0}, {15, -2}, {22, -2}, {22, 5}, {20, 5}, {20, 10}, {0, 10}}},
        {"round a corner, Q before P", kRect, true, "(20 5) (15 0) (20 2) 2 0",
         {{0, 0}, {15, 0}, {15, -2}, {22, -2}, {22, 5}, {20, 5}, {20, 10}, {0, 10}}},
        // S on the rest of the loop: that part is offset and P..Q stays.
        {"the other stretch", kRect, true, "(5 0) (15 0) (10 10) 2 0",
         {{-2, -2}, {5, -2}, {5, 0}, {15, 0}, {15, -2}, {22, -2}, {22, 12}, {-2, 12}}},
        {"S beyond Q on the same side", kRect, true, "(5 0) (15 0) (18 0) 2 0",
         {{-2, -2}, {5, -2}, {5, 0}, {15, 0}, {15, -2}, {22, -2}, {22, 12}, {-2, 12}}},
        {"clockwise contour", kvtest::Reversed(kRect), true, "(15 0) (5 0) (10 0) 2 0",
         {{0, 10}, {20, 10}, {20, 0}, {15, 0}, {15, -2}, {5, -2}, {5, 0}, {0, 0}}},
        // d = 2, r = 0.5 raised to 1: X = 1, quarter-circle transitions.
        {"transitions outwards", kRect, true, "(5 0) (15 0) (10 0) 2 0.5",
         {{0, 0}, {4, 0, -t}, {5, -1, t}, {6, -2}, {14, -2, t}, {15, -1, -t}, {16, 0}, {20, 0}, {20, 10}, {0, 10}}},
        // A negative distance turns the transitions the other way, with no NaN.
        {"transitions inwards", kRect, true, "(5 0) (15 0) (10 0) -2 1",
         {{0, 0}, {4, 0, t}, {5, 1, -t}, {6, 2}, {14, 2, -t}, {15, 1, t}, {16, 0}, {20, 0}, {20, 10}, {0, 10}}},
        {"transition at a side's end is kept X from it", kRect, true, "(0.5 0) (15 0) (10 0) 2 1",
         {{0, 0, -t}, {1, -1, t}, {2, -2}, {14, -2, t}, {15, -1, -t}, {16, 0}, {20, 0}, {20, 10}, {0, 10}}},
        {"transitions on the other stretch", kRect, true, "(5 0) (15 0) (10 10) 2 1",
         {{-2, -2}, {4, -2, t}, {5, -1, -t}, {6, 0}, {14, 0, -t}, {15, -1, t}, {16, -2}, {22, -2}, {22, 12}, {-2, 12}}},
        // A wire path: always its own stretch, threading point kept, path form.
        {"wire path", kRectPath, false, "(12 0) (18 0) (0 5) 1 0",
         {{10, 3}, {10, 0}, {12, 0}, {12, -1}, {18, -1}, {18, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}, {10, 0}}},
        {"wire path through its entry", kRectPath, false, "(5 0) (20 5) (0 5) 1 0",
         {{10, 3}, {10, 0}, {20, 0}, {20, 5}, {21, 5}, {21, 11}, {-1, 11}, {-1, -1}, {5, -1}, {5, 0}, {10, 0}}},
    };
}

TEST_F(POffsetTest, StretchTable)
{
    for (const StretchCase& tc : StretchCases()) {
        SCOPED_TRACE(tc.name);
        const AcDbObjectId id = AddPolyline(tc.source, tc.closed);
        Call(tc.items);
        EXPECT_EQ(printed, "");
        bool closed = !tc.closed;
        kvtest::ExpectVertices(Read(id, &closed), tc.expected, kTol);
        EXPECT_EQ(closed, tc.closed);
        // In place: nothing added.
        EXPECT_EQ(ModelSpaceCount(), 1);
        AcDbPolyline* pl = nullptr;
        ASSERT_EQ(acdbOpenObject(pl, id, AcDb::kForWrite), Acad::eOk);
        pl->erase();
        pl->close();
    }
}

TEST_F(POffsetTest, SourceKeepsItsLayerAndExtendedData)
{
    AddLayer("CUT");
    auto pl = kvtest::MakePolyline(kRect);
    pl->setLayer("CUT");
    const AcDbObjectId id = Add(pl.release());
    acdbRegApp("WIRDIR");
    resbuf* dir = acutBuildList(1001, "WIRDIR", 1002, "{", 1000, "1", 1002, "}", 0);
    ASSERT_TRUE(SetXData(id, "WIRDIR", dir, false));
    acutRelRb(dir);
    const std::vector<std::string> before = kvtest::XDataItems(id, "WIRDIR");

    Call("(5 0) (15 0) (10 0) 2 0");
    EXPECT_EQ(printed, "");
    EXPECT_EQ(Read(id).size(), 8u);
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(entity->layerName(), "CUT");
    entity->close();
    EXPECT_EQ(kvtest::XDataItems(id, "WIRDIR"), before);
}

struct RefusalCase {
    const char* name;
    std::vector<V> source;
    bool closed;
    std::string items;
    const char* message;
};

std::vector<RefusalCase> RefusalCases()
{
    // A slot: two sides joined by half circles.
    const std::vector<V> slot = {{0, 0}, {10, 0, 1}, {10, 4}, {0, 4, 1}};
    // 20 x 1.5: its short sides cannot hold a transition of X = 1.
    const std::vector<V> flat = {{0, 0}, {20, 0}, {20, 1.5}, {0, 1.5}};
    // A 1-unit chamfer at vertex 0 vanishes inwards, so the offset's numbering moves by one.
    const std::vector<V> chamfered = {{0, 1}, {1, 0}, {20, 0}, {20, 10}, {0, 10}};
    // Two squares joined by a neck 2 wide: inwards the offset falls in two.
    const std::vector<V> dumbbell = {{0, 0}, {10, 0}, {10, 4}, {14, 4}, {14, 0}, {24, 0},
                                     {24, 10}, {14, 10}, {14, 6}, {10, 6}, {10, 10}, {0, 10}};
    return {
        {"no arguments", kRect, true, "", "\n Parameters error!"},
        {"four items", kRect, true, "(5 0) (15 0) (10 0) 2", "\n Parameters error!"},
        {"P as a number", kRect, true, "5 (15 0) (10 0) 2 0", "\n Parameters error!"},
        {"S as a string", kRect, true, "(5 0) (15 0) \"x\" 2 0", "\n Parameters error!"},
        {"d as a string", kRect, true, "(5 0) (15 0) (10 0) \"2\" 0", "\n Parameters error!"},
        {"d beyond 1e12", kRect, true, "(5 0) (15 0) (10 0) 1e13 0", "\n Parameters error!"},
        {"r beyond 1e12", kRect, true, "(5 0) (15 0) (10 0) 2 -2e12", "\n Parameters error!"},
        {"Q far away", kRect, true, "(5 0) (1e20 0) (10 0) 2 0", "\n Parameters error!"},
        {"nothing under P", kRect, true, "(5 5) (15 0) (10 0) 2 0", ""},
        {"P on an arc", slot, true, "(12 2) (5 0) (5 4) 1 0", kOnArc},
        {"Q on an arc", slot, true, "(5 0) (-2 2) (5 4) 1 0", kOnArc},
        {"side too short for the transition", flat, true, "(20 0.75) (10 0) (15 0) 2 1", kTooShort},
        {"open polyline that is no path", {{0, 0}, {20, 0}, {20, 10}}, false, "(5 0) (15 0) (10 0) 2 0",
         "Can't handle the polyline!"},
        {"open polyline of two vertices", {{0, 0}, {20, 0}}, false, "(5 0) (15 0) (10 0) 2 0", ""},
        {"d 0", kRect, true, "(5 0) (15 0) (10 0) 0 0", kNotOffset},
        {"offset falls in two", dumbbell, true, "(2 0) (8 0) (5 0) -1.5 0", kNotOffset},
        {"S on no segment", kRect, true, "(5 0) (15 0) (10 5) 2 0", kNotOffset},
        // Inwards the bottom side's offset ends at x = 18: the normal at x = 19 meets nothing.
        {"no perpendicular hit", kRect, true, "(19 0) (20 5) (20 0) -2 0", kNotOffset},
        {"offset numbered apart from the loop", chamfered, true, "(10 0) (20 5) (20 0) -2 0", kNotOffset},
        {"transition runs past the offset side", kRect, true, "(17.5 0) (20 5) (20 0) -2 1", kNotOffset},
    };
}

TEST_F(POffsetTest, RefusalsChangeNothing)
{
    for (const RefusalCase& tc : RefusalCases()) {
        SCOPED_TRACE(tc.name);
        const AcDbObjectId id = AddPolyline(tc.source, tc.closed);
        Call(tc.items);
        EXPECT_EQ(printed, tc.message);
        bool closed = !tc.closed;
        kvtest::ExpectVertices(Read(id, &closed), tc.source, 0.0);
        EXPECT_EQ(closed, tc.closed);
        EXPECT_EQ(ModelSpaceCount(), 1);
        AcDbPolyline* pl = nullptr;
        ASSERT_EQ(acdbOpenObject(pl, id, AcDb::kForWrite), Acad::eOk);
        pl->erase();
        pl->close();
    }
}

TEST_F(POffsetTest, NonFiniteNumbersAreRefused)
{
    const AcDbObjectId id = AddPolyline(kRect);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const ads_point p = {5, 0, 0}, q = {15, 0, 0}, s = {10, 0, 0}, bad = {nan, 0, 0};
    struct Case {
        const double* p;
        double d, r;
    };
    for (const Case& c : {Case{p, nan, 0}, Case{p, 2, inf}, Case{p, -inf, 0}, Case{bad, 2, 0}}) {
        resbuf* args = acutBuildList(RTPOINT, c.p, RTPOINT, q, RTPOINT, s, RTREAL, c.d, RTREAL, c.r, 0);
        LispPOffset(args);
        acutRelRb(args);
        EXPECT_EQ(cadhost::takePrinted(), "\n Parameters error!");
        kvtest::ExpectVertices(Read(id), kRect, 0.0);
    }
}

TEST_F(POffsetTest, PerpendicularHitIsTheNearestWithinTheLimit)
{
    // Offset square 2 outside a 10 x 10 one; the normal of the bottom side through (5,0).
    auto offset = kvtest::MakePolyline({{-2, -2}, {12, -2}, {12, 12}, {-2, 12}});
    SegmentHit bottom;
    bottom.kind = 1;
    bottom.start = AcGePoint3d(0, 0, 0);
    bottom.end = AcGePoint3d(10, 0, 0);
    bottom.segIndex = 0;
    AcGePoint3d hit(7, 7, 7);
    ASSERT_TRUE(FindPerpendicularHit(bottom, offset.get(), AcGePoint3d(5, 0, 0), 2.0, hit));
    EXPECT_NEAR(hit.x, 5, kTol);
    EXPECT_NEAR(hit.y, -2, kTol);
    // This loop's nearest side is 11 away: within |d| + 10 only when |d| is above 1; a negative d
    // counts by its size.
    auto farAway = kvtest::MakePolyline({{-2, 11}, {12, 11}, {12, 12}, {-2, 12}});
    hit = AcGePoint3d(7, 7, 7);
    EXPECT_FALSE(FindPerpendicularHit(bottom, farAway.get(), AcGePoint3d(5, 0, 0), -0.5, hit));
    EXPECT_EQ(hit, AcGePoint3d(7, 7, 7));
    EXPECT_TRUE(FindPerpendicularHit(bottom, farAway.get(), AcGePoint3d(5, 0, 0), -1.5, hit));
    EXPECT_NEAR(hit.y, 11, kTol);
}

}  // namespace
