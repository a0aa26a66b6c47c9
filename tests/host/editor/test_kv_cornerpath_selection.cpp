// Picking block references at a point: a reference is picked by its block's entities as it
// places them, or by its insertion point, never by its extents box alone (a marker block at one
// corner must not reach the next corner). Texts keep the box. The spatial index gives the same
// answers as a walk over the drawing, the insertion point included.
#include <string>
#include <vector>

#include "database/spatial_index.h"
#include "editor_fixture.h"

namespace {

using Ids = std::vector<AcDbObjectId>;
constexpr double kHalfPi = 1.5707963267948966;

class BlockPickTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // The marker: one diagonal stroke from its base point; its box reaches (6, 0) and (0, 6),
        // 4.24 from the stroke.
        marker = makeBlock("-sangle", {new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(6, 6, 0))});
        // Its base point lies far from its only entity.
        const AcDbObjectId offset = makeBlock("OFFSET", {new AcDbCircle(AcGePoint3d(20, 0, 0), AcGeVector3d::kZAxis, 1)});
        const AcDbObjectId nest = makeBlock("NEST", {new AcDbBlockReference(AcGePoint3d(10, 0, 0), marker)});
        const AcDbObjectId nestOffset = makeBlock("NESTOFF", {new AcDbBlockReference(AcGePoint3d(5, 0, 0), offset)});
        const AcDbObjectId ring = makeBlock("RING", {new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 2)});
        const AcDbObjectId label = makeBlock("LABEL", {new AcDbText(AcGePoint3d(0, 0, 0), "ABCDE", AcDbObjectId::kNull, 2)});

        // A contour corner at (100, 50) with the marker on it.
        auto* contour = new AcDbPolyline;
        contour->addVertexAt(0, AcGePoint2d(100, 80));
        contour->addVertexAt(1, AcGePoint2d(100, 50));
        contour->addVertexAt(2, AcGePoint2d(130, 50));
        corner = add(contour);
        atCorner = add(new AcDbBlockReference(AcGePoint3d(100, 50, 0), marker));

        auto* turned = new AcDbBlockReference(AcGePoint3d(0, 0, 0), marker);   // stroke (0,0)-(-12,12)
        turned->setRotation(kHalfPi);
        turned->setScaleFactors(AcGeScale3d(2));
        rotated = add(turned);
        away = add(new AcDbBlockReference(AcGePoint3d(200, 0, 0), offset));   // circle about (220, 0)
        nested = add(new AcDbBlockReference(AcGePoint3d(300, 0, 0), nest));   // stroke (310,0)-(316,6)
        nestedAway = add(new AcDbBlockReference(AcGePoint3d(600, 0, 0), nestOffset));   // circle about (625, 0)
        auto* stretched = new AcDbBlockReference(AcGePoint3d(500, 0, 0), ring);
        stretched->setScaleFactors(AcGeScale3d(3, 1, 1));   // no circle: judged by its placed box
        uneven = add(stretched);
        text = add(new AcDbText(AcGePoint3d(400, 0, 0), "ABCDE", AcDbObjectId::kNull, 2));   // box 6 x 2
        textBlock = add(new AcDbBlockReference(AcGePoint3d(400, 100, 0), label));
    }

    void TearDown() override {
        cadhost::setAreaSelectionIndexed(true);
        EditorTest::TearDown();
    }

    AcDbObjectId makeBlock(const char* name, const std::vector<AcDbEntity*>& entities) {
        AcDbBlockTable* table = nullptr;
        EXPECT_EQ(db->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
        auto* rec = new AcDbBlockTableRecord;
        rec->setName(name);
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

    Ids pick(double x, double y) {
        const ads_point p = {x, y, 0};
        ads_name ss = {0, 0};
        if (acedSSGet(":E", p, nullptr, nullptr, ss) != RTNORM) return {};
        Ids ids = members(ss);
        acedSSFree(ss);
        return ids;
    }

public:
    AcDbObjectId marker, corner, atCorner, rotated, away, nested, nestedAway, uneven, text, textBlock;
};

TEST_F(BlockPickTest, AReferenceIsPickedByItsPlacedEntitiesOrItsInsertionPoint) {
    struct Case {
        const char* name;
        short pickbox;
        double x, y;
        std::vector<AcDbObjectId BlockPickTest::*> expected;
    };
    using T = BlockPickTest;
    const Case cases[] = {
        {"corner and marker under the box", 0, 100, 50, {&T::corner, &T::atCorner}},
        {"on the marker's stroke", 0, 103, 53, {&T::atCorner}},
        {"just off the stroke", 0, 103, 53.001, {}},
        {"inside the marker's box, 1.06 from its stroke", 1, 104, 52.5, {}},
        {"the stroke within a wider box", 2, 104, 52.5, {&T::atCorner}},
        {"where the stroke would lie unturned", 1, 6, 6, {}},
        {"on the turned and scaled stroke", 0, -6, 6, {&T::rotated}},
        {"at an insertion point far from its block's entities", 0, 200, 0, {&T::away}},
        {"between the insertion point and the circle", 3, 210, 0, {}},
        {"on the circle of that block", 0, 221, 0, {&T::away}},
        {"on the stroke of a nested reference", 0, 313, 3, {&T::nested}},
        {"in a nested reference's box only", 3, 316, 0, {}},
        {"at the outer insertion point", 0, 600, 0, {&T::nestedAway}},
        {"a nested insertion point is no pick", 0, 605, 0, {}},
        {"on the circle two blocks down", 0, 626, 0, {&T::nestedAway}},
        {"an uneven scale falls back on the placed box", 0, 505, 1.5, {&T::uneven}},
        {"a text keeps its box", 0, 403, 1, {&T::text}},
        {"a text inside a block keeps its box", 0, 403, 101, {&T::textBlock}},
    };
    for (bool indexed : {true, false}) {
        cadhost::setAreaSelectionIndexed(indexed);
        for (const Case& c : cases) {
            setShort("PICKBOX", c.pickbox);
            Ids expected;
            for (auto member : c.expected) expected.push_back(this->*member);
            EXPECT_EQ(pick(c.x, c.y), expected) << c.name << (indexed ? " (indexed)" : " (walked)");
        }
    }
}

TEST_F(BlockPickTest, APointPickTakesTheNearestByTheSameRule) {
    // "Select objects: " answered with a point, and acedEntSel: the marker's box holds (106, 51)
    // but the nearest entity there is the contour's side, 1 away; the stroke is 3.54 away.
    setShort("PICKBOX", 5);
    ads_name ent;
    ads_point at;
    cadhost::setAnswers({"106,51"});
    ASSERT_EQ(acedEntSel(nullptr, ent, at), RTNORM);
    AcDbObjectId id;
    ASSERT_EQ(acdbGetObjectId(id, ent), Acad::eOk);
    EXPECT_EQ(id, corner);
    cadhost::setAnswers({"103.5,53", ""});
    ads_name ss = {0, 0};
    ASSERT_EQ(acedSSGet(nullptr, nullptr, nullptr, nullptr, ss), RTNORM);
    EXPECT_EQ(members(ss), Ids{atCorner});
    acedSSFree(ss);
    cadhost::takePrinted();
}
}  // namespace
