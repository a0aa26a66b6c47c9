// Numbers and lines at the tag level: the quick ways taken for the forms drawings are full of
// must give exactly what the general ones give, for those forms and every other.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "dxf/tags.h"
#include "host/database.h"
#include "host/dxf.h"

namespace {

using cadhost::dxf::ParseFailure;
using cadhost::dxf::Tag;
using cadhost::dxf::TagReader;
using cadhost::dxf::TagWriter;

// Holds the tag layer against simpler reckonings of the same results: reals against
// std::from_chars, handles against known numbers, lines against text built piece by piece,
// gathered writing against direct writing. The helpers ahead of the tests turn a text into a Tag
// and a ParseFailure into an empty optional, so accepted and refused reals go through one
// comparison. The last two tests work on whole drawings, one saving arcs and one loading points.
// Random input comes from engines with fixed seeds, so a failing value can be met again.
Tag tagOf(int code, std::string_view value) {
    Tag t;
    t.code = code;
    t.value = value;
    t.line = 7;
    return t;
}

// A real's text as the format reads it: blanks and one plus sign aside, what from_chars reads,
// when it reads all of it to a finite number.
std::optional<double> asFromChars(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t' || v.front() == '\r')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) v.remove_suffix(1);
    // from_chars takes no leading plus, so one is dropped here. "+-5" therefore reads as -5, while
    // "-+5" fails because the plus is not in front.
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    double d = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
    // Stopping short counts as refusal: "0x10" reads as 0 up to the x, and "1.5x" leaves a rest.
    // "1e400" fails by its error code, and "inf" and "nan" parse but are not finite.
    if (v.empty() || ec != std::errc() || end != v.data() + v.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<double> readReal(const std::string& text) {
    try {
        return tagOf(10, text).toDouble();
    } catch (const ParseFailure& f) {
        EXPECT_EQ(f.line, 8);
        EXPECT_EQ(f.message.rfind("group 10 needs a real number, found '", 0), 0u) << f.message;
        return std::nullopt;
    }
}

// Both readers must agree on whether the text is a number before the values are compared. A failed
// ASSERT leaves only this helper, so the calling loop goes on to its next text.
void expectSameReal(const std::string& text) {
    const std::optional<double> want = asFromChars(text), got = readReal(text);
    ASSERT_EQ(got.has_value(), want.has_value()) << "'" << text << "'";
    if (want) {
        EXPECT_EQ(*got, *want) << "'" << text << "'";
        // 0.0 and -0.0 compare equal, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(*got), std::signbit(*want)) << "'" << text << "'";
    }
}

TEST(TagValues, RealsReadExactlyAsFromCharsReadsThem) {
    // Covers bare points, doubled signs, blanks, more digits than a double or a 64-bit integer
    // holds, and texts to refuse. 9007199254740993 is 2^53 + 1, which no double holds, so it must
    // round to 9007199254740992.
    for (const char* text : {"71.3826", "-1.8299", "0.0", "-0.0", "0", "-0", "5.", ".5", "-.5", "+5", "+-5", "-+5", " 1.5 ",
                             "\t2\r", "1e5", "1.5E-3", "9007199254740992", "9007199254740993", "0.1630730898438797",
                             "1234567890123456789", "12345678901234567890", "0.12345678901234567890123", "1.0000000000000000001",
                             "00000000000000000000001.5", "-", "", " ", "x7", "1.5x", "1..5", "inf", "nan", "1e400", "0x10"})
        expectSameReal(text);
    // Drawn values, their neighbours and values of full precision, in every form a writer uses.
    std::mt19937_64 rng(8);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    char buf[64];
    for (int i = 0; i < 100000; ++i) {
        // Magnitudes run from 1e-8 to 1e11 and the rounding from 0 to 9 decimals.
        const double magnitude = std::pow(10.0, static_cast<int>(rng() % 20) - 8);
        const double scale = std::pow(10.0, static_cast<int>(rng() % 10));
        const double drawn = std::round(unit(rng) * magnitude * scale) / scale;
        for (double v : {drawn, std::nextafter(drawn, 1e300), unit(rng) * magnitude}) {
            expectSameReal(std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr));
            // From 0 to 19 decimals in fixed form, and 1 to 20 significant digits in general form.
            // The longest text, a sign, 12 digits, a point and 19 decimals, is 33 characters, so
            // buf always suffices.
            const int digits = static_cast<int>(rng() % 20);
            expectSameReal(std::string(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, digits).ptr));
            expectSameReal(std::string(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits + 1).ptr));
        }
    }
}

