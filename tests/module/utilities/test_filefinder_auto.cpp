// tzk_openfile in mode "A": calls that step through the found paths, the wrap-around, nothing
// found, new patterns, the argument refusals, and the races with the worker held at chosen
// entries so that each happens the same way every time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/mfc.h"
#include "host/runtime.h"
#include "shell/moduleentry.h"
#include "test_filefinder_support.h"
#include "utilities/filefinder.h"

namespace {

using Paths = std::vector<std::string>;
// The tests look for this text inside the printed output, so its two trailing spaces must be
// printed too.
const char* const kBox = "!!! File Not Found !!!  ";

// Calls LispOpenFile directly, without a host or registered function. The argument list stays the
// caller's, so it is released here after the call. The answer is copied out of the local CString.
std::string Call(const char* pattern, const char* mode, const char* wholeDrive = "N", const char* allDrives = "N")
{
    resbuf* args = acutBuildList(RTSTR, pattern, RTSTR, mode, RTSTR, wholeDrive, RTSTR, allDrives, 0);
    CString text;
    LispOpenFile(args, text);
    acutRelRb(args);
    return text.str();
}

// One call and what must follow from it. Steps of a sequence share the search state, so a step's
// result depends on the steps before it.
struct Step {
    const char* pattern;
    const char* mode;
    const char* wholeDrive;
    const char* answer;
    // The test puts Native("dwg/") in front before comparing with the full path that was opened.
    const char* opened;  // below the drawing folder; nullptr: nothing opened
    bool box;            // "!!! File Not Found !!!  " shown
};

struct Sequence {
    const char* name;
    // Created in this order, which need not be the order found: the first case lists b.dxf before
    // a.dxf and still expects a.dxf first.
    Paths files;  // in the drawing folder
    std::vector<Step> steps;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Sequence. A failing case then shows its sentence instead of raw bytes.
void PrintTo(const Sequence& s, std::ostream* out) { *out << s.name; }

// An answer of N has two meanings here. With a.dxf and b.dxf, calls 1 and 2 answer Y, call 3 wraps
// round and answers N but still opens a.dxf, and call 4 answers Y with b.dxf. When nothing is
// found the answer is also N, but no file opens and the box shows. In the last case a comparison
// that ignored letter case would keep the index and open a.dxf second; B.DXF again proves a
// restart.
const std::vector<Sequence> kSequences = {
    {"each call opens the next path; past the last the first again with N",
     {"b.dxf", "a.dxf"},
     {{"*.dxf", "A", "N", "Y", "a.dxf", false},
      {"*.dxf", "A", "N", "Y", "b.dxf", false},
      {"*.dxf", "A", "N", "N", "a.dxf", false},
      {"*.dxf", "A", "N", "Y", "b.dxf", false}}},
    {"nothing found shows the box and answers N every time",
     {"a.txt"},
     {{"*.dxf", "A", "N", "N", nullptr, true}, {"*.dxf", "A", "N", "N", nullptr, true}}},
    {"a new pattern starts over from the first path",
     {"a.dxf", "b.dxf", "c.txt"},
     {{"*.dxf", "A", "N", "Y", "a.dxf", false},
      {"*.txt", "A", "N", "Y", "c.txt", false},
      {"*.dxf", "A", "N", "Y", "a.dxf", false}}},
    {"another flag keeps the list and the index",
     {"a.dxf", "b.dxf"},
     {{"*.dxf", "A", "N", "Y", "a.dxf", false}, {"*.dxf", "a", "y", "Y", "b.dxf", false}}},
    {"the pattern is compared as given",
     {"a.dxf", "B.DXF"},
     {{"*.dxf", "A", "N", "Y", "B.DXF", false}, {"*.DXF", "A", "N", "Y", "B.DXF", false}}},
};

class FinderAutoSequenceTest : public fftest::FinderTest, public ::testing::WithParamInterface<Sequence> {};

TEST_P(FinderAutoSequenceTest, StepsThroughTheFoundPaths)
{
    const Sequence& s = GetParam();
    OpenDrawingIn("dwg");
    for (const std::string& f : s.files)
        Files({"dwg/" + f});
    // Holds every path expected so far. Comparing the whole history at each step also catches a
    // file opened by a step that should open none.
    Paths opened;
    for (std::size_t i = 0; i < s.steps.size(); ++i) {
        const Step& step = s.steps[i];
        SCOPED_TRACE("call " + std::to_string(i + 1));
        // Discards earlier output, so the box check below sees only what this call printed.
        cadhost::takePrinted();
        EXPECT_EQ(Call(step.pattern, step.mode, step.wholeDrive), step.answer);
        if (step.opened != nullptr)
            opened.push_back(Native("dwg/") + step.opened);
        EXPECT_EQ(fftest::ShellOpened(), opened);
        EXPECT_EQ(cadhost::takePrinted().find(kBox) != std::string::npos, step.box);
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, FinderAutoSequenceTest, ::testing::ValuesIn(kSequences),
                         [](const ::testing::TestParamInfo<Sequence>& info) {
                             // GoogleTest allows only letters, digits and underscores in test
                             // names, so the index is used and the sentence appears through
                             // PrintTo.
                             return "case" + std::to_string(info.index);
                         });

class OpenFileArgsTest : public fftest::FinderTest {};

// A valid call first leaves known state: pattern *.dxf, index 1, one path, one thread. The refused
// lists use another pattern where they have one, so a refusal that still stored its arguments
// would show.
TEST_F(OpenFileArgsTest, AMissingOrNonStringArgumentAnswersNAndLeavesTheSearchAlone)
{
    OpenDrawingIn("dwg");
    Files({"dwg/a.dxf"});
    ASSERT_EQ(Call("*.dxf", "A"), "Y");
    // Once the worker is stopped the list can't grow, so the counts at the end hold still.
    StopSearch();
    cadhost::takePrinted();
    // In turn: no list at all, three strings instead of four, a number as the mode, a number as
    // the pattern, and nil as the last argument.
    const std::vector<resbuf*> lists = {
        nullptr,
        acutBuildList(RTSTR, "*.txt", RTSTR, "A", RTSTR, "N", 0),
        acutBuildList(RTSTR, "*.txt", RTSHORT, 1, RTSTR, "N", RTSTR, "N", 0),
        acutBuildList(RTREAL, 1.0, RTSTR, "A", RTSTR, "N", RTSTR, "N", 0),
        acutBuildList(RTSTR, "*.txt", RTSTR, "A", RTSTR, "N", RTNIL, 0),
    };
    for (resbuf* args : lists) {
        CString text;
        LispOpenFile(args, text);
        EXPECT_EQ(text, "N");
        EXPECT_EQ(cadhost::takePrinted(), "\nParam(ads_name) error!");
        if (args != nullptr)
            acutRelRb(args);
    }
    EXPECT_EQ(gFindParams.pattern, "*.dxf");
    EXPECT_EQ(gNextFileIndex, 1);
    EXPECT_EQ(fftest::Found().size(), 1u);
    EXPECT_EQ(cadhost::threadRecords().size(), 1u);
}

// Tests that hold the worker at an entry set the hold before starting the search; a worker already
// running could pass that entry first.
class FinderRaceTest : public fftest::FinderTest {};

// A worker let go at z.dxf still adds that path before it notices the stop. If the list were
// cleared before the wait, z.dxf would land among the new search's results, and the check for
// c.txt alone would fail.
TEST_F(FinderRaceTest, ANewPatternStopsTheOldSearchBeforeClearingTheList)
{
    OpenDrawingIn("dwg");
    Files({"dwg/a.dxf", "dwg/z.dxf", "dwg/c.txt"});
    // The old worker waits before z.dxf until the new call waits for it.
    cadhost::holdBeforeFileFindEntry("z.dxf", cadhost::kReleaseOnWait);
    ASSERT_EQ(Call("*.dxf", "A"), "Y");
    ASSERT_TRUE(cadhost::waitUntilHeld());
    // The first call has returned with a path while its worker goes on, and by then the worker has
    // been put down to idle priority.
    EXPECT_EQ(cadhost::threadRecords().at(0).priorities.back(), THREAD_PRIORITY_IDLE);
    EXPECT_EQ(Call("*.txt", "A"), "Y");
    StopSearch();
    EXPECT_EQ(fftest::Found(), Paths{Native("dwg/c.txt")});
    EXPECT_EQ(fftest::ShellOpened(), (Paths{Native("dwg/a.dxf"), Native("dwg/c.txt")}));
}

TEST_F(FinderRaceTest, APathThatComesDuringTheLastSleepIsOpenedWithY)
{
    OpenDrawingIn("dwg");
    Files({"dwg/a.dxf"});
    // The worker finds a.dxf and ends while the caller sleeps.
    cadhost::holdBeforeFileFindEntry("a.dxf", cadhost::kReleaseOnSleep);
    EXPECT_EQ(Call("*.dxf", "A"), "Y");
    EXPECT_EQ(fftest::ShellOpened(), Paths{Native("dwg/a.dxf")});
    // The worker may reach its hold only after the first sleep; the meter ends the same way.
    const Paths meter = cadhost::statusBarLog();
    // Four entries are the least that keep the two checked at the front apart from the two checked
    // at the end.
    ASSERT_GE(meter.size(), 4u);
    EXPECT_EQ(meter.front(), "meter Waiting... 0 100");
    EXPECT_EQ(meter[1], "pos 1");
    EXPECT_EQ(Paths(meter.end() - 2, meter.end()), (Paths{"pos 100", "restore"}));
    const auto threads = cadhost::threadRecords();
    ASSERT_EQ(threads.size(), 1u);
    // No idle priority appears, unlike in the test above, because this worker ended while the
    // caller was still waiting.
    EXPECT_EQ(threads[0].priorities, (std::vector<int>{THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_NORMAL}));
}

TEST_F(FinderRaceTest, TheStarterMarksTheSearchRunningBeforeTheWorkerRuns)
{
    OpenDrawingIn("dwg");
    Files({"dwg/a.dxf"});
    {
        // The worker shares these parameters, so they are written under the lock, which is given
        // up before StartSearch.
        std::lock_guard<std::mutex> hold(gFinderLock);
        gFindParams.pattern = "*.dxf";
        gFindParams.folder = Native("dwg").c_str();
    }
    // While the thread is held at its start none of the worker's code has run, so a true
    // SearchRunning can only come from StartSearch itself.
    cadhost::holdNextThreadStart();
    StartSearch();
    EXPECT_TRUE(SearchRunning());
    StartSearch();  // one worker at a time
    EXPECT_EQ(cadhost::threadRecords().size(), 1u);
    // The hold must go before StopSearch, which waits for the thread to end.
    cadhost::releaseHold();
    StopSearch();
    EXPECT_FALSE(SearchRunning());
    EXPECT_EQ(cadhost::runningThreadCount(), 0);
    EXPECT_EQ(gFindThread, nullptr);
    // A stop flag left set would carry over into the next search.
    EXPECT_FALSE(gFindParams.stop);
}

TEST_F(FinderRaceTest, AWorkerThatEndedIsReleasedWhenTheNextSearchStarts)
{
    OpenDrawingIn("dwg");
    Files({"dwg/a.dxf", "dwg/b.dxf"});
    ASSERT_EQ(Call("*.dxf", "A"), "Y");
    // The worker ends by itself here, with no StopSearch, so the next call meets a finished
    // thread. That call must start a second one and, with the index at 1, open b.dxf.
    ASSERT_TRUE(cadhost::waitForThreads(10));
    EXPECT_FALSE(SearchRunning());
    EXPECT_EQ(Call("*.dxf", "A", "Y"), "Y");  // another flag: a new worker on the kept list
    EXPECT_EQ(cadhost::threadRecords().size(), 2u);
    EXPECT_EQ(fftest::ShellOpened(), (Paths{Native("dwg/a.dxf"), Native("dwg/b.dxf")}));
}

TEST_F(FinderRaceTest, TheSearchStateGoingStopsAndJoinsTheWorker)
{
    OpenDrawingIn("dwg");
    Files({"dwg/a.dxf", "dwg/z.dxf"});
    {
        std::lock_guard<std::mutex> hold(gFinderLock);
        gFindParams.pattern = "*.dxf";
        gFindParams.folder = Native("dwg").c_str();
    }
    {
        // Leaving this block destroys the guard, which must stop and join the worker. The hold is
        // released only by a wait, so a guard that did not wait would leave the thread running. A
        // failed assertion inside the block returns through the same destructor.
        CSearchStateGuard state;
        cadhost::holdBeforeFileFindEntry("z.dxf", cadhost::kReleaseOnWait);
        StartSearch();
        ASSERT_TRUE(cadhost::waitUntilHeld());
    }
    EXPECT_EQ(cadhost::runningThreadCount(), 0);
    EXPECT_EQ(gFindThread, nullptr);
    EXPECT_FALSE(SearchRunning());
    // Stopped on entering the next folder: what it had found stays.
    EXPECT_EQ(fftest::Found(), (Paths{Native("dwg/a.dxf"), Native("dwg/z.dxf")}));
}

// The module attached to the host, so that unloading it is message 2 as the host sends it.
class FinderUnloadTest : public fftest::FinderTest {};

TEST_F(FinderUnloadTest, UnloadingStopsAndJoinsARunningSearch)
{
    OpenDrawingIn("dwg");
    Files({"dwg/a.dxf", "dwg/z.dxf"});
    cadhost::Application* app = cadhost::attachApplication(
        acrxEntryPoint, DllMain, cadhostModuleHandleFromAddress(reinterpret_cast<const void*>(&acrxEntryPoint)));
    ASSERT_NE(app, nullptr);
    // Initialising comes before loading the drawing, and the unload messages below go in the
    // reverse order.
    EXPECT_EQ(cadhost::sendAppMessage(app, AcRx::kInitAppMsg), 0);
    EXPECT_EQ(cadhost::sendAppMessage(app, AcRx::kLoadDwgMsg), 0);
    cadhost::holdBeforeFileFindEntry("z.dxf", cadhost::kReleaseOnWait);
    resbuf* args = acutBuildList(RTSTR, "*.dxf", RTSTR, "A", RTSTR, "N", RTSTR, "N", 0);
    cadhost::LispResult result;
    // Called by name through the host, so this also covers the registration of the function and
    // the result it returns.
    EXPECT_EQ(cadhost::invokeLispFunction("tzk_openfile", args, result), RSRSLT);
    acutRelRb(args);
    // Must stop the test on failure, since the next check dereferences result.value.
    ASSERT_EQ(result.kind, cadhost::LispResult::Value);
    EXPECT_STREQ(result.value->resval.rstring, "Y");
    cadhost::releaseResult(result);
    // The Y came from a.dxf while the worker waits before z.dxf, which guarantees that a search is
    // still under way when the unload messages arrive.
    ASSERT_TRUE(cadhost::waitUntilHeld());
    EXPECT_TRUE(SearchRunning());

    EXPECT_EQ(cadhost::sendAppMessage(app, AcRx::kUnloadDwgMsg), 0);
    EXPECT_EQ(cadhost::sendAppMessage(app, AcRx::kUnloadAppMsg), 0);
    // The host counts a thread still running here as a fault; TearDown sees none.
    EXPECT_EQ(cadhost::runningThreadCount(), 0);
    EXPECT_FALSE(SearchRunning());
    EXPECT_EQ(gFindThread, nullptr);
    // Comes last, after the checks that read the module's search state.
    cadhost::unloadApplication(app);
}

}  // namespace
