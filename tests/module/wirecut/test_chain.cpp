// Chaining touching lines, arcs and open polylines into a contour, and the wire path on it:
// growth at both ends, arcs joined either way round, polylines joined in all four ways, pieces
// passed over, and what is erased when the path is or is not made.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/strict.h"
#include "wirecut/chain.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTol = 1e-9;

struct V {
    double x, y, bulge;
    double startWidth = 0.0, endWidth = 0.0;
};

std::string Describe(const std::vector<V>& verts)
{
    std::string s;
    for (const V& v : verts) {
        s += "(" + std::to_string(v.x) + "," + std::to_string(v.y) + " b" + std::to_string(v.bulge) + " w" +
             std::to_string(v.startWidth) + "/" + std::to_string(v.endWidth) + ") ";
    }
    return s;
}

void ExpectVertices(const std::vector<V>& actual, const std::vector<V>& expected, bool widths = false)
{
    ASSERT_EQ(actual.size(), expected.size()) << Describe(actual);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, kTol) << "vertex " << i << ": " << Describe(actual);
        EXPECT_NEAR(actual[i].y, expected[i].y, kTol) << "vertex " << i << ": " << Describe(actual);
        EXPECT_NEAR(actual[i].bulge, expected[i].bulge, kTol) << "vertex " << i << ": " << Describe(actual);
        if (widths) {
            EXPECT_DOUBLE_EQ(actual[i].startWidth, expected[i].startWidth) << "vertex " << i << ": " << Describe(actual);
            EXPECT_DOUBLE_EQ(actual[i].endWidth, expected[i].endWidth) << "vertex " << i << ": " << Describe(actual);
        }
    }
}

std::vector<V> Vertices(const AcDbPolyline* pl)
{
    std::vector<V> out;
    for (unsigned int i = 0; i < pl->numVerts(); ++i) {
        AcGePoint2d pt;
        V v{0, 0, 0};
        pl->getPointAt(i, pt);
        pl->getBulgeAt(i, v.bulge);
        pl->getWidthsAt(i, v.startWidth, v.endWidth);
        v.x = pt.x;
        v.y = pt.y;
        out.push_back(v);
    }
    return out;
}

AcGePoint3d P(double x, double y) { return AcGePoint3d(x, y, 0.0); }

// Plain settings: threading point on the cut-in point, 3 inside, counter-clockwise.
CWirePathParams Params(const AcGePoint3d& at, const char* erase, double direction = 1.0)
{
    CWirePathParams p;
    p.threadPoint = p.cutInPoint = at;
    p.leadLength = 3.0;
    p.oilHeight = 0.4;
    p.oilWidth = 1.2;
    p.entryFraction = 0.25;
    p.moveThreadPoint = "N";
    p.eraseFlag = erase;
    p.side = "I";
    p.shiftEntry = "N";
    p.direction = direction;
    p.arcLeadFlag = "Y";
    return p;
}

class ChainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cadhost::resetSession();
        cadhost::resetStrictFaults();
        db = acdbHostApplicationServices()->workingDatabase();
        ASSERT_NE(db, nullptr);
        sets = cadhost::liveSelectionSetCount();
        resbufs = cadhost::liveResbufCount();
    }

    void TearDown() override
    {
        delete chain;
        EXPECT_EQ(cadhost::openObjectCount(), 0);
        EXPECT_EQ(cadhost::liveSelectionSetCount(), sets);
        EXPECT_EQ(cadhost::liveResbufCount(), resbufs);
        EXPECT_EQ(cadhost::strictFaults(), 0) << cadhost::strictFaultLog();
        // The selections ran with a pick box of 0 and gave the user's value back.
        resbuf box{};
        EXPECT_EQ(acedGetVar("PICKBOX", &box), RTNORM);
        EXPECT_EQ(box.resval.rint, 3);
    }

    AcDbObjectId Add(AcDbEntity* entity) { return kvtest::AddToModelSpace(db, entity); }

    AcDbObjectId Line(double x1, double y1, double x2, double y2)
    {
        return Add(new AcDbLine(P(x1, y1), P(x2, y2)));
    }

    // Counter-clockwise about +Z from start to end angle (radians).
    AcDbObjectId Arc(double cx, double cy, double r, double start, double end)
    {
        return Add(new AcDbArc(P(cx, cy), r, start, end));
    }

    AcDbObjectId Polyline(const std::vector<V>& verts, bool closed = false)
    {
        auto* pl = new AcDbPolyline();
        for (const V& v : verts) {
            pl->addVertexAt(pl->numVerts(), AcGePoint2d(v.x, v.y), v.bulge, v.startWidth, v.endWidth);
        }
        pl->setClosed(closed);
        return Add(pl);
    }

    std::vector<V> Read(AcDbObjectId id)
    {
        AcDbPolyline* pl = nullptr;
        EXPECT_EQ(acdbOpenObject(pl, id, AcDb::kForRead), Acad::eOk);
        if (pl == nullptr) return {};
        std::vector<V> out = Vertices(pl);
        pl->close();
        return out;
    }

    // Ids of the live entities of the drawing, in database order.
    std::vector<AcDbObjectId> Live()
    {
        std::vector<AcDbObjectId> out;
        for (AcDbObjectId id : db->objectIds(false)) {
            AcDbEntity* entity = nullptr;
            if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk) continue;
            out.push_back(id);
            entity->close();
        }
        return out;
    }

    bool Link(AcDbObjectId start)
    {
        delete chain;
        chain = nullptr;
        return LinkEntitiesToPolyline(start, chain, used);
    }

    AcDbDatabase* db = nullptr;
    AcDbPolyline* chain = nullptr;  // the chain a test built, the test's to delete
    std::vector<AcDbObjectId> used;
    int sets = 0;
    long resbufs = 0;
};

// ---- the chain ---------------------------------------------------------------------------------

TEST_F(ChainTest, FourLinesOfASquareCloseOnTheirStart)
{
    struct Case {
        const char* name;
        bool reversed[4];
    };
    for (const Case& tc : {Case{"drawn round", {false, false, false, false}},
                           Case{"two drawn the other way", {false, true, false, true}}}) {
        SCOPED_TRACE(tc.name);
        cadhost::resetSession();
        db = acdbHostApplicationServices()->workingDatabase();
        const double pts[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
        std::vector<AcDbObjectId> lines;
        for (int i = 0; i < 4; ++i) {
            const double* a = pts[i];
            const double* b = pts[i + 1];
            lines.push_back(tc.reversed[i] ? Line(b[0], b[1], a[0], a[1]) : Line(a[0], a[1], b[0], b[1]));
        }
        used.clear();
        ASSERT_TRUE(Link(lines[0]));
        ExpectVertices(Vertices(chain), {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}});
        EXPECT_FALSE(chain->isClosed());
        EXPECT_EQ(used, lines);
    }
}

TEST_F(ChainTest, ArcsJoinEitherWayRound)
{
    // The right side is a half circle about (10,5): drawn from (10,0) up it bulges out; drawn
    // from (10,10) down to (10,0) counter-clockwise it bulges in, reaching the chain at its end.
    struct Case {
        const char* name;
        double start, end;  // angles of the arc about (10,5)
        double bulge;       // the chain's bulge from (10,0) to (10,10)
    };
    for (const Case& tc : {Case{"joined at its start", -kPi / 2, kPi / 2, 1.0},
                           Case{"joined at its end", kPi / 2, 3 * kPi / 2, -1.0}}) {
        SCOPED_TRACE(tc.name);
        cadhost::resetSession();
        db = acdbHostApplicationServices()->workingDatabase();
        const AcDbObjectId first = Line(0, 0, 10, 0);
        const AcDbObjectId arc = Arc(10, 5, 5, tc.start, tc.end);
        const AcDbObjectId top = Line(10, 10, 0, 10);
        const AcDbObjectId left = Line(0, 10, 0, 0);
        used.clear();
        ASSERT_TRUE(Link(first));
        ExpectVertices(Vertices(chain), {{0, 0, 0}, {10, 0, tc.bulge}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}});
        EXPECT_EQ(used, (std::vector<AcDbObjectId>{first, arc, top, left}));
    }
}

