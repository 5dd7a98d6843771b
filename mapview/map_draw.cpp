// The frame's map drawing: zoom steps, the map viewport and camera, the copy of the world
// the layers read, and the layers in their order.
#include "mapview/map_view.h"

#include "core/app_window.h"
#include "display/display.h"
#include "display/drawing.h"
#include "display/imagery_tiles.h"
#include "display/interaction.h"
#include "display/interface_pictures.h"
#include "display/mesh.h"
#include "display/textures.h"
#include "mapview/effects_layer.h"
#include "mapview/ground_cache.h"
#include "mapview/hex_grid.h"
#include "mapview/imagery_layer.h"
#include "mapview/map_frame.h"
#include "mapview/map_orders.h"
#include "mapview/route_layer.h"
#include "mapview/symbol_layer.h"
#include "mapview/terrain_layer.h"
#include "mapview/unit_layer.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "world/game_options.h"
#include "world/session_state.h"
#include "world/settings.h"
#include "world/world.h"

namespace {

// The frame's copy of the world, kept between frames so its memory is reused.
MapFrame& frameCopy()
{
    static MapFrame frame;
    return frame;
}

} // namespace

void MapView::draw()
{
    Display& d = gDisplay;
    const uint32_t now = plat::tickCount();
    const uint32_t dt = previousFrameTime == 0 ? 1000u : now - previousFrameTime;
    previousFrameTime = now;

    InteractionState& ui = interaction();
    const plat::InputState keys = plat::windowExists() ? plat::inputState() : plat::InputState{};
    const Cobjects* hover = gAppWindow.hoverWidget;
    const bool overMap = hover != nullptr && hover == ui.mapAreaWidget;
    stepZoom(dt, keys.control, overMap, ui.lastMouseX, ui.lastMouseY);
    // The minimap's rectangle follows the view wherever it moved since the last frame
    // (scrolling by key, edge or drag, the zoom, a jump to a hex).
    updateMinimapRect();

    if (d.device == nullptr || mapRect.width() <= 0 || mapRect.height() <= 0)
        return;
    if (failed(setClipViewport(d, mapRect)))
        return;
    d.device->setTransform(plat::kTransformView, viewMatrix.data());
    d.device->setTransform(plat::kTransformProjection, projectionMatrix.data());
    // The map's ground colour shows where no hex is drawn: the game's and the editor's own.
    const GameOptions& o = gGameOptions;
    const uint32_t ground = o.optioncolors[sessionState().mode == kAppMapEditor ? 12 : 11];
    MapFrame& frame = frameCopy();
    captureMapFrame(*this, theWorld(), frame);
    // The ground (terrain, grid and borders) as the last frames drew it, when nothing in it
    // changed; else drawn again.
    static GroundCache groundCache;
    Texture* symbols = gPictures.unitGroups[0];
    if (gPictures.terrain != nullptr)
        Texture::restore(gPictures.terrain);
    if (symbols != nullptr)
        Texture::restore(symbols);
    setMapWorldTransform(d, centreX, centreHeight, eyeHeight, tiltRadians, false, ground);
    begin2D(d);
    // Routes and order lines (in the map editor only the legs of a link being laid); with
    // none, the hexes' overlay squares follow the grid directly and are kept with the ground.
    static RouteFrame routes;
    captureRouteLines(*this, theWorld(), mapOrders(), o, keys.shift, sessionState().mode == kAppMapEditor, routes);
    const bool squaresInGround = routes.lines.empty() && routes.squares.empty();
    const auto drawGround = [&](const MapFrame::HexWindow& window) {
        frame.groundWindow = window;
        // The map's imagery where it has some, else the terrain sheet.
        if (!frame.imagery || !drawImageryLayer(d, *this, imageryTiles(), now, gRegistrySettings))
            drawTerrainLayer(d, frame, gPictures.terrain);
        drawHexGrid(d, frame, symbols, zoom, o);
        if (squaresInGround)
            drawHexSquares(d, frame, symbols, zoom, o);
        frame.groundWindow = MapFrame::HexWindow{};
    };
    if (!groundCache.restore(d, *this, frame, o, ground, gPictures.terrain, symbols, squaresInGround) &&
        !groundCache.scrolled(d, *this, frame, drawGround)) {
        drawGround(MapFrame::HexWindow{});
        groundCache.kept(d);
    }
    drawRouteLines(d, *this, routes, symbols, gPictures.line);
    drawHexSymbols(d, frame, *this, symbols, zoom, o, !squaresInGround);
    drawUnitLayer(d, frame, o);
    drawMapEffects(d, *this, gPictures.effects, (o.flags0 & optFlags0::buniteffecton) != 0, now);
    drawBuildPreview(d, frame, gPictures.unitGroups[0], gPictures.terrain, keys.shift, zoom, o);

    flushAllBatches(d);
    setFullViewport(d);
    redrawRequests[0] = 1;
}
