// tzk_awpath's argument walk: what each position accepts, the presets the optional ones keep,
// the refusals it shares with tzk_wpath, and the selection set freed on every way out.
#include <functional>
#include <limits>

#include "test_awpath_support.h"

namespace {

using awtest::Items;

const char* const kExample = "\"M\" \"PC\" 45 16 2 0 2 2 \"Y\" 0 0 \"I\" \"Y\" \"WIRE\" \"N\" 3 1.2 0.4 2 0.5 10 1.2";
const char* const kRequired = "\"M\" \"PC\" 45 16 2 0 2 2 \"Y\" 0 0 \"I\" \"Y\" \"WIRE\" \"N\" 3";

// kRequired with item `position` (2 to 17, as the Part counts) replaced by `value`.
std::string Replace(int position, const std::string& value)
{
    std::vector<std::string> items;
    std::string text = kRequired;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text[start] == '"' ? text.find('"', start + 1) + 1 : text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        items.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    items[static_cast<std::size_t>(position - 2)] = value;
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : " ") + item;
    return out;
}

struct Accepted {
    const char* name;
    std::string items;
    std::function<void(const CWirePathParamsEx&, bool)> check;
};

TEST(AwPathArguments, EachPositionTakesWhatItAccepts)
{
    const std::string req = kRequired;
    const std::vector<Accepted> cases = {
        {"the example call", kExample,
         [](const CWirePathParamsEx& p, bool asSet) {
             EXPECT_TRUE(asSet);
             EXPECT_EQ(p.contourKinds, "PC");
             EXPECT_EQ(p.circleStartAngle, 45.0);
             EXPECT_EQ(p.offCentreDiameter, 16.0);
             EXPECT_EQ(p.minContourDiameter, 2.0);
             EXPECT_EQ(p.circleArcCount, 0);
             EXPECT_EQ(p.arcPenalty, 2.0);
             EXPECT_EQ(p.minSegmentLength, 2.0);
             EXPECT_EQ(p.markerFlag, "Y");
             EXPECT_EQ(p.mode, 0);
             EXPECT_EQ(p.direction, 0.0);
             EXPECT_EQ(p.side, "I");
             EXPECT_EQ(p.layer, "WIRE");
             EXPECT_EQ(p.eraseFlag, "N");
             EXPECT_EQ(p.leadLength, 3.0);
             EXPECT_EQ(p.oilWidth, 1.2);
             EXPECT_EQ(p.oilHeight, 0.4);
             EXPECT_EQ(p.clearanceRadius, 2.0);
             EXPECT_EQ(p.cutInFraction, 0.5);
             EXPECT_EQ(p.entryFraction, 0.5);
             EXPECT_EQ(p.minLongestLine, 10.0);
             EXPECT_EQ(p.cornerClearance, 1.2);
             // Set after the walk whatever the items say.
             EXPECT_EQ(p.moveThreadPoint, "Y");
             EXPECT_EQ(p.arcLeadFlag, "N");
             EXPECT_EQ(p.shiftEntry, "N");
         }},
        {"the 17 required items keep every preset and no longest-line threshold", req,
         [](const CWirePathParamsEx& p, bool) {
             EXPECT_EQ(p.oilWidth, 1.2);
             EXPECT_EQ(p.oilHeight, 0.4);
             EXPECT_EQ(p.clearanceRadius, 2.0);
             EXPECT_EQ(p.cutInFraction, 0.5);
             EXPECT_EQ(p.entryFraction, 0.5);
             EXPECT_EQ(p.minLongestLine, 0.0);
             EXPECT_EQ(p.cornerClearance, 1.2);
         }},
        {"\"m\" asks for a set", Replace(2, "\"m\""), [](const CWirePathParamsEx&, bool asSet) { EXPECT_TRUE(asSet); }},
        {"\"\" asks for one name", Replace(2, "\"\""), [](const CWirePathParamsEx&, bool asSet) { EXPECT_FALSE(asSet); }},
        {"\"MM\" asks for one name", Replace(2, "\"MM\""),
         [](const CWirePathParamsEx&, bool asSet) { EXPECT_FALSE(asSet); }},
        // atof positions.
        {"item 4 as text", Replace(4, "\"30.5\""),
         [](const CWirePathParamsEx& p, bool) { EXPECT_EQ(p.circleStartAngle, 30.5); }},
        {"item 6 as text that is no number reads 0", Replace(6, "\"abc\""),
         [](const CWirePathParamsEx& p, bool) { EXPECT_EQ(p.minContourDiameter, 0.0); }},
        {"item 9 as a long", Replace(9, "70000"),
         [](const CWirePathParamsEx& p, bool) { EXPECT_EQ(p.minSegmentLength, 70000.0); }},
        {"item 21 as the text 0.3", req + " 1.2 0.4 2 \"0.3\"",
         [](const CWirePathParamsEx& p, bool) {
             EXPECT_EQ(p.cutInFraction, 0.3);
             EXPECT_EQ(p.entryFraction, 0.3);
         }},
        {"items 22 and 23 as text", req + " 1.2 0.4 2 0.5 \"7.5\" \"2e-1\"",
         [](const CWirePathParamsEx& p, bool) {
             EXPECT_EQ(p.minLongestLine, 7.5);
             EXPECT_EQ(p.cornerClearance, 0.2);
         }},
        // atoi and integer positions.
        {"item 8 as the text 2.7 is 2", Replace(8, "\"2.7\""),
         [](const CWirePathParamsEx& p, bool) { EXPECT_EQ(p.arcPenalty, 2.0); }},
        {"item 8 as a real stays as it is", Replace(8, "2.7"),
         [](const CWirePathParamsEx& p, bool) { EXPECT_EQ(p.arcPenalty, 2.7); }},
        {"item 7 as a real is cut toward zero", Replace(7, "2.9"),
         [](const CWirePathParamsEx& p, bool) { EXPECT_EQ(p.circleArcCount, 2); }},
        {"item 7 as -0.5 is 0", Replace(7, "-0.5"),
         [](const CWirePathParamsEx& p, bool) { EXPECT_EQ(p.circleArcCount, 0); }},
        {"item 7 as the text 3.9 is 3", Replace(7, "\"3.9\""),
         [](const CWirePathParamsEx& p, bool) { EXPECT_EQ(p.circleArcCount, 3); }},
        {"item 11 as the text 1", Replace(11, "\"1\""), [](const CWirePathParamsEx& p, bool) { EXPECT_EQ(p.mode, 1); }},
        {"item 12 as the text 1.5 is 1", Replace(12, "\"1.5\""),
         [](const CWirePathParamsEx& p, bool) { EXPECT_EQ(p.direction, 1.0); }},
        {"item 12 as a real stays as it is", Replace(12, "0.5"),
         [](const CWirePathParamsEx& p, bool) { EXPECT_EQ(p.direction, 0.5); }},
        {"item 17 as a short", Replace(17, "2"), [](const CWirePathParamsEx& p, bool) { EXPECT_EQ(p.leadLength, 2.0); }},
        {"lead length 0", Replace(17, "0.0"), [](const CWirePathParamsEx& p, bool) { EXPECT_EQ(p.leadLength, 0.0); }},
        // Optional items of another type are skipped and the walk goes on.
        {"item 18 as text keeps 1.2, item 19 is still read", req + " \"x\" 0.3",
         [](const CWirePathParamsEx& p, bool) {
             EXPECT_EQ(p.oilWidth, 1.2);
             EXPECT_EQ(p.oilHeight, 0.3);
         }},
        {"item 19 as nil keeps 0.4", req + " 1.0 nil 3",
         [](const CWirePathParamsEx& p, bool) {
             EXPECT_EQ(p.oilWidth, 1.0);
             EXPECT_EQ(p.oilHeight, 0.4);
             EXPECT_EQ(p.clearanceRadius, 3.0);
         }},
        {"item 20 as a list is one item", req + " 1.0 0.3 (1 2 3 4) 0.25",
         [](const CWirePathParamsEx& p, bool) {
             EXPECT_EQ(p.clearanceRadius, 2.0);
             EXPECT_EQ(p.cutInFraction, 0.25);
         }},
        {"item 22 as a point keeps no threshold", req + " 1.2 0.4 2 0.5 (1 2) 0.8",
         [](const CWirePathParamsEx& p, bool) {
             EXPECT_EQ(p.minLongestLine, 0.0);
             EXPECT_EQ(p.cornerClearance, 0.8);
         }},
        {"items after 23 are ignored", std::string(kExample) + " \"more\" 1e300 nil",
         [](const CWirePathParamsEx& p, bool) { EXPECT_EQ(p.cornerClearance, 1.2); }},
        // Case: the compared flags are upper-cased, the layer is not.
        {"flags in lower case", "\"m\" \"pc\" 45 16 2 0 2 2 \"y\" 0 0 \"o\" \"n\" \"Wire\" \"yes\" 3",
         [](const CWirePathParamsEx& p, bool) {
             EXPECT_EQ(p.contourKinds, "PC");
             EXPECT_EQ(p.markerFlag, "Y");
             EXPECT_EQ(p.side, "O");
             EXPECT_EQ(p.layer, "Wire");
             EXPECT_EQ(p.eraseFlag, "YES");
             EXPECT_EQ(p.moveThreadPoint, "Y");
         }},
        {"negative oil sizes without an oil hole", req + " -1.2 -0.4",
         [](const CWirePathParamsEx& p, bool) { EXPECT_EQ(p.oilWidth, -1.2); }},
    };
    for (const Accepted& tc : cases) {
        SCOPED_TRACE(tc.name);
        resbuf* args = Items(tc.items);
        CWirePathParamsEx p;
        bool asSet = false;
        ASSERT_TRUE(ReadAwPathArguments(args, p, asSet));
        tc.check(p, asSet);
        acutRelRb(args);
    }
}

