// Multi-point cuts (tzk_4line): one closed contour cut into separately tagged open paths at
// points picked on it.
//
// Single mode leaves the contour uncut over a tab before every point: one contour piece runs
// from each point to the tab before the next, and one lead path per point cuts the tab with an
// overlap. Paired mode takes the points as odd and even in turn: from each odd point one piece
// runs to the even point that follows it and one to the even point before it.
#pragma once

#include <vector>

#include <host/core.h>

#include "common/polysegment.h"
#include "host/mfc.h"

class AcDbPolyline;

// One pick point on the contour: the segment that holds it and the vertices built there.
// Single mode: V0 (entry), V1 (the point, with the bulge of its arc to Q2), Q1, R1, Q2, R2.
// Paired mode: V0 and V1, then for an even point Q and R. Empty when the point lies on no
// segment (kind 0, segIndex -1).
struct CCutPoint : SegmentHit {
    std::vector<PathVertex> vertices;
};

// Where the next paired point goes: true the odd list, false the even list. It is inverted after
// every point that gives a record and never reset, so a call goes on where the last one stopped.
extern bool gPairedPointToggle;
// The lead extension of the current call (argument 10); 0.0 at the start of every call.
extern double gLeadExtension;

// The record builders. Both take the contour's orientation (0 clockwise, 1 counter-clockwise),
// worked out once per call, and answer it; the record stays empty for a negative orientation or
// a point on no segment.
int BuildLeadAtPoint(const AcDbPolyline* contour, int orientation, const AcGePoint3d& pick, double tab,
                     double entryOffset, double exitOffset, int cutDir, const CString& side, double overlap,
                     CCutPoint& record);
int BuildPairedLeadAtPoint(const AcDbPolyline* contour, int orientation, const AcGePoint3d& pick, double tab,
                           double entryOffset, double exitOffset, int cutDir, const CString& side, double overlap,
                           bool odd, CCutPoint& record);

// Single mode: the records are sorted along the contour (segment, then place on it), then the
// pieces and the lead paths are appended to model space and tagged.
void BuildCutPaths(const AcDbPolyline* contour, int cutDir, int orientation, const CString& side,
                   const CString& layer, std::vector<CCutPoint>& records);
// Paired mode; false, with the message box and nothing built, when the lists differ in length.
bool BuildPairedCutPaths(const AcDbPolyline* contour, int cutDir, int orientation, const CString& side,
                         const CString& layer, const std::vector<CCutPoint>& odd,
                         const std::vector<CCutPoint>& even);

// Byte-for-byte equality.
bool IsStringEqual(const char* text, const char* literal);

// tzk_4line (contour tab entryOffset exitOffset cutDir side layer erase [overlap] [leadExt] mode
// pt1 pt2 ...)
void LispFourLine(const resbuf* args);
