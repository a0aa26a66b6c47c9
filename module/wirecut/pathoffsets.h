// Path offsets.
#pragma once

#include <host/core.h>

// tzk_op_offset: `offsetId` receives the new polyline's id, or stays null.
void LispOpOffset(const resbuf* args, AcDbObjectId& offsetId);
// tzk_poffset: offsets a path in place.
void LispPOffset(const resbuf* args);
