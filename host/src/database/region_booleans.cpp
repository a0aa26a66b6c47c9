// Boolean operations of regions, exact for lines and arcs: both boundaries are split where they
// meet, each piece is kept or dropped by where it lies in the other region, and the kept pieces
// are chained into the new loops. Nothing is flattened, so areas stay exact.
//
// Rules (host/README.md, "Regions: boolean operations"):
//  - a loop's interior lies to the left of travel (outer loops counter-clockwise, holes clockwise);
//  - boundary pieces that coincide count once when they run the same way and cancel when they run
//    opposite ways, so regions that only touch along an edge intersect in nothing;
//  - the other region is left empty; intersecting or subtracting a region with itself is refused
//    (eInvalidInput), as is a missing region.
#include <algorithm>
#include <cmath>
#include <vector>

#include "database/dbimpl.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

struct P2 {
    double x = 0.0, y = 0.0;
};
P2 operator+(P2 a, P2 b) { return {a.x + b.x, a.y + b.y}; }
P2 operator-(P2 a, P2 b) { return {a.x - b.x, a.y - b.y}; }
P2 operator*(P2 a, double s) { return {a.x * s, a.y * s}; }
double dot(P2 a, P2 b) { return a.x * b.x + a.y * b.y; }
double cross(P2 a, P2 b) { return a.x * b.y - a.y * b.x; }
double dist(P2 a, P2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// One boundary piece: a segment, or an arc about c of radius r from angle a0 through the signed
// sweep (positive counter-clockwise).
struct Seg {
    bool arc = false;
    P2 a, b, c;
    double r = 0.0, a0 = 0.0, sweep = 0.0;

    // The ends are the stored points exactly, so pieces that meet there agree to the last bit.
    P2 at(double f) const {
        if (f <= 0.0) return a;
        if (f >= 1.0) return b;
        if (!arc) return a + (b - a) * f;
        const double t = a0 + sweep * f;
        return {c.x + r * std::cos(t), c.y + r * std::sin(t)};
    }
    P2 tangent(double f) const {
        if (!arc) return b - a;
        const double t = a0 + sweep * f;
        const double s = sweep > 0.0 ? 1.0 : -1.0;
        return {-std::sin(t) * s, std::cos(t) * s};
    }
    Seg sub(double f0, double f1) const {
        Seg s = *this;
        s.a = at(f0);
        s.b = at(f1);
        if (arc) {
            s.a0 = a0 + sweep * f0;
            s.sweep = sweep * (f1 - f0);
        }
        return s;
    }
    Seg reversed() const {
        Seg s = *this;
        std::swap(s.a, s.b);
        if (arc) {
            s.a0 = a0 + sweep;
            s.sweep = -sweep;
        }
        return s;
    }
    double bulge() const { return arc ? std::tan(sweep / 4.0) : 0.0; }
};

// Fraction along the arc of a point on its circle: 0..1 on the arc; a point off the arc reads
// below 0 when it is nearer the start, above 1 when nearer the end.
double arcFraction(const Seg& s, P2 q) {
    double d = (std::atan2(q.y - s.c.y, q.x - s.c.x) - s.a0) * (s.sweep > 0.0 ? 1.0 : -1.0);
    d = std::fmod(d, kTwoPi);
    if (d < 0.0) d += kTwoPi;
    const double span = std::fabs(s.sweep);
    if (d > span + (kTwoPi - span) / 2.0) d -= kTwoPi;
    return d / span;
}

double fractionOf(const Seg& s, P2 q) {
    if (s.arc) return arcFraction(s, q);
    const P2 ab = s.b - s.a;
    const double len2 = dot(ab, ab);
    return len2 > 0.0 ? dot(q - s.a, ab) / len2 : 0.0;
}

double distanceTo(const Seg& s, P2 q) {
    const double f = std::clamp(fractionOf(s, q), 0.0, 1.0);
    if (!s.arc) return dist(q, s.at(f));
    const double onCircle = std::fabs(dist(q, s.c) - s.r);
    const double raw = arcFraction(s, q);
    if (raw >= 0.0 && raw <= 1.0) return onCircle;
    return std::min(dist(q, s.a), dist(q, s.b));
}

Seg segOf(P2 a, P2 b, double bulge) {
    Seg s;
    s.a = a;
    s.b = b;
    if (bulge == 0.0 || dist(a, b) == 0.0) return s;
    s.arc = true;
    const P2 chord = b - a;
    const P2 left = {-chord.y, chord.x};
    s.c = (a + b) * 0.5 + left * ((1.0 - bulge * bulge) / (4.0 * bulge));
    s.r = dist(a, s.c);
    s.a0 = std::atan2(a.y - s.c.y, a.x - s.c.x);
    s.sweep = 4.0 * std::atan(bulge);
    return s;
}

using Loops = std::vector<AcDbRegion::Loop>;

std::vector<Seg> piecesOf(const Loops& loops) {
    std::vector<Seg> out;
    for (const AcDbRegion::Loop& loop : loops) {
        const std::size_t n = loop.verts.size();
        for (std::size_t i = 0; i < n; ++i) {
            const AcDbPolyline::Vertex& v = loop.verts[i];
            const AcDbPolyline::Vertex& w = loop.verts[(i + 1) % n];
            const P2 a{v.pt.x, v.pt.y};
            const P2 b{w.pt.x, w.pt.y};
            if (dist(a, b) == 0.0) continue;
            out.push_back(segOf(a, b, v.bulge));
        }
    }
    return out;
}

// Near a tangent touch the two crossings of a circle drift apart by about sqrt(eps r) for a
// positional error eps; closer than that they are one touch.
double tangentTolerance(double r, double eps) { return 2.0 * std::sqrt(eps * r); }

// Points where two pieces meet (tangent touches once). Overlapping parts give no point here;
// their ends split the pieces as vertices of the other boundary.
void meet(const Seg& s, const Seg& t, double eps, std::vector<P2>& out) {
    auto keep = [&](P2 q) {
        if (distanceTo(s, q) <= eps && distanceTo(t, q) <= eps) out.push_back(q);
    };
    if (!s.arc && !t.arc) {
        const P2 d1 = s.b - s.a, d2 = t.b - t.a;
        const double den = cross(d1, d2);
        if (std::fabs(den) <= 1e-15 * std::sqrt(dot(d1, d1) * dot(d2, d2))) return;
        const double u = cross(t.a - s.a, d2) / den;
        keep(s.a + d1 * u);
        return;
    }
    if (s.arc != t.arc) {
        const Seg& line = s.arc ? t : s;
        const Seg& circ = s.arc ? s : t;
        const P2 d = line.b - line.a;
        const double len = std::sqrt(dot(d, d));
        const P2 u = d * (1.0 / len);
        const double along = dot(circ.c - line.a, u);
        const P2 foot = line.a + u * along;
        const double h = dist(foot, circ.c);
        if (h > circ.r + eps) return;
        const double half = h >= circ.r ? 0.0 : std::sqrt(circ.r * circ.r - h * h);
        if (half <= tangentTolerance(circ.r, eps)) {
            keep(foot);
            return;
        }
        keep(foot - u * half);
        keep(foot + u * half);
        return;
    }
    const double d = dist(s.c, t.c);
    if (d <= eps && std::fabs(s.r - t.r) <= eps) return;  // one circle: overlaps only
    if (d > s.r + t.r + eps || d < std::fabs(s.r - t.r) - eps || d == 0.0) return;
    const double along = (d * d + s.r * s.r - t.r * t.r) / (2.0 * d);
    const double h2 = s.r * s.r - along * along;
    const double h = h2 > 0.0 ? std::sqrt(h2) : 0.0;
    const P2 u = (t.c - s.c) * (1.0 / d);
    const P2 base = s.c + u * along;
    const P2 perp{-u.y, u.x};
    if (h <= tangentTolerance(std::max(s.r, t.r), eps)) {
        keep(base);
        return;
    }
    keep(base + perp * h);
    keep(base - perp * h);
}

// The pieces of one boundary split at every point where the other boundary meets them and at
// every vertex of the other boundary lying on them.
std::vector<Seg> split(const std::vector<Seg>& own, const std::vector<Seg>& other, double eps) {
    std::vector<Seg> out;
    for (const Seg& s : own) {
        std::vector<P2> points;
        for (const Seg& t : other) {
            meet(s, t, eps, points);
            if (distanceTo(s, t.a) <= eps) points.push_back(t.a);
        }
        std::vector<double> cuts;
        for (const P2& q : points) {
            if (dist(q, s.a) <= eps || dist(q, s.b) <= eps) continue;
            const double f = fractionOf(s, q);
            if (f > 0.0 && f < 1.0) cuts.push_back(f);
        }
        std::sort(cuts.begin(), cuts.end());
        double from = 0.0;
        for (double f : cuts) {
            if (dist(s.at(from), s.at(f)) <= eps) continue;
            out.push_back(s.sub(from, f));
            from = f;
        }
        out.push_back(s.sub(from, 1.0));
    }
    return out;
}

// Crossings of the ray from p towards +x with one y-monotone part (half-open in y).
int crossings(P2 p, P2 a, P2 b, const Seg* circle, bool rightHalf) {
    if ((a.y > p.y) == (b.y > p.y)) return 0;
    double x;
    if (circle == nullptr) {
        x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
    } else {
        const double dy = p.y - circle->c.y;
        const double w = std::sqrt(std::max(0.0, circle->r * circle->r - dy * dy));
        x = circle->c.x + (rightHalf ? w : -w);
    }
    return x > p.x ? 1 : 0;
}

// Even-odd containment of a point that is not on the boundary.
bool inside(P2 p, const std::vector<Seg>& boundary) {
    int count = 0;
    for (const Seg& s : boundary) {
        if (!s.arc) {
            count += crossings(p, s.a, s.b, nullptr, false);
            continue;
        }
        // Split the arc where it turns in y (at its top and bottom), so each part is monotone.
        std::vector<double> cuts = {0.0, 1.0};
        for (double k = -4.0; k <= 4.0; k += 1.0) {
            const double f = (AcGe::kHalfPi + k * AcGe::kPi - s.a0) / s.sweep;
            if (f > 0.0 && f < 1.0) cuts.push_back(f);
        }
        std::sort(cuts.begin(), cuts.end());
        for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
            const double mid = s.a0 + s.sweep * (cuts[i] + cuts[i + 1]) / 2.0;
            count += crossings(p, s.at(cuts[i]), s.at(cuts[i + 1]), &s, std::cos(mid) > 0.0);
        }
    }
    return count % 2 == 1;
}

