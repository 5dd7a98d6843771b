// The bundled tutorials: read into their lists (twice gives one copy), listed by title, and
// played: which steps wait for Continue or for another click, the end of a tutorial, the
// next tutorial in turn and none after the last.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "display/panel.h"
#include "display/screen_defs.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "mapview/map_orders.h"
#include "mapview/map_view.h"
#include "platform/files.h"
#include "screens/game_screen.h"
#include "screens/tutorial.h"

namespace {

class Tutorials : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = plat::gameFolder();
        plat::setGameFolder(DUNMARK_DATA_DIR);
        loadTutorials();
    }
    void TearDown() override
    {
        endTutorial();
        releaseTutorial();
        plat::setGameFolder(previous_);
    }
    std::filesystem::path previous_;
};

TEST_F(Tutorials, TheBundledFileFillsOneListPerTutorialOnceAndTheListShowsTheirTitles)
{
    const int first = gTutorialLists[1].count, second = gTutorialLists[2].count;
    EXPECT_GE(first, 3);
    EXPECT_GE(second, 3);
    loadTutorials();
    EXPECT_EQ(gTutorialLists[1].count, first);
    EXPECT_EQ(gTutorialLists[2].count, second);
    for (int n = 1; n < kTutorialChoices; ++n)
        EXPECT_EQ(tutorialExists(n), n <= 6) << n;

    Coblistbox list;
    list.obRect[2] = 300, list.obRect[3] = 200;
    list.buildParts();
    fillTutorialList(list);
    std::string rows;
    for (Cobjects* row = list.rows->firstChild; row != nullptr; row = row->next)
        rows += std::to_string(row->obUdef) + ":" + static_cast<Cobstring*>(row)->text() + ";";
    EXPECT_EQ(rows, "1:The game screen;2:Your forces;3:Moving units;4:Building units;5:Research;6:Diplomacy;");
}

TEST_F(Tutorials, StepsWaitForContinueOrAClickAndTheLastOneEndsTheTutorial)
{
    EXPECT_FALSE(startTutorial(7));   // no such tutorial
    EXPECT_FALSE(screenInteraction().tutorialRunning);
    ASSERT_TRUE(startTutorial(1));
    ScreenInteraction& s = screenInteraction();
    EXPECT_STREQ(tutorialTitle(), "The game screen");
    EXPECT_TRUE(tutorialActive());
    EXPECT_FALSE(tutorialWaiting());        // the panel's Continue
    s.tutorialStep = static_cast<TutorialStep*>(s.tutorialStep->next);
    EXPECT_TRUE(tutorialActive());
    EXPECT_TRUE(tutorialWaiting());         // a department tab
    EXPECT_EQ(s.tutorialStep->values[10], 154);
    while (s.tutorialStep->next != nullptr)
        s.tutorialStep = static_cast<TutorialStep*>(s.tutorialStep->next);
    EXPECT_FALSE(tutorialActive());         // done: Next tutorial and Leave remain
    EXPECT_STREQ(tutorialTitle(), "Well done");

    returnToMenu(1);                        // the next tutorial, on the same game
    EXPECT_TRUE(s.tutorialRunning);
    EXPECT_STREQ(tutorialTitle(), "Your forces");
    returnToMenu(1);                        // then the one that gives orders on the map
    EXPECT_STREQ(tutorialTitle(), "Moving units");
    EXPECT_TRUE(tutorialFollows());
    // The last one has no next tutorial (its panel offers none): asked for one anyway, it
    // stays where it is rather than start the first again.
    ASSERT_TRUE(startTutorial(6));
    EXPECT_FALSE(tutorialFollows());
    returnToMenu(1);
    EXPECT_STREQ(tutorialTitle(), "Diplomacy");
    endTutorial();
    EXPECT_FALSE(s.tutorialRunning);
    EXPECT_STREQ(tutorialTitle(), "");
}

