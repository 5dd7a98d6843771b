// Filing units in the schedule tables, the rebuild at game start and the derived movement
// values of a unit.
#include "military/unit_schedule.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "world/unit_record.h"
#include "world/units_by_owner.h"
#include "world/world.h"
#include "military/unit_types.h"
#include "platform/floatmode.h"

// Sorts units into per-region, per-category schedule arrays and derives their speed and reach from
// type and order. State flags and order status bits decide both the table and the category, so
// they must be settled before fileUnit runs. The rebuild empties tables, walks the world's unit
// list, computes movement values for units bound for the active table and restores saved step
// counts. The movement part reads the type, the map scale and the owner's effects, and writes its
// results back into the unit.
UnitScheduleTable& scheduleTable(World& world, ScheduleTableKind kind)
{
    switch (kind) {
    case ScheduleTableKind::Reserve: return world.reserveSchedules;
    case ScheduleTableKind::Arriving: return world.arrivingSchedules;
    default: return world.activeSchedules;
    }
}

// Facilities are tested first, so their reserve bit has no say here. The mask keeps ordinary
// classes in 0 to 3, clear of the special values 4 and 5.
int scheduleCategoryOf(const World& world, const CUnitList& unit)
{
    if (unit.stateFlags & kUnitPlaced) {
        const UnitType* type = unitTypeById(world, unit.unitType);
        return (type && (type->flags2 & kType2Special)) ? 5 : 4;
    }
    if ((unit.stateFlags & kUnitTypeFlag800) && (unit.simOrder.statusBits & kOrderStatusReserve))
        return 5;
    return unit.unitClass & 3;
}

ScheduleTableKind scheduleTableOf(const CUnitList& unit)
{
    // The arriving bit counts only together with the reserve bit; a facility stays in the active
    // table whatever its status bits say.
    if ((unit.simOrder.statusBits & kOrderStatusReserve) && !(unit.stateFlags & kUnitPlaced))
        return (unit.simOrder.statusBits & kOrderStatusArriving) ? ScheduleTableKind::Arriving
                                                                 : ScheduleTableKind::Reserve;
    return ScheduleTableKind::Active;
}

UnitScheduleEntry* fileUnit(World& world, ScheduleTableKind table, CUnitList& unit, int region)
{
    // Region 0 is a valid row, so only a negative argument falls back to the owner. A unit without
    // a handle, or a row past the table, is not filed and the caller gets null.
    const int row = region >= 0 ? region : unit.owner;
    if (row >= kScheduleRegions || unit.handle == 0)
        return nullptr;
    UnitScheduleArray& array = scheduleTable(world, table).arrays[row][scheduleCategoryOf(world, unit)];
    return appendScheduleEntry(world, array, unit);
}

void clearUnitSchedules(World& world)
{
    // Rows above the highest region index are left as they are; the clamp keeps the walk inside
    // the table.
    const int highest = int(std::min<uint32_t>(world.state.highestRegionIndex, kScheduleRegions - 1));
    clearScheduleTable(world, world.activeSchedules, highest);
    clearScheduleTable(world, world.reserveSchedules, highest);
}

int32_t rebuildUnitSchedules(World& world)
{
    clearUnitSchedules(world);
    int32_t filed = 0;
    for (CLListItem* item = world.units.first; item; item = item->next) {
        CUnitList& unit = *static_cast<CUnitList*>(item);
        if ((unit.stateFlags & (kUnitRemoved | kUnitPending)) || unit.unitType == 0)
            continue;
        const ScheduleTableKind table = scheduleTableOf(unit);
        if (table == ScheduleTableKind::Active)
            updateMovementValues(world, unit, false);
        UnitScheduleEntry* entry = fileUnit(world, table, unit);
        if (!entry)
            continue;
        ++filed;
        // A unit read from a saved game goes on at the step it had reached there.
        uint8_t* slot = unit.rest + unit_image::kScheduleEntry;
        // Byte 3 equal to 1 marks saved progress: bytes 0 and 1 hold the countdown, byte 2 the
        // second count. The entry's index is its offset in the array fileUnit has just put it in.
        if (slot[3] == 1) {
            uint16_t countdown;
            std::memcpy(&countdown, slot, sizeof countdown);
            setScheduleCounts(*unit.scheduleArray, uint32_t(entry - unit.scheduleArray->entries.get()), countdown,
                              slot[2]);
        }
        // Wiped once used, so that a later rebuild does not set the unit back to the saved step.
        std::memset(slot, 0, 4);
    }
    return filed;
}

float worldRangeScale(const World& world)
{
    // The weapon range multiplier the session sets at game start (sqrt(hex size x 0.1)).
    return world.state.spotCurveA;
}

