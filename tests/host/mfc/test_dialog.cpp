// Headless dialogs: templates by language and resource handle, the message map (timer, list
// selection, buttons), the modal loop scripted by answer lines, list boxes and DDX_Control.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "host/mfc.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/strict.h"
#include "machine_root.h"

namespace {

// The expected transcripts spell this id out as "Dialog 900", and other tests use it plus 1, 2 or
// 5 for templates of their own, so a new value means changing those literals too.
constexpr UINT kTestDialog = 900;
constexpr int kList = 200;
constexpr int kPicture = 201;

// The table has two roles: its four rows are the dialog's controls, and its address tells
// testModule() which module owns the templates. The count 4 in dialogIn() must follow any row
// added or removed. The class name is "ListBox" here and "LISTBOX" in the quiet table, and the
// tests need a working list box from both spellings.
const CadhostDialogControl kControls[] = {
    {IDOK, "BUTTON", "Open", WS_CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON, 189, 161, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 189, 188, 50, 14},
    {kList, "ListBox", "", WS_CHILD | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 7, 7, 232, 128},
    {kPicture, "Static", "", WS_CHILD | SS_BITMAP | SS_SUNKEN | SS_CENTERIMAGE, 7, 139, 106, 63},
};
// The same list without LBS_NOTIFY: selecting a line tells the dialog nothing.
const CadhostDialogControl kQuietControls[] = {
    {kList, "LISTBOX", "", WS_CHILD | WS_BORDER, 7, 7, 232, 128},
    {kPicture, "STATIC", "", WS_CHILD | SS_BITMAP, 7, 139, 106, 63},
};

constexpr LANGID kTraditional = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL);
constexpr LANGID kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
constexpr LANGID kSimplified = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
constexpr LANGID kNeutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
constexpr DWORD kFrame = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// The result holds the caption pointer as given, so the caller's text has to live until the
// template is registered.
CadhostDialogTemplate dialogIn(LANGID language, const char* caption, UINT id = kTestDialog) {
    return {id, language, caption, "System", 10, kFrame, 0, 0, 246, 209, kControls, 4};
}

// The templates live with this code, as a module's live with its own.
HINSTANCE testModule() { return cadhostModuleHandleFromAddress(kControls); }

// A small finder-like dialog: a list that grows on each timer tick and a picture.
class CTestDlg : public CDialog {
public:
    explicit CTestDlg(UINT id = kTestDialog) : CDialog(id) {}

    // This runs when the dialog starts and again from UpdateData(TRUE) in OnOK, so binding
    // controls that are already bound must not count as a fault; TearDown expects none.
    void DoDataExchange(CDataExchange* dx) override {
        CDialog::DoDataExchange(dx);
        DDX_Control(dx, kPicture, mPicture);
        DDX_Control(dx, kList, mList);
    }
    // The base call comes first because it runs the data exchange that binds mList. On an unbound
    // list AddString would answer LB_ERR and the line "first" would be lost.
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        log.push_back("init");
        mList.AddString("first");
        // A period of 0 leaves the dialog without a timer, for tests where a tick would only
        // disturb the list.
        if (period > 0) SetTimer(1, period);
        return TRUE;
    }
    // Logs the current line before the base call ends the dialog with IDOK. With nothing selected
    // GetCurSel is LB_ERR, GetText leaves the string empty, and the log entry is just "ok " with
    // its trailing blank, which several cases expect.
    void OnOK() override {
        UpdateData(TRUE);
        CString line;
        mList.GetText(mList.GetCurSel(), line);
        log.push_back("ok " + line.str());
        CDialog::OnOK();
    }
    void OnCancel() override {
        log.push_back("cancel");
        CDialog::OnCancel();
    }
    // The order matters to the tests: the line is added before the timer may be killed, the box
    // shown or the dialog ended. With killAfter 3 the list therefore holds "first" and "tick 1" to
    // "tick 3" when the timer stops.
    afx_msg void OnTimer(UINT_PTR id) {
        CDialog::OnTimer(id);
        ++ticks;
        mList.AddString(("tick " + std::to_string(ticks)).c_str());
        if (ticks == killAfter) KillTimer(1);
        // The box is answered from the same queue of lines as the dialog, so it takes the line
        // after the "tick" that got here. Its result is logged as a number: IDCANCEL gives "box
        // 2".
        if (boxOnTick) log.push_back("box " + std::to_string(AfxMessageBox("Go on?", MB_OKCANCEL)));
        // Ends the dialog directly, without passing through OnCancel, so no "cancel" entry appears
        // in the log.
        if (cancelAfter == ticks) EndDialog(IDCANCEL);
    }
    // The list's selection is already set when the notification arrives, so GetCurSel gives the
    // new line and not the one before.
    afx_msg void OnSelchangeList() {
        CString line;
        mList.GetText(mList.GetCurSel(), line);
        log.push_back("selchange " + line.str());
    }

    CStatic mPicture;
    CListBox mList;
    std::vector<std::string> log;
    // Milliseconds between ticks. It has to be set before DoModal, since OnInitDialog reads it
    // once to start the timer.
    int period = 20;
    int ticks = 0;
    // The tick on which the timer is killed. The default -1 can't match, as ticks is at least 1
    // when compared, so the timer then runs until the dialog ends.
    int killAfter = -1;
    int cancelAfter = -1;
    bool boxOnTick = false;

    DECLARE_MESSAGE_MAP()
};

