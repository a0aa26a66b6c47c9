// Threading-point finder: chooses the threading point and the cut-in point of an automatic wire
// path (FindThreadingPoint), or only the cut-in point for a given threading point
// (FindCutInPoint). Both write into the parameter record on success; nothing here prints, opens,
// closes or changes a database object, and the caller keeps the contour open for read.
#pragma once

#include <vector>

#include "common/polysegment.h"
#include "wirecut/wirepathparams.h"

class AcDbPolyline;

// One possible start on one segment. holeDistance is written by the candidate makers only.
class CStartCandidate {
public:
    CStartCandidate() = default;
    CStartCandidate(const CStartCandidate&) = default;
    CStartCandidate& operator=(const CStartCandidate&) = default;

    CPolySegment segment;
    double holeDistance = 0.0;  // becomes the lead-in length when the candidate is taken
    AcGePoint3d threadPoint{0.0, 0.0, 0.0};
    AcGePoint3d cutInPoint{0.0, 0.0, 0.0};
};

// One possible cut-in point for a given threading point.
class CCutInCandidate {
public:
    CCutInCandidate() = default;
    CCutInCandidate(const CCutInCandidate&) = default;
    CCutInCandidate& operator=(const CCutInCandidate&) = default;

    CPolySegment segment;
    double distance = 0.0;  // to the threading point, plus the arc penalty on arcs
    AcGePoint3d footPoint{0.0, 0.0, 0.0};
};

// On true threadPoint and cutInPoint are written, and leadLength when the taken candidate or
// start placer sets it. Side "O" (upper case only) puts both points on the contour.
bool FindThreadingPoint(const AcDbPolyline* contour, CWirePathParamsEx& params);
// On true threadPoint := threadPoint, cutInPoint, moveThreadPoint := "N".
bool FindCutInPoint(const AcDbPolyline* contour, const AcGePoint3d& threadPoint, CWirePathParamsEx& params);

// One record per vertex, appended to segments.
void CollectPolySegments(const AcDbPolyline* contour, std::vector<CPolySegment>& segments);
// Lines and arcs, each longest first; among equal lengths the later vertex first.
void SplitSegmentsByType(const std::vector<CPolySegment>& segments, std::vector<CPolySegment>& lines,
                         std::vector<CPolySegment>& arcs);

bool MakeLineStartCandidate(const AcDbPolyline* contour, const CPolySegment& segment, CStartCandidate& candidate,
                            const CWirePathParamsEx& params, int orientation, double f, double leastDistance);
// Only lines longer than minSegmentLength whose cut-in point is within cornerClearance / 2 of
// both ends (and lines of at most minSegmentLength).
bool MakeLineStartCandidateNearCorner(const AcDbPolyline* contour, const CPolySegment& segment,
                                      CStartCandidate& candidate, const CWirePathParamsEx& params, int orientation,
                                      double f, double leastDistance);
bool MakeArcStartCandidate(const AcDbPolyline* contour, const CPolySegment& segment, CStartCandidate& candidate,
                           const CWirePathParamsEx& params, int orientation, double f, double leastDistance);

// Most room first; among equal room the longer segment first.
void SortStartCandidates(const std::vector<CStartCandidate>& source, std::vector<CStartCandidate>& destination);
// Ascending distance; equal distances keep their order.
void SortCutInCandidates(const std::vector<CCutInCandidate>& source, std::vector<CCutInCandidate>& destination);
