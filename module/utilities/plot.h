// Plotting.
#pragma once

#include <host/core.h>

// tzk_plot
void LispPlot(const resbuf* args);
