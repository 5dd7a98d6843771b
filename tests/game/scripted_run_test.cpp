// The scripted run: its step parser on good and bad lines, and the real program driven by
// tests/scripts/new_game.script on the offscreen driver in a copy of the game folder (menu,
// set-up, the game screen, two game days, back to the menu), with a few sampled pixels of its
// screenshot.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/record_text.h"
#include "game/headless_game.h"
#include "game/script_runner.h"
#include "game/session_stop.h"
#include "military/unit_types.h"
#include "net/net_stage.h"
#include "platform/floatmode.h"
#include "world/settings.h"
#include "world/unit_record.h"
#include "military/facilities.h"
#include "platform/files.h"
#include "platform/images.h"
#include "platform/peer_transport.h"
#include "tests/child_runs.h"
#include "tests/host_answers.h"
#include "tests/temp_path.h"
#include "world/map_file.h"
#include "world/saved_game.h"
#include "world/world.h"

namespace {

TEST(ScriptParser, ReadsStepsAndSkipsCommentsAndBlankLines)
{
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(parseScript("# a comment\n\nwait-screen MNU_MAIN 5\r\n  click MNU_MAIN/NEWGAME\n"
                            "type hello world\nexpect-text TITLEBAR/DATE Mar 3\nclick-hex -1 7\n"
                            "choose LOB_SCN/SCENLIST Sixteen Realms\nrclick-unit 3 -1\nclick RES2/TECHLIST 3\n"
                            "wait-text GAM_P3_MAIL/MAIL Offer refused\nexpect-exact STA3/LEADER AI - Ada Vell\nquit\n",
                            steps, error))
        << error;
    ASSERT_EQ(steps.size(), 11u);
    EXPECT_EQ(steps[0].line, 3);
    EXPECT_EQ(steps[0].args, (std::vector<std::string>{"MNU_MAIN", "5"}));
    EXPECT_EQ(steps[1].verb, "click");
    EXPECT_EQ(steps[2].args, (std::vector<std::string>{"hello world"}));
    EXPECT_EQ(steps[3].args, (std::vector<std::string>{"TITLEBAR/DATE", "Mar 3"}));
    EXPECT_EQ(steps[4].args, (std::vector<std::string>{"-1", "7"}));
    EXPECT_EQ(steps[5].args, (std::vector<std::string>{"LOB_SCN/SCENLIST", "Sixteen Realms"}));
    EXPECT_EQ(steps[6].args, (std::vector<std::string>{"3", "-1"}));
    EXPECT_EQ(steps[7].args, (std::vector<std::string>{"RES2/TECHLIST", "3"}));
    EXPECT_EQ(steps[8].args, (std::vector<std::string>{"GAM_P3_MAIL/MAIL", "Offer refused"}));
    EXPECT_EQ(steps[9].args, (std::vector<std::string>{"STA3/LEADER", "AI - Ada Vell"}));
}

TEST(ScriptParser, RefusesBadLinesNamingTheLine)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"jump MNU_MAIN\n", "line 1: unknown step \"jump\""},
        {"quit\nclick\n", "line 2: click takes 1 or 2 argument(s)"},
        {"click A/LIST first\n", "line 1: \"first\" is not a number"},
        {"frames many\n", "line 1: \"many\" is not a number"},
        {"wait-screen A B C\n", "line 1: wait-screen takes 1 or 2 argument(s)"},
        {"wait-screen A soon\n", "line 1: \"soon\" is not a number"},
        {"days -2\n", "line 1: \"-2\" is not a number"},
        {"expect-text\n", "line 1: expect-text needs PANEL/WIDGET and a text"},
        {"wait-text A/LIST\n", "line 1: wait-text needs PANEL/WIDGET and a text"},
        {"expect-exact A/LIST\n", "line 1: expect-exact needs PANEL/WIDGET and a text"},
        {"wait-status\n", "line 1: wait-status needs a text"},
        {"rclick-unit 3\n", "line 1: rclick-unit takes 2 argument(s)"},
        {"click-unit 3\n", "line 1: click-unit takes 0 or 2 argument(s)"},
        {"click-unit 3 east\n", "line 1: \"east\" is not a number"},
        {"map-zoom 0\n", "line 1: \"0\" is not a zoom"},
        {"map-zoom 1.2.3\n", "line 1: \"1.2.3\" is not a zoom"},
        {"map-centre 4\n", "line 1: map-centre takes 2 argument(s)"},
        {"map-centre 4 x\n", "line 1: \"x\" is not a number"},
        {"print-region treasury\n", "line 1: \"treasury\" is not a region setting"},
        {"drag 4\n", "line 1: drag takes 2 argument(s)"},
        {"drag 4 down\n", "line 1: \"down\" is not a number"},
        {"release now\n", "line 1: release takes 0 argument(s)"},
        {"expect-state A/B shown soon\n", "line 1: \"soon\" is not a number"},
        {"expect-state A/B lit\n", "line 1: \"lit\" is none of hidden, shown, disabled, enabled, on, off"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptStep> steps;
        std::string error;
        EXPECT_FALSE(parseScript(c.text, steps, error)) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
    }
}

// What a run printed, a line each, without the program's own "dunmark:" notes.
std::vector<std::string> printedLines(const std::string& output)
{
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = output.find('\n', at)) != std::string::npos; at = end + 1)
        if (output.compare(at, 8, "dunmark:") != 0)
            lines.push_back(output.substr(at, end - at));
    return lines;
}

// The program in a copy of the game folder (a run writes its options file there), with its
// settings under the copy too.
class ScriptedRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = makeTempFolder("dunmark-scripted");
        ASSERT_FALSE(root_.empty());
        std::error_code ec;
        std::filesystem::copy(DUNMARK_DATA_DIR, root_ / "data", std::filesystem::copy_options::recursive, ec);
        ASSERT_FALSE(ec) << ec.message();
        // The person's options hold the tip of the day back, so that a script meets the game
        // screen with no popup over it (a script that wants the tip removes this file).
        const std::filesystem::path options = personalOptions();
        std::filesystem::create_directories(options.parent_path(), ec);
        std::ofstream(options, std::ios::binary) << "&&OPTIONS\t0, \r\nbnotipshow:\t0, \r\n";
    }
    std::filesystem::path personalOptions() const { return root_ / "config" / "Ravelstone" / "Dunmark QV" / "Options.INI"; }
    // The saved network games of a copy whose home is `who` under the test's folder.
    std::filesystem::path networkSaves(const char* who) const
    {
        return root_ / who / "share" / "Ravelstone" / "Dunmark QV" / "Savegame" / "Multiplayer";
    }
    // A screenshot a script took, decoded (false, with why, when it cannot be read).
    ::testing::AssertionResult shotImage(const std::string& name, plat::Image& im) const
    {
        const auto bytes = plat::readFile(shot(name).string());
        if (!bytes.has_value()) return ::testing::AssertionFailure() << name << " was not written";
        std::string error;
        if (!plat::decodePng(bytes->data(), bytes->size(), im, error))
            return ::testing::AssertionFailure() << name << ": " << error;
        return ::testing::AssertionSuccess();
    }
    // A screenshot a script took under a relative name: in the person's data folder.
    std::filesystem::path shot(const std::string& name) const
    {
        return root_ / "share" / "Ravelstone" / "Dunmark QV" / "Screenshots" / name;
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    int run(const std::string& script, std::string& output, const std::string& args = "")
    {
        const std::filesystem::path out = root_ / "out.txt";
        std::vector<std::string> argv{DUNMARK_BINARY_DIR "/dunmark"};
        for (const std::string& word : child_runs::words(args)) argv.push_back(word);
        argv.insert(argv.end(), {"--script", script});
        const int status = child_runs::run(argv, out.string(), (root_ / "data").string(),
                                           {"ASAN_OPTIONS=detect_leaks=0", "SDL_VIDEODRIVER=offscreen",
                                            "SDL_AUDIODRIVER=dummy", "XDG_CONFIG_HOME=" + (root_ / "config").string(),
                                            "XDG_DATA_HOME=" + (root_ / "share").string()});
        output = child_runs::readText(out.string());
        return status;
    }
    std::filesystem::path root_;
};

// The map editor opens on its scenario's map; three hexes painted with Mountains are saved
// into the copy's map file with its forces file; a right click on the ocean picks its
// terrain for the brush.
TEST_F(ScriptedRun, TheEditorPaintsHexesAndSavesTheMap)
{
    const std::filesystem::path map = root_ / "data" / "MAPS" / "SixteenRealms.MAPX";
    const auto before = plat::readFile(map.string());
    ASSERT_TRUE(before.has_value());
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/map_editor.script", output, "-mapedit"), 0) << output;
    EXPECT_NE(output.find("  60,   41\nMountains\nDeep Ocean"), std::string::npos) << output;
    const auto after = plat::readFile(map.string());
    ASSERT_TRUE(after.has_value());
    EXPECT_NE(*after, *before);
    const std::filesystem::path previous = plat::gameFolder();
    plat::setGameFolder(root_ / "data");
    World saved;
    ASSERT_EQ(loadMap(saved, "SixteenRealms"), S_OK);
    plat::setGameFolder(previous);
    for (const auto& [x, y] : {std::pair{60, 40}, {61, 40}, {60, 41}})
        EXPECT_EQ(saved.hexAt(x, y)->terrainType(), 7) << x << "," << y;   // Mountains
    EXPECT_TRUE(std::filesystem::exists(root_ / "data" / "MAPS" / "SixteenRealms.OOF"));
    EXPECT_TRUE(std::filesystem::exists(shot("editor_painted.png")));
    // The bundled map was not touched.
    EXPECT_EQ(plat::readFile(DUNMARK_DATA_DIR "/MAPS/SixteenRealms.MAPX"), before);
}

// The hex box takes what is typed into it through the editor's own frames: the layer and the
// owner typed and confirmed with Return are on the hex (and in the saved map), a home region
// no region has is refused, and the hexes only clicked keep what they had.
TEST_F(ScriptedRun, TheEditorsHexBoxTakesTypedValues)
{
    World bundled;
    const std::filesystem::path previous = plat::gameFolder();
    plat::setGameFolder(DUNMARK_DATA_DIR);
    ASSERT_EQ(loadMap(bundled, "SixteenRealms"), S_OK);
    plat::setGameFolder(previous);
    const Hex& before = *bundled.hexAt(6, 15);
    ASSERT_NE(before.owner, 3);
    ASSERT_NE(before.unitBits, 7);
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/editor_hex_box.script", output, "-mapedit"), 0) << output;
    const std::string home = std::to_string(before.secondRegion);
    EXPECT_EQ(printedLines(output),
              (std::vector<std::string>{std::to_string(before.owner), home, std::to_string(before.unitBits), "7",
                                        "3", "3", home, "7"}))
        << output;
    World saved;
    plat::setGameFolder(root_ / "data");
    ASSERT_EQ(loadMap(saved, "SixteenRealms"), S_OK);
    plat::setGameFolder(previous);
    const Hex& typed = *saved.hexAt(6, 15);
    EXPECT_EQ(typed.owner, 3);
    EXPECT_EQ(typed.unitBits, 7);
    EXPECT_EQ(typed.secondRegion, before.secondRegion);
    const Hex& clicked = *saved.hexAt(7, 15);
    const Hex& clickedBefore = *bundled.hexAt(7, 15);
    EXPECT_EQ(clicked.owner, clickedBefore.owner);
    EXPECT_EQ(clicked.secondRegion, clickedBefore.secondRegion);
    EXPECT_EQ(clicked.unitBits, clickedBefore.unitBits);
}

// A railway laid from the editor's units page with two presses stands, finished, on the
// hexes from the first press to the second in the saved map (and on none of them before).
TEST_F(ScriptedRun, TheEditorLaysARailwayWithTwoPresses)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/editor_links.script", output, "-mapedit"), 0) << output;
    const std::filesystem::path previous = plat::gameFolder();
    World saved, bundled;
    plat::setGameFolder(root_ / "data");
    ASSERT_EQ(loadMap(saved, "SixteenRealms"), S_OK);
    plat::setGameFolder(DUNMARK_DATA_DIR);
    ASSERT_EQ(loadMap(bundled, "SixteenRealms"), S_OK);
    plat::setGameFolder(previous);
    auto railway = [](const Hex& hex) {
        for (int s = 0; s < 2; ++s)
            if ((improvementNibble(hex, s, true) & 3) != 0 && (hex.featureDetail[s] & 0x40) != 0)
                return true;
        return false;
    };
    for (const auto& [x, y] : {std::pair{1, 12}, {3, 13}, {5, 14}}) {
        EXPECT_TRUE(railway(*saved.hexAt(x, y))) << x << "," << y;
        EXPECT_FALSE(railway(*bundled.hexAt(x, y))) << x << "," << y;
    }
    EXPECT_TRUE(std::filesystem::exists(shot("editor_link_laid.png")));
}

// A map file as it stands (no hexes when it does not read).
DecodedMap readMapFile(const std::filesystem::path& file)
{
    const auto bytes = plat::readFile(file.string());
    DecodedMap map;
    if (!bytes.has_value() || decodeMapImage("test", bytes->data(), bytes->size(), map) != S_OK) return {};
    return map;
}

// A day of a new game of a copy of "Sixteen Realms" that takes the map's forces file (as the
// README tells a modder) in the game folder `data`: the Arms Works standing on hex (200, 112),
// the index of that hex's owner and the index of the region whose number is given (-1: none).
struct EditedRealms {
    bool ok = false;
    std::string error;
    int armsWorks = 0;
    int hexOwner = -1;
    int regionIndex = -1;
};
EditedRealms playEditedRealms(const std::filesystem::path& data, int regionNumber)
{
    EditedRealms played;
    {
        std::ifstream in(data / "SCENARIOQV" / "Sixteen Realms.Scenario", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const size_t end = text.rfind("&&END");
        if (end == std::string::npos) {
            played.error = "the scenario has no &&END";
            return played;
        }
        text.insert(end, "#include SixteenRealms.OOF MAPS\\ 0\r\n");
        std::ofstream(data / "SCENARIOQV" / "Edited Realms.Scenario", std::ios::binary) << text;
    }
    const std::filesystem::path previous = plat::gameFolder();
    plat::setGameFolder(data);
    plat::forceFloatMode();
    loadRegistrySettings(nullptr, gRegistrySettings, gNetworkSettings);
    gRegistrySettings.sysSleepTurnprocDef = 0;
    HeadlessOptions game;
    game.scenario = "Edited Realms";
    game.days = 1;
    const HeadlessResult result = runHeadlessGame(game);
    played.ok = result.ok;
    played.error = result.error;
    World& world = theWorld();
    for (const CLListItem* item = world.units.first; item != nullptr && result.ok; item = item->next) {
        const auto* unit = static_cast<const CUnitList*>(item);
        const UnitType* type = unitTypeById(world, unit->unitType);
        const char* name = type != nullptr ? recordText(type->name) : nullptr;
        if (unit->position == packHex(200, 112) && !(unit->stateFlags & kUnitRemoved) && name != nullptr &&
            std::string(name) == "Arms Works")
            ++played.armsWorks;
    }
    if (const Hex* hex = result.ok ? world.hexAt(200, 112) : nullptr) played.hexOwner = hex->owner;
    if (const Region* region = result.ok ? world.findRegionById(regionNumber) : nullptr) played.regionIndex = region->index;
    releaseWorldTables(world);
    plat::setGameFolder(previous);
    return played;
}

// A facility placed in the map editor and saved with the map is in a game of a scenario that
// includes the map's forces file, on the hex it was placed on; the editor says where it saved.
TEST_F(ScriptedRun, AFacilityPlacedInTheEditorIsInAGameOfAScenarioTakingTheForces)
{
    const std::filesystem::path mapFile = root_ / "data" / "MAPS" / "SixteenRealms.MAPX";
    const DecodedMap bundled = readMapFile(mapFile);
    const std::vector<Hex>& before = bundled.hexes;
    ASSERT_FALSE(before.empty());
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/editor_facility.script", output, "-mapedit"), 0) << output;
    const std::filesystem::path forces = root_ / "data" / "MAPS" / "SixteenRealms.OOF";
    ASSERT_TRUE(std::filesystem::exists(forces));
    // The saved map's sixth bytes are the map's own (the hundreds of the owners' numbers):
    // not the facility's bit on its hex, nor the coastal bit the editor's world sets on water.
    const std::vector<Hex> after = readMapFile(mapFile).hexes;
    ASSERT_EQ(after.size(), before.size());
    size_t changed = 0;
    for (size_t i = 0; i < before.size(); ++i)
        changed += before[i].unitBits != after[i].unitBits ? 1 : 0;
    EXPECT_EQ(changed, 0u);
    const size_t facilityHex = size_t(112) * size_t(bundled.header.width) + 200;
    const int ownerNumber = before[facilityHex].unitBits * 100 + before[facilityHex].owner;
    const EditedRealms game = playEditedRealms(root_ / "data", ownerNumber);
    ASSERT_TRUE(game.ok) << game.error;
    EXPECT_EQ(game.armsWorks, 1);
    // The facility's hex keeps the region the map gave it.
    EXPECT_NE(ownerNumber, 0);
    EXPECT_NE(game.regionIndex, -1) << "region number " << ownerNumber;
    EXPECT_EQ(game.hexOwner, game.regionIndex) << "region number " << ownerNumber;
    EXPECT_TRUE(std::filesystem::exists(shot("editor_saved.png")));
}

// The map editor opened again after a save shows the facilities of the map's forces file and
// keeps them: a second Save map writes the same forces file again (not an empty one), the
// line over the map says how many went into it, and a game of a scenario taking the forces
// still has the facility, once.
TEST_F(ScriptedRun, TheEditorOpenedAgainKeepsTheFacilitiesItSavedBefore)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/editor_facility.script", output, "-mapedit"), 0) << output;
    const std::filesystem::path forces = root_ / "data" / "MAPS" / "SixteenRealms.OOF";
    const auto first = plat::readFile(forces.string());
    ASSERT_TRUE(first.has_value());
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/editor_reopened.script", output, "-mapedit"), 0) << output;
    EXPECT_NE(output.find("status: and its forces " + forces.string() + ": 1 unit or facility\n"), std::string::npos)
        << output;
    const auto second = plat::readFile(forces.string());
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(std::string(second->begin(), second->end()), std::string(first->begin(), first->end()));
    const EditedRealms game = playEditedRealms(root_ / "data", 0);
    ASSERT_TRUE(game.ok) << game.error;
    EXPECT_EQ(game.armsWorks, 1);
    for (const char* name : {"editor_reopened.png", "editor_saved_again.png"})
        EXPECT_TRUE(std::filesystem::exists(shot(name))) << name;
}

