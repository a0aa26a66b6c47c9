// The MFC services the plug-in uses: CString, the extension-module record and its resource chain,
// message boxes, and the host's user-interface extension.
#pragma once

#include <compare>
#include <string>

#include "host/win.h"

// A value string with MFC's interface. Positions and counts are in chars; out-of-range arguments
// are clamped, never undefined.
class CADHOST_API CString {
public:
    CString() = default;
    CString(const char* text) : mText(text ? text : "") {}
    CString(const char* text, int length);
    CString(char ch, int repeat = 1);
    CString(const std::string& text) : mText(text) {}

    int GetLength() const { return static_cast<int>(mText.size()); }
    bool IsEmpty() const { return mText.empty(); }
    void Empty() { mText.clear(); }
    const char* GetString() const { return mText.c_str(); }
    operator const char*() const { return mText.c_str(); }
    const std::string& str() const { return mText; }

    char GetAt(int index) const;
    void SetAt(int index, char ch);
    char operator[](int index) const { return GetAt(index); }

    // Room for at least minLength chars; ReleaseBuffer(-1) takes the length up to the first NUL.
    char* GetBuffer(int minLength = 0);
    void ReleaseBuffer(int newLength = -1);

    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();

    int Compare(const char* other) const;
    int CompareNoCase(const char* other) const;

    // -1 when not found.
    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* chars) const;

    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString SpanIncluding(const char* chars) const;
    CString SpanExcluding(const char* chars) const;
    // Next token at or after start; start becomes -1 after the last.
    CString Tokenize(const char* tokens, int& start) const;

    CString& Trim();
    CString& Trim(char ch);
    CString& Trim(const char* chars);
    CString& TrimLeft();
    CString& TrimLeft(char ch);
    CString& TrimLeft(const char* chars);
    CString& TrimRight();
    CString& TrimRight(char ch);
    CString& TrimRight(const char* chars);

    // Answer the number of replacements or removals.
    int Replace(char oldCh, char newCh);
    int Replace(const char* oldText, const char* newText);
    int Remove(char ch);
    int Insert(int index, char ch);
    int Insert(int index, const char* text);
    int Delete(int index, int count = 1);

    CString& operator+=(const CString& other) { mText += other.mText; return *this; }
    CString& operator+=(const char* other) { if (other) mText += other; return *this; }
    CString& operator+=(char ch) { mText += ch; return *this; }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.mText + b.mText); }
    friend CString operator+(const CString& a, const char* b) { CString r(a); r += b; return r; }
    friend CString operator+(const char* a, const CString& b) { CString r(a); r += b; return r; }
    friend CString operator+(const CString& a, char b) { CString r(a); r += b; return r; }
    friend CString operator+(char a, const CString& b) { CString r(a); r += b; return r; }

    friend bool operator==(const CString& a, const CString& b) { return a.mText == b.mText; }
    friend bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
    friend std::strong_ordering operator<=>(const CString& a, const CString& b) { return a.mText <=> b.mText; }
    friend std::strong_ordering operator<=>(const CString& a, const char* b) { return a.Compare(b) <=> 0; }

private:
    std::string mText;
};

// ---------------------------------------------------------------------------------------------
// Extension modules.
struct AFX_EXTENSION_MODULE {
    BOOL bInitialized;
    HMODULE hModule;
    HMODULE hResource;
    void* pFirstSharedClass;
    void* pFirstSharedFactory;
};

// Non-zero on success. Fails when module is null (or when a test asked it to:
// cadhost::failNextExtensionModuleInit).
CADHOST_API BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module);
// Frees the module's CDynLinkLibrary records and clears the state.
CADHOST_API void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL all = FALSE);

// One entry of the host's resource chain; made with new, owned by the chain from then on and
// deleted by AfxTermExtensionModule (or when the module is unloaded).
class CADHOST_API CDynLinkLibrary {
public:
    explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL system = FALSE);
    CDynLinkLibrary(HINSTANCE module, HINSTANCE resource);
    virtual ~CDynLinkLibrary();
    HMODULE m_hModule;
    HMODULE m_hResource;
    BOOL m_bSystem;
    CDynLinkLibrary(const CDynLinkLibrary&) = delete;
    CDynLinkLibrary& operator=(const CDynLinkLibrary&) = delete;
};

// The module state's current resource handle (the host's own at start).
CADHOST_API HINSTANCE AfxGetResourceHandle();
CADHOST_API void AfxSetResourceHandle(HINSTANCE resource);
CADHOST_API HINSTANCE AfxGetInstanceHandle();

