// System variables: defaults and types, the type rule of acedSetVar, read-only variables,
// CLAYER against the layer table, the drawing's name and folder, and --set text.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "editor_fixture.h"

namespace {

// Checks the host's system variables on the two paths that write them: acedSetVar with a typed
// resbuf, and setSystemVariableFromText, which parses a string and explains a refusal. Values are
// read back with acedGetVar or the getReal helper and belong to the current document, so a test
// that opens or creates a document starts from that document's values. A string that acedGetVar
// returns is the caller's to free with acutDelString.
class SysVarTest : public EditorTest {};

// One expected variable. For RTSHORT and RTREAL the value is in number and text is null; for RTSTR
// it is in text and the 0 in number is not compared.
struct Default {
    const char* name;
    short type;
    double number;
    const char* text;
};

TEST_F(SysVarTest, DefaultsAndTypes) {
    // Starts from a new document, so the table is compared with untouched values whatever the
    // fixture set up before.
    cadhost::newDocument();
    // The last row repeats PICKBOX in lower case: names are looked up without regard to case.
    const Default defaults[] = {
        {"PICKBOX", RTSHORT, 3, nullptr},   {"FILLETRAD", RTREAL, 0.0, nullptr},
        {"OSMODE", RTSHORT, 0, nullptr},    {"CMDECHO", RTSHORT, 1, nullptr},
        {"ERRNO", RTSHORT, 0, nullptr},     {"CPROFILE", RTSTR, 0, "<<Unnamed Profile>>"},
        {"CLAYER", RTSTR, 0, "0"},          {"DWGNAME", RTSTR, 0, "Drawing1.dwg"},
        {"VIEWSIZE", RTREAL, 9.0, nullptr}, {"pickbox", RTSHORT, 3, nullptr},
    };
    for (const Default& d : defaults) {
        resbuf rb{};
        ASSERT_EQ(acedGetVar(d.name, &rb), RTNORM) << d.name;
        EXPECT_EQ(rb.restype, d.type) << d.name;
        if (d.type == RTSHORT) {
            EXPECT_EQ(rb.resval.rint, d.number) << d.name;
        }
        if (d.type == RTREAL) {
            EXPECT_EQ(rb.resval.rreal, d.number) << d.name;
        }
        if (d.type == RTSTR) {
            EXPECT_STREQ(rb.resval.rstring, d.text) << d.name;
            acutDelString(rb.resval.rstring);
        }
    }
    resbuf ctr{};
    ASSERT_EQ(acedGetVar("VIEWCTR", &ctr), RTNORM);
    EXPECT_EQ(ctr.restype, RT3DPOINT);
    resbuf rb{};
    // An unknown name and a null name both answer RTERROR instead of a default value.
    EXPECT_EQ(acedGetVar("NOSUCHVAR", &rb), RTERROR);
    EXPECT_EQ(acedGetVar(nullptr, &rb), RTERROR);
}

TEST_F(SysVarTest, SetTakesTheVariablesOwnTypeAndRange) {
    struct Case {
        const char* name;
        resbuf value;
        int answer;
    };
    // Each builder returns a resbuf by value with its type code set to match the union member it
    // fills. strRb needs the cast because rstring is not const; it stores the pointer without
    // copying, which suits the literals passed here.
    auto shortRb = [](short v) { resbuf r{}; r.restype = RTSHORT; r.resval.rint = v; return r; };
    auto longRb = [](int v) { resbuf r{}; r.restype = RTLONG; r.resval.rlong = v; return r; };
    auto realRb = [](double v) { resbuf r{}; r.restype = RTREAL; r.resval.rreal = v; return r; };
    auto strRb = [](const char* v) { resbuf r{}; r.restype = RTSTR; r.resval.rstring = const_cast<char*>(v); return r; };
    // PICKBOX takes a short or a long but no real, and refuses -1 and 51. FILLETRAD refuses a
    // short 2, so integers are not widened to reals. CPROFILE, DWGPREFIX and VIEWSIZE get a value
    // of their own type and still fail, because they are read-only on this path.
    const Case cases[] = {
        {"PICKBOX", shortRb(10), RTNORM},  {"PICKBOX", longRb(5), RTNORM},
        {"PICKBOX", realRb(5.5), RTERROR}, {"PICKBOX", shortRb(-1), RTERROR},
        {"PICKBOX", shortRb(51), RTERROR}, {"CMDECHO", shortRb(0), RTNORM},
        {"CMDECHO", shortRb(2), RTERROR},  {"FILLETRAD", realRb(2.5), RTNORM},
        {"FILLETRAD", shortRb(2), RTERROR}, {"FILLETRAD", realRb(-1), RTERROR},
        {"OSMODE", shortRb(0), RTNORM},    {"CPROFILE", strRb("X"), RTERROR},
        {"DWGPREFIX", strRb("/"), RTERROR}, {"VIEWSIZE", realRb(5), RTERROR},
        {"CLAYER", shortRb(0), RTERROR},   {"NOSUCHVAR", shortRb(0), RTERROR},
    };
    for (const Case& c : cases) EXPECT_EQ(acedSetVar(c.name, &c.value), c.answer) << c.name;
    resbuf rb{};
    acedGetVar("PICKBOX", &rb);
    // The rows run in order: 10 and then 5 are accepted, then 5.5, -1 and 51 are refused. Reading
    // 5 shows that a refused set leaves the old value.
    EXPECT_EQ(rb.resval.rint, 5);
    EXPECT_EQ(getReal("FILLETRAD"), 2.5);
    EXPECT_EQ(acedSetVar("PICKBOX", nullptr), RTERROR);
}

TEST_F(SysVarTest, ClayerMustNameALayer) {
    addLayer("HOLES");
    resbuf rb{};
    rb.restype = RTSTR;
    rb.resval.rstring = const_cast<char*>("holes");
    EXPECT_EQ(acedSetVar("CLAYER", &rb), RTNORM);
    // The layer was asked for as "holes", but the current layer reports the spelling held in the
    // layer table.
    EXPECT_EQ(cadhost::currentLayerName(), "HOLES");
    const AcDbObjectId id = addLine(0, 0, 1, 1);   // new entities take the current layer
    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(e, id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(e->layerName(), "HOLES");
    e->close();
    rb.resval.rstring = const_cast<char*>("NOSUCHLAYER");
    EXPECT_EQ(acedSetVar("CLAYER", &rb), RTERROR);
    // The failed set must not disturb the layer chosen before it.
    EXPECT_EQ(cadhost::currentLayerName(), "HOLES");
}

TEST_F(SysVarTest, DrawingNameAndFolder) {
    const auto dir = std::filesystem::temp_directory_path() / "kv-sysvar";
    // The path serves as a name here: the test puts no file there before opening the document.
    cadhost::openDocument(new AcDbDatabase(true, false), (dir / "die-plate.dxf").string());
    resbuf rb{};
    ASSERT_EQ(acedGetVar("DWGNAME", &rb), RTNORM);
    EXPECT_STREQ(rb.resval.rstring, "die-plate.dxf");
    acutDelString(rb.resval.rstring);
    ASSERT_EQ(acedGetVar("DWGPREFIX", &rb), RTNORM);
    // DWGPREFIX ends with a slash, so joining it to DWGNAME gives the full path that fileName()
    // returns below.
    EXPECT_EQ(std::string(rb.resval.rstring), dir.string() + "/");
    acutDelString(rb.resval.rstring);
    EXPECT_STREQ(cadhost::currentDocument()->fileName(), (dir / "die-plate.dxf").c_str());
}

TEST_F(SysVarTest, SetFromText) {
    std::string error;
    EXPECT_TRUE(cadhost::setSystemVariableFromText("pickbox", "7", error)) << error;
    EXPECT_TRUE(cadhost::setSystemVariableFromText("FILLETRAD", "0.5", error)) << error;
    // VIEWSIZE can be set from text although acedSetVar refuses it as read-only.
    EXPECT_TRUE(cadhost::setSystemVariableFromText("VIEWSIZE", "250", error)) << error;
    // Two coordinates are enough for the point; a single one is refused in the list below.
    EXPECT_TRUE(cadhost::setSystemVariableFromText("VIEWCTR", "1,2", error)) << error;
    EXPECT_EQ(getReal("VIEWSIZE"), 250.0);
    EXPECT_EQ(getReal("FILLETRAD"), 0.5);
    struct Bad {
        const char* name;
        const char* text;
    };
    // The refusals cover text that is no number, a fraction for a short, a value out of range,
    // empty text, a point with one coordinate, a read-only name and an unknown name.
    for (const Bad& b : {Bad{"PICKBOX", "x"}, Bad{"PICKBOX", "7.5"}, Bad{"PICKBOX", "99"}, Bad{"FILLETRAD", ""},
                         Bad{"VIEWCTR", "1"}, Bad{"DWGNAME", "a.dwg"}, Bad{"NOSUCHVAR", "1"}}) {
        // Cleared each time, so a message left by the previous case cannot satisfy the check that
        // this one gave a reason.
        error.clear();
        EXPECT_FALSE(cadhost::setSystemVariableFromText(b.name, b.text, error)) << b.name << "=" << b.text;
        EXPECT_FALSE(error.empty()) << b.name;
    }
}

TEST_F(SysVarTest, NewDocumentResetsTheVariables) {
    setShort("PICKBOX", 9);
    cadhost::newDocument();
    resbuf rb{};
    acedGetVar("PICKBOX", &rb);
    EXPECT_EQ(rb.resval.rint, 3);
}

}  // namespace
