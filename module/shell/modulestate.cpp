#include "shell/modulestate.h"

// Constant initialisation: all of these hold their values before any static object of the module
// is built, so the order of construction across files cannot touch them.
constinit HINSTANCE gModuleInstance = nullptr;
constinit CExtensionModuleRecord gExtensionModule = {};
constinit CExtensionModuleRecord* gpExtensionModule = &gExtensionModule;
constinit const AcDbObjectId gNullObjectId{};
