// System commands: the record's header, the send to the peers and the queue.
#include "world/sys_commands.h"

#include "platform/messages.h"
#include "world/peer_session.h"
#include "world/player_slots.h"
#include "world/world.h"

namespace {

uint8_t localSlotRegion(const World& world) {
    const uint32_t slot = peerSession().localSlot;
    // The network thread changes the table while this runs on any thread: a copy of the row
    // taken under the table's lock.
    if (slot < uint32_t(kPlayerSlotCount) && world.networkSession) return playerSlotRow(world, slot).region;
    return uint8_t(world.state.localRegion);
}

} // namespace

void initSysCommandHeader(const World& world, SysCommand& command, uint32_t code) {
    command = SysCommand{};
    command.kind = kSysCommandKind;
    command.length = kSysCommandSize;
    command.code = code;
    command.time = world.minuteNow();
    command.region = localSlotRegion(world);
}

void sendSystemCommand(const SysCommand& command, const CommandData& data, uint32_t player) {
    SysCommand wire = command;
    wire.dataLength = uint32_t(data.size());
    wire.data = 0;
    peerSession().sendTo(&wire, player, false, wire.dataLength, data.empty() ? nullptr : data.data());
}

void postSystemCommand(World& world, const SysCommand& command, bool send, CommandData data) {
    if (send && world.networkSession)
        sendSystemCommand(command, data, command.toHost ? peerSession().hostPlayer : 0);
    auto* item = new CCmdSysList(command, std::move(data));
    {
        plat::Lock lock(world.sysCommandLock);
        CLListItem::addtail(world.sysCommandQueue, item);
    }
    // One notice drains every command queued by then: a second one waiting would find none.
    plat::postMessage(plat::WM_APP + 1, 0, 0, plat::Delivery::once);
}
