// The handlers of the window messages posted during a session.
#include "game/session_messages.h"

#include "game/session.h"
#include "game/sys_commands.h"
#include "game/editor_hooks.h"
#include "core/app_window.h"
#include "core/log.h"
#include "world/forces_file.h"
#include "world/map_file.h"

#include <cstring>
#include <string>
#include <vector>

#include "ai/ai_thread.h"
#include "world/commands.h"
#include "world/game_setup.h"
#include "world/localized_texts.h"
#include "core/text_format.h"

#include "game/startup.h"
#include "world/world.h"
#include "display/panel.h"
#include "platform/window.h"
#include "display/popups.h"
#include "nation/news.h"
#include "world/region.h"
#include "net/chat.h"
#include "net/net_stage.h"
#include "world/player_slots.h"
#include "platform/clock.h"
#include "screens/game_app.h"
#include "screens/shell_screens.h"
#include "display/widget.h"
#include "sound/sound_cues.h"

namespace {

constexpr uint32_t kBackupIntervalMs = 600000;   // ten minutes
// The commands that give a region to a computer player.
constexpr uint32_t kCmdRegionControl = 0x8002;
constexpr uint32_t kControlComputer = 3;
constexpr uint32_t kCmdComputerLevel = 0x8E;
constexpr uint32_t kCmdComputerShare = 0x8F;

uint32_t gLastBackup = 0;

} // namespace

void onAppMessage(World& world, GameApp& app, uintptr_t code, intptr_t value) {
    app.tickTimerSubscribers();
    if ((code & 0x8000) != 0) {
        setGameSpeed(world, 0, true, gGameOptions);
        app.setSessionThreadsRunning(false);
    }
    if (code == kAppChatArrived) onChatArrived(app);
    if (code == kAppPlayerLeft && value != 0) {
        handOverSlotToAi(world, app, value);
        closePlayersWaitWhenInStep(world);   // nobody waits for the player who left
    }
    if (code == kAppRegionAsked && app.mode.load() == kAppMenus)
        grantRegionToSlot(world, uint32_t(value >> 8) & 0xFFu, uint8_t(value & 0xFF));
    if (code == kAppSetupArrived && world.setup.head.version != kProgramVersion) showVersionNotice(world);
    app.requestRefresh();
}

void onChatArrived(GameApp& app) {
    if ((gGameOptions.flags2 & optFlags2::bsoundmutechat) == 0)
        playUiSound(gGameOptions.chatsoundnum, gGameOptions.opvolume[9]);
    // The new line shows at once in a running game on the screen (a run without a window has
    // no chat lines to show).
    if (app.mode.load() == kAppGameRunning && plat::windowExists())
        if (CHap* chat = findScreen("CHAT"))
            chat->refreshContent();
}

void showEventPopup(World& world, GameApp& app, uintptr_t code) {
    if (code < 1 || code > 99) return;
    switch (code) {
    case kEventTurnDone: {
        // The day and the live regions are read once, under the world lock: the simulation
        // holds it for every minute it steps, and each read waits for one.
        int64_t today = 0;
        std::vector<int> live;
        {
            const plat::Lock hold(world.worldLock);
            today = world.state.currentDay;
            const int highest = int(world.state.highestRegionIndex);
            for (int r = 0; r <= highest && r < kMaxRegions; ++r)
                if (isLive(world.region(r)))
                    live.push_back(r);
        }
        for (const int r : live)
            expireRegionNewsItems(world, r, today);
        app.requestRefresh();
        break;
    }
    case kEventDayDone:
        app.requestRefresh();
        break;
    case kEventOpenMail:
        if (!app.newMail)
            break;
        // The end of a game waits for its answer, and the mail waits behind it: Play on closes
        // it and brings the mail back, as a popup brings back the one it replaced (ending the
        // game brings back nothing).
        if (CHap* end = modalPopup()) {
            if (CHap* mail = findScreen("EMAIL"); mail != nullptr && mail != end)
                end->replacedPopup = mail;
        } else {
            app.closeTransientPopups(0);
            openScreenPopup("EMAIL", kPopupCentred);
        }
        break;
    case kEventElection:
        app.closeTransientPopups(0);
        openScreenPopup("POP_ELECT", kPopupCentred);
        break;
    case kEventLost: {
        app.closeTransientPopups(0);
        const uint32_t outcome = world.state.gameOutcome;
        const char* screen = "POP_VIC";
        if (outcome == kOutcomeElectionLost)
            screen = "POP_ELECT";
        else if (app.networkActive == 0 && outcome == kOutcomeUnion)
            screen = "POP_UNI";
        openScreenPopup(screen, kPopupCentred);
        break;
    }
    case kEventWon:
        app.closeTransientPopups(0);
        openScreenPopup("POP_VIC", kPopupCentred);
        break;
    default:
        break;
    }
}

