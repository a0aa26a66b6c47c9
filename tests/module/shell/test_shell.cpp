// The module shell driven the way the host drives it: DllMain, then the application messages
// through the exported acrxEntryPoint, and the AutoLISP functions through the host's calls.
#include <gtest/gtest.h>

#include <host/database.h>
#include <host/editor.h>
#include <host/mfc.h>
#include <host/runtime.h>
#include <host/session.h>
#include <host/strict.h>
#include <host/win.h>

#include <functional>
#include <string>
#include <vector>

#include "conversion/ellipseconversion.h"
#include "conversion/linkpolyline.h"
#include "conversion/splineconversion.h"
#include "resources/resource.h"
#include "shell/lispfunctions.h"
#include "shell/lisphandlers.h"
#include "shell/moduleentry.h"
#include "shell/modulestate.h"

namespace {

// Order matters as much as content: position i here is row i + 1 of the module's table, and the
// host's list of defined functions is compared with this vector as a whole. A new function needs
// its name here and its case in RowCases at the same position.
const std::vector<std::string> kLispNames = {
    "tzk_spline",    "tzk_spop",       "tzk_layon",     "tzk_layoff",       "tzk_layset",
    "tzk_layonly",   "tzk_layonlyon",  "tzk_layonlyoff", "tzk_linkpolyline", "tzk_redraw",
    "tzk_4line",     "tzk_xyaxis",     "tzk_chkpio",    "tzk_wpath",        "tzk_adir",
    "tzk_sortstr",   "tzk_sortpoint",  "tzk_plot",      "tzk_arpoil",       "tzk_poffset",
    "tzk_awpath",    "tzk_op_offset",  "tzk_pstr",      "tzk_sortbom",      "tzk_atool",
    "tzk_2pr",       "tzk_ssfree",     "tzk_chklayer",  "tzk_wcpw",         "tzk_cirppr",
    "tzk_cirptr",    "tzk_lockesc",    "tzk_escon",     "tzk_openfile",     "tzk_punch_no",
    "tzk_wtblr",     "tzk_wcirbox",    "tzk_freeze",    "tzk_offlay",       "tzk_onlay",
    "tzk_xytblr",    "tzk_sslbush",
};

// The tests index this array together with arrays of function bodies and first prompts, so the
// order of the three commands must match in all of them.
const char* const kCommands[] = {"CONVERTELLIPSE", "CONVERTSPLINE", "LINKPOLYLINE"};

HINSTANCE ModuleInstance()
{
    // The instance is looked up from the address of the entry point, so it names whichever binary
    // holds the module's code and no file name is needed.
    return cadhostModuleHandleFromAddress(reinterpret_cast<const void*>(&acrxEntryPoint));
}

// The registry hands back a general object, so it is cast to the command stack. Callers
// dereference the result at once, which requires the registry entry to exist.
AcEdCommandStack* Commands()
{
    return AcEdCommandStack::cast(acrxSysRegistry()->at("ACAD_REGISTERED_COMMANDS"));
}

// A fresh session with the module attached through its DllMain; every test ends with the strict
// host's counters clean.
class ShellTest : public ::testing::Test {
protected:
    // The resbuf count is taken before the module attaches, so anything still held after the
    // unload shows up in TearDown. Text printed while attaching is thrown away, so the tests see
    // the output of their own messages alone.
    void SetUp() override
    {
        cadhost::resetSession();
        cadhost::resetStrictFaults();
        mResbufsAtStart = cadhost::liveResbufCount();
        mApp = cadhost::attachApplication(acrxEntryPoint, DllMain, ModuleInstance());
        ASSERT_NE(mApp, nullptr);
        cadhost::takePrinted();
    }

    // The unload comes first so that faults and resbufs it causes are counted too. Some tests
    // replace mApp with an application of their own, and this unloads whichever one is current.
    void TearDown() override
    {
        cadhost::unloadApplication(mApp);
        EXPECT_EQ(cadhost::strictFaults(), 0) << cadhost::strictFaultLog();
        EXPECT_EQ(cadhost::liveResbufCount(), mResbufsAtStart);
        cadhost::resetSession();
    }

    // Checks the answer as well as sending: an application message is expected to answer 0 even
    // when the work behind it was refused, as in the refused definition below.
    void Send(int msg) { EXPECT_EQ(cadhost::sendAppMessage(mApp, msg), 0) << "message " << msg; }

