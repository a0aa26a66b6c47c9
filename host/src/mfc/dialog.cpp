// Headless dialogs: templates registered by modules, windows without a screen, message maps,
// timers, list boxes and pictures, and the modal loop that takes its events from the answers.
#include <algorithm>
#include <bit>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>

#include <unistd.h>

#include "editor/editor_internal.h"
#include "host/mfc.h"
#include "host/session.h"
#include "host/strict.h"
#include "mfc/dialog_internal.h"
#include "runtime/runtime_internal.h"

namespace {
using Clock = std::chrono::steady_clock;

// --- Templates -------------------------------------------------------------------------------
struct ControlTemplate {
    int id = 0;
    std::string className;
    std::string text;
    DWORD style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
};
// Parsed copy of one registered template. The same id may occur several times in a module, once
// per language; findTemplate chooses between them.
struct DialogTemplate {
    UINT id = 0;
    LANGID language = 0;
    std::string caption;
    DWORD style = 0;
    std::vector<ControlTemplate> controls;
};
// Guarded by the mutex because modules register and unregister here. Each module's templates stay
// in registration order, which findTemplate uses to settle ties.
struct TemplateBooks {
    std::mutex mutex;
    std::map<HINSTANCE, std::vector<DialogTemplate>> byModule;
};
TemplateBooks& templates() {
    // Allocated on first use and never freed, so the books are there in whatever order static
    // constructors and destructors run.
    static auto* t = new TemplateBooks;   // modules register from static initialisers
    return *t;
}

// Searches the current resource handle first, then the resource chain from its oldest entry, then
// the host itself, and stops at the first module that has the id. The result is copied out, so the
// caller needs no lock and a later unregistration cannot touch it.
bool findTemplate(UINT id, DialogTemplate& found) {
    // The handles are gathered before the lock is taken, so the mutex covers only the map. The
    // host may appear twice when no resource handle is set; the second search just finds nothing
    // again.
    std::vector<HINSTANCE> handles{AfxGetResourceHandle()};
    for (HINSTANCE h : cadhost::internal::resourceChainHandles()) handles.push_back(h);
    handles.push_back(cadhost::internal::hostInstance());
    TemplateBooks& t = templates();
    std::lock_guard lock(t.mutex);
    for (HINSTANCE h : handles) {
        auto m = t.byModule.find(h);
        if (m == t.byModule.end()) continue;
        const DialogTemplate* english = nullptr;
        const DialogTemplate* neutral = nullptr;
        const DialogTemplate* first = nullptr;
        for (const DialogTemplate& d : m->second) {
            if (d.id != id) continue;
            if (first == nullptr) first = &d;
            if (english == nullptr && PRIMARYLANGID(d.language) == LANG_ENGLISH) english = &d;
            if (neutral == nullptr && PRIMARYLANGID(d.language) == LANG_NEUTRAL) neutral = &d;
        }
        // English wins over neutral, and neutral over whatever was registered first. With id 100
        // registered in German, then neutral, then English, the English one is taken; with German
        // and French only, the German one.
        if (const DialogTemplate* d = english ? english : neutral ? neutral : first) {
            found = *d;
            return true;
        }
    }
    return false;
}

// --- Windows ---------------------------------------------------------------------------------
enum class Kind { Dialog, Button, ListBox, Static, Other };

// One dialog or control. Its address serves as the HWND, and it counts as a window only while it
// is in WindowBooks::live. A dialog owns its children; object points to the bound CWnd and is not
// owned.
struct WindowRec {
    WindowRec* parent = nullptr;
    UINT templateId = 0;
    int controlId = 0;
    Kind kind = Kind::Other;
    DWORD style = 0;
    std::string text;
    CWnd* object = nullptr;
    std::vector<std::string> lines;   // list box
    // Zero-based index of the selected line, or -1 for none. The list box methods adjust it
    // whenever lines are inserted or removed.
    int current = -1;
    HBITMAP bitmap = nullptr;         // picture
    std::vector<std::unique_ptr<WindowRec>> children;
};

// A timer is identified by its window and id together, so two windows can use the same id. The
// window pointer must be live: destroy removes the timers before the records go.
struct Timer {
    WindowRec* window = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 1;
    Clock::time_point next;
};

struct WindowBooks {
    // The set that decides whether an HWND is valid. DoModal adds records and destroy takes them
    // out before their memory is released.
    std::unordered_set<const WindowRec*> live;
    std::vector<Timer> timers;   // in the order they were set
};
WindowBooks& windows() {
    static auto* w = new WindowBooks;
    return *w;
}

HWND handleOf(WindowRec* w) { return reinterpret_cast<HWND>(w); }
// Tests the address against the live set before anything reads through it, so the handle of a
// closed dialog gives nullptr instead of a read of freed memory.
WindowRec* lookup(HWND h) {
    auto* w = reinterpret_cast<WindowRec*>(h);
    return h != nullptr && windows().live.count(w) ? w : nullptr;
}

Kind kindOf(const std::string& className) {
    const std::string c = cadhost::internal::upper(className);
    if (c == "BUTTON") return Kind::Button;
    if (c == "LISTBOX") return Kind::ListBox;
    if (c == "STATIC") return Kind::Static;
    return Kind::Other;
}

void printLine(const std::string& line) {
    cadhost::internal::print((cadhost::internal::atLineStart() ? "" : "\n") + line + "\n");
}

// Names the file after the owning dialog's template and the control: control 1001 of template 100
// gives "100-1001.svg". A child's own templateId stays 0, hence the step to the parent. Controls
// sharing both numbers share one file.
std::string picturePath(const WindowRec* w) {
    return (std::filesystem::path(cadhost::machineRoot()) / "dialogs" /
            (std::to_string(w->parent ? w->parent->templateId : w->templateId) + "-" +
             std::to_string(w->controlId) + ".svg"))
        .string();
}

// The picture's file, written through a temporary file: it keeps the last picture shown.
void writePicture(const WindowRec* w, HBITMAP bitmap) {
    const std::string path = picturePath(w);
    std::error_code ec;
    if (bitmap == nullptr) return;
    // The error code is not examined here: if the directory is missing, the write below fails and
    // is reported there.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // The process id keeps two processes from writing the same temporary file. The inner block
    // closes the stream before the rename, so the final name never refers to a half-written
    // picture.
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file << cadhost::bitmapSvg(bitmap);
        if (!file.flush()) {
            cadhost::addStrictFault("CStatic::SetBitmap: cannot write " + path);
            std::filesystem::remove(temp, ec);
            return;
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        cadhost::addStrictFault("CStatic::SetBitmap: cannot write " + path + ": " + ec.message());
        std::filesystem::remove(temp, ec);
    }
}

// Common gate of the CListBox methods: nullptr for a dead handle as well as for a live window of
// another kind.
WindowRec* listOf(const CWnd* wnd) {
    WindowRec* w = lookup(wnd->m_hWnd);
    return w != nullptr && w->kind == Kind::ListBox ? w : nullptr;
}

// Orders by lower-cased characters, and by length when one string begins the other: "Ab" against
// "abc" agrees for two characters, then gives -1. The cast to unsigned char matters because
// tolower is undefined for negative values other than EOF.
int compareNoCase(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
}  // namespace

// --- Message maps ----------------------------------------------------------------------------
struct CWndAccess {
    static const AFX_MSGMAP* map(const CWnd* wnd) { return wnd->GetMessageMap(); }
    static void defaultTimer(CWnd* wnd, UINT_PTR id) { wnd->OnTimer(id); }
};

// Lets tick and wait see that a handler has called EndDialog, so they stop sending timers to a
// dialog that is finishing.
struct CDialogAccess {
    static bool ended(const CDialog* d) { return d->mEnded; }
};

namespace {
// Walks from the object's own map towards its bases and returns the first match, so a derived
// class's entry hides the base's. A command must also match the notification code and fall within
// the entry's id range; other messages match on the message number alone.
const AFX_MSGMAP_ENTRY* findEntry(const CWnd* wnd, UINT message, UINT code, UINT id) {
    for (const AFX_MSGMAP* map = CWndAccess::map(wnd); map != nullptr;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e != nullptr && e->nSig != AfxSig_end; ++e)
            if (e->nMessage == message && (message != WM_COMMAND || (e->nCode == code && e->nID <= id && id <= e->nLastID)))
                return e;
    return nullptr;
}

void dispatch(CWnd* wnd, UINT message, WPARAM wParam) {
    if (wnd == nullptr) return;
    // A command carries the notification code in the high word and the control id in the low word:
    // MAKEWPARAM(1001, LBN_SELCHANGE) splits back into id 1001 and code LBN_SELCHANGE. For other
    // messages both stay 0 and findEntry ignores them.
    const UINT code = message == WM_COMMAND ? HIWORD(wParam) : 0;
    const UINT id = message == WM_COMMAND ? LOWORD(wParam) : 0;
    const AFX_MSGMAP_ENTRY* e = findEntry(wnd, message, code, id);
    if (e == nullptr) {
        // A timer without a map entry still reaches OnTimer; any other unmatched message is
        // dropped.
        if (message == WM_TIMER) CWndAccess::defaultTimer(wnd, static_cast<UINT_PTR>(wParam));
        return;
    }
    if (e->nSig == AfxSig_vw) {
        // The entry holds the handler's own type, stored bit for bit by ON_WM_TIMER.
        auto fn = std::bit_cast<void (CWnd::*)(UINT_PTR)>(e->pfn);
        (wnd->*fn)(static_cast<UINT_PTR>(wParam));
    } else {
        // Every signature other than AfxSig_vw is called without arguments, so this branch serves
        // command handlers and WM_DESTROY alike.
        CCmdTarget* target = wnd;
        (target->*(e->pfn))();
    }
}

// Sends a message to whatever object is bound to the window when it arrives.
void send(WindowRec* w, UINT message, WPARAM wParam) {
    if (w != nullptr && windows().live.count(w)) dispatch(w->object, message, wParam);
}
}  // namespace

// Root of every map chain: it has only the end marker and no base getter, which is what ends the
// walk in findEntry.
const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// CWnd adds no entries but links the chain. CDialog's map below connects IDOK and IDCANCEL to OnOK
// and OnCancel, which is how the answers "ok" and "cancel" take effect.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

// --- CWnd ------------------------------------------------------------------------------------
CWnd::CWnd() = default;

CWnd::~CWnd() {
    // Unbinds only if the window still points to this object. Messages sent afterwards find no
    // object and are dropped, while the window itself stays in place.
    if (WindowRec* w = lookup(m_hWnd); w != nullptr && w->object == this) w->object = nullptr;
}

int CWnd::GetDlgCtrlID() const {
    const WindowRec* w = lookup(m_hWnd);
    return w ? w->controlId : 0;
}

// Runs the handler before returning. The result is 0 whatever the handler did, and also when the
// window is not live.
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM) {
    send(lookup(m_hWnd), message, wParam);
    return 0;
}

