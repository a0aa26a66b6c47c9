// The drawing-file finder's search record, its shared state and the steps of the walk, for the
// finder's own code and its tests.
#pragma once

#include <host/mfc.h>

#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

// The parameters of one search. Equal when every field is equal, strings byte for byte.
struct CFindParam {
    CString mode;        // upper-cased; "A" opens the next found file, anything else the dialog
    CString pattern;     // file-name pattern as given
    CString wholeDrive;  // upper-cased; "Y" adds the drawing's drive
    CString allDrives;   // upper-cased; "Y" adds C: to Z:
    CString folder;      // the folder one step walks; in a call's record, the drawing folder
    bool stop = false;   // asks a running search to end

    friend bool operator==(const CFindParam& a, const CFindParam& b)
    {
        return a.stop == b.stop && a.allDrives == b.allDrives && a.pattern == b.pattern &&
               a.wholeDrive == b.wholeDrive && a.mode == b.mode && a.folder == b.folder;
    }
};

// The paths found, in the order found, each once (exact comparison). The set beside the list
// keeps the duplicate test constant-time however many paths there are.
class CFoundFiles {
public:
    // False when the path is already listed.
    bool Add(const CString& path)
    {
        if (!mIndex.insert(path.str()).second)
            return false;
        mPaths.push_back(path);
        return true;
    }
    void Clear()
    {
        mPaths.clear();
        mIndex.clear();
    }
    int Count() const { return static_cast<int>(mPaths.size()); }
    // 1-based, as the next-file index counts.
    const CString& At(int number) const { return mPaths[static_cast<std::size_t>(number - 1)]; }
    const std::vector<CString>& Paths() const { return mPaths; }

private:
    std::vector<CString> mPaths;
    std::unordered_set<std::string> mIndex;
};

class CWinThread;

// Everything below is shared by the main thread and the worker and is touched only under
// gFinderLock. The lock is never held while waiting for the worker, sleeping or showing a window.
extern std::mutex gFinderLock;
extern CFoundFiles gFoundFiles;
extern CFindParam gFindParams;
// The worker, from its start until a stop or the observed end of the search released it.
extern CWinThread* gFindThread;
// Set by the starter before the worker runs, cleared by the worker when its walk is done.
extern bool gSearchRunning;
// 1-based index of the file the next mode "A" call opens; 0 at load. The main thread's alone.
extern int gNextFileIndex;

// Stops and releases the worker when the module's search state goes, whatever stage the search
// is in: the worker must not run on after the code it runs is gone. The module has one, built
// after the state.
class CSearchStateGuard {
public:
    CSearchStateGuard() = default;
    ~CSearchStateGuard();
    CSearchStateGuard(const CSearchStateGuard&) = delete;
    CSearchStateGuard& operator=(const CSearchStateGuard&) = delete;
};

// DWGPREFIX without its trailing "\" and then "/" characters; "C:" when it cannot be read.
CString GetDrawingFolder();
// OPENDIR.TQ in the folder that QUORVEX names; empty when QUORVEX is unset or too long.
CString DirectoryListFile();
// The trimmed non-empty lines of the directory-list file, in order; none when it cannot be read.
std::vector<CString> ReadDirectoryList(const CString& file);
// The drive of a drawing folder ("C:" of "C:\A\B"); empty when it has none.
CString DriveOfFolder(const CString& folder);

// The worker procedure: owns the record it is started with (a CFindParam made with new).
UINT FindFilesThread(LPVOID parameters);
// Walks one folder tree, depth first; owns and deletes `parameters`. -1 when asked to stop.
int SearchFolder(CFindParam* parameters);
void OpenWithShell(const CString& path);

// Starts the worker on a copy of gFindParams unless a search runs; releases a worker whose end
// was not yet observed.
void StartSearch();
// Sets the stop flag, waits for the worker outside the lock, releases it and clears the flag.
void StopSearch();
bool SearchRunning();

// The finder dialog: the found paths as they come in, with the waiting line last while the
// search runs, and a preview of the selected drawing. The module's resources are current while
// it lives.
class CSearchDwgDlg : public CDialog {
public:
    CSearchDwgDlg();
    ~CSearchDwgDlg() override;
    CSearchDwgDlg(const CSearchDwgDlg&) = delete;
    CSearchDwgDlg& operator=(const CSearchDwgDlg&) = delete;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnTimer(UINT_PTR idEvent);
    afx_msg void OnSelchangeFileList();
    DECLARE_MESSAGE_MAP()

private:
    CAcModuleResourceOverride mResourceOverride;
    CStatic mPreview;
    CListBox mFileList;
    UINT_PTR mTimer = 0;
    // The bitmap the picture shows: the picture does not own it.
    HBITMAP mShownBitmap = nullptr;
};
