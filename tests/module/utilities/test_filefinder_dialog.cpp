// The finder dialog driven by scripted events: the list fed from the found paths with the
// waiting line last, the preview, Open on a path or on the waiting line, the not-found box; and
// tzk_openfile's dialog calls with a real search.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "host/dxf.h"
#include "host/mfc.h"
#include "host/runtime.h"
#include "test_filefinder_support.h"
#include "utilities/filefinder.h"

namespace {

using Paths = std::vector<std::string>;

std::string Call(const char* pattern, const char* mode)
{
    resbuf* args = acutBuildList(RTSTR, pattern, RTSTR, mode, RTSTR, "N", RTSTR, "N", 0);
    CString text;
    LispOpenFile(args, text);
    acutRelRb(args);
    return text.str();
}

// The lines the dialog printed after its last tick or wait.
Paths LastListing(const std::string& printed)
{
    Paths lines;
    std::size_t at = 0;
    Paths all;
    while (at <= printed.size()) {
        const std::size_t end = printed.find('\n', at);
        all.push_back(printed.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    for (const std::string& line : all) {
        if (line == "Dialog 200: tick" || line == "Dialog 200: wait")
            lines.clear();
        else if (line.size() > 2 && (line[0] == ' ' || line[0] == '>') && line[1] == ' ')
            lines.push_back(line);
    }
    return lines;
}

// The dialog on its own, over a search state the test sets: no worker, so nothing moves but what
// the test moves.
class SearchDialogTest : public fftest::FinderTest {
protected:
    void State(const Paths& paths, bool running)
    {
        std::lock_guard<std::mutex> hold(gFinderLock);
        gFoundFiles.Clear();
        for (const std::string& p : paths)
            gFoundFiles.Add(p.c_str());
        gSearchRunning = running;
    }
    INT_PTR Run(std::deque<std::string> events)
    {
        cadhost::setAnswers(std::move(events));
        cadhost::takePrinted();
        CSearchDwgDlg dialog;
        const INT_PTR result = dialog.DoModal();
        printed = cadhost::takePrinted();
        return result;
    }
    void TearDown() override
    {
        State({}, false);
        fftest::FinderTest::TearDown();
    }
    // A drawing file with one line from the origin to (length, 0).
    std::string Drawing(const std::string& name, double length)
    {
        AcDbDatabase db;
        auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(length, 0, 0));
        kvtest::AddToModelSpace(&db, line);
        std::string err;
        const std::string path = Native(name);
        EXPECT_TRUE(cadhost::saveDxf(db, path, cadhost::DxfVersion::R2000, err)) << err;
        return path;
    }
    std::string printed;
};

TEST_F(SearchDialogTest, OpenedAfterTheSearchEndedListsEveryPathWithoutAWaitingLine)
{
    State({"C:\\A\\a.dxf", "C:\\A\\b.dxf"}, false);
    EXPECT_EQ(Run({"tick", "tick", "select 2", "ok"}), IDOK);
    EXPECT_EQ(LastListing(printed), (Paths{"  1 C:\\A\\a.dxf", "  2 C:\\A\\b.dxf"}));
    EXPECT_NE(printed.find("Dialog 200 \"Sorting DWG/DXF File\""), std::string::npos);
    EXPECT_EQ(fftest::ShellOpened(), Paths{"C:\\A\\b.dxf"});
}

TEST_F(SearchDialogTest, TheWaitingLineGrowsToTwentyAndFallsBackToTen)
{
    State({}, true);
    std::deque<std::string> events(12, "tick");
    events.push_back("cancel");
    EXPECT_EQ(Run(events), IDCANCEL);
    // Each tick shows the line it left: 11 to 20 characters, then 10, then 11 again.
    Paths shown;
    for (std::size_t at = printed.find("  1 Waiting"); at != std::string::npos; at = printed.find("  1 Waiting", at + 1))
        shown.push_back(printed.substr(at + 4, printed.find('\n', at) - at - 4));
    ASSERT_EQ(shown.size(), 12u);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(shown[k], "Waiting..." + std::string(k + 1, '.'));
    EXPECT_EQ(shown[10], "Waiting...");
    EXPECT_EQ(shown[11], "Waiting....");
}

// The dialog with the search moved on by the test before each timer message.
class SteppedDialog : public CSearchDwgDlg {
public:
    std::function<void(int)> beforeTick;

protected:
    afx_msg void OnTimer(UINT_PTR idEvent)
    {
        beforeTick(++mTicks);
        CSearchDwgDlg::OnTimer(idEvent);
    }
    DECLARE_MESSAGE_MAP()

private:
    int mTicks = 0;
};

BEGIN_MESSAGE_MAP(SteppedDialog, CSearchDwgDlg)
ON_WM_TIMER()
END_MESSAGE_MAP()

TEST_F(SearchDialogTest, PathsComeBeforeTheWaitingLineWhichGoesWhenTheSearchEnds)
{
    State({"C:\\A\\a.dxf"}, true);
    SteppedDialog dialog;
    dialog.beforeTick = [this](int tick) {
        if (tick == 2)
            State({"C:\\A\\a.dxf", "C:\\A\\b.dxf"}, true);
        if (tick == 3)
            State({"C:\\A\\a.dxf", "C:\\A\\b.dxf", "C:\\A\\c.dxf"}, false);
    };
    cadhost::setAnswers({"tick", "select 1", "tick", "tick", "tick", "cancel"});
    cadhost::takePrinted();
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    printed = cadhost::takePrinted();
    const std::string second = "Dialog 200: tick\n> 1 C:\\A\\a.dxf\n  2 C:\\A\\b.dxf\n  3 Waiting.....\n";
    EXPECT_NE(printed.find(second), std::string::npos) << printed;
    // Ended: the waiting line goes and the timer with it, so the last tick changes nothing.
    EXPECT_EQ(LastListing(printed), (Paths{"> 1 C:\\A\\a.dxf", "  2 C:\\A\\b.dxf", "  3 C:\\A\\c.dxf"}));
    EXPECT_TRUE(fftest::ShellOpened().empty());
}

TEST_F(SearchDialogTest, OpenOnTheWaitingLineOpensNothing)
{
    State({"C:\\A\\a.dxf"}, true);
    EXPECT_EQ(Run({"tick", "select 2", "ok"}), IDOK);
    EXPECT_NE(printed.find("select 2 Waiting...."), std::string::npos);
    EXPECT_TRUE(fftest::ShellOpened().empty());
    EXPECT_EQ(Run({"tick", "ok"}), IDOK);  // nothing selected
    EXPECT_TRUE(fftest::ShellOpened().empty());
}

TEST_F(SearchDialogTest, NothingFoundShowsTheBoxAndCancels)
{
    State({}, false);
    EXPECT_EQ(Run({"tick"}), IDCANCEL);
    EXPECT_NE(printed.find("[!!! File Not Found !!!]"), std::string::npos);
    EXPECT_EQ(printed.find("Dialog 200: cancel"), std::string::npos);  // the box cancelled it
}

TEST_F(SearchDialogTest, ThePreviewIsReplacedAndEveryBitmapReleased)
{
    const std::string small = Drawing("small.dxf", 10);
    const std::string large = Drawing("large.dxf", 90);
    Files({"notes.txt"});
    State({small, large, Native("notes.txt")}, false);
    const int gdiBefore = cadhost::liveGdiObjectCount();
    EXPECT_EQ(Run({"tick", "select 1", "select 2", "select 3", "cancel"}), IDCANCEL);
    EXPECT_EQ(cadhost::liveGdiObjectCount(), gdiBefore);
    EXPECT_EQ(cadhost::strictFaults(), 0) << cadhost::strictFaultLog();
    // A file without a preview left the last picture: the large drawing's.
    HBITMAP bitmap = nullptr;
    HPALETTE palette = nullptr;
    ASSERT_TRUE(acdbGetPreviewBitmapFromDwg(large.c_str(), &bitmap, &palette));
    const std::string expected = cadhost::bitmapSvg(bitmap);
    DeleteObject(bitmap);
    DeleteObject(palette);
    std::ifstream shown(root / "dialogs" / "200-201.svg");
    ASSERT_TRUE(shown.good());
    const std::string svg((std::istreambuf_iterator<char>(shown)), std::istreambuf_iterator<char>());
    EXPECT_EQ(svg, expected);
}

// tzk_openfile's dialog calls over a real search.
class DialogCallTest : public fftest::FinderTest {};

TEST_F(DialogCallTest, OpenTheSelectedPathThenStopTheSearch)
{
    OpenDrawingIn("dwg");
    Files({"dwg/a.dxf", "dwg/b.dxf", "dwg/S/c.dxf"});
    cadhost::setAnswers({"wait", "select 3", "ok"});
    EXPECT_EQ(Call("*.dxf", "D"), "Y");
    EXPECT_EQ(fftest::ShellOpened(), Paths{Native("dwg/S/c.dxf")});
    EXPECT_FALSE(SearchRunning());
    EXPECT_EQ(gFindThread, nullptr);
    EXPECT_EQ(cadhost::statusBarLog().back(), "restore");
    EXPECT_EQ(gNextFileIndex, 1);  // dialog calls count too
}

TEST_F(DialogCallTest, CancelWithPathsStillAnswersYAndNoPathsAnswersN)
{
    OpenDrawingIn("dwg");
    Files({"dwg/a.dxf"});
    cadhost::setAnswers({"wait", "cancel"});
    EXPECT_EQ(Call("*.dxf", "D"), "Y");
    EXPECT_TRUE(fftest::ShellOpened().empty());
    cadhost::setAnswers({"wait"});
    cadhost::takePrinted();
    EXPECT_EQ(Call("*.dwg", "x"), "N");
    EXPECT_NE(cadhost::takePrinted().find("[!!! File Not Found !!!]"), std::string::npos);
    EXPECT_EQ(gNextFileIndex, 1);
}

}  // namespace