// Makes the given module's resources current for this object's lifetime (the host's current
// resource handle when null).
class CADHOST_API CAcModuleResourceOverride {
public:
    explicit CAcModuleResourceOverride(HINSTANCE resource = nullptr);
    ~CAcModuleResourceOverride();
    CAcModuleResourceOverride(const CAcModuleResourceOverride&) = delete;
    CAcModuleResourceOverride& operator=(const CAcModuleResourceOverride&) = delete;

private:
    HINSTANCE mPrevious;
};

// The host's user-interface extension.
CADHOST_API void InitAcUiDLL();

// Prints the box and its answer on the command line and answers the button (IDOK, IDYES, ...):
// the next answer names a button ("OK", "Cancel", "Yes", "No", ... or its first letter, any case);
// with no answer left, or one that names no button of the box, the default button.
CADHOST_API int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);

// ---------------------------------------------------------------------------------------------
// Files, folders and threads. Paths as in host/win.h ("\" or "/", "X:" drives).

// Finds the entries of one folder that match a name pattern: `*` and `?` without regard to case
// ("*.*" matches every name). Entries come sorted by name (bytes), "." and ".." first outside a
// drive root, as the platform reports them. A symbolic link is a reparse point
// (FILE_ATTRIBUTE_REPARSE_POINT); it is a directory too when it leads to one.
//   BOOL more = find.FindFile("C:\\A\\*.dxf");
//   while (more) { more = find.FindNextFile(); ... find.GetFilePath() ... }
class CADHOST_API CFileFind {
public:
    CFileFind();
    virtual ~CFileFind();
    // FALSE when nothing matches or the folder cannot be listed (GetLastError tells which).
    // null: "*.*" of the current folder.
    virtual BOOL FindFile(const char* name = nullptr, DWORD unused = 0);
    // Makes the next entry current; answers FALSE when it was the last one (it is still current),
    // or when there was none left (then no entry is current).
    virtual BOOL FindNextFile();
    void Close();

    // Of the current entry; empty (or FALSE, 0) when none is current.
    CString GetFilePath() const;   // the folder as asked, its separator, the name
    CString GetFileName() const;
    CString GetFileTitle() const;  // the name without its last extension
    CString GetRoot() const;       // the folder with its separator
    ULONGLONG GetLength() const;
    DWORD GetAttributes() const;
    BOOL MatchesMask(DWORD mask) const;   // any of the FILE_ATTRIBUTE_* bits
    BOOL IsDirectory() const;
    BOOL IsDots() const;                  // "." or ".."
    BOOL IsReadOnly() const;
    BOOL IsHidden() const;
    BOOL IsArchived() const;

    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;

private:
    struct Impl;
    Impl* mImpl = nullptr;
};

class CADHOST_API CFileException {
public:
    enum { none = 0, genericException = 1, fileNotFound = 2, badPath = 3, tooManyOpenFiles = 4,
           accessDenied = 5, invalidFile = 6, removeCurrentDir = 7, directoryFull = 8,
           badSeek = 9, hardIO = 10, sharingViolation = 11, lockViolation = 12, diskFull = 13,
           endOfFile = 14 };
    int m_cause = none;
    LONG m_lOsError = 0;   // the Windows error (ERROR_*)
    CString m_strFileName;
};

class CADHOST_API CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
};

// A text file read and written line by line. Text mode (the default, typeText) reads lines that
// end in CR LF or LF alike and writes "\n" as CR LF; typeBinary keeps every byte.
class CADHOST_API CStdioFile : public CFile {
public:
    CStdioFile();
    virtual ~CStdioFile();   // closes the file
    // FALSE (error filled when given) for a missing file, a missing drive or folder, a folder,
    // or no permission. modeCreate truncates unless modeNoTruncate; without it the file must exist.
    virtual BOOL Open(const char* fileName, UINT openFlags, CFileException* error = nullptr);
    virtual void Close();
    BOOL IsOpen() const;
    // The next line without its end; FALSE at the end of the file (line emptied).
    virtual BOOL ReadString(CString& line);
    // At most max - 1 chars up to and with the "\n"; null at the end of the file.
    virtual char* ReadString(char* buffer, UINT max);
    virtual void WriteString(const char* text);
    ULONGLONG GetLength() const;
    CString GetFilePath() const;

    CStdioFile(const CStdioFile&) = delete;
    CStdioFile& operator=(const CStdioFile&) = delete;

private:
    struct Impl;
    Impl* mImpl = nullptr;
};

