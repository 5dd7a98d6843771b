// The network's game commands. The peer session is not built yet: these change nothing
// (the commands still count).
#include "net/network_commands.h"

#include "world/world.h"

void applyNetworkSpeed(World&, const GameCommand&, int) {}
void compareSyncChecksums(World&, uint32_t, uint32_t, CommandData&) {}
void multiplayerAutosave(World&, int) {}

void registerNetworkCommands()
{
    registerCommandHandler(kCmdSyncChecksum, [](World& world, GameCommand& cmd, CommandData& data, int flag) {
        // Another region's checksum, at its minute.
        if (flag == 1 && cmd.region != world.state.localRegion) compareSyncChecksums(world, cmd.region, cmd.a0, data);
    });
    registerCommandHandler(kCmdGameSpeed,
                           [](World& world, GameCommand& cmd, CommandData&, int flag) { applyNetworkSpeed(world, cmd, flag); });
    registerCommandHandler(kCmdAutosave,
                           [](World& world, GameCommand&, CommandData&, int flag) { multiplayerAutosave(world, flag); });
}
