// The two-point fillet between two entities: lines and arcs through the host's FILLET (its
// settings put back), a line or arc joined to a polyline and rounded, and the joins that fail in
// every orientation or cannot start, each leaving the drawing exactly as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "twopointfillet_fixture.h"

namespace {

using kvtest::V;
using twopr::kQuarter;
using twopr::Num;
using twopr::TwoPrTest;

class TwoPointFilletCommand : public TwoPrTest {
protected:
    // The entities of model space without their handles, for the geometry alone.
    std::vector<std::string> Shapes()
    {
        std::vector<std::string> out;
        for (const std::string& s : Drawing()) out.push_back(s.substr(s.find(' ') + 1));
        return out;
    }
};

// Two lines meeting at (10,0), radius 2: both trimmed back to the tangent points and the arc
// about (8,2) drawn from (8,0) counter-clockwise to (10,2).
TEST_F(TwoPointFilletCommand, TwoLinesWithTheSettingsPutBack)
{
    SetReal("FILLETRAD", 0.5);
    SetShort("TRIMMODE", 0);
    Line(0, 0, 10, 0);
    Line(10, 0, 10, 10);
    Call(5, 0, 10, 5, 2);
    const std::vector<std::string> expected = {
        "LINE " + Num(0) + "," + Num(0) + " " + Num(8) + "," + Num(0),
        "LINE " + Num(10) + "," + Num(2) + " " + Num(10) + "," + Num(10),
        "ARC " + Num(8) + "," + Num(2) + " r" + Num(2) + " " + Num(1.5 * twopr::kPi) + "-" + Num(0),
    };
    EXPECT_EQ(Shapes(), expected);
    EXPECT_EQ(GetReal("FILLETRAD"), 0.5);
    EXPECT_EQ(GetShort("TRIMMODE"), 0);
    EXPECT_EQ(ActiveTransactions(), 0);
    const std::vector<std::string>& log = cadhost::commandLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().rfind("FILLET T T", 0), 0u) << log.back();
}

// A line along y = 0 and the arc about (15,0), radius 5, from 90 to 180 degrees: the fillet of
// radius 2 lies above the line and outside the circle, its centre (15 - sqrt 45, 2); the arc
// keeps the part with the pick, from 90 degrees to its tangent point.
TEST_F(TwoPointFilletCommand, LineAndArc)
{
    Line(0, 0, 10, 0);
    Arc(15, 0, 5, 90, 180);
    const double pick = twopr::Rad(135);
    Call(5, 0, 15 + 5 * std::cos(pick), 5 * std::sin(pick), 2);
    const double cx = 15 - std::sqrt(45.0);
    const double tangentAngle = std::atan2(2.0, cx - 15.0);  // the circle's point towards the fillet
    const double filletEnd = std::atan2(5 * std::sin(tangentAngle) - 2.0, 15 + 5 * std::cos(tangentAngle) - cx);
    const std::vector<std::string> expected = {
        "LINE " + Num(0) + "," + Num(0) + " " + Num(cx) + "," + Num(0),
        "ARC " + Num(15) + "," + Num(0) + " r" + Num(5) + " " + Num(0.5 * twopr::kPi) + "-" + Num(tangentAngle),
        "ARC " + Num(cx) + "," + Num(2) + " r" + Num(2) + " " + Num(1.5 * twopr::kPi) + "-" +
            twopr::Angle(filletEnd),
    };
    EXPECT_EQ(Shapes(), expected);
}

// FILLET refuses a circle; the call ends quietly with nothing changed.
TEST_F(TwoPointFilletCommand, RefusedByTheCommand)
{
    Line(0, 0, 10, 0);
    Circle(15, 0, 5);
    SetShort("TRIMMODE", 0);
    const std::vector<std::string> before = Drawing();
    Call(5, 0, 20, 0, 2);
    EXPECT_EQ(Drawing(), before);
    EXPECT_EQ(GetShort("TRIMMODE"), 0);
    EXPECT_EQ(GetReal("FILLETRAD"), 0.0);
    EXPECT_EQ(ActiveTransactions(), 0);
}

// ---- a line or arc joined to a polyline ---------------------------------------------------------

using TwoPointFilletJoined = TwoPrTest;

struct JoinCase {
    const char* name;
    bool lineFirst;  // the line (0,0)-(10,0) and a polyline on to (10,10), or the other way
};

class TwoPointFilletJoin : public TwoPrTest, public ::testing::WithParamInterface<JoinCase> {};

// Two pieces meeting end to end at (10,0): the one that is a line becomes a polyline, the two are
// joined and the corner is rounded with radius 2; only the joined polyline remains.
TEST_P(TwoPointFilletJoin, LineAndPolylineBecomeOneRoundedPolyline)
{
    const AcDbObjectId first = GetParam().lineFirst ? Line(0, 0, 10, 0) : Polyline({{0, 0}, {10, 0}}, false);
    const AcDbObjectId second = GetParam().lineFirst ? Polyline({{10, 0}, {10, 10}}, false) : Line(10, 0, 10, 10);
    Call(7, 0, 10, 5, 2);
    const std::vector<AcDbObjectId> ids = ModelSpaceIds();
    ASSERT_EQ(ids.size(), 1u) << ::testing::PrintToString(Drawing());
    EXPECT_NE(ids[0], first);
    EXPECT_NE(ids[0], second);
    bool closed = true;
    kvtest::ExpectVertices(Read(ids[0], &closed), {{0, 0}, {8, 0, kQuarter}, {10, 2}, {10, 10}}, 1e-9);
    EXPECT_FALSE(closed);
    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(e, ids[0], AcDb::kForRead), Acad::eOk);
    EXPECT_STREQ(e->layerName().c_str(), "PARTS");
    e->close();
    EXPECT_EQ(ActiveTransactions(), 0);
}

INSTANTIATE_TEST_SUITE_P(Order, TwoPointFilletJoin,
                         ::testing::Values(JoinCase{"LineFirst", true}, JoinCase{"PolylineFirst", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// With radius 0 no try rounds the corner: after the box the line is back, the polyline runs as
// before and nothing joined is left.
TEST_F(TwoPointFilletJoined, EveryTryFailingRestoresTheDrawing)
{
    Line(0, 0, 10, 0);
    Polyline({{10, 0}, {10, 10}}, false);
    const std::vector<std::string> before = Drawing();
    Call(7, 0, 10, 5, 0);
    EXPECT_NE(cadhost::takePrinted().find("[can't handle by two selected points]\n<OK> OK\n"), std::string::npos);
    EXPECT_EQ(Drawing(), before);
    EXPECT_EQ(ActiveTransactions(), 0);
}

// PEDIT cannot turn a circle into a polyline: nothing is joined and nothing changes, silently.
TEST_F(TwoPointFilletJoined, SourceThatPeditRefuses)
{
    Circle(5, 5, 5);
    Polyline({{10, 5}, {20, 5}}, false);
    const std::vector<std::string> before = Drawing();
    Call(0, 5, 15, 5, 1);
    EXPECT_EQ(Drawing(), before);
    EXPECT_EQ(cadhost::takePrinted().find("can't handle"), std::string::npos);
    EXPECT_EQ(ActiveTransactions(), 0);
}

}  // namespace
