// The few Windows types and services the plug-in uses, in Linux terms. A module handle is the
// load base address of the shared object (or executable) that holds the module's code.
#pragma once

#include "host/core.h"

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
struct HWND__;
using HWND = HWND__*;

using BOOL = int;
using DWORD = unsigned long;
using UINT = unsigned int;
using WORD = unsigned short;
using BYTE = unsigned char;
using LONG = long;
using LPVOID = void*;
using LPCSTR = const char*;
using LPSTR = char*;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL nullptr
#endif
#define WINAPI
#define CALLBACK
#define APIENTRY

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;

// Message-box styles and answers.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFMASK = 0x00000F00;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The module's string table (resource strings by id). A module registers its table from a static
// initialiser; LoadStringA reads it.
struct CadhostStringResource {
    UINT id;
    const char* text;
};
CADHOST_API void cadhostRegisterStringTable(HINSTANCE module, const CadhostStringResource* table, int count);
CADHOST_API void cadhostUnregisterStringTable(HINSTANCE module);
// The handle of the module whose code or data holds `address`; nullptr when none.
CADHOST_API HINSTANCE cadhostModuleHandleFromAddress(const void* address);

// Copies at most size-1 characters and a terminating NUL; answers the number copied, 0 when the
// string does not exist (buffer then empty) or size < 1.
CADHOST_API int LoadStringA(HINSTANCE instance, UINT id, char* buffer, int size);
#define LoadString LoadStringA

// ---------------------------------------------------------------------------------------------
// Files, folders, the environment, threads and the shell.
// Paths take "\" and "/" alike. "X:" (a letter and a colon, any case) is the folder
// ROOT/drives/X of the machine root (cadhost --root): a drive that has no such folder is missing.
// Paths the host hands back keep the form they were asked in: "C:\A\x.dxf" ("\" only) under a
// drive, native ("/" only) otherwise.
using HANDLE = void*;
using INT = int;
using ULONGLONG = unsigned long long;
using LPDWORD = DWORD*;

// Error codes of GetLastError beside the general ones (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND,
// ERROR_ACCESS_DENIED, ERROR_INVALID_HANDLE, ERROR_INVALID_PARAMETER, ERROR_MORE_DATA), which
// host/winreg.h holds.
constexpr LONG ERROR_PATH_NOT_FOUND = 3;
constexpr LONG ERROR_NO_MORE_FILES = 18;
constexpr LONG ERROR_ENVVAR_NOT_FOUND = 203;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x00000100;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x00000400;
constexpr DWORD FILE_ATTRIBUTE_COMPRESSED = 0x00000800;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// The calling thread's last error (each thread its own).
CADHOST_API DWORD GetLastError();
CADHOST_API void SetLastError(DWORD error);

// The attributes of a file or folder (FILE_ATTRIBUTE_*), INVALID_FILE_ATTRIBUTES when missing.
CADHOST_API DWORD GetFileAttributesA(LPCSTR path);
#define GetFileAttributes GetFileAttributesA

// The environment as it was when the host started (SetEnvironmentVariableA changes the host's
// copy only). Answers the length without the NUL when the value fits in `size`, else the size
// needed with the NUL (buffer untouched); 0 for an unset name (ERROR_ENVVAR_NOT_FOUND).
CADHOST_API DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);
// value null removes the name. FALSE for no name or a name holding "=".
CADHOST_API BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value);
#define GetEnvironmentVariable GetEnvironmentVariableA
#define SetEnvironmentVariable SetEnvironmentVariableA

// Threads (see CWinThread in host/mfc.h). Priorities are recorded, never applied.
constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;
constexpr DWORD CREATE_SUSPENDED = 0x00000004;
constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
constexpr DWORD WAIT_TIMEOUT = 0x00000102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD STILL_ACTIVE = 259;

// A thread handle is signalled when its thread has ended. A handle that is not open (closed, or
// never one) answers WAIT_FAILED with ERROR_INVALID_HANDLE.
CADHOST_API DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
CADHOST_API BOOL CloseHandle(HANDLE handle);
// STILL_ACTIVE while the thread runs, then its procedure's answer.
CADHOST_API BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
CADHOST_API BOOL SetThreadPriority(HANDLE thread, int priority);
CADHOST_API int GetThreadPriority(HANDLE thread);
CADHOST_API void Sleep(DWORD milliseconds);

