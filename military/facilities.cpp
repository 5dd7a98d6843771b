// Facilities in the hex slots, the hex's link improvements and the base facility's counters.
#include "military/facilities.h"

#include <algorithm>
#include <cmath>

#include "military/hex_units.h"
#include "military/unit_orders.h"
#include "military/unit_schedule.h"
#include "military/unit_spawn.h"
#include "military/unit_types.h"
#include "nation/production_queue.h"
#include "platform/floatmode.h"
#include "world/commands.h"
#include "world/dataload.h"
#include "world/region.h"
#include "world/session_state.h"
#include "world/unit_record.h"
#include "world/world_market.h"
#include "world/world.h"

namespace {

// Places facilities in a hex's six ordinary slots and its base slot, builds, links, wears and
// removes the hex's two improvement slots, and keeps counters on the base facility. An immediate
// placement creates a unit under the command's id and marks it kUnitExcluded; a simulated one
// looks up the unit by that id and clears the mark. Improvement state is held twice, in
// featureSlots for the simulated run and mapByte10 for the immediate one, while type and link
// directions in featureDetail are shared by both. An improvement started on bare water calls
// placeFacility to get its water base.
constexpr uint32_t kUnitIgnoredForSupport = 0x100;
constexpr uint32_t kTypeSupportsFacilities = 1u << 27;
constexpr uint32_t kType2NeedsWater = 1u << 3;
constexpr uint32_t kType2LowLevel = 1u << 7;
constexpr uint32_t kType2LandBase = 1u << 8;
constexpr uint32_t kType2BaseType = 1u << 12;
constexpr uint32_t kType2NoDefaultBase = 1u << 24;
constexpr size_t kSkillsOffset = 348;   // the four counter bytes in the stored unit image

const UnitType* typeOf(const World& world, int id) { return unitTypeById(world, id); }

// A placement that only the immediate run has made still carries kUnitExcluded and so does not
// count as live.
bool isLiveFacility(const CUnitList& u)
{
    return (u.stateFlags & kUnitPlaced) && !(u.stateFlags & (kUnitRemoved | kUnitExcluded)) && u.unitType != 0;
}

bool isBaseType(const World& world, int typeId)
{
    // The water base type counts as a base whatever its flags say, even when its type record is
    // not found.
    if (typeId == kWaterBaseType)
        return true;
    const UnitType* t = typeOf(world, typeId);
    return t && (t->flags2 & kType2BaseType);
}

bool isLocalHex(const World& world, const Hex& hex) { return hex.owner == world.state.localRegion; }

// Issues a build command (0x120, count 1) for the hex owner from an immediate run.
void issueBuild(World& world, const Hex& hex, int typeId)
{
    GameCommand cmd{};
    initCommandHeader(world, cmd, kCmdPlaceFacility);
    cmd.region = hex.owner;
    cmd.a0 = uint32_t(typeId);
    cmd.a1 = floatWord(1.0f);
    cmd.position = hexPackedPosition(world, hex);
    issueCommand(world, cmd, true);
}

// The type of an improvement slot from its link byte.
int slotImprovementType(const Hex& hex, int slot)
{
    // Bit 0x40 alone tells the two types apart; the six bits below it hold two link directions of
    // three bits each.
    return (hex.featureDetail[slot] & 0x40) ? kUnitTypeFeatureB : kUnitTypeFeatureA;
}

// Tests only the two link bits, so a slot that is claimed but has no valid link yet does not count
// as existing.
bool slotExists(const Hex& hex, int slot, bool simulated) { return (improvementNibble(hex, slot, simulated) & 3) != 0; }

void publishState(Hex& hex, bool simulated)
{
    // Copies the whole byte, so both slots of the immediate copy are replaced by the simulated
    // state. An immediate run changes nothing here, which keeps its own edits apart from
    // featureSlots.
    if (simulated)
        hex.mapByte10 = hex.featureSlots;
}

} // namespace

uint8_t typeBaseCategory(const UnitType& t) { return t.col106[0]; }
// The mask keeps the index within the two stored prerequisites; zero there means no prerequisite,
// as placeFacility reads it.
uint16_t typeFacilityPrerequisite(const UnitType& t, int i) { return t.col22[i & 1]; }
float typeImportance(const UnitType& t) { return t.col31; }
const float* typeProductTable(const World&, const UnitType& t)
{
    const RawProduction* p = unitTypeRawProduction(t);
    return p ? p->values : nullptr;
}

