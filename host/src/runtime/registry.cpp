// The system registry with the dynamic linker and the command stack.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/runtime.h"
#include "host/session.h"
#include "runtime/runtime_internal.h"

using cadhost::internal::equalsNoCase;
using cadhost::internal::upper;

ACRX_DEFINE_MEMBERS(AcRxDictionary, AcRxObject)
ACRX_DEFINE_MEMBERS(AcRxDynamicLinker, AcRxObject)
ACRX_DEFINE_MEMBERS(AcEdCommand, AcRxObject)
ACRX_DEFINE_MEMBERS(AcEdCommandStack, AcRxObject)

struct AcRxDictionary::Impl {
    // The map owns its objects. An entry may hold a null object: at() then answers as for a
    // missing key, while numEntries() still counts it. Keys are compared with case, unlike the
    // command names further down.
    std::map<std::string, std::unique_ptr<AcRxObject>> entries;
};

AcRxDictionary::~AcRxDictionary() { delete mImpl; }

// The returned pointer is borrowed; the dictionary goes on owning the object.
AcRxObject* AcRxDictionary::at(const char* key) const {
    if (mImpl == nullptr || key == nullptr) return nullptr;
    auto it = mImpl->entries.find(key);
    return it == mImpl->entries.end() ? nullptr : it->second.get();
}

// Takes ownership of the object and gives the one it replaces back to the caller, who must then
// delete it. A null key is refused before ownership passes, so the caller keeps the object in that
// case. The first call creates the Impl, which is why at() and numEntries() allow for a null
// mImpl.
AcRxObject* AcRxDictionary::atPut(const char* key, AcRxObject* object) {
    if (key == nullptr) return nullptr;
    if (mImpl == nullptr) mImpl = new Impl;
    auto& slot = mImpl->entries[key];
    // release() has to come before reset(): resetting a slot that still held the old object would
    // delete it and leave the returned pointer dangling.
    AcRxObject* previous = slot.release();
    slot.reset(object);
    return previous;
}

int AcRxDictionary::numEntries() const { return mImpl ? static_cast<int>(mImpl->entries.size()) : 0; }

// The static is initialised by a lambda, so both services are registered once, on the first call,
// and other threads making a first call wait until the entries are in.
AcRxDictionary* acrxSysRegistry() {
    // Never destroyed: plug-ins may still look things up from their static destructors.
    static AcRxDictionary* registry = [] {
        auto* dict = new AcRxDictionary;
        dict->atPut(ACRX_DYNAMIC_LINKER, new AcRxDynamicLinker);
        dict->atPut(ACRX_COMMAND_DOCK, new AcEdCommandStack);
        return dict;
    }();
    return registry;
}

// ---------------------------------------------------------------------------------------------
bool AcRxDynamicLinker::unlockApplication(void* appId) const {
    // The opaque handle is matched against the loaded applications before it is used, so an
    // unknown one is answered here and does not reach the setter. The other methods that take an
    // appId keep this order.
    if (!cadhost::internal::isLoadedApplication(appId)) return false;
    cadhost::internal::setApplicationLocked(appId, false);
    return true;
}

bool AcRxDynamicLinker::lockApplication(void* appId) const {
    if (!cadhost::internal::isLoadedApplication(appId)) return false;
    cadhost::internal::setApplicationLocked(appId, true);
    return true;
}

bool AcRxDynamicLinker::isApplicationLocked(const char* appName) const {
    return appName != nullptr && cadhost::internal::applicationLockedByName(appName);
}

Acad::ErrorStatus AcRxDynamicLinker::registerAppMDIAware(void* appId) const {
    if (!cadhost::internal::isLoadedApplication(appId)) return Acad::eInvalidInput;
    cadhost::internal::setApplicationMdiAware(appId, true);
    return Acad::eOk;
}

Acad::ErrorStatus AcRxDynamicLinker::registerAppNotMDIAware(void* appId) const {
    if (!cadhost::internal::isLoadedApplication(appId)) return Acad::eInvalidInput;
    cadhost::internal::setApplicationMdiAware(appId, false);
    return Acad::eOk;
}