// The shell. "open" (or a null operation) of an existing file prints `Shell open: PATH` on a line
// of its own and records it (cadhost::shellRequests); nothing is loaded. Answers a value above
// 32 on success, SE_ERR_FNF for a missing file, SE_ERR_NOASSOC for another operation.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOW = 5;
constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_PNF = 3;
constexpr int SE_ERR_NOASSOC = 31;
CADHOST_API HINSTANCE ShellExecuteA(HWND parent, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                                    LPCSTR directory, INT showCommand);
#define ShellExecute ShellExecuteA

// Host-internal (cadhost and tests; the plug-in never calls these): paths, records, test holds.
#include <string>
#include <vector>
namespace cadhost {
// The native path of a host path; false (native empty) for a missing drive.
CADHOST_API bool nativePath(const std::string& hostPath, std::string& native);
// True for "X:" followed by nothing, "\" or "/" (a path on a drive).
CADHOST_API bool isDrivePath(const std::string& path);

// Shell requests since the last resetSession, oldest first.
struct ShellRequest {
    std::string operation;   // as given ("" for null)
    std::string path;        // as given
    int result = 0;          // what ShellExecuteA answered
};
CADHOST_API std::vector<ShellRequest> shellRequests();

// The status-bar meter since the last resetSession, one line an event, oldest first:
// "meter LABEL MIN MAX", "pos N", "restore".
CADHOST_API std::vector<std::string> statusBarLog();

// Every thread AfxBeginThread started since the last resetSession, in start order.
struct ThreadRecord {
    int serial = 0;               // 1 for the first
    bool running = false;         // its procedure has not returned yet
    std::vector<int> priorities;  // the priority it started with, then every change
};
CADHOST_API std::vector<ThreadRecord> threadRecords();
CADHOST_API int runningThreadCount();
// Waits until no thread started by AfxBeginThread runs; false after `seconds`.
CADHOST_API bool waitForThreads(double seconds);

// Holds that make a race happen the same way every time: one armed hold at a time; the first
// thread that reaches it waits there until it is released. Releases (flags, combined):
constexpr unsigned kReleaseByTest = 0;    // only releaseHold()
// A WaitForSingleObject on the held thread's handle; a thread that somebody already waits for
// is not held.
constexpr unsigned kReleaseOnWait = 1;
// Sleep on another thread releases the held thread and waits (10 s at most) until that thread's
// procedure has returned, then sleeps as asked.
constexpr unsigned kReleaseOnSleep = 2;
// The next CFileFind::FindNextFile that would make `entry` current waits first. `entry` is the
// path as GetFilePath gives it, or a name without separator that matches in any folder.
CADHOST_API void holdBeforeFileFindEntry(const std::string& entry, unsigned release = kReleaseByTest);
// The next thread AfxBeginThread starts waits before its procedure runs.
CADHOST_API void holdNextThreadStart(unsigned release = kReleaseByTest);
// True once a thread waits at the armed hold; false after `seconds`.
CADHOST_API bool waitUntilHeld(double seconds = 10.0);
CADHOST_API bool isHeld();
// Lets a held thread go and disarms a hold no thread has reached.
CADHOST_API void releaseHold();
}  // namespace cadhost

// ---------------------------------------------------------------------------------------------
// Windows, dialog templates and GDI objects (the headless dialogs of host/mfc.h).
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using LANGID = WORD;
using HGDIOBJ = void*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
struct HPALETTE__;
using HPALETTE = HPALETTE__*;
#define PASCAL
#define AFX_MSG_CALL
#define afx_msg

