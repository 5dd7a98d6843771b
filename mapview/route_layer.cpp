// The route layer: unit routes, order lines and the order preview.
#include "mapview/route_layer.h"

#include <cmath>

#include "display/drawing.h"
#include "mapview/map_orders.h"
#include "mapview/map_view.h"
#include "world/hex_path_record.h"
#include "world/game_options.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {

constexpr int kMaxRouteSteps = 2048;

void routeHexPoint(uint32_t packed, float& x, float& y)
{
    const int c = packedHexX(packed), r = packedHexY(packed);
    x = hexCentreX(c);
    y = hexCentreY(c, r);
}

uint32_t routeUnitHex(const CUnitList& u) { return u.carrier != nullptr ? u.carrier->position : u.position; }

void routeUnitPoint(const CUnitList& u, float& x, float& y)
{
    routeHexPoint(routeUnitHex(u), x, y);
    if (u.carrier == nullptr) {
        x += u.offsetX;
        y += u.offsetY;
    }
}

void addRouteLine(std::vector<RouteLine>& out, float x0, float y0, float x1, float y1, uint32_t colour)
{
    if (x0 != x1 || y0 != y1)
        out.push_back({x0, y0, x1, y1, colour});
}

bool routeUnitLive(const CUnitList& u) { return !(u.stateFlags & kUnitRemoved) && u.unitType != 0; }

// One unit's route (under the world lock): its remaining steps as a line through the hex
// centres when it stands on the route, else a straight line to where it is going.
void captureUnitRoute(World& world, const CUnitList& u, uint32_t colour, std::vector<RouteLine>& out)
{
    plat::Lock lock(world.worldLock);
    const UnitOrder& o = u.viewOrder;
    const uint32_t target = o.targetHex != 0 ? o.targetHex : o.destHex;
    if (!routeUnitLive(u) || ((o.orderFlags >> 16) & 0x7F) == 0 || target == 0 || routeUnitHex(u) == 0)
        return;
    float px = 0, py = 0, qx = 0, qy = 0;
    routeUnitPoint(u, px, py);
    const HexPath* path = u.path;
    const uint32_t end = path == nullptr ? 0 : ((path->flags & 0x2) ? path->start : path->goal);
    if (path == nullptr || (path->flags & 0x20) || target != end) {
        routeHexPoint(target, qx, qy);
        addRouteLine(out, px, py, qx, qy, colour);
        return;
    }
    if (path->current != routeUnitHex(u) || path->steps == nullptr || path->stepCount <= 0) {
        routeHexPoint(end, qx, qy);
        addRouteLine(out, px, py, qx, qy, colour);
        return;
    }
    uint32_t hex = path->current;
    for (int i = path->stepIndex, n = 0; i >= 0 && i < path->stepCount && n < kMaxRouteSteps; ++n) {
        int d = path->steps[i] & 7;
        if ((path->flags & 0x10) && d < 6)
            d = 5 - d;
        int nx = 0, ny = 0;
        if (d >= 6 || !hexNeighbour(world, packedHexX(hex), packedHexY(hex), d, nx, ny))
            break;
        const uint32_t next = packHex(nx, ny);
        routeHexPoint(next, qx, qy);
        addRouteLine(out, px, py, qx, qy, colour);
        px = qx;
        py = qy;
        hex = next;
        i += (path->flags & 0x1) ? -1 : 1;
    }
}

void capturePreview(World& world, const MapOrderState& orders, const GameOptions& options, bool shift,
                    uint32_t target, std::vector<RouteLine>& out);

} // namespace

