// Start holes of wire paths.
#pragma once

#include <host/core.h>

#include <vector>

// tzk_wcpw: measures the start holes; the handler drops both results.
void LispWcpw(const resbuf* args, std::vector<AcDbObjectId>& ids, bool& asSet);
// tzk_wcirbox: `ss` always holds a valid selection set on return (empty when the call stops early).
void LispWCirBox(const resbuf* args, ads_name ss);