// The highest set bit wins: category 0x6 gives the base for 0x4, not the one for 0x2. Zero means
// none of the four bits is set and no base can be named.
int defaultBaseFor(uint8_t category)
{
    if (category & 0x8) return kDefaultBaseBit3;
    if (category & 0x4) return kDefaultBaseBit2;
    if (category & 0x2) return kDefaultBaseBit1;
    if (category & 0x1) return kDefaultBaseBit0;
    return 0;
}

int32_t hexLandCost(const World& world, const Hex& hex)
{
    const size_t t = hex.terrainType();
    // A terrain index beyond the table costs 0, which hexBareWater reads the same way as water.
    return t < world.terrainTypes.size() ? world.terrainTypes[t].moveCost[0] : 0;
}

bool hexTerrainWater(const World& world, const Hex& hex)
{
    const size_t t = hex.terrainType();
    return t < world.terrainTypes.size() && (world.terrainTypes[t].terrainFlags & kTerrainWater);
}

// Decided by a zero land cost, not by the terrain's water flag that hexTerrainWater reads. Hex
// flag 0x40 makes such a hex count as land for placement.
bool hexBareWater(const World& world, const Hex& hex) { return hexLandCost(world, hex) == 0 && !(hex.flags & 0x40); }

Hex* hexNeighbourOf(World& world, const Hex& hex, int d)
{
    const uint32_t p = hexPackedPosition(world, hex);
    int nx, ny;
    // Callers must expect null here: at the map edge some of the six directions have no neighbour.
    if (!hexNeighbour(world, packedHexX(p), packedHexY(p), d, nx, ny))
        return nullptr;
    return world.hexAt(nx, ny);
}

uint32_t hexPackedPosition(const World& world, const Hex& hex)
{
    const int width = world.header.width;
    if (width <= 0 || world.hexes.empty())
        return 0;
    // The index comes from the address, so the reference must be to an element of world.hexes; a
    // local copy of a hex would give a meaningless position. With width 100, index 205 becomes x
    // 5, y 2.
    const size_t index = size_t(&hex - world.hexes.data());
    return packHex(int(index % size_t(width)), int(index / size_t(width)));
}

// Finds the placed unit whose kind equals the slot number, since placeFacility stores the slot
// there. Null means the slot is free as seen by this run.
CUnitList* hexFacilityInSlot(World& world, const Hex& hex, int slot, bool simulated)
{
    const bool local = isLocalHex(world, hex);
    for (CUnitList* u = firstUnitInHex(world, hex); u; u = u->nextInHex) {
        if (!(u->stateFlags & kUnitPlaced) || (u->stateFlags & kUnitRemoved) || u->unitType == 0 || u->kind != slot)
            continue;
        // A facility still marked kUnitExcluded is seen only by an immediate run on a hex of the
        // local region. The simulated run must not see it, or its outcome would depend on which
        // region is local.
        if ((u->stateFlags & kUnitExcluded) && (simulated || !local))
            continue;
        return u;
    }
    return nullptr;
}

CUnitList* hexFacilityWithFlags2(World& world, const Hex& hex, uint32_t bits)
{
    for (CUnitList* u = firstUnitInHex(world, hex); u; u = u->nextInHex) {
        if (!isLiveFacility(*u))
            continue;
        const UnitType* t = typeOf(world, u->unitType);
        // One matching bit is enough when several are passed.
        if (t && (t->flags2 & bits))
            return u;
    }
    return nullptr;
}

