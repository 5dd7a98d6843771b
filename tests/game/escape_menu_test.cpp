// The game menu's save and load pages with the bundled screens on the bundled world, without
// a window: a name typed and saved, the game changed, the saved game picked from the list and
// loaded gives back the world as it was saved; names that cannot be saved are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "display/panel.h"
#include "display/popups.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "game/escape_hooks.h"
#include "game/headless_game.h"
#include "game/session.h"
#include "game/session_stop.h"
#include "platform/files.h"
#include "platform/floatmode.h"
#include "platform/messages.h"
#include "screens/game_app.h"
#include "screens/screen_hooks.h"
#include "tests/temp_path.h"
#include "world/game_options.h"
#include "world/region.h"
#include "world/settings.h"
#include "world/state_hash.h"
#include "world/world.h"

namespace {

Cobjects& widget(const char* panel, const char* name)
{
    CHap* p = findScreen(panel);
    EXPECT_NE(p, nullptr) << panel;
    Cobjects* w = p != nullptr ? findByName(p->root, name, -1) : nullptr;
    EXPECT_NE(w, nullptr) << panel << "/" << name;
    return *w;
}

class EscapeMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::setGameFolder(DUNMARK_DATA_DIR);
        plat::forceFloatMode();
        saves_ = makeTempFolder("dunmark-escape");
        loadRegistrySettings(nullptr, gRegistrySettings, gNetworkSettings);
        gRegistrySettings.sysSleepTurnprocDef = 0;
        gRegistrySettings.saveGamePath = saves_.string() + "/";
        installScreenHooks();
    }
    void TearDown() override
    {
        closeAllPopups();
        stopSession(theWorld(), gGameApp);
        releaseWorldTables(theWorld());
        plat::clearMessages();
        std::error_code ec;
        std::filesystem::remove_all(saves_, ec);
    }
    void startBundledGame()
    {
        World& world = theWorld();
        gGameOptions.setDefaults();
        gGameApp.gameType = 0;
        gGameApp.scenarioSource = 0;
        gGameApp.networkMode = kNetworkNone;
        std::memset(&world.sessionOptions, 0, sizeof world.sessionOptions);
        initSessionOptions(world.sessionOptions);
        std::strncpy(world.sessionOptions.name, HeadlessOptions{}.scenario.c_str(), sizeof world.sessionOptions.name - 1);
        ASSERT_EQ(loadAndStartGame(world, "CacheQV\\"), S_OK);
        ASSERT_EQ(gGameApp.mode.load(), kAppGameRunning);
    }
    void typeSaveName(const char* name)
    {
        Cobjects& edit = widget("ESC_B2", "SAVENAME");
        static_cast<Cobstring&>(edit).setText(name, false);
        edit.owner->onWidgetChanged(&edit);
    }
    std::filesystem::path saves_;
};

TEST_F(EscapeMenu, SavedFromTheMenuAndLoadedFromTheListGivesBackTheSameWorld)
{
    startBundledGame();
    World& world = theWorld();
    typeSaveName("before the war");
    Cobjects& save = widget("ESC_B2", "SAVE");
    save.owner->activateWidget(&save);
    ASSERT_TRUE(std::filesystem::exists(saves_ / "before the war-QV.SAV"));
    const uint64_t saved = worldStateHash(world);

    // The game goes on and changes before the saved one is loaded back.
    {
        const plat::Lock lock(world.worldLock);
        world.region(int(world.state.localRegion))->treasury += 1000.0f;
        world.state.minuteCounter += 60;
    }
    ASSERT_NE(worldStateHash(world), saved);

    CHap* page = findScreen("ESC_B3");
    ASSERT_NE(page, nullptr);
    page->refreshContent();
    auto& list = static_cast<Coblistbox&>(widget("ESC_B3", "SAVELIST"));
    ASSERT_NE(list.selected, nullptr);   // the game just saved is picked
    Cobjects& load = widget("ESC_B3", "LOAD");
    load.owner->activateWidget(&load);
    ASSERT_EQ(gGameApp.mode.load(), kAppGameRunning);
    EXPECT_EQ(worldStateHash(world), saved);
}

