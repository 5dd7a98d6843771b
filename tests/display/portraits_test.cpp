// The persons' portraits are drawn from code: the tool draws the bundled ones again, byte for
// byte, one for every row of the bundled PEOPLE section.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/child_runs.h"

namespace {

TEST(BundledPortraits, MakePortraitsRedrawsTheBundledPictures)
{
    namespace fs = std::filesystem;
    // The process id keeps runs at the same time apart.
    const fs::path out = fs::temp_directory_path() / ("dunmark-portraits-" + std::to_string(::getpid()));
    // Files left by an earlier run with the same id would be compared as if just drawn.
    fs::remove_all(out);
    fs::create_directories(out / "INI");
    // The tool gets a folder holding only the section, so the bundled pictures are neither read
    // from it nor overwritten.
    fs::copy_file(fs::path(DUNMARK_DATA_DIR) / "INI" / "PEOPLE.CSV", out / "INI" / "PEOPLE.CSV");
    ASSERT_EQ(child_runs::run({DUNMARK_BINARY_DIR "/make_portraits", "--data", out.string()}), 0);
    auto read = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(out / "GRAPHICS" / "People")) {
        const fs::path bundled = fs::path(DUNMARK_DATA_DIR) / "GRAPHICS" / "People" / entry.path().filename();
        // A picture without a bundled counterpart reads as empty there and fails here.
        EXPECT_EQ(read(entry.path()), read(bundled)) << entry.path().filename();
        ++compared;
    }
    int bundled = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(fs::path(DUNMARK_DATA_DIR) / "GRAPHICS" / "People"))
        ++bundled;
    // Catches the other direction: a bundled picture that the tool did not draw.
    EXPECT_EQ(compared, bundled);
    // Two empty folders would otherwise agree.
    EXPECT_GT(compared, 50);
    fs::remove_all(out);
}

} // namespace
