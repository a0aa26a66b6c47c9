// CONVERTSPLINE: its dialogue, the R12 round trip through a temporary file in a private folder
// and a document opened in the application context, and every way that chain can fail.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "conversion/splineconversion.h"
#include "conversion/splineconversion_internal.h"
#include "drawing_fixture.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/strict.h"

namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Counts without overlap, since each search resumes after the last hit: "aa" occurs twice in
// "aaaa". The part must not be empty, or the position would never advance and the loop would not
// end.
int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// The handle as text is what the tests feed the command in place of a pick.
std::string HandleOf(AcDbObjectId id) { return id.handle().toString(); }

std::vector<std::string> FolderEntries(const fs::path& folder)
{
    std::vector<std::string> names;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
    return names;
}

// Entries of /tmp left by the conversion.
std::vector<std::string> TempLeftovers()
{
    std::vector<std::string> names;
    for (const std::string& name : FolderEntries("/tmp"))
        if (name.rfind("convertsplinetemp-", 0) == 0) names.push_back(name);
    return names;
}

// Gives each test a drawing with one spline and one line, and a TMPDIR of its own. The checks
// common to all tests sit in TearDown: whatever the command did, the host state and the temporary
// folder must be as they were before it.
class ConvertSplineCommand : public kvtest::DrawingTest {
protected:
    void SetUp() override
    {
        kvtest::DrawingTest::SetUp();
        const char* old = std::getenv("TMPDIR");
        hadTmpdir = old != nullptr;
        // Copied at once, because the setenv below may invalidate the pointer that getenv
        // returned.
        if (hadTmpdir) oldTmpdir = old;
        // Must be built before TMPDIR is changed, since temp_directory_path reads that variable
        // itself.
        std::string pattern = (fs::temp_directory_path() / "kv-spline-XXXXXX").string();
        // mkdtemp replaces the six X in place, so the pattern is the real folder name only after
        // this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        tmpdir = pattern;
        setenv("TMPDIR", tmpdir.c_str(), 1);

        // The document saves as R2000 drawing, the manager's default is R2000 DXF: after the
        // command the default must be what it was, not the document's format.
        AcApDocManager* manager = acDocManagerPtr();
        ASSERT_TRUE(cadhost::setFormatForSave(manager->curDocument(), AcApDocument::kR15_dwg));
        ASSERT_EQ(manager->setDefaultFormatForSave(AcApDocument::kR15_dxf), Acad::eOk);

        AddLayer("SRC");
        AcDbSpline* s = Bezier({{0, 0, 0}, {10, 20, 0}, {20, -20, 0}, {30, 0, 0}});
        s->setLayer("SRC");
        // Layer and colour differ from what a new entity would be given, so a polyline that
        // reports SRC/3 must have taken both from the spline.
        s->setColorIndex(3);
        spline = Add(s);
        line = Add(new AcDbLine(AcGePoint3d(0, 50, 0), AcGePoint3d(10, 50, 0)));
        // Drops what the setup printed, so that the first Run answers only the command's own
        // output.
        cadhost::takePrinted();
    }

    void TearDown() override
    {
        EXPECT_EQ(acDocManagerPtr()->defaultFormatForSave(), AcApDocument::kR15_dxf);
        EXPECT_EQ(acDocManagerPtr()->documentCount(), 1);
        EXPECT_FALSE(acDocManagerPtr()->isApplicationContext());
        EXPECT_EQ(cadhost::lockDepth(), 0);
        // Has to come before remove_all, which would hide anything the command left behind.
        EXPECT_TRUE(FolderEntries(tmpdir).empty()) << "left in " << tmpdir;
        std::error_code ec;
        fs::remove_all(tmpdir, ec);
        // An unset variable is unset again rather than set to empty, so later tests see the same
        // environment.
        if (hadTmpdir) setenv("TMPDIR", oldTmpdir.c_str(), 1);
        else unsetenv("TMPDIR");
        cadhost::setAnswers({});
        kvtest::DrawingTest::TearDown();
    }

