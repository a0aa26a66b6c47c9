// Offsets of lightweight polylines, exact: lines stay lines and arcs keep their centres. The
// work is done in the polyline's own plane (its OCS), where "left of travel" is a quarter turn
// counter-clockwise.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "host/dbentity.h"

namespace {

struct P {
    double x = 0.0, y = 0.0;
};
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator*(P a, double s) { return {a.x * s, a.y * s}; }
double dot(P a, P b) { return a.x * b.x + a.y * b.y; }
double cross(P a, P b) { return a.x * b.y - a.y * b.x; }
double len(P a) { return std::hypot(a.x, a.y); }
P unit(P a) {
    const double l = len(a);
    return l > 0.0 ? a * (1.0 / l) : P{};
}
P left(P a) { return {-a.y, a.x}; }
double angleOf(P a) { return std::atan2(a.y, a.x); }
constexpr double kPi = 3.14159265358979323846;
double wrapPi(double a) {  // into (-pi, pi]
    a = std::remainder(a, 2.0 * kPi);
    return a <= -kPi ? a + 2.0 * kPi : a;
}

constexpr double kZeroLength = 1e-10;
constexpr double kTangent = 1e-9;

// One source segment and its offset piece.
struct Seg {
    bool arc = false;
    P a, b;                 // source ends
    int va = 0, vb = 0;     // source vertex numbers of a and b
    P c;                    // arc centre
    double sweep = 0.0;     // signed, positive counter-clockwise
    double r = 0.0;         // offset radius
    P oa, ob;               // the offset piece's own ends, before joining
    P s, e;                 // the offset piece's ends after joining
    bool extra = false;     // a joining piece follows from e to the next piece's start
    double extraBulge = 0.0;
    int prev = -1, next = -1;
    bool alive = true;

