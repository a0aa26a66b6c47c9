// The two circle workers behind tzk_cirppr and tzk_cirptr, open to the tests.
#pragma once

#include <host/core.h>

#include "host/geometry.h"
#include "host/mfc.h"

// What both functions read from their arguments.
struct CCircleArgs {
    AcGePoint3d p1{0.0, 0.0, 0.0};  // the point every circle passes through
    AcGePoint3d p2{0.0, 0.0, 0.0};  // tzk_cirppr: the second point; tzk_cirptr: the pick point
    double radius = 0.0;
    CString layer;
};

// Reads p1, p2, R and the layer; false (nothing printed) when an item is missing, of another
// type, or a number that is not finite or beyond 1e12.
bool ReadCircleArgs(const resbuf* args, CCircleArgs& out);

// Both circles of radius R through p1 and p2, the one left of p1 -> p2 first.
void CirclesThroughTwoPoints(const CCircleArgs& args);
// The circle of radius R through p1 that touches what lies at p2, the solution nearest p2.
void CircleThroughPointTangent(const CCircleArgs& args);
