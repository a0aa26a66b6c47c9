// Point lists along an axis.
#pragma once

#include <host/core.h>

// tzk_xyaxis: fills `result` with a new list that the caller releases (null when there is nothing).
void LispXyAxis(const resbuf* args, resbuf*& result);
