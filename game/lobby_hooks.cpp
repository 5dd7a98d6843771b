// The network lobby's rows: the players of the session, the region each takes, the ready
// flags and who may start (the chat's rows are the chat's own).
#include "game/lobby_hooks.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/record_text.h"
#include "core/text_chars.h"
#include "display/display.h"
#include "display/panel.h"
#include "display/textures.h"
#include "display/widget.h"
#include "display/widget_types.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "net/net_stage.h"
#include "game/session_hooks.h"
#include "game/session_stop.h"
#include "game/sys_commands.h"
#include "sound/sound_cues.h"
#include "world/localized_texts.h"
#include "screens/game_app.h"
#include "screens/screen_helpers.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "world/player_slots.h"
#include "world/region.h"
#include "world/settings.h"
#include "world/world.h"

namespace {

int32_t& chosenSlot()
{
    static int32_t slot = 0;
    return slot;
}

bool clientOnly() { return gGameApp.networkActive != 0 && !gNetStage.isHost; }

// Content 1519: a row per person's slot (and further rows for one too long for the list), the
// slot number as its value; the host's list picks the first row while none is picked.
void humanSlotList(HookCall& c)
{
    if (c.list == nullptr)
        return;
    World& world = theWorld();
    Coblistbox& list = *c.list;
    list.saveSelection();
    list.clearRows(true);
    for (int slot = 1; slot < kPlayerSlotCount; ++slot) {
        const PlayerSlot row = playerSlotRow(world, uint32_t(slot));
        if (row.state != kSlotPerson)
            continue;
        std::string text = playerSlotName(row);
        if (const Region* r = world.region(row.region); r != nullptr && row.region != 0)
            text += std::string(" - ") + r->displayName();
        if (row.ready)
            text += " (ready)";
        // A row too long for the list goes on over further rows, as a chat line does.
        list.addWrappedTextRows(text.c_str(), slot, slot);
    }
    list.layoutRows();
    list.restoreSelection(false);
    if (list.selected == nullptr && gNetStage.isHost && list.rows != nullptr && list.rows->firstChild != nullptr)
        list.selectRowById(list.rows->firstChild->obUdef, false, true, false);
    chosenSlot() = list.getValue();
    // The lobby's player page reads the picked slot from the list's context slot.
    screenState().slots[c.slot].subject = chosenSlot();
}

// The picked player's slot is also the subject of the lobby's player page.
void slotPicked(HookCall& c)
{
    chosenSlot() = c.list != nullptr ? c.list->getValue() : 0;
    c.S = chosenSlot();
}

// The player slot a widget is about (the subject number), or none: slot 0 is the session's
// own, no player's (the subject while no player is picked).
const PlayerSlot* slotOf(int32_t n)
{
    return n > 0 && n < kPlayerSlotCount ? &theWorld().playerSlots[n] : nullptr;
}

// 1452, 1453: whether the player has answered a game minute yet (the alternatives lie on one
// place).
void slotWaiting(HookCall& c)
{
    const PlayerSlot* s = slotOf(c.N);
    const bool answered = s != nullptr && s->ackMinute != 0;
    c.shown = s != nullptr && (c.widget.obData == 1452 ? !answered : answered);
}

void slotIsPerson(HookCall& c)
{
    const PlayerSlot* s = slotOf(c.N);
    c.shown = s != nullptr && s->state == kSlotPerson;
}

void slotReady(HookCall& c)
{
    const PlayerSlot* s = slotOf(c.N);
    c.on = s != nullptr && s->ready != 0;
}

// 1457: the name of a chat choice.
void chatChoiceName(HookCall& c) { c.setText(LOCALIZED(chatopt, c.N)); }

// 1500: the hosts found, with the search's state, once there are any.
void hostsFound(HookCall& c);

// 1509, 1913: the game's type (0 scenario, 1 campaign, 2 hosting, 3 joined).
void shownUnlessJoined(HookCall& c) { c.shown = gGameApp.gameType != 3; }
void onForCampaign(HookCall& c) { c.on = gGameApp.gameType == 1; }

// 1911: the lobby's first stage (the game being started).
void shownWhileStarting(HookCall& c) { c.shown = screenState().lobbyStage == 1; }

// The lobby's pages, chosen by its tabs (1511); a client keeps the first.
constexpr const char* kLobbyPages[4] = {"LOB_MUL1B1", "LOB_MUL1B2", "LOB_MUL1B3", "LOB_MUL1B4"};

// Content 1510: the chosen page inside the widget.
void lobbyPage(HookCall& c)
{
    const char* name = kLobbyPages[std::clamp(screenState().lobbyPage, 0, 3)];
    CHap* page = findScreen(name);
    if (page != nullptr && page->root != nullptr && page->root->parent == &c.widget)
        return;
    showScreen(name, 0, &c.widget);
}

// Content 1511: the tabs, which show the page chosen (a client sees the first page only).
void lobbyTabs(HookCall& c)
{
    c.shown = !clientOnly();
    if (!c.shown)
        screenState().lobbyPage = 0;
    if (choiceValue(c.widget) != screenState().lobbyPage)
        c.widget.setIntValue(screenState().lobbyPage, false);
    // The page's tab is lit from the first showing on, before any tab was clicked.
    showChoice(c.widget, screenState().lobbyPage);
}

// Changed 1511: the page chosen.
void lobbyTabChosen(HookCall& c) { screenState().lobbyPage = std::clamp(choiceValue(c.widget), 0, 3); }

// 1514: a widget lit while this machine hosts, with no text of its own.
void hostingMark(HookCall& c)
{
    if (gNetStage.isHost)
        c.widget.obFlags |= wflag::kPush;
    else
        c.widget.obFlags &= ~wflag::kPush;
    c.setText("");
}

// 1570: the name the other players see.
void playerNameText(HookCall& c) { c.setText(gNetworkSettings.playerName); }

// Changed 1570: a typed player name, at most 15 printable characters (it travels in the
// player slot's 16 bytes).
void playerNameTyped(HookCall& c)
{
    const char* typed = c.text != nullptr ? textOf(c.text) : nullptr;
    std::string name = typed != nullptr ? typed : "";
    // Control characters go; the bytes of a letter beyond ASCII stay.
    name.erase(std::remove_if(name.begin(), name.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F; }), name.end());
    if (!name.empty())
        gNetworkSettings.playerName = headOfWholeChars(name, 15);
}

