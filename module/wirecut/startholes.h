// Start holes of wire paths: tzk_wcpw chooses a drill diameter per contour and reports the
// threading points by diameter in "#bdia"; tzk_wcirbox counts the contours each diameter fits
// in "#pcs".
#pragma once

#include <host/core.h>

#include <vector>

class AcDbPolyline;

// tzk_wcpw: ss offCentreDia arcPenalty minSegment drawFlag direction side unused layer leadLength
// oilWidth oilHeight clearanceRadius cutInFraction minLongestLine cornerClearance clearance d1
// [d2 ...]. `ids` receives the hole circles drawn, `asSet` is always false; the handler drops
// both. No list, or a first item that is neither a selection set nor an entity name, does
// nothing silently; any other refusal prints "\n Parameters error!" and changes nothing. The
// selection set is freed on every way out, the caller's own included.
void LispWcpw(const resbuf* args, std::vector<AcDbObjectId>& ids, bool& asSet);

// tzk_wcirbox: ss ("d1" "d2" ...). `ss` always holds a valid selection set on return (empty when
// the call stops early): the curves that hold none of the diameters. A set made from an entity
// name is freed; the caller's own is kept.
void LispWCirBox(const resbuf* args, ads_name ss);

// True when a circle of diameter D fits inside the closed polyline somewhere along the inward
// normals of its segments. A diameter that is not finite or is negative fits nothing.
bool CircleFitsInPolyline(const AcDbPolyline* polyline, double diameter);
