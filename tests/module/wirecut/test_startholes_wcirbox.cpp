// tzk_wcirbox and the fit test behind it: which diameter each contour holds, "#pcs" read back as
// the console prints it, the set of curves that hold none, and the early stops that leave "#pcs"
// alone.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "test_startholes_support.h"
#include "wirecut/startholes.h"

namespace {

using namespace startholes_test;
using kvtest::V;

// NaN compares false with every number, so a range check written as a plain "too small" or "too
// large" test lets it through; the rows using it and kInf expect an explicit no.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// ---- CircleFitsInPolyline ------------------------------------------------------------------

struct FitCase {
    const char* name;
    // Points are x, y and an optional bulge, the tangent of a quarter of the arc's angle. The half
    // disc's bulge of 1 is therefore a 180 degree arc, running from (5, 0) over the top back to
    // (-5, 0).
    std::vector<V> outline;
    // Decides the answer by itself: the 10 x 10 square left open must refuse even a diameter of 3.
    bool closed;
    double diameter;
    bool fits;
};

// A half disc of radius 5 over the x axis: the largest circle inside is 5 across.
const std::vector<V> kHalfDisc = {{-5, 0, 0}, {5, 0, 1}};
// A neck 2 wide and 5 high under a room 10 x 10: the neck holds no circle of 3, the room one of 9.
const std::vector<V> kNeckAndRoom = {{4, 0}, {6, 0}, {6, 5}, {10, 5}, {10, 15}, {0, 15}, {0, 5}, {4, 5}};

// Each shape is tried on both sides of its limit: 10 for the square and the room, 2 for the strip,
// 5 for the half disc. For example 9.9 fits the square and 10.5 does not. No row sits exactly on a
// limit, so equality is left open here. The clockwise rows repeat the same diameters because the
// answer must not depend on the drawing direction.
const FitCase kFitCases[] = {
    {"square ccw, room to spare", Rectangle(0, 0, 10, 10), true, 9.9, true},
    {"square cw, room to spare", kvtest::Reversed(Rectangle(0, 0, 10, 10)), true, 9.9, true},
    {"square ccw, too wide", Rectangle(0, 0, 10, 10), true, 10.5, false},
    {"square cw, too wide", kvtest::Reversed(Rectangle(0, 0, 10, 10)), true, 10.5, false},
    {"thin strip across", Rectangle(0, 0, 20, 2), true, 1.9, true},
    {"thin strip, wider than it", Rectangle(0, 0, 20, 2), true, 2.5, false},
    {"half disc below its radius", kHalfDisc, true, 4.9, true},
    {"half disc past its radius", kHalfDisc, true, 5.5, false},
    {"half disc cw below its radius", kvtest::Reversed(kHalfDisc), true, 4.9, true},
    {"room behind a neck", kNeckAndRoom, true, 9.5, true},
    {"neither neck nor room", kNeckAndRoom, true, 10.5, false},
    {"far from the origin", Rectangle(3e6, -4e6, 10, 10), true, 9.9, true},
    {"open outline", Rectangle(0, 0, 10, 10), false, 3.0, false},
    {"no area, no orientation", {{0, 0}, {10, 0}, {5, 0}}, true, 0.5, false},
    {"diameter 0 is a point inside", Rectangle(0, 0, 10, 10), true, 0.0, true},
    {"negative diameter", Rectangle(0, 0, 10, 10), true, -3.0, false},
    {"infinite diameter", Rectangle(0, 0, 10, 10), true, kInf, false},
    {"NaN diameter", Rectangle(0, 0, 10, 10), true, kNaN, false},
};

class CircleFitsTest : public kvtest::DrawingTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(CircleFitsTest, AnswersWhetherTheCircleFits)
{
    const FitCase& c = GetParam();
    // The polyline never enters the database and the smart pointer owns it, so the model space
    // count of 0 below also shows that the fit test adds no helper entity of its own.
    auto polyline = kvtest::MakePolyline(c.outline, c.closed);
    EXPECT_EQ(CircleFitsInPolyline(polyline.get(), c.diameter), c.fits);
    // The fit test only reads the outline.
    EXPECT_EQ(kvtest::VerticesOf(polyline.get()).size(), c.outline.size());
    EXPECT_EQ(ModelSpaceCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Outlines, CircleFitsTest, ::testing::ValuesIn(kFitCases),
                         [](const ::testing::TestParamInfo<FitCase>& info) {
                             // gtest accepts only letters, digits and underscores in a parameter
                             // name and requires the names to be unique, so "half disc cw below
                             // its radius" becomes "half_disc_cw_below_its_radius". Two rows whose
                             // names differ only in punctuation would collide.
                             std::string s = info.param.name;
                             for (char& ch : s)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return s;
                         });

using CircleFitsDrawingTest = kvtest::DrawingTest;

TEST_F(CircleFitsDrawingTest, DatabaseContourIsLeftAsItWas)
{
    const AcDbObjectId id = AddPolyline(Rectangle(0, 0, 10, 10));
    AcDbPolyline* pl = nullptr;
    // Opened for read only, so the fit test has to manage without write access to a contour that
    // lives in the drawing.
    ASSERT_EQ(acdbOpenObject(pl, id, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(CircleFitsInPolyline(pl, 6.0));
    pl->close();
    EXPECT_EQ(ModelSpaceCount(), 1);
}

// ---- tzk_wcirbox ---------------------------------------------------------------------------

// One entity of a case's drawing.
using Shape = std::function<AcDbEntity*()>;

// Gives a recipe and not an entity, because the case tables are built before any test has a
// drawing; every call of the recipe makes a new circle. The values are captured by copy, since the
// lambda runs after this function has returned.
Shape Circle(double diameter, double x = 0.0)
{
    return [=] { return new AcDbCircle(AcGePoint3d(x, -50, 0), AcGeVector3d(0, 0, 1), diameter / 2.0); };
}
Shape Outline(std::vector<V> verts, bool closed = true)
{
    // release() gives up the smart pointer's ownership, so the raw pointer can be passed to Add
    // like the results of the other recipes.
    return [=] { return kvtest::MakePolyline(verts, closed).release(); };
}
// A wire path around the 10 x 10 square: threading point, entry, the loop back to the entry.
Shape WirePath()
{
    // The open flag is deliberate: the second and the last vertex are both (5, 0), so the loop is
    // closed by a repeated point. The open rectangle in the same case has no such repeat and is
    // handed back uncounted.
    return Outline({{5, 3}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}}, false);
}
Shape Line() { return [] { return new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(20, 20, 0)); }; }
Shape Ellipse()
{
    // The half axes are 20 and 16 (20 x 0.8), far more than a diameter of 6 needs. It still comes
    // back uncounted, so its kind decides and not its size.
    return [] { return new AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), AcGeVector3d(20, 0, 0), 0.8); };
}
// Text and points are neither counted nor handed back, unlike lines and ellipses, which come back
// as curves that hold nothing.
Shape Text() { return [] { return new AcDbText(AcGePoint3d(0, 0, 0), "HOLE", AcDbObjectId::kNull, 10.0); }; }
Shape Point() { return [] { return new AcDbPoint(AcGePoint3d(1, 1, 0)); }; }

