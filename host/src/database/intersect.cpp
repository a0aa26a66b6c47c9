// Entity intersections. Both entities become chains of 2-D primitives (segments, circular arcs,
// points) in a working plane: the XY plane, or the given projection plane. Arcs that are not
// parallel to that plane, ellipses and splines are taken as fine chains of chords.
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "database/curvegeom.h"
#include "database/ellipses_splines.h"

namespace cadhost {
// Both intersectWith overloads end in intersectEntities, which has primsOf turn each entity into a
// list of Prim, tries every pair of the two lists in meet and stores what it finds as Hit records.
// A Prim carries heights and entity parameters beside its plane geometry, so a plane point can be
// given back its height and its place along the first entity. Hits are then sorted along that
// entity, stripped of repeats and appended to the caller's array. Degenerate shapes must become Pt
// before meet sees them, since the segment and arc helpers divide by length and radius.
bool regionPieces(const AcDbRegion* region, std::vector<PieceCurve>& loops);
}

namespace {

using cadhost::Piece;
using cadhost::PieceCurve;

// Position on a primitive is a fraction t that runs from 0 at the entity's own start to 1 at its
// end, even on a reversed arc. Heights and parameters are interpolated with the same t. Fields
// that a kind does not use stay at zero.
struct Prim {
    enum Kind { Seg, Circ, Pt } kind = Seg;
    AcGePoint2d a, b;  // segment a -> b; a is the point of a Pt
    bool boundStart = true, boundEnd = true;
    AcGePoint2d c;  // arc: counter-clockwise in the plane from angle a0 through sweep
    double r = 0.0, a0 = 0.0, sweep = 0.0;
    bool full = false, reversed = false;
    double p0 = 0.0, p1 = 0.0;  // the entity's parameter at t = 0 and t = 1
    double za = 0.0, zb = 0.0;  // height above the plane at t = 0 and t = 1
};

struct Frame {
    AcGeMatrix3d toFrame, toWorld;
};

// The point is copied first because transformBy changes the object it is called on.
AcGePoint3d applyP(const AcGeMatrix3d& m, const AcGePoint3d& p) { return AcGePoint3d(p).transformBy(m); }
AcGeVector3d applyV(const AcGeMatrix3d& m, const AcGeVector3d& v) { return AcGeVector3d(v).transformBy(m); }
AcGePoint2d flat(const AcGePoint3d& p) { return {p.x, p.y}; }
double cross(const AcGeVector2d& a, const AcGeVector2d& b) { return a.x * b.y - a.y * b.x; }
double angleOf(const AcGeVector2d& v) { return cadhost::normalizeAngle(std::atan2(v.y, v.x)); }

// Needs one parameter for each point; fewer than two points add nothing.
void addChords(std::vector<Prim>& out, const std::vector<AcGePoint3d>& pts, const std::vector<double>& params) {
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        Prim p;
        p.kind = Prim::Seg;
        p.a = flat(pts[i]);
        p.b = flat(pts[i + 1]);
        p.za = pts[i].z;
        p.zb = pts[i + 1].z;
        p.p0 = params[i];
        p.p1 = params[i + 1];
        // A chord seen end-on has no length in the plane, and tOf and onSegment would divide by
        // zero on a Seg like that.
        if (p.a.isEqualTo(p.b)) p.kind = Prim::Pt;
        out.push_back(p);
    }
}

