// What a corner-rounding call trades with the console: a list of corners put under "#opoint"
// (each (x y 0), the 0 a short) and nil, both ways; overflowing literals reaching an
// application's number positions as infinities; and a caller's selection set freed inside the
// call, which then is stale for the console while the set handed back is its own.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "host/editor.h"
#include "host/runtime.h"

namespace {

// The fewest digits that read back as the same double.
std::string shortest(double v) {
    char num[64];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(num, sizeof num, "%.*g", digits, v);
        if (std::strtod(num, nullptr) == v || std::isnan(v)) break;
    }
    return num;
}

// One item after another: "RTSHORT 7, RTPOINT 1 2, RTLB, ..."; empty for no list.
std::string describe(const resbuf* rb) {
    std::string out;
    for (; rb != nullptr; rb = rb->rbnext) {
        if (!out.empty()) out += ", ";
        switch (rb->restype) {
        case RTSHORT: out += "RTSHORT " + std::to_string(rb->resval.rint); break;
        case RTLONG: out += "RTLONG " + std::to_string(rb->resval.rlong); break;
        case RTREAL: out += "RTREAL " + shortest(rb->resval.rreal); break;
        case RTSTR: out += std::string("RTSTR ") + rb->resval.rstring; break;
        case RTPOINT:
        case RT3DPOINT:
            out += rb->restype == RTPOINT ? "RTPOINT" : "RT3DPOINT";
            for (int i = 0; i < (rb->restype == RTPOINT ? 2 : 3); ++i) out += " " + shortest(rb->resval.rpoint[i]);
            break;
        case RTPICKS: out += "RTPICKS"; break;
        case RTENAME: out += "RTENAME"; break;
        case RTNIL: out += "RTNIL"; break;
        case RTLB: out += "RTLB"; break;
        case RTLE: out += "RTLE"; break;
        default: out += "code " + std::to_string(rb->restype); break;
        }
    }
    return out;
}

struct Corner {
    double x, y;
};

// Puts the corners under "#opoint" as the driver builds them: x and y rounded to 4 decimals,
// a short 0, the whole list in one pair of brackets (flat: the corner lists alone); nil for none.
void putCorners(const std::vector<Corner>& corners, bool flat) {
    resbuf* head = nullptr;
    resbuf** tail = &head;
    auto append = [&](resbuf* rb) {
        *tail = rb;
        while (*tail != nullptr) tail = &(*tail)->rbnext;
    };
    if (corners.empty()) {
        append(acutBuildList(RTNIL, 0));
    } else {
        // acutBuildList refuses an RTLB or RTLE without its match: the brackets come one by one.
        if (!flat) append(acutNewRb(RTLB));
        for (const Corner& c : corners) {
            append(acutBuildList(RTLB, RTREAL, std::round(c.x * 1e4) / 1e4, RTREAL, std::round(c.y * 1e4) / 1e4,
                                 RTSHORT, 0, RTLE, 0));
        }
        if (!flat) append(acutNewRb(RTLE));
    }
    acedPutSym("#opoint", head);
    acutRelRb(head);
}

