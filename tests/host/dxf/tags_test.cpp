// The tag level of drawing files: group-code lines as writers lay them out, and reals written in
// their shortest form that reads back to the same double.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>

#include "dxf/tags.h"

namespace {

using cadhost::dxf::ParseFailure;
using cadhost::dxf::Tag;
using cadhost::dxf::TagReader;
using cadhost::dxf::TagWriter;

// Runs the tag writer and reader on small texts. A real is written as a single pair, stripped of
// its code line and line end, and compared both with fixed texts and with what std::to_chars
// gives; the random test also reads it back. The remaining tests fix the layout of whole pairs,
// the forms of a group-code line that are accepted, and the failure for those that are not.
std::string written(double value, int precision = 0) {
    std::string out;
    TagWriter writer(out);
    writer.setPrecision(precision);
    writer.real(10, value);
    EXPECT_EQ(out.substr(0, 4), " 10\n");
    EXPECT_EQ(out.back(), '\n');
    // Four characters of code line in front and one line end behind: " 10\n1.0\n" leaves "1.0".
    return out.substr(4, out.size() - 5);
}

// The form the writer promises: the shortest that reads back, with a decimal point or exponent.
std::string shortest(double value) {
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, value == 0 ? 0.0 : value).ptr;
    std::string s(buf, end);
    // to_chars gives whole numbers without a point, so 1 becomes "1.0". "1e+05" already has its
    // exponent and stays.
    if (s.find_first_of(".en") == std::string::npos) s += ".0";
    return s;
}

TEST(TagWriter, RealsInTheirShortestExactForm) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {{0.0, "0.0"},           {-0.0, "0.0"},          {1.0, "1.0"},
                 {-2.5, "-2.5"},         {71.3826, "71.3826"},  {0.1, "0.1"},
                 {0.001, "0.001"},       {0.0001, "1e-04"},     {9999.0, "9999.0"},
                 {10000.0, "10000.0"},   {100000.0, "1e+05"},   {123456.789012, "123456.789012"},
                 {16999999.5, "16999999.5"}, {1.0 / 3.0, "0.3333333333333333"}, {1e300, "1e+300"},
                 {-0.41421356237309503, "-0.41421356237309503"}};
    // The exponent form wins only when it is shorter: 0.0001 becomes "1e-04", but 0.001 ties with
    // "1e-03" and stays fixed. The length is judged before ".0" is added, hence "10000.0" but
    // "1e+05".
    for (const Case& c : cases) EXPECT_EQ(written(c.value), c.text) << c.text;
    // A precision other than 0 gives up exact reading back for a shorter text, yet 2 still keeps
    // its ".0".
    EXPECT_EQ(written(1.0 / 3.0, 6), "0.333333");
    EXPECT_EQ(written(2.0, 6), "2.0");
}

TEST(TagWriter, EveryRealReadsBackAndMatchesTheShortestForm) {
    // Values drawn to a few decimals take a short way; values of full precision, integers and
    // the neighbours of short values take the general one. Both must give the same text.
    std::mt19937_64 rng(8);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int i = 0; i < 200000; ++i) {
        const int decimals = static_cast<int>(rng() % 9);
        const double magnitude = std::pow(10.0, static_cast<int>(rng() % 16) - 5);
        const double scale = std::pow(10.0, decimals);
        const double drawn = std::round(unit(rng) * magnitude * scale) / scale;
        // The last value is a whole number from -1000000 to 999999. The remainder is made signed
        // before the subtraction, which would otherwise wrap around for small ones.
        for (double v : {drawn, std::nextafter(drawn, 1e300), unit(rng) * magnitude,
                         static_cast<double>(static_cast<long long>(rng() % 2000000) - 1000000)}) {
            const std::string text = written(v);
            ASSERT_EQ(text, shortest(v)) << std::hexfloat << v;
            double back = 0;
            std::from_chars(text.data(), text.data() + text.size(), back);
            ASSERT_EQ(back, v == 0 ? 0.0 : v) << text;
        }
    }
}

TEST(TagWriter, GroupCodesInThreeColumnsAndLineEndsInValuesBlanked) {
    std::string out;
    TagWriter writer(out, true);
    writer.str(0, "LINE");
    writer.integer(1071, -7);
    // Each line-end character becomes one blank, the last one included. Written as they are, they
    // would end the value early and make the rest of it read as group codes.
    writer.str(1, "two\nlines\r");
    writer.integer(-4, 1);
    // Codes are padded on the left to three columns; 1071 is wider and is written whole.
    EXPECT_EQ(out, "  0\r\nLINE\r\n1071\r\n-7\r\n  1\r\ntwo lines \r\n -4\r\n1\r\n");
}

TEST(TagReader, GroupCodeLinesAsWritersLayThemOut) {
    struct Case {
        const char* code;
        int value;
    } cases[] = {{"  0", 0}, {"0", 0}, {" 10 ", 10}, {"010", 10}, {"\t20", 20}, {"1071", 1071},
                 {" -4", -4}, {"30\t", 30}, {"  5\r", 5}};
    for (const Case& c : cases) {
        const std::string text = std::string(c.code) + "\nvalue\r\n";
        TagReader reader(text);
        Tag tag;
        ASSERT_TRUE(reader.next(tag)) << c.code;
        EXPECT_EQ(tag.code, c.value) << c.code;
        EXPECT_EQ(tag.value, "value") << c.code;
        EXPECT_FALSE(reader.next(tag));
    }
}

TEST(TagReader, WhatIsNoGroupCodeNamesItsLine) {
    // A minus is part of a code but a plus is not, and blanks may stand around the digits but not
    // between them. 99999999999 is too large for a 32-bit int.
    for (const char* code : {"+5", "1 0", "ten", "99999999999", "", "1e3"}) {
        const std::string text = std::string("  0\nLINE\n") + code + "\nvalue\n";
        TagReader reader(text);
        Tag tag;
        ASSERT_TRUE(reader.next(tag));
        try {
            reader.next(tag);
            ADD_FAILURE() << "accepted '" << code << "'";
        } catch (const ParseFailure& f) {
            EXPECT_EQ(f.line, 3) << code;
            EXPECT_EQ(f.message, "expected a group code, found '" + std::string(code) + "'");
        }
    }
}

}  // namespace
