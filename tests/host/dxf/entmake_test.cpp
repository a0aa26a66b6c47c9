// Entities made, changed and erased from DXF groups (acdbEntMake, acdbEntMod, acdbEntDel,
// acdbEntUpd): what they make reads back through acdbEntGet and survives a save, a refused list
// changes nothing, and nothing is left open or allocated.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "host/database.h"
#include "host/dxf.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/strict.h"

namespace {

// Six entities with handles 30 to 35, the ellipse last, which the acdbEntLast checks rely on. The
// current layer is CUT, so an entity made without group 8 lands there. KV is the one registered
// application, and the layers are 0 with colour 7 and CUT with colour 1.
const char* kDrawing =
    "0\nSECTION\n2\nHEADER\n9\n$CLAYER\n8\nCUT\n0\nENDSEC\n"
    "0\nSECTION\n2\nTABLES\n"
    "0\nTABLE\n2\nLAYER\n0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n0\nLAYER\n2\nCUT\n70\n0\n62\n1\n6\nCONTINUOUS\n0\nENDTAB\n"
    "0\nTABLE\n2\nAPPID\n0\nAPPID\n2\nKV\n70\n0\n0\nENDTAB\n"
    "0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n5\n30\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n5\n31\n0\n"
    "0\nCIRCLE\n5\n31\n8\nCUT\n10\n5\n20\n5\n30\n0\n40\n1\n"
    "0\nLWPOLYLINE\n5\n32\n8\n0\n90\n3\n70\n1\n10\n0\n20\n0\n42\n0.5\n10\n4\n20\n0\n10\n4\n20\n3\n"
    "0\nARC\n5\n33\n8\n0\n10\n1\n20\n2\n30\n0\n40\n3\n50\n90\n51\n180\n"
    "0\nTEXT\n5\n34\n8\n0\n10\n1\n20\n1\n30\n0\n40\n2\n1\nOLD\n"
    "0\nELLIPSE\n5\n35\n8\n0\n10\n0\n20\n0\n30\n0\n11\n4\n21\n0\n31\n0\n40\n0.5\n41\n0\n42\n6.283185307179586\n"
    "0\nENDSEC\n0\nEOF\n";

using Pt = std::array<double, 3>;
using Name = std::array<std::int64_t, 2>;

// One group of a list under construction: the value's kind follows the code, as in the host.
struct G {
    int code;
    // Numbers of each kind are held as double; List casts them to the width the group code asks
    // for.
    std::variant<std::string, double, Pt, Name> value;
    G(int c, const char* s) : code(c), value(std::string(s)) {}
    G(int c, double v) : code(c), value(v) {}
    // Needed for literals such as the 0 in {70, 0}: without an exact int match, 0 would convert
    // equally well to double and to a null pointer, and the call would be ambiguous.
    G(int c, int v) : code(c), value(static_cast<double>(v)) {}
    G(int c, Pt p) : code(c), value(p) {}
    G(int c, Name n) : code(c), value(n) {}
    G(int c, const ads_name n) : code(c), value(Name{n[0], n[1]}) {}
    // Explicit, so that a bare integer does not silently become a group; the marker has to be
    // written G(-3).
    explicit G(int c) : code(c), value(0.0) {}  // -3
};

// A list the test owns and releases.
class List {
public:
    // Builds the chain in the order given. tail points at the link to fill next, first mHead and
    // then the rbnext of the newest buffer, so the first group needs no special case. An empty
    // vector leaves mHead null.
    explicit List(const std::vector<G>& groups) {
        resbuf** tail = &mHead;
        for (const G& g : groups) {
            // Code 0 is stored under RTDXF0, while the switch below still goes by the plain code.
            // Readers of lists in these tests accept both forms.
            resbuf* rb = acutNewRb(g.code == 0 ? RTDXF0 : g.code);
            switch (cadhost::valueKind(g.code)) {
            case cadhost::ValueKind::String:
                // The buffer gets its own allocated copy, which acutRelRb frees with the chain.
                // std::get throws if a case pairs a code with a value of another kind, such as a
                // string under 40.
                acutNewString(std::get<std::string>(g.value).c_str(), rb->resval.rstring);
                break;
            case cadhost::ValueKind::Real: rb->resval.rreal = std::get<double>(g.value); break;
            case cadhost::ValueKind::Short: rb->resval.rint = static_cast<short>(std::get<double>(g.value)); break;
            case cadhost::ValueKind::Long: rb->resval.rlong = static_cast<std::int32_t>(std::get<double>(g.value)); break;
            case cadhost::ValueKind::Point:
                for (int i = 0; i < 3; ++i) rb->resval.rpoint[i] = std::get<Pt>(g.value)[i];
                break;
            case cadhost::ValueKind::Name:
                rb->resval.rlname[0] = std::get<Name>(g.value)[0];
                rb->resval.rlname[1] = std::get<Name>(g.value)[1];
                break;
            default: break;
            }
            *tail = rb;
            tail = &rb->rbnext;
        }
    }
    ~List() { acutRelRb(mHead); }
    // Not copyable, since two owners would release the same chain twice.
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    const resbuf* get() const { return mHead; }

private:
    resbuf* mHead = nullptr;
};

// Fifteen significant digits hide noise in the last bits, and %g drops trailing zeros: 2.5 gives
// "2.5", 3.0 gives "3", and half of pi gives "1.5707963267949".
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

// The text form of one value, chosen by its group code as List does when writing. Kinds without a
// branch, entity names among them, give an empty string.
std::string show(const resbuf* rb) {
    const int code = rb->restype == RTDXF0 ? 0 : rb->restype;
    switch (cadhost::valueKind(code)) {
    case cadhost::ValueKind::String: return rb->resval.rstring ? rb->resval.rstring : "";
    case cadhost::ValueKind::Real: return number(rb->resval.rreal);
    case cadhost::ValueKind::Short: return std::to_string(rb->resval.rint);
    case cadhost::ValueKind::Long: return std::to_string(rb->resval.rlong);
    case cadhost::ValueKind::Point:
        return number(rb->resval.rpoint[0]) + "," + number(rb->resval.rpoint[1]) + "," + number(rb->resval.rpoint[2]);
    default: return "";
    }
}

const double kPi = 3.141592653589793;

class EntMake : public ::testing::Test {
protected:
    // Strict faults are reset first, so that those of an earlier test do not count against this
    // one. The buffer baseline is read after the load, and the database is made the working one
    // because the entity calls name none.
    void SetUp() override {
        cadhost::resetStrictFaults();
        cadhost::DxfError err;
        ASSERT_TRUE(cadhost::loadDxfFromMemory(kDrawing, "entmake.dxf", *db, err)) << err.text();
        previous = acdbHostApplicationServices()->workingDatabase();
        acdbHostApplicationServices()->setWorkingDatabase(db.get());
        buffers = cadhost::liveResbufCount();
    }
    // These checks follow every test of the fixture: no object left open, no strict fault and no
    // result buffer above the baseline. A List local to the test body is already destroyed by now,
    // so its buffers do not count. The working database is restored while db still exists.
    void TearDown() override {
        EXPECT_EQ(cadhost::openObjectCount(), 0);
        EXPECT_EQ(cadhost::strictFaults(), 0) << cadhost::strictFaultLog();
        EXPECT_EQ(cadhost::liveResbufCount(), buffers) << "result buffers left";
        acdbHostApplicationServices()->setWorkingDatabase(previous);
    }

