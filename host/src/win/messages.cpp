// Window-message filters: registration, the host's dispatch through them, and their removal
// when the application that registered them goes.
#include <cstdint>
#include <string>
#include <vector>

#include "editor/editor_internal.h"
#include "host/editor.h"
#include "host/session.h"
#include "host/strict.h"
#include "runtime/runtime_internal.h"
#include "win/win_internal.h"

namespace cadhost {
namespace {
struct Filter {
    AcedFilterWinMsgFn fn = nullptr;
    Application* owner = nullptr;   // the application being served when it registered
    std::uint64_t serial = 0;       // tells a filter removed and registered again from the first
};

struct FilterState {
    std::vector<Filter> filters;   // registration order
    std::uint64_t nextSerial = 1;
    bool failNext = false;
};

FilterState& state() {
    static auto* s = new FilterState;
    return *s;
}

bool stillRegistered(const Filter& f) {
    for (const Filter& g : state().filters)
        if (g.serial == f.serial) return true;
    return false;
}
}  // namespace

namespace internal {
void dropFiltersOf(Application* app, HINSTANCE instance, const std::string& appName) {
    auto& filters = state().filters;
    for (auto it = filters.begin(); it != filters.end();) {
        // A filter registered outside any message belongs to the module its code lives in.
        const bool ours = it->owner == app ||
                          (it->owner == nullptr && instance != nullptr &&
                           cadhostModuleHandleFromAddress(reinterpret_cast<const void*>(it->fn)) == instance);
        if (!ours) {
            ++it;
            continue;
        }
        addStrictFault("window-message filter still registered when " + appName +
                       " was unloaded (the host removed it)");
        it = filters.erase(it);
    }
}

void resetWindowMessages() {
    state().filters.clear();
    state().failNext = false;
}
}  // namespace internal

void failNextFilterRegistration(bool fail) { state().failNext = fail; }

int registeredFilterCount() { return static_cast<int>(state().filters.size()); }

bool dispatchWindowMessage(UINT message, WPARAM wParam) {
    if (state().filters.empty()) return false;
    // Filters may register or remove filters while they run: this message goes through the ones
    // registered when it arrived that are still registered when their turn comes.
    const std::vector<Filter> snapshot = state().filters;
    const std::string what = "window message " + std::to_string(message);
    bool consumed = false;
    internal::enterCall();
    for (const Filter& f : snapshot) {
        if (!stillRegistered(f)) continue;
        MSG msg;
        msg.message = message;
        msg.wParam = wParam;
        if (f.owner != nullptr) internal::pushApplication(f.owner);
        const int answer = internal::callIntoPlugin(what, FALSE, [&] { return f.fn(&msg); });
        if (f.owner != nullptr) internal::popApplication();
        if (answer != FALSE) {
            consumed = true;
            break;
        }
    }
    internal::leaveCall(what);
    return consumed;
}
}  // namespace cadhost

bool acedRegisterFilterWinMsg(const AcedFilterWinMsgFn pfn) {
    auto& s = cadhost::state();
    if (s.failNext) {
        s.failNext = false;
        return false;
    }
    if (pfn == nullptr) return false;
    for (const cadhost::Filter& f : s.filters)
        if (f.fn == pfn) return false;
    s.filters.push_back({pfn, cadhost::internal::currentApplication(), s.nextSerial++});
    return true;
}

bool acedRemoveFilterWinMsg(const AcedFilterWinMsgFn pfn) {
    if (pfn == nullptr) return false;
    auto& filters = cadhost::state().filters;
    for (auto it = filters.begin(); it != filters.end(); ++it) {
        if (it->fn == pfn) {
            filters.erase(it);
            return true;
        }
    }
    return false;
}
