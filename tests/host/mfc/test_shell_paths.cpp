// Paths and drives (ROOT/drives/X), DWGPREFIX and DWGNAME of a drawing opened on a drive or
// natively, ShellExecuteA's line and record, the status-bar meter and the drawing view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../app/run_cadhost.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/mfc.h"
#include "host/runtime.h"
#include "machine_root.h"

namespace {

using ShellPathsTest = MachineRootTest;

// Gives a string variable of the drawing as a std::string. The text in the result buffer belongs
// to the caller, so it is copied before acutDelString frees it. A failed call or a value of
// another type gives "(none)", which matches no expected value and shows up in the failure
// message.
std::string variable(const char* name) {
    resbuf rb{};
    if (acedGetVar(name, &rb) != RTNORM || rb.restype != RTSTR) return "(none)";
    std::string text = rb.resval.rstring;
    acutDelString(rb.resval.rstring);
    return text;
}

TEST_F(ShellPathsTest, NativePaths) {
    // A drive exists when its folder does; Q gets none, which makes its case fail.
    folder("drives/C");
    folder("drives/D/x");
    struct Case {
        const char* path;
        bool ok;
        std::string native;
    };
    // Only the folder of the drive has to exist: A and b.dxf are never made, yet their path is
    // converted. A small drive letter finds the folder with the capital, and a bare "C:" becomes
    // the root with its closing slash.
    const std::vector<Case> cases = {
        {"C:\\A\\b.dxf", true, native("drives/C") + "/A/b.dxf"},
        {"c:/A\\b.dxf", true, native("drives/C") + "/A/b.dxf"},
        {"C:", true, native("drives/C") + "/"},
        {"D:\\", true, native("drives/D") + "/"},
        {"Q:\\A", false, ""},                   // no such drive
        {"/tmp\\x/y", true, "/tmp/x/y"},        // native: "\" is a separator too
        {"rel\\a.dxf", true, "rel/a.dxf"},
        {"C:a.dxf", true, "C:a.dxf"},           // no separator after the colon: not a drive
    };
    for (const auto& c : cases) {
        // The old text shows that a failed conversion empties the result instead of leaving it
        // alone.
        std::string n = "stale";
        EXPECT_EQ(cadhost::nativePath(c.path, n), c.ok) << c.path;
        EXPECT_EQ(n, c.native) << c.path;
    }
}

TEST_F(ShellPathsTest, DrawingFolderOfADriveAndOfANativeOpen) {
    struct Case {
        std::string file;
        std::string prefix;
        std::string name;
    };
    // The prefix ends in a separator, so prefix and name can be joined as they are. Its separators
    // follow the kind of path: "C:/A/B/p.dxf" gives "C:\A\B\", while "/work\plates\p.dxf" gives
    // "/work/plates/".
    const std::vector<Case> cases = {
        {"C:\\A\\B\\p.dxf", "C:\\A\\B\\", "p.dxf"},
        {"C:/A/B/p.dxf", "C:\\A\\B\\", "p.dxf"},
        {"C:\\p.dxf", "C:\\", "p.dxf"},
        {"/work/plates/p.dxf", "/work/plates/", "p.dxf"},
        {"/work\\plates\\p.dxf", "/work/plates/", "p.dxf"},
    };
    for (const auto& c : cases) {
        // The database is new and none of these files exist, so both variables can come only from
        // the path passed here.
        cadhost::openDocument(new AcDbDatabase(), c.file);
        EXPECT_EQ(variable("DWGPREFIX"), c.prefix) << c.file;
        EXPECT_EQ(variable("DWGNAME"), c.name) << c.file;
    }
}

TEST_F(ShellPathsTest, CadhostOpensADrawingOnADrive) {
    // A very small DXF text: one empty ENTITIES section and the end mark.
    file("drives/C/A/B/p.dxf", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
    kvtest::ScratchDir dir;
    const auto ok = kvtest::runCadhost(dir, {"--root", mRoot.string(), "--open", "C:\\A\\B\\p.dxf", "--eval",
                                             "(list (getvar \"DWGPREFIX\") (getvar \"DWGNAME\"))"});
    EXPECT_EQ(ok.status, 0) << ok.err;
    // The list is printed with each backslash of a string doubled, and the literal here doubles
    // them once more: the output reads "C:\\A\\B\\".
    EXPECT_NE(ok.out.find("(\"C:\\\\A\\\\B\\\\\" \"p.dxf\")"), std::string::npos) << ok.out;

    const auto noDrive = kvtest::runCadhost(dir, {"--root", mRoot.string(), "--open", "Q:\\p.dxf"});
    // A missing drive and a missing file both end with status 2, and the message names the path as
    // it was given, not its native form.
    EXPECT_EQ(noDrive.status, 2);
    EXPECT_NE(noDrive.err.find("Q:\\p.dxf"), std::string::npos) << noDrive.err;
    const auto noFile = kvtest::runCadhost(dir, {"--root", mRoot.string(), "--open", "C:\\A\\none.dxf"});
    EXPECT_EQ(noFile.status, 2);
    EXPECT_NE(noFile.err.find("cadhost: C:\\A\\none.dxf:"), std::string::npos) << noFile.err;
}

TEST_F(ShellPathsTest, ShellOpenPrintsALineOfItsOwnAndLoadsNothing) {
    file("drives/C/A/b.dxf");
    // Kept for the comparison at the end, which shows that no call opened a document.
    const int documents = acDocManagerPtr()->documentCount();
    // Empties the printed text so that the comparison below sees only this test's output.
    cadhost::takePrinted();
    // Left without a line end on purpose: the expected text has a line break after it, so the
    // shell line must start on a fresh line.
    acutPrintf("partial");
    // ShellExecuteA returns a number dressed as a handle: above 32 means success, and smaller
    // values are error codes.
    const auto answer = [](HINSTANCE h) { return static_cast<int>(reinterpret_cast<std::intptr_t>(h)); };
    EXPECT_GT(answer(ShellExecuteA(acedGetAcadDwgView()->GetSafeHwnd(), "open", "C:\\A\\b.dxf", nullptr,
                                   nullptr, SW_SHOW)),
              32);
    // Without an operation the printed line says "open", but the record keeps the operation empty.
    EXPECT_GT(answer(ShellExecuteA(nullptr, nullptr, "C:/A/b.dxf", nullptr, nullptr, SW_SHOW)), 32);
    EXPECT_EQ(answer(ShellExecuteA(nullptr, "open", "C:\\A\\none.dxf", nullptr, nullptr, SW_SHOW)), SE_ERR_FNF);
    EXPECT_EQ(answer(ShellExecuteA(nullptr, "open", "Q:\\b.dxf", nullptr, nullptr, SW_SHOW)), SE_ERR_FNF);
    // The file exists, so this refusal is about the operation and not about the path.
    EXPECT_EQ(answer(ShellExecuteA(nullptr, "print", "C:\\A\\b.dxf", nullptr, nullptr, SW_SHOW)),
              SE_ERR_NOASSOC);
    EXPECT_EQ(cadhost::takePrinted(),
              "partial\nShell open: C:\\A\\b.dxf\n"
              "Shell open: C:/A/b.dxf\n"
              "Shell open: C:\\A\\none.dxf (no such file)\n"
              "Shell open: Q:\\b.dxf (no such file)\n"
              "Shell print: C:\\A\\b.dxf (not supported)\n");
    const auto requests = cadhost::shellRequests();
    // Refused calls are recorded as well: two successes and three failures make five.
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].operation, "open");
    EXPECT_EQ(requests[0].path, "C:\\A\\b.dxf");
    EXPECT_GT(requests[0].result, 32);
    EXPECT_EQ(requests[1].operation, "");
    EXPECT_EQ(requests[2].result, SE_ERR_FNF);
    EXPECT_EQ(acDocManagerPtr()->documentCount(), documents);
    cadhost::resetSession();
    EXPECT_TRUE(cadhost::shellRequests().empty());
}

