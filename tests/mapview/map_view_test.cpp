// The map view's geometry: hexes and map points both ways at the map's corners and edges,
// the zoom limits and automatic pitch, the clamp with and without east-west wrap, picking
// through the camera at every zoom, the zoom steps, and the scrolling by keys, wheel and drag.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/app_window.h"
#include "display/interaction.h"
#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_types.h"
#include "mapview/map_view.h"
#include "world/game_options.h"
#include "world/session_state.h"
#include "world/world.h"

namespace {

class MapGeometry : public ::testing::Test {
protected:
    void SetUp() override
    {
        gGameOptions.setDefaults();
        savedMode_ = sessionState().mode;
        sessionState().mode = kAppGameRunning;
        view_ = MapView{};
    }
    void TearDown() override
    {
        if (viewTaken_)
            theMapView() = savedView_;
        sessionState().mode = savedMode_;
        theWorld().header.flags = 0;
    }

    // A map of the size in hexes shown in a map rectangle of the size in pixels.
    void showMap(int32_t columns, int32_t rows, bool wraps, int32_t width = 1024, int32_t height = 700)
    {
        theWorld().header.flags = wraps ? kMapWrapsEastWest : 0;
        view_.setViewport(plat::Rect{0, 0, width, height});
        view_.updateWorldExtent(columns, rows);
        view_.setViewport(plat::Rect{0, 0, width, height});
    }

    // The game's view in place of the one the program keeps (given back by TearDown): the
    // bundled map's size at zoom 1, centred on a hex.
    MapView& gameViewAt(uint32_t hex)
    {
        showMap(256, 128, false);
        savedView_ = theMapView();
        viewTaken_ = true;
        theMapView() = view_;
        theMapView().setZoom(1.0f);
        theMapView().centreOnHex(hex);
        return theMapView();
    }