    cadhost::Application* mApp = nullptr;
    long mResbufsAtStart = 0;
};

// ---------------------------------------------------------------------------------------------
// Application messages.

TEST_F(ShellTest, MessagesOutsideTheFiveAnswerZeroAndDoNothing)
{
    // One attached application receives all these messages in turn, so a side effect that builds
    // up over several of them would also be caught. Reading the printed text clears it for the
    // next message.
    for (int msg : {0, 6, 7, 13, 16, 99, -1}) {
        Send(msg);
        EXPECT_FALSE(cadhost::applicationUnlocked(mApp)) << msg;
        EXPECT_FALSE(cadhost::applicationMdiAware(mApp)) << msg;
        EXPECT_TRUE(cadhost::definedLispFunctions().empty()) << msg;
        EXPECT_EQ(cadhost::takePrinted(), "") << msg;
        for (const char* name : kCommands)
            EXPECT_EQ(Commands()->lookupGlobalCmd(name), nullptr) << msg << " " << name;
    }
}

TEST_F(ShellTest, InitialiseUnlocksRegistersAsMdiAwareAndAddsTheThreeCommands)
{
    Send(AcRx::kInitAppMsg);
    EXPECT_TRUE(cadhost::applicationUnlocked(mApp));
    EXPECT_TRUE(cadhost::applicationMdiAware(mApp));

    // In the order of kCommands; comparing the addresses shows that each name is bound to its own
    // body and not just to some function.
    const AcRxFunctionPtr bodies[] = {CmdConvertEllipse, CmdConvertSpline, CmdLinkPolyline};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kCommands[i]);
        const AcEdCommand* cmd = Commands()->lookupGlobalCmd(kCommands[i]);
        ASSERT_NE(cmd, nullptr);
        EXPECT_STREQ(cmd->groupName(), "QUORVEX");
        EXPECT_STREQ(cmd->localName(), kCommands[i]);
        // The flags are compared for equality, so a flag added to a command fails here just as a
        // missing one does.
        EXPECT_EQ(cmd->commandFlags(), ACRX_CMD_TRANSPARENT | ACRX_CMD_USEPICKSET);
        // A code of -1 means that no string resource supplies the local name, which is why the
        // local name above equals the global one. AddCommandTest below covers both ways.
        EXPECT_EQ(cmd->functionCode(), -1);
        EXPECT_EQ(cmd->functionAddr(), bodies[i]);
        EXPECT_EQ(cmd->UIContext(), nullptr);
        EXPECT_EQ(cmd->resourceHandle(), nullptr);
    }
    // The AutoLISP functions belong to the drawing messages.
    EXPECT_TRUE(cadhost::definedLispFunctions().empty());
}

TEST_F(ShellTest, CommandsRunTheirBodies)
{
    Send(AcRx::kInitAppMsg);
    // Each body's first prompt, cancelled: no answers are queued.
    const char* const firstPrompts[] = {"\nPlease Input Explode arc nums(16<=nums)[16]: ",
                                        "\nDo you Erase Original Ellipse?[Yes(Y)/No(N)](Yes)",
                                        "\nPlease input Precision(0.05):"};
    // The prompts are searched for within the output because a body may print more around them. A
    // cancelled first prompt still leaves the command itself answering RTNORM.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cadhost::runCommand(kCommands[i], nullptr), RTNORM) << kCommands[i];
        EXPECT_NE(cadhost::takePrinted().find(firstPrompts[i]), std::string::npos) << kCommands[i];
    }
}

// AddCommand answers a repeated name with an error, yet a repeated initialise message must still
// answer 0 and print nothing.
TEST_F(ShellTest, InitialiseTwiceKeepsOneRegistrationOfEachCommand)
{
    Send(AcRx::kInitAppMsg);
    Send(AcRx::kInitAppMsg);
    for (const char* name : kCommands) {
        const AcEdCommand* cmd = Commands()->lookupGlobalCmd(name);
        ASSERT_NE(cmd, nullptr) << name;
        EXPECT_STREQ(cmd->groupName(), "QUORVEX");
    }
    EXPECT_EQ(cadhost::takePrinted(), "");
    // One removal of the group takes them all: nothing was registered a second time.
    Send(AcRx::kUnloadAppMsg);
    for (const char* name : kCommands)
        EXPECT_EQ(Commands()->lookupGlobalCmd(name), nullptr) << name;
}

TEST_F(ShellTest, UnloadWithoutInitialiseIsHarmlessAndUnloadRemovesTheGroup)
{
    // No command has been registered at this point, so the removal finds no group; that must pass
    // without a message or a fault.
    Send(AcRx::kUnloadAppMsg);
    EXPECT_EQ(cadhost::takePrinted(), "");

    Send(AcRx::kInitAppMsg);
    // The drawing's functions are defined but no drawing unload is sent before the module's
    // unload. This separates the two clean-ups: the commands go and the functions stay.
    Send(AcRx::kLoadDwgMsg);
    Send(AcRx::kUnloadAppMsg);
    for (const char* name : kCommands)
        EXPECT_EQ(Commands()->lookupGlobalCmd(name), nullptr) << name;
    // Undefining is the drawing message's work, not the unload's.
    EXPECT_EQ(cadhost::definedLispFunctions(), kLispNames);
}

TEST_F(ShellTest, DrawingLoadDefinesAllFunctionsInTableOrderAndUnloadUndefinesThem)
{
    Send(AcRx::kLoadDwgMsg);
    EXPECT_EQ(cadhost::definedLispFunctions(), kLispNames);
    Send(AcRx::kUnloadDwgMsg);
    EXPECT_TRUE(cadhost::definedLispFunctions().empty());
    for (const std::string& name : kLispNames)
        EXPECT_FALSE(cadhost::isLispFunctionDefined(name)) << name;
}

TEST_F(ShellTest, TableRowsMatchTheirNamesAndRegisterNothingDirectly)
{
    // An assertion and not an expectation, because the loop below indexes kLispNames with the
    // table's own count and would run past its end if the two differed.
    ASSERT_EQ(kLispFunctionCount, kLispNames.size());
    for (std::size_t i = 0; i < kLispFunctionCount; ++i) {
        EXPECT_EQ(LispFunctionTable[i].name, kLispNames[i]) << "row " << i + 1;
        EXPECT_NE(LispFunctionTable[i].handler, nullptr) << "row " << i + 1;
        EXPECT_EQ(LispFunctionTable[i].registerFlag, 0) << "row " << i + 1;
        EXPECT_EQ(LispFunctionTable[i].reserved, 0) << "row " << i + 1;
    }
}

