// A fresh machine root (cadhost --root) in a temporary folder, with helpers that lay out drives,
// folders, files and links under it; the session is reset before and after.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/session.h"

class MachineRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "kv-machine-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        mRoot = pattern;
        mPreviousRoot = cadhost::machineRoot();
        cadhost::setMachineRoot(mRoot.string());
        cadhost::resetSession();
    }
    void TearDown() override {
        cadhost::resetSession();
        cadhost::setMachineRoot(mPreviousRoot);
        std::error_code ec;
        std::filesystem::remove_all(mRoot, ec);
    }

    // `relative` below the root ("drives/C/A/x.dxf"), its folders made; the file holds `text`.
    std::filesystem::path file(const std::string& relative, const std::string& text = "x") {
        const auto p = mRoot / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    std::filesystem::path folder(const std::string& relative) {
        const auto p = mRoot / relative;
        std::filesystem::create_directories(p);
        return p;
    }
    void link(const std::string& relative, const std::filesystem::path& target) {
        std::filesystem::create_directories((mRoot / relative).parent_path());
        std::filesystem::create_symlink(target, mRoot / relative);
    }
    std::string native(const std::string& relative) const { return (mRoot / relative).string(); }

    std::filesystem::path mRoot;
    std::string mPreviousRoot;
};