struct Refused {
    const char* name;
    std::string items;
    int realAt = -1;  // position (2 to 23) whose real is replaced by `real` after the read
    double real = 0.0;
};

TEST(AwPathArguments, RefusesWhatNoCallCanMean)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::string req = kRequired;
    const std::vector<Refused> cases = {
        {"no items", ""},
        {"16 items", req.substr(0, req.rfind(' '))},
        {"item 2 as a number", Replace(2, "1")},
        {"item 3 as nil", Replace(3, "nil")},
        {"item 4 as a point", Replace(4, "(1 2)")},
        {"item 7 as a list", Replace(7, "(1 2 3 4)")},
        {"item 10 as a number", Replace(10, "1")},
        {"item 13 as a number", Replace(13, "1")},
        {"item 14 as nil", Replace(14, "nil")},
        {"item 17 as text", Replace(17, "\"3\"")},
        // Numbers no drawing uses.
        {"item 4 infinite", Replace(4, "1e999")},
        {"item 5 beyond 1e12", Replace(5, "1.000001e12")},
        {"item 6 NaN", Replace(6, "0.0"), 6, nan},
        {"item 9 as text beyond a double", Replace(9, "\"1e999\"")},
        {"item 9 as the text inf", Replace(9, "\"inf\"")},
        {"item 8 beyond 1e12", Replace(8, "-1e13")},
        {"item 12 NaN", Replace(12, "0.0"), 12, nan},
        {"item 17 infinite", Replace(17, "-1e999")},
        {"item 18 NaN", req + " 0.0", 18, nan},
        {"item 19 beyond 1e12", req + " 1.2 1e300"},
        {"item 21 as text beyond a double", req + " 1.2 0.4 2 \"-1e400\""},
        {"item 22 NaN", req + " 1.2 0.4 2 0.5 0.0", 22, nan},
        {"item 23 infinite", req + " 1.2 0.4 2 0.5 10 1e999"},
        // Integers beyond 32 bits, as a real or as text.
        {"item 7 as a real beyond 32 bits", Replace(7, "3e9")},
        {"item 7 as text beyond 32 bits", Replace(7, "\"99999999999\"")},
        {"item 8 as text beyond 32 bits", Replace(8, "\"-99999999999\"")},
        {"item 11 as a real beyond 32 bits", Replace(11, "-2147483649.0")},
        {"item 12 as text beyond 32 bits", Replace(12, "\"4294967296\"")},
        // Values no path can be made with.
        {"a negative lead length", Replace(17, "-0.5")},
        {"side X", Replace(13, "\"X\"")},
        {"side empty", Replace(13, "\"\"")},
        {"side IO", Replace(13, "\"io\"")},
        {"a negative oil width with an oil hole", Replace(11, "1") + " -1.2"},
        {"a negative oil height with an oil hole", Replace(11, "2") + " 1.2 -0.4"},
    };
    for (const Refused& tc : cases) {
        SCOPED_TRACE(tc.name);
        resbuf* args = Items(tc.items);
        if (tc.realAt >= 0) {
            resbuf* item = awtest::ItemAt(args, tc.realAt - 2);
            ASSERT_NE(item, nullptr);
            ASSERT_EQ(item->restype, RTREAL);
            item->resval.rreal = tc.real;
        }
        CWirePathParamsEx p;
        bool asSet = false;
        EXPECT_FALSE(ReadAwPathArguments(args, p, asSet));
        EXPECT_FALSE(asSet);
        acutRelRb(args);
    }
}

