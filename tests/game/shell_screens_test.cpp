// The shell's screens with the bundled screen files and no window: which box is current and
// which screens are shown after each step from the start screen through the menu pages to the
// set-up page, and back.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/record_text.h"
#include "display/interaction.h"
#include "display/panel.h"
#include "display/popups.h"
#include "display/widget.h"
#include "game/session_messages.h"
#include "game/session_stop.h"
#include "game/startup.h"
#include "platform/files.h"
#include "screens/game_app.h"
#include "screens/screen_hooks.h"
#include "screens/shell_screens.h"
#include "world/dataload.h"
#include "world/game_outcome.h"
#include "world/localized_texts.h"
#include "world/world.h"

namespace {

bool shown(const char* name)
{
    for (CHap* p = firstPanel(); p != nullptr; p = p->nextPanel) {
        if (p->name() == nullptr || std::string(p->name()) != name || p->root == nullptr)
            continue;
        for (Cobjects* w = p->root; w != nullptr; w = w->parent) {
            if (w->hidden())
                break;
            if (w == gGameApp.currentScreen)
                return true;
        }
    }
    return false;
}

void click(const char* panel, const char* widget)
{
    CHap* p = findScreen(panel);
    ASSERT_NE(p, nullptr) << panel;
    Cobjects* w = findByName(p->root, widget, -1);
    ASSERT_NE(w, nullptr) << widget;
    w->owner->activateWidget(w);
}

class ShellScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = plat::gameFolder();
        plat::setGameFolder(DUNMARK_DATA_DIR);
        installScreenHooks();
        installInteraction(&gGameApp);   // an earlier test may have put in its own
        closeAllPopups();
        buildScreenCache();
    }
    void TearDown() override
    {
        closeAllPopups();
        releaseDesktop();
        gGameApp.currentScreen = nullptr;
        gGameApp.gameType = 0;
        gGameApp.networkActive = 0;
        plat::setGameFolder(previous_);
    }
    std::filesystem::path previous_;
};

TEST_F(ShellScreens, MenuTransitions)
{
    struct Step {
        const char* what;
        std::function<void()> act;
        Cobjects* DesktopBoxes::*box;
        std::vector<const char*> shownScreens;
        std::vector<const char*> goneScreens;
    };
    const Step steps[] = {
        {"start", [] { showStartScreen(); }, &DesktopBoxes::start, {"FRAME", "MNU_MAIN"}, {"LOB_SCN"}},
        {"new game", [] { click("MNU_MAIN", "NEWGAME"); }, &DesktopBoxes::menu, {"FRAME", "LOB_SCN"}, {"MNU_MAIN"}},
        {"back", [] { click("LOB_SCN", "BACK"); }, &DesktopBoxes::start, {"FRAME", "MNU_MAIN"}, {"LOB_SCN"}},
        {"multiplayer", [] { click("MNU_MAIN", "MULTI"); }, &DesktopBoxes::start, {"FRAME", "LOB"}, {"MNU_MAIN"}},
        {"back again", [] { click("LOB", "BACK"); }, &DesktopBoxes::start, {"MNU_MAIN"}, {"LOB"}},
        {"set-up of a single game",
         [] { showMenuScreens(theWorld(), gGameApp, 0); },
         &DesktopBoxes::lobby,
         {"FRAME", "LOB_SCN"},
         {"MNU_MAIN"}},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(gGameApp.currentScreen, desktop().*s.box) << s.what;
        for (const char* name : s.shownScreens)
            EXPECT_TRUE(shown(name)) << s.what << ": " << name;
        for (const char* name : s.goneScreens)
            EXPECT_FALSE(shown(name)) << s.what << ": " << name;
    }
    EXPECT_EQ(gGameApp.mode.load(), kAppMenus);
    EXPECT_EQ(gGameApp.gameType, 0u);
}

