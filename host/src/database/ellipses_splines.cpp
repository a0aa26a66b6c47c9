// Ellipses and splines.
#include "database/ellipses_splines.h"

#include <algorithm>
#include <array>
#include <cmath>

// Turns ellipse and spline entities into parametric curves that answer queries about length,
// distance, nearest parameter, area and extents, and implements the two entity classes that hold
// the data. smoothOf is the way in: it builds a new curve for an ellipse at each call, but hands
// out a spline's shared one, made on first use. The queries rest on point and deriv, and on
// `breaks`, which divide the parameter range into spans that are integrated and searched piece by
// piece. A curve with keepsTables set stores its results at the first query, so its data must be
// final by then. The spline's setters therefore call dropCurve, and the next query builds a new
// curve.
ACRX_DEFINE_MEMBERS_DXF(AcDbEllipse, AcDbCurve, "ELLIPSE")
ACRX_DEFINE_MEMBERS_DXF(AcDbSpline, AcDbCurve, "SPLINE")

namespace cadhost {

namespace {

// 10-point Gauss-Legendre nodes and weights on [-1, 1].
constexpr std::array<double, 5> kNodes = {0.1488743389816312, 0.4333953941292472, 0.6794095682990244,
                                          0.8650633666889845, 0.9739065285171717};
// The rule is symmetric about 0, so five positive nodes stand for ten, and each weight serves both
// signs. These five add up to 1, which doubled gives 2, the length of [-1, 1].
constexpr std::array<double, 5> kWeights = {0.2955242247147529, 0.2692667193099963, 0.2190863625159820,
                                            0.1494513491505806, 0.0666713443086881};
// With ten evaluations per part, integrating over one whole span costs 160 evaluations. The length
// table and the untabled sums must use the same value, or their results would differ in the last
// digits.
constexpr int kPartsPerSpan = 16;

// Integral of f from a to b: the nodes are moved from [-1, 1] to the interval by its middle and
// half width, and the sum is scaled by that half width. Equal bounds give 0, and swapped bounds a
// negated result.
template <class F>
double gauss(F&& f, double a, double b) {
    const double mid = (a + b) / 2.0, half = (b - a) / 2.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < kNodes.size(); ++i)
        sum += kWeights[i] * (f(mid - half * kNodes[i]) + f(mid + half * kNodes[i]));
    return sum * half;
}

// Appends the cuts of one span [a, b] after those already in `out`.
void appendSpanCuts(std::vector<double>& out, double a, double b, int perSpan) {
    // Callers clip spans with max and min, so a span outside the wanted range arrives here
    // reversed or empty and adds nothing.
    if (b <= a) return;
    for (int k = 1; k <= perSpan; ++k) {
        // Each cut is worked out from `a` rather than from the cut before, so rounding does not
        // pile up. [0, 1] with perSpan 4 gives 0.25, 0.5, 0.75 and 1.
        const double t = a + (b - a) * k / perSpan;
        // Keeps the list strictly rising where rounding makes two cuts meet. `out` must already
        // hold the starting cut, since back() is read here.
        if (t > out.back()) out.push_back(t);
    }
}

// Sub-intervals of [from, to] that follow the curve's spans.
std::vector<double> cuts(const SmoothCurve& c, double from, double to, int perSpan) {
    std::vector<double> out{from};
    for (std::size_t i = 0; i + 1 < c.breaks.size(); ++i)
        appendSpanCuts(out, std::max(from, c.breaks[i]), std::min(to, c.breaks[i + 1]), perSpan);
    // Closes the range when the breaks stop short of `to` or rounding left the last cut just below
    // it.
    if (out.back() < to) out.push_back(to);
    return out;
}

// Minimum of f on [a, b] by golden-section search.
template <class F>
double goldenMin(F&& f, double a, double b) {
    // About 0.618. Its square equals 1 - g, so after each narrowing one of the two inner points is
    // already in place and a pass needs just one new call of f. On [0, 1] the points are 0.382 and
    // 0.618; if the left one wins, b becomes 0.618, 0.382 turns into x2, and the new x1 is 0.236.
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    double x1 = b - g * (b - a), x2 = a + g * (b - a);
    double f1 = f(x1), f2 = f(x2);
    // The width limit is near the spacing of doubles, so rounding may keep the interval from ever
    // reaching it; the cap of 120 passes ends the search then.
    for (int i = 0; i < 120 && b - a > 1e-15 * std::max(1.0, std::fabs(a)); ++i) {
        if (f1 <= f2) {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = b - g * (b - a);
            f1 = f(x1);
        } else {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = a + g * (b - a);
            f2 = f(x2);
        }
    }
    // The answer is one of the inner points, so a minimum at an end of [a, b] is approached from
    // inside, not hit exactly.
    return f1 <= f2 ? x1 : x2;
}

// Newton steps for the parameter at `dist` inside the part [from, to], whose length is `part`
// and which starts `sum` along the curve; kept within the part.
template <class Speed>
double newtonInPart(Speed&& speedAt, double from, double to, double sum, double part, double dist) {
    double lo = from, hi = to;
    // First guess as if the speed were constant: for a part [0, 1] of length 4 that starts at 10,
    // a distance of 11 gives t = 0.25. A part without length starts at its beginning, which avoids
    // dividing by 0.
    double t = part > 0.0 ? lo + (hi - lo) * (dist - sum) / part : lo;
    for (int k = 0; k < 50; ++k) {
        // Measured from `from`, where `sum` applies, and not from `lo`, which moves as the bracket
        // shrinks.
        const double err = sum + gauss(speedAt, from, t) - dist;
        // Length does not fall as t grows, so the sign of the error tells on which side of t the
        // answer lies.
        if (err > 0.0) hi = t; else lo = t;
        const double speed = speedAt(t);
        double next = speed > 0.0 ? t - err / speed : (lo + hi) / 2.0;
        // Where the speed is low, a Newton step can jump far away. A step that leaves the bracket
        // is replaced by its middle, so the bracket keeps shrinking.
        if (next <= lo || next >= hi) next = (lo + hi) / 2.0;
        if (std::fabs(next - t) <= 1e-15 * std::max(1.0, std::fabs(t))) return next;
        t = next;
    }
    return t;
}

}  // namespace

// What a kept curve has computed over its whole length. The length table holds the cuts of
// [t0, t1] and the parts' lengths in the order the sums run, so that a sum read from it is the
// very number the query would have added up.
struct SmoothCurve::Tables {
    // Lengths, samples, extremes and area are each filled on their own first use. The samples need
    // no flag, because a filled list holds at least t0.
    bool lengthsMade = false;
    std::vector<double> cuts;         // cuts(t0, t1, kPartsPerSpan)
    std::vector<double> parts;        // parts[i]: length of [cuts[i], cuts[i + 1]]
    std::vector<double> sums;         // sums[i]: parts[0] + ... + parts[i - 1], added in order
    std::vector<std::size_t> spanAt;  // spanAt[s]: number of cuts made before span s
    bool ordered = false;             // sums never fall and breaks rise: searches may halve
    std::vector<double> near;         // samples(32) and their points
    std::vector<AcGePoint3d> nearPoints;
    bool extremesMade = false;
    std::vector<AcGePoint3d> extremes;
    bool areaMade = false;
    double area = 0.0;
};

