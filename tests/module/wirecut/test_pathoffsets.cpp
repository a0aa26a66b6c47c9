// tzk_op_offset: closed contours, wire paths and open lead paths offset to the side the sign
// asks for, the argument walk with its messages, the extended data it copies or writes, and the
// erase of the source.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/dbutils.h"
#include "drawing_fixture.h"
#include "host/database.h"
#include "host/runtime.h"
#include "host/session.h"
#include "test_awpath_support.h"
#include "wirecut/pathoffsets.h"
#include "wirecut/pathoffsets_internal.h"

namespace {

using kvtest::V;

// Bound for comparing coordinates and the area. The expected values below are exact by
// construction, so this leaves room for rounding only.
constexpr double kTol = 1e-9;
// A bulge is the tangent of a quarter of the arc's angle: 90 / 4 = 22.5 degrees, or pi / 8, which
// gives about 0.4142. A positive bulge turns counter-clockwise.
const double kQ = std::tan(3.141592653589793 / 8);  // a quarter circle
// Compared character for character with the printed text, so its odd spelling and spacing are part
// of what the tests hold fixed.
const char* const kNotOffset = "The polyline hasn't offset .so can't handle!";

// Counter-clockwise 10 x 10 square and its wire path entered at (5,0) from (5,3).
const std::vector<V> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// The vertices are threading point, entry, four corners, then the entry again. The repeated entry
// closes the contour by geometry, so the tests add this polyline as open (closed flag false).
const std::vector<V> kSquarePath = {{5, 3}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}};
// 20 x 10, corners rounded with radius 2.
const std::vector<V> kRounded = {{2, 0},  {18, 0, kQ}, {20, 2}, {20, 8, kQ},
                                 {18, 10}, {2, 10, kQ}, {0, 8},  {0, 2, kQ}};
// A slot 4 wide: two lines and two half circles.
const std::vector<V> kSlot = {{0, 0}, {10, 0, 1}, {10, 4}, {0, 4, 1}};

// Wraps the calls so that each test gets the id of the made entity back and finds the text of that
// call in printed. The id stays null when nothing is made.
class OpOffsetTest : public kvtest::DrawingTest {
protected:
    // tzk_op_offset with the entity in front of the other items (AutoLISP text).
    AcDbObjectId Call(AcDbObjectId source, const std::string& items)
    {
        ads_name name = {0, 0};
        EXPECT_EQ(acdbGetAdsName(name, source), Acad::eOk);
        // The entity name can't be written in the item text, so it is put in front as a separate
        // RTENAME item. The joined list is released as a whole after the call.
        resbuf* args = awtest::WithFirst(RTENAME, name, awtest::Items(items));
        AcDbObjectId id;
        LispOpOffset(args, id);
        acutRelRb(args);
        // Taken after each call, so that a test compares the messages of that call alone.
        printed = cadhost::takePrinted();
        return id;
    }

    AcDbObjectId CallRaw(const std::string& items)
    {
        // Empty text stands for a call without arguments, which reaches the function as a null
        // list and not as an empty node.
        resbuf* args = items.empty() ? nullptr : awtest::Items(items);
        AcDbObjectId id;
        LispOpOffset(args, id);
        acutRelRb(args);
        printed = cadhost::takePrinted();
        return id;
    }

    bool IsErased(AcDbObjectId id)
    {
        AcDbObject* object = nullptr;
        // The last argument lets erased objects open as well. Without it an erased entity would
        // fail to open, and the helper would answer false for exactly the case it has to detect.
        if (acdbOpenObject(object, id, AcDb::kForRead, true) != Acad::eOk) return false;
        const bool erased = object->isErased();
        object->close();
        return erased;
    }

    std::string Handle(AcDbObjectId id)
    {
        // A handle has 64 bits, at most 16 hexadecimal digits, so 32 characters hold it with its
        // terminator.
        char text[32] = {0};
        id.handle().getIntoAsciiBuffer(text, sizeof text);
        return text;
    }

    std::string printed;
};

