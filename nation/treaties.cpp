// Treaty changes: putting a treaty kind in force between two regions or ending it, with
// the side effects of the special kinds, peace and alliance, and the two treaty commands.
#include "nation/treaties.h"

#include "world/world.h"
#include "nation/news.h"
#include "world/region.h"
#include "nation/relations.h"
#include "nation/treaty_kinds.h"
#include "world/run_tally.h"

namespace {

// The kinds mirrored toward the partner.
constexpr int kTreatyMirroredKinds[] = {13, 14, 15, 30};

constexpr int kNewsPeace = 300;
constexpr int kNewsAlliance = 301;
constexpr int kNewsTreatyEnded = 275;
constexpr int kNewsTreatyEndedSilently = 276;
constexpr int kNewsTreatyEndedWorld = 149;
constexpr int kNewsTreatiesEnded = 248;
constexpr int kNewsTreatiesEndedNamed = 246;

bool isMirroredKind(int kind)
{
    for (const int k : kTreatyMirroredKinds)
        if (k == kind)
            return true;
    return false;
}

void setMember(RegionSet& set, int region, bool on)
{
    if (on)
        set.add(unsigned(region));
    else
        set.remove(unsigned(region));
}

bool isEmpty(const RegionSet& set)
{
    for (const uint32_t w : set.words)
        if (w)
            return false;
    return true;
}

// With no war left, a readiness above 3 drops to 3 (the simulated run does it in both copies).
void relaxReadiness(Region& region, bool simulated)
{
    RegionBlock& block = region.block(simulated);
    // This can only lower readiness: one war left in the set, or a value already at 3 or below,
    // leaves it alone.
    if (!isEmpty(block.atWar) || block.defcon <= 3)
        return;
    block.defcon = 3;
    if (simulated && region.immediate.defcon > 3)
        region.immediate.defcon = 3;
}

float kindWeight(int kind)
{
    return kind >= 0 && kind < kTreatyKinds ? gRegionalTreatyKinds[kind].weight : 0.0f;
}

void broadcastAbout(World& world, const Region& subject, int templateId, const uint32_t (&args)[4])
{
    const int ids[4] = {templateId, templateId, templateId, templateId};
    broadcastNews(world, subject.index, ids, args);
}

} // namespace

