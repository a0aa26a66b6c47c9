// Strings: joining, cutting, case, conversions to and from numbers, reading, and wcmatch.
// Strings are bytes; case and character classes are those of ASCII.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "host/editor.h"
#include "host/runtime.h"
#include "lisp/builtins.h"
#include "lisp/console.h"
#include "lisp/printer.h"
#include "lisp/reader.h"

namespace cadhost::lisp {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The longest number at the start of the text, after blanks, as the reader would read it alone.
std::string_view leadingNumber(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    // Blanks are left out of the result but a sign is kept: "  -12abc" gives "-12".
    const std::size_t begin = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    for (; i < s.size() && isDigit(s[i]); ++i) ++digits;
    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && isDigit(s[i]); ++i) ++digits;
    // A sign or a point without a digit on either side is no number; the caller gets an empty
    // view.
    if (digits == 0) return {};
    // The number ends here unless a complete exponent follows: "3e+5x" gives "3e+5", but "3e+"
    // gives only "3".
    std::size_t end = i;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (i < s.size() && isDigit(s[i])) {
            while (i < s.size() && isDigit(s[i])) ++i;
            end = i;
        }
    }
    return s.substr(begin, end - begin);
}

// A system variable that holds a small integer, or the fallback when the host has none.
int shortVariable(const char* name, int fallback) {
    resbuf rb{};
    if (acedGetVar(name, &rb) != RTNORM) return fallback;
    // acedGetVar hands a string over in memory the caller must release, so it is freed even though
    // only a short is wanted.
    if (rb.restype == RTSTR && rb.resval.rstring != nullptr) acutDelString(rb.resval.rstring);
    return rb.restype == RTSHORT ? rb.resval.rint : fallback;
}

// The format must take its precision through *. The first snprintf only measures; the second needs
// one more byte for the terminator, which is then dropped.
std::string formatted(const char* format, int precision, double v) {
    const int n = std::snprintf(nullptr, 0, format, precision, v);
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, precision, v);
    out.pop_back();
    return out;
}

// Adds one unit in the last place of a run of decimal digits (the point skipped); answers false
// when the carry runs out of the front.
bool roundUp(std::string& digits) {
    // Works from the last digit forward while nines turn to zeros: "1.99" becomes "2.00". "9.99"
    // becomes "0.00" with false, and the caller has to put the 1 in front.
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] == '.') continue;
        if (digits[i] != '9') {
            ++digits[i];
            return true;
        }
        digits[i] = '0';
    }
    return false;
}

// printf rounds the binary value half to even; the drawing's units round a half away from zero.
// Both work from the exact decimal expansion of the double, which these precisions always reach.
std::string decimalText(double magnitude, int precision) {
    // No double has more than 1074 digits after the point, so at 1100 printf has nothing left to
    // round.
    std::string exact = formatted("%.*f", 1100, magnitude);
    const std::size_t point = exact.find('.');
    // Index of the first digit to be dropped. The expansion is exact, so that digit alone decides:
    // 0.125 at two places becomes 0.13, while 1.005, stored slightly below, becomes 1.00.
    const std::size_t keep = point + 1 + static_cast<std::size_t>(precision);
    const bool up = exact[keep] >= '5';
    // With no decimals the point goes too: 2.5 is cut to "2" and then rounded up to "3".
    exact.resize(precision == 0 ? point : keep);
    if (up && !roundUp(exact)) exact.insert(exact.begin(), '1');
    return exact;
}

std::string scientificText(double magnitude, int precision) {
    // A double has at most 767 significant digits, so 800 places again show it exactly.
    std::string exact = formatted("%.*e", 800, magnitude);
    const std::size_t e = exact.find('e');
    int exponent = std::atoi(exact.c_str() + e + 1);
    // The mantissa is one digit, the point and then the decimals, which puts the first dropped
    // digit at this index.
    const std::size_t keep = 2 + static_cast<std::size_t>(precision);
    const bool up = exact[keep] >= '5';
    std::string mantissa = exact.substr(0, precision == 0 ? 1 : keep);
    if (up && !roundUp(mantissa)) {
        mantissa.insert(mantissa.begin(), '1');  // 9.99 became 10.00: one digit more, one place up
        mantissa.erase(mantissa.size() - 1);
        // For 9.996 at two places the mantissa goes "9.99", "0.00", "10.00", "10.0", and this swap
        // moves the point back behind the first digit: "1.00".
        if (precision > 0) std::swap(mantissa[1], mantissa[2]);
        ++exponent;
    }
    char tail[16];
    // At least two exponent digits, three when needed: E+05, E-300.
    std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return mantissa + tail;
}

