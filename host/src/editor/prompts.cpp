// Prompts and message boxes, answered from the answer sources: a running command's answer list
// first, then the session's answer queue.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor_internal.h"
#include "host/editor.h"
#include "host/mfc.h"
#include "host/session.h"
#include "runtime/runtime_internal.h"

namespace cadhost {
namespace {
// Answers the acedGet prompts and message boxes from queued text instead of a live user.
// acedInitGet leaves flags and keywords in one shared state, and the next prompt takes and clears
// them. Most getters hand a parse function to ask, which draws text from nextAnswer, echoes it,
// and repeats until the text parses, matches a keyword, or the answers run out, which cancels.
// acedGetString and AfxMessageBox draw from nextAnswer directly. A keyword or free text taken by
// ask is kept in lastInput, so acedGetInput has to be called after the prompt that returned
// RTKWORD.
struct PromptState {
    std::deque<std::string> queue;
    std::vector<std::deque<std::string>> sources;   // innermost last
    int initFlags = 0;
    std::string keywords;
    std::string lastInput;
};
// Created on first use and never deleted, so the state stays valid for code that still runs while
// statics are being destroyed.
PromptState& ps() {
    static auto* s = new PromptState;
    return *s;
}

// The casts to unsigned char matter: isspace is undefined for negative char values, which
// non-ASCII text can produce.
std::string trim(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// "Yes No _ Yes No" yields Yes and No; the order is kept, and findKeyword takes the first match.
std::vector<std::string> splitKeywords(const std::string& list) {
    std::vector<std::string> out;
    std::istringstream in(list);
    for (std::string w; in >> w;) {
        if (w == "_") break;   // the global forms that follow are not offered separately
        out.push_back(w);
    }
    return out;
}

// The capital letters of a keyword are its shortest answer: a leading run of capitals allows
// any longer prefix; capitals elsewhere must be typed as they are; without capitals, or all
// capitals, the whole word is needed.
bool keywordMatches(const std::string& keyword, const std::string& answer) {
    if (answer.empty()) return false;
    if (internal::equalsNoCase(keyword, answer)) return true;
    std::size_t lead = 0;
    while (lead < keyword.size() && std::isupper(static_cast<unsigned char>(keyword[lead]))) ++lead;
    // Digits count as capitals here but not in the leading run, so "Top2" has the short form "T2"
    // with a run of 1 and falls through to the exact comparison at the end.
    std::string caps;
    for (char c : keyword)
        if (std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c))) caps += c;
    if (caps.empty() || caps.size() == keyword.size()) return false;
    // For "LType" the run is 2, so "LT", "lty" and "LTYPE" match, while "L" is too short. The
    // upper bound keeps an answer longer than the keyword from being compared.
    if (lead > 0 && lead == caps.size())
        return answer.size() >= lead && answer.size() <= keyword.size() &&
               internal::equalsNoCase(keyword.substr(0, answer.size()), answer);
    // Capitals that do not all lead, as in "eXit", leave just "X" as the short form; "ex" is
    // refused.
    return internal::equalsNoCase(caps, answer);
}

// Gives back the keyword as spelled in the list, not as typed, so callers can compare against
// their own spelling. One leading underscore is dropped first: "_y" finds "Yes". full is untouched
// when nothing matches.
bool findKeyword(const std::string& keywords, std::string answer, std::string& full) {
    if (!answer.empty() && answer[0] == '_') answer.erase(0, 1);
    for (const std::string& k : splitKeywords(keywords))
        if (keywordMatches(k, answer)) {
            full = k;
            return true;
        }
    return false;
}

bool parseNumber(const std::string& text, double& out) {
    // Without this test an empty text would pass: strtod would stop at once on the terminator and
    // the result would be 0.
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(text.c_str(), &end);
    // The whole text must be consumed, so "12abc" fails; errno catches out-of-range values, and
    // isfinite refuses "inf" and "nan", which strtod accepts.
    return *end == '\0' && errno == 0 && std::isfinite(out);
}

constexpr int kRetry = 1;   // not a status code: ask again

// One prompt: the answer goes through parse; an answer parse refuses may be a keyword.
int ask(const char* prompt, const std::function<int(const std::string&, int flags, std::string& retry)>& parse,
        bool blankIsNone = true) {
    PromptState& s = ps();
    // Flags and keywords are copied and cleared before the first answer is read, so they serve
    // this one prompt even if it is cancelled, while the local copies hold through the retries.
    const int flags = s.initFlags;
    const std::string keywords = s.keywords;
    s.initFlags = 0;
    s.keywords.clear();
    const std::string shown = prompt ? prompt : "";
    while (true) {
        std::string answer;
        if (!internal::nextAnswer(answer)) {
            internal::print(shown + "*Cancel*\n");
            return RTCAN;
        }
        internal::print(shown + answer + "\n");
        const std::string text = trim(answer);
        if (text.empty() && blankIsNone) {
            // A refused blank is used up and the next answer is read; if none is left, the prompt
            // ends as cancelled.
            if (flags & RSG_NONULL) continue;
            return RTNONE;
        }
        std::string retry;
        const int r = parse(text, flags, retry);
        // Parsing comes before keywords, so text that is both a valid value and a keyword counts
        // as the value. Other codes, RTERROR included, end the prompt here.
        if (r != kRetry) return r;
        std::string full;
        if (findKeyword(keywords, text, full)) {
            s.lastInput = full;
            return RTKWORD;
        }
        if (flags & RSG_OTHER) {
            s.lastInput = text;
            return RTKWORD;
        }
        internal::print(retry + "\n");
    }
}

// Returns RTNORM or kRetry with the message filled in. The wording depends on both flags: with
// RSG_NONEG alone zero is still accepted, with both flags it is not.
int checkSign(double v, int flags, std::string& retry) {
    if ((flags & RSG_NOZERO) && v == 0.0) {
        retry = (flags & RSG_NONEG) ? "Value must be positive and nonzero." : "Value must be nonzero.";
        return kRetry;
    }
    if ((flags & RSG_NONEG) && v < 0.0) {
        retry = (flags & RSG_NOZERO) ? "Value must be positive and nonzero." : "Value must be positive.";
        return kRetry;
    }
    return RTNORM;
}

// "x,y", "x,y,z", "@dx,dy[,dz]" (from base).
bool parsePoint(const std::string& text, const ads_real* base, ads_point out) {
    std::string t = text;
    bool relative = false;
    if (!t.empty() && t[0] == '@') {
        relative = true;
        t.erase(0, 1);
        // A lone "@" means the base point itself, an offset of zero.
        if (t.empty()) t = "0,0";
    }
    double v[3] = {0, 0, 0};
    int n = 0;
    std::size_t pos = 0;
    while (n < 3) {
        const std::size_t comma = t.find(',', pos);
        const std::string part = trim(t.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
        if (!parseNumber(part, v[n])) return false;
        ++n;
        if (comma == std::string::npos) break;
        pos = comma + 1;
        // A comma after the third number means a fourth part, so "1,2,3,4" is refused instead of
        // being cut short.
        if (n == 3) return false;
    }
    if (n < 2) return false;
    // out is written only once the whole text has parsed. From base 10,20,5, "@1,2" gives 11,22,5:
    // the missing z offset is 0, so the base height is kept. Without a base the offsets count from
    // the origin.
    for (int i = 0; i < 3; ++i) out[i] = v[i] + (relative && base ? base[i] : 0.0);
    return true;
}

void copyOut(const std::string& text, char* result, std::size_t size, int& status) {
    if (result == nullptr || size == 0) return;
    // One byte is held back for the terminator: a size of 4 takes "abc" from "abcdef" and reports
    // truncation.
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(result, text.data(), n);
    result[n] = '\0';
    // Only RTNORM is replaced, so an earlier status such as RTNONE survives.
    if (n < text.size() && status == RTNORM) status = RTINPUTTRUNCATED;
}
}  // namespace

namespace internal {
bool nextAnswer(std::string& answer) {
    PromptState& s = ps();
    // A command's PAUSE ("\\") takes the answer from the sources below it.
    for (auto it = s.sources.rbegin(); it != s.sources.rend(); ++it) {
        if (!it->empty()) {
            answer = it->front();
            it->pop_front();
            // The PAUSE is already removed, so it diverts exactly one prompt; the next one
            // continues with the entry behind it.
            if (answer == PAUSE) continue;
            return true;
        }
    }
    if (s.queue.empty()) return false;
    answer = s.queue.front();
    s.queue.pop_front();
    return true;
}
void pushAnswerSource(std::deque<std::string> answers) { ps().sources.push_back(std::move(answers)); }
void popAnswerSource() {
    // The stack may already be empty, since clearAnswers drops sources that have not been popped
    // yet.
    if (!ps().sources.empty()) ps().sources.pop_back();
}
void clearAnswers() {
    ps().queue.clear();
    ps().sources.clear();
}
void resetPrompts() {
    clearAnswers();
    ps().initFlags = 0;
    ps().keywords.clear();
    ps().lastInput.clear();
}
}  // namespace internal

// Replaces whatever was left in the session queue; sources pushed by running commands stay and are
// still asked first.
void setAnswers(std::deque<std::string> answers) { ps().queue = std::move(answers); }

std::size_t answersLeft() {
    std::size_t n = ps().queue.size();
    // Entries are counted as stored, so a waiting PAUSE adds one although it answers no prompt
    // itself.
    for (auto& s : ps().sources) n += s.size();
    return n;
}
}  // namespace cadhost

