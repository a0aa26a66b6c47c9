// tzk_wpath against a test drawing: the argument walk with its defaults and refusals, the three
// contour routes, the circle paths with their merge step, the direction tag of an existing path
// and the zoom guard.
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
#include "wirecut/wirepath.h"
#include "wirecut/wirepathbuilder.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTol = 1e-9;
const double kT8 = std::tan(kPi / 8);
const double kT38 = std::tan(3 * kPi / 8);
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// Compared as a whole with what a call printed, so the leading newline and space belong to it.
const char* const kParamsError = "\n Parameters error!";

struct V {
    // The bulge belongs to the segment that starts at this vertex; positive turns
    // counter-clockwise, negative clockwise, 0 is straight.
    double x, y, bulge;
};

std::string Describe(const std::vector<V>& verts)
{
    std::string s;
    // std::to_string shows six decimals, so a vertex that misses by less than about 1e-6 fails the
    // 1e-9 tolerance yet looks equal in this text.
    for (const V& v : verts) s += "(" + std::to_string(v.x) + "," + std::to_string(v.y) + " b" + std::to_string(v.bulge) + ") ";
    return s;
}

void ExpectVertices(const std::vector<V>& actual, const std::vector<V>& expected)
{
    // The counts must agree before the loop indexes both lists. A fatal failure here leaves only
    // this helper; the calling test carries on.
    ASSERT_EQ(actual.size(), expected.size()) << Describe(actual);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, kTol) << "vertex " << i << ": " << Describe(actual);
        EXPECT_NEAR(actual[i].y, expected[i].y, kTol) << "vertex " << i << ": " << Describe(actual);
        EXPECT_NEAR(actual[i].bulge, expected[i].bulge, kTol) << "vertex " << i << ": " << Describe(actual);
    }
}

// One AutoLISP argument.
struct Item {
    // Result type code. It decides which of the other members BuildArgs reads: x, y and z for
    // points, x alone for numbers, text for strings, name for entities.
    int type;
    double x = 0.0, y = 0.0, z = 0.0;
    std::string text;
    // Stays zero until a test fills it with acdbGetAdsName, which needs an entity that already
    // exists in the current session.
    ads_name name = {0, 0};
};
Item Make(int type, double x = 0.0, double y = 0.0, double z = 0.0, const char* text = "")
{
    Item it{type, 0.0, 0.0, 0.0, "", {0, 0}};
    it.x = x;
    it.y = y;
    it.z = z;
    it.text = text;
    return it;
}
Item Pt(double x, double y) { return Make(RTPOINT, x, y); }
Item Pt3(double x, double y, double z) { return Make(RT3DPOINT, x, y, z); }
Item Real(double v) { return Make(RTREAL, v); }
Item Short(int v) { return Make(RTSHORT, v); }
// The integer is kept as a double in x and cast back in BuildArgs; a double holds each 32-bit int
// exactly, 2147483647 included.
Item Long(int v) { return Make(RTLONG, v); }
Item Str(const char* s) { return Make(RTSTR, 0, 0, 0, s); }
Item Nil() { return Make(RTNIL); }
Item Lb() { return Make(RTLB); }
Item Le() { return Make(RTLE); }


// Chains one buffer for each item, in order, and returns the head; an empty list gives null. The
// caller owns the chain and releases it with acutRelRb.
resbuf* BuildArgs(const std::vector<Item>& items)
{
    resbuf* head = nullptr;
    // Points at the link to be filled next: first head itself, later the rbnext of the last
    // buffer. The first item thus needs no special case.
    resbuf** tail = &head;
    for (const Item& it : items) {
        resbuf* rb = nullptr;
        switch (it.type) {
        case RTPOINT:
        case RT3DPOINT: {
            // Copied into a real ads_point because acutBuildList takes the point through its
            // variable arguments, as a pointer to three doubles. The closing 0 ends that argument
            // list.
            const ads_point p = {it.x, it.y, it.z};
            rb = acutBuildList(it.type, p, 0);
            break;
        }
        case RTREAL: rb = acutBuildList(RTREAL, it.x, 0); break;
        case RTSHORT:
        case RTLONG: rb = acutBuildList(it.type, static_cast<int>(it.x), 0); break;
        case RTSTR: rb = acutBuildList(RTSTR, it.text.c_str(), 0); break;
        case RTENAME: rb = acutBuildList(RTENAME, it.name, 0); break;
        // Nil and the two list brackets carry no value, so a bare buffer with the type code is
        // enough.
        default: rb = acutNewRb(it.type); break;
        }
        *tail = rb;
        tail = &rb->rbnext;
    }
    return head;
}

// The ten required items: threading point, cut-in point, mode, direction, side, shiftEntry,
// moveThreadPoint, layer, eraseFlag, leadLength.
std::vector<Item> Required(AcGePoint2d thread, AcGePoint2d cutIn, Item mode = Short(0), Item direction = Short(1),
                           const char* side = "I", const char* erase = "N", double lead = 3.0)
{
    // Item n sits at index n - 1, which the tests use to replace one item: index 4 is the side, 5
    // the entry shift, 9 the lead length. Items 6 to 8 are fixed to "N", "N" and layer "0".
    return {Pt(thread.x, thread.y), Pt(cutIn.x, cutIn.y), mode, direction, Str(side), Str("N"), Str("N"), Str("0"),
            Str(erase), Real(lead)};
}

// Takes the list by value, so the caller's base list stays unchanged and can serve several cases.
// Appended to the ten required items, the extra ones become items 11 and up.
std::vector<Item> With(std::vector<Item> items, const std::vector<Item>& more)
{
    items.insert(items.end(), more.begin(), more.end());
    return items;
}

// Counter-clockwise 10 x 10 square at the origin.
const std::vector<V> kCcwSquare = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
// Its path entered at (5,0) from the threading point placed 3 inside.
const std::vector<V> kCcwSquarePath = {{5, 3, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}, {5, 0, 0}};

// A copy of what the tests compare, taken while the entity is open, so no entity has to stay open
// during the checks.
struct EntityInfo {
    AcDbObjectId id;
    std::string kind;
    std::string layer;
    bool erased = false;
};

