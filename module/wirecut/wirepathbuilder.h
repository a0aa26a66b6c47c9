// The wire-path builder: a closed contour and a parameter record become a wire path in model
// space, tagged with "WIRDIR" (and "WIROIL" for the oil-hole modes).
#pragma once

#include <vector>

#include "host/core.h"
#include "host/geometry.h"
#include "wirecut/wirepathparams.h"

class AcDbPolyline;

// Builds the path. pathId is written only by the append (the null id when it fails) and left
// alone when no path is made: the contour is not a lightweight polyline, its orientation is
// undecided, the entry is a contour vertex while the threading point equals the cut-in point
// (message box "Can't calculate start cut angle"), no lead-in can be built, or a number of the
// record is unusable (not finite, beyond 1e12, a negative length or oil size). The source
// contour is erased on eraseFlag "Y"/"YES" (any case) once the path exists. Nothing stays open.
void BuildLeadInWirePath(const AcDbObjectId& contourId, const CWirePathParams& params, AcDbObjectId& pathId);

// The same computation, creating nothing: on success the path's vertex 0 and vertex 1 (with an
// oil hole the apex) are written and the answer is true; false writes nothing.
bool ComputeWirePathEntry(const AcDbObjectId& contourId, const CWirePathParams& params, AcGePoint3d& threadPoint,
                          AcGePoint3d& entryPoint);

// True when the circle about threadPoint (normal +Z) with two thirds of its distance to point as
// radius meets the contour nowhere. A failing intersection answers false.
bool IsClearOfContour(const AcDbPolyline* contour, const AcGePoint3d& threadPoint, const AcGePoint3d& point);

// ---- the computation behind both builders, on a contour held in memory -----------------------

enum class WirePathPlanStatus {
    Ok,
    BadParams,         // a number of the record is unusable
    Undecided,         // the contour's orientation is undecided
    NeedsStartAngle,   // vertex entry with the threading point on the cut-in point
    NoLeadIn,          // no line or arc lead-in fits the cut-in point
    NotFinite,         // the vertices would not be finite
};

struct WirePathPlan {
    std::vector<PathVertex> vertices;  // the whole path, threading point first
    int direction = 0;                 // the normalised direction, as written in the digit
    double oilHeight = 0.0;            // what "WIROIL" carries (0.0 after a vertex entry)
    bool vertexEntry = false;
};

// Steps of the builder up to the vertex list; shows no message (the callers do).
WirePathPlanStatus PlanWirePath(const AcDbPolyline* contour, const CWirePathParams& params, WirePathPlan& plan);
