// Production: units under construction made by the production commands, filed in the
// schedule tables, made at once during play, found in the tables and dismantled.
// The world's unit list is searched and changed under the unit-list lock.
#include "nation/production_queue.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "world/hex.h"
#include "world/unit_record.h"
#include "world/unit_types.h"
#include "world/world.h"
#include "military/facilities.h"
#include "military/unit_orders.h"
#include "military/unit_operations.h"
#include "military/unit_schedule.h"
#include "military/unit_types.h"
#include "nation/news.h"
#include "world/region.h"
#include "nation/technology_tree.h"
#include "platform/threads.h"
#include "world/game_options.h"
#include "world/run_tally.h"

namespace {

// Unit type flag bits.
constexpr uint32_t kTypeStructure = 0x1;          // first flag word
constexpr uint32_t kTypeStockItem = 0x2;          // first flag word
constexpr uint32_t kTypeSpecialState = 0x1;       // second flag word
// Unit state bits.
constexpr uint32_t kUnitStructure = 0x2000;
constexpr uint32_t kUnitStockItem = 0x800;
constexpr uint32_t kUnitSpecialState = 0x1000;
// Order bits: the placement bits are the order's status bits (in reserve, and arriving
// while under construction).
constexpr uint32_t kPlacementPlaced = kOrderStatusReserve;
constexpr uint32_t kPlacementBuilding = kOrderStatusArriving;
constexpr uint32_t kOrderStateCountedPlace = 0x80000000;
constexpr uint32_t kOrderStateMode2 = 0x08000000;
constexpr uint32_t kOrderStateMode1 = 0x04000000;
constexpr uint32_t kOrderOptionsMode4 = 0x2000;
constexpr uint32_t kCostFreeOption = 0x10;        // fourth option flag word
constexpr int kClassWithFullMaterial = 8;         // a class group 2 category that pays full material
constexpr uint8_t kGroupHalfMaterial = 3;         // class groups that pay half the first material
constexpr uint8_t kGroupHalfMaterialUnlessFull = 2;

const UnitType* typeOf(const World& world, int unitType)
{
    if (unitType <= 0 || size_t(unitType) >= world.unitTypes.size())
        return nullptr;
    const UnitType* type = &world.unitTypes[size_t(unitType)];
    return type->name != 0 ? type : nullptr;
}

// The build cost of c items of a type: work per item times c, dearer per item for fewer
// items than the class strength S. c = 0 stands for S items.
float fullCost(World& world, const UnitType& type, int unitType, float buildValue)
{
    const float strength = designClassStrength(world, unitType);
    const float c = buildValue != 0.0f ? buildValue : strength;
    if (c <= 0.0f)
        return 0.0f;
    return type.col23 * c * (c < strength ? std::sqrt(strength / c) : 1.0f);
}

void recomputeStrength(CUnitList& unit, float buildValue)
{
    const float strength = (unit.condition + 0.2f) * std::min(unit.condition2 + 0.2f, 1.3f) * buildValue *
                           std::sqrt((unit.experience + 1.0f) * 0.8f);
    unit.strength = strength;
    unit.effectiveStrength = unit.wear > 0.0f ? strength * (1.01f - unit.wear) : strength;
}

CUnitList* findUnit(World& world, uint32_t id)
{
    plat::Lock lock(world.unitLock);
    return world.findUnitById(id);
}

} // namespace

