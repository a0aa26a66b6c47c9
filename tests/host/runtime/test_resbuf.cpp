// Result buffers: building lists by group code, nesting, refusals, counting and release faults;
// the planar angle helpers and wildcard matching.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "host/runtime.h"
#include "host/session.h"
#include "host/strict.h"

namespace {

// Each test runs as a leak check. SetUp resets the session first, so the count it then takes
// already includes any effect of the reset, and TearDown compares against it. A test that forgets
// acutRelRb fails here even when its own checks pass.
class ResbufTest : public ::testing::Test {
protected:
    void SetUp() override {
        cadhost::resetSession();
        before = cadhost::liveResbufCount();
    }
    void TearDown() override { EXPECT_EQ(cadhost::liveResbufCount(), before); }
    // The starting count need not be zero, so tests write what they expect as this value plus
    // their own buffers, such as before + 12.
    long before = 0;
};

// Counts by following rbnext to null, so a null list gives 0. It would not end on a list that
// loops back on itself.
int length(const resbuf* rb) {
    int n = 0;
    for (; rb; rb = rb->rbnext) ++n;
    return n;
}

// One item built from its code, checked by the kind of value it must hold.
struct CodeCase {
    int code;
    cadhost::ValueKind kind;
};

// Each code runs as its own test with its own SetUp and TearDown, so a leaked buffer is reported
// against a single code.
class BuildOneItem : public ResbufTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(BuildOneItem, HoldsTheValueOfItsKind) {
    const CodeCase c = GetParam();
    // The switch below picks the argument type from c.kind. This has to stop the test on a
    // mismatch, because a variadic call given the wrong type for its code would read garbage.
    ASSERT_EQ(cadhost::valueKind(c.code), c.kind);
    const ads_point pt = {1.5, -2.0, 3.25};
    const ads_name name = {1234, 0};
    // The zero in the middle catches a copy that goes by string length: it would stop after one
    // byte, where clen asks for three.
    const char bytes[] = {'\x01', '\0', '\xff'};
    const ads_binary bin = {3, const_cast<char*>(bytes)};
    resbuf* rb = nullptr;
    switch (c.kind) {
    // The closing 0 ends the argument list. Group code 0 therefore cannot be passed as itself, and
    // RTDXF0 stands in for it.
    case cadhost::ValueKind::String: rb = acutBuildList(c.code, "text", 0); break;
    case cadhost::ValueKind::Binary: rb = acutBuildList(c.code, &bin, 0); break;
    case cadhost::ValueKind::Point: rb = acutBuildList(c.code, pt, 0); break;
    case cadhost::ValueKind::Real: rb = acutBuildList(c.code, 2.5, 0); break;
    case cadhost::ValueKind::Short: rb = acutBuildList(c.code, 7, 0); break;
    // 100000 does not fit in 16 bits, so a value cut down to a short on the way would show up in
    // the later comparison.
    case cadhost::ValueKind::Long: rb = acutBuildList(c.code, 100000, 0); break;
    case cadhost::ValueKind::Name: rb = acutBuildList(c.code, name, 0); break;
    case cadhost::ValueKind::None: rb = acutBuildList(c.code, 0); break;
    default: FAIL() << "no such kind in the table";
    }
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->restype, c.code);
    EXPECT_EQ(rb->rbnext, nullptr);
    switch (c.kind) {
    case cadhost::ValueKind::String: EXPECT_STREQ(rb->resval.rstring, "text"); break;
    case cadhost::ValueKind::Binary:
        // ASSERT, because the memcmp below reads three bytes from the buffer.
        ASSERT_EQ(rb->resval.rbinary.clen, 3);
        // A different address shows that the bytes were copied, so the list does not depend on the
        // caller's array staying alive.
        EXPECT_NE(rb->resval.rbinary.buf, bytes);
        EXPECT_EQ(std::memcmp(rb->resval.rbinary.buf, bytes, 3), 0);
        break;
    case cadhost::ValueKind::Point:
        EXPECT_EQ(rb->resval.rpoint[0], 1.5);
        EXPECT_EQ(rb->resval.rpoint[1], -2.0);
        EXPECT_EQ(rb->resval.rpoint[2], 3.25);
        break;
    case cadhost::ValueKind::Real: EXPECT_EQ(rb->resval.rreal, 2.5); break;
    case cadhost::ValueKind::Short: EXPECT_EQ(rb->resval.rint, 7); break;
    case cadhost::ValueKind::Long: EXPECT_EQ(rb->resval.rlong, 100000); break;
    case cadhost::ValueKind::Name:
        EXPECT_EQ(rb->resval.rlname[0], 1234);
        EXPECT_EQ(rb->resval.rlname[1], 0);
        break;
    default: break;
    }
    EXPECT_EQ(acutRelRb(rb), RTNORM);
}

