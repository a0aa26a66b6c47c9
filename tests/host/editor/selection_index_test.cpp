// Selection by area through the spatial index: the same answers, in the same order, as testing
// every entity of the drawing, on random drawings and after each kind of change the index has
// to follow (moves before and after the close, changes without an open, erase and unerase,
// vertices, block definitions, entities appended after the index was made).
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "database/spatial_index.h"
#include "editor_fixture.h"

namespace {

using Ids = std::vector<AcDbObjectId>;
using Points = std::vector<std::pair<double, double>>;

// mt19937's sequence is fixed by the standard, so the drawings are the same everywhere.
class Numbers {
public:
    explicit Numbers(unsigned seed) : mGen(seed) {}
    // The raw value lies in 0 to 2^32 - 1, so dividing by 2^32 gives lo up to but not including
    // hi; 2^31 gives the middle. The library's distributions would not do, because the standard
    // leaves their results open.
    double in(double lo, double hi) { return lo + (hi - lo) * (static_cast<double>(mGen()) / 4294967296.0); }
    // Gives 0 to n - 1; n must be above zero, since it is the divisor.
    int below(int n) { return static_cast<int>(mGen() % static_cast<unsigned>(n)); }

private:
    std::mt19937 mGen;
};

// Builds the list one node at a time because the number of points is known only at run time. tail
// is the link where the next node goes, so the points keep their order. No points give null; the
// caller frees the list with acutRelRb.
resbuf* pointList(const Points& pts) {
    resbuf* head = nullptr;
    resbuf** tail = &head;
    for (auto [x, y] : pts) {
        const ads_point p = {x, y, 0};
        *tail = acutBuildList(RTPOINT, p, 0);
        tail = &(*tail)->rbnext;
    }
    return head;
}

// half is half the side: square(0.5, 0, 2) reaches from -1.5 to 2.5 in x and from -2 to 2 in y.
Points square(double x, double y, double half) {
    return {{x - half, y - half}, {x + half, y - half}, {x + half, y + half}, {x - half, y + half}};
}

// Adds to the editor fixture selections that return plain id lists, and the changes the index has
// to notice. The walk over every entity serves as the reference: expectAsWalked runs one selection
// with the index on and again with it off and wants the same ids in the same order. The helpers
// free what they allocate, which the base TearDown checks.
class IndexTest : public EditorTest {
protected:
    void TearDown() override {
        // Switched on again before the base checks, so a test that ended while walking does not
        // leave later tests without the index.
        cadhost::setAreaSelectionIndexed(true);
        EditorTest::TearDown();
    }

    // What acedSSGet selects, the set freed again; empty when nothing is selected.
    Ids select(const char* mode, const void* p1, const void* p2) {
        ads_name ss = {0, 0};
        if (acedSSGet(mode, p1, p2, nullptr, ss) != RTNORM) return {};
        Ids ids = members(ss);
        acedSSFree(ss);
        return ids;
    }
    Ids selectPolygon(const char* mode, const Points& pts) {
        resbuf* list = pointList(pts);
        Ids ids = select(mode, list, nullptr);
        acutRelRb(list);
        return ids;
    }
    // The user's pick at a point, answered as typed.
    Ids pickAt(double x, double y) {
        // The point, then an Enter to end the selection. to_string writes six decimals, so the
        // picked point can differ from x and y by up to 5e-7, alike for both runs that are
        // compared.
        cadhost::setAnswers({std::to_string(x) + "," + std::to_string(y), ""});
        Ids ids = select(nullptr, nullptr, nullptr);
        cadhost::takePrinted();
        return ids;
    }
    // The same selection through the index and by walking every entity.
    template <class Select>
    void expectAsWalked(Select&& selectIt, const std::string& what) {
        // selectIt runs twice, so it must ask the same question both times: random numbers have to
        // be drawn before the lambda is run and the drawing must not change in between.
        const Ids indexed = selectIt();
        cadhost::setAreaSelectionIndexed(false);
        const Ids walked = selectIt();
        cadhost::setAreaSelectionIndexed(true);
        EXPECT_EQ(indexed, walked) << what;
    }