// Both are defined below Tables because code that destroys an owned Tables needs its complete
// type.
SmoothCurve::SmoothCurve() = default;
SmoothCurve::~SmoothCurve() = default;

// Made on first demand, even from const queries. Nothing here clears the tables again, so the
// curve's data must not change once one of them has been filled.
SmoothCurve::Tables& SmoothCurve::tables() const {
    if (!mTables) mTables = std::make_unique<Tables>();
    return *mTables;
}

const SmoothCurve::Tables& SmoothCurve::lengthTable() const {
    Tables& tb = tables();
    if (tb.lengthsMade) return tb;
    const auto speedAt = [&](double t) { return deriv(t).length(); };
    // Builds the same list as cuts(*this, t0, t1, kPartsPerSpan), but span by span, so that spanAt
    // can be noted on the way.
    tb.cuts.assign(1, t0);
    for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
        // Makes cuts[spanAt[s] - 1] the start of span s. Two spans of 16 parts give spanAt = {1,
        // 17} and 33 cuts, and cuts[16] is the break between them.
        tb.spanAt.push_back(tb.cuts.size());
        appendSpanCuts(tb.cuts, std::max(t0, breaks[i]), std::min(t1, breaks[i + 1]), kPartsPerSpan);
    }
    if (tb.cuts.back() < t1) tb.cuts.push_back(t1);
    tb.sums.assign(1, 0.0);
    // Binary search needs strictly rising breaks that begin at t0 and end at t1, and sums that
    // never fall. If one of these fails, the queries fall back to walking through the parts.
    tb.ordered = !breaks.empty() && breaks.front() == t0 && breaks.back() == t1;
    for (std::size_t i = 1; i < breaks.size(); ++i)
        if (!(breaks[i] > breaks[i - 1])) tb.ordered = false;
    for (std::size_t i = 0; i + 1 < tb.cuts.size(); ++i) {
        const double part = gauss(speedAt, tb.cuts[i], tb.cuts[i + 1]);
        // Written as a negation so that a NaN length clears the flag too.
        if (!(part >= 0.0)) tb.ordered = false;
        tb.parts.push_back(part);
        tb.sums.push_back(tb.sums.back() + part);
    }
    tb.lengthsMade = true;
    return tb;
}

double SmoothCurve::length(double from, double to) const {
    // A reversed or empty range has length 0, never a negative one.
    if (to <= from) return 0.0;
    const auto speedAt = [&](double t) { return deriv(t).length(); };
    // The stored sums start at t0, so they help just with lengths measured from there. Other
    // ranges are cut and summed afresh below.
    if (keepsTables && from == t0 && to <= t1) {
        const Tables& tb = lengthTable();
        if (to == t1) return tb.sums.back();
        if (tb.ordered) {
            // The spans before the one holding `to` are cut and summed as over the whole curve;
            // that one is cut from its start to `to`.
            const std::size_t s =
                static_cast<std::size_t>(std::lower_bound(breaks.begin() + 1, breaks.end(), to) - breaks.begin()) - 1;
            // The search gives the span with breaks[s] < to <= breaks[s + 1]. With breaks {0, 1,
            // 2} and `to` = 1.5, s is 1 and `before` is 17, so the sum begins with sums[16], the
            // length of span 0, and just [1, 1.5] is integrated.
            const std::size_t before = tb.spanAt[s];
            // Seeded with the start of span s, since appendSpanCuts compares each new cut with the
            // last one in the list.
            std::vector<double> c{tb.cuts[before - 1]};
            appendSpanCuts(c, breaks[s], to, kPartsPerSpan);
            if (c.back() < to) c.push_back(to);
            double sum = tb.sums[before - 1];
            for (std::size_t i = 0; i + 1 < c.size(); ++i) sum += gauss(speedAt, c[i], c[i + 1]);
            return sum;
        }
    }
    const std::vector<double> c = cuts(*this, from, to, kPartsPerSpan);
    double sum = 0.0;
    for (std::size_t i = 0; i + 1 < c.size(); ++i) sum += gauss(speedAt, c[i], c[i + 1]);
    return sum;
}

// Finds the part in which the running length reaches `dist`, then lets newtonInPart solve inside
// it. The tabled and untabled branches choose the part by the same rule.
double SmoothCurve::paramAtDist(double dist) const {
    const auto speedAt = [&](double t) { return deriv(t).length(); };
    if (keepsTables) {
        const Tables& tb = lengthTable();
        const std::size_t parts = tb.parts.size();
        // No parts means a range without width, so there is nothing to search.
        if (parts == 0) return t1;
        // The first part whose end reaches `dist`, else the last.
        std::size_t i = 0;
        // NaN compares false with everything: the binary search would stop at the first part,
        // whereas the walk runs on to the last, as the untabled loop below does.
        if (tb.ordered && !std::isnan(dist)) {
            // With sums {0, 2, 5, 9} and a distance of 4, the search over {2, 5, 9} stops at 5,
            // index 2, so i is 1: the part that runs from length 2 to length 5.
            i = static_cast<std::size_t>(std::lower_bound(tb.sums.begin() + 1, tb.sums.end(), dist) - tb.sums.begin()) - 1;
            // A distance beyond the total length finds no sum, so the last part is taken.
            if (i >= parts) i = parts - 1;
        } else {
            while (i + 1 < parts && !(tb.sums[i] + tb.parts[i] >= dist)) ++i;
        }
        return newtonInPart(speedAt, tb.cuts[i], tb.cuts[i + 1], tb.sums[i], tb.parts[i], dist);
    }
    const std::vector<double> c = cuts(*this, t0, t1, kPartsPerSpan);
    double sum = 0.0;
    for (std::size_t i = 0; i + 1 < c.size(); ++i) {
        const double part = gauss(speedAt, c[i], c[i + 1]);
        // The last part is accepted whatever its sum, so a distance that rounding puts just above
        // the total still gets an answer.
        if (sum + part >= dist || i + 2 == c.size()) return newtonInPart(speedAt, c[i], c[i + 1], sum, part, dist);
        sum += part;
    }
    return t1;
}

// The list starts with t0 even when the range is empty, so callers may index its first entry.
std::vector<double> SmoothCurve::samples(int perSpan) const { return cuts(*this, t0, t1, perSpan); }