// Runs each test in a fresh session and holds it to a balance: whatever it opens, locks or
// allocates must be given back by the end. Tests build a contour with the Add helpers, run Call,
// then compare Read, XData and Live with expected values.
class WPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes before the database is fetched. A test that resets the session again in
        // a loop has to fetch db again as well, since the helpers work through that pointer.
        cadhost::resetSession();
        cadhost::resetStrictFaults();
        db = acdbHostApplicationServices()->workingDatabase();
        ASSERT_NE(db, nullptr);
        // One pick-box pixel is 0.1 drawing units: the pick box reaches 0.3.
        std::string error;
        ASSERT_TRUE(cadhost::setSystemVariableFromText("VIEWSIZE", "100", error)) << error;
        // Throws away what was printed up to now, so that the first call's output stands alone in
        // printed.
        cadhost::takePrinted();
        // Starting counts, compared again in TearDown. Only the difference matters, so buffers or
        // sets that were alive before the test do no harm.
        sets = cadhost::liveSelectionSetCount();
        resbufs = cadhost::liveResbufCount();
    }

    // gtest runs this after a fatal assertion too, so an early return from a test that left an
    // object open brings further failures here. A test that provokes a strict fault on purpose has
    // to reset the counter itself.
    void TearDown() override
    {
        EXPECT_EQ(cadhost::openObjectCount(), 0);
        EXPECT_EQ(cadhost::liveSelectionSetCount(), sets);
        EXPECT_EQ(cadhost::liveResbufCount(), resbufs);
        EXPECT_EQ(cadhost::lockDepth(), 0);
        EXPECT_EQ(cadhost::strictFaults(), 0) << cadhost::strictFaultLog();
    }

    // Callers pass an entity made with new and work with the returned id from then on, not with
    // the pointer.
    AcDbObjectId Add(AcDbEntity* entity) { return kvtest::AddToModelSpace(db, entity); }

    AcDbObjectId AddPolyline(const std::vector<V>& verts, bool closed = true)
    {
        auto* pl = new AcDbPolyline();
        for (const V& v : verts) pl->addVertexAt(pl->numVerts(), AcGePoint2d(v.x, v.y), v.bulge);
        pl->setClosed(closed);
        return Add(pl);
    }

    AcDbObjectId AddCircle(double x, double y, double r, const char* layer = nullptr, double z = 0.0)
    {
        auto* circle = new AcDbCircle(AcGePoint3d(x, y, z), AcGeVector3d(0, 0, 1), r);
        // setLayer looks the name up in the drawing, so the layer record has to exist first.
        if (layer != nullptr) {
            AddLayer(layer);
            circle->setLayer(layer);
        }
        return Add(circle);
    }

    void AddLayer(const char* name)
    {
        AcDbLayerTable* table = nullptr;
        ASSERT_EQ(db->getLayerTable(table, AcDb::kForWrite), Acad::eOk);
        auto* rec = new AcDbLayerTableRecord();
        rec->setName(name);
        AcDbObjectId id;
        // Not a fatal check: the record and the table must still be closed below, or TearDown
        // would count them as open.
        EXPECT_EQ(table->add(id, rec), Acad::eOk);
        rec->close();
        table->close();
    }

    std::vector<V> Read(AcDbObjectId id, bool* closed = nullptr)
    {
        AcDbPolyline* pl = nullptr;
        EXPECT_EQ(acdbOpenObject(pl, id, AcDb::kForRead), Acad::eOk);
        // An id that does not open as a polyline yields an empty list, so callers check the size
        // before they index into the result.
        if (pl == nullptr) return {};
        std::vector<V> out;
        for (unsigned int i = 0; i < pl->numVerts(); ++i) {
            AcGePoint2d pt;
            double b = 0.0;
            pl->getPointAt(i, pt);
            pl->getBulgeAt(i, b);
            out.push_back({pt.x, pt.y, b});
        }
        if (closed != nullptr) *closed = pl->isClosed();
        pl->close();
        return out;
    }

    // Every entity of model space in database order, erased ones included.
    std::vector<EntityInfo> Entities()
    {
        std::vector<EntityInfo> out;
        for (AcDbObjectId id : db->objectIds(true)) {
            AcDbEntity* entity = nullptr;
            // The last argument admits erased entities. Without it they would be skipped, and
            // neither IsErased nor the counts of leftover temporary entities would work.
            if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead, true) != Acad::eOk) continue;
            out.push_back({id, entity->isA()->name(), entity->layerName(), entity->isErased()});
            entity->close();
        }
        return out;
    }

    // The order of Entities is kept, so an entity added first is element 0 as long as it is not
    // erased.
    std::vector<EntityInfo> Live()
    {
        std::vector<EntityInfo> out;
        for (const EntityInfo& e : Entities()) {
            if (!e.erased) out.push_back(e);
        }
        return out;
    }

    bool IsErased(AcDbObjectId id)
    {
        for (const EntityInfo& e : Entities()) {
            if (e.id == id) return e.erased;
        }
        // An id that is not in the database also answers false.
        return false;
    }

    // The extended data of one application as text: "1002 { | 1000 1 | 1042 10 | ...".
    std::string XData(AcDbObjectId id, const char* app)
    {
        AcDbObject* object = nullptr;
        EXPECT_EQ(acdbOpenObject(object, id, AcDb::kForRead, true), Acad::eOk);
        if (object == nullptr) return "";
        // The list is the caller's own: it is read after the object is closed and released at the
        // end.
        resbuf* list = object->xData(app);
        object->close();
        std::string s;
        // Skips the first buffer, the 1001 item with the application name, so the expected texts
        // start at the opening brace. An entity without such data gives an empty string.
        for (const resbuf* rb = list != nullptr ? list->rbnext : nullptr; rb != nullptr; rb = rb->rbnext) {
            if (!s.empty()) s += " | ";
            char value[64];
            // Groups 1040 to 1042 hold reals; the other groups in these two lists hold strings.
            // With %g a size of 10.0 reads "10" and a height of 0.4 reads "0.4", which is how
            // WirDir and WirOil expect them.
            if (rb->restype >= 1040 && rb->restype <= 1042) {
                std::snprintf(value, sizeof value, "%g", rb->resval.rreal);
                s += std::to_string(rb->restype) + " " + value;
            } else {
                s += std::to_string(rb->restype) + " " + rb->resval.rstring;
            }
        }
        acutRelRb(list);
        return s;
    }

    // Calls tzk_wpath's implementation with the items; what it printed lands in `printed`.
    AcDbObjectId Call(const std::vector<Item>& items)
    {
        // A call without arguments is passed as a null list. LispWPath only reads the list; it is
        // released here, after the call.
        resbuf* args = items.empty() ? nullptr : BuildArgs(items);
        // Starts as the null id and stays so when no path is made, which is how the tests tell a
        // refusal from a result.
        AcDbObjectId id;
        LispWPath(args, id);
        acutRelRb(args);
        printed = cadhost::takePrinted();
        return id;
    }

    AcDbDatabase* db = nullptr;
    std::string printed;
    int sets = 0;
    long resbufs = 0;
};

