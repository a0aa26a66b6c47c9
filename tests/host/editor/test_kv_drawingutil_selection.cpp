// What the user cannot see cannot be picked: the graphical selection modes and picks at a point
// leave out entities on layers that are off or frozen; "X" takes them all, and a layer turned on
// or thawed again is seen at the next selection.
#include <string>
#include <vector>

#include "editor_fixture.h"

namespace {

using Ids = std::vector<AcDbObjectId>;

class HiddenLayerSelectionTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        addLayer("SHOWN");
        addLayer("DARK");
        addLayer("ICE");
        // Ten units apart: one pick box (3 units) never reaches the next line.
        shown = addLine(0, 0, 10, 0, "SHOWN");
        dark = addLine(0, 10, 10, 10, "DARK");
        ice = addLine(0, 20, 10, 20, "ICE");
        setLayer("DARK", true, false);
        setLayer("ICE", false, true);
    }

    void setLayer(const char* name, bool off, bool frozen) {
        AcDbLayerTable* table = nullptr;
        ASSERT_EQ(db->getLayerTable(table, AcDb::kForRead), Acad::eOk);
        AcDbLayerTableRecord* rec = nullptr;
        const Acad::ErrorStatus es = table->getAt(name, rec, AcDb::kForWrite);
        table->close();
        ASSERT_EQ(es, Acad::eOk);
        rec->setIsOff(off);
        EXPECT_EQ(rec->setIsFrozen(frozen), Acad::eOk);
        rec->close();
    }

    static Ids select(const char* mode, const void* p1, const void* p2 = nullptr) {
        ads_name ss = {0, 0};
        if (acedSSGet(mode, p1, p2, nullptr, ss) != RTNORM) return {};
        Ids ids = members(ss);
        acedSSFree(ss);
        return ids;
    }

    // Every graphical way of reaching all three lines, with what it answers.
    void expectGraphicalModesSelect(const Ids& want) {
        const ads_point lo = {-1, -1, 0}, hi = {11, 21, 0}, left = {4, -1, 0}, right = {6, 21, 0};
        const ads_point lowRight = {6, -1, 0}, highLeft = {4, 21, 0}, outLowRight = {11, -1, 0},
                        outHighLeft = {-1, 21, 0}, below = {5, -1, 0}, above = {5, 21, 0};
        resbuf* band = acutBuildList(RTPOINT, left, RTPOINT, lowRight, RTPOINT, right, RTPOINT, highLeft, 0);
        resbuf* around = acutBuildList(RTPOINT, lo, RTPOINT, outLowRight, RTPOINT, hi, RTPOINT, outHighLeft, 0);
        resbuf* fence = acutBuildList(RTPOINT, below, RTPOINT, above, 0);
        struct Case {
            const char* mode;
            const void* p1;
            const void* p2;
        };
        const Case cases[] = {
            {"W", lo, hi},         {"C", left, right},      {"B", lo, hi},         {"B", right, left},
            {"CP", band, nullptr}, {"WP", around, nullptr}, {"F", fence, nullptr},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.mode);
            EXPECT_EQ(select(c.mode, c.p1, c.p2), want);
        }
        Ids picked;
        for (double y : {0.0, 10.0, 20.0}) {
            const ads_point at = {5, y, 0};
            for (const AcDbObjectId& id : select(":E", at)) picked.push_back(id);
        }
        EXPECT_EQ(picked, want) << ":E";
        acutRelRb(band);
        acutRelRb(around);
        acutRelRb(fence);
    }

    AcDbObjectId shown, dark, ice;
};

TEST_F(HiddenLayerSelectionTest, GraphicalModesLeaveOutLayersOffOrFrozen) {
    expectGraphicalModesSelect({shown});
    EXPECT_EQ(select("X", nullptr), (Ids{shown, dark, ice}));
}

TEST_F(HiddenLayerSelectionTest, APickAtAPointPassesOverHiddenLines) {
    struct Case {
        const char* answer;
        int status;
    };
    const Case cases[] = {{"5,10", RTERROR}, {"5,20", RTERROR}, {"5,1", RTNORM}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        cadhost::setAnswers({c.answer});
        ads_name ent = {0, 0};
        ads_point p;
        ASSERT_EQ(acedEntSel(nullptr, ent, p), c.status);
        if (c.status == RTNORM) {
            ads_name want;
            name(shown, want);
            EXPECT_EQ(ent[0], want[0]);
        }
    }
    cadhost::takePrinted();
}

TEST_F(HiddenLayerSelectionTest, ALayerTurnedOnOrThawedIsSeenAgain) {
    expectGraphicalModesSelect({shown});   // the index is laid out with the layers hidden
    setLayer("DARK", false, false);
    setLayer("ICE", false, false);
    expectGraphicalModesSelect({shown, dark, ice});
    setLayer("SHOWN", true, false);
    expectGraphicalModesSelect({dark, ice});
}

}  // namespace