// Scans 32 samples per span for the nearest one, then refines between its two neighbours. The scan
// picks the right stretch of the curve, because the golden-section search finds just a local
// minimum.
double SmoothCurve::closestParam(const AcGePoint3d& p) const {
    std::vector<double> own;
    std::vector<AcGePoint3d> ownPoints;
    const std::vector<double>* s = &own;
    const std::vector<AcGePoint3d>* pts = &ownPoints;
    if (keepsTables) {
        Tables& tb = tables();
        if (tb.near.empty()) {
            tb.near = samples(32);
            tb.nearPoints.reserve(tb.near.size());
            for (double t : tb.near) tb.nearPoints.push_back(point(t));
        }
        s = &tb.near;
        pts = &tb.nearPoints;
    } else {
        own = samples(32);
        ownPoints.reserve(own.size());
        for (double t : own) ownPoints.push_back(point(t));
    }
    std::size_t best = 0;
    double bestDist = -1.0;
    for (std::size_t i = 0; i < s->size(); ++i) {
        const double d = (*pts)[i].distanceTo(p);
        // The negative start value marks that nothing has been measured yet. The strict comparison
        // lets the first of several equally near samples win.
        if (bestDist < 0.0 || d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    // At either end of the curve the missing neighbour is replaced by the end sample itself, so
    // the result stays within [t0, t1].
    const double a = (*s)[best > 0 ? best - 1 : 0], b = (*s)[std::min(best + 1, s->size() - 1)];
    if (b <= a) return (*s)[best];
    // The squared distance has its minimum at the same parameter and spares a square root per
    // call.
    return goldenMin([&](double t) { return (point(t) - p).lengthSqrd(); }, a, b);
}

// Goes through computeEnclosedArea, which a curve with a closed formula overrides, and stores the
// result if the curve keeps tables.
double SmoothCurve::enclosedArea() const {
    if (!keepsTables) return computeEnclosedArea();
    Tables& tb = tables();
    if (!tb.areaMade) {
        tb.area = computeEnclosedArea();
        tb.areaMade = true;
    }
    return tb.area;
}

// Green's theorem: the integral of (r - o) x r' along the normal is twice the signed area. `o` is
// the start point, so the straight line that closes an open curve adds nothing. For a unit circle
// the integral is 2 pi and the result pi.
double SmoothCurve::computeEnclosedArea() const {
    const Ocs ocs(normal);
    const AcGePoint3d origin = point(t0);
    const std::vector<double> c = cuts(*this, t0, t1, kPartsPerSpan);
    double twice = 0.0;
    for (std::size_t i = 0; i + 1 < c.size(); ++i)
        twice += gauss([&](double t) { return (point(t) - origin).crossProduct(deriv(t)).dotProduct(ocs.az); }, c[i],
                       c[i + 1]);
    // The sign tells just the direction of travel and is dropped. Loops that run in opposite
    // directions have already cancelled in the sum.
    return std::fabs(twice) / 2.0;
}

// Stores the extreme points and not a box, since `ext` may already hold other points and is simply
// extended by these.
void SmoothCurve::addExtents(AcDbExtents& ext) const {
    std::vector<AcGePoint3d> own;
    const std::vector<AcGePoint3d>* pts = &own;
    if (keepsTables) {
        Tables& tb = tables();
        if (!tb.extremesMade) {
            computeExtremes(tb.extremes);
            tb.extremesMade = true;
        }
        pts = &tb.extremes;
    } else {
        computeExtremes(own);
    }
    for (const AcGePoint3d& p : *pts) ext.addPoint(p);
}

// For each axis and direction, takes the outermost of 64 samples per span and refines between its
// neighbours. This works for any curve that supplies point; EllipseCurve overrides it with exact
// angles.
void SmoothCurve::computeExtremes(std::vector<AcGePoint3d>& out) const {
    const std::vector<double> s = samples(64);
    std::vector<AcGePoint3d> pts;
    pts.reserve(s.size());
    for (double t : s) pts.push_back(point(t));
    for (unsigned axis = 0; axis < 3; ++axis) {
        // A sign of -1 turns the search for the smallest coordinate into one for the largest.
        // goldenMin looks for minima, so it gets the negated product.
        for (int sign : {-1, 1}) {
            std::size_t best = 0;
            for (std::size_t i = 1; i < s.size(); ++i)
                if (sign * pts[i][axis] > sign * pts[best][axis]) best = i;
            const double a = s[best > 0 ? best - 1 : 0], b = s[std::min(best + 1, s.size() - 1)];
            const double t = b > a ? goldenMin([&](double u) { return -sign * point(u)[axis]; }, a, b) : s[best];
            out.push_back(point(t));
        }
    }
    // The ends are added outright because goldenMin returns inner points and would fall slightly
    // short of an extreme that lies at an end.
    out.push_back(point(t0));
    out.push_back(point(t1));
}

// ---------------------------------------------------------------------------------------------

namespace {

// The curve center + major * cos t + minor * sin t. t is the ellipse's parameter, not the angle
// seen from the center; the two agree at the axes, or throughout when the radii are equal.
class EllipseCurve : public SmoothCurve {
public:
    AcGePoint3d c;
    AcGeVector3d major, minor;

    AcGePoint3d point(double t) const override { return c + major * std::cos(t) + minor * std::sin(t); }
    AcGeVector3d deriv(double t) const override { return minor * std::cos(t) - major * std::sin(t); }

protected:
    // Area between the arc and its chord: the sector a * b * span / 2 minus the triangle a * b *
    // sin(span) / 2. With radii 2 and 1, a full turn gives 2 pi and a half turn pi.
    double computeEnclosedArea() const override {
        const double span = t1 - t0;
        return major.length() * minor.length() * (span - std::sin(span)) / 2.0;
    }

    void computeExtremes(std::vector<AcGePoint3d>& out) const override {
        out.push_back(point(t0));
        out.push_back(point(t1));
        for (unsigned i = 0; i < 3; ++i) {
            // Neither axis reaches in this direction, so the coordinate is constant and the end
            // points already cover it.
            if (std::hypot(major[i], minor[i]) < 1e-15) continue;
            // M cos t + m sin t peaks at atan2(m, M) and is lowest half a turn later, which gives
            // the two candidates for this coordinate.
            const double base = std::atan2(minor[i], major[i]);
            for (double t : {base, base + AcGe::kPi}) {
                // Measured as a turn from t0, so that arcs running past 2 pi are handled. For an
                // arc from 3 pi / 2 to 5 pi / 2, a candidate at 0 lies pi / 2 after the start and
                // is kept, since the arc spans pi.
                const double rel = normalizeAngle(t - t0);
                if (rel <= t1 - t0) out.push_back(point(t0 + rel));
            }
        }
    }
};

using Hpoint = std::array<double, 4>;  // weighted x, y, z and the weight

// Binary search for the k in [p, n] with U[k] <= u < U[k + 1]; the knots must not fall. With p =
// 3, n = 4 and U = {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, u = 0.7 gives 4 and u = 0.2 gives 3.
int findSpan(const std::vector<double>& U, int p, int n, double u) {
    // The end of the range belongs to the last span, as no span begins there. Values outside the
    // range use the nearest end span.
    if (u >= U[static_cast<std::size_t>(n + 1)]) return n;
    if (u <= U[static_cast<std::size_t>(p)]) return p;
    int lo = p, hi = n + 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (u < U[static_cast<std::size_t>(mid)]) hi = mid; else lo = mid;
    }
    return lo;
}

// Holds n values on the stack for the usual degrees: points are asked for by the thousand.
template <class T, std::size_t N>
class SmallBuffer {
public:
    // mData may point into the object's own mSmall, so a copied pointer would refer to the storage
    // of another buffer.
    SmallBuffer(const SmallBuffer&) = delete;
    SmallBuffer& operator=(const SmallBuffer&) = delete;
    // Up to N values, mData keeps pointing at mSmall and nothing is allocated. The small array is
    // not cleared, so callers must write an element before they read it.
    explicit SmallBuffer(std::size_t n) {
        if (n > N) {
            mBig.resize(n);
            mData = mBig.data();
        }
    }
    T& operator[](std::size_t i) { return mData[i]; }

private:
    std::array<T, N> mSmall;
    std::vector<T> mBig;
    T* mData = mSmall.data();
};

// de Boor's algorithm on homogeneous points P of degree p in span k; alpha(r, j) is the weight
// of step r at point j.
template <class Alpha>
Hpoint deBoorWith(const std::vector<Hpoint>& P, int p, int k, Alpha&& alpha) {
    SmallBuffer<Hpoint, 12> d(static_cast<std::size_t>(p + 1));
    // Just the p + 1 points from P[k - p] to P[k] influence the curve in span k.
    for (int j = 0; j <= p; ++j) d[static_cast<std::size_t>(j)] = P[static_cast<std::size_t>(j + k - p)];
    for (int r = 1; r <= p; ++r) {
        // Runs downwards so that d[j - 1] still holds the value of the previous step when d[j] is
        // computed from it. Running upwards would mix in values of the current step.
        for (int j = p; j >= r; --j) {
            const double a = alpha(r, j);
            Hpoint& dj = d[static_cast<std::size_t>(j)];
            const Hpoint& before = d[static_cast<std::size_t>(j - 1)];
            for (std::size_t c = 0; c < 4; ++c) dj[c] = (1.0 - a) * before[c] + a * dj[c];
        }
    }
    return d[static_cast<std::size_t>(p)];
}

// The weight of de Boor's step r at point j in span k.
double deBoorAlpha(const std::vector<double>& U, int p, int k, int r, int j, double u) {
    const double left = U[static_cast<std::size_t>(j + k - p)];
    const double right = U[static_cast<std::size_t>(j + 1 + k - r)];
    // Repeated knots can leave an interval without width; a weight of 0 then takes the earlier
    // point and avoids dividing by 0.
    return right > left ? (u - left) / (right - left) : 0.0;
}

// de Boor's algorithm on homogeneous points; P holds n+1 points, U n+p+2 knots.
Hpoint deBoor(const std::vector<Hpoint>& P, const std::vector<double>& U, int p, double u) {
    const int n = static_cast<int>(P.size()) - 1;
    const int k = findSpan(U, p, n, u);
    return deBoorWith(P, p, k, [&](int r, int j) { return deBoorAlpha(U, p, k, r, j, u); });
}

// A spline in homogeneous form, with or without weights. Set p, P and U first, then call prepare,
// which derives t0, t1, breaks and Q; point and deriv rely on U and P matching in size.
class SplineCurve : public SmoothCurve {
public:
    int p = 3;
    std::vector<Hpoint> P;   // homogeneous control points
    std::vector<double> U;
    std::vector<Hpoint> Q;   // control points of the derivative (degree p - 1, knots U without its ends)

    void prepare() {
        const int n = static_cast<int>(P.size()) - 1;
        // The curve is defined from U[p] to U[n + 1]; knots outside that just shape the basis
        // functions. With p = 3 and U = {0, 0, 0, 0, 1, 2, 2, 2, 2} the range is [0, 2].
        t0 = U[static_cast<std::size_t>(p)];
        t1 = U[static_cast<std::size_t>(n + 1)];
        breaks.clear();
        for (int i = p; i <= n + 1; ++i) {
            const double u = U[static_cast<std::size_t>(i)];
            // A repeated knot adds one break, so the breaks rise strictly. The knots above give
            // {0, 1, 2}.
            if (breaks.empty() || u > breaks.back()) breaks.push_back(u);
        }
        Q.clear();
        if (p >= 1) {
            for (int i = 0; i < n; ++i) {
                // Each derivative point is p * (P[i + 1] - P[i]) divided by this knot distance,
                // taken for the weight as well as for x, y and z. A distance of 0 gives a zero
                // point instead of a division by 0.
                const double den = U[static_cast<std::size_t>(i + p + 1)] - U[static_cast<std::size_t>(i + 1)];
                Hpoint q{};
                for (int c = 0; c < 4; ++c)
                    q[static_cast<std::size_t>(c)] =
                        den > 0.0 ? p * (P[static_cast<std::size_t>(i + 1)][static_cast<std::size_t>(c)] -
                                         P[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)]) / den
                                  : 0.0;
                Q.push_back(q);
            }
        }
    }

    AcGePoint3d point(double t) const override {
        const Hpoint h = deBoor(P, U, p, t);
        // Dividing by the weight leads back from homogeneous to real coordinates; a weight of 0 is
        // replaced by 1 to keep the division defined.
        const double w = h[3] != 0.0 ? h[3] : 1.0;
        return {h[0] / w, h[1] / w, h[2] / w};
    }

    AcGeVector3d deriv(double t) const override {
        if (p < 1 || Q.empty()) return {};
        // The derivative's knots are U without its ends, so its span is k - 1 and its weight of
        // step r at point j is the curve's of step r + 1 at point j + 1: for the usual degrees
        // each is worked out once.
        const int k = findSpan(U, p, static_cast<int>(P.size()) - 1, t);
        // Matches the 12 points SmallBuffer holds on the stack. At degree 11 the largest index is
        // 11 * 12 + 11 = 143, the last of the 144 entries; higher degrees compute each weight on
        // demand.
        constexpr int kKeptDegree = 11;
        // Left uninitialised: just entries with 1 <= r <= j <= p are written, and both runs of
        // deBoorWith below read no others.
        std::array<double, (kKeptDegree + 1) * (kKeptDegree + 1)> kept;
        const auto at = [&](int r, int j) { return static_cast<std::size_t>(r * (p + 1) + j); };
        if (p <= kKeptDegree)
            for (int r = 1; r <= p; ++r)
                for (int j = p; j >= r; --j) kept[at(r, j)] = deBoorAlpha(U, p, k, r, j, t);
        const auto weight = [&](int r, int j) { return p <= kKeptDegree ? kept[at(r, j)] : deBoorAlpha(U, p, k, r, j, t); };
        const Hpoint a = deBoorWith(P, p, k, weight);
        const Hpoint da = deBoorWith(Q, p - 1, k - 1, [&](int r, int j) { return weight(r + 1, j + 1); });
        const double w = a[3] != 0.0 ? a[3] : 1.0;
        const AcGeVector3d c(a[0] / w, a[1] / w, a[2] / w);
        // Quotient rule: with A the weighted point and w its weight, the derivative of A / w is
        // (A' - (A / w) * w') / w. With equal weights w' is 0 and the plain derivative remains.
        return (AcGeVector3d(da[0], da[1], da[2]) - c * da[3]) / w;
    }
};

// A row of a banded matrix: its entries from column `first` on; the others are 0.
struct BandRow {
    int first = 0;
    std::vector<double> v;
    int last() const { return first + static_cast<int>(v.size()) - 1; }
    // Columns outside the stored stretch read as 0, so the elimination can ask for them without
    // checking the row's ends.
    double at(int col) const { return col >= first && col <= last() ? v[static_cast<std::size_t>(col - first)] : 0.0; }
};

// Solves A x = b for three right-hand sides by Gaussian elimination with partial pivoting;
// false when a pivot is below 1e-14. Rows must come in order of their first column: column
// `col` then has non-zeros only in the rows before the first that starts beyond it, so each step
// works on a few short rows. The pivots, the operations and their order are those of the full
// elimination, minus the ones on entries that are 0.
bool solveBanded(std::vector<BandRow>& A, std::vector<AcGePoint3d>& rhs) {
    // On success `rhs` holds the solution and A has been used up. On failure both are left partly
    // reduced.
    const int n = static_cast<int>(A.size());
    int reach = 0;  // rows from here on are untouched and start beyond the column
    std::vector<double> row;
    for (int col = 0; col < n; ++col) {
        // Rows from `col` up to `reach` may have an entry in this column, and both the pivot
        // search and the elimination are limited to them. `reach` never moves back, because the
        // rows beyond it still start further right.
        reach = std::max(reach, col + 1);
        while (reach < n && A[static_cast<std::size_t>(reach)].first <= col) ++reach;
        int pivot = col;
        for (int r = col + 1; r < reach; ++r)
            if (std::fabs(A[static_cast<std::size_t>(r)].at(col)) > std::fabs(A[static_cast<std::size_t>(pivot)].at(col)))
                pivot = r;
        if (std::fabs(A[static_cast<std::size_t>(pivot)].at(col)) < 1e-14) return false;
        std::swap(A[static_cast<std::size_t>(col)], A[static_cast<std::size_t>(pivot)]);
        std::swap(rhs[static_cast<std::size_t>(col)], rhs[static_cast<std::size_t>(pivot)]);
        const BandRow& top = A[static_cast<std::size_t>(col)];
        for (int r = col + 1; r < reach; ++r) {
            BandRow& below = A[static_cast<std::size_t>(r)];
            const double f = below.at(col) / top.at(col);
            if (f == 0.0) continue;
            // Column col is left behind: nothing reads it again.
            const int last = std::max(below.last(), top.last());
            row.clear();
            // Subtracting the pivot row can lengthen this one up to the pivot row's last column;
            // at() supplies 0 where it had no entry. Beyond the pivot row's end the entries are
            // carried over unchanged.
            for (int k = col + 1; k <= last; ++k) row.push_back(k <= top.last() ? below.at(k) - f * top.at(k) : below.at(k));
            below.first = col + 1;
            below.v.swap(row);
            rhs[static_cast<std::size_t>(r)] =
                AcGePoint3d::kOrigin + (rhs[static_cast<std::size_t>(r)].asVector() - rhs[static_cast<std::size_t>(col)].asVector() * f);
        }
    }
    // Back substitution from the last row up: the entries of `rhs` below row i already hold solved
    // values. a.at(i) was a pivot and has passed the test against 1e-14.
    for (int i = n; i-- > 0;) {
        const BandRow& a = A[static_cast<std::size_t>(i)];
        AcGeVector3d v = rhs[static_cast<std::size_t>(i)].asVector();
        for (int k = i + 1; k <= a.last(); ++k) v -= rhs[static_cast<std::size_t>(k)].asVector() * a.at(k);
        rhs[static_cast<std::size_t>(i)] = AcGePoint3d::kOrigin + v / a.at(i);
    }
    return true;
}

// The basis function values N_{i,p}(u) that may be non-zero (Cox-de Boor), those of i from
// row.first to row.first + p.
BandRow basisRow(const std::vector<double>& U, int p, int n, double u) {
    const int k = findSpan(U, p, n, u);
    std::vector<double> left(static_cast<std::size_t>(p + 1)), right(static_cast<std::size_t>(p + 1)),
        b(static_cast<std::size_t>(p + 1));
    // Starts with the one degree 0 function that is 1 in span k; each pass of j raises the degree
    // by one in place. For p = 1, U = {0, 0, 1, 1} and u = 0.25, the result is {0.75, 0.25}.
    b[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[static_cast<std::size_t>(j)] = u - U[static_cast<std::size_t>(k + 1 - j)];
        right[static_cast<std::size_t>(j)] = U[static_cast<std::size_t>(k + j)] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double den = right[static_cast<std::size_t>(r + 1)] + left[static_cast<std::size_t>(j - r)];
            const double tmp = den != 0.0 ? b[static_cast<std::size_t>(r)] / den : 0.0;
            // Each lower-degree value is split between two neighbours: one share goes here, the
            // other waits in `saved` for the next entry. The values therefore keep adding up to 1
            // inside a span.
            b[static_cast<std::size_t>(r)] = saved + right[static_cast<std::size_t>(r + 1)] * tmp;
            saved = left[static_cast<std::size_t>(j - r)] * tmp;
        }
        b[static_cast<std::size_t>(j)] = saved;
    }
    return {k - p, std::move(b)};
}

}  // namespace