// OnOK and OnCancel need no entries because they are virtual functions of the base class; the
// timer and the list's notification reach their handlers only through this map.
BEGIN_MESSAGE_MAP(CTestDlg, CDialog)
    ON_WM_TIMER()
    ON_LBN_SELCHANGE(kList, &CTestDlg::OnSelchangeList)
END_MESSAGE_MAP()

class DialogTest : public MachineRootTest {
protected:
    // The fault count is cleared after the base set-up, so that what TearDown finds was caused by
    // the test itself.
    void SetUp() override {
        MachineRootTest::SetUp();
        cadhost::resetStrictFaults();
    }
    // Every test here ends with the demand that no strict fault is left. A test that provokes one
    // on purpose has to check it and call resetStrictFaults() before it returns. The check runs
    // before the base class resets the session.
    void TearDown() override {
        cadhostUnregisterDialogTemplates(testModule());
        EXPECT_EQ(cadhost::strictFaults(), 0) << cadhost::strictFaultLog();
        MachineRootTest::TearDown();
    }
    // Passing the address of a local is fine because registration copies the template, which a
    // later test checks.
    void registerEnglish() {
        const CadhostDialogTemplate t = dialogIn(kEnglish, "Test Dialog");
        cadhostRegisterDialogTemplates(testModule(), &t, 1);
    }
    // Queues the answers, then makes the test module the current resource handle just for the
    // length of DoModal. Without that override the template would not be found and DoModal would
    // answer -1. Answers the dialog did not read stay queued, where answersLeft() can count them.
    INT_PTR run(CTestDlg& dlg, std::deque<std::string> answers) {
        cadhost::setAnswers(std::move(answers));
        CAcModuleResourceOverride resources(testModule());
        return dlg.DoModal();
    }
};

