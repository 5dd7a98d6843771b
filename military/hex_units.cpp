// The hexes' unit lists, presence and feature bits, strength, and switching units on and off.
#include "military/hex_units.h"

#include <algorithm>
#include <cmath>

#include "world/unit_record.h"
#include "world/unit_schedule_tables.h"
#include "world/world.h"
#include "military/unit_orders.h"
#include "military/unit_types.h"
#include "world/region.h"

// Keeps, for each hex, a linked list of units sorted by id, and two summaries derived from it: an
// occupancy bit and a count of its owners. Linking and unlinking change the list under hexUnitLock
// and then bring both summaries up to date; when the map of summaries is marked stale they leave
// it alone, and hexOccupancyBits rebuilds it whole from the lists. The rest derives strength and
// hex feature bits from the units' values and edits their orders. Those edits work on one of a
// unit's two order copies, chosen by `simulated`, and close with countOrderEdit.
CUnitList* firstUnitInHex(const World& world, const Hex& hex) { return world.unitFromHandle(hex.units); }

namespace {

using HexOwners = World::HexOwners;

// The hex's place in the world's hex array, or none for a hex outside it.
bool hexIndexOf(const World& world, const Hex& hex, size_t& index)
{
    // The address is tested before the subtraction, since a Hex that is not an element of the
    // array would give a meaningless index.
    if (world.hexes.empty() || &hex < world.hexes.data() || &hex >= world.hexes.data() + world.hexes.size())
        return false;
    index = size_t(&hex - world.hexes.data());
    return true;
}

// The summary has two owner slots. Units of owners 3, 3 and 5 fill them as 3 with count 2 and 5
// with count 1; a unit of owner 8 then finds no slot and sets mixed, after which the slots are no
// longer updated.
void countOwner(HexOwners& s, const CUnitList& unit)
{
    // The placed count stops at 255 and stays there. onlyPlaced holds a handle only for the first
    // placed unit; a second one sets it back to 0.
    if ((unit.stateFlags & kUnitPlaced) && s.placed != UINT8_MAX) {
        s.onlyPlaced = s.placed == 0 ? unit.handle : 0;
        ++s.placed;
    }
    const uint8_t owner = unit.owner;
    if (s.mixed)
        return;
    for (int k = 0; k < 2; ++k)
        if (s.count[k] != 0 && s.owner[k] == owner) {
            // A full counter cannot grow, so the summary falls back to mixed, which readers take
            // as "could be anyone".
            if (s.count[k] == UINT16_MAX)
                s.mixed = 1;
            else
                ++s.count[k];
            return;
        }
    // A slot with count 0 is free whatever owner it still names, so a slot emptied by uncountOwner
    // is used again here.
    for (int k = 0; k < 2; ++k)
        if (s.count[k] == 0) {
            s.owner[k] = owner;
            s.count[k] = 1;
            return;
        }
    s.mixed = 1;
}

// Replays the whole list into a blank summary, which is also how a mixed summary becomes exact
// again. The list must not change during the walk.
void recountOwners(const World& world, const Hex& hex, HexOwners& s)
{
    s = HexOwners{};
    for (const CUnitList* u = firstUnitInHex(world, hex); u; u = u->nextInHex)
        countOwner(s, *u);
}

// The unit has left the hex's list (a hex that had three owners or more is counted afresh
// from its list).
void uncountOwner(const World& world, const Hex& hex, HexOwners& s, const CUnitList& unit)
{
    const uint8_t owner = unit.owner;
    // A count of 255 may stand for more units than that, so it is not lowered; only a recount
    // gives a true number again.
    if ((unit.stateFlags & kUnitPlaced) && s.placed != UINT8_MAX && s.placed != 0) {
        --s.placed;
        s.onlyPlaced = 0;   // which one is left is not known
    }
    if (!s.mixed)
        for (int k = 0; k < 2; ++k)
            if (s.count[k] != 0 && s.owner[k] == owner) {
                --s.count[k];
                return;
            }
    // Reached when the summary is mixed or the owner has no slot. The unit must already be off the
    // list, or this walk would count it again.
    recountOwners(world, hex, s);
}

// The hex's owner summary when it is kept (the hex-list lock held or the simulation thread).
HexOwners* keptOwners(World& world, const Hex& hex)
{
    World::HexOccupancy& map = world.hexOccupancy;
    size_t i = 0;
    // Callers that get none skip their update: a later rebuild reads the lists themselves and
    // picks up the change from there.
    if (!map.valid || !hexIndexOf(world, hex, i) || i >= map.owners.size())
        return nullptr;
    return &map.owners[i];
}

} // namespace

