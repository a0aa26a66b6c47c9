// Circles and arcs with extrusion (0,0,-1) in drawing files and in entget: group 10 is the centre
// in the entity's own system (x runs along world -X), the angles are own-system angles, and the
// entity answers world points. An independent reader (python3-ezdxf) sees the saved file so.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dxf_test_support.h"
#include "host/database.h"
#include "host/dxf.h"
#include "host/runtime.h"
#include "host/session.h"

namespace {

// Loads one small drawing into a database of its own for each test and looks at its entities in
// three ways: through the opened objects, which answer in world coordinates, through entget lists,
// which give the entity's own system, and through a saved file read by a Python script. The
// fixture makes that database the working one, because the calls that go by handle and entity name
// look there, and it checks that each test releases its result buffers.
constexpr double kPi = 3.141592653589793;

// All three have the own centre 10,5. Arc 40 and circle 41 have the normal (0,0,-1); arc 42 has no
// group 210 and so the default normal +Z, which makes it the control that must not be mirrored.
const char* kDrawing =
    "0\nSECTION\n2\nENTITIES\n"
    "0\nARC\n5\n40\n8\n0\n10\n10\n20\n5\n30\n0\n40\n2\n210\n0\n220\n0\n230\n-1\n50\n0\n51\n90\n"
    "0\nCIRCLE\n5\n41\n8\n0\n10\n10\n20\n5\n30\n0\n40\n3\n210\n0\n220\n0\n230\n-1\n"
    "0\nARC\n5\n42\n8\n0\n10\n10\n20\n5\n30\n0\n40\n2\n50\n0\n51\n90\n"
    "0\nENDSEC\n0\nEOF\n";

class MinusZDxfTest : public ::testing::Test {
protected:
    // The buffer count is taken last, so that only what the test itself leaves behind is held
    // against it.
    void SetUp() override {
        cadhost::DxfError err;
        ASSERT_TRUE(cadhost::loadDxfFromMemory(kDrawing, "minus-z.dxf", db, err)) << err.text();
        previous = acdbHostApplicationServices()->workingDatabase();
        acdbHostApplicationServices()->setWorkingDatabase(&db);
        buffers = cadhost::liveResbufCount();
    }
    void TearDown() override {
        EXPECT_EQ(cadhost::liveResbufCount(), buffers) << "result buffers left";
        // db is a member and is destroyed after this, so the working database must not point to it
        // any longer.
        acdbHostApplicationServices()->setWorkingDatabase(previous);
    }

    AcDbObjectId idOf(const char* handle) {
        AcDbObjectId id;
        EXPECT_EQ(db.getAcDbObjectId(id, false, AcDbHandle(handle)), Acad::eOk) << handle;
        return id;
    }

    struct Seen {
        AcGePoint3d centre, start, end;
        double startAngle = 0.0, endAngle = 0.0;
    };
    // Opens the entity for reading and closes it again before returning, so that a later entmod
    // can open it for writing. For a circle both angles stay 0.
    Seen seen(const char* handle) {
        Seen s;
        AcDbCurve* curve = nullptr;
        EXPECT_EQ(acdbOpenObject(curve, idOf(handle), AcDb::kForRead), Acad::eOk);
        if (curve == nullptr) return s;
        curve->getStartPoint(s.start);
        curve->getEndPoint(s.end);
        if (auto* arc = AcDbArc::cast(curve)) {
            s.centre = arc->center();
            s.startAngle = arc->startAngle();
            s.endAngle = arc->endAngle();
        } else if (auto* circle = AcDbCircle::cast(curve)) {
            s.centre = circle->center();
        }
        curve->close();
        return s;
    }

    // Group 10 and 50 of entget.
    void groups(const char* handle, AcGePoint3d& ten, double& fifty) {
        ads_name name;
        ASSERT_EQ(acdbHandEnt(handle, name), RTNORM);
        resbuf* list = acdbEntGet(name);
        for (resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
            if (rb->restype == 10) ten = AcGePoint3d(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]);
            // A circle has no group 50, so the caller's number is left as it was.
            if (rb->restype == 50) fifty = rb->resval.rreal;
        }
        acutRelRb(list);
    }

    AcDbDatabase db{false};
    AcDbDatabase* previous = nullptr;
    int buffers = 0;
};

