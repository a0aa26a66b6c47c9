// Console values to result-buffer lists and back: the types an application function sees, and
// what its answer is worth to AutoLISP.
#include <gtest/gtest.h>

#include <sstream>

#include "host/runtime.h"
#include "host/session.h"
#include "lisp/convert.h"
#include "lisp/printer.h"
#include "lisp/reader.h"

using namespace cadhost::lisp;

namespace {

// Turns console values into result-buffer chains and back, and compares each chain or printed
// value with an expected text. Input comes from the reader without being evaluated, shape() writes
// a chain as one line of text, and prin1Form() does the same for values. The fixture counts live
// result buffers around each test, so whoever receives a chain must release it with acutRelRb
// before the test ends, and a conversion that throws must release what it had built so far.
class ConvertTest : public ::testing::Test {
protected:
    void SetUp() override {
        cadhost::resetSession();
        // Counted after the session reset, so that only what the test itself does can change the
        // number.
        before = cadhost::liveResbufCount();
    }
    void TearDown() override { EXPECT_EQ(cadhost::liveResbufCount(), before) << "a list was not released"; }
    long before = 0;
};

// "RTSHORT:1 RTLB RTREAL:2.5 RTLE ..." for a chain.
std::string shape(const resbuf* rb) {
    std::ostringstream out;
    for (; rb != nullptr; rb = rb->rbnext) {
        // A position above 0 means something has been written, so items are separated by spaces
        // with none in front.
        if (out.tellp() > 0) out << ' ';
        switch (rb->restype) {
        case RTSHORT: out << "RTSHORT:" << rb->resval.rint; break;
        case RTLONG: out << "RTLONG:" << rb->resval.rlong; break;
        case RTREAL: out << "RTREAL:" << formatReal(rb->resval.rreal); break;
        case RTSTR: out << "RTSTR:" << rb->resval.rstring; break;
        case RTPOINT: out << "RTPOINT:" << rb->resval.rpoint[0] << ',' << rb->resval.rpoint[1]; break;
        case RT3DPOINT:
            out << "RT3DPOINT:" << rb->resval.rpoint[0] << ',' << rb->resval.rpoint[1] << ',' << rb->resval.rpoint[2];
            break;
        case RTLB: out << "RTLB"; break;
        case RTLE: out << "RTLE"; break;
        case RTDOTE: out << "RTDOTE"; break;
        case RTNIL: out << "RTNIL"; break;
        case RTT: out << "RTT"; break;
        case RTVOID: out << "RTVOID"; break;
        case RTENAME: out << "RTENAME:" << rb->resval.rlname[0]; break;
        case RTPICKS: out << "RTPICKS:" << rb->resval.rlname[0]; break;
        // Written as 0 so that it looks like the other groups, which print their plain code in the
        // default branch.
        case RTDXF0: out << "0:" << rb->resval.rstring; break;
        default: {
            out << rb->restype << ':';
            // resval is a union, so the group code has to decide which member is read. Code 62
            // holds a short and prints as 62:3; code 8 holds a string.
            switch (cadhost::valueKind(rb->restype)) {
            case cadhost::ValueKind::String: out << rb->resval.rstring; break;
            case cadhost::ValueKind::Real: out << formatReal(rb->resval.rreal); break;
            case cadhost::ValueKind::Short: out << rb->resval.rint; break;
            case cadhost::ValueKind::Long: out << rb->resval.rlong; break;
            case cadhost::ValueKind::Point:
                out << rb->resval.rpoint[0] << ',' << rb->resval.rpoint[1] << ',' << rb->resval.rpoint[2];
                break;
            default: out << '?';
            }
        }
        }
    }
    return out.str();
}

std::vector<ValuePtr> values(const char* text) { return readAll(text); }

struct ArgCase {
    const char* values;  // read, not evaluated: quote nothing
    const char* items;
};

class ToApplication : public ConvertTest, public ::testing::WithParamInterface<ArgCase> {};

// Every item prints at least its type, so an empty shape for empty input means that the chain
// itself is null.
TEST_P(ToApplication, EachValueBecomesItsItems) {
    resbuf* rb = toResbufList(values(GetParam().values));
    EXPECT_EQ(shape(rb), GetParam().items) << GetParam().values;
    acutRelRb(rb);
}

// Integers outside -32768 to 32767 become RTLONG. A list of exactly two or three numbers becomes a
// point, even when all are integers, while one or four numbers stay a list between RTLB and RTLE.
// An inner () is read as nil and so becomes RTNIL.
INSTANTIATE_TEST_SUITE_P(
    Table, ToApplication,
    ::testing::Values(
        ArgCase{"", ""}, ArgCase{"32767 -32768", "RTSHORT:32767 RTSHORT:-32768"},
        ArgCase{"32768 -32769 2147483647", "RTLONG:32768 RTLONG:-32769 RTLONG:2147483647"},
        ArgCase{"2.5 \"s\"", "RTREAL:2.5 RTSTR:s"}, ArgCase{"nil t", "RTNIL RTT"},
        ArgCase{"(1 2)", "RTPOINT:1,2"}, ArgCase{"(1.5 2 3)", "RT3DPOINT:1.5,2,3"},
        ArgCase{"(1)", "RTLB RTSHORT:1 RTLE"}, ArgCase{"(1 2 3 4)", "RTLB RTSHORT:1 RTSHORT:2 RTSHORT:3 RTSHORT:4 RTLE"},
        ArgCase{"(1 \"a\")", "RTLB RTSHORT:1 RTSTR:a RTLE"},
        ArgCase{"((0 0) (3 4))", "RTLB RTPOINT:0,0 RTPOINT:3,4 RTLE"},
        ArgCase{"(1 . 2)", "RTLB RTSHORT:1 RTDOTE RTSHORT:2 RTLE"},
        ArgCase{"(1 2 . 3)", "RTLB RTSHORT:1 RTSHORT:2 RTDOTE RTSHORT:3 RTLE"},
        ArgCase{"((\"x\" . 1) (()))", "RTLB RTLB RTSTR:x RTDOTE RTSHORT:1 RTLE RTLB RTNIL RTLE RTLE"}));

TEST_F(ConvertTest, NamesAndTheNullSymbolConvert) {
    // The second numbers differ from 0 only for the selection set, where the check on name[1]
    // shows that both halves are carried over.
    const std::int64_t e[2] = {41, 0}, s[2] = {7, 3};
    resbuf* rb = toResbufList({makeEname(e), makePicks(s), nullSymbol()});
    EXPECT_EQ(shape(rb), "RTENAME:41 RTPICKS:7 RTVOID");
    std::vector<ValuePtr> back = fromResbufList(rb);
    // Released before the values are looked at, so they must hold copies and not point into the
    // chain.
    acutRelRb(rb);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0]->type, Type::Ename);
    EXPECT_EQ(back[1]->type, Type::Picks);
    EXPECT_EQ(back[1]->name[1], 3);
    EXPECT_TRUE(isNullSymbol(back[2]));
}

