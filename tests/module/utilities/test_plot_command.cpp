// tzk_plot against the host: the validator calls in their order, the device and media walks over
// the machine's plotters, the plot style table from the profile's registry key, the answers the
// PLOT command gets, CMDECHO and the document lock around it, and the silent stops.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "host/editor.h"
#include "host/plot.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/winreg.h"
#include "lisp/convert.h"
#include "lisp/reader.h"
#include "utilities/plot.h"

namespace {

namespace fs = std::filesystem;

// Each test puts small text files into its own machine root, runs LispPlot through the fixture's
// Plot helper, and then compares what the host recorded: the printed text, the validator calls,
// the PLOT lines of the command log and the settings stored in a layout. Taking the printed text
// or the validator calls also empties that record, so a later take sees what came after it. The
// device and registry files have to be written before the call that reads them. A device accepted
// once stays on its layout, so tests that walk the devices again start from a reset session.
const char* const kProfileKey = "HKEY_CURRENT_USER\\Software\\cadhost\\Profiles\\<<Unnamed Profile>>";
// The host prints this before a silent stop, so those tests compare the whole output with it,
// while the others treat it as a prefix.
const std::string kTrace = std::string("\nThe profiles registry key is: ") + kProfileKey;
const char* const kNoDevice = "Your PC haven't any plot devices, so the command is cancel!";

// A PLOT line of the command log: the answers follow the name, one blank before each.
std::string Logged(const std::vector<std::string>& answers)
{
    // An empty answer still adds its blank, so the number of answers stays visible in the line: Y,
    // empty, N gives "PLOT Y  N" with two blanks.
    std::string line = "PLOT";
    for (const std::string& a : answers) line += " " + a;
    return line;
}

// A registry whose profile names the style table.
std::string RegistryWith(const std::string& valueLine)
{
    // The key is kProfileKey with \General appended, spelled out a second time, so a change to the
    // profile path has to be made in both places.
    return "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\cadhost\\Profiles\\<<Unnamed Profile>>\\General]\n" +
           valueLine + "\n";
}

class TzkPlotTest : public kvtest::DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        // Saved before the root is replaced, so that TearDown can hand the host back the one it
        // had.
        previousRoot = cadhost::machineRoot();
        // The process id and the test name keep tests that run at the same time in separate
        // directories.
        root = fs::temp_directory_path() /
               ("kv-plot-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A directory left by an aborted run under the same name would otherwise feed its device
        // or registry file to this test.
        fs::remove_all(root);
        fs::create_directories(root);
        cadhost::setMachineRoot(root.string());
        // Drops calls recorded before the test body, since some tests compare the complete list.
        cadhost::takePlotValidatorCalls();
    }

    void TearDown() override
    {
        // Checked after every test: a registry key or document lock still held on any path, early
        // stops included, fails the test that left it.
        EXPECT_EQ(cadhost::openRegistryKeyCount(), 0);
        EXPECT_EQ(cadhost::lockDepth(), 0);
        DrawingTest::TearDown();
        // The host is pointed elsewhere before the directory is deleted.
        cadhost::setMachineRoot(previousRoot);
        fs::remove_all(root);
    }

    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before the host reads it. Binary mode keeps line ends as written.
    void Write(const char* name, const std::string& text) { std::ofstream(root / name, std::ios::binary) << text; }

    // Calls tzk_plot with the items as the console reads them; answers what it printed.
    std::string Plot(const std::string& items, std::deque<std::string> answers = {})
    {
        cadhost::setAnswers(std::move(answers));
        // The items are given without outer parentheses and become one resbuf chain. This helper
        // owns the chain and releases it once LispPlot is back.
        resbuf* args = cadhost::lisp::toResbufList(cadhost::lisp::readAll(items));
        LispPlot(args);
        acutRelRb(args);
        return cadhost::takePrinted();
    }

    // Reads back what is stored in the named layout. A failed step records a test failure and
    // returns default values instead of dereferencing null.
    AcDbPlotSettings::Values ModelLayout(const char* name = "Model")
    {
        AcDbDictionary* dict = nullptr;
        EXPECT_EQ(db->getLayoutDictionary(dict, AcDb::kForRead), Acad::eOk);
        if (dict == nullptr) return {};
        AcDbObject* object = nullptr;
        EXPECT_EQ(dict->getAt(name, object, AcDb::kForRead), Acad::eOk);
        dict->close();
        AcDbPlotSettings* settings = AcDbPlotSettings::cast(object);
        if (settings == nullptr) {
            // An object of another class was still opened for read, so it has to be closed on this
            // path too.
            if (object != nullptr) object->close();
            return {};
        }
        // Copied out first, because the settings must not be used once they are closed.
        AcDbPlotSettings::Values values = settings->values();
        settings->close();
        return values;
    }

