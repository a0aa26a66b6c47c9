// The tangent blend of a given radius at one vertex of a lightweight polyline, computed for the
// corner reliefs' arc notch; the caller writes it.
#pragma once

#include "common/polysegment.h"

class AcDbPolyline;

// Blends the corner at vertex i (0 <= i < vertex count) with radius r: the circle of radius r
// that touches the incoming segment (the one at vertex (n + i - 1) mod n) and the outgoing one
// (at vertex i) on their enclosed side. Handles line-line, line-arc, arc-line and arc-arc.
//
// On true out holds:
//   [0] the bulge the vertex before i takes so that the incoming element ends at T0 (its point
//       is the incoming element's start, or the probe point for an arc followed by a line);
//   [1] T0 with the bulge of the blend arc from T0 to T1 (0 for radius 0);
//   [2] T1 with the bulge of the outgoing element from T1 to its end.
// False, out untouched, for: another segment type on either side, collinear lines, a tangent
// joint (0.0001: distance for a line, folded angle for two arcs), no blend centre, and a
// tangent point that does not lie on its own element within 1e-6 (a blend too big for its side).
// Reads the polyline only.
bool SolveOffsetCorner(const AcDbPolyline* polyline, int i, double r, PathVertex out[3]);
