#include "lisp/builtins.h"
#include "lisp/console.h"

namespace cadhost::lisp {

void defineInputBuiltins(BuiltinTable&) {}

}  // namespace cadhost::lisp
