// The simulation thread: its procedure (one wake of the run event = one day and one end
// of turn), the day sequencer and the autosave countdown.
#pragma once
#include <functional>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/threads.h"

class World;
struct GameOptions;
struct RegistrySettings;
struct AppWindow;

// What the simulation thread works on: the world, the options and machine settings, the
// session log and the two events of the application object it waits on (both reset by hand).
struct SimulationContext {
    World& world;
    GameOptions& options;
    const RegistrySettings& settings;
    AppWindow& log;
    plat::Event& quit;
    plat::Event& run;
    int32_t autosaveCountdown = 0;   // wakes until the next autosave
};

constexpr uint32_t kSimExitNormal = 13;

// The thread procedure: waits for the quit or run event (quit wins), runs one wake per
// release, and returns 13 when the quit event ends it (11 or 12 from inside the minute loop).
uint32_t simulationThreadProc(SimulationContext& ctx);

// While the game is paused (speed 0) the thread lets go of its run event, so that it waits
// for the next speed. A speed set meanwhile on another thread (its setter stores the speed,
// then sets the event) is not lost: the event is set again when the speed is no longer 0
// once it has been cleared.
void clearRunWhilePaused(SimulationContext& ctx);

// One wake: clears the live regions' daily accumulators, advances the set number of days,
// runs the end of turn and tells the window. 0, or an exit code when the quit event was seen.
uint32_t runWake(SimulationContext& ctx);

// Runs that many days (the minute loop unless skipped, the day's counters, the daily
// update, a notice to the window), then the autosave countdown. 0, or the minute loop's
// exit code. With holdAfter (a lock of the world lock, not held), the world lock taken for
// the last day's update is kept when it returns, in holdAfter.
uint32_t advanceDays(SimulationContext& ctx, int32_t days,
                     std::unique_lock<plat::CriticalSection>* holdAfter = nullptr);

// The autosave countdown of one call of advanceDays; returns the name saved under, or an
// empty text when nothing was saved.
const char* autosaveCountdown(SimulationContext& ctx);

// In a network game, after each day: issues this machine's synchronisation checksums of the
// world (world/state_hash.h), one command per type, when its player's slot leads the local
// region. Its run at issue makes them the local
// table; at their minute every other peer compares them with its own.
void issueSyncChecksums(World& world);

// Wall time the simulation thread has spent in each part of its wakes, in microseconds,
// summed until reset. For measurements only: nothing in the simulation reads it.
struct SimulationTimings {
    std::atomic<uint64_t> minuteLoopUs{0};    // the minute loops, with their rests and pacing
    std::atomic<uint64_t> dailyUpdateUs{0};
    std::atomic<uint64_t> endOfTurnUs{0};
    std::atomic<uint64_t> unitStepNs{0};      // the unit step inside the minute loops
    std::atomic<uint64_t> unitMinutes{0};     // filed units walked by the unit step
    std::atomic<uint64_t> militaryPassNs{0};  // the daily military pass inside the daily updates
    void reset() {
        militaryPassNs = 0;
        minuteLoopUs = 0;
        dailyUpdateUs = 0;
        endOfTurnUs = 0;
        unitStepNs = 0;
        unitMinutes = 0;
    }
};
SimulationTimings& simulationTimings();

// For runs of a set number of turns (the headless runner): when not 0, the simulation thread
// pauses the game itself at the end of the turn whose completed-turn count reaches this
// value, so that such a run stops at the same point whatever the timing of other threads.
std::atomic<int32_t>& pauseAfterTurn();
// For the same runs: when set, the simulation thread also pauses the game at the end of the
// turn in which the game found its outcome, so that such a run ends at one point.
std::atomic<bool>& pauseAtGameOver();
// Called on the simulation thread at the end of the turn pauseAfterTurn names, before the
// game pauses (a headless run saves the game there); empty: nothing.
std::function<void(World&)>& atPauseTurn();

// For measurement runs (the headless runner without --paced): when set, the minute loop keeps
// no pace at any speed level and the game goes as fast as it can. What it computes does not
// change, only how long it takes.
std::atomic<bool>& unpacedRun();

// Window notices of the simulation thread (WM_APP + 2).
constexpr uintptr_t kNoticeWakeDone = 1;
constexpr uintptr_t kNoticeDayDone = 2;
