// Ellipses to arc polylines.
#pragma once

#include <vector>

#include <host/core.h>
#include <host/geometry.h>

// Beyond this many arcs a whole turn would need more points than are worth holding; callers that
// take the count from AutoLISP refuse larger values with their arcnums line.
constexpr int kMaxEllipseArcCount = 10000;

// The CONVERTELLIPSE command.
void CmdConvertEllipse();

// Converts every ellipse of the list (the ids stay the caller's). eraseFlag "Y" or "YES" (any case)
// erases the sources whose polylines or pieces went into the drawing; layer, when given and not
// empty, goes on every new entity with colour BYLAYER, else each takes its ellipse's layer and
// colour. arcCount is the number of arcs of a whole turn: below 8 counts as 8, above
// kMaxEllipseArcCount prints the arcnums line and converts nothing. mode "P" (any case) appends
// whole polylines, anything else their lines and arcs.
void ConvertEllipsesToPolylines(const std::vector<AcDbObjectId>& ellipseIds, const char* eraseFlag,
                                const char* layer, int arcCount, const char* mode);

// The m points of the two-circle construction, point i at eccentric angle i x 360 / m degrees
// from the major axis, at the centre's height. Empty for m <= 0.
std::vector<AcGePoint3d> EllipsePointsByTwoCircles(const AcGePoint3d& centre, const AcGeVector3d& majorAxis,
                                                   double radiusRatio, int m);
