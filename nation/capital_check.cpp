// Keeping capitals valid, and the end of a region that has lost its land, people or
// capital: elimination, the hand-over of its hexes and the release of its units.
#include "nation/capital_check.h"

#include <algorithm>
#include <vector>

#include "world/game_outcome.h"
#include "world/hex.h"
#include "world/localized_texts.h"
#include "world/peer_session.h"
#include "core/text_format.h"
#include "world/unit_record.h"
#include "world/world.h"
#include "military/unit_transfer.h"
#include "nation/hex_maps.h"
#include "nation/news.h"
#include "world/region.h"
#include "nation/treaties.h"
#include "nation/treaty_kinds.h"
#include "world/session_state.h"

namespace {

// Replaces or clears a region's capital and ends the region once it has no hexes, people or
// capital left. regionCapitalPass drives the work: the capital check, the hand-over of hexes, the
// release of units, the news, and last Region::eliminate, which wipes relations and settles the
// game's outcome. The order matters, since units follow the new owners of the ground, and both the
// sweeps and the news read relations that eliminate removes. During the sweeps supplyLevel also
// marks hexes that have just changed hands.
constexpr int kNewsCapitalLost = 455;
constexpr int kNewsCapitalMoved = 328;
constexpr int kNewsCapitalTaken = 334;
constexpr int kNewsCapitalTakenWorld = 335;
constexpr int kNewsEliminated = 358;
constexpr int kNewsEliminatedAlly = 996;
constexpr int kNewsEliminatedEnemy = 995;
constexpr int kNewsEliminatedOther = 997;
constexpr int kEliminationPhrase = 88;   // localphrases: "... %d ... %s ..."
constexpr uint32_t kHandOverMask = 15;   // every relation class

// Capped at kMaxRegions - 1 so that loops up to and including this number stay inside arrays of
// kMaxRegions entries.
int highestRegion(const World& world)
{
    return int(std::min<uint32_t>(world.state.highestRegionIndex, uint32_t(kMaxRegions - 1)));
}

// A packed value of 0 stands for no capital throughout these functions.
uint32_t capitalOf(const RegionBlock& block) { return packHex(block.capitalx, block.capitaly); }

void setCapital(RegionBlock& block, uint32_t hex)
{
    block.capitalx = packedHexX(hex);
    block.capitaly = packedHexY(hex);
}

void broadcastToAll(World& world, const Region& region, int templateId, const uint32_t (&args)[4])
{
    const int ids[4] = {templateId, templateId, templateId, templateId};
    broadcastNews(world, region.index, ids, args);
}

// The day's check of the capital: a lost or unfit capital moves to the day's candidate,
// or is cleared from the simulated block when there is none.
void checkCapital(World& world, Region& region)
{
    const uint32_t capital = capitalOf(region.simulated);
    const uint32_t candidate = region.capitalCandidate;
    // A region without a capital takes the candidate silently, even when the candidate is 0; in
    // that case the survival test in regionCapitalPass fails.
    if (capital == 0) {
        setCapital(region.simulated, candidate);
        setCapital(region.immediate, candidate);
        return;
    }
    const Hex* hex = world.hexAt(packedHexX(capital), packedHexY(capital));
    // A capital off the map gets holder 0 and is handled like one taken by another region.
    const int holder = hex ? hex->owner : 0;
    if (hex && holder == region.index) {
        if (hex->flags & kHexUrban)
            return;
        // Only the simulated block is cleared. That is the block regionCapitalPass tests
        // afterwards, so the region is eliminated in the same pass.
        if (candidate == 0) {
            setCapital(region.simulated, 0);
            return;
        }
        const uint32_t lost[4] = {capital, 0, 0, 0};
        postNewsToRegion(world, region.index, region.index, kNewsCapitalLost, nullptr, lost, 0, false);
        const uint32_t moved[4] = {candidate, capital, 0, 0};
        broadcastToAll(world, region, kNewsCapitalMoved, moved);
    } else {
        // Under victory condition 1 a taken capital is not replaced even if a candidate exists,
        // which ends the region. A capital that is still owned but no longer urban does not come
        // under this rule.
        if (world.setup.head.svictorycond == 1 || candidate == 0) {
            setCapital(region.simulated, 0);
            return;
        }
        const uint32_t args[4] = {candidate, uint32_t(holder), capital, 0};
        postNewsToRegion(world, region.index, region.index, kNewsCapitalTaken, nullptr, args, 0, false);
        broadcastToAll(world, region, kNewsCapitalTakenWorld, args);
    }
    setCapital(region.simulated, candidate);
    setCapital(region.immediate, candidate);
}

// The region that takes the hexes no neighbour claims: the one most at war with the
// eliminated region, else the one it stood best with.
int chooseHeir(World& world, const Region& gone)
{
    const GameSetupHead& setup = world.setup.head;
    const int last = highestRegion(world);
    // A region must score above -1000 to be chosen, and the result is 0 if none does. The strict
    // comparison lets the lower region number win a tie.
    float best = -1000.0f;
    int heir = 0;
    for (int r = 1; r <= last; ++r) {
        const Region* other = world.region(r);
        if (!other || !other->isLive() || other == &gone)
            continue;
        float score = gone.regard[r] + gone.trust[r];
        // War is read from the other region's side, regard and trust from the eliminated one's. An
        // enemy with scoreAgainst 20 gets 120, or 170 if human with difficulty[2] at 2 or below,
        // while a region not at war gets just regard plus trust.
        if (!other->simulated.allied.has(gone.index) && other->simulated.atWar.has(gone.index)) {
            score = 100.0f + float(gone.scoreAgainst[r]);
            if (setup.difficulty[2] <= 2 && other->status == kRegionHuman)
                score += 50.0f;
        }
        if (score > best) {
            best = score;
            heir = r;
        }
    }
    return heir;
}

// One sweep over the map; the count of hexes handed over.
int handOverSweep(World& world, const Region& gone, int heir, bool strict)
{
    const int width = world.header.width;
    const int height = world.header.height;
    int handed = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Hex& hex = world.hexes[size_t(y) * size_t(width) + size_t(x)];
            if (hex.owner != gone.index) {
                // Raises hexes marked by an earlier sweep, so that they count as neighbours again
                // from here on.
                if (hex.supplyLevel == 0)
                    hex.supplyLevel = 1;
                continue;
            }
            int counts[kMaxRegions] = {};
            // Starts at -1 because owner 0 is a possible winner and must differ from having no
            // claimant.
            int winner = -1;
            int winnerCount = 0;
            bool secondCounted = false;
            for (int d = 0; d < 6; ++d) {
                int nx, ny;
                if (!hexNeighbour(world, x, y, d, nx, ny))
                    continue;
                const Hex& n = world.hexes[size_t(ny) * size_t(width) + size_t(nx)];
                // A hex handed over in this sweep has level 0 and is passed over, so land changes
                // hands at most one hex deep per sweep and the scan direction does not drag one
                // owner across the map.
                if (n.supplyLevel == 0 || n.owner == gone.index)
                    continue;
                // In strict sweeps a neighbour counts only if its owner is at war with the
                // eliminated region and not also allied to it.
                if (strict) {
                    const Region* owner = world.region(n.owner);
                    if (!owner || owner->simulated.allied.has(gone.index) || !owner->simulated.atWar.has(gone.index))
                        continue;
                }
                // The first owner to reach the highest count wins. Neighbours 3, 5, 5, 3 in
                // direction order give the hex to 5, which reaches two first; one more 3 would
                // give it to 3.
                if (++counts[n.owner] > winnerCount) {
                    winnerCount = counts[n.owner];
                    winner = n.owner;
                }
                secondCounted = secondCounted || n.owner == hex.secondRegion;
            }
            // With no claimant the hex keeps its owner and waits for a later sweep.
            if (winner < 0)
                continue;
            // The hex's second region beats the majority if it holds even one counted neighbour:
            // five neighbours of region 4 and one of region 7 still give the hex to 7 when
            // secondRegion is 7.
            if (secondCounted)
                winner = hex.secondRegion;
            // Unowned ground cannot take the hex, so the heir does.
            if (winner == 0)
                winner = heir;
            unitHexEntry(world, hex, winner, 0, kHandOverMask, 0, 1);
            // Set after the entry call to mark the hex as taken in this sweep.
            hex.supplyLevel = 0;
            ++handed;
        }
    }
    world.supplyLevelsChanged();
    return handed;
}

