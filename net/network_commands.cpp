// The network's game commands. The peer session is not built yet: these change nothing
// (the commands still count).
#include "net/network_commands.h"

void applyNetworkSpeed(World&, const GameCommand&, int) {}
void compareSyncChecksums(World&, uint32_t, uint32_t, CommandData&) {}
void multiplayerAutosave(World&, int) {}
