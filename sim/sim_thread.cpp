// The simulation thread procedure, the day sequencer and the autosave countdown.
#include "sim/sim_thread.h"

#include <chrono>
#include <cstdio>
#include <mutex>

#include "world/commands.h"
#include "world/localized_texts.h"
#include "world/state_hash.h"
#include "world/session_files.h"
#include "world/settings.h"
#include "world/world.h"
#include "sim/daily_update.h"
#include "sim/minute_loop.h"
#include "world/region.h"
#include "world/peer_session.h"
#include "platform/floatmode.h"
#include "world/session_state.h"
#include "world/game_options.h"

namespace {
// Option bit without a key: the days pass at once, without their minutes.
constexpr uint32_t kOptionSkipMinuteLoop = 0x20;

using TimingClock = std::chrono::steady_clock;

// Adds the microseconds since start to a timing counter.
void addElapsed(std::atomic<uint64_t>& counter, TimingClock::time_point start)
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(TimingClock::now() - start);
    counter += uint64_t(elapsed.count());
}
} // namespace

std::atomic<int32_t>& pauseAfterTurn()
{
    static std::atomic<int32_t> turn{0};
    return turn;
}

std::atomic<bool>& pauseAtGameOver()
{
    static std::atomic<bool> flag{false};
    return flag;
}

std::function<void(World&)>& atPauseTurn()
{
    static std::function<void(World&)> outlet;
    return outlet;
}

std::atomic<bool>& unpacedRun()
{
    static std::atomic<bool> unpaced{false};
    return unpaced;
}

SimulationTimings& simulationTimings()
{
    static SimulationTimings timings;
    return timings;
}

uint32_t simulationThreadProc(SimulationContext& ctx)
{
    // Every peer simulates with the same truncating floating-point mode. Platform sleeps
    // are millisecond-accurate, so the timer resolution setting needs nothing here.
    plat::forceFloatMode();
    for (;;) {
        // The lowest set event wins: quit before run.
        if (plat::waitAny({&ctx.quit, &ctx.run}) == 0)
            return kSimExitNormal;
        const uint32_t code = runWake(ctx);
        if (code != 0)
            return code;
    }
}

void clearRunWhilePaused(SimulationContext& ctx)
{
    if (ctx.world.speedNow() != 0)
        return;
    ctx.run.reset();
    if (ctx.world.speedNow() != 0)
        ctx.run.set();
}

uint32_t runWake(SimulationContext& ctx)
{
    World& world = ctx.world;
    WorldState& state = world.state;
    {
        // The clear writes the region records, which the screens read under the world lock
        // (they show the last finished day's copy of what it clears).
        plat::Lock lock(world.worldLock);
        clearWakeAccumulators(world);
    }
    // The wake's last day and the end of the turn are one hold of the world lock: the end of
    // the turn writes the day's last figures (the budget the screens show, the day's
    // accounts), and a screen that read between the two would show a day half finished.
    std::unique_lock<plat::CriticalSection> dayEnd(world.worldLock, std::defer_lock);
    const uint32_t code = advanceDays(ctx, int32_t(state.dayCount), &dayEnd);
    if (code != 0)
        return code;
    const TimingClock::time_point turnStart = TimingClock::now();
    {
        plat::Lock lock(world.worldLock);
        endOfTurn(world, ctx.log);
    }
    addElapsed(simulationTimings().endOfTurnUs, turnStart);
    if (dayEnd.owns_lock())
        dayEnd.unlock();
    const int32_t pauseTurn = pauseAfterTurn().load();
    const bool gameOver = pauseAtGameOver().load() && state.gameOutcome != 0;
    if ((pauseTurn != 0 && state.turnCounter >= pauseTurn) || gameOver) {
        if (atPauseTurn())
            atPauseTurn()(world);
        // The runner's stop. In a network game every peer stops at the same turn by itself:
        // a pause sent to the others would reach them after they have stopped.
        if (world.networkSession)
            world.setSpeed(0);
        else
            setGameSpeed(world, 0, true, ctx.options);
    }
    postEventNotice(kNoticeWakeDone);
    clearRunWhilePaused(ctx);
    return 0;
}

uint32_t advanceDays(SimulationContext& ctx, int32_t days, std::unique_lock<plat::CriticalSection>* holdAfter)
{
    WorldState& state = ctx.world.state;
    for (int32_t d = 0; d < days; ++d) {
        if (!(ctx.options.flags3 & kOptionSkipMinuteLoop)) {
            const TimingClock::time_point dayStart = TimingClock::now();
            const uint32_t code = runDayRealtime(ctx);
            addElapsed(simulationTimings().minuteLoopUs, dayStart);
            if (code != 0)
                return code;
        }
        if (holdAfter != nullptr && d == days - 1 && !holdAfter->owns_lock())
            holdAfter->lock();   // kept past the last day, for the caller
        {
            // The day counters and the daily passes change what the interface thread and
            // the invariant check read under the world lock: the whole daily update holds it
            // (the passes take the queue and leaf locks inside it, in the lock order).
            plat::Lock lock(ctx.world.worldLock);
            state.currentDay += 1;
            ctx.world.setMinuteOfDay(1440);
            state.period = 0;
            state.dayFlags ^= kDayFlagParity;
            const TimingClock::time_point updateStart = TimingClock::now();
            runDailyUpdate(ctx.world);
            addElapsed(simulationTimings().dailyUpdateUs, updateStart);
            issueSyncChecksums(ctx.world);
        }
        postEventNotice(kNoticeDayDone);
    }
    autosaveCountdown(ctx);
    return 0;
}

void issueSyncChecksums(World& world)
{
    if (!world.networkSession || !peerSession().sessionActive)
        return;
    // Only a machine whose player leads its local region speaks for it: the others would
    // be refused by every peer (the slot table changes under the world lock, held here).
    const uint32_t slot = peerSession().localSlot;
    if (world.state.localRegion == 0 || slot >= uint32_t(kPlayerSlotCount) ||
        world.playerSlots[slot].region != world.state.localRegion)
        return;
    for (int type : {kSyncWholeWorld, kSyncRegionGroups}) {
        GameCommand command;
        initCommandHeader(world, command, kCmdSyncChecksum);
        command.a0 = uint32_t(type);
        issueCommand(world, command, true, syncChecksums(world, type));
    }
}

const char* autosaveCountdown(SimulationContext& ctx)
{
    static char name[128];
    name[0] = '\0';
    const int32_t every = ctx.options.autosaveturns;
    if (every == 0)
        return name;
    ctx.autosaveCountdown -= 1;
    if (ctx.autosaveCountdown > 0)
        return name;
    const bool network = ctx.world.networkSession;
    if ((ctx.options.flags3 & optFlags3::nomplayautosave) && network && !peerSession().isHost)
        return name;   // a client leaves it to the host; the test repeats after every wake
    if (network) {
        const uint32_t stamp = ctx.world.state.minuteCounter + ctx.world.setup.head.randomId;
        std::snprintf(name, sizeof name, "MPAUTOSAVE-%u", stamp);
    } else {
        std::snprintf(name, sizeof name, "%s-%s", LOCALIZED(localadditions, 4),
                      gNetworkSettings.playerName.c_str());
    }
    saveSessionAs(name);
    ctx.autosaveCountdown = every;
    return name;
}
