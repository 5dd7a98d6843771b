// The daily research pass of a region: active projects and their payment, completions,
// research efficiency, the technology level, and the three special programmes.
// Every figure is single precision, as every peer computes it.
#include "nation/research.h"

#include <cmath>
#include <vector>

#include "world/unit_types.h"
#include "world/world.h"
#include "nation/news.h"
#include "world/region.h"
#include "nation/research_queue.h"
#include "world/technology.h"
#include "nation/technology_tree.h"
#include "platform/floatmode.h"
#include "platform/threads.h"
#include "world/run_tally.h"

namespace {

// One of these bits is enough to keep a project out of the day's work, even while its active bit
// stands.
constexpr uint32_t kProjectStopped = kProjectCancelled | kProjectDone | kProjectOnHold;
constexpr int kProgrammes = 3;
// Each built unit adds this much to the programme's level, which stops at 1: ten units fill the
// first or second programme, twenty the third.
constexpr float kProgrammeLevelFactors[kProgrammes] = {0.1f, 0.1f, 0.05f};
constexpr float kProgrammeBuildCost = 17500.0f;   // times gdpc

enum NewsId {
    kNewsTechnologyDone = 56,
    kNewsDesignReport = 81,
    kNewsTechnologyAbroad = 89,
    kNewsDesignDone = 90,
    kNewsDesignAbroad = 91,
    kNewsTechnologyReport = 135,
    kNewsTechLevelAbroad = 142,
    kNewsProgrammeBuilt = 35,
    kNewsProgrammeAbroad = 148,
    kNewsProgrammeUnpaid = 252,
    kNewsProgrammeStalled = 155,
    kNewsTechLevel = 158,
    kNewsProgrammeReady = 261,
};

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

void post(World& world, const Region& region, int templateId, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0,
          uint32_t d = 0)
{
    const uint32_t args[4] = {a, b, c, d};
    postNewsToRegion(world, region.index, region.index, templateId, nullptr, args, 0, false);
}

void broadcast(World& world, const Region& region, const int (&templates)[4], uint32_t a = 0, uint32_t b = 0)
{
    const uint32_t args[4] = {a, b, 0, 0};
    broadcastNews(world, region.index, templates, args);
}

// A project finished today, with the counts its news carries.
struct Completion {
    int32_t item;
    uint8_t kind;
    // The active projects left just after this one finished, so two projects finished on one day
    // report different counts.
    uint16_t activeCount;
};

// Steps 1 to 3: the day's slots and points, the active projects, their progress and payment.
void researchProjects(World& world, Region& region, float& projectCost)
{
    // Walks the list twice under the lock: first to mark the projects that can be worked on and
    // add up their cost, then to advance and pay for those in the slots. The clamped rates are
    // written back to the simulated block.
    RegionBlock& block = region.simulated;
    block.researchSpending[2] = clampf(block.researchSpending[2], 0.0f, 2.0f);
    block.researchSpending[0] = clampf(block.researchSpending[0], 0.0f, 1.0f);
    block.researchSpending[1] = clampf(block.researchSpending[1], 0.0f, 1.0f);
    const float projectRate = block.researchSpending[1];
    // A slot and 0.4 points are gained on each pass, whether or not the projects can be paid for.
    region.researchSlots = uint16_t(region.researchSlots + 1);
    region.researchPoints += 0.4f;
    const int slots = region.researchSlots;

    std::vector<Completion> completions;
    float k = 0.0f;
    {
        plat::Lock lock(world.researchLock);
        CLListHead& list = world.researchLists[region.index];
        int active = 0;
        for (CLListItem* it = list.first; it; it = it->next) {
            CResearchList& project = *static_cast<CResearchList*>(it);
            uint32_t& flags = project.flags[1];
            // Yesterday's marks must go before the tests below, or a project that has since
            // stopped would still count as worked on in the second walk.
            flags &= ~(kProjectProgressedToday | kProjectWorkedToday);
            if (!(flags & kProjectActive) || (flags & kProjectStopped))
                continue;
            const ResearchItem item{project.item, project.kind};
            if (!ResearchItem::isAvailable(world, item, region.index))
                continue;
            flags |= kProjectWorkedToday;
            // List order decides who gets a slot. Projects beyond the slots still count as active
            // but add no cost.
            if (active < slots)
                k += ResearchItem::progress(world, item);
            ++active;
        }
        region.activeProjects = uint16_t(active);

        int n = active < slots ? active : slots;
        // With no project active the divisor stays at 1, so the share is not divided by zero.
        if (n < 1)
            n = 1;
        // The points are shared evenly, and the spending rate limits each share: 100 points over 4
        // projects give 25, which a rate of 1 cuts to 1.
        const float p = std::min(region.researchPoints / float(n), projectRate);
        region.dayProjectProgress = region.researchEfficiency * p;

        // The test uses the full rate, while the charge below is p x k with p at most the rate, so
        // paying cannot take the treasury below zero. If it fails, no project advances and the
        // cost is noted as unpaid.
        if (k * projectRate <= region.treasury) {
            if (p > 0.0f && k > 0.0f) {
                int visited = 0;
                for (CLListItem* it = list.first; it && visited < slots; it = it->next) {
                    CResearchList& project = *static_cast<CResearchList*>(it);
                    // Counting just the marked projects makes this walk stop at the same ones
                    // whose cost went into k.
                    if (!(project.flags[1] & kProjectWorkedToday))
                        continue;
                    ++visited;
                    project.flags[1] |= kProjectProgressedToday;
                    project.remainingCost -= region.dayProjectProgress;
                    if (project.remainingCost > 0.0f)
                        continue;
                    ResearchItem::markDone(world, project, region.index);
                    region.activeProjects = uint16_t(region.activeProjects - 1);
                    completions.push_back({project.item, project.kind, region.activeProjects});
                    // A finished technology raises the level by 0.3 for each step of its risk
                    // level, a design does not. A negative item becomes huge in the cast and fails
                    // the bound.
                    if (project.kind == kResearchTechnology && size_t(project.item) < world.technologies.size())
                        region.techlevel +=
                            float(Technology::riskLevel(world.technologies[size_t(project.item)])) * 0.3f;
                }
                region.treasury -= p * k;
            }
        } else {
            region.unpaidResearch += k * projectRate;
        }
    }
    // The full cost before the spending rate is applied, which is why the caller's yearly figure
    // does not depend on that rate.
    projectCost = k;

    // The news goes out once the research lock is released.
    for (const Completion& done : completions) {
        const uint32_t item = uint32_t(done.item);
        if (done.kind == kResearchDesign) {
            const uint32_t design = item < world.unitTypes.size() ? world.unitTypes[item].unitCategory : 0u;
            post(world, region, kNewsDesignDone, item, design, done.activeCount, uint32_t(slots));
            post(world, region, kNewsDesignReport, item, design);
            broadcast(world, region, {0, kNewsDesignAbroad, kNewsDesignAbroad, kNewsDesignAbroad}, item, design);
        } else {
            post(world, region, kNewsTechnologyDone, item, done.activeCount, uint32_t(slots));
            post(world, region, kNewsTechnologyReport, item);
            broadcast(world, region, {0, kNewsTechnologyAbroad, kNewsTechnologyAbroad, kNewsTechnologyAbroad}, item);
        }
    }
}

// Step 4: efficiency, facility cost and the technology level. Returns the facility cost F
// and the base cost B through the references.
void researchLevel(World& world, Region& region, float& facilityCost, float& baseCost)
{
    RegionBlock& block = region.simulated;
    // A region without an efficiency yet starts from its literacy.
    if (region.researchEfficiency <= 0.0f)
        region.researchEfficiency = region.literacy;
    const float facilityRate = block.researchSpending[2];
    // The factor is 0.002 / 365, the daily part of 0.2 % of gdp a year for each slot.
    facilityCost = float(region.researchSlots) * region.gdp * 0.0000054794523f;
    // A slow average: 58 parts of the old value, one of the alert term and one of the spending
    // term. From 1.0, with alert 0 and a root of 1, it moves to 59.5 / 60, about 0.992.
    region.researchEfficiency =
        (region.researchEfficiency * 58.0f + (region.alertlevel + 1.0f) * 0.5f +
         std::sqrt(world.researchFactor[region.index] * facilityRate + 0.01f)) *
        (1.0f / 60.0f);
    // Taken without a test of the treasury and ahead of the base research, so it can be what
    // leaves too little for the latter.
    region.treasury -= facilityCost * facilityRate;

    // The cost grows tenfold for every 20 levels: 131.5 a day at level 0, 1315 at level 20.
    baseCost = std::pow(10.0f, region.techlevel * 0.05f) * 131.50685f;
    const float researchCost = block.researchSpending[0] * baseCost;
    // Without the money the level does not rise today. Both cost figures are already set, so the
    // caller can still report them.
    if (region.treasury < researchCost) {
        region.unpaidResearch += researchCost;
        return;
    }
    const int before = plat::floatToInt(region.techlevel);
    // A spending rate of 0.99 with efficiency 1 gives 1/365 a day, one level a year. The 0.01
    // under the root leaves a tenth of that at zero spending.
    region.techlevel += std::sqrt(block.researchSpending[0] + 0.01f) * region.researchEfficiency *
                        region.researchEfficiency * (1.0f / 365.0f);
    const int after = plat::floatToInt(region.techlevel);
    // The level moves by fractions, so news goes out just on the day its whole number rises.
    if (after > before) {
        post(world, region, kNewsTechLevel, uint32_t(after));
        broadcast(world, region, {kNewsTechLevelAbroad, kNewsTechLevelAbroad, kNewsTechLevelAbroad, kNewsTechLevelAbroad},
                  uint32_t(after));
    }
    region.treasury -= researchCost;
}

// The programmes' orders and build requests stand in the block's per-category bytes, where
// the operations page's commands put them (0x115 orders, 0x114 requests a build).
uint8_t& ordered(RegionBlock& block, int i) { return block.categoryBytes[i]; }
// One bit for each programme, not a count as in the order bytes.
uint8_t& requests(RegionBlock& block) { return block.categoryBytes[kProgrammeRequestEntry]; }

// Step 6: at most one build request a day, the lowest programme first.
void programmeBuild(World& world, Region& region)
{
    if (requests(region.simulated) == 0 || region.programmeEnabled == 0)
        return;
    int i = 0;
    // With bits 1 and 2 set, programme 1 is handled today and the request for programme 2 waits
    // for the next pass.
    while (i < kProgrammes && !(requests(region.simulated) & (1u << i)))
        ++i;
    if (i == kProgrammes)
        return;
    if (region.programmeReady[i] != 0) {
        const float cost = region.gdpc * kProgrammeBuildCost;
        // The treasury must exceed the cost, so a region is never left with exactly nothing by a
        // build.
        if (cost < region.treasury) {
            region.programmeBuilt[i] = uint16_t(region.programmeBuilt[i] + 1);
            region.programmeReady[i] = uint16_t(region.programmeReady[i] - 1);
            region.treasury -= cost;
            ++runTally().satellitesLaunched;
            post(world, region, kNewsProgrammeBuilt, uint32_t(i));
            broadcast(world, region,
                      {kNewsProgrammeAbroad, kNewsProgrammeAbroad, kNewsProgrammeAbroad, kNewsProgrammeAbroad}, region.index);
        } else {
            post(world, region, kNewsProgrammeUnpaid, uint32_t(i));
        }
    }
    // The request is dropped whether the build succeeded, could not be paid or had nothing ready,
    // so a failed one has to be asked for again. Both blocks are cleared, or the immediate copy
    // would still show it.
    const uint8_t keep = uint8_t(~(1u << i));
    requests(region.simulated) &= keep;
    requests(region.immediate) &= keep;
}

// Step 7: development of the ordered programmes, 90, 110 and 130 days.
void programmeDevelopment(World& world, Region& region)
{
    for (int i = 0; i < kProgrammes; ++i) {
        float& countdown = region.programmeCountdown[i];
        // Withdrawing the order throws away the progress made, and a new order starts from the
        // full number of days.
        if (ordered(region.simulated, i) == 0) {
            countdown = 0.0f;
            continue;
        }
        const float days = float(i * 20 + 90);
        // Zero means not started, so a fresh order, or the next of several, begins its full time
        // here.
        if (countdown == 0.0f)
            countdown = days;
        // The whole development costs 20000, 25000 or 40000 times gdpc, spread over its days.
        const float cost = float(i * i * 5000 + 20000) * region.gdpc / days;
        // A day that cannot be paid leaves the countdown where it is and posts the news again.
        if (region.treasury <= cost) {
            post(world, region, kNewsProgrammeStalled, uint32_t(i));
            continue;
        }
        countdown -= 1.0f;
        region.treasury -= cost;
        region.programmeSpending += cost;
        // Reached on the 90th paid day of the first programme: after 89 days the countdown is 1,
        // which is not yet below 1.
        if (countdown < 1.0f) {
            ordered(region.simulated, i) = uint8_t(ordered(region.simulated, i) - 1);
            // The immediate copy can already be at zero, and taking one from it would wrap the
            // byte to 255.
            if (ordered(region.immediate, i) > 0)
                ordered(region.immediate, i) = uint8_t(ordered(region.immediate, i) - 1);
            region.programmeReady[i] = uint16_t(region.programmeReady[i] + 1);
            countdown = 0.0f;
            post(world, region, kNewsProgrammeReady, uint32_t(i));
        }
    }
}

// Step 8: levels rise by 1 % of the gap a day and fall at once.
void programmeLevels(Region& region)
{
    for (int i = 0; i < kProgrammes; ++i) {
        const float target = std::min(float(region.programmeBuilt[i]) * kProgrammeLevelFactors[i], 1.0f);
        float& level = region.programmeLevel[i];
        // With five units of the first programme the target is 0.5, and a level of 0 rises to
        // 0.005 on the first day. Each later step is smaller, as the gap closes.
        level = target <= level ? target : (level * 99.0f + target) * 0.01f;
    }
}

} // namespace

