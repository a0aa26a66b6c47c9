// Module-wide state of the plug-in: its instance handle, its extension-module record and the
// object id that stands for no object.
#pragma once

#include <host/core.h>
#include <host/mfc.h>
#include <host/win.h>

// The module's own entry in the MFC resource chain.
struct CExtensionModuleRecord {
    int attached;                    // non-zero once the extension module is attached
    HINSTANCE defaultResource;       // the resource handle that was current when attaching
    HINSTANCE moduleResource;        // the module's own instance handle
    AFX_EXTENSION_MODULE mfcModule;  // MFC's block for the module
};

// Set by DllMain on process attach.
extern HINSTANCE gModuleInstance;
extern CExtensionModuleRecord gExtensionModule;
// The dialog code reaches the module's resource handle through this pointer.
extern CExtensionModuleRecord* gpExtensionModule;
// The value the whole module uses for no object.
extern const AcDbObjectId gNullObjectId;