// Setting an id that the window already uses restarts that timer with the new period and keeps its
// place in the order, rather than adding a second one. Returns 0 for a dead window or id 0.
UINT_PTR CWnd::SetTimer(UINT_PTR idEvent, UINT elapse, void (CALLBACK*)(HWND, UINT, UINT_PTR, DWORD)) {
    WindowRec* w = lookup(m_hWnd);
    if (w == nullptr || idEvent == 0) return 0;
    // At least one millisecond, so that wait always moves a timer's due time forward.
    const UINT period = std::max(elapse, 1u);
    auto& timers = windows().timers;
    for (Timer& t : timers)
        if (t.window == w && t.id == idEvent) {
            t.elapse = period;
            t.next = Clock::now() + std::chrono::milliseconds(period);
            return idEvent;
        }
    timers.push_back({w, idEvent, period, Clock::now() + std::chrono::milliseconds(period)});
    return idEvent;
}

// May be called from within a timer handler: tick looks each timer up again before sending, and
// wait works from a copy.
BOOL CWnd::KillTimer(UINT_PTR idEvent) {
    WindowRec* w = lookup(m_hWnd);
    if (w == nullptr) return FALSE;
    auto& timers = windows().timers;
    auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.window == w && t.id == idEvent; });
    if (it == timers.end()) return FALSE;
    timers.erase(it);
    return TRUE;
}

