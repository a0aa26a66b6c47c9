/*
 * Searches folders for files matching a pattern on a worker thread and opens finds with the shell.
 * LispOpenFile stores the request in gFindParams and starts FindFilesThread, which walks the
 * drawing folder, the listed folders and, on request, drives, adding paths to gFoundFiles. In mode
 * "A" a call opens the next path, waiting for it if need be; otherwise a dialog polls the list by
 * timer. gFinderLock guards what both threads use and is not recursive, so helpers that take it
 * must not be called while it is held. The worker is joined before the list is cleared.
 */
#include "utilities/filefinder.h"
#include "utilities/filefinder_internal.h"

#include "resources/resource.h"

#include <host/editor.h>
#include <host/runtime.h>

#include <memory>

std::mutex gFinderLock;
CFoundFiles gFoundFiles;
CFindParam gFindParams;
// Stays set after the worker has ended, until StartSearch or StopSearch joins and deletes it;
// gSearchRunning tells whether it still works.
CWinThread* gFindThread = nullptr;
bool gSearchRunning = false;
// Number of the path last asked for, counted from 1; zero after a new pattern.
int gNextFileIndex = 0;

// A worker still running at teardown would use the lock and the list after their destruction.
CSearchStateGuard::~CSearchStateGuard()
{
    StopSearch();
}

// Built after the state above, so destroyed before it.
CSearchStateGuard gSearchStateGuard;

namespace {
using Hold = std::lock_guard<std::mutex>;

const char* const kNotFoundAuto = "!!! File Not Found !!!  ";
const char* const kNotFoundDialog = "!!! File Not Found !!!";
const char* const kWaitingLine = "Waiting...";
// 10 is the length of "Waiting..."; the line grows by a dot per tick up to 20 characters and then
// starts over.
constexpr int kWaitingShortest = 10;
constexpr int kWaitingLongest = 20;
constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollPeriod = 500;
// The longest QUORVEX value taken; a longer one counts as unset.
constexpr DWORD kMaxProductFolder = 254;

// The copy is handed to SearchFolder, which deletes it. The hold is needed because LispOpenFile
// may replace gFindParams while the worker runs.
CFindParam* CopyOfCurrentWithFolder(const CString& folder)
{
    auto* copy = new CFindParam;
    {
        Hold hold(gFinderLock);
        *copy = gFindParams;
    }
    copy->folder = folder;
    return copy;
}

void SetWorkerPriority(int priority)
{
    Hold hold(gFinderLock);
    if (gSearchRunning && gFindThread != nullptr)
        gFindThread->SetThreadPriority(priority);
}

int FoundCount()
{
    Hold hold(gFinderLock);
    return gFoundFiles.Count();
}

CString FoundPath(int number)
{
    Hold hold(gFinderLock);
    return gFoundFiles.At(number);
}

// Waits for a worker outside the lock and releases it.
void JoinAndRelease(CWinThread* worker)
{
    if (worker == nullptr)
        return;
    // The worker takes gFinderLock for its last step, so waiting here with the lock held would
    // never end.
    WaitForSingleObject(worker->m_hThread, INFINITE);
    delete worker;
}

bool ReadStringArgument(const resbuf*& item, CString& value)
{
    if (item == nullptr || item->restype != RTSTR)
        return false;
    value = item->resval.rstring;
    item = item->rbnext;
    return true;
}

// Mode "A" when the wanted path is not there yet: wait for the search with the meter running.
void WaitForNextFile(CString& text)
{
    acedSetStatusBarProgressMeter("Waiting...", 0, 100);
    SetWorkerPriority(THREAD_PRIORITY_NORMAL);
    int position = 1;
    bool running = SearchRunning();
    while (running) {
        acedSetStatusBarProgressMeterPos(position);
        position = (position + 1) % 100;
        Sleep(100);
        // The count and the running state in one hold, so a worker that ends meanwhile has
        // added its last path by then.
        CString path;
        {
            Hold hold(gFinderLock);
            running = gSearchRunning;
            // The loop test sees the running state read just above: with 3 wanted and 2 found it
            // waits another round, or leaves if the worker has ended.
            if (gFoundFiles.Count() < gNextFileIndex)
                continue;
            path = gFoundFiles.At(gNextFileIndex);
            if (running && gFindThread != nullptr)
                gFindThread->SetThreadPriority(THREAD_PRIORITY_IDLE);
        }
        OpenWithShell(path);
        acedSetStatusBarProgressMeterPos(100);
        acedRestoreStatusBar();
        text = "Y";
        return;
    }
    acedSetStatusBarProgressMeterPos(100);
    acedRestoreStatusBar();
    const int count = FoundCount();
    if (count >= gNextFileIndex) {
        // The path came after the last look: it is the one asked for.
        OpenWithShell(FoundPath(gNextFileIndex));
        text = "Y";
    } else if (count >= 1) {
        // The search is over with fewer paths than asked for, so the round begins again: with 3
        // files the fourth call opens the first, and the next one asks for the second. text stays
        // "N".
        gNextFileIndex = 1;
        OpenWithShell(FoundPath(1));
    } else {
        AfxMessageBox(kNotFoundAuto, MB_OK | MB_ICONINFORMATION);
    }
}
}  // namespace

