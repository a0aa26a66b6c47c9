// Loaded applications: load and refusal, the messages of acrxEntryPoint, unload, and the
// records the dynamic linker reads.
#include <dlfcn.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/editor_internal.h"
#include "host/mfc.h"
#include "host/runtime.h"
#include "host/session.h"
#include "runtime/runtime_internal.h"
#include "win/win_internal.h"

namespace cadhost {

// Loads plug-ins as shared libraries, runs their entry points and takes them out again. A load
// resolves the exported symbols, checks the API version and lets DllMain attach before the record
// joins the list of live applications. Calls through sendAppMessage and callEntryPoint put the
// application on a stack while its code runs, which is how currentApplication knows who is being
// served. Unloading sends no message of its own, so a plug-in that should see kUnloadAppMsg must
// get it through sendAppMessage first.
struct Application {
    std::string path;
    void* handle = nullptr;   // dlopen handle; null for an attached in-process application
    EntryPointFn entry = nullptr;
    DllMainFn dllMain = nullptr;
    HINSTANCE instance = nullptr;
    bool locked = true;
    bool mdiAware = false;
};

namespace {
// Owns the records: loading and attaching add them, and unloadApplication is where they are
// deleted.
std::vector<Application*>& applications() {
    static auto* apps = new std::vector<Application*>;
    return *apps;
}
// The innermost call is at the back, so a plug-in call made during another one restores the outer
// application when it returns.
std::vector<Application*>& serving() {
    static auto* stack = new std::vector<Application*>;
    return *stack;
}
// Compares addresses without reading through `appId`, so an id whose record is already deleted can
// still be tested.
Application* find(const void* appId) {
    for (Application* a : applications())
        if (a == appId) return a;
    return nullptr;
}

// What the module left in the host when it goes: string table, dialog templates, resource chain
// entries.
void forgetModule(HINSTANCE instance) {
    if (instance == nullptr) return;
    cadhostUnregisterStringTable(instance);
    cadhostUnregisterDialogTemplates(instance);
    internal::dropResourceChainOf(instance);
}
}  // namespace

namespace internal {
Application* currentApplication() { return serving().empty() ? nullptr : serving().back(); }
void pushApplication(Application* app) { serving().push_back(app); }
void popApplication() {
    // An extra pop on an empty stack does nothing.
    if (!serving().empty()) serving().pop_back();
}
bool isLoadedApplication(const void* appId) { return find(appId) != nullptr; }
void setApplicationLocked(void* appId, bool locked) {
    // An unknown id is ignored without a message.
    if (Application* a = find(appId)) a->locked = locked;
}
void setApplicationMdiAware(void* appId, bool aware) {
    if (Application* a = find(appId)) a->mdiAware = aware;
}
// For /opt/x/tool.ext.so the names tool.ext.so, tool and the full path all match, in any letter
// case. The first match in load order decides, and an unknown name counts as not locked.
bool applicationLockedByName(const char* name) {
    for (Application* a : applications()) {
        // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
        // the base.
        std::string base = a->path.substr(a->path.find_last_of('/') + 1);
        const std::string stem = base.substr(0, base.find('.'));
        if (equalsNoCase(base, name) || equalsNoCase(stem, name) || equalsNoCase(a->path, name))
            return a->locked;
    }
    return false;
}
}  // namespace internal

// Returns null with `error` filled, or the record with `error` empty. The entry point is not
// called here.
Application* loadApplication(const std::string& path, std::string& error) {
    error.clear();
    // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a later call;
    // RTLD_LOCAL keeps the equally named exports of several plug-ins apart.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        error = "cadhost: " + path + ": cannot load the plug-in: " + (why ? why : "unknown error");
        return nullptr;
    }
    auto entry = reinterpret_cast<EntryPointFn>(dlsym(handle, "acrxEntryPoint"));
    auto version = reinterpret_cast<ApiVersionFn>(dlsym(handle, "acrxGetApiVersion"));
    auto dllMain = reinterpret_cast<DllMainFn>(dlsym(handle, "DllMain"));
    HINSTANCE instance = entry ? cadhostModuleHandleFromAddress(reinterpret_cast<const void*>(entry)) : nullptr;
    auto refuse = [&](const std::string& why) -> Application* {
        error = "cadhost: " + path + ": " + why;
        // Static constructors run inside dlopen and may already have registered something, so that
        // is dropped while the module is still mapped.
        forgetModule(instance);
        dlclose(handle);
        return nullptr;
    };
    if (entry == nullptr) return refuse("not a plug-in (it exports no acrxEntryPoint)");
    if (version == nullptr) return refuse("the plug-in exports no acrxGetApiVersion");
    // Checked before DllMain, so a plug-in built for another API version never gets to attach.
    const int v = version();
    if (v != ACRX_API_VERSION)
        return refuse("plug-in API version " + std::to_string(v) + " is not supported (expected " +
                      std::to_string(ACRX_API_VERSION) + ")");
    if (dllMain != nullptr && dllMain(instance, DLL_PROCESS_ATTACH, nullptr) == FALSE) {
        // A refused attach still gets its detach, which must happen before refuse() closes the
        // library.
        dllMain(instance, DLL_PROCESS_DETACH, nullptr);
        return refuse("DllMain refused to attach");
    }
    auto* app = new Application;
    app->path = path;
    app->handle = handle;
    app->entry = entry;
    app->dllMain = dllMain;
    app->instance = instance;
    // Joins the list only after a successful attach; while DllMain runs, isLoadedApplication is
    // still false for it.
    applications().push_back(app);
    return app;
}

