// System commands: building, posting, receiving with the sender checks, the drain on the
// user-interface thread, execution by code, the game-data check and the news block.
#include "game/sys_commands.h"

#include "display/panel.h"
#include "display/widget.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "core/app_window.h"
#include "world/game_setup.h"
#include "game/game_start.h"
#include "world/localized_texts.h"
#include "core/log.h"
#include "game/session.h"
#include "game/network_resume.h"
#include "game/notice.h"
#include "world/session_files.h"
#include "world/session_state.h"
#include "core/text_format.h"
#include "world/version.h"
#include "world/world.h"
#include "world/saved_game.h"
#include "world/region.h"
#include "nation/news.h"
#include "net/chat.h"
#include "net/game_messages.h"
#include "net/net_stage.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "screens/game_app.h"

namespace {

template <class T>
T readAt(const uint8_t* bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes + offset, sizeof(T));
    return value;
}

// A chat line to every player from the local slot, from a localised template filled with
// one text.
void sendNotice(const char* pattern, const char* text) {
    const std::string line = safeFormatText(pattern, {text});
    CChatMsg message(int32_t(gNetStage.localSlot), kChatEveryone, line.c_str());
    sendChat(message);
}

// A checked block becomes a news item filed in the region it names.
void fileNewsBlock(World& world, const CommandData& data) {
    if (!checkNewsBlock(world, data.data(), data.size())) {
        writeLog(gAppWindow, "News block refused\n");
        return;
    }
    if (auto item = unpackNewsBlock(world, data.data(), data.size())) {
        const int holder = item->holder;
        CNewsList::addToRegion(world, std::move(item), holder);
    }
}

// The government settings of code 108 reach the region only while no minute of this game
// has run on this machine, so that every machine simulates from the same values; later
// they only update the settings table.
void applyGovernmentSettings(World& world, uint8_t regionIndex, const CommandData& data) {
    if (data.size() != sizeof(GovernmentSettings)) return;
    std::memcpy(world.regionSettings[regionIndex], data.data(), sizeof(GovernmentSettings));
    // Read as the simulation thread writes them: a late code 108 reaches a running game.
    const bool started = gGameApp.mode == kAppGameRunning && (world.minuteNow() != 0 || world.speedNow() != 0);
    Region* region = world.region(regionIndex);
    if (gGameApp.mode != kAppGameRunning || started || !region) return;
    GovernmentSettings settings;
    std::memcpy(&settings, data.data(), sizeof(settings));
    region->govtype = settings.govType;
    region->rulingParty = settings.rulingParty;
    region->politic = settings.politic;
    std::memcpy(reinterpret_cast<uint8_t*>(region) + offsetof(Region, playerSlot) + 4, &settings.value,
                sizeof(settings.value));
}

} // namespace

bool checkNewsBlock(const World& world, const uint8_t* block, size_t length) {
    // The news code's own reader checks the record, its regions and its texts.
    return block && length <= kMaxCommandData && unpackNewsBlock(world, block, length) != nullptr;
}

HRESULT receiveSystemCommand(World& world, const uint8_t* message, size_t length, const CommandSender& sender) {
    if (!commandFramingFits(message, length, kSysCommandKind, "System command")) return E_FAIL;
    SysCommand cmd;
    std::memcpy(&cmd, message, sizeof(cmd));
    const size_t dataLength = length - kSysCommandSize;
    if (cmd.code < kSysGameDataCheck || cmd.code > kSysGovernmentSettings) {
        writeLog(gAppWindow, "System command refused: unknown code %u\n", cmd.code);
        return E_FAIL;
    }
    const uint8_t* data = message + kSysCommandSize;
    bool ownSlot = false;
    if (sender.slot < uint32_t(kPlayerSlotCount)) {
        // The transport's thread writes the slot table under the world lock: read under it.
        const plat::Lock hold(world.worldLock);
        ownSlot = world.playerSlots[sender.slot].region == cmd.region;
    }
    bool accepted = true;
    switch (cmd.code) {
    case kSysNewGameSetup:
    case kSysStartGame:
        accepted = sender.isHost;
        break;
    case kSysNewsArrival:
        accepted = checkNewsBlock(world, data, dataLength);
        break;
    case kSysPeerProgress:
    case kSysGovernmentSettings:
        accepted = ownSlot;
        break;
    default:
        break;
    }
    if (!accepted) {
        writeLog(gAppWindow, "System command %u refused from slot %u\n", cmd.code, sender.slot);
        return E_FAIL;
    }
    cmd.data = 0;
    // The host's start of the game from the lobby: the players it seated may say they cannot
    // load it, every machine links the regions to them, and what the chat hears from here on
    // belongs to the game.
    if (cmd.code == kSysStartGame && sessionState().mode.load() == kAppMenus) {
        PlayerSlot seats[kPlayerSlotCount];
        const bool carried = dataLength == sizeof seats;
        if (carried) std::memcpy(seats, data, sizeof seats);
        gNetStage.followStart(carried ? seats : nullptr);
    }
    // The host's Load in the running game: from here on the game messages wait until this
    // machine has loaded the save (they belong to it), and a player's own ones count only
    // once it has said it loaded the save too.
    if (isResumeOrder(cmd.code, dataLength)) gNetStage.beginResume();
    postSystemCommand(world, cmd, false, CommandData(data, data + dataLength));
    return S_OK;
}

