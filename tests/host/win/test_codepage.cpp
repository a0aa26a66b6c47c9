// The ANSI code page: SYSCODEPAGE (read-only, set from the command line), GetACP, and the lead
// bytes and upper-casing of _ismbblead and _mbsupr in each page.
#include <gtest/gtest.h>

#include <string>

#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/strict.h"
#include "host/win.h"

namespace {

// The session is reset on both sides, so a page chosen in one test does not reach the next. The
// faults are checked ahead of the closing reset, with the log as the failure text.
class WinCodePageTest : public ::testing::Test {
protected:
    void SetUp() override { cadhost::resetSession(); }
    void TearDown() override {
        EXPECT_EQ(cadhost::strictFaults(), 0) << cadhost::strictFaultLog();
        cadhost::resetSession();
    }
    // Sets the page as the command line would. The ASSERT leaves only this helper, so the calling
    // test carries on after a failure.
    static void use(const char* page) {
        std::string error;
        ASSERT_TRUE(cadhost::setSystemVariableFromText("SYSCODEPAGE", page, error)) << error;
    }
    static std::string sysCodePage() {
        resbuf rb{};
        EXPECT_EQ(acedGetVar("SYSCODEPAGE", &rb), RTNORM);
        EXPECT_EQ(rb.restype, RTSTR);
        // The text is copied before acutDelString frees the string that acedGetVar handed to the
        // caller.
        std::string text = rb.resval.rstring != nullptr ? rb.resval.rstring : "";
        acutDelString(rb.resval.rstring);
        return text;
    }
};

TEST_F(WinCodePageTest, SysCodePageNamesThePageGetAcpAnswers) {
    EXPECT_EQ(sysCodePage(), "ANSI_1252");
    EXPECT_EQ(GetACP(), 1252u);
    // Lower case is accepted but reads back in capitals, as the "ansi_932" row shows.
    const struct {
        const char* set;
        const char* reads;
        UINT acp;
    } cases[] = {
        {"ANSI_932", "ANSI_932", 932},   {"ANSI_936", "ANSI_936", 936}, {"ANSI_949", "ANSI_949", 949},
        {"ANSI_950", "ANSI_950", 950},   {"ansi_932", "ANSI_932", 932}, {"ANSI_1252", "ANSI_1252", 1252},
    };
    for (const auto& c : cases) {
        use(c.set);
        EXPECT_EQ(sysCodePage(), c.reads) << c.set;
        EXPECT_EQ(GetACP(), c.acp) << c.set;
    }
}

TEST_F(WinCodePageTest, OnlyTheFivePagesAreTaken) {
    // Starting from a page other than the default matters: a refusal that fell back to 1252 would
    // otherwise go unnoticed.
    use("ANSI_936");
    // Near misses for a loose parser: a valid name with a digit too many, the bare number, the
    // prefix alone and a leading space.
    for (const char* bad : {"ANSI_1251", "ANSI_9320", "932", "ANSI_", "", " ANSI_932", "UTF-8"}) {
        std::string error;
        EXPECT_FALSE(cadhost::setSystemVariableFromText("SYSCODEPAGE", bad, error)) << bad;
        EXPECT_NE(error.find("bad value for SYSCODEPAGE"), std::string::npos) << error;
        EXPECT_EQ(GetACP(), 936u) << "unchanged after " << bad;
    }
}

// The same value is accepted by setSystemVariableFromText, so it is the route that is refused here
// and not the page.
TEST_F(WinCodePageTest, ApplicationsCannotSetIt) {
    resbuf rb{};
    rb.restype = RTSTR;
    rb.resval.rstring = const_cast<char*>("ANSI_932");
    EXPECT_EQ(acedSetVar("SYSCODEPAGE", &rb), RTERROR);
    EXPECT_EQ(GetACP(), 1252u);
}

// A new document keeps the page; only the session reset brings back 1252.
TEST_F(WinCodePageTest, TheMachinesPageOutlivesTheDocumentNotTheSession) {
    use("ANSI_949");
    cadhost::newDocument();
    EXPECT_EQ(GetACP(), 949u);
    EXPECT_EQ(sysCodePage(), "ANSI_949");
    cadhost::resetSession();
    EXPECT_EQ(GetACP(), 1252u);
}

TEST_F(WinCodePageTest, LeadBytesOfEachPage) {
    // The probes sit on the edges of the ranges. Page 932 has lead bytes from 0x81 to 0x9F and
    // from 0xE0 to 0xFC, so 0x80, 0xA0, 0xDF and 0xFD must answer no. The other three double-byte
    // pages run from 0x81 to 0xFE.
    const unsigned probes[] = {0x00, 0x61, 0x80, 0x81, 0x9F, 0xA0, 0xDF, 0xE0, 0xFC, 0xFD, 0xFE, 0xFF};
    const struct {
        const char* page;
        const char* leads;   // one letter a probe: L lead, - not
    } cases[] = {
        {"ANSI_1252", "------------"},
        {"ANSI_932", "---LL--LL---"},
        {"ANSI_936", "---LLLLLLLL-"},
        {"ANSI_949", "---LLLLLLLL-"},
        {"ANSI_950", "---LLLLLLLL-"},
    };
    for (const auto& c : cases) {
        use(c.page);
        std::string got;
        for (unsigned probe : probes) got += _ismbblead(probe) ? 'L' : '-';
        EXPECT_EQ(got, c.leads) << c.page;
    }
    use("ANSI_932");
    // A byte read through a signed char, and a wider value: only the low byte counts.
    EXPECT_TRUE(_ismbblead(static_cast<unsigned>(static_cast<char>(0x81))));
    // The low byte of 0x1E0 is 0xE0, a lead byte on this page; that of 0x1A0 is 0xA0, which is
    // not.
    EXPECT_TRUE(_ismbblead(0x1E0u));
    EXPECT_FALSE(_ismbblead(0x1A0u));
}

// A lead byte and the byte after it are passed over as a pair, so on page 932 the "a" after 0x82
// stays while the "b" after it becomes "B". A lead byte at the very end must not carry the scan
// past the terminator.
TEST_F(WinCodePageTest, UpperCaseKeepsEachSecondByte) {
    // Some literals are split because a hex escape takes in every hex digit that follows: "\x81a"
    // would be one escape.
    const struct {
        const char* page;
        const char* text;
        const char* upper;
    } cases[] = {
        {"ANSI_1252", "abz{`xyz", "ABZ{`XYZ"},
        {"ANSI_1252", "\xe9t\xe9", "\xe9T\xe9"},   // only a-z change
        {"ANSI_1252", "\x81" "a", "\x81" "A"},
        {"ANSI_932", "\x82" "a" "b", "\x82" "a" "B"},
        {"ANSI_932", "\xe0z\xfcq", "\xe0z\xfcq"},
        {"ANSI_932", "\xb1" "a\xa0" "b", "\xb1" "A\xa0" "B"},   // single-byte katakana
        {"ANSI_932", "\xfd" "a", "\xfd" "A"},
        {"ANSI_936", "\xfd" "a", "\xfd" "a"},
        {"ANSI_936", "\x81" "\x81" "a", "\x81" "\x81" "A"},     // a lead byte as second byte
        {"ANSI_949", "n\xb0" "a" "m", "N\xb0" "a" "M"},
        {"ANSI_950", "ab\x81", "AB\x81"},                       // a lead byte with no second half
        {"ANSI_950", "", ""},
    };
    for (const auto& c : cases) {
        use(c.page);
        // _mbsupr works in place, so each row gets a writable copy of its literal.
        std::string buffer = c.text;
        unsigned char* text = reinterpret_cast<unsigned char*>(buffer.data());
        EXPECT_EQ(_mbsupr(text), text);
        EXPECT_EQ(buffer, c.upper) << c.page << " " << c.text;
    }
    EXPECT_EQ(_mbsupr(nullptr), nullptr);
}

}  // namespace
