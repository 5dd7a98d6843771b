// The daily hex pass (filled in with the hex economy).
#include "nation/hex_pass.h"

void dailyHexPass(WorldState& state) {}