    // The PLOT lines of the command log.
    std::vector<std::string> PlotCommands()
    {
        std::vector<std::string> out;
        // Searching backwards from position 0 can match only at the start of the line, which makes
        // this a prefix test.
        for (const std::string& line : cadhost::commandLog())
            if (line.rfind("PLOT", 0) == 0) out.push_back(line);
        return out;
    }

    fs::path root;
    std::string previousRoot;
};

TEST_F(TzkPlotTest, TheValidatorIsCalledInTheOrderOfTheSteps)
{
    // Fields are separated by tabs, and a media line belongs to the device line above it. Three
    // sheets contain B5, so the walk has more than one match to deal with.
    Write("plotters.txt", "device\tP1\nmedia\tISO B5\t176\t250\nmedia\tJIS B5\t182\t257\nmedia\tPRODUCT B5\t182\t237\n"
                          "media\tA4\t210\t297\n");
    // The window is 50 wide and 100 high, so the sheet stays upright. Scale 2 becomes the custom
    // scale 1 to 2, and 10 20 is the offset.
    Plot("\"b5\" (50 100) (0 0) 2 \"N\" 10 20");
    // The lower-case "b5" matches all three B5 sheets, A4 is not tried, and the last match is set
    // once more after the walk. The window area comes before type 4, the window type, because a
    // window plot needs its area defined first.
    const std::vector<std::string> expected = {
        "plotDeviceList",
        "setPlotCfgName \"P1\" null",
        "setPlotRotation 0",
        "setPlotPaperUnits 1",
        "refreshLists",
        "canonicalMediaNameList",
        "setCanonicalMediaName \"ISO B5\"",
        "setCanonicalMediaName \"JIS B5\"",
        "setCanonicalMediaName \"PRODUCT B5\"",
        "setCanonicalMediaName \"PRODUCT B5\"",
        "setPlotRotation 0",
        "setPlotCentered 1",
        "setPlotWindowArea 0 0 50 100",
        "setPlotType 4",
        "setCustomPrintScale 1 2",
    };
    EXPECT_EQ(cadhost::takePlotValidatorCalls(), expected);
    const AcDbPlotSettings::Values v = ModelLayout();
    EXPECT_EQ(v.cfgName, "P1");
    EXPECT_EQ(v.mediaName, "PRODUCT B5");
    EXPECT_EQ(v.rotation, AcDbPlotSettings::k0degrees);
    EXPECT_EQ(v.type, AcDbPlotSettings::kWindow);
    // Centred by the validator, then the offset answered to PLOT places the window.
    EXPECT_FALSE(v.centered);
    EXPECT_EQ(v.originX, 10.0);
    EXPECT_EQ(v.originY, 20.0);
    EXPECT_FALSE(v.useStandardScale);
    EXPECT_EQ(v.denominator, 2.0);
    // These five flags have no entry in the validator list, so the stored layout is the place to
    // check them.
    EXPECT_TRUE(v.plotPlotStyles);
    EXPECT_TRUE(v.printLineweights);
    EXPECT_FALSE(v.showPlotStyles);
    EXPECT_FALSE(v.viewportBorders);
    EXPECT_FALSE(v.drawViewportsFirst);
}

TEST_F(TzkPlotTest, AWideWindowTurnsAndScaleZeroFits)
{
    // 100 wide and 50 high is wider than tall, which turns the plot by 90 degrees. Scale 0 selects
    // the standard scale-to-fit instead of a custom ratio.
    Plot("\"A3\" (0 0) (100 50) 0 \"Y\" 10 20");
    const std::vector<std::string> calls = cadhost::takePlotValidatorCalls();
    // Stepping back five from the end is undefined on a shorter list, so the test stops here in
    // that case.
    ASSERT_GE(calls.size(), 5u);
    const std::vector<std::string> tail(calls.end() - 5, calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"setPlotRotation 1", "setPlotCentered 0", "setPlotWindowArea 0 0 100 50",
                                              "setPlotType 4", "setStdScaleType 0"}));
    const AcDbPlotSettings::Values v = ModelLayout();
    EXPECT_EQ(v.mediaName, "A3");
    EXPECT_EQ(v.rotation, AcDbPlotSettings::k90degrees);
    EXPECT_TRUE(v.useStandardScale);
    EXPECT_EQ(v.stdScaleType, AcDbPlotSettings::kScaleToFit);
}

struct DeviceCase {
    const char* name;
    std::string plotters;
    std::string printed;   // after the trace line
    std::string device;    // the layout's device afterwards
    bool plotted;          // PLOT ran
};

