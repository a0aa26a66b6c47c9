/*
 * Finds the fillet arcs of a polyline and rebuilds them with another radius or as sharp corners.
 * ReRoundCorners walks the segments by index, picks arcs tangent to both neighbours, and tests a
 * closed copy of the path to learn on which side a corner lies. It hands the two neighbouring
 * segments as records to ReFilletCorner, which finds where they meet and writes the new vertices.
 * ReFilletCorner opens the path itself, so the walk closes it before each call and reads the
 * vertex count afresh on each pass.
 */
#include "wirecut/cornerreround.h"

#include <cmath>

#include "common/containment.h"
#include "common/fillet.h"
#include "common/geomhelpers.h"
#include "host/database.h"

using geo::kHalfPi;

namespace {

AcGePoint2d To2d(const AcGePoint3d& p) { return AcGePoint2d(p.x, p.y); }
AcGePoint3d To3d(const AcGePoint2d& p) { return AcGePoint3d(p.x, p.y, 0.0); }

bool Finite(const AcGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Swept angle from one direction to another in the arc's sense, as a bulge.
double PartialBulge(double fromAngle, double toAngle, bool clockwise)
{
    double d = clockwise ? fromAngle - toAngle : toAngle - fromAngle;
    d = WrapAngle(d, -0.0001, -0.0001, WrapOrder::LowerFirst, true);
    // A bulge is the tangent of a quarter of the swept angle, negative when clockwise: a quarter
    // turn gives tan(22.5°), about 0.414.
    const double b = std::tan(d / 4.0);
    return clockwise ? -b : b;
}

// Of the points found, the one nearer ref; the second on a tie.
bool NearerOf(int n, const AcGePoint2d& p1, const AcGePoint2d& p2, const AcGePoint2d& ref, AcGePoint2d& out)
{
    if (n == 1)
        out = p1;
    else if (n == 2)
        out = p1.distanceTo(ref) < p2.distanceTo(ref) ? p1 : p2;
    else
        return false;
    return true;
}

AcGeCircArc2d FullCircle(const SegmentHit& hit)
{
    // The whole circle is used rather than the arc, because the sharp corner may lie beyond the
    // arc's own end.
    return AcGeCircArc2d(To2d(hit.center), To2d(hit.center).distanceTo(To2d(hit.start)));
}

AcGeLine2d TangentLine(const AcGeCircArc2d& arc, const AcGePoint2d& at)
{
    const double t = GetArcTangentAngle(arc, at);
    return AcGeLine2d(at, AcGeVector2d(std::cos(t), std::sin(t)));
}

// How often the vertex after the fillet goes: counted round the loop, so a fillet that is the
// closing segment (its next vertex is vertex 0) removes as many as any other.
int RemovalCount(int count, int n) { return n > 0 ? ((count % n) + n) % n : 0; }

void RemoveAt(AcDbPolyline* pl, int index, int times)
{
    // Later vertices move down after a removal, so the same index serves every time; the loop
    // never goes below two vertices.
    for (int k = 0; k < times && pl->numVerts() > 2; ++k)
        if (pl->removeVertexAt(static_cast<unsigned>(index)) != Acad::eOk)
            break;
}

// The segment's 3-D arc, or its line, for the tangency tests.
struct SegGeom {
    int kind = 0;
    AcGeCircArc3d arc;
    AcGeLineSeg3d line;
};

bool ReadSegGeom(const AcDbPolyline* pl, int i, SegGeom& g)
{
    SegmentHit hit;
    if (!GetSegmentHitAt(pl, i, hit))
        return false;
    g.kind = hit.kind;
    if (hit.kind == 2)
        return pl->getArcSegAt(static_cast<unsigned>(i), g.arc) == Acad::eOk;
    if (hit.start == hit.end)
        return false;  // a line of no length has no direction to be tangent to
    g.line.set(hit.start, hit.end);
    return true;
}

bool TangentTo(const AcGeCircArc3d& arc, const SegGeom& nb)
{
    return nb.kind == 2 ? AreArcsTangent(arc, nb.arc) : IsArcTangentToLine(arc, nb.line);
}

}  // namespace

bool GetSegmentHitAt(const AcDbPolyline* polyline, int i, SegmentHit& hit)
{
    if (polyline == nullptr || i < 0)
        return false;
    const int n = static_cast<int>(polyline->numVerts());
    if (i >= n)
        return false;
    const int j = i + 1 < n ? i + 1 : 0;
    hit.start = To3d(PolylineVertex2d(polyline, static_cast<unsigned>(i)));
    hit.end = To3d(PolylineVertex2d(polyline, static_cast<unsigned>(j)));
    hit.segIndex = i;
    // Below this bulge the centre is left unwritten, so it may only be read when kind is 2.
    if (std::fabs(PolylineBulge(polyline, static_cast<unsigned>(i))) >= 1e-6) {
        AcGeCircArc2d arc;
        if (polyline->getArcSegAt(static_cast<unsigned>(i), arc) != Acad::eOk)
            return false;
        hit.center = To3d(arc.center());
        hit.kind = 2;
    } else {
        hit.kind = 1;
    }
    return true;
}

// The records must describe the path as it is now: positions come from them, bulges from the path,
// and the writes go by their segment indices. True does not prove a change, since a corner the
// vertex fillet declines stays as it was.
bool ReFilletCorner(AcDbObjectId pathId, double rho, const SegmentHit& before, const SegmentHit& after,
                    AcGePoint2d& corner, bool extend)
{
    // A radius from outside that is not a length would push the geometry off the drawing.
    if (!std::isfinite(rho) || rho < 0.0)
        return false;
    const SegmentHit& P = before;
    const SegmentHit& Q = after;

    AcDbPolyline* pl = nullptr;
    if (acdbOpenObject(pl, pathId, AcDb::kForRead) != Acad::eOk || pl == nullptr)
        return false;
    const int n = static_cast<int>(pl->numVerts());
    if (P.segIndex == Q.segIndex || P.segIndex < 0 || P.segIndex >= n || Q.segIndex < 0 || Q.segIndex >= n) {
        pl->close();
        return false;
    }
    const double bulgeP = PolylineBulge(pl, static_cast<unsigned>(P.segIndex));
    const double bulgeQ = PolylineBulge(pl, static_cast<unsigned>(Q.segIndex));
    pl->close();
    // a is the fillet's first vertex and b its last. With P as segment 1 they are 2 and 3; with P
    // as segment n - 2, a is n - 1 and b wraps to 0.
    int a = P.segIndex + 1;
    if (a >= n)
        a = 0;
    int b = a + 1;
    if (b >= n)
        b = 0;

    const AcGePoint2d ps = To2d(P.start), pe = To2d(P.end), qs = To2d(Q.start), qe = To2d(Q.end);
    const AcGePoint3d pc = P.center, qc = Q.center;
    const bool pArc = P.kind == 2, qArc = Q.kind == 2;
    if ((P.kind != 1 && P.kind != 2) || (Q.kind != 1 && Q.kind != 2))
        return true;

    // The sharp corner where the two neighbours meet when lengthened.
    AcGePoint2d X;
    double b1 = 0.0;
    double b2 = 0.0;
    int hits = 0;
    AcGePoint2d h1, h2;
    if (!pArc && !qArc) {
        bool met = false;
        // Both rays start at the far ends and head for the corner. Unbounded lines also accept a
        // crossing behind a far end. Parallel sides meet nowhere and end the attempt.
        if (extend)
            met = AcGeLine2d(ps, pe).intersectWith(AcGeLine2d(qs, qe), X);
        else
            met = AcGeRay2d(ps, pe).intersectWith(AcGeRay2d(qe, qs), X);
        if (!met)
            return false;
    } else if (!pArc) {
        // A ray can cross the circle twice; the crossing nearer the fillet's start is taken as the
        // corner.
        FullCircle(Q).intersectWith(AcGeRay2d(ps, pe), hits, h1, h2);
        if (!NearerOf(hits, h1, h2, pe, X))
            return false;
    } else if (!qArc) {
        FullCircle(P).intersectWith(AcGeRay2d(qe, qs), hits, h1, h2);
        if (!NearerOf(hits, h1, h2, pe, X))
            return false;
    } else {
        FullCircle(P).intersectWith(FullCircle(Q), hits, h1, h2);
        if (!NearerOf(hits, h1, h2, pe, X))
            return false;
    }
    if (!Finite(X))
        return false;
    const AcGePoint3d X3 = To3d(X);
    // The neighbouring arcs now reach to X instead of the fillet, so their bulges are worked out
    // anew; the old ones only supply the turning sense.
    if (pArc)
        b1 = PartialBulge(GetAngle(pc, P.start), GetAngle(pc, X3), bulgeP < 0.0);
    if (qArc)
        b2 = PartialBulge(GetAngle(qc, X3), GetAngle(qc, Q.end), bulgeQ < 0.0);

    if (rho == 0.0) {
        if (acdbOpenObject(pl, pathId, AcDb::kForWrite) != Acad::eOk || pl == nullptr)
            return false;
        const unsigned ua = static_cast<unsigned>(a), ub = static_cast<unsigned>(b);
        const unsigned up = static_cast<unsigned>(P.segIndex);
        // whole drops the fillet's end vertex, keepOne leaves it. With a = 2 and Q.segIndex = 3
        // they are 1 and 0. When the fillet closes a loop of six, a is 5 and Q.segIndex 0: -5
        // wraps to 1 and -6 to 0.
        const int whole = RemovalCount(Q.segIndex - a, n);
        const int keepOne = RemovalCount(Q.segIndex - a - 1, n);
        corner = X;
        if (!pArc && !qArc) {
            pl->setPointAt(ua, X);
            pl->setBulgeAt(ua, 0.0);
            RemoveAt(pl, b, whole);
        } else if (!pArc) {
            const AcGeCircArc2d qArc2(qs, qe, bulgeQ);
            const AcGePoint2d along = GetPointNearArcEnd(AcGeCircArc2d(X, qs, qe), true);
            AcGePoint2d X2;
            // At a corner sharper than a right angle the arc is not lengthened. The line runs on
            // to X2 on the tangent at Q's start, and a straight piece leads from there to vertex
            // b, which therefore has to stay. Without such a crossing the plain corner X is made.
            if (GetIncludedAngle(ps, X, along) < kHalfPi &&
                AcGeRay2d(ps, pe).intersectWith(TangentLine(qArc2, qs), X2) && Finite(X2)) {
                pl->setPointAt(ua, X2);
                pl->setBulgeAt(ua, 0.0);
                RemoveAt(pl, b, keepOne);
                corner = X2;
            } else {
                pl->setPointAt(ua, X);
                pl->setBulgeAt(ua, b2);
                RemoveAt(pl, b, whole);
            }
        } else if (!qArc) {
            const AcGeCircArc2d pArc2(ps, pe, bulgeP);
            const AcGePoint2d before1 = GetPointNearArcEnd(AcGeCircArc2d(ps, pe, X), false);
            AcGePoint2d X2;
            // The mirror case: P's arc still ends at vertex a, and vertex b moves to X2, so the
            // straight tangent piece lies between them.
            if (GetIncludedAngle(qe, X, before1) < kHalfPi &&
                TangentLine(pArc2, pe).intersectWith(AcGeRay2d(qe, qs), X2) && Finite(X2)) {
                pl->setBulgeAt(ua, 0.0);
                pl->setPointAt(ub, X2);
                RemoveAt(pl, b, keepOne);
                corner = X2;
            } else {
                pl->setPointAt(ua, X);
                pl->setBulgeAt(up, b1);
                pl->setBulgeAt(ua, 0.0);
                RemoveAt(pl, b, whole);
            }
        } else {
            const AcGeCircArc2d pArc2(ps, pe, bulgeP);
            const AcGeCircArc2d qArc2(qs, qe, bulgeQ);
            const AcGePoint2d before1 = GetPointNearArcEnd(AcGeCircArc2d(ps, pe, X), false);
            const AcGePoint2d after1 = GetPointNearArcEnd(AcGeCircArc2d(X, qs, qe), true);
            AcGePoint2d X2;
            if (GetIncludedAngle(before1, X, after1) < kHalfPi &&
                TangentLine(pArc2, pe).intersectWith(TangentLine(qArc2, qs), X2) && Finite(X2)) {
                // Neither arc changes here: two straight pieces meeting at X2 replace the fillet,
                // and the path grows by one vertex.
                pl->setBulgeAt(ua, 0.0);
                // After the last vertex rather than before vertex 0: the same loop, and no
                // vertex the walk has passed changes its index.
                pl->addVertexAt(ua + 1, X2, 0.0, -1.0, -1.0);
                corner = X2;
            } else {
                pl->setPointAt(ua, X);
                pl->setBulgeAt(up, b1);
                pl->setBulgeAt(ua, b2);
                RemoveAt(pl, b, whole);
            }
        }
        pl->close();
        return true;
    }

    // A loose triangle of P's start, the sharp corner and Q's end lets the vertex fillet work
    // without touching the path. The path is opened for write only once that has succeeded.
    AcDbPolyline temp;
    temp.addVertexAt(0, ps, pArc ? b1 : 0.0);
    temp.addVertexAt(1, X, qArc ? b2 : 0.0);
    temp.addVertexAt(2, qe, 0.0);
    temp.setClosed(true);
    PathVertex result[3];
    if (!FilletPolylineVertex(&temp, 1, rho, result, false))
        return true;
    if (acdbOpenObject(pl, pathId, AcDb::kForWrite) != Acad::eOk || pl == nullptr)
        return false;
    pl->setBulgeAt(static_cast<unsigned>(P.segIndex), result[0].bulge);
    pl->setPointAt(static_cast<unsigned>(a), To2d(result[1].pt));
    pl->setBulgeAt(static_cast<unsigned>(a), result[1].bulge);
    pl->setPointAt(static_cast<unsigned>(b), To2d(result[2].pt));
    pl->setBulgeAt(static_cast<unsigned>(b), result[2].bulge);
    pl->close();
    return true;
}

bool ReRoundCorners(AcDbObjectId pathId, const CPStrParams& params, AcGePoint3dArray& corners, bool extend)
{
    AcDbPolyline* pl = nullptr;
    if (acdbOpenObject(pl, pathId, AcDb::kForRead) != Acad::eOk || pl == nullptr)
        return false;
    if (pl->numVerts() < 3) {
        pl->close();
        return false;
    }
    const bool closed = pl->isClosed();
    // The inside tests read the loop as it was before any change.
    AcRxObject* copy = pl->clone();
    CPolylineOwner probe(AcDbPolyline::cast(copy));
    if (probe.polyline == nullptr)
        delete copy;
    pl->close();
    // An open wire path repeats its second vertex as its last. Dropping vertex 0, the start of the
    // lead-in, leaves the contour alone, and closing it gives the point test an inside.
    if (probe.polyline != nullptr && !probe.polyline->isClosed()) {
        const unsigned m = probe.polyline->numVerts();
        AcGePoint3d second, last;
        if (probe.polyline->getPointAt(1, second) == Acad::eOk &&
            probe.polyline->getPointAt(m - 1, last) == Acad::eOk && second == last)
            probe.polyline->removeVertexAt(0);
        probe.polyline->setClosed(true);
    }

    for (int idx = 0, nxt = 1;; ++idx, ++nxt) {
        if (acdbOpenObject(pl, pathId, AcDb::kForRead) != Acad::eOk || pl == nullptr)
            return false;
        const int n = static_cast<int>(pl->numVerts());
        if (idx >= n) {
            pl->close();
            break;
        }
        // On an open path segment 0 is the lead-in and n - 2 ends at the last vertex: with 8
        // vertices, segments 1 to 5 are looked at.
        const bool looked = closed || (idx > 0 && idx < n - 2);
        const double bulge = PolylineBulge(pl, static_cast<unsigned>(idx));
        // A bulge near 0 is a straight segment. One near 1 is a half circle, whose end tangents
        // are parallel and so have no corner to return to.
        if (!looked || std::fabs(bulge) < 0.0001 || std::fabs(1.0 - std::fabs(bulge)) < 0.0001) {
            pl->close();
            continue;
        }
        const int prev = idx == 0 ? n - 1 : idx - 1;
        const int next = nxt < n ? nxt : 0;

        AcGeCircArc3d arc;
        AcGeCircArc2d arc2;
        SegGeom before, after;
        SegmentHit hp, hq;
        bool usable = pl->getArcSegAt(static_cast<unsigned>(idx), arc) == Acad::eOk &&
                      pl->getArcSegAt(static_cast<unsigned>(idx), arc2) == Acad::eOk;
        const double R = usable ? arc.radius() : 0.0;
        // The side is not known yet, so the radius need only fit one of the limits; the limit for
        // its own side is tested after the classification.
        usable = usable && (R <= params.concaveLimit + 0.0001 || R <= params.convexLimit + 0.0001) &&
                 ReadSegGeom(pl, prev, before) && ReadSegGeom(pl, next, after) && TangentTo(arc, before) &&
                 TangentTo(arc, after) && std::fabs(bulge) > 0.001 && GetSegmentHitAt(pl, prev, hp) &&
                 GetSegmentHitAt(pl, next, hq);
        pl->close();
        if (!usable || probe.polyline == nullptr)
            continue;

        AcGeLineSeg2d chord;
        GetArcEndChord(arc2, true, chord);
        const AcGePoint3d c0 = To3d(chord.startPoint()), c1 = To3d(chord.endPoint());
        // The chord drawn on by 0.05 leaves the arc's circle, so the point lies on the outer side
        // of the bend: outside the contour at a convex corner, inside at a concave one. Result 0
        // takes the concave values and 1 the convex ones.
        const int side = ClassifyPointInPolyline(probe.polyline, PolarPoint(c1, GetAngle(c0, c1), 0.05));
        double rho = 0.0;
        if (side == 0) {
            // A limit of 2 lets R = 2 through and skips R = 2.5. An arc that already has the
            // wanted radius is left alone.
            if (params.concaveLimit - R < -0.0001 || std::fabs(params.concaveRadius - R) < 0.0001)
                continue;
            rho = params.concaveRadius;
        } else if (side == 1) {
            if (params.convexLimit - R < -0.0001 || std::fabs(params.convexRadius - R) < 0.0001)
                continue;
            rho = params.convexRadius;
        } else {
            continue;
        }

        AcGePoint2d corner;
        if (ReFilletCorner(pathId, rho, hp, hq, corner, extend) && rho == 0.0) {
            // The walk looks at this place again; when the fillet closed the loop, vertex 0 went
            // and every index moved down by one.
            --idx;
            --nxt;
            if (idx + 1 == n - 1) {
                if (acdbOpenObject(pl, pathId, AcDb::kForRead) != Acad::eOk || pl == nullptr)
                    return false;
                const int now = static_cast<int>(pl->numVerts());
                pl->close();
                // n is the count from before the call. A corner made with tangents may keep or add
                // a vertex, and then no index has moved down.
                if (now < n) {
                    --idx;
                    --nxt;
                }
            }
            if (side == 1)
                corners.append(To3d(corner));
        }
    }
    return true;
}
