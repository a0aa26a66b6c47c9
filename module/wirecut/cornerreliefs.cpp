#include "wirecut/cornerreliefs.h"

#include <cmath>

#include "common/geomhelpers.h"
#include "host/database.h"
#include "wirecut/offsetcornersolver.h"

using geo::kPi;

namespace {

enum class Kind { Line, Arc };

AcGePoint2d To2d(const AcGePoint3d& p) { return AcGePoint2d(p.x, p.y); }
AcGePoint3d To3d(const AcGePoint2d& p) { return AcGePoint3d(p.x, p.y, 0.0); }
AcGePoint3d Mid(const AcGePoint3d& a, const AcGePoint3d& b)
{
    return AcGePoint3d((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (a.z + b.z) / 2.0);
}

// One side of the corner as the shapes read it.
struct Element {
    Kind kind = Kind::Line;
    AcGeLineSeg3d line;
    AcGeCircArc2d arc;
    double bulge = 0.0;
};

// What every shape needs of its corner, read while the path is open for read. The corner is
// looked up by its point in the drawing; the shape is worked out in the polyline's own plane, in
// which its vertices are written, so that a path whose normal is not +Z keeps its shape too.
struct Corner {
    int n = 0;
    int i = 0;  // the corner vertex
    int j = 0;  // the vertex before it; its segment is the incoming one
    AcGePoint3d p0;
    Element in;
    Element out;
};

bool ReadElement(const AcDbPolyline* pl, int index, Element& e)
{
    const unsigned at = static_cast<unsigned>(index);
    const AcDbPolyline::SegType type = pl->segType(at);
    if (type == AcDbPolyline::kArc) {
        e.kind = Kind::Arc;
        return pl->getArcSegAt(at, e.arc) == Acad::eOk && pl->getBulgeAt(at, e.bulge) == Acad::eOk;
    }
    // A segment of no length still counts as a line; past the end of an open path, or on a
    // single vertex, there is no segment at all.
    if (type != AcDbPolyline::kLine && type != AcDbPolyline::kCoincident)
        return false;
    e.kind = Kind::Line;
    AcGeLineSeg2d seg;
    const Acad::ErrorStatus es = pl->getLineSegAt(at, seg);
    e.line.set(To3d(seg.startPoint()), To3d(seg.endPoint()));
    return es == Acad::eOk || (type == AcDbPolyline::kCoincident && es == Acad::eDegenerateGeometry);
}

bool ReadCorner(const AcDbObjectId& pathId, const AcGePoint3d& point, Corner& c)
{
    AcDbPolyline* pl = nullptr;
    if (acdbOpenObject(pl, pathId, AcDb::kForRead) != Acad::eOk || pl == nullptr)
        return false;
    bool ok = false;
    c.n = static_cast<int>(pl->numVerts());
    c.i = -1;
    // In the plane of the drawing a vertex's 3-D point is (x, y, elevation); reading it as such
    // spares the walk a coordinate system per vertex.
    const AcGeVector3d normal = pl->normal();
    const bool flat = normal.x == 0.0 && normal.y == 0.0 && normal.z > 0.0;
    const double z = pl->elevation();
    for (int k = 0; k < c.n; ++k) {
        AcGePoint3d p;
        if (flat) {
            AcGePoint2d q;
            if (pl->getPointAt(static_cast<unsigned>(k), q) != Acad::eOk)
                continue;
            p.set(q.x, q.y, z);
        } else if (pl->getPointAt(static_cast<unsigned>(k), p) != Acad::eOk) {
            continue;
        }
        if (p.isEqualTo(point)) {
            c.i = k;
            AcGePoint2d own;
            pl->getPointAt(static_cast<unsigned>(k), own);
            c.p0 = To3d(own);
            break;
        }
    }
    if (c.i >= 0) {
        c.j = c.i == 0 ? c.n - 1 : c.i - 1;
        ok = ReadElement(pl, c.j, c.in) && ReadElement(pl, c.i, c.out);
    }
    pl->close();
    return ok;
}

double Length(const AcGeLineSeg3d& seg) { return seg.startPoint().distanceTo(seg.endPoint()); }
AcGeVector3d Direction(const AcGeLineSeg3d& seg)
{
    const AcGeVector3d d = seg.endPoint() - seg.startPoint();
    const double len = d.length();
    return len > 0.0 ? d / len : AcGeVector3d(0.0, 0.0, 0.0);
}

// The side points `size1` from the corner and the vertices A (outgoing arc from P3 on) and B
// (incoming arc up to P1), as the arc notch, V notch and slot take them.
struct Sides {
    AcGePoint3d p1, p3;
    PathVertex a, b;
};

bool SidePoints(const Corner& c, double size1, Sides& s)
{
    if (c.in.kind == Kind::Line && c.out.kind == Kind::Line) {
        if (!(Length(c.in.line) > size1 && Length(c.out.line) > size1))
            return false;
        const AcGePoint3d p0 = c.out.line.startPoint();
        s.p1 = p0 - Direction(c.in.line) * size1;
        s.p3 = p0 + Direction(c.out.line) * size1;
        return true;
    }
    const bool outOk = c.out.kind == Kind::Line
                           ? PointAlongLineSeg(c.out.line, true, size1, s.p3)
                           : SplitArcAtLength(c.out.arc, c.out.bulge, true, size1, s.a, s.p3);
    if (!outOk)
        return false;
    return c.in.kind == Kind::Line ? PointAlongLineSeg(c.in.line, false, size1, s.p1)
                                   : SplitArcAtLength(c.in.arc, c.in.bulge, false, size1, s.b, s.p1);
}

// The point `size2` beyond the corner on the line from m through it. False when m lies on the
// corner (collinear sides): that line has no direction.
bool Apex(const AcGePoint3d& m, const AcGePoint3d& p0, double size2, AcGePoint3d& apex)
{
    if (To2d(m).isEqualTo(To2d(p0)))
        return false;
    apex = PolarPoint(p0, GetAngle(m, p0), size2);
    return true;
}

bool Finite(double v) { return std::isfinite(v); }
bool Finite(const AcGePoint3d& p) { return Finite(p.x) && Finite(p.y); }

// Opens the path for write; the caller closes it. Null when it does not open.
AcDbPolyline* OpenForWrite(const AcDbObjectId& pathId)
{
    AcDbPolyline* pl = nullptr;
    if (acdbOpenObject(pl, pathId, AcDb::kForWrite) != Acad::eOk)
        return nullptr;
    return pl;
}

void Insert(AcDbPolyline* pl, int at, const AcGePoint3d& p, double bulge = 0.0)
{
    pl->addVertexAt(static_cast<unsigned>(at), To2d(p), bulge, -1.0, -1.0);
}

void Move(AcDbPolyline* pl, int at, const AcGePoint3d& p) { pl->setPointAt(static_cast<unsigned>(at), To2d(p)); }

void SetBulge(AcDbPolyline* pl, int at, double bulge) { pl->setBulgeAt(static_cast<unsigned>(at), bulge); }

// The writes the notches and the slot share for a pair with an arc: the incoming arc cut short at
// P1 (B), the outgoing arc started at the last point of the shape (A).
void TrimArcs(AcDbPolyline* pl, const Corner& c, const Sides& s, const AcGePoint3d& last)
{
    if (c.in.kind == Kind::Arc)
        SetBulge(pl, c.j, s.b.bulge);
    Move(pl, c.i, last);
    if (c.out.kind == Kind::Arc)
        SetBulge(pl, c.i, s.a.bulge);
}

// Blends vertex k of the path with radius r; true when the solver found a blend.
bool Blend(AcDbPolyline* pl, int k, double r)
{
    PathVertex out[3];
    if (!SolveOffsetCorner(pl, k, r, out))
        return false;
    const int m = static_cast<int>(pl->numVerts());
    SetBulge(pl, (k + m - 1) % m, out[0].bulge);
    Move(pl, k, out[2].pt);
    SetBulge(pl, k, out[2].bulge);
    Insert(pl, k, out[1].pt, out[1].bulge);
    return true;
}

// Bulge of the relief arc from P1 through the apex to P3; false when the three points make no
// circle.
bool ReliefArcBulge(const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3, double& bulge)
{
    const AcGeCircArc2d arc(To2d(p1), To2d(p2), To2d(p3));
    if (!(arc.radius() > 0.0) || !Finite(arc.radius()))
        return false;
    const double aS = GetAngle2d(arc.center(), To2d(p1));
    const double aE = GetAngle2d(arc.center(), To2d(p3));
    double s = arc.isClockWise() ? aS - aE : aE - aS;
    s = WrapAngle(s, -1e-6, HUGE_VAL);
    const double b = std::tan(s / 4.0);
    bulge = arc.isClockWise() ? -b : b;
    return Finite(bulge);
}

}  // namespace

bool PointAlongLineSeg(AcGeLineSeg3d seg, bool fromStart, double distance, AcGePoint3d& out)
{
    if (!Finite(distance))
        return false;
    const AcGePoint3d s = seg.startPoint();
    const AcGePoint3d e = seg.endPoint();
    if (s.distanceTo(e) < distance)
        return false;
    const double angle = GetAngle(s, e);
    out = fromStart ? PolarPoint(s, angle, distance) : PolarPoint(e, angle, -distance);
    return true;
}

bool SplitArcAtLength(AcGeCircArc2d arc, double bulge, bool fromStart, double length, PathVertex& vertex,
                      AcGePoint3d& point)
{
    const double theta = 4.0 * std::atan(std::fabs(bulge));
    const double r = arc.radius();
    if (!Finite(length) || !Finite(theta) || !(r > 0.0) || !Finite(r) || r * theta < length)
        return false;
    const double phi = theta - length / r;
    const bool cw = arc.isClockWise();
    double angle = 0.0;
    AcGePoint3d vertexPoint;
    if (fromStart) {
        const double aEnd = GetAngle2d(arc.center(), arc.endPoint());
        angle = cw ? aEnd + phi : aEnd - phi;
    } else {
        const double aStart = GetAngle2d(arc.center(), arc.startPoint());
        angle = cw ? aStart - phi : aStart + phi;
        vertexPoint = To3d(arc.startPoint());
    }
    angle = WrapAngle(angle, -1e-6, 0.0);
    const AcGePoint3d p(arc.center().x + r * std::cos(angle), arc.center().y + r * std::sin(angle), 0.0);
    const double b = std::tan(phi / 4.0);
    vertex.pt = fromStart ? p : vertexPoint;
    vertex.bulge = cw ? -b : b;
    point = p;
    return true;
}

void AddCornerRelief(const AcDbObjectId& pathId, const CCornerRelief& req)
{
    // Only the caller's 1, 4, 5 and 6 have a shape; switching before the raise also keeps the
    // largest int from overflowing.
    switch (req.type) {
    case 1:
    case 4:
    case 5:
    case 6:
        break;
    default:
        return;
    }
    CCornerRelief raised = req;
    ++raised.type;
    AddReliefShape2(pathId, raised);
    AddReliefShape5(pathId, raised);
    AddReliefShape6(pathId, raised);
    AddReliefShape7(pathId, raised);
}

void AddReliefShape2(const AcDbObjectId& pathId, CCornerRelief req)
{
    if (req.type != 2 || !Finite(req.size1) || !Finite(req.size2) || !Finite(req.size3))
        return;
    Corner c;
    Sides s;
    AcGePoint3d p2;
    double b = 0.0;
    if (!ReadCorner(pathId, req.point, c) || !SidePoints(c, req.size1, s) ||
        !Apex(Mid(s.p1, s.p3), c.p0, req.size2, p2) || !ReliefArcBulge(s.p1, p2, s.p3, b))
        return;
    AcDbPolyline* pl = OpenForWrite(pathId);
    if (pl == nullptr)
        return;
    TrimArcs(pl, c, s, s.p3);
    Insert(pl, c.i, s.p1, b);
    // A radius of 0 would only add a segment of no length at each end.
    if (req.size3 > 0.0) {
        if (c.in.kind == Kind::Line && c.out.kind == Kind::Line) {
            const bool atP1 = Blend(pl, c.i, req.size3);
            Blend(pl, atP1 ? c.i + 2 : c.i + 1, req.size3);
        } else {
            Blend(pl, c.i + 1, req.size3);
            Blend(pl, c.i, req.size3);
        }
    }
    pl->close();
}

void AddReliefShape5(const AcDbObjectId& pathId, CCornerRelief req)
{
    if (req.type != 5 || !Finite(req.size1) || !Finite(req.size2))
        return;
    Corner c;
    Sides s;
    AcGePoint3d p2;
    if (!ReadCorner(pathId, req.point, c) || !SidePoints(c, req.size1, s) ||
        !Apex(Mid(s.p1, s.p3), c.p0, req.size2, p2))
        return;
    AcDbPolyline* pl = OpenForWrite(pathId);
    if (pl == nullptr)
        return;
    if (c.in.kind == Kind::Line && c.out.kind == Kind::Line) {
        Move(pl, c.i, s.p1);
        Insert(pl, c.i + 1, s.p3);
        Insert(pl, c.i + 1, p2);
    } else {
        TrimArcs(pl, c, s, s.p3);
        Insert(pl, c.i, p2);
        Insert(pl, c.i, s.p1);
    }
    pl->close();
}

void AddReliefShape6(const AcDbObjectId& pathId, CCornerRelief req)
{
    if (req.type != 6 || !Finite(req.size1) || !Finite(req.size2))
        return;
    Corner c;
    if (!ReadCorner(pathId, req.point, c))
        return;
    const bool lines = c.in.kind == Kind::Line && c.out.kind == Kind::Line;
    Sides s;  // s.p3 holds P4
    AcGePoint3d p2, p3;
    if (lines) {
        const double lenPrev = Length(c.in.line);
        const double lenNext = Length(c.out.line);
        const AcGeVector3d dPrev = Direction(c.in.line);
        const AcGeVector3d dNext = Direction(c.out.line);
        const AcGePoint3d p0 = c.out.line.startPoint();
        const double m = lenPrev < lenNext ? lenPrev : lenNext;
        const double d = (p0 - dPrev * m).distanceTo(p0 + dNext * m);
        const double t = req.size1 * m / d;
        if (!(lenPrev > t && lenNext > t))
            return;
        s.p1 = p0 - dPrev * t;
        s.p3 = p0 + dNext * t;
        const AcGePoint3d mid = Mid(s.p1, s.p3);
        if (To2d(mid).isEqualTo(To2d(p0)))
            return;
        const double g = GetAngle(mid, p0);
        const double h = mid.distanceTo(p0);
        p2 = PolarPoint(s.p1, g, req.size2 + h);
        p3 = PolarPoint(s.p3, g, req.size2 + h);
    } else {
        AcGePoint3d x;
        if (!SidePoints(c, req.size1, s))
            return;
        const AcGePoint3d mid = Mid(s.p1, s.p3);
        if (!Apex(mid, c.p0, req.size2, x))
            return;
        const double g = GetAngle(mid, x);
        const double h = mid.distanceTo(x);
        p2 = PolarPoint(s.p1, g, h);
        p3 = PolarPoint(s.p3, g, h);
    }
    if (!Finite(p2) || !Finite(p3))
        return;
    AcDbPolyline* pl = OpenForWrite(pathId);
    if (pl == nullptr)
        return;
    if (lines) {
        Move(pl, c.i, s.p1);
        Insert(pl, c.i + 1, s.p3);
        Insert(pl, c.i + 1, p3);
        Insert(pl, c.i + 1, p2);
    } else {
        TrimArcs(pl, c, s, s.p3);
        Insert(pl, c.i, p3);
        Insert(pl, c.i, p2);
        Insert(pl, c.i, s.p1);
    }
    pl->close();
}

void AddReliefShape7(const AcDbObjectId& pathId, CCornerRelief req)
{
    if (req.type != 7 || !Finite(req.size1))
        return;
    Corner c;
    if (!ReadCorner(pathId, req.point, c))
        return;
    // A side of no length has no direction to run on along.
    if ((c.in.kind == Kind::Line && !(Length(c.in.line) > 0.0)) ||
        (c.out.kind == Kind::Line && !(Length(c.out.line) > 0.0)))
        return;
    const double tIn = c.in.kind == Kind::Line ? GetAngle(c.in.line.startPoint(), c.in.line.endPoint())
                                               : GetArcEndTangentAngle(c.in.arc, false);
    const double tOut = c.out.kind == Kind::Line ? GetAngle(c.out.line.startPoint(), c.out.line.endPoint())
                                                 : GetArcEndTangentAngle(c.out.arc, true);
    const double turn = FoldedAngleDifference(tIn, tOut);
    // At a cusp the run-on and the run-back points coincide: there is nothing to overrun.
    if (!(std::fabs(turn - kPi) > 0.0001))
        return;
    const bool lines = c.in.kind == Kind::Line && c.out.kind == Kind::Line;
    // Folded: directions either side of 0 / 2 pi that meet tangentially are no corner.
    if (!lines && turn < 0.0001)
        return;
    const AcGePoint3d e1 = PolarPoint(c.p0, tIn, req.size1);
    const AcGePoint3d e2 = PolarPoint(c.p0, tOut, -req.size1);
    if (!Finite(e1) || !Finite(e2))
        return;
    AcDbPolyline* pl = OpenForWrite(pathId);
    if (pl == nullptr)
        return;
    if (lines) {
        Move(pl, c.i, e2);
        Insert(pl, c.i, e1);
    } else {
        Insert(pl, c.i, e2);
        Insert(pl, c.i, e1);
        Insert(pl, c.i, c.p0);
    }
    pl->close();
}
