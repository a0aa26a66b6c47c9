// Functions that call functions or evaluate: apply, mapcar, eval, set, exit.
#include <algorithm>

#include "lisp/builtins.h"
#include "lisp/console.h"

namespace cadhost::lisp {

void defineFunctionBuiltins(BuiltinTable& b) {
    b["APPLY"] = [](Console& c, const Args& a) {
        argCount(a, 2, 2);
        const ValuePtr& list = listArg(a[1]);
        // listArg accepts any cons, so a dotted list such as (1 2 . 3) has to be refused here.
        if (!isProperList(list)) badType("listp", list);
        return c.apply(a[0], listItems(list));
    };
    b["MAPCAR"] = [](Console& c, const Args& a) {
        argCount(a, 2, SIZE_MAX);
        std::vector<ValuePtr> lists;
        for (std::size_t i = 1; i < a.size(); ++i) lists.push_back(listArg(a[i]));
        std::vector<ValuePtr> results;
        // Stops with the shortest list: (mapcar '+ '(1 2 3) '(10 20)) gives (11 22). all_of is
        // true for an empty range, so the minimum of two arguments is what keeps this loop from
        // running forever.
        while (std::all_of(lists.begin(), lists.end(), [](const ValuePtr& l) { return isCons(l); })) {
            Args items;
            // By reference, so that each pointer in lists moves on; the caller's lists are
            // untouched.
            for (ValuePtr& l : lists) {
                items.push_back(l->car);
                l = l->cdr;
            }
            results.push_back(c.apply(a[0], items));
        }
        return makeList(results);
    };
    b["EVAL"] = [](Console& c, const Args& a) {
        argCount(a, 1, 1);
        // The argument arrives already evaluated, so this is a second evaluation.
        return c.eval(a[0]);
    };
    b["SET"] = [](Console& c, const Args& a) {
        argCount(a, 2, 2);
        const ValuePtr& sym = a[0];
        if (sym == nullptr || sym->type != Type::Symbol || sym->text == "T" || sym->text.empty())
            badType("symbolp", sym);
        c.setSymbol(sym->text, a[1]);
        return a[1];
    };
    b["EXIT"] = [](Console&, const Args& a) -> ValuePtr {
        argCount(a, 0, 0);
        throw LispError("quit / exit abort");
    };
    // Copies the function just stored, so EXIT must be defined first.
    b["QUIT"] = b["EXIT"];
}

}  // namespace cadhost::lisp
