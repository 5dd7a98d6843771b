// The imagery tile cache on generated JPEG tiles: the wanted, loaded and failed bits, the
// upload at full tile size, the release of the tile out of view longest (with the stamp's
// wrap), and the loader thread's pass and its end on the quit event.
#include "display/imagery_tiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "display/display.h"
#include "display/map_imagery.h"
#include "display/textures.h"
#include "world/world.h"
#include "platform/images.h"
#include "tests/display/recording_device.h"
#include "platform/trace.h"
#include "tests/eventually.h"
#include "tests/progressive_jpeg.h"
#include "tests/temp_game_folder.h"
#include "world/settings.h"

namespace {

// The loader ends once the tile in hand is done: the wait bounds a hang, on a busy machine too.
constexpr uint32_t kLoaderEndsWithinMs = 30000;

class Imagery : public TempGameFolder {
protected:
    void SetUp() override
    {
        TempGameFolder::SetUp();
        saved_ = gRegistrySettings;
        attachDevice(display_, &device_, 1024, 768);
        cache_ = std::make_unique<ImageryTileCache>();
    }
    void TearDown() override
    {
        cache_->clear(display_);
        detachDevice(display_);
        gRegistrySettings = saved_;
        TempGameFolder::TearDown();
    }
    void tile(int column, int row, uint32_t colour)
    {
        plat::Image im;
        im.width = im.height = 64;
        im.pixels.assign(64 * 64, colour);
        std::vector<uint8_t> jpeg;
        ASSERT_TRUE(plat::encodeJpeg(im, 95, jpeg));
        std::string name = imageryTileName(column, row);
        for (char& c : name)
            if (c == '\\')
                c = '/';
        put(name, std::string(jpeg.begin(), jpeg.end()));
    }
    // Loads a tile through a pass and the upload.
    void load(int column, int row)
    {
        ASSERT_TRUE(cache_->markWanted(column, row));
        cache_->loadImageryTiles();
        ASSERT_EQ(cache_->uploadDecodedTiles(display_), 1);
    }
    RecordingDevice device_;
    Display display_;
    RegistrySettings saved_;
    std::unique_ptr<ImageryTileCache> cache_;
};

TEST_F(Imagery, LoadedAndFailedBits)
{
    EXPECT_EQ(imageryTileName(7, 12), "GRAPHICS\\Imagery\\W007012.JPG");
    tile(7, 12, 0xFF204080u);
    EXPECT_TRUE(cache_->markWanted(7, 12));
    EXPECT_FALSE(cache_->markWanted(7, 12));   // asked for already
    EXPECT_TRUE(cache_->markWanted(8, 12));    // no file
    EXPECT_FALSE(cache_->markWanted(80, 0));
    EXPECT_EQ(cache_->wantedCount(), 2u);
    EXPECT_EQ(cache_->loadImageryTiles(), 1);
    EXPECT_EQ(cache_->wantedCount(), 0u);
    const auto& missing = cache_->cell(8, 12);
    EXPECT_EQ(missing.state & 0xF, tilebit::kFailed);
    EXPECT_FALSE(cache_->markWanted(8, 12));   // never tried again
    // Decoded, not yet on the device: not wanted again while it waits.
    EXPECT_EQ(cache_->cell(7, 12).texture, 0u);
    EXPECT_FALSE(cache_->markWanted(7, 12));

    gRegistrySettings.set(settings_flag::Maptilehires, false);
    EXPECT_EQ(cache_->uploadDecodedTiles(display_), 1);
    const auto& loaded = cache_->cell(7, 12);
    ASSERT_NE(loaded.texture, 0u);
    EXPECT_EQ(loaded.state & 0xF, tilebit::kLoaded);
    EXPECT_EQ(cache_->loadedCount(), 1u);
    const auto& t = device_.textures[loaded.texture];
    EXPECT_EQ(t.width, 1024);
    EXPECT_EQ(t.format, plat::kFormatR5G6B5);
    const uint32_t px = t.pixels[1000 * 1024 + 1000];
    EXPECT_NEAR(int((px >> 16) & 0xFF), 0x20, 3);
    EXPECT_NEAR(int(px & 0xFF), 0x80, 3);
}

// A tile that sends one scan thousands of times (a few hundred kilobytes that took seconds
// to decode) fails at once, and the trace names the tile and why.
TEST_F(Imagery, ATileWithARepeatedScanFailsNamingTheFile)
{
    const std::vector<uint8_t> jpeg =
        test_jpeg::withFirstScanRepeated(test_jpeg::progressive(test_jpeg::twoScans()), 20000);
    ASSERT_FALSE(jpeg.empty());
    put("GRAPHICS/Imagery/W005006.JPG", std::string(jpeg.begin(), jpeg.end()));
    static std::string traced;
    traced.clear();
    plat::setTraceSink([](const char* text) { traced += text; });
    ASSERT_TRUE(cache_->markWanted(5, 6));
    EXPECT_EQ(cache_->loadImageryTiles(), 0);
    plat::setTraceSink(nullptr);
    EXPECT_EQ(cache_->cell(5, 6).state & 0xF, tilebit::kFailed);
    EXPECT_NE(traced.find("Imagery tile GRAPHICS\\Imagery\\W005006.JPG not loaded: scan 2 repeats"), std::string::npos)
        << traced;
}

TEST_F(Imagery, ReleasesTheTileOutOfViewLongest)
{
    for (int c = 0; c < 4; ++c) {
        tile(c, 0, 0xFF808080u);
        load(c, 0);
    }
    cache_->markDrawn(0, 0, 1000);
    cache_->markDrawn(1, 0, 900);
    cache_->markDrawn(2, 0, 1700);
    cache_->clearInView();
    cache_->markDrawn(3, 0, 500);   // the oldest stamp, but in view in this frame
    // At 2500: ages 1500, 1600, 800, and 2000 in view. The oldest out of view goes first.
    EXPECT_TRUE(cache_->releaseImageryTile(display_, 2500));
    EXPECT_EQ(cache_->cell(1, 0).texture, 0u);
    EXPECT_EQ(cache_->cell(1, 0).state & tilebit::kLoaded, 0u);
    EXPECT_EQ(cache_->loadedCount(), 3u);
    EXPECT_TRUE(cache_->releaseImageryTile(display_, 2500));
    EXPECT_EQ(cache_->cell(0, 0).texture, 0u);
    // 800 ms is not long enough, and the tile in view stays.
    EXPECT_FALSE(cache_->releaseImageryTile(display_, 2500));
    cache_->clearInView();
    EXPECT_TRUE(cache_->releaseImageryTile(display_, 2500));
    EXPECT_EQ(cache_->cell(3, 0).texture, 0u);
    EXPECT_EQ(device_.textures.size(), 1u);
    // A released cell can be wanted again.
    EXPECT_TRUE(cache_->markWanted(1, 0));

    // The stamp keeps 28 bits: a tile drawn just before the wrap is 1,500 ms old after it.
    cache_->clearInView();
    cache_->markDrawn(2, 0, (1u << 28) - 500);
    cache_->clearInView();
    EXPECT_TRUE(cache_->releaseImageryTile(display_, (1u << 28) + 1000));
    EXPECT_EQ(cache_->cell(2, 0).texture, 0u);
}

TEST_F(Imagery, TheLoaderThreadWorksUntilTheQuitEvent)
{
    tile(3, 4, 0xFF00FF00u);
    plat::Event quit(true, false);
    plat::Thread loader;
    ASSERT_TRUE(loader.start([this, &quit] { return imageryLoaderThreadProc(*cache_, quit); }));
    cache_->markWanted(3, 4);
    EXPECT_TRUE(eventually([this] { return cache_->uploadDecodedTiles(display_) == 1; }));
    EXPECT_NE(cache_->cell(3, 4).texture, 0u);
    quit.set();
    EXPECT_TRUE(loader.waitFor(kLoaderEndsWithinMs));
    EXPECT_EQ(loader.exitCode(), kImageryLoaderExitCode);
}

// A pan across a 10 x 4 block of tiles with the loader thread running: the view wants the
// tiles under it, the interface thread uploads and releases tiles out of view; every tile
// loads at some point, tiles released come back when the view returns, and no more tiles
// than the view holds (plus the ones not yet a second out of view) stay loaded.
TEST_F(Imagery, EveryTileLoadsUnderAPan)
{
    constexpr int kColumns = 10, kRows = 4, kViewColumns = 3;
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r)
            tile(c, r, 0xFF000000u | uint32_t(c * 20) << 16 | uint32_t(r * 50));
    plat::Event quit(true, false);
    plat::Thread loader;
    ASSERT_TRUE(loader.start([this, &quit] { return imageryLoaderThreadProc(*cache_, quit); }));
    bool everLoaded[kColumns][kRows] = {};
    uint32_t clock = 10000, mostLoaded = 0;
    // Two sweeps: east, then back west, so released tiles must load again.
    for (int pass = 0; pass < 2; ++pass)
        for (int step = 0; step + kViewColumns <= kColumns; ++step) {
            const int first = pass == 0 ? step : kColumns - kViewColumns - step;
            const bool done = eventually([&] {
                clock += 50;
                cache_->clearInView();
                bool all = true;
                for (int c = first; c < first + kViewColumns; ++c)
                    for (int r = 0; r < kRows; ++r) {
                        if (cache_->cell(c, r).texture == 0) {
                            cache_->markWanted(c, r);
                            all = false;
                        } else {
                            everLoaded[c][r] = true;
                        }
                        cache_->markDrawn(c, r, clock);
                    }
                cache_->uploadDecodedTiles(display_);
                while (cache_->releaseImageryTile(display_, clock)) {
                }
                mostLoaded = std::max(mostLoaded, cache_->loadedCount());
                return all;
            });
            ASSERT_TRUE(done) << "view at column " << first << " of pass " << pass;
        }
    quit.set();
    EXPECT_TRUE(loader.waitFor(kLoaderEndsWithinMs));
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r)
            EXPECT_TRUE(everLoaded[c][r]) << c << "," << r;
    // The view's 12 tiles and those drawn less than a second ago (20 frames of 50 ms).
    EXPECT_LE(mostLoaded, uint32_t(kColumns * kRows));
    EXPECT_GE(mostLoaded, uint32_t(kViewColumns * kRows));
    EXPECT_EQ(device_.textures.size(), size_t(cache_->loadedCount()));
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r)
            EXPECT_FALSE(cache_->cell(c, r).decoding) << c << "," << r;
}

} // namespace

