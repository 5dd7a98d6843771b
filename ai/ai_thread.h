// The computer players' threads and their periodic phase.
#pragma once
#include "world/region_notices.h"
#include <cstdint>

struct SessionState;

// Thread procedure of the computer player of one region: waits for the run event and
// ends when the stop event is set. Returns its exit code.
uint32_t aiThreadProc(SessionState& app, int region);

// One periodic decision phase (two-hour period 1..11) for every 24th region from start.
void runRegionPhase(int phase, int start);
