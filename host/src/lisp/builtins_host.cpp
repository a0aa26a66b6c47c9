// Functions of the stand-in host itself, for scripts that play what a user does outside the
// console (a key pressed while a program runs).
#include "host/session.h"
#include "lisp/builtins.h"
#include "lisp/console.h"

namespace cadhost::lisp {

void defineHostBuiltins(BuiltinTable& b) {
    // (cadhost-winmsg MESSAGE WPARAM): T when a window-message filter consumed it.
    b["CADHOST-WINMSG"] = [](Console&, const Args& a) {
        argCount(a, 2, 2);
        const std::int32_t message = intArg(a[0]);
        const std::int32_t wParam = intArg(a[1]);
        if (message < 0) badValue("non-negative", a[0]);
        if (wParam < 0) badValue("non-negative", a[1]);
        return truth(dispatchWindowMessage(static_cast<UINT>(message), static_cast<WPARAM>(wParam)));
    };
}

}  // namespace cadhost::lisp