// A thread over std::thread. m_bAutoDelete (TRUE unless changed before the thread runs, e.g.
// with CREATE_SUSPENDED) deletes the object, and closes m_hThread, when the procedure returns.
// Priorities are recorded (cadhost::threadRecords), not applied. A thread of a plug-in still
// running after message 2 (unload) is a strict fault; the host then waits for it before it
// unloads the code.
using AFX_THREADPROC = UINT (*)(LPVOID);
class CADHOST_API CWinThread {
public:
    virtual ~CWinThread();
    BOOL SetThreadPriority(int priority);
    int GetThreadPriority();
    // The thread runs once the suspend count drops to 0; answers the count before (0xFFFFFFFF
    // on failure).
    DWORD ResumeThread();
    DWORD SuspendThread();   // only before the thread started
    operator HANDLE() const { return m_hThread; }

    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    BOOL m_bAutoDelete = TRUE;

    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

private:
    friend struct CWinThreadAccess;
    CWinThread();
    struct Impl;
    Impl* mImpl = nullptr;
};
// Starts proc(param) on a new thread; null when no thread could be made.
CADHOST_API CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param,
                                       int priority = THREAD_PRIORITY_NORMAL, UINT stackSize = 0,
                                       DWORD createFlags = 0, void* security = nullptr);

// ---------------------------------------------------------------------------------------------
// The host's drawing view and status bar.
class CADHOST_API CView {
public:
    HWND GetSafeHwnd() const { return m_hWnd; }
    HWND m_hWnd = nullptr;
};
// The drawing view of the host's frame: one for the session, never null.
CADHOST_API CView* acedGetAcadDwgView();
// The progress meter in the status bar, recorded (cadhost::statusBarLog). 0 on success, -1 for
// a range whose end is below its start or a position without a meter.
CADHOST_API int acedSetStatusBarProgressMeter(const char* label, int minPos, int maxPos);
CADHOST_API int acedSetStatusBarProgressMeterPos(int pos);
CADHOST_API void acedRestoreStatusBar();

// ---------------------------------------------------------------------------------------------
// Headless windows: dialogs made from registered templates (host/win.h), list boxes and pictures.
// Main thread only. A modal dialog takes its events from the answer queue, one a line:
//   tick        one WM_TIMER for each live timer, now
//   wait        WM_TIMER at the timers' periods, in real time, until no timer is left or the
//               dialog has ended (60 s at most)
//   select N    line N (from 1) of the dialog's first list box becomes current: LBN_SELCHANGE
//   ok, open or an empty line: button 1 (IDOK); cancel: button 2 (IDCANCEL)
// With no line left: wait, then cancel, so no answer depends on timing. Message boxes shown
// meanwhile take the next line as they always do. The dialog prints `Dialog ID "CAPTION"` when it
// opens and `Dialog ID: EVENT` for each event, after tick and wait each list box's lines
// ("  N TEXT", "> N TEXT" for the current one).
#include <bit>

class CWnd;
class CDataExchange;

class CCmdTarget;

// Message maps, spelt as MFC spells them.
using AFX_PMSG = void (CCmdTarget::*)();
using AFX_PMSGW = void (CWnd::*)();
enum AfxSig : UINT_PTR {
    AfxSig_end = 0,
    AfxSig_vv,     // void ()
    AfxSig_vw,     // void (UINT_PTR)
    AfxSigCmd_v,   // void (), a command or notification
};
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;
    UINT nID;
    UINT nLastID;
    UINT_PTR nSig;
    AFX_PMSG pfn;
};
struct AFX_MSGMAP {
    const AFX_MSGMAP* (PASCAL* pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// The root of the message maps (an empty map).
class CADHOST_API CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

protected:
    static const AFX_MSGMAP* PASCAL GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

#define DECLARE_MESSAGE_MAP()                                  \
protected:                                                     \
    static const AFX_MSGMAP* PASCAL GetThisMessageMap();       \
    virtual const AFX_MSGMAP* GetMessageMap() const;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                         \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }  \
    const AFX_MSGMAP* PASCAL theClass::GetThisMessageMap() {                           \
        using ThisClass [[maybe_unused]] = theClass;                                   \
        using TheBaseClass = baseClass;                                                \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                  \
            {0, 0, 0, 0, AfxSig_end, nullptr}};                                            \
        static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
        return &messageMap;                                                                \
    }

#define ON_WM_TIMER()                                                                      \
    {WM_TIMER, 0, 0, 0, AfxSig_vw,                                                         \
     std::bit_cast<AFX_PMSG>(static_cast<void (AFX_MSG_CALL CWnd::*)(UINT_PTR)>(&ThisClass::OnTimer))},
