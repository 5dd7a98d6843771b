// The minimap: the picture keeps the world's proportions in its holder, the view rectangle
// follows the visible area (a pixel in from the corner, never wider than the picture), a
// click centres the view and a drag of the rectangle scrolls it, kept on the map.
#include <gtest/gtest.h>

#include "display/display.h"
#include "display/drawing.h"
#include "display/widget.h"
#include "display/widget_types.h"
#include "mapview/map_view.h"
#include "tests/display/recording_device.h"
#include "tests/test_world.h"
#include "world/game_options.h"
#include "world/world.h"

namespace {

class Minimap : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = theMapView();
        savedOptions_ = gGameOptions;
        gGameOptions.setDefaults();
        MapView& v = theMapView();
        v = MapView{};
        v.updateWorldExtent(200, 100);   // 3,600 x 2,200 map units
        v.setViewport(plat::Rect{0, 0, 800, 600});
        holder_.obRect[0] = 10;
        holder_.obRect[1] = 20;
        holder_.obRect[2] = 10 + 300;
        holder_.obRect[3] = 20 + 150;
    }
    void TearDown() override
    {
        createMinimapWidgets(nullptr);   // out of the holder before it goes
        theMapView() = saved_;
        gGameOptions = savedOptions_;
    }
    MapView saved_;
    GameOptions savedOptions_{};
    Cobnull holder_;
};

TEST_F(Minimap, PictureRectangleClickAndDrag)
{
    MapView& v = theMapView();
    v.setZoom(1.0f);
    v.centreOnHex(0, 0);
    createMinimapWidgets(&holder_);
    // 300 x 150 is wider than the world's 3600:2200, so the picture is 150 high, 245 wide,
    // centred across.
    EXPECT_EQ(v.minimapRect, (plat::Rect{10 + 27, 20, 10 + 27 + 245, 170}));
    EXPECT_TRUE(holder_.obFlags & wflag::kOwnerDraw);
    EXPECT_NEAR(v.minimapPixelsPerHexX, 245.0f / 200.0f, 1e-6f);
    // The view at the top-left corner (the clamp keeps a hex's margin): the rectangle a
    // pixel or two in, never at the picture's edge.
    EXPECT_EQ(v.minimapMarkerX, 1);
    EXPECT_GE(v.minimapMarkerY, 1);
    EXPECT_LE(v.minimapMarkerY, 2);
    EXPECT_NEAR(float(v.minimapMarkerWidth), 245.0f * 800.0f / 3600.0f, 1.0f);

    // A click on the bottom-right corner: the view goes there and is kept on the map.
    v.centreOnMinimapPoint(v.minimapRect.right - 1, v.minimapRect.bottom - 1);
    EXPECT_NEAR(v.cameraX + 800.0f, v.worldWidth, 40.0f);
    EXPECT_LE(v.minimapMarkerX + v.minimapMarkerWidth, v.minimapRect.width() - 1);
    EXPECT_LE(v.minimapMarkerY + v.minimapMarkerHeight, v.minimapRect.height() - 1);

    // A click in the middle, then the rectangle dragged 10 pixels left: the view moves
    // 10 / pixels-per-hex hexes west.
    v.centreOnMinimapPoint(v.minimapRect.left + 122, v.minimapRect.top + 75);
    const float x = v.cameraX;
    v.dragMinimapRect(-10, 0);
    EXPECT_NEAR(v.cameraX, x - 10.0f / v.minimapPixelsPerHexX * 18.0f, 0.01f);

    // The whole world in view: the rectangle is as wide as the picture.
    v.setZoom(v.maxZoom);
    v.clampCamera();
    v.updateMinimapRect();
    EXPECT_LE(v.minimapMarkerWidth, v.minimapRect.width());
    EXPECT_GE(v.minimapMarkerX, 0);
}

TEST_F(Minimap, AHolderOfTheWorldsProportionsIsFilled)
{
    holder_.obRect[2] = holder_.obRect[0] + 360;
    holder_.obRect[3] = holder_.obRect[1] + 220;
    createMinimapWidgets(&holder_);
    EXPECT_EQ(theMapView().minimapRect, (plat::Rect{10, 20, 370, 240}));
}

// The regions' land is laid over the picture as runs of one owner along each row: an 8 x 6
// map whose rows split between regions 1 and 2 gives two runs a row, and a row with an island
// of region 3 in region 1's part gives four; unowned hexes give none.
TEST_F(Minimap, RegionsColourTheirLandInRuns)
{
    World& world = theWorld();
    giveEmptyMap(world, 8, 6);
    RecordingDevice device;
    attachDevice(gDisplay, &device, 1024, 768);
    createMinimapWidgets(&holder_);
    Cobjects* picture = holder_.firstChild;
    ASSERT_NE(picture, nullptr);
    auto untexturedQuads = [&] {
        device.draws.clear();
        picture->draw(nullptr);
        flushAllBatches(gDisplay);
        int quads = 0;
        for (const RecordingDevice::Draw& d : device.draws)
            quads += d.texture0 == 0 ? int(d.triangles / 2) : 0;
        return quads;
    };
    const int bare = untexturedQuads();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            world.hexAt(x, y)->owner = uint8_t(x < 4 ? 1 : 2);
    world.hexAt(2, 3)->owner = 3;
    EXPECT_EQ(untexturedQuads() - bare, 5 * 2 + 4);
    detachDevice(gDisplay);
    world.hexes.clear();
    world.header.width = world.header.height = 0;
}

} // namespace
