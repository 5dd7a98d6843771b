// The resupply step of a free unit's minute: fuel, fire stock, supplies and replacement
// items drawn from the region's stocks by the supply level of the unit's hex, the waiting
// bits, the hand-out of supplies and fuel to the units around it, and the escort link.
#include "military/resupply.h"

#include <algorithm>
#include <vector>

#include "military/combat.h"
#include "military/hex_path.h"
#include "military/hex_units.h"
#include "military/spotting.h"
#include "military/unit_operations.h"
#include "military/unit_routes.h"
#include "military/unit_schedule.h"
#include "military/unit_stages.h"
#include "military/unit_types.h"
#include "world/hex.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/world.h"
#include "world/run_tally.h"

namespace {
// Once set, this bit makes resupplyStep skip its whole timed part for the unit, hand-outs and
// waiting bits included. Giving stores away clears it again so that the giver can refill.
constexpr uint32_t kServiced = 0x4000000;      // nothing left to fill
constexpr uint32_t kUnchanged = 0x2000000;
constexpr uint32_t kMoving = 0x100;
constexpr uint32_t kEscortLink = 0x200000;
constexpr uint32_t kStayOutOfReserve = 0x400000;
constexpr int kFuelProduct = 3, kSupplyProduct = 10;

// Fire stock and unit supplies share one product record; fuel has its own.
ProductRecord& stockRecord(Region& region, RegionStock stock)
{
    return region.products[stock == RegionStock::Fuel ? kFuelProduct : kSupplyProduct];
}


// The seven hexes a unit serves: its six neighbours, then its own.
template <typename Visit>
void forServedHexes(World& world, const CUnitList& server, Visit visit)
{
    for (int d = 0; d <= 6; ++d) {
        // A packed value of 0 stands for no hex and is passed over.
        const uint32_t packed = neighbourHex(world, server.position, d);
        if (Hex* h = packed ? world.hexAt(packedHexX(packed), packedHexY(packed)) : nullptr)
            visit(*h);
    }
}

bool friendOf(World& world, const CUnitList& server, const CUnitList& t)
{
    const int rel = relationTo(world, server.owner, t.owner);
    return rel == 1 || rel == 2;
}

// The fuel hand-out of a tanker to the aircraft around it that refuel from tankers.
void handOutFuel(World& world, CUnitList& server, const UnitType& type)
{
    struct Listed {
        CUnitList* unit;
        float need;
    };
    std::vector<Listed> listed;
    float sum = 0.0f;
    forServedHexes(world, server, [&](Hex& h) {
        // Bit 1 of unitBits stands for unit class 1, so a hex without it holds no receiver and its
        // list is not walked.
        if (!(h.unitBits & 0x2))
            return;
        for (CUnitList* t = firstUnitInHex(world, h); t; t = t->nextInHex) {
            if (t == &server || t->unitClass != 1 || !unitEngageable(*t) || (t->stateFlags & kServiced) ||
                !friendOf(world, server, *t))
                continue;
            const UnitType* tt = unitTypeById(world, t->unitType);
            if (!tt || !(tt->flags & 0x80000))
                continue;
            const float need = fuelNeedOf(world, *t);
            listed.push_back({t, need});
            sum += need;
        }
    });
    if (listed.empty())
        return;
    // A quarter of the tanker's own capacity joins the claims, so a short load is not emptied.
    // With capacity 100, load 60 and needs of 95 the sum is 120 and the share 0.5: 47.5 is handed
    // out and 12.5 stays.
    sum += 0.25f * typeLoad0PerItem(type) * server.itemCount;
    const float share = sum > server.load0 ? server.load0 / sum : 1.0f;
    for (const Listed& l : listed) {
        const float given = l.need * share;
        l.unit->load0 += given;
        l.unit->stateFlags &= ~0x20000000u;
        l.unit->simOrder.stepHex = 0;
        server.load0 -= given;
    }
    if (server.load0 < 0.1f)
        server.load0 = 0.0f;
    // The tanker must count as unfilled again, or its next look would skip the refill.
    server.stateFlags &= ~kServiced;
}
} // namespace