    // Builds a one-span spline whose degree is one less than the number of points. Four points
    // give degree 3 and the knots 0,0,0,0,1,1,1,1, which is points + degree + 1 = 8. The parameter
    // therefore runs from 0 to 1, which ExpectSmoothedR12Points relies on.
    static AcDbSpline* Bezier(std::initializer_list<AcGePoint3d> points)
    {
        AcGePoint3dArray ctrl;
        AcGeDoubleArray knots;
        for (const AcGePoint3d& p : points) ctrl.append(p);
        const int degree = ctrl.length() - 1;
        for (int i = 0; i <= degree; ++i) knots.append(0.0);
        for (int i = 0; i <= degree; ++i) knots.append(1.0);
        return new AcDbSpline(degree, false, false, false, ctrl, knots, AcGeDoubleArray());
    }

    // Runs the command with these answers; answers what it printed.
    std::string Run(std::deque<std::string> answers)
    {
        // Answers the command does not ask for stay queued, and the tests count them with
        // answersLeft to see where it stopped.
        cadhost::setAnswers(std::move(answers));
        CmdConvertSpline();
        return cadhost::takePrinted();
    }

    std::vector<AcDbObjectId> Polylines()
    {
        std::vector<AcDbObjectId> ids;
        for (AcDbObjectId id : ModelSpaceIds()) {
            AcDbPolyline* pl = nullptr;
            // An entity of another class does not open as a polyline and is passed over, which
            // drops the spline and the line. The fixture draws no polyline itself, so what remains
            // was made by the command.
            if (acdbOpenObject(pl, id, AcDb::kForRead) != Acad::eOk) continue;
            pl->close();
            ids.push_back(id);
        }
        return ids;
    }

    // The R12 file holds the one-span spline at 17 equal parameter steps; the smoothing keeps the
    // ends and puts the midpoints of the inner segments between them, some of which the final
    // thinning removes.
    void ExpectSmoothedR12Points(AcDbObjectId polyline, AcDbObjectId source)
    {
        const std::vector<kvtest::V> v = Read(polyline);
        ASSERT_GE(v.size(), 3u);
        AcDbSpline* s = nullptr;
        // The last argument also opens an erased object: after a Yes the source is already erased
        // when its points are needed.
        ASSERT_EQ(acdbOpenObject(s, source, AcDb::kForRead, true), Acad::eOk);
        std::vector<AcGePoint3d> at(17);
        for (int i = 0; i <= 16; ++i) s->getPointAtParam(i / 16.0, at[i]);
        s->close();
        std::vector<AcGePoint2d> expected{{at[0].x, at[0].y}};
        // Runs from i = 1 to 14, the segments 1-2 to 14-15. The first and last segments give no
        // midpoint, so with the two ends there are 16 expected points.
        for (int i = 1; i + 2 <= 16; ++i)
            expected.emplace_back((at[i].x + at[i + 1].x) / 2, (at[i].y + at[i + 1].y) / 2);
        expected.emplace_back(at[16].x, at[16].y);
        std::size_t next = 0;
        for (const kvtest::V& p : v) {
            while (next < expected.size() && expected[next].distanceTo(AcGePoint2d(p.x, p.y)) > 1e-9) ++next;
            ASSERT_LT(next, expected.size()) << "(" << p.x << "," << p.y << ") is no smoothed point";
            EXPECT_EQ(p.bulge, 0.0);
        }
        // The search above would also accept a polyline that lost its ends; these two checks pin
        // them.
        EXPECT_EQ(AcGePoint2d(v.front().x, v.front().y), expected.front());
        EXPECT_EQ(AcGePoint2d(v.back().x, v.back().y), expected.back());
    }