TEST_F(MinusZDxfTest, TheCentreIsReadInTheOwnSystemAndTheEndsAreWorldPoints) {
    struct Case {
        const char* handle;
        AcGePoint3d centre, start, end;
    };
    // With the normal (0,0,-1) a point x,y of the own system is -x,y in the world. Arc 40 starts
    // at angle 0, own 12,5, world -12,5, and ends at 90 degrees, own 10,7, world -10,7. The circle
    // starts and ends at own 13,5, world -13,5.
    const Case cases[] = {
        {"40", {-10, 5, 0}, {-12, 5, 0}, {-10, 7, 0}},
        {"41", {-10, 5, 0}, {-13, 5, 0}, {-13, 5, 0}},
        {"42", {10, 5, 0}, {12, 5, 0}, {10, 7, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        const Seen s = seen(c.handle);
        EXPECT_TRUE(s.centre.isEqualTo(c.centre)) << s.centre.x << "," << s.centre.y;
        EXPECT_TRUE(s.start.isEqualTo(c.start)) << s.start.x << "," << s.start.y;
        EXPECT_TRUE(s.end.isEqualTo(c.end)) << s.end.x << "," << s.end.y;
    }
    EXPECT_DOUBLE_EQ(seen("40").startAngle, 0.0);
    // The file gives 90 degrees; the arc answers in radians.
    EXPECT_DOUBLE_EQ(seen("40").endAngle, kPi / 2);
}

TEST_F(MinusZDxfTest, EntgetGivesTheOwnSystemAndEntmodKeepsThePlace) {
    for (const char* handle : {"40", "41", "42"}) {
        SCOPED_TRACE(handle);
        AcGePoint3d ten;
        double fifty = -1.0;
        groups(handle, ten, fifty);
        // The same own centre for all three, though 40 and 41 answer -10,5 when asked for their
        // centre.
        EXPECT_TRUE(ten.isEqualTo(AcGePoint3d(10, 5, 0))) << ten.x << "," << ten.y;
        if (std::string(handle) != "41") {
            EXPECT_DOUBLE_EQ(fifty, 0.0);
        }
        const AcGePoint3d before = seen(handle).centre;
        ads_name name;
        ASSERT_EQ(acdbHandEnt(handle, name), RTNORM);
        resbuf* list = acdbEntGet(name);
        // The list goes back unchanged. Were its group 10 taken as a world point, 40 and 41 would
        // jump from -10,5 to 10,5.
        EXPECT_EQ(acdbEntMod(list), RTNORM);
        acutRelRb(list);
        EXPECT_TRUE(seen(handle).centre.isEqualTo(before));
    }
}

TEST_F(MinusZDxfTest, ASavedFileIsReadSoByAnotherReader) {
    kvtest::TempDir dir;
    const std::string out = dir.file("saved.dxf");
    std::string notice;
    ASSERT_TRUE(cadhost::saveDxf(db, out, cadhost::DxfVersion::R2000, notice)) << notice;
    const std::string script = dir.file("read.py");
    kvtest::spit(script,
                 "import sys, ezdxf\n"
                 "doc = ezdxf.readfile(sys.argv[1])\n"
                 "for e in doc.modelspace():\n"
                 "    c = e.dxf.center\n"
                 "    w = e.ocs().to_wcs(c)\n"
                 "    line = f'{e.dxf.handle} {e.dxftype()} own {c.x:g},{c.y:g} world {w.x:g},{w.y:g}'\n"
                 "    if e.dxftype() == 'ARC':\n"
                 "        s = e.start_point\n"
                 "        line += f' start {s.x:g},{s.y:g} angles {e.dxf.start_angle:g} {e.dxf.end_angle:g}'\n"
                 "    print(line)\n");
    std::string printed;
    // The script's output is shown when it fails, and the test stops there, since there is nothing
    // to compare.
    ASSERT_EQ(kvtest::run(std::string(KV_PYTHON3) + " " + script + " " + out, printed), 0) << printed;
    // Both systems are printed side by side: 40 has its own centre at 10,5 and its world centre at
    // -10,5, while its angles stay 0 and 90 in the own system. The handles must come through the
    // save as well.
    EXPECT_EQ(printed,
              "40 ARC own 10,5 world -10,5 start -12,5 angles 0 90\n"
              "41 CIRCLE own 10,5 world -10,5\n"
              "42 ARC own 10,5 world 10,5 start 12,5 angles 0 90\n");
}

}  // namespace
