// Extension modules, the resource chain and the current resource handle.
#include <algorithm>
#include <vector>

#include "host/mfc.h"
#include "host/session.h"
#include "mfc/dialog_internal.h"
#include "runtime/runtime_internal.h"

namespace {
// The chain holds its entries oldest first, in order of construction. A null resource means that
// none was set and the host's own handle applies.
struct MfcState {
    std::vector<CDynLinkLibrary*> chain;
    HINSTANCE resource = nullptr;
    bool failNextInit = false;
    long uiInits = 0;
};
MfcState& state() {
    static auto* s = new MfcState;
    return *s;
}
}  // namespace

namespace cadhost {
void failNextExtensionModuleInit(bool fail) { state().failNextInit = fail; }
long initAcUiCount() { return state().uiInits; }
int resourceChainLength() { return static_cast<int>(state().chain.size()); }

namespace internal {
// Finds the module that contains this very function and keeps the answer for later calls.
HINSTANCE hostInstance() {
    static HINSTANCE self = cadhostModuleHandleFromAddress(reinterpret_cast<const void*>(&hostInstance));
    return self;
}
// Entries are collected first because each destructor erases from the chain, which would upset a
// loop running over it. They are deleted here, so they must come from new and not be deleted again
// by the module.
void dropResourceChainOf(HINSTANCE module) {
    if (module == nullptr) return;
    std::vector<CDynLinkLibrary*> doomed;
    for (CDynLinkLibrary* d : state().chain)
        if (d->m_hModule == module) doomed.push_back(d);
    for (CDynLinkLibrary* d : doomed) delete d;   // the destructor unlinks it
    if (state().resource == module) state().resource = nullptr;
}
std::vector<HINSTANCE> resourceChainHandles() {
    std::vector<HINSTANCE> handles;
    for (const CDynLinkLibrary* d : state().chain) handles.push_back(d->m_hResource);
    return handles;
}
// Each delete shortens the chain through the destructor, which is what ends the loop.
void resetMfc() {
    MfcState& s = state();
    while (!s.chain.empty()) delete s.chain.back();
    s.resource = nullptr;
    s.failNextInit = false;
    s.uiInits = 0;
}
}  // namespace internal
}  // namespace cadhost

// The requested failure is used up by one call, even one with a null instance. On failure the
// module structure is left untouched.
BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& module, HMODULE instance) {
    if (state().failNextInit) {
        state().failNextInit = false;
        return FALSE;
    }
    if (instance == nullptr) return FALSE;
    module.bInitialized = TRUE;
    module.hModule = instance;
    module.hResource = instance;
    return TRUE;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& module, BOOL /*all*/) {
    cadhost::internal::dropResourceChainOf(module.hModule);
    module.bInitialized = FALSE;
}

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& module, BOOL system)
    : m_hModule(module.hModule), m_hResource(module.hResource), m_bSystem(system) {
    state().chain.push_back(this);
}

CDynLinkLibrary::CDynLinkLibrary(HINSTANCE module, HINSTANCE resource)
    : m_hModule(module), m_hResource(resource), m_bSystem(FALSE) {
    state().chain.push_back(this);
}

CDynLinkLibrary::~CDynLinkLibrary() { std::erase(state().chain, this); }

HINSTANCE AfxGetResourceHandle() {
    return state().resource ? state().resource : cadhost::internal::hostInstance();
}

void AfxSetResourceHandle(HINSTANCE resource) { state().resource = resource; }

HINSTANCE AfxGetInstanceHandle() { return cadhost::internal::hostInstance(); }

// Remembers the effective handle: if none was set, that is the host's, and the destructor then
// sets it explicitly. Overrides must end in reverse order of creation, or an older handle comes
// back too early. A null argument changes nothing.
CAcModuleResourceOverride::CAcModuleResourceOverride(HINSTANCE resource) : mPrevious(AfxGetResourceHandle()) {
    if (resource != nullptr) AfxSetResourceHandle(resource);
}

CAcModuleResourceOverride::~CAcModuleResourceOverride() { AfxSetResourceHandle(mPrevious); }

void InitAcUiDLL() { ++state().uiInits; }