// Sets one bit, runs the side effects of the kind, then calls itself for the linked kinds. The
// sets changed are region's own; the partner's are touched only for the mirrored kinds, so a
// treaty held by both sides takes a call for each.
void changeTreaty(World& world, Region& region, int simulated, int kind, int want, int other, int withLinked,
                  int withRatings, int quiet)
{
    if (kind < 0 || kind >= kTreatyKinds || other < 0 || other >= kMaxRegions)
        return;
    Region* partner = world.region(other);
    // Ending a treaty skips this test, so bits toward a region that is no longer live can still be
    // cleared.
    if (want == 1 && (!region.isLive() || !partner || !partner->isLive()))
        return;
    const bool sim = simulated != 0;
    const bool on = want != 0;
    RegionBlock& block = region.block(sim);
    // This test also ends the recursion. The bit is written before the linked kinds are visited,
    // so if two kinds link to each other, the second visit to the first finds its bit already
    // right and returns.
    if (block.treaties[kind].has(unsigned(other)) == on)
        return;
    setMember(block.treaties[kind], other, on);
    if (sim)
        region.immediate.treaties[kind] = block.treaties[kind];
    if (sim && on)
        ++runTally().treatiesMade;

    // Opinion and ratings move once, on the simulated run.
    const bool rate = sim && withRatings;
    // The first rating figure depends on the direction alone, 0.05 for making and -0.3 for ending.
    // Ending an alliance, for example, passes 0.4 to adjustOpinion and -0.3 with a = 1 to
    // adjustRatings.
    auto react = [&](float opinionOn, float opinionOff, float a, float c, float d) {
        if (!rate)
            return;
        adjustOpinion(region, other, on ? opinionOn : opinionOff);
        region.adjustRatings(world, on ? 0.05f : -0.3f, a, 0.0f, c, d, 0.0f);
    };
    const bool allied = block.allied.has(unsigned(other));
    switch (kind) {
    // Making an alliance ends the war between the two, but ending it does not bring the war back.
    case kTreatyAlliance:
        setMember(block.allied, other, on);
        if (on)
            block.atWar.remove(unsigned(other));
        if (sim) {
            region.immediate.allied = block.allied;
            region.immediate.atWar = block.atWar;
        }
        react(-1.2f, 0.4f, 1.0f, 0.0f, 0.0f);
        break;
    // Toward a region that is not an ally, the armistice suspends the war: making it clears the
    // war bit, ending it sets the bit again. Between allies only the peace bit moves.
    case kTreatyArmistice:
        setMember(block.peace, other, on);
        if (on && !allied) {
            region.leaveRelationSet(world, sim, other, quiet != 0);
            block.atWar.remove(unsigned(other));
        } else if (!on && !allied) {
            block.atWar.add(unsigned(other));
        }
        if (sim)
            region.immediate.peace = block.peace;
        react(-0.7f, 0.6f, 1.0f, 0.1f, 0.1f);
        break;
    // Unlike the armistice, ending this kind leaves the war set as it is.
    case kTreatyPeace:
        if (on && !allied) {
            region.leaveRelationSet(world, sim, other, quiet != 0);
            block.atWar.remove(unsigned(other));
        }
        if (sim)
            region.immediate.atWar = block.atWar;
        react(-0.9f, 0.6f, 1.0f, 0.0f, 0.0f);
        break;
    // These kinds only post news, and it is the same news whether the treaty is made or ended.
    case 18:
    case 21:
    case 24:
        if (sim && !quiet) {
            const int news = kind == 18 ? 218 : kind == 21 ? 212 : 210;
            const uint32_t args[4] = {region.index, uint32_t(other), 0, 0};
            postNewsToRegion(world, region.index, other, news, nullptr, args, 0, false);
        }
        break;
    default:
        // The partner's set receives the reverse bit, region's index, and only on the simulated
        // run. A missing partner can occur here only when a treaty is being ended.
        if (isMirroredKind(kind)) {
            if (sim)
                if (RegionSet* mirrored = partner ? partner->mirroredTreatySet(kind) : nullptr)
                    setMember(*mirrored, region.index, on);
            react(-0.01f, 0.05f, 0.1f, 0.0f, 0.0f);
        }
        break;
    }

    relaxReadiness(region, sim);

    // Kind 0 links nothing: a linked kind of 0 means none.
    if (withLinked && kind != 0)
        for (int k = 0; k < kTreatyKinds; ++k)
            if (gRegionalTreatyKinds[k].present && gRegionalTreatyKinds[k].linkedKind == kind && k != kind)
                changeTreaty(world, region, simulated, k, want, other, 1, withRatings, quiet);
}

// Calls changeTreaty, which itself calls here when kind 3 or 4 is put in force. The cycle stops
// because this method only ends kinds, and ending one never leads back here.
void Region::leaveRelationSet(World& world, bool simulatedCopy, int other, bool quiet)
{
    if (other < 0 || other >= kMaxRegions)
        return;
    block(simulatedCopy).atWar.remove(unsigned(other));
    relaxReadiness(*this, simulatedCopy);
    for (const int kind : {1, 30, 12})
        changeTreaty(world, *this, simulatedCopy, kind, 0, other, 1, !quiet, quiet);
    const Region* partner = world.region(other);
    // The partner's own war set decides who makes the announcement: the first side to leave still
    // finds itself there and tells the world, while the second finds its bit gone and stays
    // silent.
    if (simulatedCopy && !quiet && partner && partner->simulated.atWar.has(index)) {
        const uint32_t args[4] = {index, uint32_t(other), 0, 0};
        broadcastAbout(world, *this, kNewsPeace, args);
    }
    world.refreshRequested = true;
}

