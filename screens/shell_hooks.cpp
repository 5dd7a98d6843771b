// The rows of the shell's own screens: the version label, the title bar (date, period clock,
// region, flag, speed), the department tabs, layout state codes and the navigation between
// the start and menu screens.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/calendar.h"
#include "core/record_text.h"
#include "display/fonts.h"
#include "display/panel.h"
#include "display/styles.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "display/interaction.h"
#include "display/interface_pictures.h"
#include "display/widget_types.h"
#include "platform/threads.h"
#include "screens/game_app.h"
#include "screens/game_screen.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "screens/shell_screens.h"
#include "world/game_options.h"
#include "world/game_setup.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/world.h"

namespace {

constexpr int32_t kFlagCellBitmap = 46;   // a flag cell: 40 frames of 64 x 48 over 8 columns

constexpr int kVersion[3] = {6, 5, 2};

void setSpeed(int level)
{
    World& world = theWorld();
    setGameSpeed(world, std::clamp(level, 0, 6), false, gGameOptions);
}

// Content.

void versionLabel(HookCall& c)
{
    char text[32];
    std::snprintf(text, sizeof text, "%s%d.%d.%d", "", kVersion[0], kVersion[1], kVersion[2]);
    c.setText(text);
}

// The region's flag badge: its flag's cell on the flag sheet that holds it (forty flags a
// sheet, 400 at most), and its name (with the leader's for a region a person leads).
void regionFlag(HookCall& c)
{
    if (c.region != nullptr)
        showRegionBadge(c, *c.region);
}

void currentDate(HookCall& c)
{
    GameDate date{};
    makeDate(date, theWorld().state.currentDay);
    c.setText(formatDateShort(date));
}

void periodClock(HookCall& c)
{
    const World& world = theWorld();
    if (c.widget.type != 6)
        return;
    int period = world.state.period;
    if (period < 0 || period > 11)
        period = 0;
    Cobjects& w = c.widget;
    if (world.state.stateFlags & 0x1) {
        w.obFlags |= wflag::kReversed;
        w.u.picture.currframe = 12 - period;
    } else {
        w.obFlags &= ~wflag::kReversed;
        w.u.picture.currframe = period;
    }
    const int hour = period * 2;
    char tip[16];
    if (gGameOptions.flags2 & optFlags2::b24hformat)
        std::snprintf(tip, sizeof tip, "%02dh", hour);
    else
        std::snprintf(tip, sizeof tip, "%2d:00%s", hour == 0 ? 12 : hour > 12 ? hour - 12 : hour, hour < 12 ? "am" : "pm");
    setTooltip(&w, 0, tip);
    w.obState |= wstate::kRedraw;
}

void regionName(HookCall& c) { c.setText(c.region != nullptr ? c.region->displayName() : ""); }

// The chosen speed level lives in the world state (a turn that runs out keeps its level
// there too); the speed widget raises it to at least 1.
int chosenSpeedLevel()
{
    WorldState& state = theWorld().state;
    state.savedSpeedLevel = uint8_t(std::clamp<int>(state.savedSpeedLevel, 1, 6));
    return state.savedSpeedLevel;
}

void speedLevel(HookCall& c)
{
    const int level = chosenSpeedLevel();
    Cobjects& w = c.widget;
    if (w.obFlags & wflag::kRadioGroup) {
        w.groupValue = level - 1;
        // Each button is tipped with its speed's name, the one the game announces.
        for (Cobjects* child = w.firstChild; child != nullptr; child = child->next)
            if (child->obFlags & wflag::kExclusive) {
                setStateBits(child, wstate::kOn, child->obUdef == level - 1 && theWorld().state.speed != 0);
                const char* name = child->obUdef >= 0 && child->obUdef < 6 ? LOCALIZED(gamespeed, child->obUdef + 1) : nullptr;
                const char* tip = recordText(child->toolTip);
                if (name != nullptr && *name != '\0' && (tip == nullptr || std::strcmp(tip, name) != 0))
                    setTooltip(child, 0, name);
            }
    } else if (w.type == 6) {
        w.u.picture.currframe = level - 1;
    }
    setTooltip(&w, 0, LOCALIZED(gamespeed, level));
}

void speedName(HookCall& c) { c.setText(LOCALIZED(gamespeed, c.N + 1)); }

void pausedSwitch(HookCall& c)
{
    c.on = theWorld().state.speed == 0 || (gGameApp.screenFlags & kScreenPaused) != 0;
}

void treasury(HookCall& c)
{
    if (c.region != nullptr)
        c.number = c.region->treasury;
}

void localHasRegion(HookCall& c) { c.shown = theWorld().region(int(theWorld().state.localRegion)) != nullptr; }

// State.

void sizeToText(HookCall& c)
{
    if (c.text == nullptr)
        return;
    const int style = std::clamp<int>(c.widget.obStyle, 0, kStyleCount - 1);
    const FontRecord* font = gStyles[style].font != 0 ? fontForSlot(int(gStyles[style].font) - 1) : nullptr;
    int32_t width = 0, height = 0;
    if (font == nullptr || failed(measureText(textOf(c.text), font, width, height)))
        return;
    Cobjects& w = c.widget;
    w.obRect[2] = w.obRect[0] + width;
    w.obRect[3] = w.obRect[1] + height;
    if (w.parent != nullptr) {
        w.parent->obRect[2] = w.parent->obRect[0] + width + 8;
        w.parent->obRect[3] = w.parent->obRect[1] + height + 4;
    }
}

void centreInParent(HookCall& c)
{
    Cobjects& w = c.widget;
    if (w.parent == nullptr)
        return;
    const int32_t width = w.obRect[2] - w.obRect[0], height = w.obRect[3] - w.obRect[1];
    w.obRect[0] = (w.parent->obRect[2] - w.parent->obRect[0] - width) / 2;
    w.obRect[1] = (w.parent->obRect[3] - w.parent->obRect[1] - height) / 2;
    w.obRect[2] = w.obRect[0] + width;
    w.obRect[3] = w.obRect[1] + height;
}

void fillParent(HookCall& c)
{
    Cobjects& w = c.widget;
    if (w.parent == nullptr)
        return;
    w.obRect[0] = w.obRect[1] = 0;
    w.obRect[2] = w.parent->obRect[2] - w.parent->obRect[0];
    w.obRect[3] = w.parent->obRect[3] - w.parent->obRect[1];
}

void rightToWindow(HookCall& c)
{
    int32_t left = 0;
    for (const Cobjects* a = c.widget.parent; a != nullptr; a = a->parent)
        left += a->obRect[0];
    c.widget.obRect[2] = clientArea().right - left;
}

void embedScreen(HookCall& c)
{
    const char* name = recordText(c.widget.obUdefxp);
    if (name != nullptr && *name != '\0')
        showScreen(name, 0, &c.widget);
}

// The department tabs' tooltips, by each tab's number, where the text table has one.
void departmentTips(HookCall& c)
{
    for (int32_t id = 0; id <= 8; ++id) {
        const char* tip = LOCALIZED(departments, id);
        if (tip != nullptr && *tip != '\0')
            if (Cobjects* tab = findById(&c.widget, id, -1, true))
                setTooltip(tab, 0, tip);
    }
}

// Activate.

void pauseGame(HookCall&) { setSpeed(0); }
void slower(HookCall&) { setSpeed(std::max(0, speedLevelFor(theWorld().state, gGameOptions) - 1)); }
void faster(HookCall&) { setSpeed(std::min(6, speedLevelFor(theWorld().state, gGameOptions) + 1)); }
void fastest(HookCall&) { setSpeed(6); }

void chooseSpeed(HookCall& c)
{
    const int level = std::clamp(choiceValue(c.widget) + 1, 1, 6);
    theWorld().state.savedSpeedLevel = uint8_t(level);
    setSpeed(level);
}

void pauseOrResume(HookCall&)
{
    if (theWorld().state.speed != 0)
        setSpeed(0);
    else
        setSpeed(chosenSpeedLevel());
}

// The next turn of a turn game; the button shows while the game is played in turns, with
// the time the running turn has left.
void nextTurn(HookCall&)
{
    World& world = theWorld();
    const plat::Lock lock(world.worldLock);
    continueTurn(world);
}

void turnState(HookCall& c)
{
    const WorldState& state = theWorld().state;
    c.shown = state.gameState == 1;
    const bool running = (state.stateFlags & kStateFlagRunning) != 0;
    c.disabled = running;
    if (running) {
        const int32_t left = std::max<int32_t>(state.turnCountdown, 0);
        char text[48];
        std::snprintf(text, sizeof text, "Turn runs: %d:%02d left", int(left / 60), int(left % 60));
        c.setText(text);
    } else {
        c.setText("Next turn");
    }
}

// A tab reports its number; the tab strip (a radio group) the number of the tab that is on.
void department(HookCall& c) { departmentTabChosen(choiceValue(c.widget)); }

// The start or the menu screen with its frame, then the screen the widget names.
void showMenuPage(HookCall& c)
{
    // Back from the lobby or the multiplayer page leaves the network session first.
    if (gGameApp.mode == kAppMenus)
        leaveMenuSession();
    DesktopBoxes& d = desktop();
    Cobjects* box = d.start;
    if (c.widget.obUdef == 0) {
        World& world = theWorld();
        resetGameSetup(world.setup, gGameOptions, world.networkSession);
        // The set-up no longer holds the scenario's rules: the set-up page applies its
        // scenario again, as on its first showing.
        world.sessionOptions.flags &= ~kSessionApplied;
        box = d.menu;
    }
    clearDesktop();
    makeCurrentScreen(box);
    showScreenIn("FRAME", 0, box);
    const char* name = recordText(c.widget.obUdefxp);
    if (name != nullptr && *name != '\0' && (c.widget.sysFlags & kSysOwnsExtraText))
        showScreenIn(name, c.widget.obUdef, box);
}

void showLobbyPage(HookCall&)
{
    DesktopBoxes& d = desktop();
    clearDesktop();
    makeCurrentScreen(d.start);
    showScreenIn("FRAME", 0, d.start);
    showScreenIn("LOB", 0, d.start);
}

} // namespace

