// Undo of an aborted transaction: each kind of change (under open and close, appends, erasures,
// host code and host commands) put back exactly, seen as the saved drawing, the database order
// with its erased flags and the next handle; an end keeps the changes; levels nest.
#include <functional>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "drawing_fixture.h"
#include "database/undo_journal.h"
#include "host/dxf.h"

namespace {
using kvtest::E;
using kvtest::P;
using kvtest::S;
using kvtest::SS;

class TransactionUndoTest : public kvtest::CommandFixture {
protected:
    // Everything an abort must give back: what a save writes, every slot in database order with
    // its handle, class and erased flag, and the handle the next object gets.
    struct State {
        std::string dxf;
        std::string objects;
        std::string seed;
        bool operator==(const State&) const = default;
    };

    State state() const {
        State s;
        s.dxf = cadhost::dxfText(*db, cadhost::DxfVersion::R2000);
        for (AcDbObjectId id : db->objectIds(true)) {
            s.objects += id.handle().toString() + ":" + id.objectClass()->name();
            s.objects += id.isErased() ? "* " : " ";
        }
        s.seed = db->handseed().toString();
        return s;
    }

    // The first line of the saved drawings that differs, with its number, or "" when they agree.
    static std::string firstDifference(const std::string& a, const std::string& b) {
        std::size_t at = 0, line = 1;
        while (at < a.size() && at < b.size() && a[at] == b[at]) line += a[at++] == '\n' ? 1 : 0;
        if (at == a.size() && at == b.size()) return "";
        const std::size_t from = a.rfind('\n', at == 0 ? 0 : at - 1);
        const std::size_t start = from == std::string::npos ? 0 : from + 1;
        auto lineAt = [start](const std::string& s) { return s.substr(start, s.find('\n', start) - start); };
        return "line " + std::to_string(line) + ": \"" + lineAt(a) + "\" against \"" + lineAt(b) + "\"";
    }

    static void expectSame(const State& now, const State& before) {
        EXPECT_EQ(firstDifference(now.dxf, before.dxf), "");
        EXPECT_EQ(now.objects, before.objects);
        EXPECT_EQ(now.seed, before.seed);
    }

    static AcTransactionManager* tm() { return acTransactionManagerPtr(); }

    template <class T>
    static void change(AcDbObjectId id, const std::function<void(T*)>& what) {
        T* obj = nullptr;
        ASSERT_EQ(acdbOpenObject(obj, id, AcDb::kForWrite), Acad::eOk);
        what(obj);
        EXPECT_EQ(obj->close(), Acad::eOk);
    }

    static void erase(AcDbObjectId id, bool erasing = true) {
        AcDbEntity* e = nullptr;
        ASSERT_EQ(acdbOpenAcDbEntity(e, id, AcDb::kForWrite, true), Acad::eOk);
        EXPECT_EQ(e->erase(erasing), Acad::eOk);
        e->close();
    }

    // The vertices of an old-style polyline, in order.
    static std::vector<AcDbObjectId> vertexIds(AcDbObjectId polyline) {
        std::vector<AcDbObjectId> ids;
        AcDb2dPolyline* pl = nullptr;
        EXPECT_EQ(acdbOpenObject(pl, polyline, AcDb::kForRead), Acad::eOk);
        if (pl == nullptr) return ids;
        AcDbObjectIterator* it = pl->vertexIterator();
        for (it->start(); !it->done(); it->step()) ids.push_back(it->objectId());
        delete it;
        pl->close();
        return ids;
    }

    static std::vector<AcGePoint3d> vertexPositions(AcDbObjectId polyline) {
        std::vector<AcGePoint3d> out;
        for (AcDbObjectId v : vertexIds(polyline)) {
            AcDb2dVertex* vertex = nullptr;
            EXPECT_EQ(acdbOpenObject(vertex, v, AcDb::kForRead), Acad::eOk);
            if (vertex == nullptr) continue;
            out.push_back(vertex->position());
            vertex->close();
        }
        return out;
    }

    double lineEndX(AcDbObjectId id) const {
        AcDbLine* line = nullptr;
        EXPECT_EQ(acdbOpenObject(line, id, AcDb::kForRead), Acad::eOk);
        if (line == nullptr) return -1;
        const double x = line->endPoint().x;
        line->close();
        return x;
    }

