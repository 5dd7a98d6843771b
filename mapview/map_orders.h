// The map orders' shared record: the unit selection, the order waiting for its target, the
// placement of a chosen unit type and the pending map action. The game screens own the logic
// (screens/map_orders); the map box and the map's layers read the record, and the map box
// hands its clicks to the screens through the mouse outlet below.
#pragma once
#include <cstdint>
#include <vector>

// One unit of a selection list: its handle (resolved through the world at each use, so a
// unit removed since is noticed, never dereferenced stale) and its sort key.
struct SelectedUnit {
    uint32_t handle = 0;
    float key = 0.0f;
};

// The waypoints of a link improvement being laid (a road or a railway): packed hexes, 0 for
// none, the first the end chosen by the first click. While the second end is chosen the
// last leg's end follows the hover hex, and the route layer draws the legs hex by hex.
constexpr int kPreviewWaypoints = 8;
struct PathPreview {
    uint32_t waypoints[kPreviewWaypoints] = {};
    bool followHover = false;        // the last leg ends at the hover hex
    int32_t cellRow = 0;             // the link kind: 0 road, 1 railway (the row of its cells)
    int32_t orderKind = 0;           // kinds 12 and 13 draw their legs in the second colour
};

// The direction (0..5) of the next step from hex (x, y) toward (tx, ty) along a waypoint
// leg: down or up by the rows between them (odd columns sit half a row lower), diagonal while
// the columns between them outnumber half the rows. wrapWidth > 0: the map wraps east-west
// with that many columns, and the columns are counted the short way round.
int waypointStepDirection(int x, int y, int tx, int ty, int wrapWidth);
// The longest walk of one leg; a leg that has not arrived by then is given up.
constexpr int kMaxLegSteps = 2048;

struct MapOrderState {
    bool placing = false;            // a chosen unit type waits to be placed by a click
    bool linkSecondStep = false;     // a link improvement's first end is set
    int32_t pendingActionMode = 0;   // 0 none, 1..5
    bool unitsSelected = false;      // the selection list is the current selection
    bool selectionGathered = false;  // the selection was built from the map
    bool targetHexChosen = false;    // the player asked to pick the target hex
    bool pendingActionActive = false;
    bool refreshRequest = false;
    int32_t pendingOrderKind = 0;    // the order kind waiting for a target
    int32_t actionValueA = 0, actionValueB = 0;   // pending action 1's two values
    uint32_t actionUnit = 0;         // pending action 3's unit (handle)
    uint32_t pendingStartHex = 0;    // where the pending action's line starts (packed)
    bool applySettings = false;      // send the order settings below with each order
    int8_t orderSettings[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    uint32_t flagsValue = 0, flagsMask = 0;   // order word 13
    uint8_t byte3Value = 0, byte3Mask = 0;    // order byte 3
    uint32_t targetUnit = 0;         // the pending order's target unit (handle)
    int32_t chosenType = 0;          // the unit type being placed
    // The preferred terrain column (a product, 0..10; -1 none): the one the type chosen for
    // placement yields most of, or the product last chosen in the production count list.
    int32_t preferredColumn = -1;
    int32_t placementColumn = 0;     // the map's: the preferred column + 1 while placing (0 none)
    PathPreview path;                // the link being laid
    uint32_t ordersGiven = 0;        // unit orders issued so far (a tutorial step waits for one)
    std::vector<SelectedUnit> gathered, selection, hover;
};
MapOrderState& mapOrders();

// The map interaction of the game screens: hears the map box's button messages (after the
// view took its part: the cursor hex, capture and drag) and the band's end. Empty in a
// headless run; the map box then does only its own part.
using MapMouseHandler = void (*)(int32_t message, uint32_t keys, int32_t x, int32_t y);
void setMapMouseHandler(MapMouseHandler handler);
MapMouseHandler mapMouseHandler();