TEST(TagValues, HandlesAreHexadecimalOfAnyCaseThatFitSixtyFourBits) {
    struct Case {
        const char* text;
        std::uint64_t value;
    } good[] = {{"1F", 0x1F}, {"ff", 0xFF}, {" 2f ", 0x2F}, {"0", 0}, {"FFFFFFFFFFFFFFFF", ~std::uint64_t{0}},
                {"0000000000000001A", 0x1A}, {"aBcDeF0123456789", 0xABCDEF0123456789}};
    for (const Case& c : good) EXPECT_EQ(tagOf(5, c.text).toHandle(), c.value) << c.text;
    // Seventeen digits are not wrong in themselves: 0000000000000001A fits, but 10000000000000000
    // is 2^64, one more than 64 bits hold. Blanks are allowed around the digits, not between them.
    for (const char* text : {"10000000000000000", "1G", "", "-1", "0x1F", "1 F", "g"}) {
        try {
            tagOf(5, text).toHandle();
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const ParseFailure& f) {
            EXPECT_EQ(f.line, 8);
            EXPECT_EQ(f.message, "group 5 needs a hexadecimal handle, found '" + std::string(text) + "'");
        }
    }
}

// Line ends are looked for eight bytes at a time: values of every length around that, with
// either line end, and the last one with or without its line end.
TEST(TagReader, ValuesEndWhereTheirLinesEndWhateverTheirLength) {
    for (int length = 0; length <= 40; ++length) {
        for (const char* eol : {"\n", "\r\n"}) {
            for (bool lastEnded : {true, false}) {
                std::string value;
                // Every seventh character, from the fourth on, is a lone carriage return, which
                // must stay in the value and not be taken for a line end.
                for (int k = 0; k < length; ++k) value += static_cast<char>(k % 7 == 3 ? '\r' : 'a' + k % 26);
                // A carriage return at the very end would be read as part of the line end and lost
                // from the value, so it is replaced: length 4 gives "abcz".
                if (!value.empty() && value.back() == '\r') value.back() = 'z';
                const std::string text = "  1" + std::string(eol) + value + eol + " 10" + eol + "1.5" + (lastEnded ? eol : "");
                SCOPED_TRACE(::testing::Message() << "length " << length << (eol[0] == '\r' ? " CRLF" : " LF") << (lastEnded ? "" : " unended"));
                TagReader reader(text);
                Tag tag;
                ASSERT_TRUE(reader.next(tag));
                EXPECT_EQ(tag.code, 1);
                EXPECT_EQ(tag.value, value);
                EXPECT_EQ(tag.line, 1);
                ASSERT_TRUE(reader.next(tag));
                EXPECT_EQ(tag.code, 10);
                EXPECT_EQ(tag.value, "1.5");
                EXPECT_EQ(tag.line, 3);
                EXPECT_FALSE(reader.next(tag));
                // Four lines whether or not the last one has its line end.
                EXPECT_EQ(reader.lineCount(), 4);
                EXPECT_EQ(reader.position(), text.size());
            }
        }
    }
}

TEST(TagReader, CommentsAreCountedThoughNoTagFollows) {
    const std::string text = "  0\nLINE\n999\nwritten by hand\n999\n";
    TagReader reader(text);
    Tag tag;
    ASSERT_TRUE(reader.next(tag));
    EXPECT_EQ(tag.value, "LINE");
    try {
        reader.next(tag);
        ADD_FAILURE() << "a comment without its text was accepted";
    } catch (const ParseFailure& f) {
        EXPECT_EQ(f.line, 5);
        EXPECT_EQ(f.message, "file ends after group code 999 without its value");
    }
    TagReader ended("  0\nLINE\n999\nwritten by hand\n");
    ASSERT_TRUE(ended.next(tag));
    EXPECT_FALSE(ended.next(tag));
    EXPECT_EQ(ended.lineCount(), 4);
}

TEST(TagWriter, GatheredTextIsTheTextWrittenPairByPair) {
    for (bool crlf : {false, true}) {
        std::string direct, gathered;
        TagWriter one(direct, crlf);
        // The third argument makes this writer gather its text, so the string is complete only
        // after flush().
        TagWriter many(gathered, crlf, true);
        std::mt19937_64 rng(21);
        const int codes[] = {0, 5, 8, 10, 62, 330, 999, 1000, 1004, 1071, -4, 100000};
        for (int i = 0; i < 20000; ++i) {
            const int code = codes[rng() % std::size(codes)];
            // Shifting by 11 leaves 53 bits, which a double holds exactly. The exponent, from -60
            // to 19, then spreads the values from tiny to huge without rounding them.
            const double v = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 80) - 60);
            // The random shift gives numbers of every width up to 64 bits. With no shift the top
            // bit may be set, and then the integer case writes a negative number.
            const std::uint64_t n = rng() >> (rng() % 64);
            std::string text;
            switch (rng() % 7) {
            case 0: {
                // Now and then longer than a pair gathers at once, or than all that is gathered.
                const std::size_t length = i % 1000 == 0 ? 9000 : rng() % 300;
                // The nine characters include both line-end characters, so the blanking of breaks
                // is compared as well.
                for (std::size_t k = 0; k < length; ++k) text += "ab\ncd\r 12"[rng() % 9];
                // Everything random is drawn before the calls, so both writers get the same
                // arguments.
                one.str(code, text), many.str(code, text);
                break;
            }
            case 1: one.integer(code, static_cast<std::int64_t>(n)), many.integer(code, static_cast<std::int64_t>(n)); break;
            case 2: one.real(code, v), many.real(code, v); break;
            case 3: one.handle(code, n), many.handle(code, n); break;
            case 4: one.point(code, v, -v, v / 3), many.point(code, v, -v, v / 3); break;
            case 5: one.point2(code, v * 7, 0), many.point2(code, v * 7, 0); break;
            default: one.real(code, std::round(v * 1e4) / 1e4), many.real(code, std::round(v * 1e4) / 1e4); break;
            }
        }
        // Asked before the flush: size() must already count the text still being gathered.
        EXPECT_EQ(many.size(), direct.size());
        many.flush();
        EXPECT_EQ(gathered.size(), direct.size());
        EXPECT_TRUE(gathered == direct);
    }
}