// Adds up the supporting units on the hex and its six neighbours, then dampens the total with a
// square root. The result is 1.0 when nothing supports the hex, and placeFacility takes anything
// above that as support being present.
float hexFacilitySupport(World& world, const Hex& hex, bool* noteFlag20)
{
    float sum = 0.0f;
    bool flag20 = false;
    // Step 6 stands for the hex itself; 5 down to 0 are the neighbour directions.
    for (int d = 6; d >= 0; --d) {
        const Hex* h = d == 6 ? &hex : hexNeighbourOf(world, hex, d);
        // Only hexes of the same owner count. The two bit tests skip a hex before its unit list is
        // walked, and they also decide whether its flag 0x20 is noted.
        if (!h || h->owner != hex.owner || !(h->flags & 0x10) || !(h->unitBits & 1))
            continue;
        if (h->flags & 0x20)
            flag20 = true;
        for (const CUnitList* u = firstUnitInHex(world, *h); u; u = u->nextInHex) {
            // Placed units are facilities and give no support themselves; this counts the unplaced
            // units of the hex's owner.
            if ((u->stateFlags & (kUnitPlaced | kUnitIgnoredForSupport)) || u->owner != hex.owner)
                continue;
            const UnitType* t = typeOf(world, u->unitType);
            // An order with any of bits 8 to 23 set takes the unit out of the support sum.
            if (!t || !(t->flags & kTypeSupportsFacilities) || (u->simOrder.orderFlags & 0x00FFFF00u))
                continue;
            // Wear above 1 is held at zero so that a worn unit cannot lower the sum. With no wear
            // and a product of condition2, condition and itemCount of 150, the unit adds 3.0.
            sum += u->condition2 * u->condition * u->itemCount * std::max(1.0f - u->wear, 0.0f) * 0.02f;
        }
    }
    if (noteFlag20)
        *noteFlag20 = flag20;
    const float support = 1.0f + sum;
    // A sum of 3 gives 1 + 3 = 4 and so a support of 2.
    return support > 1.0f ? std::sqrt(support) : support;
}

// True when at least one product the type makes still has room on this hex; the other products may
// be full. A type without a product table, or a world without a market, fails.
bool facilityResourceTest(World& world, const Hex& hex, const UnitType& type)
{
    const float* out = typeProductTable(world, type);
    const WorldMarket* market = worldMarketOf(world);
    if (!out || !market)
        return false;
    // The output of the producers already on the hex, the separate kind apart.
    float existing[kProductCount] = {}, separate[kProductCount] = {};
    for (const CUnitList* u = firstUnitInHex(world, hex); u; u = u->nextInHex) {
        if (!(u->stateFlags & kUnitTypeFlag1000) || (u->stateFlags & kUnitRemoved) || u->unitType == 0)
            continue;
        const UnitType* t = typeOf(world, u->unitType);
        const float* p = t ? typeProductTable(world, *t) : nullptr;
        if (!p)
            continue;
        // Output of kType2Producer types is added in full later on, while the rest is held to the
        // hex's capacity.
        float* sum = (t->flags2 & kType2Producer) ? separate : existing;
        for (int j = 0; j < kProductCount; ++j)
            sum[j] += p[j];
    }
    // The resource word holds a two-bit level for each of the first eight products.
    const uint16_t resources = uint16_t(hex.mapBytes14[0] | (hex.mapBytes14[1] << 8));
    for (int j = 0; j < kProductCount; ++j) {
        // Product j sits at bits 2j and 2j+1: a resource word of 0x0009 gives product 0 level 1
        // and product 1 level 2. Products from the ninth on have level 0.
        const int level = j < 8 ? (resources >> (2 * j)) & 3 : 0;
        // hexresmults holds four base amounts, then four capacities, both indexed by level.
        const float capacity = market->hexresmults[4 + level];
        const float base = (market->products[j].bwmterrain & 1) ? market->hexresmults[level] : 0.0f;
        // Existing output above the capacity counts as exactly the capacity. Otherwise the
        // terrain's base amount is added to it, so the base amount alone can already use up the
        // room.
        const float used = separate[j] + (existing[j] > capacity ? capacity : base + existing[j]);
        if (out[j] > 0.0f && used < capacity)
            return true;
    }
    return false;
}

bool facilityFitsHexResources(World& world, const Hex& hex, const UnitType& type)
{
    // Types flagged kType2Producer and types that make nothing are not bound to the hex's
    // resources.
    if ((type.flags2 & kType2Producer) || !typeProductTable(world, type))
        return true;
    return facilityResourceTest(world, hex, type);
}