int checkGameData(World& world, const GameDataCheck& peer) {
    const char* pattern = LOCALIZED(localphrases, 64);
    int notices = 0;
    const auto notice = [&](const char* tag) {
        sendNotice(pattern, tag);
        ++notices;
    };
    if (peer.version[0] != uint32_t(kVersionMajor) || peer.version[1] != uint32_t(kVersionMinor) ||
        peer.version[2] != uint32_t(kVersionBuild)) {
        CChatMsg message(int32_t(gNetStage.localSlot), kChatEveryone, LOCALIZED(localphrases, 63));
        sendChat(message);
        ++notices;
    }
    if (peer.session == 0) {
        if (peer.gamePart != world.gamePartFingerprint) notice("GAM");
        if (peer.scenario != 0) notice("SCN");
        if (peer.mapChecksum != world.header.checksum) notice("MAP");
        if (peer.people != world.peopleFingerprint) notice("PPL");
    } else if (peer.session != world.sessionFingerprint) {
        notice("Save Game");
    }
    if (peer.unitTypes != world.unitTypeFingerprint) notice("UNI");
    if (peer.terrain != world.terrainFingerprint) notice("TER");
    if (peer.technology != world.technologyFingerprint) notice("TTR");
    return notices;
}

void sendGameDataCheck(World& world, bool fromSavedGame) {
    GameDataCheck check{};
    if (fromSavedGame) {
        check.session = world.sessionFingerprint;
    } else {
        check.gamePart = world.gamePartFingerprint;
        check.mapChecksum = world.header.checksum;
        check.people = world.peopleFingerprint;
    }
    check.unitTypes = world.unitTypeFingerprint;
    check.terrain = world.terrainFingerprint;
    check.technology = world.technologyFingerprint;
    check.version[0] = kVersionMajor;
    check.version[1] = kVersionMinor;
    check.version[2] = kVersionBuild;
    check.networkSession = world.networkSession ? 1 : 0;
    if (!world.networkSession) return;
    SysCommand cmd;
    initSysCommandHeader(world, cmd, kSysGameDataCheck);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&check);
    sendSystemCommand(cmd, CommandData(bytes, bytes + sizeof(check)), 0);
}

HRESULT applyHostsSetup(World& world) {
    // The network worker writes the host's set-up head and session options under the world
    // lock: the scenario's load, which writes the head too, the head put back and what is
    // read of the options go under it.
    const plat::Lock hold(world.worldLock);
    const GameSetupHead saved = world.setup.head;
    const HRESULT hr = startScenarioOrGame(world, world.sessionOptions);
    world.setup.head = saved;
    if (failed(hr))
        return hr;
    gNetStage.stateFlags |= kNetSetupApplied;
    gNetStage.forgetOwnLack();
    // The regions' leaders as the host's lobby drew them for the scenario.
    if (!(world.sessionOptions.flags & kSessionSavedGame))
        previewRegionLeaders(world, true);
    return hr;
}

bool readyForHostsSetup(World& world) {
    const plat::Lock hold(world.worldLock);
    const std::string lacked = gNetStage.ownLack();
    if (gNetStage.isHost || lacked.empty() || succeeded(applyHostsSetup(world)))
        return true;
    const std::string path = savedGamePath(world, lacked.c_str());
    if (!plat::fileExists(path))
        addChatLine("Not ready: the saved game %s is still not in %s", {lacked.c_str(), path.c_str()});
    else
        addChatLine("Not ready: this machine still cannot load the saved game %s (%s)", {lacked.c_str(), path.c_str()});
    return false;
}

