// Ellipses and splines as smooth parametric curves: exact points and derivatives, lengths by
// Gauss-Legendre quadrature, inverse questions by subdivision and Newton steps.
#pragma once

#include <memory>
#include <vector>

#include "database/curvegeom.h"

namespace cadhost {

class SmoothCurve {
public:
    SmoothCurve();
    SmoothCurve(const SmoothCurve&) = delete;
    SmoothCurve& operator=(const SmoothCurve&) = delete;
    virtual ~SmoothCurve();
    virtual AcGePoint3d point(double t) const = 0;
    virtual AcGeVector3d deriv(double t) const = 0;
    double t0 = 0.0, t1 = 0.0;
    bool closed = false;
    AcGeVector3d normal{0.0, 0.0, 1.0};
    std::vector<double> breaks;  // t0 < ... < t1: spans where the curve is smooth
    // A curve that answers many queries (a spline's kept curve) keeps what they compute over
    // the whole curve (the parts' lengths, the sampled points, the extremes, the area) from the
    // first query on. The answers are the same either way.
    bool keepsTables = false;

    double length(double from, double to) const;
    double paramAtDist(double dist) const;
    // Closest point's parameter (bounded curve).
    double closestParam(const AcGePoint3d& p) const;
    // Points along the curve, at least perSpan per span, ends included.
    std::vector<double> samples(int perSpan) const;
    double enclosedArea() const;  // closed with the chord
    void addExtents(AcDbExtents& ext) const;  // refined sampled extremes

protected:
    virtual double computeEnclosedArea() const;
    virtual void computeExtremes(std::vector<AcGePoint3d>& out) const;

private:
    struct Tables;
    Tables& tables() const;
    const Tables& lengthTable() const;
    // Filled by const queries, also of splines open for read only (the host has one thread).
    mutable std::unique_ptr<Tables> mTables;
};

// The smooth form of an ellipse or spline; null for other entities. A spline's is kept by the
// spline until it changes.
std::shared_ptr<const SmoothCurve> smoothOf(const AcDbEntity* ent);

}  // namespace cadhost
