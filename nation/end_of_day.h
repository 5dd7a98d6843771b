// The end-of-day world pass: world totals, standings, victory and defeat.
#pragma once

struct WorldState;

void endOfDayWorldPass(WorldState& state);
