/*
 * Chooses where the wire is threaded and where it enters a contour. Segments are collected in
 * vertex order, split into lines and arcs sorted longest first, and turned into candidates: a
 * cut-in point on the segment with a thread point in front of it. An inside search passes the
 * candidates through ranked rules and turns to the placers only when no rule gives one; an outside
 * cut takes its point straight from the longest segment. FindCutInPoint works the other way, from
 * a given thread point to a foot on the contour. Results go into the parameter record.
 */
#include "wirecut/threadpointfinder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "common/containment.h"
#include "common/geomhelpers.h"
#include "host/database.h"
#include "wirecut/threadpointgeom.h"
#include "wirecut/threadpointplacers.h"
#include "wirecut/wirepathbuilder.h"

using threadpoint::Ray;

namespace {

bool IsLine(const CPolySegment& seg) { return seg.segType == AcDbPolyline::kLine; }
bool IsArc(const CPolySegment& seg) { return seg.segType == AcDbPolyline::kArc; }

// Room in front of a cut-in point: half the nearest crossing of the probe from 0.05 to 2L, or
// L when nothing but (at most) the far end is met; never below leastDistance.
double HoleDistance(const AcDbPolyline* contour, const Ray& ray, double lead, double leastDistance)
{
    double m = 0.0;
    const int crossings = threadpoint::Probe(contour, ray, 0.05, 2.0 * lead, 2.0 * lead, m);
    if (crossings == 0) return lead;
    if (crossings == 1 && std::fabs(m - 2.0 * lead) < 0.0001) return lead;
    // With lead 3 the probe reaches 6. A wall at 4 gives 2; a wall at 0.3 gives 0.15, which a
    // leastDistance of 0.2 raises to 0.2.
    const double h = std::fmin(m, 2.0 * lead) / 2.0;
    return h < leastDistance ? leastDistance : h;
}

// Called only once a position has passed the clearance test, so a maker that fails leaves the
// candidate as it was.
void Accept(CStartCandidate& candidate, const CPolySegment& seg, double h, const AcGePoint3d& thread,
            const AcGePoint3d& cutIn)
{
    candidate.segment = seg;
    candidate.holeDistance = h;
    candidate.threadPoint = thread;
    candidate.cutInPoint = cutIn;
}

// For a line longer than minSegmentLength, Plain wants the cut-in point clear of both ends and
// NearCorner wants it close to both. Shorter lines pass either rule unchecked.
enum class LineRule { Plain, NearCorner };

// Tries the fraction f from one end and then from the other. At each point the probed distance
// comes first, then smaller fixed ones, and the first thread point clear of the contour wins.
bool MakeLineCandidate(LineRule rule, const AcDbPolyline* contour, const CPolySegment& seg,
                       CStartCandidate& candidate, const CWirePathParamsEx& params, int orientation, double f,
                       double d0)
{
    if (contour == nullptr || !IsLine(seg)) return false;
    const double len = seg.length;
    const double halfC = params.cornerClearance / 2.0;
    if (len > params.minSegmentLength) {
        // With f 0.5, cornerClearance 1.2 and a line of 2.5, both parts are 1.25 against 0.6:
        // Plain goes on, NearCorner gives up.
        const bool clearOfCorners = f * len > halfC && (1.0 - f) * len > halfC;
        const bool nearCorners = f * len <= halfC && (1.0 - f) * len <= halfC;
        if (rule == LineRule::Plain ? !clearOfCorners : !nearCorners) return false;
    }
    const double a = GetAngle(seg.start, seg.end);
    const bool fromEnd = static_cast<double>(orientation) == params.direction;
    for (int pass = 1; pass <= 2; ++pass) {
        // True in the first pass when fromEnd holds and in the second when it does not, so the two
        // passes cover both ends, the preferred one first.
        const bool endRule = (pass == 1) == fromEnd;
        const AcGePoint3d p = endRule ? PolarPoint(seg.end, a, -f * len) : PolarPoint(seg.start, a, f * len);
        const Ray ray = threadpoint::NormalRay(seg, p, orientation);
        double h = HoleDistance(contour, ray, params.leadLength, d0);
        AcGePoint3d t = ray.At(h);
        if (IsClearOfContour(contour, t, p)) {
            Accept(candidate, seg, h, t, p);
            return true;
        }
        if (h > d0) {
            // Sorted downward so that the roomiest clear position wins. For a line of 3, d0 0.2
            // and a probed 1.2, the order is 1.5, 1.0, 0.75, 0.5, 0.2, and 1.5 is passed over.
            std::array<double, 5> tries{len / 2.0, 1.0, 0.75, 0.5, d0};
            std::stable_sort(tries.begin(), tries.end(), std::greater<double>());
            for (double d : tries) {
                // The distance drops with each try, so duplicates and larger values are skipped
                // without another clearance test.
                if (!(d < h)) continue;
                h = d;
                t = ray.At(h);
                if (IsClearOfContour(contour, t, p)) {
                    Accept(candidate, seg, h, t, p);
                    return true;
                }
            }
        }
        // At one half both ends give the same point, and a second pass would repeat the first.
        if (f == 0.5) break;
    }
    return false;
}

// True when the cut-in point stays at least C / 2 from both ends of its segment.
bool CornersClear(const CStartCandidate& c, double halfC)
{
    return Distance3d(c.cutInPoint, c.segment.start) >= halfC && Distance3d(c.segment.end, c.cutInPoint) >= halfC;
}

// Returns a pointer into the list, or null. The list must outlive the result and stay unchanged,
// which is why TakeRankedCandidate declares snc outside the block that fills it.
template <typename Pred>
const CStartCandidate* FirstWhere(const std::vector<CStartCandidate>& list, Pred pred)
{
    for (const CStartCandidate& c : list)
        if (pred(c)) return &c;
    return nullptr;
}

// The caller's lead length is replaced by the distance at which the chosen candidate was found
// clear.
void Take(const CStartCandidate& c, CWirePathParamsEx& params)
{
    params.leadLength = c.holeDistance;
    params.threadPoint = c.threadPoint;
    params.cutInPoint = c.cutInPoint;
}

// Takes the longest line, or the longest arc when there are no lines, without any clearance test.
// The thread point and the cut-in point are the same, and the lead length is left alone. With both
// lists empty it fails and the record stays untouched.
bool OutsideCut(const std::vector<CPolySegment>& lines, const std::vector<CPolySegment>& arcs,
                const AcDbPolyline* contour, int orientation, CWirePathParamsEx& params)
{
    const double f = params.cutInFraction;
    AcGePoint3d p;
    if (!lines.empty()) {
        const CPolySegment& seg = lines.front();
        const double a = GetAngle(seg.start, seg.end);
        // For f 0.25 and a length of 8 the point lies 2 from the start or, when orientation equals
        // direction, 2 from the end.
        p = static_cast<double>(orientation) != params.direction ? PolarPoint(seg.start, a, f * seg.length)
                                                                 : PolarPoint(seg.end, a, -f * seg.length);
    } else if (!arcs.empty()) {
        const CPolySegment& seg = arcs.front();
        p = threadpoint::ArcPointAt(seg, threadpoint::ArcPositionAngle(seg, threadpoint::ArcSign(contour, seg), f));
    } else {
        return false;
    }
    params.threadPoint = params.cutInPoint = p;
    return true;
}

// The ranked candidates, rules A to G; true with the record written when one rule has one.
bool TakeRankedCandidate(const AcDbPolyline* contour, const std::vector<CPolySegment>& lines,
                         const std::vector<CPolySegment>& arcs, int orientation, CWirePathParamsEx& params)
{
    const double f = params.cutInFraction;
    const double s = params.minSegmentLength;
    const double halfC = params.cornerClearance / 2.0;

    std::vector<CStartCandidate> lineCandidates, arcCandidates;
    for (const CPolySegment& seg : lines) {
        CStartCandidate c;
        if (MakeLineStartCandidate(contour, seg, c, params, orientation, f, 0.2)) lineCandidates.push_back(c);
    }
    for (const CPolySegment& seg : arcs) {
        CStartCandidate c;
        if (MakeArcStartCandidate(contour, seg, c, params, orientation, f, 0.5)) arcCandidates.push_back(c);
    }
    std::vector<CStartCandidate> sl, sa;
    SortStartCandidates(lineCandidates, sl);
    SortStartCandidates(arcCandidates, sa);

    // Doubled because HoleDistance halves the reach it finds. With minSegmentLength 2.0, a hole
    // distance of 1.0 fails and 1.1 passes.
    const auto roomy = [s](const CStartCandidate& c) { return 2.0 * c.holeDistance > s; };
    const auto roomyClear = [&](const CStartCandidate& c) { return roomy(c) && CornersClear(c, halfC); };
    // Each rule runs only while this is still null. A and C put the same test to the lines; A
    // needs the longest line to exceed minLongestLine, and when it does not, the arcs get their
    // turn in B before the lines do in C.
    const CStartCandidate* found = nullptr;

    // A
    if (!lines.empty() && lines.front().length > params.minLongestLine && !sl.empty())
        found = FirstWhere(sl, roomyClear);
    // B
    if (found == nullptr) {
        // Corner room is taken here as a share of the arc's length, not as the straight distance
        // that CornersClear measures.
        found = FirstWhere(sa, [&](const CStartCandidate& c) {
            const double len = c.segment.length;
            return roomy(c) && f * len > halfC && (1.0 - f) * len > halfC && len >= params.minLongestLine;
        });
    }
    // C
    if (found == nullptr) found = FirstWhere(sl, roomyClear);
    // D
    std::vector<CStartCandidate> nearCorner, snc;
    // Meant for lines too short to keep the full corner clearance. With minSegmentLength 1,
    // cornerClearance 3 and f 0.5, a line of 2 has 1.0 on each side: within the 1.5 that counts as
    // near a corner, yet at least the 0.5 asked for below. It is taken if it is also roomy.
    if (found == nullptr && !sl.empty() && s < params.cornerClearance) {
        for (const CPolySegment& seg : lines) {
            CStartCandidate c;
            if (MakeLineStartCandidateNearCorner(contour, seg, c, params, orientation, f, 0.2)) nearCorner.push_back(c);
        }
        SortStartCandidates(nearCorner, snc);
        found = FirstWhere(snc, [&](const CStartCandidate& c) {
            const double len = c.segment.length;
            return roomy(c) && f * len >= s / 2.0 && (1.0 - f) * len >= s / 2.0;
        });
    }
    // E, F, G
    if (found == nullptr) found = FirstWhere(sl, [s](const CStartCandidate& c) {
        return threadpoint::Chord(c.segment) <= s && c.segment.length >= 0.3;
    });
    if (found == nullptr)
        found = FirstWhere(sl, [s](const CStartCandidate& c) { return threadpoint::Chord(c.segment) <= s; });
    if (found == nullptr)
        found = FirstWhere(sa, [s](const CStartCandidate& c) { return c.segment.length <= s; });

    if (found == nullptr) return false;
    Take(*found, params);
    return true;
}

// Both any_of and the || chain stop at the first success, so each placer works through its
// segments longest first, and a later step runs only after all earlier ones have failed on every
// segment.
bool TryPlacers(const AcDbPolyline* contour, const std::vector<CPolySegment>& lines,
                const std::vector<CPolySegment>& arcs, int o, CWirePathParamsEx& params)
{
    const double f = params.cutInFraction;
    // PlaceHoleOnLine and PlaceHoleOnLineProbe run with this radius first and come round again
    // later with 0.5 in its place.
    const double rho = params.clearanceRadius;
    const double longest = lines.empty() ? 0.0 : lines.front().length;
    const auto eachLine = [&](auto place) {
        return std::any_of(lines.begin(), lines.end(), [&](const CPolySegment& seg) { return place(seg); });
    };
    const auto eachArc = [&](auto place) {
        return std::any_of(arcs.begin(), arcs.end(), [&](const CPolySegment& seg) { return place(seg); });
    };
    // The order matters: the last step runs with the lead-in length that a failed
    // PlaceStartOnShortLine may have left in the record.
    return eachLine([&](const CPolySegment& seg) { return PlaceHoleOnLine(contour, longest, seg, params, o, rho, f); }) ||
           eachLine([&](const CPolySegment& seg) { return PlaceHoleOnLineProbe(contour, 1.0, seg, params, o, rho, f); }) ||
           eachLine([&](const CPolySegment& seg) { return PlaceHoleOnLineThirds(contour, seg, params, o, f); }) ||
           eachArc([&](const CPolySegment& seg) { return PlaceHoleOnArc(contour, seg, params, o, f); }) ||
           eachLine([&](const CPolySegment& seg) { return PlaceHoleOnLine(contour, longest, seg, params, o, 0.5, f); }) ||
           eachLine([&](const CPolySegment& seg) { return PlaceHoleOnLineProbe(contour, 1.8, seg, params, o, 0.5, f); }) ||
           eachLine([&](const CPolySegment& seg) { return PlaceStartOnShortLine(contour, seg, params, o, f); }) ||
           eachArc([&](const CPolySegment& seg) { return PlaceStartOnArcContour(contour, seg, params, o, f); }) ||
           eachArc([&](const CPolySegment& seg) { return PlaceStartOnShortArc(contour, seg, params, o, f); }) ||
           eachLine([&](const CPolySegment& seg) { return PlaceHoleOnLineThirds(contour, seg, params, o, f); });
}

// Where the line through the arc's centre toward T (or, with T at the centre, across the
// chord's bisector) meets the arc: the later of two crossings along that line.
bool ArcFoot(const CPolySegment& seg, const AcGePoint3d& t, AcGePoint3d& foot)
{
    const AcGePoint3d centre = seg.arc.center();
    const double r = seg.arc.radius();
    AcGePoint3d base = centre;
    double dir = 0.0;
    // This close to the centre the direction to T would be mere rounding noise, so the chord
    // supplies one instead.
    if (centre.isEqualTo(t, AcGeTol(0.001, AcGeContext::gTol.equalVector()))) {
        base = t;
        dir = WrapAngle(GetAngle(seg.arc.startPoint(), seg.arc.endPoint()) + geo::kHalfPi, -HUGE_VAL, 0.0);
    } else {
        dir = GetAngle(centre, t);
    }
    // Runs from the side away from T to T's side and overshoots the circle by 1 at both ends, so
    // no crossing is lost at the segment's ends.
    const AcGeLineSeg3d line(PolarPoint(base, dir, -(r + 1.0)), PolarPoint(base, dir, r + 1.0));
    int count = 0;
    AcGePoint3d p1, p2;
    line.intersectWith(seg.arc, count, p1, p2);
    // The line can pass through the circle where the arc does not reach; FindCutInPoint then
    // leaves this arc out.
    if (count == 0) return false;
    foot = count == 2 ? p2 : p1;
    return true;
}

}  // namespace