// A new unit under construction, pending until its simulated run, in the world's list.
CUnitList* createUnitInProduction(World& world, Region& region, uint32_t id, int unitType, float buildValue,
                                  uint32_t flags, uint32_t position)
{
    const UnitType* found = typeOf(world, unitType);
    // A build value from a peer that is not a finite count makes nothing.
    if (!found || !std::isfinite(buildValue) || buildValue < 0.0f)
        return nullptr;
    const UnitType& type = *found;
    auto made = std::make_unique<CUnitList>();
    CUnitList& unit = *made;
    unit.id = id;
    unit.unitType = int16_t(unitType);
    unit.unitClass = typeClassGroup(type);
    unit.category = type.unitCategory;
    unit.carrierKind = unit.unitClass == 3 ? 2 : (type.unitCategory == kClassWithFullMaterial ? 3 : unit.unitClass);
    unit.owner = region.index;
    unit.position = position;
    if (type.flags & kTypeStructure)
        unit.stateFlags |= kUnitStructure;
    if (type.flags & kTypeStockItem)
        unit.stateFlags |= kUnitStockItem;
    if (type.flags2 & kTypeSpecialState)
        unit.stateFlags |= kUnitSpecialState;
    if (!(type.flags & (kTypeStructure | kTypeStockItem))) {
        // The number it will likely take; the region counts it when the unit comes into
        // being (numberNewUnit), on every machine at the same minute: a unit made at issue
        // exists on the issuing machine alone until its command runs.
        if (type.classByte < kUnitClassSlots)
            unit.serial = uint16_t(region.unitClassSerial[type.classByte] + 1);
        unit.simOrder.optionFlags = region.simulated.unitSettings[0];
        unit.simOrder.settings = region.simulated.unitSettings[1];
    }
    if (type.flags & kTypeStructure) {
        unit.kind = kUnitKindStructure;
        std::fill(std::begin(unit.scheduleWords), std::end(unit.scheduleWords), 0xFFFFFFFFu);
    }

    unit.buildValue = unit.commandBuildValue = buildValue;
    // The unit's size: the items it is built with (a build value of 0 stands for the class
    // strength), which the daily construction works on.
    unit.itemCount = unit.fullCount = buildValue != 0.0f ? buildValue : designClassStrength(world, unitType);
    unit.cost = (newsOptions().flags3 & kCostFreeOption) ? 1.0f : fullCost(world, type, unitType, buildValue);
    unit.simOrder.statusBits |= kPlacementPlaced | kPlacementBuilding;

    if (flags & 0x2)
        unit.simOrder.stateFlags |= kOrderStateMode2;
    if (flags & 0x1)
        unit.simOrder.stateFlags |= kOrderStateMode1;
    if (flags & 0x4)
        unit.simOrder.optionFlags |= kOrderOptionsMode4;
    unit.viewOrder = unit.simOrder;
    if (type.flags & kTypeStockItem) {
        unit.condition = unit.condition2 = 1.0f;
        // The carried units' share of the second figure is the unit code's to add.
        unit.load0 = typeLoad0PerItem(type) * buildValue;
        unit.load1 = typeLoad1PerItem(type) * buildValue;
    } else {
        unit.condition = unit.condition2 = 0.8f;
    }
    recomputeStrength(unit, buildValue);

    unit.stateFlags |= kUnitPending;
    CUnitList* stored = world.storeUnit(std::move(made));
    if (!stored) return nullptr;
    insertProductionSorted(world, stored);
    return stored;
}

namespace {

// The simulated run of both production commands: the unit is confirmed and filed as
// arriving. Returns the unit, none when the id names none.
CUnitList* confirmUnit(World& world, uint32_t id)
{
    CUnitList* unit = findUnit(world, id);
    if (!unit || (unit->stateFlags & kUnitRemoved))
        return nullptr;
    if (unit->stateFlags & kUnitPending)
        numberNewUnit(world, *unit);
    unit->stateFlags &= ~kUnitPending;
    fileUnit(world, ScheduleTableKind::Arriving, *unit);
    return unit;
}

// The 0x113 path: the order edit of the immediate run is done.
void finishOrderEdit(CUnitList& unit)
{
    if (unit.editsInFlight > 0)
        --unit.editsInFlight;
    if (unit.editsInFlight == 0)
        unit.viewOrder = unit.simOrder;
}

void lowerCount(uint16_t& count)
{
    if (count > 0)
        --count;
}

} // namespace

void numberNewUnit(World& world, CUnitList& unit)
{
    const UnitType* type = typeOf(world, unit.unitType);
    Region* region = world.region(unit.owner);
    if (type && region && !(type->flags & (kTypeStructure | kTypeStockItem)) && type->classByte < kUnitClassSlots)
        unit.serial = ++region->unitClassSerial[type->classByte];
}

void insertProductionSorted(World& world, CUnitList* unit)
{
    plat::Lock lock(world.unitLock);
    CLListItem::addsorted(world.units, unit);
}

void createUnitInProduction(World& world, Region& region, const GameCommand& command)
{
    createUnitInProduction(world, region, command.id, int(command.a0), commandFloat(command.a1), command.a2,
                           command.position);
}

void scheduleUnitCommand(World& world, Region& region, const GameCommand& command)
{
    CUnitList* unit = confirmUnit(world, command.id);
    if (!unit)
        return;
    const UnitType* type = typeOf(world, unit->unitType);
    if (type && !(type->flags & (kTypeStructure | kTypeStockItem)))
        ++region.builtUnits;
}

void produceUnitWrapper(World& world, Region& region, const GameCommand& command)
{
    if (CUnitList* unit = createUnitInProduction(world, region, command.id, int(command.a0), float(command.a1),
                                                 command.a2, 0))
        ++unit->editsInFlight;
}

void scheduleUnit(World& world, Region&, const GameCommand& command)
{
    if (CUnitList* unit = confirmUnit(world, command.id)) {
        finishOrderEdit(*unit);
        if (const UnitType* type = typeOf(world, unit->unitType); type && (type->flags & kTypeStockItem))
            ++runTally().missilesBought;
    }
}

CUnitList* createUnitNow(World& world, Region& region, int unitType, float buildValue, uint32_t flags, bool placeNow)
{
    if (!typeOf(world, unitType))
        return nullptr;
    const uint32_t id = nextCommandId(region);
    CUnitList* unit = createUnitInProduction(world, region, id, unitType, buildValue, flags, 0);
    if (!unit)
        return nullptr;
    ++unit->editsInFlight;
    confirmUnit(world, id);
    finishOrderEdit(*unit);
    unit->simOrder.statusBits &= ~kPlacementBuilding;
    unit->viewOrder.statusBits &= ~kPlacementBuilding;
    unit->cost = 0.0f;
    switchUnitReserve(world, *unit, 0);
    switchUnitReserve(world, *unit, 1);
    updateMovementValues(world, *unit, false);
    recomputeStrength(*unit, buildValue);
    if (placeNow) {
        unit->simOrder.statusBits |= kPlacementPlaced;
        unit->viewOrder.statusBits |= kPlacementPlaced;
        fileUnit(world, ScheduleTableKind::Reserve, *unit);
    }
    return unit;
}

