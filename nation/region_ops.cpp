// Region operations: the leader table, the party evaluation, the spending commands, the
// accumulators the military simulation calls and the block bookkeeping.
#include "nation/region_ops.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/calendar.h"
#include "world/commands.h"
#include "world/setup_random.h"
#include "world/world.h"
#include "world/people.h"
#include "world/region.h"

namespace {

// Command 0x13 carries the rate's number in a0 and the float's bits in a1, while 0x14 has no
// number and carries the float's bits in a0.
constexpr int kCmdSetTaxRate = 0x13;
constexpr int kCmdSetRateEight = 0x14;
constexpr int kCmdSetSocialSpending = 0x19;

PersonRecord* personAt(World& world, int index)
{
    // Callers test the result for null before reading it, and so skip a number that has no record.
    return reinterpret_cast<PersonRecord*>(world.person(index));
}

void issueRateCommand(World& world, const Region& region, uint32_t type, uint32_t a0, uint32_t a1)
{
    GameCommand command{};
    initCommandHeader(world, command, type);
    command.region = region.index;
    command.a0 = a0;
    command.a1 = a1;
    issueCommand(world, command, true);
}

} // namespace

// Leader and ministers come from separate pools: the leader needs a non-zero regionId, a minister
// a zero one. A draw is made just for candidates that pass the filter, and the used sets are part
// of that filter, so peers must run the regions in the same order to get the same people.
void initLeaderTable(World& world, Region& region)
{
    // The draws reach the shared world: a generator of our own, seeded from the set-up's
    // random identifier and the region, so every peer draws the same.
    SetupRandom random(world.setup.head.randomId + region.index);
    const int count = std::min(world.personCount, kPersonRecords);
    const unsigned self = region.index;

    int best = -1;
    float bestScore = 0;
    for (int i = 1; i < count; ++i) {
        const PersonRecord* p = personAt(world, i);
        if (!p || p->values[2] == 0.0f || p->used.has(self) || p->regionId == 0)
            continue;
        // A match on the first nation is worth 600, on the second 450. A second-nation candidate
        // who matches both races also reaches 450 + 100 + 50 = 600, before the politics penalty,
        // which takes 30 for a difference of 0.4.
        float score = region.textRow == p->nations[0] ? 600.0f : region.textRow == p->nations[1] ? 450.0f : 0.0f;
        if (region.RacePrimary == p->race)
            score += 100.0f;
        if (region.RaceSecondary == p->race)
            score += 50.0f;
        score -= std::fabs(p->values[3] - region.politic) * 75.0f;
        score += float(region.index % 20) * 0.1f;
        score += float(random.next()) * 0.001983703f;
        // The test on best lets the first candidate in even with a negative score. The strict
        // comparison keeps the lower record number on equal scores.
        if (best < 0 || score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    if (best >= 0) {
        region.leader = uint16_t(best);
        // Setting every bit marks the leader as used for all regions, so no later region can
        // choose the same person.
        for (uint32_t& w : personAt(world, best)->used.words)
            w = 0xFFFFFFFFu;
    }

    // Each post is filled in turn, and the person chosen is marked for this region at once, so
    // nobody holds two posts here. Other regions may still choose the same minister, since just
    // this region's bit is set.
    for (int k = 0; k < 6; ++k) {
        int chosen = -1;
        float chosenScore = 0;
        for (int i = 1; i < count; ++i) {
            const PersonRecord* p = personAt(world, i);
            if (!p || p->values[2] == 0.0f || p->used.has(self) || p->regionId != 0)
                continue;
            float score = 0;
            if (p->race == region.RacePrimary)
                score += 100.0f;
            if (p->race == region.RaceSecondary)
                score += 50.0f;
            if (p->flags & 0x1)
                score -= 45.0f;
            score -= std::fabs(p->values[3] - region.politic) * 75.0f;
            // A small spread that depends on person, post and region. For region 4, person 7 and
            // post 0 it is 7 % 5 = 2, which adds 0.2. The + 1 keeps the divisor above zero.
            score += float((i + k) % (int(region.index) + 1)) * 0.1f;
            score += float(random.next()) * 0.0013733329f;
            if (chosen < 0 || score > chosenScore) {
                chosen = i;
                chosenScore = score;
            }
        }
        // With no candidate left, the post keeps what it held in both blocks.
        if (chosen < 0)
            continue;
        personAt(world, chosen)->used.add(self);
        CabinetPost& post = region.simulated.cabinet[k];
        post.state[0] = 1;
        post.state[1] = 2;
        post.state[2] = 16;
        post.state[3] = 39;
        post.minister = uint32_t(chosen);
        // Both blocks must get the same post, or the immediate copy would show another cabinet
        // than the simulated one.
        region.immediate.cabinet[k] = post;
    }

    // The top bit records that the default has been set: a region that already has it keeps its
    // own settings, and one without it gets the same two words in both blocks.
    if (!(region.simulated.unitSettings[0] & 0x80000000u)) {
        for (RegionBlock* b : {&region.simulated, &region.immediate}) {
            b->unitSettings[0] = region.simulated.unitSettings[0] | 0x80000000u;
            b->unitSettings[1] = 151877;
        }
    }
}

// Starts from the approval split, shifts support between the ruling party and parties 0 and 2,
// then floors and normalises the shares. It overwrites partySupport but leaves rulingParty alone,
// so acting on the winner is up to the caller.
int evaluateParties(World& world, Region& region)
{
    const float A = region.civapproval, M = region.milapproval, U = region.unemployment;
    const int q = std::min<int>(region.rulingParty, 3);
    float* share = region.partySupport;
    // The raw shares need not sum to 1. With party 1 ruling at approval 0.4 they are 0.3, 0.4, 0.3
    // and 0.1, a total of 1.1, which the division at the end corrects.
    for (int i = 0; i < 4; ++i)
        share[i] = i == q ? A : (1.0f - A) * (i < 3 ? 0.5f : 0.16666667f);
    float sum = 0;
    for (const CabinetPost& post : region.simulated.cabinet) {
        // The bound skips a minister number beyond the person table, so such a post adds nothing
        // to the sum.
        const PersonRecord* p = post.minister < uint32_t(world.personCount) ? personAt(world, int(post.minister)) : nullptr;
        if (p)
            sum += p->values[3];
    }
    const float c = 0.01f * sum;
    // Either sign favours the ruling party: a positive sum takes from party 2, a negative one from
    // party 0. When the ruling party is itself the one taken from, the two lines cancel.
    if (c >= 0.0f) {
        share[2] -= c;
        share[q] += c;
    } else {
        share[0] += c;
        share[q] -= c;
    }
    // Military approval below 0.65 moves support from the ruling party to party 0. At 0.25 d is
    // 0.04, so shares of 0.3 and 0.4 become 0.34 and 0.36.
    const float d = (0.65f - M) * 0.1f;
    share[0] += d;
    share[q] -= d;
    // Unemployment below 0.1 gives the ruling party support from party 2, and above 0.1 the flow
    // turns round.
    const float e = (0.1f - U) * 0.5f;
    share[2] -= e;
    share[q] += e;
    float total = 0;
    for (int i = 0; i < 4; ++i) {
        // The floor removes negative shares left by the shifts and keeps the total above zero for
        // the division.
        share[i] = std::max(share[i], 0.02f);
        total += share[i];
    }
    int winner = 0;
    for (int i = 0; i < 4; ++i) {
        share[i] = share[i] / total;
        // winner is never above i, so both shares compared here have already been divided by the
        // total.
        if (share[i] > share[winner])
            winner = i;
    }
    return winner;
}

// Scales the present rates by one factor so that their proportions stay, each held to its cap.
// With an average of 0.2 and a target of 0.3 the factor is 1.5, and a rate of 0.1 is asked to
// become 0.15. The region itself is not changed here, just commands are issued.
void queueSpendingCommands(World& world, const Region& region, float target)
{
    const float b = region.blockAverage(0);
    const float* r = region.immediate.taxRates;
    // An average of zero gives nothing to scale and would divide by zero, so the target is taken
    // as a share of each cap instead.
    if (b == 0.0f) {
        for (uint32_t i = 0; i < 8; ++i)
            issueRateCommand(world, region, kCmdSetTaxRate, i, floatWord(kTaxRateCaps[i] * target));
        issueRateCommand(world, region, kCmdSetRateEight, floatWord(target * 0.05f), 0);
        return;
    }
    const float s = target / b;
    for (uint32_t i = 0; i < 8; ++i)
        issueRateCommand(world, region, kCmdSetTaxRate, i, floatWord(std::min(s * r[i], kTaxRateCaps[i])));
    issueRateCommand(world, region, kCmdSetRateEight, floatWord(std::min(r[8] * s, 0.05f)), 0);
}

void queueSpendingBalance(World& world, const Region& region, float target)
{
    const float a = region.sumCategoryValues();
    for (uint32_t i = 0; i < 8; ++i) {
        // Keeps the proportions between the categories and limits each rate to 2. With a sum
        // figure of 0.6 and a target of 1.2, a rate of 0.5 becomes 1.0. A figure of zero sets
        // every category to the target.
        const float rate = a == 0.0f ? target : std::min(region.immediate.socialSpending[i] * target / a, 2.0f);
        issueRateCommand(world, region, kCmdSetSocialSpending, i, floatWord(rate));
    }
}

int countRegionsAbove(const World& world, float (*value)(const Region&), const Region& reference)
{
    const float v = value(reference);
    int rank = 1;
    const int last = world.lastRegionIndex();
    for (int i = 1; i <= last; ++i) {
        const Region* r = world.region(i);
        // Equal values share a rank and the reference never counts itself: for 5, 5 and 3 the
        // ranks are 1, 1 and 3.
        if (r && r->isLive() && value(*r) > v)
            ++rank;
    }
    return rank;
}

int dayOfYear(uint32_t dayNumber)
{
    GameDate date{};
    makeDate(date, dayNumber);
    GameDate first{};
    first.year = date.year;
    first.month = 1;
    first.day = 1;
    // Fills first.dayNumber from the year, month and day, so it must run before the subtraction.
    // The + 1 makes 1 January day 1.
    dateToDayNumber(first);
    return int(dayNumber - first.dayNumber) + 1;
}

// A negative n is a loss, tallied as a positive amount in entries 0 to 2, while gains go to
// entries 3 to 5.
void Region::addLand(int n, bool countsAsLand)
{
    int32_t* gains = &landTallies[3];
    int32_t* losses = &landTallies[0];
    int32_t* tally = n >= 0 ? gains : losses;
    const int32_t amount = n >= 0 ? n : -n;
    for (int k = 0; k < 3; ++k)
        tally[k] += amount;
    // The count stops at zero, but the day's change takes n in full: losing 3 of 2 hexes leaves 0
    // and moves the change by -3.
    ownedHexCount = std::max(ownedHexCount + n, 0);
    dayOwnedHexChange += n;
    if (countsAsLand) {
        landHexCount = std::max(landHexCount + n, 0);
        dayLandHexChange = std::max(dayLandHexChange + n, 0);
    }
}

void Region::addMilitaryLosses(float amount)
{
    for (float& total : militaryLosses)
        total += amount;
    militaryLossFourth += amount;
    work.dayMilitaryLosses += amount;     // the day's loss, taken from the population
    // The tallies take the whole amount even where the army is smaller and stops at zero.
    poptotalarmy = std::max(poptotalarmy - amount, 0.0f);
}

// Moves tallies alone: unlike addMilitaryLosses it takes nothing from poptotalarmy.
void Region::addCasualties(float amount)
{
    for (float& total : casualties)
        total += amount;
    work.dayCasualties += amount;
}

void Region::finishSimulatedEdit()
{
    if (editsInFlight > 0)
        editsInFlight = int16_t(editsInFlight - 1);
    // The copy waits for the last edit in flight, since an earlier one would overwrite what the
    // others have put in the immediate block. With two in flight, the first call goes from 2 to 1
    // and copies nothing, the second copies.
    if (editsInFlight == 0)
        immediate = simulated;
}

void absorbRegion(World&, Region& destination, Region& source)
{
    source.status = kRegionEmpty;
    // A destination with its own data takes nothing, yet the source has already been emptied of
    // its status.
    if (destination.scenarioFlags & kRegionMasterData)
        return;
    Region& d = destination;
    Region& s = source;
    d.treasury += s.treasury;
    d.popminreserve += s.popminreserve;
    d.poptotalarmy += s.poptotalarmy;
    // Zeroed once moved, so that the same money and people are not held by two records.
    s.treasury = s.popminreserve = s.poptotalarmy = 0.0f;

    const float total = d.refpopulation + s.refpopulation;
    if (total > 0.0f) {
        auto average = [&](float& into, float from) {
            // Weighted by population: 3 million at 0.8 and 1 million at 0.4 give 0.7. It reads
            // both populations, so the destination's must not be raised until all averages are
            // done.
            into = (into * d.refpopulation + from * s.refpopulation) / total;
        };
        average(d.gdpc, s.gdpc);
        average(d.loyalty, s.loyalty);
        average(d.lifeexp, s.lifeexp);
        average(d.crimerate, s.crimerate);
        average(d.civapproval, s.civapproval);
        average(d.milapproval, s.milapproval);
        average(d.literacy, s.literacy);
        average(d.unemployment, s.unemployment);
        // The religion shares are the record's twelve population-weighted values.
        for (int i = 0; i < 12; ++i)
            average(d.religions[i], s.religions[i]);
    }
    d.refpopulation += s.refpopulation;

    for (int p = 0; p < kProductCount; ++p) {
        d.products[p].stock += s.products[p].stock;
        s.products[p].stock = 0.0f;
    }
}

void fillRegionLeaderList(const World& world, const RegionListState& state, RegionList& list)
{
    list.rows.clear();
    std::fill(std::begin(list.perContinent), std::end(list.perContinent), 0);
    const bool scenarioOnly = (world.setup.head.ruleFlags & kRuleLimitInScenario) != 0;
    std::vector<const Region*> shown;
    for (int i = 1; i <= world.lastRegionIndex(); ++i) {
        const Region* r = world.region(i);
        if (!r || !r->isLive() || r->status == kRegionWorld)
            continue;
        // A region outside the scenario has bit 1 alone, others have bits 1 and 2. Under the
        // scenario limit a mask of 2 therefore hides the outsiders and a mask of 1 shows both.
        const uint32_t group = scenarioOnly && !(r->scenarioFlags & kRegionInScenario) ? 1u : 3u;
        if ((state.options & kRegionListPlayableOnly) && (r->scenarioFlags & kRegionNonPlayable))
            continue;
        if (state.groupMask != 0 && !(group & state.groupMask))
            continue;
        shown.push_back(r);
        list.perContinent[r->continentnum] += 1;
    }
    auto key = [&state](const Region* r) {
        switch (state.sortKey) {
        case RegionSortKey::Gdpc: return r->gdpc;
        case RegionSortKey::Population: return r->refpopulation;
        default: return r->techlevel;
        }
    };
    // Continents come first even in an ungrouped list, because the header pass below needs each
    // continent's regions side by side. Names ascend, figures descend, and ties keep region number
    // order since the sort is stable.
    std::stable_sort(shown.begin(), shown.end(), [&](const Region* a, const Region* b) {
        if (a->continentnum != b->continentnum)
            return a->continentnum < b->continentnum;
        if (state.sortKey == RegionSortKey::Name) {
            // displayName hands out a shared buffer: compare copies.
            const std::string nameA = a->displayName();
            return nameA < std::string(b->displayName());
        }
        return key(a) > key(b);
    });
    // No continent has the number -1, so the first region of a grouped list always opens with a
    // header.
    int continent = -1;
    for (const Region* r : shown) {
        if ((state.options & kRegionListGrouped) && r->continentnum != continent) {
            continent = r->continentnum;
            list.rows.push_back({0, r->continentnum, true, 0});
        }
        list.rows.push_back({r->index, r->continentnum, false, state.rowFlags});
    }
}