// "Next tutorial" goes on with the same game: what the last tutorial left selected or waiting
// on the map (a unit with its order line, an order or a placement waiting for its hex) is let
// go, so the next one starts with nothing selected and nothing pending.
TEST_F(Tutorials, TheNextTutorialStartsWithNoUnitSelectedAndNothingPending)
{
    ASSERT_TRUE(startTutorial(3));
    MapOrderState& m = mapOrders();
    ScreenInteraction& s = screenInteraction();
    m.unitsSelected = m.selectionGathered = true;
    m.selection.push_back(SelectedUnit{7, 0.0f});
    m.pendingActionMode = 1;
    m.pendingActionActive = true;
    m.placing = true;
    m.chosenType = 4;
    theMapView().orderPreview = true;
    s.unitSelection = s.orderPending = s.mapClickPending = true;

    returnToMenu(1);
    EXPECT_STREQ(tutorialTitle(), "Building units");
    EXPECT_FALSE(m.unitsSelected);
    EXPECT_TRUE(m.selection.empty());
    EXPECT_EQ(m.pendingActionMode, 0);
    EXPECT_FALSE(m.pendingActionActive);
    EXPECT_FALSE(m.placing);
    EXPECT_FALSE(theMapView().orderPreview);
    EXPECT_FALSE(s.unitSelection || s.orderPending || s.mapClickPending);
}

// Every step of every bundled tutorial that waits for a widget's click names one widget of
// the bundled screens: the only one whose click it takes and the one it marks. The title
// bar's department tabs share their action and ids with the hex panel's tabs and with pages'
// own tabs (Research's Technologies is action 154, id 0, as the land tab is): the steps that
// wait for a department tab, a speed or the pause take and mark the title bar's, the step that
// waits for Technologies the Research page's.
TEST_F(Tutorials, EveryStepTakesAndMarksOneWidgetOfTheBundledScreensTheTitleBarsTabsAmongThem)
{
    for (const std::string& file : plat::listFolder("HAPSQV\\", "*.HAPX"))
        findScreen(file.substr(0, file.size() - 5).c_str());
    std::vector<const Cobjects*> widgets;
    for (CHap* p = firstPanel(); p != nullptr; p = p->nextPanel)
        if (p->root != nullptr)
            walkTree(p->root, -1, [&](Cobjects* w) {
                // Widgets of the panel itself; the tutorial panel's own buttons pass untested.
                if (w->owner == p && w->obUdefxc[3] != 98)
                    widgets.push_back(w);
            });
    ASSERT_GT(widgets.size(), 1000u);
    auto named = [](const Cobjects* w) {
        const char* panel = w->owner != nullptr ? w->owner->name() : nullptr;
        const char* name = w->name();
        return std::string(panel != nullptr ? panel : "?") + "/" + (name != nullptr ? name : "?");
    };
    int waiting = 0, titleBar = 0;
    for (int n = 1; n < kTutorialChoices; ++n)
        for (const CLListItem* i = gTutorialLists[n].first; i != nullptr; i = i->next) {
            const auto& step = *static_cast<const TutorialStep*>(i);
            const int32_t action = step.values[10];
            if (action <= 0)
                continue;   // on the map, or the end
            SCOPED_TRACE("tutorial " + std::to_string(n) + ", text " + std::to_string(step.values[0]));
            ++waiting;
            std::vector<std::string> taken, marked;
            for (const Cobjects* w : widgets) {
                if (tutorialStepTakes(step, *w))
                    taken.push_back(named(w));
                if (tutorialStepMarks(step, *w))
                    marked.push_back(named(w));
            }
            ASSERT_EQ(taken.size(), 1u) << ::testing::PrintToString(taken);
            EXPECT_EQ(marked, taken);
            // The widget lies on the screen the step names: the title bar's tab, not a page's
            // button of the same action and id, and the page's button where the step names
            // the page (the Research page's Technologies).
            const char* panel = recordText(step.panel);
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(taken[0].rfind(std::string(panel) + "/", 0), 0u) << taken[0];
            if ((action == 154 || action == 1301 || action == 1302) && taken[0].rfind("TITLEBAR/", 0) == 0)
                ++titleBar;
        }
    EXPECT_GE(waiting, 15);
    EXPECT_GE(titleBar, 10);

    // A step that names no screen takes every widget of its action and id: the hex panel's
    // Orders tab as well as the title bar's Research tab.
    TutorialStep loose;
    loose.values[10] = 154;
    loose.values[11] = 2;
    std::set<std::string> both;
    for (const Cobjects* w : widgets)
        if (tutorialStepTakes(loose, *w))
            both.insert(named(w));
    EXPECT_TRUE(both.count("TITLEBAR/DEPT2") && both.count("HEXPANEL/TABORDERS")) << ::testing::PrintToString(both);
}

} // namespace