// Rotates a closed outline so that it starts at vertex k (the same polyline drawn from there).
std::vector<V> StartAt(const std::vector<V>& v, std::size_t k)
{
    // Each bulge belongs to the segment that starts at its vertex, so moving whole vertices from
    // front to back keeps the shape. For k = 1, A B C D becomes B C D A. k must not exceed the
    // size of v.
    std::vector<V> out(v.begin() + static_cast<long>(k), v.end());
    out.insert(out.end(), v.begin(), v.begin() + static_cast<long>(k));
    return out;
}

// One source with a signed distance. For closed contours positive means outwards and negative
// inwards, whichever way the outline is drawn; the lead path test uses the same struct with the
// sign counted from the lead-in.
struct ContourCase {
    const char* name;
    std::vector<V> source;
    double distance;
    std::vector<V> expected;  // empty: nothing is made
};

std::vector<ContourCase> ContourCases()
{
    const std::vector<V> out2 = {{-2, -2}, {12, -2}, {12, 12}, {-2, 12}};
    const std::vector<V> in2 = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
    // The same square drawn the other way round. The sign has to give the same side for it, so its
    // expected outlines are the reversed ones and not the swapped ones.
    const std::vector<V> cwSquare = kvtest::Reversed(kSquare);
    // Arcs keep their centre and change radius. Rounded corners of radius 2 become 3 at distance
    // 1, and disappear at -3 because 3 is more than 2. The slot's half circles of radius 2 become
    // 5 at distance 3, running from (10,-3) to (10,7), and 1 at distance -1. At -3 nothing of the
    // slot is left.
    return {
        {"square outwards", kSquare, 2, out2},
        {"square inwards", kSquare, -2, in2},
        {"clockwise square outwards", cwSquare, 2, kvtest::Reversed(out2)},
        {"clockwise square inwards", cwSquare, -2, kvtest::Reversed(in2)},
        {"rounded outwards: radii grow", kRounded, 1,
         {{2, -1}, {18, -1, kQ}, {21, 2}, {21, 8, kQ}, {18, 11}, {2, 11, kQ}, {-1, 8}, {-1, 2, kQ}}},
        {"rounded inwards past the radius: sharp corners", kRounded, -3, {{3, 3}, {17, 3}, {17, 7}, {3, 7}}},
        {"clockwise rounded inwards", kvtest::Reversed(kRounded), -1,
         kvtest::Reversed({{2, 1}, {18, 1, kQ}, {19, 2}, {19, 8, kQ}, {18, 9}, {2, 9, kQ}, {1, 8}, {1, 2, kQ}})},
        // The trial inwards yields nothing; the wanted side is then outwards.
        {"slot outwards by more than half its width", kSlot, 3, {{0, -3}, {10, -3, 1}, {10, 7}, {0, 7, 1}}},
        {"clockwise slot outwards by more than half its width", kvtest::Reversed(kSlot), 3,
         kvtest::Reversed({{0, -3}, {10, -3, 1}, {10, 7}, {0, 7, 1}})},
        {"slot inwards", kSlot, -1, {{0, 1}, {10, 1, 1}, {10, 3}, {0, 3, 1}}},
        {"slot inwards by more than half its width", kSlot, -3, {}},
    };
}

TEST_F(OpOffsetTest, ClosedContoursGoToTheSideOfTheSign)
{
    for (const ContourCase& tc : ContourCases()) {
        SCOPED_TRACE(tc.name);
        const AcDbObjectId source = AddPolyline(tc.source);
        // Counted after the source is added, so an unchanged count means that the call left
        // nothing behind in model space.
        const int before = ModelSpaceCount();
        const AcDbObjectId made = Call(source, std::to_string(tc.distance) + " nil \"0\" \"N\"");
        if (tc.expected.empty()) {
            EXPECT_TRUE(made.isNull());
            EXPECT_EQ(ModelSpaceCount(), before);
            continue;
        }
        ASSERT_FALSE(made.isNull()) << printed;
        EXPECT_EQ(printed, "");
        bool closed = false;
        const std::vector<V> got = Read(made, &closed);
        EXPECT_TRUE(closed);
        // The host's result starts at the lowest surviving vertex; compare from the same start.
        std::size_t start = 0;
        // Looks for the expected vertex that coincides with the first one read. If none does,
        // start stays 0 and the comparison below reports the difference.
        for (std::size_t k = 0; k < tc.expected.size(); ++k) {
            if (!got.empty() && std::fabs(tc.expected[k].x - got[0].x) < kTol &&
                std::fabs(tc.expected[k].y - got[0].y) < kTol)
                start = k;
        }
        kvtest::ExpectVertices(got, StartAt(tc.expected, start), kTol);
        EXPECT_FALSE(IsErased(source));
    }
}

