// AcDbDatabase::wblock: chosen entities into a new database (moved, with the records they use)
// and the whole database into a copy that keeps every handle.
#include <memory>
#include <string>
#include <vector>

#include "../dxf/dxf_test_support.h"
#include "database/kept_entity.h"
#include "db_fixture.h"
#include "host/dxf.h"

namespace {

// Fills the fixture's drawing through ordinary open and close calls, runs wblock on it and
// inspects the database that comes back. The adding helpers return ids, which the tests pass on as
// the list to copy; the static readers look at stored objects directly, so the tests hold a
// `HostAccess` while they use them. A successful wblock hands over a raw pointer that each test
// puts into a `unique_ptr` at once. Copies of chosen entities are checked object by object, whole
// copies mainly by comparing the DXF text of both databases.
class WblockTest : public DbTest {
protected:
    // A linetype of the drawing with a two-dash pattern.
    AcDbObjectId addLinetype(const char* name, double dash) {
        AcDbLinetypeTable* table = nullptr;
        AcDbObjectId id;
        EXPECT_EQ(db->getLinetypeTable(table, AcDb::kForWrite), Acad::eOk);
        auto* rec = new AcDbLinetypeTableRecord;
        rec->setName(name);
        rec->setComments("dash and gap");
        rec->setNumDashes(2);
        rec->setDashLengthAt(0, dash);
        // A negative length is a gap. With dash = 0.5 the pattern is 0.5 drawn and 0.25 left out,
        // so its total length is 0.75, the sum of the sizes without their signs.
        rec->setDashLengthAt(1, -dash / 2);
        rec->setPatternLength(dash * 1.5);
        EXPECT_EQ(table->add(id, rec), Acad::eOk);
        rec->close();
        table->close();
        return id;
    }

    // A layer in colour `colour` drawn with `linetype`, off and locked when asked.
    AcDbObjectId addStyledLayer(const char* name, int colour, AcDbObjectId linetype, bool offAndLocked) {
        const AcDbObjectId id = addLayer(name);
        AcDbLayerTableRecord* rec = nullptr;
        EXPECT_EQ(acdbOpenObject(rec, id, AcDb::kForWrite), Acad::eOk);
        AcCmColor c;
        c.setColorIndex(static_cast<Adesk::UInt16>(colour));
        rec->setColor(c);
        rec->setLinetypeObjectId(linetype);
        // One flag drives both states, so a styled layer is either off and locked or neither.
        rec->setIsOff(offAndLocked);
        rec->setIsLocked(offAndLocked);
        rec->close();
        return id;
    }

    // Layer and colour are set before the entity joins the drawing, while the caller's pointer is
    // still in use. The default colour 256 means by layer.
    AcDbObjectId addOn(AcDbEntity* ent, const char* layerName, int colour = 256) {
        EXPECT_EQ(ent->setLayer(layerName), Acad::eOk);
        EXPECT_EQ(ent->setColorIndex(static_cast<Adesk::UInt16>(colour)), Acad::eOk);
        return add(ent);
    }