// The README's example, as on a fresh folder: the tip of the day opens with the game (the
// person's options are not there), the script closes it.
TEST_F(ScriptedRun, NewGameFromTheMenuToTheGameScreenAndBack)
{
    std::filesystem::remove(personalOptions());
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/new_game.script", output), 0) << output;
    // The first region of the first scenario was chosen; the date went on by two days.
    EXPECT_NE(output.find("Principality of Shesvos"), std::string::npos) << output;
    EXPECT_NE(output.find("Mar 1, 2031\nMar 3, 2031"), std::string::npos) << output;

    const auto bytes = plat::readFile((shot("new_game.png")).string());
    ASSERT_TRUE(bytes.has_value());
    plat::Image im;
    std::string error;
    ASSERT_TRUE(plat::decodePng(bytes->data(), bytes->size(), im, error)) << error;
    ASSERT_EQ(im.width, 1024);
    ASSERT_EQ(im.height, 768);
    auto channel = [](uint32_t p, int shift) { return int((p >> shift) & 0xFF); };
    // The title bar across the top is the dark bar colour; the bottom bar's inset darker still.
    const uint32_t bar = im.at(300, 55);
    EXPECT_LT(channel(bar, 16), 60);
    EXPECT_GT(channel(bar, 0), channel(bar, 16));
    // The title bar's pictures stay drawn in the program's first game: the flag, the land tab
    // and the pause switch are not the bar's colour (an empty full-window box drawn over them
    // once left only the texts).
    for (const auto& [x, y] : {std::pair{38, 32}, {350, 32}, {730, 48}})
        EXPECT_NE(im.at(x, y) & 0xF0F0F0u, bar & 0xF0F0F0u) << x << "," << y;
    // The research tab, just clicked and still under the mouse, shows its on look (gold), not
    // the lit look of a tab the mouse is over; the land tab is off again (blue-grey).
    const uint32_t research = im.at(426, 14), land = im.at(330, 14);
    EXPECT_GT(channel(research, 16), channel(research, 0) + 40) << std::hex << research;
    EXPECT_GT(channel(land, 0), channel(land, 16)) << std::hex << land;
    // The map between the bars shows the terrain: the land and sea of the hexes in several
    // colours, none of them the bar's.
    std::set<uint32_t> colours;
    for (int y = 100; y < 560; y += 46)
        for (int x = 40; x < 1000; x += 96) {
            const uint32_t p = im.at(x, y) & 0xF0F0F0u;
            EXPECT_NE(p, bar & 0xF0F0F0u) << x << "," << y;
            colours.insert(p);
        }
    EXPECT_GE(colours.size(), 4u);
    // After Escape the main menu is back.
    EXPECT_TRUE(std::filesystem::exists(shot("back_to_menu.png")));
    // Without SHOTS the pictures went to the person's data folder: none into the game folder.
    for (const auto& entry : std::filesystem::directory_iterator(root_ / "data"))
        EXPECT_NE(entry.path().extension(), ".png") << entry.path();
}

// A second new game after the first ended for the main menu: the set-up page lists the first
// scenario's regions again, with the same region chosen and the same rules as the first time;
// so does a third visit after the page's Back; the game starts from it.
TEST_F(ScriptedRun, ASecondNewGameAfterTheMainMenuListsTheRegionsAndStarts)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/new_game_again.script", output), 0) << output;
    const std::vector<std::string> lines = printedLines(output);
    // Each visit: the chosen region, difficulty, funds, forces, game length, victory.
    ASSERT_EQ(lines.size(), 19u) << output;
    EXPECT_EQ(lines[0], "Principality of Shesvos - PLAYER");
    EXPECT_EQ(lines[4], "3 years");
    for (size_t visit = 1; visit < 3; ++visit)
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(lines[visit * 6 + i], lines[i]) << "visit " << visit + 1 << ", line " << i << "\n" << output;
    EXPECT_EQ(lines[18], "Mar 1, 2031");
}

// A game played in turns: it waits on its first date until the player asks for the next turn;
// each turn runs the options' turn length (a day) and stops, three times, saving the game as
// "TurnSave" at the start of each.
TEST_F(ScriptedRun, ATurnGameRunsOneTurnEachTimeThePlayerContinues)
{
    std::ofstream(personalOptions(), std::ios::binary) << "&&OPTIONS\t0, \r\nbnotipshow:\t0, \r\nopdef_turntype:\t1, \r\n";
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/turns.script", output), 0) << output;
    std::vector<long> minutes;
    for (size_t at = output.find(" at minute "); at != std::string::npos; at = output.find(" at minute ", at + 1))
        minutes.push_back(std::stol(output.substr(at + 11)));
    ASSERT_EQ(minutes.size(), 4u) << output;
    for (size_t i = 1; i < minutes.size(); ++i)
        EXPECT_EQ(minutes[i] - minutes[i - 1], 1440) << output;
    EXPECT_NE(output.find("Mar 2, 2031\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Mar 4, 2031\n"), std::string::npos) << output;
    EXPECT_TRUE(std::filesystem::exists(root_ / "share" / "Ravelstone" / "Dunmark QV" / "Savegame" / "TurnSave-QV.SAV"));
}

// A window size larger than the screen the display reports (the offscreen display says
// 1024x768, and takes a full-screen window of any size, having no screen of its own): the pointer reaches the controls past 1024 and below 768, so Fastest at the title
// bar's right end is lit and the days run, and the game is drawn at the size asked.
TEST_F(ScriptedRun, AGameLargerThanTheReportedScreenTakesClicksAcrossTheWindow)
{
    std::ofstream(root_ / "config" / "Ravelstone" / "Dunmark QV.ini") << "Gamerezx=n:1280\nGamerezy=n:800\n";
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/large_window.script", output), 0) << output;
    plat::Image im;
    ASSERT_TRUE(shotImage("large_window.png", im));
    EXPECT_EQ(im.width, 1280);
    EXPECT_EQ(im.height, 800);
}

// The first tutorial from the main menu on the bundled tutorial game: each step waits for
// its own click (the script checks the titles, a wrong click changes nothing, also one on a
// widget of another screen with the same action and id), the next tutorial follows, Escape
// leaves for the main menu. The panel stands in the middle of the display with the mark
// around the Continue button the first step waits for, and around the title bar's tab a step
// asks for.
TEST_F(ScriptedRun, ATutorialIsPlayedStepByStepFromTheMainMenu)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/tutorial.script", output), 0) << output;
    const auto bytes = plat::readFile((shot("tutorial_start.png")).string());
    ASSERT_TRUE(bytes.has_value());
    plat::Image im;
    std::string error;
    ASSERT_TRUE(plat::decodePng(bytes->data(), bytes->size(), im, error)) << error;
    auto channel = [](uint32_t p, int shift) { return int((p >> shift) & 0xFF); };
    // The panel (460 x 236, centred): its dark body where the map was.
    const uint32_t body = im.at(512, 420);
    EXPECT_LT(channel(body, 16), 80);
    EXPECT_LT(channel(body, 8), 80);
    // The mark: a gold frame just round Continue (at 302,450 in the panel's place).
    const uint32_t mark = im.at(300, 470);
    EXPECT_GT(channel(mark, 16), 200) << std::hex << mark;
    EXPECT_GT(channel(mark, 8), 150) << std::hex << mark;
    EXPECT_LT(channel(mark, 0), 100) << std::hex << mark;
    // The step that asks for the Research tab frames the title bar's (424 to 468 across, 10
    // to 54 down), not the hex panel's Orders tab of the same action and id (122 to 180 across
    // at the bottom's 578 to 598).
    const auto research = plat::readFile((shot("tutorial_research.png")).string());
    ASSERT_TRUE(research.has_value());
    plat::Image step;
    ASSERT_TRUE(plat::decodePng(research->data(), research->size(), step, error)) << error;
    auto gold = [&](uint32_t p) { return channel(p, 16) > 200 && channel(p, 8) > 150 && channel(p, 0) < 100; };
    for (const auto& [x, y] : {std::pair{422, 30}, std::pair{470, 30}, std::pair{446, 8}})
        EXPECT_TRUE(gold(step.at(x, y))) << x << "," << y << " " << std::hex << step.at(x, y);
    for (const auto& [x, y] : {std::pair{120, 588}, std::pair{182, 588}, std::pair{150, 576}})
        EXPECT_FALSE(gold(step.at(x, y))) << x << "," << y << " " << std::hex << step.at(x, y);
    EXPECT_TRUE(std::filesystem::exists(shot("tutorial_left.png")));
}

// The tutorials that give orders: a step waiting for a selection on the map and one waiting for
// an order pass when the player has done them (clicks elsewhere are dropped meanwhile); the
// unit selected again at the end is let go when the next tutorial starts (the script reads
// the selection's count); a free step lets the player pick a type in the list before the
// Build one it waits for. At
// 1280 x 800 the mark stands round the Defence tab where the fitted title bar put it.
TEST_F(ScriptedRun, TutorialStepsWaitForASelectionAnOrderAndABuildOrder)
{
    std::ofstream(root_ / "config" / "Ravelstone" / "Dunmark QV.ini") << "Gamerezx=n:1280\nGamerezy=n:800\n";
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/tutorial_orders.script", output), 0) << output;
    EXPECT_TRUE(std::filesystem::exists(shot("tutorial_built.png")));
    const auto bytes = plat::readFile(shot("tutorial_defence_tab.png").string());
    ASSERT_TRUE(bytes.has_value());
    plat::Image im;
    std::string error;
    ASSERT_TRUE(plat::decodePng(bytes->data(), bytes->size(), im, error)) << error;
    ASSERT_EQ(im.width, 1280);
    auto gold = [](uint32_t p) { return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 150 && (p & 0xFF) < 100; };
    // The tab spans 744 to 788 across; its frame lies just outside it, at the tab's height.
    EXPECT_TRUE(gold(im.at(742, 30))) << std::hex << im.at(742, 30);
    EXPECT_TRUE(gold(im.at(789, 30))) << std::hex << im.at(789, 30);
    EXPECT_FALSE(gold(im.at(726, 30))) << std::hex << im.at(726, 30);
}

// A person whose saved options hide the map's units, and have a plain click select nothing and
// order nothing, takes "Moving units": the lesson holds those options on while it runs, so its
// plain clicks select the unit and order it, and the options file keeps the person's choices
// throughout (a switch turned during the lesson writes it) and after; the next tutorial, which
// asks for no click on the map, shows the map as the person chose.
TEST_F(ScriptedRun, MovingUnitsCanBeFinishedWithTheUnitsLayerOff)
{
    std::ofstream(personalOptions(), std::ios::binary | std::ios::trunc)
        << "&&OPTIONS\t0, \r\nbnotipshow:\t0, \r\novshowunits:\t0, \r\nbautoselstack:\t0, \r\nbunitorderdef:\t0, \r\n"
           "ovshowownership:\t0, \r\n";
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/tutorial_layers.script", output), 0) << output;
    const std::string options = child_runs::readText(personalOptions().string());
    for (const char* kept : {"ovshowunits:\t0,", "bautoselstack:\t0,", "bunitorderdef:\t0,", "ovshowownership:\t1,"})
        EXPECT_NE(options.find(kept), std::string::npos) << kept << "\n" << options;
    EXPECT_TRUE(std::filesystem::exists(shot("tutorial_layer_off_selected.png")));
}

// The Diplomacy tutorial's step that waits for Send shows its panel over the offer popup,
// clear of it where it can (here in the display's top left corner, its edge over the popup's
// lists), and its mark round Send; closing the popup takes the mark away with Send. The last
// tutorial's last step offers no next tutorial (the script checks its buttons).
TEST_F(ScriptedRun, ATutorialStepInAPopupShowsItsPanelAndMarkOverThePopup)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/tutorial_diplomacy.script", output), 0) << output;
    auto image = [&](const char* png) {
        plat::Image im;
        const auto bytes = plat::readFile(shot(png).string());
        std::string error;
        EXPECT_TRUE(bytes.has_value() && plat::decodePng(bytes->data(), bytes->size(), im, error)) << png << error;
        return im;
    };
    auto gold = [](uint32_t p) { return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 150 && (p & 0xFF) < 100; };
    const plat::Image send = image("tutorial_compose_send.png");
    ASSERT_EQ(send.width, 1024);
    // The mark round Send (642 to 742 across, 596 to 626 down in the popup).
    for (const auto& [x, y] : {std::pair{640, 610}, std::pair{744, 610}, std::pair{690, 593}})
        EXPECT_TRUE(gold(send.at(x, y))) << x << "," << y << " " << std::hex << send.at(x, y);
    // The panel's right edge (its border colour) where the popup's list lies.
    EXPECT_EQ(send.at(458, 200) & 0xFFFFFF, 0x8C7440u) << std::hex << send.at(458, 200);
    const plat::Image closed = image("tutorial_compose_closed.png");
    ASSERT_EQ(closed.width, 1024);
    for (const auto& [x, y] : {std::pair{640, 610}, std::pair{744, 610}, std::pair{690, 593}})
        EXPECT_FALSE(gold(closed.at(x, y))) << x << "," << y << " " << std::hex << closed.at(x, y);
    EXPECT_TRUE(std::filesystem::exists(shot("tutorial_last.png")));
}

// The Research tutorial's step that asks for Technologies frames the Research page's button
// (652 to 764 across, 578 to 600 down) as every step frames its widget; once the technologies
// page shows, the next step frames Research there, and a technology researched ends the
// tutorial; the next tutorial starts on the land department's page, not on the technologies
// page the last one left (the script checks the titles and the pages).
TEST_F(ScriptedRun, TheResearchTutorialFramesTechnologiesThenResearch)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/tutorial_research.script", output), 0) << output;
    auto gold = [](uint32_t p) { return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 150 && (p & 0xFF) < 100; };
    plat::Image techs, choose;
    ASSERT_TRUE(shotImage("tutorial_technologies.png", techs));
    ASSERT_TRUE(shotImage("tutorial_choose.png", choose));
    ASSERT_EQ(techs.width, 1024);
    const std::pair<int, int> frame[] = {{650, 589}, {766, 589}, {708, 576}, {708, 603}};
    for (const auto& [x, y] : frame) {
        EXPECT_TRUE(gold(techs.at(x, y))) << x << "," << y << " " << std::hex << techs.at(x, y);
        EXPECT_FALSE(gold(choose.at(x, y))) << x << "," << y << " " << std::hex << choose.at(x, y);
    }
    EXPECT_TRUE(std::filesystem::exists(shot("tutorial_next_lesson.png")));
}

// Player settings from the options: the grid switched off is saved as "Evening", switched on
// again, and loading "Evening" from the chooser's list turns it off in the person's options.
TEST_F(ScriptedRun, PlayerSettingsAreSavedAndLoadedThroughTheChooser)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/player_settings.script", output), 0) << output;
    auto gridLine = [](const std::filesystem::path& file) {
        const auto bytes = plat::readFile(file.string());
        const std::string text = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
        const size_t at = text.find("\novshowgrid:");
        return at == std::string::npos ? std::string("missing") : text.substr(at + 1, text.find('\r', at) - at - 1);
    };
    EXPECT_EQ(gridLine(personalOptions().parent_path() / "PlayerSet" / "Evening.INI"), "ovshowgrid:\t0, ");
    EXPECT_EQ(gridLine(personalOptions()), "ovshowgrid:\t0, ");
    // Nothing went into the game folder.
    EXPECT_FALSE(std::filesystem::exists(root_ / "data" / "INI" / "PlayerSet"));
}

// The map steps drive the view: centred on the capital, close in and far out; the map shows
// other pixels at the two zooms over most of its area.
TEST_F(ScriptedRun, TheMapZoomsInAndOutOnTheCapital)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/map_zoom.script", output), 0) << output;
    plat::Image shots[2];
    const char* names[2] = {"map_near.png", "map_far.png"};
    for (int i = 0; i < 2; ++i) {
        const auto bytes = plat::readFile((shot(names[i])).string());
        ASSERT_TRUE(bytes.has_value()) << names[i];
        std::string error;
        ASSERT_TRUE(plat::decodePng(bytes->data(), bytes->size(), shots[i], error)) << error;
        ASSERT_EQ(shots[i].width, 1024);
    }
    int differ = 0, sampled = 0;
    for (int y = 80; y < 560; y += 20)
        for (int x = 10; x < 1010; x += 20, ++sampled)
            differ += (shots[0].at(x, y) & 0xE0E0E0u) != (shots[1].at(x, y) & 0xE0E0E0u);
    EXPECT_GT(differ * 2, sampled);
}

// A press on the minimap, a drag and the release leave nothing held: the game menu and its
// save page open as before and a click on the map chooses the hex (the drag used to keep the
// pointer confined to the minimap, so every later click landed there).
TEST_F(ScriptedRun, AMinimapDragEndsAndTheMenusAndMapAnswerAfterIt)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/minimap_drag.script", output), 0) << output;
    EXPECT_TRUE(std::filesystem::exists(shot("minimap_then_save.png")));
}

// A step that a popup blocks fails at once, naming the popup: a click on a widget under the
// tip of the day, and days asked of a game the tip keeps paused.
TEST_F(ScriptedRun, AStepAPopupBlocksFailsAtOnceNamingThePopup)
{
    std::filesystem::remove(personalOptions());   // the tip of the day opens with the game
    const std::string start = "wait-screen MNU_MAIN\nclick MNU_MAIN/NEWGAME\nwait-screen LOB_SCN\nframes 3\n"
                              "click LOB_SCN/START\nwait-screen GAM_MAIN 60\nwait-screen POP_TIP\nframes 3\n";
    struct Case {
        const char* steps;
        const char* error;
    };
    const Case cases[] = {
        {"click TITLEBAR/SPEED6\n", "script line 9 (click): TITLEBAR/SPEED6 lies under the popup POP_TIP"},
        {"days 1\n", "script line 9 (days): the game is paused, no day can pass (open: POP_TIP)"},
    };
    for (const Case& c : cases) {
        const std::filesystem::path script = root_ / "blocked.script";
        std::ofstream(script) << start << c.steps << "quit\n";
        std::string output;
        EXPECT_EQ(run(script.string(), output), 1) << c.steps;
        EXPECT_NE(output.find(c.error), std::string::npos) << output;
    }
}