enum class Where { Inside, Outside, Same, Opposite };

Where classify(const Seg& s, const std::vector<Seg>& other, double eps) {
    const P2 mid = s.at(0.5);
    for (const Seg& t : other) {
        if (distanceTo(t, mid) > eps) continue;
        const double f = std::clamp(fractionOf(t, mid), 0.0, 1.0);
        return dot(s.tangent(0.5), t.tangent(f)) > 0.0 ? Where::Same : Where::Opposite;
    }
    return inside(mid, other) ? Where::Inside : Where::Outside;
}

// Chains oriented pieces end to start into closed loops.
Loops chain(std::vector<Seg> pieces, double eps) {
    Loops loops;
    std::vector<bool> used(pieces.size(), false);
    for (std::size_t start = 0; start < pieces.size(); ++start) {
        if (used[start]) continue;
        AcDbRegion::Loop loop;
        std::size_t cur = start;
        for (;;) {
            used[cur] = true;
            const Seg& s = pieces[cur];
            loop.verts.push_back({AcGePoint2d(s.a.x, s.a.y), s.bulge(), 0.0, 0.0});
            if (dist(s.b, pieces[start].a) <= eps) break;
            std::size_t next = pieces.size();
            double best = eps;
            for (std::size_t k = 0; k < pieces.size(); ++k) {
                if (used[k]) continue;
                const double d = dist(s.b, pieces[k].a);
                if (d <= best) {
                    best = d;
                    next = k;
                }
            }
            if (next == pieces.size()) break;  // an open chain: closed by its loop's closing chord
            cur = next;
        }
        loops.push_back(std::move(loop));
    }
    return loops;
}

