// Picks with a pick box of 0, as the chain of lines and arcs uses them: everything through the
// point within the global tolerance, at line and arc ends far from the origin too, erased
// entities never.
#include <cmath>
#include <vector>

#include "editor_fixture.h"

namespace {

using Ids = std::vector<AcDbObjectId>;
constexpr double kPi = 3.141592653589793;

class ZeroPickboxTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        resbuf rb{};
        rb.restype = RTSHORT;
        rb.resval.rint = 0;
        ASSERT_EQ(acedSetVar("PICKBOX", &rb), RTNORM);
    }

    Ids pick(double x, double y) {
        const ads_point p = {x, y, 0};
        ads_name ss = {0, 0};
        if (acedSSGet(":E", p, nullptr, nullptr, ss) != RTNORM) return {};
        Ids ids = members(ss);
        acedSSFree(ss);
        return ids;
    }
};

TEST_F(ZeroPickboxTest, EndsOfLinesAndArcsMeetAtThePoint) {
    for (double base : {0.0, 12345.678}) {
        SCOPED_TRACE(base);
        cadhost::resetSession();
        db = acdbHostApplicationServices()->workingDatabase();
        resbuf rb{};
        rb.restype = RTSHORT;
        rb.resval.rint = 0;
        ASSERT_EQ(acedSetVar("PICKBOX", &rb), RTNORM);
        // A line ending at (base + 10, base) and a quarter arc about (base, base) of radius 10
        // starting there; a line through the point's neighbourhood that misses it by 1e-6.
        const AcDbObjectId line = addLine(base, base, base + 10, base);
        const AcDbObjectId arc = add(new AcDbArc(AcGePoint3d(base, base, 0), 10.0, 0.0, kPi / 2));
        addLine(base + 10, base + 1e-6, base + 20, base + 1e-6);
        EXPECT_EQ(pick(base + 10, base), (Ids{line, arc}));
        EXPECT_EQ(pick(base, base + 10), Ids{arc});
        EXPECT_EQ(pick(base + 10 + 1e-9, base), Ids{});
    }
}

TEST_F(ZeroPickboxTest, ErasedEntitiesAreNotPicked) {
    const AcDbObjectId kept = addLine(0, 0, 10, 0);
    const AcDbObjectId gone = addLine(10, 0, 10, 10);
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(entity, gone, AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(entity->erase(), Acad::eOk);
    entity->close();
    EXPECT_EQ(pick(10, 0), Ids{kept});
}

}  // namespace