TEST_F(OpOffsetTest, ResultTakesTheLayerArgumentUpperCasedAndColourByLayer)
{
    AddLayer("CUT");
    auto pl = kvtest::MakePolyline(kSquare);
    // An own colour on the source makes a copied colour visible: it would read 1, where 256, the
    // index for ByLayer, is expected.
    pl->setColorIndex(1);
    const AcDbObjectId source = Add(pl.release());
    const AcDbObjectId made = Call(source, "2 nil \"cut\" \"n\"");
    ASSERT_FALSE(made.isNull()) << printed;
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(entity, made, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(entity->layerName(), "CUT");
    EXPECT_EQ(entity->colorIndex(), 256);
    entity->close();
}

TEST_F(OpOffsetTest, ALayerTheDrawingLacksLeavesTheResultOnTheSourcesLayer)
{
    // The source is moved off the default layer, so that falling back to the source's layer can be
    // told from falling back to layer 0.
    AddLayer("CONTOUR");
    auto pl = kvtest::MakePolyline(kSquare);
    pl->setLayer("CONTOUR");
    const AcDbObjectId made = Call(Add(pl.release()), "2 nil \"NOSUCH\" \"N\"");
    ASSERT_FALSE(made.isNull()) << printed;
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(entity, made, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(entity->layerName(), "CONTOUR");
    entity->close();
}

struct PathCase {
    const char* name;
    std::string items;  // after the entity
    std::vector<V> expected;
    bool closed;
};

TEST_F(OpOffsetTest, WirePathKeepsItsThreadingPointAndEntersAtTheOffsetEntry)
{
    // With -1 the sides move in by 1: corner (10,0) goes to (9,1) and entry (5,0) to (5,1), at
    // both places where it occurs. The threading point (5,3) stays. Without lead-in the threading
    // point and the repeated entry drop out, leaving five vertices and a closed polyline.
    const std::vector<PathCase> cases = {
        {"outwards", "1 nil \"0\" \"N\"",
         {{5, 3}, {5, -1}, {11, -1}, {11, 11}, {-1, 11}, {-1, -1}, {5, -1}}, false},
        {"inwards", "-1 nil \"0\" \"N\"", {{5, 3}, {5, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 1}, {5, 1}}, false},
        // Without lead-in: the contour alone, its entry once.
        {"inwards without lead-in", "-1 nil \"0\" \"N\" \"Y\" \"n\"", {{5, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 1}}, true},
    };
    for (const PathCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        const AcDbObjectId source = AddPolyline(kSquarePath, false);
        const AcDbObjectId made = Call(source, tc.items);
        ASSERT_FALSE(made.isNull()) << printed;
        // Preset to the opposite of the expected value, so the check fails if Read doesn't set it.
        bool closed = !tc.closed;
        kvtest::ExpectVertices(Read(made, &closed), tc.expected, kTol);
        EXPECT_EQ(closed, tc.closed);
    }
}

TEST_F(OpOffsetTest, WirePathWidthsAreCopiedVertexByVertex)
{
    std::vector<V> path = kSquarePath;
    // Vertex i gets width 0.1 * i, from 0 to 0.6. As the values all differ, widths shifted by one
    // vertex would show.
    for (std::size_t i = 0; i < path.size(); ++i) path[i].startWidth = path[i].endWidth = 0.1 * static_cast<double>(i);
    const AcDbObjectId made = Call(AddPolyline(path, false), "-1 nil \"0\" \"N\"");
    ASSERT_FALSE(made.isNull()) << printed;
    const std::vector<V> got = Read(made);
    ASSERT_EQ(got.size(), path.size());
    for (std::size_t i = 0; i < path.size(); ++i) EXPECT_DOUBLE_EQ(got[i].startWidth, path[i].startWidth) << i;
}

TEST_F(OpOffsetTest, OpenLeadPathOffsetsTowardsTheLeadInForAPositiveDistance)
{
    // Lead-in (0,3) -> (0,0), the stretch (0,0) -> (10,0) -> (10,10), lead-out to (7,10).
    const std::vector<V> lead = {{0, 3}, {0, 0}, {10, 0}, {10, 10}, {7, 10}};
    // The first path mirrored in the x axis. Its stretch turns right instead of left while the
    // lead-in stays on the inner side of the corner, so a rule that looked at the turn alone would
    // get one of the two wrong.
    const std::vector<V> lrLead = {{0, -3}, {0, 0}, {10, 0}, {10, -10}, {7, -10}};
    // The outer ends of both leads stay and their inner ends follow the stretch. For distance 1
    // the side y = 0 moves to y = 1 and x = 10 to x = 9, so the lead-in ends at (0,1), the corner
    // is (9,1) and the lead-out starts at (9,10).
    const std::vector<ContourCase> cases = {
        {"towards the lead-in", lead, 1, {{0, 3}, {0, 1}, {9, 1}, {9, 10}, {7, 10}}},
        {"away from it", lead, -1, {{0, 3}, {0, -1}, {11, -1}, {11, 10}, {7, 10}}},
        // The stretch turns right: the host's positive side is away from the lead-in.
        {"turning right, towards the lead-in", lrLead, 1, {{0, -3}, {0, -1}, {9, -1}, {9, -10}, {7, -10}}},
        {"turning right, away from it", lrLead, -1, {{0, -3}, {0, 1}, {11, 1}, {11, -10}, {7, -10}}},
    };
    for (const ContourCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        const AcDbObjectId made = Call(AddPolyline(tc.source, false), std::to_string(tc.distance) + " nil \"0\" \"N\"");
        ASSERT_FALSE(made.isNull()) << printed;
        bool closed = true;
        kvtest::ExpectVertices(Read(made, &closed), tc.expected, kTol);
        EXPECT_FALSE(closed);
    }
}

TEST_F(OpOffsetTest, OpenPolylinesThatAreNeitherPathNorLeadPathMakeNothing)
{
    // Two and three vertices, against the five of the lead path above.
    const std::vector<std::vector<V>> sources = {{{0, 0}, {10, 0}}, {{0, 0}, {10, 0}, {10, 10}}};
    for (const auto& verts : sources) {
        const AcDbObjectId source = AddPolyline(verts, false);
        const int before = ModelSpaceCount();
        EXPECT_TRUE(Call(source, "1 nil \"0\" \"N\"").isNull());
        EXPECT_EQ(ModelSpaceCount(), before);
    }
}

// The message is compared exactly, and each row must also leave the drawing without a new entity.
struct ArgCase {
    const char* name;
    std::string items;  // after the entity; "raw:" starts a whole list without it
    const char* message;
};

TEST_F(OpOffsetTest, ArgumentTable)
{
    // The number in a message is the position of the item that is missing or has the wrong type,
    // with the entity as 1. A nested list counts as one position, so after (1 2 3) the number 0
    // stands in the layer's place and gives message 4. Distance 0 passes the argument walk and is
    // refused later, by the offset itself.
    const std::vector<ArgCase> cases = {
        {"no arguments", "raw:", "\n Parameters1 error!"},
        {"a string for the entity", "raw:\"x\" 2 nil \"0\" \"N\"", "\n Parameters1 error!"},
        {"entity only", "", "\n Parameters2 error!"},
        {"distance as text", "\"2\" nil \"0\" \"N\"", "\n Parameters2 error!"},
        {"distance beyond 1e12", "1e13 nil \"0\" \"N\"", "\n Parameters2 error!"},
        {"no third item", "2", "\n Parameters3 error!"},
        {"no layer", "2 nil", "\n Parameters4 error!"},
        {"layer as a number", "2 nil 0 \"N\"", "\n Parameters4 error!"},
        {"a list as item 3 is one item", "2 (1 2 3) 0 \"N\"", "\n Parameters4 error!"},
        {"no erase flag", "2 nil \"0\"", "\n Parameters5 error!"},
        {"erase flag as a number", "2 nil \"0\" 1", "\n Parameters5 error!"},
        {"distance 0", "0 nil \"0\" \"N\"", kNotOffset},
    };
    for (const ArgCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        const AcDbObjectId source = AddPolyline(kSquare);
        const int before = ModelSpaceCount();
        AcDbObjectId made;
        const std::string items = tc.items;
        if (items.rfind("raw:", 0) == 0) {
            // Cuts off the four characters of the "raw:" mark. A bare mark leaves empty text,
            // hence a null list.
            made = CallRaw(items.substr(4));
        } else {
            made = Call(source, items);
        }
        EXPECT_TRUE(made.isNull());
        EXPECT_EQ(printed, tc.message);
        EXPECT_EQ(ModelSpaceCount(), before);
    }
}

TEST_F(OpOffsetTest, NonFiniteDistancesGetTheDistanceMessage)
{
    const AcDbObjectId source = AddPolyline(kSquare);
    ads_name name = {0, 0};
    ASSERT_EQ(acdbGetAdsName(name, source), Acad::eOk);
    const double inf = std::numeric_limits<double>::infinity();
    for (double d : {std::numeric_limits<double>::quiet_NaN(), inf, -inf}) {
        // The list is built directly because the distance is a computed double. The text in third
        // place shows that this item may be of another type than nil; the closing 0 ends the
        // variadic list.
        resbuf* args = acutBuildList(RTENAME, name, RTREAL, d, RTSTR, "any", RTSTR, "0", RTSTR, "N", 0);
        AcDbObjectId made;
        LispOpOffset(args, made);
        acutRelRb(args);
        EXPECT_TRUE(made.isNull());
        EXPECT_EQ(cadhost::takePrinted(), "\n Parameters2 error!");
    }
    // The one entity is the source; none of the three calls added another.
    EXPECT_EQ(ModelSpaceCount(), 1);
}

TEST_F(OpOffsetTest, OptionalFlagsOfAnotherTypeReadAsY)
{
    const AcDbObjectId source = AddPolyline(kSquarePath, false);
    // The numbers stand where the copy and lead-in flags belong. Read as "Y", they keep the
    // lead-in: seven vertices and an open polyline, where "N" for the lead-in would give five and
    // a closed one.
    const AcDbObjectId made = Call(source, "-1 nil \"0\" \"N\" 5 7");
    ASSERT_FALSE(made.isNull()) << printed;
    bool closed = true;
    EXPECT_EQ(Read(made, &closed).size(), kSquarePath.size());
    EXPECT_FALSE(closed);
}

TEST_F(OpOffsetTest, AnEntityThatIsNoLightweightPolylineEndsSilently)
{
    // An entity of the wrong kind passes the argument walk, so no parameter message is due: the
    // call returns a null id and prints nothing.
    const AcDbObjectId circle = Add(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), 5));
    const int before = ModelSpaceCount();
    EXPECT_TRUE(Call(circle, "1 nil \"0\" \"N\"").isNull());
    EXPECT_EQ(printed, "");
    EXPECT_EQ(ModelSpaceCount(), before);
}

