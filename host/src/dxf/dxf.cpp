// Drawing files: read whole, parse and check, then build; write beside the target and rename.
#include "host/dxf.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dxf/bridge.h"
#include "dxf/records.h"
#include "dxf/tags.h"

namespace cadhost {

std::string DxfError::text() const {
    std::string s = "cadhost: " + file;
    if (line > 0) s += ":" + std::to_string(line);
    return s + ": " + message;
}

namespace {

// Parses, checks and builds. `text`, when given, is the buffer `data` lies in: it is freed once
// the records hold everything, so the file's bytes are not kept beside the database being built.
bool load(std::string_view data, std::string* text, const std::string& name, AcDbDatabase& db, DxfError& err) {
    err = DxfError{name, 0, "", ""};
    dxf::Drawing drawing;
    try {
        drawing = dxf::parseDrawing(data);
        dxf::checkDrawing(drawing);
    } catch (const dxf::ParseFailure& f) {
        err.line = f.line;
        err.message = f.message;
        return false;
    }
    if (text != nullptr) std::string().swap(*text);
    for (const auto& [type, count] : drawing.dropped) {
        if (!err.dropped.empty()) err.dropped += ", ";
        err.dropped += std::to_string(count) + " " + type;
    }
    dxf::buildDatabase(drawing, db);
    db.setFilename(name);
    return true;
}

}  // namespace

bool loadDxfFromMemory(std::string_view data, const std::string& name, AcDbDatabase& db, DxfError& err) {
    return load(data, nullptr, name, db, err);
}

bool loadDxf(const std::string& path, AcDbDatabase& db, DxfError& err) {
    // A folder opens as a stream that reads nothing; it is not an empty drawing.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        err = DxfError{path, 0, "cannot open the drawing: it is a folder", ""};
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err = DxfError{path, 0, std::string("cannot open the drawing: ") + std::strerror(errno), ""};
        return false;
    }
    // Read into one buffer of the file's size, so the text is held once; a pipe has no size
    // and is read as a stream.
    std::string text;
    bool read = false;
    if (in.seekg(0, std::ios::end)) {
        const std::streamoff size = in.tellg();
        if (size >= 0 && in.seekg(0)) {
            text.resize(static_cast<std::size_t>(size));
            read = in.read(text.data(), size) && in.peek() == std::char_traits<char>::eof();
        }
    }
    if (!read) {
        in.clear();
        in.seekg(0);
        in.clear();
        std::ostringstream buffer;
        buffer << in.rdbuf();
        text = std::move(buffer).str();
    }
    if (in.bad()) {
        err = DxfError{path, 0, "cannot read the drawing", ""};
        return false;
    }
    return load(text, &text, path, db, err);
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

bool saveDxf(const AcDbDatabase& db, const std::string& path, DxfVersion version, std::string& err, int precision) {
    std::string notice;
    const std::string text = dxfText(db, version, precision, &notice);
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        err = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = "cannot write " + path + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    const bool synced = ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        err = "cannot write " + path + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        err = "cannot replace " + path + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    err = notice;
    return true;
}

}  // namespace cadhost

Acad::ErrorStatus acdbDxfOutAsR12(AcDbDatabase* db, const char* fileName, int precision) {
    if (db == nullptr || fileName == nullptr) return Acad::eInvalidInput;
    std::string err;
    return cadhost::saveDxf(*db, fileName, cadhost::DxfVersion::R12, err, precision) ? Acad::eOk : Acad::eFilerError;
}