    void named(const char* handle, ads_name name) { ASSERT_EQ(acdbHandEnt(handle, name), RTNORM) << handle; }

    // The groups of an entity with the given codes, in list order: "8:CUT 10:0,0,0". With an
    // application, its extended data is read too.
    static std::string groupsOf(const ads_name ent, const std::vector<int>& codes, const char* app = nullptr) {
        // Without an application the filter stays null and plain acdbEntGet is used, which gives
        // no extended data. The filter is released as soon as the list is there.
        resbuf* apps = app ? acutBuildList(RTSTR, app, 0) : nullptr;
        resbuf* list = app ? acdbEntGetX(ent, apps) : acdbEntGet(ent);
        acutRelRb(apps);
        // Keeps an entity that cannot be read apart from one that merely lacks the codes asked
        // for, which gives an empty string.
        if (list == nullptr) return "(none)";
        std::string out;
        for (const resbuf* rb = list; rb; rb = rb->rbnext) {
            const int code = rb->restype == RTDXF0 ? 0 : rb->restype;
            // The outer loop follows the list, so the order of codes does not matter: asking a
            // text for {1, 40} gives "40:3 1:NEW".
            for (int c : codes)
                if (c == code) out += (out.empty() ? "" : " ") + std::to_string(code) + ":" + show(rb);
        }
        acutRelRb(list);
        return out;
    }

    // Every group but the name: what a refused change must leave as it was.
    static std::string everything(const ads_name ent) {
        resbuf* list = acdbEntGet(ent);
        std::string out;
        // Group 330, a reference to another object, is left out along with the name. Extended data
        // is not requested, so a change to it would not show here. An erased entity gives an empty
        // string.
        for (const resbuf* rb = list; rb; rb = rb->rbnext)
            if (rb->restype != -1 && rb->restype != 330) out += std::to_string(rb->restype) + ":" + show(rb) + " ";
        acutRelRb(list);
        return out;
    }

    // Counts by walking model space, so erased entities and table records are not included.
    int entityCount() {
        int n = 0;
        ads_name e;
        for (int rc = acdbEntNext(nullptr, e); rc == RTNORM; rc = acdbEntNext(e, e)) ++n;
        return n;
    }

