/*
 * Solves the planar problems behind the curve classes: angle ranges, nearest points, and meeting
 * points of lines and arcs. Entities are first converted by toCircle or toLinear, or for a 3-D arc
 * by frameOf and localCircle. The intersect functions then find candidate points on the unbounded
 * shapes, and containsPoint filters them against the ends of both operands and supplies the
 * parameters. These functions keep no state between calls; results go back through return values
 * and reference or array arguments.
 */
#include "geometry/geom_core.h"

#include <algorithm>
#include <utility>

namespace cadhost::geom {

double wrapTwoPi(double a) {
    if (!std::isfinite(a)) return 0.0;
    // fmod keeps the sign of its first argument, so a negative remainder is lifted by one turn:
    // -pi/2 becomes 3 pi/2.
    double w = std::fmod(a, kTwoPi);
    if (w < 0.0) w += kTwoPi;
    if (w >= kTwoPi) w = 0.0;  // a tiny negative angle rounds up to exactly 2 pi
    return w;
}

// The start stays fixed and only the end moves. From 3 pi/2 to pi/2 the span is -pi, which wraps
// to a sweep of pi and an end of 5 pi/2. A span of exactly 2 pi passes unchanged, because wrapping
// would reduce it to 0.
void normalizeAngles(double& startAng, double& endAng) {
    const double span = endAng - startAng;
    if (span == 0.0) return;
    if (span > 0.0 && span <= kTwoPi) return;
    double sweep = wrapTwoPi(span);
    if (sweep == 0.0) sweep = kTwoPi;  // whole turns
    endAng = startAng + sweep;
}

double Circle::angleOf(const AcGePoint2d& q) const {
    const AcGeVector2d w = q - c;
    // Measuring against u and v, not the X and Y axes, makes the angle grow in the arc's own
    // sense, clockwise included. The centre itself gives 0.
    return wrapTwoPi(std::atan2(w.dotProduct(v), w.dotProduct(u)));
}

bool Circle::containsPoint(const AcGePoint2d& q, double tol, double& param) const {
    // The parameter can't fall below s, so comparing with e is enough. The distance from the
    // circle isn't checked; callers pass points already on or near it.
    const double t = paramOfAngle(angleOf(q));
    if (isFull() || t <= e) {
        param = t;
        return true;
    }
    // In the gap a point may still touch an end. On an arc from 0 to pi/2, an angle of -0.001 gets
    // a parameter near 6.282, and closeness to the start snaps it to s. The nearer end wins and a
    // tie goes to e.
    const double toEnd = q.distanceTo(at(e));
    const double toStart = q.distanceTo(at(s));
    if (toEnd <= tol && toEnd <= toStart) {
        param = e;
        return true;
    }
    if (toStart <= tol) {
        param = s;
        return true;
    }
    return false;
}

AcGePoint2d Circle::closest(const AcGePoint2d& q, double& param) const {
    if (q.distanceTo(c) == 0.0) {  // every point is equally near: take the start
        param = s;
        return at(s);
    }
    const double t = paramOfAngle(angleOf(q));
    if (isFull() || t <= e) {
        param = t;
        return at(t);
    }
    const AcGePoint2d ps = at(s);
    const AcGePoint2d pe = at(e);
    // In the gap between the ends the nearer end is the answer; a tie goes to the start.
    if (q.distanceTo(pe) < q.distanceTo(ps)) {
        param = e;
        return pe;
    }
    param = s;
    return ps;
}

double Linear::paramOf(const AcGePoint2d& q) const {
    const double len2 = d.lengthSqrd();
    return len2 == 0.0 ? 0.0 : (q - p).dotProduct(d) / len2;
}

bool Linear::containsPoint(const AcGePoint2d& q, double tol, double& param) const {
    // Checks only the extent along the line, so q must already be on or near the carrying line. A
    // point within tol past an end is accepted with its parameter set to exactly 0 or 1.
    const double t = paramOf(q);
    if (below && t < 0.0) {
        if (q.distanceTo(p) > tol) return false;
        param = 0.0;
        return true;
    }
    if (above && t > 1.0) {
        if (q.distanceTo(p + d) > tol) return false;
        param = 1.0;
        return true;
    }
    param = t;
    return true;
}

namespace {

// Drops a second point within tol of the first and orders the rest by paramA.
int finish(Hit* hits, int n, double tol) {
    // Duplicates go first; the point that was found first is the one kept.
    if (n == 2 && hits[0].pt.distanceTo(hits[1].pt) <= tol) n = 1;
    if (n == 2 && hits[1].paramA < hits[0].paramA) std::swap(hits[0], hits[1]);
    return n;
}

// Appends q when it lies on both bounded entities.
template <class A, class B>
void keepIfOnBoth(const A& a, const B& b, const AcGePoint2d& q, double tol, Hit* hits, int& n) {
    Hit h;
    // Working on a local Hit keeps half-filled results out of the array when only one operand
    // contains q.
    h.pt = q;
    if (a.containsPoint(q, tol, h.paramA) && b.containsPoint(q, tol, h.paramB)) hits[n++] = h;
}

}  // namespace

int intersect(const Linear& a, const Linear& b, double tol, double vecTol, Hit& hit) {
    const double la = a.d.length();
    const double lb = b.d.length();
    if (la == 0.0 || lb == 0.0) {
        // A point meets the other entity when it lies on it.
        const Linear& other = la == 0.0 ? b : a;
        const AcGePoint2d q = la == 0.0 ? a.p : b.p;
        // containsPoint ignores sideways distance, so the gap to the carrying line is checked here
        // first.
        if (q.distanceTo(other.at(other.paramOf(q))) > tol) return 0;
        Hit h;
        h.pt = q;
        if (!a.containsPoint(q, tol, h.paramA) || !b.containsPoint(q, tol, h.paramB)) return 0;
        hit = h;
        return 1;
    }
    const double den = a.d.crossProduct(b.d);
    // Scaled by both lengths, this compares the sine of the angle with vecTol.
    if (std::fabs(den) <= vecTol * la * lb) {
        // Parallel: only a collinear pair meets, in a single point or along a stretch.
        const AcGeVector2d au = a.d / la;
        if (std::fabs(au.crossProduct(b.p - a.p)) > tol) return 0;
        // Both ranges become lengths along au from a.p. For a from 0 to 2 and b from 2 to 5, the
        // common part is 2 to 2, so the hit has paramA 1 and paramB 0. Had b started at 1, the
        // common part of length 1 would give -1.
        double lo = a.lowerParam() * la;
        double hi = a.upperParam() * la;
        const double b0 = (b.p - a.p).dotProduct(au);
        const double dir = b.d.dotProduct(au) > 0.0 ? 1.0 : -1.0;
        double blo = b.below ? b0 : -HUGE_VAL * dir;
        double bhi = b.above ? b0 + dir * lb : HUGE_VAL * dir;
        if (blo > bhi) std::swap(blo, bhi);
        lo = std::max(lo, blo);
        hi = std::min(hi, bhi);
        if (hi - lo > tol) return -1;
        if (hi - lo < -tol) return 0;
        const double m = 0.5 * (lo + hi);
        Hit h;
        h.pt = a.p + au * m;
        h.paramA = m / la;
        h.paramB = b.paramOf(h.pt);
        hit = h;
        return 1;
    }
    const AcGeVector2d w = b.p - a.p;
    // Crossing a.p + t a.d = b.p + s b.d with b.d removes s. For a as (0,0) + t(2,0) and b as
    // (1,-1) + s(0,2), that is 2 / 4, so t = 0.5 at (1,0).
    const double t = w.crossProduct(b.d) / den;
    const AcGePoint2d q = a.at(t);
    Hit h;
    h.pt = q;
    if (!a.containsPoint(q, tol, h.paramA) || !b.containsPoint(q, tol, h.paramB)) return 0;
    hit = h;
    return 1;
}

int intersect(const Circle& a, const Linear& b, double tol, Hit hits[2]) {
    int n = 0;
    const double lb = b.d.length();
    if (lb == 0.0) {
        if (std::fabs(b.p.distanceTo(a.c) - a.r) <= tol) keepIfOnBoth(a, b, b.p, tol, hits, n);
        return n;
    }
    const AcGeVector2d du = b.d / lb;
    // The foot of the perpendicular from the centre is the middle of the chord; its distance to
    // the centre separates miss, tangent and crossing.
    const AcGePoint2d foot = b.p + du * (a.c - b.p).dotProduct(du);
    const double dist = foot.distanceTo(a.c);
    if (dist > a.r + tol) return 0;
    if (std::fabs(dist - a.r) <= tol) {
        // Tangent within the tolerance: one contact, put on the circle.
        const AcGePoint2d q = dist > 0.0 ? a.c + (foot - a.c) * (a.r / dist) : foot;
        keepIfOnBoth(a, b, q, tol, hits, n);
        return n;
    }
    // For radius 5 and distance 3 the half chord is 4. The max keeps rounding from passing a
    // negative value to sqrt.
    const double half = std::sqrt(std::max(0.0, a.r * a.r - dist * dist));
    keepIfOnBoth(a, b, foot - du * half, tol, hits, n);
    keepIfOnBoth(a, b, foot + du * half, tol, hits, n);
    return finish(hits, n, tol);
}

namespace {

// Two arcs of one circle: their common end points, unless they share a stretch.
int intersectCoCircular(const Circle& a, const Circle& b, double tol, Hit hits[2]) {
    const AcGePoint2d ends[4] = {a.at(a.s), a.at(a.e), b.at(b.s), b.at(b.e)};
    double cuts[6];
    int nc = 0;
    // The cuts split arc a wherever one of the arcs may begin or end: its own two limits plus up
    // to four end points, hence six slots.
    cuts[nc++] = a.s;
    cuts[nc++] = a.e;
    Hit found[4];
    int nf = 0;
    for (const AcGePoint2d& q : ends) {
        Hit h;
        h.pt = q;
        const bool onA = a.containsPoint(q, tol, h.paramA);
        if (onA) cuts[nc++] = h.paramA;
        if (onA && b.containsPoint(q, tol, h.paramB)) {
            bool dup = false;
            // Arcs that join share an end point which appears once from each arc, so a repeat
            // within tol is dropped.
            for (int i = 0; i < nf; ++i) dup = dup || found[i].pt.distanceTo(q) <= tol;
            if (!dup) found[nf++] = h;
        }
    }
    // At most six values: an insertion sort, which also spares GCC's false array-bounds warning
    // on std::sort of a short array.
    for (int i = 1; i < nc; ++i)
        for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
    for (int i = 0; i + 1 < nc; ++i) {
        if (a.r * (cuts[i + 1] - cuts[i]) <= tol) continue;
        double unused = 0.0;
        // Between neighbouring cuts membership in b can't change, so the midpoint speaks for the
        // whole piece. Zero tolerance keeps a mere touch at an end from passing as overlap. Pieces
        // no longer than tol were skipped above.
        if (b.containsPoint(a.at(0.5 * (cuts[i] + cuts[i + 1])), 0.0, unused)) return -1;
    }
    if (nf > 2) nf = 2;
    for (int i = 0; i < nf; ++i) hits[i] = found[i];
    return finish(hits, nf, tol);
}

}  // namespace

int intersect(const Circle& a, const Circle& b, double tol, Hit hits[2]) {
    int n = 0;
    const AcGeVector2d w = b.c - a.c;
    const double d = w.length();
    // Must come first: equal circles would otherwise divide by a centre distance near zero further
    // down.
    if (d <= tol && std::fabs(a.r - b.r) <= tol) return intersectCoCircular(a, b, tol, hits);
    if (d > a.r + b.r + tol) return 0;
    if (d < std::fabs(a.r - b.r) - tol) return 0;
    if (d <= tol) return 0;  // concentric with different radii
    const AcGeVector2d u = w / d;
    if (std::fabs(d - (a.r + b.r)) <= tol) {
        keepIfOnBoth(a, b, a.c + u * a.r, tol, hits, n);
        return n;
    }
    if (std::fabs(d - std::fabs(a.r - b.r)) <= tol) {
        // In an inner contact the point lies beyond the smaller circle's centre as seen from the
        // larger. With radii 5 and 2 and distance 3 it is 5 along u; with a the smaller one it is
        // 2 against u.
        keepIfOnBoth(a, b, a.r >= b.r ? a.c + u * a.r : a.c - u * a.r, tol, hits, n);
        return n;
    }
    // Distance from a's centre to the common chord. Two radii of 5 with centres 6 apart give 3,
    // and a half chord of 4.
    const double along = (d * d + a.r * a.r - b.r * b.r) / (2.0 * d);
    const double half = std::sqrt(std::max(0.0, a.r * a.r - along * along));
    const AcGePoint2d base = a.c + u * along;
    keepIfOnBoth(a, b, base + u.perpVector() * half, tol, hits, n);
    keepIfOnBoth(a, b, base - u.perpVector() * half, tol, hits, n);
    return finish(hits, n, tol);
}

Circle toCircle(const AcGeCircArc2d& arc) {
    Circle c;
    c.c = arc.center();
    c.r = arc.radius();
    c.u = arc.refVec();
    // Flipping v makes angles grow clockwise, so the angle limits below can be copied unchanged.
    c.v = arc.isClockWise() ? -c.u.perpVector() : c.u.perpVector();
    c.s = arc.startAng();
    c.e = arc.endAng();
    return c;
}

Linear toLinear(const AcGeLinearEnt2d& ent) {
    Linear l;
    l.p = ent.pointOnLine();
    l.d = ent.direction();
    AcGeInterval iv;
    ent.getInterval(iv);
    // Only whether each side is closed is taken over; the limits themselves are assumed to be 0
    // and 1.
    l.below = iv.isBoundedBelow();
    l.above = iv.isBoundedAbove();
    return l;
}

Frame frameOf(const AcGeCircArc3d& arc) {
    Frame f;
    f.o = arc.center();
    f.z = arc.normal();
    f.x = arc.refVec();
    f.y = f.z.crossProduct(f.x);
    return f;
}

// No clockwise case is needed, since the sense of rotation is carried by the frame's z axis.
// Points must go through the same arc's Frame::toLocal before they are compared with this circle.
Circle localCircle(const AcGeCircArc3d& arc) {
    Circle c;
    c.c = AcGePoint2d(0.0, 0.0);
    c.r = arc.radius();
    c.s = arc.startAng();
    c.e = arc.endAng();
    return c;
}

}  // namespace cadhost::geom