    MapView view_;
    MapView savedView_;
    bool viewTaken_ = false;
    uint32_t savedMode_ = kAppMenus;
};

TEST(MapPointToHex, PointsInsideEveryHexOfASmallMapFindTheirHex)
{
    // Points around each centre, well inside the hex (its sides slant in from 12 to 6 units).
    const float offsets[][2] = {{0, 0}, {-9, 0}, {9, 0}, {0, -10}, {0, 10}, {-5, -9}, {5, 9}, {-10.5f, 1}, {10.5f, -1}};
    const int32_t width = 16, height = 12;
    for (int32_t c = 0; c < width; ++c)
        for (int32_t r = 0; r < height; ++r)
            for (const auto& o : offsets) {
                const float x = hexCentreX(c) + o[0], y = hexCentreY(c, r) + o[1];
                if (x < 0.0f || y < 0.0f)
                    continue;   // left of or above the map
                ASSERT_EQ(mapPointToHex(x, y, width, height, false), packHex(c, r))
                    << "hex " << c << "," << r << " offset " << o[0] << "," << o[1];
            }
}

TEST(MapPointToHex, CornersEdgesAndWrap)
{
    struct Case {
        float x, y;
        bool wraps;
        int32_t column, row;   // -1: no hex (packed 0)
    };
    const int32_t w = 256, h = 128;
    const float right = hexCentreX(w - 1), bottom = hexCentreY(w - 1, h - 1);
    const Case cases[] = {
        {0.4f, 0.4f, false, -1, -1},                  // column 0, row 0 is no hex
        {23.0f, 5.0f, false, 1, 0},                   // 5 units into column 1, upper half-row: stays
        {19.0f, 23.0f, false, 0, 1},                  // the slanted strip left of column 1
        {hexCentreX(0), hexCentreY(0, h - 1), false, 0, h - 1},   // bottom-left corner
        {right, hexCentreY(w - 1, 0), false, w - 1, 0},           // top-right corner
        {right, bottom, false, w - 1, h - 1},                     // bottom-right corner
        {right + 18.0f, hexCentreY(w, 5), false, -1, -1},         // past the last column
        {right + 18.0f, hexCentreY(w, 5), true, 0, 5},            // ... round the world
        {right + 36.0f, hexCentreY(w + 1, 7), true, 1, 7},
        {hexCentreX(5), bottom + 22.0f, false, -1, -1},           // past the last row
        {hexCentreX(5), bottom + 22.0f, true, -1, -1},            // rows never wrap
    };
    for (const Case& c : cases) {
        const uint32_t expected = c.column < 0 ? 0u : packHex(c.column, c.row);
        EXPECT_EQ(mapPointToHex(c.x, c.y, w, h, c.wraps), expected) << c.x << "," << c.y << " wraps " << c.wraps;
    }
    // Left of the map: off a map that does not wrap, the last column of one that does
    // (column -1 is odd, so its hex 1 is centred at y 33).
    EXPECT_EQ(mapPointToHex(-6.0f, 33.0f, w, h, true), packHex(w - 1, 1));
    EXPECT_EQ(mapPointToHex(-6.0f, 33.0f, w, h, false), 0u);
    EXPECT_EQ(mapPointToHex(5.0f, -3.0f, w, h, false), 0u);   // above the first row
    // Far off (a ray near the horizon) or not a number: no hex.
    for (const float far : {1.0e30f, -1.0e30f}) {
        EXPECT_EQ(mapPointToHex(far, 40.0f, w, h, false), 0u);
        EXPECT_EQ(mapPointToHex(40.0f, far, w, h, true), 0u);
    }
    for (const float bad : {std::nanf(""), INFINITY})
        EXPECT_EQ(mapPointToHex(bad, 40.0f, w, h, true), 0u);
}

TEST_F(MapGeometry, ZoomLimitsAndAutomaticPitch)
{
    showMap(256, 128, false);
    EXPECT_FLOAT_EQ(view_.minZoom, 0.06f);
    // The map fills the rectangle at most: the height is the tighter of the two limits.
    EXPECT_FLOAT_EQ(view_.maxZoom, std::min((256 * 18.0f - 36.0f) / 1024.0f, (128 * 22.0f - 44.0f) / 700.0f));
    struct Case {
        float asked, zoom, tilt;
    };
    const Case cases[] = {
        {0.01f, 0.06f, (1.0f - 0.06f) * 55.0f},   // below the minimum
        {0.5f, 0.5f, 27.5f},
        {1.0f, 1.0f, 0.0f},                       // exactly the pitch threshold: flat
        {2.0f, 2.0f, 0.0f},
        {100.0f, view_.maxZoom, 0.0f},            // above the maximum
    };
    for (const Case& c : cases) {
        view_.setZoom(c.asked);
        EXPECT_FLOAT_EQ(view_.zoom, c.zoom) << c.asked;
        EXPECT_NEAR(view_.tilt, c.tilt, 1e-4f) << c.asked;
    }
    // Without automatic pitch the tilt stays.
    gGameOptions.flags1 &= ~optFlags1::bautomappitch;
    view_.tilt = 12.0f;
    view_.setZoom(0.3f);
    EXPECT_FLOAT_EQ(view_.tilt, 12.0f);
    // A map smaller than the rectangle: the maximum wins over the minimum.
    showMap(4, 3, false);
    EXPECT_LT(view_.maxZoom, view_.minZoom);
    EXPECT_FLOAT_EQ(view_.zoom, view_.maxZoom);
}

TEST_F(MapGeometry, ClampKeepsTheViewOnTheMapOrWrapsIt)
{
    showMap(256, 128, false);
    view_.setZoom(1.0f);
    view_.cameraX = -100.0f;
    view_.cameraY = 5.0f;
    view_.clampCamera();
    EXPECT_FLOAT_EQ(view_.cameraX, 18.0f);
    EXPECT_FLOAT_EQ(view_.cameraY, 22.0f);
    EXPECT_FLOAT_EQ(view_.eyeHeight, view_.cameraDistance);   // no tilt: distance x zoom
    // Far right and bottom: the view's right and bottom edges stop inside the map.
    view_.cameraX = 1e6f;
    view_.cameraY = 1e6f;
    view_.clampCamera();
    EXPECT_FLOAT_EQ(view_.cameraX, 256 * 18.0f - (1024.0f + 6.0f) - 18.0f);
    EXPECT_FLOAT_EQ(view_.cameraY, 128 * 22.0f - (700.0f + 11.0f) - 11.0f);
    EXPECT_LE(view_.lastColumn, 256);
    EXPECT_EQ(view_.lastRow, 128);
    EXPECT_GE(view_.firstColumn, 0);

    // A wrapping map: left of 0 the view jumps a world width on, and the camera with it.
    showMap(256, 128, true);
    view_.setZoom(1.0f);
    view_.cameraX = 100.0f;
    view_.clampCamera();
    const float centre = view_.centreX;
    view_.cameraX = -10.0f;
    view_.clampCamera();
    EXPECT_FLOAT_EQ(view_.cameraX, -10.0f + 4608.0f);
    EXPECT_FLOAT_EQ(view_.centreX, centre - 110.0f + 4608.0f);
    // The view spans the seam: its columns run past the map's width.
    view_.cameraX = 4608.0f - 300.0f;
    view_.clampCamera();
    EXPECT_GT(view_.lastColumn, 256);
    EXPECT_LT(view_.firstColumn, 256);

    // A tilt widens the visible area and lowers the eye by the sine part.
    showMap(256, 128, false);
    view_.setZoom(1.0f);
    view_.tilt = 30.0f;
    view_.cameraX = view_.cameraY = 1000.0f;
    view_.clampCamera();
    EXPECT_LT(view_.eyeHeight, view_.cameraDistance);
    EXPECT_GT(view_.visibleRight - view_.visibleLeft, 1024.0f + 6.0f);
}

// Every zoom level, flat and tilted: the screen point where a hex centre is drawn picks that
// hex, at the middle and near the corners of the view, and the middle of the view is the
// hex the view was centred on.
TEST_F(MapGeometry, PickingFindsTheDrawnHexAtEveryZoom)
{
    showMap(256, 128, true);
    gGameOptions.flags1 &= ~optFlags1::bautomappitch;
    const float zooms[] = {0.06f, 0.25f, 0.5f, 1.0f, 2.0f, view_.maxZoom};
    const float tilts[] = {0.0f, 35.0f};
    for (const float tilt : tilts)
        for (const float zoom : zooms) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << " tilt " << tilt);
            view_.tilt = tilt;
            view_.setZoom(zoom);
            view_.centreOnHex(packHex(100, 60));
            if (tilt == 0.0f && zoom <= 2.0f) {   // beyond, the clamp moves the view
                EXPECT_EQ(view_.pickHex(512, 350), packHex(100, 60));
            }
            // Hexes spread over the view.
            const int32_t span = std::max(1, int32_t(400.0f * zoom / 18.0f));
            const int32_t cols[] = {100 - span, 100, 100 + span};
            const int32_t rows[] = {60 - span / 2, 60, 60 + span / 2};
            for (int32_t c : cols)
                for (int32_t r : rows) {
                    float sx = 0.0f, sy = 0.0f;
                    ASSERT_TRUE(view_.mapPointToScreen(hexCentreX(c), hexCentreY(c, r), sx, sy));
                    if (sx < 0.0f || sy < 0.0f || sx >= 1024.0f || sy >= 700.0f)
                        continue;
                    float mx = 0.0f, my = 0.0f;
                    ASSERT_TRUE(view_.pickMapPoint(int32_t(std::lround(sx)), int32_t(std::lround(sy)), mx, my));
                    // Rounding to a whole pixel moves the point by at most half a pixel.
                    EXPECT_NEAR(mx, hexCentreX(c), zoom * 2.0f + 0.5f);
                    EXPECT_NEAR(my, hexCentreY(c, r), zoom * 4.0f + 0.5f);
                    if (zoom <= 2.0f) {
                        EXPECT_EQ(view_.hexAt(mx, my), packHex(c, r)) << c << "," << r;
                    }
                }
        }
}

