// The daily military pass: the military ratings, a day of construction for the units being
// built, the upkeep, quality, crowding and entrenchment of the forces on duty, base
// absorption, and the upkeep and training of the reserve.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "military/combat.h"
#include "military/facilities.h"
#include "military/hex_units.h"
#include "military/reserve_activation.h"
#include "military/training.h"
#include "military/unit_orders.h"
#include "military/unit_removal.h"
#include "military/unit_routes.h"
#include "military/unit_schedule.h"
#include "military/embark.h"
#include "military/unit_step.h"
#include "military/unit_types.h"
#include "nation/government.h"
#include "nation/news.h"
#include "nation/production_queue.h"
#include "platform/floatmode.h"
#include "world/commands.h"
#include "world/game_setup.h"
#include "world/hex.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/unit_schedule_tables.h"
#include "world/units_by_owner.h"
#include "world/world.h"
#include "world/run_tally.h"

namespace {
constexpr uint32_t kStockType = 0x2;              // type flag: a stock item
constexpr uint32_t kOrderHalted = 0x40000000;     // order state: construction halted
constexpr uint32_t kCountedSlot = 0x80000000;     // order state: holds a production slot
constexpr uint32_t kRepeat = 0x8000000;           // order state: build again when done
constexpr uint32_t kActivate = 0x4000000;         // order state: activate (or load) when done
constexpr uint32_t kUnchanged = 0x2000000;
// Tested in a unit's stateFlags, where kOrderHalted has the same value but belongs to the order's
// own word. A facility with this bit is passed over as building site, active base and airfield.
constexpr uint32_t kExcluded = 0x40000000;
// Indexes into the region's products, where the prices, stocks and daily demand of the three goods
// are kept.
constexpr int kMaterialA = 6, kMaterialB = 9, kSupplies = 10;
constexpr int kNewsReserve = 460, kNewsActivated = 461, kNewsNoManpower = 462, kNewsNoManpowerMore = 304;
constexpr int kStatusBuildGivenUp = 463;

// The counters are unsigned 16-bit, so lowering one at 0 would wrap it to 65535 and make a limit
// look exhausted.
void lowerCount(uint16_t& c)
{
    if (c > 0)
        --c;
}

// Unlike unitEngageable, this accepts carried units; callers that care test the carrier
// themselves.
bool liveUnit(const CUnitList& u)
{
    return !(u.stateFlags & kUnitRemoved) && u.unitType != 0 && !(u.simOrder.statusBits & kOrderStatusReserve);
}

// A negative or NaN input gives 0, so one bad figure does not spread through the ratings or the
// upkeep as NaN.
float safeRoot(float v) { return v > 0.0f ? std::sqrt(v) : 0.0f; }

// The material and money totals of building or keeping `n` items of a type.
struct UnitCosts {
    // costsOf leaves the money at 0. buildOneDay fills it in, and upkeepCharge works from the
    // type's value directly.
    float supplies = 0.0f, materialB = 0.0f, materialA = 0.0f, money = 0.0f;
};
UnitCosts costsOf(const UnitType& t, float n)
{
    UnitCosts c;
    // Each good that is used at all carries a flat 0.09 on top: 10 items at 2 each cost 20.09,
    // while a good with no per-item need costs nothing.
    auto material = [n](float perItem) { return perItem != 0.0f ? n * perItem + 0.09f : 0.0f; };
    c.supplies = material(typeWeightPerItem(t));
    const uint8_t group = typeClassGroup(t);
    if (group == 3 || (group == 2 && t.unitCategory != 8))
        c.supplies *= 0.5f;
    c.materialB = material(typeCostPerItemB(t));
    c.materialA = material(typeCostPerItemA(t));
    return c;
}

// The day's upkeep charge of a unit: a standard unit's value, by its size and readiness.
float upkeepCharge(World& world, const Region& r, const CUnitList& u, const UnitType& t)
{
    // The size is a divisor at the end, so a missing standard size falls back to 1.
    float S = standardSizeOf(world, t);
    if (!(S > 0.0f))
        S = 1.0f;
    const UnitCosts c = costsOf(t, S);
    float V = (typeValueMillions(t) * S + c.supplies * r.products[kSupplies].domesticPrice +
               c.materialB * r.products[kMaterialB].domesticPrice + c.materialA * r.products[kMaterialA].domesticPrice) *
                  0.5f +
              0.45f;
    if ((u.stateFlags & kUnitTypeFlag800) && r.military.stockItemFactor > 1.0f)
        V *= r.military.stockItemFactor;
    // The charge scales with the share of a standard unit and the root of alertness plus one. At
    // standard size it is 1.1 * V with alertness 0 and 2.1 * V with alertness 3; the 0.1 part
    // stays even for an empty unit.
    return (safeRoot(u.alertness + 1.0f) / S * u.itemCount + 0.1f) * V;
}

// The free hangar room of a unit with hangar slots, recorded by its class.
void recordHangarRoom(World& world, Region& r, const CUnitList& u, const UnitType& t)
{
    if (typeHangarSlotsPerItem(t) == 0)
        return;
    // Clamped to 0..255 because the region keeps the figures as bytes.
    const int room = std::clamp(hangarRoomOf(world, u), 0, 255);
    const int c = u.unitClass & 3;
    RegionMilitary& m = r.military;
    if (room > m.hangarRoomMax[c])
        m.hangarRoomMax[c] = uint8_t(room);
    // A minimum of 0 means none recorded yet, which is how clearDayTallies leaves it. Without that
    // test the first unit could not set it.
    if (m.hangarRoomMin[c] == 0 || m.hangarRoomMin[c] > room)
        m.hangarRoomMin[c] = uint8_t(room);
}

// Returns the start of one of four tallies, chosen by basing bit 0x10 and by whether the stock is
// fielded; the caller indexes it with typeWeaponGroup.
int32_t* stockTally(Region& r, const UnitType& t, bool fielded)
{
    const bool based = (typeBasingMask(t) & 0x10) != 0;
    if (fielded)
        return based ? r.military.baseFieldedStock : r.military.fieldedStock;
    return based ? r.baseStockProduced : r.stockProduced;
}

// A unit's report to the local player (the templates' frequency rules and filters apply).
void report(World& world, const CUnitList& u, int templateId)
{
    if (u.owner != world.state.localRegion)
        return;
    const uint32_t args[4] = {u.id, 0, 0, 0};
    world.state.lastEventHex = u.position;
    postNewsToRegion(world, u.owner, u.owner, templateId, nullptr, args, 0, false);
}

// The owner's word that a unit under construction was given up: its hex holds no base of the
// owner's that builds its kind any longer (lost, taken, or never one that did).
void reportBuildGivenUp(World& world, const CUnitList& u)
{
    const uint32_t args[4] = {uint32_t(u.unitType), u.position, 0, 0};
    postStatusLine(world, u.owner, kStatusBuildGivenUp, args, 0);
}

// The hex's kind-6 facility (the first live one in its list), none when it has none.
CUnitList* hexKindSixFacility(World& world, const Hex& hex)
{
    for (CUnitList* c = firstUnitInHex(world, hex); c; c = c->nextInHex)
        if ((c->stateFlags & kUnitPlaced) && !(c->stateFlags & (kUnitRemoved | kExcluded)) && c->unitType != 0 &&
            c->kind == kBaseSlot)
            return c;
    return nullptr;
}

// Looks for a placed facility of a base type out of reserve, whatever its kind. hexKindSixFacility
// asks for the kind and ignores reserve, so buildOneDay needs both answers before work goes on.
bool hexHasActiveBase(World& world, const Hex& hex)
{
    for (const CUnitList* c = firstUnitInHex(world, hex); c; c = c->nextInHex) {
        if (!(c->stateFlags & kUnitPlaced) || (c->stateFlags & (kUnitRemoved | kExcluded)) || c->unitType == 0 ||
            (c->simOrder.statusBits & kOrderStatusReserve))
            continue;
        const UnitType* t = unitTypeById(world, c->unitType);
        if (t && (t->flags2 & kType2Base))
            return true;
    }
    return false;
}

// A repeat order goes out as a command instead of a direct change to the tables. Both callers
// first ask executorKeepsRegion; stock uses type 0x113 with hex 0, other units 0x110 with their
// own position.
void issueProduction(World& world, const Region& r, uint32_t type, uint32_t hex, uint32_t typeId, uint32_t count,
                     uint32_t flags)
{
    GameCommand cmd{};
    initCommandHeader(world, cmd, type);
    cmd.region = r.index;
    cmd.position = hex;
    cmd.a0 = typeId;
    cmd.a1 = count;
    cmd.a2 = flags;
    issueCommand(world, cmd, true);
}

// Visits every filed unit of the region in the given categories of a table, in entry order,
// with its type; removed and untyped units are passed over.
template <typename Visit>
void forFiledUnits(World& world, UnitScheduleTable& table, int region, std::initializer_list<int> categories,
                   Visit visit)
{
    for (int c : categories) {
        UnitScheduleArray& array = table.arrays[region][c];
        // The walk starts at entry 1. Count and entry are read again on each turn because the
        // visit may file, unfile or remove units.
        for (uint32_t i = 1; i < array.count(); ++i) {
            CUnitList* u = world.unitFromHandle(array.entries[i].unit);
            if (!u || (u->stateFlags & kUnitRemoved))
                continue;
            if (const UnitType* t = unitTypeById(world, u->unitType))
                visit(*u, *t);
        }
    }
}

void ratings(World& world, Region& r)
{
    const RegionBlock& b = r.simulated;
    float M = b.milspendmaint, S = b.milspendsalary;
    // Funding above 1 counts by its root, so overspending pays less and less: 1.44 counts as 1.2.
    // Below 1 it counts as it is.
    if (M > 1.0f)
        M = std::sqrt(M);
    if (S > 1.0f)
        S = std::sqrt(S);
    // The difficulty lowers rating A for a human region; a setting of 2 gives 0.6, the same as the
    // fixed figure for the others.
    const float d = r.status == kRegionHuman ? 0.3f * float(world.setup.head.difficulty[0]) : 0.6f;
    RegionMilitary& m = r.military;
    const bool bonus = (m.ratingFlags & 1) != 0;
    const float F = govTypeFactor(r.govtype, 6);
    // With M and S at 1, d at 0.6, no bonus and the other inputs at 0, rating A is (1.608 + 0.6 +
    // 1.6 + 1.005) / 6, about 0.80, and rating B about 0.48. activeUnits pulls the condition of
    // units toward A and condition2 toward B.
    m.militaryRatingA = (safeRoot(M + 0.01f) * 1.6f + 0.1f * m.ratingInput[0] + F * r.alertlevel * 0.5f + 0.6f +
                         (2.2f - d) + safeRoot(S + 0.01f)) /
                            6.0f +
                        (bonus ? 0.12f : 0.0f);
    m.militaryRatingB = (safeRoot(M + 0.01f) * 0.8f + safeRoot(S + 0.01f) * 1.6f + safeRoot(m.ratingInput[1]) +
                         safeRoot(m.ratingInput[2])) *
                            0.2f +
                        (bonus ? 0.1f : 0.0f);
}

// One day of work on a unit under construction.
void buildOneDay(World& world, Region& r, CUnitList& u, const UnitType& t)
{
    RegionMilitary& m = r.military;
    UnitOrder& o = u.simOrder;
    const bool stock = (t.flags & kStockType) != 0;
    Hex* hex = u.position ? unitHex(world, u) : nullptr;
    bool halted = (o.stateFlags & kOrderHalted) != 0;
    CUnitList* site = nullptr;
    // A unit other than stock needs a hex of its owner's with a base that builds its kind; without
    // one the order is given up and the day ends here. Past this block such a unit has a hex, and
    // if it is not halted it has a site as well. The slot code below dereferences both without
    // testing them.
    if (!stock) {
        bool served = false;
        if (hex && hex->owner == u.owner)
            for (const CUnitList* b = firstUnitInHex(world, *hex); b && !served; b = b->nextInHex)
                served = baseBuildsFor(world, *b, u.carrierKind, false);
        if (!served) {
            reportBuildGivenUp(world, u);
            unitOrderCommand(world, u.id, r, r.index);
            return;
        }
        site = hexKindSixFacility(world, *hex);
        // Missing the kind-6 facility or an active base halts the work but keeps the order, so
        // building can resume once they are back.
        if (!site || !hexHasActiveBase(world, *hex))
            halted = true;
    } else if (m.stockProductionWord & 1) {
        // Bit 0 of the region's word halts all of its stock production at once.
        halted = true;
    }
    // The production slot: given back, then won again by a unit that is not halted.
    if (o.stateFlags & kCountedSlot) {
        // Slots are given up and won again daily, so a unit that has been halted, or whose bases
        // have lost capacity, frees its place for one later in the walk. The flag and the counts
        // must change together, or the next day's release would lower a count that was not raised.
        o.stateFlags &= ~kCountedSlot;
        if (!stock) {
            adjustHexBaseCounter(world, *hex, u.carrierKind, -1);
            lowerCount(r.builtUnits);
        } else {
            lowerCount(r.armyCounters[1]);
        }
    }
    if (!halted) {
        if (!stock) {
            int capacity = 0;
            for (const CUnitList* b = firstUnitInHex(world, *hex); b; b = b->nextInHex)
                if (baseBuildsFor(world, *b, u.carrierKind, true))
                    capacity += typeBuildSlots(*unitTypeById(world, b->unitType));
            // The site's skill bytes serve as the count of slots in use, indexed by carrierKind. A
            // kind above 3 has no such byte, so 255 is taken as in use and the unit gets a slot
            // only with a capacity beyond that.
            const int inUse = (u.carrierKind & 3) == u.carrierKind ? unitSkills(*site)[u.carrierKind] : 255;
            if (inUse < capacity) {
                adjustHexBaseCounter(world, *hex, u.carrierKind, +1);
                ++r.builtUnits;
                o.stateFlags |= kCountedSlot;
            }
        } else if (r.armyCounters[1] < m.specialRequestLimit) {
            ++r.armyCounters[1];
            o.stateFlags |= kCountedSlot;
        }
    }
    // The full work of the order.
    const float S = standardSizeOf(world, t);
    const float N = u.fullCount != 0.0f ? u.fullCount : S;
    // Orders below standard size are less efficient: with S = 100 and N = 25, q is 2, so 25 items
    // take the work of 50. Larger orders get no discount, and a full count of 0 stands for the
    // standard size.
    const float q = N < S && N > 0.0f ? std::sqrt(S / N) : 1.0f;
    const float W = typeBuildWorkPerItem(t) * N * q;
    if (halted) {
        // The cost field holds the work still to do. A halted unit slips back by half a percent of
        // the whole order a day, but no further than the full order: with W = 200 that is 1 point
        // a day. A unit that is merely without a slot keeps its progress.
        u.cost = std::min(u.cost + 0.005f * W, W);
    } else if (o.stateFlags & kCountedSlot) {
        // Today's work and its price.
        const int defcon = r.simulated.defcon;
        // Stock advances by 1 a day, other units by the site's item count. Above defcon 2 the rate
        // grows: defcon 4 with a government factor of 1 gives 1 + 2 * 0.125 = 1.25 times.
        float rate = stock ? 1.0f : (site ? site->itemCount : 0.0f);
        if (defcon > 2)
            rate *= 1.0f + float(defcon - 2) * govTypeFactor(r.govtype, 5) * 0.125f;
        rate *= world.effects[r.index][15];
        UnitCosts c = costsOf(t, N);
        // The small-order factor q raises the money as well as the work; the goods are counted
        // without it.
        c.money = q * typeValueMillions(t) * N + 0.9f;
        if (typeClassGroup(t) == 0 && t.classByte != 0 && t.unitCategory != 8)
            c.money *= world.effects[r.index][14];
        // Goods and money are drawn in proportion to the work: a rate of 5 on an order of 200
        // takes 0.025 of the whole bill today.
        const float share = W > 0.0f ? rate / W : 0.0f;
        const float supplies = c.supplies * share, matB = c.materialB * share, matA = c.materialA * share;
        const float money = c.money * share;
        ProductRecord& p10 = r.products[kSupplies];
        ProductRecord& p9 = r.products[kMaterialB];
        ProductRecord& p6 = r.products[kMaterialA];
        // Demand is entered before the stocks are checked, so a shortage still shows up as demand.
        // Use is entered further down, when goods are really drawn.
        p10.industrialDemandPerDay += supplies;
        p9.industrialDemandPerDay += matB;
        p6.industrialDemandPerDay += matA;
        // All three goods must be there in full. If one is short, or the treasury cannot pay,
        // nothing is drawn and no work is done; only the lack of money is added to the unpaid
        // construction.
        if (p10.stock >= supplies && p9.stock >= matB && p6.stock >= matA) {
            if (r.treasury < money) {
                m.unpaidConstruction += money;
            } else {
                p10.stock -= supplies;
                p9.stock -= matB;
                p6.stock -= matA;
                p10.industrialUsePerDay += supplies;
                p9.industrialUsePerDay += matB;
                p6.industrialUsePerDay += matA;
                RunTally::add(runTally().goodsUsed, double(supplies) + double(matB) + double(matA));
                r.treasury -= money;
                m.constructionSpending += money;
                // Group 3 is tested first and shares index 2 with group 2. Category 8 in the other
                // groups goes to index 3, and the rest are booked under their own group.
                const int kind = typeClassGroup(t) == 3 ? 2 : t.unitCategory == 8 ? 3 : typeClassGroup(t) & 3;
                m.serviceSpending[kind] += money;
                u.cost -= rate;
            }
        }
        // Less than one point left counts as finished, so a fraction does not cost another day.
        if (u.cost < 1.0f) {
            u.cost = 0.0f;
            o.statusBits &= ~kOrderStatusArriving;
            if (stock) {
                // The next lot starts at once; this one joins the stock or is filed as stock.
                u.cost = W;
                o.statusBits |= kOrderStatusArriving;
                // Option 0x2000 adds 4 and activation adds 1, so both together give 5. The mode
                // picks which held stock entry the lot may join; types with a 0x70000 flag use 0
                // throughout.
                uint32_t mode = ((o.optionFlags & 0x2000) ? 4u : 0u) + ((o.stateFlags & kActivate) ? 1u : 0u);
                if (t.flags2 & 0x70000)
                    mode = 0;
                CUnitList* held = o.linkedUnit == 0 ? findScheduleEntry(world, r.index, u.unitType, mode, 0) : nullptr;
                if (held && held != &u) {
                    held->itemCount += u.itemCount;
                    recomputeUnitStrength(*held);
                    stockTally(r, t, false)[typeWeaponGroup(t)] += plat::floatToInt(u.itemCount);
                    if (o.stateFlags & kRepeat) {
                        // A repeating lot stays in the arriving table with its work reset to W.
                        // The slot flag is dropped because the count is lowered below for all
                        // finished stock; left set, tomorrow's release would lower it a second
                        // time.
                        o.stateFlags &= ~kCountedSlot;
                    } else {
                        u.stateFlags |= kUnitRemoved;
                        u.itemCount = 0.0f;
                        unfileUnit(u);
                    }
                } else {
                    // With no entry to join, this unit becomes the stock itself, so the restart
                    // made above is undone before it is filed in the reserve.
                    u.cost = 0.0f;
                    o.statusBits &= ~kOrderStatusArriving;
                    recomputeUnitStrength(u);
                    fileUnit(world, ScheduleTableKind::Reserve, u);
                    if (o.stateFlags & kRepeat) {
                        // The unit has left the construction table, so the next lot has to be a
                        // new order. The repeat bit then comes off, since the order has been
                        // handed on.
                        if (executorKeepsRegion(world, r))
                            issueProduction(world, r, 0x113, 0, uint32_t(u.unitType),
                                            uint32_t(plat::floatToInt(std::round(u.fullCount))), mode | 2);
                        o.stateFlags &= ~kRepeat;
                    }
                    if ((o.stateFlags & kActivate) && !(t.flags2 & 0x70000)) {
                        o.orderFlags |= 0x10000000u;
                        u.stateFlags &= ~kUnchanged;
                        u.lastOrderMinute = world.state.minuteCounter;
                        setUnitCountdown(u, 0);
                        o.stateFlags |= kActivate;
                        o.level = 255;
                        // One pending edit is taken off. The order shown to the player is
                        // overwritten only when no others remain, so edits still under way are not
                        // lost from view.
                        if (u.editsInFlight > 0)
                            --u.editsInFlight;
                        if (u.editsInFlight == 0)
                            u.viewOrder = o;
                    }
                }
                lowerCount(r.armyCounters[1]);
            } else {
                // The flags, options and pending edits are saved first, because the whole order is
                // reset next and the repeat and activation choices are still needed after it.
                const uint32_t before = o.stateFlags, options = o.optionFlags;
                const int16_t edits = u.editsInFlight;
                resetWholeOrder(world, u, 1);
                u.editsInFlight = edits;
                o.statusBits = (o.statusBits | kOrderStatusReserve) & ~kOrderStatusArriving;
                fileUnit(world, ScheduleTableKind::Reserve, u);
                u.condition += 0.2f * r.alertlevel;
                u.alertness = r.alertlevel;
                o.optionFlags = r.simulated.unitSettings[0];
                o.settings = r.simulated.unitSettings[1];
                o.stateFlags |= 4;
                if (u.carrierKind != 0)
                    u.stateFlags |= 0x100000u;
                recomputeUnitStrength(u);
                if (before & kRepeat) {
                    // The count travels as the bits of a float here, where stock sends a rounded
                    // whole number. The last word is 2, plus 1 for activation and 4 for option
                    // 0x2000.
                    if (executorKeepsRegion(world, r))
                        issueProduction(world, r, 0x110, u.position, uint32_t(u.unitType), floatWord(u.fullCount),
                                        2u | ((before & kActivate) ? 1u : 0u) | ((options & 0x2000) ? 4u : 0u));
                }
                if (before & kActivate) {
                    // Activation needs the whole crew at once: 100 items with 5 men each need 500
                    // in popminreserve. With fewer, the unit stays in the reserve and the two
                    // reports say so.
                    const float need = float(typeManpowerPerItem(t)) * u.itemCount;
                    if (need > r.popminreserve) {
                        report(world, u, kNewsNoManpower);
                        report(world, u, kNewsNoManpowerMore);
                    } else {
                        switchUnitReserve(world, u, 0);
                        switchUnitReserve(world, u, 1);
                        report(world, u, kNewsActivated);
                    }
                } else {
                    report(world, u, kNewsReserve);
                }
                // The finished unit hands back its slot in the same two counts that were raised
                // when it was won.
                if (hex)
                    adjustHexBaseCounter(world, *hex, u.carrierKind, -1);
                lowerCount(r.builtUnits);
            }
        }
    }
    // The shown order follows the simulated one unless the player has edits on the way, which a
    // copy would overwrite.
    if (u.editsInFlight == 0)
        u.viewOrder = u.simOrder;
}

// The construction walk of one region's arriving table (facilities excepted).
void construction(World& world, Region& r)
{
    forFiledUnits(world, world.arrivingSchedules, r.index, {0, 1, 2, 3, 5}, [&](CUnitList& u, const UnitType& t) {
        if (u.itemCount == 0.0f)
            return;
        buildOneDay(world, r, u, t);
        // A finished stock lot may have merged into a held entry and been removed, so it must not
        // be counted as a unit any more.
        if (u.stateFlags & kUnitRemoved)
            return;
        if ((u.simOrder.statusBits & kOrderStatusArriving) && !(t.flags & kStockType))
            ++r.military.underConstruction[typeClassGroup(t) & 3];
        recordHangarRoom(world, r, u, t);
    });
}

// A type-352 unit joins its hex's special base facility.
bool absorbIntoBase(World& world, const Region& r, CUnitList& u, const UnitType& t)
{
    if (u.unitType != kPendingSplitType || u.fireDelay != 0 || (u.simOrder.orderFlags & 0x8000))
        return false;
    Hex* hex = unitHex(world, u);
    if (!hex || hex->owner != u.owner)
        return false;
    // The list is walked only when bit 0 marks class 0 units on the hex. A unit there blocks the
    // joining if the owner sees it and is at war with its owner; an unseen one does not.
    if (hex->unitBits & 1)
        for (const CUnitList* c = firstUnitInHex(world, *hex); c; c = c->nextInHex) {
            if (!liveUnit(*c) || (c->stateFlags & (kUnitPlaced | 0x20u)) || c->unitClass != 0)
                continue;
            if (unitSeenBy(world, *c, u.owner) && r.simulated.atWar.has(c->owner))
                return false;
        }
    CUnitList* base = hexKindSixFacility(world, *hex);
    if (!base || (base->simOrder.statusBits & kOrderStatusReserve) || base->carrier)
        return false;
    const UnitType* bt = unitTypeById(world, base->unitType);
    if (!bt || !(bt->flags2 & kType2Special))
        return false;
    float S = standardSizeOf(world, t);
    if (!(S > 0.0f))
        S = 1.0f;
    // A unit of standard size adds 1 to the base's pending count, and the sum must stay below 7.2:
    // a base at 6 accepts one and reaches 7, then refuses the next at 8.
    const float value = u.itemCount / S + base->pendingCount;
    if (!(value < 7.2f))
        return false;
    // The level rises by one to at most 7, in both orders, so the shown order does not lag behind.
    base->simOrder.level = uint8_t(std::min(base->simOrder.level + 1, 7));
    base->viewOrder.level = uint8_t(std::min(base->viewOrder.level + 1, 7));
    base->pendingCount = value;
    removeUnit(world, u, 1);
    // True tells activeUnits to stop, because the unit has just been removed.
    return true;
}

// Units of the class group on the hex that count toward crowding.
void crowding(World& world, CUnitList& u, const Hex& hex, int group)
{
    if (!(hex.unitBits & (1u << group)))
        return;
    if (group == 1 && (u.stateFlags & (0x1000000u | 0x100u)))
        return;
    int count = 0;
    bool airBase = false;
    for (const CUnitList* c = firstUnitInHex(world, hex); c; c = c->nextInHex) {
        if (!liveUnit(*c))
            continue;
        if (c->stateFlags & kUnitPlaced) {
            const UnitType* ct = unitTypeById(world, c->unitType);
            if (!(c->stateFlags & kExcluded) && ct && (ct->flags & kTypeAirfield) && typeDeckCapacity(*ct) != 0)
                airBase = true;
            continue;
        }
        if (!(c->stateFlags & 0x20u) && c->unitClass == group)
            ++count;
    }
    // An airfield with deck capacity halves the class 1 count, rounding down: 15 units count as 7
    // and are not crowded.
    if (group == 1 && airBase)
        count /= 2;
    if (count > 7) {
        u.stateFlags |= 0x10000000u;
        // The loss is mild and repeats daily. With 14 units the factor is (0.841 + 9) * 0.1, about
        // 0.984; however many units there are, it stays above 0.9.
        u.condition = (std::sqrt(std::sqrt(7.0f / float(count))) + 9.0f) * u.condition * 0.1f;
    }
}

int32_t terrainEntrenchmentLimit(const World& world, const Hex& hex)
{
    const size_t t = hex.terrainType();
    // Terrain outside the table gives a limit of 0, so what the units themselves allow decides.
    if (t >= world.terrainTypes.size())
        return 0;
    int32_t limit = 0;
    // The limit is copied out bytewise, which avoids reading the field through a pointer of
    // another type.
    std::memcpy(&limit, world.terrainTypes[t].extra104, sizeof limit);
    return limit;
}

void entrench(World& world, CUnitList& u, Hex& hex)
{
    // The limit is the highest of the terrain's and those of the live, uncarried units of the hex
    // owner standing here, so one suitable unit raises it for the others.
    int32_t T = terrainEntrenchmentLimit(world, hex);
    for (const CUnitList* c = firstUnitInHex(world, hex); c; c = c->nextInHex)
        if (liveUnit(*c) && !c->carrier && c->owner == hex.owner)
            if (const UnitType* ct = unitTypeById(world, c->unitType))
                T = std::max<int32_t>(T, typeEntrenchmentLimit(*ct));
    float x = 1.0f;
    const int hx = packedHexX(u.position), hy = packedHexY(u.position);
    for (int d = 0; d <= 6; ++d) {
        int nx = 0, ny = 0;
        if (!hexNeighbour(world, hx, hy, d, nx, ny))
            continue;
        Hex* h = world.hexAt(nx, ny);
        // Help comes from hexes of the same owner that carry flag 0x10 and hold class 0 units.
        if (!h || h->owner != hex.owner || !(h->flags & 0x10) || !(h->unitBits & 1))
            continue;
        for (const CUnitList* c = firstUnitInHex(world, *h); c; c = c->nextInHex) {
            if (c->owner != hex.owner || (c->stateFlags & (kUnitPlaced | 0x100u)) || (c->simOrder.orderFlags & 0xFFFF00u))
                continue;
            const UnitType* ct = unitTypeById(world, c->unitType);
            // A helper of 100 items with both conditions at 1 and wear 0.25 adds 100 * 0.75 * 0.02
            // = 1.5. Wear above 1 adds nothing rather than taking away.
            if (ct && (ct->flags & 0x8000000))
                x += c->condition2 * c->condition * c->itemCount * std::max(1.0f - c->wear, 0.0f) * 0.02f;
        }
    }
    if (x > 1.0f)
        x = std::sqrt(x);
    // Without help x is 1 and the daily gain is 1, since 1.8 truncates. With x at 2.5 the root is
    // 1.58 and the gain 2.
    const int n = plat::floatToInt(x + 0.8f);
    // The bonus climbs by n a day up to T + n: with T = 20 and n = 2 it goes 19, 21, 22 and stays
    // there. On a hex with a lower limit it drops at once. fillCombatCache turns each point into
    // one percent of defence.
    u.defenceBonus = uint8_t(std::clamp(std::min(int(u.defenceBonus) + n, int(T) + n), 0, 100));
}

// Upkeep and manpower are taken before the joining test, so a unit absorbed today still counts in
// both. Stock pays upkeep and enters the fielded tally, but skips everything about condition and
// entrenchment.
void activeUnits(World& world, Region& r)
{
    RegionMilitary& m = r.military;
    const float qualityFactor = world.effects[r.index][8];
    forFiledUnits(world, world.activeSchedules, r.index, {0, 1, 2, 3, 4, 5}, [&](CUnitList& u, const UnitType& t) {
        m.upkeepTally += upkeepCharge(world, r, u, t);
        recordHangarRoom(world, r, u, t);
        if (t.flags & kStockType) {
            stockTally(r, t, true)[typeWeaponGroup(t)] += plat::floatToInt(u.itemCount);
            return;
        }
        r.armyInUnits += float(typeManpowerPerItem(t)) * u.itemCount;
        if (absorbIntoBase(world, r, u, t))
            return;
        // A weighted mean that closes 15 percent of the gap to its target daily: from 0.5 toward
        // 0.9 it gives (17 + 5.4) * 0.025 = 0.56. condition2 closes a sixth of its gap, alertness
        // half.
        u.condition = (34.0f * u.condition + 6.0f * qualityFactor * m.militaryRatingA) * 0.025f;
        u.condition2 = (25.0f * u.condition2 + 5.0f * m.militaryRatingB) / 30.0f;
        u.alertness = (r.alertlevel + u.alertness) * 0.5f;
        // Carried units and those without a position neither crowd nor dig in. Crowding comes
        // after the new condition because it scales that value.
        if (Hex* hex = u.position && !u.carrier ? unitHex(world, u) : nullptr) {
            crowding(world, u, *hex, u.unitClass & 3);
            if (u.unitClass == 0)
                entrench(world, u, *hex);
        }
        if (!(u.stateFlags & 0x20u))
            ++r.work.dayUnitCounts[4 + (u.unitClass & 3)];
        recomputeUnitStrength(u);
    });
}

// The action mark holds the training days left. At 0 a course is starting: it must exist, last at
// least a day and admit the unit's class, or the request is dropped. Later days work the mark down
// to the finish.
void trainReserveUnit(World& world, Region& r, CUnitList& u)
{
    UnitOrder& o = u.simOrder;
    const int level = o.level;
    const TrainingLevel* row = level >= 1 && level < kTrainingLevels ? &gTrainingLevels[level] : nullptr;
    // The request bit is cleared in both orders, so the shown order does not go on asking for
    // training.
    auto cancel = [&u] {
        u.simOrder.typeBits &= ~0x1000000u;
        u.viewOrder.typeBits &= ~0x1000000u;
    };
    if (u.actionMark == 0) {
        const int duration = row ? plat::floatToInt(row->values[kTrainingDuration]) : 0;
        if (!row || duration < 1 || !(row->flags & (1u << (u.unitClass & 31)))) {
            cancel();
            return;
        }
        u.actionMark = uint8_t(std::min(duration, 255));
    }
    // An empty treasury pauses the course without losing the days already done, because the mark
    // is left alone.
    if (!row || !(r.treasury > 0.0f))
        return;
    const float duration = row->values[kTrainingDuration];
    const int days = plat::floatToInt(duration);
    if (days < 1) {
        cancel();
        return;
    }
    // The experience is spread over the course: a table value of 50 over 10 days adds 0.05 a day.
    u.experience += row->values[kTrainingExperience] / duration * 0.01f;
    uint8_t* skills = unitSkills(u);
    for (int k = 0; k < 4; ++k) {
        // Whole-number division drops the remainder: a gain of 45 over 10 days gives 4 a day, 40
        // in all. The fourth skill gains nothing, and a skill at 200 or more no longer rises.
        const int gain = k < 3 ? plat::floatToInt(row->values[kTrainingSkills + k]) / days : 0;
        if (skills[k] < 200)
            skills[k] = uint8_t(std::min(skills[k] + gain, 255));
    }
    --u.actionMark;
    // The table's cost is charged per item on each training day, not divided by the duration.
    const float cost = row->values[kTrainingCost] * u.itemCount;
    r.military.trainingSpending += cost;
    r.treasury -= cost;
    // reserveUnits has already multiplied the condition by 0.9 today, so training brings the net
    // change to 0.99.
    u.condition *= 1.1f;
    u.condition2 *= 1.01f;
    if (u.actionMark == 0) {
        static constexpr uint32_t kQualification[4] = {0x2, 0x4, 0x8, 0x10};
        // A finished course replaces any earlier qualification, so a unit holds one at a time:
        // level 3 sets 0x8. These are the state bits fillCombatCache matches with hex and terrain
        // flags for its 1.3 factor.
        if (level >= 1 && level <= 4)
            u.stateFlags = (u.stateFlags & ~0x1Eu) | kQualification[level - 1];
        u.simOrder.level = 0;
        u.viewOrder.level = 0;
        cancel();
        // The same pair of calls that buildOneDay makes for a unit to be activated on completion.
        switchUnitReserve(world, u, 0);
        switchUnitReserve(world, u, 1);
    }
}

void reserveUnits(World& world, Region& r)
{
    RegionMilitary& m = r.military;
    forFiledUnits(world, world.reserveSchedules, r.index, {0, 1, 2, 3, 5}, [&](CUnitList& u, const UnitType& t) {
        recordHangarRoom(world, r, u, t);
        if (t.flags & kStockType) {
            m.upkeepTally += upkeepCharge(world, r, u, t);
            stockTally(r, t, false)[typeWeaponGroup(t)] += plat::floatToInt(u.itemCount);
            return;
        }
        // Units in reserve pay a fifth of the charge, while stock above pays it in full.
        // unitYearlyUpkeep repeats this rule and has to change with it.
        m.upkeepTally += upkeepCharge(world, r, u, t) * 0.2f;
        ++r.work.dayUnitCounts[u.unitClass & 3];
        u.condition *= 0.9f;
        // Alertness is cleared after the charge, which still depends on the old value.
        u.alertness = 0.0f;
        if (u.simOrder.typeBits & 0x1000000u)
            trainReserveUnit(world, r, u);
        recomputeUnitStrength(u);
    });
}

// The day's military tallies start again.
void clearDayTallies(Region& r)
{
    // The tallies must be zero before the passes run, because construction, activeUnits and
    // reserveUnits add to them. For the hangar minimum, 0 also serves as the mark for no entry.
    RegionMilitary& m = r.military;
    std::fill(std::begin(r.stockProduced), std::end(r.stockProduced), 0);
    std::fill(std::begin(r.baseStockProduced), std::end(r.baseStockProduced), 0);
    std::fill(std::begin(m.fieldedStock), std::end(m.fieldedStock), 0);
    std::fill(std::begin(m.baseFieldedStock), std::end(m.baseFieldedStock), 0);
    // The unpaid construction starts with the day (the hex pass, before this one, adds to it).
    m.constructionSpending = m.trainingSpending = m.upkeepTally = 0.0f;
    std::fill(std::begin(m.serviceSpending), std::end(m.serviceSpending), 0.0f);
    std::fill(std::begin(m.underConstruction), std::end(m.underConstruction), int16_t(0));
    std::fill(std::begin(m.hangarRoomMax), std::end(m.hangarRoomMax), uint8_t(0));
    std::fill(std::begin(m.hangarRoomMin), std::end(m.hangarRoomMin), uint8_t(0));
}
} // namespace