// The failing row and those after it stay undefined, while the rows before it are kept and not
// rolled back. With row 21 refused, the 20 names up to tzk_poffset remain; with row 1 refused,
// none do. Send also shows that the host still gets 0.
TEST_F(ShellTest, RefusedDefinitionStopsTheLoopAtThatRow)
{
    for (int row : {1, 2, 21, 42}) {
        SCOPED_TRACE(row);
        // A new document gives each pass an empty list of functions; otherwise the names defined
        // in the pass before would still be listed.
        cadhost::newDocument();
        cadhost::failNthDefun(row);
        Send(AcRx::kLoadDwgMsg);
        const std::vector<std::string> before(kLispNames.begin(), kLispNames.begin() + row - 1);
        EXPECT_EQ(cadhost::definedLispFunctions(), before);
        // Disarms the refusal, so that it cannot reach a later definition.
        cadhost::failNthDefun(0);
    }
}

TEST_F(ShellTest, DefineAnswersRtnormOrRterrorToItsCaller)
{
    // The entry point drops these answers; the definition itself reports them.
    struct Capture {
        // A local class cannot have static data members, so the answer lives in a static inside a
        // member function. It has to be static because the host takes Entry as a plain function
        // pointer, which can carry no state of its own.
        static int& Answer() { static int a = 0; return a; }
        static int Entry(int msg, void* appId)
        {
            // The load message is answered here in place of the module, so the value that
            // acrxEntryPoint would drop can be kept. Other messages go on to the module unchanged.
            if (msg == AcRx::kLoadDwgMsg) {
                Answer() = DefineLispFunctions();
                return 0;
            }
            return acrxEntryPoint(msg, appId);
        }
    };
    // This application is attached beside the fixture's. It is given no DllMain, since the
    // fixture's attach has already run it, and the test must unload it itself because TearDown
    // handles mApp alone.
    cadhost::Application* app = cadhost::attachApplication(Capture::Entry, nullptr, ModuleInstance());
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(cadhost::sendAppMessage(app, AcRx::kLoadDwgMsg), 0);
    EXPECT_EQ(Capture::Answer(), RTNORM);

    cadhost::newDocument();
    // The fifth definition is refused, so the captured answer becomes RTERROR while the message
    // itself is still answered with 0.
    cadhost::failNthDefun(5);
    EXPECT_EQ(cadhost::sendAppMessage(app, AcRx::kLoadDwgMsg), 0);
    EXPECT_EQ(Capture::Answer(), RTERROR);
    cadhost::failNthDefun(0);
    cadhost::unloadApplication(app);
}

// ---------------------------------------------------------------------------------------------
// Dispatch.

// Forwards every message to the module, and in a drawing also defines functions whose codes name
// no row of the table; on message 5 it can run the dispatcher itself to see its answer.
struct OutOfTableEntry {
    // Function-level statics carry the switch and the answer between the test and Entry, which is
    // a plain function. They outlive the test, so the test has to put the switch back.
    static bool& DispatchDirectly() { static bool d = false; return d; }
    static int& DispatchAnswer() { static int a = 0; return a; }
    static int Entry(int msg, void* appId)
    {
        // Calling the dispatcher in place of the entry point, while the host's call is still in
        // progress, is the one way here to see its answer for a code that the host supplied.
        if (msg == AcRx::kInvkSubrMsg && DispatchDirectly()) {
            DispatchAnswer() = DispatchLispFunction();
            return 0;
        }
        const int answer = acrxEntryPoint(msg, appId);
        if (msg == AcRx::kLoadDwgMsg) {
            // Codes 0 and 43 lie just outside the table's rows 1 to 42. They are defined after the
            // module's own functions, so the host accepts calls that the module has no row for.
            EXPECT_EQ(acedDefun("kv_code_0", 0), RTNORM);
            EXPECT_EQ(acedDefun("kv_code_43", 43), RTNORM);
        }
        return answer;
    }
};

TEST_F(ShellTest, CodesOutsideTheTableReachNoHandler)
{
    // The fixture's application is replaced, not joined, so that a single entry point receives the
    // calls. TearDown then unloads the replacement through mApp.
    cadhost::unloadApplication(mApp);
    mApp = cadhost::attachApplication(OutOfTableEntry::Entry, DllMain, ModuleInstance());
    ASSERT_NE(mApp, nullptr);
    Send(AcRx::kLoadDwgMsg);
    cadhost::takePrinted();

    // The first pass goes through acrxEntryPoint and can judge by the effects alone: no value
    // handed back and nothing printed. The second pass runs the dispatcher itself and checks its
    // RTERROR as well.
    for (bool direct : {false, true}) {
        OutOfTableEntry::DispatchDirectly() = direct;
        for (const char* name : {"kv_code_0", "kv_code_43"}) {
            SCOPED_TRACE(std::string(name) + (direct ? " (dispatcher)" : " (entry point)"));
            // Cleared for each call, so that an RTERROR left by the previous name cannot pass for
            // this one's.
            OutOfTableEntry::DispatchAnswer() = 0;
            cadhost::LispResult result;
            cadhost::invokeLispFunction(name, nullptr, result);
            EXPECT_EQ(result.kind, cadhost::LispResult::Void);
            EXPECT_EQ(cadhost::takePrinted(), "");
            if (direct) {
                EXPECT_EQ(OutOfTableEntry::DispatchAnswer(), RTERROR);
            }
            cadhost::releaseResult(result);
        }
    }
    OutOfTableEntry::DispatchDirectly() = false;
}

