// Prompts and message boxes answered from the queue: printing, cancel when no answer is left,
// retries, keywords, points, entity picks and default buttons.
#include <string>

#include "editor_fixture.h"
#include "host/mfc.h"

namespace {

// Adds nothing to EditorTest; it gives these tests a suite name of their own.
class PromptTest : public EditorTest {};

// No answers are queued, so each prompt ends in RTCAN at once. The preset 7 and 1.0 must survive,
// because a caller may keep its default in the variable it passes.
TEST_F(PromptTest, NoAnswerLeftCancels) {
    int i = 7;
    ads_real r = 1.0;
    ads_point p;
    char buf[133] = "keep";
    ads_name ent;
    EXPECT_EQ(acedGetInt("\nCount: ", &i), RTCAN);
    EXPECT_EQ(acedGetReal("\nPrecision: ", &r), RTCAN);
    EXPECT_EQ(acedGetPoint(nullptr, "\nPoint: ", p), RTCAN);
    EXPECT_EQ(acedGetString(0, "\nText: ", buf), RTCAN);
    acedInitGet(0, "Yes No");
    EXPECT_EQ(acedGetKword("\nErase? ", buf), RTCAN);
    EXPECT_EQ(acedEntSel(nullptr, ent, p), RTCAN);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(r, 1.0);
    // The whole transcript in call order. The last entry shows the prompt that acedEntSel supplies
    // when it is given none.
    EXPECT_EQ(cadhost::takePrinted(),
              "\nCount: *Cancel*\n\nPrecision: *Cancel*\n\nPoint: *Cancel*\n\nText: *Cancel*\n"
              "\nErase? *Cancel*\n\nSelect object: *Cancel*\n");
}

// One queue serves several prompts. The integer prompt uses up four answers, refusing "abc", "0"
// and "-3" before it takes 16, and the two real prompts take the remaining two.
TEST_F(PromptTest, NumbersWithRetriesAndFlags) {
    cadhost::setAnswers({"abc", "0", "-3", "16", "", "2.5"});
    int n = 0;
    // Both flags together refuse zero as well as negative numbers, and either kind gets the same
    // message.
    acedInitGet(RSG_NOZERO | RSG_NONEG, nullptr);
    EXPECT_EQ(acedGetInt("\nnums: ", &n), RTNORM);
    EXPECT_EQ(n, 16);
    EXPECT_EQ(cadhost::takePrinted(),
              "\nnums: abc\nRequires an integer value or option keyword.\n"
              "\nnums: 0\nValue must be positive and nonzero.\n"
              "\nnums: -3\nValue must be positive and nonzero.\n"
              "\nnums: 16\n");
    ads_real r = 0.05;
    EXPECT_EQ(acedGetReal("\nPrecision: ", &r), RTNONE);   // an empty answer
    // RTNONE leaves the variable alone, so the 0.05 set beforehand still serves as the default.
    EXPECT_EQ(r, 0.05);
    EXPECT_EQ(acedGetReal("\nPrecision: ", &r), RTNORM);
    EXPECT_EQ(r, 2.5);
    // acedInitGet applies to one prompt only.
    cadhost::setAnswers({"0"});
    EXPECT_EQ(acedGetInt("\nn: ", &n), RTNORM);
    EXPECT_EQ(n, 0);
    cadhost::setAnswers({"", "3"});
    // With this flag an empty answer is refused and asked again rather than reported as RTNONE, so
    // the prompt goes on to take 3.
    acedInitGet(RSG_NONULL, nullptr);
    EXPECT_EQ(acedGetInt("\nn: ", &n), RTNORM);
    EXPECT_EQ(n, 3);
}

// The capitals in a keyword mark its shortest accepted form. "PL" is enough for PLine and "x" for
// eXit, longer forms such as "YE" also match, and the result is the keyword as it was declared,
// not as it was typed.
TEST_F(PromptTest, KeywordAbbreviations) {
    struct Case {
        const char* keywords;
        const char* answer;
        int status;
        const char* result;
    };
    const Case cases[] = {
        {"Yes No", "y", RTNORM, "Yes"},          {"Yes No", "YE", RTNORM, "Yes"},
        {"Yes No", "yes", RTNORM, "Yes"},        {"Yes No", "n", RTNORM, "No"},
        {"Yes No", "", RTNONE, ""},              {"Setup PLine Point", "PL", RTNORM, "PLine"},
        {"Setup PLine Point", "POINT", RTNORM, "Point"}, {"Setup PLine Point", "_S", RTNORM, "Setup"},
        {"eXit", "x", RTNORM, "eXit"},           {"eXit", "exit", RTNORM, "eXit"},
        {"YES", "Y", RTCAN, ""},                 // all capitals: the whole word, then no answer is left
    };
    for (const Case& c : cases) {
        // One answer per case: if it is refused, the retry finds the queue empty and ends in
        // RTCAN, which is how the last row detects a refusal.
        cadhost::setAnswers({c.answer});
        // Preset so that a buffer the prompt failed to write shows up as a mismatch.
        char buf[133] = "preset";
        acedInitGet(0, c.keywords);
        EXPECT_EQ(acedGetKword("? ", buf), c.status) << c.keywords << " <- " << c.answer;
        if (c.status != RTCAN) {
            EXPECT_STREQ(buf, c.result) << c.keywords << " <- " << c.answer;
        }
    }
}

// A keyword typed at a number prompt gives RTKWORD and leaves the number alone, here 16. The text
// has to be fetched separately with acedGetInput.
TEST_F(PromptTest, KeywordsAnswerOtherPrompts) {
    cadhost::setAnswers({"Yes", "x"});
    int n = 16;
    acedInitGet(6, "Yes No");
    EXPECT_EQ(acedGetInt("\nnums: ", &n), RTKWORD);
    EXPECT_EQ(n, 16);
    char kw[8];
    EXPECT_EQ(acedGetInput(kw, sizeof kw), RTNORM);
    EXPECT_STREQ(kw, "Yes");
    acedInitGet(RSG_OTHER, nullptr);
    ads_real r = 0;
    EXPECT_EQ(acedGetReal("\nr: ", &r), RTKWORD);   // any text with RSG_OTHER
    EXPECT_EQ(acedGetInput(kw), RTNORM);
    EXPECT_STREQ(kw, "x");
}

// Eight answers are used strictly in order, so adding or dropping a prompt shifts those after it.
TEST_F(PromptTest, PointsAndStrings) {
    cadhost::setAnswers({"1,2", "3.5,-4,6", "@1,1", "no point", "5,5", "two words", "two words", "123456789"});
    ads_point p;
    ASSERT_EQ(acedGetPoint(nullptr, "p: ", p), RTNORM);
    EXPECT_EQ(p[0], 1.0);
    EXPECT_EQ(p[1], 2.0);
    // A point typed with two coordinates gets z = 0.
    EXPECT_EQ(p[2], 0.0);
    ASSERT_EQ(acedGetPoint(nullptr, "p: ", p), RTNORM);
    EXPECT_EQ(p[2], 6.0);
    const ads_point base = {10, 10, 0};
    // "@1,1" is taken relative to the base point: 10 + 1 gives 11.
    ASSERT_EQ(acedGetPoint(base, "p: ", p), RTNORM);
    EXPECT_EQ(p[0], 11.0);
    ASSERT_EQ(acedGetPoint(nullptr, "p: ", p), RTNORM);   // "no point" is refused, then 5,5
    EXPECT_EQ(p[0], 5.0);
    char buf[133];
    ASSERT_EQ(acedGetString(0, "s: ", buf), RTNORM);
    // Without the spaces flag the text ends at the first blank. The rest is dropped and not kept
    // for the next prompt, which gets the following answer whole.
    EXPECT_STREQ(buf, "two");
    ASSERT_EQ(acedGetString(1, "s: ", buf), RTNORM);
    EXPECT_STREQ(buf, "two words");
    char small[5];
    // Five chars hold four characters and the terminator, so "123456789" is cut to "1234", and the
    // status tells the caller about it.
    EXPECT_EQ(acedGetString(1, "s: ", small, sizeof small), RTINPUTTRUNCATED);
    EXPECT_STREQ(small, "1234");
}

// Five picks in the order of the queue: a point near the line, a miss, an empty answer, the line's
// handle and a text that is neither point nor handle.
TEST_F(PromptTest, EntSelByPointOrHandle) {
    const AcDbObjectId line = addLine(0, 0, 10, 0);
    const std::string handle = line.handle().toString();
    cadhost::setAnswers({"5,1", "50,50", "", handle, "nonsense"});
    ads_name ent;
    ads_point p;
    ASSERT_EQ(acedEntSel("\n[Please Select Ellipse:] ", ent, p), RTNORM);
    AcDbObjectId id;
    ASSERT_EQ(acdbGetObjectId(id, ent), Acad::eOk);
    EXPECT_EQ(id, line);
    EXPECT_EQ(p[0], 5.0);
    // The point comes back as typed, one unit off the line, and is not moved onto the entity.
    EXPECT_EQ(p[1], 1.0);
    // acedEntSel answers RTERROR for a miss and for an empty answer alike; ERRNO tells them apart,
    // 7 for the miss and 52 for the empty answer.
    auto errnoValue = [] {
        resbuf rb{};
        acedGetVar("ERRNO", &rb);
        return rb.resval.rint;
    };
    EXPECT_EQ(acedEntSel(nullptr, ent, p), RTERROR);   // nothing there
    EXPECT_EQ(errnoValue(), 7);
    EXPECT_EQ(acedEntSel(nullptr, ent, p), RTERROR);   // empty answer
    EXPECT_EQ(errnoValue(), 52);
    ASSERT_EQ(acedEntSel(nullptr, ent, p), RTNORM);
    ASSERT_EQ(acdbGetObjectId(id, ent), Acad::eOk);
    EXPECT_EQ(id, line);
    EXPECT_EQ(acedEntSel(nullptr, ent, p), RTERROR);
    EXPECT_EQ(errnoValue(), 7);
    cadhost::setAnswers({"Setup"});
    // Keywords set beforehand work at an entity prompt too, and are reported by RTKWORD instead of
    // a pick.
    acedInitGet(4, "Setup PLine Point");
    EXPECT_EQ(acedEntSel(nullptr, ent, p), RTKWORD);
}

// A button can be named in full, by its first letter or by its number, as "7" is IDNO. With no
// usable answer the box returns its default, which the MB_DEFBUTTON flags move.
TEST_F(PromptTest, MessageBoxesTakeTheirButtonOrTheDefault) {
    struct Case {
        UINT type;
        const char* answer;   // nullptr: no answer left
        int button;
    };
    const Case cases[] = {
        {MB_OK, nullptr, IDOK},
        {MB_OK | MB_ICONINFORMATION, "OK", IDOK},
        {MB_YESNO, nullptr, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, nullptr, IDNO},
        {MB_YESNO, "no", IDNO},
        {MB_YESNO, "N", IDNO},
        {MB_YESNO, "7", IDNO},
        {MB_YESNO, "maybe", IDYES},   // names no button: the default
        {MB_OKCANCEL, "Cancel", IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, nullptr, IDCANCEL},
    };
    for (const Case& c : cases) {
        if (c.answer) cadhost::setAnswers({c.answer});
        else cadhost::setAnswers({});
        EXPECT_EQ(AfxMessageBox("Too Short !!!  Don't  FILLET", c.type), c.button) << c.type << " " << (c.answer ? c.answer : "-");
        // A box uses up its answer even when the text names no button, so a bad answer cannot slip
        // into the next prompt.
        EXPECT_EQ(cadhost::answersLeft(), 0u);
    }
    // Throws away the output of the table's boxes, so that the comparison below sees one box
    // alone.
    cadhost::takePrinted();
    cadhost::setAnswers({"No"});
    AfxMessageBox("XDATA ERROR!", MB_YESNO);
    EXPECT_EQ(cadhost::takePrinted(), "[XDATA ERROR!]\n<Yes/No> No\n");
}

}  // namespace
