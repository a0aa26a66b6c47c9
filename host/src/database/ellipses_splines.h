// Ellipses and splines as smooth parametric curves: exact points and derivatives, lengths by
// Gauss-Legendre quadrature, inverse questions by subdivision and Newton steps.
#pragma once

#include <memory>
#include <vector>

#include "database/curvegeom.h"

namespace cadhost {

class SmoothCurve {
public:
    virtual ~SmoothCurve() = default;
    virtual AcGePoint3d point(double t) const = 0;
    virtual AcGeVector3d deriv(double t) const = 0;
    double t0 = 0.0, t1 = 0.0;
    bool closed = false;
    AcGeVector3d normal{0.0, 0.0, 1.0};
    std::vector<double> breaks;  // t0 < ... < t1: spans where the curve is smooth

    double length(double from, double to) const;
    double paramAtDist(double dist) const;
    // Closest point's parameter (bounded curve).
    double closestParam(const AcGePoint3d& p) const;
    // Points along the curve, at least perSpan per span, ends included.
    std::vector<double> samples(int perSpan) const;
    virtual double enclosedArea() const;  // closed with the chord
    virtual void addExtents(AcDbExtents& ext) const;  // refined sampled extremes
};

// The smooth form of an ellipse or spline; null for other entities.
std::unique_ptr<SmoothCurve> smoothOf(const AcDbEntity* ent);

}  // namespace cadhost
