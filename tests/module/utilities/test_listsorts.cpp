// The three list sorts, fed arguments as the console hands them over and read back as the console
// prints them: tie orders of the exchange sorts, the argument forms, the merging of bill rows, the
// column-count box and the rows that are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "host/runtime.h"
#include "host/session.h"
#include "lisp/convert.h"
#include "lisp/printer.h"
#include "lisp/reader.h"
#include "utilities/listsorts.h"
#include "utilities/listsorts_internal.h"

namespace {

using Sort = void (*)(const resbuf*, resbuf*&);

struct SortCase {
    const char* name;
    const char* args;       // the arguments as AutoLISP text
    const char* expected;   // the answer as the console prints it
    const char* printed = "";
};

void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name << ": " << c.args; }

class ListSortTest : public kvtest::DrawingTest {
protected:
    // Runs one sort and answers its result as the console prints it; the result is released.
    std::string Run(Sort sort, const std::string& args)
    {
        resbuf* list = cadhost::lisp::toResbufList(cadhost::lisp::readAll(args));
        resbuf* result = nullptr;
        sort(list, result);
        const std::string text = cadhost::lisp::prin1Form(cadhost::lisp::resultValue(result));
        if (result) acutRelRb(result);
        if (list) acutRelRb(list);
        return text;
    }
};

