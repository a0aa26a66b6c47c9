#include "lisp/builtins.h"
#include "lisp/console.h"

namespace cadhost::lisp {

void defineNumberBuiltins(BuiltinTable&) {}

}  // namespace cadhost::lisp
