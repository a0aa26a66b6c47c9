// A small plug-in for cadhost's own tests: it reports the messages it gets and defines a few
// AutoLISP functions that show how values cross the interface.
#include <cstring>
#include <string>

#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/win.h"

#ifndef KV_TEST_PLUGIN_API
#define KV_TEST_PLUGIN_API ACRX_API_VERSION
#endif

namespace {

enum Code { kEcho = 1, kPrint, kVoid, kLeak, kAsk, kLeakSet, kLeaveOpen, kCount };
const char* const kNames[] = {nullptr,  "kv_echo",    "kv_print",      "kv_void",
                             "kv_leak", "kv_ask",     "kv_leakset",    "kv_leaveopen"};

int dispatch() {
    acedRetVoid();
    resbuf* args = acedGetArgs();
    switch (acedGetFunCode()) {
    case kEcho:  // the arguments as they arrived, handed back as a list
        acedRetList(args);
        return RSRSLT;
    case kPrint:  // prints its string argument with a newline in front, as plug-ins do
        if (args != nullptr && args->restype == RTSTR) acutPrintf("\n%s", args->resval.rstring);
        return RSRSLT;
    case kVoid:
        return RSRSLT;
    case kLeak:  // a list that nobody releases: the strict host counts it
        acutBuildList(RTSTR, "forgotten", 0);
        acedRetNil();
        return RSRSLT;
    case kAsk: {  // one prompt, answered from --answers
        char text[133] = "";
        if (acedGetString(0, "\nName: ", text) == RTNORM) acedRetStr(text);
        else acedRetNil();
        return RSRSLT;
    }
    case kLeakSet: {  // a selection set neither freed nor handed back
        ads_name ss;
        acedSSAdd(nullptr, nullptr, ss);
        acedRetNil();
        return RSRSLT;
    }
    case kLeaveOpen: {  // the block table opened and never closed
        AcDbBlockTable* table = nullptr;
        acdbHostApplicationServices()->workingDatabase()->getBlockTable(table, AcDb::kForRead);
        acedRetNil();
        return RSRSLT;
    }
    default:
        return RSERR;
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int acrxEntryPoint(int msg, void* /*appId*/) {
    switch (msg) {
    case AcRx::kInitAppMsg:
        acutPrintf("[init]");
        break;
    case AcRx::kLoadDwgMsg:
        for (int code = kEcho; code < kCount; ++code) acedDefun(kNames[code], code);
        acutPrintf("[drawing]");
        break;
    case AcRx::kInvkSubrMsg:
        dispatch();
        break;
    case AcRx::kUnloadDwgMsg:
        for (int code = kEcho; code < kCount; ++code) acedUndef(kNames[code], code);
        acutPrintf("[close]");
        break;
    case AcRx::kUnloadAppMsg:
        acutPrintf("[unload]");  // cadhost ends the line
        break;
    default:
        break;
    }
    return 0;
}

extern "C" __attribute__((visibility("default"))) int acrxGetApiVersion() { return KV_TEST_PLUGIN_API; }

extern "C" __attribute__((visibility("default"))) int DllMain(HINSTANCE, unsigned long, void*) { return 1; }
