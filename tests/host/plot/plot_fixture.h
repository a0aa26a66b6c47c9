// What the plot tests share: a fresh session whose machine root is a scratch folder, the files
// that folder may hold (plotters.txt, registry.reg), and the Model layout opened for write.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "drawing_fixture.h"
#include "host/plot.h"

namespace kvtest {

class PlotTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        std::random_device rd;
        root = std::filesystem::temp_directory_path() / ("kv-plot-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(root);
        previousRoot = cadhost::machineRoot();
        cadhost::setMachineRoot(root.string());
        cadhost::takePlotValidatorCalls();
    }
    void TearDown() override {
        cadhost::setMachineRoot(previousRoot);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
        DrawingTest::TearDown();
    }

    void write(const std::string& name, std::string_view text) {
        std::ofstream out(root / name, std::ios::binary);
        out << text;
    }

    // The Model layout open for write; the caller closes it.
    AcDbLayout* openModel(AcDb::OpenMode mode = AcDb::kForWrite) {
        AcDbDictionary* dict = nullptr;
        EXPECT_EQ(db->getLayoutDictionary(dict, AcDb::kForRead), Acad::eOk);
        if (dict == nullptr) return nullptr;
        AcDbObject* obj = nullptr;
        EXPECT_EQ(dict->getAt("Model", obj, mode), Acad::eOk);
        dict->close();
        auto* layout = AcDbLayout::cast(obj);
        EXPECT_NE(layout, nullptr);
        return layout;
    }

    AcDbPlotSettings::Values modelValues() {
        AcDbLayout* model = openModel(AcDb::kForRead);
        if (model == nullptr) return {};
        const AcDbPlotSettings::Values v = model->values();
        model->close();
        return v;
    }

    AcDbPlotSettingsValidator* validator() { return acdbHostApplicationServices()->plotSettingsValidator(); }

    std::filesystem::path root;
    std::string previousRoot;
};

}  // namespace kvtest
