// Resource ids of the module.
#pragma once

#include <host/win.h>

// The program's name.
#define IDS_PROGRAM_NAME 100

// The module's string table, registered with the host when the module is loaded.
extern const CadhostStringResource kModuleStringTable[];
extern const int kModuleStringCount;
