// Tangent fillets at a corner where a line meets an arc, or two arcs meet: steps of the
// corner-rounded path builder. Both read the corner from the working copy and write the rounded
// (or unchanged) corner into the result and, so that later corners see the new geometry, into
// the working copy.
#pragma once

#include "common/polysegment.h"
#include "host/geometry.h"
#include "wirecut/cornerparams.h"

class AcDbPolyline;

// The state of one builder run that a fillet reads and writes.
struct CCornerFilletRun {
    AcDbPolyline* work = nullptr;    // the working copy (closed)
    CPolylineWalker* walker = nullptr;  // on work; attached again after every write
    AcDbPolyline* result = nullptr;  // the path being built, vertex by vertex
    AcGePoint3dArray* corners = nullptr;  // convex corners left sharp, for reliefs
    const CPStrParams* params = nullptr;
};

enum class CornerFilletAnswer {
    Tangent,  // the two segments already meet tangentially: the caller handles the joint
    Done,     // the corner is in the result, rounded or copied unchanged
};

// Corner code 12 (line in, arc out) or 21 (arc in, line out) at vertex i of the working copy.
// On Done after a fillet, i has advanced past the vertex the fillet inserted, so the caller's
// next step (++i) lands on the next corner.
CornerFilletAnswer FilletLineArcCorner(CCornerFilletRun& run, int& i, int cornerCode);
// Corner code 22 at vertex i; the same answers and the same rule for i.
CornerFilletAnswer FilletArcArcCorner(CCornerFilletRun& run, int& i);

// Appends V(i) of the working copy with its bulge and widths to the result.
void CopyCornerVertex(CCornerFilletRun& run, int i);
