// For the strict host's end-of-call checks; not part of the interface.
#pragma once

namespace cadhost::internal {
// Registry keys opened during the call that has just ended and still open; each counted once.
int takeLeakedRegistryKeys();
}  // namespace cadhost::internal
