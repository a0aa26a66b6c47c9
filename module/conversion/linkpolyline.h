// Joining touching lines and arcs into polylines.
#pragma once

#include <host/core.h>

// The LINKPOLYLINE command.
void CmdLinkPolyline();
// tzk_linkpolyline
void LispLinkPolyline(const resbuf* args);
