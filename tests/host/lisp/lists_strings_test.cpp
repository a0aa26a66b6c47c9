// The console's list and string functions: AutoLISP's results on proper and dotted lists, empty
// and short strings, number conversions at their limits, rtos rounding and wcmatch patterns.
#include <gtest/gtest.h>

#include "console_fixture.h"

#include <functional>
#include <string>


using namespace cadhost::lisp;
using kvtest::Evaluates;
using kvtest::LispCase;

namespace {

using ListStringBuiltins = kvtest::ConsoleTest;

// Symbols print in upper case, so a quoted x comes back as X. The letters between c and r apply
// from the right: (caddr '(1 2 . 3)) takes two cdrs to reach 3, then car refuses it and the
// message names 3, not the whole list. Nil is exempt, so short lists give nil. length, reverse and
// last need a proper list and name the whole argument, while assoc and member accept a dotted
// tail. assoc also passes over items that are not pairs. append copies its first list but shares
// the last one, which the eq case on tl proves; hd must stay unchanged.
INSTANTIATE_TEST_SUITE_P(
    Lists, Evaluates,
    ::testing::Values(
        LispCase{"(caar '((1 2) 3))", "1"}, LispCase{"(cdar '((1 2) 3))", "(2)"}, LispCase{"(cddr '(1 2 3))", "(3)"},
        LispCase{"(caddr '(1 2 3))", "3"}, LispCase{"(cadddr '(1 2 3 4))", "4"}, LispCase{"(cddddr '(1 2 3 4 5))", "(5)"},
        LispCase{"(caadr '(1 (2 3)))", "2"}, LispCase{"(cadar '((1 2)))", "2"}, LispCase{"(caaaar '((((x)))))", "X"},
        LispCase{"(cdddr '(1 2))", "nil"}, LispCase{"(cddar nil)", "nil"}, LispCase{"(cadr nil)", "nil"},
        LispCase{"(cddr '(1 2 . 3))", "3"}, LispCase{"(cdr '(1 . 2))", "2"},
        LispCase{"(cadr '(1 . 2))", "; error: bad argument type: consp: 2"},
        LispCase{"(caar '(1))", "; error: bad argument type: consp: 1"},
        LispCase{"(caddr '(1 2 . 3))", "; error: bad argument type: consp: 3"},
        LispCase{"(cdar \"s\")", "; error: bad argument type: consp: \"s\""},
        LispCase{"(cadr)", "; error: too few arguments"}, LispCase{"(cddr '(1) '(2))", "; error: too many arguments"},
        LispCase{"(nth 1 '(1 . 2))", "nil"}, LispCase{"(nth 0 '(1 . 2))", "1"},
        LispCase{"(nth 0 5)", "; error: bad argument type: consp: 5"},
        LispCase{"(nth nil '(1))", "; error: bad argument type: fixnump: nil"},
        LispCase{"(length '(1 2 . 3))", "; error: bad argument type: listp: (1 2 . 3)"},
        LispCase{"(length 5)", "; error: bad argument type: listp: 5"},
        LispCase{"(listp nil)", "T"}, LispCase{"(listp '(1 . 2))", "T"}, LispCase{"(listp 1)", "nil"}, LispCase{"(listp \"a\")", "nil"},
        LispCase{"(append)", "nil"}, LispCase{"(append nil nil)", "nil"}, LispCase{"(append '(1))", "(1)"},
        LispCase{"(append '(1 2) '(3) nil '(4 5))", "(1 2 3 4 5)"},
        LispCase{"(append '((1 . 2)) '((3 . 4)))", "((1 . 2) (3 . 4))"},
        LispCase{"(setq tl '(3 4)) (eq (cddr (append '(1 2) tl)) tl)", "T"},
        LispCase{"(setq hd '(1 2)) (append hd '(3)) hd", "(1 2)"},
        LispCase{"(append '(1) 2)", "; error: bad argument type: listp: 2"},
        LispCase{"(append 1 '(2))", "; error: bad argument type: listp: 1"},
        LispCase{"(append '(1 . 2) '(3))", "; error: bad argument type: listp: (1 . 2)"},
        LispCase{"(reverse '(1 (2 3) 4))", "(4 (2 3) 1)"}, LispCase{"(reverse nil)", "nil"}, LispCase{"(reverse '(1))", "(1)"},
        LispCase{"(reverse '(1 . 2))", "; error: bad argument type: listp: (1 . 2)"},
        LispCase{"(reverse 1)", "; error: bad argument type: listp: 1"}, LispCase{"(reverse)", "; error: too few arguments"},
        LispCase{"(assoc 8 '((0 . \"LINE\") (8 . \"0\")))", "(8 . \"0\")"}, LispCase{"(assoc 62 '((0 . \"LINE\")))", "nil"},
        LispCase{"(assoc 1.0 '((1 . \"a\")))", "(1 . \"a\")"}, LispCase{"(assoc \"b\" '((\"a\" . 1) (\"b\" . 2)))", "(\"b\" . 2)"},
        LispCase{"(assoc '(1 2) '(((1 2) . x)))", "((1 2) . X)"}, LispCase{"(assoc 10 '((10 1.0 2.0) (10 3.0 4.0)))", "(10 1.0 2.0)"},
        LispCase{"(assoc 1 '(1 (1 . 2)))", "(1 . 2)"}, LispCase{"(assoc nil '((nil . 1)))", "(nil . 1)"},
        LispCase{"(assoc 1 nil)", "nil"}, LispCase{"(assoc 3 '((1 . 2) . 3))", "nil"},
        LispCase{"(assoc 1 5)", "; error: bad argument type: listp: 5"}, LispCase{"(assoc 1)", "; error: too few arguments"},
        LispCase{"(member 2 '(1 2 3))", "(2 3)"}, LispCase{"(member 4 '(1 2))", "nil"}, LispCase{"(member '(1) '(a (1) b))", "((1) B)"},
        LispCase{"(member 2.0 '(1 2))", "(2)"}, LispCase{"(member \"b\" '(\"a\" \"b\"))", "(\"b\")"},
        LispCase{"(member 2 '(1 2 . 3))", "(2 . 3)"}, LispCase{"(member nil '(1 nil 2))", "(nil 2)"},
        LispCase{"(member 1 3)", "; error: bad argument type: listp: 3"},
        LispCase{"(member 1 '(1) 2)", "; error: too many arguments"},
        LispCase{"(last '(1 2 3))", "3"}, LispCase{"(last '(1 (2 3)))", "(2 3)"}, LispCase{"(last nil)", "nil"},
        LispCase{"(last '(1 . 2))", "; error: bad argument type: listp: (1 . 2)"},
        LispCase{"(last 1)", "; error: bad argument type: listp: 1"},
        // subst replaces the list's own items, not those of the lists inside it.
        LispCase{"(subst 'qq 'b '(a b (c d) b))", "(A QQ (C D) QQ)"}, LispCase{"(subst 'qq '(c d) '(a b (c d) b))", "(A B QQ B)"},
        LispCase{"(subst 'qq 'z '(a b))", "(A B)"}, LispCase{"(subst 1 2 '(1 . 2))", "(1 . 2)"}, LispCase{"(subst 9 1 nil)", "nil"},
        LispCase{"(subst 2 1.0 '(1 1.5))", "(2 1.5)"},
        LispCase{"(subst '(8 . \"NEW\") '(8 . \"0\") '((0 . \"LINE\") (8 . \"0\")))", "((0 . \"LINE\") (8 . \"NEW\"))"},
        LispCase{"(subst 1 2 3)", "; error: bad argument type: listp: 3"}, LispCase{"(subst 1 2)", "; error: too few arguments"}));

// The sources are escaped twice, once for C++ and once for Lisp, and string results print with
// quotes and escapes. substr counts from 1, and the case with two 2147483647 arguments catches a
// 32-bit overflow in start plus length. atoi clamps at the integer limits where arithmetic wraps.
// atof takes the longest numeric prefix, so 1e gives 1.0, but distof answers nil for 1.5x. chr
// keeps the low byte: 321 - 256 and -191 + 256 are both 65. rtos gives 1.00 for 1.005 because the
// nearest double lies just below it, and it writes at most 15 places.
INSTANTIATE_TEST_SUITE_P(
    Strings, Evaluates,
    ::testing::Values(
        LispCase{"(strcat)", "\"\""}, LispCase{"(strcat \"a\" \"\" \"bc\")", "\"abc\""}, LispCase{"(strcat \"x\\n\" \"y\")", "\"x\\ny\""},
        LispCase{"(strcat \"a\" 1)", "; error: bad argument type: stringp: 1"},
        LispCase{"(strcat nil)", "; error: bad argument type: stringp: nil"},
        LispCase{"(strlen)", "0"}, LispCase{"(strlen \"\")", "0"}, LispCase{"(strlen \"abc\" \"de\")", "5"},
        LispCase{"(strlen 5)", "; error: bad argument type: stringp: 5"},
        LispCase{"(substr \"HELLO\" 2 3)", "\"ELL\""}, LispCase{"(substr \"HELLO\" 2)", "\"ELLO\""},
        LispCase{"(substr \"HELLO\" 1 0)", "\"\""}, LispCase{"(substr \"HELLO\" 5)", "\"O\""}, LispCase{"(substr \"HELLO\" 6)", "\"\""},
        LispCase{"(substr \"HELLO\" 3 100)", "\"LLO\""}, LispCase{"(substr \"\" 1)", "\"\""},
        LispCase{"(substr \"HELLO\" 2147483647 2147483647)", "\"\""}, LispCase{"(substr \"HELLO\" 2 nil)", "\"ELLO\""},
        LispCase{"(substr \"HELLO\" 0)", "; error: bad argument value: positive: 0"},
        LispCase{"(substr \"HELLO\" -2147483648)", "; error: bad argument value: positive: -2147483648"},
        LispCase{"(substr \"HELLO\" 1 -1)", "; error: bad argument value: non-negative: -1"},
        LispCase{"(substr \"HELLO\" 1.0)", "; error: bad argument type: fixnump: 1.0"},
        LispCase{"(substr 5 1)", "; error: bad argument type: stringp: 5"},
        LispCase{"(substr \"HELLO\")", "; error: too few arguments"},
        LispCase{"(strcase \"aBc1\")", "\"ABC1\""}, LispCase{"(strcase \"aBc1\" t)", "\"abc1\""}, LispCase{"(strcase \"x\" nil)", "\"X\""},
        LispCase{"(strcase \"\")", "\"\""}, LispCase{"(strcase 1)", "; error: bad argument type: stringp: 1"},
        LispCase{"(itoa 0)", "\"0\""}, LispCase{"(itoa -2147483648)", "\"-2147483648\""},
        LispCase{"(itoa 1.5)", "; error: bad argument type: fixnump: 1.5"},
        LispCase{"(atoi \"97\")", "97"}, LispCase{"(atoi \" -3x\")", "-3"}, LispCase{"(atoi \"3.9\")", "3"}, LispCase{"(atoi \"\")", "0"},
        LispCase{"(atoi \"abc\")", "0"}, LispCase{"(atoi \"+7\")", "7"}, LispCase{"(atoi \"- 7\")", "0"},
        LispCase{"(atoi \"2147483647\")", "2147483647"}, LispCase{"(atoi \"2147483648\")", "2147483647"},
        LispCase{"(atoi \"-2147483648\")", "-2147483648"}, LispCase{"(atoi \"-2147483649\")", "-2147483648"},
        LispCase{"(atoi \"99999999999999999999999\")", "2147483647"},
        LispCase{"(atoi 5)", "; error: bad argument type: stringp: 5"},
        LispCase{"(atof \"97.1\")", "97.1"}, LispCase{"(atof \"3\")", "3.0"}, LispCase{"(atof \" -.5e1x\")", "-5.0"},
        LispCase{"(atof \"3.9.8\")", "3.9"}, LispCase{"(atof \"\")", "0.0"}, LispCase{"(atof \"e5\")", "0.0"}, LispCase{"(atof \"1e\")", "1.0"},
        LispCase{"(atof \"1e999\")", "1.#INF"}, LispCase{"(atof \"-1e999\")", "-1.#INF"}, LispCase{"(atof \"1e-400\")", "0.0"},
        LispCase{"(atof \"99999999999\")", "99999999999.0"}, LispCase{"(atof \"inf\")", "0.0"}, LispCase{"(atof \"0x10\")", "0.0"},
        LispCase{"(atof nil)", "; error: bad argument type: stringp: nil"},
        LispCase{"(distof \"1.5\")", "1.5"}, LispCase{"(distof \" 2 \")", "2.0"}, LispCase{"(distof \"1e3\" 1)", "1000.0"},
        LispCase{"(distof \"1.5x\")", "nil"}, LispCase{"(distof \"\")", "nil"}, LispCase{"(distof \"1'-2\\\"\" 4)", "nil"},
        LispCase{"(distof \"1\" 6)", "; error: bad argument value: distof mode: 6"},
        // rtos rounds the double's exact value, a half away from zero.
        LispCase{"(rtos 17.5 2 2)", "\"17.50\""}, LispCase{"(rtos 17.5)", "\"17.5000\""}, LispCase{"(rtos 7 2 0)", "\"7\""},
        LispCase{"(rtos 2.5 2 0)", "\"3\""}, LispCase{"(rtos -2.5 2 0)", "\"-3\""}, LispCase{"(rtos 0.125 2 2)", "\"0.13\""},
        LispCase{"(rtos 1.005 2 2)", "\"1.00\""}, LispCase{"(rtos 9.996 2 2)", "\"10.00\""}, LispCase{"(rtos -1.25 2 1)", "\"-1.3\""},
        LispCase{"(rtos -0.001 2 2)", "\"0.00\""}, LispCase{"(rtos -0.0 2 2)", "\"0.00\""}, LispCase{"(rtos -0.006 2 2)", "\"-0.01\""},
        LispCase{"(rtos 1e20 2 0)", "\"100000000000000000000\""}, LispCase{"(rtos 0.1 2 15)", "\"0.100000000000000\""},
        LispCase{"(rtos 1.0 2 40)", "\"1.000000000000000\""},
        LispCase{"(rtos 10 1 4)", "\"1.0000E+01\""}, LispCase{"(rtos 0.00123 1 2)", "\"1.23E-03\""}, LispCase{"(rtos 0 1 2)", "\"0.00E+00\""},
        LispCase{"(rtos 9.99 1 1)", "\"1.0E+01\""}, LispCase{"(rtos 9.5 1 0)", "\"1E+01\""}, LispCase{"(rtos -123456 1 3)", "\"-1.235E+05\""},
        LispCase{"(rtos 1e300 1 3)", "\"1.000E+300\""}, LispCase{"(rtos 5e-324 1 2)", "\"4.94E-324\""},
        LispCase{"(rtos -0.0001 1 2)", "\"-1.00E-04\""},
        LispCase{"(rtos 1e309)", "\"1.#INF\""}, LispCase{"(rtos -1e309 1 2)", "\"-1.#INF\""},
        // Engineering, architectural and fractional units are written as decimal ones.
        LispCase{"(rtos 12.5 3 2)", "\"12.50\""}, LispCase{"(rtos 12.5 4 2)", "\"12.50\""}, LispCase{"(rtos 12.5 5 2)", "\"12.50\""},
        LispCase{"(rtos 1 2 nil)", "\"1.0000\""},
        LispCase{"(rtos 1 6)", "; error: bad argument value: rtos mode: 6"},
        LispCase{"(rtos 1 0)", "; error: bad argument value: rtos mode: 0"},
        LispCase{"(rtos 1 2 -1)", "; error: bad argument value: non-negative: -1"},
        LispCase{"(rtos \"1\")", "; error: bad argument type: numberp: \"1\""},
        LispCase{"(rtos 1 2.0)", "; error: bad argument type: fixnump: 2.0"}, LispCase{"(rtos)", "; error: too few arguments"},
        LispCase{"(read \"(1 2) 3\")", "(1 2)"}, LispCase{"(read \"\")", "nil"}, LispCase{"(read \"  ; only a comment\")", "nil"},
        LispCase{"(read \"abc\")", "ABC"}, LispCase{"(read \"\\\"s\\\"\")", "\"s\""}, LispCase{"(read \"'a\")", "(QUOTE A)"},
        LispCase{"(read \"1e309\")", "1.#INF"}, LispCase{"(read \"(0 . \\\"LINE\\\")\")", "(0 . \"LINE\")"}, LispCase{"(read)", "nil"},
        LispCase{"(car (read \"(+ 1 2)\"))", "+"},
        LispCase{"(read \"(1\")", "; error: malformed list on input"}, LispCase{"(read \")\")", "; error: extra right paren on input"},
        LispCase{"(read \"\\\"open\")", "; error: malformed string on input"},
        LispCase{"(read 5)", "; error: bad argument type: stringp: 5"},
        LispCase{"(chr 65)", "\"A\""}, LispCase{"(chr 0)", "\"\""}, LispCase{"(chr 10)", "\"\\n\""}, LispCase{"(chr 255)", "\"\xFF\""},
        LispCase{"(chr 256)", "\"\""}, LispCase{"(chr 321)", "\"A\""}, LispCase{"(chr -191)", "\"A\""},
        LispCase{"(chr \"a\")", "; error: bad argument type: fixnump: \"a\""},
        LispCase{"(ascii \"ABC\")", "65"}, LispCase{"(ascii \"\")", "0"}, LispCase{"(ascii \"\\377\")", "255"},
        LispCase{"(ascii (chr 200))", "200"}, LispCase{"(ascii 1)", "; error: bad argument type: stringp: 1"}));

// One wcmatch question with its expected answer. Both strings are pasted between Lisp quotes
// without escaping, so a row that needs a double quote or a backslash must spell it as Lisp does.
struct Wild {
    const char* text;
    // A backquote here makes the next character literal, as in a`,b, which is one pattern and not
    // two alternatives.
    const char* pattern;
    // True stands for the printed answer T and false for nil; a row cannot expect an error
    // message.
    bool matches;
};

// The parameter interface is added here and not to the shared fixture, because that fixture also
// serves the plain TEST_F tests below, which take no parameter.
class Wcmatch : public ListStringBuiltins, public ::testing::WithParamInterface<Wild> {};

// GoogleTest runs this body once per row with a new fixture object, so a failing row does not stop
// the others.
TEST_P(Wcmatch, FollowsTheWildcardRules) {
    const Wild& w = GetParam();
    // The row {"Name", "N*"} becomes (wcmatch "Name" "N*"), text first and pattern second;
    // swapping them would still evaluate but ask a different question.
    const std::string source = std::string("(wcmatch \"") + w.text + "\" \"" + w.pattern + "\")";
    // The answer is compared as printed text, so an error message also fails the row. The streamed
    // text and pattern identify the row without decoding its index.
    EXPECT_EQ(value(source), w.matches ? "T" : "nil") << w.text << " against " << w.pattern;
}

// *abd against abcabd needs backtracking: the star must give up the first ab and try again further
// on. A leading ~ negates only its own alternative, so Name fails ~N* yet passes ~N*,*e; inside a
// pattern, as in a~b, it is literal. A trailing comma leaves an empty alternative, which matches
// only empty text. [0-46-9] is two ranges that leave out 5. A ] right after the opening bracket
// and a - before the closing one stand for themselves, and a [ that is never closed is an ordinary
// character.
INSTANTIATE_TEST_SUITE_P(
    Patterns, Wcmatch,
    ::testing::Values(
        Wild{"Name", "N*", true}, Wild{"Name", "N?me", true}, Wild{"Name", "n*", false}, Wild{"Name", "Name", true},
        Wild{"Name", "Nam", false}, Wild{"Name", "*", true}, Wild{"", "*", true}, Wild{"", "", true},
        Wild{"x", "", false}, Wild{"", "?", false}, Wild{"abc", "*b*", true}, Wild{"abc", "*c", true},
        Wild{"abc", "a*b*c*", true}, Wild{"aaab", "*ab", true}, Wild{"abcabd", "*abd", true},
        Wild{"mississippi", "*sip*", true}, Wild{"mississippi", "*sip", false},
        Wild{"ab12", "@@##", true}, Wild{"ab1x", "@@##", false}, Wild{"1b", "@#", false},
        Wild{"a-b", "a.b", true}, Wild{"a b", "a.b", true}, Wild{"a1b", "a.b", false}, Wild{"aXb", "a.b", false},
        Wild{"b", "[abc]", true}, Wild{"d", "[abc]", false}, Wild{"m", "[a-z]", true}, Wild{"M", "[a-z]", false},
        Wild{"M", "[~a-z]", true}, Wild{"m", "[~a-z]", false}, Wild{"5", "[0-46-9]", false}, Wild{"6", "[0-46-9]", true},
        Wild{"]", "[]a]", true}, Wild{"-", "[a-]", true}, Wild{"*", "[*]", true}, Wild{"x1", "[xy]#", true},
        Wild{"Name", "~N*", false}, Wild{"Other", "~N*", true}, Wild{"", "~", false}, Wild{"x", "~", true},
        Wild{"Name", "Foo,N*", true}, Wild{"Name", "Foo,Bar", false}, Wild{"Name", "~N*,*e", true},
        Wild{"a", "a,", true}, Wild{"", "a,", true}, Wild{"x", "a,", false},
        Wild{"a,b", "a`,b", true}, Wild{"a*", "a`*", true}, Wild{"ab", "a`*", false}, Wild{"#", "`#", true},
        Wild{"1", "`#", false}, Wild{"~x", "`~x", true}, Wild{"a~b", "a~b", true}, Wild{",", "[`,]", true}, Wild{"[", "[", true}, Wild{"[ab", "[ab", true}, Wild{"a", "[ab", false}));

// The expected side is built from car and cdr alone, so the 4 + 8 + 16 = 28 combined names are
// checked without a table written by hand.
TEST_F(ListStringBuiltins, EveryCarCdrCombinationComposesFromTheRight) {
    // A tree four levels deep with a distinct leaf on every path, so each combination of up to
    // four letters reaches a different value, which must be what nested car and cdr reach.
    int leaf = 0;
    // It is a std::function because the lambda calls itself, which an auto variable could not do
    // in its own initializer. The counter is captured by reference, so numbering runs on across
    // the recursive calls.
    std::function<std::string(int)> tree = [&](int depth) {
        // Leaves are numbered from 1 in the order they are reached; depth 4 yields 1 to 16.
        if (depth == 0) return std::to_string(++leaf);
        // The car half needs its own statement. With both calls in one expression the compiler
        // could run the right one first, and the leaf numbers would no longer go from left to
        // right as the last check of this test requires.
        std::string car = tree(depth - 1);
        // Depth 2 gives ((1 . 2) . (3 . 4)), fully dotted; the printer later shortens such a pair
        // to ((1 . 2) 3 . 4).
        return "(" + car + " . " + tree(depth - 1) + ")";
    };
    // The tree is built once, and this assignment is put before each expression, so no evaluation
    // relies on l being left over from an earlier one.
    const std::string data = "(setq l '" + tree(4) + ") ";
    // One letter is left out because car and cdr are the reference themselves. Four is the longest
    // name and also the depth of the tree, so no path steps past a leaf.
    for (int letters = 2; letters <= 4; ++letters) {
        // The low bits of the counter spell one name, with 0 for a and 1 for d, so counting up to
        // 1 << letters visits each combination once.
        for (int bits = 0; bits < (1 << letters); ++bits) {
            std::string path, nested = "l";
            // The highest bit is taken first and becomes the leftmost letter: with two letters,
            // bits 01 spell ad, hence cadr.
            for (int i = letters - 1; i >= 0; --i) {
                const char* step = (bits >> i) & 1 ? "d" : "a";
                path += step;
            }
            // Wrapping starts with the last letter, since that step is applied first: ad grows
            // from l to (cdr l) and then to (car (cdr l)). Walking forward would build cdar
            // instead.
            for (auto it = path.rbegin(); it != path.rend(); ++it) nested = std::string("(c") + *it + "r " + nested + ")";
            EXPECT_EQ(value(data + "(c" + path + "r l)"), value(data + nested)) << "c" << path << "r";
        }
    }
    // A fixed value anchors the loop, which would also pass if both sides went wrong in the same
    // way. The cdr of the tree holds leaves 9 to 16, and its car holds 9 to 12.
    EXPECT_EQ(value(data + "(cadr l)"), "((9 . 10) 11 . 12)");
}

// With both arguments left out, mode and places come from the defaults. The fifth decimal is 9, so
// rounding gives 3.1416 where cutting off would give 3.1415.
TEST_F(ListStringBuiltins, RtosTakesItsDefaultsFromTheUnitsVariables) {
    // The stand-in host has neither LUNITS nor LUPREC: decimal units with 4 places.
    EXPECT_EQ(value("(rtos 3.14159265)"), "\"3.1416\"");
    // Giving the mode alone must still leave the places at their default of 4, now counted in the
    // mantissa.
    EXPECT_EQ(value("(rtos 3.14159265 1)"), "\"3.1416E+00\"");
}

}  // namespace
