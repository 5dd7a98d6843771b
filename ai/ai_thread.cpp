// The computer players' threads, the rounds that keep them in step with the game clock,
// and the pass each runs per round.
#include "ai/ai_thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

#include "ai/ai_notices.h"
#include "ai/ai_passes.h"
#include "ai/ai_state.h"
#include "platform/floatmode.h"
#include "world/peer_session.h"
#include "world/player_slots.h"
#include "world/region.h"
#include "world/session_state.h"
#include "world/world.h"

namespace {

// The round gate: the simulation thread raises the round number and waits until every
// participant has served it.
std::mutex gRoundMutex;
std::condition_variable gRoundOpened;
std::condition_variable gRoundServed;
uint64_t gRound = 0;
int gParticipants = 0;
int gPending = 0;
std::atomic<int> gJitterMs{0};

constexpr auto kPollInterval = std::chrono::milliseconds(20);

uint64_t gEnlistedAt[256];

// Leaves the rounds; a round opened and not yet served by this thread no longer waits for it.
void leaveRounds(uint64_t served)
{
    std::lock_guard<std::mutex> lock(gRoundMutex);
    --gParticipants;
    if (served < gRound && gPending > 0)
        --gPending;
    gRoundServed.notify_all();
}

bool roundOpen(uint64_t served)
{
    std::lock_guard<std::mutex> lock(gRoundMutex);
    return served < gRound;
}

// Waits for the next round; false when the stop event was set first.
bool waitForRound(uint64_t& served, plat::Event& stop)
{
    std::unique_lock<std::mutex> lock(gRoundMutex);
    while (served >= gRound) {
        if (stop.isSet())
            return false;
        gRoundOpened.wait_for(lock, kPollInterval);
    }
    served = gRound;
    return true;
}

void roundServed()
{
    std::lock_guard<std::mutex> lock(gRoundMutex);
    if (gPending > 0)
        --gPending;
    gRoundServed.notify_all();
}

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

void setAiPassJitter(int maxMs) { gJitterMs = maxMs; }

void enlistAiThread(int region)
{
    std::lock_guard<std::mutex> lock(gRoundMutex);
    ++gParticipants;
    gEnlistedAt[uint32_t(region) & 255u] = gRound;
}

void withdrawAiThread(int region)
{
    uint64_t enlisted;
    {
        std::lock_guard<std::mutex> lock(gRoundMutex);
        enlisted = gEnlistedAt[uint32_t(region) & 255u];
    }
    leaveRounds(enlisted);
}

int aiRoundParticipants()
{
    std::lock_guard<std::mutex> lock(gRoundMutex);
    return gParticipants;
}

void runAiRound(World& world)
{
    (void)world;
    std::unique_lock<std::mutex> lock(gRoundMutex);
    if (gParticipants == 0)
        return;
    ++gRound;
    gPending = gParticipants;
    gRoundOpened.notify_all();
    gRoundServed.wait(lock, [] { return gPending == 0; });
}

void runAiPass(World& world, int index)
{
    plat::Lock lock(world.worldLock);
    Region* region = world.region(index);
    if (!region)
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
            const uint32_t policy = region->immediate.policyFlags;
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

uint32_t aiThreadProc(World& world, SessionState& app, int region)
{
    plat::forceFloatMode();
    const uint32_t exitCode = uint32_t(region) + kAiExitCodeBase;
    if (!app.aiStop || !app.aiRun) {
        withdrawAiThread(region);
        return exitCode;
    }
    plat::Event& stop = *app.aiStop;
    plat::Event& run = *app.aiRun;
    uint64_t served;
    {
        std::lock_guard<std::mutex> lock(gRoundMutex);
        served = gEnlistedAt[uint32_t(region) & 255u];
    }
    std::mt19937 jitter(uint32_t(region) * 2654435761u + 1u);
    for (;;) {
        // Parked while the game is paused; a round already opened is still served.
        while (!stop.isSet() && !run.isSet() && !roundOpen(served))
            plat::waitAny({&stop, &run}, 20);
        if (stop.isSet() || !regionRuns(world, region))
            break;
        if (!waitForRound(served, stop))
            break;
        if (const int ms = gJitterMs.load(); ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(jitter() % uint32_t(ms + 1)));
        runAiPass(world, region);
        // A paused game parks the thread after this pass (before the round is reported done).
        if (world.state.speed == 0)
            run.reset();
        roundServed();
    }
    leaveRounds(served);
    return exitCode;
}