// A base in the hex that serves the type's carrier kind: a working facility whose type is a
// base that takes units (a port serves kind 2, an airfield kind 1, any other base kind 0).
bool servingBaseIn(World& world, const Hex& hex, const UnitType& type)
{
    const int kind = typeCarrierKind(type);
    for (const CUnitList* b = firstUnitInHex(world, hex); b; b = b->nextInHex) {
        if (!(b->stateFlags & kUnitPlaced) || !unitEngageable(*b))
            continue;
        const UnitType* bt = unitTypeById(world, b->unitType);
        if (!bt || !(bt->flags2 & kType2Base) || typeBaseRole(*bt) != 0)
            continue;
        // The port flag is tested first, so a type with both flags serves kind 2 and not kind 1.
        const int serves = (bt->flags2 & kType2Port) ? 2 : (bt->flags & kTypeAirfield) ? 1 : 0;
        if (serves == kind)
            return true;
    }
    return false;
}

// Draws the full amount or nothing. Asked for 5 with 3 in the owner's stock, it takes 5 from the
// hex owner if that stock covers it and leaves the 3 alone; otherwise it returns 0. Callers must
// add the returned value, not the amount asked for.
float drawRegionStock(Region& owner, Region* hexOwner, RegionStock stock, float amount)
{
    ProductRecord& own = stockRecord(owner, stock);
    // Demand is booked before the stock is tested, so unmet requests show up too. Use is booked to
    // the unit's owner even when the hex owner's stock paid.
    own.industrialDemandPerDay += amount;   // asked for
    float taken = 0.0f;
    if (amount <= own.stock) {
        own.stock -= amount;
        taken = amount;
    } else if (hexOwner && amount <= stockRecord(*hexOwner, stock).stock) {
        stockRecord(*hexOwner, stock).stock -= amount;
        taken = amount;
    }
    own.industrialUsePerDay += taken;       // delivered
    RunTally::add(runTally().goodsUsed, double(taken));
    return taken;
}

void returnUnitSupplies(World& world, CUnitList& unit, uint32_t)
{
    if (Region* owner = world.region(unit.owner)) {
        stockRecord(*owner, RegionStock::Fuel).stock += unit.load0;
        stockRecord(*owner, RegionStock::Supply).stock += unit.load1 + unit.load2;
        // The loads are zeroed only where they were credited; with no owner region the unit keeps
        // them.
        unit.load0 = unit.load1 = unit.load2 = 0.0f;
    }
    updateRegionUnits(world, unit);
}

float cargoWeightOf(const World& world, const CUnitList& unit)
{
    return carriedLoadSum(world, unit, false, true, true);
}

float fireStockCapacity(const World& world, const CUnitList& u, const UnitType& t)
{
    float capacity = typeLoad1PerItem(t) * u.itemCount;
    // Cargo beyond the supply capacity eats into the room for fire stock, if the unit is not
    // carried itself and holds no supplies. Fire room 100, supply room 50 and cargo 80 leave 70;
    // the result stops at 0.
    if (!u.carrier && u.load2 == 0.0f && u.nextCarried) {
        const float beyond = cargoWeightOf(world, u) - typeLoad2PerItem(t) * u.itemCount;
        capacity = std::max(0.0f, capacity - std::max(0.0f, beyond));
    }
    return capacity;
}

float fuelNeedOf(const World& world, const CUnitList& u)
{
    const UnitType* t = unitTypeById(world, u.unitType);
    return t ? std::max(0.0f, typeLoad0PerItem(*t) * u.itemCount - u.load0) : 0.0f;
}

float fireNeedOf(const World& world, const CUnitList& u)
{
    const UnitType* t = unitTypeById(world, u.unitType);
    return t ? std::max(0.0f, fireStockCapacity(world, u, *t) - u.load1) : 0.0f;
}

