/*
 * Ties the plug-in to its host. Windows calls DllMain as the library is loaded and released, and
 * the host sends its application and drawing messages to acrxEntryPoint. Process attach stores the
 * instance handle that AddCommand needs for loading strings, so it has to come before the first
 * command is registered. The init message registers the commands as one group and the unload
 * message removes that group, while the drawing messages define, withdraw and run the Lisp
 * functions.
 */
#include "shell/moduleentry.h"

#include "conversion/ellipseconversion.h"
#include "conversion/linkpolyline.h"
#include "conversion/splineconversion.h"
#include "shell/lispfunctions.h"
#include "shell/modulestate.h"
#include "utilities/esclock.h"
#include "utilities/filefinder.h"

#include <host/editor.h>
#include <host/mfc.h>

namespace {
void AttachExtensionModule(HINSTANCE instance)
{
    // The flag makes a repeated call do nothing. It stays 0 when MFC refuses the block, and
    // DetachExtensionModule then has nothing to undo.
    if (gExtensionModule.attached)
        return;
    gExtensionModule.attached = AfxInitExtensionModule(gExtensionModule.mfcModule, instance) ? 1 : 0;
    if (!gExtensionModule.attached)
        return;
    gExtensionModule.defaultResource = AfxGetResourceHandle();
    gExtensionModule.moduleResource = instance;
    // MFC keeps the record in its chain and deletes it when the extension module terminates.
    new CDynLinkLibrary(gExtensionModule.mfcModule, FALSE);
}

void DetachExtensionModule()
{
    if (!gExtensionModule.attached)
        return;
    AfxTermExtensionModule(gExtensionModule.mfcModule);
    gExtensionModule.attached = 0;
}

AcEdCommandStack* CommandStack()
{
    return AcEdCommandStack::cast(acrxSysRegistry()->at("ACAD_REGISTERED_COMMANDS"));
}

AcRxDynamicLinker* DynamicLinker()
{
    return AcRxDynamicLinker::cast(acrxSysRegistry()->at("DynamicLinker"));
}
}  // namespace

extern "C" BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/)
{
    if (reason == DLL_PROCESS_ATTACH) {
        gModuleInstance = instance;
        AttachExtensionModule(instance);
        InitAcUiDLL();
    } else if (reason == DLL_PROCESS_DETACH) {
        ReleaseEscKeyLock();
        DetachExtensionModule();
    }
    return TRUE;
}

extern "C" int acrxEntryPoint(int msg, void* appId)
{
    switch (msg) {
    case AcRx::kInitAppMsg:
        // ObjectARX locks a new application in memory; unlocking it lets the host unload the
        // module on request.
        DynamicLinker()->unlockApplication(appId);
        DynamicLinker()->registerAppMDIAware(appId);
        InitApplication();
        break;
    case AcRx::kUnloadAppMsg:
        UnloadApplication();
        break;
    // Lisp functions belong to one drawing, so they are defined and withdrawn with each drawing
    // and not once in InitApplication.
    case AcRx::kLoadDwgMsg:
        DefineLispFunctions();
        break;
    case AcRx::kUnloadDwgMsg:
        UndefineLispFunctions();
        break;
    case AcRx::kInvkSubrMsg:
        DispatchLispFunction();
        break;
    default:
        break;
    }
    return 0;
}

extern "C" int acrxGetApiVersion()
{
    return ACRX_API_VERSION;
}

void InitApplication()
{
    AddCommand(kCommandGroup, "CONVERTELLIPSE", "CONVERTELLIPSE", kCommandFlags, CmdConvertEllipse, -1);
    AddCommand(kCommandGroup, "CONVERTSPLINE", "CONVERTSPLINE", kCommandFlags, CmdConvertSpline, -1);
    AddCommand(kCommandGroup, "LINKPOLYLINE", "LINKPOLYLINE", kCommandFlags, CmdLinkPolyline, -1);
}

void UnloadApplication()
{
    // With the group gone first, none of its commands can start while the rest is being shut down.
    CommandStack()->removeGroup(kCommandGroup);
    // The finder's worker must not outlive the module's code.
    StopFileSearch();
    ReleaseEscKeyLock();
}

Acad::ErrorStatus AddCommand(const char* group, const char* globalName, const char* localName,
                             int flags, AcRxFunctionPtr function, int localNameId)
{
    // localName may point into this buffer, so it has to stay alive until addCommand has returned.
    char loaded[64];
    if (localNameId != -1) {
        loaded[0] = '\0';
        LoadStringA(gModuleInstance, static_cast<UINT>(localNameId), loaded, static_cast<int>(sizeof loaded));
        localName = loaded;
    }
    return CommandStack()->addCommand(group, globalName, localName, flags, function, nullptr, -1,
                                      nullptr, nullptr);
}
