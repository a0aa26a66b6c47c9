// Ellipses and splines.
#include "database/ellipses_splines.h"

#include <algorithm>
#include <array>
#include <cmath>

ACRX_DEFINE_MEMBERS_DXF(AcDbEllipse, AcDbCurve, "ELLIPSE")
ACRX_DEFINE_MEMBERS_DXF(AcDbSpline, AcDbCurve, "SPLINE")

namespace cadhost {

namespace {

// 10-point Gauss-Legendre nodes and weights on [-1, 1].
constexpr std::array<double, 5> kNodes = {0.1488743389816312, 0.4333953941292472, 0.6794095682990244,
                                          0.8650633666889845, 0.9739065285171717};
constexpr std::array<double, 5> kWeights = {0.2955242247147529, 0.2692667193099963, 0.2190863625159820,
                                            0.1494513491505806, 0.0666713443086881};
constexpr int kPartsPerSpan = 16;

template <class F>
double gauss(F&& f, double a, double b) {
    const double mid = (a + b) / 2.0, half = (b - a) / 2.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < kNodes.size(); ++i)
        sum += kWeights[i] * (f(mid - half * kNodes[i]) + f(mid + half * kNodes[i]));
    return sum * half;
}

// Sub-intervals of [from, to] that follow the curve's spans.
std::vector<double> cuts(const SmoothCurve& c, double from, double to, int perSpan) {
    std::vector<double> out{from};
    for (std::size_t i = 0; i + 1 < c.breaks.size(); ++i) {
        const double a = std::max(from, c.breaks[i]), b = std::min(to, c.breaks[i + 1]);
        if (b <= a) continue;
        for (int k = 1; k <= perSpan; ++k) {
            const double t = a + (b - a) * k / perSpan;
            if (t > out.back()) out.push_back(t);
        }
    }
    if (out.back() < to) out.push_back(to);
    return out;
}

// Minimum of f on [a, b] by golden-section search.
template <class F>
double goldenMin(F&& f, double a, double b) {
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    double x1 = b - g * (b - a), x2 = a + g * (b - a);
    double f1 = f(x1), f2 = f(x2);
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
    return f1 <= f2 ? x1 : x2;
}

}  // namespace

double SmoothCurve::length(double from, double to) const {
    if (to <= from) return 0.0;
    const std::vector<double> c = cuts(*this, from, to, kPartsPerSpan);
    double sum = 0.0;
    for (std::size_t i = 0; i + 1 < c.size(); ++i)
        sum += gauss([&](double t) { return deriv(t).length(); }, c[i], c[i + 1]);
    return sum;
}

double SmoothCurve::paramAtDist(double dist) const {
    const std::vector<double> c = cuts(*this, t0, t1, kPartsPerSpan);
    double sum = 0.0;
    for (std::size_t i = 0; i + 1 < c.size(); ++i) {
        const double part = gauss([&](double t) { return deriv(t).length(); }, c[i], c[i + 1]);
        if (sum + part >= dist || i + 2 == c.size()) {
            // Newton steps inside the part, kept within it.
            double lo = c[i], hi = c[i + 1];
            double t = part > 0.0 ? lo + (hi - lo) * (dist - sum) / part : lo;
            for (int k = 0; k < 50; ++k) {
                const double err = sum + gauss([&](double s) { return deriv(s).length(); }, c[i], t) - dist;
                if (err > 0.0) hi = t; else lo = t;
                const double speed = deriv(t).length();
                double next = speed > 0.0 ? t - err / speed : (lo + hi) / 2.0;
                if (next <= lo || next >= hi) next = (lo + hi) / 2.0;
                if (std::fabs(next - t) <= 1e-15 * std::max(1.0, std::fabs(t))) return next;
                t = next;
            }
            return t;
        }
        sum += part;
    }
    return t1;
}

std::vector<double> SmoothCurve::samples(int perSpan) const { return cuts(*this, t0, t1, perSpan); }

