// Drawing previews, GDI objects and their live count, and the picture a dialog's static control
// shows, written to ROOT/dialogs/TEMPLATE-CONTROL.svg.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/database.h"
#include "host/dxf.h"
#include "host/mfc.h"
#include "host/session.h"
#include "host/strict.h"
#include "machine_root.h"
#include "runtime/runtime_internal.h"
#include "svg/svg.h"

namespace {

// This id and kPicture form the file name "910-201.svg", which the tests below write out in full.
constexpr UINT kPreviewDialog = 910;
constexpr int kList = 200;
constexpr int kPicture = 201;

// As in any table given to testModule(), the address stands for the module. The 3 in kTemplate is
// the number of rows here.
const CadhostDialogControl kControls[] = {
    {IDOK, "BUTTON", "Open", WS_CHILD | BS_DEFPUSHBUTTON, 189, 161, 50, 14},
    {kList, "LISTBOX", "", WS_CHILD | LBS_NOTIFY, 7, 7, 232, 128},
    {kPicture, "STATIC", "", WS_CHILD | SS_BITMAP, 7, 139, 106, 63},
};
const CadhostDialogTemplate kTemplate = {kPreviewDialog, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), "Preview",
                                         "System", 10, DS_MODALFRAME | WS_CAPTION, 0, 0, 246, 209, kControls, 3};
HINSTANCE testModule() { return cadhostModuleHandleFromAddress(kControls); }

// A drawing with one line from (0,0) to (10,5) on layer "0".
const char* const kLineDxf =
    "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n11\n10.0\n21\n5.0\n31\n0.0\n0\nENDSEC\n0\nEOF\n";

// A file that can't be opened gives an empty string. Binary mode keeps line ends as they are, so
// the result can be compared byte for byte with generated SVG.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class PictureTest : public MachineRootTest {
protected:
    // The live count at the start is kept as a baseline, and the tests compare against it instead
    // of zero.
    void SetUp() override {
        MachineRootTest::SetUp();
        cadhost::resetStrictFaults();
        mLiveAtStart = cadhost::liveGdiObjectCount();
        cadhostRegisterDialogTemplates(testModule(), &kTemplate, 1);
    }
    // Each test has to release the GDI objects it made, including those owned by its dialogs,
    // whose destructors have run by now. Faults provoked on purpose must also have been reset.
    void TearDown() override {
        cadhostUnregisterDialogTemplates(testModule());
        EXPECT_EQ(cadhost::liveGdiObjectCount(), mLiveAtStart);
        EXPECT_EQ(cadhost::strictFaults(), 0) << cadhost::strictFaultLog();
        MachineRootTest::TearDown();
    }
    int mLiveAtStart = 0;
};

