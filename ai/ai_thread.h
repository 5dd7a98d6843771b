// The computer players' threads and their pass.
//
// Each computer player runs on a thread of its own, but its passes keep step with the game
// clock: every fifteenth game minute the simulation thread opens a round, every computer
// player runs one pass against the world as it stands at that minute (under the world
// lock), and the simulation goes on once all have finished. What a pass decides leaves it
// as commands stamped with that minute, so however the threads are scheduled every run of a
// game issues the same commands at the same minutes.
#pragma once
#include <cstdint>

class World;
struct SessionState;

constexpr uint32_t kAiExitCodeBase = 100;   // a thread's exit code is its region index + this
constexpr int kAiRoundMinutes = 15;         // minutes between two rounds of passes

// The session start enlists a region's thread in the rounds before starting it (and
// withdraws it when the thread could not be started); a thread leaves the rounds when it ends.
void enlistAiThread(int region);
void withdrawAiThread(int region);

// Thread procedure of the computer player of one region: waits for its run event, runs a
// pass in each round until the stop event is set or its region is gone. Returns the
// region index + 100.
uint32_t aiThreadProc(World& world, SessionState& app, int region);

// One pass of the region's computer player: the day plan step its period allows, then the
// notices pushed since the last pass. Takes the world lock.
void runAiPass(World& world, int region);

// Simulation thread, outside the world lock: opens a round and waits until every running
// computer player has made its pass (at once when none runs).
void runAiRound(World& world);
// True at the minutes that open a round.
inline bool aiRoundDue(uint32_t minutesLeft) { return minutesLeft % kAiRoundMinutes == 0; }

// Testing: each pass first waits a random 0..maxMs milliseconds (0: none).
void setAiPassJitter(int maxMs);
// Wall time spent in passes since the program started (for measurements only).
uint64_t aiPassNanoseconds();
// How many computer-player threads take part in the rounds now.
int aiRoundParticipants();
