// The console's numbers and comparisons: 32-bit integers that wrap, reals that take over, the
// errors AutoLISP gives, and real literals beyond the range of a double.
#include <gtest/gtest.h>

#include "console_fixture.h"

#include <cmath>
#include <limits>
#include <string>

#include "lisp/reader.h"

using namespace cadhost::lisp;
using kvtest::Evaluates;
using kvtest::LispCase;

namespace {

using NumberBuiltins = kvtest::ConsoleTest;

// Evaluation goes pair by pair, so the place of a real matters: (/ 7 2 2.0) first divides integers
// to 3, then gives 1.5, and (+ 2147483647 1 0.5) wraps before the real arrives. 46341 squared is
// 2147488281, which less 2^32 is -2147479015. Dividing -2147483648 by -1, or shifting by 32 or
// more, is undefined for a C++ int, so these cases need handling of their own. rem takes the sign
// of the dividend. max and min answer a real once one argument is real, even if the integer wins.
// lsh shifts right without copying the sign.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, Evaluates,
    ::testing::Values(
        // Integers stay integers; a real anywhere from there on makes the result real.
        LispCase{"(+ 1 2 3)", "6"}, LispCase{"(+ 1 2.0)", "3.0"}, LispCase{"(- 10 4 3)", "3"}, LispCase{"(* 2 3 4)", "24"},
        LispCase{"(* 2 0.5)", "1.0"}, LispCase{"(/ 7 2)", "3"}, LispCase{"(/ -7 2)", "-3"}, LispCase{"(/ 7 2.0)", "3.5"},
        LispCase{"(/ 7 2 2.0)", "1.5"}, LispCase{"(/ 0 5)", "0"}, LispCase{"(+ 0.1 0.2)", "0.30000000000000004"},
        // No argument and one argument.
        LispCase{"(+)", "0"}, LispCase{"(-)", "0"}, LispCase{"(*)", "0"}, LispCase{"(/)", "0"}, LispCase{"(- 5)", "-5"},
        LispCase{"(- 5.0)", "-5.0"}, LispCase{"(- 0.0)", "-0.0"}, LispCase{"(/ 5)", "5"}, LispCase{"(/ 0)", "0"},
        LispCase{"(* 3)", "3"}, LispCase{"(+ 2.5)", "2.5"},
        // Wrapping at the 32-bit limits, evaluated left to right.
        LispCase{"(+ 2147483647 1)", "-2147483648"}, LispCase{"(- -2147483648 1)", "2147483647"},
        LispCase{"(* 65536 65536)", "0"}, LispCase{"(* 46341 46341)", "-2147479015"},
        LispCase{"(- -2147483648)", "-2147483648"}, LispCase{"(/ -2147483648 -1)", "-2147483648"},
        LispCase{"(+ 2147483647 1 0.5)", "-2147483647.5"}, LispCase{"(+ 0.5 2147483647 1)", "2147483648.5"},
        LispCase{"(* 1e200 1e200)", "1.#INF"},
        LispCase{"(rem 42 12)", "6"}, LispCase{"(rem -7 2)", "-1"}, LispCase{"(rem 7 -2)", "1"}, LispCase{"(rem 12.0 16)", "12.0"},
        LispCase{"(rem 7.5 2)", "1.5"}, LispCase{"(rem 26 7 2)", "1"}, LispCase{"(rem -2147483648 -1)", "0"},
        LispCase{"(rem)", "0"}, LispCase{"(rem 5)", "5"},
        LispCase{"(1+ 1)", "2"}, LispCase{"(1+ 1.5)", "2.5"}, LispCase{"(1+ 2147483647)", "-2147483648"},
        LispCase{"(1- -2147483648)", "2147483647"}, LispCase{"(1- 0.5)", "-0.5"},
        LispCase{"(abs -5)", "5"}, LispCase{"(abs -2.5)", "2.5"}, LispCase{"(abs -0.0)", "0.0"},
        LispCase{"(abs -2147483648)", "-2147483648"},
        LispCase{"(max 1 2.0)", "2.0"}, LispCase{"(max 3 2.0)", "3.0"}, LispCase{"(min 3 2 1)", "1"}, LispCase{"(min 1 2.0)", "1.0"},
        LispCase{"(max -2147483648 2147483647)", "2147483647"}, LispCase{"(max)", "0"}, LispCase{"(min 4)", "4"},
        LispCase{"(fix 2.7)", "2"}, LispCase{"(fix -2.7)", "-2"}, LispCase{"(fix 5)", "5"}, LispCase{"(fix -0.5)", "0"},
        LispCase{"(fix 2147483647.9)", "2147483647"}, LispCase{"(fix -2147483648.9)", "-2147483648"},
        LispCase{"(float 3)", "3.0"}, LispCase{"(float -2.5)", "-2.5"},
        LispCase{"(sqrt 4)", "2.0"}, LispCase{"(sqrt 2)", "1.4142135623730951"}, LispCase{"(sqrt 0)", "0.0"},
        LispCase{"(sin 0)", "0.0"}, LispCase{"(cos 0)", "1.0"}, LispCase{"(atan 1)", "0.7853981633974483"},
        LispCase{"(atan 1 0)", "1.5707963267948966"}, LispCase{"(atan -1 0)", "-1.5707963267948966"},
        LispCase{"(atan 0 -1)", "3.141592653589793"}, LispCase{"(atan 0 0)", "0.0"},
        LispCase{"(exp 0)", "1.0"}, LispCase{"(exp 1)", "2.718281828459045"}, LispCase{"(exp 1000)", "1.#INF"},
        LispCase{"(log 1)", "0.0"}, LispCase{"(log 2.718281828459045)", "1.0"},
        LispCase{"(expt 2 10)", "1024"}, LispCase{"(expt 2 31)", "-2147483648"}, LispCase{"(expt 3 40)", "689956897"},
        LispCase{"(expt 2 -1)", "0"}, LispCase{"(expt -1 -3)", "-1"}, LispCase{"(expt 0 0)", "1"}, LispCase{"(expt 2.0 3)", "8.0"},
        LispCase{"(expt 2 0.5)", "1.4142135623730951"}, LispCase{"(expt 10.0 400)", "1.#INF"},
        LispCase{"(gcd 81 57)", "3"}, LispCase{"(gcd 12 18)", "6"}, LispCase{"(gcd 2147483647 1)", "1"},
        LispCase{"(~ 5)", "-6"}, LispCase{"(~ -1)", "0"}, LispCase{"(logand 7 12)", "4"}, LispCase{"(logior 1 2 4)", "7"},
        LispCase{"(logand)", "0"}, LispCase{"(logior 9)", "9"}, LispCase{"(lsh 2 1)", "4"}, LispCase{"(lsh 2 -1)", "1"},
        LispCase{"(lsh 1 31)", "-2147483648"}, LispCase{"(lsh -1 -1)", "2147483647"}, LispCase{"(lsh 1 32)", "0"},
        LispCase{"(lsh 1 -40)", "0"}, LispCase{"(lsh)", "0"}, LispCase{"(lsh 5)", "5"}));