TEST_F(ShellScreens, TheGameScreenHasItsBarsAroundTheMapArea)
{
    gGameApp.mode = kAppGameRunning;
    makeCurrentScreen(desktop().game);
    showGameScreen();
    EXPECT_TRUE(shown("GAM_MAIN"));
    EXPECT_TRUE(shown("TITLEBAR"));
    ASSERT_NE(gGameApp.mapAreaWidget, nullptr);
    const plat::Rect title = absoluteRect(findScreen("TITLEBAR")->root);
    const plat::Rect bar = absoluteRect(findScreen("GAM_MAIN")->root);
    const plat::Rect map = absoluteRect(gGameApp.mapAreaWidget);
    EXPECT_EQ(title.top, 0);
    EXPECT_EQ(bar.bottom, desktop().root->obRect[3]);
    EXPECT_EQ(map.top, title.bottom);
    EXPECT_EQ(map.bottom, bar.top);
    clearDesktop();
    EXPECT_EQ(gGameApp.mapAreaWidget, nullptr);
    EXPECT_FALSE(shown("GAM_MAIN"));
    gGameApp.mode = kAppMenus;
}

// The end of a game: each outcome opens its popup; playing on (offered outside network games
// while the local player is still in the game) closes it and the session goes on.
TEST_F(ShellScreens, EachOutcomeOpensItsPopupAndPlayOnContinues)
{
    const struct {
        uintptr_t event;
        uint32_t outcome;
        uint32_t network;
        const char* popup;
        bool playOn;
    } cases[] = {
        {kEventElection, kOutcomeElectionLost, 0, "POP_ELECT", true},
        {kEventLost, kOutcomeElectionLost, 0, "POP_ELECT", true},
        {kEventWon, kOutcomeScoreVictory, 0, "POP_VIC", true},
        {kEventLost, kOutcomeLocalOut, 0, "POP_VIC", false},
        {kEventLost, kOutcomeUnion, 0, "POP_UNI", true},
        {kEventLost, kOutcomeUnion, 1, "POP_VIC", false},   // a network game: no union popup, no playing on
    };
    World& world = theWorld();
    showStartScreen();
    for (const auto& c : cases) {
        closeAllPopups();
        world.state.gameOutcome = c.outcome;
        gGameApp.networkActive = c.network;
        world.networkSession = c.network != 0;
        showEventPopup(world, gGameApp, c.event);
        const std::vector<std::string>& open = openPopups();
        ASSERT_EQ(open.size(), 1u) << c.popup;
        EXPECT_EQ(open[0], c.popup);
        CHap* panel = findScreen(c.popup);
        ASSERT_NE(panel, nullptr);
        panel->refreshContent();
        Cobjects* playOn = findByName(panel->root, "PLAYON", -1);
        ASSERT_NE(playOn, nullptr);
        EXPECT_EQ(!playOn->hidden(), c.playOn) << c.popup << " outcome " << c.outcome;
        if (c.playOn) {
            playOn->owner->activateWidget(playOn);
            EXPECT_TRUE(openPopups().empty()) << c.popup;
            EXPECT_EQ(gGameApp.mode.load(), kAppMenus);   // the session is not stopped by it
        }
    }
    closeAllPopups();
    reapPopupBoxes();
    world.state.gameOutcome = 0;
    world.networkSession = false;
}