// Neighbouring codes matter here. 1003 and 1005 hold strings while 1004 between them is binary,
// 1070 is a short but 1071 a long, and 38 and 39 are already reals although 10 is a point.
INSTANTIATE_TEST_SUITE_P(
    GroupCodes, BuildOneItem,
    ::testing::Values(CodeCase{RTSTR, cadhost::ValueKind::String}, CodeCase{RTDXF0, cadhost::ValueKind::String},
                      CodeCase{1, cadhost::ValueKind::String}, CodeCase{8, cadhost::ValueKind::String},
                      CodeCase{100, cadhost::ValueKind::String}, CodeCase{1000, cadhost::ValueKind::String},
                      CodeCase{1001, cadhost::ValueKind::String}, CodeCase{1002, cadhost::ValueKind::String},
                      CodeCase{1003, cadhost::ValueKind::String}, CodeCase{1005, cadhost::ValueKind::String},
                      CodeCase{1004, cadhost::ValueKind::Binary}, CodeCase{310, cadhost::ValueKind::Binary},
                      CodeCase{RTPOINT, cadhost::ValueKind::Point}, CodeCase{RT3DPOINT, cadhost::ValueKind::Point},
                      CodeCase{10, cadhost::ValueKind::Point}, CodeCase{38, cadhost::ValueKind::Real},
                      CodeCase{39, cadhost::ValueKind::Real},
                      CodeCase{1010, cadhost::ValueKind::Point}, CodeCase{1013, cadhost::ValueKind::Point},
                      CodeCase{RTREAL, cadhost::ValueKind::Real}, CodeCase{RTANG, cadhost::ValueKind::Real},
                      CodeCase{40, cadhost::ValueKind::Real}, CodeCase{59, cadhost::ValueKind::Real},
                      CodeCase{1040, cadhost::ValueKind::Real}, CodeCase{1042, cadhost::ValueKind::Real},
                      CodeCase{RTSHORT, cadhost::ValueKind::Short}, CodeCase{62, cadhost::ValueKind::Short},
                      CodeCase{79, cadhost::ValueKind::Short}, CodeCase{170, cadhost::ValueKind::Short},
                      CodeCase{270, cadhost::ValueKind::Short}, CodeCase{289, cadhost::ValueKind::Short},
                      CodeCase{1070, cadhost::ValueKind::Short}, CodeCase{RTLONG, cadhost::ValueKind::Long},
                      CodeCase{90, cadhost::ValueKind::Long}, CodeCase{99, cadhost::ValueKind::Long},
                      CodeCase{1071, cadhost::ValueKind::Long}, CodeCase{-1, cadhost::ValueKind::Name},
                      CodeCase{-2, cadhost::ValueKind::Name}, CodeCase{RTENAME, cadhost::ValueKind::Name},
                      CodeCase{RTPICKS, cadhost::ValueKind::Name}, CodeCase{330, cadhost::ValueKind::Name},
                      CodeCase{RTT, cadhost::ValueKind::None}, CodeCase{RTNIL, cadhost::ValueKind::None},
                      CodeCase{-3, cadhost::ValueKind::None}));