// Expected text in the form that XData produces. The size is the circle's diameter for circle
// paths, such as "10" for radius 5, and "0" for paths made from polylines.
std::string WirDir(const char* digit, const char* size, const char* marker = nullptr)
{
    std::string s = std::string("1002 { | 1000 ") + digit + " | 1042 " + size + " | 1000 0";
    if (marker != nullptr) s += std::string(" | 1000 ") + marker;
    return s + " | 1002 }";
}

std::string WirOil(const char* digit, const char* height)
{
    return std::string("1002 { | 1003 ") + digit + " | 1040 " + height + " | 1042 0 | 1002 }";
}

// ---- the argument walk -------------------------------------------------------------------------

TEST_F(WPathTest, TenItemsOnAPolylineLineMakeThePathFromTheNormalAtTheLeadLength)
{
    // Threading and cut-in point are both (5,0), so the first vertex comes from the contour's
    // normal: 3 inward gives (5,3). The four corners become seven vertices with the threading
    // point in front and the entry at both ends of the loop.
    const AcDbObjectId square = AddPolyline(kCcwSquare);
    const AcDbObjectId path = Call(Required({5, 0}, {5, 0}));
    ASSERT_FALSE(path.isNull()) << printed;
    EXPECT_EQ(printed, "");
    ExpectVertices(Read(path), kCcwSquarePath);
    EXPECT_EQ(XData(path, "WIRDIR"), WirDir("1", "0"));
    EXPECT_EQ(XData(path, "WIROIL"), "");
    EXPECT_FALSE(IsErased(square));
}

struct ArgCase {
    const char* name;
    std::vector<Item> items;
    // False stands for the full refusal: null id, the parameter message and no new entity.
    bool makesPath;
    // With a path: the oil-hole chord (distance of vertex 2 and vertex n - 2) and the "WIROIL"
    // height written; chord < 0 when no oil hole is expected.
    double chord = -1.0;
    const char* oilHeight = nullptr;
    const char* digit = "1";
};

std::vector<ArgCase> ArgCases()
{
    // On the middle of the square's bottom side, used both as threading and as cut-in point.
    const AcGePoint2d c(5, 0);
    const std::vector<Item> oil = Required(c, c, Short(2));
    return {
        // Types of the numbers and their defaults.
        {"defaults of the oil hole", oil, true, 1.2, "0.4"},
        {"mode as the string \"1\"", Required(c, c, Str("1")), true, 1.2, "0.4"},
        {"mode as a long", Required(c, c, Long(2)), true, 1.2, "0.4"},
        {"mode as a real cut toward zero", Required(c, c, Real(2.9)), true, 1.2, "0.4"},
        {"mode -0.5 cut to 0", Required(c, c, Real(-0.5)), true},
        {"mode as text that is no number reads 0", Required(c, c, Str("abc")), true},
        {"direction as the string \"0\"", Required(c, c, Short(0), Str("0")), true, -1.0, nullptr, "0"},
        {"direction as a real", Required(c, c, Short(0), Real(0.0)), true, -1.0, nullptr, "0"},
        {"direction 2 walks and tags as 1", Required(c, c, Short(0), Long(2)), true},
        {"lead length as a short", [&] {
             std::vector<Item> v = Required(c, c);
             // Required builds only a real at item 10, so the short is put in by index.
             v[9] = Short(3);
             return v;
         }(), true},
        {"oil width and height given", With(oil, {Real(1.0), Short(1)}), true, 1.0, "1"},
        {"item 11 as a string keeps 1.2 and item 12 is still read", With(oil, {Str("x"), Real(0.3)}), true, 1.2,
         "0.3"},
        {"item 11 as a list is one item", With(oil, {Lb(), Real(1), Real(2), Real(3), Le(), Real(0.3)}), true, 1.2,
         "0.3"},
        {"item 12 as nil keeps 0.4", With(oil, {Real(1.0), Nil(), Real(0.5)}), true, 1.0, "0.4"},
        {"item 14 as a number keeps \"Y\"", With(oil, {Real(1.0), Real(0.2), Real(0.5), Short(1)}), true, 1.0, "0.2"},
        {"items after 14 are ignored",
         With(oil, {Real(1.0), Real(0.2), Real(0.5), Str("N"), Str("more"), Pt(1, 1), Lb(), Le()}), true, 1.0, "0.2"},
        {"3-D points", With({Pt3(5, 0, 7), Pt3(5, 0, 7)}, std::vector<Item>(oil.begin() + 2, oil.end())), true, 1.2,
         "0.4"},
        // Refusals of required items.
        {"no arguments", {}, false},
        {"nine items", std::vector<Item>(oil.begin(), oil.begin() + 9), false},
        {"threading point as a string", With({Str("5,0")}, std::vector<Item>(oil.begin() + 1, oil.end())), false},
        {"cut-in point as a list", With({Pt(5, 0), Lb(), Real(5), Real(0), Le()}, std::vector<Item>(oil.begin() + 2, oil.end())), false},
        {"mode nil", Required(c, c, Nil()), false},
        {"direction as a point", Required(c, c, Short(0), Pt(1, 1)), false},
        {"side as a number", [&] {
             std::vector<Item> v = Required(c, c);
             v[4] = Short(1);
             return v;
         }(), false},
        {"side \"X\"", Required(c, c, Short(0), Short(1), "X"), false},
        {"side empty", Required(c, c, Short(0), Short(1), ""), false},
        {"side \"IO\"", Required(c, c, Short(0), Short(1), "IO"), false},
        {"lead length as a string", [&] {
             std::vector<Item> v = Required(c, c);
             v[9] = Str("3");
             return v;
         }(), false},
        // Numbers no drawing uses.
        {"lead length NaN", Required(c, c, Short(0), Short(1), "I", "N", kNaN), false},
        {"lead length infinite", Required(c, c, Short(0), Short(1), "I", "N", kInf), false},
        {"lead length 1e300", Required(c, c, Short(0), Short(1), "I", "N", 1e300), false},
        {"lead length negative", Required(c, c, Short(0), Short(1), "I", "N", -3.0), false},
        {"threading point NaN", With({Pt(kNaN, 0)}, std::vector<Item>(oil.begin() + 1, oil.end())), false},
        {"cut-in point far away", With({Pt(5, 0), Pt(1e200, 0)}, std::vector<Item>(oil.begin() + 2, oil.end())), false},
        {"mode 1e10", Required(c, c, Real(1e10)), false},
        {"mode NaN", Required(c, c, Real(kNaN)), false},
        {"mode as text beyond an int", Required(c, c, Str("99999999999")), false},
        {"direction as text beyond an int", Required(c, c, Short(0), Str("4294967296")), false},
        {"direction NaN", Required(c, c, Short(0), Real(kNaN)), false},
        {"direction -1e300", Required(c, c, Short(0), Real(-1e300)), false},
        {"oil width NaN", With(oil, {Real(kNaN)}), false},
        {"oil height infinite", With(oil, {Real(1.2), Real(-kInf)}), false},
        {"entry fraction NaN", With(oil, {Real(1.2), Real(0.4), Real(kNaN)}), false},
        {"negative oil width with an oil hole", With(oil, {Real(-1.2)}), false},
        {"negative oil width in mode 0 is no matter", With(Required(c, c), {Real(-1.2), Real(-5)}), true},
    };
}

