// Entities as AutoLISP sees them: entget's groups, entnext/entlast over model space, handent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "host/database.h"
#include "host/dxf.h"
#include "host/session.h"

namespace {

// Four entities with handles 30 to 33, in the order the walk must return them. The arc's angles
// are in degrees, as DXF stores them. Only the polyline's second vertex carries a bulge, and the
// polyline alone has extended data, from two registered applications.
const char* kDrawing =
    "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nAPPID\n0\nAPPID\n2\nWIRDIR\n70\n0\n0\nAPPID\n2\nKX_ANG_OFFSET\n70\n0\n0\nENDTAB\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n5\n30\n8\nCUT\n10\n0\n20\n0\n30\n0\n11\n10\n21\n5\n31\n0\n"
    "0\nARC\n5\n31\n8\nCUT\n62\n1\n10\n1\n20\n2\n30\n0\n40\n3\n50\n90\n51\n180\n"
    "0\nLWPOLYLINE\n5\n32\n8\nMARK\n90\n3\n70\n1\n10\n0\n20\n0\n10\n4\n20\n0\n42\n0.5\n10\n4\n20\n3\n"
    "1001\nWIRDIR\n1000\nCW\n1070\n1\n1010\n1\n1020\n2\n1030\n3\n1001\nKX_ANG_OFFSET\n1040\n-0.5\n"
    "0\nCIRCLE\n5\n33\n8\n0\n10\n5\n20\n5\n30\n0\n40\n1\n"
    "0\nENDSEC\n0\nEOF\n";

class EntGet : public ::testing::Test {
protected:
    // The entity calls take no database argument, so the loaded drawing has to become the working
    // one. The buffer count is read last, so that whatever the load leaves allocated belongs to
    // the baseline.
    void SetUp() override {
        cadhost::DxfError err;
        ASSERT_TRUE(cadhost::loadDxfFromMemory(kDrawing, "entget.dxf", db, err)) << err.text();
        previous = acdbHostApplicationServices()->workingDatabase();
        acdbHostApplicationServices()->setWorkingDatabase(&db);
        buffers = cadhost::liveResbufCount();
    }
    // A list that a test did not release shows up here as a higher count. The former working
    // database goes back before the fixture destroys db, so the host does not keep a pointer to
    // it.
    void TearDown() override {
        EXPECT_EQ(cadhost::liveResbufCount(), buffers) << "result buffers left";
        acdbHostApplicationServices()->setWorkingDatabase(previous);
    }

    // The name of the entity with this handle.
    void named(const char* handle, ads_name name) { ASSERT_EQ(acdbHandEnt(handle, name), RTNORM) << handle; }

    // Answers an empty string when the entity has no list. The handle is copied into h before the
    // list that owns its characters is released.
    std::string handleOf(const ads_name name) {
        resbuf* list = acdbEntGet(name);
        std::string h;
        for (resbuf* rb = list; rb; rb = rb->rbnext)
            if (rb->restype == 5) h = rb->resval.rstring;
        acutRelRb(list);
        return h;
    }

    // Erases through the object interface rather than acdbEntDel. The entity is closed again so
    // that later calls do not meet it still open for write. A failed ASSERT leaves only this
    // helper; the calling test runs on.
    void erase(const char* handle) {
        ads_name name;
        named(handle, name);
        AcDbObjectId id;
        ASSERT_EQ(acdbGetObjectId(id, name), Acad::eOk);
        AcDbEntity* ent = nullptr;
        ASSERT_EQ(acdbOpenObject(ent, id, AcDb::kForWrite), Acad::eOk);
        ent->erase();
        ent->close();
    }

