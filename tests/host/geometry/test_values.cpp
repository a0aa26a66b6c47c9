// Tolerances, points, vectors, angles and matrices.
#include <gtest/gtest.h>

#include <cmath>

#include "host/geometry.h"

namespace {

// Checks the value types of the geometry library by computing small results and comparing them
// with answers worked out by hand. Points and vectors are mostly compared with ==, which itself
// depends on the shared AcGeContext::gTol, so the tolerance tests at the top underpin the later
// ones. Table-driven tests loop over local Case rows and name the failing row with SCOPED_TRACE. A
// test that changes gTol must use the GlobalTolGuard fixture, or its setting would carry over into
// tests run later in the same process.
constexpr double kPi = AcGe::kPi;

// Restores the global tolerance a test changes.
class GlobalTolGuard : public ::testing::Test {
protected:
    // Runs even after a fatal assertion has ended the test body early, which a restoring line at
    // the end of the body would not.
    void TearDown() override { AcGeContext::gTol = saved_; }
    // GoogleTest builds a new fixture object for each test, so this initializer copies the
    // tolerance before the body can change it.
    AcGeTol saved_ = AcGeContext::gTol;
};

TEST(GeomTolerance, DefaultsAreAbsolute) {
    const AcGeTol tol;
    EXPECT_EQ(tol.equalPoint(), 1e-10);
    EXPECT_EQ(tol.equalVector(), 1e-12);
    EXPECT_EQ(AcGeContext::gTol.equalPoint(), 1e-10);
    EXPECT_EQ(AcGeContext::gTol.equalVector(), 1e-12);
}

// The offsets straddle the limits: 0.5e-10 is within the point tolerance 1e-10 but outside the
// vector tolerance 1e-12, so points compare equal while vectors do not. In the same way 0.9e-4 and
// 2e-4 lie on either side of the coarse 0.0001.
TEST(GeomTolerance, EqualityTable) {
    AcGeTol coarse;
    coarse.setEqualPoint(0.0001);
    coarse.setEqualVector(1e-6);
    struct Case {
        double offset;       // added to x of one operand
        double base;         // far from the origin, so only absolute tolerance works
        bool pointEqual;     // with the global tolerance
        bool vectorEqual;
        bool coarsePoint;    // with 0.0001 / 1e-6
    };
    const Case cases[] = {
        {0.0, 0.0, true, true, true},
        {0.9e-12, 1e6, true, true, true},
        {0.5e-10, 0.0, true, false, true},
        {0.5e-10, 1e6, true, false, true},
        {2e-10, 0.0, false, false, true},
        {0.9e-4, 0.0, false, false, true},
        {2e-4, 0.0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " base " << c.base);
        const AcGePoint3d p(c.base, 1.0, 2.0);
        const AcGePoint3d q(c.base + c.offset, 1.0, 2.0);
        EXPECT_EQ(p == q, c.pointEqual);
        EXPECT_EQ(p != q, !c.pointEqual);
        EXPECT_EQ(AcGePoint2d(c.base, 1.0) == AcGePoint2d(c.base + c.offset, 1.0), c.pointEqual);
        EXPECT_EQ(p.isEqualTo(q, coarse), c.coarsePoint);
        // The vectors here do not use base, so vectorEqual is compared only in rows whose base is
        // 0.
        if (c.base == 0.0) {
            const AcGeVector3d v(1.0, 2.0, 3.0);
            EXPECT_EQ(v == v + AcGeVector3d(c.offset, 0, 0), c.vectorEqual);
            EXPECT_EQ(AcGeVector2d(1, 2) == AcGeVector2d(1 + c.offset, 2), c.vectorEqual);
        }
    }
}

// The points are 0.00005 apart in x, which is more than the default 1e-10 and less than 0.0001.
// The same two objects therefore change from unequal to equal when only gTol changes.
TEST_F(GlobalTolGuard, OperatorsFollowTheGlobalTolerance) {
    const AcGePoint3d p(1, 1, 0);
    const AcGePoint3d q(1.00005, 1, 0);
    EXPECT_NE(p, q);
    AcGeContext::gTol.setEqualPoint(0.0001);
    EXPECT_EQ(p, q);
}

TEST(GeomVectors, ArithmeticAndProducts) {
    const AcGeVector3d a(1, 2, 3);
    const AcGeVector3d b(4, -5, 6);
    EXPECT_EQ(a + b, AcGeVector3d(5, -3, 9));
    EXPECT_EQ(a - b, AcGeVector3d(-3, 7, -3));
    EXPECT_EQ(2.0 * a, AcGeVector3d(2, 4, 6));
    EXPECT_EQ(a / 2.0, AcGeVector3d(0.5, 1, 1.5));
    // 1*4 + 2*(-5) + 3*6 = 12.
    EXPECT_DOUBLE_EQ(a.dotProduct(b), 12.0);
    EXPECT_EQ(AcGeVector3d::kXAxis.crossProduct(AcGeVector3d::kYAxis), AcGeVector3d::kZAxis);
    EXPECT_DOUBLE_EQ(AcGeVector3d(3, 4, 0).length(), 5.0);
    EXPECT_DOUBLE_EQ(AcGeVector3d(3, 4, 0).lengthSqrd(), 25.0);
    EXPECT_EQ(AcGeVector3d(3, 4, 0).normal(), AcGeVector3d(0.6, 0.8, 0));
    // A zero vector has no length to divide by, so normal() must give back a zero vector and not
    // NaN components.
    EXPECT_TRUE(AcGeVector3d().normal().isZeroLength());
    AcGeVector3d n(0, 0, -7);
    // Works in place, unlike normal(), which is why n itself is checked afterwards.
    n.normalize();
    EXPECT_EQ(n, -AcGeVector3d::kZAxis);
    EXPECT_EQ(AcGeVector3d(1, 2, 3).negate(), AcGeVector3d(-1, -2, -3));

    const AcGePoint3d p(1, 2, 3);
    EXPECT_EQ(p + a, AcGePoint3d(2, 4, 6));
    EXPECT_EQ(AcGePoint3d(2, 4, 6) - p, a);
    EXPECT_DOUBLE_EQ(AcGePoint3d(0, 0, 0).distanceTo(AcGePoint3d(2, 3, 6)), 7.0);
    // 2-D and 3-D convert both ways.
    EXPECT_EQ(p.convert2d(), AcGePoint2d(1, 2));
    EXPECT_EQ(AcGePoint2d(1, 2).convert3d(), AcGePoint3d(1, 2, 0));
    EXPECT_EQ(AcGePoint3d(AcGePoint2d(1, 2), 5.0), AcGePoint3d(1, 2, 5));
}

// All rows have z = 0, so convert2d() loses nothing and the 2-D tests must agree with the 3-D
// ones. The row with 1e-9 is tilted by about 1e-9 radians, well above the vector tolerance 1e-12,
// so it no longer counts as parallel.
TEST(GeomVectors, DirectionTests) {
    struct Case {
        AcGeVector3d a, b;
        bool parallel, codirectional, perpendicular;
    };
    const Case cases[] = {
        {{1, 0, 0}, {5, 0, 0}, true, true, false},
        {{1, 0, 0}, {-2, 0, 0}, true, false, false},
        {{1, 1, 0}, {-1, 1, 0}, false, false, true},
        {{1, 0, 0}, {1, 1e-9, 0}, false, false, false},
        {{0, 0, 0}, {1, 0, 0}, false, false, false},  // the zero vector has no direction
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " vs " << c.b.x << "," << c.b.y);
        EXPECT_EQ(c.a.isParallelTo(c.b), c.parallel);
        EXPECT_EQ(c.a.isCodirectionalTo(c.b), c.codirectional);
        EXPECT_EQ(c.a.isPerpendicularTo(c.b), c.perpendicular);
        EXPECT_EQ(c.a.convert2d().isParallelTo(c.b.convert2d()), c.parallel);
        EXPECT_EQ(c.a.convert2d().isPerpendicularTo(c.b.convert2d()), c.perpendicular);
    }
}