TEST_F(WPathTest, ArgumentTable)
{
    for (const ArgCase& tc : ArgCases()) {
        SCOPED_TRACE(tc.name);
        // A fresh drawing for each row; otherwise the path of the row before would still lie at
        // (5,0), where the next call picks its contour.
        cadhost::resetSession();
        db = acdbHostApplicationServices()->workingDatabase();
        std::string error;
        ASSERT_TRUE(cadhost::setSystemVariableFromText("VIEWSIZE", "100", error)) << error;
        AddPolyline(kCcwSquare);
        // Entities counts erased ones too, so the comparison after a refusal also proves that no
        // temporary entity was created and erased again.
        const std::size_t before = Entities().size();

        const AcDbObjectId path = Call(tc.items);
        if (!tc.makesPath) {
            EXPECT_TRUE(path.isNull());
            EXPECT_EQ(printed, kParamsError);
            EXPECT_EQ(Entities().size(), before);
            continue;
        }
        ASSERT_FALSE(path.isNull()) << printed;
        EXPECT_EQ(printed, "");
        EXPECT_EQ(XData(path, "WIRDIR"), WirDir(tc.digit, "0"));
        const std::vector<V> v = Read(path);
        ASSERT_GE(v.size(), 4u);
        // Without an oil hole the path has the seven vertices of the plain square path and no
        // "WIROIL" data.
        if (tc.chord < 0.0) {
            EXPECT_EQ(XData(path, "WIROIL"), "");
            EXPECT_EQ(v.size(), kCcwSquarePath.size());
            continue;
        }
        EXPECT_EQ(XData(path, "WIROIL"), WirOil(tc.digit, tc.oilHeight));
        // With an oil hole the path starts with the threading point and the apex, so vertex 2 is
        // one end of the chord. It ends with the other chord end and the apex again, so n - 2 is
        // the opposite end. Their distance is the oil width.
        const V& a = v[2];
        const V& b = v[v.size() - 2];
        EXPECT_NEAR(std::hypot(a.x - b.x, a.y - b.y), tc.chord, kTol) << Describe(v);
    }
}

// Outside input: any value at any position of the list, on each route, is refused with the
// message or makes a sound path; nothing stays open and nothing is lost.
TEST_F(WPathTest, AnyValueAtAnyPositionIsSafe)
{
    // Eighteen values are put at each of the 14 items and once behind them, on three routes, which
    // makes 18 x 15 x 3 = 810 calls. The mix holds numbers that are not finite, numbers too large,
    // wrong types and text that overflows.
    const std::vector<Item> values = {
        Real(kNaN), Real(kInf), Real(-kInf), Real(1e300), Real(-1e300), Real(1e12), Real(-1.0), Real(0.0),
        Short(-32768), Long(2147483647), Str(""), Str("1e999"), Str("-99999999999999999999"), Nil(), Lb(),
        Pt(kNaN, kInf), Pt3(1e300, -1e300, 0), Make(RTENAME),
    };
    struct Route {
        const char* name;
        AcGePoint2d at;
    };
    // Each point lies on one contour built below: the bottom side of the square, the lowest point
    // of the circle round (35,5), and the bottom line of the triangle.
    const std::vector<Route> routes = {{"polyline", {5, 0}}, {"circle", {35, 0}}, {"chain", {65, 0}}};
    for (const Route& route : routes) {
        const std::vector<Item> base = With(Required(route.at, route.at, Short(1)), {Real(1.2), Real(0.4), Real(0.25), Str("Y")});
        // Runs one step past the last item, so the value is also tried as a fifteenth argument.
        for (std::size_t position = 0; position <= base.size(); ++position) {
            for (std::size_t k = 0; k < values.size(); ++k) {
                SCOPED_TRACE(std::string(route.name) + " item " + std::to_string(position + 1) + " value " + std::to_string(k));
                cadhost::resetSession();
                db = acdbHostApplicationServices()->workingDatabase();
                const AcDbObjectId square = AddPolyline(kCcwSquare);
                AddCircle(35, 5, 5);
                Add(new AcDbLine(AcGePoint3d(60, 0, 0), AcGePoint3d(70, 0, 0)));
                Add(new AcDbLine(AcGePoint3d(70, 0, 0), AcGePoint3d(65, 8, 0)));
                Add(new AcDbLine(AcGePoint3d(65, 8, 0), AcGePoint3d(60, 0, 0)));
                resbuf quiet{};
                quiet.restype = RTSHORT;
                quiet.resval.rint = 0;
                ASSERT_EQ(acedSetVar("CMDECHO", &quiet), RTNORM);  // the chain's zooms print nothing
                Item value = values[k];
                // The entity name can only be taken now, as the square is new in each session. It
                // goes into the copy and leaves the table's entry at zero.
                if (value.type == RTENAME) acdbGetAdsName(value.name, square);
                std::vector<Item> items = base;
                if (position < items.size()) {
                    items[position] = value;
                } else {
                    items.push_back(value);
                }
                // An opening bracket alone would leave the list unbalanced. With its closing
                // partner behind it, the value stands for an empty list in the place of one item.
                if (values[k].type == RTLB) items.insert(items.begin() + static_cast<long>(position) + 1, Le());

                const AcDbObjectId path = Call(items);
                EXPECT_TRUE(printed.empty() || printed == kParamsError ||
                            printed.find("Can't calculate start cut angle") != std::string::npos)
                    << printed;
                EXPECT_EQ(cadhost::openObjectCount(), 0);
                // Fatal, so that the log shown belongs to the first combination that caused a
                // fault and later ones do not bury it.
                ASSERT_EQ(cadhost::strictFaults(), 0) << cadhost::strictFaultLog();
                for (const EntityInfo& e : Live()) {
                    if (e.kind != "AcDbPolyline") continue;
                    for (const V& v : Read(e.id)) {
                        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.bulge)) << Describe(Read(e.id));
                    }
                }
                // Without a path the user's entities are all there.
                if (path.isNull()) {
                    // The square, the circle and the three lines of the triangle.
                    EXPECT_EQ(Live().size(), 5u);
                }
            }
        }
    }
}