    AcDbObjectId addTo(const char* space, AcDbEntity* entity) {
        AcDbBlockTable* table = nullptr;
        AcDbBlockTableRecord* record = nullptr;
        AcDbObjectId id;
        EXPECT_EQ(db->getBlockTable(table, AcDb::kForRead), Acad::eOk);
        EXPECT_EQ(table->getAt(space, record, AcDb::kForWrite), Acad::eOk);
        table->close();
        EXPECT_EQ(record->appendAcDbEntity(id, entity), Acad::eOk);
        record->close();
        entity->close();
        return id;
    }
    // Appends and closes the given entities, so their pointers are not to be used afterwards. An
    // empty list makes a block that shows nothing and has no extents.
    AcDbObjectId makeBlock(const char* name, const std::vector<AcDbEntity*>& entities) {
        AcDbBlockTable* table = nullptr;
        EXPECT_EQ(db->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
        auto* rec = new AcDbBlockTableRecord;
        rec->setName(name);
        AcDbObjectId id;
        EXPECT_EQ(table->add(id, rec), Acad::eOk);
        table->close();
        for (AcDbEntity* e : entities) {
            EXPECT_EQ(rec->appendAcDbEntity(e), Acad::eOk);
            e->close();
        }
        rec->close();
        return id;
    }
    // Unlike AcDbPolyline, this kind keeps its vertices as objects of their own, with ids that
    // vertexIds can list once it is in the drawing.
    static AcDbEntity* polyline2d(const Points& pts) {
        AcGePoint3dArray vertices;
        for (auto [x, y] : pts) vertices.append(AcGePoint3d(x, y, 0));
        return new AcDb2dPolyline(AcDb::k2dSimplePoly, vertices);
    }
    static std::vector<AcDbObjectId> vertexIds(AcDbObjectId polyline) {
        std::vector<AcDbObjectId> ids;
        AcDb2dPolyline* pl = nullptr;
        // Anything but an old-style polyline fails this typed open and gives an empty list, which
        // the random test uses to pick the polylines out.
        if (acdbOpenObject(pl, polyline, AcDb::kForRead) != Acad::eOk) return ids;
        std::unique_ptr<AcDbObjectIterator> it(pl->vertexIterator());
        for (it->start(); !it->done(); it->step()) ids.push_back(it->objectId());
        pl->close();
        return ids;
    }
    static void moveBy(AcDbObjectId id, double dx, double dy) {
        AcDbEntity* e = nullptr;
        ASSERT_EQ(acdbOpenAcDbEntity(e, id, AcDb::kForWrite), Acad::eOk);
        e->transformBy(AcGeMatrix3d::translation(AcGeVector3d(dx, dy, 0)));
        e->close();
    }
    static void setErased(AcDbObjectId id, bool erased) {
        AcDbObject* obj = nullptr;
        // The last argument allows an erased object to be opened, without which it could not be
        // unerased.
        ASSERT_EQ(acdbOpenObject(obj, id, AcDb::kForWrite, true), Acad::eOk);
        EXPECT_EQ(obj->erase(erased), Acad::eOk);
        obj->close();
    }
};

// ---------------------------------------------------------------------------------------------
// Random drawings: every mode, through the index and by walking, after rounds of changes.

struct DrawingCase {
    const char* name;
    unsigned seed;
    int first;      // entities before the first selection makes the index
    int later;      // entities appended afterwards
    double spread;  // the drawing's width
    double size;    // an entity's usual size
    double origin;  // where the drawing lies
};

// Draws a whole drawing from one seed and asks the same areas with and without the index. ids
// holds every entity addRandom made, paper space and erased ones included, so each use has to
// expect those. One generator supplies all the numbers, so an extra draw anywhere changes
// everything after it.
class RandomDrawingTest : public IndexTest, public ::testing::WithParamInterface<DrawingCase> {
protected:
    void SetUp() override {
        IndexTest::SetUp();
        block = makeBlock("PART", {new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0)),
                                   new AcDbCircle(AcGePoint3d(1, 1, 0), AcGeVector3d::kZAxis, 0.5)});
        empty = makeBlock("NOTHING", {});
    }

    double coord(Numbers& n) { return GetParam().origin + n.in(0, GetParam().spread); }