// A host leaves the network lobby by Leave and by Escape for the main menu, and a game it
// hosts alone ends with the quit popup's Main menu on the main menu (the program goes on to
// the script's end).
TEST_F(ScriptedRun, TheLobbyIsLeftAndANetworkGameEndsOnTheMainMenu)
{
    std::string output;
    const std::string port = std::to_string(46000 + getpid() % 1000);
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/lobby_leave.script", output, "-host Test -player Hosty -port " + port), 0)
        << output;
    EXPECT_TRUE(std::filesystem::exists(shot("network_game_to_menu.png")));
}

// A region's flag where the screens show one: the network lobby's picked player, the set-up
// page's chosen region and the sender of a mail from abroad on the mail page. Each is a flag
// cut from the flag sheets: bright colours over much of the widget, where the widget's own
// picture (a dark checker of greys, no channel above 70) stood before.
TEST_F(ScriptedRun, TheRegionsFlagShowsInTheLobbyTheSetUpPageAndTheMail)
{
    std::filesystem::remove(personalOptions());   // a fresh folder: the tip of the day opens
    std::string output;
    const std::string port = std::to_string(57000 + getpid() % 1000);
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/region_flags.script", output, "-host Test -player Hosty -port " + port), 0)
        << output;
    // The mail read is another region's: its sender's name is not ours.
    const std::vector<std::string> lines = printedLines(output);
    ASSERT_FALSE(lines.empty()) << output;
    EXPECT_EQ(lines.back().find("Shesvos"), std::string::npos) << output;
    struct Flag {
        const char* shot;
        int left, top;   // the 62 x 46 flag widget on the screen
    };
    for (const Flag& f : {Flag{"lobby_flag.png", 44, 596}, Flag{"setup_flag.png", 32, 600}, Flag{"mail_flag.png", 420, 84}}) {
        const auto bytes = plat::readFile(shot(f.shot).string());
        ASSERT_TRUE(bytes.has_value()) << f.shot;
        plat::Image im;
        std::string error;
        ASSERT_TRUE(plat::decodePng(bytes->data(), bytes->size(), im, error)) << error;
        int bright = 0, sampled = 0;
        for (int y = f.top + 4; y < f.top + 42; y += 4)
            for (int x = f.left + 4; x < f.left + 58; x += 4, ++sampled) {
                const uint32_t p = im.at(x, y);
                bright += std::max({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF}) >= 100;
            }
        EXPECT_GE(bright * 4, sampled) << f.shot << ": " << bright << " of " << sampled << " bright";
    }
}

// The game screen at 1024 x 768 and at 1280 x 800: the title bar and the bottom bar reach
// both edges of the window (the bar colour at the far left and right, where a bar kept at
// 1024 left the map showing), and every name in the state department's region list is whole
// (the script's expect-whole).
TEST_F(ScriptedRun, TheBarsFillTheWindowAndTheStateListShowsWholeNames)
{
    for (const auto& [width, height] : {std::pair{1024, 768}, std::pair{1280, 800}}) {
        std::ofstream(root_ / "config" / "Ravelstone" / "Dunmark QV.ini")
            << "Gamerezx=n:" << width << "\nGamerezy=n:" << height << "\n";
        std::string output;
        ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/layout.script", output), 0) << width << "\n" << output;
        const auto bytes = plat::readFile((shot("layout_state.png")).string());
        ASSERT_TRUE(bytes.has_value());
        plat::Image im;
        std::string error;
        ASSERT_TRUE(plat::decodePng(bytes->data(), bytes->size(), im, error)) << error;
        ASSERT_EQ(im.width, width);
        ASSERT_EQ(im.height, height);
        const uint32_t bar = im.at(width / 2 - 140, 58) & 0xF0F0F0u;   // the title bar between its groups
        for (int x : {2, width - 3}) {
            EXPECT_EQ(im.at(x, 58) & 0xF0F0F0u, bar) << width << ": title bar at x " << x;
            EXPECT_EQ(im.at(x, height - 3) & 0xF0F0F0u, bar) << width << ": bottom bar at x " << x;
        }
    }
}

TEST_F(ScriptedRun, AFailingStepEndsWithOneNamingItsLine)
{
    const std::filesystem::path script = root_ / "bad.script";
    std::ofstream(script) << "wait-screen MNU_MAIN\nclick MNU_MAIN/NOSUCHBUTTON\nquit\n";
    std::string output;
    EXPECT_EQ(run(script.string(), output), 1);
    EXPECT_NE(output.find("script line 2 (click): no widget MNU_MAIN/NOSUCHBUTTON"), std::string::npos) << output;
}

// The economy's and the state's pages: the set-up page's government buttons lit as pressed, the
// rankings' Name button lit as they open, the selected region's government, the economy's head
// figures with the programmes' share of the income, the accounts whose rows say what they sum
// (the script checks their labels, and that they show whole), one product's figures, the defence
// facilities (the main airfield among the area defences), and the missile settings: the ships'
// platform switched on reaches the region on the world once a day has run.
TEST_F(ScriptedRun, TheMissilePlatformSwitchReachesTheRegionOnTheWorld)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/economy_pages.script", output), 0) << output;
    EXPECT_NE(output.find("platforms 0x0\n"), std::string::npos) << output;
    EXPECT_NE(output.find("platforms 0x4\n"), std::string::npos) << output;
    EXPECT_LT(output.find("platforms 0x0\n"), output.find("platforms 0x4\n")) << output;
    // The government and leader of the player's region, and a share in percent.
    EXPECT_NE(output.find("Principality\n"), std::string::npos) << output;
    EXPECT_NE(output.find(" %\n"), std::string::npos) << output;
    for (const char* name :
         {"setup_government.png", "state.png", "rankings.png", "economy.png", "figures.png", "defences.png", "missiles.png"})
        EXPECT_TRUE(std::filesystem::exists(shot(name))) << name;
}

// The pages a player meets around the build lists (the script's expect steps check each): the
// land list offers the region's designs only, the missiles stand under their own heading by
// launch platform and one is bought; the placing page shows nothing before its own choice; the
// rankings by stock show each region's stock, least first for Scarce; the console box follows
// the codes, and the all-units mode offers every design.
TEST_F(ScriptedRun, TheBuildListsPlacingPageRankingsAndConsoleBoxShowWhatTheyAreAbout)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/build_lists.script", output), 0) << output;
    EXPECT_NE(output.find("Tactical Missile\nstatus: Production of Tactical Missile ordered (1)\n"), std::string::npos)
        << output;
    // The two rankings' first rows: a region, its stock and its stance; the most, then the least.
    const std::regex row(R"(\n[^|\n]+ \| ([0-9,]+) \| [^|\n]+\n[^|\n]+ \| ([0-9,]+) \| [^|\n]+\n)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(output, m, row)) << output;
    auto number = [](std::string text) {
        text.erase(std::remove(text.begin(), text.end(), ','), text.end());
        return std::stol(text);
    };
    EXPECT_GT(number(m[1]), number(m[2]));
    for (const char* name : {"build_missiles.png", "place_nothing_chosen.png", "rankings_market.png", "console_on.png"})
        EXPECT_TRUE(std::filesystem::exists(shot(name))) << name;
}

// The accounts page at the fastest speed: a balance of the year for each day, and, paused,
// a trade balance that is the exports less the imports shown beside it (all three the last
// finished day's, a year of it).
TEST_F(ScriptedRun, TheAccountsTradeBalanceIsTheExportsLessTheImports)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/accounts_days.script", output), 0) << output;
    std::vector<double> money;   // every printed sum of money, in millions, in order
    const std::regex sum(R"(^\$ (-?[0-9,]+(\.[0-9]+)?)( M)?$)");
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, sum))
            continue;
        std::string digits = m[1];
        digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
        money.push_back(std::strtod(digits.c_str(), nullptr));
    }
    ASSERT_EQ(money.size(), 8u + 3u) << output;   // eight days' balances, then the trade
    const double imports = money[8], exports = money[9], balance = money[10];
    EXPECT_NEAR(balance, exports - imports, 1.5) << output;
    EXPECT_TRUE(std::filesystem::exists(shot("accounts_days.png")));
}

// A figure the game prints: a sum of money in millions ("$ 121.94 M", "$ 201,349", "$ 0"), or a
// plain quantity ("13", "-40"); NaN when it is neither.
double printedFigure(const std::string& text)
{
    static const std::regex figure(R"(^(\$ )?(-?[0-9,]+(\.[0-9]+)?)( M)?$)");
    std::smatch m;
    if (!std::regex_match(text, m, figure))
        return std::nan("");
    std::string digits = m[2];
    digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
    const double value = std::strtod(digits.c_str(), nullptr);
    return m[1].matched && !m[4].matched ? value / 1e6 : value;
}

// The figures that stand for a day's total at the fastest speed and paused: the interest and
// arrears of the region's loans read on every day, and once paused, and the market page's
// trade abroad of livestock, which the region sells every day: its sales and receipts on
// every day, and paused, what was sold beside the region's sales and the product's figures
// and trade pages, all of one finished day.
TEST_F(ScriptedRun, ADaysTotalsShowTheLastFinishedDayWhileTheGameRunsAndPaused)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/day_figures.script", output), 0) << output;
    const std::vector<std::string> lines = printedLines(output);
    ASSERT_EQ(lines.size(), 15u + 1u + 12u + 7u + 3u) << output;
    std::vector<double> f;
    for (const std::string& line : lines)
        f.push_back(printedFigure(line));
    // The accounts: (date, interest and arrears, exports) for four days and paused.
    for (int day = 0; day < 5; ++day)
        EXPECT_GT(f[size_t(day * 3 + 1)], 0.0) << "interest on read " << day << "\n" << output;
    EXPECT_EQ(lines[15], "Livestock");
    // The market running: (sold, traded net, sales, receipts) for three days.
    for (int day = 0; day < 3; ++day) {
        EXPECT_GT(f[size_t(16 + day * 4 + 2)], 0.0) << "sales on day " << day << "\n" << output;
        EXPECT_GT(f[size_t(16 + day * 4 + 3)], 0.0) << "receipts on day " << day << "\n" << output;
    }
    // Paused: sold, traded net, sales, receipts, bought, bought below 0, purchases; then the
    // product's traded quantity and value on its figures page and its quantity on its trade
    // page.
    const double sold = f[28], net = f[29], sales = f[30], receipts = f[31];
    const double bought = f[32], boughtSigned = f[33], quantity = f[35], value = f[36], traded = f[37];
    EXPECT_GT(sold, 0.0) << output;
    EXPECT_EQ(net, sold) << output;
    EXPECT_GT(sales, 0.0) << output;
    EXPECT_EQ(receipts, sales) << output;
    EXPECT_EQ(bought, 0.0) << output;
    EXPECT_EQ(boughtSigned, 0.0) << output;
    EXPECT_EQ(quantity, sold) << output;
    EXPECT_EQ(traded, sold) << output;
    // The product's value sold (in millions), a year of it, is a part of the region's sales.
    EXPECT_GT(value, 0.0) << output;
    EXPECT_LE(value * 365.0, sales + 0.011) << output;
    for (const char* name : {"day_figures_accounts.png", "day_figures_market.png", "day_figures_product.png",
                             "day_figures_trade.png"})
        EXPECT_TRUE(std::filesystem::exists(shot(name))) << name;
}

// A loan from the treasury page: two presses of its button on the first day take one loan
// (the button goes once it is taken): the accounts page counts one more than before. A loan
// taken the next day comes in the mail with its sum, signed by the treasury's minister.
TEST_F(ScriptedRun, TwoPressesOfTheLoanButtonTakeOneLoan)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/loan.script", output), 0) << output;
    std::vector<int> counts;   // the printed counts of the loans taken, before and after
    for (size_t at = 0, end; (end = output.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = output.substr(at, end - at);
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
            counts.push_back(std::atoi(line.c_str()));
    }
    ASSERT_EQ(counts.size(), 2u) << output;
    EXPECT_EQ(counts[1], counts[0] + 1) << output;
    // The second day's loan in the mail, with the sum it brought, from the treasury's minister.
    EXPECT_TRUE(std::regex_search(output, std::regex("\nA [0-9]+-year loan for Principality of Shesvos: \\$ [0-9.,]+ M\n"
                                                     "[^\n]+ \\(Treasury minister\\)\nTreasury\n")))
        << output;
    for (const char* png : {"loan_offered.png", "loan_taken.png", "loan_accounts.png", "loan_mail.png"})
        EXPECT_TRUE(std::filesystem::exists(shot(png))) << png;
}

// A loan the player takes is not repaid by the cabinet's finance review within its first
// month: three days on, the budget page still lists it, due a year after it was taken (the
// script checks the row).
TEST_F(ScriptedRun, ATakenLoanStaysOnTheBudgetPage)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/loan_kept.script", output), 0) << output;
    const std::vector<std::string> lines = printedLines(output);
    ASSERT_EQ(lines.size(), 1u) << output;
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("Loan \\| \\$ [0-9.,]+ M \\| 3/1/2032"))) << lines[0];
    for (const char* png : {"loan_none.png", "loan_kept.png"})
        EXPECT_TRUE(std::filesystem::exists(shot(png))) << png;
}

// A short list's scroll thumb taken and dragged by the pointer: the budget page's loans (a
// list 42 pixels high) go to their end with the thumb dragged down the bar and follow it back
// up part of the way; the thumb stays where it was let go.
TEST_F(ScriptedRun, AShortListsScrollThumbDragsThroughItsRows)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/short_list.script", output), 0) << output;
    const std::vector<std::string> positions = printedLines(output);   // the thumb's, 0.00 to 1.00
    ASSERT_EQ(positions.size(), 4u) << output;
    EXPECT_EQ(positions[0], "0.00");
    EXPECT_EQ(positions[1], "1.00");
    const double back = std::atof(positions[2].c_str());
    EXPECT_GT(back, 0.1) << output;
    EXPECT_LT(back, 0.9) << output;
    EXPECT_EQ(positions[3], positions[2]);
    for (const char* png : {"short_list_start.png", "short_list_dragged.png", "short_list_released.png"})
        EXPECT_TRUE(std::filesystem::exists(shot(png))) << png;
}

// The economy from the screens: the treasury's tax burden slider moved to its middle, a day
// run, the page shows the burden the commands set; the production page lists the products,
// the trade page shows one, the budget page its taxes and programmes, the military page the
// pay set by its slider and what the forces cost.
TEST_F(ScriptedRun, TheTaxSliderChangesTheRegionsTaxesAndThePageShowsIt)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/treasury.script", output), 0) << output;
    // Printed: the burden and the spending level before, the burden after the day.
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = output.find('\n', at)) != std::string::npos; at = end + 1)
        if (output.compare(end - 1, 1, "%") == 0)
            lines.push_back(output.substr(at, end - at));
    ASSERT_GE(lines.size(), 3u) << output;
    EXPECT_NE(lines[0], lines[2]) << output;
    // The slider was clicked near its middle: a burden of about a half.
    const double after = std::atof(lines[2].c_str());
    EXPECT_GT(after, 45.0) << output;
    EXPECT_LT(after, 55.0) << output;
    // The chosen product's trade page (services, which the region holds most of after its
    // first day), then the budget with every tax and one programme.
    EXPECT_NE(output.find("Services (units)\n"), std::string::npos) << output;
    EXPECT_NE(output.find(" M\nEducation\n"), std::string::npos) << output;
    // The forces' pay before and after its slider was clicked near the middle (scale 2).
    ASSERT_GE(lines.size(), 5u) << output;
    const double payBefore = std::atof(lines[lines.size() - 2].c_str()), pay = std::atof(lines.back().c_str());
    EXPECT_NE(payBefore, pay) << output;
    EXPECT_GT(pay, 90.0) << output;
    EXPECT_LT(pay, 110.0) << output;
    // Then what the forces cost: pay and upkeep at their rates and at the full rates, none 0.
    std::vector<std::string> costs;
    for (size_t at = output.find(lines.back() + "\n") + lines.back().size() + 1, end;
         (end = output.find('\n', at)) != std::string::npos && costs.size() < 4; at = end + 1)
        costs.push_back(output.substr(at, end - at));
    ASSERT_EQ(costs.size(), 4u) << output;
    for (const std::string& cost : costs) {
        EXPECT_EQ(cost.rfind("$ ", 0), 0u) << cost;
        EXPECT_NE(cost, "$ 0") << output;
    }
    for (const char* name : {"treasury.png", "production.png", "trade.png", "budget.png", "military.png"})
        EXPECT_TRUE(std::filesystem::exists(shot(name))) << name;
}

// The victory condition picked on the new-game page is the one the game is played under, and
// the headquarters race can be won: the bundled scenario names its goal, which the map strip's
// Goal shows, some thirty hexes from the nearest capitals, and the field headquarters of the
// region nearest it marches there from the capital in about a week.
TEST_F(ScriptedRun, TheVictoryConditionPickedOnTheSetupPageIsTheGamesAndTheRaceIsWon)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/victory_choice.script", output), 0) << output;
    const std::vector<std::string> lines = printedLines(output);
    ASSERT_EQ(lines.size(), 5u) << output;
    EXPECT_NE(lines[0], "Headquarters race") << "the scenario's own condition is another one\n" << output;
    EXPECT_EQ(lines[1], "Headquarters race") << output;
    EXPECT_EQ(lines[2], "Headquarters race") << output;
    EXPECT_EQ(lines[3].rfind("X:174 Y:031", 0), 0u) << "the goal\n" << output;
    // Won a few days into the game, where a game decided on a date would run on for years.
    EXPECT_EQ(lines[4].rfind("Mar ", 0), 0u) << output;
    EXPECT_EQ(lines[4].substr(lines[4].size() - 4), "2031") << output;
    EXPECT_TRUE(std::filesystem::exists(shot("victory_choice.png")));
    EXPECT_TRUE(std::filesystem::exists(shot("race_won.png")));
}

