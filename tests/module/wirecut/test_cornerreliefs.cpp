// Corner reliefs: the two leg functions, the request protocol, and the corners that take no
// relief. The shapes themselves are in test_cornerreliefs_shapes.cpp.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "host/database.h"
#include "test_cornerreliefs_support.h"
#include "wirecut/cornerreliefs.h"

namespace {

using namespace kvtest;
using namespace kvtest::reliefs;

constexpr double kTol = 1e-9;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const double kH = std::sqrt(0.5);
const double kT316 = std::tan(3.0 * kPi / 16.0);  // an arc of 3 pi / 4

// ---- the leg functions ------------------------------------------------------------------------

struct LineLegCase {
    std::string name;
    bool fromStart;
    double distance;
    bool ok;
    double x, y;
};

std::ostream& operator<<(std::ostream& os, const LineLegCase& c) { return os << c.name; }

class CornerReliefLineLeg : public ::testing::TestWithParam<LineLegCase> {};

// Along the segment from (0, 0) to (3, 4), of length 5.
TEST_P(CornerReliefLineLeg, MeasuresFromTheChosenEnd)
{
    const LineLegCase& c = GetParam();
    const AcGeLineSeg3d seg(AcGePoint3d(0, 0, 0), AcGePoint3d(3, 4, 0));
    AcGePoint3d out(-7, -7, -7);
    EXPECT_EQ(PointAlongLineSeg(seg, c.fromStart, c.distance, out), c.ok);
    if (!c.ok) {
        EXPECT_EQ(out, AcGePoint3d(-7, -7, -7));  // untouched
        return;
    }
    EXPECT_NEAR(out.x, c.x, kTol);
    EXPECT_NEAR(out.y, c.y, kTol);
    EXPECT_NEAR(out.z, 0.0, kTol);
}

INSTANTIATE_TEST_SUITE_P(
    Legs, CornerReliefLineLeg,
    ::testing::Values(LineLegCase{"FromStart", true, 2.0, true, 1.2, 1.6},
                      LineLegCase{"FromEnd", false, 2.0, true, 1.8, 2.4},
                      LineLegCase{"ExactLengthFromStart", true, 5.0, true, 3.0, 4.0},
                      LineLegCase{"ExactLengthFromEnd", false, 5.0, true, 0.0, 0.0},
                      LineLegCase{"Zero", false, 0.0, true, 3.0, 4.0},
                      LineLegCase{"JustTooLong", true, 5.0 + 1e-9, false, 0, 0},
                      LineLegCase{"NaN", true, kNaN, false, 0, 0},
                      LineLegCase{"Infinite", false, kInf, false, 0, 0}),
    [](const ::testing::TestParamInfo<LineLegCase>& info) { return info.param.name; });

struct ArcLegCase {
    std::string name;
    double bulge;  // of the semicircle of radius 1 from (1, 0) to (-1, 0)
    bool fromStart;
    double length;
    bool ok;
    V vertex;  // point and bulge
    double px, py;
};

std::ostream& operator<<(std::ostream& os, const ArcLegCase& c) { return os << c.name; }

class CornerReliefArcLeg : public ::testing::TestWithParam<ArcLegCase> {};

TEST_P(CornerReliefArcLeg, SplitsAtTheArcLength)
{
    const ArcLegCase& c = GetParam();
    const AcGeCircArc2d arc(AcGePoint2d(1, 0), AcGePoint2d(-1, 0), c.bulge);
    PathVertex vertex;
    vertex.pt.set(-7, -7, -7);
    vertex.bulge = -7;
    AcGePoint3d point(-7, -7, -7);
    EXPECT_EQ(SplitArcAtLength(arc, c.bulge, c.fromStart, c.length, vertex, point), c.ok);
    if (!c.ok) {
        EXPECT_EQ(vertex.pt, AcGePoint3d(-7, -7, -7));
        EXPECT_EQ(vertex.bulge, -7.0);
        EXPECT_EQ(point, AcGePoint3d(-7, -7, -7));
        return;
    }
    EXPECT_NEAR(vertex.pt.x, c.vertex.x, kTol);
    EXPECT_NEAR(vertex.pt.y, c.vertex.y, kTol);
    EXPECT_NEAR(vertex.bulge, c.vertex.bulge, kTol);
    EXPECT_NEAR(point.x, c.px, kTol);
    EXPECT_NEAR(point.y, c.py, kTol);
    EXPECT_EQ(point.z, 0.0);
}

// From the start the vertex is the split point with the rest of the arc; from the end it is the
// arc's start with the part up to the split point.
INSTANTIATE_TEST_SUITE_P(
    Legs, CornerReliefArcLeg,
    ::testing::Values(
        ArcLegCase{"CcwFromStart", 1.0, true, kPi / 4, true, {kH, kH, kT316}, kH, kH},
        ArcLegCase{"CcwFromEnd", 1.0, false, kPi / 4, true, {1, 0, kT316}, -kH, kH},
        ArcLegCase{"CcwHalfway", 1.0, true, kPi / 2, true, {0, 1, std::tan(kPi / 8)}, 0, 1},
        // Clockwise through (0, -1); from the end the angle -3 pi / 4 is brought up to 5 pi / 4.
        ArcLegCase{"CwFromStart", -1.0, true, kPi / 4, true, {kH, -kH, -kT316}, kH, -kH},
        ArcLegCase{"CwFromEnd", -1.0, false, kPi / 4, true, {1, 0, -kT316}, -kH, -kH},
        // The whole length: the split point is the far end, and nothing of the arc is left.
        ArcLegCase{"ExactLengthFromStart", 1.0, true, kPi, true, {-1, 0, 0}, -1, 0},
        ArcLegCase{"ExactLengthFromEnd", -1.0, false, kPi, true, {1, 0, 0}, 1, 0},
        ArcLegCase{"JustTooLong", 1.0, true, kPi + 1e-9, false, {}, 0, 0},
        ArcLegCase{"NaN", 1.0, false, kNaN, false, {}, 0, 0}),
    [](const ::testing::TestParamInfo<ArcLegCase>& info) { return info.param.name; });

// ---- the request -------------------------------------------------------------------------------

class CornerRelief : public DrawingTest {
protected:
    static CCornerRelief Request(int type, double x = 0.0, double y = 0.0, double size1 = 1.0, double size2 = 0.5,
                                 double size3 = 0.0)
    {
        CCornerRelief req;
        req.point = AcGePoint3d(x, y, 0.0);
        req.type = type;
        req.size1 = size1;
        req.size2 = size2;
        req.size3 = size3;
        return req;
    }
};

// The worked corner: arriving along +X at the origin, leaving along +Y.
TEST_F(CornerRelief, PerpendicularArcNotchAsWorkedOut)
{
    const AcDbObjectId id = AddPolyline(kLL);
    AddCornerRelief(id, Request(1));
    ExpectVertices(Read(id), {{-1, 0, 1.0 + kR2 / 2.0}, {0, 1}, {0, 10}, {-10, 10}, {-10, 0}}, kTol);

    const AcDbObjectId v = AddPolyline(kLL);
    AddCornerRelief(v, Request(4));
    ExpectVertices(Read(v), {{-1, 0}, {0.353553390593, -0.353553390593}, {0, 1}, {0, 10}, {-10, 10}, {-10, 0}},
                   1e-12);
}

// The builders called directly check their own number.
TEST_F(CornerRelief, BuildersIgnoreAnotherNumber)
{
    const AcDbObjectId id = AddPolyline(kLL);
    for (int type : {1, 2, 4, 5, 6, 7}) {
        CCornerRelief req = Request(type);
        if (type != 2)
            AddReliefShape2(id, req);
        if (type != 5)
            AddReliefShape5(id, req);
        if (type != 6)
            AddReliefShape6(id, req);
        if (type != 7)
            AddReliefShape7(id, req);
    }
    ExpectVertices(Read(id), kLL, 0.0);
}

// Each request looks its corner up anew, so the vertices an earlier relief inserted do not
// shift the next one.
TEST_F(CornerRelief, CornersOneAfterAnother)
{
    const AcDbObjectId id = AddPolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    for (const AcGePoint3d& p : {AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0), AcGePoint3d(10, 10, 0)})
        AddCornerRelief(id, Request(4, p.x, p.y));
    const double a = 0.5 * kH;
    ExpectVertices(Read(id),
                   {{0, 1}, {-a, -a}, {1, 0}, {9, 0}, {10 + a, -a}, {10, 1}, {10, 9}, {10 + a, 10 + a}, {9, 10}, {0, 10}},
                   kTol);
}

