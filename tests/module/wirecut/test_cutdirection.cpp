// tzk_adir: the direction tag written on open polylines and wire paths, the diameter of the
// circle a path runs along, the keep-tagged mode, the conversion of old-style polylines and the
// argument refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"
#include "test_awpath_support.h"
#include "wirecut/cutdirection.h"
#include "wirecut/cutdirection_internal.h"

namespace {

using kvtest::V;
using Items = std::vector<std::string>;

// Used only to derive the quarter-arc bulge below, so its precision carries into every arc path
// built from it.
constexpr double kPi = 3.141592653589793;
const double kQuarter = std::tan(kPi / 8);  // bulge of a quarter circle
const char* const kParamError = "\nParam(ads_name) error!";

// Bulge of the shorter arc of that radius over that chord.
double ArcBulge(double chord, double radius) { return std::tan(std::asin(chord / (2 * radius)) / 2); }

// Builds the expected tag as group code and text pairs. The comparison is on text, so the diameter
// must be spelled exactly as it is read back: "10", not "10.0". A size of "0" means that no common
// circle was found.
Items WirDir(const char* digit, const char* size)
{
    // The 1002 items are the opening and closing brace of one extended data list and must stay
    // paired.
    return {"1001:WIRDIR", "1002:{", std::string("1000:") + digit, std::string("1042:") + size, "1000:0", "1002:}"};
}

// Wire paths threaded at the centre of a circle of four quarter arcs, radius 5.
const std::vector<V> kCcwCirclePath = {{0, 0, 0}, {5, 0, kQuarter}, {0, 5, kQuarter}, {-5, 0, kQuarter},
                                       {0, -5, kQuarter}, {5, 0, 0}};
// Running the same circle the other way takes both the reversed vertex order and the negated
// bulges. With only one of them changed, the arcs would no longer lie on the circle of radius 5.
const std::vector<V> kCwCirclePath = {{0, 0, 0}, {5, 0, -kQuarter}, {0, -5, -kQuarter}, {-5, 0, -kQuarter},
                                      {0, 5, -kQuarter}, {5, 0, 0}};
// A counter-clockwise 10 x 10 square entered in the middle of its bottom side.
const std::vector<V> kSquarePath = {{5, 3, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}, {5, 0, 0}};

// Both helpers end in RunWith, which calls the function, keeps its printed text in a member and
// turns the returned set into object ids. Tests then read the tags back from the drawing.
class ADirTest : public kvtest::DrawingTest {
protected:
    // tzk_adir with the entity (as a set of one, or by name) and the items after it; answers the
    // ids of the set it hands back, which is freed here.
    std::vector<AcDbObjectId> Run(AcDbObjectId id, const std::string& items, bool asName = false)
    {
        // Stays valid for both branches: it is either the argument itself or the member put into a
        // new set.
        ads_name name;
        EXPECT_EQ(acdbGetAdsName(name, id), Acad::eOk);
        resbuf* args = nullptr;
        if (asName) {
            args = awtest::WithFirst(RTENAME, name, awtest::Items(items));
        } else {
            // A null source set makes acedSSAdd create a new set holding just this entity. That
            // set is not freed here.
            ads_name set = {0, 0};
            acedSSAdd(name, nullptr, set);
            args = awtest::WithFirst(RTPICKS, set, awtest::Items(items));
        }
        return RunWith(args);
    }

    std::vector<AcDbObjectId> RunWith(resbuf* args)
    {
        // Zeroed before the call, so a result that was never filled in is not read as a random set
        // name.
        ads_name result = {0, 0};
        LispADir(args, result);
        acutRelRb(args);
        printed = cadhost::takePrinted();
        std::vector<AcDbObjectId> ids;
        // If the length query fails and leaves this at -1, the loop below runs zero times and the
        // result is an empty list.
        Adesk::Int32 length = -1;
        EXPECT_EQ(acedSSLength(result, &length), RTNORM) << "the result is always a set";
        for (Adesk::Int32 i = 0; i < length; ++i) {
            ads_name ent;
            AcDbObjectId id;
            acedSSName(result, i, ent);
            acdbGetObjectId(id, ent);
            ids.push_back(id);
        }
        acedSSFree(result);
        return ids;
    }