    // Compared before and after a refused call to prove that no layer was added on the way. Each
    // record, the iterator and the table are let go here, or the open object check in TearDown
    // would fail.
    std::vector<std::string> layerNames() {
        std::vector<std::string> out;
        AcDbLayerTable* table = nullptr;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so needs a void
        // function.
        EXPECT_EQ(db->getLayerTable(table, AcDb::kForRead), Acad::eOk);
        AcDbLayerTableIterator* it = nullptr;
        table->newIterator(it);
        for (it->start(); !it->done(); it->step()) {
            AcDbLayerTableRecord* rec = nullptr;
            if (it->getRecord(rec, AcDb::kForRead) != Acad::eOk) continue;
            out.push_back(rec->name());
            rec->close();
        }
        delete it;
        table->close();
        return out;
    }

    // The defaulted comparison covers all four fields, so one EXPECT_EQ checks the whole state.
    struct LayerState {
        int color;
        bool off, frozen, locked;
        bool operator==(const LayerState&) const = default;
    };
    LayerState layer(const char* name) {
        AcDbLayerTable* table = nullptr;
        EXPECT_EQ(db->getLayerTable(table, AcDb::kForRead), Acad::eOk);
        AcDbLayerTableRecord* rec = nullptr;
        const Acad::ErrorStatus es = table->getAt(name, rec, AcDb::kForRead);
        // The record is opened on its own, so the table can be closed before the record is read,
        // and it is closed on the failing path too.
        table->close();
        EXPECT_EQ(es, Acad::eOk) << name;
        // A missing layer has already failed the test by now; colour 0 with no flags just gives
        // the caller something to compare.
        if (rec == nullptr) return {};
        LayerState s{rec->color().colorIndex(), rec->isOff(), rec->isFrozen(), rec->isLocked()};
        rec->close();
        return s;
    }

