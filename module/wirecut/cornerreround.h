// Re-rounding the fillets of a corner-rounded path already in the drawing: every arc tangent to
// both neighbours whose radius lies within the convex or concave limit gets the new radius, or
// becomes a sharp corner again when that radius is 0.
#pragma once

#include "common/polysegment.h"
#include "host/core.h"
#include "host/geometry.h"
#include "wirecut/cornerparams.h"

class AcDbPolyline;

// Segment i (vertex i to vertex i + 1, vertex 0 after the last) as a hit record: kind 2 with the
// centre for a bulge of at least 1e-6 in magnitude, else kind 1. False for an index outside the
// polyline or an arc the host cannot give.
bool GetSegmentHitAt(const AcDbPolyline* polyline, int i, SegmentHit& hit);

// Walks the path's arcs and re-rounds the fillets among them. A wire path's lead-in and the
// segment that ends at its entry are never touched. Convex corners made sharp are appended to
// corners (z 0). False when the path does not open or has fewer than 3 vertices.
bool ReRoundCorners(AcDbObjectId pathId, const CPStrParams& params, AcGePoint3dArray& corners, bool extend);

// Rebuilds the fillet between the segments before and after it (the hit records of the path)
// with radius rho: 0 makes the corner sharp and writes it into corner; any other radius goes
// through the vertex fillet, which keeps the vertex count. extend takes neighbouring lines as
// extended both ways; without it they are rays from their far ends towards the corner.
// False when the corner cannot be found or the path does not open for write; a radius that is
// negative or not finite changes nothing and answers false.
bool ReFilletCorner(AcDbObjectId pathId, double rho, const SegmentHit& before, const SegmentHit& after,
                    AcGePoint2d& corner, bool extend);