void handOverSlotToAi(World& world, GameApp& app, intptr_t slot) {
    if (!gNetStage.isHost) return;
    // The slot comes from the network layer: anything outside the table hands nothing over.
    if (slot <= 0 || slot >= kPlayerSlotCount) return;
    // Before the game starts the session still takes joiners: the network object has freed
    // the leaver's slot for the next one, and no region has been played from it.
    if (gNetStage.accepting) return;
    // The network thread reads and writes the slot table under its lock.
    PlayerSlot& leaving = world.playerSlots[slot];
    const auto becomeComputer = [&leaving] {
        const plat::Lock table(gNetStage.tableLock());
        leaving.state = kSlotComputer;
    };
    uint8_t region = 0;
    {
        const plat::Lock table(gNetStage.tableLock());
        // A computer's slot has been handed over already (the host's start hands over the
        // players it seated who have gone by then, and the window may hear of the leave too),
        // or was a free one at the start, whose region no player led.
        if (leaving.state == kSlotComputer) return;
        region = leaving.region;
    }
    // A player without a region leaves nothing to hand over (region 0 is the world itself).
    if (region == 0) {
        becomeComputer();
        return;
    }
    auto issue = [&world, region](uint32_t type, uint32_t a0, uint32_t a1) {
        GameCommand command{};
        initCommandHeader(world, command, type);
        command.region = region;
        command.position = 0;
        command.a0 = a0;
        command.a1 = a1;
        issueCommand(world, command, true);
    };
    issue(kCmdRegionControl, kControlComputer, 0);
    for (uint32_t kind = 0; kind < 3; ++kind) issue(kCmdComputerLevel, kind, 100);
    issue(kCmdComputerShare, 100, 0);
    becomeComputer();
    // Every player's lists show the slot's computer player.
    gNetStage.broadcastSlots();
    // The region is now played by a computer player on this machine: it joins the rounds.
    enlistComputerPlayer(region);
}

void showVersionNotice(World& world) {
    if (world.setup.head.ruleFlags & kRuleLoadedFromSave) return;
    const uint32_t version = world.setup.head.version;
    std::string name;
    const uint32_t localSlot = gNetStage.localSlot;
    if (localSlot < static_cast<uint32_t>(kPlayerSlotCount)) {
        const PlayerSlot& slot = world.playerSlots[localSlot];
        if (slot.state == kSlotPerson)
            name.assign(slot.name, strnlen(slot.name, sizeof slot.name));
        else if (slot.state == kSlotComputer)
            name = "AI";
        else
            name = LOCALIZED(slotinfo, slot.state);
    }
    const std::string line =
        safeFormatText("(%s) %s\n  Host %d.%d.%d, Local %d.%d.%d.",
                       {name.c_str(), LOCALIZED(localphrases, 63), static_cast<int>((version >> 16) & 0xFF),
                        static_cast<int>((version >> 8) & 0xFF), static_cast<int>(version & 0xFF), 6, 5, 2});
    CChatMsg notice(int32_t(0), kChatEveryone, line.c_str());
    sendChat(notice);
}

uint32_t autosaveIfDue(World& world, bool restartOnly) {
    const uint32_t now = plat::tickCount();
    if (!restartOnly) {
        // Unsigned arithmetic keeps the test right across the tick count's wrap.
        if (gLastBackup > now - kBackupIntervalMs) return now;
        std::string name = editorAutosaveName();
        if (name.empty()) name = "BACKUPS\\AUTOSAVE" + editedMapName(world);
        if (failed(saveMap(world, name.c_str())) || failed(writeForcesFile(name.c_str())))
            writeLog(gAppWindow, "Map editor: the backup %s was not written\n", name.c_str());
    }
    gLastBackup = now;
    return now;
}

void releaseShellResources() {
    closeAllPopups();
    releaseSoundCues();
    releasePressedWidget();
    releaseHoverWidget();
    releaseKeyboardFocus();
    clearList(gGameApp.timerSubscribers);
    releaseScreenGraphics();
    releaseDesktop();
}
