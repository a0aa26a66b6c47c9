// Shared between the host's file, thread and shell services and the rest of the host; not part of
// the interface.
#pragma once

#include <string>

#include "host/win.h"

namespace cadhost {
struct Application;

namespace internal {
// Back to the start: holds released, threads waited for (30 s at most), records and logs
// cleared, the start-up environment back.
void resetWinServices();
// Shell requests forgotten and the start-up environment back (part of resetWinServices).
void resetShellAndEnvironment();
// Called by CFileFind before an entry becomes current; waits there while a hold on it is armed.
void beforeFileFindEntry(const std::string& path, const std::string& name);
// After message 2: each thread the application started that still runs is a strict fault; the
// host then waits for it (30 s at most), so its code is not unloaded under it.
void checkThreadsAfterUnload(Application* app);
// Unload of an application: each window-message filter it registered (or, registered outside any
// message, whose code lies in `instance`) is a strict fault naming `appName`, and is removed.
void dropFiltersOf(Application* app, HINSTANCE instance, const std::string& appName);
// No filters, no failing registration armed (resetSession).
void resetWindowMessages();
// The ANSI code page SYSCODEPAGE names: 1252 until setCodePage changes it; back to 1252 at
// resetSession.
unsigned codePage();
// "ANSI_1252", "ANSI_932", "ANSI_936", "ANSI_949" or "ANSI_950" (any case); false, nothing
// changed, for anything else.
bool setCodePage(const std::string& name);
void resetCodePage();
// A host path in the form it was asked in: "\" only on a drive, "/" only otherwise.
std::string hostFormPath(const std::string& path);
}  // namespace internal
}  // namespace cadhost
