// CFileFind over std::filesystem: one folder's entries matching a name pattern, sorted by name.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "host/mfc.h"
#include "host/winreg.h"
#include "win/win_internal.h"

namespace {
// A snapshot taken while FindFile runs; the getters read it later without going back to the disk.
struct Entry {
    std::string name;
    DWORD attributes = 0;
    ULONGLONG length = 0;
};

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// `*` any run, `?` any one char, without regard to case (ASCII).
bool globMatch(const char* s, const char* p) {
    while (*p != '\0') {
        // Neighbouring stars count as one, and a star that ends the pattern takes whatever text is
        // left.
        if (*p == '*') {
            while (*p == '*') ++p;
            if (*p == '\0') return true;
            // Tries the rest of the pattern at each position of the text, the terminator included,
            // so a star can stand for nothing: `a*b` matches "ab".
            for (const char* t = s;; ++t) {
                if (globMatch(t, p)) return true;
                if (*t == '\0') return false;
            }
        }
        if (*s == '\0') return false;
        if (*p != '?' && lower(*p) != lower(*s)) return false;
        ++p;
        ++s;
    }
    // Pattern and text must end together: pattern `a` does not match "ab".
    return *s == '\0';
}

// As the platform matches: a trailing ".*" also matches a name without extension, so "*.*"
// matches every name.
bool nameMatches(const std::string& name, const std::string& pattern) {
    if (globMatch(name.c_str(), pattern.c_str())) return true;
    // "README" fails `read*.*` as written because it has no dot; with the last two characters cut,
    // `read*` matches it.
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
        name.find('.') == std::string::npos)
        return globMatch(name.c_str(), pattern.substr(0, pattern.size() - 2).c_str());
    return false;
}

// lstat looks at the link itself and stat at what it points to. A link to a folder thus gets both
// the reparse and directory bits, while a broken link gets the reparse bit alone and length 0.
Entry describe(const std::string& native, const std::string& name) {
    Entry e;
    e.name = name;
    struct stat link {};
    struct stat target {};
    const bool linked = ::lstat(native.c_str(), &link) == 0;
    const bool resolved = ::stat(native.c_str(), &target) == 0;
    if (linked && S_ISLNK(link.st_mode)) e.attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    if (resolved && S_ISDIR(target.st_mode)) {
        e.attributes |= FILE_ATTRIBUTE_DIRECTORY;
    } else if (resolved) {
        e.attributes |= FILE_ATTRIBUTE_ARCHIVE;
        e.length = static_cast<ULONGLONG>(target.st_size);
    }
    // Looks at the owner's write bit, for folders too; whether this process may write is not
    // asked.
    if (resolved && (target.st_mode & S_IWUSR) == 0) e.attributes |= FILE_ATTRIBUTE_READONLY;
    // Reached when stat failed and the name is no link, for example an entry removed after it was
    // listed.
    if (e.attributes == 0) e.attributes = FILE_ATTRIBUTE_NORMAL;
    return e;
}
}  // namespace

struct CFileFind::Impl {
    std::string root;   // host form, ending in its separator
    std::vector<Entry> entries;
    std::size_t next = 0;
    // Points into entries, so that vector must not change while this is set; null until
    // FindNextFile has moved to an entry.
    const Entry* current = nullptr;
    bool open = false;
};

CFileFind::CFileFind() : mImpl(new Impl) {}
CFileFind::~CFileFind() { delete mImpl; }

void CFileFind::Close() { *mImpl = Impl{}; }