// A wire path's entry is both vertex 1 and its last vertex; the relief goes to vertex 1, between
// the lead-in and the first side.
TEST_F(CornerRelief, WirePathEntryIsVertexOne)
{
    const std::vector<V> path = {{5, 3}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}};
    const AcDbObjectId id = AddPolyline(path, false);
    AddCornerRelief(id, Request(4, 5, 0));
    const double a = 0.5 * kH;
    ExpectVertices(Read(id), {{5, 3}, {5, 1}, {5 - a, -a}, {6, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}}, kTol);
}

// A line exactly size1 long next to an arc, and an arc exactly size1 long, take a notch.
TEST_F(CornerRelief, ExactLengthsNextToAnArc)
{
    // The line from (-1, 0) into the quarter about (-2, 0).
    const AcDbObjectId line = AddPolyline({{0, 0, kT8}, {-2, 2}, {-1, 0}});
    AddCornerRelief(line, Request(4));
    const Pt p2 = Apex(kInLine, kOutArc, 0.5);
    ExpectVertices(Read(line), {At(kInLine), At(p2), At(kOutArc, kBq), {-2, 2}, {-1, 0}}, kTol);

    // The half circle of radius 2 from the corner to (0, 4), 2 pi long, after a line along 45 degrees.
    const AcDbObjectId arc = AddPolyline({{0, 0, 1}, {0, 4}, {-10, 4}, {-10, -10}});
    AddCornerRelief(arc, Request(4, 0, 0, 2 * kPi));
    const Pt p1{-kR2 * kPi, -kR2 * kPi};
    const Pt p3{0, 4};
    ExpectVertices(Read(arc), {At(p1), At(Apex(p1, p3, 0.5)), At(p3), {0, 4}, {-10, 4}, {-10, -10}}, kTol);
}