using cadhost::kRetry;

// Both settings are overwritten, not merged; a null list removes earlier keywords.
int acedInitGet(int flags, const char* keywords) {
    cadhost::ps().initFlags = flags;
    cadhost::ps().keywords = keywords ? keywords : "";
    return RTNORM;
}

int acedGetInt(const char* prompt, int* result) {
    return cadhost::ask(prompt, [&](const std::string& t, int flags, std::string& retry) {
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(t.c_str(), &end, 10);
        if (*end != '\0') {
            retry = "Requires an integer value or option keyword.";
            return kRetry;
        }
        // errno covers digits too long for a long; the range test keeps the value within 16 bits,
        // so "40000" is asked again.
        if (errno != 0 || v < -32768 || v > 32767) {
            retry = "Requires an integer between -32768 and 32767.";
            return kRetry;
        }
        if (cadhost::checkSign(static_cast<double>(v), flags, retry) != RTNORM) return kRetry;
        if (result) *result = static_cast<int>(v);
        return RTNORM;
    });
}

int acedGetReal(const char* prompt, ads_real* result) {
    return cadhost::ask(prompt, [&](const std::string& t, int flags, std::string& retry) {
        double v = 0;
        if (!cadhost::parseNumber(t, v)) {
            retry = "Requires numeric value.";
            return kRetry;
        }
        if (cadhost::checkSign(v, flags, retry) != RTNORM) return kRetry;
        if (result) *result = v;
        return RTNORM;
    });
}

