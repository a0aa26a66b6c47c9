// A fresh working database per test. Nothing may stay open and the strict host must have seen
// no fault, unless a test expects faults (it checks them and clears the counter).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "drawing_fixture.h"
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
        kvtest::ExpectNothingOpenAndNoFaults();
        acdbHostApplicationServices()->setWorkingDatabase(previous);
        db.reset();
        cadhost::resetStrictFaults();
    }

    AcDbObjectId add(AcDbEntity* entity) { return kvtest::AddToModelSpace(db.get(), entity); }

    AcDbObjectId addLine(double x1, double y1, double x2, double y2) {
        return add(new AcDbLine(AcGePoint3d(x1, y1, 0), AcGePoint3d(x2, y2, 0)));
    }

    AcDbObjectId addLayer(const char* name) { return kvtest::AddLayer(db.get(), name); }

    // Faults the test caused on purpose: checks their number and clears them.
    static void expectFaults(int n) {
        EXPECT_EQ(cadhost::strictFaults(), n) << cadhost::strictFaultLog();
        cadhost::resetStrictFaults();
    }

    std::unique_ptr<AcDbDatabase> db;
    AcDbDatabase* previous = nullptr;
};