TEST(GeomAngles, AngleToWithReferenceIsCounterClockwiseAboutIt) {
    struct Case {
        AcGeVector3d from, to, ref;
        double expected;
    };
    const AcGeVector3d X = AcGeVector3d::kXAxis, Y = AcGeVector3d::kYAxis, Z = AcGeVector3d::kZAxis;
    // Reversing the reference turns an angle a into 2 pi - a: X to Y is pi/2 about Z but 3 pi/2
    // about -Z. In the row with -1e-15 the target lies just clockwise of X, so the answer must
    // stay just under a full turn and not collapse to 0.
    const Case cases[] = {
        {X, Y, Z, kPi / 2},
        {X, Y, -Z, 3 * kPi / 2},
        {Y, X, Z, 3 * kPi / 2},
        {X, X, Z, 0.0},
        {X, -X, Z, kPi},
        {X, AcGeVector3d(1, -1, 0), Z, 7 * kPi / 4},
        {X, AcGeVector3d(1, -1e-15, 0), Z, 2 * kPi - 1e-15},
        {Y, Z, X, kPi / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "expected " << c.expected);
        const double a = c.from.angleTo(c.to, c.ref);
        EXPECT_NEAR(a, c.expected, 1e-12);
        EXPECT_GE(a, 0.0);
        // The 1e-12 allowance above would accept 2 pi itself, so the half-open range [0, 2 pi)
        // needs its own check.
        EXPECT_LT(a, 2 * kPi);
    }
    // Without a reference: the unsigned angle.
    EXPECT_NEAR(X.angleTo(AcGeVector3d(1, -1, 0)), kPi / 4, 1e-15);
    EXPECT_NEAR(X.angleTo(-X), kPi, 1e-15);
}

