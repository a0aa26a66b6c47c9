/*
 * Builds the first vertices of a wire path: a threading point, the entry on a line or arc segment
 * of the contour and, in modes other than 0, an oil hole at the entry. Both main builders locate
 * the segment under the cut-in point, then split: with the threading point on the contour they
 * place it themselves, otherwise they call their FromPoint partner and overwrite its first vertex.
 * Everything gathers in the CLeadIn record, whose located segment must be filled before the fit
 * tests and bulge helpers read it. Lines work from the segment's normal, arcs from centre, radius
 * and bulge.
 */
#include "wirecut/leadin.h"

#include <cmath>
#include <utility>

#include "common/containment.h"
#include "common/geomhelpers.h"
#include "host/database.h"

namespace {

// An arc flatter than this counts its sense by the sign rules below only loosely; the lead-in
// refuses it rather than turning a sliver into an almost full circle.
constexpr double kArcBulgeMin = 0.0001;
// An entry or chord end keeps at least this angle from the ends of its arc, so that no partial
// arc of the path is taken for a full turn.
constexpr double kArcEndGap = 0.0001;

// Either case of the letter counts; any other text, the empty string included, is a no.
bool IsYes(const CString& s) { return s == "Y" || s == "y"; }
bool IsInsideSide(const CString& s) { return s == "I" || s == "i"; }
bool IsOutsideSide(const CString& s) { return s == "O" || s == "o"; }

// Moves x and y of pt to distance dist from base on the ray from base through pt.
void PullToward(AcGePoint3d& pt, const AcGePoint3d& base, double dist)
{
    const AcGePoint3d moved = PolarPoint(base, GetAngle(base, pt), dist);
    pt.x = moved.x;
    pt.y = moved.y;
}

// Normal of a line segment toward the threading point's side.
double NormalAngle(double aSeg, int orientation, const CString& side)
{
    // A clockwise contour has its interior on the right of travel, a counter-clockwise one on the
    // left. So a clockwise contour with side O goes left: a segment heading 0 gives a normal of
    // pi/2. Other combinations go right.
    const bool left = (orientation == 0 && IsOutsideSide(side)) || (orientation == 1 && IsInsideSide(side));
    double an = left ? aSeg + geo::kHalfPi : aSeg - geo::kHalfPi;
    // Brings the angle back to one turn. The right-hand normal of heading 0 is -pi/2 and becomes
    // 3pi/2; a normal of 0 comes out as a full turn.
    if (an > geo::kTwoPi) {
        an -= geo::kTwoPi;
    } else if (an < 0.0001) {
        an += geo::kTwoPi;
    }
    return an;
}

// Bulge of each half of the oil-hole arc with chord w and sagitta h. A height of 0 leaves no
// arc (straight pieces through the entry); arcRule is the arc builder's test for more than half
// a circle.
double OilHalfBulge(double w, double h, bool arcRule)
{
    if (h == 0.0) return 0.0;
    // Radius from chord and sagitta, then the angle theta that the whole arc spans. With w = 2 and
    // h = 1 the radius is 1, theta is pi, and each half is a quarter circle with bulge tan(pi/8),
    // about 0.414.
    const double radius = (w * w / 4.0 + h * h) / (2.0 * h);
    double theta = 2.0 * std::atan2(w / 2.0, std::fabs(radius - h));
    // atan2 gives the smaller of the two arcs on the chord. A sagitta above the radius means the
    // larger one is wanted: w = 2, h = 2 has radius 1.25, so theta becomes 2pi - 1.85 = 4.43.
    if (arcRule ? h - radius > 0.0001 : h > radius) theta = geo::kTwoPi - theta;
    // A bulge is the tangent of a quarter of the swept angle, and each half sweeps theta / 2,
    // hence the eighth.
    return std::tan(theta / 8.0);
}

// Sense of the circle through the three points in the order given; the oil-hole code uses it to
// choose bulge signs and to order the chord ends.
bool IsClockwise(const AcGePoint3d& a, const AcGePoint3d& b, const AcGePoint3d& c)
{
    return AcGeCircArc2d(Point2dFrom3d(a), Point2dFrom3d(b), Point2dFrom3d(c)).isClockWise();
}

// The point lies on the located straight segment (its ends included).
bool FitsLine(const CLeadIn& lead, const AcGePoint3d& p)
{
    const double dx = lead.end.x - lead.start.x;
    const double dy = lead.end.y - lead.start.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    // Written as a negated test so that a NaN length is refused together with a zero one, before
    // the divisions below.
    if (!(len > 0.0) || !std::isfinite(len)) return false;
    const double px = p.x - lead.start.x;
    const double py = p.y - lead.start.y;
    // Dot and cross product over the length give the distance along the segment and the offset
    // from it. The tolerance grows with the length, so long segments are not refused for rounding.
    const double along = (px * dx + py * dy) / len;
    const double across = (px * dy - py * dx) / len;
    const double tol = 1e-9 * std::fmax(1.0, len);
    return std::isfinite(along) && std::isfinite(across) && along >= -tol && along <= len + tol &&
           std::fabs(across) <= tol;
}

// The point lies inside the located arc segment, clear of both its ends.
bool FitsArc(const CLeadIn& lead, double bulge, const AcGePoint3d& p)
{
    const double sweep = std::fabs(4.0 * std::atan(bulge));
    const double as = GetAngle(lead.center, lead.start);
    const double ap = GetAngle(lead.center, p);
    // Angle travelled from the arc's start to p in the arc's own sense, so one range test serves
    // both senses. Only the direction from the centre is tested, not p's distance from it.
    const double t = WrapAngle(bulge > 0.0 ? ap - as : as - ap, 0.0, 0.0, WrapOrder::LowerFirst);
    return std::isfinite(t) && t >= kArcEndGap && t <= sweep - kArcEndGap;
}

// Outside 0 to 1 the entry would leave its segment; NaN fails too.
bool FractionUsable(double f) { return std::isfinite(f) && f >= 0.0 && f <= 1.0; }

// Bulge of the part of the entry arc from x on to the segment's end (forward) or start
// (backward). chordEnd takes the oil hole's forward test (b >= 0.0001).
double PartialBulge(const CLeadIn& lead, const AcGePoint3d& x, bool forward, double b2, bool chordEnd)
{
    const double ax = GetAngle(lead.center, x);
    double sweep;
    if (forward) {
        const double ae = GetAngle(lead.center, lead.end);
        const bool ccw = chordEnd ? b2 >= 0.0001 : b2 > 0.0001;
        // The sweep is measured in the arc's own sense when walking to the end, and against it
        // when walking to the start, so it comes out positive once wrapped.
        sweep = ccw ? ae - ax : ax - ae;
    } else {
        const double as = GetAngle(lead.center, lead.start);
        sweep = b2 > 0.0001 ? ax - as : as - ax;
    }
    sweep = WrapAngle(sweep, 0.0001, HUGE_VAL);
    double bulge = std::tan(sweep / 4.0);
    // Walking backward reverses the sense, so the sign flips. From the middle of a
    // counter-clockwise half circle (bulge 1) the sweep is pi/2 either way: 0.414 forward, -0.414
    // backward.
    if ((forward && b2 < 0.0001) || (!forward && b2 > 0.0001)) bulge = -bulge;
    return bulge;
}

// The arc turns against the contour's own sense, so it bows into the interior and its centre lies
// on the outer side.
bool IsConcave(int orientation, double bulge)
{
    return (orientation == 0 && bulge > 0.0001) || (orientation == 1 && bulge < -0.0001);
}

double ThreadRadius(double r, double lead, const CString& side, bool concave)
{
    const bool inside = IsInsideSide(side);
    return ((inside && concave) || (!inside && !concave)) ? r + lead : r - lead;
}

// Fails on a negative index, an unreadable vertex or a non-finite value, so callers can use the
// bulge without further tests.
bool SegmentBulge(const AcDbPolyline* contour, int segIndex, double& bulge)
{
    return segIndex >= 0 && contour->getBulgeAt(static_cast<unsigned int>(segIndex), bulge) == Acad::eOk &&
           std::isfinite(bulge);
}

// Appends the apex and the two chord ends after the threading vertex the caller has already
// pushed. Nothing is pushed before both ends are known to lie on the segment.
bool AddLineOilHole(const AcDbPolyline* contour, CLeadIn& lead, const AcGePoint3d& e, double aSeg, double an,
                    bool forward, const CString& side, double w, double h)
{
    const AcGePoint3d apexPlus = PolarPoint(e, an, h);
    const AcGePoint3d apexMinus = PolarPoint(e, an, -h);
    const AcGePoint3d probe = PolarPoint(e, an, 0.05);
    // The contour itself decides the first choice of apex: a probe 0.05 along the normal is
    // classified, and any answer but 1 puts the apex on the opposite side.
    AcGePoint3d apex = ClassifyPointInPolyline(contour, probe) == 1 ? apexPlus : apexMinus;
    const AcGePoint3d p1 = PolarPoint(e, aSeg, w / 2.0);
    const AcGePoint3d p2 = PolarPoint(e, aSeg, -w / 2.0);
    if (!FitsLine(lead, p1) || !FitsLine(lead, p2)) return false;

    double b = OilHalfBulge(w, h, false);
    // The half bulge has no sense yet; the turn p2, apex, p1 supplies it. Moving the apex across
    // the chord below reverses that turn, so bulge and apex must change together.
    if (IsClockwise(p2, apex, p1)) b = -b;
    if (side == "O") {
        b = -b;
        apex = apex == apexMinus ? apexPlus : apexMinus;
    }
    if (forward) {
        // A bulge belongs to the piece that follows its vertex. The apex arcs to the chord end
        // ahead in the walk, that end carries the 0.0 of the straight rest of the segment, and the
        // last end carries the arc back to the apex. Walking backward swaps the ends and negates
        // the arcs.
        lead.vertices.push_back({apex, b});
        lead.vertices.push_back({p1, 0.0});
        lead.vertices.push_back({p2, b});
    } else {
        lead.vertices.push_back({apex, -b});
        lead.vertices.push_back({p2, 0.0});
        lead.vertices.push_back({p1, -b});
    }
    return true;
}

bool AddArcOilHole(CLeadIn& lead, const AcGePoint3d& e, double r, double bulge, bool concave, bool forward,
                   const CString& side, double w, double h)
{
    // A chord wider than the arc's circle has no ends on it.
    const double room = r * r - w * w / 4.0;
    if (!(room >= 0.0) || !std::isfinite(room)) return false;

    const double a = GetAngle(lead.center, e);
    const double at = WrapAngle(a + geo::kHalfPi, -HUGE_VAL, 0.0);
    // Distance from the centre to the chord. With r = 5 and w = 6 it is 4, and the ends lie 3 to
    // either side, on the circle since 4² + 3² = 5². The height h is therefore measured from the
    // chord, not from the entry.
    const double s = std::sqrt(room);
    const AcGePoint3d mid = PolarPoint(lead.center, a, s);
    AcGePoint3d apex = PolarPoint(mid, a, h);
    AcGePoint3d p1 = PolarPoint(mid, at, w / 2.0);
    AcGePoint3d p2 = PolarPoint(mid, at, -w / 2.0);
    double bp = OilHalfBulge(w, h, true);

    // Orders the ends so that p2 to p1 runs with the segment from start to end. This must come
    // before the sign of bp is taken, which depends on that order.
    if (IsClockwise(p2, e, p1) != IsClockwise(lead.start, e, lead.end)) std::swap(p1, p2);
    if (concave) apex = PolarPoint(mid, a, -h);
    if (IsClockwise(p2, apex, p1)) bp = -bp;
    if (side == "O") {
        bp = -bp;
        const AcGePoint3d apexMinus = PolarPoint(mid, a, -h);
        apex = apex == apexMinus ? PolarPoint(mid, a, h) : apexMinus;
    }
    if (!FitsArc(lead, bulge, p1) || !FitsArc(lead, bulge, p2)) return false;

    if (forward) {
        lead.vertices.push_back({apex, bp});
        // The rest of the entry arc is cut from the chord end, not from the entry, so its bulge
        // covers just the part from there to the segment's end.
        lead.vertices.push_back({p1, PartialBulge(lead, p1, true, bulge, true)});
        lead.vertices.push_back({p2, bp});
    } else {
        lead.vertices.push_back({apex, -bp});
        lead.vertices.push_back({p2, PartialBulge(lead, p2, false, bulge, false)});
        lead.vertices.push_back({p1, -bp});
    }
    return true;
}

}  // namespace

