// The game set-up as a person makes it on the set-up page: each choice, through the widget
// the person uses (a drop-down list, the computer players' buttons, a rule switch), into the
// set-up's head and the options that keep it; the choices stand over the next scenario chosen
// and reach the started game; a network client changes nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "game/game_start.h"
#include "game/session.h"
#include "game/session_stop.h"
#include "game/setup_hooks.h"
#include "net/net_stage.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "screens/game_app.h"
#include "world/dataload.h"
#include "world/game_options.h"
#include "world/game_setup.h"
#include "world/settings.h"
#include "world/localized_texts.h"
#include "world/world.h"

namespace {

constexpr const char* kScenario = "Sixteen Realms";

class SetupPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::setGameFolder(DUNMARK_DATA_DIR);
        gRegistrySettings.optionsFile = "Options";
        std::error_code ec;
        std::filesystem::remove(personalOptionsFile("Options"), ec);
        ASSERT_EQ(readOptionsFiles(gGameOptions, "Options"), S_OK);
        forgetChosenSetup();
        gGameApp.gameType = 0;
        gGameApp.networkMode = kNetworkNone;
        choose(kScenario);
        setup_ = findScreen("LOB_SETUP");
        ASSERT_NE(setup_, nullptr);
    }
    void TearDown() override
    {
        gGameApp.networkActive = 0;
        gNetStage.isHost = false;
        stopSession(theWorld(), gGameApp);
        releaseWorldTables(theWorld());
        plat::clearMessages();
        std::error_code ec;
        std::filesystem::remove(personalOptionsFile("Options"), ec);
        gGameOptions.setDefaults();
        forgetChosenSetup();
    }
    static void choose(const char* scenario)
    {
        World& world = theWorld();
        initSessionOptions(world.sessionOptions);
        ASSERT_EQ(applyGameSetup(world, world.sessionOptions, scenario, false, 0), S_OK);
    }
    Cobjects* widget(const char* name)
    {
        Cobjects* w = findByName(setup_->root, name, -1);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // A drop-down: the button opens the menu, whose list offers the rows (none when either is
    // missing).
    Coblistbox* openMenu(const char* button)
    {
        Cobjects* w = widget(button);
        if (w == nullptr)
            return nullptr;
        setup_->fillWidget(w);
        w->owner->activateWidget(w);
        CHap* menu = findScreen("POPUPMENU");
        if (menu == nullptr)
            return nullptr;
        menu->refreshState();
        return static_cast<Coblistbox*>(findByName(menu->root, "CHOICES", -1));
    }
    // The row is picked.
    void pick(const char* button, int32_t row)
    {
        Coblistbox* list = openMenu(button);
        ASSERT_NE(list, nullptr) << button;
        ASSERT_NE(list->selectRowById(row, false, true, false), nullptr) << button << " row " << row;
        findScreen("POPUPMENU")->onWidgetChanged(list);
    }
    void press(const char* name)
    {
        Cobjects* w = widget(name);
        ASSERT_NE(w, nullptr);
        w->owner->activateWidget(w);
    }
    CHap* setup_ = nullptr;
};