const World::HexOwners& hexOwners(World& world, const Hex& hex)
{
    // Static, so the returned reference stays valid. It is used only when the hex is still not
    // found after the rebuild, that is, when it lies outside the array.
    static const HexOwners kUnknown{{0, 0}, 1, 0, {0, 0}};
    if (const HexOwners* kept = keptOwners(world, hex))
        return *kept;
    hexOccupancyBits(world);
    const HexOwners* s = keptOwners(world, hex);
    return s ? *s : kUnknown;
}

void setUnitOwner(World& world, CUnitList& unit, int owner)
{
    const uint8_t old = unit.owner;
    {
        // The computer players rebuild the owner index under the unit-list lock on their own
        // threads: the new owner and the stale mark go in together, so a rebuild that read the
        // old owner is never left marked current.
        plat::Lock lock(world.unitLock);
        unit.owner = uint8_t(owner);
        if (old != unit.owner)
            world.unitsByOwner.valid = false;
    }
    // A unit on no list is in no summary, and a stale map will be rebuilt from the new owner
    // anyway.
    if (!unit.inHexList || old == unit.owner || !world.hexOccupancy.valid)
        return;
    // The unit lock was released at the end of its block, so this function does not hold both
    // locks at once.
    plat::Lock lock(world.hexUnitLock);
    Hex* hex = unitHex(world, unit);
    HexOwners* s = hex ? keptOwners(world, *hex) : nullptr;
    bool listed = false;
    for (const CUnitList* u = hex ? firstUnitInHex(world, *hex) : nullptr; u && !listed; u = u->nextInHex)
        listed = u == &unit;
    // The hex is recounted instead of being adjusted by one, because unit.owner already holds the
    // new value and uncountOwner would take the unit from the wrong slot.
    if (s && listed)
        recountOwners(world, *hex, *s);
    else
        world.hexOccupancy.valid = false;   // listed on some other hex: count every hex afresh
}

// Works from the position alone. The list that holds the unit may belong to another hex, so
// callers that need the listing have to check it.
Hex* unitHex(World& world, const CUnitList& unit)
{
    return world.hexAt(packedHexX(unit.position), packedHexY(unit.position));
}

const CUnitList* hexBaseFacility(const World& world, const Hex& hex)
{
    const auto isBase = [](const CUnitList& u) {
        return (u.stateFlags & kUnitPlaced) && !(u.stateFlags & (kUnitRemoved | kUnitPending)) && u.unitType != 0 &&
               u.kind == kUnitKindStructure;
    };
    // A hex with no placed unit on its list has no base facility; with one known placed unit,
    // that unit is its base facility or there is none.
    const World::HexOccupancy& map = world.hexOccupancy;
    // The world is const here, so a stale map is not rebuilt; the search then falls through to the
    // list.
    size_t i = 0;
    if (map.valid && hexIndexOf(world, hex, i) && i < map.owners.size()) {
        const HexOwners& s = map.owners[i];
        if (s.placed == 0)
            return nullptr;
        // onlyPlaced can be 0 with one placed unit left: when one of two leaves, the count drops
        // to 1 but the handle of the other is not known. The list walk below then finds it.
        if (s.placed == 1 && s.onlyPlaced != 0)
            if (const CUnitList* only = world.unitFromHandle(s.onlyPlaced))
                return isBase(*only) ? only : nullptr;
    }
    for (const CUnitList* u = firstUnitInHex(world, hex); u; u = u->nextInHex)
        if (isBase(*u))
            return u;
    return nullptr;
}

