// Receiving game messages: each kind with its length rule and the sender it must come from.
#include "net/game_messages.h"

#include <algorithm>
#include <cstring>

#include "core/app_window.h"
#include "core/log.h"
#include "net/chat.h"
#include "net/net_stage.h"
#include "platform/files.h"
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
    // After the host's Load in a running game, what a player sends before its word that it
    // has loaded the saved game belongs to the game it left.
    if (kind != kGameLoadedMessage && !net.playsTheSessionsGame(sender.id)) return S_OK;
    switch (kind) {
    case kGameCommandMessage: {
        // Asked again under the world lock, under which the host's Load begins and its game
        // is loaded: a command that passed the first question and then waited for the lock
        // while the Load began belongs to the game left, not to the one loaded.
        const plat::Lock hold(world.worldLock);
        if (!net.playsTheSessionsGame(sender.id)) return S_OK;
        // The receipt checks the framing and that the sender may command the region.
        const CommandSender from{uint32_t(sender.slot), fromHost};
        return receiveGameCommand(world, data, size, from);
    }
    case kSysCommandMessage: {
        const auto receiver = net.systemCommandReceiver();
        if (receiver == nullptr) return E_FAIL;
        // The same for a system command: it is queued before the Load's order or not at all.
        const plat::Lock hold(world.worldLock);
        if (!net.playsTheSessionsGame(sender.id)) return S_OK;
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
        // Asked again under the table's lock, under which a Load forgets the minutes: a
        // minute of the game left never comes after that.
        if (!net.playsTheSessionsGame(sender.id)) return S_OK;
        storeAcknowledgedMinute(world.playerSlots[slot], minute);
        net.notePlayersMoved();
        return S_OK;
    }
    case kGameLoadedMessage: {
        if (size != sizeof(GameLoaded)) return refused(sender, kind, "size");
        GameLoaded word;
        std::memcpy(&word, data, sizeof word);
        // A player speaks for its own slot only.
        if (word.slot >= uint32_t(kPlayerSlotCount) || int32_t(word.slot) != sender.slot)
            return refused(sender, kind, "slot");
        word.name[sizeof word.name - 1] = '\0';
        if (word.name[0] != '\0' && !plat::isPlainFileName(word.name, sizeof word.name - 1))
            return refused(sender, kind, "name");
        const bool noCopy = (word.flags & kGameNoCopy) != 0;
        if (word.flags & kGameLacked) {
            // Only in the lobby, and only about the saved game the host's set-up goes on with.
            if (sessionState().mode != kAppMenus) return refused(sender, kind, "a lobby word in a running game");
            if (word.slot == 0) return refused(sender, kind, "no seat");
            {
                const plat::Lock hold(world.worldLock);
                const SessionOptions& options = world.sessionOptions;
                if (!(options.flags & kSessionSavedGame) || word.name[0] == '\0' ||
                    std::strncmp(options.name, word.name, sizeof options.name) != 0)
                    return refused(sender, kind, "not the saved game of the set-up");
            }
            // Once a game (until the host chooses it again or the player says Ready), counted in
            // the sender's share of the chat.
            if (net.noteLacking(sender.id, word.name))
                addChatLineFor(sender.slot,
                               noCopy ? "Player %d (%s) lacks the saved game %s: it has no copy of it, and is not ready "
                                        "until it has one"
                                      : "Player %d (%s) lacks the saved game %s: its copy cannot be loaded, and it is "
                                        "not ready until one can",
                               {sender.slot, sender.name.c_str(), word.name});
            return S_OK;
        }
        if (word.flags & kGameLoadFailed) {
            // Only an answer to the host's Load or to the start ordered from the lobby: once
            // from each player seated at it, and only while it has said nothing else about it.
            if (!net.takeLoadFailure(sender.id, word.slot))
                return refused(sender, kind, "cannot-load word outside a Load it may answer");
            // The line is the session's, counted in the sender's share of the chat.
            addChatLineFor(sender.slot,
                           noCopy ? "Player %d (%s) left the game: it cannot load the saved game %s (it has no copy of it)"
                                  : "Player %d (%s) left the game: it cannot load the saved game %s",
                           {sender.slot, sender.name.c_str(), word.name});
            // It leaves, as it says: the host ends its part in the session (a player that has
            // gone already is gone), every machine sees it leave, and the host's hand-over
            // gives its region to a computer player on every machine. Until then its game
            // messages are dropped: it has not loaded the game.
            net.dropPlayer(sender.id);
            return S_OK;
        }
        if (!net.noteGameLoaded(sender.id, word)) return refused(sender, kind, "the player said it cannot load");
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

HRESULT sendGameLoaded(NetStage& net, const World& world)
{
    GameLoaded word;
    word.slot = net.localSlot;
    word.minute = world.minuteNow();   // read off the simulation thread, as it writes it
    word.flags = (world.sessionOptions.flags & kSessionSavedGame) ? kGameLoadedSave : 0;
    const char* name = world.sessionOptions.name;
    std::memcpy(word.name, name, std::min(strnlen(name, sizeof world.sessionOptions.name), sizeof word.name - 1));
    return net.sendTo(&word, 0, true, 0, nullptr);
}

namespace {

// A word about a saved game this machine cannot play, to every other player.
HRESULT sendSaveWord(NetStage& net, const std::string& name, uint32_t flags)
{
    GameLoaded word;
    word.slot = net.localSlot;
    word.flags = flags | kGameLoadedSave;
    if (plat::isPlainFileName(name, sizeof word.name - 1)) std::memcpy(word.name, name.data(), name.size());
    return net.sendTo(&word, 0, false, 0, nullptr);
}

} // namespace

HRESULT sendGameLoadFailed(NetStage& net, const std::string& name, bool noCopy)
{
    return sendSaveWord(net, name, kGameLoadFailed | (noCopy ? kGameNoCopy : 0));
}

HRESULT sendGameLacked(NetStage& net, const std::string& name, bool noCopy)
{
    return sendSaveWord(net, name, kGameLacked | (noCopy ? kGameNoCopy : 0));
}

HRESULT sendStateRequest(NetStage& net)
{
    const uint32_t request[2] = {kStateRequestMessage, 8};
    return net.sendTo(request, net.hostPlayer, false, 0, nullptr);
}
