// Unit orders: the two copies and their counter, the order reset, the field setters and
// their commands, issuing a whole order with its destination and route, and the flag
// requests of the screens.
#include "military/unit_orders.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "world/hex_path_record.h"
#include "world/run_tally.h"
#include "core/log.h"
#include "world/unit_record.h"
#include "world/unit_schedule_tables.h"
#include "world/world.h"
#include "military/facilities.h"
#include "military/hex_path.h"
#include "military/hex_units.h"
#include "military/order_types.h"
#include "military/unit_operations.h"
#include "military/unit_schedule.h"
#include "military/unit_routes.h"
#include "military/unit_types.h"
#include "world/region.h"

namespace {
// Compares the unpacked column and row with the half-open map size. A column past the edge is not
// folded back here, even on a wrapping map, so a caller that steps over the edge must fold it
// first, as destinationWalk does.
bool onMap(const World& world, uint32_t hex)
{
    const int x = packedHexX(hex), y = packedHexY(hex);
    return x >= 0 && y >= 0 && x < world.header.width && y < world.header.height;
}

// The route is flagged and stays allocated, so the unit's pointer to it remains valid. A unit
// without a route is accepted.
void markRouteEnded(HexPath* path)
{
    if (path)
        path->flags |= kPathEnded;
}

// The default of setting 6 from the owner region's policy (bits 12-13 of its unit settings).
uint32_t policySetting6(World& world, const CUnitList& unit, int flag)
{
    // Setting 6 sits at bit 2 * 6 = 12, so the masked policy bits are already in place and can be
    // ORed into an order's settings without a shift. An owner without a region gives 0.
    Region* region = world.region(unit.owner);
    return region ? (region->block(flag == 1).unitSettings[1] & 0x3000u) : 0u;
}

// Both callers do this in the simulated run alone, because the minute stamp and the countdown
// belong to the unit and have no view copy.
void restartSchedule(World& world, CUnitList& unit)
{
    unit.stateFlags &= ~0x2000000u;
    unit.lastOrderMinute = world.state.minuteCounter;
    setUnitCountdown(unit, 0);
}

// Writes the log line and nothing else. The caller must still reach the counter step after it.
void refuse(const GameCommand& cmd, const char* why)
{
    writeLog(gAppWindow, "Unit command %03X for unit %08X refused: %s\n", unsigned(cmd.type), unsigned(cmd.a0), why);
}
} // namespace

// Any flag other than 1 selects the view copy. The reference points into the unit, and a later
// counter step can overwrite the view copy behind it.
UnitOrder& orderCopy(CUnitList& unit, int flag) { return flag == 1 ? unit.simOrder : unit.viewOrder; }

// Keeps the view copy from falling back while commands are under way. Two immediate edits raise
// the counter to 2; the first simulated run lowers it to 1 and leaves the view alone, the second
// reaches 0 and copies the simulated order over it. An order that comes from the simulated run
// alone finds 0 and shows at once. Surplus immediate steps would hold the copy back, so a setter
// must count even when it changes nothing.
void countOrderEdit(CUnitList& unit, int flag)
{
    if (flag != 1) {
        ++unit.editsInFlight;
        return;
    }
    if (unit.editsInFlight > 0)
        --unit.editsInFlight;
    if (unit.editsInFlight == 0)
        unit.viewOrder = unit.simOrder;
}

void resetOrderTarget(World&, CUnitList& unit, int flag)
{
    UnitOrder& o = orderCopy(unit, flag);
    // Engagement state exists once per unit, not per copy, so an immediate run must leave it
    // alone.
    if (flag == 1) {
        unit.actionTimers[0] = unit.actionTimers[1] = 0;
        unit.actionValue = 0;
        unit.currentTarget = 0;
        unit.engagedHex = 0;
        unit.stateFlags &= ~(0x80000u | 0x80u);
    }
    o.targetHex = 0;
    o.orderFlags &= ~0xFF00u;
    o.targetUnit = 0;
    // The kind goes only when no other order flag is left. Flags 0x00040100 become 0x00040000 and
    // the kind stays, because the movement part is still in force; 0x100 becomes 0 and clears it.
    if (o.orderFlags == 0)
        o.kind = 0;
    countOrderEdit(unit, flag);
}

