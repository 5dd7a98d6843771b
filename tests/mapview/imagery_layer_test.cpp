// The imagery layer over a generated picture: the overview grid cut from it, the overview
// quads alone at long range, and close in a pan across the whole picture in which the view
// asks for the detail tiles it shows, each loads and is drawn, and the loaded count stays
// within its budget while old tiles are released.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "display/display.h"
#include "display/drawing.h"
#include "display/imagery_tiles.h"
#include "display/map_imagery.h"
#include "display/textures.h"
#include "mapview/imagery_layer.h"
#include "mapview/map_view.h"
#include "platform/images.h"
#include "tests/display/recording_device.h"
#include "tests/temp_game_folder.h"
#include "world/settings.h"
#include "world/world.h"

namespace {

// A picture of 604 x 304 pixels (600 x 304 drawn) over a map of 100 x 50 hexes: 3 map units
// a pixel across, 1100 / 304 down. The detail tiles of columns 0..5 and rows 0..2 cover it.
class ImageryLayer : public TempGameFolder {
protected:
    void SetUp() override
    {
        TempGameFolder::SetUp();
        saved_ = gRegistrySettings;
        attachDevice(gDisplay, &device_, 1024, 768);
        plat::Image picture;
        picture.width = 604, picture.height = 304;
        picture.pixels.resize(size_t(604 * 304));
        for (int y = 0; y < 304; ++y)
            for (int x = 0; x < 604; ++x)
                picture.pixels[size_t(y * 604 + x)] = 0xFF000000u | uint32_t(x / 4) << 16 | uint32_t(y / 2);
        std::vector<uint8_t> png;
        ASSERT_TRUE(plat::encodePng(picture, png));
        put("GRAPHICS/Imagery/Realms.PNG", std::string(png.begin(), png.end()));
        for (int c = 0; c < kColumns; ++c)
            for (int r = 0; r < kRows; ++r) {
                plat::Image im;
                im.width = im.height = 16;
                im.pixels.assign(16 * 16, 0xFF000000u | uint32_t(c * 40) << 8 | uint32_t(r * 80));
                std::vector<uint8_t> jpeg;
                ASSERT_TRUE(plat::encodeJpeg(im, 90, jpeg));
                std::string name = imageryTileName(c, r);
                std::replace(name.begin(), name.end(), '\\', '/');
                put(name, std::string(jpeg.begin(), jpeg.end()));
            }
        MapHeader h{};
        std::strcpy(h.imageryName, "Realms");
        ASSERT_EQ(loadMapImagery(h), S_OK);
        view_.worldWidth = 100 * 18.0f;
        view_.worldHeight = 50 * 22.0f;
        view_.unitsPerPixelX = view_.worldWidth / float(mapImagery().width);
        view_.unitsPerPixelY = view_.worldHeight / float(mapImagery().height);
        gRegistrySettings.mapHdLevel = 1;
        gRegistrySettings.mapHdTilesHw = 4;
    }
    void TearDown() override
    {
        tiles_.clear(gDisplay);
        releaseMapImagery();
        clearTextureList(gDisplay);
        detachDevice(gDisplay);
        gRegistrySettings = saved_;
        TempGameFolder::TearDown();
    }
    // Looks at the map rectangle from (left, top), w x h map units, at a zoom.
    void look(float left, float top, float w, float h, float zoom)
    {
        view_.visibleLeft = left, view_.visibleTop = top;
        view_.visibleRight = left + w, view_.visibleBottom = top + h;
        view_.zoom = zoom;
    }
    // The device pictures a frame of the layer draws with.
    std::set<plat::TextureId> drawFrame(uint32_t now)
    {
        device_.draws.clear();
        EXPECT_TRUE(drawImageryLayer(gDisplay, view_, tiles_, now, gRegistrySettings));
        flushAllBatches(gDisplay);
        std::set<plat::TextureId> used;
        for (const RecordingDevice::Draw& d : device_.draws)
            used.insert(d.texture0);
        return used;
    }
    static constexpr int kColumns = 6, kRows = 3;
    RecordingDevice device_;
    RegistrySettings saved_;
    MapView view_;
    ImageryTileCache tiles_;
};

TEST_F(ImageryLayer, TheOverviewGridIsCutFromThePicture)
{
    const MapImagery& m = mapImagery();
    ASSERT_EQ(m.overviewColumns, 3);   // ceil(600 / 252)
    ASSERT_EQ(m.overviewRows, 2);      // ceil(300 / 252)
    ASSERT_EQ(m.overviewTiles.size(), 6u);
    // Tile (1, 1) starts at picture pixel (252, 252); the last column holds what is left.
    const auto& tile = device_.textures[m.overviewTiles[4]->texture];
    ASSERT_EQ(tile.width, 256);
    EXPECT_EQ(tile.pixels[0], m.overview.at(252, 252));
    EXPECT_EQ(device_.textures[m.overviewTiles[2]->texture].pixels[99], m.overview.at(504 + 99, 0));

    // Long range: the overview tiles in view and no detail tile asked for.
    look(0.0f, 0.0f, 1800.0f, 1100.0f, 5.0f);
    EXPECT_FALSE(detailImageryShown(view_, gRegistrySettings));
    const std::set<plat::TextureId> used = drawFrame(1000);
    EXPECT_EQ(used.size(), 6u);
    EXPECT_EQ(tiles_.wantedCount(), 0u);
}

TEST_F(ImageryLayer, APanLoadsEveryDetailTileWithinTheBudget)
{
    uint32_t now = 10000, mostLoaded = 0;
    bool everDrawn[kColumns][kRows] = {};
    // Close in, a window of 300 x 300 map units sweeps the map row by row; each frame the
    // loader's pass and the upload run as the loader thread and the frame would.
    for (float top = 0.0f; top < 1100.0f; top += 250.0f)
        for (float left = 0.0f; left < 1800.0f; left += 150.0f) {
            look(left, top, 300.0f, 300.0f, 1.0f);
            ASSERT_TRUE(detailImageryShown(view_, gRegistrySettings));
            for (int frame = 0; frame < 2; ++frame) {
                now += 600;
                const std::set<plat::TextureId> used = drawFrame(now);
                for (int c = 0; c < kColumns; ++c)
                    for (int r = 0; r < kRows; ++r) {
                        const plat::TextureId id = tiles_.cell(c, r).texture.load();
                        everDrawn[c][r] = everDrawn[c][r] || (id != 0 && used.count(id) != 0);
                    }
                tiles_.loadImageryTiles();
                tiles_.uploadDecodedTiles(gDisplay);
                if (tiles_.loadedCount() > gRegistrySettings.mapHdTilesHw)
                    tiles_.releaseImageryTile(gDisplay, now);
                mostLoaded = std::max(mostLoaded, tiles_.loadedCount());
            }
        }
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r)
            EXPECT_TRUE(everDrawn[c][r]) << c << "," << r;
    // The budget of 4, over by at most the tiles of one view (3 x 3) while one goes a frame.
    EXPECT_LE(mostLoaded, 4u + 9u);
    // A tile with no file failed and is never asked for again.
    ASSERT_NE(tiles_.cell(0, 4).state.load() & tilebit::kFailed, 0u);
    drawFrame(now + 600);
    EXPECT_EQ(tiles_.cell(0, 4).state.load() & tilebit::kWanted, 0u);
}

} // namespace