// The map editor's hex box: the population slider dragged toward its high end gives the
// chosen hex that many people, and the box shows them.
TEST_F(ScriptedRun, TheEditorsPopulationSliderSetsTheHexsPeople)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/editor_people.script", output, "-mapedit"), 0) << output;
    const std::vector<std::string> lines = printedLines(output);
    ASSERT_EQ(lines.size(), 3u) << output;
    EXPECT_EQ(lines[0], "   6,   15") << output;
    EXPECT_EQ(lines[1].find(" M"), std::string::npos) << "a hex of a few hundred people\n" << output;
    // Three quarters of the slider's cube-root scale of 20 M: millions.
    ASSERT_NE(lines[2].find(" M"), std::string::npos) << output;
    EXPECT_GT(std::atof(lines[2].c_str()), 2.0) << output;
    EXPECT_TRUE(std::filesystem::exists(shot("editor_people.png")));
}

// The map pages' smaller windows open on what they describe: the title bar's flag makes the
// capital the clicked hex, the hex's units window names the hex, the faiths window the hex's
// region and its group (the name the bundled scenario gives the continent its capital stands
// on), the order key the speeds.
TEST_F(ScriptedRun, TheMapPagesWindowsOpenOnWhatTheyDescribe)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/map_pages.script", output), 0) << output;
    const std::vector<std::string> lines = printedLines(output);
    ASSERT_EQ(lines.size(), 6u) << output;
    EXPECT_EQ(lines[0].rfind("X:040 Y:030", 0), 0u) << output;
    EXPECT_EQ(lines[1].rfind("X:001 Y:012", 0), 0u) << "the capital of the player's region\n" << output;
    EXPECT_EQ(lines[2], lines[1]) << output;
    EXPECT_EQ(lines[3], "Principality of Shesvos") << output;
    EXPECT_EQ(lines[4], "Pysas") << output;
    EXPECT_EQ(lines[5], "Cautious") << output;
    for (const char* png : {"hex_map_page.png", "hex_units.png", "faiths.png", "order_key.png", "units_nothing_chosen.png",
                             "units_unit_chosen.png"})
        EXPECT_TRUE(std::filesystem::exists(shot(png))) << png;
}

// A facility type that makes no goods shows its last stored field on the place page; a coal
// mine placed says so in a status line, and its hex picked with a right click orders no
// second one; the mine picked from the hex panel has "Its product" on the facility page,
// which opens the production department on coal: the market page names it.
TEST_F(ScriptedRun, APickedFacilitysProductOpensTheProductionDepartmentOnIt)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/facility_product.script", output), 0) << output;
    std::vector<std::string> lines = printedLines(output);
    // The status lines stay a few seconds: the first placement's may still show at the pick.
    const std::string ordered = "status: Construction of Coal Mines ordered";
    ASSERT_GE(lines.size(), 2u) << output;
    EXPECT_EQ(lines[1], ordered) << output;
    const auto placed = std::count(lines.begin(), lines.end(), ordered);
    EXPECT_TRUE(placed == 1 || placed == 2) << output;
    lines.erase(std::remove(lines.begin(), lines.end(), ordered), lines.end());
    ASSERT_EQ(lines.size(), 3u) << output;
    EXPECT_EQ(lines[0].rfind("xx,xxx,xxx (", 0), 0u) << output;
    EXPECT_EQ(lines[1], "Coal Mines") << output;
    EXPECT_EQ(lines[2], "Coal") << output;
    for (const char* png : {"place_no_goods.png", "facility_product.png", "product_department.png", "product_market.png"})
        EXPECT_TRUE(std::filesystem::exists(shot(png))) << png;
}

// Placing a facility type ends when units are selected or its page is left: Coal Mines
// chosen on the place page, then the Defence tab and a click on a unit select it (the map's
// Selection reads 1) with no construction ordered; chosen again, the unit's details' Select
// takes it and a click two hexes east moves it there, again with no construction.
TEST_F(ScriptedRun, PlacingEndsWithASelectionOrWhenItsPageIsLeft)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/placing_ends.script", output), 0) << output;
    EXPECT_EQ(output.find("status: Construction of"), std::string::npos) << output;
    EXPECT_NE(output.find("1st Inf. Rifle"), std::string::npos) << output;
    for (const char* png : {"placing_left_page.png", "placing_selected_ordered.png"})
        EXPECT_TRUE(std::filesystem::exists(shot(png))) << png;
}

// The end of a game declared from the console: the popup's own words, true of a game won by
// one region; the popup waits for its answer (a press beside it and Escape leave it shown),
// and the state page's War and Offer are greyed until the player plays on, when War acts.
TEST_F(ScriptedRun, TheEndOfTheGameSaysWhatHappenedAndRestsTheStatePagesButtons)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/end_of_game.script", output), 0) << output;
    EXPECT_NE(output.find("The game is decided, and its winners have been declared.\n"), std::string::npos) << output;
    for (const char* png : {"end_of_game.png", "end_waits.png", "end_played_on.png", "end_war_after.png"})
        EXPECT_TRUE(std::filesystem::exists(shot(png))) << png;
}

// The research budget: the research field's slider dragged from its middle toward its low
// end; the page shows the new level at once, and after a day the region on the world spends
// that share (the command reached the simulation).
TEST_F(ScriptedRun, TheResearchSliderChangesTheRegionsResearchShare)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/research_budget.script", output), 0) << output;
    std::vector<std::string> levels;
    std::vector<unsigned> shares;
    for (size_t at = 0, end; (end = output.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = output.substr(at, end - at);
        if (line.size() > 2 && line.compare(line.size() - 2, 2, " %") == 0)
            levels.push_back(line);
        else if (line.rfind("research 0x", 0) == 0)
            shares.push_back(unsigned(std::strtoul(line.c_str() + 9, nullptr, 16)));
    }
    ASSERT_EQ(levels.size(), 2u) << output;
    ASSERT_EQ(shares.size(), 2u) << output;
    EXPECT_EQ(levels[0], "100 %") << output;
    EXPECT_EQ(shares[0], 100u) << output;
    // The press lands on the slider's middle and the drag goes a quarter of its width lower.
    const int level = std::atoi(levels[1].c_str());
    EXPECT_GT(level, 10) << output;
    EXPECT_LT(level, 45) << output;
    EXPECT_EQ(int(shares[1]), level) << output;
    EXPECT_TRUE(std::filesystem::exists(shot("research_budget.png")));
}

// The budget page's figures of a chosen project (Radar, then Jet Propulsion) show whole in their
// fields (the script checks every text of the page against its field in its font): the money
// done of it apart from the category's number before it; and the technologies page before it
// shows a long technology name whole in the list and its prerequisites and description whole.
TEST_F(ScriptedRun, TheResearchPagesShowATechnologysNamesAndFiguresWhole)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/research_figures.script", output), 0) << output;
    const std::vector<std::string> lines = printedLines(output);
    EXPECT_EQ(lines, (std::vector<std::string>{"5", "45,000,000", "55,000,000", "5", "55,000,000"})) << output;
    for (const char* name : {"research_technologies.png", "research_radar.png", "research_jet.png"})
        EXPECT_TRUE(std::filesystem::exists(shot(name))) << name;
}

// Every department page, tab and popup of the bundled game at its start shows a row in each
// list the game fills then (the script's expect-rows): the technology lists popup among them,
// where Fertilisers, chosen, needs Crop Rotation and, researched from there, is a project.
TEST_F(ScriptedRun, EveryPageTabAndPopupAtTheStartListsWhatTheGameHolds)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/all_pages.script", output), 0) << output;
    const std::vector<std::string> lines = printedLines(output);
    ASSERT_GE(lines.size(), 2u) << output;
    EXPECT_EQ(lines[0], "Crop Rotation | Known") << output;
    EXPECT_EQ(lines[1].rfind("Fertilisers |", 0), 0u) << output;
}

// The readiness level as a player meets it, at peace and at war: the spending page's buttons
// name the levels peace first, the one war or peace closes reads Closed; the popup lights the
// level the page lit and names it alike (the script checks the popup, the page and the hex
// panel's map page); Peacetime costs the forces' operations less than War Footing; the steps
// from war count down from 5 at peace.
TEST_F(ScriptedRun, EveryPageNamesTheReadinessLevelItsButtonSets)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/readiness_words.script", output), 0) << output;
    const std::vector<std::string> lines = printedLines(output);
    ASSERT_EQ(lines.size(), 17u) << output;
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5),
              (std::vector<std::string>{"Peacetime", "Raised Alert", "High Alert", "War Footing", "Closed"}));
    const double warFooting = printedFigure(lines[5]), peacetime = printedFigure(lines[6]);
    EXPECT_GT(peacetime, 0.0) << output;
    EXPECT_LT(peacetime, warFooting) << output;
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 7, lines.end()),
              (std::vector<std::string>{"5", "4", "Raised Alert", "Closed", "Closed", "High Alert", "War Footing",
                                        "Total War", "1", "High Alert"}));
    for (const char* name : {"readiness_peace_page.png", "readiness_peace_popup.png", "readiness_war_page.png",
                             "readiness_war_popup.png", "readiness_war_rankings.png"})
        EXPECT_TRUE(std::filesystem::exists(shot(name))) << name;
}

// The economy page's marks of the day's moves show as the game moves their figures: after a
// day the output (the region's GDP) and its share a head among the others (the script checks
// each mark shown), the debt once a loan is made, the civil approval once a war is declared.
TEST_F(ScriptedRun, TheEconomyPagesMarksShowTheDaysMoves)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/day_moves.script", output), 0) << output;
    const std::vector<std::string> lines = printedLines(output);
    ASSERT_EQ(lines.size(), 4u) << output;
    EXPECT_EQ(lines[0], "up") << "the debt after a loan\n" << output;
    EXPECT_EQ(lines[1], "down") << "the civil approval after a war\n" << output;
    for (size_t i = 2; i < 4; ++i)
        EXPECT_TRUE(lines[i] == "up" || lines[i] == "down") << output;
    for (const char* name : {"day_moves_day.png", "day_moves_loan.png", "day_moves_war.png"})
        EXPECT_TRUE(std::filesystem::exists(shot(name))) << name;
}

// The trade page's Sell now slider dragged past its end stops at what the day can sell: the
// stock with a day of the product's production (the most the day's offer holds); half way, half.
TEST_F(ScriptedRun, TheSaleSliderEndsAtWhatTheDayCanSell)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/sale_slider.script", output), 0) << output;
    const std::vector<std::string> lines = printedLines(output);
    ASSERT_EQ(lines.size(), 5u) << output;
    const double stock = printedFigure(lines[0]), production = printedFigure(lines[1]);
    const double before = printedFigure(lines[2]), end = printedFigure(lines[3]), half = printedFigure(lines[4]);
    ASSERT_GT(stock, 0.0) << output;
    EXPECT_EQ(before, 0.0) << output;
    EXPECT_NEAR(end, stock + production / 365.0, 1.0) << output;   // whole units shown
    EXPECT_GT(half, end * 0.3) << output;
    EXPECT_LT(half, end * 0.7) << output;
    for (const char* name : {"sale_end.png", "sale_half.png"})
        EXPECT_TRUE(std::filesystem::exists(shot(name))) << name;
}

// Rows that act on the world run while the simulation writes it: the readiness levels, the
// forces' pay slider dragged and the group keys, at full speed across a day's end. The run ends
// well (the thread-sanitizer job plays it), and the pay moved with the slider.
TEST_F(ScriptedRun, ReadinessPaySliderAndGroupKeysActWhileDaysPass)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/actions_running.script", output), 0) << output;
    std::vector<std::string> pay;
    for (size_t at = 0, end; (end = output.find('\n', at)) != std::string::npos; at = end + 1)
        if (end > at && output.compare(end - 1, 1, "%") == 0)
            pay.push_back(output.substr(at, end - at));
    ASSERT_EQ(pay.size(), 2u) << output;
    EXPECT_NE(pay[0], pay[1]) << output;
    EXPECT_TRUE(std::filesystem::exists(shot("actions_running.png")));
}

// The chat popup's console line while the game runs at Fastest: what is typed stays as the
// popup is filled anew, and its keys (Space and P among them) pause nothing: a day passes.
TEST_F(ScriptedRun, TheConsoleLineKeepsWhatIsTypedWhileTheGameRuns)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/chat_console.script", output), 0) << output;
    EXPECT_TRUE(std::filesystem::exists(shot("chat_console.png")));
}

// Letters beyond plain ASCII typed into the console line and the save name: each is one
// character to the caret keys and Backspace (the script checks the texts), the saved game's
// file takes the name's bytes as typed, and the load page shows the name read back from it.
TEST_F(ScriptedRun, LettersBeyondAsciiAreTypedAndSavedWhole)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/typed_letters.script", output), 0) << output;
    const std::filesystem::path saves = root_ / "share" / "Ravelstone" / "Dunmark QV" / "Savegame";
    EXPECT_TRUE(std::filesystem::exists(saves / "Sixteen Realms, caf\xC3\xA9 \xC3\xBC" "ber Stra\xC3\x9F" "e \xC3\x96l-QV.SAV"))
        << output;
    for (const char* name : {"typed_console.png", "typed_save_name.png", "typed_load_list.png"})
        EXPECT_TRUE(std::filesystem::exists(shot(name))) << name;
}

// A name as long as the Save page takes (96 bytes, 99 with its "-QV") is saved under that
// whole name and loaded back as the game it was saved from. The Load page's row and its picked
// name, too long for their boxes, show the name's start and its end with the cut mark between,
// inside their boxes (the script checks that no text runs past its box).
TEST_F(ScriptedRun, ASaveNameAsLongAsThePageTakesLoadsBackWhole)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/long_save_name.script", output), 0) << output;
    const std::string name = "Sixteen Realms, " + std::string(80, 'x') + "-QV";
    ASSERT_EQ(name.size(), 99u);
    const std::filesystem::path saves = root_ / "share" / "Ravelstone" / "Dunmark QV" / "Savegame";
    EXPECT_TRUE(std::filesystem::exists(saves / (name + ".SAV"))) << output;
    const std::vector<std::string> lines = printedLines(output);
    ASSERT_EQ(lines.size(), 4u) << output;
    EXPECT_EQ(lines[0].rfind("state hash ", 0), 0u) << output;
    for (const std::string& shown : {lines[1], lines[2]}) {   // the list's row, the picked name
        EXPECT_EQ(shown.rfind("Sixteen Realms, xxx", 0), 0u) << shown;
        EXPECT_NE(shown.find("x\xE2\x80\xA6x"), std::string::npos) << shown;
        EXPECT_EQ(shown.substr(shown.size() - 6), "xxx-QV") << shown;
    }
    EXPECT_EQ(lines[3], lines[0]) << output;   // the game it was saved from
    for (const char* shotName : {"long_name_list.png", "long_name_loaded.png"})
        EXPECT_TRUE(std::filesystem::exists(shot(shotName))) << shotName;
}

// The land page on the capital's hex of a world with facilities (the only scenario left in
// the copy of the game folder).
TEST_F(ScriptedRun, TheLandPageShowsTheChosenHexAndTheRegionsFacilities)
{
    std::filesystem::remove(root_ / "data" / "SCENARIOQV" / "Gaiaworld - No Units.Scenario");
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/land.script", output), 0) << output;
    EXPECT_NE(output.find("X:001 Y:012\n"), std::string::npos) << output;
    EXPECT_TRUE(std::filesystem::exists(shot("land.png")));
}

// The defence department's design page: the land designs by class, a design's prices, another
// class opened by its header, the chosen design's figures and its branch's designs in pictures,
// the missiles branch and back to the build page.
TEST_F(ScriptedRun, TheDesignPageListsTheBranchByClassWithEachDesignsPrices)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/designs.script", output), 0) << output;
    // A whole unit's cost, at its standard size: the Rifle Brigade's 3,000 elements, the
    // Armoured Regiment's 60.
    EXPECT_NE(output.find("20.89\n"), std::string::npos) << output;
    EXPECT_NE(output.find("120.89\n"), std::string::npos) << output;
    // The capital's hex has no name: the forces row shows its column and row.
    EXPECT_NE(output.find("\nX:001 Y:012\n"), std::string::npos) << output;
    EXPECT_TRUE(std::filesystem::exists(shot("designs_missiles.png")));
}

// The main road on the map: a unit of the player's region clicked (the hex panel lists it), a
// right click three hexes east opens the order menu, Move is chosen, a day later the unit
// stands on that hex.
TEST_F(ScriptedRun, AUnitSelectedOnTheMapAndOrderedToMoveGetsThere)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/move_unit.script", output), 0) << output;
    EXPECT_NE(output.find("Sixteen Realms"), std::string::npos) << output;
    // The clicked hex's title counts one class of units on it.
    EXPECT_NE(output.find(" (1)\n"), std::string::npos) << output;
    EXPECT_TRUE(std::filesystem::exists(shot("order_menu.png")));
    EXPECT_TRUE(std::filesystem::exists(shot("units_moving.png")));
}

// The hex panel: the clicked hex's figures as the page shows them, the units and map pages,
// Move chosen on the orders page and the target hex clicked: a day later the unit stands
// there; the hex details and the forces open from their keys.
TEST_F(ScriptedRun, TheHexPanelShowsTheHexAndItsOrdersPageMovesTheUnit)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/hex_panel.script", output), 0) << output;
    // Terrain, people, loyalty and supply of the capital's hex.
    EXPECT_NE(output.find("Urban\n1.04 M\n100 %\n100 %\n"), std::string::npos) << output;
    for (const char* png : {"hex_page.png", "units_page.png", "map_page.png", "orders_page.png", "hex_details.png",
                            "forces.png"})
        EXPECT_TRUE(std::filesystem::exists(shot(png))) << png;
}

// A road laid from the hex panel's switch with two clicks on the map: its start, then its end.
TEST_F(ScriptedRun, ARoadIsLaidWithTwoClicksOnTheMap)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/lay_road.script", output), 0) << output;
    EXPECT_TRUE(std::filesystem::exists(shot("road_legs.png")));
    EXPECT_TRUE(std::filesystem::exists(shot("road_laid.png")));
}

// The units department's Forces page: a unit of the class list made a formation, the
// formation chosen from the unit list, a unit's details with its long name, attributes and
// record, the formation released again (its unit's name loses the group), and a marker placed
// from the map menu's marker entry.
TEST_F(ScriptedRun, TheForcesPageMakesAFormationAndTheDetailsShowTheLongName)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/units.script", output), 0) << output;
    EXPECT_NE(output.find("Strategic Airfield\n"), std::string::npos) << output;
    EXPECT_NE(output.find("[1] 1st Inf. Rifle\n"), std::string::npos) << output;
    // The details' type words and record: a rifle brigade moves on foot; its crew is counted.
    EXPECT_NE(output.find("On foot\n"), std::string::npos) << output;
    for (const char* png : {"marker_menu.png", "forces_formed.png", "unit_summary.png", "forces_released.png"})
        EXPECT_TRUE(std::filesystem::exists(shot(png))) << png;
}