double SmoothCurve::closestParam(const AcGePoint3d& p) const {
    const std::vector<double> s = samples(32);
    std::size_t best = 0;
    double bestDist = -1.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double d = point(s[i]).distanceTo(p);
        if (bestDist < 0.0 || d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    const double a = s[best > 0 ? best - 1 : 0], b = s[std::min(best + 1, s.size() - 1)];
    if (b <= a) return s[best];
    return goldenMin([&](double t) { return (point(t) - p).lengthSqrd(); }, a, b);
}

double SmoothCurve::enclosedArea() const {
    const Ocs ocs(normal);
    const AcGePoint3d origin = point(t0);
    const std::vector<double> c = cuts(*this, t0, t1, kPartsPerSpan);
    double twice = 0.0;
    for (std::size_t i = 0; i + 1 < c.size(); ++i)
        twice += gauss([&](double t) { return (point(t) - origin).crossProduct(deriv(t)).dotProduct(ocs.az); }, c[i],
                       c[i + 1]);
    return std::fabs(twice) / 2.0;
}

void SmoothCurve::addExtents(AcDbExtents& ext) const {
    const std::vector<double> s = samples(64);
    for (unsigned axis = 0; axis < 3; ++axis) {
        for (int sign : {-1, 1}) {
            std::size_t best = 0;
            for (std::size_t i = 1; i < s.size(); ++i)
                if (sign * point(s[i])[axis] > sign * point(s[best])[axis]) best = i;
            const double a = s[best > 0 ? best - 1 : 0], b = s[std::min(best + 1, s.size() - 1)];
            const double t = b > a ? goldenMin([&](double u) { return -sign * point(u)[axis]; }, a, b) : s[best];
            ext.addPoint(point(t));
        }
    }
    ext.addPoint(point(t0));
    ext.addPoint(point(t1));
}

// ---------------------------------------------------------------------------------------------

namespace {

class EllipseCurve : public SmoothCurve {
public:
    AcGePoint3d c;
    AcGeVector3d major, minor;

    AcGePoint3d point(double t) const override { return c + major * std::cos(t) + minor * std::sin(t); }
    AcGeVector3d deriv(double t) const override { return minor * std::cos(t) - major * std::sin(t); }

    double enclosedArea() const override {
        const double span = t1 - t0;
        return major.length() * minor.length() * (span - std::sin(span)) / 2.0;
    }

    void addExtents(AcDbExtents& ext) const override {
        ext.addPoint(point(t0));
        ext.addPoint(point(t1));
        for (unsigned i = 0; i < 3; ++i) {
            if (std::hypot(major[i], minor[i]) < 1e-15) continue;
            const double base = std::atan2(minor[i], major[i]);
            for (double t : {base, base + AcGe::kPi}) {
                const double rel = normalizeAngle(t - t0);
                if (rel <= t1 - t0) ext.addPoint(point(t0 + rel));
            }
        }
    }
};

using Hpoint = std::array<double, 4>;  // weighted x, y, z and the weight

int findSpan(const std::vector<double>& U, int p, int n, double u) {
    if (u >= U[static_cast<std::size_t>(n + 1)]) return n;
    if (u <= U[static_cast<std::size_t>(p)]) return p;
    int lo = p, hi = n + 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (u < U[static_cast<std::size_t>(mid)]) hi = mid; else lo = mid;
    }
    return lo;
}

// de Boor's algorithm on homogeneous points; P holds n+1 points, U n+p+2 knots.
Hpoint deBoor(const std::vector<Hpoint>& P, const std::vector<double>& U, int p, double u) {
    const int n = static_cast<int>(P.size()) - 1;
    const int k = findSpan(U, p, n, u);
    std::vector<Hpoint> d(static_cast<std::size_t>(p + 1));
    for (int j = 0; j <= p; ++j) d[static_cast<std::size_t>(j)] = P[static_cast<std::size_t>(j + k - p)];
    for (int r = 1; r <= p; ++r) {
        for (int j = p; j >= r; --j) {
            const double left = U[static_cast<std::size_t>(j + k - p)];
            const double right = U[static_cast<std::size_t>(j + 1 + k - r)];
            const double alpha = right > left ? (u - left) / (right - left) : 0.0;
            for (int c = 0; c < 4; ++c)
                d[static_cast<std::size_t>(j)][static_cast<std::size_t>(c)] =
                    (1.0 - alpha) * d[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(c)] +
                    alpha * d[static_cast<std::size_t>(j)][static_cast<std::size_t>(c)];
        }
    }
    return d[static_cast<std::size_t>(p)];
}

class SplineCurve : public SmoothCurve {
public:
    int p = 3;
    std::vector<Hpoint> P;   // homogeneous control points
    std::vector<double> U;
    std::vector<Hpoint> Q;   // control points of the derivative (degree p - 1)
    std::vector<double> UQ;

    void prepare() {
        const int n = static_cast<int>(P.size()) - 1;
        t0 = U[static_cast<std::size_t>(p)];
        t1 = U[static_cast<std::size_t>(n + 1)];
        breaks.clear();
        for (int i = p; i <= n + 1; ++i) {
            const double u = U[static_cast<std::size_t>(i)];
            if (breaks.empty() || u > breaks.back()) breaks.push_back(u);
        }
        Q.clear();
        if (p >= 1) {
            for (int i = 0; i < n; ++i) {
                const double den = U[static_cast<std::size_t>(i + p + 1)] - U[static_cast<std::size_t>(i + 1)];
                Hpoint q{};
                for (int c = 0; c < 4; ++c)
                    q[static_cast<std::size_t>(c)] =
                        den > 0.0 ? p * (P[static_cast<std::size_t>(i + 1)][static_cast<std::size_t>(c)] -
                                         P[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)]) / den
                                  : 0.0;
                Q.push_back(q);
            }
            UQ.assign(U.begin() + 1, U.end() - 1);
        }
    }

    AcGePoint3d point(double t) const override {
        const Hpoint h = deBoor(P, U, p, t);
        const double w = h[3] != 0.0 ? h[3] : 1.0;
        return {h[0] / w, h[1] / w, h[2] / w};
    }

    AcGeVector3d deriv(double t) const override {
        if (p < 1 || Q.empty()) return {};
        const Hpoint a = deBoor(P, U, p, t);
        const Hpoint da = p - 1 >= 0 ? deBoor(Q, UQ, p - 1, t) : Hpoint{};
        const double w = a[3] != 0.0 ? a[3] : 1.0;
        const AcGeVector3d c(a[0] / w, a[1] / w, a[2] / w);
        return (AcGeVector3d(da[0], da[1], da[2]) - c * da[3]) / w;
    }
};

