// The console's list and string functions: AutoLISP's results on proper and dotted lists, empty
// and short strings, number conversions at their limits, rtos rounding and wcmatch patterns.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/session.h"
#include "host/strict.h"
#include "lisp/console.h"

using namespace cadhost::lisp;

namespace {

class ListStringBuiltins : public ::testing::Test {
protected:
    void SetUp() override {
        cadhost::resetSession();
        cadhost::resetStrictFaults();
    }
    void TearDown() override { EXPECT_EQ(cadhost::strictFaults(), 0) << cadhost::strictFaultLog(); }

    // The print form of the last value of the text, or "; error: ..." for an error.
    std::string value(const std::string& text) {
        try {
            return console.printForm(console.evalText(text));
        } catch (const std::exception& e) {
            return std::string("; error: ") + e.what();
        }
    }

    Console console;
};

struct Case {
    const char* source;
    const char* printed;
};

class ListStringCases : public ListStringBuiltins, public ::testing::WithParamInterface<Case> {};

TEST_P(ListStringCases, PrintAsAutoLisp) {
    EXPECT_EQ(value(GetParam().source), GetParam().printed) << GetParam().source;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListStringCases,
    ::testing::Values(
        Case{"(caar '((1 2) 3))", "1"}, Case{"(cdar '((1 2) 3))", "(2)"}, Case{"(cddr '(1 2 3))", "(3)"},
        Case{"(caddr '(1 2 3))", "3"}, Case{"(cadddr '(1 2 3 4))", "4"}, Case{"(cddddr '(1 2 3 4 5))", "(5)"},
        Case{"(caadr '(1 (2 3)))", "2"}, Case{"(cadar '((1 2)))", "2"}, Case{"(caaaar '((((x)))))", "X"},
        Case{"(cdddr '(1 2))", "nil"}, Case{"(cddar nil)", "nil"}, Case{"(cadr nil)", "nil"},
        Case{"(cddr '(1 2 . 3))", "3"}, Case{"(cdr '(1 . 2))", "2"},
        Case{"(cadr '(1 . 2))", "; error: bad argument type: consp: 2"},
        Case{"(caar '(1))", "; error: bad argument type: consp: 1"},
        Case{"(caddr '(1 2 . 3))", "; error: bad argument type: consp: 3"},
        Case{"(cdar \"s\")", "; error: bad argument type: consp: \"s\""},
        Case{"(cadr)", "; error: too few arguments"}, Case{"(cddr '(1) '(2))", "; error: too many arguments"},
        Case{"(nth 1 '(1 . 2))", "nil"}, Case{"(nth 0 '(1 . 2))", "1"},
        Case{"(nth 0 5)", "; error: bad argument type: consp: 5"},
        Case{"(nth nil '(1))", "; error: bad argument type: fixnump: nil"},
        Case{"(length '(1 2 . 3))", "; error: bad argument type: listp: (1 2 . 3)"},
        Case{"(length 5)", "; error: bad argument type: listp: 5"},
        Case{"(listp nil)", "T"}, Case{"(listp '(1 . 2))", "T"}, Case{"(listp 1)", "nil"}, Case{"(listp \"a\")", "nil"},
        Case{"(append)", "nil"}, Case{"(append nil nil)", "nil"}, Case{"(append '(1))", "(1)"},
        Case{"(append '(1 2) '(3) nil '(4 5))", "(1 2 3 4 5)"},
        Case{"(append '((1 . 2)) '((3 . 4)))", "((1 . 2) (3 . 4))"},
        Case{"(setq tl '(3 4)) (eq (cddr (append '(1 2) tl)) tl)", "T"},
        Case{"(setq hd '(1 2)) (append hd '(3)) hd", "(1 2)"},
        Case{"(append '(1) 2)", "; error: bad argument type: listp: 2"},
        Case{"(append 1 '(2))", "; error: bad argument type: listp: 1"},
        Case{"(append '(1 . 2) '(3))", "; error: bad argument type: listp: (1 . 2)"},
        Case{"(reverse '(1 (2 3) 4))", "(4 (2 3) 1)"}, Case{"(reverse nil)", "nil"}, Case{"(reverse '(1))", "(1)"},
        Case{"(reverse '(1 . 2))", "; error: bad argument type: listp: (1 . 2)"},
        Case{"(reverse 1)", "; error: bad argument type: listp: 1"}, Case{"(reverse)", "; error: too few arguments"},
        Case{"(assoc 8 '((0 . \"LINE\") (8 . \"0\")))", "(8 . \"0\")"}, Case{"(assoc 62 '((0 . \"LINE\")))", "nil"},
        Case{"(assoc 1.0 '((1 . \"a\")))", "(1 . \"a\")"}, Case{"(assoc \"b\" '((\"a\" . 1) (\"b\" . 2)))", "(\"b\" . 2)"},
        Case{"(assoc '(1 2) '(((1 2) . x)))", "((1 2) . X)"}, Case{"(assoc 10 '((10 1.0 2.0) (10 3.0 4.0)))", "(10 1.0 2.0)"},
        Case{"(assoc 1 '(1 (1 . 2)))", "(1 . 2)"}, Case{"(assoc nil '((nil . 1)))", "(nil . 1)"},
        Case{"(assoc 1 nil)", "nil"}, Case{"(assoc 3 '((1 . 2) . 3))", "nil"},
        Case{"(assoc 1 5)", "; error: bad argument type: listp: 5"}, Case{"(assoc 1)", "; error: too few arguments"},
        Case{"(member 2 '(1 2 3))", "(2 3)"}, Case{"(member 4 '(1 2))", "nil"}, Case{"(member '(1) '(a (1) b))", "((1) B)"},
        Case{"(member 2.0 '(1 2))", "(2)"}, Case{"(member \"b\" '(\"a\" \"b\"))", "(\"b\")"},
        Case{"(member 2 '(1 2 . 3))", "(2 . 3)"}, Case{"(member nil '(1 nil 2))", "(nil 2)"},
        Case{"(member 1 3)", "; error: bad argument type: listp: 3"},
        Case{"(member 1 '(1) 2)", "; error: too many arguments"},
        Case{"(last '(1 2 3))", "3"}, Case{"(last '(1 (2 3)))", "(2 3)"}, Case{"(last nil)", "nil"},
        Case{"(last '(1 . 2))", "; error: bad argument type: listp: (1 . 2)"},
        Case{"(last 1)", "; error: bad argument type: listp: 1"},
        // subst replaces the list's own items, not those of the lists inside it.
        Case{"(subst 'qq 'b '(a b (c d) b))", "(A QQ (C D) QQ)"}, Case{"(subst 'qq '(c d) '(a b (c d) b))", "(A B QQ B)"},
        Case{"(subst 'qq 'z '(a b))", "(A B)"}, Case{"(subst 1 2 '(1 . 2))", "(1 . 2)"}, Case{"(subst 9 1 nil)", "nil"},
        Case{"(subst 2 1.0 '(1 1.5))", "(2 1.5)"},
        Case{"(subst '(8 . \"NEW\") '(8 . \"0\") '((0 . \"LINE\") (8 . \"0\")))", "((0 . \"LINE\") (8 . \"NEW\"))"},
        Case{"(subst 1 2 3)", "; error: bad argument type: listp: 3"}, Case{"(subst 1 2)", "; error: too few arguments"}));

INSTANTIATE_TEST_SUITE_P(
    Strings, ListStringCases,
    ::testing::Values(
        Case{"(strcat)", "\"\""}, Case{"(strcat \"a\" \"\" \"bc\")", "\"abc\""}, Case{"(strcat \"x\\n\" \"y\")", "\"x\\ny\""},
        Case{"(strcat \"a\" 1)", "; error: bad argument type: stringp: 1"},
        Case{"(strcat nil)", "; error: bad argument type: stringp: nil"},
        Case{"(strlen)", "0"}, Case{"(strlen \"\")", "0"}, Case{"(strlen \"abc\" \"de\")", "5"},
        Case{"(strlen 5)", "; error: bad argument type: stringp: 5"},
        Case{"(substr \"HELLO\" 2 3)", "\"ELL\""}, Case{"(substr \"HELLO\" 2)", "\"ELLO\""},
        Case{"(substr \"HELLO\" 1 0)", "\"\""}, Case{"(substr \"HELLO\" 5)", "\"O\""}, Case{"(substr \"HELLO\" 6)", "\"\""},
        Case{"(substr \"HELLO\" 3 100)", "\"LLO\""}, Case{"(substr \"\" 1)", "\"\""},
        Case{"(substr \"HELLO\" 2147483647 2147483647)", "\"\""}, Case{"(substr \"HELLO\" 2 nil)", "\"ELLO\""},
        Case{"(substr \"HELLO\" 0)", "; error: bad argument value: positive: 0"},
        Case{"(substr \"HELLO\" -2147483648)", "; error: bad argument value: positive: -2147483648"},
        Case{"(substr \"HELLO\" 1 -1)", "; error: bad argument value: non-negative: -1"},
        Case{"(substr \"HELLO\" 1.0)", "; error: bad argument type: fixnump: 1.0"},
        Case{"(substr 5 1)", "; error: bad argument type: stringp: 5"},
        Case{"(substr \"HELLO\")", "; error: too few arguments"},
        Case{"(strcase \"aBc1\")", "\"ABC1\""}, Case{"(strcase \"aBc1\" t)", "\"abc1\""}, Case{"(strcase \"x\" nil)", "\"X\""},
        Case{"(strcase \"\")", "\"\""}, Case{"(strcase 1)", "; error: bad argument type: stringp: 1"},
        Case{"(itoa 0)", "\"0\""}, Case{"(itoa -2147483648)", "\"-2147483648\""},
        Case{"(itoa 1.5)", "; error: bad argument type: fixnump: 1.5"},
        Case{"(atoi \"97\")", "97"}, Case{"(atoi \" -3x\")", "-3"}, Case{"(atoi \"3.9\")", "3"}, Case{"(atoi \"\")", "0"},
        Case{"(atoi \"abc\")", "0"}, Case{"(atoi \"+7\")", "7"}, Case{"(atoi \"- 7\")", "0"},
        Case{"(atoi \"2147483647\")", "2147483647"}, Case{"(atoi \"2147483648\")", "2147483647"},
        Case{"(atoi \"-2147483648\")", "-2147483648"}, Case{"(atoi \"-2147483649\")", "-2147483648"},
        Case{"(atoi \"99999999999999999999999\")", "2147483647"},
        Case{"(atoi 5)", "; error: bad argument type: stringp: 5"},
        Case{"(atof \"97.1\")", "97.1"}, Case{"(atof \"3\")", "3.0"}, Case{"(atof \" -.5e1x\")", "-5.0"},
        Case{"(atof \"3.9.8\")", "3.9"}, Case{"(atof \"\")", "0.0"}, Case{"(atof \"e5\")", "0.0"}, Case{"(atof \"1e\")", "1.0"},
        Case{"(atof \"1e999\")", "1.#INF"}, Case{"(atof \"-1e999\")", "-1.#INF"}, Case{"(atof \"1e-400\")", "0.0"},
        Case{"(atof \"99999999999\")", "99999999999.0"}, Case{"(atof \"inf\")", "0.0"}, Case{"(atof \"0x10\")", "0.0"},
        Case{"(atof nil)", "; error: bad argument type: stringp: nil"},
        Case{"(distof \"1.5\")", "1.5"}, Case{"(distof \" 2 \")", "2.0"}, Case{"(distof \"1e3\" 1)", "1000.0"},
        Case{"(distof \"1.5x\")", "nil"}, Case{"(distof \"\")", "nil"}, Case{"(distof \"1'-2\\\"\" 4)", "nil"},
        Case{"(distof \"1\" 6)", "; error: bad argument value: distof mode: 6"},
        // rtos rounds the double's exact value, a half away from zero.
        Case{"(rtos 17.5 2 2)", "\"17.50\""}, Case{"(rtos 17.5)", "\"17.5000\""}, Case{"(rtos 7 2 0)", "\"7\""},
        Case{"(rtos 2.5 2 0)", "\"3\""}, Case{"(rtos -2.5 2 0)", "\"-3\""}, Case{"(rtos 0.125 2 2)", "\"0.13\""},
        Case{"(rtos 1.005 2 2)", "\"1.00\""}, Case{"(rtos 9.996 2 2)", "\"10.00\""}, Case{"(rtos -1.25 2 1)", "\"-1.3\""},
        Case{"(rtos -0.001 2 2)", "\"0.00\""}, Case{"(rtos -0.0 2 2)", "\"0.00\""}, Case{"(rtos -0.006 2 2)", "\"-0.01\""},
        Case{"(rtos 1e20 2 0)", "\"100000000000000000000\""}, Case{"(rtos 0.1 2 15)", "\"0.100000000000000\""},
        Case{"(rtos 1.0 2 40)", "\"1.000000000000000\""},
        Case{"(rtos 10 1 4)", "\"1.0000E+01\""}, Case{"(rtos 0.00123 1 2)", "\"1.23E-03\""}, Case{"(rtos 0 1 2)", "\"0.00E+00\""},
        Case{"(rtos 9.99 1 1)", "\"1.0E+01\""}, Case{"(rtos 9.5 1 0)", "\"1E+01\""}, Case{"(rtos -123456 1 3)", "\"-1.235E+05\""},
        Case{"(rtos 1e300 1 3)", "\"1.000E+300\""}, Case{"(rtos 5e-324 1 2)", "\"4.94E-324\""},
        Case{"(rtos -0.0001 1 2)", "\"-1.00E-04\""},
        Case{"(rtos 1e309)", "\"1.#INF\""}, Case{"(rtos -1e309 1 2)", "\"-1.#INF\""},
        // Engineering, architectural and fractional units are written as decimal ones.
        Case{"(rtos 12.5 3 2)", "\"12.50\""}, Case{"(rtos 12.5 4 2)", "\"12.50\""}, Case{"(rtos 12.5 5 2)", "\"12.50\""},
        Case{"(rtos 1 2 nil)", "\"1.0000\""},
        Case{"(rtos 1 6)", "; error: bad argument value: rtos mode: 6"},
        Case{"(rtos 1 0)", "; error: bad argument value: rtos mode: 0"},
        Case{"(rtos 1 2 -1)", "; error: bad argument value: non-negative: -1"},
        Case{"(rtos \"1\")", "; error: bad argument type: numberp: \"1\""},
        Case{"(rtos 1 2.0)", "; error: bad argument type: fixnump: 2.0"}, Case{"(rtos)", "; error: too few arguments"},
        Case{"(read \"(1 2) 3\")", "(1 2)"}, Case{"(read \"\")", "nil"}, Case{"(read \"  ; only a comment\")", "nil"},
        Case{"(read \"abc\")", "ABC"}, Case{"(read \"\\\"s\\\"\")", "\"s\""}, Case{"(read \"'a\")", "(QUOTE A)"},
        Case{"(read \"1e309\")", "1.#INF"}, Case{"(read \"(0 . \\\"LINE\\\")\")", "(0 . \"LINE\")"}, Case{"(read)", "nil"},
        Case{"(car (read \"(+ 1 2)\"))", "+"},
        Case{"(read \"(1\")", "; error: malformed list on input"}, Case{"(read \")\")", "; error: extra right paren on input"},
        Case{"(read \"\\\"open\")", "; error: malformed string on input"},
        Case{"(read 5)", "; error: bad argument type: stringp: 5"},
        Case{"(chr 65)", "\"A\""}, Case{"(chr 0)", "\"\""}, Case{"(chr 10)", "\"\\n\""}, Case{"(chr 255)", "\"\xFF\""},
        Case{"(chr 256)", "\"\""}, Case{"(chr 321)", "\"A\""}, Case{"(chr -191)", "\"A\""},
        Case{"(chr \"a\")", "; error: bad argument type: fixnump: \"a\""},
        Case{"(ascii \"ABC\")", "65"}, Case{"(ascii \"\")", "0"}, Case{"(ascii \"\\377\")", "255"},
        Case{"(ascii (chr 200))", "200"}, Case{"(ascii 1)", "; error: bad argument type: stringp: 1"}));

struct Wild {
    const char* text;
    const char* pattern;
    bool matches;
};

class Wcmatch : public ListStringBuiltins, public ::testing::WithParamInterface<Wild> {};

TEST_P(Wcmatch, FollowsTheWildcardRules) {
    const Wild& w = GetParam();
    const std::string source = std::string("(wcmatch \"") + w.text + "\" \"" + w.pattern + "\")";
    EXPECT_EQ(value(source), w.matches ? "T" : "nil") << w.text << " against " << w.pattern;
}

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

TEST_F(ListStringBuiltins, EveryCarCdrCombinationComposesFromTheRight) {
    // A tree four levels deep with a distinct leaf on every path, so each combination of up to
    // four letters reaches a different value, which must be what nested car and cdr reach.
    int leaf = 0;
    std::function<std::string(int)> tree = [&](int depth) {
        if (depth == 0) return std::to_string(++leaf);
        std::string car = tree(depth - 1);
        return "(" + car + " . " + tree(depth - 1) + ")";
    };
    const std::string data = "(setq l '" + tree(4) + ") ";
    for (int letters = 2; letters <= 4; ++letters) {
        for (int bits = 0; bits < (1 << letters); ++bits) {
            std::string path, nested = "l";
            for (int i = letters - 1; i >= 0; --i) {
                const char* step = (bits >> i) & 1 ? "d" : "a";
                path += step;
            }
            for (auto it = path.rbegin(); it != path.rend(); ++it) nested = std::string("(c") + *it + "r " + nested + ")";
            EXPECT_EQ(value(data + "(c" + path + "r l)"), value(data + nested)) << "c" << path << "r";
        }
    }
    EXPECT_EQ(value(data + "(cadr l)"), "((9 . 10) 11 . 12)");
}

TEST_F(ListStringBuiltins, RtosTakesItsDefaultsFromTheUnitsVariables) {
    // The stand-in host has neither LUNITS nor LUPREC: decimal units with 4 places.
    EXPECT_EQ(value("(rtos 3.14159265)"), "\"3.1416\"");
    EXPECT_EQ(value("(rtos 3.14159265 1)"), "\"3.1416E+00\"");
}

}  // namespace
