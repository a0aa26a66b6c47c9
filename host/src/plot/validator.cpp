// The plot-settings validator and the plot devices (ROOT/plotters.txt or the host's PDF device).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "host/plot.h"
#include "host/session.h"
#include "plot/plot_internal.h"

// Checks and applies changes to a drawing's plot settings against a list of plot devices and their
// paper sizes. Each setter first logs its call, then requires writable settings, checks its
// arguments, edits a copy of the stored values and puts the copy back at the end, so a refused
// call leaves the settings as they were. Device and paper look-ups build the device list afresh
// from a text file, or from one built-in device when that file cannot be opened. The calls share a
// log that is emptied when taken, a one-shot flag that makes the next validator request yield
// null, and a pool of strings that keeps listed names alive. The device has to be set before a
// paper size can be chosen by name, because sizes are looked up in the device the settings hold.
ACRX_DEFINE_MEMBERS(AcDbPlotSettingsValidator, AcRxObject)

namespace cadhost {
namespace plot {
namespace {

// The log is allocated once and never deleted, so it can still be used while other static objects
// are being destroyed.
std::vector<std::string>& calls() {
    static auto* log = new std::vector<std::string>;
    return *log;
}

// Set by withholdNextPlotSettingsValidator and cleared by the next plotSettingsValidator call, so
// it affects one request at most.
bool gWithholdValidator = false;

// Strings handed out by the lists; a set never moves its nodes, so every pointer handed out
// stays valid while the module walks a list and sets its entries one by one.
const char* intern(const std::string& text) {
    // Never deleted and never erased from, so the pointers last until the process ends. Equal
    // texts share one entry, so listing the same names again does not grow the pool.
    static auto* pool = new std::set<std::string>;
    return pool->insert(text).first->c_str();
}

// Null is written without quotes, which keeps it distinct in the log from an empty string and from
// a string that reads "null".
std::string quoted(const char* text) { return text == nullptr ? "null" : "\"" + std::string(text) + "\""; }

std::string number(double v) {
    char buf[64];
    for (int precision = 6; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

// Setters call this before their checks, so the log also holds the calls that were refused.
void record(std::string line) { calls().push_back(std::move(line)); }

// Sizes are width by height in millimetres, all upright. A4 stands first, and setPlotCfgName takes
// the first entry when neither the caller nor the settings name a size the device has.
std::vector<PlotDevice> defaultDevices() {
    PlotDevice pdf;
    pdf.name = "cadhost PDF";
    pdf.media = {{"A4", 210, 297}, {"A3", 297, 420}, {"A2", 420, 594}, {"A1", 594, 841}, {"A0", 841, 1189},
                 {"B5", 176, 250}, {"B4", 250, 353}, {"B3", 353, 500}, {"B2", 500, 707}, {"B1", 707, 1000}};
    return {pdf};
}

// Empty fields are kept: "a", tab, tab, "b" gives three fields with the middle one empty. The
// result has at least one field, even for an empty line, so callers may read element 0 unchecked.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return out;
        start = tab + 1;
    }
}

// The whole text must be one number, so "210mm" fails because parsing stops at the "m". The finite
// test is needed since strtod also accepts "inf" and "nan". The value is overwritten even when the
// result is false, so use it only after true.
bool positiveNumber(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end != nullptr && *end == '\0' && std::isfinite(value) && value > 0;
}

}  // namespace

// The result points into the caller's vector and is valid only while that vector lives unchanged.
// Callers therefore keep the list from plotDevices in a local variable for as long as they use the
// device.
const PlotDevice* findDevice(const std::vector<PlotDevice>& devices, std::string_view name) {
    for (const PlotDevice& d : devices)
        if (sameName(d.name, name)) return &d;
    return nullptr;
}

// Points into the device's own media list, so it lasts no longer than the device does.
const PlotMedia* findMedia(const PlotDevice& device, std::string_view name) {
    for (const PlotMedia& m : device.media)
        if (sameName(m.name, name)) return &m;
    return nullptr;
}

// The enumerator's value is the table index, so both tables must keep the order of the
// enumeration. Values 0 to 15 select an inch scale and 16 to 32 a plain ratio: 8 gives 1/48, a
// quarter inch to the foot (0.25 / 12), and 20 gives ratio[4], which is 0.1. Zero, meaning fit,
// and values outside both ranges give 0.
double standardScaleFactor(AcDbPlotSettings::StdScaleType type) {
    // Inch scales: plotted inches per drawing unit, a drawing unit being an inch (1 ft = 12).
    static const double inch[] = {0,          1.0 / 1536, 1.0 / 768, 1.0 / 384, 1.0 / 192, 3.0 / 384,
                                  1.0 / 96,   3.0 / 192,  1.0 / 48,  3.0 / 96,  1.0 / 24,  3.0 / 48,
                                  1.0 / 12,   3.0 / 12,   6.0 / 12,  1.0};
    static const double ratio[] = {1, 0.5, 0.25, 0.125, 0.1, 1.0 / 16, 0.05, 1.0 / 30, 0.025, 0.02, 0.01,
                                   2, 4, 8, 10, 100, 1000};
    const int t = static_cast<int>(type);
    if (t >= 0 && t <= 15) return inch[t];
    if (t >= 16 && t <= 32) return ratio[t - 16];
    return 0.0;
}

}  // namespace plot

std::vector<std::string> takePlotValidatorCalls() {
    std::vector<std::string> out;
    // Swapping with an empty vector hands over the lines and clears the log in one step, so a
    // second call returns only what was recorded in between.
    out.swap(plot::calls());
    return out;
}

// Passing false cancels a request that has not been used up yet.
void withholdNextPlotSettingsValidator(bool withhold) { plot::gWithholdValidator = withhold; }

// Reads the file on every call, so an edit to it takes effect at the next look-up. A file that
// opens but holds no valid device line gives an empty list, not the built-in device.
std::vector<PlotDevice> plotDevices() {
    const std::filesystem::path file = std::filesystem::path(machineRoot()) / "plotters.txt";
    std::ifstream in(file);
    if (!in) return plot::defaultDevices();
    // Lives across calls because the file is read again for each look-up; without it every bad
    // line would be reported each time. The key is path and line number.
    static std::set<std::string> reported;
    std::vector<PlotDevice> devices;
    std::string line;
    int number = 0;
    auto refuse = [&](const char* why) {
        const std::string where = file.string() + ":" + std::to_string(number);
        if (reported.insert(where).second) std::fprintf(stderr, "cadhost: %s: %s (line ignored)\n", where.c_str(), why);
    };
    while (std::getline(in, line)) {
        ++number;
        // Drops the carriage return of a file with Windows line ends, which would otherwise stay
        // attached to the last field and make "refused" or a height unreadable.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A comment needs its # in the first column.
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> f = plot::splitTabs(line);
        if (f[0] == "device") {
            // The size is tested before f[1] is read, as a line holding only "device" has a single
            // field. A trailing tab makes an empty third field, which is refused further down.
            if (f.size() < 2 || f[1].empty() || f.size() > 3) { refuse("expected: device NAME [refused|fails]"); continue; }
            // "None" is reserved: plotDeviceList adds it itself, and setPlotCfgName takes that
            // name to mean no device before it looks at this list.
            if (plot::sameName(f[1], "None") || plot::findDevice(devices, f[1])) { refuse("device named twice"); continue; }
            PlotDevice d;
            d.name = f[1];
            if (f.size() == 3) {
                // A refused device still appears in plotDeviceList, but setPlotCfgName will not
                // select it.
                if (f[2] == "refused") d.refused = true;
                else if (f[2] == "fails") d.fails = true;
                else { refuse("expected: device NAME [refused|fails]"); continue; }
            }
            devices.push_back(std::move(d));
        } else if (f[0] == "media") {
            PlotMedia m;
            if (devices.empty()) { refuse("media before any device"); continue; }
            // The conditions also do the parsing, filling in width and height. The count comes
            // first so that f[1] to f[3] exist when they are read.
            if (f.size() != 4 || f[1].empty() || !plot::positiveNumber(f[2], m.width) ||
                !plot::positiveNumber(f[3], m.height)) {
                refuse("expected: media NAME WIDTH HEIGHT (mm, above 0)");
                continue;
            }
            // Names need only be unique within one device; two devices may both have an A4.
            if (plot::findMedia(devices.back(), f[1])) { refuse("media named twice"); continue; }
            m.name = f[1];
            devices.back().media.push_back(std::move(m));
        } else {
            refuse("expected a device or media line");
        }
    }
    return devices;
}

}  // namespace cadhost