// 1571: the person's own picture, loaded once and restored on later uses.
void peoplePicture(HookCall& c)
{
    if (c.widget.type != kPictureWidget)
        return;
    static Texture* picture = nullptr;
    if (picture == nullptr)
        picture = Texture::constructScaled(gDisplay, "Graphics\\People\\pic20000.png", plat::kFormatA8R8G8B8, 1.0f);
    else
        Texture::restore(picture);
    auto& bitmap = static_cast<Cobddbitmap&>(c.widget);
    c.shown = picture != nullptr;
    bitmap.textureOverride[0] = picture;
    bitmap.sourceOverride[0] =
        picture != nullptr ? plat::Rect{0, 0, picture->imageInfo.width, picture->imageInfo.height} : plat::Rect{};
}

// 1578: a name of the player slots' table: the name of slot N (none while no player is picked).
void slotName(HookCall& c)
{
    const PlayerSlot* s = slotOf(c.N);
    c.setText(s != nullptr ? playerSlotName(*s) : std::string());
}

// State rows: the tabs start at the first page when the lobby opens; the search's state; the
// chat follows its newest line; the region lists start with no owner picked.
void lobbyOpened(HookCall&) { screenState().lobbyPage = 0; }
void playersOpened(HookCall&) { chosenSlot() = 0; }
void chatToEnd(HookCall& c)
{
    if (c.list != nullptr && c.list->scrollBar != nullptr)
        c.list->scrollBar->setFloat(1.0f, false);
}

// Double-click 1520: in a network game, the region picked is given to the player picked.
void regionOpened(HookCall&)
{
    if (gGameApp.networkActive == 0)
        return;
    const int region = screenState().selection.selectedRegion;
    const int32_t slot = clientOnly() ? int32_t(gNetStage.localSlot) : chosenSlot();
    World& world = theWorld();
    if (region <= 0 || region > 255 || world.region(region) == nullptr || slot < 1 || slot >= kPlayerSlotCount)
        return;
    if (clientOnly())
        gNetStage.askForRegion(uint8_t(region));
    else
        assignRegionToSlot(world, uint32_t(slot), uint8_t(region));
}

// The session's name: as typed while hosting, as the host named it once joined.
void sessionName(HookCall& c) { c.setText(gNetStage.sessionTitle()); }

bool everyoneReady();

// Content 1517: the Ready switch, while no connection is being made or searched for and the
// player's slot has a region; lit once this player said it is ready, it says what is waited
// for: the others, or (everyone ready) the host's start.
void readyShown(HookCall& c)
{
    const PlayerSlot own = playerSlotRow(theWorld(), gNetStage.localSlot);
    c.shown = networkSessionIdle() && own.region != 0;
    c.on = own.ready != 0;
    if (c.on && (c.widget.type == 3 || c.widget.type == 17)) {
        const char* waiting = !everyoneReady()         ? "Ready (waiting for the others)"
                              : gNetStage.isHost       ? "Ready: everyone is, start the game"
                                                       : "Ready (waiting for the host to start)";
        const char* now = recordText(c.widget.u.text.teTextSel);
        if (now == nullptr || std::strcmp(now, waiting) != 0)
            replaceRecordText(c.widget.u.text.teTextSel, waiting);
    }
}

