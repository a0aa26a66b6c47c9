// CString on std::string.
#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "host/mfc.h"
#include "runtime/runtime_internal.h"

namespace {
// Brings a position into 0..size, so that substr and insert do not throw: for a size of 3, -2
// gives 0 and 9 gives 3. The sign is tested first because a negative value cast to size_t would
// become huge.
std::size_t clampPos(int pos, std::size_t size) {
    if (pos < 0) return 0;
    return std::min(static_cast<std::size_t>(pos), size);
}
bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
}  // namespace

CString::CString(const char* text, int length) {
    // Copying stops at a NUL or after length characters, so the source needs no terminator if that
    // many can be read: "abcdef" with 3 gives "abc".
    if (text != nullptr && length > 0) mText.assign(text, strnlen(text, static_cast<std::size_t>(length)));
}

CString::CString(char ch, int repeat) {
    if (repeat > 0) mText.assign(static_cast<std::size_t>(repeat), ch);
}

char CString::GetAt(int index) const {
    // The index equal to the length also yields NUL, like the terminator of a C string.
    if (index < 0 || static_cast<std::size_t>(index) >= mText.size()) return '\0';
    return mText[static_cast<std::size_t>(index)];
}

void CString::SetAt(int index, char ch) {
    if (index >= 0 && static_cast<std::size_t>(index) < mText.size()) mText[static_cast<std::size_t>(index)] = ch;
}

char* CString::GetBuffer(int minLength) {
    // The text grows with NULs to give the caller room and is never shortened here. Until
    // ReleaseBuffer is called the padding counts towards the length, and a later change to the
    // string may invalidate the pointer.
    if (minLength > 0 && mText.size() < static_cast<std::size_t>(minLength))
        mText.resize(static_cast<std::size_t>(minLength), '\0');
    return mText.data();
}

void CString::ReleaseBuffer(int newLength) {
    // A negative length means up to the first NUL: "ab" written into a buffer of 10 leaves a
    // length of 2. An explicit length can cut the text but not extend it.
    if (newLength < 0) mText.resize(std::strlen(mText.c_str()));
    else mText.resize(std::min(static_cast<std::size_t>(newLength), mText.size()));
}

void CString::Format(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    // mText is assigned after the call has returned, so an argument may point into this string's
    // own text.
    mText = cadhost::internal::vformat(format, ap);
    va_end(ap);
}

void CString::AppendFormat(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    mText += cadhost::internal::vformat(format, ap);
    va_end(ap);
}

// ASCII letters only, whatever the locale: multibyte (UTF-8) text stays intact, and names
// upper-cased here meet the symbol tables' look-up.
CString& CString::MakeUpper() {
    for (char& c : mText)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return *this;
}

CString& CString::MakeLower() {
    for (char& c : mText)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return *this;
}

CString& CString::MakeReverse() {
    std::reverse(mText.begin(), mText.end());
    return *this;
}

int CString::Compare(const char* other) const {
    const int r = std::strcmp(mText.c_str(), other ? other : "");
    // strcmp promises just a sign, so the result is brought to -1, 0 or 1: r = -7 gives 0 - 1 =
    // -1. A null pointer compares as empty text.
    return (r > 0) - (r < 0);
}

int CString::CompareNoCase(const char* other) const {
    const int r = strcasecmp(mText.c_str(), other ? other : "");
    return (r > 0) - (r < 0);
}