double scaleOf(const std::vector<Seg>& a, const std::vector<Seg>& b) {
    double m = 1.0;
    for (const auto* v : {&a, &b})
        for (const Seg& s : *v) m = std::max({m, std::fabs(s.a.x), std::fabs(s.a.y), std::fabs(s.b.x), std::fabs(s.b.y)});
    return m;
}

}  // namespace

Acad::ErrorStatus AcDbRegion::booleanOper(AcDb::BoolOperType operation, AcDbRegion* otherRegion) {
    if (otherRegion == nullptr || otherRegion == this) return Acad::eInvalidInput;
    if (operation != AcDb::kBoolUnite && operation != AcDb::kBoolIntersect && operation != AcDb::kBoolSubtract)
        return Acad::eInvalidInput;
    assertWriteEnabled();
    otherRegion->assertWriteEnabled();

    const std::vector<Seg> a = piecesOf(loops());
    const std::vector<Seg> b = piecesOf(otherRegion->loops());
    const double eps = 1e-9 * scaleOf(a, b);

    std::vector<Seg> kept;
    for (const Seg& s : split(a, b, eps)) {
        const Where w = classify(s, b, eps);
        const bool keep = operation == AcDb::kBoolIntersect ? (w == Where::Inside || w == Where::Same)
                          : operation == AcDb::kBoolUnite   ? (w == Where::Outside || w == Where::Same)
                                                            : (w == Where::Outside || w == Where::Opposite);
        if (keep) kept.push_back(s);
    }
    for (const Seg& s : split(b, a, eps)) {
        const Where w = classify(s, a, eps);
        // Coincident pieces were decided from this region's side.
        if (w == Where::Same || w == Where::Opposite) continue;
        if (operation == AcDb::kBoolIntersect && w == Where::Inside) kept.push_back(s);
        if (operation == AcDb::kBoolUnite && w == Where::Outside) kept.push_back(s);
        if (operation == AcDb::kBoolSubtract && w == Where::Inside) kept.push_back(s.reversed());
    }

    setLoops(chain(std::move(kept), eps));
    otherRegion->setLoops({});
    return Acad::eOk;
}
