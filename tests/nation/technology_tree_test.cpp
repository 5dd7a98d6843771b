// The technology tree: prerequisites, availability, marking known, risk level, effect text,
// design figures and a tree whose data loops.
#include <gtest/gtest.h>

#include "platform/floatmode.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "world/localized_texts.h"
#include "core/log.h"
#include "world/scenario.h"
#include "tests/nation/research_fixture.h"

namespace {

// Asks whether the first technology needs the second, directly or through others. In this tree 4
// needs 3, 3 needs both 1 and 2, and 5 reaches 4 through its second link alone.
TEST(TechnologyTree, RequiresFollowsBothLinksThroughTheTree)
{
    ResearchWorld f;
    const World& w = *f.world;
    EXPECT_TRUE(Technology::requiresTech(w, 4, 3));
    EXPECT_TRUE(Technology::requiresTech(w, 4, 1));
    EXPECT_TRUE(Technology::requiresTech(w, 4, 2));   // through the second link of 3
    EXPECT_TRUE(Technology::requiresTech(w, 5, 1));   // through a second link first
    // The relation runs one way, and a technology is not its own requirement unless the data
    // loops. The numbers 0 and 99 have no chain to follow and answer false.
    EXPECT_FALSE(Technology::requiresTech(w, 1, 4));
    EXPECT_FALSE(Technology::requiresTech(w, 3, 4));
    EXPECT_FALSE(Technology::requiresTech(w, 4, 4));
    EXPECT_FALSE(Technology::requiresTech(w, 0, 1));
    EXPECT_FALSE(Technology::requiresTech(w, 99, 1));
}

TEST(TechnologyTree, AvailabilityByPrerequisitesKnown)
{
    ResearchWorld f;
    const int r = 2;
    // Region 2 now knows one of the two prerequisites of 3, so a check that looked at the first
    // link alone would wrongly let 3 through.
    Technology::markKnown(*f.world, r, 1);
    struct Case {
        int index, kind;
        bool available;
    } cases[] = {
        {1, kResearchTechnology, true},    // no links
        {3, kResearchTechnology, false},   // knows 1 but not 2
        {5, kResearchTechnology, false},   // only the second link, unknown
        {7, kResearchTechnology, true},    // its link is an empty slot
        {100, kResearchDesign, false},     // needs 3
        {0, 3, true},                      // not an item: nothing blocks it
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResearchItem::isAvailable(*f.world, ResearchItem{c.index, c.kind}, r), c.available)
            << c.index << "/" << c.kind;

    // Marking 4 brings in 3, 1 and 2 as well, which opens both 5, waiting for 4, and design 100,
    // waiting for 3. Knowledge is kept per region, so 5 stays closed to region 1.
    Technology::markKnown(*f.world, r, 4);
    EXPECT_TRUE(ResearchItem::isAvailable(*f.world, ResearchItem{5, kResearchTechnology}, r));
    EXPECT_TRUE(ResearchItem::isAvailable(*f.world, ResearchItem{100, kResearchDesign}, r));
    EXPECT_FALSE(ResearchItem::isAvailable(*f.world, ResearchItem{5, kResearchTechnology}, 1));
}

TEST(TechnologyTree, MarkKnownTakesTheChainAndStopsAtWhatIsKnown)
{
    ResearchWorld f;
    Technology::markKnown(*f.world, 1, 2);
    // Knowing 2 already stops that branch: clear 2's own prerequisite to see no descent.
    f.world->technologies[2].prerequisites[0] = 6;
    // 6 gets a level as well as the link from 2, so that 6 staying unknown below shows the walk
    // stopping at 2.
    f.world->technologies[6].level = 2;
    Technology::markKnown(*f.world, 1, 5);
    for (int t : {5, 4, 3, 1, 2})
        EXPECT_TRUE(f.knows(t, 1)) << t;
    EXPECT_FALSE(f.knows(6, 1));
    EXPECT_FALSE(f.knows(5, 2));

    // The arguments are region, then technology. Technology 0, the empty slot 8 and region 300
    // must be ignored; the last two calls are tested only by returning.
    Technology::markKnown(*f.world, 2, 0);
    Technology::markKnown(*f.world, 2, 8);
    Technology::markKnown(*f.world, 300, 1);
    EXPECT_FALSE(f.knows(0, 2));
}

TEST(TechnologyTree, MarkDoneAndSpreadingDesigns)
{
    ResearchWorld f;
    CResearchList* project = f.addProject(2, 1, kResearchDesign, 101, 0);
    ResearchItem::markDone(*f.world, *project, 2);
    EXPECT_EQ(project->flags[0], kProjectDone);
    EXPECT_EQ(project->flags[1], kProjectDone);
    EXPECT_EQ(project->remainingCost, 0.0f);
    EXPECT_TRUE(knowsDesign(*f.world, 101, 2));
    EXPECT_FALSE(f.knows(4, 2));   // done marks the item only

    // Works from the designs the region knows: 101 rests on 4, so 4 and the chain below it become
    // known too.
    spreadKnownDesigns(*f.world, 2);
    for (int t : {4, 3, 1, 2})
        EXPECT_TRUE(f.knows(t, 2)) << t;
}

TEST(TechnologyTree, RiskLevel)
{
    // The simulation's float mode (truncating): values away from whole numbers, so that the
    // test does not hang on the last bit.
    plat::forceFloatMode();
    Technology t{};
    t.level = 2;
    t.era = 190;   // era weight 2.0
    t.cost = 365.0f;
    t.values[0] = 2.2e9f;   // 2 x 365 x (1 / 365) x 2.2e9 x 2.5e-10 = 1.1
    EXPECT_EQ(Technology::riskLevel(t), 1);
    t.values[1] = 1.0f;     // x 2
    EXPECT_EQ(Technology::riskLevel(t), 2);
    // The product is now 2.2 x 10 = 22, held to the top level of 3.
    t.values[2] = 9.0f;     // x 10: capped
    EXPECT_EQ(Technology::riskLevel(t), 3);
    // 22 x 0.1 = 2.2 gives 2. The cap therefore applies to the finished product: capping first
    // would give 3 x 0.1 and level 0.
    t.level = 1;            // x 0.1
    EXPECT_EQ(Technology::riskLevel(t), 2);
    // The product is about -2, and a negative one gives level 0.
    t.values[0] = -2.0e9f;
    EXPECT_EQ(Technology::riskLevel(t), 0);
    // The product is about 1e29, which no integer can hold. The answer is 0, not the cap of 3.
    t.values[0] = 1.0e38f;  // past the integer range
    EXPECT_EQ(Technology::riskLevel(t), 0);
}

TEST(TechnologyTree, EffectTextAndNames)
{
    ResearchWorld f;
    // The effect texts and gLocalizedTexts are shared tables that outlive the ResearchWorld, so
    // the texts placed here are freed by hand at the end of the test.
    TextHandle& effect = scenarioTables().techEffectTexts[4];
    effect = newRecordText("Research speed %n");
    gLocalizedTexts.gridtech[2] = newRecordText("change");
    gLocalizedTexts.techstatus[0] = newRecordText("Unknown");
    Technology& t = f.world->technologies[3];
    t.effectKinds[0] = 4;
    t.effectValues[0] = 0.05f;
    t.effectKinds[1] = 4;
    t.effectValues[1] = -0.1f;
    // The stored fraction is shown as a whole percentage with its sign, 0.05 as +5, joined to the
    // effect's text by the word from gridtech[2]. The %n passes through unfilled.
    EXPECT_STREQ(Technology::effectText(*f.world, 3, 0), "Research speed %n change +5 %");
    EXPECT_STREQ(Technology::effectText(*f.world, 3, 1), "Research speed %n change -10 %");
    // A value of zero leaves the effect's text without a figure, while an effect kind of 0 below
    // leaves no text at all.
    t.effectValues[1] = 0.0f;
    EXPECT_STREQ(Technology::effectText(*f.world, 3, 1), "Research speed %n");
    t.effectKinds[1] = 0;
    EXPECT_STREQ(Technology::effectText(*f.world, 3, 1), "");
    EXPECT_STREQ(Technology::effectText(*f.world, 3, 2), "");

    EXPECT_STREQ(Technology::nameOf(*f.world, 3), "Technology 3");
    // Slots without a technology take the text of techstatus[0]. An item of a kind that is neither
    // technology nor design gets an empty name instead.
    for (int index : {0, 6, 8})
        EXPECT_STREQ(Technology::nameOf(*f.world, index), "Unknown") << index;
    EXPECT_STREQ(ResearchItem::name(*f.world, ResearchItem{100, kResearchDesign}), "Design 100");
    EXPECT_STREQ(ResearchItem::name(*f.world, ResearchItem{3, 9}), "");
    freeRecordText(effect);
    freeRecordText(gLocalizedTexts.gridtech[2]);
    freeRecordText(gLocalizedTexts.techstatus[0]);
}

TEST(TechnologyTree, DesignFiguresAndZeroCosts)
{
    ResearchWorld f;
    const ResearchItem design{100, kResearchDesign};
    // category factor 2.0 x strength 5 x class strength 4
    EXPECT_FLOAT_EQ(ResearchItem::costText(*f.world, design), 40.0f);
    // With the cost of 40 from above this is 160.9 / 20 = 8.045.
    EXPECT_FLOAT_EQ(ResearchItem::progress(*f.world, design), (4.0f * 40.0f + 0.9f) / 20.0f);
    // The flag puts 1.0 in place of the class strength of 4, so the cost falls to 2.0 x 5 x 1.0 =
    // 10.
    f.world->unitTypes[100].flags |= 0x1000;   // strength 1.0
    EXPECT_FLOAT_EQ(ResearchItem::costText(*f.world, design), 10.0f);
    EXPECT_FLOAT_EQ(ResearchItem::progress(*f.world, ResearchItem{3, kResearchTechnology}), 500.0f);
    EXPECT_FLOAT_EQ(ResearchItem::value(*f.world, ResearchItem{3, kResearchTechnology}, 0), 0.0f);
    EXPECT_FLOAT_EQ(ResearchItem::value(*f.world, design, 0), 0.0f);

    // Zeros in the data give no figure rather than a division by zero.
    f.world->technologies[3].cost = 0.0f;
    f.world->unitTypes[100].col23 = 0.0f;
    EXPECT_EQ(ResearchItem::progress(*f.world, ResearchItem{3, kResearchTechnology}), 0.0f);
    EXPECT_EQ(ResearchItem::progress(*f.world, design), 0.0f);
}

TEST(TechnologyTree, ALoopInTheDataEndsEveryWalkAndIsLogged)
{
    ResearchWorld f;
    // 1 needs 4, which needs 3, which needs 1.
    f.world->technologies[1].prerequisites[0] = 4;
    // Inside a loop a technology does require itself. 5 lies outside the loop, so the second
    // search finds nothing and must still come to an end.
    EXPECT_TRUE(Technology::requiresTech(*f.world, 1, 1));
    EXPECT_FALSE(Technology::requiresTech(*f.world, 1, 5));
    Technology::markKnown(*f.world, 1, 4);
    for (int t : {1, 2, 3, 4})
        EXPECT_TRUE(f.knows(t, 1)) << t;

    // Region 2 knows nothing yet, so the whole chain is queued, prerequisites first and each
    // technology once. The link from 1 back to 4 must not queue 4 a second time or ahead of 3.
    queueResearchWithPrerequisites(*f.world, 2, 5, kResearchTechnology);
    std::vector<int> items;
    for (const GameCommand& c : f.queued())
        items.push_back(int(c.a1));
    EXPECT_EQ(items, (std::vector<int>{1, 2, 3, 4, 5}));

    const std::filesystem::path log = std::filesystem::temp_directory_path() / "tree_loop.log";
    std::snprintf(gAppWindow.logFileName, sizeof gAppWindow.logFileName, "%s", log.c_str());
    gAppWindow.logEnabled = 1;
    // Starting fresh keeps text left by an earlier run out of the searches below.
    gAppWindow.logStartFresh = 1;
    checkTechnologyTree(*f.world);
    // The log is closed before it is read back, so that what was written is in the file. Logging
    // is then switched off because gAppWindow is shared with other tests.
    closeLogFile(gAppWindow);
    gAppWindow.logEnabled = 0;
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(log);
    EXPECT_NE(text.find("Technology 1 (Technology 1) depends on itself"), std::string::npos) << text;
    EXPECT_NE(text.find("Technology 4 (Technology 4) depends on itself"), std::string::npos);
    // 5 leads into the loop but is not part of it, so it must not be reported.
    EXPECT_EQ(text.find("Technology 5 "), std::string::npos);
}

} // namespace