struct CountCase {
    const char* name;
    std::vector<Shape> shapes;
    // The order matters: a contour is counted once, at the first entry that fits, even if a later
    // one is larger.
    std::vector<std::string> diameters;
    // One count per diameter, in the order of the list. An empty list prints as "nil", as does an
    // unbound symbol.
    const char* pcs;
    std::vector<int> returned;  // indices into shapes, in set order
};

// With 6 then 3, the 6.001 circle counts for 6, the 6.00005 circle is too close to 6 and falls to
// 3, and the 2.5 circle is returned: "(1 1)". With 3 first, both larger circles stop there, giving
// "(2 0)". In the unusable row "1e999" and "-6" keep their places with a count of 0, "3" takes the
// 6.001 circle and the square, and "abc" reads as 0, which the 1.0 circle fits. In the atof row, "
// 7.5mm" is 7.5 and "4e0x" is 4.
const CountCase kCountCases[] = {
    {"circles against 6 then 3",
     {Circle(6.00005), Circle(6.001), Circle(2.5)},
     {"6", "3"},
     "(1 1)",
     {2}},
    {"smallest first takes every contour",
     {Circle(6.00005), Circle(6.001), Circle(2.5)},
     {"3", "6"},
     "(2 0)",
     {2}},
    {"closed polylines both ways",
     {Outline(Rectangle(0, 0, 10, 10)), Outline(kvtest::Reversed(Rectangle(0, 0, 10, 10))),
      Outline(Rectangle(0, 0, 4, 4)), Outline(Rectangle(0, 0, 20, 2))},
     {"6", "3"},
     "(2 1)",
     {3}},
    {"a wire path is tested as its loop",
     {WirePath(), Outline(Rectangle(0, 0, 10, 10), false), Line(), Ellipse(), Text(), Point()},
     {"6", "3"},
     "(1 0)",
     {1, 2, 3}},
    {"unusable diameters fit nothing",
     {Circle(6.001), Outline(Rectangle(0, 0, 10, 10)), Circle(1.0)},
     {"1e999", "-6", "3", "abc"},
     "(0 0 2 1)",
     {}},
    {"text read as atof reads it",
     {Circle(8.0), Circle(5.0)},
     {" 7.5mm", "4e0x"},
     "(1 1)",
     {}},
    {"no diameters",
     {Circle(8.0), Text()},
     {},
     "nil",
     {0}},
};

