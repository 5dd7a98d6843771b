// The computer player's weekly base review and its military goals: garrisons asked for as
// notices, base levels raised, facilities ordered beside bases, political action from bases
// on contested ground, and the objectives, front and strike targets turned into notices.
#include "ai/construction_pass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ai/ai_commands.h"
#include "ai/ai_notices.h"
#include "ai/ai_passes.h"
#include "ai/ai_state.h"
#include "ai/politics_pass.h"
#include "ai/unit_builds.h"
#include "military/facilities.h"
#include "military/unit_routes.h"
#include "military/unit_types.h"
#include "world/units_by_owner.h"
#include "world/game_setup.h"
#include "world/hex.h"
#include "world/objectives.h"
#include "world/region.h"
#include "world/region_notices.h"
#include "world/unit_record.h"
#include "platform/floatmode.h"
#include "world/unit_types.h"
#include "world/world.h"
#include "world/run_tally.h"

namespace {

constexpr uint32_t kUnitFacilityState = 0x2000;
constexpr uint32_t kUnitUnderConstruction = 0x40000000;
constexpr uint32_t kUnitHidden = 0x20;
constexpr int kGeneralFacility[2] = {21210, 21211};
// Both tables are indexed by product number, and 0 means there is no such facility for that
// product. Product 2 has only a first choice and product 8 only a second.
constexpr int kFirstIndustry[kProductCount] = {21010, 21013, 21014, 21017, 21025, 21028, 21032, 21038, 0, 0, 0};
constexpr int kSecondIndustry[kProductCount] = {21011, 21015, 0, 21019, 0, 21029, 0, 21036, 21050, 21055, 21060};
constexpr uint32_t kBaseLevelsFixed = 0x4;           // immediate block flags: no base-level raises
constexpr uint32_t kPrefLetComputerBuild = 0x8;      // preference word
constexpr uint32_t kPrefMoreBaseLevels = 0x200000;
constexpr uint32_t kPrefFewerBaseLevels = 0x400000;

// Named views of the records this pass reads.
uint8_t typeBlocked(const UnitType& t) { return t.col93to102[1]; }
uint8_t typeFacilityKind(const UnitType& t) { return t.col93to102[4]; }
int32_t terrainValue(const TerrainType& t) { return t.col12; }
// The two industry preference words of the block: its first two policy words (0x8 and 0x10
// of the first, 0x40 of the second).
uint32_t industryWordA(const Region& r) { return r.immediate.table[0]; }
uint32_t industryWordB(const Region& r) { return r.immediate.table[1]; }
float stabilityRating(const Region& r) { return r.diplomaticRating; }

bool live(const CUnitList& u) { return !(u.stateFlags & kUnitRemoved); }

// True for a finished facility whose type makes at least one product, has build slots or has a
// nonzero typeBlocked value. A type without a product table can still qualify through the last
// two.
bool isProducer(const World& world, const CUnitList& u, const UnitType& t)
{
    if (!(u.stateFlags & kUnitFacilityState) || (u.stateFlags & kUnitUnderConstruction) || !(t.flags2 & 0x10))
        return false;
    const float* table = typeProductTable(world, t);
    bool output = false;
    for (int j = 0; table && j < kProductCount; ++j)
        output = output || table[j] > 0.0f;
    return output || typeBuildSlots(t) != 0 || typeBlocked(t) != 0;
}

// A unit of the hex holds facility slot i (one not yet built counts only on the local
// player's hexes).
bool slotTaken(World& world, const Hex& hex, int slot)
{
    return hexFacilityInSlot(world, hex, slot, false) != nullptr;
}

// Value and wanted are clamped before they are narrowed to 16 bits, so a large weight from the
// base review saturates instead of wrapping to a negative number.
void pushNotice(World& world, Region& region, int kind, int value, int wanted, uint32_t position, uint16_t option = 0,
                uint8_t flags = 0)
{
    auto* n = new RegionNotice();
    n->data.minute = world.state.minuteCounter;
    n->data.packedHex = position;
    n->data.kind = int16_t(kind);
    n->data.value = int16_t(std::clamp(value, 0, 10000));
    n->data.wanted = int16_t(std::clamp(wanted, 0, 32767));
    n->data.option = option;
    n->data.flags = flags;
    holdAiNotice(world, region, n);
}

// Does nothing when the type id is unknown or the region does not have the type, so callers may
// pass a table entry unchecked. The tally counts orders issued, not facilities finished.
void orderFacility(World& world, Region& region, uint32_t position, int typeId)
{
    const UnitType* t = unitTypeById(world, typeId);
    if (!t || !regionHasType(world, *t, region.index))
        return;
    GameCommand cmd = aiCommand(world, region.index, kCmdPlaceFacility, uint32_t(typeId), floatWord(1.0f));
    cmd.position = position;
    issueAiCommand(world, cmd);
    ++runTally().facilitiesOrdered;
}

// Units of the region or its allies on the hex that would hold it (class 0, not facilities).
int garrisonCount(World& world, const Region& region, uint32_t position)
{
    // Without fog each allied unit on the hex counts. With fog an allied unit must also pass the
    // sight test below, while the region's own units skip it.
    const bool fog = (world.setup.head.ruleFlags & kRuleFogOfWar) != 0;
    int P = 0;
    for (CLListItem* item = world.units.first; item; item = item->next) {
        const auto& u = *static_cast<const CUnitList*>(item);
        if (u.position != position || (u.stateFlags & (kUnitFacilityState | kUnitRemoved | kUnitHidden)) ||
            !unitTypeById(world, u.unitType) || u.unitClass != 0)
            continue;
        if (u.owner != region.index && !region.immediate.allied.has(u.owner))
            continue;
        if (fog && u.owner != region.index) {
            // The sight words hold one bit per region, 32 to a word: region 70 is bit 6 of word 2.
            const bool seen = (u.scheduleWords[region.index >> 5] >> (region.index & 31)) & 1u;
            bool shared = false;
            // An ally's unit also counts when some region that shares sight with this one has its
            // bit set in the unit's words.
            for (int w = 0; w < 8; ++w)
                shared = shared || (u.scheduleWords[w] & region.work.sharedSight.words[w]);
            if (!seen && !region.work.sharedSight.has(u.owner) && !shared)
                continue;
        }
        ++P;
    }
    return P;
}

} // namespace