TEST(GeomAngles, TwoDimensionalAngleFromPlusX) {
    struct Case {
        AcGeVector2d v;
        double expected;
    };
    // The row with -0.0 matters because atan2(-0.0, -1) is -pi, while the expected answer is +pi,
    // the same as for a positive zero.
    const Case cases[] = {
        {{1, 0}, 0.0},
        {{0, 1}, kPi / 2},
        {{-1, 0}, kPi},
        {{-1, -0.0}, kPi},
        {{0, -1}, 3 * kPi / 2},
        {{1, -1}, 7 * kPi / 4},
        {{0, 0}, 3 * kPi / 2},  // the zero vector
        {{1, -1e-300}, 0.0},     // just below +X rounds to 2 pi, reported as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.v.x << ", " << c.v.y << ")");
        EXPECT_NEAR(c.v.angle(), c.expected, 1e-15);
        EXPECT_LT(c.v.angle(), 2 * kPi);
    }
    // Signed even without a reference: going counter-clockwise from +Y to +X takes three quarters
    // of a turn, not the shorter quarter.
    EXPECT_NEAR(AcGeVector2d(0, 1).angleTo(AcGeVector2d(1, 0)), 3 * kPi / 2, 1e-15);
}

TEST(GeomAngles, RotateByTurnsCounterClockwise) {
    AcGeVector2d v(1, 0);
    // The cosine of the rounded pi/2 is about 6e-17 and not 0; the tolerance in == absorbs that.
    v.rotateBy(kPi / 2);
    EXPECT_EQ(v, AcGeVector2d(0, 1));

    AcGeVector3d w(1, 0, 0);
    w.rotateBy(kPi / 2, AcGeVector3d::kZAxis);
    EXPECT_EQ(w, AcGeVector3d(0, 1, 0));
    w.rotateBy(kPi / 2, -AcGeVector3d::kZAxis);
    EXPECT_EQ(w, AcGeVector3d(1, 0, 0));

    AcGePoint2d p(2, 1);
    // The offset from the centre is (1, 0); half a turn makes it (-1, 0), which added to (1, 1)
    // gives (0, 1).
    p.rotateBy(kPi, AcGePoint2d(1, 1));
    EXPECT_EQ(p, AcGePoint2d(0, 1));

    AcGePoint3d q(2, 1, 5);
    // The axis is parallel to Z, so z stays 5 although the centre has z = 0.
    q.rotateBy(kPi / 2, AcGeVector3d::kZAxis, AcGePoint3d(1, 1, 0));
    EXPECT_EQ(q, AcGePoint3d(1, 2, 5));
}

// For the Z axis the rule takes Y cross normal, so flipping the normal flips the result from X to
// -X. For the slanted normal only perpendicularity and unit length are checked, not the direction
// chosen.
TEST(GeomAngles, PerpVectorFollowsTheArbitraryAxisRule) {
    EXPECT_EQ(AcGeVector3d::kZAxis.perpVector(), AcGeVector3d::kXAxis);
    EXPECT_EQ((-AcGeVector3d::kZAxis).perpVector(), -AcGeVector3d::kXAxis);
    const AcGeVector3d n(1, 2, 3);
    EXPECT_TRUE(n.perpVector().isPerpendicularTo(n));
    EXPECT_TRUE(n.perpVector().isUnitLength());
}

TEST(GeomMatrix, TransformsPointsAndVectors) {
    const AcGePoint3d p(2, 1, 3);
    EXPECT_EQ(AcGeMatrix3d::translation(AcGeVector3d(1, 2, 3)) * p, AcGePoint3d(3, 3, 6));
    EXPECT_EQ(AcGeMatrix3d::rotation(kPi / 2, AcGeVector3d::kZAxis, AcGePoint3d(1, 1, 0)) * p,
              AcGePoint3d(1, 2, 3));
    // The mirror plane is x = 1, so x = 2 goes to 0 while y and z are kept.
    const AcGeMatrix3d mirrorX = AcGeMatrix3d::mirroring(AcGePlane(AcGePoint3d(1, 0, 0), AcGeVector3d::kXAxis));
    EXPECT_EQ(mirrorX * p, AcGePoint3d(0, 1, 3));
    EXPECT_TRUE(mirrorX.isMirroring());
    // Vectors ignore the translation.
    EXPECT_EQ(AcGeMatrix3d::translation(AcGeVector3d(1, 2, 3)) * AcGeVector3d(1, 0, 0), AcGeVector3d(1, 0, 0));
    // The right-hand factor acts first: translate, then rotate about an axis through p. With a
    // centre off the origin the inverse has to undo rotation and translation together, not just
    // transpose the rotation.
    const AcGeMatrix3d m = AcGeMatrix3d::rotation(0.3, AcGeVector3d(1, 2, 3), p) *
                           AcGeMatrix3d::translation(AcGeVector3d(4, 5, 6));
    EXPECT_EQ(m.inverse() * (m * AcGePoint3d(7, 8, 9)), AcGePoint3d(7, 8, 9));
}

}  // namespace