class WCirBoxFixture : public kvtest::DrawingTest {
protected:
    // Runs tzk_wcirbox; the set handed back is read and freed.
    std::vector<AcDbObjectId> Run(const Args& args)
    {
        ads_name result = {0, 0};
        LispWCirBox(args.get(), result);
        EXPECT_TRUE(cadhost::isSelectionSet(result)) << "every way out hands back a set";
        // The members are copied out before the set is freed; the ids stay usable afterwards, the
        // set's name does not.
        std::vector<AcDbObjectId> ids = Members(result);
        acedSSFree(result);
        printed = cadhost::takePrinted();
        return ids;
    }

    // Overwritten by each Run, so it must be checked before the next one.
    std::string printed;
};

class WCirBoxTest : public WCirBoxFixture, public ::testing::WithParamInterface<CountCase> {};

TEST_P(WCirBoxTest, CountsTheFirstDiameterThatFits)
{
    const CountCase& c = GetParam();
    std::vector<AcDbObjectId> ids;
    // Drawn in table order, so ids[i] belongs to shapes[i]; the indices in returned rely on this.
    for (const Shape& shape : c.shapes) ids.push_back(Add(shape()));
    ads_name ss;
    MakeSet(ids, ss);
    Args args;
    args.set(ss).strings(c.diameters);

    const std::vector<AcDbObjectId> returned = Run(args);

    EXPECT_EQ(Symbol("#pcs"), c.pcs);
    std::vector<AcDbObjectId> expected;
    for (int i : c.returned) expected.push_back(ids[static_cast<std::size_t>(i)]);
    // Comparing vectors checks the order too: the returned curves must follow the order of the
    // caller's set.
    EXPECT_EQ(returned, expected);
    EXPECT_EQ(printed, "");
    // The caller's set stays the caller's.
    EXPECT_TRUE(cadhost::isSelectionSet(ss));
    // The same members in the same order, so the call may not take counted contours out of the set
    // it was given.
    EXPECT_EQ(Members(ss), ids);
    acedSSFree(ss);
    EXPECT_EQ(ModelSpaceCount(), static_cast<int>(ids.size())) << "nothing is drawn";
}

INSTANTIATE_TEST_SUITE_P(Contours, WCirBoxTest, ::testing::ValuesIn(kCountCases),
                         [](const ::testing::TestParamInfo<CountCase>& info) {
                             std::string s = info.param.name;
                             for (char& ch : s)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return s;
                         });

// Calls that stop early: the empty set back, "#pcs" as it was.
struct StopCase {
    const char* name;
    // Receives a live set that a row may leave unused; the test frees it either way.
    std::function<void(Args&, const ads_name ss)> build;
    const char* printed;
};

// The rows fall into three groups: a bad first item prints the ads_name message, a second item
// that is not a flat list of strings stops silently, and a size beyond 1e12 prints the parameter
// message. The size limit applies to either sign, and a good "6" ahead of "2e12" does not save the
// call. A small negative such as "-6" is no stop; it only counts 0 in kCountCases.
const StopCase kStopCases[] = {
    {"no arguments", [](Args&, const ads_name) {}, "\nParam(ads_name) error! "},
    {"first item a number", [](Args& a, const ads_name) { a.real(1.0).strings({"6"}); }, "\nParam(ads_name) error! "},
    {"first item a string", [](Args& a, const ads_name) { a.str("X").strings({"6"}); }, "\nParam(ads_name) error! "},
    {"no second item", [](Args& a, const ads_name ss) { a.set(ss); }, ""},
    {"second item not a list", [](Args& a, const ads_name ss) { a.set(ss).str("6"); }, ""},
    {"second item nil", [](Args& a, const ads_name ss) { a.set(ss).nil(); }, ""},
    {"diameters as numbers", [](Args& a, const ads_name ss) { a.set(ss).lb().real(6.0).real(3.0).le(); }, ""},
    {"a number after a string", [](Args& a, const ads_name ss) { a.set(ss).lb().str("6").shortInt(3).le(); }, ""},
    {"a list inside the list", [](Args& a, const ads_name ss) { a.set(ss).lb().str("6").strings({"3"}).le(); }, ""},
    {"a diameter beyond 1e12", [](Args& a, const ads_name ss) { a.set(ss).strings({"6", "2e12"}); },
     "\n Parameters error!"},
    {"a negative one beyond 1e12", [](Args& a, const ads_name ss) { a.set(ss).strings({"-1e13"}); },
     "\n Parameters error!"},
};

