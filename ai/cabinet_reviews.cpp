// The cabinet reviews of defence, research, finance and products.
#include "ai/cabinet_reviews.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ai/region_phases.h"
#include "nation/government.h"
#include "nation/news.h"
#include "world/commands.h"
#include "world/game_options.h"
#include "world/game_setup.h"
#include "world/loans.h"
#include "world/people.h"
#include "world/region.h"
#include "world/world.h"
#include "world/world_market.h"

namespace {

constexpr uint32_t kOptionAlwaysReport = 0x8000000;   // third option word: every rare report fires

// The reviewing holder: the post record (simulated block) and the holder's two factors.
struct Holder {
    // Points into the region's simulated block, so a review that reads concerns through it sees
    // the bits addConcerns has just raised. The two factors stay 0 when the post names no person
    // in range.
    CabinetPost* post = nullptr;
    float factorA = 0.0f;
    float factorB = 0.0f;
};

CabinetPost& postOf(Region& region, int post) { return region.simulated.cabinet[post]; }

// The holder of a filled post, or none (a vacant post is not reviewed).
bool holderOf(World& world, Region& region, int post, Holder& holder)
{
    // The post counts as filled when state[0] and the 16-bit number in bytes 2 and 3, low byte
    // first, are both non-zero: bytes 0x34 and 0x12 read as 0x1234. On false the review returns
    // before finishReview, so concerns raised on a vacant post stay there.
    CabinetPost& p = postOf(region, post);
    const uint16_t code = uint16_t(p.state[2] | (p.state[3] << 8));
    if (p.state[0] == 0 || code == 0)
        return false;
    holder.post = &p;
    // A minister index outside the person table does not stop the review: the post still counts as
    // held, with both factors 0.
    if (p.minister < uint32_t(world.personCount)) {
        PersonRecord person;
        std::memcpy(&person, world.person(int(p.minister)), sizeof person);
        holder.factorA = person.values[3];
        holder.factorB = person.competence;
    }
    return true;
}

// Raises bits in the simulated block and copies the whole word to the immediate block, so both
// hold the same concerns. A review may raise bits on another post; they wait there until that
// post's own review reads them and finishReview clears them.
void addConcerns(Region& region, int post, uint32_t bits)
{
    region.simulated.cabinet[post].concerns |= bits;
    region.immediate.cabinet[post].concerns = region.simulated.cabinet[post].concerns;
}

// Ends a review: concerns cleared, the post's averages moved.
void finishReview(World& world, Region& region, int post)
{
    // The clearing comes last in a review because the concerns are part of the flag word its
    // decisions are made from. Priorities and hold flags are left as they are.
    region.simulated.cabinet[post].concerns = 0;
    region.immediate.cabinet[post].concerns = 0;
    updatePostAverages(world, region, post);
}

// A policy value written into both blocks.
void setBoth(Region& region, float RegionBlock::*field, float value)
{
    // The member pointer makes one call serve any float policy field. Callers compute the value
    // from the simulated block, so the immediate block takes over the simulated figure whatever it
    // held before.
    region.simulated.*field = value;
    region.immediate.*field = value;
}

void setConscription(Region& region, bool on)
{
    if (on)
        region.simulated.flags |= kBlockConscription;
    else
        region.simulated.flags &= ~kBlockConscription;
    // Copies the conscription bit alone; the other flag bits of the immediate block may differ
    // from the simulated ones and must survive.
    region.immediate.flags = (region.immediate.flags & ~kBlockConscription) | (region.simulated.flags & kBlockConscription);
}

// The report of a review: news for the local player's own region only.
void report(World& world, const Region& region, int templateId, uint32_t a = 0, uint32_t b = 0)
{
    if (region.index != world.state.localRegion)
        return;
    const uint32_t args[4] = {a, b, 0, 0};
    postNewsToRegion(world, region.index, region.index, templateId, nullptr, args, 0, false);
}

// With land hexes unchanged the sum grows by one a day, so a given remainder comes up once in 500
// days, on a day that depends on the region's size and the game's random identifier. With 120
// hexes, identifier 1000 and day 389 the sum is 1509, which leaves 9 and fires the report asked
// for with remainder 9.
bool rareReportDue(const World& world, const Region& region, uint32_t remainder)
{
    const uint32_t n = uint32_t(region.landHexCount) + world.setup.head.randomId + world.state.currentDay;
    return n % 500 == remainder || (gGameOptions.flags2 & kOptionAlwaysReport);
}

} // namespace

// The day's unit tallies per class group, counted by the daily military pass and cleared at
// the start of the next day: units held in reserve (A) and units in service (B).
uint16_t dailyTallyA(const Region& region, int group)
{
    // The mask keeps the group within 0..3, and the clamp keeps a negative or very large signed
    // count from wrapping in 16 bits. Entries 0..3 hold tally A, entries 4..7 tally B.
    return uint16_t(std::clamp<int32_t>(region.work.dayUnitCounts[group & 3], 0, 0xFFFF));
}

uint16_t dailyTallyB(const Region& region, int group)
{
    return uint16_t(std::clamp<int32_t>(region.work.dayUnitCounts[4 + (group & 3)], 0, 0xFFFF));
}

float cabinetResearchIndex(const Region& region) { return region.researchEfficiency; }

