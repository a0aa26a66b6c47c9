/*
 * Replaces a polyline corner by an arc that touches both legs. FilletPolylineVertex prepares a
 * closed clone, gathers the corner in a Corner and picks one of three solvers by the kinds of the
 * two segments. Each solver finds the two tangent points, then derives bulges as the tangent of a
 * quarter of the sweep, with the sign giving the direction of turn. Answers are built in a local
 * array and copied out only after a check that they are finite.
 */
#include "common/fillet.h"

#include <cmath>
#include <memory>

#include "common/geomhelpers.h"

using geo::kHalfPi;
using geo::kPi;
using geo::kTwoPi;

namespace {

// Difference reduced into (-e, 2 pi - e], optionally folded to at most pi.
double Reduce(double d, double e, bool fold)
{
    // Lowering runs first and the raise includes its bound, which gives exactly the half-open
    // range. A difference of -pi/2 becomes 3 pi/2, and with fold pi/2.
    d = WrapAngle(d, -e, -e, WrapOrder::LowerFirst, true);
    if (fold && d > kPi)
        d = kTwoPi - d;
    return d;
}

// Tells which way an arc's angles run: counter-clockwise about +Z, while the callers measure any
// other normal clockwise.
bool IsPlusZ(const AcGeVector3d& n) { return n == AcGeVector3d(0.0, 0.0, 1.0); }

// Offset curves made by the host belong to us until deleted.
class OffsetCurves {
public:
    OffsetCurves() = default;
    // The list holds owning pointers, so a copy would delete the same curves twice.
    OffsetCurves(const OffsetCurves&) = delete;
    OffsetCurves& operator=(const OffsetCurves&) = delete;
    ~OffsetCurves() { Clear(); }

