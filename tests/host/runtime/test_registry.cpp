// The system registry, the command stack, applications and their messages, string tables and
// the extension-module records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/mfc.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/strict.h"

namespace {

// Covers the host's runtime services around a plugin: the registry of system objects, the command
// stack, an application attached in process, string tables and extension modules. Commands and
// entry points are small functions that record their calls in globals, and the tests compare those
// records with the host's answers. The fixtures reset session and records before each test, and on
// the way out remove the command groups and insist that no strict fault was raised. The
// application tests follow the life of a plugin: attach, init message, drawing message, command,
// unload.
std::vector<std::string> gCalls;
void cmdFirst() { gCalls.push_back("first"); }
void cmdSecond() { gCalls.push_back("second"); }

// Fetched anew on each call; the checked cast gives null if the entry were of another class.
AcEdCommandStack* commands() { return AcEdCommandStack::cast(acrxSysRegistry()->at(ACRX_COMMAND_DOCK)); }

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        cadhost::resetSession();
        gCalls.clear();
    }
    void TearDown() override {
        // The result is ignored because many tests never create these groups, and removing an
        // unknown group merely answers eKeyNotFound.
        commands()->removeGroup("TESTGRP");
        commands()->removeGroup("OTHER");
        EXPECT_EQ(cadhost::strictFaults(), 0) << cadhost::strictFaultLog();
    }
};

TEST_F(RegistryTest, HoldsTheLinkerAndTheCommandStack) {
    EXPECT_NE(AcRxDynamicLinker::cast(acrxSysRegistry()->at("DynamicLinker")), nullptr);
    EXPECT_NE(commands(), nullptr);
    EXPECT_EQ(acrxSysRegistry()->at("NoSuchEntry"), nullptr);
    // A cast to the wrong class yields nothing.
    EXPECT_EQ(AcRxDynamicLinker::cast(acrxSysRegistry()->at(ACRX_COMMAND_DOCK)), nullptr);
}

TEST_F(RegistryTest, DuplicateGlobalNameInAGroupKeepsTheFirst) {
    AcEdCommand* made = nullptr;
    ASSERT_EQ(commands()->addCommand("TESTGRP", "KVTEST", "KVLOCAL", ACRX_CMD_TRANSPARENT | ACRX_CMD_USEPICKSET,
                                     cmdFirst, nullptr, -1, nullptr, &made),
              Acad::eOk);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->groupName(), "TESTGRP");
    // Transparent is 1 and use-pickset is 2, so the combined flags read back as 3.
    EXPECT_EQ(made->commandFlags(), 3);
    // Names are compared without regard to case, so "kvtest" collides with "KVTEST" even though
    // the local names differ.
    EXPECT_EQ(commands()->addCommand("TESTGRP", "kvtest", "OTHERLOCAL", 0, cmdSecond), Acad::eDuplicateKey);
    // Another group may use the name; the group added last is found first.
    EXPECT_EQ(commands()->addCommand("OTHER", "KVTEST", "KVTEST", 0, cmdSecond), Acad::eOk);
    EXPECT_EQ(commands()->lookupGlobalCmd("KVTEST")->functionAddr(), cmdSecond);
    // With the later group gone, the name must lead back to the first registration and its
    // function, which also shows that the refused duplicate didn't overwrite it.
    ASSERT_EQ(commands()->removeGroup("OTHER"), Acad::eOk);
    EXPECT_EQ(cadhost::runCommand("kvtest", nullptr), RTNORM);
    EXPECT_EQ(gCalls, std::vector<std::string>{"first"});
}

TEST_F(RegistryTest, RemoveGroupAndInvalidRegistrations) {
    EXPECT_EQ(commands()->removeGroup("NOSUCHGROUP"), Acad::eKeyNotFound);
    // A command needs both a global name and a function; the next line leaves out the function.
    EXPECT_EQ(commands()->addCommand("TESTGRP", "", "X", 0, cmdFirst), Acad::eInvalidInput);
    EXPECT_EQ(commands()->addCommand("TESTGRP", "X", "X", 0, nullptr), Acad::eInvalidInput);
    ASSERT_EQ(commands()->addCommand("TESTGRP", "KVTEST", "KVTEST", 0, cmdFirst), Acad::eOk);
    EXPECT_EQ(commands()->removeGroup("testgrp"), Acad::eOk);
    EXPECT_EQ(commands()->lookupCmd("KVTEST"), nullptr);
    // The group vanished with its first removal, which was given in lower case, so a second one
    // finds nothing.
    EXPECT_EQ(commands()->removeGroup("TESTGRP"), Acad::eKeyNotFound);
}