TEST_F(ChainTest, ArcsAtTheChainsStartGoInFrontWithTheirSense)
{
    // The start line runs from (10,0); nothing touches its end (20,0), so the half circle about
    // (10,5) joins at the start, drawn from (10,0) bulging right or from (10,10) bulging left.
    for (bool atArcStart : {true, false}) {
        SCOPED_TRACE(atArcStart);
        cadhost::resetSession();
        db = acdbHostApplicationServices()->workingDatabase();
        const AcDbObjectId first = Line(10, 0, 20, 0);
        const AcDbObjectId arc = atArcStart ? Arc(10, 5, 5, -kPi / 2, kPi / 2) : Arc(10, 5, 5, kPi / 2, 3 * kPi / 2);
        used.clear();
        ASSERT_TRUE(Link(first));
        // From (10,10) down to (10,0): clockwise round the right, counter-clockwise round the left.
        ExpectVertices(Vertices(chain), {{10, 10, atArcStart ? -1.0 : 1.0}, {10, 0, 0}, {20, 0, 0}});
        EXPECT_EQ(used, (std::vector<AcDbObjectId>{first, arc}));
    }
}

TEST_F(ChainTest, OpenVTwoLinesAndSingleLines)
{
    const AcDbObjectId a = Line(0, 0, 10, 0);
    const AcDbObjectId b = Line(10, 0, 5, 8);
    const AcDbObjectId lone = Line(50, 50, 60, 50);
    ASSERT_TRUE(Link(b));
    ExpectVertices(Vertices(chain), {{0, 0, 0}, {10, 0, 0}, {5, 8, 0}});
    EXPECT_EQ(used, (std::vector<AcDbObjectId>{b, a}));

    // A line with nothing touching: no chain, and the list stays as it was.
    const std::vector<AcDbObjectId> before = used;
    EXPECT_FALSE(Link(lone));
    EXPECT_EQ(chain, nullptr);
    EXPECT_EQ(used, before);
    // A start already used, or no line or arc.
    EXPECT_FALSE(Link(a));
    EXPECT_EQ(chain, nullptr);
    EXPECT_FALSE(Link(Polyline({{0, 20, 0}, {5, 20, 0}, {5, 25, 0}})));
    EXPECT_EQ(used, before);
}

TEST_F(ChainTest, LinesAlongTheChainAreNeverJoined)
{
    // Drawn before the square's sides, so the selections meet them first: a copy of the bottom
    // side the other way round and a shorter piece along it, both touching (10,0).
    const AcDbObjectId copy = Line(10, 0, 0, 0);
    const AcDbObjectId piece = Line(10, 0, 4, 0);
    const AcDbObjectId bottom = Line(0, 0, 10, 0);
    Line(10, 0, 10, 10);
    Line(10, 10, 0, 10);
    Line(0, 10, 0, 0);
    used.clear();
    ASSERT_TRUE(Link(bottom));
    ExpectVertices(Vertices(chain), {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}});
    EXPECT_EQ(used.size(), 4u);
    for (AcDbObjectId id : {copy, piece}) EXPECT_EQ(std::count(used.begin(), used.end(), id), 0);
}

struct PolylineJoin {
    const char* name;
    std::vector<V> w;          // the polyline, touching the start line (0,0)-(10,0)
    std::vector<V> expected;   // the chain
};

// A line, an arc and a coincident segment, whose start vertex is passed over; widths come
// along, swapped when the polyline is walked backward.
std::vector<PolylineJoin> PolylineJoins()
{
    const std::vector<V> atEnd = {{0, 0, 0}, {10, 0, 0.5, 1, 2}, {10, 5, 0.2, 3, 4}, {5, 8, 0}};
    const std::vector<V> atStart = {{5, 8, -0.2, 4, 3}, {0, 5, -0.5, 2, 1}, {0, 0, 0}, {10, 0, 0}};
    return {
        {"at the end, from its first vertex",
         {{10, 0, 0.5, 1, 2}, {10, 5, 0, 0.5, 0.5}, {10, 5, 0.2, 3, 4}, {5, 8, 0, 7, 7}}, atEnd},
        {"at the end, from its last vertex",
         {{5, 8, -0.2, 4, 3}, {10, 5, 0, 0.5, 0.5}, {10, 5, -0.5, 2, 1}, {10, 0, 0, 7, 7}}, atEnd},
        {"at the start, from its first vertex",
         {{0, 0, 0.5, 1, 2}, {0, 5, 0, 0.5, 0.5}, {0, 5, 0.2, 3, 4}, {5, 8, 0, 7, 7}}, atStart},
        {"at the start, from its last vertex",
         {{5, 8, -0.2, 4, 3}, {0, 5, 0, 0.5, 0.5}, {0, 5, -0.5, 2, 1}, {0, 0, 0, 7, 7}}, atStart},
    };
}

