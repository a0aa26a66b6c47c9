// Fillet of the entities found at two points.
#pragma once

#include <host/core.h>

// tzk_2pr
void LispTwoPr(const resbuf* args);
