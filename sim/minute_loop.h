// The minute loop of one game day: due commands, the unit step, the hex pass (visibility
// and supply), scheduled events, computer-player phases, turn mode, the minute
// acknowledgement, the pause and lag wait, and the pacing to the game speed.
#pragma once
#include <cstdint>

#include "sim/sim_thread.h"

class World;
struct Hex;

// Exit codes of the simulation thread when the quit event is seen inside the minute loop.
constexpr uint32_t kSimExitQuitAfterMinute = 11;
constexpr uint32_t kSimExitQuitWhileWaiting = 12;

// Runs minutes until none are left in the day. 0 when the day ran out, else the thread's
// exit code (11 or 12) when the quit event was seen.
uint32_t runDayRealtime(SimulationContext& ctx);

// The two-hour period 0..11 of a minutes-left value 1440..1.
uint8_t periodForMinutesLeft(int32_t minutesLeft);

// The pacing sleep after a minute that started at tick t0 and ends at now: at least
// 1000 / speed ms per minute, at most one second of sleep; no sleep at speed 0 or with
// the fast-turn option, and none of 4 ms or less.
uint32_t pacingDelay(uint32_t speed, uint32_t t0, uint32_t now, bool fastTurn);

// Hexes the hex pass visits per minute on a map of hexCount hexes.
inline int32_t hexQuotaFor(int32_t hexCount) { return hexCount / 240 + 1; }

// One minute's hex pass: draws hexes with the world's generator until the quota is met
// and updates their visibility (when visibility is given) and supply.
void runHexPass(World& world, uint8_t* visibility);

// The per-hex work of the hex pass on hex i; bonus is the local region's visibility bonus.
// hexSupply reads the hexes' own levels and finds each neighbour by hexNeighbour's rules;
// the pass does the same through the world's packed copy of the levels.
void hexVisibility(World& world, uint8_t* visibility, uint32_t i, int32_t bonus);
void hexSupply(World& world, uint32_t i);
// What the pass's copy keeps of a hex's terrain: bit 0 its terrain is water, bit 1 it gives
// water access.
uint8_t hexPassWaterBits(const World& world, const Hex& hex);

// The minute acknowledgement sent to every peer.
#pragma pack(push, 1)
struct MinuteAck {
    uint32_t kind;               // kMinuteAckKind
    uint32_t length;             // 16
    uint32_t senderSlot;
    uint32_t minute;
};
#pragma pack(pop)
static_assert(sizeof(MinuteAck) == 16);
constexpr uint32_t kMinuteAckKind = 0x20005;