std::string rtos(double v, int mode, int precision) {
    // NaN and infinities are answered first because their printed forms have no digits or point
    // for the helpers to index.
    if (std::isnan(v)) return "1.#IND";
    if (std::isinf(v)) return v > 0 ? "1.#INF" : "-1.#INF";
    // Only the magnitude is rounded, so -2.5 and 2.5 round alike. The zero test stops at the E,
    // since digits of the exponent say nothing about the value.
    std::string text = mode == 1 ? scientificText(std::fabs(v), precision) : decimalText(std::fabs(v), precision);
    // A value that rounds to zero shows no sign.
    const bool zero = text.substr(0, text.find('E')).find_first_of("123456789") == std::string::npos;
    return std::signbit(v) && !zero ? "-" + text : text;
}

// ---------------------------------------------------------------------------------------------
// wcmatch

struct Token {
    // One element of a pattern. ch belongs to Literal; negated and ranges belong to Set.
    enum Kind { Literal, Digit, Alpha, NotAlnum, AnyOne, AnyRun, Set } kind = Literal;
    unsigned char ch = 0;
    bool negated = false;  // [~...]
    // Inclusive byte ranges; a single character is a range whose two ends are equal.
    std::vector<std::pair<unsigned char, unsigned char>> ranges;

    bool matches(unsigned char c) const {
        switch (kind) {
        case Literal: return c == ch;
        case Digit: return std::isdigit(c) != 0;
        case Alpha: return std::isalpha(c) != 0;
        case NotAlnum: return std::isalnum(c) == 0;
        case AnyOne: return true;
        // A run has no character test of its own: Alternative::matches deals with it before asking
        // a token.
        case AnyRun: return false;
        case Set: break;
        }
        bool in = false;
        // A reversed range such as [z-a] contains nothing.
        for (const auto& [lo, hi] : ranges) in = in || (c >= lo && c <= hi);
        return in != negated;
    }
};

// One of the comma-separated parts of a pattern. It has to match the whole text, and negated turns
// its answer round.
struct Alternative {
    bool negated = false;  // a leading ~
    std::vector<Token> tokens;

    bool matches(std::string_view s) const {
        // One-character tokens and runs: a run only ever needs to grow from its last start.
        std::size_t i = 0, t = 0, runToken = SIZE_MAX, runStart = 0;
        // For *ab on "aab" the run starts empty, a matches, b fails on the second a, the run takes
        // in the first a, and then a and b match to the end.
        while (i < s.size()) {
            if (t < tokens.size() && tokens[t].kind == Token::AnyRun) {
                // A newer run replaces the remembered one: whatever an earlier run could still
                // take in, the newer one can as well.
                runToken = t++;
                runStart = i;
            } else if (t < tokens.size() && tokens[t].matches(static_cast<unsigned char>(s[i]))) {
                ++i;
                ++t;
            } else if (runToken != SIZE_MAX) {
                // Goes back to the token after the run and makes the run one character longer.
                t = runToken + 1;
                i = ++runStart;
            } else {
                // Without a run to lengthen, the mismatch is final, which a negated alternative
                // counts as a match.
                return negated;
            }
        }
        while (t < tokens.size() && tokens[t].kind == Token::AnyRun) ++t;
        // The text is used up and trailing runs match nothing, so other tokens left over mean no
        // match.
        return (t == tokens.size()) != negated;
    }
};

// [...] or [~...] starting after the "["; a "]" right after the opening stands for itself.
// Answers false when the set is never closed (the "[" is then a plain character).
bool parseSet(std::string_view p, std::size_t& i, Token& set) {
    // Works on a copy of the position: if the set is never closed, i stays put and the caller
    // reads on right after the "[".
    std::size_t k = i;
    set.kind = Token::Set;
    if (k < p.size() && p[k] == '~') {
        set.negated = true;
        ++k;
    }
    bool first = true;
    while (k < p.size() && (p[k] != ']' || first)) {
        first = false;
        unsigned char lo = static_cast<unsigned char>(p[k]);
        // A backquote makes the next character plain, so even a "]" can be a member.
        if (p[k] == '`' && k + 1 < p.size()) lo = static_cast<unsigned char>(p[++k]);
        ++k;
        unsigned char hi = lo;
        // A "-" right before the closing "]" is no range but a member: [a-] holds a and -.
        if (k + 1 < p.size() && p[k] == '-' && p[k + 1] != ']') {
            ++k;
            if (p[k] == '`' && k + 1 < p.size()) ++k;
            hi = static_cast<unsigned char>(p[k++]);
        }
        set.ranges.emplace_back(lo, hi);
    }
    if (k >= p.size()) return false;
    i = k + 1;
    return true;
}

