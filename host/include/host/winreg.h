// The system registry as the plug-in reads it: keys under HKEY_CURRENT_USER and
// HKEY_LOCAL_MACHINE, from ROOT/registry.reg (REGEDIT4), read only. See host/README.md, "Plot".
#pragma once

#include "host/win.h"

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LPDWORD = DWORD*;
using LPBYTE = BYTE*;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000003u)))

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

// Opens `subKey` below `key` (a root or a key opened here; "" or null opens the same key again).
// Key paths compare without regard to case (a-z). ERROR_FILE_NOT_FOUND for a key the file does not
// hold, ERROR_ACCESS_DENIED for any write access (the registry is read only), ERROR_INVALID_HANDLE
// for a key that is not open, ERROR_INVALID_PARAMETER for a null result. Each key opened here is
// closed once with RegCloseKey; one opened during a call into the plug-in and still open when the
// call ends is a strict fault (cadhost::openRegistryKeyCount counts those open now). The file is
// read at every open and query.
CADHOST_API LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result);
// Value `valueName` of an open key (null or "": the default value). Strings are REG_SZ and take
// their terminating NUL into the size; dword:XXXXXXXX values are REG_DWORD (4 bytes). `data` null
// asks only for the size. A buffer smaller than the value answers ERROR_MORE_DATA with the size
// needed in *cbData and the buffer left as it was.
CADHOST_API LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                  LPDWORD cbData);
// ERROR_INVALID_HANDLE for a root, a key that is not open or one already closed.
CADHOST_API LONG RegCloseKey(HKEY key);
#define RegOpenKeyEx RegOpenKeyExA
#define RegQueryValueEx RegQueryValueExA

namespace cadhost {
// Registry keys opened and not yet closed.
CADHOST_API int openRegistryKeyCount();
}  // namespace cadhost
