/*
 * Shared helpers that check and convert the arguments of the built-in functions and shape their
 * results. The argument checks throw LispError through badType, badValue or argCount, so a caller
 * can use what comes back without testing it again. toPoint instead answers false, which lets the
 * caller choose the predicate for its own message.
 */
#include <cctype>

#include "host/runtime.h"
#include "lisp/builtins.h"
#include "lisp/printer.h"

namespace cadhost::lisp {

std::string upper(std::string_view s) {
    std::string out(s);
    // toupper is undefined for negative values other than EOF, so a char above 127 goes through
    // unsigned char first.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

void badType(const char* predicate, const ValuePtr& v) {
    throw LispError(std::string("bad argument type: ") + predicate + ": " + prin1Form(v));
}

void badValue(const char* what, const ValuePtr& v) {
    throw LispError(std::string("bad argument value: ") + what + ": " + prin1Form(v));
}

void argCount(const Args& args, std::size_t least, std::size_t most) {
    if (args.size() < least) throw LispError("too few arguments");
    if (args.size() > most) throw LispError("too many arguments");
}

const std::string& stringArg(const ValuePtr& v) {
    if (v == nullptr || v->type != Type::String) badType("stringp", v);
    return v->text;
}

std::int32_t intArg(const ValuePtr& v) {
    if (v == nullptr || v->type != Type::Int) badType("fixnump", v);
    return v->integer;
}

double numberArg(const ValuePtr& v) {
    if (!isNumber(v)) badType("numberp", v);
    return numberValue(v);
}

const ValuePtr& listArg(const ValuePtr& v) {
    // nil passes as the empty list, so callers must expect a null pointer back.
    if (v != nullptr && v->type != Type::Cons) badType("consp", v);
    return v;
}

const Value& nameArg(const ValuePtr& v, Type type) {
    if (v == nullptr || v->type != type) badType(type == Type::Ename ? "lentityp" : "lselsetp", v);
    return *v;
}

ValuePtr truth(bool b) { return b ? symbolT() : nullptr; }

ValuePtr enameOrNil(int status, const ads_name name) {
    return status == RTNORM ? makeEname(name) : nullptr;
}

bool toPoint(const ValuePtr& v, ads_point out) {
    if (!isCons(v) || !isProperList(v)) return false;
    auto items = listItems(v);
    if (items.size() != 2 && items.size() != 3) return false;
    // Runs over three coordinates even for a 2-D point, so (1 2) fills out with 1, 2, 0. On a
    // false return out may already be partly written: (1 "a") has stored the 1.
    for (std::size_t i = 0; i < 3; ++i) {
        if (i < items.size() && !isNumber(items[i])) return false;
        out[i] = i < items.size() ? numberValue(items[i]) : 0.0;
    }
    return true;
}

ValuePtr pointValue(const ads_point p) { return makeList({makeReal(p[0]), makeReal(p[1]), makeReal(p[2])}); }

ListGuard::~ListGuard() {
    if (rb != nullptr) acutRelRb(rb);
}

}  // namespace cadhost::lisp