bool BuildLineLeadIn(const AcDbPolyline* contour, AcGePoint3d& threadPoint, const AcGePoint3d& cutInPoint,
                     int mode, int orientation, int direction, const CString& side, const CString& shiftEntry,
                     const CString& moveThreadPoint, double leadLength, double oilWidth, double oilHeight,
                     double entryFraction, CLeadIn& lead)
{
    if (contour == nullptr) return false;
    const bool onContour = threadPoint == cutInPoint;
    LocateSegmentAtPoint(contour, cutInPoint, lead);

    bool shift = IsYes(shiftEntry);
    // A threading point off the contour fixes the entry at the cut-in point, so a requested shift
    // is dropped.
    if (!onContour) {
        shift = false;
        // Before the kind test: a threading point moved here reaches the arc builder moved.
        if (IsYes(moveThreadPoint) && Distance3d(cutInPoint, threadPoint) > leadLength) {
            PullToward(threadPoint, cutInPoint, leadLength);
        }
    }
    if (lead.kind != 1) return false;

    if (!onContour) {
        if (!BuildLineLeadInFromPoint(contour, cutInPoint, mode, orientation, direction, side, leadLength, oilWidth,
                                      oilHeight, lead)) {
            return false;
        }
        // The partner put its first vertex on the normal at leadLength; the real threading point,
        // pulled nearer or not, takes its place.
        lead.vertices[0].pt = threadPoint;
        return true;
    }

    const bool forward = orientation == direction;
    const double aSeg = GetAngle(lead.start, lead.end);
    const double an = NormalAngle(aSeg, orientation, side);
    AcGePoint3d entry = threadPoint;
    if (shift) {
        // Both 0.5 and 0.0 select the middle, so a fraction of 0 does not mean a segment end.
        if (entryFraction == 0.5 || entryFraction == 0.0) {
            entry = MakePoint3d((lead.start.x + lead.end.x) / 2.0, (lead.start.y + lead.end.y) / 2.0);
        } else {
            if (!FractionUsable(entryFraction)) return false;
            const double len = Distance3d(lead.start, lead.end);
            // The fraction is the share of the segment still ahead in the walk. On a length of 10
            // with 0.2, the entry lies 8 from the start going forward and 2 going backward, which
            // leaves 2 to cut either way.
            entry = PolarPoint(lead.start, aSeg, forward ? len * (1.0 - entryFraction) : len * entryFraction);
        }
    }
    if (!FitsLine(lead, entry)) return false;

    lead.entryPoint = entry;
    lead.vertices.push_back({PolarPoint(entry, an, leadLength), 0.0});
    if (mode == 0) {
        lead.vertices.push_back({entry, 0.0});
        return true;
    }
    if (!AddLineOilHole(contour, lead, entry, aSeg, an, forward, side, oilWidth, oilHeight)) {
        // The threading vertex is already in the list; clearing it keeps a refused lead-in from
        // looking like a short one.
        lead.vertices.clear();
        return false;
    }
    return true;
}