// nil where a number belongs is refused by every number function, never dereferenced.
INSTANTIATE_TEST_SUITE_P(
    NilForANumber, Evaluates,
    ::testing::Values(
        LispCase{"(float nil)", "; error: bad argument type: numberp: nil"},
        LispCase{"(fix nil)", "; error: bad argument type: numberp: nil"},
        LispCase{"(abs nil)", "; error: bad argument type: numberp: nil"},
        LispCase{"(- nil)", "; error: bad argument type: numberp: nil"},
        LispCase{"(+ 1 nil)", "; error: bad argument type: numberp: nil"},
        LispCase{"(1+ nil)", "; error: bad argument type: numberp: nil"},
        LispCase{"(min nil)", "; error: bad argument type: numberp: nil"},
        LispCase{"(sqrt nil)", "; error: bad argument type: numberp: nil"},
        LispCase{"(rem nil 2)", "; error: bad argument type: numberp: nil"},
        LispCase{"(expt nil 2)", "; error: bad argument type: numberp: nil"},
        LispCase{"(zerop nil)", "; error: bad argument type: numberp: nil"},
        LispCase{"(< 1 nil)", "; error: bad argument type: numberp: nil"},
        LispCase{"(logand nil 1)", "; error: bad argument type: fixnump: nil"}));