// Every person's slot has a region and is ready (a world must be loaded).
bool everyoneReady()
{
    const World& world = theWorld();
    if (world.state.highestRegionIndex < 1)
        return false;
    for (int slot = 1; slot < kPlayerSlotCount; ++slot) {
        const PlayerSlot row = playerSlotRow(world, uint32_t(slot));
        if (row.state == kSlotPerson && (!row.ready || row.region == 0))
            return false;
    }
    return true;
}

// Start: in a network lobby it shows on the host once every player is ready; on the single
// player's set-up page it is there, and takes no click while no scenario is chosen (a scenario
// folder holding none lists none to choose).
void startShown(HookCall& c)
{
    if (gGameApp.networkMode == kNetworkNone && !gNetStage.sessionActive) {
        c.shown = true;
        c.disabled = !scenarioChosen(theWorld());
        return;
    }
    c.shown = gNetStage.isHost && gNetStage.sessionActive && everyoneReady();
}

// Content 1535: the region button, while the chosen region is free.
void takeRegionState(HookCall& c)
{
    World& world = theWorld();
    c.shown = gGameApp.networkActive != 0;
    const int region = screenState().selection.selectedRegion;
    bool taken = false;
    for (int slot = 1; slot < kPlayerSlotCount; ++slot)
        taken = taken || (world.playerSlots[slot].state == kSlotPerson && world.playerSlots[slot].region == region);
    c.disabled = world.region(region) == nullptr || region == 0 || taken;
}

void shownUnlessClient(HookCall& c) { c.shown = !clientOnly(); }

// Activate 1517: Ready (a joiner that lacked the host's saved game first looks for its copy).
void sayReady(HookCall&)
{
    if (readyForHostsSetup(theWorld()))
        gNetStage.setLocalReady();
}

// Activate 1535: the chosen slot takes the chosen region (the host gives it, a client asks
// the host for it for its own slot).
void takeRegion(HookCall&)
{
    World& world = theWorld();
    const int region = screenState().selection.selectedRegion;
    if (region <= 0 || region > 255 || world.region(region) == nullptr)
        return;
    if (clientOnly()) {
        gNetStage.askForRegion(uint8_t(region));
        return;
    }
    const int32_t slot = chosenSlot();
    if (slot < 1 || slot >= kPlayerSlotCount)
        return;
    assignRegionToSlot(world, uint32_t(slot), uint8_t(region));
}

// Activate 1515: the typed line to everyone.


// The multiplayer page: host under a typed session name, or search for hosts (by broadcast,
// or at a typed address) and join the one picked.

struct HostSearch {
    std::vector<HostEntry> hosts;   // as the list shows them
    int chosen = -1;                // index into hosts; -1 none
    std::string status;
    int indicator = 0;              // the searching dots, 0..3, a step each refresh
};

// A plain row of the host list (its empty text, the searching dots): no host, not chosen.
void plainHostRow(Coblistbox& list, const char* text)
{
    if (Cobjects* row = list.addTextRowCopy(text != nullptr ? text : "", -1, -1, false))
        row->obFlags &= ~(wflag::kToggle | wflag::kHoverLook);
}
HostSearch& hostSearch()
{
    static HostSearch search;
    return search;
}

// State 1501: a "searching" row, and the search by broadcast starts.
void hostListOpened(HookCall& c)
{
    HostSearch& h = hostSearch();
    h.hosts.clear();
    h.chosen = -1;
    if (c.list != nullptr) {
        c.list->clearRows(false);
        plainHostRow(*c.list, LOCALIZED(localwords, 32));
        c.list->layoutRows();
    }
    HRESULT r;
    {
        // A search closes the session it may find open, which waits for the network thread.
        const PanelPassRelease unlocked;
        r = startNetworkSession(false);
    }
    h.status = failed(r) ? "The network could not be started" : "Looking for hosts on the local network";
}