TEST_F(MapGeometry, ZoomStepsOfTheWheelAndTheTarget)
{
    showMap(256, 128, false);
    view_.setZoom(1.0f);
    view_.previousZoom = 1.0f;
    gGameOptions.flags1 &= ~optFlags1::bautomappitch;
    // One notch: the first 16 ms step is 7.68 x 120 / 48 = 19.2 wheel units.
    view_.addWheelZoom(120, false);
    view_.stepZoom(16, false, false, 0, 0);
    EXPECT_NEAR(view_.wheelZoom, 120.0f - 19.2f, 1e-3f);
    EXPECT_NEAR(view_.zoom, 1.0f - 19.2f / 360.0f, 1e-5f);
    // Down to at most 48 left the step is 7.68; below 7.68 it is 0.48.
    view_.wheelZoom = 40.0f;
    view_.stepZoom(16, false, false, 0, 0);
    EXPECT_NEAR(view_.wheelZoom, 40.0f - 7.68f, 1e-3f);
    view_.wheelZoom = 5.0f;
    view_.stepZoom(16, false, false, 0, 0);
    EXPECT_NEAR(view_.wheelZoom, 5.0f - 0.48f, 1e-4f);
    view_.wheelZoom = 0.2f;
    view_.stepZoom(16, false, false, 0, 0);
    EXPECT_FLOAT_EQ(view_.wheelZoom, 0.0f);
    // Shift turns ten times as fast; reversed wheel zooms the other way.
    view_.addWheelZoom(120, true);
    EXPECT_FLOAT_EQ(view_.wheelZoom, 1200.0f);
    view_.wheelZoom = 0.0f;
    gGameOptions.flags2 |= optFlags2::brevwheelzoom;
    view_.addWheelZoom(120, false);
    EXPECT_FLOAT_EQ(view_.wheelZoom, -120.0f);
    view_.wheelZoom = 0.0f;
    // A target 0.6 away is reached in one frame of 250 ms or more.
    view_.zoomTarget = view_.zoom + 0.6f;
    const float target = view_.zoomTarget;
    view_.stepZoom(300, false, false, 0, 0);
    EXPECT_FLOAT_EQ(view_.zoom, target);
    view_.stepZoom(16, false, false, 0, 0);
    EXPECT_EQ(view_.zoomTarget, 0.0f);
}

