// Loss accounting and unit removal.
#include "military/unit_removal.h"

#include <algorithm>
#include <cmath>

#include "military/facilities.h"
#include "military/hex_units.h"
#include "military/unit_types.h"
#include "nation/capital_check.h"
#include "platform/floatmode.h"
#include "world/game_outcome.h"
#include "world/hex.h"
#include "world/run_tally.h"
#include "world/hex_path_record.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/unit_schedule_tables.h"
#include "world/world.h"

namespace {
constexpr int kTypeVictory = 6001;

bool isFixed(const UnitType* t) { return t && (t->flags & kTypeFacility); }

// The loss a region books for one element of a type: the people who serve in it (its 16-bit
// crew figure), which the loss totals count and the army's and the region's people lose. Not
// the type's worth in money, which no count of people can take.
float valuePerElement(const UnitType* t) { return t ? float(typeManpowerPerItem(*t)) : 0.0f; }

// The hex's feature bits 0x08, 0x10 and 0x20 from the units left on it (none left: none).
void refreshFeatureBits(World& world, Hex& hex)
{
    if (hex.units == 0)
        hex.flags &= uint8_t(~0x38u);
    else
        recomputeHexFeatureBits(world, hex);
}

void lowerCount(uint16_t& c)
{
    if (c > 0)
        --c;
}

// The whole items a stock item aboard a carrier or launcher no longer holds (it held `before`)
// leave its owner's loaded count of their weapon group, as items launched or unloaded do.
void leaveLoadedCount(World& world, const CUnitList& item, float before)
{
    const UnitType* t = unitTypeById(world, item.unitType);
    Region* owner = world.region(item.owner);
    if (!t || !owner || !item.carrier || !(item.stateFlags & kUnitTypeFlag800))
        return;
    const int lost = plat::floatToInt(before) - plat::floatToInt(std::max(item.itemCount, 0.0f));
    if (lost > 0)
        stockItemCounters(*owner, *t, false)[stockGroupOf(*t)] -= lost;
}
} // namespace

float accountLosses(World& world, CUnitList& u, float L)
{
    const float c = u.itemCount;
    if (!(c > 0.0f))
        return 0.0f;
    const UnitType* t = unitTypeById(world, u.unitType);
    Region* owner = world.region(u.owner);
    const float f = std::min(L / c, 1.0f);
    u.stateFlags &= ~0x4000000u;
    u.load1 -= u.load1 * f;
    u.load0 -= u.load0 * f;
    u.load2 -= u.load2 * f;
    float v = valuePerElement(t) * L;
    if (isFixed(t)) {
        if (owner)
            owner->facilityLossTotal += v * 0.9f;
        v *= 0.1f;
    }
    if (v != 0.0f && owner)
        owner->addMilitaryLosses(v);
    float booked = v;
    if (!u.carrier)
        for (CUnitList* w = u.nextCarried; w; w = w->nextCarried) {
            if (w->stateFlags & kUnitTypeFlag800) {
                if (w->itemCount > 0.0f) {
                    const float before = w->itemCount;
                    w->itemCount = std::max(w->itemCount - w->itemCount * f, 1.0f);
                    leaveLoadedCount(world, *w, before);
                }
            } else {
                booked += accountLosses(world, *w, f * w->itemCount);
            }
        }
    u.itemCount = c - L;
    if (isFixed(t)) {
        Hex* hex = unitHex(world, u);
        if (hex && hex->terrainType() < world.terrainTypes.size() &&
            world.terrainTypes[hex->terrainType()].col12 == 0)
            hex->featurePresent = uint8_t(std::min<int>(hex->featurePresent,
                                                        std::max(plat::floatToInt(u.itemCount * 240.0f), 0)));
        for (UnitScheduleTable* table : {&world.reserveSchedules, &world.arrivingSchedules})
            for (int cat = 0; cat < 4; ++cat) {
                UnitScheduleArray& a = table->arrays[u.owner][cat];
                for (uint32_t i = 1; i < a.count(); ++i) {
                    CUnitList* r = world.unitFromHandle(a.entries[i].unit);
                    if (!r || a.entries[i].hexPos != u.position || r == &u)
                        continue;
                    if (table == &world.reserveSchedules)
                        booked += accountLosses(world, *r, f * r->itemCount);
                    else if (r->workLeft > 0.0f)
                        r->workLeft = std::max(r->workLeft - r->workLeft * f, 0.0f);
                }
            }
        u.condition -= u.condition * f;
    }
    recomputeUnitStrength(u);
    return booked;
}