class AwPathWayOutTest : public awtest::AwPathTest {};

// The call frees the set it works on whatever happens: its own made from a name, and the
// caller's too; a first item that is neither ends it silently.
TEST_F(AwPathWayOutTest, TheSetIsFreedOnEveryWayOut)
{
    const AcDbObjectId circle = AddCircle(0, 0, 5);
    ads_name name;
    ASSERT_EQ(acdbGetAdsName(name, circle), Acad::eOk);
    struct Case {
        const char* name;
        short firstType;  // RTENAME, RTPICKS, or RTSTR for an item of another type
        std::string items;
        const char* printed;
        std::size_t paths;
    };
    const std::string good = awtest::Required("C");
    const std::vector<Case> cases = {
        {"an entity name, a parameter error", RTENAME, Replace(13, "\"X\""), "\n Parameters error!", 0},
        {"an entity name, no items after it", RTENAME, "", "\n Parameters error!", 0},
        {"an entity name, a path", RTENAME, good, "", 1},
        {"the caller's set, a parameter error", RTPICKS, Replace(17, "-3"), "\n Parameters error!", 0},
        {"the caller's set, a path", RTPICKS, good, "", 1},
        {"a first item of another type", RTSTR, good, "", 0},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        const int setsBefore = cadhost::liveSelectionSetCount();
        ads_name callers = {0, 0};
        resbuf* rest = Items(tc.items);
        resbuf* args = nullptr;
        if (tc.firstType == RTPICKS) {
            MakeSet({circle}, callers);
            args = awtest::WithFirst(RTPICKS, callers, rest);
        } else if (tc.firstType == RTENAME) {
            args = awtest::WithFirst(RTENAME, name, rest);
        } else {
            args = acutBuildList(RTSTR, "ss", 0);
            args->rbnext = rest;
        }
        std::vector<AcDbObjectId> ids;
        bool asSet = false;
        LispAwPath(args, ids, asSet);
        acutRelRb(args);
        EXPECT_EQ(cadhost::takePrinted(), tc.printed);
        EXPECT_EQ(ids.size(), tc.paths);
        EXPECT_EQ(asSet, tc.paths > 0);
        EXPECT_EQ(cadhost::liveSelectionSetCount(), setsBefore);
        kvtest::ExpectNothingOpenAndNoFaults();
    }

    std::vector<AcDbObjectId> ids;
    bool asSet = true;
    LispAwPath(nullptr, ids, asSet);
    EXPECT_TRUE(ids.empty());
    EXPECT_FALSE(asSet);
    EXPECT_EQ(cadhost::takePrinted(), "");
}

