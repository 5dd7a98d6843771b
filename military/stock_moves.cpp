// Stock moves and disbanding: a stock item back into its region's stock, items handed to
// another region's stock, and a unit given up for its goods.
#include <algorithm>
#include <cmath>

#include "military/hex_units.h"
#include "military/unit_removal.h"
#include "military/unit_types.h"
#include "nation/news.h"
#include "nation/production_queue.h"
#include "platform/floatmode.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {
// Adds n items of the unit's type and flavour to the region's stock.
void addToStock(World& world, Region& region, const CUnitList& u, float n, uint32_t flavour)
{
    // A matching stock entry takes n with its fraction. A newly created one is given the whole
    // count, set again after creation so that it holds exactly that number.
    if (CUnitList* entry = findScheduleEntry(world, region.index, u.unitType, flavour, 0)) {
        entry->itemCount += n;
        return;
    }
    if (CUnitList* made = createUnitNow(world, region, u.unitType, float(plat::floatToInt(n)), flavour, true))
        made->itemCount = float(plat::floatToInt(n));
}
} // namespace

// Picks one of the region's four counter arrays: bit 0x10 of the basing mask chooses the base
// pair, `inReserve` the side. The caller indexes the result with stockGroupOf.
int32_t* stockItemCounters(Region& r, const UnitType& t, bool inReserve)
{
    const bool base = (typeBasingMask(t) & 0x10) != 0;
    if (base)
        return inReserve ? r.baseStockInReserve : r.baseStockLoaded;
    return inReserve ? r.stockInReserve : r.stockLoaded;
}

void detachToStock(World& world, CUnitList& carrier, CUnitList& u)
{
    // Order level 255 means the whole unit; other levels are a number of items, capped at what is
    // there. Level 3 on 10 items returns 3 and leaves 7.
    const float n = u.simOrder.level == 255 ? u.itemCount : std::min(float(u.simOrder.level), u.itemCount);
    if (n > 0.0f) {
        if (Region* owner = world.region(u.owner)) {
            addToStock(world, *owner, u, n, (u.simOrder.optionFlags & 0x2000) ? 4u : 0u);
            // The items go from the loaded count of their weapon group back to the stock.
            if (const UnitType* t = unitTypeById(world, u.unitType)) {
                const int i = stockGroupOf(*t);
                const int whole = plat::floatToInt(n);
                // The same whole number is added on one side and taken off on the other, so the
                // sum of the two counters is unchanged.
                stockItemCounters(*owner, *t, true)[i] += whole;
                stockItemCounters(*owner, *t, false)[i] -= whole;
            }
        }
        u.itemCount -= n;
        // Less than one item left counts as none; the fraction is dropped.
        if (u.itemCount >= 1.0f)
            recomputeUnitStrength(u);
        else
            u.itemCount = 0.0f;
    }
    resetUnitOrderState(world, u);
    // The level is cleared last because it held the amount read at the top. This reset also runs
    // when nothing was moved.
    u.simOrder.level = 0;
    carrier.stateFlags &= ~0x4000000u;
    world.refreshRequested = true;
}

void withdrawUnitCount(World& world, CUnitList& u, int receiver, int count)
{
    // A negative count withdraws nothing.
    const int whole = std::max(plat::floatToInt(u.itemCount), 0);
    // Asking for 8 of 5 items moves 5; a count of -2 becomes 0 and the next test returns.
    const int n = std::min(whole, std::max(count, 0));
    Region* region = world.region(receiver);
    if (n <= 0 || !region)
        return;
    const UnitType* t = unitTypeById(world, u.unitType);
    // The flavour comes from the type here, while detachToStock takes it from the order's option
    // flags.
    addToStock(world, *region, u, float(n), (t && (t->flags2 & 0x80000)) ? 4u : 0u);
    u.itemCount -= float(n);
    if (u.itemCount < 1.0f)
        u.itemCount = 0.0f;
}

