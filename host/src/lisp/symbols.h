// The current document's AutoLISP symbols: one table that the console's setq and an
// application's acedPutSym/acedGetSym both read and write. A new document starts empty.
#pragma once

#include <string>

#include "host/core.h"
#include "lisp/value.h"

namespace cadhost::lisp {

// nullptr when unbound or nil.
CADHOST_API ValuePtr documentSymbol(const std::string& upperName);
// nil unbinds the symbol.
CADHOST_API void setDocumentSymbol(const std::string& upperName, ValuePtr value);

}  // namespace cadhost::lisp