    // Makes a block definition from newly allocated entities, which belong to the block once
    // appended. The record goes into the table first and stays open until the last entity is in. A
    // block that refers to another needs that one's id, so inner blocks have to be added first.
    AcDbObjectId addBlock(const char* name, const AcGePoint3d& origin, std::vector<AcDbEntity*> entities) {
        AcDbBlockTable* table = nullptr;
        EXPECT_EQ(db->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
        auto* rec = new AcDbBlockTableRecord;
        rec->setName(name);
        rec->setOrigin(origin);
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

    // Keeps order, duplicates and null ids as given; the tests rely on this to pass lists that
    // wblock must tidy or refuse.
    static AcDbObjectIdArray ids(std::initializer_list<AcDbObjectId> list) {
        AcDbObjectIdArray out;
        for (const AcDbObjectId& id : list) out.append(id);
        return out;
    }

    // The entities of a block record as the host holds them (read under its own access).
    static std::vector<AcDbEntity*> entitiesOf(AcDbObjectId block) {
        std::vector<AcDbEntity*> out;
        auto* rec = AcDbBlockTableRecord::cast(cadhost::peekObject(block));
        // An id that is not a block record gives an empty list, so callers check the size or use
        // `at(0)`, which throws on an empty list.
        if (rec == nullptr) return out;
        // Erased entities are left out, so the sizes the tests compare count live entities only.
        for (const AcDbObjectId& id : rec->entityIds())
            if (!id.isErased()) out.push_back(AcDbEntity::cast(cadhost::peekObject(id)));
        return out;
    }

    // Looks a record up by name and gives null when the table or the name is not there. Tests use
    // this both ways: to fetch a record that must have come along and to show that another did
    // not.
    template <class Record>
    static Record* record(AcDbObjectId table, const char* name) {
        auto* t = AcDbSymbolTable::cast(cadhost::peekObject(table));
        AcDbObjectId id;
        if (t == nullptr || t->getAt(name, id) != Acad::eOk) return nullptr;
        return Record::cast(cadhost::peekObject(id));
    }

    static std::vector<AcGePoint3d> vertices(const AcDb3dPolyline* pl) {
        std::vector<AcGePoint3d> out;
        // The iterator is handed over to the caller, so it is held in a `unique_ptr`.
        std::unique_ptr<AcDbObjectIterator> it(pl->vertexIterator());
        for (it->start(); !it->done(); it->step()) out.push_back(AcDb3dPolylineVertex::cast(it->entity())->position());
        return out;
    }
};

// The base point is subtracted from every coordinate, z included. With base (10, 20, 1) the line's
// start (10, 20, 0) becomes (0, 0, -1), and the third fit point (15, 21, 0) becomes (5, 1, -1). A
// line, a spline and a closed 3D polyline are used because each keeps its points in a different
// form.
TEST_F(WblockTest, ChosenEntitiesAreCopiedMovedByTheBasePoint) {
    const AcDbObjectId line = addLine(10, 20, 13, 24);
    const AcDbObjectId other = addLine(0, 0, 1, 1);   // not chosen
    AcGePoint3dArray fit;
    for (const AcGePoint3d& p : {AcGePoint3d(10, 20, 0), AcGePoint3d(12, 23, 0), AcGePoint3d(15, 21, 0), AcGePoint3d(17, 25, 0)})
        fit.append(p);
    const AcDbObjectId spline = add(new AcDbSpline(fit));
    AcGePoint3dArray corners;
    for (const AcGePoint3d& p : {AcGePoint3d(10, 20, 1), AcGePoint3d(11, 20, 2), AcGePoint3d(11, 21, 3)}) corners.append(p);
    const AcDbObjectId poly3d = add(new AcDb3dPolyline(AcDb::k3dSimplePoly, corners, true));

    AcDbDatabase* out = nullptr;
    ASSERT_EQ(db->wblock(out, ids({line, spline, poly3d, line}), AcGePoint3d(10, 20, 1)), Acad::eOk);
    ASSERT_NE(out, nullptr);
    std::unique_ptr<AcDbDatabase> owned(out);
    // Declared after `owned`, so it is released before the copied database is destroyed.
    cadhost::HostAccess access;
    const std::vector<AcDbEntity*> copies = entitiesOf(out->modelSpaceId());
    ASSERT_EQ(copies.size(), 3u);   // the line chosen twice is copied once, in the order given
    auto* l = AcDbLine::cast(copies[0]);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->startPoint(), AcGePoint3d(0, 0, -1));
    EXPECT_EQ(l->endPoint(), AcGePoint3d(3, 4, -1));
    auto* s = AcDbSpline::cast(copies[1]);
    ASSERT_NE(s, nullptr);
    AcGePoint3d p;
    ASSERT_EQ(s->getFitPointAt(2, p), Acad::eOk);
    EXPECT_TRUE(p.isEqualTo(AcGePoint3d(5, 1, -1)));
    ASSERT_EQ(s->getStartPoint(p), Acad::eOk);
    EXPECT_TRUE(p.isEqualTo(AcGePoint3d(0, 0, -1)));
    ASSERT_EQ(s->getEndPoint(p), Acad::eOk);
    EXPECT_TRUE(p.isEqualTo(AcGePoint3d(7, 5, -1)));
    auto* pl = AcDb3dPolyline::cast(copies[2]);
    ASSERT_NE(pl, nullptr);
    EXPECT_TRUE(pl->isClosed());
    EXPECT_EQ(vertices(pl), (std::vector<AcGePoint3d>{{0, 0, 0}, {1, 0, 1}, {1, 1, 2}}));

    // The drawing is as it was, and the copy is a database of its own.
    auto* source = AcDbLine::cast(cadhost::peekObject(line));
    EXPECT_EQ(source->startPoint(), AcGePoint3d(10, 20, 0));
    // Two lines, the spline and the polyline; the polyline's vertices belong to it and are not
    // counted in model space.
    EXPECT_EQ(entitiesOf(db->modelSpaceId()).size(), 4u);
    EXPECT_EQ(copies[0]->database(), out);
    EXPECT_NE(copies[0]->objectId(), line);
    (void)other;
}

TEST_F(WblockTest, TheBasePointAtTheOriginCopiesExactly) {
    // 1/3, 0.1 and the other fractions have no exact binary form, so a needless calculation on the
    // way could change their last bits. The radius and angles below are compared without a
    // tolerance for that reason.
    const AcDbObjectId arc = add(new AcDbArc(AcGePoint3d(1.0 / 3, 0.1, 0), 0.7, 0.3, 2.9));
    AcDbDatabase* out = nullptr;
    ASSERT_EQ(db->wblock(out, ids({arc}), AcGePoint3d::kOrigin), Acad::eOk);
    std::unique_ptr<AcDbDatabase> owned(out);
    cadhost::HostAccess access;
    auto* a = AcDbArc::cast(entitiesOf(out->modelSpaceId()).at(0));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->center(), AcGePoint3d(1.0 / 3, 0.1, 0));
    EXPECT_EQ(a->radius(), 0.7);
    EXPECT_EQ(a->startAngle(), 0.3);
    EXPECT_EQ(a->endAngle(), 2.9);
}

// Each record reaches the copy by a different route: DASHED only through layer CUT, CENTER
// directly from the circle, KV_WBLOCK through the line's extended data. HIDDEN, UNUSED and
// KV_UNUSED are used by neither chosen entity and must stay behind, even though UNUSED names a
// linetype that is copied.
TEST_F(WblockTest, TheCopyCarriesTheRecordsItsEntitiesUseAndNoOthers) {
    const AcDbObjectId dashed = addLinetype("DASHED", 0.5);
    const AcDbObjectId center = addLinetype("CENTER", 2.0);
    addLinetype("HIDDEN", 0.25);
    addStyledLayer("CUT", 1, dashed, true);
    addStyledLayer("UNUSED", 2, center, false);
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 0, 0));
    const AcDbObjectId onCut = addOn(line, "CUT", 3);
    auto* circle = new AcDbCircle(AcGePoint3d(1, 1, 0), AcGeVector3d::kZAxis, 2);
    circle->setLinetype("CENTER");
    const AcDbObjectId dashedCircle = addOn(circle, "0");
    // The application name has to be registered before extended data can be attached under it.
    ASSERT_EQ(acdbRegApp("KV_WBLOCK"), RTNORM);
    acdbRegApp("KV_UNUSED");
    {
        AcDbEntity* ent = nullptr;
        ASSERT_EQ(acdbOpenObject(ent, onCut, AcDb::kForWrite), Acad::eOk);
        // The list is pairs of type code and value, closed by 0: 1001 is the application name,
        // 1000 a string and 1040 a real number. The caller still owns it after `setXData` and
        // frees it.
        resbuf* xd = acutBuildList(1001, "KV_WBLOCK", 1000, "kept", 1040, 2.5, 0);
        ASSERT_EQ(ent->setXData(xd), Acad::eOk);
        acutRelRb(xd);
        ent->close();
    }

    AcDbDatabase* out = nullptr;
    ASSERT_EQ(db->wblock(out, ids({onCut, dashedCircle}), AcGePoint3d(1, 0, 0)), Acad::eOk);
    std::unique_ptr<AcDbDatabase> owned(out);
    {
        cadhost::HostAccess access;
        auto* cut = record<AcDbLayerTableRecord>(out->layerTableId(), "CUT");
        ASSERT_NE(cut, nullptr);
        // The layer keeps its own colour 1, while the line on it keeps its override, 3.
        EXPECT_EQ(cut->color().colorIndex(), 1);
        EXPECT_TRUE(cut->isOff());
        EXPECT_TRUE(cut->isLocked());
        auto* cutLinetype = AcDbLinetypeTableRecord::cast(cadhost::peekObject(cut->linetypeObjectId()));
        ASSERT_NE(cutLinetype, nullptr);
        EXPECT_EQ(cutLinetype->name(), "DASHED");
        // The layer must point at the linetype of the new database, not back into the source
        // drawing.
        EXPECT_EQ(cutLinetype->database(), out);
        EXPECT_EQ(cutLinetype->numDashes(), 2);
        EXPECT_EQ(cutLinetype->dashLengthAt(1), -0.25);
        EXPECT_EQ(cutLinetype->patternLength(), 0.75);
        const char* comments = nullptr;
        cutLinetype->comments(comments);
        EXPECT_STREQ(comments, "dash and gap");
        EXPECT_NE(record<AcDbLinetypeTableRecord>(out->linetypeTableId(), "CENTER"), nullptr);
        EXPECT_EQ(record<AcDbLinetypeTableRecord>(out->linetypeTableId(), "HIDDEN"), nullptr);
        EXPECT_EQ(record<AcDbLayerTableRecord>(out->layerTableId(), "UNUSED"), nullptr);
        EXPECT_NE(record<AcDbRegAppTableRecord>(out->regAppTableId(), "KV_WBLOCK"), nullptr);
        EXPECT_EQ(record<AcDbRegAppTableRecord>(out->regAppTableId(), "KV_UNUSED"), nullptr);

        const std::vector<AcDbEntity*> copies = entitiesOf(out->modelSpaceId());
        ASSERT_EQ(copies.size(), 2u);
        EXPECT_EQ(copies[0]->layerName(), "CUT");
        EXPECT_EQ(copies[0]->layerId().database(), out);
        EXPECT_EQ(copies[0]->colorIndex(), 3);
        // The line names no linetype itself, so DASHED can only have come along through its layer.
        EXPECT_EQ(copies[0]->linetypeName(), "ByLayer");
        EXPECT_EQ(copies[1]->layerName(), "0");
        EXPECT_EQ(copies[1]->linetypeName(), "CENTER");
        EXPECT_EQ(copies[1]->linetypeId().database(), out);
    }
    AcDbObjectIdArray outIds;
    {
        // Only the ids are collected under host access; the extended data is read after that
        // access has ended.
        cadhost::HostAccess access;
        for (AcDbEntity* e : entitiesOf(out->modelSpaceId())) outIds.append(e->objectId());
    }
    EXPECT_EQ(kvtest::XDataItems(outIds[0], "KV_WBLOCK"),
              (std::vector<std::string>{"1001:KV_WBLOCK", "1000:kept", "1040:2.5"}));
}