TEST_F(OpOffsetTest, CopyFlagCarriesEveryListOfTheSourceUnchanged)
{
    // Covers both cases of the letter and the refusal. The lead-in flag is left out, which keeps
    // the lead-in, so no KX_ANG_OFFSET link is expected in any of the rounds.
    for (const char* copy : {"Y", "y", "N"}) {
        SCOPED_TRACE(copy);
        const AcDbObjectId source = AddPolyline(kSquarePath, false);
        // An application name must be registered in the drawing before extended data can be
        // attached under it.
        acdbRegApp("WIRDIR");
        acdbRegApp("WIROIL");
        acdbRegApp("OTHER");
        resbuf* dir = acutBuildList(1001, "WIRDIR", 1002, "{", 1000, "1", 1042, 0.0, 1000, "0", 1002, "}", 0);
        resbuf* oil = acutBuildList(1001, "WIROIL", 1002, "{", 1003, "1", 1040, 0.4, 1042, 0.0, 1002, "}", 0);
        ASSERT_TRUE(SetXData(source, "WIRDIR", dir, false));
        ASSERT_TRUE(SetXData(source, "WIROIL", oil, false));
        acutRelRb(dir);
        acutRelRb(oil);

        const AcDbObjectId made = Call(source, std::string("-1 nil \"0\" \"N\" \"") + copy + "\"");
        ASSERT_FALSE(made.isNull()) << printed;
        for (const char* app : {"WIRDIR", "WIROIL"}) {
            if (std::string(copy) == "N") {
                EXPECT_TRUE(kvtest::XDataItems(made, app).empty()) << app;
            } else {
                // Compares with the source as it stands after the call, which works because the
                // erase flag is "N".
                EXPECT_EQ(kvtest::XDataItems(made, app), kvtest::XDataItems(source, app)) << app;
            }
        }
        EXPECT_TRUE(kvtest::XDataItems(made, "OTHER").empty());
        EXPECT_TRUE(kvtest::XDataItems(made, "KX_ANG_OFFSET").empty());
    }
}