// FALSE loads the controls from the members and TRUE saves them back; the direction is passed on
// in the exchange object. Fails only when there is no live window.
BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    if (lookup(m_hWnd) == nullptr) return FALSE;
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

void CWnd::SetWindowText(const char* text) {
    if (WindowRec* w = lookup(m_hWnd)) w->text = text ? text : "";
}

void CWnd::GetWindowText(CString& text) const {
    const WindowRec* w = lookup(m_hWnd);
    text = w ? w->text.c_str() : "";
}

void CWnd::OnTimer(UINT_PTR) {}
void CWnd::OnDestroy() {}

// Binds a CWnd member to the child with the given id. DoDataExchange runs at every UpdateData, so
// a control that already has a handle returns at once. destroy clears the handle, which lets the
// same member bind again at the next DoModal.
void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    if (dx == nullptr || control.m_hWnd != nullptr) return;
    WindowRec* dialog = dx->m_pDlgWnd ? lookup(dx->m_pDlgWnd->m_hWnd) : nullptr;
    if (dialog == nullptr) {
        cadhost::addStrictFault("DDX_Control: control " + std::to_string(id) + " outside a live dialog");
        return;
    }
    for (auto& child : dialog->children)
        if (child->controlId == id) {
            // A child holds a single object pointer. Overwriting it would leave the first object
            // with a handle whose messages go elsewhere, so the second binding is refused and
            // recorded as a fault.
            if (child->object != nullptr) {
                cadhost::addStrictFault("DDX_Control: control " + std::to_string(id) + " of dialog " +
                                        std::to_string(dialog->templateId) + " is bound to another object");
                return;
            }
            child->object = &control;
            control.m_hWnd = handleOf(child.get());
            return;
        }
    cadhost::addStrictFault("DDX_Control: dialog " + std::to_string(dialog->templateId) + " has no control " +
                            std::to_string(id));
}

