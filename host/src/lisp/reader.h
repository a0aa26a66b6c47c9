// The console's AutoLISP reader: one expression at a time from a text, so that a script can go
// on after an expression that failed. Comments run from ';' to the end of the line, or from ";|"
// to "|;".
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "lisp/value.h"

namespace cadhost::lisp {

struct CADHOST_API ReadError : std::runtime_error {
    ReadError(const std::string& message, int line) : std::runtime_error(message), line(line) {}
    int line;
};

class CADHOST_API Reader {
public:
    explicit Reader(std::string_view text) : mText(text) {}

    // Skips blanks and comments; true when another expression follows.
    bool more();
    // Reads the next expression. A malformed one throws ReadError; after an extra ")" the reader
    // stands behind it, so reading can go on.
    ValuePtr read();

    // Line (1-based) where the last expression read began, and its source text.
    int line() const { return mStartLine; }
    std::string_view lastText() const { return mText.substr(mStart, mPos - mStart); }

private:
    ValuePtr readExpr();
    ValuePtr readString();
    std::string_view readToken();
    void skipBlank();
    char peek() const { return mPos < mText.size() ? mText[mPos] : '\0'; }
    char take();

    std::string_view mText;
    std::size_t mPos = 0;
    std::size_t mStart = 0;
    int mLine = 1;
    int mStartLine = 1;
    int mNesting = 0;
};

// Lists nest at most this deep in a text; deeper ones are refused rather than exhausting the stack.
constexpr int kMaxReadNesting = 1000;

// An atom as the reader reads it: integers (32-bit, wider ones become reals), reals ("1.",
// ".5", "2e3"), nil, or else a symbol.
CADHOST_API ValuePtr parseAtom(std::string_view token);

// Every expression of a text, for tests and small callers.
CADHOST_API std::vector<ValuePtr> readAll(std::string_view text);

}  // namespace cadhost::lisp
