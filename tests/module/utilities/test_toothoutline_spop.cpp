// tzk_spop on a drawing: each entity kind, both modes, the side a polyline's orientation picks,
// part mode direct, wrapped and refused, the layer, erase and append rules, the arguments, and
// the elements it passes over.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"
#include "utilities/toothoutline.h"
#include "utilities/toothoutline_internal.h"

namespace {

using kvtest::V;

// The tests draw source entities, select them, pass LispSPop an argument list built from small Arg
// records and compare the vertices of the new entities with outlines worked out by hand. Select
// has to come before Run, because Run takes the selection set and entity name from the fixture.
// Run compares model space before and after the call, so made holds the outlines of the latest run
// and no sources. Most tests use pitch 10 and depth 2, which gives a line of length 100 five teeth
// and a side of length 20 one tooth.
constexpr double kPi = 3.14159265358979323846;
const char* const kUsage = "\nParam(ads_name) error! [_command (tzk_spop  ss1 len dep lay yn it cs p1 p2 p3)]";
const char* const kPartError = "\nSome of points is error( is not in polyline vertex)\n";

// One argument; the set and the entity name are filled in by the test.
struct Arg {
    // For numbers a is the value, for points a, b and c are the coordinates. Integers are kept as
    // doubles too and cast back in Run.
    int type = RTNONE;
    double a = 0, b = 0, c = 0;
    std::string text;
};
Arg Make(int type, double a = 0, double b = 0, double c = 0, const char* text = "")
{
    Arg arg;
    arg.type = type;
    arg.a = a;
    arg.b = b;
    arg.c = c;
    arg.text = text;
    return arg;
}
// Set and Ent carry just a type. Their names are looked up when Run builds the list, so the
// arguments can be written down before anything is selected.
Arg Set() { return Make(RTPICKS); }
Arg Ent() { return Make(RTENAME); }
Arg Real(double x) { return Make(RTREAL, x); }
Arg Short(int n) { return Make(RTSHORT, n); }
Arg Long(int n) { return Make(RTLONG, n); }
Arg Str(const char* s) { return Make(RTSTR, 0, 0, 0, s); }
Arg Pt(double x, double y) { return Make(RTPOINT, x, y); }
Arg Pt3(double x, double y, double z) { return Make(RT3DPOINT, x, y, z); }

// The usual call: pitch 10, depth 2, layer TEETH, no erase, whole elements, mode S.
std::vector<Arg> Usual(const char* mode = "S", const char* erase = "N")
{
    // The order is fixed: set, pitch, depth, layer, erase, part flag, mode, and after these the
    // part points.
    return {Set(), Real(10), Real(2), Str("TEETH"), Str(erase), Str("1"), Str(mode)};
}

std::vector<Arg> Part(double x1, double y1, double x2, double y2)
{
    // Flag "2" asks for the stretch between the two points; a third point, where needed, is
    // appended behind them.
    return {Set(), Real(10), Real(2), Str("TEETH"), Str("N"), Str("2"), Str("S"), Pt(x1, y1), Pt(x2, y2)};
}

class ToothOutlineSPop : public kvtest::DrawingTest {
protected:
    void SetUp() override
    {
        // The base class goes first, since the layer is added to the drawing it sets up.
        DrawingTest::SetUp();
        AddLayer("TEETH");
    }
    void TearDown() override
    {
        // Before the first Select, ss holds zeros and names no set, so there is nothing to free.
        if (setMade) acedSSFree(ss);
        DrawingTest::TearDown();
    }

    void Select(const std::vector<AcDbObjectId>& ids)
    {
        if (setMade) acedSSFree(ss);
        // Two null names make a new empty set; the loop then adds each entity to that same set in
        // place.
        acedSSAdd(nullptr, nullptr, ss);
        setMade = true;
        for (AcDbObjectId id : ids) {
            ads_name name;
            acdbGetAdsName(name, id);
            acedSSAdd(name, ss, ss);
        }
        // The first entity also serves the calls by name. With an empty selection ent keeps its
        // earlier value.
        if (!ids.empty()) acdbGetAdsName(ent, ids.front());
    }