TEST_F(SetupPage, EachChoiceReachesTheSetUpAndTheStartedGame)
{
    struct Case {
        const char* what;
        std::function<void()> make;
        std::function<bool(const GameSetupHead&)> inHead;
    };
    const Case cases[] = {
        {"difficulty", [&] { pick("DIFF0", 4); }, [](const GameSetupHead& h) { return h.difficulty[0] == 4; }},
        {"economy", [&] { pick("DIFF1", 0); }, [](const GameSetupHead& h) { return h.difficulty[1] == 0; }},
        {"diplomacy", [&] { pick("DIFF2", 3); }, [](const GameSetupHead& h) { return h.difficulty[2] == 3; }},
        {"resources", [&] { pick("RESOURCES", 4); }, [](const GameSetupHead& h) { return h.resources == 4; }},
        {"funds", [&] { pick("FUNDS", 3); }, [](const GameSetupHead& h) { return h.initialfunds == 3; }},
        {"forces", [&] { pick("FORCES", 0); }, [](const GameSetupHead& h) { return h.wmdeff == 0; }},
        {"relations", [&] { pick("RELATIONS", 2); }, [](const GameSetupHead& h) { return h.relationseffect == 2; }},
        {"events", [&] { pick("EVENTS", 3); }, [](const GameSetupHead& h) { return h.randomevents == 3; }},
        // Step 7 of the game lengths: (7 - 2) x 12 months.
        {"length", [&] { pick("LENGTH", 7); }, [](const GameSetupHead& h) { return h.gamelength == 60; }},
        {"computer players",
         [&] {
             Cobjects* group = widget("AILEVEL");
             group->groupValue = 2;
             group->owner->onWidgetChanged(group);
         },
         [](const GameSetupHead& h) { return h.approvaleff == 2; }},
        {"fog of war", [&] { press("FOG"); }, [](const GameSetupHead& h) { return !(h.ruleFlags & kRuleFogOfWar); }},
        {"missiles limited", [&] { press("MISSILES"); }, [](const GameSetupHead& h) { return !(h.ruleFlags & kRuleMissileNoLimit); }},
        {"fast building", [&] { press("FASTBUILD"); }, [](const GameSetupHead& h) { return (h.ruleFlags & kRuleFastBuild) != 0; }},
        {"no debts", [&] { press("DEBTS"); }, [](const GameSetupHead& h) { return (h.ruleFlags2 & kRule2DebtFree) != 0; }},
        {"no units", [&] { press("NOUNITS"); }, [](const GameSetupHead& h) { return (h.ruleFlags2 & kRule2NoUnits) != 0; }},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.inHead(theWorld().setup.head)) << c.what << " holds before it is chosen";
        c.make();
        EXPECT_TRUE(c.inHead(theWorld().setup.head)) << c.what;
    }
    // The options file keeps the difficulty, the resources and the funds for the next run.
    GameOptions kept{};
    ASSERT_EQ(readOptionsFiles(kept, "Options"), S_OK);
    EXPECT_EQ(kept.opdifficulty, 4);
    EXPECT_EQ(kept.opresources, 4);
    EXPECT_EQ(kept.opinitialfunds, 3);

    // Another scenario chosen, then this one again: the choices stand over the scenario's.
    choose(kEditorScenario);
    choose(kScenario);
    for (const Case& c : cases)
        EXPECT_TRUE(c.inHead(theWorld().setup.head)) << c.what << " after choosing the scenario again";

    // The game starts with them.
    ASSERT_EQ(loadAndStartGame(theWorld(), "CacheQV\\"), S_OK);
    for (const Case& c : cases)
        EXPECT_TRUE(c.inHead(theWorld().setup.head)) << c.what << " in the started game";

    // The next run: only what the options file keeps stands over the scenario's values.
    stopSession(theWorld(), gGameApp);
    forgetChosenSetup();
    ASSERT_EQ(readOptionsFiles(gGameOptions, "Options"), S_OK);
    choose(kScenario);
    const GameSetupHead& h = theWorld().setup.head;
    EXPECT_EQ(h.difficulty[0], 4);
    EXPECT_EQ(h.resources, 4);
    EXPECT_EQ(h.initialfunds, 3);
    EXPECT_EQ(h.difficulty[1], 2);
    EXPECT_TRUE(h.ruleFlags & kRuleFogOfWar);
}

// The game lengths' menu offers each length once, from six months to ten years: the first
// step (the default year) is not offered beside "1 year".
TEST_F(SetupPage, EachGameLengthIsOfferedOnce)
{
    Coblistbox* list = openMenu("LENGTH");
    ASSERT_NE(list, nullptr);
    std::set<int32_t> values;
    for (Cobjects* row = list->rows != nullptr ? list->rows->firstChild : nullptr; row != nullptr; row = row->next)
        values.insert(row->obUdef);
    EXPECT_EQ(values.size(), 12u);
    EXPECT_EQ(values.count(0), 0u);
    EXPECT_EQ(*values.begin(), 1);
    EXPECT_EQ(*values.rbegin(), 12);
    EXPECT_STREQ(LOCALIZED(gamelen, 0), LOCALIZED(gamelen, 2));   // a default of 0 reads as the year it is
}

TEST_F(SetupPage, TheScenariosOwnRulesComeBackAndAClientChangesNothing)
{
    const GameSetupHead scenario = theWorld().setup.head;
    pick("RESOURCES", 0);
    press("FOG");
    press("SCENRULES");
    EXPECT_EQ(theWorld().setup.head.resources, scenario.resources);
    EXPECT_EQ(theWorld().setup.head.ruleFlags, scenario.ruleFlags);

    // On a network client the host's set-up stands.
    gGameApp.networkActive = 1;
    gNetStage.isHost = false;
    press("FOG");
    pick("RESOURCES", 4);
    EXPECT_EQ(theWorld().setup.head.ruleFlags, scenario.ruleFlags);
    EXPECT_EQ(theWorld().setup.head.resources, scenario.resources);
}

} // namespace
