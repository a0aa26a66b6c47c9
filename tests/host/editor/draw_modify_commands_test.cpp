// LINE, ARC, CHANGE and ERASE as host commands: the items each takes, refusals that leave the
// drawing as it was, new entities at the end of model space, the one "Select objects:" reader,
// the answer lists the linking worker drives, and the console's (command ...).
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "lisp/console.h"

namespace {
using kvtest::E;
using kvtest::Item;
using kvtest::P;
using kvtest::P2;
using kvtest::R;
using kvtest::S;
using kvtest::SS;

constexpr double kPi = std::numbers::pi;

class DrawModifyTest : public kvtest::CommandFixture {
protected:
    // Lines appended after `before` entities of model space, as start and end points.
    std::vector<std::vector<double>> newLines(std::size_t before) const {
        std::vector<std::vector<double>> out;
        AcDbBlockTableRecord* model = nullptr;
        EXPECT_EQ(acdbOpenObject(model, db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
        const std::vector<AcDbObjectId> ids = model->entityIds();
        // The ids have been copied, so model space can be closed before the single entities are
        // opened.
        model->close();
        for (std::size_t i = before; i < ids.size(); ++i) {
            AcDbLine* line = nullptr;
            // Opening through an AcDbLine pointer fails for an entity of another class, and such
            // entities are passed over. The result therefore holds lines alone, in model space
            // order.
            if (acdbOpenObject(line, ids[i], AcDb::kForRead) != Acad::eOk) continue;
            const AcGePoint3d s = line->startPoint(), e = line->endPoint();
            out.push_back({s.x, s.y, s.z, e.x, e.y, e.z});
            line->close();
        }
        return out;
    }

    // Taken before a command runs, this count is the index where newLines starts afterwards. That
    // works because new entities are appended at the end of model space.
    std::size_t entityCount() const {
        AcDbBlockTableRecord* model = nullptr;
        EXPECT_EQ(acdbOpenObject(model, db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
        const std::size_t n = model->entityIds().size();
        model->close();
        return n;
    }

    // The last argument of the open lets it succeed on an erased entity too, so the layer can be
    // read in either state. If the open fails, the check is reported and an empty name comes back
    // instead of a null pointer being used.
    std::string layerOf(AcDbObjectId id) const {
        AcDbEntity* e = nullptr;
        EXPECT_EQ(acdbOpenObject(e, id, AcDb::kForRead, true), Acad::eOk);
        const std::string layer = e ? e->layerName() : "";
        if (e) e->close();
        return layer;
    }
};

// ---------------------------------------------------------------------------------------------
// LINE

struct LineCase {
    const char* what;
    std::vector<Item> items;   // after "LINE"
    // The replies waiting for PAUSE items, first one first; most rows leave it empty.
    std::vector<const char*> queue;
    int answer;
    // Six numbers for each line: x, y, z of the start, then x, y, z of the end.
    std::vector<std::vector<double>> lines;   // start and end of each new line
};

TEST_F(DrawModifyTest, LineTakesPointsInEveryFormUntilEnter) {
    addLayer("WALLS");
    setShort("CMDECHO", 0);
    resbuf clayer{};
    clayer.restype = RTSTR;
    clayer.resval.rstring = const_cast<char*>("WALLS");
    ASSERT_EQ(acedSetVar("CLAYER", &clayer), RTNORM);
    // Drawn before the table is built, so it is already part of the drawing that each case starts
    // from and is not counted as a new line.
    const Item otherItem = E(addLine(50, 50, 60, 60));
    // Points join end to end: (1,2), (3,4,5) and " 6, 7 ,8 " give two lines, the second starting
    // where the first ends. A point without z gets 0, and blanks around the numbers are accepted.
    // The text 1e999 is larger than a double can hold, so it counts as not finite and is refused.
    const LineCase cases[] = {
        {"text points", {S("0,0"), S("10,0"), S("")}, {}, RTNORM, {{0, 0, 0, 10, 0, 0}}},
        {"point items keep z", {P2(1, 2), P(3, 4, 5), S(" 6, 7 ,8 "), S("")}, {}, RTNORM,
         {{1, 2, 0, 3, 4, 5}, {3, 4, 5, 6, 7, 8}}},
        {"the end of the items is Enter", {S("0,0"), S("0,5")}, {}, RTNORM, {{0, 0, 0, 0, 5, 0}}},
        {"a pause takes the queue's answer", {S("1,1"), S(PAUSE), S("")}, {"2,3"}, RTNORM, {{1, 1, 0, 2, 3, 0}}},
        {"one point draws nothing", {S("1,1"), S("")}, {}, RTNORM, {}},
        {"no point draws nothing", {S("")}, {}, RTNORM, {}},
        {"a word", {S("0,0"), S("10,0"), S("abc"), S("")}, {}, RTERROR, {}},
        {"a number", {S("0,0"), R(5), S("")}, {}, RTERROR, {}},
        {"an entity", {S("0,0"), otherItem, S("")}, {}, RTERROR, {}},
        {"four coordinates", {S("0,0"), S("1,2,3,4"), S("")}, {}, RTERROR, {}},
        {"one coordinate", {S("0,0"), S("7"), S("")}, {}, RTERROR, {}},
        {"not finite", {S("0,0"), S("1e999,0"), S("")}, {}, RTERROR, {}},
        {"not a number", {S("0,0"), S("nan,0"), S("")}, {}, RTERROR, {}},
        {"a point item not finite", {S("0,0"), P(INFINITY, 0), S("")}, {}, RTERROR, {}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Set for each case, also with an empty queue, so that a reply left unused by one case
        // cannot answer a prompt in the next.
        cadhost::setAnswers(std::deque<std::string>(c.queue.begin(), c.queue.end()));
        const std::string before = drawing();
        const std::size_t count = entityCount();
        std::vector<Item> items = {S("LINE")};
        items.insert(items.end(), c.items.begin(), c.items.end());
        EXPECT_EQ(cmd(items), c.answer);
        if (c.answer != RTNORM) {
            // Several refused rows fail after a good segment may already be known: "a word" gives
            // 0,0 and 10,0 before abc. The whole drawing is compared, so not even that first line
            // may stay behind.
            EXPECT_EQ(drawing(), before);
        }
        EXPECT_EQ(newLines(count), c.lines);
        if (!c.lines.empty()) {
            const AcDbObjectId last = lastEntity();
            EXPECT_EQ(layerOf(last), "WALLS");
            AcDbEntity* e = nullptr;
            ASSERT_EQ(acdbOpenAcDbEntity(e, last, AcDb::kForRead), Acad::eOk);
            // Colour index 256 stands for ByLayer, so the line takes its layer and nothing else
            // from the current settings.
            EXPECT_EQ(e->colorIndex(), 256);
            EXPECT_EQ(e->linetypeName(), "ByLayer");
            e->close();
        }
    }
    cadhost::takePrinted();
}

// ---------------------------------------------------------------------------------------------
// ARC

struct ArcCase {
    const char* what;
    std::vector<Item> items;   // after "ARC"
    int answer;
    // The expected centre, radius and angles, with the angles in radians. The zeros in refused
    // rows are placeholders, since the loop moves on before it reads them.
    double cx, cy, cz, radius, start, end;
};

TEST_F(DrawModifyTest, ArcByCentreRunsCounterClockwiseFromStartToEnd) {
    // The start point fixes the radius and the end point only a direction. With centre (1,1) and
    // start (4,5) the offset is (3,4), so the radius is 5 and the start angle atan2(4,3); the end
    // (1,100) lies straight above and gives pi/2, although it is 99 away. Height comes from the
    // centre: z is 3 where the start has 0 and the end 9. An arc across zero keeps its end angle
    // smaller than its start angle.
    const ArcCase cases[] = {
        {"quarter", {S("C"), S("0,0"), S("5,0"), S("0,5")}, RTNORM, 0, 0, 0, 5, 0, kPi / 2},
        {"three quarters the other way", {S("c"), P(0, 0), P(0, 5), P(5, 0)}, RTNORM, 0, 0, 0, 5, kPi / 2, 0},
        {"the end gives only the angle", {S("_C"), S("1,1"), S("4,5"), S("1,100")}, RTNORM, 1, 1, 0, 5,
         std::atan2(4.0, 3.0), kPi / 2},
        {"the centre's height", {S("Center"), P(1, 2, 3), P(6, 2, 0), P(1, -7, 9)}, RTNORM, 1, 2, 3, 5, 0, 3 * kPi / 2},
        {"crossing zero", {S("CE"), P2(0, 0), P2(0, -2), P2(0, 2)}, RTNORM, 0, 0, 0, 2, 3 * kPi / 2, kPi / 2},
        {"the three-point form", {S("0,0"), S("1,1"), S("2,0")}, RTERROR, 0, 0, 0, 0, 0, 0},
        {"another option", {S("X"), S("0,0"), S("5,0"), S("0,5")}, RTERROR, 0, 0, 0, 0, 0, 0},
        {"the start on the centre", {S("C"), S("1,1"), S("1,1"), S("0,5")}, RTERROR, 0, 0, 0, 0, 0, 0},
        {"the end on the centre", {S("C"), S("0,0"), S("5,0"), S("0,0")}, RTERROR, 0, 0, 0, 0, 0, 0},
        {"the end on the start's ray", {S("C"), S("0,0"), S("5,0"), S("9,0")}, RTERROR, 0, 0, 0, 0, 0, 0},
        {"too few points", {S("C"), S("0,0"), S("5,0")}, RTERROR, 0, 0, 0, 0, 0, 0},
        {"a word for a point", {S("C"), S("0,0"), S("east"), S("0,5")}, RTERROR, 0, 0, 0, 0, 0, 0},
    };
    for (const ArcCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = drawing();
        const AcDbObjectId lastBefore = lastEntity();
        std::vector<Item> items = {S("ARC")};
        items.insert(items.end(), c.items.begin(), c.items.end());
        // An ASSERT, because the checks below would otherwise read some older entity as if it were
        // the new arc.
        ASSERT_EQ(cmd(items), c.answer);
        if (c.answer != RTNORM) {
            EXPECT_EQ(drawing(), before);
            continue;
        }
        const AcDbObjectId last = lastEntity();
        // Makes sure that an entity was added; a command that answered RTNORM without drawing
        // would leave the previous case's arc as the last one.
        ASSERT_NE(last, lastBefore);
        AcDbArc* arc = nullptr;
        ASSERT_EQ(acdbOpenObject(arc, last, AcDb::kForRead), Acad::eOk);
        // The values come out of square roots and arc tangents, so they are compared with a small
        // tolerance and not exactly.
        EXPECT_NEAR(arc->center().x, c.cx, 1e-12);
        EXPECT_NEAR(arc->center().y, c.cy, 1e-12);
        EXPECT_NEAR(arc->center().z, c.cz, 1e-12);
        EXPECT_NEAR(arc->radius(), c.radius, 1e-12);
        EXPECT_NEAR(arc->startAngle(), c.start, 1e-12);
        EXPECT_NEAR(arc->endAngle(), c.end, 1e-12);
        EXPECT_EQ(arc->normal(), AcGeVector3d::kZAxis);
        EXPECT_EQ(arc->layerName(), "0");
        EXPECT_EQ(arc->colorIndex(), 256);
        arc->close();
    }
    cadhost::takePrinted();
}

// ---------------------------------------------------------------------------------------------
// The "Select objects:" reader, through ERASE

TEST_F(DrawModifyTest, SelectionReaderTakesSetsNamesLastAllHandlesAndPoints) {
    addLayer("LOCKED");
    addLayer("FROZEN");
    const AcDbObjectId a = addLine(0, 0, 10, 0);
    const AcDbObjectId b = addLine(0, 100, 10, 100);
    const AcDbObjectId c = addCircle(200, 0, 5);
    const AcDbObjectId locked = addLine(0, 300, 10, 300, "LOCKED");
    const AcDbObjectId frozen = addLine(0, 400, 10, 400, "FROZEN");
    const AcDbObjectId gone = addLine(0, 500, 10, 500);
    {
        AcDbLayerTable* table = nullptr;
        ASSERT_EQ(db->getLayerTable(table, AcDb::kForRead), Acad::eOk);
        AcDbLayerTableRecord* rec = nullptr;
        // The flags are set after the lines have been put on these layers. rec is reused for the
        // second layer once the first record has been closed.
        ASSERT_EQ(table->getAt("LOCKED", rec, AcDb::kForWrite), Acad::eOk);
        rec->setIsLocked(true);
        rec->close();
        ASSERT_EQ(table->getAt("FROZEN", rec, AcDb::kForWrite), Acad::eOk);
        rec->setIsFrozen(true);
        rec->close();
        table->close();
    }
    // The name is taken while the entity still exists, so that it can be passed later as the name
    // of something erased.
    const Item goneName = E(gone);
    ads_name set, freed;
    // The order matters: gone has to join the set while it is alive and be erased afterwards. That
    // gives a set with a stale member, which is skipped, whereas the same entity given by name is
    // refused.
    setOf({a, gone, c}, set);   // a member erased since: passed over
    AcDbEntity* g = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(g, gone, AcDb::kForWrite), Acad::eOk);
    g->erase();
    g->close();
    // Added after the others, so this is the entity that L and LAST must find.
    const AcDbObjectId last = addLine(0, 600, 10, 600);
    // Made and released at once. The variable still holds the old name, which the table uses to
    // pass a set that no longer exists.
    setOf({a}, freed);
    acedSSFree(freed);

    struct Case {
        const char* what;
        std::vector<Item> items;   // after "ERASE"
        int answer;
        // Has to follow the order of the list in the loop below (a, b, c, locked, frozen, last),
        // since the two vectors are compared element by element.
        std::vector<AcDbObjectId> erasedIds;
    };
    std::string handleB = b.handle().toString();
    for (char& ch : handleB) ch = static_cast<char>(std::tolower(ch));
    // The point (5, 0.5) lies half a unit from line a, and (203,0) lies 2 inside the circle's edge
    // at x = 205, so each picks one entity; (5,50) is halfway between a and b and picks none,
    // which is no error. Given by name, an entity on a locked layer is skipped without failing the
    // command, while one on a frozen layer is erased. LAST followed by _l names one entity twice
    // and erases it once.
    const Case cases[] = {
        {"a set", {SS(set), S("")}, RTNORM, {a, c}},
        {"a name and L", {E(b), S("L"), S("")}, RTNORM, {b, last}},
        {"LAST and _l are the same", {S("LAST"), S("_l")}, RTNORM, {last}},
        {"a handle in any case", {S(handleB), S("")}, RTNORM, {b}},
        {"a point item and a point text", {P(5, 0.5), S("203,0"), S("")}, RTNORM, {a, c}},
        {"a point with nothing near", {S("5,50"), S("")}, RTNORM, {}},
        {"ALL leaves out frozen and locked layers", {S("all"), S("")}, RTNORM, {a, b, c, last}},
        {"a locked layer's entity by name", {E(locked), E(a), S("")}, RTNORM, {a}},
        {"a frozen layer's entity by name", {E(frozen), S("")}, RTNORM, {frozen}},
        {"a word", {E(a), S("everything"), S("")}, RTERROR, {}},
        {"a freed set", {E(a), SS(freed), S("")}, RTERROR, {}},
        {"an erased entity's name", {E(a), goneName, S("")}, RTERROR, {}},
        {"a number", {E(a), R(3), S("")}, RTERROR, {}},
        {"the handle of a table", {E(a), S(db->layerTableId().handle().toString()), S("")}, RTERROR, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string before = drawing();
        std::vector<Item> items = {S("ERASE")};
        items.insert(items.end(), k.items.begin(), k.items.end());
        EXPECT_EQ(cmd(items), k.answer);
        std::vector<AcDbObjectId> nowErased;
        for (AcDbObjectId id : {a, b, c, locked, frozen, last})
            if (id.isErased()) nowErased.push_back(id);
        EXPECT_EQ(nowErased, k.erasedIds);
        if (k.answer != RTNORM) {
            EXPECT_EQ(drawing(), before);
        }
        // Back as it was for the next case.
        for (AcDbObjectId id : nowErased) {
            AcDbEntity* e = nullptr;
            ASSERT_EQ(acdbOpenAcDbEntity(e, id, AcDb::kForWrite, true), Acad::eOk);
            e->erase(false);
            e->close();
        }
    }
    acedSSFree(set);
    cadhost::takePrinted();
}

TEST_F(DrawModifyTest, AnObjectSomeoneHoldsOpenIsRefusedBeforeAnythingChanges) {
    const AcDbObjectId a = addLine(0, 0, 10, 0);
    const AcDbObjectId b = addLine(0, 10, 10, 10);
    addLayer("HOLES");
    AcDbEntity* held = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(held, b, AcDb::kForRead), Acad::eOk);
    const std::string before = drawing();
    // The free entity a is named before the held one. If the command erased as it went, a would be
    // gone by the time b was refused, and the comparison below would show it.
    EXPECT_EQ(cmd({S("ERASE"), E(a), E(b), S("")}), RTERROR);
    EXPECT_EQ(cmd({S("CHANGE"), E(a), E(b), S(""), S("P"), S("LA"), S("HOLES"), S("")}), RTERROR);
    EXPECT_EQ(drawing(), before);
    EXPECT_NE(cadhost::takePrinted().find("ERASE: object " + b.handle().toString() + " is open."), std::string::npos);
    held->close();
    AcDbBlockTableRecord* model = nullptr;
    // Holding model space open for read is enough to keep LINE and ARC from opening it for write,
    // so neither has a place to put its entity.
    ASSERT_EQ(acdbOpenObject(model, db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(cmd({S("LINE"), S("0,0"), S("1,1"), S("")}), RTERROR);   // nowhere to append
    EXPECT_EQ(cmd({S("ARC"), S("C"), S("0,0"), S("1,0"), S("0,1")}), RTERROR);
    model->close();
    EXPECT_EQ(drawing(), before);
    cadhost::takePrinted();
    // The only faults are the test's own open objects at the end of each call, no refused open.
    const std::string h = b.handle().toString();
    // One entry for each of the four refused commands, in the order they ran. A command that tried
    // to open the held object and failed would add an entry of its own and break this comparison.
    EXPECT_EQ(cadhost::strictFaultLog(), "command ERASE: AcDbLine " + h + " left open for read\n" +
                                             "command CHANGE: AcDbLine " + h + " left open for read\n" +
                                             "command LINE: AcDbBlockTableRecord 5 left open for read\n" +
                                             "command ARC: AcDbBlockTableRecord 5 left open for read\n");
    // The logged faults come from objects the test held open on purpose, so they are cleared once
    // compared.
    cadhost::resetStrictFaults();
}

// ---------------------------------------------------------------------------------------------
// CHANGE

TEST_F(DrawModifyTest, ChangePropertiesSetsTheLayerOnly) {
    addLayer("HOLES");
    // Spelled in mixed case so that the row which asks for "pins" can show that the name is
    // matched without regard to case and that the layer's own spelling is reported.
    addLayer("Pins");
    const AcDbObjectId a = addLine(0, 0, 10, 0);
    const AcDbObjectId b = addLine(0, 10, 10, 10);
    struct Case {
        const char* what;
        std::vector<Item> items;   // after "CHANGE"
        int answer;
        const char* layerA;
        const char* layerB;
    };
    // Both lines start each row on layer "0". A row that gives LA HOLES and then the unsupported C
    // must leave the layer at "0", so nothing is applied until the whole list has been accepted.
    // When the items simply run out after HOLES, that counts as Enter and the change is made.
    const Case cases[] = {
        {"the last entity to HOLES", {S("L"), S(""), S("P"), S("LA"), S("HOLES"), S("")}, RTNORM, "0", "HOLES"},
        {"global forms, any case", {E(a), S(""), S("_p"), S("_la"), S("pins"), S("")}, RTNORM, "Pins", "0"},
        {"the whole words", {E(a), E(b), S(""), S("Properties"), S("LAYER"), S("HOLES"), S("")}, RTNORM, "HOLES",
         "HOLES"},
        {"the last layer given wins", {E(a), S(""), S("P"), S("LA"), S("HOLES"), S("LA"), S("Pins"), S("")}, RTNORM,
         "Pins", "0"},
        {"Enter keeps the layer", {E(a), S(""), S("P"), S("LA"), S(""), S("")}, RTNORM, "0", "0"},
        {"Enter after the selection", {E(a), S(""), S("")}, RTNORM, "0", "0"},
        {"the items end early", {E(a), S(""), S("P"), S("LA"), S("HOLES")}, RTNORM, "HOLES", "0"},
        {"a layer the drawing lacks", {E(a), S(""), S("P"), S("LA"), S("NONE"), S("")}, RTERROR, "0", "0"},
        {"another property", {E(a), S(""), S("P"), S("LA"), S("HOLES"), S("C"), S("1"), S("")}, RTERROR, "0", "0"},
        {"LT is not LA", {E(a), S(""), S("P"), S("LT"), S("HOLES"), S("")}, RTERROR, "0", "0"},
        {"a change point", {E(a), S(""), S("5,5"), S("")}, RTERROR, "0", "0"},
        {"a bad selection", {E(a), S("nonsense"), S(""), S("P"), S("LA"), S("HOLES"), S("")}, RTERROR, "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = drawing();
        std::vector<Item> items = {S("CHANGE")};
        items.insert(items.end(), c.items.begin(), c.items.end());
        EXPECT_EQ(cmd(items), c.answer);
        EXPECT_EQ(layerOf(a), c.layerA);
        EXPECT_EQ(layerOf(b), c.layerB);
        if (c.answer != RTNORM) {
            EXPECT_EQ(drawing(), before);
        }
        // Puts both lines back on "0" whatever the row did, because the expected layers of the
        // next row assume that start.
        for (AcDbObjectId id : {a, b}) {
            AcDbEntity* e = nullptr;
            ASSERT_EQ(acdbOpenAcDbEntity(e, id, AcDb::kForWrite), Acad::eOk);
            e->setLayer("0");
            e->close();
        }
    }
    cadhost::takePrinted();
}

// ---------------------------------------------------------------------------------------------
// The answer lists of the linking worker, as it passes them, and what they leave last.

TEST_F(DrawModifyTest, TheLinkingWorkersAnswerListsDrawMoveAndErase) {
    addLayer("PARTS");
    resbuf clayer{};
    clayer.restype = RTSTR;
    clayer.resval.rstring = const_cast<char*>("PARTS");
    ASSERT_EQ(acedSetVar("CLAYER", &clayer), RTNORM);
    const AcDbObjectId a = addLine(0, 0, 5, 0);
    const AcDbObjectId b = addLine(5, 0, 10, 0);

    const ads_point p1 = {0, 0, 0}, p2 = {10, 0, 0};
    ASSERT_EQ(acedCommand(RTSTR, "Line", RT3DPOINT, p1, RT3DPOINT, p2, RTSTR, "", RTNONE), RTNORM);
    // L picks up the line that the call before has just drawn. The first Enter ends the selection
    // and the second ends the property prompt, so the command is complete when the call returns.
    ASSERT_EQ(
        acedCommand(RTSTR, "change", RTSTR, "L", RTSTR, "", RTSTR, "P", RTSTR, "la", RTSTR, "0", RTSTR, "", RTNONE),
        RTNORM);
    // Read before anything else is drawn or erased, so this is the id of the new line, which must
    // survive the erase below.
    const AcDbObjectId merged = lastEntity();
    EXPECT_EQ(layerOf(merged), "0");
    // The new line was drawn on the current layer and then moved; the older lines must not have
    // been touched by that.
    EXPECT_EQ(layerOf(a), "PARTS");
    ads_name set;
    setOf({a, b}, set);
    // RTPICKS passes the selection set by name. The command does not release it, so the test frees
    // it afterwards.
    ASSERT_EQ(acedCommand(RTSTR, "erase", RTPICKS, set, RTSTR, "", RTNONE), RTNORM);
    acedSSFree(set);
    EXPECT_TRUE(a.isErased());
    EXPECT_TRUE(b.isErased());
    EXPECT_FALSE(merged.isErased());

    // Start (3,0) and end (-3,0) about the origin give the upper half circle. The ARC form is
    // finished by its third point, so unlike the calls above it needs no closing Enter.
    const ads_point centre = {0, 0, 0}, start = {3, 0, 0}, end = {-3, 0, 0};
    ASSERT_EQ(acedCommand(RTSTR, "arc", RTSTR, "C", RT3DPOINT, centre, RT3DPOINT, start, RT3DPOINT, end, RTNONE),
              RTNORM);
    const AcDbObjectId arc = lastEntity();
    EXPECT_NE(arc, merged);
    // The arc lands on PARTS although the line before it was moved to "0", so CHANGE did not
    // disturb the current layer.
    EXPECT_EQ(layerOf(arc), "PARTS");
    // (ssget "L") sees the same last entity.
    ads_name lastSet;
    ASSERT_EQ(acedSSGet("L", nullptr, nullptr, nullptr, lastSet), RTNORM);
    EXPECT_EQ(members(lastSet), std::vector<AcDbObjectId>{arc});
    acedSSFree(lastSet);
    // The log holds the command name in capitals although it was passed as "arc", and each point
    // as x,y,z joined by commas.
    EXPECT_EQ(cadhost::commandLog().back(), "ARC C 0,0,0 3,0,0 -3,0,0");
}

TEST_F(DrawModifyTest, LastEntityIsTheLastOfModelSpaceThatIsNotErased) {
    EXPECT_EQ(cmd({S("ERASE"), S("L"), S("")}), RTNORM);   // an empty drawing: nothing
    const AcDbObjectId a = addLine(0, 0, 1, 0);
    // Three points give two lines, from (0,0) to (0,1) and from (0,1) to (1,1). The second is the
    // last entity, so two rounds of ERASE L have to step back to the first line and then to a.
    ASSERT_EQ(cmd({S("LINE"), S("0,0"), S("0,1"), S("1,1"), S("")}), RTNORM);
    const AcDbObjectId second = lastEntity();
    ASSERT_EQ(cmd({S("ERASE"), S("L"), S("")}), RTNORM);
    EXPECT_TRUE(second.isErased());
    const AcDbObjectId first = lastEntity();   // the erased one is passed over
    EXPECT_NE(first, a);
    ASSERT_EQ(cmd({S("ERASE"), S("L"), S("")}), RTNORM);
    EXPECT_EQ(lastEntity(), a);
    ads_name s;
    ASSERT_EQ(acedSSGet("L", nullptr, nullptr, nullptr, s), RTNORM);
    EXPECT_EQ(members(s), std::vector<AcDbObjectId>{a});
    acedSSFree(s);
    // A filter of a single node. The braces set its link to the next node to null, which ends the
    // list there.
    const resbuf circles = [] {
        resbuf f{};
        f.restype = RTDXF0;
        f.resval.rstring = const_cast<char*>("CIRCLE");
        return f;
    }();
    const AcDbObjectId circle = addCircle(5, 5, 1);
    // Puts a line after the circle, so the circle is no longer the last entity. Finding it shows
    // that the filter takes part in the backward search; testing only the last entity would have
    // selected nothing.
    addLine(9, 9, 10, 10);
    ASSERT_EQ(acedSSGet("L", nullptr, nullptr, &circles, s), RTNORM);   // the last that passes the filter
    EXPECT_EQ(members(s), std::vector<AcDbObjectId>{circle});
    acedSSFree(s);
}

// ---------------------------------------------------------------------------------------------
// The console

TEST_F(DrawModifyTest, ConsoleCommandDrawsJoinsAndErases) {
    cadhost::lisp::Console console;
    // Switched on before run, since the results of the expressions are compared afterwards.
    console.keepTranscript(true);
    // LINE runs (0,0), (10,0), (10,10), and the arc goes on from there about (10,15) to (10,20).
    // PEDIT joins the three pieces into one polyline with the vertices (0,0), (10,0), (10,10) and
    // (10,20), which is the 4 read from group 90.
    console.run("(setvar \"CMDECHO\" 0)\n"
                "(command \"LINE\" '(0 0) \"10,0\" (list 10 10) \"\")\n"
                "(command \"ARC\" \"C\" '(10 15) '(10 10) '(10 20))\n"
                "(command \"PEDIT\" (entlast) \"\" \"J\" \"ALL\" \"\" \"\")\n"
                "(cdr (assoc 0 (entget (entlast))))\n"
                "(cdr (assoc 90 (entget (entlast))))\n"
                "(command \"ERASE\" (entlast) \"\")\n"
                "(entlast)\n",
                "test.lsp");
    // One result for each of the eight expressions: setvar returns the value it set, and command
    // returns nil. The closing nil from entlast shows that the joined lines and arc did not stay
    // behind next to the polyline.
    EXPECT_EQ(console.takeTranscript(), "0\nnil\nnil\nnil\n\"LWPOLYLINE\"\n4\nnil\nnil\n");
    // The host's own search agrees with the console: with nothing left in model space it gives a
    // null id.
    EXPECT_EQ(lastEntity(), AcDbObjectId());
}
}  // namespace