// The reference leads to BOLT, and BOLT holds a reference to NUT, so the copy has to follow blocks
// within blocks, down to the layer of the circle in NUT. SPARE is reached by nothing and must not
// appear.
TEST_F(WblockTest, BlockReferencesBringTheirBlocksAlong) {
    addLayer("HOLES");
    auto* hole = new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 0.5);
    hole->setLayer("HOLES");
    const AcDbObjectId nut = addBlock("NUT", AcGePoint3d(0, 0, 0), {hole});
    const AcDbObjectId bolt = addBlock("BOLT", AcGePoint3d(1, 1, 0),
                                       {new AcDbLine(AcGePoint3d(1, 1, 0), AcGePoint3d(1, 5, 0)),
                                        new AcDbBlockReference(AcGePoint3d(1, 5, 0), nut)});
    addBlock("SPARE", AcGePoint3d(0, 0, 0), {new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0))});
    const AcDbObjectId ref = add(new AcDbBlockReference(AcGePoint3d(20, 30, 0), bolt));

    AcDbDatabase* out = nullptr;
    ASSERT_EQ(db->wblock(out, ids({ref}), AcGePoint3d(20, 30, 0)), Acad::eOk);
    std::unique_ptr<AcDbDatabase> owned(out);
    cadhost::HostAccess access;
    auto* copy = AcDbBlockReference::cast(entitiesOf(out->modelSpaceId()).at(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->position(), AcGePoint3d(0, 0, 0));
    auto* boltCopy = AcDbBlockTableRecord::cast(cadhost::peekObject(copy->blockTableRecord()));
    ASSERT_NE(boltCopy, nullptr);
    EXPECT_EQ(boltCopy->database(), out);
    EXPECT_EQ(boltCopy->name(), "BOLT");
    EXPECT_EQ(boltCopy->origin(), AcGePoint3d(1, 1, 0));   // a definition is not moved
    const std::vector<AcDbEntity*> inBolt = entitiesOf(boltCopy->objectId());
    ASSERT_EQ(inBolt.size(), 2u);
    // Entities inside a definition keep their block coordinates; only the reference in model space
    // is moved by the base point.
    EXPECT_EQ(AcDbLine::cast(inBolt[0])->endPoint(), AcGePoint3d(1, 5, 0));
    auto* nutRef = AcDbBlockReference::cast(inBolt[1]);
    ASSERT_NE(nutRef, nullptr);
    auto* nutCopy = AcDbBlockTableRecord::cast(cadhost::peekObject(nutRef->blockTableRecord()));
    ASSERT_NE(nutCopy, nullptr);
    EXPECT_EQ(nutCopy->database(), out);
    const std::vector<AcDbEntity*> inNut = entitiesOf(nutCopy->objectId());
    ASSERT_EQ(inNut.size(), 1u);
    EXPECT_EQ(inNut[0]->layerName(), "HOLES");
    EXPECT_EQ(inNut[0]->layerId().database(), out);
    EXPECT_EQ(record<AcDbBlockTableRecord>(out->blockTableId(), "SPARE"), nullptr);
    // The extents show that the nested copies work together. BOLT's origin (1,1) lands on (0,0),
    // so NUT's insertion point (1,5) lands on (0,4), and its circle of radius 0.5 reaches (0.5,
    // 4.5).
    AcDbExtents ext;
    ASSERT_EQ(copy->getGeomExtents(ext), Acad::eOk);
    EXPECT_TRUE(ext.maxPoint().isEqualTo(AcGePoint3d(0.5, 4.5, 0)));
}