void captureRouteLines(const MapView&, World& world, const MapOrderState& orders, const GameOptions& options,
                       bool shift, std::vector<RouteLine>& out)
{
    out.clear();
    auto movementClass = [](const CUnitList& u) { return u.carrierKind & 3; };
    // Routes.
    const uint32_t local = world.state.localRegion;
    if (options.flags0 & optFlags0::bunitallpath) {
        if (local <= 255) {
            for (CLListItem* i = world.units.first; i != nullptr; i = i->next) {
                const auto* u = static_cast<const CUnitList*>(i);
                if (!routeUnitLive(*u) || (u->viewOrder.statusBits & 0x1) || u->carrier != nullptr)
                    continue;
                const Region* owner = world.region(u->owner);
                const bool friendly = u->owner == local ||
                                      (owner != nullptr && !owner->simulated.atWar.has(local) &&
                                       owner->simulated.allied.has(local));
                if (friendly)
                    captureUnitRoute(world, *u, options.optioncolors[7 + movementClass(*u)], out);
            }
        }
    } else if (orders.unitsSelected) {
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
            addRouteLine(out, px, py, qx, qy, 0xFFFFFFFFu);
        }
    } else {
        const uint32_t target = orders.targetHexChosen ? cursor : hover;
        if (target == 0)
            return;
        capturePreview(world, orders, options, shift, target, out);
    }
    // The targets of the facilities on the cursor hex of the player or an ally: the first
    // facility of each slot whose order has a target.
    const Hex* hex = world.cursorHex;
    const Region* localRegion = local <= 255 ? world.region(int(local)) : nullptr;
    if (cursor == 0 || hex == nullptr || localRegion == nullptr ||
        (hex->owner != local && !localRegion->simulated.allied.has(hex->owner)))
        return;
    plat::Lock lock(world.worldLock);
    plat::Lock units(world.hexUnitLock);
    bool slotDone[7] = {};
    routeHexPoint(cursor, px, py);
    for (const CUnitList* u = world.unitFromHandle(hex->units); u != nullptr; u = u->nextInHex) {
        if (!(u->stateFlags & kUnitPlaced) || !routeUnitLive(*u) || u->kind > 6 || slotDone[u->kind])
            continue;
        slotDone[u->kind] = true;
        if (u->viewOrder.targetHex != 0) {
            routeHexPoint(u->viewOrder.targetHex, qx, qy);
            addRouteLine(out, px, py, qx, qy, 0xB4FFFFFFu);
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
    bool formation = shift == formationShift;
    const CUnitList* first = nullptr;
    for (const SelectedUnit& e : orders.selection)
        if (const CUnitList* u = world.unitFromHandle(e.handle); u != nullptr && routeUnitLive(*u)) {
            first = u;
            break;
        }
    const uint32_t reference = first != nullptr ? routeUnitHex(*first) : 0;
    if (reference == 0)
        formation = false;
    const int dx = packedHexX(target) - packedHexX(reference), dy = packedHexY(target) - packedHexY(reference);
    for (const SelectedUnit& e : orders.selection) {
        const CUnitList* u = world.unitFromHandle(e.handle);
        if (u == nullptr || !routeUnitLive(*u) || routeUnitHex(*u) == 0)
            continue;
        const uint32_t at = routeUnitHex(*u);
        const uint32_t to = formation && u->carrierKind != 1 ? packHex(packedHexX(at) + dx, packedHexY(at) + dy) : target;
        routeUnitPoint(*u, px, py);
        routeHexPoint(to, qx, qy);
        addRouteLine(out, px, py, qx, qy, options.optioncolors[3 + movementClass(*u)]);
    }
}

} // namespace

void drawRouteLines(Display& d, const MapView& view, const std::vector<RouteLine>& lines)
{
    const float W = view.worldWidth, H = view.worldHeight;
    for (RouteLine l : lines) {
        if (view.wraps && W > 0.0f) {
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
        // Screen-space map coordinates: y turned over.
        const float ax = l.x0, ay = H - l.y0, bx = l.x1, by = H - l.y1;
        const float len = std::sqrt((bx - ax) * (bx - ax) + (by - ay) * (by - ay));
        if (!(len > 0.0f))
            continue;
        const float nx = -(by - ay) / len * 1.5f, ny = (bx - ax) / len * 1.5f;
        addSpriteQuad(d, nullptr, ax + nx, ay + ny, bx - nx, by - ny, bx + nx, by + ny, ax - nx, ay - ny, false, false,
                      l.colour, nullptr);
    }
}