void addPiece(std::vector<Prim>& out, const Piece& piece, const Frame& f) {
    if (piece.kind == Piece::Line) {
        const AcGePoint3d a = applyP(f.toFrame, piece.a), b = applyP(f.toFrame, piece.b);
        Prim p;
        p.kind = flat(a).isEqualTo(flat(b)) ? Prim::Pt : Prim::Seg;
        p.a = flat(a);
        p.b = flat(b);
        p.za = a.z;
        p.zb = b.z;
        p.p0 = piece.p0;
        p.p1 = piece.p1;
        out.push_back(p);
        return;
    }
    const AcGeVector3d n = applyV(f.toFrame, piece.n).normal();
    // The arc stays an arc only if its normal is along the frame's Z axis, either way up; 1e-12 on
    // the cosine allows a tilt of about 1.4e-6 radians. Beyond that its projection is an ellipse,
    // which Circ cannot hold.
    if (std::fabs(std::fabs(n.z) - 1.0) > 1e-12) {
        std::vector<AcGePoint3d> pts;
        std::vector<double> params;
        const int parts = 64;
        // Both ends are included, so 65 points make 64 chords.
        for (int i = 0; i <= parts; ++i) {
            const double t = static_cast<double>(i) / parts;
            pts.push_back(applyP(f.toFrame, piece.at(t)));
            params.push_back(piece.paramAt(t));
        }
        addChords(out, pts, params);
        return;
    }
    const AcGePoint3d c = applyP(f.toFrame, piece.c);
    Prim p;
    p.kind = Prim::Circ;
    p.c = flat(c);
    p.r = piece.r;
    p.sweep = piece.sweep;
    p.full = piece.sweep >= AcGe::kTwoPi;
    // A normal pointing down means the arc runs clockwise in the plane. The stored sweep is
    // counter-clockwise, so it has to begin at the piece's end b, and tOf turns the fraction round
    // again. For a quarter arc from 90 to 0 degrees, a0 is 0 and the point at 90 degrees still
    // gets t = 0.
    p.reversed = n.z < 0.0;
    const AcGePoint3d start = applyP(f.toFrame, p.reversed ? piece.b : piece.a);
    p.a0 = angleOf(flat(start) - p.c);
    p.za = p.zb = c.z;
    p.p0 = piece.p0;
    p.p1 = piece.p1;
    // A zero radius would be a divisor in onArc, so the arc becomes its centre point.
    if (p.r == 0.0) {
        p.kind = Prim::Pt;
        p.a = p.c;
    }
    out.push_back(p);
}

// The entity as primitives; false for entities without a curve (texts, references...).
bool primsOf(const AcDbEntity* ent, const Frame& f, bool extend, std::vector<Prim>& out) {
    out.clear();
    if (const auto* ray = AcDbRay::cast(ent)) {
        const AcGePoint3d a = applyP(f.toFrame, ray->basePoint());
        // The second point is one unitDir from the base, so with parameters 0 and 1 the fraction t
        // counts steps along the ray. Extending frees the start too and makes the ray a full line.
        const AcGePoint3d b = applyP(f.toFrame, ray->basePoint() + ray->unitDir());
        Prim p;
        p.a = flat(a);
        p.b = flat(b);
        p.boundStart = !extend;
        p.boundEnd = false;
        p.za = a.z;
        p.zb = b.z;
        p.p0 = 0.0;
        p.p1 = 1.0;
        if (p.a.isEqualTo(p.b)) p.kind = Prim::Pt;
        out.push_back(p);
        return true;
    }
    if (const auto* point = AcDbPoint::cast(ent)) {
        const AcGePoint3d a = applyP(f.toFrame, point->position());
        Prim p;
        p.kind = Prim::Pt;
        p.a = flat(a);
        p.za = p.zb = a.z;
        out.push_back(p);
        return true;
    }
    PieceCurve pc;
    if (cadhost::piecesOf(ent, pc)) {
        // An invalid curve leaves the list empty but still counts as a curve, so the caller
        // reports success with no points instead of eNotApplicable.
        if (!pc.valid) return true;
        if (pc.pieces.empty()) {
            const AcGePoint3d a = applyP(f.toFrame, pc.single);
            Prim p;
            p.kind = Prim::Pt;
            p.a = flat(a);
            p.za = p.zb = a.z;
            p.p0 = p.p1 = pc.startParam;
            out.push_back(p);
            return true;
        }
        for (const Piece& piece : pc.pieces) addPiece(out, piece, f);
        // Just lines and arcs that stayed a single primitive are extended. A tilted arc that was
        // cut into chords keeps its ends, as does a line seen end-on.
        if (extend && out.size() == 1) {
            if (AcDbLine::cast(ent) && out[0].kind == Prim::Seg) out[0].boundStart = out[0].boundEnd = false;
            if (AcDbArc::cast(ent) && out[0].kind == Prim::Circ) out[0].full = true;
        }
        return true;
    }
    if (auto smooth = cadhost::smoothOf(ent)) {
        const std::vector<double> ts = smooth->samples(48);
        std::vector<AcGePoint3d> pts;
        for (double t : ts) pts.push_back(applyP(f.toFrame, smooth->point(t)));
        // The sample parameters go along as chord parameters, so a hit inside a chord gets a value
        // interpolated between its two samples.
        addChords(out, pts, ts);
        return true;
    }
    if (const auto* region = AcDbRegion::cast(ent)) {
        std::vector<PieceCurve> loops;
        cadhost::regionPieces(region, loops);
        for (const PieceCurve& loop : loops)
            for (const Piece& piece : loop.pieces) addPiece(out, piece, f);
        return true;
    }
    return false;
}