// The zoom keeps its fixed point where it was: the map point under the mouse when the mouse
// is over the map (point zoom on), else the middle of the map area, which lies between the
// bars (its top at 64 as in the game screen).
TEST_F(MapGeometry, ZoomKeepsItsFixedPointInPlace)
{
    struct Case {
        bool overMap;
        int32_t mouseX, mouseY;   // window pixels
        float target;
    };
    const Case cases[] = {{true, 200, 150, 1.5f}, {true, 900, 600, 0.6f}, {false, 0, 0, 1.5f}};
    for (const Case& c : cases) {
        theWorld().header.flags = 0;
        view_ = MapView{};
        view_.setViewport(plat::Rect{0, 64, 1280, 600});
        view_.updateWorldExtent(256, 128);
        view_.setViewport(plat::Rect{0, 64, 1280, 600});
        gGameOptions.flags1 &= ~optFlags1::bautomappitch;
        view_.setZoom(1.0f);
        view_.previousZoom = 1.0f;
        view_.centreOnHex(packHex(100, 60));
        const int32_t px = c.overMap ? c.mouseX : 640, py = c.overMap ? c.mouseY : 64 + 268;
        float bx = 0.0f, by = 0.0f, ax = 0.0f, ay = 0.0f;
        ASSERT_TRUE(view_.pickMapPoint(px, py, bx, by));
        view_.zoomTarget = c.target;
        view_.stepZoom(300, false, c.overMap, c.mouseX, c.mouseY);
        ASSERT_TRUE(view_.pickMapPoint(px, py, ax, ay));
        EXPECT_NEAR(ax, bx, 1.0f) << c.mouseX << "," << c.mouseY;
        EXPECT_NEAR(ay, by, 1.0f) << c.mouseX << "," << c.mouseY;
    }
}

TEST_F(MapGeometry, ArrowKeysScrollByAStepAndStopAtTheEdge)
{
    showMap(256, 128, false);
    view_.setZoom(2.0f);
    view_.centreOnHex(packHex(100, 60));
    const float x = view_.cameraX, y = view_.cameraY;
    EXPECT_TRUE(view_.scrollByKey(0x27));
    EXPECT_FLOAT_EQ(view_.cameraX, x + 120.0f);
    EXPECT_TRUE(view_.scrollByKey(0x68));   // keypad 8
    EXPECT_FLOAT_EQ(view_.cameraY, y - 120.0f);
    EXPECT_FALSE(view_.scrollByKey('A'));
    for (int i = 0; i < 200; ++i)
        view_.scrollByKey(0x25);
    EXPECT_FLOAT_EQ(view_.cameraX, 18.0f);
}