// The clamp to 0..4 keeps the political period in planAiConstruction, (5 - difficulty) * 20,
// between 20 and 100, so the modulo there never divides by zero.
int aiDifficulty(const World& world) { return std::clamp<int>(world.setup.head.difficulty[0], 0, 4); }

// Each base due today gets a wanted garrison W and a notice value V from its type, terrain and
// distance to the capital. These feed the level raise and the garrison notice, and W also shifts
// the day of the political action. Objectives and chosen targets follow once the bases are done.
void planAiConstruction(World& world, Region& region)
{
    AiRegionState& state = aiRegionState(region.index);
    const bool person = region.status != kRegionComputer;
    const int difficulty = aiDifficulty(world);
    const uint32_t day = world.state.currentDay;
    const int defcon = region.immediate.defcon;
    const uint32_t prefs = aiPreferenceFlags(region);
    // Capital coordinates 0,0 stand for no capital. The loop below then skips every base, since
    // the distance to the capital drives the weights.
    const bool hasCapital = region.immediate.capitalx != 0 || region.immediate.capitaly != 0;
    const uint32_t capital = packHex(region.immediate.capitalx, region.immediate.capitaly);
    // N is the running number behind the facility choices below. Being unsigned, it may wrap
    // without harm.
    uint32_t N = uint32_t(region.index) + (aiChance(world, region.index) >> 2) + day;

    std::vector<CUnitList*> bases;
    for (CUnitList* u : unitsOwnedBy(world, region.index)) {
        const UnitType* t = unitTypeById(world, u->unitType);
        // Checking the type here is what lets the loop below dereference unitTypeById without a
        // null test.
        if (live(*u) && t && !(u->stateFlags & kUnitUnderConstruction) &&
            (t->flags & 0x1) && (t->flags2 & 0x1000))
            bases.push_back(u);
    }
    for (CUnitList* base : bases) {
        // The id is added before any skip, so a base's rolls depend on every base ahead of it in
        // the list, including those not due today. Moving this line below the tests changes which
        // facilities get ordered.
        N += base->id;
        Hex* hex = world.hexAt(packedHexX(base->position), packedHexY(base->position));
        // The hex row spreads the bases over seven days: one on row 24 comes up when day % 7 is 3.
        if (!hex || !hasCapital || uint32_t(packedHexY(base->position)) % 7u != day % 7u)
            continue;
        const UnitType& bt = *unitTypeById(world, base->unitType);
        // A base in reserve is passed over unless it is also held. A held base has its weights
        // multiplied by its item count further down.
        const bool held = (base->simOrder.statusBits & 0x2) && (base->simOrder.stateFlags & 0x80000000u);
        if ((base->simOrder.statusBits & kOrderStatusReserve) && !held)
            continue;
        const int d = hexDistance(world, base->position, capital);
        const bool near = d < 10;
        int W = 0, V = 0;
        const uint32_t f = bt.flags2;
        bool foreign = false;
        // These types get fixed weights whatever the terrain. They skip the held scaling and the
        // bonus near the capital, and since foreign stays false they never lead to political
        // action.
        if ((f & 0x100) && (f & 0x80) && !(f & 0x40)) {
            W = near ? 2 : 1;
            V = near ? 5000 : 3000;
        } else {
            const size_t tt = hex->terrainType();
            const bool valued = (tt < world.terrainTypes.size() && terrainValue(world.terrainTypes[tt]) != 0) ||
                                (hex->flags & kHexUrban);
            if (!valued)
                continue;
            foreign = hex->secondRegion != hex->owner;
            // The search goes by position and not by owner, and ends at the first live producer on
            // the hex.
            const CUnitList* producer = nullptr;
            for (CLListItem* item = world.units.first; item && !producer; item = item->next) {
                const auto* u = static_cast<const CUnitList*>(item);
                const UnitType* ut = unitTypeById(world, u->unitType);
                if (u->position == base->position && live(*u) && ut && isProducer(world, *u, *ut))
                    producer = u;
            }
            if (producer) {
                // With 4 build slots W is 4 / 2 + 1 = 3, doubled to 6 for the types tested next,
                // which makes V (6 + 2) * 500 = 4000.
                W = typeBuildSlots(bt) / 2 + 1;
                if ((bt.flags & 0x100) || typeBlocked(bt))
                    W *= 2;
                V = (W + 2) * 500;
                foreign = false;
                // F is the modulus of the roll, and 0 switches ordering off. For the computer,
                // defcon 1 gives 100 and defcon 5 gives 20, so orders come more often as defcon
                // rises; the test for defcon >= 1 also avoids dividing by zero.
                const int F = person ? ((prefs & kPrefLetComputerBuild) ? 10 : 0) : (defcon >= 1 ? 100 / defcon : 0);
                if (!(f & 0x40) && F > 0 && N % uint32_t(F) == 0 && region.treasury > 2e9f) {
                    const int slot = int(N % 2u);
                    bool match = false;
                    for (CLListItem* item = world.units.first; item && !match; item = item->next) {
                        const auto* u = static_cast<const CUnitList*>(item);
                        const UnitType* ut = unitTypeById(world, u->unitType);
                        if (u->position != base->position || !live(*u) || !ut || !(u->stateFlags & kUnitFacilityState) ||
                            !(ut->flags2 & 0x10) || typeBlocked(*ut) || typeFacilityKind(*ut) == 0 || (ut->flags2 & 0x8))
                            continue;
                        // A general facility is ordered only where a matching one already stands:
                        // slot 0 needs a type with flag 0x100 clear, slot 1 one with it set.
                        match = slot == 0 ? !(ut->flags & 0x100) : (ut->flags & 0x100) != 0;
                    }
                    if (match && !slotTaken(world, *hex, int(N % 6u)))
                        orderFacility(world, region, base->position, kGeneralFacility[slot]);
                }
            } else if (f & 0x20) {
                W = near ? 2 : 1;
                V = near ? 1000 : 500;
                // The 11 matches the length of the two industry tables, so the three lookups by i
                // must change together with it.
                const int i = int(N % 11u);
                const bool shortfall = region.products[i].production < region.products[i].totalDemand;
                int F = 0;
                if (person) {
                    // The preferences add up to a score that shortens the modulus: 50 + 20 gives F
                    // = 30. The highest score is 80, so F stays at 20 or more once a preference
                    // applies.
                    const int S = ((industryWordA(region) & 0x8) && shortfall ? 50 : 0) +
                                  ((industryWordA(region) & 0x10) ? 20 : 0) + ((industryWordB(region) & 0x40) ? 10 : 0);
                    F = S == 0 ? 0 : 100 - S;
                } else {
                    F = shortfall ? 50 : 0;
                }
                if (F > 0 && N % uint32_t(F) == 0 && region.treasury > 1e9f && !slotTaken(world, *hex, int(N % 6u))) {
                    int choice = kSecondIndustry[i];
                    // The first choice when the hex's resources leave room for what it makes.
                    if (kFirstIndustry[i] != 0) {
                        const UnitType* first = unitTypeById(world, kFirstIndustry[i]);
                        if (first && facilityFitsHexResources(world, *hex, *first))
                            choice = kFirstIndustry[i];
                    }
                    // Choice is still 0 when the first facility does not fit and the product has
                    // no second one; then nothing is ordered.
                    if (choice != 0)
                        orderFacility(world, region, base->position, choice);
                }
            } else if (f & 0x40) {
                // The two low bits of the hex value are scale flags, masked off the magnitude: bit
                // 1 multiplies by 256, bit 0 by 16, and both together by 4096.
                float v = float(hex->value & 0xFFFC);
                if (hex->value & 2)
                    v *= 256.0f;
                if (hex->value & 1)
                    v *= 16.0f;
                // While the game runs, v grows by the owner's total population over its base
                // population. Both are tested for zero, the base because it is the divisor.
                const Region* owner = world.region(hex->owner);
                if ((world.state.stateFlags & kStateFlagRunning) && owner && owner->totalPopulation != 0.0f &&
                    owner->hexBasePopulation != 0.0f)
                    v += v / owner->hexBasePopulation * owner->totalPopulation;
                float x = v * 0.001f;
                // Values over 1000 are flattened by a square root that meets the straight part at
                // 1000: x = 4000 becomes 2000, which gives W = 3 and V = 2500. At 80 or below both
                // weights stay 0.
                if (x > 1000.0f)
                    x = std::sqrt(x * 0.001f) * 1000.0f;
                const int n = int(x);
                if (n > 80) {
                    W = n <= 300 ? 1 : (n <= 1000 ? 2 : 3);
                    V = n + 500;
                }
            }
            if (held) {
                // A base's count may come from a peer's placement, far past an int: the
                // weights stay within a million either way.
                const auto scaled = [&](int weight) {
                    return plat::floatToInt(std::clamp(float(weight) * base->itemCount, -1e6f, 1e6f));
                };
                W = scaled(W);
                V = scaled(V);
            }
            // Closeness to the capital adds to both weights, even when they were 0: a base on the
            // capital hex gains 5 and 7500, one four hexes away 1 and 3000.
            if (d < 5) {
                W += 5 - d;
                V += d == 0 ? 7500 : 3000;
            }
        }

        int P = 0;
        if (W > 0) {
            P = garrisonCount(world, region, base->position);
            if (!(region.immediate.flags & kBaseLevelsFixed) && (bt.flags2 & 0x1000)) {
                const float reserve = region.popminreserve;
                // L is the level allowance before W is added. For a computer region with a reserve
                // of 1,100,000, difficulty 4, defcon 3 and no preference, it is 5 + 2 + 1 = 8. A
                // reserve of 25,000 gives -5 + 2 = -3 before the later adjustments.
                int L = 0;
                if (reserve > 200000.0f && (!person || (prefs & kPrefMoreBaseLevels)))
                    L = int(reserve * 5e-6f);
                else if (reserve < 50000.0f)
                    L = -5 + int(reserve / 10000.0f);
                if (!person && difficulty > 2 && reserve > 50000.0f)
                    L += difficulty - 2;
                if (prefs & kPrefMoreBaseLevels)
                    L += 1;
                else if (prefs & kPrefFewerBaseLevels)
                    L -= 3;
                if (defcon < 2)
                    L /= 2;
                else
                    L += defcon - 2;
                const int level = base->viewOrder.level;
                // At most one raise is ordered per review, and none from level 7 up. W is still
                // the unscaled figure here, because the growth with unit count comes after.
                if (level < L + W && level < 7) {
                    GameCommand cmd = aiCommand(world, region.index, 0x12E, 1);
                    cmd.position = base->position;
                    issueAiCommand(world, cmd);
                }
            }
            const int c0 = state.classCounts[0];
            // Past 50 in classCounts[0] the wanted garrison grows in proportion, up to 7: a count
            // of 120 turns W = 2 into 4. A W already at 7 or more is left alone.
            if (c0 > 50 && W < 7)
                W = std::min(c0 * W / 50, 7);
            // Each unit already there takes 1000 off the value. With V = 5000, W = 3 and P = 1,
            // the notice asks for 2 more at value 4000.
            if (P < W && V - 1000 * P > 0) {
                pushNotice(world, region, 0, std::min(V - 1000 * P, 10000), W - P, base->position, uint16_t(P));
                ++runTally().garrisonsSet;
            }
            // Only foreign ground that is thinly held goes on to political action: no garrison at
            // all, or a single unit on an urban hex.
            if (!(foreign && P <= 1 && !(P == 1 && !(hex->flags & kHexUrban))))
                continue;
        }

        // Political action from a base on ground another region holds.
        const int period = (5 - difficulty) * 20;
        const int r = hex->secondRegion;
        const Region* other = world.region(r);
        // At difficulty 4 the period is 20 days. As the base is reviewed every seventh day, both
        // line up once in 140 days while W stays the same. The other region must be live, not
        // allied to this one, and at war with nobody or with this region.
        if (!foreign || difficulty == 0 || period <= 0 || (uint32_t(W) + day + base->id) % uint32_t(period) != 0 ||
            !other || !other->isLive() || other->simulated.allied.has(region.index) ||
            !(other->simulated.atWar.empty() || other->simulated.atWar.has(region.index)))
            continue;
        // With W at 0 the garrison has not been counted yet, so the same limits are applied here,
        // along with one on the base's own strength.
        if (W == 0) {
            P = garrisonCount(world, region, base->position);
            if (P > 1 || ((bt.flags2 & 0x1000) && base->effectiveStrength > 2.0f) ||
                (P == 1 && !(hex->flags & kHexUrban)))
                continue;
        }
        // With difficulty 2 and defcon 3, fr is 0.2 + 0.1 = 0.3. Approval must then be under 0.5,
        // the other region's regard under -0.8, the integrity and stability sum under 2.3, and
        // mapByte2 above about 96.
        const float fr = float(difficulty) * 0.1f + float(4 - defcon) * 0.1f;
        if (region.civapproval < fr * 0.5f + 0.35f && other->regard[region.index] < -0.5f - fr &&
            region.worldintegrity * 2.0f + stabilityRating(region) - fr < 2.0f &&
            0.7f - fr < std::min(float(hex->mapByte2) / 240.0f, 1.0f)) {
            GameCommand cmd = aiCommand(world, region.index, 0xB9, uint32_t(r));
            cmd.position = base->position;
            issueAiCommand(world, cmd);
        }
    }

    // The local player's objectives.
    if (region.index == world.state.localRegion) {
        ObjectiveList& list = objectiveList();
        // The lock is held for the whole walk, because the loop rewrites flags and minutes in the
        // shared records.
        std::lock_guard<std::mutex> lock(list.lock);
        const uint32_t now = world.state.minuteCounter;
        for (ObjectiveRecord& o : list.records) {
            if ((o.flagsA & kObjectiveRetired) || o.position == 0)
                continue;
            if (!(o.flagsB & kObjectivePosted)) {
                // Priority 0 gives 5000, 1 gives 8000, and 2 or more reaches the cap of 10000. The
                // first posting asks for 7 * (count + 1) units, a repeat for only 7.
                const int value = std::min(o.priority * 3000 + 5000, 10000);
                const int wanted = (o.flagsB & kObjectiveRepost) ? 7 : 7 * (o.count + 1);
                pushNotice(world, region, o.kind, value, wanted, o.position);
                if (o.escort != 0)
                    pushNotice(world, region, 4, value, 4 * o.escort, o.position);
                o.flagsB |= kObjectivePosted;
                o.minute = now;
            } else if (now - o.minute > 20000) {
                o.minute = now;
                o.flagsB = uint8_t((o.flagsB & ~kObjectivePosted) | kObjectiveRepost);
            }
        }
    }

    // The front and strike targets the politics passes chose.
    if (const int t = state.frontTarget.exchange(0)) {
        // The front is where the target's key hex stands today: once the first one falls, the
        // next one nearest its capital (or the capital itself) takes its place.
        Region* target = world.region(t);
        uint32_t front = 0;
        if (target)
            target->keyHex(world, front, 0);
        const Hex* hex = front ? world.hexAt(packedHexX(front), packedHexY(front)) : nullptr;
        if (target && target->isLive() && hex && hex->owner == t) {
            pushNotice(world, region, 8, 10000, AiCensus(world).active[region.index] + 35, front);
            pushNotice(world, region, 4, 10000, 28, front);
        }
    }
    // A strike target waits until mobilisation has ended. The flag is cleared only once a target
    // has been taken, so if it is set first it stays up for a later pass.
    if (state.politicsFlags & kAiMobilisationEnded) {
        if (const int t = state.strikeTarget.exchange(0)) {
            Region* target = world.region(t);
            if (target && target->isLive()) {
                uint32_t at = 0;
                target->keyHex(world, at, 2);
                // Without a key hex the strike falls back on the target's capital. The owner test
                // after it drops the strike if the target no longer holds that hex.
                if (at == 0)
                    at = packHex(target->simulated.capitalx, target->simulated.capitaly);
                const Hex* hex = world.hexAt(packedHexX(at), packedHexY(at));
                if (hex && hex->owner == t) {
                    pushNotice(world, region, 7, 10000, 35, at);
                    pushNotice(world, region, 6, 10000, 7, at, 0, 1);
                    pushNotice(world, region, 4, 10000, 28, at);
                }
            }
            state.politicsFlags &= ~kAiMobilisationEnded;
        }
    }
}
