// The steps behind tzk_adir and tzk_arpoil, open to the tests.
#pragma once

#include <host/core.h>

#include "host/mfc.h"

class AcDbPolyline;

// An old-style 2-D polyline becomes a lightweight one under the same id (and handle); true when
// it did. Anything else, or a polyline that cannot be converted, is left as it was.
bool ConvertToLightweightPolyline(AcDbObjectId id);

// One path of tzk_arpoil: mode "A" adds the oil-hole notch, "R" takes it out, "P" replaces the
// path by its plain contour (or a circle) with the start hole at the threading point.
void EditOilHole(AcDbObjectId pathId, const CString& mode, double height, double width, double holeRadius);

// Cuts the notch at the entry of a path held open for write; true when it was cut. Nothing is
// changed for a corner entry, unequal entry arcs, or sizes that do not fit (w <= 0, h < 0.0001,
// w >= 2R, a chord end beyond its segment).
bool AddOilHole(AcDbPolyline* path, double height, double width);
// Takes the notch out again; true when it did. A path whose notch arcs are not two halves of one
// arc, or whose straight notch cannot be closed by the lead-in line, is left as it was.
bool RemoveOilHole(AcDbPolyline* path);

// "P": the path replaced by its closed contour, or by a circle when the contour is one, and the
// start hole drawn at the threading point. A claimed notch that the geometry does not show asks
// the Yes/No question; No leaves everything as it was.
void CheckShowOilHole(AcDbObjectId pathId, bool oilFlag, double holeRadius);

// True when the angles are less than a quarter turn apart, the shorter way round.
bool IsWithinQuarterTurn(double a, double b);

// Releases a host-allocated text when it is set; text is null afterwards.
void FreeAcutString(char*& text);