// Returns upkeepCharge with the same reserve discount as the daily pass, so the two agree. An
// unknown owner or type gives 0.
float unitYearlyUpkeep(World& world, const CUnitList& u)
{
    const Region* r = world.region(u.owner);
    const UnitType* t = unitTypeById(world, u.unitType);
    if (r == nullptr || t == nullptr)
        return 0.0f;
    const float charge = upkeepCharge(world, *r, u, *t);
    const bool reserve = (u.simOrder.statusBits & kOrderStatusReserve) != 0;
    return reserve && !(t->flags & kStockType) ? charge * 0.2f : charge;
}

void forcesYearlyCosts(World& world, const Region& region, float& pay, float& upkeep)
{
    float army = 0.0f;
    upkeep = 0.0f;
    for (const CUnitList* u : unitsOwnedBy(world, region.index)) {
        const UnitType* t = unitTypeById(world, u->unitType);
        if (t == nullptr || (u->stateFlags & kUnitRemoved))
            continue;
        upkeep += unitYearlyUpkeep(world, *u);
        // Pay counts the manpower of units on duty, leaving out facilities and stock, while the
        // upkeep above also includes those and the reserve.
        if (!(u->simOrder.statusBits & kOrderStatusReserve) && !(u->stateFlags & kUnitPlaced) && !(t->flags & kStockType))
            army += float(typeManpowerPerItem(*t)) * u->itemCount;
    }
    pay = 2.0f * region.gdpc * army;
}

void dailyMilitaryPass(World& world)
{
    // Region 0 is skipped, and the cap keeps the index inside the schedule tables even if more
    // regions exist.
    const int last = std::min<int>(int(world.state.highestRegionIndex), kScheduleRegions - 1);
    auto forLive = [&](auto&& pass) {
        for (int i = 1; i <= last; ++i)
            if (Region* r = world.region(i); r && r->isLive())
                pass(*r);
    };
    // The combat caches start each day afresh: a cached value never outlives the day it was
    // computed in, so a game loaded from a save (which keeps no caches) fights as it would have.
    for (CLListItem* item = world.units.first; item; item = item->next)
        static_cast<CUnitList*>(item)->stateFlags2 &= ~kCombatCacheValid;
    // Each stage finishes for all live regions before the next begins. The ratings come first
    // because activeUnits uses them. Construction precedes the reserve pass, so a unit completed
    // into the reserve today already goes through that pass today.
    forLive([&](Region& r) {
        clearDayTallies(r);
        ratings(world, r);
    });
    forLive([&](Region& r) { construction(world, r); });
    forLive([&](Region& r) { activeUnits(world, r); });
    forLive([&](Region& r) { reserveUnits(world, r); });
}
