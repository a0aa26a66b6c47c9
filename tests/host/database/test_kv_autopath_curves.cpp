// What the threading-point finder, its placers and the start-hole fit test ask of the host's
// curves: probe lines, rays and clearance circles (radius 0 too) against a closed contour, each
// place of contact reported once whichever entity asks, and the points of a closed polyline at
// whole and half parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "host/database.h"

namespace {

using Make = std::function<AcDbEntity*()>;

AcDbPolyline* contour(const std::vector<AcGePoint2d>& pts, const std::vector<double>& bulges = {}) {
    auto* pl = new AcDbPolyline;
    for (unsigned i = 0; i < pts.size(); ++i) pl->addVertexAt(i, pts[i], i < bulges.size() ? bulges[i] : 0.0);
    pl->setClosed(true);
    return pl;
}
// 10 x 10, counter-clockwise from the origin.
AcDbEntity* square() { return contour({{0, 0}, {10, 0}, {10, 10}, {0, 10}}); }
// An L: the notch's corner (5, 5) points into the contour.
AcDbEntity* ell() { return contour({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}}); }
// A half disc of radius 5 about (5, 0): the diameter along the x axis, the arc over the top.
AcDbEntity* halfDisc() { return contour({{0, 0}, {10, 0}}, {0.0, 1.0}); }
AcDbEntity* probe(double x1, double y1, double x2, double y2) {
    return new AcDbLine(AcGePoint3d(x1, y1, 0), AcGePoint3d(x2, y2, 0));
}
AcDbEntity* ray(double x, double y, double dx, double dy) {
    auto* r = new AcDbRay;
    r->setBasePoint(AcGePoint3d(x, y, 0));
    r->setUnitDir(AcGeVector3d(dx, dy, 0));
    return r;
}
AcDbEntity* circle(double x, double y, double r) { return new AcDbCircle(AcGePoint3d(x, y, 0), AcGeVector3d::kZAxis, r); }

struct ContactCase {
    const char* name;
    Make contour, other;
    std::vector<AcGePoint2d> expected;   // in any order, each once
};

class Contacts : public ::testing::TestWithParam<ContactCase> {};

std::vector<AcGePoint3d> meet(const AcDbEntity* a, const AcDbEntity* b) {
    AcGePoint3dArray pts;
    EXPECT_EQ(a->intersectWith(b, AcDb::kOnBothOperands, pts), Acad::eOk);
    std::vector<AcGePoint3d> out(pts.begin(), pts.end());
    std::sort(out.begin(), out.end(), [](const AcGePoint3d& p, const AcGePoint3d& q) {
        return p.x != q.x ? p.x < q.x : p.y < q.y;
    });
    return out;
}

TEST_P(Contacts, EachPlaceOnceWhicheverAsks) {
    const ContactCase& c = GetParam();
    std::unique_ptr<AcDbEntity> shape(c.contour()), other(c.other());
    std::vector<AcGePoint2d> expected = c.expected;
    std::sort(expected.begin(), expected.end(), [](const AcGePoint2d& p, const AcGePoint2d& q) {
        return p.x != q.x ? p.x < q.x : p.y < q.y;
    });
    for (bool contourAsks : {true, false}) {
        SCOPED_TRACE(contourAsks ? "the contour asks" : "the contour is asked");
        const std::vector<AcGePoint3d> got = contourAsks ? meet(shape.get(), other.get()) : meet(other.get(), shape.get());
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_LT(got[i].distanceTo(AcGePoint3d(expected[i].x, expected[i].y, 0)), 1e-9)
                << i << ": " << got[i].x << "," << got[i].y;
    }
}

const double kR = 5.0 / std::sqrt(2.0);