TEST_F(ChainTest, OpenPolylinesJoinInAllFourWays)
{
    for (const PolylineJoin& tc : PolylineJoins()) {
        SCOPED_TRACE(tc.name);
        cadhost::resetSession();
        db = acdbHostApplicationServices()->workingDatabase();
        const AcDbObjectId first = Line(0, 0, 10, 0);
        const AcDbObjectId w = Polyline(tc.w);
        used.clear();
        ASSERT_TRUE(Link(first));
        ExpectVertices(Vertices(chain), tc.expected, true);
        EXPECT_EQ(used, (std::vector<AcDbObjectId>{first, w}));
    }
}

TEST_F(ChainTest, ThreeEntitiesAtOneEnd)
{
    // At (10,0): an open polyline drawn first, a line crossing the point (touching no end), then
    // a line and an arc that end there. The first touching line or arc in set order wins.
    const AcDbObjectId first = Line(0, 0, 10, 0);
    const AcDbObjectId w = Polyline({{10, 0, 0}, {20, 0, 0}, {20, 5, 0}});
    Line(10, -5, 10, 5);
    const AcDbObjectId up = Line(10, 0, 10, 10);
    Arc(15, 0, 5, 0, kPi);
    used.clear();
    ASSERT_TRUE(Link(first));
    ExpectVertices(Vertices(chain), {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    EXPECT_EQ(used, (std::vector<AcDbObjectId>{first, up}));
    EXPECT_EQ(std::count(used.begin(), used.end(), w), 0);
}

TEST_F(ChainTest, PolylinesAreTakenOnlyWhenNoLineOrArcTouches)
{
    // A closed polyline is a contour of its own, a polyline of one point has nothing to join, the
    // crossing line touches no end; the open polyline is joined.
    const AcDbObjectId first = Line(0, 0, 10, 0);
    Polyline({{10, 0, 0}, {12, -2, 0}, {14, 0, 0}}, true);
    Polyline({{10, 0, 0}, {10, 0, 0}});  // no line or arc segment: nothing to join
    Line(10, -5, 10, 5);
    const AcDbObjectId w = Polyline({{10, 0, 0}, {20, 0, 0}, {20, 5, 0}});
    used.clear();
    ASSERT_TRUE(Link(first));
    ExpectVertices(Vertices(chain), {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {20, 5, 0}});
    EXPECT_EQ(used, (std::vector<AcDbObjectId>{first, w}));
}

TEST_F(ChainTest, ExtendAtAPointWithNothingElseThere)
{
    const AcDbObjectId a = Line(0, 0, 10, 0);
    AcDbPolyline probe;
    probe.addVertexAt(0, AcGePoint2d(0, 0));
    probe.addVertexAt(1, AcGePoint2d(10, 0));
    std::vector<AcDbObjectId> ids = {a};
    AcGePoint3d next(7, 7, 7);
    // Only the chain's own piece is there.
    EXPECT_FALSE(ExtendPolylineAtPoint(P(10, 0), &probe, next, ids));
    // A touching line that is already used.
    const AcDbObjectId b = Line(10, 0, 10, 10);
    ids.push_back(b);
    EXPECT_FALSE(ExtendPolylineAtPoint(P(10, 0), &probe, next, ids));
    EXPECT_EQ(next, AcGePoint3d(7, 7, 7));
    // An empty chain takes nothing.
    ids.pop_back();
    AcDbPolyline empty;
    EXPECT_FALSE(ExtendPolylineAtPoint(P(10, 0), &empty, next, ids));
    EXPECT_EQ(ids.size(), 1u);
    // And the line when it is free.
    EXPECT_TRUE(ExtendPolylineAtPoint(P(10, 0), &probe, next, ids));
    EXPECT_EQ(next, P(10, 10));
    EXPECT_EQ(ids.back(), b);
}

TEST_F(ChainTest, ArcBulgeFollowsTheArcFromStartToEnd)
{
    struct Case {
        const char* name;
        double start, end;
        AcGeVector3d normal;
        double bulge;
    };
    const AcGeVector3d up(0, 0, 1), down(0, 0, -1);
    const std::vector<Case> cases = {
        {"quarter", 0, kPi / 2, up, std::tan(kPi / 8)},
        {"half", 0, kPi, up, 1.0},
        {"seven eighths", kPi / 4, 2 * kPi, up, std::tan(7 * kPi / 16)},
        {"across zero", 350 * kPi / 180, 10 * kPi / 180, up, std::tan(5 * kPi / 180)},
        {"quarter seen from below", 0, kPi / 2, down, -std::tan(kPi / 8)},
        {"three quarters seen from below", 0, 3 * kPi / 2, down, -std::tan(3 * kPi / 8)},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        AcDbArc arc(P(3, 4), tc.normal, 2.0, tc.start, tc.end);
        const double b = GetArcBulge(&arc);
        EXPECT_NEAR(b, tc.bulge, kTol);
        // The bulge segment from the arc's start to its end runs through the arc's middle.
        AcGePoint3d s, e, mid;
        arc.getStartPoint(s);
        arc.getEndPoint(e);
        double p0 = 0, p1 = 0;
        arc.getStartParam(p0);
        arc.getEndParam(p1);
        arc.getPointAtParam((p0 + p1) / 2, mid);
        AcDbPolyline seg;
        seg.addVertexAt(0, AcGePoint2d(s.x, s.y), b);
        seg.addVertexAt(1, AcGePoint2d(e.x, e.y));
        AcGePoint3d closest;
        ASSERT_EQ(seg.getClosestPointTo(mid, closest), Acad::eOk);
        EXPECT_NEAR(closest.distanceTo(mid), 0.0, 1e-9);
    }
}

TEST_F(ChainTest, SelectionSetGuardFreesItsSet)
{
    ads_name ss = {0, 0};
    ASSERT_EQ(acedSSAdd(nullptr, nullptr, ss), RTNORM);
    const int live = cadhost::liveSelectionSetCount();
    {
        CSelSetGuard guard(ss);
    }
    EXPECT_EQ(cadhost::liveSelectionSetCount(), live - 1);
    EXPECT_FALSE(cadhost::isSelectionSet(ss));
    {
        CSelSetGuard none(nullptr);
        ads_name empty = {0, 0};
        CSelSetGuard zero(empty);
    }
    EXPECT_EQ(cadhost::liveSelectionSetCount(), live - 1);
}

// ---- the path on the chain ---------------------------------------------------------------------

class ChainPathTest : public ChainTest {
protected:
    std::vector<AcDbObjectId> Square()
    {
        return {Line(0, 0, 10, 0), Line(10, 0, 10, 10), Line(10, 10, 0, 10), Line(0, 10, 0, 0)};
    }
};

TEST_F(ChainPathTest, SquareOfLinesBecomesAPathWithoutADoubledVertex)
{
    struct Case {
        const char* erase;
        double direction;
        std::vector<V> path;
        const char* digit;
    };
    const std::vector<Case> cases = {
        {"Y", 1.0, {{5, 3, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}, {5, 0, 0}}, "1"},
        {"no", 0.0, {{5, 3, 0}, {5, 0, 0}, {0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {5, 0, 0}}, "0"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.erase);
        cadhost::resetSession();
        db = acdbHostApplicationServices()->workingDatabase();
        const std::vector<AcDbObjectId> lines = Square();
        const CWirePathParams params = Params(P(5, 0), tc.erase, tc.direction);
        AcDbObjectId path;
        BuildWirePathFromChain(lines[0], params, path);
        ASSERT_FALSE(path.isNull());
        ExpectVertices(Read(path), tc.path);
        int digit = -1;
        EXPECT_TRUE(ReadWirDirDigit(path, digit));
        EXPECT_EQ(digit, tc.digit[0] - '0');
        EXPECT_EQ(params.eraseFlag, tc.erase);
        // The temporary contour is gone; the lines go only on "Y".
        std::vector<AcDbObjectId> expected = tc.erase[0] == 'Y' ? std::vector<AcDbObjectId>{} : lines;
        expected.push_back(path);
        EXPECT_EQ(Live(), expected);
    }
}

TEST_F(ChainPathTest, LineArcLine)
{
    const AcDbObjectId bottom = Line(0, 0, 10, 0);
    Arc(10, 5, 5, -kPi / 2, kPi / 2);
    Line(10, 10, 0, 0);
    CWirePathParams params = Params(P(5, 0), "Y");
    params.leadLength = 1.0;
    AcDbObjectId path;
    BuildWirePathFromChain(bottom, params, path);
    ASSERT_FALSE(path.isNull());
    ExpectVertices(Read(path), {{5, 1, 0}, {5, 0, 0}, {10, 0, 1}, {10, 10, 0}, {0, 0, 0}, {5, 0, 0}});
    EXPECT_EQ(Live(), std::vector<AcDbObjectId>{path});
}

TEST_F(ChainPathTest, LineAndHalfCircleMakeATwoVertexContour)
{
    const AcDbObjectId line = Line(-5, 0, 5, 0);
    Arc(0, 0, 5, 0, kPi);
    CWirePathParams params = Params(P(0, 0), "Y");
    params.leadLength = 2.0;
    AcDbObjectId path;
    BuildWirePathFromChain(line, params, path);
    ASSERT_FALSE(path.isNull());
    ExpectVertices(Read(path), {{0, 2, 0}, {0, 0, 0}, {5, 0, 1}, {-5, 0, 0}, {0, 0, 0}});
    EXPECT_EQ(Live(), std::vector<AcDbObjectId>{path});
}

TEST_F(ChainPathTest, OpenVIsClosedIntoATriangle)
{
    const AcDbObjectId a = Line(0, 0, 10, 0);
    Line(10, 0, 5, 8);
    AcDbObjectId path;
    BuildWirePathFromChain(a, Params(P(5, 0), "N"), path);
    ASSERT_FALSE(path.isNull());
    ExpectVertices(Read(path), {{5, 3, 0}, {5, 0, 0}, {10, 0, 0}, {5, 8, 0}, {0, 0, 0}, {5, 0, 0}});
}

TEST_F(ChainPathTest, WhenNoPathResultsThePiecesStayAndTheChainGoes)
{
    struct Case {
        const char* name;
        CWirePathParams params;
        bool messageBox;
    };
    CWirePathParams corner = Params(P(0, 0), "Y");  // threading point on a corner
    CWirePathParams bad = Params(P(5, 0), "YES");
    bad.leadLength = std::numeric_limits<double>::quiet_NaN();
    for (const Case& tc : {Case{"start cut angle unknown", corner, true}, Case{"lead length unusable", bad, false}}) {
        SCOPED_TRACE(tc.name);
        cadhost::resetSession();
        db = acdbHostApplicationServices()->workingDatabase();
        const std::vector<AcDbObjectId> lines = Square();
        AcDbObjectId path;
        BuildWirePathFromChain(lines[0], tc.params, path);
        EXPECT_TRUE(path.isNull());
        EXPECT_EQ(cadhost::takePrinted().find("Can't calculate start cut angle") != std::string::npos, tc.messageBox);
        EXPECT_EQ(Live(), lines);
    }
}

TEST_F(ChainPathTest, NoChainMakesNothing)
{
    const AcDbObjectId lone = Line(0, 0, 10, 0);
    const AcDbObjectId circle = Add(new AcDbCircle(P(30, 0), AcGeVector3d(0, 0, 1), 5));
    for (AcDbObjectId id : {lone, circle, AcDbObjectId()}) {
        AcDbObjectId path;
        BuildWirePathFromChain(id, Params(P(5, 0), "Y"), path);
        EXPECT_TRUE(path.isNull());
        EXPECT_EQ(Live(), (std::vector<AcDbObjectId>{lone, circle}));
    }
}

}  // namespace