// Solves A x = b (dense, partial pivoting) for each of three right-hand sides; false when singular.
bool solve(std::vector<std::vector<double>> A, std::vector<AcGePoint3d>& rhs) {
    const std::size_t n = A.size();
    for (std::size_t col = 0; col < n; ++col) {
        std::size_t pivot = col;
        for (std::size_t r = col + 1; r < n; ++r)
            if (std::fabs(A[r][col]) > std::fabs(A[pivot][col])) pivot = r;
        if (std::fabs(A[pivot][col]) < 1e-14) return false;
        std::swap(A[col], A[pivot]);
        std::swap(rhs[col], rhs[pivot]);
        for (std::size_t r = col + 1; r < n; ++r) {
            const double f = A[r][col] / A[col][col];
            if (f == 0.0) continue;
            for (std::size_t k = col; k < n; ++k) A[r][k] -= f * A[col][k];
            rhs[r] = AcGePoint3d::kOrigin + (rhs[r].asVector() - rhs[col].asVector() * f);
        }
    }
    for (std::size_t i = n; i-- > 0;) {
        AcGeVector3d v = rhs[i].asVector();
        for (std::size_t k = i + 1; k < n; ++k) v -= rhs[k].asVector() * A[i][k];
        rhs[i] = AcGePoint3d::kOrigin + v / A[i][i];
    }
    return true;
}

// Basis function values N_{i,p}(u) for all i (Cox-de Boor).
std::vector<double> basis(const std::vector<double>& U, int p, int n, double u) {
    std::vector<double> N(static_cast<std::size_t>(n + 1), 0.0);
    const int k = findSpan(U, p, n, u);
    std::vector<double> left(static_cast<std::size_t>(p + 1)), right(static_cast<std::size_t>(p + 1)),
        b(static_cast<std::size_t>(p + 1));
    b[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[static_cast<std::size_t>(j)] = u - U[static_cast<std::size_t>(k + 1 - j)];
        right[static_cast<std::size_t>(j)] = U[static_cast<std::size_t>(k + j)] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double den = right[static_cast<std::size_t>(r + 1)] + left[static_cast<std::size_t>(j - r)];
            const double tmp = den != 0.0 ? b[static_cast<std::size_t>(r)] / den : 0.0;
            b[static_cast<std::size_t>(r)] = saved + right[static_cast<std::size_t>(r + 1)] * tmp;
            saved = left[static_cast<std::size_t>(j - r)] * tmp;
        }
        b[static_cast<std::size_t>(j)] = saved;
    }
    for (int j = 0; j <= p; ++j) N[static_cast<std::size_t>(k - p + j)] = b[static_cast<std::size_t>(j)];
    return N;
}

}  // namespace