// The owner of a packed hex, or 0 off the map.
int ownerAt(World& world, uint32_t position)
{
    const Hex* hex = world.hexAt(packedHexX(position), packedHexY(position));
    return hex ? hex->owner : 0;
}

// The region that receives a unit of an eliminated region: its successor, else the owner
// of the ground the unit (or its carrier) stands on, else the owner of the capital or key hex.
int unitReceiver(World& world, const Region& region, const CUnitList& unit)
{
    if (region.simulated.surrenderedTo != 0)
        return region.simulated.surrenderedTo;
    const CUnitList* carrier = unit.carrier ? unit.carrier : unit.base;
    // Tried in order: the unit's own hex, its carrier's hex, the carrier's next hex, the unit's
    // next hex, then the capital or, without one, the first key hex. Zero entries are skipped.
    uint32_t places[5] = {unit.position, carrier ? carrier->position : 0, carrier ? carrier->nextHex : 0,
                          unit.nextHex, 0};
    const uint32_t capital = capitalOf(region.simulated);
    places[4] = capital != 0 ? capital : region.keyHexes[0];
    for (const uint32_t place : places) {
        if (place == 0)
            continue;
        // The eliminated region itself keeps nothing.
        if (const int owner = ownerAt(world, place); owner >= 1 && owner != region.index)
            return owner;
    }
    return 0;
}

