#include "lisp/builtins.h"
#include "lisp/console.h"
#include "lisp/printer.h"

namespace cadhost::lisp {

namespace {

// The items of a proper list; anything else is refused as "listp".
std::vector<ValuePtr> properList(const ValuePtr& v) {
    ValuePtr tail;
    std::vector<ValuePtr> items = listItems(v, &tail);
    if (tail != nullptr) badType("listp", v);
    return items;
}

// A list that may end in a dotted tail: nil or a cons.
const ValuePtr& anyList(const ValuePtr& v) {
    if (v != nullptr && v->type != Type::Cons) badType("listp", v);
    return v;
}

// CAR, CDR and their compositions up to four deep: the letters between C and R, applied from
// the last one. Each step takes nil to nil and refuses any other atom.
void defineCarCdr(BuiltinTable& b, const std::string& path) {
    b["C" + upper(path) + "R"] = [path](Console&, const Args& a) {
        argCount(a, 1, 1);
        ValuePtr v = a[0];
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            if (listArg(v) == nullptr) return ValuePtr();
            v = *it == 'a' ? v->car : v->cdr;
        }
        return v;
    };
}

}  // namespace

void defineListBuiltins(BuiltinTable& b) {
    b["LIST"] = [](Console&, const Args& a) { return makeList(a); };
    b["CONS"] = [](Console&, const Args& a) {
        argCount(a, 2, 2);
        return cons(a[0], a[1]);
    };
    for (std::string path : {"a", "d"}) {
        defineCarCdr(b, path);
        for (const char* second : {"a", "d"}) {
            const std::string two = path + second;
            defineCarCdr(b, two);
            for (const char* third : {"a", "d"}) {
                defineCarCdr(b, two + third);
                for (const char* fourth : {"a", "d"}) defineCarCdr(b, two + third + fourth);
            }
        }
    }
    b["NTH"] = [](Console&, const Args& a) {
        argCount(a, 2, 2);
        std::int32_t n = intArg(a[0]);
        ValuePtr p = listArg(a[1]);
        if (n < 0) return ValuePtr();
        for (; n > 0 && isCons(p); --n) p = p->cdr;
        return isCons(p) ? p->car : nullptr;
    };
    b["LENGTH"] = [](Console&, const Args& a) {
        argCount(a, 1, 1);
        return makeInt(static_cast<std::int32_t>(properList(a[0]).size()));
    };
    b["NOT"] = [](Console&, const Args& a) {
        argCount(a, 1, 1);
        return truth(a[0] == nullptr);
    };
    b["LISTP"] = [](Console&, const Args& a) {
        argCount(a, 1, 1);
        return truth(a[0] == nullptr || isCons(a[0]));
    };

    b["APPEND"] = [](Console&, const Args& a) {
        if (a.empty()) return ValuePtr();
        std::vector<ValuePtr> items;
        for (std::size_t i = 0; i + 1 < a.size(); ++i) {
            auto more = properList(a[i]);
            items.insert(items.end(), more.begin(), more.end());
        }
        // Values never change, so the last list is shared rather than copied.
        properList(a.back());
        return makeList(items, a.back());
    };
    b["REVERSE"] = [](Console&, const Args& a) {
        argCount(a, 1, 1);
        auto items = properList(a[0]);
        ValuePtr result;
        for (const auto& item : items) result = cons(item, result);
        return result;
    };
    b["LAST"] = [](Console&, const Args& a) {
        argCount(a, 1, 1);
        auto items = properList(a[0]);
        return items.empty() ? nullptr : items.back();
    };
    b["ASSOC"] = [](Console&, const Args& a) {
        argCount(a, 2, 2);
        // Items that are not pairs are passed over.
        for (ValuePtr p = anyList(a[1]); isCons(p); p = p->cdr)
            if (isCons(p->car) && valuesEqual(p->car->car, a[0])) return p->car;
        return ValuePtr();
    };
    b["MEMBER"] = [](Console&, const Args& a) {
        argCount(a, 2, 2);
        for (ValuePtr p = anyList(a[1]); isCons(p); p = p->cdr)
            if (valuesEqual(p->car, a[0])) return p;
        return ValuePtr();
    };
    b["SUBST"] = [](Console&, const Args& a) {
        // Only the list's own items are replaced, not items of the lists inside it.
        argCount(a, 3, 3);
        ValuePtr tail;
        auto items = listItems(anyList(a[2]), &tail);
        for (auto& item : items)
            if (valuesEqual(item, a[1])) item = a[0];
        return makeList(items, tail);
    };
}

}  // namespace cadhost::lisp
