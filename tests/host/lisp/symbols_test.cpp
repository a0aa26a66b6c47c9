// One symbol table for the console and the plug-in: what acedPutSym makes of a result-buffer
// list, what acedGetSym hands out for a value the console set, both ways, from outside a call
// and from inside an application's function while a script's locals are bound.
#include <cstring>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "host/editor.h"
#include "host/runtime.h"

namespace {

// One line per item: "RTSHORT 7", "RTPOINT 1 2", "RTLB", ...; empty for no list.
std::string describe(const resbuf* rb) {
    std::string out;
    for (; rb != nullptr; rb = rb->rbnext) {
        if (!out.empty()) out += ", ";
        char num[64];
        switch (rb->restype) {
        case RTSHORT: out += "RTSHORT " + std::to_string(rb->resval.rint); break;
        case RTLONG: out += "RTLONG " + std::to_string(rb->resval.rlong); break;
        case RTREAL:
            std::snprintf(num, sizeof num, "%.17g", rb->resval.rreal);
            out += std::string("RTREAL ") + num;
            break;
        case RTSTR: out += std::string("RTSTR \"") + rb->resval.rstring + "\""; break;
        case RTPOINT:
        case RT3DPOINT:
            out += rb->restype == RTPOINT ? "RTPOINT" : "RT3DPOINT";
            for (int i = 0; i < (rb->restype == RTPOINT ? 2 : 3); ++i) {
                std::snprintf(num, sizeof num, " %.17g", rb->resval.rpoint[i]);
                out += num;
            }
            break;
        case RTENAME: out += "RTENAME"; break;
        case RTPICKS: out += "RTPICKS"; break;
        case RTT: out += "RTT"; break;
        case RTNIL: out += "RTNIL"; break;
        case RTVOID: out += "RTVOID"; break;
        case RTLB: out += "RTLB"; break;
        case RTLE: out += "RTLE"; break;
        case RTDOTE: out += "RTDOTE"; break;
        default: out += "code " + std::to_string(rb->restype); break;
        }
    }
    return out;
}

// kv_getsym "NAME": the symbol as acedGetSym hands it out, handed back as a value.
// kv_putsym "NAME" items...: acedPutSym of the items after the name.
// kv_describe "NAME": acedGetSym's list described item by item, or "RTERROR".
int entry(int msg, void*) {
    switch (msg) {
    case AcRx::kLoadDwgMsg:
        acedDefun("kv_getsym", 1);
        acedDefun("kv_putsym", 2);
        acedDefun("kv_describe", 3);
        break;
    case AcRx::kInvkSubrMsg: {
        const resbuf* args = acedGetArgs();
        if (args == nullptr || args->restype != RTSTR) {
            acedRetNil();
            break;
        }
        resbuf* got = nullptr;
        switch (acedGetFunCode()) {
        case 1:
            if (acedGetSym(args->resval.rstring, &got) == RTNORM) acedRetList(got);
            break;
        case 2: acedRetInt(acedPutSym(args->resval.rstring, args->rbnext)); break;
        case 3: {
            const int r = acedGetSym(args->resval.rstring, &got);
            acedRetStr(r == RTNORM ? describe(got).c_str() : "RTERROR");
            break;
        }
        default: break;
        }
        acutRelRb(got);
        break;
    }
    default: break;
    }
    return 0;
}

class SymbolsTest : public kvtest::ConsoleTest {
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
    // acedGetSym's list, described; "RTERROR" when it refuses (and then hands out nothing).
    static std::string got(const char* name) {
        resbuf* list = reinterpret_cast<resbuf*>(1);
        if (acedGetSym(name, &list) != RTNORM) return list == nullptr ? "RTERROR" : "RTERROR, and a list";
        std::string text = describe(list);
        acutRelRb(list);
        return text;
    }
    // A line of model space for the names.
    void addLine() { value("(entmake '((0 . \"LINE\") (10 0.0 0.0 0.0) (11 1.0 0.0 0.0)))"); }

