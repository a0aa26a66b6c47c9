// Extents, parameters and distances of lines, arcs, circles, ellipses and splines.
#include <cmath>

#include "db_fixture.h"

namespace {

// Checks the geometry of curve entities against values worked out independently, mostly closed
// forms such as arc lengths, segment areas and Bernstein sums. The entities are built directly and
// never added to a database, so the tests use plain TEST and own what they create. Lengths, areas
// and parameters are compared as numbers, while points go through isEqualTo, often with a tight
// tolerance. Status codes are mostly asserted first, because an output argument means nothing
// after a failed call.
constexpr double kPi = 3.14159265358979323846;
const AcGeTol kTight(1e-9, 1e-9);

double deg(double d) { return d * kPi / 180.0; }

// The bulge sits on the first vertex and shapes the segment that leaves it. It is the tangent of a
// quarter of the arc's angle, positive for counter-clockwise, so 1.0 is a half circle.
std::unique_ptr<AcDbPolyline> twoPoint(AcGePoint2d a, AcGePoint2d b, double bulge) {
    auto pl = std::make_unique<AcDbPolyline>();
    pl->addVertexAt(0, a, bulge);
    pl->addVertexAt(1, b);
    return pl;
}

// Makes one Bezier segment over the parameters 0 to 1. With n points the degree is n - 1 and the
// knots are n zeros and n ones, which meets the rule knots = points + degree + 1: four points give
// a cubic with eight knots. The weights stay empty because the curve is not rational. The caller
// owns the result.
AcDbSpline* bezier(std::initializer_list<AcGePoint3d> pts) {
    AcGePoint3dArray ctrl;
    for (const AcGePoint3d& p : pts) ctrl.append(p);
    AcGeDoubleArray knots;
    for (int i = 0; i < ctrl.length(); ++i) knots.append(0.0);
    for (int i = 0; i < ctrl.length(); ++i) knots.append(1.0);
    return new AcDbSpline(ctrl.length() - 1, false, false, false, ctrl, knots, AcGeDoubleArray());
}

TEST(Extents, ExactForArcsBulgesCirclesEllipsesAndSplines) {
    struct Case {
        const char* name;
        std::unique_ptr<AcDbEntity> ent;
        AcGePoint3d min, max;
    };
    const double s3 = std::sqrt(3.0);
    const double a = 3, b = 1.5, t = deg(30);
    // Half width of the turned ellipse: x = a cos t cos p - b sin t sin p swings by the root of
    // the summed squares, here about 2.704, and hy is about 1.984. b must stay a times the ratio
    // 0.5 passed to the entity below.
    const double hx = std::sqrt(a * a * std::cos(t) * std::cos(t) + b * b * std::sin(t) * std::sin(t));
    const double hy = std::sqrt(a * a * std::sin(t) * std::sin(t) + b * b * std::cos(t) * std::cos(t));
    // Many of these boxes cannot be found from end points or control points alone. The first arc
    // ends at y = 1 but peaks at 2; the second reaches x = 3 at angle zero, between its ends. The
    // small bulge spans 90 degrees on a chord of 2, so it dips by bulge times half the chord,
    // about 0.414. The Bezier control points reach y = 2, yet the curve tops out at 1.5.
    Case cases[] = {
        {"arc over the top", std::make_unique<AcDbArc>(AcGePoint3d(0, 0, 0), 2.0, deg(30), deg(150)),
         {-s3, 1, 0}, {s3, 2, 0}},
        {"arc through angle zero", std::make_unique<AcDbArc>(AcGePoint3d(1, 1, 0), 2.0, deg(300), deg(60)),
         {2, 1 - s3, 0}, {3, 1 + s3, 0}},
        {"counter-clockwise bulge dips below", twoPoint({0, 0}, {2, 0}, 1.0), {0, -1, 0}, {2, 0, 0}},
        {"clockwise bulge rises above", twoPoint({0, 0}, {2, 0}, -1.0), {0, 0, 0}, {2, 1, 0}},
        {"small bulge", twoPoint({0, 0}, {2, 0}, std::tan(deg(90) / 4)), {0, 1 - std::sqrt(2.0), 0}, {2, 0, 0}},
        {"circle", std::make_unique<AcDbCircle>(AcGePoint3d(5, 5, 1), AcGeVector3d::kZAxis, 2.5), {2.5, 2.5, 1},
         {7.5, 7.5, 1}},
        {"circle of radius zero", std::make_unique<AcDbCircle>(AcGePoint3d(5, 5, 0), AcGeVector3d::kZAxis, 0.0),
         {5, 5, 0}, {5, 5, 0}},
        {"turned ellipse",
         std::make_unique<AcDbEllipse>(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis,
                                       AcGeVector3d(a * std::cos(t), a * std::sin(t), 0), 0.5),
         {-hx, -hy, 0}, {hx, hy, 0}},
        {"quarter of an ellipse",
         std::make_unique<AcDbEllipse>(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(3, 0, 0), 0.5, 0.0,
                                       kPi / 2),
         {0, 0, 0}, {3, 1.5, 0}},
        {"cubic Bezier spline",
         std::unique_ptr<AcDbEntity>(bezier({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}})), {0, 0, 0}, {4, 1.5, 0}},
        {"point", std::make_unique<AcDbPoint>(AcGePoint3d(1, 2, 3)), {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        AcDbExtents ext;
        ASSERT_EQ(c.ent->getGeomExtents(ext), Acad::eOk) << c.name;
        EXPECT_TRUE(ext.minPoint().isEqualTo(c.min, kTight))
            << c.name << " min " << ext.minPoint().x << "," << ext.minPoint().y;
        EXPECT_TRUE(ext.maxPoint().isEqualTo(c.max, kTight))
            << c.name << " max " << ext.maxPoint().x << "," << ext.maxPoint().y;
    }
    // A polyline without vertices and an endless ray have no finite box, so both must report an
    // error.
    AcDbPolyline empty;
    AcDbExtents ext;
    EXPECT_EQ(empty.getGeomExtents(ext), Acad::eInvalidExtents);
    AcDbRay ray;
    EXPECT_EQ(ray.getGeomExtents(ext), Acad::eInvalidExtents);
}

TEST(Extents, BoxesAddAndRefuseInvertedCorners) {
    AcDbExtents box;
    EXPECT_TRUE(box.isEmpty());
    AcDbExtents empty;
    // Adding an empty box must leave an empty box empty.
    box.addExt(empty);
    EXPECT_TRUE(box.isEmpty());
    box.addPoint(AcGePoint3d(1, 2, 0));
    // The point (1, 2) joined with this box gives (-1, 0) to (1, 5): each corner coordinate is
    // taken separately.
    box.addExt(AcDbExtents(AcGePoint3d(-1, 0, 0), AcGePoint3d(0, 5, 0)));
    EXPECT_TRUE(box.minPoint().isEqualTo(AcGePoint3d(-1, 0, 0)));
    EXPECT_TRUE(box.maxPoint().isEqualTo(AcGePoint3d(1, 5, 0)));
    // The minimum x of 1 exceeds the maximum of 0; the refused call must leave the old corners in
    // place.
    EXPECT_EQ(box.set(AcGePoint3d(1, 0, 0), AcGePoint3d(0, 0, 0)), Acad::eInvalidExtents);
    EXPECT_TRUE(box.minPoint().isEqualTo(AcGePoint3d(-1, 0, 0)));
}

TEST(CurveParameters, LinesGoByLengthAndArcsByAngle) {
    // A 3-4-5 triangle: the length is 5, so the end parameter is 5 and the midpoint (2.5, 3) has
    // parameter 2.5.
    AcDbLine line(AcGePoint3d(1, 1, 0), AcGePoint3d(4, 5, 0));
    double end = 0, param = 0, dist = 0;
    ASSERT_EQ(line.getEndParam(end), Acad::eOk);
    EXPECT_DOUBLE_EQ(end, 5.0);
    ASSERT_EQ(line.getParamAtPoint(AcGePoint3d(2.5, 3, 0), param), Acad::eOk);
    EXPECT_NEAR(param, 2.5, 1e-12);
    EXPECT_EQ(line.getDistAtPoint(AcGePoint3d(2.5, 3.1, 0), dist), Acad::eInvalidInput);  // off the line
    EXPECT_EQ(line.getDistAtPoint(AcGePoint3d(7, 9, 0), dist), Acad::eInvalidInput);      // beyond its end
    AcGePoint3d extended;
    // With extension allowed the line is endless. (7, 9) is the start plus twice (3, 4), so it is
    // its own closest point.
    ASSERT_EQ(line.getClosestPointTo(AcGePoint3d(7, 9, 0), extended, true), Acad::eOk);
    EXPECT_TRUE(extended.isEqualTo(AcGePoint3d(7, 9, 0), kTight));

    AcDbArc arc(AcGePoint3d(0, 0, 0), 2.0, deg(350), deg(10));  // across angle zero
    double start = 0;
    ASSERT_EQ(arc.getStartParam(start), Acad::eOk);
    ASSERT_EQ(arc.getEndParam(end), Acad::eOk);
    EXPECT_NEAR(start, deg(350), 1e-12);
    // The end is reported as 370 and not 10 degrees, which keeps parameters rising along the arc
    // and puts 360 inside the range.
    EXPECT_NEAR(end, deg(370), 1e-12);
    AcGePoint3d p;
    ASSERT_EQ(arc.getPointAtParam(deg(360), p), Acad::eOk);
    EXPECT_TRUE(p.isEqualTo(AcGePoint3d(2, 0, 0), kTight));
    ASSERT_EQ(arc.getDistAtParam(end, dist), Acad::eOk);
    EXPECT_NEAR(dist, 2.0 * deg(20), 1e-12);
    double area = 0;
    ASSERT_EQ(arc.getArea(area), Acad::eOk);
    // The segment area is r * r / 2 * (angle - sin angle); a radius of 2 makes the leading factor
    // 2.
    EXPECT_NEAR(area, 2.0 * (deg(20) - std::sin(deg(20))), 1e-12);  // arc and chord
    EXPECT_FALSE(arc.isClosed());

    AcDbCircle circle(AcGePoint3d(1, 0, 0), AcGeVector3d::kZAxis, 1.0);
    EXPECT_TRUE(circle.isClosed());
    ASSERT_EQ(circle.getArea(area), Acad::eOk);
    EXPECT_NEAR(area, kPi, 1e-12);
}

TEST(CurveParameters, EllipsesAngleAndParameterAndLength) {
    // A ratio of 1 makes this a circle of radius 2, whose length is known exactly, unlike that of
    // a general ellipse.
    AcDbEllipse round(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(2, 0, 0), 1.0);
    double end = 0, dist = 0;
    ASSERT_EQ(round.getEndParam(end), Acad::eOk);
    ASSERT_EQ(round.getDistAtParam(end, dist), Acad::eOk);
    EXPECT_NEAR(dist, 4 * kPi, 1e-10);

    // The constructor takes angles, but the curve runs by parameter. At 45 degrees with ratio 0.5
    // the parameter is atan(2), about 63.4 degrees; at 180 degrees the two agree.
    AcDbEllipse e(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(3, 0, 0), 0.5, deg(45), deg(180));
    double start = 0;
    ASSERT_EQ(e.getStartParam(start), Acad::eOk);
    EXPECT_NEAR(start, std::atan(2.0), 1e-12);  // tan p = tan(angle) / ratio
    EXPECT_NEAR(e.startAngle(), deg(45), 1e-12);
    EXPECT_NEAR(e.endAngle(), deg(180), 1e-12);
    AcGePoint3d p;
    ASSERT_EQ(e.getStartPoint(p), Acad::eOk);
    EXPECT_NEAR(std::atan2(p.y, p.x), deg(45), 1e-12);
    // Distance and point at distance undo each other.
    ASSERT_EQ(e.getEndParam(end), Acad::eOk);
    const double mid = (start + end) / 2;
    ASSERT_EQ(e.getDistAtParam(mid, dist), Acad::eOk);
    AcGePoint3d atDist, atParam;
    ASSERT_EQ(e.getPointAtDist(dist, atDist), Acad::eOk);
    ASSERT_EQ(e.getPointAtParam(mid, atParam), Acad::eOk);
    EXPECT_TRUE(atDist.isEqualTo(atParam, kTight));
    double area = 0;
    AcDbEllipse full(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(3, 0, 0), 0.5);
    ASSERT_EQ(full.getArea(area), Acad::eOk);
    EXPECT_NEAR(area, kPi * 3 * 1.5, 1e-10);
    EXPECT_TRUE(full.isClosed());
    // A ratio above 1 would make the minor axis longer than the major one.
    EXPECT_EQ(AcDbEllipse().set(AcGePoint3d(), AcGeVector3d::kZAxis, AcGeVector3d(1, 0, 0), 1.5), Acad::eInvalidInput);
}

TEST(CurveParameters, SplinesEvaluateByDeBoor) {
    std::unique_ptr<AcDbSpline> s(bezier({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}));
    AcGePoint3d p;
    ASSERT_EQ(s->getPointAtParam(0.5, p), Acad::eOk);
    // At the middle the weights are 1, 3, 3, 1 over 8: x = (3 + 9 + 4) / 8 = 2 and y = (6 + 6) / 8
    // = 1.5.
    EXPECT_TRUE(p.isEqualTo(AcGePoint3d(2, 1.5, 0), kTight));
    ASSERT_EQ(s->getPointAtParam(0.25, p), Acad::eOk);
    // Bernstein form at t = 1/4.
    const double t = 0.25, u = 0.75;
    // The terms for zero coordinates are left out. The sums come to x = 0.90625 and y = 1.125.
    EXPECT_NEAR(p.x, 3 * u * u * t * 1 + 3 * u * t * t * 3 + t * t * t * 4, 1e-12);
    EXPECT_NEAR(p.y, 3 * u * u * t * 2 + 3 * u * t * t * 2, 1e-12);
    // The last knot is 1, so 1.5 lies outside the curve and is refused, not clamped.
    EXPECT_EQ(s->getPointAtParam(1.5, p), Acad::eInvalidInput);

    // Evenly spaced collinear control points: a straight line of length 9 travelled evenly.
    std::unique_ptr<AcDbSpline> straight(bezier({{0, 0, 0}, {3, 0, 0}, {6, 0, 0}, {9, 0, 0}}));
    double end = 0, dist = 0;
    straight->getEndParam(end);
    ASSERT_EQ(straight->getDistAtParam(end, dist), Acad::eOk);
    EXPECT_NEAR(dist, 9.0, 1e-10);
    ASSERT_EQ(straight->getPointAtDist(6.0, p), Acad::eOk);
    EXPECT_TRUE(p.isEqualTo(AcGePoint3d(6, 0, 0), kTight));

    // A rational quadratic with the middle weight cos 45 degrees is a quarter circle.
    AcGePoint3dArray ctrl;
    ctrl.append(AcGePoint3d(1, 0, 0));
    ctrl.append(AcGePoint3d(1, 1, 0));
    ctrl.append(AcGePoint3d(0, 1, 0));
    AcGeDoubleArray knots, weights;
    for (double k : {0, 0, 0, 1, 1, 1}) knots.append(k);
    for (double w : {1.0, std::sqrt(0.5), 1.0}) weights.append(w);
    AcDbSpline quarter(2, true, false, false, ctrl, knots, weights);
    for (double param : {0.1, 0.5, 0.8}) {
        ASSERT_EQ(quarter.getPointAtParam(param, p), Acad::eOk);
        // The weights matter: with all of them equal, parameter 0.5 would give (0.75, 0.75), about
        // 1.06 from the centre.
        EXPECT_NEAR(p.asVector().length(), 1.0, 1e-12);
    }
    end = 1.0;
    ASSERT_EQ(quarter.getDistAtParam(end, dist), Acad::eOk);
    EXPECT_NEAR(dist, kPi / 2, 1e-10);
}

TEST(CurveParameters, FitPointSplinesPassThroughTheirPoints) {
    AcGePoint3dArray fit;
    for (const AcGePoint3d& p : {AcGePoint3d(0, 0, 0), AcGePoint3d(2, 3, 0), AcGePoint3d(5, -1, 0),
                                 AcGePoint3d(7, 2, 0), AcGePoint3d(10, 0, 0)})
        fit.append(p);
    AcDbSpline s(fit);
    EXPECT_TRUE(s.hasFitData());
    EXPECT_EQ(s.degree(), 3);
    // Five fit points yield five control points, but the inner control points need not lie on the
    // curve.
    EXPECT_EQ(s.numControlPoints(), 5);
    for (const AcGePoint3d& p : fit) {
        AcGePoint3d on;
        // The parameters of the fit points are not known here, so each is checked by its distance
        // to the nearest point on the curve.
        ASSERT_EQ(s.getClosestPointTo(p, on), Acad::eOk);
        EXPECT_LT(on.distanceTo(p), 1e-9) << p.x;
    }
    AcGePoint3d start, end;
    s.getStartPoint(start);
    s.getEndPoint(end);
    EXPECT_TRUE(start.isEqualTo(fit.first()));
    EXPECT_TRUE(end.isEqualTo(fit.last(), kTight));
}

}  // namespace