// Adds one entry per vertex, the last one leading back to the first vertex. The vector is appended
// to, not cleared, so callers pass an empty one.
void CollectPolySegments(const AcDbPolyline* contour, std::vector<CPolySegment>& segments)
{
    if (contour == nullptr) return;
    const int n = static_cast<int>(contour->numVerts());
    for (int i = 0; i < n; ++i) {
        CPolySegment seg;
        const unsigned ui = static_cast<unsigned>(i);
        seg.index = i;
        // Neighbours wrap round: with four vertices, segment 3 has next 0 and segment 0 has prev
        // 3.
        seg.next = i + 1 < n ? i + 1 : 0;
        seg.prev = i > 0 ? i - 1 : n - 1;
        contour->getPointAt(ui, seg.start);
        contour->getPointAt(static_cast<unsigned>(seg.next), seg.end);
        seg.segType = static_cast<int>(contour->segType(ui));
        if (seg.segType == AcDbPolyline::kLine) {
            seg.length = Distance3d(seg.start, seg.end);
        } else if (seg.segType == AcDbPolyline::kArc) {
            contour->getArcSegAt(ui, seg.arc);
            const AcGePoint3d c = seg.arc.center();
            const double as = GetAngle(c, seg.arc.startPoint());
            const double ae = GetAngle(c, seg.arc.endPoint());
            // An upward normal means the arc runs counter-clockwise. In degrees, from 350 to 10
            // that way gives -340, and adding a full turn gives the true sweep of 20.
            double swept = seg.arc.normal().z > 0.0 ? ae - as : as - ae;
            if (swept < 0.0) swept += geo::kTwoPi;
            seg.length = seg.arc.radius() * swept;
        }
        segments.push_back(seg);
    }
}

