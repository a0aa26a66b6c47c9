/*
 * Plots a rectangular window of the active layout on a named paper size. The argument chain is
 * parsed completely before anything is changed; then the layout is opened for write and given a
 * device, paper, rotation, window and scale through the plot settings validator. It is closed
 * again before the plot command runs with a prepared list of answers. The choosing functions in
 * the plotting namespace reach the host only through callbacks, and those callbacks also change
 * the settings as they try each candidate.
 */
#include "utilities/plot.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/dbutils.h"
#include "common/lispargs.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/plot.h"
#include "host/runtime.h"
#include "host/winreg.h"
#include "utilities/plot_internal.h"

namespace plotting {

const char* const kPaperError = "\nParam[Paper size]  error!";
const char* const kStartPointError = "\nParam[start point]  error!";
const char* const kEndPointError = "\nParam[end point]   error!";
const char* const kParamError = "\nParam  error!";

// Millimetres, each width below its height; LispPlot's choice of rotation relies on that. The
// first row is FindPaper's fallback. The table is static, so references to its rows stay valid.
const std::vector<PaperSize>& PaperTable()
{
    static const std::vector<PaperSize> table = {
        {"A4", 210.0, 297.0}, {"A3", 297.0, 420.0}, {"A2", 420.0, 594.0},
        {"A1", 594.0, 841.0}, {"A0", 841.0, 1189.0}, {"B5", 182.0, 237.0},
        {"B4", 250.0, 354.0}, {"B2", 500.0, 707.0}, {"B1", 707.0, 1000.0},
    };
    return table;
}

// Expects the name in upper case, as ParsePlotArgs leaves it. An unknown or empty name gives A4
// rather than an error.
const PaperSize& FindPaper(const CString& upperName)
{
    const std::vector<PaperSize>& table = PaperTable();
    for (const PaperSize& row : table)
        if (upperName == row.name) return row;
    return table.front();
}

CString AsciiUpper(const char* text)
{
    CString out(text);
    for (int i = 0; i < out.GetLength(); ++i) {
        const char c = out.GetAt(i);
        // Only a to z change, whatever the locale; other bytes pass through untouched.
        if (c >= 'a' && c <= 'z') out.SetAt(i, static_cast<char>(c - 'a' + 'A'));
    }
    return out;
}

namespace {

bool ReadText(const resbuf* rb, CString& text)
{
    if (rb == nullptr || rb->restype != RTSTR) return false;
    text = AsciiUpper(rb->resval.rstring != nullptr ? rb->resval.rstring : "");
    return true;
}

// z plays no part in the window, so only x and y must be finite.
bool ReadPoint(const resbuf* rb, AcGePoint3d& pt)
{
    if (rb == nullptr || (rb->restype != RTPOINT && rb->restype != RT3DPOINT)) return false;
    pt.set(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->restype == RT3DPOINT ? rb->resval.rpoint[2] : 0.0);
    return std::isfinite(pt.x) && std::isfinite(pt.y);
}

// Stepping past the end stays null, which ReadText and ReadPoint refuse, so a short list ends in
// the message for the first argument it lacks.
const resbuf* Next(const resbuf* rb) { return rb != nullptr ? rb->rbnext : nullptr; }

void AppendFixed(CString& out, double value)
{
    // Room for the widest finite double in fixed notation.
    char buf[400];
    // to_chars ignores the locale, so the decimal sign is a point and cannot be confused with the
    // comma FormatOffset puts between x and y. The largest double needs 309 digits, a sign, a
    // point and 6 decimals, 317 characters.
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    out += CString(buf, r.ec == std::errc() ? static_cast<int>(r.ptr - buf) : 0);
}

}  // namespace

// Reads paper, two corners, scale, flag and, after the flag "N" alone, x and y. Returns null on
// success, otherwise the message to print; out may then be partly filled and must not be used.
const char* ParsePlotArgs(const resbuf* args, PlotArgs& out)
{
    const resbuf* rb = args;
    if (!ReadText(rb, out.paper)) return kPaperError;
    rb = Next(rb);
    if (!ReadPoint(rb, out.p1)) return kStartPointError;
    rb = Next(rb);
    if (!ReadPoint(rb, out.p2)) return kEndPointError;
    rb = Next(rb);
    // A negative scale would be refused by the validator and the plot would go out at the
    // layout's old scale.
    if (!ReadFiniteNumberItem(rb, out.scale) || out.scale < 0.0) return kParamError;
    rb = Next(rb);
    if (!ReadText(rb, out.flag)) return kParamError;
    out.hasOffset = out.flag == "N";
    if (out.hasOffset) {
        rb = Next(rb);
        if (!ReadFiniteNumberItem(rb, out.x)) return kParamError;
        rb = Next(rb);
        if (!ReadFiniteNumberItem(rb, out.y)) return kParamError;
    }
    return nullptr;
}

// The corners may come in any order: (10,5) and (2,8) give 2, 5, 10, 8.
PlotWindow WindowOf(const AcGePoint3d& p1, const AcGePoint3d& p2)
{
    return {std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::max(p1.x, p2.x), std::max(p1.y, p2.y)};
}

std::optional<std::size_t> ChooseMedia(std::size_t count, double width, double height, const MediaSizeFn& sizeOf)
{
    if (count == 0) return std::nullopt;
    // This is the error of a 0 by 0 medium, so a size left at zero can never win, and index 0
    // stays chosen if nothing beats it. For A4 the start is 507; a 297 by 420 medium scores 87 +
    // 123 = 210, then 216 by 279 scores 6 + 18 = 24 and replaces it. On a tie the earlier medium
    // stays.
    double best = width + height;
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < count; ++i) {
        double w = 0.0;
        double h = 0.0;
        sizeOf(i, w, h);
        const double dx = std::fabs(w - width);
        const double dy = std::fabs(h - height);
        if (dx + dy < best) {
            best = dx + dy;
            chosen = i;
            // Under a millimetre off on both sides counts as a match and spares trying the
            // remaining media.
            if (dx < 1.0 && dy < 1.0) break;
        }
    }
    return chosen;
}

