// The minimap: the map's overview picture in a corner of the game screen with a rectangle
// over the part of the map in view. A click moves the view there, dragging the rectangle
// scrolls the view, the wheel zooms the map.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/app_window.h"
#include "display/display.h"
#include "display/drawing.h"
#include "display/interaction.h"
#include "display/map_imagery.h"
#include "display/textures.h"
#include "display/widget.h"
#include "display/widget_types.h"
#include "mapview/map_frame.h"
#include "mapview/map_view.h"
#include "platform/window.h"
#include "world/game_options.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {

using namespace wmsg;

// Paints the map's overview with tinted land and unit dots, and turns mouse messages on it into
// camera moves. createMinimapWidgets builds the picture with the view rectangle as its child, fits
// it to a container and sets the pixels per hex that the conversions divide by; while these are 0
// the moves do nothing. A press on the picture also starts the rectangle's drag, and the later
// moves and release are handed on to it. Each camera move runs clampCamera, then
// updateMinimapRect, then raises the redraw requests, and minimapOwnerDraw takes up the first of
// them. The shared state lives in the MapView.
constexpr uint32_t kRegionTintAlpha = 0x60;   // the regions' colours over the picture

// The hexes holding units the local player sees, with the relation class of the first such
// unit, and the regions' land: runs of hexes of one owner along each row. Copied under the
// world lock.
struct MinimapUnit {
    int32_t column, row;
    uint8_t relation;
};
struct MinimapRun {
    int32_t column, row, length;
    uint8_t owner;
};
// Both lists are emptied before the size check, so an early return leaves nothing from the
// previous capture. The world lock is taken before the hex unit lock; keep that order, as the
// route capture nests them the same way.
void captureMinimap(World& world, std::vector<MinimapUnit>& units, std::vector<MinimapRun>& runs)
{
    units.clear();
    runs.clear();
    plat::Lock hold(world.worldLock);
    plat::Lock lists(world.hexUnitLock);
    const int32_t width = world.header.width, height = world.header.height;
    // The hex array must cover the header's size, or the row * width + column index below would
    // run past its end.
    if (width <= 0 || height <= 0 || world.hexes.size() < size_t(width) * size_t(height))
        return;
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column) {
            const Hex& h = world.hexes[size_t(row) * size_t(width) + size_t(column)];
            if (h.owner != 0) {
                // A hex lengthens the last run only when it directly follows it in the same row
                // with the same owner. Owners 3 3 3 0 3 give a run of length 3 at column 0 and one
                // of length 1 at column 4. Without the row test, a run ending at column 2 could be
                // continued by column 3 of the next row.
                if (!runs.empty() && runs.back().row == row && runs.back().owner == h.owner &&
                    runs.back().column + runs.back().length == column)
                    ++runs.back().length;
                else
                    runs.push_back({column, row, 1, h.owner});
            }
            // The walk stops at the first unit that passes the tests, so a hex adds at most one
            // dot however many units stand there.
            for (const CUnitList* u = world.unitFromHandle(h.units); u != nullptr; u = u->nextInHex) {
                if ((u->stateFlags & kUnitRemoved) || u->unitType == 0 || !isVisibleToLocalPlayer(world, *u))
                    continue;
                units.push_back({column, row, relationClass(world, u->owner)});
                break;
            }
        }
}

