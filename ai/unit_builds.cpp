// Unit-type scoring and the computer player's build passes: units ordered at production
// facilities by the region's build sequences, and missiles bought within its allowance.
#include "ai/unit_builds.h"

#include <algorithm>

#include "ai/ai_commands.h"
#include "ai/ai_passes.h"
#include "ai/ai_state.h"
#include "ai/ai_tables.h"
#include "military/facilities.h"
#include "military/unit_types.h"
#include "nation/news.h"
#include "nation/research_queue.h"
#include "world/units_by_owner.h"
#include "world/commands.h"
#include "world/hex.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/unit_types.h"
#include "world/world.h"

namespace {

// Scores unit types for a region and turns the winners into orders. scoreUnitType blends two
// weight rows, adjusts them to the region's state and sums them against each type's columns; both
// build passes choose their types through it. planAiUnitBuilds fills free slots at each production
// facility by stepping through a build sequence, while planAiMissileBuys scores its choices once
// and then spends a budget on them. The sequence, platform and target cursors live in
// AiRegionState and carry on from call to call. The per-category type index is shared by all
// regions and must be forgotten when the type table is replaced.
constexpr int kWeightedGroups = 22;          // UNITWEIGHTING holds two rows per group
constexpr int kMissileGroup = 8;
constexpr int kMissileTargetKinds = 4;
constexpr int kPlatformKinds = 5;
constexpr uint32_t kTypeNotBuilt = 0x1000000;    // second flag word: never built
constexpr uint32_t kUnitFacilityState = 0x2000;
constexpr uint32_t kUnitUnderConstruction = 0x40000000;
constexpr uint32_t kBuildFacility2 = 0x10;       // second flag word: builds units
constexpr uint32_t kBuildExcluded2 = 0x1000 | 0x60;
constexpr uint32_t kFacilityHeld = 0x8000000;    // view order's second flag word
constexpr int kPendingReserveKind = 6;           // kind byte of a hex's base unit
constexpr int kStatusUnitOrdered = 458;
constexpr int kMissileValueIndex[kMissileTargetKinds] = {6, 1, 2, 0};

// Named views of the type record this pass reads.
float typeSizeValue(const UnitType& t) { return t.col34; }
uint8_t typeBlocked(const UnitType& t) { return t.col93to102[1]; }

const UnitType* usedType(const World& world, int id)
{
    // Id 0 means no type, and the range is checked before indexing; a record whose name is 0 is an
    // unused slot and also gives null.
    if (id <= 0 || size_t(id) >= world.unitTypes.size())
        return nullptr;
    const UnitType& t = world.unitTypes[size_t(id)];
    return t.name != 0 ? &t : nullptr;
}

// The first research entry of the region for a unit design, if its project is live (neither
// cancelled nor done).
bool designUnderWay(World& world, int region, int typeId)
{
    if (region < 0 || region >= kMaxRegions)
        return false;
    // The flags are read while the lock is held, and only a bool leaves the function, so no list
    // pointer is used after the unlock.
    plat::Lock lock(world.researchLock);
    for (CLListItem* item = world.researchLists[region].first; item; item = item->next) {
        const auto& p = *static_cast<const CResearchList*>(item);
        if (p.kind != 2 || p.item != typeId)
            continue;
        return !(p.flags[0] & (kProjectCancelled | kProjectDone));
    }
    return false;
}

// Tells whether the region already has something further along the type's successor chain. If A
// leads to B and B to C, a region holding C makes A not worth researching.
bool chainHasAvailable(World& world, const UnitType& t, int region)
{
    int next = typeSuccessor(t);
    // The guard ends the walk after 64 steps, so a loop in the successor links cannot hang the
    // pass.
    for (int guard = 0; next != 0 && guard < 64; ++guard) {
        const UnitType* n = usedType(world, next);
        if (!n)
            return false;
        if (regionHasType(world, *n, region))
            return true;
        next = typeSuccessor(*n);
    }
    return false;
}

// The type ids of each category, so a scoring walks only its own category's types. Built on
// first use for a type table; the table does not change while a game runs, and the session's
// end (releaseAiState) forgets the index.
struct TypeIndex {
    const UnitType* table = nullptr;
    size_t size = 0;
    std::vector<int> byGroup[kWeightedGroups];
};
TypeIndex gTypeIndex;

const std::vector<int>& typesOfGroup(const World& world, int g)
{
    // The address and size of the table serve as the key. A table refilled at the same address
    // with the same size would look unchanged, which is why forgetAiTypeIndex has to be called on
    // replacement.
    if (gTypeIndex.table != world.unitTypes.data() || gTypeIndex.size != world.unitTypes.size()) {
        gTypeIndex.table = world.unitTypes.data();
        gTypeIndex.size = world.unitTypes.size();
        for (std::vector<int>& ids : gTypeIndex.byGroup)
            ids.clear();
        // Ids are added in ascending order, and the scoring's tie rule depends on that. Types of a
        // category beyond the tables are left out.
        for (size_t id = 1; id < world.unitTypes.size(); ++id) {
            const UnitType& t = world.unitTypes[id];
            if (t.name != 0 && t.unitCategory < kWeightedGroups)
                gTypeIndex.byGroup[t.unitCategory].push_back(int(id));
        }
    }
    // The caller must have checked g against kWeightedGroups, as scoreUnitType does; there is no
    // check here.
    return gTypeIndex.byGroup[g];
}

bool isProductionFacility(const UnitType& t)
{
    return (t.flags2 & kBuildFacility2) && !(t.flags2 & kBuildExcluded2) && typeBuildSlots(t) != 0 &&
           typeBlocked(t) == 0;
}

bool isLiveFacility(const CUnitList& u)
{
    return (u.stateFlags & kUnitFacilityState) && !(u.stateFlags & kUnitRemoved);
}

bool inReserve(const UnitOrder& o) { return o.statusBits & kOrderStatusReserve; }

} // namespace

