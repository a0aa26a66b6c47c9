// The pieces of tzk_xyaxis, open to the unit tests.
#pragma once

#include <vector>

#include <host/dbentity.h>
#include <host/geometry.h>

// X mode groups by x and takes the point nearest the base in y; Y mode the other way about.
enum class AxisMode { kX, kY };

// Appends the key points of one entity: centres, ends, vertices, insertion points and the sharp
// corners that small fillet arcs of a polyline replace.
void CollectKeyPoints(const AcDbEntity* entity, std::vector<AcGePoint3d>& points);
// Keeps the points inside the window (two corners, else no window) and sorts them along the axis;
// points within 0.001 keep their order.
void FilterAndSortByAxis(std::vector<AcGePoint3d>& points, AxisMode mode, const std::vector<AcGePoint3d>& window);
// Appends where the two probe edges of the extents meet each boundary entity (a probe meeting
// one nowhere adds its own ends).
void AddLinePoints(const std::vector<AcDbObjectId>& boundary, AxisMode mode, const AcDbExtents& extents,
                   std::vector<AcGePoint3d>& points);
// One point per coordinate group of the sorted points: the one nearest the base.
void KeepNearestPerCoordinate(const std::vector<AcGePoint3d>& sorted, AxisMode mode, double base,
                              std::vector<AcGePoint3d>& result);
