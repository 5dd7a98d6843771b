// The computer player's notices and its immediate military response.
#include "ai/ai_notices.h"

#include <algorithm>
#include <cstring>

#include "ai/ai_commands.h"
#include "ai/ai_state.h"
#include "ai/ai_tables.h"
#include "military/unit_operations.h"
#include "military/unit_routes.h"
#include "military/unit_types.h"
#include "world/units_by_owner.h"
#include "world/commands.h"
#include "world/hex.h"
#include "world/player_slots.h"
#include "world/unit_record.h"
#include "world/unit_types.h"
#include "world/world.h"

namespace {

// Turns notices, each with a value, a place or enemy unit and a number of units wanted, into unit
// orders. New notices are filed in the region's held list and answered at once; the review later
// frees finished ones and answers others again. An answer scans the candidate lists by class,
// ranks fitting units into eight slots and orders the best until enough are assigned. The lists,
// class counts and sent-out marks live in the region's AI state and carry over between answers, so
// one answer changes what the next can use. The candidate lists must be built before any answer
// can find units.
constexpr int kVictoryUnitType = 6001;
constexpr uint32_t kOrderActive = 0x40000;
constexpr uint32_t kOrderNoDistance = 0x100000;
constexpr uint32_t kOrderOptionBlocked = 0x40000000;   // third flag word: not for the computer
constexpr uint32_t kUnitEmbarked = 0x100000;
constexpr uint32_t kTypeSpecialAnswer = 0x20000000;    // needs a kind-0 notice's option
constexpr uint32_t kTypeNoTerritory = 0x80000000;
constexpr uint32_t kTypeNoCargoAnswer = 0x10000000;

// The values of a unit type the response reads.
float combatValue(const UnitType& t, int i) { return float(typeAttack(t, i)); }
uint16_t typeRating(const UnitType& t) { return t.col17; }
float typeResponseValue(const UnitType& t) { return t.col31; }

const Hex* hexAtPacked(World& world, uint32_t packed)
{
    return packed ? world.hexAt(packedHexX(packed), packedHexY(packed)) : nullptr;
}

bool seenBy(const CUnitList& u, int region)
{
    // One bit per region, 32 to a word: region 37 is bit 5 of word 1. The range check comes first
    // because it guards the array index.
    return region >= 0 && region < 256 && (u.scheduleWords[region >> 5] >> (region & 31)) & 1u;
}

bool inReserve(const UnitOrder& o) { return o.statusBits & kOrderStatusReserve; }

// The reserve check of the military: whether a unit in reserve may be called out.
bool reserveCheckAccepts(World& world, CUnitList& unit) { return checkUnitReserveRequest(world, unit); }

// What a carrier's riders are worth to a response (type weight x count + loads).
float cargoValue(World& world, const CUnitList& carrier)
{
    float sum = 0.0f;
    for (const CUnitList* c = carrier.nextCarried; c; c = c->nextCarried) {
        // Written as a negated comparison so that a NaN count is skipped too. A rider whose type
        // is unknown still adds its two loads, with a weight of 0.
        if (!(c->itemCount > 0.0f))
            continue;
        const UnitType* ct = unitTypeById(world, c->unitType);
        const float weight = ct ? typeWeightPerItem(*ct) : 0.0f;
        sum += weight * c->itemCount + c->load2 + c->load1;
    }
    return sum;
}

// One place in the ranking of an answer. A null unit marks it empty, and a lower score is better.
struct Slot {
    CUnitList* unit = nullptr;
    float score = 0.0f;
};

GameCommand orderCommand(World& world, const CUnitList& u, uint32_t target, uint32_t kind, uint32_t noticeUnit,
                         uint8_t priority)
{
    GameCommand cmd{};
    initCommandHeader(world, cmd, kCmdIssueUnitOrder);
    cmd.region = u.owner;
    cmd.position = target;
    cmd.a0 = u.id;
    cmd.a1 = kind;
    cmd.a2 = noticeUnit;
    cmd.more[0] = priority;
    cmd.more[1] = 0;
    return cmd;
}

void lowerClassCount(AiRegionState& state, int k)
{
    // The counts are unsigned 16-bit, so the test for zero keeps a count from wrapping to 65535.
    if (k >= 0 && k < kAiUnitClasses && state.classCounts[k] > 0)
        --state.classCounts[k];
}

// The territory rule of a person-led region: may the unit act at P?
bool territoryAllows(World& world, const Region& region, const AiRegionState& state, const CUnitList& u,
                     const UnitType& t, int k, uint32_t target, const Hex* hexP)
{
    const bool armed = (k == 0 && (combatValue(t, 0) + combatValue(t, 1)) != 0.0f) || (k == 2 && combatValue(t, 6) != 0.0f);
    // An armed unit with this option set and no 0x10000 order flag loses the shortcut below and
    // must pass the ownership rules.
    const bool standing = (u.simOrder.optionFlags & 0x4000) && !(u.simOrder.orderFlags & 0x10000);
    if (!(t.flags & (kTypeSpecialAnswer | kTypeNoTerritory)) && armed && !standing) {
        const float capacity = u.itemCount * typeLoad1PerItem(t);
        const Hex* own = hexAtPacked(world, u.position);
        // An armed unit may act wherever the target lies if its first load is at least 99% full or
        // it stands on the region's own land. With a capacity of 200 that means a load of 198 or
        // more.
        if (u.load1 >= 0.99f * capacity || (own && own->owner == region.index))
            return true;
    }
    const int owner = hexP ? hexP->owner : 0;
    if (owner == region.index || k == 3)
        return true;
    // The region's own permissions: its policy word's entry bits, the passages granted to its
    // units of that kind and the owners it keeps them out of.
    const uint32_t rules = region.immediate.regionFlags;
    // Owner 0 is unowned ground. Water is open unless the rules forbid it, while land is closed
    // unless the rules allow it.
    if (owner == 0) {
        const bool water = hexP && hexP->terrainType() < world.terrainTypes.size() &&
                           (world.terrainTypes[hexP->terrainType()].terrainFlags & 1u);
        return water ? !(rules & kAiRulesNoUnownedWater) : (rules & kAiRulesUnowned) != 0;
    }
    (void)target;
    (void)state;
    // On foreign ground three things must hold together: the general permission, a passage from
    // that owner for the unit's class, and no block on that owner.
    return (rules & kAiRulesForeign) && passageSetOf(region, std::min(k, 2)).has(unsigned(owner)) &&
           !region.accessBlocked.has(unsigned(owner));
}

} // namespace

