#include "lisp/builtins.h"
#include "lisp/console.h"

namespace cadhost::lisp {

void defineFunctionBuiltins(BuiltinTable&) {}

}  // namespace cadhost::lisp
