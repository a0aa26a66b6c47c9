// Wire paths from picked contours: tzk_wpath, the circle routes, the direction tag of an
// existing path and the zoom guard around the chain step.
#pragma once

#include <host/core.h>

#include "wirecut/wirepathparams.h"

// tzk_wpath: builds one wire path; `pathId` receives its id, or stays null when none is made.
// Arguments: threadPoint cutInPoint mode direction side shiftEntry moveThreadPoint layer
// eraseFlag leadLength [oilWidth oilHeight entryFraction arcLeadFlag]. A missing, mistyped or
// unusable required item, or an unusable number anywhere, prints "\n Parameters error!" and
// makes nothing.
void LispWPath(const resbuf* args, AcDbObjectId& pathId);

// The circle as a temporary two-arc contour, its path built and the quarter arc merged into the
// entry arc; tagged "WIRDIR" with the diameter (and "WIROIL" for oil-hole modes). A circle that
// yields no path leaves nothing behind. The caller's record is not changed.
void MakeCircleWirePath(AcDbObjectId circleId, const CWirePathParams& params, AcDbObjectId& pathId);

// The same with circleArcCount choosing the temporary contour: 0 two arcs (merged as above);
// 1, 2, 3, 4 give 3, 4, 6, 8 arcs (no merge); any other value 3. The temporary contour takes the
// circle's layer.
void MakeCircleWirePathArcs(AcDbObjectId circleId, const CWirePathParamsEx& params, AcDbObjectId& pathId);

// Tags a path with a lead-in that has no "WIRDIR" yet with its loop's orientation and the
// marker "NOCUTOPEN". True when the path carries "WIRDIR" afterwards; false for anything that is
// not such a path, an undecided orientation, or a failed write.
bool SetWirePathDirection(AcDbObjectId id);

// Zooms to the drawing's extents while it lives ("ZOOM" "E"), back to the previous view when it
// goes ("ZOOM" "P"); each followed by a graphics flush and a full redraw.
class CZoomExtentsGuard {
public:
    CZoomExtentsGuard();
    ~CZoomExtentsGuard();
    CZoomExtentsGuard(const CZoomExtentsGuard&) = delete;
    CZoomExtentsGuard& operator=(const CZoomExtentsGuard&) = delete;
};
