// A fresh session and drawing per test; one pick-box pixel is one drawing unit (VIEWSIZE 1000).
// Whatever a test allocates it frees again, and the strict host must have seen no fault unless
// the test expects one (and then clears the counter).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/strict.h"

// Gives each test a reset session and its working database, and afterwards checks that nothing was
// left open, locked or allocated. SetUp takes the counts that TearDown compares with, so a derived
// fixture that overrides either one has to call the one here as well. The add helpers append
// entities to model space and hand back ids rather than pointers, and members turns a selection
// set into such ids, so results can be compared directly and in order.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        cadhost::resetSession();
        db = acdbHostApplicationServices()->workingDatabase();
        ASSERT_NE(db, nullptr);
        std::string error;
        ASSERT_TRUE(cadhost::setSystemVariableFromText("VIEWSIZE", "1000", error)) << error;
        // Drops whatever the reset and VIEWSIZE printed, so a test that reads the printed text
        // finds only its own.
        cadhost::takePrinted();
        // The counts are a baseline rather than zero, so sets and resbufs alive before the test
        // are not charged to it.
        setsBefore = cadhost::liveSelectionSetCount();
        resbufsBefore = cadhost::liveResbufCount();
    }

    void TearDown() override {
        EXPECT_EQ(cadhost::openObjectCount(), 0);
        EXPECT_EQ(cadhost::strictFaults(), 0) << cadhost::strictFaultLog();
        EXPECT_EQ(cadhost::liveSelectionSetCount(), setsBefore);
        EXPECT_EQ(cadhost::liveResbufCount(), resbufsBefore);
        EXPECT_EQ(cadhost::lockDepth(), 0);
    }

    // Takes a newly made entity, appends it and closes it, so the caller must go on with the id
    // and not the pointer. A layer has to exist already, as addLayer makes it, or the setLayer
    // check fails.
    AcDbObjectId add(AcDbEntity* entity, const char* layer = nullptr) {
        AcDbBlockTable* table = nullptr;
        AcDbBlockTableRecord* space = nullptr;
        AcDbObjectId id;
        EXPECT_EQ(db->getBlockTable(table, AcDb::kForRead), Acad::eOk);
        EXPECT_EQ(table->getAt("*Model_Space", space, AcDb::kForWrite), Acad::eOk);
        table->close();
        if (layer) {
            EXPECT_EQ(entity->setLayer(layer), Acad::eOk);
        }
        EXPECT_EQ(space->appendAcDbEntity(id, entity), Acad::eOk);
        space->close();
        entity->close();
        return id;
    }

    AcDbObjectId addLine(double x1, double y1, double x2, double y2, const char* layer = nullptr) {
        return add(new AcDbLine(AcGePoint3d(x1, y1, 0), AcGePoint3d(x2, y2, 0)), layer);
    }

    AcDbObjectId addCircle(double x, double y, double r, const char* layer = nullptr) {
        return add(new AcDbCircle(AcGePoint3d(x, y, 0), AcGeVector3d::kZAxis, r), layer);
    }

    void addLayer(const char* name) {
        AcDbLayerTable* table = nullptr;
        ASSERT_EQ(db->getLayerTable(table, AcDb::kForWrite), Acad::eOk);
        auto* rec = new AcDbLayerTableRecord;
        rec->setName(name);
        ASSERT_EQ(table->add(rec), Acad::eOk);
        rec->close();
        table->close();
    }

    static void name(AcDbObjectId id, ads_name out) { ASSERT_EQ(acdbGetAdsName(out, id), Acad::eOk); }

    // Members of a set as object ids, in set order.
    static std::vector<AcDbObjectId> members(const ads_name ss) {
        std::vector<AcDbObjectId> out;
        Adesk::Int32 n = 0;
        if (acedSSLength(ss, &n) != RTNORM) return out;
        for (Adesk::Int32 i = 0; i < n; ++i) {
            ads_name ent;
            AcDbObjectId id;
            // A member whose name or id cannot be read is skipped, so the result may be shorter
            // than the set.
            if (acedSSName(ss, i, ent) == RTNORM && acdbGetObjectId(id, ent) == Acad::eOk) out.push_back(id);
        }
        return out;
    }

    static void setShort(const char* var, short value) {
        resbuf rb{};
        rb.restype = RTSHORT;
        rb.resval.rint = value;
        ASSERT_EQ(acedSetVar(var, &rb), RTNORM) << var;
    }

    static double getReal(const char* var) {
        resbuf rb{};
        EXPECT_EQ(acedGetVar(var, &rb), RTNORM) << var;
        EXPECT_EQ(rb.restype, RTREAL) << var;
        return rb.resval.rreal;
    }

    AcDbDatabase* db = nullptr;
    int setsBefore = 0;
    long resbufsBefore = 0;
};