Cobslidebar* sliderOf(Cobjects& w) { return w.type == 21 ? static_cast<Cobslidebar*>(&w) : nullptr; }

int32_t rowWidth(const Coblistbox& list) { return list.obRect[2] - list.obRect[0] - 16; }

int32_t choiceValue(const Cobjects& w)
{
    if (w.obFlags & wflag::kRadioGroup)
        return w.getValue();
    if (w.parent != nullptr && (w.parent->obFlags & wflag::kRadioGroup))
        return w.obUdef;
    if (w.obFlags & wflag::kExclusive)
        return w.obUdef;
    return w.getValue();
}

void showChoice(Cobjects& w, int32_t chosen)
{
    if (!(w.obFlags & wflag::kRadioGroup))
        return;
    w.groupValue = chosen;
    for (Cobjects* child = w.firstChild; child != nullptr; child = child->next)
        if (child->obFlags & wflag::kExclusive)
            setStateBits(child, wstate::kOn, child->obUdef == chosen);
}

void registerShellHooks()
{
    addScreenHook(HookKind::Content, 93, versionLabel);
    addScreenHook(HookKind::Content, 97, regionFlag);
    addScreenHook(HookKind::Content, 100, currentDate);
    addScreenHook(HookKind::Content, 101, periodClock);
    addScreenHooks(HookKind::Content, {102, 1071}, regionName);
    addScreenHook(HookKind::Content, 1301, speedLevel);
    addScreenHook(HookKind::Content, 1302, pausedSwitch);
    addScreenHook(HookKind::Content, 1303, speedName);
    addScreenHook(HookKind::Content, 1533, localHasRegion);
    addScreenHook(HookKind::Content, 280, treasury);

    addScreenHook(HookKind::State, 6, sizeToText);
    addScreenHook(HookKind::State, 79, centreInParent);
    addScreenHook(HookKind::State, 94, fillParent);
    addScreenHook(HookKind::State, 96, rightToWindow);
    addScreenHook(HookKind::State, 99, embedScreen);
    addScreenHook(HookKind::State, 680, departmentTips);

    addScreenHooks(HookKind::Activate, {1141, 1185}, pauseGame);
    addScreenHook(HookKind::Activate, 1142, slower);
    addScreenHook(HookKind::Activate, 1143, faster);
    addScreenHook(HookKind::Activate, 1144, fastest);
    addScreenHook(HookKind::Activate, 1301, chooseSpeed);
    addScreenHook(HookKind::Activate, 1302, pauseOrResume);
    addScreenHook(HookKind::Activate, 1140, nextTurn);
    addScreenHook(HookKind::Content, 1140, turnState);
    addScreenHook(HookKind::Activate, 680, department);
    addScreenHook(HookKind::Changed, 680, department);
    addScreenHook(HookKind::Activate, 1261, showMenuPage);
    addScreenHook(HookKind::Activate, 1602, showLobbyPage);

    for (const char* name : {"HAPCACHE", "TOOLTIP", "FRAME", "MNU_MAIN", "LOB", "GAM_MAIN", "TITLEBAR", "CHAT",
                             "ME_MAIN", "MULTIWAIT1", "LOB_SCN", "LOB_MUL1", "MAPTOOLS"})
        addHardWiredScreen(name);
}

void showRegionBadge(HookCall& c, const Region& region)
{
    std::string tip = region.displayName();
    if (region.status == kRegionHuman)
        tip += std::string(" (") + region.leaderName(theWorld()) + ")";
    setTooltip(&c.widget, 0, tip.c_str());
    if (c.widget.type != 6)
        return;
    const int flag = std::clamp<int>(region.flagnum, 0, kFlagSheets * 40 - 1);
    auto& picture = static_cast<Cobddbitmap&>(c.widget);
    picture.u.picture.bitmapstyles[0] = kFlagCellBitmap;
    picture.textureOverride[0] = gPictures.flags[flag / 40];
    picture.u.picture.currframe = flag % 40;
    picture.obState |= wstate::kRedraw;
}
