// A fresh working database per test. Nothing may stay open and the strict host must have seen
// no fault, unless a test expects faults (it checks them and clears the counter).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/database.h"
#include "host/runtime.h"
#include "host/strict.h"

class DbTest : public ::testing::Test {
protected:
    void SetUp() override {
        cadhost::resetStrictFaults();
        db = std::make_unique<AcDbDatabase>();
        previous = acdbHostApplicationServices()->workingDatabase();
        acdbHostApplicationServices()->setWorkingDatabase(db.get());
    }

    void TearDown() override {
        EXPECT_EQ(cadhost::openObjectCount(), 0);
        EXPECT_EQ(cadhost::strictFaults(), 0) << cadhost::strictFaultLog();
        acdbHostApplicationServices()->setWorkingDatabase(previous);
        db.reset();
        cadhost::resetStrictFaults();
    }

    // Appends to model space and closes everything; answers the new id.
    AcDbObjectId add(AcDbEntity* entity) {
        AcDbBlockTable* table = nullptr;
        AcDbBlockTableRecord* space = nullptr;
        AcDbObjectId id;
        EXPECT_EQ(db->getBlockTable(table, AcDb::kForRead), Acad::eOk);
        EXPECT_EQ(table->getAt("*Model_Space", space, AcDb::kForWrite), Acad::eOk);
        table->close();
        EXPECT_EQ(space->appendAcDbEntity(id, entity), Acad::eOk);
        space->close();
        entity->close();
        return id;
    }

    AcDbObjectId addLine(double x1, double y1, double x2, double y2) {
        return add(new AcDbLine(AcGePoint3d(x1, y1, 0), AcGePoint3d(x2, y2, 0)));
    }

    AcDbObjectId addLayer(const char* name) {
        AcDbLayerTable* table = nullptr;
        AcDbObjectId id;
        EXPECT_EQ(db->getLayerTable(table, AcDb::kForWrite), Acad::eOk);
        auto* rec = new AcDbLayerTableRecord;
        EXPECT_EQ(rec->setName(name), Acad::eOk);
        EXPECT_EQ(table->add(id, rec), Acad::eOk);
        rec->close();
        table->close();
        return id;
    }

    // Faults the test caused on purpose: checks their number and clears them.
    static void expectFaults(int n) {
        EXPECT_EQ(cadhost::strictFaults(), n) << cadhost::strictFaultLog();
        cadhost::resetStrictFaults();
    }

    std::unique_ptr<AcDbDatabase> db;
    AcDbDatabase* previous = nullptr;
};