TEST_F(RegistryTest, RunsByGlobalOrLocalNameWithPrefixes) {
    ASSERT_EQ(commands()->addCommand("TESTGRP", "KVGLOBAL", "KVORT", 0, cmdFirst), Acad::eOk);
    struct Case {
        const char* name;
        int answer;
    };
    const Case cases[] = {{"KVGLOBAL", RTNORM}, {"kvglobal", RTNORM}, {"_KVGLOBAL", RTNORM},
                          {"kvort", RTNORM},    {"_KVORT", RTERROR},  // "_" asks for the global name
                          {".KVGLOBAL", RTERROR},                       // "." asks for a host command
                          {"KVNONE", RTERROR}};
    for (const Case& c : cases) {
        gCalls.clear();
        // Earlier output is discarded so that the "Unknown command" found below belongs to this
        // case.
        cadhost::takePrinted();
        EXPECT_EQ(cadhost::runCommand(c.name, nullptr), c.answer) << c.name;
        EXPECT_EQ(gCalls.size(), c.answer == RTNORM ? 1u : 0u) << c.name;
        if (c.answer != RTNORM) {
            EXPECT_NE(cadhost::takePrinted().find("Unknown command"), std::string::npos) << c.name;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// A tiny in-process application.
std::vector<int> gMessages;
// One counter for each reason Windows defines for DllMain, 0 to 3, indexed by the reason itself.
int gDllReasons[4];
bool gRefuseAttach = false;

void appCommand() { gCalls.push_back("app"); }

// Behaves like a typical plugin entry point: the init message unlocks the application, declares it
// MDI aware and adds a command, and the drawing message defines a Lisp function. The id it
// receives is what the linker calls need to recognise the application.
int fakeEntry(int msg, void* appId) {
    gMessages.push_back(msg);
    if (msg == AcRx::kInitAppMsg) {
        auto* linker = AcRxDynamicLinker::cast(acrxSysRegistry()->at("DynamicLinker"));
        linker->unlockApplication(appId);
        linker->registerAppMDIAware(appId);
        commands()->addCommand("TESTGRP", "KVAPPCMD", "KVAPPCMD", 3, appCommand);
    }
    if (msg == AcRx::kLoadDwgMsg) acedDefun("kv_app_fn", 1);
    return 0;
}

int fakeDllMain(HINSTANCE, unsigned long reason, void*) {
    if (reason < 4) ++gDllReasons[reason];
    // Refusal applies to whichever reason is passed, so one flag is enough to make an attach fail.
    return gRefuseAttach ? FALSE : TRUE;
}

class ApplicationTest : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        gMessages.clear();
        for (int& r : gDllReasons) r = 0;
        gRefuseAttach = false;
    }
};

TEST_F(ApplicationTest, MessagesReachTheEntryPointWithItsId) {
    // Any address inside this test binary identifies its module, so the binary can play the plugin
    // without a separate library.
    HINSTANCE self = cadhostModuleHandleFromAddress(reinterpret_cast<const void*>(&fakeEntry));
    ASSERT_NE(self, nullptr);
    cadhost::Application* app = cadhost::attachApplication(fakeEntry, fakeDllMain, self);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(gDllReasons[DLL_PROCESS_ATTACH], 1);
    EXPECT_EQ(cadhost::applicationInstance(app), self);
    // Attaching only runs the DllMain part. The application stays locked until its entry point
    // handles the init message.
    EXPECT_FALSE(cadhost::applicationUnlocked(app));
    EXPECT_EQ(cadhost::sendAppMessage(app, AcRx::kInitAppMsg), 0);
    EXPECT_TRUE(cadhost::applicationUnlocked(app));
    EXPECT_TRUE(cadhost::applicationMdiAware(app));
    EXPECT_EQ(cadhost::sendAppMessage(app, AcRx::kLoadDwgMsg), 0);
    // Defined in lower case and looked up in upper case, so Lisp names ignore case as well.
    EXPECT_TRUE(cadhost::isLispFunctionDefined("KV_APP_FN"));
    EXPECT_EQ(cadhost::runCommand("KVAPPCMD", nullptr), RTNORM);
    EXPECT_EQ(gCalls, std::vector<std::string>{"app"});
    // Exactly the two messages sent by hand, init and then drawing load; attaching sent none of
    // its own.
    EXPECT_EQ(gMessages, (std::vector<int>{1, 3}));
    // Unloading takes the application's commands and functions with it.
    cadhost::unloadApplication(app);
    EXPECT_EQ(gDllReasons[DLL_PROCESS_DETACH], 1);
    EXPECT_EQ(commands()->lookupCmd("KVAPPCMD"), nullptr);
    EXPECT_FALSE(cadhost::isLispFunctionDefined("kv_app_fn"));
}

TEST_F(ApplicationTest, RefusedAttachAndUnknownIds) {
    gRefuseAttach = true;
    EXPECT_EQ(cadhost::attachApplication(fakeEntry, fakeDllMain, nullptr), nullptr);
    EXPECT_EQ(gDllReasons[DLL_PROCESS_DETACH], 1);   // told to detach again, as Windows does
    auto* linker = AcRxDynamicLinker::cast(acrxSysRegistry()->at("DynamicLinker"));
    int notAnApp = 0;
    // The address of a local variable is an id the linker never handed out, so both calls must
    // refuse it.
    EXPECT_FALSE(linker->unlockApplication(&notAnApp));
    EXPECT_NE(linker->registerAppMDIAware(&notAnApp), Acad::eOk);
}

TEST_F(ApplicationTest, LoadRefusesWhatIsNotAPlugin) {
    std::string error;
    EXPECT_EQ(cadhost::loadApplication("/nonexistent/plugin.so", error), nullptr);
    EXPECT_NE(error.find("/nonexistent/plugin.so"), std::string::npos) << error;
    // This library can be loaded but has no plugin entry point, so the error must name the missing
    // symbol and not the file alone.
    EXPECT_EQ(cadhost::loadApplication("libm.so.6", error), nullptr);
    EXPECT_NE(error.find("acrxEntryPoint"), std::string::npos) << error;
}

// ---------------------------------------------------------------------------------------------
const CadhostStringResource kStrings[] = {{100, "CONVERTELLIPSE-LOCAL-NAME"}, {101, ""}};

TEST(StringTableTest, LoadStringTruncatesAndAnswersTheLength) {
    // Static so that its address lies in this module's own data; a stack address would belong to
    // no module.
    static int anchor;
    HINSTANCE self = cadhostModuleHandleFromAddress(&anchor);
    cadhostRegisterStringTable(self, kStrings, 2);
    char buf[64];
    EXPECT_EQ(LoadStringA(self, 100, buf, 64), 25);
    EXPECT_STREQ(buf, "CONVERTELLIPSE-LOCAL-NAME");
    EXPECT_EQ(LoadStringA(self, 100, buf, 8), 7);   // size - 1 characters and the NUL
    EXPECT_STREQ(buf, "CONVERT");
    // A size of 1 leaves room for the NUL only, so the answer is an empty string of length 0.
    EXPECT_EQ(LoadStringA(self, 100, buf, 1), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(LoadStringA(self, 100, buf, 0), 0);
    EXPECT_EQ(LoadStringA(self, 999, buf, 64), 0);   // missing
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(LoadStringA(nullptr, 100, buf, 64), 0);   // another module
    cadhostUnregisterStringTable(self);
    // After unregistering, an id that worked before is as unknown as 999.
    EXPECT_EQ(LoadStringA(self, 100, buf, 64), 0);
}

TEST(ExtensionModuleTest, AttachChainAndTerm) {
    // The counts below are exact, so they need a session that starts from nothing.
    cadhost::resetSession();
    static int anchor;
    HINSTANCE self = cadhostModuleHandleFromAddress(&anchor);
    AFX_EXTENSION_MODULE ext{};
    ASSERT_NE(AfxInitExtensionModule(ext, self), FALSE);
    EXPECT_TRUE(ext.bInitialized);
    EXPECT_EQ(ext.hModule, self);
    new CDynLinkLibrary(ext);   // owned by the chain
    EXPECT_EQ(cadhost::resourceChainLength(), 1);
    // Terminating the module takes its entry out of the resource chain, which is why nothing here
    // deletes the object made above.
    AfxTermExtensionModule(ext);
    EXPECT_EQ(cadhost::resourceChainLength(), 0);

    cadhost::failNextExtensionModuleInit();
    AFX_EXTENSION_MODULE failed{};
    EXPECT_EQ(AfxInitExtensionModule(failed, self), FALSE);
    EXPECT_FALSE(failed.bInitialized);
    EXPECT_NE(AfxInitExtensionModule(failed, self), FALSE);   // only the next one fails
    EXPECT_EQ(AfxInitExtensionModule(failed, nullptr), FALSE);

    InitAcUiDLL();
    EXPECT_EQ(cadhost::initAcUiCount(), 1);
    const HINSTANCE host = AfxGetResourceHandle();
    EXPECT_NE(host, nullptr);
    {
        // The inner block sets the lifetime of the override: the module's handle is current inside
        // it, and leaving the block brings back the host's.
        CAcModuleResourceOverride use(self);
        EXPECT_EQ(AfxGetResourceHandle(), self);
    }
    EXPECT_EQ(AfxGetResourceHandle(), host);
}

}  // namespace