// Runs one script per case and compares four things: DoModal's result, the handlers' log, the
// printed transcript and the number of unread answers. The log shows what reached the message map;
// the transcript shows how the host echoed each line.
TEST_F(DialogTest, ScriptedEventsReachTheMessageMap) {
    struct Case {
        const char* name;
        std::deque<std::string> answers;
        int killAfter;
        INT_PTR result;
        std::vector<std::string> log;
        std::string printed;
    };
    // Script lines count list entries from 1 while the list box counts from 0. In the first case
    // "tick" adds "tick 1" below "first", so "select 2" makes index 1 current and both handlers
    // log "tick 1". A "select" that names no line sends no notification, hence no log entry. After
    // killAfter 1 the second "tick" prints the same two lines again, since no timer is left to add
    // a third.
    const std::vector<Case> cases = {
        {"tick, select and open", {"tick", "select 2", "ok"}, -1, IDOK,
         {"init", "selchange tick 1", "ok tick 1"},
         "Dialog 900 \"Test Dialog\"\nDialog 900: tick\n  1 first\n  2 tick 1\n"
         "Dialog 900: select 2 tick 1\nDialog 900: ok\n"},
        {"an empty line is button 1", {"select 1", ""}, -1, IDOK, {"init", "selchange first", "ok first"},
         "Dialog 900 \"Test Dialog\"\nDialog 900: select 1 first\nDialog 900: ok\n"},
        {"open, any case", {" OPEN "}, -1, IDOK, {"init", "ok "}, "Dialog 900 \"Test Dialog\"\nDialog 900: open\n"},
        {"cancel", {"Cancel"}, -1, IDCANCEL, {"init", "cancel"}, "Dialog 900 \"Test Dialog\"\nDialog 900: cancel\n"},
        {"lines that name no event or no line change nothing", {"select 3", "select x", "jump", "cancel"}, -1,
         IDCANCEL, {"init", "cancel"},
         "Dialog 900 \"Test Dialog\"\nDialog 900: select 3 (no such line)\nDialog 900: select x (no such line)\n"
         "Dialog 900: \"jump\" is no dialog event\nDialog 900: cancel\n"},
        {"the selection is marked and follows its line", {"select 1", "tick", "cancel"}, -1, IDCANCEL,
         {"init", "selchange first", "cancel"},
         "Dialog 900 \"Test Dialog\"\nDialog 900: select 1 first\nDialog 900: tick\n> 1 first\n  2 tick 1\n"
         "Dialog 900: cancel\n"},
        {"wait runs the timer until it is killed", {"wait", "ok"}, 3, IDOK, {"init", "ok "},
         "Dialog 900 \"Test Dialog\"\nDialog 900: wait\n  1 first\n  2 tick 1\n  3 tick 2\n  4 tick 3\n"
         "Dialog 900: ok\n"},
        {"no line left: wait, then cancel", {}, 2, IDCANCEL, {"init", "cancel"},
         "Dialog 900 \"Test Dialog\"\nDialog 900: wait (no answer left)\n  1 first\n  2 tick 1\n  3 tick 2\n"
         "Dialog 900: cancel\n"},
        {"a killed timer ticks no more", {"tick", "tick", "cancel"}, 1, IDCANCEL, {"init", "cancel"},
         "Dialog 900 \"Test Dialog\"\nDialog 900: tick\n  1 first\n  2 tick 1\nDialog 900: tick\n  1 first\n"
         "  2 tick 1\nDialog 900: cancel\n"},
    };
    registerEnglish();
    for (const Case& c : cases) {
        CTestDlg dlg;
        dlg.killAfter = c.killAfter;
        // Throws away earlier output so that the transcript compared below starts with this
        // dialog's heading.
        cadhost::takePrinted();
        EXPECT_EQ(run(dlg, c.answers), c.result) << c.name;
        EXPECT_EQ(dlg.log, c.log) << c.name;
        EXPECT_EQ(cadhost::takePrinted(), c.printed) << c.name;
        EXPECT_EQ(cadhost::answersLeft(), 0u) << c.name;
        // Once the dialog is gone its controls are unbound again.
        EXPECT_EQ(dlg.m_hWnd, nullptr) << c.name;
        EXPECT_EQ(dlg.mList.GetCount(), LB_ERR) << c.name;
    }
}

// The single "wait" lasts until the third tick kills the timer. Then the queue is empty, and with
// no timer to wait for the dialog is cancelled, so the tick count stays at 3.
TEST_F(DialogTest, WaitKeepsTheTimersPeriod) {
    registerEnglish();
    CTestDlg dlg;
    dlg.period = 30;
    dlg.killAfter = 3;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run(dlg, {"wait"}), IDCANCEL);
    EXPECT_EQ(dlg.ticks, 3);
    // Three periods of 30 ms make at least 90 ms. Only a lower bound is tested, so a slow machine
    // can't fail it, and the steady clock is not moved by changes to the system time.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));
}

// The timer is never killed here, so the wait can stop only because the second tick calls
// EndDialog. The loop has to notice that before it reads another answer.
TEST_F(DialogTest, AHandlerMayEndTheDialogDuringAWait) {
    registerEnglish();
    CTestDlg dlg;
    dlg.cancelAfter = 2;
    cadhost::takePrinted();
    EXPECT_EQ(run(dlg, {"wait", "ok"}), IDCANCEL);
    EXPECT_EQ(dlg.ticks, 2);
    EXPECT_EQ(cadhost::answersLeft(), 1u);   // the dialog ended before reading "ok"
}