void linkUnitIntoHex(World& world, CUnitList& unit)
{
    if (Hex* hex = unitHex(world, unit))
        linkUnitIntoHex(world, unit, *hex);
}

void linkUnitIntoHex(World& world, CUnitList& unit, Hex& hex)
{
    // The presence marks are set before the test for being listed, so they are refreshed for a
    // unit already on a list. A pending unit leaves none.
    if (!(unit.stateFlags & kUnitPending)) {
        const UnitType* t = unitTypeById(world, unit.unitType);
        if (t && (t->flags2 & 0x40))
            hex.flags |= 0x40;
        // Unplaced units of class 0 to 3 set bits 1, 2, 4 and 8. Bits are only added here, and
        // unlinkUnitFromHex does not take them away.
        hex.unitBits |= (unit.stateFlags & kUnitPlaced) ? 0x10 : uint8_t(1u << (unit.unitClass & 3));
    }
    if (unit.inHexList)
        return;
    plat::Lock lock(world.hexUnitLock);
    CUnitList* before = nullptr;
    for (CUnitList* u = firstUnitInHex(world, hex); u; u = u->nextInHex) {
        // Already on this list although its flag was clear: inserting it a second time would close
        // the list into a loop.
        if (u == &unit)
            return;
        // Ends as the last unit with a lower id. With 4, 9 and 12 listed and 10 coming in,
        // `before` is 9 and the new unit goes between 9 and 12.
        if (u->id < unit.id)
            before = u;
    }
    if (before) {
        unit.nextInHex = before->nextInHex;
        before->nextInHex = &unit;
    } else {
        // No lower id on the list, or an empty list: the unit becomes the head, and the hex stores
        // its handle.
        unit.nextInHex = firstUnitInHex(world, hex);
        hex.units = unit.handle;
    }
    unit.inHexList = true;
    noteHexOccupancy(world, hex);
    // Counted once, after linking. If the summary is stale the unit is not counted here, and the
    // rebuild meets it on the list.
    if (HexOwners* s = keptOwners(world, hex))
        countOwner(*s, unit);
}

int unlinkUnitFromHex(World& world, Hex& hex, CUnitList& unit)
{
    if (hex.units == 0)
        return 0;
    plat::Lock lock(world.hexUnitLock);
    bool found = false;
    CUnitList* head = firstUnitInHex(world, hex);
    if (head == &unit) {
        hex.units = unit.nextInHex ? unit.nextInHex->handle : 0;
        found = true;
    } else {
        // The links run one way only, so the walk looks for the unit's predecessor to join it to
        // the follower.
        for (CUnitList* u = head; u; u = u->nextInHex)
            if (u->nextInHex == &unit) {
                u->nextInHex = unit.nextInHex;
                found = true;
                break;
            }
    }
    unit.nextInHex = nullptr;
    // A unit not found here keeps its inHexList mark and the summary stays as it was, since it may
    // be listed on another hex.
    if (found) {
        unit.inHexList = false;
        if (HexOwners* s = keptOwners(world, hex))
            uncountOwner(world, hex, *s, unit);
    }
    noteHexOccupancy(world, hex);
    return found ? 1 : 0;
}

void noteHexOccupancy(World& world, const Hex& hex)
{
    World::HexOccupancy& map = world.hexOccupancy;
    if (!map.valid || world.hexes.empty() || &hex < world.hexes.data() || &hex >= world.hexes.data() + world.hexes.size())
        return;
    const size_t i = size_t(&hex - world.hexes.data());
    // Hex 70 has its bit in word 1 (70 >> 6) at place 6 (70 & 63).
    const uint64_t bit = uint64_t(1) << (i & 63);
    // The bit is taken from the list head as it stands now, so this has to run after the head has
    // been changed.
    if (hex.units != 0)
        map.bits[i >> 6] |= bit;
    else
        map.bits[i >> 6] &= ~bit;
}

