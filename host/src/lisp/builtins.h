// The console's built-in functions, one file per family, and the argument checks they share.
// Each family adds its functions to the table under their upper-case names; arguments arrive
// evaluated. Special forms (which see their operands unevaluated) live in the evaluator.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/core.h"
#include "lisp/value.h"

namespace cadhost::lisp {

class Console;

using Args = std::vector<ValuePtr>;
using Builtin = std::function<ValuePtr(Console&, const Args&)>;
using BuiltinTable = std::unordered_map<std::string, Builtin>;

void defineListBuiltins(BuiltinTable& table);      // builtins_lists.cpp
void defineNumberBuiltins(BuiltinTable& table);    // builtins_numbers.cpp
void defineCompareBuiltins(BuiltinTable& table);   // builtins_compare.cpp
void defineStringBuiltins(BuiltinTable& table);    // builtins_strings.cpp
void defineGeometryBuiltins(BuiltinTable& table);  // builtins_geometry.cpp
void defineDrawingBuiltins(BuiltinTable& table);   // builtins_drawing.cpp
void defineInputBuiltins(BuiltinTable& table);     // builtins_input.cpp
void definePrintBuiltins(BuiltinTable& table);     // builtins_print.cpp
void defineFunctionBuiltins(BuiltinTable& table);  // builtins_functions.cpp (mapcar, apply, ...)
void defineHostBuiltins(BuiltinTable& table);      // builtins_host.cpp (cadhost-winmsg)

// ---------------------------------------------------------------------------------------------
// Argument checks. Each throws LispError in AutoLISP's words.

std::string upper(std::string_view s);
// "bad argument type: PREDICATE: VALUE".
[[noreturn]] void badType(const char* predicate, const ValuePtr& v);
// "bad argument value: WHAT: VALUE": the type is right but the value is out of the function's range.
[[noreturn]] void badValue(const char* what, const ValuePtr& v);
// "too few arguments" / "too many arguments".
void argCount(const Args& args, std::size_t least, std::size_t most);
const std::string& stringArg(const ValuePtr& v);
std::int32_t intArg(const ValuePtr& v);
// An integer or a real, as a double ("numberp").
double numberArg(const ValuePtr& v);
// nil or a cons ("consp"); answers the value itself.
const ValuePtr& listArg(const ValuePtr& v);
const Value& nameArg(const ValuePtr& v, Type type);
ValuePtr truth(bool b);
ValuePtr enameOrNil(int status, const ads_name name);
// A list of 2 or 3 numbers as a point (z 0 when missing).
bool toPoint(const ValuePtr& v, ads_point out);
// A point as AutoLISP hands it back: a list of 3 reals.
ValuePtr pointValue(const ads_point p);

// Releases a result-buffer list when it goes out of scope.
struct ListGuard {
    resbuf* rb = nullptr;
    explicit ListGuard(resbuf* r) : rb(r) {}
    ~ListGuard();
    ListGuard(const ListGuard&) = delete;
    ListGuard& operator=(const ListGuard&) = delete;
};

}  // namespace cadhost::lisp