// Returns 1 when the facility was placed, or could be placed in a test, and 0 otherwise. A test
// creates no unit and issues no command. A simulated run needs the unit to exist already under
// commandId.
int placeFacility(World& world, Hex& hex, bool simulated, uint32_t commandId, int typeId, float count, bool testOnly,
                  bool complete, bool localOnly)
{
    const bool local = isLocalHex(world, hex);
    if ((localOnly && !local) || typeId == 0)
        return 0;
    const UnitType* type = typeOf(world, typeId);
    if (!type)
        return 0;
    const bool baseType = isBaseType(world, typeId);
    // Builds for a missing base or prerequisite are issued only from a real immediate run on a
    // local hex, so the simulated run and tests never add commands.
    const bool issues = !simulated && !testOnly && local;
    int slot = -1;
    int landBase = 0;   // the base type the land rule reads
    const int flag = simulated ? 1 : 0;

    if (!baseType) {
        const uint16_t prereq[2] = {typeFacilityPrerequisite(*type, 0), typeFacilityPrerequisite(*type, 1)};
        // A prerequisite of zero counts as already met.
        bool have[2] = {prereq[0] == 0, prereq[1] == 0};
        int freeSlots = 0;
        for (int s = 0; s < 6; ++s) {
            const CUnitList* f = hexFacilityInSlot(world, hex, s, simulated);
            if (!f) {
                ++freeSlots;
                continue;
            }
            for (int i = 0; i < 2; ++i)
                if (f->unitType == prereq[i])
                    have[i] = true;
        }
        if (freeSlots == 0)
            return 0;
        // Each missing prerequisite will need a slot of its own. With four of six slots taken and
        // one prerequisite missing, 2 - 1 leaves one slot and the placement goes on; with two
        // missing it is refused.
        for (int i = 0; i < 2; ++i)
            if (!have[i])
                --freeSlots;
        if (freeSlots < 1)
            return 0;

        const CUnitList* base = hexFacilityInSlot(world, hex, kBaseSlot, simulated);
        if (!base) {
            const int chosen = defaultBaseFor(typeBaseCategory(*type));
            // A type whose default base carries kType2NoDefaultBase can only go where a suitable
            // base already stands.
            if (const UnitType* d = typeOf(world, chosen); d && (d->flags2 & kType2NoDefaultBase))
                return 0;
            // The default base is not on the hex yet, but the land rules below must judge the hex
            // as if it were.
            landBase = chosen;
            if (issues && chosen)
                issueBuild(world, hex, chosen);
        } else {
            const UnitType* bt = typeOf(world, base->unitType);
            // The base and the facility must share at least one of the four low category bits: 0x6
            // and 0x4 fit, 0x2 and 0x4 do not.
            if (!bt || !(bt->flags2 & kType2BaseType) || !(typeBaseCategory(*bt) & typeBaseCategory(*type) & 0xF))
                return 0;
            landBase = base->unitType;
        }
        if (issues)
            for (int i = 0; i < 2; ++i)
                if (!have[i])
                    issueBuild(world, hex, prereq[i]);
        // The lowest free slot is taken, as this run sees the hex.
        for (int s = 0; s < 6 && slot < 0; ++s)
            if (!hexFacilityInSlot(world, hex, s, simulated))
                slot = s;
        if (slot < 0)
            return 0;
    } else {
        // A hex holds one base at a time, so a second one is refused rather than replacing the
        // first.
        if (hexFacilityInSlot(world, hex, kBaseSlot, simulated))
            return 0;
        slot = kBaseSlot;
        landBase = typeId;
    }

    CUnitList* unit = nullptr;
    if (!testOnly) {
        if (!simulated) {
            Region* owner = world.region(hex.owner);
            if (!owner)
                owner = world.region(0);
            if (owner) {
                GameCommand made{};
                // The new unit takes the command's id, which is how the lookup below finds it.
                made.id = commandId;
                made.a0 = uint32_t(typeId);
                made.a1 = floatWord(count);
                made.position = hexPackedPosition(world, hex);
                createUnitInProduction(world, *owner, made);
            }
        }
        // In a simulated run this is the first look at the unit; if it has been removed since the
        // order, the placement ends here.
        unit = world.findUnitById(commandId);
        if (!unit || (unit->stateFlags & kUnitRemoved))
            return 0;
    } else if (!facilityFitsHexResources(world, hex, *type)) {
        return 0;
    }

    // The placement tests.
    auto refuse = [&]() {
        if (unit) {
            countOrderEdit(*unit, flag);
            // A refused simulated placement leaves nothing behind in production.
            if (simulated && !unit->inHexList)
                world.removeUnit(unit);
        }
        return 0;
    };
    bool needsWater = (type->flags2 & kType2NeedsWater) != 0;
    // The need for water is inherited: a type whose prerequisite needs it needs it too. One
    // neighbouring water hex is enough.
    for (int i = 0; i < 2 && !needsWater; ++i)
        if (const UnitType* p = typeOf(world, typeFacilityPrerequisite(*type, i)))
            needsWater = (p->flags2 & kType2NeedsWater) != 0;
    if (needsWater) {
        bool water = false;
        for (int d = 0; d < 6 && !water; ++d)
            if (const Hex* n = hexNeighbourOf(world, hex, d))
                water = hexTerrainWater(world, *n);
        if (!water)
            return refuse();
    }
    const UnitType* lb = typeOf(world, landBase);
    // The two branches mirror each other. Bare water takes only a base that can stand there, and a
    // base with category bit 0x8 is refused anywhere else. With no known base type, bare water is
    // refused but land passes.
    if (hexBareWater(world, hex)) {
        if (!lb || !(typeHexMoveValue10(*lb) || (lb->flags2 & kType2LandBase) || (typeBaseCategory(*lb) & 0x8)))
            return refuse();
    } else if (lb && (typeBaseCategory(*lb) & 0x8)) {
        return refuse();
    }
    // Below supply level 2 a placement needs a low-level type, the map editor, or, for a base
    // only, supporting units on or around the hex.
    if (hex.supplyLevel < 2 && !(type->flags2 & kType2LowLevel) && !sessionState().mapEditor &&
        !(baseType && hexFacilitySupport(world, hex) > 1.0f))
        return refuse();

    // A test must leave before this point, since everything below writes to the unit and it has
    // none.
    if (testOnly)
        return 1;

    // The unit may already stand in the unit list under the region that ordered it: the
    // hex's owner takes it as any change of owner does (the owner index learns of it).
    setUnitOwner(world, *unit, hex.owner);
    unit->unitType = int16_t(typeId);
    // The slot number is stored as the kind, and later slot searches match on it.
    unit->kind = uint8_t(slot);
    unit->stateFlags |= kUnitPlaced;
    unit->unitClass = typeClassGroup(*type);
    unit->category = type->unitCategory;
    unit->position = hexPackedPosition(world, hex);
    // The mark hides an immediate placement from the simulated run until the simulated placement
    // clears it.
    if (simulated)
        unit->stateFlags &= ~kUnitExcluded;
    else
        unit->stateFlags |= kUnitExcluded;
    orderCopy(*unit, flag).statusBits &= ~kOrderStatusReserve;
    if (simulated) {
        setUnitFullCount(world, *unit, count);
        // A complete facility gets its count and is made active at once; otherwise it starts with
        // a count of 0 against the full count set above.
        if (complete) {
            setUnitCount(world, *unit, count);
            resetUnitOrder(world, *unit, true, false);
            setUnitActive(world, *unit, true, false, false);
        } else {
            setUnitCount(world, *unit, 0.0f);
            resetUnitOrder(world, *unit, true, true);
        }
    }
    linkUnitIntoHex(world, *unit, hex);
    // The placed facility takes its place in the schedule tables now, as every live unit has
    // one (a game loaded from a save or started again would file it so).
    if (simulated && !unit->scheduleEntry)
        fileUnit(world, scheduleTableOf(*unit), *unit);
    countOrderEdit(*unit, flag);
    return 1;
}