    AcDbDatabase db{false};
    AcDbDatabase* previous = nullptr;
    long buffers = 0;
};

struct Group {
    int code;
    resbuf value;
};

// The list's items in order, values copied (strings pointing into the list while it lives).
std::vector<Group> items(const resbuf* list) {
    // A null list gives an empty vector.
    std::vector<Group> out;
    for (const resbuf* rb = list; rb; rb = rb->rbnext) out.push_back({rb->restype, *rb});
    return out;
}

TEST_F(EntGet, WalksModelSpaceInOrderSkippingErased) {
    erase("31");
    std::vector<std::string> seen;
    ads_name name;
    // A null first argument asks for the first entity. After that the same name is both the
    // starting point and the result.
    for (int rc = acdbEntNext(nullptr, name); rc == RTNORM; rc = acdbEntNext(name, name)) seen.push_back(handleOf(name));
    EXPECT_EQ(seen, (std::vector<std::string>{"30", "32", "33"}));

    ASSERT_EQ(acdbEntLast(name), RTNORM);
    EXPECT_EQ(handleOf(name), "33");
    erase("33");
    ASSERT_EQ(acdbEntLast(name), RTNORM);
    EXPECT_EQ(handleOf(name), "32");

    EXPECT_EQ(acdbHandEnt("31", name), RTERROR) << "erased";
    EXPECT_EQ(acdbHandEnt("99", name), RTERROR) << "unknown";
    EXPECT_EQ(acdbHandEnt("zz", name), RTERROR) << "not hexadecimal";
}

TEST_F(EntGet, ErasedOrUnknownEntityHasNoGroups) {
    ads_name name;
    // The name is taken before erasing, because acdbHandEnt refuses the handle of an erased
    // entity.
    named("31", name);
    erase("31");
    EXPECT_EQ(acdbEntGet(name), nullptr);
    ads_name bogus = {0, 0};
    EXPECT_EQ(acdbEntGet(bogus), nullptr);
}

TEST_F(EntGet, PolylineGroupsInDxfOrderWithItsName) {
    ads_name name;
    named("32", name);
    resbuf* list = acdbEntGet(name);
    ASSERT_NE(list, nullptr);
    auto g = items(list);
    // The checks by index below need these items to exist.
    ASSERT_GE(g.size(), 4u);
    EXPECT_EQ(g[0].code, -1);
    EXPECT_EQ(g[0].value.resval.rlname[0], name[0]);
    EXPECT_EQ(g[1].code, 0);
    EXPECT_STREQ(g[1].value.resval.rstring, "LWPOLYLINE");
    std::vector<std::pair<double, double>> points;
    std::vector<double> bulges;
    std::map<int, int> count;
    for (const Group& x : g) {
        ++count[x.code];
        if (x.code == 8) { EXPECT_STREQ(x.value.resval.rstring, "MARK"); }
        if (x.code == 90) { EXPECT_EQ(x.value.resval.rlong, 3); }
        if (x.code == 70) { EXPECT_EQ(x.value.resval.rint, 1); }
        if (x.code == 10) points.emplace_back(x.value.resval.rpoint[0], x.value.resval.rpoint[1]);
        if (x.code == 42) bulges.push_back(x.value.resval.rreal);
    }
    EXPECT_EQ(count[62], 0) << "BYLAYER colour is not listed";
    EXPECT_EQ(count[-3], 0) << "no extended data unless asked";
    EXPECT_EQ(points, (std::vector<std::pair<double, double>>{{0, 0}, {4, 0}, {4, 3}}));
    // The drawing gives one 42, on the second vertex, yet the list has one for each vertex, with 0
    // where the file is silent.
    EXPECT_EQ(bulges, (std::vector<double>{0, 0.5, 0}));
    acutRelRb(list);
}

TEST_F(EntGet, ArcAnglesInRadiansAndItsColour) {
    ads_name name;
    named("31", name);
    resbuf* list = acdbEntGet(name);
    std::map<int, const resbuf*> by;
    for (const resbuf* rb = list; rb; rb = rb->rbnext) by[rb->restype] = rb;
    // Asking the map for a missing code would insert a null pointer, so presence is checked before
    // the values are read through it.
    ASSERT_TRUE(by.count(62) && by.count(50) && by.count(51) && by.count(40));
    EXPECT_EQ(by[62]->resval.rint, 1);
    EXPECT_DOUBLE_EQ(by[50]->resval.rreal, AcGe::kPi / 2);
    EXPECT_DOUBLE_EQ(by[51]->resval.rreal, AcGe::kPi);
    EXPECT_EQ(by[40]->resval.rreal, 3.0);
    acutRelRb(list);
}

TEST_F(EntGet, ExtendedDataOfTheAskedApplicationsAfterMinus3) {
    ads_name name;
    named("32", name);
    // The pattern is in lower case with a wildcard and must still match WIRDIR, while the data of
    // KX_ANG_OFFSET stays out.
    resbuf* apps = acutBuildList(RTSTR, "wir*", 0);
    resbuf* list = acdbEntGetX(name, apps);
    acutRelRb(apps);
    auto g = items(list);
    auto minus3 = std::find_if(g.begin(), g.end(), [](const Group& x) { return x.code == -3; });
    ASSERT_NE(minus3, g.end());
    std::vector<int> codes;
    for (auto it = minus3 + 1; it != g.end(); ++it) codes.push_back(it->code);
    // The file's 1010, 1020 and 1030 come back as one point under 1010, so four items follow the
    // -3 and the point's z is the 3 from 1030.
    EXPECT_EQ(codes, (std::vector<int>{1001, 1000, 1070, 1010}));
    EXPECT_STREQ((minus3 + 1)->value.resval.rstring, "WIRDIR");
    EXPECT_EQ((minus3 + 4)->value.resval.rpoint[2], 3.0);
    acutRelRb(list);

    // An application without data on the entity adds no -3 at all.
    apps = acutBuildList(RTSTR, "NOAPP", 0);
    list = acdbEntGetX(name, apps);
    acutRelRb(apps);
    for (const Group& x : items(list)) EXPECT_NE(x.code, -3);
    acutRelRb(list);
}

}  // namespace