// Inserts each segment at its sorted place, because later code takes front() as the longest.
// Lengths 5, 8, 5 in vertex order come out as 8, the second 5, the first 5. Segments that are
// neither line nor arc are dropped.
void SplitSegmentsByType(const std::vector<CPolySegment>& segments, std::vector<CPolySegment>& lines,
                         std::vector<CPolySegment>& arcs)
{
    lines.clear();
    arcs.clear();
    for (const CPolySegment& seg : segments) {
        std::vector<CPolySegment>* list = IsLine(seg) ? &lines : IsArc(seg) ? &arcs : nullptr;
        if (list == nullptr) continue;
        // Before the first that is not longer: among equal lengths the later vertex comes first.
        auto at = std::find_if(list->begin(), list->end(),
                               [&](const CPolySegment& other) { return !(other.length > seg.length); });
        list->insert(at, seg);
    }
}

bool MakeLineStartCandidate(const AcDbPolyline* contour, const CPolySegment& segment, CStartCandidate& candidate,
                            const CWirePathParamsEx& params, int orientation, double f, double leastDistance)
{
    return MakeLineCandidate(LineRule::Plain, contour, segment, candidate, params, orientation, f, leastDistance);
}

bool MakeLineStartCandidateNearCorner(const AcDbPolyline* contour, const CPolySegment& segment,
                                      CStartCandidate& candidate, const CWirePathParamsEx& params, int orientation,
                                      double f, double leastDistance)
{
    return MakeLineCandidate(LineRule::NearCorner, contour, segment, candidate, params, orientation, f,
                             leastDistance);
}