// The bad symbol comes last, after two items and an open list are already converted. The throw
// leaves no chain for the caller to release, so the count in TearDown is what shows that the
// partial one was freed.
TEST_F(ConvertTest, SymbolsOtherThanTAreRefusedWithoutLeaking) {
    EXPECT_THROW(toResbufList(values("1 \"two\" (3 foo)")), LispError);
}

TEST_F(ConvertTest, RoundTripKeepsStructure) {
    const char* text = "(1 70000 -2.5 \"q\\\"s\" (1 2) (1 2 3 4) (a . \"b\") ((1 . 2) nil) nil t)";
    std::vector<ValuePtr> in = listItems(readAll(text).front());
    // Symbols are not values an application takes; use strings in their place.
    in[6] = cons(makeString("a"), makeString("b"));
    resbuf* rb = toResbufList(in);
    std::vector<ValuePtr> back = fromResbufList(rb);
    acutRelRb(rb);
    // Not everything returns as it went: (1 2) travels as a point and comes back as reals, (1.0
    // 2.0), while the four-number list keeps its integers.
    EXPECT_EQ(prin1Form(makeList(back)),
              "(1 70000 -2.5 \"q\\\"s\" (1.0 2.0) (1 2 3 4) (\"a\" . \"b\") ((1 . 2) nil) nil T)");
}

struct ResultCase {
    const char* values;
    const char* printed;
};

class ResultOfAFunction : public ConvertTest, public ::testing::WithParamInterface<ResultCase> {};

// No items give nil, one item gives that value itself, and several are gathered into a list. So
// "(1 2)" is a single point, but "(1 2) (3 4)" is a list of two.
TEST_P(ResultOfAFunction, IsOneValue) {
    resbuf* rb = toResbufList(values(GetParam().values));
    EXPECT_EQ(prin1Form(resultValue(rb)), GetParam().printed) << GetParam().values;
    acutRelRb(rb);
}