    // Runs tzk_spop and answers what it printed; made holds the new entities.
    std::string Run(const std::vector<Arg>& args)
    {
        // Taken before the call, so that new entities can be told from old ones by id.
        const std::vector<AcDbObjectId> before = ModelSpaceIds();
        // Each argument becomes a one-node list that is linked behind the previous one. With no
        // arguments head stays null, and LispSPop is called with null.
        resbuf* head = nullptr;
        resbuf* tail = nullptr;
        for (const Arg& a : args) {
            resbuf* rb = nullptr;
            ads_point p = {a.a, a.b, a.c};
            switch (a.type) {
            case RTPICKS: rb = acutBuildList(RTPICKS, ss, 0); break;
            case RTENAME: rb = acutBuildList(RTENAME, ent, 0); break;
            case RTREAL: rb = acutBuildList(RTREAL, a.a, 0); break;
            // A short travels through a variable argument list as an int, so int is the type to
            // pass here.
            case RTSHORT: rb = acutBuildList(RTSHORT, static_cast<int>(a.a), 0); break;
            case RTLONG: rb = acutBuildList(RTLONG, static_cast<int>(a.a), 0); break;
            case RTSTR: rb = acutBuildList(RTSTR, a.text.c_str(), 0); break;
            case RTPOINT: rb = acutBuildList(RTPOINT, p, 0); break;
            case RT3DPOINT: rb = acutBuildList(RT3DPOINT, p, 0); break;
            default: rb = acutBuildList(RTNIL, 0); break;
            }
            if (head == nullptr)
                head = rb;
            else
                tail->rbnext = rb;
            tail = rb;
        }
        // Clears text printed earlier, so the returned text belongs to this call.
        cadhost::takePrinted();
        LispSPop(head);
        acutRelRb(head);
        made.clear();
        // made follows the order of model space, so for a selection of several entities the index
        // tells which outline is meant.
        for (AcDbObjectId id : ModelSpaceIds()) {
            bool old = false;
            for (AcDbObjectId b : before) old = old || b == id;
            if (!old) made.push_back(id);
        }
        return cadhost::takePrinted();
    }

    std::vector<V> Made(std::size_t i, bool* closed = nullptr)
    {
        // A missing outline is a recorded failure and an empty vertex list, so the caller's
        // comparison fails without reading past the end.
        EXPECT_LT(i, made.size());
        if (i >= made.size()) return {};
        return Read(made[i], closed);
    }

    bool Erased(AcDbObjectId id)
    {
        AcDbEntity* e = nullptr;
        // The last argument lets an erased entity be opened, so that it can be asked for its
        // state. One that cannot be opened counts as erased.
        if (acdbOpenObject(e, id, AcDb::kForRead, true) != Acad::eOk) return true;
        const bool erased = e->isErased();
        e->close();
        return erased;
    }

    AcDbObjectId AddLine(double x1, double y1, double x2, double y2)
    {
        return Add(new AcDbLine(AcGePoint3d(x1, y1, 0), AcGePoint3d(x2, y2, 0)));
    }

