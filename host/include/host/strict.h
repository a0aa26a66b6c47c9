// The strict host's fault counter. Anything the stand-in notices that a real host would let pass
// silently (an object left open, a double write open, a change to a closed object) is counted here
// and printed on stderr as "cadhost: strict: <what>"; tests assert the count stays 0.
#pragma once

#include <string>

#include "host/core.h"

namespace cadhost {
CADHOST_API int strictFaults();
CADHOST_API void addStrictFault(const std::string& what);
CADHOST_API void resetStrictFaults();
// The text of every fault since the last reset, oldest first (for test diagnostics).
CADHOST_API std::string strictFaultLog();
}  // namespace cadhost