// Compares the reserve manpower with the army to raise conscription concerns, then moves the
// military spending in small steps and switches conscription, and last reports units waiting in
// reserve. Spending is guarded by hold bit 0x02, conscription by hold bit 0x01.
void reviewCabinetPost5(World& world, Region& region)
{
    Holder h;
    if (!holderOf(world, region, 5, h))
        return;
    const float a = h.factorA * 0.1f, b = h.factorB + 0.1f;
    const float R = region.popminreserve, P = region.poptotalarmy, D = float(region.simulated.defcon);
    const uint32_t prio = h.post->priorities, hold = h.post->holdFlags;
    if ((prio & 0x40) && !(prio & 0x20000))
        addConcerns(region, 5, 0x80000000u);
    // Two limits with a gap between them keep conscription from flipping back and forth. With both
    // factors 0 (a = 0, b = 0.1) and defcon 4, a reserve above 165000 that is also over three
    // times the army asks for its end, one below 72000 asks for its start, and between them
    // nothing is raised.
    if (3.0f * P < R && (D * 20000.0f + b * 50000.0f + a * 200000.0f + 80000.0f) < R && !(prio & 0x20000))
        addConcerns(region, 5, 0x80000000u);
    else if (R < (a + 1.0f) * 45000.0f - b * 10000.0f + D * 7000.0f)
        addConcerns(region, 5, 0x20000);
    // Read after the tests above, so the concerns just raised count in this same review, together
    // with those other posts left here.
    const uint32_t F = prio | h.post->concerns;
    RegionBlock& s = region.simulated;
    const float factor = govTypeFactor(region.govtype, 0);
    const float milcost1 = region.unitCosts[0], milcost2 = region.unitCosts[1];
    if ((F & 0x20) && !(hold & 0x02)) {
        // U is the floor for the cuts: with defcon 2, a = 0 and b = 0.1 it is 0.71. Each value
        // above it loses 0.4 percent per review and stops falling once it is at or below U.
        const float U = (D + b) * 0.1f + a + 0.5f;
        if (U < s.milspendsalary)
            setBoth(region, &RegionBlock::milspendsalary, s.milspendsalary * 0.996f);
        if (U < s.milspendmaint) {
            setBoth(region, &RegionBlock::milspendmaint, s.milspendmaint * 0.996f);
            // A second cut of maintenance in the same review when the second unit cost is more
            // than twice the first after the government factor; the two steps together leave about
            // 99.2 percent. The second step starts from the value the first one wrote, since s
            // refers to the simulated block.
            if (factor * milcost1 * 2.0f < milcost2)
                setBoth(region, &RegionBlock::milspendmaint, s.milspendmaint * 0.996f);
        }
        if (U < s.milspendThird)
            setBoth(region, &RegionBlock::milspendThird, s.milspendThird * 0.996f);
    }
    if ((F & 0x400) && !(hold & 0x02)) {
        // V is the ceiling for the raises, 1.525 with defcon 2, a = 0 and b = 0.1. If the saving
        // bit 0x20 is set as well, a value between U and V is lowered and raised in one review and
        // stays almost where it was.
        const float V = a * 4.0f + (D + b) * 0.25f + 1.0f;
        if (s.milspendmaint < V)
            setBoth(region, &RegionBlock::milspendmaint, s.milspendmaint * 1.004f);
        if (s.milspendsalary < V) {
            setBoth(region, &RegionBlock::milspendsalary, s.milspendsalary * 1.004f);
            if (factor * milcost1 < milcost2)
                setBoth(region, &RegionBlock::milspendsalary, s.milspendsalary * 1.004f);
        }
    }
    if (F & 0x20000) {
        // This raise comes on top of the one above, so salaries can step up several times in one
        // review while the manpower shortage lasts.
        if (!(hold & 0x02) && s.milspendsalary < (a + 1.0f) * 2.0f)
            setBoth(region, &RegionBlock::milspendsalary, s.milspendsalary * 1.004f);
        if (!(hold & 0x01) && !(s.flags & kBlockConscription))
            setConscription(region, true);
    }
    // Tested after the switch-on, so when both bits are set conscription ends the review off.
    if ((F & 0x80000000u) && !(hold & 0x01) && (s.flags & kBlockConscription))
        setConscription(region, false);
    for (int i = 0; i < 3; ++i) {
        // Groups whose automatic build switch is on are not reported. The margin of one means a
        // reserve of 4 against 3 in service is silent, while 5 against 3 reports a surplus of 2.
        if (s.flags & (0x100u << i))
            continue;
        if (dailyTallyA(region, i) > dailyTallyB(region, i) + 1)
            report(world, region, 118, uint32_t(dailyTallyA(region, i) - dailyTallyB(region, i)), uint32_t(i));
    }
    if (!(s.flags & 0x800) && dailyTallyA(region, 3) > dailyTallyB(region, 3) + 1)
        report(world, region, 68);
    finishReview(world, region, 5);
}

