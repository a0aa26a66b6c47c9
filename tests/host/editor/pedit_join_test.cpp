// PEDIT: turning a line or arc into a lightweight polyline (the question and its answers), and
// Join: append or prepend, reversal and bulge signs, passes, the end tolerance, closing, what is
// never joined, and refusals that change nothing.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "command_fixture.h"

namespace {
using kvtest::E;
using kvtest::Item;
using kvtest::P;
using kvtest::S;
using kvtest::SS;

constexpr double kPi = std::numbers::pi;
// A bulge is the tangent of a quarter of the arc's angle: a quarter turn gives tan(pi/8), about
// 0.4142, and a half turn gives tan(pi/4), which is 1.
const double kQuarter = std::tan(kPi / 8);   // bulge of a quarter turn

// Runs PEDIT through cmd with the answers a user would give and then looks at the outcome in one
// of two ways: vertices with expectVertices for the shape of a polyline, or the text of drawing()
// before and after for commands that must change nothing. A line or arc is replaced by a new
// object, found with lastEntity, while a polyline is edited in place and keeps its id.
class PeditTest : public kvtest::CommandFixture {
protected:
    struct Vertex {
        double x, y, z, bulge;
    };
    // The polyline's vertices in world coordinates, bulges as seen from +Z.
    static std::vector<Vertex> vertices(AcDbObjectId id, bool* closed = nullptr) {
        std::vector<Vertex> out;
        AcDbPolyline* pl = nullptr;
        EXPECT_EQ(acdbOpenObject(pl, id, AcDb::kForRead), Acad::eOk);
        if (pl == nullptr) return out;
        // A polyline about -Z stores its bulges as seen from below, where counter-clockwise looks
        // clockwise from above, so the sign turns: a stored -0.4142 is reported as 0.4142.
        const double sign = pl->normal().z < 0 ? -1 : 1;
        for (unsigned i = 0; i < pl->numVerts(); ++i) {
            AcGePoint3d p;
            double b = 0;
            pl->getPointAt(i, p);
            pl->getBulgeAt(i, b);
            out.push_back({p.x, p.y, p.z, sign * b});
        }
        if (closed) *closed = pl->isClosed();
        pl->close();
        return out;
    }

    static void expectVertices(const std::vector<Vertex>& got, const std::vector<Vertex>& want) {
        // Stops here when the counts differ, so the loop cannot read past the end of the shorter
        // list.
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE("vertex " + std::to_string(i));
            EXPECT_NEAR(got[i].x, want[i].x, 1e-9);
            EXPECT_NEAR(got[i].y, want[i].y, 1e-9);
            EXPECT_NEAR(got[i].z, want[i].z, 1e-9);
            EXPECT_NEAR(got[i].bulge, want[i].bulge, 1e-9);
        }
    }
};

// ---------------------------------------------------------------------------------------------
// Turning a line or an arc into a polyline