// The picture: the overview texture drawn down to the widget, and a dot in the relation
// colour on every hex holding units the local player sees.
class MinimapPicture : public Cobnull {
public:
    bool isOpaque() const override { return true; }
    void draw(const plat::Rect* clip) override
    {
        Cobjects::draw(clip);
        Display& d = gDisplay;
        const plat::Rect r = absoluteRect(this);
        Texture* t = mapImagery().minimap;
        if (t != nullptr) {
            Texture::restore(t);
            drawTexture(d, 0xFFFFFFFFu, t, &r, nullptr, 0);
        } else {
            fillRect(d, r, 0xFF102040u);
        }
        const MapView& view = theMapView();
        // The scales start at 0 and are set only once the map's size in hexes is known; until then
        // the picture is drawn without tints or dots.
        if (view.minimapPixelsPerHexX <= 0.0f || view.minimapPixelsPerHexY <= 0.0f)
            return;
        // The capture gives its locks back before any drawing starts, and the member vectors are
        // refilled each time instead of being made anew.
        captureMinimap(theWorld(), units_, runs_);
        // The regions' land in their colours, translucent over the picture.
        const float px = view.minimapPixelsPerHexX, py = view.minimapPixelsPerHexY;
        for (const MinimapRun& run : runs_) {
            const uint32_t colour = gGameOptions.playercolor[run.owner];
            // A colour whose top byte is zero leaves that region's land untinted.
            if ((colour >> 24) == 0)
                continue;
            // Each edge is worked out from its own hex number, not from a rounded width, so
            // neighbouring runs meet exactly. At 2.5 pixels a hex, a run over columns 0 to 2 ends
            // at pixel 7 and one starting at column 3 begins at 7: no gap, and no strip tinted
            // twice. The max calls below keep a run at least one pixel wide and high when hexes
            // are smaller than a pixel.
            const int32_t x0 = r.left + int32_t(float(run.column) * px), y0 = r.top + int32_t(float(run.row) * py);
            const int32_t x1 = std::max(x0 + 1, r.left + int32_t(float(run.column + run.length) * px));
            const int32_t y1 = std::max(y0 + 1, r.top + int32_t(float(run.row + 1) * py));
            fillRect(d, plat::Rect{x0, y0, std::min(x1, r.right), std::min(y1, r.bottom)},
                     withAlpha(colour, kRegionTintAlpha));
        }
        // The dot's side is nearly the hex width rounded up, and at least 2 pixels: 1.2 pixels a
        // hex gives 2, 2.5 gives 3. The right and bottom edges are cut at the picture below.
        const int32_t size = std::max(2, int32_t(view.minimapPixelsPerHexX + 0.99f));
        for (const MinimapUnit& u : units_) {
            const int32_t x = r.left + int32_t(float(u.column) * view.minimapPixelsPerHexX);
            const int32_t y = r.top + int32_t(float(u.row) * view.minimapPixelsPerHexY);
            fillRect(d, plat::Rect{x, y, std::min(x + size, r.right), std::min(y + size, r.bottom)},
                     kRelationColours[u.relation & 3]);
        }
    }

private:
    std::vector<MinimapUnit> units_;
    std::vector<MinimapRun> runs_;
};

// The view rectangle: an outline, two pixels wide.
class MinimapFrame : public Cobnull {
public:
    void draw(const plat::Rect* clip) override
    {
        Cobjects::draw(clip);
        Display& d = gDisplay;
        const plat::Rect r = absoluteRect(this);
        const uint32_t c = 0xFFFFFFFFu;
        // The four strips lie just inside the rectangle, one pixel thick each, so the smallest
        // marker of 2 by 2 pixels is filled completely.
        fillRect(d, plat::Rect{r.left, r.top, r.right, r.top + 1}, c);
        fillRect(d, plat::Rect{r.left, r.bottom - 1, r.right, r.bottom}, c);
        fillRect(d, plat::Rect{r.left, r.top, r.left + 1, r.bottom}, c);
        fillRect(d, plat::Rect{r.right - 1, r.top, r.right, r.bottom}, c);
    }
};

// These four are null until createMinimapWidgets makes them together, and then stay for the run;
// code that can run earlier tests them first.
CHminimap* gMinimap = nullptr;
CHminimaprect* gMinimapRect = nullptr;
MinimapPicture* gPicture = nullptr;
MinimapFrame* gFrame = nullptr;

// The sides are relative to the widget's parent: the container for the picture, the picture for
// the frame.
void setRect(Cobjects* w, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    w->obRect[0] = left;
    w->obRect[1] = top;
    w->obRect[2] = right;
    w->obRect[3] = bottom;
}

// The wheel over the minimap zooms the map as over the map itself.
int passWheel(uint32_t state, uint32_t state2, int32_t id, uint32_t wParam, int32_t x, int32_t y)
{
    // The map area widget is passed in place of the minimap's own, so the map box handles the
    // message as one for its widget.
    return mapBoxPanel().onMessage(state, state2, id, kWheel, wParam, x, y, interaction().mapAreaWidget, 0);
}

} // namespace

int CHminimap::onMessage(uint32_t state, uint32_t state2, int32_t id, int32_t message, uint32_t wParam, int32_t x,
                         int32_t y, Cobjects*, int32_t)
{
    MapView& view = theMapView();
    switch (message) {
    case kLeftDown:
    case kLeftDouble:
        // The view is centred before the drag is anchored at the same point, so the next move
        // scrolls by its distance from the click.
        view.centreOnMinimapPoint(x, y);
        // The rectangle takes the press too, so a drag can follow at once.
        if (gMinimapRect != nullptr)
            gMinimapRect->onMessage(state, state2, id, kLeftDown, wParam, x, y, gFrame, 0);
        return 1;
    case kMouseMove:
    case kLeftUp:
    case kRightUp:
    case kMiddleUp:
    case kReleased:
        // The press went on to the rectangle: so do the moves of its drag and the release
        // that ends it (the picture holds the pointer while the button is down).
        if (view.minimapDragging && gMinimapRect != nullptr)
            return gMinimapRect->onMessage(state, state2, id, message, wParam, x, y, gFrame, 0);
        return 0;
    case kWheel:
        return passWheel(state, state2, id, wParam, x, y);
    default:
        return 0;
    }
}

