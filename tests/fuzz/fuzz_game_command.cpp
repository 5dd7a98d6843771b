// Game commands as they arrive from a peer: byte 0 picks the sender's slot, byte 1 whether
// it is the host and whether a network game runs, the rest is the message. Accepted commands
// run their immediate run at receipt and their simulated run when the minute comes. The
// world is made once and put back after each input (kept_world.h), so every input starts
// from the same world.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "kept_world.h"
#include "net/network_commands.h"
#include "world/commands.h"
#include "world/loans.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static World world;
    static fuzz::KeptWorld kept = [] {
        fuzz::gameFolder();
        fuzz::fillSmallWorld(world);
        auto* loan = new CLoans();
        loan->borrower = 1;
        loan->loanId = 0x01000005;
        CLListItem::addtail(world.loans, loan);
        return fuzz::KeptWorld(world);
    }();
    World& w = kept.world();
    const CommandSender sender{uint32_t(data[0] % 10), (data[1] & 1) != 0};
    w.networkSession = (data[1] & 2) != 0;
    gNetStage.sessionActive = w.networkSession;
    gNetStage.isHost = sender.isHost;
    w.state.minuteCounter = 100;
    receiveGameCommand(w, data + 2, size - 2, sender);
    w.state.minuteCounter = 100 + 25 + kPeerCommandLeadMargin;
    drainDueCommands(w);
    w.networkSession = false;
    gNetStage.reset();
    resetNetworkCommands();
    kept.restore();
    return 0;
}
