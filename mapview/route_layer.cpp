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

void hexPoint(uint32_t packed, float& x, float& y)
{
    const int c = packedHexX(packed), r = packedHexY(packed);
    x = hexCentreX(c);
    y = hexCentreY(c, r);
}

uint32_t unitHex(const CUnitList& u) { return u.carrier != nullptr ? u.carrier->position : u.position; }

void unitPoint(const CUnitList& u, float& x, float& y)
{
    hexPoint(unitHex(u), x, y);
    if (u.carrier == nullptr) {
        x += u.offsetX;
        y += u.offsetY;
    }
}

void addLine(std::vector<RouteLine>& out, float x0, float y0, float x1, float y1, uint32_t colour)
{
    if (x0 != x1 || y0 != y1)
        out.push_back({x0, y0, x1, y1, colour});
}

bool liveUnit(const CUnitList& u) { return !(u.stateFlags & kUnitRemoved) && u.unitType != 0; }

// One unit's route (under the world lock): its remaining steps as a line through the hex
// centres when it stands on the route, else a straight line to where it is going.
void captureUnitRoute(World& world, const CUnitList& u, uint32_t colour, std::vector<RouteLine>& out)
{
    plat::Lock lock(world.worldLock);
    const UnitOrder& o = u.viewOrder;
    const uint32_t target = o.targetHex != 0 ? o.targetHex : o.destHex;
    if (!liveUnit(u) || ((o.orderFlags >> 16) & 0x7F) == 0 || target == 0 || unitHex(u) == 0)
        return;
    float px = 0, py = 0, qx = 0, qy = 0;
    unitPoint(u, px, py);
    const HexPath* path = u.path;
    const uint32_t end = path == nullptr ? 0 : ((path->flags & 0x2) ? path->start : path->goal);
    if (path == nullptr || (path->flags & 0x20) || target != end) {
        hexPoint(target, qx, qy);
        addLine(out, px, py, qx, qy, colour);
        return;
    }
    if (path->current != unitHex(u) || path->steps == nullptr || path->stepCount <= 0) {
        hexPoint(end, qx, qy);
        addLine(out, px, py, qx, qy, colour);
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
        hexPoint(next, qx, qy);
        addLine(out, px, py, qx, qy, colour);
        px = qx;
        py = qy;
        hex = next;
        i += (path->flags & 0x1) ? -1 : 1;
    }
}

} // namespace

void captureRouteLines(const MapView& view, World& world, const MapOrderState& orders, const GameOptions& options,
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
                if (!liveUnit(*u) || (u->viewOrder.statusBits & 0x1) || u->carrier != nullptr)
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
            if (const CUnitList* u = world.unitFromHandle(e.handle); u != nullptr && liveUnit(*u))
                captureUnitRoute(world, *u, options.optioncolors[7 + movementClass(*u)], out);
    }
    // The order being given, or the pending map action.
    const uint32_t cursor = world.cursorHex != nullptr ? packHex(world.state.cursorX, world.state.cursorY) : 0;
    const uint32_t hover = world.hoverHex != nullptr ? packHex(world.state.hoverX, world.state.hoverY) : 0;
    float px = 0, py = 0, qx = 0, qy = 0;
    if (!orders.unitsSelected) {
        if (orders.pendingActionActive && orders.pendingStartHex != 0 && hover != 0) {
            hexPoint(orders.pendingStartHex, px, py);
            hexPoint(hover, qx, qy);
            addLine(out, px, py, qx, qy, 0xFFFFFFFFu);
        }
        return;
    }
    const uint32_t target = orders.targetHexChosen ? cursor : hover;
    if (target == 0)
        return;
    const bool formationShift = (options.flags3 & optFlags3::bformationmoveshift) != 0;
    bool formation = shift == formationShift;
    const CUnitList* first = nullptr;
    for (const SelectedUnit& e : orders.selection)
        if (const CUnitList* u = world.unitFromHandle(e.handle); u != nullptr && liveUnit(*u)) {
            first = u;
            break;
        }
    const uint32_t reference = first != nullptr ? unitHex(*first) : 0;
    if (reference == 0)
        formation = false;
    const int dx = packedHexX(target) - packedHexX(reference), dy = packedHexY(target) - packedHexY(reference);
    for (const SelectedUnit& e : orders.selection) {
        const CUnitList* u = world.unitFromHandle(e.handle);
        if (u == nullptr || !liveUnit(*u) || unitHex(*u) == 0)
            continue;
        const uint32_t at = unitHex(*u);
        const uint32_t to = formation && u->carrierKind != 1 ? packHex(packedHexX(at) + dx, packedHexY(at) + dy) : target;
        unitPoint(*u, px, py);
        hexPoint(to, qx, qy);
        addLine(out, px, py, qx, qy, options.optioncolors[3 + movementClass(*u)]);
    }
    (void)view;
}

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