TEST_F(TzkPlotTest, DevicesAreShownOneByOneUntilOneIsAccepted)
{
    // "None" is shown first although no device file lists it. A third field "refused" makes the
    // host turn the device down, and the no-device message appears once the list is used up.
    const std::vector<DeviceCase> cases = {
        {"None only", "# no devices\n", std::string("[None]\n<OK> OK\n[") + kNoDevice + "]\n<OK> OK\n", "None", false},
        {"all refused", "device\tP1\trefused\ndevice\tP2\trefused\n",
         std::string("[None]\n<OK> OK\n[P1]\n<OK> OK\n[P2]\n<OK> OK\n[") + kNoDevice + "]\n<OK> OK\n", "None", false},
        {"refused then accepted", "device\tP1\trefused\ndevice\tP2\nmedia\tA4\t210\t297\ndevice\tP3\n",
         "[None]\n<OK> OK\n[P1]\n<OK> OK\n[P2]\n<OK> OK\n", "P2", true},
    };
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A device accepted in the previous case would still be on the layout and skip the walk.
        // After the reset the fixture's database pointer has to be fetched again.
        cadhost::resetSession();
        db = acdbHostApplicationServices()->workingDatabase();
        cadhost::setMachineRoot(root.string());
        Write("plotters.txt", c.plotters);
        const std::string printed = Plot("\"A4\" (0 0) (10 10) 0 \"Y\"");
        EXPECT_EQ(printed.substr(0, kTrace.size()), kTrace);
        EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
        EXPECT_EQ(ModelLayout().cfgName, c.device);
        EXPECT_EQ(PlotCommands().size(), c.plotted ? 1u : 0u);
        // P3 stands behind the accepted P2, so seeing its box would mean the walk went on after
        // success.
        EXPECT_EQ(printed.find("[P3]"), std::string::npos) << printed;
        // Without a device the settings are closed before step 9.
        const std::vector<std::string> calls = cadhost::takePlotValidatorCalls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "refreshLists"), c.plotted ? 1 : 0);
    }
}

TEST_F(TzkPlotTest, AChosenDeviceIsKeptAndAMediaListThatIsEmptyIsNotWalked)
{
    // A device line without media lines gives an empty media list.
    Write("plotters.txt", "device\tBare\n");
    Plot("\"A4\" (0 0) (10 10) 0 \"Y\"");
    std::vector<std::string> calls = cadhost::takePlotValidatorCalls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("setCanonicalMediaName", 0) == 0; }),
              0);
    EXPECT_EQ(ModelLayout().cfgName, "Bare");

    // The next call finds the device on the layout: no list, no boxes.
    const std::string printed = Plot("\"A4\" (0 0) (10 10) 0 \"Y\"");
    calls = cadhost::takePlotValidatorCalls();
    EXPECT_EQ(calls.front(), "setPlotRotation 0");
    EXPECT_EQ(printed.find("[Bare]"), std::string::npos) << printed;
}

TEST_F(TzkPlotTest, ThePlotCommandGetsItsNineteenAnswersWithCmdechoAtZero)
{
    Write("registry.reg", RegistryWith("\"NewStyleSheet\"=\"mono.ctb\""));
    resbuf one{};
    one.restype = RTSHORT;
    // Starting from 1 makes the restored value distinguishable from the 0 used during the plot.
    one.resval.rint = 1;
    ASSERT_EQ(acedSetVar("CMDECHO", &one), RTNORM);

    const std::string printed = Plot("\"A4\" (0 0) (10 10) 0 \"N\" 1.5 -2");
    const std::vector<std::string> plots = PlotCommands();
    ASSERT_EQ(plots.size(), 1u);
    // The twelfth answer is the offset with six decimals and the fourteenth is the style table;
    // the ten empty ones after the first "Y" accept what PLOT proposes.
    EXPECT_EQ(plots[0], Logged({"Y", "", "", "", "", "", "", "", "", "", "", "1.500000,-2.000000", "Y", "mono.ctb",
                                "Y", "N", "N", "Y", "Y"}));
    // The command is not echoed, and CMDECHO is back afterwards.
    EXPECT_EQ(printed.find("Command: PLOT"), std::string::npos) << printed;
    resbuf echo{};
    ASSERT_EQ(acedGetVar("CMDECHO", &echo), RTNORM);
    EXPECT_EQ(echo.resval.rint, 1);
}

TEST_F(TzkPlotTest, AFailedPlotSaysSoAndLeavesTheSettingsInTheLayout)
{
    // "fails" lets the device be chosen and makes the plot itself go wrong, so the settings are
    // already stored by then.
    Write("plotters.txt", "device\tBroken\tfails\nmedia\tA4\t210\t297\n");
    const std::string printed = Plot("\"A4\" (0 0) (10 20) 4 \"Y\"");
    EXPECT_NE(printed.find("\nThe device or the driver is not correct!!"), std::string::npos) << printed;
    const AcDbPlotSettings::Values v = ModelLayout();
    EXPECT_EQ(v.cfgName, "Broken");
    EXPECT_EQ(v.type, AcDbPlotSettings::kWindow);
    EXPECT_EQ(v.denominator, 4.0);
}

