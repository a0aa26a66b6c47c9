#include "dxf/tags.h"

#include <charconv>
#include <cmath>
#include <cctype>
#include <cstring>

namespace cadhost::dxf {

ValueKind valueKind(int code) {
    if (code < 0) return ValueKind::String;
    if (code <= 4) return ValueKind::String;
    if (code == 5) return ValueKind::Handle;
    if (code <= 9) return ValueKind::String;
    if (code <= 59) return ValueKind::Double;
    if (code <= 79) return ValueKind::Int16;
    if (code <= 99) return ValueKind::Int32;
    if (code == 105) return ValueKind::Handle;
    if (code <= 109) return ValueKind::String;
    if (code <= 149) return ValueKind::Double;
    if (code >= 160 && code <= 169) return ValueKind::Int64;
    if (code >= 170 && code <= 179) return ValueKind::Int16;
    if (code >= 210 && code <= 239) return ValueKind::Double;
    if (code >= 270 && code <= 289) return ValueKind::Int16;
    if (code >= 290 && code <= 299) return ValueKind::Bool;
    if (code >= 300 && code <= 309) return ValueKind::String;
    if (code >= 310 && code <= 319) return ValueKind::Binary;
    if (code >= 320 && code <= 369) return ValueKind::Handle;
    if (code >= 370 && code <= 389) return ValueKind::Int16;
    if (code >= 390 && code <= 399) return ValueKind::Handle;
    if (code >= 400 && code <= 409) return ValueKind::Int16;
    if (code >= 420 && code <= 429) return ValueKind::Int32;
    if (code >= 440 && code <= 459) return ValueKind::Int32;
    if (code >= 460 && code <= 469) return ValueKind::Double;
    if (code >= 480 && code <= 481) return ValueKind::Handle;
    if (code == 1004) return ValueKind::Binary;
    if (code >= 1000 && code <= 1009) return ValueKind::String;
    if (code >= 1010 && code <= 1059) return ValueKind::Double;
    if (code >= 1060 && code <= 1070) return ValueKind::Int16;
    if (code == 1071) return ValueKind::Int32;
    return ValueKind::String;
}

namespace {

std::string_view trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

std::string shown(std::string_view v) {
    std::string s;
    for (char c : v.substr(0, 40)) s += (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) ? '?' : c;
    if (v.size() > 40) s += "...";
    return s;
}

}  // namespace

std::string_view Tag::trimmed() const { return trim(value); }

double Tag::toDouble() const {
    std::string_view v = trim(value);
    if (!v.empty() && v[0] == '+') v.remove_prefix(1);
    double d = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
    if (v.empty() || ec != std::errc() || p != v.data() + v.size() || !std::isfinite(d))
        throw ParseFailure{line + 1, "group " + std::to_string(code) + " needs a real number, found '" + shown(value) + "'"};
    return d;
}

std::int64_t Tag::toInt() const {
    std::string_view v = trim(value);
    if (!v.empty() && v[0] == '+') v.remove_prefix(1);
    std::int64_t i = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), i);
    if (v.empty() || ec != std::errc() || p != v.data() + v.size())
        throw ParseFailure{line + 1, "group " + std::to_string(code) + " needs an integer, found '" + shown(value) + "'"};
    return i;
}

std::uint64_t Tag::toHandle() const {
    std::string_view v = trim(value);
    std::uint64_t h = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), h, 16);
    if (v.empty() || ec != std::errc() || p != v.data() + v.size())
        throw ParseFailure{line + 1, "group " + std::to_string(code) + " needs a hexadecimal handle, found '" + shown(value) + "'"};
    return h;
}

TagReader::TagReader(std::string_view data) : mData(data) {
    // A byte-order mark in front of the first group code is no part of it.
    if (mData.substr(0, 3) == "\xEF\xBB\xBF") mPos = 3;
}