    int liveModelSpaceEntities() const {
        int n = 0;
        for (AcDbObjectId id : kvtest::ModelSpaceIds(db)) n += id.isErased() ? 0 : 1;
        return n;
    }

    void SetUp() override {
        CommandFixture::SetUp();
        layerL1 = kvtest::AddLayer(db, "L1");
        line = addLine(0, 0, 10, 0);
        arc = addArc(10, 5, 5, -kHalfPi, kHalfPi);
        polyline = addPolyline({{0, 10, 0}, {5, 10, 0.5}, {10, 12, 0}});
        circle = addCircle(30, 0, 2, "L1");
        gone = addLine(0, -5, 5, -5);
        erase(gone);
        AcGePoint3dArray points;
        points.append(AcGePoint3d(0, 20, 0));
        points.append(AcGePoint3d(4, 20, 0));
        points.append(AcGePoint3d(4, 24, 0));
        old = add(new AcDb2dPolyline(AcDb::k2dSimplePoly, points, 0.0, false));
    }

    static constexpr double kHalfPi = 1.5707963267948966;
    AcDbObjectId layerL1, line, arc, polyline, circle, gone, old;
};

// One change of each kind, aborted: the drawing is as it was, down to the next handle, and no
// object is left open. Each case runs on the drawing the one before put back.
TEST_F(TransactionUndoTest, AbortPutsEveryKindOfChangeBack) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"a line moved under open and close",
         [&] {
             change<AcDbLine>(line, [](AcDbLine* l) {
                 l->setStartPoint(AcGePoint3d(1, 1, 0));
                 l->setEndPoint(AcGePoint3d(7, 3, 0));
                 l->setColorIndex(1);
             });
         }},
        {"a polyline's vertices, closed flag and extended data of a new application",
         [&] {
             ASSERT_EQ(acdbRegApp("KVUNDO"), RTNORM);
             change<AcDbPolyline>(polyline, [](AcDbPolyline* pl) {
                 pl->addVertexAt(3, AcGePoint2d(20, 20), 0.25);
                 pl->removeVertexAt(0);
                 pl->setBulgeAt(0, -1.0);
                 pl->setClosed(true);
                 resbuf* xd = acutBuildList(1001, "KVUNDO", 1000, "kept", 0);
                 EXPECT_EQ(pl->setXData(xd), Acad::eOk);
                 acutRelRb(xd);
             });
         }},
        {"a circle changed twice, the second time through a read open upgraded",
         [&] {
             change<AcDbCircle>(circle, [](AcDbCircle* c) { c->setRadius(4); });
             AcDbCircle* c = nullptr;
             ASSERT_EQ(acdbOpenObject(c, circle, AcDb::kForRead), Acad::eOk);
             ASSERT_EQ(c->upgradeOpen(), Acad::eOk);
             c->setCenter(AcGePoint3d(-3, -3, 0));
             c->close();
         }},
        {"entities and a layer appended",
         [&] {
             const AcDbObjectId layer = kvtest::AddLayer(db, "NEW");
             ASSERT_FALSE(layer.isNull());
             addLine(50, 50, 60, 60, "NEW");
             addPolyline({{0, 0, 0}, {1, 1, 0}});
             addCircle(1, 1, 1);
         }},
        {"erasures, an unerase and an old-style polyline erased with its vertices",
         [&] {
             erase(line);
             erase(arc);
             erase(arc, false);
             erase(gone, false);
             erase(old);
         }},
        {"a layer renamed, recoloured and made current",
         [&] {
             change<AcDbLayerTableRecord>(layerL1, [](AcDbLayerTableRecord* rec) {
                 EXPECT_EQ(rec->setName("L2"), Acad::eOk);
                 AcCmColor c;
                 c.setColorIndex(3);
                 rec->setColor(c);
             });
             EXPECT_EQ(db->setClayer(layerL1), Acad::eOk);
         }},
        {"an old-style polyline's vertex moved and a vertex appended",
         [&] {
             change<AcDb2dVertex>(vertexIds(old)[1], [](AcDb2dVertex* v) { v->setPosition(AcGePoint3d(9, 9, 0)); });
             change<AcDb2dPolyline>(old, [](AcDb2dPolyline* pl) {
                 EXPECT_EQ(pl->appendVertex(new AcDb2dVertex(AcGePoint3d(0, 30, 0))), Acad::eOk);
             });
         }},
        {"an old-style polyline converted in its slot",
         [&] {
             AcDbEntity* e = nullptr;
             ASSERT_EQ(acdbOpenAcDbEntity(e, old, AcDb::kForWrite), Acad::eOk);
             auto* lw = new AcDbPolyline;
             ASSERT_EQ(lw->convertFrom(e, true), Acad::eOk);
             EXPECT_EQ(e, nullptr);
             lw->close();
         }},
        {"PEDIT turning a line into a polyline",
         [&] { ASSERT_EQ(cmd({S("PEDIT"), E(line), S("Y"), S("")}), RTNORM); }},
        {"PEDIT joining the arc to the polyline it made of the line",
         [&] {
             ads_name ss;
             setOf({arc}, ss);
             ASSERT_EQ(cmd({S("PEDIT"), E(line), S("Y"), S("J"), SS(ss), S(""), S("")}), RTNORM);
             acedSSFree(ss);
             EXPECT_TRUE(arc.isErased());
         }},
        {"FILLET trimming a line and one it was given in the same transaction, and its arc",
         [&] {
             const AcDbObjectId upright = addLine(12, -5, 12, 8);
             const kvtest::Item open = kvtest::itemOf(RTLB), close = kvtest::itemOf(RTLE);
             ASSERT_EQ(cmd({S("FILLET"), S("T"), S("T"), open, E(line), P(5, 0), close, open, E(upright), P(12, 5),
                            close}),
                       RTNORM);
             EXPECT_EQ(lineEndX(line), 11);
         }},
        {"-LAYER making a layer current and recolouring one, and ERASE",
         [&] {
             ASSERT_EQ(cmd({S("-LAYER"), S("M"), S("MADE"), S("C"), S("2"), S("L1"), S("")}), RTNORM);
             EXPECT_EQ(cadhost::currentLayerName(), "MADE");
             ads_name ss;
             setOf({line, circle}, ss);
             ASSERT_EQ(cmd({S("ERASE"), SS(ss), S("")}), RTNORM);
             acedSSFree(ss);
         }},
        {"entmake, entmod and entdel",
         [&] {
             const ads_real a[3] = {0, 0, 0}, b[3] = {3, 4, 0};
             resbuf* made = acutBuildList(RTDXF0, "LINE", 8, "NEWER", 10, a, 11, b, 0);
             EXPECT_EQ(acdbEntMake(made), RTNORM);
             acutRelRb(made);
             ads_name n;
             ASSERT_EQ(acdbGetAdsName(n, circle), Acad::eOk);
             resbuf* list = acdbEntGet(n);
             for (resbuf* p = list; p != nullptr; p = p->rbnext)
                 if (p->restype == 40) p->resval.rreal = 9;
             EXPECT_EQ(acdbEntMod(list), RTNORM);
             acutRelRb(list);
             ASSERT_EQ(acdbGetAdsName(n, line), Acad::eOk);
             EXPECT_EQ(acdbEntDel(n), RTNORM);
         }},
        {"host code changing an entity without opening it",
         [&] {
             cadhost::HostAccess access;
             auto* c = AcDbCircle::cast(cadhost::peekObject(circle));
             ASSERT_NE(c, nullptr);
             c->setRadius(0.5);
         }},
    };
    std::string error;
    ASSERT_TRUE(cadhost::setSystemVariableFromText("FILLETRAD", "1", error)) << error;
    const State before = state();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(tm()->startTransaction(), nullptr);
        c.change();
        EXPECT_NE(state(), before) << "the case changed nothing";
        EXPECT_EQ(tm()->abortTransaction(), Acad::eOk);
        expectSame(state(), before);
        EXPECT_EQ(cadhost::openObjectCount(), 0);
    }
    // The name index of the layer table came back with the layer's name.
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(db->getLayerTable(layers, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(layers->has("L1"));
    EXPECT_FALSE(layers->has("L2"));
    EXPECT_FALSE(layers->has("MADE"));
    layers->close();
    EXPECT_EQ(cadhost::currentLayerName(), "0");
    // The vertices the old-style polyline holds by pointer are the same objects, as they were.
    const std::vector<AcGePoint3d> positions = vertexPositions(old);
    ASSERT_EQ(positions.size(), 3u);
    EXPECT_EQ(positions[1], AcGePoint3d(4, 20, 0));
}

// What was appended and then undone is gone: its name and handle are no one's, the handle is
// the next one given, and entlast is the entity that was last before.
TEST_F(TransactionUndoTest, AppendedObjectsLeaveNoTrace) {
    const AcDbObjectId lastBefore = lastEntity();
    ASSERT_NE(tm()->startTransaction(), nullptr);
    const AcDbObjectId added = addLine(1, 2, 3, 4);
    const AcDbHandle handle = added.handle();
    ads_name name;
    ASSERT_EQ(acdbGetAdsName(name, added), Acad::eOk);
    EXPECT_EQ(lastEntity(), added);
    ASSERT_EQ(tm()->abortTransaction(), Acad::eOk);

    EXPECT_FALSE(added.isValid());
    AcDbObjectId byName, byHandle;
    EXPECT_EQ(acdbGetObjectId(byName, name), Acad::eInvalidAdsName);
    EXPECT_EQ(db->getAcDbObjectId(byHandle, false, handle), Acad::eUnknownHandle);
    AcDbObject* obj = nullptr;
    EXPECT_NE(acdbOpenObject(obj, added, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(lastEntity(), lastBefore);
    EXPECT_EQ(db->handseed(), handle);
    const AcDbObjectId again = addLine(5, 6, 7, 8);
    EXPECT_EQ(again.handle(), handle);
    EXPECT_EQ(lastEntity(), again);
}

// An end keeps what changed; an abort afterwards has nothing of it to undo.
TEST_F(TransactionUndoTest, EndKeepsTheChanges) {
    const State before = state();
    ASSERT_NE(tm()->startTransaction(), nullptr);
    change<AcDbLine>(line, [](AcDbLine* l) { l->setEndPoint(AcGePoint3d(4, 0, 0)); });
    const AcDbObjectId added = addLine(0, 0, 1, 1);
    erase(arc);
    ASSERT_EQ(tm()->endTransaction(), Acad::eOk);
    const State after = state();
    EXPECT_NE(after, before);

    ASSERT_NE(tm()->startTransaction(), nullptr);
    ASSERT_EQ(tm()->abortTransaction(), Acad::eOk);
    expectSame(state(), after);
    EXPECT_EQ(lineEndX(line), 4);
    EXPECT_TRUE(added.isValid());
    EXPECT_TRUE(arc.isErased());
}

// Nested transactions as a program: S starts, E ends, A aborts, a digit sets the line's end x,
// N appends a line, n moves the line N appended last (its end x to 99).
TEST_F(TransactionUndoTest, NestedLevelsAreCounted) {
    struct Case {
        const char* program;
        double endX;        // of the line
        int added;          // lines appended that are left
        double lastAddedX;  // end x of the last one appended (when one is left)
    };
    const std::vector<Case> cases = {
        {"S1S2AE", 1, 0, 0},      // the inner abort undoes its own change only
        {"S1S2EA", 10, 0, 0},     // an ended inner level is undone with its outer one
        {"S1S2EE", 2, 0, 0},
        {"S1S2A3A", 10, 0, 0},
        {"SS4ESN5AE", 4, 0, 0},
        {"SNSnAE", 10, 1, 1},     // appended outside, moved inside: the inner abort moves it back
        {"SNSnEE", 10, 1, 99},
        {"SNSnEA", 10, 0, 0},
        {"SSSNEEE", 10, 1, 1},
        {"SSSNEEA", 10, 0, 0},
        {"S7ES8A", 7, 0, 0},      // two outer levels one after the other
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        std::vector<AcDbObjectId> appended;
        for (const char* p = c.program; *p != '\0'; ++p) {
            if (*p == 'S') ASSERT_NE(tm()->startTransaction(), nullptr);
            else if (*p == 'E') ASSERT_EQ(tm()->endTransaction(), Acad::eOk);
            else if (*p == 'A') ASSERT_EQ(tm()->abortTransaction(), Acad::eOk);
            else if (*p == 'N') appended.push_back(addLine(0, 0, 1, 0));
            else if (*p == 'n')
                change<AcDbLine>(appended.back(), [](AcDbLine* l) { l->setEndPoint(AcGePoint3d(99, 0, 0)); });
            else {
                const double x = *p - '0';
                change<AcDbLine>(line, [x](AcDbLine* l) { l->setEndPoint(AcGePoint3d(x, 0, 0)); });
            }
            EXPECT_EQ(cadhost::undo::depth(db), tm()->numActiveTransactions());
        }
        ASSERT_EQ(tm()->numActiveTransactions(), 0);
        EXPECT_FALSE(cadhost::undo::recording());
        EXPECT_EQ(lineEndX(line), c.endX);
        int left = 0;
        for (AcDbObjectId id : appended) left += id.isValid() ? 1 : 0;
        EXPECT_EQ(left, c.added);
        if (c.added > 0) {
            EXPECT_EQ(lineEndX(appended.back()), c.lastAddedX);
        }
        // Back to the drawing of the fixture for the next program.
        ASSERT_NE(tm()->startTransaction(), nullptr);
        change<AcDbLine>(line, [](AcDbLine* l) { l->setEndPoint(AcGePoint3d(10, 0, 0)); });
        for (AcDbObjectId id : appended)
            if (id.isValid()) erase(id);
        ASSERT_EQ(tm()->endTransaction(), Acad::eOk);
    }
    EXPECT_EQ(liveModelSpaceEntities(), 5);
}

// An object still open when the transaction is aborted keeps its address: the pointer the
// caller holds shows the state put back and closes as usual.
TEST_F(TransactionUndoTest, ObjectOpenAtTheAbortKeepsItsAddress) {
    ASSERT_NE(tm()->startTransaction(), nullptr);
    AcDbLine* l = nullptr;
    ASSERT_EQ(acdbOpenObject(l, line, AcDb::kForWrite), Acad::eOk);
    l->setEndPoint(AcGePoint3d(3, 3, 0));
    ASSERT_EQ(tm()->abortTransaction(), Acad::eOk);
    EXPECT_EQ(l->endPoint(), AcGePoint3d(10, 0, 0));
    EXPECT_EQ(l->objectId(), line);
    EXPECT_EQ(l->close(), Acad::eOk);
}

// Only changes to the transaction's own drawing are undone, and only while one is active; a
// manager of no document counts transactions and undoes nothing.
TEST_F(TransactionUndoTest, OnlyTheDocumentsDrawingWhileActive) {
    change<AcDbLine>(line, [](AcDbLine* l) { l->setEndPoint(AcGePoint3d(6, 0, 0)); });
    ASSERT_EQ(tm()->abortTransaction(), Acad::eNoDatabase);
    EXPECT_EQ(lineEndX(line), 6);

    AcDbDatabase side;
    ASSERT_NE(tm()->startTransaction(), nullptr);
    const AcDbObjectId sideLine = kvtest::AddToModelSpace(&side, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    ASSERT_EQ(tm()->abortTransaction(), Acad::eOk);
    EXPECT_TRUE(sideLine.isValid());

    AcTransactionManager loose;
    ASSERT_NE(loose.startTransaction(), nullptr);
    change<AcDbLine>(line, [](AcDbLine* l) { l->setEndPoint(AcGePoint3d(8, 0, 0)); });
    EXPECT_EQ(loose.numActiveTransactions(), 1);
    ASSERT_EQ(loose.abortTransaction(), Acad::eOk);
    EXPECT_EQ(lineEndX(line), 8);
}

// A drawing that goes away with its transaction still active takes its journal along: nothing
// is undone into it and nothing is left behind.
TEST_F(TransactionUndoTest, DrawingDroppedWhileActive) {
    ASSERT_NE(tm()->startTransaction(), nullptr);
    change<AcDbLine>(line, [](AcDbLine* l) { l->setEndPoint(AcGePoint3d(2, 0, 0)); });
    change<AcDb2dVertex>(vertexIds(old)[0], [](AcDb2dVertex* v) { v->setPosition(AcGePoint3d(1, 1, 0)); });
    erase(old);
    addLine(0, 0, 2, 2);
    cadhost::newDocument();
    db = acdbHostApplicationServices()->workingDatabase();
    EXPECT_EQ(tm()->numActiveTransactions(), 0);
    EXPECT_EQ(tm()->abortTransaction(), Acad::eNoDatabase);
    ASSERT_NE(tm()->startTransaction(), nullptr);
    addLine(0, 0, 3, 3);
    ASSERT_EQ(tm()->abortTransaction(), Acad::eOk);
    EXPECT_EQ(liveModelSpaceEntities(), 0);
}

}  // namespace
