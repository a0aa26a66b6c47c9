// The pieces behind tzk_op_offset and tzk_poffset, open to the tests.
#pragma once

#include "common/polysegment.h"
#include "host/database.h"
#include "host/geometry.h"
#include "host/mfc.h"

// The parsed arguments of tzk_op_offset; the flags are upper-cased.
struct COpOffsetParams {
    double distance = 0.0;  // signed: positive gives the larger area
    CString eraseFlag;      // "Y" erases the source
    CString layer;
    CString copyFlag;    // "Y" copies the source's extended data
    CString leadInFlag;  // "N" turns a wire path's result into a closed contour
};

// Printed when the host's offset fails or the offset is not what the stretch needs.
extern const char* const kNotOffsetMessage;

// The offset of a closed polyline at |distance| on the side of the larger area (distance > 0) or
// the smaller one (distance < 0), whatever the orientation: a new polyline in no database, or
// null. `offset` holds the same. When the host's offset fails the message is printed (and
// *failed set when given).
AcDbPolyline* OffsetClosedPolylineBySide(const AcDbPolyline* closed, AcDbPolyline*& offset, double distance,
                                         bool* failed = nullptr);

// A closed contour or a wire path (the path keeps its threading point and enters the offset loop
// at the offset of its entry); `result` is the new polyline (not in the database) or null.
void OffsetLoopPolyline(const AcDbPolyline* source, AcDbPolyline*& result, const COpOffsetParams& params);

// An open path with a separate entry (vertex 1) and exit (the last but one vertex): the stretch
// between them is offset, towards the lead-in for a positive distance; the first and last
// vertices are kept. `result` is the new polyline or null.
void OffsetLeadInPath(const AcDbPolyline* source, AcDbPolyline*& result, const COpOffsetParams& params);

// The point where the normal of the hit's straight segment through `point` first meets the
// offset loop, within |d| + 10 of the point. False (hit untouched) when there is none.
bool FindPerpendicularHit(const SegmentHit& segment, const AcDbPolyline* offsetLoop, const AcGePoint3d& point,
                          double d, AcGePoint3d& hit);

// The loop with the stretch from P to Q (forward) or the rest of it (backward) replaced by the
// offset, joined straight (r = 0) or by S-shaped transitions of radius r. P and Q lie on straight
// sides, P before Q in vertex order. False, nothing made, when the offset does not run beside
// the loop at P and Q (no perpendicular hit, or the hit on another offset segment or too near
// its end for the transition).
bool BuildPartialOffset(const AcDbPolyline* loop, const AcDbPolyline* offsetLoop, AcDbPolyline*& result,
                        bool forward, const AcGePoint3d& p, const AcGePoint3d& q, double d, double r);

// The identity: drawing points are taken as they are.
AcGePoint3d PassThrough(const AcGePoint3d& point);