    P tangentAt(P onOffset) const {
        if (!arc) return unit(b - a);
        const P t = unit(left(onOffset - c));
        return sweep > 0.0 ? t : t * -1.0;
    }
    // The trimmed or extended sweep between s and e, in the arc's sense.
    double trimmedSweep() const {
        return sweep + wrapPi(angleOf(e - c) - angleOf(ob - c)) - wrapPi(angleOf(s - c) - angleOf(oa - c));
    }
    bool vanished() const {
        if (!arc) return dot(e - s, b - a) <= kZeroLength * len(b - a);
        const double t = trimmedSweep();
        return t * sweep <= 0.0 || std::fabs(t) * r <= kZeroLength;
    }
    double bulge() const { return arc ? std::tan(trimmedSweep() / 4.0) : 0.0; }
};

// Points where the pieces, extended (lines as lines, arcs as their circles), meet.
std::vector<P> meet(const Seg& p, const Seg& q) {
    std::vector<P> out;
    if (!p.arc && !q.arc) {
        const P u = p.ob - p.oa, v = q.ob - q.oa;
        const double den = cross(u, v);
        if (std::fabs(den) <= kTangent * len(u) * len(v)) return out;
        out.push_back(p.oa + u * (cross(q.oa - p.oa, v) / den));
        return out;
    }
    if (p.arc != q.arc) {
        const Seg& l = p.arc ? q : p;
        const Seg& k = p.arc ? p : q;
        const P u = unit(l.ob - l.oa);
        const double t0 = dot(k.c - l.oa, u);
        const P foot = l.oa + u * t0;
        const double h = len(k.c - foot);
        if (h > k.r * (1.0 + 1e-12)) return out;
        const double w = std::sqrt(std::fmax(0.0, k.r * k.r - h * h));
        out.push_back(foot - u * w);
        if (w > 0.0) out.push_back(foot + u * w);
        return out;
    }
    const P dc = q.c - p.c;
    const double dd = len(dc);
    if (dd == 0.0 || dd > p.r + q.r || dd < std::fabs(p.r - q.r)) return out;
    const double x = (dd * dd + p.r * p.r - q.r * q.r) / (2.0 * dd);
    const double y = std::sqrt(std::fmax(0.0, p.r * p.r - x * x));
    const P base = p.c + dc * (x / dd), off = left(dc) * (y / dd);
    out.push_back(base + off);
    if (y > 0.0) out.push_back(base - off);
    return out;
}

// A piece of the joined curve: from s to e with a bulge.
struct Piece2 {
    P s, e;
    double bulge = 0.0;
    P c;
    double r = 0.0, sweep = 0.0;
    double start = 0.0;  // the angle of s about c
    void derive() {
        sweep = 4.0 * std::atan(bulge);
        if (bulge == 0.0) return;
        const P chord = e - s;
        c = (s + e) * 0.5 + left(unit(chord)) * (len(chord) / 2.0 / std::tan(sweep / 2.0));
        r = len(s - c);
        start = angleOf(s - c);
    }
    P at(double t) const {
        if (bulge == 0.0) return s + (e - s) * t;
        const double a = start + sweep * t;
        return c + P{std::cos(a), std::sin(a)} * r;
    }
    double paramOf(P p) const {
        if (bulge == 0.0) {
            const P u = e - s;
            return dot(p - s, u) / dot(u, u);
        }
        double a = angleOf(p - c) - start;
        if (sweep > 0.0) a = a < 0.0 ? a + 2.0 * kPi : a;
        else a = a > 0.0 ? a - 2.0 * kPi : a;
        double t = a / sweep;
        // Just before the start, seen the long way round.
        if (t > 1.0 && len(p - s) < len(p - e)) t -= 2.0 * kPi / std::fabs(sweep);
        return t;
    }
};

Piece2 makePiece(P s, P e, double bulge) {
    Piece2 q;
    q.s = s;
    q.e = e;
    q.bulge = bulge;
    q.derive();
    return q;
}

std::vector<P> crossings(const Piece2& p, const Piece2& q) {
    Seg a, b;
    a.arc = p.bulge != 0.0, b.arc = q.bulge != 0.0;
    a.oa = p.s, a.ob = p.e, a.c = p.c, a.r = p.r;
    b.oa = q.s, b.ob = q.e, b.c = q.c, b.r = q.r;
    std::vector<P> out;
    for (const P& h : meet(a, b)) {
        const double tp = p.paramOf(h), tq = q.paramOf(h);
        if (tp >= -1e-12 && tp <= 1.0 + 1e-12 && tq >= -1e-12 && tq <= 1.0 + 1e-12) out.push_back(h);
    }
    return out;
}

struct Box {
    double x0, y0, x1, y1;
};

// Whether the direction dir from an arc's centre falls within its sweep.
bool withinSweep(const Piece2& q, P dir) {
    double a = angleOf(dir) - q.start;
    if (q.sweep < 0.0) a = -a;
    a = std::fmod(a, 2.0 * kPi);
    if (a < 0.0) a += 2.0 * kPi;
    return a <= std::fabs(q.sweep);
}

// The piece's own box: an arc's ends and the quadrant points it passes, padded by a hair for the
// rounding of points computed on it.
Box boxOf(const Piece2& q) {
    Box b{std::fmin(q.s.x, q.e.x), std::fmin(q.s.y, q.e.y), std::fmax(q.s.x, q.e.x), std::fmax(q.s.y, q.e.y)};
    if (q.bulge == 0.0) return b;
    for (const P& a : {P{1, 0}, P{0, 1}, P{-1, 0}, P{0, -1}}) {
        if (!withinSweep(q, a)) continue;
        const P p = q.c + a * q.r;
        b = {std::fmin(b.x0, p.x), std::fmin(b.y0, p.y), std::fmax(b.x1, p.x), std::fmax(b.y1, p.y)};
    }
    const double pad = 1e-12 * (std::fabs(q.c.x) + std::fabs(q.c.y) + q.r);
    return {b.x0 - pad, b.y0 - pad, b.x1 + pad, b.y1 + pad};
}

// The median of the boxes' larger sides: grid cells of about that size hold a few pieces of a
// curve however many pieces there are.
double typicalSize(const std::vector<Box>& boxes) {
    std::vector<double> sizes;
    sizes.reserve(boxes.size());
    for (const Box& b : boxes) {
        const double s = std::fmax(b.x1 - b.x0, b.y1 - b.y0);
        if (std::isfinite(s)) sizes.push_back(s);
    }
    if (sizes.empty()) return 0.0;
    std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2), sizes.end());
    return sizes[sizes.size() / 2];
}

