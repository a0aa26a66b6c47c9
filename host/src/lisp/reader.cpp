/*
 * Reads AutoLISP text by recursive descent over a single cursor. A caller asks more() whether an
 * expression follows and then calls read(), which notes where it starts and hands over to
 * readExpr; that picks string, quote, list or token by the next character, and parseAtom decides
 * what a token means. Characters are consumed through take(), which keeps the line count right.
 * Errors leave as ReadError with a line number, and the cursor stays where the trouble was found.
 */
#include "lisp/reader.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <limits>
#include <vector>

namespace cadhost::lisp {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// NUL is included because peek() returns it at the end of the text, so the last token closes like
// the others. A quote or parenthesis ends a token without a blank: abc"d" is a symbol and then a
// string.
bool isDelimiter(char c) {
    return c == '\0' || c == '(' || c == ')' || c == '\'' || c == '"' || c == ';' ||
           std::isspace(static_cast<unsigned char>(c));
}

// True when the token is a number as AutoLISP writes one; `isReal` tells which kind.
bool numberShape(std::string_view t, bool& isReal) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t intDigits = 0, fracDigits = 0;
    while (i < t.size() && isDigit(t[i])) ++i, ++intDigits;
    bool dot = false;
    if (i < t.size() && t[i] == '.') {
        dot = true;
        ++i;
        while (i < t.size() && isDigit(t[i])) ++i, ++fracDigits;
    }
    // One digit on either side of the point is enough, so "1." and ".5" are numbers, while "+",
    // "-" and "." are left to become symbols.
    if (intDigits + fracDigits == 0) return false;
    bool exponent = false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < t.size() && isDigit(t[i])) ++i, ++expDigits;
        // An exponent mark without digits spoils the whole token: "2e" and "1e+" are symbols, not
        // the number 2 or 1.
        if (expDigits == 0) return false;
        exponent = true;
    }
    if (i != t.size()) return false;
    isReal = dot || exponent;
    return true;
}

// The decimal exponent of the leading digit of a number token whose mantissa is not zero.
long long leadingExponent(std::string_view t) {
    std::size_t i = (t.front() == '+' || t.front() == '-') ? 1 : 0;
    long long position = 0;
    bool found = false;
    // Digits after the first nonzero one each raise the position: "1200" gives 3, and leading
    // zeros count for nothing.
    for (; i < t.size() && isDigit(t[i]); ++i) {
        if (found) ++position;
        else found = t[i] != '0';
    }
    if (i < t.size() && t[i] == '.') {
        // Behind the point the position falls until a nonzero digit turns up. In "0.05" it goes to
        // -1 at the 0 and to -2 at the 5; with "e3" added the result is 1.
        for (++i; i < t.size() && isDigit(t[i]); ++i) {
            if (found) continue;
            --position;
            found = t[i] != '0';
        }
    }
    long long exponent = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        const bool negative = i < t.size() && t[i] == '-';
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        // Far beyond any double's range either way; saturating keeps the sum from overflowing.
        for (; i < t.size() && isDigit(t[i]); ++i) exponent = std::min(exponent * 10 + (t[i] - '0'), 1000000LL);
        if (negative) exponent = -exponent;
    }
    return position + exponent;
}

double toDouble(std::string_view t) {
    // from_chars accepts a leading minus but not a plus.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double d = 0.0;
    if (std::from_chars(t.data(), t.data() + t.size(), d).ec == std::errc::result_out_of_range) {
        // Too large reads as an infinity, too small as a zero, both keeping the sign.
        const bool negative = t.front() == '-';
        // from_chars reports overflow and underflow with the same code and leaves d untouched, so
        // the size has to come from the token: "1e400" gives 400 and an infinity, "1e-400" gives
        // -400 and a zero.
        d = leadingExponent(t) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        if (negative) d = -d;
    }
    return d;
}

}  // namespace

ValuePtr parseAtom(std::string_view token) {
    bool isReal = false;
    if (numberShape(token, isReal)) {
        if (!isReal) {
            std::string_view digits = token;
            if (digits.front() == '+') digits.remove_prefix(1);
            long long v = 0;
            auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
            // A whole number outside 32 bits falls through to the real below: 2147483647 stays an
            // integer, 2147483648 becomes 2147483648.0. Digits too many even for 64 bits set ec
            // and go the same way.
            if (ec == std::errc() && p == digits.data() + digits.size() &&
                v >= std::numeric_limits<std::int32_t>::min() &&
                v <= std::numeric_limits<std::int32_t>::max()) {
                return makeInt(static_cast<std::int32_t>(v));
            }
        }
        return makeReal(toDouble(token));
    }
    ValuePtr sym = makeSymbol(token);
    // makeSymbol has already upper-cased the name, so nil, Nil and NIL all match here.
    if (sym->text == "NIL") return nullptr;
    if (sym->text == "T") return symbolT();
    return sym;
}

// There is no bounds check, so callers must know that a character is left.
char Reader::take() {
    char c = mText[mPos++];
    if (c == '\n') ++mLine;
    return c;
}