// The handler runs inside the "tick" event, so the box's text and answer are printed before the
// list lines that close the tick. "Cancel" answers the box with 2, and the second "cancel" ends
// the dialog.
TEST_F(DialogTest, ABoxShownByAHandlerTakesTheNextLineOnALineOfItsOwn) {
    registerEnglish();
    CTestDlg dlg;
    dlg.boxOnTick = true;
    cadhost::takePrinted();
    EXPECT_EQ(run(dlg, {"tick", "Cancel", "cancel"}), IDCANCEL);
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"init", "box 2", "cancel"}));
    EXPECT_EQ(cadhost::takePrinted(),
              "Dialog 900 \"Test Dialog\"\nDialog 900: tick\n[Go on?]\n<OK/Cancel> Cancel\n  1 first\n  2 tick 1\n"
              "Dialog 900: cancel\n");
    // Left inside a line, the box and the dialog still start on lines of their own.
    cadhost::takePrinted();
    // This text has no line end, so the box has to supply one before "[Boxed]". No answers are
    // queued at this point, and the box then takes its default button, OK.
    acutPrintf("\nCommand: half a line");
    AfxMessageBox("Boxed");
    CTestDlg again;
    run(again, {"cancel"});
    EXPECT_EQ(cadhost::takePrinted(), "\nCommand: half a line\n[Boxed]\n<OK> OK\nDialog 900 \"Test Dialog\"\n"
                                      "Dialog 900: cancel\n");
}

// The order of choice among templates with the wanted id is English of any country, then neutral,
// then the first registered. The id is matched before the language: an English template with id
// 901 doesn't help a dialog asking for 900.
TEST_F(DialogTest, TheEnglishTemplateIsUsed) {
    struct Case {
        const char* name;
        std::vector<CadhostDialogTemplate> templates;
        INT_PTR result;
        std::string caption;
    };
    // In the first case the English template stands second, which shows that language beats
    // position. The last two cases have no template 900, and DoModal answers -1.
    const std::vector<Case> cases = {
        {"three languages", {dialogIn(kTraditional, "Traditional"), dialogIn(kEnglish, "English"),
                             dialogIn(kSimplified, "Simplified")}, IDCANCEL, "English"},
        {"English of another country", {dialogIn(kSimplified, "Simplified"),
                                        dialogIn(MAKELANGID(LANG_ENGLISH, 0x02), "British")}, IDCANCEL, "British"},
        {"neutral without English", {dialogIn(kTraditional, "Traditional"), dialogIn(kNeutral, "Neutral")}, IDCANCEL,
         "Neutral"},
        {"else the first registered", {dialogIn(kSimplified, "Simplified"), dialogIn(kTraditional, "Traditional")},
         IDCANCEL, "Simplified"},
        {"another id only", {dialogIn(kEnglish, "Other", kTestDialog + 1)}, -1, ""},
        {"none", {}, -1, ""},
    };
    for (const Case& c : cases) {
        // Without this the templates of the case before would still be registered and could win
        // the choice.
        cadhostUnregisterDialogTemplates(testModule());
        cadhostRegisterDialogTemplates(testModule(), c.templates.data(), static_cast<int>(c.templates.size()));
        CTestDlg dlg;
        cadhost::takePrinted();
        EXPECT_EQ(run(dlg, {"cancel"}), c.result) << c.name;
        const std::string printed = cadhost::takePrinted();
        // When no template is found DoModal fails before anything is printed and before
        // OnInitDialog runs. The queued "cancel" is then unread and has to be dropped.
        if (c.result == -1) {
            EXPECT_EQ(printed, "") << c.name;
            EXPECT_EQ(dlg.log, std::vector<std::string>{}) << c.name;
            cadhost::setAnswers({});
        } else {
            // Just the heading is compared, up to the first line end, because the echo of "cancel"
            // follows it.
            EXPECT_EQ(printed.substr(0, printed.find('\n')), "Dialog 900 \"" + c.caption + "\"") << c.name;
        }
    }
}

TEST_F(DialogTest, TemplatesAreFoundThroughTheResourceHandleOrChain) {
    registerEnglish();
    {
        // The host's own resources hold no such dialog.
        CTestDlg dlg;
        cadhost::setAnswers({"cancel"});
        // No resource override is in force here, although the template is registered, so the
        // lookup fails and the answer stays unread.
        EXPECT_EQ(dlg.DoModal(), -1);
        EXPECT_EQ(cadhost::answersLeft(), 1u);
    }
    {
        // A module in the resource chain is searched after the current handle.
        auto* link = new CDynLinkLibrary(testModule(), testModule());
        CTestDlg dlg;
        cadhost::setAnswers({"cancel"});
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        // The object joined the resource chain when it was constructed, and deleting it takes it
        // out again, so later lookups can't find templates through it.
        delete link;
    }
    {
        // Registered templates are copies: the module's table may go, the dialog stays.
        std::string caption = "Copied";
        CadhostDialogTemplate t = dialogIn(kEnglish, caption.c_str(), kTestDialog + 2);
        cadhostRegisterDialogTemplates(testModule(), &t, 1);
        // The template's caption pointer refers to this string. If registration had kept the
        // pointer instead of the text, the heading would not read "Copied" any more.
        caption = "Changed";
        CTestDlg dlg(kTestDialog + 2);
        cadhost::takePrinted();
        EXPECT_EQ(run(dlg, {"cancel"}), IDCANCEL);
        // The 20 characters are the whole first line: 11 up to the opening quote, 8 for the quoted
        // caption and 1 for the line end.
        EXPECT_EQ(cadhost::takePrinted().substr(0, 20), "Dialog 902 \"Copied\"\n");
    }
}