CUnitList* AiUnitIndex::find(uint32_t id) const
{
    // Both values mark places in a candidate list, 0 its end and kAiListUsed a spent entry, so
    // neither is looked up as a unit id.
    if (id == 0 || id == kAiListUsed)
        return nullptr;
    // The list is walked once, on the first real look-up, and later calls search the sorted copy.
    // Units added after that are not found, and the stored pointers are only good while those
    // units exist.
    if (!built_) {
        built_ = true;
        for (CLListItem* item = world_.units.first; item; item = item->next) {
            auto* u = static_cast<CUnitList*>(item);
            byId_.emplace_back(u->id, u);
        }
        // The stable sort keeps list order among equal ids, so the search returns the unit that
        // comes first in the world's list.
        std::stable_sort(byId_.begin(), byId_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    auto it = std::lower_bound(byId_.begin(), byId_.end(), id,
                               [](const auto& entry, uint32_t value) { return entry.first < value; });
    return it != byId_.end() && it->first == id ? it->second : nullptr;
}

// Keeps each list's storage and writes over it: word 0 is the capacity, ids start at word 1 and a
// 0 ends them. Each class has its own write position, so one walk over the region's units fills
// all four lists.
void initAiRegionState(World& world, Region& region)
{
    AiRegionState& state = aiRegionState(region.index);
    for (int k = 0; k < kAiUnitClasses; ++k) {
        state.classCounts[k] = 0;
        AiUnitList& list = state.lists[k];
        if (list.empty())
            list.assign(64, 0u);
        list[0] = uint32_t(list.size());
        list[1] = 0;
    }
    size_t next[kAiUnitClasses] = {1, 1, 1, 1};
    for (const CUnitList* u : unitsOwnedBy(world, region.index)) {
        if (u->stateFlags & (kUnitRemoved | kUnitPending | 0x20))
            continue;
        const UnitType* t = unitTypeById(world, u->unitType);
        if (!t || (t->flags & (kTypeFacility | kTypeMissile)))
            continue;
        const UnitOrder& view = u->viewOrder;
        // A candidate must be free of orders: only bits 16 to 23 of the order flags may be set,
        // and it may have no target unit, not be arriving and not be blocked.
        if ((view.orderFlags & ~0x00FF0000u) || view.targetUnit != 0 || (view.statusBits & kOrderStatusArriving) ||
            (view.optionFlags & kOrderOptionBlocked))
            continue;
        // The unit must hold more than half its standard size: of a standard 20, 11 items pass and
        // 10 do not.
        if (!(u->itemCount > standardSizeOf(world, *t) * 0.5f))
            continue;
        const int k = u->unitClass;
        if (k < 0 || k >= kAiUnitClasses)
            continue;
        AiUnitList& list = state.lists[k];
        // Grows the list while one word is still left for the closing 0. A 64-word list takes ids
        // in words 1 to 62; the next id doubles it to 128, and word 0 must then be set to the new
        // capacity.
        if (next[k] >= list.size() - 1) {
            list.resize(list.size() * 2, 0u);
            list[0] = uint32_t(list.size());
        }
        list[next[k]++] = u->id;
        state.classCounts[k] = uint16_t(std::min<int>(state.classCounts[k] + 1, 0xFFFF));
    }
    for (int k = 0; k < kAiUnitClasses; ++k)
        state.lists[k][next[k]] = 0;
}

// Works in two stages: the first scans the candidates and fills the slots, the second sends units
// from them. The notice itself is neither freed nor moved here; only its assigned count changes,
// which the review reads to decide whether it is finished.
void answerAiNotice(World& world, Region& region, RegionNotice& notice, const AiUnitIndex& units)
{
    RegionNoticeData& n = notice.data;
    AiRegionState& state = aiRegionState(region.index);
    const int M = aiLargestResponseLevel(region);
    // The highest response level sets the value a notice must exceed: level 60 asks for more than
    // 4000, level 100 for more than 0. The same test is repeated below with each class's own
    // level.
    if (!(n.value > (100 - M) * 100) || n.assigned >= n.wanted)
        return;
    if (n.kind < 0 || n.kind >= kAiResponseRows)
        return;

    uint32_t target = n.packedHex;
    if (n.unit != 0) {
        CUnitList* enemy = units.find(n.unit);
        // An enemy that is gone, in reserve, carried by another unit or not seen by this region
        // draws no answer. Otherwise its present position replaces the hex stored in the notice.
        if (!enemy || (enemy->stateFlags & kUnitRemoved) || !unitTypeById(world, enemy->unitType) ||
            inReserve(enemy->simOrder) || enemy->carrier || !seenBy(*enemy, region.index))
            return;
        target = enemy->position;
    }
    const Hex* hexP = hexAtPacked(world, target);
    const bool E = hexP && (hexP->flags & 0x4);
    const AiResponseRow& row = gAiResponse[n.kind];
    // A response row holds three values for each of its eight slots: flags, unit class and unit
    // category.
    auto slotFlags = [&](int i) { return uint32_t(row.values[3 * i]); };
    auto slotClass = [&](int i) { return row.values[3 * i + 1]; };
    auto slotGroup = [&](int i) { return row.values[3 * i + 2]; };

    Slot slots[8];
    for (int k = 0; k < kAiUnitClasses; ++k) {
        bool named = false;
        for (int i = 0; i < 8; ++i)
            named = named || slotClass(i) == k;
        if (!named)
            continue;
        const int L = aiResponseLevel(region, k);
        if (!(n.value > (100 - L) * 100))
            continue;
        AiUnitList& list = state.lists[k];
        for (size_t w = 1; w < list.size() && list[w] != 0; ++w) {
            if (list[w] == kAiListUsed)
                continue;
            CUnitList* u = units.find(list[w]);
            // A dropped entry is overwritten, not removed, because a 0 would end the list early
            // and shifting would disturb the walk.
            auto drop = [&] {
                list[w] = kAiListUsed;
                lowerClassCount(state, k);
            };
            if (!u) {
                drop();
                continue;
            }
            const UnitType* tp = unitTypeById(world, u->unitType);
            if (!tp) {
                drop();
                continue;
            }
            const UnitType& t = *tp;
            const UnitOrder& view = u->viewOrder;
            // A carrier with cargo answers by taking it to the spot (applied to every unit
            // that would be dropped or ranked).
            auto carrierTakesCargo = [&]() {
                // Applies only to class 2 carriers with riders that are not carried themselves. It
                // sends the order at once and spends the list entry, but does not raise the
                // notice's assigned count, so combat units are still sent as wanted.
                if (!(n.flags & 1) || k != 2 || !(typeLoad2PerItem(t) > 0.0f) || (t.flags & kTypeNoCargoAnswer) ||
                    u->carrier || !(cargoValue(world, *u) > 0.0f))
                    return false;
                const GameCommand cmd = orderCommand(world, *u, target, 0x22, 0, 3);
                issueAiCommand(world, cmd);
                drop();
                return true;
            };
            // a. Units no longer usable.
            bool unusable = (u->stateFlags & kUnitRemoved) || (view.optionFlags & kOrderOptionBlocked) ||
                            (u->stateFlags2 & kAiUnitReserved) || u->unitType == kVictoryUnitType;
            // Asking also erases the mark, so a unit ordered by an earlier answer is dropped once,
            // at the first scan that meets it. The list can take it in again when it is rebuilt.
            if (state.takeSentOut(u->id))
                unusable = true;   // sent out earlier: no longer a candidate
            if (unusable) {
                if (!carrierTakesCargo())
                    drop();
                continue;
            }
            int D0 = 0;
            bool toSupply = false;
            if (view.orderFlags & kOrderActive) {
                // b. Already on an order.
                if (n.kind == 0 || (view.orderFlags & 0x2080006u)) {
                    if (!carrierTakesCargo())
                        drop();
                    continue;
                }
                const int p = view.level & 3;
                const int R = aiResponseLevel(region, u->carrierKind);
                // A unit already under way is diverted only for a high enough value. With p = 1
                // and R = 50 the limit is 8000 - 3000 = 5000, and a smaller value leaves the unit
                // listed but unused.
                if (n.value < (5 - p) * 2000 - 60 * R)
                    continue;
                // Remembers how far the unit still has to go, so that below it is diverted only to
                // a nearer target. D0 stays 0, meaning no such limit, when the order has no
                // distance.
                if (!(view.orderFlags & kOrderNoDistance))
                    D0 = hexDistance(world, u->position, view.destHex);
                toSupply = true;
            }
            // Units diverted from an active order skip steps c to e and go straight to supply and
            // strength.
            if (!toSupply) {
                // c. Orders the computer player does not break off.
                if ((view.orderFlags & ~0x02800004u) || (k == 0 && (u->stateFlags & kUnitEmbarked))) {
                    if (!carrierTakesCargo())
                        drop();
                    continue;
                }
                // d. Territory (a person-led region's own rules).
                if (region.status != kRegionComputer &&
                    !territoryAllows(world, region, state, *u, t, k, target, hexP))
                    continue;
                // e. Kind rules.
                if (n.kind == 3) {
                    const float s = u->itemCount * typeLoad2PerItem(t);
                    if (s == 0.0f)
                        continue;
                    // No reserve unit is ranked for kind 3. One the check accepts stays listed for
                    // a later answer, and one it refuses is dropped.
                    if (inReserve(u->simOrder)) {
                        if (!reserveCheckAccepts(world, *u)) {
                            if (!carrierTakesCargo())
                                drop();
                        }
                        continue;
                    }
                    // The second load must be at least a quarter of capacity: 25 for a capacity of
                    // 100.
                    if (s * 0.25f > u->load2)
                        continue;
                } else if (n.kind == 0) {
                    if ((t.flags & kTypeSpecialAnswer) && n.option == 0)
                        continue;
                } else if (u->condition < 0.6f) {
                    continue;
                }
            }
            // f. Supply and strength.
            if (u->wear > 0.2f)
                continue;
            float need = typeLoad1PerItem(t) * u->itemCount;
            if (!u->carrier && u->nextCarried && u->load2 == 0.0f) {
                // If the riders take more than the carrier's second capacity, the excess lowers
                // the first load it needs. A need of 10 with room at -4 becomes 6, so 3 is enough
                // for the half-full test below.
                const float room = u->itemCount * typeLoad2PerItem(t) - carriedLoadSum(world, *u, true, true, false);
                if (room < 0.0f)
                    need = std::max(0.0f, need + room);
            }
            if (!(need * 0.5f <= u->load1) || !(typeLoad0PerItem(t) * u->itemCount * 0.5f <= u->load0))
                continue;
            const float strengthSetting = float((view.settings >> 2) & 3u);
            // The two-bit setting lowers the strength required: 0 asks for 80% of the full count,
            // 1 for 60%, 2 for 40% and 3 for 20%.
            if (u->itemCount < (0.8f - 0.2f * strengthSetting) * u->fullCount) {
                if (!carrierTakesCargo())
                    drop();
                continue;
            }
            const int d = hexDistance(world, u->position, target);
            // Units on the target hex or next to it are passed over, since d must be at least 2.
            if (!(d > 1 && (D0 == 0 || d < D0)))
                continue;
            if (carrierTakesCargo())
                continue;
            // Ranking: lower scores are better; a displaced unit moves on to later slots.
            float a;
            if (k == 0)
                a = E ? combatValue(t, 0) + combatValue(t, 1) : combatValue(t, 8) + combatValue(t, 10);
            else if (k == 1)
                a = combatValue(t, 3) + combatValue(t, 4);
            else
                a = combatValue(t, 6) + combatValue(t, 7);
            // Distance raises the score and good condition lowers it. Level 5, distance 10 and
            // condition 0.9 give 1.2 * 10 / 1.0 = 12, or 24 if the unit has any order flag set.
            float base = (1.0f + 0.04f * float(typeLevel(t))) * float(d) / (u->condition + 0.1f);
            if (view.orderFlags != 0)
                base *= 2.0f;
            CUnitList* moving = u;
            float movingScore = -1.0f;
            for (int i = 0; i < 8 && moving; ++i) {
                const UnitType* mt = unitTypeById(world, moving->unitType);
                if (!mt || slotClass(i) != k || slotGroup(i) != mt->unitCategory)
                    continue;
                if ((slotFlags(i) & 1) && ((k == 0 && typeRating(*mt) <= 39) || (k == 1 && mt->classByte != 13)))
                    continue;
                float score = movingScore;
                // Only the new unit is scored afresh for each slot, since slot flag 2 leaves its
                // combat strength out. A displaced unit keeps the score it had in the slot it
                // lost.
                if (moving == u) {
                    score = base;
                    // Stronger units get lower scores: with base 12, a = 5 and 18 items, 12 / 100
                    // * 2000 = 240. The added 10 keeps a unit with no combat value from dividing
                    // by zero.
                    if (!(slotFlags(i) & 2))
                        score = score / (a * u->itemCount + 10.0f) * 2000.0f;
                    movingScore = score;
                }
                if (!slots[i].unit) {
                    slots[i] = {moving, score};
                    moving = nullptr;
                } else if (slots[i].score > score) {
                    // After the swap, moving is the displaced unit and carries its old score to
                    // the later slots. If none of them takes it, it drops out of this answer but
                    // stays in the candidate list.
                    std::swap(slots[i].unit, moving);
                    std::swap(slots[i].score, score);
                    movingScore = score;
                }
            }
        }
    }

    // Dispatch from the slot after the last one used. The starting slot is fixed before the
    // first unit goes, so no slot (and no unit) is visited twice.
    const int turn = (world.state.minuteCounter % 4 == 0) ? 1 : 0;
    const float scale = world.header.mapScaleF;
    const int first = n.assigned;
    for (int j = 0; j < 8 && n.assigned < n.wanted; ++j) {
        // With two already assigned and turn 1, the order is 3, 4, 5, 6, 7, 0, 1, 2. Using
        // n.assigned here instead of first would shift the start with each unit sent.
        const int i = (first + j + turn) % 8;
        CUnitList* u = slots[i].unit;
        if (!u)
            continue;
        const UnitType* t = unitTypeById(world, u->unitType);
        if (!t || (u->stateFlags2 & kAiUnitReserved) ||
            ((t->flags & kTypeSpecialAnswer) && n.kind == 0 && (n.value < 1500 || !E)))
            continue;
        // The value sets the worst score worth sending: 4000 gives 500, and 1000 on a higher
        // difficulty. More than 50 units in the class raise it further, threefold at 100 and at
        // most fourfold from 150.
        float v = float(n.value) * 0.125f;
        if (world.setup.head.difficulty[0] > 1)
            v *= 2.0f;
        const int k = std::clamp<int>(u->unitClass, 0, kAiUnitClasses - 1);
        const int c = state.classCounts[k];
        if (c > 50)
            v *= std::min(float(c) * 0.02f + 1.0f, 4.0f);
        if (!hexP || hexP->secondRegion != region.index)
            v *= 0.5f;
        // However valuable the notice, the limit cannot pass one set by the unit's type, which
        // counts double for class 0.
        v = std::min(v, (k == 0 ? 2.0f : 1.0f) * typeResponseValue(*t) + 4.0f * scale);
        if (!(scale * slots[i].score < v))
            continue;
        // The mark is set before the reserve check, so a unit refused there also leaves the
        // candidates at the next scan.
        state.markSentOut(u->id);
        if (inReserve(u->simOrder) && !reserveCheckAccepts(world, *u))
            continue;
        uint32_t kind = 1;
        // The larger the class count, the lower the value that selects kind 0x29: with 200 units,
        // 800 is enough.
        if ((n.kind == 0 && t->extra9 == 0) || (c > 100 && n.value >= 1000 - c))
            kind = 0x29;
        // One step for each 2000 of value, up to 3: 4500 gives priority 2.
        const uint8_t priority = uint8_t(std::min(n.value / 2000, 3));
        issueAiCommand(world, orderCommand(world, *u, target, kind, n.unit, priority));
        ++n.assigned;
        lowerClassCount(state, k);
        // A kind 0 notice gets one ordinary unit per answer, even if more are wanted; later
        // answers may send others.
        if (n.kind == 0 && !(t->flags & kTypeSpecialAnswer))
            break;
    }
}

void holdAiNotice(World& world, Region& region, RegionNotice* n)
{
    AiRegionState& state = aiRegionState(region.index);
    n->next = nullptr;
    // Into the held list, highest value first, the newer first among equals.
    if (!state.held || n->data.value >= state.held->data.value) {
        n->next = state.held;
        state.held = n;
    } else {
        RegionNotice* prev = state.held;
        // Stops before the first notice of equal or lower value, which puts the new one ahead of
        // its equals.
        while (prev->next && prev->next->data.value > n->data.value)
            prev = prev->next;
        n->next = prev->next;
        prev->next = n;
    }
    // Two kind-15 notices of one minute close together draw answers through one of them.
    const RegionNotice* after = n->next;
    // Only the direct neighbour in the list is compared. With wanted at 0 the new notice is never
    // answered, and the next review frees it as finished.
    if (after && n->data.kind == 15 && after->data.kind == 15 && after->data.minute == n->data.minute &&
        hexDistance(world, n->data.packedHex, after->data.packedHex) <= 2)
        n->data.wanted = 0;
}

void takeAiNotices(World& world, Region& region, const AiUnitIndex& units)
{
    RegionNotice* taken = takeRegionNotices(region.index);
    while (taken) {
        RegionNotice* n = taken;
        // The next link must be read first, because filing the notice overwrites it.
        taken = n->next;
        holdAiNotice(world, region, n);
        answerAiNotice(world, region, *n, units);
    }
}

void planAiMilitary(World& world, Region& region, const AiUnitIndex& units)
{
    AiRegionState& state = aiRegionState(region.index);
    // Limits answers to notices below 5000 to one for each 15 units of class 0, so 45 units allow
    // three. Notices of 5000 or more are answered without using the budget.
    int budget = state.classCounts[0] / 15;
    const int M = aiLargestResponseLevel(region);
    RegionNotice* prev = nullptr;
    RegionNotice* n = state.held;
    while (n) {
        RegionNotice* next = n->next;
        const RegionNoticeData& d = n->data;
        // A notice lives as many minutes as its value: one of value 300 from minute 1000 is freed
        // after minute 1300. The 64-bit sum cannot overflow.
        bool gone = d.assigned >= d.wanted || int64_t(d.minute) + d.value < int64_t(world.state.minuteCounter);
        if (!gone && d.unit != 0) {
            const CUnitList* enemy = units.find(d.unit);
            gone = !enemy || (enemy->stateFlags & kUnitRemoved) || !unitTypeById(world, enemy->unitType) ||
                   inReserve(enemy->simOrder) || enemy->carrier || !seenBy(*enemy, region.index);
        }
        if (gone) {
            (prev ? prev->next : state.held) = next;
            delete n;
            n = next;
            continue;
        }
        if ((d.value >= 5000 || budget > 0) && d.value > (100 - M) * 100) {
            answerAiNotice(world, region, *n, units);
            // Each low-value attempt costs one from the budget, even if no unit was sent.
            if (d.value < 5000)
                --budget;
        }
        prev = n;
        n = next;
    }
}