bool TagReader::readLine(std::string_view& line) {
    if (mPos >= mData.size()) return false;
    const char* start = mData.data() + mPos;
    const void* nl = std::memchr(start, '\n', mData.size() - mPos);
    std::size_t len = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - start) : mData.size() - mPos;
    mPos += len + (nl ? 1 : 0);
    if (len > 0 && start[len - 1] == '\r') --len;
    line = std::string_view(start, len);
    ++mLine;
    return true;
}

bool TagReader::plainCodeLine(int& code) {
    // A group code line as writers write it: blanks, at most nine digits, blanks, the line end.
    // Anything else (a sign, a tab in front, the end of the data) is read line by line, with
    // from_chars and its messages.
    const char* p = mData.data() + mPos;
    const char* end = mData.data() + mData.size();
    while (p < end && *p == ' ') ++p;
    const char* digits = p;
    int value = 0;
    while (p < end && p - digits < 9 && static_cast<unsigned>(*p - '0') < 10) value = value * 10 + (*p++ - '0');
    if (p == digits) return false;
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
    if (p == end || *p != '\n') return false;
    mPos = static_cast<std::size_t>(p + 1 - mData.data());
    ++mLine;
    code = value;
    return true;
}

bool TagReader::readTag(Tag& tag) {
    for (;;) {
        if (mPos >= mData.size()) return false;
        int code = 0;
        if (!plainCodeLine(code)) {
            std::string_view codeLine;
            readLine(codeLine);
            std::string_view c = trim(codeLine);
            auto [p, ec] = std::from_chars(c.data(), c.data() + c.size(), code);
            if (c.empty() || ec != std::errc() || p != c.data() + c.size())
                throw ParseFailure{mLine, "expected a group code, found '" + shown(codeLine) + "'"};
        }
        const int codeLineNo = mLine;
        std::string_view valueLine;
        if (!readLine(valueLine))
            throw ParseFailure{codeLineNo, "file ends after group code " + std::to_string(code) + " without its value"};
        if (code == 999) continue;
        tag.code = code;
        tag.value = valueLine;
        tag.line = codeLineNo;
        return true;
    }
}

bool TagReader::next(Tag& tag) {
    if (mHasPushed) {
        tag = mPushed;
        mHasPushed = false;
        return true;
    }
    return readTag(tag);
}

bool TagReader::peek(Tag& tag) {
    if (!mHasPushed) {
        if (!readTag(mPushed)) return false;
        mHasPushed = true;
    }
    tag = mPushed;
    return true;
}

void TagReader::pushBack(const Tag& tag) {
    mPushed = tag;
    mHasPushed = true;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Group codes 0-999 right-aligned in three columns, ready to copy.
struct CodeColumns {
    char text[1000][3];
    constexpr CodeColumns() : text() {
        for (int c = 0; c < 1000; ++c) {
            text[c][0] = c >= 100 ? static_cast<char>('0' + c / 100) : ' ';
            text[c][1] = c >= 10 ? static_cast<char>('0' + c / 10 % 10) : ' ';
            text[c][2] = static_cast<char>('0' + c % 10);
        }
    }
};
constexpr CodeColumns kCodeColumns;

// The shortest form of a value given to at most six decimals (coordinates, radii and angles
// as drawn) without the general algorithm: its digits are those of value * 1e6 rounded, when
// that reads back as the value. Below 2^44 the rounding cannot pick the wrong digits, and the
// forms taken here are the ones to_chars would choose (fixed, not exponent). Null otherwise.
char* fewDecimals(double value, char* out) {
    const double size = std::fabs(value);
    // Integers from 1e4 up may be shorter with an exponent ("1e+05"); below 1e-3 too.
    if (!(size >= 1e-3 && size < 1.7e7)) return nullptr;
    const long long scaled = std::llround(value * 1e6);
    if (static_cast<double>(scaled) / 1e6 != value) return nullptr;
    unsigned long long digits = static_cast<unsigned long long>(scaled < 0 ? -scaled : scaled);
    int decimals = 6;
    while (decimals > 0 && digits % 10 == 0) {
        digits /= 10;
        --decimals;
    }
    if (decimals == 0 && size >= 1e4) return nullptr;
    char text[24];
    const int length = static_cast<int>(std::to_chars(text, text + sizeof text, digits).ptr - text);
    if (value < 0) *out++ = '-';
    if (decimals == 0) {
        std::memcpy(out, text, static_cast<std::size_t>(length));
        return out + length;
    }
    const int whole = length - decimals;
    if (whole > 0) {
        std::memcpy(out, text, static_cast<std::size_t>(whole));
        out += whole;
    } else {
        *out++ = '0';
    }
    *out++ = '.';
    for (int i = whole; i < 0; ++i) *out++ = '0';
    const int from = whole > 0 ? whole : 0;
    std::memcpy(out, text + from, static_cast<std::size_t>(length - from));
    return out + (length - from);
}

}  // namespace

