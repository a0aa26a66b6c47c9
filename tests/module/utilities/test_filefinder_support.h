// A machine root with drives and folders made per test, and the finder's state put back to what
// the module has at load before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "host/session.h"
#include "host/win.h"
#include "utilities/filefinder_internal.h"

namespace fftest {

namespace fs = std::filesystem;

inline void ResetFinder()
{
    StopSearch();
    std::lock_guard<std::mutex> hold(gFinderLock);
    gFoundFiles.Clear();
    gFindParams = CFindParam();
    gNextFileIndex = 0;
}

inline std::vector<std::string> Found()
{
    std::lock_guard<std::mutex> hold(gFinderLock);
    std::vector<std::string> paths;
    for (const CString& p : gFoundFiles.Paths())
        paths.push_back(p.str());
    return paths;
}

inline std::vector<std::string> ShellOpened()
{
    std::vector<std::string> paths;
    for (const cadhost::ShellRequest& r : cadhost::shellRequests())
        paths.push_back(r.path);
    return paths;
}

class FinderTest : public kvtest::DrawingTest {
protected:
    void SetUp() override
    {
        ResetFinder();
        kvtest::DrawingTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            c = c == '/' ? '_' : c;
        root = fs::temp_directory_path() / ("kv-finder-" + name);
        fs::remove_all(root);
        fs::create_directories(root);
        cadhost::setMachineRoot(root.string());
    }

    void TearDown() override
    {
        cadhost::releaseHold();
        ResetFinder();
        kvtest::DrawingTest::TearDown();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // Files by path below the root ("drives/C/A/x.dxf"), each holding its own name.
    void Files(const std::vector<std::string>& paths)
    {
        for (const std::string& p : paths) {
            const fs::path file = root / p;
            fs::create_directories(file.parent_path());
            std::ofstream(file) << p;
        }
    }
    void Folder(const std::string& path) { fs::create_directories(root / path); }
    std::string Native(const std::string& path) const { return (root / path).string(); }

    // The drawing opens from the native folder below the root.
    void OpenDrawingIn(const std::string& folder)
    {
        Folder(folder);
        cadhost::openDocument(new AcDbDatabase, Native(folder) + "/plate.dxf");
    }

    fs::path root;
};

}  // namespace fftest
