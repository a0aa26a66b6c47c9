// The Model layout's plot settings in a drawing file: the groups of a LAYOUT object's
// AcDbPlotSettings part, read from what the file kept and written back.
#pragma once

#include <optional>
#include <vector>

#include "database/kept_entity.h"
#include "host/plot.h"

namespace cadhost::plot {

// The Model layout's settings of a database that has made its layout dictionary; none otherwise,
// so a drawing that never plotted writes its layouts as they were read.
std::optional<AcDbPlotSettings::Values> modelLayoutValues(AcDbDatabase& db);

// A LAYOUT object of model space: its layout name is "Model" (any case) or its flags say so.
bool isModelLayout(const RawObject& object);

// The plot-settings groups as the writer puts them, in the reference order: 1, 2, 4, 6, 40-49,
// 140-143, 70, 72-74, 7, 75, 147, 148, 149 (margins and the paper image origin 0).
std::vector<RawTag> plotSettingsTags(const AcDbPlotSettings::Values& values);

// The object with the groups above taken from `values` in its AcDbPlotSettings part (those it
// lacks added at the end of the part); every other group as read.
RawObject withPlotSettings(const RawObject& object, const AcDbPlotSettings::Values& values);

// Settings from a LAYOUT's AcDbPlotSettings part: missing or unreadable groups keep the defaults;
// a device the host lacks reads as "None", a media its device lacks as the device's first.
AcDbPlotSettings::Values plotSettingsFrom(const RawObject& object, bool modelType);

// The Model LAYOUT of a drawing's kept objects; null when it has none.
const RawObject* keptModelLayout(const AcDbDatabase& db);

}  // namespace cadhost::plot