// Research, the cabinet and operations from the screens, in a game folder whose second
// technology of the list (Fertilisers) is cheap: researched from its page, it stays chosen
// there, queued, and is known three days later; the cabinet shows the science minister,
// whole, and no minister's figures in a department without a post; the operations page a
// satellite programme with its development time.
TEST_F(ScriptedRun, ATechnologyResearchedFromItsPageBecomesKnown)
{
    const std::filesystem::path rules = root_ / "data" / "INI" / "TTR.CSV";
    std::string text;
    {
        std::ifstream in(rules);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string row = "\n4, 2, 20, 4, 1, 0, 1, 3, 0.05, 0.02, 2, 20000000,";
    const size_t at = text.find(row);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, row.size(), "\n4, 2, 20, 4, 1, 0, 1, 3, 0.05, 0.02, 0.01, 100000,");
    std::ofstream(rules, std::ios::binary) << text;

    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/departments.script", output), 0) << output;
    const std::vector<std::string> lines = printedLines(output);
    ASSERT_EQ(lines.size(), 13u) << output;
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6),
              (std::vector<std::string>{"Fertilisers", "Unknown", "Fertilisers", "Queued", "Fertilisers", "Known"}))
        << output;
    EXPECT_FALSE(lines[6].empty()) << output;   // the science minister's name
    // The land department has no post: no age, gender, leaning or mood.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 7, lines.begin() + 11), std::vector<std::string>(4)) << output;
    EXPECT_EQ(lines[11], "Observation") << output;
    EXPECT_EQ(lines[12], "90 days") << output;
    for (const char* name : {"technologies.png", "researched.png", "research.png", "cabinet.png", "cabinet_no_post.png",
                             "operations.png"})
        EXPECT_TRUE(std::filesystem::exists(shot(name))) << name;
}

// Diplomacy from the screens: a trade agreement offered to a neighbour on both sides, sent;
// once the answer is listed, the mail from that region shows it; a new mail is begun and the
// scores are paged; then war on the neighbour, whose Peace button offers a peace treaty on
// both sides, and a day of that war, after which the world congress's warning names us and
// the war's mail shows its line whole.
TEST_F(ScriptedRun, AnOfferIsSentAndTheMailShowsTheAnswer)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/diplomacy.script", output), 0) << output;
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = output.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(output.substr(at, end - at));
    // The chosen region, the treaty on both sides of the offer.
    const auto has = [&](const std::string& s) { return std::find(lines.begin(), lines.end(), s) != lines.end(); };
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("Trade Agreement")), 2) << output;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("Peace Treaty")), 2) << output;
    // The answer: a mail from the region the offer went to, accepting or refusing it.
    std::string region;
    for (const std::string& l : lines)
        if (l.rfind("Commonwealth", 0) == 0 || l.rfind("Federation", 0) == 0 || l.rfind("Kingdom", 0) == 0) {
            region = l;
            break;
        }
    ASSERT_FALSE(region.empty()) << output;
    bool fromThem = false;
    for (const std::string& l : lines)
        fromThem |= l.rfind(region + " (", 0) == 0;
    EXPECT_TRUE(fromThem) << output;
    EXPECT_TRUE(has("Offer refused") || has("Offer accepted") || has("Offer fell through")) << output;
    EXPECT_TRUE(has("Greetings")) << output;   // the heading of a new mail, typed in place
    for (const char* name : {"state.png", "relations.png", "empty.png", "offer.png", "techs.png", "goods.png",
                             "goods_daily.png", "mail.png",
                             "compose.png", "population.png", "peace.png"})
        EXPECT_TRUE(std::filesystem::exists(shot(name))) << name;
}

// Grain offered to another region yearly and money monthly, for nothing: once accepted, the
// state page's agreements and the offer screen's treaties in force show each agreement whole
// (the script checks that no row is cut), its amount as the offer screen wrote it, one payment
// made. The budget's loans show a loan by what it owes, repayable, and each agreement the
// region pays headed by the region paid, not repayable (the script checks the repay button).
TEST_F(ScriptedRun, AnAgreementsRowShowsWholeOnTheStatePageTheOfferScreenAndTheBudget)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/agreement_rows.script", output), 0) << output;
    // The offer's rows, the state page's, the offer screen's first, the budget's loan and its
    // two agreements.
    const std::vector<std::string> rows = printedLines(output);
    ASSERT_EQ(rows.size(), 8u) << output;
    ASSERT_EQ(rows[0].rfind("5x yearly Grain ", 0), 0u) << rows[0];
    const std::string grain = rows[0].substr(std::string("5x yearly Grain ").size());
    ASSERT_EQ(rows[1].rfind("12x monthly $ ", 0), 0u) << rows[1];
    const std::string money = rows[1].substr(std::string("12x monthly ").size());
    EXPECT_EQ(rows[2], "4x yearly Grain " + grain);
    EXPECT_EQ(rows[3], "11x monthly " + money);
    EXPECT_EQ(rows[4], rows[2]);
    // A loan: the word, what it owes, its date.
    EXPECT_EQ(rows[5].rfind("Loan | $ ", 0), 0u) << rows[5];
    EXPECT_EQ(std::count(rows[5].begin(), rows[5].end(), '|'), 2) << rows[5];
    // The agreements, after the short name of the region they pay (the third of the list).
    EXPECT_EQ(rows[6], "Deikoum: " + rows[2]);
    EXPECT_EQ(rows[7], "Deikoum: " + rows[3]);
    for (const char* png : {"agreement_state.png", "agreement_offer_page.png", "agreement_budget_loan.png", "agreement_budget.png"})
        EXPECT_TRUE(std::filesystem::exists(shot(png))) << png;
}

// Stepping the state page to a region of another continent opens that continent in the
// region list, so the shown region's row is there to choose.
TEST_F(ScriptedRun, TheStatePagesRegionListOpensTheSteppedRegionsContinent)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/state_regions.script", output), 0) << output;
    EXPECT_TRUE(std::filesystem::exists(shot("state_regions_stepped.png")));
}

// The new-game page names each region with the leader the game gives it, also when the
// player chose a leaning for his region (the start's draw of leaders follows it); the state
// page opens on our own region and calls its stance ours.
TEST_F(ScriptedRun, TheNewGamePagesLeadersAreTheGamesAndOurStanceIsOurselves)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/setup_leaders.script", output), 0) << output;
    const std::string row = "Commonwealth of Deikoum - ";
    const size_t at = output.find(row);
    ASSERT_NE(at, std::string::npos) << output;
    const std::string shown = output.substr(at + row.size(), output.find('\n', at) - at - row.size());
    ASSERT_FALSE(shown.empty()) << output;
    EXPECT_NE(output.find("\nCommonwealth of Deikoum\n" + shown + "\n"), std::string::npos) << shown << "\n" << output;
    for (const char* name : {"setup_leaders.png", "own_stance.png", "setup_leaders_game.png"})
        EXPECT_TRUE(std::filesystem::exists(shot(name))) << name;
}

// Saved games the loader refuses, an empty file loaded from the main menu and the first part of
// a saved game loaded from the game menu of a running game: a notice names the file and says
// why, whole, from its first letter (no chat column before it), until it is closed; over the
// main menu, and over the running game, which goes on (the script checks the game screen).
TEST_F(ScriptedRun, ASavedGameTheLoaderRefusesIsNamedInANotice)
{
    const std::filesystem::path saves = root_ / "share" / "Ravelstone" / "Dunmark QV" / "Savegame";
    std::error_code ec;
    std::filesystem::create_directories(saves, ec);
    std::ofstream(saves / "Empty.SAV", std::ios::binary);
    const auto bundled = plat::readFile(std::string(DUNMARK_DATA_DIR) + "/CacheQV/Gaiaworld.SAV");
    ASSERT_TRUE(bundled.has_value() && bundled->size() > 2000);
    std::ofstream(saves / "Cut short.SAV", std::ios::binary).write(reinterpret_cast<const char*>(bundled->data()), 2000);
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/refused_save.script", output), 0) << output;
    const std::vector<std::string> lines = printedLines(output);
    ASSERT_EQ(lines.size(), 2u) << output;
    EXPECT_EQ(lines[0], "The saved game " + (saves / "Empty.SAV").string() + " is empty") << output;
    EXPECT_EQ(lines[1].rfind("The saved game " + (saves / "Cut short.SAV").string() + " is cut short (", 0), 0u)
        << output;
    for (const char* name : {"refused_from_menu.png", "refused_from_game.png"})
        EXPECT_TRUE(std::filesystem::exists(shot(name))) << name;
}

// A world made over the bundled map with a size of its own (worldgen only writes over it when
// given --replace) leaves the bundled scenario's units and capitals off the map: the headless
// runner refuses the scenario at once, and the game program's Start leaves the player at the
// main menu with a notice, each naming the scenario, the map and both sizes.
TEST_F(ScriptedRun, AScenarioWhoseUnitsLieOffItsMapIsRefusedAtTheStart)
{
    const std::filesystem::path data = root_ / "data", map = data / "MAPS" / "SixteenRealms.MAPX";
    const auto bundled = plat::readFile(map.string());
    const std::string out = (root_ / "tool.txt").string();
    std::vector<std::string> worldgen{DUNMARK_BINARY_DIR "/worldgen", "--data", data.string(), "--seed", "5",
                                      "--size", "64", "32", "--regions", "4"};
    EXPECT_EQ(child_runs::run(worldgen, out), 1) << child_runs::readText(out);
    EXPECT_NE(child_runs::readText(out).find("worldgen: nothing written: " + map.string() + " is there already"),
              std::string::npos)
        << child_runs::readText(out);
    EXPECT_EQ(plat::readFile(map.string()), bundled);
    worldgen.push_back("--replace");
    ASSERT_EQ(child_runs::run(worldgen, out), 0) << child_runs::readText(out);
    const std::string refused = "the scenario \"Sixteen Realms\" needs a map of at least ";
    const std::string itsMap = ", and its map \"SixteenRealms\" has 64 x 32: ";
    EXPECT_EQ(child_runs::run({DUNMARK_HEADLESS, "--days", "2"}, out, data.string(),
                              {"XDG_CONFIG_HOME=" + (root_ / "config").string(),
                               "XDG_DATA_HOME=" + (root_ / "share").string()}),
              1);
    const std::string said = child_runs::readText(out);
    EXPECT_EQ(said.rfind("headless: " + refused, 0), 0u) << said;
    EXPECT_NE(said.find(itsMap), std::string::npos) << said;
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/misfit_map.script", output), 0) << output;
    const std::vector<std::string> lines = printedLines(output);
    ASSERT_EQ(lines.size(), 1u) << output;
    EXPECT_EQ(lines[0].rfind("The" + refused.substr(3), 0), 0u) << output;
    EXPECT_NE(lines[0].find(itsMap), std::string::npos) << output;
    EXPECT_TRUE(std::filesystem::exists(shot("misfit_refused.png")));
}

// A game folder whose scenario folder is empty: the runner says which scenario is missing and
// that there are none; the game program's New game lists none and its Start takes no click
// (the script checks it stays on the page with no notice); a saved game still loads.
TEST_F(ScriptedRun, AFolderWithoutScenariosSaysSoAndStillLoadsSavedGames)
{
    for (const auto& file : std::filesystem::directory_iterator(root_ / "data" / "SCENARIOQV"))
        std::filesystem::remove_all(file.path());
    const std::filesystem::path saves = root_ / "share" / "Ravelstone" / "Dunmark QV" / "Savegame";
    std::filesystem::create_directories(saves);
    std::filesystem::copy_file(std::filesystem::path(DUNMARK_DATA_DIR) / "CacheQV" / "Gaiaworld.SAV", saves / "Kept.SAV");
    const std::string out = (root_ / "run.txt").string();
    EXPECT_EQ(child_runs::run({DUNMARK_HEADLESS, "--days", "1"}, out, (root_ / "data").string(),
                              {"XDG_CONFIG_HOME=" + (root_ / "config").string(),
                               "XDG_DATA_HOME=" + (root_ / "share").string()}),
              1);
    EXPECT_NE(child_runs::readText(out).find("headless: there is no scenario \"Sixteen Realms\" (scenarios here: none)\n"),
              std::string::npos)
        << child_runs::readText(out);
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/no_scenarios.script", output), 0) << output;
    const std::vector<std::string> lines = printedLines(output);
    ASSERT_EQ(lines.size(), 1u) << output;
    EXPECT_FALSE(lines[0].empty()) << output;   // the loaded game's date
    EXPECT_EQ(output.find("cannot be started"), std::string::npos) << output;
    EXPECT_TRUE(std::filesystem::exists(shot("no_scenarios.png")));
}

// A scenario whose victory hex lies off its map, its units and capitals on it, starts without
// a victory hex: the runner's output says so in one line, and so does the session log.
TEST_F(ScriptedRun, AVictoryHexOffTheMapIsNoneAndSaidSo)
{
    const std::filesystem::path scenario = root_ / "data" / "SCENARIOQV" / "Sixteen Realms.Scenario";
    std::string text = child_runs::readText(scenario.string());
    const size_t at = text.find("victoryhex:\t");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, text.find('\r', at) - at, "victoryhex:\t174, 900, ");
    std::ofstream(scenario, std::ios::binary | std::ios::trunc) << text;
    const std::string out = (root_ / "run.txt").string();
    EXPECT_EQ(child_runs::run({DUNMARK_HEADLESS, "--days", "1"}, out, (root_ / "data").string(),
                              {"XDG_CONFIG_HOME=" + (root_ / "config").string(),
                               "XDG_DATA_HOME=" + (root_ / "share").string()}),
              0)
        << child_runs::readText(out);
    const std::string said = child_runs::readText(out), note = "the victory hex 174, 900 lies off the map (256 x 128 "
                                                                 "hexes): the game has no victory hex";
    EXPECT_NE(child_runs::lineStarting(said, "scenario: " + note), "") << said;
    const std::string log = child_runs::lineStarting(said, "session log: ");
    ASSERT_NE(log, "") << said;
    EXPECT_NE(child_runs::readText(log.substr(13)).find("DKLOG: Scenario: " + note + "\n"), std::string::npos);
}

// Writes the bundled saved game into a person's network save folder under the name given; with
// `damagedMap` its map part is damaged and its game part whole (the lobby, which reads only the
// game part, lists it and its regions; the load at the start refuses it). False when it could
// not be written.
bool putNetworkSave(const std::filesystem::path& saves, const std::string& name, bool damagedMap)
{
    std::error_code ec;
    std::filesystem::create_directories(saves, ec);
    auto file = plat::readFile(std::string(DUNMARK_DATA_DIR) + "/CacheQV/Gaiaworld.SAV");
    if (!file.has_value() || file->size() <= kSaveHeaderSize) return false;
    std::vector<uint8_t>& bytes = *file;
    if (damagedMap) {
        // No checksums, as a writer that keeps none: the damage reaches the map part's reader.
        std::fill_n(bytes.begin() + std::ptrdiff_t(kSaveChecksumOffset), sizeof(SaveChecksums), uint8_t(0));
        uint32_t map = 0;
        std::memcpy(&map, bytes.data() + 88, 4);
        if (size_t(map) + 72 >= bytes.size()) return false;
        const int32_t hexes = 0x7FFFFFFF;   // the map header's hex count
        std::memcpy(bytes.data() + map + 68, &hexes, 4);
    }
    std::ofstream out(saves / (name + ".SAV"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// A network game started from the lobby on a saved game that the host's own copy of cannot be
// loaded (its map part is damaged; the lobby, which reads only the game part, lists it and its
// regions): the host is left at the main menu with a notice over it that names the file and
// says why.
TEST_F(ScriptedRun, ASavedGameTheLobbyStartsAndTheLoaderRefusesIsNamedInANotice)
{
    const std::filesystem::path saves = root_ / "share" / "Ravelstone" / "Dunmark QV" / "Savegame" / "Multiplayer";
    ASSERT_TRUE(putNetworkSave(saves, "MPSAVE-Broken-1-QV", true));
    std::string output;
    const std::string port = std::to_string(53000 + getpid() % 1000);
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/refused_lobby_save.script", output,
                  "-host Evening -player Hosty -port " + port),
              0)
        << output;
    const std::vector<std::string> lines = printedLines(output);
    ASSERT_EQ(lines.size(), 1u) << output;
    EXPECT_EQ(lines[0], "The saved game " + (saves / "MPSAVE-Broken-1-QV.SAV").string() +
                            " is damaged (the map part is bad)")
        << output;
    EXPECT_TRUE(std::filesystem::exists(shot("refused_from_lobby.png")));
}

// War declared on a region: its status line shows over the map's bottom right corner; Peace
// pressed at once opens the offer popup over the line, which covers it (the popup's treaty box
// is one colour where the line lies under it), while the line's end beside the popup still
// shows over the map (near-white letters on the map's green).
TEST_F(ScriptedRun, StatusLinesLieOverTheMapAndUnderAPopup)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/status_lines.script", output), 0) << output;
    plat::Image none, over, under;
    for (auto [name, im] : {std::pair{"lines_none.png", &none}, {"lines_over_map.png", &over},
                            {"lines_under_popup.png", &under}}) {
        const auto bytes = plat::readFile(shot(name).string());
        ASSERT_TRUE(bytes.has_value()) << name;
        std::string error;
        ASSERT_TRUE(plat::decodePng(bytes->data(), bytes->size(), *im, error)) << error;
        ASSERT_EQ(im->width, 1024);
        ASSERT_EQ(im->height, 768);
    }
    // The newest line's band: the rows just above the bottom bar, at the map's right edge.
    const auto letters = [](const plat::Image& im, int left) {
        int count = 0;
        for (int y = 538; y < 562; ++y)
            for (int x = left; x < 1016; ++x) {
                const uint32_t p = im.at(x, y);
                count += ((p & 0xFF) >= 200 && ((p >> 8) & 0xFF) >= 200 && ((p >> 16) & 0xFF) >= 200) ? 1 : 0;
            }
        return count;
    };
    EXPECT_EQ(letters(none, 870), 0);
    EXPECT_GT(letters(over, 870), 40);
    EXPECT_GT(letters(under, 870), 40);
    // Under the popup, its treaty box reads as it does at its left edge, where no line reaches.
    int differing = 0;
    for (int y = 538; y < 560; y += 2)
        for (int x = 700; x < 840; x += 2) {
            const uint32_t p = under.at(x, y), q = under.at(530, y);
            for (int shift : {0, 8, 16})
                differing += std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > 8 ? 1 : 0;
        }
    EXPECT_EQ(differing, 0);
}