// Clearing the key as well as the lists makes the next scoring rebuild the index. No reference
// from typesOfGroup may be held across this call.
void forgetAiTypeIndex() { gTypeIndex = TypeIndex{}; }

uint8_t aiBuildEmphasis(const Region& region, int entry)
{
    // An entry outside 0..7 reads as no emphasis.
    return entry >= 0 && entry < 8 ? region.immediate.policyBytes[entry] : 0;
}

uint32_t aiPreferenceFlags(const Region& region) { return region.immediate.cabinet[5].priorities; }

int aiGroupFamily(int group)
{
    // Group 21 stands apart from the 0..6 run but belongs to the same family, so each of the 22
    // weighted groups has a family.
    if ((group >= 0 && group <= 6) || group == 21)
        return 0;
    if (group >= 7 && group <= 14)
        return 1;
    if (group >= 15 && group <= 20)
        return 2;
    return -1;
}

float aiBuildPrice(const World& world, int typeId)
{
    const UnitType* t = unitTypeById(world, typeId);
    // An unknown type is priced at 0.
    return t ? standardSizeOf(world, *t) : 0.0f;
}

int scoreUnitType(World& world, const Region& region, int g, float p, bool flagA, bool flagB, bool flagC, int s,
                  uint32_t platforms, int levelLimit, float* bestScore, AiTypeMode mode)
{
    // The weights of the group (of the missile target kind for missiles); groups beyond the
    // tables have none.
    const WeightingRow* low;
    const WeightingRow* high;
    if (g == kMissileGroup) {
        // A target kind out of range returns before anything is scored and leaves bestScore
        // untouched.
        if (s < 0 || s >= kMissileTargetKinds)
            return 0;
        // The rows come in pairs, low then high: target kind 2 uses rows 4 and 5.
        low = &gMissileWeighting[2 * s];
        high = &gMissileWeighting[2 * s + 1];
    } else {
        if (g < 0 || g >= kWeightedGroups)
            return 0;
        low = &gUnitWeighting[2 * g];
        high = &gUnitWeighting[2 * g + 1];
    }
    float w[30];
    // A linear blend: with p = 0.25, a low weight of 2 and a high weight of 6 give 1.5 + 1.5 = 3.
    for (int i = 0; i < 30; ++i)
        w[i] = low->weights[i] * (1.0f - p) + high->weights[i] * p;
    if (flagA) {
        w[3] += 2.0f;
        w[4] += 1.0f;
    }
    if (flagC)
        w[5] += 2.0f;
    if (flagB)
        w[6] += 1.0f;
    if (region.popminreserve < 30000.0f)
        w[23] += 1.0f;
    float x = (aiPreferenceFlags(region) & 0x20) ? w[28] + 2.0f : w[28];
    // From 500 million up, the weight falls with the treasury: 3 billion takes off 0.2 and 15
    // billion takes off 1. Below that, a negative treasury included, it gains 1 instead.
    if (region.treasury >= 500000000.0f)
        x -= region.treasury * 6.6666665e-11f;
    else
        x += 1.0f;
    const int family = aiGroupFamily(g);
    // Entries 4 to 6 hold the emphasis of families 0 to 2. An emphasis of 50 gives q = 0.5, which
    // takes 0.75 from weight 29 and 0.5 from weight 28.
    const float q = family >= 0 ? float(aiBuildEmphasis(region, 4 + family)) * 0.01f : 0.0f;
    // The floor at 0 matters: a negative weight would reverse the column's effect and reward what
    // it is meant to count against.
    w[29] = std::max(0.0f, w[29] - 1.5f * q);
    w[28] = std::max(0.0f, x - q);

    int best = 0;
    float bestValue = -10000.0f;
    const int r = region.index;
    for (const int id : typesOfGroup(world, g)) {
        // These exclusions hold in each mode: unused records, types never built, facilities and
        // types whose col13 is 0.
        const UnitType& t = world.unitTypes[size_t(id)];
        if (t.name == 0 || (t.flags2 & kTypeNotBuilt) || (t.flags & kTypeFacility) || t.col13 == 0 ||
            t.unitCategory != g)
            continue;
        switch (mode) {
        case AiTypeMode::Available:
            if (!regionHasType(world, t, r))
                continue;
            break;
        case AiTypeMode::Design:
            if (!designUnderWay(world, r, id))
                continue;
            break;
        case AiTypeMode::Research:
            // A type is no research candidate if the region has it, is already designing it, or
            // has one of its successors.
            if (regionHasType(world, t, r) || designUnderWay(world, r, id) || chainHasAvailable(world, t, r))
                continue;
            if (!canFieldUnitType(world, t, -1, int(region.techlevel), r, false, -1, false, 0))
                continue;
            break;
        }
        if (g == kMissileGroup) {
            // The target kind picks which attack value must be non-zero: kind 0 looks at value 6,
            // kind 3 at value 0. Kind 3 also needs type flag 0x4.
            if (typeAttack(t, kMissileValueIndex[s]) == 0)
                continue;
            if (s == 3 && !(t.flags & 0x4))
                continue;
            // One shared platform bit is enough, and the level limit is inclusive: a limit of 2
            // admits level 2 and refuses level 3.
            if (!(typePlatforms(t) & platforms) || int(typeLevel(t)) > levelLimit)
                continue;
            const uint32_t rules = region.immediate.regionFlags;   // the region's strike permissions
            // Each of the three type bits needs its own permission from the region, and a type
            // carrying several needs all of them.
            if (((t.flags2 & 0x10000) && !(rules & 0x4)) || ((t.flags2 & 0x40000) && !(rules & 0x2)) ||
                ((t.flags2 & 0x20000) && !(rules & 0x1000)))
                continue;
            // Types without 0x80000 are left out at low emphasis: an emphasis of 30 gives p = 0.3
            // and excludes them, 50 lets them in.
            if (!(t.flags2 & 0x80000) && p < 0.4f)
                continue;
        }
        float score = 0.0f;
        // The sum starts at column 1, so weight 0 has no influence on the score.
        for (int i = 1; i < 30; ++i)
            score += w[i] * unitTypeColumnValue(world, i, t);
        // Ties keep the earlier type, which is the lowest id because the index is in ascending
        // order.
        if (score > bestValue) {
            bestValue = score;
            best = id;
        }
    }
    // The score is written only on success, so a caller's starting value survives when no type
    // qualifies; the research pass relies on this.
    if (best != 0 && bestScore)
        *bestScore = bestValue;
    return best;
}