// A zero divisor is an error for reals too, not an infinity, and later divisors count: (/ 5 2 0)
// fails at its second step. The undefined-argument message shows the argument as it was given, so
// sqrt reports -1 and not -1.0, and expt names its base. Integer functions refuse 1.0 although it
// is whole. gcd accepts positive numbers only and names the one that is not. The fix rows on large
// reals are answers, not errors: the fraction goes, the type stays real, and infinity minus
// infinity prints as 1.#IND.
INSTANTIATE_TEST_SUITE_P(
    ArithmeticErrors, Evaluates,
    ::testing::Values(
        LispCase{"(/ 1 0)", "; error: divide by zero"}, LispCase{"(/ 1.0 0)", "; error: divide by zero"},
        LispCase{"(/ 1 0.0)", "; error: divide by zero"}, LispCase{"(/ 0 0)", "; error: divide by zero"},
        LispCase{"(/ 5 2 0)", "; error: divide by zero"}, LispCase{"(rem 1 0)", "; error: divide by zero"},
        LispCase{"(rem 5.5 0.0)", "; error: divide by zero"}, LispCase{"(expt 0 -1)", "; error: divide by zero"},
        LispCase{"(expt 0.0 -1)", "; error: divide by zero"},
        LispCase{"(+ 1 \"a\")", "; error: bad argument type: numberp: \"a\""},
        LispCase{"(+ nil)", "; error: bad argument type: numberp: nil"},
        LispCase{"(- 'x)", "; error: bad argument type: numberp: X"},
        LispCase{"(* 2 '(1))", "; error: bad argument type: numberp: (1)"},
        LispCase{"(max 1 \"2\")", "; error: bad argument type: numberp: \"2\""},
        LispCase{"(sqrt 'x)", "; error: bad argument type: numberp: X"},
        LispCase{"(sqrt -1)", "; error: function undefined for argument: -1"},
        LispCase{"(sqrt -0.5)", "; error: function undefined for argument: -0.5"},
        LispCase{"(log 0)", "; error: function undefined for argument: 0"},
        LispCase{"(log -1.5)", "; error: function undefined for argument: -1.5"},
        LispCase{"(sin 1e309)", "; error: function undefined for argument: 1.#INF"},
        LispCase{"(expt -8 0.5)", "; error: function undefined for argument: -8"},
        // Beyond the integers fix answers the truncated real, as AutoLISP does.
        LispCase{"(fix 2147483648.7)", "2147483648.0"}, LispCase{"(fix -2147483649.5)", "-2147483649.0"},
        LispCase{"(fix 1e309)", "1.#INF"}, LispCase{"(fix (- 1e309 1e309))", "1.#IND"},
        LispCase{"(fix \"1\")", "; error: bad argument type: numberp: \"1\""},
        LispCase{"(gcd 0 5)", "; error: bad argument value: positive: 0"},
        LispCase{"(gcd 4 -2)", "; error: bad argument value: positive: -2"},
        LispCase{"(gcd 1.5 3)", "; error: bad argument type: fixnump: 1.5"},
        LispCase{"(logand 1.0 1)", "; error: bad argument type: fixnump: 1.0"},
        LispCase{"(lsh 1 2.0)", "; error: bad argument type: fixnump: 2.0"},
        LispCase{"(~ nil)", "; error: bad argument type: fixnump: nil"},
        LispCase{"(1+)", "; error: too few arguments"}, LispCase{"(1+ 1 2)", "; error: too many arguments"},
        LispCase{"(atan)", "; error: too few arguments"}, LispCase{"(atan 1 2 3)", "; error: too many arguments"},
        LispCase{"(expt 2)", "; error: too few arguments"}, LispCase{"(gcd 2)", "; error: too few arguments"},
        LispCase{"(fix)", "; error: too few arguments"}, LispCase{"(lsh 1 2 3)", "; error: too many arguments"}));