// Slot 0 is the low four bits and slot 1 the high four. Within them, 1 and 2 mark links 0 and 1 as
// valid, and 4 is set until the improvement is complete. A state of 0x50 read for slot 1 gives 5:
// link 0 valid, not complete.
uint8_t improvementNibble(const Hex& hex, int slot, bool simulated)
{
    const uint8_t state = simulated ? hex.featureSlots : hex.mapByte10;
    return uint8_t((state >> (4 * (slot & 1))) & 0xF);
}

void setImprovementNibble(Hex& hex, int slot, bool simulated, uint8_t nibble)
{
    uint8_t& state = simulated ? hex.featureSlots : hex.mapByte10;
    const int shift = 4 * (slot & 1);
    state = uint8_t((state & ~(0xF << shift)) | ((nibble & 0xF) << shift));
}

void initImprovementSlot(World&, Hex& hex, int slot, bool simulated, int improvementType)
{
    // Both copies must be empty, because featureDetail is shared and claiming the slot again would
    // overwrite the type and directions in use by the other run.
    if (improvementNibble(hex, slot, true) != 0 || improvementNibble(hex, slot, simulated) != 0)
        return;
    // Both values set the two directions to 6, which means no direction; they differ only in the
    // type bit 0x40.
    hex.featureDetail[slot] = improvementType == kUnitTypeFeatureB ? 0xF6 : 0xB6;
    setImprovementNibble(hex, slot, simulated, uint8_t((improvementNibble(hex, slot, simulated) & ~0x8) | 0x4));
    publishState(hex, simulated);
}

