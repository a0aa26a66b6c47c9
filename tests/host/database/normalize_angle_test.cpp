// Angles into one turn: most are within a turn either way already and take a quick way, which
// must answer what the remainder of whole turns answers, to the bit and the sign of a zero.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "database/curvegeom.h"

namespace {

double byRemainder(double angle) {
    if (!std::isfinite(angle)) return 0.0;
    double a = std::fmod(angle, AcGe::kTwoPi);
    if (a < 0.0) a += AcGe::kTwoPi;
    if (a >= AcGe::kTwoPi) a = 0.0;
    return a;
}

TEST(NormalizeAngle, IsTheRemainderOfWholeTurnsFromZeroToATurn) {
    const double turn = AcGe::kTwoPi;
    std::vector<double> angles{0.0,  -0.0, 1.0,    turn, std::nextafter(turn, 0.0), -turn, std::nextafter(-turn, 0.0),
                               2 * turn + 1, -2 * turn - 1, -1e-300, 1e-300, 1e10, -1e10, INFINITY, -INFINITY, NAN};
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> wide(-40.0, 40.0);
    for (int i = 0; i < 100000; ++i) angles.push_back(wide(rng));
    for (double angle : angles) {
        const double got = cadhost::normalizeAngle(angle), want = byRemainder(angle);
        EXPECT_EQ(got, want) << std::hexfloat << angle;
        EXPECT_EQ(std::signbit(got), std::signbit(want)) << std::hexfloat << angle;
        EXPECT_TRUE(got >= 0.0 && got < turn) << std::hexfloat << angle;
    }
}

}  // namespace
