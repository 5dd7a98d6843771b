// The computer players' rounds, run on the simulation thread in region order, and the pass
// each region's computer player makes per round.
#include "ai/ai_thread.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <vector>

#include "ai/ai_notices.h"
#include "ai/ai_passes.h"
#include "ai/ai_state.h"
#include "nation/news.h"
#include "world/peer_session.h"
#include "world/player_slots.h"
#include "world/region.h"
#include "world/session_state.h"
#include "world/world.h"

namespace {

// The regions whose computer players run on this machine. The interface thread enlists a
// region when a player leaves a network game; the simulation thread reads the set at each
// round and drops the regions that have gone.
std::mutex gEnlistedMutex;
std::set<int> gEnlisted;
std::atomic<uint64_t> gPassNs{0};

bool regionRuns(World& world, int index)
{
    plat::Lock lock(world.worldLock);
    const Region* region = world.region(index);
    return region && region->status != kRegionEmpty && region->status != kRegionEliminated;
}

// Whether the screens should redraw after a pass that may have changed the region.
bool refreshWanted(const World& world, const Region& region)
{
    if (region.index == world.state.localRegion)
        return true;
    if (!region.isLive())
        return false;
    if (!world.networkSession)
        return true;
    const bool slotIsPerson =
        region.playerSlot < uint32_t(kPlayerSlotCount) && world.playerSlots[region.playerSlot].state == kSlotPerson;
    return peerSession().isHost && !slotIsPerson;
}

} // namespace

uint64_t aiPassNanoseconds() { return gPassNs.load(); }

bool enlistComputerPlayer(int region)
{
    if (region < 0 || region >= kComputerPlayerSlots)
        return false;
    std::lock_guard<std::mutex> lock(gEnlistedMutex);
    return gEnlisted.insert(region).second;
}

void withdrawComputerPlayers()
{
    std::lock_guard<std::mutex> lock(gEnlistedMutex);
    gEnlisted.clear();
}

bool computerPlayerEnlisted(int region)
{
    std::lock_guard<std::mutex> lock(gEnlistedMutex);
    return gEnlisted.count(region) != 0;
}

int aiRoundParticipants()
{
    std::lock_guard<std::mutex> lock(gEnlistedMutex);
    return int(gEnlisted.size());
}

void runAiRound(World& world)
{
    std::vector<int> order;
    {
        std::lock_guard<std::mutex> lock(gEnlistedMutex);
        order.assign(gEnlisted.begin(), gEnlisted.end());
    }
    for (const int region : order) {
        // A region that is gone leaves the rounds for good.
        if (!regionRuns(world, region)) {
            std::lock_guard<std::mutex> lock(gEnlistedMutex);
            gEnlisted.erase(region);
            continue;
        }
        const auto started = std::chrono::steady_clock::now();
        runAiPass(world, region);
        gPassNs += uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started)
                                .count());
    }
}

void runAiPass(World& world, int index)
{
    plat::Lock lock(world.worldLock);
    Region* region = world.region(index);
    if (!region)
        return;
    // A computer-led region is decided on one machine only (the host of a network game); on
    // every other machine only the local player's own region (led by the person here) has
    // its computer player, for the decisions the player handed to it.
    const bool ownRegion = region->index == world.state.localRegion && region->status == kRegionHuman;
    if (!ownRegion && !regionDecidedHere(world, *region))
        return;
    AiRegionState& state = aiRegionState(index);
    const AiUnitIndex units(world);
    // The candidate lists are first built by the first pass, at a minute every run shares.
    if (!state.listsBuilt) {
        initAiRegionState(world, *region);
        state.listsBuilt = true;
    }

    // The day plan: one step per pass once the region's period has come.
    if (int(region->index % 10) + 1 <= int(world.state.period) && region->status != kRegionWorld) {
        const uint32_t done = state.dayFlags.load();
        bool refresh = false;
        if (!(done & kAiStepPolitics)) {
            state.dayFlags |= kAiStepPolitics;
            if (region->status == kRegionComputer) {
                planAiPolitics(world, *region);
                planAiDiplomacy(world, *region);
            }
        } else if (!(done & kAiStepBuilds)) {
            state.dayFlags |= kAiStepBuilds;
            // The automatic build switches are bits 0x100..0x800 of the block's flag word.
            const uint32_t policy = region->immediate.flags;
            if (policy & 0x700)
                planAiUnitBuilds(world, *region);
            if (policy & 0x800)
                planAiMissileBuys(world, *region);
            refresh = (policy & 0xF00) != 0;
        } else if (!(done & kAiStepMilitary)) {
            state.dayFlags |= kAiStepMilitary;
            initAiRegionState(world, *region);
            planAiConstruction(world, *region);
            planAiMilitary(world, *region, units);
        } else if (!(done & kAiStepResearch)) {
            state.dayFlags |= kAiStepResearch;
            planAiResearch(world, *region);
            refresh = true;
        }
        if (refresh && refreshWanted(world, *region))
            sessionState().requestRefresh();
    }

    // Notices, whether or not the plan ran.
    takeAiNotices(world, *region, units);
}