TEST_F(WPathTest, FlagsAreReadInAnyCase)
{
    // "y" moves the given threading point to the lead length and erases the contour; "i" is
    // inside; the layer keeps its case and the path lands on it.
    AddLayer("Wire");
    const AcDbObjectId square = AddPolyline(kCcwSquare);
    // The given threading point lies 8 above the bottom side. With the move flag set it is brought
    // along the same line to the lead length, (5,3).
    const AcDbObjectId path = Call({Pt(5, 8), Pt(5, 0), Short(0), Short(1), Str("i"), Str("n"), Str("y"), Str("Wire"),
                                    Str("yes"), Real(3.0)});
    ASSERT_FALSE(path.isNull()) << printed;
    const std::vector<V> v = Read(path);
    ASSERT_FALSE(v.empty());
    EXPECT_NEAR(v[0].x, 5.0, kTol);
    EXPECT_NEAR(v[0].y, 3.0, kTol);
    EXPECT_TRUE(IsErased(square));
    for (const EntityInfo& e : Entities()) {
        if (e.id == path) {
            EXPECT_EQ(e.layer, "Wire");
        }
    }
}

TEST_F(WPathTest, EntryFractionDefaultsToAQuarterOfTheSegment)
{
    AddPolyline(kCcwSquare);
    std::vector<Item> items = Required({5, 0}, {5, 0});
    // Item 6. Items 11 to 14 are absent, so the fraction has to come from its default. The entered
    // side runs from (0,0) to (10,0), and 10 - 0.25 x 10 gives the 7.5 below.
    items[5] = Str("y");  // shift the entry
    const AcDbObjectId path = Call(items);
    ASSERT_FALSE(path.isNull()) << printed;
    const std::vector<V> v = Read(path);
    ASSERT_GE(v.size(), 2u);
    // Walked forward, the entry moves to 0.25 of the segment from its end.
    EXPECT_NEAR(v[1].x, 7.5, kTol) << Describe(v);
    EXPECT_NEAR(v[1].y, 0.0, kTol);
}

TEST_F(WPathTest, PolylinePathIsMergedFromItsEntryOn)
{
    // A square with a vertex in the middle of its right side: the path walks it as one segment.
    AddPolyline({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {10, 10, 0}, {0, 10, 0}});
    // The vertex at (10,5) lies on a straight run and is dropped, so the result equals the path of
    // the plain square.
    const AcDbObjectId path = Call(Required({5, 0}, {5, 0}));
    ASSERT_FALSE(path.isNull()) << printed;
    ExpectVertices(Read(path), kCcwSquarePath);
}

TEST_F(WPathTest, NothingAtThePickPointOrNoContourThereMakesNothingQuietly)
{
    AddPolyline(kCcwSquare);
    const std::size_t before = Entities().size();
    // A miss gives the null id without a message, unlike a refused argument, which prints the
    // parameter error.
    EXPECT_TRUE(Call(Required({50, 50}, {50, 50})).isNull());
    EXPECT_EQ(printed, "");

    // A point entity starts no chain.
    Add(new AcDbPoint(AcGePoint3d(30, 30, 0)));
    EXPECT_TRUE(Call(Required({30, 30}, {30, 30})).isNull());
    // The one entity more is the point added by the test itself.
    EXPECT_EQ(Entities().size(), before + 1);
}

TEST_F(WPathTest, BuilderFailureGivesNoPath)
{
    // Threading point on a corner of the contour: the start angle is unknown.
    AddPolyline(kCcwSquare);
    const std::size_t before = Entities().size();
    EXPECT_TRUE(Call(Required({10, 0}, {10, 0})).isNull());
    EXPECT_NE(printed.find("Can't calculate start cut angle"), std::string::npos) << printed;
    // The count includes erased entities, so a failed build on a polyline leaves no trace at all
    // in the drawing.
    EXPECT_EQ(Entities().size(), before);
}

TEST_F(WPathTest, LineStartsAChainInsideTheZoomGuard)
{
    Add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)));
    Add(new AcDbLine(AcGePoint3d(10, 0, 0), AcGePoint3d(10, 10, 0)));
    Add(new AcDbLine(AcGePoint3d(10, 10, 0), AcGePoint3d(0, 10, 0)));
    Add(new AcDbLine(AcGePoint3d(0, 10, 0), AcGePoint3d(0, 0, 0)));
    // The log may already hold commands, so the checks below index from this count.
    const std::size_t commands = cadhost::commandLog().size();
    const AcDbObjectId path = Call(Required({5, 0}, {5, 0}, Short(0), Short(1), "I", "Y"));
    ASSERT_FALSE(path.isNull()) << printed;
    ExpectVertices(Read(path), kCcwSquarePath);
    const std::vector<std::string>& log = cadhost::commandLog();
    // Exactly one pair of zooms encloses the chain search, extents first and previous after it, so
    // the user's view comes back.
    ASSERT_EQ(log.size(), commands + 2);
    EXPECT_EQ(log[commands], "ZOOM E");
    EXPECT_EQ(log[commands + 1], "ZOOM P");
    // Only the path is left: the lines and the temporary chain are erased.
    const std::vector<EntityInfo> live = Live();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].id, path);
}

