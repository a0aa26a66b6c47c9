/*
 * Converts whole drawing files between UTF-8 and the code pages of older files. Reading goes
 * through textToUtf8, which scans for high bytes and escapes first, and looks up version and code
 * page only when one of them is found. Conversion from the code page comes before escape decoding.
 * Writing goes through encodeForOldFile, which picks one code page for the whole text and escapes
 * what that page cannot hold. The two directions use the same escape form, so characters written
 * as surrogate pairs are joined again on reading.
 */
#include "dxf/text.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "dxf/tags.h"

namespace cadhost::dxf {

namespace {

// $ACADVER and $DWGCODEPAGE from the HEADER at the start of the file; empty when not there.
void headerFacts(std::string_view data, std::string& version, std::string& codepage) {
    // A tag of code 9 names a variable and the value tags after it belong to that name until the
    // next 9, so the name is kept in var between turns. The scan ends at the first ENDSEC or after
    // 4000 tags, which bounds the work on a file without a header.
    TagReader reader(data);
    Tag t;
    std::string var;
    try {
        for (int n = 0; n < 4000 && reader.next(t); ++n) {
            if (t.code == 0 && t.trimmed() == "ENDSEC") return;
            if (t.code == 9) var = std::string(t.trimmed());
            else if (var == "$ACADVER" && t.code == 1) version = std::string(t.trimmed());
            else if (var == "$DWGCODEPAGE" && t.code == 3) codepage = std::string(t.trimmed());
        }
    } catch (const ParseFailure&) {
        // The real parse reports it.
    }
}

// Maps a drawing code page name to one iconv knows: "ansi_1251" becomes "CP1251" and "DOS850"
// becomes "CP850". An empty name falls back to CP1252, and a name with neither prefix is passed on
// in upper case.
std::string iconvName(std::string codepage) {
    for (char& c : codepage) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (codepage.empty()) return "CP1252";
    // These two must be tested before the prefix loop, which would turn them into CP950 and CP936.
    if (codepage == "ANSI_950") return "BIG5";
    if (codepage == "ANSI_936") return "GBK";
    for (const char* prefix : {"ANSI_", "DOS"})
        if (codepage.rfind(prefix, 0) == 0) return "CP" + codepage.substr(std::string_view(prefix).size());
    return codepage;
}

// All or nothing: `out` is assigned only after the entire input has been converted, so on false
// the caller can go on with the original bytes.
bool fromCodepage(std::string_view data, const std::string& codepage, std::string& out) {
    iconv_t cd = iconv_open("UTF-8", iconvName(codepage).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // Three output bytes per input byte plus a little room: 100 bytes get 316. Were that too
    // small, iconv would report an error and the function would answer false.
    std::string result(data.size() * 3 + 16, '\0');
    char* in = const_cast<char*>(data.data());
    std::size_t inLeft = data.size();
    char* dst = result.data();
    std::size_t outLeft = result.size();
    const std::size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1) || inLeft != 0) return false;
    // outLeft is the unused tail of the buffer; cutting it off leaves just the converted text.
    result.resize(result.size() - outLeft);
    out = std::move(result);
    return true;
}

// Picks the length by range and puts six bits into each following byte. U+00E9 gives C3 A9, and
// U+4E2D gives E4 B8 AD.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code point of \U+XXXX at s[i], or -1.
long escapeAt(std::string_view s, std::size_t i) {
    // The length test stands first because the tests after it index up to s[i + 2] and the loop up
    // to s[i + 6]. An i at or past the end therefore answers -1 too.
    if (i + 7 > s.size() || s[i] != '\\' || (s[i + 1] != 'U' && s[i + 1] != 'u') || s[i + 2] != '+') return -1;
    long cp = 0;
    for (std::size_t k = i + 3; k < i + 7; ++k) {
        int h = hexValue(s[k]);
        if (h < 0) return -1;
        cp = cp * 16 + h;
    }
    return cp;
}

// Copies plain characters one by one and replaces each valid escape. Two escapes that form a
// surrogate pair become one character.
std::string decodeEscapes(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        long cp = escapeAt(s, i);
        if (cp < 0) {
            out += s[i++];
            continue;
        }
        // From here i stands after the first escape, which is why the lone surrogate case below
        // copies from i - 7.
        i += 7;
        if (cp >= 0xD800 && cp < 0xDC00) {
            long low = escapeAt(s, i);
            if (low >= 0xDC00 && low < 0xE000) {
                i += 7;
                // D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The result is
                // above the surrogate range, so the test below lets it through.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            }
        }
        // A lone surrogate is no character; it stays as it was written.
        if (cp >= 0xD800 && cp < 0xE000) out.append(s.substr(i - 7, 7));
        else appendUtf8(out, static_cast<std::uint32_t>(cp));
    }
    return out;
}

}  // namespace

// True when a byte of the text is not ASCII; whole words at a time, as files are large.
bool hasHighBytes(std::string_view s) {
    std::size_t i = 0;
    for (; i + 32 <= s.size(); i += 32) {
        // memcpy reads the words without any demand on the alignment of the text. The four are
        // joined with OR so that one test of the top bit of each byte covers 32 bytes.
        std::uint64_t w[4];
        std::memcpy(w, s.data() + i, 32);
        if (((w[0] | w[1] | w[2] | w[3]) & 0x8080808080808080ull) != 0) return true;
    }
    // The rest is taken in smaller steps: of 45 bytes, 32 go through the loop above, 8 through
    // this one and 5 singly.
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + i, 8);
        if ((word & 0x8080808080808080ull) != 0) return true;
    }
    for (; i < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80) return true;
    return false;
}

