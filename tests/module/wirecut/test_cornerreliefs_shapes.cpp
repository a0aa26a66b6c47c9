// Every relief shape at line-line, arc-line, line-arc and arc-arc corners, vertex for vertex, and
// the arc notch's blends. Side points lie one unit from the corner, the notches reach 0.5 past it;
// the expected points are the closed forms of test_cornerreliefs_support.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
constexpr double kSize1 = 1.0;
constexpr double kSize2 = 0.5;

// The caller's numbers.
constexpr int kArcNotch = 1;
constexpr int kVNotch = 4;
constexpr int kSlot = 5;
constexpr int kOverrun = 6;

struct ShapeCase {
    std::string name;
    std::vector<V> path;
    int type;
    std::vector<V> expected;
};

std::ostream& operator<<(std::ostream& os, const ShapeCase& c) { return os << c.name; }

// The pair's side points and the vertices of the path that the shape leaves as they are.
struct Pair {
    std::string name;
    std::vector<V> path;
    Pt p1, p3;
    bool arcIn, arcOut;
    std::vector<V> before;  // vertices ahead of the shape
    std::vector<V> after;   // vertices behind it
};

std::vector<Pair> Pairs()
{
    return {
        {"LineLine", kLL, kInLine, kOutLine, false, false, {}, {{0, 10}, {-10, 10}, {-10, 0}}},
        {"ArcLine", kAL, kInArc, kOutLine, true, false, {{-2, 2, kBq}}, {{0, 10}, {-2, 10}}},
        {"LineArc", kLA, kInLine, kOutArc, false, true, {}, {{-2, 2}, {-10, 2}, {-10, 0}}},
        {"ArcArc", kAA, kInArc, kOutArc, true, true, {{-2, 2, kBq}}, {}},
        // Walked clockwise: the side points swap, the arcs' rests turn clockwise too.
        {"ArcArcClockwise", kAAcw, kOutArc, kInArc, true, true, {}, {{-2, 2, -kBq}}},
    };
}

std::vector<V> Join(const Pair& pair, std::vector<V> shape)
{
    std::vector<V> out = pair.before;
    out.insert(out.end(), shape.begin(), shape.end());
    out.insert(out.end(), pair.after.begin(), pair.after.end());
    return out;
}

// The bulge the last point of the shape takes: the rest of an outgoing arc.
double RestBulge(const Pair& pair)
{
    if (!pair.arcOut)
        return 0.0;
    return pair.path.front().bulge < 0.0 ? -kBq : kBq;
}

std::vector<ShapeCase> Cases()
{
    std::vector<ShapeCase> cases;
    for (const Pair& pair : Pairs()) {
        const Pt p2 = Apex(pair.p1, pair.p3, kSize2);
        const double rest = RestBulge(pair);
        cases.push_back({pair.name + "ArcNotch", pair.path, kArcNotch,
                         Join(pair, {At(pair.p1, ThreePointBulge(pair.p1, p2, pair.p3)), At(pair.p3, rest)})});
        cases.push_back({pair.name + "VNotch", pair.path, kVNotch,
                         Join(pair, {At(pair.p1), At(p2), At(pair.p3, rest)})});

        // The slot's sides run from the side points parallel to the line from their midpoint
        // through the corner, down to 0.5 past the corner.
        Pt s1 = pair.p1;
        Pt s4 = pair.p3;
        if (!pair.arcIn && !pair.arcOut) {
            // Between two lines the side points lie one unit apart: 1 / sqrt 2 along each side.
            s1 = {-1.0 / kR2, 0.0};
            s4 = {0.0, 1.0 / kR2};
        }
        const Pt g = Unit(Sub(kCorner, Mid(s1, s4)));
        const double depth = Len(Sub(kCorner, Mid(s1, s4))) + kSize2;
        cases.push_back({pair.name + "Slot", pair.path, kSlot,
                         Join(pair, {At(s1), At(Add(s1, g, depth)), At(Add(s4, g, depth)), At(s4, rest)})});
    }

    // Overrun by one unit: on to 1 past the corner along the arriving direction, a jump back to 1
    // before it against the leaving direction. Next to an arc the corner stays and comes twice.
    const V e1{1, 0};
    const V e2{0, -1};
    cases.push_back({"LineLineOverrun", kLL, kOverrun, {e1, e2, {0, 10}, {-10, 10}, {-10, 0}}});
    cases.push_back({"ArcLineOverrun", kAL, kOverrun, {{-2, 2, kT8}, {0, 0}, e1, e2, {0, 0}, {0, 10}, {-2, 10}}});
    cases.push_back({"LineArcOverrun", kLA, kOverrun, {{0, 0}, e1, e2, {0, 0, kT8}, {-2, 2}, {-10, 2}, {-10, 0}}});
    cases.push_back({"ArcArcOverrun", kAA, kOverrun, {{-2, 2, kT8}, {0, 0}, e1, e2, {0, 0, kT8}}});
    // Clockwise lens: arrives along -Y, leaves along -X.
    cases.push_back({"ArcArcClockwiseOverrun", kAAcw, kOverrun, {{0, 0}, {0, -1}, {1, 0}, {0, 0, -kT8}, {-2, 2, -kT8}}});
    return cases;
}

