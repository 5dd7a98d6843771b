// Network game and lobby messages as they arrive from the transport: byte 0 picks the sender
// (the host, a client, a stranger), byte 1 whether this machine hosts and whether a session
// runs, the rest is the message. Everything the message asks for runs against a small world,
// made once and put back after each input (kept_world.h), so every input starts from the same
// world and a failing input fails alone.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "kept_world.h"
#include "net/network_commands.h"
#include "platform/messages.h"
#include "world/commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    fuzz::gameFolder();
    static fuzz::KeptWorld kept = [] {
        fuzz::fillSmallWorld(theWorld());
        return fuzz::KeptWorld(theWorld());
    }();
    World& w = kept.world();
    gNetStage.reset();
    gNetStage.setTransport([](const uint8_t*, uint32_t, uint32_t, bool, const uint8_t*, uint32_t) {});
    gNetStage.isHost = (data[1] & 1) != 0;
    gNetStage.onCreatePlayer(1, "HOST", true);
    gNetStage.onCreatePlayer(2, "CLIENT", false);
    gNetStage.sessionActive = (data[1] & 2) != 0;
    w.networkSession = gNetStage.sessionActive;
    gNetStage.onReceive(uint32_t(data[0] % 4), data + 2, size - 2);
    gNetStage.reset();
    resetNetworkCommands();
    plat::clearMessages();
    kept.restore();
    return 0;
}
