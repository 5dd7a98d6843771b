// Receiving game messages: each kind with its length rule and the sender it must come from.
#include "net/game_messages.h"

#include <cstring>

#include "core/app_window.h"
#include "core/log.h"
#include "net/net_stage.h"
#include "world/commands.h"
#include "world/game_setup.h"
#include "world/session_state.h"
#include "world/sys_commands.h"
#include "world/world.h"

namespace {

HRESULT refused(const PlayerContext& sender, uint32_t kind, const char* why)
{
    writeLog(gAppWindow, "NetStage: message 0x%X from slot %d refused: %s\n", kind, sender.slot, why);
    return E_FAIL;
}

} // namespace

HRESULT onGameMessage(NetStage& net, World& world, const PlayerContext& sender, const uint8_t* data, size_t size)
{
    if (data == nullptr || size < 8) return E_FAIL;
    const uint32_t kind = messageWord(data, 0);
    const bool fromHost = (sender.flags & kPlayerHostFlag) != 0;
    switch (kind) {
    case kGameCommandMessage: {
        // The receipt checks the framing and that the sender may command the region.
        const CommandSender from{uint32_t(sender.slot), fromHost};
        return receiveGameCommand(world, data, size, from);
    }
    case kSysCommandMessage: {
        const auto receiver = net.systemCommandReceiver();
        if (receiver == nullptr) return E_FAIL;
        return receiver(world, data, size, uint32_t(sender.slot), fromHost);
    }
    case kSetupHeadMessage:
        if (!fromHost) return refused(sender, kind, "not from the host");
        if (size != sizeof(GameSetupHead)) return refused(sender, kind, "size");
        if (sessionState().mode != kAppMenus) return refused(sender, kind, "not in the lobby");
        {
            // The lobby's screens read the set-up under the world lock; so is it written.
            const plat::Lock hold(world.worldLock);
            std::memcpy(&world.setup.head, data, sizeof(GameSetupHead));
        }
        postAppNotice(kAppSetupArrived);
        return S_OK;
    case kStateRequestMessage: {
        if (!net.isHost) return refused(sender, kind, "this machine does not host");
        if (!net.sessionActive) return E_FAIL;
        // The lobby's screens rewrite both under the world lock while this worker answers:
        // what goes out is one moment's copy of them.
        SessionOptions options;
        GameSetupHead setup;
        {
            const plat::Lock hold(world.worldLock);
            options = world.sessionOptions;
            setup = world.setup.head;
        }
        net.sendTo(&options, sender.id, false, 0, nullptr);
        if (!net.sessionActive) return S_OK;
        net.sendTo(&setup, sender.id, false, 0, nullptr);
        if (options.name[0] != '\0') {
            SysCommand command;
            initSysCommandHeader(world, command, kSysNewGameSetup);
            command.value = 0;
            sendSystemCommand(command, {}, sender.id);
        }
        return S_OK;
    }
    case kMinuteAckMessage: {
        if (size != 16) return refused(sender, kind, "size");
        const uint32_t slot = messageWord(data, 2);
        // A player acknowledges its own slot's minutes only.
        if (slot >= uint32_t(kPlayerSlotCount) || int32_t(slot) != sender.slot) return refused(sender, kind, "slot");
        const uint32_t minute = messageWord(data, 3);
        const plat::Lock hold(net.tableLock());
        storeAcknowledgedMinute(world.playerSlots[slot], minute);
        return S_OK;
    }
    case kSessionOptionsMessage:
        if (!fromHost) return refused(sender, kind, "not from the host");
        if (size != sizeof(SessionOptions)) return refused(sender, kind, "size");
        if (sessionState().mode != kAppMenus) return refused(sender, kind, "not in the lobby");
        {
            const plat::Lock hold(world.worldLock);
            std::memcpy(&world.sessionOptions, data, sizeof(SessionOptions));
            // The name becomes part of a path later: it ends inside its field.
            world.sessionOptions.name[sizeof world.sessionOptions.name - 1] = '\0';
            world.sessionOptions.flags |= kSessionApplied;
        }
        return S_OK;
    default:
        return S_OK;
    }
}

HRESULT sendStateRequest(NetStage& net)
{
    const uint32_t request[2] = {kStateRequestMessage, 8};
    return net.sendTo(request, net.hostPlayer, false, 0, nullptr);
}
