// The evaluator: special forms, functions a script defines, dynamic binding, the symbol table
// shared with applications, and the limits that keep a runaway script from crashing the host.
#include <gtest/gtest.h>

#include "console_fixture.h"

#include "host/editor.h"
#include "host/runtime.h"

using namespace cadhost::lisp;
using kvtest::Evaluates;
using kvtest::LispCase;

namespace {

using EvaluatorTest = kvtest::ConsoleTest;

INSTANTIATE_TEST_SUITE_P(
    Control, Evaluates,
    ::testing::Values(
        // cond: the first clause whose test holds; a clause without body answers its test.
        LispCase{"(cond ((= 1 2) 'a) ((= 1 1) 'b 'c) (t 'd))", "C"}, LispCase{"(cond ((car '(7))))", "7"},
        LispCase{"(cond (nil 1))", "nil"}, LispCase{"(cond)", "nil"},
        LispCase{"(cond 5)", "; error: bad argument type: consp: 5"},
        // and / or answer T or nil and stop at the first that decides.
        LispCase{"(and)", "T"}, LispCase{"(and 1 2)", "T"}, LispCase{"(and 1 nil (setq hit 1)) hit", "nil"},
        LispCase{"(or)", "nil"}, LispCase{"(or nil 2)", "T"}, LispCase{"(or 1 (setq hit 1)) hit", "nil"},
        // Loops answer the value of their body's last expression.
        LispCase{"(setq l '(1 2 3) n nil) (while l (setq n (cons (car l) n) l (cdr l))) n", "(3 2 1)"},
        LispCase{"(while nil 1)", "nil"}, LispCase{"(while)", "; error: too few arguments"},
        LispCase{"(setq r nil) (repeat 3 (setq r (cons 'x r)))", "(X X X)"},
        LispCase{"(repeat 0 (setq hit 1)) hit", "nil"}, LispCase{"(repeat -2 1)", "nil"},
        LispCase{"(repeat 2.0 1)", "; error: bad argument type: fixnump: 2.0"},
        LispCase{"(setq r nil) (foreach e '(a b) (setq r (cons e r)))", "(B A)"},
        LispCase{"(foreach e nil 1)", "nil"},
        LispCase{"(foreach e 5 1)", "; error: bad argument type: consp: 5"},
        LispCase{"(foreach 5 '(1) 1)", "; error: bad argument type: symbolp: 5"},
        // foreach binds its variable for the loop only.
        LispCase{"(setq e 'outer) (foreach e '(1 2) e) e", "OUTER"},
        LispCase{"(function car)", "CAR"}, LispCase{"'x", "X"}));

INSTANTIATE_TEST_SUITE_P(
    Functions, Evaluates,
    ::testing::Values(
        LispCase{"(defun pair (a b) (list a b))", "PAIR"}, LispCase{"(defun pair (a b) (list a b)) (pair 1 2)", "(1 2)"},
        LispCase{"(defun none () 'done) (none)", "DONE"}, LispCase{"(defun empty ()) (empty)", "nil"},
        LispCase{"(defun c:go () 'went) (c:go)", "WENT"},
        LispCase{"(defun pair (a b) (list a b)) (pair 1)", "; error: too few arguments"},
        LispCase{"(defun pair (a b) (list a b)) (pair 1 2 3)", "; error: too many arguments"},
        // Parameters and locals are restored after the call, also after an error.
        LispCase{"(setq a 'ga v 'gv) (defun f (a / v) (setq v a) (list a v)) (f 1)", "(1 1)"},
        LispCase{"(setq a 'ga v 'gv) (defun f (a / v) (setq v a)) (f 1) (list a v)", "(GA GV)"},
        LispCase{"(setq a 'ga) (defun f (a) (car a)) (f 5)", "; error: bad argument type: consp: 5"},
        LispCase{"(setq a 'ga) (defun f (a) (car a)) (f 5)", "; error: bad argument type: consp: 5"},
        // A called function sees its caller's bindings (dynamic scope).
        LispCase{"(defun inner () x) (defun outer (x) (inner)) (outer 'seen)", "SEEN"},
        LispCase{"(defun f x 1)", "; error: bad argument type: listp: X"},
        LispCase{"(defun f (1) 1)", "; error: bad argument type: symbolp: 1"},
        LispCase{"(defun 5 () 1)", "; error: bad argument type: symbolp: 5"},
        // lambda, apply, mapcar.
        LispCase{"((lambda (x) (list x x)) 1)", "(1 1)"},
        LispCase{"(mapcar '(lambda (x) (cons x x)) '(1 2))", "((1 . 1) (2 . 2))"},
        LispCase{"(mapcar (function (lambda (x) x)) '(1))", "(1)"},
        LispCase{"(mapcar 'cons '(1 2 3) '(a b))", "((1 . A) (2 . B))"},
        LispCase{"(mapcar car '((1) (2)))", "(1 2)"},
        LispCase{"(defun twice (x) (list x x)) (mapcar 'twice '(a))", "((A A))"},
        LispCase{"(mapcar 'car nil)", "nil"}, LispCase{"(mapcar 'car)", "; error: too few arguments"},
        LispCase{"(apply 'list '(1 2))", "(1 2)"}, LispCase{"(apply '(lambda (a b) b) '(1 2))", "2"},
        LispCase{"(apply 'and '(1 nil))", "nil"}, LispCase{"(apply 'or '(nil 2))", "T"},
        LispCase{"(apply 'list '(1 . 2))", "; error: bad argument type: listp: (1 . 2)"},
        LispCase{"(apply 5 nil)", "; error: bad function: 5"},
        LispCase{"(apply 'nosuch nil)", "; error: no function definition: NOSUCH"},
        LispCase{"(setq f car) (f '(9))", "9"}, LispCase{"(setq f '(1 2)) (f)", "; error: bad function: (1 2)"},
        LispCase{"(setq f 'g g 'f) (f)", "; error: stack overflow"},
        LispCase{"(eval '(list 1 2))", "(1 2)"}, LispCase{"(set 'q 4) q", "4"},
        LispCase{"(set \"q\" 4)", "; error: bad argument type: symbolp: \"q\""},
        LispCase{"(exit)", "; error: quit / exit abort"},
        LispCase{"pi", "3.141592653589793"}, LispCase{"(setq pi 3) pi", "3"}));

TEST_F(EvaluatorTest, RunawayRecursionIsAnErrorAndTheConsoleGoesOn) {
    const std::string out = transcript(
        "(defun down (x) (down x)) (down 1)"
        "(defun viamap (x) (mapcar 'viamap (list x))) (viamap 1)"
        "(defun viaeval (x) (eval (list 'viaeval x))) (viaeval 1)"
        "(princ \"alive\")");
    EXPECT_EQ(out,
              "DOWN\n; error: stack overflow\n"
              "VIAMAP\n; error: stack overflow\n"
              "VIAEVAL\n; error: stack overflow\n"
              "alive\n\"alive\"\n");
}

TEST_F(EvaluatorTest, ListsNestNoDeeperThanTheirWalkersCanGo) {
    // Printing, comparing and freeing a list walk into its cars; a list built deeper than they
    // can follow is refused where it is built.
    EXPECT_EQ(value("(setq x nil) (repeat 100000 (setq x (list x)))"), "; error: nesting too deep");
    EXPECT_EQ(value("(length x)"), "1");
    EXPECT_EQ(value("(setq long nil) (repeat 100000 (setq long (cons 1 long))) (length long)"), "100000");
}

TEST_F(EvaluatorTest, AnEvaluationLimitStopsAnEndlessLoop) {
    console.setEvaluationLimit(10000);
    EXPECT_EQ(transcript("(while t) (princ 1)"),
              "; error: evaluation limit reached\n; error: evaluation limit reached\n");
    console.setEvaluationLimit(0);
    EXPECT_EQ(transcript("(princ 1)"), "1\n1\n");
}

TEST_F(EvaluatorTest, ApplicationsAndScriptsShareTheDocumentsSymbols) {
    EXPECT_EQ(value("(setq #bdia 2.5 lst '(1 \"a\"))"), "(1 \"a\")");
    resbuf* got = nullptr;
    ASSERT_EQ(acedGetSym("#BDIA", &got), RTNORM);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->restype, RTREAL);
    EXPECT_EQ(got->resval.rreal, 2.5);
    acutRelRb(got);
    ASSERT_EQ(acedGetSym("lst", &got), RTNORM);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->restype, RTLB);
    acutRelRb(got);

    const ads_point p = {1, 2, 0};
    resbuf* point = acutBuildList(RTPOINT, p, 0);
    ASSERT_EQ(acedPutSym("#opoint", point), RTNORM);
    acutRelRb(point);
    EXPECT_EQ(value("#opoint"), "(1.0 2.0)");
    EXPECT_EQ(acedPutSym("#opoint", nullptr), RTNORM);
    EXPECT_EQ(value("#opoint"), "nil");

    // A value that holds symbols, like a function, has no result-buffer form: the application is
    // told so, not handed garbage.
    value("(defun f (x) x)");
    EXPECT_EQ(acedGetSym("F", &got), RTERROR);
    EXPECT_EQ(got, nullptr);

    // A new document starts with no symbols.
    cadhost::newDocument();
    EXPECT_EQ(value("#bdia"), "nil");
}

}  // namespace