void regionResearchPass(World& world, Region& region)
{
    float projectCost = 0.0f;
    // The order sets who is paid first from the treasury: projects, facilities, base research,
    // then the programmes.
    researchProjects(world, region, projectCost);
    float facilityCost = 0.0f;
    float baseCost = 0.0f;
    researchLevel(world, region, facilityCost, baseCost);
    // The daily costs are kept as yearly figures, before any spending rate.
    region.researchCostBase[0] = baseCost * 365.0f;
    region.researchCostBase[1] = projectCost * 365.0f;
    region.researchCostBase[2] = facilityCost * 365.0f;
    // Building comes before development, so a programme that becomes ready today can be built in
    // the next pass at the earliest.
    programmeBuild(world, region);
    programmeDevelopment(world, region);
    programmeLevels(region);
}

// Covers just regions led by a person or the computer. Technologies and projects are summed over
// regions, so a technology known to three of them counts three times.
ResearchTally researchTally(World& world)
{
    ResearchTally tally;
    float levels = 0.0f;
    for (int r = 1; r < kMaxRegions && uint32_t(r) <= world.state.highestRegionIndex; ++r) {
        const Region* region = world.region(r);
        if (!region || (region->status != kRegionHuman && region->status != kRegionComputer))
            continue;
        ++tally.regions;
        levels += region->techlevel;
        for (const Technology& tech : world.technologies)
            tally.technologiesKnown += tech.level != 0 && tech.knownBy.has(unsigned(r));
        // Taken anew for each region and released at the end of the turn, so the lists of
        // different regions are not read at one single moment.
        plat::Lock lock(world.researchLock);
        for (const CLListItem* it = world.researchLists[r].first; it; it = it->next) {
            const CResearchList& project = *static_cast<const CResearchList*>(it);
            tally.projectsDone += (project.flags[1] & kProjectDone) != 0;
            tally.projectsLive += CResearchList::isLive(project.flags[1]);
        }
    }
    // With no region counted the mean keeps its default instead of dividing by zero.
    if (tally.regions > 0)
        tally.meanTechLevel = levels / float(tally.regions);
    return tally;
}
