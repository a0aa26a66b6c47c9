// Reader and printer of the console's AutoLISP: what a script writes reads into the right value
// and prints back in AutoLISP's print form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lisp/printer.h"
#include "lisp/reader.h"

using namespace cadhost::lisp;

namespace {

// A wrong count is recorded as a non-fatal failure and the test runs on, so the result may be null
// for empty text or the first of several values; callers that dereference it check it first.
ValuePtr readOne(std::string_view text) {
    auto all = readAll(text);
    EXPECT_EQ(all.size(), 1u) << text;
    return all.empty() ? nullptr : all.front();
}

// Both texts are plain C strings, so a row ends at its first NUL; input with NUL bytes needs a
// string_view instead.
struct RoundTrip {
    const char* source;
    const char* printed;
};

class ReadAndPrint : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(ReadAndPrint, PrintsAutoLispForm) {
    const auto& c = GetParam();
    EXPECT_EQ(prin1Form(readOne(c.source)), c.printed) << c.source;
}

// Symbols come back in upper case, and a token that is not wholly a number, such as 1+ or a lone
// minus, stays a symbol. Octal 101 is 65, the letter A, so escapes are resolved on reading and
// only those still needed are printed. A dotted tail that is itself a list merges: (1 . (2 3)) is
// (1 2 3).
INSTANTIATE_TEST_SUITE_P(
    Table, ReadAndPrint,
    ::testing::Values(
        RoundTrip{"42", "42"}, RoundTrip{"-7", "-7"}, RoundTrip{"+5", "5"},
        RoundTrip{"2147483647", "2147483647"},
        // Wider than 32 bits: a real, as AutoLISP reads it.
        RoundTrip{"2147483648", "2147483648.0"}, RoundTrip{"-2147483649", "-2147483649.0"},
        RoundTrip{"2.0", "2.0"}, RoundTrip{"2.", "2.0"}, RoundTrip{".5", "0.5"},
        RoundTrip{"-.25", "-0.25"}, RoundTrip{"0.1", "0.1"}, RoundTrip{"1e3", "1000.0"},
        RoundTrip{"1e20", "1.0e+20"}, RoundTrip{"1.5e-7", "1.5e-07"},
        RoundTrip{"0.30000000000000004", "0.30000000000000004"},
        RoundTrip{"3.141592653589793", "3.141592653589793"},
        RoundTrip{"\"a\\\"b\\\\c\\nd\"", "\"a\\\"b\\\\c\\nd\""},
        RoundTrip{"\"tab\\there\"", "\"tab\\there\""},
        RoundTrip{"\"\\101\\102\"", "\"AB\""},
        RoundTrip{"\"\\x\"", "\"x\""},
        RoundTrip{"foo", "FOO"}, RoundTrip{"Tzk_Wpath", "TZK_WPATH"},
        RoundTrip{"nil", "nil"}, RoundTrip{"NIL", "nil"}, RoundTrip{"t", "T"},
        RoundTrip{"()", "nil"},
        RoundTrip{"(1 2.5 \"x\")", "(1 2.5 \"x\")"},
        RoundTrip{"(0 . \"LINE\")", "(0 . \"LINE\")"},
        RoundTrip{"(1 2 . 3)", "(1 2 . 3)"},
        RoundTrip{"(1 . (2 3))", "(1 2 3)"},
        RoundTrip{"((8 . \"HOLES\") (10 1.0 2.0 0.0))", "((8 . \"HOLES\") (10 1.0 2.0 0.0))"},
        RoundTrip{"'x", "(QUOTE X)"},
        RoundTrip{"'(a . b)", "(QUOTE (A . B))"},
        RoundTrip{"(a ; comment (not read\n b)", "(A B)"},
        RoundTrip{"(a ;| block\n comment |; b)", "(A B)"},
        RoundTrip{"1+", "1+"}, RoundTrip{"a.b", "A.B"}, RoundTrip{"-", "-"}));

TEST(PrintReal, ShortestFormReadsBackExactly) {
    // The samples include the smallest subnormal and the largest finite double, where a lost digit
    // would read back as another value.
    const double samples[] = {0.1, 1.0 / 3.0, 2.0 / 3.0, 1e-300, 5e-324, 1.7976931348623157e308,
                              123456.789, -0.0, 100.0, 1e15, 1e16, 6.02214076e23, 2.5e-5};
    for (double d : samples) {
        std::string text = formatReal(d);
        // The point keeps the type: 100.0 printed as 100 would read back as an integer.
        EXPECT_NE(text.find('.'), std::string::npos) << text;
        ValuePtr back = readOne(text);
        ASSERT_TRUE(back != nullptr && back->type == Type::Real) << text;
        // Negative zero compares equal to zero, so the value check alone would miss a lost sign.
        EXPECT_EQ(std::signbit(back->real), std::signbit(d)) << text;
        EXPECT_EQ(back->real, d) << text;
    }
    EXPECT_EQ(formatReal(-0.0), "-0.0");
    EXPECT_EQ(formatReal(std::numeric_limits<double>::infinity()), "1.#INF");
    EXPECT_EQ(formatReal(-std::numeric_limits<double>::infinity()), "-1.#INF");
}

TEST(PrintString, ControlCharactersEscapedAndReadBack) {
    // The literal is split after the hex escapes because c and d are hex digits and would
    // otherwise be taken into the escape.
    std::string raw = "q\"b\\n\nr\rt\te\x1b" "c\x01" "d";
    std::string printed = quoteString(raw);
    // Escape prints as \e, and character 1, which has no letter of its own, as three octal digits.
    EXPECT_EQ(printed, "\"q\\\"b\\\\n\\nr\\rt\\te\\ec\\001d\"");
    ValuePtr back = readOne(printed);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->text, raw);
}

