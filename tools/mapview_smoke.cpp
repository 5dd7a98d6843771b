// Opens the game window over the bundled scenario's map and draws the map view alone (the
// terrain layer), as the game screen does under its bars.
//   mapview_smoke [--data FOLDER] [--scenario NAME] [--size W H] [--hex X Y] [--zoom Z]
//                 [--tilt DEGREES] [--region R] [--fill-units N] [--screenshot FILE] [--frames N] [--bench N]
//                 [--terrain-only] [--imagery] [--hd-level N] [--overlays] [--fog] [--place TYPE X Y]
//                 [--scroll N DX DY]
// --fill-units N adds N units spread over the map's hexes (a stress load for the unit layer).
// Every map layer is on: grid, borders, units and facilities with their status bars, effects;
// --terrain-only leaves out all but the terrain; --imagery draws the ground from the map's
// satellite imagery (as for a map flagged with imagery), its detail tiles loaded before the
// last frame; --hd-level N sets the detail level setting (a large N shows the overview alone);
// --overlays turns on the hex symbol overlays of ownership, supply, high ground, ground
// defence and water. --fog plays under fog of war: the local player's sight map is built from
// its territory (what it does not see is darkened, and loses its grid line).
// --place TYPE X Y places unit type TYPE with the mouse over hex X, Y (its placement mark).
// --region R plays as region R (its units and borders as the local player sees them) and,
// without --hex, centres the view on its capital.
// --screenshot saves the last frame as PNG (of N frames drawn alike with --frames N: from the
// third on the ground is the kept copy); --scroll N DX DY first draws N frames moving the view
// DX, DY pixels each (the ground moved on from the frame before), and --frames 0 then keeps
// the last of them for the screenshot; --bench N draws N frames at the zoom asked for and
// at the largest zoom (the map's whole height in view) and prints the median time of a whole
// frame, drawn, presented and finished by the device, standing still and scrolling.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/app_window.h"
#include "core/textdb.h"
#include "display/display.h"
#include "display/drawing.h"
#include "display/imagery_tiles.h"
#include "display/interface_pictures.h"
#include "display/map_imagery.h"
#include "display/textures.h"
#include "game/startup.h"
#include "game/wiring.h"
#include "mapview/map_orders.h"
#include "mapview/map_view.h"
#include "nation/hex_maps.h"
#include "tools/tool_window.h"
#include "platform/files.h"
#include "platform/images.h"
#include "platform/messages.h"
#include "game/session.h"
#include "sim/world_validation.h"
#include "world/dataload.h"
#include "world/game_options.h"
#include "world/game_setup.h"
#include "world/region.h"
#include "world/hex.h"
#include "world/unit_record.h"
#include "world/scenario.h"
#include "world/session_state.h"
#include "world/settings.h"
#include "world/world.h"