int removeUnit(World& world, CUnitList& u, int silent)
{
    if (u.stateFlags & kUnitRemoved)
        return 0;
    int result = 0;
    const UnitType* t = unitTypeById(world, u.unitType);
    Region* owner = world.region(u.owner);
    const bool active = u.unitType != 0 && !(u.simOrder.statusBits & kOrderStatusReserve);
    if (u.stateFlags & kUnitPlaced) {
        // A facility gone from a hex whose terrain keeps improvement links: the links of
        // the hex's improvement slots are joined to the neighbours again.
        if (Hex* at = u.position ? unitHex(world, u) : nullptr;
            at && at->terrainType() < world.terrainTypes.size() && world.terrainTypes[at->terrainType()].col12 == 0 &&
            (at->featureSlots & 0x33))
            for (int slot = 0; slot < 2; ++slot)
                linkImprovementNeighbours(world, *at, slot);
    } else {
        if (!(u.stateFlags & (0x20u | kUnitTypeFlag800))) {
            if (silent == 0 && owner)
                for (int i = 0; i < 3; ++i)
                    ++owner->landTallies[i];
            result = 1;
            if (silent == 0)
                ++runTally().unitsLost;
            if (owner && (u.unitClass & 7) < kUnitCategorySlots) {
                if (active)
                    lowerCount(owner->unitsPerCategory[u.unitClass & 7]);
                else
                    lowerCount(owner->work.unitClassCounts[u.unitClass & 7]);
            }
        }
    }
    // Off its hex (facilities too: a removed record never stays in a hex list).
    Hex* hex = u.position ? unitHex(world, u) : nullptr;
    if (active && !u.carrier && hex)
        unlinkUnitFromHex(world, *hex, u);
    unfileUnit(u);
    u.stateFlags |= kUnitRemoved;
    u.simOrder.statusBits |= kOrderStatusReserve;
    u.viewOrder.statusBits |= kOrderStatusReserve;
    resetUnitOrderState(world, u);
    // Its value.
    if (u.itemCount > 0.0f) {
        float v = valuePerElement(t) * u.itemCount;
        if (isFixed(t)) {
            if (silent == 0 && owner)
                owner->facilityLossTotal += v * 0.9f;
            v *= 0.1f;
        }
        if (silent == 0 && owner)
            owner->addMilitaryLosses(v);
    }
    if (!u.carrier) {
        for (CUnitList* c = u.nextCarried; c;) {
            CUnitList* next = c->nextCarried;
            result += removeUnit(world, *c, silent);
            c = next;
        }
    }
    if (u.deckCount != 0)
        unloadCarrier(world, u);
    u.stateFlags2 &= ~0x40000000u;
    const float held = u.itemCount;
    u.itemCount = 0.0f;
    leaveLoadedCount(world, u, held);
    u.strength = u.effectiveStrength = 0.0f;
    if (hex && !(u.stateFlags & kUnitTypeFlag800))
        refreshFeatureBits(world, *hex);
    if (u.unitType == kTypeVictory && owner)
        regionCapitalPass(world, *owner, 1, kOutcomeHeadquartersEnd, kOutcomeHeadquartersLost);
    world.removeUnit(&u);
    world.refreshRequested = true;
    return result;
}