TEST(Princ, WritesStringsRawAndNullSymbolAsNothing) {
    EXPECT_EQ(princForm(makeString("a\"b\n")), "a\"b\n");
    EXPECT_EQ(princForm(makeList({makeString("x"), makeInt(1)})), "(x 1)");
    EXPECT_EQ(princForm(nullSymbol()), "");
    EXPECT_EQ(prin1Form(nullSymbol()), "");
}

TEST(PrintNames, EntitiesAndSelectionSetsUseTheFormatter) {
    // Each override uses a different half of the name, so 7 from e and 9 from s show which
    // formatter method was called and with which array.
    struct Names : NameFormatter {
        std::string entity(const std::int64_t n[2]) const override { return "H" + std::to_string(n[0]); }
        std::string selectionSet(const std::int64_t n[2]) const override { return "S" + std::to_string(n[1]); }
    } names;
    const std::int64_t e[2] = {7, 0}, s[2] = {1, 9};
    // The entity sits in a dotted tail, so the formatter has to be passed down into nested values.
    ValuePtr pair = cons(makeInt(-1), makeEname(e));
    EXPECT_EQ(prin1Form(pair, &names), "(-1 . <Entity name: H7>)");
    EXPECT_EQ(prin1Form(makePicks(s), &names), "<Selection set: S9>");
}

struct Malformed {
    const char* source;
    const char* message;
    // Counted from 1.
    int line;
};

class ReadErrors : public ::testing::TestWithParam<Malformed> {};

// Good expressions before the fault are read and dropped; the loop ends by the throw, and reaching
// the end of the text is a failure.
TEST_P(ReadErrors, ReportMessageAndLine) {
    const auto& c = GetParam();
    Reader reader(c.source);
    try {
        while (reader.more()) reader.read();
        FAIL() << "no error for " << c.source;
    } catch (const ReadError& e) {
        EXPECT_STREQ(e.what(), c.message);
        EXPECT_EQ(e.line, c.line);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadErrors,
    ::testing::Values(Malformed{"(a b", "malformed list on input", 1},
                      Malformed{"1\n(a\n (b c)", "malformed list on input", 2},
                      Malformed{"\"abc", "malformed string on input", 1},
                      Malformed{"x\n\n)", "extra right paren on input", 3},
                      Malformed{"(. a)", "invalid dotted pair", 1},
                      Malformed{"(a . b c)", "invalid dotted pair", 1}));

TEST(Reader, GoesOnAfterAnExtraRightParen) {
    Reader reader("(a) ) (b)");
    ASSERT_TRUE(reader.more());
    EXPECT_EQ(prin1Form(reader.read()), "(A)");
    // The throwing read also consumes the stray paren; otherwise the next read would meet it again
    // and never get to (b).
    EXPECT_THROW(reader.read(), ReadError);
    ASSERT_TRUE(reader.more());
    EXPECT_EQ(prin1Form(reader.read()), "(B)");
    // The source text is kept as written, in lower case and without the blank before it, unlike
    // the printed form.
    EXPECT_EQ(reader.lastText(), "(b)");
    EXPECT_FALSE(reader.more());
}

TEST(Values, LongListsAreDroppedWithoutDeepRecursion) {
    ValuePtr list;
    // The empty pointer serves as the end of the list, and each cell goes in front of the last.
    for (int i = 0; i < 100000; ++i) list = cons(makeInt(i), list);
    EXPECT_EQ(listItems(list).size(), 100000u);
    // This drops the head's owner. If each cell released the next one recursively, 100000 nested
    // calls could exhaust the stack.
    list.reset();
}

TEST(Values, EqualityComparesNumbersByValueAndListsByItem) {
    EXPECT_TRUE(valuesEqual(makeInt(1), makeReal(1.0)));
    EXPECT_FALSE(valuesEqual(makeString("a"), makeSymbol("a")));
    EXPECT_TRUE(valuesEqual(readOne("(1 (2 . \"x\"))"), readOne("(1.0 (2 . \"x\"))")));
    EXPECT_FALSE(valuesEqual(readOne("(1 2)"), readOne("(1 2 3)")));
    // A dotted tail of 2 differs from a tail that is the list (2).
    EXPECT_FALSE(valuesEqual(readOne("(1 . 2)"), readOne("(1 2)")));
}

}  // namespace

namespace {

// A NUL byte separates like a blank, in a list, between expressions and at the end of the text.
TEST(ReaderNul, SeparatesLikeABlank) {
    using namespace std::string_view_literals;
    // The sv suffix keeps the length, so the text goes past the NUL instead of stopping at "(a".
    EXPECT_EQ(prin1Form(readOne("(a\0b)"sv)), "(A B)");
    // The blank before 2 also ends the octal escape; \02 would be a single character.
    const auto all = readAll("1\0\0 2\0"sv);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(prin1Form(all[1]), "2");
    EXPECT_TRUE(readAll("\0"sv).empty());
}

}  // namespace
