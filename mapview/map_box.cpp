// The map box: the panel of the map and its widget over the map area. The mouse over it
// scrolls the view (dragging with the right or middle button), zooms (the wheel) and sets
// the world's hover and cursor hexes.
#include "mapview/map_view.h"

#include <cmath>

#include "core/app_window.h"
#include "display/cursor.h"
#include "display/interaction.h"
#include "display/widget.h"
#include "display/widget_types.h"
#include "mapview/map_editor.h"
#include "mapview/map_orders.h"
#include "platform/window.h"
#include "world/session_state.h"
#include "world/world.h"

namespace {

CHmapbox* gMapBox = nullptr;
MapOverlayPainter gOverlayPainter = nullptr;

// The widget over the map: hears the mouse while it is over it. The map itself is drawn
// under the screens; the widget draws, every frame, only what the screens paint over the
// map (the status lines), so that whatever lies over the map after it in the screen's tree,
// a popup above all, covers that too.
class MapAreaWidget : public Cobnull {
public:
    bool isOpaque() const override { return true; }
    void draw(const plat::Rect* clip) override
    {
        Cobnull::draw(clip);
        if (gOverlayPainter != nullptr)
            gOverlayPainter(theMapView().mapRect);
    }
};

// MK_ bits of a mouse message's key-state word.
constexpr uint32_t kMouseLeftDown = 0x1, kMouseRightDown = 0x2, kMouseShiftDown = 0x4, kMouseMiddleDown = 0x10;

void hideCursorForDrag()
{
    if (gAppWindow.deviceCursor != 0)
        hideDeviceCursor();
    else if (plat::windowExists())
        plat::setSystemCursorVisible(false);
}

void showCursorAfterDrag()
{
    if (gAppWindow.deviceCursor != 0)
        showDeviceCursor();
    else if (plat::windowExists()) {
        plat::setSystemCursorVisible(true);
        plat::setArrowCursor();
    }
}

void startDrag(MapView& view, int32_t x, int32_t y)
{
    view.dragging = true;
    view.dragged = false;
    hideCursorForDrag();
    view.dragAnchorX = x;
    view.dragAnchorY = y;
}

void endDrag(MapView& view)
{
    view.captureMouse(false);
    if (view.dragging) {
        view.dragging = false;
        showCursorAfterDrag();
    }
}

void setCursorHex(uint32_t packed)
{
    theWorld().setCursorHex(packedHexX(packed), packedHexY(packed));
}

// Hands a message on to the game screens' map interaction, when one is installed.
void handOn(int32_t message, uint32_t keys, int32_t x, int32_t y)
{
    if (MapMouseHandler h = mapMouseHandler())
        h(message, keys, x, y);
}

// Band selection in a running game: it starts once the left button, held since its press
// over the map, has moved more than 4 map units from the press point (and no order is being
// previewed); from then on the band reaches from the press point to the mouse.
void trackBand(MapView& view, uint32_t keys, bool hit, float mx, float my)
{
    if (sessionState().mode != kAppGameRunning || !(keys & kMouseLeftDown) || !view.captured || !hit)
        return;
    if (!view.banding) {
        if ((std::fabs(mx - view.pressX) > 4.0f || std::fabs(my - view.pressY) > 4.0f) && !view.orderPreview)
            view.banding = true;
        else
            return;
    }
    view.bandX = mx - view.pressX;
    view.bandY = my - view.pressY;
}

} // namespace

CHmapbox::CHmapbox() = default;

CHmapbox::~CHmapbox()
{
    InteractionState& ui = interaction();
    if (root != nullptr && ui.mapAreaWidget == root)
        ui.mapAreaWidget = nullptr;
    if (gMapBox == this)
        gMapBox = nullptr;
}

