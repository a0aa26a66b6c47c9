#include "lisp/builtins.h"
#include "lisp/console.h"

namespace cadhost::lisp {

void defineStringBuiltins(BuiltinTable&) {}

}  // namespace cadhost::lisp
