#include "lisp/builtins.h"
#include "lisp/console.h"

namespace cadhost::lisp {

void defineGeometryBuiltins(BuiltinTable&) {}

}  // namespace cadhost::lisp
