/*
 * Tries to place a start on one given segment, with each public function pairing its arguments
 * with a constant row that describes its variant. RunPlacer checks the row's preconditions through
 * Qualifies and then runs TryPass at the fraction f and, if that fails, at the mirrored position.
 * A pass puts the cut-in point on the segment, probes the contour along the inward ray, and
 * settles the threading point and clearance circle from the room found. The parameter record is
 * both input (lead-in length, minimum segment length) and output, so the order of the placers can
 * matter to the caller.
 */
#include "wirecut/threadpointplacers.h"

#include <algorithm>

#include "common/geomhelpers.h"
#include "host/database.h"
#include "wirecut/threadpointgeom.h"

using threadpoint::Ray;

namespace {

// The seven placers differ only in the columns below; one skeleton runs them all.
enum class Kind { Line, Arc };
// The two line forms start from opposite ends: with f = 0.25 on a line of length 20, pass 1 of
// LinePolar lies 5 from the start, pass 1 of LineBlend 15 from it.
enum class CutIn {
    LinePolar,  // pass 1 f x length from the start, pass 2 from the end
    LineBlend,  // pass 1 f x start + (1 - f) x end, pass 2 the other way round
    ArcPosition,
};
// Where the first probe along the ray ends. A crossing on that stretch rejects the pass, so this
// sets the least room a placer accepts.
enum class FirstProbe { ShortOfTwoL, GivenLength, MinSegment, SegmentLength };
enum class Thread { Hole, OnContour };
// Source of the radius for the clearance circle. The hole branch of TryPass runs the circle test
// for every value, with radius 0 for Zero; the on-contour branch tests only ShortLineHole.
enum class Clearance { Given, Zero, ThirdOfRoom, ShortLineHole, None };
enum class Writes { Points, PointsHalfLength, PointsHalfChord };

// Conditions that must all hold; false means not checked, not that the opposite is wanted. The
// rows fill these fields by position, so reordering them changes the meaning of every row without
// a compile error.
struct Preconditions {
    bool longLineRule = false;   // above 5.0, or three times the length at least the longest line
    bool aboveClearance = false; // length above the clearance radius
    bool atLeastS = false;       // length at least S
    bool radiusAtLeastS = false;
    bool belowS = false;         // length below S
    bool chordBelowS = false;
};

// Rows are filled by position as well. The writes column is read only in the on-contour branch of
// TryPass; a hole placer writes just its two points.
struct PlacerRow {
    Kind kind;
    Preconditions pre;
    CutIn cutIn;
    FirstProbe firstProbe;
    Thread thread;
    Clearance clearance;
    Writes writes;
};

constexpr PlacerRow kHoleOnLine{Kind::Line, {true, true, true, false, false, false}, CutIn::LinePolar,
                                FirstProbe::ShortOfTwoL, Thread::Hole, Clearance::Given, Writes::Points};
constexpr PlacerRow kHoleOnLineProbe{Kind::Line, {false, true, true, false, false, false}, CutIn::LinePolar,
                                     FirstProbe::GivenLength, Thread::Hole, Clearance::Zero, Writes::Points};
constexpr PlacerRow kHoleOnLineThirds{Kind::Line, {false, false, true, false, false, false}, CutIn::LinePolar,
                                      FirstProbe::MinSegment, Thread::Hole, Clearance::ThirdOfRoom, Writes::Points};
constexpr PlacerRow kHoleOnArc{Kind::Arc, {false, false, true, true, false, false}, CutIn::ArcPosition,
                               FirstProbe::MinSegment, Thread::Hole, Clearance::ThirdOfRoom, Writes::Points};
constexpr PlacerRow kStartOnShortLine{Kind::Line, {false, false, false, false, true, false}, CutIn::LineBlend,
                                      FirstProbe::SegmentLength, Thread::OnContour, Clearance::ShortLineHole,
                                      Writes::PointsHalfLength};
constexpr PlacerRow kStartOnArcContour{Kind::Arc, {false, false, true, true, false, false}, CutIn::ArcPosition,
                                       FirstProbe::MinSegment, Thread::OnContour, Clearance::None, Writes::Points};
// The chord is tested here, not the length: an arc that is nearly a full circle can be longer than
// S and still qualify because its ends lie close together.
constexpr PlacerRow kStartOnShortArc{Kind::Arc, {false, false, false, false, false, true}, CutIn::ArcPosition,
                                     FirstProbe::MinSegment, Thread::OnContour, Clearance::None,
                                     Writes::PointsHalfChord};

// Arguments of one call. The pointers are borrowed for its duration, and the values a row does not
// use stay at their defaults.
struct PlacerInput {
    const AcDbPolyline* contour = nullptr;
    const CPolySegment* segment = nullptr;
    int orientation = 0;
    double f = 0.5;
    double longestLine = 0.0;
    double clearanceRadius = 0.0;
    double probeLength = 0.0;
};

bool Qualifies(const PlacerRow& row, const PlacerInput& in, const CWirePathParamsEx& params)
{
    const CPolySegment& seg = *in.segment;
    const int wanted = row.kind == Kind::Line ? AcDbPolyline::kLine : AcDbPolyline::kArc;
    if (seg.segType != wanted) return false;
    const double len = seg.length;
    const double s = params.minSegmentLength;
    const Preconditions& p = row.pre;
    // With a longest line of 12, a line of 4 passes (3 x 4 = 12) and one of 3.9 fails; above 5.0
    // the longest line no longer matters.
    if (p.longLineRule && !(len > 5.0 || 3.0 * len >= in.longestLine)) return false;
    if (p.aboveClearance && !(len > in.clearanceRadius)) return false;
    if (p.atLeastS && !(len >= s)) return false;
    if (p.radiusAtLeastS && !(seg.arc.radius() >= s)) return false;
    if (p.belowS && !(len < s)) return false;
    if (p.chordBelowS && !(threadpoint::Chord(seg) < s)) return false;
    return true;
}

// The cut-in point of a pass and the ray along which the placer measures from it.
Ray PlaceCutIn(const PlacerRow& row, const PlacerInput& in, bool firstPass)
{
    const CPolySegment& seg = *in.segment;
    const double f = in.f;
    switch (row.cutIn) {
    case CutIn::LinePolar: {
        const double a = GetAngle(seg.start, seg.end);
        // The angle runs from start to end in both passes, so the negative distance steps back
        // from the end into the line.
        const AcGePoint3d p = firstPass ? PolarPoint(seg.start, a, f * seg.length)
                                        : PolarPoint(seg.end, a, -f * seg.length);
        return threadpoint::NormalRay(seg, p, in.orientation);
    }
    case CutIn::LineBlend: {
        const double ws = firstPass ? f : 1.0 - f;
        const double we = firstPass ? 1.0 - f : f;
        const AcGePoint3d p(ws * seg.start.x + we * seg.end.x, ws * seg.start.y + we * seg.end.y, 0.0);
        return threadpoint::NormalRay(seg, p, in.orientation);
    }
    case CutIn::ArcPosition:
        break;
    }
    // Passing 1 - f measures from the start again, which is the same as f from the end. ArcSign
    // makes the angle follow the arc's own direction of travel.
    const double b = threadpoint::ArcPositionAngle(seg, threadpoint::ArcSign(in.contour, seg), firstPass ? f : 1.0 - f);
    return threadpoint::RadialRay(in.contour, seg, threadpoint::ArcPointAt(seg, b), b, in.orientation);
}

double FirstProbeEnd(const PlacerRow& row, const PlacerInput& in, const CWirePathParamsEx& params)
{
    switch (row.firstProbe) {
    // Stopping just short lets a wall exactly two lead-in lengths away through: with a lead of 3
    // this probe ends at 5.9999, and the second probe in TryPass then finds the wall at 6 and puts
    // the hole at 3.
    case FirstProbe::ShortOfTwoL: return 2.0 * params.leadLength - 0.0001;
    case FirstProbe::GivenLength: return in.probeLength;
    case FirstProbe::MinSegment: return params.minSegmentLength;
    case FirstProbe::SegmentLength: return in.segment->length;
    }
    return 0.0;
}

bool TryPass(const PlacerRow& row, const PlacerInput& in, CWirePathParamsEx& params, bool firstPass)
{
    const CPolySegment& seg = *in.segment;
    const double lead = params.leadLength;
    const Ray ray = PlaceCutIn(row, in, firstPass);
    double m = 0.0;
    // The probe starts 0.05 off the cut-in point, because the ray's base lies on the contour and
    // would itself be reported as a crossing.
    if (threadpoint::Probe(in.contour, ray, 0.05, FirstProbeEnd(row, in, params), 2.0 * lead, m) > 0) return false;

    if (row.thread == Thread::OnContour) {
        double hole = 0.0;
        if (row.writes == Writes::PointsHalfLength) {
            // Written before the clearance test on purpose: a failed pass leaves this lead-in
            // length for the finder's later placers.
            hole = std::max(seg.length / 2.0, 0.5);
            params.threadPoint = params.cutInPoint = ray.base;
            params.leadLength = hole;
        }
        // The circle sits one lead-in length inside the line. A line of length 4 gives a hole
        // distance of 2 and a radius of 1.33, which leaves 0.67 between circle and line; the floor
        // of 0.5 above takes over for lines shorter than 1.
        if (row.clearance == Clearance::ShortLineHole &&
            !threadpoint::CircleIsClear(in.contour, ray.At(hole), 2.0 * hole / 3.0)) {
            return false;
        }
        params.threadPoint = params.cutInPoint = ray.base;
        if (row.writes == Writes::PointsHalfChord) params.leadLength = threadpoint::Chord(seg) / 2.0;
        return true;
    }

    // Looks for the opposite wall within two lead-in lengths; Probe resets m, so nothing carries
    // over from the first call. With a lead of 3 and a wall at 4 the hole goes halfway, at 2, and
    // a third of the room is 1.33. With no wall it goes at the full lead of 3, and the third is
    // taken of 6, giving 2.
    const bool met = threadpoint::Probe(in.contour, ray, 0.05, 2.0 * lead, 2.0 * lead, m) > 0;
    const AcGePoint3d thread = ray.At(met ? m / 2.0 : lead);
    double radius = 0.0;
    switch (row.clearance) {
    case Clearance::Given: radius = in.clearanceRadius; break;
    case Clearance::ThirdOfRoom: radius = met ? m / 3.0 : 2.0 * lead / 3.0; break;
    case Clearance::Zero:
    case Clearance::ShortLineHole:
    case Clearance::None: radius = 0.0; break;
    }
    // Nothing has been written up to here, so a failed hole pass leaves the record as the next
    // pass or placer expects it.
    if (!threadpoint::CircleIsClear(in.contour, thread, radius)) return false;
    params.threadPoint = thread;
    params.cutInPoint = ray.base;
    return true;
}

bool RunPlacer(const PlacerRow& row, const PlacerInput& in, CWirePathParamsEx& params)
{
    if (in.contour == nullptr || !Qualifies(row, in, params)) return false;
    if (TryPass(row, in, params, true)) return true;
    // At f = 0.5 the second pass would find the same point.
    return in.f != 0.5 && TryPass(row, in, params, false);
}

}  // namespace