int CString::Find(char ch, int start) const {
    // A negative start is taken as 0 here, while the substring search below answers -1 for it.
    if (start < 0) start = 0;
    const auto pos = mText.find(ch, static_cast<std::size_t>(start));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(const char* sub, int start) const {
    // A start equal to the length is allowed, since an empty sub is found there: in "abc" from 3
    // the result is 3.
    if (sub == nullptr || start < 0 || static_cast<std::size_t>(start) > mText.size()) return -1;
    const auto pos = mText.find(sub, static_cast<std::size_t>(start));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char ch) const {
    const auto pos = mText.rfind(ch);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(const char* chars) const {
    if (chars == nullptr) return -1;
    const auto pos = mText.find_first_of(chars);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

CString CString::Mid(int first) const { return CString(mText.substr(clampPos(first, mText.size()))); }

CString CString::Mid(int first, int count) const {
    if (count <= 0) return CString();
    const std::size_t from = clampPos(first, mText.size());
    // substr clips a count that runs past the end, so only the start needs clamping. Mid(-1, 2) of
    // "abc" is "ab".
    return CString(mText.substr(from, static_cast<std::size_t>(count)));
}

CString CString::Left(int count) const { return CString(mText.substr(0, clampPos(count, mText.size()))); }

CString CString::Right(int count) const {
    // Clamping first keeps the subtraction from wrapping below zero; Right(2) of "abc" starts at 3
    // - 2 = 1 and gives "bc".
    const std::size_t n = clampPos(count, mText.size());
    return CString(mText.substr(mText.size() - n));
}

CString CString::SpanIncluding(const char* chars) const {
    // When all characters belong to the set, pos is npos and substr returns the whole text. With a
    // null set the first character already fails, and the result is empty.
    const auto pos = mText.find_first_not_of(chars ? chars : "");
    return CString(mText.substr(0, pos));
}

CString CString::SpanExcluding(const char* chars) const {
    // A null set stops nowhere, so here the whole text comes back.
    const auto pos = mText.find_first_of(chars ? chars : "");
    return CString(mText.substr(0, pos));
}

// Call it repeatedly with the same start variable, beginning at 0, until start becomes -1. Runs of
// separators are skipped together, so empty tokens are not returned.
CString CString::Tokenize(const char* tokens, int& start) const {
    if (start < 0) return CString();
    const char* set = tokens ? tokens : "";
    const auto from = mText.find_first_not_of(set, static_cast<std::size_t>(start));
    if (from == std::string::npos) {
        start = -1;
        return CString();
    }
    auto to = mText.find_first_of(set, from);
    if (to == std::string::npos) to = mText.size();
    // In "a,b" the first call returns "a" and sets start to 2; the second returns "b" and sets it
    // to 4, one past the length. That is still not negative, so the last token differs from the
    // end, which the third call reports with -1.
    start = static_cast<int>(std::min(to + 1, mText.size() + 1));
    return CString(mText.substr(from, to - from));
}

CString& CString::TrimLeft() {
    auto it = std::find_if_not(mText.begin(), mText.end(), isBlank);
    mText.erase(mText.begin(), it);
    return *this;
}

CString& CString::TrimRight() {
    while (!mText.empty() && isBlank(mText.back())) mText.pop_back();
    return *this;
}

CString& CString::TrimLeft(const char* chars) {
    // If only characters of the set are found, npos as the count erases everything. A null set
    // finds position 0 and erases nothing.
    mText.erase(0, mText.find_first_not_of(chars ? chars : ""));
    return *this;
}

CString& CString::TrimRight(const char* chars) {
    const auto last = mText.find_last_not_of(chars ? chars : "");
    // last + 1 is the length to keep: trimming dots from "ab.." finds b at 1 and erases from 2 on.
    mText.erase(last == std::string::npos ? 0 : last + 1);
    return *this;
}

CString& CString::TrimLeft(char ch) {
    // A NUL as ch makes the set empty, so nothing is trimmed.
    const char set[2] = {ch, '\0'};
    return TrimLeft(set);
}

CString& CString::TrimRight(char ch) {
    const char set[2] = {ch, '\0'};
    return TrimRight(set);
}

// Trimming the right end first leaves fewer characters for TrimLeft to move forward.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(const char* chars) { return TrimRight(chars).TrimLeft(chars); }

int CString::Replace(char oldCh, char newCh) {
    int n = 0;
    for (char& c : mText)
        if (c == oldCh) {
            c = newCh;
            ++n;
        }
    return n;
}

int CString::Replace(const char* oldText, const char* newText) {
    // An empty search text would match at pos without moving it on, and the loop below would not
    // end.
    if (oldText == nullptr || *oldText == '\0') return 0;
    const std::string from = oldText, to = newText ? newText : "";
    int n = 0;
    std::string out;
    std::size_t pos = 0;
    // The search goes on behind each hit in the unchanged mText, so inserted text is not searched
    // again. Replacing "aa" by "a" in "aaa" hits once at 0, then appends the rest from 2, giving
    // "aa" and a count of 1.
    for (std::size_t hit; (hit = mText.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
        out.append(mText, pos, hit - pos);
        out += to;
        ++n;
    }
    out.append(mText, pos, std::string::npos);
    mText.swap(out);
    return n;
}

int CString::Remove(char ch) {
    const auto before = mText.size();
    std::erase(mText, ch);
    return static_cast<int>(before - mText.size());
}

int CString::Insert(int index, char ch) {
    // An index past the end appends and a negative one inserts at the front; the new length is
    // returned.
    mText.insert(clampPos(index, mText.size()), 1, ch);
    return GetLength();
}

int CString::Insert(int index, const char* text) {
    if (text != nullptr) mText.insert(clampPos(index, mText.size()), text);
    return GetLength();
}

int CString::Delete(int index, int count) {
    // Unlike Insert, an index outside the text changes nothing instead of being clamped. A count
    // that is too large erases to the end: Delete(1, 9) on "abc" leaves "a" and returns 1.
    if (count > 0 && index >= 0 && static_cast<std::size_t>(index) < mText.size())
        mText.erase(static_cast<std::size_t>(index), static_cast<std::size_t>(count));
    return GetLength();
}
