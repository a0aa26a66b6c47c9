// The console's point functions: 2-D and 3-D points keep their dimension, angles lie in
// [0, 2 pi), and inters tells segments from lines.
#include <gtest/gtest.h>

#include <string>

#include "host/session.h"
#include "host/strict.h"
#include "lisp/console.h"

using namespace cadhost::lisp;

namespace {

class GeometryBuiltins : public ::testing::Test {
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

class GeometryCases : public GeometryBuiltins, public ::testing::WithParamInterface<Case> {};

TEST_P(GeometryCases, PrintAsAutoLisp) { EXPECT_EQ(value(GetParam().source), GetParam().printed) << GetParam().source; }

INSTANTIATE_TEST_SUITE_P(
    Points, GeometryCases,
    ::testing::Values(
        Case{"(polar '(1 1) 0 2)", "(3.0 1.0)"}, Case{"(polar '(1 1 3.5) 0 2)", "(3.0 1.0 3.5)"},
        Case{"(polar '(0 0) 1.5707963267948966 1)", "(6.123233995736766e-17 1.0)"},
        Case{"(polar '(0 0) 0 -1)", "(-1.0 0.0)"}, Case{"(polar '(2.5 -1 7) 3.141592653589793 0)", "(2.5 -1.0 7.0)"},
        Case{"(distance '(0 0) '(3 4))", "5.0"}, Case{"(distance '(0 0 0) '(3 4 12))", "13.0"},
        Case{"(distance '(0 0) '(3 4 12))", "5.0"}, Case{"(distance '(3 4 12) '(0 0))", "5.0"},
        Case{"(distance '(1 1) '(1 1))", "0.0"}, Case{"(distance '(0 0) '(1e200 1e200))", "1.414213562373095e+200"},
        Case{"(angle '(0 0) '(1 0))", "0.0"}, Case{"(angle '(0 0) '(0 1))", "1.5707963267948966"},
        Case{"(angle '(0 0) '(-1 0))", "3.141592653589793"}, Case{"(angle '(0 0) '(0 -1))", "4.71238898038469"},
        Case{"(angle '(1 1) '(0 0))", "3.9269908169872414"}, Case{"(angle '(1 1) '(1 1))", "0.0"},
        // Just below the axis rounds to a whole turn, which is 0; minus zero is no angle either.
        Case{"(angle '(0 0) '(1 -1e-20))", "0.0"}, Case{"(angle '(0 0) '(1 -0.0))", "0.0"},
        Case{"(angle '(0 0 0) '(0 0 5))", "0.0"}, Case{"(angle '(0 0 0) '(1 1 5))", "0.7853981633974483"},
        Case{"(inters '(0 0) '(2 2) '(0 2) '(2 0))", "(1.0 1.0)"},
        Case{"(inters '(0 0 0) '(2 2 0) '(0 2 0) '(2 0 0))", "(1.0 1.0 0.0)"},
        Case{"(inters '(0 0 0) '(2 2 2) '(0 2 0) '(2 0 2))", "(1.0 1.0 1.0)"},
        Case{"(inters '(0 0) '(1 1) '(0 4) '(4 0))", "nil"}, Case{"(inters '(0 0) '(1 1) '(0 4) '(4 0) nil)", "(2.0 2.0)"},
        Case{"(inters '(0 0) '(1 1) '(0 4) '(4 0) t)", "nil"}, Case{"(inters '(0 0) '(1 1) '(1 1) '(2 0))", "(1.0 1.0)"},
        Case{"(inters '(0 0) '(1 1) '(0 1) '(1 2))", "nil"}, Case{"(inters '(0 0) '(1 1) '(0 1) '(1 2) nil)", "nil"},
        Case{"(inters '(0 0) '(2 2) '(1 1) '(3 3) nil)", "nil"}, Case{"(inters '(0 0) '(0 0) '(0 1) '(1 0) nil)", "nil"},
        // Skew in space; with a 2-D point among them the lines meet in the XY plane.
        Case{"(inters '(0 0 0) '(2 2 0) '(0 2 1) '(2 0 1))", "nil"},
        Case{"(inters '(0 0 0) '(2 2 0) '(0 2 1) '(2 0))", "(1.0 1.0)"},
        Case{"(inters '(1e6 1e6 1e6) '(1000002 1000002 1000002) '(1e6 1000002 1e6) '(1000002 1e6 1000002))",
             "(1000001.0 1000001.0 1000001.0)"},
        Case{"(inters '(0 0) '(10 0) '(5 -1e-12) '(5 -1) nil)", "(5.0 0.0)"},
        Case{"(polar 1 0 1)", "; error: bad argument type: 2D/3D point: 1"},
        Case{"(polar '(1) 0 1)", "; error: bad argument type: 2D/3D point: (1)"},
        Case{"(polar '(1 2 3 4) 0 1)", "; error: bad argument type: 2D/3D point: (1 2 3 4)"},
        Case{"(polar '(1 \"a\") 0 1)", "; error: bad argument type: 2D/3D point: (1 \"a\")"},
        Case{"(polar '(1 . 2) 0 1)", "; error: bad argument type: 2D/3D point: (1 . 2)"},
        Case{"(polar '(0 0) \"a\" 1)", "; error: bad argument type: numberp: \"a\""},
        Case{"(polar '(0 0) 0)", "; error: too few arguments"},
        Case{"(distance nil '(0 0))", "; error: bad argument type: 2D/3D point: nil"},
        Case{"(angle '(0 0))", "; error: too few arguments"},
        Case{"(inters '(0 0) '(1 1) '(0 1))", "; error: too few arguments"},
        Case{"(inters '(0 0) '(1 1) '(0 1) 5)", "; error: bad argument type: 2D/3D point: 5"},
        Case{"(inters '(0 0) '(1 1) '(0 1) '(1 0) t t)", "; error: too many arguments"}));

}  // namespace