    ads_name ss = {0, 0};
    ads_name ent = {0, 0};
    bool setMade = false;
    std::vector<AcDbObjectId> made;
};

// x, y with bulge 0.
std::vector<V> Flat(const std::vector<std::pair<double, double>>& pts)
{
    std::vector<V> out;
    for (const auto& [x, y] : pts) out.push_back({x, y, 0});
    return out;
}

TEST_F(ToothOutlineSPop, LineInBothModes)
{
    const AcDbObjectId line = AddLine(0, 0, 100, 0);
    Select({line});
    EXPECT_EQ(Run(Usual()), "");
    ASSERT_EQ(made.size(), 1u);
    // Set to the opposite of what is expected, so the check below fails if Read leaves it alone.
    bool closed = true;
    // 100 / 10 gives ten steps, reduced to nine; the remaining 10 is split into end pieces of 5.
    // Teeth therefore stand at 5 to 15, 25 to 35 and so on up to 95, on the right of the travel.
    // Start, five times four corners and the end point make 22 vertices.
    kvtest::ExpectVertices(Made(0, &closed),
                           Flat({{0, 0},   {5, 0},   {5, -2},  {15, -2}, {15, 0},  {25, 0},  {25, -2}, {35, -2},
                                 {35, 0},  {45, 0},  {45, -2}, {55, -2}, {55, 0},  {65, 0},  {65, -2}, {75, -2},
                                 {75, 0},  {85, 0},  {85, -2}, {95, -2}, {95, 0},  {100, 0}}),
                           1e-9);
    EXPECT_FALSE(closed);
    EXPECT_FALSE(Erased(line));

    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenObject(e, made[0], AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(e->layerName(), "TEETH");
    // 256 is the colour index for ByLayer.
    EXPECT_EQ(e->colorIndex(), 256);
    e->close();

    // The mode is upper-cased: "c" runs on from the start, a pitch in, with no end adjustment.
    const AcDbObjectId shortLine = AddLine(0, 50, 35, 50);
    Select({shortLine});
    Run(Usual("c"));
    kvtest::ExpectVertices(Made(0), Flat({{0, 50}, {10, 50}, {10, 48}, {20, 48}, {20, 50}, {30, 50}, {35, 50}}),
                           1e-9);
}

TEST_F(ToothOutlineSPop, ContinuousPolylineCarriesIntoTheNextSegment)
{
    // The first segment is 35 long and has its last corner at 30, so 5 is carried over. The next
    // corner comes 5 up the second segment at (35,5), then at 15 and 25.
    Select({AddPolyline({{0, 0}, {35, 0}, {35, 30}}, false)});
    Run(Usual("C"));
    bool closed = true;
    kvtest::ExpectVertices(Made(0, &closed),
                           Flat({{0, 0}, {10, 0}, {10, -2}, {20, -2}, {20, 0}, {30, 0}, {35, 0}, {35, 5}, {37, 5},
                                 {37, 15}, {35, 15}, {35, 25}, {35, 30}}),
                           1e-9);
    EXPECT_FALSE(closed);
}

TEST_F(ToothOutlineSPop, CircleRunsClockwiseWithTeethInside)
{
    Select({Add(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 10))});
    // Pitch 3 on radius 10 is 0.3 rad. The full turn holds 20 such steps, and an even count is
    // reduced by one to 19.
    Run({Set(), Real(3), Real(1), Str("TEETH"), Str("N"), Str("1"), Str("S")});
    bool closed = false;
    const std::vector<V> v = Made(0, &closed);
    // The start and four corners for each of ten teeth. The outline is closed, so no end point is
    // added.
    ASSERT_EQ(v.size(), 41u);
    EXPECT_TRUE(closed);
    EXPECT_NEAR(v[0].x, 10, 1e-9);
    EXPECT_NEAR(v[0].y, 0, 1e-9);
    // Nineteen steps of 0.3 rad leave end pieces of (2 pi - 5.7) / 2.
    const double h = (2 * kPi - 5.7) / 2;
    EXPECT_NEAR(h, 0.2916, 1e-4);
    // A bulge is the tangent of a quarter of the arc's angle, negative when the arc runs
    // clockwise.
    EXPECT_NEAR(v[0].bulge, -std::tan(h / 4), 1e-9);
    EXPECT_NEAR(v[1].x, 10 * std::cos(h), 1e-9);
    EXPECT_NEAR(v[1].y, -10 * std::sin(h), 1e-9);
    int inner = 0;
    for (const V& p : v) {
        const double r = std::hypot(p.x, p.y);
        EXPECT_TRUE(std::fabs(r - 10) < 1e-9 || std::fabs(r - 9) < 1e-9) << r;
        inner += std::fabs(r - 9) < 1e-9 ? 1 : 0;
        EXPECT_LE(p.bulge, 0.0);
    }
    // Each tooth has two vertices on the inner radius 9.
    EXPECT_EQ(inner, 20);  // ten teeth
}

TEST_F(ToothOutlineSPop, CircleTooSmallForAToothStaysACircle)
{
    for (const char* mode : {"S", "C"}) {
        const AcDbObjectId circle = Add(new AcDbCircle(AcGePoint3d(5, 5, 0), AcGeVector3d::kZAxis, 1));
        Select({circle});
        Run(Usual(mode, "Y"));
        bool closed = false;
        // The circumference of 6.28 is shorter than one pitch. The result is two half circles of
        // bulge -1, tan of a quarter of pi, starting at the circle's rightmost point.
        kvtest::ExpectVertices(Made(0, &closed), {{6, 5, -1}, {4, 5, -1}}, 1e-9);
        EXPECT_TRUE(closed) << mode;
        // The erase flag applies even when the outline has no teeth.
        EXPECT_TRUE(Erased(circle)) << mode;
    }
}

// An arc seen from below: own angles 0 to pi/2 about (0,0,-1) run from world (-10,0) clockwise
// to (0,10). Pitch 5 gives pitch angle 0.5, three steps, end pieces (pi/2 - 1.5) / 2.
TEST_F(ToothOutlineSPop, ArcAboutMinusZTravelsFromItsWorldStart)
{
    Select({Add(new AcDbArc(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, -1), 10, 0, kPi / 2))});
    Run({Set(), Real(5), Real(1), Str("TEETH"), Str("N"), Str("1"), Str("S")});
    const double h = (kPi / 2 - 1.5) / 2;
    const double bh = -std::tan(h / 4), bp = -std::tan(0.5 / 4);
    std::vector<V> expected;
    auto add = [&](double r, double a, double b) { expected.push_back({r * std::cos(a), r * std::sin(a), b}); };
    // Angles count down from pi because the travel is clockwise. The right-hand side then faces
    // the centre, which puts the teeth on radius 9.
    add(10, kPi, bh);
    add(10, kPi - h, 0);
    add(9, kPi - h, bp), add(9, kPi - h - 0.5, 0), add(10, kPi - h - 0.5, bp);
    add(10, kPi - h - 1.0, 0);
    add(9, kPi - h - 1.0, bp), add(9, kPi - h - 1.5, 0), add(10, kPi - h - 1.5, bh);
    // An open element gets its own end point as the last vertex, with bulge 0.
    expected.push_back({0, 10, 0});
    kvtest::ExpectVertices(Made(0), expected, 1e-9);