namespace {

// Every console function, given odd arguments of every kind, answers or fails with an error
// message: nothing crashes, hangs or leaves anything behind. The prompts find no answer (cancel).
TEST_F(EvaluatorTest, EveryFunctionTakesOddArguments) {
    const char* const odd[] = {"nil", "t", "0", "-1", "2147483647", "1e308", "-1e-308", "\"\"", "\"x\"",
                               "'sym", "'(1 2)", "'(1 . 2)", "'((1 2) (3))", "(entlast)", "(ssadd)"};
    for (const std::string& name : console.functionNames()) {
        if (name == "EXIT" || name == "QUIT" || name == "WHILE" || name == "LOAD") continue;
        std::vector<std::string> calls{"(" + name + ")"};
        for (const char* arg : odd) {
            calls.push_back("(" + name + " " + arg + ")");
            calls.push_back("(" + name + " " + arg + " " + arg + ")");
        }
        calls.push_back("(" + name + " 1 2 3 4)");
        for (const std::string& call : calls) {
            console.setEvaluationLimit(100000);
            value(call);
            EXPECT_EQ(cadhost::strictFaults(), 0) << call << ": " << cadhost::strictFaultLog();
            cadhost::resetStrictFaults();
        }
    }
    console.setEvaluationLimit(0);
}

}  // namespace