// Sparse uniform grid of boxes, so that crossings and nearness ask only the pieces close by: the
// entries sorted by cell, each cell's run found through a hash table; a box spanning many cells
// is kept aside and asked always.
class Grid {
public:
    Grid(const std::vector<Box>& boxes, double cell) : mBoxes(boxes), mSeen(boxes.size(), 0) {
        constexpr double inf = std::numeric_limits<double>::infinity();
        Box all{inf, inf, -inf, -inf};
        for (const Box& b : boxes) all = {std::fmin(all.x0, b.x0), std::fmin(all.y0, b.y0), std::fmax(all.x1, b.x1), std::fmax(all.y1, b.y1)};
        mAll = all;
        const double side = std::fmax(all.x1 - all.x0, all.y1 - all.y0);
        mFlat = !std::isfinite(side) || !(side > 0.0);
        if (mFlat) return;
        // At most about a million cells a side, so that keys stay small.
        mCell = std::fmax(std::isfinite(cell) ? cell : 0.0, side / (1 << 20));
        mLastI = std::floor((all.x1 - all.x0) / mCell);
        mLastJ = std::floor((all.y1 - all.y0) / mCell);
        mEntries.reserve(boxes.size() * 2);
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const Range r = rangeOf(boxes[i]);
            if (!r.valid || r.count() > kMaxSpan) {
                mBig.push_back(static_cast<int>(i));
                continue;
            }
            for (std::int64_t x = r.i0; x <= r.i1; ++x)
                for (std::int64_t y = r.j0; y <= r.j1; ++y) mEntries.push_back({key(x, y), static_cast<int>(i)});
        }
        std::sort(mEntries.begin(), mEntries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
        // Each occupied cell's run of entries, found through an open-addressed table.
        std::size_t size = 16;
        while (size < mEntries.size() * 2) size *= 2;
        mSlots.assign(size, kEmpty);
        for (std::size_t i = 0; i < mEntries.size(); ++i) {
            if (i > 0 && mEntries[i].key == mEntries[i - 1].key) continue;
            std::size_t h = slotOf(mEntries[i].key);
            while (mSlots[h] != kEmpty) h = (h + 1) & (size - 1);
            mSlots[h] = static_cast<std::uint32_t>(i);
        }
    }
    // Every box meeting b, once each (in no particular order).
    std::vector<int> near(const Box& b) {
        std::vector<int> out;
        ++mStamp;
        const auto take = [&](int i) {
            if (mSeen[i] == mStamp) return;
            mSeen[i] = mStamp;
            const Box& o = mBoxes[i];
            if (o.x0 <= b.x1 && b.x0 <= o.x1 && o.y0 <= b.y1 && b.y0 <= o.y1) out.push_back(i);
        };
        const Range r = mFlat ? Range{} : rangeOf(b);
        if (!r.valid || r.count() > static_cast<std::int64_t>(mEntries.size())) {
            for (std::size_t i = 0; i < mBoxes.size(); ++i) take(static_cast<int>(i));
            return out;
        }
        for (std::int64_t x = r.i0; x <= r.i1; ++x)
            for (std::int64_t y = r.j0; y <= r.j1; ++y) {
                const std::uint64_t k = key(x, y);
                std::size_t h = slotOf(k);
                while (mSlots[h] != kEmpty && mEntries[mSlots[h]].key != k) h = (h + 1) & (mSlots.size() - 1);
                if (mSlots[h] == kEmpty) continue;
                for (std::size_t i = mSlots[h]; i < mEntries.size() && mEntries[i].key == k; ++i)
                    take(mEntries[i].item);
            }
        for (int i : mBig) take(i);
        return out;
    }

private:
    static constexpr std::int64_t kMaxSpan = 64;
    struct Entry {
        std::uint64_t key;
        int item;
    };
    struct Range {
        bool valid = false;
        std::int64_t i0 = 0, i1 = -1, j0 = 0, j1 = -1;
        std::int64_t count() const { return (i1 - i0 + 1) * (j1 - j0 + 1); }
    };
    static constexpr std::uint32_t kEmpty = 0xffffffffu;
    std::size_t slotOf(std::uint64_t k) const {
        return static_cast<std::size_t>((k * 0x9e3779b97f4a7c15ull) >> 20) & (mSlots.size() - 1);
    }
    // The bits of i and j interleaved, so that cells near each other sort near each other.
    static std::uint64_t key(std::int64_t i, std::int64_t j) {
        const auto spread = [](std::uint64_t v) {
            v &= 0xffffffffull;
            v = (v | v << 16) & 0x0000ffff0000ffffull;
            v = (v | v << 8) & 0x00ff00ff00ff00ffull;
            v = (v | v << 4) & 0x0f0f0f0f0f0f0f0full;
            v = (v | v << 2) & 0x3333333333333333ull;
            v = (v | v << 1) & 0x5555555555555555ull;
            return v;
        };
        return spread(static_cast<std::uint64_t>(i)) | spread(static_cast<std::uint64_t>(j)) << 1;
    }
    // Cells beyond the occupied extent are clamped to its edge.
    std::int64_t cellOf(double v, double origin, double last) const {
        return static_cast<std::int64_t>(std::fmin(last, std::fmax(0.0, std::floor((v - origin) / mCell))));
    }
    Range rangeOf(const Box& b) const {
        Range r;
        if (!(std::isfinite(b.x0) && std::isfinite(b.y0) && std::isfinite(b.x1) && std::isfinite(b.y1))) return r;
        if (b.x1 < b.x0 || b.y1 < b.y0) return r;
        r.valid = true;
        r.i0 = cellOf(b.x0, mAll.x0, mLastI), r.i1 = cellOf(b.x1, mAll.x0, mLastI);
        r.j0 = cellOf(b.y0, mAll.y0, mLastJ), r.j1 = cellOf(b.y1, mAll.y0, mLastJ);
        return r;
    }
    std::vector<Box> mBoxes;
    Box mAll{};
    double mCell = 1.0, mLastI = 0.0, mLastJ = 0.0;
    bool mFlat = true;
    std::vector<Entry> mEntries;
    std::vector<int> mBig;
    std::vector<std::uint32_t> mSlots;
    std::vector<unsigned> mSeen;
    unsigned mStamp = 0;
};