    void addRandom(Numbers& n) {
        const double s = GetParam().size * n.in(0.05, 1.0);
        const double x = coord(n), y = coord(n);
        AcDbEntity* e = nullptr;
        // Values 0 to 12: the kinds with two labels, lines and lightweight polylines, come twice
        // as often as the others, and 12 falls to default, a line in paper space.
        switch (n.below(13)) {
        case 0:
        case 1: {
            // Now and then one across much of the drawing, wider than the grid takes per entity.
            const double a = n.in(0, 6.283), length = n.below(4) == 0 ? GetParam().spread * n.in(0.3, 1.0) : s;
            e = new AcDbLine(AcGePoint3d(x, y, 0), AcGePoint3d(x + length * std::cos(a), y + length * std::sin(a), 0));
            break;
        }
        case 2: e = new AcDbCircle(AcGePoint3d(x, y, 0), AcGeVector3d::kZAxis, s / 2); break;
        case 3: e = new AcDbArc(AcGePoint3d(x, y, 0), s / 2, n.in(0, 6.283), n.in(0, 6.283)); break;
        case 4:
        case 5: {
            auto* pl = new AcDbPolyline;
            const int count = 2 + n.below(5);
            for (int i = 0; i < count; ++i)
                pl->addVertexAt(static_cast<unsigned>(i), AcGePoint2d(x + n.in(0, s), y + n.in(0, s)),
                                n.below(3) == 0 ? n.in(-1, 1) : 0.0);
            pl->setClosed(n.below(2) == 0);
            e = pl;
            break;
        }
        case 6: e = new AcDbPoint(AcGePoint3d(x, y, 0)); break;
        case 7: e = new AcDbText(AcGePoint3d(x, y, 0), "HOLE 6", AcDbObjectId::kNull, s / 4); break;
        case 8: e = polyline2d({{x, y}, {x + s, y}, {x + s, y + n.in(0, s)}}); break;
        case 9:
            e = new AcDbEllipse(AcGePoint3d(x, y, 0), AcGeVector3d::kZAxis, AcGeVector3d(s / 2, s / 4, 0), 0.4);
            break;
        case 10: e = new AcDbBlockReference(AcGePoint3d(x, y, 0), n.below(4) == 0 ? empty : block); break;
        case 11: {
            // Five times in six this is a small circle, so rays are rare, about 1 entity in 78. A
            // ray runs on without end and has no finite extents.
            if (n.below(6) != 0) {
                e = new AcDbCircle(AcGePoint3d(x, y, 0), AcGeVector3d::kZAxis, s / 8);
                break;
            }
            auto* ray = new AcDbRay;
            ray->setBasePoint(AcGePoint3d(x, y, 0));
            ray->setUnitDir(AcGeVector3d(n.in(-1, 1), n.in(-1, 1), 0));
            e = ray;
            break;
        }
        default: {
            auto* line = new AcDbLine(AcGePoint3d(x, y, 0), AcGePoint3d(x + s, y, 0));
            ids.push_back(addTo("*Paper_Space", line));
            return;
        }
        }
        ids.push_back(addTo("*Model_Space", e));
    }

    // A point on an entity, or near one: picks at the point and polygons around it then meet it.
    std::pair<double, double> near(Numbers& n) {
        if (n.below(3) == 0 || ids.empty()) return {coord(n), coord(n)};
        // Read without an open: some are open for write while this runs.
        cadhost::HostAccess access;
        auto* e = AcDbEntity::cast(cadhost::peekObject(ids[static_cast<std::size_t>(n.below(static_cast<int>(ids.size())))]));
        AcGePoint3d p(coord(n), coord(n), 0);
        if (auto* c = AcDbCurve::cast(e)) c->getStartPoint(p);
        else if (auto* pt = AcDbPoint::cast(e)) p = pt->position();
        else if (auto* br = AcDbBlockReference::cast(e)) p = br->position();
        return {p.x, p.y};
    }

    // Asks every mode about the same neighbourhood. All random numbers are drawn before a lambda
    // uses them, as expectAsWalked needs.
    void compareEveryMode(Numbers& n, const std::string& when) {
        for (int q = 0; q < 4; ++q) {
            const auto [x, y] = near(n);
            const double r = GetParam().size * n.in(0.01, 2.0);
            const std::string at = when + " query " + std::to_string(q);
            Points poly;
            const int corners = 3 + n.below(5);
            for (int i = 0; i < corners; ++i) {
                // The angle only grows while the distance varies, so the outline never crosses
                // itself, and with steps of about 120 degrees at most the point (x, y) stays
                // inside it.
                const double a = 6.283 * i / corners, k = n.in(0.3, 1.0);
                poly.push_back({x + k * r * std::cos(a), y + k * r * std::sin(a)});
            }
            expectAsWalked([&] { return selectPolygon("CP", poly); }, at + " CP");
            expectAsWalked([&] { return selectPolygon("WP", poly); }, at + " WP");
            const Points fence = {{x - r, y + n.in(-r, r)}, {x, y}, {x + r, y + n.in(-r, r)}};
            expectAsWalked([&] { return selectPolygon("F", fence); }, at + " F");
            const ads_point lo = {x - r, y - n.in(0, r), 0}, hi = {x + r, y + n.in(0, r), 0};
            for (const char* mode : {"C", "W"}) expectAsWalked([&] { return select(mode, lo, hi); }, at + " " + mode);
            // The corners are given from right to left, which for a box means crossing and not
            // window.
            expectAsWalked([&] { return select("B", hi, lo); }, at + " B");
            // Sizes 0 to 7, with 0 coming up in 5 draws of 12; at 0 only the point itself is left
            // to hit. Both queries below use the size.
            setShort("PICKBOX", static_cast<short>(n.below(3) == 0 ? 0 : n.below(8)));
            const ads_point p = {x, y, 0};
            expectAsWalked([&] { return select(":E", p, nullptr); }, at + " :E");
            expectAsWalked([&] { return pickAt(x, y); }, at + " pick");
        }
    }