// Works on local copies of the three research rates: it first moves them toward floors or targets,
// then shifts shares between them by the efficiency index, and writes them to both blocks once.
// Hold bit 0x100000 leaves the rates alone; the review then still gives its rare report and ends
// normally.
void reviewCabinetPost1(World& world, Region& region)
{
    Holder h;
    if (!holderOf(world, region, 1, h))
        return;
    const float s = h.factorB + 0.1f;
    const uint32_t F = h.post->priorities | h.post->concerns, hold = h.post->holdFlags;
    // Any of these bits raises the floors and targets below. Bit 0x04 belongs to this set but is
    // left out of the mask that gives rate2 its extra step, because it drives rate1 instead.
    const uint32_t M = F & 0x032C0004u;
    const float index = cabinetResearchIndex(region);
    const float D = float(region.simulated.defcon);
    const bool counter = region.activeProjects != 0;
    float rate1 = region.simulated.researchSpending[0];   // milspendresearch
    float rate2 = region.simulated.researchSpending[1];
    float rate3 = region.simulated.researchSpending[2];
    if (index < 0.5f && rate3 < 0.5f && rate1 < 0.5f && (hold & 0x100000) && (F & 0x02) &&
        rareReportDue(world, region, 9))
        report(world, region, 16);
    if (!(hold & 0x100000)) {
        if (F & 0x02) {
            // Floors for saving, raised by defcon, by running projects and by the bits in M. With
            // defcon 2, s = 0.1, no project and M empty, rate2 and rate3 fall while above 0.16 and
            // rate1 while above 0.11.
            const float c = M ? 0.4f : 0.1f, k = counter ? 0.2f : 0.0f, g = D * 0.025f + s * 0.1f;
            if (k + c + g < rate2)
                rate2 *= 0.996f;
            if (g + k + c < rate3)
                rate3 *= 0.996f;
            if (c + s * 0.1f < rate1)
                rate1 *= 0.996f;
        } else {
            // Targets for growth. With defcon 2, s = 0.1, no project and M empty they are 0.66 for
            // rate2, 0.91 for rate3 and 0.26 for rate1. The added 0.001 in each step lets a rate
            // of 0 start to climb, which the factor alone could not do.
            const float h2 = D * 0.2f + s * 0.1f;
            const float t2 = std::min(0.99f, (counter ? 0.25f : 0.0f) + (M ? 0.5f : 0.25f) + h2);
            if (rate2 < t2)
                rate2 = rate2 * 1.004f + 0.001f;
            const float t3 = std::min(1.99f, (counter ? 0.5f : 0.0f) + (M ? 1.0f : 0.5f) + h2);
            if (rate3 < t3)
                rate3 = rate3 * 1.004f + 0.001f;
            const float t1 = std::min(0.99f, (counter ? 0.25f : 0.0f) + (M ? 0.5f : 0.25f) + s * 0.1f);
            if (rate1 < t1)
                rate1 = rate1 * 1.004f + 0.001f;
        }
        // These extra steps also apply in a saving review, after the cuts above. The limit is
        // tested before the step, so a rate can end slightly above 0.99.
        if ((F & 0x04) && rate1 < 0.99f)
            rate1 += 0.002f;
        if ((F & 0x032C0000u) && rate2 < 0.99f)
            rate2 += 0.005f;
        if (index >= 0.6f) {
            // Moves shares without changing the sum of the rates: at an index above 1, rate3 gives
            // 0.005 to each of the others that is below 0.9. Below 0.6 the shift goes the other
            // way, and a rate that M or bit 0x04 favours gives nothing up. An index from 0.6 to 1
            // moves nothing.
            if (M && index > 1.0f && rate3 > 0.9f && !(F & 0x08)) {
                if (rate2 < 0.9f) {
                    rate2 += 0.005f;
                    rate3 -= 0.005f;
                }
                if (rate1 < 0.9f) {
                    rate1 += 0.005f;
                    rate3 -= 0.005f;
                }
            }
        } else if (rate3 < 0.4f) {
            if (rate2 > 0.4f && M == 0) {
                rate3 += 0.005f;
                rate2 -= 0.005f;
            }
            if (rate1 > 0.4f && !(F & 0x04)) {
                rate3 += 0.005f;
                rate1 -= 0.005f;
            }
        }
        // Written even if nothing changed, so the immediate block ends with the simulated rates.
        for (RegionBlock* b : {&region.simulated, &region.immediate}) {
            b->researchSpending[0] = rate1;
            b->researchSpending[1] = rate2;
            b->researchSpending[2] = rate3;
        }
    }
    finishReview(world, region, 1);
}

namespace {

// The tax rates: eight capped rates and a ninth, separate one.
float& taxRate9(RegionBlock& b) { return b.taxRates[8]; }

// The immediate-run half of a loan command the review runs itself: one more edit in flight
// (under the command-queue lock, as every immediate run), which the loan's simulated run
// takes back at once.
void raiseEditsInFlight(World& world, Region& region)
{
    plat::Lock queueLock(world.commandQueueLock);
    region.editsInFlight = int16_t(region.editsInFlight + 1);
}

// Weighs the nine rates into one figure: the mean of the first four, a twenty-sixth of the fifth,
// and the other four in full. Four rates of 0.2, a fifth of 0.26, three of 0.05 and a ninth of
// 0.01 give 0.2 + 0.01 + 0.15 + 0.01 = 0.37.
float taxBurden(const RegionBlock& b)
{
    const float* t = b.taxRates;
    return ((((t[4] * 0.03846154f + (t[0] + t[1] + t[2] + t[3]) * 0.25f) + t[8]) + t[7]) + t[6]) + t[5];
}

// Repays one of the region's open loans from the world market: the one with the highest
// effective rate, when the treasury holds twice its amount. A loan the region took within
// the last kLoanKeptDays days is passed over (a new loan carries the day's rate, above the
// older ones, and would always be the one repaid: a person's loan would be gone the day it
// was taken); the day is the world's, the same on every peer. The loans list is read under
// the loans lock.
void repayDearestLoan(World& world, Region& region)
{
    const uint32_t today = world.state.currentDay;
    const WorldMarket* market = worldMarketOf(world);
    const float prime = market ? market->primerate : 0.0f;
    // Id 0 stands for no loan found. Id and amount are copied out so that the loan record is not
    // touched after the lock is released.
    uint32_t chosenId = 0;
    float chosenAmount = 0.0f;
    {
        plat::Lock hold(world.loansLock);
        float best = 0.0f;
        bool found = false;
        for (CLListItem* item = world.loans.first; item; item = item->next) {
            // Passes over loans that are closed, another region's, not from the world market
            // (counterparty 0) or too new. The principal test is written as a negation so that a
            // value that is not a number is refused too.
            const auto* loan = static_cast<const CLoans*>(item);
            if (loan->state != kLoanOpen || loan->borrower != region.index || loan->counterparty != 0 ||
                !(loan->principal >= 1.0f) || takenWithin(*loan, today, kLoanKeptDays))
                continue;
            // A rate of zero or below is a margin over the prime rate: -0.02 with a prime of 0.05
            // counts as 0.07. On equal rates the loan found first is kept.
            const float rate = loan->rate > 0.0f ? loan->rate : prime - loan->rate;
            if (!found || rate > best) {
                found = true;
                best = rate;
                chosenId = loan->loanId;
                chosenAmount = loan->principal;
            }
        }
    }
    // The dearest loan is the sole candidate: a loan of 100 needs a treasury above 200, and if
    // that fails, cheaper loans are not tried in this review.
    if (chosenId == 0 || !(region.treasury > 2.0f * chosenAmount))
        return;
    // The order follows a queued command: the run with 0, the count of edits in flight, then the
    // run with 1, whose result decides whether the player is told.
    region.repayLoan(world, 0, chosenId);
    raiseEditsInFlight(world, region);
    // The sum leaves the treasury at once (up to half of it): the player is told what it paid.
    if (region.repayLoan(world, 1, chosenId))
        report(world, region, kNewsMarketLoanPaid, region.index, floatWord(chosenAmount));
}

} // namespace

