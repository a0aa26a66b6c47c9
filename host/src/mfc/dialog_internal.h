// Shared between the host's dialogs, GDI objects and the rest of the host; not part of the
// interface.
#pragma once

#include <string>
#include <vector>

#include "host/win.h"

namespace cadhost::internal {
// The resource handles of the resource chain, oldest first.
std::vector<HINSTANCE> resourceChainHandles();

// GDI objects made during the outermost call and still alive; each counted once.
int takeLeakedGdiObjects();
bool isLiveBitmap(HBITMAP bitmap);
// A picture control starts (+1) or stops (-1) showing the bitmap.
void countBitmapShown(HBITMAP bitmap, int change);
}  // namespace cadhost::internal