// Where a point lies on a primitive (t), without bounds.
double tOf(const Prim& p, const AcGePoint2d& q) {
    switch (p.kind) {
        case Prim::Seg: {
            const AcGeVector2d d = p.b - p.a;
            // Projection onto the segment's direction: 0 at a, 1 at b, and outside that range
            // beyond the ends.
            return (q - p.a).dotProduct(d) / d.lengthSqrd();
        }
        case Prim::Circ: {
            double phi = cadhost::normalizeAngle(angleOf(q - p.c) - p.a0);
            // Rounding can put the start point a hair under a full turn. On a quarter arc that
            // would read as t = 4, so a turn is taken off to bring it back to about 0.
            if (phi > p.sweep && phi > AcGe::kTwoPi - 1e-9) phi -= AcGe::kTwoPi;  // just before the start
            const double t = p.sweep > 0.0 ? phi / p.sweep : 0.0;
            return p.reversed ? 1.0 - t : t;
        }
        case Prim::Pt: break;
    }
    return 0.0;
}

double zAt(const Prim& p, double t) { return p.za + (p.zb - p.za) * t; }

bool onSegment(const Prim& s, double t, double tol) {
    // The tolerance is a distance and t is a fraction, so it is divided by the length: 1e-6 on a
    // segment of length 10 allows 1e-7 in t.
    const double tolT = tol / (s.b - s.a).length();
    return (!s.boundStart || t >= -tolT) && (!s.boundEnd || t <= 1.0 + tolT);
}

// Checks the angle alone; the caller must already know that q is on the circle. The tolerance
// becomes an angle by dividing by the radius, and the second test accepts points just before the
// start, whose angle has wrapped to nearly a full turn.
bool onArc(const Prim& c, const AcGePoint2d& q, double tol) {
    if (c.full) return true;
    const double phi = cadhost::normalizeAngle(angleOf(q - c.c) - c.a0);
    const double tolA = tol / c.r;
    return phi <= c.sweep + tolA || phi >= AcGe::kTwoPi - tolA;
}

bool onPrim(const Prim& p, const AcGePoint2d& q, double tol) {
    switch (p.kind) {
        case Prim::Pt: return p.a.distanceTo(q) <= tol;
        case Prim::Seg: {
            const double t = tOf(p, q);
            const AcGeVector2d d = p.b - p.a;
            return onSegment(p, t, tol) && (p.a + d * t).distanceTo(q) <= tol;
        }
        case Prim::Circ: return std::fabs(q.distanceTo(p.c) - p.r) <= tol && onArc(p, q, tol);
    }
    return false;
}

void segSeg(const Prim& A, const Prim& B, double tol, std::vector<AcGePoint2d>& out) {
    const AcGeVector2d d1 = A.b - A.a, d2 = B.b - B.a;
    const double den = cross(d1, d2);
    // The cross product is both lengths times the sine of the angle, so scaling by the lengths
    // makes this a test of angle alone, equal for short and long segments.
    if (std::fabs(den) <= 1e-12 * d1.length() * d2.length()) return;  // parallel or overlapping
    const AcGeVector2d w = B.a - A.a;
    // Solves A.a + d1 * s = B.a + d2 * u. For A from (0,0) to (4,0) and B from (1,-1) to (1,1),
    // den is 8, s is 2/8 and u is 4/8, which gives the point (1,0).
    const double s = cross(w, d2) / den, u = cross(w, d1) / den;
    if (onSegment(A, s, tol) && onSegment(B, u, tol)) out.push_back(A.a + d1 * s);
}

void segCirc(const Prim& S, const Prim& C, double tol, std::vector<AcGePoint2d>& out) {
    const AcGeVector2d d = S.b - S.a;
    const double len2 = d.lengthSqrd();
    const double tf = (C.c - S.a).dotProduct(d) / len2;
    const AcGePoint2d foot = S.a + d * tf;
    const double h = foot.distanceTo(C.c);
    std::vector<double> ts;
    if (std::fabs(h - C.r) <= tol) {
        ts.push_back(tf);  // tangent: one point
    } else if (h < C.r) {
        // Half the chord, expressed in t. With radius 5 about the origin and a segment from
        // (-10,3) to (10,3), h is 3, the half chord 4 and w 4/20, so t is 0.3 and 0.7, or x = -4
        // and 4.
        const double w = std::sqrt(C.r * C.r - h * h) / std::sqrt(len2);
        ts.push_back(tf - w);
        ts.push_back(tf + w);
    }
    for (double t : ts) {
        const AcGePoint2d q = S.a + d * t;
        if (onSegment(S, t, tol) && onArc(C, q, tol)) out.push_back(q);
    }
}