// Each name is shown before it is offered, "None" included, though that one is never offered. The
// search ends at the first name that offer accepts.
std::optional<CString> ChooseDevice(const std::vector<CString>& devices,
                                    const std::function<void(const CString&)>& show,
                                    const std::function<bool(const CString&)>& offer)
{
    for (const CString& name : devices) {
        show(name);
        if (name.CompareNoCase("None") != 0 && offer(name)) return name;
    }
    return std::nullopt;
}

CString FormatOffset(double x, double y)
{
    CString out;
    AppendFixed(out, x);
    out += ',';
    AppendFixed(out, y);
    return out;
}

// Builds 19 answers in prompt order: indexes 0 to 10, the offset at 11, "Y" at 12, the style sheet
// at 13 and five more up to 18. RunPlotCommand reads exactly these indexes, so the two must change
// together.
std::vector<CString> PlotAnswers(const PlotArgs& args, const CString& styleSheet)
{
    std::vector<CString> answers = {"Y"};
    answers.resize(11);   // 2 to 11: the layout's own values
    answers.push_back(args.hasOffset ? FormatOffset(args.x, args.y) : CString());
    for (const char* text : {"Y", static_cast<const char*>(styleSheet), "Y", "N", "N", "Y", "Y"})
        answers.emplace_back(text);
    return answers;
}

}  // namespace plotting

namespace {

constexpr DWORD kStyleSheetBuffer = 5120;

// The profile's key as the profile manager gives it; empty when there is none.
CString ProfileRegistryKey()
{
    resbuf profile{};
    const bool haveProfile = acedGetVar("CPROFILE", &profile) == RTNORM && profile.restype == RTSTR;
    char* key = nullptr;
    if (AcApProfileManager* manager = acProfileManagerPtr())
        manager->ProfileRegistryKey(key, haveProfile ? profile.resval.rstring : nullptr);
    // Freed only now because the manager call above still used the string. The key is likewise
    // copied into text before it is released.
    if (haveProfile) acutDelString(profile.resval.rstring);
    const CString text(key);
    if (key != nullptr) acutDelString(key);
    return text;
}

// The text of a string value of an open key; empty when it cannot be read or is no text.
CString ReadStringValue(HKEY key, const char* name)
{
    std::vector<char> buffer(kStyleSheetBuffer, '\0');
    DWORD type = REG_NONE;
    DWORD size = kStyleSheetBuffer;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &size) != ERROR_SUCCESS)
        return CString();
    if (type != REG_SZ && type != REG_EXPAND_SZ) return CString();
    // Registry strings may be stored without a terminating zero, so one is written after the bytes
    // received, or over the last byte if the buffer is full. A value longer than the buffer has
    // already failed in the query and reads as empty.
    buffer[std::min<DWORD>(size, kStyleSheetBuffer - 1)] = '\0';
    return CString(buffer.data());
}

