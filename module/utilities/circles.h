// Circles through points.
#pragma once

#include <host/core.h>

void LispCirPpr(const resbuf* args);  // tzk_cirppr
void LispCirPtr(const resbuf* args);  // tzk_cirptr
