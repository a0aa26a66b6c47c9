// Plotting.
#pragma once

#include <host/core.h>

#include "host/mfc.h"

// tzk_plot
void LispPlot(const resbuf* args);

// The plot style table stored for the current host profile; "" when it cannot be read.
CString GetNewStyleSheet();