    void Clear()
    {
        for (void* p : mList)
            delete static_cast<AcGeCurve3d*>(p);
        // Emptied after the deletes, so that a later Clear or the destructor does not meet the old
        // pointers again.
        mList.removeAll();
    }
    // Offsets the arc in its own plane; the first curve, or null when there is none.
    const AcGeCircArc3d* Offset(const AcGeCircArc3d& arc, double distance)
    {
        // Each call deletes the curves of the one before, so a returned pointer lives only until
        // the next Offset on the same object. Callers that need several curves at once use one
        // holder for each.
        Clear();
        arc.getTrimmedOffset(distance, arc.normal(), mList, AcGe::kFillet, AcGeContext::gTol);
        if (mList.isEmpty())
            return nullptr;
        // Null also when the first curve is not a circular arc.
        return dynamic_cast<const AcGeCircArc3d*>(static_cast<AcGeCurve3d*>(mList[0]));
    }

private:
    AcGeVoidPointerArray mList;
};

// The corner P with its neighbours in path order. A segment carries the index of its start vertex,
// so prev is also the segment running into the corner and vertex the one leaving it. pl is
// borrowed from FilletPolylineVertex.
struct Corner {
    AcDbPolyline* pl = nullptr;
    int vertex = 0;
    int prev = 0;
    int next = 0;
    AcGePoint3d P;
    AcGePoint3d Pprev;
    AcGePoint3d Pnext;
};

void Store(PathVertex result[3], const PathVertex& r0, const PathVertex& r1, const PathVertex& r2)
{
    result[0] = r0;
    result[1] = r1;
    result[2] = r2;
}

// Works from the three points alone and reports both legs as straight, with bulge 0. For a right
// angle and radius 2 the tangent points lie 2 / tan(45 deg) = 2 from the corner, and the arc
// sweeps 90 degrees, a bulge of tan(22.5 deg) = 0.414.
bool StraightFillet(const Corner& c, double radius, PathVertex result[3], bool allowShrink)
{
    const double a = GetAngle(c.P, c.Pprev);
    const double b = GetAngle(c.P, c.Pnext);
    double d = WrapAngle(a - b, 0.0, 0.0);
    // No corner, straight through, or folded back (from either side).
    if (std::fabs(d) < 0.001 || std::fabs(d - kPi) < 0.001 || std::fabs(d - kTwoPi) < 0.001)
        return false;
    if (d > kPi)
        d = kTwoPi - d;
    double t = std::fabs(radius / std::tan(d / 2.0));
    const double m = std::fmin(Distance3d(c.P, c.Pprev), Distance3d(c.P, c.Pnext));
    if (t > m + 1e-6) {
        if (!allowShrink)
            return false;
        // Legs of 10 and 4 at a right angle with radius 6 need t = 6, more than 4, so t becomes 2.
        // The bulge depends only on the corner angle, so the arc stays tangent and merely gets
        // smaller.
        t = m * 0.5;
    }
    const AcGePoint3d t1 = PolarPoint(c.P, a, t);
    const AcGePoint3d t2 = PolarPoint(c.P, b, t);
    double f = std::tan((kPi - d) / 4.0);
    // A point just past the corner along the incoming direction. The path from t1 through it to t2
    // turns the way the polyline turns, which gives the sign of the bulge.
    const AcGePoint3d x = PolarPoint(c.P, a, -0.1);
    if (AcGeCircArc3d(t1, x, t2).isClockWise())
        f = -f;
    Store(result, {c.Pprev, 0.0}, {t1, f}, {t2, 0.0});
    return true;
}

// The fillet centre is where both arcs, offset by the radius towards the fillet, cross.
// allowShrink matters only for the straight fallback; otherwise a radius whose offsets do not meet
// fails.
bool ArcArcFillet(const Corner& c, double radius, PathVertex result[3], bool allowShrink)
{
    AcGeCircArc3d a1;
    AcGeCircArc3d a2;
    double b1 = 0.0;
    double b2 = 0.0;
    if (c.pl->getArcSegAt(static_cast<unsigned>(c.prev), a1) != Acad::eOk ||
        c.pl->getArcSegAt(static_cast<unsigned>(c.vertex), a2) != Acad::eOk ||
        c.pl->getBulgeAt(static_cast<unsigned>(c.prev), b1) != Acad::eOk ||
        c.pl->getBulgeAt(static_cast<unsigned>(c.vertex), b2) != Acad::eOk)
        return false;
    const AcGePoint3d c1 = a1.center();
    const AcGePoint3d c2 = a2.center();
    // Circles that lie apart or just touch from outside: radii 3 and 2 with centres 5 apart give 0
    // here and take the straight rule.
    if (Distance3d(c1, c2) - (a1.radius() + a2.radius()) >= -0.0001)
        return StraightFillet(c, radius, result, allowShrink);

    // Side probe: which pair of offset sides meets near the corner.
    OffsetCurves o1p, o1m, o2p, o2m;
    // Both arcs meet at the corner, so small trimmed offsets to either side show where the fillet
    // belongs. The first pair that crosses fixes the sign of each full offset below.
    const AcGeCircArc3d* off1[2] = {o1p.Offset(a1, 0.01), o1m.Offset(a1, -0.01)};
    const AcGeCircArc3d* off2[2] = {o2p.Offset(a2, 0.01), o2m.Offset(a2, -0.01)};
    if (off1[0] == nullptr || off1[1] == nullptr || off2[0] == nullptr || off2[1] == nullptr)
        return false;
    const double signs[2] = {1.0, -1.0};
    int side1 = -1;
    int side2 = -1;
    for (int i = 0; i < 2 && side1 < 0; ++i)
        for (int j = 0; j < 2; ++j) {
            int n = 0;
            AcGePoint3d p1, p2;
            off1[i]->intersectWith(*off2[j], n, p1, p2, AcGeContext::gTol);
            if (n > 0) {
                side1 = i;
                side2 = j;
                break;
            }
        }
    if (side1 < 0)
        return false;
    if (std::fabs(radius) < 0.0001)
        return false;

    OffsetCurves f1, f2;
    const AcGeCircArc3d* r1 = f1.Offset(a1, signs[side1] * radius);
    const AcGeCircArc3d* r2 = f2.Offset(a2, signs[side2] * radius);
    if (r1 == nullptr || r2 == nullptr)
        return false;
    int n = 0;
    AcGePoint3d p1, p2;
    r1->intersectWith(*r2, n, p1, p2, AcGeContext::gTol);
    AcGePoint3d centre;
    if (n == 2)
        centre = Distance3d(p2, c.P) < Distance3d(p1, c.P) ? p2 : p1;
    else if (n == 1)
        centre = p1;
    else
        return false;

    // The point of each arc nearest the centre is where the fillet touches it.
    const AcGePoint3d t1 = a1.closestPointTo(centre, AcGeContext::gTol);
    const AcGePoint3d t2 = a2.closestPointTo(centre, AcGeContext::gTol);

    // Folded to at most pi, because the fillet takes the short way round between its tangent
    // points.
    double d = Reduce(GetAngle(centre, t1) - GetAngle(centre, t2), 0.0001, true);
    double f = std::tan(d / 4.0);
    if (AcGeCircArc3d(t1, c.P, t2).isClockWise())
        f = -f;

    double u = GetAngle(c1, c.Pprev);
    double w = GetAngle(c1, t1);
    // The sweep left on the first arc, from the previous vertex to t1. It is not folded, since the
    // rest of an arc may exceed half a turn; 120 degrees give tan(30 deg) = 0.577. The sign
    // follows the old bulge, so the arc keeps its direction.
    d = Reduce(IsPlusZ(a1.normal()) ? w - u : u - w, 1e-6, false);
    double g0 = std::tan(d / 4.0);
    if (b1 < -1e-6)
        g0 = -g0;

    u = GetAngle(c2, t2);
    w = GetAngle(c2, c.Pnext);
    d = Reduce(IsPlusZ(a2.normal()) ? w - u : u - w, 1e-6, false);
    double g2 = std::tan(d / 4.0);
    if (b2 < -1e-6)
        g2 = -g2;

    Store(result, {c.Pprev, g0}, {t1, f}, {t2, g2});
    return true;
}

// Handles both orders by naming the ends by role: q is the far end of the line and e the far end
// of the arc. Only the final Store puts them back in path order.
bool LineArcFillet(const Corner& c, int code, double radius, PathVertex result[3], bool allowShrink)
{
    const bool lineFirst = code == 12;
    const int arcIndex = lineFirst ? c.vertex : c.prev;
    AcGeCircArc3d arc;
    double b = 0.0;
    if (c.pl->getArcSegAt(static_cast<unsigned>(arcIndex), arc) != Acad::eOk ||
        c.pl->getBulgeAt(static_cast<unsigned>(arcIndex), b) != Acad::eOk)
        return false;
    const AcGePoint3d q = lineFirst ? c.Pprev : c.Pnext;
    const AcGePoint3d e = lineFirst ? c.Pnext : c.Pprev;
    const AcGePoint3d centre = arc.center();
    const double r = arc.radius();
    const bool nz = IsPlusZ(arc.normal());
    const AcGeLineSeg3d leg(c.P, q);

    // A line tangent to its arc already meets it smoothly, so there is no corner to round.
    if (IsArcTangentToLine(arc, leg))
        return false;

    const double tL = GetAngle(c.P, q);
    // A probe 0.05 along the leg tells whether the line runs into the circle or away from it. That
    // decides the track radius, the side of the centre and the signs below.
    const bool inside = arc.isInside(PolarPoint(c.P, tL, 0.05), AcGeContext::gTol);
    // Side of the leg on which the fillet centre lies.
    const bool minus = lineFirst ? (inside == nz) : (inside != nz);
    const double s = Reduce(minus ? tL - kHalfPi : tL + kHalfPi, 0.0001, false);

    // A tangent circle only just touches, and rounding can turn that into no intersection at all;
    // outside the arc the contact test is therefore given more slack.
    const AcGeTol outsideTol(0.0001, 0.0001);
    const AcGeTol& touchTol = inside ? AcGeContext::gTol : outsideTol;
    double R = radius;
    AcGePoint3d F, ta, tl;
    // Tries a radius and halves it while it does not fit. From 0.05 the tries are 0.05, 0.025 and
    // 0.0125, and the last is not halved again because it is below 0.02.
    for (;;) {
        bool ok = false;
        // Inside, a radius at least that of the arc leaves no circle for the centre to run on.
        const double trackRadius = inside ? r - R : r + R;
        // The centre must lie R from the arc and R from the line, so it is on this concentric
        // circle and on the shifted line. With an arc of radius 10 and R = 2 the track radius is 8
        // inside and 12 outside.
        const AcGeCircArc3d track(centre, AcGeVector3d::kZAxis, trackRadius);
        const AcGePoint3d shiftedP = PolarPoint(c.P, s, R);
        const AcGeLine3d shifted(shiftedP, PolarPoint(q, s, R));
        int n = 0;
        AcGePoint3d p1, p2;
        if (trackRadius > 0.0)
            track.intersectWith(shifted, n, p1, p2, AcGeContext::gTol);
        if (n == 2) {
            F = Distance3d(p1, shiftedP) < Distance3d(p2, shiftedP) ? p1 : p2;
            const AcGeCircArc3d fc(F, AcGeVector3d::kZAxis, R);
            int na = 0;
            int nl = 0;
            AcGePoint3d qa1, qa2, ql1, ql2;
            // Track and shifted line run beyond the real segments, so a centre counts only if its
            // circle touches both the arc and the leg themselves.
            fc.intersectWith(arc, na, qa1, qa2, touchTol);
            fc.intersectWith(leg, nl, ql1, ql2, touchTol);
            if (na > 0 && nl > 0) {
                ta = qa1;
                tl = ql1;
                ok = true;
            }
        }
        if (ok)
            break;
        if (R >= 0.02 && allowShrink)
            R *= 0.5;
        else
            return false;
    }

    double d = Reduce(GetAngle(F, ta) - GetAngle(F, tl), 0.0001, true);
    double f = std::tan(d / 4.0);
    // Inside the circle the fillet bends the same way as the arc, outside the opposite way. For an
    // arc with bulge 0.5 and a quarter-turn fillet that is +0.414 or -0.414.
    if (inside ? b < 1e-6 : b > 1e-5)
        f = -f;

    const double u = GetAngle(centre, ta);
    const double w = GetAngle(centre, e);
    // Sweep of the part of the arc that stays: from the tangent point to e when the line comes
    // first, from e to the tangent point when the arc does.
    if (lineFirst)
        d = nz ? w - u : u - w;
    else
        d = nz ? u - w : w - u;
    d = Reduce(d, 0.0001, false);
    double g = std::tan(d / 4.0);
    const bool negate = (!inside && !lineFirst) ? b < -1e-5 : b < 1e-5;
    if (negate)
        g = -g;

    if (lineFirst)
        Store(result, {c.Pprev, 0.0}, {tl, f}, {ta, g});
    else
        Store(result, {c.Pprev, g}, {ta, f}, {tl, 0.0});
    return true;
}

}  // namespace