std::vector<Alternative> parsePattern(std::string_view p) {
    // Starts with one empty alternative, so an empty pattern matches only an empty text.
    std::vector<Alternative> alternatives(1);
    std::size_t i = 0;
    bool atStart = true;
    while (i < p.size()) {
        // Fetched anew for each character because emplace_back below may move the alternatives.
        Alternative& alt = alternatives.back();
        const char c = p[i++];
        // Only the first character of an alternative can negate it; a later ~ is a plain
        // character.
        if (atStart && c == '~') {
            alt.negated = true;
            atStart = false;
            continue;
        }
        atStart = false;
        Token tok;
        switch (c) {
        case ',':
            alternatives.emplace_back();
            atStart = true;
            // Continues the outer loop, so the comma itself adds no token.
            continue;
        case '#': tok.kind = Token::Digit; break;
        case '@': tok.kind = Token::Alpha; break;
        case '.': tok.kind = Token::NotAlnum; break;
        case '?': tok.kind = Token::AnyOne; break;
        case '*': tok.kind = Token::AnyRun; break;
        case '`':
            tok.ch = static_cast<unsigned char>(i < p.size() ? p[i++] : '`');
            break;
        case '[':
            // The failed attempt has already changed the token's kind and perhaps its ranges, so
            // it is replaced whole.
            if (!parseSet(p, i, tok)) tok = Token{Token::Literal, '[', false, {}};
            break;
        default: tok.ch = static_cast<unsigned char>(c);
        }
        alt.tokens.push_back(std::move(tok));
    }
    return alternatives;
}

// One matching alternative is enough: "~ab*,abc" accepts "abc" through its second part although
// the first refuses it. Letters are compared with their case.
bool wildcardMatch(std::string_view text, std::string_view pattern) {
    for (const auto& alt : parsePattern(pattern))
        if (alt.matches(text)) return true;
    return false;
}

}  // namespace