const std::vector<uint64_t>& hexOccupancyBits(World& world)
{
    World::HexOccupancy& map = world.hexOccupancy;
    // Rounded up to whole words: 100 hexes need (100 + 63) / 64 = 2.
    const size_t words = (world.hexes.size() + 63) / 64;
    // The sizes are compared as well as the mark, so a map built for another number of hexes is
    // not used.
    if (!map.valid || map.bits.size() != words || map.owners.size() != world.hexes.size()) {
        plat::Lock lock(world.hexUnitLock);
        map.bits.assign(words, 0);
        map.owners.assign(world.hexes.size(), HexOwners{});
        for (size_t i = 0; i < world.hexes.size(); ++i)
            if (world.hexes[i].units != 0) {
                map.bits[i >> 6] |= uint64_t(1) << (i & 63);
                recountOwners(world, world.hexes[i], map.owners[i]);
            }
        map.valid = true;
    }
    return map.bits;
}

void recomputeHexFeatureBits(World& world, Hex& hex)
{
    // An empty hex is left with its old bits; leaveHexList clears them itself for that case.
    if (hex.units == 0)
        return;
    uint8_t bits = 0;
    for (const CUnitList* u = firstUnitInHex(world, hex); u; u = u->nextInHex) {
        const UnitType* t = unitTypeById(world, u->unitType);
        // Removed units, units in reserve and units riding on a carrier give the hex no features.
        if (!t || (u->stateFlags & kUnitRemoved) || (u->simOrder.statusBits & kOrderStatusReserve) || u->carrier)
            continue;
        // A placed unit can give only 0x08, and only with both type flags. An unplaced one gives
        // 0x08 only while its order has flag 0x20, so the bits need a recompute when that flag
        // changes.
        if (u->stateFlags & kUnitPlaced) {
            if ((t->flags2 & 0x100) && (t->flags2 & 0x80))
                bits |= 0x08;
        } else if (!(u->stateFlags & 0x100)) {
            if (t->flags & (1u << 27)) bits |= 0x10;
            if ((t->flags & (1u << 25)) && (u->simOrder.orderFlags & 0x20)) bits |= 0x08;
            if (t->flags & (1u << 26)) bits |= 0x20;
        }
    }
    // Only the three feature bits are replaced. Flags 0x4A with new bits 0x10 become 0x42 | 0x10 =
    // 0x52, which keeps the 0x40 set by linkUnitIntoHex.
    if ((hex.flags & 0x38) != bits)
        hex.flags = uint8_t((hex.flags & ~0x38) | bits);
}

void leaveHexList(World& world, CUnitList& unit)
{
    // The hex is found from the position, so call this before the unit is moved. Position 0 means
    // off the map.
    Hex* hex = unit.position ? unitHex(world, unit) : nullptr;
    if (!hex)
        return;
    unlinkUnitFromHex(world, *hex, unit);
    if (hex->units == 0)
        hex->flags &= uint8_t(~0x38u);
    else
        recomputeHexFeatureBits(world, *hex);
}

void recomputeUnitStrength(CUnitList& unit)
{
    // usage1, usage2, usage3: condition, experience, condition2.
    const float root = (unit.experience + 1.0f) * (unit.alertness + 0.8f);
    // With condition 0.8, 10 items, condition2 1.0, experience 0 and alertness 0.2 this is 1.0 *
    // 10 * 1.2 * sqrt(1.0) = 12. The test on root keeps a negative product out of the square root.
    unit.strength = (unit.condition + 0.2f) * unit.itemCount * std::min(unit.condition2 + 0.2f, 1.3f) *
                    (root > 0.0f ? std::sqrt(root) : 0.0f);
    // Wear scales the effective value only: strength 12 at wear 0.5 gives 12 * 0.51 = 6.12, and
    // wear 1 still leaves a hundredth.
    unit.effectiveStrength = unit.wear > 0.0f ? unit.strength * (1.01f - unit.wear) : unit.strength;
    unit.stateFlags2 &= ~0x40000000u;
}