// The active layout opened for write as plot settings; null when the dictionary or the layout
// cannot be had.
AcDbPlotSettings* OpenActiveLayout(AcDbLayoutManager* manager)
{
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbDictionary* dictionary = nullptr;
    if (db == nullptr || db->getLayoutDictionary(dictionary, AcDb::kForRead) != Acad::eOk || dictionary == nullptr)
        return nullptr;
    AcDbObject* object = nullptr;
    const char* name = manager->findActiveLayout(true);
    const Acad::ErrorStatus es = dictionary->getAt(name != nullptr ? name : "", object, AcDb::kForWrite);
    dictionary->close();
    if (es != Acad::eOk || object == nullptr) return nullptr;
    AcDbPlotSettings* settings = AcDbPlotSettings::cast(object);
    if (settings == nullptr) object->close();
    return settings;
}

std::vector<CString> Copied(const AcArray<const char*>& names)
{
    // The validator's strings last only until its next call.
    std::vector<CString> out;
    // Copies are needed because the callers go on to make validator calls while walking these
    // names.
    for (int i = 0; i < names.length(); ++i) out.emplace_back(names[i]);
    return out;
}

bool IsNoDevice(const char* name) { return name == nullptr || *name == '\0' || CString(name).CompareNoCase("None") == 0; }

// A usable device on the settings; false (after the box) when there is none.
bool EnsurePlotDevice(AcDbPlotSettingsValidator* validator, AcDbPlotSettings* settings)
{
    const char* current = nullptr;
    if (settings->getPlotCfgName(current) == Acad::eOk && !IsNoDevice(current)) return true;
    AcArray<const char*> list;
    std::vector<CString> devices;
    if (validator->plotDeviceList(list) == Acad::eOk) devices = Copied(list);
    const std::optional<CString> chosen = plotting::ChooseDevice(
        devices, [](const CString& name) { AfxMessageBox(name, MB_OK); },
        [&](const CString& name) { return validator->setPlotCfgName(settings, name, nullptr) == Acad::eOk; });
    if (chosen) return true;
    AfxMessageBox("Your PC haven't any plot devices, so the command is cancel!", MB_OK);
    return false;
}

// Needs the device in place first, since the media names belong to it. With no media listed, the
// paper stays as it was.
void ChoosePaper(AcDbPlotSettingsValidator* validator, AcDbPlotSettings* settings, const plotting::PaperSize& paper)
{
    AcArray<const char*> list;
    std::vector<CString> media;
    if (validator->canonicalMediaNameList(settings, list) == Acad::eOk) media = Copied(list);
    const std::optional<std::size_t> chosen =
        plotting::ChooseMedia(media.size(), paper.width, paper.height, [&](std::size_t i, double& w, double& h) {
            validator->setCanonicalMediaName(settings, media[i]);
            settings->getPlotPaperSize(w, h);
        });
    // Measuring a medium means setting it, and the search may have gone on past the best one, so
    // the winner is set again.
    if (chosen) validator->setCanonicalMediaName(settings, media[*chosen]);
}

// Needs all 19 entries, as the indexes are not checked. acedCommand is variadic: it takes type and
// value pairs up to RTNONE, and strings must go in as plain char pointers.
int RunPlotCommand(const std::vector<CString>& a)
{
    return acedCommand(RTSTR, "plot", RTSTR, a[0].GetString(), RTSTR, a[1].GetString(), RTSTR, a[2].GetString(),
                       RTSTR, a[3].GetString(), RTSTR, a[4].GetString(), RTSTR, a[5].GetString(), RTSTR,
                       a[6].GetString(), RTSTR, a[7].GetString(), RTSTR, a[8].GetString(), RTSTR, a[9].GetString(),
                       RTSTR, a[10].GetString(), RTSTR, a[11].GetString(), RTSTR, a[12].GetString(), RTSTR,
                       a[13].GetString(), RTSTR, a[14].GetString(), RTSTR, a[15].GetString(), RTSTR,
                       a[16].GetString(), RTSTR, a[17].GetString(), RTSTR, a[18].GetString(), RTNONE);
}

}  // namespace