    std::string Look(AcDbObjectId id)
    {
        AcDbEntity* ent = nullptr;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this method
        // answers a string. The null check then ends it.
        EXPECT_EQ(acdbOpenAcDbEntity(ent, id, AcDb::kForRead), Acad::eOk);
        if (ent == nullptr) return "";
        const std::string look = ent->layerName() + "/" + std::to_string(ent->colorIndex());
        ent->close();
        return look;
    }

public:
    // Public because the arrange functions in kFailures stand outside the class and read tmpdir.
    AcDbObjectId spline, line;
    std::string tmpdir;
    bool hadTmpdir = false;
    std::string oldTmpdir;
};

// ---- the dialogue ------------------------------------------------------------------------------

struct DialogueCase {
    const char* name;
    std::vector<std::string> answers;   // "S" is the spline's handle, "L" the line's
    const char* erase;                  // the echoed answer
    int converted;                      // polylines made
    int refusals;                       // "isn't a spline" lines
    std::size_t left = 0;               // answers the command did not ask for
};

// An empty string is Enter, and running out of answers acts as Esc. So "Enter at the pick ends"
// leaves its S unread and counts 1 left, while the Esc rows leave nothing. The last row still
// expects the echo Yes, though nothing was typed.
const DialogueCase kDialogue[] = {
    {"Enter erases", {"", "S", ""}, "Yes", 1, 0},
    {"Y erases", {"Y", "S", ""}, "Yes", 1, 0},
    {"N keeps", {"N", "S", ""}, "No", 1, 0},
    {"two picks of a kept spline", {"no", "S", "S", ""}, "No", 2, 0},
    {"a line is refused", {"N", "L", "S", ""}, "No", 1, 1},
    {"a miss asks again", {"N", "500,500", "S", ""}, "No", 1, 0},
    {"a keyword asks again", {"N", "Setup", "PL", "S", ""}, "No", 1, 0},
    {"Enter at the pick ends", {"N", "", "S"}, "No", 0, 0, 1},
    {"Esc at the pick ends", {"N"}, "No", 0, 0},
    {"Esc at the first prompt", {}, "Yes", 0, 0},
};

// All rows share one drawing, so each must end with the polylines gone and the spline back, or the
// next row's counts would be wrong.
TEST_F(ConvertSplineCommand, Dialogue)
{
    for (const DialogueCase& c : kDialogue) {
        SCOPED_TRACE(c.name);
        std::deque<std::string> answers;
        // The handles exist only once SetUp has drawn the entities, so the static table holds
        // letters that are replaced here.
        for (const std::string& a : c.answers) answers.push_back(a == "S" ? HandleOf(spline) : a == "L" ? HandleOf(line) : a);
        const bool picksSpline = c.converted > 0;
        const std::string printed = Run(answers);
        EXPECT_TRUE(Contains(printed, "\nDo you Erase Original Ellipse?[Yes(Y)/No(N)](Yes)")) << printed;
        EXPECT_TRUE(Contains(printed, std::string(" Erase = ") + c.erase + " ")) << printed;
        EXPECT_TRUE(Contains(printed, "\n[Please Select a spline :] ")) << printed;
        EXPECT_EQ(Count(printed, "You select object isn't a spline, Convert cancel"), c.refusals) << printed;
        EXPECT_EQ(Count(printed, "\nConvert Successed!"), c.converted) << printed;
        const std::vector<AcDbObjectId> made = Polylines();
        ASSERT_EQ(static_cast<int>(made.size()), c.converted);
        for (AcDbObjectId id : made) {
            ExpectSmoothedR12Points(id, spline);
            EXPECT_EQ(Look(id), "SRC/3");
        }
        // A Yes alone erases nothing: in the last row it is echoed, but no spline was converted
        // and the spline must stay.
        const bool erased = picksSpline && std::string(c.erase) == "Yes";
        EXPECT_EQ(spline.isErased(), erased);
        EXPECT_EQ(cadhost::answersLeft(), c.left);
        cadhost::setAnswers({});
        // Back to the spline alone.
        for (AcDbObjectId id : made) {
            // Without this the next row would count these polylines as its own.
            AcDbEntity* ent = nullptr;
            ASSERT_EQ(acdbOpenAcDbEntity(ent, id, AcDb::kForWrite), Acad::eOk);
            ent->erase();
            ent->close();
        }
        if (erased) {
            AcDbEntity* ent = nullptr;
            // Opened with the flag for erased objects, then erase(false) brings the spline back
            // under the same id, so the member stays valid.
            ASSERT_EQ(acdbOpenAcDbEntity(ent, spline, AcDb::kForWrite, true), Acad::eOk);
            ent->erase(false);
            ent->close();
        }
    }
}

