// Console values to result-buffer lists and back.
//
// To application functions and commands (toResbufList), each value is one item:
//   nil RTNIL, T RTT, the null symbol RTVOID, integers RTSHORT when they fit in 16 bits else
//   RTLONG, reals RTREAL, strings RTSTR, entity names RTENAME, selection sets RTPICKS;
//   a proper list of exactly 2 or 3 numbers is a point (RTPOINT, RT3DPOINT; integers become
//   reals), any other list RTLB items RTLE, a dotted list RTLB items RTDOTE tail RTLE.
//   Other symbols are refused ("bad argument type").
// Association lists in DXF form (ssget filters) become group-code items (toDxfList): the
// group's kind decides the value, (10 x y [z]) is a point, group 0 is written RTDXF0.
// Back (fromResbufList): the same in reverse, group-code items as (code . value) pairs or
// (code x y z) for points ((10 x y) for a LWPOLYLINE's vertices, as entget shows them), and
// the extended data after -3 as (-3 ("APP" (1000 . "text") ...) ...).
#pragma once

#include <vector>

#include "host/core.h"
#include "lisp/value.h"

namespace cadhost::lisp {

// A new list (release with acutRelRb); nullptr for no values. Throws LispError.
CADHOST_API resbuf* toResbufList(const std::vector<ValuePtr>& values);
// A new list of group-code items from a list of (code . value) pairs; nullptr for nil.
CADHOST_API resbuf* toDxfList(const ValuePtr& alist);
CADHOST_API std::vector<ValuePtr> fromResbufList(const resbuf* chain);
// What a function's result chain is worth to AutoLISP: one item is that value, several are
// a list of them, none is nil.
CADHOST_API ValuePtr resultValue(const resbuf* chain);

}  // namespace cadhost::lisp