// Every failure gives an empty text, which LispPlot passes on as the style sheet answer instead of
// stopping.
CString GetNewStyleSheet()
{
    const CString key = ProfileRegistryKey();
    if (key.IsEmpty()) return CString();
    acutPrintf("\nThe profiles registry key is: %s", key.GetString());
    // The part before the first backslash is dropped because the rest is opened under
    // HKEY_CURRENT_USER: "Root\Software\App" becomes "Software\App".
    const int slash = key.Find('\\');
    const CString path = slash < 0 ? key : key.Mid(slash + 1);
    HKEY profileKey = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &profileKey) != ERROR_SUCCESS) return CString();
    HKEY generalKey = nullptr;
    CString text;
    if (RegOpenKeyExA(profileKey, "General", 0, KEY_READ, &generalKey) == ERROR_SUCCESS) {
        text = ReadStringValue(generalKey, "NewStyleSheet");
        RegCloseKey(generalKey);
    }
    RegCloseKey(profileKey);
    return text;
}

void LispPlot(const resbuf* args)
{
    plotting::PlotArgs a;
    if (const char* message = plotting::ParsePlotArgs(args, a)) {
        acutPrintf("%s", message);
        return;
    }
    const plotting::PlotWindow window = plotting::WindowOf(a.p1, a.p2);
    const plotting::PaperSize& paper = plotting::FindPaper(a.paper);
    const CString styleSheet = GetNewStyleSheet();

    AcDbHostApplicationServices* services = acdbHostApplicationServices();
    AcDbLayoutManager* manager = services != nullptr ? services->layoutManager() : nullptr;
    AcDbPlotSettingsValidator* validator = services != nullptr ? services->plotSettingsValidator() : nullptr;
    if (manager == nullptr || validator == nullptr) return;

    // Declared before the layout is opened for write and in scope to the end, so it spans the plot
    // command too.
    CDocLock lock;
    AcDbPlotSettings* settings = OpenActiveLayout(manager);
    if (settings == nullptr) return;

    settings->setDrawViewportsFirst(false);
    settings->setPlotPlotStyles(true);
    settings->setShowPlotStyles(false);
    settings->setPlotViewportBorders(false);
    settings->setPrintLineweights(true);

    if (!EnsurePlotDevice(validator, settings)) {
        settings->close();
        return;
    }

    validator->setPlotRotation(settings, AcDbPlotSettings::k0degrees);
    validator->setPlotPaperUnits(settings, AcDbPlotSettings::kMillimeters);
    // Comes after the device is settled and before ChoosePaper asks for the media names, so that
    // list fits the device.
    validator->refreshLists(settings);
    ChoosePaper(validator, settings, paper);

    // The paper sizes are upright, so a window wider than high is turned: 420 by 297 gives 90
    // degrees, while a square stays at 0.
    const bool wide = window.xmax - window.xmin > window.ymax - window.ymin;
    validator->setPlotRotation(settings, wide ? AcDbPlotSettings::k90degrees : AcDbPlotSettings::k0degrees);
    validator->setPlotCentered(settings, a.hasOffset);
    // The area goes in before the type, because a window plot needs a window to refer to.
    validator->setPlotWindowArea(settings, window.xmin, window.ymin, window.xmax, window.ymax);
    validator->setPlotType(settings, AcDbPlotSettings::kWindow);
    // Scale 0 asks for fit to paper; otherwise one paper millimetre stands for that many drawing
    // units, so 50 plots at 1:50.
    if (a.scale == 0.0)
        validator->setStdScaleType(settings, AcDbPlotSettings::kScaleToFit);
    else
        validator->setCustomPrintScale(settings, 1.0, a.scale);
    // The plot command works on this same layout, so it must no longer be open for write.
    settings->close();

    CSysVarSaver echo("CMDECHO", static_cast<short>(0));
    if (RunPlotCommand(plotting::PlotAnswers(a, styleSheet)) != RTNORM)
        acutPrintf("\nThe device or the driver is not correct!!");
}
