// Module handles (load base addresses) and the modules' string tables.
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "host/win.h"

namespace {
struct Tables {
    std::mutex mutex;
    std::map<HINSTANCE, std::map<UINT, std::string>> byModule;
};
Tables& tables() {
    static auto* t = new Tables;   // modules register from static initialisers
    return *t;
}
}  // namespace

void cadhostRegisterStringTable(HINSTANCE module, const CadhostStringResource* table, int count) {
    if (module == nullptr || table == nullptr) return;
    Tables& t = tables();
    std::lock_guard lock(t.mutex);
    auto& strings = t.byModule[module];
    // A null text is skipped, and an id registered twice for a module keeps the later text.
    for (int i = 0; i < count; ++i)
        if (table[i].text != nullptr) strings[table[i].id] = table[i].text;
}

void cadhostUnregisterStringTable(HINSTANCE module) {
    Tables& t = tables();
    std::lock_guard lock(t.mutex);
    t.byModule.erase(module);
}

HINSTANCE cadhostModuleHandleFromAddress(const void* address) {
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0) return nullptr;
    // dladdr gives the load base of the library that holds the address, so any address within one
    // module leads to the same handle.
    return static_cast<HINSTANCE>(info.dli_fbase);
}

int LoadStringA(HINSTANCE instance, UINT id, char* buffer, int size) {
    if (buffer == nullptr || size < 1) return 0;
    // Cleared before the lookup, so an unknown module or id leaves an empty string as well as
    // answering 0.
    buffer[0] = '\0';
    Tables& t = tables();
    std::lock_guard lock(t.mutex);
    auto m = t.byModule.find(instance);
    if (m == t.byModule.end()) return 0;
    auto s = m->second.find(id);
    if (s == m->second.end()) return 0;
    // size counts the terminator, so a longer text is cut: "hello" with size 4 is stored as "hel"
    // and answers 3.
    const std::size_t n = std::min(s->second.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, s->second.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}