// Turns support, approval, budget and reserves into concern bits, joins them with the priorities,
// and acts on the result: it passes savings to other posts, sets a tax target, repays or takes a
// loan, and adjusts social spending. The tax target is formed in step 7 but applied in step 13, so
// T must keep the burden from before any change.
void reviewCabinetPost2(World& world, Region& region)
{
    Holder h;
    if (!holderOf(world, region, 2, h))
        return;
    const float a = h.factorA * 0.1f, b = h.factorB + 0.1f, hh = a * 0.5f;
    const uint32_t H = h.post->holdFlags, P = h.post->priorities;
    RegionBlock& s = region.simulated;
    const float* support = region.work.socialQuality;
    uint32_t C = 0;
    const float civ = region.civapproval;

    // 1. Concerns from support and approval.
    if (civ < 0.34f - hh) C |= 0x200000;
    if (support[2] < 0.45f) C |= 0x4000000;
    // A larger a makes the holder slower to worry: with a = 0.1 the common limit falls from 0.3 to
    // 0.2 and the one for entry 7 from 0.4 to 0.3. Entry 2 has a fixed limit.
    const float t = 0.3f - a;
    if (support[0] < t) C |= 0x1000000;
    if (support[1] < t) C |= 0x2000000;
    if (support[3] < t) C |= 0x8000000;
    if (support[4] < t) C |= 0x10000000;
    if (support[5] < t) C |= 0x20000000;
    if (support[6] < t) C |= 0x40000000;
    if (support[7] < 0.4f - a) C |= 0x80000000u;
    if (P & 0x400000) C |= 0x80000000u;

    // 2. The budget figures (a region without a product or expenses divides by nothing).
    float supportSum = 0.0f, spendSum = 0.0f;
    for (int i = 0; i < 8; ++i) {
        supportSum += support[i];
        spendSum += s.socialSpending[i];
    }
    const float meanSupport = supportSum * 0.125f, meanSpend = spendSum * 0.125f;
    const float Y = s.budgetBalance;
    const float gdp = region.gdp;
    // The yearly balance as a share of the product, times 25, so at a = 0 the limits of -1 and 1
    // used below mean a deficit or surplus of 4 percent of the product. Without a product only -a
    // is left.
    const float d = (gdp != 0.0f ? Y / gdp : 0.0f) * 25.0f - a;
    const float T = taxBurden(s);
    // Approval left over after the tax burden: 0.5 approval, a burden of 0.3 and a = 0.05 give
    // 0.15. A negative m speaks for lower taxes, a positive one allows higher.
    const float m = (civ - T) - a;

    // 3. Concerns from priorities and the budget.
    if (P & 0x100) C |= 4;
    if (P & 0x20) C |= 0x8000;
    // 0x1C includes 4, which raises taxes in step 7, and 8, which starts the austerity of step 6.
    if (d < -1.0f) C |= 0x1C;
    if (P & 0x10) {
        if (d < 0.0f) C |= 0xC;
        if (d > 1.0f) C |= 2;
    }
    if (m < -0.6f) C |= 2;
    if (region.inflation > 0.2f - b * 0.05f) C |= 0x80;

    // 4. Reserves.
    const float E = s.expenseTotal * 0.002739726f;
    const float reserveFunds = Y * 0.002739726f + region.treasury;
    // R is the number of days the funds last. Expenses of 3650 a year are 10 a day; a treasury of
    // 480 plus one day's balance of 20 gives 50 days. Without expenses the huge value of either
    // sign still sends the tests below the right way.
    const float R = E > 0.0f ? reserveFunds / E : (reserveFunds >= 0.0f ? 1e30f : -1e30f);
    // Short reserves raise three bits at once: 0x100 to borrow, 8 to save and 4 to tax. Over 20
    // days allow a repayment, unless the priorities ask for borrowing. A treasury below one day's
    // expenses raises the borrowing bit alone.
    if (R < 2.0f * b - 2.0f * a)
        C |= 0x10C;
    else if (R > 20.0f && !(P & 0x100))
        C |= 0x200;
    else if (region.treasury < E)
        C |= 0x100;
    addConcerns(region, 2, C);
    // Read back from the post, so concerns raised by other reviews since the last finance review
    // count along with the new ones.
    C = h.post->concerns;
    const uint32_t F = C | P;

    // 5. Reports.
    if (civ < 0.24f - hh)
        report(world, region, 176);
    // Posted at every review of a filled post. The second argument tells whether approval has
    // fallen since the snapshot.
    report(world, region, 102, floatWord(civ), civ < region.work.snapshot.civapproval ? 1u : 0u);
    if (meanSupport < 0.5f && meanSpend < 0.25f && (H & 0x100000) && rareReportDue(world, region, 51))
        report(world, region, 15);
    if (civ < 0.25f && region.milapproval < 0.4f && s.defcon == 4)
        report(world, region, 444);

    // 6. Austerity reaches the other posts.
    if (F & 8) {
        // The bits take effect when the other posts are reviewed: 0x20 cuts salaries and
        // maintenance in the defence review, and 2 lowers the research rates.
        addConcerns(region, 5, 0x20);
        addConcerns(region, 4, 1);
        addConcerns(region, 3, 1);
        addConcerns(region, 0, 1);
        addConcerns(region, 1, 2);
    }
    if (F & 0x100) {
        // Asks the products review to sell stock (0x40 and 0x80) and to act on the output factor
        // (0x100). Bit 0x20 extends the sales to the remaining products once both the reserves and
        // the treasury are negative.
        addConcerns(region, 0, 0x1C0);
        if (R < 0.0f && region.treasury < 0.0f)
            addConcerns(region, 0, 0x20);
    }

    // 7. The tax target.
    float tau = T;
    // Hold bits 0..7 each protect one capped tax rate, bit 0x100 the ninth, and bit 0x10000 the
    // whole tax policy.
    auto held = [&](int i) { return (H & (1u << i)) != 0; };
    auto setTax = [&](int i, float value) {
        s.taxRates[i] = value;
        region.immediate.taxRates[i] = value;
    };
    if (!(H & 0x10000)) {
        // Cuts the target only while the burden is above its floor. With a surplus and a negative
        // m the cut is 4 percent; with approval to spare it is 1 percent and needs d above 1; in a
        // small deficit it is half a percent.
        if ((F & 2) && T > 0.1f - hh) {
            if (d <= 0.0f) {
                if (d > -1.0f && m < 0.0f) tau = T * 0.995f;
            } else if (m >= 0.0f) {
                if (d > 1.0f) tau = T * 0.99f;
            } else {
                tau = T * 0.96f;
            }
        }
        if (F & 4) {
            // The raises compound: with m above 0 the target becomes T * 1.02 * 1.005, about 2.5
            // percent more, and another 1 percent if the treasury is below a day's expenses and no
            // cut is wanted. The rates also move directly by a hundredth of their caps, before
            // step 13 scales them.
            if (m > 0.0f) {
                tau *= 1.02f;
                for (int i = 0; i < 8; ++i)
                    if (!held(i)) setTax(i, s.taxRates[i] + kTaxRateCaps[i] * 0.01f);
            }
            if (m > -0.25f) tau *= 1.005f;
            if (region.treasury < E && !(F & 2)) tau *= 1.01f;
            // A rate of 0 would stay 0 under the scaling of step 13, so it is started at a tenth
            // of its cap.
            for (int i = 0; i < 8; ++i)
                if (!held(i) && s.taxRates[i] == 0.0f) setTax(i, kTaxRateCaps[i] * 0.1f);
        }
        if (F & (0x8000 | 0x40)) {
            if (!(H & 0x04)) setTax(2, s.taxRates[2] * 0.996f);
            if (!(H & 0x08)) setTax(3, s.taxRates[3] * 0.996f);
        }
        if ((F & 0x40) && !(H & 0x80)) setTax(7, s.taxRates[7] * 0.996f);
    }

    // 8.
    if (F & 4) addConcerns(region, 0, 0x110);

    // 9. Repay a loan.
    if ((F & 0x200) && !(s.flags & kBlockRepaymentRequested) && b * 10.0f + R > 17.0f &&
        Y * 0.083333336f + region.treasury >= 0.0f && !(H & 0x40000))
        repayDearestLoan(world, region);

    // 10. Take a loan.
    if (F & 0x100) {
        // The two loan flags keep a second loan from being taken while one is requested or was
        // taken today.
        if (!(s.flags & (kBlockLoanRequested | kBlockLoanTakenToday)) && region.creditrating > (b + 1.0f) * 0.1f - hh &&
            world.setup.head.initialfunds != 0) {
            const float rate = region.loanRate(world, 12);
            const float limit = region.creditLimit();
            // The worse the finances, the dearer a loan may be. With a = 0, b = 0.1, under two
            // days of reserves and a negative treasury below the limit, f reaches 0.35 and a rate
            // under 0.44 is accepted.
            float f = R < 2.0f ? 0.15f : 0.1f;
            if (region.treasury < limit) f += 0.1f;
            if (region.treasury < 0.0f) f += 0.1f;
            if (rate < a * 0.2f + (0.1f - b * 0.1f) + f && gdp * 0.0001f < limit && !(H & 0x40000)) {
                if (Region* worldRegion = world.region(0)) {
                    // The command id comes from region 0's counter. The flags and the in-flight
                    // count are set before takeLoan is called with 1, in the same order as for a
                    // repayment.
                    const uint32_t id = nextCommandId(*worldRegion);
                    region.immediate.flags |= kBlockLoanRequested | kBlockLoanTakenToday;
                    raiseEditsInFlight(world, region);
                    region.takeLoan(world, 1, id, 12);
                }
            }
        }
        // Raised whether or not a loan was taken: the products review is asked to sell stock as
        // well.
        addConcerns(region, 0, 0xE0);
    }

    // 11. Social spending.
    auto spendHeld = [&](int i) { return (H & (1u << i)) || (H & 0x100000); };
    auto setSpend = [&](int i, float value) {
        s.socialSpending[i] = value;
        region.immediate.socialSpending[i] = value;
    };
    for (int i = 0; i < 8; ++i) {
        if (spendHeld(i))
            continue;
        // Under austerity a line must be in a worse state before it gets more. With a = 0.1 the
        // support limit is 0.6, or 0.3 under austerity, and the step is 0.005.
        const float c = (F & 0x800008) ? 0.4f : 0.7f;
        if (support[i] < c - a && s.socialSpending[i] < 0.9f)
            setSpend(i, s.socialSpending[i] + (0.2f - a) * 0.05f);
    }
    if (F & 0x600000) {
        for (int i = 0; i < 8; ++i) {
            // Entry 2 is left out here; its raise comes from its own concern bit in step 12.
            if (spendHeld(i) || i == 2)
                continue;
            if ((F & 0x800008) && s.socialSpending[i] > 0.9f - a)
                continue;
            if (support[i] < 1.2f - a && s.socialSpending[i] < 2.0f)
                setSpend(i, s.socialSpending[i] + (0.3f - a) * 0.05f);
        }
    }
    if (F & 0x200000) {
        addConcerns(region, 2, 0x2000);
        addConcerns(region, 0, 0x4200);
    }
    if (F & 0x800008) {
        for (int i = 0; i < 8; ++i)
            if (!spendHeld(i) && support[i] > 0.5f - a)
                setSpend(i, s.socialSpending[i] * (1.0f - (a + 0.2f) * 0.05f));
    }

    // 12. Single raises.
    struct Raise {
        // Index of both the spending line and the support entry it is judged by; any one of the
        // bits is enough to raise it. plusA adds a to the support limit instead of subtracting it:
        // with a = 0.1 entry 2 is raised up to a support of 1.28, the others up to 1.08.
        int rate;
        uint32_t bits;
        bool plusA;
    };
    static constexpr Raise kRaises[] = {{2, 0x4000000, true},   {4, 0x80000000u, false}, {1, 0x82000000u, false},
                                        {0, 0x81000000u, false}, {5, 0x20000000, false},  {6, 0x40000000, false},
                                        {3, 0x8000000, false}};
    for (const Raise& r : kRaises) {
        const float limit = r.plusA ? a + 1.18f : 1.18f - a;
        if ((F & r.bits) && !spendHeld(r.rate) && support[r.rate] < limit && s.socialSpending[r.rate] < 2.0f)
            setSpend(r.rate, s.socialSpending[r.rate] + 0.01f);
    }

    // 13. Apply the tax target (a burden of 0 has nothing to scale).
    if (!(H & 0x10000) && tau != T && T != 0.0f) {
        // One common factor keeps the proportions between the free rates: a burden of 0.4 and a
        // target of 0.396 scale them by 0.99. Held rates do not move, so the new burden may miss
        // the target.
        const float scale = std::min(tau, 0.95f) / T;
        for (int i = 0; i < 8; ++i)
            if (!held(i)) setTax(i, std::min(s.taxRates[i] * scale, kTaxRateCaps[i]));
        float nine = taxRate9(s);
        if (!(H & 0x100)) nine *= scale;
        // The cap of 0.05 applies to the ninth rate even when its hold bit keeps it from being
        // scaled.
        nine = std::min(nine, 0.05f);
        taxRate9(s) = nine;
        taxRate9(region.immediate) = nine;
    }

    // 14.
    finishReview(world, region, 2);
}