namespace {

TEST_F(Imagery, TheMapOverviewAndItsMinimap)
{
    plat::Image im;
    im.width = 64, im.height = 32;
    im.pixels.assign(64 * 32, 0xFF336699u);
    std::vector<uint8_t> png;
    ASSERT_TRUE(plat::encodePng(im, png));
    put("GRAPHICS/Imagery/Realms.PNG", std::string(png.begin(), png.end()));
    attachDevice(gDisplay, &device_, 1024, 768);
    MapHeader h{};
    std::strcpy(h.imageryName, "Realms");
    ASSERT_EQ(loadMapImagery(h), S_OK);
    EXPECT_EQ(mapImagery().width, 60);
    EXPECT_EQ(mapImagery().height, 32);
    ASSERT_NE(mapImagery().minimap, nullptr);
    EXPECT_EQ(device_.textures[mapImagery().minimap->texture].width, 256);
    for (const char* bad : {"../Realms", "Missing"}) {
        std::strcpy(h.imageryName, bad);
        EXPECT_EQ(loadMapImagery(h), E_FAIL) << bad;
        EXPECT_EQ(mapImagery().minimap, nullptr);
        EXPECT_TRUE(mapImagery().overview.empty());
    }
    // A picture missing at one load and added before the next (in another case) is found.
    std::strcpy(h.imageryName, "Later");
    EXPECT_EQ(loadMapImagery(h), E_FAIL);
    EXPECT_EQ(loadMapImagery(h), E_FAIL);
    put("GRAPHICS/Imagery/LATER.png", std::string(png.begin(), png.end()));
    EXPECT_EQ(loadMapImagery(h), S_OK);
    EXPECT_EQ(mapImagery().width, 60);
    h.imageryName[0] = 0;
    EXPECT_EQ(loadMapImagery(h), S_OK);
    releaseMapImagery();
    detachDevice(gDisplay);
}

} // namespace
