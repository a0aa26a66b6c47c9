// Values of the console's AutoLISP: integers, reals, strings, symbols, entity names, selection
// sets and cons cells. nil is the null pointer; T is the symbol T. Values never change once made,
// so lists share their tails freely.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/core.h"

namespace cadhost::lisp {

// An evaluation error; the console prints "; error: " and the message, then goes on with the
// next top-level expression.
struct CADHOST_API LispError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Value;
using ValuePtr = std::shared_ptr<const Value>;

enum class Type { Int, Real, String, Symbol, Ename, Picks, Cons };

struct CADHOST_API Value {
    Type type = Type::Symbol;
    // AutoLISP integers are 32-bit; readers and conversions turn anything wider into a real.
    std::int32_t integer = 0;
    double real = 0.0;
    // String contents, or a symbol's name in upper case.
    std::string text;
    std::int64_t name[2] = {0, 0};
    ValuePtr car;
    ValuePtr cdr;
    // How deep lists nest in this value: 0 for an atom, 1 for a flat list.
    std::uint32_t nesting = 0;

    ~Value();
};

CADHOST_API ValuePtr makeInt(std::int32_t v);
CADHOST_API ValuePtr makeReal(double v);
CADHOST_API ValuePtr makeString(std::string s);
// The name is upper-cased: symbols are case-insensitive.
CADHOST_API ValuePtr makeSymbol(std::string_view name);
CADHOST_API ValuePtr makeEname(const std::int64_t name[2]);
CADHOST_API ValuePtr makePicks(const std::int64_t name[2]);
// Lists nest at most this deep, so that everything that walks into the cars of a list (printing,
// comparing, converting, freeing) stays within the native stack. Deeper: "nesting too deep".
constexpr std::uint32_t kMaxListNesting = 2000;

CADHOST_API ValuePtr cons(ValuePtr car, ValuePtr cdr);
// A proper list of the items, or a dotted one ending in `tail`.
CADHOST_API ValuePtr makeList(const std::vector<ValuePtr>& items, ValuePtr tail = nullptr);

// The symbol T, and the null symbol: the "no value" of (princ) and of functions that hand back
// nothing. It prints as nothing at all.
CADHOST_API const ValuePtr& symbolT();
CADHOST_API const ValuePtr& nullSymbol();

inline bool isNil(const ValuePtr& v) { return v == nullptr; }
inline bool isCons(const ValuePtr& v) { return v != nullptr && v->type == Type::Cons; }
inline bool isNumber(const ValuePtr& v) {
    return v != nullptr && (v->type == Type::Int || v->type == Type::Real);
}
inline bool isSymbol(const ValuePtr& v, std::string_view upperName) {
    return v != nullptr && v->type == Type::Symbol && v->text == upperName;
}
inline bool isNullSymbol(const ValuePtr& v) { return isSymbol(v, ""); }
inline double numberValue(const ValuePtr& v) {
    return v->type == Type::Int ? static_cast<double>(v->integer) : v->real;
}

// The items of a proper list; `tail` (when given) receives what ends it (nil for a proper list).
CADHOST_API std::vector<ValuePtr> listItems(const ValuePtr& list, ValuePtr* tail = nullptr);
CADHOST_API bool isProperList(const ValuePtr& v);

// Structural equality as AutoLISP's equal: numbers by value (1 equals 1.0), strings by contents,
// names by value, lists item by item.
CADHOST_API bool valuesEqual(const ValuePtr& a, const ValuePtr& b);

}  // namespace cadhost::lisp