// Reads the whole folder at once, so later changes on disk do not show. No entry is current
// afterwards: call FindNextFile before the getters. Results are stored at the very end, so a
// failed search leaves the object closed.
BOOL CFileFind::FindFile(const char* name, DWORD) {
    Close();
    const std::string searchPath = cadhost::internal::hostFormPath(name != nullptr ? name : "*.*");
    // A searchPath of `dwg\*.dxf` gives folder `dwg\` and pattern `*.dxf`. Without a separator the
    // folder stays empty, "." is searched and GetFilePath returns bare names.
    const std::size_t cut = searchPath.find_last_of("\\/");
    const std::string folder = cut == std::string::npos ? std::string() : searchPath.substr(0, cut + 1);
    const std::string pattern = cut == std::string::npos ? searchPath : searchPath.substr(cut + 1);
    if (pattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    std::string native;
    std::error_code ec;
    if (!cadhost::nativePath(folder.empty() ? "." : folder, native) ||
        !std::filesystem::is_directory(native, ec)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    std::vector<Entry> found;
    std::filesystem::directory_iterator it(native, ec), end;
    if (ec) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    for (; it != end; it.increment(ec)) {
        // An error midway ends the listing but keeps the entries found so far.
        if (ec) break;
        const std::string entryName = it->path().filename().string();
        if (nameMatches(entryName, pattern)) found.push_back(describe(it->path().string(), entryName));
    }
    // Directory order is unspecified, so sorting makes results repeatable. Bytes are compared: "B"
    // comes before "a".
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    // The platform reports "." and ".." first in every folder but a drive's root.
    const bool driveRoot = cadhost::isDrivePath(folder) && folder.size() <= 3;
    const bool fsRoot = !cadhost::isDrivePath(folder) && std::filesystem::weakly_canonical(native, ec) == "/";
    // The dot entries must match the pattern too: `*.*` takes both, `*.dxf` neither.
    if (!driveRoot && !fsRoot) {
        std::vector<Entry> dots;
        for (const char* d : {".", ".."})
            if (nameMatches(d, pattern)) dots.push_back({d, FILE_ATTRIBUTE_DIRECTORY, 0});
        // Inserted after the sort, because a name such as "!a" would otherwise come before them.
        found.insert(found.begin(), dots.begin(), dots.end());
    }
    if (found.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    mImpl->root = folder;
    mImpl->entries = std::move(found);
    mImpl->open = true;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// The result tells whether more entries follow, not whether this call found one. With two entries
// the calls return TRUE, then FALSE with the second entry current; a third call clears current and
// sets ERROR_NO_MORE_FILES.
BOOL CFileFind::FindNextFile() {
    if (!mImpl->open || mImpl->next >= mImpl->entries.size()) {
        mImpl->current = nullptr;
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    const Entry& e = mImpl->entries[mImpl->next];
    // May block here on a test hold. It runs before current moves, so the getters still show the
    // previous entry meanwhile.
    cadhost::internal::beforeFileFindEntry(mImpl->root + e.name, e.name);
    mImpl->current = &e;
    ++mImpl->next;
    return mImpl->next < mImpl->entries.size();
}

CString CFileFind::GetFilePath() const {
    return mImpl->current ? CString(mImpl->root + mImpl->current->name) : CString();
}
CString CFileFind::GetFileName() const { return mImpl->current ? CString(mImpl->current->name) : CString(); }
CString CFileFind::GetFileTitle() const {
    if (!mImpl->current) return {};
    const std::string& n = mImpl->current->name;
    const std::size_t dot = n.rfind('.');
    // Cuts at the last dot, so "a.b.dwg" gives "a.b"; a name whose one dot comes first, such as
    // ".profile", stays whole.
    return CString(dot == std::string::npos || dot == 0 ? n : n.substr(0, dot));
}
CString CFileFind::GetRoot() const { return mImpl->current ? CString(mImpl->root) : CString(); }
ULONGLONG CFileFind::GetLength() const { return mImpl->current ? mImpl->current->length : 0; }
DWORD CFileFind::GetAttributes() const { return mImpl->current ? mImpl->current->attributes : 0; }
// One shared bit is enough. With no current entry the attributes are 0 and the answer is FALSE.
BOOL CFileFind::MatchesMask(DWORD mask) const { return (GetAttributes() & mask) != 0 ? TRUE : FALSE; }
BOOL CFileFind::IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
BOOL CFileFind::IsDots() const {
    return mImpl->current && IsDirectory() && (mImpl->current->name == "." || mImpl->current->name == "..");
}
BOOL CFileFind::IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
BOOL CFileFind::IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
BOOL CFileFind::IsArchived() const { return MatchesMask(FILE_ATTRIBUTE_ARCHIVE); }
