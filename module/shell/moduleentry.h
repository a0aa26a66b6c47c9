// The plug-in's entry points and the registration of its commands.
#pragma once

#include <host/core.h>
#include <host/runtime.h>
#include <host/win.h>

#define KV_EXPORT __attribute__((visibility("default")))

extern "C" {
// Windows DLL entry; answers TRUE for every reason.
KV_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
// The host's application messages; answers 0 to every message.
KV_EXPORT int acrxEntryPoint(int msg, void* appId);
KV_EXPORT int acrxGetApiVersion();
}

inline constexpr const char* kCommandGroup = "QUORVEX";
// Transparent (1) and uses the pickfirst set (2).
inline constexpr int kCommandFlags = 3;

void InitApplication();
void UnloadApplication();
// Registers one command; with a string id other than -1 the local name is read from the module's
// string table (at most 63 characters). Answers the host's status.
Acad::ErrorStatus AddCommand(const char* group, const char* globalName, const char* localName,
                             int flags, AcRxFunctionPtr function, int localNameId);