void setImprovementDirection(World&, Hex& hex, bool simulated, int slot, int link, int direction, bool force)
{
    const uint8_t valid = uint8_t(link ? 2 : 1);
    // Both copies: the simulated one and the run's own.
    if (!force && ((improvementNibble(hex, slot, true) & valid) || (improvementNibble(hex, slot, simulated) & valid)))
        return;
    const int shift = link ? 3 : 0;
    // Only the three bits of this link change: 0xB6 with link 1 set to direction 2 becomes 0x96,
    // and link 0 stays at 6.
    hex.featureDetail[slot] = uint8_t((hex.featureDetail[slot] & ~(7 << shift)) | ((direction & 7) << shift));
    setImprovementNibble(hex, slot, simulated, uint8_t(improvementNibble(hex, slot, simulated) | valid));
    publishState(hex, simulated);
}

// Adds a direction to an existing slot of the same type if one has a free link, and claims a new
// slot only when none has. Returns 0 without a change when the direction is already linked or both
// slots are taken.
int startHexImprovement(World& world, Hex& hex, bool simulated, uint32_t commandId, int improvementType,
                        int direction, bool complete, bool localOnly)
{
    if (localOnly && !isLocalHex(world, hex))
        return 0;
    if ((improvementType != kUnitTypeFeatureA && improvementType != kUnitTypeFeatureB) || direction < 0 ||
        direction > 5)
        return 0;
    // A claimed slot of the same type without a mark: a link in that direction already, or a
    // free link to take the direction.
    for (int s = 0; s < 2; ++s) {
        // This pass covers both slots before anything is written, so a link held by slot 1 is not
        // added again to slot 0.
        const uint8_t n = improvementNibble(hex, s, simulated);
        if (n == 0 || (n & 0x8) || slotImprovementType(hex, s) != improvementType)
            continue;
        for (int link = 0; link < 2; ++link) {
            const int dir = (hex.featureDetail[s] >> (link * 3)) & 7;
            if ((n & (link ? 2 : 1)) && dir == direction)
                return 0;
        }
    }
    for (int s = 0; s < 2; ++s) {
        const uint8_t n = improvementNibble(hex, s, simulated);
        if (n == 0 || (n & 0x8) || slotImprovementType(hex, s) != improvementType)
            continue;
        for (int link = 0; link < 2; ++link) {
            const int dir = (hex.featureDetail[s] >> (link * 3)) & 7;
            if (!(n & (link ? 2 : 1)) || dir == 6) {
                setImprovementDirection(world, hex, simulated, s, link, direction, false);
                return 1;
            }
        }
    }
    int slot = -1;
    // Slot 1 is tried before slot 0. An immediate run also needs the simulated copy to be empty,
    // since both share the slot's detail byte.
    for (int s = 1; s >= 0 && slot < 0; --s)
        if (improvementNibble(hex, s, simulated) == 0 && (simulated || improvementNibble(hex, s, true) == 0))
            slot = s;
    if (slot < 0)
        return 0;
    // On water the improvement must continue one of the same type next to it and must also touch
    // land. Two different neighbours may meet these two conditions.
    if (hexTerrainWater(world, hex)) {
        bool sameType = false, land = false;
        for (int d = 0; d < 6; ++d) {
            const Hex* n = hexNeighbourOf(world, hex, d);
            if (!n)
                continue;
            for (int s = 0; s < 2; ++s)
                if (improvementNibble(*n, s, simulated) != 0 && slotImprovementType(*n, s) == improvementType)
                    sameType = true;
            if (hexLandCost(world, *n) != 0 || (n->flags & 0x40))
                land = true;
        }
        if (!sameType || !land) {
            publishState(hex, simulated);
            return 0;
        }
    }
    initImprovementSlot(world, hex, slot, simulated, improvementType);
    if (!(improvementNibble(hex, slot, true) & 1) && !(improvementNibble(hex, slot, simulated) & 1))
        setImprovementDirection(world, hex, simulated, slot, 0, direction, true);
    // Bare water has nothing to carry the improvement, so a water base is placed with the same
    // command id unless the base slot is already filled.
    if (hexBareWater(world, hex) && !hexFacilityInSlot(world, hex, kBaseSlot, simulated))
        placeFacility(world, hex, simulated, commandId, kWaterBaseType, 1.0f, false, complete, localOnly);
    if (complete) {
        // Clearing bit 0x4 marks the slot complete; its link bits stay as they are.
        setImprovementNibble(hex, slot, simulated, uint8_t(improvementNibble(hex, slot, simulated) & ~0x4));
        hex.featurePresent = kImprovementCompleteCondition;
    }
    publishState(hex, simulated);
    return 1;
}

