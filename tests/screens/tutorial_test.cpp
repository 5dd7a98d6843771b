// The bundled tutorials: read into their lists (twice gives one copy), listed by title, and
// played: which steps wait for Continue or for another click, the end of a tutorial, the
// next tutorial in turn.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "display/widget_list.h"
#include "display/widget_text.h"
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
    ASSERT_TRUE(startTutorial(6));
    returnToMenu(1);                        // past the last one: the first again
    EXPECT_STREQ(tutorialTitle(), "The game screen");
    endTutorial();
    EXPECT_FALSE(s.tutorialRunning);
    EXPECT_STREQ(tutorialTitle(), "");
}

} // namespace