// The first argument decides whether numbers or strings are compared, and the error names the
// argument that does not fit. Checking goes on after the answer is known: (< 2 1 "x") still fails
// on "x". /= compares neighbours only, so (/= 1 2 1) is T. Strings compare by unsigned byte, which
// puts \377 after a. eq separates 1 from 1.0 and two equal strings, while equal accepts both. The
// fuzz is inclusive, as in (equal 1 2 1), and reaches into nested lists. Equal infinities need a
// direct comparison, because their difference is not a number.
INSTANTIATE_TEST_SUITE_P(
    Comparison, Evaluates,
    ::testing::Values(
        LispCase{"(< 1 2)", "T"}, LispCase{"(< 2 1)", "nil"}, LispCase{"(< 1 2 3)", "T"}, LispCase{"(< 1 3 2)", "nil"},
        LispCase{"(< 1 1.5)", "T"}, LispCase{"(<= 1 1.0)", "T"}, LispCase{"(< 1 1)", "nil"}, LispCase{"(> 3 2 1)", "T"},
        LispCase{"(> 3 3 1)", "nil"}, LispCase{"(>= 2 2 1)", "T"}, LispCase{"(<= 1 2 2 3)", "T"}, LispCase{"(< 1)", "T"},
        LispCase{"(< -2147483648 2147483647)", "T"}, LispCase{"(< 2147483647 2147483648.0)", "T"},
        LispCase{"(< -1e309 -1.0e300)", "T"}, LispCase{"(< -0.0 0)", "nil"}, LispCase{"(<= -0.0 0)", "T"},
        LispCase{"(< \"a\" \"b\")", "T"}, LispCase{"(< \"B\" \"a\")", "T"}, LispCase{"(< \"abc\" \"abd\")", "T"},
        LispCase{"(> \"b\" \"abc\")", "T"}, LispCase{"(< \"\" \"a\")", "T"}, LispCase{"(<= \"a\" \"a\")", "T"},
        LispCase{"(< \"a\" \"\\377\")", "T"},
        LispCase{"(/= 1 2)", "T"}, LispCase{"(/= 1 1.0)", "nil"}, LispCase{"(/= \"a\" \"b\")", "T"},
        LispCase{"(/= 1 2 1)", "T"}, LispCase{"(/= 1 1 2)", "nil"}, LispCase{"(/= 'a 'A)", "nil"}, LispCase{"(/= 1)", "T"},
        LispCase{"(<)", "; error: too few arguments"}, LispCase{"(/=)", "; error: too few arguments"},
        LispCase{"(< 1 \"a\")", "; error: bad argument type: numberp: \"a\""},
        LispCase{"(< \"a\" 1)", "; error: bad argument type: stringp: 1"},
        LispCase{"(< 'a 'b)", "; error: bad argument type: numberp: A"},
        LispCase{"(> nil)", "; error: bad argument type: numberp: nil"},
        LispCase{"(< 2 1 \"x\")", "; error: bad argument type: numberp: \"x\""},
        // eq: the same object, or the same atom.
        LispCase{"(eq 1 1)", "T"}, LispCase{"(eq 1 1.0)", "nil"}, LispCase{"(eq 1.5 1.5)", "T"}, LispCase{"(eq 'a 'A)", "T"},
        LispCase{"(eq \"a\" \"a\")", "nil"}, LispCase{"(setq s \"a\") (eq s s)", "T"}, LispCase{"(eq '(1) '(1))", "nil"},
        LispCase{"(setq l '(1 2)) (eq l l)", "T"}, LispCase{"(setq l '(1 2)) (eq (cdr l) (cdr l))", "T"},
        LispCase{"(eq nil nil)", "T"}, LispCase{"(eq nil 'nil)", "T"}, LispCase{"(eq t t)", "T"},
        LispCase{"(eq 1)", "; error: too few arguments"},
        // equal: by structure, numbers within the fuzz.
        LispCase{"(equal '(1 2) '(1 2))", "T"}, LispCase{"(equal \"a\" \"a\")", "T"}, LispCase{"(equal \"a\" \"A\")", "nil"},
        LispCase{"(equal 1 1.0)", "T"}, LispCase{"(equal 'a 'a)", "T"}, LispCase{"(equal 1.0 1.05)", "nil"},
        LispCase{"(equal 1.0 1.05 0.1)", "T"}, LispCase{"(equal 1.0 1.2 0.1)", "nil"}, LispCase{"(equal 1 2 1)", "T"},
        LispCase{"(equal '(1.0 (2.0)) '(1.01 (1.99)) 0.05)", "T"}, LispCase{"(equal '(1.0 (2.0)) '(1.01 (1.9)) 0.05)", "nil"},
        LispCase{"(equal '(1.0 2.0 3.0) '(1.0 2.0 3.0001) 1e-3)", "T"},
        LispCase{"(equal '(\"a\" 1.0) '(\"a\" 1.1) 0.5)", "T"}, LispCase{"(equal '(1 . 2.0) '(1 . 2.1) 0.5)", "T"},
        LispCase{"(equal '(1 . 2) '(1 . 2))", "T"}, LispCase{"(equal '(1 . 2) '(1 2))", "nil"},
        LispCase{"(equal '(1 2) '(1 2 3))", "nil"}, LispCase{"(equal nil '(nil))", "nil"},
        LispCase{"(equal 1e309 1e309)", "T"}, LispCase{"(equal 1e309 -1e309 1e300)", "nil"}, LispCase{"(equal 1 \"1\" 5)", "nil"},
        LispCase{"(equal 1 2 \"x\")", "; error: bad argument type: numberp: \"x\""},
        LispCase{"(equal 1)", "; error: too few arguments"}, LispCase{"(equal 1 2 3 4)", "; error: too many arguments"},
        // Predicates.
        LispCase{"(zerop 0)", "T"}, LispCase{"(zerop 0.0)", "T"}, LispCase{"(zerop -0.0)", "T"}, LispCase{"(zerop 1e-300)", "nil"},
        LispCase{"(zerop \"0\")", "; error: bad argument type: numberp: \"0\""},
        LispCase{"(minusp -1)", "T"}, LispCase{"(minusp 0)", "nil"}, LispCase{"(minusp -0.0)", "nil"}, LispCase{"(minusp -1e-300)", "T"},
        LispCase{"(minusp nil)", "; error: bad argument type: numberp: nil"},
        LispCase{"(numberp 1)", "T"}, LispCase{"(numberp 1.5)", "T"}, LispCase{"(numberp \"1\")", "nil"}, LispCase{"(numberp nil)", "nil"},
        LispCase{"(atom nil)", "T"}, LispCase{"(atom 'a)", "T"}, LispCase{"(atom \"s\")", "T"}, LispCase{"(atom '(1))", "nil"},
        LispCase{"(null nil)", "T"}, LispCase{"(null 0)", "nil"}, LispCase{"(null '())", "T"}, LispCase{"(null)", "; error: too few arguments"},
        LispCase{"(boundp 'never-set)", "nil"}, LispCase{"(setq bb 1) (boundp 'bb)", "T"}, LispCase{"(setq bb nil) (boundp 'bb)", "nil"},
        LispCase{"(boundp t)", "T"}, LispCase{"(boundp nil)", "nil"}, LispCase{"(boundp 'pi)", "T"}, LispCase{"(boundp 'car)", "T"},
        LispCase{"(defun f () 1) (boundp 'f)", "T"},
        LispCase{"(boundp 1)", "; error: bad argument type: symbolp: 1"},
        LispCase{"(boundp \"bb\")", "; error: bad argument type: symbolp: \"bb\""},
        LispCase{"(type 1)", "INT"}, LispCase{"(type 1.0)", "REAL"}, LispCase{"(type \"a\")", "STR"}, LispCase{"(type 'a)", "SYM"},
        LispCase{"(type t)", "SYM"}, LispCase{"(type '(1 . 2))", "LIST"}, LispCase{"(type nil)", "nil"},
        LispCase{"(type (ssadd))", "PICKSET"}, LispCase{"(type 2147483648)", "REAL"}));