int CHminimaprect::onMessage(uint32_t state, uint32_t state2, int32_t id, int32_t message, uint32_t wParam, int32_t x,
                             int32_t y, Cobjects*, int32_t)
{
    MapView& view = theMapView();
    switch (message) {
    case kLeftDown:
    case kLeftDouble:
    case kRightDown:
    case kRightDouble:
    case kMiddleDown:
    case kMiddleDouble:
        if (plat::windowExists()) {
            int32_t ox = 0, oy = 0;
            plat::clientOrigin(ox, oy);
            const plat::Rect& m = view.minimapRect;
            // The minimap's rectangle is in window pixels while the cursor is confined in screen
            // pixels, so the client origin is added: a picture from 10 to 210 in a window whose
            // client area starts at 300 gives 310 to 510.
            const plat::Rect r{m.left + ox, m.top + oy, m.right + ox, m.bottom + oy};
            plat::clipCursor(&r);
        }
        view.minimapDragging = true;
        view.minimapAnchorX = x;
        view.minimapAnchorY = y;
        return 1;
    case kMouseMove:
        // The anchor follows the mouse, so each call passes only the step since the last one: a
        // press at 100 with moves to 103 and 105 scrolls by 3 and then 2. A move to the same point
        // asks for no redraw.
        if (view.minimapDragging && (x != view.minimapAnchorX || y != view.minimapAnchorY)) {
            view.dragMinimapRect(x - view.minimapAnchorX, y - view.minimapAnchorY);
            view.minimapAnchorX = x;
            view.minimapAnchorY = y;
        }
        return 1;
    case kLeftUp:
    case kRightUp:
    case kMiddleUp:
    case kReleased:
        // The release, or the rectangle let go of (another press, the screen changing).
        endMinimapDrag();
        return message != kReleased ? 1 : 0;
    case kWheel:
        return passWheel(state, state2, id, wParam, x, y);
    default:
        return 0;
    }
}

void endMinimapDrag()
{
    MapView& view = theMapView();
    // The cursor is freed only when a minimap drag was running, so a stray release does not lift a
    // confinement that the map box has set. A second call does nothing more.
    if (view.minimapDragging && plat::windowExists())
        plat::clipCursor(nullptr);
    view.minimapDragging = false;
}

void MapView::centreOnMinimapPoint(int32_t x, int32_t y)
{
    if (minimapPixelsPerHexX <= 0.0f || minimapPixelsPerHexY <= 0.0f)
        return;
    // Pixels become hexes, then map units, and half the view's size is taken off because the
    // camera is the top-left corner. At 2 pixels a hex, a click 100 pixels into the picture is
    // column 50 or 900 units; with a map box 800 pixels wide at zoom 1, cameraX becomes 500.
    cameraX = (float(x - minimapRect.left) / minimapPixelsPerHexX) * 18.0f - float(mapRect.width()) * zoom * 0.5f;
    cameraY = (float(y - minimapRect.top) / minimapPixelsPerHexY) * 22.0f - float(mapRect.height()) * zoom * 0.5f;
    // The clamp must come first: it works out the visible area from which updateMinimapRect places
    // the marker.
    clampCamera();
    updateMinimapRect();
    redrawRequests[0] = redrawRequests[1] = 1;
}

void MapView::dragMinimapRect(int32_t dx, int32_t dy)
{
    if (minimapPixelsPerHexX <= 0.0f || minimapPixelsPerHexY <= 0.0f)
        return;
    // The step is added to the camera itself, not derived from the marker's whole-pixel position,
    // so rounding does not build up over a drag. At 2 pixels a hex, 2 pixels move the view by 18
    // units.
    cameraX += (float(dx) / minimapPixelsPerHexX) * 18.0f;
    cameraY += (float(dy) / minimapPixelsPerHexY) * 22.0f;
    clampCamera();
    updateMinimapRect();
    redrawRequests[0] = redrawRequests[1] = 1;
}

