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

bool TagReader::readTag(Tag& tag) {
    for (;;) {
        std::string_view codeLine;
        if (!readLine(codeLine)) return false;
        int codeLineNo = mLine;
        std::string_view c = trim(codeLine);
        int code = 0;
        auto [p, ec] = std::from_chars(c.data(), c.data() + c.size(), code);
        if (c.empty() || ec != std::errc() || p != c.data() + c.size())
            throw ParseFailure{codeLineNo, "expected a group code, found '" + shown(codeLine) + "'"};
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

void TagWriter::code(int c) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, c);
    std::size_t n = static_cast<std::size_t>(r.ptr - buf);
    if (n < 3) mOut.append(3 - n, ' ');
    mOut.append(buf, n);
    mOut += mEol;
}

void TagWriter::str(int c, std::string_view value) {
    code(c);
    // A line end inside a value would end the value and shift every later pair.
    if (value.find_first_of("\r\n") == std::string_view::npos) {
        mOut.append(value);
    } else {
        for (char ch : value) mOut += (ch == '\r' || ch == '\n') ? ' ' : ch;
    }
    mOut += mEol;
}

void TagWriter::integer(int c, std::int64_t value) {
    code(c);
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    mOut.append(buf, r.ptr);
    mOut += mEol;
}

void TagWriter::real(int c, double value) {
    code(c);
    char buf[64];
    if (value == 0) value = 0;  // no "-0"
    std::to_chars_result r = mPrecision > 0
        ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, mPrecision)
        : std::to_chars(buf, buf + sizeof buf, value);
    std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
    mOut.append(s);
    // Readers that look for a decimal point to tell reals from integers get one.
    if (s.find_first_of(".en") == std::string_view::npos) mOut += ".0";
    mOut += mEol;
}

void TagWriter::handle(int c, std::uint64_t value) { str(c, formatHandle(value)); }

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
    char buf[20];
    auto r = std::to_chars(buf, buf + sizeof buf, value, 16);
    std::string s(buf, r.ptr);
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

}  // namespace cadhost::dxf