// ---- circles -----------------------------------------------------------------------------------

TEST_F(WPathTest, CircleOfRadiusFiveEntersAtTheCutInPointWithTwoHalfCircles)
{
    // The circle is kept by the erase flag "N" and serves both directions; the second call runs
    // with the first path still in the drawing.
    const AcDbObjectId circle = AddCircle(0, 0, 5);
    for (int direction : {1, 0}) {
        SCOPED_TRACE(direction);
        const AcDbObjectId path = Call(Required({5, 0}, {5, 0}, Short(0), Short(direction)));
        ASSERT_FALSE(path.isNull()) << printed;
        // Sign of both half circles. A bulge of 1 is tan(45 degrees), a 180 degree arc, and -1 is
        // the same arc walked clockwise.
        const double s = direction == 1 ? 1.0 : -1.0;
        ExpectVertices(Read(path), {{2, 0, 0}, {5, 0, s}, {-5, 0, s}, {5, 0, 0}});
        EXPECT_EQ(XData(path, "WIRDIR"), WirDir(direction == 1 ? "1" : "0", "10"));
        EXPECT_EQ(XData(path, "WIROIL"), "");
    }
    // The temporary contours are gone, the circle stays.
    const std::vector<EntityInfo> live = Live();
    // The circle and one path for each direction. The circle was added first, so it comes first in
    // database order.
    ASSERT_EQ(live.size(), 3u);
    EXPECT_EQ(live[0].id, circle);
}

TEST_F(WPathTest, CircleWithOilHoleMergesTheQuarterArcAndTagsTheHeight)
{
    const AcDbObjectId circle = AddCircle(0, 0, 5);
    const AcDbObjectId path = Call(With(Required({5, 0}, {5, 0}, Short(1), Short(1), "I", "Y"), {Real(1.2), Real(0.4)}));
    ASSERT_FALSE(path.isNull()) << printed;
    const std::vector<V> v = Read(path);
    // Threading point, apex, chord end, P0, other chord end, apex.
    ASSERT_EQ(v.size(), 6u) << Describe(v);
    EXPECT_NEAR(v[3].x, -5.0, kTol);
    EXPECT_NEAR(v[3].y, 0.0, kTol);
    // From the chord ends to P0 and back: the whole circle but the chord's arc.
    const double chordArc = 2.0 * std::asin(0.6 / 5.0);
    // Four times the arctangent of a bulge gives back the arc's angle. The half chord 0.6 on
    // radius 5 makes the left-out arc 2 x asin(0.12), about 0.2406 rad, so the two arcs must add
    // up to about 6.0426.
    EXPECT_NEAR(4.0 * std::atan(v[2].bulge) + 4.0 * std::atan(v[3].bulge), 2.0 * kPi - chordArc, 1e-9);
    EXPECT_EQ(XData(path, "WIROIL"), WirOil("1", "0.4"));
    EXPECT_TRUE(IsErased(circle));
}

TEST_F(WPathTest, CircleThatYieldsNoPathLeavesNothingBehind)
{
    // The threading point on the cut-in point next to a vertex of the temporary contour: the
    // builder refuses (start cut angle); the circle and nothing else stays.
    const AcDbObjectId circle = AddCircle(0, 0, 0.25);
    // The erase flag is "Y" here, yet the circle must survive: the source may only be erased once
    // a path exists.
    EXPECT_TRUE(Call(Required({0.25, 0}, {0.25, 0}, Short(1), Short(1), "I", "Y")).isNull());
    EXPECT_NE(printed.find("Can't calculate start cut angle"), std::string::npos) << printed;
    std::vector<EntityInfo> live = Live();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].id, circle);

    // Straight through MakeCircleWirePath with a number the builder refuses.
    CWirePathParams p;
    p.cutInPoint = p.threadPoint = AcGePoint3d(0.25, 0, 0);
    // LispWPath refuses such a number in its argument walk. The direct call goes round that walk,
    // so the builder has to turn it down itself and the temporary contour must still be removed.
    p.leadLength = kNaN;
    p.direction = 1.0;
    p.eraseFlag = "Y";
    AcDbObjectId id;
    MakeCircleWirePath(circle, p, id);
    EXPECT_TRUE(id.isNull());
    live = Live();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].id, circle);
    // The caller's record comes back with its own erase flag, whatever the function needed for its
    // temporary contour.
    EXPECT_EQ(p.eraseFlag, "Y");
}

TEST_F(WPathTest, SmallCircleWithAVertexEntryKeepsItsLeadInAndHasNoOilHole)
{
    // Mode 1 with oil width 1.2: a contour vertex within 0.6 of the cut-in point is the entry.
    // r 0.4: P1 (0.57 away) is the entry; r 0.25: P0 (0.5 away).
    struct Case {
        double r;
        std::vector<V> path;
    };
    // The limit is half the oil width, 0.6. With r 0.4 the far point P0 is 2r = 0.8 away and drops
    // out, while P1 at r x sqrt(2) = 0.57 is within reach. With r 0.25 P0 is only 0.5 away and
    // becomes the entry.
    const double r1 = 0.4, r0 = 0.25;
    const std::vector<Case> cases = {
        {r1, {{0, 0, 0}, {0, -r1, kT38}, {-r1, 0, kT8}, {0, -r1, 0}}},
        {r0, {{0, 0, 0}, {-r0, 0, kT8}, {0, -r0, kT38}, {-r0, 0, 0}}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.r);
        cadhost::resetSession();
        db = acdbHostApplicationServices()->workingDatabase();
        AddCircle(0, 0, tc.r);
        const AcDbObjectId path = Call(Required({0, 0}, {tc.r, 0}, Short(1), Short(1)));
        ASSERT_FALSE(path.isNull()) << printed;
        // The threading point differs from the cut-in point, so it stays at (0,0) although the
        // lead length is 3. One arc covers 270 degrees and the other 90, in the order set by the
        // entry vertex.
        ExpectVertices(Read(path), tc.path);
        // Mode 1 still writes the list, but with height 0 in place of the default 0.4, because no
        // hole was made.
        EXPECT_EQ(XData(path, "WIROIL"), WirOil("1", "0"));
        EXPECT_EQ(XData(path, "WIRDIR"), WirDir("1", tc.r == r1 ? "0.8" : "0.5"));
    }
}