// kv_args items...: its argument list, described.
// kv_opoint (points) [flat]: putCorners of the 2-D points.
// kv_getopoint: "#opoint" as acedGetSym hands it out inside a call, described.
// kv_takeset set-or-name [mode]: a new set of the same entities handed back; the caller's set is
//   freed (answer: the status of acedSSFree when that refuses), an entity name goes through a
//   set made and freed here. Mode "keep" frees nothing and answers nil; "leak" leaves the set
//   made from an entity name.
int entry(int msg, void*) {
    switch (msg) {
    case AcRx::kLoadDwgMsg:
        acedDefun("kv_args", 1);
        acedDefun("kv_opoint", 2);
        acedDefun("kv_getopoint", 3);
        acedDefun("kv_takeset", 4);
        break;
    case AcRx::kInvkSubrMsg: {
        const resbuf* args = acedGetArgs();
        switch (acedGetFunCode()) {
        case 1: acedRetStr(describe(args).c_str()); break;
        case 2: {
            std::vector<Corner> corners;
            for (const resbuf* p = args; p != nullptr && p->restype != RTLE; p = p->rbnext)
                if (p->restype == RTPOINT) corners.push_back({p->resval.rpoint[0], p->resval.rpoint[1]});
            bool flat = false;
            for (const resbuf* p = args; p != nullptr; p = p->rbnext) flat = flat || p->restype == RTT;
            putCorners(corners, flat);
            acedRetVoid();
            break;
        }
        case 3: {
            resbuf* got = nullptr;
            const int status = acedGetSym("#opoint", &got);
            acedRetStr(status == RTNORM ? describe(got).c_str() : "RTERROR");
            acutRelRb(got);
            break;
        }
        case 4: {
            if (args == nullptr) break;
            const std::string mode = args->rbnext != nullptr && args->rbnext->restype == RTSTR ? args->rbnext->resval.rstring : "";
            ads_name contours = {0, 0};
            const bool made = args->restype == RTENAME;
            if (made) {
                acedSSAdd(args->resval.rlname, nullptr, contours);
            } else if (args->restype == RTPICKS) {
                contours[0] = args->resval.rlname[0];
                contours[1] = args->resval.rlname[1];
            }
            if (mode == "keep") {
                acedRetNil();
                break;
            }
            ads_name result;
            acedSSAdd(nullptr, nullptr, result);
            Adesk::Int32 n = 0;
            acedSSLength(contours, &n);
            for (Adesk::Int32 i = 0; i < n; ++i) {
                ads_name e;
                if (acedSSName(contours, i, e) == RTNORM) acedSSAdd(e, result, result);
            }
            const int freed = made && mode == "leak" ? RTNORM : acedSSFree(contours);
            if (freed == RTNORM) {
                acedRetName(result, RTPICKS);
            } else {
                acedSSFree(result);
                acedRetInt(freed);
            }
            break;
        }
        default: break;
        }
        break;
    }
    default: break;
    }
    return 0;
}

class CornerReliefSymbolsTest : public kvtest::ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        app = cadhost::attachApplication(entry, nullptr, nullptr);
        ASSERT_NE(app, nullptr);
        cadhost::sendAppMessage(app, AcRx::kLoadDwgMsg);
        resbufs = cadhost::liveResbufCount();
    }
    void TearDown() override {
        EXPECT_EQ(cadhost::liveResbufCount(), resbufs);
        cadhost::unloadApplication(app);
        ConsoleTest::TearDown();
    }
    static std::string got(const char* name) {
        resbuf* list = reinterpret_cast<resbuf*>(1);
        if (acedGetSym(name, &list) != RTNORM) return "RTERROR";
        std::string text = describe(list);
        acutRelRb(list);
        return text;
    }
    void addLine(int y) {
        value("(entmake '((0 . \"LINE\") (10 0.0 " + std::to_string(y) + ".0 0.0) (11 1.0 " + std::to_string(y) +
              ".0 0.0)))");
    }

    cadhost::Application* app = nullptr;
    long resbufs = 0;
};

