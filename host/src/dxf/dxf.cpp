// Drawing files: read whole, parse and check, then build; write beside the target and rename.
#include "host/dxf.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <filesystem>

#include "dxf/bridge.h"
#include "dxf/records.h"
#include "dxf/tags.h"

namespace cadhost {

std::string DxfError::text() const {
    std::string s = "cadhost: ";
    s += file;
    if (line > 0) s.append(":").append(std::to_string(line));
    s.append(": ").append(message);
    return s;
}

namespace {

// Parses, checks and builds. `release`, when given, frees the text `data` lies in: it is
// called once the records hold everything, so the file's bytes are not kept beside the
// database being built. `options` may tell the file's owner what the parser has read.
bool load(std::string_view data, const std::function<void()>& release, const dxf::ParseOptions& options,
          const std::string& name, AcDbDatabase& db, DxfError& err) {
    err = DxfError{name, 0, "", ""};
    dxf::Drawing drawing;
    try {
        drawing = dxf::parseDrawing(data, options);
        dxf::checkDrawing(drawing);
    } catch (const dxf::ParseFailure& f) {
        err.line = f.line;
        err.message = f.message;
        return false;
    }
    if (release) release();
    for (const auto& [type, count] : drawing.dropped) {
        if (!err.dropped.empty()) err.dropped += ", ";
        err.dropped += std::to_string(count) + " " + type;
    }
    dxf::buildDatabase(drawing, db);
    db.setFilename(name);
    return true;
}

// The file's text. A regular file is mapped read-only; the parser reads it once from start to
// end, so the pages it has passed are dropped as it goes (they would read back from the file if
// touched again) and the text never sits whole in memory beside the records. Anything else (a
// pipe, a device, an empty file) is read into memory.
class FileText {
public:
    ~FileText() { release(); }
    // False with errno set when the file cannot be opened or read.
    bool open(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (p != MAP_FAILED) {
                mMapped = static_cast<const char*>(p);
                mSize = static_cast<std::size_t>(st.st_size);
                ::madvise(p, mSize, MADV_SEQUENTIAL);
                ::close(fd);
                return true;
            }
        }
        char buf[1 << 16];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n == 0) break;
            if (n < 0) {
                if (errno == EINTR) continue;
                const int e = errno;
                ::close(fd);
                errno = e;
                return false;
            }
            mRead.append(buf, static_cast<std::size_t>(n));
        }
        ::close(fd);
        return true;
    }
    std::string_view view() const { return mMapped ? std::string_view(mMapped, mSize) : std::string_view(mRead); }
    bool mapped() const { return mMapped != nullptr; }
    // Pages wholly before `consumed`, less a little the reader may still look at, are dropped.
    void consumed(std::size_t consumed) {
        static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        if (mMapped == nullptr || consumed <= kBehind) return;
        const std::size_t upTo = (consumed - kBehind) / page * page;
        if (upTo > mDropped) ::madvise(const_cast<char*>(mMapped), upTo, MADV_DONTNEED);
        mDropped = std::max(mDropped, upTo);
    }
    void release() {
        if (mMapped != nullptr) ::munmap(const_cast<char*>(mMapped), mSize);
        mMapped = nullptr;
        std::string().swap(mRead);
    }

private:
    static constexpr std::size_t kBehind = 1 << 16;
    const char* mMapped = nullptr;
    std::size_t mSize = 0;
    std::size_t mDropped = 0;
    std::string mRead;
};

}  // namespace

bool loadDxfFromMemory(std::string_view data, const std::string& name, AcDbDatabase& db, DxfError& err) {
    return load(data, nullptr, {}, name, db, err);
}

bool loadDxf(const std::string& path, AcDbDatabase& db, DxfError& err) {
    // A folder opens as a stream that reads nothing; it is not an empty drawing.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        err = DxfError{path, 0, "cannot open the drawing: it is a folder", ""};
        return false;
    }
    FileText text;
    if (!text.open(path)) {
        err = DxfError{path, 0, std::string("cannot open the drawing: ") + std::strerror(errno), ""};
        return false;
    }
    dxf::ParseOptions options;
    if (text.mapped()) options.consumed = [&](std::size_t n) { text.consumed(n); };
    return load(text.view(), [&] { text.release(); }, options, path, db, err);
}

std::string dxfText(const AcDbDatabase& db, DxfVersion version, int precision, std::string* notWritten) {
    dxf::WriteOptions options;
    options.format = version == DxfVersion::R12 ? dxf::Format::R12 : dxf::Format::R2000;
    options.precision = precision;
    std::string missing;
    std::string text = dxf::writeDrawing(dxf::readDatabase(db), options, &missing);
    if (notWritten) *notWritten = missing.empty() ? std::string() : "not written to R12: " + missing;
    return text;
}

namespace {

// Writes all of `data` to `fd`; false with errno set when it cannot.
bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

bool saveDxf(const AcDbDatabase& db, const std::string& path, DxfVersion version, std::string& err, int precision) {
    dxf::WriteOptions options;
    options.format = version == DxfVersion::R12 ? dxf::Format::R12 : dxf::Format::R2000;
    options.precision = precision;
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        err = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    auto fail = [&](const std::string& what) {
        err = what + path + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    };
    // The text goes to the file a piece at a time; only text outside ASCII, whose code page
    // depends on all of it, is made whole.
    std::string missing;
    int writeError = 0;
    const dxf::Drawing drawing = dxf::readDatabase(db);
    const bool streamed = dxf::streamDrawing(drawing, options, [&](std::string_view piece) {
        if (writeError == 0 && !writeAll(fd, piece)) writeError = errno;
    }, &missing);
    if (writeError != 0) {
        errno = writeError;
        return fail("cannot write ");
    }
    if (!streamed) {
        if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) return fail("cannot write ");
        missing.clear();
        if (!writeAll(fd, dxf::writeDrawing(drawing, options, &missing))) return fail("cannot write ");
    }
    if (::fsync(fd) != 0) return fail("cannot write ");
    if (::close(fd) != 0) {
        err = "cannot write " + path + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        err = "cannot replace " + path + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    err = missing.empty() ? std::string() : "not written to R12: " + missing;
    return true;
}

}  // namespace cadhost

Acad::ErrorStatus acdbDxfOutAsR12(AcDbDatabase* db, const char* fileName, int precision) {
    if (db == nullptr || fileName == nullptr) return Acad::eInvalidInput;
    std::string err;
    return cadhost::saveDxf(*db, fileName, cadhost::DxfVersion::R12, err, precision) ? Acad::eOk : Acad::eFilerError;
}
