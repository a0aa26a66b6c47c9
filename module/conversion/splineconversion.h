// Splines to polylines of straight segments.
#pragma once

#include <host/core.h>

// The CONVERTSPLINE command.
void CmdConvertSpline();
// tzk_spline
void LispSpline(const resbuf* args);