    // Text printed by the latest call; each call replaces it, so check it before running again.
    std::string printed;
};

// One path with the direction text to pass and the full tag it must produce. The name becomes the
// suffix of the test name.
struct TagCase {
    const char* name;
    std::vector<V> verts;
    const char* direction;  // the text handed over
    Items expected;         // the WIRDIR list written
};

class ADirTags : public ADirTest, public ::testing::WithParamInterface<TagCase> {};

TEST_P(ADirTags, WritesTheDirectionAndTheDiameterOfTheCircleThePathRunsAlong)
{
    const TagCase& c = GetParam();
    const AcDbObjectId id = AddPolyline(c.verts, false);
    // The direction is wrapped in quotes so that "0" arrives as a string; a bare number is
    // refused. "Y" is a mode that overwrites.
    const std::vector<AcDbObjectId> tagged = Run(id, std::string("\"") + c.direction + "\" \"Y\"");
    EXPECT_EQ(printed, "");
    ASSERT_EQ(tagged.size(), 1u);
    EXPECT_EQ(tagged[0], id);
    EXPECT_EQ(kvtest::XDataItems(id, "WIRDIR"), c.expected);
    // Only the vertex count is compared here, not the coordinates.
    EXPECT_EQ(Read(id).size(), c.verts.size()) << "the polyline itself is left as it is";
}

// Counter-clockwise loops give 1 and clockwise loops 0, but a digit passed in is not checked
// against the geometry. For the diameter, a chord of 10 with bulge 1 is a half circle of radius 5.
// A second arc of radius 5.005 (diameter 10.01) still counts as the same circle and yields 10,
// while radius 6 (diameter 12) yields 0. The open L closes into a triangle of area +50, hence 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ADirTags,
    ::testing::Values(
        TagCase{"ccw_circle_of_four_arcs", kCcwCirclePath, "A", WirDir("1", "10")},
        TagCase{"cw_circle_of_four_arcs", kCwCirclePath, "A", WirDir("0", "10")},
        TagCase{"lower_case_a_is_the_orientation", kCwCirclePath, "a", WirDir("0", "10")},
        TagCase{"given_digit_written_as_it_is", kCcwCirclePath, "0", WirDir("0", "10")},
        TagCase{"any_text_upper_cased", kSquarePath, "x1", WirDir("X1", "0")},
        TagCase{"square_path_one_straight_side_gives_no_diameter", kSquarePath, "A", WirDir("1", "0")},
        // A half circle closed by its diameter: the arcs agree, the straight segment does not.
        TagCase{"one_straight_segment_after_the_arcs", {{0, 1, 0}, {5, 0, 1}, {-5, 0, 0}, {5, 0, 0}}, "A",
                WirDir("1", "0")},
        TagCase{"arcs_of_radius_5_and_5_005_share_it", {{0, 0, 0}, {5, 0, 1}, {-5, 0, ArcBulge(10, 5.005)}, {5, 0, 0}},
                "A", WirDir("1", "10")},
        TagCase{"arcs_of_radius_5_and_6_do_not", {{0, 0, 0}, {5, 0, 1}, {-5, 0, ArcBulge(10, 6)}, {5, 0, 0}}, "0",
                WirDir("0", "0")},
        // An open outline whose last vertex repeats its first: its loop is vertices 0 .. n-2.
        TagCase{"open_outline_back_at_its_start_cw", {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}}, "A",
                WirDir("0", "0")},
        // Any other open polyline is judged as if it were closed.
        TagCase{"open_l_shape_closed_for_the_test", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, "A", WirDir("1", "0")}),
    [](const ::testing::TestParamInfo<TagCase>& info) { return std::string(info.param.name); });

