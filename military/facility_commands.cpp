// The facility and hex commands and hex names.
#include "military/facility_commands.h"

#include "core/record_text.h"
#include "military/facilities.h"
#include "military/hex_transfer.h"
#include "military/hex_units.h"
#include "military/unit_orders.h"
#include "military/unit_types.h"
#include "world/map_markers.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/world.h"
#include "world/run_tally.h"

namespace {

// Commands that take a region first check that it owns the hex, then find a facility by slot in
// the run's copy and pass the change to the unit order helpers; a failed check returns silently.
// Improvement state is a nibble per slot: marking sets its bit 0x8, repairing clears it, and the
// simulated run then copies the whole simulated byte over the view byte. Marker lookup and hex
// naming work without a run flag.
constexpr uint32_t kType2MarksImprovements = 1u << 7;

// The slot is unsigned, so a negative number sent as a slot also lands above 6 and gives none,
// like an empty slot; one null check covers both.
CUnitList* slotFacility(World& world, const Hex& hex, uint32_t slot, int flag)
{
    return slot <= uint32_t(kBaseSlot) ? hexFacilityInSlot(world, hex, int(slot), flag == 1) : nullptr;
}

bool ownsHex(const Region& region, const Hex& hex) { return hex.owner == region.index; }

void markImprovements(World& world, Hex& hex, int flag)
{
    const bool simulated = flag == 1;
    for (int s = 0; s < 2; ++s) {
        const uint8_t n = improvementNibble(hex, s, simulated);
        // A nibble with both low bits clear is left alone: 0x1 becomes 0x9, but 0x4 stays 0x4.
        if (n & 3)
            setImprovementNibble(hex, s, simulated, uint8_t(n | 0x8));
    }
    if (simulated)
        hex.mapByte10 = hex.featureSlots;
    if (hexFacilityWithFlags2(world, hex, kType2MarksImprovements) && !(hex.flags & 0x40))
        if (CUnitList* base = hexFacilityInSlot(world, hex, kBaseSlot, simulated)) {
            setUnitActive(world, *base, simulated, false, true);
            resetOrderFlags2(world, *base, simulated, true, true);
        }
}

} // namespace

void commandSetFacilityOrderB(World& world, Region& region, Hex& hex, int flag, uint32_t slot, uint32_t a1)
{
    if (!ownsHex(region, hex))
        return;
    CUnitList* f = slotFacility(world, hex, slot, flag);
    if (!f)
        return;
    const bool simulated = flag == 1;
    setUnitActive(world, *f, simulated, false, true);
    resetOrderFlags2(world, *f, simulated, true, a1 != 0);
    // When slot is 6 this can reset the same base a second time, now with true in place of a1.
    if (hexFacilityWithFlags2(world, hex, kType2MarksImprovements) && hexLandCost(world, hex) == 0)
        markImprovements(world, hex, flag);
    if (simulated && hexFacilityWithFlags2(world, hex, kType2Base)) {
        const UnitType* t = unitTypeById(world, f->unitType);
        if (t && typeDeckCapacity(*t) != 0) {
            // The second-flag bit is tested first, so a type with both bits gets group 2 and one
            // with neither gets 0.
            const int group = (t->flags2 & 0x8) ? 2 : ((t->flags & 0x100) ? 1 : 0);
            rehomeHexReserveUnits(world, hex, true, true, -1, group);
        }
    }
}

void commandSetFacilityOrderA(World& world, Region& region, Hex& hex, int flag, uint32_t slot)
{
    if (!ownsHex(region, hex))
        return;
    CUnitList* f = slotFacility(world, hex, slot, flag);
    if (!f)
        return;
    // A facility at 7 of 10 items has its order reset; one at 10 of 10 goes to setUnitActive with
    // false, where commandSetFacilityOrderB passes true.
    if (!(f->fullCount > f->itemCount))
        setUnitActive(world, *f, flag == 1, false, false);
    else
        resetUnitOrder(world, *f, flag == 1, true);
}

void commandToggleFacilityActive(World& world, Region& region, Hex& hex, int flag, uint32_t slot, uint32_t off)
{
    if (!ownsHex(region, hex))
        return;
    if (CUnitList* f = slotFacility(world, hex, slot, flag))
        setUnitActive(world, *f, flag == 1, false, off != 0);
}

void commandSetFacilityHoldFlag(World& world, Region& region, Hex& hex, int flag, uint32_t slot, uint32_t a1)
{
    if (!ownsHex(region, hex))
        return;
    // The sense is inverted: a1 of 0 passes true here, while commandSetFacilityHoldFlagB passes
    // true for a nonzero a1.
    if (CUnitList* f = slotFacility(world, hex, slot, flag))
        setOrderHoldFlag(world, *f, flag == 1, a1 == 0);
}