// The end of a game waits for its answer: its popup makes itself modal as it opens, so a
// press beside it and Escape leave it shown and no other popup opens over it; a mail that
// opens by itself meanwhile comes after Play on, and not after the popup is closed without it.
TEST_F(ShellScreens, TheEndOfAGameWaitsForItsAnswer)
{
    const struct {
        uintptr_t event;
        uint32_t outcome;
        const char* popup;
    } cases[] = {
        {kEventWon, kOutcomeHeadquartersEnd, "POP_VIC"},
        {kEventLost, kOutcomeElectionLost, "POP_ELECT"},
        {kEventLost, kOutcomeUnion, "POP_UNI"},
    };
    World& world = theWorld();
    showStartScreen();
    CHap* mail = findScreen("EMAIL");
    ASSERT_NE(mail, nullptr);
    auto shownAsPopup = [](CHap* p) { return p->root != nullptr && p->root->parent != nullptr; };
    for (const auto& c : cases) {
        for (const bool playOn : {true, false}) {
            closeAllPopups();
            reapPopupBoxes();
            world.state.gameOutcome = c.outcome;
            gGameApp.networkActive = 0;
            showEventPopup(world, gGameApp, c.event);
            CHap* end = findScreen(c.popup);
            ASSERT_NE(end, nullptr);
            ASSERT_TRUE(shownAsPopup(end)) << c.popup;
            EXPECT_EQ(modalPopup(), end) << c.popup;
            EXPECT_EQ(popupFlags(*end->root->parent), popflag::kModal | popflag::kExclusive) << c.popup;
            EXPECT_EQ(popupFlags(*gGameApp.currentScreen), popflag::kModal | popflag::kExclusive) << c.popup;

            gGameApp.onMouseButton(513, 1, 2, 2);   // beside it, in the window's corner
            gGameApp.onKeyDown(27);
            CHap* scores = openScreenPopup("POP_SCO", kPopupCentred);
            ASSERT_NE(scores, nullptr);
            EXPECT_FALSE(shownAsPopup(scores)) << c.popup;
            EXPECT_TRUE(shownAsPopup(end)) << c.popup;
            EXPECT_EQ(popupCount(*gGameApp.currentScreen), 1) << c.popup;

            gGameApp.newMail = true;
            showEventPopup(world, gGameApp, kEventOpenMail);
            EXPECT_TRUE(shownAsPopup(end)) << c.popup;
            EXPECT_FALSE(shownAsPopup(mail)) << c.popup << ": the mail waits";
            if (playOn) {
                Cobjects* button = findByName(end->root, "PLAYON", -1);
                ASSERT_NE(button, nullptr);
                button->owner->activateWidget(button);
                EXPECT_FALSE(shownAsPopup(end)) << c.popup;
                EXPECT_TRUE(shownAsPopup(mail)) << c.popup << ": the mail comes after Play on";
            } else {
                closeTransientPopups();   // as the end of the game closes it
                EXPECT_FALSE(shownAsPopup(mail)) << c.popup;
            }
            gGameApp.newMail = false;
        }
    }
    closeAllPopups();
    reapPopupBoxes();
    world.state.gameOutcome = 0;
}

// The speed buttons are tipped with the names the game gives its speeds (the names its speed
// announcements and menus use): in the screen file, and as the title bar is filled.
TEST_F(ShellScreens, TheSpeedButtonsAreTippedWithTheSpeedsNames)
{
    CHap* bar = findScreen("TITLEBAR");
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(openDataFile(".INI", "Variables", true, nullptr, kSecLocalize), S_OK);
    auto tips = [bar] {
        std::vector<std::string> out;
        for (int level = 1; level <= 6; ++level) {
            const Cobjects* w = findByName(bar->root, ("SPEED" + std::to_string(level)).c_str(), -1);
            const char* tip = w != nullptr ? recordText(w->toolTip) : nullptr;
            out.push_back(tip != nullptr ? tip : "");
        }
        return out;
    };
    std::vector<std::string> names;
    for (int level = 1; level <= 6; ++level)
        names.push_back(LOCALIZED(gamespeed, level));
    EXPECT_EQ(names, (std::vector<std::string>{"Slowest", "Slow", "Normal", "Fast", "Faster", "Fastest"}));
    EXPECT_EQ(tips(), names);
    Cobjects* strip = findByName(bar->root, "SPEEDS", -1);
    ASSERT_NE(strip, nullptr);
    for (Cobjects* b = strip->firstChild; b != nullptr; b = b->next)
        setTooltip(b, 0, "?");
    bar->fillWidget(strip);
    EXPECT_EQ(tips(), names);
}

} // namespace
