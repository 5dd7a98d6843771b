// The display_smoke program on a real GL context (the offscreen video driver): its frame,
// read back from the device, has the filled rectangle, the clipped one only inside its
// clip, the interface sheet and text where they were drawn; with no video it says so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/images.h"
#include "tests/child_runs.h"

namespace {

const std::string kSmoke = DUNMARK_BINARY_DIR "/display_smoke";

// Under the address sanitizer the GL driver's own allocations at exit would be reported as
// leaks of the program; they are not ours, so leak checking is off for the child. The
// arguments are split at spaces, with no shell between (no quoting).
int run(const std::string& environment, const std::string& arguments) {
    std::vector<std::string> argv{kSmoke};
    for (const std::string& word : child_runs::words(arguments)) argv.push_back(word);
    return child_runs::run(argv, "", "", {"ASAN_OPTIONS=detect_leaks=0", environment});
}

bool near(uint32_t a, uint32_t b) {
    for (int s = 0; s < 32; s += 8)
        if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > 3) return false;
    return true;
}

int brightPixels(const plat::Image& im, int l, int t, int r, int b) {
    int n = 0;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x)
            if (((im.at(x, y) >> 16) & 0xFF) > 180) ++n;
    return n;
}

} // namespace

TEST(SmokeFrame, ProbesOfTheDrawnFrame) {
    const std::string file = "/tmp/dunmark-smoke-" + std::to_string(::getpid()) + ".png";
    ASSERT_EQ(run("SDL_VIDEODRIVER=offscreen", "--screenshot " + file), 0);
    const auto bytes = plat::readFile(file);
    std::remove(file.c_str());
    ASSERT_TRUE(bytes.has_value());
    plat::Image im;
    std::string error;
    ASSERT_TRUE(plat::decodePng(bytes->data(), bytes->size(), im, error)) << error;
    ASSERT_EQ(im.width, 1024);
    ASSERT_EQ(im.height, 768);
    EXPECT_TRUE(near(im.at(90, 70), 0xFF20C040u));    // the filled rectangle
    EXPECT_TRUE(near(im.at(230, 70), 0xFFC03020u));   // the clipped one, inside its clip
    EXPECT_TRUE(near(im.at(190, 70), 0xFF101418u));   // ... and not outside it
    EXPECT_TRUE(near(im.at(230, 110), 0xFF101418u));
    EXPECT_TRUE(near(im.at(40, 130), 0xFFE0C060u));   // the edge of the unfilled box
    // Interface sheet 0 at (540, 20): the pressed button is brass.
    const uint32_t brass = im.at(540 + 120, 20 + 12);
    EXPECT_GT(int((brass >> 16) & 0xFF), int(brass & 0xFF) + 40);
    // Text in every font, one line under the other from y 320; none right of the clip.
    EXPECT_GT(brightPixels(im, 40, 320, 300, 340), 40);
    EXPECT_GT(brightPixels(im, 40, 440, 300, 480), 40);
    EXPECT_EQ(brightPixels(im, 521, 320, 539, 480), 0);
}

TEST(SmokeFrame, NoVideoGivesAMessageAndAnExitCode) {
    EXPECT_EQ(run("SDL_VIDEODRIVER=no-such-driver", ""), 3);
}

// The bundled sample screen drawn through the widget toolkit: the panel, the edit box and the
// list box each show their style's fill.
TEST(SmokeFrame, SampleScreenDrawsItsWidgets) {
    const std::string file = "/tmp/dunmark-sample-" + std::to_string(::getpid()) + ".png";
    ASSERT_EQ(run("SDL_VIDEODRIVER=offscreen", "--screen SAMPLE --screenshot " + file), 0);
    const auto bytes = plat::readFile(file);
    std::remove(file.c_str());
    ASSERT_TRUE(bytes.has_value());
    plat::Image im;
    std::string error;
    ASSERT_TRUE(plat::decodePng(bytes->data(), bytes->size(), im, error)) << error;
    EXPECT_TRUE(near(im.at(610, 440), 0xFF20283Au));   // the panel
    EXPECT_TRUE(near(im.at(250, 104), 0xFF101820u));   // inside the edit, right of its text
    EXPECT_TRUE(near(im.at(100, 250), 0xFF18202Cu));   // the empty list
    EXPECT_TRUE(near(im.at(700, 600), im.at(1000, 700)));   // nothing outside the screen
}

// The bundled unit base drawn as a mesh: its textured top where the matrix stack puts it,
// the dark cross in the middle, nothing around it.
TEST(SmokeFrame, TheUnitBaseMeshIsDrawnWherePlaced) {
    const std::string file = "/tmp/dunmark-mesh-" + std::to_string(::getpid()) + ".png";
    ASSERT_EQ(run("SDL_VIDEODRIVER=offscreen",
                  "--data " DUNMARK_DATA_DIR " --mesh GRAPHICS\\MESHES\\UNIT000.x --screenshot " + file), 0);
    const auto bytes = plat::readFile(file);
    std::remove(file.c_str());
    ASSERT_TRUE(bytes.has_value());
    plat::Image im;
    std::string error;
    ASSERT_TRUE(plat::decodePng(bytes->data(), bytes->size(), im, error)) << error;
    auto channel = [&im](int x, int y, int shift) { return int((im.at(x, y) >> shift) & 0xFF); };
    EXPECT_NEAR(channel(580, 320, 16), 0xB8, 12);   // brass in a quarter of the plate
    EXPECT_NEAR(channel(580, 320, 0), 0x4E, 12);
    EXPECT_LT(channel(512, 320, 16), 0x60);          // the cross
    EXPECT_EQ(im.at(100, 100) & 0xFFFFFF, 0u);
    EXPECT_EQ(im.at(512, 600) & 0xFFFFFF, 0u);
}
