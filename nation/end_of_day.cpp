// The end-of-day world pass: world totals and unit leaders, the migration balance, the
// daily drift of ratings and attitudes, the victory scores, the support ranking, and the
// end of the game by victory date, score, support or alliance.
#include "nation/end_of_day.h"

#include <cmath>

#include "world/world.h"
#include "nation/diplomacy_commands.h"
#include "nation/news.h"
#include "world/region.h"
#include "nation/region_ops.h"
#include "nation/world_ranking.h"
#include "world/session_state.h"

namespace {

// Closes a day for the whole world in two sweeps over the regions and then tests the ways the game
// can end. The first sweep gathers the world sums and the two unit leaders, which the second needs
// complete before it scales migration and drifts each live region's ratings, scores and feelings
// toward others. Results stay in the world state and the regions. The support ranking follows
// because the date check takes its leading region from it, and the alliance check comes last,
// acting only while no outcome is set.
constexpr float kPerDay = 0.002739726f;

bool ledByPerson(const Region& r) { return r.status == kRegionHuman; }

// War outranks alliance: a region found in both sets counts neither as an ally nor as a bystander.
bool alliedWith(const Region& r, uint32_t j)
{
    return j != r.index && !r.simulated.atWar.has(j) && r.simulated.allied.has(j);
}

bool bystander(const Region& r, uint32_t j)
{
    return j != r.index && !r.simulated.atWar.has(j) && !r.simulated.allied.has(j);
}

bool member(const Region& r) { return r.simulated.flags & kBlockWorldMarketMember; }

void addWinner(WorldState& state, uint32_t region)
{
    // One bit per region over eight 32-bit words: region 37 sets bit 5 of word 1. The check keeps
    // the index inside the set.
    if (region < 256)
        state.winningSet[region >> 5] |= 1u << (region & 31);
}

void tellInterface(bool localWon)
{
    postEventNotice(localWon ? kEventWon : kEventLost);
}

void postToLocal(World& world, int templateId, uint32_t number)
{
    const int local = int(world.state.localRegion);
    const uint32_t numbers[4] = {number, 0, 0, 0};
    postNewsToRegion(world, local, local, templateId, nullptr, numbers, 0, false);
}

struct Totals {
    float inflow = 0, outflow = 0;
};

Totals worldTotals(World& world)
{
    WorldState& s = world.state;
    s.worldPopulation = 0;
    // Starting at -1 lets even a live region without such units take the lead; the strict
    // comparison below leaves a tie with the lowest index.
    s.largestClass0Count = -1;
    s.largestClass4Count = -1;
    s.largestClass0Region = 0;
    s.largestClass4Region = 0;
    Totals t;
    const int last = int(s.highestRegionIndex);
    for (int i = 0; i <= last && i < kMaxRegions; ++i) {
        Region* r = world.region(i);
        if (!r || !r->isLive())
            continue;
        s.worldPopulation += r->refpopulation;
        t.inflow += r->migrantInflow;
        t.outflow += r->migrantOutflow;
        if (int32_t(r->work.unitClassCounts[0]) > s.largestClass0Count) {
            s.largestClass0Count = r->work.unitClassCounts[0];
            s.largestClass0Region = r->index;
        }
        if (int32_t(r->work.unitClassCounts[4]) > s.largestClass4Count) {
            s.largestClass4Count = r->work.unitClassCounts[4];
            s.largestClass4Region = r->index;
        }
        r->techRank = countRegionsAbove(world, [](const Region& x) { return x.techlevel; }, *r);
    }
    return t;
}

void unitLeaderDrift(World& world, Region& r, int leader, float f)
{
    if (leader == 0)
        return;
    if (leader == r.index) {
        // Leading costs the region itself 0.1% of its worldintegrity and 0.2% of its
        // domsubsidyrating for each class it leads, and this call returns before the gains below.
        r.worldintegrity *= 0.999f;
        r.domsubsidyrating *= 0.998f;
        return;
    }
    if (!alliedWith(r, uint32_t(leader))) {
        r.grievance[leader] += 0.002f;
        if (r.regard[leader] > -0.9f)
            r.regard[leader] -= 0.002f;
        if (r.trust[leader] > -0.9f)
            r.trust[leader] -= 0.002f;
    }
    if (r.worldintegrity < 0.9f)
        r.worldintegrity += f;
    // Uses worldintegrity as just raised above, so swapping the two steps would change the result.
    if (r.domsubsidyrating < 0.75f)
        r.domsubsidyrating += r.worldintegrity * f;
}

void addVictoryScores(Region& r)
{
    const float* research = r.simulated.researchSpending;
    const float science = r.techlevel * 0.01f + research[0] + research[1] + research[2];
    const float balance = r.simulated.budgetBalance;
    const float income = r.simulated.incomeTotal;
    const float denominator = std::fabs(balance) + income + 1.0f;
    // scores[n] belongs to victory condition n + 4, the offset scoreVictory subtracts again, and
    // each entry is a running sum over the days.
    float* scores = r.victoryScores;   // scores 4..9
    scores[3] += std::sqrt(science > 0.0f ? science : 0.0f);
    scores[1] += r.worldintegrity * 10.0f;
    scores[4] += r.civapproval * 10.0f;
    scores[5] += r.milapproval * 10.0f;
    // With a credit rating of 1, a balance of 50 and an income of 149 this adds 2 + 50 / 200 * 20
    // + 5 = 12. The 1 in the denominator covers a region with neither balance nor income.
    scores[2] += r.creditrating * 2.0f + (denominator != 0.0f ? balance / denominator : 0.0f) * 20.0f + 5.0f;
    scores[0] += (r.civapproval + r.worldintegrity) * 10.0f;
}

void approvalDrift(Region& r, uint8_t diff2, uint8_t diff3)
{
    // Difficulty moves the approval threshold in opposite directions: at diff3 2 a human-led
    // region needs 0.5, a computer-led one 0.
    const float t = ledByPerson(r) ? float(diff3) * 0.1f + 0.3f : 0.2f - float(diff3) * 0.1f;
    const float g = (r.civapproval - t) * 0.0025f;
    if (g < 0.0f && r.worldintegrity > 0.01f) {
        // Approval 0.3 against a threshold of 0.5 gives g = -0.0005, so a worldintegrity of 0.8
        // becomes 0.9995 * 0.8 - 0.0005 = 0.7991.
        r.worldintegrity = (g + 1.0f) * r.worldintegrity + g;
        if (r.domsubsidyrating > 0.01f)
            r.domsubsidyrating = (g + 1.0f) * r.domsubsidyrating + float(diff2) * g;
    } else if (g > 0.0f && r.worldintegrity < 0.9f) {
        r.worldintegrity = (g + 1.0f) * r.worldintegrity + g;
        if (r.domsubsidyrating < 0.9f)
            r.domsubsidyrating = (g + 1.0f) * r.domsubsidyrating;
    }
}

void relationDrift(World& world, Region& r, uint8_t diff3)
{
    const int last = int(world.state.highestRegionIndex);
    for (int j = 1; j <= last && j < kMaxRegions; ++j) {
        const Region* rj = world.region(j);
        if (j == r.index || !rj)
            continue;
        float& regard = r.regard[j];
        float& trust = r.trust[j];
        float& grievance = r.grievance[j];
        // Grievance against a market member fades only while it is above a level set by
        // difficulty, 0.3 at diff3 2, and faster the higher that member's worldintegrity.
        if (member(*rj) && grievance > (float(diff3) + 1.0f) * 0.1f)
            grievance -= rj->worldintegrity * 0.001f;
        if (ledByPerson(r) && diff3 == 0 && grievance < 0.6f)
            grievance += (1.0f - rj->worldintegrity) * 0.001f;
        if (alliedWith(r, uint32_t(j))) {
            if (regard < 0.9f)
                regard += rj->civapproval * 0.0025f;
            if (trust < 0.9f)
                trust += 0.0005f;
        } else if (bystander(r, uint32_t(j)) && !ledByPerson(r)) {
            // h is the daily pull of a computer-led region toward a bystander. At diff3 3 it is
            // +0.002 toward another computer-led region and -0.002 toward a human-led one; at 2
            // only the first applies, with 0.001; below that it stays 0.
            float h = 0.0f;
            if (!ledByPerson(*rj) && diff3 > 1)
                h = float(diff3 - 1) * 0.001f;
            else if (ledByPerson(*rj) && diff3 > 2)
                h = float(diff3 - 1) * -0.001f;
            if (h > 0.0f) {
                if (regard < 0.9f)
                    regard += rj->civapproval * h * 2.0f;
                if (trust < 0.9f)
                    trust += rj->worldintegrity * h * 2.0f;
            } else if (h < 0.0f) {
                if (regard > -0.9f)
                    regard += (1.5f - rj->civapproval) * h;
                if (trust > -0.9f)
                    trust += (2.0f - rj->worldintegrity) * h;
                // h is negative here, so the subtraction raises grievance.
                if (grievance < 0.9f)
                    grievance -= (1.0f - rj->worldintegrity) * h;
            }
        }
    }
}

bool passesScenarioGate(const World& world, const Region& r)
{
    // Without the rule every region passes; with it, just those flagged as in the scenario.
    return !(world.setup.head.ruleFlags & kRuleLimitInScenario) || (r.scenarioFlags & kRegionInScenario);
}

// The support victory: every live region in the scenario other than the winner surrenders
// to it, on every machine alike.
void supportVictory(World& world, int winner)
{
    WorldState& s = world.state;
    s.winningRegion = uint8_t(winner);
    addWinner(s, uint32_t(winner));
    Region* w = world.region(winner);
    const int last = int(s.highestRegionIndex);
    // Without a leading region there is no one to surrender to.
    for (int i = 1; i <= last && i < kMaxRegions && w && winner != 0; ++i) {
        Region* r = world.region(i);
        if (r && i != winner && r->isLive() && passesScenarioGate(world, *r))
            diplomaticActionCommand(world, *r, 1, uint32_t(winner), true, true);
    }
    // Each machine compares the winner with its own local region, so the same support victory is
    // recorded as a victory on the winner's machine and as a union on the others.
    const bool localWon = uint32_t(winner) == s.localRegion;
    s.gameOutcome = localWon ? kOutcomeSupportVictory : kOutcomeUnion;
    tellInterface(localWon);
}

void scoreVictory(World& world, int condition)
{
    WorldState& s = world.state;
    // The strict comparison gives a tie to the lowest index, and the local region stays the winner
    // if no live region beats this starting value. The condition must be 4 to 9 to index the six
    // scores.
    float best = -1000000000.0f;
    int winner = int(s.localRegion);
    const int last = int(s.highestRegionIndex);
    for (int i = 1; i <= last && i < kMaxRegions; ++i) {
        const Region* r = world.region(i);
        if (r && r->isLive() && r->victoryScores[condition - 4] > best) {
            best = r->victoryScores[condition - 4];
            winner = i;
        }
    }
    s.gameOutcome = kOutcomeScoreVictory;
    s.winningRegion = uint8_t(winner);
    addWinner(s, uint32_t(winner));
    tellInterface(uint32_t(winner) == s.localRegion);
}

void victoryDate(World& world, int leader)
{
    WorldState& s = world.state;
    const uint32_t v = s.victoryDay, d = s.currentDay;
    if (v == 0)
        return;
    // Once the game has an outcome its end has been told: it is not acted on again.
    const bool over = s.gameOutcome != 0;
    const uint8_t condition = world.setup.head.svictorycond;
    // Condition 3 ends the game after the victory day has passed, and only if no outcome is set.
    // With victoryDay 500 the countdown runs from day 401 (99 left) to day 499, day 500 has its
    // own notice, and day 501 brings the surrenders.
    if (condition == 3) {
        if (v < d && !over)
            supportVictory(world, leader);
        else if (v == d)
            postToLocal(world, 272, 0);
        else if (d < v && v < d + 100) {
            postToLocal(world, 268, v - d);
            postToLocal(world, 327, v - d);
        }
        return;
    }
    if (!world.networkSession && v < d) {
        if (over)
            return;
        const Region* local = world.region(int(s.localRegion));
        if (local && (local->scenarioFlags & kRegionTimeoutVictory)) {
            s.gameOutcome = kOutcomeTimeoutVictory;
            addWinner(s, s.localRegion);
            tellInterface(true);
        } else if (condition >= 4 && condition <= 9) {
            scoreVictory(world, condition);
        } else {
            s.gameOutcome = kOutcomeNoWinner;
            tellInterface(false);
        }
        return;
    }
    if (d <= v && v < d + 100)
        postToLocal(world, 982, v - d);
}

void alliedVictory(World& world)
{
    WorldState& s = world.state;
    if (s.gameOutcome != 0 || !(world.setup.head.ruleFlags & kRuleAlliedVictory))
        return;
    const Region* local = world.region(int(s.localRegion));
    if (!local)
        return;
    // The set is built aside and copied only once every live region has passed, so a single region
    // outside the alliance leaves winningSet untouched.
    uint32_t set[8] = {};
    const int last = int(s.highestRegionIndex);
    for (int i = 1; i <= last && i < kMaxRegions; ++i) {
        const Region* r = world.region(i);
        if (!r || !r->isLive() || !passesScenarioGate(world, *r))
            continue;
        if (uint32_t(i) != s.localRegion && !local->simulated.allied.has(uint32_t(i)))
            return;
        set[i >> 5] |= 1u << (i & 31);
    }
    for (int w = 0; w < 8; ++w)
        s.winningSet[w] = set[w];
    s.gameOutcome = kOutcomeAlliedVictory;
    const uint32_t l = s.localRegion;
    // The local region is missing from the set when it is not live or fails the scenario gate; its
    // player is then told of a loss.
    tellInterface(l < 256 && (set[l >> 5] >> (l & 31) & 1u));
}

} // namespace

