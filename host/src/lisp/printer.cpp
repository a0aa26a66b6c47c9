/*
 * Turns a Lisp value into text by walking it recursively and appending to one output string. The
 * prin1 and princ entry points share that walk and differ just in a flag that decides whether
 * strings are quoted and escaped. Names of entities and selection sets are worded by a
 * NameFormatter, which a caller may replace; passing null selects the base class's own wording.
 */
#include "lisp/printer.h"

#include "host/database.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace cadhost::lisp {

std::string NameFormatter::entity(const std::int64_t name[2]) const {
    // Names of live objects print as their handle everywhere, error messages included.
    AcDbObjectId id;
    const ads_name n = {name[0], name[1]};
    if (acdbGetObjectId(id, n) == Acad::eOk && !id.isNull()) return id.handle().toString();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(name[0]));
    return buf;
}

std::string NameFormatter::selectionSet(const std::int64_t name[2]) const {
    return std::to_string(name[0]);
}

std::string formatReal(double v) {
    if (std::isnan(v)) return "1.#IND";
    if (std::isinf(v)) return v > 0 ? "1.#INF" : "-1.#INF";
    char buf[64];
    // to_chars without a format gives the shortest digits that round-trip. It writes no
    // terminating NUL, so the string is cut at res.ptr.
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, res.ptr);
    if (s.find('.') != std::string::npos) return s;
    // The shortest digits can lack a point. 2.0 comes out as "2", which parseAtom would read back
    // as an integer, so it becomes "2.0"; "1e+20" gets its ".0" in front of the e.
    std::size_t e = s.find('e');
    if (e == std::string::npos) return s + ".0";
    return s.insert(e, ".0");
}

std::string quoteString(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\x1b': out += "\\e"; break;
        default:
            // The cast keeps bytes from 0x80 up out of this test, so UTF-8 text passes unchanged.
            // The escape has three digits even for small codes (byte 1 is \001), because
            // Reader::readString takes up to three and would otherwise swallow a digit that
            // follows.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\%03o", static_cast<unsigned char>(c));
                out += buf;
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
    return out;
}

namespace {

void print(std::string& out, const ValuePtr& v, bool quote, const NameFormatter& names) {
    if (v == nullptr) {
        out += "nil";
        return;
    }
    switch (v->type) {
    case Type::Int: out += std::to_string(v->integer); break;
    case Type::Real: out += formatReal(v->real); break;
    case Type::String: out += quote ? quoteString(v->text) : v->text; break;
    case Type::Symbol: out += v->text; break;
    case Type::Ename: out += "<Entity name: " + names.entity(v->name) + ">"; break;
    case Type::Picks: out += "<Selection set: " + names.selectionSet(v->name) + ">"; break;
    case Type::Cons: {
        out.push_back('(');
        ValuePtr p = v;
        bool first = true;
        // Following the cdr in a loop ties the recursion depth to how deep lists nest, not to how
        // long they are.
        while (isCons(p)) {
            if (!first) out.push_back(' ');
            print(out, p->car, quote, names);
            first = false;
            p = p->cdr;
        }
        // What is left after the last cell is nil for a proper list. For (1 . 2) it is the atom 2,
        // written as " . 2".
        if (p != nullptr) {
            out += " . ";
            print(out, p, quote, names);
        }
        out.push_back(')');
        break;
    }
    }
}

}  // namespace

std::string prin1Form(const ValuePtr& v, const NameFormatter* names) {
    static const NameFormatter plain;
    std::string out;
    print(out, v, true, names != nullptr ? *names : plain);
    return out;
}

std::string princForm(const ValuePtr& v, const NameFormatter* names) {
    static const NameFormatter plain;
    std::string out;
    print(out, v, false, names != nullptr ? *names : plain);
    return out;
}

}  // namespace cadhost::lisp