// Makes and keeps a spline's curve.
struct SplineCurveOf {
    // mCurveMade is separate from mCurve so that a spline without a usable curve is remembered as
    // such, and make is not run again until dropCurve. Callers share ownership, so a curve they
    // hold outlives a later change of the spline.
    static std::shared_ptr<const SmoothCurve> kept(const AcDbSpline& sp) {
        sp.assertReadEnabled();
        if (!sp.mCurveMade) {
            sp.mCurve = make(sp);
            sp.mCurveMade = true;
        }
        return sp.mCurve;
    }

    // Gives null for data that describes no curve: counts that do not match, falling knots or a
    // parameter range without width.
    static std::shared_ptr<const SmoothCurve> make(const AcDbSpline& sp) {
        const int degree = sp.mDegree;
        const bool rational = (sp.mFlags & 4) != 0;
        const AcGePoint3dArray& ctrl = sp.mControl;
        const AcGeDoubleArray& knots = sp.mKnots;
        const AcGeDoubleArray& weights = sp.mWeights;
        // The algorithms index knots by these counts without checks. A cubic with 4 control points
        // needs 4 + 3 + 1 = 8 knots.
        if (degree < 1 || ctrl.length() < degree + 1 || knots.length() != ctrl.length() + degree + 1) return nullptr;
        auto c = std::make_shared<SplineCurve>();
        c->p = degree;
        for (int i = 0; i < ctrl.length(); ++i) {
            // A missing or non-positive weight counts as 1, so for such data the homogeneous
            // weight stays positive.
            const double w = rational && i < weights.length() && weights[i] > 0.0 ? weights[i] : 1.0;
            c->P.push_back({ctrl[i].x * w, ctrl[i].y * w, ctrl[i].z * w, w});
        }
        c->U.assign(knots.begin(), knots.end());
        // findSpan halves the knot list, which gives a meaningful span just when the knots never
        // fall.
        for (std::size_t i = 1; i < c->U.size(); ++i)
            if (c->U[i] < c->U[i - 1]) return nullptr;
        c->prepare();
        // Needs the t0 and t1 that prepare has just set. The negated form turns away NaN as well.
        if (!(c->t1 > c->t0)) return nullptr;
        c->normal = sp.mNormal;
        // Decided by whether the ends meet, not by the closed flag in the data.
        c->closed = c->point(c->t0).isEqualTo(c->point(c->t1));
        // From here on the curve is handed out as const, so stored results cannot go out of date.
        // A changed spline gets a new curve instead.
        c->keepsTables = true;
        return c;
    }
};

