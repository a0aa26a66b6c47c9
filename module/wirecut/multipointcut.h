// Multi-point cuts.
#pragma once

#include <host/core.h>

// tzk_4line
void LispFourLine(const resbuf* args);