// --- CDialog ---------------------------------------------------------------------------------
namespace {
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Keeps the template's control order; the "select" answer acts on the first entry.
std::vector<WindowRec*> listBoxes(WindowRec* dialog) {
    std::vector<WindowRec*> lists;
    for (auto& child : dialog->children)
        if (child->kind == Kind::ListBox) lists.push_back(child.get());
    return lists;
}

// Prints lines numbered from 1, the selected one marked: with current 1, the second line "Circle"
// appears as "> 2 Circle". Lists are headed by their control id only when the dialog has more than
// one.
void printLists(WindowRec* dialog) {
    if (!windows().live.count(dialog)) return;
    const std::vector<WindowRec*> lists = listBoxes(dialog);
    for (WindowRec* list : lists) {
        if (lists.size() > 1) printLine("  list " + std::to_string(list->controlId) + ":");
        for (std::size_t i = 0; i < list->lines.size(); ++i)
            printLine((static_cast<int>(i) == list->current ? "> " : "  ") + std::to_string(i + 1) + " " +
                      list->lines[i]);
    }
}

// True for the root itself and everything below it. Dialog records have no parent, so a nested
// dialog is not in the tree of the one that opened it, and their timers are kept apart.
bool inTree(const WindowRec* w, const WindowRec* root) {
    while (w != nullptr && w != root) w = w->parent;
    return w == root;
}

// One WM_TIMER for each live timer of the dialog, in the order they were set.
void tick(WindowRec* dialog, const CDialog* owner) {
    // Works from a snapshot, because handlers may set or kill timers and so move the vector's
    // elements. A timer set during this round is not sent until a later one.
    std::vector<std::pair<WindowRec*, UINT_PTR>> due;
    for (const Timer& t : windows().timers)
        if (inTree(t.window, dialog)) due.emplace_back(t.window, t.id);
    for (auto [w, id] : due) {
        if (CDialogAccess::ended(owner)) return;
        auto& timers = windows().timers;
        auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.window == w && t.id == id; });
        if (it == timers.end()) continue;   // killed by an earlier handler
        // The period starts anew from this tick, since a tick comes on request and not when the
        // timer was due.
        it->next = Clock::now() + std::chrono::milliseconds(it->elapse);
        send(w, WM_TIMER, id);
    }
}