void circCirc(const Prim& A, const Prim& B, double tol, std::vector<AcGePoint2d>& out) {
    const double D = A.c.distanceTo(B.c);
    if (D <= tol) return;  // concentric or coincident: no point
    const AcGeVector2d dir = (B.c - A.c) / D;
    std::vector<AcGePoint2d> cand;
    // Tangency is tested before the general case for the same reason as in segCirc. Circles
    // touching from outside meet between the centres.
    if (std::fabs(D - (A.r + B.r)) <= tol) {
        cand.push_back(A.c + dir * A.r);
    } else if (std::fabs(D - std::fabs(A.r - B.r)) <= tol) {
        // With one circle inside the other, the touch lies beyond the smaller one's centre as seen
        // from the larger one's, so the direction depends on which is larger.
        cand.push_back(A.r >= B.r ? A.c + dir * A.r : A.c - dir * A.r);
    } else if (D < A.r + B.r && D > std::fabs(A.r - B.r)) {
        // Distance from A's centre to the line through both points. Two radii of 5 with centres 6
        // apart give x = 3 and h = 4.
        const double x = (D * D + A.r * A.r - B.r * B.r) / (2.0 * D);
        const double h = std::sqrt(std::max(0.0, A.r * A.r - x * x));
        const AcGeVector2d perp(-dir.y, dir.x);
        cand.push_back(A.c + dir * x - perp * h);
        cand.push_back(A.c + dir * x + perp * h);
    }
    for (const AcGePoint2d& q : cand)
        if (onArc(A, q, tol) && onArc(B, q, tol)) out.push_back(q);
}

// Points are handled first, so the helpers below get segments and arcs alone. segCirc wants the
// segment first, hence the swapped arguments.
void meet(const Prim& A, const Prim& B, double tol, std::vector<AcGePoint2d>& out) {
    if (A.kind == Prim::Pt) {
        if (onPrim(B, A.a, tol)) out.push_back(A.a);
    } else if (B.kind == Prim::Pt) {
        if (onPrim(A, B.a, tol)) out.push_back(B.a);
    } else if (A.kind == Prim::Seg && B.kind == Prim::Seg) {
        segSeg(A, B, tol, out);
    } else if (A.kind == Prim::Seg) {
        segCirc(A, B, tol, out);
    } else if (B.kind == Prim::Seg) {
        segCirc(B, A, tol, out);
    } else {
        circCirc(A, B, tol, out);
    }
}

// The point of the primitive nearest to q (q lies within the tolerance of it).
AcGePoint2d snapped(const Prim& p, const AcGePoint2d& q) {
    switch (p.kind) {
        case Prim::Pt: return p.a;
        case Prim::Seg: {
            double t = tOf(p, q);
            // Only bounded ends are clamped; an extended line or a ray may be hit beyond them.
            if (p.boundStart) t = std::max(t, 0.0);
            if (p.boundEnd) t = std::min(t, 1.0);
            return p.a + (p.b - p.a) * t;
        }
        case Prim::Circ: {
            const AcGeVector2d d = q - p.c;
            const double len = d.length();
            // At the exact centre there is no direction to move in, so q is returned unchanged.
            return len > 0.0 ? p.c + d * (p.r / len) : q;
        }
    }
    return q;
}

// Without a plane both matrices stay identity and the frame is the world. Otherwise the columns
// are the plane's axes and its origin, which makes m the map from plane to world.
Frame planeFrame(const AcGePlane* plane) {
    Frame f;
    if (plane == nullptr) return f;
    const cadhost::Ocs ocs(plane->normal());
    AcGeMatrix3d m;
    for (unsigned r = 0; r < 3; ++r) {
        m(r, 0) = ocs.ax[r];
        m(r, 1) = ocs.ay[r];
        m(r, 2) = ocs.az[r];
        m(r, 3) = plane->pointOnPlane()[r];
    }
    f.toWorld = m;
    f.toFrame = m.inverse();
    return f;
}

// Both z and param are taken from the first entity; param serves for ordering and is not returned.
struct Hit {
    AcGePoint2d q;
    double z;
    double param;
};

}  // namespace

