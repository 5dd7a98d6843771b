// The lists of the menus and the lobby with the bundled screens on the bundled world, without a
// window: each list's lit row is the item chosen, whoever chose it (the person in the list, or
// the code beside it: a scenario or saved game picked gives the region it leads, a typed name
// names a file), so that the row shown is the row taken.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "display/panel.h"
#include "display/popups.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "game/player_sets.h"
#include "game/session.h"
#include "game/session_stop.h"
#include "net/net_stage.h"
#include "platform/files.h"
#include "platform/floatmode.h"
#include "platform/messages.h"
#include "screens/game_app.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "tests/temp_path.h"
#include "world/game_options.h"
#include "world/game_setup.h"
#include "world/player_slots.h"
#include "world/settings.h"
#include "world/world.h"

namespace {

class LobbyLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::setGameFolder(DUNMARK_DATA_DIR);
        plat::forceFloatMode();
        saves_ = makeTempFolder("dunmark-lobby-lists");
        loadRegistrySettings(nullptr, gRegistrySettings, gNetworkSettings);
        gRegistrySettings.sysSleepTurnprocDef = 0;
        gRegistrySettings.saveGamePath = saves_.string() + "/";
        installScreenHooks();
        gGameOptions.setDefaults();
        World& world = theWorld();
        std::memset(&world.sessionOptions, 0, sizeof world.sessionOptions);
        initSessionOptions(world.sessionOptions);
        gGameApp.mode = kAppMenus;
        gGameApp.gameType = 0;
        gGameApp.networkMode = kNetworkNone;
        screenState().selection.selectedRegion = 0;
    }
    void TearDown() override
    {
        World& world = theWorld();
        world.networkSession = world.networkSessionValue = false;
        gGameApp.networkActive = 0;
        gNetStage.isHost = false;
        for (PlayerSlot& row : world.playerSlots)
            row = PlayerSlot{};
        closeAllPopups();
        stopSession(world, gGameApp);
        releaseWorldTables(world);
        plat::clearMessages();
        std::error_code ec;
        std::filesystem::remove_all(saves_, ec);
    }
    static Coblistbox& list(const char* panel, const char* name)
    {
        CHap* p = findScreen(panel);
        Cobjects* w = p != nullptr ? findByName(p->root, name, -1) : nullptr;
        EXPECT_NE(w, nullptr) << panel << "/" << name;
        return *static_cast<Coblistbox*>(w);
    }
    static void refresh(const char* panel) { findScreen(panel)->refreshContent(); }
    // A press on a row, as the list takes it (its owner hears of a change of row only).
    static void press(Coblistbox& l, Cobjects* row)
    {
        ASSERT_NE(row, nullptr);
        l.selectRow(row, true, false);
        l.owner->activateWidget(&l);
    }
    static Cobjects* rowReading(Coblistbox& l, const std::string& text)
    {
        for (Cobjects* r = l.rows->firstChild; r != nullptr; r = r->next) {
            const char* t = textOf(static_cast<Cobstring*>(r));
            if (t != nullptr && std::string(t).find(text) != std::string::npos)
                return r;
        }
        return nullptr;
    }
    static Cobjects* rowOf(Coblistbox& l, int32_t id)
    {
        for (Cobjects* r = l.rows->firstChild; r != nullptr; r = r->next)
            if (r->obUdef == id)
                return r;
        return nullptr;
    }
    // The bundled tutorial game as a saved network game of that name, where the lobby lists it
    // and where its loader reads it.
    void putSave(const std::string& name, bool readable)
    {
        const auto bytes = plat::readFile(std::string(DUNMARK_DATA_DIR) + "/CacheQV/Gaiaworld.SAV");
        ASSERT_TRUE(bytes.has_value());
        for (const std::filesystem::path& folder : {saves_, saves_ / "Multiplayer"}) {
            std::filesystem::create_directories(folder);
            std::ofstream out(folder / (name + ".SAV"), std::ios::binary);
            // An unreadable one: its first bytes only.
            out.write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(readable ? bytes->size() : 100));
            ASSERT_TRUE(bool(out));
        }
    }
    std::filesystem::path saves_;
};