void updateRegionUnits(World& world, const CUnitList& unit)
{
    // Each unit's values depend on it alone, so the owner's units are taken from the owner index.
    const uint8_t owner = unit.owner;
    for (CUnitList* u : unitsOwnedBy(world, owner))
        if (u->owner == owner && !u->carrier && !(u->stateFlags & (kUnitRemoved | kUnitPending)) && u->unitType != 0)
            updateMovementValues(world, *u, false);
}

void updateMovementValues(World& world, CUnitList& unit, bool fromSetting)
{
    const UnitType* t = unitTypeById(world, unit.unitType);
    if (!t)
        return;
    const uint16_t speed = typeSpeed(*t);
    if (speed == 0) {
        unit.moveRate = 0.0f;
        unit.speedFactor = 0.0f;
        return;
    }
    UnitOrder& order = unit.simOrder;
    // Setting value 2 gives (2 + 1) * 50 = 150 percent; the largest, 200, still fits the byte.
    if (fromSetting)
        order.speedPercent = uint8_t(((order.settings & 3) + 1) * 50);
    else if (order.speedPercent == 0)
        order.speedPercent = 100;
    // The speed is the simulation's to fill in: with no edit in flight the view copy shows
    // it at once, not only when the unit's next step or the day matches the copies.
    if (unit.editsInFlight == 0)
        unit.viewOrder.speedPercent = order.speedPercent;
    float p = float(order.speedPercent) * 0.01f;
    if (t->classByte == kMoveClassRocket && (unit.stateFlags & 0x80000))
        p = std::min(p, 0.5f);
    // Damps high speeds for rockets and class group 1. Up to speed 1000 k is 1; at 4000, a is
    // 48000 and k is 0.5, so four times the speed moves only twice as fast.
    const float a = float(speed) * 12.0f;
    const float k = a <= 12000.0f ? 1.0f : std::sqrt(12000.0f / a);
    const float D = float(world.header.mapScale > 0 ? world.header.mapScale : 1);
    const float m = (a / D) * 0.015277778f;
    const float G = world.header.mapScaleRoot;
    if (t->classByte == kMoveClassRocket)
        unit.moveRate = G * m * k * p * 0.25f;
    else if (typeClassGroup(*t) == 1)
        unit.moveRate = G * m * k * p * 0.5f;
    else
        unit.moveRate = G * m * p;
    // Dividing m back out removes the type's base speed and the map scale divisor, leaving the
    // scale root, the speed percent and any rocket or group 1 factors.
    unit.moveRatePerHex = m != 0.0f ? unit.moveRate / m : 0.0f;
    // A slow setting does not go below 1 here: 50 percent gives 1, 200 percent gives 2, or 3 with
    // the flag below. As this factor divides moveMinutes, going faster shortens the reach.
    unit.speedFactor = std::max(p, 1.0f);
    const bool missileType = (t->flags & kTypeMissile) != 0;
    if ((unit.stateFlags & 0x80000) && !missileType)
        unit.speedFactor *= 1.5f;

    const bool missileUnit = (unit.stateFlags & kUnitTypeFlag800) != 0;
    if (unit.itemCount == 0.0f && !missileUnit) {
        unit.moveMinutes = 0;
    } else if (typeMoveBase(*t) == 0.0f) {
        // The larger map side stands for no limit.
        unit.moveMinutes = std::max(world.header.width, world.header.height);
    } else {
        const float f = unit.speedFactor > 0.0f ? unit.speedFactor : 1.0f;
        // A missile unit is reckoned per single item, hence N of 1 and no need for a positive item
        // count; other units spread their actual loads over all their items.
        const float L = missileUnit ? typeLoad0PerItem(*t) : unit.load2 * 8.0f + unit.load0;
        const float N = missileUnit ? 1.0f : unit.itemCount;
        float V = typeMoveBase(*t);
        if (missileType) {
            if (typeRange(*t) < 1000.0f && !(world.setup.head.ruleFlags & kRuleNoMissileRangeMult)) {
                // The divisor slides from R at range 0 to 1 at range 1000. With R = 2 and range
                // 500 it is 1.5, so V drops by a third and the result before the 0.9 grows by
                // half.
                const float R = worldRangeScale(world);
                V = V / (R - (R - 1.0f) * typeRange(*t) * 0.001f);
            }
        } else if (typeClassGroup(*t) == 0) {
            V = V * world.effects[unit.owner][13];
        }
        // A zero use factor or divisor leaves the range unlimited rather than undefined.
        const float minutes = (L / (V * N)) * ((float(speed) / D) / f) + 0.9f;
        unit.moveMinutes = std::isfinite(minutes) ? plat::floatToInt(minutes)
                                                  : std::max(world.header.width, world.header.height);
    }
}
