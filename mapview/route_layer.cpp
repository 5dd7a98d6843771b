// The route layer: unit routes, order lines and the order preview.
#include "mapview/route_layer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "display/drawing.h"
#include "display/textures.h"
#include "mapview/map_frame.h"
#include "mapview/map_orders.h"
#include "mapview/map_view.h"
#include "mapview/symbol_layer.h"
#include "mapview/terrain_layer.h"
#include "world/hex_path_record.h"
#include "world/game_options.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {

// Collects the route graphics for a frame and draws them, in two separate steps. captureRouteLines
// reads units, orders and regions under the world lock and copies what is to be shown into a
// RouteFrame: lines in map units, and squares that each name a hex, a cell of the sheet and a
// colour. drawRouteLines then needs only that frame and the view, turns y over for the scene and
// shifts what lies across the east-west seam. Routes, waypoint legs and their cells share one
// numbering of hex sides.
constexpr int kMaxRouteSteps = 2048;
// Sheet rows below this one are the link layer's and get their cells from its functions; this row
// has cells of its own in routeCell.
constexpr int kRouteRow = 2;
// Sides are numbered 0 to 5 and the opposite of side d is 5 - d, so 0 faces 5, 1 faces 4 and 2
// faces 3. 6 stands for no side.
constexpr int kNoDirection = 6;

void routeHexPoint(uint32_t packed, float& x, float& y)
{
    const int c = packedHexX(packed), r = packedHexY(packed);
    x = hexCentreX(c);
    y = hexCentreY(c, r);
}

// A carried unit counts as standing on its carrier's hex; its own position is not used.
uint32_t routeUnitHex(const CUnitList& u) { return u.carrier != nullptr ? u.carrier->position : u.position; }

void routeUnitPoint(const CUnitList& u, float& x, float& y)
{
    routeHexPoint(routeUnitHex(u), x, y);
    // The offset within the hex applies only to a unit standing by itself; the line of a carried
    // one starts at the hex centre.
    if (u.carrier == nullptr) {
        x += u.offsetX;
        y += u.offsetY;
    }
}

void addRouteLine(std::vector<RouteLine>& out, float x0, float y0, float x1, float y1, uint32_t colour)
{
    // A line without length is left out, such as that of a unit already at its target.
    if (x0 != x1 || y0 != y1)
        out.push_back({x0, y0, x1, y1, colour});
}

void addRouteSquare(std::vector<RouteSquare>& out, uint32_t hex, int row, int entry, int exit, uint32_t colour)
{
    // Packed hex 0 means no hex, which is also what routeNeighbour gives off the map, so such a
    // square is dropped here.
    if (hex != 0)
        out.push_back({packedHexX(hex), packedHexY(hex), routeCell(row, entry, exit), colour});
}

// The neighbour of a hex in a direction; 0 off the map.
uint32_t routeNeighbour(const World& world, uint32_t hex, int d)
{
    int nx = 0, ny = 0;
    // The direction is tested first, so "no side" does not reach hexNeighbour.
    return d < kNoDirection && hexNeighbour(world, packedHexX(hex), packedHexY(hex), d, nx, ny) ? packHex(nx, ny) : 0;
}

bool routeUnitLive(const CUnitList& u) { return !(u.stateFlags & kUnitRemoved) && u.unitType != 0; }

// One unit's route (under the world lock): its remaining steps as a line through the hex
// centres when it stands on the route, else a straight line to where it is going.
void captureUnitRoute(World& world, const CUnitList& u, uint32_t colour, RouteFrame& out)
{
    plat::Lock lock(world.worldLock);
    const UnitOrder& o = u.viewOrder;
    // The target hex has precedence; the destination is used only when no target is set.
    const uint32_t target = o.targetHex != 0 ? o.targetHex : o.destHex;
    if (!routeUnitLive(u) || ((o.orderFlags >> 16) & 0x7F) == 0 || target == 0 || routeUnitHex(u) == 0)
        return;
    float px = 0, py = 0, qx = 0, qy = 0;
    routeUnitPoint(u, px, py);
    const HexPath* path = u.path;
    // Flag 0x2 means the path is followed towards its start, so its end is the start hex instead
    // of the goal.
    const uint32_t end = path == nullptr ? 0 : ((path->flags & 0x2) ? path->start : path->goal);
    // A path is shown step by step only if it leads to where the order points now; with a path to
    // somewhere else, or flag 0x20, a straight line to the target stands in for it.
    if (path == nullptr || (path->flags & 0x20) || target != end) {
        routeHexPoint(target, qx, qy);
        addRouteLine(out.lines, px, py, qx, qy, colour);
        return;
    }
    // The steps count from the path's current hex, so they would be drawn in the wrong place for a
    // unit standing elsewhere.
    if (path->current != routeUnitHex(u) || path->steps == nullptr || path->stepCount <= 0) {
        routeHexPoint(end, qx, qy);
        addRouteLine(out.lines, px, py, qx, qy, colour);
        return;
    }
    // The remaining steps, one square a hex: where the route enters it and where it leaves.
    uint32_t hex = path->current;
    int entry = kNoDirection;
    // The index can run either way, so both ends of the array are tested; n limits the number of
    // squares to kMaxRouteSteps.
    for (int i = path->stepIndex, n = 0; i >= 0 && i < path->stepCount && n < kMaxRouteSteps; ++n) {
        // The low three bits hold the direction. Flag 0x10 turns it to the opposite side, so 1
        // becomes 4; the values 6 and 7 are not turned and end the route below.
        int d = path->steps[i] & 7;
        if ((path->flags & 0x10) && d < kNoDirection)
            d = 5 - d;
        if (d >= kNoDirection)
            break;
        addRouteSquare(out.squares, hex, kRouteRow, entry, d, colour);
        // Leaving a hex through side d means entering the next through the opposite side: out
        // through 1, in through 4.
        entry = 5 - d;
        hex = routeNeighbour(world, hex, d);
        // Flag 0x1 walks the steps from high index to low.
        i += (path->flags & 0x1) ? -1 : 1;
    }
    // The last hex is entered but not left, so it gets the cell with one side. If no step was
    // taken there is no square at all.
    if (entry != kNoDirection)
        addRouteSquare(out.squares, hex, kRouteRow, entry, entry, colour);
}

