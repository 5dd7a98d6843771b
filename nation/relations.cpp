// Relations between regions and the ratings diplomatic events move: the ratings
// adjustment, attitudes toward other regions, the relation factor, the reaction to a
// foreign region's action and the initial relations a scenario gives.
#include "nation/relations.h"

#include <algorithm>

#include "world/commands.h"
#include "world/commands.h"
#include "world/scenario.h"
#include "world/world.h"
#include "world/region.h"
#include "nation/treaties.h"
#include "nation/treaty_kinds.h"
#include "nation/news.h"

namespace {

constexpr float kThird = 0.33333334f;

float clampTo(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// An approval moved by weight x k x m (0.3 of it when the set-up limits the effect), kept
// within 0.01..1; the change is returned for the day's tallies.
float moveApproval(float& approval, float weight, float k, float m, bool limited)
{
    // The change is a proportion, not a number of points: weight 0.5, k 1 and m 0.2 give 0.1,
    // which takes an approval of 0.6 to 0.66, or to 0.618 when limited.
    float change = (clampTo(weight, 0.0f, 1.0f) * k) * m;
    if (limited)
        change *= 0.3f;
    // The floor matters because the change multiplies: an approval of 0 could never rise again.
    // The value returned is not cut when the approval meets a bound.
    approval = clampTo((1.0f + change) * approval, 0.01f, 1.0f);
    return change;
}

int highestRegion(const World& world)
{
    // Held below kMaxRegions, the size the per-region arrays are checked against elsewhere here.
    return int(std::min<uint32_t>(world.state.highestRegionIndex, uint32_t(kMaxRegions - 1)));
}

} // namespace

// m gives the direction and strength of the event, and a to e weigh its parts: a the region's own
// standing, b its diplomatic rating and how others see it, c civil approval, d military approval,
// e the grievance others hold. A weight of zero skips its part.
void Region::adjustRatings(World& world, float m, float a, float b, float c, float d, float e)
{
    const GameSetupHead& setup = world.setup.head;
    const float mc = clampTo(m, -1.0f, 1.0f);
    // approvaleff 1 gives k = 1 and 0 gives 0.5. In the same way difficulty 2 gives f = 1 and 0
    // gives 0.6.
    const float k = (float(setup.approvaleff) + 1.0f) * 0.5f;
    const float f = float(setup.difficulty[2]) * 0.2f + 0.6f;
    const int last = highestRegion(world);

    if (a != 0.0f) {
        float wa = clampTo(a, 0.0f, 1.0f);
        if (!(setup.ruleFlags & kRuleWmInvolve))
            wa *= 0.5f;
        const float x = ((wa * f) * k) * mc;
        // The added 0.1x lets a rating of zero recover, which the product alone could not. With x
        // = 0.1 a value of 0.5 becomes 0.55 + 0.01 = 0.56.
        worldintegrity = clampTo((1.0f + x) * worldintegrity + 0.1f * x, 0.0f, 1.0f);
        domsubsidyrating = clampTo((1.0f + x * kThird) * domsubsidyrating + 0.05f * x, 0.0f, 1.0f);
        creditrating = std::max(0.0f, (1.0f + 0.05f * x) * creditrating);
        dailyIntegrityChange += 100.0f * x;
        dailyRatingTally += 50.0f * x;
    }
    if (b != 0.0f) {
        const float y = ((clampTo(b, 0.0f, 1.0f) * f) * k) * mc;
        diplomaticRating = clampTo((1.0f + y) * diplomaticRating + 0.1f * y, 0.0f, 1.0f);
        for (int i = 1; i <= last; ++i) {
            Region* r = world.region(i);
            if (!r || r == this || !r->isLive())
                continue;
            // These are the other regions' entries about this one, so the event changes how it is
            // seen, not how it sees them.
            r->trust[index] += y;
            // The civil weight c enters here as given, without the clamp, and counts for regard
            // just when b is non-zero.
            r->regard[index] += 0.5f * y + (0.25f * mc) * c;
            r->grievance[index] = std::max(0.0f, r->grievance[index] - 0.02f * y);
        }
        dailyIntegrityChange += 100.0f * y;
        dailyRatingTally += 40.0f * y;
    }
    if (e != 0.0f) {
        const float g = (f * clampTo(e, 0.0f, 1.0f)) * mc;
        for (int i = 1; i <= last; ++i) {
            Region* r = world.region(i);
            if (!r || r == this || !r->isLive())
                continue;
            // A negative m makes g negative, so the grievance then grows. The floor stops a good
            // deed from storing up credit below zero.
            r->grievance[index] = std::max(0.0f, r->grievance[index] - g);
        }
    }
    if (c != 0.0f) {
        const float z = moveApproval(civapproval, c, k, mc, setup.ruleFlags & kRuleLimitDarEffect);
        dailyCivApprovalChange += z;
        dailyRatingTally += 50.0f * z;
    }
    if (d != 0.0f) {
        const float w = moveApproval(milapproval, d, k, mc, setup.ruleFlags & kRuleLimitMarEffect);
        dailyMilApprovalChange += w;
        dailyRatingTally += 20.0f * w;
    }
}

// Grievance moves by the full delta, trust by half and regard by a third, the last two the
// opposite way and without bounds here.
void adjustOpinion(Region& region, int other, float delta)
{
    if (other < 0 || other >= kMaxRegions)
        return;
    float& grievance = region.grievance[other];
    // With a grievance of 2.0, a delta of 0.3 ends at 1.5 + 0.3 = 1.8, while 0.6 skips the cap and
    // ends at 2.6. Every negative delta takes the cap too: -0.3 ends at 1.2.
    if (delta < 0.5f)
        grievance = std::min(grievance, 1.5f);
    grievance += delta;
    if (grievance < 0.0f)
        grievance = 0.0f;
    region.regard[other] -= delta * kThird;
    region.trust[other] -= delta * 0.5f;
}

float relationFactor(const World& world, const Region& region, int other)
{
    if (other < 0 || other >= kMaxRegions)
        return 0.0f;
    // Trust weighs three times as much as grievance, which counts up to 1. A grievance of 2 and a
    // trust of -0.2 give (1 + 0.6) x 0.25 = 0.4, and a different form of government raises that to
    // 0.4515.
    float r = (std::min(region.grievance[other], 1.0f) - 3.0f * region.trust[other]) * 0.25f;
    const Region* o = world.region(other);
    if (o && o->govtype != region.govtype)
        r = (r + 0.03f) * 1.05f;
    return std::max(r, 0.0f);
}

int noticeForeignAction(World& world, Region& region, int other, int kind)
{
    if (region.status == kRegionWorld)
        return 0;
    Region* o = other >= 0 && other < kMaxRegions ? world.region(other) : nullptr;
    // The acting region's own war set decides: without a war it loses standing and the region
    // acted upon gains a little, besides resenting it by 0.4.
    if (o && !o->simulated.atWar.has(region.index)) {
        region.adjustRatings(world, 0.05f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f);
        adjustOpinion(region, other, 0.4f);
        o->adjustRatings(world, -0.1f, 1.0f, 1.0f, 0.0f, 0.0f, 0.1f);
    }
    // Must come before the casts to unsigned below, which would turn a negative number into a huge
    // one.
    if (other < 0)
        return 0;
    // The two noticed-region sets follow the warning set.
    if (kind == 2)
        region.provocation[1].add(unsigned(other));
    else if (kind == 3)
        region.provocation[2].add(unsigned(other));
    if (other == region.index || other >= kMaxRegions)
        return 0;
    const RegionBlock& sim = region.simulated;
    // A war needs no second declaration, and an ally's forces do not provoke one.
    if (sim.atWar.has(unsigned(other)) || sim.allied.has(unsigned(other)))
        return 0;
    if (!(sim.relations[other].flags & kRelationWarOnIncursion))
        return 0;
    // Only the machine that decides for the region declares its war.
    const bool local = region.index == world.state.localRegion;
    // The immediate block is asked as well, because it can already show a war that the simulated
    // block tested above does not have yet. Without this, repeated incursions could issue the
    // declaration again.
    if (!(local || (region.isLive() && regionDecidedHere(world, region))) || region.immediate.atWar.has(unsigned(other)))
        return 0;
    GameCommand command{};
    initCommandHeader(world, command, kCmdDeclareWar);
    command.region = region.index;
    command.a0 = uint32_t(other);
    issueCommand(world, command, true);
    return 0;
}

void applyInitialRelation(World& world, Region& region, const CvpRelRecord& row)
{
    if (row.otherId < 1 || row.otherId >= kRegionIds)
        return;
    // The row names the other region by its scenario id, while the attitude arrays and war sets go
    // by index, so it has to be looked up first.
    Region* other = world.findRegionById(row.otherId);
    if (!other)
        return;
    const int o = other->index;
    // The row adds to what is there, so several rows for one pair accumulate. Just this region's
    // view changes, the other's needs a row of its own.
    region.trust[o] += row.trust;
    region.regard[o] += row.regard;
    region.grievance[o] += row.grievance;
    // War is entered on both sides and in both blocks, so neither the two regions nor the two
    // copies disagree. A kind of 0, or one outside the table, changes attitudes alone.
    if (row.treatyKind == -1) {
        for (const bool copy : {false, true}) {
            region.block(copy).atWar.add(other->index);
            other->block(copy).atWar.add(region.index);
        }
    } else if (row.treatyKind > 0 && row.treatyKind < kTreatyKinds) {
        for (const int copy : {0, 1}) {
            changeTreaty(world, region, copy, row.treatyKind, 1, o, 1, 0, 1);
            changeTreaty(world, *other, copy, row.treatyKind, 1, region.index, 1, 0, 1);
        }
    }
}

float governmentSupport(const Region&, int) { return 0.0f; }
