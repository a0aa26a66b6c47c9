// Editor services: the AutoLISP bridge, selection sets, system variables, prompts, host commands,
// redraw, and the document manager with its locks and transaction managers.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "host/core.h"
#include "host/runtime.h"
#include "host/win.h"

// ---------------------------------------------------------------------------------------------
// AutoLISP bridge. Functions are defined per document and per application: the application whose
// message is being handled when acedDefun runs gets message 5 when the function is called.

// RTNORM, or 0 when the name is empty, the code negative, no application is being served or no
// document is current (0 is also not RTNORM, so both ways of checking see the failure).
CADHOST_API int acedDefun(const char* name, int funcNumber);
// RTNORM, or RTERROR when this application defined no such function with that code.
CADHOST_API int acedUndef(const char* name, int funcNumber);
// The handler is called directly instead of sending message 5; RTERROR for an unknown code.
CADHOST_API int acedRegFunc(int (*handler)(), int funcNumber);
// The code of the function being called; RTERROR outside a call.
CADHOST_API int acedGetFunCode();
// The argument list of the call: the host's own list, freed by the host after the call. Never
// release it. nullptr when the call has no arguments (or outside a call).
CADHOST_API resbuf* acedGetArgs();

// The value handed back; each replaces the previous one of the same call. RTNORM, RTERROR outside
// a call or for a bad argument.
CADHOST_API int acedRetVoid();
CADHOST_API int acedRetNil();
CADHOST_API int acedRetT();
CADHOST_API int acedRetInt(int value);
CADHOST_API int acedRetReal(ads_real value);
CADHOST_API int acedRetPoint(const ads_point point);   // a 3-D point
CADHOST_API int acedRetStr(const char* text);         // nullptr: the empty string
CADHOST_API int acedRetName(const ads_name name, int type);   // RTENAME or RTPICKS
// Copies the list; the caller keeps and releases its own. nullptr hands back nil.
CADHOST_API int acedRetList(const resbuf* list);
CADHOST_API int acedRetVal(const resbuf* value);      // one item (its rbnext is ignored)

// AutoLISP symbols of the current document. acedPutSym copies the value (nullptr or RTNIL: nil);
// acedGetSym gives a new list that the caller releases (nullptr for nil). RTERROR for no name.
CADHOST_API int acedPutSym(const char* name, const resbuf* value);
CADHOST_API int acedGetSym(const char* name, resbuf** value);

// ---------------------------------------------------------------------------------------------
// Selection sets. A set name is {number, tag}; numbers are never reused, so a stale name is
// refused (RTERROR), never mistaken for another set.

// ent and ss null: a new empty set in result. ent given and ss null: a new set holding ent.
// Both given: ent is added to ss (no duplicate), result = ss.
CADHOST_API int acedSSAdd(const ads_name ent, const ads_name ss, ads_name result);
CADHOST_API int acedSSDel(const ads_name ent, const ads_name ss);
CADHOST_API int acedSSMemb(const ads_name ent, const ads_name ss);     // RTNORM / RTERROR
CADHOST_API int acedSSLength(const ads_name ss, Adesk::Int32* length);
CADHOST_API int acedSSLength(const ads_name ss, long* length);
CADHOST_API int acedSSName(const ads_name ss, Adesk::Int32 index, ads_name entity);
CADHOST_API int acedSSFree(const ads_name ss);
// Modes: "X" (the whole drawing), ":E" (pt1: entities within the pick box of the point),
// "CP" (pt1: a resbuf list of points: inside or crossing the polygon), "WP" (inside it), "F"
// (pt1: a list of points: crossing the fence), "C", "W", "B"
// (pt1, pt2 box corners: crossing when drawn right to left), "L" (last entity), "I" (pickfirst),
// "P" (previous), nullptr (pickfirst when it holds something, else "Select objects: " answered
// from the answer queue). filter: a list of (group . value) tests, all of which must hold:
// 0 type (DXF name), 8 layer, 2 block name, 62 colour, with wildcards, case-insensitive.
// RTNORM with a new set; RTERROR when nothing was selected (ss set to the null name); RTCAN.
CADHOST_API int acedSSGet(const char* mode, const void* pt1, const void* pt2, const resbuf* filter,
                          ads_name ss);
// The pickfirst set: gset/pset get a new list of one RTPICKS item (a new set each) or nullptr
// when empty. The caller releases the lists and frees the sets.
CADHOST_API int acedSSGetFirst(resbuf** gset, resbuf** pset);
CADHOST_API int acedSSSetFirst(const ads_name pset, const ads_name unused);