CString GetDrawingFolder()
{
    resbuf value;
    value.rbnext = nullptr;
    if (acedGetVar("DWGPREFIX", &value) != RTNORM || value.restype != RTSTR)
        return CString("C:");
    CString folder(value.resval.rstring);
    acutDelString(value.resval.rstring);
    folder.TrimRight('\\');
    folder.TrimRight('/');
    return folder;
}

CString DirectoryListFile()
{
    char buffer[kMaxProductFolder + 1];
    const DWORD length = GetEnvironmentVariableA("QUORVEX", buffer, sizeof buffer);
    // The call gives the length without the terminator when the value fits, and the size needed
    // when it does not. Zero and too long both end here with an empty name, for which
    // ReadDirectoryList yields no folders.
    if (length == 0 || length > kMaxProductFolder)
        return CString();
    CString folder(buffer, static_cast<int>(length));
    folder.TrimRight(' ');
    folder.TrimRight('\\');
    folder.TrimRight('/');
    return folder + "\\OPENDIR.TQ";
}

std::vector<CString> ReadDirectoryList(const CString& file)
{
    std::vector<CString> folders;
    if (file.IsEmpty())
        return folders;
    CStdioFile list;
    if (!list.Open(file, CFile::modeRead | CFile::typeText))
        return folders;
    CString line;
    while (list.ReadString(line)) {
        line.Trim();
        // An empty folder would turn into a search from the root of the current drive.
        if (!line.IsEmpty())
            folders.push_back(line);
    }
    return folders;
}

CString DriveOfFolder(const CString& folder)
{
    const int slash = folder.Find('\\');
    // C:\Work\A gives C:. A path with no backslash, or one that begins with it as a network path
    // does, gives nothing; a bare C: was already searched from its root as the drawing folder.
    if (slash <= 0)
        return CString();
    return folder.Left(slash);
}