// With bit 0x80 clear the rate starts at about 0.667 and rises slightly with supply level. With it
// set the rate starts at a third, and a hex held by its secondRegion adds up to another third,
// reached when mapByte2 is 240. At 120 and supply level 0 it is 1.5 / 3 = 0.5.
float hexWearRate(const Hex& hex)
{
    if (!(hex.unitBits & 0x80))
        return float(hex.supplyLevel) * 0.0026666666f + 0.6666666f;
    const float held = hex.owner == hex.secondRegion ? std::min(float(hex.mapByte2) * 0.004166667f, 1.0f) : 0.0f;
    return (held + float(hex.supplyLevel) * 0.008f + 1.0f) * 0.33333334f;
}

void wearHexImprovement(World& world, Hex& hex, int slot)
{
    if (!slotExists(hex, slot, true))
        return;
    const UnitType* t = typeOf(world, slotImprovementType(hex, slot));
    const float work = t ? typeBuildWorkPerItem(*t) : 0.0f;
    // A type without build work does not wear.
    if (!(work > 0.0f))
        return;
    const int w = plat::floatToInt((1.0f / work) * hexWearRate(hex) * 10.0f * -240.0f);
    // The factor -240 makes w zero or negative, so each call takes at least 1. A w of -2 gives a
    // loss of 3, cut to what is left so that the byte cannot wrap below zero.
    const int loss = std::min(1 - w, int(hex.featurePresent));
    hex.featurePresent = uint8_t(hex.featurePresent - loss);
    if (hex.featurePresent == 0 && (slotExists(hex, 0, true) || slotExists(hex, 1, true)))
        removeHexImprovement(world, hex, slot);
}

namespace {
// Calls visit(neighbour, direction back) for each valid link of the slot (simulated copy)
// that points at a neighbour on the map.
template <typename Visit>
void forEachLinkedNeighbour(World& world, Hex& hex, int slot, Visit&& visit)
{
    const uint8_t n = improvementNibble(hex, slot, true);
    for (int link = 0; link < 2; ++link) {
        const int dir = (hex.featureDetail[slot] >> (link * 3)) & 7;
        if (!(n & (link ? 2 : 1)) || dir >= 6)
            continue;
        // Directions pair up so that opposite ones add to 5: 0 with 5, 1 with 4, 2 with 3.
        if (Hex* other = hexNeighbourOf(world, hex, dir))
            visit(*other, 5 - dir);
    }
}
} // namespace

// Takes a slot away and first cuts the links that neighbours hold towards this hex. The neighbours
// are found through the slot's own links, so its detail byte can be cleared only afterwards.
void removeHexImprovement(World& world, Hex& hex, int slot)
{
    forEachLinkedNeighbour(world, hex, slot, [&](Hex& neighbour, int back) {
        Hex* other = &neighbour;
        for (int s = 0; s < 2; ++s) {
            uint8_t on = improvementNibble(*other, s, true);
            if (on == 0)
                continue;
            for (int l = 0; l < 2; ++l)
                if (((other->featureDetail[s] >> (l * 3)) & 7) == back) {
                    // The cut link gets direction 6 but keeps its valid bit. Later code treats
                    // such a link as free, so the neighbour can be joined again.
                    other->featureDetail[s] = uint8_t((other->featureDetail[s] & ~(7 << (l * 3))) | (6 << (l * 3)));
                    on |= uint8_t(l ? 2 : 1);
                }
            setImprovementNibble(*other, s, true, on);
            const int a = other->featureDetail[s] & 7, b = (other->featureDetail[s] >> 3) & 7;
            // A neighbour's slot with no direction left disappears as well. If its other link
            // still points elsewhere, say directions 2 and 6, the slot stays.
            if ((a == 6 || a == back) && (b == 6 || b == back)) {
                // Only the emptied slot goes; the neighbour's other slot stays.
                other->featureDetail[s] = 0;
                setImprovementNibble(*other, s, true, 0);
                if (!slotExists(*other, 1 - s, true))
                    other->featurePresent = 0;
            }
            other->mapByte10 = other->featureSlots;
        }
    });
    hex.featureDetail[slot] = 0;
    // An empty slot is known by its zero state, not by the zero detail byte, which on its own
    // would read as two links in direction 0.
    setImprovementNibble(hex, slot, true, 0);
    setImprovementNibble(hex, slot, false, 0);
    hex.featurePresent = 0;
}

