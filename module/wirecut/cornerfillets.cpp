/*
 * Rounds one corner of a closed polyline by finding a circle that touches both neighbouring
 * segments and replacing the corner with its two touch points. The fillet bulge and the bulges of
 * the shortened arcs are worked out before anything is written. Each successful fillet then goes
 * both to the result and to the working copy, and the walker is attached again so that the next
 * corner reads the changed ring. A corner that cannot be rounded is copied as it stands, while a
 * tangent joint is reported with both polylines untouched.
 */
#include "wirecut/cornerfillets.h"

#include <cmath>
#include <memory>

#include "common/containment.h"
#include "common/geomhelpers.h"
#include "host/database.h"
#include "host/dbentity.h"

namespace {

// Subtract 2 pi while x - 2 pi > -margin, then add 2 pi while x <= -margin.
double NormaliseWithMargin(double x, double margin)
{
    // The result lies above -margin and at most 2 pi - margin, so rounding noise around a zero
    // angle does not become a full turn. With margin 0.0001, 6.28315 comes back as about
    // -0.000035.
    return WrapAngle(x, -margin, -margin, WrapOrder::LowerFirst, true);
}

// z is not tested because only x and y are passed on to the polylines.
bool Finite(const AcGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// A radius a fillet can be built with: 0 (the caller's "keep sharp") or a positive finite value.
// Anything else would halve for ever or offset to the wrong side.
bool UsableRadius(double rho) { return std::isfinite(rho) && rho >= 0.0; }

bool IsCcw(const AcGeCircArc3d& arc) { return arc.normal().z > 0.0; }

// The arc from start through mid to end turns clockwise.
bool RunsClockwise(const AcGePoint3d& start, const AcGePoint3d& mid, const AcGePoint3d& end)
{
    return AcGeCircArc3d(start, mid, end).isClockWise();
}

void AppendVertex(AcDbPolyline* pl, const AcGePoint3d& pt, double bulge, double startWidth, double endWidth)
{
    // The count is taken before the insertion, so it is also the index of the new vertex when the
    // widths are set.
    const unsigned int at = pl->numVerts();
    pl->addVertexAt(at, AcGePoint2d(pt.x, pt.y), bulge, -1.0, -1.0);
    pl->setWidthsAt(at, startWidth, endWidth);
}

void SetLastResultBulge(AcDbPolyline* result, double bulge)
{
    // A corner at vertex 0 has no result vertex before it yet; the working copy carries the
    // trimmed arc to the end of the walk instead.
    if (result->numVerts() == 0) return;
    result->setBulgeAt(result->numVerts() - 1, bulge);
}

void Widths(const AcDbPolyline* pl, int i, double& startWidth, double& endWidth)
{
    startWidth = 0.0;
    endWidth = 0.0;
    pl->getWidthsAt(static_cast<unsigned int>(i), startWidth, endWidth);
}

// Offsets an arc in its own plane; null when nothing (or more than an arc) comes back.
std::unique_ptr<AcGeCircArc3d> OffsetArc(const AcGeCircArc3d& arc, double distance)
{
    AcGeVoidPointerArray curves;
    arc.getTrimmedOffset(distance, arc.normal(), curves);
    std::unique_ptr<AcGeCircArc3d> out;
    for (int k = 0; k < curves.length(); ++k) {
        auto* curve = static_cast<AcGeCurve3d*>(curves[k]);
        // The returned curves belong to this function. The first circular arc passes to the caller
        // and every other curve is deleted here.
        if (!out && curve->type() == AcGe::kCircArc3d)
            out.reset(static_cast<AcGeCircArc3d*>(curve));
        else
            delete curve;
    }
    return out;
}

// The intersection of two arcs nearer to the corner, the first on a tie.
bool MeetNearCorner(const AcGeCircArc3d& a, const AcGeCircArc3d& b, const AcGePoint3d& corner, AcGePoint3d& out)
{
    int intn = 0;
    AcGePoint3d p1, p2;
    if (!a.intersectWith(b, intn, p1, p2) || intn < 1) return false;
    out = (intn == 2 && p2.distanceTo(corner) < p1.distanceTo(corner)) ? p2 : p1;
    return true;
}

}  // namespace

// The bulge copied here can still change: if the next corner trims the arc that leaves this
// vertex, SetLastResultBulge overwrites it.
void CopyCornerVertex(CCornerFilletRun& run, int i)
{
    AcGePoint3d pt = run.walker->PointAt(i);
    double bulge = 0.0;
    run.work->getBulgeAt(static_cast<unsigned int>(i), bulge);
    double sw = 0.0, ew = 0.0;
    Widths(run.work, i, sw, ew);
    AppendVertex(run.result, pt, bulge, sw, ew);
}

// Tries the wanted radius first and halves it until the fillet touches both the arc and the line
// within their ends. The polylines are written only after that search and the finite check, so
// each early exit can still copy the corner unchanged.
CornerFilletAnswer FilletLineArcCorner(CCornerFilletRun& run, int& i, int cornerCode)
{
    const CPStrParams& params = *run.params;
    const bool arcOut = cornerCode == 12;
    const int prev = run.walker->PrevIndex(i);
    const int next = run.walker->NextIndex(i);
    const AcGePoint3d vi = run.walker->PointAt(i);
    const AcGePoint3d q = run.walker->PointAt(arcOut ? prev : next);
    const AcGePoint3d arcEnd = run.walker->PointAt(arcOut ? next : prev);

    AcGeCircArc3d arc;
    // A segment's data sits at its start vertex, so the arc is read at i when it leaves the corner
    // and at prev when it arrives.
    if (run.work->getArcSegAt(static_cast<unsigned int>(arcOut ? i : prev), arc) != Acad::eOk) {
        CopyCornerVertex(run, i);
        return CornerFilletAnswer::Done;
    }
    const AcGeLineSeg3d side(vi, q);
    const double lineAngle = GetAngle(vi, q);

    if (IsArcTangentToLineTol(arc, side, params.tangencyTolerance)) return CornerFilletAnswer::Tangent;

    const AcGePoint3d c = arc.center();
    const double r = arc.radius();
    const AcGePoint3d beyond = PolarPoint(vi, GetAngle(q, vi), 0.05);
    double rho = 0.0;
    // The probe lies 0.05 past the corner on the line's extension. A non-zero answer selects the
    // convex radius, 0 the concave one.
    if (ClassifyPointInPolyline(run.work, beyond) != 0) {
        rho = params.convexRadius;
        // The corner is listed before the arc radius is compared with the threshold, so a small
        // arc does not keep a sharp convex corner off the list.
        if (rho == 0.0 && run.corners != nullptr) run.corners->append(vi);
        if (r <= params.arcRadiusThreshold) {
            CopyCornerVertex(run, i);
            return CornerFilletAnswer::Done;
        }
    } else {
        rho = params.concaveRadius;
    }
    // Tells whether the line leaves the corner into the arc's circle. If so the fillet touches the
    // arc from within and its centre is r - rho from c, otherwise r + rho: for r = 5 and rho = 1
    // that is 4 or 6.
    const bool lineInside = arc.isInside(PolarPoint(vi, lineAngle, 0.05));

    if (!UsableRadius(rho) || rho == 0.0 || std::fabs(r - rho) < 0.0001) {
        CopyCornerVertex(run, i);
        return CornerFilletAnswer::Done;
    }

    const bool ccw = IsCcw(arc);
    // Towards the side of the line on which the fillet's centre lies.
    const bool turnRight = arcOut ? (lineInside == ccw) : (lineInside != ccw);
    // Direction from the line to the fillet centre, square to the line. Take a counter-clockwise
    // arc about (0,0) leaving (5,0), with the line running to (0,0): the line angle is pi, the
    // turn is to the right, and m is pi / 2, the side the arc rises on.
    const double m = NormaliseWithMargin(lineAngle + (turnRight ? -geo::kHalfPi : geo::kHalfPi), 0.0001);

    AcGeTol loose;
    loose.setEqualPoint(0.0001);
    loose.setEqualVector(0.0001);
    const AcGeTol& tol = lineInside ? AcGeContext::gTol : loose;

    AcGePoint3d f, ta, tl;
    for (;;) {
        bool ok = false;
        const double offsetRadius = lineInside ? r - rho : r + rho;
        const AcGePoint3d o1 = PolarPoint(vi, m, rho);
        const AcGePoint3d o2 = PolarPoint(q, m, rho);
        // A radius as large as the arc's own leaves no inner circle for the centre, so that try
        // fails and the radius is halved.
        if (offsetRadius > 0.0 && o1 != o2) {
            const AcGeCircArc3d k(c, AcGeVector3d::kZAxis, offsetRadius);
            int intn = 0;
            AcGePoint3d p1, p2;
            // The centre is where the circle at offsetRadius crosses the line shifted by rho. That
            // line is unbounded and normally crosses twice, so the crossing nearer the corner is
            // taken. In the example with rho = 1, y = 1 cuts the circle of radius 4 at x = 3.873
            // and -3.873, and f is (3.873, 1).
            if (k.intersectWith(AcGeLine3d(o1, o2), intn, p1, p2) && intn == 2) {
                // The second point on a tie.
                f = p2.distanceTo(o1) <= p1.distanceTo(o1) ? p2 : p1;
                const AcGeCircArc3d fillet(f, AcGeVector3d::kZAxis, rho);
                AcGePoint3d s1, s2;
                int na = 0, nl = 0;
                // The arc and the side are bounded, so a touch point beyond either end counts as a
                // miss and leads to a smaller radius. In the example ta is (4.841, 1.25) and tl is
                // (3.873, 0).
                if (fillet.intersectWith(arc, na, s1, s2, tol) && na >= 1) {
                    ta = s1;
                    if (fillet.intersectWith(side, nl, s1, s2, tol) && nl >= 1) {
                        tl = s1;
                        ok = true;
                    }
                }
            }
        }
        if (ok) break;
        // Tested after the try, so a radius below 0.02 still gets one attempt. Starting from 0.1
        // the tries are 0.1, 0.05, 0.025 and 0.0125, then the corner is copied.
        if (rho < 0.02) {
            CopyCornerVertex(run, i);
            return CornerFilletAnswer::Done;
        }
        rho /= 2.0;
    }

    double v = NormaliseWithMargin(GetAngle(f, ta) - GetAngle(f, tl), 0.0001);
    // The fillet is the shorter way round between the touch points, so 350 degrees becomes 10. A
    // bulge is the tangent of a quarter of the sweep: 90 degrees gives about 0.414.
    if (v > geo::kPi) v = geo::kTwoPi - v;
    double filletBulge = std::tan(v / 4.0);
    // The sign follows the direction of travel through the old corner, which meets the line first
    // when the arc leaves and the arc first when it arrives.
    if (arcOut ? RunsClockwise(tl, vi, ta) : RunsClockwise(ta, vi, tl)) filletBulge = -filletBulge;

    // Sweep of the arc that remains between its far end and ta, in the direction of travel. In the
    // example, an arc ending at 90 degrees keeps about 75.5 of them, since ta lies at 14.5, and
    // its bulge is about 0.342. The sign comes from the old bulge below.
    double w = arcOut ? GetAngle(c, arcEnd) - GetAngle(c, ta) : GetAngle(c, ta) - GetAngle(c, arcEnd);
    if (!ccw) w = -w;
    w = NormaliseWithMargin(w, 0.0001);
    double arcBulge = std::tan(w / 4.0);
    double ownBulge = 0.0;
    run.work->getBulgeAt(static_cast<unsigned int>(arcOut ? i : prev), ownBulge);
    if (ownBulge < 0.0) arcBulge = -arcBulge;

    if (!Finite(ta) || !Finite(tl) || !std::isfinite(filletBulge) || !std::isfinite(arcBulge)) {
        CopyCornerVertex(run, i);
        return CornerFilletAnswer::Done;
    }

    double sw = 0.0, ew = 0.0;
    Widths(run.work, i, sw, ew);
    if (arcOut) {
        AppendVertex(run.result, tl, filletBulge, sw, sw);
        AppendVertex(run.result, ta, arcBulge, sw, ew);
        // The old vertex becomes the start of the fillet, and the shortened arc gets a vertex of
        // its own after it.
        run.work->setPointAt(static_cast<unsigned int>(i), AcGePoint2d(tl.x, tl.y));
        run.work->setBulgeAt(static_cast<unsigned int>(i), filletBulge);
        // i + 1 is next, or the end of the ring when the arc closes it: the same place.
        run.work->addVertexAt(static_cast<unsigned int>(i + 1), AcGePoint2d(ta.x, ta.y), arcBulge, sw, ew);
    } else {
        // The vertex before the corner is already in the result with the bulge of the whole arc,
        // which must shrink now that the arc stops at ta.
        SetLastResultBulge(run.result, arcBulge);
        AppendVertex(run.result, ta, filletBulge, sw, sw);
        AppendVertex(run.result, tl, 0.0, sw, ew);
        // Must come before the insertion: at corner 0, prev is the last vertex, and inserting at 0
        // would move it up by one.
        run.work->setBulgeAt(static_cast<unsigned int>(prev), arcBulge);
        run.work->addVertexAt(static_cast<unsigned int>(i), AcGePoint2d(ta.x, ta.y), filletBulge, sw, sw);
    }
    run.walker->Reattach(run.work);
    ++i;
    return CornerFilletAnswer::Done;
}

// Unlike the line-arc corner, this makes a single attempt at the full radius: if the offset arcs
// do not meet, the corner is copied.
CornerFilletAnswer FilletArcArcCorner(CCornerFilletRun& run, int& i)
{
    const CPStrParams& params = *run.params;
    const int prev = run.walker->PrevIndex(i);
    const int next = run.walker->NextIndex(i);
    const AcGePoint3d vi = run.walker->PointAt(i);
    const AcGePoint3d vPrev = run.walker->PointAt(prev);
    const AcGePoint3d vNext = run.walker->PointAt(next);

    AcGeCircArc3d a1, a2;
    if (run.work->getArcSegAt(static_cast<unsigned int>(prev), a1) != Acad::eOk ||
        run.work->getArcSegAt(static_cast<unsigned int>(i), a2) != Acad::eOk) {
        CopyCornerVertex(run, i);
        return CornerFilletAnswer::Done;
    }
    double b1 = 0.0, b2 = 0.0;
    run.work->getBulgeAt(static_cast<unsigned int>(prev), b1);
    run.work->getBulgeAt(static_cast<unsigned int>(i), b2);
    const AcGePoint3d c1 = a1.center(), c2 = a2.center();
    const double r1 = a1.radius(), r2 = a2.radius();
    const double d = c1.distanceTo(c2);
    const double t = std::fmin(r1, r2) * params.tangencyTolerance * 0.01;
    // The circles must truly cross, by more than t at both limits. Radii 10 and 4 with a tolerance
    // of 0.5 percent give t = 0.02, so centre distances between 6.02 and 13.98 go on to be rounded
    // and others count as tangent.
    if (!(d < r1 + r2 - t && d - std::fabs(r1 - r2) > t)) return CornerFilletAnswer::Tangent;

    auto copy = [&]() {
        CopyCornerVertex(run, i);
        return CornerFilletAnswer::Done;
    };

    // Which side of each arc the corner opens to: the first pair of small offsets that meets.
    std::unique_ptr<AcGeCircArc3d> probes1[2] = {OffsetArc(a1, 0.001), OffsetArc(a1, -0.001)};
    std::unique_ptr<AcGeCircArc3d> probes2[2] = {OffsetArc(a2, 0.001), OffsetArc(a2, -0.001)};
    if (!probes1[0] || !probes1[1] || !probes2[0] || !probes2[1]) return copy();
    double s1 = 0.0, s2 = 0.0;
    AcGePoint3d x;
    bool met = false;
    // Tries the sign pairs ++, +-, -+ and --. The pair that meets is reused with the full radius,
    // which puts the fillet centre on the same side of both arcs as the probe point.
    for (int k = 0; k < 4 && !met; ++k) {
        const int j1 = k / 2, j2 = k % 2;
        if (MeetNearCorner(*probes1[j1], *probes2[j2], vi, x)) {
            met = true;
            s1 = j1 == 0 ? 1.0 : -1.0;
            s2 = j2 == 0 ? 1.0 : -1.0;
        }
    }
    if (!met) return copy();

    double rho = 0.0;
    if (ClassifyPointInPolyline(run.work, x) == 0) {
        rho = params.convexRadius;
        // The threshold comes first here, so a corner beside a small arc is copied without being
        // listed for relief.
        if (r1 <= params.arcRadiusThreshold || r2 <= params.arcRadiusThreshold) return copy();
        if (rho == 0.0 && run.corners != nullptr) run.corners->append(vi);
    } else {
        rho = params.concaveRadius;
    }
    if (!UsableRadius(rho) || std::fabs(rho) < 0.0001) return copy();

    const std::unique_ptr<AcGeCircArc3d> off1 = OffsetArc(a1, s1 * rho);
    const std::unique_ptr<AcGeCircArc3d> off2 = OffsetArc(a2, s2 * rho);
    if (!off1 || !off2) return copy();
    AcGePoint3d f;
    // The two offset arcs lie rho away from their originals, so their meeting point is the centre
    // of a circle touching both.
    if (!MeetNearCorner(*off1, *off2, vi, f)) return copy();

    const AcGePoint3d t1 = a1.closestPointTo(f);
    const AcGePoint3d t2 = a2.closestPointTo(f);

    double w = NormaliseWithMargin(GetAngle(f, t1) - GetAngle(f, t2), 0.0001);
    if (w > geo::kPi) w = geo::kTwoPi - w;
    double filletBulge = std::tan(w / 4.0);
    if (RunsClockwise(t1, vi, t2)) filletBulge = -filletBulge;

    // The first arc now runs from vPrev to t1 and the second from t2 to vNext. Both sweeps are
    // measured counter-clockwise and negated for an arc with a downward normal, then the old
    // bulges supply the signs.
    double x1 = GetAngle(c1, t1) - GetAngle(c1, vPrev);
    if (!IsCcw(a1)) x1 = -x1;
    double bulge1 = std::tan(NormaliseWithMargin(x1, 1e-6) / 4.0);
    if (b1 < -1e-6) bulge1 = -bulge1;

    double x2 = GetAngle(c2, vNext) - GetAngle(c2, t2);
    if (!IsCcw(a2)) x2 = -x2;
    double bulge2 = std::tan(NormaliseWithMargin(x2, 1e-6) / 4.0);
    if (b2 < -1e-6) bulge2 = -bulge2;

    if (!Finite(t1) || !Finite(t2) || !std::isfinite(filletBulge) || !std::isfinite(bulge1) ||
        !std::isfinite(bulge2))
        return copy();

    double sw = 0.0, ew = 0.0;
    Widths(run.work, i, sw, ew);
    SetLastResultBulge(run.result, bulge1);
    AppendVertex(run.result, t1, filletBulge, sw, ew);
    AppendVertex(run.result, t2, bulge2, sw, ew);
    // The bulge at prev is set before the insertion because, at corner 0, prev is the last vertex
    // and its index would shift.
    run.work->setBulgeAt(static_cast<unsigned int>(prev), bulge1);
    run.work->setPointAt(static_cast<unsigned int>(i), AcGePoint2d(t1.x, t1.y));
    run.work->setBulgeAt(static_cast<unsigned int>(i), filletBulge);
    run.work->addVertexAt(static_cast<unsigned int>(i + 1), AcGePoint2d(t2.x, t2.y), bulge2, sw, ew);
    run.walker->Reattach(run.work);
    ++i;
    return CornerFilletAnswer::Done;
}