// The legs of a road or railway being laid, hex by hex from each waypoint to the next; the
// last leg ends at the hover hex while it follows it.
void captureWaypointLegs(const World& world, const MapOrderState& orders, const GameOptions& options,
                         std::vector<RouteSquare>& out)
{
    const PathPreview& path = orders.path;
    const uint32_t hover = world.hoverHex != nullptr ? packHex(world.state.hoverX, world.state.hoverY) : 0;
    if (path.followHover && hover == 0)
        return;
    // The legs work on a copy because the hover hex is written into it below; the order state
    // itself stays unchanged.
    uint32_t line[kPreviewWaypoints];
    std::copy(std::begin(path.waypoints), std::end(path.waypoints), line);
    // A width of 0 tells the step function that the map does not wrap.
    const int wrapWidth = (world.header.flags & kMapWrapsEastWest) ? int(world.header.width) : 0;
    const uint32_t colour = options.optioncolors[path.orderKind == 12 || path.orderKind == 13 ? 4 : 3];
    const int row = path.cellRow;
    for (int i = 0; i + 1 < kPreviewWaypoints && line[i] != 0 && line[i + 1] != 0; ++i) {
        // The leg followed by an empty waypoint is the last, and its end is replaced by the hover
        // hex: with waypoints A, B, C and then 0, A to B stays and B to C becomes B to hover. The
        // test on i comes first so that line[i + 2] stays inside the array.
        if (path.followHover && i != kPreviewWaypoints - 2 && line[i + 2] == 0)
            line[i + 1] = hover;
        const uint32_t end = line[i + 1];
        uint32_t hex = line[i];
        int entry = kNoDirection;
        // The walk ends at the waypoint, off the map, or after kMaxLegSteps steps if the waypoint
        // is not reached.
        for (int n = 0; hex != 0 && hex != end && n < kMaxLegSteps; ++n) {
            const int d = waypointStepDirection(packedHexX(hex), packedHexY(hex), packedHexX(end), packedHexY(end),
                                                wrapWidth);
            // Legs with a cell row of 3 or more are walked in the same way but add no squares.
            if (row < 3)
                addRouteSquare(out, hex, row, entry, d, colour);
            entry = 5 - d;
            hex = routeNeighbour(world, hex, d);
        }
        // The closing square has one side only. The next leg starts on the same hex with a square
        // of its own, so together they show the bend at a waypoint.
        if (hex != 0 && row < 3)
            addRouteSquare(out, hex, row, entry, entry, colour);
    }
}

void capturePreview(World& world, const MapOrderState& orders, const GameOptions& options, bool shift,
                    uint32_t target, std::vector<RouteLine>& out);

} // namespace

// A missing side takes the value of the other, which makes equal sides the mark of a single-sided
// cell. In row 2, (6, 2) becomes side 2 and gives the cell at left 128, top 640; if both are
// missing, side 0 is used. Two different sides select a pair cell, and pair number 4 in row 2 lies
// at left 256, top 704.
plat::Rect routeCell(int row, int entry, int exit)
{
    if (entry >= kNoDirection || entry == exit)
        entry = exit;
    else if (exit >= kNoDirection)
        exit = entry;
    const int direction = entry < kNoDirection ? entry : 0;
    if (row < kRouteRow) {
        return entry != exit ? linkPairCell(row, linkPairNumber(entry, exit)) : linkSingleCell(row, direction);
    }
    const int32_t left = 64 * (entry != exit ? linkPairNumber(entry, exit) : direction);
    const int32_t top = entry != exit ? 704 : 640;
    return plat::Rect{left, top, left + 64, top + 64};
}