TEST_F(PictureTest, PreviewOfADrawingFile) {
    file("drives/C/A/p.dxf", kLineDxf);
    file("drives/C/A/notes.dxf", "not a drawing\n");
    folder("drives/C/A/sub.dxf");
    struct Case {
        std::string path;
        bool found;
    };
    // The drive letter may be in either case, both kinds of slash work, and so does the real path
    // below the machine root. The refused paths must give false with both handles set to null.
    const std::vector<Case> cases = {
        {"C:\\A\\p.dxf", true},
        {"c:/A/p.dxf", true},
        {native("drives/C/A/p.dxf"), true},
        {"C:\\A\\notes.dxf", false},   // the DXF reader refuses it
        {"C:\\A\\missing.dxf", false},
        {"C:\\A\\sub.dxf", false},     // a folder
        {"Q:\\A\\p.dxf", false},       // no such drive
        {"", false},
    };
    for (const Case& c : cases) {
        // The handles start out as non-null addresses, so finding null after a failure proves that
        // the call wrote to them.
        int stale = 0;   // stale values are overwritten
        HBITMAP bitmap = reinterpret_cast<HBITMAP>(&stale);
        HPALETTE palette = reinterpret_cast<HPALETTE>(&stale);
        EXPECT_EQ(acdbGetPreviewBitmapFromDwg(c.path.c_str(), &bitmap, &palette), c.found) << c.path;
        if (!c.found) {
            EXPECT_EQ(bitmap, nullptr) << c.path;
            EXPECT_EQ(palette, nullptr) << c.path;
            // A failed preview may not leave a half-made result, such as a palette without its
            // bitmap.
            EXPECT_EQ(cadhost::liveGdiObjectCount(), mLiveAtStart) << c.path;
            continue;
        }
        ASSERT_NE(bitmap, nullptr);
        ASSERT_NE(palette, nullptr);
        // A success makes two objects, the bitmap and the palette, and the caller has to delete
        // both.
        EXPECT_EQ(cadhost::liveGdiObjectCount(), mLiveAtStart + 2);
        // The picture is the drawing as --svg draws it.
        AcDbDatabase db(false);
        cadhost::DxfError error;
        ASSERT_TRUE(cadhost::loadDxf(native("drives/C/A/p.dxf"), db, error));
        EXPECT_EQ(cadhost::bitmapSvg(bitmap), cadhost::drawSvg(&db)) << c.path;
        EXPECT_EQ(cadhost::bitmapSvg(reinterpret_cast<HBITMAP>(palette)), "");   // a palette is no bitmap
        EXPECT_TRUE(DeleteObject(bitmap));
        EXPECT_TRUE(DeleteObject(palette));
    }
    // Null places: nothing made; the palette may be left out.
    EXPECT_FALSE(acdbGetPreviewBitmapFromDwg(nullptr, nullptr, nullptr));
    // The place for the bitmap is required even when the path is good, whereas the call below
    // succeeds without a place for the palette and then makes one object, not two.
    EXPECT_FALSE(acdbGetPreviewBitmapFromDwg("C:\\A\\p.dxf", nullptr, nullptr));
    HBITMAP bitmap = nullptr;
    EXPECT_TRUE(acdbGetPreviewBitmapFromDwg("C:\\A\\p.dxf", &bitmap, nullptr));
    EXPECT_EQ(cadhost::liveGdiObjectCount(), mLiveAtStart + 1);
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST_F(PictureTest, DeletingWhatIsNotALiveObjectIsAFault) {
    HBITMAP bitmap = cadhost::makeSvgBitmap("<svg/>");
    EXPECT_TRUE(DeleteObject(bitmap));
    // Deleting null fails quietly; it is a wrong handle that counts as a fault.
    EXPECT_FALSE(DeleteObject(nullptr));
    EXPECT_EQ(cadhost::strictFaults(), 0);
    int local = 0;
    // Two kinds of wrong handle are tried: one that was live and has been deleted, and the address
    // of a variable that never was a handle.
    for (HGDIOBJ handle : {static_cast<HGDIOBJ>(bitmap), static_cast<HGDIOBJ>(&local)}) {
        cadhost::resetStrictFaults();
        EXPECT_FALSE(DeleteObject(handle));
        EXPECT_EQ(cadhost::strictFaults(), 1);
    }
    cadhost::resetStrictFaults();
}

// Objects made between beginCall and endCall have to be gone when the end-of-call checks run. Two
// kept objects give one fault whose text counts them, and objects made outside a call are not
// reported.
TEST_F(PictureTest, ObjectsAliveAfterACallAreFaults) {
    struct Case {
        const char* name;
        bool inCall;
        bool deleteInCall;
        int faults;
    };
    const std::vector<Case> cases = {
        {"kept past the call", true, false, 1},
        {"released in the call", true, true, 0},
        {"made outside any call", false, false, 0},
    };
    file("drives/C/p.dxf", kLineDxf);
    for (const Case& c : cases) {
        cadhost::resetStrictFaults();
        HBITMAP bitmap = nullptr;
        HPALETTE palette = nullptr;
        if (c.inCall) cadhost::internal::beginCall();
        ASSERT_TRUE(acdbGetPreviewBitmapFromDwg("C:\\p.dxf", &bitmap, &palette));
        if (c.deleteInCall) {
            DeleteObject(bitmap);
            DeleteObject(palette);
        }
        if (c.inCall) {
            cadhost::internal::endCall();
            cadhost::endOfCallChecks("preview");
            // The repeated check must add nothing, so the case that keeps its objects still counts
            // 1 fault.
            cadhost::endOfCallChecks("preview");   // reported once
        }
        EXPECT_EQ(cadhost::strictFaults(), c.faults) << c.name;
        if (c.faults > 0) {
            EXPECT_NE(cadhost::strictFaultLog().find("preview: 2 GDI objects left alive"), std::string::npos)
                << cadhost::strictFaultLog();
        }
        // Reporting the objects does not release them. They are deleted here, or the live count in
        // TearDown would be too high.
        if (!c.deleteInCall) {
            DeleteObject(bitmap);
            DeleteObject(palette);
        }
    }
    cadhost::resetStrictFaults();
}

// The finder's way with pictures: each selected line's preview replaces the last, whose bitmap
// and the new palette are released; the last bitmap is released once the dialog is gone.
class CPreviewDlg : public CDialog {
public:
    explicit CPreviewDlg(std::vector<std::string> lines) : CDialog(kPreviewDialog), mLines(std::move(lines)) {}
    // Meant to run after the dialog has closed: while a control still shows the bitmap,
    // DeleteObject refuses it and records a fault.
    ~CPreviewDlg() override {
        if (mShown != nullptr) DeleteObject(mShown);
    }
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Control(dx, kList, mList);
        DDX_Control(dx, kPicture, mPicture);
    }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        for (const std::string& line : mLines) mList.AddString(line.c_str());
        return TRUE;
    }
    afx_msg void OnSelchange() {
        CString path;
        mList.GetText(mList.GetCurSel(), path);
        HBITMAP bitmap = nullptr;
        HPALETTE palette = nullptr;
        // A file without a preview leaves the control, mShown and the written picture as they
        // were.
        if (!acdbGetPreviewBitmapFromDwg(path, &bitmap, &palette)) return;
        // The order is needed: the previous bitmap can be deleted only after the new one has taken
        // its place. The control never gets the palette, so that is released at once.
        HBITMAP previous = mPicture.SetBitmap(bitmap);
        if (previous != nullptr) DeleteObject(previous);
        DeleteObject(palette);
        mShown = bitmap;
        // The file is read inside the handler because SetBitmap writes it straight away and the
        // next selection overwrites it.
        shownFiles.push_back(readFile(std::filesystem::path(cadhost::machineRoot()) / "dialogs" / "910-201.svg"));
        // The shown bitmap cannot be deleted while it is shown.
        cadhost::resetStrictFaults();
        deleteShown = DeleteObject(bitmap);
        faultsOnDelete = cadhost::strictFaults();
        // The fault was provoked on purpose and its count saved, so it is cleared before TearDown
        // looks.
        cadhost::resetStrictFaults();
    }
    CListBox mList;
    CStatic mPicture;
    // The one bitmap this object still has to release. It changes with each successful selection.
    HBITMAP mShown = nullptr;
    std::vector<std::string> shownFiles;
    // These two start with the values the test does not expect, so FALSE and 1 can come only from
    // the handler.
    BOOL deleteShown = TRUE;
    int faultsOnDelete = 0;

