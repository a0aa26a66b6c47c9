// Documents: the open documents with their databases, locks and transaction managers, the
// application context, save formats; redraw.
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "editor/document_impl.h"
#include "database/undo_journal.h"
#include "editor/editor_internal.h"
#include "host/database.h"
#include "host/dxf.h"
#include "host/editor.h"
#include "host/mfc.h"
#include "host/session.h"
#include "runtime/runtime_internal.h"

ACRX_DEFINE_MEMBERS(AcTransactionManager, AcRxObject)
ACRX_DEFINE_MEMBERS(AcApDocument, AcRxObject)
ACRX_DEFINE_MEMBERS(AcApDocManager, AcRxObject)

class AcTransaction {
public:
    // Level 1 is the outermost transaction; each nested one is one higher.
    explicit AcTransaction(int level) : mLevel(level) {}
    int level() const { return mLevel; }

private:
    int mLevel;
};

namespace {
// Tallies and queues for the whole process, not per document. resetDocuments leaves them alone;
// resetDocumentCounters clears them.
struct EditorCounters {
    long redraws = 0;
    long flushes = 0;
    std::vector<std::string> queuedInput;
    std::vector<HINSTANCE> resourceStack;
};
EditorCounters& counters() {
    // Allocated once and never deleted, so code that runs during static destruction can still use
    // it. docs() and rootDir() do the same.
    static auto* c = new EditorCounters;
    return *c;
}

// Rules kept here: current is null or one of the open documents, and a document appears in
// lockOrder exactly as often as its own lockDepth says. Code that changes one side must change the
// other.
struct Documents {
    std::vector<AcApDocument*> open;      // oldest first
    AcApDocument* current = nullptr;
    std::vector<AcApDocument*> lockOrder; // one entry per lock held, oldest first
    int appContextDepth = 0;
    AcApDocument::SaveFormat defaultFormat = AcApDocument::kR15_dxf;
    // This flag and the two below work once: the call that acts on one clears it.
    bool failOpen = false;
    bool openNotCurrent = false;
    bool withholdContext = false;
};
Documents& docs() {
    static auto* d = new Documents;
    return *d;
}

// Compares addresses and reads nothing through doc, so callers can test a pointer before they
// touch what it points to.
bool isOpen(const AcApDocument* doc) {
    const auto& open = docs().open;
    return doc != nullptr && std::find(open.begin(), open.end(), doc) != open.end();
}

bool isSaveFormat(int format) {
    switch (format) {
    case AcApDocument::kR12_dxf:
    case AcApDocument::kR15_dwg:
    case AcApDocument::kR15_dxf: return true;
    default: return false;
    }
}

// The one place that sets current, so the host's working database always changes along with it;
// null clears both.
void makeCurrent(AcApDocument* doc) {
    docs().current = doc;
    acdbHostApplicationServices()->setWorkingDatabase(doc != nullptr ? doc->database() : nullptr);
}

// The first call captures the process's current directory; later directory changes have no effect,
// and only setMachineRoot replaces it.
std::string& rootDir() {
    static auto* dir = new std::string(std::filesystem::current_path().string());
    return *dir;
}

void forgetLispState(AcApDocument* doc) {
    cadhost::internal::LispState& l = DocumentAccess::of(doc).lisp;
    l.symbols.clear();
    l.functions.clear();
}

// Closes every document without the checks of closeDocument: locks and open objects do not stop
// it. With no document open it returns at once and leaves the selection sets alone.
void dropAll() {
    Documents& d = docs();
    if (d.open.empty()) return;
    for (AcApDocument* doc : d.open) forgetLispState(doc);
    cadhost::internal::dropAllSelectionSets();
    std::vector<AcApDocument*> old;
    // The list is emptied and the working database cleared before the first delete, so code called
    // from a destructor cannot find a document that is going away.
    old.swap(d.open);
    d.lockOrder.clear();
    makeCurrent(nullptr);
    for (AcApDocument* doc : old) delete doc;
}

// The document takes over db, but is neither listed as open nor current yet; the caller does that.
// For the title, C:\A\p.dxf has its last separator at index 4, so the text from index 5, p.dxf, is
// kept. Without a separator, npos + 1 wraps to 0 and the whole name is kept.
AcApDocument* makeDocument(AcDbDatabase* db, const std::string& fileName) {
    AcApDocument* doc = DocumentAccess::make();
    AcApDocument::Impl& impl = DocumentAccess::of(doc);
    impl.database = db;
    impl.fileName = fileName;
    // The name after the last "\" or "/", so a drive path (C:\A\p.dxf) has its own name too.
    impl.title = fileName.empty() ? "Drawing1.dwg" : fileName.substr(fileName.find_last_of("\\/") + 1);
    return doc;
}

// Replaces all open documents by one. db must not belong to an open document, because dropAll
// deletes those databases first.
void install(AcDbDatabase* db, const std::string& fileName) {
    dropAll();
    cadhost::internal::resetSystemVariables();
    cadhost::internal::resetViewHistory();
    AcApDocument* doc = makeDocument(db, fileName);
    docs().open.push_back(doc);
    makeCurrent(doc);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
struct AcTransactionManager::Impl {
    // Owned by the manager, outermost first; the back is the active transaction.
    std::vector<AcTransaction*> stack;
    bool flushEnabled = true;
    long queued = 0;
};

AcTransactionManager::AcTransactionManager() : mImpl(new Impl) {}

AcTransactionManager::~AcTransactionManager() {
    // Transactions still running are only freed: the undo journal gets neither a commit nor a
    // rollback for them.
    for (AcTransaction* t : mImpl->stack) delete t;
    delete mImpl;
}

namespace {
// The database of the document whose manager this is; null for a manager of no document.
AcDbDatabase* databaseOf(const AcTransactionManager* manager) {
    // transactionManager() returns the address of a member of the document, so comparing addresses
    // identifies the owner. A document already taken off the open list is not found.
    for (AcApDocument* doc : docs().open)
        if (doc->transactionManager() == manager) return doc->database();
    return nullptr;
}
}  // namespace

AcTransaction* AcTransactionManager::startTransaction() {
    // The level is the depth after the push: 1 on an empty stack, 2 for a transaction nested in
    // it. The caller gets a pointer that endTransaction or abortTransaction later deletes.
    auto* t = new AcTransaction(static_cast<int>(mImpl->stack.size()) + 1);
    mImpl->stack.push_back(t);
    cadhost::undo::begin(databaseOf(this));
    return t;
}

Acad::ErrorStatus AcTransactionManager::endTransaction() {
    // Returning before the journal is touched keeps each commit or rollback matched to an earlier
    // begin.
    if (mImpl->stack.empty()) return Acad::eNoDatabase;
    delete mImpl->stack.back();
    mImpl->stack.pop_back();
    cadhost::undo::commit(databaseOf(this));
    return Acad::eOk;
}

Acad::ErrorStatus AcTransactionManager::abortTransaction() {
    if (mImpl->stack.empty()) return Acad::eNoDatabase;
    delete mImpl->stack.back();
    mImpl->stack.pop_back();
    // The transaction is already off the stack here, so code run by the rollback sees the outer
    // one as the top.
    cadhost::undo::rollback(databaseOf(this));
    return Acad::eOk;
}

int AcTransactionManager::numActiveTransactions() const { return static_cast<int>(mImpl->stack.size()); }

AcTransaction* AcTransactionManager::topTransaction() const {
    return mImpl->stack.empty() ? nullptr : mImpl->stack.back();
}

void AcTransactionManager::flushGraphics() {
    // While flushing is disabled the call counts nothing and the queued requests stay pending.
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
    // Detached before the delete, so code called while the database is destroyed gets null from
    // database(). mImpl goes last because the transaction manager lives inside it.
    mImpl->database = nullptr;
    delete db;
    delete mImpl;
}

AcDbDatabase* AcApDocument::database() const { return mImpl->database; }
const char* AcApDocument::fileName() const { return mImpl->fileName.c_str(); }
const char* AcApDocument::docTitle() const { return mImpl->title.c_str(); }
AcTransactionManager* AcApDocument::transactionManager() const { return &mImpl->transactions; }
// While locks are nested, this is the mode of the first one.
AcAp::DocLockMode AcApDocument::myLockMode() const { return mImpl->lockDepth ? mImpl->lockMode : AcAp::kNotLocked; }
bool AcApDocument::isQuiescent() const { return cadhost::internal::callDepth() == 0; }

AcApDocument::SaveFormat AcApDocument::formatForSave() const { return mImpl->format; }

// ---------------------------------------------------------------------------------------------
AcApDocument* AcApDocManager::curDocument() const { return cadhost::internal::current(); }
AcApDocument* AcApDocManager::mdiActiveDocument() const { return cadhost::internal::current(); }
AcApDocument* AcApDocManager::document(const AcDbDatabase* pDb) const {
    if (pDb == nullptr) return nullptr;
    // Makes the first document if there is none yet, so that its database can be found too.
    cadhost::internal::current();
    for (AcApDocument* doc : docs().open)
        if (doc->database() == pDb) return doc;
    return nullptr;
}

AcApDocumentIterator* AcApDocManager::newAcApDocumentIterator() {
    cadhost::internal::current();
    return new AcApDocumentIterator(docs().open);
}

int AcApDocManager::documentCount() const {
    cadhost::internal::current();
    return static_cast<int>(docs().open.size());
}

bool AcApDocManager::isApplicationContext() const { return docs().appContextDepth > 0; }

void AcApDocManager::executeInApplicationContext(void (*procAddr)(void*), void* pData) const {
    if (procAddr == nullptr) return;
    Documents& d = docs();
    const bool withhold = d.withholdContext;
    // Cleared before the callback runs, so only this call lacks the context and a nested call gets
    // it as usual.
    d.withholdContext = false;
    struct Context {
        bool entered;
        explicit Context(bool enter) : entered(enter) {
            if (entered) ++docs().appContextDepth;
        }
        ~Context() {
            // The destructor also restores the depth when the callback throws. The test against 0
            // matters because resetDocuments may have zeroed the depth inside the callback.
            if (entered && docs().appContextDepth > 0) --docs().appContextDepth;
        }
    } context(!withhold);
    procAddr(pData);
}

Acad::ErrorStatus AcApDocManager::appContextOpenDocument(const char* pszDrawingName) {
    Documents& d = docs();
    if (!isApplicationContext()) return Acad::eNotApplicable;
    if (pszDrawingName == nullptr || *pszDrawingName == '\0') return Acad::eInvalidInput;
    // Tested after the context and the name, so a call refused for either leaves the flag set for
    // the next one.
    if (d.failOpen) {
        d.failOpen = false;
        return Acad::eFilerError;
    }
    std::error_code ec;
    // With the error_code overload, a path that cannot be examined gives eFileNotFound instead of
    // an exception.
    if (!std::filesystem::is_regular_file(pszDrawingName, ec)) return Acad::eFileNotFound;
    auto* db = new AcDbDatabase(false);
    cadhost::DxfError err;
    if (!cadhost::loadDxf(pszDrawingName, *db, err)) {
        // No document owns the database yet, so a failed load has to free it here.
        delete db;
        return Acad::eFilerError;
    }
    cadhost::internal::current();   // the document the new one follows
    // current() has to run before the new document is listed: with no current document it calls
    // install, whose dropAll would delete everything on the list.
    AcApDocument* doc = makeDocument(db, pszDrawingName);
    d.open.push_back(doc);
    // The new document is open but not current, and its previous stays null.
    if (d.openNotCurrent) {
        d.openNotCurrent = false;
        return Acad::eOk;
    }
    // Read before makeCurrent overwrites d.current.
    DocumentAccess::of(doc).previous = d.current;
    makeCurrent(doc);
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::closeDocument(AcApDocument* pAcTargetDocument) {
    Documents& d = docs();
    AcApDocument* doc = pAcTargetDocument;
    if (doc == nullptr) return Acad::eNullObjectPointer;
    if (!isOpen(doc)) return Acad::eInvalidInput;
    // The last document cannot be closed, so the list is never empty when d.open.back() is used
    // below.
    if (d.open.size() == 1) return Acad::eNotApplicable;
    AcApDocument::Impl& impl = DocumentAccess::of(doc);
    if (impl.lockDepth > 0) return Acad::eLockViolation;
    // Its objects would be deleted under whoever holds them open.
    if (impl.database != nullptr && impl.database->openObjectCount() > 0) return Acad::eInvalidOpenState;
    std::erase(d.open, doc);
    for (AcApDocument* other : d.open) {
        AcApDocument*& prev = DocumentAccess::of(other).previous;
        // Unlinks the document as from a linked list: if C follows B and B follows A, closing B
        // makes A the previous of C.
        if (prev == doc) prev = impl.previous;
    }
    // Goes back to the previous document if it is still open, else to the one opened last. This
    // comes before the delete, so the working database never points to a freed one.
    if (d.current == doc) makeCurrent(isOpen(impl.previous) ? impl.previous : d.open.back());
    forgetLispState(doc);
    delete doc;
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::setDefaultFormatForSave(AcApDocument::SaveFormat format) {
    if (!isSaveFormat(format)) return Acad::eInvalidInput;
    docs().defaultFormat = format;
    return Acad::eOk;
}

AcApDocument::SaveFormat AcApDocManager::defaultFormatForSave() const { return docs().defaultFormat; }

Acad::ErrorStatus AcApDocManager::lockDocument(AcApDocument* doc, AcAp::DocLockMode mode, const char*,
                                               const char*, bool) {
    if (doc == nullptr) return Acad::eNullObjectPointer;
    if (!isOpen(doc)) return Acad::eInvalidInput;
    AcApDocument::Impl& impl = DocumentAccess::of(doc);
    // Only the first lock sets the mode; nested locks raise the depth and leave it.
    if (impl.lockDepth++ == 0) impl.lockMode = mode;
    docs().lockOrder.push_back(doc);
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::unlockDocument(AcApDocument* doc) {
    if (doc == nullptr) return Acad::eNullObjectPointer;
    if (!isOpen(doc)) return Acad::eInvalidInput;
    AcApDocument::Impl& impl = DocumentAccess::of(doc);
    if (impl.lockDepth == 0) return Acad::eNotApplicable;
    if (--impl.lockDepth == 0) impl.lockMode = AcAp::kNotLocked;
    auto& order = docs().lockOrder;
    const auto last = std::find(order.rbegin(), order.rend(), doc);
    // Removes the newest entry of this document: with A, B, A, unlocking A leaves A, B.
    // next(last).base() turns the reverse iterator into a forward one on the same element.
    if (last != order.rend()) order.erase(std::next(last).base());
    return Acad::eOk;
}

HINSTANCE AcApDocManager::curResourceHandle() const {
    auto& stack = counters().resourceStack;
    // With nothing pushed, the MFC resource handle applies.
    return stack.empty() ? AfxGetResourceHandle() : stack.back();
}

void AcApDocManager::pushResourceHandle(HINSTANCE resource) { counters().resourceStack.push_back(resource); }

void AcApDocManager::popResourceHandle() {
    if (!counters().resourceStack.empty()) counters().resourceStack.pop_back();
}

Acad::ErrorStatus AcApDocManager::sendStringToExecute(AcApDocument* doc, const char* text, bool, bool, bool) {
    if (doc == nullptr || text == nullptr) return Acad::eInvalidInput;
    // The text is only queued, without its document, until takeQueuedInput collects it.
    counters().queuedInput.emplace_back(text);
    return Acad::eOk;
}

AcApDocManager* acDocManagerPtr() {
    static auto* manager = new AcApDocManager;
    return manager;
}

// Belongs to the document current at this moment and dies with it, so fetch it again after a
// document is switched or closed.
AcTransactionManager* acTransactionManagerPtr() { return cadhost::internal::current()->transactionManager(); }

int acedRedraw(const ads_name, int mode) {
    // Modes 0 to 4 are accepted, but only mode 1 counts as a redraw.
    if (mode < 0 || mode > 4) return RTERROR;
    if (mode == 1) ++counters().redraws;
    return RTNORM;
}

int acedUpdateDisplay() { return RTNORM; }

// ---------------------------------------------------------------------------------------------
namespace cadhost {
namespace internal {
AcApDocument* current() {
    // Every caller thus gets a document, at the price that a mere query may create one and reset
    // the system variables and view history.
    if (docs().current == nullptr) install(new AcDbDatabase(true, false), "");
    return docs().current;
}
AcApDocument::Impl& currentImpl() { return DocumentAccess::of(current()); }

// Locks of every open document: a lock on a document that is not current still counts.
int lockDepthNow() { return static_cast<int>(docs().lockOrder.size()); }
void forceLockDepth(int depth) {
    auto& order = docs().lockOrder;
    // Releases the newest locks first, whichever document holds them: with A, B, A and depth 1,
    // the last A and B go and the first A stays locked. A negative depth counts as 0.
    while (static_cast<int>(order.size()) > std::max(depth, 0)) {
        AcApDocument::Impl& impl = DocumentAccess::of(order.back());
        order.pop_back();
        if (impl.lockDepth > 0 && --impl.lockDepth == 0) impl.lockMode = AcAp::kNotLocked;
    }
}
void resetDocuments() {
    dropAll();
    Documents& d = docs();
    d.appContextDepth = 0;
    d.defaultFormat = AcApDocument::kR15_dxf;
    d.failOpen = d.openNotCurrent = d.withholdContext = false;
    failNextWblock(false);
    // Ends with a fresh untitled document, made after the flags and the depth are back at their
    // defaults.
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
    // Follows install, which makes the document current and resets the view history.
    internal::zoomExtentsQuietly();
}

AcApDocument* currentDocument() { return internal::current(); }

std::vector<AcApDocument*> openDocuments() {
    internal::current();
    return docs().open;
}

void setMachineRoot(const std::string& dir) { rootDir() = dir; }
const std::string& machineRoot() { return rootDir(); }

long redrawCount() { return counters().redraws; }
long flushGraphicsCount() { return counters().flushes; }
// Unlike current(), this creates no document; without one the depth is 0.
int lockDepth() { return docs().current ? DocumentAccess::of(docs().current).lockDepth : 0; }
int lockDepth(const AcApDocument* doc) {
    return isOpen(doc) ? DocumentAccess::of(const_cast<AcApDocument*>(doc)).lockDepth : 0;
}

// Stays set until an open attempt reaches it; passing false withdraws it.
void failNextAppContextOpen(bool fail) { docs().failOpen = fail; }
void leaveNextOpenedDocumentNotCurrent(bool leave) { docs().openNotCurrent = leave; }
void withholdNextApplicationContext(bool withhold) { docs().withholdContext = withhold; }

bool setFormatForSave(AcApDocument* doc, AcApDocument::SaveFormat format) {
    if (!isOpen(doc) || !isSaveFormat(format)) return false;
    DocumentAccess::of(doc).format = format;
    return true;
}

std::vector<std::string> takeQueuedInput() {
    std::vector<std::string> out;
    // The swap empties the queue, so each text is handed out once.
    out.swap(counters().queuedInput);
    return out;
}
}  // namespace cadhost
