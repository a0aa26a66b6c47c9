// A drawing built in the test for the SVG writer's tests: layers, entities appended to model
// space or a block, and blocks. Every test ends with the strict host clean.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/database.h"
#include "host/session.h"
#include "host/strict.h"

namespace kvtest {

class SvgDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        cadhost::resetSession();
        cadhost::resetStrictFaults();
        db = std::make_unique<AcDbDatabase>(true);
    }
    void TearDown() override { EXPECT_EQ(cadhost::strictFaults(), 0) << cadhost::strictFaultLog(); }

    void addLayer(const char* name, int colour, bool off, bool frozen = false) {
        AcDbLayerTable* table = nullptr;
        ASSERT_EQ(db->getLayerTable(table, AcDb::kForWrite), Acad::eOk);
        auto* rec = new AcDbLayerTableRecord;
        rec->setName(name);
        AcCmColor c;
        c.setColorIndex(static_cast<Adesk::UInt16>(colour));
        rec->setColor(c);
        rec->setIsOff(off);
        rec->setIsFrozen(frozen);
        EXPECT_EQ(table->add(rec), Acad::eOk);
        if (rec->isWriteEnabled()) rec->close();  // a new record stays open, as in the real host
        table->close();
    }

    // Appends to the block (model space by default); answers the entity's handle.
    std::string add(AcDbEntity* ent, const char* layer = "0", int colour = 256, AcDbObjectId block = {}) {
        AcDbBlockTableRecord* space = nullptr;
        EXPECT_EQ(acdbOpenObject(space, block.isNull() ? db->modelSpaceId() : block, AcDb::kForWrite), Acad::eOk);
        AcDbObjectId id;
        EXPECT_EQ(space->appendAcDbEntity(id, ent), Acad::eOk);
        EXPECT_EQ(ent->setLayer(layer), Acad::eOk) << layer;
        ent->setColorIndex(static_cast<Adesk::UInt16>(colour));
        ent->close();
        space->close();
        return id.handle().toString();
    }

    AcDbObjectId addBlock(const char* name) {
        AcDbBlockTable* table = nullptr;
        EXPECT_EQ(db->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
        auto* rec = new AcDbBlockTableRecord;
        rec->setName(name);
        AcDbObjectId id;
        EXPECT_EQ(table->add(id, rec), Acad::eOk);
        if (rec->isWriteEnabled()) rec->close();
        table->close();
        return id;
    }

    std::unique_ptr<AcDbDatabase> db;
};

}  // namespace kvtest
