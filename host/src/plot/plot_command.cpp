// The PLOT command, detailed form: answers into the active layout's settings, then the page as
// ROOT/plots/plot-N.pdf and the job as plot-N.json.
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor_internal.h"
#include "host/database.h"
#include "host/plot.h"
#include "host/session.h"
#include "plot/plot_internal.h"
#include "runtime/runtime_internal.h"
#include "svg/svg.h"

namespace cadhost {

namespace {
// Made on first use and not deleted, so it can still be read while other static objects are being
// destroyed.
std::vector<std::string>& mutablePlotLog() {
    static auto* log = new std::vector<std::string>;
    return *log;
}
}  // namespace

// Paths of the PDFs written so far, oldest first. writePlot adds one after both of its files are
// in place.
const std::vector<std::string>& plotLog() { return mutablePlotLog(); }

namespace plot {
namespace {

using Values = AcDbPlotSettings::Values;

// Shortest text from 6 digits up that reads back as the same double: 210 gives "210", a third
// needs 16 digits. It serves the prompts and the job's JSON, so no ".0" is added as real() in
// layout_dxf.cpp does.
std::string num(double v) {
    char buf[64];
    for (int precision = 6; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

// A number as the command line reads it, whatever LC_NUMERIC says.
bool parseNumber(std::string_view text, double& out) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // from_chars does not take a leading plus sign.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be one finite number. On failure `out` may already hold a number read
    // from the start of the text, so callers pass locals and copy them on success.
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// Splits at the first separator: "1=50" with '=' gives 1 and 50. Blanks around either number are
// allowed.
bool parsePair(const std::string& text, char separator, double& a, double& b) {
    const std::size_t at = text.find(separator);
    if (at == std::string::npos) return false;
    std::string_view second = std::string_view(text).substr(at + 1);
    // A point may carry a z: "x,y,z".
    if (separator == ',') {
        if (const std::size_t z = second.find(','); z != std::string_view::npos) {
            double ignored = 0;
            // The z is dropped but still has to be a number, so "1,2,x" is refused.
            if (!parseNumber(second.substr(z + 1), ignored)) return false;
            second = second.substr(0, z);
        }
    }
    return parseNumber(std::string_view(text).substr(0, at), a) && parseNumber(second, b);
}

// A keyword answer: the whole word or a prefix of it of at least one letter, any case.
bool isKeyword(const std::string& answer, std::string_view word) {
    const std::string a = foldName(answer), w = foldName(word);
    // "w" and "WIN" both match "Window". An empty answer matches nothing, as it stands for the
    // current value. Where two words share their first letters, the one tested first wins.
    return !a.empty() && a.size() <= w.size() && w.compare(0, a.size(), a) == 0;
}

// Thrown when an answer cannot be used. run() catches it, prints the reason and ends the command,
// so no later question is asked and nothing is plotted.
struct Refused {
    std::string why;
};

// One run of the PLOT command. answers() fills mV, mLayout and mToFile, then writePlot() turns
// them into the two files. An object serves a single run, since mAnswers keeps growing.
class PlotRun {
public:
    explicit PlotRun(CommandInput& in) : mIn(in), mEcho(internal::sysVarShort("CMDECHO", 1) != 0) {}

    int run();

private:
    // The one place that takes an answer. Empty ones are recorded too, so the job's JSON shows
    // exactly what was given, in order.
    std::string ask(const std::string& prompt) {
        std::string answer = mIn.nextText();
        mAnswers.push_back(answer);
        if (mEcho) internal::print(prompt + answer + "\n");
        return answer;
    }
    // An empty answer keeps the current value. Anything that is neither Yes nor No nor a prefix of
    // them ends the command.
    bool yesNo(const std::string& prompt, bool current) {
        const std::string a = ask(prompt + " [Yes/No] <" + (current ? "Y" : "N") + ">: ");
        if (a.empty()) return current;
        if (isKeyword(a, "Yes")) return true;
        if (isKeyword(a, "No")) return false;
        throw Refused{"Invalid option keyword."};
    }
    void point(const std::string& prompt, double& x, double& y) {
        const std::string a = ask(prompt + " <" + num(x) + "," + num(y) + ">: ");
        if (a.empty()) return;
        double px = 0, py = 0;
        // x and y change only when both numbers were read, so a bad point cannot leave half an
        // answer.
        if (!parsePair(a, ',', px, py)) throw Refused{"Invalid point."};
        x = px, y = py;
    }
    void answers();
    bool writePlot(const std::string& layoutName, AcDbObjectId block);

    CommandInput& mIn;
    bool mEcho;
    std::vector<std::string> mAnswers;
    // A working copy of the layout's settings. The layout itself changes only if the user agrees
    // to save the page setup.
    Values mV;
    // The layout to plot. Empty after answers() means the user chose not to proceed.
    std::string mLayout;
    // Goes into the job's JSON; the PDF is written the same way for both values.
    bool mToFile = false;
};

// Asks the questions in a fixed order. A script answers by position, so adding, dropping or moving
// a question shifts every answer after it. An empty answer keeps the value shown in the prompt.
void PlotRun::answers() {
    AcDbDatabase* db = currentDocument() != nullptr ? currentDocument()->database() : nullptr;
    if (db == nullptr) throw Refused{"No drawing."};
    // Kept for the whole function, because the device and media pointers below lead into it.
    const std::vector<PlotDevice> devices = plotDevices();

    // The short form asks for the layout and whether to proceed, and plots with the settings as
    // they are stored.
    const bool detailed = yesNo("\nDetailed plot configuration?", false);
    AcDbLayoutManager* manager = acdbHostApplicationServices()->layoutManager();
    // true, so that model space comes back as "Model" and not as an empty string. The name is
    // copied, since the manager's text can change.
    std::string active = manager != nullptr ? manager->findActiveLayout(true) : "Model";
    const std::string layoutAnswer = ask("Enter a layout name or [?] <" + active + ">: ");
    AcDbLayout* layout = peekLayout(db, layoutAnswer.empty() ? active : layoutAnswer);
    if (layout == nullptr) throw Refused{"No layout named \"" + layoutAnswer + "\"."};
    const char* name = nullptr;
    layout->getLayoutName(name);
    // The layout's own spelling goes into the job, not what was typed.
    mLayout = name;
    const Values saved = layout->values();
    mV = saved;
    if (!detailed) {
        if (!yesNo("Proceed with plot?", true)) mLayout.clear();
        return;
    }

    if (const std::string a = ask("Enter an output device name or [?] <" + mV.cfgName + ">: "); !a.empty()) {
        if (sameName(a, "None")) {
            // Without a device there is no media and no paper size either, so these are cleared
            // with it.
            mV.cfgName = "None", mV.mediaName.clear(), mV.paperWidth = mV.paperHeight = 0;
        } else {
            const PlotDevice* d = findDevice(devices, a);
            if (d == nullptr || d->refused) throw Refused{"Invalid plot device \"" + a + "\"."};
            mV.cfgName = d->name;
            // Keeps the current media when the new device has one of that name, otherwise takes
            // the device's first. The size is copied along, so that name and size stay in step.
            const PlotMedia* m = findMedia(*d, mV.mediaName);
            if (m == nullptr && !d->media.empty()) m = &d->media.front();
            mV.mediaName = m != nullptr ? m->name : "";
            mV.paperWidth = m != nullptr ? m->width : 0, mV.paperHeight = m != nullptr ? m->height : 0;
        }
    }
    if (const std::string a = ask("Enter paper size or [?] <" + mV.mediaName + ">: "); !a.empty()) {
        // Looks the media up in the device just chosen, so a paper size of another device is
        // refused.
        const PlotDevice* d = findDevice(devices, mV.cfgName);
        const PlotMedia* m = d != nullptr ? findMedia(*d, a) : nullptr;
        if (m == nullptr) throw Refused{"Invalid paper size \"" + a + "\"."};
        mV.mediaName = m->name, mV.paperWidth = m->width, mV.paperHeight = m->height;
    }
    const bool inches = mV.units == AcDbPlotSettings::kInches;
    if (const std::string a = ask(std::string("Enter paper units [Inches/Millimeters] <") +
                                  (inches ? "Inches" : "Millimeters") + ">: ");
        !a.empty()) {
        if (isKeyword(a, "Inches")) mV.units = AcDbPlotSettings::kInches;
        else if (isKeyword(a, "Millimeters")) mV.units = AcDbPlotSettings::kMillimeters;
        else throw Refused{"Invalid option keyword."};
    }
    // The rotation is asked as two questions. 90 and 270 degrees count as landscape, 180 and 270
    // as upside down.
    bool landscape = mV.rotation == AcDbPlotSettings::k90degrees || mV.rotation == AcDbPlotSettings::k270degrees;
    bool upsideDown = mV.rotation == AcDbPlotSettings::k180degrees || mV.rotation == AcDbPlotSettings::k270degrees;
    if (const std::string a = ask(std::string("Enter drawing orientation [Portrait/Landscape] <") +
                                  (landscape ? "Landscape" : "Portrait") + ">: ");
        !a.empty()) {
        if (isKeyword(a, "Portrait")) landscape = false;
        else if (isKeyword(a, "Landscape")) landscape = true;
        else throw Refused{"Invalid option keyword."};
    }
    upsideDown = yesNo("Plot upside down?", upsideDown);
    // Puts the two answers back together as quarter turns: landscape adds 1 and upside down 2, so
    // landscape upside down is 3, or 270 degrees.
    mV.rotation = static_cast<AcDbPlotSettings::PlotRotation>((landscape ? 1 : 0) + (upsideDown ? 2 : 0));

    // Indexed by the plot type, so the words must stand in the order of the enum. plotSettingsFrom
    // lets through 0 to 5, which matches the six entries.
    static const char* const areas[] = {"Display", "Extents", "Limits", "View", "Window", "Layout"};
    const std::string areaPrompt = mV.modelType ? "Enter plot area [Display/Extents/Limits/View/Window] <"
                                                : "Enter plot area [Display/Extents/Layout/View/Window] <";
    if (const std::string a = ask(areaPrompt + areas[mV.type] + ">: "); !a.empty()) {
        if (isKeyword(a, "Display")) mV.type = AcDbPlotSettings::kDisplay;
        else if (isKeyword(a, "Extents")) mV.type = AcDbPlotSettings::kExtents;
        else if (isKeyword(a, "Window")) mV.type = AcDbPlotSettings::kWindow;
        else if (!mV.modelType && isKeyword(a, "Layout")) mV.type = AcDbPlotSettings::kLayout;
        // The stand-in has no drawing limits and no named views.
        else throw Refused{"Invalid option keyword."};
    }
    // Asked only for a window plot, which makes the number of questions depend on the area. The
    // corners may come in either order, as writePlot sorts them.
    if (mV.type == AcDbPlotSettings::kWindow) {
        point("Enter lower left corner of window", mV.windowXmin, mV.windowYmin);
        point("Enter upper right corner of window", mV.windowXmax, mV.windowYmax);
    }

    const std::string unitWord = mV.units == AcDbPlotSettings::kInches ? "Inches" : "Millimeters";
    const bool fit = mV.useStandardScale && mV.stdScaleType == AcDbPlotSettings::kScaleToFit;
    std::string scaleNow = "Fit";
    if (!fit) {
        double n = mV.numerator, d = mV.denominator;
        // A standard scale is one number, shown as a ratio to 1: 0.5 appears as "0.5=1".
        if (mV.useStandardScale) n = mV.stdScale, d = 1.0;
        scaleNow = num(n) + "=" + num(d);
    }
    if (const std::string a = ask("Enter plot scale (Plotted " + unitWord + "=Drawing Units) or [Fit] <" + scaleNow + ">: ");
        !a.empty()) {
        double n = 0, d = 0;
        if (isKeyword(a, "Fit")) {
            // Both members are needed: the fit tests here and in writePlot look for a standard
            // scale whose type is scale to fit.
            mV.useStandardScale = true, mV.stdScaleType = AcDbPlotSettings::kScaleToFit;
        } else if ((parsePair(a, '=', n, d) || parsePair(a, ':', n, d)) && n > 0 && d > 0) {
            // A typed ratio replaces the standard scale, so "1=50" plots with 1 / 50. The test
            // above keeps zero out of the division.
            mV.useStandardScale = false, mV.numerator = n, mV.denominator = d;
        } else {
            throw Refused{"Requires a scale as A=B or A:B with both above 0, or Fit."};
        }
    }
    const std::string offsetNow = mV.centered ? "Center" : num(mV.originX) + "," + num(mV.originY);
    if (const std::string a = ask("Enter plot offset (x,y) or [Center] <" + offsetNow + ">: "); !a.empty()) {
        double x = 0, y = 0;
        if (isKeyword(a, "Center")) {
            // The stored offset stays as it was and is not used while centred. A typed offset
            // turns centring off again.
            mV.centered = true;
        } else if (parsePair(a, ',', x, y)) {
            mV.centered = false, mV.originX = x, mV.originY = y;
        } else {
            throw Refused{"Requires an offset x,y or Center."};
        }
    }
    mV.plotPlotStyles = yesNo("Plot with plot styles?", mV.plotPlotStyles);
    // An empty answer keeps the current table, so a single "." is needed to say none.
    if (const std::string a = ask("Enter plot style table name or [?] (enter . for none) <" + mV.styleSheet + ">: ");
        !a.empty())
        mV.styleSheet = a == "." ? "" : a;
    mV.printLineweights = yesNo("Plot with lineweights?", mV.printLineweights);
    mV.scaleLineweights = yesNo("Scale lineweights with plot scale?", mV.scaleLineweights);
    mToFile = yesNo("Write the plot to a file?", false);
    if (yesNo("Save changes to page setup?", false)) {
        // The save comes before the last question, so the page setup is kept even when the user
        // then declines the plot.
        layout->setValues(mV);
    }
    if (!yesNo("Proceed with plot?", true)) mLayout.clear();
}

int PlotRun::run() {
    // Held through the whole run, because layouts and entities are reached by peeking and not by
    // opening them.
    HostAccess access;
    try {
        answers();
    } catch (const Refused& r) {
        if (mEcho) internal::print(r.why + "\n");
        return RTERROR;
    }
    if (mLayout.empty()) return RTNORM;   // not proceeded: nothing plotted, nothing wrong
    AcDbDatabase* db = currentDocument() != nullptr ? currentDocument()->database() : nullptr;
    // answers() leaves just the name, so the layout is looked up again for the block it plots.
    AcDbLayout* layout = peekLayout(db, mLayout);
    const AcDbObjectId block = layout != nullptr ? layout->getBlockTableRecordId() : AcDbObjectId();
    return writePlot(mLayout, block) ? RTNORM : RTERROR;
}

// ---------------------------------------------------------------------------------------------
// The page.

struct Rgb {
    double r, g, b;
};

// Declared ahead because PageDrawer::label calls it, while its body stands further down.
void releaseFontsAtExit();

Rgb aciRgb(int index) {
    if (index == 7 || index <= 0 || index > 255) return {0, 0, 0};   // black on white paper
    const std::string hex = aciColour(index);
    // Reads two hex digits at offsets 1, 3 and 5, skipping the character in front. "ff" is 255 and
    // gives 1.0.
    auto part = [&](int at) { return std::stoi(hex.substr(static_cast<std::size_t>(at), 2), nullptr, 16) / 255.0; };
    return {part(1), part(3), part(5)};
}

// Where drawing points land on the page, in millimetres from the page's lower left.
struct Placement {
    double xmin = 0, ymin = 0, w = 0, h = 0;   // the plotted area of the drawing
    double s = 0;                              // mm per drawing unit
    int rotation = 0;                          // quarter turns counter-clockwise
    double ox = 0, oy = 0;                     // lower left of the plotted box on the page
    // Scales the point from the area's lower left, turns it, then shifts it by ox and oy. The
    // turned box is pushed back so that its lower left is at 0,0 again. With a 200 by 100 area, s
    // = 1 and one quarter turn, the point (200, 0) lands at (100, 200): the box is now 100 wide
    // and 200 high.
    void map(double x, double y, double& px, double& py) const {
        const double u = (x - xmin) * s, v = (y - ymin) * s, W = w * s, H = h * s;
        double a = u, b = v;
        switch (rotation) {
        case 1: a = H - v, b = u; break;
        case 2: a = W - u, b = H - v; break;
        case 3: a = v, b = W - u; break;
        default: break;
        }
        px = ox + a, py = oy + b;
    }
};

// Draws entities on the cairo page. Points go through Placement to millimetres, then to PDF points
// with y turned over, since cairo counts y downwards from the top.
class PageDrawer {
public:
    PageDrawer(cairo_t* cr, const Placement& p, double pageHeightMm) : mCr(cr), mP(p), mPageH(pageHeightMm) {}

    // Draws one entity. A block reference is taken apart and its parts come back through here,
    // with the reference's colour as `inherited`.
    void entity(const AcDbEntity* ent, int inherited = 7, int depth = 0) {
        const int colour = colourOf(ent, inherited);
        // For a block reference on a layer that is not plotted, this leaves out its parts as well.
        if (colour < 0) return;
        if (auto* ref = AcDbBlockReference::cast(ent)) {
            // Stops blocks nested too deeply, so the recursion has an end.
            if (depth > 32) return;
            AcDbVoidPtrArray parts;
            if (ref->explode(parts) == Acad::eOk)
                for (void* p : parts) {
                    // The exploded parts are new entities that belong to the caller; the
                    // unique_ptr deletes each one after it is drawn.
                    std::unique_ptr<AcDbEntity> part(static_cast<AcDbEntity*>(p));
                    entity(part.get(), colour, depth + 1);
                }
            return;
        }
        setColour(colour);
        // A line is a curve as well, so it is tested before the general curve case and drawn from
        // its two ends without sampling.
        if (auto* line = AcDbLine::cast(ent)) {
            moveTo(line->startPoint());
            lineTo(line->endPoint());
            stroke();
        } else if (auto* text = AcDbText::cast(ent)) {
            label(text->position(), text->height(), text->rotation(), text->textStringConst());
        } else if (auto* mtext = AcDbMText::cast(ent)) {
            label(mtext->location(), mtext->textHeight(), mtext->rotation(), mtext->contentsString().c_str());
        } else if (auto* point = AcDbPoint::cast(ent)) {
            double px = 0, py = 0;
            mP.map(point->position().x, point->position().y, px, py);
            // A dot with a radius of 0.25 mm on paper, whatever the plot scale.
            cairo_arc(mCr, mm(px), mm(mPageH - py), mm(0.25), 0, 2 * M_PI);
            cairo_fill(mCr);
        } else if (auto* curve = AcDbCurve::cast(ent)) {
            sampled(curve);
        }
    }

private:
    // PDF points: 72 to the inch, so 25.4 mm gives 72.
    static double mm(double v) { return v * 72.0 / 25.4; }

    // -1 for an entity that is not plotted (its layer off, frozen or not plottable).
    int colourOf(const AcDbEntity* ent, int inherited) {
        auto* layer = AcDbLayerTableRecord::cast(peekObject(ent->layerId()));
        if (layer != nullptr && (layer->isOff() || layer->isFrozen() || !layer->isPlottable())) return -1;
        const int c = ent->colorIndex();
        // The index must not be negative, because entity() takes a negative colour as not plotted.
        // With no layer record the colour is 7, which aciRgb makes black.
        if (c == AcDb::kColorByLayer) return layer != nullptr ? std::abs(static_cast<int>(layer->color().colorIndex())) : 7;
        // The colour of the enclosing block reference, or 7 at the top level.
        if (c == AcDb::kColorByBlock) return inherited;
        return c;
    }
    void setColour(int aci) {
        const Rgb c = aciRgb(aci);
        cairo_set_source_rgb(mCr, c.r, c.g, c.b);
    }
    void moveTo(const AcGePoint3d& p) {
        double px = 0, py = 0;
        mP.map(p.x, p.y, px, py);
        // mPageH - py turns the page's upward y into cairo's downward one.
        cairo_move_to(mCr, mm(px), mm(mPageH - py));
    }
    void lineTo(const AcGePoint3d& p) {
        double px = 0, py = 0;
        mP.map(p.x, p.y, px, py);
        cairo_line_to(mCr, mm(px), mm(mPageH - py));
    }
    void stroke() {
        // The pen is 0.25 mm wide on paper at every plot scale.
        cairo_set_line_width(mCr, mm(0.25));
        cairo_stroke(mCr);
    }
    // Replaces a curve by short straight pieces: it gathers parameters from start to end, then
    // joins the points found there.
    void sampled(const AcDbCurve* curve) {
        double t0 = 0, t1 = 0;
        if (curve->getStartParam(t0) != Acad::eOk || curve->getEndParam(t1) != Acad::eOk) return;
        if (!std::isfinite(t0) || !std::isfinite(t1) || t1 < t0) return;
        // Polylines: a parameter unit per segment, straight ones need no more than their ends.
        const bool polyline = AcDbPolyline::cast(curve) || AcDb2dPolyline::cast(curve) || AcDb3dPolyline::cast(curve);
        std::vector<double> params;
        if (polyline) {
            auto* lw = AcDbPolyline::cast(curve);
            // The small margin keeps a rounding error in t1 from adding a segment after the last.
            for (double k = t0; k < t1 - 1e-12; k += 1.0) {
                double bulge = 0;
                if (lw != nullptr) lw->getBulgeAt(static_cast<unsigned>(k), bulge);
                // A bulge makes the segment an arc, drawn as 32 pieces. For two segments with the
                // second one bulged, the parameters are 0, then 1 to 1 + 31/32 in 32 steps, then
                // 2.
                const int steps = std::fabs(bulge) > 1e-12 ? 32 : 1;
                // Stops short of k + 1, which the next segment adds as its own start; the last end
                // is added after the loop.
                for (int i = 0; i < steps; ++i) params.push_back(k + static_cast<double>(i) / steps);
            }
            params.push_back(t1);
        } else {
            // A range of 2 pi, a full circle, gets 128 pieces. Short ranges are raised to 16: a
            // range of 0.1 would give just 3.
            const int steps = std::clamp(static_cast<int>(std::ceil((t1 - t0) / (2 * M_PI) * 128)), 16, 4096);
            for (int i = 0; i <= steps; ++i) params.push_back(t0 + (t1 - t0) * i / steps);
        }
        bool first = true;
        for (double t : params) {
            AcGePoint3d p;
            // The min keeps a rounded parameter from passing the end of the curve. A point that
            // cannot be found is skipped and its neighbours are joined.
            if (curve->getPointAtParam(std::min(t, t1), p) != Acad::eOk) continue;
            // The first point that was found starts the path, even if earlier ones failed.
            first ? moveTo(p) : lineTo(p);
            first = false;
        }
        if (!first) {
            // Closing the path gives the seam a proper join in place of two line ends.
            if (curve->isClosed()) cairo_close_path(mCr);
            stroke();
        }
    }
    void label(const AcGePoint3d& at, double height, double rotation, const char* text) {
        // Written as !(height > 0) so that a NaN height is turned away too.
        if (text == nullptr || *text == '\0' || !(height > 0)) return;
        releaseFontsAtExit();
        double px = 0, py = 0;
        mP.map(at.x, at.y, px, py);
        // Save and restore keep the rotation and the font from reaching the entities drawn next.
        cairo_save(mCr);
        cairo_move_to(mCr, mm(px), mm(mPageH - py));
        // Comes after the move, so the text turns about its own insertion point. The sign is
        // reversed because a positive angle is clockwise in cairo's downward y. The page's quarter
        // turns are added to the text's own angle.
        cairo_rotate(mCr, -(rotation + mP.rotation * M_PI / 2));
        cairo_select_font_face(mCr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        // The size follows the plot scale: height 2.5 at 1 mm per unit is 7.09 points, and times
        // 1.4 gives a font size of 9.92.
        cairo_set_font_size(mCr, mm(height * mP.s) * 1.4);
        cairo_show_text(mCr, text);
        cairo_restore(mCr);
    }

    cairo_t* mCr;
    Placement mP;
    double mPageH;
};

// Text brings in the font machinery, whose caches live until the process ends; they are handed
// back then, so a leak checker sees only what the host itself kept.
void releaseFontsAtExit() {
    // The static initialiser runs at the first label, so the exit handler is registered once, and
    // not at all when no text is plotted.
    static const bool registered = [] {
        std::atexit([] {
            // Cairo has to let go of its fonts before fontconfig shuts down, so this order
            // matters.
            cairo_debug_reset_static_data();
            FcFini();
        });
        return true;
    }();
    (void)registered;
}

// Joins the extents of the block's entities. On false lo and hi keep what the caller put in;
// writePlot starts them at 0 and so ends up with no area.
bool drawingExtentsOf(AcDbObjectId block, double lo[2], double hi[2]) {
    auto* record = AcDbBlockTableRecord::cast(peekObject(block));
    if (record == nullptr) return false;
    AcDbExtents all;
    for (const AcDbObjectId& id : record->entityIds()) {
        if (id.isErased()) continue;
        auto* ent = AcDbEntity::cast(peekObject(id));
        AcDbExtents e;
        if (ent != nullptr && ent->getGeomExtents(e) == Acad::eOk && !e.isEmpty()) all.addExt(e);
    }
    if (all.isEmpty()) return false;
    lo[0] = all.minPoint().x, lo[1] = all.minPoint().y, hi[0] = all.maxPoint().x, hi[1] = all.maxPoint().y;
    return true;
}

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    // unsigned char matters here: as a signed char, a byte from 0x80 up would be negative and fall
    // into the control character case. Such bytes are copied as they are, so UTF-8 text stays
    // UTF-8.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') out += '\\', out += static_cast<char>(c);
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// JSON has no way to write infinity or NaN, so they become null.
std::string jsonNumber(double v) { return std::isfinite(v) ? num(v) : "null"; }

// One above the highest number in use, so gaps are not filled: with plot-1 and plot-3 present the
// next is 4. Both endings count, so a lone PDF or JSON also keeps its number from being used
// again.
int nextPlotNumber(const std::filesystem::path& dir) {
    int highest = 0;
    std::error_code ec;
    // With the error code, a folder that cannot be read gives an empty loop and the number 1, not
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        const std::string stem = entry.path().stem().string();
        const std::string ext = entry.path().extension().string();
        if ((ext != ".pdf" && ext != ".json") || stem.rfind("plot-", 0) != 0) continue;
        int n = 0;
        // Skips the five characters of "plot-". The rest must be a number to its end, so "plot-2b"
        // is passed over.
        const char* first = stem.c_str() + 5;
        const char* last = stem.c_str() + stem.size();
        const auto [end, err] = std::from_chars(first, last, n);
        if (err == std::errc() && end == last && n > highest) highest = n;
    }
    return highest + 1;
}

// Checks the device and paper, finds the area and scale, draws the PDF and writes the JSON under
// temporary names, then renames both. Lengths on the page are in millimetres until they are handed
// to cairo.
bool PlotRun::writePlot(const std::string& layoutName, AcDbObjectId block) {
    if (sameName(mV.cfgName, "None")) {
        if (mEcho) internal::print("No plot device is chosen: nothing plotted.\n");
        return false;
    }
    const std::vector<PlotDevice> devices = plotDevices();
    const PlotDevice* device = findDevice(devices, mV.cfgName);
    // Checked again here because the short form plots with stored settings that were not checked
    // against the devices in answers(). `fails` is looked at only here, so such a device can be
    // chosen but does not plot.
    if (device == nullptr || device->refused || device->fails) {
        if (mEcho) internal::print("The plot device \"" + mV.cfgName + "\" failed: nothing plotted.\n");
        return false;
    }
    if (!(mV.paperWidth > 0) || !(mV.paperHeight > 0)) {
        if (mEcho) internal::print("No paper size is chosen: nothing plotted.\n");
        return false;
    }
    // The area of the drawing to plot.
    double lo[2] = {0, 0}, hi[2] = {0, 0};
    std::string area = "window";
    switch (mV.type) {
    case AcDbPlotSettings::kWindow:
        // Sorts the corners, which may have been given in either order.
        lo[0] = std::min(mV.windowXmin, mV.windowXmax), hi[0] = std::max(mV.windowXmin, mV.windowXmax);
        lo[1] = std::min(mV.windowYmin, mV.windowYmax), hi[1] = std::max(mV.windowYmin, mV.windowYmax);
        break;
    case AcDbPlotSettings::kDisplay: {
        area = "display";
        double c[3];
        internal::viewCenter(c);
        // The view is taken as 4 to 3: a view height of 90 gives a width of 120, centred on the
        // view's centre.
        const double h = internal::viewSize(), w = h * 4.0 / 3.0;
        lo[0] = c[0] - w / 2, hi[0] = c[0] + w / 2, lo[1] = c[1] - h / 2, hi[1] = c[1] + h / 2;
        break;
    }
    default:
        area = mV.type == AcDbPlotSettings::kLayout ? "layout" : "extents";
        // The result is not needed: when nothing was found lo and hi are still 0, and hasArea
        // below turns false.
        drawingExtentsOf(block, lo, hi);
        break;
    }
    const double ww = hi[0] - lo[0], wh = hi[1] - lo[1];
    // A single horizontal line has no height and so counts as no area. The page and the JSON are
    // still written, but nothing is drawn.
    const bool hasArea = ww > 0 && wh > 0 && std::isfinite(ww) && std::isfinite(wh);
    const int quarter = static_cast<int>(mV.rotation);
    // An odd number of quarter turns swaps the sides of the box on the page.
    const double boxW = quarter % 2 ? wh : ww, boxH = quarter % 2 ? ww : wh;
    const double W = mV.paperWidth, H = mV.paperHeight;
    const bool fit = mV.useStandardScale && mV.stdScaleType == AcDbPlotSettings::kScaleToFit;
    const double unitMm = mV.units == AcDbPlotSettings::kInches ? 25.4 : 1.0;
    double s = 0;
    // Millimetres per drawing unit. Fit takes the smaller ratio so that the whole box goes on the
    // paper: 100 by 100 on 297 by 210 gives min(2.97, 2.1) = 2.1. A typed 1=50 gives 0.02 in
    // millimetres and 0.508 in inches.
    if (fit) s = hasArea ? std::min(W / boxW, H / boxH) : 0.0;
    else if (mV.useStandardScale) s = mV.stdScale * unitMm;
    else s = mV.numerator / mV.denominator * unitMm;
    Placement p;
    p.xmin = lo[0], p.ymin = lo[1], p.w = hasArea ? ww : 0, p.h = hasArea ? wh : 0, p.s = s, p.rotation = quarter;
    // Centring halves the space left over: (297 - 210) / 2 = 43.5. Otherwise the offset is turned
    // from paper units into millimetres.
    if (mV.centered) p.ox = (W - boxW * s) / 2, p.oy = (H - boxH * s) / 2;
    else p.ox = mV.originX * unitMm, p.oy = mV.originY * unitMm;
    // Without an area the box has no usable size, so centring means the middle of the paper.
    if (!hasArea) p.ox = mV.centered ? W / 2 : p.ox, p.oy = mV.centered ? H / 2 : p.oy;

    const std::filesystem::path dir = std::filesystem::path(machineRoot()) / "plots";
    std::error_code ec;
    // An existing folder is not an error here.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        if (mEcho) internal::print("Cannot make " + dir.string() + ": nothing plotted.\n");
        return false;
    }
    const int n = nextPlotNumber(dir);
    const std::string stem = "plot-" + std::to_string(n);
    const std::filesystem::path pdf = dir / (stem + ".pdf"), json = dir / (stem + ".json");
    // The final names appear only through the renames at the end, so nobody finds a half-written
    // file under them. nextPlotNumber ignores the .tmp ending.
    const std::filesystem::path pdfTemp = dir / (stem + ".pdf.tmp"), jsonTemp = dir / (stem + ".json.tmp");

    // The page size is in points: 297 by 210 mm is about 842 by 595. If the file cannot be made,
    // cairo still returns a surface that carries the error, and the status check after drawing
    // finds it.
    cairo_surface_t* surface = cairo_pdf_surface_create(pdfTemp.c_str(), W * 72.0 / 25.4, H * 72.0 / 25.4);
    cairo_t* cr = cairo_create(surface);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (hasArea && s > 0) {
        // Nothing beyond the plotted area reaches the paper.
        double ax = 0, ay = 0, bx = 0, by = 0;
        p.map(lo[0], lo[1], ax, ay);
        p.map(hi[0], hi[1], bx, by);
        const double k = 72.0 / 25.4;
        // After a turn either mapped corner can be the lower left, hence min and max. cairo wants
        // the top left corner, so y starts at H minus the larger value.
        cairo_rectangle(cr, std::min(ax, bx) * k, (H - std::max(ay, by)) * k, std::fabs(bx - ax) * k, std::fabs(by - ay) * k);
        cairo_clip(cr);
        PageDrawer drawer(cr, p, H);
        if (auto* record = AcDbBlockTableRecord::cast(peekObject(block))) {
            for (const AcDbObjectId& id : record->entityIds()) {
                if (id.isErased()) continue;
                auto* ent = AcDbEntity::cast(peekObject(id));
                if (ent == nullptr) continue;
                // An entity that cannot give its extents is not skipped: it goes to the drawer and
                // the clip cuts what lies outside.
                AcDbExtents e;
                // Entities outside the area are passed over by their extents alone.
                if (ent->getGeomExtents(e) == Acad::eOk && !e.isEmpty() &&
                    (e.maxPoint().x < lo[0] || e.minPoint().x > hi[0] || e.maxPoint().y < lo[1] || e.minPoint().y > hi[1]))
                    continue;
                drawer.entity(ent);
            }
        }
    }
    cairo_show_page(cr);
    cairo_destroy(cr);
    // Finishing writes out the rest of the file, so the status is asked after it; asked earlier, a
    // late write error would go unseen.
    cairo_surface_finish(surface);
    const bool drawn = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!drawn) {
        std::filesystem::remove(pdfTemp, ec);
        if (mEcho) internal::print("Cannot write " + pdf.string() + ": nothing plotted.\n");
        return false;
    }

    std::string j = "{\n";
    // Adds one line to the JSON. `value` must already be JSON, so text goes through jsonString
    // first. `last` leaves out the comma and belongs to the final field alone.
    auto field = [&](const char* key, const std::string& value, bool last = false) {
        j += std::string("  \"") + key + "\": " + value + (last ? "\n" : ",\n");
    };
    auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
    field("layout", jsonString(layoutName));
    field("device", jsonString(mV.cfgName));
    field("media", jsonString(mV.mediaName));
    field("paper_mm", "[" + jsonNumber(W) + ", " + jsonNumber(H) + "]");
    field("units", jsonString(mV.units == AcDbPlotSettings::kInches ? "inches" : "mm"));
    field("rotation", std::to_string(quarter * 90));
    field("area", jsonString(area));
    // The area as it was used, also for display and extents plots, not the window stored in the
    // settings.
    field("window", "[" + jsonNumber(lo[0]) + ", " + jsonNumber(lo[1]) + ", " + jsonNumber(hi[0]) + ", " + jsonNumber(hi[1]) + "]");
    // Gives the scale as it was chosen: "fit", or a pair. mm_per_unit below holds the number that
    // came out of it.
    if (fit) field("scale", "\"fit\"");
    else if (mV.useStandardScale) field("scale", "[" + jsonNumber(mV.stdScale) + ", 1]");
    else field("scale", "[" + jsonNumber(mV.numerator) + ", " + jsonNumber(mV.denominator) + "]");
    field("mm_per_unit", jsonNumber(s));
    field("centered", flag(mV.centered));
    field("offset_mm", "[" + jsonNumber(p.ox) + ", " + jsonNumber(p.oy) + "]");
    field("style_sheet", jsonString(mV.styleSheet));
    field("plot_styles", flag(mV.plotPlotStyles));
    field("lineweights", flag(mV.printLineweights));
    field("scale_lineweights", flag(mV.scaleLineweights));
    field("viewport_borders", flag(mV.viewportBorders));
    field("show_plot_styles", flag(mV.showPlotStyles));
    field("viewports_first", flag(mV.drawViewportsFirst));
    field("to_file", flag(mToFile));
    std::string answers = "[";
    // The answers in the order they were taken, with an empty string where the current value was
    // kept.
    for (std::size_t i = 0; i < mAnswers.size(); ++i) answers += (i ? ", " : "") + jsonString(mAnswers[i]);
    field("answers", answers + "]");
    field("pdf", jsonString(pdf.filename().string()), true);
    j += "}\n";
    {
        // The braces close the stream before the file is renamed.
        std::ofstream out(jsonTemp, std::ios::binary | std::ios::trunc);
        out << j;
        // Flushing brings out a write error, such as a full disk, while both temporary files can
        // still be removed.
        if (!out.flush()) {
            std::filesystem::remove(pdfTemp, ec);
            std::filesystem::remove(jsonTemp, ec);
            if (mEcho) internal::print("Cannot write " + json.string() + ": nothing plotted.\n");
            return false;
        }
    }
    std::filesystem::rename(pdfTemp, pdf, ec);
    // The PDF is renamed first and the JSON only if that worked, so a JSON under its final name
    // has its PDF beside it.
    if (!ec) std::filesystem::rename(jsonTemp, json, ec);
    if (ec) {
        std::filesystem::remove(pdfTemp, ec);
        std::filesystem::remove(jsonTemp, ec);
        return false;
    }
    // Reached only when both files have their final names, so refused and failed plots leave no
    // trace in plotLog().
    mutablePlotLog().push_back(pdf.string());
    if (mEcho) internal::print("Plot written to " + pdf.string() + "\n");
    return true;
}

// A new PlotRun for each command, so no answers or settings carry over from the last one.
int plotCommand(CommandInput& in) { return PlotRun(in).run(); }

// Registers both names while static objects are being set up. They run the same function, so PLOT
// asks its questions on the command line just as -PLOT does.
const bool registered = [] {
    registerHostCommand("PLOT", plotCommand);
    registerHostCommand("-PLOT", plotCommand);
    return true;
}();

}  // namespace
}  // namespace plot
}  // namespace cadhost