namespace {

// What the products review reads of one product: the region's product record and the world
// market's record of the product.
struct ProductView {
    float holdings, production, demand;   // stock; yearly production and total demand
    float capacity;                       // yearly output at the full production setting
    float used;                           // the last day's total use, yearly (after the market pass)
    float importNeed, exportOffer;
    float fullCost, price;                // full unit cost and domestic price per unit
    float traded;                         // the wake's traded quantity (sales +, purchases -)
    float wmfullcost, wmprodperpersonmax, wmmargin;
    float wmlimit;                        // what the world market's buyers bid for today
    float wmprice;
};

// Takes a copy, so policy changes made during the review do not alter the figures it is judged by.
// Without a world market the wm fields stay 0, which puts every product in the Z group and none in
// the E group.
ProductView productView(const Region& region, const WorldMarket* market, int p)
{
    const ProductRecord& r = region.products[p];
    ProductView v{};
    v.holdings = r.stock;
    v.production = r.production;
    v.demand = r.totalDemand;
    v.capacity = r.outputPotential;
    v.used = r.consumerDemand;
    v.importNeed = r.importNeed;
    v.exportOffer = r.exportOffer;
    v.fullCost = r.fullUnitCost;
    v.price = r.domesticPrice;
    v.traded = r.tradedQuantity;
    if (market) {
        const WorldMarketProduct& w = market->products[p];
        v.wmfullcost = w.wmfullcost;
        v.wmprodperpersonmax = w.wmprodperpersonmax;
        v.wmmargin = w.wmmargin;
        v.wmlimit = w.demand;
        v.wmprice = w.worldPrice;
    }
    return v;
}

// Lowers an output factor by the review's square-root step; `full` keeps the whole step.
float lowerFactor(float factor, float r, bool full)
{
    // Without `full` the ratio is drawn four fifths of the way to 1: 1.2 becomes 1.04.
    if (!full)
        r = (r + 4.0f) * 0.2f;
    if (!(r > 0.0f))
        return factor;
    // For a positive factor this equals factor / sqrt(r): a ratio above 1 lowers the factor, one
    // below 1 raises it.
    return std::sqrt(factor * factor * (1.0f / r));
}

// Copies exactly the fields the products review may change. A further policy field set by the
// review must be added here, or the immediate block keeps its old value.
void copyProductPolicy(const ProductPolicy& from, ProductPolicy& to)
{
    to.priceSetting = from.priceSetting;
    to.exportShare = from.exportShare;
    to.saleAmount = from.saleAmount;
    to.salesSetting = from.salesSetting;
    to.policyFlags = from.policyFlags;
    to.policySwitch = from.policySwitch;
    to.policyShareBase = from.policyShareBase;
    to.importPriceLimit = from.importPriceLimit;
}

} // namespace

