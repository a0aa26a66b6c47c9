// The Model layout's page setup in drawing files: written, read back by the host and by ezdxf.
#include <sys/wait.h>

#include <cstdio>
#include <functional>
#include <map>
#include <sstream>

#include "host/dxf.h"
#include "plot_fixture.h"

namespace kvtest {
namespace {

using PS = AcDbPlotSettings;

// Runs the ezdxf helper; its "code=value" lines as a map.
std::map<std::string, std::string> ezdxf(const std::string& mode, const std::string& file) {
    const std::string cmd = std::string(KV_PYTHON3) + " " + KV_TEST_DATA + "/host/plot/layout_check.py " + mode + " '" +
                            file + "' 2>&1";
    std::map<std::string, std::string> out;
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return out;
    char line[4096];
    std::string all;
    while (std::fgets(line, sizeof line, p)) {
        std::string s = line;
        all += s;
        if (!s.empty() && s.back() == '\n') s.pop_back();
        const std::size_t eq = s.find('=');
        if (eq != std::string::npos) out[s.substr(0, eq)] = s.substr(eq + 1);
    }
    const int status = pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << all;
    return out;
}

class LayoutDxfTest : public PlotTest {
protected:
    std::string file(const std::string& name) { return (root / name).string(); }

    void save(AcDbDatabase& d, const std::string& path) {
        std::string err;
        ASSERT_TRUE(cadhost::saveDxf(d, path, cadhost::DxfVersion::R2000, err)) << err;
    }

    // The Model layout's settings of a file as this host reads it.
    PS::Values loaded(const std::string& path) {
        AcDbDatabase in(false, true);
        cadhost::DxfError err;
        EXPECT_TRUE(cadhost::loadDxf(path, in, err)) << err.text();
        AcDbDictionary* dict = nullptr;
        EXPECT_EQ(in.getLayoutDictionary(dict, AcDb::kForRead), Acad::eOk);
        if (dict == nullptr) return {};
        AcDbObject* obj = nullptr;
        EXPECT_EQ(dict->getAt("Model", obj, AcDb::kForRead), Acad::eOk);
        dict->close();
        auto* layout = AcDbLayout::cast(obj);
        if (layout == nullptr) return {};
        PS::Values v = layout->values();
        layout->close();
        return v;
    }