int countHexReserveUnits(World& world, const CUnitList& facility, int bitValue)
{
    int n = 0;
    for (const CUnitList* unit : unitsOwnedBy(world, facility.owner)) {
        const CUnitList& u = *unit;
        if ((u.stateFlags & (kUnitFacilityState | kUnitRemoved)) ||
            u.position != facility.position || !unitTypeById(world, u.unitType))
            continue;
        const UnitOrder& v = u.viewOrder;
        // The arriving bit is reduced to 0 or 1 so it can be compared with bitValue; the build
        // pass asks for 1 to count units on their way into the hex's reserve.
        const int bit = (v.statusBits & kOrderStatusArriving) ? 1 : 0;
        if (bit == bitValue && (inReserve(v) || u.carrier) && !(v.stateFlags & 0xC0000000u))
            ++n;
    }
    return n;
}

void planAiUnitBuilds(World& world, Region& region)
{
    AiRegionState& state = aiRegionState(region.index);
    const uint32_t policy = region.immediate.flags;
    // The facilities first: ordering adds units to the world's list.
    std::vector<CUnitList*> facilities;
    for (CUnitList* u : unitsOwnedBy(world, region.index)) {
        const UnitType* t = unitTypeById(world, u->unitType);
        if (isLiveFacility(*u) && t && !inReserve(u->simOrder) &&
            isProductionFacility(*t) && !(u->viewOrder.stateFlags & kFacilityHeld))
            facilities.push_back(u);
    }
    for (CUnitList* facility : facilities) {
        // The pointer can be dereferenced unchecked because the loop above kept only facilities
        // whose type was found.
        const UnitType& ft = *unitTypeById(world, facility->unitType);
        for (int k = 0; k < 3; ++k) {
            // Bits 0x100, 0x200 and 0x400 of the region's flags switch the three build categories
            // on, and the facility must serve the category too.
            if (!(policy & (0x100u << k)) || !(typeServiceMask(ft) & carrierKindServiceMask(k)))
                continue;
            int capacity = 0;
            const CUnitList* base = nullptr;
            // Capacity is pooled over the hex, not taken from this facility alone: two matching
            // facilities with 3 slots each give 6. The same walk finds the hex's base unit, which
            // holds the count of slots in use.
            for (CLListItem* item = world.units.first; item; item = item->next) {
                auto* u = static_cast<CUnitList*>(item);
                if (u->position != facility->position || !isLiveFacility(*u))
                    continue;
                const UnitType* t = unitTypeById(world, u->unitType);
                if (!t)
                    continue;
                if (!inReserve(u->simOrder) && !u->carrier && isProductionFacility(*t) &&
                    (typeServiceMask(*t) & carrierKindServiceMask(k)))
                    capacity += typeBuildSlots(*t);
                if (!base && !(u->stateFlags & kUnitUnderConstruction) && u->kind == kPendingReserveKind)
                    base = u;
            }
            // Entry k of the base's skill values is the busy count for category k; a hex without a
            // base counts as having none busy.
            const int busy = base ? unitSkills(*const_cast<CUnitList*>(base))[k] : 0;
            // With 6 slots, 2 busy and 1 unit arriving, 3 orders can be placed. Zero or less means
            // the hex is full for this category.
            int n = capacity - busy - countHexReserveUnits(world, *facility, 1);
            if (n <= 0)
                continue;
            const int emphasis = aiBuildEmphasis(region, k);
            // Emphasis 0..33 selects sequence level 0, 34..67 level 1, and 68 or more level 2; the
            // min keeps values from 102 up on the last row.
            const int level = std::min(emphasis / 34, 2);
            const float p = float(emphasis) * 0.01f;
            // A reference into the region's state, so the place in the sequence carries over to
            // the next facility and the next call.
            uint8_t& cursor = state.buildCursors[k];
            for (int attempt = 0; attempt < n; ++attempt) {
                const BuildSequenceRow& row = gBuildSequence[3 * k + level];
                // The low five bits are the type group and the top three the scoring flags: 0xA3
                // means group 3 with flags A and C.
                uint32_t e = row.entries[cursor & 15];
                // When the reserve population is below 10000, a group 0 entry gives way to the one
                // after it. The cursor still moves by one, so that next entry comes up again on
                // the following attempt. Position 15 has no look-ahead.
                if ((e & 0x1F) == 0 && region.popminreserve < 10000.0f && cursor < 15)
                    e = row.entries[(cursor + 1) & 15];
                cursor = uint8_t((cursor + 1) & 15);
                const int t = scoreUnitType(world, region, int(e & 0x1F), p, e & 0x80, e & 0x40, e & 0x20, 0, 0, 0,
                                            nullptr, AiTypeMode::Available);
                if (t == 0) {
                    // An entry that yields no type does not use up a slot: the limit grows by one
                    // to make up for it. It stops growing at 16, so a sequence with nothing to
                    // build ends after one full turn of its 16 entries.
                    if (n < 16)
                        ++n;
                    continue;
                }
                // The price travels as the bit pattern of a float in a command word, and the
                // facility's position is added afterwards to say where the unit is produced.
                GameCommand cmd = aiCommand(world, region.index, kCmdProduceUnit, uint32_t(t),
                                            floatWord(aiBuildPrice(world, t)), 0);
                cmd.position = facility->position;
                issueAiCommand(world, cmd);
                const uint32_t args[4] = {uint32_t(t), world.unitTypes[size_t(t)].unitCategory, 0, 0};
                postStatusLine(world, region.index, kStatusUnitOrdered, args, 0);
            }
        }
    }
}