using WCirBoxStopTest = WCirBoxFixture;

TEST_F(WCirBoxStopTest, EachEarlyStopHandsBackAnEmptySetAndLeavesPcs)
{
    for (const StopCase& c : kStopCases) {
        SCOPED_TRACE(c.name);
        // The first call makes the recipe, the second the entity. At 8 across the circle would
        // hold a 6, so a call that wrongly went on would replace "#pcs" with a list.
        const AcDbObjectId circle = Add(Circle(8.0)());
        ads_name ss;
        MakeSet({circle}, ss);
        SetSymbolText("#pcs", "before");
        // A new builder for each row, because Args can only append.
        Args args;
        c.build(args, ss);

        EXPECT_TRUE(Run(args).empty());
        EXPECT_EQ(printed, c.printed);
        // The inner quotes belong to the expected text: Symbol answers in prin1 form, which prints
        // a string with its quotes.
        EXPECT_EQ(Symbol("#pcs"), "\"before\"");
        EXPECT_TRUE(cadhost::isSelectionSet(ss));
        acedSSFree(ss);
    }
}

// The diameters are valid here, so the empty set alone must stop the call; a "#pcs" of "(0)" would
// mean that it had gone on to count.
TEST_F(WCirBoxStopTest, EmptySetLeavesPcs)
{
    ads_name ss;
    MakeSet({}, ss);
    SetSymbolText("#pcs", "before");
    Args args;
    args.set(ss).strings({"6"});
    EXPECT_TRUE(Run(args).empty());
    EXPECT_EQ(Symbol("#pcs"), "\"before\"");
    acedSSFree(ss);
}

TEST_F(WCirBoxStopTest, EntityNameGetsASetOfItsOwnThatIsFreed)
{
    // The fixture's count of live sets shows the set made from the name is gone again.
    const AcDbObjectId small = Add(Circle(2.0)());
    const AcDbObjectId large = Add(Circle(7.0)());
    // Both outcomes for a single name: the 2 wide circle fails against 6 and comes back with
    // "(0)", the 7 wide one is counted as "(1)" and the returned set is empty.
    for (AcDbObjectId id : {small, large}) {
        ads_name name;
        NameOf(id, name);
        Args args;
        args.entity(name).strings({"6"});
        const std::vector<AcDbObjectId> returned = Run(args);
        if (id == small) {
            EXPECT_EQ(returned, std::vector<AcDbObjectId>{small});
            EXPECT_EQ(Symbol("#pcs"), "(0)");
        } else {
            EXPECT_TRUE(returned.empty());
            EXPECT_EQ(Symbol("#pcs"), "(1)");
        }
    }
    // With a bad second item the made set is freed too.
    ads_name name;
    NameOf(large, name);
    Args args;
    args.entity(name).lb().real(6.0).le();
    EXPECT_TRUE(Run(args).empty());
}

TEST_F(WCirBoxStopTest, ErasedMemberIsNeitherCountedNorReturned)
{
    const AcDbObjectId kept = Add(Circle(7.0)());
    const AcDbObjectId gone = Add(Circle(7.0)());
    const AcDbObjectId tooSmall = Add(Circle(1.0)());
    ads_name ss;
    // The set is filled before the erase, so the call meets a member whose entity is gone.
    MakeSet({kept, gone, tooSmall}, ss);
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(entity, gone, AcDb::kForWrite), Acad::eOk);
    entity->erase();
    entity->close();

    Args args;
    args.set(ss).strings({"6"});
    EXPECT_EQ(Run(args), std::vector<AcDbObjectId>{tooSmall});
    // The erased circle is as wide as the kept one, so counting it would give "(2)". The 1.0
    // circle shows that the members after the erased one are still processed.
    EXPECT_EQ(Symbol("#pcs"), "(1)");
    acedSSFree(ss);
}

}  // namespace