// Several of these sit right beside valid codes: 80 follows 79, which is a short, and 1072 follows
// 1071, which is a long. RTNORM is a return status and must not pass for a value type.
TEST(ValueKindTest, CodesOutsideTheTablesAreInvalid) {
    for (int code : {RTNONE, 5099, 80, 150, 1072, 1100, 32000, -6, RTNORM})
        EXPECT_EQ(cadhost::valueKind(code), cadhost::ValueKind::Invalid) << code;
}

// Nesting is not a tree. RTLB, RTLE and RTDOTE become items of the same flat chain, and they take
// no value, so the argument after one of them is read as the next code.
TEST_F(ResbufTest, NestedListsKeepTheirOrder) {
    const ads_point p = {1, 2, 0};
    resbuf* list = acutBuildList(RTLB, RTSHORT, 1, RTLB, RTSTR, "a", RTPOINT, p, RTLE, RTLB, RTSTR, "k",
                                 RTDOTE, RTREAL, 0.5, RTLE, RTLE, 0);
    ASSERT_NE(list, nullptr);
    const std::vector<int> expected = {RTLB, RTSHORT, RTLB, RTSTR, RTPOINT, RTLE, RTLB, RTSTR,
                                       RTDOTE, RTREAL, RTLE, RTLE};
    std::vector<int> got;
    for (const resbuf* p2 = list; p2; p2 = p2->rbnext) got.push_back(p2->restype);
    EXPECT_EQ(got, expected);
    // Seven markers and five values make twelve buffers, as the markers are counted like the rest.
    EXPECT_EQ(cadhost::liveResbufCount(), before + 12);
    acutRelRb(list);
}

// -3 carries no value, so 1001 after it must be read as a code. If it were taken as a value, every
// later pair would be out of step.
TEST_F(ResbufTest, ExtendedDataListWithGroupZeroAsDxf0) {
    resbuf* list = acutBuildList(RTDXF0, "LINE", 8, "HOLES", -3, 1001, "WIRDIR", 1000, "Y", 1040, 0.25,
                                 1070, 3, 1071, 70000, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(length(list), 8);
    EXPECT_STREQ(list->rbnext->resval.rstring, "HOLES");
    // Six steps from the head reach the item with code 1070, whose value is 3.
    EXPECT_EQ(list->rbnext->rbnext->rbnext->rbnext->rbnext->rbnext->resval.rint, 3);
    acutRelRb(list);
}

// The second half of this test is in TearDown. Items ahead of the bad one, such as the string
// before 5099, must be given back when the list is refused, or the count no longer matches.
TEST_F(ResbufTest, RefusedListsAreNullAndLeaveNothingAllocated) {
    EXPECT_EQ(acutBuildList(RTSTR, "a", 5099, 1, 0), nullptr);           // unknown code
    EXPECT_EQ(acutBuildList(RTSHORT, 1, RTLE, 0), nullptr);              // closes what was not opened
    EXPECT_EQ(acutBuildList(RTLB, RTSHORT, 1, 0), nullptr);              // never closed
    EXPECT_EQ(acutBuildList(RTPOINT, static_cast<const double*>(nullptr), 0), nullptr);
    EXPECT_EQ(acutNewRb(5099), nullptr);
    // The 0 ends the list before it has an item, so the answer is null, the same as for a refusal.
    // A caller cannot tell the two apart by the result.
    EXPECT_EQ(acutBuildList(0), nullptr);                                 // an empty list
}

TEST_F(ResbufTest, NewRbIsCountedAndReleasedWithItsString) {
    resbuf* rb = acutNewRb(RTSTR);
    ASSERT_NE(rb, nullptr);
    // A fresh string buffer holds null, so there is no old text to release before acutNewString
    // writes its pointer into it.
    EXPECT_EQ(rb->resval.rstring, nullptr);
    EXPECT_EQ(cadhost::liveResbufCount(), before + 1);
    acutNewString("owned by the buffer", rb->resval.rstring);
    // Buffers linked by hand are released like those from acutBuildList: passing the head is
    // enough.
    rb->rbnext = acutNewRb(RTSHORT);
    EXPECT_EQ(cadhost::liveResbufCount(), before + 2);
    EXPECT_EQ(acutRelRb(rb), RTNORM);   // the whole list, string included (ASan checks)
    EXPECT_EQ(acutRelRb(nullptr), RTNORM);
}

// Both lists are released separately at the end. A string shared between them would be freed
// twice, hence the check that the pointers differ.
TEST_F(ResbufTest, CopyListIsDeepAndCounted) {
    resbuf* list = acutBuildList(RTSTR, "one", RTREAL, 2.0, 0);
    resbuf* copy = cadhost::copyList(list);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->resval.rstring, list->resval.rstring);
    EXPECT_STREQ(copy->resval.rstring, "one");
    EXPECT_EQ(copy->rbnext->resval.rreal, 2.0);
    // Two items in the list and two in its copy.
    EXPECT_EQ(cadhost::liveResbufCount(), before + 4);
    acutRelRb(list);
    acutRelRb(copy);
}