class CornerReliefShapes : public DrawingTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(CornerReliefShapes, ReplacesTheCornerVertex)
{
    const ShapeCase& c = GetParam();
    const AcDbObjectId id = AddPolyline(c.path);
    CCornerRelief req;
    req.point = AcGePoint3d(0.0, 0.0, 0.0);
    req.type = c.type;
    req.size1 = kSize1;
    req.size2 = kSize2;
    const CCornerRelief copy = req;
    AddCornerRelief(id, req);
    ExpectVertices(Read(id), c.expected, kTol);
    // The dispatcher raises its own copy.
    EXPECT_EQ(req.type, copy.type);
}

INSTANTIATE_TEST_SUITE_P(AllPairs, CornerReliefShapes, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

}  // namespace

namespace {

using namespace kvtest;
using namespace kvtest::reliefs;

constexpr double kBlendTol = 1e-9;

// The relief arc of the notch at the line-line corner (side points (-1, 0) and (0, 1), apex
// (a, -a)): its centre (c, -c) is as far from (-1, 0) as from the apex.
const double kApexA = 0.5 / kR2;
const double kReliefC = (2.0 * kApexA * kApexA - 1.0) / (2.0 + 4.0 * kApexA);
const Pt kReliefCentre{kReliefC, -kReliefC};
const double kReliefR = kR2 * (kApexA - kReliefC);

double Angle(Pt from, Pt to) { return std::atan2(to.y - from.y, to.x - from.x); }
double CcwSweep(double from, double to)
{
    double s = to - from;
    while (s <= 0.0)
        s += 2.0 * kPi;
    while (s > 2.0 * kPi)
        s -= 2.0 * kPi;
    return s;
}
// The line-line notch is symmetric about y = -x.
Pt Mirror(Pt p) { return {-p.y, -p.x}; }

// The blend of radius r at P1: its centre lies r below the incoming line and r + R from the
// relief arc's centre, the nearer of the two such points to P1.
struct BlendAtP1 {
    Pt o, t0, t1;
    double bulge;
};

BlendAtP1 BlendP1(double r)
{
    BlendAtP1 b;
    const double dy = kReliefCentre.y + r;
    b.o = {kReliefCentre.x - std::sqrt((kReliefR + r) * (kReliefR + r) - dy * dy), -r};
    b.t0 = {b.o.x, 0.0};
    b.t1 = Add(kReliefCentre, Unit(Sub(b.o, kReliefCentre)), kReliefR);
    const double turn = std::fabs(Angle(b.o, b.t0) - Angle(b.o, b.t1));
    b.bulge = -std::tan(turn / 4.0);  // the path turns right into the notch
    return b;
}

double ReliefBulge(Pt from, Pt to)
{
    return std::tan(CcwSweep(Angle(kReliefCentre, from), Angle(kReliefCentre, to)) / 4.0);
}

struct BlendCase {
    std::string name;
    std::vector<V> path;  // the corner at vertex 0, arriving along +X, leaving along +Y
    double radius;
    bool atP1, atP3;      // which blends fit
};

std::ostream& operator<<(std::ostream& os, const BlendCase& c) { return os << c.name; }

class CornerReliefBlends : public DrawingTest, public ::testing::WithParamInterface<BlendCase> {};

// Each blend is built on the path as the one before left it: a blend at P1 moves P3 one on.
TEST_P(CornerReliefBlends, LineLineNotchBlendsP1ThenP3)
{
    const BlendCase& c = GetParam();
    const AcDbObjectId id = AddPolyline(c.path);
    CCornerRelief req;
    req.type = 1;
    req.size1 = 1.0;
    req.size2 = 0.5;
    req.size3 = c.radius;
    AddCornerRelief(id, req);

    const BlendAtP1 b = BlendP1(c.radius);
    const Pt p1{-1, 0};
    const Pt p3{0, 1};
    const Pt t0m = Mirror(b.t1);  // the blend at P3 starts on the relief arc
    const Pt t1m = Mirror(b.t0);
    std::vector<V> expected;
    if (c.atP1) {
        expected.push_back(At(b.t0, b.bulge));
        expected.push_back(At(b.t1, ReliefBulge(b.t1, c.atP3 ? t0m : p3)));
    } else {
        expected.push_back(At(p1, ReliefBulge(p1, c.atP3 ? t0m : p3)));
    }
    if (c.atP3) {
        expected.push_back(At(t0m, b.bulge));
        expected.push_back(At(t1m));
    } else {
        expected.push_back(At(p3));
    }
    expected.insert(expected.end(), c.path.begin() + 1, c.path.end());
    ExpectVertices(Read(id), expected, kBlendTol);
}

INSTANTIATE_TEST_SUITE_P(
    Fit, CornerReliefBlends,
    ::testing::Values(BlendCase{"Both", kLL, 0.1, true, true},
                      // Radius 20: the tangent points lie 5.14 from the corner.
                      BlendCase{"OnlyP1OutgoingTooShort", {{0, 0}, {0, 2}, {-10, 2}, {-10, 0}}, 20.0, true, false},
                      BlendCase{"OnlyP3IncomingTooShort", {{0, 0}, {0, 10}, {-2, 10}, {-2, 0}}, 20.0, false, true},
                      BlendCase{"Neither", {{0, 0}, {0, 2}, {-2, 2}, {-2, 0}}, 20.0, false, false},
                      // No radius: no blend, not a segment of no length at each end.
                      BlendCase{"RadiusZero", kLL, 0.0, false, false},
                      BlendCase{"RadiusNegative", kLL, -0.1, false, false}),
    [](const ::testing::TestParamInfo<BlendCase>& info) { return info.param.name; });

// Direction of travel at the start (or end) of the segment that starts at vertex k.
double Tangent(const std::vector<V>& v, std::size_t k, bool atEnd)
{
    const V& a = v[k];
    const V& b = v[(k + 1) % v.size()];
    const double chord = std::atan2(b.y - a.y, b.x - a.x);
    const double half = 2.0 * std::atan(a.bulge);
    return atEnd ? chord + half : chord - half;
}

double Radius(const std::vector<V>& v, std::size_t k)
{
    const V& a = v[k];
    const V& b = v[(k + 1) % v.size()];
    return std::hypot(b.x - a.x, b.y - a.y) / (2.0 * std::sin(2.0 * std::atan(std::fabs(a.bulge))));
}

double Folded(double a, double b)
{
    const double d = std::fmod(std::fabs(a - b), 2.0 * kPi);
    return std::min(d, 2.0 * kPi - d);
}

struct ArcPairCase {
    std::string name;
    std::vector<V> path;
    std::size_t corner;
};

std::ostream& operator<<(std::ostream& os, const ArcPairCase& c) { return os << c.name; }

class CornerReliefArcBlends : public DrawingTest, public ::testing::WithParamInterface<ArcPairCase> {};

// With an arc on a side P3 is blended first; both blends fit, and the four new joints are smooth.
TEST_P(CornerReliefArcBlends, BothEndsBlendTangentially)
{
    const ArcPairCase& c = GetParam();
    const AcDbObjectId id = AddPolyline(c.path);
    CCornerRelief req;
    req.type = 1;
    req.size1 = 1.0;
    req.size2 = 0.5;
    req.size3 = 0.1;
    AddCornerRelief(id, req);
    const std::vector<V> v = Read(id);
    // The notch's P1 and P3 plus two blend starts.
    ASSERT_EQ(v.size(), c.path.size() + 3) << Describe(v);
    for (std::size_t k = c.corner; k < c.corner + 4; ++k) {
        const std::size_t before = (k + v.size() - 1) % v.size();
        EXPECT_NEAR(Folded(Tangent(v, before, true), Tangent(v, k, false)), 0.0, 1e-7)
            << "joint " << k << ": " << Describe(v);
    }
    EXPECT_NEAR(Radius(v, c.corner), 0.1, 1e-9) << Describe(v);
    EXPECT_NEAR(Radius(v, c.corner + 2), 0.1, 1e-9) << Describe(v);
}

INSTANTIATE_TEST_SUITE_P(Pairs, CornerReliefArcBlends,
                         ::testing::Values(ArcPairCase{"ArcLine", kAL, 1}, ArcPairCase{"LineArc", kLA, 0},
                                           ArcPairCase{"ArcArc", kAA, 1}, ArcPairCase{"ArcArcClockwise", kAAcw, 0}),
                         [](const ::testing::TestParamInfo<ArcPairCase>& info) { return info.param.name; });

}  // namespace