namespace cadhost {

// Callers must have checked read access on self. Error returns leave points untouched, and finding
// no intersection is still eOk.
Acad::ErrorStatus intersectEntities(const AcDbEntity* self, const AcDbEntity* other, AcDb::Intersect mode,
                                    const AcGePlane* plane, AcGePoint3dArray& points) {
    if (other == nullptr) return Acad::eNullEntityPointer;
    other->assertReadEnabled();
    const Frame frame = planeFrame(plane);
    const bool extendThis = mode == AcDb::kExtendThis || mode == AcDb::kExtendBoth;
    const bool extendOther = mode == AcDb::kExtendArg || mode == AcDb::kExtendBoth;
    std::vector<Prim> mine, theirs;
    {
        HostAccess access;
        if (!primsOf(self, frame, extendThis, mine) || !primsOf(other, frame, extendOther, theirs))
            return Acad::eNotApplicable;
    }
    double sizeMine = 1.0, sizeTheirs = 1.0;
    for (auto [list, size] : {std::pair{&mine, &sizeMine}, std::pair{&theirs, &sizeTheirs}})
        for (const Prim& p : *list)
            *size = std::max({*size, std::fabs(p.a.x), std::fabs(p.a.y), std::fabs(p.c.x), std::fabs(p.c.y) + p.r});
    // The tolerance grows with the coordinates because their rounding does: at 1e6 it is at least
    // 1e-6.
    const double tol = std::max(AcGeContext::gTol.equalPoint(), 1e-12 * std::max(sizeMine, sizeTheirs));
    // A touch judged at the larger entity's tolerance is reported on the smaller one, whose own
    // tolerance (getParamAtPoint's) is the finer.
    const double finer = std::max(AcGeContext::gTol.equalPoint(), 1e-12 * std::min(sizeMine, sizeTheirs));
    const bool snapToMine = sizeMine < sizeTheirs;

    std::vector<Hit> hits;
    for (const Prim& a : mine) {
        for (const Prim& b : theirs) {
            std::vector<AcGePoint2d> found;
            meet(a, b, tol, found);
            for (AcGePoint2d q : found) {
                if (finer < tol) q = snapped(snapToMine ? a : b, q);
                // Fractions are measured after snapping, so height and parameter belong to the
                // point that is reported.
                const double ta = tOf(a, q), tb = tOf(b, q);
                const double za = zAt(a, ta);
                // Without a projection plane the entities must meet in space, not only in plan.
                if (plane == nullptr && std::fabs(za - zAt(b, tb)) > tol) continue;
                // A hit a quarter of the way along a primitive with parameters 2 to 3 gets 2.25.
                hits.push_back({q, za, a.p0 + (a.p1 - a.p0) * ta});
            }
        }
    }
    // Results run along the first entity; the stable sort keeps hits with equal parameters in the
    // order they were found.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) { return x.param < y.param; });
    // The first hit of each place stays. Kept hits are looked up by x (a repeat lies within tol
    // in x too), so a line across a polyline of many segments stays n log n, not n^2.
    std::vector<Hit> kept;
    // Holds indices, which stay valid while kept grows and reallocates.
    std::multimap<double, std::size_t> keptByX;
    for (const Hit& h : hits) {
        bool dup = false;
        for (auto it = keptByX.lower_bound(h.q.x - tol); it != keptByX.end() && it->first <= h.q.x + tol && !dup; ++it) {
            const Hit& k = kept[it->second];
            // Height counts too, so a climbing path that passes over one plan position twice keeps
            // both hits.
            dup = k.q.distanceTo(h.q) <= tol && std::fabs(k.z - h.z) <= tol;
        }
        if (dup) continue;
        // A hit without a finite place repeats nothing and is repeated by nothing.
        if (std::isfinite(h.q.x)) keptByX.emplace(h.q.x, kept.size());
        kept.push_back(h);
    }
    for (const Hit& h : kept) {
        // With a projection plane the result lies on that plane, not on either entity; otherwise
        // it has the first entity's height.
        const AcGePoint3d local(h.q.x, h.q.y, plane == nullptr ? h.z : 0.0);
        points.append(plane == nullptr ? local : applyP(frame.toWorld, local));
    }
    return Acad::eOk;
}

}  // namespace cadhost

// The null plane asks for meetings in space. The two trailing arguments are ignored.
Acad::ErrorStatus AcDbEntity::intersectWith(const AcDbEntity* pEnt, AcDb::Intersect intType, AcGePoint3dArray& points,
                                            Adesk::LongPtr, Adesk::LongPtr) const {
    assertReadEnabled();
    return cadhost::intersectEntities(this, pEnt, intType, nullptr, points);
}

Acad::ErrorStatus AcDbEntity::intersectWith(const AcDbEntity* pEnt, AcDb::Intersect intType, const AcGePlane& projPlane,
                                            AcGePoint3dArray& points, Adesk::LongPtr, Adesk::LongPtr) const {
    assertReadEnabled();
    return cadhost::intersectEntities(this, pEnt, intType, &projPlane, points);
}