TEST_F(PeditTest, ALineOrArcBecomesAPolylineOfTheSameGeometryAndProperties) {
    addLayer("PARTS");
    struct Case {
        const char* what;
        int shape;   // 0 line, 1 arc counter-clockwise, 2 arc about -Z, 3 elevated arc
        const char* answer;
        std::vector<Vertex> want;
    };
    // With normal -Z the arc's own x axis points along world -X, so angle 0 at radius 5 is (-5, 0)
    // and angle pi/2 is still (0, 5). From above that runs clockwise, hence the negative bulge.
    // The last vertex has bulge 0 because no segment starts there in an open polyline.
    const Case cases[] = {
        {"a line, Enter", 0, "", {{1, 2, 0, 0}, {4, 6, 0, 0}}},
        {"a line, Y", 0, "Y", {{1, 2, 0, 0}, {4, 6, 0, 0}}},
        {"a line, yes", 0, "yes", {{1, 2, 0, 0}, {4, 6, 0, 0}}},
        {"an arc, _Y", 1, "_Y", {{5, 0, 0, kQuarter}, {0, 5, 0, 0}}},
        {"an arc about -Z runs clockwise", 2, "", {{-5, 0, 0, -kQuarter}, {0, 5, 0, 0}}},
        {"an elevated arc", 3, "y", {{15, 10, 7, kQuarter}, {10, 15, 7, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AcDbEntity* made = nullptr;
        if (c.shape == 0) made = new AcDbLine(AcGePoint3d(1, 2, 0), AcGePoint3d(4, 6, 0));
        else if (c.shape == 3) made = new AcDbArc(AcGePoint3d(10, 10, 7), 5, 0, kPi / 2);
        else made = new AcDbArc(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, c.shape == 2 ? -1 : 1), 5, 0, kPi / 2);
        // Values other than the defaults, so a property that is not carried over shows up in the
        // checks below.
        made->setColorIndex(3);
        made->setLinetypeScale(2.5);
        if (auto* line = AcDbLine::cast(made)) line->setThickness(1.5);
        const AcDbObjectId source = add(made, "PARTS");
        ASSERT_EQ(cmd({S("PEDIT"), E(source), S(c.answer), S("")}), RTNORM);
        EXPECT_TRUE(source.isErased());
        const AcDbObjectId pl = lastEntity();
        // Starts as true so that the check below passes only if vertices has really read an open
        // polyline.
        bool closed = true;
        expectVertices(vertices(pl, &closed), c.want);
        EXPECT_FALSE(closed);
        AcDbPolyline* p = nullptr;
        ASSERT_EQ(acdbOpenObject(p, pl, AcDb::kForRead), Acad::eOk);
        EXPECT_EQ(p->layerName(), "PARTS");
        EXPECT_EQ(p->colorIndex(), 3);
        EXPECT_EQ(p->linetypeScale(), 2.5);
        EXPECT_EQ(p->thickness(), c.shape == 0 ? 1.5 : 0.0);
        p->close();
    }
}

// The cases share one set of objects, which works because each case must leave the drawing exactly
// as it was, the accepted No included.
TEST_F(PeditTest, NoLeavesTheObjectAndOtherObjectsOrAnswersAreRefused) {
    const AcDbObjectId line = addLine(0, 0, 10, 0);
    const AcDbObjectId tilted = add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 0, 1)));
    const AcDbObjectId circle = addCircle(0, 0, 3);
    const AcDbObjectId whole = addArc(0, 0, 2, 1.0, 1.0);   // equal angles: a whole turn
    const AcDbObjectId upright = add(new AcDbArc(AcGePoint3d(0, 0, 0), AcGeVector3d(1, 0, 0), 2, 0, 1));
    AcGePoint3dArray corners;
    corners.append(AcGePoint3d(0, 0, 0));
    corners.append(AcGePoint3d(5, 5, 0));
    const AcDbObjectId oldStyle = add(new AcDb2dPolyline(AcDb::k2dSimplePoly, corners));
    struct Case {
        const char* what;
        std::vector<Item> items;
        int answer;
    };
    // In the last two cases the question has already been answered with Y when a later answer is
    // refused. The drawing must still hold the line, so the turning may not survive a command that
    // fails.
    const Case cases[] = {
        {"N", {S("PEDIT"), E(line), S("N")}, RTNORM},
        {"no", {S("PEDIT"), E(line), S("no"), S("")}, RTNORM},
        {"another answer", {S("PEDIT"), E(line), S("maybe"), S("")}, RTERROR},
        {"a line not parallel to XY", {S("PEDIT"), E(tilted), S("Y"), S("")}, RTERROR},
        {"a circle", {S("PEDIT"), E(circle), S("Y"), S("")}, RTERROR},
        {"an arc of a whole turn", {S("PEDIT"), E(whole), S("Y"), S("")}, RTERROR},
        {"an arc seen edge-on", {S("PEDIT"), E(upright), S("Y"), S("")}, RTERROR},
        {"an old-style polyline", {S("PEDIT"), E(oldStyle), S("")}, RTERROR},
        {"no object", {S("PEDIT"), S("")}, RTERROR},
        {"a point with nothing", {S("PEDIT"), S("500,500"), S("")}, RTERROR},
        {"an option not offered", {S("PEDIT"), E(line), S("Y"), S("W"), S("2"), S("")}, RTERROR},
        {"a bad selection after J", {S("PEDIT"), E(line), S("Y"), S("J"), S("nonsense"), S(""), S("")}, RTERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = drawing();
        EXPECT_EQ(cmd(c.items), c.answer);
        EXPECT_EQ(drawing(), before);
    }
    cadhost::takePrinted();
}