// Arc counterpart of the line search: tries f and then 1 - f along the arc, each with up to three
// distances. Arcs with a radius below minSegmentLength are refused outright.
bool MakeArcStartCandidate(const AcDbPolyline* contour, const CPolySegment& segment, CStartCandidate& candidate,
                           const CWirePathParamsEx& params, int orientation, double f, double leastDistance)
{
    const double s = params.minSegmentLength;
    if (contour == nullptr || !IsArc(segment) || segment.arc.radius() < s) return false;
    const double d0 = leastDistance;
    const double chord = threadpoint::Chord(segment);
    const int sign = threadpoint::ArcSign(contour, segment);
    for (int pass = 1; pass <= 2; ++pass) {
        const double b = threadpoint::ArcPositionAngle(segment, sign, pass == 1 ? f : 1.0 - f);
        const AcGePoint3d p = threadpoint::ArcPointAt(segment, b);
        const Ray ray = threadpoint::RadialRay(contour, segment, p, b, orientation);
        double h = HoleDistance(contour, ray, params.leadLength, d0);
        // For a short arc half the chord replaces the probed distance. The retry below then cannot
        // run, since half the chord is no longer less than h.
        if (chord <= s) h = chord / 2.0;
        AcGePoint3d t = ray.At(h);
        if (IsClearOfContour(contour, t, p)) {
            Accept(candidate, segment, h, t, p);
            return true;
        }
        if (chord / 2.0 < h) {
            // With chord 3, a probed distance of 2 and d0 0.5, the distances tried are 2, 1.5 and
            // 0.5.
            h = std::fmax(chord / 2.0, d0);
            t = ray.At(h);
            if (IsClearOfContour(contour, t, p)) {
                Accept(candidate, segment, h, t, p);
                return true;
            }
            if (h > d0) {
                h = d0;
                t = ray.At(h);
                if (IsClearOfContour(contour, t, p)) {
                    Accept(candidate, segment, h, t, p);
                    return true;
                }
            }
        }
        if (f == 0.5) break;
    }
    return false;
}

