// FILLET and TRIMMODE: two lines trimmed or extended to the tangent points of a radius-R arc,
// a line and an arc or two arcs joined by the tangent circle nearest the picks, radius 0, the
// Trim and Radius options, the picks as lists or points, the new arc's layer, and every refusal
// leaving the drawing as it was.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "lisp/console.h"

namespace {
using kvtest::E;
using kvtest::Item;
using kvtest::itemOf;
using kvtest::P;
using kvtest::S;

constexpr double kPi = std::numbers::pi;
// One absolute bound serves both lengths and angles in radians, so an angle error is not scaled by
// the radius.
constexpr double kTol = 1e-9;

struct Seg {
    double x1, y1, x2, y2;
};

// The fillet arc: centre, radius, start and end angle (counter-clockwise about +Z).
struct ArcShape {
    // Angles are in radians, and start may exceed end when the sweep passes angle 0: the corner
    // fillet about (8,2) runs from 1.5 pi to 0, a quarter turn from (8,0) to (10,2).
    double cx, cy, r, start, end;
};

// How far apart two angles are, whole turns aside.
double turnGap(double a, double b) {
    // fmod keeps the sign of its first argument, so one turn is added to a negative remainder to
    // bring it into 0 to 2 pi. The smaller of that and its complement is the gap: angles 0 and 2
    // pi - 1e-12 differ by 1e-12, where a plain subtraction would report almost a full turn and
    // fail the tolerance.
    double d = std::fmod(a - b, 2 * kPi);
    if (d < 0) d += 2 * kPi;
    return std::min(d, 2 * kPi - d);
}

// Helpers for one round of the command: set the radius, build the call from options and two picks,
// then read back the entities. The readers close what they open before the next call, because
// FILLET refuses an object or a space that is still open.
class FilletCommandTest : public kvtest::CommandFixture {
protected:
    // The assertion ends only this helper when it fails; the calling test goes on with the old
    // radius.
    void setRadius(double r) {
        resbuf rb{};
        rb.restype = RTREAL;
        rb.resval.rreal = r;
        ASSERT_EQ(acedSetVar("FILLETRAD", &rb), RTNORM);
    }

    // The type is checked as well as the value, since the result is read from the short member of
    // the buffer. EXPECT is used because an ASSERT cannot stand in a function that returns a
    // value.
    static short trimMode() {
        resbuf rb{};
        EXPECT_EQ(acedGetVar("TRIMMODE", &rb), RTNORM);
        EXPECT_EQ(rb.restype, RTSHORT);
        return rb.resval.rint;
    }

    // A pick as the module gives it: (entity point).
    static std::vector<Item> pick(AcDbObjectId id, double x, double y) {
        // The brackets make the entity and the point one answer. The point says which side of the
        // entity to keep, so a bare entity name is refused.
        return {itemOf(RTLB), E(id), P(x, y), itemOf(RTLE)};
    }

    // FILLET with the given options, then the two picks.
    static int fillet(const std::vector<Item>& options, const std::vector<Item>& first,
                      const std::vector<Item>& second) {
        // Options always stand ahead of both picks here. A test that needs an option between the
        // picks has to put its own items together.
        std::vector<Item> items{S("FILLET")};
        items.insert(items.end(), options.begin(), options.end());
        items.insert(items.end(), first.begin(), first.end());
        items.insert(items.end(), second.begin(), second.end());
        return cmd(items);
    }