bool BuildLineLeadInFromPoint(const AcDbPolyline* contour, const AcGePoint3d& cutInPoint, int mode,
                              int orientation, int direction, const CString& side, double leadLength,
                              double oilWidth, double oilHeight, CLeadIn& lead)
{
    if (contour == nullptr) return false;
    LocateSegmentAtPoint(contour, cutInPoint, lead);
    if (lead.kind != 1) return false;

    const bool forward = orientation == direction;
    const double aSeg = GetAngle(lead.start, lead.end);
    const double an = NormalAngle(aSeg, orientation, side);
    lead.entryPoint = cutInPoint;
    lead.vertices.clear();
    lead.vertices.push_back({PolarPoint(cutInPoint, an, leadLength), 0.0});
    if (mode == 0) {
        lead.vertices.push_back({cutInPoint, 0.0});
        return true;
    }
    if (!AddLineOilHole(contour, lead, cutInPoint, aSeg, an, forward, side, oilWidth, oilHeight)) {
        lead.vertices.clear();
        return false;
    }
    return true;
}

bool BuildArcLeadIn(const AcDbPolyline* contour, AcGePoint3d& threadPoint, const AcGePoint3d& cutInPoint,
                    int mode, int orientation, int direction, const CString& side, const CString& shiftEntry,
                    const CString& moveThreadPoint, double leadLength, double oilWidth, double oilHeight,
                    double entryFraction, const CString& arcLeadFlag, CLeadIn& lead)
{
    if (contour == nullptr) return false;
    const bool onContour = threadPoint == cutInPoint;
    LocateSegmentAtPoint(contour, cutInPoint, lead);
    const double r = Distance3d(lead.center, lead.end);
    // Keeps a threading point placed toward the centre from passing it: with r = 3 and a lead of
    // 5, the lead becomes 3 and the point lands on the centre.
    if (leadLength > r && arcLeadFlag == "Y") leadLength = r;

    bool shift = IsYes(shiftEntry);
    if (!onContour) {
        shift = false;
        const double dist = Distance3d(cutInPoint, threadPoint);
        if (IsYes(moveThreadPoint)) {
            if (dist > leadLength) PullToward(threadPoint, cutInPoint, leadLength);
        } else if (arcLeadFlag == "Y") {
            if (dist > r) PullToward(threadPoint, cutInPoint, r);
            // For a point off the contour, leadLength now affects nothing but the partner's first
            // vertex, which is overwritten below.
            leadLength = r;
        }
    }
    if (lead.kind != 2) return false;
    double bulge = 0.0;
    if (!SegmentBulge(contour, lead.segIndex, bulge) || std::fabs(bulge) <= kArcBulgeMin) return false;

    if (!onContour) {
        if (!BuildArcLeadInFromPoint(contour, cutInPoint, mode, orientation, direction, side, leadLength, oilWidth,
                                     oilHeight, lead)) {
            return false;
        }
        lead.vertices[0].pt = threadPoint;
        return true;
    }

    const bool forward = orientation == direction;
    const bool concave = IsConcave(orientation, bulge);
    const double rr = ThreadRadius(r, leadLength, side, concave);
    AcGePoint3d entry = threadPoint;
    double a = 0.0;
    if (shift) {
        const double as = GetAngle(lead.center, lead.start);
        const double ae = GetAngle(lead.center, lead.end);
        if (entryFraction == 0.5 || entryFraction == 0.0) {
            // d is the counter-clockwise angle from start to end, so its half is the middle of a
            // counter-clockwise arc. A clockwise arc has its middle opposite: from 90 to 0 degrees
            // d is 270, the half gives 225, and adding 180 gives 405, that is 45.
            double d = ae - as;
            if (d < 0.0001) d += geo::kTwoPi;
            a = as + d / 2.0;
            if (a - geo::kTwoPi > -0.0001) a -= geo::kTwoPi;
            if (bulge < -0.0001) a += geo::kPi;
        } else {
            if (!FractionUsable(entryFraction)) return false;
            const double len = std::fabs(4.0 * std::atan(bulge)) * r;
            const double s = bulge < -0.0001 ? -1.0 : 1.0;
            // len / r is the arc's sweep, and s walks it in the arc's sense from the start.
            a = as + s * len * (forward ? 1.0 - entryFraction : entryFraction) / r;
        }
        a = WrapAngle(a, -0.0001, 0.0001, WrapOrder::LowerFirst);
        entry = PolarPoint(lead.center, a, r);
    } else {
        a = GetAngle(lead.center, entry);
    }
    if (!FitsArc(lead, bulge, entry)) return false;

    lead.entryPoint = entry;
    lead.vertices.push_back({PolarPoint(lead.center, a, rr), 0.0});
    if (mode == 0) {
        lead.vertices.push_back({entry, PartialBulge(lead, entry, forward, bulge, false)});
        return true;
    }
    if (!AddArcOilHole(lead, entry, r, bulge, concave, forward, side, oilWidth, oilHeight)) {
        lead.vertices.clear();
        return false;
    }
    return true;
}