using cadhost::plot::number;
using cadhost::plot::quoted;
using cadhost::plot::record;

AcDbPlotSettingsValidator* AcDbHostApplicationServices::plotSettingsValidator() const {
    // Reads the flag and resets it in one step, so the request after a withheld one succeeds
    // again.
    if (std::exchange(cadhost::plot::gWithholdValidator, false)) return nullptr;
    // One object serves all callers. The setters keep nothing in it, as the settings are passed to
    // each call.
    static AcDbPlotSettingsValidator validator;
    return &validator;
}

namespace {

// Settings the validator may change: given, and open for write (or not yet in a database).
Acad::ErrorStatus writable(const AcDbPlotSettings* settings) {
    if (settings == nullptr) return Acad::eNullObjectPointer;
    return settings->isWriteEnabled() ? Acad::eOk : Acad::eNotOpenForWrite;
}

// Returns a copy that the setters can edit freely. The HostAccess only needs to last for the read
// and ends on return, after the copy has been made.
AcDbPlotSettings::Values current(const AcDbPlotSettings* settings) {
    cadhost::HostAccess access;
    return settings->values();
}

void store(AcDbPlotSettings* settings, const AcDbPlotSettings::Values& v) { settings->setValues(v); }

// Guards the setters against NaN and infinity, which plain range comparisons would not reliably
// catch.
bool finite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace

// Sets device and paper together, so the stored size belongs to the stored device. "None" takes no
// paper: a null or empty media name is accepted and any other refused. For a real device an empty
// media name is looked up like any other and fails; only null asks for a choice to be made here.
Acad::ErrorStatus AcDbPlotSettingsValidator::setPlotCfgName(AcDbPlotSettings* settings, const char* plotDeviceName,
                                                            const char* mediaName) {
    record("setPlotCfgName " + quoted(plotDeviceName) + " " + quoted(mediaName));
    if (const Acad::ErrorStatus es = writable(settings); es != Acad::eOk) return es;
    if (plotDeviceName == nullptr) return Acad::eInvalidInput;
    AcDbPlotSettings::Values v = current(settings);
    if (cadhost::plot::sameName(plotDeviceName, "None")) {
        if (mediaName != nullptr && *mediaName != '\0') return Acad::eInvalidInput;
        // The size is zeroed along with the names, so no paper size remains without a device.
        v.cfgName = "None", v.mediaName.clear(), v.paperWidth = v.paperHeight = 0.0;
        store(settings, v);
        return Acad::eOk;
    }
    const std::vector<cadhost::PlotDevice> devices = cadhost::plotDevices();
    const cadhost::PlotDevice* device = cadhost::plot::findDevice(devices, plotDeviceName);
    // An unknown device and one marked refused give the same error, so a caller cannot tell them
    // apart by the status.
    if (device == nullptr || device->refused) return Acad::eInvalidInput;
    const cadhost::PlotMedia* media = nullptr;
    if (mediaName != nullptr) {
        media = cadhost::plot::findMedia(*device, mediaName);
        if (media == nullptr) return Acad::eInvalidInput;
    } else {
        // With a null media name the current paper is kept if the new device has it, otherwise the
        // device's first is taken. On the built-in device, settings holding A3 stay at 297 by 420,
        // and settings with no paper get A4, 210 by 297. A device without media leaves the name
        // empty and the size 0.
        media = cadhost::plot::findMedia(*device, v.mediaName);
        if (media == nullptr && !device->media.empty()) media = &device->media.front();
    }
    // Stores the device list's spelling, not the caller's, so a paper asked for as "a4" is kept as
    // "A4".
    v.cfgName = device->name;
    v.mediaName = media != nullptr ? media->name : "";
    v.paperWidth = media != nullptr ? media->width : 0.0;
    v.paperHeight = media != nullptr ? media->height : 0.0;
    store(settings, v);
    return Acad::eOk;
}

// Changes the paper of the device already set. With "None", or a device that is no longer listed,
// there is nothing to search and the call is refused, so setPlotCfgName has to come first.
Acad::ErrorStatus AcDbPlotSettingsValidator::setCanonicalMediaName(AcDbPlotSettings* settings, const char* mediaName) {
    record("setCanonicalMediaName " + quoted(mediaName));
    if (const Acad::ErrorStatus es = writable(settings); es != Acad::eOk) return es;
    if (mediaName == nullptr) return Acad::eInvalidInput;
    AcDbPlotSettings::Values v = current(settings);
    const std::vector<cadhost::PlotDevice> devices = cadhost::plotDevices();
    const cadhost::PlotDevice* device = cadhost::plot::findDevice(devices, v.cfgName);
    const cadhost::PlotMedia* media = device != nullptr ? cadhost::plot::findMedia(*device, mediaName) : nullptr;
    if (media == nullptr) return Acad::eInvalidInput;
    v.mediaName = media->name, v.paperWidth = media->width, v.paperHeight = media->height;
    store(settings, v);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::setPlotOrigin(AcDbPlotSettings* settings, double x, double y) {
    record("setPlotOrigin " + number(x) + " " + number(y));
    if (const Acad::ErrorStatus es = writable(settings); es != Acad::eOk) return es;
    if (!finite({x, y})) return Acad::eInvalidInput;
    AcDbPlotSettings::Values v = current(settings);
    v.originX = x, v.originY = y;
    store(settings, v);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::setPlotPaperUnits(AcDbPlotSettings* settings,
                                                               AcDbPlotSettings::PlotPaperUnits units) {
    record("setPlotPaperUnits " + std::to_string(static_cast<int>(units)));
    if (const Acad::ErrorStatus es = writable(settings); es != Acad::eOk) return es;
    // An enum parameter can carry a cast integer outside its named values, hence the check. Only
    // the unit is changed; the stored paper size is not converted.
    if (units < AcDbPlotSettings::kInches || units > AcDbPlotSettings::kPixels) return Acad::eInvalidInput;
    AcDbPlotSettings::Values v = current(settings);
    v.units = units;
    store(settings, v);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::setPlotRotation(AcDbPlotSettings* settings,
                                                             AcDbPlotSettings::PlotRotation rotation) {
    record("setPlotRotation " + std::to_string(static_cast<int>(rotation)));
    if (const Acad::ErrorStatus es = writable(settings); es != Acad::eOk) return es;
    if (rotation < AcDbPlotSettings::k0degrees || rotation > AcDbPlotSettings::k270degrees) return Acad::eInvalidInput;
    AcDbPlotSettings::Values v = current(settings);
    v.rotation = rotation;
    store(settings, v);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::setPlotCentered(AcDbPlotSettings* settings, bool isCentered) {
    record(std::string("setPlotCentered ") + (isCentered ? "1" : "0"));
    if (const Acad::ErrorStatus es = writable(settings); es != Acad::eOk) return es;
    AcDbPlotSettings::Values v = current(settings);
    v.centered = isCentered;
    store(settings, v);
    return Acad::eOk;
}

// Checks the type against the other settings, so the order of calls matters: a view name must
// already be stored when kView is asked for.
Acad::ErrorStatus AcDbPlotSettingsValidator::setPlotType(AcDbPlotSettings* settings, AcDbPlotSettings::PlotType plotType) {
    record("setPlotType " + std::to_string(static_cast<int>(plotType)));
    if (const Acad::ErrorStatus es = writable(settings); es != Acad::eOk) return es;
    if (plotType < AcDbPlotSettings::kDisplay || plotType > AcDbPlotSettings::kLayout) return Acad::eInvalidInput;
    AcDbPlotSettings::Values v = current(settings);
    // Model space has no paper layout to plot, and a view needs a name.
    if ((plotType == AcDbPlotSettings::kLayout && v.modelType) ||
        (plotType == AcDbPlotSettings::kView && v.viewName.empty()))
        return Acad::eInvalidInput;
    v.type = plotType;
    store(settings, v);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::setPlotWindowArea(AcDbPlotSettings* settings, double xmin, double ymin,
                                                               double xmax, double ymax) {
    record("setPlotWindowArea " + number(xmin) + " " + number(ymin) + " " + number(xmax) + " " + number(ymax));
    if (const Acad::ErrorStatus es = writable(settings); es != Acad::eOk) return es;
    // Only non-finite numbers are refused; the corners are stored in the order given.
    if (!finite({xmin, ymin, xmax, ymax})) return Acad::eInvalidInput;
    AcDbPlotSettings::Values v = current(settings);
    v.windowXmin = xmin, v.windowYmin = ymin, v.windowXmax = xmax, v.windowYmax = ymax;
    store(settings, v);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::setPlotViewName(AcDbPlotSettings* settings, const char* viewName) {
    record("setPlotViewName " + quoted(viewName));
    if (const Acad::ErrorStatus es = writable(settings); es != Acad::eOk) return es;
    // The stand-in keeps no named views.
    if (viewName == nullptr || *viewName != '\0') return Acad::eInvalidInput;
    AcDbPlotSettings::Values v = current(settings);
    v.viewName.clear();
    store(settings, v);
    return Acad::eOk;
}

// Switches between the two stored scales without altering either, so switching back restores the
// former one.
Acad::ErrorStatus AcDbPlotSettingsValidator::setUseStandardScale(AcDbPlotSettings* settings, bool useStandard) {
    record(std::string("setUseStandardScale ") + (useStandard ? "1" : "0"));
    if (const Acad::ErrorStatus es = writable(settings); es != Acad::eOk) return es;
    AcDbPlotSettings::Values v = current(settings);
    v.useStandardScale = useStandard;
    store(settings, v);
    return Acad::eOk;
}

// Stores the pair unreduced, for example 1 and 50, and makes it the active scale by turning the
// standard scale off. Both must be above zero, which also keeps a later division by the
// denominator defined.
Acad::ErrorStatus AcDbPlotSettingsValidator::setCustomPrintScale(AcDbPlotSettings* settings, double numerator,
                                                                 double denominator) {
    record("setCustomPrintScale " + number(numerator) + " " + number(denominator));
    if (const Acad::ErrorStatus es = writable(settings); es != Acad::eOk) return es;
    if (!finite({numerator, denominator}) || !(numerator > 0) || !(denominator > 0)) return Acad::eInvalidInput;
    AcDbPlotSettings::Values v = current(settings);
    v.numerator = numerator, v.denominator = denominator, v.useStandardScale = false;
    store(settings, v);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::setCurrentStyleSheet(AcDbPlotSettings* settings, const char* styleSheetName) {
    record("setCurrentStyleSheet " + quoted(styleSheetName));
    if (const Acad::ErrorStatus es = writable(settings); es != Acad::eOk) return es;
    AcDbPlotSettings::Values v = current(settings);
    // Null clears the style sheet. The name is not compared with plotStyleSheetList, so a name
    // without a file is accepted as well.
    v.styleSheet = styleSheetName != nullptr ? styleSheetName : "";
    store(settings, v);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::setStdScaleType(AcDbPlotSettings* settings,
                                                             AcDbPlotSettings::StdScaleType scaleType) {
    record("setStdScaleType " + std::to_string(static_cast<int>(scaleType)));
    if (const Acad::ErrorStatus es = writable(settings); es != Acad::eOk) return es;
    if (scaleType < AcDbPlotSettings::kScaleToFit || scaleType > AcDbPlotSettings::k1000_1) return Acad::eInvalidInput;
    AcDbPlotSettings::Values v = current(settings);
    v.stdScaleType = scaleType, v.useStandardScale = true;
    // Fit has no fixed factor and the table gives 0 for it, so the previous stdScale is kept. Any
    // other type replaces it, for example type 16 with 1.
    if (scaleType != AcDbPlotSettings::kScaleToFit) v.stdScale = cadhost::plot::standardScaleFactor(scaleType);
    store(settings, v);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::setStdScale(AcDbPlotSettings* settings, double standardScale) {
    record("setStdScale " + number(standardScale));
    if (const Acad::ErrorStatus es = writable(settings); es != Acad::eOk) return es;
    if (!std::isfinite(standardScale) || !(standardScale > 0)) return Acad::eInvalidInput;
    AcDbPlotSettings::Values v = current(settings);
    // Makes the standard scale active again; the custom numerator and denominator stay stored for
    // a later setUseStandardScale with false.
    v.stdScale = standardScale, v.useStandardScale = true;
    store(settings, v);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::plotDeviceList(AcArray<const char*>& deviceList) {
    record("plotDeviceList");
    deviceList.removeAll();
    deviceList.append(cadhost::plot::intern("None"));
    // The names are interned because the device list exists only for this loop, while the caller
    // keeps the pointers.
    for (const cadhost::PlotDevice& d : cadhost::plotDevices()) deviceList.append(cadhost::plot::intern(d.name));
    return Acad::eOk;
}

// Only reads, so settings not open for write are accepted. The list is emptied before the null
// check, so a failed call leaves no old entries in it. Settings without a known device give an
// empty list and eOk.
Acad::ErrorStatus AcDbPlotSettingsValidator::canonicalMediaNameList(AcDbPlotSettings* settings,
                                                                    AcArray<const char*>& mediaList) {
    record("canonicalMediaNameList");
    mediaList.removeAll();
    if (settings == nullptr) return Acad::eNullObjectPointer;
    const AcDbPlotSettings::Values v = current(settings);
    const std::vector<cadhost::PlotDevice> devices = cadhost::plotDevices();
    if (const cadhost::PlotDevice* device = cadhost::plot::findDevice(devices, v.cfgName))
        for (const cadhost::PlotMedia& m : device->media) mediaList.append(cadhost::plot::intern(m.name));
    return Acad::eOk;
}

// There are no separate local names: the result is the canonical name in the device's own
// spelling, so "a4" yields "A4". The output is null on every failure, and otherwise an interned
// pointer the caller need not free.
Acad::ErrorStatus AcDbPlotSettingsValidator::getLocaleMediaName(AcDbPlotSettings* settings, const char* canonicalName,
                                                                const char*& localeMediaName) {
    record("getLocaleMediaName " + quoted(canonicalName));
    localeMediaName = nullptr;
    if (settings == nullptr) return Acad::eNullObjectPointer;
    if (canonicalName == nullptr) return Acad::eInvalidInput;
    const std::vector<cadhost::PlotDevice> devices = cadhost::plotDevices();
    const cadhost::PlotDevice* device = cadhost::plot::findDevice(devices, current(settings).cfgName);
    const cadhost::PlotMedia* media = device != nullptr ? cadhost::plot::findMedia(*device, canonicalName) : nullptr;
    if (media == nullptr) return Acad::eInvalidInput;
    localeMediaName = cadhost::plot::intern(media->name);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::plotStyleSheetList(AcArray<const char*>& styleList) {
    record("plotStyleSheetList");
    styleList.removeAll();
    std::error_code ec;
    // Directory order is unspecified, so the names go through a set to give the caller a sorted
    // list.
    std::set<std::string> names;
    // With the error code passed in, a missing folder gives an iterator already at its end rather
    // than an exception, and the result is an empty list with eOk.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(cadhost::machineRoot()) / "plotstyles", ec)) {
        // Folding to upper case lets "x.ctb" and "x.CTB" both match; the listed name keeps the
        // spelling it has on disk.
        const std::string ext = cadhost::plot::foldName(entry.path().extension().string());
        if (entry.is_regular_file(ec) && (ext == ".CTB" || ext == ".STB")) names.insert(entry.path().filename().string());
    }
    for (const std::string& n : names) styleList.append(cadhost::plot::intern(n));
    return Acad::eOk;
}

// Nothing is cached between calls, as the lists read their files anew each time, so recording the
// call is all there is to do.
void AcDbPlotSettingsValidator::refreshLists(AcDbPlotSettings*) { record("refreshLists"); }

// Leaves the same device and paper state as setPlotCfgName with "None"; scale, origin, rotation
// and the other settings are kept.
Acad::ErrorStatus AcDbPlotSettingsValidator::setDefaultPlotConfig(AcDbPlotSettings* settings) {
    record("setDefaultPlotConfig");
    if (const Acad::ErrorStatus es = writable(settings); es != Acad::eOk) return es;
    AcDbPlotSettings::Values v = current(settings);
    v.cfgName = "None", v.mediaName.clear(), v.paperWidth = v.paperHeight = 0.0;
    store(settings, v);
    return Acad::eOk;
}
