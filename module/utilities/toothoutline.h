// Tooth outlines.
#pragma once

#include <host/core.h>

// tzk_spop
void LispSPop(const resbuf* args);