void clearUnitOrder(World& world, CUnitList& unit, bool simulated)
{
    resetWholeOrder(world, unit, simulated ? 1 : 0);
}

// Without `request` this only lifts a few marks from the order. With it the order is cleared and
// the unit goes into reserve to be filled up.
void resetUnitOrder(World& world, CUnitList& unit, bool simulated, bool request)
{
    const int flag = simulated ? 1 : 0;
    if (!request) {
        UnitOrder& o = orderCopy(unit, flag);
        o.stateFlags &= ~((1u << 24) | (1u << 31));
        o.statusBits &= ~kOrderStatusArriving;
        countOrderEdit(unit, flag);
        return;
    }
    clearUnitOrder(world, unit, simulated);
    UnitOrder& o = orderCopy(unit, flag);
    o.stateFlags |= 0x80000000u;
    o.statusBits |= kOrderStatusReserve | kOrderStatusArriving;
    // 4 items of a full 10 at 5 work each leave 30 to do. A unit above its full count gets 0 and
    // not a negative amount.
    if (const UnitType* t = unitTypeById(world, unit.unitType))
        unit.workLeft = typeBuildWorkPerItem(*t) * std::max(unit.fullCount - unit.itemCount, 0.0f);
    countOrderEdit(unit, flag);
}

void setUnitActive(World& world, CUnitList& unit, bool simulated, bool keepOrder, bool off)
{
    const int flag = simulated ? 1 : 0;
    const UnitType* t = unitTypeById(world, unit.unitType);
    // A removed unit or one without a known type counts as off, whatever its order says.
    const bool isOff = (unit.stateFlags & kUnitRemoved) || !t || (orderCopy(unit, flag).statusBits & kOrderStatusReserve);
    Region* region = world.region(unit.owner);
    if (isOff == off || !t) {
        countOrderEdit(unit, flag);
        return;
    }
    // Switching costs the type's manpower for every item, both ways.
    const float cost = float(typeManpowerPerItem(*t)) * std::max(unit.itemCount, 0.0f);
    const bool costsManpower = (t->flags2 & 0x10) && region;
    if (!off) {
        // Too few items to be active: the unit is sent to be filled up instead. resetUnitOrder
        // counts the edit itself, so there is no second count here.
        if (unit.itemCount < 1.0f && !keepOrder) {
            resetUnitOrder(world, unit, simulated, true);
            return;
        }
        if (costsManpower) {
            if (!simulated) {
                // Outside the simulation the cost is only booked as pending. With 100 in reserve
                // and 40 pending, a cost of 50 passes (60 > 50) and raises pending to 90; a second
                // 50 is refused.
                if (!(region->popminreserve - region->pendingReserveCost > cost)) {
                    countOrderEdit(unit, flag);
                    return;
                }
                region->pendingReserveCost += cost;
            } else {
                const bool paid = region->popminreserve > cost;
                if (paid) {
                    region->popminreserve -= cost;
                    region->poptotalarmy += cost;
                }
                // The booking is released whether or not the simulation could pay, so a refused
                // switch does not keep manpower tied up.
                region->pendingReserveCost = std::max(region->pendingReserveCost - cost, 0.0f);
                unit.viewOrder.statusBits = (unit.viewOrder.statusBits & ~1u) | (unit.simOrder.statusBits & 1u);
                if (!paid) {
                    countOrderEdit(unit, flag);
                    return;
                }
            }
        }
        UnitOrder& o = orderCopy(unit, flag);
        o.stateFlags &= ~((1u << 24) | (1u << 29) | (1u << 31));
        o.statusBits &= ~(kOrderStatusReserve | kOrderStatusArriving);
        if (simulated) {
            unit.stateFlags &= ~0x2000000u;
            setUnitCountdown(unit, 0);
            recomputeUnitStrength(unit);
        }
    } else {
        // Types with this flag cannot be switched off.
        if (t->flags2 & 0x40) {
            countOrderEdit(unit, flag);
            return;
        }
        // The mirror of switching on. With reserve 100, pending 30 and cost 20, the first pass
        // lowers pending to 10, and the simulation then makes it reserve 120 and pending 30: 90 is
        // free after either.
        if (costsManpower) {
            if (simulated) {
                region->popminreserve += cost;
                region->poptotalarmy -= cost;
                region->pendingReserveCost += cost;
            } else {
                region->pendingReserveCost = std::max(region->pendingReserveCost - cost, 0.0f);
            }
        }
        clearUnitOrder(world, unit, simulated);
        // Set after the clear, so that the clear cannot drop it, and before the feature bits are
        // recomputed, because that skips units in reserve.
        orderCopy(unit, flag).statusBits |= kOrderStatusReserve;
        if (simulated) {
            unit.wear = 0.0f;
            if (Hex* hex = unitHex(world, unit))
                recomputeHexFeatureBits(world, *hex);
            recomputeUnitStrength(unit);
        }
    }
    countOrderEdit(unit, flag);
}

