// The AutoLISP bridge through an in-process application: definition per drawing, the host's
// argument list, values handed back, symbols, and the strict end-of-call checks.
#include <string>
#include <vector>

#include "editor_fixture.h"

namespace {

resbuf* gStash = nullptr;      // a list a handler leaked on purpose, freed by the test
ads_name gStashSet = {0, 0};   // likewise a selection set
// What acedDefun answered for the rows tried, in table order. It is a global, like the others
// here, because the handlers and the entry point are plain functions with no access to the
// fixture.
std::vector<int> gDefunAnswers;
int (*gRegister)() = nullptr;   // registered for row 10 on message 3 when set
std::vector<int> gRegAnswers;

using Handler = void (*)();
// A row's place in kRows gives its function code, index plus one. Inserting a row shifts the codes
// after it: kv_code expects to see 9, and the direct handler is registered for 10, which is
// kv_void.
struct Row {
    const char* name;
    Handler handler;
};

// Small handlers that return a value, leave something behind or fail in a chosen way. Lambdas
// without captures convert to the plain function pointer that Row holds.
const Row kRows[] = {
    {"kv_echo", [] { acedRetList(acedGetArgs()); }},
    {"kv_freeargs", [] {
         acutRelRb(acedGetArgs());
         acedRetNil();
     }},
    {"kv_retlist", [] {
         resbuf* list = acutBuildList(RTSTR, "made", RTREAL, 1.5, 0);
         // The list is handed over and released at once, which works only because the host keeps a
         // copy of its own; the test reads the value after this release.
         acedRetList(list);
         acutRelRb(list);
     }},
    {"kv_leaklist", [] { gStash = acutBuildList(RTSTR, "lost", RTSHORT, 1, 0); }},
    {"kv_leakset", [] { acedSSAdd(nullptr, nullptr, gStashSet); }},
    {"kv_retset", [] {
         // The set is not freed here: handing its name back passes it on to the caller, unlike
         // kv_leakset, which hands nothing back.
         ads_name ss;
         acedSSAdd(nullptr, nullptr, ss);
         acedRetName(ss, RTPICKS);
     }},
    {"kv_lock", [] { acDocManagerPtr()->lockDocument(acDocManagerPtr()->curDocument(), AcAp::kWrite); }},
    {"kv_putsym", [] {
         const ads_point p = {1, 2, 0};
         resbuf* list = acutBuildList(RTLB, RTPOINT, p, RTLE, 0);
         acedPutSym("#opoint", list);
         acutRelRb(list);
     }},
    {"kv_code", [] { acedRetInt(acedGetFunCode()); }},
    {"kv_void", [] {}},
    {"kv_throw", [] {
         // Allocated before the throw so that the end-of-call check has a leak to find even though
         // the handler never returned.
         gStash = acutBuildList(RTSTR, "made before the throw", 0);
         throw std::runtime_error("boom");
     }},
};
constexpr int kRowCount = sizeof kRows / sizeof kRows[0];

// The application's entry point. Loading a drawing defines the rows, unloading undefines them, and
// a call is sent on to its row's handler by function code. An exception from a handler is not
// caught here and passes on to the host.
int entry(int msg, void*) {
    switch (msg) {
    case AcRx::kLoadDwgMsg:
        for (int i = 0; i < kRowCount; ++i) {
            const int r = acedDefun(kRows[i].name, i + 1);
            // Codes start at 1, so the index is shifted by one here, in the undefinition and
            // again, the other way, when a call is dispatched.
            gDefunAnswers.push_back(r);
            if (r == 0) break;   // as the module's definition loop does
        }
        // Done after the definitions. Code 10 belongs to a row and 99 to none, so the expected
        // answers are RTNORM and then RTERROR.
        if (gRegister) {
            gRegAnswers.push_back(acedRegFunc(gRegister, 10));
            gRegAnswers.push_back(acedRegFunc(gRegister, 99));
        }
        break;
    case AcRx::kUnloadDwgMsg:
        for (int i = 0; i < kRowCount; ++i) acedUndef(kRows[i].name, i + 1);
        break;
    case AcRx::kInvkSubrMsg: {
        // Sets the default result first. A handler that returns a value replaces it, and kv_void,
        // which does nothing, leaves it as the answer.
        acedRetVoid();
        const int code = acedGetFunCode();
        // The range check guards the table index, as codes run from 1 to kRowCount.
        if (code >= 1 && code <= kRowCount) kRows[code - 1].handler();
        break;
    }
    default: break;
    }
    return 0;
}

class LispBridgeTest : public EditorTest {
protected:
    // The globals are cleared before the load message is sent, because entry appends to
    // gDefunAnswers while serving it. gRegister is null at that point, so no test starts with a
    // direct handler.
    void SetUp() override {
        EditorTest::SetUp();
        gDefunAnswers.clear();
        gRegister = nullptr;
        gRegAnswers.clear();
        app = cadhost::attachApplication(entry, nullptr, nullptr);
        ASSERT_NE(app, nullptr);
        cadhost::sendAppMessage(app, AcRx::kLoadDwgMsg);
    }
    // A call whose strict faults the test expects: answers the fault text and clears it.
    std::string faultsOf(const char* fn) {
        // Cleared before the call so that the log holds this call's faults alone, and again after
        // the log is copied so that expected faults do not reach later checks.
        cadhost::resetStrictFaults();
        cadhost::LispResult r;
        cadhost::invokeLispFunction(fn, nullptr, r);
        cadhost::releaseResult(r);
        const std::string log = cadhost::strictFaultLog();
        cadhost::resetStrictFaults();
        return log;
    }
    cadhost::Application* app = nullptr;
};

// Follows the definitions through load, unload and a new drawing. The lookup ignores case, as
// KV_ECHO finds kv_echo.
TEST_F(LispBridgeTest, DefinedPerDrawingUntilUnloaded) {
    EXPECT_EQ(gDefunAnswers, std::vector<int>(kRowCount, RTNORM));
    EXPECT_EQ(cadhost::definedLispFunctions().size(), static_cast<std::size_t>(kRowCount));
    EXPECT_TRUE(cadhost::isLispFunctionDefined("KV_ECHO"));
    cadhost::sendAppMessage(app, AcRx::kUnloadDwgMsg);
    EXPECT_TRUE(cadhost::definedLispFunctions().empty());
    // Defined again first; otherwise the new drawing's lack of kv_echo would prove nothing.
    cadhost::sendAppMessage(app, AcRx::kLoadDwgMsg);
    cadhost::newDocument();   // the new drawing has none until message 3 for it
    EXPECT_FALSE(cadhost::isLispFunctionDefined("kv_echo"));
}

// The third acedDefun is made to fail. Rows 1 and 2 are defined, row 3 answers 0 and the loop
// stops, which leaves three recorded answers and two functions.
TEST_F(LispBridgeTest, InjectedDefunFailureAnswersZero) {
    cadhost::sendAppMessage(app, AcRx::kUnloadDwgMsg);
    // SetUp's own load already recorded an answer for each row, so these have to go before the
    // second load.
    gDefunAnswers.clear();
    cadhost::failNthDefun(3);
    cadhost::sendAppMessage(app, AcRx::kLoadDwgMsg);
    EXPECT_EQ(gDefunAnswers, (std::vector<int>{RTNORM, RTNORM, 0}));
    EXPECT_EQ(cadhost::definedLispFunctions(), (std::vector<std::string>{"kv_echo", "kv_freeargs"}));
    EXPECT_EQ(acedDefun("kv_outside", 1), 0);   // no application is being served
    EXPECT_EQ(acedDefun("", 1), 0);
}

// kv_echo returns the very list it was given, so this follows one list through both copies: the
// caller's into the handler's arguments, and the handler's into the result.
TEST_F(LispBridgeTest, ArgumentsAreAHostCopyAndTheValueACopyOfTheHandlersList) {
    resbuf* args = acutBuildList(RTSTR, "a", RTSHORT, 2, 0);
    cadhost::LispResult r;
    EXPECT_EQ(cadhost::invokeLispFunction("KV_ECHO", args, r), RSRSLT);
    ASSERT_EQ(r.kind, cadhost::LispResult::Value);
    ASSERT_NE(r.value, nullptr);
    EXPECT_NE(r.value, args);
    EXPECT_STREQ(r.value->resval.rstring, "a");
    EXPECT_EQ(r.value->rbnext->resval.rint, 2);
    acutRelRb(args);
    // Checked while r.value is still alive and after the test's own list is gone, so a counted
    // copy would show as a surplus.
    EXPECT_EQ(cadhost::liveResbufCount(), resbufsBefore);   // neither copy is counted
    cadhost::releaseResult(r);

    EXPECT_EQ(cadhost::invokeLispFunction("kv_retlist", nullptr, r), RSRSLT);
    ASSERT_EQ(r.kind, cadhost::LispResult::Value);
    EXPECT_STREQ(r.value->resval.rstring, "made");   // still there after the handler released its own
    cadhost::releaseResult(r);
}

TEST_F(LispBridgeTest, ValueKinds) {
    cadhost::LispResult r;
    EXPECT_EQ(cadhost::invokeLispFunction("kv_void", nullptr, r), RSRSLT);
    EXPECT_EQ(r.kind, cadhost::LispResult::Void);
    EXPECT_EQ(cadhost::invokeLispFunction("kv_code", nullptr, r), RSRSLT);
    ASSERT_EQ(r.kind, cadhost::LispResult::Value);
    EXPECT_EQ(r.value->restype, RTSHORT);
    // kv_code is the ninth row, and codes are one more than the index.
    EXPECT_EQ(r.value->resval.rint, 9);
    cadhost::releaseResult(r);
    // No row has this name, so no handler runs and the call itself fails.
    EXPECT_EQ(cadhost::invokeLispFunction("kv_none", nullptr, r), RTERROR);
    EXPECT_EQ(r.kind, cadhost::LispResult::Void);
}

// The application is attached and its functions are defined, but none is being called, so there
// are no arguments and no place for a result.
TEST_F(LispBridgeTest, OutsideACallThereIsNothingToAnswer) {
    EXPECT_EQ(acedGetFunCode(), RTERROR);
    EXPECT_EQ(acedGetArgs(), nullptr);
    EXPECT_EQ(acedRetNil(), RTERROR);
    EXPECT_EQ(acedRetStr("x"), RTERROR);
}

// The handler frees what acedGetArgs gave it. That is counted as one fault, yet the call still
// completes and answers nil.
TEST_F(LispBridgeTest, ReleasingTheHostsArgumentListIsAFault) {
    const resbuf* args = acutBuildList(RTSTR, "arg", 0);
    cadhost::resetStrictFaults();
    cadhost::LispResult r;
    EXPECT_EQ(cadhost::invokeLispFunction("kv_freeargs", args, r), RSRSLT);
    EXPECT_EQ(r.kind, cadhost::LispResult::Nil);
    EXPECT_EQ(cadhost::strictFaults(), 1);
    EXPECT_NE(cadhost::strictFaultLog().find("host's own list"), std::string::npos);
    cadhost::resetStrictFaults();
    // The test's own list, apart from the one the handler released, and so still to be freed here.
    acutRelRb(const_cast<resbuf*>(args));
}

TEST_F(LispBridgeTest, LeaksAreSeenAtTheEndOfTheCall) {
    EXPECT_NE(faultsOf("kv_leaklist").find("kv_leaklist: 1 result-buffer list left allocated"), std::string::npos);
    // Released before the next handler runs, and so is the set below, so that each check starts
    // with the earlier leak gone.
    acutRelRb(gStash);
    EXPECT_NE(faultsOf("kv_leakset").find("kv_leakset: 1 selection set left allocated"), std::string::npos);
    acedSSFree(gStashSet);
    EXPECT_NE(faultsOf("kv_lock").find("still locked"), std::string::npos);
    // The test never unlocks the document, so a depth of 0 means the host dropped the left-over
    // lock itself.
    EXPECT_EQ(cadhost::lockDepth(), 0);
    // Counted once: a later check does not report the same leak, nor the same open object, again.
    AcDbObject* obj = nullptr;
    resbuf* args = acutBuildList(RTSTR, "x", 0);
    ASSERT_EQ(acdbOpenObject(obj, db->blockTableId(), AcDb::kForRead), Acad::eOk);
    cadhost::LispResult r;
    cadhost::invokeLispFunction("kv_void", args, r);
    // One fault in all, although a list and an opened object are both outstanding. The second
    // check runs with both still there and must add none.
    EXPECT_EQ(cadhost::strictFaults(), 1);
    cadhost::endOfCallChecks("again");
    EXPECT_EQ(cadhost::strictFaults(), 1);
    obj->close();
    acutRelRb(args);
    cadhost::resetStrictFaults();
}

// The counterpart of kv_leakset: a set that outlives the call is no fault when it is the call's
// result. One more live set is therefore expected until the test frees it.
TEST_F(LispBridgeTest, ASetHandedBackBelongsToAutoLisp) {
    cadhost::LispResult r;
    EXPECT_EQ(cadhost::invokeLispFunction("kv_retset", nullptr, r), RSRSLT);
    EXPECT_EQ(cadhost::strictFaults(), 0) << cadhost::strictFaultLog();
    ASSERT_EQ(r.kind, cadhost::LispResult::Value);
    ASSERT_EQ(r.value->restype, RTPICKS);
    EXPECT_TRUE(cadhost::isSelectionSet(r.value->resval.rlname));
    EXPECT_EQ(cadhost::liveSelectionSetCount(), setsBefore + 1);
    // Freed before releaseResult, since the set's name is stored in the result's own buffer.
    EXPECT_EQ(acedSSFree(r.value->resval.rlname), RTNORM);   // the console's to free
    cadhost::releaseResult(r);
}

// Two faults are expected from one call, the exception and the list left behind by it. The calls
// afterwards show that a leak is still noticed and that a well-behaved handler logs nothing.
TEST_F(LispBridgeTest, AnExceptionFromTheHandlerIsAFaultAndLaterCallsAreStillChecked) {
    cadhost::resetStrictFaults();
    cadhost::LispResult r;
    EXPECT_EQ(cadhost::invokeLispFunction("kv_throw", nullptr, r), RSERR);
    cadhost::releaseResult(r);
    const std::string log = cadhost::strictFaultLog();
    EXPECT_NE(log.find("kv_throw: exception escaped the plug-in: boom"), std::string::npos) << log;
    EXPECT_NE(log.find("result-buffer list"), std::string::npos) << log;
    acutRelRb(gStash);
    gStash = nullptr;
    // The call was wound up: the next one runs its own end-of-call checks.
    EXPECT_NE(faultsOf("kv_leaklist").find("left allocated"), std::string::npos);
    acutRelRb(gStash);
    gStash = nullptr;
    EXPECT_EQ(faultsOf("kv_code"), "");
}

TEST_F(LispBridgeTest, SymbolsAreCopiedBothWays) {
    cadhost::LispResult r;
    cadhost::invokeLispFunction("kv_putsym", nullptr, r);
    resbuf* got = nullptr;
    ASSERT_EQ(acedGetSym("#opoint", &got), RTNORM);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->restype, RTLB);   // a list holding one point
    ASSERT_NE(got->rbnext, nullptr);
    EXPECT_EQ(got->rbnext->resval.rpoint[1], 2.0);
    // Three buffers, for RTLB, the point and RTLE. The handler has released its own list by now,
    // so they are the copy that the test must free.
    EXPECT_EQ(cadhost::liveResbufCount(), resbufsBefore + 3);   // the caller's copy
    acutRelRb(got);
    EXPECT_EQ(acedPutSym("#opoint", nullptr), RTNORM);          // nil
    // After a nil is stored the call succeeds with a null list, the same answer as for a symbol
    // never set, so the status does not tell the two apart.
    ASSERT_EQ(acedGetSym("#opoint", &got), RTNORM);
    EXPECT_EQ(got, nullptr);
    ASSERT_EQ(acedGetSym("#unset", &got), RTNORM);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(acedPutSym("", nullptr), RTERROR);
}

