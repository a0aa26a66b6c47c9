// The SVG drawing of --svg: arcs stay arcs with the right sweep, colours follow layers, hidden
// layers are left out, the view box holds what was drawn.
#include <gtest/gtest.h>

#include "svg_drawing_fixture.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "host/database.h"
#include "host/session.h"
#include "host/strict.h"
#include "run_cadhost.h"
#include "svg/svg.h"

namespace {

// Builds small drawings in memory and checks the SVG text that cadhost::drawSvg makes of them. A
// test adds entities through the fixture, keeps the handles it gets back, and uses element to pick
// out the line drawn for a handle. SVG's y axis points down, so a drawing's y appears negated in
// the expected numbers. The last two tests need no fixture: they check the colour table and how
// writeSvg behaves when its target cannot be replaced.
constexpr double kPi = std::numbers::pi;

// Adds one visible layer and two hidden ones, one switched off and one frozen, to the base
// fixture's new drawing.
class SvgTest : public kvtest::SvgDrawingTest {
protected:
    void SetUp() override {
        // The base class creates the database that addLayer writes to, so it has to run first.
        SvgDrawingTest::SetUp();
        addLayer("SHOWN", 5, false, false);
        addLayer("OFF", 2, true, false);
        addLayer("FROZEN", 4, false, true);
    }

    // The drawn element of an entity: the line of the SVG that carries its handle.
    std::string element(const std::string& svg, const std::string& handle) {
        const std::string key = "data-handle=\"" + handle + "\"";
        const auto at = svg.find(key);
        if (at == std::string::npos) return "";
        // If the match is on the first line, rfind returns npos and adding 1 wraps to 0, the start
        // of the text. The handle must stand on the same line as the rest of its element; for a
        // group that is the opening tag without its children.
        const auto begin = svg.rfind('\n', at) + 1;
        return svg.substr(begin, svg.find('\n', at) - begin);
    }
};

TEST_F(SvgTest, ArcsAndBulgesAreSvgArcsWithTheirSweep) {
    // From (2,0) counter-clockwise to (0,2), which the SVG writes as 0 -2. The two flags before
    // the end point are large-arc and sweep; with y pointing down, sweep 0 is counter-clockwise on
    // screen and 1 clockwise.
    const std::string ccw = add(new AcDbArc(AcGePoint3d(0, 0, 0), 2.0, 0.0, kPi / 2));
    // About -Z the arc's X axis is the world's -X and it runs clockwise.
    const std::string mirrored =
        add(new AcDbArc(AcGePoint3d(10, 0, 0), AcGeVector3d(0, 0, -1), 1.0, 0.0, kPi / 2));
    // Three quarters of a turn is more than half, so the large-arc flag must be 1; without it the
    // short way round would be drawn. The end (0,-3) appears as 0 3.
    const std::string large = add(new AcDbArc(AcGePoint3d(0, 0, 0), 3.0, 0.0, 1.5 * kPi));
    auto* pline = new AcDbPolyline;
    pline->addVertexAt(0, AcGePoint2d(0, 0), -1.0);  // clockwise half circle over the chord
    pline->addVertexAt(1, AcGePoint2d(4, 0), 0.0);
    pline->addVertexAt(2, AcGePoint2d(4, -3), 0.0);
    const std::string bulges = add(pline);

    const std::string svg = cadhost::drawSvg(db.get());
    EXPECT_NE(element(svg, ccw).find("d=\"M2 0 A2 2 0 0 0 0 -2\""), std::string::npos) << element(svg, ccw);
    EXPECT_NE(element(svg, mirrored).find("d=\"M9 0 A1 1 0 0 1 10 -1\""), std::string::npos)
        << element(svg, mirrored);
    EXPECT_NE(element(svg, large).find("A3 3 0 1 0 0 3\""), std::string::npos) << element(svg, large);
    EXPECT_NE(element(svg, bulges).find("d=\"M0 0 A2 2 0 0 1 4 0 L4 3\""), std::string::npos)
        << element(svg, bulges);
}

TEST_F(SvgTest, WholeCircleArcIsDrawnAsTwoHalves) {
    // An SVG arc whose start and end coincide is not drawn at all, so a full circle has to pass
    // through the opposite point, here (-1,0).
    const std::string full = add(new AcDbArc(AcGePoint3d(0, 0, 0), 1.0, 0.0, 2 * kPi));
    const std::string e = element(cadhost::drawSvg(db.get()), full);
    EXPECT_NE(e.find("M1 0 A1 1 0 0 0 -1 0 A1 1 0 0 0 1 0"), std::string::npos) << e;
}

TEST_F(SvgTest, ViewBoxHoldsTheArcsNotOnlyTheirEnds) {
    // A half circle over the chord (-5,0)-(5,0) reaches y = 5: the box must hold it.
    add(new AcDbArc(AcGePoint3d(0, 0, 0), 5.0, 0.0, kPi));
    // The margin of 0.5 goes on each side: x starts at -5.5 and is 11 wide. Flipped, y runs from
    // -5 to 0, so it starts at -5.5 and is 6 high.
    const std::string svg = cadhost::drawSvg(db.get());
    // Extents x -5..5, y 0..5; margin 5% of 10.
    EXPECT_NE(svg.find("viewBox=\"-5.5 -5.5 11 6\""), std::string::npos) << svg.substr(0, 300);
}

TEST_F(SvgTest, ColoursFollowEntityThenLayerAndHiddenLayersAreLeftOut) {
    // No colour is given, so the fixture's default 256 applies, which means by layer: SHOWN has
    // colour 5, blue. The next line carries its own colour 1, and that wins over the layer.
    const std::string byLayer = add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)), "SHOWN");
    const std::string red = add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)), "SHOWN", 1);
    const std::string off = add(new AcDbCircle(AcGePoint3d(50, 50, 0), AcGeVector3d::kZAxis, 1.0), "OFF");
    const std::string frozen = add(new AcDbCircle(AcGePoint3d(60, 60, 0), AcGeVector3d::kZAxis, 1.0), "FROZEN");
    const std::string svg = cadhost::drawSvg(db.get());
    EXPECT_NE(element(svg, byLayer).find("stroke=\"#0000FF\""), std::string::npos) << element(svg, byLayer);
    EXPECT_NE(element(svg, red).find("stroke=\"#FF0000\""), std::string::npos) << element(svg, red);
    EXPECT_EQ(element(svg, off), "");
    EXPECT_EQ(element(svg, frozen), "");
    // The two visible lines span 0 to 1 both ways and the margin is 0.05. Counting the hidden
    // circles would stretch the view beyond 60.
    EXPECT_EQ(svg.find("viewBox=\"-0.05 -1.05 1.1 1.1\"") != std::string::npos, true)
        << "hidden entities do not widen the view: " << svg.substr(0, 300);
}