// Largest hole distance first, so FirstWhere finds the roomiest candidate that meets a rule. Equal
// distances go by length, longest first. When the lengths are equal too, a later line goes ahead
// of the earlier one, while a later arc goes behind it.
void SortStartCandidates(const std::vector<CStartCandidate>& source, std::vector<CStartCandidate>& destination)
{
    destination.clear();
    for (const CStartCandidate& c : source) {
        const bool onLine = IsLine(c.segment);
        auto at = std::find_if(destination.begin(), destination.end(), [&](const CStartCandidate& d) {
            if (d.holeDistance < c.holeDistance) return true;
            if (d.holeDistance != c.holeDistance) return false;
            return onLine ? !(d.segment.length > c.segment.length) : d.segment.length < c.segment.length;
        });
        destination.insert(at, c);
    }
}

// Nearest first. The strict comparison keeps equal distances in source order, and FindCutInPoint
// relies on front() being the nearest.
void SortCutInCandidates(const std::vector<CCutInCandidate>& source, std::vector<CCutInCandidate>& destination)
{
    destination.clear();
    for (const CCutInCandidate& c : source) {
        auto at = std::find_if(destination.begin(), destination.end(),
                               [&](const CCutInCandidate& d) { return d.distance > c.distance; });
        destination.insert(at, c);
    }
}