private:
    std::vector<std::string> mLines;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPreviewDlg, CDialog)
    ON_LBN_SELCHANGE(kList, &CPreviewDlg::OnSelchange)
END_MESSAGE_MAP()

TEST_F(PictureTest, APictureControlWritesWhatItShows) {
    file("drives/C/a.dxf", kLineDxf);
    file("drives/C/b.dxf",
         "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n40\n3.0\n0\nENDSEC\n0\nEOF\n");
    // An old file is put where the picture will go, so the comparisons also show that it gets
    // replaced.
    file("dialogs/910-201.svg", "stale");
    const auto shown = mRoot / "dialogs" / "910-201.svg";
    std::string svgA, svgB;
    for (const char* name : {"drives/C/a.dxf", "drives/C/b.dxf"}) {
        AcDbDatabase db(false);
        cadhost::DxfError error;
        ASSERT_TRUE(cadhost::loadDxf(native(name), db, error));
        (svgA.empty() ? svgA : svgB) = cadhost::drawSvg(&db);
    }
    {
        CPreviewDlg dlg({"C:\\a.dxf", "C:\\missing.dxf", "C:\\b.dxf"});
        // The dialog has no timer, so "tick" shows no picture. "select 2" names the missing file,
        // which is why three selections leave just two entries in shownFiles.
        cadhost::setAnswers({"tick", "select 1", "select 2", "select 3", "ok"});
        CAcModuleResourceOverride resources(testModule());
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.shownFiles, (std::vector<std::string>{svgA, svgB}));
        EXPECT_FALSE(dlg.deleteShown);
        EXPECT_EQ(dlg.faultsOnDelete, 1);
        // One bitmap is left, no longer shown, so the destructor may release it; the file keeps it.
        EXPECT_EQ(cadhost::liveGdiObjectCount(), mLiveAtStart + 1);
        EXPECT_EQ(readFile(shown), svgB);
    }
    // The dialog object has left its scope, and its destructor released the last bitmap.
    EXPECT_EQ(cadhost::liveGdiObjectCount(), mLiveAtStart);
    // The next dialog starts without a picture: the old file goes.
    CPreviewDlg dlg({"C:\\missing.dxf"});
    cadhost::setAnswers({"select 1", "cancel"});
    CAcModuleResourceOverride resources(testModule());
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The one selection fails, so SetBitmap is never called in this dialog and nothing writes the
    // file anew.
    EXPECT_FALSE(std::filesystem::exists(shown));
}

