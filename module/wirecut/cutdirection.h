// Cut direction and oil holes.
#pragma once

#include <host/core.h>

// tzk_adir (ss direction mode): tags open polylines and wire paths with "WIRDIR". `ss` always
// holds a valid selection set on return: the tagged entities, empty when the call stops early.
void LispADir(const resbuf* args, ads_name ss);
// tzk_arpoil (ss mode oilWidth oilHeight holeRadius): adds ("A"), removes ("R") or resolves ("P")
// the oil hole of wire paths. Argument errors end the call silently.
void LispArpOil(const resbuf* args);