int CHmapbox::onMessage(uint32_t, uint32_t, int32_t, int32_t message, uint32_t wParam, int32_t x, int32_t y,
                        Cobjects*, int32_t)
{
    const uint32_t mode = sessionState().mode;
    if (mode == kAppMenus)
        return 0;
    MapView& view = theMapView();
    World& world = theWorld();
    switch (message) {
    case wmsg::kMouseMove: {
        if (view.dragging) {
            if (x != view.dragAnchorX || y != view.dragAnchorY) {
                view.cameraX -= float(x - view.dragAnchorX) * view.zoom;
                view.cameraY -= float(y - view.dragAnchorY) * view.zoom;
                view.clampCamera();
                if (wParam & kMouseRightDown) {
                    view.dragAnchorX = x;
                    view.dragAnchorY = y;
                } else {
                    // A middle-button drag puts the cursor back at its anchor, so it can go
                    // on without end.
                    plat::moveCursorTo(view.dragAnchorX, view.dragAnchorY);
                }
                view.dragged = true;
                view.redrawRequests[0] = view.redrawRequests[1] = 1;
            }
            return 1;
        }
        float mx = 0.0f, my = 0.0f;
        const bool hit = view.pickMapPoint(x, y, mx, my);
        const uint32_t hex = hit ? view.hexAt(mx, my) : 0;
        const int32_t hx = packedHexX(hex), hy = packedHexY(hex);
        const bool moved = hx != world.state.hoverX || hy != world.state.hoverY;
        if (moved)
            world.setHoverHex(hx, hy);
        if (moved && world.hoverHex != nullptr)
            mapEditor().shownTerrain = world.hoverHex->terrain;
        // The editor paints each hex the held button reaches.
        if (mode == kAppMapEditor && (wParam & kMouseLeftDown) && view.captured && hit &&
            (hx != world.state.cursorX || hy != world.state.cursorY)) {
            const plat::Lock lock(world.worldLock);
            world.setCursorHex(hx, hy);
            paintHexBrush(world, true);
            sessionState().requestRefresh();
        }
        trackBand(view, wParam, hit, mx, my);
        if (moved)
            handOn(message, wParam, x, y);
        return 1;
    }
    case wmsg::kLeftDown:
    case wmsg::kLeftDouble: {
        releaseKeyboardFocus();
        float mx = 0.0f, my = 0.0f;
        const bool hit = view.pickMapPoint(x, y, mx, my);
        setCursorHex(hit ? view.hexAt(mx, my) : 0);
        if (message == wmsg::kLeftDown) {
            view.captureMouse(true);
            view.pressX = mx;
            view.pressY = my;
            view.bandX = view.bandY = 0.0f;
            if (mode == kAppMapEditor && hit) {
                const plat::Lock lock(world.worldLock);
                paintHexBrush(world, false);
                sessionState().requestRefresh();
            }
        }
        handOn(message, wParam, x, y);
        return 1;
    }
    case wmsg::kLeftUp:
        handOn(message, wParam, x, y);
        view.banding = false;
        view.captureMouse(false);
        if (mode == kAppMapEditor)
            view.redrawRequests[0] = 1;
        return 1;
    case wmsg::kRightDown:
    case wmsg::kRightDouble:
        view.captureMouse(true);
        releaseKeyboardFocus();
        setCursorHex(view.pickHex(x, y));
        // The editor's eyedropper: the clicked hex's terrain becomes the brush's.
        if (mode == kAppMapEditor && mapEditor().tool == kEditToolTerrain && world.cursorHex != nullptr) {
            MapEditorSettings& e = mapEditor();
            e.brushValue = e.selectedValue = e.shownTerrain = world.cursorHex->terrainType();
            sessionState().requestRefresh();
        }
        handOn(message, wParam, x, y);
        if (wParam & kMouseRightDown)
            startDrag(view, x, y);
        return 1;
    case wmsg::kMiddleDown:
    case wmsg::kMiddleDouble:
        view.captureMouse(true);
        releaseKeyboardFocus();
        startDrag(view, x, y);
        return 1;
    case wmsg::kRightUp:
        handOn(message, wParam, x, y);
        endDrag(view);
        return 1;
    case wmsg::kMiddleUp:
        endDrag(view);
        return 1;

    case wmsg::kXDown:
    case wmsg::kXDouble:
        // The first side button in a running game, with nothing selected, picks the hex and
        // hands on (the screens open department 1, production and trade).
        releaseKeyboardFocus();
        if ((wParam >> 16) == 1 && mode == kAppGameRunning && !mapOrders().unitsSelected) {
            setCursorHex(view.pickHex(x, y));
            handOn(message, wParam, x, y);
        }
        return 1;
    case wmsg::kXUp:
        return 1;

    case wmsg::kWheel:
        view.addWheelZoom(int16_t(wParam >> 16), (wParam & kMouseShiftDown) != 0);
        return 1;
    default:
        return 0;
    }
}

CHmapbox& mapBoxPanel()
{
    if (gMapBox == nullptr) {
        gMapBox = new CHmapbox;
        registerPanel(gMapBox);
    }
    return *gMapBox;
}

void setMapOverlayPainter(MapOverlayPainter painter) { gOverlayPainter = painter; }

void endMapHolds(uint32_t buttons)
{
    MapView& view = theMapView();
    const bool left = (buttons & kMouseLeftDown) != 0;
    const bool scrolling = (buttons & (kMouseRightDown | kMouseMiddleDown)) != 0;
    if (view.dragging && !scrolling)
        endDrag(view);
    if (!left && !scrolling) {
        if (view.captured)
            view.captureMouse(false);
        view.banding = false;
        endMinimapDrag();
    }
}

Cobjects* createMapAreaWidget(const plat::Rect& rect, Cobjects* parent)
{
    releaseMapAreaWidget();
    CHmapbox& panel = mapBoxPanel();
    auto* w = new MapAreaWidget;
    w->obRect[0] = rect.left;
    w->obRect[1] = rect.top;
    w->obRect[2] = rect.right;
    w->obRect[3] = rect.bottom;
    w->obFlags |= wflag::kHoverLook | wflag::kAlwaysDraw;
    w->sysFlags |= kSysMadeByCode;
    w->owner = &panel;
    panel.root = w;
    panel.currentParent = parent;
    if (parent != nullptr)
        addChild(w, parent);
    interaction().mapAreaWidget = w;
    return w;
}

void releaseMapAreaWidget()
{
    InteractionState& ui = interaction();
    if (gMapBox == nullptr || gMapBox->root == nullptr) {
        return;
    }
    Cobjects* w = gMapBox->root;
    gMapBox->root = nullptr;
    gMapBox->currentParent = nullptr;
    if (ui.mapAreaWidget == w)
        ui.mapAreaWidget = nullptr;
    AppWindow& app = gAppWindow;
    if (app.hoverWidget == w)
        app.hoverWidget = nullptr;
    if (app.pressedWidget == w)
        app.pressedWidget = nullptr;
    destroyWidget(w);
}