double distToPiece(const Piece2& q, P p) {
    if (q.bulge == 0.0) {
        const P u = q.e - q.s;
        const double uu = dot(u, u);
        const double t = uu > 0.0 ? std::fmin(1.0, std::fmax(0.0, dot(p - q.s, u) / uu)) : 0.0;
        return len(q.s + u * t - p);
    }
    if (withinSweep(q, p - q.c)) return std::fabs(len(p - q.c) - q.r);
    return std::fmin(len(p - q.s), len(p - q.e));
}

// The least distance between two pieces, in closed form: zero where they cross, else the least of
// each end against the other piece and of the pairs where the joining line is normal to both (a
// line's foot from an arc's centre; for two arcs, the points on the line joining their centres).
double distBetween(const Piece2& p, const Piece2& q) {
    double best = std::fmin(std::fmin(distToPiece(q, p.s), distToPiece(q, p.e)),
                            std::fmin(distToPiece(p, q.s), distToPiece(p, q.e)));
    if (best == 0.0 || !crossings(p, q).empty()) return 0.0;
    const bool pa = p.bulge != 0.0, qa = q.bulge != 0.0;
    if (pa != qa) {
        const Piece2& l = pa ? q : p;
        const Piece2& k = pa ? p : q;
        const P u = l.e - l.s;
        const double uu = dot(u, u);
        if (uu <= 0.0) return best;
        const double t = dot(k.c - l.s, u) / uu;
        const P foot = l.s + u * t;
        if (t >= 0.0 && t <= 1.0 && len(foot - k.c) > 0.0 && withinSweep(k, foot - k.c))
            best = std::fmin(best, std::fabs(len(foot - k.c) - k.r));
    } else if (pa) {
        const P dc = q.c - p.c;
        if (len(dc) > 0.0) {
            const P u = unit(dc);
            for (double sp : {1.0, -1.0}) {
                if (!withinSweep(p, u * sp)) continue;
                for (double sq : {1.0, -1.0})
                    if (withinSweep(q, u * sq))
                        best = std::fmin(best, len(p.c + u * (sp * p.r) - q.c - u * (sq * q.r)));
            }
        }
    }
    return best;
}

Box expanded(Box b, double by) { return {b.x0 - by, b.y0 - by, b.x1 + by, b.y1 + by}; }

// Whether the piece comes nearer the source than limit anywhere along it.
bool nearerThan(const std::vector<Piece2>& src, Grid& grid, const Piece2& piece, double limit) {
    for (int i : grid.near(expanded(boxOf(piece), limit)))
        if (distBetween(piece, src[i]) < limit) return true;
    return false;
}