int acedGetDist(const ads_point base, const char* prompt, ads_real* result) {
    return cadhost::ask(prompt, [&](const std::string& t, int flags, std::string& retry) {
        double v = 0;
        ads_point p;
        if (!cadhost::parseNumber(t, v)) {
            // A point counts only when there is a base to measure from. With base 1,1,0 the answer
            // "@3,4" becomes the point 4,5,0 and the distance 5.
            if (base == nullptr || !cadhost::parsePoint(t, base, p)) {
                retry = "Requires numeric distance or two points.";
                return kRetry;
            }
            v = acutDistance(base, p);
        }
        if (cadhost::checkSign(v, flags, retry) != RTNORM) return kRetry;
        if (result) *result = v;
        return RTNORM;
    });
}

int acedGetAngle(const ads_point base, const char* prompt, ads_real* result) {
    return cadhost::ask(prompt, [&](const std::string& t, int, std::string& retry) {
        double v = 0;
        ads_point p;
        if (cadhost::parseNumber(t, v)) {
            // Typed angles are in degrees and the result is in radians: "90" gives about 1.5708.
            v = v * std::numbers::pi / 180.0;
        } else if (base != nullptr && cadhost::parsePoint(t, base, p)) {
            v = acutAngle(base, p);
        } else {
            retry = "Requires valid numeric angle or second point.";
            return kRetry;
        }
        if (result) *result = v;
        return RTNORM;
    });
}