CUnitList* findScheduleEntry(World& world, int region, int unitType, uint32_t flags, int choice)
{
    if (region < 0 || region >= kScheduleRegions)
        return nullptr;
    const uint32_t modes = ((flags & 0x1) ? kOrderStateMode1 : 0) | ((flags & 0x2) ? kOrderStateMode2 : 0);
    const bool mode4 = (flags & 0x4) != 0;
    UnitScheduleArray& array = choice == 1 ? world.activeSchedules.arrays[region][1]
                                           : world.reserveSchedules.arrays[region][5];
    plat::Lock lock(world.unitLock);
    for (uint32_t i = 1; i < array.count(); ++i) {
        CUnitList* unit = world.unitFromHandle(array.entries[i].unit);
        if (!unit || (unit->stateFlags & (kUnitRemoved | kUnitPending)) || unit->unitType != unitType ||
            unit->owner != region || unit->simOrder.linkedUnit != 0)
            continue;
        if (choice == 0 && !(unit->simOrder.statusBits & kPlacementPlaced))
            continue;
        if ((unit->simOrder.stateFlags & (kOrderStateMode1 | kOrderStateMode2)) != modes ||
            ((unit->simOrder.optionFlags & kOrderOptionsMode4) != 0) != mode4)
            continue;
        return unit;
    }
    return nullptr;
}

void unitOrderCommand(World& world, uint32_t unitId, Region& region, uint32_t refundRegion)
{
    CUnitList* found = findUnit(world, unitId);
    if (!found)
        return;
    CUnitList& unit = *found;
    const UnitType* type = typeOf(world, unit.unitType);
    if ((unit.stateFlags & (kUnitRemoved | kUnitPending)) ||
        (type && !(unit.simOrder.statusBits & kPlacementPlaced)))
        return;
    Region* refund = world.region(int(refundRegion));
    if (!refund)
        refund = &region;

    // 1. Supplies go back to the stocks.
    if (!(unit.stateFlags & kUnitStockItem)) {
        refund->products[3].stock += unit.load0;
        refund->products[10].stock += unit.load1 + unit.load2;
    }
    unit.load0 = unit.load1 = unit.load2 = 0.0f;

    // 2. Materials: nothing for a unit not yet paid for, 90 % for a finished one, the paid
    // share for one under construction.
    if (type) {
        const float full = fullCost(world, *type, unit.unitType, unit.buildValue);
        const float left = unit.cost;
        const float price = unit.buildValue != 0.0f ? unit.buildValue : designClassStrength(world, unit.unitType);
        const auto share = [price](float material) { return material != 0.0f ? price * material + 0.09f : 0.0f; };
        float m1 = share(type->col26);
        if (unit.unitClass == kGroupHalfMaterial ||
            (unit.unitClass == kGroupHalfMaterialUnlessFull && unit.category != kClassWithFullMaterial))
            m1 *= 0.5f;
        const float m2 = share(type->col24);
        const float m3 = share(type->col25);
        float part = 0.0f;
        if (full <= left) {
            if (!(type->flags & kTypeStockItem))
                lowerCount(refund->builtUnits);
        } else if (!(unit.simOrder.statusBits & kPlacementBuilding)) {
            part = 0.9f;
            if (unit.unitClass < kUnitCategorySlots)
                lowerCount(refund->unitsPerCategory[unit.unitClass]);
        } else {
            part = (full - left) / full;
            if (!(unit.stateFlags & kUnitStockItem))
                lowerCount(refund->builtUnits);
        }
        refund->products[10].stock += m1 * part;
        refund->products[9].stock += m2 * part;
        refund->products[6].stock += m3 * part;
    }

    // 3. A counted place is given back.
    if (unit.simOrder.stateFlags & kOrderStateCountedPlace) {
        if (!(unit.stateFlags & kUnitStockItem)) {
            if (Hex* hex = world.hexAt(packedHexX(unit.position), packedHexY(unit.position)))
                adjustHexBaseCounter(world, *hex, unit.carrierKind, -1);
            lowerCount(refund->builtUnits);
        } else {
            lowerCount(refund->armyCounters[1]);
        }
    }

    // 4. The unit leaves play.
    unfileUnit(unit);
    unit.cost = 0.0f;
    unit.stateFlags |= kUnitRemoved;
    unit.carrier = nullptr;
    unit.nextCarried = nullptr;
    unit.base = nullptr;
    freeUnitPath(unit.path);
    freeUnitPath(unit.path2);
    unit.actionTimers[0] = unit.actionTimers[1] = 0;
    unit.actionValue = 0;
    unit.simOrder = UnitOrder{};
    finishOrderEdit(unit);
}
