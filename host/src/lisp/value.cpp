/*
 * Builds, takes apart and compares Lisp values. The make functions fill in a fresh value and
 * return it as a pointer to const; lists grow through cons, which works out the nesting depth from
 * the two parts and refuses too deep a result. Code that walks a list loops along the cdrs and
 * recurses into the cars, so stack use follows the capped nesting and not the length.
 */
#include "lisp/value.h"

#include <algorithm>
#include <cctype>

namespace cadhost::lisp {

Value::~Value() {
    // Unlink long lists cell by cell so that dropping one does not recurse once per item.
    ValuePtr next = std::move(cdr);
    // A count of 1 means that no other list shares this cell, so its cdr may be taken out. The
    // loop stops at a shared cell, which must stay whole for its other owners.
    while (next && next.use_count() == 1 && next->type == Type::Cons) {
        ValuePtr after = std::move(const_cast<Value&>(*next).cdr);
        // The assignment frees the old cell, whose cdr is already empty, so its destructor has no
        // chain to follow.
        next = std::move(after);
    }
}

namespace {
std::shared_ptr<Value> blank(Type t) {
    auto v = std::make_shared<Value>();
    v->type = t;
    return v;
}
}  // namespace

ValuePtr makeInt(std::int32_t i) {
    auto v = blank(Type::Int);
    v->integer = i;
    return v;
}

ValuePtr makeReal(double r) {
    auto v = blank(Type::Real);
    v->real = r;
    return v;
}

ValuePtr makeString(std::string s) {
    auto v = blank(Type::String);
    v->text = std::move(s);
    return v;
}

ValuePtr makeSymbol(std::string_view name) {
    auto v = blank(Type::Symbol);
    v->text.reserve(name.size());
    for (char c : name) v->text.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return v;
}

ValuePtr makeEname(const std::int64_t name[2]) {
    auto v = blank(Type::Ename);
    v->name[0] = name[0];
    v->name[1] = name[1];
    return v;
}

ValuePtr makePicks(const std::int64_t name[2]) {
    auto v = blank(Type::Picks);
    v->name[0] = name[0];
    v->name[1] = name[1];
    return v;
}

ValuePtr cons(ValuePtr car, ValuePtr cdr) {
    // The car lies one level deeper, the cdr on the same level: (1 2) has nesting 1, and ((1) 2)
    // has max(1+1, 1) = 2.
    const std::uint32_t nesting = std::max<std::uint32_t>(car != nullptr ? car->nesting + 1 : 1,
                                                          cdr != nullptr ? cdr->nesting : 0);
    if (nesting > kMaxListNesting) throw LispError("nesting too deep");
    auto v = blank(Type::Cons);
    v->nesting = nesting;
    v->car = std::move(car);
    v->cdr = std::move(cdr);
    return v;
}

ValuePtr makeList(const std::vector<ValuePtr>& items, ValuePtr tail) {
    ValuePtr result = std::move(tail);
    // Cells cannot change once made, so the list is built from the back, each cell receiving its
    // finished rest. Items 1 and 2 with tail 3 give (1 2 . 3); no items give the tail itself.
    for (auto it = items.rbegin(); it != items.rend(); ++it) result = cons(*it, std::move(result));
    return result;
}

const ValuePtr& symbolT() {
    static const ValuePtr t = makeSymbol("T");
    return t;
}

const ValuePtr& nullSymbol() {
    static const ValuePtr n = makeSymbol("");
    return n;
}

std::vector<ValuePtr> listItems(const ValuePtr& list, ValuePtr* tail) {
    std::vector<ValuePtr> items;
    ValuePtr p = list;
    while (isCons(p)) {
        items.push_back(p->car);
        p = p->cdr;
    }
    // For an atom the vector is empty and the tail is the atom itself.
    if (tail != nullptr) *tail = p;
    return items;
}

bool isProperList(const ValuePtr& v) {
    ValuePtr p = v;
    while (isCons(p)) p = p->cdr;
    return p == nullptr;
}

bool valuesEqual(const ValuePtr& a, const ValuePtr& b) {
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    if (isNumber(a) && isNumber(b)) {
        if (a->type == Type::Int && b->type == Type::Int) return a->integer == b->integer;
        // An integer against a real is compared as doubles, which hold every 32-bit integer
        // exactly.
        return numberValue(a) == numberValue(b);
    }
    if (a->type != b->type) return false;
    switch (a->type) {
    case Type::String:
    case Type::Symbol:
        return a->text == b->text;
    case Type::Ename:
    case Type::Picks:
        return a->name[0] == b->name[0] && a->name[1] == b->name[1];
    case Type::Cons: {
        ValuePtr p = a, q = b;
        while (isCons(p) && isCons(q)) {
            if (!valuesEqual(p->car, q->car)) return false;
            p = p->cdr;
            q = q->cdr;
        }
        // Both chains must run out together, and then their ends are compared: (1 2) and (1 2 . 3)
        // differ because nil is not 3.
        return !isCons(p) && !isCons(q) && valuesEqual(p, q);
    }
    default:
        return false;
    }
}

}  // namespace cadhost::lisp