TEST_F(DialogTest, SelectionReachesTheDialogOnlyFromANotifyingList) {
    // The count 2 goes with the two rows of kQuietControls, which has neither an OK nor a Cancel
    // button.
    const CadhostDialogTemplate t = {kTestDialog, kEnglish, "Quiet", "System", 10, kFrame, 0, 0, 246, 209,
                                     kQuietControls, 2};
    cadhostRegisterDialogTemplates(testModule(), &t, 1);
    CTestDlg dlg;
    dlg.period = 0;
    EXPECT_EQ(run(dlg, {"select 1", "ok"}), IDOK);
    // No LBN_SELCHANGE, yet the line is current when OK reads it; a template without buttons still
    // answers button 1.
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"init", "ok first"}));
}

// A dialog whose data exchange names a control its template lacks.
class CMissingControlDlg : public CDialog {
public:
    CMissingControlDlg() : CDialog(kTestDialog) {}
    // Control 777 is in no template, so this binding fails while the dialog itself goes on.
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 777, mList); }
    CListBox mList;
};

// The failed binding is recorded as a strict fault and does not stop the dialog, which still reads
// "cancel". The reset at the end is needed because TearDown expects a count of zero.
TEST_F(DialogTest, BindingAControlTheTemplateLacksIsAFault) {
    registerEnglish();
    CMissingControlDlg dlg;
    cadhost::setAnswers({"cancel"});
    CAcModuleResourceOverride resources(testModule());
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(cadhost::strictFaults(), 1);
    EXPECT_NE(cadhost::strictFaultLog().find("has no control 777"), std::string::npos);
    cadhost::resetStrictFaults();
}

// Runs list operations on the dialog's list box while the dialog lives.
class CListDlg : public CDialog {
public:
    // Builds a template with a single list box of the wanted style and registers it as dialog 905.
    // The module's earlier templates are removed first, or the one from the previous case, with
    // its own style, would remain. mTemplate points at mControl inside this same object.
    CListDlg(std::function<void(CListBox&)> work, DWORD style)
        : CDialog(kTestDialog + 5), mWork(std::move(work)), mControl{kList, "LISTBOX", "", style, 0, 0, 10, 10},
          mTemplate{kTestDialog + 5, kEnglish, "List", "System", 10, kFrame, 0, 0, 10, 10, &mControl, 1} {
        cadhostUnregisterDialogTemplates(testModule());
        cadhostRegisterDialogTemplates(testModule(), &mTemplate, 1);
    }
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, kList, mList); }
    // The work runs after the base call has bound mList. EndDialog here finishes the dialog before
    // it reads any answer, so users of this class queue none.
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        mWork(mList);
        EndDialog(IDOK);
        return TRUE;
    }
    CListBox mList;

private:
    std::function<void(CListBox&)> mWork;
    CadhostDialogControl mControl;
    CadhostDialogTemplate mTemplate;
};

// On an unbound list GetCount is LB_ERR, which is negative, so the loop does nothing and the
// result is empty.
std::vector<std::string> linesOf(CListBox& list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list.GetCount(); ++i) {
        CString text;
        list.GetText(i, text);
        lines.push_back(text.str());
    }
    return lines;
}