// Makes links mutual: each neighbour this slot points at gets a link back, in a slot of the same
// type. A neighbour with no such slot, or with both links in use, is left unchanged.
void linkImprovementNeighbours(World& world, Hex& hex, int slot)
{
    slot &= 1;
    const int type = slotImprovementType(hex, slot);
    forEachLinkedNeighbour(world, hex, slot, [&](Hex& neighbour, int back) {
        Hex* other = &neighbour;
        for (int s = 0; s < 2; ++s) {
            const uint8_t on = improvementNibble(*other, s, true);
            if (on == 0 || (on & 0x8) || slotImprovementType(*other, s) != type)
                continue;
            int freeLink = -1;
            bool joined = false;
            for (int l = 0; l < 2; ++l) {
                const int d = (other->featureDetail[s] >> (l * 3)) & 7;
                const bool valid = (on & (l ? 2 : 1)) != 0;
                if (valid && d == back)
                    joined = true;
                else if (freeLink < 0 && (!valid || d == 6))
                    freeLink = l;
            }
            // Stopping here keeps the neighbour's other slot from taking a second link back to the
            // same hex.
            if (joined)
                break;
            if (freeLink >= 0) {
                // The write is forced because a link cut earlier still has its valid bit, and
                // without force setImprovementDirection would leave it at direction 6.
                setImprovementDirection(world, *other, true, s, freeLink, back, true);
                break;   // one slot of the type per neighbour takes the link
            }
        }
    });
}

// Points into the unit's own stored image, so writing through it changes the unit.
uint8_t* unitSkills(CUnitList& unit) { return unit.rest + kSkillsOffset; }

bool baseBuildsFor(World& world, const CUnitList& base, int carrierKind, bool onDuty)
{
    if (!(base.stateFlags & kUnitPlaced) || (base.stateFlags & (kUnitRemoved | kUnitExcluded)) || base.unitType == 0)
        return false;
    // On duty means neither in reserve nor carried by another unit; without onDuty such a base
    // still qualifies.
    if (onDuty && ((base.simOrder.statusBits & kOrderStatusReserve) || base.carrier))
        return false;
    const UnitType* t = unitTypeById(world, base.unitType);
    return t && (t->flags2 & kType2Base) && typeBaseRole(*t) == 0 && typeBuildSlots(*t) != 0 &&
           (typeServiceMask(*t) & carrierKindServiceMask(carrierKind));
}

int adjustHexBaseCounter(World& world, Hex& hex, int counter, int delta)
{
    CUnitList* base = hexFacilityInSlot(world, hex, kBaseSlot, true);
    // Zero is returned both for a missing base or bad counter and for a counter that stands at
    // zero, so callers cannot tell these apart.
    if (!base || counter < 0 || counter > 3)
        return 0;
    uint8_t& c = unitSkills(*base)[counter];
    // The sum is made as an int and clamped before it goes back into the byte: 250 + 10 stops at
    // 255 and 3 - 5 at 0.
    c = uint8_t(std::clamp(int(c) + delta, 0, 255));
    return c;
}

// Turns the base's pending count into units spawned at its position, one per pass. The amount is
// subtracted before the spawn, so the loop ends even when no unit could be made.
void drainBasePending(World& world, CUnitList& base)
{
    while (base.pendingCount > 0.0f) {
        float taken;
        // The limit of 1.2 avoids a tiny last unit. A count of 2.5 splits into 1, 1 and 0.5, while
        // 2.1 splits into 1 and 1.1.
        if (base.pendingCount >= 1.2f) {
            taken = 1.0f;
            base.pendingCount -= 1.0f;
        } else {
            taken = base.pendingCount;
            base.pendingCount = 0.0f;
        }
        // Both copies of the order drop one level per unit made, and neither goes below zero.
        if (base.simOrder.level > 0) --base.simOrder.level;
        if (base.viewOrder.level > 0) --base.viewOrder.level;
        CUnitList* made = spawnUnits(world, base.owner, kPendingSplitType, 1, base.position, 0, 1, nullptr, 1);
        if (made) {
            // A last part such as 0.5 scales the item count of the new unit. Strength is
            // recomputed afterwards because both item count and condition have changed.
            made->itemCount *= taken;
            made->condition = base.condition;
            recomputeUnitStrength(*made);
        }
    }
}
