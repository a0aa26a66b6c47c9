// The module's AutoLISP functions: their table, their definition per drawing and the dispatch of
// each call to its handler.
#pragma once

#include <cstddef>

using LispHandler = int (*)();

struct LispFunctionEntry {
    const char* name;
    LispHandler handler;
    int registerFlag;  // non-zero: also registered with acedRegFunc
    int reserved;
};

// Row n (1-based) has the function code n; the order is fixed for the life of a drawing.
inline constexpr std::size_t kLispFunctionCount = 42;
extern const LispFunctionEntry LispFunctionTable[kLispFunctionCount];

// Message 3: defines every row in order; stops at the first row the host refuses (RTERROR).
int DefineLispFunctions();
// Message 4.
int UndefineLispFunctions();
// Message 5: RSRSLT when the handler answered RTNORM, RSERR otherwise, RTERROR for a code that
// names no row.
int DispatchLispFunction();
// The second half of the dispatch: runs the row of `code`.
int DispatchLispFunctionCode(int code);
