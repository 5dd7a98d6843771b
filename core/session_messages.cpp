// The handlers of the window messages posted during a session.
#include "core/session_messages.h"

#include <cstring>

#include "core/startup.h"
#include "core/world.h"
#include "display/popups.h"
#include "nation/news.h"
#include "nation/region.h"
#include "platform/clock.h"
#include "screens/game_app.h"
#include "sound/ui_sound.h"

namespace {

constexpr uint32_t kBackupIntervalMs = 600000;   // ten minutes
constexpr uint32_t kOutcomeElectionLost = 0x61;
constexpr uint32_t kOutcomeUnion = 0x5F;
// The game outcome word of the world state.
constexpr size_t kOutcomeOffset = 1292;

uint32_t gLastBackup = 0;

} // namespace

void onAppMessage(World& world, GameApp& app, uintptr_t code, intptr_t value) {
    app.tickTimerSubscribers();
    if ((code & 0x8000) != 0) {
        setGameSpeed(world, 0, true, gGameOptions);
        app.setSessionThreadsRunning(false);
    }
    if (code == kAppChatArrived) onChatArrived(app);
    // A leaving player's region passes to a computer player on the host (value: its slot);
    // the set-up version notice needs the peer session.
    (void)value;
    app.requestRefresh();
}

void onChatArrived(GameApp& app) {
    if ((gGameOptions.flags2 & optFlags2::bsoundmutechat) == 0)
        playUiSound(gGameOptions.chatsoundnum, gGameOptions.opvolume[9]);
}

void showEventPopup(World& world, GameApp& app, uintptr_t code) {
    if (code < 1 || code > 99) return;
    switch (code) {
    case kEventTurnDone:
        for (int i = 0; i <= static_cast<int>(world.state.highestRegionIndex); ++i) {
            const Region* r = world.region(i);
            if (r != nullptr && r->status != kRegionEmpty && r->status != kRegionEliminated)
                expireRegionNewsItems(world, i);
        }
        app.requestRefresh();
        break;
    case kEventDayDone:
        app.requestRefresh();
        break;
    case kEventOpenMail:
        if (app.newMail) {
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
        uint32_t outcome = 0;
        std::memcpy(&outcome, reinterpret_cast<const uint8_t*>(&world.state) + kOutcomeOffset, sizeof outcome);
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

uint32_t autosaveIfDue(World& world, bool restartOnly) {
    const uint32_t now = plat::tickCount();
    if (!restartOnly) {
        // Unsigned arithmetic keeps the test right across the tick count's wrap.
        if (gLastBackup > now - kBackupIntervalMs) return now;
        // The backup of the map and its forces is written by the map and forces writers.
    }
    gLastBackup = now;
    return now;
}

void releaseShellResources() {
    closeAllPopups();
}