void announceElimination(World& world, const Region& region)
{
    const uint32_t args[4] = {region.index, 0, 0, 0};
    broadcastToAll(world, region, kNewsEliminated, args);
    const int local = int(world.state.localRegion);
    if (const Region* player = world.region(local)) {
        // The local player's own message depends on that player's relation to the region, and
        // alliance is tested before war.
        int news = kNewsEliminatedOther;
        if (player->simulated.allied.has(region.index))
            news = kNewsEliminatedAlly;
        else if (player->simulated.atWar.has(region.index))
            news = kNewsEliminatedEnemy;
        postNewsToRegion(world, local, region.index, news, nullptr, args, 0, false);
    }
    const std::string line =
        safeFormatText(LOCALIZED(localphrases, kEliminationPhrase), {int(region.index), region.displayName()});
    peerSession().sendChatNotice(line.c_str());
}

} // namespace

void regionCapitalPass(World& world, Region& region, int force, uint32_t outcomeGameEnd, uint32_t outcomeLocalOut)
{
    // Also makes a repeated call harmless to a region already eliminated, since the status is set
    // before any of the work below.
    if (region.status == kRegionEmpty || region.status == kRegionWorld || region.status == kRegionEliminated)
        return;
    if (!force)
        checkCapital(world, region);
    // The day's count of owned hexes, from the day's hex pass.
    const int32_t ownedToday = region.work.counterAWork;
    // All three must hold. Populations of 0.4 and 0.5 add up to 0.9, which is below 1 and ends the
    // region.
    const bool survives = !force && ownedToday > 0 &&
                          region.civilianPopulation + region.hexBasePopulation >= 1.0f &&
                          capitalOf(region.simulated) != 0;
    if (survives)
        return;
    region.status = kRegionEliminated;
    // Hexes go first because unitReceiver ignores ground the region still owns and would otherwise
    // find fewer receivers.
    if (ownedToday != 0)
        handOverHexes(world, region.index);
    regionUnitsRelease(world, region, 0);
    // Eliminations before the first turn are carried out without news.
    if (world.state.turnCounter >= 1)
        announceElimination(world, region);
    // Runs last because it removes the region from the others' allied and war sets, which the
    // hand-over and the news still read.
    region.eliminate(world, outcomeGameEnd, outcomeLocalOut);
}

