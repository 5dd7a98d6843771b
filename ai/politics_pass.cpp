// The computer player's politics and economy pass: gifts, sales, peace and neutral offers,
// broken alliances and declarations of war, the marks that single out a common enemy and
// front and strike targets, and the region's readiness and mobilisation.
#include "ai/politics_pass.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "ai/ai_commands.h"
#include "ai/ai_passes.h"
#include "ai/ai_state.h"
#include "ai/cabinet_reviews.h"
#include "ai/unit_builds.h"
#include "nation/news.h"
#include "nation/relations.h"
#include "nation/treaty_kinds.h"
#include "nation/world_events.h"
#include "platform/floatmode.h"
#include "world/game_options.h"
#include "military/unit_types.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/units_by_owner.h"
#include "world/world.h"
#include "world/world_market.h"

namespace {

// Runs one political turn for a computer region. It counts units once, mixes a running number N
// from treasuries, a random draw and the day, and then treats each other live region as ally,
// neutral or enemy, using N modulo small numbers as dice. Common-enemy, front and strike marks go
// into the per-region AI state, which allies and later passes read. The tension gathered in that
// loop decides whether readiness and mobilisation rise or fall, so the loop has to run first.
constexpr uint32_t kOptionAlwaysReport = 0x8000000;   // third option word
constexpr int kNewsAllianceDoubts = 200;
// Bits 0x100, 0x200 and 0x400 of the region block's flags are switches 0, 1 and 2. The 0x400 used
// with prefs() belongs to a different word.
constexpr uint32_t kMobiliseMask = 0x700;              // the three mobilisation switches
constexpr uint8_t kPolicyByteSetting = 0x1F;

// The cast to unsigned wraps a negative treasury to a large number, so the modulo draws on N stay
// in the range from zero up.
uint32_t truncated(float v) { return uint32_t(plat::floatToInt(v)); }

bool anyBit(const RegionSet& set) { return !set.empty(); }

// The units of every region, active and in reserve, counted once per pass.

// A region's figures as this pass reads them.
float blockCost(const RegionBlock& b) { return b.expenseTotal; }
uint8_t supportLevel(const Region& r) { return r.simulated.policyBytes[7]; }
// Class 2 units or class 2 base build points are each enough; a strike target must pass this test.
bool navalPresence(const Region& r) { return r.work.unitClassCounts[2] != 0 || r.work.baseBuildPoints[2] != 0; }

// Overwrites the mark in every region's state, not just the caller's, so the last target marked
// wins and regions handled later in the same pass already see it.
void markCommonEnemy(World& world, int target)
{
    const int last = std::min<int>(int(world.state.highestRegionIndex), kMaxRegions - 1);
    for (int q = 1; q <= last; ++q)
        aiRegionState(q).commonEnemy = uint8_t(target);
}

// Allies of the own region that would join against r: live, not r, not own, in the own
// allied set, not allied with r and hostile to it (or hostile to nobody).
bool joinsAgainst(const Region& own, const Region& q, int r)
{
    // The own region's ties are read from its immediate block, the other regions' from their
    // simulated block. An ally at war with nobody still qualifies; one at war only with third
    // parties does not.
    return q.isLive() && q.index != r && q.index != own.index && own.immediate.allied.has(q.index) &&
           !q.simulated.allied.has(unsigned(r)) && (q.simulated.atWar.has(unsigned(r)) || q.simulated.atWar.empty());
}

void saleOffer(World& world, Region& own, Region& r, uint32_t N, bool ally, bool computer, float aggression)
{
    // N picks one of the first 11 products. The seller needs spare capacity and stock above a 24th
    // of its demand; the buyer must be short of output, hold less than a twelfth of its demand and
    // own more than 1e8.
    const int p = int(N % 11u);
    const ProductRecord& mine = own.products[p];
    const ProductRecord& theirs = r.products[p];
    if (!(mine.totalDemand * 1.1f < mine.outputPotential && mine.totalDemand / 24.0f < mine.stock &&
          (theirs.production < theirs.totalDemand * 1.2f || theirs.outputPotential < theirs.totalDemand) &&
          theirs.stock < theirs.totalDemand / 12.0f && r.treasury > 1e8f))
        return;
    // An eighth of the stock is on offer, and the deal is dropped unless that is worth more than
    // 2e8. Passing this test also means P is not zero when it divides below.
    const float q = mine.stock * 0.125f, P = mine.domesticPrice;
    if (!(q * P > 2e8f))
        return;
    // Caps the deal at a value of 8e8. With a stock of 16 million at price 1000, the eighth is 2
    // million, and the cap cuts it to 800,000.
    const float amount = std::min(q, 8e8f / P);
    float f = ally ? 1.2f : 1.0f;
    // f is a goodwill divisor: the larger it is, the lower the price. At aggression 1, g is 0.1,
    // so a neutral region not run by the computer with trust 0.1 gets 1.0 + 0.1 + 0.1 = 1.2; a
    // market margin of 1.2 then gives a price factor of 1.
    const float g = 0.2f - aggression * 0.1f;
    f = computer ? f - g : f + g;
    f += own.trust[r.index];
    if (!(f > 0.8f))
        return;
    const WorldMarket* market = worldMarketOf(world);
    const float factor = (market ? market->products[p].wmmargin : 1.0f) / f;
    // One draw in three asks for a single payment, the others for 30. A price above half the
    // buyer's treasury shortens 30 to 7 but leaves 1 alone.
    int term = N % 3u == 0 ? 1 : 30;
    if (r.treasury * 0.5f < factor * amount * P)
        term = std::min(term, 7);
    GeneratedOffer offer;
    offer.product = p;
    offer.productAmount = amount;
    offer.moneyAsked = factor * amount * P;
    offer.payments = term;
    sendAiOffer(world, own.index, r.index, offer);
}

} // namespace

