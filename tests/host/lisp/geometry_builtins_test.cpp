// The console's point functions: 2-D and 3-D points keep their dimension, angles lie in
// [0, 2 pi), and inters tells segments from lines.
#include <gtest/gtest.h>

#include "console_fixture.h"

#include <string>


using namespace cadhost::lisp;
using kvtest::Evaluates;
using kvtest::LispCase;

namespace {

// Supplies the shared Evaluates test with point expressions and their exact printed results, so
// even the last digit of a number matters. The cases go from ordinary values to extremes and then
// to wrong arguments. One 2-D point makes the calculation flat: (0 0) to (3 4 12) is 5.0, while (0
// 0 0) to (3 4 12) is 13.0. The 1e200 distance catches a plain sum of squares, which would
// overflow a double. For inters, the lines through (0 0) (1 1) and (0 4) (4 0) meet at (2 2),
// beyond the first segment, so the answer is nil unless a fifth argument of nil lifts the segment
// limits.
INSTANTIATE_TEST_SUITE_P(
    Points, Evaluates,
    ::testing::Values(
        LispCase{"(polar '(1 1) 0 2)", "(3.0 1.0)"}, LispCase{"(polar '(1 1 3.5) 0 2)", "(3.0 1.0 3.5)"},
        LispCase{"(polar '(0 0) 1.5707963267948966 1)", "(6.123233995736766e-17 1.0)"},
        LispCase{"(polar '(0 0) 0 -1)", "(-1.0 0.0)"}, LispCase{"(polar '(2.5 -1 7) 3.141592653589793 0)", "(2.5 -1.0 7.0)"},
        LispCase{"(distance '(0 0) '(3 4))", "5.0"}, LispCase{"(distance '(0 0 0) '(3 4 12))", "13.0"},
        LispCase{"(distance '(0 0) '(3 4 12))", "5.0"}, LispCase{"(distance '(3 4 12) '(0 0))", "5.0"},
        LispCase{"(distance '(1 1) '(1 1))", "0.0"}, LispCase{"(distance '(0 0) '(1e200 1e200))", "1.414213562373095e+200"},
        LispCase{"(angle '(0 0) '(1 0))", "0.0"}, LispCase{"(angle '(0 0) '(0 1))", "1.5707963267948966"},
        LispCase{"(angle '(0 0) '(-1 0))", "3.141592653589793"}, LispCase{"(angle '(0 0) '(0 -1))", "4.71238898038469"},
        LispCase{"(angle '(1 1) '(0 0))", "3.9269908169872414"}, LispCase{"(angle '(1 1) '(1 1))", "0.0"},
        // Just below the axis rounds to a whole turn, which is 0; minus zero is no angle either.
        LispCase{"(angle '(0 0) '(1 -1e-20))", "0.0"}, LispCase{"(angle '(0 0) '(1 -0.0))", "0.0"},
        LispCase{"(angle '(0 0 0) '(0 0 5))", "0.0"}, LispCase{"(angle '(0 0 0) '(1 1 5))", "0.7853981633974483"},
        LispCase{"(inters '(0 0) '(2 2) '(0 2) '(2 0))", "(1.0 1.0)"},
        LispCase{"(inters '(0 0 0) '(2 2 0) '(0 2 0) '(2 0 0))", "(1.0 1.0 0.0)"},
        LispCase{"(inters '(0 0 0) '(2 2 2) '(0 2 0) '(2 0 2))", "(1.0 1.0 1.0)"},
        LispCase{"(inters '(0 0) '(1 1) '(0 4) '(4 0))", "nil"}, LispCase{"(inters '(0 0) '(1 1) '(0 4) '(4 0) nil)", "(2.0 2.0)"},
        LispCase{"(inters '(0 0) '(1 1) '(0 4) '(4 0) t)", "nil"}, LispCase{"(inters '(0 0) '(1 1) '(1 1) '(2 0))", "(1.0 1.0)"},
        LispCase{"(inters '(0 0) '(1 1) '(0 1) '(1 2))", "nil"}, LispCase{"(inters '(0 0) '(1 1) '(0 1) '(1 2) nil)", "nil"},
        LispCase{"(inters '(0 0) '(2 2) '(1 1) '(3 3) nil)", "nil"}, LispCase{"(inters '(0 0) '(0 0) '(0 1) '(1 0) nil)", "nil"},
        // Skew in space; with a 2-D point among them the lines meet in the XY plane.
        LispCase{"(inters '(0 0 0) '(2 2 0) '(0 2 1) '(2 0 1))", "nil"},
        LispCase{"(inters '(0 0 0) '(2 2 0) '(0 2 1) '(2 0))", "(1.0 1.0)"},
        LispCase{"(inters '(1e6 1e6 1e6) '(1000002 1000002 1000002) '(1e6 1000002 1e6) '(1000002 1e6 1000002))",
             "(1000001.0 1000001.0 1000001.0)"},
        LispCase{"(inters '(0 0) '(10 0) '(5 -1e-12) '(5 -1) nil)", "(5.0 0.0)"},
        LispCase{"(polar 1 0 1)", "; error: bad argument type: 2D/3D point: 1"},
        LispCase{"(polar '(1) 0 1)", "; error: bad argument type: 2D/3D point: (1)"},
        LispCase{"(polar '(1 2 3 4) 0 1)", "; error: bad argument type: 2D/3D point: (1 2 3 4)"},
        LispCase{"(polar '(1 \"a\") 0 1)", "; error: bad argument type: 2D/3D point: (1 \"a\")"},
        LispCase{"(polar '(1 . 2) 0 1)", "; error: bad argument type: 2D/3D point: (1 . 2)"},
        LispCase{"(polar '(0 0) \"a\" 1)", "; error: bad argument type: numberp: \"a\""},
        LispCase{"(polar '(0 0) 0)", "; error: too few arguments"},
        LispCase{"(distance nil '(0 0))", "; error: bad argument type: 2D/3D point: nil"},
        LispCase{"(angle '(0 0))", "; error: too few arguments"},
        LispCase{"(inters '(0 0) '(1 1) '(0 1))", "; error: too few arguments"},
        LispCase{"(inters '(0 0) '(1 1) '(0 1) 5)", "; error: bad argument type: 2D/3D point: 5"},
        LispCase{"(inters '(0 0) '(1 1) '(0 1) '(1 0) t t)", "; error: too many arguments"}));

}  // namespace