int SearchFolder(CFindParam* parameters)
{
    // Takes ownership, so that the record is freed on the early return as well.
    std::unique_ptr<CFindParam> record(parameters);
    {
        // Looked at once per folder: after a stop the folder in hand is finished, and those still
        // to come return at once.
        Hold hold(gFinderLock);
        if (gFindParams.stop)
            return -1;
    }
    CFileFind find;
    BOOL more = find.FindFile(record->folder + "\\" + record->pattern);
    while (more) {
        // FindNextFile tells whether another entry follows, and loads the present one even when it
        // returns FALSE; hence it comes before the entry is used.
        more = find.FindNextFile();
        // "*" matches the folder's own entries too; they name no drawing.
        if (find.IsDots())
            continue;
        const CString path = find.GetFilePath();
        Hold hold(gFinderLock);
        gFoundFiles.Add(path);
    }
    find.Close();
    // A second pass, since a pattern such as *.dwg would not match the folders below. A folder's
    // own files thus come before those deeper down.
    more = find.FindFile(record->folder + "\\*.*");
    while (more) {
        more = find.FindNextFile();
        // A link may lead back to an ancestor: following it would walk the tree again and again.
        if (!find.IsDirectory() || find.IsDots() || find.MatchesMask(FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        auto* below = new CFindParam(*record);
        below->folder = find.GetFilePath();
        SearchFolder(below);
    }
    return 1;
}

UINT FindFilesThread(LPVOID parameters)
{
    auto* record = static_cast<CFindParam*>(parameters);
    // SearchFolder deletes the record, and the drive step needs its folder afterwards.
    const CString drawingFolder = record->folder;
    SearchFolder(record);

    for (const CString& folder : ReadDirectoryList(DirectoryListFile()))
        SearchFolder(CopyOfCurrentWithFolder(folder));

    bool wholeDrive = false;
    bool allDrives = false;
    {
        // Read now and not at the start: a call that changed the switches meanwhile has its effect
        // on this search.
        Hold hold(gFinderLock);
        wholeDrive = gFindParams.wholeDrive == "Y";
    }
    if (wholeDrive) {
        const CString drive = DriveOfFolder(drawingFolder);
        if (!drive.IsEmpty())
            SearchFolder(CopyOfCurrentWithFolder(drive));
    }
    {
        Hold hold(gFinderLock);
        allDrives = gFindParams.allDrives == "Y";
    }
    if (allDrives) {
        for (char letter = 'C'; letter <= 'Z'; ++letter)
            SearchFolder(CopyOfCurrentWithFolder(CString(letter) + ":"));
    }

    // The last step: readers that see the flag down take the list as final.
    Hold hold(gFinderLock);
    gSearchRunning = false;
    return 1;
}

void OpenWithShell(const CString& path)
{
    ShellExecuteA(acedGetAcadDwgView()->GetSafeHwnd(), "open", path, nullptr, nullptr, SW_SHOW);
}

bool SearchRunning()
{
    Hold hold(gFinderLock);
    return gSearchRunning;
}

void StartSearch()
{
    CWinThread* ended = nullptr;
    {
        Hold hold(gFinderLock);
        if (gSearchRunning)
            return;
        // An earlier worker has ended by itself, but its thread object is still to be released.
        ended = gFindThread;
        gFindThread = nullptr;
    }
    JoinAndRelease(ended);

    auto* record = new CFindParam;
    {
        Hold hold(gFinderLock);
        *record = gFindParams;
    }
    // Suspended, so that the worker is registered as running before it can end.
    CWinThread* worker = AfxBeginThread(FindFilesThread, record, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (worker == nullptr) {
        delete record;
        return;
    }
    // With auto-delete the thread object would vanish at its end while gFindThread still points to
    // it. This must be set before the thread runs.
    worker->m_bAutoDelete = FALSE;
    {
        Hold hold(gFinderLock);
        gFindThread = worker;
        gSearchRunning = true;
    }
    worker->ResumeThread();
}

void StopSearch()
{
    CWinThread* worker = nullptr;
    {
        Hold hold(gFinderLock);
        worker = gFindThread;
        if (worker == nullptr)
            return;
        gFindParams.stop = true;
    }
    JoinAndRelease(worker);
    Hold hold(gFinderLock);
    gFindThread = nullptr;
    gSearchRunning = false;
    // Lowered after the join; before it, the worker could miss the signal and walk on.
    gFindParams.stop = false;
}

void StopFileSearch()
{
    StopSearch();
}

void LispOpenFile(const resbuf* args, CString& text)
{
    text = "N";
    CFindParam record;
    const resbuf* item = args;
    if (!ReadStringArgument(item, record.pattern) || !ReadStringArgument(item, record.mode) ||
        !ReadStringArgument(item, record.wholeDrive) || !ReadStringArgument(item, record.allDrives)) {
        acutPrintf("\nParam(ads_name) error!");
        return;
    }
    record.mode.MakeUpper();
    record.wholeDrive.MakeUpper();
    record.allDrives.MakeUpper();
    record.folder = GetDrawingFolder();

    CFindParam previous;
    {
        Hold hold(gFinderLock);
        previous = gFindParams;
    }
    if (record.pattern != previous.pattern) {
        // The old search must be over before the list is cleared, or its late finds land in the
        // new list.
        StopSearch();
        Hold hold(gFinderLock);
        gFoundFiles.Clear();
        gNextFileIndex = 0;
    } else if (record == previous) {
        StopSearch();
    }
    {
        Hold hold(gFinderLock);
        gFindParams = record;
    }
    StartSearch();
    int wanted = 0;
    {
        Hold hold(gFinderLock);
        // The same pattern counts on, so repeated calls ask for the second path, then the third; a
        // new pattern starts at 1.
        wanted = ++gNextFileIndex;
    }

    if (record.mode != "A") {
        CSearchDwgDlg dialog;
        dialog.DoModal();
        StopSearch();
        acedRestoreStatusBar();
        // Here "Y" says that something was found, not that a file was opened.
        if (FoundCount() >= 1)
            text = "Y";
        return;
    }
    if (FoundCount() >= wanted) {
        SetWorkerPriority(THREAD_PRIORITY_IDLE);
        OpenWithShell(FoundPath(wanted));
        text = "Y";
        return;
    }
    WaitForNextFile(text);
}

// ---------------------------------------------------------------------------------------------
// The finder dialog.

namespace {
bool IsWaitingLine(const CString& line)
{
    return line.Left(kWaitingShortest) == kWaitingLine;
}
}  // namespace

BEGIN_MESSAGE_MAP(CSearchDwgDlg, CDialog)
ON_WM_TIMER()
ON_LBN_SELCHANGE(IDC_FILE_LIST, &CSearchDwgDlg::OnSelchangeFileList)
END_MESSAGE_MAP()

CSearchDwgDlg::CSearchDwgDlg()
    : CDialog(IDD_SEARCH_DWG), mResourceOverride(cadhostModuleHandleFromAddress(kModuleDialogTemplates))
{
}

CSearchDwgDlg::~CSearchDwgDlg()
{
    // The picture control does not own the bitmap given to it.
    if (mShownBitmap != nullptr)
        DeleteObject(mShownBitmap);
}

void CSearchDwgDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_PREVIEW, mPreview);
    DDX_Control(dx, IDC_FILE_LIST, mFileList);
}

BOOL CSearchDwgDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (SearchRunning()) {
        mFileList.AddString(kWaitingLine);
        SetWorkerPriority(THREAD_PRIORITY_NORMAL);
    }
    mTimer = SetTimer(kPollTimer, kPollPeriod);
    return TRUE;
}

