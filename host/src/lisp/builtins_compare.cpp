#include "lisp/builtins.h"
#include "lisp/console.h"
#include "lisp/printer.h"

namespace cadhost::lisp {

void defineCompareBuiltins(BuiltinTable& b) {
    b["="] = [](Console&, const Args& a) {
        argCount(a, 1, SIZE_MAX);
        // Numbers by value, strings by contents, anything else only when it is the same thing.
        auto same = [](const ValuePtr& x, const ValuePtr& y) {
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
        };
        for (std::size_t i = 1; i < a.size(); ++i)
            if (!same(a[i - 1], a[i])) return ValuePtr();
        return symbolT();
    };
}

}  // namespace cadhost::lisp