// Winding numbers of a closed source about many points at once, by the crossings of each point's
// ray to +x with the source's chords plus the circular segment between each arc and its chord.
// Chords wholly right of a point are counted by a sweep from the right, in a Fenwick tree over y;
// only those whose box holds the point, which the grid gives, are crossed exactly. A chord spans
// its lower end's y but not its upper one's, so a ray through a vertex counts once.
std::vector<int> windings(const std::vector<Piece2>& src, Grid& grid, const std::vector<P>& pts) {
    std::vector<int> out(pts.size(), 0);
    std::vector<double> ys;
    for (const Piece2& g : src) ys.push_back(g.s.y), ys.push_back(g.e.y);
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < pts.size(); ++i)
        if (std::isfinite(pts[i].x) && std::isfinite(pts[i].y)) order.push_back(i), ys.push_back(pts[i].y);
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    const auto index = [&](double y) {
        return static_cast<std::size_t>(std::lower_bound(ys.begin(), ys.end(), y) - ys.begin());
    };
    std::vector<int> tree(ys.size() + 1, 0);
    const auto add = [&](std::size_t i, int v) {
        for (++i; i < tree.size(); i += i & (~i + 1)) tree[i] += v;
    };
    const auto sum = [&](std::size_t i) {
        int s = 0;
        for (++i; i > 0; i -= i & (~i + 1)) s += tree[i];
        return s;
    };
    const auto minX = [&](std::size_t i) { return std::fmin(src[i].s.x, src[i].e.x); };
    std::vector<std::size_t> chords(src.size());
    for (std::size_t i = 0; i < chords.size(); ++i) chords[i] = i;
    std::sort(chords.begin(), chords.end(), [&](std::size_t a, std::size_t b) { return minX(a) > minX(b); });
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return pts[a].x > pts[b].x; });
    std::size_t next = 0;
    for (std::size_t k : order) {
        const P p = pts[k];
        for (; next < chords.size() && minX(chords[next]) > p.x; ++next) {
            const Piece2& g = src[chords[next]];
            if (g.s.y == g.e.y) continue;
            const int up = g.e.y > g.s.y ? 1 : -1;
            add(index(std::fmin(g.s.y, g.e.y)), up);
            add(index(std::fmax(g.s.y, g.e.y)), -up);
        }
        int w = sum(index(p.y));
        for (int i : grid.near({p.x, p.y, p.x, p.y})) {
            const Piece2& g = src[static_cast<std::size_t>(i)];
            if (minX(static_cast<std::size_t>(i)) <= p.x && (g.s.y > p.y) != (g.e.y > p.y)) {
                const double x = g.s.x + (p.y - g.s.y) * (g.e.x - g.s.x) / (g.e.y - g.s.y);
                if (x > p.x) w += g.e.y > g.s.y ? 1 : -1;
            }
            if (g.bulge == 0.0) continue;
            // The region between chord and arc lies in the disc, on the arc's side of the chord.
            const double side = cross(g.e - g.s, p - g.s);
            if (len(p - g.c) < g.r && (g.sweep > 0.0 ? side < 0.0 : side > 0.0)) w += g.sweep > 0.0 ? 1 : -1;
        }
        out[k] = w;
    }
    return out;
}

struct Loop {
    std::vector<Piece2> pieces;
    bool closed = false;
};

