// libFuzzer target for the console's reader and evaluator: any bytes run as a script on a small
// drawing either evaluate or end in "; error: ...", and leave the host as they found it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "lisp_console_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const kvfuzz::Outcome out = kvfuzz::runScript(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!out.broken.empty()) {
        std::fprintf(stderr, "console broke a rule: %s\n", out.broken.c_str());
        std::abort();
    }
    return 0;
}
