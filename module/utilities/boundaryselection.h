// Selection inside a boundary.
#pragma once

#include <host/core.h>

// tzk_sslbush: `ss` always holds a valid selection set on return (empty when the call stops early).
void LispSslBush(const resbuf* args, ads_name ss);