    // Without teeth the arc itself: its own sweep, clockwise as seen from +Z.
    Select({Add(new AcDbArc(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, -1), 10, 0, kPi / 2))});
    // The arc is 15.7 long and the pitch 100, so no tooth fits.
    Run({Set(), Real(100), Real(1), Str("TEETH"), Str("N"), Str("1"), Str("S")});
    kvtest::ExpectVertices(Made(0), {{-10, 0, -std::tan(kPi / 8)}, {0, 10, 0}}, 1e-9);
    // The same shape about +Z, from (0,10) to (-10,0), counter-clockwise.
    Select({Add(new AcDbArc(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 10, kPi / 2, kPi))});
    Run({Set(), Real(100), Real(1), Str("TEETH"), Str("N"), Str("1"), Str("S")});
    kvtest::ExpectVertices(Made(0), {{0, 10, std::tan(kPi / 8)}, {-10, 0, 0}}, 1e-9);
}

TEST_F(ToothOutlineSPop, HalfArcAboutPlusZHasThreeTeethOutside)
{
    Select({Add(new AcDbArc(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 10, 0, kPi))});
    Run({Set(), Real(5), Real(1), Str("TEETH"), Str("N"), Str("1"), Str("S")});
    const std::vector<V> v = Made(0);
    // Six steps of 0.5 rad fit into pi and become five, which makes three teeth: start, twelve
    // corners and end.
    ASSERT_EQ(v.size(), 14u);
    int outer = 0;
    for (const V& p : v) outer += std::fabs(std::hypot(p.x, p.y) - 11) < 1e-9 ? 1 : 0;
    EXPECT_EQ(outer, 6);
    EXPECT_NEAR(v.back().x, -10, 1e-9);
    EXPECT_NEAR(v.back().y, 0, 1e-9);
}

