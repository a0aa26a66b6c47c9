// CStdioFile over a C stream: text mode reads CR LF or LF line ends and writes CR LF.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "host/mfc.h"
#include "host/winreg.h"

struct CStdioFile::Impl {
    std::FILE* file = nullptr;
    bool text = true;
    bool writable = false;
    // The name as the caller spelled it, not the native path; Close leaves it in place, so
    // GetFilePath still answers afterwards.
    std::string path;
};

CStdioFile::CStdioFile() : mImpl(new Impl) {}
CStdioFile::~CStdioFile() {
    Close();
    delete mImpl;
}

namespace {
// Reports a failure both ways: in the optional exception object and through the last error.
void fail(CFileException* error, int cause, LONG osError, const char* name) {
    if (error != nullptr) {
        error->m_cause = cause;
        error->m_lOsError = osError;
        error->m_strFileName = name != nullptr ? name : "";
    }
    SetLastError(static_cast<DWORD>(osError));
}
}  // namespace

BOOL CStdioFile::Open(const char* fileName, UINT openFlags, CFileException* error) {
    // Closing first means a failed Open leaves the object closed, not on its previous file.
    Close();
    std::string native;
    if (fileName == nullptr || *fileName == '\0' || !cadhost::nativePath(fileName, native)) {
        fail(error, CFileException::badPath, ERROR_PATH_NOT_FOUND, fileName);
        return FALSE;
    }
    std::error_code ec;
    // Checked up front because a POSIX open for reading succeeds on a folder.
    if (std::filesystem::is_directory(native, ec)) {
        fail(error, CFileException::accessDenied, ERROR_ACCESS_DENIED, fileName);
        return FALSE;
    }
    int flags = 0;
    const char* mode = "rb";
    // The low two bits hold the access mode; the other flags are tested one by one.
    switch (openFlags & 3) {
    case modeWrite: flags = O_WRONLY; mode = "wb"; break;   // fdopen does not truncate
    case modeReadWrite: flags = O_RDWR; mode = "r+b"; break;
    default: flags = O_RDONLY; break;
    }
    // modeCreate empties an existing file unless modeNoTruncate is given too; without modeCreate
    // the file must exist and keeps its content.
    if ((openFlags & modeCreate) != 0) flags |= O_CREAT | ((openFlags & modeNoTruncate) != 0 ? 0 : O_TRUNC);
    const int fd = ::open(native.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Saved at once, since the folder check below may change errno.
        const int e = errno;
        if (e == ENOENT) {
            // ENOENT covers a missing file and a missing folder alike, so the parent decides which
            // error is given. An empty parent means the current folder.
            const auto parent = std::filesystem::path(native).parent_path();
            const bool folderThere = parent.empty() || std::filesystem::is_directory(parent, ec);
            fail(error, folderThere ? CFileException::fileNotFound : CFileException::badPath,
                 folderThere ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND, fileName);
        } else if (e == EACCES || e == EPERM || e == EROFS) {
            fail(error, CFileException::accessDenied, ERROR_ACCESS_DENIED, fileName);
        } else {
            fail(error, CFileException::genericException, ERROR_ACCESS_DENIED, fileName);
        }
        return FALSE;
    }
    std::FILE* file = ::fdopen(fd, mode);
    // A failed fdopen does not take over the descriptor, so it is closed by hand.
    if (file == nullptr) {
        ::close(fd);
        fail(error, CFileException::genericException, ERROR_ACCESS_DENIED, fileName);
        return FALSE;
    }
    mImpl->file = file;
    mImpl->text = (openFlags & typeBinary) == 0;
    mImpl->writable = (openFlags & 3) != modeRead;
    mImpl->path = fileName;
    if (error != nullptr) *error = CFileException{};
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

void CStdioFile::Close() {
    if (mImpl->file != nullptr) std::fclose(mImpl->file);
    mImpl->file = nullptr;
    mImpl->writable = false;
}

BOOL CStdioFile::IsOpen() const { return mImpl->file != nullptr ? TRUE : FALSE; }

// Reads a line of any length and drops its newline. FALSE means that no byte was left: a blank
// line gives TRUE with an empty string, and a last line without a newline is still returned.
BOOL CStdioFile::ReadString(CString& line) {
    line.Empty();
    if (mImpl->file == nullptr) return FALSE;
    std::string text;
    bool any = false;
    int c;
    while ((c = std::fgetc(mImpl->file)) != EOF) {
        any = true;
        if (c == '\n') break;
        text += static_cast<char>(c);
    }
    if (!any) return FALSE;
    // Drops a CR that stands right before the LF; one at the end of the file is kept, as in binary
    // mode.
    if (c == '\n' && mImpl->text && !text.empty() && text.back() == '\r') text.pop_back();
    line = CString(text);
    return TRUE;
}

// Works like fgets: the newline stays in the buffer and at most max - 1 characters are read. With
// max 4, "abcdef" comes back as "abc", then "def".
char* CStdioFile::ReadString(char* buffer, UINT max) {
    if (mImpl->file == nullptr || buffer == nullptr || max == 0) return nullptr;
    UINT n = 0;
    int c = EOF;
    // Room is tested before reading, so no character is taken from the stream and lost when the
    // buffer is full.
    while (n + 1 < max && (c = std::fgetc(mImpl->file)) != EOF) {
        if (c == '\r' && mImpl->text) {
            // CR LF becomes one LF. After a lone CR the next character is pushed back and read
            // again.
            const int after = std::fgetc(mImpl->file);
            if (after == '\n') c = '\n';
            else if (after != EOF) std::ungetc(after, mImpl->file);
        }
        buffer[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[n] = '\0';
    return n == 0 ? nullptr : buffer;
}

void CStdioFile::WriteString(const char* text) {
    if (mImpl->file == nullptr || !mImpl->writable || text == nullptr) return;
    for (const char* p = text; *p != '\0'; ++p) {
        // In text mode "a\nb" is written as four bytes: a, CR, LF, b.
        if (*p == '\n' && mImpl->text) std::fputc('\r', mImpl->file);
        std::fputc(*p, mImpl->file);
    }
}

ULONGLONG CStdioFile::GetLength() const {
    if (mImpl->file == nullptr) return 0;
    // Flushed first, so bytes still in the stream's buffer count in the size that fstat reports.
    std::fflush(mImpl->file);
    struct stat st {};
    if (::fstat(::fileno(mImpl->file), &st) != 0) return 0;
    return static_cast<ULONGLONG>(st.st_size);
}

CString CStdioFile::GetFilePath() const { return CString(mImpl->path); }