// A status line wider than the map at 1024x768 (a save refused where a file stands in the
// saved-game folder's place, under a long name: the file's whole path) wraps onto a second row
// of whole words: the newest line's last row, at the map's foot, is short, and the row above
// it runs most of the way across.
TEST_F(ScriptedRun, AStatusLineWiderThanTheMapWrapsOntoRows)
{
    const std::filesystem::path saves = root_ / "share" / "Ravelstone" / "Dunmark QV" / "Savegame";
    std::error_code ec;
    std::filesystem::create_directories(saves.parent_path(), ec);
    std::ofstream(saves, std::ios::binary) << "in the way";
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/status_long_line.script", output), 0) << output;
    EXPECT_NE(output.find("Driskbakhei-QV.SAV cannot be written (Not a directory)\n"), std::string::npos) << output;
    plat::Image im;
    ASSERT_TRUE(shotImage("status_long_line.png", im));
    ASSERT_EQ(im.width, 1024);
    ASSERT_EQ(im.height, 768);
    // The rightmost near-white letter pixel of a row's band.
    const auto rightmost = [&im](int top, int bottom) {
        int right = -1;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < im.width; ++x) {
                const uint32_t p = im.at(x, y);
                if ((p & 0xFF) >= 200 && ((p >> 8) & 0xFF) >= 200 && ((p >> 16) & 0xFF) >= 200)
                    right = std::max(right, x);
            }
        return right;
    };
    const int last = rightmost(541, 558), above = rightmost(524, 541);
    EXPECT_GT(last, 0);
    EXPECT_LT(last, 900);   // cut, the line's one row ran to the box's right end (1014)
    EXPECT_GT(above, 900);
}

// The save page's Load this name in the program: the game just saved under the name the page
// offers is loaded (a second session begins), and the game menu goes with the game it ended
// (the script waits for it to go), as the Load page's load takes it away.
TEST_F(ScriptedRun, LoadThisNameLoadsTheGameJustSavedAndTheMenuGoes)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/load_this_name.script", output), 0) << output;
    EXPECT_NE(output.find("saved game: "), std::string::npos) << output;
    size_t sessions = 0;
    for (size_t at = output.find("session log: "); at != std::string::npos; at = output.find("session log: ", at + 1))
        ++sessions;
    EXPECT_EQ(sessions, 2u) << output;
}

// The game menu from the keyboard: a day played, saved under a typed name, loaded back from
// the list (the date is the saved one), the options opened from the menu and the grid switch
// turned, then out to the main menu and the saved game loaded from there; with the tip of the
// day at the start, as a person's first game shows it.
TEST_F(ScriptedRun, SaveLoadAndOptionsFromTheGameMenu)
{
    std::filesystem::remove(personalOptions());
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/escape_menu.script", output), 0) << output;
    const size_t first = output.find("Mar 2, 2031\n");
    ASSERT_NE(first, std::string::npos) << output;
    EXPECT_NE(output.find("Mar 2, 2031\n", first + 1), std::string::npos) << "the loaded game's date\n" << output;
    const std::filesystem::path saves = root_ / "share" / "Ravelstone" / "Dunmark QV" / "Savegame";
    EXPECT_TRUE(std::filesystem::exists(saves / "Gaiaworld - No Unitsday two-QV.SAV")) << output;
    // The grid switch was written to the person's options file, not the game folder's.
    std::ifstream in(personalOptions(), std::ios::binary);
    const std::string options(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(options.find("ovshowgrid:\t0, "), std::string::npos);
    for (const char* name :
         {"tip.png", "escape_menu.png", "escape_save.png", "escape_load.png", "options.png", "load_from_menu.png"})
        EXPECT_TRUE(std::filesystem::exists(shot(name))) << name;
    // The game menu's panel sits over the middle of the map.
    const auto bytes = plat::readFile((shot("escape_menu.png")).string());
    ASSERT_TRUE(bytes.has_value());
    plat::Image im;
    std::string error;
    ASSERT_TRUE(plat::decodePng(bytes->data(), bytes->size(), im, error)) << error;
    const auto panel = im.at(512, 400), beside = im.at(100, 400);
    EXPECT_NE(panel & 0xF0F0F0u, beside & 0xF0F0F0u);
}

// A loaded game's pages open as a first start's do, whatever the game before left chosen: the
// hex panel's Hex tab lit over its hex page, the minimap in its place, the defence page's land
// branch; after the way back to the main menu and after the game menu's Load alike (the
// script checks each tab).
TEST_F(ScriptedRun, ALoadedGameOpensItsPagesOnTheirFirstTabs)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/tabs_after_load.script", output), 0) << output;
    for (const char* name : {"tabs_first_game.png", "tabs_loaded.png", "tabs_loaded_defence.png", "tabs_loaded_in_game.png"})
        EXPECT_TRUE(std::filesystem::exists(shot(name))) << name;
}

// The options' choice rows light what the options hold on the first opening and after a
// choice; a single-player game's save page offers no save for all (the script checks each).
TEST_F(ScriptedRun, TheOptionsLightTheirChoicesAndASingleGameSavesAlone)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/options_choices.script", output), 0) << output;
    EXPECT_EQ(printedLines(output), (std::vector<std::string>{"10.00", "Off", "5.00", "7"})) << output;
    for (const char* name : {"options_first.png", "options_again.png", "save_single.png"})
        EXPECT_TRUE(std::filesystem::exists(shot(name))) << name;
}

// The map between the game screen's bars in two screenshots of one view: the mean brightness
// of each and the share of sampled pixels (every second one across and down) that differ by
// more than a few levels in a channel. The corner where status lines come and go is left out.
struct MapViews {
    double meanA = 0.0, meanB = 0.0, differing = 1.0;
};
MapViews compareMapViews(const std::filesystem::path& a, const std::filesystem::path& b)
{
    plat::Image images[2];
    for (int i = 0; i < 2; ++i) {
        const auto bytes = plat::readFile((i == 0 ? a : b).string());
        std::string error;
        if (!bytes || !plat::decodePng(bytes->data(), bytes->size(), images[i], error) || images[i].width != 1024 ||
            images[i].height != 768)
            return {};
    }
    auto channel = [](uint32_t p, int shift) { return int((p >> shift) & 0xFF); };
    MapViews views;
    views.differing = 0.0;
    int samples = 0, differing = 0;
    for (int y = 100; y < 565; y += 2)
        for (int x = 0; x < 1024; x += 2) {
            if (x >= 740 && y >= 525)
                continue;
            const uint32_t p = images[0].at(x, y), q = images[1].at(x, y);
            bool differs = false;
            for (int shift : {0, 8, 16}) {
                views.meanA += channel(p, shift) / 3.0;
                views.meanB += channel(q, shift) / 3.0;
                differs = differs || std::abs(channel(p, shift) - channel(q, shift)) > 8;
            }
            ++samples;
            differing += differs ? 1 : 0;
        }
    views.meanA /= samples;
    views.meanB /= samples;
    views.differing = double(differing) / samples;
    return views;
}

// A game saved and loaded back from the game menu is the game it was saved from: the same
// state hash, the same paused view of the map (the unit and facility models and the fog of
// war), a technology's effect named in full and the cabinet post's priorities with their Set
// button; a form of government pressed on the new-game page and left with Back reaches
// nothing when the save is loaded from the main menu (the hash again). A second program,
// which has read no rules before, loads the same save: the same hash and view, the region's
// group named by its continent, and the defence facilities grouped by the defence classes (the airfield among the area defences).
TEST_F(ScriptedRun, ASavedGameLoadsBackAsTheGameItWasSavedFrom)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/save_load_view.script", output), 0) << output;
    const std::vector<std::string> lines = printedLines(output);
    ASSERT_EQ(lines.size(), 6u) << output;
    const std::string& saved = lines[0];
    EXPECT_EQ(saved.rfind("state hash ", 0), 0u) << output;
    EXPECT_EQ(lines[1], saved) << output;   // loaded from the game menu
    EXPECT_EQ(lines[5], saved) << output;   // loaded from the main menu after the set-up page
    EXPECT_EQ(lines[2], "Fertilisers") << output;
    EXPECT_EQ(lines[3], "Farm output change +5 %") << output;
    EXPECT_EQ(lines[4], "A second design") << output;
    const MapViews loaded = compareMapViews(shot("saved_view.png"), shot("loaded_view.png"));
    EXPECT_NEAR(loaded.meanB, loaded.meanA, loaded.meanA * 0.01);
    EXPECT_LT(loaded.differing, 0.002);

    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/load_fresh.script", output), 0) << output;
    const std::vector<std::string> fresh = printedLines(output);
    ASSERT_EQ(fresh.size(), 6u) << output;
    EXPECT_EQ(fresh[0], saved) << output;
    EXPECT_EQ(fresh[1], "Fertilisers") << output;
    EXPECT_EQ(fresh[2], "Farm output change +5 %") << output;
    EXPECT_EQ(fresh[3], "A second design") << output;
    EXPECT_GE(std::atoi(fresh[4].c_str()), 1) << output;   // the area defences
    const MapViews again = compareMapViews(shot("saved_view.png"), shot("fresh_view.png"));
    EXPECT_NEAR(again.meanB, again.meanA, again.meanA * 0.01);
    EXPECT_LT(again.differing, 0.002);
}

// The distance tool of a game does not reach a game loaded after it: the land page's links
// figure of a hex without links, measured 120 km from the capital before the save, reads 0 km
// after the load, and the place page's Stop is hidden.
TEST_F(ScriptedRun, ALoadedGameShowsTheHexsLinksNotTheEarlierDistance)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/links_after_load.script", output), 0) << output;
    EXPECT_EQ(printedLines(output), std::vector<std::string>{"0 km"}) << output;
    EXPECT_TRUE(std::filesystem::exists(shot("links_after_load.png")));
}

// The facility page steps through the picked facility's type: of two coal mines, Next from
// the first picks the second and Previous the first again; from the hex's base picked with
// its B button, the base's Next steps to the other mine's industrial estate.
TEST_F(ScriptedRun, TheFacilityPageStepsThroughThePickedFacilitysType)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/facility_page.script", output), 0) << output;
    EXPECT_TRUE(std::filesystem::exists(shot("facility_next.png")));
}

// A page whose subject is gone shows none of its figures: a brigade picked from the hex's
// unit list leaves the facility page with no facility picked; the technologies page opened
// again with no row chosen, and after a load, shows no technology's points, risk, status,
// opinion or effects (they stayed, with the name gone, or showed the technology chosen
// before the load); the treasury page opened again shows no rate of the tax chosen before.
TEST_F(ScriptedRun, APageWhoseSubjectIsGoneShowsNoneOfItsFigures)
{
    std::string output;
    ASSERT_EQ(run(DUNMARK_TEST_DIR "/scripts/subject_gone.script", output), 0) << output;
    EXPECT_EQ(printedLines(output), (std::vector<std::string>{"",   // the facility page's name
                                                              "2.0", "Farm output change +5 %",   // Fertilisers
                                                              "", "", "", "", "", "",   // none chosen
                                                              "Queued",   // researched
                                                              "", "",   // loaded
                                                              "Choose a tax: 1 .. 8", "", ""}))   // no tax chosen
        << output;
    for (const char* name : {"subject_no_facility.png", "subject_chosen.png", "subject_gone.png", "subject_after_load.png",
                             "subject_treasury.png"})
        EXPECT_TRUE(std::filesystem::exists(shot(name))) << name;
}

// One copy of the program in a network game of several copies on one port, as a child process
// the test can hold up: its own settings and files under root/<who>, the output in
// root/<who>.txt.
child_runs::Child startCopy(const std::filesystem::path& root, const char* who, const std::string& args,
                            const std::string& port, const char* script, const char* data = "data")
{
    std::vector<std::string> argv{DUNMARK_BINARY_DIR "/dunmark"};
    for (const std::string& word : child_runs::words(args)) argv.push_back(word);
    argv.insert(argv.end(), {"-port", port, "--script", std::string(DUNMARK_TEST_DIR "/scripts/") + script});
    return child_runs::start(argv, (root / who).string() + ".txt", (root / data).string(),
                             {"ASAN_OPTIONS=detect_leaks=0", "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                              "XDG_CONFIG_HOME=" + (root / who / "config").string(),
                              "XDG_DATA_HOME=" + (root / who / "share").string()});
}

// Copies on 127.0.0.1, the host first and each joiner once the host answers a search of the
// port with the joiners before it in its session (tests/host_answers.h), so that they join in
// order however long each takes to start; `during` runs while they play (it may hold one up).
// Each output ends with "rc=" and the copy's exit status (-1 when it was stopped past the time
// given, or was never started because the host never answered: the test then fails naming it).
struct Copy {
    const char* who;
    std::string args;
    const char* script;
    const char* data = "data";   // its game folder, under the test's folder
};
using WhileCopiesPlay = std::function<void(const std::vector<child_runs::Child>& copies,
                                           std::chrono::steady_clock::time_point deadline)>;
std::vector<std::string> runCopies(const std::filesystem::path& root, int portBase, int seconds,
                                   const std::vector<Copy>& copies, const WhileCopiesPlay& during = {})
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    seconds *= 3;   // a sanitizer runs the program several times slower
#endif
    const std::string port = std::to_string(portBase + getpid() % 1000);
    const auto deadline = child_runs::hangDeadline(std::chrono::seconds(seconds));
    std::vector<child_runs::Child> children;
    for (const Copy& copy : copies) {
        if (!children.empty()) {
            const testing::AssertionResult ready =
                child_runs::hostAnswers(children.front(), port, deadline, uint32_t(children.size()));
            if (!ready) {
                ADD_FAILURE() << ready.message();
                break;
            }
        }
        children.push_back(startCopy(root, copy.who, copy.args, port, copy.script, copy.data));
    }
    // Without all of them the game cannot be played: those started are stopped.
    const bool allStarted = children.size() == copies.size();
    if (during && allStarted) during(children, deadline);
    std::vector<std::string> outputs;
    for (child_runs::Child& child : children) {
        const int status = child_runs::finish(child, allStarted ? deadline : std::chrono::steady_clock::now());
        outputs.push_back(child_runs::readText(child.output) + "rc=" + std::to_string(status) + "\n");
    }
    while (outputs.size() < copies.size()) outputs.push_back("not started: the host never answered\nrc=-1\n");
    return outputs;
}

struct TwoCopies {
    std::string host, join;
};
using WhilePlaying = std::function<void(const child_runs::Child& host, const child_runs::Child& join,
                                        std::chrono::steady_clock::time_point deadline)>;
TwoCopies runTwoCopies(const std::filesystem::path& root, int portBase, int seconds, const std::string& hostArgs,
                       const char* hostScript, const std::string& joinArgs, const char* joinScript,
                       const WhilePlaying& during = {})
{
    const std::vector<std::string> outputs = runCopies(
        root, portBase, seconds, {{"host", hostArgs, hostScript}, {"join", joinArgs, joinScript}},
        [&during](const std::vector<child_runs::Child>& copies, std::chrono::steady_clock::time_point deadline) {
            if (during) during(copies[0], copies[1], deadline);
        });
    return {outputs[0], outputs[1]};
}

// Two copies of the program meet through the multiplayer page: one hosts from it, the other
// types the host's address, picks the session the search finds and joins; both reach the
// network lobby page.
TEST_F(ScriptedRun, TwoCopiesMeetThroughTheMultiplayerPage)
{
    const TwoCopies run =
        runTwoCopies(root_, 48000, 120, "-player Hosty", "menu_host.script", "-player Joiny", "menu_join.script");
    EXPECT_NE(run.host.find("rc=0"), std::string::npos) << run.host;
    EXPECT_NE(run.join.find("rc=0"), std::string::npos) << run.join;
    EXPECT_NE(run.join.find("Looking for a host at 127.0.0.1"), std::string::npos) << run.join;
}

// Two copies of the program on 127.0.0.1: one hosts, one joins; the host gives both players
// regions in the lobby page, both say ready, the host starts, two days pass at full speed and
// the host pauses; both print the same state hash at the same minute. Meanwhile the joiner
// types and sends two chat lines (its script checks the line keeps what is typed and has the
// keyboard again after Enter): its keys pause nobody's game, so the host's two days pass.
TEST_F(ScriptedRun, TwoCopiesPlayOneNetworkGameStartedFromTheLobby)
{
    const TwoCopies run = runTwoCopies(root_, 47000, 170, "-host Test -player Hosty", "lobby_host.script",
                                       "-client 127.0.0.1 -player Joiny", "lobby_join.script");
    const std::string& host = run.host;
    const std::string& join = run.join;
    // Each side's output shows with either failure: one side often fails because of the other.
    ASSERT_NE(host.find("rc=0"), std::string::npos) << host << join;
    ASSERT_NE(join.find("rc=0"), std::string::npos) << join << host;
    auto hashLine = [](const std::string& text) {
        const size_t at = text.find("state hash ");
        return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
    };
    ASSERT_FALSE(hashLine(host).empty()) << host;
    // The difficulty the host chose in the lobby reached the joiner (both play it: the hashes).
    EXPECT_NE(host.find("Very Hard\n"), std::string::npos) << host;
    EXPECT_NE(join.find("Very Hard\n"), std::string::npos) << join;
    // So did the victory condition: both play under it, read from each side's set-up.
    EXPECT_NE(host.find("\nHeadquarters race\n"), std::string::npos) << host;
    EXPECT_NE(join.find("\nHeadquarters race\n"), std::string::npos) << join;
    // The host's research slider moved its region's spending (a command both copies ran: the
    // hashes below).
    EXPECT_EQ(host.find("\n100 %\n"), std::string::npos) << host;
    EXPECT_NE(host.find(" %\n"), std::string::npos) << host;
    EXPECT_EQ(hashLine(host), hashLine(join)) << host << join;
    EXPECT_NE(host.find("Mar 3, 2031"), std::string::npos) << host;
    // The joiner's player page named nobody while no player was picked (its first print).
    const std::vector<std::string> printed = printedLines(join);
    ASSERT_FALSE(printed.empty()) << join;
    EXPECT_EQ(printed.front(), "") << join;
    // Each arrival names its player once, before the line.
    EXPECT_NE(join.find("chat: Hosty : has joined the game.\n"), std::string::npos) << join;
    EXPECT_NE(join.find("chat: Joiny : has joined the game.\n"), std::string::npos) << join;
}

