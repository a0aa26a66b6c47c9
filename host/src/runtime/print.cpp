// The command line (stdout plus a transcript for tests), fatal aborts, the planar angle helpers
// and wildcard matching.
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <numbers>
#include <string>

#include "host/runtime.h"
#include "host/session.h"
#include "runtime/runtime_internal.h"

namespace cadhost {
namespace {
// Formats text for the command line, writes it to stdout and keeps a copy that takePrinted hands
// over and empties. The copy and the line-start flag share one mutex, so printing and reading may
// happen on different threads. Wildcard matching works in two layers: wcMatch cuts the pattern
// into alternatives and matchOne tests the string against one of them. The rest are small point
// calculations and an abort that reports to stderr.
struct Transcript {
    std::mutex mutex;
    std::string text;
    bool atLineStart = true;
};
Transcript& transcript() {
    // Never deleted, so printing still works while static objects are destroyed at exit.
    static Transcript* t = new Transcript;
    return *t;
}
// 4194304 bytes; beyond that print() drops the oldest text.
constexpr std::size_t kTranscriptLimit = 1 << 22;

}  // namespace

namespace internal {
void print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    Transcript& t = transcript();
    std::lock_guard lock(t.mutex);
    // Empty text leaves the flag as it was, and back() must not be called on an empty string.
    if (!text.empty()) t.atLineStart = text.back() == '\n';
    t.text += text;
    // Cuts down to half the limit, so the costly erase is rare: at 4194305 bytes the first 2097153
    // go and 2097152 stay.
    if (t.text.size() > kTranscriptLimit) t.text.erase(0, t.text.size() - kTranscriptLimit / 2);
}

bool atLineStart() {
    Transcript& t = transcript();
    std::lock_guard lock(t.mutex);
    // A flag of its own rather than a look at the text, because takePrinted may have emptied that
    // in the middle of a line.
    return t.atLineStart;
}

std::string upper(const std::string& text) {
    std::string out = text;
    // toupper is undefined for negative values, which a plain char can hold, hence the cast to
    // unsigned char.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool equalsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
}  // namespace internal

std::string takePrinted() {
    Transcript& t = transcript();
    std::lock_guard lock(t.mutex);
    std::string out;
    // The swap takes the text and empties the transcript under one lock, so no output falls
    // between the two.
    out.swap(t.text);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Wildcards of wcmatch: # digit, @ letter, . neither letter nor digit, * any run, ? any char,
// ~ (first) not, [...] one of, [~...] none of, ` takes the next char literally, comma separates
// alternatives.
namespace {
bool same(char a, char b, bool ignoreCase) {
    if (!ignoreCase) return a == b;
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

// Succeeds only if the whole of `s` fits the pattern from `p` up to `pend`. `pend` may point at a
// comma, so the pattern must be bounded by it and not by a zero.
bool matchOne(const char* s, const char* p, const char* pend, bool ic) {
    while (p < pend) {
        const char c = *p;
        if (c == '*') {
            while (p < pend && *p == '*') ++p;
            // A star at the end accepts whatever is left, even nothing.
            if (p == pend) return true;
            // Tries the rest of the pattern at each later position: for "abc" and "*c" it fails at
            // a and b and succeeds at c.
            for (const char* t = s;; ++t) {
                if (matchOne(t, p, pend, ic)) return true;
                if (*t == '\0') return false;
            }
        }
        // Every item other than a star needs a character, so a pattern with items left fails at
        // the end of the string.
        if (*s == '\0') return false;
        const unsigned char sc = static_cast<unsigned char>(*s);
        switch (c) {
        case '#': if (!std::isdigit(sc)) return false; ++p; break;
        case '@': if (!std::isalpha(sc)) return false; ++p; break;
        case '.': if (std::isalnum(sc)) return false; ++p; break;
        case '?': ++p; break;
        case '`':
            // A ` with nothing after it in this alternative matches nothing.
            if (p + 1 >= pend || !same(*s, p[1], ic)) return false;
            p += 2;
            break;
        case '[': {
            const char* q = p + 1;
            bool negate = false;
            if (q < pend && *q == '~') { negate = true; ++q; }
            bool found = false;
            const char* first = q;
            // A ] directly after [ or [~ is a member and does not close the set: "[]a]" accepts ]
            // or a.
            while (q < pend && (*q != ']' || q == first)) {
                // A dash makes a range only between two characters; in "[a-]" and "[-a]" it stands
                // for itself.
                if (q + 2 < pend && q[1] == '-' && q[2] != ']') {
                    char lo = q[0], hi = q[2], x = *s;
                    // Both bounds and the character are raised to upper case, so [a-f] accepts D
                    // when case is ignored.
                    if (ic) {
                        lo = static_cast<char>(std::toupper(static_cast<unsigned char>(lo)));
                        hi = static_cast<char>(std::toupper(static_cast<unsigned char>(hi)));
                        x = static_cast<char>(std::toupper(sc));
                    }
                    if (x >= lo && x <= hi) found = true;
                    q += 3;
                } else {
                    if (same(*s, *q, ic)) found = true;
                    ++q;
                }
            }
            if (q >= pend) return false;   // no closing bracket
            // Covers both kinds of set: a plain one fails when nothing was found, a negated one
            // when something was.
            if (found == negate) return false;
            p = q + 1;
            break;
        }
        default:
            if (!same(*s, c, ic)) return false;
            ++p;
            break;
        }
        // Each case that gets here has used exactly one character; the star returned earlier.
        ++s;
    }
    return *s == '\0';
}
}  // namespace

// Alternatives are tried from left to right and the first success ends the search. Null arguments
// never match.
bool wcMatch(const char* string, const char* pattern, bool ignoreCase) {
    if (string == nullptr || pattern == nullptr) return false;
    const char* p = pattern;
    while (true) {
        const char* end = p;
        bool inBracket = false;
        // A comma inside brackets belongs to the set and does not separate alternatives.
        while (*end && (inBracket || *end != ',')) {
            // Skipping both characters keeps "`," from splitting the pattern and "`[" from opening
            // a set.
            if (*end == '`' && end[1]) { end += 2; continue; }
            if (*end == '[') inBracket = true;
            else if (*end == ']') inBracket = false;
            ++end;
        }
        const char* start = p;
        bool negate = false;
        // Negates this alternative alone: with "~A*,AB" the string AB fails the first part but
        // matches the second.
        if (start < end && *start == '~') { negate = true; ++start; }
        const bool m = matchOne(string, start, end, ignoreCase);
        if (m != negate) return true;
        // A pattern ending in a comma still yields a last, empty alternative, which matches the
        // empty string.
        if (*end == '\0') return false;
        p = end + 1;
    }
}
}  // namespace cadhost

// Returns the length of the formatted text in bytes, 0 if formatting failed.
int acutVPrintf(const char* format, va_list args) {
    const std::string text = cadhost::internal::vformat(format, args);
    cadhost::internal::print(text);
    return static_cast<int>(text.size());
}

int acutPrintf(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    const int n = acutVPrintf(format, ap);
    va_end(ap);
    return n;
}

void acrx_abort(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    const std::string text = cadhost::internal::vformat(format, ap);
    va_end(ap);
    // std::abort need not flush streams, so both are flushed by hand, stdout first to bring out
    // earlier output. The message does not enter the transcript.
    std::fflush(stdout);
    std::fprintf(stderr, "cadhost: abort: %s\n", text.c_str());
    std::fflush(stderr);
    std::abort();
}

// Direction from p1 to p2 in the XY plane, from 0 up to but not including 2 pi; Z is ignored and
// coincident points give 0. Straight down, atan2 gives -1.5708, which becomes 4.7124.
ads_real acutAngle(const ads_point p1, const ads_point p2) {
    const double dx = p2[X] - p1[X], dy = p2[Y] - p1[Y];
    if (dx == 0.0 && dy == 0.0) return 0.0;
    double a = std::atan2(dy, dx);
    if (a < 0.0) a += 2.0 * std::numbers::pi;
    // A tiny negative angle such as -1e-20 plus 2 pi rounds to 2 pi itself; this brings it back to
    // 0.
    if (a >= 2.0 * std::numbers::pi) a -= 2.0 * std::numbers::pi;
    return a;
}

// Unlike acutAngle, this takes Z into account.
ads_real acutDistance(const ads_point p1, const ads_point p2) {
    const double dx = p2[X] - p1[X], dy = p2[Y] - p1[Y], dz = p2[Z] - p1[Z];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void acutPolar(const ads_point base, ads_real angle, ads_real dist, ads_point result) {
    // Both coordinates are computed before anything is stored, so `result` may be the same array
    // as `base`. From (1,2,5) with angle 0 and distance 3 the result is (4,2,5).
    const double x = base[X] + dist * std::cos(angle);
    const double y = base[Y] + dist * std::sin(angle);
    result[Z] = base[Z];
    result[X] = x;
    result[Y] = y;
}

int acutWcMatch(const char* string, const char* pattern) {
    // Always case-sensitive; a null argument gives RTERROR, like a plain mismatch.
    return cadhost::wcMatch(string, pattern, false) ? RTNORM : RTERROR;
}

namespace cadhost::internal {

std::string vformat(const char* format, va_list args) {
    if (format == nullptr) return {};
    va_list copy;
    // The measuring pass uses up its argument list, so it works on a copy and leaves `args` for
    // the real pass. Afterwards the caller may only end `args`, not read from it.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // Covers an encoding error (negative) and empty output alike.
    if (n <= 0) return {};
    // One extra byte for the terminator that vsnprintf writes, cut off again below: "%d" with 42
    // measures 2, uses 3 and returns 2.
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

}  // namespace cadhost::internal