TEST_F(ShellTest, DispatchOfCodesOutsideOneToFortyTwoAnswersRterror)
{
    // Here the code is passed in directly, with no call from the host in progress. The values take
    // in both edges of the valid range, 0 and 43, and codes far from it on either side.
    for (int code : {0, -1, 43, -5001, 1000}) {
        EXPECT_EQ(DispatchLispFunctionCode(code), RTERROR) << code;
        EXPECT_EQ(cadhost::takePrinted(), "") << code;
    }
}

// What one row hands back when its implementation finds nothing to do.
enum class Empty { Void, Nil, EmptyText, EmptySet, Text };

// The printed text is compared in full, trailing spaces included. The last two members may be left
// out; a row that redraws has to pass nullptr for the text first, since the values are given by
// position.
struct RowCase {
    const char* name;
    std::string printed;   // what the call prints with no arguments
    Empty result;
    const char* text = nullptr;   // for Empty::Text
    bool redraws = false;
};

// The cases stand in table order, and the dispatch test asserts this by comparing each name with
// kLispNames. Two rows whose messages are alike could otherwise be swapped unnoticed.
std::vector<RowCase> RowCases()
{
    return {
        {"tzk_spline", "\nParam(ads_name) error! [_command ads_name arcnums precision LayerName EraseFlag]", Empty::Void},
        {"tzk_spop", "\nParam(ads_name) error! [_command (tzk_spop  ss1 len dep lay yn it cs p1 p2 p3)]", Empty::Void},
        {"tzk_layon", "", Empty::Void, nullptr, true},
        {"tzk_layoff", "", Empty::Void},
        {"tzk_layset", "", Empty::Void},
        {"tzk_layonly", "", Empty::Void, nullptr, true},
        {"tzk_layonlyon", "", Empty::Void, nullptr, true},
        {"tzk_layonlyoff", "", Empty::Void, nullptr, true},
        {"tzk_linkpolyline", "\nParam(ads_name) error! [_command (tzk_linkpolyline  ss1 precision)]", Empty::Void},
        {"tzk_redraw", "", Empty::Void, nullptr, true},
        {"tzk_4line", "\nParam(ads_name) error!", Empty::Void},
        {"tzk_xyaxis", "", Empty::Nil},
        {"tzk_chkpio", "", Empty::Text, "Q"},
        {"tzk_wpath", "\n Parameters error!", Empty::Nil},
        {"tzk_adir", "\nParam(ads_name) error!", Empty::EmptySet},
        {"tzk_sortstr", "", Empty::Nil},
        {"tzk_sortpoint", "", Empty::Nil},
        {"tzk_plot", "\nParam[Paper size]  error!", Empty::Void},
        {"tzk_arpoil", "", Empty::Void},
        {"tzk_poffset", "\n Parameters error!", Empty::Void},
        {"tzk_awpath", "", Empty::Nil},
        {"tzk_op_offset", "\n Parameters1 error!", Empty::Nil},
        {"tzk_pstr", "", Empty::EmptySet},
        {"tzk_sortbom", "\nParam(ads_name) error!", Empty::Nil},
        {"tzk_atool", "\nParam error! ", Empty::Void},
        {"tzk_2pr", "\n Parameters error!", Empty::Void},
        {"tzk_ssfree", "", Empty::Nil},
        {"tzk_chklayer", "", Empty::Void, nullptr, true},
        {"tzk_wcpw", "", Empty::Void},
        {"tzk_cirppr", "\n Parameters error!", Empty::Void},
        {"tzk_cirptr", "\n Parameters error!", Empty::Void},
        {"tzk_lockesc", "", Empty::Void},
        {"tzk_escon", "", Empty::Void},
        {"tzk_openfile", "\nParam(ads_name) error!", Empty::Text, "N"},
        {"tzk_punch_no", "\nParam error! ", Empty::Void},
        {"tzk_wtblr", "\nParam(ads_name) error! ", Empty::Nil},
        {"tzk_wcirbox", "\nParam(ads_name) error! ", Empty::EmptySet},
        {"tzk_freeze", "", Empty::EmptyText},
        {"tzk_offlay", "", Empty::EmptyText},
        {"tzk_onlay", "", Empty::EmptyText},
        {"tzk_xytblr", "\nParam(ads_name) error! ", Empty::Nil},
        {"tzk_sslbush", "\nParam(ads_name) error! ", Empty::EmptySet},
    };
}

// An assertion that fails in here returns from this helper alone; the calling test goes on to its
// own checks and still releases the result.
void ExpectEmptyResult(const RowCase& row, const cadhost::LispResult& result)
{
    switch (row.result) {
    case Empty::Void:
        EXPECT_EQ(result.kind, cadhost::LispResult::Void);
        break;
    case Empty::Nil:
        EXPECT_EQ(result.kind, cadhost::LispResult::Nil);
        break;
    // Empty text is a string value of length zero, which AutoLISP tells apart from nil, so it
    // shares the checks for text and differs only in the string expected. A null rbnext shows a
    // single value and not a list.
    case Empty::EmptyText:
    case Empty::Text:
        ASSERT_EQ(result.kind, cadhost::LispResult::Value);
        ASSERT_NE(result.value, nullptr);
        EXPECT_EQ(result.value->restype, RTSTR);
        EXPECT_STREQ(result.value->resval.rstring, row.result == Empty::Text ? row.text : "");
        EXPECT_EQ(result.value->rbnext, nullptr);
        break;
    case Empty::EmptySet: {
        ASSERT_EQ(result.kind, cadhost::LispResult::Value);
        ASSERT_NE(result.value, nullptr);
        ASSERT_EQ(result.value->restype, RTPICKS);
        EXPECT_TRUE(cadhost::isSelectionSet(result.value->resval.rlname));
        // Starts at -1 so that a length call that fails without writing cannot be taken for an
        // empty set.
        int length = -1;
        EXPECT_EQ(acedSSLength(result.value->resval.rlname, &length), RTNORM);
        EXPECT_EQ(length, 0);
        break;
    }
    }
}