void defineStringBuiltins(BuiltinTable& b) {
    b["STRCAT"] = [](Console&, const Args& a) {
        std::string out;
        for (const auto& v : a) out += stringArg(v);
        return makeString(std::move(out));
    };
    b["STRLEN"] = [](Console&, const Args& a) {
        std::size_t n = 0;
        for (const auto& v : a) n += stringArg(v).size();
        return makeInt(n > INT_MAX ? INT_MAX : static_cast<std::int32_t>(n));
    };
    b["SUBSTR"] = [](Console&, const Args& a) {
        argCount(a, 2, 3);
        const std::string& s = stringArg(a[0]);
        const std::int32_t start = intArg(a[1]);
        // Positions count from 1; refusing less also keeps the subtraction below from wrapping to
        // a huge offset.
        if (start < 1) badValue("positive", a[1]);
        // Stands for the rest of the string, both when the count is left out and when it is nil.
        std::size_t count = std::string::npos;
        if (a.size() == 3 && a[2] != nullptr) {
            const std::int32_t n = intArg(a[2]);
            if (n < 0) badValue("non-negative", a[2]);
            count = static_cast<std::size_t>(n);
        }
        const std::size_t from = static_cast<std::size_t>(start) - 1;
        // std::string::substr throws for an offset past the end, so a start beyond the text is
        // answered with "" first. A count that is too large is cut: (substr "abc" 2 9) is "bc".
        return makeString(from >= s.size() ? std::string() : s.substr(from, count));
    };
    b["STRCASE"] = [](Console&, const Args& a) {
        argCount(a, 1, 2);
        std::string s = stringArg(a[0]);
        const bool lower = a.size() == 2 && a[1] != nullptr;
        for (char& c : s)
            c = static_cast<char>(lower ? std::tolower(static_cast<unsigned char>(c))
                                        : std::toupper(static_cast<unsigned char>(c)));
        return makeString(std::move(s));
    };

    b["ITOA"] = [](Console&, const Args& a) {
        argCount(a, 1, 1);
        return makeString(std::to_string(intArg(a[0])));
    };
    b["ATOI"] = [](Console&, const Args& a) {
        // The digits after blanks and a sign, up to the first other character; beyond the 32-bit
        // range the value stops at the limit.
        argCount(a, 1, 1);
        const std::string& s = stringArg(a[0]);
        std::size_t i = 0;
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        const bool negative = i < s.size() && s[i] == '-';
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::int64_t v = 0;
        // The negative side reaches one further, to -2147483648.
        const std::int64_t limit = negative ? std::int64_t{INT_MAX} + 1 : INT_MAX;
        // Capping at every digit keeps v small enough for 64 bits however long the text:
        // "99999999999" stays at 2147483647.
        for (; i < s.size() && isDigit(s[i]); ++i) v = std::min(v * 10 + (s[i] - '0'), limit);
        return makeInt(static_cast<std::int32_t>(negative ? -v : v));
    };
    b["ATOF"] = [](Console&, const Args& a) {
        argCount(a, 1, 1);
        const std::string_view number = leadingNumber(stringArg(a[0]));
        // Text without a leading number counts as 0.0; otherwise what follows the number is
        // ignored, so "12abc" gives 12.0.
        return makeReal(number.empty() ? 0.0 : numberValue(parseAtom(number)));
    };
    b["DISTOF"] = [](Console&, const Args& a) {
        // Only the decimal and scientific forms are read, whatever the mode.
        argCount(a, 1, 2);
        const std::string& s = stringArg(a[0]);
        if (a.size() == 2 && a[1] != nullptr) {
            const std::int32_t mode = intArg(a[1]);
            if (mode < 1 || mode > 5) badValue("distof mode", a[1]);
        }
        const auto first = s.find_first_not_of(" \t");
        if (first == std::string::npos) return ValuePtr();
        const std::string_view text = std::string_view(s).substr(first, s.find_last_not_of(" \t") + 1 - first);
        // Unlike ATOF, the trimmed text must be a number from end to end: "12abc" gives nil.
        if (leadingNumber(text) != text) return ValuePtr();
        return makeReal(numberValue(parseAtom(text)));
    };
    b["RTOS"] = [](Console&, const Args& a) {
        argCount(a, 1, 3);
        const double v = numberArg(a[0]);
        // The drawing's settings apply unless an argument that isn't nil replaces them; 2 and 4
        // serve when the host has no such variable.
        int mode = shortVariable("LUNITS", 2);
        int precision = shortVariable("LUPREC", 4);
        if (a.size() >= 2 && a[1] != nullptr) {
            mode = intArg(a[1]);
            if (mode < 1 || mode > 5) badValue("rtos mode", a[1]);
        }
        if (a.size() == 3 && a[2] != nullptr) {
            precision = intArg(a[2]);
            if (precision < 0) badValue("non-negative", a[2]);
        }
        // A mode passed as an argument has been checked above, so this catches an LUNITS value out
        // of range, which falls back to decimal instead of failing.
        if (mode < 1 || mode > 5) mode = 2;
        // Engineering, architectural and fractional units (3 to 5) are written as decimal ones.
        return makeString(rtos(v, mode == 1 ? 1 : 2, std::clamp(precision, 0, 15)));
    };

    b["READ"] = [](Console&, const Args& a) {
        argCount(a, 0, 1);
        if (a.empty()) return ValuePtr();
        // Only the first expression is read; the rest of the text is ignored. The reader's own
        // error is rethrown as a LispError with the same message.
        Reader reader(stringArg(a[0]));
        try {
            return reader.more() ? reader.read() : ValuePtr();
        } catch (const ReadError& e) {
            throw LispError(e.what());
        }
    };
    b["CHR"] = [](Console&, const Args& a) {
        // The low eight bits are the character; a zero byte is the empty string.
        argCount(a, 1, 1);
        // Going through unsigned makes negative codes well defined: -1 gives byte 255, and 321
        // gives 65, the letter A.
        const auto c = static_cast<char>(static_cast<std::uint32_t>(intArg(a[0])) & 0xFFu);
        return makeString(c == '\0' ? std::string() : std::string(1, c));
    };
    b["ASCII"] = [](Console&, const Args& a) {
        argCount(a, 1, 1);
        const std::string& s = stringArg(a[0]);
        // The cast keeps bytes above 127 positive: byte 200 answers 200, not -56.
        return makeInt(s.empty() ? 0 : static_cast<unsigned char>(s[0]));
    };
    b["WCMATCH"] = [](Console&, const Args& a) {
        argCount(a, 2, 2);
        const std::string& text = stringArg(a[0]);
        return truth(wildcardMatch(text, stringArg(a[1])));
    };
}

}  // namespace cadhost::lisp