// Each case's calls and their answers are compared in order, then the final lines and the current
// index. Failed calls answer LB_ERR and must leave the list as it was.
TEST_F(DialogTest, ListBoxLinesAndSelection) {
    struct Case {
        const char* name;
        DWORD style;
        std::function<std::vector<int>(CListBox&)> work;   // the answers of the calls
        std::vector<int> answers;
        std::vector<std::string> lines;
        int current;
    };
    const std::vector<Case> cases = {
        {"add and insert", 0,
         [](CListBox& l) {
             // A braced list evaluates its items from left to right, so the calls run in the order
             // written. After "b" and "d", inserting at 0 and 2 gives a, b, c, d; index -1 appends
             // "e" at 4. Index 6 is past the five lines and -2 is no valid index, so both are
             // refused.
             return std::vector<int>{l.AddString("b"), l.AddString("d"), l.InsertString(0, "a"), l.InsertString(2, "c"),
                                     l.InsertString(-1, "e"), l.InsertString(6, "x"), l.InsertString(-2, "x")};
         },
         {0, 1, 0, 2, 4, LB_ERR, LB_ERR}, {"a", "b", "c", "d", "e"}, LB_ERR},
        {"a sorted list ignores case and keeps equal lines in order", LBS_SORT,
         [](CListBox& l) {
             // AddString looks for the sorted place: "A" goes before "b", "B2" after it, and "a"
             // lands at 1, behind its equal "A". InsertString does not sort, so "z" stays at index
             // 0.
             return std::vector<int>{l.AddString("b"), l.AddString("A"), l.AddString("B2"), l.AddString("a"),
                                     l.InsertString(0, "z")};
         },
         {0, 0, 2, 1, 0}, {"z", "A", "a", "b", "B2"}, LB_ERR},
        {"inserting at or before the current line moves it", 0,
         [](CListBox& l) {
             l.AddString("a");
             l.AddString("b");
             // "b" is current at index 1. Inserting at 0 moves it to 2, inserting "c" at the end
             // leaves it there, and inserting at 2, its own index, pushes it to 3. The selection
             // stays with the line, not with the index.
             return std::vector<int>{l.SetCurSel(1), l.InsertString(0, "0"), l.GetCurSel(), l.InsertString(3, "c"),
                                     l.GetCurSel(), l.InsertString(2, "x"), l.GetCurSel()};
         },
         {1, 0, 2, 3, 2, 2, 3}, {"0", "a", "x", "b", "c"}, 3},
        {"deleting moves or clears the current line", 0,
         [](CListBox& l) {
             for (const char* s : {"a", "b", "c", "d"}) l.AddString(s);
             // DeleteString answers the number of lines left. With "c" current at 2, deleting
             // index 0 leaves 3 lines and moves the selection to 1; deleting index 1 removes "c"
             // itself and clears the selection.
             return std::vector<int>{l.SetCurSel(2), l.DeleteString(0), l.GetCurSel(), l.DeleteString(1),
                                     l.GetCurSel(), l.DeleteString(5)};
         },
         {2, 3, 1, 2, LB_ERR, LB_ERR}, {"b", "d"}, LB_ERR},
        {"SetCurSel answers LB_ERR for -1 and out of range", 0,
         [](CListBox& l) {
             l.AddString("a");
             return std::vector<int>{l.SetCurSel(0), l.SetCurSel(1), l.GetCurSel(), l.SetCurSel(-1), l.GetCurSel()};
         },
         {0, LB_ERR, 0, LB_ERR, LB_ERR}, {"a"}, LB_ERR},
        {"text out of range", 0,
         [](CListBox& l) {
             l.AddString("abc");
             char buffer[8] = "zz";
             CString text = "stale";
             l.GetText(1, text);
             // The length 3 leaves out the terminating zero. The failed read into the CString
             // empties it, so "stale" gives way to length 0.
             return std::vector<int>{l.GetTextLen(0), l.GetText(0, buffer), buffer[3], l.GetText(-1, buffer),
                                     l.GetTextLen(1), text.GetLength()};
         },
         {3, 3, 0, LB_ERR, LB_ERR, 0}, {"abc"}, LB_ERR},
        {"reset", 0,
         [](CListBox& l) {
             l.AddString("a");
             l.SetCurSel(0);
             l.ResetContent();
             return std::vector<int>{l.GetCount(), l.AddString("b")};
         },
         {0, 0}, {"b"}, LB_ERR},
    };
    for (const Case& c : cases) {
        std::vector<int> answers;
        std::vector<std::string> lines;
        // 99 is not expected by any case, so a dialog that never ran the work could not pass by
        // accident.
        int current = 99;
        CListDlg dlg(
            [&](CListBox& l) {
                // Everything is read here, inside the running dialog, because the list box is
                // unbound as soon as DoModal returns.
                answers = c.work(l);
                lines = linesOf(l);
                current = l.GetCurSel();
            },
            WS_CHILD | c.style);
        CAcModuleResourceOverride resources(testModule());
        EXPECT_EQ(dlg.DoModal(), IDOK) << c.name;
        EXPECT_EQ(answers, c.answers) << c.name;
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(current, c.current) << c.name;
    }
}

