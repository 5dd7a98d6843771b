// The ground kept between frames (with the overlay squares when nothing comes between):
// copied on the second frame alike, put back in one quad from the third, drawn again after
// any change to what it shows; and on a real GL context a
// frame that puts it back is the frame drawn in full, pixel for pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "display/display.h"
#include "display/drawing.h"
#include "display/textures.h"
#include "mapview/ground_cache.h"
#include "mapview/map_frame.h"
#include "mapview/map_view.h"
#include "platform/files.h"
#include "platform/images.h"
#include "tests/display/recording_device.h"
#include "world/game_options.h"

namespace {

struct GroundCacheFixture : ::testing::Test {
    void SetUp() override
    {
        device.canCopyBackBuffer = true;
        attachDevice(display, &device, 1024, 768);
        sheet = new Texture(display, 256, 256, plat::kFormatA8R8G8B8, false);
        options.setDefaults();
        view.setViewport(plat::Rect{0, 0, 1024, 768});
        frame.firstColumn = 0, frame.lastColumn = 4, frame.firstRow = 0, frame.lastRow = 3;
        frame.terrain.assign(12, 1);
        frame.owners.assign(30, 0);
    }
    void TearDown() override
    {
        clearTextureList(display);
        detachDevice(display);
    }
    // One frame: whether the kept ground was put back (else it is "drawn" and offered).
    bool frameRestored()
    {
        if (cache.restore(display, view, frame, options, 0xFF000000u, sheet, sheet, withSquares))
            return true;
        cache.kept(display);
        return false;
    }

    RecordingDevice device;
    Display display;
    Texture* sheet = nullptr;
    GameOptions options;
    MapView view;
    MapFrame frame;
    GroundCache cache;
    bool withSquares = true;
};

} // namespace

TEST_F(GroundCacheFixture, KeptOnTheSecondFrameAlikePutBackFromTheThird)
{
    EXPECT_FALSE(frameRestored());
    EXPECT_TRUE(device.backBufferCopies.empty());
    EXPECT_FALSE(frameRestored());
    ASSERT_EQ(device.backBufferCopies.size(), 1u);
    const size_t before = device.draws.size();
    EXPECT_TRUE(frameRestored());
    // One untransformed quad with the copy, drawn without blending.
    ASSERT_EQ(device.draws.size(), before + 1);
    EXPECT_EQ(device.draws.back().fvf, kFvfScreen);
    EXPECT_EQ(device.draws.back().triangles, 2u);
    EXPECT_EQ(device.draws.back().texture0, device.backBufferCopies[0]);
    EXPECT_EQ(device.renderStates[plat::kRsAlphaBlendEnable], 1u);   // put back after the quad
    EXPECT_TRUE(frameRestored());
    EXPECT_EQ(device.backBufferCopies.size(), 1u);
}

// Each change to what the ground shows draws it again (twice, then kept again).
TEST_F(GroundCacheFixture, AnyChangeToTheGroundDrawsItAgain)
{
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"zoom", [&] { view.zoom *= 1.5f; }},
        {"scroll", [&] { view.centreX += 1.0f; }},
        {"terrain", [&] { frame.terrain[5] = 2; }},
        {"owner", [&] { frame.owners[7] = 3; }},
        {"unseen", [&] { frame.unseen.assign(12, 0); }},
        {"grid colour", [&] { options.optioncolors[18] ^= 0x10; }},
        {"border colour", [&] { options.playercolor[3] ^= 0x10; }},
        {"grid off", [&] { options.flags1 ^= optFlags1::ovshowgrid; }},
        {"viewport", [&] { device.view.width = 800; }},
        {"overlay square", [&] { frame.squares.push_back({1, 1, plat::Rect{0, 0, 64, 64}, 0x80FF0000u}); }},
        {"squares drawn apart", [&] { withSquares = false; }},
    };
    EXPECT_FALSE(frameRestored());
    EXPECT_FALSE(frameRestored());
    EXPECT_TRUE(frameRestored());
    for (const auto& [what, change] : changes) {
        change();
        EXPECT_FALSE(frameRestored()) << what;
        EXPECT_FALSE(frameRestored()) << what;
        EXPECT_TRUE(frameRestored()) << what;
    }
}

TEST_F(GroundCacheFixture, ImageryAndDevicesThatCannotCopyAreDrawnEveryFrame)
{
    frame.imagery = true;
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(frameRestored());
    frame.imagery = false;
    device.canCopyBackBuffer = false;
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(frameRestored());
    EXPECT_TRUE(device.backBufferCopies.empty());
}

namespace {

bool smokeFrame(int frames, const std::string& file)
{
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " DUNMARK_BINARY_DIR
                                "/mapview_smoke --data " DUNMARK_DATA_DIR " --region 1 --zoom 0.8 --fog --overlays "
                                "--fill-units 3000 --frames " + std::to_string(frames) + " --screenshot " + file +
                                " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool readPng(const std::string& file, plat::Image& image)
{
    const auto bytes = plat::readFile(file);
    std::string error;
    const bool read = bytes.has_value() && plat::decodePng(bytes->data(), bytes->size(), image, error);
    std::remove(file.c_str());
    return read;
}

} // namespace

// Drawn once, and drawn three times with the ground put back on the third: the same pixels.
TEST(GroundCacheFrames, ThePutBackGroundIsTheDrawnGround)
{
    const std::string base = "/tmp/dunmark-ground-" + std::to_string(::getpid());
    ASSERT_TRUE(smokeFrame(1, base + "-1.png"));
    ASSERT_TRUE(smokeFrame(3, base + "-3.png"));
    plat::Image drawn, restored;
    ASSERT_TRUE(readPng(base + "-1.png", drawn));
    ASSERT_TRUE(readPng(base + "-3.png", restored));
    ASSERT_EQ(drawn.width, restored.width);
    ASSERT_EQ(drawn.height, restored.height);
    size_t differing = 0;
    for (size_t i = 0; i < drawn.pixels.size(); ++i)
        differing += (drawn.pixels[i] & 0xFFFFFF) != (restored.pixels[i] & 0xFFFFFF);
    EXPECT_EQ(differing, 0u);
}
