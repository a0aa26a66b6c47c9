// The argument walk of tzk_pstr, open to tests.
#pragma once

#include <host/core.h>

#include "wirecut/cornerparams.h"

// Positions 2 to 23 of tzk_pstr (items starts at position 2) into params, with the defaults of
// the optional positions and the four strings upper-cased. False is the parameter error: a
// required item missing or of another type, or any number not finite or beyond 1e12 (a relief
// mode beyond 32 bits). A relief mode outside 0 .. 5 reads as 0.
bool ReadPStrArguments(const resbuf* items, CPStrParams& params);
