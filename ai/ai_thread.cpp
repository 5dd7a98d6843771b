// The computer players' threads, the rounds that keep them in step with the game clock,
// and the pass each runs per round.
#include "ai/ai_thread.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "ai/ai_notices.h"
#include "ai/ai_passes.h"
#include "ai/ai_state.h"
#include "nation/news.h"
#include "platform/floatmode.h"
#include "world/peer_session.h"
#include "world/player_slots.h"
#include "world/region.h"
#include "world/session_state.h"
#include "world/world.h"

namespace {

// The round gate: the simulation thread raises the round number and waits until every
// participant has served it. Within a round the passes run one after another in region
// order (each holds the world lock throughout, so nothing runs in parallel anyway): one
// region's pass may leave marks that another region's pass reads, and a fixed order keeps
// every run of a game alike.
std::mutex gRoundMutex;
std::condition_variable gTurnCome[256];  // per region: its turn in the open round has come
std::condition_variable gRoundServed;
uint64_t gRound = 0;
int gParticipants = 0;
int gPending = 0;
std::atomic<int> gJitterMs{0};
std::set<int> gEnlisted;          // regions taking part in the rounds
std::vector<int> gTurnOrder;      // the regions that owe the open round, in region order
size_t gTurn = 0;                 // the next of them to serve

constexpr auto kPollInterval = std::chrono::milliseconds(20);

uint64_t gEnlistedAt[256];
std::atomic<uint64_t> gPassNs{0};

// Wakes the region whose turn it is now (the lock is held).
void wakeNextTurn()
{
    if (gTurn < gTurnOrder.size())
        gTurnCome[uint32_t(gTurnOrder[gTurn]) & 255u].notify_one();
}

// Leaves the rounds; a round opened and not yet served by this thread no longer waits for it.
void leaveRounds(int region, uint64_t served)
{
    std::lock_guard<std::mutex> lock(gRoundMutex);
    --gParticipants;
    gEnlisted.erase(region);
    if (served < gRound) {
        const auto it = std::find(gTurnOrder.begin() + std::ptrdiff_t(std::min(gTurn, gTurnOrder.size())),
                                  gTurnOrder.end(), region);
        if (it != gTurnOrder.end()) {
            gTurnOrder.erase(it);
            if (gPending > 0)
                --gPending;
        }
    }
    wakeNextTurn();
    gRoundServed.notify_all();
}

bool roundOpen(uint64_t served)
{
    std::lock_guard<std::mutex> lock(gRoundMutex);
    return served < gRound;
}

// Waits for this region's turn in the next round; false when the stop event was set first.
bool waitForRound(int region, uint64_t& served, plat::Event& stop)
{
    std::unique_lock<std::mutex> lock(gRoundMutex);
    auto myTurn = [&] { return served < gRound && gTurn < gTurnOrder.size() && gTurnOrder[gTurn] == region; };
    while (!myTurn()) {
        if (stop.isSet())
            return false;
        gTurnCome[uint32_t(region) & 255u].wait_for(lock, kPollInterval);
    }
    served = gRound;
    return true;
}

void roundServed()
{
    std::lock_guard<std::mutex> lock(gRoundMutex);
    if (gPending > 0)
        --gPending;
    ++gTurn;
    wakeNextTurn();
    if (gPending == 0)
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

uint64_t aiPassNanoseconds() { return gPassNs.load(); }

void enlistAiThread(int region)
{
    std::lock_guard<std::mutex> lock(gRoundMutex);
    ++gParticipants;
    gEnlisted.insert(region);
    gEnlistedAt[uint32_t(region) & 255u] = gRound;
}

void withdrawAiThread(int region)
{
    uint64_t enlisted;
    {
        std::lock_guard<std::mutex> lock(gRoundMutex);
        enlisted = gEnlistedAt[uint32_t(region) & 255u];
    }
    leaveRounds(region, enlisted);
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
    gTurnOrder.assign(gEnlisted.begin(), gEnlisted.end());
    gTurn = 0;
    gPending = int(gTurnOrder.size());
    wakeNextTurn();
    gRoundServed.wait(lock, [] { return gPending == 0; });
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
        // Testing: the thread comes to the round late by a random time.
        if (const int ms = gJitterMs.load(); ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(jitter() % uint32_t(ms + 1)));
        if (!waitForRound(region, served, stop))
            break;
        const auto started = std::chrono::steady_clock::now();
        runAiPass(world, region);
        gPassNs += uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started)
                                .count());
        // A paused game parks the thread after this pass (before the round is reported done).
        if (world.speedNow() == 0)
            run.reset();
        roundServed();
    }
    leaveRounds(region, served);
    return exitCode;
}
