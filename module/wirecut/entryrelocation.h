// Entry relocation: moves the entry of a freshly built wire path (vertex 1, equal to its last
// vertex) to another corner or into another segment of the contour, while the threading point
// (vertex 0) stays. The candidate tests work on the loop: a clone of the path without vertex 0,
// open, whose first and last vertices are both the old entry.
#pragma once

#include "host/database.h"
#include "host/geometry.h"
#include "wirecut/cornerparams.h"

// One accepted candidate: the loop vertex (corner entry) or segment (run entry) and the new
// entry point.
struct CEntryCandidate {
    int index = 0;
    AcGePoint2d point{0.0, 0.0};

    // Wider angle at gEntrySortThreadingPoint from gEntrySortOldEntry first.
    bool operator<(const CEntryCandidate& other) const;
};

// Read by CEntryCandidate::operator<; set by the best-angle choice before it sorts.
extern AcGePoint2d gEntrySortThreadingPoint;
extern AcGePoint2d gEntrySortOldEntry;

// Relocates the entry of the wire path with this id by params' relocateCount, relocateMode,
// maxThreadingDistance, minEntrySide and minEntryArcRadius. A count that is not above 0, any of
// these numbers not finite, or a polyline that is not a wire path leaves the path untouched.
void RelocatePathEntry(AcDbObjectId pathId, const CPStrParams& params);

// Loop vertex i (1 .. n-2) as a new entry seen from the threading point; out is set to it when
// it passes.
bool CanStartAtVertex(const AcGePoint2d& threadPt, const CPStrParams& params, const AcDbPolyline* loop, int i,
                      AcGePoint2d& out);
// A point inside loop segment i as a new entry; out is the first point that passes.
bool CanStartOnSegment(const AcGePoint2d& threadPt, const CPStrParams& params, const AcDbPolyline* loop, int i,
                       AcGePoint2d& out);
// True when a corridor of width w along T -> E, stopping w x k before E, meets the loop nowhere.
bool CheckLeadInClearance(const AcDbPolyline* loop, const AcGePoint2d& threadPt, const AcGePoint2d& entry, double w,
                          double k);
// Copies element i into out; false (out untouched) outside the array.
bool GetPointFromArray(const AcGePoint3dArray& points, int i, AcGePoint3d& out);
