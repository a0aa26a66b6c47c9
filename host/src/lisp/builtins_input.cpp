// Functions that take input: the prompts (getpoint, getreal, entsel, ...) answered from the host's
// answer queue through the acedGet* functions, initget, and load.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "host/editor.h"
#include "host/runtime.h"
#include "lisp/builtins.h"
#include "lisp/console.h"
#include "lisp/printer.h"

namespace cadhost::lisp {

namespace {

// Room for an answer: AutoLISP hands back at most 132 characters of a string.
constexpr std::size_t kAnswerSize = 133;

// What a prompt's status is worth to AutoLISP: the value when answered, the keyword (or with
// initget 128 the text) for RTKWORD, nil for an empty answer or a miss; RTCAN fails.
template <class Fn>
ValuePtr answered(int status, Fn value) {
    switch (status) {
    case RTNORM:
    case RTINPUTTRUNCATED: return value();
    case RTKWORD: {
        char text[kAnswerSize] = {};
        acedGetInput(text, sizeof text);
        return makeString(text);
    }
    case RTCAN: throw LispError("Function cancelled");
    default: return nullptr;
    }
}

const char* promptText(const std::optional<std::string>& message) {
    return message ? message->c_str() : nullptr;
}

// The optional base point and message of a prompt, in either order; `pointNeeded` for getcorner.
struct PointPrompt {
    bool hasBase = false;
    ads_point base = {0, 0, 0};
    std::optional<std::string> message;
};

PointPrompt pointPrompt(const Args& a, bool pointNeeded) {
    argCount(a, pointNeeded ? 1 : 0, 2);
    PointPrompt p;
    bool pointSeen = false;
    for (const auto& v : a) {
        if (v != nullptr && v->type == Type::String && !p.message) {
            p.message = v->text;
            continue;
        }
        if (pointSeen) badType("stringp", v);
        pointSeen = true;
        if (v == nullptr && !pointNeeded) continue;
        if (!toPoint(v, p.base)) badType("point", v);
        p.hasBase = true;
    }
    if (pointNeeded && !p.hasBase) badType("point", nullptr);
    return p;
}

std::optional<std::string> messageArg(const Args& a) {
    argCount(a, 0, 1);
    if (a.empty()) return std::nullopt;
    return stringArg(a[0]);
}

// The file a load names: as given, else with ".lsp" appended when it does not end so.
std::optional<std::string> readLispFile(const std::string& name) {
    std::vector<std::string> tries{name};
    const bool lsp = name.size() >= 4 && upper(name.substr(name.size() - 4)) == ".LSP";
    if (!lsp) tries.push_back(name + ".lsp");
    for (const std::string& path : tries) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        std::ifstream in(path, std::ios::binary);
        if (!in) continue;
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);  // a UTF-8 byte order mark
        return text;
    }
    return std::nullopt;
}

// Files loading files: deep enough for any real chain, far short of exhausting the stack when a
// file loads itself.
constexpr int kMaxLoadDepth = 100;
int gLoadDepth = 0;

struct LoadDepth {
    LoadDepth() {
        if (gLoadDepth >= kMaxLoadDepth) throw LispError("stack overflow");
        ++gLoadDepth;
    }
    ~LoadDepth() { --gLoadDepth; }
    LoadDepth(const LoadDepth&) = delete;
    LoadDepth& operator=(const LoadDepth&) = delete;
};

}  // namespace

void defineInputBuiltins(BuiltinTable& b) {
    b["INITGET"] = [](Console&, const Args& a) {
        argCount(a, 0, 2);
        int bits = 0;
        std::string keywords;
        if (a.size() == 2) {
            bits = intArg(a[0]);
            keywords = stringArg(a[1]);
        } else if (a.size() == 1) {
            if (a[0] != nullptr && a[0]->type == Type::String) keywords = a[0]->text;
            else bits = intArg(a[0]);
        }
        acedInitGet(bits, keywords.c_str());
        return ValuePtr();
    };

    b["GETPOINT"] = [](Console&, const Args& a) {
        const PointPrompt p = pointPrompt(a, false);
        ads_point pt;
        const int status = acedGetPoint(p.hasBase ? p.base : nullptr, promptText(p.message), pt);
        return answered(status, [&] { return pointValue(pt); });
    };
    b["GETCORNER"] = [](Console&, const Args& a) {
        const PointPrompt p = pointPrompt(a, true);
        ads_point pt;
        const int status = acedGetCorner(p.base, promptText(p.message), pt);
        return answered(status, [&] { return pointValue(pt); });
    };
    b["GETDIST"] = [](Console&, const Args& a) {
        const PointPrompt p = pointPrompt(a, false);
        ads_real v = 0;
        const int status = acedGetDist(p.hasBase ? p.base : nullptr, promptText(p.message), &v);
        return answered(status, [&] { return makeReal(v); });
    };
    b["GETANGLE"] = [](Console&, const Args& a) {
        const PointPrompt p = pointPrompt(a, false);
        ads_real v = 0;
        const int status = acedGetAngle(p.hasBase ? p.base : nullptr, promptText(p.message), &v);
        return answered(status, [&] { return makeReal(v); });
    };
    b["GETREAL"] = [](Console&, const Args& a) {
        const auto message = messageArg(a);
        ads_real v = 0;
        const int status = acedGetReal(promptText(message), &v);
        return answered(status, [&] { return makeReal(v); });
    };
    b["GETINT"] = [](Console&, const Args& a) {
        const auto message = messageArg(a);
        int v = 0;
        const int status = acedGetInt(promptText(message), &v);
        return answered(status, [&] { return makeInt(v); });
    };
    b["GETKWORD"] = [](Console&, const Args& a) {
        const auto message = messageArg(a);
        char text[kAnswerSize] = {};
        const int status = acedGetKword(promptText(message), text, sizeof text);
        return answered(status, [&] { return makeString(text); });
    };
    // (getstring [cr] [msg]): with cr not nil the answer may hold blanks. Enter gives "".
    b["GETSTRING"] = [](Console&, const Args& a) {
        argCount(a, 0, 2);
        bool cronly = false;
        std::optional<std::string> message;
        if (a.size() == 2) {
            cronly = a[0] != nullptr;
            message = stringArg(a[1]);
        } else if (a.size() == 1) {
            if (a[0] != nullptr && a[0]->type == Type::String) message = a[0]->text;
            else cronly = a[0] != nullptr;
        }
        char text[kAnswerSize] = {};
        const int status = acedGetString(cronly ? 1 : 0, promptText(message), text, sizeof text);
        return answered(status, [&] { return makeString(text); });
    };
    b["ENTSEL"] = [](Console&, const Args& a) {
        const auto message = messageArg(a);
        ads_name ent = {0, 0};
        ads_point pt = {0, 0, 0};
        const int status = acedEntSel(promptText(message), ent, pt);
        return answered(status, [&] { return makeList({makeEname(ent), pointValue(pt)}); });
    };

    // (load "file" [onfailure]): the last value of the file's expressions.
    b["LOAD"] = [](Console& c, const Args& a) {
        argCount(a, 1, 2);
        const std::string& name = stringArg(a[0]);
        const std::optional<std::string> text = readLispFile(name);
        if (!text) {
            if (a.size() == 2) return a[1];
            throw LispError("LOAD failed: " + quoteString(name));
        }
        LoadDepth depth;
        return c.evalText(*text);
    };
}

}  // namespace cadhost::lisp