bool FilletPolylineVertex(const AcDbObject* polyline, int vertex, double radius, PathVertex result[3],
                          bool allowShrink)
{
    // A radius that is not a number cannot round anything (it would only carry NaN into the
    // caller's polyline).
    if (radius == 0.0 || !std::isfinite(radius) || polyline == nullptr || result == nullptr)
        return false;
    // Closing and removing a vertex happen on this clone. If it is no polyline, the unique_ptr
    // deletes it on return.
    std::unique_ptr<AcRxObject> copy(polyline->clone());
    AcDbPolyline* pl = AcDbPolyline::cast(copy.get());
    if (pl == nullptr)
        return false;
    // release() gives the clone up to owner, so copy does not delete it as well; pl stays the
    // working pointer.
    CPolylineOwner owner(static_cast<AcDbPolyline*>(copy.release()));

    if (!pl->isClosed()) {
        const unsigned n = pl->numVerts();
        AcGePoint3d second, last;
        if (n >= 3 && pl->getPointAt(1, second) == Acad::eOk && pl->getPointAt(n - 1, last) == Acad::eOk &&
            second == last) {
            // For A, B, C, D, B the lead-in A goes and the loop B, C, D, B stays, so a request for
            // C moves from index 2 to 1.
            pl->removeVertexAt(0);
            if (vertex == 0)
                return false;
            --vertex;
        }
        pl->setClosed(true);
    }

    // Made only after the clone is trimmed and closed, so that the range check and the neighbours
    // use the shifted numbering.
    const CPolylineWalker walker(pl);
    if (vertex < 0 || vertex >= walker.NumVerts())
        return false;
    Corner c;
    c.pl = pl;
    c.vertex = vertex;
    c.prev = walker.PrevIndex(vertex);
    c.next = walker.NextIndex(vertex);
    c.P = walker.PointAt(vertex);
    c.Pprev = walker.PointAt(c.prev);
    c.Pnext = walker.PointAt(c.next);
    // A leg of zero length gives the corner no direction to round.
    if (c.P == c.Pprev || c.P == c.Pnext)
        return false;

    // 12 is a line running into an arc, 21 an arc running into a line and 22 two arcs; any other
    // code takes the straight rule.
    const int code = walker.CornerType(vertex);
    PathVertex answer[3];
    bool ok = false;
    if (code == 12 || code == 21)
        ok = LineArcFillet(c, code, radius, answer, allowShrink);
    else if (code == 22)
        ok = ArcArcFillet(c, radius, answer, allowShrink);
    else
        ok = StraightFillet(c, radius, answer, allowShrink);
    // A radius far beyond the corner's size can drown the geometry in rounding; an answer
    // that is not finite is no fillet.
    for (const PathVertex& v : answer)
        if (!std::isfinite(v.pt.x) || !std::isfinite(v.pt.y) || !std::isfinite(v.pt.z) || !std::isfinite(v.bulge))
            ok = false;
    if (!ok)
        return false;
    Store(result, answer[0], answer[1], answer[2]);
    return true;
}
