// The computer player's thread: one per region it leads, blocked on the computer players'
// run event and ended by their stop event.
#pragma once
#include <cstdint>

#include "platform/threads.h"

// How long a running computer player rests between two decision rounds, in ms.
constexpr uint32_t kAiRoundPauseMs = 250;
// The exit code of a computer-player thread that was stopped.
constexpr uint32_t kAiThreadExitCode = 0;

// The thread procedure for one region index: sets the simulation's floating-point mode,
// then while the stop event is not set, waits for the run event and runs a decision round
// for the region. The stop event wins when both are set.
uint32_t aiThreadProc(plat::Event& stop, plat::Event& run, int region);

// One decision round of the region's computer player.
void runComputerPlayerRound(int region);