void MapView::updateMinimapRect()
{
    // The place is read from the widget only while it hangs in a container; otherwise the last
    // known rectangle is kept.
    if (gPicture != nullptr && gPicture->parent != nullptr)
        minimapRect = absoluteRect(gPicture);
    const int32_t mw = minimapRect.width(), mh = minimapRect.height();
    if (mw <= 0 || mh <= 0 || worldWidth <= 0.0f || worldHeight <= 0.0f)
        return;
    // The visible area can be larger than the world, so the share is capped at the whole picture.
    const float fx = std::min(1.0f, (visibleRight - visibleLeft) / worldWidth);
    const float fy = std::min(1.0f, (visibleBottom - visibleTop) / worldHeight);
    int32_t w = int32_t(std::lround(float(mw) * fx)), h = int32_t(std::lround(float(mh) * fy));
    // Sizes that round to 0 or 1 are raised to 2 so that the marker can still be seen; the min
    // calls below then keep it within a very small picture.
    if (w < 3)
        w = 2;
    if (h < 3)
        h = 2;
    w = std::min(w, mw);
    h = std::min(h, mh);
    int32_t x = int32_t(std::lround(minimapPixelsPerHexX * visibleLeft / 18.0f));
    int32_t y = int32_t(std::lround(std::max(0.0f, std::round(visibleTop)) * minimapPixelsPerHexY / 22.0f));
    x = std::max(x, 1);
    y = std::max(y, 1);
    // The limits keep a pixel free at the right and bottom too. When the marker fills the picture
    // the upper limit falls to -1, and the outer max, applied last, brings the position to 0.
    x = std::max(std::min(x, mw - w - 1), 0);
    y = std::max(std::min(y, mh - h - 1), 0);
    minimapMarkerX = x;
    minimapMarkerY = y;
    minimapMarkerWidth = w;
    minimapMarkerHeight = h;
    if (gFrame != nullptr)
        setRect(gFrame, x, y, x + w, y + h);
}

void createMinimapWidgets(Cobjects* container)
{
    if (gPicture == nullptr) {
        gMinimap = new CHminimap;
        gMinimapRect = new CHminimaprect;
        gPicture = new MinimapPicture;
        gFrame = new MinimapFrame;
        gPicture->obFlags |= 0x200040;
        gPicture->obStyle = 28;
        gFrame->obFlags |= 0x200040;
        gPicture->sysFlags |= kSysMadeByCode;
        gFrame->sysFlags |= kSysMadeByCode;
        gPicture->owner = gMinimap;
        gFrame->owner = gMinimapRect;
        gMinimap->root = gPicture;
        gMinimapRect->root = gFrame;
        addChild(gFrame, gPicture);
        gFrame->obState |= wstate::kRedraw;
    }
    MapView& view = theMapView();
    // A picture in another container is taken out before it is added to the new one; in the same
    // container it stays and is only sized again.
    if (gPicture->parent != nullptr && gPicture->parent != container)
        detach(gPicture);
    if (container == nullptr)
        return;
    container->obFlags |= wflag::kOwnerDraw;
    if (gPicture->parent != container)
        addChild(gPicture, container);
    gPicture->obState |= wstate::kRedraw;
    // The picture keeps the world's proportions inside the container, centred.
    const int32_t cw = container->obRect[2] - container->obRect[0], ch = container->obRect[3] - container->obRect[1];
    // Without a loaded map the ratio is 1, which also avoids dividing by a zero height.
    const float ratio = view.worldHeight > 0.0f ? view.worldWidth / view.worldHeight : 1.0f;
    int32_t w = cw, h = ch;
    // The side that would overflow is shortened. For a world ratio of 1.5, a container of 200 by
    // 100 gives a picture of 150 by 100 with 25 pixels free on the left, and one of 100 by 100
    // gives 100 by 67.
    if (float(cw) > float(ch) * ratio)
        w = int32_t(std::lround(float(ch) * ratio));
    else
        h = int32_t(std::lround(float(cw) / ratio));
    const int32_t left = (cw - w) / 2, top = (ch - h) / 2;
    setRect(gPicture, left, top, left + w, top + h);
    view.minimapRect = absoluteRect(gPicture);
    if (view.mapColumns > 0 && view.mapRows > 0) {
        // The scales depend on the size just set, so they must be renewed with each resize and
        // before updateMinimapRect uses them: 150 pixels over 100 columns is 1.5.
        view.minimapPixelsPerHexX = float(w) / float(view.mapColumns);
        view.minimapPixelsPerHexY = float(h) / float(view.mapRows);
    }
    view.updateMinimapRect();
}

void minimapOwnerDraw(Cobjects& holder)
{
    MapView& view = theMapView();
    // The null test must stand first. Afterwards the picture exists and hangs in this holder,
    // which the lines below rely on.
    if (gPicture == nullptr || gPicture->parent != &holder)
        createMinimapWidgets(&holder);
    // Only the first request is cleared here; the second, for the map itself, is left standing.
    if (view.redrawRequests[0] != 0) {
        view.redrawRequests[0] = 0;
        gPicture->obState |= wstate::kRedraw;
    }
    if (gPicture->obState & wstate::kRedraw)
        view.updateMinimapRect();
}