void resetOrderDestination(World& world, CUnitList& unit, int flag, bool wholeReset)
{
    UnitOrder& o = orderCopy(unit, flag);
    const UnitType* t = unitTypeById(world, unit.unitType);
    // A rocket-class unit in a whole reset keeps its destination, next hex and the two movement
    // flags 0x00840000, and loses the other order flags. Its route is marked ended and the second
    // route freed. This branch returns before the counter step, so resetWholeOrder takes two steps
    // for such a unit instead of three.
    if (wholeReset && t && t->classByte == kMoveClassRocket && !(unit.stateFlags & 0x100000u) &&
        !(o.statusBits & kOrderStatusReserve)) {
        o.orderFlags &= 0x00840000u;
        if (flag == 1) {
            markRouteEnded(unit.path);
            freeHexPath(unit.path2);
        }
        return;
    }
    if (flag == 1) {
        unit.nextHex = 0;
        unit.stateFlags &= ~(0x00400000u | 0x00040000u | 0x400u | 0x1u);
        if (unit.path) {
            markRouteEnded(unit.path);
            // This test reads the old destination and the second route, so it has to run before
            // both are cleared below. Flag 0x40000000 is dropped when a destination was set, no
            // second route exists and the route's goal is not where the unit stands.
            if (!unit.path2 && unit.simOrder.destHex != 0 && (unit.simOrder.orderFlags & 0x40000000u) &&
                unit.path->goal != unit.position)
                unit.simOrder.orderFlags &= ~0x40000000u;
        }
        freeHexPath(unit.path2);
        unit.stateFlags2 &= ~0x100u;
    }
    o.destHex = 0;
    o.orderFlags &= ~0x00840000u;
    o.stateFlags &= ~0xFFu;
    // Flag 0x8000 belongs to the target half and does not by itself keep the kind alive here.
    if ((o.orderFlags & ~0x8000u) == 0)
        o.kind = 0;
    countOrderEdit(unit, flag);
    // Written after the counter step, so the view copy receives it with the next step, which
    // resetWholeOrder takes at its end.
    if (wholeReset)
        orderCopy(unit, flag).orderFlags = 0;
}

// Target first, then destination, then the remaining fields, with a counter step for each part.
// Option flags, the target class mask and the settings other than 6 survive the reset. It is also
// the first act of issueUnitOrder, which then builds on the emptied copy.
void resetWholeOrder(World& world, CUnitList& unit, int flag)
{
    resetOrderTarget(world, unit, flag);
    UnitOrder& o = orderCopy(unit, flag);
    // Either of these state bits ties the unit to its linked unit, so the link has to outlast the
    // reset. setOrderWord8 clears both bits in the simulated run when the link changes.
    if (!(unit.stateFlags & 0x21000000u))
        o.linkedUnit = 0;
    o.secondHex = 0;
    resetOrderDestination(world, unit, flag, true);
    UnitOrder& last = orderCopy(unit, flag);
    last.typeBits = 0;
    last.kind = 0;
    last.stateFlags = 0;
    last.level = 0;
    // Setting 6 returns to the region's policy instead of 0; issueUnitOrder may replace it
    // afterwards.
    last.settings = (last.settings & ~0x3000u) | policySetting6(world, unit, flag);
    if (flag == 1) {
        unit.stateFlags &= ~(0x00200000u | 0x00020000u | 0x00010000u);
        unit.actionMark = 0;
    }
    countOrderEdit(unit, flag);
}

void setOrderKind(World&, CUnitList& unit, int flag, uint32_t kind)
{
    orderCopy(unit, flag).kind = kind;
    countOrderEdit(unit, flag);
}

void setOrderFlags2(World& world, CUnitList& unit, int flag, uint32_t bits, bool set)
{
    UnitOrder& o = orderCopy(unit, flag);
    // Without the arriving status the whole request is dropped, not just these two bits:
    // 0x40000010 changes nothing, not even 0x10. The counter step below still happens.
    if ((bits & 0x60000000u) && !(o.statusBits & kOrderStatusArriving))
        bits = 0;
    if (flag == 1) {
        // Has to run before the flags are written, since it looks at the old value. Clearing a bit
        // that is already clear gives nothing back, so a repeated command cannot lower the counts
        // twice.
        if ((bits & 0x80000000u) && !set && (o.stateFlags & 0x80000000u)) {
            // The counted request is released: a missile's from the region's special count, any
            // other unit's from its hex's base and the region's count of units building.
            if (Region* region = world.region(unit.owner)) {
                if (unit.stateFlags & kUnitTypeFlag800) {
                    if (region->armyCounters[1] > 0)
                        --region->armyCounters[1];
                } else {
                    if (Hex* hex = unit.position ? unitHex(world, unit) : nullptr)
                        adjustHexBaseCounter(world, *hex, unit.carrierKind, -1);
                    if (region->builtUnits > 0)
                        --region->builtUnits;
                }
            }
        }
        unit.stateFlags2 &= ~0x100u;
    }
    o.stateFlags = set ? (o.stateFlags | bits) : (o.stateFlags & ~bits);
    countOrderEdit(unit, flag);
}

