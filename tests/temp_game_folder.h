// A fixture whose tests run in a fresh temporary game folder: the folder that was set
// before is put back and the temporary one removed afterwards.
#pragma once
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "platform/files.h"
#include "tests/temp_path.h"

class TempGameFolder : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = plat::gameFolder();
        root_ = makeTempFolder("dunmark-game");
        ASSERT_FALSE(root_.empty());
        plat::setGameFolder(root_);
    }
    void TearDown() override {
        plat::setGameFolder(previous_);
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }
    // Writes a file below the folder, creating its parent folders.
    void put(const std::filesystem::path& relative, const std::string& text = "x") {
        std::filesystem::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative, std::ios::binary) << text;
    }
    std::string readText(const std::filesystem::path& relative) const {
        std::ifstream in(root_ / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path root_;
    std::filesystem::path previous_;
};