// Degrees are written in the fewest significant digits, from 15 on, that read back to the
// same radians.
std::string fewestDegrees(double radians) {
    double deg = radians * (180.0 / 3.14159265358979323846);
    // Turns -0.0 into 0.0, so that no minus sign is written.
    if (deg == 0) deg = 0;
    char buf[64];
    for (int digits = 15;; ++digits) {
        const auto end = std::to_chars(buf, buf + sizeof buf, deg, std::chars_format::general, digits).ptr;
        double back = 0;
        std::from_chars(buf, end, back);
        // The test is on radians, not degrees. Converting back may miss the exact radians even
        // with all digits, so 17 digits, enough to tell any two doubles apart, end the search
        // regardless.
        if (back * (3.14159265358979323846 / 180.0) == radians || digits == 17) {
            std::string s(buf, end);
            // A whole number gets a decimal part: "90" becomes "90.0". A text with an exponent
            // stays as it is.
            if (s.find_first_of(".en") == std::string::npos) s += ".0";
            return s;
        }
    }
}

TEST(DxfAngles, ArcAnglesGoOutInTheFewestDigitsThatReadBack) {
    AcDbDatabase db;
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> turn(-720.0, 720.0);
    std::vector<std::pair<double, double>> angles;
    for (int i = 0; i < 3000; ++i) {
        // As drawn (to a few decimals of a degree), and anything at all.
        const double scale = std::pow(10.0, static_cast<int>(rng() % 7));
        const double drawn = std::round(turn(rng) * scale) / scale * (3.14159265358979323846 / 180.0);
        const double any = turn(rng) / 57.0;
        // The two remainders mix the kinds: i = 0 gives any and drawn, 1 drawn and any, 2 any
        // twice, 3 drawn twice.
        auto* arc = new AcDbArc(AcGePoint3d(i, 0, 0), AcGeVector3d::kZAxis, 1.0, i % 2 ? drawn : any, i % 3 ? any : drawn);
        // The angles are asked of the arc rather than taken from the arguments, so the expected
        // text follows what the arc holds for angles beyond one turn.
        angles.emplace_back(arc->startAngle(), arc->endAngle());
        kvtest::AddToModelSpace(&db, arc);
    }
    const std::string text = cadhost::dxfText(db, cadhost::DxfVersion::R2000);
    std::size_t at = text.find("\nENTITIES\n");
    ASSERT_NE(at, std::string::npos);
    std::vector<std::string> written;
    // Starts at the entities, so that groups 50 and 51 of earlier sections are not picked up.
    // Codes fill three columns, so "\n 5" meets only codes from 50 to 59, and the next line drops
    // all but 50 and 51.
    for (at = text.find("\n 50\n", at); at != std::string::npos; at = text.find("\n 5", at + 1)) {
        if (text.compare(at, 5, "\n 50\n") != 0 && text.compare(at, 5, "\n 51\n") != 0) continue;
        const std::size_t from = at + 5;
        written.push_back(text.substr(from, text.find('\n', from) - from));
    }
    // Must hold before the loop below, which takes a start angle and an end angle for each arc in
    // the order they were added.
    ASSERT_EQ(written.size(), 2 * angles.size());
    for (std::size_t i = 0; i < angles.size(); ++i) {
        EXPECT_EQ(written[2 * i], fewestDegrees(angles[i].first)) << i;
        EXPECT_EQ(written[2 * i + 1], fewestDegrees(angles[i].second)) << i;
    }
}

// Handles far above the others are kept apart from the rest until the rest grow up to them: a
// handle used twice is found wherever its first use was kept.
TEST(DxfHandles, AHandleUsedTwiceIsFoundWhereverItWasFirstNoted) {
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    int line = 5;
    auto point = [&](std::uint64_t handle) {
        text += "0\nPOINT\n5\n" + cadhost::dxf::formatHandle(handle) + "\n10\n0\n20\n0\n";
        const int at = line;
        line += 8;
        return at;
    };
    const int first = point(0x2000);  // far above the few handles seen so far
    for (std::uint64_t h = 1; h <= 2100; ++h) point(h);
    point(0x2010);  // by now near enough to be kept with the rest
    const int again = point(0x2000);
    text += "0\nENDSEC\n0\nEOF\n";
    AcDbDatabase db(false);
    cadhost::DxfError err;
    EXPECT_FALSE(cadhost::loadDxfFromMemory(text, "far.dxf", db, err));
    EXPECT_EQ(err.line, again);
    EXPECT_EQ(err.message, "handle 2000 is used twice (first at line " + std::to_string(first) + ")");
}

}  // namespace