// Shares load2 among friendly units on the seven hexes and may include the server itself. It
// returns how many were listed, so the caller knows whether stores were used. Fuel costs an eighth
// of its amount in supplies, fire stock its full amount.
int handOutSupplies(World& world, CUnitList& server)
{
    const UnitType* st = unitTypeById(world, server.unitType);
    if (!st)
        return 0;
    struct Listed {
        CUnitList* unit;
        float fuel;
        float fire;
    };
    const float cap = server.carrierKind == 0 ? 1.0f : 4.0f;
    const float fuelCapacity = typeLoad0PerItem(*st) * server.itemCount;
    std::vector<Listed> listed;
    float sum = 0.0f;
    forServedHexes(world, server, [&](Hex& h) {
        for (CUnitList* t = firstUnitInHex(world, h); t; t = t->nextInHex) {
            if (st->classByte == kMoveClassRocket && t->unitClass >= 2)
                continue;
            if (!unitEngageable(*t) || (t->stateFlags & kServiced) || !friendOf(world, server, *t))
                continue;
            // Receivers of kinds 1 and 3 must be aloft, except the server, which may serve itself
            // on the ground.
            if ((t->carrierKind == 1 || t->carrierKind == 3) && !unitAloft(world, *t) && t != &server)
                continue;
            const float fuel = fuelNeedOf(world, *t), fire = fireNeedOf(world, *t);
            const float key = 0.125f * fuel + fire;
            if (!(key > 0.0f))
                continue;
            // The server's own fuel claim is uncapped but dropped while its tank is over 60
            // percent full. Others get at most cap in a single hand-out.
            const float fuelPart = t == &server ? (server.load0 > 0.6f * fuelCapacity ? 0.0f : fuel)
                                                : std::min(fuel, cap);
            listed.push_back({t, fuelPart, std::min(fire, cap)});
            // The sum uses uncapped needs while the gifts are capped, so load2 cannot be
            // overdrawn. With cap 1 and load2 2.5, a unit needing 16 fuel and 3 fire stock has key
            // 5 and share 0.5; it gets 0.5 of each, for 0.5625 supplies.
            sum += key;
        }
    });
    if (listed.empty())
        return 0;
    const float share = std::min(1.0f, server.load2 / sum);
    for (const Listed& l : listed) {
        l.unit->load0 += l.fuel * share;
        l.unit->load1 += l.fire * share;
        server.load2 -= (0.125f * l.fuel + l.fire) * share;
    }
    return int(listed.size());
}