// Returns null for other entities, for a null ellipse and for a spline without a valid curve, so
// callers must test the result.
std::shared_ptr<const SmoothCurve> smoothOf(const AcDbEntity* ent) {
    if (const auto* e = AcDbEllipse::cast(ent)) {
        if (e->isNull()) return nullptr;
        auto c = std::make_shared<EllipseCurve>();
        c->c = e->center();
        c->major = e->majorAxis();
        c->minor = e->minorAxis();
        double s = 0.0, t = 0.0;
        e->getStartParam(s);
        e->getEndParam(t);
        c->t0 = s;
        c->t1 = t;
        c->normal = e->normal();
        c->closed = std::fabs((t - s) - AcGe::kTwoPi) < 1e-12;
        // An ellipse has no natural breaks, so quarter turns from the start serve as spans and
        // keep the integration parts short. An arc from 0 to 2 gets the breaks 0, 1.5708 and 2.
        for (double b = s; b < t; b += AcGe::kHalfPi) c->breaks.push_back(b);
        c->breaks.push_back(t);
        return c;
    }
    if (const auto* sp = AcDbSpline::cast(ent)) return SplineCurveOf::kept(*sp);
    return nullptr;
}

}  // namespace cadhost

using cadhost::normalizeAngle;

// ---------------------------------------------------------------------------------------------
// Ellipse