TEST_F(CornerReliefSymbolsTest, CornersPutInACallAreWhatTheConsolePrints) {
    struct Case {
        const char* call;
        const char* printed;
    };
    const Case cases[] = {
        {"(kv_opoint '((1.23456 -0.5) (3 4)))", "((1.2346 -0.5 0) (3.0 4.0 0))"},
        {"(kv_opoint '((10.00004 -7.99996)))", "((10.0 -8.0 0))"},
        // Without the outer brackets one corner is put as that corner, not a list of it.
        {"(kv_opoint '((1 2)) T)", "(1.0 2.0 0)"},
        {"(kv_opoint '((1 2) (3 4)) T)", "((1.0 2.0 0) (3.0 4.0 0))"},
        {"(kv_opoint nil)", "nil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        value("(setq #opoint '(stale))");
        EXPECT_EQ(value(c.call), "");   // the null symbol: prints nothing
        EXPECT_EQ(value("#opoint"), c.printed);
    }
    value("(kv_opoint '((1.23456 -0.5) (3 4)))");
    EXPECT_EQ(value("(mapcar 'type (car #opoint))"), "(REAL REAL INT)");
    EXPECT_EQ(value("(last (cadr #opoint))"), "0");
    // Each put replaces the last; nil unbinds.
    value("(kv_opoint nil)");
    EXPECT_EQ(value("(boundp '#opoint)"), "nil");
}

TEST_F(CornerReliefSymbolsTest, CornersSetInTheConsoleAreWhatAcedGetSymHandsOut) {
    struct Case {
        const char* value;
        const char* handedOut;
    };
    // (x y 0) has three numbers: it goes out as a 3-D point, its 0 as a real.
    const Case cases[] = {
        {"'((1.2346 -0.5 0) (3.0 4.0 0))", "RTLB, RT3DPOINT 1.2346 -0.5 0, RT3DPOINT 3 4 0, RTLE"},
        {"'((1.2346 -0.5 0))", "RTLB, RT3DPOINT 1.2346 -0.5 0, RTLE"},
        {"'(1.0 2.0 0)", "RT3DPOINT 1 2 0"},
        {"nil", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        value(std::string("(setq #opoint ") + c.value + ")");
        EXPECT_EQ(got("#opoint"), c.handedOut);
        EXPECT_EQ(value("(kv_getopoint)"), std::string("\"") + c.handedOut + "\"");
    }
    // Unset is nil too: RTNORM and no list.
    value("(setq #opoint nil)");
    resbuf* list = reinterpret_cast<resbuf*>(1);
    EXPECT_EQ(acedGetSym("#opoint", &list), RTNORM);
    EXPECT_EQ(list, nullptr);
}

// Number positions see an overflowing literal as an infinity and an underflowing one as a zero,
// of its sign; text stays text, and an integer literal beyond 32 bits is a real.
TEST_F(CornerReliefSymbolsTest, OverflowingLiteralsReachAnApplicationAsInfinities) {
    struct Case {
        const char* call;
        const char* seen;
    };
    const Case cases[] = {
        {"(kv_args 1e309 -1e999)", "RTREAL inf, RTREAL -inf"},
        {"(kv_args 1e-400 -1e-400)", "RTREAL 0, RTREAL -0"},
        {"(kv_args \"1e309\")", "RTSTR 1e309"},
        {"(kv_args '(1e309 0))", "RTPOINT inf 0"},
        {"(kv_args 2147483647 2147483648 -2147483649 4.9 32768)",
         "RTLONG 2147483647, RTREAL 2147483648, RTREAL -2147483649, RTREAL 4.9, RTLONG 32768"},
    };
    for (const Case& c : cases) EXPECT_EQ(value(c.call), std::string("\"") + c.seen + "\"") << c.call;
}

TEST_F(CornerReliefSymbolsTest, ACallersSetFreedInsideTheCallIsStaleAfterIt) {
    addLine(0);
    addLine(5);
    value("(setq ss (ssget \"X\"))");
    EXPECT_EQ(value("(setq r (kv_takeset ss))"), "<Selection set: 2>");
    EXPECT_EQ(cadhost::strictFaults(), 0) << cadhost::strictFaultLog();
    // The console still holds the name; the set behind it is gone.
    EXPECT_EQ(value("ss"), "<Selection set: 1>");
    EXPECT_EQ(value("(sslength ss)"), "; error: bad argument type: lselsetp: <Selection set: 1>");
    EXPECT_EQ(value("(ssname ss 0)"), "nil");
    EXPECT_EQ(value("(sslength r)"), "2");
    EXPECT_EQ(value("(equal (ssname r 1) (entlast))"), "T");
    // Freeing it again is refused, which is no fault either.
    EXPECT_EQ(value("(kv_takeset ss)"), std::to_string(RTERROR));

    // A set kept by the call (the parameter error) stays the caller's and usable.
    value("(setq kept (ssget \"X\"))");
    EXPECT_EQ(value("(kv_takeset kept \"keep\")"), "nil");
    EXPECT_EQ(value("(sslength kept)"), "2");
    EXPECT_EQ(cadhost::strictFaults(), 0) << cadhost::strictFaultLog();
}

TEST_F(CornerReliefSymbolsTest, ASetMadeFromAnEntityNameMustBeFreedInTheCall) {
    addLine(0);
    EXPECT_EQ(value("(sslength (kv_takeset (entlast)))"), "1");
    EXPECT_EQ(cadhost::strictFaults(), 0) << cadhost::strictFaultLog();
    EXPECT_EQ(value("(sslength (kv_takeset (entlast) \"leak\"))"), "1");
    EXPECT_EQ(cadhost::strictFaults(), 1);
    EXPECT_NE(cadhost::strictFaultLog().find("selection set"), std::string::npos) << cadhost::strictFaultLog();
    cadhost::resetStrictFaults();
}

}  // namespace
