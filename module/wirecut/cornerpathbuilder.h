// The corner-rounded path builder: one lightweight polyline becomes a new polyline, in memory,
// whose corners are rebuilt to the radii of a CPStrParams record.
#pragma once

#include "host/geometry.h"
#include "wirecut/cornerparams.h"

class AcDbPolyline;

// Builds the new polyline from source (open for read; only a clone of it is read). Sharp
// line-line corners get an arc, existing fillets between two lines a new radius (0: sharp
// again), line-arc and arc-arc corners a tangent fillet, and acute corners are pushed outward.
// Convex corners that end up sharp are appended to corners. A wire path keeps its threading
// point and entry and ends at the entry again (the caller removes the repeated last vertex); an
// open polyline keeps its ends and its first and last joints.
//
// Answers a new polyline in no database, the caller's; null when the source does not clone as a
// lightweight polyline, is open with fewer than 3 vertices, or when any point or bulge of the
// result would not be finite. Nothing is written to the database.
AcDbPolyline* BuildCornerRoundedPath(const AcDbPolyline* source, const CPStrParams& params,
                                     AcGePoint3dArray& corners);
