#include "lisp/builtins.h"
#include "lisp/console.h"
#include "lisp/printer.h"

namespace cadhost::lisp {

void defineListBuiltins(BuiltinTable& b) {
    b["LIST"] = [](Console&, const Args& a) { return makeList(a); };
    b["CONS"] = [](Console&, const Args& a) {
        argCount(a, 2, 2);
        return cons(a[0], a[1]);
    };
    b["CAR"] = [](Console&, const Args& a) {
        argCount(a, 1, 1);
        const ValuePtr& l = listArg(a[0]);
        return l == nullptr ? nullptr : l->car;
    };
    b["CDR"] = [](Console&, const Args& a) {
        argCount(a, 1, 1);
        const ValuePtr& l = listArg(a[0]);
        return l == nullptr ? nullptr : l->cdr;
    };
    b["CADR"] = [](Console&, const Args& a) {
        argCount(a, 1, 1);
        const ValuePtr& l = listArg(a[0]);
        if (l == nullptr) return ValuePtr();
        const ValuePtr& rest = listArg(l->cdr);
        return rest == nullptr ? nullptr : rest->car;
    };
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
        const ValuePtr& l = listArg(a[0]);
        if (!isProperList(l)) badType("listp", l);
        return makeInt(static_cast<std::int32_t>(listItems(l).size()));
    };
    b["NOT"] = [](Console&, const Args& a) {
        argCount(a, 1, 1);
        return truth(a[0] == nullptr);
    };
}

}  // namespace cadhost::lisp
