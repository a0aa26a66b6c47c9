// Runtime services: result buffers, printing, angle helpers, run-time classes, the system
// registry with its dynamic linker and command stack, and the application message codes.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "host/core.h"
#include "host/dbrx.h"
#include "host/win.h"

// The one plug-in interface version this host knows. A plug-in exports
// `extern "C" int acrxGetApiVersion()` answering it.
#define ACRX_API_VERSION 15

namespace AcRx {
enum AppMsgCode : int {
    kNullMsg = 0,
    kInitAppMsg = 1,
    kUnloadAppMsg = 2,
    kLoadDwgMsg = 3,
    kUnloadDwgMsg = 4,
    kInvkSubrMsg = 5,
    kCfgMsg = 6,
    kEndMsg = 7,
    kQuitMsg = 8,
    kSaveMsg = 9,
    kDependencyMsg = 10,
    kNoDependencyMsg = 11,
    kOleUnloadAppMsg = 12,
    kPreQuitMsg = 13,
    kInitDialogMsg = 14,
    kEndDialogMsg = 15,
    kSuspendMsg = 16,
};
enum AppRetCode : int { kRetOK = 0, kRetError = 3 };
}  // namespace AcRx

// ---------------------------------------------------------------------------------------------
// Result buffers. Every buffer handed across the interface is made by acutNewRb/acutBuildList and
// released by acutRelRb, which releases the whole list from the given node on, string and binary
// members included. Buffers are counted (cadhost::liveResbufCount, host/session.h).

// The kind of value a result-buffer type code (RT* or DXF group code) holds.
namespace cadhost {
enum class ValueKind {
    Invalid,   // not a type code this host knows
    None,      // RTNIL, RTT, RTLB, RTLE, RTDOTE, RTVOID, RTNONE, -3
    String,    // RTSTR, RTDXF0 and the string group codes; owned by the buffer
    Binary,    // 310-319, 1004: ads_binary, owned by the buffer
    Point,     // RTPOINT, RT3DPOINT and the point group codes
    Real,      // RTREAL, RTANG, RTORINT and the real group codes
    Short,     // RTSHORT and the 16-bit group codes
    Long,      // RTLONG and the 32-bit group codes
    Int64,     // 160-169
    Name,      // RTENAME, RTPICKS, -1, -2 and the object-id group codes
};
CADHOST_API ValueKind valueKind(int typeCode);
// A deep copy of a list (counted like acutBuildList's). nullptr for nullptr.
CADHOST_API resbuf* copyList(const resbuf* list);
}  // namespace cadhost

CADHOST_API resbuf* acutNewRb(int type);
CADHOST_API int acutRelRb(resbuf* rb);
// Pairs of (type code, value) ending with 0. Values by kind: strings const char*, reals double,
// points const ads_real*, shorts and longs int, 64-bit integers Adesk::Int64, names const ads_name,
// binary chunks const ads_binary*; RTLB, RTLE, RTDOTE, RTNIL, RTT and -3 take no value. Group 0 is
// written RTDXF0. nullptr for an unknown code or unbalanced RTLB/RTLE.
CADHOST_API resbuf* acutBuildList(int rtype, ...);

// printf-like; writes to the command line (stdout, flushed).
CADHOST_API int acutPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
CADHOST_API int acutVPrintf(const char* format, va_list args);

// Prints the message on stderr and ends the process.
[[noreturn]] CADHOST_API void acrx_abort(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Angle of p1->p2 in the XY plane, 0 <= a < 2 pi.
CADHOST_API ads_real acutAngle(const ads_point p1, const ads_point p2);
CADHOST_API ads_real acutDistance(const ads_point p1, const ads_point p2);
CADHOST_API void acutPolar(const ads_point base, ads_real angle, ads_real dist, ads_point result);

// Strings handed out by the host (e.g. symbol-table names) are released with acutDelString.
CADHOST_API int acutNewString(const char* input, char*& output);
CADHOST_API int acutUpdString(const char* input, char*& output);
CADHOST_API int acutDelString(char*& string);

// AutoLISP's wcmatch: RTNORM when the string matches, RTERROR when not. Case-sensitive.
CADHOST_API int acutWcMatch(const char* string, const char* pattern);
namespace cadhost {
CADHOST_API bool wcMatch(const char* string, const char* pattern, bool ignoreCase);
}

// ---------------------------------------------------------------------------------------------
// Run-time classes come from host/dbrx.h.

// A dictionary of named run-time objects.
class CADHOST_API AcRxDictionary : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcRxDictionary);
    ~AcRxDictionary() override;
    // nullptr when the name is unknown. The dictionary keeps ownership.
    AcRxObject* at(const char* key) const;
    // Takes ownership; answers the object that was there (now the caller's), or nullptr.
    AcRxObject* atPut(const char* key, AcRxObject* object);
    bool has(const char* key) const { return at(key) != nullptr; }
    int numEntries() const;