// The corner is named by its point in the drawing (elevation and normal applied); the shape is
// built in the polyline's own plane.
TEST_F(CornerRelief, CornerPointInTheDrawing)
{
    const double a = 0.5 * kH;
    const std::vector<V> notched = {{-1, 0}, {a, -a}, {0, 1}, {0, 10}, {-10, 10}, {-10, 0}};
    struct Plane {
        AcGeVector3d normal;
        double elevation;
        AcGePoint3d corner;  // where vertex 0 lies in the drawing
        AcGePoint3d other;   // its plain coordinates, elsewhere in the drawing
    };
    for (const Plane& plane : {Plane{AcGeVector3d(0, 0, 1), 2.0, {0, 0, 2}, {0, 0, 0}},
                               // Seen from below: the drawing's x runs against the polyline's.
                               Plane{AcGeVector3d(0, 0, -1), 2.0, {0, 0, -2}, {0, 0, 2}}}) {
        auto pl = MakePolyline(kLL);
        pl->setNormal(plane.normal);
        pl->setElevation(plane.elevation);
        const AcDbObjectId id = Add(pl.release());
        AddCornerRelief(id, Request(4, plane.other.x, plane.other.y, 1.0, 0.5));
        CCornerRelief req = Request(4);
        req.point = plane.other;
        AddCornerRelief(id, req);
        ExpectVertices(Read(id), kLL, 0.0);
        req.point = plane.corner;
        AddCornerRelief(id, req);
        ExpectVertices(Read(id), notched, kTol);
    }
}

struct RefusalCase {
    std::string name;
    std::vector<V> path;
    bool closed;
    CCornerRelief req;
};

std::ostream& operator<<(std::ostream& os, const RefusalCase& c) { return os << c.name; }

CCornerRelief Req(int type, double x, double y, double size1 = 1.0, double size2 = 0.5, double size3 = 0.0)
{
    CCornerRelief req;
    req.point = AcGePoint3d(x, y, 0.0);
    req.type = type;
    req.size1 = size1;
    req.size2 = size2;
    req.size3 = size3;
    return req;
}