// The chat of a network game, two copies, the joiner under the longest name a player may take
// (15 W's): the lobby's player list shows its row whole (over two rows); on each copy the T
// that opens the chat is not typed into the line ("hello" goes out as typed, not "thello"); a
// line of 110 W's shows inside its field with its caret; a line typed past the field's end
// goes whole, as the field showed it, its last word included; the players' popup shows every
// slot's lines whole.
TEST_F(ScriptedRun, ChatLinesGoAsTypedAndShowWhole)
{
    const TwoCopies run = runTwoCopies(root_, 55000, 120, "-host Test -player Hosty", "chat_host.script",
                                       "-client 127.0.0.1 -player WWWWWWWWWWWWWWW", "chat_join.script");
    ASSERT_NE(run.host.find("rc=0"), std::string::npos) << run.host << run.join;
    ASSERT_NE(run.join.find("rc=0"), std::string::npos) << run.join << run.host;
    // Each copy's "hello", on both copies.
    for (const std::string* side : {&run.host, &run.join}) {
        int hellos = 0;
        for (size_t at = side->find(" : (All) hello\n"); at != std::string::npos; at = side->find(" : (All) hello\n", at + 1))
            ++hellos;
        EXPECT_EQ(hellos, 2) << *side;
        EXPECT_NE(side->find("chat: Hosty : (All) hello\n"), std::string::npos) << *side;
    }
    // What the field held when Return went is what arrived on the host, after its label.
    const std::string typed = std::string(99, 'a') + " omega";
    EXPECT_NE(run.join.find("\n" + typed + "\n"), std::string::npos) << run.join;
    EXPECT_NE(run.host.find(" : (All) " + typed + "\n"), std::string::npos) << run.host;
    EXPECT_EQ(run.host.find("omega m"), std::string::npos) << run.host;
}

// A joiner quits a running network game: the host pauses and its chat over the map shows the
// leave's line (the session's own, no sender's name before it) in the chat's light text over
// the map, where no line was drawn before the overlay drew itself every frame.
TEST_F(ScriptedRun, AJoinerWhoLeavesIsNamedInTheChatOverTheHostsMap)
{
    const TwoCopies run = runTwoCopies(root_, 49000, 170, "-host Test -player Hosty", "leave_host.script",
                                       "-client 127.0.0.1 -player Joiny", "leave_join.script");
    ASSERT_NE(run.host.find("rc=0"), std::string::npos) << run.host << run.join;
    ASSERT_NE(run.join.find("rc=0"), std::string::npos) << run.join << run.host;
    const auto bytes = plat::readFile((root_ / "host" / "share" / "Ravelstone" / "Dunmark QV" / "Screenshots" /
                                       "leave_host.png").string());
    ASSERT_TRUE(bytes.has_value());
    plat::Image im;
    std::string error;
    ASSERT_TRUE(plat::decodePng(bytes->data(), bytes->size(), im, error)) << error;
    // The overlay lies above the bottom bar at the map's left edge: its lines' text colour.
    int textPixels = 0;
    for (int y = im.height - 332; y < im.height - 206; ++y)
        for (int x = 6; x < 486; ++x) {
            const uint32_t p = im.at(x, y);
            const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            textPixels += std::abs(r - 0xE8) <= 12 && std::abs(g - 0xE0) <= 12 && std::abs(b - 0xC0) <= 12 ? 1 : 0;
        }
    EXPECT_GT(textPixels, 200);
}

// The host of a running network game is killed: the joiner is told within the time a gone
// player is given up (25 s after its last word), pauses with "HOST CONNECTION LOST." in the
// chat over its map, and its session log says the host's connection is lost (it said no more
// than that its wait for the others had begun).
TEST_F(ScriptedRun, AJoinerWhoseHostIsKilledIsToldAndPauses)
{
    std::chrono::steady_clock::time_point killed, told;
    const TwoCopies run = runTwoCopies(
        root_, 52000, 200, "-host Test -player Hosty", "lost_host_host.script", "-client 127.0.0.1 -player Joiny",
        "lost_host_join.script", [&](const child_runs::Child& host, const child_runs::Child& join, auto deadline) {
            const auto joinerSays = [&](const char* text) {
                return child_runs::readText(join.output).find(text) != std::string::npos;
            };
            while (std::chrono::steady_clock::now() < deadline && child_runs::running(join) &&
                   !joinerSays("Game speed set to Fastest."))
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::this_thread::sleep_for(std::chrono::seconds(3));
            kill(host.pid, SIGKILL);
            killed = std::chrono::steady_clock::now();
            while (std::chrono::steady_clock::now() < deadline && child_runs::running(join) &&
                   !joinerSays("HOST CONNECTION LOST."))
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            told = std::chrono::steady_clock::now();
        });
    ASSERT_NE(run.join.find("rc=0"), std::string::npos) << run.join << run.host;
    EXPECT_NE(run.join.find("chat:  : HOST CONNECTION LOST.\n"), std::string::npos) << run.join;
    // 25 s, and the frames that show it (a bound on a hang: a joiner that was never told waits
    // minutes for the line).
    EXPECT_LT(told - killed, std::chrono::seconds(45)) << run.join;
    std::smatch first, second;
    const std::regex hash("state hash [0-9a-f]+ at minute ([0-9]+)\n");
    ASSERT_TRUE(std::regex_search(run.join, first, hash)) << run.join;
    const std::string after = first.suffix();
    ASSERT_TRUE(std::regex_search(after, second, hash)) << run.join;
    EXPECT_EQ(first[1], second[1]) << "the game went on: " << run.join;
    std::string log;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_ / "join" / "share", ec))
        if (entry.path().filename().string().rfind("LOG-", 0) == 0) log = child_runs::readText(entry.path().string());
    EXPECT_NE(log.find("NetStage: the connection to the host is lost"), std::string::npos) << log;
}

// A joiner held up (stopped) right after its host welcomed it, whose host meanwhile gives it up
// or ends the session: once it runs again its lobby's chat says "HOST CONNECTION LOST.", as the
// chat over the map of a joiner that loses its host in the game does, at once (the host's
// goodbye waited for it), well within the time a silent host is given up. The test is the host.
TEST_F(ScriptedRun, AJoinerHeldUpWhileItsHostLeftIsToldInTheLobby)
{
    for (const bool dropped : {true, false}) {
        SCOPED_TRACE(dropped ? "the host gave the joiner up" : "the host ended its session");
        child_runs::TestHost host(53000, 1000, dropped ? 0 : 1);
        ASSERT_NE(host.port(), 0);
        const char* who = dropped ? "dropped" : "ended";
        child_runs::Child join = startCopy(root_, who, "-client 127.0.0.1 -player Joiny", std::to_string(host.port()),
                                           "lost_host_lobby.script");
        const auto deadline = child_runs::hangDeadline(std::chrono::seconds(60));
        const auto inTheLobby = [&join] {   // it printed the session's name there
            return child_runs::readText(join.output).find("\nTest\n") != std::string::npos;
        };
        ASSERT_TRUE(host.joinedBy(join, deadline, inTheLobby)) << child_runs::readText(join.output);
        const auto going = host.leaveWhileHeld(join, dropped);
        while (child_runs::running(join) && std::chrono::steady_clock::now() < deadline &&
               child_runs::readText(join.output).find("HOST CONNECTION LOST.") == std::string::npos)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto told = std::chrono::steady_clock::now() - going;
        EXPECT_EQ(child_runs::finish(join, deadline), 0) << child_runs::readText(join.output);
        const std::string output = child_runs::readText(join.output);
        EXPECT_NE(output.find("chat:  : HOST CONNECTION LOST.\n"), std::string::npos) << output;
        EXPECT_LT(told, std::chrono::seconds(25)) << output;
        EXPECT_TRUE(std::filesystem::exists(root_ / who / "share" / "Ravelstone" / "Dunmark QV" / "Screenshots" /
                                            "lost_host_lobby.png"));
    }
}

// A joiner that speaks the wire protocol itself: the slot the host gave it and the last slot
// table the host sent.
struct LobbyVisitor {
    std::mutex lock;
    int32_t slot = -1;
    std::vector<PlayerSlot> table;
    plat::PeerTransport transport{events()};

    plat::PeerEvents events()
    {
        plat::PeerEvents e;
        e.received = [this](uint32_t, const uint8_t* data, size_t size) {
            uint32_t kind = 0;
            if (size < 12) return;
            std::memcpy(&kind, data, sizeof kind);
            const std::lock_guard<std::mutex> hold(lock);
            if (kind == kLobbySlot && size == 12) std::memcpy(&slot, data + 8, sizeof slot);
            if (kind == kLobbySlotTable && size == kSlotTableMessageSize) {
                table.resize(kPlayerSlotCount);
                std::memcpy(table.data(), data + 12, sizeof(PlayerSlot) * kPlayerSlotCount);
            }
        };
        return e;
    }
    int32_t given()
    {
        const std::lock_guard<std::mutex> hold(lock);
        return slot;
    }
    // The state of a slot in the last table (-1 before any).
    int state(int s)
    {
        const std::lock_guard<std::mutex> hold(lock);
        return table.empty() ? -1 : table[size_t(s)].state;
    }
};

// The host program's network lobby while joiners come and go (the test joins them over
// loopback): a first joiner leaves, one joiner stays, then more joiners than the table has
// slots join and leave one after another, each seated in the slot the one before left, and a
// last one joins. The slot table never holds a computer's slot, and the host's Players list
// names the three players. The host's chat keeps the first leaver's line and the newest leave
// lines of the slot that came and went: each leave counts in the leaver's slot's share.
TEST_F(ScriptedRun, JoinersWhoLeaveTheLobbyLeaveTheirSlotsToTheNext)
{
    int seconds = 170;
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    seconds *= 3;
#endif
    const std::string port = std::to_string(51000 + getpid() % 1000);
    child_runs::Child host = startCopy(root_, "host", "-host Test -player Hosty", port, "lobby_leavers.script");
    const auto deadline = child_runs::hangDeadline(std::chrono::seconds(seconds));
    const auto soon = [&](const auto& done) {
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    };
    LobbyVisitor early, stays, last;
    std::vector<int32_t> seats;   // the slot each joiner that left was given
    // The driver's first failure; the host is then stopped rather than left waiting.
    const std::string failure = [&]() -> std::string {
        // The host takes joiners once it answers a search of its port. Each wait for its answer
        // to a join bounds a hang: a joiner that gave up on an answer that was on its way would
        // leave behind a player the host seated, and the next one would get another slot.
        if (const testing::AssertionResult ready = child_runs::hostAnswers(host, port, deadline); !ready)
            return ready.message();
        constexpr uint32_t kAnswerMs = 5000 * child_runs::kBusyMachine;
        if (failed(early.transport.connect("127.0.0.1", uint16_t(std::stoi(port)), "Early", "", kAnswerMs)))
            return "the host took no joiner";
        if (!soon([&] { return early.given() == 2; }))
            return "no slot 2 for the first joiner (it was given " + std::to_string(early.given()) + ")";
        early.transport.close();
        if (failed(stays.transport.connect("127.0.0.1", uint16_t(std::stoi(port)), "Stays", "", kAnswerMs)) ||
            !soon([&] { return stays.given() > 0; }))
            return "no slot for the joiner who stays";
        for (int i = 0; i < kPlayerSlotCount + 8; ++i) {
            LobbyVisitor again;
            if (failed(again.transport.connect("127.0.0.1", uint16_t(std::stoi(port)), "Again", "", kAnswerMs)) ||
                !soon([&] { return again.given() > 0 || !again.transport.connected(); }) || again.given() <= 0)
                return "joiner " + std::to_string(i) + " got no slot";
            const int32_t seat = again.given();
            seats.push_back(seat);
            again.transport.close();
            if (!soon([&] { return stays.state(seat) == 0; }))
                return "slot " + std::to_string(seat) + " was not freed (state " + std::to_string(stays.state(seat)) + ")";
        }
        if (failed(last.transport.connect("127.0.0.1", uint16_t(std::stoi(port)), "Last", "", kAnswerMs)) ||
            !soon([&] { return last.given() > 0; }))
            return "the last joiner got no slot";
        return "";
    }();
    if (!failure.empty()) kill(host.pid, SIGKILL);
    const int status = child_runs::finish(host, deadline);
    const std::string output = child_runs::readText(host.output);
    ASSERT_EQ(failure, "") << output;
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(stays.given(), 2);
    EXPECT_EQ(seats, std::vector<int32_t>(size_t(kPlayerSlotCount + 8), 3));
    EXPECT_EQ(last.given(), 3);
    for (int s = 0; s < kPlayerSlotCount; ++s) EXPECT_NE(stays.state(s), kSlotComputer) << "slot " << s;
    EXPECT_TRUE(std::filesystem::exists(root_ / "host" / "share" / "Ravelstone" / "Dunmark QV" / "Screenshots" /
                                        "lobby_leavers.png"));
    // The chat holds its history and one more line (33): the first leaver's and the newest 32
    // of the 40 leave lines of slot 3.
    const auto count = [&output](const std::string& line) {
        size_t n = 0;
        for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("chat:  : Player 2 (Early) has left the game.\n"), 1u) << output;
    EXPECT_EQ(count("chat:  : Player 3 (Again) has left the game.\n"), 32u) << output;
}

// A network game saved for all from the game menu, both copies quit, and resumed from the
// save through the lobby: the host picks the saved game, each copy's region list lights the
// region its own player led in it (the joiner takes it without a click), both take their
// regions again, and after a day both print one state hash (each copy read its own save,
// named alike). On both
// copies the regions the two led read as a computer's, plain "AI", until each takes its own
// again, and then as its player's, in the lobby and on the host's state page (the scripts
// check the whole names).
TEST_F(ScriptedRun, ANetworkGameSavedForAllIsResumedFromTheLobby)
{
    const TwoCopies saved = runTwoCopies(root_, 63000, 170, "-host Evening -player Hosty", "resume_save_host.script",
                                         "-client 127.0.0.1 -player Joiny", "resume_save_join.script");
    ASSERT_NE(saved.host.find("rc=0"), std::string::npos) << saved.host << saved.join;
    ASSERT_NE(saved.join.find("rc=0"), std::string::npos) << saved.join << saved.host;
    auto hashLine = [](const std::string& text) {
        const size_t at = text.find("state hash ");
        return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
    };
    auto savedName = [](const std::string& text) {
        const size_t at = text.find("/Multiplayer/MPSAVE-");
        return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
    };
    ASSERT_FALSE(savedName(saved.host).empty()) << saved.host;
    EXPECT_EQ(savedName(saved.host), savedName(saved.join));   // one name on both machines
    EXPECT_EQ(hashLine(saved.host), hashLine(saved.join));

    const TwoCopies resumed = runTwoCopies(root_, 64000, 170, "-host Evening -player Hosty", "resume_load_host.script",
                                           "-client 127.0.0.1 -player Joiny", "resume_load_join.script");
    ASSERT_NE(resumed.host.find("rc=0"), std::string::npos) << resumed.host << resumed.join;
    ASSERT_NE(resumed.join.find("rc=0"), std::string::npos) << resumed.join << resumed.host;
    ASSERT_FALSE(hashLine(resumed.host).empty()) << resumed.host;
    EXPECT_EQ(hashLine(resumed.host), hashLine(resumed.join)) << resumed.host << resumed.join;
    EXPECT_NE(hashLine(resumed.host), hashLine(saved.host));   // the game went on from the save
    // It goes on from the saved day: the day after it, not a new game's start.
    EXPECT_NE(resumed.host.find("Mar 3, 2031"), std::string::npos) << resumed.host;
    EXPECT_EQ(resumed.join.find("Save Game"), std::string::npos) << resumed.join;
}

// An offer of goods from one player to another (two copies): the joiner's mail names the
// goods as the host's offer screen did, product and unit with the amount, once and at the
// period it is paid. The joiner accepts it days later, when the host no longer has all the
// timber it offered: the click's status line says the acceptance went out and claims no
// exchange, and the mails that answer say on both copies that the offer could not be carried
// out (the scripts check the rows).
TEST_F(ScriptedRun, AnOfferOfGoodsReadsInTheMailAsOnTheOfferScreen)
{
    const TwoCopies run = runTwoCopies(root_, 62000, 240, "-host Evening -player Hosty", "offer_goods_host.script",
                                       "-client 127.0.0.1 -player Joiny", "offer_goods_join.script");
    ASSERT_NE(run.host.find("rc=0"), std::string::npos) << run.host << run.join;
    ASSERT_NE(run.join.find("rc=0"), std::string::npos) << run.join << run.host;
    const std::vector<std::string> offered = printedLines(run.host);   // the offer screen's row, then rc=
    ASSERT_EQ(offered.size(), 2u) << run.host;
    EXPECT_EQ(offered[0].rfind("5x yearly Timber ", 0), 0u) << offered[0];
    EXPECT_NE(run.join.find("Principality of Shesvos offers:\n" + offered[0] + "\n"), std::string::npos) << run.join;
    EXPECT_NE(run.join.find("status: Acceptance of the offer of Principality of Shesvos sent\n"), std::string::npos)
        << run.join;
    for (const std::string& line : printedLines(run.join))
        EXPECT_FALSE(line.rfind("status: ", 0) == 0 && line.find("accepted") != std::string::npos) << line;
    EXPECT_TRUE(std::filesystem::exists(root_ / "join" / "share" / "Ravelstone" / "Dunmark QV" / "Screenshots" /
                                        "offer_goods_answer.png"));
}