AcDbEllipse::AcDbEllipse(const AcGePoint3d& center, const AcGeVector3d& unitNormal, const AcGeVector3d& majorAxis,
                         double radiusRatio, double startAngle, double endAngle) {
    set(center, unitNormal, majorAxis, radiusRatio, startAngle, endAngle);
}

// Takes angles but stores parameters. The checks come before assertWriteEnabled, so refused input
// leaves the ellipse as it was.
Acad::ErrorStatus AcDbEllipse::set(const AcGePoint3d& center, const AcGeVector3d& unitNormal,
                                   const AcGeVector3d& majorAxis, double radiusRatio, double startAngle,
                                   double endAngle) {
    if (unitNormal.isZeroLength() || majorAxis.isZeroLength()) return Acad::eInvalidInput;
    // Written so that NaN is refused too. A ratio of at most 1 keeps the major axis the longer
    // one.
    if (!(radiusRatio > 0.0 && radiusRatio <= 1.0)) return Acad::eInvalidInput;
    const AcGeVector3d n = unitNormal.normal();
    if (std::fabs(n.dotProduct(majorAxis.normal())) > 1e-9) return Acad::eInvalidInput;
    assertWriteEnabled();
    mCenter = center;
    mNormal = n;
    // Takes out the small part along the normal that the check tolerates, so the stored axis lies
    // in the ellipse's plane.
    mMajor = majorAxis - n * majorAxis.dotProduct(n);
    mRatio = radiusRatio;
    // Must be judged on the raw angles: after folding, 0 and 2 pi become the same parameter and a
    // full ellipse could not be told from an empty arc.
    const bool full = std::fabs(endAngle - startAngle) >= AcGe::kTwoPi - 1e-12;
    // paramAtAngle reads mRatio, so the ratio has to be stored first.
    mStartParam = paramAtAngle(startAngle);
    mEndParam = full ? mStartParam + AcGe::kTwoPi : paramAtAngle(endAngle);
    // Keeps the end parameter above the start. An arc from 3 pi / 2 to pi / 2 is stored with its
    // end at 5 pi / 2.
    if (mEndParam <= mStartParam) mEndParam += AcGe::kTwoPi;
    return Acad::eOk;
}