float unitGoodsCount(const World& world, const CUnitList& u, const UnitType& t)
{
    // An empty unit is still valued as something: one item with the 1000 flag, otherwise a
    // standard-sized group.
    if (u.itemCount != 0.0f)
        return u.itemCount;
    return (u.stateFlags & kUnitTypeFlag1000) ? 1.0f : standardSizeOf(world, t);
}

void unitGoodsValues(const World& world, const CUnitList& u, const UnitType& t, float (&goods)[3])
{
    const float q = unitGoodsCount(world, u, t);
    // A cost of 2 for 10 items gives 20.09; a cost of zero stays exactly zero, without the 0.09.
    auto value = [&](float cost) { return cost != 0.0f ? cost * q + 0.09f : 0.0f; };
    goods[0] = value(t.col26);
    goods[1] = value(t.col24);
    goods[2] = value(t.col25);
    if (u.unitClass == 3 || (u.unitClass == 2 && t.unitCategory != 8))
        goods[0] *= 0.5f;
}

// Loads and riders are settled first, then manpower, then the goods, which are either put in stock
// or sold. The item count must survive until all of these have used it.
int disbandUnit(World& world, CUnitList& u, int sell)
{
    Region* owner = world.region(u.owner);
    const UnitType* t = unitTypeById(world, u.unitType);
    if (!owner || !t)
        return removeUnit(world, u, 1);
    ProductRecord* stocks = owner->products;
    stocks[10].stock += u.load2;
    // Cleared before the riders are unloaded, so the amount just credited is no longer on the unit
    // at that point.
    u.load2 = 0.0f;
    unloadCarrier(world, u);
    stocks[10].stock += u.load1;
    stocks[3].stock += u.load0;
    u.load0 = u.load1 = 0.0f;
    if (!(u.stateFlags & kUnitRemoved) && u.unitType != 0 && !(u.simOrder.statusBits & kOrderStatusReserve)) {
        const float manpower = float(typeManpowerPerItem(*t)) * u.itemCount;
        // The army total stops at zero, but the reserve receives the full manpower.
        owner->poptotalarmy = std::max(owner->poptotalarmy - manpower, 0.0f);
        owner->popminreserve += manpower;
    }
    const float groupPrice = standardSizeOf(world, *t);
    const float q = unitGoodsCount(world, u, *t);
    float goods[3];
    unitGoodsValues(world, u, *t, goods);
    const float g1 = goods[0], g2 = goods[1], g3 = goods[2];
    const uint32_t args[4] = {uint32_t(u.unitType), t->unitCategory, 0, 0};
    if (sell == 0) {
        stocks[10].stock += 0.9f * g1;
        stocks[9].stock += 0.9f * g2;
        stocks[6].stock += 0.9f * g3;
        postStatusLine(world, u.owner, 465, args, 0);
    } else {
        // Despite its name, groupPrice is a standard item count. With 16 standard and 4 present, f
        // is sqrt(4) = 2, so a small remnant earns more per item.
        const float f = groupPrice > q && q > 0.0f ? std::sqrt(groupPrice / q) : 1.0f;
        float b = (float(t->col11) * 2.0f + 20.0f) * (f * t->col23 * q + 0.9f) * 0.005f;
        if (t->col103 == 0xFFFF)
            b *= 0.8f;
        // 90% of the goods are paid for at domestic prices instead of entering the stocks, on top
        // of the price b.
        const float amount = b + 0.9f * g1 * stocks[10].domesticPrice + 0.9f * g2 * stocks[9].domesticPrice +
                             0.9f * g3 * stocks[6].domesticPrice;
        owner->treasury += amount;
        const uint32_t sold[4] = {uint32_t(u.unitType), t->unitCategory, uint32_t(plat::floatToInt(amount)), 0};
        postStatusLine(world, u.owner, 85, sold, 0);
    }
    u.itemCount = 0.0f;
    return removeUnit(world, u, 1);
}
