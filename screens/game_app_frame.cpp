// The frame of the game application object: one rendered frame (the status lines painted by
// the map area widget, under what lies over the map), the overlays (tooltip and screen
// flash), the content refresh of the screen tree and the timer subscribers.
#include "screens/game_app.h"
#include "display/builder.h"

#include "display/cursor.h"
#include "display/display.h"
#include "display/drawing.h"
#include "display/fonts.h"
#include "display/imagery_tiles.h"
#include "display/panel.h"
#include "display/popups.h"
#include "display/widget.h"
#include "mapview/map_view.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "screens/game_screen.h"
#include "screens/map_orders.h"
#include "screens/status_lines.h"
#include "screens/tutorial.h"
#include "world/settings.h"
#include "world/world.h"

namespace {

void platformMouse(int32_t& x, int32_t& y, uint32_t& buttons)
{
    plat::pointerPosition(x, y);
    buttons = readMouseButtons();
}

bool platformKeyHeld(uint32_t key)
{
    const plat::InputState s = plat::inputState();
    switch (key) {
    case 16: return s.shift;
    case 17: return s.control;
    case 18: return s.alt;
    default: return false;
    }
}

intptr_t forwardMouseButton(uint32_t message, uintptr_t wParam, int16_t x, int16_t y)
{
    return gGameApp.onMouseButton(message, wParam, x, y);
}

bool screensBarPopups() { return screenInteraction().popupBar != 0; }
void mapLetsNextClickThrough() { theMapView().passThrough = true; }
void clearScreensHoverItem() { screenInteraction().hoverItem = 0; }

// The local player's status lines, over the map in a running game (the map editor says what
// it saved in the same lines), under whatever lies over the map.
void paintStatusLines(const plat::Rect& mapArea)
{
    const GameApp& app = gGameApp;
    if ((app.mode == kAppGameRunning || app.mode == kAppMapEditor) && gDisplay.device != nullptr)
        drawStatusLines(gDisplay, theWorld(), mapArea, app.now);
}

} // namespace

GameApp::GameApp()
{
    mouseButton = &forwardMouseButton;
    popupsBarred = &screensBarPopups;
    mapPassThrough = &mapLetsNextClickThrough;
    clearHoverItem = &clearScreensHoverItem;
    installInteraction(this);
    setMapOverlayPainter(&paintStatusLines);
}

GameApp::~GameApp()
{
    installInteraction(nullptr);
    setMapOverlayPainter(nullptr);
    clearList(timerSubscribers);
}

uint32_t GameApp::tick() const { return input.tick != nullptr ? input.tick() : plat::tickCount(); }

bool GameApp::keyHeld(uint32_t key) const
{
    return input.keyHeld != nullptr ? input.keyHeld(key) : platformKeyHeld(key);
}

void GameApp::runFrame()
{
    Display& d = gDisplay;
    if (currentScreen == nullptr) {
        // Nothing to draw; the timer work may still run once before the next frame.
        timerLatch = false;
        return;
    }
    reapPopupBoxes();
    // A unit removed since it was selected leaves the selection before anything reads it; a
    // type being placed stops once the page it was chosen on is left.
    if (mode == kAppGameRunning) {
        pruneStaleSelection();
        endPlacementOffItsPage();
        advanceTutorialOnMap();
    }
    if (fullRefresh) {
        refreshScreensOnTimer(currentScreen, false);
        fullRefresh = false;
    }
    now = tick();
    if (d.frameRateSwitch != 0 && ++d.frameCount >= 20) {
        d.frameCount = 0;
        if (mode == kAppGameRunning)
            refreshScreenContent("TITLEBAR");
    }
    if (closePopupsRequest) {
        closeTransientPopups();
        closePopupsRequest = false;
    }
    int32_t x = 0, y = 0;
    uint32_t buttons = 0;
    if (input.mouse != nullptr)
        input.mouse(x, y, buttons);
    else
        platformMouse(x, y, buttons);
    pointerMoved = x != lastMouseX || y != lastMouseY;
    if (pointerMoved) {
        resetHover();
        lastMouseX = popupAnchorX = x;
        lastMouseY = popupAnchorY = y;
    }
    updateMouse(buttons, x, y);

    if (d.device != nullptr) {
        d.device->beginScene();
        setFullViewport(d);
    }
    if (mode == kAppMapEditor || mode == kAppGameRunning) {
        MapView& view = theMapView();
        // Imagery decoded by the loader goes on the device here; one old tile goes per frame
        // while more are loaded than the settings allow.
        ImageryTileCache& tiles = imageryTiles();
        tiles.uploadDecodedTiles(d);
        if (tiles.loadedCount() > gRegistrySettings.mapHdTilesHw)
            tiles.releaseImageryTile(d, now);
        view.draw();
        view.redrawRequests[0] = view.redrawRequests[1] = 0;
    }
    if (d.device != nullptr) {
        if (background != nullptr)
            drawTexture(d, 0xFFFFFFFFu, background, nullptr, nullptr, 0);
        drawTree(currentScreen, -1, nullptr, true);
    }
    drawFrameOverlays();
    if (d.device != nullptr) {
        endScene(d);
        if (capture != nullptr) {
            *capture = d.device->readBackBuffer();
            capture = nullptr;
        }
        d.device->present();
    }
    d.previousFrameTime = now;
    frameFlags = 0;
    timerLatch = false;
}