TEST_F(PeditTest, TheQuestionIsEchoedWhileCmdechoIsOn) {
    const AcDbObjectId a = addLine(0, 0, 10, 0);
    addLine(10, 0, 10, 10);
    setShort("CMDECHO", 1);
    // ALL also takes in the object being edited, which must not count: only the second line is
    // added, hence 1 segment in the message.
    ASSERT_EQ(cmd({S("PEDIT"), E(a), S("y"), S("J"), S("ALL"), S(""), S("")}), RTNORM);
    const std::string printed = cadhost::takePrinted();
    EXPECT_NE(printed.find("\nObject selected is not a polyline. Do you want to turn it into one? <Y> y\n"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("\n1 segment added to polyline\n"), std::string::npos) << printed;
    setShort("CMDECHO", 0);
    cadhost::takePrinted();
    const AcDbObjectId b = addLine(50, 0, 60, 0);
    ASSERT_EQ(cmd({S("PEDIT"), E(b), S(""), S("J"), S("ALL"), S(""), S("")}), RTNORM);
    EXPECT_EQ(cadhost::takePrinted(), "");
}

// ---------------------------------------------------------------------------------------------
// Join

// A shape of a case: a line, an arc (centre, radius, angles, normal z) or a polyline.
struct Shape {
    enum Kind { Line, Arc, Poly, Circle } kind;
    std::vector<double> v;   // line x1 y1 x2 y2 [z]; arc cx cy r a0 a1 [nz]; poly x y bulge ...
    bool closed = false;
};
Shape line(double x1, double y1, double x2, double y2, double z = 0) { return {Shape::Line, {x1, y1, x2, y2, z}}; }
// The angles are measured in the arc's own axes: with nz -1 angle 0 points to world -X, so centre
// (15, 0) and radius 5 put the start at (10, 0).
Shape arc(double cx, double cy, double r, double a0, double a1, double nz = 1) {
    return {Shape::Arc, {cx, cy, r, a0, a1, nz}};
}
Shape poly(std::vector<double> v, bool closed = false) { return {Shape::Poly, std::move(v), closed}; }
Shape circle(double cx, double cy, double r) { return {Shape::Circle, {cx, cy, r}}; }

// One row of the join table. Shapes are named by their index in shapes, in order and joined alike,
// and the wanted vertices have no z because the results lie at height 0.
struct JoinCase {
    const char* what;
    std::vector<Shape> shapes;   // shape 0 is the one PEDIT edits
    // The order decides how many passes are needed. In the chain case the polyline ends at x 1 and
    // the set offers 3-4, 2-3, 1-2: the first pass can add only the last piece, the second adds
    // 2-3 and the third 3-4.
    std::vector<int> order;      // the selection, in set order
    // Each bulge belongs to the segment that starts at its vertex. Reversing a piece therefore
    // moves the bulge to the other end of its segment and turns its sign: 0.5 from (20, 0) to (15,
    // 5) becomes -0.5 at (15, 5).
    std::vector<double> want;    // x y bulge of each vertex of the result
    // When the ends meet, the polyline is closed and vertex 0 is not listed again: the square ends
    // back at (10, 10), where it starts, and keeps four vertices.
    bool closed;
    std::vector<int> joined;     // shapes erased by the join
};

class JoinRules : public PeditTest, public ::testing::WithParamInterface<JoinCase> {
protected:
    AcDbObjectId make(const Shape& s) {
        const std::vector<double>& v = s.v;
        switch (s.kind) {
        case Shape::Line: return add(new AcDbLine(AcGePoint3d(v[0], v[1], v[4]), AcGePoint3d(v[2], v[3], v[4])));
        case Shape::Arc: return addArc(v[0], v[1], v[2], v[3], v[4], v[5]);
        case Shape::Circle: return addCircle(v[0], v[1], v[2]);
        case Shape::Poly: {
            std::vector<V> verts;
            // Three numbers make a vertex. Writing the test as i + 2 < size keeps it right for an
            // empty list, where size - 2 would wrap round.
            for (std::size_t i = 0; i + 2 < v.size(); i += 3) verts.push_back({v[i], v[i + 1], v[i + 2]});
            return addPolyline(verts, s.closed);
        }
        }
        return {};
    }
};

TEST_P(JoinRules, JoinsAsTheRulesSay) {
    const JoinCase& c = GetParam();
    std::vector<AcDbObjectId> ids;
    for (const Shape& s : c.shapes) ids.push_back(make(s));
    std::vector<AcDbObjectId> selection;
    for (int i : c.order) selection.push_back(ids[static_cast<std::size_t>(i)]);
    ads_name ss;
    setOf(selection, ss);
    std::vector<Item> items = {S("pedit"), E(ids[0])};
    // The question comes only for an object that is not yet a polyline, so for a polyline an extra
    // y would be taken as an option.
    if (c.shapes[0].kind != Shape::Poly) items.push_back(S("y"));
    // The first empty answer ends the selection, the second ends the command.
    items.insert(items.end(), {S("j"), SS(ss), S(""), S("")});
    ASSERT_EQ(cmd(items), RTNORM);
    acedSSFree(ss);
    const AcDbObjectId result = c.shapes[0].kind == Shape::Poly ? ids[0] : lastEntity();
    bool closed = false;
    std::vector<Vertex> want;
    for (std::size_t i = 0; i + 2 < c.want.size(); i += 3) want.push_back({c.want[i], c.want[i + 1], 0, c.want[i + 2]});
    expectVertices(vertices(result, &closed), want);
    EXPECT_EQ(closed, c.closed);
    // Shape 0 is left out because it is erased by the turning and not by the join; it has its own
    // check after the loop.
    for (std::size_t i = 1; i < ids.size(); ++i) {
        const bool joined = std::find(c.joined.begin(), c.joined.end(), static_cast<int>(i)) != c.joined.end();
        EXPECT_EQ(ids[i].isErased(), joined) << "shape " << i;
    }
    EXPECT_EQ(ids[0].isErased(), c.shapes[0].kind != Shape::Poly);
}

const double b90 = std::tan(kPi / 8);
// The tolerance cases fix its bounds: gaps of 5e-11 at x 10 and 5e-7 at 1e6 are joined, 2e-10 and
// 2e-6 are not. The joined vertex keeps the polyline's own end, 1e6 and not 1e6 + 5e-7, which the
// 1e-9 comparison would notice. The signs of the bulges follow from direction: the arc about (10,
// -5) runs from (15, -5) up to (10, 0), meets the line with its end and is walked backwards, so
// its bulge is -0.4142. Two half circles have bulge 1 each.
INSTANTIATE_TEST_SUITE_P(
    Pedit, JoinRules,
    ::testing::Values(
        JoinCase{"a line starting on the end is appended", {line(0, 0, 10, 0), line(10, 0, 10, 5)}, {0, 1},
                 {0, 0, 0, 10, 0, 0, 10, 5, 0}, false, {1}},
        JoinCase{"a line ending on the end is appended reversed", {line(0, 0, 10, 0), line(10, 5, 10, 0)}, {1},
                 {0, 0, 0, 10, 0, 0, 10, 5, 0}, false, {1}},
        JoinCase{"a line ending on the start is prepended", {line(0, 0, 10, 0), line(-5, 0, 0, 0)}, {1},
                 {-5, 0, 0, 0, 0, 0, 10, 0, 0}, false, {1}},
        JoinCase{"a line starting on the start is prepended reversed", {line(0, 0, 10, 0), line(0, 0, 0, -5)}, {1},
                 {0, -5, 0, 0, 0, 0, 10, 0, 0}, false, {1}},
        JoinCase{"the end is tried before the start, and meeting ends close",
                 {poly({0, 0, 0, 10, 0, 0, 10, 10, 0}), line(10, 10, 0, 0)}, {1},
                 {0, 0, 0, 10, 0, 0, 10, 10, 0}, true, {1}},
        JoinCase{"an arc appended forwards keeps a positive bulge",
                 {line(0, 0, 10, 0), arc(10, 5, 5, -kPi / 2, 0)}, {1},
                 {0, 0, 0, 10, 0, b90, 15, 5, 0}, false, {1}},
        JoinCase{"an arc appended backwards turns its bulge negative",
                 {line(0, 0, 10, 0), arc(10, -5, 5, 0, kPi / 2)}, {1},
                 {0, 0, 0, 10, 0, -b90, 15, -5, 0}, false, {1}},
        JoinCase{"an arc about -Z is clockwise", {line(0, 0, 10, 0), arc(15, 0, 5, 0, kPi / 2, -1)}, {1},
                 {0, 0, 0, 10, 0, -b90, 15, 5, 0}, false, {1}},
        JoinCase{"an arc prepended forwards", {line(0, 0, 10, 0), arc(0, 5, 5, kPi, 3 * kPi / 2)}, {1},
                 {-5, 5, b90, 0, 0, 0, 10, 0, 0}, false, {1}},
        JoinCase{"a polyline reversed: bulges shift and turn",
                 {line(0, 0, 10, 0), poly({20, 0, 0.5, 15, 5, -0.25, 10, 0, 0})}, {1},
                 {0, 0, 0, 10, 0, 0.25, 15, 5, -0.5, 20, 0, 0}, false, {1}},
        JoinCase{"a chain in reverse order takes several passes",
                 {line(0, 0, 1, 0), line(3, 0, 4, 0), line(2, 0, 3, 0), line(1, 0, 2, 0)}, {1, 2, 3},
                 {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0}, false, {1, 2, 3}},
        JoinCase{"a piece apart stays", {line(0, 0, 10, 0), line(10.001, 0, 20, 0)}, {1}, {0, 0, 0, 10, 0, 0}, false,
                 {}},
        JoinCase{"a square closes without repeating vertex 0",
                 {line(0, 0, 10, 0), line(10, 0, 10, 10), line(0, 10, 10, 10), line(0, 0, 0, 10)}, {3, 2, 1},
                 {10, 10, 0, 0, 10, 0, 0, 0, 0, 10, 0, 0}, true, {1, 2, 3}},
        JoinCase{"two arcs make a closed circle", {arc(0, 0, 1, 0, kPi), arc(0, 0, 1, kPi, 0)}, {1},
                 {1, 0, 1, -1, 0, 1}, true, {1}},
        JoinCase{"the join stops once closed",
                 {line(0, 0, 10, 0), line(10, 0, 10, 10), line(10, 10, 0, 0), line(0, 0, -5, 0)}, {1, 2, 3},
                 {0, 0, 0, 10, 0, 0, 10, 10, 0}, true, {1, 2}},
        JoinCase{"within 1e-10", {line(0, 0, 10, 0), line(10 + 5e-11, 0, 20, 0)}, {1},
                 {0, 0, 0, 10, 0, 0, 20, 0, 0}, false, {1}},
        JoinCase{"beyond 1e-10", {line(0, 0, 10, 0), line(10 + 2e-10, 0, 20, 0)}, {1}, {0, 0, 0, 10, 0, 0}, false, {}},
        JoinCase{"far out the tolerance grows", {line(0, 1e6, 1e6, 1e6), line(1e6 + 5e-7, 1e6, 2e6, 1e6)}, {1},
                 {0, 1e6, 0, 1e6, 1e6, 0, 2e6, 1e6, 0}, false, {1}},
        JoinCase{"far out but beyond it", {line(0, 1e6, 1e6, 1e6), line(1e6 + 2e-6, 1e6, 2e6, 1e6)}, {1},
                 {0, 1e6, 0, 1e6, 1e6, 0}, false, {}},
        JoinCase{"a closed polyline joins nothing",
                 {poly({0, 0, 0, 10, 0, 0, 10, 10, 0}, true), line(10, 10, 20, 20)}, {1},
                 {0, 0, 0, 10, 0, 0, 10, 10, 0}, true, {}},
        JoinCase{"closed polylines and circles are never joined",
                 {line(0, 0, 10, 0), poly({10, 0, 0, 20, 0, 0, 20, 5, 0}, true), circle(11, 0, 1)}, {1, 2},
                 {0, 0, 0, 10, 0, 0}, false, {}},
        JoinCase{"a piece at another height stays", {line(0, 0, 10, 0), line(10, 0, 20, 0, 1)}, {1},
                 {0, 0, 0, 10, 0, 0}, false, {}},
        JoinCase{"the polyline itself in the set is passed over",
                 {poly({0, 0, 0, 10, 0, 0}), line(10, 0, 10, 3)}, {0, 1},
                 {0, 0, 0, 10, 0, 0, 10, 3, 0}, false, {1}}),
    [](const ::testing::TestParamInfo<JoinCase>& info) {
        // Test names may hold only letters, digits and underscores and must differ from each
        // other, so "within 1e-10" becomes within_1e_10. Two cases that differ only in punctuation
        // would clash.
        std::string n;
        for (const char* p = info.param.what; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    });

// Each piece touches an end of the target, the old-style polyline and the erased line at (10, 0)
// and the spline at (0, 0), so only its kind or its being erased can keep it out.
TEST_F(PeditTest, OldStylePolylinesSplinesAndErasedPiecesAreNeverJoined) {
    const AcDbObjectId target = addPolyline({{0, 0, 0}, {10, 0, 0}});
    AcGePoint3dArray corners;
    corners.append(AcGePoint3d(10, 0, 0));
    corners.append(AcGePoint3d(20, 0, 0));
    const AcDbObjectId oldStyle = add(new AcDb2dPolyline(AcDb::k2dSimplePoly, corners));
    AcGePoint3dArray fit;
    fit.append(AcGePoint3d(0, 0, 0));
    fit.append(AcGePoint3d(-5, 5, 0));
    fit.append(AcGePoint3d(-10, 0, 0));
    const AcDbObjectId spline = add(new AcDbSpline(fit));
    const AcDbObjectId gone = addLine(10, 0, 10, 10);
    ads_name ss;
    setOf({oldStyle, spline, gone}, ss);
    AcDbEntity* e = nullptr;
    // Erased only after the set was made, so the set still names an object that is gone when Join
    // reads it.
    ASSERT_EQ(acdbOpenAcDbEntity(e, gone, AcDb::kForWrite), Acad::eOk);
    e->erase();
    e->close();
    const std::string before = drawing();
    ASSERT_EQ(cmd({S("PEDIT"), E(target), S("J"), SS(ss), S(""), S("")}), RTNORM);
    acedSSFree(ss);
    EXPECT_EQ(drawing(), before);
}

// Seen along -Z, world x is negated: the arc's end (15, 5) is (-15, 5) in the polyline's
// coordinates and its bulge there is -0.4142. Join has to convert both, and vertices turns them
// back for the comparison.
TEST_F(PeditTest, APolylineAboutMinusZJoinsInItsOwnCoordinates) {
    auto* pl = new AcDbPolyline;
    pl->setNormal(AcGeVector3d(0, 0, -1));
    pl->setElevation(-2);   // world z 2
    pl->addVertexAt(0, AcGePoint2d(0, 0));
    pl->addVertexAt(1, AcGePoint2d(-10, 0));   // world (10, 0)
    const AcDbObjectId target = add(pl);
    const AcDbObjectId piece = add(new AcDbArc(AcGePoint3d(10, 5, 2), 5, -kPi / 2, 0));
    ASSERT_EQ(cmd({S("PEDIT"), E(target), S("J"), E(piece), S(""), S("")}), RTNORM);
    EXPECT_TRUE(piece.isErased());
    expectVertices(vertices(target), {{0, 0, 2, 0}, {10, 0, 2, b90}, {15, 5, 2, 0}});
}

TEST_F(PeditTest, SeveralJoinsInOneCommandAndTheLinkingList) {
    const AcDbObjectId first = addLine(0, 0, 10, 0);
    const AcDbObjectId second = addLine(10, 0, 20, 0);
    const AcDbObjectId third = addLine(20, 0, 30, 0);
    ads_name work;
    setOf({first, second}, work);
    // As the linking worker passes it: "pedit", entity, "y", "j", work set, "", "".
    ASSERT_EQ(acedCommand(RTSTR, "pedit", RTENAME, work, RTNONE), RTERROR);   // a set is no single object
    ads_name firstName, thirdName;
    name(first, firstName);
    name(third, thirdName);
    // One J with the work set and another with a single entity: after the Enter that ends a
    // selection PEDIT asks for an option again, and the polyline has grown to (20, 0), where the
    // third line starts.
    ASSERT_EQ(acedCommand(RTSTR, "pedit", RTENAME, firstName, RTSTR, "y", RTSTR, "j", RTPICKS, work, RTSTR, "",
                          RTSTR, "J", RTENAME, thirdName, RTSTR, "", RTSTR, "", RTNONE),
              RTNORM);
    acedSSFree(work);
    const AcDbObjectId pl = lastEntity();
    EXPECT_TRUE(first.isErased());
    EXPECT_TRUE(second.isErased());
    EXPECT_TRUE(third.isErased());
    expectVertices(vertices(pl), {{0, 0, 0, 0}, {10, 0, 0, 0}, {20, 0, 0, 0}, {30, 0, 0, 0}});
    // The new polyline is the last entity for "L" too.
    ASSERT_EQ(cmd({S("CHANGE"), S("L"), S(""), S("P"), S("LA"), S("0"), S("")}), RTNORM);
    ads_name s;
    ASSERT_EQ(acedSSGet("L", nullptr, nullptr, nullptr, s), RTNORM);
    EXPECT_EQ(members(s), std::vector<AcDbObjectId>{pl});
    acedSSFree(s);
    cadhost::takePrinted();
}

TEST_F(PeditTest, AnOpenPieceIsRefusedBeforeTheLineIsTurned) {
    const AcDbObjectId a = addLine(0, 0, 10, 0);
    const AcDbObjectId b = addLine(10, 0, 20, 0);
    AcDbEntity* held = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(held, b, AcDb::kForRead), Acad::eOk);
    const std::string before = drawing();
    // The refusal has to leave the line a line: had it been turned, the comparison with before
    // would show the polyline.
    EXPECT_EQ(cmd({S("PEDIT"), E(a), S("Y"), S("J"), E(b), S(""), S("")}), RTERROR);
    held->close();
    EXPECT_EQ(drawing(), before);
    EXPECT_NE(cadhost::takePrinted().find("PEDIT: object " + b.handle().toString() + " is open."), std::string::npos);
    // The only fault is the test's own open object at the end of the call, no refused open.
    EXPECT_EQ(cadhost::strictFaultLog(), "command PEDIT: AcDbLine " + b.handle().toString() + " left open for read\n");
    // TearDown expects no faults, so the one that is wanted here is cleared once its text has been
    // checked.
    cadhost::resetStrictFaults();
}
}  // namespace