TEST_F(TzkPlotTest, TheActiveLayoutIsTheOneSetUp)
{
    AcDbLayoutManager* manager = acdbHostApplicationServices()->layoutManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->setCurrentLayout("Layout1"), Acad::eOk);
    Plot("\"A2\" (0 0) (10 20) 0 \"Y\"");
    EXPECT_EQ(ModelLayout("Layout1").cfgName, "cadhost PDF");
    EXPECT_EQ(ModelLayout("Layout1").mediaName, "A2");
    // The layout that is not current keeps its untouched device.
    EXPECT_EQ(ModelLayout().cfgName, "None");
    ASSERT_EQ(PlotCommands().size(), 1u);
}

TEST_F(TzkPlotTest, ARefusedArgumentListTouchesNothing)
{
    // "N" calls for two offset numbers and gets one. The output lacks the registry trace, which
    // shows that the arguments are checked before the profile is read.
    const std::string printed = Plot("\"A4\" (0 0) (10 10) 0 \"N\" 1");
    EXPECT_EQ(printed, "\nParam  error!");
    EXPECT_TRUE(cadhost::takePlotValidatorCalls().empty());
    EXPECT_TRUE(PlotCommands().empty());
}

TEST_F(TzkPlotTest, WithoutLayoutManagerValidatorOrLayoutsNothingIsDone)
{
    const std::vector<std::pair<const char*, void (*)()>> hooks = {
        {"layout manager", [] { cadhost::withholdNextLayoutManager(); }},
        {"validator", [] { cadhost::withholdNextPlotSettingsValidator(); }},
        {"layout dictionary", [] { cadhost::failNextLayoutDictionary(); }},
    };
    for (const auto& [name, hook] : hooks) {
        SCOPED_TRACE(name);
        hook();
        // Equality, not a prefix: the registry has been read by then, but no device box or error
        // text follows.
        EXPECT_EQ(Plot("\"A4\" (0 0) (10 10) 0 \"Y\""), kTrace);
        EXPECT_TRUE(cadhost::takePlotValidatorCalls().empty());
        EXPECT_TRUE(PlotCommands().empty());
        // This lookup needs the layout dictionary itself, so it also shows that the armed failure
        // was used up by Plot.
        EXPECT_EQ(ModelLayout().cfgName, "None");
    }
}

struct StyleCase {
    const char* name;
    std::string registry;   // empty: no file
    std::string expected;
};

TEST_F(TzkPlotTest, TheStyleTableComesFromTheProfilesGeneralKey)
{
    // The longest text accepted. One character more gives an empty result, not a shortened one.
    const std::string fits(5119, 's');
    const std::vector<StyleCase> cases = {
        {"no registry", "", ""},
        {"no such profile key", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\other]\n\"NewStyleSheet\"=\"x.ctb\"\n", ""},
        {"no General key",
         "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\cadhost\\Profiles\\<<Unnamed Profile>>]\n\"NewStyleSheet\"=\"x.ctb\"\n",
         ""},
        {"no value", RegistryWith("\"Other\"=\"x.ctb\""), ""},
        {"the value", RegistryWith("\"NewStyleSheet\"=\"monochrome.ctb\""), "monochrome.ctb"},
        {"an empty value", RegistryWith("\"NewStyleSheet\"=\"\""), ""},
        {"5119 characters fit", RegistryWith("\"NewStyleSheet\"=\"" + fits + "\""), fits},
        {"5120 characters are too long", RegistryWith("\"NewStyleSheet\"=\"" + fits + "s\""), ""},
        {"a number is no text", RegistryWith("\"NewStyleSheet\"=dword:00000010"), ""},
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's file, so a case without registry text really runs without
        // one.
        fs::remove(root / "registry.reg");
        if (!c.registry.empty()) Write("registry.reg", c.registry);
        EXPECT_EQ(GetNewStyleSheet(), CString(c.expected));
        EXPECT_EQ(cadhost::takePrinted(), kTrace);
        // Checked inside the loop so that a key left open is reported under the case that left it.
        EXPECT_EQ(cadhost::openRegistryKeyCount(), 0);
    }
}

TEST_F(TzkPlotTest, AnEmptyStyleTableIsAnsweredEmpty)
{
    Plot("\"A4\" (0 0) (10 10) 0 \"Y\"");
    const std::vector<std::string> plots = PlotCommands();
    ASSERT_EQ(plots.size(), 1u);
    // With "Y" and no offset the twelfth answer is empty, and without a registry file so is the
    // fourteenth. Both keep their place, so the total is still nineteen.
    EXPECT_EQ(plots[0], Logged({"Y", "", "", "", "", "", "", "", "", "", "", "", "Y", "", "Y", "N", "N", "Y", "Y"}));
}

}  // namespace