TEST_F(ADirTest, TheLoopIsTheRangeBetweenTheEntryAndItsRepeat)
{
    // Were the threading point part of the loop, the outline would run clockwise.
    const AcDbObjectId id = AddPolyline({{30, -100, 0}, {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}}, false);
    // The loop (0,0), (10,0), (10,10) has signed area +50, so the tag is 1. Taking vertices 0 to 3
    // instead would bring in (30,-100) and give -600, hence 0.
    ASSERT_EQ(Run(id, "\"A\" \"Y\"").size(), 1u);
    EXPECT_EQ(kvtest::XDataItems(id, "WIRDIR"), WirDir("1", "0"));
}

TEST_F(ADirTest, KeepModeLeavesTaggedEntitiesAloneAndOtherModesOverwrite)
{
    const AcDbObjectId id = AddPolyline(kSquarePath, false);
    // Keep mode still tags an entity that carries no tag yet.
    ASSERT_EQ(Run(id, "\"A\" \"N\"").size(), 1u);
    EXPECT_EQ(kvtest::XDataItems(id, "WIRDIR"), WirDir("1", "0"));

    // The direction differs from the stored 1, so an unwanted overwrite would show. The lower-case
    // n also proves that the mode ignores case.
    EXPECT_TRUE(Run(id, "\"0\" \"n\"").empty()) << "a second keep call tags none";
    EXPECT_EQ(kvtest::XDataItems(id, "WIRDIR"), WirDir("1", "0"));

    // Text other than N overwrites. The exact comparison below also shows that the old list is
    // replaced, not added to.
    ASSERT_EQ(Run(id, "\"0\" \"whatever\"").size(), 1u);
    EXPECT_EQ(kvtest::XDataItems(id, "WIRDIR"), WirDir("0", "0"));
}

TEST_F(ADirTest, TagsEveryUsableMemberOfTheSetInSetOrderAndSkipsTheRest)
{
    // Has enough vertices, so its closed flag is what sets it apart from the usable paths.
    const AcDbObjectId closed = AddPolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true);
    const AcDbObjectId path = AddPolyline(kSquarePath, false);
    const AcDbObjectId twoVertices = AddPolyline({{0, 0, 0}, {10, 0, 0}}, false);
    const AcDbObjectId line = Add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 5, 0)));
    const AcDbObjectId circle = Add(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), 3));
    const AcDbObjectId circlePath = AddPolyline(kCwCirclePath, false);

    ads_name set = {0, 0};
    // With both names null, acedSSAdd creates an empty set; the loop then adds to it in place.
    acedSSAdd(nullptr, nullptr, set);
    // circlePath goes in before path although it was created after it, so the expected result
    // tells set order from creation order.
    for (AcDbObjectId id : {closed, circlePath, twoVertices, line, circle, path}) {
        ads_name name;
        acdbGetAdsName(name, id);
        acedSSAdd(name, set, set);
    }
    const std::vector<AcDbObjectId> tagged = RunWith(awtest::WithFirst(RTPICKS, set, awtest::Items("\"A\" \"Y\"")));
    EXPECT_EQ(tagged, (std::vector<AcDbObjectId>{circlePath, path}));
    for (AcDbObjectId id : {closed, twoVertices, line, circle}) EXPECT_TRUE(kvtest::XDataItems(id, "WIRDIR").empty());
    // The caller's set is released too: the fixture counts the sets left over.
}

TEST_F(ADirTest, AnEntityNameWorksAsASetOfOne)
{
    const AcDbObjectId id = AddPolyline(kCcwCirclePath, false);
    ASSERT_EQ(Run(id, "\"A\" \"Y\"", true).size(), 1u);
    EXPECT_EQ(kvtest::XDataItems(id, "WIRDIR"), WirDir("1", "10"));
}