// Control objects that belong to no running dialog must answer with their error values instead of
// failing or recording a fault. GetText still empties the string it is given.
TEST_F(DialogTest, UnboundControlsAnswerErrors) {
    CListBox list;
    CStatic picture;
    CString text = "stale";
    list.GetText(0, text);
    EXPECT_EQ(list.AddString("a"), LB_ERR);
    EXPECT_EQ(list.InsertString(0, "a"), LB_ERR);
    EXPECT_EQ(list.GetCount(), LB_ERR);
    EXPECT_EQ(list.GetCurSel(), LB_ERR);
    EXPECT_EQ(list.SetCurSel(0), LB_ERR);
    EXPECT_EQ(list.DeleteString(0), LB_ERR);
    EXPECT_EQ(text, "");
    EXPECT_EQ(list.SetTimer(1, 10), 0u);
    EXPECT_FALSE(list.KillTimer(1));
    EXPECT_FALSE(list.UpdateData(TRUE));
    EXPECT_EQ(picture.GetBitmap(), nullptr);
    // A dialog that is not running cannot end.
    CTestDlg dlg;
    // Ending a dialog early must not leave a result behind: the run that follows has to read its
    // own answer and give IDCANCEL, not this IDOK.
    dlg.EndDialog(IDOK);
    registerEnglish();
    EXPECT_EQ(run(dlg, {"cancel"}), IDCANCEL);
}

}  // namespace

namespace {
// WM_DESTROY arrives while the controls are still bound; messages sent from code take the same
// way through the map as scripted ones.
class CDestroyDlg : public CDialog {
public:
    CDestroyDlg() : CDialog(kTestDialog) {}
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, kList, mList); }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        mList.AddString("a");
        log.push_back("id " + std::to_string(mList.GetDlgCtrlID()));
        CString caption;
        GetWindowText(caption);
        SetWindowText("Renamed");
        CString renamed;
        GetWindowText(renamed);
        log.push_back(caption.str() + " -> " + renamed.str());
        mList.SetCurSel(0);
        // SendMessage calls the handler before it returns, with the control's id in the low word
        // and the notification in the high word. SetCurSel itself notifies nobody, so the single
        // "selchange 0" in the log comes from this line.
        SendMessage(WM_COMMAND, MAKEWPARAM(kList, LBN_SELCHANGE));
        SendMessage(WM_COMMAND, MAKEWPARAM(kList, LBN_DBLCLK));   // no entry: nothing
        return TRUE;
    }
    afx_msg void OnSelchangeList() { log.push_back("selchange " + std::to_string(mList.GetCurSel())); }
    afx_msg void OnDestroy() {
        CDialog::OnDestroy();
        // Counting the lines here proves the binding: an unbound list would answer LB_ERR and log
        // -1 instead of 1.
        log.push_back("destroy with " + std::to_string(mList.GetCount()) + " line");
    }
    CListBox mList;
    std::vector<std::string> log;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDestroyDlg, CDialog)
    ON_LBN_SELCHANGE(kList, &CDestroyDlg::OnSelchangeList)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

TEST_F(DialogTest, DestroyArrivesWhileTheControlsAreBound) {
    registerEnglish();
    CDestroyDlg dlg;
    cadhost::setAnswers({"ok"});
    CAcModuleResourceOverride resources(testModule());
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"id 200", "Test Dialog -> Renamed", "selchange 0",
                                                 "destroy with 1 line"}));
    // After DoModal the list is unbound, and its id reads 0 instead of the 200 logged while the
    // dialog was open.
    EXPECT_EQ(dlg.mList.GetDlgCtrlID(), 0);
    // The object can run the dialog again; the template's caption is back.
    cadhost::setAnswers({"cancel"});
    cadhost::takePrinted();
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The first run changed the window text to "Renamed", but the heading of the second run comes
    // from the registered template again.
    EXPECT_EQ(cadhost::takePrinted(), "Dialog 900 \"Test Dialog\"\nDialog 900: cancel\n");
}
}  // namespace