void setOrderFlags1(World&, CUnitList& unit, int flag, uint32_t bits, bool set)
{
    UnitOrder& o = orderCopy(unit, flag);
    o.optionFlags = set ? (o.optionFlags | bits) : (o.optionFlags & ~bits);
    countOrderEdit(unit, flag);
}

void setOrderByte3(World&, CUnitList& unit, int flag, uint8_t value)
{
    orderCopy(unit, flag).targetClassMask = value;
    countOrderEdit(unit, flag);
}

void setOrderSetting(World&, CUnitList& unit, int flag, uint32_t index, uint32_t value)
{
    // A value above 3 would spill into the next setting: only the two bits are placed.
    UnitOrder& o = orderCopy(unit, flag);
    // Index 6 with value 2 clears 3 << 12 = 0x3000 and sets 0x2000. From index 16 on the shift
    // would leave the 32-bit word, so such a call only counts.
    if (index < 16)
        o.settings = (o.settings & ~(3u << (2 * index))) | ((value & 3u) << (2 * index));
    countOrderEdit(unit, flag);
}

void setOrderLevel(World&, CUnitList& unit, int flag, uint8_t level)
{
    orderCopy(unit, flag).level = level;
    countOrderEdit(unit, flag);
}

void adjustOrderLevel(World&, CUnitList& unit, int flag, int32_t delta)
{
    UnitOrder& o = orderCopy(unit, flag);
    // The sum is formed in 64 bits because a command may carry any 32-bit delta. Level 250 plus 10
    // gives 255, level 5 minus 20 gives 0.
    o.level = uint8_t(std::clamp<int64_t>(int64_t(o.level) + delta, 0, 255));
    countOrderEdit(unit, flag);
}

void setOrderWord5(World&, CUnitList& unit, int flag, uint32_t hex)
{
    orderCopy(unit, flag).targetHex = hex;
    countOrderEdit(unit, flag);
}

void setOrderWord7(World&, CUnitList& unit, int flag, CUnitList* target)
{
    // The id is stored rather than the pointer, so the order holds no reference to the unit's
    // memory. 0 stands for no target.
    orderCopy(unit, flag).targetUnit = target ? target->id : 0;
    countOrderEdit(unit, flag);
}

void setOrderWord8(World&, CUnitList& unit, int flag, CUnitList* linked)
{
    orderCopy(unit, flag).linkedUnit = linked ? linked->id : 0;
    if (flag == 1) {
        // Bit 0x00100000 falls only together with 0x01000000; if it is set alone, it stays when
        // the link changes.
        if (unit.stateFlags & 0x01000000u)
            unit.stateFlags &= ~(0x01000000u | 0x00100000u);
        unit.stateFlags &= ~0x20000000u;
    }
    countOrderEdit(unit, flag);
}

void setUnitRoute(World& world, CUnitList& unit, int flag, CommandData& steps)
{
    // A unit without a route ignores the steps, but the edit is still counted.
    if (flag == 1 && unit.path) {
        unit.path->dropSteps();
        unit.path->steps = new uint8_t[steps.size()];
        std::memcpy(unit.path->steps, steps.data(), steps.size());
        unit.path->stepCount = int32_t(steps.size());
        // A route walked backward starts at its last step, index 4 of 5. An empty buffer would
        // give -1 here; stepsValid has refused that before the command gets this far.
        unit.path->stepIndex = (unit.path->flags & kPathStepsBackward) ? unit.path->stepCount - 1 : 0;
        // Swapping with an empty temporary frees the command's buffer once the route has its own
        // copy. The movement values are worked out afterwards, from the new steps.
        CommandData().swap(steps);
        updateMovementValues(world, unit, true);
    }
    countOrderEdit(unit, flag);
}