namespace {

void drawFrame(Display& d, bool present)
{
    clearBackBuffer(d);
    d.device->beginScene();
    setFullViewport(d);
    theMapView().draw();
    endScene(d);
    if (present)
        d.device->present();
    plat::Message msg;
    while (plat::peekMessage(msg, true)) {
    }
}

// Adds n units of the hexes' owners, spread over the map (every 7,919th hex, round and round):
// infantry, armour and aircraft in turn.
void fillUnits(World& world, int n)
{
    const size_t count = world.hexes.size();
    if (count < 2)
        return;
    plat::Lock hold(world.worldLock);
    for (int i = 0; i < n; ++i) {
        const size_t index = 1 + (size_t(i) * 7919u) % (count - 1);
        Hex& hex = world.hexes[index];
        CUnitList* u = world.storeUnit(std::make_unique<CUnitList>());
        static constexpr int16_t kTypes[3] = {100, 200, 300};
        u->unitType = kTypes[i % 3];
        u->owner = hex.owner;
        u->condition = u->condition2 = 1.0f;
        u->wear = float(i % 10) / 10.0f;
        u->fullCount = 10.0f;
        u->itemCount = float(1 + i % 10);
        u->position = packHex(int(index % size_t(world.header.width)), int(index / size_t(world.header.width)));
        u->nextInHex = world.unitFromHandle(hex.units);
        hex.units = u->handle;
    }
}

// Median time of a frame drawn, presented and finished by the device; with moving, the view
// moves a pixel right before each frame (a scroll: nothing drawn before can be kept).
double frameTime(Display& d, int frames, bool moving = false)
{
    std::vector<double> ms;
    MapView& view = theMapView();
    for (int f = 0; f < frames; ++f) {
        if (moving) {
            view.cameraX += view.zoom * float(f % 2 == 0 ? 1 : -1);
            view.clampCamera();
        }
        const auto start = std::chrono::steady_clock::now();
        drawFrame(d, true);
        d.device->finish();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    wireSubsystems();
    std::string data = DUNMARK_SOURCE_DIR "/data", scenario = "Sixteen Realms";
    const char* screenshot = nullptr;
    int width = 1024, height = 768, hexX = -1, hexY = -1, bench = 0, region = -1, fill = 0, frames = 1;
    bool terrainOnly = false, imagery = false, overlays = false, fog = false;
    int placeType = 0, placeX = 0, placeY = 0;
    int scrollFrames = 0, scrollX = 0, scrollY = 0;
    int hdLevel = 0;
    float zoom = 1.0f, tilt = -1.0f;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) data = argv[++i];
        else if (std::strcmp(argv[i], "--scenario") == 0 && i + 1 < argc) scenario = argv[++i];
        else if (std::strcmp(argv[i], "--size") == 0 && i + 2 < argc) {
            width = std::max(64, std::atoi(argv[++i]));
            height = std::max(64, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--hex") == 0 && i + 2 < argc) {
            hexX = std::atoi(argv[++i]);
            hexY = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--zoom") == 0 && i + 1 < argc) zoom = float(std::atof(argv[++i]));
        else if (std::strcmp(argv[i], "--tilt") == 0 && i + 1 < argc) tilt = float(std::atof(argv[++i]));
        else if (std::strcmp(argv[i], "--region") == 0 && i + 1 < argc) region = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--fill-units") == 0 && i + 1 < argc) fill = std::max(0, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) screenshot = argv[++i];
        else if (std::strcmp(argv[i], "--bench") == 0 && i + 1 < argc) bench = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::clamp(std::atoi(argv[++i]), 0, 100);
        else if (std::strcmp(argv[i], "--scroll") == 0 && i + 3 < argc) {
            scrollFrames = std::clamp(std::atoi(argv[++i]), 0, 1000);
            scrollX = std::atoi(argv[++i]);
            scrollY = std::atoi(argv[++i]);
        }
        else if (std::strcmp(argv[i], "--terrain-only") == 0) terrainOnly = true;
        else if (std::strcmp(argv[i], "--imagery") == 0) imagery = true;
        else if (std::strcmp(argv[i], "--overlays") == 0) overlays = true;
        else if (std::strcmp(argv[i], "--fog") == 0) fog = true;
        else if (std::strcmp(argv[i], "--place") == 0 && i + 3 < argc) {
            placeType = std::atoi(argv[++i]);
            placeX = std::atoi(argv[++i]);
            placeY = std::atoi(argv[++i]);
        }
        else if (std::strcmp(argv[i], "--hd-level") == 0 && i + 1 < argc) hdLevel = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: mapview_smoke [--data FOLDER] [--scenario NAME] [--size W H] [--hex X Y] "
                                 "[--zoom Z] [--tilt DEGREES] [--region R] [--fill-units N] [--screenshot FILE] [--frames N] [--bench N] "
                                 "[--terrain-only] [--imagery] [--hd-level N] [--overlays] [--fog] "
                                 "[--place TYPE X Y] [--scroll N DX DY]\n");
            return 2;
        }
    }
    plat::setGameFolder(data);
    setTextDbLanguage("LOCALEN");
    if (failed(openToolWindow(width, height, false))) {
        std::fprintf(stderr, "mapview_smoke: the window cannot be opened: %s\n", gDisplay.startError.c_str());
        return 3;
    }
    gGameOptions.setDefaults();
    World& world = theWorld();
    world.allocateForMap();
    if (failed(loadScenario(world, scenario.c_str(), 3, false, 0, 0)) || world.hexes.empty()) {
        std::fprintf(stderr, "mapview_smoke: the scenario %s cannot be loaded\n", scenario.c_str());
        gDisplay.shutdown();
        return 4;
    }
    // A new game's start: the units stand on their hexes.
    mergeRegionGroups(world);
    if (failed(validateWorldAtStart(world, true, gGameOptions)))
        std::fprintf(stderr, "mapview_smoke: the world's start check failed; units may be missing\n");
    fillUnits(world, fill);
    if (hdLevel > 0)
        gRegistrySettings.mapHdLevel = uint32_t(hdLevel);
    if (imagery) {
        world.header.flags |= kMapHasImagery;
        loadMapImagery(world.header);
    }
    gGameOptions.flags1 |= optFlags1::ovshowgrid | optFlags1::ovshowborders | optFlags1::ovshowunits;
    gGameOptions.flags0 |= optFlags0::bunithudon | optFlags0::buniteffecton;
    if (overlays)
        gGameOptions.flags1 |= optFlags1::ovshowownership | optFlags1::ovshowsupply | optFlags1::ovshowhighground |
                               optFlags1::ovshowgrounddef | optFlags1::ovshowwater;
    if (terrainOnly)
        gGameOptions.flags1 &= ~(optFlags1::ovshowgrid | optFlags1::ovshowborders | optFlags1::ovshowunits |
                                 optFlags1::ovshowupgrades);
    loadInterfaceTextures();   // the flag sheets the status bars show
    loadGameTextures();
    if (region >= 0) {
        world.state.localRegion = uint32_t(region);
        if (const Region* r = world.region(region); r != nullptr && hexX < 0) {
            hexX = r->immediate.capitalx;
            hexY = r->immediate.capitaly;
            std::printf("mapview_smoke: region %d's capital at %d, %d\n", region, hexX, hexY);
        }
    }
    if (fog) {
        world.setup.head.ruleFlags |= kRuleFogOfWar;
        buildLineOfSightMap(world);
    }
    if (placeType > 0) {
        mapOrders().placing = true;
        mapOrders().chosenType = placeType;
        world.hoverHex = world.hexAt(placeX, placeY);
    }
    if (gPictures.terrain == nullptr) {
        std::fprintf(stderr, "mapview_smoke: no terrain sheet\n");
        gDisplay.shutdown();
        return 4;
    }
    Display& d = gDisplay;
    sessionState().mode = kAppGameRunning;
    gAppWindow.active = 1;
    MapView& view = theMapView();
    view.setViewport(plat::Rect{0, 0, d.backBufferWidth, d.backBufferHeight});
    view.setZoom(zoom);
    if (tilt >= 0.0f)
        view.tilt = std::min(tilt, 85.0f);
    view.previousZoom = view.zoom;
    view.centreOnHex(hexX >= 0 ? hexX : world.header.width / 2, hexY >= 0 ? hexY : world.header.height / 2);