void executeSystemCommand(World& world, const SysCommand& cmd, const CommandData& data) {
    switch (cmd.code) {
    case kSysGameDataCheck:
        if (gGameApp.mode != kAppGameRunning) break;
        if (data.size() == sizeof(GameDataCheck)) {
            GameDataCheck peer;
            std::memcpy(&peer, data.data(), sizeof(peer));
            checkGameData(world, peer);
        } else {
            CChatMsg message(int32_t(gNetStage.localSlot), kChatEveryone, LOCALIZED(localphrases, 37));
            sendChat(message);
        }
        break;
    case kSysNewGameSetup:
        if (gGameApp.mode == kAppMenus && !gNetStage.isHost) {
            const plat::Lock hold(world.worldLock);
            if (failed(applyHostsSetup(world)) && (world.sessionOptions.flags & kSessionSavedGame)) {
                // Each player goes on from a copy of its own: this machine has none of that name,
                // or one it cannot load. It says so once a game (the host answers its state
                // requests again and again): here, and to every player; its host takes it as
                // not ready until it says Ready, which it does only once its copy loads.
                const std::string name(world.sessionOptions.name,
                                       strnlen(world.sessionOptions.name, sizeof world.sessionOptions.name));
                const std::string path = savedGamePath(world, name.c_str());
                const bool noCopy = !plat::fileExists(path);
                if (gNetStage.noteOwnLack(name)) {
                    if (noCopy)
                        addChatLine("The host goes on with the saved game %s, which this machine does not have in %s: "
                                    "you can be ready for it once a copy is there",
                                    {name.c_str(), path.c_str()});
                    else
                        addChatLine("The host goes on with the saved game %s, which this machine cannot load (%s): you "
                                    "can be ready for it once a copy there loads",
                                    {name.c_str(), path.c_str()});
                    sendGameLacked(gNetStage, name, noCopy);
                }
            }
        }
        gGameApp.requestRefresh();
        break;
    case kSysStartGame:
        // The game the session options name, from the saved-game folder of the session. In a
        // running network game the host's order carries the saved game every peer goes on with.
        if (gGameApp.mode == kAppMenus) {
            // Each peer loads its own copy of a saved game: a copy the load refuses leaves its
            // player at the main menu, with a notice over it that says why.
            const bool savedGame = (world.sessionOptions.flags & kSessionSavedGame) != 0;
            const std::string name(world.sessionOptions.name,
                                   strnlen(world.sessionOptions.name, sizeof world.sessionOptions.name));
            // The folder the start reads a scenario from; the failed start's return to the
            // menus resets the game type.
            const uint32_t gameType = gGameApp.gameType;
            const uint8_t source = gGameApp.scenarioSource;
            if (failed(loadAndStartGame(world, nullptr)) && gGameApp.mode != kAppGameRunning) {
                if (savedGame)
                    showSavedGameRefused(name);
                else
                    showScenarioRefused(name, gameType, source);
            }
        } else if (isResumeOrder(cmd.code, data.size()))
            resumeSaveForSession(world, gGameApp, std::string(data.begin(), data.end()));
        // However the order ended, the game messages that waited for it run now.
        gNetStage.resumeInbound();
        break;
    case kSysNewsArrival:
        if (gGameApp.mode == kAppGameRunning && !data.empty()) fileNewsBlock(world, data);
        gGameApp.requestRefresh();
        break;
    case kSysPeerProgress:
        // Alone, this machine is in step with itself at once: the wait popup goes, and the
        // popup it covered (the tip of the day) comes back.
        if (!world.networkSession)
            if (CHap* wait = findScreen("MULTIWAIT1"); wait != nullptr && wait->root != nullptr && wait->root->parent != nullptr)
                wait->closePopup(false);
        // The word runs here on the interface thread, long after it was sent when this thread
        // is busy, and the slot's minute acknowledgements may have overtaken it (this machine's
        // own come back at once): a slot's acknowledged minute only grows in a game, or the lag
        // wait would hold this machine on an old minute while the others wait for it.
        if (const Region* region = world.region(cmd.region); region && region->playerSlot < uint32_t(kPlayerSlotCount)) {
            const plat::Lock hold(gNetStage.tableLock());
            PlayerSlot& row = world.playerSlots[region->playerSlot];
            storeAcknowledgedMinute(row, std::max(acknowledgedMinute(row), cmd.value));
            gNetStage.notePlayersMoved();
        }
        closePlayersWaitWhenInStep(world);
        break;
    case kSysGovernmentSettings:
        applyGovernmentSettings(world, cmd.region, data);
        gGameApp.requestRefresh();
        break;
    default:
        break;
    }
}

void closePlayersWaitWhenInStep(World& world) {
    if (!world.networkSession || gGameApp.mode != kAppGameRunning) return;
    CHap* wait = findScreen("MULTIWAIT1");
    if (wait == nullptr || wait->root == nullptr || wait->root->parent == nullptr) return;
    bool inStep = false;
    {
        // The simulation may run (a player leaves a game under way): it counts the minutes
        // under the world lock, and the network thread writes the slots under the table's.
        const plat::Lock worldLock(world.worldLock);
        const plat::Lock hold(gNetStage.tableLock());
        inStep = playersInStep(world.state, world.playerSlots, true);
    }
    if (inStep) wait->closePopup(false);
}

void drainSystemCommands(World& world) {
    for (;;) {
        // Each command leaves the queue before it runs: running one (the host's start of
        // the game) may empty the queue, which must not free the command that is running.
        std::unique_ptr<CCmdSysList> item;
        {
            plat::Lock lock(world.sysCommandLock);
            item.reset(static_cast<CCmdSysList*>(world.sysCommandQueue.first));
            if (!item) return;
            CLListItem::remove(world.sysCommandQueue, item.get());
        }
        executeSystemCommand(world, item->command, item->data);
    }
}

void clearSystemCommandQueue(World& world) {
    plat::Lock lock(world.sysCommandLock);
    clearList(world.sysCommandQueue);
}
