// Draws a database's model space as SVG: lines, arcs (as SVG arcs), circles, lightweight and
// 2-D/3-D polylines (bulges as arc segments), points, ellipses, splines (evaluated points),
// text and block references. Stroke colour from the entity's colour or its layer's; entities on
// layers that are off or frozen are left out. Y points up in the drawing and down in SVG, so y is
// flipped; the view box is the drawing's extents with a margin. Wire paths (lightweight polylines
// with "WIRDIR" data) are drawn last, over their contours, with arrowheads in their direction of
// travel, their threading point and their oil hole marked.
#pragma once

#include <string>

#include "host/core.h"

class AcDbDatabase;

namespace cadhost {

// The SVG document of the database's model space.
CADHOST_API std::string drawSvg(AcDbDatabase* db);
// Writes it to `path` through a temporary file in the same folder, then renames it; false with
// a message (the previous file untouched).
CADHOST_API bool writeSvg(AcDbDatabase* db, const std::string& path, std::string& error);
// "#RRGGBB" of an ACI colour (1..255) on the dark drawing background; 7 is white.
CADHOST_API std::string aciColour(int index);

}  // namespace cadhost
