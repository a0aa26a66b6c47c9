// tzk_atool: copies each tool call of an NC program next to the one before it, renumbers the
// blocks of a numbered program and writes the program back. The file is the user's: the new text
// is built whole in memory and replaces the old one by a rename, so a failure loses nothing.
#include "utilities/nctoolline.h"
#include "utilities/nctoolline_internal.h"

#include <host/mfc.h>
#include <host/runtime.h>
#include <host/win.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nctool {
namespace {

WriteStep gFailAt = WriteStep::None;

// True once when the armed step is this one.
bool HookFails(WriteStep step)
{
    if (gFailAt != step)
        return false;
    gFailAt = WriteStep::None;
    return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimBlanks(std::string_view line)
{
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

void ReplaceAll(std::string& line, const std::string& what, const std::string& with)
{
    if (what.empty())
        return;
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = line.find(what); at != std::string::npos; at = line.find(what, from)) {
        out.append(line, from, at - from);
        out += with;
        from = at + what.size();
    }
    if (from == 0)
        return;
    out.append(line, from, std::string::npos);
    line = std::move(out);
}

int DecimalDigits(long n)
{
    int digits = 1;
    for (; n >= 10; n /= 10)
        ++digits;
    return digits;
}

// Sequence numbers are padded to the first block's width; a wider N word than any number a
// program holds would only multiply the file.
constexpr int kWidestNumber = 19;

bool ReadString(const resbuf*& rb, CString& out)
{
    if (rb == nullptr || rb->restype != RTSTR || rb->resval.rstring == nullptr)
        return false;
    out = rb->resval.rstring;
    rb = rb->rbnext;
    return true;
}

struct TempFile {
    std::string path;
    int fd = -1;
    ~TempFile()
    {
        if (fd >= 0)
            ::close(fd);
        if (!path.empty())
            ::unlink(path.c_str());
    }
};

bool ReadWhole(const std::string& path, std::string& text, mode_t& mode)
{
    if (HookFails(WriteStep::Read))
        return false;
    // Not blocking: a FIFO or device named by the path must not hang the call; it is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    mode = st.st_mode & 07777;
    char buffer[1 << 16];
    while (ok) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            ok = false;
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return ok;
}

bool WriteAll(int fd, const std::string& text)
{
    // A failed write stops as a full disk would: part of the text is out.
    const bool fail = HookFails(WriteStep::Write);
    const std::size_t total = fail ? text.size() / 2 : text.size();
    std::size_t done = 0;
    while (done < total) {
        const ssize_t put = ::write(fd, text.data() + done, total - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return !fail;
}

// The new text goes to a file beside the real one (a link is followed, so the link stays) and
// takes its place only when it is complete and on disk.
bool ReplaceFile(const std::string& target, const std::string& text, mode_t mode)
{
    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    TempFile temp;
    if (HookFails(WriteStep::CreateTemp))
        return false;
    std::string pattern = (dir == "/" ? "" : dir) + "/." + base + ".XXXXXX";
    temp.fd = ::mkstemp(pattern.data());
    if (temp.fd < 0)
        return false;
    temp.path = pattern;
    if (!WriteAll(temp.fd, text))
        return false;
    if (HookFails(WriteStep::Sync) || ::fsync(temp.fd) != 0)
        return false;
    if (HookFails(WriteStep::Permissions) || ::fchmod(temp.fd, mode) != 0)
        return false;
    const int fd = temp.fd;
    temp.fd = -1;
    if (::close(fd) != 0 || HookFails(WriteStep::Close))
        return false;
    if (HookFails(WriteStep::Rename) || ::rename(temp.path.c_str(), target.c_str()) != 0)
        return false;
    temp.path.clear();
    // The rename itself reaches the disk with the folder; the file is whole either way.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace

void FailNextWriteAt(WriteStep step) { gFailAt = step; }

const char* ReadAToolArgs(const resbuf* args, CAToolArgs& out)
{
    if (args == nullptr)
        return kModeError;
    switch (args->restype) {
    case RTSHORT:
        out.mode = args->resval.rint;
        break;
    case RTLONG:
        out.mode = args->resval.rlong;
        break;
    case RTREAL: {
        const double mode = args->resval.rreal;
        if (!std::isfinite(mode) || mode <= static_cast<double>(INT_MIN) - 1.0 ||
            mode >= static_cast<double>(INT_MAX) + 1.0)
            return kModeError;
        out.mode = static_cast<int>(std::trunc(mode));
        break;
    }
    default:
        return kModeError;
    }
    const resbuf* rb = args->rbnext;
    if (!ReadString(rb, out.path) || !ReadString(rb, out.marker) || !ReadString(rb, out.tool))
        return kArgError;
    std::string tool = out.tool.str();
    _mbsupr(reinterpret_cast<unsigned char*>(tool.data()));
    out.tool = tool;
    return nullptr;
}

std::string EditNcText(const std::string& text, int mode, const std::string& marker, const std::string& tool)
{
    // The lines without their ends; one CR before the LF belongs to the end.
    std::vector<std::string_view> raw;
    raw.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    bool crlf = false;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find('\n', pos);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos)
            end = text.size();
        const bool cr = end > pos && text[end - 1] == '\r';
        if (raw.empty())
            crlf = cr;
        raw.emplace_back(text.data() + pos, end - pos - (cr ? 1 : 0));
        pos = next;
    }
    const long count = static_cast<long>(raw.size());

    bool numbered = false;
    long firstNumbered = -1;
    long lastNumbered = 0;
    int width = 1;
    std::vector<std::string> lines;
    lines.reserve(raw.size());
    std::vector<std::string> tools;
    std::vector<long> toolLines;
    for (long i = 0; i < count; ++i) {
        std::string_view line = raw[static_cast<std::size_t>(i)];
        if (!line.empty() && line[0] == 'N') {
            if (!numbered && i + 1 < count) {
                const std::string_view following = raw[static_cast<std::size_t>(i + 1)];
                numbered = !following.empty() && following[0] == 'N';
            }
            if (numbered) {
                // The N word is "N" and its digits: what follows it is the block.
                std::size_t digitsEnd = 1;
                while (digitsEnd < line.size() && IsDigit(line[digitsEnd]))
                    ++digitsEnd;
                if (firstNumbered == -1) {
                    firstNumbered = i + 1;
                    width = static_cast<int>(std::min<std::size_t>(digitsEnd, kWidestNumber));
                }
                lastNumbered = i + 1;
                if (digitsEnd > 1)
                    line.remove_prefix(digitsEnd < line.size() && line[digitsEnd] == ' ' ? digitsEnd + 1 : digitsEnd);
            }
        }
        line = TrimBlanks(line);
        lines.emplace_back(line);
        if (marker.empty() || (!line.empty() && line[0] == '('))
            continue;
        const std::size_t at = line.find(marker);
        if (at == std::string_view::npos)
            continue;
        std::size_t end = at + marker.size();
        while (end < line.size() && IsDigit(line[end]))
            ++end;
        tools.emplace_back(line.substr(at, end - at));
        toolLines.push_back(i + 1);
    }
    const long trailing = numbered ? count - lastNumbered : count;
    if (!tool.empty()) {
        tools.push_back(tool == "FIRST" && !tools.empty() ? std::string(tools[0]) : tool);
        toolLines.push_back(count);
    }

    // Tool lines never go down, so each insertion lands after the one before it: the insertions
    // are kept by the original line they follow and merged in one pass.
    std::vector<std::pair<long, std::size_t>> insertions;   // after line, tool index
    auto line = [&lines](long number) -> std::string& { return lines[static_cast<std::size_t>(number - 1)]; };
    for (std::size_t i = 1; i < tools.size(); ++i) {
        const long at = toolLines[i - 1];
        const long next = toolLines[i];
        switch (mode) {
        case 0:
            if (at + 1 <= count)
                line(at + 1) += tools[i];
            break;
        case 1:
            if (at >= 1 && at <= count)
                ReplaceAll(line(at), tools[i - 1], tools[i - 1] + tools[i]);
            break;
        case 2:
            if (next >= at + 2)
                insertions.emplace_back(at + 1, i);
            break;
        case 3:
            if (next >= at + 1)
                insertions.emplace_back(at, i);
            break;
        case 4:
            if (next >= at + 3)
                line(at + 2) += tools[i];
            break;
        case 5:
            if (next >= at + 4)
                insertions.emplace_back(at + 3, i);
            break;
        case 6:
            if (next >= at + 5)
                line(at + 4) += tools[i];
            break;
        default:
            break;
        }
    }
    if (!insertions.empty()) {
        std::vector<std::string> merged;
        merged.reserve(lines.size() + insertions.size());
        std::size_t q = 0;
        for (long number = 1; number <= count; ++number) {
            merged.push_back(std::move(line(number)));
            for (; q < insertions.size() && insertions[q].first == number; ++q)
                merged.push_back(tools[insertions[q].second]);
        }
        lines = std::move(merged);
    }

    // Renumbering puts "N", the padding and the number in front of each line as it is written.
    const long renumberFrom = numbered ? firstNumbered - 1 : 0;
    const long renumberTo = numbered ? static_cast<long>(lines.size()) - trailing : 0;
    const char* lineEnd = crlf ? "\r\n" : "\n";
    std::size_t size = 0;
    for (const std::string& l : lines)
        size += l.size() + 2;
    if (renumberTo > renumberFrom)
        size += static_cast<std::size_t>(renumberTo - renumberFrom) * static_cast<std::size_t>(width + 12);
    std::string out;
    out.reserve(size);
    for (long index = 0; index < static_cast<long>(lines.size()); ++index) {
        if (index >= renumberFrom && index < renumberTo) {
            const long n = index - renumberFrom + 1;
            out += 'N';
            out.append(static_cast<std::size_t>(std::max(0, width - 1 - DecimalDigits(n))), '0');
            char digits[24];
            const auto written = std::to_chars(digits, digits + sizeof digits, n);
            out.append(digits, written.ptr);
            out += ' ';
        }
        out += lines[static_cast<std::size_t>(index)];
        out += lineEnd;
    }
    return out;
}

}  // namespace nctool

void EditNcToolLines(const CAToolArgs& args)
{
    std::string path = args.path.str();
    for (char& c : path)
        if (c == '\\')
            c = '/';
    std::string target;
    if (!path.empty()) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }
    std::string text;
    mode_t mode = 0;
    if (target.empty() || !nctool::ReadWhole(target, text, mode) ||
        !nctool::ReplaceFile(target, nctool::EditNcText(text, args.mode, args.marker.str(), args.tool.str()), mode)) {
        AfxMessageBox(nctool::kFileBox, MB_OK);
    }
}

void LispATool(const resbuf* args)
{
    CAToolArgs parsed;
    if (const char* message = nctool::ReadAToolArgs(args, parsed)) {
        acutPrintf("%s", message);
        return;
    }
    EditNcToolLines(parsed);
}