// Bypasses ask, so an empty answer is a valid string and not RTNONE, and surrounding blanks are
// not trimmed. Pending flags and keywords are dropped so that they cannot reach a later prompt.
int acedGetString(int cronly, const char* prompt, char* result, std::size_t size) {
    cadhost::ps().initFlags = 0;
    cadhost::ps().keywords.clear();
    const std::string shown = prompt ? prompt : "";
    std::string answer;
    if (!cadhost::internal::nextAnswer(answer)) {
        cadhost::internal::print(shown + "*Cancel*\n");
        return RTCAN;
    }
    cadhost::internal::print(shown + answer + "\n");
    // With cronly zero a space ends the input: "Layer one" returns "Layer", and a leading space
    // returns an empty string.
    if (!cronly) {
        const std::size_t blank = answer.find(' ');
        if (blank != std::string::npos) answer.resize(blank);
    }
    int status = RTNORM;
    cadhost::copyOut(answer, result, size, status);
    return status;
}

// Without a size the caller's buffer must hold 133 bytes: up to 132 characters and the terminator.
int acedGetString(int cronly, const char* prompt, char* result) { return acedGetString(cronly, prompt, result, 133); }

int acedGetKword(const char* prompt, char* result, std::size_t size) {
    std::string found;
    // Copied before the call because ask clears the shared list before it runs the parse function.
    const std::string keywords = cadhost::ps().keywords;
    int status = cadhost::ask(prompt, [&](const std::string& t, int, std::string& retry) {
        if (cadhost::findKeyword(keywords, t, found)) return RTNORM;
        retry = "Invalid option keyword.";
        return kRetry;
    });
    // The parse function has already tried the same list, so RTKWORD can only come from free text
    // here. It is turned into RTNORM, as callers of this function expect for an accepted answer.
    if (status == RTKWORD) {   // RSG_OTHER: any text is the answer
        found = cadhost::ps().lastInput;
        status = RTNORM;
    }
    if (status == RTNORM) cadhost::ps().lastInput = found;
    // A blank answer empties the caller's buffer but leaves lastInput alone; a cancelled prompt
    // leaves both untouched.
    if (status == RTNONE) found.clear();
    if (status == RTNORM || status == RTNONE) cadhost::copyOut(found, result, size, status);
    return status;
}

int acedGetKword(const char* prompt, char* result) { return acedGetKword(prompt, result, 133); }

int acedGetInput(char* result, std::size_t size) {
    int status = RTNORM;
    cadhost::copyOut(cadhost::ps().lastInput, result, size, status);
    return status;
}

int acedGetInput(char* result) { return acedGetInput(result, 133); }

int acedGetPoint(const ads_point base, const char* prompt, ads_point result) {
    return cadhost::ask(prompt, [&](const std::string& t, int, std::string& retry) {
        ads_point p;
        if (!cadhost::parsePoint(t, base, p)) {
            retry = "Invalid point.";
            return kRetry;
        }
        // Parsed into a local first, so the caller's point changes only on success.
        if (result) for (int i = 0; i < 3; ++i) result[i] = p[i];
        return RTNORM;
    });
}

int acedGetCorner(const ads_point base, const char* prompt, ads_point result) {
    return acedGetPoint(base, prompt, result);
}