// --- issuing a whole order ------------------------------------------------------------

namespace {

// The owners a destination may belong to are those of the region's entry rights for the
// unit's carrier kind, the same rights the unit step holds it to (own hexes, the passage and
// war sets its policy admits, hexes without owner as its policy says), so an order never
// ends in a hex the unit could not enter.
bool mayEnterOwner(World& world, const CUnitList& unit, const UnitType& t, int owner)
{
    if (owner == unit.owner)
        return true;
    Region* own = world.region(unit.owner);
    if (!own)
        return false;
    // Class 1 units skip the rights when their region has flag 0x800 or their type is a missile.
    if (unit.unitClass == 1 && ((regionFlagsOf(*own) & 0x800) || (t.flags & kTypeMissile)))
        return true;
    if (unit.carrierKind >= 3)
        return true;   // no entry restriction for this kind, as in the unit step
    // The set is rebuilt on each call, so the cheap tests come first, and destinationWalk asks
    // here only after the move cost has passed.
    RegionSet rights;
    rebuildEntryRights(*own, unit.carrierKind, rights);
    return rights.has(unsigned(owner));
}

} // namespace

// Walks from the requested hex back towards the unit and returns the first hex it can move on and
// enter, or the unit's own hex when there is none. Each step closes both axes by one: from (13,11)
// to a unit at (10,10) it tries (13,11), (12,10) and (11,10).
uint32_t destinationWalk(World& world, CUnitList& unit, uint32_t start)
{
    const UnitType* t = unitTypeById(world, unit.unitType);
    if (!t)
        return unit.position;
    uint32_t k = start;
    const int ux = packedHexX(unit.position), uy = packedHexY(unit.position);
    const int width = world.header.width;
    const bool wrap = (world.header.flags & kMapWrapsEastWest) != 0;
    // The step limit ends the loop even if the walk never meets the unit's hex.
    for (int guard = 0; k != unit.position && guard < 4 * (world.header.width + world.header.height); ++guard) {
        const Hex* h = onMap(world, k) ? world.hexAt(packedHexX(k), packedHexY(k)) : nullptr;
        if (h) {
            const int cost = hexMoveCost(world, *t, k);
            // For a unit with this state bit the first hex on the map decides alone, by move cost
            // and without regard to its owner.
            if (unit.stateFlags & 0x20u) {
                if (cost != 0)
                    return k;
                return unit.position;
            }
            if (cost != 0 && mayEnterOwner(world, unit, *t, h->owner))
                return k;
        }
        int x = packedHexX(k), y = packedHexY(k);
        if (y != uy) y += y < uy ? 1 : -1;
        if (x != ux) {
            int step = x < ux ? 1 : -1;
            // Takes the shorter way round. At width 100, from column 95 to a unit at column 5, the
            // distance of 90 is at least 50, so the step turns from -1 to +1 and the walk passes
            // 99 and 0.
            if (wrap && std::abs(ux - x) >= width / 2) step = -step;
            x += step;
        }
        if (y < 0 || y >= world.header.height || (!wrap && (x < 0 || x >= width)))
            return unit.position;   // off the map: no hex to walk on
        if (wrap) x = ((x % width) + width) % width;
        k = packHex(x, y);
    }
    return unit.position;
}

namespace {

void giveRoute(World& world, CUnitList& unit, uint32_t destination, bool patrol)
{
    auto path = std::make_unique<HexPath>();
    uint32_t waypoints[kPathWaypoints] = {unit.position, destination};
    initHexPath(*path, waypoints, destination);
    // A patrol that ends where it starts circles; any other runs back and forth between its ends.
    if (patrol)
        path->flags |= path->start == path->goal ? kPathLoop : kPathBackAndForth;
    // The old route is freed once the new one is complete, and the unit then owns the new one.
    freeHexPath(unit.path);
    unit.path = path.release();
}

void loadCheck(World& world, CUnitList& unit, int flag, const UnitType& t, UnitOrder& o)
{
    if (unit.unitClass == 1 || unit.unitClass == 3)
        return;
    // Loading is asked for by type flag, by state bit, for a type without either attack value, or
    // below 99 percent of a full load. With 10 items of 2.0 each, 19.9 passes the limit of 19.8
    // and 19.5 does not.
    const bool needsLoad = (t.flags & 0x20000000u) ||
                           unit.load1 < typeShotLoadPerItem(t) * unit.itemCount * 0.99f ||
                           (typeAttack(t, 0) == 0 && typeAttack(t, 1) == 0) || (unit.stateFlags & 0x40000u);
    if (!needsLoad)
        return;
    o.stateFlags |= 0x10u;
    if (flag == 1)
        unit.stateFlags2 &= ~0x100u;
    countOrderEdit(unit, flag);
}

} // namespace