// WM_TIMER at the timers' periods until none is left, the dialog ended or a minute passed.
void wait(WindowRec* dialog, const CDialog* owner) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
    while (!CDialogAccess::ended(owner)) {
        auto& timers = windows().timers;
        Timer* soonest = nullptr;
        // The strict comparison gives timers due at the same moment their setting order. Only this
        // dialog's timers count, so those of an outer dialog rest meanwhile.
        for (Timer& t : timers)
            if (inTree(t.window, dialog) && (soonest == nullptr || t.next < soonest->next)) soonest = &t;
        // Compares the due time, not the current time: a timer first due in 90 seconds ends the
        // wait at once, without sleeping.
        if (soonest == nullptr || soonest->next > deadline) return;
        // A copy, because the handler may set or kill timers and so invalidate the pointer. The
        // pointer itself is used only until the message is sent.
        const Timer due = *soonest;
        std::this_thread::sleep_until(due.next);
        // Periods missed by a slow handler are dropped. With a 100 ms timer due at 600 but reached
        // at 750, the next due time is max(700, 750) = 750, so no backlog builds up.
        soonest->next = std::max(due.next + std::chrono::milliseconds(due.elapse), Clock::now());
        send(due.window, WM_TIMER, due.id);
    }
}

// Order matters: WM_DESTROY goes out while handles and bindings still work, then timers go while
// inTree can still follow the parents, and last the children and the dialog lose their handles.
// The records themselves are freed by DoModal afterwards.
void destroy(WindowRec* dialog) {
    send(dialog, WM_DESTROY, 0);
    auto& books = windows();
    std::erase_if(books.timers, [&](const Timer& t) { return inTree(t.window, dialog); });
    for (auto& child : dialog->children) {
        // Gives back the count taken by SetBitmap for a picture still on show.
        if (child->bitmap != nullptr) cadhost::internal::countBitmapShown(child->bitmap, -1);
        if (child->object != nullptr) child->object->m_hWnd = nullptr;
        books.live.erase(child.get());
    }
    if (dialog->object != nullptr) dialog->object->m_hWnd = nullptr;
    books.live.erase(dialog);
}
}  // namespace

CDialog::CDialog(UINT idTemplate, CWnd* parent) : m_nIDHelp(idTemplate), mTemplate(idTemplate), mParent(parent) {}

CDialog::~CDialog() = default;

// The first exchange is what binds the controls through DDX_Control, so an override must call this
// before it uses its control members.
BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

// The dialog stays open if the exchange fails.
void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// Only records the result. The window stays alive until the running handler returns and DoModal's
// loop sees the flag, so the handler may go on using its controls.
void CDialog::EndDialog(int result) {
    if (lookup(m_hWnd) == nullptr) return;
    mEnded = true;
    mResult = result;
}