// A square of side 40 with a vertex in the middle of each side, which gives eight segments of
// length 20. The part tests refer to the vertices by index: 2 is (40,0), 3 is (40,20), 5 is
// (20,40) and 7 is (0,20).
const std::vector<V> kOctagon = {{0, 0}, {20, 0}, {40, 0}, {40, 20}, {40, 40}, {20, 40}, {0, 40}, {0, 20}};

TEST_F(ToothOutlineSPop, ClosedPolylineTeethPointInwardEitherWay)
{
    for (bool reversed : {false, true}) {
        // Reversing the vertices swaps left and right of the travel, so the teeth stay inside only
        // if the side follows the orientation.
        Select({AddPolyline(reversed ? kvtest::Reversed(kOctagon) : kOctagon)});
        Run(Usual());
        bool closed = false;
        const std::vector<V> v = Made(0, &closed);
        EXPECT_TRUE(closed);
        // Each side of 20 fits two steps, reduced to one: a tooth from 5 to 15. Its four corners
        // and the segment's start make five vertices for each of eight segments.
        ASSERT_EQ(v.size(), 40u);
        int inside = 0;
        for (const V& p : v) {
            EXPECT_TRUE(p.x >= -1e-9 && p.x <= 40 + 1e-9 && p.y >= -1e-9 && p.y <= 40 + 1e-9)
                << p.x << "," << p.y << (reversed ? " clockwise" : " counter-clockwise");
            // The margin of 1 leaves out vertices on the outline itself and keeps the tooth tips,
            // which lie 2 inside. Two tips for each of eight teeth give 16.
            inside += (p.x > 1 && p.x < 39 && p.y > 1 && p.y < 39) ? 1 : 0;
        }
        EXPECT_EQ(inside, 16);
    }
}

struct PartCase {
    const char* name;
    // Whether the source polyline is closed. This decides if a stretch may run over the segment
    // from the last vertex to the first.
    bool closedSource;
    std::vector<Arg> args;
    std::string printed;
    std::vector<std::pair<double, double>> expected;  // empty: nothing drawn
    bool expectClosed;
};

