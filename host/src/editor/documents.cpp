// Documents: the current document with its database, locks and transaction manager; redraw.
#include <filesystem>
#include <string>
#include <vector>

#include "editor/document_impl.h"
#include "editor/editor_internal.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/mfc.h"
#include "host/session.h"
#include "runtime/runtime_internal.h"

ACRX_DEFINE_MEMBERS(AcTransactionManager, AcRxObject)
ACRX_DEFINE_MEMBERS(AcApDocument, AcRxObject)
ACRX_DEFINE_MEMBERS(AcApDocManager, AcRxObject)

class AcTransaction {
public:
    explicit AcTransaction(int level) : mLevel(level) {}
    int level() const { return mLevel; }

private:
    int mLevel;
};

namespace {
struct EditorCounters {
    long redraws = 0;
    long flushes = 0;
    std::vector<std::string> queuedInput;
    std::vector<HINSTANCE> resourceStack;
};
EditorCounters& counters() {
    static auto* c = new EditorCounters;
    return *c;
}

AcApDocument*& currentSlot() {
    static AcApDocument* doc = nullptr;
    return doc;
}

std::string& rootDir() {
    static auto* dir = new std::string(std::filesystem::current_path().string());
    return *dir;
}

void dropCurrent() {
    AcApDocument*& slot = currentSlot();
    if (slot == nullptr) return;
    cadhost::internal::dropDocumentLispState();
    cadhost::internal::dropAllSelectionSets();
    AcApDocument* old = slot;
    slot = nullptr;
    delete old;
}

void install(AcDbDatabase* db, const std::string& fileName) {
    dropCurrent();
    cadhost::internal::resetSystemVariables();
    cadhost::internal::resetViewHistory();
    AcApDocument* doc = DocumentAccess::make();
    AcApDocument::Impl& impl = DocumentAccess::of(doc);
    impl.database = db;
    impl.fileName = fileName;
    impl.title = fileName.empty() ? "Drawing1.dwg" : std::filesystem::path(fileName).filename().string();
    currentSlot() = doc;
    acdbHostApplicationServices()->setWorkingDatabase(db);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
struct AcTransactionManager::Impl {
    std::vector<AcTransaction*> stack;
    bool flushEnabled = true;
    long queued = 0;
};

AcTransactionManager::AcTransactionManager() : mImpl(new Impl) {}

AcTransactionManager::~AcTransactionManager() {
    for (AcTransaction* t : mImpl->stack) delete t;
    delete mImpl;
}

AcTransaction* AcTransactionManager::startTransaction() {
    auto* t = new AcTransaction(static_cast<int>(mImpl->stack.size()) + 1);
    mImpl->stack.push_back(t);
    return t;
}

Acad::ErrorStatus AcTransactionManager::endTransaction() {
    if (mImpl->stack.empty()) return Acad::eNoDatabase;
    delete mImpl->stack.back();
    mImpl->stack.pop_back();
    return Acad::eOk;
}

Acad::ErrorStatus AcTransactionManager::abortTransaction() {
    if (mImpl->stack.empty()) return Acad::eNoDatabase;
    delete mImpl->stack.back();
    mImpl->stack.pop_back();
    return Acad::eOk;
}

int AcTransactionManager::numActiveTransactions() const { return static_cast<int>(mImpl->stack.size()); }

AcTransaction* AcTransactionManager::topTransaction() const {
    return mImpl->stack.empty() ? nullptr : mImpl->stack.back();
}

void AcTransactionManager::flushGraphics() {
    if (!mImpl->flushEnabled) return;
    ++counters().flushes;
    mImpl->queued = 0;
}

Acad::ErrorStatus AcTransactionManager::queueForGraphicsFlush() {
    ++mImpl->queued;
    return Acad::eOk;
}

void AcTransactionManager::enableGraphicsFlush(bool enable) { mImpl->flushEnabled = enable; }

// ---------------------------------------------------------------------------------------------
AcApDocument* DocumentAccess::make() { return new AcApDocument; }

AcApDocument::AcApDocument() : mImpl(new Impl) {}

AcApDocument::~AcApDocument() {
    AcDbDatabase* db = mImpl->database;
    mImpl->database = nullptr;
    delete db;
    delete mImpl;
}

AcDbDatabase* AcApDocument::database() const { return mImpl->database; }
const char* AcApDocument::fileName() const { return mImpl->fileName.c_str(); }
const char* AcApDocument::docTitle() const { return mImpl->title.c_str(); }
AcTransactionManager* AcApDocument::transactionManager() const { return &mImpl->transactions; }
AcAp::DocLockMode AcApDocument::myLockMode() const { return mImpl->lockDepth ? mImpl->lockMode : AcAp::kNotLocked; }
bool AcApDocument::isQuiescent() const { return cadhost::internal::callDepth() == 0; }

// ---------------------------------------------------------------------------------------------
AcApDocument* AcApDocManager::curDocument() const { return cadhost::internal::current(); }
AcApDocument* AcApDocManager::mdiActiveDocument() const { return cadhost::internal::current(); }
int AcApDocManager::documentCount() const { return 1; }

Acad::ErrorStatus AcApDocManager::lockDocument(AcApDocument* doc, AcAp::DocLockMode mode, const char*,
                                               const char*, bool) {
    if (doc == nullptr) return Acad::eNullObjectPointer;
    if (doc != cadhost::internal::current()) return Acad::eInvalidInput;
    AcApDocument::Impl& impl = DocumentAccess::of(doc);
    if (impl.lockDepth++ == 0) impl.lockMode = mode;
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::unlockDocument(AcApDocument* doc) {
    if (doc == nullptr) return Acad::eNullObjectPointer;
    if (doc != cadhost::internal::current()) return Acad::eInvalidInput;
    AcApDocument::Impl& impl = DocumentAccess::of(doc);
    if (impl.lockDepth == 0) return Acad::eNotApplicable;
    if (--impl.lockDepth == 0) impl.lockMode = AcAp::kNotLocked;
    return Acad::eOk;
}

HINSTANCE AcApDocManager::curResourceHandle() const {
    auto& stack = counters().resourceStack;
    return stack.empty() ? AfxGetResourceHandle() : stack.back();
}

void AcApDocManager::pushResourceHandle(HINSTANCE resource) { counters().resourceStack.push_back(resource); }

void AcApDocManager::popResourceHandle() {
    if (!counters().resourceStack.empty()) counters().resourceStack.pop_back();
}

Acad::ErrorStatus AcApDocManager::sendStringToExecute(AcApDocument* doc, const char* text, bool, bool, bool) {
    if (doc == nullptr || text == nullptr) return Acad::eInvalidInput;
    counters().queuedInput.emplace_back(text);
    return Acad::eOk;
}

AcApDocManager* acDocManagerPtr() {
    static auto* manager = new AcApDocManager;
    return manager;
}

AcTransactionManager* acTransactionManagerPtr() { return cadhost::internal::current()->transactionManager(); }

int acedRedraw(const ads_name, int mode) {
    if (mode < 0 || mode > 4) return RTERROR;
    if (mode == 1) ++counters().redraws;
    return RTNORM;
}

int acedUpdateDisplay() { return RTNORM; }

// ---------------------------------------------------------------------------------------------
namespace cadhost {
namespace internal {
AcApDocument* current() {
    if (currentSlot() == nullptr) install(new AcDbDatabase(true, false), "");
    return currentSlot();
}
AcApDocument::Impl& currentImpl() { return DocumentAccess::of(current()); }

int lockDepthNow() { return currentSlot() ? DocumentAccess::of(currentSlot()).lockDepth : 0; }
void forceLockDepth(int depth) {
    if (currentSlot() == nullptr) return;
    AcApDocument::Impl& impl = DocumentAccess::of(currentSlot());
    impl.lockDepth = depth;
    if (depth == 0) impl.lockMode = AcAp::kNotLocked;
}
void resetDocuments() {
    dropCurrent();
    current();
}
void resetDocumentCounters() {
    counters().redraws = 0;
    counters().flushes = 0;
    counters().queuedInput.clear();
    counters().resourceStack.clear();
}
}  // namespace internal

void newDocument() { install(new AcDbDatabase(true, false), ""); }

void openDocument(AcDbDatabase* database, const std::string& fileName) {
    if (database == nullptr) database = new AcDbDatabase(true, false);
    install(database, fileName);
    internal::zoomExtentsQuietly();
}

AcApDocument* currentDocument() { return internal::current(); }

void setMachineRoot(const std::string& dir) { rootDir() = dir; }
const std::string& machineRoot() { return rootDir(); }

long redrawCount() { return counters().redraws; }
long flushGraphicsCount() { return counters().flushes; }
int lockDepth() { return internal::lockDepthNow(); }

std::vector<std::string> takeQueuedInput() {
    std::vector<std::string> out;
    out.swap(counters().queuedInput);
    return out;
}
}  // namespace cadhost
