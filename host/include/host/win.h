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