TEST_F(ADirTest, AnOldStylePolylineIsConvertedUnderItsHandleAndTagged)
{
    AcGePoint3dArray points;
    for (const V& v : kSquarePath) points.append(AcGePoint3d(v.x, v.y, 0));
    // Created without a closed flag or bulges, so it matches the open, straight-sided path it is
    // compared with later.
    const AcDbObjectId id = Add(new AcDb2dPolyline(AcDb::k2dSimplePoly, points));
    // Taken before the run, because the conversion replaces the object behind the id. The inner
    // block closes the object again, since one left open for read would block the write.
    AcDbHandle before;
    {
        AcDbObject* obj = nullptr;
        ASSERT_EQ(acdbOpenObject(obj, id, AcDb::kForRead), Acad::eOk);
        before = obj->handle();
        obj->close();
    }
    ASSERT_EQ(Run(id, "\"A\" \"Y\"").size(), 1u);

    // Opening through this pointer type succeeds only if the id now leads to a lightweight
    // polyline.
    AcDbPolyline* pl = nullptr;
    ASSERT_EQ(acdbOpenObject(pl, id, AcDb::kForRead), Acad::eOk) << "the id names a lightweight polyline now";
    EXPECT_EQ(pl->handle().value(), before.value());
    EXPECT_FALSE(pl->isClosed());
    const std::vector<V> verts = kvtest::VerticesOf(pl);
    pl->close();
    kvtest::ExpectVertices(verts, kSquarePath, 1e-12);
    EXPECT_EQ(kvtest::XDataItems(id, "WIRDIR"), WirDir("1", "0"));
    // One entity in model space means the old polyline was replaced, with no second copy beside
    // it.
    EXPECT_EQ(ModelSpaceCount(), 1);
}

TEST_F(ADirTest, ConversionLeavesEverythingButOldStylePolylinesAlone)
{
    const AcDbObjectId line = Add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 5, 0)));
    const AcDbObjectId lightweight = AddPolyline(kSquarePath, false);
    EXPECT_FALSE(ConvertToLightweightPolyline(line));
    EXPECT_FALSE(ConvertToLightweightPolyline(lightweight));
    // A null id must be answered with false as well.
    EXPECT_FALSE(ConvertToLightweightPolyline(AcDbObjectId()));
    // Zero tolerance: the refused polyline must keep its exact coordinates.
    kvtest::ExpectVertices(Read(lightweight), kSquarePath, 0.0);
}

// An argument list that must be refused. noEntity decides whether the items follow a valid entity
// or form the whole list.
struct BadArgs {
    const char* name;
    std::string items;  // after the entity; "" with noEntity: the whole list
    bool noEntity = false;
};

class ADirRefusals : public ADirTest, public ::testing::WithParamInterface<BadArgs> {};

TEST_P(ADirRefusals, PrintTheLineTagNothingAndHandBackAnEmptySet)
{
    const BadArgs& c = GetParam();
    // Created even when the list names no entity, so the tag check at the end always has something
    // to look at.
    const AcDbObjectId id = AddPolyline(kSquarePath, false);
    // An empty whole list becomes a null argument pointer, the form of a call without arguments.
    const std::vector<AcDbObjectId> tagged =
        c.noEntity ? RunWith(c.items.empty() ? nullptr : awtest::Items(c.items)) : Run(id, c.items);
    // Exact equality means the message appears once, with nothing before or after it.
    EXPECT_EQ(printed, kParamError);
    EXPECT_TRUE(tagged.empty());
    EXPECT_TRUE(kvtest::XDataItems(id, "WIRDIR").empty());
}

// The cases go through the positions in turn: entity, direction, then mode, each absent or of the
// wrong type. The items before the bad one are valid, so the refusal comes from that position.
INSTANTIATE_TEST_SUITE_P(Cases, ADirRefusals,
                         ::testing::Values(BadArgs{"no_arguments", "", true},
                                           BadArgs{"first_item_a_string", "\"ss\" \"A\" \"Y\"", true},
                                           BadArgs{"first_item_a_number", "1 \"A\" \"Y\"", true},
                                           BadArgs{"direction_missing", ""},
                                           BadArgs{"direction_a_number", "1 \"Y\""},
                                           BadArgs{"mode_missing", "\"A\""},
                                           BadArgs{"mode_a_list", "\"A\" (1 2)"}),
                         [](const ::testing::TestParamInfo<BadArgs>& info) { return std::string(info.param.name); });

}  // namespace