// For code already in the process: `handle` stays null, which later tells unloadApplication not to
// close a library. Failure is a null result without a text.
Application* attachApplication(EntryPointFn entry, DllMainFn dllMain, HINSTANCE instance) {
    if (entry == nullptr) return nullptr;
    if (dllMain != nullptr && dllMain(instance, DLL_PROCESS_ATTACH, nullptr) == FALSE) {
        dllMain(instance, DLL_PROCESS_DETACH, nullptr);
        internal::dropResourceChainOf(instance);
        return nullptr;
    }
    auto* app = new Application;
    app->path = "(attached)";
    app->entry = entry;
    app->dllMain = dllMain;
    app->instance = instance;
    applications().push_back(app);
    return app;
}

int sendAppMessage(Application* app, int msg) {
    // The list check keeps a message from reaching an application that has been unloaded.
    if (app == nullptr || find(app) == nullptr) return AcRx::kRetError;
    internal::enterCall();
    internal::pushApplication(app);
    // The record's own address is passed as the argument, the same id that isLoadedApplication and
    // setApplicationLocked look up.
    const int answer = internal::callIntoPlugin("message " + std::to_string(msg), AcRx::kRetError,
                                                [&] { return app->entry(msg, app); });
    internal::popApplication();
    internal::leaveCall("message " + std::to_string(msg));
    // The application is still loaded at this point; taking it out is a separate call to
    // unloadApplication.
    if (msg == AcRx::kUnloadAppMsg) internal::checkThreadsAfterUnload(app);
    return answer;
}

void unloadApplication(Application* app) {
    if (app == nullptr || find(app) == nullptr) return;
    // Detach comes first, while the module's commands and functions are still registered and its
    // code is mapped.
    if (app->dllMain != nullptr) app->dllMain(app->instance, DLL_PROCESS_DETACH, nullptr);
    // Nothing may call into the module once it is gone.
    internal::dropFiltersOf(app, app->instance, app->path);
    internal::removeCommandsOf(app);
    internal::removeLispFunctionsOf(app);
    // From here find() rejects the application. The shrinking list is also what ends the loop of
    // unloadAllApplications, which takes the last loaded first.
    std::erase(applications(), app);
    if (app->handle != nullptr) {
        // The host's entries for the module go before dlclose unmaps it.
        forgetModule(app->instance);
        dlclose(app->handle);
    } else {
        // An attached module stays in the process, so its string table and dialog templates are
        // left registered.
        internal::dropResourceChainOf(app->instance);
    }
    delete app;
}

// Records start out locked, so this is false until the lock is explicitly taken off; null gives
// false as well.
bool applicationUnlocked(const Application* app) { return app != nullptr && !app->locked; }
bool applicationMdiAware(const Application* app) { return app != nullptr && app->mdiAware; }
HINSTANCE applicationInstance(const Application* app) { return app ? app->instance : nullptr; }

namespace internal {
// For resetSession: every application goes.
void unloadAllApplications() {
    while (!applications().empty()) unloadApplication(applications().back());
}
// Dispatch of a call to the application that defined the function.
int callEntryPoint(Application* app, int msg) {
    // Fails with RTERROR, not the kRetError of sendAppMessage, and calls the entry point directly
    // without enterCall, leaveCall or callIntoPlugin.
    if (app == nullptr || find(app) == nullptr) return RTERROR;
    pushApplication(app);
    const int answer = app->entry(msg, app);
    popApplication();
    return answer;
}
}  // namespace internal
}  // namespace cadhost
