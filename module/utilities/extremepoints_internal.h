// The pieces of tzk_wtblr and tzk_xytblr, open to the unit tests.
#pragma once

#include <vector>

#include <host/core.h>
#include <host/dbentity.h>
#include <host/geometry.h>

// Every point of a list shares that list's extreme coordinate within 0.0001 of its first point.
struct ExtremeLists {
    std::vector<AcGePoint3d> top;
    std::vector<AcGePoint3d> bottom;
    std::vector<AcGePoint3d> left;
    std::vector<AcGePoint3d> right;
};

// A flat arc by its world ends: from start to end, clockwise or not; fullTurn for a whole circle
// (start and end then coincide).
struct FlatArc {
    AcGePoint2d centre;
    double radius = 0.0;
    AcGePoint2d start;
    AcGePoint2d end;
    bool clockwise = false;
    bool fullTurn = false;
};

FlatArc FlatArcOf(const AcGeCircArc2d& arc);

struct ArcExtremes {
    AcGePoint3d top;
    AcGePoint3d bottom;
    AcGePoint3d left;
    AcGePoint3d right;
};

// Offers one point to each of the four lists.
void PointListExtremes(const AcGePoint3d& point, ExtremeLists& lists);
// Highest, lowest, left-most and right-most point of the arc (z = 0).
ArcExtremes ArcExtremePoints(const FlatArc& arc);
void PolylineExtremePoints(const AcDbPolyline* polyline, ExtremeLists& lists);
// False for an entity that is no line, arc, circle or lightweight polyline, or does not open.
bool EntityExtremePoints(AcDbObjectId id, ExtremeLists& lists);

bool ComparePointDescY(const AcGePoint3d& a, const AcGePoint3d& b);
bool ComparePointAscY(const AcGePoint3d& a, const AcGePoint3d& b);
bool ComparePointAscX(const AcGePoint3d& a, const AcGePoint3d& b);
bool ComparePointDescX(const AcGePoint3d& a, const AcGePoint3d& b);
