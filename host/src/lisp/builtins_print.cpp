/*
 * Writes values to the console for scripts and hands the first argument back, so a print call can
 * sit inside a larger expression. Without arguments, PRINC, PRIN1 and PRINT write nothing and
 * answer nullSymbol(). TERPRI writes a line break and answers nil.
 */
#include "lisp/builtins.h"
#include "lisp/console.h"
#include "lisp/printer.h"

namespace cadhost::lisp {

void definePrintBuiltins(BuiltinTable& b) {
    b["PRINC"] = [](Console& c, const Args& a) {
        argCount(a, 0, 2);
        if (a.empty()) return nullSymbol();
        c.write(princForm(a[0], &c.names()));
        return a[0];
    };
    b["PRIN1"] = [](Console& c, const Args& a) {
        argCount(a, 0, 2);
        if (a.empty()) return nullSymbol();
        c.write(c.printForm(a[0]));
        return a[0];
    };
    b["PRINT"] = [](Console& c, const Args& a) {
        argCount(a, 0, 2);
        if (a.empty()) return nullSymbol();
        c.write("\n" + c.printForm(a[0]) + " ");
        return a[0];
    };
    b["TERPRI"] = [](Console& c, const Args& a) {
        argCount(a, 0, 0);
        c.write("\n");
        return ValuePtr();
    };
}

}  // namespace cadhost::lisp