bool PlaceHoleOnLine(const AcDbPolyline* contour, double longestLine, const CPolySegment& segment,
                     CWirePathParamsEx& params, int orientation, double clearanceRadius, double f)
{
    PlacerInput in{contour, &segment, orientation, f, longestLine, clearanceRadius, 0.0};
    return RunPlacer(kHoleOnLine, in, params);
}

bool PlaceHoleOnLineProbe(const AcDbPolyline* contour, double probeLength, const CPolySegment& segment,
                          CWirePathParamsEx& params, int orientation, double clearanceRadius, double f)
{
    // The 0.0 for the longest line is not read, since this row leaves the long-line rule off.
    PlacerInput in{contour, &segment, orientation, f, 0.0, clearanceRadius, probeLength};
    return RunPlacer(kHoleOnLineProbe, in, params);
}

bool PlaceHoleOnLineThirds(const AcDbPolyline* contour, const CPolySegment& segment, CWirePathParamsEx& params,
                           int orientation, double f)
{
    return RunPlacer(kHoleOnLineThirds, PlacerInput{contour, &segment, orientation, f}, params);
}

bool PlaceHoleOnArc(const AcDbPolyline* contour, const CPolySegment& segment, CWirePathParamsEx& params,
                    int orientation, double f)
{
    return RunPlacer(kHoleOnArc, PlacerInput{contour, &segment, orientation, f}, params);
}

bool PlaceStartOnShortLine(const AcDbPolyline* contour, const CPolySegment& segment, CWirePathParamsEx& params,
                           int orientation, double f)
{
    // For f below 0.5 the first point tried lies nearer the segment's end, because this row uses
    // the blended form.
    return RunPlacer(kStartOnShortLine, PlacerInput{contour, &segment, orientation, f}, params);
}

bool PlaceStartOnArcContour(const AcDbPolyline* contour, const CPolySegment& segment, CWirePathParamsEx& params,
                            int orientation, double f)
{
    return RunPlacer(kStartOnArcContour, PlacerInput{contour, &segment, orientation, f}, params);
}

bool PlaceStartOnShortArc(const AcDbPolyline* contour, const CPolySegment& segment, CWirePathParamsEx& params,
                          int orientation, double f)
{
    // The lead-in length changes only when a pass succeeds, unlike in PlaceStartOnShortLine.
    return RunPlacer(kStartOnShortArc, PlacerInput{contour, &segment, orientation, f}, params);
}