// Content 1501: the hosts that answer, each as the host list shows it, the chosen one kept
// and lit (the first when none is chosen); an empty list says so, and while the search runs a
// row of dots that grows a dot each refresh says it goes on.
void hostList(HookCall& c)
{
    if (c.list == nullptr)
        return;
    HostSearch& h = hostSearch();
    gNetStage.refreshHostList();
    std::vector<HostEntry> live;
    for (const HostEntry& e : gNetStage.hostList())
        if (e.live)
            live.push_back(e);
    // The lit host is kept by who it is (its address, port and session), not by its place:
    // hosts that come or go move it in the list.
    const int32_t litBefore = c.list->getValue();
    const HostEntry* picked =
        litBefore >= 1 && size_t(litBefore) <= h.hosts.size() ? &h.hosts[size_t(litBefore) - 1] : nullptr;
    int32_t lit = 0;
    for (size_t i = 0; i < live.size() && picked != nullptr && lit == 0; ++i)
        if (live[i].address == picked->address && live[i].port == picked->port &&
            std::memcmp(live[i].instance, picked->instance, sizeof live[i].instance) == 0)
            lit = int32_t(i) + 1;
    c.list->clearRows(true);
    for (size_t i = 0; i < live.size(); ++i)
        c.list->addTextRowCopy(live[i].text.c_str(), int32_t(i) + 1, int32_t(i) + 1, false);
    h.indicator = (h.indicator + 1) % 4;
    if (live.empty())
        plainHostRow(*c.list, LOCALIZED(localwords, 32));
    else
        lightChosenRow(*c.list, lit != 0 ? lit : 1);
    if (gNetStage.enumerating())
        plainHostRow(*c.list, std::string(size_t(h.indicator) + 1, '.').c_str());
    c.list->layoutRows();
    h.hosts = std::move(live);
    const int32_t value = c.list->selected != nullptr ? c.list->getValue() : 0;
    h.chosen = value >= 1 && size_t(value) <= h.hosts.size() ? value - 1 : -1;
}

void hostPicked(HookCall& c)
{
    HostSearch& h = hostSearch();
    const int32_t value = c.list != nullptr ? c.list->getValue() : 0;
    h.chosen = value >= 1 && size_t(value) <= h.hosts.size() ? value - 1 : -1;
}

// Content 1512: the search's state; the address edit itself keeps what is typed.
void searchStatus(HookCall& c)
{
    if (c.widget.obAction == 1512) {
        c.clearEdit = false;
        return;
    }
    c.setText(hostSearch().status);
}

void hostsFound(HookCall& c)
{
    const HostSearch& h = hostSearch();
    c.shown = !h.hosts.empty();
    c.setText(std::to_string(h.hosts.size()) + (h.hosts.size() == 1 ? " host found. " : " hosts found. ") + h.status);
}

// Changed 1512: a typed host address; the search asks there only.
void addressTyped(HookCall& c)
{
    const char* typed = c.text != nullptr ? textOf(c.text) : nullptr;
    std::string address = typed != nullptr ? typed : "";
    const bool printable = std::all_of(address.begin(), address.end(), [](char ch) { return ch > ' ' && ch < 127; });
    HostSearch& h = hostSearch();
    if (!printable || address.size() > 259) {
        h.status = "Not an address: letters, digits, dots and colons only";
        return;
    }
    gNetStage.connectHostName = address;
    gNetworkSettings.lastHostIp = address;
    HRESULT r;
    {
        const PanelPassRelease unlocked;
        r = startNetworkSession(!address.empty());
    }
    h.status = failed(r) ? "The network could not be started"
                         : address.empty() ? "Looking for hosts on the local network" : "Looking for a host at " + address;
}

// Content 1502: the switch shows whether the search was asked for at the typed address.
void searchAtAddressShown(HookCall& c) { c.on = gNetStage.typedAddressSearch; }

// Activate 1502: search again, at the typed address when the switch is on.
void searchAgain(HookCall& c)
{
    const bool typed = (c.widget.obState & wstate::kOn) != 0;
    HRESULT r;
    {
        const PanelPassRelease unlocked;
        r = startNetworkSession(typed);
    }
    hostSearch().status = failed(r) ? "The network could not be started" : "Looking for hosts";
}

// Changed 1513: the session name; an empty one becomes "New Game".
void sessionNameTyped(HookCall& c)
{
    const char* typed = c.text != nullptr ? textOf(c.text) : nullptr;
    std::string name = typed != nullptr ? typed : "";
    if (name.empty())
        name = "New Game";
    gNetworkSettings.sessionName = headOfWholeChars(name, 259);
    if (gNetStage.isHost && gNetStage.sessionActive)
        gNetStage.sendTo(&theWorld().setup.head, 0, false, 0, nullptr);
}

