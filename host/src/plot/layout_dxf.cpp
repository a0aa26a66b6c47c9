// The Model layout's plot settings between a drawing file's LAYOUT object and the database.
#include "plot/layout_dxf.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "dxf/kept.h"
#include "plot/plot_internal.h"

namespace cadhost::plot {
namespace {

// AcDbPlotSettings flags (group 70).
constexpr int kViewportBorders = 1, kShowPlotStyles = 2, kCentered = 4, kHidden = 8, kStandardScale = 16,
              kPlotStyles = 32, kScaleLineweights = 64, kPrintLineweights = 128, kViewportsFirst = 512,
              kModelType = 1024;

// Tries one significant digit first and adds digits until the text parses back to the same double,
// so 0.1 is written as "0.1" and not with 17 digits. 17 digits are enough to bring a finite double
// back exactly, so the loop needs no failure case.
std::string real(double v) {
    char buf[64];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    std::string s = buf;
    // A bare whole number gets a decimal part so that it still reads as a real: 297 becomes
    // "297.0". 210 comes out of the loop as "2.1e+02" and stays so. The n in the set catches "nan"
    // and "inf", which must not get ".0".
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
}

// Parses with from_chars, which ignores the locale. `out` is written only on success;
// plotSettingsFrom relies on that to keep its defaults when a group is unreadable.
bool readReal(const std::string& text, double& out) {
    std::string_view t(text);
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    // from_chars takes a minus sign but not a plus sign.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The end check refuses text with a tail, such as "12abc". from_chars also accepts "inf" and
    // "nan", hence the finite test.
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Like readReal, it leaves `out` alone on failure, and a number too large for int counts as a
// failure.
bool readInt(const std::string& text, int& out) {
    std::string_view t(text);
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    int v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size()) return false;
    out = v;
    return true;
}

// Builds group 70 from zero. A centred model layout with a standard scale gives 4 + 16 + 1024 =
// 1044 if nothing else is set. plotSettingsFrom takes the same bits apart, except the model bit,
// which its caller supplies.
int flagsOf(const AcDbPlotSettings::Values& v) {
    int f = 0;
    f |= v.viewportBorders ? kViewportBorders : 0;
    f |= v.showPlotStyles ? kShowPlotStyles : 0;
    f |= v.centered ? kCentered : 0;
    f |= v.plotHidden ? kHidden : 0;
    f |= v.useStandardScale ? kStandardScale : 0;
    f |= v.plotPlotStyles ? kPlotStyles : 0;
    f |= v.scaleLineweights ? kScaleLineweights : 0;
    f |= v.printLineweights ? kPrintLineweights : 0;
    f |= v.drawViewportsFirst ? kViewportsFirst : 0;
    f |= v.modelType ? kModelType : 0;
    return f;
}

// Millimetres per paper unit. Any unit other than inches counts as 1.
double unitMm(const AcDbPlotSettings::Values& v) { return v.units == AcDbPlotSettings::kInches ? 25.4 : 1.0; }

// The tags of the object's AcDbPlotSettings part: [begin, end) after its subclass marker.
bool plotSettingsPart(const RawObject& o, std::size_t& begin, std::size_t& end) {
    for (std::size_t i = 0; i < o.tags.size(); ++i) {
        // The first marker wins. Without one, begin and end keep the caller's values.
        if (o.tags[i].code == 100 && o.tags[i].value == "AcDbPlotSettings") {
            begin = i + 1;
            // The part runs to the next subclass marker (100), to the start of extended data
            // (1001) or to the last tag.
            end = begin;
            while (end < o.tags.size() && o.tags[end].code != 100 && o.tags[end].code != 1001) ++end;
            return true;
        }
    }
    return false;
}

const std::set<int>& ownedCodes() {
    // The groups withPlotSettings may replace. 40 to 43, 148 and 149 are left out although
    // plotSettingsTags emits them as 0.0, so the margins and image origin read from the file
    // survive a rewrite.
    static const std::set<int> codes = {1, 2, 4, 6, 7, 44, 45, 46, 47, 48, 49, 140, 141, 142, 143, 70, 72, 73, 74, 75, 147};
    return codes;
}

}  // namespace

std::vector<RawTag> plotSettingsTags(const AcDbPlotSettings::Values& v) {
    // The origin is held in paper units but written in millimetres: 0.5 inch goes out as 12.7.
    // plotSettingsFrom divides by the same factor. The paper size is in millimetres already and is
    // not scaled.
    const double mm = unitMm(v);
    return {
        {1, v.settingsName},
        {2, v.cfgName},
        {4, v.mediaName},
        {6, v.viewName},
        {40, "0.0"},
        {41, "0.0"},
        {42, "0.0"},
        {43, "0.0"},
        {44, real(v.paperWidth)},
        {45, real(v.paperHeight)},
        {46, real(v.originX * mm)},
        {47, real(v.originY * mm)},
        {48, real(v.windowXmin)},
        {49, real(v.windowYmin)},
        {140, real(v.windowXmax)},
        {141, real(v.windowYmax)},
        {142, real(v.numerator)},
        {143, real(v.denominator)},
        {70, std::to_string(flagsOf(v))},
        {72, std::to_string(static_cast<int>(v.units))},
        {73, std::to_string(static_cast<int>(v.rotation))},
        {74, std::to_string(static_cast<int>(v.type))},
        {7, v.styleSheet},
        {75, std::to_string(static_cast<int>(v.stdScaleType))},
        {147, real(v.stdScale)},
        {148, "0.0"},
        {149, "0.0"},
    };
}

// Merges in two passes: owned groups are replaced where they stand, then the ones the part lacked
// are added at its end. An object without the part comes back unchanged.
RawObject withPlotSettings(const RawObject& o, const AcDbPlotSettings::Values& v) {
    std::size_t begin = 0, end = 0;
    if (!plotSettingsPart(o, begin, end)) return o;
    std::vector<RawTag> ours;
    for (RawTag& t : plotSettingsTags(v))
        if (ownedCodes().count(t.code)) ours.push_back(std::move(t));
    RawObject out;
    out.type = o.type;
    out.tags.assign(o.tags.begin(), o.tags.begin() + static_cast<long>(begin));
    std::set<int> done;
    for (std::size_t i = begin; i < end; ++i) {
        const RawTag& t = o.tags[i];
        // A second tag with an owned code is dropped, since its new value has already been placed.
        // Tags with other codes are copied where they stand.
        if (!ownedCodes().count(t.code) || done.count(t.code)) {
            if (!ownedCodes().count(t.code)) out.tags.push_back(t);
            continue;
        }
        done.insert(t.code);
        for (const RawTag& mine : ours)
            if (mine.code == t.code) out.tags.push_back(mine);
    }
    // Missing groups must go in before the tags from `end` on. Behind the next marker they would
    // belong to another subclass, where the same codes mean other things.
    for (const RawTag& mine : ours)
        if (!done.count(mine.code)) out.tags.push_back(mine);
    out.tags.insert(out.tags.end(), o.tags.begin() + static_cast<long>(end), o.tags.end());
    return out;
}

// Works in three steps: defaults by kind of layout, the groups of the part, then a fitting to what
// this host offers in plot areas, devices and media.
AcDbPlotSettings::Values plotSettingsFrom(const RawObject& o, bool modelType) {
    AcDbPlotSettings::Values v;
    v.modelType = modelType;
    v.type = modelType ? AcDbPlotSettings::kDisplay : AcDbPlotSettings::kLayout;
    std::size_t begin = 0, end = 0;
    // Without the part the defaults go back as they are, and no device is looked up.
    if (!plotSettingsPart(o, begin, end)) return v;
    std::set<int> seen;
    // Kept in millimetres until the loop is done, because the unit (group 72) may come after the
    // origin (46 and 47), as it does in the order plotSettingsTags writes.
    double originMm[2] = {0, 0};
    // -1 stands for no group 70, so that the flags then keep their defaults instead of all turning
    // false.
    int flags = -1;
    for (std::size_t i = begin; i < end; ++i) {
        const RawTag& t = o.tags[i];
        // The first tag of a code counts and repeats are passed over.
        if (!seen.insert(t.code).second) continue;
        int n = 0;
        switch (t.code) {
        case 1: v.settingsName = t.value; break;
        case 2: v.cfgName = t.value; break;
        case 4: v.mediaName = t.value; break;
        case 6: v.viewName = t.value; break;
        case 7: v.styleSheet = t.value; break;
        case 46: readReal(t.value, originMm[0]); break;
        case 47: readReal(t.value, originMm[1]); break;
        case 48: readReal(t.value, v.windowXmin); break;
        case 49: readReal(t.value, v.windowYmin); break;
        case 140: readReal(t.value, v.windowXmax); break;
        case 141: readReal(t.value, v.windowYmax); break;
        case 142: {
            double d = 0;
            // Zero and negative values are refused here because the plot scale is later worked out
            // as numerator / denominator.
            if (readReal(t.value, d) && d > 0) v.numerator = d;
            break;
        }
        case 143: {
            double d = 0;
            if (readReal(t.value, d) && d > 0) v.denominator = d;
            break;
        }
        case 147: {
            double d = 0;
            if (readReal(t.value, d) && d > 0) v.stdScale = d;
            break;
        }
        case 70: readInt(t.value, flags); break;
        // The range is checked before the cast, so an unknown number leaves the default and no
        // value outside the enum gets in. The next three cases do the same.
        case 72: if (readInt(t.value, n) && n >= 0 && n <= 2) v.units = static_cast<AcDbPlotSettings::PlotPaperUnits>(n); break;
        case 73: if (readInt(t.value, n) && n >= 0 && n <= 3) v.rotation = static_cast<AcDbPlotSettings::PlotRotation>(n); break;
        case 74: if (readInt(t.value, n) && n >= 0 && n <= 5) v.type = static_cast<AcDbPlotSettings::PlotType>(n); break;
        case 75: if (readInt(t.value, n) && n >= 0 && n <= 32) v.stdScaleType = static_cast<AcDbPlotSettings::StdScaleType>(n); break;
        default: break;
        }
    }
    if (flags >= 0) {
        v.viewportBorders = flags & kViewportBorders;
        v.showPlotStyles = flags & kShowPlotStyles;
        v.centered = flags & kCentered;
        v.plotHidden = flags & kHidden;
        v.useStandardScale = flags & kStandardScale;
        v.plotPlotStyles = flags & kPlotStyles;
        v.scaleLineweights = flags & kScaleLineweights;
        v.printLineweights = flags & kPrintLineweights;
        v.drawViewportsFirst = flags & kViewportsFirst;
    }
    // Model space has no layout area to plot, so such a setting falls back to the display.
    if (v.type == AcDbPlotSettings::kLayout && modelType) v.type = AcDbPlotSettings::kDisplay;
    if (v.type == AcDbPlotSettings::kView) v.type = AcDbPlotSettings::kDisplay;   // no named views here
    v.viewName.clear();
    const double mm = unitMm(v);
    // The unit is settled by now: 12.7 mm becomes 0.5 when the paper is in inches.
    v.originX = originMm[0] / mm, v.originY = originMm[1] / mm;
    // The paper comes from the device, as it would when the file is opened on this machine.
    const std::vector<PlotDevice> devices = plotDevices();
    // `device` and `media` point into the local `devices`, so their names and sizes are copied
    // into v before returning.
    const PlotDevice* device = sameName(v.cfgName, "None") ? nullptr : findDevice(devices, v.cfgName);
    const PlotMedia* media = device != nullptr ? findMedia(*device, v.mediaName) : nullptr;
    if (device != nullptr && media == nullptr && !device->media.empty()) media = &device->media.front();
    // Takes the device's own spelling of its name. The paper size in groups 44 and 45 is not read;
    // it comes from the media, and is 0 by 0 without one, which writePlot turns down.
    v.cfgName = device != nullptr ? device->name : "None";
    v.mediaName = media != nullptr ? media->name : "";
    v.paperWidth = media != nullptr ? media->width : 0.0;
    v.paperHeight = media != nullptr ? media->height : 0.0;
    return v;
}

bool isModelLayout(const RawObject& o) {
    if (o.type != "LAYOUT") return false;
    bool inLayout = false, inSettings = false;
    for (const RawTag& t : o.tags) {
        // Group 1 is the page setup name in the AcDbPlotSettings part and the layout name in the
        // AcDbLayout part, so the scan has to know which part it is in.
        if (t.code == 100) {
            inLayout = t.value == "AcDbLayout";
            inSettings = t.value == "AcDbPlotSettings";
            continue;
        }
        // The layout name settles the answer either way. The model flag decides only when it is
        // met before that name.
        if (inLayout && t.code == 1) return sameName(t.value, "Model");
        int flags = 0;
        if (inSettings && t.code == 70 && readInt(t.value, flags) && (flags & kModelType)) return true;
    }
    return false;
}

// The pointer leads into the database's kept drawing and is good only as long as that stays
// unchanged.
const RawObject* keptModelLayout(const AcDbDatabase& db) {
    const auto& kept = db.keptDrawing();
    if (!kept) return nullptr;
    for (const RawObject& o : kept->objects)
        if (isModelLayout(o)) return &o;
    return nullptr;
}

std::optional<AcDbPlotSettings::Values> modelLayoutValues(AcDbDatabase& db) {
    // Has to come before peekLayout, which makes the dictionary when there is none; merely asking
    // would then change what the drawing writes.
    if (db.layoutDictionaryId().isNull()) return std::nullopt;
    HostAccess access;
    AcDbLayout* model = peekLayout(&db, "Model");
    if (model == nullptr) return std::nullopt;
    return model->values();
}

}  // namespace cadhost::plot
