// Two rules the linking and conversion workers lean on: an integer variable set with a real
// that holds a whole number, and acedEntSel clearing ERRNO when it picks or reads a keyword.
#include <cmath>
#include <limits>
#include <string>

#include "editor_fixture.h"

namespace {

class SetVarEntSelTest : public EditorTest {
protected:
    static short shortOf(const char* var) {
        resbuf rb{};
        EXPECT_EQ(acedGetVar(var, &rb), RTNORM);
        EXPECT_EQ(rb.restype, RTSHORT);
        return rb.resval.rint;
    }
    static int setReal(const char* var, double v) {
        resbuf rb{};
        rb.restype = RTREAL;
        rb.resval.rreal = v;
        return acedSetVar(var, &rb);
    }
};

TEST_F(SetVarEntSelTest, AnIntegerVariableTakesARealHoldingAWholeNumberInRange) {
    struct Case {
        const char* name;
        double value;
        int answer;
        short after;   // the variable's value afterwards
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"OSMODE", 0.0, RTNORM, 0},       {"OSMODE", 4133.0, RTNORM, 4133},
        {"CMDECHO", 0.0, RTNORM, 0},      {"CMDECHO", -0.0, RTNORM, 0},
        {"CMDECHO", 1.0, RTNORM, 1},      {"CMDECHO", 2.0, RTERROR, 1},
        {"CMDECHO", 0.5, RTERROR, 1},     {"OSMODE", 32768.0, RTERROR, 4133},
        {"OSMODE", -1.0, RTERROR, 4133},  {"OSMODE", 1e300, RTERROR, 4133},
        {"OSMODE", inf, RTERROR, 4133},   {"OSMODE", std::nan(""), RTERROR, 4133},
        {"ERRNO", -3.0, RTNORM, -3},      {"ERRNO", 40000.0, RTERROR, -3},
        {"PICKBOX", 7.000001, RTERROR, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
        EXPECT_EQ(setReal(c.name, c.value), c.answer);
        EXPECT_EQ(shortOf(c.name), c.after);
    }
    // A real variable is untouched by the rule; a string one still refuses a number.
    EXPECT_EQ(setReal("FILLETRAD", 2.0), RTNORM);
    EXPECT_EQ(getReal("FILLETRAD"), 2.0);
    EXPECT_EQ(setReal("CLAYER", 0.0), RTERROR);
}

TEST_F(SetVarEntSelTest, EntSelSetsErrnoToZeroOnAPickOrAKeyword) {
    const std::string handle = addLine(0, 0, 10, 0).handle().toString();
    ads_name ent;
    ads_point p;
    struct Step {
        const char* answer;
        const char* keywords;   // for acedInitGet, or null
        int status;
        short errnoAfter;
    };
    const Step steps[] = {
        {"50,50", nullptr, RTERROR, 7},  {"5,1", nullptr, RTNORM, 0},
        {"", nullptr, RTERROR, 52},      {"PLine", "Setup PLine Point", RTKWORD, 0},
        {"nonsense", nullptr, RTERROR, 7}, {handle.c_str(), nullptr, RTNORM, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.answer);
        cadhost::setAnswers({s.answer});
        if (s.keywords) acedInitGet(0, s.keywords);
        EXPECT_EQ(acedEntSel(nullptr, ent, p), s.status);
        EXPECT_EQ(shortOf("ERRNO"), s.errnoAfter);
    }
    cadhost::takePrinted();
}
}  // namespace
