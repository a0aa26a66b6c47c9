// Geometry the multi-point record builders and path builders share.
#pragma once

#include "common/polysegment.h"
#include "host/geometry.h"

class AcDbPolyline;

namespace fourline {

// A sweep below this counts as none: its partial arc is straight (bulge 0), never a whole turn.
constexpr double kNoSweep = 0.0001;

// Bulge of segment i, 0 when the host cannot give it or it is not finite.
double SegmentBulge(const AcDbPolyline* contour, int i);
// The segment's own sense: counter-clockwise when its bulge exceeds 1e-5.
bool IsCcwArc(double bulge);

// The angle swept from `from` to `to` turning counter-clockwise (ccw) or clockwise, 0 to 2 pi.
double DirectedSweep(double from, double to, bool ccw);

// How far along the located segment the point lies from the segment's start: along the line, or
// radius x the angle swept in the arc's own sense. A point a rounding error before the start of
// an arc counts as at the start, not a whole turn on.
double AlongSegment(const AcDbPolyline* contour, const SegmentHit& seg, const AcGePoint3d& p);

// Bulge of the part of the located segment from `from` to `to`, walked in the vertex order
// (forward) or against it: 0 on a line and for no sweep, else tan(sweep / 4), negative when the
// walk turns clockwise. A `to` lying behind `from` (more than halfway round the rest of the
// circle) has no sweep either.
double PartialArcBulge(const AcDbPolyline* contour, const SegmentHit& seg, const AcGePoint3d& from,
                       const AcGePoint3d& to, bool forward);

}  // namespace fourline