// Splits the joined curve where it crosses itself, keeps the parts that lie at least |d| from
// the source, and chains them again in the source's direction.
std::vector<Loop> splitAndKeep(const std::vector<Piece2>& curve, bool closed, double d, const std::vector<Seg>& src,
                               double tol) {
    const std::size_t n = curve.size();
    std::vector<std::vector<double>> cuts(n);
    std::vector<Box> boxes;
    for (const Piece2& q : curve) boxes.push_back(boxOf(q));
    const double cell = typicalSize(boxes);
    Grid pieceGrid(boxes, cell);
    for (std::size_t i = 0; i < n; ++i)
        for (int jj : pieceGrid.near(boxes[i])) {
            const std::size_t j = static_cast<std::size_t>(jj);
            if (j <= i) continue;
            for (const P& h : crossings(curve[i], curve[j])) {
                const double ti = curve[i].paramOf(h), tj = curve[j].paramOf(h);
                if (ti > 1e-9 && ti < 1.0 - 1e-9) cuts[i].push_back(ti);
                if (tj > 1e-9 && tj < 1.0 - 1e-9) cuts[j].push_back(tj);
            }
        }
    std::vector<Piece2> parts;
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<double> ts = cuts[i];
        std::sort(ts.begin(), ts.end());
        ts.push_back(1.0);
        double t0 = 0.0;
        P a = curve[i].s;
        for (double t : ts) {
            if (t - t0 <= 1e-12) continue;
            const P b = t == 1.0 ? curve[i].e : curve[i].at(t);
            parts.push_back(makePiece(a, b, curve[i].bulge == 0.0 ? 0.0 : std::tan(curve[i].sweep * (t - t0) / 4.0)));
            a = b;
            t0 = t;
        }
    }
    // For a closed source the offset side is its inside when it shrinks.
    bool wantInside = false;
    if (closed) {
        double area = 0.0;
        for (const Seg& g : src) {
            area += cross(g.a, g.b) / 2.0;
            if (g.arc) {
                const Piece2 q = makePiece(g.a, g.b, std::tan(g.sweep / 4.0));
                area += (g.sweep > 0.0 ? 1.0 : -1.0) * q.r * q.r / 2.0 * (std::fabs(g.sweep) - std::sin(std::fabs(g.sweep)));
            }
        }
        wantInside = (area > 0.0) == (d > 0.0);
    }
    std::vector<Piece2> srcPieces;
    std::vector<Box> srcBoxes;
    for (const Seg& g : src) {
        srcPieces.push_back(makePiece(g.a, g.b, g.arc ? std::tan(g.sweep / 4.0) : 0.0));
        srcBoxes.push_back(boxOf(srcPieces.back()));
    }
    Grid srcGrid(srcBoxes, typicalSize(srcBoxes));
    std::vector<Box> partBoxes;
    for (const Piece2& q : parts) partBoxes.push_back({q.s.x, q.s.y, q.s.x, q.s.y});
    Grid partGrid(partBoxes, cell);
    // The side test asks only about parts clear of the source (the others' middles are NaN).
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<char> clear(parts.size(), 0);
    std::vector<P> middles;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        clear[i] = !nearerThan(srcPieces, srcGrid, parts[i], std::fabs(d) - tol);
        middles.push_back(clear[i] ? parts[i].at(0.5) : P{nan, nan});
    }
    const std::vector<int> winding = closed ? windings(srcPieces, srcGrid, middles) : std::vector<int>();
    std::vector<char> kept(parts.size(), 0);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        bool ok = clear[i];
        if (ok && closed) ok = (winding[i] != 0) == wantInside;
        // A part run over twice (a bridge laid along a piece) counts once.
        std::vector<int> twins = partGrid.near(expanded(partBoxes[i], tol));
        const Box end{parts[i].e.x, parts[i].e.y, parts[i].e.x, parts[i].e.y};
        for (int jj : partGrid.near(expanded(end, tol))) twins.push_back(jj);
        for (int jj : twins) {
            const std::size_t j = static_cast<std::size_t>(jj);
            if (j >= i || !kept[j] || !ok) continue;
            const bool same = len(parts[j].s - parts[i].s) <= tol && len(parts[j].e - parts[i].e) <= tol;
            const bool back = len(parts[j].s - parts[i].e) <= tol && len(parts[j].e - parts[i].s) <= tol;
            if ((same || back) && len(parts[j].at(0.5) - parts[i].at(0.5)) <= tol) ok = false;
        }
        kept[i] = ok;
    }
    std::vector<Loop> loops;
    std::vector<char> used(parts.size(), 0);
    for (std::size_t first = 0; first < parts.size(); ++first) {
        if (!kept[first] || used[first]) continue;
        Loop loop;
        std::size_t cur = first;
        for (;;) {
            used[cur] = 1;
            loop.pieces.push_back(parts[cur]);
            const P end = parts[cur].e;
            if (closed && len(end - parts[first].s) <= tol) {
                loop.closed = true;
                break;
            }
            std::size_t nx = parts.size();
            const std::size_t succ = (cur + 1) % parts.size();
            if (kept[succ] && !used[succ] && len(parts[succ].s - end) <= tol && (closed || succ > cur)) nx = succ;
            if (nx == parts.size()) {
                for (int kk : partGrid.near({end.x - tol, end.y - tol, end.x + tol, end.y + tol})) {
                    const std::size_t k = static_cast<std::size_t>(kk);
                    if (kept[k] && !used[k] && len(parts[k].s - end) <= tol && k < nx) nx = k;
                }
            }
            if (nx == parts.size()) break;
            cur = nx;
        }
        if (!closed || loop.closed) loops.push_back(std::move(loop));
    }
    return loops;
}

class Offsetter {
public:
    Offsetter(std::vector<Seg> segs, const std::vector<P>& verts, bool closed, double d)
        : mSegs(std::move(segs)), mVerts(verts), mClosed(closed), mD(d) {}

    // False when nothing remains.
    bool run() {
        const int n = static_cast<int>(mSegs.size());
        for (int i = 0; i < n; ++i) {
            mSegs[i].prev = i > 0 ? i - 1 : (mClosed ? n - 1 : -1);
            mSegs[i].next = i + 1 < n ? i + 1 : (mClosed ? 0 : -1);
        }
        mAlive = n;
        // An arc whose radius would vanish goes before any join.
        for (int i = 0; i < n; ++i)
            if (mSegs[i].arc && mSegs[i].r <= kZeroLength) unlink(i);
        if (!enough()) return false;
        for (int i = 0; i < n; ++i) {
            if (!mSegs[i].alive) continue;
            if (mSegs[i].prev < 0) mSegs[i].s = mSegs[i].oa;
            if (mSegs[i].next < 0) mSegs[i].e = mSegs[i].ob;
            else join(i, mSegs[i].next);
        }
        std::vector<int> work;
        for (int i = n - 1; i >= 0; --i)
            if (mSegs[i].alive) work.push_back(i);
        while (!work.empty() && enough()) {
            const int i = work.back();
            work.pop_back();
            if (!mSegs[i].alive || !mSegs[i].vanished()) continue;
            const int pv = mSegs[i].prev, nx = mSegs[i].next;
            unlink(i);
            if (!enough()) break;
            if (pv >= 0 && nx >= 0) join(pv, nx);
            else if (pv >= 0) mSegs[pv].e = mSegs[pv].ob, mSegs[pv].extra = false;
            else if (nx >= 0) mSegs[nx].s = mSegs[nx].oa;
            if (nx >= 0) work.push_back(nx);
            if (pv >= 0) work.push_back(pv);
        }
        return enough();
    }