// Looks only for the backslash, U and plus sign, not for the digits. A true answer can therefore
// still lead to a decoding that changes nothing.
bool hasEscapes(std::string_view s) {
    for (std::size_t at = s.find('\\'); at != std::string_view::npos; at = s.find('\\', at + 1))
        if (at + 2 < s.size() && (s[at + 1] == 'U' || s[at + 1] == 'u') && s[at + 2] == '+') return true;
    return false;
}

bool textToUtf8(std::string_view data, std::string& out) {
    const bool high = hasHighBytes(data);
    const bool escapes = hasEscapes(data);
    if (!high && !escapes) return false;
    std::string version, codepage;
    headerFacts(data, version, codepage);
    std::string converted;
    std::string_view text = data;
    // Version names of equal length compare in order as plain strings: "AC1015" is below "AC1021".
    // A missing version counts as an old file.
    const bool unicodeFile = !version.empty() && version >= "AC1021";
    // `text` becomes a view into `converted`, which has to live until `out` is filled. If the
    // conversion fails, `text` still views the original bytes.
    if (high && !unicodeFile && fromCodepage(data, codepage, converted)) text = converted;
    // Escapes are decoded after the conversion because in GBK and BIG5 the second byte of a
    // character can have the value of a backslash.
    out = escapes ? decodeEscapes(text) : std::string(text);
    return true;
}

namespace {

// One UTF-8 character at s[i]: its length (0 when the bytes are not UTF-8) and code point.
int utf8At(std::string_view s, std::size_t i, std::uint32_t& cp) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // Lead bytes C0 and C1 could only start overlong forms, and F5 upwards would pass U+10FFFF, so
    // they get length 0 like stray continuation bytes.
    int len = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) return 0;
    cp = len == 4 ? c & 0x07 : len == 3 ? c & 0x0F : c & 0x1F;
    for (int k = 1; k < len; ++k) {
        const unsigned char cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((cc & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Refuses overlong forms, surrogates and values past U+10FFFF. E0 80 80, for example, has the
    // right bit pattern but yields 0, which is below 0x800.
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
    return len;
}

// The counterpart of decodeEscapes: four upper-case digits each time, so U+1F600 is written as
// \U+D83D\U+DE00.
void appendEscape(std::string& out, std::uint32_t cp) {
    static const char* hex = "0123456789ABCDEF";
    auto one = [&](std::uint32_t v) {
        out += "\\U+";
        for (int shift = 12; shift >= 0; shift -= 4) out += hex[(v >> shift) & 0xF];
    };
    if (cp >= 0x10000) {
        one(0xD800 + ((cp - 0x10000) >> 10));
        one(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
        one(cp);
    }
}

}  // namespace

// Pure ASCII text is the same in both code pages and returns at once, unchanged.
std::string encodeForOldFile(std::string& text) {
    if (!hasHighBytes(text)) return "ANSI_1252";
    bool cjk = false;
    for (std::size_t i = 0; i < text.size() && !cjk;) {
        std::uint32_t cp = 0;
        int len = static_cast<unsigned char>(text[i]) < 0x80 ? 1 : utf8At(text, i, cp);
        if (len > 1 && cp >= 0x2E80 && cp < 0xFFF0) cjk = true;
        // A byte that is not UTF-8 has length 0; the minimum of 1 keeps the loop moving past it.
        i += static_cast<std::size_t>(std::max(len, 1));
    }
    const char* dxfName = cjk ? "ANSI_936" : "ANSI_1252";
    iconv_t cd = iconv_open(cjk ? "GBK" : "CP1252", "UTF-8");
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::string_view s = text;
    for (std::size_t i = 0; i < s.size();) {
        // ASCII runs go as they are.
        std::size_t j = i;
        while (j < s.size() && static_cast<unsigned char>(s[j]) < 0x80) ++j;
        out.append(s.substr(i, j - i));
        if (j == s.size()) break;
        i = j;
        std::uint32_t cp = 0;
        const int len = utf8At(s, i, cp);
        if (len == 0) {
            // A stray byte E9 becomes \U+00E9, and reading resumes at the very next byte.
            appendEscape(out, static_cast<unsigned char>(s[i]));
            ++i;
            continue;
        }
        char buf[8];
        char* in = const_cast<char*>(s.data() + i);
        // iconv gets one character at a time, so a character the code page lacks turns into an
        // escape without affecting its neighbours. If iconv_open failed, every character outside
        // ASCII is escaped.
        std::size_t inLeft = static_cast<std::size_t>(len);
        char* dst = buf;
        std::size_t outLeft = sizeof buf;
        if (cd != reinterpret_cast<iconv_t>(-1) && iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0)
            out.append(buf, static_cast<std::size_t>(dst - buf));
        else
            appendEscape(out, cp);
        // Puts the converter back in its initial state, so that a failed character leaves nothing
        // behind for the next one.
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv(cd, nullptr, nullptr, nullptr, nullptr);
        i += static_cast<std::size_t>(len);
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    // `s` views `text` during the loop, so the result is built apart and moved in only now.
    text = std::move(out);
    return dxfName;
}

}  // namespace cadhost::dxf
