// The seven direct threading-point placers, each against small contours: the length rules at
// their borders, the cut-in fraction and the second pass, the probes and the clearance circles,
// and what each one writes (or, for the short-line start, writes even when it fails).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "host/database.h"
#include "wirecut/threadpointfinder.h"
#include "wirecut/threadpointplacers.h"

namespace {

using namespace kvtest;

constexpr double kTol = 1e-9;
const double kR45 = 5.0 / std::sqrt(2.0);

AcGePoint3d P(double x, double y) { return AcGePoint3d(x, y, 0.0); }

// Recognisable values, so that a record left alone shows it.
CWirePathParamsEx Params(double lead = 3.0, double minSegment = 2.0)
{
    CWirePathParamsEx p;
    p.threadPoint = P(-99, -99);
    p.cutInPoint = P(-98, -98);
    p.leadLength = lead;
    p.minSegmentLength = minSegment;
    return p;
}

CPolySegment SegmentOf(const AcDbPolyline* pl, int index)
{
    std::vector<CPolySegment> segs;
    CollectPolySegments(pl, segs);
    return segs.at(static_cast<size_t>(index));
}

std::vector<V> Rect(double w, double h) { return {{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}}; }

// Counter-clockwise 20 x 20 square with a tooth hanging from the top to y = 4 over x 3 to 7: the
// normal at x = 5 of the bottom side meets it, the one at x = 15 does not.
const std::vector<V> kToothSquare = {{0, 0, 0},  {20, 0, 0}, {20, 20, 0}, {7, 20, 0},
                                     {7, 4, 0},  {3, 4, 0},  {3, 20, 0},  {0, 20, 0}};
// Counter-clockwise half disc of radius 5 (the arc is segment 0, over the top) whose diameter
// carries a triangle reaching into the 45 degree radial within 2 of the arc.
const std::vector<V> kToothHalfDisc = {{5, 0, 1.0}, {-5, 0, 0}, {1, 0, 0}, {2.6, 2.9, 0}, {3.2, 0, 0}};
const std::vector<V> kHalfDisc = {{5, 0, 1.0}, {-5, 0, 0}};

// What a placer must leave in the record.
enum class Outcome { Placed, Untouched, EarlyWrite };

struct PlacerCase {
    const char* name;
    std::vector<V> contour;
    int segment = 0;
    int orientation = 1;
    double f = 0.5;
    double lead = 3.0;
    double minSegment = 2.0;
    double extra = 0.0;      // longest line, or the probe length
    double clearance = 2.0;  // clearance radius where the placer takes one
    Outcome outcome = Outcome::Placed;
    AcGePoint3d cutIn{0, 0, 0};
    AcGePoint3d thread{0, 0, 0};
    double leadAfter = 3.0;
};

using Placer = std::function<bool(const AcDbPolyline*, const CPolySegment&, CWirePathParamsEx&, const PlacerCase&)>;

void RunTable(const std::vector<PlacerCase>& cases, const Placer& place)
{
    for (const PlacerCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto pl = MakePolyline(c.contour);
        const CPolySegment seg = SegmentOf(pl.get(), c.segment);
        CWirePathParamsEx params = Params(c.lead, c.minSegment);
        const bool placed = place(pl.get(), seg, params, c);
        EXPECT_EQ(placed, c.outcome == Outcome::Placed);
        if (c.outcome == Outcome::Untouched) {
            EXPECT_EQ(params.threadPoint, P(-99, -99));
            EXPECT_EQ(params.cutInPoint, P(-98, -98));
            EXPECT_EQ(params.leadLength, c.lead);
            continue;
        }
        EXPECT_NEAR(params.cutInPoint.x, c.cutIn.x, 1e-6);
        EXPECT_NEAR(params.cutInPoint.y, c.cutIn.y, 1e-6);
        EXPECT_NEAR(params.threadPoint.x, c.thread.x, 1e-6);
        EXPECT_NEAR(params.threadPoint.y, c.thread.y, 1e-6);
        EXPECT_NEAR(params.leadLength, c.leadAfter, kTol);
    }
}

TEST(ThreadPointPlacers, NullContourOrWrongSegmentKindPlacesNothing)
{
    auto disc = MakePolyline(kHalfDisc);
    const CPolySegment arc = SegmentOf(disc.get(), 0);
    const CPolySegment line = SegmentOf(disc.get(), 1);
    const std::vector<std::pair<const char*, std::function<bool(const AcDbPolyline*, CWirePathParamsEx&)>>> placers = {
        {"hole on line", [&](auto* pl, auto& p) { return PlaceHoleOnLine(pl, 10, pl ? arc : line, p, 1, 2, 0.5); }},
        {"hole probe", [&](auto* pl, auto& p) { return PlaceHoleOnLineProbe(pl, 1, pl ? arc : line, p, 1, 2, 0.5); }},
        {"hole thirds", [&](auto* pl, auto& p) { return PlaceHoleOnLineThirds(pl, pl ? arc : line, p, 1, 0.5); }},
        {"hole on arc", [&](auto* pl, auto& p) { return PlaceHoleOnArc(pl, pl ? line : arc, p, 1, 0.5); }},
        {"short line", [&](auto* pl, auto& p) { return PlaceStartOnShortLine(pl, pl ? arc : line, p, 1, 0.5); }},
        {"arc contour", [&](auto* pl, auto& p) { return PlaceStartOnArcContour(pl, pl ? line : arc, p, 1, 0.5); }},
        {"short arc", [&](auto* pl, auto& p) { return PlaceStartOnShortArc(pl, pl ? line : arc, p, 1, 0.5); }},
    };
    for (const auto& [name, place] : placers) {
        SCOPED_TRACE(name);
        for (const AcDbPolyline* pl : {static_cast<const AcDbPolyline*>(nullptr), static_cast<const AcDbPolyline*>(disc.get())}) {
            // A minimum segment low enough that the length rules alone would let most through.
            CWirePathParamsEx params = Params(3.0, 0.5);
            EXPECT_FALSE(place(pl, params));
            EXPECT_EQ(params.threadPoint, P(-99, -99));
            EXPECT_EQ(params.leadLength, 3.0);
        }
    }
}

TEST(ThreadPointPlacers, HoleOnLine)
{
    std::vector<PlacerCase> cases;
    // Line 4 of a 4 x 13 strip: neither above 5.0 nor a third of the longest line.
    cases.push_back({"length 4, longest 13", Rect(4, 13), 0, 1, 0.5, 3, 2, 13, 1.5, Outcome::Untouched});
    cases.push_back({"length 4, longest 12", Rect(4, 13), 0, 1, 0.5, 3, 2, 12, 1.5, Outcome::Placed, P(2, 0), P(2, 3)});
    cases.push_back({"length exactly 5, longest 16", Rect(5, 13), 0, 1, 0.5, 3, 2, 16, 1.5, Outcome::Untouched});
    cases.push_back({"length 5.01, longest 16", Rect(5.01, 13), 0, 1, 0.5, 3, 2, 16, 1.5, Outcome::Placed,
                     P(2.505, 0), P(2.505, 3)});
    cases.push_back({"length not above the clearance", Rect(4, 13), 0, 1, 0.5, 3, 2, 4, 4, Outcome::Untouched});
    cases.push_back({"length exactly S", Rect(6, 13), 0, 1, 0.5, 3, 6, 6, 1.5, Outcome::Placed, P(3, 0), P(3, 3)});
    cases.push_back({"length below S", Rect(6, 13), 0, 1, 0.5, 3, 6.0001, 6, 1.5, Outcome::Untouched});
    // Clockwise: the inward normal is to the right of travel.
    cases.push_back({"clockwise square", Reversed(Rect(20, 20)), 2, 0, 0.5, 3, 2, 20, 2, Outcome::Placed, P(10, 0),
                     P(10, 3)});
    // f 0.25: pass 1 meets the tooth from x = 5; pass 2 measures from the end.
    cases.push_back({"f 0.25, second pass", kToothSquare, 0, 1, 0.25, 3, 2, 20, 2, Outcome::Placed, P(15, 0),
                     P(15, 3)});
    cases.push_back({"f 0.5, one pass clear of the tooth", kToothSquare, 0, 1, 0.5, 3, 2, 20, 2, Outcome::Placed,
                     P(10, 0), P(10, 3)});
    // The first probe ends 0.0001 short of 2L; the second reaches 2L.
    cases.push_back({"top at 5.9998 stops the first probe", Rect(20, 5.9998), 0, 1, 0.5, 3, 2, 20, 2,
                     Outcome::Untouched});
    cases.push_back({"top at 5.99995 halves the crossing", Rect(20, 5.99995), 0, 1, 0.5, 3, 2, 20, 2,
                     Outcome::Placed, P(10, 0), P(10, 2.999975)});
    cases.push_back({"top exactly at 2L", Rect(20, 6), 0, 1, 0.5, 3, 2, 20, 2, Outcome::Placed, P(10, 0), P(10, 3)});
    cases.push_back({"nothing met: L", Rect(20, 7), 0, 1, 0.5, 3, 2, 20, 2, Outcome::Placed, P(10, 0), P(10, 3)});
    // Clearance circle about (10, 3): radius 3 touches the side it stands on.
    cases.push_back({"clearance touching", Rect(20, 20), 0, 1, 0.5, 3, 2, 20, 3, Outcome::Untouched});
    cases.push_back({"clearance 2.9", Rect(20, 20), 0, 1, 0.5, 3, 2, 20, 2.9, Outcome::Placed, P(10, 0), P(10, 3)});
    RunTable(cases, [](const AcDbPolyline* pl, const CPolySegment& seg, CWirePathParamsEx& p, const PlacerCase& c) {
        return PlaceHoleOnLine(pl, c.extra, seg, p, c.orientation, c.clearance, c.f);
    });
}

TEST(ThreadPointPlacers, HoleOnLineProbe)
{
    std::vector<PlacerCase> cases;
    // The top at 1.5: a probe of 1.0 passes and the threading point halves the crossing.
    cases.push_back({"probe 1.0, crossing 1.5", Rect(20, 1.5), 0, 1, 0.5, 3, 2, 1.0, 2, Outcome::Placed, P(10, 0),
                     P(10, 0.75)});
    cases.push_back({"probe 1.6 meets it", Rect(20, 1.5), 0, 1, 0.5, 3, 2, 1.6, 2, Outcome::Untouched});
    // No 5.0 or longest-line rule: a line of 4 passes.
    cases.push_back({"length 4", Rect(4, 13), 0, 1, 0.5, 3, 2, 1.0, 2, Outcome::Placed, P(2, 0), P(2, 3)});
    cases.push_back({"length not above the clearance", Rect(4, 13), 0, 1, 0.5, 3, 2, 1.0, 4, Outcome::Untouched});
    cases.push_back({"length below S", Rect(4, 13), 0, 1, 0.5, 3, 4.5, 1.0, 2, Outcome::Untouched});
    // The clearance radius only gates the length: the circle is the zero one, so a threading
    // point 0.5 from the side walls is fine.
    cases.push_back({"walls closer than the clearance", Rect(2.5, 13), 0, 1, 0.5, 3, 2, 1.0, 2, Outcome::Placed,
                     P(1.25, 0), P(1.25, 3)});
    cases.push_back({"f 0.25, second pass", kToothSquare, 0, 1, 0.25, 3, 2, 5.0, 2, Outcome::Placed, P(15, 0),
                     P(15, 3)});
    // A wall running up the normal overlaps the probes (no crossing reported) and holds the
    // threading point: the zero circle meets it.
    cases.push_back({"threading point on the contour",
                     {{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}, {10, 0.04, 0}, {0, 0.04, 0}},
                     0, 1, 0.5, 3, 2, 1.0, 2, Outcome::Untouched});
    RunTable(cases, [](const AcDbPolyline* pl, const CPolySegment& seg, CWirePathParamsEx& p, const PlacerCase& c) {
        return PlaceHoleOnLineProbe(pl, c.extra, seg, p, c.orientation, c.clearance, c.f);
    });
}

TEST(ThreadPointPlacers, HoleOnLineThirds)
{
    std::vector<PlacerCase> cases;
    cases.push_back({"first probe of S meets the top", Rect(20, 1.5), 0, 1, 0.5, 3, 2, 0, 0, Outcome::Untouched});
    // Crossing at 1.5: threading point 0.75, circle of 0.5.
    cases.push_back({"room a third", Rect(20, 1.5), 0, 1, 0.5, 3, 1.4, 0, 0, Outcome::Placed, P(10, 0), P(10, 0.75)});
    // Nothing met: circle of 2L / 3 = 2 about (0.5, 3) meets the walls of a strip 1 wide.
    cases.push_back({"narrow strip", Rect(1, 20), 0, 1, 0.5, 3, 1, 0, 0, Outcome::Untouched});
    cases.push_back({"wide enough", Rect(4.2, 20), 0, 1, 0.5, 3, 1, 0, 0, Outcome::Placed, P(2.1, 0), P(2.1, 3)});
    cases.push_back({"length exactly S", Rect(4.2, 20), 0, 1, 0.5, 3, 4.2, 0, 0, Outcome::Placed, P(2.1, 0),
                     P(2.1, 3)});
    cases.push_back({"length below S", Rect(4.2, 20), 0, 1, 0.5, 3, 4.25, 0, 0, Outcome::Untouched});
    // The first probe reaches only S: under the tooth at 4 it passes, and the room is halved.
    cases.push_back({"f 0.25, probe of S under the tooth", kToothSquare, 0, 1, 0.25, 3, 2, 0, 0, Outcome::Placed,
                     P(5, 0), P(5, 2)});
    cases.push_back({"f 0.25, second pass", kToothSquare, 0, 1, 0.25, 3, 4.5, 0, 0, Outcome::Placed, P(15, 0),
                     P(15, 3)});
    RunTable(cases, [](const AcDbPolyline* pl, const CPolySegment& seg, CWirePathParamsEx& p, const PlacerCase& c) {
        return PlaceHoleOnLineThirds(pl, seg, p, c.orientation, c.f);
    });
}

TEST(ThreadPointPlacers, HoleOnArc)
{
    const double t8 = 0.25;  // bulge of the 10-wide arcs below: sagitta 2.5, radius 21.25
    const std::vector<V> convexTop = {{0, 0, 0}, {20, 0, 0}, {20, 20, t8}, {0, 20, 0}};
    const std::vector<V> concaveTop = {{0, 0, 0}, {20, 0, 0}, {20, 20, -t8}, {0, 20, 0}};
    std::vector<PlacerCase> cases;
    // Toward the centre; the diameter met at 5 halves it.
    cases.push_back({"half disc", kHalfDisc, 0, 1, 0.5, 3, 2, 0, 0, Outcome::Placed, P(0, 5), P(0, 2.5)});
    cases.push_back({"half disc clockwise", Reversed(kHalfDisc), 0, 0, 0.5, 3, 2, 0, 0, Outcome::Placed, P(0, 5),
                     P(0, 2.5)});
    // A convex arc is probed toward its centre, a concave one away from it: inward both times.
    cases.push_back({"convex top", convexTop, 2, 1, 0.5, 3, 2, 0, 0, Outcome::Placed, P(10, 22.5), P(10, 19.5)});
    cases.push_back({"concave top", concaveTop, 2, 1, 0.5, 3, 2, 0, 0, Outcome::Placed, P(10, 17.5), P(10, 14.5)});
    cases.push_back({"concave top, clockwise", Reversed(concaveTop), 0, 0, 0.5, 3, 2, 0, 0, Outcome::Placed,
                     P(10, 17.5), P(10, 14.5)});
    // A half-round bump of radius 2.5 on a square's top: the probes run through its centre.
    const std::vector<V> bump = {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {12.5, 20, 1.0}, {7.5, 20, 0}, {0, 20, 0}};
    cases.push_back({"radius exactly S", bump, 3, 1, 0.5, 2, 2.5, 0, 0, Outcome::Placed, P(10, 22.5), P(10, 20.5),
                     2.0});
    cases.push_back({"radius below S", bump, 3, 1, 0.5, 2, 2.5001, 0, 0, Outcome::Untouched, {}, {}, 2.0});
    // The first probe of S = 5 reaches the half disc's diameter.
    cases.push_back({"probe of S meets the diameter", kHalfDisc, 0, 1, 0.5, 3, 5, 0, 0, Outcome::Untouched});
    // f 0.25: the triangle meets the 45 degree radial; pass 2 runs at 135 degrees.
    cases.push_back({"f 0.25, second pass", kToothHalfDisc, 0, 1, 0.25, 3, 2, 0, 0, Outcome::Placed,
                     P(-kR45, kR45), P(-kR45 / 2, kR45 / 2)});
    cases.push_back({"f 0.25, first pass", kHalfDisc, 0, 1, 0.25, 3, 2, 0, 0, Outcome::Placed, P(kR45, kR45),
                     P(kR45 / 2, kR45 / 2)});
    RunTable(cases, [](const AcDbPolyline* pl, const CPolySegment& seg, CWirePathParamsEx& p, const PlacerCase& c) {
        return PlaceHoleOnArc(pl, seg, p, c.orientation, c.f);
    });
}

TEST(ThreadPointPlacers, StartOnShortLine)
{
    // Bottom line 0.6 between walls that open out: the circle of 1/3 about (0.3, 0.5) is clear.
    const std::vector<V> funnel = {{0, 0, 0}, {0.6, 0, 0}, {3, 10, 0}, {-2.4, 10, 0}};
    std::vector<PlacerCase> cases;
    cases.push_back({"length 0.6 leads 0.5", funnel, 0, 1, 0.5, 3, 2, 0, 0, Outcome::Placed, P(0.3, 0), P(0.3, 0),
                     0.5});
    cases.push_back({"length 1.6 leads 0.8", Rect(1.6, 10), 0, 1, 0.5, 3, 2, 0, 0, Outcome::Placed, P(0.8, 0),
                     P(0.8, 0), 0.8});
    // Opposite ends to the hole placers: pass 1 lies f x length from the end.
    cases.push_back({"f 0.25 from the end", {{0, 0, 0}, {1.6, 0, 0}, {5, 10, 0}, {-3.4, 10, 0}}, 0, 1, 0.25, 3, 2, 0, 0, Outcome::Placed, P(1.2, 0),
                     P(1.2, 0), 0.8});
    cases.push_back({"length exactly S", Rect(1.6, 10), 0, 1, 0.5, 3, 1.6, 0, 0, Outcome::Untouched});
    // The probe runs as far as the line is long: a top at 1.0 stops it before anything is written.
    cases.push_back({"probe meets the top", Rect(1.6, 1.0), 0, 1, 0.5, 3, 2, 0, 0, Outcome::Untouched});
    // Vertical walls 0.3 from the point at 0.5: the circle fails after the write.
    cases.push_back({"early write", Rect(0.6, 10), 0, 1, 0.5, 3, 2, 0, 0, Outcome::EarlyWrite, P(0.3, 0), P(0.3, 0),
                     0.5});
    // Both passes fail; the second one's values stay.
    cases.push_back({"early write, second pass", Rect(0.6, 10), 0, 1, 0.25, 3, 2, 0, 0, Outcome::EarlyWrite,
                     P(0.15, 0), P(0.15, 0), 0.5});
    RunTable(cases, [](const AcDbPolyline* pl, const CPolySegment& seg, CWirePathParamsEx& p, const PlacerCase& c) {
        return PlaceStartOnShortLine(pl, seg, p, c.orientation, c.f);
    });
}

TEST(ThreadPointPlacers, StartOnArcContour)
{
    std::vector<PlacerCase> cases;
    cases.push_back({"half disc", kHalfDisc, 0, 1, 0.5, 3, 2, 0, 0, Outcome::Placed, P(0, 5), P(0, 5), 3.0});
    cases.push_back({"f 0.25, second pass", kToothHalfDisc, 0, 1, 0.25, 3, 2, 0, 0, Outcome::Placed, P(-kR45, kR45),
                     P(-kR45, kR45), 3.0});
    // A probe of S = 5 reaches the diameter.
    cases.push_back({"radius exactly S, probe meets", kHalfDisc, 0, 1, 0.5, 3, 5, 0, 0, Outcome::Untouched});
    cases.push_back({"radius below S", kHalfDisc, 0, 1, 0.5, 3, 5.0001, 0, 0, Outcome::Untouched});
    RunTable(cases, [](const AcDbPolyline* pl, const CPolySegment& seg, CWirePathParamsEx& p, const PlacerCase& c) {
        return PlaceStartOnArcContour(pl, seg, p, c.orientation, c.f);
    });
}

TEST(ThreadPointPlacers, StartOnShortArc)
{
    // A half-round bump of radius 0.75 on the top of a 10 x 10 square: chord 1.5, length 2.36.
    const std::vector<V> bump = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5.75, 10, 1.0}, {4.25, 10, 0}, {0, 10, 0}};
    std::vector<PlacerCase> cases;
    cases.push_back({"chord below S, length above", bump, 3, 1, 0.5, 3, 2, 0, 0, Outcome::Placed, P(5, 10.75),
                     P(5, 10.75), 0.75});
    cases.push_back({"chord exactly S", bump, 3, 1, 0.5, 3, 1.5, 0, 0, Outcome::Untouched});
    cases.push_back({"chord just below S", bump, 3, 1, 0.5, 3, 1.5001, 0, 0, Outcome::Placed, P(5, 10.75),
                     P(5, 10.75), 0.75});
    // The half disc's chord is 10: not short.
    cases.push_back({"long chord", kHalfDisc, 0, 1, 0.5, 3, 2, 0, 0, Outcome::Untouched});
    RunTable(cases, [](const AcDbPolyline* pl, const CPolySegment& seg, CWirePathParamsEx& p, const PlacerCase& c) {
        return PlaceStartOnShortArc(pl, seg, p, c.orientation, c.f);
    });
}

}  // namespace