    // The surviving pieces in source order, from the lowest-numbered one.
    std::vector<int> chain() const {
        std::vector<int> out;
        int first = -1;
        for (int i = 0; i < static_cast<int>(mSegs.size()); ++i)
            if (mSegs[i].alive) {
                first = i;
                break;
            }
        for (int i = first; i >= 0;) {
            out.push_back(i);
            i = mSegs[i].next;
            if (i == first) break;
        }
        return out;
    }
    const Seg& seg(int i) const { return mSegs[i]; }
    const std::vector<Seg>& all() const { return mSegs; }

private:
    bool enough() const { return mClosed ? mAlive >= 2 : mAlive >= 1; }

    void unlink(int i) {
        Seg& g = mSegs[i];
        if (!g.alive) return;
        g.alive = false;
        --mAlive;
        if (g.prev >= 0) mSegs[g.prev].next = g.next;
        if (g.next >= 0) mSegs[g.next].prev = g.prev;
    }

    void join(int ip, int in) {
        Seg& p = mSegs[ip];
        Seg& q = mSegs[in];
        p.extra = false;
        const bool shared = p.vb == q.va;
        const P v = shared ? mVerts[p.vb] : (mVerts[p.vb] + mVerts[q.va]) * 0.5;
        if (shared) {
            const P t1 = p.tangentAt(p.ob), t2 = q.tangentAt(q.oa);
            if (std::fabs(cross(t1, t2)) <= kTangent && dot(t1, t2) > 0.0) {
                p.e = q.s = v + left(t1) * mD;
                return;
            }
        }
        const std::vector<P> hits = meet(p, q);
        if (!hits.empty()) {
            P best = hits[0];
            for (const P& h : hits)
                if (len(h - v) < len(best - v)) best = h;
            p.e = q.s = best;
            return;
        }
        // The pieces meet nowhere: an arc of radius |d| about the source vertex bridges them.
        p.e = p.ob;
        q.s = q.oa;
        p.extra = true;
        p.extraBulge = 0.0;
        if (shared) {
            const P r1 = p.e - v, r2 = q.s - v;
            double ang = std::atan2(cross(r1, r2), dot(r1, r2));
            if (kPi - std::fabs(ang) <= 1e-12) ang = mD > 0.0 ? -kPi : kPi;
            p.extraBulge = std::tan(ang / 4.0);
        }
    }

    std::vector<Seg> mSegs;
    const std::vector<P>& mVerts;
    bool mClosed;
    double mD;
    int mAlive = 0;
};

double signedArea(const AcDbPolyline& pl) {
    const unsigned n = pl.numVerts();
    double area = 0.0;
    for (unsigned i = 0; i < n; ++i) {
        AcGePoint2d a, b;
        double bulge = 0.0;
        pl.getPointAt(i, a);
        pl.getPointAt((i + 1) % n, b);
        pl.getBulgeAt(i, bulge);
        area += (a.x * b.y - a.y * b.x) / 2.0;
        if (bulge != 0.0) {
            const double th = 4.0 * std::atan(bulge);
            const double chord = std::hypot(b.x - a.x, b.y - a.y);
            const double r = chord / (2.0 * std::sin(std::fabs(th) / 2.0));
            area += (th > 0 ? 1.0 : -1.0) * r * r / 2.0 * (std::fabs(th) - std::sin(std::fabs(th)));
        }
    }
    return area;
}

