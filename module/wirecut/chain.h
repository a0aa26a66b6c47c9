// Chaining the lines, arcs and open polylines that touch end to end into one closed contour, and
// the wire path built on it.
#pragma once

#include <vector>

#include <host/core.h>

#include "wirecut/wirepathparams.h"

class AcDbArc;
class AcDbPolyline;

// Frees the selection set whose name it points to when it goes out of scope; a null pointer or
// a name whose first half is 0 frees nothing.
class CSelSetGuard {
public:
    explicit CSelSetGuard(ads_namep set) : set(set) {}
    ~CSelSetGuard();
    CSelSetGuard(const CSelSetGuard&) = delete;
    CSelSetGuard& operator=(const CSelSetGuard&) = delete;

    ads_namep set;
};

// The picked line or arc starts a chain; the chain becomes a closed contour and the path is
// built on it. The pieces are erased (eraseFlag "Y"/"YES", any case) only once the path exists;
// when no path results the temporary contour is erased and the pieces stay. `pathId` stays null
// when no path is made.
void BuildWirePathFromChain(AcDbObjectId pickedId, const CWirePathParams& params, AcDbObjectId& pathId);

// Builds the chain from a line or arc, growing it at its end, then at its start. True with a
// chain of at least 3 vertices (the caller's, in no database, not closed) and `used` holding
// every piece, the start first; false leaves `chain` null and `used` unchanged.
bool LinkEntitiesToPolyline(AcDbObjectId startId, AcDbPolyline*& chain, std::vector<AcDbObjectId>& used);

// Joins one piece that touches the chain at `point` (its vertex 0: at the start, else at the
// end): the first line or arc in selection order, else the first open polyline that ends there.
// True with `newEnd` the far end of the piece and its id added to `used`.
bool ExtendPolylineAtPoint(const AcGePoint3d& point, AcDbPolyline* chain, AcGePoint3d& newEnd,
                           std::vector<AcDbObjectId>& used);

// Bulge of the arc from its start point to its end point, negative when it turns clockwise as
// seen from +Z.
double GetArcBulge(const AcDbArc* arc);