// Literals beyond a double's range: too large is an infinity of the literal's sign, too small
// a zero of its sign; anything representable, subnormals included, reads as itself.
TEST(RealLiterals, OutOfRangeReadAsInfinityOrZero) {
    // Kept under a name so that the table can write -inf for the negative rows; negating an IEEE
    // infinity changes only its sign.
    const double inf = std::numeric_limits<double>::infinity();
    // Mantissa and exponent have to be judged together: 1000e306 and 0.01e311 are both 1e309 and
    // overflow, although neither exponent looks the same as the other. The twenty-digit exponents
    // do not fit a 64-bit integer, so they catch a reader that stores the exponent in one.
    // 1.7976931348623157e308 is the largest double, while the same digits ending in 159 lie past
    // the rounding midpoint and become infinite. The long row of digits has neither point nor
    // exponent and must still read as a real.
    const struct {
        // A bare token as it would stand in Lisp source, without quotes or spaces around it,
        // because it goes straight to the atom parser.
        const char* token;
        // The exact double expected, including the sign of a zero: 0.0 and -0.0 are different
        // expectations in this table.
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
    // The row type has no name, so auto is the practical way to bind to it.
    for (const auto& c : cases) {
        // Calling the parser directly gives access to the stored double. Going through the console
        // would leave only printed text to compare, after evaluation and formatting had also
        // played a part.
        ValuePtr v = parseAtom(c.token);
        // This has to be an ASSERT, since the next lines read through v and would crash on a null
        // pointer. The null test comes first for the same reason: && stops before v->type is
        // touched. A failure ends the whole test, so the rows after it are not tried. The type
        // check catches a token taken for a symbol or an integer, whose real field would say
        // nothing useful.
        ASSERT_TRUE(v != nullptr && v->type == Type::Real) << c.token;
        // No tolerance is used, because each row names one particular double. The smallest
        // subnormal differs from zero by so little that a tolerance could hide its loss, and
        // infinities compare equal to themselves without help.
        EXPECT_EQ(v->real, c.value) << c.token;
        // The comparison above cannot tell -0.0 from 0.0, as the two are equal in C++. Only the
        // sign bit shows that -1e-400 kept its minus when it shrank to zero.
        EXPECT_EQ(std::signbit(v->real), std::signbit(c.value)) << c.token;
    }
}

// The same kind of literals as above, now taken through reading, evaluation and printing, so a
// fault in how infinities are written shows up here even when the parser is right.
TEST_F(NumberBuiltins, OverflowingLiteralsPrintAsInfinities) {
    // An overflowing literal is neither an error nor a symbol: it evaluates to itself and prints
    // in the form that atof and rtos also give.
    EXPECT_EQ(value("1e309"), "1.#INF");
    // The minus belongs to the literal here, not to a call of the - function, and it has to
    // survive the overflow.
    EXPECT_EQ(value("-1e999"), "-1.#INF");
    // Underflow gives a real zero, so it prints with its decimal part; a plain 0 would mean that
    // the type had changed to integer.
    EXPECT_EQ(value("1e-400"), "0.0");
    // Infinities also have to work as operands and as list items. Here the minus is a function
    // call that negates the infinity, and 1 divided by infinity is an ordinary 0.0, not the divide
    // by zero error, which is kept for a zero divisor.
    EXPECT_EQ(value("(list 1e309 (- 1e309) (/ 1 1e309))"), "(1.#INF -1.#INF 0.0)");
}

}  // namespace
