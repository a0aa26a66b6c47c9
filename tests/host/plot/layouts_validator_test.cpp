// Layouts, the layout manager, the plot devices and the plot-settings validator.
#include <cmath>
#include <functional>

#include "plot_fixture.h"

namespace kvtest {
namespace {

using PS = AcDbPlotSettings;

TEST_F(PlotTest, EveryDrawingHasModelAndLayout1WithNoDeviceAndNoOffset) {
    AcDbDictionary* dict = nullptr;
    ASSERT_EQ(db->getLayoutDictionary(dict, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(dict->numEntries(), 2u);
    std::vector<std::string> names;
    AcDbDictionaryIterator* it = dict->newIterator();
    for (; !it->done(); it->next()) names.push_back(it->name());
    delete it;
    EXPECT_EQ(names, (std::vector<std::string>{"Model", "Layout1"}));
    AcDbObject* missing = nullptr;
    EXPECT_EQ(dict->getAt("Layout2", missing, AcDb::kForRead), Acad::eKeyNotFound);
    EXPECT_EQ(missing, nullptr);
    AcDbObjectId layout1;
    EXPECT_EQ(dict->getAt("LAYOUT1", layout1), Acad::eOk);   // keys without regard to case
    dict->close();

    AcDbLayout* model = openModel(AcDb::kForRead);
    ASSERT_NE(model, nullptr);
    const char* text = nullptr;
    model->getPlotCfgName(text);
    EXPECT_STREQ(text, "None");
    model->getCanonicalMediaName(text);
    EXPECT_STREQ(text, "");
    double x = -1, y = -1, w = -1, h = -1;
    model->getPlotOrigin(x, y);
    model->getPlotPaperSize(w, h);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(w, 0.0);
    EXPECT_EQ(h, 0.0);
    EXPECT_TRUE(model->modelType());
    EXPECT_EQ(model->getTabOrder(), 0);
    EXPECT_EQ(model->getBlockTableRecordId(), db->modelSpaceId());
    EXPECT_EQ(model->plotPaperUnits(), PS::kMillimeters);
    EXPECT_TRUE(model->useStandardScale());
    EXPECT_EQ(model->stdScaleType(), PS::kScaleToFit);
    model->close();

    AcDbLayout* paper = nullptr;
    ASSERT_EQ(acdbOpenObject(paper, layout1, AcDb::kForRead), Acad::eOk);
    EXPECT_FALSE(paper->modelType());
    EXPECT_EQ(paper->getBlockTableRecordId(), db->paperSpaceId());
    paper->close();
}

TEST_F(PlotTest, DictionaryKeysAreUniqueWithoutRegardToCaseAndEntriesKeepTheirOrder) {
    AcDbDictionary* dict = nullptr;
    ASSERT_EQ(db->getLayoutDictionary(dict, AcDb::kForWrite), Acad::eOk);
    auto* extra = new AcDbLayout;
    AcDbObjectId id;
    EXPECT_EQ(dict->setAt("MODEL", extra, id), Acad::eDuplicateKey);
    EXPECT_EQ(dict->setAt("", extra, id), Acad::eInvalidKey);
    EXPECT_TRUE(id.isNull());
    ASSERT_EQ(dict->setAt("Sheet", extra, id), Acad::eOk);
    EXPECT_EQ(extra->ownerId(), dict->objectId());
    extra->close();
    std::string name;
    EXPECT_EQ(dict->nameAt(id, name), Acad::eOk);
    EXPECT_EQ(name, "Sheet");
    EXPECT_EQ(dict->numEntries(), 3u);
    EXPECT_EQ(dict->entries().back().key, "Sheet");
    EXPECT_EQ(dict->remove("sheet"), Acad::eOk);
    EXPECT_EQ(dict->remove("sheet"), Acad::eKeyNotFound);
    EXPECT_FALSE(dict->has(id));
    dict->close();
    // The object stays in the database after its entry is gone.
    AcDbObject* obj = nullptr;
    ASSERT_EQ(acdbOpenObject(obj, id, AcDb::kForRead), Acad::eOk);
    obj->close();
}

TEST_F(PlotTest, DisplayOptionsAreSetOnTheObjectAndNeedAWriteOpen) {
    AcDbLayout* model = openModel();
    ASSERT_NE(model, nullptr);
    model->setDrawViewportsFirst(true);
    model->setPlotPlotStyles(false);
    model->setShowPlotStyles(true);
    model->setPlotViewportBorders(true);
    model->setPrintLineweights(false);
    model->close();
    const PS::Values v = modelValues();
    EXPECT_TRUE(v.drawViewportsFirst);
    EXPECT_FALSE(v.plotPlotStyles);
    EXPECT_TRUE(v.showPlotStyles);
    EXPECT_TRUE(v.viewportBorders);
    EXPECT_FALSE(v.printLineweights);

    AcDbLayout* readOnly = openModel(AcDb::kForRead);
    EXPECT_EQ(validator()->setPlotRotation(readOnly, PS::k90degrees), Acad::eNotOpenForWrite);
    readOnly->close();
    EXPECT_EQ(validator()->setPlotRotation(nullptr, PS::k90degrees), Acad::eNullObjectPointer);
    EXPECT_EQ(modelValues().rotation, PS::k0degrees);
}

TEST_F(PlotTest, LayoutManagerStartsInModelSpaceAndSwitchesByName) {
    AcDbLayoutManager* manager = acdbHostApplicationServices()->layoutManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_STREQ(manager->findActiveLayout(true), "Model");
    EXPECT_STREQ(manager->findActiveLayout(false), "");
    EXPECT_EQ(manager->setCurrentLayout("layout1"), Acad::eOk);
    EXPECT_STREQ(manager->findActiveLayout(false), "Layout1");
    EXPECT_EQ(manager->setCurrentLayout("Layout9"), Acad::eKeyNotFound);
    EXPECT_STREQ(manager->findActiveLayout(true), "Layout1");
    EXPECT_EQ(manager->countLayouts(), 2);
    EXPECT_FALSE(manager->findLayoutNamed("MODEL").isNull());
    EXPECT_EQ(manager->setCurrentLayout("Model"), Acad::eOk);

    cadhost::withholdNextLayoutManager();
    EXPECT_EQ(acdbHostApplicationServices()->layoutManager(), nullptr);
    EXPECT_NE(acdbHostApplicationServices()->layoutManager(), nullptr);
    cadhost::withholdNextPlotSettingsValidator();
    EXPECT_EQ(validator(), nullptr);
    EXPECT_NE(validator(), nullptr);
    cadhost::failNextLayoutDictionary();
    AcDbDictionary* dict = nullptr;
    EXPECT_EQ(db->getLayoutDictionary(dict, AcDb::kForRead), Acad::eWasOpenedForWrite);
    EXPECT_EQ(dict, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Devices

std::vector<std::string> deviceNames(AcDbPlotSettingsValidator* v) {
    AcArray<const char*> list;
    EXPECT_EQ(v->plotDeviceList(list), Acad::eOk);
    std::vector<std::string> out;
    for (const char* name : list) out.push_back(name);
    return out;
}

TEST_F(PlotTest, WithoutPlottersFileTheHostOffersItsPdfDeviceWithIsoMedia) {
    EXPECT_EQ(deviceNames(validator()), (std::vector<std::string>{"None", "cadhost PDF"}));
    const std::vector<cadhost::PlotDevice> devices = cadhost::plotDevices();
    ASSERT_EQ(devices.size(), 1u);
    std::vector<std::string> media;
    for (const cadhost::PlotMedia& m : devices[0].media) media.push_back(m.name);
    EXPECT_EQ(media, (std::vector<std::string>{"A4", "A3", "A2", "A1", "A0", "B5", "B4", "B3", "B2", "B1"}));
    struct Size {
        const char* name;
        double w, h;
    };
    for (const Size& s : {Size{"A4", 210, 297}, Size{"A0", 841, 1189}, Size{"B5", 176, 250}, Size{"B1", 707, 1000}}) {
        const cadhost::PlotMedia* m = nullptr;
        for (const cadhost::PlotMedia& x : devices[0].media)
            if (x.name == s.name) m = &x;
        ASSERT_NE(m, nullptr) << s.name;
        EXPECT_EQ(m->width, s.w) << s.name;
        EXPECT_EQ(m->height, s.h) << s.name;
    }
}

TEST_F(PlotTest, PlottersFileListsDevicesAndTheirMediaAndSkipsBadLines) {
    write("plotters.txt",
          "# the office plotters\n"
          "device\tDesk jet\n"
          "media\tLetter\t215.9\t279.4\n"
          "media\tA4\t210\t297\n"
          "media\tHuge\t-1\t20\n"              // not above 0
          "media\tA4\t1\t1\n"                  // named twice
          "device\tOld pen\trefused\r\n"
          "device\tBroken\tfails\n"
          "device\tBad\tmaybe\n"               // unknown mark
          "printer\tX\n"                       // no such line
          "\n"
          "media\tA3\t297\t420\n");
    EXPECT_EQ(deviceNames(validator()), (std::vector<std::string>{"None", "Desk jet", "Old pen", "Broken"}));
    const std::vector<cadhost::PlotDevice> d = cadhost::plotDevices();
    ASSERT_EQ(d.size(), 3u);
    ASSERT_EQ(d[0].media.size(), 2u);
    EXPECT_EQ(d[0].media[0].name, "Letter");
    EXPECT_DOUBLE_EQ(d[0].media[0].width, 215.9);
    EXPECT_TRUE(d[1].refused);
    EXPECT_FALSE(d[1].fails);
    EXPECT_TRUE(d[2].fails);
    ASSERT_EQ(d[2].media.size(), 1u);
    EXPECT_EQ(d[2].media[0].name, "A3");
}

TEST_F(PlotTest, AnEmptyPlottersFileLeavesOnlyNone) {
    write("plotters.txt", "# nothing configured\n");
    EXPECT_EQ(deviceNames(validator()), (std::vector<std::string>{"None"}));
}

// ---------------------------------------------------------------------------------------------
// The validator

struct ValidatorCase {
    const char* what;
    std::function<Acad::ErrorStatus(AcDbPlotSettingsValidator*, PS*)> call;
    Acad::ErrorStatus expected;
    std::function<bool(const PS::Values&)> holds;   // what the settings show afterwards
};

class ValidatorTable : public PlotTest, public ::testing::WithParamInterface<ValidatorCase> {};

TEST_P(ValidatorTable, AcceptsOrRefusesAndARefusalChangesNothing) {
    const ValidatorCase& c = GetParam();
    write("plotters.txt", "device\tDesk jet\nmedia\tLetter\t215.9\t279.4\nmedia\tA4\t210\t297\n"
                          "device\tOld pen\trefused\nmedia\tA4\t210\t297\n");
    AcDbLayout* model = openModel();
    ASSERT_NE(model, nullptr);
    const PS::Values before = model->values();
    EXPECT_EQ(c.call(validator(), model), c.expected) << c.what;
    const PS::Values after = model->values();
    model->close();
    if (c.expected != Acad::eOk) {
        EXPECT_EQ(after.cfgName, before.cfgName) << c.what;
        EXPECT_EQ(after.mediaName, before.mediaName) << c.what;
        EXPECT_EQ(after.numerator, before.numerator) << c.what;
        EXPECT_EQ(after.denominator, before.denominator) << c.what;
        EXPECT_EQ(after.rotation, before.rotation) << c.what;
        EXPECT_EQ(after.type, before.type) << c.what;
        EXPECT_EQ(after.stdScale, before.stdScale) << c.what;
        EXPECT_EQ(after.windowXmax, before.windowXmax) << c.what;
    }
    if (c.holds) {
        EXPECT_TRUE(c.holds(after)) << c.what;
    }
}

const double kInf = INFINITY;
const double kNaN = NAN;

INSTANTIATE_TEST_SUITE_P(
    Calls, ValidatorTable,
    ::testing::Values(
        ValidatorCase{"device takes its first media",
                      [](auto* v, PS* s) { return v->setPlotCfgName(s, "desk JET"); }, Acad::eOk,
                      [](const PS::Values& x) {
                          return x.cfgName == "Desk jet" && x.mediaName == "Letter" && x.paperWidth == 215.9 &&
                                 x.paperHeight == 279.4;
                      }},
        ValidatorCase{"device with a media of its own",
                      [](auto* v, PS* s) { return v->setPlotCfgName(s, "Desk jet", "A4"); }, Acad::eOk,
                      [](const PS::Values& x) { return x.mediaName == "A4" && x.paperHeight == 297; }},
        ValidatorCase{"device with a media it lacks",
                      [](auto* v, PS* s) { return v->setPlotCfgName(s, "Desk jet", "A0"); }, Acad::eInvalidInput, nullptr},
        ValidatorCase{"refused device", [](auto* v, PS* s) { return v->setPlotCfgName(s, "Old pen"); },
                      Acad::eInvalidInput, nullptr},
        ValidatorCase{"unknown device", [](auto* v, PS* s) { return v->setPlotCfgName(s, "cadhost PDF"); },
                      Acad::eInvalidInput, nullptr},
        ValidatorCase{"None is always accepted", [](auto* v, PS* s) { return v->setPlotCfgName(s, "none"); },
                      Acad::eOk, [](const PS::Values& x) { return x.cfgName == "None" && x.mediaName.empty(); }},
        ValidatorCase{"media without a device", [](auto* v, PS* s) { return v->setCanonicalMediaName(s, "A4"); },
                      Acad::eInvalidInput, nullptr},
        ValidatorCase{"media of the device",
                      [](auto* v, PS* s) {
                          v->setPlotCfgName(s, "Desk jet");
                          return v->setCanonicalMediaName(s, "a4");
                      },
                      Acad::eOk, [](const PS::Values& x) { return x.mediaName == "A4" && x.paperWidth == 210; }},
        ValidatorCase{"custom scale 1:2",
                      [](auto* v, PS* s) { return v->setCustomPrintScale(s, 1, 2); }, Acad::eOk,
                      [](const PS::Values& x) { return !x.useStandardScale && x.numerator == 1 && x.denominator == 2; }},
        ValidatorCase{"scale of zero", [](auto* v, PS* s) { return v->setCustomPrintScale(s, 1, 0); },
                      Acad::eInvalidInput, [](const PS::Values& x) { return x.useStandardScale; }},
        ValidatorCase{"negative scale", [](auto* v, PS* s) { return v->setCustomPrintScale(s, -1, 2); },
                      Acad::eInvalidInput, nullptr},
        ValidatorCase{"infinite scale", [](auto* v, PS* s) { return v->setCustomPrintScale(s, 1, kInf); },
                      Acad::eInvalidInput, nullptr},
        ValidatorCase{"NaN scale", [](auto* v, PS* s) { return v->setCustomPrintScale(s, kNaN, 1); },
                      Acad::eInvalidInput, nullptr},
        ValidatorCase{"standard scale 1:100",
                      [](auto* v, PS* s) { return v->setStdScaleType(s, PS::k1_100); }, Acad::eOk,
                      [](const PS::Values& x) { return x.useStandardScale && x.stdScale == 0.01; }},
        ValidatorCase{"scale to fit", [](auto* v, PS* s) { return v->setStdScaleType(s, PS::kScaleToFit); },
                      Acad::eOk,
                      [](const PS::Values& x) { return x.useStandardScale && x.stdScaleType == PS::kScaleToFit; }},
        ValidatorCase{"standard scale not positive", [](auto* v, PS* s) { return v->setStdScale(s, 0); },
                      Acad::eInvalidInput, nullptr},
        ValidatorCase{"rotation 270",
                      [](auto* v, PS* s) { return v->setPlotRotation(s, PS::k270degrees); }, Acad::eOk,
                      [](const PS::Values& x) { return x.rotation == PS::k270degrees; }},
        ValidatorCase{"rotation out of range",
                      [](auto* v, PS* s) { return v->setPlotRotation(s, static_cast<PS::PlotRotation>(4)); },
                      Acad::eInvalidInput, nullptr},
        ValidatorCase{"units out of range",
                      [](auto* v, PS* s) { return v->setPlotPaperUnits(s, static_cast<PS::PlotPaperUnits>(-1)); },
                      Acad::eInvalidInput, nullptr},
        ValidatorCase{"window corners kept as given",
                      [](auto* v, PS* s) { return v->setPlotWindowArea(s, 50, 100, 0, 0); }, Acad::eOk,
                      [](const PS::Values& x) { return x.windowXmin == 50 && x.windowYmin == 100 && x.windowXmax == 0; }},
        ValidatorCase{"window with no area is accepted",
                      [](auto* v, PS* s) { return v->setPlotWindowArea(s, 5, 5, 5, 5); }, Acad::eOk, nullptr},
        ValidatorCase{"window not finite", [](auto* v, PS* s) { return v->setPlotWindowArea(s, 0, 0, kInf, 1); },
                      Acad::eInvalidInput, nullptr},
        ValidatorCase{"plot type window", [](auto* v, PS* s) { return v->setPlotType(s, PS::kWindow); },
                      Acad::eOk, [](const PS::Values& x) { return x.type == PS::kWindow; }},
        ValidatorCase{"model space has no layout to plot",
                      [](auto* v, PS* s) { return v->setPlotType(s, PS::kLayout); }, Acad::eInvalidInput, nullptr},
        ValidatorCase{"a view needs a name", [](auto* v, PS* s) { return v->setPlotType(s, PS::kView); },
                      Acad::eInvalidInput, nullptr},
        ValidatorCase{"offset", [](auto* v, PS* s) { return v->setPlotOrigin(s, 10, -20); }, Acad::eOk,
                      [](const PS::Values& x) { return x.originX == 10 && x.originY == -20; }},
        ValidatorCase{"centred", [](auto* v, PS* s) { return v->setPlotCentered(s, true); }, Acad::eOk,
                      [](const PS::Values& x) { return x.centered; }},
        ValidatorCase{"style sheet", [](auto* v, PS* s) { return v->setCurrentStyleSheet(s, "mono.ctb"); },
                      Acad::eOk, [](const PS::Values& x) { return x.styleSheet == "mono.ctb"; }}),
    [](const ::testing::TestParamInfo<ValidatorCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST_F(PlotTest, PaperSizeIsTheMediaInMillimetresWhateverTheUnitsAndRotation) {
    AcDbLayout* model = openModel();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(validator()->setPlotCfgName(model, "cadhost PDF", "A3"), Acad::eOk);
    ASSERT_EQ(validator()->setPlotPaperUnits(model, PS::kInches), Acad::eOk);
    ASSERT_EQ(validator()->setPlotRotation(model, PS::k90degrees), Acad::eOk);
    double w = 0, h = 0;
    model->getPlotPaperSize(w, h);
    EXPECT_EQ(w, 297);
    EXPECT_EQ(h, 420);
    AcArray<const char*> media;
    ASSERT_EQ(validator()->canonicalMediaNameList(model, media), Acad::eOk);
    ASSERT_EQ(media.length(), 10);
    // Each name handed out stays valid while the list is walked and set entry by entry.
    std::vector<std::string> seen;
    for (const char* m : media) {
        ASSERT_EQ(validator()->setCanonicalMediaName(model, m), Acad::eOk);
        AcArray<const char*> again;
        validator()->canonicalMediaNameList(model, again);
        seen.push_back(m);
    }
    EXPECT_EQ(seen.front(), "A4");
    EXPECT_EQ(seen.back(), "B1");
    model->getPlotPaperSize(w, h);
    EXPECT_EQ(w, 707);
    EXPECT_EQ(h, 1000);
    model->close();
}

TEST_F(PlotTest, ValidatorCallsAreRecordedInOrderRefusedOnesToo) {
    AcDbLayout* model = openModel();
    ASSERT_NE(model, nullptr);
    validator()->setPlotCfgName(model, "cadhost PDF", nullptr);
    validator()->setPlotRotation(model, PS::k90degrees);
    validator()->refreshLists(model);
    validator()->setCustomPrintScale(model, 1, 0);
    validator()->setPlotWindowArea(model, 0, 0.5, 100, 2.25);
    model->close();
    EXPECT_EQ(cadhost::takePlotValidatorCalls(),
              (std::vector<std::string>{"setPlotCfgName \"cadhost PDF\" null", "setPlotRotation 1", "refreshLists",
                                        "setCustomPrintScale 1 0", "setPlotWindowArea 0 0.5 100 2.25"}));
    EXPECT_TRUE(cadhost::takePlotValidatorCalls().empty());
}

}  // namespace
}  // namespace kvtest