std::vector<PartCase> PartCases()
{
    // Takes its list by value, so the third point is added to a copy.
    auto with3 = [](std::vector<Arg> a, double x, double y) {
        a.push_back(Pt(x, y));
        return a;
    };
    // Only the segment from vertex 2 to 3 gets a tooth; the other vertices are passed through
    // unchanged.
    const std::vector<std::pair<double, double>> segment23 = {{0, 0},   {20, 0},  {40, 0},  {40, 5},
                                                              {38, 5},  {38, 15}, {40, 15}, {40, 20},
                                                              {40, 40}, {20, 40}, {0, 40},  {0, 20}};
    // The stretch runs 5, 6, 7, 0, 1, 2 and crosses the start of the polyline. The outline is
    // therefore rotated to begin at vertex 3, right after the stretch, and its plain part comes
    // first.
    const std::vector<std::pair<double, double>> wrapped257 = {
        {40, 20}, {40, 40}, {20, 40}, {15, 40}, {15, 38}, {5, 38},  {5, 40}, {0, 40},  {0, 35}, {2, 35},
        {2, 25},  {0, 25},  {0, 20},  {0, 15},  {2, 15},  {2, 5},   {0, 5},  {0, 0},   {5, 0},  {5, 2},
        {15, 2},  {15, 0},  {20, 0},  {25, 0},  {25, 2},  {35, 2},  {35, 0}, {40, 0}};
    // Here the stretch is 3, 4, 5, 6, 7, 0, so the outline begins at vertex 1.
    const std::vector<std::pair<double, double>> wrapped035 = {
        {20, 0},  {40, 0},  {40, 20}, {40, 25}, {38, 25}, {38, 35}, {40, 35}, {40, 40}, {35, 40}, {35, 38},
        {25, 38}, {25, 40}, {20, 40}, {15, 40}, {15, 38}, {5, 38},  {5, 40},  {0, 40},  {0, 35},  {2, 35},
        {2, 25},  {0, 25},  {0, 20},  {0, 15},  {2, 15},  {2, 5},   {0, 5},   {0, 0}};
    // Neighbouring vertices name their segment by themselves, in either order. For vertices
    // further apart there are two ways round a closed polyline, and the third point picks one;
    // without it the call is refused.
    return {
        {"neighbours 2 and 3", true, Part(40, 0, 40, 20), "", segment23, true},
        {"neighbours given the other way", true, Part(40, 20, 40, 0), "", segment23, true},
        {"neighbours, 3-D points", true,
         {Set(), Real(10), Real(2), Str("TEETH"), Str("N"), Short(2), Str("S"), Pt3(40, 0, 0), Pt3(40, 20, 0)}, "",
         segment23, true},
        {"5 and 2 without a third", true, Part(20, 40, 40, 0), kPartError, {}, false},
        {"2 to 5 through 7", true, with3(Part(40, 0, 20, 40), 0, 20), "", wrapped257, true},
        {"0 to 3 through 5", true, with3(Part(0, 0, 40, 20), 20, 40), "", wrapped035, true},
        // The open polyline lacks the closing segment the wrapped stretch would run over.
        {"open, wrapped", false, with3(Part(40, 0, 20, 40), 0, 20), kPartError, {}, false},
        {"open, neighbours: teeth on the right", false, Part(40, 0, 40, 20), "",
         {{0, 0}, {20, 0}, {40, 0}, {40, 5}, {42, 5}, {42, 15}, {40, 15}, {40, 20}, {40, 40}, {20, 40}, {0, 40},
          {0, 20}},
         false},
    };
}

class ToothOutlinePart : public ToothOutlineSPop, public ::testing::WithParamInterface<PartCase> {};

TEST_P(ToothOutlinePart, StretchBetweenTwoVertices)
{
    const PartCase& c = GetParam();
    // A line first: its outline stays when the polyline's part points are refused.
    const AcDbObjectId line = AddLine(0, 100, 100, 100);
    Select({line, AddPolyline(kOctagon, c.closedSource)});
    EXPECT_EQ(Run(c.args), c.printed);
    if (c.expected.empty()) {
        ASSERT_EQ(made.size(), 1u);
        // The refusal concerns the polyline alone. The 22 vertices are those of the line selected
        // before it.
        EXPECT_EQ(Read(made[0]).size(), 22u);
        return;
    }
    ASSERT_EQ(made.size(), 2u);
    // Starts as the wrong answer, so the comparison below depends on Read having set it.
    bool closed = !c.expectClosed;
    // The line was selected first, so the polyline's outline is the second new entity.
    kvtest::ExpectVertices(Made(1, &closed), Flat(c.expected), 1e-9);
    EXPECT_EQ(closed, c.expectClosed);
}

