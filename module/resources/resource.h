// Resource ids of the module.
#pragma once

#include <host/win.h>

// The program's name.
#define IDS_PROGRAM_NAME 100

// The drawing-file finder's dialog and its controls.
#define IDD_SEARCH_DWG 200
#define IDC_FILE_LIST 200
#define IDC_PREVIEW 201

// The module's string table, registered with the host when the module is loaded.
extern const CadhostStringResource kModuleStringTable[];
extern const int kModuleStringCount;

// The module's dialog templates, each in every language it has, registered the same way.
extern const CadhostDialogTemplate kModuleDialogTemplates[];
extern const int kModuleDialogTemplateCount;
