// The piece engine behind the curve entities.
#include "database/curvegeom.h"

#include <algorithm>
#include <cmath>

namespace cadhost {

// Reduces curve entities to a PieceCurve, a chain of line and arc pieces that each cover a range
// of the curve's parameter, and answers geometric questions on that chain. piecesOf fills the
// chain from an entity; the queries then pick a piece, work with its local t from 0 to 1 and map
// the answer back to the curve's parameter. A curve shrunk to one point has no pieces and keeps
// that point in single, and a curve without vertices has valid set to false, so both cases need
// handling before pieces are read. Ocs supplies the plane axes that arcs and bulged segments are
// built on.
Ocs::Ocs(const AcGeVector3d& normal) {
    az = normal.normal();
    // A zero normal gives no direction to build on, so the frame falls back to the world Z axis.
    if (az.isZeroLength()) az = AcGeVector3d::kZAxis;
    // Near the Z axis, a cross product with Z would be short and its direction unstable, so Y is
    // crossed instead. Normal (0,0,1) gives ax = (1,0,0), while (0,0,-1) gives ax = (-1,0,0).
    const double limit = 1.0 / 64.0;
    if (std::fabs(az.x) < limit && std::fabs(az.y) < limit)
        ax = AcGeVector3d::kYAxis.crossProduct(az).normal();
    else
        ax = AcGeVector3d::kZAxis.crossProduct(az).normal();
    ay = az.crossProduct(ax).normal();
}

// The part of v along az drops out of both dot products, so v need not lie in the plane.
double Ocs::angleOf(const AcGeVector3d& v) const { return normalizeAngle(std::atan2(v.dotProduct(ay), v.dotProduct(ax))); }

double normalizeAngle(double angle) {
    // Within one turn either way fmod answers the angle itself (it is exact), so most angles
    // need no call.
    if (angle >= 0.0 && angle < AcGe::kTwoPi) return angle;
    // NaN and infinities fail the range test above and end here as 0, so callers get a finite
    // angle.
    if (!std::isfinite(angle)) return 0.0;
    // fmod keeps the sign of its first argument, hence the turn added below: -pi/2 becomes 3 pi/2,
    // and 5 pi becomes pi.
    double a = angle > -AcGe::kTwoPi && angle < 0.0 ? angle : std::fmod(angle, AcGe::kTwoPi);
    if (a < 0.0) a += AcGe::kTwoPi;
    // A tiny negative angle such as -1e-20 rounds to exactly 2 pi when the turn is added, which
    // lies outside the half-open range.
    if (a >= AcGe::kTwoPi) a = 0.0;
    return a;
}

// The relative part allows for rounding in large coordinates: with a largest coordinate of 1e6 it
// comes to 1e-6. The floor of 1.0 keeps the tolerance from shrinking near the origin.
double onCurveTolerance(const AcGePoint3d& p) {
    const double size = std::max({1.0, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    return std::max(AcGeContext::gTol.equalPoint(), 1e-12 * size);
}

// ---------------------------------------------------------------------------------------------

Piece Piece::line(const AcGePoint3d& a, const AcGePoint3d& b, double p0, double p1) {
    Piece p;
    p.kind = Line;
    p.a = a;
    p.b = b;
    p.p0 = p0;
    p.p1 = p1;
    return p;
}

// v is n cross u, so a growing phi turns counter-clockwise about n. u has to be perpendicular to
// n; this is not checked here.
Piece Piece::arc(const AcGePoint3d& c, double r, const AcGeVector3d& n, const AcGeVector3d& u, double sweep, double p0,
                 double p1) {
    Piece p;
    p.kind = Arc;
    p.c = c;
    p.r = r;
    p.n = n.normal();
    p.u = u.normal();
    p.v = p.n.crossProduct(p.u).normal();
    p.sweep = sweep;
    p.p0 = p0;
    p.p1 = p1;
    p.a = c + p.u * r;
    // A full turn reuses the start point, because the sine of 2 pi is not exactly zero in floating
    // point and the ends would not meet.
    p.b = sweep >= AcGe::kTwoPi ? p.a : c + (p.u * std::cos(sweep) + p.v * std::sin(sweep)) * r;
    return p;
}

// The bulge is the tangent of a quarter of the swept angle. From (0,0) to (2,0) with bulge 1,
// theta is pi, r is 1 and the centre is (1,0); the arc starts along -x, turns counter-clockwise
// and passes through (1,-1), to the right of the chord.
Piece Piece::bulge(const AcGePoint2d& a, const AcGePoint2d& b, double bulge, const Ocs& ocs, double elevation,
                   double p0, double p1) {
    const AcGePoint3d wa = ocs.toWcs(a.x, a.y, elevation);
    const AcGePoint3d wb = ocs.toWcs(b.x, b.y, elevation);
    const AcGeVector2d d = b - a;
    const double chord = d.length();
    // The steps below divide by the chord and by the bulge, so either being zero has to end as a
    // straight segment here.
    if (bulge == 0.0 || chord == 0.0 || !std::isfinite(bulge)) return line(wa, wb, p0, p1);
    const double theta = 4.0 * std::atan(std::fabs(bulge));
    const double half = chord / 2.0;
    const double r = half / std::sin(theta / 2.0);
    const AcGeVector2d left(-d.y / chord, d.x / chord);
    const AcGePoint2d mid(a.x + d.x / 2.0, a.y + d.y / 2.0);
    // The offset from the chord's midpoint is signed. Bulge 0.5 puts the centre 0.75 half-chords
    // to the left, bulge 1 puts it on the chord, and larger bulges move it to the right; a
    // negative bulge mirrors this.
    const AcGePoint2d c2 = mid + left * (half * (1.0 - bulge * bulge) / (2.0 * bulge));
    const AcGeVector2d u2 = (a - c2) / r;
    Piece p;
    p.kind = Arc;
    p.c = ocs.toWcs(c2.x, c2.y, elevation);
    p.r = r;
    // Flipping the normal turns a clockwise arc into a counter-clockwise one, so the sweep stays
    // positive for the other methods.
    p.n = bulge > 0.0 ? ocs.az : -ocs.az;
    p.u = (ocs.ax * u2.x + ocs.ay * u2.y).normal();
    p.v = p.n.crossProduct(p.u).normal();
    p.sweep = theta;
    // The given end points are stored rather than recomputed from the centre, so neighbouring
    // segments share exactly the same corner.
    p.a = wa;
    p.b = wb;
    p.p0 = p0;
    p.p1 = p1;
    return p;
}

double Piece::length() const { return kind == Line ? a.distanceTo(b) : r * sweep; }

// The ends are answered from the stored points, without the rounding that the formulas would add.
AcGePoint3d Piece::at(double t) const {
    if (t == 0.0) return a;
    if (t == 1.0) return b;
    if (kind == Line) return a + (b - a) * t;
    const double phi = sweep * t;
    return c + (u * std::cos(phi) + v * std::sin(phi)) * r;
}

// The derivative is by t, not by the curve's parameter; firstDeriv does the rescaling.
AcGeVector3d Piece::derivT(double t) const {
    if (kind == Line) return b - a;
    const double phi = sweep * t;
    return (v * std::cos(phi) - u * std::sin(phi)) * (r * sweep);
}

AcGePoint3d Piece::closest(const AcGePoint3d& p, double& t) const {
    if (kind == Line) {
        const AcGeVector3d d = b - a;
        const double len2 = d.lengthSqrd();
        // The foot of the perpendicular is clamped to the segment. A segment of zero length
        // answers t = 0 instead of dividing by zero.
        t = len2 == 0.0 ? 0.0 : std::clamp((p - a).dotProduct(d) / len2, 0.0, 1.0);
        return at(t);
    }
    AcGeVector3d w = p - c;
    // Removing the part along n drops the point into the arc's plane, where its polar angle can be
    // compared with the sweep.
    w -= n * w.dotProduct(n);
    // A point on the arc's axis is equally far from the whole arc, so the start point is chosen.
    if (w.length() == 0.0 || r == 0.0) {
        t = 0.0;
        return a;
    }
    const double phi = normalizeAngle(std::atan2(w.dotProduct(v), w.dotProduct(u)));
    if (phi <= sweep) {
        t = sweep > 0.0 ? phi / sweep : 0.0;
        return c + w.normal() * r;
    }
    // Outside the sweep the nearest point is one of the two ends; a tie goes to the start.
    t = p.distanceTo(a) <= p.distanceTo(b) ? 0.0 : 1.0;
    return at(t);
}

// Along one axis the arc's coordinate peaks at phi = atan2(v, u) and bottoms out half a turn
// later. Those points count only inside the sweep: a quarter arc from X to Y has its x extremes at
// 0 and pi, and only 0 is added.
void Piece::addExtents(AcDbExtents& ext) const {
    ext.addPoint(a);
    ext.addPoint(b);
    if (kind != Arc) return;
    for (unsigned i = 0; i < 3; ++i) {
        const double ui = u[i], vi = v[i];
        // hypot is at least the larger part: only small parts need it.
        if (std::fabs(ui) < 1e-15 && std::fabs(vi) < 1e-15 && std::hypot(ui, vi) < 1e-15) continue;
        const double phi = normalizeAngle(std::atan2(vi, ui));
        for (double candidate : {phi, normalizeAngle(phi + AcGe::kPi)})
            if (candidate <= sweep) ext.addPoint(c + (u * std::cos(candidate) + v * std::sin(candidate)) * r);
    }
}

// ---------------------------------------------------------------------------------------------

namespace {

// The slack is relative above 1: a parameter of 1000 is allowed an error of 1e-6.
double paramEps(double param) { return 1e-9 * std::max(1.0, std::fabs(param)); }

// Index of the piece holding the parameter and the piece's t there; -1 when outside.
int locate(const PieceCurve& pc, double param, double& t) {
    const double eps = paramEps(param);
    for (std::size_t i = 0; i < pc.pieces.size(); ++i) {
        const Piece& p = pc.pieces[i];
        // Taking the smaller and larger bound also admits a piece whose parameter runs downwards.
        const double lo = std::min(p.p0, p.p1), hi = std::max(p.p0, p.p1);
        // The first match wins, so a parameter on a joint belongs to the piece that ends there:
        // with pieces 0 to 1 and 1 to 2, parameter 1 gives piece 0 at t = 1.
        if (param < lo - eps || param > hi + eps) continue;
        t = p.p1 != p.p0 ? std::clamp((param - p.p0) / (p.p1 - p.p0), 0.0, 1.0) : 0.0;
        return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

Acad::ErrorStatus pointAtParam(const PieceCurve& pc, double param, AcGePoint3d& out) {
    if (!pc.valid) return Acad::eDegenerateGeometry;
    if (pc.pieces.empty()) {
        // A curve of one point has just one valid parameter, its start.
        if (std::fabs(param - pc.startParam) > paramEps(param)) return Acad::eInvalidInput;
        out = pc.single;
        return Acad::eOk;
    }
    double t = 0.0;
    const int i = locate(pc, param, t);
    if (i < 0) return Acad::eInvalidInput;
    out = pc.pieces[static_cast<std::size_t>(i)].at(t);
    return Acad::eOk;
}

Acad::ErrorStatus paramAtPoint(const PieceCurve& pc, const AcGePoint3d& pt, double& param) {
    if (!pc.valid) return Acad::eDegenerateGeometry;
    // The tolerance grows with the curve's own coordinates as well, as intersections judge it: a
    // point they find near the origin on a large circle is on it.
    double size = 0.0;
    for (const Piece& p : pc.pieces) {
        if (p.kind == Piece::Line) {
            size = std::max({size, std::fabs(p.a.x), std::fabs(p.a.y), std::fabs(p.a.z), std::fabs(p.b.x),
                             std::fabs(p.b.y), std::fabs(p.b.z)});
        } else {
            // No coordinate on the arc exceeds the centre's plus the radius. A circle of radius
            // 1e6 centred at x = 1e6 has size 2e6, so its tolerance is at least 2e-6 even for a
            // point at the origin.
            size = std::max({size, std::fabs(p.c.x) + p.r, std::fabs(p.c.y) + p.r, std::fabs(p.c.z) + p.r});
        }
    }
    const double tol = std::max(onCurveTolerance(pt), 1e-12 * size);
    if (pc.pieces.empty()) {
        if (pt.distanceTo(pc.single) > tol) return Acad::eInvalidInput;
        param = pc.startParam;
        return Acad::eOk;
    }
    // The first piece within tolerance answers, not the nearest one. Where a curve crosses itself,
    // or at the corner that closes a polyline, this gives the lower parameter.
    for (const Piece& p : pc.pieces) {
        double t = 0.0;
        if (p.closest(pt, t).distanceTo(pt) <= tol) {
            param = p.paramAt(t);
            return Acad::eOk;
        }
    }
    return Acad::eInvalidInput;
}

Acad::ErrorStatus distAtParam(const PieceCurve& pc, double param, double& dist) {
    if (!pc.valid) return Acad::eDegenerateGeometry;
    if (pc.pieces.empty()) {
        if (std::fabs(param - pc.startParam) > paramEps(param)) return Acad::eInvalidInput;
        dist = 0.0;
        return Acad::eOk;
    }
    double t = 0.0;
    const int i = locate(pc, param, t);
    if (i < 0) return Acad::eInvalidInput;
    double sum = 0.0;
    for (int k = 0; k < i; ++k) sum += pc.pieces[static_cast<std::size_t>(k)].length();
    // Length grows evenly with t on segments and arcs alike, so the fraction t of the piece's
    // length is the exact distance along it.
    dist = sum + pc.pieces[static_cast<std::size_t>(i)].length() * t;
    return Acad::eOk;
}

Acad::ErrorStatus paramAtDist(const PieceCurve& pc, double dist, double& param) {
    if (!pc.valid) return Acad::eDegenerateGeometry;
    const double total = totalLength(pc);
    const double eps = 1e-9 * std::max(1.0, total);
    if (dist < -eps || dist > total + eps) return Acad::eInvalidInput;
    if (pc.pieces.empty()) {
        param = pc.startParam;
        return Acad::eOk;
    }
    double sum = 0.0;
    for (const Piece& p : pc.pieces) {
        const double len = p.length();
        // Pieces without length are passed over, since the division below needs a positive length.
        // With lengths 3 and 4 over parameters 0 to 2, distance 5 falls in the second piece at t =
        // 0.5, which is parameter 1.5.
        if (len > 0.0 && dist <= sum + len) {
            param = p.paramAt(std::clamp((dist - sum) / len, 0.0, 1.0));
            return Acad::eOk;
        }
        sum += len;
    }
    // Reached when the distance lies past the total but within the slack, or when no piece has any
    // length.
    param = pc.endParam;
    return Acad::eOk;
}

Acad::ErrorStatus firstDeriv(const PieceCurve& pc, double param, AcGeVector3d& out) {
    if (!pc.valid) return Acad::eDegenerateGeometry;
    double t = 0.0;
    const int i = locate(pc, param, t);
    if (i < 0) return Acad::eInvalidInput;
    const Piece& p = pc.pieces[static_cast<std::size_t>(i)];
    // Dividing by the parameter range turns d/dt into the derivative by parameter. A line of
    // length 5 runs over 0 to 5, so its derivative is a unit vector.
    out = p.p1 != p.p0 ? p.derivT(t) / (p.p1 - p.p0) : AcGeVector3d();
    return Acad::eOk;
}

// This does not look at valid, so the caller has to. Equal distances keep the earlier piece.
AcGePoint3d closestPoint(const PieceCurve& pc, const AcGePoint3d& pt) {
    if (pc.pieces.empty()) return pc.single;
    AcGePoint3d best = pc.pieces.front().a;
    double bestDist = -1.0;
    for (const Piece& p : pc.pieces) {
        double t = 0.0;
        const AcGePoint3d q = p.closest(pt, t);
        const double d = q.distanceTo(pt);
        if (bestDist < 0.0 || d < bestDist) {
            bestDist = d;
            best = q;
        }
    }
    return best;
}

double totalLength(const PieceCurve& pc) {
    double sum = 0.0;
    for (const Piece& p : pc.pieces) sum += p.length();
    return sum;
}

// Sums twice the signed area with the cross products of the chords in the curve's plane, then adds
// what each arc encloses beyond its chord. For a full circle the chords add nothing and the arc
// gives 2 pi r squared, halved to pi r squared.
double enclosedArea(const PieceCurve& pc) {
    if (pc.pieces.empty()) return 0.0;
    const Ocs ocs(pc.normal);
    auto cross = [&](const AcGePoint3d& p, const AcGePoint3d& q) {
        const AcGePoint3d a = ocs.toOcs(p), b = ocs.toOcs(q);
        return a.x * b.y - a.y * b.x;
    };
    double twice = 0.0;
    for (const Piece& p : pc.pieces) {
        twice += cross(p.a, p.b);
        if (p.kind == Piece::Arc) {
            const double segment = p.r * p.r * (p.sweep - std::sin(p.sweep));
            // An arc turning against the plane's normal takes its segment away instead of adding
            // it.
            twice += p.n.dotProduct(ocs.az) >= 0.0 ? segment : -segment;
        }
    }
    // The chord from the last point back to the first closes an open curve; on a closed one both
    // points agree and it adds nothing.
    twice += cross(pc.pieces.back().b, pc.pieces.front().a);
    return std::fabs(twice) / 2.0;
}

void addExtents(const PieceCurve& pc, AcDbExtents& ext) {
    if (pc.pieces.empty()) {
        if (pc.valid) ext.addPoint(pc.single);
        return;
    }
    for (const Piece& p : pc.pieces) p.addExtents(ext);
}

// ---------------------------------------------------------------------------------------------

namespace {

// The bulge describes the segment that leaves this vertex.
struct BulgeVertex {
    AcGePoint2d pt;
    double bulge;
};

// Segment k covers parameters k to k + 1, so vertex k sits at parameter k. An empty list makes the
// curve invalid; a single vertex becomes a point with start and end parameter 0.
void bulgeChain(const std::vector<BulgeVertex>& verts, bool closed, const AcGeVector3d& normal, double elevation,
                PieceCurve& out) {
    const Ocs ocs(normal);
    out.normal = ocs.az;
    out.closed = closed;
    out.startParam = 0.0;
    if (verts.empty()) {
        out.valid = false;
        return;
    }
    if (verts.size() == 1) {
        out.single = ocs.toWcs(verts[0].pt.x, verts[0].pt.y, elevation);
        return;
    }
    const std::size_t n = verts.size();
    const std::size_t segs = closed ? n : n - 1;
    for (std::size_t k = 0; k < segs; ++k) {
        const BulgeVertex& a = verts[k];
        const BulgeVertex& b = verts[(k + 1) % n];
        // Corners equal within tolerance get a straight segment, since an arc over so short a
        // chord has no meaningful centre. AcDbPolyline::segType makes the same decision.
        const double bulge = a.pt.isEqualTo(b.pt) ? 0.0 : a.bulge;
        out.pieces.push_back(Piece::bulge(a.pt, b.pt, bulge, ocs, elevation, static_cast<double>(k),
                                          static_cast<double>(k + 1)));
    }
    out.endParam = static_cast<double>(segs);
}

}  // namespace

// True means the class is handled, not that the curve has geometry: a polyline without vertices
// also returns true, with valid set to false.
bool piecesOf(const AcDbEntity* ent, PieceCurve& out) {
    // The pieces keep their room, so that a caller walking many curves with one PieceCurve
    // does not allocate for each.
    std::vector<Piece> room = std::move(out.pieces);
    room.clear();
    // Clears the flags, parameters and point that the previous entity may have left behind.
    out = PieceCurve();
    out.pieces = std::move(room);
    if (const auto* line = AcDbLine::cast(ent)) {
        const AcGePoint3d a = line->startPoint(), b = line->endPoint();
        const double len = a.distanceTo(b);
        out.normal = line->normal();
        // A line's parameter is the distance from its start point.
        out.endParam = len;
        if (len == 0.0) out.single = a;
        else out.pieces.push_back(Piece::line(a, b, 0.0, len));
        return true;
    }
    if (const auto* arc = AcDbArc::cast(ent)) {
        const Ocs ocs(arc->normal());
        const double s = arc->startAngle();
        // Normalising the difference handles arcs that pass angle zero: from 3 pi/2 to pi/2 the
        // sweep is pi, and the end parameter becomes 5 pi/2, above one turn.
        double sweep = normalizeAngle(arc->endAngle() - s);
        // Equal start and end angles stand for a full turn, not an empty arc.
        if (sweep == 0.0) sweep = AcGe::kTwoPi;
        out.normal = ocs.az;
        out.startParam = s;
        out.endParam = s + sweep;
        if (arc->radius() == 0.0) {
            out.single = arc->center();
            out.endParam = s;
            return true;
        }
        const AcGeVector3d u = ocs.ax * std::cos(s) + ocs.ay * std::sin(s);
        out.pieces.push_back(Piece::arc(arc->center(), arc->radius(), ocs.az, u, sweep, s, s + sweep));
        return true;
    }
    if (const auto* circle = AcDbCircle::cast(ent)) {
        const Ocs ocs(circle->normal());
        out.normal = ocs.az;
        out.closed = true;
        if (circle->radius() == 0.0) {
            out.single = circle->center();
            return true;
        }
        out.endParam = AcGe::kTwoPi;
        out.pieces.push_back(Piece::arc(circle->center(), circle->radius(), ocs.az, ocs.ax, AcGe::kTwoPi, 0.0,
                                        AcGe::kTwoPi));
        return true;
    }
    if (const auto* pline = AcDbPolyline::cast(ent)) {
        std::vector<BulgeVertex> verts;
        verts.reserve(pline->numVerts());
        for (unsigned i = 0; i < pline->numVerts(); ++i) {
            BulgeVertex v{};
            pline->getPointAt(i, v.pt);
            pline->getBulgeAt(i, v.bulge);
            verts.push_back(v);
        }
        bulgeChain(verts, pline->isClosed(), pline->normal(), pline->elevation(), out);
        return true;
    }
    if (const auto* p2 = AcDb2dPolyline::cast(ent)) {
        std::vector<BulgeVertex> verts;
        std::unique_ptr<AcDbObjectIterator> it(p2->vertexIterator());
        HostAccess access;
        for (it->start(); !it->done(); it->step()) {
            const auto* v = AcDb2dVertex::cast(it->entity());
            if (v == nullptr || v->vertexType() == AcDb::k2dSplineCtlVertex) continue;
            // The position's x and y are plane coordinates; its z is ignored in favour of the
            // polyline's elevation.
            verts.push_back({AcGePoint2d(v->position().x, v->position().y), v->bulge()});
        }
        bulgeChain(verts, p2->isClosed(), p2->normal(), p2->elevation(), out);
        return true;
    }
    if (const auto* p3 = AcDb3dPolyline::cast(ent)) {
        std::vector<AcGePoint3d> pts;
        std::unique_ptr<AcDbObjectIterator> it(p3->vertexIterator());
        HostAccess access;
        for (it->start(); !it->done(); it->step()) {
            const auto* v = AcDb3dPolylineVertex::cast(it->entity());
            if (v != nullptr && v->vertexType() != AcDb::k3dControlVertex) pts.push_back(v->position());
        }
        out.closed = p3->isClosed();
        if (pts.empty()) {
            out.valid = false;
            return true;
        }
        if (pts.size() == 1) {
            out.single = pts[0];
            return true;
        }
        const std::size_t segs = out.closed ? pts.size() : pts.size() - 1;
        for (std::size_t k = 0; k < segs; ++k)
            out.pieces.push_back(Piece::line(pts[k], pts[(k + 1) % pts.size()], static_cast<double>(k),
                                             static_cast<double>(k + 1)));
        out.endParam = static_cast<double>(segs);
        // A planar 3-D polyline's area is taken in the plane of its first corner.
        if (pts.size() >= 3) {
            // If the first three points lie on one line the product vanishes, and the default Z
            // normal stays.
            const AcGeVector3d nrm = (pts[1] - pts[0]).crossProduct(pts[2] - pts[0]);
            if (!nrm.isZeroLength()) out.normal = nrm.normal();
        }
        return true;
    }
    return false;
}

}  // namespace cadhost
