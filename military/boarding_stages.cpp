// The two boarding stages of a free unit's minute: the cargo stage, in which a unit with
// hangar room takes on one waiting stock item of its region's reserve, and the boarding stage,
// in which a unit that asked for transport gets aboard its chosen transport or goes to it.
#include "military/embark.h"
#include "military/spotting.h"
#include "military/unit_routes.h"
#include "military/unit_schedule.h"
#include "military/unit_stages.h"
#include "military/unit_types.h"
#include "world/hex.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {
constexpr uint32_t kCargoPassAgain = 0x8000000;   // unit flag: run another cargo pass next step
constexpr uint32_t kUnchanged = 0x2000000;
constexpr uint32_t kTransportRequested = 0x10000000;

// The kinds of stock item the unit's order selects (0: any that asked for transport).
bool selectionMask(uint8_t targetClassMask, uint8_t& mask)
{
    mask = 0;
    if (!(targetClassMask & 0x80))
        return true;
    if (targetClassMask & 0x01) mask |= 0x0A;
    if (targetClassMask & 0x04) mask |= 0x09;
    if (targetClassMask & 0x10) mask |= 0x04;
    if (targetClassMask & 0x20) mask |= 0x20;
    return (targetClassMask & 0x3F) != 0;
}

// The first stock item of the owner's reserve that may board the unit.
CUnitList* findWaitingItem(World& world, const CUnitList& host, const UnitType& hostType, uint8_t mask, int room)
{
    const uint8_t kindBit = (host.stateFlags & kUnitPlaced) ? 0x10 : uint8_t(1u << (typeClassGroup(hostType) & 7));
    UnitScheduleArray& array = scheduleTable(world, ScheduleTableKind::Reserve).arrays[host.owner][5];
    const uint32_t count = array.count();
    for (uint32_t i = 1; i < count; ++i) {
        CUnitList* e = world.unitFromHandle(array.entries[i].unit);
        if (!e || (e->stateFlags & (kUnitRemoved | kUnitPending | kUnitPlaced)) || e->unitType == 0 ||
            !(e->simOrder.statusBits & kOrderStatusReserve) || e->owner != host.owner ||
            !(e->stateFlags & kUnitTypeFlag800))
            continue;
        const UnitOrder& o = e->simOrder;
        if ((mask == 0 && !(o.orderFlags & kTransportRequested)) || e->itemCount < 1.0f)
            continue;
        const UnitType* et = unitTypeById(world, e->unitType);
        if (!et || !(typeBasingMask(*et) & kindBit) || int(typeHangarSizePerItem(*et)) > room)
            continue;
        if (mask != 0 && !(typeDerivedBits(*et) & mask) && o.linkedUnit != host.id)
            continue;
        if (o.linkedUnit != host.id && o.linkedUnit != 0)
            continue;
        return e;
    }
    return nullptr;
}
} // namespace

StageResult cargoStage(UnitStepFrame& f)
{
    World& world = f.world;
    CUnitList& u = f.unit;
    if (!(u.stateFlags & kCargoPassAgain) && u.timerArrival != 0)
        return StageResult::Continue;
    u.stateFlags &= ~kCargoPassAgain;
    const UnitType* t = f.type;
    if (!t || typeHangarSlotsPerItem(*t) == 0 || !f.hex)
        return StageResult::Continue;
    if (!mayEnterHexOf(world, u, *f.hex))
        return StageResult::Continue;
    if (!(f.hex->supplyLevel >= 2 || (f.listStepRan && f.hex->owner != 0)))
        return StageResult::Continue;
    if (u.carrierKind == 1 && !unitAloft(world, u))
        return StageResult::Continue;
    if (!(hangarCapacityOf(world, u) > hangarLoadOf(world, u)))
        return StageResult::Continue;
    uint8_t mask = 0;
    if (!selectionMask(u.simOrder.targetClassMask, mask))
        return StageResult::Continue;
    if ((u.simOrder.optionFlags & 0x10000) && mask == 0)
        return StageResult::Continue;
    const int room = hangarRoomOf(world, u);
    if (room < 1)
        return StageResult::Continue;
    CUnitList* item = findWaitingItem(world, u, *t, mask, room);
    if (!item)
        return StageResult::Continue;
    if (item->simOrder.level == 0)
        item->simOrder.level = 1;
    embarkUnit(world, *item, item == &u ? nullptr : &u);
    u.stateFlags |= kCargoPassAgain;
    u.stateFlags &= ~kUnchanged;
    return StageResult::Continue;
}

StageResult boardingStage(UnitStepFrame& f)
{
    CUnitList& u = f.unit;
    if (!(u.simOrder.orderFlags & kTransportRequested))
        return StageResult::Continue;
    embarkUnit(f.world, u, nullptr);   // the transport the order names
    return u.carrier ? StageResult::Abandon : StageResult::Continue;
}