private:
    struct Impl;
    Impl* mImpl = nullptr;
};

CADHOST_API AcRxDictionary* acrxSysRegistry();

#define ACRX_DYNAMIC_LINKER "DynamicLinker"
#define ACRX_COMMAND_DOCK "ACAD_REGISTERED_COMMANDS"

// Applications are identified by the opaque id the host hands to acrxEntryPoint.
class CADHOST_API AcRxDynamicLinker : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcRxDynamicLinker);
    // false for an id that is not a loaded application.
    bool unlockApplication(void* appId) const;
    bool lockApplication(void* appId) const;
    bool isApplicationLocked(const char* appName) const;
    Acad::ErrorStatus registerAppMDIAware(void* appId) const;
    Acad::ErrorStatus registerAppNotMDIAware(void* appId) const;
};

// ---------------------------------------------------------------------------------------------
// Commands.
using AcRxFunctionPtr = void (*)();
class AcEdUIContext;

// Command flags.
constexpr int ACRX_CMD_MODAL = 0x00000000;
constexpr int ACRX_CMD_TRANSPARENT = 0x00000001;
constexpr int ACRX_CMD_USEPICKSET = 0x00000002;
constexpr int ACRX_CMD_REDRAW = 0x00000004;
constexpr int ACRX_CMD_NOPERSPECTIVE = 0x00000008;
constexpr int ACRX_CMD_NOMULTIPLE = 0x00000010;
constexpr int ACRX_CMD_NOTILEMODE = 0x00000020;
constexpr int ACRX_CMD_NOPAPERSPACE = 0x00000040;
constexpr int ACRX_CMD_SESSION = 0x00200000;

class CADHOST_API AcEdCommand : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcEdCommand);
    const char* globalName() const;
    const char* localName() const;
    const char* groupName() const;
    int commandFlags() const;
    int functionCode() const;
    AcRxFunctionPtr functionAddr() const;
    AcEdUIContext* UIContext() const;
    HINSTANCE resourceHandle() const;

private:
    friend class AcEdCommandStack;
    struct Impl;
    Impl* mImpl = nullptr;
    AcEdCommand();
    ~AcEdCommand() override;
};

class CADHOST_API AcEdCommandStack : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcEdCommandStack);
    ~AcEdCommandStack() override;
    // eDuplicateKey when the group already holds the global name (the first stays); eInvalidInput
    // for an empty name or no function.
    Acad::ErrorStatus addCommand(const char* cmdGroupName, const char* cmdGlobalName,
                                 const char* cmdLocalName, int commandFlags, AcRxFunctionPtr function,
                                 AcEdUIContext* UIContext = nullptr, int fcode = -1,
                                 HINSTANCE hResourceHandle = nullptr, AcEdCommand** cmdPtrRet = nullptr);
    // eKeyNotFound for an unknown group or command.
    Acad::ErrorStatus removeCmd(const char* cmdGroupName, const char* cmdGlobalName);
    Acad::ErrorStatus removeGroup(const char* groupName);
    // Case-insensitive. nullptr when there is none.
    AcEdCommand* lookupGlobalCmd(const char* globalName) const;
    AcEdCommand* lookupLocalCmd(const char* localName) const;
    // Global names first, then local names; "_" and "." prefixes are ignored.
    AcEdCommand* lookupCmd(const char* name) const;
    // Ours: drops every command the application registered; answers how many.
    int removeApplicationCommands(const void* appId);

private:
    friend AcRxDictionary* acrxSysRegistry();
    AcEdCommandStack();
    struct Impl;
    Impl* mImpl = nullptr;
};
