// The ANSI code page and the multibyte string services that depend on it.
#include <cstring>
#include <string>

#include "host/win.h"
#include "runtime/runtime_internal.h"
#include "win/win_internal.h"

namespace cadhost::internal {
namespace {
// The machine's setting, not the drawing's: a new document keeps it.
unsigned& current() {
    static unsigned page = 1252;
    return page;
}
}  // namespace

unsigned codePage() { return current(); }

bool setCodePage(const std::string& name) {
    static const unsigned kPages[] = {1252, 932, 936, 949, 950};
    for (unsigned page : kPages) {
        if (equalsNoCase(name, "ANSI_" + std::to_string(page))) {
            current() = page;
            return true;
        }
    }
    return false;
}

void resetCodePage() { current() = 1252; }
}  // namespace cadhost::internal

UINT GetACP() { return cadhost::internal::codePage(); }

int _ismbblead(unsigned int c) {
    const unsigned byte = c & 0xFFu;
    switch (cadhost::internal::codePage()) {
    case 932: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950: return byte >= 0x81 && byte <= 0xFE;
    default: return 0;
    }
}

unsigned char* _mbsupr(unsigned char* str) {
    if (str == nullptr) return nullptr;
    for (unsigned char* p = str; *p != '\0'; ++p) {
        if (_ismbblead(*p)) {
            // A lead byte at the very end has no second half: nothing to keep.
            if (p[1] == '\0') break;
            ++p;
        } else if (*p >= 'a' && *p <= 'z') {
            *p = static_cast<unsigned char>(*p - 'a' + 'A');
        }
    }
    return str;
}
