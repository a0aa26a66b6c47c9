// Shared between the runtime and editor sources of the host; not part of the interface.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <exception>
#include <string>

#include "host/core.h"
#include "host/strict.h"
#include "host/win.h"

namespace cadhost {
struct Application;

namespace internal {
// printf-style formatting into a string; empty for a null format.
std::string vformat(const char* format, va_list args);

// Host-owned lists: not counted as live buffers, not checked at the end of a call, and refused
// (a strict fault) when the plug-in passes them to acutRelRb.
resbuf* copyHostList(const resbuf* list);
void releaseHostList(resbuf* list);
// Makes a counted list the host's (e.g. a value taken over from the plug-in).
void adoptAsHostList(resbuf* list);

// Runs a call into the plug-in. An exception that escapes it would unwind through the host (a
// crash in a real host): here it is a strict fault naming `what`, and the call answers `failed`,
// so the host's own bookkeeping around the call stays whole.
template <class Call>
int callIntoPlugin(const std::string& what, int failed, Call&& call) {
    try {
        return call();
    } catch (const std::exception& e) {
        addStrictFault(what + ": exception escaped the plug-in: " + e.what());
    } catch (...) {
        addStrictFault(what + ": exception escaped the plug-in");
    }
    return failed;
}

// Call tracking for the strict host. Nested calls share the outermost one's checks.
void beginCall();
// True when this ended the outermost call.
bool endCall();
int callDepth();
// Serial of the outermost call running now (0 outside calls), and of the latest one.
std::uint64_t allocationSerial();
std::uint64_t lastCallSerial();
// Counted buffers allocated during the outermost call and still alive; each counted once.
long takeLeakedResbufs();

// Whatever the host prints on the command line (stdout and the transcript).
void print(const std::string& text);
// True when nothing was printed yet or the last text printed ended a line.
bool atLineStart();

// Applications: the one whose message is being handled (nullptr outside).
Application* currentApplication();
void pushApplication(Application* app);
void popApplication();
bool isLoadedApplication(const void* appId);
void setApplicationLocked(void* appId, bool locked);
void setApplicationMdiAware(void* appId, bool aware);
bool applicationLockedByName(const char* name);
void unloadAllApplications();
// Sends a message to an application as the one being served (no end-of-call checks).
int callEntryPoint(Application* app, int msg);

// Command stack: drop the commands an application registered.
void removeCommandsOf(Application* app);
// Resource chain: delete the CDynLinkLibrary records of a module.
void dropResourceChainOf(HINSTANCE module);
// Host's own module handle (cadhostcore).
HINSTANCE hostInstance();
void resetMfc();

std::string upper(const std::string& text);
bool equalsNoCase(const std::string& a, const std::string& b);
}  // namespace internal
}  // namespace cadhost