    AcDbObjectId block, empty;
    Ids ids;
    std::vector<AcDbObjectId> erased;
};

// Builds, changes and selects in turn. The order matters: the first comparison makes the index, so
// everything after it must reach an index that already exists rather than one built from the
// finished drawing.
TEST_P(RandomDrawingTest, IndexedAnswersAreTheWalkedOnes) {
    const DrawingCase& c = GetParam();
    Numbers n(c.seed);
    for (int i = 0; i < c.first; ++i) addRandom(n);
    compareEveryMode(n, "first");   // makes the index
    for (int i = 0; i < c.later; ++i) addRandom(n);
    compareEveryMode(n, "after appending");

    for (int round = 0; round < 2; ++round) {
        const std::string when = "round " + std::to_string(round);
        for (int k = 0; k < 20; ++k) {
            const AcDbObjectId id = ids[static_cast<std::size_t>(n.below(static_cast<int>(ids.size())))];
            if (id.isErased()) continue;
            switch (n.below(4)) {
            case 0: moveBy(id, n.in(-c.spread, c.spread) / 4, n.in(-c.spread, c.spread) / 4); break;
            case 1:
                setErased(id, true);
                erased.push_back(id);
                break;
            default: {
                // Moved a little, so it stays in about the same cells.
                moveBy(id, n.in(-c.size, c.size), n.in(-c.size, c.size));
                break;
            }
            }
        }
        // Every second one comes back: of a, b, c the entities a and c return and b stays erased,
        // so the next selection meets both kinds. The line after keeps only b in the list.
        for (std::size_t k = 0; k < erased.size(); k += 2) setErased(erased[k], false);
        std::erase_if(erased, [](AcDbObjectId id) { return !id.isErased(); });
        compareEveryMode(n, when);
    }

    // The block that most references show gets an entity far away; the old-style polylines'
    // first vertices move.
    {
        AcDbBlockTableRecord* rec = nullptr;
        ASSERT_EQ(acdbOpenObject(rec, block, AcDb::kForWrite), Acad::eOk);
        // Away from the block's other content, so every reference to it grows in extents although
        // no reference is opened or changed.
        auto* far = new AcDbLine(AcGePoint3d(c.spread / 3, c.spread / 3, 0), AcGePoint3d(c.spread / 3 + 1, c.spread / 3, 0));
        EXPECT_EQ(rec->appendAcDbEntity(far), Acad::eOk);
        far->close();
        rec->close();
    }
    for (AcDbObjectId id : ids) {
        std::vector<AcDbObjectId> vertices = vertexIds(id);
        if (vertices.empty()) continue;
        AcDb2dVertex* v = nullptr;
        ASSERT_EQ(acdbOpenObject(v, vertices.front(), AcDb::kForWrite), Acad::eOk);
        v->setPosition(AcGePoint3d(coord(n), coord(n), 0));
        v->close();
    }
    compareEveryMode(n, "after the block and vertices changed");

    // Moved while open for write, selected before and after the move: a selection before the
    // close sees where they are now.
    std::vector<AcDbEntity*> open;
    for (int k = 0; k < 10; ++k) {
        const AcDbObjectId id = ids[static_cast<std::size_t>(n.below(static_cast<int>(ids.size())))];
        AcDbEntity* e = nullptr;
        // An entity already in the list is passed over before the open is tried, since a second
        // open for write would be refused. The list can therefore end up with fewer than ten.
        if (id.isErased() || std::any_of(open.begin(), open.end(), [&](AcDbEntity* o) { return o->objectId() == id; }) ||
            acdbOpenAcDbEntity(e, id, AcDb::kForWrite) != Acad::eOk)
            continue;
        open.push_back(e);
    }
    compareEveryMode(n, "open for write");
    for (AcDbEntity* e : open) e->transformBy(AcGeMatrix3d::translation(AcGeVector3d(n.in(-c.spread, c.spread) / 4, 0, 0)));
    compareEveryMode(n, "moved while open for write");
    for (AcDbEntity* e : open) e->close();
    compareEveryMode(n, "after the close");
}