void Region::joinRelationSet(World& world, bool simulatedCopy, int other, bool quiet)
{
    if (other < 0 || other >= kMaxRegions)
        return;
    changeTreaty(world, *this, simulatedCopy, kTreatyAlliance, 1, other, 1, !quiet, quiet);
    const Region* partner = world.region(other);
    if (simulatedCopy && !quiet && partner && !partner->simulated.allied.has(index)) {
        const uint32_t args[4] = {index, uint32_t(other), 0, 0};
        broadcastAbout(world, *this, kNewsAlliance, args);
    }
    world.refreshRequested = true;
}

void treatyCommandB6(World& world, Region& region, int simulated, uint32_t other, uint32_t kind, uint32_t silent)
{
    // Peers send these: the kind and the other region are checked before anything is read.
    if (kind >= uint32_t(kTreatyKinds) || other >= uint32_t(kMaxRegions) || !world.region(int(other)))
        return;
    const bool sim = simulated != 0;
    // A repeated command stops here, before it can post news or move ratings a second time.
    if (!region.block(sim).treaties[kind].has(other))
        return;
    if (sim) {
        const uint32_t toOther[4] = {region.index, kind, 0, 0};
        postNewsToRegion(world, int(other), region.index, silent ? kNewsTreatyEndedSilently : kNewsTreatyEnded,
                         nullptr, toOther, 0, false);
        const uint32_t args[4] = {region.index, kind, other, 0};
        broadcastAbout(world, region, kNewsTreatyEndedWorld, args);
        // With a weight of 0.5 the region ending the treaty passes -0.3, 0.5, 0.5, 0, 0, 0.25 and
        // the other side 0.05, 0.5, 0.5, 0.25, 0, 0.05. Silent skips only these moves: the world
        // still gets its news, and changeTreaty below still applies the special kinds' own
        // reactions.
        if (!silent) {
            const float w = kindWeight(int(kind));
            region.adjustRatings(world, -0.3f, w, w, 0.0f, 0.0f, 0.5f * w);
            world.region(int(other))->adjustRatings(world, 0.05f, w, w, 0.5f * w, 0.0f, 0.1f * w);
        }
    }
    changeTreaty(world, region, simulated, int(kind), 0, int(other), 1, 1, 0);
}

void treatyCommandB7(World& world, Region& region, int simulated, uint32_t other, uint32_t noRatings, uint32_t newsId)
{
    if (other >= uint32_t(kMaxRegions) || !world.region(int(other)))
        return;
    const bool sim = simulated != 0;
    int ended = 0;
    // The ascending order matters: the alliance, kind 1, goes before the armistice, kind 3. By the
    // time the armistice ends the two are no longer allies, so ending it puts region at war with
    // other.
    for (int kind = 0; kind < kTreatyKinds; ++kind) {
        // Read afresh for each kind, because ending an earlier one may already have ended this one
        // through a link.
        if (!region.block(sim).treaties[kind].has(other))
            continue;
        if (sim && !noRatings) {
            const float w = kindWeight(kind);
            region.adjustRatings(world, -0.2f, w, w, 0.0f, 0.0f, 0.5f * w);
        }
        changeTreaty(world, region, simulated, kind, 0, int(other), 1, noRatings ? 0 : 1, 0);
        ++ended;
    }
    if (!sim)
        return;
    const uint32_t args[4] = {region.index, other, 0, 0};
    // This news goes out even when no treaty was found. Clearing newsId keeps the block below from
    // posting to the same region twice.
    if (newsId == kNewsTreatiesEndedNamed) {
        postNewsToRegion(world, int(other), region.index, kNewsTreatiesEndedNamed, nullptr, args, 0, false);
        newsId = 0;
    }
    if (ended > 0 && noRatings) {
        if (newsId != 0)
            postNewsToRegion(world, int(other), region.index, int(newsId), nullptr, args, 0, false);
        broadcastAbout(world, region, kNewsTreatiesEnded, args);
    }
}
