// System commands as they arrive from a peer: byte 0 picks the sender's slot, byte 1 whether
// it is the host, the rest is the message; accepted ones are then run by the drain.
#include <cstddef>
#include <cstdint>

#include "game/sys_commands.h"
#include "fuzz_support.h"
#include "platform/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    fuzz::gameFolder();
    auto world = fuzz::smallWorld();
    World& w = *world;
    const CommandSender sender{uint32_t(data[0] % 10), (data[1] & 1) != 0};
    w.networkSession = true;
    gNetStage.sessionActive = true;
    gNetStage.isHost = (data[1] & 2) != 0;
    receiveSystemCommand(w, data + 2, size - 2, sender);
    drainSystemCommands(w);
    clearSystemCommandQueue(w);
    plat::clearMessages();
    gNetStage.reset();
    return 0;
}