// Activate 1505: host a session and open its lobby page.
void hostFromMenu(HookCall&)
{
    NetStage& net = gNetStage;
    net.stopHostEnumeration();
    GameApp& app = gGameApp;
    app.networkMode = kNetworkHost;
    bool hosted = false;
    {
        // Hosting stops the network thread of the search while the session is made.
        const PanelPassRelease unlocked;
        hosted = succeeded(net.prepare()) && succeeded(net.host());
    }
    if (!hosted) {
        app.networkMode = kNetworkNone;
        hostSearch().status = "The session could not be hosted (is another game hosting on this port?)";
    } else {
        showMenuScreens(theWorld(), app, 2);
    }
    playUiSound(20, -1.0f);
}

// Activate 1506: join the host picked in the list.
void joinFromMenu(HookCall&)
{
    HostSearch& h = hostSearch();
    if (h.chosen < 0 || size_t(h.chosen) >= h.hosts.size())
        return;
    const HostEntry entry = h.hosts[size_t(h.chosen)];
    h.chosen = -1;
    GameApp& app = gGameApp;
    app.networkMode = kNetworkClient;
    HRESULT joined;
    {
        // The join waits for the network thread's answer.
        const PanelPassRelease unlocked;
        joined = gNetStage.connect(entry);
    }
    if (failed(joined)) {
        app.networkMode = kNetworkNone;
        h.status = joinRefusalText(gNetStage.lastRefusal(), entry.address + ":" + std::to_string(entry.port),
                                   !gNetworkSettings.sessionPassword.empty());
    } else {
        showMenuScreens(theWorld(), app, 3);
    }
    playUiSound(20, -1.0f);
}

} // namespace

void registerLobbyHooks()
{
    addScreenHook(HookKind::Content, 1519, humanSlotList);
    addScreenHook(HookKind::Changed, 1519, slotPicked);
    addScreenHook(HookKind::Content, 1513, sessionName);
    addScreenHook(HookKind::Changed, 1513, sessionNameTyped);
    addScreenHook(HookKind::State, 1501, hostListOpened);
    addScreenHook(HookKind::Content, 1501, hostList);
    addScreenHook(HookKind::Changed, 1501, hostPicked);
    addScreenHook(HookKind::Content, 1512, searchStatus);
    addScreenHook(HookKind::Changed, 1512, addressTyped);
    addScreenHook(HookKind::Activate, 1502, searchAgain);
    addScreenHook(HookKind::Content, 1502, searchAtAddressShown);
    addScreenHook(HookKind::Activate, 1505, hostFromMenu);
    addScreenHook(HookKind::Activate, 1506, joinFromMenu);
    addScreenHook(HookKind::Content, 1517, readyShown);
    addScreenHook(HookKind::Content, 1518, startShown);
    addScreenHook(HookKind::Content, 1535, takeRegionState);
    addScreenHook(HookKind::Content, 1929, shownUnlessClient);
    addScreenHook(HookKind::Activate, 1517, sayReady);
    addScreenHooks(HookKind::Content, {1452, 1453}, slotWaiting);
    addScreenHook(HookKind::Content, 1456, slotIsPerson);
    addScreenHook(HookKind::Content, 1547, slotReady);
    addScreenHook(HookKind::Content, 1457, chatChoiceName);
    addScreenHook(HookKind::Content, 1500, hostsFound);
    addScreenHook(HookKind::Content, 1509, shownUnlessJoined);
    addScreenHook(HookKind::Content, 1913, onForCampaign);
    addScreenHook(HookKind::Content, 1911, shownWhileStarting);
    addScreenHook(HookKind::Content, 1510, lobbyPage);
    addScreenHook(HookKind::Content, 1511, lobbyTabs);
    addScreenHook(HookKind::Changed, 1511, lobbyTabChosen);
    addScreenHook(HookKind::State, 1511, lobbyOpened);
    addScreenHook(HookKind::Content, 1514, hostingMark);
    addScreenHook(HookKind::Content, 1570, playerNameText);
    addScreenHook(HookKind::Changed, 1570, playerNameTyped);
    addScreenHook(HookKind::Content, 1571, peoplePicture);
    addScreenHook(HookKind::Content, 1578, slotName);
    addScreenHook(HookKind::State, 1512, searchStatus);
    addScreenHook(HookKind::State, 1516, chatToEnd);
    addScreenHook(HookKind::State, 1519, playersOpened);
    addScreenHook(HookKind::DoubleClick, 1520, regionOpened);
    // The address and the session name take effect when their edit lets go as well.
    addScreenHook(HookKind::Released, 1512, addressTyped);
    addScreenHook(HookKind::Released, 1513, sessionNameTyped);
    for (const char* name : kLobbyPages)
        addHardWiredScreen(name);
    addScreenHook(HookKind::Activate, 1535, takeRegion);
}
