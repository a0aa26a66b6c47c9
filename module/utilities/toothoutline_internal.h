// The four tooth builders of tzk_spop. Each appends to an outline of PathVertex (point and the
// bulge of the segment that starts there) and leaves the element's end point to the caller.
// side 1 puts the teeth left of the direction of travel, 0 right (for a positive depth).
#pragma once

#include <vector>

#include "common/polysegment.h"
#include "host/geometry.h"

// An element whose pattern would take more steps than this is passed over: no hang, and step
// counts stay well inside an int.
constexpr double kMaxToothSteps = 1000000.0;

void AddSegmentTeethOnLine(const AcGePoint3d& start, const AcGePoint3d& end, int side, double depth, double pitch,
                           std::vector<PathVertex>& outline);
double AddContinuousTeethOnLine(const AcGePoint3d& start, const AcGePoint3d& end, int side, double depth,
                                double pitch, double carry, std::vector<PathVertex>& outline);
void AddSegmentTeethOnArc(const AcGePoint3d& centre, const AcGePoint3d& start, double bulge, int side, double depth,
                          double pitch, std::vector<PathVertex>& outline);
double AddContinuousTeethOnArc(const AcGePoint3d& centre, const AcGePoint3d& start, double bulge, int side,
                               double depth, double pitch, double carry, std::vector<PathVertex>& outline);

// The bulge of an ARC entity seen from +Z: tan(s/4) times the normal's z, s the own-system sweep
// brought into (0.0001, 2 pi + 0.0001].
double ArcEntityBulge(double startAngle, double endAngle, double normalZ);

// Test hook: the next append of a new outline to model space fails as the host's append would.
void FailNextToothOutlineAppend();