// Nothing is made when the items are refused, though the selection holds contours.
TEST_F(AwPathWayOutTest, ARefusedCallMakesNothing)
{
    AddCircle(0, 0, 5);
    AddSquare(20, 0, 10);
    AddPoint(25, 5);
    const std::size_t before = kvtest::ModelSpaceIds(db).size();
    const std::vector<AcDbObjectId> all = kvtest::ModelSpaceIds(db);
    EXPECT_TRUE(Run(all, Replace(7, "3e9")).empty());
    EXPECT_EQ(printed, "\n Parameters error!");
    EXPECT_EQ(kvtest::ModelSpaceIds(db).size(), before);
    for (const AcDbObjectId& id : all) EXPECT_FALSE(IsErased(id));
}

// ---- splitting and sorting the selection ------------------------------------------------------

class AwPathSelectionTest : public awtest::AwPathTest {};

TEST_F(AwPathSelectionTest, SplitKeepsSelectionOrderAndSkipsOtherEntities)
{
    const AcDbObjectId c1 = AddCircle(0, 0, 1);
    const AcDbObjectId p1 = AddPoint(1, 1);
    const AcDbObjectId line = Add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    const AcDbObjectId pl = AddSquare(0, 0, 5);
    const AcDbObjectId open = AddPolyline({{0, 0}, {1, 1}}, false);
    const AcDbObjectId c2 = AddCircle(3, 3, 2);
    const AcDbObjectId p2 = AddPoint(2, 2);
    const AcDbObjectId arc = Add(new AcDbArc(AcGePoint3d(0, 0, 0), 1.0, 0.0, 1.0));

    ads_name ss = {0, 0};
    MakeSet({p2, c2, line, open, c1, pl, p1, arc}, ss);
    std::vector<AcDbObjectId> polylines, circles, points;
    SplitSelectionByType(ss, polylines, circles, points);
    acedSSFree(ss);
    EXPECT_EQ(polylines, (std::vector<AcDbObjectId>{open, pl}));
    EXPECT_EQ(circles, (std::vector<AcDbObjectId>{c2, c1}));
    EXPECT_EQ(points, (std::vector<AcDbObjectId>{p2, p1}));
}

