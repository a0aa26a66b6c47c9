// Vertex fillet: rounds one corner of a lightweight polyline with a circular arc and reports the
// change as three path vertices, without touching the polyline it is given.
#pragma once

#include "common/polysegment.h"
#include "host/database.h"

// Rounds the corner at `vertex` with the given radius. The polyline (any object pointer; only a
// clone of it is read) is closed first when open, and a wire path with a lead-in (vertex 1 equal
// to its last vertex, at least three vertices) loses vertex 0 first, so its vertex k is corner
// k - 1 of the loop and its vertex 0 cannot be filleted.
//
// Corners: line-line (and any corner that is not line-arc or arc-arc) by the straight rule,
// line-arc and arc-line, arc-arc (two arcs whose circles only touch fall back to the straight
// rule). With allowShrink a radius that does not fit is reduced instead of failing: the straight
// rule then puts the tangent points at half the shorter leg, the line-arc rule halves the radius
// while the failed one was at least 0.02.
//
// On success result holds, in order:
//   [0] the vertex before the corner, with the new bulge of the segment that ends at the fillet;
//   [1] the first tangent point, with the fillet arc's bulge;
//   [2] the second tangent point, with the new bulge of the segment on to the vertex after.
// A caller sets the bulge of the vertex before the corner to [0].bulge, moves the corner vertex
// to [1] with [1].bulge and inserts [2] after it. On failure result is unchanged.
//
// Fails for: radius 0 or not finite, an answer that would not be finite, no polyline, a vertex index outside the polyline (or the lead-in vertex),
// a corner with a leg of zero length, a straight-through or folded-back corner, a radius too
// large without allowShrink, a line tangent to its arc, offsets or circles that do not meet, an
// arc-arc radius below 0.0001.
bool FilletPolylineVertex(const AcDbObject* polyline, int vertex, double radius, PathVertex result[3],
                          bool allowShrink);
