// Shared by the plot sources of the host; not part of the interface.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/plot.h"

namespace cadhost::plot {

// Upper-cases a-z only, as every name look-up of the host does.
std::string foldName(std::string_view text);
bool sameName(std::string_view a, std::string_view b);

// The database's layout dictionary, made when missing; null without a database.
AcDbObjectId ensureLayoutDictionary(AcDbDatabase* db);
// A layout by name (any case), for the host's own code under a HostAccess.
AcDbLayout* peekLayout(AcDbDatabase* db, std::string_view name);

// The device of that name (any case), null for "None" and for a device the host lacks.
const PlotDevice* findDevice(const std::vector<PlotDevice>& devices, std::string_view name);
const PlotMedia* findMedia(const PlotDevice& device, std::string_view name);

// Paper units per drawing unit of a standard scale (inch scales in inches), 0 for fit.
double standardScaleFactor(AcDbPlotSettings::StdScaleType type);

}  // namespace cadhost::plot