void captureRouteLines(const MapView&, World& world, const MapOrderState& orders, const GameOptions& options,
                       bool shift, bool editor, RouteFrame& out)
{
    out.lines.clear();
    out.squares.clear();
    // The unit list and the units' orders are the simulation's: read under its lock, once
    // for the whole capture (the lock is recursive; the per-unit capture takes it too).
    plat::Lock lock(world.worldLock);
    // The waypoint legs come before the editor test because they are shown in the map editor too;
    // the rest is for a running game.
    if (orders.linkSecondStep)
        captureWaypointLegs(world, orders, options, out.squares);
    if (editor)
        return;
    // The low two bits pick one of four neighbouring option colours: 7 to 10 for routes here, 3 to
    // 6 for the order preview.
    auto movementClass = [](const CUnitList& u) { return u.carrierKind & 3; };
    // Routes.
    const uint32_t local = world.state.localRegion;
    // With the option set, the routes of all friendly units are shown and the selection plays no
    // part; otherwise only those of the selected units are.
    if (options.flags0 & optFlags0::bunitallpath) {
        if (local <= 255) {
            for (CLListItem* i = world.units.first; i != nullptr; i = i->next) {
                const auto* u = static_cast<const CUnitList*>(i);
                if (!routeUnitLive(*u) || (u->viewOrder.statusBits & 0x1) || u->carrier != nullptr)
                    continue;
                const Region* owner = world.region(u->owner);
                // Another region's unit counts as friendly only if that region lists the local one
                // as an ally and not as an enemy; an owner without a region record does not count.
                const bool friendly = u->owner == local ||
                                      (owner != nullptr && !owner->simulated.atWar.has(local) &&
                                       owner->simulated.allied.has(local));
                if (friendly)
                    captureUnitRoute(world, *u, options.optioncolors[7 + movementClass(*u)], out);
            }
        }
    } else if (orders.unitsSelected) {
        // A handle may no longer lead to a unit, so each is looked up again and tested before use.
        for (const SelectedUnit& e : orders.selection)
            if (const CUnitList* u = world.unitFromHandle(e.handle); u != nullptr && routeUnitLive(*u))
                captureUnitRoute(world, *u, options.optioncolors[7 + movementClass(*u)], out);
    }
    // The order being given, or the pending map action.
    const uint32_t cursor = world.cursorHex != nullptr ? packHex(world.state.cursorX, world.state.cursorY) : 0;
    const uint32_t hover = world.hoverHex != nullptr ? packHex(world.state.hoverX, world.state.hoverY) : 0;
    float px = 0, py = 0, qx = 0, qy = 0;
    if (!orders.unitsSelected) {
        if (orders.pendingActionActive && orders.pendingStartHex != 0 && hover != 0) {
            routeHexPoint(orders.pendingStartHex, px, py);
            routeHexPoint(hover, qx, qy);
            addRouteLine(out.lines, px, py, qx, qy, 0xFFFFFFFFu);
        }
    } else {
        // Once the target is chosen the lines stay on the cursor hex; before that they follow the
        // mouse.
        const uint32_t target = orders.targetHexChosen ? cursor : hover;
        // Leaving here also skips the facility targets below.
        if (target == 0)
            return;
        capturePreview(world, orders, options, shift, target, out.lines);
    }
    // The targets of the facilities on the cursor hex of the player or an ally: the first
    // facility of each slot whose order has a target.
    const Hex* hex = world.cursorHex;
    const Region* localRegion = local <= 255 ? world.region(int(local)) : nullptr;
    // The region pointer is tested before its list of allies is read. Another owner's hex passes
    // only if the local region lists that owner as an ally.
    if (cursor == 0 || hex == nullptr || localRegion == nullptr ||
        (hex->owner != local && !localRegion->simulated.allied.has(hex->owner)))
        return;
    plat::Lock units(world.hexUnitLock);
    bool slotDone[7] = {};
    routeHexPoint(cursor, px, py);
    for (const CUnitList* u = world.unitFromHandle(hex->units); u != nullptr; u = u->nextInHex) {
        // The limit on kind keeps the index within the seven slots, and a slot already done is
        // passed over, so the hex shows at most one line a kind.
        if (!(u->stateFlags & kUnitPlaced) || !routeUnitLive(*u) || u->kind > 6 || slotDone[u->kind])
            continue;
        slotDone[u->kind] = true;
        if (u->viewOrder.targetHex != 0) {
            routeHexPoint(u->viewOrder.targetHex, qx, qy);
            addRouteLine(out.lines, px, py, qx, qy, 0xB4FFFFFFu);
        }
    }
}