void endOfDayWorldPass(World& world)
{
    WorldState& s = world.state;
    const Totals totals = worldTotals(world);

    // A world without migrants on one side keeps every region's figures as they are.
    const bool bothWays = totals.inflow != 0.0f && totals.outflow != 0.0f;
    // The larger flow is cut down to the smaller, so that world inflow equals world outflow: with
    // 1000 in and 800 out, a is 0.8 and b is 1.
    const float m = std::fmin(totals.inflow, totals.outflow);
    const float a = bothWays ? m / totals.inflow : 1.0f;
    const float b = bothWays ? m / totals.outflow : 1.0f;
    world.applyTechnologyEffects();

    const uint8_t diff2 = world.setup.head.difficulty[1];
    const uint8_t diff3 = world.setup.head.difficulty[2];
    const int last = int(s.highestRegionIndex);
    for (int i = 1; i <= last && i < kMaxRegions; ++i) {
        Region* r = world.region(i);
        if (!r || !r->isLive())
            continue;
        r->migrantInflow *= a;
        r->migrantOutflow *= b;
        // The flows are taken as yearly and kPerDay is 1/365: 730 in and 365 out add one person a
        // day.
        const float d = (r->migrantInflow - r->migrantOutflow) * kPerDay;
        r->refpopulation += d;
        r->civilianPopulation += d;

        float f = 0.0f;
        if (member(*r)) {
            f = 0.0015f;
            if (r->diplomaticRating < 0.9f)
                r->diplomaticRating += 0.0002f;
        } else {
            if (r->diplomaticRating > 0.1f)
                r->diplomaticRating -= 0.0002f;
            if (r->worldintegrity > 0.2f)
                r->worldintegrity -= 0.0002f;
        }
        bool leaders;
        if (ledByPerson(*r)) {
            // Difficulty scales a human-led member's gain: 1.5 times at diff3 0, once at 2, half
            // at 4. For a non-member f stays 0, so unitLeaderDrift gives it no gains.
            f = (1.5f - float(diff3) * 0.25f) * f;
            leaders = true;
        } else {
            leaders = diff3 > 0 && world.setup.head.approvaleff > 0;
        }
        if (leaders) {
            unitLeaderDrift(world, *r, s.largestClass0Region, f);
            unitLeaderDrift(world, *r, s.largestClass4Region, f);
        }
        addVictoryScores(*r);
        approvalDrift(*r, diff2, diff3);
        relationDrift(world, *r, diff3);
    }

    computeWorldSupportRanking(world);
    victoryDate(world, worldSupport().leadingRegion);
    alliedVictory(world);
}