TEST_F(OpOffsetTest, WithoutLeadInTheKeptSourceIsLinkedByItsHandle)
{
    const AcDbObjectId source = AddPolyline(kSquarePath, false);
    const AcDbObjectId made = Call(source, "-1 nil \"0\" \"N\" \"N\" \"N\"");
    ASSERT_FALSE(made.isNull()) << printed;
    // Each item reads as group code, colon, value. The link is a single string, the source's
    // handle, between braces under the application name.
    EXPECT_EQ(kvtest::XDataItems(made, "KX_ANG_OFFSET"),
              (std::vector<std::string>{"1001:KX_ANG_OFFSET", "1002:{", "1000:" + Handle(source), "1002:}"}));
    EXPECT_FALSE(IsErased(source));
}

TEST_F(OpOffsetTest, EraseFlagErasesTheSourceAndWritesNoLink)
{
    // Both lead-in settings are run, because a result without lead-in gets the link when its
    // source is kept. With the source erased neither result may carry it.
    for (const char* lead : {"Y", "N"}) {
        SCOPED_TRACE(lead);
        const AcDbObjectId source = AddPolyline(kSquarePath, false);
        const AcDbObjectId made = Call(source, std::string("-1 nil \"0\" \"y\" \"Y\" \"") + lead + "\"");
        ASSERT_FALSE(made.isNull()) << printed;
        EXPECT_TRUE(IsErased(source));
        EXPECT_FALSE(IsErased(made));
        EXPECT_TRUE(kvtest::XDataItems(made, "KX_ANG_OFFSET").empty());
    }
}

