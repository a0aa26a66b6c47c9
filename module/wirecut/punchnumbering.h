// Punch numbering.
#pragma once

#include <host/core.h>

// tzk_punch_no
void LispPunchNo(const resbuf* args);
