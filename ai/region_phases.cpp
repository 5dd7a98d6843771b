// The periodic region phases and the posts' running averages.
#include "ai/region_phases.h"

#include <algorithm>

#include "ai/cabinet_reviews.h"
#include "world/region.h"
#include "world/session_state.h"
#include "world/world.h"

namespace {

// Keeps two running averages for each cabinet post and sends the periodic phases to the code that
// moves them. runRegionPhase visits every 24th region from its start index and lets the phase
// number choose a cabinet review or an average update; phases 6 and 9 reach updatePostAverages for
// posts 4 and 3. The averages sit in rows 1 and 2 of the region's postTables and are rewritten in
// place, so each extra call moves them one more step. The cap used here bounds a value from above
// only.
float capped(float value) { return value > 1.0f ? 1.0f : value; }

} // namespace

// A post outside 0..5 lands on the nearest valid slot instead of outside the table. The result is
// a reference, so callers write the average through it.
float& postAverageA(Region& region, int post) { return region.postTables[1][std::clamp(post, 0, 5)]; }
float& postAverageB(Region& region, int post) { return region.postTables[2][std::clamp(post, 0, 5)]; }

// new = (old x weight + inputs) x 0.02, inputs added one by one in their order; B first.
void updatePostAverages(World& world, Region& region, int post)
{
    (void)world;
    float& A = postAverageA(region, post);
    float& B = postAverageB(region, post);
    const float civ = region.civapproval, mil = region.milapproval;
    const RegionBlock& sim = region.simulated;
    switch (post) {
    case 0:
        // The weights here total 51: with civ and B both 1 the raw result is 51 x 0.02 = 1.02,
        // which the cap brings back to 1.
        B = capped((2.0f * civ + B * 49.0f) * 0.02f);
        A = capped((A * 49.0f + civ) * 0.02f);
        break;
    case 1: {
        const float index = cabinetResearchIndex(region);
        B = capped((((civ + civ) + B * 48.0f) + index) * 0.02f);
        A = capped(((A * 48.0f + index) + civ) * 0.02f);
        break;
    }
    case 2:
        B = capped((B * 49.0f + 2.0f * civ) * 0.02f);
        A = capped((((A * 47.0f + region.creditrating) + (region.treasury > 0.0f ? 1.0f : 0.0f)) + civ) * 0.02f);
        break;
    case 3: {
        // t runs from 0 to 2: one point for having an ally, one for being at war with nobody. With
        // the 45 parts of A and the three ratings it makes up the 50 parts that 0.02 divides by.
        const float t = (sim.allied.empty() ? 0.0f : 1.0f) + (sim.atWar.empty() ? 1.0f : 0.0f);
        B = capped((((B * 47.0f + region.treatyintegrity) + region.worldintegrity) + region.integrityrating) * 0.02f);
        A = capped(((((t + A * 45.0f) + region.treatyintegrity) + region.worldintegrity) + region.integrityrating) *
                   0.02f);
        break;
    }
    case 4:
        // The weights of both lines total 50, so each result is a weighted mean that stays within
        // the range of its inputs without a cap.
        B = (B * 49.0f + mil) * 0.02f;
        A = ((A * 48.0f + region.alertlevel) + mil) * 0.02f;
        break;
    case 5:
        B = capped((((B * 48.0f + mil) + 0.5f * sim.milspendsalary) + 0.5f * sim.milspendmaint) * 0.02f);
        // The weights total 49, so with every input held at 1 the average settles at 0.8: (0.8 x
        // 45 + 4) x 0.02 = 0.8.
        A = capped(((((mil + mil) + region.alertlevel) + A * 45.0f) + 0.5f * sim.milspendsalary +
                    0.5f * sim.milspendmaint) *
                   0.02f);
        break;
    default:
        break;
    }
}

void updateRegionAverages(World& world, Region& region) { updatePostAverages(world, region, 4); }
void updateIntegrityAverages(World& world, Region& region) { updatePostAverages(world, region, 3); }

void runRegionPhase(World& world, int phase, int start)
{
    const int highest = int(world.state.highestRegionIndex);
    // A start of 5 visits regions 5, 29, 53 and so on, so it takes the 24 starts 0..23 to reach
    // every region once.
    for (int r = std::max(start, 0); r <= highest; r += 24) {
        Region* region = world.region(r);
        if (!region || region->status == kRegionEmpty || region->status == kRegionEliminated ||
            region->status == kRegionWorld)
            continue;
        switch (phase) {
        case 4: reviewCabinetPost2(world, *region); break;
        case 5: reviewCabinetPost5(world, *region); break;
        case 6: updateRegionAverages(world, *region); break;
        case 7: reviewCabinetPost1(world, *region); break;
        case 8: reviewCabinetPost0(world, *region); break;
        case 9: updateIntegrityAverages(world, *region); break;
        default: break;
        }
        if (uint32_t(r) == world.state.localRegion)
            sessionState().requestRefresh();
    }
}