TEST_F(OpOffsetTest, SourceThatYieldsNothingIsNotErased)
{
    // The slot is 4 wide, so 3 inwards is more than its half width of 2 and leaves nothing. The
    // erase flag is "Y", yet the source must survive a call that made no replacement.
    const AcDbObjectId source = AddPolyline(kSlot);
    EXPECT_TRUE(Call(source, "-3 nil \"0\" \"Y\"").isNull());
    EXPECT_FALSE(IsErased(source));
}

// ---- the side rule on its own ----------------------------------------------------------------

TEST_F(OpOffsetTest, OffsetBySideAnswersNullForOpenPolylinesAndHostFailures)
{
    auto open = kvtest::MakePolyline(kSquare, false);
    // A non-null marker that is never dereferenced. It shows that the function itself sets out to
    // null when it refuses an open polyline.
    AcDbPolyline* out = reinterpret_cast<AcDbPolyline*>(1);
    EXPECT_EQ(OffsetClosedPolylineBySide(open.get(), out, 1.0), nullptr);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(cadhost::takePrinted(), "");

    auto closed = kvtest::MakePolyline(kSquare);
    bool failed = false;
    // Distance 0 on a closed polyline counts as a failure: the flag is set and the message
    // printed. The open polyline above was refused without a message.
    EXPECT_EQ(OffsetClosedPolylineBySide(closed.get(), out, 0.0, &failed), nullptr);
    EXPECT_TRUE(failed);
    EXPECT_EQ(cadhost::takePrinted(), kNotOffset);

    // The returned pointer and out are the same object and the caller owns it, so just one of them
    // may go into a smart pointer. failed is still true from the call before, so the check below
    // also shows that success resets it.
    std::unique_ptr<AcDbPolyline> grown(OffsetClosedPolylineBySide(closed.get(), out, 1.0, &failed));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(out, grown.get());
    EXPECT_FALSE(failed);
    double area = 0.0;
    grown->getArea(area);
    // Each side grows by 1 at both ends, from 10 to 12, and 12 * 12 = 144. An inward offset would
    // give 64.
    EXPECT_NEAR(area, 144.0, kTol);
}

}  // namespace