// Tries the text as a point, then as an entity handle, then as a keyword, so text that resolves to
// an entity wins over a keyword. A pick that hits nothing, or text that fits none of these, ends
// with RTERROR instead of asking again.
int acedEntSel(const char* prompt, ads_name entity, ads_point pickPoint) {
    const char* shown = prompt ? prompt : "\nSelect object: ";
    const std::string keywords = cadhost::ps().keywords;
    const bool other = (cadhost::ps().initFlags & RSG_OTHER) != 0;
    int status = cadhost::ask(shown, [&](const std::string& t, int, std::string&) {
        ads_point p;
        if (cadhost::parsePoint(t, nullptr, p)) {
            if (!cadhost::internal::pickEntityAt(p, entity)) {
                cadhost::internal::setSysVarShort("ERRNO", 7);
                return RTERROR;
            }
            if (pickPoint) for (int i = 0; i < 3; ++i) pickPoint[i] = p[i];
            return RTNORM;
        }
        ads_point on;
        if (cadhost::internal::entityByHandle(t, entity, on)) {
            if (pickPoint) for (int i = 0; i < 3; ++i) pickPoint[i] = on[i];
            return RTNORM;
        }
        std::string full;
        // kRetry does not lead to another question here: ask repeats the same keyword and
        // RSG_OTHER tests on the same text, stores it in lastInput and returns RTKWORD.
        if (other || cadhost::findKeyword(keywords, t, full)) return kRetry;
        cadhost::internal::setSysVarShort("ERRNO", 7);
        return RTERROR;
    });
    if (status == RTNONE) {   // an empty answer picks nothing
        cadhost::internal::setSysVarShort("ERRNO", 52);
        status = RTERROR;
    }
    // A cancelled prompt leaves ERRNO as it was.
    if (status == RTNORM || status == RTKWORD) cadhost::internal::setSysVarShort("ERRNO", 0);
    return status;
}

// ---------------------------------------------------------------------------------------------
int AfxMessageBox(const char* text, UINT type, UINT) {
    struct Button {
        const char* name;
        int id;
    };
    std::vector<Button> buttons;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = {{"OK", IDOK}, {"Cancel", IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE: buttons = {{"Abort", IDABORT}, {"Retry", IDRETRY}, {"Ignore", IDIGNORE}}; break;
    case MB_YESNOCANCEL: buttons = {{"Yes", IDYES}, {"No", IDNO}, {"Cancel", IDCANCEL}}; break;
    case MB_YESNO: buttons = {{"Yes", IDYES}, {"No", IDNO}}; break;
    case MB_RETRYCANCEL: buttons = {{"Retry", IDRETRY}, {"Cancel", IDCANCEL}}; break;
    default: buttons = {{"OK", IDOK}}; break;
    }
    // The default-button bits, shifted down, give a zero-based index: MB_YESNO with MB_DEFBUTTON2
    // gives 1, "No". An index past the last button falls back to the first.
    std::size_t chosen = ((type & MB_DEFMASK) >> 8);
    if (chosen >= buttons.size()) chosen = 0;
    std::string names;
    for (const Button& b : buttons) names.append(names.empty() ? "" : "/").append(b.name);
    std::string answer;
    std::string note;
    // With no answer left the default button is pressed, where a prompt would cancel.
    if (cadhost::internal::nextAnswer(answer)) {
        const std::string t = cadhost::trim(answer);
        bool found = false;
        for (std::size_t i = 0; i < buttons.size() && !found; ++i) {
            const std::string n = buttons[i].name;
            // Accepts the full name in any case, the button's id as text, or the first letter; for
            // Yes that is "yes", "6" or "y". First letters are distinct within each button set, so
            // one letter is never ambiguous.
            if (cadhost::internal::equalsNoCase(t, n) || t == std::to_string(buttons[i].id) ||
                (t.size() == 1 && std::toupper(static_cast<unsigned char>(t[0])) == n[0])) {
                chosen = i;
                found = true;
            }
        }
        // The unmatched answer is still used up and the default stands; the note makes that
        // visible in the output.
        if (!found) note = " (\"" + t + "\" names no button)";
    }
    cadhost::internal::print(std::string(cadhost::internal::atLineStart() ? "" : "\n") + "[" + (text ? text : "") + "]\n");
    cadhost::internal::print("<" + names + "> " + buttons[chosen].name + note + "\n");
    return buttons[chosen].id;
}