void planAiMissileBuys(World& world, Region& region)
{
    AiRegionState& state = aiRegionState(region.index);
    // The allowance is the region's limit of stock-item production slots and the missiles
    // counted against it the slots in use; the stop switch halts stock-item production.
    const RegionMilitary& military = region.military;
    const int allowance = military.specialRequestLimit, counted = region.armyCounters[1];
    if ((military.stockProductionWord & 1) || counted >= allowance)
        return;
    // The budget goes three past the free slots: an allowance of 10 with 8 counted gives 5. After
    // the check above it is at least 4.
    int budget = allowance - counted + 3;
    const float p = float(aiBuildEmphasis(region, 3)) * 0.01f;
    const RegionBlock& block = region.immediate;

    // Choices by platform, target kind and pick, where 0 means none. They are scored once up
    // front, since a scoring walks a whole category, and then reused in each round below.
    int table[kPlatformKinds][kMissileTargetKinds][4] = {};
    bool any = false;
    for (int c = 0; c < kPlatformKinds; ++c) {
        if (!(block.platformPermission & (1u << c)))
            continue;
        // The level arrays cover only platforms 0..3, so platform 4 gets a fixed limit of 256
        // instead of reading past them.
        const int enable = c < 4 ? block.autoBuildLevels[c] : 256;
        const int second = c < 4 ? block.autoBuildLevels2[c] : 256;
        if (enable == 0)
            continue;
        for (int s = 0; s < kMissileTargetKinds; ++s) {
            if (!(block.missilePermission & (1u << s)))
                continue;
            // Picks 0 and 2 use the same arguments, so the best type under the second limit comes
            // up twice for each target; picks 1 and 3 share the first limit and differ in flag A.
            const struct { bool a; int level; } picks[4] = {{false, second}, {true, enable}, {false, second},
                                                           {false, enable}};
            for (int e = 0; e < 4; ++e) {
                table[c][s][e] = scoreUnitType(world, region, kMissileGroup, p, picks[e].a, false, false, s, 1u << c,
                                               picks[e].level, nullptr, AiTypeMode::Available);
                any = any || table[c][s][e] != 0;
            }
        }
    }
    // With an empty table the rounds below would move the cursors without spending anything.
    if (!any)
        return;

    const bool computer = region.status == kRegionComputer;
    uint8_t& pc = state.missilePlatformCursor;
    uint8_t& tc = state.missileTargetCursor;
    if (pc > 4)
        pc = 0;
    // Each round of the walk covers every platform kind from the cursor on; the cursors
    // resume where the budget ran out on the next day.
    for (int rounds = 0; budget > 0 && rounds < 8; ++rounds) {
        for (; pc < kPlatformKinds && budget > 0; ++pc) {
            if (tc > 3)
                tc = 0;
            for (; tc < kMissileTargetKinds; ++tc) {
                for (int e = 0; e < 4; ++e) {
                    const int t = table[pc][tc][e];
                    if (t == 0)
                        continue;
                    const UnitType& type = world.unitTypes[size_t(t)];
                    const float size = typeSizeValue(type);
                    const int n = size >= 4.0f ? 1 : 2;
                    uint32_t f = (type.flags2 & 0x80000) ? 5 : 0;
                    if (computer) {
                        // A computer region places one order, for 1 unit at size 5 or more and
                        // otherwise for 5, and pays one budget point per unit.
                        const int count = size >= 5.0f ? 1 : 5;
                        if (!(type.flags2 & 0x70000))
                            f = 5;
                        issueAiCommand(world, aiCommand(world, region.index, kCmdProduceStockUnit, uint32_t(t),
                                                        uint32_t(count), f));
                        budget -= count;
                    } else {
                        for (int i = 0; i < n; ++i)
                            issueAiCommand(world, aiCommand(world, region.index, kCmdProduceStockUnit, uint32_t(t),
                                                            1, f));
                        // Other regions place single-unit orders and pay double: a type of size 3
                        // gives two orders and costs 4.
                        budget -= 2 * n;
                    }
                }
                // The budget is tested only after all four picks of a target, so it can end below
                // zero: starting at 4, four orders of 5 leave -16.
                if (budget <= 0) {
                    // Leaving the loop skips its own increment, so both cursors are stepped by
                    // hand here and below. A walk that stops at platform 1, target 2 resumes at
                    // platform 2, target 3; a target of 4 is reset to 0 on re-entry.
                    ++tc;
                    break;
                }
            }
            if (budget <= 0) {
                ++pc;
                break;
            }
            // A platform whose targets were all visited leaves the cursor at 4, so the next
            // platform starts again from target 0.
            tc = 0;
        }
        if (pc >= kPlatformKinds)
            pc = 0;
    }
}
