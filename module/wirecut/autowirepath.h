// Automatic wire paths for a whole selection: every closed polyline and every circle above a
// diameter gets its path, the threading point taken from a POINT or small CIRCLE marker drawn
// inside the contour or chosen by the threading-point finder.
#pragma once

#include <host/core.h>

#include <vector>

#include "wirecut/wirepathparams.h"

// tzk_awpath: `pathIds` receives the ids of the new paths in the order built; `asSet` is true when
// the caller asked for all of them as one selection set ("M", any case). Arguments: ss kind kinds
// startAngle offCentreDia minContourDia arcCount arcPenalty minSegment markerFlag mode direction
// side unused layer eraseFlag leadLength [oilWidth oilHeight clearanceRadius cutInFraction
// minLongestLine cornerClearance]. No list, or a first item that is neither a selection set nor
// an entity name, does nothing silently; any other refusal prints "\n Parameters error!" and
// makes nothing. The selection set is freed on every way out, the caller's own included.
void LispAwPath(const resbuf* args, std::vector<AcDbObjectId>& pathIds, bool& asSet);

// Items 2 to 23 into the record (its presets first: every field the caller leaves out keeps
// them, minLongestLine 0.0); `asSet` from item 2. False on a missing or mistyped required item,
// an unusable number at any position, a negative lead length, an oil size below 0 with an oil
// hole, or a side other than "I"/"O". `rb` is item 2.
bool ReadAwPathArguments(const resbuf* rb, CWirePathParamsEx& params, bool& asSet);

// Each member of the set that the host names goes to the polylines when it opens as a
// lightweight polyline, else to the circles as a circle, else to the points as a point; the
// rest is skipped. Selection order is kept; the outputs are appended to.
void SplitSelectionByType(const ads_name ss, std::vector<AcDbObjectId>& polylines, std::vector<AcDbObjectId>& circles,
                          std::vector<AcDbObjectId>& points);

// Largest radius first; among equal radii the later one in the list comes first. Ids that do not
// open as circles are dropped.
void SortCirclesByRadius(std::vector<AcDbObjectId>& ids);

// The two passes. The marker lists are read and changed as the passes go (markers found in the
// drawing appended, used ones and their duplicates removed with "Y"); the id of every new path is
// appended to `pathIds`. A contour that does not open or gets no path is skipped silently. With
// markerFlag "Y" a marker and its duplicates are erased only once their contour's path exists.
void AutoWirePathPolylines(const std::vector<AcDbObjectId>& polylines, std::vector<AcDbObjectId>& circles,
                           std::vector<AcDbObjectId>& points, const CWirePathParamsEx& params,
                           std::vector<AcDbObjectId>& pathIds);
void AutoWirePathCircles(std::vector<AcDbObjectId>& circles, std::vector<AcDbObjectId>& points,
                         const CWirePathParamsEx& params, std::vector<AcDbObjectId>& pathIds);