TEST_F(ResbufTest, ReleasingTwiceIsAStrictFaultNotACrash) {
    resbuf* a = acutBuildList(RTSHORT, 1, 0);
    resbuf* b = acutBuildList(RTSHORT, 2, 0);
    ASSERT_EQ(acutRelRb(a), RTNORM);
    // The fault counter runs on across calls, so the test measures the increase and not the total.
    const int faults = cadhost::strictFaults();
    resbuf stack{};
    stack.restype = RTSHORT;
    // The host must recognise its own buffers. Freeing this one would hand a stack address to the
    // heap.
    EXPECT_EQ(acutRelRb(&stack), RTERROR);   // never handed out by the host
    b->rbnext = b;                           // a list that loops back
    EXPECT_EQ(acutRelRb(b), RTERROR);
    EXPECT_EQ(cadhost::strictFaults(), faults + 2);
    // The refusal left b allocated. With the loop cut it is an ordinary list again, and it has to
    // be released for the count in TearDown to match.
    b->rbnext = nullptr;
    EXPECT_EQ(acutRelRb(b), RTNORM);
    // Both faults were provoked on purpose. Clearing the counter keeps them out of a later check
    // that expects none.
    cadhost::resetStrictFaults();
}

// All three functions take the pointer by reference. The update goes from 3 to 11 characters, more
// than the first string needed, and the delete sets the pointer to null so that it cannot be used
// again.
TEST(StringsTest, NewUpdateDelete) {
    char* s = nullptr;
    ASSERT_EQ(acutNewString("abc", s), RTNORM);
    EXPECT_STREQ(s, "abc");
    ASSERT_EQ(acutUpdString("longer text", s), RTNORM);
    EXPECT_STREQ(s, "longer text");
    EXPECT_EQ(acutDelString(s), RTNORM);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(acutNewString(nullptr, s), RTERROR);
}

