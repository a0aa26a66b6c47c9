// The tool-line editor of NC programs.
#pragma once

#include <host/core.h>

// tzk_atool
void LispATool(const resbuf* args);
