// Corner-rounded wire paths.
#pragma once

#include <host/core.h>

// tzk_pstr: `ss` always holds a valid selection set on return (empty when the call stops early).
void LispPStr(const resbuf* args, ads_name ss);