// Decides each product on its own from a snapshot of its figures: it marks shortages, sets sales,
// output factor, import policy and price ceiling, then the share and the selling price, and copies
// the policy to the immediate block. Later steps override earlier ones, so their order is part of
// the policy.
void reviewCabinetPost0(World& world, Region& region)
{
    Holder h;
    if (!holderOf(world, region, 0, h))
        return;
    const float a = h.factorA * 0.1f, s = h.factorB + 0.1f;
    const uint32_t P0 = h.post->priorities, hold = h.post->holdFlags;
    const uint32_t F = P0 | h.post->concerns;
    if ((postOf(region, 5).priorities & (0x08 | 0x10)) && !(F & 2))
        report(world, region, 307);
    const WorldMarket* market = worldMarketOf(world);
    for (int p = 0; p < kProductCount; ++p) {
        const ProductView v = productView(region, market, p);
        ProductPolicy& pol = region.simulated.products[p];
        // A fresh copy for each product, so bits set for one, such as its shortage, do not carry
        // over to the next.
        uint32_t f = F;
        // The stock to keep in hand, a sixtieth of yearly demand weighted by s: a demand of 6000
        // with s = 1 gives 100. It serves as the reserve level in the tests below.
        const float r60 = v.demand * s * 0.016666668f;
        const bool Z = v.wmprodperpersonmax == 0.0f || p == 3;
        const bool E = v.wmprodperpersonmax > 0.0f;
        const bool held = (hold >> p) & 1u;
        const float weekly = v.demand * 0.01923077f;

        // Shortage.
        if (v.demand > v.capacity && r60 > v.holdings) {
            f |= 0x80000000u;
            if (v.holdings < 1.0f && v.demand > v.used + 1.0f)
                report(world, region, v.importNeed <= 0.0f ? 315 : 310, uint32_t(p), 0);
        }

        if (!held) {
            float m;
            if (f & 0x80000000u) {
                // In a shortage without the import flag the share is set to cover demand plus
                // 0.05: demand 80 against production 100 gives 0.85. No production gives the full
                // share.
                if (!(pol.policyFlags & kProductPolicyImport) && pol.exportShare < 1.0f)
                    pol.exportShare = v.production > 0.0f ? std::min(1.0f, v.demand / v.production + 0.05f) : 1.0f;
                if (pol.policyFlags & kProductPolicyImport)
                    pol.policyShareBase = std::max(1.0f, pol.policyShareBase);
            }
            if (pol.priceSetting > 1.4f && v.wmprice < v.price * pol.priceSetting && !(P0 & 0x100))
                f |= 0x200;
            // m starts the import price ceiling: lower when production covers demand, higher when
            // it does not. The later steps multiply it further before the ceiling is formed.
            if (v.demand <= v.production) {
                m = 0.95f;
                if (v.price < (s * 0.1f + 0.8f) * v.wmprice)
                    f |= 0x10;
            } else {
                m = 1.05f;
                f |= 0x100;
            }
            if ((f & 0x4000) && p <= 1) {
                m *= 1.05f;
                f |= 0x200;
            }
            // Stock building: sell a tenth of what lies above the target.
            const auto buildStock = [&] {
                const float x = std::max(0.0f, v.demand - v.capacity);
                // The target is 30 times the shortfall in capacity plus the reserve. Demand 6000,
                // capacity 5990 and s = 1 give 300 + 100 = 400; with 900 free in stock, 50 is
                // added to the sale.
                const float target = 30.0f * x + r60;
                const float have = v.holdings - v.exportOffer;
                if (target < have)
                    pol.saleAmount += (have - target) * 0.1f;
            };
            // The three tests are not exclusive: a product below 8 that meets one of the first two
            // and bit 0x80 adds the same amount twice.
            if ((f & 0x40) && E)
                buildStock();
            if ((f & 0x20) && !E)
                buildStock();
            if ((f & 0x80) && p < 8)
                buildStock();
            // Output factor down for a costly product.
            if ((f & 0x200) && E) {
                float t = a + 1.0f;
                if ((f & 0x100) && v.price > 0.0f)
                    t = std::max(t, region.wealthIndex / v.price * v.wmprice);
                if (P0 & 0x200)
                    t -= 0.15f;
                // Acts when the setting exceeds the tolerated level t. A setting of 1.44 with t =
                // 1 gives a ratio of 1.2 and falls to about 1.41, or to about 1.31 when priority
                // 0x200 asks for the full step.
                if (t > 0.0f && pol.priceSetting / t > 1.0f)
                    pol.priceSetting = lowerFactor(pol.priceSetting, std::sqrt(pol.priceSetting / t), (P0 & 0x200) != 0);
            }
            // Output factor down against the world price.
            if ((f & (0x100 | 0x1000)) && E && v.wmprice > 0.0f) {
                float t = s * 0.1f + a + 1.2f;
                if (region.treasury < 0.0f)
                    t += 0.4f;
                if (v.production < v.demand)
                    t += 0.1f;
                if (v.production < v.demand * 0.5f && v.holdings < r60)
                    t += s * 0.2f;
                if (P0 & 0x100)
                    t += 0.15f;
                if (P0 & 0x1000)
                    t += 0.1f;
                // Compares the domestic price at the current setting with t times the world price.
                // A q below 1 hands lowerFactor a ratio below 1.
                const float q = (v.price * pol.priceSetting) / (t * v.wmprice);
                if (q < 1.0f)
                    pol.priceSetting = lowerFactor(pol.priceSetting, std::sqrt(q), (P0 & 0x100) != 0);
            }
            if (!(f & 1))
                m *= 1.05f;
            // Sells a week's share of the stock when it exceeds a month's demand, the market bids
            // for more than is offered and the domestic price is below the world's. Product 7 is
            // exempt.
            if (p != 7 && v.demand / 12.0f < v.holdings && v.exportOffer < v.wmlimit && v.price < v.wmprice)
                pol.saleAmount += v.holdings * 0.01923077f;
            if (v.wmprice <= (a + 0.9f) * v.price) {
                pol.policySwitch = 0.0f;
                if (v.wmprice < ((1.6f - a) + (1.0f - s)) * v.price && v.demand * 0.25f < v.holdings) {
                    pol.policyFlags |= kProductPolicyImport;
                    pol.policyShareBase = 1.0f;
                }
            } else {
                pol.policySwitch = 1.0f;
            }
            if ((f & 0x9001) && (v.fullCost < (a * 0.5f + 1.0f) * v.price || v.wmlimit < v.exportOffer) &&
                v.demand < v.capacity && weekly < v.holdings) {
                pol.policyFlags |= kProductPolicyImport;
                // With both bits set the base shrinks by a tenth per review while more than a
                // week's demand is in stock, and returns to 1 once it is not.
                if ((f & 1) && (f & 0x8000))
                    pol.policyShareBase = v.holdings <= weekly ? 1.0f : pol.policyShareBase * 0.9f;
            }
            // Comes after the import decisions and overrides them: when full cost exceeds the
            // price and the market still wants more, the import flag is cleared again.
            if (f & 0x1010) {
                pol.policySwitch = 1.0f;
                if ((a * 0.5f + 1.0f) * v.price < v.fullCost && v.exportOffer < v.wmlimit) {
                    pol.policyFlags &= ~kProductPolicyImport;
                    pol.exportShare = 1.0f;
                }
            }
            // Undoes the sale and import choices made so far, which is why it runs after them.
            // With the import flag cleared, the share of 1 is left alone by the share step below.
            const auto standDown = [&] {
                pol.policySwitch = 0.0f;
                pol.saleAmount = 0.0f;
                pol.policyFlags &= ~kProductPolicyImport;
                pol.exportShare = 1.0f;
            };
            if ((f & 2) && Z)
                standDown();
            if ((f & 4) && E)
                standDown();
            // The import ceiling, only ever raised.
            m = m - a;
            if (region.treasury > 0.0f)
                m *= 1.05f;
            if (region.gdp * 0.016666668f < region.treasury)
                m *= 1.15f;
            if (Z)
                m = a * 4.0f + m + 1.0f;
            if (E)
                m -= a;
            // The lower of two ceilings counts, one from the domestic price and one from the
            // world's. Price 10, setting 1, margin 0.5 and m = 1 give 20; a world price of 12
            // above its full cost gives 24 at a wealth index of 1 or more, so the limit rises to
            // 20. A poorer region's world ceiling shrinks with the fourth root of its index:
            // 0.0625 halves it.
            const float c1 = std::max(v.wmmargin, pol.priceSetting) * v.price * m * 2.0f;
            const float g = region.wealthIndex < 1.0f ? std::sqrt(std::sqrt(std::max(0.0f, region.wealthIndex))) : 1.0f;
            const float c2 = std::max(v.wmfullcost, v.wmprice) * 2.0f * g;
            const float ceiling = std::min(c1, c2);
            if (pol.importPriceLimit < ceiling)
                pol.importPriceLimit = ceiling;
        }

        // The import share, for held products too.
        if (pol.policyFlags & kProductPolicyImport) {
            // Tested first, so that no division by a production of 0 takes place below.
            if (v.demand <= 0.0f) {
                pol.exportShare = 0.0f;
            } else if (v.production <= 0.0f) {
                pol.exportShare = 1.0f;
            } else {
                // Low stock raises the share in two stages that add up: below the reserve both
                // apply. Demand 50, production 100 and a base of 1 then give 0.5 * 1.5 = 0.75.
                float k = pol.policyShareBase;
                if (v.holdings < 5.0f * r60)
                    k += 0.1f;
                if (v.holdings < r60)
                    k += 0.4f;
                pol.exportShare = std::min(1.0f, (v.demand / v.production) * k);
            }
        }
        // Drops sales too small to matter, for held products too, before the price step looks at
        // whether there is anything to sell.
        if (pol.saleAmount > 0.0f && pol.saleAmount < 50.0f)
            pol.saleAmount = 0.0f;

        // Selling price.
        if (!held) {
            if (v.exportOffer > 2.0f || pol.saleAmount > 0.0f || v.traded > 0.0f) {
                // With goods sold or nearly no offer left the price goes up, otherwise down. At a
                // world price of 100 a setting of 80 jumps to 92 and one of 90 goes to 90.9;
                // unsold, 90 falls to 89.1 and 99 drops to 96.
                if (v.exportOffer < 2.0f || v.traded > 0.0f) {
                    if (pol.salesSetting <= v.wmprice * 0.85f)
                        pol.salesSetting = v.wmprice * 0.92f;
                    else if (p != 7)
                        pol.salesSetting *= 1.01f;
                } else if (pol.salesSetting <= v.wmprice * 0.97f) {
                    pol.salesSetting *= 0.99f;
                } else {
                    pol.salesSetting = v.wmprice * 0.96f;
                }
            } else {
                // With nothing to sell the setting simply follows the world price, at 95 percent
                // of it for a = 0 and s = 1.
                pol.salesSetting = (s * 0.05f + (0.9f - a * 0.2f)) * v.wmprice;
            }
            // The floor comes last, so no branch above can leave the setting below 0.6 + a of the
            // domestic price.
            pol.salesSetting = std::max(pol.salesSetting, (a + 0.6f) * v.price);
        }

        // Stock drawdown.
        if (!held || (f & 8) || ((f & 4) && E) || ((f & 2) && Z) || s > 0.9f) {
            // Keeps the sale from eating the reserve: stock 500, offer 100, sale 350 and a reserve
            // of 100 leave 50, so the sale drops to 250.
            if ((v.exportOffer > 2.0f || pol.saleAmount > 0.0f) && v.holdings - v.exportOffer - pol.saleAmount < r60)
                pol.saleAmount -= r60;
        }
        // Runs for held products as well, since their share and sale may have changed above.
        copyProductPolicy(pol, region.immediate.products[p]);
    }
    finishReview(world, region, 0);
}