Acad::ErrorStatus offsetPolyline(const AcDbPolyline& src, double d, AcDbVoidPtrArray& out) {
    if (d == 0.0 || !std::isfinite(d)) return Acad::eInvalidInput;
    const unsigned n = src.numVerts();
    const bool closed = src.isClosed();
    struct V {
        P pt;
        double bulge;
    };
    std::vector<V> raw;
    for (unsigned i = 0; i < n; ++i) {
        AcGePoint2d pt;
        double bulge = 0.0;
        src.getPointAt(i, pt);
        src.getBulgeAt(i, bulge);
        if (!std::isfinite(pt.x) || !std::isfinite(pt.y) || !std::isfinite(bulge)) return Acad::eInvalidInput;
        raw.push_back({{pt.x, pt.y}, bulge});
    }
    // A zero-length segment goes with its start vertex.
    std::vector<V> vs;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const bool last = i + 1 == raw.size();
        if (last && !closed) {
            vs.push_back(raw[i]);
            break;
        }
        const P nextPt = last ? raw[0].pt : raw[i + 1].pt;
        if (len(nextPt - raw[i].pt) > kZeroLength) vs.push_back(raw[i]);
    }
    const std::size_t segCount = closed ? (vs.size() >= 2 ? vs.size() : 0) : (vs.size() >= 1 ? vs.size() - 1 : 0);
    std::vector<P> pts;
    for (const V& v : vs) pts.push_back(v.pt);
    std::vector<Seg> segs;
    for (std::size_t i = 0; i < segCount; ++i) {
        Seg g;
        g.va = static_cast<int>(i);
        g.vb = static_cast<int>((i + 1) % vs.size());
        g.a = pts[g.va];
        g.b = pts[g.vb];
        if (len(g.b - g.a) <= kZeroLength) continue;
        // A bulge too small to curve the segment measurably is a line (its centre lies near infinity).
        if (std::fabs(vs[i].bulge) > 1e-12) {
            g.arc = true;
            g.sweep = 4.0 * std::atan(vs[i].bulge);
            const P mid = (g.a + g.b) * 0.5, chord = g.b - g.a;
            // The centre lies left of the chord for a counter-clockwise arc.
            const double h = len(chord) / 2.0 / std::tan(g.sweep / 2.0);
            g.c = mid + left(unit(chord)) * h;
            const double r0 = len(g.a - g.c);
            g.r = r0 - d * (g.sweep > 0.0 ? 1.0 : -1.0);
            if (g.r > 0.0) {
                g.oa = g.c + unit(g.a - g.c) * g.r;
                g.ob = g.c + unit(g.b - g.c) * g.r;
            }
        } else {
            const P nl = left(unit(g.b - g.a)) * d;
            g.oa = g.a + nl;
            g.ob = g.b + nl;
        }
        segs.push_back(g);
    }
    if (segs.empty()) return Acad::eInvalidInput;

    Offsetter off(std::move(segs), pts, closed, d);
    if (!off.run()) return Acad::eOk;
    const std::vector<int> chain = off.chain();
    std::vector<Piece2> curve;
    for (std::size_t k = 0; k < chain.size(); ++k) {
        const Seg& g = off.seg(chain[k]);
        curve.push_back(makePiece(g.s, g.e, g.bulge()));
        if (g.extra) curve.push_back(makePiece(g.e, off.seg(g.next).s, g.extraBulge));
    }
    double scale = 1.0;
    for (const P& p : pts) scale = std::fmax(scale, std::fmax(std::fabs(p.x), std::fabs(p.y)));
    const double tol = 1e-9 * scale;
    for (const Loop& loop : splitAndKeep(curve, closed, d, off.all(), tol)) {
        auto* pl = new AcDbPolyline();
        for (const Piece2& q : loop.pieces) pl->addVertexAt(pl->numVerts(), AcGePoint2d(q.s.x, q.s.y), q.bulge, 0.0, 0.0);
        if (!closed) pl->addVertexAt(pl->numVerts(), AcGePoint2d(loop.pieces.back().e.x, loop.pieces.back().e.y), 0.0, 0.0, 0.0);
        pl->setClosed(closed);
        pl->setElevation(src.elevation());
        pl->setNormal(src.normal());
        pl->setPropertiesFrom(&src);
        if (closed && std::fabs(signedArea(*pl)) <= 1e-18 * scale * scale) {
            delete pl;
            continue;
        }
        out.append(pl);
    }
    return Acad::eOk;
}

}  // namespace

Acad::ErrorStatus AcDbCurve::getOffsetCurves(double offsetDist, AcDbVoidPtrArray& offsetCurves) const {
    const AcDbPolyline* pl = AcDbPolyline::cast(this);
    if (pl == nullptr) return Acad::eNotApplicable;
    const int before = offsetCurves.length();
    try {
        return offsetPolyline(*pl, offsetDist, offsetCurves);
    } catch (...) {
        for (int i = offsetCurves.length() - 1; i >= before; --i) {
            delete static_cast<AcDbEntity*>(offsetCurves[i]);
            offsetCurves.removeAt(i);
        }
        return Acad::eGeneralModelingFailure;
    }
}