bool BuildArcLeadInFromPoint(const AcDbPolyline* contour, const AcGePoint3d& cutInPoint, int mode,
                             int orientation, int direction, const CString& side, double leadLength,
                             double oilWidth, double oilHeight, CLeadIn& lead)
{
    if (contour == nullptr) return false;
    LocateSegmentAtPoint(contour, cutInPoint, lead);
    if (lead.kind != 2) return false;
    double bulge = 0.0;
    if (!SegmentBulge(contour, lead.segIndex, bulge) || std::fabs(bulge) <= kArcBulgeMin) return false;
    // Tested before the record's entry and vertices are touched. The circle's angle alone cannot
    // tell the contour's arc from the rest of the circle.
    if (!FitsArc(lead, bulge, cutInPoint)) return false;

    const double r = Distance3d(lead.center, lead.end);
    const bool forward = orientation == direction;
    const bool concave = IsConcave(orientation, bulge);
    const double rr = ThreadRadius(r, leadLength, side, concave);
    const double a = GetAngle(lead.center, cutInPoint);
    lead.entryPoint = cutInPoint;
    lead.vertices.clear();
    lead.vertices.push_back({PolarPoint(lead.center, a, rr), 0.0});
    if (mode == 0) {
        // The entry vertex carries the bulge of the arc still to be cut from it, toward the
        // segment's end or start according to the walk.
        lead.vertices.push_back({cutInPoint, PartialBulge(lead, cutInPoint, forward, bulge, false)});
        return true;
    }
    if (!AddArcOilHole(lead, cutInPoint, r, bulge, concave, forward, side, oilWidth, oilHeight)) {
        lead.vertices.clear();
        return false;
    }
    return true;
}