// The seed makes each drawing repeatable. The cases differ in the ratio of size to spread and in
// how many entities exist when the index is made: 3 and then 300 more in the fourth, sizes over
// half the drawing's width in the second, and coordinates near 2.5e6 in the third, where doubles
// are coarser. In the last, random points on a sheet 1e5 wide would rarely meet entities of size
// 0.5, so near matters most there.
const DrawingCase kDrawings[] = {
    {"dense_small_entities", 1, 20, 200, 100.0, 4.0, 0.0},
    {"sparse_with_long_entities", 2, 5, 120, 1000.0, 600.0, 0.0},
    {"far_from_the_origin", 3, 30, 150, 50.0, 5.0, 2.5e6},
    {"few_at_first_then_enough_to_lay_the_grid_out_again", 4, 3, 300, 300.0, 6.0, -150.0},
    {"tiny_entities_on_a_large_sheet", 5, 30, 200, 1.0e5, 0.5, 0.0},
};
// Found by gtest through the argument type; without it a failing case would be printed as raw
// bytes.
void PrintTo(const DrawingCase& c, std::ostream* os) { *os << c.name; }
INSTANTIATE_TEST_SUITE_P(Drawings, RandomDrawingTest, ::testing::ValuesIn(kDrawings),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Each change the index must follow: after it, the entity is selected where it is now and not
// where it was, as walking the drawing finds it.

struct ChangeCase {
    const char* name;
    // Takes the base class because ChangeTest is defined only below; the table's lambdas cast it
    // back, which holds since TheIndexFollows always passes a ChangeTest.
    std::function<AcDbObjectId(IndexTest&)> make;   // something at (0, 0) to (1, 0)
    // Changes it so that it lies in the square about (100, 100); answers an object the change
    // left open (closed after the selections) or null.
    std::function<AcDbObject*(AcDbObjectId)> change;
    bool leftBehind;   // still selected about (0, 0) afterwards
};

// The using lines make protected helpers public, because the lambdas in kChanges are not members
// and have to call them.
class ChangeTest : public IndexTest, public ::testing::WithParamInterface<ChangeCase> {
public:
    AcDbObjectId line() { return addLine(0, 0, 1, 0); }
    // A reference at the origin to a block holding one line.
    AcDbObjectId referenceToALine()
    {
        const AcDbObjectId block = makeBlock("PART", {new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0))});
        return add(new AcDbBlockReference(AcGePoint3d(0, 0, 0), block));
    }
    using IndexTest::add;
    using IndexTest::makeBlock;
    using IndexTest::polyline2d;
    using IndexTest::vertexIds;
};

TEST_P(ChangeTest, TheIndexFollows) {
    const ChangeCase& c = GetParam();
    const AcDbObjectId other = addCircle(50, -50, 1);   // keeps the drawing from being only the entity
    const AcDbObjectId id = c.make(*this);
    // The line from (0, 0) to (1, 0) lies in there, which spans -1.5 to 2.5 in x; here runs from
    // 95 to 105 both ways. The two are far apart, so one cannot answer for the other.
    const Points there = square(0.5, 0, 2), here = square(100, 100, 5);
    EXPECT_EQ(selectPolygon("CP", there), Ids{id});   // the index is made with the entity where it was
    AcDbObject* open = c.change(id);
    // Both selections come before the close, so a case that answers an open object shows whether
    // the index sees a move not yet closed. The comparisons further down repeat it after the
    // close.
    const Ids now = selectPolygon("CP", here);
    const Ids before = selectPolygon("CP", there);
    if (open != nullptr) {
        EXPECT_EQ(open->close(), Acad::eOk);
    }
    EXPECT_EQ(now, Ids{id});
    EXPECT_EQ(before, c.leftBehind ? Ids{id} : Ids{});
    expectAsWalked([&] { return selectPolygon("CP", here); }, "here");
    expectAsWalked([&] { return selectPolygon("CP", there); }, "there");
    EXPECT_EQ(selectPolygon("CP", square(50, -50, 2)), Ids{other});
}

// EXPECT and not ASSERT, which cannot be used in a function that returns a value. The caller
// closes the entity.
AcDbEntity* openForWrite(AcDbObjectId id) {
    AcDbEntity* e = nullptr;
    EXPECT_EQ(acdbOpenAcDbEntity(e, id, AcDb::kForWrite), Acad::eOk);
    return e;
}
const AcGeMatrix3d kToHere = AcGeMatrix3d::translation(AcGeVector3d(100, 100, 0));