// The new-game page: the region picked, then another scenario, which gives the region it
// starts the player on: the region list lights that one, the one the game starts with.
TEST_F(LobbyLists, TheNewGamesRegionListLightsTheRegionTheScenarioGives)
{
    World& world = theWorld();
    refresh("LOB_SCN");
    Coblistbox& scenarios = list("LOB_SCN", "SCENLIST");
    Coblistbox& regions = list("LOB_SCN", "REGIONLIST");
    ASSERT_NE(scenarios.selected, nullptr);
    ASSERT_NE(regions.selected, nullptr);
    EXPECT_EQ(regions.getValue(), screenState().selection.selectedRegion);
    EXPECT_EQ(regions.getValue(), int32_t(world.state.localRegion));

    // The last region by name, picked.
    const int32_t picked = regions.rows->lastChild->obUdef;
    press(regions, regions.rows->lastChild);
    refresh("LOB_SCN");
    EXPECT_EQ(regions.getValue(), picked);
    EXPECT_EQ(int32_t(world.state.localRegion), picked);

    // The map editor's world, which starts the player on another region.
    press(scenarios, rowReading(scenarios, "Gaiaworld"));
    refresh("LOB_SCN");
    const int32_t given = int32_t(world.state.localRegion);
    EXPECT_NE(given, picked);
    EXPECT_EQ(regions.getValue(), given);
    EXPECT_EQ(screenState().selection.selectedRegion, given);
    // A press on the lit row changes nothing: it is the region chosen already.
    press(regions, regions.selected);
    EXPECT_EQ(int32_t(world.state.localRegion), given);
}

// The network lobby's host picks a region, then a saved game to go on with: the region list
// lights the region the host led in that game, "Lead this region" takes the lit region, a
// press on another row takes that one. A saved game that does not read leaves the lobby on the
// game it had, its row unlit and pressable again.
TEST_F(LobbyLists, TheLobbysRegionListLightsTheRegionTheSavedGameGives)
{
    World& world = theWorld();
    putSave("MPSAVE-Evening-1-QV", true);
    putSave("MPSAVE-Broken-2-QV", false);
    world.networkSession = world.networkSessionValue = true;   // a world read keeps it
    gGameApp.networkActive = 1;
    gGameApp.gameType = 2;
    gNetStage.isHost = true;
    PlayerSlot& host = world.playerSlots[1];
    host.state = kSlotPerson;
    std::strncpy(host.name, "Hosty", sizeof host.name - 1);

    refresh("LOB_MUL1");
    Coblistbox& regions = list("LOB_MUL1", "REGIONLIST");
    Coblistbox& saves = list("LOB_MUL1", "SAVELIST");
    Coblistbox& scenarios = list("LOB_MUL1", "SCENLIST");
    ASSERT_NE(scenarios.selected, nullptr);   // the scenario, until a saved game is picked
    EXPECT_EQ(saves.selected, nullptr);
    press(regions, regions.rows->lastChild);
    const int32_t picked = regions.getValue();
    refresh("LOB_MUL1");
    EXPECT_EQ(regions.getValue(), picked);

    press(saves, rowReading(saves, "Evening"));
    ASSERT_TRUE(world.sessionOptions.flags & kSessionApplied);
    const int32_t led = screenState().selection.selectedRegion;
    ASSERT_NE(led, picked);
    refresh("LOB_MUL1");
    EXPECT_EQ(regions.getValue(), led);
    EXPECT_EQ(scenarios.selected, nullptr);
    EXPECT_EQ(saves.selected, rowReading(saves, "Evening"));

    Cobjects* take = findByName(findScreen("LOB_MUL1")->root, "TAKE", -1);
    ASSERT_NE(take, nullptr);
    EXPECT_FALSE(take->obState & wstate::kMarker);
    take->owner->activateWidget(take);
    EXPECT_EQ(world.playerSlots[1].region, led);

    press(regions, rowOf(regions, picked));
    EXPECT_EQ(screenState().selection.selectedRegion, picked);
    refresh("LOB_MUL1");
    EXPECT_EQ(regions.getValue(), picked);
    EXPECT_FALSE(take->obState & wstate::kMarker);

    // The broken one: refused, the lobby still goes on with the first.
    press(saves, rowReading(saves, "Broken"));
    EXPECT_STREQ(world.sessionOptions.name, "MPSAVE-Evening-1-QV");
    EXPECT_TRUE(world.sessionOptions.flags & kSessionApplied);
    refresh("LOB_MUL1");
    EXPECT_EQ(saves.selected, rowReading(saves, "Evening"));
    EXPECT_EQ(regions.getValue(), picked);

    // The scenario again: no saved game is lit, the scenario is.
    press(scenarios, scenarios.rows->firstChild);
    refresh("LOB_MUL1");
    EXPECT_EQ(saves.selected, nullptr);
    EXPECT_EQ(scenarios.selected, scenarios.rows->firstChild);
    EXPECT_EQ(regions.getValue(), screenState().selection.selectedRegion);
}