AcGePoint3d AcDbEllipse::center() const {
    assertReadEnabled();
    return mCenter;
}
Acad::ErrorStatus AcDbEllipse::setCenter(const AcGePoint3d& center) {
    assertWriteEnabled();
    mCenter = center;
    return Acad::eOk;
}
AcGeVector3d AcDbEllipse::normal() const {
    assertReadEnabled();
    return mNormal;
}
AcGeVector3d AcDbEllipse::majorAxis() const {
    assertReadEnabled();
    return mMajor;
}
AcGeVector3d AcDbEllipse::minorAxis() const {
    assertReadEnabled();
    // The unit normal crossed with the major axis has the major axis's length and is a quarter
    // turn ahead of it; the ratio then shortens it.
    return mNormal.crossProduct(mMajor) * mRatio;
}
double AcDbEllipse::radiusRatio() const {
    assertReadEnabled();
    return mRatio;
}
Acad::ErrorStatus AcDbEllipse::setRadiusRatio(double ratio) {
    if (!(ratio > 0.0 && ratio <= 1.0)) return Acad::eInvalidInput;
    assertWriteEnabled();
    // The stored parameters stay as they are, so the angles reported for an arc's ends can change
    // with the ratio.
    mRatio = ratio;
    return Acad::eOk;
}
double AcDbEllipse::startAngle() const { return normalizeAngle(angleAtParam(mStartParam)); }
double AcDbEllipse::endAngle() const {
    const double s = startAngle();
    double e = normalizeAngle(angleAtParam(mEndParam));
    // Reports an end above the start, by up to one turn. A full ellipse that starts at 0 would
    // otherwise report 0 for both; it gives 0 and 2 pi.
    if (e <= s) e += AcGe::kTwoPi;
    return e;
}
Acad::ErrorStatus AcDbEllipse::setStartAngle(double angle) { return setStartParam(paramAtAngle(angle)); }
Acad::ErrorStatus AcDbEllipse::setEndAngle(double angle) {
    const double p = paramAtAngle(angle);
    return setEndParam(p == 0.0 && angle > 0.0 ? AcGe::kTwoPi : p);
}
Acad::ErrorStatus AcDbEllipse::setStartParam(double param) {
    assertWriteEnabled();
    // Read before mStartParam changes, as it decides below whether the ellipse was full and must
    // stay so.
    const double span = mEndParam - mStartParam;
    const double end = mEndParam;
    mStartParam = normalizeAngle(param);
    // The end stays at the same place on the ellipse and is then lifted above the new start. An
    // arc from pi / 2 to pi whose start moves to 3 pi / 2 ends at 3 pi.
    mEndParam = normalizeAngle(end);
    if (span >= AcGe::kTwoPi - 1e-12) mEndParam = mStartParam + AcGe::kTwoPi;
    while (mEndParam <= mStartParam) mEndParam += AcGe::kTwoPi;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbEllipse::setEndParam(double param) {
    assertWriteEnabled();
    // A full turn is recognised before folding. Folded, it would land next to the start, and
    // rounding could leave it a hair above and shrink the ellipse to a sliver.
    if (param - mStartParam >= AcGe::kTwoPi - 1e-12 && param - mStartParam <= AcGe::kTwoPi + 1e-12) {
        mEndParam = mStartParam + AcGe::kTwoPi;
        return Acad::eOk;
    }
    mEndParam = normalizeAngle(param);
    while (mEndParam <= mStartParam) mEndParam += AcGe::kTwoPi;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbEllipse::getStartParam(double& param) const {
    assertReadEnabled();
    param = mStartParam;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbEllipse::getEndParam(double& param) const {
    assertReadEnabled();
    param = mEndParam;
    return Acad::eOk;
}
// The point at parameter t lies at (cos t, ratio * sin t) in units of the major radius, so
// tan(angle) = ratio * tan(t). Using atan2 keeps the quadrant. With a ratio of 0.5, an angle of 45
// degrees gives a parameter of about 63.4 degrees.
double AcDbEllipse::paramAtAngle(double angle) const {
    assertReadEnabled();
    return normalizeAngle(std::atan2(std::sin(angle), mRatio * std::cos(angle)));
}
// Inverse of paramAtAngle: with a ratio of 0.5, a parameter of about 63.4 degrees leads back to
// 45.
double AcDbEllipse::angleAtParam(double param) const {
    assertReadEnabled();
    return normalizeAngle(std::atan2(mRatio * std::sin(param), std::cos(param)));
}
bool AcDbEllipse::isNull() const {
    assertReadEnabled();
    return mMajor.isZeroLength() || mRatio <= 0.0;
}
AcRxObject* AcDbEllipse::clone() const {
    assertReadEnabled();
    return new AcDbEllipse(*this);
}

// ---------------------------------------------------------------------------------------------
// Spline

AcDbSpline::AcDbSpline(int degree, bool rational, bool closed, bool periodic, const AcGePoint3dArray& controlPoints,
                       const AcGeDoubleArray& knots, const AcGeDoubleArray& weights, double controlPtTol,
                       double knotTol) {
    setNurbsData(degree, rational, closed, periodic, controlPoints, knots, weights, controlPtTol, knotTol);
}

AcDbSpline::AcDbSpline(const AcGePoint3dArray& fitPoints, int order, double fitTolerance) {
    // The order is the degree plus one, so order 4 gives a cubic. Zero vectors stand for absent
    // end tangents.
    setFitData(fitPoints, order - 1, fitTolerance, AcGeVector3d(), AcGeVector3d());
}

Acad::ErrorStatus AcDbSpline::getNurbsData(int& degree, bool& rational, bool& closed, bool& periodic,
                                           AcGePoint3dArray& controlPoints, AcGeDoubleArray& knots,
                                           AcGeDoubleArray& weights, double& controlPtTol, double& knotTol) const {
    assertReadEnabled();
    degree = mDegree;
    // In mFlags, bit 1 means closed, 2 periodic and 4 rational; setNurbsData writes the same bits.
    rational = (mFlags & 4) != 0;
    closed = (mFlags & 1) != 0;
    periodic = (mFlags & 2) != 0;
    controlPoints = mControl;
    knots = mKnots;
    weights = mWeights;
    controlPtTol = mControlTol;
    knotTol = mKnotTol;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::setNurbsData(int degree, bool rational, bool closed, bool periodic,
                                           const AcGePoint3dArray& controlPoints, const AcGeDoubleArray& knots,
                                           const AcGeDoubleArray& weights, double controlPtTol, double knotTol) {
    if (degree < 1 || controlPoints.length() < degree + 1 || knots.length() != controlPoints.length() + degree + 1)
        return Acad::eInvalidInput;
    if (rational && weights.length() != controlPoints.length()) return Acad::eInvalidInput;
    assertWriteEnabled();
    mDegree = degree;
    mControl = controlPoints;
    mKnots = knots;
    // A non-rational spline stores no weights; weightAt then answers 1 for each index.
    mWeights = rational ? weights : AcGeDoubleArray();
    // Replaces just the three low bits and keeps the others: flags of 11 set to closed and
    // rational, but not periodic, become 8 + 1 + 4 = 13.
    mFlags = static_cast<Adesk::Int16>((mFlags & ~7) | (closed ? 1 : 0) | (periodic ? 2 : 0) | (rational ? 4 : 0));
    mControlTol = controlPtTol;
    mKnotTol = knotTol;
    dropCurve();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::setFitData(const AcGePoint3dArray& fitPoints, int degree, double fitTolerance,
                                         const AcGeVector3d& startTangent, const AcGeVector3d& endTangent) {
    if (fitPoints.length() < 2 || degree < 1) return Acad::eInvalidInput;
    assertWriteEnabled();
    mFit = fitPoints;
    mFitTol = fitTolerance;
    mStartTangent = startTangent;
    mEndTangent = endTangent;
    // A curve through n points can have degree n - 1 at most: 3 points with degree 5 asked for
    // give degree 2. interpolateFitPoints reads this value together with mFit, so both are set
    // before the call.
    mDegree = std::min(degree, fitPoints.length() - 1);
    interpolateFitPoints();
    dropCurve();
    return Acad::eOk;
}

// Global interpolation through the fit points (chord-length parameters, averaged knots);
// end tangents are not imposed.
void AcDbSpline::interpolateFitPoints() {
    std::vector<AcGePoint3d> q;
    // Neighbouring points that coincide would get the same parameter and so two identical rows,
    // which makes the system unsolvable.
    for (const AcGePoint3d& p : mFit)
        if (q.empty() || !p.isEqualTo(q.back())) q.push_back(p);
    const int n = static_cast<int>(q.size()) - 1;
    if (n < 1) {
        // Every fit point in one place: the curve is that point (length 0), not the control
        // points the spline had before.
        mDegree = 1;
        mControl = AcGePoint3dArray();
        mControl.append(q.front());
        mControl.append(q.front());
        mKnots = AcGeDoubleArray();
        for (double u : {0.0, 0.0, 1.0, 1.0}) mKnots.append(u);
        mWeights = AcGeDoubleArray();
        mFlags = static_cast<Adesk::Int16>(mFlags & ~4);
        return;
    }
    // Limited again, since dropping repeated points may have left fewer than setFitData counted.
    const int p = std::min(mDegree, n);
    std::vector<double> ubar(static_cast<std::size_t>(n + 1), 0.0);
    double total = 0.0;
    // Parameters follow the chord lengths: chords of 3 and 1 give a total of 4 and the parameters
    // 0, 0.75 and 1.
    for (int k = 1; k <= n; ++k) total += q[static_cast<std::size_t>(k)].distanceTo(q[static_cast<std::size_t>(k - 1)]);
    for (int k = 1; k <= n; ++k)
        ubar[static_cast<std::size_t>(k)] =
            ubar[static_cast<std::size_t>(k - 1)] +
            q[static_cast<std::size_t>(k)].distanceTo(q[static_cast<std::size_t>(k - 1)]) / total;
    // Set outright, because the added fractions may miss 1 by rounding and the last point must sit
    // exactly at the end of the range.
    ubar[static_cast<std::size_t>(n)] = 1.0;
    // The first p + 1 knots are 0 and the last p + 1 are 1, which makes the curve start and end on
    // its first and last control points.
    std::vector<double> U(static_cast<std::size_t>(n + p + 2), 0.0);
    for (int j = 0; j <= p; ++j) U[static_cast<std::size_t>(n + 1 + j)] = 1.0;
    // Each inner knot is the mean of p consecutive parameters, which spreads the knots like the
    // points and keeps the system solvable. With p = 3 and parameters 0, 0.2, 0.5, 0.6 and 1, the
    // one inner knot is 1.3 / 3, about 0.433.
    for (int j = 1; j <= n - p; ++j) {
        double sum = 0.0;
        for (int i = j; i < j + p; ++i) sum += ubar[static_cast<std::size_t>(i)];
        U[static_cast<std::size_t>(j + p)] = sum / p;
    }
    // The system is banded: each row holds the p + 1 basis values at its point's parameter.
    std::vector<cadhost::BandRow> A;
    A.reserve(static_cast<std::size_t>(n + 1));
    // The parameters rise, so the rows come in order of their first column, as solveBanded
    // requires.
    for (int k = 0; k <= n; ++k) A.push_back(cadhost::basisRow(U, p, n, ubar[static_cast<std::size_t>(k)]));
    // Starts as the points to pass through; solveBanded turns it into the control points.
    std::vector<AcGePoint3d> rhs = q;
    if (!cadhost::solveBanded(A, rhs)) return;
    mDegree = p;
    mControl = AcGePoint3dArray();
    for (const AcGePoint3d& c : rhs) mControl.append(c);
    mKnots = AcGeDoubleArray();
    for (double u : U) mKnots.append(u);
    // The interpolated curve has no weights, so any earlier ones are removed together with the
    // rational bit.
    mWeights = AcGeDoubleArray();
    mFlags = static_cast<Adesk::Int16>(mFlags & ~4);
}

Acad::ErrorStatus AcDbSpline::getFitData(AcGePoint3dArray& fitPoints, int& degree, double& fitTolerance,
                                         bool& tangentsExist, AcGeVector3d& startTangent,
                                         AcGeVector3d& endTangent) const {
    assertReadEnabled();
    // Without fit points the output arguments are left untouched.
    if (mFit.isEmpty()) return Acad::eNotApplicable;
    fitPoints = mFit;
    degree = mDegree;
    fitTolerance = mFitTol;
    tangentsExist = !mStartTangent.isZeroLength() || !mEndTangent.isZeroLength();
    startTangent = mStartTangent;
    endTangent = mEndTangent;
    return Acad::eOk;
}

bool AcDbSpline::hasFitData() const {
    assertReadEnabled();
    return !mFit.isEmpty();
}
int AcDbSpline::degree() const {
    assertReadEnabled();
    return mDegree;
}
bool AcDbSpline::isRational() const {
    assertReadEnabled();
    return (mFlags & 4) != 0;
}
int AcDbSpline::numControlPoints() const {
    assertReadEnabled();
    return mControl.length();
}
Acad::ErrorStatus AcDbSpline::getControlPointAt(int index, AcGePoint3d& point) const {
    assertReadEnabled();
    if (index < 0 || index >= mControl.length()) return Acad::eInvalidIndex;
    point = mControl[index];
    return Acad::eOk;
}
int AcDbSpline::numFitPoints() const {
    assertReadEnabled();
    return mFit.length();
}
Acad::ErrorStatus AcDbSpline::getFitPointAt(int index, AcGePoint3d& point) const {
    assertReadEnabled();
    if (index < 0 || index >= mFit.length()) return Acad::eInvalidIndex;
    point = mFit[index];
    return Acad::eOk;
}
double AcDbSpline::weightAt(int index) const {
    assertReadEnabled();
    return index >= 0 && index < mWeights.length() ? mWeights[index] : 1.0;
}
int AcDbSpline::numKnots() const {
    assertReadEnabled();
    return mKnots.length();
}
Adesk::Int16 AcDbSpline::flags() const {
    assertReadEnabled();
    return mFlags;
}
void AcDbSpline::setFlags(Adesk::Int16 flags) {
    assertWriteEnabled();
    mFlags = flags;
    // The rational bit decides whether the weights are used, so the kept curve may no longer
    // match.
    dropCurve();
}
AcGeVector3d AcDbSpline::normal() const {
    assertReadEnabled();
    return mNormal;
}
void AcDbSpline::setNormal(const AcGeVector3d& normal) {
    assertWriteEnabled();
    // A zero vector is ignored and the previous normal stays; others are stored at unit length.
    // The kept curve carries its own copy of the normal and is dropped below.
    if (!normal.isZeroLength()) mNormal = normal.normal();
    dropCurve();
}
// Must be called after each change to data that SplineCurveOf::make reads. Resetting the flag is
// what lets the next query build again.
void AcDbSpline::dropCurve() {
    mCurve.reset();
    mCurveMade = false;
}
// Goes by whether the curve's ends meet, and falls back to the stored flag when the data gives no
// curve. The answer can therefore differ from bit 1 of flags().
bool AcDbSpline::isClosed() const {
    auto c = cadhost::smoothOf(this);
    return c ? c->closed : (flags() & 1) != 0;
}
bool AcDbSpline::isPeriodic() const { return (flags() & 2) != 0; }
AcRxObject* AcDbSpline::clone() const {
    assertReadEnabled();
    return new AcDbSpline(*this);
}
