// The document record behind AcApDocument; shared by the editor sources.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/editor.h"
#include "host/session.h"
#include "lisp/value.h"

namespace cadhost::internal {
struct LispFunction {
    std::string name;   // as defined
    std::string key;    // upper-cased
    int code = 0;
    Application* app = nullptr;
    int (*handler)() = nullptr;   // acedRegFunc
};

struct LispState {
    std::vector<LispFunction> functions;
    std::map<std::string, lisp::ValuePtr> symbols;   // upper-cased name -> value (never nil)
};
}  // namespace cadhost::internal

struct AcApDocument::Impl {
    AcDbDatabase* database = nullptr;   // owned
    std::string fileName;
    std::string title;
    AcTransactionManager transactions;
    int lockDepth = 0;
    AcAp::DocLockMode lockMode = AcAp::kNotLocked;
    cadhost::internal::LispState lisp;
    AcApDocument::SaveFormat format = AcApDocument::kR15_dxf;
    AcApDocument* previous = nullptr;   // current before this one became current
};

struct DocumentAccess {
    static AcApDocument::Impl& of(AcApDocument* doc) { return *doc->mImpl; }
    static AcApDocument* make();
};

namespace cadhost::internal {
// The current document (made on first use).
AcApDocument* current();
AcApDocument::Impl& currentImpl();
}  // namespace cadhost::internal
