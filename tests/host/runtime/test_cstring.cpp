// CString: the operations the module uses, with the clamping of out-of-range arguments.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/mfc.h"

namespace {

// Pins down the CString operations by example, one group per test: building and comparing, case
// and formatting, searching and slicing, editing in place, and joining, tokenizing and raw buffer
// access. Expected values concentrate on the edges, such as a null source pointer, indexes beyond
// the end and empty search strings, where the class must clamp its arguments or do nothing.
TEST(CStringTest, ConstructAndCompare) {
    const CString empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_STREQ(static_cast<const char*>(empty), "");
    const CString null(static_cast<const char*>(nullptr));
    EXPECT_TRUE(null.IsEmpty());
    const CString a("Yes");
    EXPECT_EQ(a.GetLength(), 3);
    EXPECT_EQ(a.Compare("Yes"), 0);
    EXPECT_LT(a.Compare("Zes"), 0);
    EXPECT_GT(a.Compare("Ye"), 0);
    EXPECT_EQ(a.CompareNoCase("yES"), 0);
    EXPECT_TRUE(a == "Yes");
    EXPECT_TRUE(a == CString("Yes"));
    EXPECT_TRUE(CString("A") < CString("B"));
    EXPECT_EQ(CString("abcdef", 3), "abc");
    EXPECT_EQ(CString('-', 3), "---");
}

TEST(CStringTest, CaseAndFormat) {
    CString s("Yes");
    EXPECT_EQ(s.MakeUpper(), "YES");
    EXPECT_EQ(s.MakeLower(), "yes");
    s.Format(" Erase = %s ", "Yes");
    EXPECT_EQ(s, " Erase = Yes ");
    s.Format("%d-%.2f", 16, 0.5);
    EXPECT_EQ(s, "16-0.50");
    s.AppendFormat("/%c", 'x');
    EXPECT_EQ(s, "16-0.50/x");
}

TEST(CStringTest, FindAndSubstringsClampTheirArguments) {
    const CString s("C:\\dir\\file.dwg");
    EXPECT_EQ(s.Find('\\'), 2);
    EXPECT_EQ(s.Find('\\', 3), 6);
    EXPECT_EQ(s.Find("file"), 7);
    EXPECT_EQ(s.Find("none"), -1);
    // A start beyond the end finds nothing and answers -1, the same as a missing substring.
    EXPECT_EQ(s.Find("dwg", 100), -1);
    EXPECT_EQ(s.ReverseFind('\\'), 6);
    EXPECT_EQ(s.FindOneOf(".:"), 1);
    EXPECT_EQ(s.Left(2), "C:");
    EXPECT_EQ(s.Right(3), "dwg");
    EXPECT_EQ(s.Mid(7), "file.dwg");
    EXPECT_EQ(s.Mid(7, 4), "file");
    EXPECT_EQ(s.Left(100), s);
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Right(100), s);
    EXPECT_EQ(s.Mid(100), "");
    // A negative start is treated as 0 while the count stays 2, giving "C:".
    EXPECT_EQ(s.Mid(-5, 2), "C:");
    EXPECT_EQ(s.GetAt(0), 'C');
    EXPECT_EQ(s.GetAt(99), '\0');
}

TEST(CStringTest, TrimReplaceRemoveInsertDelete) {
    CString s("  a b  ");
    EXPECT_EQ(s.Trim(), "a b");
    CString t("xxabcxx");
    EXPECT_EQ(t.Trim('x'), "abc");
    CString blanks("   ");
    EXPECT_EQ(blanks.Trim(), "");
    CString r("a.b.c");
    EXPECT_EQ(r.Replace(".", "::"), 2);
    EXPECT_EQ(r, "a::b::c");
    // The text is "a::b::c" by now, so four single colons are replaced; the count is of
    // replacements made.
    EXPECT_EQ(r.Replace(':', '-'), 4);
    EXPECT_EQ(r, "a--b--c");
    EXPECT_EQ(r.Remove('-'), 4);
    EXPECT_EQ(r, "abc");
    // An empty search string matches nothing and leaves the text alone.
    EXPECT_EQ(r.Replace("", "x"), 0);
    r.Insert(1, "XY");
    EXPECT_EQ(r, "aXYbc");
    r.Delete(1, 2);
    EXPECT_EQ(r, "abc");
    // Deleting from beyond the end is a no-op.
    r.Delete(10, 2);
    EXPECT_EQ(r, "abc");
}

TEST(CStringTest, ConcatenationTokensAndBuffer) {
    CString s = CString("a") + "b" + 'c';
    s += CString("d");
    s += "e";
    EXPECT_EQ(s, "abcde");
    EXPECT_EQ("<" + s + ">", "<abcde>");
    const CString list("Yes No  Maybe");
    int pos = 0;
    std::string tokens;
    // The position carries the scan from one call to the next and turns negative once no token is
    // left, which ends the loop. The double space yields no empty token.
    for (CString tok = list.Tokenize(" ", pos); pos >= 0; tok = list.Tokenize(" ", pos)) tokens += "[" + tok.str() + "]";
    EXPECT_EQ(tokens, "[Yes][No][Maybe]");
    CString b;
    std::snprintf(b.GetBuffer(16), 16, "%s", "filled");
    // Writing through the raw pointer doesn't update the length; releasing the buffer measures it
    // again up to the NUL, here 6.
    b.ReleaseBuffer();
    EXPECT_EQ(b.GetLength(), 6);
    EXPECT_EQ(b, "filled");
}

}  // namespace