    // Ids come in the order the space holds them. The tests add two entities first, so ids[2] is
    // the fillet arc, and a size of 2 means none was drawn.
    std::vector<AcDbObjectId> modelIds() const {
        AcDbBlockTableRecord* model = nullptr;
        EXPECT_EQ(acdbOpenObject(model, db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
        std::vector<AcDbObjectId> ids = model->entityIds();
        model->close();
        return ids;
    }

    // Start is compared with start and end with end, so a line that came back with its direction
    // swapped fails even though it covers the same points.
    static void expectLine(AcDbObjectId id, const Seg& want, const std::string& what) {
        AcDbLine* line = nullptr;
        ASSERT_EQ(acdbOpenObject(line, id, AcDb::kForRead), Acad::eOk) << what;
        const AcGePoint3d s = line->startPoint(), e = line->endPoint();
        line->close();
        EXPECT_NEAR(s.x, want.x1, kTol) << what;
        EXPECT_NEAR(s.y, want.y1, kTol) << what;
        EXPECT_NEAR(e.x, want.x2, kTol) << what;
        EXPECT_NEAR(e.y, want.y2, kTol) << what;
    }

    // Angles go through turnGap, so 0 and 2 pi count as equal. The normal must be exactly +Z,
    // which makes this unfit for an arc about -Z; expectEnds serves there.
    static void expectArc(AcDbObjectId id, const ArcShape& want, const std::string& what) {
        AcDbArc* arc = nullptr;
        ASSERT_EQ(acdbOpenObject(arc, id, AcDb::kForRead), Acad::eOk) << what;
        EXPECT_NEAR(arc->center().x, want.cx, kTol) << what;
        EXPECT_NEAR(arc->center().y, want.cy, kTol) << what;
        EXPECT_NEAR(arc->radius(), want.r, kTol) << what;
        EXPECT_NEAR(turnGap(arc->startAngle(), want.start), 0.0, kTol) << what << " start " << arc->startAngle();
        EXPECT_NEAR(turnGap(arc->endAngle(), want.end), 0.0, kTol) << what << " end " << arc->endAngle();
        EXPECT_EQ(arc->normal(), AcGeVector3d(0, 0, 1)) << what;
        arc->close();
    }

    // Reads the ends as points through the curve base class. That avoids the angles, which an arc
    // about -Z measures in its own mirrored plane, and still shows which end was moved.
    static void expectEnds(AcDbObjectId id, double sx, double sy, double ex, double ey, const std::string& what) {
        AcDbCurve* c = nullptr;
        ASSERT_EQ(acdbOpenObject(c, id, AcDb::kForRead), Acad::eOk) << what;
        AcGePoint3d s, e;
        EXPECT_EQ(c->getStartPoint(s), Acad::eOk);
        EXPECT_EQ(c->getEndPoint(e), Acad::eOk);
        c->close();
        EXPECT_NEAR(s.x, sx, kTol) << what << " start";
        EXPECT_NEAR(s.y, sy, kTol) << what << " start";
        EXPECT_NEAR(e.x, ex, kTol) << what << " end";
        EXPECT_NEAR(e.y, ey, kTol) << what << " end";
    }
};

// ---------------------------------------------------------------------------------------------
// Two lines

struct LinesCase {
    const char* what;
    Seg first, second;
    // The pick picks out the part of the line to keep, and with it the quadrant the arc stands in.
    double pick1[2], pick2[2];
    double radius;
    short trimMode;
    // Expected ends in each line's own direction, so only the end nearest the corner differs from
    // the line before.
    Seg newFirst, newSecond;
    // When false, the shape is not looked at and the drawing must still hold just the two lines.
    bool arc;
    ArcShape shape;
};

// For a right angle the tangent points lie R from the corner X: with R = 2 and X = (10,0) the
// lines end at (8,0) and (10,2), and the centre is (8,2).
TEST_F(FilletCommandTest, TwoLinesAreTrimmedOrExtendedToTheTangentPoints) {
    // About 2.4142. The first line then ends at x = 7.5858, the slanted one starts at (8.2929,
    // 1.7071), and the centre is (7.5858, 1); adding cos and sin of 45 degrees to that centre
    // gives the slanted line's start again.
    const double t45 = 1 + std::sqrt(2.0);   // R / tan(22.5 deg) for R = 1
    // The two crossing cases with radius 2 differ only in their picks. Picks at (15,0) and (10,5)
    // keep the right and upper parts, with the centre at (12,2); picks at (5,0) and (10,-5) keep
    // the left and lower parts, with the centre at (8,-2).
    const LinesCase cases[] = {
        {"corner at (10,0), radius 2", {0, 0, 10, 0}, {10, 0, 10, 10}, {5, 0}, {10, 5}, 2, 1,
         {0, 0, 8, 0}, {10, 2, 10, 10}, true, {8, 2, 2, 1.5 * kPi, 0}},
        {"crossing lines keep the picked quadrant", {0, 0, 20, 0}, {10, -10, 10, 10}, {15, 0}, {10, 5}, 2, 1,
         {12, 0, 20, 0}, {10, 2, 10, 10}, true, {12, 2, 2, kPi, 1.5 * kPi}},
        {"the other quadrant of the same cross", {0, 0, 20, 0}, {10, -10, 10, 10}, {5, 0}, {10, -5}, 2, 1,
         {0, 0, 8, 0}, {10, -10, 10, -2}, true, {8, -2, 2, 0, 0.5 * kPi}},
        {"lines short of the corner are extended", {0, 0, 6, 0}, {10, 4, 10, 10}, {3, 0}, {10, 7}, 2, 1,
         {0, 0, 8, 0}, {10, 2, 10, 10}, true, {8, 2, 2, 1.5 * kPi, 0}},
        {"45 degrees: tangent points R / tan(theta/2) from X", {0, 0, 10, 0}, {10, 0, 0, 10}, {5, 0}, {5, 5}, 1, 1,
         {0, 0, 10 - t45, 0}, {10 - t45 / std::sqrt(2.0), t45 / std::sqrt(2.0), 0, 10}, true,
         {10 - t45, 1, 1, 1.5 * kPi, 0.25 * kPi}},
        {"radius 0 extends both to X and draws nothing", {0, 0, 6, 0}, {10, 4, 10, 10}, {3, 0}, {10, 7}, 0, 1,
         {0, 0, 10, 0}, {10, 0, 10, 10}, false, {}},
        {"radius 0 trims crossing lines to X", {0, 0, 20, 0}, {10, -10, 10, 10}, {15, 0}, {10, 5}, 0, 1,
         {10, 0, 20, 0}, {10, 0, 10, 10}, false, {}},
        {"TRIMMODE 0 keeps the lines and draws the arc", {0, 0, 10, 0}, {10, 0, 10, 10}, {5, 0}, {10, 5}, 2, 0,
         {0, 0, 10, 0}, {10, 0, 10, 10}, true, {8, 2, 2, 1.5 * kPi, 0}},
        {"reversed lines keep their direction", {10, 0, 0, 0}, {10, 10, 10, 0}, {5, 0}, {10, 5}, 2, 1,
         {8, 0, 0, 0}, {10, 10, 10, 2}, true, {8, 2, 2, 1.5 * kPi, 0}},
    };
    // Each case sets up and tears down for itself, since the entity count and the place of the arc
    // in the list hold only in a drawing with nothing but its own two lines.
    for (const LinesCase& c : cases) {
        SetUp();
        const AcDbObjectId a = addLine(c.first.x1, c.first.y1, c.first.x2, c.first.y2);
        const AcDbObjectId b = addLine(c.second.x1, c.second.y1, c.second.x2, c.second.y2);
        setRadius(c.radius);
        setShort("TRIMMODE", c.trimMode);
        EXPECT_EQ(fillet({}, pick(a, c.pick1[0], c.pick1[1]), pick(b, c.pick2[0], c.pick2[1])), RTNORM) << c.what;
        // Success is silent: text printed along with a right result still fails the case.
        EXPECT_EQ(cadhost::takePrinted(), "") << c.what;
        expectLine(a, c.newFirst, c.what);
        expectLine(b, c.newSecond, c.what);
        const std::vector<AcDbObjectId> ids = modelIds();
        // A hard stop, because the next line indexes the third id.
        ASSERT_EQ(ids.size(), c.arc ? 3u : 2u) << c.what;
        if (c.arc) expectArc(ids[2], c.shape, c.what);
        // The command uses both variables without changing them when no option is given.
        EXPECT_EQ(getReal("FILLETRAD"), c.radius) << c.what;
        EXPECT_EQ(trimMode(), c.trimMode) << c.what;
        TearDown();
    }
}

// ---------------------------------------------------------------------------------------------
// A line and an arc, two arcs

TEST_F(FilletCommandTest, LineAndArcMeetTheTangentCircleNearestThePicks) {
    // Line y = 0 and the lower half of the circle about (10,6) of radius 4: the fillet circles
    // of radius 2 stand at y = 2, 6 from (10,6): x = 10 -+ sqrt(20).
    const double w = std::sqrt(20.0);
    // The fillet centre stands 2 above the line and 4 + 2 = 6 from (10,6), so it lies 4 below and
    // sqrt(36 - 16) to the side. Seen from (10,6) the touch point is at about 180 + 41.81 = 221.81
    // degrees; seen from the fillet centre it is in the opposite direction, 41.81 degrees.
    const double touch = kPi + std::atan2(4.0, w);   // T2's angle on the arc's circle
    struct Case {
        const char* what;
        double from, to;   // the arc's angles before
        double linePick[2], arcPick[2];
        // Start x, start y, end x, end y.
        double lineEnds[4];
        double arcStart, arcEnd;
        ArcShape fillet;
    };
    // The candidate centres are at x = 5.53 and x = 14.47, and the picks decide between them. In
    // the second case the line pick at (12,0) lies past the line's end at x = 10, so a pick need
    // not be on the entity. In the third, the arc begins at 270 degrees and is carried back to
    // 221.81.
    const Case cases[] = {
        {"left fillet: the line keeps its start, the arc its end", kPi, 2 * kPi, {2, 0}, {10, 2},
         {0, 0, 10 - w, 0}, touch, 2 * kPi, {10 - w, 2, 2, 1.5 * kPi, std::atan2(4.0, w)}},
        {"right fillet: the line is extended, the arc keeps its start", kPi, 2 * kPi, {12, 0}, {11, 2.2},
         {0, 0, 10 + w, 0}, kPi, 2 * kPi - std::atan2(4.0, w), {10 + w, 2, 2, kPi - std::atan2(4.0, w), 1.5 * kPi}},
        {"a quarter arc is extended back from its start", 1.5 * kPi, 2 * kPi, {2, 0}, {12.83, 3.17},
         {0, 0, 10 - w, 0}, touch, 2 * kPi, {10 - w, 2, 2, 1.5 * kPi, std::atan2(4.0, w)}},
    };
    for (const Case& c : cases) {
        SetUp();
        const AcDbObjectId line = addLine(0, 0, 10, 0);
        const AcDbObjectId arc = addArc(10, 6, 4, c.from, c.to);
        // TRIMMODE is not set here; the cases rely on its starting value of 1 for the line and the
        // arc to be changed at all.
        setRadius(2);
        EXPECT_EQ(fillet({}, pick(line, c.linePick[0], c.linePick[1]), pick(arc, c.arcPick[0], c.arcPick[1])), RTNORM)
            << c.what;
        EXPECT_EQ(cadhost::takePrinted(), "") << c.what;
        expectLine(line, {c.lineEnds[0], c.lineEnds[1], c.lineEnds[2], c.lineEnds[3]}, c.what);
        expectArc(arc, {10, 6, 4, c.arcStart, c.arcEnd}, c.what);
        const std::vector<AcDbObjectId> ids = modelIds();
        ASSERT_EQ(ids.size(), 3u) << c.what;
        expectArc(ids[2], c.fillet, c.what);
        TearDown();
    }
}

TEST_F(FilletCommandTest, TwoArcsAndAnArcAboutMinusZ) {
    // Circles of radius 5 about (0,0) and (12,0), fillet radius 2: the fillet centre is 7 from
    // both, at (6, +-sqrt(13)); it touches them at 5/7 of the way.
    const double s13 = std::sqrt(13.0);
    // About 31 degrees, the slope from either circle's centre to the fillet centre, since 7
    // squared less 6 squared is 13.
    const double alpha = std::atan2(s13, 6.0);
    // About (4.2857, 2.5754) and (7.7143, 2.5754), mirror images about x = 6.
    const AcGePoint3d t1(30.0 / 7.0, 5 * s13 / 7.0, 0), t2(12 - 30.0 / 7.0, 5 * s13 / 7.0, 0);
    // Both passes cover the same points with the first arc; only its direction changes. About +Z
    // the tangent point replaces its start, about -Z its end, so code that assumes
    // counter-clockwise arcs would fail the second pass.
    for (const double normalZ : {1.0, -1.0}) {
        SetUp();
        const std::string what = normalZ > 0 ? "first arc about +Z" : "first arc about -Z";
        // The right half of the first circle: about -Z from (0,5) clockwise, as seen from +Z.
        const AcDbObjectId a = normalZ > 0 ? addArc(0, 0, 5, 1.5 * kPi, 0.5 * kPi)
                                           : addArc(0, 0, 5, 0.5 * kPi, 1.5 * kPi, -1.0);
        // The left half of the second circle, from (12,5) through (7,0) to (12,-5), so it faces
        // the first arc.
        const AcDbObjectId b = addArc(12, 0, 5, 0.5 * kPi, 1.5 * kPi);
        setRadius(2);
        EXPECT_EQ(fillet({}, pick(a, 4, 3), pick(b, 8, 3)), RTNORM) << what;
        EXPECT_EQ(cadhost::takePrinted(), "") << what;
        // Each keeps the part of its sweep that holds its pick: a from T1 up to (0,5), b from
        // (12,5) down to T2.
        if (normalZ > 0) expectEnds(a, t1.x, t1.y, 0, 5, what);
        else expectEnds(a, 0, 5, t1.x, t1.y, what);
        expectEnds(b, 12, 5, t2.x, t2.y, what);
        const std::vector<AcDbObjectId> ids = modelIds();
        ASSERT_EQ(ids.size(), 3u) << what;
        // From the fillet centre T1 is at 180 + 31 degrees and T2 at 360 - 31, and the arc runs
        // through 270, its lowest point. Its normal must be +Z in both passes, whatever the first
        // arc's is.
        expectArc(ids[2], {6, s13, 2, kPi + alpha, 2 * kPi - alpha}, what);
        TearDown();
    }
}

TEST_F(FilletCommandTest, RadiusZeroMeetsLineAndArcAtTheirCrossing) {
    // The line y = 3 crosses the circle about (0,0) of radius 5 at (4,3).
    const AcDbObjectId line = addLine(10, 3, 6, 3);
    // A quarter from (5,0) to (0,5). The line's carrier also meets the full circle at (-4,3), but
    // the picks lie nearer (4,3). The pick (3,4) is at 53.13 degrees and the crossing at 36.87, so
    // the part from the crossing up to 90 degrees stays.
    const AcDbObjectId arc = addArc(0, 0, 5, 0, 0.5 * kPi);
    setRadius(0);
    EXPECT_EQ(fillet({}, pick(line, 8, 3), pick(arc, 3, 4)), RTNORM);
    expectLine(line, {10, 3, 4, 3}, "the line is extended to the crossing");
    expectArc(arc, {0, 0, 5, std::atan2(3.0, 4.0), 0.5 * kPi}, "the arc is trimmed at the crossing");
    // With radius 0 the two entities are joined directly, and no arc of zero radius is added.
    EXPECT_EQ(modelIds().size(), 2u);
}

// ---------------------------------------------------------------------------------------------
// Options, pick forms, layers and the answers the module drives

TEST_F(FilletCommandTest, TrimOptionSetsTrimModeAndRadiusOptionSetsFilletRad) {
    struct Case {
        std::vector<Item> options;
        short mode;
        double radius;
    };
    // Answers are taken in either case, with a leading underscore, or as whole words. An empty
    // answer to Trim keeps the mode as it is, and after an option the command asks again, so the
    // last case changes the mode twice and then the radius in one call.
    const Case cases[] = {
        {{S("T"), S("T")}, 1, 0},         {{S("T"), S("N")}, 0, 0},        {{S("_t"), S("_n")}, 0, 0},
        {{S("trim"), S("notrim")}, 0, 0}, {{S("T"), S("")}, 1, 0},         {{S("R"), S("2.5")}, 1, 2.5},
        {{S("T"), S("N"), S("T"), S("T"), S("r"), S("1")}, 1, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        const AcDbObjectId a = addLine(0, 0, 10, 0);
        const AcDbObjectId b = addLine(10, 0, 10, 10);
        // The picks are there to bring the command to its normal end; what is checked is that the
        // options stay set in the variables afterwards.
        EXPECT_EQ(fillet(c.options, pick(a, 5, 0), pick(b, 10, 5)), RTNORM);
        EXPECT_EQ(trimMode(), c.mode);
        EXPECT_EQ(getReal("FILLETRAD"), c.radius);
        TearDown();
    }
}

TEST_F(FilletCommandTest, PicksByPointAndThroughTheConsole) {
    const AcDbObjectId a = addLine(0, 0, 10, 0);
    const AcDbObjectId b = addLine(10, 0, 10, 10);
    setRadius(2);
    // One pick is a point value and the other the same kind of answer typed as text. Neither names
    // an entity, so the command has to find the line at the point.
    EXPECT_EQ(cmd({S("FILLET"), P(5, 0), S("10,5")}), RTNORM);
    expectLine(a, {0, 0, 8, 0}, "by point");
    expectLine(b, {10, 2, 10, 10}, "by point");

    // The module's call: acedCommand with "T" "T" and two (entity point) lists.
    const AcDbObjectId c = addLine(20, 0, 30, 0);
    const AcDbObjectId d = addLine(30, 0, 30, 10);
    ads_name n1, n2;
    name(c, n1);
    name(d, n2);
    const ads_point q1 = {25, 0, 0}, q2 = {30, 5, 0};
    // A radius other than the 2 used above makes the result distinct: the line ends at x = 29, not
    // 28. It also stays in force for the console call below.
    setRadius(1);
    // Each type code is followed by its value except RTLB and RTLE, which stand alone, and RTNONE,
    // which ends the argument list.
    EXPECT_EQ(acedCommand(RTSTR, "FILLET", RTSTR, "T", RTSTR, "T", RTLB, RTENAME, n1, RTPOINT, q1, RTLE, RTLB,
                          RTENAME, n2, RTPOINT, q2, RTLE, RTNONE),
              RTNORM);
    expectLine(c, {20, 0, 29, 0}, "acedCommand");
    expectLine(d, {30, 1, 30, 10}, "acedCommand");

    // The console's (command ...) hands the lists over as RTLB ... RTLE.
    cadhost::lisp::Console console;
    console.keepTranscript(true);
    // The whole script is one progn, so the transcript holds only its last value: the mode left by
    // "N" and the type of the newest entity.
    console.run("(progn (entmake '((0 . \"LINE\") (10 40 0 0) (11 50 0 0))) (setq a (entlast))"
                " (entmake '((0 . \"LINE\") (10 50 0 0) (11 50 10 0))) (setq b (entlast))"
                " (command \"FILLET\" \"T\" \"N\" (list a '(45 0)) (list b '(50 5)))"
                " (list (getvar \"TRIMMODE\") (cdr (assoc 0 (entget (entlast))))))\n",
                "fillet.lsp");
    EXPECT_EQ(console.takeTranscript(), "(0 \"ARC\")\n");
    // The radius 1 comes from FILLETRAD as set above. The corner is (50,0), so the centre is
    // (49,1).
    expectArc(lastEntity(), {49, 1, 1, 1.5 * kPi, 0}, "console");
}

TEST_F(FilletCommandTest, NewArcTakesTheSharedLayerElseTheCurrentOne) {
    addLayer("WALLS");
    addLayer("DOORS");
    addLayer("CUR");
    resbuf clayer{};
    clayer.restype = RTSTR;
    // The buffer member is a pointer to non-const char, hence the cast; the text is only handed
    // in.
    clayer.resval.rstring = const_cast<char*>("CUR");
    ASSERT_EQ(acedSetVar("CLAYER", &clayer), RTNORM);
    setRadius(1);
    struct Case {
        const char* layer1;
        const char* layer2;
        const char* arcLayer;
    };
    // The current layer is CUR in both cases, so the first shows that a shared layer wins over it,
    // and the second that two different layers give way to it.
    const Case cases[] = {{"WALLS", "WALLS", "WALLS"}, {"WALLS", "DOORS", "CUR"}};
    double x = 0;
    for (const Case& c : cases) {
        const AcDbObjectId a = addLine(x, 0, x + 10, 0, c.layer1);
        const AcDbObjectId b = addLine(x + 10, 0, x + 10, 10, c.layer2);
        ASSERT_EQ(fillet({}, pick(a, x + 5, 0), pick(b, x + 10, 5)), RTNORM);
        AcDbEntity* arc = nullptr;
        ASSERT_EQ(acdbOpenObject(arc, lastEntity(), AcDb::kForRead), Acad::eOk);
        EXPECT_TRUE(AcDbArc::cast(arc) != nullptr);
        EXPECT_EQ(arc->layerName(), c.arcLayer);
        // 256 is the colour index for ByLayer, so the arc takes its look from the layer it was put
        // on.
        EXPECT_EQ(arc->colorIndex(), 256);
        EXPECT_EQ(arc->linetypeName(), "ByLayer");
        arc->close();
        // Both cases share one drawing; the shift keeps the second corner well away from the
        // first.
        x += 100;
    }
}

// ---------------------------------------------------------------------------------------------
// Refusals: a line, RTERROR and the drawing as it was

TEST_F(FilletCommandTest, RefusalsPrintALineAndChangeNothing) {
    addLayer("LOCKED");
    const AcDbObjectId a = addLine(0, 0, 10, 0);
    const AcDbObjectId b = addLine(10, 0, 10, 10);
    // Same direction as the first line but 5 above it, while the next one lies on the same
    // carrier; the two have to give the same answer.
    const AcDbObjectId parallel = addLine(0, 5, 10, 5);
    const AcDbObjectId collinear = addLine(20, 0, 30, 0);
    const AcDbObjectId circle = addCircle(50, 50, 3);
    const AcDbObjectId pline = addPolyline({{60, 0, 0}, {70, 0, 0}});
    // Both ends are at height 5, so this line is level and only its height is wrong. The next one
    // rises from 0 to 5 and is refused for its slope.
    const AcDbObjectId high = add(new AcDbLine(AcGePoint3d(10, 0, 5), AcGePoint3d(10, 10, 5)));
    const AcDbObjectId tilted = add(new AcDbLine(AcGePoint3d(10, 0, 0), AcGePoint3d(10, 10, 5)));
    const AcDbObjectId locked = addLine(10, 0, 10, -10, "LOCKED");
    const AcDbObjectId farArc = addArc(100, 100, 1, 0, kPi);
    {
        AcDbLayerTable* table = nullptr;
        ASSERT_EQ(db->getLayerTable(table, AcDb::kForRead), Acad::eOk);
        AcDbLayerTableRecord* rec = nullptr;
        ASSERT_EQ(table->getAt("LOCKED", rec, AcDb::kForWrite), Acad::eOk);
        // The line is added before the layer is locked, and the lock is part of the drawing text
        // taken below.
        rec->setIsLocked(true);
        rec->close();
        table->close();
    }
    // One snapshot serves all the cases, because each must leave the drawing exactly so; a change
    // by one case would also show in those after it.
    const std::string before = drawing();
    struct Refusal {
        const char* what;
        std::vector<Item> items;   // after "FILLET"
        double radius;
        std::string printed;
    };
    // The pick points stay the same whatever the entities are, so some lie far from the object
    // named. The name decides what is picked.
    auto two = [&](AcDbObjectId x, AcDbObjectId y) {
        std::vector<Item> items = pick(x, 5, 0);
        const std::vector<Item> second = pick(y, 10, 5);
        items.insert(items.end(), second.begin(), second.end());
        return items;
    };
    // The lines are 10 long, so at a right angle radius 10 would leave zero length and is refused
    // just as 20 is. The far arc's centre is 100 above the line: a circle of radius 1 touching the
    // line has its centre at least 99 from there, but would need to be 2 away, or 0, to touch the
    // arc.
    const Refusal refusals[] = {
        {"parallel lines", two(a, parallel), 1, "\nLines are parallel.\n"},
        {"collinear lines", two(a, collinear), 1, "\nLines are parallel.\n"},
        {"radius beyond the far end", two(a, b), 20, "\nRadius is too large.\n"},
        {"tangent point on the far end", two(a, b), 10, "\nRadius is too large.\n"},
        {"one entity twice", two(a, a), 1, "\nFILLET: an object cannot be filleted with itself.\n"},
        {"a circle", two(a, circle), 1, "\nFILLET: only lines and arcs can be filleted, not AcDbCircle.\n"},
        {"a polyline", two(pline, a), 1, "\nFILLET: only lines and arcs can be filleted, not AcDbPolyline.\n"},
        {"different heights", two(a, high), 1, "\nFILLET: the objects lie at different heights.\n"},
        {"a tilted line", two(a, tilted), 1, "\nFILLET: a line must lie parallel to the XY plane.\n"},
        {"a locked layer", two(a, locked), 1, "\nFILLET: object " + locked.handle().toString() + " is on a locked layer.\n"},
        {"no arc of that radius", two(a, farArc), 1, "\nFILLET: no arc of this radius touches both objects.\n"},
        {"radius 0, apart", two(a, farArc), 0, "\nFILLET: the objects do not meet.\n"},
        {"a name without a point", {E(a), E(b)}, 1, "\nFILLET: a pick needs a point as well as the entity.\n"},
        {"a list without its point", {itemOf(RTLB), E(a), itemOf(RTLE)}, 1,
         "\nFILLET: a pick is a list of an entity name and a point.\n"},
        {"a list of two points", {itemOf(RTLB), P(5, 0), P(10, 5), itemOf(RTLE)}, 1,
         "\nFILLET: a pick is a list of an entity name and a point.\n"},
        {"nothing at the point", {P(200, 200), P(10, 5)}, 1, "\nFILLET: no object selected by \"200,200,0\".\n"},
        {"a bad trim answer", {S("T"), S("X")}, 1, "\nFILLET: invalid Trim mode option \"X\".\n"},
        {"a negative radius", {S("R"), S("-1")}, 1, "\nFILLET: invalid radius \"-1\".\n"},
        {"an unknown option", {S("P")}, 1, "\nFILLET: invalid option \"P\".\n"},
        {"an option at the second pick", {itemOf(RTLB), E(a), P(5, 0), itemOf(RTLE), S("T"), S("T")}, 1,
         "\nFILLET: invalid option \"T\".\n"},
    };
    for (const Refusal& r : refusals) {
        setRadius(r.radius);
        std::vector<Item> items{S("FILLET")};
        items.insert(items.end(), r.items.begin(), r.items.end());
        EXPECT_EQ(cmd(items), RTERROR) << r.what;
        // The text is compared whole, so a second message or a missing line break fails too.
        EXPECT_EQ(cadhost::takePrinted(), r.printed) << r.what;
        EXPECT_EQ(drawing(), before) << r.what;
    }
}

TEST_F(FilletCommandTest, AnOpenObjectOrSpaceIsRefusedAndEnterEndsQuietly) {
    const AcDbObjectId a = addLine(0, 0, 10, 0);
    const AcDbObjectId b = addLine(10, 0, 10, 10);
    setRadius(1);
    const std::string before = drawing();
    AcDbLine* held = nullptr;
    // Opened only for reading, which is enough to make the command refuse.
    ASSERT_EQ(acdbOpenObject(held, b, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(fillet({}, pick(a, 5, 0), pick(b, 10, 5)), RTERROR);
    held->close();
    EXPECT_EQ(cadhost::takePrinted(), "\nFILLET: object " + b.handle().toString() + " is open.\n");
    // The line has been closed by now, so the refusal must name the space, the record the new arc
    // would have to be added to.
    AcDbBlockTableRecord* model = nullptr;
    ASSERT_EQ(acdbOpenObject(model, db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(fillet({}, pick(a, 5, 0), pick(b, 10, 5)), RTERROR);
    model->close();
    EXPECT_EQ(cadhost::takePrinted(), "\nFILLET: the space of the objects is open.\n");
    EXPECT_EQ(drawing(), before);
    // The only faults are the test's own open objects at the end of each call.
    EXPECT_EQ(cadhost::strictFaultLog(), "command FILLET: AcDbLine " + b.handle().toString() +
                                             " left open for read\n"
                                             "command FILLET: AcDbBlockTableRecord 5 left open for read\n");
    // Clears the two expected entries once they have been compared, so that the quiet calls below
    // start from an empty log.
    cadhost::resetStrictFaults();

    EXPECT_EQ(cmd({S("FILLET")}), RTNORM);
    // Enter in place of the second pick, after a good first one: a normal end, with the first line
    // untouched.
    EXPECT_EQ(fillet({}, pick(a, 5, 0), {S("")}), RTNORM);
    EXPECT_EQ(drawing(), before);
}

// ---------------------------------------------------------------------------------------------
// TRIMMODE

TEST_F(FilletCommandTest, TrimModeIsAShortOfZeroOrOneDefaultOne) {
    EXPECT_EQ(trimMode(), 1);
    struct Case {
        short value;
        int answer;
    };
    // The order matters: 1 is the last value accepted before 2 and -1 are refused, so reading 1
    // afterwards shows that neither was stored.
    for (const Case c : {Case{0, RTNORM}, Case{1, RTNORM}, Case{2, RTERROR}, Case{-1, RTERROR}}) {
        resbuf rb{};
        rb.restype = RTSHORT;
        rb.resval.rint = c.value;
        EXPECT_EQ(acedSetVar("TRIMMODE", &rb), c.answer) << c.value;
    }
    EXPECT_EQ(trimMode(), 1);
    std::string error;
    // The text route takes the name in lower case. It leaves the mode at 0, so the 1 read after
    // the new document is the default coming back and not a leftover.
    EXPECT_TRUE(cadhost::setSystemVariableFromText("trimmode", "0", error)) << error;
    EXPECT_EQ(trimMode(), 0);
    EXPECT_FALSE(cadhost::setSystemVariableFromText("TRIMMODE", "3", error));
    cadhost::newDocument();
    EXPECT_EQ(trimMode(), 1);
}
}  // namespace