namespace {

// The lines of the order being given: each selected unit to the target, or in a formation to
// its own place around it.
void capturePreview(World& world, const MapOrderState& orders, const GameOptions& options, bool shift,
                    uint32_t target, std::vector<RouteLine>& out)
{
    auto movementClass = [](const CUnitList& u) { return u.carrierKind & 3; };
    float px = 0, py = 0, qx = 0, qy = 0;
    const bool formationShift = (options.flags3 & optFlags3::bformationmoveshift) != 0;
    // The option sets which state of Shift means formation: with it off, the units keep formation
    // while Shift is up; with it on, while Shift is held.
    bool formation = shift == formationShift;
    const CUnitList* first = nullptr;
    // The first selected unit still alive is the reference whose way to the target the whole
    // formation copies.
    for (const SelectedUnit& e : orders.selection)
        if (const CUnitList* u = world.unitFromHandle(e.handle); u != nullptr && routeUnitLive(*u)) {
            first = u;
            break;
        }
    const uint32_t reference = first != nullptr ? routeUnitHex(*first) : 0;
    // Without a reference hex the distance below has no meaning, so each unit's line goes straight
    // to the target.
    if (reference == 0)
        formation = false;
    const int dx = packedHexX(target) - packedHexX(reference), dy = packedHexY(target) - packedHexY(reference);
    for (const SelectedUnit& e : orders.selection) {
        const CUnitList* u = world.unitFromHandle(e.handle);
        if (u == nullptr || !routeUnitLive(*u) || routeUnitHex(*u) == 0)
            continue;
        const uint32_t at = routeUnitHex(*u);
        // Each unit is moved by the reference's columns and rows. With the reference at (10, 10)
        // and the target at (14, 8) the shift is 4 and -2, so a unit at (12, 11) goes to (16, 9).
        // Units of carrierKind 1 do not take part and go to the target itself.
        const uint32_t to = formation && u->carrierKind != 1 ? packHex(packedHexX(at) + dx, packedHexY(at) + dy) : target;
        routeUnitPoint(*u, px, py);
        routeHexPoint(to, qx, qy);
        addRouteLine(out, px, py, qx, qy, options.optioncolors[3 + movementClass(*u)]);
    }
}

} // namespace

void drawRouteLines(Display& d, const MapView& view, const RouteFrame& frame, Texture* sheet, Texture* line)
{
    const float W = view.worldWidth, H = view.worldHeight;
    if (sheet != nullptr && !frame.squares.empty()) {
        Texture::restore(sheet);
        for (const RouteSquare& q : frame.squares) {
            // Past the seam where the view spans it, as the symbol squares are.
            const int32_t c = wrappedColumn(q.column, view.mapColumns);
            float x = hexQuadLeft(c);
            // With 100 columns and the view starting at column 90, a hex in column 5 is drawn one
            // world width further right, where the view continues past the seam.
            if (view.wraps && c < view.firstColumn)
                x += W;
            const float y = hexQuadTop(c, q.row), s = kHexQuadSize;
            addSpriteQuad(d, sheet, x, H - y - s, x + s, H - y, x, H - y, x + s, H - y - s, false, true, q.colour,
                          &q.cell);
        }
    }
    if (line != nullptr)
        Texture::restore(line);
    // Each line is taken by value, so the shifts below do not change the captured frame.
    for (RouteLine l : frame.lines) {
        if (view.wraps && W > 0.0f) {
            // Ends more than half a world apart are joined the short way across the seam by moving
            // the western end one world width east. With a world 1800 wide, a line from 1750 to 50
            // runs to 1850 instead and is 100 long. Other lines are moved as a whole when they end
            // left of the camera.
            const float dx = l.x1 - l.x0;
            if (dx > W / 2.0f)
                l.x0 += W;
            else if (dx < -W / 2.0f)
                l.x1 += W;
            else if (l.x1 < view.cameraX) {
                l.x0 += W;
                l.x1 += W;
            }
        }
        // Screen-space map coordinates: y turned over. The texture runs along the line.
        const float ax = l.x0, ay = H - l.y0, bx = l.x1, by = H - l.y1;
        const float len = std::sqrt((bx - ax) * (bx - ax) + (by - ay) * (by - ay));
        // The length divides below, so a line without any is passed over.
        if (!(len > 0.0f))
            continue;
        const float nx = -(by - ay) / len * 1.5f, ny = (bx - ax) / len * 1.5f;
        // The corners go in as two diagonals, as for the squares above: first start plus offset
        // and end minus offset, then the other two.
        addSpriteQuad(d, line, ax + nx, ay + ny, bx - nx, by - ny, ax - nx, ay - ny, bx + nx, by + ny, false, false,
                      l.colour, nullptr);
    }
}