// Most of the lists begin with a good line, so the bad entry is met after a valid one and the
// whole call must still fail. Each refusal has its own error code, a null result and no object
// left open.
TEST_F(WblockTest, ARefusedListMakesNothing) {
    const AcDbObjectId line = addLine(0, 0, 1, 0);
    const AcDbObjectId erased = addLine(0, 0, 2, 0);
    {
        AcDbEntity* ent = nullptr;
        ASSERT_EQ(acdbOpenObject(ent, erased, AcDb::kForWrite), Acad::eOk);
        ent->erase();
        ent->close();
    }
    AcGePoint3dArray corners;
    corners.append(AcGePoint3d(0, 0, 0));
    corners.append(AcGePoint3d(1, 1, 1));
    const AcDbObjectId poly3d = add(new AcDb3dPolyline(AcDb::k3dSimplePoly, corners));
    AcDbObjectId vertex;
    {
        cadhost::HostAccess access;
        auto* pl = AcDb3dPolyline::cast(cadhost::peekObject(poly3d));
        std::unique_ptr<AcDbObjectIterator> it(pl->vertexIterator());
        vertex = it->objectId();
    }
    // A kept entity carries raw objects instead of geometry that could be shifted. It is refused
    // with base (1, 0, 0) below and accepted further down with the origin.
    auto kept = std::make_shared<std::vector<cadhost::RawObject>>(1, cadhost::RawObject{"HATCH", {}});
    const AcDbObjectId hatch = add(new cadhost::KeptEntity(kept));
    AcDbDatabase otherDb;
    const AcDbObjectId foreign = kvtest::AddToModelSpace(&otherDb, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));

    struct Case {
        const char* name;
        AcDbObjectIdArray list;
        AcGePoint3d base;
        bool forced;
        Acad::ErrorStatus answer;
    } cases[] = {
        {"null id", ids({line, AcDbObjectId::kNull}), AcGePoint3d::kOrigin, false, Acad::eNullObjectId},
        {"another database", ids({line, foreign}), AcGePoint3d::kOrigin, false, Acad::eWrongDatabase},
        {"erased", ids({line, erased}), AcGePoint3d::kOrigin, false, Acad::eWasErased},
        {"a layer", ids({db->layerZero()}), AcGePoint3d::kOrigin, false, Acad::eNotThatKindOfClass},
        {"a vertex", ids({vertex}), AcGePoint3d::kOrigin, false, Acad::eInvalidInput},
        {"a kept entity cannot move", ids({line, hatch}), AcGePoint3d(1, 0, 0), false, Acad::eNotApplicable},
        {"forced", ids({line}), AcGePoint3d::kOrigin, true, Acad::eNotApplicable},
    };
    // Taken after the set-up, so the comparison shows only what the refused calls leave open.
    const int openBefore = cadhost::openObjectCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Armed just before the call it is meant for, since the next wblock uses it up.
        if (c.forced) cadhost::failNextWblock();
        AcDbDatabase* out = &otherDb;   // must be replaced
        EXPECT_EQ(db->wblock(out, c.list, c.base), c.answer);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(cadhost::openObjectCount(), openBefore);
    }
    // What stays is fine: a kept entity copies where it need not move; the forced failure is
    // used up; an empty list makes an empty drawing.
    for (const AcDbObjectIdArray& list : {ids({line, hatch}), AcDbObjectIdArray()}) {
        AcDbDatabase* out = nullptr;
        ASSERT_EQ(db->wblock(out, list, AcGePoint3d::kOrigin), Acad::eOk);
        std::unique_ptr<AcDbDatabase> owned(out);
        cadhost::HostAccess access;
        // The list lengths are 2 and 0, so this covers both the kept entity's copy and the empty
        // drawing.
        EXPECT_EQ(entitiesOf(out->modelSpaceId()).size(), static_cast<std::size_t>(list.length()));
    }
    // The form that copies the whole database honours the forced failure too.
    cadhost::failNextWblock();
    AcDbDatabase* whole = nullptr;
    EXPECT_EQ(db->wblock(whole), Acad::eNotApplicable);
    EXPECT_EQ(whole, nullptr);
}