// SetBitmap's answers: the previous bitmap; null for a control that is no picture, for a dead
// handle (a fault) and outside a live dialog.
class CBitmapDlg : public CDialog {
public:
    CBitmapDlg() : CDialog(kPreviewDialog) {}
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Control(dx, kPicture, mPicture);
        DDX_Control(dx, kList, mNotAPicture);
    }
    // Each step adds one true or false to answers, nine in all. Bitmap "one" is shown, replaced by
    // "two" and then deleted; showing its dead handle must fail with one fault and leave "two" in
    // place. No answers are queued because EndDialog closes the dialog from here.
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        HBITMAP one = cadhost::makeSvgBitmap("<svg>1</svg>");
        HBITMAP two = cadhost::makeSvgBitmap("<svg>2</svg>");
        answers.push_back(mPicture.SetBitmap(one) == nullptr);
        answers.push_back(mPicture.SetBitmap(two) == one);
        answers.push_back(mPicture.GetBitmap() == two);
        // Control 200 is a list box bound to a CStatic. The call is refused, so "one" is not shown
        // anywhere and the delete that follows can succeed.
        answers.push_back(mNotAPicture.SetBitmap(one) == nullptr);
        answers.push_back(DeleteObject(one) == TRUE);   // replaced: no longer shown
        cadhost::resetStrictFaults();
        answers.push_back(mPicture.SetBitmap(one) == nullptr);   // dead
        answers.push_back(cadhost::strictFaults() == 1);
        cadhost::resetStrictFaults();
        answers.push_back(mPicture.GetBitmap() == two);
        answers.push_back(mPicture.SetBitmap(nullptr) == two);
        file = readFile(std::filesystem::path(cadhost::machineRoot()) / "dialogs" / "910-201.svg");
        // SetBitmap(nullptr) has taken "two" out of the control, so it may be deleted now.
        DeleteObject(two);
        EndDialog(IDOK);
        return TRUE;
    }
    CStatic mPicture;
    CStatic mNotAPicture;
    std::vector<bool> answers;
    std::string file;
};

TEST_F(PictureTest, SetBitmapAnswersThePreviousBitmap) {
    CBitmapDlg dlg;
    CAcModuleResourceOverride resources(testModule());
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Comparing with nine true values also catches a step that added no answer.
    EXPECT_EQ(dlg.answers, std::vector<bool>(9, true));
    EXPECT_EQ(dlg.file, "<svg>2</svg>");   // showing none keeps the last picture
    CStatic unbound;
    HBITMAP bitmap = cadhost::makeSvgBitmap("<svg/>");
    // The refused bitmap still belongs to the caller, who deletes it on the next line.
    EXPECT_EQ(unbound.SetBitmap(bitmap), nullptr);
    EXPECT_TRUE(DeleteObject(bitmap));
}

}  // namespace