// A closed spline comes back from the R12 file as a closed 3-D polyline: the polyline ends where
// it starts.
TEST_F(ConvertSplineCommand, ClosedSplineEndsWhereItStarts)
{
    AcGePoint3dArray ctrl;
    for (const AcGePoint3d& p : {AcGePoint3d(0, 0, 0), AcGePoint3d(20, 0, 0), AcGePoint3d(20, 20, 0),
                                 AcGePoint3d(0, 20, 0), AcGePoint3d(0, 0, 0)})
        ctrl.append(p);
    AcGeDoubleArray knots;
    // Eight knots for five control points of degree 2 (5 + 2 + 1). The triple knots at both ends
    // make the curve start and end on its first and last control points, which coincide.
    for (double k : {0.0, 0.0, 0.0, 1.0, 2.0, 3.0, 3.0, 3.0}) knots.append(k);
    const AcDbObjectId closed = Add(new AcDbSpline(2, false, true, false, ctrl, knots, AcGeDoubleArray()));
    const std::string printed = Run({"N", HandleOf(closed), ""});
    EXPECT_EQ(Count(printed, "\nConvert Successed!"), 1) << printed;
    const std::vector<AcDbObjectId> made = Polylines();
    ASSERT_EQ(made.size(), 1u);
    const std::vector<kvtest::V> v = Read(made[0]);
    // With the start repeated at the end, four vertices are the fewest that still enclose an area.
    ASSERT_GE(v.size(), 4u);
    EXPECT_NEAR(v.front().x, v.back().x, 1e-9);
    EXPECT_NEAR(v.front().y, v.back().y, 1e-9);
}

// ---- failures of the chain -----------------------------------------------------------------------

struct FailureCase {
    const char* name;
    // Runs just before the command. A plain function pointer is enough because the lambdas capture
    // nothing and get the fixture as their argument.
    void (*arrange)(ConvertSplineCommand&);
    const char* message;   // printed after the pick; "" for none
};

// The rows break the chain either through TMPDIR or by arming a host fault before the command
// starts. An empty message means that none of the known messages may appear.
const FailureCase kFailures[] = {
    {"the spline cannot be written out", [](ConvertSplineCommand&) { cadhost::failNextWblock(); },
     " \nCann't create a temp object . may be your document is wrong "},
    {"no private folder",
     [](ConvertSplineCommand& t) { setenv("TMPDIR", (t.tmpdir + "/missing").c_str(), 1); },
     " \nSome thing Error!can't convert! "},
    {"TMPDIR names a file",
     [](ConvertSplineCommand& t) {
         const std::string file = t.tmpdir + "/plain";
         // Only the existence of the file matters; the test removes it after the row.
         std::fclose(std::fopen(file.c_str(), "w"));
         setenv("TMPDIR", file.c_str(), 1);
     },
     " \nSome thing Error!can't convert! "},
    {"no application context", [](ConvertSplineCommand&) { cadhost::withholdNextApplicationContext(); }, ""},
    {"the file does not open", [](ConvertSplineCommand&) { cadhost::failNextAppContextOpen(); }, ""},
    {"the file's document does not become current",
     [](ConvertSplineCommand&) { cadhost::leaveNextOpenedDocumentNotCurrent(); }, ""},
};