// "Load this name" loads what the Save beside it wrote from the same typed name (its file
// takes "-QV"): the game as it was saved. A file of the name as typed, where there is one,
// is the one it loads.
TEST_F(EscapeMenu, LoadThisNameLoadsWhatSaveWroteFromTheSameName)
{
    startBundledGame();
    World& world = theWorld();
    const auto press = [](const char* name) {
        Cobjects& button = widget("ESC_B2", name);
        button.owner->activateWidget(&button);
    };
    const auto goOn = [&world] {
        const plat::Lock lock(world.worldLock);
        world.region(int(world.state.localRegion))->treasury += 1000.0f;
        world.state.minuteCounter += 60;
    };
    typeSaveName("Sixteen Realms");
    press("SAVEHERE");
    ASSERT_TRUE(std::filesystem::exists(saves_ / "Sixteen Realms-QV.SAV"));
    const uint64_t saved = worldStateHash(world);
    goOn();
    ASSERT_NE(worldStateHash(world), saved);
    press("LOADNAMED");
    ASSERT_EQ(gGameApp.mode.load(), kAppGameRunning);
    EXPECT_EQ(worldStateHash(world), saved);

    // "Spring" saved as Spring-QV; the first game copied in as Spring.SAV, which goes first.
    goOn();
    typeSaveName("Spring");
    press("SAVEHERE");
    ASSERT_TRUE(std::filesystem::exists(saves_ / "Spring-QV.SAV"));
    std::filesystem::copy_file(saves_ / "Sixteen Realms-QV.SAV", saves_ / "Spring.SAV");
    goOn();
    typeSaveName("Spring");
    press("LOADNAMED");
    ASSERT_EQ(gGameApp.mode.load(), kAppGameRunning);
    EXPECT_EQ(worldStateHash(world), saved);
}

// The menu's Players button opens the players' popup over the game, its slots filled (the
// session's own slot first).
TEST_F(EscapeMenu, ThePlayersButtonOpensThePlayersPopup)
{
    startBundledGame();
    openScreenPopup("POP_ESC", kPopupCentred);
    CHap* menu = findScreen("POP_ESC");
    ASSERT_NE(menu, nullptr);
    menu->refreshContent();
    Cobjects& players = widget("POP_ESC", "ESC_PLAYERS");
    players.owner->activateWidget(&players);
    CHap* page = findScreen("POP_PLAYERS");
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->root, nullptr);
    const std::vector<std::string>& open = openPopups();
    EXPECT_NE(std::find(open.begin(), open.end(), "POP_PLAYERS"), open.end());
    page->refreshContent();
    EXPECT_STRNE(textOf(static_cast<Cobstring*>(&widget("POP_PLAYERS", "RECORD0"))), "");
}

TEST_F(EscapeMenu, NamesThatCannotBeSavedAreRefused)
{
    struct Case {
        std::string name;
        bool usable;
    };
    const Case cases[] = {
        {"spring campaign", true}, {std::string(96, 'a'), true}, {std::string(97, 'a'), false},
        {"../outside", false},     {"a/b", false},               {"a\\b", false},
        {"bell\x07", false},       {"..", false},                {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(saveNameProblem(c.name).empty(), c.usable) << c.name;

    startBundledGame();
    typeSaveName("../outside");
    Cobjects& save = widget("ESC_B2", "SAVE");
    save.owner->activateWidget(&save);
    for (const auto& entry : std::filesystem::directory_iterator(saves_))
        EXPECT_NE(entry.path().extension(), ".SAV") << entry.path();
    EXPECT_FALSE(std::filesystem::exists(saves_.parent_path() / "outside-QV.SAV"));
}

// The console line on the menu's first page runs a code and empties itself; during a network
// session it only empties itself.
TEST_F(EscapeMenu, TheConsoleLineRunsCodesOutsideNetworkGames)
{
    startBundledGame();
    World& world = theWorld();
    Region* local = world.region(int(world.state.localRegion));
    ASSERT_NE(local, nullptr);
    auto& edit = static_cast<Cobstring&>(widget("ESC_B1", "CONSOLE"));
    auto enter = [&edit](const char* line) {
        edit.setText(line, false);
        edit.owner->activateWidget(&edit);
    };
    const float before = local->treasury;
    enter("nrorw yzkafvoxogm");
    enter("ibqmq zhwzyma");
    EXPECT_GT(local->treasury, before + 1e9f);
    EXPECT_STREQ(textOf(&edit), "");

    world.networkSession = true;
    const float now = local->treasury;
    enter("ibqmq zhwzyma");
    EXPECT_EQ(local->treasury, now);
    EXPECT_STREQ(textOf(&edit), "");
    world.networkSession = false;
}

} // namespace