void resetOrderFlags2(World& world, CUnitList& unit, bool simulated, bool set, bool flagArg)
{
    const int flag = simulated ? 1 : 0;
    // Taking the marks off does not touch the reserve bit, so the unit is not switched on by this.
    if (!set) {
        orderCopy(unit, flag).stateFlags &= ~((1u << 25) | (1u << 29));
    } else {
        clearUnitOrder(world, unit, simulated);
        UnitOrder& o = orderCopy(unit, flag);
        o.stateFlags |= 1u << 29;
        o.stateFlags = flagArg ? (o.stateFlags | (1u << 25)) : (o.stateFlags & ~(1u << 25));
        o.statusBits = (o.statusBits | kOrderStatusReserve) & ~kOrderStatusArriving;
        if (simulated)
            if (Hex* hex = unitHex(world, unit))
                recomputeHexFeatureBits(world, *hex);
    }
    countOrderEdit(unit, flag);
}

void setOrderHoldFlag(World&, CUnitList& unit, bool simulated, bool set)
{
    const int flag = simulated ? 1 : 0;
    UnitOrder& o = orderCopy(unit, flag);
    o.stateFlags = set ? (o.stateFlags | (1u << 30)) : (o.stateFlags & ~(1u << 30));
    countOrderEdit(unit, flag);
}

void setUnitCount(World& world, CUnitList& unit, float count)
{
    const UnitType* t = unitTypeById(world, unit.unitType);
    const float work = t ? typeBuildWorkPerItem(*t) : 0.0f;
    unit.itemCount = count;
    // Both order copies get the same arriving bit, so they agree on whether items are still due.
    if (count < unit.fullCount) {
        unit.simOrder.statusBits |= kOrderStatusArriving;
        unit.viewOrder.statusBits |= kOrderStatusArriving;
        unit.workLeft = (unit.fullCount - count) * work;
    } else {
        unit.simOrder.statusBits &= ~kOrderStatusArriving;
        unit.viewOrder.statusBits &= ~kOrderStatusArriving;
        unit.workLeft = 0.0f;
    }
    recomputeUnitStrength(unit);
}

void setUnitFullCount(World& world, CUnitList& unit, float full)
{
    const UnitType* t = unitTypeById(world, unit.unitType);
    unit.fullCount = full;
    // An equal count is full. Strength does not use fullCount, so it is not recomputed here.
    if (!(full > unit.itemCount)) {
        unit.simOrder.statusBits &= ~kOrderStatusArriving;
        unit.viewOrder.statusBits &= ~kOrderStatusArriving;
        unit.workLeft = 0.0f;
    } else {
        unit.simOrder.statusBits |= kOrderStatusArriving;
        unit.viewOrder.statusBits |= kOrderStatusArriving;
        unit.workLeft = (full - unit.itemCount) * (t ? typeBuildWorkPerItem(*t) : 0.0f);
    }
}