// ---------------------------------------------------------------------------------------------
TEST(AngleTest, AngleDistanceAndPolar) {
    struct Case {
        ads_point to;
        double angle;
    };
    const ads_point origin = {1, 1, 0};
    // Angles are measured in plan and run from 0 up to a full turn. From (1, 1) to (0, 0) the
    // answer is 5π/4, not the -3π/4 that atan2 gives, and the z of 5 has no effect. Points that
    // coincide in plan give 0.
    const Case cases[] = {{{2, 1, 0}, 0.0},
                          {{1, 2, 0}, std::numbers::pi / 2},
                          {{0, 1, 0}, std::numbers::pi},
                          {{1, 0, 0}, 3 * std::numbers::pi / 2},
                          {{0, 0, 5}, 5 * std::numbers::pi / 4},
                          {{1, 1, 9}, 0.0}};
    for (const Case& c : cases) EXPECT_NEAR(acutAngle(origin, c.to), c.angle, 1e-15) << c.to[0] << "," << c.to[1];
    const ads_point a = {0, 0, 0}, b = {3, 4, 12};
    // Unlike the angle, the distance includes z: 9 + 16 + 144 = 169, whose root is 13. In plan it
    // would be 5.
    EXPECT_DOUBLE_EQ(acutDistance(a, b), 13.0);
    ads_point out;
    const ads_point base = {1, 2, 7};
    acutPolar(base, std::numbers::pi / 2, 3.0, out);
    EXPECT_NEAR(out[0], 1.0, 1e-15);
    EXPECT_NEAR(out[1], 5.0, 1e-15);
    // z is carried over from the base point unchanged, so it can be compared exactly.
    EXPECT_EQ(out[2], 7.0);
    // Base and result are the same array, so the base has to be read before its coordinates are
    // overwritten.
    acutPolar(out, 0.0, 1.0, out);   // in place
    EXPECT_NEAR(out[0], 2.0, 1e-15);
}

TEST(WcMatchTest, Patterns) {
    struct Case {
        const char* text;
        const char* pattern;
        bool ignoreCase;
        bool match;
    };
    // The rows show the rules one at a time: a comma separates alternatives, @ stands for a
    // letter, # for a digit, a dot for a character that is neither, and a leading ~ negates. A
    // backquote makes the next character literal. A star may match nothing, but an empty pattern
    // does not match "abc".
    const Case cases[] = {
        {"LINE", "LINE", false, true},       {"LINE", "line", false, false},
        {"LINE", "line", true, true},        {"LWPOLYLINE", "*POLYLINE", false, true},
        {"POLYLINE", "*POLYLINE", false, true}, {"LINE", "ARC,LINE", false, true},
        {"CIRCLE", "ARC,LINE", false, false}, {"A1", "@#", false, true},
        {"AB", "@#", false, false},          {"A-B", "A.B", false, true},
        {"AXB", "A.B", false, false},        {"CAT", "C?T", false, true},
        {"CT", "C?T", false, false},         {"HOLES", "~HOLES", false, false},
        {"TEXT", "~HOLES", false, true},     {"B", "[ABC]", false, true},
        {"D", "[ABC]", false, false},        {"D", "[~ABC]", false, true},
        {"m", "[a-z]", false, true},         {"*", "`*", false, true},
        {"X", "`*", false, false},           {"A,B", "A`,B", false, true},
        {"", "*", false, true},              {"abc", "", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cadhost::wcMatch(c.text, c.pattern, c.ignoreCase), c.match) << c.text << " ~ " << c.pattern;
    // The answer is a status, not a bool. Both values are nonzero, so it has to be compared with
    // RTNORM.
    EXPECT_EQ(acutWcMatch("LINE", "L*"), RTNORM);
    EXPECT_EQ(acutWcMatch("ARC", "L*"), RTERROR);
}

// ---------------------------------------------------------------------------------------------
TEST(PrintTest, PrintfGoesToStdoutAndTheTranscript) {
    // Taking the transcript empties it, so text printed by earlier tests does not end up in the
    // comparison below.
    cadhost::takePrinted();
    testing::internal::CaptureStdout();
    // The result is the number of characters written, with the newline counted: "\nn = 42" has 7.
    EXPECT_EQ(acutPrintf("\n%s = %d", "n", 42), 7);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nn = 42");
    EXPECT_EQ(cadhost::takePrinted(), "\nn = 42");
    EXPECT_EQ(cadhost::takePrinted(), "");
}

TEST(AbortDeathTest, PrintsTheMessageAndEndsTheProcess) {
    // The statement runs in a child process, so the abort does not end the test run. The expected
    // text is a regular expression, which is why the brackets are escaped.
    EXPECT_DEATH(acrx_abort("Failed %s", "AcDbObject::close()"), "Failed AcDbObject::close\\(\\)");
}

}  // namespace