// ---------------------------------------------------------------------------------------------
struct AcEdCommand::Impl {
    std::string group, global, local;
    int flags = 0;
    int fcode = -1;
    AcRxFunctionPtr function = nullptr;
    AcEdUIContext* context = nullptr;
    HINSTANCE resource = nullptr;
    // The application being served when the command was added; removeApplicationCommands() matches
    // on it. It is null for a command added outside such a message, which then stays until it is
    // removed by name, by group or with the stack.
    cadhost::Application* app = nullptr;
};

AcEdCommand::AcEdCommand() : mImpl(new Impl) {}
AcEdCommand::~AcEdCommand() { delete mImpl; }
const char* AcEdCommand::globalName() const { return mImpl->global.c_str(); }
const char* AcEdCommand::localName() const { return mImpl->local.c_str(); }
const char* AcEdCommand::groupName() const { return mImpl->group.c_str(); }
int AcEdCommand::commandFlags() const { return mImpl->flags; }
int AcEdCommand::functionCode() const { return mImpl->fcode; }
AcRxFunctionPtr AcEdCommand::functionAddr() const { return mImpl->function; }
AcEdUIContext* AcEdCommand::UIContext() const { return mImpl->context; }
HINSTANCE AcEdCommand::resourceHandle() const { return mImpl->resource; }

struct AcEdCommandStack::Impl {
    struct Group {
        std::string name;
        std::vector<AcEdCommand*> commands;   // owned
    };
    std::vector<Group> groups;   // in the order they were first used; later groups searched first

    // The result points into the groups vector, so adding or erasing a group makes it invalid.
    Group* find(const char* name) {
        for (auto& g : groups)
            if (equalsNoCase(g.name, name)) return &g;
        return nullptr;
    }
    // The commands are raw pointers, so erasing a group does not free them; this has to run first.
    static void destroy(Group& g) {
        for (AcEdCommand* c : g.commands) delete c;
        g.commands.clear();
    }
};

AcEdCommandStack::AcEdCommandStack() : mImpl(new Impl) {}

AcEdCommandStack::~AcEdCommandStack() {
    for (auto& g : mImpl->groups) Impl::destroy(g);
    delete mImpl;
}

// Adds a command, creating its group on first use. A duplicate is refused within one group, while
// LINE may exist in both A and B. The stack keeps ownership of the command handed out through
// cmdPtrRet, so that pointer dies with the command's removal.
Acad::ErrorStatus AcEdCommandStack::addCommand(const char* group, const char* global, const char* local,
                                               int flags, AcRxFunctionPtr function, AcEdUIContext* context,
                                               int fcode, HINSTANCE resource, AcEdCommand** cmdPtrRet) {
    // Cleared before the checks, so that a failed call leaves null and not an old pointer.
    if (cmdPtrRet) *cmdPtrRet = nullptr;
    if (group == nullptr || *group == '\0' || global == nullptr || *global == '\0' || function == nullptr)
        return Acad::eInvalidInput;
    Impl::Group* g = mImpl->find(group);
    if (g == nullptr) {
        // push_back may move the groups, so g is taken from back() afterwards. A new group holds
        // no commands, so the duplicate check below cannot fail and leave it empty.
        mImpl->groups.push_back({group, {}});
        g = &mImpl->groups.back();
    }
    for (AcEdCommand* c : g->commands)
        if (equalsNoCase(c->mImpl->global, global)) return Acad::eDuplicateKey;
    auto* cmd = new AcEdCommand;
    // Uses the group's stored spelling: if "Draw" came first, a command added to "DRAW" joins that
    // group and reports "Draw".
    cmd->mImpl->group = g->name;
    cmd->mImpl->global = global;
    cmd->mImpl->local = (local && *local) ? local : global;
    cmd->mImpl->flags = flags;
    cmd->mImpl->fcode = fcode;
    cmd->mImpl->function = function;
    cmd->mImpl->context = context;
    cmd->mImpl->resource = resource;
    cmd->mImpl->app = cadhost::internal::currentApplication();
    g->commands.push_back(cmd);
    if (cmdPtrRet) *cmdPtrRet = cmd;
    return Acad::eOk;
}