// The whole copy: every object under its own handle, what the drawing keeps outside the
// database too, so the copy saves as the same file.
TEST_F(WblockTest, TheWholeCopyKeepsEveryHandle) {
    const AcDbObjectId dashed = addLinetype("DASHED", 0.5);
    addStyledLayer("CUT", 1, dashed, false);
    const AcDbObjectId line = addOn(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 0, 0)), "CUT", 4);
    // Added now and erased only after it has joined the group, so the group still lists an erased
    // entity when the copy is made.
    const AcDbObjectId gone = addLine(1, 1, 2, 2);
    AcGePoint3dArray corners;
    for (const AcGePoint3d& p : {AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 1), AcGePoint3d(1, 1, 2)}) corners.append(p);
    const AcDbObjectId poly3d = addOn(new AcDb3dPolyline(AcDb::k3dSimplePoly, corners), "CUT");
    const AcDbObjectId block = addBlock("MARK", AcGePoint3d(0, 0, 0), {new AcDbCircle(AcGePoint3d(), AcGeVector3d::kZAxis, 1)});
    add(new AcDbBlockReference(AcGePoint3d(9, 9, 0), block));
    {
        AcDbBlockTableRecord* paper = nullptr;
        ASSERT_EQ(acdbOpenObject(paper, db->paperSpaceId(), AcDb::kForWrite), Acad::eOk);
        auto* title = new AcDbText(AcGePoint3d(1, 1, 0), "title");
        ASSERT_EQ(paper->appendAcDbEntity(title), Acad::eOk);
        title->close();
        paper->close();
        auto* group = new AcDbGroup("pair");
        group->setName("PAIR");
        group->append(line);
        group->append(poly3d);
        group->append(gone);
        ASSERT_EQ(db->addAcDbObject(group), Acad::eOk);
        group->close();
        AcDbEntity* ent = nullptr;
        ASSERT_EQ(acdbOpenObject(ent, gone, AcDb::kForWrite), Acad::eOk);
        ent->erase();
        ent->close();
        AcDbObjectId cut;
        AcDbLayerTable* layers = nullptr;
        db->getLayerTable(layers, AcDb::kForRead);
        layers->getAt("CUT", cut);
        layers->close();
        // Makes CUT the current layer, so the check on `clayer` cannot pass merely because a new
        // database starts on its default layer.
        ASSERT_EQ(db->setClayer(cut), Acad::eOk);
    }

    AcDbDatabase* out = nullptr;
    ASSERT_EQ(db->wblock(out), Acad::eOk);
    std::unique_ptr<AcDbDatabase> owned(out);
    // Compared before anything is added to the copy, since a new entity would make the texts
    // differ.
    EXPECT_EQ(cadhost::dxfText(*out, cadhost::DxfVersion::R2000), cadhost::dxfText(*db, cadhost::DxfVersion::R2000));
    {
        cadhost::HostAccess access;
        // Every live object must be found in the copy under the same handle and with the same
        // class. The erased line is checked separately below: its handle must be unknown there.
        for (const AcDbObjectId& id : db->objectIds()) {
            AcDbObjectId copy;
            // With `false` the lookup only searches; it does not create an id for a handle it
            // cannot find.
            ASSERT_EQ(out->getAcDbObjectId(copy, false, id.handle()), Acad::eOk) << id.handle().toString();
            EXPECT_EQ(copy.objectClass(), id.objectClass()) << id.handle().toString();
        }
        AcDbObjectId none;
        EXPECT_EQ(out->getAcDbObjectId(none, false, gone.handle()), Acad::eUnknownHandle);
        EXPECT_EQ(AcDbLayerTableRecord::cast(cadhost::peekObject(out->clayer()))->name(), "CUT");
        EXPECT_EQ(entitiesOf(out->paperSpaceId()).size(), 1u);
    }
    // New objects of the copy come above every handle of the drawing, erased ones included.
    const AcDbObjectId added = kvtest::AddToModelSpace(out, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    // `handseed` is the next handle the source drawing would give out, so equality is allowed. It
    // already lies past the erased line's handle, which therefore cannot be given to a new object
    // of the copy.
    EXPECT_GE(added.handle().value(), db->handseed().value());
}