// A joiner whose game folder lacks the scenario the host starts (its network scenarios' folder
// holds none): the host's game starts, and the joiner is back at its main menu under a notice
// that names the scenario, in quotes, and says it is not there, in the words the headless
// runner uses for a scenario it lacks.
TEST_F(ScriptedRun, AJoinerLackingTheHostsScenarioIsToldWhichAndWhy)
{
    std::error_code ec;
    std::filesystem::copy(root_ / "data", root_ / "join-data", std::filesystem::copy_options::recursive, ec);
    ASSERT_FALSE(ec) << ec.message();
    for (const auto& file : std::filesystem::directory_iterator(root_ / "join-data" / "MULTIPLAYERQV"))
        std::filesystem::remove(file.path());
    const std::vector<std::string> run =
        runCopies(root_, 63000, 170,
                  {{"host", "-host Evening -player Hosty", "scenario_lacking_host.script"},
                   {"join", "-client 127.0.0.1 -player Joiny", "scenario_lacking_join.script", "join-data"}});
    ASSERT_NE(run[0].find("rc=0"), std::string::npos) << run[0] << run[1];
    ASSERT_NE(run[1].find("rc=0"), std::string::npos) << run[1] << run[0];
    EXPECT_EQ(printedLines(run[1]), (std::vector<std::string>{"This scenario cannot be started",
                                                              "There is no scenario \"Sixteen Realms\" (scenarios here: none)",
                                                              "rc=0"}))
        << run[1];
}

// The lines of a copy's output that show a game date ("Mar 3, 2031").
int dateLines(const std::string& text)
{
    static const std::regex date("^[A-Z][a-z]{2} [0-9]{1,2}, [0-9]{4}$");
    std::istringstream in(text);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += std::regex_match(line, date) ? 1 : 0;
    return n;
}

// Saved games a joiner lacks, picked by the host in the lobby (two copies): the first the joiner
// has no copy of. The host's lobby says so once, with why, however often the joiner asks for
// the set-up again; the joiner's Ready finds no copy and is not sent: the host's own Ready
// waits for the others and it has no Start. Then the joiner gets a copy: its next Ready finds
// it, and the joiner is ready on both sides, the host's Start showing. The second the joiner
// has a copy of whose map part is damaged: its lobby reads it, both say Ready and the host
// starts, and the joiner, which cannot load it, leaves for the main menu with a notice; the
// host's game chat names it and why, and the host's game goes on a day without it. The region
// the saved game's own player led reads plain "AI" in the host's lobby and, left to a computer
// player, on its state page; so does the leaver's region, which the start gave to the leaver
// however soon it went (the script checks whole names).
TEST_F(ScriptedRun, AJoinerLackingTheHostsSavedGameIsReadyOnceItHasACopyAndIsNamedWhenItDropsAtTheStart)
{
    ASSERT_TRUE(putNetworkSave(networkSaves("host"), "MPSAVE-Autumn-1-QV", false));
    ASSERT_TRUE(putNetworkSave(networkSaves("host"), "MPSAVE-Spring-2-QV", false));
    ASSERT_TRUE(putNetworkSave(networkSaves("join"), "MPSAVE-Spring-2-QV", true));
    // Once the joiner's Ready has found no copy (its chat, printed), it gets one; then the host
    // gets a saved game whose name in its list tells its script that the copy is there.
    bool copied = false;
    const TwoCopies run = runTwoCopies(
        root_, 55000, 170, "-host Evening -player Hosty", "lobby_lacking_host.script",
        "-client 127.0.0.1 -player Joiny", "lobby_lacking_join.script",
        [&](const child_runs::Child& host, const child_runs::Child& join, auto deadline) {
            while (!copied && std::chrono::steady_clock::now() < deadline && child_runs::running(host)) {
                if (child_runs::readText(join.output).find("chat:  : Not ready: the saved game MPSAVE-Autumn-1-QV") !=
                    std::string::npos)
                    copied = putNetworkSave(networkSaves("join"), "MPSAVE-Autumn-1-QV", false) &&
                             putNetworkSave(networkSaves("host"), "MPSAVE-Winter-3-QV", false);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    ASSERT_TRUE(copied) << run.host << run.join;
    ASSERT_NE(run.host.find("rc=0"), std::string::npos) << run.host << run.join;
    ASSERT_NE(run.join.find("rc=0"), std::string::npos) << run.join << run.host;
    const auto count = [](const std::string& text, const std::string& words) {
        size_t n = 0;
        for (size_t at = text.find(words); at != std::string::npos; at = text.find(words, at + 1)) ++n;
        return n;
    };
    // Said once on each side before the start, though the joiner asked for the set-up twice a
    // second (the host prints its chat once in the lobby and once in the game, which its lobby
    // lines do not reach).
    EXPECT_EQ(count(run.host, "chat:  : Player 2 (Joiny) lacks the saved game MPSAVE-Autumn-1-QV: it has no copy of "
                              "it, and is not ready until it has one\n"),
              1u)
        << run.host;
    EXPECT_EQ(count(run.join, "which this machine does not have in "), 1u) << run.join;
    // Not ready on the host while it lacks the game (its Players row says nothing of it), then
    // ready once its copy loaded, on both sides.
    const auto joinersRows = [](const std::string& text) {
        std::vector<std::string> rows;
        for (const std::string& line : printedLines(text))
            if (line.rfind("Joiny - ", 0) == 0) rows.push_back(line);
        return rows;
    };
    EXPECT_EQ(joinersRows(run.host),
              (std::vector<std::string>{"Joiny - Federation of Yathaesk", "Joiny - Federation of Yathaesk (ready)"}))
        << run.host;
    EXPECT_EQ(joinersRows(run.join), std::vector<std::string>{"Joiny - Federation of Yathaesk (ready)"}) << run.join;
    EXPECT_EQ(count(run.join, "chat:  : Not ready: the saved game MPSAVE-Autumn-1-QV is still not in "), 1u) << run.join;
    // At the start: named in the host's game, with why.
    EXPECT_EQ(count(run.host, "chat:  : Player 2 (Joiny) left the game: it cannot load the saved game "
                              "MPSAVE-Spring-2-QV\n"),
              1u)
        << run.host;
    EXPECT_NE(run.host.find("chat:  : Player 2 (Joiny) has left the game."), std::string::npos) << run.host;
    EXPECT_NE(run.join.find("MPSAVE-Spring-2-QV.SAV is damaged (the map part is bad)"), std::string::npos) << run.join;
    EXPECT_EQ(dateLines(run.host), 1) << run.host;
}

// Three copies start a saved game from the lobby; the second joiner's copy cannot be loaded
// (its map part is damaged), so it leaves at the start. Each machine links the regions to the
// players at its own start, and the leaver goes at a moment of its own: the test holds the
// joiners up so that the host links them before the leaver goes and the joiner who stays
// starts only once the host has seen it go (its slot is free in the table by then). Every
// machine links the regions to the players seated at the host's start all the same: after a
// day the joiner who stays and the host show the leaver's region led by "AI" (its player's
// slot, now a computer's) and print one state hash, with no synchronisation error.
TEST_F(ScriptedRun, APlayerWhoLeavesAtTheStartLeavesEveryRemainingMachineOneWorld)
{
    ASSERT_TRUE(putNetworkSave(networkSaves("host"), "MPSAVE-Spring-2-QV", false));
    ASSERT_TRUE(putNetworkSave(networkSaves("keep"), "MPSAVE-Spring-2-QV", false));
    ASSERT_TRUE(putNetworkSave(networkSaves("drop"), "MPSAVE-Spring-2-QV", true));
    // Each hold stays under the network's time-out: past it the copy goes on, wherever the
    // others are.
    constexpr auto kMostHeld = std::chrono::milliseconds(3500);
    bool keeperHeld = false, dropperHeld = false;
    const std::vector<std::string> run = runCopies(
        root_, 56000, 200,
        {{"host", "-host Evening -player Hosty", "lobby_three_host.script"},
         {"keep", "-client 127.0.0.1 -player Keepy", "lobby_three_keeps.script"},
         {"drop", "-client 127.0.0.1 -player Dropsy", "lobby_three_drops.script"}},
        [&](const std::vector<child_runs::Child>& copies, std::chrono::steady_clock::time_point deadline) {
            const child_runs::Child &host = copies[0], &keep = copies[1], &drop = copies[2];
            bool keeping = false, dropping = false;
            std::chrono::steady_clock::time_point heldAt;
            while (std::chrono::steady_clock::now() < deadline && child_runs::running(host)) {
                const std::string text = child_runs::readText(host.output);
                const auto now = std::chrono::steady_clock::now();
                // Everyone is ready: the joiners stop before the host's start reaches them.
                if (!keeperHeld && text.find("everyone is") != std::string::npos) {
                    kill(keep.pid, SIGSTOP);
                    kill(drop.pid, SIGSTOP);
                    keeperHeld = dropperHeld = keeping = dropping = true;
                    heldAt = now;
                }
                // The host is in its game: the leaver goes on, finds it cannot load and leaves.
                if (dropping && (dateLines(text) >= 1 || now - heldAt > kMostHeld)) {
                    kill(drop.pid, SIGCONT);
                    dropping = false;
                }
                // The host has seen it go: the joiner who stays goes on and starts.
                if (keeping && !dropping &&
                    (text.find("has left the game.\n") != std::string::npos || now - heldAt > kMostHeld)) {
                    kill(keep.pid, SIGCONT);
                    keeping = false;
                }
                if (keeperHeld && !keeping && !dropping) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (dropping) kill(drop.pid, SIGCONT);
            if (keeping) kill(keep.pid, SIGCONT);
        });
    const std::string &host = run[0], &keep = run[1], &drop = run[2];
    ASSERT_NE(host.find("rc=0"), std::string::npos) << host << keep << drop;
    ASSERT_NE(keep.find("rc=0"), std::string::npos) << keep << host;
    ASSERT_NE(drop.find("rc=0"), std::string::npos) << drop << host;
    EXPECT_TRUE(keeperHeld && dropperHeld);
    EXPECT_NE(drop.find("MPSAVE-Spring-2-QV.SAV is damaged (the map part is bad)"), std::string::npos) << drop;
    // The leader of the leaver's region, printed on its state page just before the date.
    const auto leader = [](const std::string& text) {
        const std::vector<std::string> lines = printedLines(text);
        for (size_t i = 1; i + 1 < lines.size(); ++i)
            if (lines[i].rfind("state hash ", 0) == 0) return lines[i - 2];
        return std::string();
    };
    EXPECT_EQ(leader(host), "AI") << host;
    EXPECT_EQ(leader(keep), "AI") << keep;
    const auto hashLine = [](const std::string& text) {
        const size_t at = text.find("state hash ");
        return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
    };
    ASSERT_FALSE(hashLine(host).empty()) << host;
    EXPECT_EQ(hashLine(host), hashLine(keep)) << host << keep;
    EXPECT_NE(host.find("\nsync errors 0\n"), std::string::npos) << host;
    EXPECT_NE(keep.find("\nsync errors 0\n"), std::string::npos) << keep;
}

// A day asked of a saved network game, which opens paused, while another of its machines is
// still loading it (three copies): the players' wait is up and the game stands paused, but the wait closes itself once
// every machine is in step, so the joiner's `days` waits for the day, and the host's click on
// the top speed under that wait waits for it to go, where under a popup the player must close
// both fail at once. The test holds the late joiner from the moment everyone
// is ready until some seconds after the host's game is up (past the step's grace for a paused
// game, well inside the time a silent player is given).
TEST_F(ScriptedRun, ADayAskedWhileAnotherMachineStillLoadsComesOnceItHasLoaded)
{
    constexpr auto kHeldInGame = std::chrono::seconds(6);
    constexpr auto kMostHeld = std::chrono::seconds(15);
    for (const char* who : {"host", "keep", "late"})
        ASSERT_TRUE(putNetworkSave(networkSaves(who), "MPSAVE-Spring-2-QV", false));
    bool held = false;
    const std::vector<std::string> run = runCopies(
        root_, 54000, 150,
        {{"host", "-host Evening -player Hosty", "wait_day_host.script"},
         {"keep", "-client 127.0.0.1 -player Keepy", "wait_day_keep.script"},
         {"late", "-client 127.0.0.1 -player Latey", "wait_day_late.script"}},
        [&](const std::vector<child_runs::Child>& copies, std::chrono::steady_clock::time_point deadline) {
            const child_runs::Child &host = copies[0], &late = copies[2];
            std::chrono::steady_clock::time_point heldAt, hostInGame;
            bool inGame = false;
            while (std::chrono::steady_clock::now() < deadline && child_runs::running(host)) {
                const std::string text = child_runs::readText(host.output);
                const auto now = std::chrono::steady_clock::now();
                if (!held && text.find("everyone is") != std::string::npos) {
                    kill(late.pid, SIGSTOP);
                    held = true;
                    heldAt = now;
                }
                if (held && !inGame && dateLines(text) >= 1) {
                    inGame = true;
                    hostInGame = now;
                }
                if (held && ((inGame && now - hostInGame >= kHeldInGame) || now - heldAt >= kMostHeld)) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (held) kill(late.pid, SIGCONT);
        });
    const std::string &host = run[0], &keep = run[1], &late = run[2];
    EXPECT_TRUE(held);
    ASSERT_NE(keep.find("rc=0"), std::string::npos) << keep << host << late;
    ASSERT_NE(host.find("rc=0"), std::string::npos) << host << keep << late;
    ASSERT_NE(late.find("rc=0"), std::string::npos) << late << host;
    // The day came: the joiner's date after it is not the one it began on.
    const std::vector<std::string> printed = printedLines(keep);
    ASSERT_GE(printed.size(), 2u) << keep;
    EXPECT_EQ(dateLines(keep), 2) << keep;
    EXPECT_NE(printed[0], printed[1]) << keep;
}

// In a running network game the host loads a game saved for all from the game menu: both
// machines go back to the saved minute without leaving the session and go on in step. The
// joiner is held up (stopped) from just before the host's Load until the host has loaded
// the save, so that the Load's order and what the host sends from the loaded game (its word
// that it has loaded, its report of the minute it stands at) reach it at once, while it still
// plays the game it leaves: none of it may be lost, the host's first minute waits for it, and
// both go on from the saved minute with one hash.
TEST_F(ScriptedRun, TheHostsLoadInANetworkGameTakesBothMachinesToTheSave)
{
    // The host prints the date after the second day (just before its Load) and again once it
    // has loaded the save. The hold stays under the network's time-out.
    bool held = false, released = false;
    const TwoCopies run = runTwoCopies(
        root_, 60000, 200, "-host Evening -player Hosty", "reload_host.script", "-client 127.0.0.1 -player Joiny",
        "reload_join.script", [&](const child_runs::Child& host, const child_runs::Child& join, auto deadline) {
            std::chrono::steady_clock::time_point heldAt;
            while (!released && std::chrono::steady_clock::now() < deadline && child_runs::running(host)) {
                const int dates = dateLines(child_runs::readText(host.output));
                if (!held && dates >= 2) {
                    kill(join.pid, SIGSTOP);
                    held = true;
                    heldAt = std::chrono::steady_clock::now();
                }
                if (held && (dates >= 3 || std::chrono::steady_clock::now() - heldAt > std::chrono::milliseconds(3500))) {
                    if (dates >= 3) std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    kill(join.pid, SIGCONT);
                    released = true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (held && !released) kill(join.pid, SIGCONT);
        });
    ASSERT_NE(run.host.find("rc=0"), std::string::npos) << run.host << run.join;
    ASSERT_NE(run.join.find("rc=0"), std::string::npos) << run.join << run.host;
    EXPECT_TRUE(held && released);
    auto hashLines = [](const std::string& text) {
        std::vector<std::string> lines;
        for (size_t at = text.find("state hash "); at != std::string::npos; at = text.find("state hash ", at + 1))
            lines.push_back(text.substr(at, text.find('\n', at) - at));
        return lines;
    };
    const std::vector<std::string> host = hashLines(run.host), join = hashLines(run.join);
    ASSERT_EQ(host.size(), 3u) << run.host;
    ASSERT_FALSE(join.empty()) << run.join;
    EXPECT_EQ(host[0], join.front());   // saved at one minute on both
    EXPECT_EQ(host[1], host[0]);         // loaded back at the saved minute
    EXPECT_EQ(host[2], join.back()) << run.host << run.join;
    EXPECT_NE(host[2], host[0]);
    EXPECT_NE(run.host.find("\nsync errors 0\n"), std::string::npos) << run.host;
    EXPECT_NE(run.join.find("\nsync errors 0\n"), std::string::npos) << run.join;
}

// The host's Load of a game saved for all that the joiner no longer has: the joiner cannot
// follow, says so to the host and leaves the session for the main menu, where a notice over
// the menu ("You have left the network game") says why until it is closed; the host's wait for the players goes and its game goes
// on alone. The joiner's name is as long as a player's name goes (the game's name in the save's
// name is the bundled network scenario's): the leave's line shows whole on both machines, over
// the host's map, in its chat popup and in the joiner's notice (the scripts check it).
TEST_F(ScriptedRun, AJoinerWithoutTheHostsSaveLeavesTheGameAndSaysWhy)
{
    // The joiner's copy of the save goes as soon as it is written.
    const std::filesystem::path saves = networkSaves("join");
    bool taken = false;
    const TwoCopies run = runTwoCopies(
        root_, 59000, 200, "-host Evening -player Hosty", "reload_lacking_host.script",
        "-client 127.0.0.1 -player Wilhelminawort", "reload_lacking_join.script",
        [&](const child_runs::Child& host, const child_runs::Child&, auto deadline) {
            while (!taken && std::chrono::steady_clock::now() < deadline && child_runs::running(host)) {
                std::error_code ec;
                for (const auto& entry : std::filesystem::directory_iterator(saves, ec))
                    if (entry.path().filename().string().rfind("MPSAVE-", 0) == 0)
                        taken = std::filesystem::remove(entry.path(), ec);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    ASSERT_TRUE(taken) << run.host << run.join;
    ASSERT_NE(run.host.find("rc=0"), std::string::npos) << run.host << run.join;
    ASSERT_NE(run.join.find("rc=0"), std::string::npos) << run.join << run.host;
    EXPECT_NE(run.host.find("Wilhelminawort) left the game: it cannot load the saved game MPSAVE-"), std::string::npos)
        << run.host;
    EXPECT_NE(run.join.find("which this machine cannot load (no file "), std::string::npos) << run.join;
    // The notice's reason, printed from it, is the line without the chat's sender column.
    EXPECT_NE(run.join.find("\nThe host went on with the saved game MPSAVE-"), std::string::npos) << run.join;
    EXPECT_TRUE(std::filesystem::exists(root_ / "join" / "share" / "Ravelstone" / "Dunmark QV" / "Screenshots" /
                                        "reload_lacking_join_notice.png"));
    EXPECT_NE(run.host.find("Mar 3, 2031"), std::string::npos) << run.host;   // a day went on without it
}

} // namespace