void Reader::skipBlank() {
    while (mPos < mText.size()) {
        char c = peek();
        // A NUL byte (a binary file read as a script) separates like a blank; as the end-of-text
        // mark of peek() it would otherwise end every token before it starts.
        if (std::isspace(static_cast<unsigned char>(c)) || c == '\0') {
            take();
        } else if (c == ';') {
            // Both opening characters are taken before the search for the end; otherwise the bar
            // in ";|;" would serve as opener and closer at once.
            if (mPos + 1 < mText.size() && mText[mPos + 1] == '|') {
                take();
                take();
                while (mPos < mText.size() &&
                       !(peek() == '|' && mPos + 1 < mText.size() && mText[mPos + 1] == ';'))
                    take();
                // A block comment that is never closed runs to the end of the text without an
                // error, and then there is no closing pair to take.
                if (mPos < mText.size()) {
                    take();
                    take();
                }
            } else {
                while (mPos < mText.size() && peek() != '\n') take();
            }
        } else {
            break;
        }
    }
}

bool Reader::more() {
    skipBlank();
    return mPos < mText.size();
}

ValuePtr Reader::read() {
    skipBlank();
    // The start is noted after the blanks, so line() and lastText() refer to the expression itself
    // and not to comments before it.
    mStart = mPos;
    mStartLine = mLine;
    // A ReadError thrown inside a list skips the matching decrement, so the count starts afresh or
    // a failed expression would use up the depth of later ones.
    mNesting = 0;
    if (peek() == ')') {
        take();
        throw ReadError("extra right paren on input", mStartLine);
    }
    return readExpr();
}

std::string_view Reader::readToken() {
    std::size_t begin = mPos;
    while (mPos < mText.size() && !isDelimiter(peek())) take();
    return mText.substr(begin, mPos - begin);
}

ValuePtr Reader::readString() {
    // Kept from the opening quote, so an unclosed string is reported where it began and not at the
    // end of the text.
    int line = mLine;
    take();  // the opening quote
    std::string s;
    while (true) {
        if (mPos >= mText.size()) throw ReadError("malformed string on input", line);
        char c = take();
        if (c == '"') break;
        if (c != '\\') {
            s.push_back(c);
            continue;
        }
        if (mPos >= mText.size()) throw ReadError("malformed string on input", line);
        char e = take();
        switch (e) {
        case 'n': s.push_back('\n'); break;
        case 'r': s.push_back('\r'); break;
        case 't': s.push_back('\t'); break;
        case 'e': s.push_back('\x1b'); break;
        default:
            if (e >= '0' && e <= '7') {
                int code = e - '0';
                // Up to two more octal digits follow the first: \101 is 8*(8*1+0)+1 = 65, the
                // letter A, and in \0331 the final 1 is an ordinary character. At the end of the
                // text peek() gives NUL, which stops the loop.
                for (int k = 0; k < 2 && peek() >= '0' && peek() <= '7'; ++k) code = code * 8 + (take() - '0');
                s.push_back(static_cast<char>(code));
            } else {
                s.push_back(e);  // \" and \\ and any other escaped character stand for themselves
            }
        }
    }
    return makeString(std::move(s));
}

ValuePtr Reader::readExpr() {
    skipBlank();
    if (mPos >= mText.size()) throw ReadError("malformed list on input", mStartLine);
    char c = peek();
    if (c == '"') return readString();
    if (c == '\'') {
        take();
        ValuePtr quoted = readExpr();
        // 'x becomes the list (QUOTE x), the same value as if it had been written out.
        return makeList({makeSymbol("QUOTE"), quoted});
    }
    if (c == '(') {
        int line = mLine;
        // Checked before going deeper: 1000 open lists are accepted and the next one is refused.
        // Both ways out of the loop below lead to the decrement.
        if (++mNesting > kMaxReadNesting) throw ReadError("nesting too deep on input", line);
        take();
        std::vector<ValuePtr> items;
        ValuePtr tail;
        while (true) {
            skipBlank();
            if (mPos >= mText.size()) throw ReadError("malformed list on input", line);
            if (peek() == ')') {
                take();
                break;
            }
            // A dot means a dotted pair only when it stands alone: (1 . 5) is a pair, whereas (1
            // .5) is a list of 1 and 0.5.
            if (peek() == '.' && isDelimiter(mPos + 1 < mText.size() ? mText[mPos + 1] : '\0')) {
                take();
                // A pair needs an item before the dot and exactly one expression after it, so ( .
                // 1) and (1 . 2 3) are errors. A list after the dot simply continues this one: (1
                // . (2 3)) reads as (1 2 3).
                if (items.empty()) throw ReadError("invalid dotted pair", mLine);
                tail = readExpr();
                skipBlank();
                if (peek() != ')') throw ReadError("invalid dotted pair", mLine);
                take();
                break;
            }
            items.push_back(readExpr());
        }
        --mNesting;
        // With no items and no tail this returns the null pointer, so () reads as nil.
        return makeList(items, tail);
    }
    if (c == ')') throw ReadError("extra right paren on input", mLine);
    // The token has at least one character, since blanks, comments, quotes and parentheses have
    // been dealt with above; that keeps the reader moving forward.
    std::string_view token = readToken();
    return parseAtom(token);
}

// The first malformed expression throws out of here, and the caller gets none of those read before
// it.
std::vector<ValuePtr> readAll(std::string_view text) {
    Reader reader(text);
    std::vector<ValuePtr> out;
    while (reader.more()) out.push_back(reader.read());
    return out;
}

}  // namespace cadhost::lisp