    int code = 0;
    if (bench > 0) {
        const double asked = frameTime(d, bench);
        const double askedMoving = frameTime(d, bench, true);
        const float askedZoom = view.zoom;
        const int shown = (view.lastColumn - view.firstColumn) * (view.lastRow - view.firstRow);
        view.setZoom(view.maxZoom);
        view.previousZoom = view.zoom;
        view.centreOnHex(world.header.width / 2, world.header.height / 2);
        const double whole = frameTime(d, bench);
        const double wholeMoving = frameTime(d, bench, true);
        const int shownWhole = (view.lastColumn - view.firstColumn) * (view.lastRow - view.firstRow);
        std::printf("mapview_smoke: map layers at %dx%d, %d frames each, whole redraw: median %.2f ms at zoom "
                    "%.2f (%d hexes in view), %.2f ms at zoom %.2f (%d hexes, the map's whole height); "
                    "scrolling a pixel a frame: %.2f ms and %.2f ms\n",
                    d.backBufferWidth, d.backBufferHeight, bench, asked, double(askedZoom), shown, whole,
                    double(view.zoom), shownWhole, askedMoving, wholeMoving);
        view.setZoom(askedZoom);
        view.previousZoom = view.zoom;
    }
    if (imagery) {
        // A frame asks for the detail tiles in view; they are decoded and put on the device
        // as the loader thread and the frame would.
        drawFrame(d, false);
        imageryTiles().loadImageryTiles();
        imageryTiles().uploadDecodedTiles(d);
    }
    for (int f = 0; f < scrollFrames; ++f) {
        view.cameraX += view.zoom * float(scrollX);
        view.cameraY += view.zoom * float(scrollY);
        view.clampCamera();
        drawFrame(d, false);
    }
    if (scrollFrames == 0)
        frames = std::max(frames, 1);
    for (int f = 0; f < frames; ++f)
        drawFrame(d, false);
    if (screenshot != nullptr && !plat::savePngFile(d.device->readBackBuffer(), screenshot)) {
        std::fprintf(stderr, "mapview_smoke: cannot write %s\n", screenshot);
        code = 1;
    }
    gDisplay.shutdown();
    releasePictures();
    clearTextureList(gDisplay);
    return code;
}