class ListSortStrTest : public ListSortTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(ListSortStrTest, OrdersByValue)
{
    const SortCase& c = GetParam();
    EXPECT_EQ(Run(LispSortStr, c.args), c.expected);
    EXPECT_EQ(cadhost::takePrinted(), c.printed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListSortStrTest,
    ::testing::Values(
        SortCase{"EqualValueDroppedWithoutFlag", R"(("10" "9.5" "010"))", R"(("9.5" "10"))"},
        SortCase{"FlagZeroDrops", R"(("10" "9.5" "010") 0)", R"(("9.5" "10"))"},
        SortCase{"FlagOneKeepsAll", R"(("10" "9.5" "010") 1)", R"(("9.5" "10" "010"))"},
        // The exchange sort swaps 10 and 5, which carries 10 past its equal 10.0.
        SortCase{"TiesNotInArrivalOrder", R"(("10" "10.0" "5") 1)", R"(("5" "10.0" "10"))"},
        // atof: text with no number is 0; of 0 and 0 the second is dropped.
        SortCase{"NonNumericIsZero", R"(("abc" "3" "-1" "x"))", R"(("-1" "abc" "3"))"},
        SortCase{"FirstOfEqualTextsStays", R"(("1e1" "10"))", R"("1e1")"},
        SortCase{"FlagAsString", R"(("2" "2") "1")", R"(("2" "2"))"},
        SortCase{"FlagStringZero", R"(("2" "2") "0")", R"("2")"},
        SortCase{"LastFlagWins", R"(("2" "2") 1 "0")", R"("2")"},
        SortCase{"FlagBeyondIntStillNonZero", R"(("2" "2") "99999999999")", R"(("2" "2"))"},
        SortCase{"StringsBeforeTheListCount", R"("7" ("5" "6"))", R"(("5" "6" "7"))"},
        // No list end: every string is an item and no flag is read.
        SortCase{"LooseStrings", R"("b" "a" "1")", R"(("b" "1"))"},
        SortCase{"OtherTypesSkipped", R"(("3" 2 nil 1.5 "1"))", R"(("1" "3"))"},
        SortCase{"InfinityLast", R"(("inf" "1"))", R"(("1" "inf"))"},
        // NaN is unequal to everything and never greater: nothing moves, nothing is dropped.
        SortCase{"NanStaysPut", R"(("nan" "1" "nan"))", R"(("nan" "1" "nan"))"},
        SortCase{"NoStrings", "(1 2)", "nil"}, SortCase{"Nil", "nil", "nil"},
        SortCase{"NoArguments", "", "nil"}),
    [](const auto& info) { return std::string(info.param.name); });

class ListSortPointTest : public ListSortTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(ListSortPointTest, OrdersByDistanceFromTheFirst)
{
    const SortCase& c = GetParam();
    EXPECT_EQ(Run(LispSortPoint, c.args), c.expected);
    EXPECT_EQ(cadhost::takePrinted(), c.printed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListSortPointTest,
    ::testing::Values(
        SortCase{"OneByOne", "(0 0) (3 4) (1 0)", "((0.0 0.0) (1.0 0.0) (3.0 4.0))"},
        SortCase{"AsOneList", "((0 0) (3 4) (1 0))", "((0.0 0.0) (1.0 0.0) (3.0 4.0))"},
        SortCase{"FirstRepeatedLaterOnce", "((2 2) (5 2) (2 2) (3 2))", "((2.0 2.0) (3.0 2.0) (5.0 2.0))"},
        // (1 0) is swapped with (2 0) past its tie (0 2): equal distances come out reversed.
        SortCase{"TiesReversed", "((0 0) (2 0) (0 2) (1 0))", "((0.0 0.0) (1.0 0.0) (0.0 2.0) (2.0 0.0))"},
        SortCase{"TiesBehindALargerOneKept", "((0 0) (5 0) (1 0) (0 1))", "((0.0 0.0) (1.0 0.0) (0.0 1.0) (5.0 0.0))"},
        SortCase{"EqualWithinTolerance", "((0 0) (1 0) (1.000000000001 0))", "((0.0 0.0) (1.0 0.0))"},
        SortCase{"ThreeDAndOthersSkipped", R"((0 0) (1 1 1) "a" 5 (2 0))", "((0.0 0.0) (2.0 0.0))"},
        SortCase{"OnePoint", "(3 4)", "(3.0 4.0)"}, SortCase{"OnlyThreeD", "(3 4 5)", "nil"},
        SortCase{"NoArguments", "", "nil"}),
    [](const auto& info) { return std::string(info.param.name); });

constexpr const char* kParamError = "\nParam(ads_name) error!";
constexpr const char* kColumnBox = "[the list str's number isn't  EQ.]\n<OK> OK\n";

class ListSortBomTest : public ListSortTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(ListSortBomTest, SortsAndMergesRows)
{
    const SortCase& c = GetParam();
    EXPECT_EQ(Run(LispSortBom, c.args), c.expected);
    EXPECT_EQ(cadhost::takePrinted(), c.printed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListSortBomTest,
    ::testing::Values(
        SortCase{"ByKey1", R"(((2.0 1.0 "a") (1.0 5.0 "x")))", R"(((1.0 5.0 "x" 1) (2.0 1.0 "a" 1)))"},
        SortCase{"MergedKeepsFirstCase", R"(((2.0 1.0 "a") (2.0 1.0 "A")))", R"((2.0 1.0 "a" 2))"},
        SortCase{"InsertedBeforeFirstGreater", R"(((3.0 0.0 "c") (1.0 0.0 "a") (2.0 0.0 "b") (1.0 0.0 "A")))",
                 R"(((1.0 0.0 "a" 2) (2.0 0.0 "b" 1) (3.0 0.0 "c" 1)))"},
        SortCase{"ByKey2BeforeColumnCount", R"(((1.0 2.0 "b" "c") (1.0 1.0 "a")))",
                 R"(((1.0 1.0 "a" 1) (1.0 2.0 "b" "c" 1)))"},
        // Upper-cased before the byte compare: b before C (raw bytes would put C first).
        SortCase{"ColumnsCompareUpperCased", R"(((1.0 1.0 "C") (1.0 1.0 "b")))", R"(((1.0 1.0 "b" 1) (1.0 1.0 "C" 1)))"},
        SortCase{"LaterColumnDecides", R"(((1.0 1.0 "a" "y") (1.0 1.0 "A" "x")))",
                 R"(((1.0 1.0 "A" "x" 1) (1.0 1.0 "a" "y" 1)))"},
        // Unsigned bytes: the UTF-8 lead byte of é sorts after z.
        SortCase{"BytesUnsigned", R"(((0.0 0.0 "é") (0.0 0.0 "z")))", R"(((0.0 0.0 "z" 1) (0.0 0.0 "é" 1)))"},
        SortCase{"IntegerKeysAreNumbers", R"(((2 1 "b") (1 1 "a") (1.0 1.0 "A")))",
                 R"(((1.0 1.0 "a" 2) (2.0 1.0 "b" 1)))"},
        // Two numbers and no column arrive as a point.
        SortCase{"RowsWithoutColumns", "((1.0 2.0) (0 2) (1 2))", "((0.0 2.0 1) (1.0 2.0 2))"},
        SortCase{"OneRow", R"(((1.0 2.0 "a" "b")))", R"((1.0 2.0 "a" "b" 1))"},
        SortCase{"ColumnCountDiffers", R"(((1.0 1.0 "a") (1.0 1.0 "a" "b")))", "nil",
                 kColumnBox},
        SortCase{"ColumnCountEndsEverything", R"(((0.0 0.0 "x") (1.0 1.0 "a") (1.0 1.0 "a" "b") (5.0 0.0)))", "nil",
                 kColumnBox},
        SortCase{"NotAList", R"("a")", "nil", kParamError}, SortCase{"NilArgument", "nil", "nil", kParamError},
        SortCase{"NoArguments", "", "nil", kParamError},
        SortCase{"KeyNotANumber", R"((("P2" 2) ("P1" 1)))", "nil", kParamError},
        SortCase{"SecondKeyText", R"(((1.0 "a" "b")))", "nil", kParamError},
        SortCase{"OneItemRow", R"(((1.0) (2.0 1.0 "a")))", "nil", kParamError},
        SortCase{"ThirdNumber", "((1.0 2.0 3.0))", "nil", kParamError},
        SortCase{"ColumnNotText", R"(((1.0 2.0 "a" 3)))", "nil", kParamError},
        SortCase{"NestedColumn", R"(((1.0 2.0 ("a"))))", "nil", kParamError},
        SortCase{"RowNotAList", R"((1.0 2.0 "a"))", "nil", kParamError},
        SortCase{"DottedRow", R"(((1.0 2.0 . "a")))", "nil", kParamError}),
    [](const auto& info) { return std::string(info.param.name); });

// A double-byte code page keeps the byte after a lead byte: 0x81 'a' and 0x81 'A' differ in 932,
// where the Latin page upper-cases the 'a' and merges them.
TEST_F(ListSortTest, BomColumnsFollowTheCodePage)
{
    const CBomRow lower{0.0, 0.0, {"\x81" "a"}};
    const CBomRow upper{0.0, 0.0, {"\x81" "A"}};
    EXPECT_EQ(CompareBomRows(lower, upper), 0);
    std::string error;
    ASSERT_TRUE(cadhost::setSystemVariableFromText("SYSCODEPAGE", "ANSI_932", error)) << error;
    EXPECT_EQ(CompareBomRows(lower, upper), 1);
    EXPECT_EQ(CompareBomRows(upper, lower), -1);
    EXPECT_TRUE(cadhost::setSystemVariableFromText("SYSCODEPAGE", "ANSI_1252", error)) << error;
}

}  // namespace
