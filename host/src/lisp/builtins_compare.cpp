// Comparison, identity, equality and the type predicates.
#include <cmath>

#include "lisp/builtins.h"
#include "lisp/console.h"
#include "lisp/printer.h"

namespace cadhost::lisp {

namespace {

// What = and /= call the same: numbers by value, strings by contents, anything else only when it
// is the same thing.
bool sameForEquals(const ValuePtr& x, const ValuePtr& y) {
    if (isNumber(x) && isNumber(y)) return numberValue(x) == numberValue(y);
    if (x == y) return true;
    if (x == nullptr || y == nullptr || x->type != y->type) return false;
    switch (x->type) {
    case Type::String:
    case Type::Symbol: return x->text == y->text;
    case Type::Ename:
    case Type::Picks: return x->name[0] == y->name[0] && x->name[1] == y->name[1];
    default: return false;
    }
}

// < > <= >=: a chain of numbers or a chain of strings (by character codes). The first argument
// decides which; a value of the other kind is refused by the predicate the chain expects.
int order(const ValuePtr& first, const ValuePtr& x, const ValuePtr& y) {
    if (first != nullptr && first->type == Type::String) {
        const int c = stringArg(x).compare(stringArg(y));
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (!isNumber(x)) badType("numberp", x);
    if (!isNumber(y)) badType("numberp", y);
    if (x->type == Type::Int && y->type == Type::Int)
        return x->integer < y->integer ? -1 : x->integer > y->integer ? 1 : 0;
    const double a = numberValue(x), b = numberValue(y);
    if (a < b) return -1;
    if (a > b) return 1;
    return a == b ? 0 : 2;  // NaN: in no order at all
}

Builtin chain(bool (*holds)(int)) {
    return [holds](Console&, const Args& a) {
        argCount(a, 1, SIZE_MAX);
        if (a.size() == 1) order(a[0], a[0], a[0]);  // still checks the type
        bool result = true;
        for (std::size_t i = 1; i < a.size(); ++i) result = holds(order(a[0], a[i - 1], a[i])) && result;
        return truth(result);
    };
}

bool eqValues(const ValuePtr& x, const ValuePtr& y) {
    if (x == y) return true;
    if (x == nullptr || y == nullptr || x->type != y->type) return false;
    switch (x->type) {
    case Type::Int: return x->integer == y->integer;
    // Reals are compared by value as well, though not with integers: (eq 1 1.0) is nil.
    case Type::Real: return x->real == y->real;
    case Type::Symbol: return x->text == y->text;
    case Type::Ename:
    case Type::Picks: return x->name[0] == y->name[0] && x->name[1] == y->name[1];
    default: return false;  // strings and lists: only the same object
    }
}

bool equalWithin(const ValuePtr& x, const ValuePtr& y, double fuzz) {
    ValuePtr p = x, q = y;
    // Down the list's spine in a loop, into its items by recursion.
    while (isCons(p) && isCons(q)) {
        if (!equalWithin(p->car, q->car, fuzz)) return false;
        p = p->cdr;
        q = q->cdr;
    }
    if (isNumber(p) && isNumber(q)) {
        if (p->type == Type::Int && q->type == Type::Int && p->integer == q->integer) return true;
        const double a = numberValue(p), b = numberValue(q);
        return a == b || std::fabs(a - b) <= fuzz;
    }
    if (isCons(p) || isCons(q)) return false;
    return valuesEqual(p, q);
}

}  // namespace

void defineCompareBuiltins(BuiltinTable& b) {
    b["="] = [](Console&, const Args& a) {
        argCount(a, 1, SIZE_MAX);
        for (std::size_t i = 1; i < a.size(); ++i)
            if (!sameForEquals(a[i - 1], a[i])) return ValuePtr();
        return symbolT();
    };
    // T when no argument is = to the one after it.
    b["/="] = [](Console&, const Args& a) {
        argCount(a, 1, SIZE_MAX);
        for (std::size_t i = 1; i < a.size(); ++i)
            if (sameForEquals(a[i - 1], a[i])) return ValuePtr();
        return symbolT();
    };
    b["<"] = chain([](int c) { return c == -1; });
    b[">"] = chain([](int c) { return c == 1; });
    b["<="] = chain([](int c) { return c == -1 || c == 0; });
    b[">="] = chain([](int c) { return c == 1 || c == 0; });

    b["EQ"] = [](Console&, const Args& a) {
        argCount(a, 2, 2);
        return truth(eqValues(a[0], a[1]));
    };
    b["EQUAL"] = [](Console&, const Args& a) {
        argCount(a, 2, 3);
        const double fuzz = a.size() == 3 ? numberArg(a[2]) : 0.0;
        return truth(equalWithin(a[0], a[1], fuzz));
    };

    b["ZEROP"] = [](Console&, const Args& a) {
        argCount(a, 1, 1);
        return truth(numberArg(a[0]) == 0.0);
    };
    b["MINUSP"] = [](Console&, const Args& a) {
        argCount(a, 1, 1);
        return truth(numberArg(a[0]) < 0.0);
    };
    b["NUMBERP"] = [](Console&, const Args& a) {
        argCount(a, 1, 1);
        return truth(isNumber(a[0]));
    };
    b["ATOM"] = [](Console&, const Args& a) {
        argCount(a, 1, 1);
        return truth(!isCons(a[0]));
    };
    b["NULL"] = [](Console&, const Args& a) {
        argCount(a, 1, 1);
        return truth(a[0] == nullptr);
    };
    b["BOUNDP"] = [](Console& c, const Args& a) {
        argCount(a, 1, 1);
        if (a[0] == nullptr) return ValuePtr();
        if (a[0]->type != Type::Symbol) badType("symbolp", a[0]);
        // A symbol's value as the evaluator sees it: T, PI and the names of functions count too.
        return truth(c.eval(a[0]) != nullptr);
    };
    b["TYPE"] = [](Console&, const Args& a) {
        argCount(a, 1, 1);
        if (a[0] == nullptr) return ValuePtr();
        switch (a[0]->type) {
        case Type::Int: return makeSymbol("INT");
        case Type::Real: return makeSymbol("REAL");
        case Type::String: return makeSymbol("STR");
        case Type::Symbol: return makeSymbol("SYM");
        case Type::Ename: return makeSymbol("ENAME");
        case Type::Picks: return makeSymbol("PICKSET");
        case Type::Cons: return makeSymbol("LIST");
        }
        return ValuePtr();
    };
}

}  // namespace cadhost::lisp