// File lists light the file of the name chosen: the load page keeps the picked game by its
// name when a file comes before it; the save page's list lights the game the typed name saves
// over; the player settings' chooser the settings its name names (none for a new name).
TEST_F(LobbyLists, FileListsLightTheFileOfTheNameChosen)
{
    putSave("Beta-QV", true);
    putSave("Delta-QV", true);
    CHap* page = findScreen("LOB_SAV");
    ASSERT_NE(page, nullptr);
    refresh("LOB_SAV");
    Coblistbox& loads = list("LOB_SAV", "SAVELIST");
    press(loads, rowReading(loads, "Delta"));
    putSave("Alpha-QV", true);
    refresh("LOB_SAV");
    ASSERT_NE(loads.selected, nullptr);
    EXPECT_EQ(loads.selected, rowReading(loads, "Delta"));

    refresh("ESC_B2");
    Coblistbox& over = list("ESC_B2", "SAVEOVER");
    Cobjects* edit = findByName(findScreen("ESC_B2")->root, "SAVENAME", -1);
    ASSERT_NE(edit, nullptr);
    for (const char* typed : {"Beta", "Gamma", "Delta-QV"}) {
        static_cast<Cobstring*>(edit)->setText(typed, false);
        edit->owner->onWidgetChanged(edit);
        refresh("ESC_B2");
        const std::string name = typed;
        Cobjects* named = name == "Gamma" ? nullptr : rowReading(over, name.substr(0, 4));
        EXPECT_EQ(over.selected, named) << typed;
    }
    press(over, rowReading(over, "Beta"));
    refresh("ESC_B2");
    EXPECT_EQ(over.selected, rowReading(over, "Beta"));
    EXPECT_STREQ(theWorld().sessionOptions.name, "Beta-QV");

    ASSERT_EQ(savePlayerSet(gGameOptions, "Evening"), S_OK);
    openPlayerSetDialog("Load Player Settings", 0, playerSetName(), 12);
    Coblistbox& sets = list("GAMEFILE", "GF_LIST");
    Cobjects* name = findByName(findScreen("GAMEFILE")->root, "GF_NAME", -1);
    ASSERT_NE(name, nullptr);
    for (const char* typed : {"Evening", "Morning"}) {
        static_cast<Cobstring*>(name)->setText(typed, false);
        name->owner->onWidgetChanged(name);
        refresh("GAMEFILE");
        EXPECT_EQ(sets.selected, std::string(typed) == "Evening" ? rowReading(sets, "Evening") : nullptr) << typed;
    }
    std::error_code ec;
    std::filesystem::remove(playerSetFolder() + "Evening.INI", ec);
}

// The lobby's own name field (the host's You page): the name it shows on opening, and a name
// typed into it, keep their letters beyond ASCII; control characters go; a long name is cut
// between letters to the 15 bytes a player's slot holds.
TEST_F(LobbyLists, TheNameFieldKeepsTheLettersOfTheNameItShowsAndIsTyped)
{
    gNetworkSettings.playerName = "J\xc3\xbcrgen";
    refresh("LOB_MUL1B3");
    Cobjects* field = findByName(findScreen("LOB_MUL1B3")->root, "MYNAME", -1);
    ASSERT_NE(field, nullptr);
    field->owner->onWidgetChanged(field);
    EXPECT_EQ(gNetworkSettings.playerName, "J\xc3\xbcrgen") << "on opening";
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {
        {"Zo\xc3\xab", "Zo\xc3\xab"},
        {"caf\xc3\xa9 \xc3\xbc" "ber Stra\xc3\x9f" "e \xc3\x96l", "caf\xc3\xa9 \xc3\xbc" "ber Str"},
        {"An\tna\x7f", "Anna"},
        {"\x1b", "Anna"},   // nothing left: the name stays
    };
    for (const auto& c : cases) {
        static_cast<Cobstring*>(field)->setText(c.typed, false);
        field->owner->onWidgetChanged(field);
        EXPECT_EQ(gNetworkSettings.playerName, c.kept) << c.typed;
    }
}

} // namespace