void commandSetFacilityHoldFlagB(World& world, Region& region, Hex& hex, int flag, uint32_t slot, uint32_t a1)
{
    if (!ownsHex(region, hex))
        return;
    if (CUnitList* f = slotFacility(world, hex, slot, flag))
        setOrderHoldFlag(world, *f, flag == 1, a1 != 0);
}

void commandMarkHexImprovements(World& world, Region& region, Hex& hex, int flag)
{
    if (ownsHex(region, hex))
        markImprovements(world, hex, flag);
}

void commandRepairHexImprovements(World&, Region& region, Hex& hex, int flag)
{
    if (!ownsHex(region, hex))
        return;
    const bool simulated = flag == 1;
    // One condition decides for both slots. Scaled by 1/240, a value of 237 gives 0.9875 and asks
    // for repair; 238 gives about 0.992 and does not.
    const bool repair = float(hex.featurePresent) * 0.004166667f <= 0.99f;
    for (int s = 0; s < 2; ++s) {
        uint8_t n = improvementNibble(hex, s, simulated);
        if (!(n & 3))
            continue;
        // Bit 0x8 goes in either case: 0x9 becomes 0x5 under repair and 0x1 otherwise.
        n = uint8_t(n & ~0x8);
        n = repair ? uint8_t(n | 0x4) : uint8_t(n & ~0x4);
        setImprovementNibble(hex, s, simulated, n);
    }
    if (simulated)
        hex.mapByte10 = hex.featureSlots;
}

void commandBaseFacilityRequest(World& world, Region& region, Hex& hex, int flag, uint32_t slot, uint32_t set)
{
    if (!ownsHex(region, hex))
        return;
    // A live base: in an immediate run on another player's hex, one already simulated.
    const CUnitList* base = hexFacilityInSlot(world, hex, kBaseSlot, flag == 1);
    if (!base || (flag == 0 && hex.owner != world.state.localRegion && (base->stateFlags & kUnitExcluded)))
        return;
    // The base only gates the request; the flag goes on the facility of the asked slot, which need
    // not be slot 6.
    if (CUnitList* f = slotFacility(world, hex, slot, flag))
        setOrderFlags2(world, *f, flag, 0x8000000u, set != 0);
}

void setHexFacilityOrderValue(World& world, Hex& hex, int flag, uint32_t slot, uint32_t packedHex)
{
    // The hex comes from a peer's command: a destination off the map is refused (0 clears it).
    if (packedHex != 0) {
        const int x = packedHexX(packedHex), y = packedHexY(packedHex);
        if (x < 0 || x >= world.header.width || y < 0 || y >= world.header.height)
            return;
    }
    CUnitList* f = slotFacility(world, hex, slot, flag);
    if (!f)
        return;
    // The immediate run changes the view order alone; the simulated run writes both copies, so
    // they agree afterwards.
    f->viewOrder.destHex = packedHex;
    if (flag == 1)
        f->simOrder.destHex = packedHex;
}

CHotspot* findHotspotAtHex(World& world, const Hex& hex)
{
    const int width = world.header.width;
    if (width <= 0 || world.hexes.empty() || &hex < world.hexes.data() || &hex >= world.hexes.data() + world.hexes.size())
        return nullptr;
    // The index comes from the hex's address, so the reference must be an element of world.hexes;
    // a copy finds none. Rows are stored one after another: index 205 at width 100 is x 5, y 2.
    const size_t index = size_t(&hex - world.hexes.data());
    return findHotspotByHex(packHex(int(index % size_t(width)), int(index / size_t(width))));
}

void commandAdjustBaseLevel(World& world, Region& region, Hex& hex, int flag, uint32_t raise)
{
    if (!ownsHex(region, hex))
        return;
    CUnitList* base = hexFacilityInSlot(world, hex, kBaseSlot, flag == 1);
    if (!base || (orderCopy(*base, flag).statusBits & kOrderStatusReserve))
        return;
    const uint8_t level = orderCopy(*base, flag).level;
    if (raise == 0 && level > 0)
        adjustOrderLevel(world, *base, flag, -1);
    else if (raise != 0 && level < 7) {
        adjustOrderLevel(world, *base, flag, 1);
        // Counted in the simulated run only, since each command runs twice and would otherwise
        // count double.
        if (flag == 1)
            ++runTally().basesRaised;
    }
}

void renameHex(World& world, Hex& hex, const char* name)
{
    plat::Lock lock(world.hexNameLock);
    // A name the map file gave the hex stays.
    if (hex.text != 0 && !(hex.flags & 0x80))
        return;
    // The bit marks a name given here. It is set even when the name is cleared, and it lets a
    // later rename past the check above once text is no longer 0.
    hex.flags |= 0x80;
    if (name && *name)
        replaceRecordText(hex.text, name);
    else
        replaceRecordText(hex.text, {});
}