Acad::ErrorStatus AcEdCommandStack::removeCmd(const char* group, const char* global) {
    if (group == nullptr || global == nullptr) return Acad::eInvalidInput;
    Impl::Group* g = mImpl->find(group);
    if (g == nullptr) return Acad::eKeyNotFound;
    for (auto it = g->commands.begin(); it != g->commands.end(); ++it) {
        if (equalsNoCase((*it)->mImpl->global, global)) {
            // Global names are unique within a group, so the search can stop here, before the
            // erased iterator is used again. A group left empty stays and keeps its place in the
            // search order.
            delete *it;
            g->commands.erase(it);
            return Acad::eOk;
        }
    }
    return Acad::eKeyNotFound;
}

Acad::ErrorStatus AcEdCommandStack::removeGroup(const char* group) {
    if (group == nullptr) return Acad::eInvalidInput;
    for (auto it = mImpl->groups.begin(); it != mImpl->groups.end(); ++it) {
        if (equalsNoCase(it->name, group)) {
            Impl::destroy(*it);
            // The group loses its place in the order: adding to this name again creates it at the
            // end, where the lookups start.
            mImpl->groups.erase(it);
            return Acad::eOk;
        }
    }
    return Acad::eKeyNotFound;
}

// Walks the groups backwards, so with LINE in group A and then in group B, the one in B is found.
AcEdCommand* AcEdCommandStack::lookupGlobalCmd(const char* name) const {
    if (name == nullptr) return nullptr;
    for (auto g = mImpl->groups.rbegin(); g != mImpl->groups.rend(); ++g)
        for (AcEdCommand* c : g->commands)
            if (equalsNoCase(c->mImpl->global, name)) return c;
    return nullptr;
}

// Local names are not checked for duplicates when added; within a group the command added first
// wins.
AcEdCommand* AcEdCommandStack::lookupLocalCmd(const char* name) const {
    if (name == nullptr) return nullptr;
    for (auto g = mImpl->groups.rbegin(); g != mImpl->groups.rend(); ++g)
        for (AcEdCommand* c : g->commands)
            if (equalsNoCase(c->mImpl->local, name)) return c;
    return nullptr;
}

// Strips leading '_' and '.' in whatever order they come, then tries global names before local
// ones. An underscore rules out the local names: "_.LINE" looks for LINE among the global names
// alone, while ".LINE" falls back to the local ones.
AcEdCommand* AcEdCommandStack::lookupCmd(const char* name) const {
    if (name == nullptr) return nullptr;
    std::string n = name;
    bool globalOnly = false;
    while (!n.empty() && (n[0] == '_' || n[0] == '.')) {
        if (n[0] == '_') globalOnly = true;
        n.erase(0, 1);
    }
    if (AcEdCommand* c = lookupGlobalCmd(n.c_str())) return c;
    return globalOnly ? nullptr : lookupLocalCmd(n.c_str());
}

int AcEdCommandStack::removeApplicationCommands(const void* appId) {
    int removed = 0;
    for (auto& g : mImpl->groups) {
        auto& cmds = g.commands;
        for (auto it = cmds.begin(); it != cmds.end();) {
            // Commands without an owner are passed over, so a null appId deletes no command.
            if ((*it)->mImpl->app != nullptr && (*it)->mImpl->app == appId) {
                delete *it;
                it = cmds.erase(it);
                ++removed;
            } else {
                ++it;
            }
        }
    }
    // Also drops groups that removeCmd() had emptied earlier. It runs after the loop because
    // erasing groups inside it would invalidate the iteration.
    std::erase_if(mImpl->groups, [](const Impl::Group& g) { return g.commands.empty(); });
    return removed;
}

namespace cadhost::internal {
void removeCommandsOf(Application* app) {
    // The entry can be replaced through atPut(), so the object is checked to be a command stack
    // before use.
    if (auto* stack = AcEdCommandStack::cast(acrxSysRegistry()->at(ACRX_COMMAND_DOCK)))
        stack->removeApplicationCommands(app);
}
}  // namespace cadhost::internal