// A drawing read from a file, with what the host keeps as the file wrote it.
TEST(WblockFile, TheWholeCopyOfALoadedDrawingSavesAsTheSameFile) {
    kvtest::TempDir dir;
    std::string out;
    const std::string src = dir.file("setup.dxf");
    // The checker writes the drawing to `src`, which is loaded next; 0 means success, and
    // otherwise its output is shown.
    ASSERT_EQ(kvtest::checker("setup " + src, out), 0) << out;
    // `false` leaves out the default contents, so what the database holds comes from the file.
    AcDbDatabase db(false);
    cadhost::DxfError err;
    ASSERT_TRUE(cadhost::loadDxf(src, db, err)) << err.text();
    AcDbDatabase* copy = nullptr;
    ASSERT_EQ(db.wblock(copy), Acad::eOk);
    std::unique_ptr<AcDbDatabase> owned(copy);
    // Both formats are written from the same pair of databases, so a loss that shows in only one
    // of them is caught.
    for (cadhost::DxfVersion v : {cadhost::DxfVersion::R2000, cadhost::DxfVersion::R12})
        EXPECT_EQ(cadhost::dxfText(*copy, v), cadhost::dxfText(db, v));
    // This test has no fixture, so it checks for objects left open and for strict faults itself.
    EXPECT_EQ(cadhost::openObjectCount(), 0);
    EXPECT_EQ(cadhost::strictFaults(), 0) << cadhost::strictFaultLog();
}

}  // namespace
