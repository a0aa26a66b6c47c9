// The steps behind tzk_plot that need no plot settings, open to the tests.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include <host/core.h>

#include "host/geometry.h"
#include "host/mfc.h"

namespace plotting {

// Sizes in millimetres, width first.
struct PaperSize {
    const char* name;
    double width;
    double height;
};

// The product's papers in table order; B5 is 182 x 237 as the product has always plotted it.
const std::vector<PaperSize>& PaperTable();
// The first row named exactly `upperName`; A4 when none is.
const PaperSize& FindPaper(const CString& upperName);

// Upper-cases a-z only, so the answer never depends on the locale.
CString AsciiUpper(const char* text);

struct PlotArgs {
    CString paper;   // upper-cased
    AcGePoint3d p1;
    AcGePoint3d p2;
    double scale = 0.0;   // 0: fit
    CString flag;    // upper-cased
    bool hasOffset = false;   // flag "N": x and y were read
    double x = 0.0;
    double y = 0.0;
};

extern const char* const kPaperError;
extern const char* const kStartPointError;
extern const char* const kEndPointError;
extern const char* const kParamError;

// Reads the argument list in order; null when it is usable, else the message of the first item
// refused. Numbers and the x, y of points must be finite.
const char* ParsePlotArgs(const resbuf* args, PlotArgs& out);

struct PlotWindow {
    double xmin = 0.0;
    double ymin = 0.0;
    double xmax = 0.0;
    double ymax = 0.0;
};
PlotWindow WindowOf(const AcGePoint3d& p1, const AcGePoint3d& p2);

// Sets media `index` and reads its size in millimetres (left at 0 when it cannot be read).
using MediaSizeFn = std::function<void(std::size_t index, double& width, double& height)>;
// The media nearest to width x height: the smallest sum of the differences, the earliest of equal
// sums; the walk stops at the first that improves and lies within 1 mm both ways. Nothing for an
// empty list.
std::optional<std::size_t> ChooseMedia(std::size_t count, double width, double height, const MediaSizeFn& sizeOf);

// Walks the device list: each name is shown, then (unless it is "None") offered; the first
// accepted is the answer. Nothing when none is.
std::optional<CString> ChooseDevice(const std::vector<CString>& devices,
                                    const std::function<void(const CString&)>& show,
                                    const std::function<bool(const CString&)>& offer);

// "%f,%f" as the C locale writes it, whatever LC_NUMERIC says.
CString FormatOffset(double x, double y);

// The 19 answers the PLOT command gets.
std::vector<CString> PlotAnswers(const PlotArgs& args, const CString& styleSheet);

}  // namespace plotting
