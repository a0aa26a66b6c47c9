// Cut direction and oil holes.
#pragma once

#include <host/core.h>

// tzk_adir: `ss` always holds a valid selection set on return (empty when the call stops early).
void LispADir(const resbuf* args, ads_name ss);
// tzk_arpoil
void LispArpOil(const resbuf* args);
