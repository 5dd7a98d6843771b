// The computer players' rounds and their pass.
//
// The computer players keep step with the game clock: every fifteenth game minute the
// simulation thread runs a round, in which the computer player of every enlisted region
// makes one pass against the world as it stands at that minute (under the world lock), in
// region order. What a pass decides leaves it as commands stamped with that minute, so every
// run of a game issues the same commands at the same minutes.
#pragma once
#include <cstdint>

class World;

constexpr int kComputerPlayerSlots = 256;   // one computer player per region index
constexpr int kAiRoundMinutes = 15;         // minutes between two rounds of passes

// The session start enlists the regions whose computer players run on this machine (and the
// host a region a leaving player hands over); false when the region was enlisted already or
// is out of range. The session stop withdraws them all. A region that is gone (empty or
// eliminated) leaves the rounds at the next round.
bool enlistComputerPlayer(int region);
void withdrawComputerPlayers();
bool computerPlayerEnlisted(int region);
// How many computer players take part in the rounds now.
int aiRoundParticipants();

// One pass of the region's computer player: the day plan step its period allows, then the
// notices pushed since the last pass. Takes the world lock.
void runAiPass(World& world, int region);

// Simulation thread, outside the world lock: one pass of every enlisted computer player, in
// region order.
void runAiRound(World& world);
// True at the minutes that open a round.
inline bool aiRoundDue(uint32_t minutesLeft) { return minutesLeft % kAiRoundMinutes == 0; }

// Wall time spent in passes since the program started (for measurements only).
uint64_t aiPassNanoseconds();