// Builds the windows from the template, runs OnInitDialog, then turns each answer into a message
// until a handler calls EndDialog. Returns -1, without taking an answer, if the dialog is already
// open or no template is found.
INT_PTR CDialog::DoModal() {
    DialogTemplate t;
    if (m_hWnd != nullptr || !findTemplate(mTemplate, t)) return -1;
    auto dialog = std::make_unique<WindowRec>();
    dialog->templateId = t.id;
    dialog->kind = Kind::Dialog;
    dialog->style = t.style;
    dialog->text = t.caption;
    dialog->object = this;
    for (const ControlTemplate& c : t.controls) {
        auto child = std::make_unique<WindowRec>();
        child->parent = dialog.get();
        child->controlId = c.id;
        child->kind = kindOf(c.className);
        child->style = c.style;
        child->text = c.text;
        if (child->kind == Kind::Static) {
            // A new dialog shows no picture yet: a file from an earlier one would mislead.
            std::error_code ec;
            std::filesystem::remove(picturePath(child.get()), ec);
        }
        windows().live.insert(child.get());
        dialog->children.push_back(std::move(child));
    }
    WindowRec* w = dialog.get();
    windows().live.insert(w);
    m_hWnd = handleOf(w);
    // Reset before OnInitDialog, which may itself call EndDialog; the loop below is then skipped
    // and no answer is used up. It also lets one object be run again.
    mEnded = false;
    mResult = 0;
    const std::string name = "Dialog " + std::to_string(t.id);
    printLine(name + " \"" + t.caption + "\"");

    OnInitDialog();
    while (!mEnded) {
        std::string answer;
        // With no answer left, the timers get their chance to end the dialog; after that it is
        // cancelled. The break leaves the loop even if the cancel handler keeps the dialog open,
        // and the result is then 0.
        if (!cadhost::internal::nextAnswer(answer)) {
            printLine(name + ": wait (no answer left)");
            wait(w, this);
            printLists(w);
            if (!mEnded) {
                printLine(name + ": cancel");
                send(w, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
            }
            break;
        }
        // Trimmed but kept in its own case for printing, while the matching uses lower case. " OK
        // " is therefore taken as "ok", and a blank answer also means OK.
        std::string event = answer;
        while (!event.empty() && std::isspace(static_cast<unsigned char>(event.back()))) event.pop_back();
        while (!event.empty() && std::isspace(static_cast<unsigned char>(event.front()))) event.erase(0, 1);
        const std::string word = lower(event.substr(0, event.find(' ')));
        const std::string ev = lower(event);
        if (event.empty() || ev == "ok" || ev == "open") {
            printLine(name + ": " + (event.empty() ? "ok" : ev));
            send(w, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
        } else if (ev == "cancel") {
            printLine(name + ": cancel");
            send(w, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
        } else if (ev == "tick") {
            printLine(name + ": tick");
            tick(w, this);
            printLists(w);
        } else if (ev == "wait") {
            printLine(name + ": wait");
            wait(w, this);
            printLists(w);
        } else if (word == "select") {
            const std::string number = event.substr(word.size());
            const std::vector<WindowRec*> lists = listBoxes(w);
            char* end = nullptr;
            const long n = std::strtol(number.c_str(), &end, 10);
            // The number must fill the rest of the answer apart from trailing space. " 2" passes
            // with n = 2; "2x" leaves "x" behind, and a bare "select" converts nothing, so both
            // are reported as no such line.
            const bool whole = end != number.c_str() && std::all_of(static_cast<const char*>(end), number.c_str() + number.size(), [](char c) {
                                   return std::isspace(static_cast<unsigned char>(c)) != 0;
                               });
            if (lists.empty()) {
                printLine(name + ": " + event + " (no list box)");
            } else if (!whole || n < 1 || n > static_cast<long>(lists.front()->lines.size())) {
                printLine(name + ": " + event + " (no such line)");
            } else {
                WindowRec* list = lists.front();
                // Answers count from 1 and the list from 0: "select 2" sets current to 1.
                list->current = static_cast<int>(n - 1);
                printLine(name + ": select " + std::to_string(n) + " " + list->lines[n - 1]);
                // The parent hears of the selection only if the list box has the notify style.
                // SetCurSel sends no such message, so a handler may call it without being called
                // again.
                if (list->style & LBS_NOTIFY)
                    send(w, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(list->controlId), LBN_SELCHANGE));
            }
        } else {
            printLine(name + ": \"" + event + "\" is no dialog event");
        }
    }
    // Must come before the return, where the unique_ptr frees the records that the live set, the
    // timers and the bound objects still refer to.
    destroy(w);
    return mResult;
}

// --- CListBox --------------------------------------------------------------------------------
int CListBox::GetCount() const {
    const WindowRec* w = listOf(this);
    return w ? static_cast<int>(w->lines.size()) : LB_ERR;
}

int CListBox::GetCurSel() const {
    const WindowRec* w = listOf(this);
    return w && w->current >= 0 ? w->current : LB_ERR;
}

// Passing -1 clears the selection and still returns LB_ERR, as in Windows, so that value alone
// does not tell a failure. An index out of range leaves the selection as it was.
int CListBox::SetCurSel(int select) {
    WindowRec* w = listOf(this);
    if (w == nullptr) return LB_ERR;
    if (select == -1) {
        w->current = -1;
        return LB_ERR;
    }
    if (select < -1 || select >= static_cast<int>(w->lines.size())) return LB_ERR;
    w->current = select;
    return select;
}

int CListBox::GetTextLen(int index) const {
    const WindowRec* w = listOf(this);
    if (w == nullptr || index < 0 || index >= static_cast<int>(w->lines.size())) return LB_ERR;
    return static_cast<int>(w->lines[index].size());
}

// The buffer must hold GetTextLen(index) + 1 characters, as the terminating zero is copied too;
// the returned length leaves it out.
int CListBox::GetText(int index, char* buffer) const {
    const int n = GetTextLen(index);
    if (n == LB_ERR || buffer == nullptr) return LB_ERR;
    std::memcpy(buffer, listOf(this)->lines[index].c_str(), static_cast<std::size_t>(n) + 1);
    return n;
}

void CListBox::GetText(int index, CString& text) const {
    if (GetTextLen(index) == LB_ERR) text.Empty();
    else text = listOf(this)->lines[index].c_str();
}

int CListBox::AddString(const char* text) {
    WindowRec* w = listOf(this);
    if (w == nullptr) return LB_ERR;
    const std::string line = text ? text : "";
    int index = static_cast<int>(w->lines.size());
    if (w->style & LBS_SORT) {
        // upper_bound puts a line after those equal to it: adding "ARC" to "arc", "Circle" gives
        // index 1. The search relies on the lines already being in compareNoCase order.
        auto it = std::upper_bound(w->lines.begin(), w->lines.end(), line,
                                   [](const std::string& a, const std::string& b) { return compareNoCase(a, b) < 0; });
        index = static_cast<int>(it - w->lines.begin());
    }
    return InsertString(index, text);
}

// Index -1 appends, and an index equal to the count is allowed as well. The position is taken as
// given, whatever the sort style.
int CListBox::InsertString(int index, const char* text) {
    WindowRec* w = listOf(this);
    if (w == nullptr) return LB_ERR;
    const int count = static_cast<int>(w->lines.size());
    if (index == -1) index = count;
    if (index < 0 || index > count) return LB_ERR;
    w->lines.insert(w->lines.begin() + index, text ? text : "");
    // Keeps the same line selected: with current 2, an insertion at 1 makes it 3. With no
    // selection, -1 is below every valid index and stays.
    if (w->current >= index) ++w->current;
    return index;
}

// Returns the number of lines left. A negative argument becomes a huge UINT and fails the range
// check.
int CListBox::DeleteString(UINT index) {
    WindowRec* w = listOf(this);
    if (w == nullptr || index >= w->lines.size()) return LB_ERR;
    const int at = static_cast<int>(index);
    w->lines.erase(w->lines.begin() + at);
    if (w->current == at) w->current = -1;
    else if (w->current > at) --w->current;
    return static_cast<int>(w->lines.size());
}

void CListBox::ResetContent() {
    if (WindowRec* w = listOf(this)) {
        w->lines.clear();
        w->current = -1;
    }
}

// --- CStatic ---------------------------------------------------------------------------------
HBITMAP CStatic::SetBitmap(HBITMAP bitmap) {
    WindowRec* w = lookup(m_hWnd);
    if (w == nullptr || w->kind != Kind::Static) return nullptr;
    if (bitmap != nullptr && !cadhost::internal::isLiveBitmap(bitmap)) {
        cadhost::addStrictFault("CStatic::SetBitmap: the handle is no live bitmap");
        return nullptr;
    }
    HBITMAP previous = w->bitmap;
    // Showing the same bitmap again changes neither the count nor the file.
    if (previous == bitmap) return previous;
    if (previous != nullptr) cadhost::internal::countBitmapShown(previous, -1);
    if (bitmap != nullptr) cadhost::internal::countBitmapShown(bitmap, +1);
    w->bitmap = bitmap;
    writePicture(w, bitmap);
    return previous;
}

HBITMAP CStatic::GetBitmap() const {
    const WindowRec* w = lookup(m_hWnd);
    return w != nullptr && w->kind == Kind::Static ? w->bitmap : nullptr;
}

// --- Template registration -------------------------------------------------------------------
void cadhostRegisterDialogTemplates(HINSTANCE module, const CadhostDialogTemplate* list, int count) {
    if (module == nullptr || list == nullptr) return;
    TemplateBooks& t = templates();
    std::lock_guard lock(t.mutex);
    auto& mine = t.byModule[module];
    for (int i = 0; i < count; ++i) {
        const CadhostDialogTemplate& in = list[i];
        DialogTemplate d;
        d.id = in.id;
        d.language = in.language;
        d.caption = in.caption ? in.caption : "";
        d.style = in.style;
        for (int k = 0; in.controls != nullptr && k < in.controlCount; ++k) {
            const CadhostDialogControl& c = in.controls[k];
            d.controls.push_back({c.id, c.className ? c.className : "", c.text ? c.text : "", c.style, c.x, c.y, c.cx, c.cy});
        }
        mine.push_back(std::move(d));
    }
}

// Dialogs already open are unaffected, since DoModal works from its own copy of the template.
void cadhostUnregisterDialogTemplates(HINSTANCE module) {
    TemplateBooks& t = templates();
    std::lock_guard lock(t.mutex);
    t.byModule.erase(module);
}
