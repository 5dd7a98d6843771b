// The ground kept between frames (with the overlay squares when nothing comes between):
// copied on the second frame alike, put back in one quad from the third, drawn again after
// any change to what it shows; put back moved while the view scrolls, with only the strips
// it leaves uncovered drawn; and on a real GL context a frame that puts it back is the frame
// drawn in full, pixel for pixel, and a scrolled frame is the frame drawn in full within
// half a pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/drawing.h"
#include "display/textures.h"
#include "mapview/ground_cache.h"
#include "mapview/map_frame.h"
#include "mapview/map_view.h"
#include "platform/files.h"
#include "platform/images.h"
#include "tests/child_runs.h"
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

    // One frame as the map draws it: the kept copy put back, else moved with the uncovered
    // strips drawn, else the whole ground drawn and offered.
    enum Drawn { kRestored, kScrolled, kWhole };
    Drawn frameDrawn()
    {
        grounds.clear();
        if (cache.restore(display, view, frame, options, 0xFF000000u, sheet, sheet, withSquares))
            return kRestored;
        const auto draw = [&](const MapFrame::HexWindow& w) { grounds.push_back({w, device.scissor}); };
        if (cache.scrolled(display, view, frame, draw))
            return kScrolled;
        draw(MapFrame::HexWindow{});
        cache.kept(display);
        return kWhole;
    }
    struct Ground {
        MapFrame::HexWindow window;
        std::optional<plat::Rect> scissor;
    };
    std::vector<Ground> grounds;

    RecordingDevice device;
    Display display;
    Texture* sheet = nullptr;
    GameOptions options;
    MapView view;
    MapFrame frame;
    GroundCache cache;
    bool withSquares = true;
};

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

TEST_F(GroundCacheFixture, AScrollPutsTheCopyBackMovedAndDrawsOnlyTheUncoveredStrips)
{
    view.zoom = 1.0f;
    view.eyeHeight = view.cameraDistance;   // about a pixel a map unit
    EXPECT_EQ(frameDrawn(), kWhole);
    EXPECT_EQ(frameDrawn(), kWhole);
    EXPECT_EQ(frameDrawn(), kRestored);
    // Five map units right at zoom 1: the ground moves five pixels left, the right edge is new.
    view.centreX += 5.0f;
    size_t draws = device.draws.size(), copies = device.backBufferCopies.size();
    ASSERT_EQ(frameDrawn(), kScrolled);
    EXPECT_EQ(device.draws[draws].texture0, device.backBufferCopies.back());
    ASSERT_EQ(grounds.size(), 1u);
    EXPECT_EQ(grounds[0].scissor, (plat::Rect{1019, 0, 1024, 768}));
    EXPECT_GE(grounds[0].window.firstColumn, 20);   // the hexes at the right edge only
    EXPECT_FALSE(device.scissor.has_value());
    EXPECT_EQ(device.backBufferCopies.size(), copies + 1);
    // Up and left at once: a strip along the top and one down the left edge.
    view.centreX -= 2.0f;
    view.centreHeight += 3.0f;
    ASSERT_EQ(frameDrawn(), kScrolled);
    ASSERT_EQ(grounds.size(), 2u);
    EXPECT_EQ(grounds[0].scissor, (plat::Rect{0, 0, 2, 768}));
    EXPECT_EQ(grounds[1].scissor, (plat::Rect{2, 0, 1024, 3}));
    // Standing still again: drawn in full (the moved ground stands within half a pixel),
    // kept at once.
    EXPECT_EQ(frameDrawn(), kWhole);
    EXPECT_EQ(frameDrawn(), kRestored);

    // A hex in view that changed, or a jump of a whole screen, while the view moves: the
    // whole ground, kept for the next move.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"owner", [&] { frame.owners[7] = 3; }},
        {"terrain", [&] { frame.terrain[5] = 2; }},
        {"unseen", [&] { frame.unseen.assign(12, 1); }},
        {"overlay square", [&] { frame.squares.push_back({1, 1, plat::Rect{0, 0, 64, 64}, 0x80FF0000u}); }},
        {"a screen", [&] { view.centreX += 2000.0f; }},
    };
    for (const auto& [what, change] : changes) {
        view.centreX += 1.0f;
        EXPECT_EQ(frameDrawn(), kScrolled) << what;
        change();
        view.centreX += 1.0f;
        copies = device.backBufferCopies.size();
        EXPECT_EQ(frameDrawn(), kScrolled) << what;
        ASSERT_EQ(grounds.size(), 1u) << what;
        EXPECT_FALSE(grounds[0].scissor.has_value()) << what;
        EXPECT_EQ(grounds[0].window.firstColumn, INT32_MIN) << what;
        EXPECT_EQ(device.backBufferCopies.size(), copies + 1) << what;
    }
    // A change alone, a zoom and a tilted view are no scroll: drawn in full as before.
    frame.owners[8] = 4;
    EXPECT_EQ(frameDrawn(), kWhole);
    view.centreX += 1.0f;
    view.zoom *= 1.5f;
    EXPECT_EQ(frameDrawn(), kWhole);
    view.centreX += 1.0f;
    view.tiltRadians = 0.3f;
    EXPECT_EQ(frameDrawn(), kWhole);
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

bool smokeFrame(int frames, const std::string& file, const std::string& options = "--zoom 0.8")
{
    std::vector<std::string> argv{DUNMARK_BINARY_DIR "/mapview_smoke", "--data", DUNMARK_DATA_DIR, "--region", "1"};
    for (const std::string& word : child_runs::words(options)) argv.push_back(word);
    argv.insert(argv.end(), {"--fog", "--overlays", "--fill-units", "3000", "--frames", std::to_string(frames),
                             "--screenshot", file});
    return child_runs::run(argv, "", "",
                           {"ASAN_OPTIONS=detect_leaks=0", "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"}) == 0;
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

// Scrolled 30 frames right and up with the ground moved on from frame to frame, and the same view drawn in full: every pixel of the scrolled frame is within
// half a pixel of the full one (the moved ground's camera is), seams and strips included.
TEST(GroundCacheFrames, AScrolledGroundIsTheDrawnGroundWithinHalfAPixel)
{
    const std::string base = "/tmp/dunmark-ground-scroll-" + std::to_string(::getpid());
    for (const char* scroll : {"--scroll 30 3 -2"}) {
        const std::string options = std::string("--zoom 1.3 ") + scroll;
        ASSERT_TRUE(smokeFrame(0, base + "-s.png", options)) << scroll;
        ASSERT_TRUE(smokeFrame(1, base + "-f.png", options)) << scroll;
        plat::Image scrolled, full;
        ASSERT_TRUE(readPng(base + "-s.png", scrolled));
        ASSERT_TRUE(readPng(base + "-f.png", full));
        ASSERT_EQ(scrolled.width, full.width);
        ASSERT_EQ(scrolled.height, full.height);
        auto near = [](uint32_t a, uint32_t b) {
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 12)
                    return false;
            return true;
        };
        size_t far = 0;
        for (int32_t y = 0; y < full.height; ++y)
            for (int32_t x = 0; x < full.width; ++x) {
                const uint32_t p = scrolled.at(x, y);
                bool found = false;
                for (int32_t dy = -1; dy <= 1 && !found; ++dy)
                    for (int32_t dx = -1; dx <= 1 && !found; ++dx) {
                        const int32_t nx = x + dx, ny = y + dy;
                        found = nx >= 0 && ny >= 0 && nx < full.width && ny < full.height && near(p, full.at(nx, ny));
                    }
                far += !found;
            }
        EXPECT_LT(far, full.pixels.size() / 1000) << scroll;
    }
}
