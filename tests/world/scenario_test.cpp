// Scenario loading: folders by game type and source, the kept set-up head, the defaults,
// the dates, the condition mask and refused names.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "core/calendar.h"
#include "world/dataload.h"
#include "world/game_setup.h"
#include "core/record_text.h"
#include "world/scenario.h"
#include "world/world.h"
#include "nation/news.h"
#include "nation/news_text.h"
#include "nation/treaty_kinds.h"
#include "world/people.h"
#include "world/region.h"
#include "platform/files.h"
#include "world/game_options.h"
#include "world/localized_texts.h"
#include "tests/test_dates.h"
#include "tests/test_world.h"
#include "world/map_file.h"
#include "world/unit_record.h"

namespace {

class Scenario : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() /
                  ("scenario_test_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        for (const char* sub : {"SCENARIOQV", "CUSTOM", "MULTIPLAYERQV"})
            std::filesystem::create_directories(folder_ / sub);
        std::filesystem::copy_file(std::filesystem::path(DUNMARK_TEST_DIR) / "fixtures/Small.Scenario",
                                   folder_ / "CUSTOM" / "Small.Scenario");
        plat::setGameFolder(folder_);
        world_ = std::make_unique<World>();
        world_->allocateForMap();
    }
    void TearDown() override
    {
        releaseScenarioTables();
        resetGameSetup(world_->setup, defaults(), false);
        world_.reset();
        std::filesystem::remove_all(folder_);
    }
    static const GameOptions& defaults()
    {
        static GameOptions o = [] { GameOptions g{}; g.setDefaults(); return g; }();
        return o;
    }

    std::filesystem::path folder_;
    std::unique_ptr<World> world_;
};

const char* text(TextHandle h)
{
    const char* t = recordText(h);
    return t != nullptr ? t : "<none>";
}

// A world of its own with the bundled "Sixteen Realms" loaded into it, the loader's targets
// pointed at it and at `options` (set to their defaults); null when the load fails.
std::unique_ptr<World> loadBundledRealms(GameOptions& options)
{
    plat::setGameFolder(DUNMARK_DATA_DIR);
    options.setDefaults();
    auto world = std::make_unique<World>();
    world->allocateForMap();
    gLoaderTargets = LoaderTargets{nullptr, nullptr, nullptr, &options, world.get()};
    if (loadScenario(*world, "Sixteen Realms", 0, true, 0, 0) != S_OK)
        return nullptr;
    return world;
}

TEST(ScenarioFolders, ByGameTypeThenBySource)
{
    EXPECT_STREQ(scenarioFolder(0, 0), "SCENARIOQV\\");
    EXPECT_STREQ(scenarioFolder(0, 1), "SCENARIO\\");
    EXPECT_STREQ(scenarioFolder(0, 2), "CUSTOM\\");
    EXPECT_STREQ(scenarioFolder(1, 2), "CAMPAIGNQV\\");
    EXPECT_STREQ(scenarioFolder(2, 1), "MULTIPLAYERQV\\");
    EXPECT_STREQ(scenarioFolder(3, 0), "MULTIPLAYERQV\\");
}

TEST_F(Scenario, LoadKeepsTheSetUpHeadAndFillsDefaultsAndDates)
{
    GameSetupHead& head = world_->setup.head;
    head.commandLead = 40;
    head.randomId = 0x1234;
    head.difficulty[0] = 1;
    head.version = 0;
    ASSERT_EQ(loadScenario(*world_, "Small", 0, false, 0, 2), S_OK);
    const GameSetup& s = world_->setup;
    EXPECT_EQ(s.head.commandLead, 40u);          // the kept head is restored ...
    EXPECT_EQ(s.head.randomId, 0x1234u);
    EXPECT_EQ(s.head.difficulty[0], 1);          // ... over the scenario's own head keys
    EXPECT_EQ(s.head.version, kProgramVersion);
    EXPECT_EQ(s.startYear, 1936);                // the rest of the set-up is the scenario's
    EXPECT_EQ(s.startDayNumber, dayOf(1936, 9, 1));
    EXPECT_EQ(s.victoryDayNumber, dayOf(1940, 2, 29));
    EXPECT_STREQ(text(s.inclfile), "AllLoad");
    EXPECT_STREQ(text(s.playsetfile), "DEFAULT");
    EXPECT_STREQ(text(scenarioTables().strings.name), "Small");
    EXPECT_STREQ(scenarioTables().folder, "CUSTOM\\");
    EXPECT_STREQ(scenarioTables().name, "Small");
    Region* r = world_->findRegionById(42);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(text(r->regionname), "Orland");
    EXPECT_EQ(world_->findRegionById(43), nullptr);   // behind an "ifset" the mask lacks
}

