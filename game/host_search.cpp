// The command line's network session: hosting, and the search for the host to join with its
// popup, its timer and the person's way out.
#include "game/host_search.h"

#include <cstdio>
#include <string>

#include "core/text_format.h"
#include "display/panel.h"
#include "display/popups.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "game/run_status.h"
#include "game/session_stop.h"
#include "game/startup.h"
#include "net/net_stage.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "screens/game_app.h"
#include "sound/sound_cues.h"
#include "world/localized_texts.h"
#include "world/settings.h"

namespace {

// The popup that stands over the menus while the search goes on.
constexpr const char* kSearchScreen = "POP_SEARCH";
// Its texts in the word lists: where it looks and for how long, and the time left.
constexpr int kSearchPhrase = 8;
constexpr int kTimeLeftPhrase = 9;

struct CommandLineSearch {
    bool running = false;
    HostSearchTime time;
    std::string where;   // address:port, as the person gave them
    int shownSeconds = -1;
};
CommandLineSearch gSearch;

// The port a session is hosted on or looked for at.
uint32_t sessionPort() {
    return gNetworkSettings.port != 0 ? gNetworkSettings.port : plat::kDefaultSessionPort;
}

// A word list's entry, or the words the game ships with where a modded list leaves it empty.
std::string phrase(int entry, const char* shipped) {
    const char* text = LOCALIZED(localphrases, entry);
    return text != nullptr && text[0] != '\0' ? text : shipped;
}

CHap* shownSearchPopup() {
    CHap* panel = findScreen(kSearchScreen);
    return panel != nullptr && panel->root != nullptr && panel->root->parent != nullptr ? panel : nullptr;
}

void writeTimeLeft(CHap& panel, int seconds) {
    if (Cobjects* w = findByName(panel.root, "LEFT", -1); w != nullptr && (w->type == 3 || w->type == 17))
        static_cast<Cobstring*>(w)->setText(
            safeFormatText(phrase(kTimeLeftPhrase, "Time left: %d s").c_str(), {seconds}).c_str(), false);
}

// Opens the popup over the menus, modal: the menus under it take no click while it searches.
// Nothing without a window.
void openSearchPopup() {
    if (!plat::windowExists()) return;
    CHap* panel = openScreenPopup(kSearchScreen, kPopupCentred);
    if (panel == nullptr || panel->root == nullptr) return;
    makePopupModal(panel->root);
    if (Cobjects* w = findByName(panel->root, "WHERE", -1); w != nullptr && w->type == 23)
        static_cast<Cobwordlist*>(w)->setWordText(
            safeFormatText(phrase(kSearchPhrase, "Looking for a host at %s for up to %d seconds.").c_str(),
                           {gSearch.where.c_str(), int(gSearch.time.limitMs() / 1000)})
                .c_str(),
            true);
    gSearch.shownSeconds = gSearch.time.secondsLeft();
    writeTimeLeft(*panel, gSearch.shownSeconds);
}

// The search is over, however it ended: its timer and popup go, the transport stops looking.
void endSearch() {
    gSearch.running = false;
    killWindowTimer(kHostSearchTimerId);
    gNetStage.stopHostEnumeration();
    if (CHap* panel = shownSearchPopup()) panel->closePopup(true);
}

// A session that could not be had ends the run, its words on the terminal and in a box.
void failSession(const std::string& why) {
    closeMusicStream();
    failStart(kExitNoSession, why);
}

} // namespace

HostSearchTime::HostSearchTime(uint32_t limitMs) : limitMs_(limitMs) {
    ownStall_.turn();
    started_ = lastLook_ = plat::tickCount();
}

void HostSearchTime::look() {
    const uint32_t away = ownStall_.turn();
    lastLook_ = plat::tickCount();
    if (away == 0) return;
    started_ += away;
    heldUp_ = true;
    heldUpAt_ = lastLook_;
}

int HostSearchTime::secondsLeft() const {
    const uint32_t spent = spentMs();
    return spent >= limitMs_ ? 0 : int((limitMs_ - spent + 999) / 1000);
}

bool HostSearchTime::over() const {
    return spentMs() >= limitMs_ && (!heldUp_ || lastLook_ - heldUpAt_ >= kHostSearchGraceMs);
}

void startCommandLineSession(World& world, GameApp& app, uint32_t searchMs) {
    NetStage& net = gNetStage;
    net.prepare();
    net.connectHostName = gNetworkSettings.connectAddress;
    if (app.networkMode == kNetworkHost) {
        if (failed(net.host())) {
            failSession(net.hostFailureText());
            return;
        }
        showMenuScreens(world, app, 2);
        return;
    }
    if (app.networkMode != kNetworkClient) return;
    const std::string where = net.connectHostName + ":" + std::to_string(sessionPort());
    if (failed(net.startHostEnumeration())) {
        failSession("the search for the host at " + where + " could not be started");
        return;
    }
    std::printf("dunmark: looking for a host at %s for up to %u s\n", where.c_str(), unsigned(searchMs / 1000));
    std::fflush(stdout);
    gSearch = CommandLineSearch{true, HostSearchTime(searchMs), where, -1};
    openSearchPopup();
    setWindowTimer(kHostSearchTimerId, kHostSearchPollMs);
}

bool hostSearchRunning() { return gSearch.running; }

void pollHostSearch(World& world, GameApp& app) {
    if (!gSearch.running) {
        killWindowTimer(kHostSearchTimerId);
        return;
    }
    gSearch.time.look();
    NetStage& net = gNetStage;
    HostEntry found;
    if (!net.refreshHostList(&found).empty()) {
        endSearch();
        if (failed(net.connect(found))) {
            failSession(joinRefusalText(net.lastRefusal(), found.address + ":" + std::to_string(found.port),
                                        !gNetworkSettings.sessionPassword.empty()));
            return;
        }
        showMenuScreens(world, app, 3);
        return;
    }
    if (gSearch.time.over()) {
        const std::string why = "no host answered at " + gSearch.where + " within " +
                                std::to_string(gSearch.time.limitMs() / 1000) + " s";
        endSearch();
        failSession(why);
        return;
    }
    if (const int left = gSearch.time.secondsLeft(); left != gSearch.shownSeconds)
        if (CHap* panel = shownSearchPopup()) {
            gSearch.shownSeconds = left;
            writeTimeLeft(*panel, left);
        }
}

void stopHostSearch() {
    if (!gSearch.running) return;
    std::printf("dunmark: the search for a host at %s was stopped\n", gSearch.where.c_str());
    std::fflush(stdout);
    endSearch();
}