constexpr WPARAM MAKEWPARAM(WORD low, WORD high) { return static_cast<WPARAM>(low) | (static_cast<WPARAM>(high) << 16); }
constexpr WORD LOWORD(std::uintptr_t value) { return static_cast<WORD>(value & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }

constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;

// Notifications (WM_COMMAND codes) and answers of list boxes.
constexpr UINT BN_CLICKED = 0;
constexpr UINT LBN_SELCHANGE = 1;
constexpr UINT LBN_DBLCLK = 2;
constexpr int LB_ERR = -1;
constexpr int LB_ERRSPACE = -2;

// Window, dialog and control styles a template may carry. Only LBS_SORT changes behaviour (a
// sorted list box places each added string in order, without regard to case); the others are
// kept as given.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
constexpr DWORD LBS_STANDARD = 0x00A00003;
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_BITMAP = 0x000E;
constexpr DWORD SS_CENTERIMAGE = 0x0200;
constexpr DWORD SS_SUNKEN = 0x1000;

// Languages of resources (LANGID = MAKELANGID(primary, sub)).
constexpr WORD LANG_NEUTRAL = 0x00;
constexpr WORD LANG_CHINESE = 0x04;
constexpr WORD LANG_ENGLISH = 0x09;
constexpr WORD SUBLANG_NEUTRAL = 0x00;
constexpr WORD SUBLANG_DEFAULT = 0x01;
constexpr WORD SUBLANG_ENGLISH_US = 0x01;
constexpr WORD SUBLANG_CHINESE_TRADITIONAL = 0x01;
constexpr WORD SUBLANG_CHINESE_SIMPLIFIED = 0x02;
constexpr LANGID MAKELANGID(WORD primary, WORD sub) { return static_cast<LANGID>((sub << 10) | primary); }
constexpr WORD PRIMARYLANGID(LANGID language) { return static_cast<WORD>(language & 0x3FF); }

// A module's dialog templates, registered like its string table (from a static initialiser,
// under the module's handle). A dialog is made from the template of its id found under the
// current resource handle, else under the resource chain's modules, else the host's: the
// English form when one is registered, else the neutral one, else the first registered.
// Sizes in dialog units. Control classes: "BUTTON", "LISTBOX", "STATIC" (any case).
struct CadhostDialogControl {
    int id;
    const char* className;
    const char* text;
    DWORD style;
    int x, y, cx, cy;
};
struct CadhostDialogTemplate {
    UINT id;
    LANGID language;
    const char* caption;
    const char* fontName;
    int fontSize;
    DWORD style;
    int x, y, cx, cy;
    const CadhostDialogControl* controls;
    int controlCount;
};
CADHOST_API void cadhostRegisterDialogTemplates(HINSTANCE module, const CadhostDialogTemplate* templates, int count);
CADHOST_API void cadhostUnregisterDialogTemplates(HINSTANCE module);

// GDI objects. A bitmap here holds an SVG picture. Each live object is counted
// (cadhost::liveGdiObjectCount); one made during a call into the plug-in and still alive when
// the call returns is a strict fault. DeleteObject answers FALSE for null, and FALSE with a strict
// fault, deleting nothing, for a handle that is no live object or a bitmap a picture control
// still shows (show another, or none, first).
CADHOST_API BOOL DeleteObject(HGDIOBJ object);

// The preview of a drawing file: true, with a new bitmap (its SVG drawing, as --svg draws it)
// and a new palette that the caller deletes, for a file the DXF reader loads; false with both
// null otherwise. Paths as above ("\" or "/", "X:" drives).
CADHOST_API bool acdbGetPreviewBitmapFromDwg(const char* fileName, HBITMAP* bitmap, HPALETTE* palette);

namespace cadhost {
CADHOST_API int liveGdiObjectCount();
// The SVG text a bitmap holds; empty for a handle that is no live bitmap.
CADHOST_API std::string bitmapSvg(HBITMAP bitmap);
// A new bitmap holding `svg`, as acdbGetPreviewBitmapFromDwg makes them (for tests).
CADHOST_API HBITMAP makeSvgBitmap(const std::string& svg);
}  // namespace cadhost

// ---------------------------------------------------------------------------------------------
// Window messages as the host's filters see them (acedRegisterFilterWinMsg, host/editor.h).
struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
using PMSG = MSG*;
using LPMSG = MSG*;

constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_DEADCHAR = 0x0103;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_SYSDEADCHAR = 0x0107;
constexpr UINT WM_UNICHAR = 0x0109;
constexpr UINT WM_KEYLAST = 0x0109;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr WPARAM VK_RETURN = 0x0D;
constexpr WPARAM VK_ESCAPE = 0x1B;
constexpr WPARAM VK_SPACE = 0x20;

// ---------------------------------------------------------------------------------------------
// The ANSI code page: the one system variable SYSCODEPAGE names ("ANSI_1252" unless cadhost
// --set chose "ANSI_932", "ANSI_936", "ANSI_949" or "ANSI_950").
// 1252, 932, 936, 949 or 950.
CADHOST_API UINT GetACP();
// Nonzero when `c` (its low byte, unsigned) is a lead byte of a double-byte character in the ANSI
// code page: 0x81-0x9F and 0xE0-0xFC in 932, 0x81-0xFE in 936, 949 and 950, none in 1252.
CADHOST_API int _ismbblead(unsigned int c);
// Upper-cases a-z in place and answers `str` (nullptr for nullptr). The byte after a lead byte is
// the second half of its character and is kept as it is; only single-byte a-z change.
CADHOST_API unsigned char* _mbsupr(unsigned char* str);