// Resets the order, then adds the parts the kind's table flags ask for: movement, target, second
// hex, link and meeting at a base. F is changed on the way and written near the end. The setters
// count for themselves, so each written part takes its own counter step.
void issueUnitOrder(World& world, CUnitList& unit, int flag, uint32_t kind, CUnitList* target, uint8_t setting6,
                    uint8_t level, uint32_t hex)
{
    const UnitType* t = unitTypeById(world, unit.unitType);
    resetWholeOrder(world, unit, flag);
    // A kind outside the table gets no flags, though its number is still stored below.
    uint32_t F = kind < uint32_t(kOrderTypeCount) ? gOrderTypes[kind].flags : 0;
    const uint32_t B = kind < uint32_t(kOrderTypeCount) ? gOrderTypes[kind].typeBits : 0;
    const bool hexGiven = hex != 0;
    bool routed = false;
    if ((F & 0x00FF0000u) || (B & 0xFFu)) {
        // A carried unit cannot move by itself, so its carrier receives a plain order of kind 1 to
        // the same hex. The call repeats for a carrier that is itself carried.
        if (unit.carrier) {
            if (unit.carrier->carrierKind == 1) F |= 0x10;
            if (unit.carrier->carrierKind == 2) F |= 0x08;
            if (hexGiven)
                issueUnitOrder(world, *unit.carrier, flag, 1, nullptr, setting6, 0, hex);
        }
        // Without a hex the movement flags are taken out, so the order does not claim a
        // destination it lacks.
        if (!hexGiven)
            F &= ~0x00FF0000u;
        else
            routed = true;
    }
    if (routed && t) {
        uint32_t D = hex;
        if (flag != 1) {
            countOrderEdit(unit, flag);
        } else {
            // The simulated run alone bends the destination to an enterable hex and builds the
            // route. The view shows the requested hex until the simulated order is copied over it.
            D = hex == unit.position ? hex : destinationWalk(world, unit, hex);
            giveRoute(world, unit, D, (F & 0x00100000u) != 0);
            updateMovementValues(world, unit, true);
            countOrderEdit(unit, flag);
        }
        UnitOrder& o = orderCopy(unit, flag);
        if (o.destHex != D) {
            o.destHex = D;
            if (flag == 1)
                updateMovementValues(world, unit, true);
            countOrderEdit(unit, flag);
        }
        loadCheck(world, unit, flag, *t, orderCopy(unit, flag));
    }
    if (F & 0x2FF00u) {
        if (orderCopy(unit, flag).targetHex != hex)
            setOrderWord5(world, unit, flag, hex);
        if (orderCopy(unit, flag).targetUnit != (target ? target->id : 0))
            setOrderWord7(world, unit, flag, target);
    }
    // The flags 0x10 and 0x08 added for a carried unit count here too, so its order keeps the
    // requested hex as second hex even if the table does not ask for it.
    if ((F & 0x04000018u) && hexGiven && orderCopy(unit, flag).secondHex != hex) {
        orderCopy(unit, flag).secondHex = hex;
        countOrderEdit(unit, flag);
    }
    if ((F & 0x00080000u) && target && orderCopy(unit, flag).linkedUnit != target->id)
        setOrderWord8(world, unit, flag, target);
    if ((F & 0x10000000u) && target) {
        if (orderCopy(unit, flag).linkedUnit != target->id)
            setOrderWord8(world, unit, flag, target);
        const UnitType* tt = unitTypeById(world, target->unitType);
        // Both units are sent to the usable base nearest the target. The target's own order is
        // replaced, while this unit gets a route, the movement flag and the load request 0x10.
        if (flag == 1 && tt && (tt->classByte == kMoveClassRocket || target->unitClass >= 2)) {
            // A target without a base is left where it is.
            const uint32_t H = findNearestBase(world, *target, 0xFFFFFFFFu, target->position, false, false);
            if (H != 0 && H != target->position)
                issueUnitOrder(world, *target, flag, 1, nullptr, setting6, 0, H);
            if (H != 0 && H != unit.position && t) {
                // The table flags did not ask for this movement, so the flag is added here, before
                // F is written into the order.
                F |= 0x00040000u;
                const uint32_t R = destinationWalk(world, unit, H);
                giveRoute(world, unit, R, false);
                updateMovementValues(world, unit, true);
                countOrderEdit(unit, flag);
                if (unit.simOrder.destHex != R) {
                    unit.simOrder.destHex = R;
                    updateMovementValues(world, unit, true);
                    countOrderEdit(unit, flag);
                }
                setOrderFlags2(world, unit, flag, 0x10, true);
            }
        }
    }
    // 255 keeps the region's default that the reset has just placed.
    if (setting6 < 255 && ((orderCopy(unit, flag).settings >> 12) & 3) != setting6)
        setOrderSetting(world, unit, flag, 6, setting6);
    UnitOrder& o = orderCopy(unit, flag);
    // ORed, not assigned, so that the movement flags a rocket-class unit kept through the reset
    // remain.
    o.orderFlags |= F;
    o.typeBits |= B;
    if (flag == 1)
        restartSchedule(world, unit);
    countOrderEdit(unit, flag);
    if (orderCopy(unit, flag).level != level)
        setOrderLevel(world, unit, flag, level);
    if (orderCopy(unit, flag).kind != kind)
        setOrderKind(world, unit, flag, kind);
}

