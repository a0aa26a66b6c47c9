// libFuzzer target for the DXF reader: any bytes either load or are refused with a line inside
// the input; whatever loads is written in both formats and must read back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/database.h"
#include "host/dxf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    AcDbDatabase db(false);
    cadhost::DxfError err;
    if (!cadhost::loadDxfFromMemory(text, "fuzz.dxf", db, err)) {
        std::size_t lines = 1;
        for (char c : text) lines += c == '\n';
        if (err.line < 1 || static_cast<std::size_t>(err.line) > lines || err.message.empty()) {
            std::fprintf(stderr, "bad refusal: %s\n", err.text().c_str());
            std::abort();
        }
        return 0;
    }
    for (cadhost::DxfVersion v : {cadhost::DxfVersion::R2000, cadhost::DxfVersion::R12}) {
        const std::string written = cadhost::dxfText(db, v);
        AcDbDatabase back(false);
        if (!cadhost::loadDxfFromMemory(written, "written.dxf", back, err)) {
            std::fprintf(stderr, "our own output does not read back: %s\n", err.text().c_str());
            std::abort();
        }
    }
    return 0;
}