void CSearchDwgDlg::OnTimer(UINT_PTR idEvent)
{
    CDialog::OnTimer(idEvent);
    UpdateData(TRUE);
    const int lines = mFileList.GetCount();
    CString waiting;
    if (lines > 0)
        mFileList.GetText(lines - 1, waiting);
    const bool waitingShown = lines > 0 && IsWaitingLine(waiting);
    // The list box itself records how far the paths were taken: with 3 paths and the waiting line,
    // lines is 4, listed is 3 and path number 4 comes next.
    const int listed = waitingShown ? lines - 1 : lines;

    // The new paths and the running state in one hold: a worker that has ended has added all
    // its paths by then, so none is left out when the timer stops.
    std::vector<CString> fresh;
    bool running = false;
    {
        Hold hold(gFinderLock);
        for (int number = listed + 1; number <= gFoundFiles.Count(); ++number)
            fresh.push_back(gFoundFiles.At(number));
        running = gSearchRunning;
    }
    // New paths go in before the waiting line, which stays last; -1 appends.
    for (std::size_t k = 0; k < fresh.size(); ++k)
        mFileList.InsertString(waitingShown ? listed + static_cast<int>(k) : -1, fresh[k]);

    if (running) {
        if (!waitingShown)
            waiting = kWaitingLine;
        else if (waiting.GetLength() >= kWaitingLongest)
            waiting = waiting.Left(kWaitingShortest);
        else
            waiting += '.';
        if (waitingShown)
            mFileList.DeleteString(static_cast<UINT>(mFileList.GetCount() - 1));
        mFileList.AddString(waiting);
    } else {
        if (waitingShown)
            mFileList.DeleteString(static_cast<UINT>(mFileList.GetCount() - 1));
        // This tick has taken the last paths, so no other is needed.
        KillTimer(mTimer);
        if (mFileList.GetCount() == 0) {
            AfxMessageBox(kNotFoundDialog, MB_OK | MB_ICONINFORMATION);
            OnCancel();
        }
    }
    UpdateData(FALSE);
}

void CSearchDwgDlg::OnSelchangeFileList()
{
    const int line = mFileList.GetCurSel();
    if (line == LB_ERR)
        return;
    CString path;
    mFileList.GetText(line, path);
    HBITMAP bitmap = nullptr;
    HPALETTE palette = nullptr;
    if (!acdbGetPreviewBitmapFromDwg(path, &bitmap, &palette))
        return;
    // SetBitmap hands back the bitmap shown until now, which is deleted here; the new one is kept
    // for the destructor.
    const HBITMAP replaced = mPreview.SetBitmap(bitmap);
    mShownBitmap = bitmap;
    if (replaced != nullptr)
        DeleteObject(replaced);
    if (palette != nullptr)
        DeleteObject(palette);
}

void CSearchDwgDlg::OnOK()
{
    UpdateData(TRUE);
    // Read before the dialog closes: afterwards the list is gone.
    CString chosen;
    const int line = mFileList.GetCurSel();
    if (line != LB_ERR)
        mFileList.GetText(line, chosen);
    // The waiting line names no file.
    if (line != LB_ERR && line == mFileList.GetCount() - 1 && IsWaitingLine(chosen))
        chosen.Empty();
    // This runs inside DoModal, so the file is opened before LispOpenFile stops the search.
    EndDialog(IDOK);
    SetWorkerPriority(THREAD_PRIORITY_IDLE);
    if (!chosen.IsEmpty())
        OpenWithShell(chosen);
}

void CSearchDwgDlg::OnCancel()
{
    EndDialog(IDCANCEL);
    SetWorkerPriority(THREAD_PRIORITY_IDLE);
}