// ---------------------------------------------------------------------------------------------
// System variables. acedGetVar fills result (an RTSTR value is a new string the caller frees
// with acutDelString or free()); acedSetVar takes the variable's own type (an RTSHORT variable
// also takes RTLONG in range, a point variable RTPOINT or RT3DPOINT). RTERROR for an unknown
// name, a wrong type, a value out of range, or a read-only variable.
CADHOST_API int acedGetVar(const char* name, resbuf* result);
CADHOST_API int acedSetVar(const char* name, const resbuf* value);

// ---------------------------------------------------------------------------------------------
// Prompts. Answers come from the host's answer queue (cadhost::setAnswers); each prompt is
// printed with its answer. No answer left: RTCAN. An empty answer: RTNONE (RTERROR for
// acedEntSel, with ERRNO 52), unless acedInitGet's RSG_NONULL asks again.
constexpr int RSG_NONULL = 0x0001;
constexpr int RSG_NOZERO = 0x0002;
constexpr int RSG_NONEG = 0x0004;
constexpr int RSG_NOLIM = 0x0008;
constexpr int RSG_GETZ = 0x0010;
constexpr int RSG_DASH = 0x0020;
constexpr int RSG_2D = 0x0040;
constexpr int RSG_OTHER = 0x0080;

// Applies to the next prompt only. Keywords are separated by blanks; the capital letters that
// start a keyword are the shortest answer that selects it.
CADHOST_API int acedInitGet(int flags, const char* keywords);
CADHOST_API int acedGetInt(const char* prompt, int* result);
CADHOST_API int acedGetReal(const char* prompt, ads_real* result);
CADHOST_API int acedGetDist(const ads_point base, const char* prompt, ads_real* result);
CADHOST_API int acedGetAngle(const ads_point base, const char* prompt, ads_real* result);
// cronly non-zero: blanks belong to the text. The 3-argument forms assume 133 chars of room.
CADHOST_API int acedGetString(int cronly, const char* prompt, char* result, std::size_t size);
CADHOST_API int acedGetString(int cronly, const char* prompt, char* result);
// The full keyword in result; RTNONE for an empty answer.
CADHOST_API int acedGetKword(const char* prompt, char* result, std::size_t size);
CADHOST_API int acedGetKword(const char* prompt, char* result);
// The keyword (or with RSG_OTHER the text) of the last prompt that answered RTKWORD.
CADHOST_API int acedGetInput(char* result, std::size_t size);
CADHOST_API int acedGetInput(char* result);
// Point answers: "x,y" or "x,y,z". base may be null.
CADHOST_API int acedGetPoint(const ads_point base, const char* prompt, ads_point result);
CADHOST_API int acedGetCorner(const ads_point base, const char* prompt, ads_point result);
// Answer "x,y[,z]": the entity nearest the point within the pick box (RTERROR with ERRNO 7 when
// none); or an entity handle in hexadecimal.
CADHOST_API int acedEntSel(const char* prompt, ads_name entity, ads_point pickPoint);

// ---------------------------------------------------------------------------------------------
// Commands through the command line. Items are (type, value) pairs ending with RTNONE (or 0);
// the first is the command name. A string "\\" (PAUSE) takes the next answer of the queue.
// RTNORM when the command ran; RTERROR for an unknown command ("Unknown command") or a
// refused answer.
#define PAUSE "\\"
CADHOST_API int acedCommand(int rtype, ...);
CADHOST_API int acedCmd(const resbuf* items);

// Mode 1 redraws (counted, see host/session.h). ent null: the whole drawing.
CADHOST_API int acedRedraw(const ads_name ent, int mode);
CADHOST_API int acedUpdateDisplay();

// ---------------------------------------------------------------------------------------------
// Window-message filters. Each message the host takes goes first through the registered filters,
// in registration order; the first that answers TRUE consumes it (the later filters and the host
// never see it). A filter still registered when its application is unloaded is a strict fault,
// and the host removes it.
using AcedFilterWinMsgFn = BOOL (*)(MSG* pMsg);
// false for null, a filter already registered, or a registration the host refuses.
CADHOST_API bool acedRegisterFilterWinMsg(const AcedFilterWinMsgFn pfn);
// false when `pfn` is not registered.
CADHOST_API bool acedRemoveFilterWinMsg(const AcedFilterWinMsgFn pfn);

// ---------------------------------------------------------------------------------------------
// Documents.
namespace AcAp {
enum DocLockMode : int {
    kNone = 0x00,
    kAutoWrite = 0x01,
    kNotLocked = 0x02,
    kWrite = 0x04,
    kProtectedAutoWrite = 0x08,
    kRead = 0x10,
    kXWrite = 0x20,
};
}  // namespace AcAp

class AcTransaction;

