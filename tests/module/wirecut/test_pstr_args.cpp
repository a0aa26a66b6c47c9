// The argument walk of tzk_pstr: each position missing, of another type, as text and out of
// range, the defaults of the optional positions, and the upper-casing of the strings.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "test_pstr_support.h"
#include "wirecut/cornerpathdriver.h"

namespace {

using namespace pstrtest;

// Each table row takes a full argument list with distinctive values, changes it at one position
// and states whether the reader accepts the result. Mutated makes the edit, Build turns the items
// into a resbuf chain and ReadPStrArguments walks that chain into a CPStrParams. A row may add a
// check on the parsed fields, which runs only after the reader has accepted the list. Positions
// count from 1 as in the call, but the first item is not part of these lists, so position p sits
// at index p - 2.
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Positions 2 to 23, none at its default, so that a default that comes back shows.
std::vector<Item> AllPositions()
{
    return {Real(0.25), Real(1.5), Real(0.75), Real(0.5), Short(30), Real(0.125), Str("n"), Str("wire"),
            Str("p"),   Str("n"),  Real(7),    Short(4),  Real(2),   Real(1),     Real(0.3), Real(1.5),
            Real(0.2),  Real(40),  Real(0.75), Short(3),  Short(1),  Real(0.25)};
}

// One row of the table. A single position may need several items in `with`, because a list is
// spelled out as its opening item, contents and closing item.
struct ArgCase {
    const char* name;
    int position;             // 2 .. 24
    std::vector<Item> with;   // what stands there; empty: the list ends before it
    bool ok;
    // Left null in rows that expect a refusal and have no fields to compare; the test looks for
    // null first, since calling an empty std::function throws.
    std::function<void(const CPStrParams&)> check = nullptr;
};

// Cuts, replaces or appends, depending on the row. Position 5 with an item erases index 3 and
// inserts there; position 5 with nothing keeps indices 0 to 2, so every later position goes too.
// Position 24 gives index 22, the size of the full list, so nothing is erased and the items are
// appended.
std::vector<Item> Mutated(const ArgCase& c)
{
    std::vector<Item> items = AllPositions();
    const std::size_t at = static_cast<std::size_t>(c.position - 2);
    if (c.with.empty()) {
        items.resize(at);
        return items;
    }
    if (at < items.size()) items.erase(items.begin() + static_cast<long>(at));
    items.insert(items.begin() + static_cast<long>(std::min(at, items.size())), c.with.begin(), c.with.end());
    return items;
}

class PStrArguments : public ::testing::TestWithParam<ArgCase> {};

TEST_P(PStrArguments, ReadAsTheTableSays)
{
    const ArgCase& c = GetParam();
    resbuf* items = Build(Mutated(c));
    CPStrParams p;
    const bool ok = ReadPStrArguments(items, p);
    // The chain is freed before the assertion, because a failing ASSERT_EQ leaves the function at
    // once and would leak it. The checks therefore see the parameters after their source list is
    // gone.
    acutRelRb(items);
    ASSERT_EQ(ok, c.ok);
    if (ok && c.check) c.check(p);
}

std::vector<ArgCase> ArgCases()
{
    std::vector<ArgCase> cases;
    // Every position up to 15 must be there.
    const char* missing[] = {"Missing2",  "Missing3",  "Missing4",  "Missing5",  "Missing6",  "Missing7", "Missing8",
                             "Missing9",  "Missing10", "Missing11", "Missing12", "Missing13", "Missing14", "Missing15"};
    // Position 15 leaves 13 items, positions 2 to 14, which is one short of what the reader
    // accepts.
    for (int pos = 2; pos <= 15; ++pos) cases.push_back({missing[pos - 2], pos, {}, false});

    const auto add = [&cases](ArgCase c) { cases.push_back(std::move(c)); };
    // The item at 24 is surplus and must not cause a refusal. The lower-case strings come back in
    // capitals and the short 30 as a real.
    add({"AllGiven", 24, {Str("extra")}, true, [](const CPStrParams& p) {
             EXPECT_EQ(p.convexLimit, 0.25);
             EXPECT_EQ(p.convexRadius, 1.5);
             EXPECT_EQ(p.concaveLimit, 0.75);
             EXPECT_EQ(p.concaveRadius, 0.5);
             EXPECT_EQ(p.acuteAngle, 30.0);
             EXPECT_EQ(p.acutePush, 0.125);
             EXPECT_EQ(p.eraseSource, CString("N"));
             EXPECT_EQ(p.layer, CString("WIRE"));
             EXPECT_EQ(p.lineCornerMode, CString("P"));
             EXPECT_EQ(p.leadInJoints, CString("N"));
             EXPECT_EQ(p.arcRadiusThreshold, 7.0);
             EXPECT_EQ(p.reliefMode, 4);
             EXPECT_EQ(p.reliefSize1, 2.0);
             EXPECT_EQ(p.reliefSize2, 1.0);
             EXPECT_EQ(p.shortSideFactor, 0.3);
             EXPECT_EQ(p.tangencyTolerance, 1.5);
             EXPECT_EQ(p.reliefSize3, 0.2);
             EXPECT_EQ(p.maxThreadingDistance, 40.0);
             EXPECT_EQ(p.minEntrySide, 0.75);
             EXPECT_EQ(p.relocateCount, 3.0);
             EXPECT_EQ(p.relocateMode, 1.0);
             EXPECT_EQ(p.minEntryArcRadius, 0.25);
         }});
    // The fifteen include the call's first item, which this list leaves out: cutting at 16 keeps
    // the 14 items of positions 2 to 15.
    add({"FifteenItemsKeepTheDefaults", 16, {}, true, [](const CPStrParams& p) {
             EXPECT_EQ(p.shortSideFactor, 0.4);
             EXPECT_EQ(p.tangencyTolerance, 0.5);
             EXPECT_EQ(p.reliefSize3, 0.0);
             EXPECT_EQ(p.maxThreadingDistance, 0.0);
             EXPECT_EQ(p.minEntrySide, 0.5);
             EXPECT_EQ(p.relocateCount, 0.0);
             EXPECT_EQ(p.relocateMode, 0.0);
             EXPECT_EQ(p.minEntryArcRadius, 0.5);
         }});
    // Positions 16 to 19 are still given, so 40 survives at 19 while 20 and later fall back to
    // their defaults.
    add({"LeftOffFrom20", 20, {}, true, [](const CPStrParams& p) {
             EXPECT_EQ(p.maxThreadingDistance, 40.0);
             EXPECT_EQ(p.minEntrySide, 0.5);
             EXPECT_EQ(p.minEntryArcRadius, 0.5);
         }});

    // Positions 2-7 and 12: numbers or text read as numbers.
    add({"TextAt2", 2, {Str("2.5")}, true, [](const CPStrParams& p) { EXPECT_EQ(p.convexLimit, 2.5); }});
    // Leading blanks are skipped and reading stops at the first character that does not belong to
    // the number.
    add({"TextAt7", 7, {Str(" 0.75mm")}, true, [](const CPStrParams& p) { EXPECT_EQ(p.acutePush, 0.75); }});
    // Text without a leading number counts as 0 and is accepted, unlike an item of the wrong type.
    add({"TextThatIsNoNumberAt3", 3, {Str("abc")}, true, [](const CPStrParams& p) { EXPECT_EQ(p.convexRadius, 0.0); }});
    add({"LongAt6", 6, {Long(45)}, true, [](const CPStrParams& p) { EXPECT_EQ(p.acuteAngle, 45.0); }});
    add({"TextAt12", 12, {Str("7.5")}, true, [](const CPStrParams& p) { EXPECT_EQ(p.arcRadiusThreshold, 7.5); }});
    add({"PointAt2", 2, {Pt(1, 2)}, false});
    add({"NilAt5", 5, {Nil()}, false});
    add({"ListAt4", 4, {Lb(), Real(1), Le()}, false});
    add({"PointAt12", 12, {Pt(1, 2)}, false});
    add({"NilAt12", 12, {Nil()}, false});
    add({"InfinityAt3", 3, {Real(kInf)}, false});
    add({"NaNAt6", 6, {Real(kNaN)}, false});
    // Text that parses to a non-finite value is refused just like such a real. 1e400 belongs here
    // too, as it is beyond the range of a double.
    add({"TextNanAt4", 4, {Str("nan")}, false});
    add({"TextInfAt7", 7, {Str("-inf")}, false});
    add({"TextOverflowAt2", 2, {Str("1e400")}, false});
    add({"BeyondAMillionMillionAt3", 3, {Real(1.0000001e12)}, false});
    // The limit itself is allowed. It applies to the magnitude, so -2e12 is refused in the next
    // row.
    add({"AMillionMillionAt3", 3, {Real(1e12)}, true, [](const CPStrParams& p) { EXPECT_EQ(p.convexRadius, 1e12); }});
    add({"TextBeyondAMillionMillionAt12", 12, {Str("-2e12")}, false});

    // The strings: required at 8 and 9, ignored when of another type at 10 and 11.
    add({"ShortAt8", 8, {Short(1)}, false});
    add({"NilAt9", 9, {Nil()}, false});
    // The full list has "p" here, so "A" can only be the default and not a leftover of the given
    // value.
    add({"ShortAt10KeepsA", 10, {Short(1)}, true, [](const CPStrParams& p) { EXPECT_EQ(p.lineCornerMode, CString("A")); }});
    add({"NilAt11KeepsY", 11, {Nil()}, true, [](const CPStrParams& p) { EXPECT_EQ(p.leadInJoints, CString("Y")); }});
    // The whole word is kept, not just its first letter, and the other three strings are
    // upper-cased in the same call.
    add({"LowerCaseIsUpperCased", 8, {Str("yes")}, true, [](const CPStrParams& p) {
             EXPECT_EQ(p.eraseSource, CString("YES"));
             EXPECT_EQ(p.layer, CString("WIRE"));
             EXPECT_EQ(p.lineCornerMode, CString("P"));
             EXPECT_EQ(p.leadInJoints, CString("N"));
         }});
    add({"LayerKeepsItsOtherCharacters", 9, {Str("bylayer_straken")}, true,
         [](const CPStrParams& p) { EXPECT_EQ(p.layer, CString(kLayerFromSource)); }});

    // The relief mode.
    add({"RealModeIsTruncated", 13, {Real(4.9)}, true, [](const CPStrParams& p) { EXPECT_EQ(p.reliefMode, 4); }});
    add({"NegativeRealModeTruncatesToZero", 13, {Real(-0.9)}, true, [](const CPStrParams& p) { EXPECT_EQ(p.reliefMode, 0); }});
    // Reading stops at the decimal point, which leaves 3.
    add({"TextModeReadAsAtoi", 13, {Str("3.9")}, true, [](const CPStrParams& p) { EXPECT_EQ(p.reliefMode, 3); }});
    add({"LongMode", 13, {Long(5)}, true, [](const CPStrParams& p) { EXPECT_EQ(p.reliefMode, 5); }});
    add({"ModeAboveFiveIsNone", 13, {Short(6)}, true, [](const CPStrParams& p) { EXPECT_EQ(p.reliefMode, 0); }});
    add({"NegativeModeIsNone", 13, {Short(-1)}, true, [](const CPStrParams& p) { EXPECT_EQ(p.reliefMode, 0); }});
    // The largest 32-bit value still converts, and then becomes mode 0 for lying outside 0 to 5.
    // One more, in the next row, does not fit an int and refuses the whole call.
    add({"ModeInt32MaxIsNone", 13, {Real(2147483647.0)}, true, [](const CPStrParams& p) { EXPECT_EQ(p.reliefMode, 0); }});
    add({"RealModeBeyond32Bits", 13, {Real(2147483648.0)}, false});
    add({"RealModeBelow32Bits", 13, {Real(-2147483649.0)}, false});
    add({"TextModeBeyond32Bits", 13, {Str("99999999999")}, false});
    add({"InfiniteMode", 13, {Real(kInf)}, false});
    add({"NaNMode", 13, {Real(kNaN)}, false});
    add({"PointMode", 13, {Pt(4, 0)}, false});

    // Sizes 1 and 2: numbers only.
    add({"TextAt14", 14, {Str("2")}, false});
    add({"TextAt15", 15, {Str("1")}, false});
    add({"NilAt14", 14, {Nil()}, false});
    add({"InfinityAt15", 15, {Real(-kInf)}, false});

    // Position 16: a number or nothing.
    add({"TextAt16", 16, {Str("0.4")}, false});
    add({"PointAt16", 16, {Pt(0, 0)}, false});
    // An integer item counts as a number here; text does not, and is refused rather than replaced
    // by the default.
    add({"ShortAt16", 16, {Short(1)}, true, [](const CPStrParams& p) { EXPECT_EQ(p.shortSideFactor, 1.0); }});
    add({"NaNAt16", 16, {Real(kNaN)}, false});

    // Positions 17 to 23: another type keeps the default, an unusable number refuses the call.
    add({"TextAt17KeepsItsDefault", 17, {Str("9")}, true, [](const CPStrParams& p) {
             EXPECT_EQ(p.tangencyTolerance, 0.5);
             EXPECT_EQ(p.reliefSize3, 0.2);
         }});
    // The text is not parsed: 0.3 would show if it were. The 40 at position 19 proves the walk
    // moved on by exactly one item.
    add({"TextAt18KeepsZero", 18, {Str("0.3")}, true, [](const CPStrParams& p) {
             EXPECT_EQ(p.reliefSize3, 0.0);
             EXPECT_EQ(p.maxThreadingDistance, 40.0);
         }});
    add({"NilAt20KeepsItsDefault", 20, {Nil()}, true, [](const CPStrParams& p) { EXPECT_EQ(p.minEntrySide, 0.5); }});
    add({"PointAt23KeepsItsDefault", 23, {Pt(1, 1)}, true,
         [](const CPStrParams& p) { EXPECT_EQ(p.minEntryArcRadius, 0.5); }});
    // The walk has to skip to the closing item. Counting the pieces singly would put 8 at position
    // 18 and 9 at 19.
    add({"ListAt17CountsAsOneItem", 17, {Lb(), Real(8), Real(9), Le()}, true, [](const CPStrParams& p) {
             EXPECT_EQ(p.tangencyTolerance, 0.5);
             EXPECT_EQ(p.reliefSize3, 0.2);
             EXPECT_EQ(p.minEntryArcRadius, 0.25);
         }});
    // Skipping must track depth. Stopping at the first closing item would leave 9 to be read as
    // position 20, where 0.75 is expected.
    add({"NestedListAt19CountsAsOneItem", 19, {Lb(), Lb(), Real(8), Le(), Real(9), Le()}, true,
         [](const CPStrParams& p) {
             EXPECT_EQ(p.maxThreadingDistance, 0.0);
             EXPECT_EQ(p.minEntrySide, 0.75);
             EXPECT_EQ(p.relocateCount, 3.0);
         }});
    // A default only replaces an item of another type. A number that is not finite or is too large
    // still fails the call, even at an optional position.
    add({"InfinityAt17", 17, {Real(kInf)}, false});
    add({"NaNAt19", 19, {Real(kNaN)}, false});
    add({"BeyondAMillionMillionAt21", 21, {Real(-1e13)}, false});
    add({"InfinityAt23", 23, {Real(kInf)}, false});
    // Nothing after 23 is read.
    add({"UnusableItemsAfter23AreIgnored", 24, {Real(kNaN), Pt(1, 1), Real(kInf)}, true,
         [](const CPStrParams& p) { EXPECT_EQ(p.minEntryArcRadius, 0.25); }});
    return cases;
}

// The row's name becomes part of the test name, so names must be unique and hold only letters,
// digits or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Table, PStrArguments, ::testing::ValuesIn(ArgCases()),
                         [](const ::testing::TestParamInfo<ArgCase>& info) { return std::string(info.param.name); });

}  // namespace
