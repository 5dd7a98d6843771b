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
#include "tools/data_folder_argument.h"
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
#include "world/unit_types.h"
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
    const std::string usage =
        "usage: mapview_smoke [--data FOLDER] [--scenario NAME] [--size W H] [--hex X Y] [--zoom Z]\n"
        "                     [--tilt DEGREES] [--region R] [--fill-units N] [--screenshot FILE] [--frames N]\n"
        "                     [--bench N] [--terrain-only] [--imagery] [--hd-level N] [--overlays] [--fog]\n"
        "                     [--place TYPE X Y] [--scroll N DX DY]\n"
        "Opens the game window and draws the map view of a scenario's start, every map layer on:\n"
        "  --data FOLDER      the game folder it reads, which must be there (default: this clone's data\n"
        "                     folder, " DUNMARK_SOURCE_DIR "/data)\n"
        "  --scenario NAME    the scenario (default \"Sixteen Realms\")\n"
        "  --size W H         the window's size, 64 to 8192 pixels each (default 1024 x 768)\n"
        "  --hex X Y          the hex in the middle of the view (default: the map's middle)\n"
        "  --zoom Z           map units a pixel, 0.01 to 100 (default 1)\n"
        "  --tilt DEGREES     the map's tilt, 0 to 85\n"
        "  --region R         play as region R, 0 to 255, centred on its capital without --hex\n"
        "  --fill-units N     add N units, 0 to 1000000, spread over the map\n"
        "  --screenshot FILE  save the last frame as a PNG picture\n"
        "  --frames N         draw N frames alike, 0 to 100 (default 1)\n"
        "  --bench N          draw N frames, 1 to 100000, at the zoom asked for and at the largest, and\n"
        "                     print the median time of a frame\n"
        "  --terrain-only     leave out all but the terrain\n"
        "  --imagery          draw the ground from the map's satellite imagery\n"
        "  --hd-level N       the detail level setting, 0 to 1000000\n"
        "  --overlays         the hex symbol overlays on\n"
        "  --fog              play under fog of war\n"
        "  --place TYPE X Y   the placement mark of unit type TYPE, 1 to 21999, over hex X, Y\n"
        "  --scroll N DX DY   first draw N frames, 0 to 1000, moving the view DX, DY pixels each\n"
        "  -h, --help         this text\n"
        "Exit status: 0 drawn; 1 the scenario's start check failed, pictures did not load or the\n"
        "screenshot could not be written; 2 a bad command line or no game folder; 3 no window could\n"
        "be opened; 4 the scenario or the terrain sheet could not be loaded.\n";
    std::string data = DUNMARK_SOURCE_DIR "/data", scenario = "Sixteen Realms", screenshotName;
    int width = 1024, height = 768, hexX = -1, hexY = -1, bench = 0, region = -1, fill = 0, frames = 1;
    bool terrainOnly = false, imagery = false, overlays = false, fog = false;
    int placeType = 0, placeX = 0, placeY = 0;
    int scrollFrames = 0, scrollX = 0, scrollY = 0;
    int hdLevel = 0;
    float zoom = 1.0f, tilt = -1.0f;
    constexpr long long kHexes = 32767;
    ToolArguments args(argc, argv, "mapview_smoke", usage);
    while (args.next()) {
        if (args.is("--data", 1)) data = args.text();
        else if (args.is("--scenario", 1)) scenario = args.text();
        else if (args.is("--size", 2)) {
            width = int(args.whole(64, 8192));
            height = int(args.whole(64, 8192));
        } else if (args.is("--hex", 2)) {
            hexX = int(args.whole(0, kHexes));
            hexY = int(args.whole(0, kHexes));
        } else if (args.is("--zoom", 1)) zoom = float(args.decimal(0.01, 100.0));
        else if (args.is("--tilt", 1)) tilt = float(args.decimal(0.0, 85.0));
        else if (args.is("--region", 1)) region = int(args.whole(0, kMaxRegions - 1));
        else if (args.is("--fill-units", 1)) fill = int(args.whole(0, 1000000));
        else if (args.is("--screenshot", 1)) screenshotName = args.text();
        else if (args.is("--bench", 1)) bench = int(args.whole(1, 100000));
        else if (args.is("--frames", 1)) frames = int(args.whole(0, 100));
        else if (args.is("--scroll", 3)) {
            scrollFrames = int(args.whole(0, 1000));
            scrollX = int(args.whole(-10000, 10000));
            scrollY = int(args.whole(-10000, 10000));
        }
        else if (args.is("--terrain-only")) terrainOnly = true;
        else if (args.is("--imagery")) imagery = true;
        else if (args.is("--overlays")) overlays = true;
        else if (args.is("--fog")) fog = true;
        else if (args.is("--place", 3)) {
            placeType = int(args.whole(1, kUnitTypeSlots - 1));
            placeX = int(args.whole(0, kHexes));
            placeY = int(args.whole(0, kHexes));
        }
        else if (args.is("--hd-level", 1)) hdLevel = int(args.whole(0, 1000000));
        else args.refuse();
    }
    args.needFolder(data);
    if (args.status() >= 0)
        return args.status();
    const char* screenshot = screenshotName.empty() ? nullptr : screenshotName.c_str();
    wireSubsystems();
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
    // What goes wrong short of a frame is said, the frame still drawn, and the run fails.
    bool faults = false;
    if (failed(validateWorldAtStart(world, true, gGameOptions))) {
        std::fprintf(stderr, "mapview_smoke: the world's start check failed; units may be missing\n");
        faults = true;
    }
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
    // The flag sheets the status bars show, and the map's own pictures.
    if (failed(loadInterfaceTextures()) || failed(loadGameTextures())) {
        std::fprintf(stderr, "mapview_smoke: some pictures did not load from %s\n", data.c_str());
        faults = true;
    }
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
    return code != 0 ? code : faults ? 1 : 0;
}