// Transactions are counted; the database layer gives them their undo.
class CADHOST_API AcTransactionManager : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcTransactionManager);
    AcTransactionManager();
    ~AcTransactionManager() override;
    AcTransaction* startTransaction();
    // eNoDatabase when none is active.
    Acad::ErrorStatus endTransaction();
    Acad::ErrorStatus abortTransaction();
    int numActiveTransactions() const;
    AcTransaction* topTransaction() const;
    // Graphics of queued or changed entities are brought up to date (counted).
    void flushGraphics();
    Acad::ErrorStatus queueForGraphicsFlush();
    void enableGraphicsFlush(bool enable);

private:
    struct Impl;
    Impl* mImpl = nullptr;
};

class CADHOST_API AcApDocument : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcApDocument);
    // Formats a drawing can be saved in, by the host's numbers. Documents and the manager's
    // default start at kR15_dxf (what cadhost --save writes).
    enum SaveFormat : int {
        kUnknown = -1,
        kR12_dxf = 1,
        kR15_dwg = 12,
        kR15_dxf = 13,
    };
    ~AcApDocument() override;
    AcDbDatabase* database() const;
    // The drawing's path ("" for a new drawing, shown as "Drawing1.dwg" by DWGNAME).
    const char* fileName() const;
    const char* docTitle() const;
    AcTransactionManager* transactionManager() const;
    AcAp::DocLockMode myLockMode() const;
    bool isQuiescent() const;
    SaveFormat formatForSave() const;

    struct Impl;   // the host's record of the document

private:
    friend struct DocumentAccess;
    AcApDocument();
    Impl* mImpl = nullptr;
};

// The open documents, oldest first, as they were when the iterator was made.
class CADHOST_API AcApDocumentIterator {
public:
    explicit AcApDocumentIterator(std::vector<AcApDocument*> documents) : mDocuments(std::move(documents)) {}
    virtual ~AcApDocumentIterator() = default;
    bool done() const { return mNext >= mDocuments.size(); }
    void step() { ++mNext; }
    AcApDocument* document() { return done() ? nullptr : mDocuments[mNext]; }

private:
    std::vector<AcApDocument*> mDocuments;
    std::size_t mNext = 0;
};

class CADHOST_API AcApDocManager : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcApDocManager);
    AcApDocument* curDocument() const;
    AcApDocument* mdiActiveDocument() const;
    // The document of an open database; nullptr for any other database.
    AcApDocument* document(const AcDbDatabase* pDb) const;
    // A new iterator over the open documents; the caller deletes it.
    AcApDocumentIterator* newAcApDocumentIterator();
    // Open documents; each has its own database, and the working database is the current one's.
    int documentCount() const;
    // True only while executeInApplicationContext runs its function.
    bool isApplicationContext() const;
    // Runs procAddr(pData) in the application context; it has run when this returns.
    void executeInApplicationContext(void (*procAddr)(void*), void* pData) const;
    // Application context only (eNotApplicable otherwise): the DXF file becomes a new document,
    // which is current (eFileNotFound when there is no such file, eFilerError when it does not
    // load; nothing opened). Applications get no document messages for it.
    Acad::ErrorStatus appContextOpenDocument(const char* pszDrawingName);
    // Closes an open document and deletes its database; when it was current, the document that
    // was current before it is current again. eInvalidInput for no open document, eLockViolation
    // while it is locked, eNotApplicable for the last one.
    Acad::ErrorStatus closeDocument(AcApDocument* pAcTargetDocument);
    // eInvalidInput, nothing changed, for a value that is not one of AcApDocument::SaveFormat
    // (kUnknown included). Documents keep their own format.
    Acad::ErrorStatus setDefaultFormatForSave(AcApDocument::SaveFormat format);
    AcApDocument::SaveFormat defaultFormatForSave() const;
    // Nested locks count per document and hold while another document is current;
    // eInvalidInput for a pointer that is no open document.
    Acad::ErrorStatus lockDocument(AcApDocument* doc, AcAp::DocLockMode mode = AcAp::kWrite,
                                   const char* globalCmdName = nullptr,
                                   const char* localCmdName = nullptr, bool prompt = true);
    // eNotApplicable when the document is not locked.
    Acad::ErrorStatus unlockDocument(AcApDocument* doc);
    // The resource handle used for dialogs; the previous one is answered by push/pop.
    HINSTANCE curResourceHandle() const;
    void pushResourceHandle(HINSTANCE resource);
    void popResourceHandle();
    // Queued text runs as console input after the current call (see cadhost::takeQueuedInput).
    Acad::ErrorStatus sendStringToExecute(AcApDocument* doc, const char* text, bool activate = true,
                                          bool wrapUpInactiveDoc = false, bool echoString = true);
};

CADHOST_API AcApDocManager* acDocManagerPtr();
#define acDocManager acDocManagerPtr()
// The current document's transaction manager.
CADHOST_API AcTransactionManager* acTransactionManagerPtr();
#define actrTransactionManager acTransactionManagerPtr()