// Drops this region from the relation sets and treaties of each live region, in both copies, while
// gathering those that remain, and then decides whether the game is over.
void Region::eliminate(World& world, uint32_t outcomeA, uint32_t outcomeB)
{
    refpopulation = 0.0f;
    const bool scenarioOnly = world.setup.head.ruleFlags & kRuleLimitInScenario;
    RegionSet remaining{};
    int remainingCount = 0;
    const int last = highestRegion(world);
    for (int i = 1; i <= last; ++i) {
        Region* r = world.region(i);
        if (!r || !r->isLive())
            continue;
        // Under the scenario rule, regions outside the scenario do not count as remaining, but
        // their relations are cleaned up all the same.
        if (!scenarioOnly || (r->scenarioFlags & kRegionInScenario)) {
            remaining.add(unsigned(i));
            ++remainingCount;
        }
        for (const bool copy : {false, true}) {
            RegionBlock& b = r->block(copy);
            b.allied.remove(index);
            b.atWar.remove(index);
            b.peace.remove(index);
            b.clearedByWar.remove(index);
        }
        for (int kind = 0; kind < kTreatyKinds; ++kind)
            for (const int copy : {0, 1})
                changeTreaty(world, *r, copy, kind, 0, index, 1, 1, 0);
    }

    WorldState& state = world.state;
    const bool localRemains = remaining.has(state.localRegion);
    // One remaining region, or a region whose loss forces the end, finishes the game for all, and
    // the remaining set becomes the winners. With two left and no such flag, an outcome is set
    // only if the local player's region is the one eliminated.
    if (remainingCount == 1 || (scenarioFlags & kRegionLossForceEnd)) {
        state.gameOutcome = outcomeA;
        std::copy(std::begin(remaining.words), std::end(remaining.words), std::begin(state.winningSet));
        postEventNotice(localRemains ? kEventWon : kEventLost);
    } else if (index == state.localRegion) {
        state.gameOutcome = outcomeB;
        postEventNotice(kEventLost);
    }
}

void handOverHexes(World& world, int regionIndex)
{
    const Region* gone = world.region(regionIndex);
    // The sweeps index world.hexes directly, so a map with no size or too few hexes is refused
    // here.
    if (!gone || world.header.width <= 0 || world.header.height <= 0 ||
        world.hexes.size() < size_t(world.header.width) * size_t(world.header.height))
        return;
    const int heir = chooseHeir(world, *gone);
    // Strict sweeps repeat until one hands over nothing, then open sweeps do the same. Enemies
    // thus take all they can reach before other neighbours get a share.
    bool strict = true;
    for (;;) {
        if (handOverSweep(world, *gone, heir, strict) > 0)
            continue;
        if (!strict)
            break;
        strict = false;
    }
}

void regionUnitsRelease(World& world, Region& region, int transfer)
{
    // Collected first: a hand-over or removal changes the unit list being walked.
    std::vector<CUnitList*> units;
    for (CLListItem* item = world.units.first; item; item = item->next) {
        CUnitList* unit = static_cast<CUnitList*>(item);
        if (unit->owner == region.index && !(unit->stateFlags & kUnitRemoved))
            units.push_back(unit);
    }
    const int successor = region.simulated.surrenderedTo;
    for (CUnitList* unit : units) {
        // These units never go to the owner of the ground. They pass to the successor only if
        // status bit 1 is set and transfer is non-zero, so the call from regionCapitalPass, with
        // transfer 0, removes them.
        if (unit->stateFlags & kUnitTypeFlag800) {
            if ((unit->simOrder.statusBits & 1) && successor != 0 && transfer)
                transferUnitToRegion(world, *unit, successor, transfer, 0);
            else
                removeUnit(world, *unit, 1);
            continue;
        }
        if (const int receiver = unitReceiver(world, region, *unit); receiver >= 1)
            transferUnitToRegion(world, *unit, receiver, transfer, 0);
        else
            removeUnit(world, *unit, 1);
    }
}
