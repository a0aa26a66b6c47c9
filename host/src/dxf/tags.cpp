#include "dxf/tags.h"

#include <bit>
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

namespace {

// Values as writers write them: no blanks around them, so trimming is tested for first.
std::string_view trimmedValue(std::string_view v) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    return !v.empty() && (blank(v.front()) || blank(v.back())) ? trim(v) : v;
}

// The double of a plain decimal ("-12.345"), exactly as from_chars reads it; false for any other
// form. Up to 2^53 with at most 22 decimals both the digits and the power of ten are exact
// doubles, so the one rounding of the division is the correct one.
bool plainDecimal(std::string_view v, double& out) {
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = v.data();
    const char* end = p + v.size();
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    const char* first = p;
    std::uint64_t digits = 0;
    // More than 19 digits may have wrapped round: those are left to from_chars.
    while (p < end && static_cast<unsigned>(*p - '0') < 10) digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
    std::ptrdiff_t count = p - first;
    if (count == 0) return false;
    int decimals = 0;
    if (p < end && *p == '.') {
        const char* fraction = ++p;
        while (p < end && static_cast<unsigned>(*p - '0') < 10) digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
        decimals = static_cast<int>(p - fraction);
        if (decimals == 0) return false;
        count += decimals;
    }
    if (p != end || count > 19 || digits > (std::uint64_t{1} << 53)) return false;
    const double d = static_cast<double>(digits) / kPow10[decimals];
    out = negative ? -d : d;
    return true;
}

}  // namespace

double Tag::toDouble() const {
    std::string_view v = trimmedValue(value);
    double d = 0;
    if (plainDecimal(v, d)) return d;
    if (!v.empty() && v[0] == '+') v.remove_prefix(1);
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
    if (v.empty() || ec != std::errc() || p != v.data() + v.size() || !std::isfinite(d))
        throw ParseFailure{line + 1, "group " + std::to_string(code) + " needs a real number, found '" + shown(value) + "'"};
    return d;
}

std::int64_t Tag::toInt() const {
    std::string_view v = trimmedValue(value);
    if (!v.empty() && v[0] == '+') v.remove_prefix(1);
    std::int64_t i = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), i);
    if (v.empty() || ec != std::errc() || p != v.data() + v.size())
        throw ParseFailure{line + 1, "group " + std::to_string(code) + " needs an integer, found '" + shown(value) + "'"};
    return i;
}

std::uint64_t Tag::toHandle() const {
    std::string_view v = trimmedValue(value);
    // At most sixteen hexadecimal digits cannot overflow; anything else takes from_chars' way.
    if (!v.empty() && v.size() <= 16) {
        std::uint64_t h = 0;
        std::size_t i = 0;
        for (; i < v.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(v[i]);
            unsigned digit = c - '0';
            if (digit > 9) {
                const unsigned letter = (c | 0x20u) - 'a';
                if (letter > 5) break;
                digit = letter + 10;
            }
            h = h << 4 | digit;
        }
        if (i == v.size()) return h;
    }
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

namespace {

// The first line end at or after p, or end. Lines are short: eight bytes are looked at at once.
const char* lineEnd(const char* p, const char* end) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
        for (; end - p >= 8; p += 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            const std::uint64_t x = word ^ (kOnes * '\n');
            // The lowest byte flagged is the first that was a line end (higher flags may be false).
            if (const std::uint64_t found = (x - kOnes) & ~x & kHigh) return p + (std::countr_zero(found) >> 3);
        }
    }
    while (p < end && *p != '\n') ++p;
    return p;
}

}  // namespace

bool TagReader::readLine(std::string_view& line) {
    if (mPos >= mData.size()) return false;
    const char* start = mData.data() + mPos;
    const char* nl = lineEnd(start, mData.data() + mData.size());
    std::size_t len = static_cast<std::size_t>(nl - start);
    mPos += len + (nl != mData.data() + mData.size() ? 1 : 0);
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
    const char* nl = lineEnd(p, end);
    if (nl == end) return false;
    while (*p == ' ') ++p;
    const char* digits = p;
    int value = 0;
    while (p - digits < 9 && static_cast<unsigned>(*p - '0') < 10) value = value * 10 + (*p++ - '0');
    if (p == digits) return false;
    while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
    if (p != nl) return false;
    mPos = static_cast<std::size_t>(nl + 1 - mData.data());
    ++mLine;
    code = value;
    return true;
}

