// AutoLISP's print forms: prin1 (strings quoted, escapes written) and princ (strings as they are).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lisp/value.h"

namespace cadhost::lisp {

// How entity names and selection sets are shown; the console asks the database for handles.
class CADHOST_API NameFormatter {
public:
    virtual ~NameFormatter() = default;
    // The text after "<Entity name: ": the handle of a live object, else the name's first word
    // in hexadecimal.
    virtual std::string entity(const std::int64_t name[2]) const;
    // The text after "<Selection set: "; by default the name's first word in decimal.
    virtual std::string selectionSet(const std::int64_t name[2]) const;
};

// The shortest text that reads back to exactly this real, always with a decimal point
// (2.0, 0.1, 1.0e+20); infinities and NaN print as 1.#INF, -1.#INF and 1.#IND.
CADHOST_API std::string formatReal(double v);
// A string in double quotes with \" \\ \n \r \t \e escaped and other control characters in octal.
CADHOST_API std::string quoteString(std::string_view s);

CADHOST_API std::string prin1Form(const ValuePtr& v, const NameFormatter* names = nullptr);
CADHOST_API std::string princForm(const ValuePtr& v, const NameFormatter* names = nullptr);

}  // namespace cadhost::lisp
