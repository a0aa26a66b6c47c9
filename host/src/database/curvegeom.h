// Curves as chains of exact pieces (line segments and circular arcs in 3-D), each carrying a
// range of the curve's parameter. Lines, arcs, circles and polylines are built from pieces, so
// every parameter, distance, closest-point, area and extents answer has one implementation.
#pragma once

#include <vector>

#include "database/dbimpl.h"

namespace cadhost {

// The object coordinate system of a normal (the arbitrary axis rule of drawing files).
struct Ocs {
    explicit Ocs(const AcGeVector3d& normal);
    AcGeVector3d ax, ay, az;
    AcGePoint3d toWcs(double x, double y, double z) const {
        return AcGePoint3d::kOrigin + ax * x + ay * y + az * z;
    }
    AcGePoint3d toWcs(const AcGePoint3d& p) const { return toWcs(p.x, p.y, p.z); }
    AcGePoint3d toOcs(const AcGePoint3d& p) const {
        const AcGeVector3d v = p.asVector();
        return {v.dotProduct(ax), v.dotProduct(ay), v.dotProduct(az)};
    }
    AcGeVector3d vecToOcs(const AcGeVector3d& v) const { return {v.dotProduct(ax), v.dotProduct(ay), v.dotProduct(az)}; }
    // Angle of a WCS direction in the OCS plane, 0 to 2 pi.
    double angleOf(const AcGeVector3d& v) const;
};

double normalizeAngle(double angle);  // into [0, 2 pi)

struct Piece {
    enum Kind { Line, Arc } kind = Line;
    AcGePoint3d a, b;  // start and end
    // Arc: point(phi) = c + r (u cos phi + v sin phi), 0 <= phi <= sweep, counter-clockwise about n.
    AcGePoint3d c;
    double r = 0.0;
    AcGeVector3d n{0.0, 0.0, 1.0}, u{1.0, 0.0, 0.0}, v{0.0, 1.0, 0.0};
    double sweep = 0.0;
    double p0 = 0.0, p1 = 0.0;  // the curve's parameter at a and b

    static Piece line(const AcGePoint3d& a, const AcGePoint3d& b, double p0, double p1);
    // Arc about centre c with unit normal n, from unit direction u through sweep radians.
    static Piece arc(const AcGePoint3d& c, double r, const AcGeVector3d& n, const AcGeVector3d& u, double sweep,
                     double p0, double p1);
    // Polyline segment from a to b with a bulge, in the OCS of a polyline (z = elevation).
    static Piece bulge(const AcGePoint2d& a, const AcGePoint2d& b, double bulge, const Ocs& ocs, double elevation,
                       double p0, double p1);

    double length() const;
    AcGePoint3d at(double t) const;            // t from 0 (a) to 1 (b)
    AcGeVector3d derivT(double t) const;       // d point / d t
    double paramAt(double t) const { return p0 + (p1 - p0) * t; }
    // Closest point of the bounded piece and its t.
    AcGePoint3d closest(const AcGePoint3d& p, double& t) const;
    void addExtents(AcDbExtents& ext) const;
    bool degenerate() const { return a.distanceTo(b) == 0.0 && (kind == Line || r == 0.0); }
};

struct PieceCurve {
    std::vector<Piece> pieces;
    bool closed = false;
    double startParam = 0.0, endParam = 0.0;
    AcGeVector3d normal{0.0, 0.0, 1.0};  // plane of the curve, for areas
    AcGePoint3d single;                  // the point of a curve without pieces
    bool valid = true;                   // false: no vertex at all
};

// Tolerance for "a point on the curve", absolute but growing with the coordinates' size.
double onCurveTolerance(const AcGePoint3d& p);

Acad::ErrorStatus pointAtParam(const PieceCurve& pc, double param, AcGePoint3d& out);
Acad::ErrorStatus paramAtPoint(const PieceCurve& pc, const AcGePoint3d& pt, double& param);
Acad::ErrorStatus distAtParam(const PieceCurve& pc, double param, double& dist);
Acad::ErrorStatus paramAtDist(const PieceCurve& pc, double dist, double& param);
Acad::ErrorStatus firstDeriv(const PieceCurve& pc, double param, AcGeVector3d& out);
AcGePoint3d closestPoint(const PieceCurve& pc, const AcGePoint3d& pt);
double totalLength(const PieceCurve& pc);
double enclosedArea(const PieceCurve& pc);  // closed with the chord, non-negative
void addExtents(const PieceCurve& pc, AcDbExtents& ext);

// Pieces of a curve entity (line, arc, circle, polylines); false for other classes.
bool piecesOf(const AcDbEntity* ent, PieceCurve& out);

}  // namespace cadhost