// Between them the cases change the entity itself, something it owns and something it refers to.
// In the vertex and block cases the entity is never opened for write, so following its own open
// and close would not be enough. The cases with true leave part of the geometry at the origin, so
// both squares must select the entity.
const ChangeCase kChanges[] = {
    {"moved_and_closed", [](IndexTest& t) { return static_cast<ChangeTest&>(t).line(); },
     [](AcDbObjectId id) -> AcDbObject* {
         AcDbEntity* e = openForWrite(id);
         e->transformBy(kToHere);
         e->close();
         return nullptr;
     },
     false},
    {"moved_while_still_open_for_write", [](IndexTest& t) { return static_cast<ChangeTest&>(t).line(); },
     [](AcDbObjectId id) -> AcDbObject* {
         AcDbEntity* e = openForWrite(id);
         e->transformBy(kToHere);
         return e;
     },
     false},
    {"opened_for_read_then_upgraded_and_moved",
     [](IndexTest& t) { return static_cast<ChangeTest&>(t).line(); },
     [](AcDbObjectId id) -> AcDbObject* {
         AcDbEntity* e = nullptr;
         EXPECT_EQ(acdbOpenAcDbEntity(e, id, AcDb::kForRead), Acad::eOk);
         EXPECT_EQ(e->upgradeOpen(), Acad::eOk);
         e->transformBy(kToHere);
         return e;
     },
     false},
    {"changed_by_the_host_without_an_open", [](IndexTest& t) { return static_cast<ChangeTest&>(t).line(); },
     [](AcDbObjectId id) -> AcDbObject* {
         cadhost::HostAccess access;
         auto* line = AcDbLine::cast(cadhost::peekObject(id));
         // Only the end moves: the line now runs from (0, 0) to (100, 100) and crosses both
         // squares. No open or close goes with the change.
         line->setEndPoint(AcGePoint3d(100, 100, 0));
         return nullptr;
     },
     true},
    {"a_vertex_of_an_old_style_polyline_moved",
     [](IndexTest& t) {
         auto& c = static_cast<ChangeTest&>(t);
         return c.add(ChangeTest::polyline2d({{0, 0}, {1, 0}}));
     },
     [](AcDbObjectId id) -> AcDbObject* {
         AcDb2dVertex* v = nullptr;
         // The last vertex, from (1, 0), is opened by its own id; the polyline is opened only for
         // read, to list its vertices.
         EXPECT_EQ(acdbOpenObject(v, ChangeTest::vertexIds(id).back(), AcDb::kForWrite), Acad::eOk);
         v->setPosition(AcGePoint3d(100, 100, 0));
         v->close();
         return nullptr;
     },
     true},
    {"its_block_got_an_entity_far_away",
     [](IndexTest& t) { return static_cast<ChangeTest&>(t).referenceToALine(); },
     [](AcDbObjectId id) -> AcDbObject* {
         AcDbBlockReference* ref = nullptr;
         EXPECT_EQ(acdbOpenObject(ref, id, AcDb::kForRead), Acad::eOk);
         const AcDbObjectId block = ref->blockTableRecord();
         ref->close();
         AcDbBlockTableRecord* rec = nullptr;
         EXPECT_EQ(acdbOpenObject(rec, block, AcDb::kForWrite), Acad::eOk);
         auto* far = new AcDbCircle(AcGePoint3d(100, 100, 0), AcGeVector3d::kZAxis, 1);
         // The block now shows its line at the origin and a circle about (100, 100), so the
         // unchanged reference is selected in both places.
         EXPECT_EQ(rec->appendAcDbEntity(far), Acad::eOk);
         far->close();
         rec->close();
         return nullptr;
     },
     true},
    {"an_entity_of_its_block_moved",
     [](IndexTest& t) { return static_cast<ChangeTest&>(t).referenceToALine(); },
     [](AcDbObjectId id) -> AcDbObject* {
         AcDbBlockReference* ref = nullptr;
         EXPECT_EQ(acdbOpenObject(ref, id, AcDb::kForRead), Acad::eOk);
         AcDbBlockTableRecord* rec = nullptr;
         EXPECT_EQ(acdbOpenObject(rec, ref->blockTableRecord(), AcDb::kForRead), Acad::eOk);
         ref->close();
         // The block's one line. Only this line is opened for write, neither the record nor the
         // reference, and the reference must still be found where the line now shows.
         const AcDbObjectId inside = rec->entityIds().front();
         rec->close();
         AcDbEntity* e = openForWrite(inside);
         e->transformBy(kToHere);
         e->close();
         return nullptr;
     },
     false},
    {"its_block_origin_moved",
     [](IndexTest& t) { return static_cast<ChangeTest&>(t).referenceToALine(); },
     [](AcDbObjectId id) -> AcDbObject* {
         AcDbBlockReference* ref = nullptr;
         EXPECT_EQ(acdbOpenObject(ref, id, AcDb::kForRead), Acad::eOk);
         AcDbBlockTableRecord* rec = nullptr;
         EXPECT_EQ(acdbOpenObject(rec, ref->blockTableRecord(), AcDb::kForWrite), Acad::eOk);
         ref->close();
         // The origin is the block point that lands on the insertion point (0, 0). With (-100,
         // -100) there, the line's start (0, 0) shows at (100, 100).
         rec->setOrigin(AcGePoint3d(-100, -100, 0));
         rec->close();
         return nullptr;
     },
     false},
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }
INSTANTIATE_TEST_SUITE_P(Changes, ChangeTest, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------

TEST_F(IndexTest, ErasedEntitiesLeaveAndUnerasedOnesComeBackInDatabaseOrder) {
    Ids all;
    for (int i = 0; i < 6; ++i) all.push_back(addLine(i * 10, 0, i * 10 + 1, 0));
    const Points across = {{-5, -1}, {60, -1}, {60, 1}, {-5, 1}};
    EXPECT_EQ(selectPolygon("CP", across), all);
    setErased(all[1], true);
    setErased(all[4], true);
    EXPECT_EQ(selectPolygon("CP", across), (Ids{all[0], all[2], all[3], all[5]}));
    setErased(all[4], false);
    moveBy(all[0], 45, 0);   // now lies beside the fifth, still first in database order
    EXPECT_EQ(selectPolygon("CP", square(45, 0, 2)), Ids{all[0]});
    // all[1] is the one still erased, and the moved line keeps its first place in the answer.
    EXPECT_EQ(selectPolygon("CP", across), (Ids{all[0], all[2], all[3], all[4], all[5]}));
}

TEST_F(IndexTest, AnEntityOpenForWriteIsMeasuredAgainAtEverySelection) {
    const AcDbObjectId id = addLine(0, 0, 1, 0);
    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(e, id, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(selectPolygon("CP", square(0.5, 0, 1)), Ids{id});
    for (int step = 1; step <= 3; ++step) {
        // Moves add up: after step 2 the line is at 200 to 201. Each step selects it at its new
        // place and then finds the place before empty, all with no close in between.
        e->transformBy(AcGeMatrix3d::translation(AcGeVector3d(100, 0, 0)));
        EXPECT_EQ(selectPolygon("CP", square(0.5 + 100 * step, 0, 1)), Ids{id}) << step;
        EXPECT_EQ(selectPolygon("CP", square(0.5 + 100 * (step - 1), 0, 1)), Ids{}) << step;
    }
    e->close();
    EXPECT_EQ(selectPolygon("CP", square(300.5, 0, 1)), Ids{id});
}

// The automatic paths hold a contour open for read, twice over while the finder reads it, and
// look for its markers with a crossing selection of its extents given as 3-D corners.
TEST_F(IndexTest, AContourHeldOpenBySeveralReadersIsSelectedAndStaysSo) {
    auto* pl = new AcDbPolyline;
    const double xs[] = {0, 20, 20, 0}, ys[] = {0, 0, 10, 10};
    for (unsigned i = 0; i < 4; ++i) pl->addVertexAt(i, AcGePoint2d(xs[i], ys[i]));
    pl->setClosed(true);
    const AcDbObjectId contourId = add(pl);
    addCircle(40, 5, 1);   // beside it: not selected
    const AcDbObjectId point = add(new AcDbPoint(AcGePoint3d(5, 5, 0)));
    const AcDbObjectId marker = addCircle(15, 5, 0.5);
    AcDbPolyline* caller = nullptr;
    AcDbPolyline* finder = nullptr;
    ASSERT_EQ(acdbOpenObject(caller, contourId, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(acdbOpenObject(finder, contourId, AcDb::kForRead), Acad::eOk);
    // A second open for read gives the same object and counts one reader more, so two closes are
    // due.
    EXPECT_EQ(caller, finder);
    // The polygon is exactly the contour's own extents, so the contour lies on its edges and must
    // still be taken as crossing.
    const ads_point c1 = {20, 10, 0}, c2 = {0, 10, 0}, c3 = {0, 0, 0}, c4 = {20, 0, 0};
    resbuf* corners = acutBuildList(RT3DPOINT, c1, RT3DPOINT, c2, RT3DPOINT, c3, RT3DPOINT, c4, 0);
    EXPECT_EQ(select("CP", corners, nullptr), (Ids{contourId, point, marker}));
    acutRelRb(corners);
    setShort("PICKBOX", 0);
    const ads_point corner = {20, 10, 0};
    EXPECT_EQ(select(":E", corner, nullptr), Ids{contourId});
    const std::vector<cadhost::OpenObjectInfo> open = cadhost::openObjects();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].readers, 2);
    EXPECT_EQ(finder->close(), Acad::eOk);
    EXPECT_EQ(caller->close(), Acad::eOk);
    // A set of the one contour, as made from an entity name.
    ads_name name, one;
    ASSERT_EQ(acdbGetAdsName(name, contourId), Acad::eOk);
    ASSERT_EQ(acedSSAdd(name, nullptr, one), RTNORM);
    EXPECT_EQ(members(one), Ids{contourId});
    EXPECT_EQ(acedSSFree(one), RTNORM);
}

// What has no finite extents: a ray is tested by its geometry, a reference to an empty block
// by its position, anything else is never selected by area.
TEST_F(IndexTest, EntitiesWithoutExtents) {
    addLine(0, 0, 1, 1);   // the index is made on the first selection below
    auto* ray = new AcDbRay;
    // The ray starts at x -1000 and runs towards +X at y 5, so it passes every x from there on and
    // none before.
    ray->setBasePoint(AcGePoint3d(-1000, 5, 0));
    ray->setUnitDir(AcGeVector3d(1, 0, 0));
    const AcDbObjectId rayId = add(ray);
    const AcDbObjectId nothing = makeBlock("NOTHING", {});
    const AcDbObjectId ref = add(new AcDbBlockReference(AcGePoint3d(300, 300, 0), nothing));
    EXPECT_EQ(selectPolygon("CP", square(0.5, 0.5, 0.1)).size(), 1u);
    EXPECT_EQ(selectPolygon("CP", square(500, 5, 1)), Ids{rayId});   // far beyond its base point
    EXPECT_EQ(selectPolygon("F", {{500, 0}, {500, 10}}), Ids{rayId});
    // The empty block shows nothing, but its insertion point lies inside the window.
    EXPECT_EQ(selectPolygon("WP", square(300, 300, 1)), Ids{ref});
    EXPECT_EQ(selectPolygon("CP", square(-2000, 5, 1)), Ids{});        // behind it
    // From -100 to 700 in x and -395 to 405 in y, so the line, the ray and the reference are all
    // met.
    expectAsWalked([&] { return selectPolygon("CP", square(300, 5, 400)); }, "around both");
}

// A polygon with a point that is not finite gets no help from the index: the exact tests say
// what it selects, as before.
TEST_F(IndexTest, APolygonThatIsNotFiniteIsTestedAgainstEverything) {
    addLine(0, 0, 1, 0);
    addCircle(5, 5, 1);
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    for (const Points& poly : {Points{{-1, -1}, {inf, -1}, {inf, 10}, {-1, 10}}, Points{{-1, -1}, {nan, 0}, {10, 10}},
                               Points{{-inf, -inf}, {inf, -inf}, {inf, inf}}})
        for (const char* mode : {"CP", "WP", "F"})
            expectAsWalked([&] { return selectPolygon(mode, poly); }, std::string(mode) + " not finite");
}

TEST_F(IndexTest, ASmallAreaAsksOnlyTheEntitiesNearIt) {
    Ids grid;
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j) grid.push_back(addCircle(i * 10, j * 10, 1));
    // Candidates may be more than the exact tests will select, so the circle at (150, 150) must be
    // among them and the count only has to be far below 900.
    const Ids near = cadhost::SpatialIndex::candidates(db, {149, 149, 151, 151});
    EXPECT_NE(std::find(near.begin(), near.end(), grid[15 * 30 + 15]), near.end());
    EXPECT_LT(near.size(), 10u);
    // The place in grid is the order of appending, which selections have to keep.
    EXPECT_TRUE(std::is_sorted(near.begin(), near.end(), [&](AcDbObjectId a, AcDbObjectId b) {
        return std::find(grid.begin(), grid.end(), a) < std::find(grid.begin(), grid.end(), b);
    }));
    EXPECT_EQ(cadhost::SpatialIndex::candidates(db, {1000, 1000, 1001, 1001}), Ids{});
}

}  // namespace