INSTANTIATE_TEST_SUITE_P(
    Table, Contacts,
    ::testing::Values(
        // Probes on a side's inward normal, from 0.05 to 2L.
        ContactCase{"ProbeShortOfTheFarSide", square, [] { return probe(5, 0.05, 5, 6); }, {}},
        ContactCase{"ProbeEndingOnTheFarSide", square, [] { return probe(5, 0.05, 5, 10); }, {{5, 10}}},
        ContactCase{"ProbeAcrossTheFarSide", square, [] { return probe(5, 0.05, 5, 12); }, {{5, 10}}},
        ContactCase{"ProbeThroughAFarCorner", square, [] { return probe(0.05, 0.05, 12, 12); }, {{10, 10}}},
        ContactCase{"ProbeGrazingTheNotchCorner", ell, [] { return probe(2, 8, 8, 2); }, {{5, 5}}},
        ContactCase{"ProbeOnTheRadialToTheArc", halfDisc, [] { return probe(5, 0.05, 5, 8); }, {{5, 5}}},
        ContactCase{"ProbeThroughWhereTheArcMeetsTheLine", halfDisc, [] { return probe(8, 1, 12, -1); }, {{10, 0}}},
        // Rays of the fit test: from just inside a side, along its inward normal.
        ContactCase{"RayToTheFarSide", square, [] { return ray(5, 0.001, 0, 1); }, {{5, 10}}},
        ContactCase{"RayToAFarCorner", square, [] { return ray(1, 1, 1, 1); }, {{10, 10}}},
        ContactCase{"RayToTheArc", halfDisc, [] { return ray(5, 2, -1, 0); }, {{5 - std::sqrt(21.0), 2}}},
        ContactCase{"RayFromTheArcInwards", halfDisc, [] { return ray(5, 4.999, 0, -1); }, {{5, 0}}},
        ContactCase{"RayAwayFromEverything", square, [] { return ray(11, 5, 1, 0); }, {}},
        // Clearance circles, radius 0 included: a point that lies on the contour meets it.
        ContactCase{"PointCircleInside", square, [] { return circle(5, 5, 0); }, {}},
        ContactCase{"PointCircleOnASide", square, [] { return circle(5, 0, 0); }, {{5, 0}}},
        ContactCase{"PointCircleOnACorner", square, [] { return circle(10, 10, 0); }, {{10, 10}}},
        ContactCase{"PointCircleOnTheArc", halfDisc, [] { return circle(5 + kR, kR, 0); }, {{5 + kR, kR}}},
        ContactCase{"ClearCircle", square, [] { return circle(5, 5, 4.9); }, {}},
        ContactCase{"CircleTouchingASide", square, [] { return circle(5, 4, 4); }, {{5, 0}}},
        ContactCase{"CircleOverACorner", square, [] { return circle(10, 10, 1); }, {{9, 10}, {10, 9}}},
        ContactCase{"CircleInsideTheArcTouchingIt", halfDisc, [] { return circle(5, 2.5, 2.5); }, {{5, 0}, {5, 5}}}),
    [](const ::testing::TestParamInfo<ContactCase>& info) { return std::string(info.param.name); });

// The fit test walks a closed polyline by parameter: vertex k at k, the end (vertex 0 again) at
// n, the middle of segment k at k + 0.5 (of an arc segment, the middle of the arc).
TEST(ClosedPolylineParameters, WholeAndHalfParameters) {
    // A 10 x 4 slot with a half circle (about (10, 2), radius 2) for its right end.
    std::unique_ptr<AcDbPolyline> pl(contour({{0, 0}, {10, 0}, {10, 4}, {0, 4}}, {0.0, 1.0, 0.0, 0.0}));
    double end = 0.0;
    ASSERT_EQ(pl->getEndParam(end), Acad::eOk);
    EXPECT_EQ(end, 4.0);
    struct Case {
        double param;
        AcGePoint3d point;
    };
    const Case cases[] = {
        {0, {0, 0, 0}},   {1, {10, 0, 0}}, {2, {10, 4, 0}},  {3, {0, 4, 0}},   {4, {0, 0, 0}},
        {0.5, {5, 0, 0}}, {1.5, {12, 2, 0}}, {2.5, {5, 4, 0}}, {3.5, {0, 2, 0}},
    };
    for (const Case& c : cases) {
        AcGePoint3d p;
        ASSERT_EQ(pl->getPointAtParam(c.param, p), Acad::eOk) << c.param;
        EXPECT_LT(p.distanceTo(c.point), 1e-9) << c.param << ": " << p.x << "," << p.y;
    }
}

}  // namespace