namespace {

// A group code right-aligned in three columns ("  0", " 10", "100"), as most are written.
bool threeColumns(const char* p, int& code) {
    const unsigned a = static_cast<unsigned>(p[0] - '0'), b = static_cast<unsigned>(p[1] - '0'),
                   c = static_cast<unsigned>(p[2] - '0');
    if (c > 9) return false;
    if (b <= 9) {
        if (a <= 9) code = static_cast<int>(a * 100 + b * 10 + c);
        else if (p[0] == ' ') code = static_cast<int>(b * 10 + c);
        else return false;
        return true;
    }
    if (p[0] != ' ' || p[1] != ' ') return false;
    code = static_cast<int>(c);
    return true;
}

}  // namespace

// A code line of any other layout, read line by line with from_chars and its messages.
int TagReader::otherCodeLine() {
    int code = 0;
    if (plainCodeLine(code)) return code;
    std::string_view codeLine;
    readLine(codeLine);
    std::string_view c = trim(codeLine);
    auto [q, ec] = std::from_chars(c.data(), c.data() + c.size(), code);
    if (c.empty() || ec != std::errc() || q != c.data() + c.size())
        throw ParseFailure{mLine, "expected a group code, found '" + shown(codeLine) + "'"};
    return code;
}

void TagReader::missingValue(int code, int line) {
    throw ParseFailure{line, "file ends after group code " + std::to_string(code) + " without its value"};
}