AiCensus::AiCensus(World& world)
{
    // Every unit of the list once, taken from the owner index (which holds each listed unit
    // exactly once): counts and sets do not depend on the order, and an array of records
    // can be fetched ahead where a list walk waits for each record in turn. The regions
    // that have seen an owner's units are gathered per owner first and turned into the
    // per-region sets once at the end.
    uint32_t seenOwner[256][8] = {};
    constexpr size_t kAhead = 8;
    for (int owner = 0; owner < 256; ++owner) {
        const std::vector<CUnitList*> units = unitsOwnedBy(world, owner);
        for (size_t i = 0; i < units.size(); ++i) {
            // The bound keeps the look-ahead from indexing past the end of the list for the last
            // eight units.
            if (i + kAhead < units.size()) {
                const CUnitList* next = units[i + kAhead];
                __builtin_prefetch(&next->stateFlags);
                __builtin_prefetch(&next->scheduleWords);
                __builtin_prefetch(&next->simOrder.statusBits);
            }
            const CUnitList& u = *units[i];
            if ((u.stateFlags & (kUnitRemoved | kUnitPending)) || !unitTypeById(world, u.unitType))
                continue;
            // Sightings are gathered before the 0x2000 test, so a unit with that flag still counts
            // as seen although it is left out of the active and reserve totals.
            for (int w = 0; w < 8; ++w)
                seenOwner[u.owner][w] |= u.scheduleWords[w];
            if (u.stateFlags & 0x2000)
                continue;
            ((u.simOrder.statusBits & kOrderStatusReserve) ? reserve : active)[u.owner] += 1;
        }
    }
    // Every region whose bit a unit carries has seen one of its owner's units.
    for (int owner = 0; owner < 256; ++owner)
        for (int w = 0; w < 8; ++w)
            for (uint32_t bits = seenOwner[owner][w]; bits; bits &= bits - 1)
                seen[w * 32 + __builtin_ctz(bits)].add(unsigned(owner));
    // A region's own units do not count as sightings, so seen[r] holds only other owners.
    for (int r = 0; r < 256; ++r)
        seen[r].remove(unsigned(r));
}

