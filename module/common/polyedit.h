// Clean-up and reshaping of lightweight polylines: repeated vertices, collinear straight segments
// and consecutive arcs of one circle, thinning of densely sampled polylines, reversal and joining.
// All but ReducePolylineVertices open the polyline by id themselves and close it before they
// return; every failure is silent and leaves the polyline unchanged.
#pragma once

#include "host/core.h"

class AcDbPolyline;

// Removes a vertex equal to the next one (the later vertex stays, with its bulge and widths) and,
// on a closed polyline, a last vertex that repeats vertex 0.
void RemoveDuplicateVertices(AcDbObjectId id);

// Merges collinear straight segments and consecutive arcs of one circle and one sense (when the
// merged arc stays below a full turn and one of the two is at most a quarter turn); removes
// repeated vertices on the way. Wraps around a closed polyline.
void MergePolylineSegments(AcDbObjectId id);

// The same for an open polyline from vertex 1 on, so the lead-in (segment 0) is never merged.
// A closed polyline or one with fewer than 3 vertices is left unchanged.
void MergeOpenPolylineSegments(AcDbObjectId id);

// Thins a polyline held open for write whose vertices lie densely along straight runs: every
// removed vertex lies within tol of the chord that replaces it. The first and the last vertex
// always stay, and so does every vertex where an arc segment (|bulge| >= 1e-6) starts or ends.
void ReducePolylineVertices(AcDbPolyline* polyline, double tol);

// Reverses the vertex order; every arc then turns the other way. A closed polyline stays closed.
// False when the polyline does not open for write.
bool ReversePolyline(AcDbObjectId id);

// A new polyline in model space with every vertex of polyline 1, then every vertex of polyline 2
// (touching ends both stay), with the layer, colour and linetype of polyline 1. The null id when
// either does not open as a polyline or the append fails.
AcDbObjectId JoinPolylines(AcDbObjectId id1, AcDbObjectId id2);