TEST_F(ShellTest, EveryRowDispatchesToItsHandlerAndHandsBackItsEmptyResult)
{
    Send(AcRx::kLoadDwgMsg);
    const std::vector<RowCase> rows = RowCases();
    ASSERT_EQ(rows.size(), kLispFunctionCount);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RowCase& row = rows[i];
        SCOPED_TRACE(std::string("row ") + std::to_string(i + 1) + " " + row.name);
        ASSERT_EQ(kLispNames[i], row.name);
        // The counters run on through the session, so each row takes its own starting values and
        // compares differences. What earlier rows did, or left alive, does not count against this
        // one.
        const long redraws = cadhost::redrawCount();
        const int setsBefore = cadhost::liveSelectionSetCount();

        cadhost::LispResult result;
        // RSRSLT is expected even from rows that print a parameter error: missing arguments are
        // reported as text and by the value handed back, not by a failed call.
        EXPECT_EQ(cadhost::invokeLispFunction(row.name, nullptr, result), RSRSLT);
        EXPECT_EQ(cadhost::takePrinted(), row.printed);
        ExpectEmptyResult(row, result);
        EXPECT_EQ(cadhost::redrawCount() - redraws, row.redraws ? 1 : 0);
        // Only a set handed back to AutoLISP outlives the call.
        EXPECT_EQ(cadhost::liveSelectionSetCount() - setsBefore, row.result == Empty::EmptySet ? 1 : 0);
        // TearDown checks the faults too, but looking here ties a fault to the row that caused it.
        EXPECT_EQ(cadhost::strictFaults(), 0) << cadhost::strictFaultLog();
        EXPECT_EQ(cadhost::lockDepth(), 0);
        cadhost::releaseResult(result);
    }
}

TEST_F(ShellTest, HandlersIgnoreArgumentsTheyDoNotUseAndLeaveTheHostsListAlone)
{
    Send(AcRx::kLoadDwgMsg);
    ads_point pt = {1.0, 2.0, 0.0};
    // The list mixes a string, an integer, a point and a nested list holding a real. It begins
    // with a string, so a handler that wants a selection set first meets a wrong type and not an
    // absent argument.
    resbuf* args = acutBuildList(RTSTR, "A", RTSHORT, 3, RTPOINT, pt, RTLB, RTREAL, 1.5, RTLE, 0);
    ASSERT_NE(args, nullptr);
    // Counted after the list is built, so its nodes are part of the figure. A handler that frees
    // the host's list lowers the count and one that leaks a copy raises it; either fails at the
    // row concerned.
    const long resbufs = cadhost::liveResbufCount();
    for (const RowCase& row : RowCases()) {
        SCOPED_TRACE(row.name);
        cadhost::LispResult result;
        EXPECT_EQ(cadhost::invokeLispFunction(row.name, args, result), RSRSLT);
        cadhost::takePrinted();
        cadhost::releaseResult(result);
        EXPECT_EQ(cadhost::liveResbufCount(), resbufs);
    }
    // The caller's list is intact.
    EXPECT_EQ(args->restype, RTSTR);
    EXPECT_STREQ(args->resval.rstring, "A");
    acutRelRb(args);
}

TEST_F(ShellTest, LayonlyAndLayonlyonShareOneHandler)
{
    // Indices 5 and 6 are rows 6 and 7, tzk_layonly and tzk_layonlyon. The calls below confirm
    // that the two names also behave alike when run through the host.
    EXPECT_EQ(LispFunctionTable[5].handler, LispFunctionTable[6].handler);
    EXPECT_EQ(LispFunctionTable[5].handler, &AdsLayonly);

    Send(AcRx::kLoadDwgMsg);
    std::string printed[2];
    const char* names[2] = {"tzk_layonly", "tzk_layonlyon"};
    for (int i = 0; i < 2; ++i) {
        cadhost::LispResult result;
        EXPECT_EQ(cadhost::invokeLispFunction(names[i], nullptr, result), RSRSLT);
        EXPECT_EQ(result.kind, cadhost::LispResult::Void);
        printed[i] = cadhost::takePrinted();
    }
    EXPECT_EQ(printed[0], printed[1]);
}

// tzk_awpath's hand-back, driven with ids its implementation could leave: a function of a test
// application runs it with the ids and flag the test sets.
struct PathIdsEntry {
    // The test sets these before each call, and Entry reads them when the host invokes the
    // function. A hand-back sets the result of the call in progress, so it has to run inside that
    // message and not straight from the test.
    static std::vector<AcDbObjectId>& Ids() { static std::vector<AcDbObjectId> ids; return ids; }
    static bool& AsSet() { static bool asSet = false; return asSet; }
    static int Entry(int msg, void* /*appId*/)
    {
        if (msg == AcRx::kLoadDwgMsg)
            acedDefun("kv_paths", 1);
        else if (msg == AcRx::kInvkSubrMsg)
            HandBackPathIds(Ids(), AsSet());
        return 0;
    }
};

