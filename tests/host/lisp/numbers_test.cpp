// The console's numbers and comparisons: 32-bit integers that wrap, reals that take over, the
// errors AutoLISP gives, and real literals beyond the range of a double.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "host/session.h"
#include "host/strict.h"
#include "lisp/console.h"
#include "lisp/reader.h"

using namespace cadhost::lisp;

namespace {

class NumberBuiltins : public ::testing::Test {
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

class NumberCases : public NumberBuiltins, public ::testing::WithParamInterface<Case> {};

TEST_P(NumberCases, PrintAsAutoLisp) { EXPECT_EQ(value(GetParam().source), GetParam().printed) << GetParam().source; }

INSTANTIATE_TEST_SUITE_P(
    Arithmetic, NumberCases,
    ::testing::Values(
        // Integers stay integers; a real anywhere from there on makes the result real.
        Case{"(+ 1 2 3)", "6"}, Case{"(+ 1 2.0)", "3.0"}, Case{"(- 10 4 3)", "3"}, Case{"(* 2 3 4)", "24"},
        Case{"(* 2 0.5)", "1.0"}, Case{"(/ 7 2)", "3"}, Case{"(/ -7 2)", "-3"}, Case{"(/ 7 2.0)", "3.5"},
        Case{"(/ 7 2 2.0)", "1.5"}, Case{"(/ 0 5)", "0"}, Case{"(+ 0.1 0.2)", "0.30000000000000004"},
        // No argument and one argument.
        Case{"(+)", "0"}, Case{"(-)", "0"}, Case{"(*)", "0"}, Case{"(/)", "0"}, Case{"(- 5)", "-5"},
        Case{"(- 5.0)", "-5.0"}, Case{"(- 0.0)", "-0.0"}, Case{"(/ 5)", "5"}, Case{"(/ 0)", "0"},
        Case{"(* 3)", "3"}, Case{"(+ 2.5)", "2.5"},
        // Wrapping at the 32-bit limits, evaluated left to right.
        Case{"(+ 2147483647 1)", "-2147483648"}, Case{"(- -2147483648 1)", "2147483647"},
        Case{"(* 65536 65536)", "0"}, Case{"(* 46341 46341)", "-2147479015"},
        Case{"(- -2147483648)", "-2147483648"}, Case{"(/ -2147483648 -1)", "-2147483648"},
        Case{"(+ 2147483647 1 0.5)", "-2147483647.5"}, Case{"(+ 0.5 2147483647 1)", "2147483648.5"},
        Case{"(* 1e200 1e200)", "1.#INF"},
        Case{"(rem 42 12)", "6"}, Case{"(rem -7 2)", "-1"}, Case{"(rem 7 -2)", "1"}, Case{"(rem 12.0 16)", "12.0"},
        Case{"(rem 7.5 2)", "1.5"}, Case{"(rem 26 7 2)", "1"}, Case{"(rem -2147483648 -1)", "0"},
        Case{"(rem)", "0"}, Case{"(rem 5)", "5"},
        Case{"(1+ 1)", "2"}, Case{"(1+ 1.5)", "2.5"}, Case{"(1+ 2147483647)", "-2147483648"},
        Case{"(1- -2147483648)", "2147483647"}, Case{"(1- 0.5)", "-0.5"},
        Case{"(abs -5)", "5"}, Case{"(abs -2.5)", "2.5"}, Case{"(abs -0.0)", "0.0"},
        Case{"(abs -2147483648)", "-2147483648"},
        Case{"(max 1 2.0)", "2.0"}, Case{"(max 3 2.0)", "3.0"}, Case{"(min 3 2 1)", "1"}, Case{"(min 1 2.0)", "1.0"},
        Case{"(max -2147483648 2147483647)", "2147483647"}, Case{"(max)", "0"}, Case{"(min 4)", "4"},
        Case{"(fix 2.7)", "2"}, Case{"(fix -2.7)", "-2"}, Case{"(fix 5)", "5"}, Case{"(fix -0.5)", "0"},
        Case{"(fix 2147483647.9)", "2147483647"}, Case{"(fix -2147483648.9)", "-2147483648"},
        Case{"(float 3)", "3.0"}, Case{"(float -2.5)", "-2.5"},
        Case{"(sqrt 4)", "2.0"}, Case{"(sqrt 2)", "1.4142135623730951"}, Case{"(sqrt 0)", "0.0"},
        Case{"(sin 0)", "0.0"}, Case{"(cos 0)", "1.0"}, Case{"(atan 1)", "0.7853981633974483"},
        Case{"(atan 1 0)", "1.5707963267948966"}, Case{"(atan -1 0)", "-1.5707963267948966"},
        Case{"(atan 0 -1)", "3.141592653589793"}, Case{"(atan 0 0)", "0.0"},
        Case{"(exp 0)", "1.0"}, Case{"(exp 1)", "2.718281828459045"}, Case{"(exp 1000)", "1.#INF"},
        Case{"(log 1)", "0.0"}, Case{"(log 2.718281828459045)", "1.0"},
        Case{"(expt 2 10)", "1024"}, Case{"(expt 2 31)", "-2147483648"}, Case{"(expt 3 40)", "689956897"},
        Case{"(expt 2 -1)", "0"}, Case{"(expt -1 -3)", "-1"}, Case{"(expt 0 0)", "1"}, Case{"(expt 2.0 3)", "8.0"},
        Case{"(expt 2 0.5)", "1.4142135623730951"}, Case{"(expt 10.0 400)", "1.#INF"},
        Case{"(gcd 81 57)", "3"}, Case{"(gcd 12 18)", "6"}, Case{"(gcd 2147483647 1)", "1"},
        Case{"(~ 5)", "-6"}, Case{"(~ -1)", "0"}, Case{"(logand 7 12)", "4"}, Case{"(logior 1 2 4)", "7"},
        Case{"(logand)", "0"}, Case{"(logior 9)", "9"}, Case{"(lsh 2 1)", "4"}, Case{"(lsh 2 -1)", "1"},
        Case{"(lsh 1 31)", "-2147483648"}, Case{"(lsh -1 -1)", "2147483647"}, Case{"(lsh 1 32)", "0"},
        Case{"(lsh 1 -40)", "0"}, Case{"(lsh)", "0"}, Case{"(lsh 5)", "5"}));

INSTANTIATE_TEST_SUITE_P(
    ArithmeticErrors, NumberCases,
    ::testing::Values(
        Case{"(/ 1 0)", "; error: divide by zero"}, Case{"(/ 1.0 0)", "; error: divide by zero"},
        Case{"(/ 1 0.0)", "; error: divide by zero"}, Case{"(/ 0 0)", "; error: divide by zero"},
        Case{"(/ 5 2 0)", "; error: divide by zero"}, Case{"(rem 1 0)", "; error: divide by zero"},
        Case{"(rem 5.5 0.0)", "; error: divide by zero"}, Case{"(expt 0 -1)", "; error: divide by zero"},
        Case{"(expt 0.0 -1)", "; error: divide by zero"},
        Case{"(+ 1 \"a\")", "; error: bad argument type: numberp: \"a\""},
        Case{"(+ nil)", "; error: bad argument type: numberp: nil"},
        Case{"(- 'x)", "; error: bad argument type: numberp: X"},
        Case{"(* 2 '(1))", "; error: bad argument type: numberp: (1)"},
        Case{"(max 1 \"2\")", "; error: bad argument type: numberp: \"2\""},
        Case{"(sqrt 'x)", "; error: bad argument type: numberp: X"},
        Case{"(sqrt -1)", "; error: function undefined for argument: -1"},
        Case{"(sqrt -0.5)", "; error: function undefined for argument: -0.5"},
        Case{"(log 0)", "; error: function undefined for argument: 0"},
        Case{"(log -1.5)", "; error: function undefined for argument: -1.5"},
        Case{"(sin 1e309)", "; error: function undefined for argument: 1.#INF"},
        Case{"(expt -8 0.5)", "; error: function undefined for argument: -8"},
        // Beyond the integers fix answers the truncated real, as AutoLISP does.
        Case{"(fix 2147483648.7)", "2147483648.0"}, Case{"(fix -2147483649.5)", "-2147483649.0"},
        Case{"(fix 1e309)", "1.#INF"}, Case{"(fix (- 1e309 1e309))", "1.#IND"},
        Case{"(fix \"1\")", "; error: bad argument type: numberp: \"1\""},
        Case{"(gcd 0 5)", "; error: bad argument value: positive: 0"},
        Case{"(gcd 4 -2)", "; error: bad argument value: positive: -2"},
        Case{"(gcd 1.5 3)", "; error: bad argument type: fixnump: 1.5"},
        Case{"(logand 1.0 1)", "; error: bad argument type: fixnump: 1.0"},
        Case{"(lsh 1 2.0)", "; error: bad argument type: fixnump: 2.0"},
        Case{"(~ nil)", "; error: bad argument type: fixnump: nil"},
        Case{"(1+)", "; error: too few arguments"}, Case{"(1+ 1 2)", "; error: too many arguments"},
        Case{"(atan)", "; error: too few arguments"}, Case{"(atan 1 2 3)", "; error: too many arguments"},
        Case{"(expt 2)", "; error: too few arguments"}, Case{"(gcd 2)", "; error: too few arguments"},
        Case{"(fix)", "; error: too few arguments"}, Case{"(lsh 1 2 3)", "; error: too many arguments"}));

INSTANTIATE_TEST_SUITE_P(
    Comparison, NumberCases,
    ::testing::Values(
        Case{"(< 1 2)", "T"}, Case{"(< 2 1)", "nil"}, Case{"(< 1 2 3)", "T"}, Case{"(< 1 3 2)", "nil"},
        Case{"(< 1 1.5)", "T"}, Case{"(<= 1 1.0)", "T"}, Case{"(< 1 1)", "nil"}, Case{"(> 3 2 1)", "T"},
        Case{"(> 3 3 1)", "nil"}, Case{"(>= 2 2 1)", "T"}, Case{"(<= 1 2 2 3)", "T"}, Case{"(< 1)", "T"},
        Case{"(< -2147483648 2147483647)", "T"}, Case{"(< 2147483647 2147483648.0)", "T"},
        Case{"(< -1e309 -1.0e300)", "T"}, Case{"(< -0.0 0)", "nil"}, Case{"(<= -0.0 0)", "T"},
        Case{"(< \"a\" \"b\")", "T"}, Case{"(< \"B\" \"a\")", "T"}, Case{"(< \"abc\" \"abd\")", "T"},
        Case{"(> \"b\" \"abc\")", "T"}, Case{"(< \"\" \"a\")", "T"}, Case{"(<= \"a\" \"a\")", "T"},
        Case{"(< \"a\" \"\\377\")", "T"},
        Case{"(/= 1 2)", "T"}, Case{"(/= 1 1.0)", "nil"}, Case{"(/= \"a\" \"b\")", "T"},
        Case{"(/= 1 2 1)", "T"}, Case{"(/= 1 1 2)", "nil"}, Case{"(/= 'a 'A)", "nil"}, Case{"(/= 1)", "T"},
        Case{"(<)", "; error: too few arguments"}, Case{"(/=)", "; error: too few arguments"},
        Case{"(< 1 \"a\")", "; error: bad argument type: numberp: \"a\""},
        Case{"(< \"a\" 1)", "; error: bad argument type: stringp: 1"},
        Case{"(< 'a 'b)", "; error: bad argument type: numberp: A"},
        Case{"(> nil)", "; error: bad argument type: numberp: nil"},
        Case{"(< 2 1 \"x\")", "; error: bad argument type: numberp: \"x\""},
        // eq: the same object, or the same atom.
        Case{"(eq 1 1)", "T"}, Case{"(eq 1 1.0)", "nil"}, Case{"(eq 1.5 1.5)", "T"}, Case{"(eq 'a 'A)", "T"},
        Case{"(eq \"a\" \"a\")", "nil"}, Case{"(setq s \"a\") (eq s s)", "T"}, Case{"(eq '(1) '(1))", "nil"},
        Case{"(setq l '(1 2)) (eq l l)", "T"}, Case{"(setq l '(1 2)) (eq (cdr l) (cdr l))", "T"},
        Case{"(eq nil nil)", "T"}, Case{"(eq nil 'nil)", "T"}, Case{"(eq t t)", "T"},
        Case{"(eq 1)", "; error: too few arguments"},
        // equal: by structure, numbers within the fuzz.
        Case{"(equal '(1 2) '(1 2))", "T"}, Case{"(equal \"a\" \"a\")", "T"}, Case{"(equal \"a\" \"A\")", "nil"},
        Case{"(equal 1 1.0)", "T"}, Case{"(equal 'a 'a)", "T"}, Case{"(equal 1.0 1.05)", "nil"},
        Case{"(equal 1.0 1.05 0.1)", "T"}, Case{"(equal 1.0 1.2 0.1)", "nil"}, Case{"(equal 1 2 1)", "T"},
        Case{"(equal '(1.0 (2.0)) '(1.01 (1.99)) 0.05)", "T"}, Case{"(equal '(1.0 (2.0)) '(1.01 (1.9)) 0.05)", "nil"},
        Case{"(equal '(1.0 2.0 3.0) '(1.0 2.0 3.0001) 1e-3)", "T"},
        Case{"(equal '(\"a\" 1.0) '(\"a\" 1.1) 0.5)", "T"}, Case{"(equal '(1 . 2.0) '(1 . 2.1) 0.5)", "T"},
        Case{"(equal '(1 . 2) '(1 . 2))", "T"}, Case{"(equal '(1 . 2) '(1 2))", "nil"},
        Case{"(equal '(1 2) '(1 2 3))", "nil"}, Case{"(equal nil '(nil))", "nil"},
        Case{"(equal 1e309 1e309)", "T"}, Case{"(equal 1e309 -1e309 1e300)", "nil"}, Case{"(equal 1 \"1\" 5)", "nil"},
        Case{"(equal 1 2 \"x\")", "; error: bad argument type: numberp: \"x\""},
        Case{"(equal 1)", "; error: too few arguments"}, Case{"(equal 1 2 3 4)", "; error: too many arguments"},
        // Predicates.
        Case{"(zerop 0)", "T"}, Case{"(zerop 0.0)", "T"}, Case{"(zerop -0.0)", "T"}, Case{"(zerop 1e-300)", "nil"},
        Case{"(zerop \"0\")", "; error: bad argument type: numberp: \"0\""},
        Case{"(minusp -1)", "T"}, Case{"(minusp 0)", "nil"}, Case{"(minusp -0.0)", "nil"}, Case{"(minusp -1e-300)", "T"},
        Case{"(minusp nil)", "; error: bad argument type: numberp: nil"},
        Case{"(numberp 1)", "T"}, Case{"(numberp 1.5)", "T"}, Case{"(numberp \"1\")", "nil"}, Case{"(numberp nil)", "nil"},
        Case{"(atom nil)", "T"}, Case{"(atom 'a)", "T"}, Case{"(atom \"s\")", "T"}, Case{"(atom '(1))", "nil"},
        Case{"(null nil)", "T"}, Case{"(null 0)", "nil"}, Case{"(null '())", "T"}, Case{"(null)", "; error: too few arguments"},
        Case{"(boundp 'never-set)", "nil"}, Case{"(setq bb 1) (boundp 'bb)", "T"}, Case{"(setq bb nil) (boundp 'bb)", "nil"},
        Case{"(boundp t)", "T"}, Case{"(boundp nil)", "nil"}, Case{"(boundp 'pi)", "T"}, Case{"(boundp 'car)", "T"},
        Case{"(defun f () 1) (boundp 'f)", "T"},
        Case{"(boundp 1)", "; error: bad argument type: symbolp: 1"},
        Case{"(boundp \"bb\")", "; error: bad argument type: symbolp: \"bb\""},
        Case{"(type 1)", "INT"}, Case{"(type 1.0)", "REAL"}, Case{"(type \"a\")", "STR"}, Case{"(type 'a)", "SYM"},
        Case{"(type t)", "SYM"}, Case{"(type '(1 . 2))", "LIST"}, Case{"(type nil)", "nil"},
        Case{"(type (ssadd))", "PICKSET"}, Case{"(type 2147483648)", "REAL"}));

// Literals beyond a double's range: too large is an infinity of the literal's sign, too small
// a zero of its sign; anything representable, subnormals included, reads as itself.
TEST(RealLiterals, OutOfRangeReadAsInfinityOrZero) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* token;
        double value;
    } cases[] = {
        {"1e309", inf}, {"-1e999", -inf}, {"+1e309", inf}, {"1000e306", inf}, {"0.01e311", inf},
        {"1.7976931348623159e308", inf}, {"1e99999999999999999999", inf},
        {"10000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000000000000000000",
         inf},
        {"1e-400", 0.0}, {"-1e-400", -0.0}, {"0.01e-322", 0.0}, {"1e-99999999999999999999", 0.0},
        {"1.7976931348623157e308", std::numeric_limits<double>::max()}, {"1e-310", 1e-310},
        {"4.9e-324", std::numeric_limits<double>::denorm_min()}, {"0.0e999", 0.0}, {"-0.0", -0.0},
    };
    for (const auto& c : cases) {
        ValuePtr v = parseAtom(c.token);
        ASSERT_TRUE(v != nullptr && v->type == Type::Real) << c.token;
        EXPECT_EQ(v->real, c.value) << c.token;
        EXPECT_EQ(std::signbit(v->real), std::signbit(c.value)) << c.token;
    }
}

TEST_F(NumberBuiltins, OverflowingLiteralsPrintAsInfinities) {
    EXPECT_EQ(value("1e309"), "1.#INF");
    EXPECT_EQ(value("-1e999"), "-1.#INF");
    EXPECT_EQ(value("1e-400"), "0.0");
    EXPECT_EQ(value("(list 1e309 (- 1e309) (/ 1 1e309))"), "(1.#INF -1.#INF 0.0)");
}

}  // namespace