TEST_F(SvgTest, BlockReferencesDrawTheirBlockInPlace) {
    const AcDbObjectId pin = addBlock("PIN");
    add(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0), "0", 0, pin);  // BYBLOCK
    // The reference is on the blue layer but has its own colour 3, green, so the check below can
    // tell the two apart.
    const std::string ref = add(new AcDbBlockReference(AcGePoint3d(20, 5, 0), pin), "SHOWN", 3);
    const std::string svg = cadhost::drawSvg(db.get());
    const std::string group = element(svg, ref);
    EXPECT_NE(group.find("<g transform=\"matrix(1 0 0 1 20 -5)\""), std::string::npos) << group;
    // The search starts at the group's own tag, so it finds the circle drawn for this reference.
    const auto circle = svg.find("<circle", svg.find(group));
    // Must stop the test: substr throws if its start is npos.
    ASSERT_NE(circle, std::string::npos);
    EXPECT_NE(svg.substr(circle, 80).find("stroke=\"#00FF00\""), std::string::npos) << "BYBLOCK takes the reference's colour";
    // The unit circle moved to (20,5) spans 19 to 21 and 4 to 6. With a margin of 0.1 the view
    // starts at 18.9 and, flipped, at -6.1.
    EXPECT_NE(svg.find("viewBox=\"18.9 -6.1 2.2 2.2\""), std::string::npos) << svg.substr(0, 300);
}

TEST_F(SvgTest, TextIsEscaped) {
    const std::string t = add(new AcDbText(AcGePoint3d(0, 0, 0), "a<b&\"c\"", AcDbObjectId::kNull, 2.5));
    const std::string e = element(cadhost::drawSvg(db.get()), t);
    EXPECT_NE(e.find(">a&lt;b&amp;&quot;c&quot;</text>"), std::string::npos) << e;
    EXPECT_NE(e.find("font-size=\"2.5\""), std::string::npos) << e;
}

TEST(SvgColours, AciTable) {
    EXPECT_EQ(cadhost::aciColour(1), "#FF0000");
    EXPECT_EQ(cadhost::aciColour(3), "#00FF00");
    EXPECT_EQ(cadhost::aciColour(5), "#0000FF");
    EXPECT_EQ(cadhost::aciColour(7), "#FFFFFF");
    EXPECT_EQ(cadhost::aciColour(8), "#808080");
    EXPECT_EQ(cadhost::aciColour(10), "#FF0000");
    EXPECT_EQ(cadhost::aciColour(11), "#FF8080");
    EXPECT_EQ(cadhost::aciColour(250), "#333333");
    // 0 and 256 stand for by block and by layer and name no colour of their own, so asking the
    // table directly gives white.
    EXPECT_EQ(cadhost::aciColour(0), "#FFFFFF");
    EXPECT_EQ(cadhost::aciColour(256), "#FFFFFF");
}

TEST(SvgFile, FailedWriteLeavesWhatWasThere) {
    kvtest::ScratchDir dir;
    std::filesystem::create_directory(dir / "busy.svg");
    // With a file inside, the folder in the way cannot quietly be swapped for the SVG, and its
    // survival can be checked.
    kvtest::spit(dir / "busy.svg" / "keep.txt", "kept");
    AcDbDatabase db(true);
    std::string error;
    EXPECT_FALSE(cadhost::writeSvg(&db, (dir / "busy.svg").string(), error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(kvtest::slurp(dir / "busy.svg" / "keep.txt"), "kept");
    EXPECT_EQ(kvtest::listing(dir.path()), std::vector<std::string>{"busy.svg"}) << "no temporary file left";
    // A drawing without entities still gives a complete file, so an empty extent must not make the
    // writer fail.
    EXPECT_TRUE(cadhost::writeSvg(&db, (dir / "empty.svg").string(), error)) << error;
    EXPECT_NE(kvtest::slurp(dir / "empty.svg").find("</svg>"), std::string::npos);
}

}  // namespace
