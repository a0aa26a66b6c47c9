// Walking the AutoLISP argument lists of the wire-path functions (tzk_wpath, tzk_awpath,
// tzk_wcpw, tzk_wcirbox): one item at a time, with the refusals they all share. A number that is
// not finite or lies beyond 1e12, an integer that does not fit 32 bits, or a side other than
// "I"/"O" is refused like an item of the wrong type.
#pragma once

#include <host/core.h>

#include "host/geometry.h"
#include "host/mfc.h"

namespace wpargs {

// Numbers beyond this are no drawing's.
constexpr double kMaxMagnitude = 1e12;

bool Usable(double v);

// The item after this one; a list counts as one item.
const resbuf* NextItem(const resbuf* rb);

// How an item was read: taken; of another type (an optional item keeps its default); or of the
// right type but unusable, which refuses the whole call.
enum class Read { kTaken, kOtherType, kRefused };

// A 2-D or 3-D point; false for anything else or an unusable coordinate.
bool ReadPoint(const resbuf* rb, AcGePoint3d& pt);

// A real, short or long; no text.
Read ReadReal(const resbuf* rb, double& value);
// The same, or text read as atof reads it.
Read ReadNumber(const resbuf* rb, double& value);
// A real, short or long as it is, or text read as atoi reads it (its integer part).
Read ReadRealOrIntText(const resbuf* rb, double& value);
// A real cut toward zero, a short, a long, or text read as atoi reads it.
Read ReadInteger(const resbuf* rb, int& value);
// A string as it stands (null text reads as empty).
bool ReadString(const resbuf* rb, CString& text);

// atoi and atof without their undefined overflow: text beyond an int, or a number beyond
// kMaxMagnitude, is refused.
bool ReadIntText(const char* text, int& value);
bool ReadRealText(const char* text, double& value);

// "I" or "O" in either case.
bool IsSide(const CString& side);

// Item 1 of the batch functions: a selection set, used as it is, or an entity name put into a new
// set (`made` true: the caller frees it on every way out). False for anything else, nothing made.
bool ReadSelection(const resbuf* rb, ads_name ss, bool& made);

}  // namespace wpargs