std::unique_ptr<SmoothCurve> smoothOf(const AcDbEntity* ent) {
    if (const auto* e = AcDbEllipse::cast(ent)) {
        if (e->isNull()) return nullptr;
        auto c = std::make_unique<EllipseCurve>();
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
        for (double b = s; b < t; b += AcGe::kHalfPi) c->breaks.push_back(b);
        c->breaks.push_back(t);
        return c;
    }
    if (const auto* sp = AcDbSpline::cast(ent)) {
        int degree = 0;
        bool rational = false, closed = false, periodic = false;
        AcGePoint3dArray ctrl;
        AcGeDoubleArray knots, weights;
        double ctol = 0.0, ktol = 0.0;
        if (sp->getNurbsData(degree, rational, closed, periodic, ctrl, knots, weights, ctol, ktol) != Acad::eOk)
            return nullptr;
        if (degree < 1 || ctrl.length() < degree + 1 || knots.length() != ctrl.length() + degree + 1) return nullptr;
        auto c = std::make_unique<SplineCurve>();
        c->p = degree;
        for (int i = 0; i < ctrl.length(); ++i) {
            const double w = rational && i < weights.length() && weights[i] > 0.0 ? weights[i] : 1.0;
            c->P.push_back({ctrl[i].x * w, ctrl[i].y * w, ctrl[i].z * w, w});
        }
        c->U.assign(knots.begin(), knots.end());
        for (std::size_t i = 1; i < c->U.size(); ++i)
            if (c->U[i] < c->U[i - 1]) return nullptr;
        c->prepare();
        if (!(c->t1 > c->t0)) return nullptr;
        c->normal = sp->normal();
        c->closed = c->point(c->t0).isEqualTo(c->point(c->t1));
        return c;
    }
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

Acad::ErrorStatus AcDbEllipse::set(const AcGePoint3d& center, const AcGeVector3d& unitNormal,
                                   const AcGeVector3d& majorAxis, double radiusRatio, double startAngle,
                                   double endAngle) {
    if (unitNormal.isZeroLength() || majorAxis.isZeroLength()) return Acad::eInvalidInput;
    if (!(radiusRatio > 0.0 && radiusRatio <= 1.0)) return Acad::eInvalidInput;
    const AcGeVector3d n = unitNormal.normal();
    if (std::fabs(n.dotProduct(majorAxis.normal())) > 1e-9) return Acad::eInvalidInput;
    assertWriteEnabled();
    mCenter = center;
    mNormal = n;
    mMajor = majorAxis - n * majorAxis.dotProduct(n);
    mRatio = radiusRatio;
    const bool full = std::fabs(endAngle - startAngle) >= AcGe::kTwoPi - 1e-12;
    mStartParam = paramAtAngle(startAngle);
    mEndParam = full ? mStartParam + AcGe::kTwoPi : paramAtAngle(endAngle);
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
    return mNormal.crossProduct(mMajor) * mRatio;
}
double AcDbEllipse::radiusRatio() const {
    assertReadEnabled();
    return mRatio;
}
Acad::ErrorStatus AcDbEllipse::setRadiusRatio(double ratio) {
    if (!(ratio > 0.0 && ratio <= 1.0)) return Acad::eInvalidInput;
    assertWriteEnabled();
    mRatio = ratio;
    return Acad::eOk;
}
double AcDbEllipse::startAngle() const { return normalizeAngle(angleAtParam(mStartParam)); }
double AcDbEllipse::endAngle() const {
    const double s = startAngle();
    double e = normalizeAngle(angleAtParam(mEndParam));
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
    const double span = mEndParam - mStartParam;
    const double end = mEndParam;
    mStartParam = normalizeAngle(param);
    mEndParam = normalizeAngle(end);
    if (span >= AcGe::kTwoPi - 1e-12) mEndParam = mStartParam + AcGe::kTwoPi;
    while (mEndParam <= mStartParam) mEndParam += AcGe::kTwoPi;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbEllipse::setEndParam(double param) {
    assertWriteEnabled();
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
double AcDbEllipse::paramAtAngle(double angle) const {
    assertReadEnabled();
    return normalizeAngle(std::atan2(std::sin(angle), mRatio * std::cos(angle)));
}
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
    setFitData(fitPoints, order - 1, fitTolerance, AcGeVector3d(), AcGeVector3d());
}

Acad::ErrorStatus AcDbSpline::getNurbsData(int& degree, bool& rational, bool& closed, bool& periodic,
                                           AcGePoint3dArray& controlPoints, AcGeDoubleArray& knots,
                                           AcGeDoubleArray& weights, double& controlPtTol, double& knotTol) const {
    assertReadEnabled();
    degree = mDegree;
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
    mWeights = rational ? weights : AcGeDoubleArray();
    mFlags = static_cast<Adesk::Int16>((mFlags & ~7) | (closed ? 1 : 0) | (periodic ? 2 : 0) | (rational ? 4 : 0));
    mControlTol = controlPtTol;
    mKnotTol = knotTol;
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
    mDegree = std::min(degree, fitPoints.length() - 1);
    interpolateFitPoints();
    return Acad::eOk;
}

// Global interpolation through the fit points (chord-length parameters, averaged knots);
// end tangents are not imposed.
void AcDbSpline::interpolateFitPoints() {
    std::vector<AcGePoint3d> q;
    for (const AcGePoint3d& p : mFit)
        if (q.empty() || !p.isEqualTo(q.back())) q.push_back(p);
    const int n = static_cast<int>(q.size()) - 1;
    if (n < 1) return;
    const int p = std::min(mDegree, n);
    std::vector<double> ubar(static_cast<std::size_t>(n + 1), 0.0);
    double total = 0.0;
    for (int k = 1; k <= n; ++k) total += q[static_cast<std::size_t>(k)].distanceTo(q[static_cast<std::size_t>(k - 1)]);
    for (int k = 1; k <= n; ++k)
        ubar[static_cast<std::size_t>(k)] =
            ubar[static_cast<std::size_t>(k - 1)] +
            q[static_cast<std::size_t>(k)].distanceTo(q[static_cast<std::size_t>(k - 1)]) / total;
    ubar[static_cast<std::size_t>(n)] = 1.0;
    std::vector<double> U(static_cast<std::size_t>(n + p + 2), 0.0);
    for (int j = 0; j <= p; ++j) U[static_cast<std::size_t>(n + 1 + j)] = 1.0;
    for (int j = 1; j <= n - p; ++j) {
        double sum = 0.0;
        for (int i = j; i < j + p; ++i) sum += ubar[static_cast<std::size_t>(i)];
        U[static_cast<std::size_t>(j + p)] = sum / p;
    }
    std::vector<std::vector<double>> A;
    for (int k = 0; k <= n; ++k) A.push_back(cadhost::basis(U, p, n, ubar[static_cast<std::size_t>(k)]));
    std::vector<AcGePoint3d> rhs = q;
    if (!cadhost::solve(A, rhs)) return;
    mDegree = p;
    mControl = AcGePoint3dArray();
    for (const AcGePoint3d& c : rhs) mControl.append(c);
    mKnots = AcGeDoubleArray();
    for (double u : U) mKnots.append(u);
    mWeights = AcGeDoubleArray();
    mFlags = static_cast<Adesk::Int16>(mFlags & ~4);
}

Acad::ErrorStatus AcDbSpline::getFitData(AcGePoint3dArray& fitPoints, int& degree, double& fitTolerance,
                                         bool& tangentsExist, AcGeVector3d& startTangent,
                                         AcGeVector3d& endTangent) const {
    assertReadEnabled();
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
}
AcGeVector3d AcDbSpline::normal() const {
    assertReadEnabled();
    return mNormal;
}
void AcDbSpline::setNormal(const AcGeVector3d& normal) {
    assertWriteEnabled();
    if (!normal.isZeroLength()) mNormal = normal.normal();
}
bool AcDbSpline::isClosed() const {
    auto c = cadhost::smoothOf(this);
    return c ? c->closed : (flags() & 1) != 0;
}
bool AcDbSpline::isPeriodic() const { return (flags() & 2) != 0; }
AcRxObject* AcDbSpline::clone() const {
    assertReadEnabled();
    return new AcDbSpline(*this);
}