#define ON_WM_DESTROY()                                                                    \
    {WM_DESTROY, 0, 0, 0, AfxSig_vv,                                                       \
     static_cast<AFX_PMSG>(static_cast<void (AFX_MSG_CALL CWnd::*)()>(&ThisClass::OnDestroy))},
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                             \
    {WM_COMMAND, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(id), \
     AfxSigCmd_v, static_cast<AFX_PMSG>(memberFxn)},
#define ON_COMMAND(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)

// A window object; m_hWnd is set while it is bound to a live window (a dialog, or one of its
// controls through DDX_Control) and null before and after.
class CADHOST_API CWnd : public CCmdTarget {
public:
    CWnd();
    ~CWnd() override;
    HWND GetSafeHwnd() const { return m_hWnd; }
    int GetDlgCtrlID() const;   // 0 when not bound to a control
    // Sends a message through the message map of the object bound to the window: WM_TIMER
    // (wParam the timer), WM_COMMAND (wParam MAKEWPARAM(id, code)), WM_DESTROY. 0 when not bound.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // A timer of this window (nonzero id, elapse in ms, at least 1): answers idEvent, 0 when the
    // window is not live or idEvent is 0; the same id again restarts that timer. The callback,
    // when given, is not called: WM_TIMER goes through the message map.
    UINT_PTR SetTimer(UINT_PTR idEvent, UINT elapse, void (CALLBACK* timerProc)(HWND, UINT, UINT_PTR, DWORD) = nullptr);
    BOOL KillTimer(UINT_PTR idEvent);   // FALSE for a timer that is not live
    // FALSE: DoDataExchange puts the values into the controls; TRUE: takes them back.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* dx);
    void SetWindowText(const char* text);
    void GetWindowText(CString& text) const;
    HWND m_hWnd = nullptr;

    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

protected:
    afx_msg void OnTimer(UINT_PTR idEvent);   // the default handling: nothing
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
    friend struct CWndAccess;
};

class CADHOST_API CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
};
// Binds `control` to the dialog's control `id` while the dialog lives (nothing when it is
// bound already). A template without that control is a strict fault and binds nothing.
CADHOST_API void DDX_Control(CDataExchange* dx, int id, CWnd& control);

// A modal dialog made from template `idTemplate` (host/win.h). DoModal answers the value given
// to EndDialog, -1 when there is no such template. The parent is not used.
class CADHOST_API CDialog : public CWnd {
public:
    explicit CDialog(UINT idTemplate, CWnd* parent = nullptr);
    ~CDialog() override;
    virtual INT_PTR DoModal();
    // UpdateData(FALSE); TRUE.
    virtual BOOL OnInitDialog();
    // UpdateData(TRUE), then EndDialog(IDOK); EndDialog(IDCANCEL).
    virtual void OnOK();
    virtual void OnCancel();
    // Ends the modal loop once the current event is handled; DoModal then answers `result`.
    void EndDialog(int result);
    UINT m_nIDHelp;

protected:
    DECLARE_MESSAGE_MAP()

private:
    UINT mTemplate;
    CWnd* mParent;
    bool mEnded = false;
    int mResult = 0;
    friend struct CDialogAccess;
};

// A list box control. Unbound, or bound to a control that is no list box: LB_ERR (nothing for
// the void calls, GetText's string emptied). A line inserted or deleted before the current line
// moves it; deleting the current line leaves none current.
class CADHOST_API CListBox : public CWnd {
public:
    int GetCount() const;
    int GetCurSel() const;
    // The index; LB_ERR for -1 (no line current then) or an index out of range (unchanged).
    int SetCurSel(int select);
    int GetTextLen(int index) const;
    // Copies the line and a NUL; answers its length.
    int GetText(int index, char* buffer) const;
    void GetText(int index, CString& text) const;
    // The new line's index: at the end, or in order in a sorted list box (LBS_SORT).
    int AddString(const char* text);
    // At index (-1: at the end); LB_ERR for an index above the count.
    int InsertString(int index, const char* text);
    // The number of lines left.
    int DeleteString(UINT index);
    void ResetContent();
};

// A static control. SetBitmap shows a bitmap (null: none) and answers the one shown before; the
// control does not own them. What a picture control shows is written to
// ROOT/dialogs/TEMPLATE-CONTROL.svg (ROOT is the --root folder): the file is removed when the
// dialog opens and then holds the last picture shown (showing none leaves it), also once the
// dialog has ended. A bitmap is no longer shown once its dialog has ended.
class CADHOST_API CStatic : public CWnd {
public:
    HBITMAP SetBitmap(HBITMAP bitmap);
    HBITMAP GetBitmap() const;
};