int gDirect = 0;
// Answers T in both calls, but succeeds the first time and fails the second, so the difference
// between RSRSLT and RSERR comes from the return code alone.
int directHandler() {
    ++gDirect;
    acedRetT();
    return gDirect == 1 ? RTNORM : RTERROR;
}

TEST_F(LispBridgeTest, RegisteredHandlersAreCalledDirectly) {
    cadhost::sendAppMessage(app, AcRx::kUnloadDwgMsg);
    // Has to be set between the unload and the load, because entry registers the handler only
    // while serving the load message.
    gRegister = directHandler;
    cadhost::sendAppMessage(app, AcRx::kLoadDwgMsg);
    EXPECT_EQ(gRegAnswers, (std::vector<int>{RTNORM, RTERROR}));
    cadhost::LispResult r;
    EXPECT_EQ(cadhost::invokeLispFunction("kv_void", nullptr, r), RSRSLT);
    // The same function answers Void through entry. A value of T shows that the registered handler
    // ran in place of the row's.
    EXPECT_EQ(r.kind, cadhost::LispResult::Value);
    EXPECT_EQ(r.value->restype, RTT);
    cadhost::releaseResult(r);
    EXPECT_EQ(cadhost::invokeLispFunction("kv_void", nullptr, r), RSERR);
    cadhost::releaseResult(r);
    EXPECT_EQ(gDirect, 2);
}

}  // namespace