    // Held by pointer because the save and load test replaces the whole database halfway.
    std::unique_ptr<AcDbDatabase> db = std::make_unique<AcDbDatabase>(false);
    AcDbDatabase* previous = nullptr;
    long buffers = 0;
};

// ---------------------------------------------------------------------------------------------

struct MakeCase {
    // One accepted list, the codes to read back from the new entity, and the text groupsOf must
    // give for them.
    const char* what;
    std::vector<G> list;
    std::vector<int> codes;
    const char* read;
};

class Makes : public EntMake, public ::testing::WithParamInterface<MakeCase> {};

// Runs once for each case. The count must grow by exactly one, and since a new entity goes to the
// end of model space, acdbEntLast finds it.
TEST_P(Makes, WhatEntGetReadsBack) {
    const MakeCase& c = GetParam();
    const int before = entityCount();
    List list(c.list);
    ASSERT_EQ(acdbEntMake(list.get()), RTNORM) << c.what;
    EXPECT_EQ(entityCount(), before + 1);
    ads_name last;
    ASSERT_EQ(acdbEntLast(last), RTNORM);
    // KV is passed for every case; it makes no difference to those that do not ask for codes from
    // 1000 up.
    EXPECT_EQ(groupsOf(last, c.codes, "KV"), c.read) << c.what;
}

// The expected texts also hold what the host fills in. Layer WIRE is created on demand, and a
// missing 8 gives CUT. In the widths case the first vertex keeps its own 40 and 41, 1 and 2, while
// the second takes 0.5 from group 43. A centred text without 11 gets its 10 there. Test names use
// the index, because the descriptions contain spaces, which test names may not.
INSTANTIATE_TEST_SUITE_P(
    Types, Makes,
    ::testing::Values(
        MakeCase{"line on a layer it makes", {{0, "LINE"}, {8, "WIRE"}, {62, 1}, {10, Pt{0, 0, 0}}, {11, Pt{10, 5, 0}}},
                 {0, 8, 62, 10, 11}, "0:LINE 8:WIRE 62:1 10:0,0,0 11:10,5,0"},
        MakeCase{"circle on the current layer, colour BYLAYER", {{0, "CIRCLE"}, {10, Pt{5, 5, 1}}, {40, 2.5}},
                 {0, 8, 62, 10, 40}, "0:CIRCLE 8:CUT 10:5,5,1 40:2.5"},
        MakeCase{"type in lower case, name before it", {{-1, Name{0, 0}}, {0, "arc"}, {10, Pt{1, 2, 0}}, {40, 3},
                                                        {50, kPi / 2}, {51, kPi}},
                 {0, 10, 40, 50, 51}, "0:ARC 10:1,2,0 40:3 50:1.5707963267949 51:3.14159265358979"},
        MakeCase{"point with a thickness", {{0, "POINT"}, {10, Pt{7, 8, 9}}, {39, 2}}, {0, 10, 39}, "0:POINT 10:7,8,9 39:2"},
        MakeCase{"closed polyline with a bulge",
                 {{0, "LWPOLYLINE"}, {100, "AcDbEntity"}, {100, "AcDbPolyline"}, {90, 3}, {70, 1},
                  {10, Pt{0, 0, 0}}, {42, 0.5}, {10, Pt{4, 0, 0}}, {10, Pt{4, 3, 0}}},
                 {90, 70, 10, 42}, "90:3 70:1 10:0,0,0 42:0.5 10:4,0,0 42:0 10:4,3,0 42:0"},
        MakeCase{"polyline widths: its own before the constant one",
                 {{0, "LWPOLYLINE"}, {100, "AcDbEntity"}, {100, "AcDbPolyline"}, {90, 2}, {43, 0.5}, {38, 2},
                  {10, Pt{0, 0, 0}}, {40, 1}, {41, 2}, {10, Pt{4, 0, 0}}},
                 {38, 10, 40, 41}, "38:2 10:0,0,0 40:1 41:2 10:4,0,0 40:0.5 41:0.5"},
        MakeCase{"text with its style and angle",
                 {{0, "TEXT"}, {10, Pt{1, 2, 0}}, {40, 2.5}, {1, "Hello"}, {50, 0.5}, {7, "ROMANS"}},
                 {1, 10, 40, 50, 7}, "10:1,2,0 40:2.5 1:Hello 50:0.5 7:ROMANS"},
        MakeCase{"centred text hangs on its insertion point when no 11",
                 {{0, "TEXT"}, {10, Pt{3, 4, 0}}, {40, 1}, {1, "C"}, {72, 1}}, {72, 11}, "72:1 11:3,4,0"},
        MakeCase{"extended data of a registered application",
                 {{0, "LINE"}, {10, Pt{0, 0, 0}}, {11, Pt{1, 0, 0}}, G(-3), {1001, "KV"}, {1000, "tag"}, {1070, 3}},
                 {1001, 1000, 1070}, "1001:KV 1000:tag 1070:3"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// One list that acdbEntMake must reject, with a description for the failure message.
struct RefusedCase {
    const char* what;
    std::vector<G> list;
};

class RefusesToMake : public EntMake, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusesToMake, AndMakesNothing) {
    const RefusedCase& c = GetParam();
    const int before = entityCount();
    // Most lists name a layer NEW that the drawing lacks. A call that created it before finding
    // the bad group would leave it behind, and the entity count alone would not show that.
    const std::vector<std::string> layers = layerNames();
    List list(c.list);
    EXPECT_EQ(acdbEntMake(list.get()), RTREJ) << c.what;
    EXPECT_EQ(entityCount(), before) << c.what;
    EXPECT_EQ(layerNames(), layers) << c.what;
}

// Each list is meant to have a single fault. Some limits differ by type: colour 0 is BYBLOCK on an
// entity but refused for a layer, and a negative colour is refused on an entity but turns a layer
// off. Colour 256 is BYLAYER, so 257 is the first value above the range. "cut" clashes with CUT
// because layer names ignore case.
INSTANTIATE_TEST_SUITE_P(
    BadLists, RefusesToMake,
    ::testing::Values(
        RefusedCase{"no type", {{8, "NEW"}, {10, Pt{0, 0, 0}}, {11, Pt{1, 1, 0}}}},
        RefusedCase{"type after other groups", {{8, "NEW"}, {0, "LINE"}, {10, Pt{0, 0, 0}}, {11, Pt{1, 1, 0}}}},
        RefusedCase{"unknown type", {{0, "BOGUS"}, {8, "NEW"}, {10, Pt{0, 0, 0}}}},
        RefusedCase{"a type entmake does not make", {{0, "ELLIPSE"}, {8, "NEW"}, {10, Pt{0, 0, 0}}, {11, Pt{1, 0, 0}}, {40, 0.5}}},
        RefusedCase{"line without its end", {{0, "LINE"}, {8, "NEW"}, {10, Pt{0, 0, 0}}}},
        RefusedCase{"circle of radius 0", {{0, "CIRCLE"}, {8, "NEW"}, {10, Pt{0, 0, 0}}, {40, 0.0}}},
        RefusedCase{"arc without its end angle", {{0, "ARC"}, {8, "NEW"}, {10, Pt{0, 0, 0}}, {40, 1}, {50, 0.0}}},
        RefusedCase{"text without its string", {{0, "TEXT"}, {8, "NEW"}, {10, Pt{0, 0, 0}}, {40, 1}}},
        RefusedCase{"text of height 0", {{0, "TEXT"}, {8, "NEW"}, {10, Pt{0, 0, 0}}, {40, 0.0}, {1, "x"}}},
        RefusedCase{"text alignment out of range", {{0, "TEXT"}, {8, "NEW"}, {10, Pt{0, 0, 0}}, {40, 1}, {1, "x"}, {72, 9}}},
        RefusedCase{"polyline without its subclass markers",
                    {{0, "LWPOLYLINE"}, {8, "NEW"}, {90, 2}, {10, Pt{0, 0, 0}}, {10, Pt{1, 0, 0}}}},
        RefusedCase{"polyline whose 90 miscounts",
                    {{0, "LWPOLYLINE"}, {100, "AcDbEntity"}, {100, "AcDbPolyline"}, {8, "NEW"}, {90, 3},
                     {10, Pt{0, 0, 0}}, {10, Pt{1, 0, 0}}}},
        RefusedCase{"polyline without vertices", {{0, "LWPOLYLINE"}, {100, "AcDbEntity"}, {100, "AcDbPolyline"}, {90, 0}}},
        RefusedCase{"layer name not valid", {{0, "LINE"}, {8, "A<B"}, {10, Pt{0, 0, 0}}, {11, Pt{1, 1, 0}}}},
        RefusedCase{"unknown linetype", {{0, "LINE"}, {8, "NEW"}, {6, "NOSUCH"}, {10, Pt{0, 0, 0}}, {11, Pt{1, 1, 0}}}},
        RefusedCase{"colour above BYLAYER", {{0, "LINE"}, {8, "NEW"}, {62, 257}, {10, Pt{0, 0, 0}}, {11, Pt{1, 1, 0}}}},
        RefusedCase{"negative colour", {{0, "LINE"}, {8, "NEW"}, {62, -1}, {10, Pt{0, 0, 0}}, {11, Pt{1, 1, 0}}}},
        RefusedCase{"zero normal", {{0, "CIRCLE"}, {8, "NEW"}, {10, Pt{0, 0, 0}}, {40, 1}, {210, Pt{0, 0, 0}}}},
        RefusedCase{"extended data of an unregistered application",
                    {{0, "LINE"}, {8, "NEW"}, {10, Pt{0, 0, 0}}, {11, Pt{1, 1, 0}}, G(-3), {1001, "NOAPP"}, {1000, "x"}}},
        RefusedCase{"extended data with an open brace",
                    {{0, "LINE"}, {8, "NEW"}, {10, Pt{0, 0, 0}}, {11, Pt{1, 1, 0}}, G(-3), {1001, "KV"}, {1002, "{"}}},
        RefusedCase{"layer record without flags", {{0, "LAYER"}, {2, "NEW"}}},
        RefusedCase{"layer record of a name the drawing has", {{0, "LAYER"}, {2, "cut"}, {70, 0}}},
        RefusedCase{"layer record with a name not valid", {{0, "LAYER"}, {2, "A|B"}, {70, 0}}},
        RefusedCase{"layer record of colour 0", {{0, "LAYER"}, {2, "NEW"}, {70, 0}, {62, 0}}},
        RefusedCase{"layer record of an unknown linetype", {{0, "LAYER"}, {2, "NEW"}, {70, 0}, {6, "NOSUCH"}}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(EntMake, AnEmptyListMakesNothing) { EXPECT_EQ(acdbEntMake(nullptr), RTREJ); }

// A list from acdbEntGet still carries the name of its source. Making from it must not touch that
// entity but give a new one with its own name and handle.
TEST_F(EntMake, TheListOfAnEntityMakesACopy) {
    ads_name line;
    named("30", line);
    resbuf* list = acdbEntGet(line);
    ASSERT_EQ(acdbEntMake(list), RTNORM);
    acutRelRb(list);
    ads_name copy;
    ASSERT_EQ(acdbEntLast(copy), RTNORM);
    EXPECT_NE(copy[0], line[0]);
    const std::vector<int> codes = {0, 8, 62, 10, 11, 39, 210};
    // A code that neither entity lists, such as an absent thickness, compares equal here too.
    EXPECT_EQ(groupsOf(copy, codes), groupsOf(line, codes));
    EXPECT_NE(groupsOf(copy, {5}), "5:30") << "a new handle";
}

TEST_F(EntMake, LayerRecords) {
    List plain({{0, "LAYER"}, {100, "AcDbSymbolTableRecord"}, {100, "AcDbLayerTableRecord"}, {2, "HOLES"}, {70, 0}});
    ASSERT_EQ(acdbEntMake(plain.get()), RTNORM);
    // Without group 62 a new layer gets colour 7, and flags of 0 leave it on, thawed and unlocked.
    EXPECT_EQ(layer("HOLES"), (LayerState{7, false, false, false}));
    // Flags 5 are 1 for frozen plus 4 for locked. The minus sign of -3 turns the layer off and its
    // magnitude is the colour, so the state reads back as 3, off, frozen and locked.
    List off({{0, "LAYER"}, {2, "HIDDEN"}, {70, 5}, {62, -3}, {6, "Continuous"}});
    ASSERT_EQ(acdbEntMake(off.get()), RTNORM);
    EXPECT_EQ(layer("HIDDEN"), (LayerState{3, true, true, true}));
    ads_name last;
    ASSERT_EQ(acdbEntLast(last), RTNORM);
    // Two successful calls later the last entity is still the ellipse of the drawing.
    EXPECT_EQ(groupsOf(last, {5}), "5:35") << "a table record is no entity of model space";
}

// ---------------------------------------------------------------------------------------------

struct ModCase {
    // One change to the entity with this handle, the codes to read afterwards and the text they
    // must give, including groups the change did not mention.
    const char* what;
    const char* handle;
    std::vector<G> change;  // the name goes first
    std::vector<int> codes;
    const char* read;
};

class Modifies : public EntMake, public ::testing::WithParamInterface<ModCase> {};

TEST_P(Modifies, TheGroupsGivenOthersKept) {
    const ModCase& c = GetParam();
    ads_name ent;
    named(c.handle, ent);
    // acdbEntMod learns which entity to change from the -1 group, so it is put before the groups
    // of the case.
    std::vector<G> groups{{-1, ent}};
    groups.insert(groups.end(), c.change.begin(), c.change.end());
    List list(groups);
    ASSERT_EQ(acdbEntMod(list.get()), RTNORM) << c.what;
    EXPECT_EQ(groupsOf(ent, c.codes, "KV"), c.read) << c.what;
}

// The line keeps its end when only its start is given. For the polyline any vertex replaces the
// whole set: two new ones drop the old three and the bulge of 0.5 with them, while a lone group 70
// leaves all three. For the ellipse the call succeeds, but the centre of 9,9 is ignored and only
// the layer changes.
INSTANTIATE_TEST_SUITE_P(
    Groups, Modifies,
    ::testing::Values(
        ModCase{"line: a new layer, a colour and its start", "30", {{8, "MOVED"}, {62, 5}, {10, Pt{1, 1, 0}}},
                {8, 62, 10, 11}, "8:MOVED 62:5 10:1,1,0 11:10,5,0"},
        ModCase{"circle: radius and colour BYBLOCK", "31", {{40, 4}, {62, 0}}, {62, 40}, "62:0 40:4"},
        ModCase{"arc: angles", "33", {{50, 0.0}, {51, kPi / 4}}, {40, 50, 51}, "40:3 50:0 51:0.785398163397448"},
        ModCase{"polyline: vertices given replace all",
                "32", {{90, 2}, {70, 0}, {10, Pt{0, 0, 0}}, {10, Pt{2, 0, 0}}, {42, -1}},
                {90, 70, 10, 42}, "90:2 70:0 10:0,0,0 42:0 10:2,0,0 42:-1"},
        ModCase{"polyline: only the closed flag, vertices kept", "32", {{70, 0}},
                {90, 70, 42}, "90:3 70:0 42:0.5 42:0 42:0"},
        ModCase{"text: string and height", "34", {{1, "NEW"}, {40, 3}}, {1, 40}, "40:3 1:NEW"},
        ModCase{"ellipse: the layer only", "35", {{8, "CUT"}, {10, Pt{9, 9, 0}}}, {8, 10}, "8:CUT 10:0,0,0"},
        ModCase{"extended data attached", "30", {G(-3), {1001, "KV"}, {1000, "on"}}, {1001, 1000}, "1001:KV 1000:on"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The usual AutoLISP pattern: read the list, edit it in place and hand it back whole, with the
// name and unchanged groups still in it.
TEST_F(EntMake, TheWholeListOfEntGetChangedGoesBack) {
    ads_name pline;
    named("32", pline);
    resbuf* list = acdbEntGet(pline);
    for (resbuf* rb = list; rb; rb = rb->rbnext) {
        if (rb->restype == 8) {
            // The buffer owns its string, so the old one is freed before a new one is put in;
            // otherwise it would leak.
            acutDelString(rb->resval.rstring);
            acutNewString("PLATE", rb->resval.rstring);
        }
        // 0.5 is exact in binary, so comparing with == finds just the first vertex's bulge. The
        // other two stay 0.
        if (rb->restype == 42 && rb->resval.rreal == 0.5) rb->resval.rreal = -0.25;
    }
    EXPECT_EQ(acdbEntMod(list), RTNORM);
    acutRelRb(list);
    EXPECT_EQ(groupsOf(pline, {8, 90, 42}), "8:PLATE 90:3 42:-0.25 42:0 42:0");
}

// One change that acdbEntMod must reject for the entity with this handle.
struct BadModCase {
    const char* what;
    const char* handle;
    std::vector<G> change;
};

class RefusesToModify : public EntMake, public ::testing::WithParamInterface<BadModCase> {};

// The cases mix valid groups with a bad one, so a call that applied groups as it went would leave
// a new layer or colour behind. Comparing the full text before and after shows that nothing was
// applied.
TEST_P(RefusesToModify, AndLeavesTheEntityAsItWas) {
    const BadModCase& c = GetParam();
    ads_name ent;
    named(c.handle, ent);
    const std::string before = everything(ent);
    const std::vector<std::string> layers = layerNames();
    std::vector<G> groups{{-1, ent}};
    groups.insert(groups.end(), c.change.begin(), c.change.end());
    List list(groups);
    EXPECT_EQ(acdbEntMod(list.get()), RTREJ) << c.what;
    EXPECT_EQ(everything(ent), before) << c.what;
    EXPECT_EQ(layerNames(), layers) << c.what;
}

// The vertex count case announces 5 and gives 2. The bad layer name comes with a valid colour 3,
// which must not stick either.
INSTANTIATE_TEST_SUITE_P(
    BadChanges, RefusesToModify,
    ::testing::Values(
        BadModCase{"another type", "30", {{0, "CIRCLE"}, {8, "NEW"}, {40, 1}}},
        BadModCase{"radius 0", "31", {{8, "NEW"}, {40, 0.0}}},
        BadModCase{"a vertex count that does not match", "32", {{8, "NEW"}, {90, 5}, {10, Pt{0, 0, 0}}, {10, Pt{1, 0, 0}}}},
        BadModCase{"a layer name not valid", "30", {{8, "A=B"}, {62, 3}}},
        BadModCase{"an unregistered application", "30", {{8, "NEW"}, G(-3), {1001, "NOAPP"}, {1000, "x"}}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(EntMake, ModifyNeedsTheNameOfALiveEntity) {
    // The list is otherwise fine for a line; it lacks only the -1 group.
    List noName({{0, "LINE"}, {8, "CUT"}});
    EXPECT_EQ(acdbEntMod(noName.get()), RTREJ);
    // A layer record has a name, but it is no entity.
    AcDbLayerTable* table = nullptr;
    ASSERT_EQ(db->getLayerTable(table, AcDb::kForRead), Acad::eOk);
    AcDbObjectId cut;
    // This form of getAt gives the record's id without opening it, so only the table needs
    // closing.
    table->getAt("CUT", cut);
    table->close();
    ads_name layerName;
    ASSERT_EQ(acdbGetAdsName(layerName, cut), Acad::eOk);
    List onLayer({{-1, layerName}, {62, 3}});
    EXPECT_EQ(acdbEntMod(onLayer.get()), RTREJ);
    EXPECT_EQ(layer("CUT").color, 1);
    // Deleting and updating answer RTERROR for a name that is no entity, where acdbEntMod answers
    // RTREJ.
    EXPECT_EQ(acdbEntDel(layerName), RTERROR);
    EXPECT_EQ(acdbEntUpd(layerName), RTERROR);
}

// ---------------------------------------------------------------------------------------------

TEST_F(EntMake, DeleteThenDeleteAgainBringsItBack) {
    ads_name ellipse;
    // The name stays usable while the entity is erased; the second delete needs it, since the
    // handle can no longer be looked up.
    named("35", ellipse);
    const std::string before = everything(ellipse);
    ASSERT_EQ(acdbEntDel(ellipse), RTNORM);
    EXPECT_EQ(acdbEntGet(ellipse), nullptr);
    ads_name last;
    ASSERT_EQ(acdbEntLast(last), RTNORM);
    // With the ellipse gone the text before it, handle 34, is the last entity.
    EXPECT_EQ(groupsOf(last, {5}), "5:34");
    List change({{-1, ellipse}, {8, "CUT"}});
    EXPECT_EQ(acdbEntMod(change.get()), RTREJ) << "an erased entity does not change";
    EXPECT_EQ(acdbEntUpd(ellipse), RTERROR);

    // acdbEntDel toggles: called on an erased entity it restores it, with the same groups and
    // again as the last one.
    ASSERT_EQ(acdbEntDel(ellipse), RTNORM);
    EXPECT_EQ(everything(ellipse), before);
    ASSERT_EQ(acdbEntLast(last), RTNORM);
    EXPECT_EQ(groupsOf(last, {5}), "5:35");
    ads_name bogus = {0, 0};
    EXPECT_EQ(acdbEntDel(bogus), RTERROR);
}

TEST_F(EntMake, ALockedLayerKeepsItsEntities) {
    // Sets the lock on CUT through the layer record. Table and record are both closed on the way
    // out, as TearDown expects nothing open.
    auto lock = [&](bool locked) {
        AcDbLayerTable* table = nullptr;
        ASSERT_EQ(db->getLayerTable(table, AcDb::kForRead), Acad::eOk);
        AcDbLayerTableRecord* rec = nullptr;
        ASSERT_EQ(table->getAt("CUT", rec, AcDb::kForWrite), Acad::eOk);
        table->close();
        rec->setIsLocked(locked);
        rec->close();
    };
    ads_name circle;
    named("31", circle);
    lock(true);
    // The same list is used again after unlocking, so the different result can come only from the
    // layer's state.
    List change({{-1, circle}, {40, 2}});
    EXPECT_EQ(acdbEntMod(change.get()), RTREJ);
    EXPECT_EQ(acdbEntDel(circle), RTERROR);
    // Radius 1 is the value from the drawing, so neither refused call left a trace.
    EXPECT_EQ(groupsOf(circle, {8, 40}), "8:CUT 40:1");
    // Making entities on a locked layer is allowed.
    List line({{0, "LINE"}, {8, "CUT"}, {10, Pt{0, 0, 0}}, {11, Pt{1, 0, 0}}});
    EXPECT_EQ(acdbEntMake(line.get()), RTNORM);
    lock(false);
    EXPECT_EQ(acdbEntMod(change.get()), RTNORM);
    EXPECT_EQ(groupsOf(circle, {40}), "40:2");
}

TEST_F(EntMake, UpdateRedrawsTheEntity) {
    ads_name circle;
    named("31", circle);
    // Only the difference matters, so the test does not depend on how much was drawn before it.
    const long draws = cadhost::drawCount();
    EXPECT_EQ(acdbEntUpd(circle), RTNORM);
    EXPECT_EQ(cadhost::drawCount(), draws + 1);
}

TEST_F(EntMake, MadeEntitiesAndLayersSaveAndLoadBack) {
    // The line brings layer WIRE into being and the polyline then uses it. The text names no layer
    // and so goes to CUT.
    List line({{0, "LINE"}, {8, "WIRE"}, {62, 3}, {10, Pt{0, 0, 0}}, {11, Pt{10, 5, 0}}});
    List pline({{0, "LWPOLYLINE"}, {100, "AcDbEntity"}, {100, "AcDbPolyline"}, {8, "WIRE"}, {90, 2}, {70, 1},
                {10, Pt{0, 0, 0}}, {42, 1}, {10, Pt{4, 0, 0}}, {42, 1}});
    List text({{0, "TEXT"}, {10, Pt{1, 1, 0}}, {40, 2}, {1, "Plate 4"}, {50, kPi / 2}});
    List hidden({{0, "LAYER"}, {2, "HIDDEN"}, {70, 1}, {62, -5}});
    // The loop goes over pointers because a List cannot be copied.
    for (const List* l : {&line, &pline, &text, &hidden}) ASSERT_EQ(acdbEntMake(l->get()), RTNORM);

    const std::string path = (std::filesystem::path(testing::TempDir()) / "entmake_saved.dxf").string();
    std::string error;
    ASSERT_TRUE(cadhost::saveDxf(*db, path, cadhost::DxfVersion::R2000, error)) << error;
    // The file is read into a second, empty database, so what is checked below can come only from
    // the file.
    auto loaded = std::make_unique<AcDbDatabase>(false);
    cadhost::DxfError err;
    ASSERT_TRUE(cadhost::loadDxf(path, *loaded, err)) << err.text();
    std::filesystem::remove(path);
    // The assignment destroys the database that was saved, which is still the working one at that
    // moment. The next line must follow before any entity call, and names taken earlier are no
    // longer valid.
    db = std::move(loaded);
    acdbHostApplicationServices()->setWorkingDatabase(db.get());

    std::vector<std::string> made;
    ads_name e;
    for (int rc = acdbEntNext(nullptr, e); rc == RTNORM; rc = acdbEntNext(e, e))
        made.push_back(groupsOf(e, {0, 8, 62, 10, 11, 42, 1, 50}));
    // Six entities from the drawing plus three made; the fourth list made a layer. The new ones
    // follow the old, at indexes 6 to 8.
    ASSERT_EQ(made.size(), 9u);
    EXPECT_EQ(made[6], "0:LINE 8:WIRE 62:3 10:0,0,0 11:10,5,0");
    EXPECT_EQ(made[7], "0:LWPOLYLINE 8:WIRE 10:0,0,0 42:1 10:4,0,0 42:1");
    // The angle is radians in the list but degrees in the file, and still reads back as half of pi
    // to fifteen digits. Group 11 is listed as 0,0,0 although none was given.
    EXPECT_EQ(made[8], "0:TEXT 8:CUT 10:1,1,0 1:Plate 4 50:1.5707963267949 11:0,0,0");
    // Colour -5 and flags 1 survive the file as colour 5, off and frozen but not locked.
    EXPECT_EQ(layer("HIDDEN"), (LayerState{5, true, true, false}));
}

}  // namespace
