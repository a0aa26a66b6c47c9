// The evaluator: special forms, functions a script defines, dynamic binding, the symbol table
// shared with applications, and the limits that keep a runaway script from crashing the host.
#include <gtest/gtest.h>

#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/strict.h"
#include "lisp/console.h"

using namespace cadhost::lisp;

namespace {

class EvaluatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        cadhost::resetSession();
        cadhost::resetStrictFaults();
        cadhost::takePrinted();
        console.keepTranscript(true);
    }
    void TearDown() override { EXPECT_EQ(cadhost::strictFaults(), 0) << cadhost::strictFaultLog(); }

    std::string value(const std::string& text) {
        try {
            return console.printForm(console.evalText(text));
        } catch (const std::exception& e) {
            return std::string("; error: ") + e.what();
        }
    }
    std::string transcript(const std::string& text) {
        console.run(text, "test.lsp");
        return console.takeTranscript();
    }

    Console console;
};

struct Case {
    const char* source;
    const char* printed;
};

class Forms : public EvaluatorTest, public ::testing::WithParamInterface<Case> {};

TEST_P(Forms, EvaluateToTheirPrintForm) { EXPECT_EQ(value(GetParam().source), GetParam().printed) << GetParam().source; }

INSTANTIATE_TEST_SUITE_P(
    Control, Forms,
    ::testing::Values(
        // cond: the first clause whose test holds; a clause without body answers its test.
        Case{"(cond ((= 1 2) 'a) ((= 1 1) 'b 'c) (t 'd))", "C"}, Case{"(cond ((car '(7))))", "7"},
        Case{"(cond (nil 1))", "nil"}, Case{"(cond)", "nil"},
        Case{"(cond 5)", "; error: bad argument type: consp: 5"},
        // and / or answer T or nil and stop at the first that decides.
        Case{"(and)", "T"}, Case{"(and 1 2)", "T"}, Case{"(and 1 nil (setq hit 1)) hit", "nil"},
        Case{"(or)", "nil"}, Case{"(or nil 2)", "T"}, Case{"(or 1 (setq hit 1)) hit", "nil"},
        // Loops answer the value of their body's last expression.
        Case{"(setq l '(1 2 3) n nil) (while l (setq n (cons (car l) n) l (cdr l))) n", "(3 2 1)"},
        Case{"(while nil 1)", "nil"}, Case{"(while)", "; error: too few arguments"},
        Case{"(setq r nil) (repeat 3 (setq r (cons 'x r)))", "(X X X)"},
        Case{"(repeat 0 (setq hit 1)) hit", "nil"}, Case{"(repeat -2 1)", "nil"},
        Case{"(repeat 2.0 1)", "; error: bad argument type: fixnump: 2.0"},
        Case{"(setq r nil) (foreach e '(a b) (setq r (cons e r)))", "(B A)"},
        Case{"(foreach e nil 1)", "nil"},
        Case{"(foreach e 5 1)", "; error: bad argument type: consp: 5"},
        Case{"(foreach 5 '(1) 1)", "; error: bad argument type: symbolp: 5"},
        // foreach binds its variable for the loop only.
        Case{"(setq e 'outer) (foreach e '(1 2) e) e", "OUTER"},
        Case{"(function car)", "CAR"}, Case{"'x", "X"}));

INSTANTIATE_TEST_SUITE_P(
    Functions, Forms,
    ::testing::Values(
        Case{"(defun pair (a b) (list a b))", "PAIR"}, Case{"(defun pair (a b) (list a b)) (pair 1 2)", "(1 2)"},
        Case{"(defun none () 'done) (none)", "DONE"}, Case{"(defun empty ()) (empty)", "nil"},
        Case{"(defun c:go () 'went) (c:go)", "WENT"},
        Case{"(defun pair (a b) (list a b)) (pair 1)", "; error: too few arguments"},
        Case{"(defun pair (a b) (list a b)) (pair 1 2 3)", "; error: too many arguments"},
        // Parameters and locals are restored after the call, also after an error.
        Case{"(setq a 'ga v 'gv) (defun f (a / v) (setq v a) (list a v)) (f 1)", "(1 1)"},
        Case{"(setq a 'ga v 'gv) (defun f (a / v) (setq v a)) (f 1) (list a v)", "(GA GV)"},
        Case{"(setq a 'ga) (defun f (a) (car a)) (f 5)", "; error: bad argument type: consp: 5"},
        Case{"(setq a 'ga) (defun f (a) (car a)) (f 5)", "; error: bad argument type: consp: 5"},
        // A called function sees its caller's bindings (dynamic scope).
        Case{"(defun inner () x) (defun outer (x) (inner)) (outer 'seen)", "SEEN"},
        Case{"(defun f x 1)", "; error: bad argument type: listp: X"},
        Case{"(defun f (1) 1)", "; error: bad argument type: symbolp: 1"},
        Case{"(defun 5 () 1)", "; error: bad argument type: symbolp: 5"},
        // lambda, apply, mapcar.
        Case{"((lambda (x) (list x x)) 1)", "(1 1)"},
        Case{"(mapcar '(lambda (x) (cons x x)) '(1 2))", "((1 . 1) (2 . 2))"},
        Case{"(mapcar (function (lambda (x) x)) '(1))", "(1)"},
        Case{"(mapcar 'cons '(1 2 3) '(a b))", "((1 . A) (2 . B))"},
        Case{"(mapcar car '((1) (2)))", "(1 2)"},
        Case{"(defun twice (x) (list x x)) (mapcar 'twice '(a))", "((A A))"},
        Case{"(mapcar 'car nil)", "nil"}, Case{"(mapcar 'car)", "; error: too few arguments"},
        Case{"(apply 'list '(1 2))", "(1 2)"}, Case{"(apply '(lambda (a b) b) '(1 2))", "2"},
        Case{"(apply 'and '(1 nil))", "nil"}, Case{"(apply 'or '(nil 2))", "T"},
        Case{"(apply 'list '(1 . 2))", "; error: bad argument type: listp: (1 . 2)"},
        Case{"(apply 5 nil)", "; error: bad function: 5"},
        Case{"(apply 'nosuch nil)", "; error: no function definition: NOSUCH"},
        Case{"(setq f car) (f '(9))", "9"}, Case{"(setq f '(1 2)) (f)", "; error: bad function: (1 2)"},
        Case{"(setq f 'g g 'f) (f)", "; error: stack overflow"},
        Case{"(eval '(list 1 2))", "(1 2)"}, Case{"(set 'q 4) q", "4"},
        Case{"(set \"q\" 4)", "; error: bad argument type: symbolp: \"q\""},
        Case{"(exit)", "; error: quit / exit abort"},
        Case{"pi", "3.141592653589793"}, Case{"(setq pi 3) pi", "3"}));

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
