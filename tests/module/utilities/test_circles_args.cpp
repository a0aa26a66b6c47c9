// The argument list both circle functions share: the forms a point and the radius may take,
// the layer, and every refusal, which prints the parameter line and draws nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "test_circles_support.h"

namespace {

using circletest::Call;
using circletest::Circle;
using circletest::CirclesTest;
using circletest::ExpectCircles;

// Compared with everything the call printed, so it starts with the newline and has none at its
// end. A second message from the same call would also fail the comparison.
const char* const kParamError = "\n Parameters error!";
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every refusal is checked on both functions, with a line under the pick point.
struct RefusedCase {
    const char* name;
    // A plain function pointer, so the lambdas can capture nothing; that is why the points they
    // share stand at namespace scope. A builder instead of a ready list gives each call a list of
    // its own, which Call releases.
    resbuf* (*build)();
};


ads_point P0 = {0.0, 0.0, 0.0};
ads_point P6 = {6.0, 0.0, 0.0};

std::vector<RefusedCase> RefusedCases()
{
    // Most lists differ from an accepted one in a single item, so that the refusal can be pinned
    // on it. The radius text 99999999999 is about 1e11, below the 1e12 limit, but above
    // 2147483647: it tests the integer range and not the size limit.
    return {
        {"no arguments", [] { return static_cast<resbuf*>(nullptr); }},
        {"one point", [] { return acutBuildList(RTPOINT, P0, 0); }},
        {"no radius", [] { return acutBuildList(RTPOINT, P0, RTPOINT, P6, 0); }},
        {"no layer", [] { return acutBuildList(RTPOINT, P0, RTPOINT, P6, RTREAL, 5.0, 0); }},
        {"layer of another type", [] { return acutBuildList(RTPOINT, P0, RTPOINT, P6, RTREAL, 5.0, RTSHORT, 1, 0); }},
        {"point as text", [] { return acutBuildList(RTSTR, "0,0", RTPOINT, P6, RTREAL, 5.0, RTSTR, "HOLES", 0); }},
        {"point as a number", [] { return acutBuildList(RTPOINT, P0, RTREAL, 6.0, RTREAL, 5.0, RTSTR, "HOLES", 0); }},
        {"radius as a point", [] { return acutBuildList(RTPOINT, P0, RTPOINT, P6, RTPOINT, P6, RTSTR, "HOLES", 0); }},
        {"radius infinite", [] { return acutBuildList(RTPOINT, P0, RTPOINT, P6, RTREAL, kInf, RTSTR, "HOLES", 0); }},
        {"radius not a number",
         [] { return acutBuildList(RTPOINT, P0, RTPOINT, P6, RTREAL, kNaN, RTSTR, "HOLES", 0); }},
        {"radius beyond 1e12",
         [] { return acutBuildList(RTPOINT, P0, RTPOINT, P6, RTREAL, 2e12, RTSTR, "HOLES", 0); }},
        {"radius far below -1e12",
         [] { return acutBuildList(RTPOINT, P0, RTPOINT, P6, RTREAL, -2e12, RTSTR, "HOLES", 0); }},
        {"radius text beyond an int",
         [] { return acutBuildList(RTPOINT, P0, RTPOINT, P6, RTSTR, "99999999999", RTSTR, "HOLES", 0); }},
        {"coordinate infinite",
         [] {
             const ads_point p = {kInf, 0.0, 0.0};
             return acutBuildList(RTPOINT, p, RTPOINT, P6, RTREAL, 5.0, RTSTR, "HOLES", 0);
         }},
        {"coordinate not a number",
         [] {
             // Every ordered comparison with a NaN is false, so a plain test for "greater than the
             // limit" would let this point through.
             const ads_point p = {6.0, kNaN, 0.0};
             return acutBuildList(RTPOINT, P0, RTPOINT, p, RTREAL, 5.0, RTSTR, "HOLES", 0);
         }},
        {"height beyond 1e12",
         [] {
             // Only z is out of range here; x and y are those of P6. A check of the plane
             // coordinates alone would miss it.
             const ads_point p = {6.0, 0.0, 1e13};
             return acutBuildList(RTPOINT, P0, RT3DPOINT, p, RTREAL, 5.0, RTSTR, "HOLES", 0);
         }},
    };
}

class CirclesArgsRefused : public CirclesTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(CirclesArgsRefused, PrintsTheParameterLineAndDrawsNothing)
{
    // The line passes through P6, so an entity lies at the pick point and a call that draws
    // nothing cannot be explained by an empty pick.
    AddLine(-10, 0, 10, 0);
    // Must follow AddLine: with the mark still at 0, NewCircles would read the line too and report
    // it as an entity that is no circle.
    MarkSources();
    for (auto* fn : {LispCirPpr, LispCirPtr}) {
        // The list is built again for each function because Call has released the one before it.
        Call(fn, GetParam().build());
        EXPECT_EQ(cadhost::takePrinted(), kParamError);
        ExpectCircles(NewCircles(), {});
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CirclesArgsRefused, ::testing::ValuesIn(RefusedCases()),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // differ within the suite. "radius far below -1e12" becomes
                             // radius_far_below__1e12, so two case names that differ only in
                             // punctuation would collide.
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

struct AcceptedCase {
    const char* name;
    resbuf* (*build)();
    // Must be greater than 3, half the distance from P0 to P6: below that the root in the test is
    // NaN, and at 3 the two circles through both points coincide.
    double radius;  // what the radius item reads as
    // Written as the drawing spells it: the list asks for "holes" and the circle reports "HOLES".
    // Never leave it empty, since ExpectCircles then skips the comparison; that is why the current
    // layer is given as "0".
    std::string layer;
};

std::vector<AcceptedCase> AcceptedCases()
{
    return {
        {"real", [] { return acutBuildList(RTPOINT, P0, RTPOINT, P6, RTREAL, 5.0, RTSTR, "HOLES", 0); }, 5.0, "HOLES"},
        {"short", [] { return acutBuildList(RTPOINT, P0, RTPOINT, P6, RTSHORT, 5, RTSTR, "HOLES", 0); }, 5.0, "HOLES"},
        {"long", [] { return acutBuildList(RTPOINT, P0, RTPOINT, P6, RTLONG, 5, RTSTR, "HOLES", 0); }, 5.0, "HOLES"},
        // Text gives its leading integer.
        {"text", [] { return acutBuildList(RTPOINT, P0, RTPOINT, P6, RTSTR, "5.9", RTSTR, "HOLES", 0); }, 5.0,
         "HOLES"},
        {"text with a tail", [] { return acutBuildList(RTPOINT, P0, RTPOINT, P6, RTSTR, " 7mm", RTSTR, "HOLES", 0); },
         7.0, "HOLES"},
        {"3-D points at z 0",
         [] { return acutBuildList(RT3DPOINT, P0, RT3DPOINT, P6, RTREAL, 5.0, RTSTR, "holes", 0); }, 5.0, "HOLES"},
        // A layer the drawing lacks is refused by the host: the circle goes on the current one.
        {"unknown layer", [] { return acutBuildList(RTPOINT, P0, RTPOINT, P6, RTREAL, 5.0, RTSTR, "NOSUCH", 0); }, 5.0,
         "0"},
        {"empty layer", [] { return acutBuildList(RTPOINT, P0, RTPOINT, P6, RTREAL, 5.0, RTSTR, "", 0); }, 5.0, "0"},
        {"items after the layer",
         [] { return acutBuildList(RTPOINT, P0, RTPOINT, P6, RTREAL, 5.0, RTSTR, "HOLES", RTSHORT, 9, 0); }, 5.0,
         "HOLES"},
    };
}

class CirclesArgsAccepted : public CirclesTest, public ::testing::WithParamInterface<AcceptedCase> {};

TEST_P(CirclesArgsAccepted, ReadsTheRadiusAndTheLayer)
{
    const AcceptedCase& c = GetParam();
    // The tangent one first, on the line y = 0 picked at (6,0): p1 (0,0) lies on it, so the
    // centre is straight above. Then both circles through (0,0) and (6,0).
    AddLine(-10, 0, 10, 0);
    MarkSources();
    // Both calls come after one mark, so NewCircles returns the circles of both, and the order of
    // these two lines is the order of the expected list.
    Call(LispCirPtr, c.build());
    Call(LispCirPpr, c.build());
    EXPECT_EQ(cadhost::takePrinted(), "");
    // The centres of both circles through (0,0) and (6,0) lie on x = 3, at a height of sqrt(r * r
    // - 3 * 3): 4 for radius 5 and about 6.325 for radius 7.
    const double h = std::sqrt(c.radius * c.radius - 9.0);
    // For radius 5 the centres are (0,5) for the tangent circle, then (3,4) and (3,-4). The
    // comparison goes by position, so the upper circle has to be drawn before the lower one.
    ExpectCircles(NewCircles(), {{0, c.radius, 0, 1, c.radius, c.layer},
                                 {3, h, 0, 1, c.radius, c.layer},
                                 {3, -h, 0, 1, c.radius, c.layer}});
}

INSTANTIATE_TEST_SUITE_P(Cases, CirclesArgsAccepted, ::testing::ValuesIn(AcceptedCases()),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

}  // namespace