char* TagWriter::code(int c, char* out) const {
    if (c >= 0 && c < 1000) {
        std::memcpy(out, kCodeColumns.text[c], 3);
        out += 3;
    } else {
        char buf[16];
        const auto r = std::to_chars(buf, buf + sizeof buf, c);
        const std::size_t n = static_cast<std::size_t>(r.ptr - buf);
        for (std::size_t i = n; i < 3; ++i) *out++ = ' ';
        std::memcpy(out, buf, n);
        out += n;
    }
    return eol(out);
}

char* TagWriter::eol(char* out) const {
    if (mCrlf) *out++ = '\r';
    *out++ = '\n';
    return out;
}

void TagWriter::str(int c, std::string_view value) {
    char head[24];
    mOut.append(head, code(c, head));
    // A line end inside a value would end the value and shift every later pair.
    if (value.find('\n') == std::string_view::npos && value.find('\r') == std::string_view::npos) {
        mOut.append(value);
    } else {
        for (char ch : value) mOut += (ch == '\r' || ch == '\n') ? ' ' : ch;
    }
    char tail[2];
    mOut.append(tail, eol(tail));
}

void TagWriter::integer(int c, std::int64_t value) {
    char buf[64];
    char* out = code(c, buf);
    out = std::to_chars(out, buf + sizeof buf, value).ptr;
    mOut.append(buf, eol(out));
}

void TagWriter::real(int c, double value) {
    char buf[96];
    char* out = code(c, buf);
    if (value == 0) value = 0;  // no "-0"
    char* digits = out;
    char* end = mPrecision > 0 ? nullptr : fewDecimals(value, out);
    if (end == nullptr) {
        end = mPrecision > 0 ? std::to_chars(out, buf + 80, value, std::chars_format::general, mPrecision).ptr
                             : std::to_chars(out, buf + 80, value).ptr;
        // Readers that look for a decimal point to tell reals from integers get one.
        if (std::string_view(digits, static_cast<std::size_t>(end - digits)).find_first_of(".en") == std::string_view::npos) {
            *end++ = '.';
            *end++ = '0';
        }
    } else if (std::memchr(digits, '.', static_cast<std::size_t>(end - digits)) == nullptr) {
        *end++ = '.';
        *end++ = '0';
    }
    mOut.append(buf, eol(end));
}

namespace {

// Upper-case hexadecimal without leading zeros, as handles are written.
char* hexHandle(std::uint64_t value, char* out) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char text[16];
    int n = 0;
    do {
        text[n++] = kDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    while (n > 0) *out++ = text[--n];
    return out;
}

}  // namespace

void TagWriter::handle(int c, std::uint64_t value) {
    char buf[40];
    mOut.append(buf, eol(hexHandle(value, code(c, buf))));
}

void TagWriter::point(int c, double x, double y, double z) {
    real(c, x);
    real(c + 10, y);
    real(c + 20, z);
}

void TagWriter::point2(int c, double x, double y) {
    real(c, x);
    real(c + 10, y);
}

std::string formatHandle(std::uint64_t value) {
    char buf[16];
    return std::string(buf, hexHandle(value, buf));
}

}  // namespace cadhost::dxf