INSTANTIATE_TEST_SUITE_P(Cases, ToothOutlinePart, ::testing::ValuesIn(PartCases()), [](const auto& info) {
    // GoogleTest accepts only letters, digits and underscores in a parameter name, so blanks,
    // commas and colons are replaced. The case names have to stay distinct after that.
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST_F(ToothOutlineSPop, PartFlagWithEqualPointsTeethTheWholePolyline)
{
    Select({AddPolyline(kOctagon)});
    // Equal points mark no stretch, so all eight segments get teeth and the count is that of a
    // whole outline.
    EXPECT_EQ(Run(Part(40, 0, 40, 0)), "");
    EXPECT_EQ(Made(0).size(), 40u);
    // Lines are always whole, whatever the part flag.
    Select({AddLine(0, 0, 100, 0)});
    Run(Part(40, 0, 40, 20));
    EXPECT_EQ(Made(0).size(), 22u);
}

TEST_F(ToothOutlineSPop, LayerEraseAndEntityName)
{
    struct Case {
        const char* layer;
        const char* erase;
        bool byName;
        bool erased;
    };
    // "y" and "yes" count in either case of letters, while "YE" and an empty text leave the source
    // in place. The last case names a layer the drawing does not have.
    const Case cases[] = {
        {"TEETH", "y", false, true},     {"TEETH", "YES", false, true}, {"TEETH", "yes", true, true},
        {"TEETH", "N", false, false},    {"TEETH", "", true, false},    {"TEETH", "YE", false, false},
        {"NO_SUCH_LAYER", "N", false, false},
    };
    AddLayer("SRC");
    for (const Case& c : cases) {
        auto* src = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(50, 0, 0));
        // A layer and a colour of its own let the check below tell inherited properties from those
        // of the target layer.
        src->setLayer("SRC");
        src->setColorIndex(3);
        const AcDbObjectId id = Add(src);
        Select({id});
        Run({c.byName ? Ent() : Set(), Real(10), Real(2), Str(c.layer), Str(c.erase), Str("1"), Str("S")});
        ASSERT_EQ(made.size(), 1u) << c.layer << " " << c.erase;
        EXPECT_EQ(Erased(id), c.erased) << c.erase;
        AcDbEntity* e = nullptr;
        ASSERT_EQ(acdbOpenObject(e, made[0], AcDb::kForRead), Acad::eOk);
        const bool known = std::string(c.layer) == "TEETH";
        // With an unknown layer the outline is still drawn, but takes layer and colour from its
        // source. With a known one it goes there with colour ByLayer.
        EXPECT_EQ(e->layerName(), known ? "TEETH" : "SRC");
        EXPECT_EQ(e->colorIndex(), known ? 256 : 3);
        e->close();
    }
}

TEST_F(ToothOutlineSPop, FailedAppendKeepsTheSource)
{
    const AcDbObjectId line = AddLine(0, 0, 100, 0);
    Select({line});
    // Makes the next append of an outline fail. Erasing is asked for, yet the source must survive,
    // because it may go only once its replacement is in the drawing.
    FailNextToothOutlineAppend();
    Run(Usual("S", "Y"));
    EXPECT_TRUE(made.empty());
    EXPECT_FALSE(Erased(line));
}

TEST_F(ToothOutlineSPop, ElementsOfTooManyStepsArePassedOver)
{
    const AcDbObjectId longLine = AddLine(0, 0, 1000, 0);
    const AcDbObjectId circle = Add(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 500));
    const AcDbObjectId pl = AddPolyline({{0, 0}, {200, 0}, {200, 200}});
    const AcDbObjectId shortLine = AddLine(0, 0, 1e-3, 0);
    Select({longLine, circle, pl, shortLine});
    // At pitch 1e-4 the long line would need 10 million steps, the circle about 31 million and
    // each drawn polyline side at least 2 million.
    Run({Set(), Real(1e-4), Real(1), Str("TEETH"), Str("Y"), Str("1"), Str("C")});
    // Only the short line fits: 10 steps.
    ASSERT_EQ(made.size(), 1u);
    // With erase set to "Y", the survival of these three also shows that an element passed over
    // keeps its source.
    EXPECT_FALSE(Erased(longLine));
    EXPECT_FALSE(Erased(circle));
    EXPECT_FALSE(Erased(pl));
    EXPECT_TRUE(Erased(shortLine));
}