// Appends a line from (0,y) to (1,y) to model space. The checks are expectations because an
// assertion cannot be used in a function that returns a value. Once appended, the line belongs to
// the database, so it is closed and not deleted.
AcDbObjectId AddLine(double y)
{
    AcDbBlockTable* table = nullptr;
    AcDbBlockTableRecord* space = nullptr;
    AcDbObjectId id;
    EXPECT_EQ(acdbHostApplicationServices()->workingDatabase()->getBlockTable(table, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(table->getAt("*Model_Space", space, AcDb::kForWrite), Acad::eOk);
    table->close();
    auto* line = new AcDbLine(AcGePoint3d(0, y, 0), AcGePoint3d(1, y, 0));
    EXPECT_EQ(space->appendAcDbEntity(id, line), Acad::eOk);
    space->close();
    line->close();
    return id;
}

TEST_F(ShellTest, AwpathHandsBackNilTheFirstNameOrASetOfTheNamedPaths)
{
    cadhost::unloadApplication(mApp);
    mApp = cadhost::attachApplication(PathIdsEntry::Entry, nullptr, ModuleInstance());
    ASSERT_NE(mApp, nullptr);
    Send(AcRx::kLoadDwgMsg);

    // The third line is erased just below. Its id stays non-null but no longer yields a name,
    // which gives a second way, besides the null id, for a path to have none.
    const AcDbObjectId a = AddLine(0), b = AddLine(1), erased = AddLine(2);
    AcDbObject* obj = nullptr;
    ASSERT_EQ(acdbOpenObject(obj, erased, AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(obj->erase(), Acad::eOk);
    obj->close();
    const AcDbObjectId none = AcDbObjectId::kNull;

    struct Case {
        const char* name;
        std::vector<AcDbObjectId> ids;
        bool asSet;
        int resultType;                       // 0 for nil
        std::vector<AcDbObjectId> expected;   // the name, or the set's members in order
    };
    // Without the set only the first id counts: {erased, a} gives nil and does not move on to a.
    // With the set, {erased, b, none, a} gives b then a, in the order of the paths and not of
    // creation. An empty list gives nil even when a set is asked for, whereas ids without names
    // give an empty set.
    const Case cases[] = {
        {"no path", {}, false, 0, {}},
        {"no path, set asked", {}, true, 0, {}},
        {"first path's name", {a, b}, false, RTENAME, {a}},
        {"first path has no name", {erased, a}, false, 0, {}},
        {"null first id", {none, a}, false, 0, {}},
        {"set of the named paths in order", {erased, b, none, a}, true, RTPICKS, {b, a}},
        {"set even when no path has a name", {erased, none}, true, RTPICKS, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathIdsEntry::Ids() = c.ids;
        PathIdsEntry::AsSet() = c.asSet;
        cadhost::LispResult result;
        EXPECT_EQ(cadhost::invokeLispFunction("kv_paths", nullptr, result), RSRSLT);
        if (c.resultType == 0) {
            EXPECT_EQ(result.kind, cadhost::LispResult::Nil);
            cadhost::releaseResult(result);
            continue;
        }
        ASSERT_EQ(result.kind, cadhost::LispResult::Value);
        ASSERT_NE(result.value, nullptr);
        ASSERT_EQ(result.value->restype, c.resultType);
        EXPECT_EQ(result.value->rbnext, nullptr);
        // Both kinds of result are turned back into object ids, so a single comparison covers the
        // one name and the set, including the order of its members.
        std::vector<AcDbObjectId> got;
        if (c.resultType == RTENAME) {
            AcDbObjectId id;
            EXPECT_EQ(acdbGetObjectId(id, result.value->resval.rlname), Acad::eOk);
            got.push_back(id);
        } else {
            int length = -1;
            ASSERT_EQ(acedSSLength(result.value->resval.rlname, &length), RTNORM);
            for (int i = 0; i < length; ++i) {
                ads_name ent;
                AcDbObjectId id;
                ASSERT_EQ(acedSSName(result.value->resval.rlname, i, ent), RTNORM);
                EXPECT_EQ(acdbGetObjectId(id, ent), Acad::eOk);
                got.push_back(id);
            }
            // The set handed back is the caller's to free. It is freed before the result is
            // released, because the name is read from the result's own node.
            acedSSFree(result.value->resval.rlname);
        }
        EXPECT_EQ(got, c.expected);
        cadhost::releaseResult(result);
    }
    // The ids belong to this session's drawing, while the static list lives on after it.
    PathIdsEntry::Ids().clear();
}

TEST(ChkPioAnswer, MapsTheTestAnswerToItsLetter)
{
    // Three answers have a letter and the others tried give empty text. The Q that tzk_chkpio
    // hands back without arguments in RowCases is the letter for -1.
    const struct {
        int answer;
        const char* text;
    } cases[] = {{-1, "Q"}, {0, "Y"}, {1, "N"}, {2, ""}, {-2, ""}, {-3, ""}, {100, ""}};
    for (const auto& c : cases)
        EXPECT_STREQ(ChkPioAnswerText(c.answer), c.text) << c.answer;
}

// ---------------------------------------------------------------------------------------------
// tzk_ssfree.

class SsfreeTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Send(AcRx::kLoadDwgMsg);
        // With both names null, acedSSAdd makes a new empty set. The count is taken after this, so
        // it includes mSet, and a successful free leaves mSetsBefore - 1.
        ASSERT_EQ(acedSSAdd(nullptr, nullptr, mSet), RTNORM);
        mSetsBefore = cadhost::liveSelectionSetCount();
    }

    void TearDown() override
    {
        // Some tests free the set themselves, so it is freed here only if it is still alive, and
        // before the base class resets the session.
        if (cadhost::isSelectionSet(mSet))
            acedSSFree(mSet);
        ShellTest::TearDown();
    }

    // Calls tzk_ssfree and checks that it hands back nil.
    void CallSsfree(const resbuf* args)
    {
        cadhost::LispResult result;
        EXPECT_EQ(cadhost::invokeLispFunction("tzk_ssfree", args, result), RSRSLT);
        EXPECT_EQ(result.kind, cadhost::LispResult::Nil);
        EXPECT_EQ(cadhost::takePrinted(), "");
        cadhost::releaseResult(result);
    }

    ads_name mSet = {0, 0};
    int mSetsBefore = 0;
};

TEST_F(SsfreeTest, FreesTheSetGivenFirst)
{
    resbuf* args = acutBuildList(RTPICKS, mSet, 0);
    CallSsfree(args);
    EXPECT_FALSE(cadhost::isSelectionSet(mSet));
    EXPECT_EQ(cadhost::liveSelectionSetCount(), mSetsBefore - 1);
    acutRelRb(args);
}

TEST_F(SsfreeTest, WithoutAFirstSetFreesNothing)
{
    // The lists are made by functions so that each is built only when its turn comes. The last two
    // hold the live set's name, once under the type of an entity name and once in second place:
    // both the type and the position must fit before anything is freed.
    const std::vector<std::function<resbuf*()>> argLists = {
        [] { return static_cast<resbuf*>(nullptr); },
        [] { return acutBuildList(RTSTR, "SS", 0); },
        [] { return acutBuildList(RTSHORT, 1, 0); },
        [this] { return acutBuildList(RTENAME, mSet, 0); },
        [this] { return acutBuildList(RTSTR, "first", RTPICKS, mSet, 0); },
    };
    for (std::size_t i = 0; i < argLists.size(); ++i) {
        SCOPED_TRACE(i);
        resbuf* args = argLists[i]();
        CallSsfree(args);
        EXPECT_TRUE(cadhost::isSelectionSet(mSet));
        EXPECT_EQ(cadhost::liveSelectionSetCount(), mSetsBefore);
        if (args)
            acutRelRb(args);
    }
}

// The second call passes a name that no longer stands for a set. The count drops by one and not
// two, and since TearDown expects no strict faults, the host's refusal must not register as one.
TEST_F(SsfreeTest, ASetFreedTwiceIsRefusedByTheHostAndStillYieldsNil)
{
    resbuf* args = acutBuildList(RTPICKS, mSet, 0);
    CallSsfree(args);
    CallSsfree(args);
    EXPECT_EQ(cadhost::liveSelectionSetCount(), mSetsBefore - 1);
    acutRelRb(args);
}

// ---------------------------------------------------------------------------------------------
// DllMain and the extension-module record.

class DllMainTest : public ::testing::Test {
protected:
    // Nothing is attached here, unlike in ShellTest, so a test can record the state before DllMain
    // runs. Each test has to end detached, because the extension-module record is global.
    void SetUp() override
    {
        cadhost::resetSession();
        cadhost::resetStrictFaults();
    }
    void TearDown() override
    {
        EXPECT_EQ(cadhost::strictFaults(), 0) << cadhost::strictFaultLog();
        cadhost::resetSession();
    }
};

TEST_F(DllMainTest, AttachRecordsTheResourceHandlesAndDetachEndsTheExtensionModule)
{
    const HINSTANCE instance = ModuleInstance();
    // Read before the attach, since the record must hold the resource handle that was current at
    // that moment. The chain length and the count of UI starts are baselines too, as only their
    // changes are checked.
    const HINSTANCE hostResource = AfxGetResourceHandle();
    const int chain = cadhost::resourceChainLength();
    const long uiInits = cadhost::initAcUiCount();

    EXPECT_EQ(DllMain(instance, DLL_PROCESS_ATTACH, nullptr), TRUE);
    EXPECT_EQ(gModuleInstance, instance);
    EXPECT_NE(gExtensionModule.attached, 0);
    EXPECT_EQ(gExtensionModule.defaultResource, hostResource);
    EXPECT_EQ(gExtensionModule.moduleResource, instance);
    EXPECT_EQ(gpExtensionModule, &gExtensionModule);
    EXPECT_EQ(cadhost::resourceChainLength(), chain + 1);
    EXPECT_EQ(cadhost::initAcUiCount(), uiInits + 1);

    // A second attach while attached adds nothing to the chain.
    EXPECT_EQ(DllMain(instance, DLL_PROCESS_ATTACH, nullptr), TRUE);
    EXPECT_EQ(cadhost::resourceChainLength(), chain + 1);

    // Thread notifications do nothing.
    EXPECT_EQ(DllMain(instance, DLL_THREAD_ATTACH, nullptr), TRUE);
    EXPECT_EQ(DllMain(instance, DLL_THREAD_DETACH, nullptr), TRUE);
    EXPECT_NE(gExtensionModule.attached, 0);

    EXPECT_EQ(DllMain(instance, DLL_PROCESS_DETACH, nullptr), TRUE);
    EXPECT_EQ(gExtensionModule.attached, 0);
    EXPECT_EQ(cadhost::resourceChainLength(), chain);
}

TEST_F(DllMainTest, FailedAttachStillInitialisesTheUiAndDetachThenDoesNothing)
{
    const HINSTANCE instance = ModuleInstance();
    const int chain = cadhost::resourceChainLength();
    const long uiInits = cadhost::initAcUiCount();

    // Arms the failure for the next initialisation alone, which is the one that attachApplication
    // brings about through DllMain.
    cadhost::failNextExtensionModuleInit();
    cadhost::Application* app = cadhost::attachApplication(acrxEntryPoint, DllMain, instance);
    ASSERT_NE(app, nullptr);   // DllMain answers TRUE all the same
    EXPECT_EQ(gExtensionModule.attached, 0);
    EXPECT_EQ(cadhost::initAcUiCount(), uiInits + 1);
    EXPECT_EQ(cadhost::resourceChainLength(), chain);

    // The failed attach added nothing to the resource chain, so a detach must take nothing off it;
    // otherwise the chain would end shorter than it began.
    EXPECT_EQ(DllMain(instance, DLL_PROCESS_DETACH, nullptr), TRUE);
    EXPECT_EQ(gExtensionModule.attached, 0);
    EXPECT_EQ(cadhost::resourceChainLength(), chain);

    // The module still runs.
    EXPECT_EQ(cadhost::sendAppMessage(app, AcRx::kLoadDwgMsg), 0);
    EXPECT_EQ(cadhost::definedLispFunctions(), kLispNames);
    cadhost::unloadApplication(app);
}

TEST(ModuleState, NullObjectIdIsNull)
{
    EXPECT_TRUE(gNullObjectId.isNull());
    EXPECT_EQ(gNullObjectId, AcDbObjectId::kNull);
}

TEST(ModuleEntry, AnswersTheHostsApiVersion)
{
    EXPECT_EQ(acrxGetApiVersion(), ACRX_API_VERSION);
}

// ---------------------------------------------------------------------------------------------
// AddCommand and the string table.

class AddCommandTest : public ::testing::Test {
protected:
    // AddCommand is called here without the module being attached, so the global instance is set
    // by hand for loading names from the string table. The old value is kept and put back for the
    // tests that follow.
    void SetUp() override
    {
        cadhost::resetSession();
        mSavedInstance = gModuleInstance;
        gModuleInstance = ModuleInstance();
    }
    void TearDown() override
    {
        // The commands in these tests are all registered under KVTEST, so one removal clears them,
        // including those of a test that stopped half-way.
        Commands()->removeGroup("KVTEST");
        gModuleInstance = mSavedInstance;
        cadhost::resetSession();
    }
    // Never run: registration needs a function address and nothing more.
    static void Body() {}

    HINSTANCE mSavedInstance = nullptr;
};

TEST_F(AddCommandTest, ProgramNameIsStringOneHundred)
{
    ASSERT_GE(kModuleStringCount, 1);
    char text[64];
    // LoadStringA answers the number of characters without the terminator: 7 for Quorvex and 10
    // for Kestrovane make 17.
    EXPECT_EQ(LoadStringA(ModuleInstance(), IDS_PROGRAM_NAME, text, 64), 17);
    EXPECT_STREQ(text, "QuorvexKestrovane");
}

// The last argument decides. With -1 the caller's local name is used as given; with a string's
// number the loaded text takes its place and the name passed in is dropped.
TEST_F(AddCommandTest, LocalNameComesFromTheCallerOrFromTheStringTable)
{
    EXPECT_EQ(AddCommand("KVTEST", "KVPLAIN", "kvlocal", 3, Body, -1), Acad::eOk);
    EXPECT_EQ(AddCommand("KVTEST", "KVNAMED", "kvignored", 3, Body, IDS_PROGRAM_NAME), Acad::eOk);

    const AcEdCommand* plain = Commands()->lookupGlobalCmd("KVPLAIN");
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain->localName(), "kvlocal");
    EXPECT_STREQ(plain->groupName(), "KVTEST");
    EXPECT_EQ(plain->commandFlags(), 3);
    EXPECT_EQ(plain->functionCode(), -1);

    const AcEdCommand* named = Commands()->lookupGlobalCmd("KVNAMED");
    ASSERT_NE(named, nullptr);
    EXPECT_STREQ(named->localName(), "QuorvexKestrovane");
}

TEST_F(AddCommandTest, LoadedLocalNameKeepsAtMostSixtyThreeCharacters)
{
    // A hundred characters are well past the limit: 63 remain, which fill 64 bytes with the
    // terminator. The table entry below points into this string, so the string has to stay alive
    // until the name is loaded.
    const std::string longName(100, 'L');
    const CadhostStringResource extra[] = {{9001, longName.c_str()}};
    cadhostRegisterStringTable(ModuleInstance(), extra, 1);

    EXPECT_EQ(AddCommand("KVTEST", "KVLONG", "kvignored", 3, Body, 9001), Acad::eOk);
    const AcEdCommand* cmd = Commands()->lookupGlobalCmd("KVLONG");
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(std::string(cmd->localName()), std::string(63, 'L'));
}

// The two registrations differ in their local names alone, so the name found afterwards tells
// which one the stack holds. The second must answer something other than eOk and leave the first
// untouched.
TEST_F(AddCommandTest, DuplicateRegistrationIsReportedAndTheFirstStays)
{
    EXPECT_EQ(AddCommand("KVTEST", "KVDUP", "first", 3, Body, -1), Acad::eOk);
    EXPECT_NE(AddCommand("KVTEST", "KVDUP", "second", 3, Body, -1), Acad::eOk);
    const AcEdCommand* cmd = Commands()->lookupGlobalCmd("KVDUP");
    ASSERT_NE(cmd, nullptr);
    EXPECT_STREQ(cmd->localName(), "first");
}

}  // namespace
