// Layers, colours and linetypes of entities; symbol tables and their iterators.
#include "db_fixture.h"

namespace {

// A line appended with no layer set takes the database's current layer at that moment. The first
// line is added while layer 0 is current, the second after setClayer has moved it to WIR, and the
// third carries its own layer into the append. The current layer stays WIR from the second case
// on, and the third case depends on that.
TEST_F(DbTest, AppendedEntitiesTakeTheCurrentLayerAndByLayerProperties) {
    const AcDbObjectId plain = addLine(0, 0, 1, 0);
    AcDbEntity* ent = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(ent, plain, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(ent->layerName(), "0");
    EXPECT_EQ(ent->layerId(), db->layerZero());
    // 256 is the colour index for ByLayer, so the line holds no colour of its own and shows the
    // colour of its layer.
    EXPECT_EQ(ent->colorIndex(), 256);
    EXPECT_EQ(ent->linetypeId(), db->byLayerLinetype());
    // layer() and linetype() hand back strings that the caller must release with acutDelString,
    // unlike layerName(), whose result is compared directly above.
    char* layer = ent->layer();
    char* ltype = ent->linetype();
    EXPECT_STREQ(layer, "0");
    EXPECT_STREQ(ltype, "ByLayer");
    acutDelString(layer);
    acutDelString(ltype);
    ent->close();

    const AcDbObjectId wir = addLayer("WIR");
    ASSERT_EQ(db->setClayer(wir), Acad::eOk);
    const AcDbObjectId onWir = addLine(0, 0, 2, 0);
    ASSERT_EQ(acdbOpenAcDbEntity(ent, onWir, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(ent->layerName(), "WIR");
    ent->close();

    // A layer set before the append stays.
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(3, 0, 0));
    // WIR is current here, so finding layer 0 after the append can come from this call alone. Were
    // layer 0 still current, the check would pass even if the append overwrote the entity's
    // choice.
    ASSERT_EQ(line->setLayer("0"), Acad::eOk);
    add(line);
    ASSERT_EQ(acdbOpenAcDbEntity(ent, line->objectId(), AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(ent->layerId(), db->layerZero());
    ent->close();
    // The model space id is valid but names a block record, so it is refused for its type and not
    // as a null id.
    EXPECT_EQ(db->setClayer(db->modelSpaceId()), Acad::eWrongObjectType);
}

TEST_F(DbTest, LayerNamesIgnoreCaseAndUnknownNamesChangeNothing) {
    const AcDbObjectId mark = addLayer("Mark");
    const AcDbObjectId id = addLine(0, 0, 1, 0);
    AcDbEntity* ent = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(ent, id, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(ent->setLayer("MARK"), Acad::eOk);
    EXPECT_EQ(ent->layerId(), mark);
    EXPECT_EQ(ent->layerName(), "Mark");  // the record's own spelling
    // A failed look-up must leave the entity as it was, so the layer is read again after the
    // refusal and is still the one set through "MARK".
    EXPECT_EQ(ent->setLayer("NOSUCHLAYER"), Acad::eKeyNotFound);
    EXPECT_EQ(ent->layerId(), mark);
    EXPECT_EQ(ent->setLayer(AcDbObjectId::kNull), Acad::eNullObjectId);
    EXPECT_EQ(ent->setLayer(db->modelSpaceId()), Acad::eWrongObjectType);
    EXPECT_EQ(ent->setLayer(db->layerZero()), Acad::eOk);
    EXPECT_EQ(ent->setLinetype("continuous"), Acad::eOk);
    EXPECT_EQ(ent->linetypeId(), db->continuousLinetype());
    EXPECT_EQ(ent->setLinetype("DASHDOT"), Acad::eKeyNotFound);
    // Colour indices run from 0 (ByBlock) to 256 (ByLayer). 257 is the first value above the
    // range, and 0 is accepted at its lower end.
    EXPECT_EQ(ent->setColorIndex(257), Acad::eInvalidInput);
    EXPECT_EQ(ent->setColorIndex(0), Acad::eOk);
    EXPECT_EQ(ent->colorIndex(), 0);
    ent->close();

    AcDbLayerTable* table = nullptr;
    ASSERT_EQ(db->getLayerTable(table, AcDb::kForWrite), Acad::eOk);
    EXPECT_TRUE(table->has("mark"));
    AcDbLayerTableRecord* rec = nullptr;
    ASSERT_EQ(table->getAt("MARK", rec, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(rec->objectId(), mark);
    rec->close();
    auto* dup = new AcDbLayerTableRecord;
    dup->setName("MARK");
    // A refused add leaves the record with the caller, which is why it is deleted here. After a
    // successful add the table would own it, and the delete would destroy a record still in use.
    EXPECT_EQ(table->add(dup), Acad::eDuplicateKey);
    delete dup;
    table->close();
}

TEST_F(DbTest, SetPropertiesFromCopiesLayerColourAndLinetype) {
    const AcDbObjectId mm = addLayer("MM");
    auto* source = new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 2);
    source->setLayer(mm);
    source->setColorIndex(3);
    source->setLinetype("Continuous");
    add(source);
    // The copy is never appended to a database. It takes its properties while the source is open
    // for read and must still hold them after the source is closed.
    auto* copy = new AcDbPolyline;
    AcDbEntity* src = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(src, source->objectId(), AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(copy->setPropertiesFrom(src), Acad::eOk);
    src->close();
    EXPECT_EQ(copy->layerId(), mm);
    EXPECT_EQ(copy->colorIndex(), 3);
    EXPECT_EQ(copy->linetypeName(), "Continuous");
    delete copy;
}

TEST_F(DbTest, LayerRecordsKeepTheirStates) {
    const AcDbObjectId id = addLayer("BORD");
    AcDbLayerTableRecord* rec = nullptr;
    ASSERT_EQ(acdbOpenObject(rec, id, AcDb::kForWrite), Acad::eOk);
    // A layer made with just a name starts with colour 7 and the continuous linetype.
    EXPECT_EQ(rec->color().colorIndex(), 7);
    EXPECT_EQ(rec->linetypeObjectId(), db->continuousLinetype());
    rec->setIsOff(true);
    EXPECT_EQ(rec->setIsFrozen(true), Acad::eOk);
    rec->setIsLocked(true);
    AcCmColor red;
    red.setColorIndex(1);
    rec->setColor(red);
    rec->close();
    // Opening the record again, now for read, shows that the states were stored in the record and
    // outlast the write that set them. Off, frozen and locked are separate states, and setting one
    // does not clear another.
    ASSERT_EQ(acdbOpenObject(rec, id, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(rec->isOff());
    EXPECT_TRUE(rec->isFrozen());
    EXPECT_TRUE(rec->isLocked());
    EXPECT_EQ(rec->color().colorIndex(), 1);
    rec->close();
    // The current layer cannot be frozen.
    ASSERT_EQ(acdbOpenObject(rec, db->layerZero(), AcDb::kForWrite), Acad::eOk);
    // This test never calls setClayer, so layer 0 is still the current one and setIsFrozen reports
    // a refusal through its status.
    EXPECT_EQ(rec->setIsFrozen(true), Acad::eInvalidLayer);
    rec->close();
}

TEST_F(DbTest, IteratorsSkipErasedEntriesInOrder) {
    const AcDbObjectId a = addLine(0, 0, 1, 0);
    const AcDbObjectId b = addLine(0, 0, 2, 0);
    const AcDbObjectId c = addLine(0, 0, 3, 0);
    AcDbEntity* ent = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(ent, b, AcDb::kForWrite), Acad::eOk);
    // Erasing marks the line but leaves its entry in the block, which is why the second walk below
    // can still reach it.
    ent->erase();
    ent->close();

    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecordIterator* it = nullptr;
    ASSERT_EQ(space->newIterator(it), Acad::eOk);
    std::vector<AcDbObjectId> seen;
    // With no arguments, start and step go forwards and pass over erased entries. Each entity that
    // getEntity opens is closed again before the next step.
    for (it->start(); !it->done(); it->step()) {
        AcDbObjectId id;
        ASSERT_EQ(it->getEntityId(id), Acad::eOk);
        seen.push_back(id);
        ASSERT_EQ(it->getEntity(ent, AcDb::kForRead), Acad::eOk);
        ent->close();
    }
    EXPECT_EQ(seen, (std::vector<AcDbObjectId>{a, c}));
    // Backwards, and with erased entries.
    seen.clear();
    // The first argument gives the direction and the second says whether erased entries are
    // skipped. Both calls need the same pair, or the walk would change its course after the first
    // entry. The entities are not opened here, because the ids are enough to show the order c, b,
    // a.
    for (it->start(false, false); !it->done(); it->step(false, false)) {
        AcDbObjectId id;
        it->getEntityId(id);
        seen.push_back(id);
    }
    EXPECT_EQ(seen, (std::vector<AcDbObjectId>{c, b, a}));
    // The iterator belongs to the caller and is deleted while the block it walks is still open.
    delete it;
    space->close();

    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(db->getLayerTable(layers, AcDb::kForRead), Acad::eOk);
    AcDbLayerTableIterator* lit = nullptr;
    ASSERT_EQ(layers->newIterator(lit), Acad::eOk);
    int count = 0;
    for (lit->start(); !lit->done(); lit->step()) {
        AcDbLayerTableRecord* rec = nullptr;
        ASSERT_EQ(lit->getRecord(rec, AcDb::kForRead), Acad::eOk);
        EXPECT_EQ(rec->name(), "0");
        rec->close();
        ++count;
    }
    // No layer was added in this test, so the table holds layer 0 alone.
    EXPECT_EQ(count, 1);
    delete lit;
    layers->close();
}

TEST_F(DbTest, BlocksHoldTheirEntitiesAndReferencesPlaceThem) {
    AcDbBlockTable* blocks = nullptr;
    ASSERT_EQ(db->getBlockTable(blocks, AcDb::kForWrite), Acad::eOk);
    EXPECT_TRUE(blocks->has("*MODEL_SPACE"));
    auto* rec = new AcDbBlockTableRecord;
    ASSERT_EQ(rec->setName("PIN"), Acad::eOk);
    AcDbObjectId recId;
    // The record is named before it is added, as the table finds it by name. It stays open after
    // the add, so its origin and entities can still be set once the table itself is closed.
    ASSERT_EQ(blocks->add(recId, rec), Acad::eOk);
    blocks->close();
    rec->setOrigin(AcGePoint3d(1, 1, 0));
    auto* square = new AcDbLine(AcGePoint3d(1, 1, 0), AcGePoint3d(3, 1, 0));
    ASSERT_EQ(rec->appendAcDbEntity(square), Acad::eOk);
    square->close();
    rec->close();

    auto* ref = new AcDbBlockReference(AcGePoint3d(10, 10, 0), recId);
    ref->setRotation(3.14159265358979323846 / 2);
    ref->setScaleFactors(AcGeScale3d(2.0));
    const AcDbObjectId refId = add(ref);
    AcDbBlockReference* opened = nullptr;
    ASSERT_EQ(acdbOpenObject(opened, refId, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(opened->blockTableRecord(), recId);
    AcDbExtents ext;
    ASSERT_EQ(opened->getGeomExtents(ext), Acad::eOk);
    // The line (0,0)-(2,0) in block terms, doubled and turned a quarter: (10,10)-(10,14).
    EXPECT_TRUE(ext.minPoint().isEqualTo(AcGePoint3d(10, 10, 0), AcGeTol(1e-9, 1e-9)));
    // The cosine of the rounded quarter turn is about 6e-17 and not zero, so the corners are
    // compared with a tolerance.
    EXPECT_TRUE(ext.maxPoint().isEqualTo(AcGePoint3d(10, 14, 0), AcGeTol(1e-9, 1e-9)));
    AcDbBlockTableRecord* blockRec = nullptr;
    ASSERT_EQ(acdbOpenObject(blockRec, opened->blockTableRecord(), AcDb::kForRead), Acad::eOk);
    char* name = nullptr;
    ASSERT_EQ(blockRec->getName(name), Acad::eOk);
    EXPECT_STREQ(name, "PIN");
    acutDelString(name);
    blockRec->close();
    opened->close();
}

}  // namespace

namespace {

TEST_F(DbTest, GroupsKeepTheirMembersInOrder) {
    const AcDbObjectId a = addLine(0, 0, 1, 0);
    const AcDbObjectId b = addLine(0, 0, 2, 0);
    auto* inner = new AcDbGroup("inner");
    AcDbObjectId innerId;
    ASSERT_EQ(db->addAcDbObject(innerId, inner), Acad::eOk);
    inner->close();
    auto* group = new AcDbGroup("outer");
    AcDbObjectId groupId;
    ASSERT_EQ(db->addAcDbObject(groupId, group), Acad::eOk);  // left open for write
    // The second line goes in before the first, so a group that sorted its members by id would not
    // give the order expected below.
    EXPECT_EQ(group->append(b), Acad::eOk);
    EXPECT_EQ(group->append(innerId), Acad::eOk);
    EXPECT_EQ(group->append(a), Acad::eOk);
    EXPECT_EQ(group->append(a), Acad::eDuplicateKey);
    EXPECT_EQ(group->append(db->layerZero()), Acad::eWrongObjectType);
    group->close();
    AcDbGroup* opened = nullptr;
    ASSERT_EQ(acdbOpenObject(opened, groupId, AcDb::kForRead), Acad::eOk);
    AcDbObjectIdArray ids;
    // The inner group counts as one member and is not opened up. It is empty, so expanding it
    // would give two ids here instead of three.
    EXPECT_EQ(opened->allEntityIds(ids), 3u);
    EXPECT_EQ(ids, (AcDbObjectIdArray{b, innerId, a}));
    opened->close();
}

}  // namespace