TEST_F(WPathTest, CircleAboveTheDrawingPlaneIsMergedOnlyByTheArcRoute)
{
    // The path lies at z 0, P1 at the circle's elevation: the plain route compares in 3-D.
    const AcDbObjectId raised = AddCircle(0, 0, 5, nullptr, 2.0);
    CWirePathParams p;
    p.threadPoint = p.cutInPoint = AcGePoint3d(5, 0, 0);
    p.leadLength = 3.0;
    p.direction = 1.0;
    p.side = "I";
    p.eraseFlag = "N";
    p.arcLeadFlag = "Y";
    AcDbObjectId plain;
    MakeCircleWirePath(raised, p, plain);
    ASSERT_FALSE(plain.isNull());
    // The second half of the circle stays split into two quarter arcs at (0,-5), since P1 at z 2
    // does not match the path vertex at z 0.
    ExpectVertices(Read(plain), {{2, 0, 0}, {5, 0, 1}, {-5, 0, kT8}, {0, -5, kT8}, {5, 0, 0}});

    CWirePathParamsEx ex;
    // Copies only the base part; the fields that exist in the extended record alone keep their
    // starting values.
    static_cast<CWirePathParams&>(ex) = p;
    ex.circleArcCount = 0;
    AcDbObjectId arcs;
    MakeCircleWirePathArcs(raised, ex, arcs);
    ASSERT_FALSE(arcs.isNull());
    // The same circle gives two half circles here: the quarter arcs are merged despite the
    // elevation.
    ExpectVertices(Read(arcs), {{2, 0, 0}, {5, 0, 1}, {-5, 0, 1}, {5, 0, 0}});
}

TEST_F(WPathTest, ArcCountsOfTheCircleRoute)
{
    struct Case {
        // Value of circleArcCount; the other member is the number of arcs expected in the path.
        // Counts 0 to 4 select 2, 3, 4, 6 and 8 arcs, and a value outside that range falls back to
        // 3.
        int count;
        int arcs;
    };
    for (const Case& tc : std::vector<Case>{{0, 2}, {1, 3}, {2, 4}, {3, 6}, {4, 8}, {5, 3}, {-1, 3}, {1000, 3}}) {
        SCOPED_TRACE(tc.count);
        cadhost::resetSession();
        db = acdbHostApplicationServices()->workingDatabase();
        const AcDbObjectId circle = AddCircle(0, 0, 5, "HOLES");
        CWirePathParamsEx p;
        p.threadPoint = p.cutInPoint = AcGePoint3d(5, 0, 0);
        p.leadLength = 3.0;
        p.direction = 1.0;
        p.side = "I";
        // Lower case on purpose: the flag has to work when the function is called directly,
        // without the argument walk, and must be unchanged afterwards.
        p.eraseFlag = "y";
        p.arcLeadFlag = "Y";
        p.circleArcCount = tc.count;
        AcDbObjectId path;
        MakeCircleWirePathArcs(circle, p, path);
        ASSERT_FALSE(path.isNull());
        const std::vector<V> v = Read(path);
        // Threading point, entry, the contour's vertices, the entry again; two arcs merge to two.
        EXPECT_EQ(v.size(), tc.arcs == 2 ? 4u : static_cast<std::size_t>(tc.arcs + 2)) << Describe(v);
        EXPECT_EQ(XData(path, "WIRDIR"), WirDir("1", "10"));
        EXPECT_EQ(p.eraseFlag, "y");
        // The temporary contour lay on the circle's layer; it and the circle are erased.
        for (const EntityInfo& e : Entities()) {
            // The path itself is left out; what remains is the circle and the temporary contour,
            // both erased by now.
            if (e.id == path) continue;
            EXPECT_TRUE(e.erased) << e.kind;
            EXPECT_EQ(e.layer, "HOLES") << e.kind;
        }
    }
}

TEST_F(WPathTest, FourArcsCounterClockwiseHoldTheCutInPointInTheirDoubleArc)
{
    const AcDbObjectId circle = AddCircle(0, 0, 5);
    CWirePathParamsEx p;
    p.threadPoint = p.cutInPoint = AcGePoint3d(5, 0, 0);
    p.leadLength = 3.0;
    p.direction = 1.0;
    p.side = "I";
    p.eraseFlag = "N";
    p.arcLeadFlag = "Y";
    // Selects four arcs of 90 degrees, hence the bulge tan(22.5 degrees) on each arc segment
    // below.
    p.circleArcCount = 2;
    AcDbObjectId path;
    MakeCircleWirePathArcs(circle, p, path);
    ASSERT_FALSE(path.isNull());
    // Vertices at 90, 180 and 270 degrees; the entry splits the 180-degree arc in its middle.
    ExpectVertices(Read(path), {{2, 0, 0}, {5, 0, kT8}, {0, 5, kT8}, {-5, 0, kT8}, {0, -5, kT8}, {5, 0, 0}});

    // Clockwise: the vertices run the other way, bulges negated.
    p.direction = 0.0;
    // The erase flag is "N", so the same circle is still there for the second direction.
    AcDbObjectId cw;
    MakeCircleWirePathArcs(circle, p, cw);
    ASSERT_FALSE(cw.isNull());
    ExpectVertices(Read(cw), {{2, 0, 0}, {5, 0, -kT8}, {0, -5, -kT8}, {-5, 0, -kT8}, {0, 5, -kT8}, {5, 0, 0}});
    EXPECT_EQ(XData(cw, "WIRDIR"), WirDir("0", "10"));
    EXPECT_FALSE(IsErased(circle));
}

