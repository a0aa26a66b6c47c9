// Several documents: opening a DXF file as a document in the application context and closing it
// again, the current and working database following, locks per document, the forced failures,
// and the save formats of documents and of the manager.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "host/dxf.h"
#include "host/runtime.h"

namespace {

// A folder of its own for the drawings a test opens.
class Scratch {
public:
    // mkdtemp writes the generated name over the trailing X characters of its argument, so the
    // pattern has to be a writable string. mDir is set only after the folder exists; if that fails
    // it stays empty, and the destructor uses this to know there is nothing to remove.
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kv-docs-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) mDir = pattern;
    }
    // The folder goes with whatever the test wrote into it. The error_code overload reports a
    // failed removal through ec instead of throwing, since an exception leaving a destructor would
    // end the whole test program.
    ~Scratch() {
        std::error_code ec;
        if (!mDir.empty()) std::filesystem::remove_all(mDir, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    // Builds a path and creates nothing on disk, so it also serves to name a file that does not
    // exist, as the failed-open test does with none.dxf.
    std::string file(const std::string& name) const { return (std::filesystem::path(mDir) / name).string(); }

private:
    std::string mDir;
};

// What a callback in the application context did, for the test to look at afterwards.
struct OpenJob {
    std::string path;
    bool contextInside = false;
    // Starts at a status that no test here expects, so a callback that never ran cannot pass for a
    // successful open.
    Acad::ErrorStatus opened = Acad::eNotImplementedYet;
    AcApDocument* current = nullptr;
};

// Has the plain function-and-pointer shape that executeInApplicationContext takes, with the
// OpenJob passed as data. The current document is read inside the callback, right after the open,
// so a test can compare it with what is current once the context has been left.
void openInContext(void* data) {
    auto* job = static_cast<OpenJob*>(data);
    job->contextInside = acDocManagerPtr()->isApplicationContext();
    job->opened = acDocManagerPtr()->appContextOpenDocument(job->path.c_str());
    job->current = acDocManagerPtr()->curDocument();
}

class DocumentsTest : public EditorTest {
protected:
    // The base SetUp runs first, so original is the document that the fixture leaves current. The
    // layer CUT and colour 3 given here are the values the tests read back from the opened file. A
    // failed ASSERT inside writeDrawing ends only that helper, not SetUp.
    void SetUp() override {
        EditorTest::SetUp();
        original = acDocManagerPtr()->curDocument();
        drawing = scratch.file("spline.dxf");
        writeDrawing(drawing, "CUT", 3);
    }

    // An R12 drawing of one line on `layer` in `colour`.
    static void writeDrawing(const std::string& path, const char* layerName, int colour) {
        // The drawing is built in a database of its own on the stack, separate from the documents
        // under test. The layer is added before the line that names it, and each opened record is
        // closed before the database is written out.
        AcDbDatabase source;
        AcDbLayerTable* layers = nullptr;
        ASSERT_EQ(source.getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
        auto* rec = new AcDbLayerTableRecord;
        rec->setName(layerName);
        ASSERT_EQ(layers->add(rec), Acad::eOk);
        rec->close();
        layers->close();
        auto* line = new AcDbLine(AcGePoint3d(1, 2, 0), AcGePoint3d(4, 6, 0));
        AcDbBlockTable* blocks = nullptr;
        AcDbBlockTableRecord* space = nullptr;
        ASSERT_EQ(source.getBlockTable(blocks, AcDb::kForRead), Acad::eOk);
        ASSERT_EQ(blocks->getAt("*Model_Space", space, AcDb::kForWrite), Acad::eOk);
        blocks->close();
        ASSERT_EQ(space->appendAcDbEntity(line), Acad::eOk);
        // The name can be resolved because the layer is already in source and the line has just
        // been appended to the same database.
        ASSERT_EQ(line->setLayer(layerName), Acad::eOk);
        ASSERT_EQ(line->setColorIndex(static_cast<Adesk::UInt16>(colour)), Acad::eOk);
        line->close();
        space->close();
        ASSERT_EQ(acdbDxfOutAsR12(&source, path.c_str(), 16), Acad::eOk);
    }

    // Passing the address of a local is sound because executeInApplicationContext runs its
    // function before it returns, which the first test checks. When job is returned, its fields
    // are already filled in.
    OpenJob open(const std::string& path) {
        OpenJob job;
        job.path = path;
        acDocManagerPtr()->executeInApplicationContext(openInContext, &job);
        return job;
    }

    // Looks at model space through peekObject while a HostAccess is in scope, so nothing is opened
    // and there is nothing to close. A null result from cast gives an empty list instead of a
    // crash. The ids come in the order entityIds returns them.
    static std::vector<AcDbObjectId> entities(AcDbDatabase* database) {
        cadhost::HostAccess access;
        auto* space = AcDbBlockTableRecord::cast(cadhost::peekObject(database->modelSpaceId()));
        return space != nullptr ? space->entityIds() : std::vector<AcDbObjectId>{};
    }

    static AcDbDatabase* working() { return acdbHostApplicationServices()->workingDatabase(); }

    Scratch scratch;
    std::string drawing;
    AcApDocument* original = nullptr;
};

TEST_F(DocumentsTest, ApplicationContextHoldsOnlyWhileItsFunctionRuns) {
    AcApDocManager* mgr = acDocManagerPtr();
    EXPECT_FALSE(mgr->isApplicationContext());
    struct Probe {
        std::vector<bool> seen;
    } probe;
    // Records three values: on entry, inside the nested call, and after the nested call has
    // returned. The third one matters most: if leaving the inner call simply cleared the state, it
    // would be false while the outer function is still running.
    auto look = [](void* data) {
        auto* p = static_cast<Probe*>(data);
        p->seen.push_back(acDocManagerPtr()->isApplicationContext());
        // Nested: still the application context, and still after the inner one returns.
        acDocManagerPtr()->executeInApplicationContext(
            [](void* d) { static_cast<Probe*>(d)->seen.push_back(acDocManagerPtr()->isApplicationContext()); }, p);
        p->seen.push_back(acDocManagerPtr()->isApplicationContext());
    };
    mgr->executeInApplicationContext(look, &probe);
    EXPECT_EQ(probe.seen, (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(mgr->isApplicationContext());

    // Withheld once: the function still runs before the call returns, outside the context.
    probe.seen.clear();
    // The request is used up by the next call. Of the two identical calls that follow, the first
    // therefore records false and the second true, which gives the expected {false, true}.
    cadhost::withholdNextApplicationContext();
    mgr->executeInApplicationContext(
        [](void* d) { static_cast<Probe*>(d)->seen.push_back(acDocManagerPtr()->isApplicationContext()); }, &probe);
    mgr->executeInApplicationContext(
        [](void* d) { static_cast<Probe*>(d)->seen.push_back(acDocManagerPtr()->isApplicationContext()); }, &probe);
    EXPECT_EQ(probe.seen, (std::vector<bool>{false, true}));
    // A null function must be accepted and must not leave the manager inside the application
    // context.
    mgr->executeInApplicationContext(nullptr, &probe);   // nothing to run
    EXPECT_FALSE(mgr->isApplicationContext());
}

TEST_F(DocumentsTest, TheDxfBecomesTheCurrentDocumentUntilItIsClosed) {
    AcApDocManager* mgr = acDocManagerPtr();
    ASSERT_EQ(mgr->documentCount(), 1);
    const OpenJob job = open(drawing);
    ASSERT_EQ(job.opened, Acad::eOk);
    EXPECT_TRUE(job.contextInside);
    AcApDocument* dxf = mgr->curDocument();
    EXPECT_EQ(job.current, dxf);
    ASSERT_NE(dxf, original);
    EXPECT_EQ(mgr->mdiActiveDocument(), dxf);
    EXPECT_EQ(mgr->documentCount(), 2);
    // The list is in opening order, with the fixture's document first. Other tests rely on this
    // when they take the last element as the newest document.
    EXPECT_EQ(cadhost::openDocuments(), (std::vector<AcApDocument*>{original, dxf}));
    EXPECT_EQ(working(), dxf->database());
    EXPECT_STREQ(dxf->fileName(), drawing.c_str());
    EXPECT_STREQ(dxf->docTitle(), "spline.dxf");
    // The global accessor follows the current document, so it matches the DXF document's manager
    // here. The next check shows that the two documents do not share one.
    EXPECT_EQ(dxf->transactionManager(), acTransactionManagerPtr());
    EXPECT_NE(dxf->transactionManager(), original->transactionManager());

    // Its database is the file's, not the drawing's.
    const std::vector<AcDbObjectId> ids = entities(dxf->database());
    // writeDrawing puts exactly one entity into model space, so a different count would mean that
    // the file was read wrongly or that another database was looked at.
    ASSERT_EQ(ids.size(), 1u);
    AcDbLine* line = nullptr;
    ASSERT_EQ(acdbOpenObject(line, ids[0], AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(line->layerName(), "CUT");
    EXPECT_EQ(line->colorIndex(), 3);
    EXPECT_EQ(line->endPoint(), AcGePoint3d(4, 6, 0));
    // Has to come before closeDocument below, which refuses with eInvalidOpenState while an object
    // of the document is open, even for read.
    line->close();
    EXPECT_TRUE(entities(original->database()).empty());
    // Opening the file brings in the layer CUT but does not make it the current layer.
    EXPECT_EQ(cadhost::currentLayerName(), "0");

    ASSERT_EQ(mgr->closeDocument(dxf), Acad::eOk);
    EXPECT_EQ(mgr->curDocument(), original);
    EXPECT_EQ(working(), original->database());
    EXPECT_EQ(mgr->documentCount(), 1);
    EXPECT_EQ(cadhost::openDocuments(), std::vector<AcApDocument*>{original});
}

// The documents stand as original, first, last. After first is closed from the middle, closing
// last has to fall back to original; a remembered link to first would point at a document that no
// longer exists.
TEST_F(DocumentsTest, ClosingADocumentMakesTheOneBeforeItCurrentAgain) {
    AcApDocManager* mgr = acDocManagerPtr();
    const std::string second = scratch.file("second.dxf");
    writeDrawing(second, "MARK", 5);
    ASSERT_EQ(open(drawing).opened, Acad::eOk);
    AcApDocument* first = mgr->curDocument();
    ASSERT_EQ(open(second).opened, Acad::eOk);
    AcApDocument* last = mgr->curDocument();
    ASSERT_EQ(mgr->documentCount(), 3);

    // A document that is not current goes without changing the current one; the one that came
    // after it now follows the one before it.
    ASSERT_EQ(mgr->closeDocument(first), Acad::eOk);
    EXPECT_EQ(mgr->curDocument(), last);
    EXPECT_EQ(working(), last->database());
    ASSERT_EQ(mgr->closeDocument(last), Acad::eOk);
    EXPECT_EQ(mgr->curDocument(), original);
    EXPECT_EQ(working(), original->database());
    EXPECT_EQ(mgr->documentCount(), 1);
}

TEST_F(DocumentsTest, AFailedOpenOpensNothing) {
    const std::string broken = scratch.file("broken.dxf");
    // A well-formed ENTITIES section whose LINE has text where group 10 needs a number. The file
    // exists and can be read, so the refusal comes from its content and is eFilerError, not
    // eFileNotFound.
    std::ofstream(broken) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nnot a number\n0\nENDSEC\n0\nEOF\n";
    struct Case {
        const char* name;
        std::string path;
        bool inContext;
        bool forced;
        Acad::ErrorStatus answer;
    } cases[] = {
        {"outside the application context", drawing, false, false, Acad::eNotApplicable},
        {"forced", drawing, true, true, Acad::eFilerError},
        {"no such file", scratch.file("none.dxf"), true, false, Acad::eFileNotFound},
        {"a folder", std::filesystem::path(drawing).parent_path().string(), true, false, Acad::eFileNotFound},
        {"not a drawing", broken, true, false, Acad::eFilerError},
        {"no name", "", true, false, Acad::eInvalidInput},
    };
    AcApDocManager* mgr = acDocManagerPtr();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Armed just before the open it is meant for, because it acts on the next open. The
        // successful open at the end of the test shows that it does not carry over to a later one.
        if (c.forced) cadhost::failNextAppContextOpen();
        // Rows with inContext go through executeInApplicationContext by way of open(); the others
        // call the manager directly, which is what has to be refused with eNotApplicable.
        const Acad::ErrorStatus es = c.inContext ? open(c.path).opened : mgr->appContextOpenDocument(c.path.c_str());
        EXPECT_EQ(es, c.answer);
        EXPECT_EQ(mgr->documentCount(), 1);
        EXPECT_EQ(mgr->curDocument(), original);
        EXPECT_EQ(working(), original->database());
    }
    // The null name needs a call of its own, since the table keeps paths as std::string, which
    // cannot hold a null pointer.
    OpenJob none;
    mgr->executeInApplicationContext(
        [](void* d) { static_cast<OpenJob*>(d)->opened = acDocManagerPtr()->appContextOpenDocument(nullptr); }, &none);
    EXPECT_EQ(none.opened, Acad::eInvalidInput);
    // The forced failure was used up: the file opens now.
    ASSERT_EQ(open(drawing).opened, Acad::eOk);
    EXPECT_EQ(mgr->closeDocument(mgr->curDocument()), Acad::eOk);
}

TEST_F(DocumentsTest, AnOpenedDocumentCanBeLeftNotCurrent) {
    AcApDocManager* mgr = acDocManagerPtr();
    cadhost::leaveNextOpenedDocumentNotCurrent();
    const OpenJob job = open(drawing);
    ASSERT_EQ(job.opened, Acad::eOk);
    // The open itself reports success, yet the current document read inside the callback is still
    // the original. A caller that takes curDocument() for the new document would work on the wrong
    // drawing.
    EXPECT_EQ(job.current, original);
    EXPECT_EQ(mgr->curDocument(), original);
    EXPECT_EQ(working(), original->database());
    ASSERT_EQ(mgr->documentCount(), 2);
    // A plug-in finds it among the open documents, by its file.
    AcApDocument* dxf = nullptr;
    std::vector<AcApDocument*> walked;
    AcApDocumentIterator* it = mgr->newAcApDocumentIterator();
    for (; !it->done(); it->step()) {
        walked.push_back(it->document());
        if (std::string(it->document()->fileName()) == drawing) dxf = it->document();
    }
    // Once done() is true, document() gives null instead of the last document or a stale pointer.
    // The iterator belongs to the caller, hence the delete that follows.
    EXPECT_EQ(it->document(), nullptr);
    delete it;
    ASSERT_NE(dxf, nullptr);
    EXPECT_EQ(walked, (std::vector<AcApDocument*>{original, dxf}));
    EXPECT_EQ(mgr->document(dxf->database()), dxf);
    EXPECT_EQ(mgr->document(original->database()), original);
    // A database that no document owns. The lookup answers null for it, and for a null database,
    // rather than falling back to the current document.
    AcDbDatabase side;
    EXPECT_EQ(mgr->document(&side), nullptr);
    EXPECT_EQ(mgr->document(nullptr), nullptr);
    EXPECT_EQ(entities(dxf->database()).size(), 1u);
    ASSERT_EQ(mgr->closeDocument(dxf), Acad::eOk);
    EXPECT_EQ(mgr->curDocument(), original);
    EXPECT_EQ(mgr->documentCount(), 1);
    // Once only.
    EXPECT_NE(open(drawing).current, original);
    // Closes the second opening of the file, which did become current, so that the fixture's
    // document is alone again at the end.
    EXPECT_EQ(mgr->closeDocument(mgr->curDocument()), Acad::eOk);
}

TEST_F(DocumentsTest, ClosingIsRefusedWhereItWouldPullTheDrawingAway) {
    AcApDocManager* mgr = acDocManagerPtr();
    EXPECT_EQ(mgr->closeDocument(nullptr), Acad::eNullObjectPointer);
    // With one document left there would be nothing to make current afterwards, so closing it is
    // refused even though it is neither locked nor in use.
    EXPECT_EQ(mgr->closeDocument(original), Acad::eNotApplicable);   // the last one
    ASSERT_EQ(open(drawing).opened, Acad::eOk);
    AcApDocument* dxf = mgr->curDocument();

    ASSERT_EQ(mgr->lockDocument(dxf), Acad::eOk);
    EXPECT_EQ(mgr->closeDocument(dxf), Acad::eLockViolation);
    ASSERT_EQ(mgr->unlockDocument(dxf), Acad::eOk);

    const std::vector<AcDbObjectId> ids = entities(dxf->database());
    ASSERT_EQ(ids.size(), 1u);
    AcDbEntity* ent = nullptr;
    // Open for read is already enough to block the close, because the held pointer would otherwise
    // outlive its database.
    ASSERT_EQ(acdbOpenObject(ent, ids[0], AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(mgr->closeDocument(dxf), Acad::eInvalidOpenState);
    ent->close();
    // The two refusals above must have no partial effect: the document is still listed and still
    // current, and it closes normally once the entity has been released.
    EXPECT_EQ(mgr->documentCount(), 2);
    EXPECT_EQ(mgr->curDocument(), dxf);

    ASSERT_EQ(mgr->closeDocument(dxf), Acad::eOk);
    // A closed document is no document any more (only its address is compared).
    EXPECT_EQ(mgr->closeDocument(dxf), Acad::eInvalidInput);
    EXPECT_EQ(mgr->lockDocument(dxf), Acad::eInvalidInput);
    EXPECT_EQ(mgr->unlockDocument(dxf), Acad::eInvalidInput);
    // For a pointer that is no longer a document the depth is simply 0, while the manager's calls
    // above answer with an error status.
    EXPECT_EQ(cadhost::lockDepth(dxf), 0);
    EXPECT_FALSE(cadhost::setFormatForSave(dxf, AcApDocument::kR12_dxf));
}

TEST_F(DocumentsTest, LocksBelongToTheirDocument) {
    AcApDocManager* mgr = acDocManagerPtr();
    ASSERT_EQ(mgr->lockDocument(original, AcAp::kWrite), Acad::eOk);
    ASSERT_EQ(open(drawing).opened, Acad::eOk);
    AcApDocument* dxf = mgr->curDocument();
    // The drawing's lock holds while the DXF is current; the DXF is not locked by it.
    EXPECT_EQ(cadhost::lockDepth(original), 1);
    EXPECT_EQ(original->myLockMode(), AcAp::kWrite);
    // Called without an argument, lockDepth answers for the current document, now the DXF. It
    // gives 0 while the original still stands at 1, so the counts are kept per document and not in
    // one shared total.
    EXPECT_EQ(cadhost::lockDepth(), 0);
    EXPECT_EQ(dxf->myLockMode(), AcAp::kNotLocked);
    ASSERT_EQ(mgr->lockDocument(dxf, AcAp::kRead), Acad::eOk);
    EXPECT_EQ(cadhost::lockDepth(dxf), 1);
    EXPECT_EQ(dxf->myLockMode(), AcAp::kRead);
    // Unlocked in another order than locked, and the drawing's while it is not current.
    ASSERT_EQ(mgr->unlockDocument(original), Acad::eOk);
    // The original's single lock is already released, so a second unlock is refused. It must not
    // take the DXF document's lock instead, which the next line checks by finding that depth still
    // 1.
    EXPECT_EQ(mgr->unlockDocument(original), Acad::eNotApplicable);
    EXPECT_EQ(cadhost::lockDepth(dxf), 1);
    ASSERT_EQ(mgr->unlockDocument(dxf), Acad::eOk);
    EXPECT_EQ(cadhost::lockDepth(dxf), 0);
    ASSERT_EQ(mgr->closeDocument(dxf), Acad::eOk);
}

// The command locks its drawing; inside it a DXF document is opened (left not current) and
// locked, and the command ends without unlocking it.
AcApDocument* gOpened = nullptr;
// A command function takes no arguments, so the test and the command exchange values through these
// globals. The start value -1 cannot be mistaken for a depth that the command measured.
int gDrawingLocksInside = -1;
std::string gPath;
void commandLeavingTheDxfLocked() {
    OpenJob job;
    job.path = gPath;
    // Without this the DXF would become current, and the curDocument() used at the end for the
    // lock count would no longer be the drawing that the command runs on.
    cadhost::leaveNextOpenedDocumentNotCurrent();
    acDocManagerPtr()->executeInApplicationContext(openInContext, &job);
    // job.current is the original here, because the new document was left not current. The new one
    // is found as the last in opening order; a failed open gives null, which the test checks
    // before it goes on.
    gOpened = job.opened == Acad::eOk ? cadhost::openDocuments().back() : nullptr;
    if (gOpened != nullptr) acDocManagerPtr()->lockDocument(gOpened);
    gDrawingLocksInside = cadhost::lockDepth(acDocManagerPtr()->curDocument());
}

TEST_F(DocumentsTest, TheStrictHostCountsALockOnADocumentThatIsNotTheDrawing) {
    auto* stack = AcEdCommandStack::cast(acrxSysRegistry()->at(ACRX_COMMAND_DOCK));
    ASSERT_EQ(stack->addCommand("KVDOCS", "KVLEAVELOCKED", "KVLEAVELOCKED", 0, commandLeavingTheDxfLocked),
              Acad::eOk);
    gPath = drawing;
    setShort("CMDECHO", 0);
    EXPECT_EQ(cadhost::runCommand("KVLEAVELOCKED", nullptr), RTNORM);
    // Taken out before the checks that can end the test early, so that a failure there does not
    // leave the command registered for later tests.
    stack->removeGroup("KVDOCS");
    ASSERT_NE(gOpened, nullptr);
    EXPECT_NE(gOpened, original);
    EXPECT_EQ(gDrawingLocksInside, 1);   // the command's own lock, on the drawing
    EXPECT_EQ(cadhost::strictFaults(), 1) << cadhost::strictFaultLog();
    EXPECT_NE(cadhost::strictFaultLog().find("still locked (1 lock not released)"), std::string::npos)
        << cadhost::strictFaultLog();
    // The fault was provoked on purpose and has been checked, so it is cleared from the log.
    cadhost::resetStrictFaults();
    // The check let go of the lock it counted, and the command's lock on the drawing is gone.
    EXPECT_EQ(cadhost::lockDepth(gOpened), 0);
    EXPECT_EQ(cadhost::lockDepth(original), 0);
    // Closing also confirms the release, since a document that is still locked answers
    // eLockViolation.
    EXPECT_EQ(acDocManagerPtr()->closeDocument(gOpened), Acad::eOk);
}

TEST_F(DocumentsTest, SymbolsAndMessagesStayWithTheDrawing) {
    // Static because the callback lambda has no captures and so cannot reach an ordinary local. A
    // static outlives the test body, so it is emptied before use in case the test runs more than
    // once in a process.
    static std::vector<int> messages;
    messages.clear();
    cadhost::Application* app = cadhost::attachApplication(
        [](int msg, void*) {
            messages.push_back(msg);
            return 0;
        },
        nullptr, nullptr);
    ASSERT_NE(app, nullptr);
    resbuf value{};
    value.restype = RTSHORT;
    value.resval.rint = 7;
    ASSERT_EQ(acedPutSym("KV_KEPT", &value), RTNORM);
    ASSERT_EQ(open(drawing).opened, Acad::eOk);
    resbuf* seen = nullptr;
    // An unset symbol is no error: the call returns RTNORM and leaves the result null. The value 7
    // is not lost, only out of reach until the drawing is current again.
    ASSERT_EQ(acedGetSym("KV_KEPT", &seen), RTNORM);
    EXPECT_EQ(seen, nullptr);   // the DXF document has symbols of its own
    ASSERT_EQ(acDocManagerPtr()->closeDocument(acDocManagerPtr()->curDocument()), Acad::eOk);
    ASSERT_EQ(acedGetSym("KV_KEPT", &seen), RTNORM);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->resval.rint, 7);
    // The list that acedGetSym hands out belongs to the caller and has to be released.
    acutRelRb(seen);
    // The vector is not emptied after the application was attached, so this covers both the
    // opening and the closing of the document.
    EXPECT_TRUE(messages.empty());   // no document messages for the DXF document
    cadhost::unloadApplication(app);
}

TEST_F(DocumentsTest, ANewDrawingDropsEveryOpenDocument) {
    ASSERT_EQ(open(drawing).opened, Acad::eOk);
    ASSERT_EQ(acDocManagerPtr()->documentCount(), 2);
    cadhost::newDocument();
    EXPECT_EQ(acDocManagerPtr()->documentCount(), 1);
    // From here on the document is asked for afresh and not taken from original, which was read
    // before the drawing was replaced.
    EXPECT_EQ(working(), acDocManagerPtr()->curDocument()->database());
    EXPECT_EQ(cadhost::openDocuments(), std::vector<AcApDocument*>{acDocManagerPtr()->curDocument()});
    // Brings the fixture's db up to the new drawing's database, since the one it held belonged to
    // the document that was replaced.
    db = working();
}

TEST_F(DocumentsTest, SaveFormatsOfDocumentsAndOfTheManager) {
    AcApDocManager* mgr = acDocManagerPtr();
    EXPECT_EQ(mgr->defaultFormatForSave(), AcApDocument::kR15_dxf);
    EXPECT_EQ(original->formatForSave(), AcApDocument::kR15_dxf);
    EXPECT_NE(static_cast<int>(AcApDocument::kR15_dxf), 1);
    EXPECT_EQ(static_cast<int>(AcApDocument::kR12_dxf), 1);

    // The default changes alone: documents keep their own format.
    ASSERT_EQ(mgr->setDefaultFormatForSave(AcApDocument::kR12_dxf), Acad::eOk);
    EXPECT_EQ(mgr->defaultFormatForSave(), AcApDocument::kR12_dxf);
    EXPECT_EQ(original->formatForSave(), AcApDocument::kR15_dxf);
    // The value 1 is left out because it is kR12_dxf. Casting the others makes SaveFormat values
    // the host has to refuse, and both setters are tried with each.
    for (int bad : {-1, 0, 2, 11, 14, 1000}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(mgr->setDefaultFormatForSave(static_cast<AcApDocument::SaveFormat>(bad)), Acad::eInvalidInput);
        EXPECT_EQ(mgr->defaultFormatForSave(), AcApDocument::kR12_dxf);
        EXPECT_FALSE(cadhost::setFormatForSave(original, static_cast<AcApDocument::SaveFormat>(bad)));
    }
    ASSERT_TRUE(cadhost::setFormatForSave(original, AcApDocument::kR15_dwg));
    EXPECT_EQ(original->formatForSave(), AcApDocument::kR15_dwg);
    EXPECT_EQ(mgr->defaultFormatForSave(), AcApDocument::kR12_dxf);
    EXPECT_FALSE(cadhost::setFormatForSave(nullptr, AcApDocument::kR15_dwg));

    // A document opened now starts at the start value, whatever the default is.
    ASSERT_EQ(open(drawing).opened, Acad::eOk);
    // Three different values are in play: the manager's default is kR12_dxf, the original has
    // kR15_dwg, and the new document has kR15_dxf. So the format was copied neither from the
    // manager nor from the document that was current before.
    EXPECT_EQ(mgr->curDocument()->formatForSave(), AcApDocument::kR15_dxf);
    ASSERT_EQ(mgr->closeDocument(mgr->curDocument()), Acad::eOk);

    // The default is the manager's: a new drawing keeps it, a new session starts again.
    cadhost::newDocument();
    EXPECT_EQ(mgr->defaultFormatForSave(), AcApDocument::kR12_dxf);
    EXPECT_EQ(mgr->curDocument()->formatForSave(), AcApDocument::kR15_dxf);
    // newDocument replaced the drawing and kept the manager's default; only the session reset puts
    // that default back to its start value.
    cadhost::resetSession();
    EXPECT_EQ(mgr->defaultFormatForSave(), AcApDocument::kR15_dxf);
    db = working();
}

}  // namespace