    void setUp(const std::function<void(AcDbPlotSettingsValidator*, AcDbLayout*)>& change) {
        AcDbLayout* model = openModel();
        ASSERT_NE(model, nullptr);
        change(validator(), model);
        model->close();
    }
};

TEST_F(LayoutDxfTest, ThePageSetupIsWrittenWithTheReferenceGroupsAndReadBack) {
    setUp([](AcDbPlotSettingsValidator* v, AcDbLayout* m) {
        ASSERT_EQ(v->setPlotCfgName(m, "cadhost PDF", "B5"), Acad::eOk);
        ASSERT_EQ(v->setPlotRotation(m, PS::k90degrees), Acad::eOk);
        ASSERT_EQ(v->setPlotWindowArea(m, -5, 2.5, 150, 80), Acad::eOk);
        ASSERT_EQ(v->setPlotType(m, PS::kWindow), Acad::eOk);
        ASSERT_EQ(v->setCustomPrintScale(m, 1, 2), Acad::eOk);
        ASSERT_EQ(v->setPlotOrigin(m, 5, 6), Acad::eOk);
        ASSERT_EQ(v->setCurrentStyleSheet(m, "mono.ctb"), Acad::eOk);
        m->setShowPlotStyles(true);
        m->setPrintLineweights(false);
    });
    const std::string path = file("layout.dxf");
    save(*db, path);
    auto g = ezdxf("read", path);
    EXPECT_EQ(g["name"], "Model");
    EXPECT_EQ(g["2"], "cadhost PDF");
    EXPECT_EQ(g["4"], "B5");
    EXPECT_EQ(g["7"], "mono.ctb");
    EXPECT_EQ(g["44"], "176.0");
    EXPECT_EQ(g["45"], "250.0");
    EXPECT_EQ(g["46"], "5.0");
    EXPECT_EQ(g["47"], "6.0");
    EXPECT_EQ(g["48"], "-5.0");
    EXPECT_EQ(g["49"], "2.5");
    EXPECT_EQ(g["140"], "150.0");
    EXPECT_EQ(g["141"], "80.0");
    EXPECT_EQ(g["142"], "1.0");
    EXPECT_EQ(g["143"], "2.0");
    // Model type, plot styles shown and plotted; no standard scale, no lineweights, not centred.
    EXPECT_EQ(g["70"], std::to_string(1024 | 32 | 2));
    EXPECT_EQ(g["72"], "1");
    EXPECT_EQ(g["73"], "1");
    EXPECT_EQ(g["74"], "4");

    const PS::Values back = loaded(path);
    EXPECT_EQ(back.cfgName, "cadhost PDF");
    EXPECT_EQ(back.mediaName, "B5");
    EXPECT_EQ(back.paperWidth, 176);
    EXPECT_EQ(back.rotation, PS::k90degrees);
    EXPECT_EQ(back.type, PS::kWindow);
    EXPECT_EQ(back.windowXmin, -5);
    EXPECT_EQ(back.windowYmax, 80);
    EXPECT_FALSE(back.useStandardScale);
    EXPECT_EQ(back.denominator, 2);
    EXPECT_EQ(back.originX, 5);
    EXPECT_EQ(back.originY, 6);
    EXPECT_EQ(back.styleSheet, "mono.ctb");
    EXPECT_TRUE(back.showPlotStyles);
    EXPECT_FALSE(back.printLineweights);
    EXPECT_FALSE(back.centered);
}

TEST_F(LayoutDxfTest, FitIsTheStandardScaleFlagWithScaleTypeZeroAndOffsetsAreMillimetres) {
    setUp([](AcDbPlotSettingsValidator* v, AcDbLayout* m) {
        ASSERT_EQ(v->setPlotCfgName(m, "cadhost PDF", "A4"), Acad::eOk);
        ASSERT_EQ(v->setStdScaleType(m, PS::kScaleToFit), Acad::eOk);
        ASSERT_EQ(v->setPlotPaperUnits(m, PS::kInches), Acad::eOk);
        ASSERT_EQ(v->setPlotOrigin(m, 1, 0.5), Acad::eOk);
        ASSERT_EQ(v->setPlotCentered(m, true), Acad::eOk);
    });
    const std::string path = file("fit.dxf");
    save(*db, path);
    auto g = ezdxf("read", path);
    EXPECT_EQ(g["70"], std::to_string(1024 | 128 | 32 | 16 | 4));
    EXPECT_EQ(g["75"], "0");
    EXPECT_EQ(g["72"], "0");
    EXPECT_EQ(g["46"], "25.4");
    EXPECT_EQ(g["47"], "12.7");
    const PS::Values back = loaded(path);
    EXPECT_TRUE(back.useStandardScale);
    EXPECT_EQ(back.stdScaleType, PS::kScaleToFit);
    EXPECT_EQ(back.units, PS::kInches);
    EXPECT_DOUBLE_EQ(back.originX, 1);
    EXPECT_DOUBLE_EQ(back.originY, 0.5);
    EXPECT_TRUE(back.centered);
}

TEST_F(LayoutDxfTest, AFileWrittenElsewhereGivesItsPageSetupAndKeepsWhatTheHostDoesNotModel) {
    const std::string path = file("ezdxf.dxf");
    ezdxf("write", path);
    const PS::Values v = loaded(path);
    EXPECT_EQ(v.cfgName, "cadhost PDF");
    EXPECT_EQ(v.mediaName, "A3");
    EXPECT_EQ(v.paperHeight, 420);
    EXPECT_EQ(v.originX, 12.5);
    EXPECT_EQ(v.originY, 25);
    EXPECT_EQ(v.windowXmin, -10);
    EXPECT_EQ(v.windowYmax, 220);
    EXPECT_EQ(v.denominator, 5);
    EXPECT_FALSE(v.useStandardScale);
    EXPECT_TRUE(v.centered);
    EXPECT_EQ(v.rotation, PS::k90degrees);
    EXPECT_EQ(v.type, PS::kWindow);
    EXPECT_EQ(v.styleSheet, "mono.ctb");

    // Loaded, changed and saved: the file's own LAYOUT is written with the new settings and
    // its other groups as they were.
    AcDbDatabase in(false, true);
    cadhost::DxfError err;
    ASSERT_TRUE(cadhost::loadDxf(path, in, err)) << err.text();
    {
        AcDbDictionary* dict = nullptr;
        ASSERT_EQ(in.getLayoutDictionary(dict, AcDb::kForRead), Acad::eOk);
        AcDbObject* obj = nullptr;
        ASSERT_EQ(dict->getAt("Model", obj, AcDb::kForWrite), Acad::eOk);
        dict->close();
        auto* model = AcDbLayout::cast(obj);
        ASSERT_EQ(validator()->setCanonicalMediaName(model, "B4"), Acad::eOk);
        ASSERT_EQ(validator()->setPlotRotation(model, PS::k0degrees), Acad::eOk);
        model->close();
    }
    const std::string out = file("changed.dxf");
    save(in, out);
    auto g = ezdxf("read", out);
    EXPECT_EQ(g["4"], "B4");
    EXPECT_EQ(g["73"], "0");
    EXPECT_EQ(g["44"], "250.0");
    EXPECT_EQ(g["40"], "7.5");   // the margin the host does not model
    EXPECT_EQ(g["lines"], "1");
    EXPECT_EQ(loaded(out).mediaName, "B4");
}

TEST_F(LayoutDxfTest, ADrawingThatNeverPlottedWritesItsLayoutsAsRead) {
    const std::string path = file("ezdxf.dxf");
    ezdxf("write", path);
    AcDbDatabase in(false, true);
    cadhost::DxfError err;
    ASSERT_TRUE(cadhost::loadDxf(path, in, err)) << err.text();
    const AcDbHandle seed = in.handseed();
    const std::string out = file("same.dxf");
    save(in, out);
    EXPECT_TRUE(in.layoutDictionaryId().isNull());
    EXPECT_EQ(in.handseed(), seed);   // no handle was taken
    EXPECT_EQ(ezdxf("read", out), ezdxf("read", path));
}

TEST_F(LayoutDxfTest, ADeviceOrMediaThisMachineLacksReadsAsNoneOrTheDevicesFirst) {
    struct Case {
        const char* device;
        const char* media;
        const char* expectDevice;
        const char* expectMedia;
    };
    const Case cases[] = {
        {"Adobe PDF", "A3", "None", ""},
        {"CADHOST pdf", "Letter", "cadhost PDF", "A4"},
        {"cadhost PDF", "b2", "cadhost PDF", "B2"},
    };
    for (const Case& c : cases) {
        // A drawing of this host with the device written in by hand.
        AcDbDatabase made(true, true);
        const std::string path = file("device.dxf");
        save(made, path);
        std::string text;
        {
            std::ifstream in(path, std::ios::binary);
            std::ostringstream s;
            s << in.rdbuf();
            text = s.str();
        }
        const std::string marker = "AcDbPlotSettings\n  1\n\n  4\n\n";
        const std::size_t at = text.find(marker);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, marker.size(),
                     std::string("AcDbPlotSettings\n  1\n\n  2\n") + c.device + "\n  4\n" + c.media + "\n");
        {
            std::ofstream o(path, std::ios::binary | std::ios::trunc);
            o << text;
        }
        const PS::Values v = loaded(path);
        EXPECT_EQ(v.cfgName, c.expectDevice) << c.device;
        EXPECT_EQ(v.mediaName, c.expectMedia) << c.device;
    }
}

}  // namespace
}  // namespace kvtest