// The line of 10 into the half circle about (0, 2) that leaves the corner along +X, the line
// arriving 3e-5 below +X: across 0 / 2 pi the two directions meet tangentially.
const std::vector<V> kTangentAcrossZero = {{0, 0, 1}, {0, 4}, {-10, 4}, {-10, 10 * std::tan(3e-5)}};
// The line along +X into the half circle about (0, -2) that leaves the corner along -X.
const std::vector<V> kCuspArc = {{0, 0, 1}, {0, -4}, {-10, -4}, {-10, 0}};
const std::vector<V> kCollinear = {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}};
const std::vector<V> kSquare2 = {{0, 0}, {0, 2}, {-2, 2}, {-2, 0}};

std::vector<RefusalCase> Refusals()
{
    std::vector<RefusalCase> cases = {
        {"NoSuchVertex", kLL, true, Req(4, 0.5, 0)},
        {"NearlyAVertex", kLL, true, Req(1, 1e-6, 0)},
        // Both lines exactly size1 long.
        {"ArcNotchLinesExactlySize1", kSquare2, true, Req(1, 0, 0, 2.0)},
        {"VNotchLinesExactlySize1", kSquare2, true, Req(4, 0, 0, 2.0)},
        {"ArcTooShort", kLA, true, Req(4, 0, 0, kPi + 1e-6)},
        {"SlotSidesNotLongerThanT", kSquare2, true, Req(5, 0, 0, 2.0 * kR2)},
        // Its lead-in (3 long) is too short; the last vertex, at the same point, is not tried.
        {"WirePathEntryLeadInTooShort", {{5, 3}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}}, false,
         Req(4, 5, 0, 4.0)},
        // An open path's ends have a side missing.
        {"OpenPathStart", {{0, 0}, {10, 0}, {10, 10}}, false, Req(6, 0, 0)},
        {"OpenPathEnd", {{0, 0}, {10, 0}, {10, 10}}, false, Req(4, 10, 10)},
        {"OverrunTangent", {{0, 0, 1}, {0, 4}, {-10, 4}, {-10, 0}}, true, Req(6, 0, 0)},
        {"OverrunTangentAcrossZero", kTangentAcrossZero, true, Req(6, 0, 0)},
        {"OverrunAtACuspNextToAnArc", kCuspArc, true, Req(6, 0, 0)},
        {"OverrunAtACuspBetweenLines", {{-10, 0}, {0, 0}}, true, Req(6, 0, 0)},
        // M on the corner: the line through it has no direction.
        {"ArcNotchCollinear", kCollinear, true, Req(1, 5, 0)},
        {"VNotchCollinear", kCollinear, true, Req(4, 5, 0)},
        {"SlotCollinear", kCollinear, true, Req(5, 5, 0)},
        {"ZeroSize1", kLL, true, Req(4, 0, 0, 0.0)},
        {"NaNSize", kLL, true, Req(4, 0, 0, 1.0, kNaN)},
        {"InfiniteSize", kLA, true, Req(5, 0, 0, kInf)},
        {"NaNBlend", kLL, true, Req(1, 0, 0, 1.0, 0.5, kNaN)},
        {"NaNOverrun", kAL, true, Req(6, 0, 0, kNaN)},
    };
    // Only 1, 4, 5 and 6 have a shape once raised.
    for (int type : {0, 2, 3, 7, -1, INT_MAX, INT_MIN})
        cases.push_back({std::string(type < 0 ? "TypeMinus" : "Type") + std::to_string(std::llabs(static_cast<long long>(type))),
                         kLL, true, Req(type, 0, 0)});
    return cases;
}

class CornerReliefRefusals : public DrawingTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(CornerReliefRefusals, LeaveThePathAsItWas)
{
    const RefusalCase& c = GetParam();
    const AcDbObjectId id = AddPolyline(c.path, c.closed);
    AddCornerRelief(id, c.req);
    ExpectVertices(Read(id), c.path, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Corners, CornerReliefRefusals, ::testing::ValuesIn(Refusals()),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// The path must be a polyline of the drawing; anything else is left alone, nothing stays open.
TEST_F(CornerRelief, NotAPolyline)
{
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
    const AcDbObjectId id = Add(line);
    for (int type : {1, 4, 5, 6}) {
        AddCornerRelief(id, Request(type));
        AddCornerRelief(AcDbObjectId(), Request(type));
    }
    AcDbLine* back = nullptr;
    ASSERT_EQ(acdbOpenObject(back, id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(back->endPoint(), AcGePoint3d(10, 0, 0));
    back->close();
}

}  // namespace