INSTANTIATE_TEST_SUITE_P(Table, ResultOfAFunction,
                         ::testing::Values(ResultCase{"", "nil"}, ResultCase{"\"one\"", "\"one\""},
                                           ResultCase{"(1 2)", "(1.0 2.0)"},
                                           ResultCase{"(1 \"a\")", "(1 \"a\")"},
                                           ResultCase{"(1 2) (3 4)", "((1.0 2.0) (3.0 4.0))"},
                                           ResultCase{"1 \"a\" 2.5", "(1 \"a\" 2.5)"}));

// The group code, not the value's own type, decides how each item is stored: the integer 2 under
// group 40 becomes the real 2.0, and a 2-D point under group 10 gets z = 0. The pairs become flat
// items without list or dot markers.
TEST_F(ConvertTest, FiltersBecomeGroupItems) {
    resbuf* rb = toDxfList(readAll("((0 . \"CIRCLE\") (8 . \"HOLES\") (62 . 3) (40 . 2) (10 1 2) (-4 . \"<OR\"))").front());
    EXPECT_EQ(shape(rb), "0:CIRCLE 8:HOLES 62:3 40:2.0 10:1,2,0 -4:<OR");
    acutRelRb(rb);
    // With no filter there is no chain at all, not an empty item.
    EXPECT_EQ(toDxfList(nullptr), nullptr);
}

struct BadFilter {
    const char* filter;
    const char* message;
};

class RefusedFilter : public ConvertTest, public ::testing::WithParamInterface<BadFilter> {};

TEST_P(RefusedFilter, SaysWhy) {
    try {
        resbuf* rb = toDxfList(readAll(GetParam().filter).front());
        // Only reached if a bad filter is accepted; releasing the chain here keeps that failure
        // from also showing up as a leak.
        acutRelRb(rb);
        FAIL() << "accepted " << GetParam().filter;
    } catch (const LispError& e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
}

// Conversion is strict one way only: an integer may fill a real group, but 1.5 is refused for the
// integer group 62. In the first row a good item precedes the bad one, so a partly built chain
// must be released.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedFilter,
    ::testing::Values(BadFilter{"((8 . \"A\") (0 . 5))", "bad argument type: stringp: 5"},
                      BadFilter{"((62 . 1.5))", "bad argument type: fixnump: 1.5"},
                      BadFilter{"((10 . 1))", "bad argument type: point: 1"},
                      BadFilter{"((\"x\" . 1))", "bad argument type: DXF group: (\"x\" . 1)"},
                      BadFilter{"((5000 . 1))", "bad argument type: DXF group: (5000 . 1)"},
                      BadFilter{"((8 . \"A\") . 3)", "bad argument type: listp: ((8 . \"A\") . 3)"}));

TEST_F(ConvertTest, EntityGroupsReadAsEntgetShowsThem) {
    const ads_name ent = {77, 0};
    const ads_point p = {1.0, 2.0, 3.0};
    // The closing 0 ends the argument list, which is why the entity type is passed as RTDXF0 and
    // not as 0. The arguments are variadic and not converted to fit their codes, so a real group
    // needs 1.0 and not 1.
    resbuf* rb = acutBuildList(-1, ent, RTDXF0, "LWPOLYLINE", 8, "0", 38, 0.5, 90, 2, 10, p, 42, 1.0, -3,
                               1001, "KV", 1000, "text", 1040, 1.5, 1001, "OTHER", 1070, 4, 0);
    ASSERT_NE(rb, nullptr);
    // Replaces how entities are named in print, so the expected text can hold the fixed number 77.
    struct Handles : NameFormatter {
        std::string entity(const std::int64_t n[2]) const override { return std::to_string(n[0]); }
    } names;
    // The point loses its z of 3 because the entity is an LWPOLYLINE. After -3 each 1001 opens a
    // new sublist headed by its string, and the groups up to the next 1001 go into it.
    EXPECT_EQ(prin1Form(makeList(fromResbufList(rb)), &names),
              "((-1 . <Entity name: 77>) (0 . \"LWPOLYLINE\") (8 . \"0\") (38 . 0.5) (90 . 2) (10 1.0 2.0) "
              "(42 . 1.0) (-3 (\"KV\" (1000 . \"text\") (1040 . 1.5)) (\"OTHER\" (1070 . 4))))");
    acutRelRb(rb);
}

}  // namespace