TEST_F(AwPathSelectionTest, SortPutsTheLaterOfEqualRadiiFirst)
{
    struct Case {
        const char* name;
        std::vector<double> radii;          // in list order
        std::vector<int> expected;          // indices into radii
    };
    const std::vector<Case> cases = {
        {"distinct, ascending", {1, 2, 3}, {2, 1, 0}},
        {"distinct, descending", {3, 2, 1}, {0, 1, 2}},
        {"two equal", {2, 2}, {1, 0}},
        {"equal ones around a larger", {1, 5, 1, 1}, {1, 3, 2, 0}},
        {"equal ones in both orders of a smaller", {4, 1, 4}, {2, 0, 1}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        std::vector<AcDbObjectId> made;
        for (double r : tc.radii) made.push_back(AddCircle(0, 0, r));
        std::vector<AcDbObjectId> ids = made;
        SortCirclesByRadius(ids);
        std::vector<AcDbObjectId> expected;
        for (int i : tc.expected) expected.push_back(made[static_cast<std::size_t>(i)]);
        EXPECT_EQ(ids, expected);
    }

    // Ids that are no circles leave the list.
    const AcDbObjectId point = AddPoint(0, 0);
    const AcDbObjectId circle = AddCircle(0, 0, 1);
    std::vector<AcDbObjectId> ids = {point, circle, AcDbObjectId()};
    SortCirclesByRadius(ids);
    EXPECT_EQ(ids, (std::vector<AcDbObjectId>{circle}));
}

}  // namespace