// Fails when the contour has no usable orientation. After any other failure the record may be
// changed already, because the placers work on it directly, so a caller should pass a copy it can
// throw away.
bool FindThreadingPoint(const AcDbPolyline* contour, CWirePathParamsEx& params)
{
    if (contour == nullptr) return false;
    const int o = GetPolylineDirection(contour);
    if (o < 0) return false;
    std::vector<CPolySegment> all, lines, arcs;
    CollectPolySegments(contour, all);
    SplitSegmentsByType(all, lines, arcs);
    if (params.side == "O") return OutsideCut(lines, arcs, contour, o, params);
    return TakeRankedCandidate(contour, lines, arcs, o, params) || TryPlacers(contour, lines, arcs, o, params);
}

// Projects the thread point onto each line and arc, then chooses in three steps: the nearest foot
// well clear of both corners, else a short segment among those tied for nearest, else simply the
// nearest.
bool FindCutInPoint(const AcDbPolyline* contour, const AcGePoint3d& threadPoint, CWirePathParamsEx& params)
{
    if (contour == nullptr) return false;
    std::vector<CPolySegment> segments;
    CollectPolySegments(contour, segments);
    std::vector<CCutInCandidate> candidates;
    for (const CPolySegment& seg : segments) {
        AcGePoint3d foot;
        double penalty = 0.0;
        if (IsLine(seg)) {
            AcDbLine line(seg.start, seg.end);
            // The line is not extended, so a thread point lying beyond an end gives that end as
            // its foot, and the test for end points below drops it.
            if (line.getClosestPointTo(threadPoint, foot) != Acad::eOk) continue;
        } else if (IsArc(seg)) {
            if (!ArcFoot(seg, threadPoint, foot)) continue;
            penalty = params.arcPenalty;
        } else {
            continue;
        }
        if (foot == seg.start || foot == seg.end) continue;
        CCutInCandidate c;
        c.segment = seg;
        c.distance = Distance3d(foot, threadPoint) + penalty;
        c.footPoint = foot;
        candidates.push_back(c);
    }
    if (candidates.empty()) return false;

    std::vector<CCutInCandidate> sorted;
    SortCutInCandidates(candidates, sorted);
    const double halfC = params.cornerClearance / 2.0;
    const CCutInCandidate* chosen = nullptr;
    for (const CCutInCandidate& c : sorted) {
        if (Distance3d(c.footPoint, c.segment.start) > halfC && Distance3d(c.footPoint, c.segment.end) > halfC) {
            chosen = &c;
            break;
        }
    }
    if (chosen == nullptr) {
        for (const CCutInCandidate& c : sorted) {
            // The list is sorted, so the first differing distance ends the tie.
            if (c.distance != sorted.front().distance) break;
            if (threadpoint::Chord(c.segment) <= params.minSegmentLength) {
                chosen = &c;
                break;
            }
        }
    }
    // There is at least one candidate here, so this last choice always exists, even when its foot
    // lies close to a corner.
    if (chosen == nullptr) chosen = &sorted.front();
    // The record is written only from here on, so a failed call leaves it unchanged.
    params.threadPoint = threadPoint;
    params.cutInPoint = chosen->footPoint;
    params.moveThreadPoint = "N";
    return true;
}
