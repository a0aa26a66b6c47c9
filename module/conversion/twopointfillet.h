// Fillet of the entities found at two points: two lines or arcs through the host's FILLET, one
// polyline trimmed and rounded in place, or a line (or arc) and a polyline joined and rounded.
// Everything happens inside one transaction of the current document, aborted on failure.
#pragma once

#include <host/core.h>

#include "host/database.h"
#include "host/geometry.h"

class AcTransactionManager;

struct CTwoPrArgs {
    AcGePoint3d firstPoint{0.0, 0.0, 0.0};
    AcGePoint3d secondPoint{0.0, 0.0, 0.0};
    double radius = 0.0;
};

// Starts a transaction of the current document; the destructor aborts it unless End or Abort
// ran, so an exception between the two leaves the drawing as it was.
class CTransactionGuard {
public:
    CTransactionGuard();
    ~CTransactionGuard();
    CTransactionGuard(const CTransactionGuard&) = delete;
    CTransactionGuard& operator=(const CTransactionGuard&) = delete;

    void End();
    void Abort();

private:
    AcTransactionManager* m_manager = nullptr;
    bool m_committed = false;  // ended or aborted: nothing left to undo here
};

// tzk_2pr
void LispTwoPr(const resbuf* args);

void FilletByTwoPoints(const CTwoPrArgs& args);

// Brings the segments under the two points of one polyline together at their corner and rounds
// it. same: both points were picked on this polyline (false for one joined from two). True when
// the corner was rounded; cornerMade (when given) tells whether the corner itself was made, so a
// caller can keep a sharp corner when only the rounding was left out. On false the polyline may
// have been changed: the caller aborts its transaction.
bool FilletPolylineAtPoints(AcDbObjectId id, const CTwoPrArgs& args, bool same, bool* cornerMade = nullptr);