// Each failure ends the command after its message: the spline stays (the erase answer was Yes),
// nothing is made, the default save format is back, and no file or folder is left.
TEST_F(ConvertSplineCommand, EachFailureEndsTheCommandAndKeepsTheSpline)
{
    for (const FailureCase& c : kFailures) {
        SCOPED_TRACE(c.name);
        // Undoes the TMPDIR of the row before.
        setenv("TMPDIR", tmpdir.c_str(), 1);
        c.arrange(*this);
        // Enter takes the default Yes, then comes the pick that fails. The second pick and the
        // last Enter are bait: a command that carried on would consume them.
        const std::string printed = Run({"", HandleOf(spline), HandleOf(spline), ""});
        // Only the output from the echoed pick on is judged. The handle must have been printed,
        // since substr throws when find has no hit.
        const std::string after = printed.substr(printed.find(HandleOf(spline)));
        if (c.message[0] != '\0') {
            EXPECT_TRUE(Contains(after, c.message)) << printed;
        }
        for (const char* other : {"Cann't create", "Some thing Error", "Something Error", "Can't open", "Successed"}) {
            // A fragment belonging to the expected message is skipped, the others must be absent.
            // In the first row that leaves four to check, in a row without a message all five.
            if (!Contains(c.message, other)) {
                EXPECT_FALSE(Contains(after, other)) << printed;
            }
        }
        // The second pick and the Enter were never asked for.
        EXPECT_EQ(cadhost::answersLeft(), 2u);
        cadhost::setAnswers({});
        EXPECT_FALSE(spline.isErased());
        EXPECT_TRUE(Polylines().empty());
        EXPECT_EQ(acDocManagerPtr()->defaultFormatForSave(), AcApDocument::kR15_dxf);
        EXPECT_EQ(acDocManagerPtr()->documentCount(), 1);
        std::error_code ec;
        // Must precede the check for an empty folder; where no such file was made, the call does
        // nothing.
        fs::remove(tmpdir + "/plain", ec);
        EXPECT_TRUE(FolderEntries(tmpdir).empty());
    }
}

// A spline that the R12 file holds as a point: nothing is stored, so the conversion fails.
TEST_F(ConvertSplineCommand, NothingStoredIsAFailure)
{
    // Three equal control points give a curve of degree 2 with no length.
    const AcDbObjectId point = Add(Bezier({{5, 5, 0}, {5, 5, 0}, {5, 5, 0}}));
    const std::string printed = Run({"", HandleOf(point), HandleOf(spline), ""});
    EXPECT_TRUE(Contains(printed, "\n Something Error!")) << printed;
    EXPECT_FALSE(Contains(printed, "Successed")) << printed;
    // The erase answer was Yes, so this shows that the source is erased only after a successful
    // conversion.
    EXPECT_FALSE(point.isErased());
    EXPECT_EQ(cadhost::answersLeft(), 2u);
    EXPECT_TRUE(Polylines().empty());
}

// Without TMPDIR, or with it empty, the folder goes in /tmp; nothing stays there.
TEST_F(ConvertSplineCommand, NoTmpdirMeansTmp)
{
    for (bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "TMPDIR empty" : "TMPDIR unset");
        if (empty) setenv("TMPDIR", "", 1);
        else unsetenv("TMPDIR");
        // /tmp is shared and may already hold such folders, so the test compares before with after
        // instead of expecting none.
        const std::vector<std::string> before = TempLeftovers();
        const std::string printed = Run({"N", HandleOf(spline), ""});
        EXPECT_EQ(Count(printed, "\nConvert Successed!"), 1) << printed;
        EXPECT_EQ(TempLeftovers(), before);
    }
    // One polyline from each of the two runs; nothing is erased between them.
    EXPECT_EQ(Polylines().size(), 2u);
    setenv("TMPDIR", tmpdir.c_str(), 1);
}

}  // namespace