TEST_F(ToothOutlineSPop, ArgumentsThatGiveTheUsageLine)
{
    // Comparisons with NaN are false, so a plain test for zero or less would let it through; these
    // values need a check of their own.
    const double inf = HUGE_VAL, nan = std::nan("");
    // The cases cut the list short, then put a wrong type in one place after another, and then
    // give a pitch that is zero, negative or not finite and a depth that is not finite.
    const std::vector<std::vector<Arg>> cases = {
        {},
        {Real(1)},
        {Set()},
        {Set(), Real(10)},
        {Set(), Str("10"), Real(2), Str("TEETH"), Str("N"), Str("1"), Str("S")},
        {Set(), Real(10), Real(2), Short(1), Str("N"), Str("1"), Str("S")},
        {Set(), Real(10), Real(2), Str("TEETH"), Short(0), Str("1"), Str("S")},
        {Set(), Real(10), Real(2), Str("TEETH"), Str("N"), Real(2), Str("S")},
        {Set(), Real(10), Real(2), Str("TEETH"), Str("N"), Str("1")},
        {Set(), Real(10), Real(2), Str("TEETH"), Str("N"), Str("1"), Short(1)},
        {Set(), Real(0), Real(2), Str("TEETH"), Str("N"), Str("1"), Str("S")},
        {Set(), Short(-5), Real(2), Str("TEETH"), Str("N"), Str("1"), Str("S")},
        {Set(), Real(inf), Real(2), Str("TEETH"), Str("N"), Str("1"), Str("S")},
        {Set(), Real(nan), Real(2), Str("TEETH"), Str("N"), Str("1"), Str("S")},
        {Set(), Real(10), Real(nan), Str("TEETH"), Str("N"), Str("1"), Str("S")},
        {Set(), Real(10), Real(-inf), Str("TEETH"), Str("N"), Str("1"), Str("S")},
        // Part mode needs both end vertices.
        {Set(), Real(10), Real(2), Str("TEETH"), Str("N"), Str("2"), Str("S")},
        {Set(), Real(10), Real(2), Str("TEETH"), Str("N"), Long(2), Str("S"), Pt(0, 0)},
        {Set(), Real(10), Real(2), Str("TEETH"), Str("N"), Str("2x"), Str("S"), Pt(0, 0), Real(3)},
    };
    // Selected once for all cases: the refused calls must leave the drawing alone, and the
    // accepted ones below do not erase the line.
    Select({AddLine(0, 0, 100, 0)});
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(Run(cases[i]), kUsage) << "case " << i;
        EXPECT_TRUE(made.empty()) << "case " << i;
    }
    // Integers are numbers; a part flag other than 2 needs no points; a third point of another
    // type is no third point.
    EXPECT_EQ(Run({Set(), Short(10), Long(2), Str("TEETH"), Str("N"), Short(1), Str("S")}), "");
    EXPECT_EQ(made.size(), 1u);
    EXPECT_EQ(Run({Set(), Real(10), Real(2), Str("TEETH"), Str("N"), Str("2"), Str("S"), Pt(0, 0), Pt(5, 0),
                   Str("x")}),
              "");
    EXPECT_EQ(made.size(), 1u);
}

TEST_F(ToothOutlineSPop, NothingToDo)
{
    Select({});
    // An empty set is a valid argument, so the call ends without the usage line.
    EXPECT_EQ(Run(Usual()), "");
    EXPECT_TRUE(made.empty());
    // A point is of no kind the outline knows.
    Select({Add(new AcDbPoint(AcGePoint3d(1, 1, 0)))});
    EXPECT_EQ(Run(Usual()), "");
    EXPECT_TRUE(made.empty());
}

}  // namespace