TEST_F(ShellPathsTest, StatusBarMeterIsRecorded) {
    EXPECT_EQ(acedSetStatusBarProgressMeterPos(1), -1);   // no meter yet
    EXPECT_EQ(acedSetStatusBarProgressMeter("Waiting...", 0, 100), 0);
    EXPECT_EQ(acedSetStatusBarProgressMeterPos(1), 0);
    EXPECT_EQ(acedSetStatusBarProgressMeterPos(100), 0);
    acedRestoreStatusBar();
    EXPECT_EQ(acedSetStatusBarProgressMeterPos(2), -1);
    // A range whose end lies below its start is refused.
    EXPECT_EQ(acedSetStatusBarProgressMeter("bad", 10, 5), -1);
    // Only calls that succeeded are logged: the positions asked for without a meter and the
    // refused "bad" meter leave no entry.
    EXPECT_EQ(cadhost::statusBarLog(),
              (std::vector<std::string>{"meter Waiting... 0 100", "pos 1", "pos 100", "restore"}));
    cadhost::resetSession();
    EXPECT_TRUE(cadhost::statusBarLog().empty());
}

TEST_F(ShellPathsTest, TheDrawingViewIsOneWindow) {
    CView* view = acedGetAcadDwgView();
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view->GetSafeHwnd(), nullptr);
    // A second call must return the same pointer, not a new view for each caller.
    EXPECT_EQ(acedGetAcadDwgView(), view);
}

}  // namespace
