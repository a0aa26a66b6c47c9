// Corner reliefs: one corner of a finished wire path in the drawing replaced by a small arc
// notch, V notch, slot or overrun. A corner that cannot take its relief stays as it was; nothing
// is reported.
#pragma once

#include "common/polysegment.h"
#include "host/database.h"
#include "host/geometry.h"

// One relief request. The caller owns it; AddCornerRelief works on a copy.
struct CCornerRelief {
    AcGePoint3d point{0.0, 0.0, 0.0};  // the corner: must equal a vertex of the path
    // The caller's shape number; the dispatcher raises it by one, so 1, 4, 5, 6 give the arc
    // notch (2), V notch (5), slot (6) and overrun (7). Any other raised number builds nothing.
    int type = 0;
    // Arc and V notch, slot: how far along each side the notch begins (the slot between two
    // lines: its width). Overrun: how far both sides run on past the corner.
    double size1 = 0.0;
    double size2 = 0.0;  // how far the notch reaches past the corner; the overrun ignores it
    double size3 = 0.0;  // blend radius at both ends of the arc notch; <= 0 makes no blend
};

// Builds the relief at the first vertex of the path polyline `pathId` equal to req.point.
void AddCornerRelief(const AcDbObjectId& pathId, const CCornerRelief& req);

// The shape builders; each returns at once unless req.type is its own number.
void AddReliefShape2(const AcDbObjectId& pathId, CCornerRelief req);  // arc notch
void AddReliefShape5(const AcDbObjectId& pathId, CCornerRelief req);  // V notch
void AddReliefShape6(const AcDbObjectId& pathId, CCornerRelief req);  // slot
void AddReliefShape7(const AcDbObjectId& pathId, CCornerRelief req);  // overrun

// The point `distance` from the segment's start towards its end (fromStart) or from its end
// towards its start. False, out untouched, when the segment is shorter than the distance (an
// exact length is accepted).
bool PointAlongLineSeg(AcGeLineSeg3d seg, bool fromStart, double distance, AcGePoint3d& out);

// Splits the polyline arc of this bulge at arc length `length` from its start (fromStart) or
// before its end. fromStart: vertex = the split point with the bulge of the rest of the arc;
// otherwise vertex = the arc's start with the bulge of the part up to the split point. point is
// the split point (z 0). False, outputs untouched, when the arc is shorter than the length (an
// exact length is accepted).
bool SplitArcAtLength(AcGeCircArc2d arc, double bulge, bool fromStart, double length,
                      PathVertex& vertex, AcGePoint3d& point);