    cadhost::Application* app = nullptr;
    long resbufs = 0;
};

// ---------------------------------------------------------------------------------------------
// acedPutSym: the list becomes the value AutoLISP sees: one item as itself, several as a list.

struct PutCase {
    const char* name;
    std::vector<resbuf> items;   // chained in order; strings point at literals
    const char* printed;         // the console's print form of the symbol
};

resbuf item(short type) {
    resbuf rb{};
    rb.restype = type;
    return rb;
}
resbuf shortItem(short v) {
    resbuf rb = item(RTSHORT);
    rb.resval.rint = v;
    return rb;
}
resbuf longItem(std::int32_t v) {
    resbuf rb = item(RTLONG);
    rb.resval.rlong = v;
    return rb;
}
resbuf realItem(double v, short type = RTREAL) {
    resbuf rb = item(type);
    rb.resval.rreal = v;
    return rb;
}
resbuf stringItem(const char* text, short type = RTSTR) {
    resbuf rb = item(type);
    rb.resval.rstring = const_cast<char*>(text);
    return rb;
}
resbuf pointItem(double x, double y, double z, short type) {
    resbuf rb = item(type);
    rb.resval.rpoint[0] = x;
    rb.resval.rpoint[1] = y;
    rb.resval.rpoint[2] = z;
    return rb;
}

class PutSymTest : public SymbolsTest, public ::testing::WithParamInterface<PutCase> {};

TEST_P(PutSymTest, TheConsoleReadsWhatWasPut) {
    std::vector<resbuf> chain = GetParam().items;
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) chain[i].rbnext = &chain[i + 1];
    value("(setq #v 'before)");
    ASSERT_EQ(acedPutSym("#v", chain.empty() ? nullptr : chain.data()), RTNORM);
    EXPECT_EQ(value("#v"), GetParam().printed);
    // nil unbinds: the symbol is gone, not bound to nil.
    EXPECT_EQ(value("(if (boundp '#v) 'bound 'unbound)"), std::string(GetParam().printed) == "nil" ? "UNBOUND" : "BOUND");
}

