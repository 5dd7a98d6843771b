// Link improvements along a line of waypoints.
#include "screens/link_planning.h"

#include "military/facilities.h"
#include "screens/map_orders.h"
#include "world/commands.h"
#include "world/hex.h"
#include "world/region.h"
#include "world/session_state.h"
#include "world/world.h"

namespace {

// Turns a line of waypoints into links between neighbouring hexes. startWaypointLine resets the
// path held in mapOrders, and traceWaypointHexes later walks it leg by leg, calling layLink twice
// a step, once from each side. In a running game layLink issues a command; otherwise it changes
// the hex directly.
constexpr uint32_t kCmdStartImprovement = 0x121;

// The editor's own command ids, from the local region's counter as an issued command's are.
uint32_t localCommandId(World& world)
{
    Region* region = world.region(int(world.state.localRegion));
    if (region == nullptr)
        return 0;
    return nextCommandId(*region);
}

void layLink(World& world, uint32_t packed, int32_t type, int direction, bool running, bool complete,
             bool localOnly)
{
    if (running) {
        GameCommand c{};
        initCommandHeader(world, c, kCmdStartImprovement);
        c.position = packed;
        c.a0 = uint32_t(type);
        c.a1 = uint32_t(direction);
        issueCommand(world, c, true);
        return;
    }
    Hex* hex = world.hexAt(packedHexX(packed), packedHexY(packed));
    if (hex == nullptr)
        return;
    const uint32_t id = localCommandId(world);
    // The id is drawn once before the loop, so both passes carry the same one.
    for (const bool simulated : {false, true})
        startHexImprovement(world, *hex, simulated, id, type, direction, complete, localOnly);
}

} // namespace

void startWaypointLine(uint32_t startHex, int32_t linkKind)
{
    PathPreview& path = mapOrders().path;
    path = PathPreview{};
    // Both ends start on one hex, so slot 1 is already in use and is the one the cursor replaces.
    path.waypoints[0] = path.waypoints[1] = startHex;
    path.followHover = true;
    path.cellRow = linkKind;
}

int traceWaypointHexes(int32_t improvementType, bool complete, bool localOnly)
{
    World& world = theWorld();
    PathPreview& path = mapOrders().path;
    // A copy, so that putting the cursor in leaves the stored path as it was.
    uint32_t line[kPreviewWaypoints];
    for (int i = 0; i < kPreviewWaypoints; ++i)
        line[i] = path.waypoints[i];
    if (path.followHover) {
        const uint32_t cursor = cursorHexPacked(world);
        if (cursor == 0)
            return 0;
        // A zero ends the list. With A, A, 0 last becomes 1, and the cursor replaces the second A.
        int last = 0;
        while (last + 1 < kPreviewWaypoints && line[last + 1] != 0)
            ++last;
        line[last] = cursor;
    }
    const bool running = sessionState().mode == kAppGameRunning;
    const int wrapWidth = (world.header.flags & kMapWrapsEastWest) ? int(world.header.width) : 0;
    int laid = 0;
    for (int leg = 0; leg + 1 < kPreviewWaypoints && line[leg] != 0 && line[leg + 1] != 0; ++leg) {
        const uint32_t end = line[leg + 1];
        const int tx = packedHexX(end), ty = packedHexY(end);
        uint32_t at = line[leg];
        // The cap ends a leg that never reaches its end; a leg with equal ends takes no step.
        for (int step = 0; at != end && step < kMaxLegSteps; ++step) {
            const int x = packedHexX(at), y = packedHexY(at);
            const int d = waypointStepDirection(x, y, tx, ty, wrapWidth);
            int nx = 0, ny = 0;
            // Leaves this leg only; the next starts from its own waypoint.
            if (!hexNeighbour(world, x, y, d, nx, ny))
                break;
            const uint32_t next = packHex(nx, ny);
            layLink(world, at, improvementType, d, running, complete, localOnly);
            // 5 - d points back: a step in direction 1 is answered with 4.
            layLink(world, next, improvementType, 5 - d, running, complete, localOnly);
            ++laid;
            at = next;
        }
    }
    return laid;
}