// --- the commands ---------------------------------------------------------------------

namespace {

// Command 0x154's route image: every hex on the map (or 0), the waypoint index inside the
// list, no steps (the route finds them again) and only the known flags.
std::unique_ptr<HexPath> routeFromImage(const World& world, const CommandData& data)
{
    // The size is tested before the copy, which reads a fixed sixteen words.
    if (data.size() != kHexPathImageSize)
        return nullptr;
    uint32_t w[16];
    std::memcpy(w, data.data(), sizeof w);
    for (int i = 0; i < 11; ++i)
        if (w[i] != 0 && !onMap(world, w[i]))
            return nullptr;
    // Read as signed, so a word of 0xFFFFFFFF becomes -1 and is refused as an index.
    const int32_t stepIndex = int32_t(w[11]), stepCount = int32_t(w[12]), waypointIndex = int32_t(w[13]);
    if (stepIndex != 0 || stepCount != 0 || waypointIndex < 0 || waypointIndex >= kPathWaypoints || (w[14] & ~0x3Fu))
        return nullptr;
    auto path = std::make_unique<HexPath>();
    path->start = w[0];
    path->goal = w[1];
    std::memcpy(path->waypoints, &w[2], sizeof path->waypoints);
    path->current = w[10];
    path->waypointIndex = waypointIndex;
    path->flags = w[14];
    return path;
}

// Command 0x155's step buffer: 1..2048 steps, each a direction 0..6 with at most the step flag.
bool stepsValid(const CommandData& data)
{
    if (data.empty() || data.size() > size_t(kMaxPathSteps))
        return false;
    // 0x46 passes as direction 6 with the step flag; 0x07 fails on the direction and 0x08 on an
    // unknown bit.
    for (uint8_t b : data)
        if ((b & 7) > 6 || (b & ~0x47u))
            return false;
    return true;
}

} // namespace