TEST_F(Scenario, KeepSetupTakesTheScenarioHeadAndTheConditionMask)
{
    ASSERT_EQ(loadScenario(*world_, "Small", 1, true, 0, 2), S_OK);
    const GameSetup& s = world_->setup;
    EXPECT_EQ(s.head.difficulty[0], 3);
    EXPECT_EQ(s.head.randomevents, 9);
    EXPECT_EQ(s.head.ruleFlags & kRuleFogOfWar, 0u);
    EXPECT_EQ(s.head.gamelength, 255);           // a victory date ends the month limit
    EXPECT_EQ(s.head.scenarioSource, 2);
    ASSERT_NE(world_->findRegionById(43), nullptr);
}

// The set-up alone: the head, texts and dates a whole read with keepSetup gives, set-up keys
// in a later GMC section included, and nothing of the regions.
TEST_F(Scenario, SetupOnlyReadGivesTheWholeReadsSetUp)
{
    std::FILE* f = std::fopen((folder_ / "CUSTOM" / "Late.Scenario").string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("difficulty: 3, 1, 2\nstartymd: 1936, 9, 1\n\n&&CVP\t42, \nregionname \"Orland\"\n"
               "&&GMC\t0, \nrandomevents: 7\nvictoryymd: 1940, 2, 29\n&&CVP\t44, \nregionname \"Late\"\n&&END\t0, \n",
               f);
    std::fclose(f);
    for (const char* name : {"Small", "Late"}) {
        SCOPED_TRACE(name);
        auto whole = std::make_unique<World>();
        whole->allocateForMap();
        ASSERT_EQ(loadScenario(*whole, name, 1, true, 0, 2), S_OK);
        const GameSetup& w = whole->setup;
        const GameSetupHead head = w.head;
        const int32_t start = w.startDayNumber, victory = w.victoryDayNumber;
        const std::string include = text(w.inclfile), playset = text(w.playsetfile);
        releaseScenarioTables();

        auto only = std::make_unique<World>();
        only->allocateForMap();
        ASSERT_EQ(loadScenarioSetup(*only, name, 1, 0, 2), S_OK);
        const GameSetup& s = only->setup;
        GameSetupHead read = s.head;
        read.randomId = head.randomId;   // each new world draws its own
        EXPECT_EQ(std::memcmp(&read, &head, sizeof head), 0);
        EXPECT_EQ(s.startDayNumber, start);
        EXPECT_EQ(s.victoryDayNumber, victory);
        EXPECT_EQ(text(s.inclfile), include);
        EXPECT_EQ(text(s.playsetfile), playset);
        EXPECT_EQ(only->findRegionById(42), nullptr);
        EXPECT_EQ(only->findRegionById(43), nullptr);
        EXPECT_EQ(only->findRegionById(44), nullptr);
        if (std::string(name) == "Late") {
            EXPECT_EQ(s.head.randomevents, 7);   // from the later GMC section
        }
        releaseScenarioTables();
        resetGameSetup(whole->setup, defaults(), false);
        resetGameSetup(only->setup, defaults(), false);
    }
}

TEST_F(Scenario, MissingFilesAndNamesThatAreNotPlainAreRefused)
{
    world_->setup.head.commandLead = 40;
    for (const char* name : {"../CUSTOM/Small", "CUSTOM\\Small", "/etc/passwd", "", "Small\n"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(loadScenario(*world_, name, 0, false, 0, 2), E_FAIL);
    }
    EXPECT_EQ(loadScenario(*world_, "Small", 0, false, 0, 0), E_FAIL);   // not in SCENARIOQV
    EXPECT_EQ(world_->setup.head.commandLead, 40u);   // the reset set-up keeps its head
    EXPECT_STREQ(text(world_->setup.inclfile), "AllLoad");
    EXPECT_EQ(world_->setup.startYear, 0);
}

// What a scenario places must stand on the map it loads: a capital off it refuses the load
// with a sentence naming the scenario, the map and both sizes. A victory hex off it refuses
// nothing (the session's start goes without one).
TEST_F(Scenario, WhatItPlacesOffItsMapRefusesTheLoadNamingBothSizes)
{
    {
        auto tiny = std::make_unique<World>();
        giveEmptyMap(*tiny, 64, 32);
        tiny->header.flags = kMapWrapsEastWest;
        std::filesystem::create_directories(folder_ / "MAPS");
        ASSERT_EQ(saveMap(*tiny, "Tiny"), S_OK);
    }
    const auto write = [&](const char* name, const std::string& victory, const std::string& capital) {
        std::ofstream(folder_ / "CUSTOM" / (std::string(name) + ".Scenario"), std::ios::binary)
            << "victoryhex: " << victory << "\n&&MAP\t0, \nmapfile \"Tiny\"\n&&CVP\t42, \nregionname \"Orland\"\n"
            << "capitalx " << capital.substr(0, capital.find(',')) << "\ncapitaly " << capital.substr(capital.find(',') + 1)
            << "\n&&CVP\t43, \nregionname \"Masked\"\n&&END\t0, \n";
    };
    write("Fits", "100, 5", "63,31");
    write("Wide", "10, 40", "200,3");
    write("Goal off", "10, 40", "63,31");   // the session's start takes such a victory hex as none
    for (const char* name : {"Fits", "Wide", "Goal off"}) {
        SCOPED_TRACE(name);
        auto world = std::make_unique<World>();
        world->allocateForMap();
        const bool fits = std::string(name) != "Wide";
        EXPECT_EQ(loadScenario(*world, name, 0, true, 0, 2), fits ? S_OK : E_FAIL);
        EXPECT_EQ(scenarioLoadError(), fits ? std::string()
                                            : "the scenario \"Wide\" needs a map of at least 201 x 32 hexes, and its map "
                                              "\"Tiny\" has 64 x 32: 1 capital lies off the map "
                                              "(the first: the capital of Orland at 200, 3)");
        releaseScenarioTables();
        resetGameSetup(world->setup, defaults(), false);
    }
}

// Why a scenario could not be started, in the words both programs show: one not in its folder
// is named in quotes with those that are (none in an empty folder), a start with none chosen
// says so, one whose load was refused gives the load's reason, and any other sends the person
// to the session log.
TEST_F(Scenario, AStartThatFailedSaysWhichScenarioAndWhy)
{
    EXPECT_EQ(scenarioStartFault("Sixteen Realms", 0, 0), "there is no scenario \"Sixteen Realms\" (scenarios here: none)");
    EXPECT_EQ(scenarioStartFault("Sixteen Realms", 0, 2),
              "there is no scenario \"Sixteen Realms\" (scenarios here: \"Small\")");
    EXPECT_EQ(scenarioStartFault("", 0, 2), "no scenario was chosen (scenarios here: \"Small\")");
    ASSERT_EQ(loadScenario(*world_, "Small", 0, true, 0, 2), S_OK);
    EXPECT_EQ(scenarioStartFault("Small", 0, 2), "the scenario \"Small\" could not be started (the session log says why)");
    releaseScenarioTables();
    std::filesystem::create_directories(folder_ / "MAPS");
    {
        auto tiny = std::make_unique<World>();
        giveEmptyMap(*tiny, 64, 32);
        ASSERT_EQ(saveMap(*tiny, "Tiny"), S_OK);
    }
    std::ofstream(folder_ / "CUSTOM" / "Wide.Scenario", std::ios::binary)
        << "victoryhex: 10, 5\n&&MAP\t0, \nmapfile \"Tiny\"\n&&CVP\t42, \nregionname \"Orland\"\ncapitalx 200\ncapitaly 3\n&&END\t0, \n";
    ASSERT_EQ(loadScenario(*world_, "Wide", 0, true, 0, 2), E_FAIL);
    EXPECT_EQ(scenarioStartFault("Wide", 0, 2), scenarioLoadError());
    EXPECT_EQ(scenarioStartFault("Wide", 0, 2).rfind("the scenario \"Wide\" needs a map of at least 201 x 32", 0), 0u);
}

// Units count as the capitals do; a map none was loaded for refuses nothing.
TEST(ScenarioMapFault, NamesTheUnitsOffTheMapAndTheFirstOfThem)
{
    World world;
    EXPECT_EQ(scenarioMapFault(world, "S", "M"), "");   // no map
    giveEmptyMap(world, 64, 32);
    world.header.flags = kMapWrapsEastWest;
    const auto place = [&](int x, int y) {
        auto unit = std::make_unique<CUnitList>();
        unit->position = packHex(x, y);
        CLListItem::addtail(world.units, world.storeUnit(std::move(unit)));
    };
    place(0, 0);
    place(63, 31);
    EXPECT_EQ(scenarioMapFault(world, "S", "M"), "");
    place(138, 94);   // a unit of a 256 x 128 map
    place(-1, 5);     // off a wrapping map too: only the victory hex's column wraps
    place(10, 127);
    EXPECT_EQ(scenarioMapFault(world, "S", ""), "the scenario \"S\" needs a map of at least 139 x 128 hexes, and its "
                                                "map has 64 x 32: 3 units lie off the map (the first: a unit at 138, 94)");
    world.freeUnits();
}

// The bundled game folder: its scenario and rule files fill the records they name.
TEST(BundledScenario, RegionsRelationsAndRulesLoad)
{
    GameOptions options{};
    auto world = loadBundledRealms(options);
    ASSERT_TRUE(world);
    int regions = 0;
    for (int id = 1; id < 100; ++id)
        if (const Region* r = world->findRegionById(id)) {
            ++regions;
            EXPECT_NE(recordText(r->regionname), nullptr) << id;
            EXPECT_EQ(r->status, kRegionComputer);
            EXPECT_GT(r->products[0].regionProducts[0], 0.0f) << id;
        }
    EXPECT_EQ(regions, 16);
    EXPECT_FALSE(scenarioTables().relations.empty());
    ASSERT_EQ(openDataFile(".CSV", "PEOPLE"), S_OK);
    EXPECT_STREQ(formatPersonName(world->person(0), false), "Tavimir Lormirell");
    EXPECT_EQ(reinterpret_cast<const PersonRecord*>(world->person(0))->birthYear, 1961);
    ASSERT_EQ(openDataFile(".CSV", "NEWSITEMS"), S_OK);
    ASSERT_NE(newsTemplate(3), nullptr);
    EXPECT_EQ(newsTemplate(3)->cabinetPost, 5);   // war news: state and diplomacy
    EXPECT_EQ(newsTemplate(3)->importance, 30);
    EXPECT_STREQ(recordText(newsTemplate(3)->subject), "Ally attacked");
    ASSERT_EQ(openDataFile(".CSV", "TTR"), S_OK);
    EXPECT_STREQ(recordText(world->technologies[1].name), "Crop Rotation");
    EXPECT_FLOAT_EQ(world->technologies[1].cost, 1.5f);
    clearNewsTemplates();
    releaseScenarioTables();
    resetGameSetup(world->setup, options, false);
    gLoaderTargets = LoaderTargets{};
}

// The bundled mail and news: every template the game posts reads as what it reports, its
// numbers turned into the names of regions, technologies, designs, products and places.
TEST(BundledNews, PostedTemplatesSayWhatTheyReport)
{
    GameOptions options{};
    auto world = loadBundledRealms(options);
    ASSERT_TRUE(world);
    ASSERT_EQ(openDataFile(".CSV", "NEWSITEMS"), S_OK);
    ASSERT_EQ(openDataFile(".CSV", "TTR"), S_OK);
    ASSERT_EQ(openDataFile(".CSV", "RTREATIES"), S_OK);
    world->rebuildRegionIndex();
    const Region* first = world->findRegionById(1);
    const Region* second = world->findRegionById(2);
    ASSERT_TRUE(first && second && world->region(first->index) == first);
    const std::string a = first->displayName(), b = second->displayName();
    const uint32_t ra = uint32_t(first->index), rb = uint32_t(second->index);

    // The product names come with the language's word lists.
    const TextHandle savedArms = gLocalizedTexts.products[9];
    gLocalizedTexts.products[9] = newRecordText("Arms");

    auto compose = [&](int id, std::array<uint32_t, 4> args, bool statusLine) {
        CNewsList item;
        item.templateId = id;
        item.holder = uint8_t(ra);
        item.flags = statusLine ? kNewsItemStatusOnly : 0;
        std::copy(args.begin(), args.end(), std::begin(item.args));
        CNewsList::composeText(*world, item);
        return item.body ? *item.body : std::string();
    };

    // Every template the simulation, the computer players and the commands post.
    const int posted[] = {2,   7,   8,   51,  52,  53,  54,  3,   4,   6,   9,   10,  35,  50,  55,  56,  59,  81,  86,  89,  90,  91,  94,  95,
                          103, 104, 105, 110, 111, 112, 135, 138, 142, 148, 149, 155, 158, 165, 166, 169, 210,
                          212, 218, 246, 248, 252, 261, 268, 270, 272, 276, 279, 281, 284, 285, 286, 287, 288,
                          289, 291, 292, 293, 295, 296, 300, 301, 323, 327, 328, 330, 331, 332, 334, 335, 338,
                          339, 340, 358, 381, 387, 400, 401, 402, 403, 404, 405, 455, 484, 485, 981, 990, 991,
                          996, 997};
    for (const int id : posted) {
        const NewsTemplate* t = newsTemplate(id);
        ASSERT_NE(t, nullptr) << id;
        const std::string subject = recordText(t->subject) ? recordText(t->subject) : "";
        EXPECT_NE(subject, "Ministry report") << id;
        EXPECT_FALSE(subject.empty() || std::isdigit(static_cast<unsigned char>(subject[0]))) << id << ": " << subject;
        for (const bool line : {false, true}) {
            const std::string text = compose(id, {ra, rb, 1, 1}, line);
            EXPECT_FALSE(text.empty()) << id;
            EXPECT_EQ(text.find("%s"), std::string::npos) << id << ": " << text;
            EXPECT_EQ(text.find("%."), std::string::npos) << id << ": " << text;
            EXPECT_EQ(text.find("ministries"), std::string::npos) << id << ": " << text;
        }
    }

    // The arguments as the posters pass them, and what the player reads.
    const struct {
        int id;
        std::array<uint32_t, 4> args;
        bool statusLine;
        std::string expected;
    } cases[] = {
        {381, {ra, rb, 0, 0}, false, a + " has declared war on " + b + "."},
        {2, {ra, rb, 0, 0}, true, a + " declares war on " + b},
        {56, {1, 2, 4, 0}, false, "Our scientists have completed the research of Crop Rotation. Projects still under way: 2, in 4 places."},
        {135, {1, 0, 0, 0}, true, "Crop Rotation at our disposal"},
        {112, {9, 120, 9, 40}, true, "Our stocks of Arms ran out"},
        {111, {9, 0, 0, 0}, false, "A realm cannot meet the demand for Arms."},
        {149, {ra, uint32_t(kTreatyPeace), rb, 0}, false, a + " has ended its Peace Treaty with " + b + "."},
        {455, {12u | (34u << 16), 0, 0, 0}, false, "Our city at X:012 Y:034 has been laid waste."},
        {463, {100, 12u | (34u << 16), 0, 0}, true, "Production of Rifle Brigade given up: no base of ours at X:012 Y:034 builds it"},
        {270, {30, 0, 0, 0}, true, "30 days to the election"},
        {332, {ra, 0, 0, 0}, false, "The ruling party of " + a + " has lost the general election."},
        // A loan: its term in years, the borrower, the principal (the float's bits: 1e7).
        {323, {1, ra, 0x4B189680u, 0}, false,
         "A 1-year loan has been taken by " + a + " on the world money market, for a sum of $ 10.00 M."},
        {323, {1, ra, 0x4B189680u, 0}, true, "A 1-year loan for " + a + ": $ 10.00 M"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compose(c.id, c.args, c.statusLine), c.expected) << c.id;

    // Every printed argument of every template's texts is one the template declares: an
    // argument of no kind prints nothing, and the sentence loses its name ("The world congress
    // warns  to end its war."). A "%.0s" skips its argument and prints nothing by intent.
    int templates = 0;
    for (int id = 1; id < kNewsTemplateSlots; ++id) {
        const NewsTemplate* t = newsTemplate(id);
        if (t == nullptr)
            continue;
        ++templates;
        const TextHandle texts[] = {t->statusText, t->bodies[0], t->bodies[1], t->bodies[2]};
        for (const TextHandle handle : texts) {
            const char* text = recordText(handle);
            int argument = 0;
            for (const char* p = text ? std::strchr(text, '%') : nullptr; p != nullptr; p = std::strchr(p, '%')) {
                if (p[1] == '%') {
                    p += 2;
                    continue;
                }
                const bool skipped = std::strncmp(p, "%.0s", 4) == 0;
                if (!skipped) {
                    ASSERT_LT(argument, 4) << id << ": " << text;
                    EXPECT_NE(t->argKinds[argument], 0) << id << ", argument " << argument << ": " << text;
                }
                ++argument;
                ++p;
            }
        }
    }
    EXPECT_GT(templates, 100);
    EXPECT_EQ(compose(227, {0, 0, 0, 0}, false), "The world congress warns us to end our war.");

    // Each report is signed by the minister of the department it reports (the post is the
    // department's number plus one), not all by one.
    const struct {
        int id;
        int post;
    } signers[] = {
        {112, 2},   // our stocks ran out: production and trade
        {56, 3},    // research complete
        {323, 4},   // a loan taken: the treasury
        {2, 5},     // war declared: state and diplomacy
        {400, 5},   // an offer
        {35, 6},    // a programme launched: operations
        {281, 7},   // an uprising: defence
    };
    for (const auto& s : signers)
        EXPECT_EQ(newsTemplate(s.id)->cabinetPost, s.post) << s.id;

    // A computer player's offer: its own heading, the offer's report after the text, and the
    // three answers it offers.
    const NewsTemplate* offer = newsTemplate(400);
    EXPECT_STREQ(recordText(offer->subject), "Diplomatic offer");
    EXPECT_EQ(offer->formatKind, 20);
    EXPECT_STREQ(recordText(offer->further[1]), "Accept the offer");

    // The treaties the rules act on by their number are named for what the rules do with them:
    // the peace an offer of peace holds ends a war; an armistice's end takes it up again.
    const struct {
        int kind;
        const char* name;
    } treaties[] = {{kTreatyAlliance, "Alliance"}, {kTreatyArmistice, "Armistice"}, {kTreatyPeace, "Peace Treaty"},
                    {kTreatyTrade, "Trade Agreement"}};
    for (const auto& t : treaties)
        EXPECT_STREQ(recordText(gRegionalTreatyKinds[t.kind].name), t.name) << t.kind;

    // The reports that come every day reach the player at most once a day or once a week.
    for (const int id : {10, 86, 110, 111, 112, 155, 270, 283, 292, 295, 340, 387})
        EXPECT_TRUE(newsTemplate(id)->frequencyRule == 2 || newsTemplate(id)->frequencyRule == 10) << id;
    freeRecordText(gLocalizedTexts.products[9]);
    gLocalizedTexts.products[9] = savedArms;
    releaseTreatyKinds();
    clearNewsTemplates();
    releaseScenarioTables();
    resetGameSetup(world->setup, options, false);
    gLoaderTargets = LoaderTargets{};
}

} // namespace