const PutCase kPuts[] = {
    {"short", {shortItem(7)}, "7"},
    {"negative_short", {shortItem(-32768)}, "-32768"},
    {"long", {longItem(100000)}, "100000"},
    {"long_that_would_fit_a_short", {longItem(5)}, "5"},
    {"real", {realItem(2.5)}, "2.5"},
    {"whole_real_stays_real", {realItem(3.0)}, "3.0"},
    {"angle_is_a_real", {realItem(1.5, RTANG)}, "1.5"},
    {"string", {stringItem("a \"b\"")}, "\"a \\\"b\\\"\""},
    {"empty_string", {stringItem("")}, "\"\""},
    {"point_is_a_list_of_two", {pointItem(1, 2, 99, RTPOINT)}, "(1.0 2.0)"},
    {"3d_point_is_a_list_of_three", {pointItem(1, 2, 3, RT3DPOINT)}, "(1.0 2.0 3.0)"},
    {"t", {item(RTT)}, "T"},
    {"nil_item_unbinds", {item(RTNIL)}, "nil"},
    {"no_list_unbinds", {}, "nil"},
    {"empty_list_is_nil", {item(RTLB), item(RTLE)}, "nil"},
    {"several_items_are_a_list", {shortItem(1), stringItem("a"), realItem(0.5)}, "(1 \"a\" 0.5)"},
    {"a_list_of_one_list_is_that_list", {item(RTLB), shortItem(1), shortItem(2), item(RTLE)}, "(1 2)"},
    {"nested_lists",
     {item(RTLB), shortItem(1), item(RTLB), realItem(2.0), item(RTLB), stringItem("x"), item(RTLE), item(RTLE),
      item(RTLE)},
     "(1 (2.0 (\"x\")))"},
    {"dotted_pair", {item(RTLB), shortItem(1), item(RTDOTE), stringItem("a"), item(RTLE)}, "(1 . \"a\")"},
    {"dotted_list", {item(RTLB), shortItem(1), shortItem(2), item(RTDOTE), shortItem(3), item(RTLE)}, "(1 2 . 3)"},
    {"association_list",
     {item(RTLB), item(RTLB), shortItem(8), item(RTDOTE), stringItem("0"), item(RTLE), item(RTLB), shortItem(62),
      item(RTDOTE), shortItem(1), item(RTLE), item(RTLE)},
     "((8 . \"0\") (62 . 1))"},
    {"points_in_a_list", {item(RTLB), pointItem(1, 2, 0, RTPOINT), pointItem(3, 4, 5, RT3DPOINT), item(RTLE)},
     "((1.0 2.0) (3.0 4.0 5.0))"},
    {"nil_and_t_in_a_list", {item(RTLB), item(RTNIL), item(RTT), item(RTLB), item(RTLE), item(RTLE)}, "(nil T nil)"},
    {"a_group_item_is_a_pair", {stringItem("WIRE", 8)}, "(8 . \"WIRE\")"},
};
void PrintTo(const PutCase& c, std::ostream* os) { *os << c.name; }
INSTANTIATE_TEST_SUITE_P(Items, PutSymTest, ::testing::ValuesIn(kPuts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SymbolsTest, PutNamesAndSets) {
    addLine();
    ads_name line;
    ASSERT_EQ(acdbEntLast(line), RTNORM);
    resbuf name = item(RTENAME);
    name.resval.rlname[0] = line[0];
    name.resval.rlname[1] = line[1];
    ASSERT_EQ(acedPutSym("#e", &name), RTNORM);
    EXPECT_EQ(value("(eq #e (entlast))"), "T");

    // A set put there belongs to the symbol: no leak, and the console can use and free it.
    ads_name ss;
    ASSERT_EQ(acedSSAdd(line, nullptr, ss), RTNORM);
    resbuf set = item(RTPICKS);
    set.resval.rlname[0] = ss[0];
    set.resval.rlname[1] = ss[1];
    ASSERT_EQ(acedPutSym("#ss", &set), RTNORM);
    cadhost::endOfCallChecks("put");
    EXPECT_EQ(value("(sslength #ss)"), "1");
    EXPECT_EQ(value("(eq (ssname #ss 0) #e)"), "T");
    acedSSFree(ss);
}

TEST_F(SymbolsTest, PutRefusesNoName) {
    resbuf one = shortItem(1);
    EXPECT_EQ(acedPutSym(nullptr, &one), RTERROR);
    EXPECT_EQ(acedPutSym("", &one), RTERROR);
}

// ---------------------------------------------------------------------------------------------
// acedGetSym: the value goes out as an argument of an application's function would.

struct GetCase {
    const char* expression;   // the value given to #v with setq
    const char* handedOut;    // acedGetSym's list, described
    const char* back;         // the console's value after acedPutSym of that list
};

class GetSymTest : public SymbolsTest, public ::testing::WithParamInterface<GetCase> {};

TEST_P(GetSymTest, HandedOutAsArgumentsAre) {
    const GetCase& c = GetParam();
    value(std::string("(setq #v ") + c.expression + ")");
    EXPECT_EQ(got("#v"), c.handedOut) << c.expression;
    // The application's functions see the same: an argument list built from the value, and
    // acedGetSym's list from inside a call.
    if (std::strcmp(c.handedOut, "RTERROR") != 0) {
        std::string quoted = "\"";
        for (const char* p = c.handedOut; *p != '\0'; ++p) quoted += *p == '"' ? std::string("\\\"") : std::string(1, *p);
        EXPECT_EQ(value("(kv_describe \"#v\")"), quoted + "\"") << c.expression;
        resbuf* list = nullptr;
        ASSERT_EQ(acedGetSym("#v", &list), RTNORM);
        ASSERT_EQ(acedPutSym("#back", list), RTNORM);
        acutRelRb(list);
        EXPECT_EQ(value("#back"), c.back) << c.expression;
        EXPECT_EQ(value("(kv_getsym \"#v\")"), c.back) << c.expression;
    }
}

const GetCase kGets[] = {
    {"7", "RTSHORT 7", "7"},
    {"-32768", "RTSHORT -32768", "-32768"},
    {"32767", "RTSHORT 32767", "32767"},
    {"32768", "RTLONG 32768", "32768"},
    {"-2147483648", "RTLONG -2147483648", "-2147483648"},
    {"2.5", "RTREAL 2.5", "2.5"},
    {"1e300", "RTREAL 1.0000000000000001e+300", "1.0e+300"},
    {"\"text\"", "RTSTR \"text\"", "\"text\""},
    {"T", "RTT", "T"},
    {"'(1 2)", "RTPOINT 1 2", "(1.0 2.0)"},
    {"'(1 2.5 3)", "RT3DPOINT 1 2.5 3", "(1.0 2.5 3.0)"},
    {"'(1 2 3 4)", "RTLB, RTSHORT 1, RTSHORT 2, RTSHORT 3, RTSHORT 4, RTLE", "(1 2 3 4)"},
    {"'(1 \"2\")", "RTLB, RTSHORT 1, RTSTR \"2\", RTLE", "(1 \"2\")"},
    {"'(1)", "RTLB, RTSHORT 1, RTLE", "(1)"},
    {"'(1 . 2)", "RTLB, RTSHORT 1, RTDOTE, RTSHORT 2, RTLE", "(1 . 2)"},
    {"'(8 . \"0\")", "RTLB, RTSHORT 8, RTDOTE, RTSTR \"0\", RTLE", "(8 . \"0\")"},
    {"'(1 2 . 3)", "RTLB, RTSHORT 1, RTSHORT 2, RTDOTE, RTSHORT 3, RTLE", "(1 2 . 3)"},
    {"'((1 2) (3 4 5))", "RTLB, RTPOINT 1 2, RT3DPOINT 3 4 5, RTLE", "((1.0 2.0) (3.0 4.0 5.0))"},
    {"'(\"a\" (1 (2 . \"b\")) nil)",
     "RTLB, RTSTR \"a\", RTLB, RTSHORT 1, RTLB, RTSHORT 2, RTDOTE, RTSTR \"b\", RTLE, RTLE, RTNIL, RTLE",
     "(\"a\" (1 (2 . \"b\")) nil)"},
    {"'(T nil)", "RTLB, RTT, RTNIL, RTLE", "(T nil)"},
    {"'((8 . \"0\") (10 1.0 2.0 3.0))",
     "RTLB, RTLB, RTSHORT 8, RTDOTE, RTSTR \"0\", RTLE, RTLB, RTSHORT 10, RTREAL 1, RTREAL 2, RTREAL 3, RTLE, RTLE",
     "((8 . \"0\") (10 1.0 2.0 3.0))"},
    {"nil", "", "nil"},
    // Symbols other than T have no result-buffer form.
    {"'(a b)", "RTERROR", ""},
    {"'(1 . a)", "RTERROR", ""},
    {"'car", "RTERROR", ""},
};
void PrintTo(const GetCase& c, std::ostream* os) { *os << c.expression; }
INSTANTIATE_TEST_SUITE_P(Values, GetSymTest, ::testing::ValuesIn(kGets));

TEST_F(SymbolsTest, GetNamesSetsAndPi) {
    addLine();
    value("(setq #e (entlast) #ss (ssget \"X\"))");
    EXPECT_EQ(got("#e"), "RTENAME");
    EXPECT_EQ(got("#ss"), "RTPICKS");
    resbuf* list = nullptr;
    ASSERT_EQ(acedGetSym("#e", &list), RTNORM);
    ads_name last;
    ASSERT_EQ(acdbEntLast(last), RTNORM);
    EXPECT_EQ(list->resval.rlname[0], last[0]);
    acutRelRb(list);
    // PI reads as pi in the console until a script sets it; the plug-in reads the same.
    EXPECT_EQ(got("PI"), "RTREAL 3.1415926535897931");
    EXPECT_EQ(got("pi"), "RTREAL 3.1415926535897931");
    value("(setq pi 3)");
    EXPECT_EQ(got("PI"), "RTSHORT 3");
    EXPECT_EQ(got("#unset"), "");
    EXPECT_EQ(got(""), "RTERROR");
    EXPECT_EQ(acedGetSym("#e", nullptr), RTERROR);
}

// Names are case-insensitive both ways.
TEST_F(SymbolsTest, NamesIgnoreCase) {
    value("(setq #Bdia 6.5)");
    EXPECT_EQ(got("#BDIA"), "RTREAL 6.5");
    EXPECT_EQ(got("#bdia"), "RTREAL 6.5");
    resbuf one = shortItem(2);
    ASSERT_EQ(acedPutSym("#pcs", &one), RTNORM);
    EXPECT_EQ(value("#PCS"), "2");
}

// Inside a call, the plug-in sees the caller's bindings, a script's locals included, and what
// it puts there is the script's until the local binding ends.
TEST_F(SymbolsTest, ACallSeesAndSetsTheScriptsBindings) {
    value("(setq #v 'global)");
    value("(defun f (/ #v) (setq #v '(1 . \"x\")) (kv_getsym \"#v\"))");
    EXPECT_EQ(value("(f)"), "(1 . \"x\")");
    EXPECT_EQ(value("#v"), "GLOBAL");
    value("(defun g (#v) (kv_putsym \"#v\" 9 8) #v)");
    EXPECT_EQ(value("(g 1)"), "(9 8)");
    EXPECT_EQ(value("#v"), "GLOBAL");
    EXPECT_EQ(value("(kv_putsym \"#w\" \"a\" '(1 2) 3.5)"), "5100");   // RTNORM
    EXPECT_EQ(value("#w"), "(\"a\" (1.0 2.0) 3.5)");
    EXPECT_EQ(value("(kv_putsym \"#w\")"), "5100");
    EXPECT_EQ(value("(boundp '#w)"), "nil");
    EXPECT_EQ(value("(kv_getsym \"#unset\")"), "nil");
}

// Each document has its own table, and a new one starts empty.
TEST_F(SymbolsTest, ANewDocumentStartsEmpty) {
    resbuf one = shortItem(1);
    ASSERT_EQ(acedPutSym("#pcs", &one), RTNORM);
    cadhost::newDocument();
    EXPECT_EQ(got("#pcs"), "");
    EXPECT_EQ(value("#pcs"), "nil");
}

}  // namespace