// The map box panel and its widget: the widget becomes the map area widget, the wheel and
// a right drag reach the view through it, and the menus ignore it.
TEST_F(MapGeometry, MapBoxWidgetTakesTheWheelAndDragScrolls)
{
    MapView& view = gameViewAt(packHex(100, 60));
    Cobbox parent;
    parent.obRect[2] = 1024;
    parent.obRect[3] = 768;
    Cobjects* w = createMapAreaWidget(plat::Rect{0, 40, 1024, 740}, &parent);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(interaction().mapAreaWidget, w);
    EXPECT_EQ(w->parent, &parent);

    w->onMessage(wmsg::kWheel, uint32_t(120) << 16, 300, 300);
    EXPECT_FLOAT_EQ(view.wheelZoom, 120.0f);
    const float x = view.cameraX, y = view.cameraY;
    w->onMouse(wmsg::kRightDown, 0x2, 300, 300);
    EXPECT_TRUE(view.dragging);
    w->onMessage(wmsg::kMouseMove, 0x2, 290, 310);
    EXPECT_FLOAT_EQ(view.cameraX, x + 10.0f);
    EXPECT_FLOAT_EQ(view.cameraY, y - 10.0f);
    w->onMouse(wmsg::kRightUp, 0, 290, 310);
    EXPECT_FALSE(view.dragging);
    // The middle button keeps its anchor: each move scrolls by its distance from there.
    w->onMouse(wmsg::kMiddleDown, 0x10, 300, 300);
    w->onMessage(wmsg::kMouseMove, 0x10, 305, 300);
    w->onMessage(wmsg::kMouseMove, 0x10, 305, 300);
    EXPECT_FLOAT_EQ(view.cameraX, x + 10.0f - 10.0f);
    w->onMouse(wmsg::kMiddleUp, 0, 305, 300);
    EXPECT_FALSE(view.dragging);

    sessionState().mode = kAppMenus;
    w->onMessage(wmsg::kWheel, uint32_t(120) << 16, 300, 300);
    EXPECT_FLOAT_EQ(view.wheelZoom, 120.0f);

    // A second widget replaces the first; releasing takes it away.
    Cobjects* again = createMapAreaWidget(plat::Rect{0, 0, 100, 100}, &parent);
    EXPECT_EQ(parent.firstChild, again);
    EXPECT_EQ(parent.lastChild, again);
    releaseMapAreaWidget();
    EXPECT_EQ(interaction().mapAreaWidget, nullptr);
    EXPECT_EQ(parent.firstChild, nullptr);
}

// A band starts once the held left button moved more than 4 map units from its press (not
// while an order is previewed), and reaches from the press to the mouse.
TEST_F(MapGeometry, TheLeftButtonDraggedPastFourMapUnitsStartsABand)
{
    MapView& view = gameViewAt(packHex(100, 60));
    Cobbox parent;
    Cobjects* w = createMapAreaWidget(plat::Rect{0, 0, 1024, 700}, &parent);
    for (const bool preview : {false, true}) {
        view.orderPreview = preview;
        w->onMouse(wmsg::kLeftDown, 0x1, 300, 300);
        w->onMessage(wmsg::kMouseMove, 0x1, 303, 300);
        EXPECT_FALSE(view.banding);
        w->onMessage(wmsg::kMouseMove, 0x1, 305, 298);
        EXPECT_EQ(view.banding, !preview);
        if (!preview) {
            EXPECT_NEAR(view.bandX, 5.0f, 0.1f);
            EXPECT_NEAR(view.bandY, -2.0f, 0.1f);
        }
        w->onMouse(wmsg::kLeftUp, 0, 305, 298);
        EXPECT_FALSE(view.banding);
    }
    view.orderPreview = false;
    releaseMapAreaWidget();
}

// The camera set-up takes the map area widget's rectangle on the screen, and does nothing in
// the menus or while the window is inactive.
TEST_F(MapGeometry, CameraSetUpFollowsTheMapAreaWidget)
{
    MapView saved = theMapView();
    theMapView() = MapView{};
    MapView& view = theMapView();
    const uint32_t active = gAppWindow.active;
    Cobbox parent;
    parent.obRect[0] = 10;
    parent.obRect[1] = 20;
    parent.obRect[2] = 1034;
    parent.obRect[3] = 788;
    createMapAreaWidget(plat::Rect{0, 40, 1024, 700}, &parent);
    gAppWindow.active = 0;
    view.setupCamera();
    EXPECT_EQ(view.mapRect, plat::Rect{});
    gAppWindow.active = 1;
    sessionState().mode = kAppMenus;
    view.setupCamera();
    EXPECT_EQ(view.mapRect, plat::Rect{});
    sessionState().mode = kAppGameRunning;
    view.setupCamera();
    EXPECT_EQ(view.mapRect, (plat::Rect{10, 60, 1034, 720}));
    EXPECT_FLOAT_EQ(view.cameraDistance, 512.0f / std::tan(3.14159265f / 8.0f) + 30.0f);
    releaseMapAreaWidget();
    gAppWindow.active = active;
    theMapView() = saved;
}

TEST_F(MapGeometry, ReleasingThePanelsForgetsTheMapBox)
{
    Cobbox parent;
    createMapAreaWidget(plat::Rect{0, 0, 100, 100}, &parent);
    CHmapbox* panel = &mapBoxPanel();
    EXPECT_EQ(firstPanel(), panel);
    releasePanels();
    EXPECT_EQ(interaction().mapAreaWidget, nullptr);
    EXPECT_EQ(parent.firstChild, nullptr);
    // A new panel is made on the next use.
    EXPECT_EQ(mapBoxPanel().root, nullptr);
    releasePanels();
}

} // namespace