void planAiPolitics(World& world, Region& own)
{
    AiRegionState& state = aiRegionState(own.index);
    const GameSetupHead& setup = world.setup.head;
    const int difficulty = setup.difficulty[0];
    const float aggression = float(setup.aistance);
    const bool alwaysReport = (gGameOptions.flags2 & kOptionAlwaysReport) != 0;
    // Taken once and kept for the whole pass, so the unit counts compared below do not shift while
    // commands are being issued.
    const auto census = std::make_unique<AiCensus>(world);
    const RegionSet seen = census->seen[own.index];
    auto activeUnits = [&](const Region& r) { return census->active[r.index]; };
    auto reserveUnits = [&](const Region& r) { return census->reserve[r.index]; };
    const uint32_t minute = world.state.minuteCounter;


    // The pass number: the own treasury, a draw of the region's generator and the day.
    uint32_t N = truncated(own.treasury) + (aiChance(world, own.index) >> 2) + world.state.currentDay;

    // Any of three states is enough: low approval with a land tally gap above three times the hex
    // count and distress over 60; distress over 200 alone; or fewer than 10 units while
    // landTallies[1] exceeds 20. Approvals of 0.1 civil and 0.5 military give 0.9, which is low
    // enough.
    const bool giveUp =
        (own.civapproval * 4.0f + own.milapproval < 1.0f && own.landTallies[0] - own.landTallies[3] > 3 * own.landHexCount &&
         state.distress > 60) ||
        state.distress > 200 || (reserveUnits(own) + activeUnits(own) < 10 && own.landTallies[1] > 20);
    // Starts from preference bit 8, which an earlier pass may have set. With it set, the first
    // neutral region that qualifies can already bring a declaration of war.
    bool tension = (aiPreferenceFlags(own) & 8) != 0;

    const int last = std::min<int>(int(world.state.highestRegionIndex), kMaxRegions - 1);
    for (int ri = 1; ri <= last; ++ri) {
        Region* rp = world.region(ri);
        if (ri == own.index || !rp || !rp->isLive())
            continue;
        Region& r = *rp;
        // N carries over from region to region, so the draws depend on the live regions visited
        // before as well as on this one.
        N += truncated(r.treasury) + uint32_t(ri);
        const bool c = r.status == kRegionComputer;
        // b shifts the war thresholds: a higher value makes war less likely. At aggression 2 a
        // computer region with the same government type gets 0.1, one with a different type 0.05.
        float b = (c ? 0.05f : 0.0f) * aggression - (r.govtype != own.govtype ? 0.05f : 0.0f);
        // The alliance is tested first, so a region found in both sets is handled as an ally.
        const int cls = own.immediate.allied.has(unsigned(ri)) ? 1 : own.immediate.atWar.has(unsigned(ri)) ? 3 : 2;

        if (cls == 1) {
            if (own.trust[ri] > 0.0f && own.treasury > blockCost(own.immediate) * 0.05f &&
                r.treasury < blockCost(r.simulated) * 0.005f && N % 100u == 2) {
                GeneratedOffer gift;
                // Trust sets the share of the own treasury given: 0.5 gives 1.5 times a tenth, or
                // 15 percent, and the cap of 2 holds it to 20 percent.
                gift.moneyGranted = std::min(2.0f, 1.0f + own.trust[ri]) * own.treasury * 0.1f;
                sendAiOffer(world, own.index, ri, gift);
            }
            if (aggression > 1.0f && state.commonEnemy == ri && own.trust[ri] < -0.9f && own.regard[ri] < -0.9f &&
                own.grievance[ri] > 0.9f) {
                // Of 20 possible draws, 0 to 3 issue the command, 4 to 7 only publish the news
                // item, and the other twelve do nothing.
                if (N % 20u < 4u) {
                    issueAiCommand(world, aiCommand(world, own.index, 0xB6, uint32_t(ri), 1, 0));
                } else if (N % 20u < 8u) {
                    const uint32_t none[4] = {};
                    createNewsItem(world, 0, false, kNewsAllianceDoubts, own.index, nullptr, none, 0, 0);
                }
            }
        } else if (cls == 2) {
            if (N % 10u == 3u) {
                // Adds a spread of -0.30 to 0.29, divided by at least 1. A setting of 1 divides by
                // 4, so a remainder of 45 adds 0.15 / 4 = 0.0375.
                if (setup.relationseffect != 0)
                    b += (float((uint32_t(own.index) + N) % 60u) * 0.01f - 0.3f) /
                         std::max(1.0f, 5.0f - float(setup.relationseffect));
                // Scales b away from zero in both directions: 0.04 becomes 0.06, and -0.04 becomes
                // -0.06.
                if (seen.has(unsigned(ri)))
                    b *= 1.5f;
                // Good relations spare the region in two ways: high trust and regard with low
                // grievance, or just positive trust with grievance under b + 0.2. With b at 0,
                // trust 0.5 and grievance 0.1 are enough to be spared.
                if ((own.trust[ri] <= 0.8f - b || own.regard[ri] <= 0.7f - b || own.grievance[ri] >= b + 0.15f) &&
                    (own.trust[ri] <= 0.0f || own.grievance[ri] >= b + 0.2f)) {
                    const float k = (state.commonEnemy == ri && !c) ? 0.15f : 0.0f;
                    const float factor = relationFactor(world, own, ri);
                    // With b and k at 0, a region whose units have been seen needs a factor above
                    // 0.8; an unseen one needs more than 1.1 and must share the continent.
                    if (factor > b + 0.8f - k &&
                        (seen.has(unsigned(ri)) ||
                         (factor > 2.0f * b + 1.1f && r.continentnum == own.continentnum))) {
                        if (activeUnits(r) < activeUnits(own)) {
                            // The first region that qualifies only raises tension; war comes
                            // with the next one.
                            if (!tension)
                                tension = true;
                            else
                                issueAiCommand(world, aiCommand(world, own.index, kCmdDeclareWar, uint32_t(ri)));
                            markCommonEnemy(world, ri);
                        } else if (state.commonEnemy == ri || activeUnits(r) / 2 < activeUnits(own)) {
                            // Against an equal or stronger region, war also needs more than 20
                            // active units. With 30 against 50, half of 50 is below 30, so war
                            // follows if tension was already there.
                            if (!tension || activeUnits(own) <= 20)
                                tension = true;
                            else
                                issueAiCommand(world, aiCommand(world, own.index, kCmdDeclareWar, uint32_t(ri)));
                            markCommonEnemy(world, ri);
                        }
                    }
                }
            } else if ((!(state.politicsFlags & kAiPeaceOfferedToPerson) || c) && N % 23u == 0) {
                // Regions not run by the computer stop getting this offer once the peace mark is
                // set; computer regions remain eligible.
                GeneratedOffer neutral;
                neutral.treatyOffered = kTreatyTrade;
                neutral.treatyOfferedInForce = true;
                neutral.treatyRequested = kTreatyTrade;
                neutral.treatyRequestedInForce = true;
                sendAiOffer(world, own.index, ri, neutral);
            }
        } else {
            // Peace needs all of these together: no earlier peace mark unless the enemy is a
            // computer region, the one draw in 191 or the option, a relation factor below 1, and
            // an enemy with more active units.
            const bool fight = ((state.politicsFlags & kAiPeaceOfferedToPerson) && !c) ||
                               (N % 191u != 0 && !alwaysReport) || relationFactor(world, own, ri) >= 1.0f ||
                               !(activeUnits(r) > activeUnits(own));
            if (fight) {
                // An ongoing war also counts as tension for the neutral regions still to come in
                // this loop, not only for the readiness step after it.
                tension = true;
                if (seen.has(unsigned(ri))) {
                    if (aggression > 1.0f && N % 31u == 5u)
                        markCommonEnemy(world, ri);
                    // The chance grows with difficulty: at 3, remainders 0, 1 and 2 out of 733
                    // pass.
                    if (difficulty > 1 && r.continentnum == own.continentnum && N % 733u < uint32_t(difficulty)) {
                        state.frontTarget = uint8_t(ri);
                        if (difficulty > 2 && (minute + N) % 3u == 0) {
                            for (int qi = 1; qi <= last; ++qi) {
                                Region* q = world.region(qi);
                                // An ally takes over the front target only if it has seen the
                                // enemy itself. Allies not run by the computer also need a support
                                // level above 94.
                                if (q && joinsAgainst(own, *q, ri) && census->seen[q->index].has(unsigned(ri)) &&
                                    (q->status == kRegionComputer || supportLevel(*q) > 94))
                                    aiRegionState(qi).frontTarget = uint8_t(ri);
                            }
                        }
                    }
                }
                if (state.politicsFlags & kAiMobilisationEnded) {
                    // Computer enemies are picked less often as difficulty rises: at 3 the draw is
                    // one in 43, against one in 15 for others. At difficulty 0 the divisor is 1,
                    // so the draw always passes.
                    const uint32_t n = c ? 14u * uint32_t(difficulty) : 14u;
                    if (N % (n + 1u) == 0 && navalPresence(r)) {
                        state.strikeTarget = uint8_t(ri);
                        if (difficulty > 1 && (minute + N) % 3u == 0) {
                            for (int qi = 1; qi <= last; ++qi) {
                                Region* q = world.region(qi);
                                if (!q || q->status != kRegionComputer || !joinsAgainst(own, *q, ri))
                                    continue;
                                // Allies that have seen the enemy get it as front target, and only
                                // above difficulty 2; those that have not get it as strike target.
                                if (census->seen[q->index].has(unsigned(ri))) {
                                    if (difficulty > 2)
                                        aiRegionState(qi).frontTarget = uint8_t(ri);
                                } else {
                                    aiRegionState(qi).strikeTarget = uint8_t(ri);
                                }
                            }
                        }
                    }
                }
            } else {
                GeneratedOffer peace;
                peace.number = N % 1000u;
                peace.treatyOffered = kTreatyPeace;
                peace.treatyOfferedInForce = true;
                peace.treatyRequested = kTreatyPeace;
                peace.treatyRequestedInForce = true;
                sendAiOffer(world, own.index, ri, peace);
                // Set only for regions not run by the computer. From then on the test above
                // chooses fighting for all such enemies.
                if (!c)
                    state.politicsFlags |= kAiPeaceOfferedToPerson;
            }
        }
        if (cls != 3 && (uint32_t(own.index) + N) % 19u == 0)
            saleOffer(world, own, r, N, cls == 1, c, aggression);
    }

    // Decided before the loop but carried out after it, so this pass's offers and declarations
    // still go out; the readiness step is skipped.
    if (giveUp) {
        issueAiCommand(world, aiCommand(world, own.index, 0xB5, 0));
        return;
    }

    // Readiness and mobilisation. The block is read again before each decision: the
    // commands above run at once against it.
    auto defcon = [&] { return own.immediate.defcon; };
    auto prefs = [&] { return aiPreferenceFlags(own); };
    // Sends the whole preference word, so callers must merge their bit into a fresh prefs() value
    // or the other bits are lost.
    auto setPrefs = [&](uint32_t w) { issueAiCommand(world, aiCommand(world, own.index, 0x102, 5, w)); };
    auto mobilise = [&](uint32_t sw, uint32_t on) {
        issueAiCommand(world, aiCommand(world, own.index, 0x9E, sw, on));
    };
    const float cost = blockCost(own.immediate);
    if (anyBit(own.immediate.atWar) || tension) {
        const int D = defcon();
        // Readiness moves one step per pass. With expenses of 1e10 it rises above a treasury of
        // 1.5e8 and, from level 3, falls below 5e7; in between it holds, which keeps it from
        // swinging back and forth.
        if (D < 4) {
            if (own.treasury > cost * 0.015f)
                issueAiCommand(world, aiCommand(world, own.index, kCmdDefcon, uint32_t(D + 1)));
            else if (own.treasury < cost * 0.005f && D > 2)
                issueAiCommand(world, aiCommand(world, own.index, kCmdDefcon, uint32_t(D - 1)));
        } else if (own.treasury < cost * 0.005f) {
            issueAiCommand(world, aiCommand(world, own.index, kCmdDefcon, uint32_t(D - 1)));
        } else if (!(prefs() & 0x400)) {
            setPrefs(prefs() | 0x400);
        }
        // Read back at the start of the next pass, so tension carries over.
        if (!(prefs() & 8))
            setPrefs(prefs() | 8);
        // Entered only with all three switches off. The level is read after the change above, so a
        // rise from 2 to 3 already allows switch 1, while switch 2 needs 4.
        if (own.treasury > 0.0f && !(own.immediate.flags & kMobiliseMask)) {
            mobilise(0, 1);
            if (!(own.immediate.flags & 0x200) && defcon() > 2)
                mobilise(1, 1);
            if (!(own.immediate.flags & 0x400) && defcon() > 3)
                mobilise(2, 1);
        }
        const uint32_t marks = state.politicsFlags;
        // Either mark blocks a new order. Nothing in this pass clears the ended mark, so the order
        // is not repeated once it has run out.
        if (!(marks & (kAiMobilisationOrdered | kAiMobilisationEnded))) {
            // Naval units waiting in reserve call for the yearly mobilisation order.
            if (((uint32_t(own.index) + minute + N) % 365u == 0 || alwaysReport) && dailyTallyA(own, 2) != 0) {
                issueAiCommand(world, aiCommand(world, own.index, 0x96, 14, 1));
                state.politicsFlags |= kAiMobilisationOrdered;
                state.mobilisationDays = 0;
            }
        } else {
            // Compares the count before it is raised. Starting from 0, the values 0 to 35 keep the
            // order running, and the next pass through here withdraws it; the ended mark then
            // opens the strike-target choice above.
            const uint8_t before = state.mobilisationDays++;
            if (before > 35) {
                state.politicsFlags = (state.politicsFlags & ~kAiMobilisationOrdered) | kAiMobilisationEnded;
                issueAiCommand(world, aiCommand(world, own.index, 0x96, 14, 0));
            }
        }
    } else if (defcon() == 0) {
        if (prefs() & 0x400)
            setPrefs(prefs() & ~0x400u);
        if (prefs() & 8)
            setPrefs(prefs() & ~8u);
        const uint32_t sw = own.immediate.flags & kMobiliseMask;
        if (sw) {
            // Switches go off only when the region has more units than landTallies[1], and then on
            // one draw in 110.
            if (reserveUnits(own) + activeUnits(own) > own.landTallies[1] && N % 110u == 0) {
                for (uint32_t i = 0; i < 3; ++i)
                    if (sw & (0x100u << i))
                        mobilise(i, 0);
            }
        } else if (own.treasury > 1e9f && (world.state.turnCounter <= 29 || N % 210u == 0)) {
            mobilise(0, 1);
            mobilise(1, 1);
            if (own.treasury > 5e9f)
                mobilise(2, 1);
        }
    } else {
        // Without war or tension, readiness drops one step per pass; the calm branch above is
        // reached only once it is at 0.
        issueAiCommand(world, aiCommand(world, own.index, kCmdDefcon, uint32_t(defcon() - 1)));
    }

    // Sent only while the setting differs, so a region already holding it issues no command.
    if (own.immediate.platformPermission != kPolicyByteSetting)
        issueAiCommand(world, aiCommand(world, own.index, 0xA0, kPolicyByteSetting, 0x0F));
}