void executeUnitOrderCommand(World& world, CUnitList& unit, GameCommand& cmd, CommandData& data, int flag)
{
    // The immediate run (issuing thread) and the simulated run (simulation thread) both write
    // the view copy and the edit counter: each command's writes and counter steps happen whole
    // under the unit lock, a leaf lock, so no step is lost and no copy is torn.
    plat::Lock lock(world.unitLock);
    UnitOrder& o = orderCopy(unit, flag);
    // Cases that call a counting function return; cases that write a field themselves or refuse
    // break to the shared step at the end. Mixing the two would count an edit twice or not at all.
    switch (cmd.type) {
    case 0x150:
        resetWholeOrder(world, unit, flag);
        return;
    case 0x151:
        o.orderFlags |= cmd.a1;
        o.typeBits |= cmd.a2;
        if (flag == 1)
            restartSchedule(world, unit);
        break;
    case 0x152: setOrderFlags2(world, unit, flag, cmd.a1, cmd.a2 != 0); return;
    case 0x153:
        if (!onMap(world, cmd.position)) {
            refuse(cmd, "hex off the map");
            break;
        }
        o.destHex = cmd.position;
        if (flag == 1)
            updateMovementValues(world, unit, true);
        break;
    case 0x154:
        if (flag == 1) {
            // The image is checked in the simulated run alone; the immediate run has no route to
            // build and just counts.
            std::unique_ptr<HexPath> path = routeFromImage(world, data);
            if (!path) {
                refuse(cmd, "malformed route");
                break;
            }
            CommandData().swap(data);
            freeHexPath(unit.path);
            unit.path = path.release();
            updateMovementValues(world, unit, true);
        }
        break;
    case 0x155:
        if (!stepsValid(data)) {
            refuse(cmd, "malformed route steps");
            break;
        }
        setUnitRoute(world, unit, flag, data);
        return;
    case 0x156:
        if (!onMap(world, cmd.position)) {
            refuse(cmd, "hex off the map");
            break;
        }
        setOrderWord5(world, unit, flag, cmd.position);
        return;
    case 0x157: setOrderWord7(world, unit, flag, cmd.a1 ? world.findUnitById(cmd.a1) : nullptr); return;
    case 0x158: setOrderWord8(world, unit, flag, cmd.a1 ? world.findUnitById(cmd.a1) : nullptr); return;
    case 0x159: resetOrderDestination(world, unit, flag, false); return;
    case 0x15A: resetOrderTarget(world, unit, flag); return;
    case 0x15B:
        if (!onMap(world, cmd.position)) {
            refuse(cmd, "hex off the map");
            break;
        }
        o.secondHex = cmd.position;
        break;
    case 0x15C: setOrderFlags1(world, unit, flag, cmd.a1, cmd.a2 != 0); return;
    // Replaces all option flags and forces the top bit, where 0x15C changes selected bits.
    case 0x15D: o.optionFlags = cmd.a1 | 0x80000000u; break;
    case 0x15E:
        if (cmd.a1 > 15) {
            refuse(cmd, "setting index above 15");
            break;
        }
        setOrderSetting(world, unit, flag, cmd.a1, cmd.a2 & 3u);
        return;
    case 0x15F: setOrderLevel(world, unit, flag, uint8_t(cmd.a1)); return;
    // The argument is taken as signed, so 0xFFFFFFFF lowers the level by one.
    case 0x160: adjustOrderLevel(world, unit, flag, int32_t(cmd.a1)); return;
    case 0x161:
        if (cmd.a1 > 255) {
            refuse(cmd, "order kind above 255");
            break;
        }
        setOrderKind(world, unit, flag, cmd.a1);
        return;
    case 0x162: o.settings = cmd.a1; break;
    case 0x164:
        if (cmd.a1 > 255 || !onMap(world, cmd.position)) {
            refuse(cmd, cmd.a1 > 255 ? "order kind above 255" : "hex off the map");
            break;
        }
        issueUnitOrder(world, unit, flag, cmd.a1, cmd.a2 ? world.findUnitById(cmd.a2) : nullptr, cmd.more[0],
                       cmd.more[1], cmd.position);
        // Counted in the simulated run so that one order is not tallied twice.
        if (flag == 1)
            ++runTally().unitOrders;
        return;
    case 0x165: setOrderByte3(world, unit, flag, uint8_t(cmd.a1)); return;
    default:
        return;   // 0x163: no such command
    }
    countOrderEdit(unit, flag);
}

void queueOrderFlagCommands(World& world, CUnitList& unit)
{
    struct Request {
        uint32_t type, bits, set;
    };
    // The order matters: clearing 0x80000000 first gives back its counted request. The next two
    // bits take effect only on a unit with the arriving status, as setOrderFlags2 decides.
    constexpr Request kRequests[] = {{0x152, 0x80000000u, 0}, {0x152, 0x40000000u, 1}, {0x152, 0x20000000u, 1},
                                     {0x111, 0, 0}};
    for (const Request& r : kRequests) {
        GameCommand cmd{};
        initCommandHeader(world, cmd, r.type);
        cmd.a0 = unit.id;
        cmd.a1 = r.bits;
        cmd.a2 = r.set;
        issueCommand(world, cmd, true);
    }
}