// Runs in a fixed order: the unit fills itself, its waiting bits are judged on the new loads, and
// then it hands out what it holds. Timer and kServiced are tested once at the top, so a unit
// filled up in this pass still serves its neighbours.
StageResult resupplyStep(UnitStepFrame& f)
{
    World& world = f.world;
    CUnitList& u = f.unit;
    UnitOrder& o = u.simOrder;
    const UnitType* t = f.type;
    if (t && u.timerList == 0 && !(u.stateFlags & kServiced)) {
        int L = f.supplyLevel;
        const bool eligible = (u.carrierKind != 1 || unitAloft(world, u)) &&
                              (f.holdMark || (u.stateFlags & kStayOutOfReserve));
        // An owned hex with no supply counts as level 1. That gives fuel alone, because items,
        // fire stock and supplies below need a level above 1.
        if (eligible && L == 0 && f.hex && f.hex->owner != 0)
            L = 1;
        if (eligible && L > 0 && f.owner) {
            f.listStepRan = true;
            const bool engageable = unitEngageable(u);
            auto supplyNeed = [&] {
                if (!engageable)
                    return 0.0f;
                // Carried cargo takes up supply room, so a loaded unit asks for less.
                return std::max(0.0f, typeLoad2PerItem(*t) * u.itemCount - u.load2 - cargoWeightOf(world, u));
            };
            float F = fuelNeedOf(world, u), A = fireNeedOf(world, u), P = supplyNeed();
            const float I = u.fullCount - u.itemCount;
            if (F <= 0.001f && A <= 0.001f && P <= 0.001f && I <= 0.001f) {
                u.stateFlags |= kServiced;
                if (I > 0.0f) {
                    u.itemCount = u.fullCount;
                    recomputeUnitStrength(u);
                }
            } else {
                const bool facility = (u.stateFlags & kUnitPlaced) != 0;
                const bool base = f.hex && servingBaseIn(world, *f.hex, *t);
                // The rate is built as in refillAtDepot but with 0.5 in place of 6 and no level
                // held back. Level 4 at condition 1 gives 2, or 8 with a base, which allows 8 / 60
                // = 0.13 fuel at per = 1.
                float R = float(L) * u.condition * 0.5f;
                if (facility || base)
                    R *= 4.0f;
                else if ((o.orderFlags & 0xE2000004u) && !(u.stateFlags & kMoving))
                    R *= 2.0f;
                Region* hexOwner = f.hex ? world.region(f.hex->owner) : nullptr;
                const float w = typeWeightPerItem(*t);
                if (R > 0.0f) {
                    if (I > 0.0f && !facility && L > 1 && w > 0.0f && (u.unitClass == 0 || base) &&
                        !(u.stateFlags & kMoving) && !(o.orderFlags & 0x8000)) {
                        const float k = u.carrierKind == 1 ? 0.2f : 0.8f;
                        const float work = typeBuildWorkPerItem(*t);
                        float a = I * w;
                        // A type with no build work has no rate limit, so its whole shortage is
                        // asked for at once.
                        if (work > 0.0f)
                            a = std::min(a, k / work * R * w / 60000.0f);
                        a = drawRegionStock(*f.owner, nullptr, RegionStock::Supply, a);
                        u.itemCount += a / w;
                        // More items mean more room, so fire stock and supply needs are worked out
                        // again before they are drawn.
                        A = fireNeedOf(world, u);
                        P = supplyNeed();
                        recomputeUnitStrength(u);
                    }
                    if (F > 0.0f) {
                        const float per = typeLoad0PerItem(*t) > 4.0f ? typeLoad0PerItem(*t) * 0.25f : 1.0f;
                        u.load0 += drawRegionStock(*f.owner, hexOwner, RegionStock::Fuel,
                                                   std::min(F, R * per * 0.016666668f));
                    }
                    if (A > 0.0f && L > 1)
                        u.load1 += drawRegionStock(*f.owner, hexOwner, RegionStock::Supply,
                                                   std::min(A, R * 0.004166667f));
                    if (P > 0.0f && L > 1)
                        u.load2 += drawRegionStock(*f.owner, hexOwner, RegionStock::Supply,
                                                   std::min(P, R * 0.033333335f));
                }
                u.stateFlags &= ~(kServiced | kUnchanged);
                u.stateFlags2 &= ~0x10000000u;
            }
        }

        // Waiting bits.
        const float fuelCapacity = typeLoad0PerItem(*t) * u.itemCount;
        if (o.stateFlags & 0x2) {
            // The fuel needed to end this wait depends on the class. With capacity 100, an air
            // unit needs 49.5, a rocket 99 and others 24.75.
            const float q = t->classByte == kMoveClassAir ? 0.5f : t->classByte == kMoveClassRocket ? 1.0f : 0.25f;
            if (u.load0 >= 0.99f * fuelCapacity * q)
                o.stateFlags &= ~0x2u;
        }
        if (u.load0 >= 0.95f * fuelCapacity && u.load1 >= 0.95f * fireStockCapacity(world, u, *t)) {
            o.stateFlags &= ~0x4u;
            // The order flag falls when supplies too reach 95 percent, and not while order flag
            // 0x4 is set.
            if ((o.orderFlags & 0x2000000) && !(o.orderFlags & 0x4) &&
                u.load2 >= 0.95f * typeLoad2PerItem(*t) * u.itemCount)
                o.orderFlags &= ~0x2000000u;
        }

        // A remainder below 0.1 is dropped to 0, which also spares later looks a hand-out of
        // crumbs. Clearing kServiced undoes the mark that this same pass may have set above.
        if (u.load2 > 0.0f && handOutSupplies(world, u) > 0) {
            if (u.load2 < 0.1f)
                u.load2 = 0.0f;
            u.stateFlags &= ~kServiced;
        }
        if ((t->flags & 0x40000) && !(u.unitClass == 1 && unitAloft(world, u)))
            handOutFuel(world, u, *t);

        // The escort link.
        if (u.stateFlags & kEscortLink) {
            CUnitList* escorted = o.linkedUnit ? world.findUnitById(o.linkedUnit) : nullptr;
            // The link is dropped when the linked unit is gone or can no longer be engaged; flag
            // and id go together so neither is left without the other.
            if (!escorted || !unitEngageable(*escorted)) {
                u.stateFlags &= ~kEscortLink;
                o.linkedUnit = 0;
            }
        }
    }

    // The tail, for every unit.
    if (o.targetClassMask & 0x40) {
        // Bit 0x40 is a one-time request: it is cleared here in either case, and bit 0x80 decides
        // whether it first turns into option 0x10000.
        if (o.targetClassMask & 0x80)
            o.optionFlags |= 0x10000;
        o.targetClassMask &= uint8_t(~0x40u);
    }
    return StageResult::Continue;
}
