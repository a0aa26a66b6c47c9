// The PLOT command's detailed form, the page it draws and the job it records.
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "host/editor.h"
#include "plot_fixture.h"

namespace kvtest {
namespace {

using PS = AcDbPlotSettings;

// Runs the PLOT command end to end: a case builds a list of answers, hands it to the host and then
// inspects what appeared in the plots folder of the scratch root. Cases start from the same 19
// answers, or from 19 empty ones, and overwrite single positions, so an answer's index carries its
// meaning throughout. Results are checked through the return code, text searched for in the JSON
// record, and the PDF itself, rasterised at one pixel a point or turned back into words. The PDF
// checks need poppler's tools and are skipped without them, after the command's own result has
// been checked.
std::string slurpFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The 19 answers of the detailed form, from which each case changes some.
std::vector<std::string> baseAnswers() {
    // Positions matter, since cases index into this list: 2 is the device, 3 the media, 5 the
    // orientation, 7 the area, 8 and 9 the window corners, 10 the scale, 11 the offset, 17 whether
    // to save to the layout and 18 whether to proceed. An empty string stands for Enter, which
    // keeps the current setting.
    return {"Y", "", "cadhost PDF", "A4", "M", "P", "N", "W", "0,0", "100,100", "1:1",
            "10,20", "Y", "", "Y", "N", "N", "N", "Y"};
}

class PlotCommandTest : public PlotTest {
protected:
    // Turns the answers into a chain of string result buffers in the order given and returns the
    // command's own code. The chain belongs to this method, so the command must neither free it
    // nor keep pointers into it.
    int plot(const std::vector<std::string>& answers) {
        resbuf* head = nullptr;
        // The tail points at the link to fill next, at first the head itself, so the first node
        // needs no special case and an empty answer list passes a null chain.
        resbuf** tail = &head;
        for (const std::string& a : answers) {
            *tail = acutBuildList(RTSTR, a.c_str(), 0);
            tail = &(*tail)->rbnext;
        }
        const int r = cadhost::runCommand("PLOT", head);
        acutRelRb(head);
        return r;
    }
    std::vector<std::string> plotFiles() {
        std::vector<std::string> names;
        std::error_code ec;
        // The error_code overload turns a missing folder into an empty range instead of an
        // exception, so a run that never created "plots" simply reports no files.
        for (const auto& e : std::filesystem::directory_iterator(root / "plots", ec)) names.push_back(e.path().filename().string());
        // Directory order is unspecified; sorting lets callers compare against a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    AcDbObjectId line(double x0, double y0, double x1, double y1) {
        return Add(new AcDbLine(AcGePoint3d(x0, y0, 0), AcGePoint3d(x1, y1, 0)));
    }
};

TEST_F(PlotCommandTest, ARefusedAnswerEndsTheCommandWithNothingWritten) {
    // Fields are separated by tabs, and a media line belongs to the device line above it. "Desk
    // jet" works, "Old pen" is refused when chosen and "Broken" is accepted by name but fails,
    // which gives the cases below three different outcomes.
    write("plotters.txt", "device\tDesk jet\nmedia\tLetter\t215.9\t279.4\ndevice\tOld pen\trefused\n"
                          "media\tA4\t210\t297\ndevice\tBroken\tfails\nmedia\tA4\t210\t297\n");
    struct Case {
        const char* what;
        std::size_t index;   // answer changed (0-based)
        const char* answer;
    };
    const Case cases[] = {
        {"detailed is yes or no", 0, "maybe"},
        {"unknown layout", 1, "Layout7"},
        {"unknown device", 2, "Plotter 9"},
        {"refused device", 2, "Old pen"},
        {"media the device lacks", 3, "A0"},
        {"units", 4, "Feet"},
        {"orientation", 5, "Sideways"},
        {"limits are not kept here", 7, "L"},
        {"corner", 8, "0;0"},
        {"scale of zero", 10, "0:1"},
        {"scale not a ratio", 10, "2"},
        {"scale not finite", 10, "1:inf"},
        {"offset", 11, "10"},
        {"lineweights", 14, "perhaps"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> answers = baseAnswers();
        // The working device from plotters.txt goes in first and the case's own answer last, so a
        // case that changes position 2 or 3 overrides these two.
        answers[2] = "Desk jet", answers[3] = "Letter";
        answers[c.index] = c.answer;
        EXPECT_EQ(plot(answers), RTERROR) << c.what;
        // The folder isn't emptied between cases, so a stray file from one case also fails those
        // after it; the first name reported is the culprit.
        EXPECT_TRUE(plotFiles().empty()) << c.what;
    }
    // The device "None", a device that fails and a plot not proceeded with write nothing either.
    std::vector<std::string> none = baseAnswers();
    // Enter at the device prompt keeps the layout's own device, which in a fresh session is none,
    // so there is nothing to plot to.
    none[2] = "";
    none[3] = "";
    EXPECT_EQ(plot(none), RTERROR);
    std::vector<std::string> broken = baseAnswers();
    // The base answer A4 is a media that "Broken" does list, so the error comes from the device
    // failing and not from a media mismatch.
    broken[2] = "Broken";
    EXPECT_EQ(plot(broken), RTERROR);
    std::vector<std::string> notNow = baseAnswers();
    notNow[2] = "Desk jet", notNow[3] = "";
    notNow[18] = "N";
    // Declining at the last prompt is a normal end, unlike a refused answer: the code is RTNORM,
    // yet no file is written.
    EXPECT_EQ(plot(notNow), RTNORM);
    EXPECT_TRUE(plotFiles().empty());
}

TEST_F(PlotCommandTest, EmptyAnswersKeepTheLayoutsSettingsAndSavingKeepsTheAnswers) {
    AcDbLayout* model = openModel();
    ASSERT_NE(model, nullptr);
    // Every value set here is one the JSON record can show later, so an Enter that fell back to
    // some default would be noticed.
    ASSERT_EQ(validator()->setPlotCfgName(model, "cadhost PDF", "A3"), Acad::eOk);
    ASSERT_EQ(validator()->setPlotRotation(model, PS::k90degrees), Acad::eOk);
    // The window is stored before the type switches to window, so the layout is at no point of
    // window type without its intended window.
    ASSERT_EQ(validator()->setPlotWindowArea(model, 0, 0, 40, 20), Acad::eOk);
    ASSERT_EQ(validator()->setPlotType(model, PS::kWindow), Acad::eOk);
    ASSERT_EQ(validator()->setCustomPrintScale(model, 1, 2), Acad::eOk);
    // The layout must be closed before the command runs, because an object still open for write
    // can't be opened again by the command.
    model->close();
    // Detailed, then Enter for everything but the offset, save and proceed.
    std::vector<std::string> answers(19, "");
    answers[0] = "Y", answers[11] = "5,6", answers[17] = "Y", answers[18] = "Y";
    ASSERT_EQ(plot(answers), RTNORM);
    EXPECT_EQ(plotFiles(), (std::vector<std::string>{"plot-1.json", "plot-1.pdf"}));
    const std::string json = slurpFile(root / "plots" / "plot-1.json");
    EXPECT_NE(json.find("\"media\": \"A3\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"rotation\": 90"), std::string::npos) << json;
    EXPECT_NE(json.find("\"scale\": [1, 2]"), std::string::npos) << json;
    EXPECT_NE(json.find("\"window\": [0, 0, 40, 20]"), std::string::npos) << json;
    // Read through a new open after the command, so these are the values the layout kept and not
    // the ones the record shows.
    const PS::Values v = modelValues();
    EXPECT_EQ(v.originX, 5);
    EXPECT_EQ(v.originY, 6);
    EXPECT_FALSE(v.centered);

    // Not saved: the answers plot, the layout keeps what it had.
    std::vector<std::string> centred(19, "");
    // Centering is asked for but saving is declined, so the record must say centered while the
    // layout still holds the 5,6 offset of the first run.
    centred[0] = "Y", centred[11] = "C", centred[17] = "N", centred[18] = "Y";
    ASSERT_EQ(plot(centred), RTNORM);
    EXPECT_NE(slurpFile(root / "plots" / "plot-2.json").find("\"centered\": true"), std::string::npos);
    EXPECT_FALSE(modelValues().centered);
}

TEST_F(PlotCommandTest, PlotsAreNumberedAboveTheHighestThere) {
    std::filesystem::create_directories(root / "plots");
    // Only plot-7.pdf counts towards the numbering: "x" is no number and the 12 belongs to a .txt
    // file. The next plot is therefore 7 + 1 = 8, not 13, and its PDF and JSON share that number.
    write("plots/plot-7.pdf", "old");
    write("plots/plot-x.pdf", "not a number");
    write("plots/plot-12.txt", "other kind");
    ASSERT_EQ(plot(baseAnswers()), RTNORM);
    EXPECT_TRUE(std::filesystem::exists(root / "plots" / "plot-8.pdf"));
    EXPECT_TRUE(std::filesystem::exists(root / "plots" / "plot-8.json"));
    EXPECT_EQ(cadhost::plotLog().back(), (root / "plots" / "plot-8.pdf").string());
}

TEST_F(PlotCommandTest, TheJobRecordNamesEverySetting) {
    write("plotters.txt", "device\tDesk jet\nmedia\tLetter\t215.9\t279.4\n");
    std::vector<std::string> answers = baseAnswers();
    // Device and media are typed in lower case; they must still match, and the record must show
    // the spelling from plotters.txt. Landscape combined with upside down is recorded as a
    // rotation of 270.
    answers[2] = "desk jet", answers[3] = "letter", answers[4] = "I", answers[5] = "L", answers[6] = "Y";
    // The scale may be written with "=" as well as ":". With inches chosen, 1=4 gives 25.4 / 4 =
    // 6.35 mm per drawing unit, and the offset 1,2 becomes 25.4 and 50.8 mm.
    answers[10] = "1=4", answers[11] = "1,2", answers[13] = "mono.ctb", answers[15] = "Y";
    ASSERT_EQ(plot(answers), RTNORM);
    const std::string json = slurpFile(root / "plots" / "plot-1.json");
    // Fields are matched as exact text, spacing and number format included, so a change in how the
    // record is written fails here. The answers are expected as typed, "desk jet" and "1=4",
    // beside the resolved values.
    for (const char* field : {"\"layout\": \"Model\"", "\"device\": \"Desk jet\"", "\"media\": \"Letter\"",
                              "\"paper_mm\": [215.9, 279.4]", "\"units\": \"inches\"", "\"rotation\": 270",
                              "\"area\": \"window\"", "\"window\": [0, 0, 100, 100]", "\"scale\": [1, 4]",
                              "\"mm_per_unit\": 6.35", "\"centered\": false", "\"offset_mm\": [25.4, 50.8]",
                              "\"style_sheet\": \"mono.ctb\"", "\"plot_styles\": true", "\"lineweights\": true",
                              "\"scale_lineweights\": true", "\"viewport_borders\": false",
                              "\"show_plot_styles\": false", "\"viewports_first\": false", "\"pdf\": \"plot-1.pdf\"",
                              "\"answers\": [\"Y\", \"\", \"desk jet\", \"letter\", \"I\", \"L\", \"Y\", \"W\", \"0,0\", "
                              "\"100,100\", \"1=4\", \"1,2\", \"Y\", \"mono.ctb\", \"Y\", \"Y\", \"N\", \"N\", \"Y\"]"})
        EXPECT_NE(json.find(field), std::string::npos) << field << "\n" << json;
}

// ---------------------------------------------------------------------------------------------
// The page

// The page's size in points from its /MediaBox.
bool mediaBox(const std::string& pdf, double& w, double& h) {
    const std::size_t at = pdf.find("/MediaBox");
    if (at == std::string::npos) return false;
    const std::size_t open = pdf.find('[', at);
    double x0 = 0, y0 = 0;
    // The last two numbers of the box are its upper right corner, which equals the page size only
    // because the box is expected to start at 0,0; the first two are read and dropped. Fewer than
    // four numbers count as failure.
    return open != std::string::npos && std::sscanf(pdf.c_str() + open + 1, "%lf %lf %lf %lf", &x0, &y0, &w, &h) == 4;
}

// An 8-bit grey image stored row by row from the top, 0 for black and 255 for white.
struct Gray {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    // No bounds check: x and y must lie inside the image. The neighbourhood search clamps its
    // ranges before calling this.
    int at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    // The darkest pixel within r of (x, y).
    int darkest(int x, int y, int r) const {
        // Starting from white means a neighbourhood entirely off the page answers 255, the same as
        // blank paper.
        int best = 255;
        for (int j = std::max(0, y - r); j <= std::min(height - 1, y + r); ++j)
            for (int i = std::max(0, x - r); i <= std::min(width - 1, x + r); ++i) best = std::min(best, at(i, j));
        return best;
    }
};

// The page rendered at 72 dpi (1 pixel a point) by poppler's pdftoppm; false when it is missing.
bool render(const std::filesystem::path& pdf, Gray& out) {
    if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0) return false;
    const std::filesystem::path base = pdf.parent_path() / "page";
    // With -singlefile the output is exactly base + ".pgm", without a page number, which is the
    // name read back below. The quotes keep paths with spaces whole.
    const std::string cmd = "pdftoppm -r 72 -gray -singlefile '" + pdf.string() + "' '" + base.string() + "'";
    if (std::system(cmd.c_str()) != 0) return false;
    const std::string pgm = slurpFile(base.string() + ".pgm");
    std::istringstream in(pgm);
    std::string magic;
    int maxval = 0;
    in >> magic >> out.width >> out.height >> maxval;
    // Exactly one whitespace byte separates the header from the pixels. It is taken with get()
    // because a formatted read would also swallow pixel bytes that happen to look like whitespace.
    in.get();
    // Only the binary form with one byte per pixel fits the buffer sized below.
    if (magic != "P5" || maxval != 255) return false;
    out.pixels.resize(static_cast<std::size_t>(out.width * out.height));
    in.read(reinterpret_cast<char*>(out.pixels.data()), static_cast<std::streamsize>(out.pixels.size()));
    // A short read is reported as failure, so no caller samples rows that were never filled.
    return static_cast<std::size_t>(in.gcount()) == out.pixels.size();
}

TEST_F(PlotCommandTest, ThePageIsTheMediaAndTheLineLandsAtTheOffsetAndScale) {
    const AcDbObjectId offLayer = AddLayer("HIDDEN");
    AcDbLayerTableRecord* rec = nullptr;
    // The layer is switched off and closed before anything is drawn on it; the line added to it
    // below lies inside the window, so only the layer's state can keep it off the page.
    ASSERT_EQ(acdbOpenObject(rec, offLayer, AcDb::kForWrite), Acad::eOk);
    rec->setIsOff(true);
    rec->close();
    line(0, 0, 100, 0);                       // 100 mm along y = 20 mm from 10 mm
    line(50, 200, 60, 300);                   // outside the window
    AcDbLine* hidden = new AcDbLine(AcGePoint3d(0, 50, 0), AcGePoint3d(100, 50, 0));
    hidden->setLayer("HIDDEN");
    Add(hidden);
    ASSERT_EQ(plot(baseAnswers()), RTNORM);
    const std::filesystem::path pdf = root / "plots" / "plot-1.pdf";
    double w = 0, h = 0;
    ASSERT_TRUE(mediaBox(slurpFile(pdf), w, h));
    // A point is 1/72 inch, so A4 is 210 * 72 / 25.4 = 595.28 by 841.89 points.
    EXPECT_NEAR(w, 210 * 72 / 25.4, 1e-3);
    EXPECT_NEAR(h, 297 * 72 / 25.4, 1e-3);
    Gray page;
    if (!render(pdf, page)) GTEST_SKIP() << "pdftoppm is not installed";
    const double k = 72 / 25.4;
    auto px = [&](double mm) { return static_cast<int>(std::lround(mm * k)); };
    // Plot offsets are measured up from the bottom edge while image rows count down from the top,
    // so 20 mm up is 297 - 20 = 277 mm down, row 785.
    const int y = px(297 - 20);
    EXPECT_LT(page.darkest(px(60), y, 1), 100);          // colour 7 plots black
    // With a 10 mm offset at 1:1 the line runs from 10 to 110 mm. The samples at 11 and 109 sit
    // just inside its ends and those at 5 and 115 just outside; the looser limit of 160 allows for
    // softened edges.
    EXPECT_LT(page.darkest(px(11), y, 1), 160);
    EXPECT_LT(page.darkest(px(109), y, 1), 160);
    EXPECT_EQ(page.darkest(px(5), y, 1), 255);           // nothing before the line's start
    EXPECT_EQ(page.darkest(px(115), y, 1), 255);
    EXPECT_EQ(page.darkest(px(60), px(297 - 70), 2), 255);   // the layer that is off
    int dark = 0;
    for (unsigned char p : page.pixels) dark += p < 200;
    // 100 mm is 283 pixels, so at most about three rows of dark pixels are allowed. Either of the
    // other two lines showing up would add to this total.
    EXPECT_LT(dark, 3 * px(100));                         // the one line, nothing else
}

TEST_F(PlotCommandTest, FitTurnsTheWindowOnLandscapeAndCentresIt) {
    line(0, 0, 200, 100);
    std::vector<std::string> answers = baseAnswers();
    // The second corner makes the window 200 wide and 100 high, so landscape has something to
    // turn; fit and center then leave scale and offset to the command.
    answers[5] = "L", answers[9] = "200,100", answers[10] = "F", answers[11] = "C";
    ASSERT_EQ(plot(answers), RTNORM);
    const std::string json = slurpFile(root / "plots" / "plot-1.json");
    // Turned, the window is 100 x 200: 297 / 200 is the largest factor that fits A4.
    EXPECT_NE(json.find("\"mm_per_unit\": 1.485"), std::string::npos) << json;
    // At 1.485 the turned box is 148.5 mm wide and 297 mm high, leaving (210 - 148.5) / 2 = 30.75
    // mm on each side and nothing above or below.
    EXPECT_NE(json.find("\"offset_mm\": [30.75, 0]"), std::string::npos) << json;
    EXPECT_NE(json.find("\"scale\": \"fit\""), std::string::npos) << json;
    Gray page;
    if (!render(root / "plots" / "plot-1.pdf", page)) GTEST_SKIP() << "pdftoppm is not installed";
    const double k = 72 / 25.4;
    // (0, 0) lands at the lower right of the turned box, (200, 100) at its upper left.
    EXPECT_LT(page.darkest(static_cast<int>((30.75 + 148.5) * k) - 1, page.height - 2, 2), 160);
    // Samples are pulled one or two pixels in from the box corners, because the line ends exactly
    // on the page edge and the search radius is clipped there.
    EXPECT_LT(page.darkest(static_cast<int>(30.75 * k) + 1, 1, 2), 160);
}

TEST_F(PlotCommandTest, AWindowWithoutAreaPlotsAnEmptyPage) {
    line(0, 0, 100, 100);
    std::vector<std::string> answers = baseAnswers();
    // Both corners have x = 0, so no fit factor exists; the record shows 0 and the command still
    // succeeds with a page.
    answers[9] = "0,50";   // no width
    answers[10] = "F";
    ASSERT_EQ(plot(answers), RTNORM);
    EXPECT_NE(slurpFile(root / "plots" / "plot-1.json").find("\"mm_per_unit\": 0"), std::string::npos);
    Gray page;
    if (!render(root / "plots" / "plot-1.pdf", page)) GTEST_SKIP() << "pdftoppm is not installed";
    // The lowest grey value being 255 means the whole page is white, although the line starts at a
    // corner of that window.
    EXPECT_EQ(*std::min_element(page.pixels.begin(), page.pixels.end()), 255);
}

TEST_F(PlotCommandTest, TextInTheWindowIsOnThePageAndTextOutsideIsNot) {
    // The window spans 0 to 100 both ways, so only the first text starts inside it.
    Add(new AcDbText(AcGePoint3d(10, 50, 0), "PUNCH 12", AcDbObjectId::kNull, 5.0));
    Add(new AcDbText(AcGePoint3d(500, 500, 0), "FAR AWAY", AcDbObjectId::kNull, 5.0));
    ASSERT_EQ(plot(baseAnswers()), RTNORM);
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
    const std::filesystem::path text = root / "plots" / "page.txt";
    // Extraction finds only characters stored as text, so this also shows that the words weren't
    // merely drawn as strokes.
    const std::string cmd = "pdftotext '" + (root / "plots" / "plot-1.pdf").string() + "' '" + text.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string words = slurpFile(text);
    EXPECT_NE(words.find("PUNCH 12"), std::string::npos) << words;
    EXPECT_EQ(words.find("FAR AWAY"), std::string::npos) << words;
}

TEST_F(PlotCommandTest, PromptsShowOnlyWhileCmdechoIsOne) {
    ASSERT_EQ(plot(baseAnswers()), RTNORM);
    // Taking the printed text also empties it; the final check for an empty string relies on this.
    const std::string echoed = cadhost::takePrinted();
    EXPECT_NE(echoed.find("Detailed plot configuration? [Yes/No] <N>: Y"), std::string::npos) << echoed;
    EXPECT_NE(echoed.find("Enter plot offset (x,y) or [Center] <0,0>: 10,20"), std::string::npos) << echoed;
    resbuf zero{};
    zero.restype = RTSHORT;
    zero.resval.rint = 0;
    ASSERT_EQ(acedSetVar("CMDECHO", &zero), RTNORM);
    ASSERT_EQ(plot(baseAnswers()), RTNORM);
    // The second plot succeeds just like the first, so silence here comes from CMDECHO being 0 and
    // not from a command that stopped early.
    EXPECT_EQ(cadhost::takePrinted(), "");
}

}  // namespace
}  // namespace kvtest