void GameApp::drawFrameOverlays()
{
    Display& d = gDisplay;
    if (builderState().editedRoot != nullptr && d.device != nullptr)
        drawBuilderSelection();
    if (tooltipShowing && d.device != nullptr) {
        flushAllText();
        if (tooltipRoot != nullptr)
            drawTree(tooltipRoot, -1, nullptr, false);
    }
    if (mode != kAppMenus && mode != kAppGameRunning)
        return;
    const uint32_t start = flashStart;
    const uint32_t duration = flashDuration;
    if (start > now) {
        flashStart = 0;   // the tick count wrapped, or a start in the future: cancelled
        return;
    }
    if (start == 0)
        return;
    if (start + duration > now) {
        float f = float(duration - (now - start)) / float(duration);
        if (f > 1.0f)
            f = 1.0f;
        const uint32_t alpha = uint32_t(f * 255.0f);
        if (d.device != nullptr)
            drawRect(d, nullptr, 0.0f, 0.0f, 0.0f, float(d.backBufferWidth), float(d.backBufferHeight),
                     (alpha << 24) | 0xFFFFFFu, nullptr, 0);
        lastFlashAlpha = alpha;
        currentScreen->obState |= wstate::kRedraw;
    } else {
        flashStart = 0;
    }
}

void GameApp::refreshScreensOnTimer(Cobjects* root, bool force)
{
    if (root == nullptr) {
        fullRefresh = false;
        return;
    }
    // The whole pass (list panels first, then the rest) runs under the world lock, taken
    // once here (PanelPassScope; a panel's own refresh takes it too): every content and
    // state row reads the model directly and sees one moment of it. A row may take leaf
    // locks (they come after the world lock) and issue commands, but never waits for a
    // thread that takes the world lock (stopping a session, joining a thread).
    const PanelPassScope pass;
    refreshScreenTree(root, force, 19, 0);
    refreshScreenTree(root, force, 0, 19);
    fullRefresh = false;
}

void GameApp::refreshScreenTree(Cobjects* widget, bool force, int32_t onlyType, int32_t exceptType)
{
    if (widget == nullptr || widget->hidden())
        return;
    CHap* panel = widget->owner;
    if (panel != nullptr && panel->root == widget) {
        const int32_t t = widget->type;
        const bool typeOk = onlyType == exceptType || (onlyType > 0 && t == onlyType) ||
                            (exceptType > 0 && t != exceptType);
        const bool due = force || (panel->flags & pflag::kAutoRefresh) || fullRefresh;
        if (typeOk && due)
            panel->refreshContent();
    }
    for (Cobjects* c = widget->firstChild; c != nullptr;) {
        Cobjects* following = c->next;
        refreshScreenTree(c, force, 0, 0);
        c = following;
    }
}

void GameApp::tickTimerSubscribers()
{
    for (CLListItem* item = timerSubscribers.first; item != nullptr;) {
        auto* s = static_cast<TimerSubscriber*>(item);
        CLListItem* following = item->next;
        if (s->dead != 0) {
            CLListItem::remove(timerSubscribers, s);
            delete s;
        } else if (s->target != nullptr) {
            s->target->onTimer(s->argument);
        }
        item = following;
    }
}

CHap* GameApp::closeTransientPopups(int) { return ::closeTransientPopups(); }

void GameApp::resetHover()
{
    tooltipShowing = false;
    tooltipWidget = nullptr;
    tooltipRoot = nullptr;
    if (clearHoverItem != nullptr)
        clearHoverItem();
    if (currentScreen != nullptr)
        currentScreen->obState |= wstate::kRedraw;
    lastMouseMoveTime = now;
}