TEST_F(WPathTest, DegenerateCirclesMakeNothing)
{
    // Radius 0: there is no contour to cut, so no path may come out of it.
    const AcDbObjectId point = AddCircle(0, 0, 0.0);
    CWirePathParams p;
    p.threadPoint = AcGePoint3d(0, 0, 0);
    p.cutInPoint = AcGePoint3d(1, 0, 0);
    p.leadLength = 3.0;
    p.direction = 1.0;
    AcDbObjectId id;
    MakeCircleWirePath(point, p, id);
    EXPECT_TRUE(id.isNull());
    // Not a circle at all.
    const AcDbObjectId square = AddPolyline(kCcwSquare);
    // The id is still null from the call before, so the check after this line shows that an entity
    // of the wrong class leaves it so.
    MakeCircleWirePath(square, p, id);
    EXPECT_TRUE(id.isNull());
    // The two entities are the ones added here. Erased ones are counted too, so not even a
    // temporary contour was made.
    EXPECT_EQ(Entities().size(), 2u);
}

// ---- SetWirePathDirection ----------------------------------------------------------------------

TEST_F(WPathTest, SetWirePathDirectionTagsTheLoopsOrientation)
{
    // Clockwise loop round the square 20..30 x 0..10, entered at (20,5).
    const AcDbObjectId cw = AddPolyline({{25, 5, 0}, {20, 5, 0}, {20, 10, 0}, {30, 10, 0}, {30, 0, 0}, {20, 0, 0}, {20, 5, 0}}, false);
    // Same loop and lead-in walked the other way round: from (20,5) down the left side and then
    // right along the bottom, which is counter-clockwise and must give digit 1.
    const AcDbObjectId ccw = AddPolyline({{25, 5, 0}, {20, 5, 0}, {20, 0, 0}, {30, 0, 0}, {30, 10, 0}, {20, 10, 0}, {20, 5, 0}}, false);
    EXPECT_TRUE(SetWirePathDirection(cw));
    EXPECT_TRUE(SetWirePathDirection(ccw));
    EXPECT_EQ(XData(cw, "WIRDIR"), WirDir("0", "0", "NOCUTOPEN"));
    EXPECT_EQ(XData(ccw, "WIRDIR"), WirDir("1", "0", "NOCUTOPEN"));
    // The path itself is unchanged.
    EXPECT_EQ(Read(cw).size(), 7u);

    // A path that already carries "WIRDIR" keeps it.
    ASSERT_TRUE(WriteWirDir(ccw, "0", 4.0));
    // The loop runs counter-clockwise but the stored digit says 0. The call answers true and
    // leaves the stored digit, size and missing marker as they are; it does not recompute them.
    EXPECT_TRUE(SetWirePathDirection(ccw));
    EXPECT_EQ(XData(ccw, "WIRDIR"), WirDir("0", "4"));
}

TEST_F(WPathTest, SetWirePathDirectionRefusesWhatIsNoPath)
{
    const AcDbObjectId closed = AddPolyline(kCcwSquare);
    const AcDbObjectId shortOne = AddPolyline({{0, 0, 0}, {5, 0, 0}}, false);
    // Its loop has no extent: the orientation is undecided.
    const AcDbObjectId flat = AddPolyline({{0, 5, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, false);
    const AcDbObjectId line = Add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)));
    // Each fails for another reason: the second and last vertex differ, there are too few
    // vertices, the loop has no area, or the entity is no polyline. A refusal must leave no data
    // behind.
    for (AcDbObjectId id : {closed, shortOne, flat, line}) {
        EXPECT_FALSE(SetWirePathDirection(id));
        EXPECT_EQ(XData(id, "WIRDIR"), "");
    }
    EXPECT_FALSE(SetWirePathDirection(AcDbObjectId()));
}

TEST_F(WPathTest, SetWirePathDirectionAnswersTheWritesResult)
{
    const AcDbObjectId path = AddPolyline({{25, 5, 0}, {20, 5, 0}, {20, 10, 0}, {30, 10, 0}, {30, 0, 0}, {20, 0, 0}, {20, 5, 0}}, false);
    // Held open for read elsewhere, the path refuses the write of its data.
    AcDbPolyline* holder = nullptr;
    // An object open for read cannot be opened for write by someone else, which makes the write of
    // the extended data fail without touching the path's geometry.
    ASSERT_EQ(acdbOpenObject(holder, path, AcDb::kForRead), Acad::eOk);
    EXPECT_FALSE(SetWirePathDirection(path));
    holder->close();
    EXPECT_GE(cadhost::strictFaults(), 1);  // the refused write open
    // The refused open was provoked here, so the counter is cleared; TearDown would otherwise
    // report it as a fault of the test.
    cadhost::resetStrictFaults();
    EXPECT_EQ(XData(path, "WIRDIR"), "");
}

// ---- zoom guard --------------------------------------------------------------------------------

TEST_F(WPathTest, ZoomGuardFramesTheExtentsAndGoesBack)
{
    AddPolyline(kCcwSquare);
    // The view height before the zoom, set to 100 in SetUp; the guard has to bring it back.
    resbuf before{};
    ASSERT_EQ(acedGetVar("VIEWSIZE", &before), RTNORM);
    const long redraws = cadhost::redrawCount();
    const long flushes = cadhost::flushGraphicsCount();
    const std::size_t commands = cadhost::commandLog().size();
    {
        // The constructor zooms to the extents and the destructor goes back, so the inner block
        // fixes when the view returns.
        CZoomExtentsGuard guard;
        resbuf inside{};
        ASSERT_EQ(acedGetVar("VIEWSIZE", &inside), RTNORM);
        // The only entity is a square 10 units high, so the view height at its extents is 10.
        EXPECT_DOUBLE_EQ(inside.resval.rreal, 10.0);
        EXPECT_EQ(cadhost::redrawCount() - redraws, 1);
        EXPECT_EQ(cadhost::flushGraphicsCount() - flushes, 1);
    }
    resbuf after{};
    ASSERT_EQ(acedGetVar("VIEWSIZE", &after), RTNORM);
    EXPECT_DOUBLE_EQ(after.resval.rreal, before.resval.rreal);
    // One redraw and one flush on entry and the same again on leaving, so the screen follows both
    // changes of view.
    EXPECT_EQ(cadhost::redrawCount() - redraws, 2);
    EXPECT_EQ(cadhost::flushGraphicsCount() - flushes, 2);
    const std::vector<std::string>& log = cadhost::commandLog();
    ASSERT_EQ(log.size(), commands + 2);
    EXPECT_EQ(log[commands], "ZOOM E");
    EXPECT_EQ(log[commands + 1], "ZOOM P");
    // Drops what was printed during the zooms; this test looks only at the view, the counters and
    // the command log.
    cadhost::takePrinted();
}

}  // namespace