bool TagReader::readTag(Tag& tag) {
    const char* const base = mData.data();
    const std::size_t size = mData.size();
    for (;;) {
        std::size_t pos = mPos;
        if (pos >= size) return false;
        const char* p = base + pos;
        int code = 0;
        if (size - pos >= 4 && p[3] == '\n' && threeColumns(p, code)) {
            pos += 4;
            ++mLine;
        } else {
            code = otherCodeLine();
            pos = mPos;
        }
        const int codeLine = mLine;
        if (pos >= size) {
            mPos = pos;
            missingValue(code, codeLine);
        }
        const char* start = base + pos;
        const char* nl = lineEnd(start, base + size);
        std::size_t len = static_cast<std::size_t>(nl - start);
        mPos = pos + len + (nl != base + size ? 1 : 0);
        ++mLine;
        if (code == 999) continue;
        if (len > 0 && start[len - 1] == '\r') --len;
        tag.code = code;
        tag.value = std::string_view(start, len);
        tag.line = codeLine;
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

// "00" to "99".
struct Pairs {
    char text[100][2];
    constexpr Pairs() : text() {
        for (int i = 0; i < 100; ++i) {
            text[i][0] = static_cast<char>('0' + i / 10);
            text[i][1] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr Pairs kPairs;

// The shortest form of a value given to at most six decimals (coordinates, radii and angles
// as drawn) without the general algorithm: its digits are those of value * 1e6 rounded, when
// that reads back as the value. Below 2^44 the rounding cannot pick the wrong digits, and the
// forms taken here are the ones to_chars would choose (fixed, not exponent). Null otherwise.
char* fewDecimals(double value, char* out) {
    const double size = std::fabs(value);
    // Integers from 1e4 up may be shorter with an exponent ("1e+05"); below 1e-3 too.
    if (!(size >= 1e-3 && size < 1.7e7)) return nullptr;
    // Any rounding does: only a product within a hair of an integer reads back.
    // Signed: one instruction each way, and the product is far below 2^63.
    const auto scaled = static_cast<std::int64_t>(size * 1e6 + 0.5);
    if (static_cast<double>(scaled) / 1e6 != size) return nullptr;
    if (scaled % 1000000 == 0 && size >= 1e4) return nullptr;
    return microsText(static_cast<std::uint64_t>(scaled), value < 0, out);
}

// Codes 0-999 without a call; the rest through to_chars.
[[gnu::noinline]] char* longCode(int c, char* out) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, c);
    const std::size_t n = static_cast<std::size_t>(r.ptr - buf);
    for (std::size_t i = n; i < 3; ++i) *out++ = ' ';
    std::memcpy(out, buf, n);
    return out + n;
}

}  // namespace

char* microsText(std::uint64_t micros, bool negative, char* out) {
    if (negative) *out++ = '-';
    std::uint64_t whole = micros / 1000000;
    const auto fraction = static_cast<std::uint32_t>(micros % 1000000);
    if (whole < 10000) {
        // Coordinates as drawn have a few digits before the point: two at a time.
        if (whole >= 100) {
            if (whole >= 1000) *out++ = kPairs.text[whole / 100][0];
            *out++ = kPairs.text[whole / 100][1];
            std::memcpy(out, kPairs.text[whole % 100], 2);
            out += 2;
        } else {
            if (whole >= 10) *out++ = kPairs.text[whole][0];
            *out++ = kPairs.text[whole][1];
        }
    } else {
        char text[20];
        int n = 0;
        do {
            text[n++] = static_cast<char>('0' + whole % 10);
            whole /= 10;
        } while (whole != 0);
        while (n > 0) *out++ = text[--n];
    }
    *out++ = '.';
    if (fraction == 0) {
        *out++ = '0';
        return out;
    }
    std::memcpy(out, kPairs.text[fraction / 10000], 2);
    std::memcpy(out + 2, kPairs.text[fraction / 100 % 100], 2);
    std::memcpy(out + 4, kPairs.text[fraction % 100], 2);
    out += 6;
    while (out[-1] == '0') --out;
    return out;
}

inline char* TagWriter::code(int c, char* out) const {
    if (c >= 0 && c < 1000) {
        std::memcpy(out, kCodeColumns.text[c], 3);
        out += 3;
    } else {
        out = longCode(c, out);
    }
    return eol(out);
}

inline char* TagWriter::eol(char* out) const {
    if (mCrlf) *out++ = '\r';
    *out++ = '\n';
    return out;
}

void TagWriter::str(int c, std::string_view value) {
    // A line end inside a value would end the value and shift every later pair.
    auto blanked = [](char ch) { return ch == '\r' || ch == '\n' ? ' ' : ch; };
    if (value.size() <= 256) {
        char* out = code(c, room(value.size() + 32));
        for (char ch : value) *out++ = blanked(ch);
        wrote(eol(out));
        return;
    }
    wrote(code(c, room(32)));
    flush();
    if (value.find('\n') == std::string_view::npos && value.find('\r') == std::string_view::npos) {
        mOut.append(value);
    } else {
        for (char ch : value) mOut += blanked(ch);
    }
    wrote(eol(room(2)));
}

void TagWriter::integer(int c, std::int64_t value) {
    char* out = code(c, room(64));
    wrote(eol(std::to_chars(out, out + 24, value).ptr));
}

char* TagWriter::realText(int c, double value, char* out) const {
    out = code(c, out);
    if (value == 0) {  // no "-0"
        std::memcpy(out, "0.0", 3);
        return eol(out + 3);
    }
    if (mPrecision == 0)
        if (char* end = fewDecimals(value, out)) return eol(end);
    char* end = mPrecision > 0 ? std::to_chars(out, out + 64, value, std::chars_format::general, mPrecision).ptr
                               : std::to_chars(out, out + 64, value).ptr;
    // Readers that look for a decimal point to tell reals from integers get one.
    if (std::string_view(out, static_cast<std::size_t>(end - out)).find_first_of(".en") == std::string_view::npos) {
        *end++ = '.';
        *end++ = '0';
    }
    return eol(end);
}

void TagWriter::real(int c, double value) { wrote(realText(c, value, room(96))); }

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

void TagWriter::handle(int c, std::uint64_t value) { wrote(eol(hexHandle(value, code(c, room(40))))); }

void TagWriter::point(int c, double x, double y, double z) {
    wrote(realText(c + 20, z, realText(c + 10, y, realText(c, x, room(3 * 96)))));
}

void TagWriter::point2(int c, double x, double y) { wrote(realText(c + 10, y, realText(c, x, room(2 * 96)))); }

std::string formatHandle(std::uint64_t value) {
    char buf[16];
    return std::string(buf, hexHandle(value, buf));
}

}  // namespace cadhost::dxf
