// Automatic wire paths for a whole selection.
#pragma once

#include <host/core.h>

#include <vector>

// tzk_awpath: `pathIds` receives the ids of the new paths in the order built; `asSet` is true when
// the caller asked for all of them as one selection set.
void LispAwPath(const resbuf* args, std::vector<AcDbObjectId>& pathIds, bool& asSet);
