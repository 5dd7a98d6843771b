// Research projects: the list sorted by id, the research commands, queueing with the
// prerequisites and the cancel cascade.
#include <gtest/gtest.h>

#include <vector>

#include "tests/nation/research_fixture.h"

namespace {

// Checks a region's list of research projects and the commands that change it. Each project has
// two flag words: the immediate run of a command changes flags[0] and the simulated run flags[1],
// so the tests look at them separately, before and after the queue is run. The fixture's
// technology tree decides which prerequisites are queued and which dependants a cancel reaches.
std::vector<uint32_t> listIds(World& world, int region)
{
    std::vector<uint32_t> ids;
    for (CLListItem* i = world.researchLists[region].first; i; i = i->next)
        ids.push_back(static_cast<CResearchList*>(i)->id);
    return ids;
}

TEST(ResearchQueue, ProjectsAreKeptSortedById)
{
    ResearchWorld f;
    // The order covers an empty list, the front, the end and the middle, and a second 9, which
    // stays as an entry of its own. The region is the id's top byte: region 2 with counter 5 is
    // 0x02000005.
    for (uint32_t counter : {5u, 2u, 9u, 7u, 9u, 1u})
        f.addProject(2, counter, kResearchTechnology, 1, 0);
    EXPECT_EQ(listIds(*f.world, 2),
              (std::vector<uint32_t>{0x02000001, 0x02000002, 0x02000005, 0x02000007, 0x02000009, 0x02000009}));
}

TEST(ResearchQueue, CreateConfirmAndSetFlagsThroughCommands)
{
    ResearchWorld f;
    GameCommand c{};
    initCommandHeader(*f.world, c, kCmdAddResearch);
    c.region = 2;
    c.a0 = kResearchDesign;
    c.a1 = 100;
    c.a2 = kProjectOnHold;
    const uint32_t id = issueCommand(*f.world, c, false);
    CResearchList* p = findResearchById(*f.world, id);
    ASSERT_NE(p, nullptr);
    // Issuing does the immediate run at once, so the project is already active in flags[0], while
    // flags[1] waits for the simulated run.
    EXPECT_EQ(p->flags[0], kProjectOnHold | kProjectActive);
    EXPECT_EQ(p->flags[1], kProjectOnHold);
    EXPECT_FLOAT_EQ(p->remainingCost, 40.0f);   // the design cost

    c.a0 = 7;   // no item kind: a project without cost
    c.a1 = 1;
    const uint32_t other = issueCommand(*f.world, c, false);
    EXPECT_EQ(findResearchById(*f.world, other)->remainingCost, 0.0f);

    queueResearchFlags(*f.world, *p, kProjectOnHold, false);
    EXPECT_EQ(p->flags[0], kProjectActive);
    // The creation is still waiting too and runs first: it makes flags[1] active, then the queued
    // change clears the hold.
    f.runQueued();
    EXPECT_EQ(p->flags[1], kProjectActive);

    // Region 1 may not change region 2's project.
    GameCommand foreign{};
    initCommandHeader(*f.world, foreign, 0x182);
    foreign.region = 1;
    foreign.a0 = id;
    foreign.a1 = kProjectCancelled;
    foreign.a2 = 1;
    issueCommand(*f.world, foreign, false);
    foreign.type = 0x181;
    issueCommand(*f.world, foreign, false);
    f.runQueued();
    EXPECT_EQ(p->flags[0], kProjectActive);
    EXPECT_EQ(p->flags[1], kProjectActive);
}

TEST(ResearchQueue, PrerequisitesAreQueuedDeepestFirst)
{
    ResearchWorld f;
    queueResearchWithPrerequisites(*f.world, 2, 101, kResearchDesign);
    std::vector<std::pair<uint32_t, uint32_t>> items;
    for (const GameCommand& c : f.queued()) {
        EXPECT_EQ(c.type, uint32_t(kCmdAddResearch));
        items.emplace_back(c.a0, c.a1);
    }
    using P = std::pair<uint32_t, uint32_t>;
    // Kind 1 is a technology, 2 a design. Design 101 needs 4, 4 needs 3, and 3 needs 1 and 2, so
    // issuing starts with 1.
    EXPECT_EQ(items, (std::vector<P>{{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 101}}));
    // Ids rise in issue order, so the list holds the prerequisites first.
    std::vector<int> listed;
    for (CLListItem* i = f.world->researchLists[2].first; i; i = i->next)
        listed.push_back(static_cast<CResearchList*>(i)->item);
    EXPECT_EQ(listed, (std::vector<int>{1, 2, 3, 4, 101}));
}

TEST(ResearchQueue, ExistingProjectsAreLeftOrRevived)
{
    ResearchWorld f;
    CResearchList* live = f.addProject(2, 1, kResearchTechnology, 1, 0);
    CResearchList* done = f.addProject(2, 2, kResearchTechnology, 2, 0);
    done->flags[0] = kProjectDone;
    CResearchList* cancelled = f.addProject(2, 3, kResearchTechnology, 3, kProjectOnHold);
    cancelled->flags[0] = kProjectCancelled | kProjectOnHold;
    // The projects above took counters 1 to 3 by hand, so the counter is moved past them to keep
    // new ids from meeting theirs.
    f.world->region(2)->commandCounter = 10;

    queueResearchWithPrerequisites(*f.world, 2, 3, kResearchTechnology);
    std::vector<std::vector<uint32_t>> commands;
    for (const GameCommand& c : f.queued())
        commands.push_back({c.type, c.a0, c.a1, c.a2});
    // 1 is live: left alone. 2 is done but unknown: queued again, that is revived. 3 is revived.
    const std::vector<std::vector<uint32_t>> expected{
        {0x182, done->id, kProjectOnHold, 0},
        {0x182, done->id, kProjectActive, 1},
        {0x182, done->id, kProjectCancelled | kProjectOnHold, 0},
        {0x182, cancelled->id, kProjectOnHold, 0},
        {0x182, cancelled->id, kProjectActive, 1},
        {0x182, cancelled->id, kProjectCancelled | kProjectOnHold, 0},
    };
    EXPECT_EQ(commands, expected);
    // The flags go from cancelled and on hold to cancelled, then cancelled and active, then active
    // alone. A command's last value says whether its bits are set (1) or cleared (0).
    EXPECT_EQ(cancelled->flags[0], kProjectActive);
    EXPECT_EQ(live->flags[0], kProjectActive);

    // Once the region knows 2, only 3's own project is touched.
    clearCommandQueue(*f.world);
    // Knowing the technology is what stops it from being queued again; a project marked done was
    // not enough above.
    Technology::markKnown(*f.world, 2, 2);
    queueResearchWithPrerequisites(*f.world, 2, 3, kResearchTechnology);
    for (const GameCommand& c : f.queued())
        EXPECT_EQ(c.a0, cancelled->id);
}

TEST(ResearchQueue, CancelTakesEveryLiveDependant)
{
    ResearchWorld f;
    CResearchList* p1 = f.addProject(2, 1, kResearchTechnology, 1, 0);
    CResearchList* p2 = f.addProject(2, 2, kResearchTechnology, 2, 0);
    CResearchList* p3 = f.addProject(2, 3, kResearchTechnology, 3, kProjectOnHold);
    CResearchList* p4 = f.addProject(2, 4, kResearchTechnology, 4, 0);
    CResearchList* p5 = f.addProject(2, 5, kResearchTechnology, 5, 0);
    CResearchList* d100 = f.addProject(2, 6, kResearchDesign, 100, 0);
    CResearchList* d101 = f.addProject(2, 7, kResearchDesign, 101, 0);
    CResearchList* elsewhere = f.addProject(1, 1, kResearchTechnology, 3, 0);
    p4->flags[1] = kProjectDone;   // not live in the simulated word: the cascade stops there

    // The immediate run reads flags[0], where 4 is still live: 1 takes 3, 3 takes 4 and design
    // 100, and 4 takes 5 and design 101. Being on hold does not spare 3.
    alterResearchCommand(*f.world, *f.world->region(2), 0, p1->id, 1);
    for (CResearchList* p : {p1, p3, p4, p5, d100, d101})
        EXPECT_TRUE(p->flags[0] & kProjectCancelled) << p->item;
    EXPECT_FALSE(p2->flags[0] & kProjectCancelled);
    EXPECT_FALSE(elsewhere->flags[0] & kProjectCancelled);

    // Now flags[1] counts, and there 4 is done: 3 and design 100 go, but 5 and design 101 are
    // reached only through 4 and stay.
    alterResearchCommand(*f.world, *f.world->region(2), 1, p1->id, 1);
    for (CResearchList* p : {p1, p3, d100})
        EXPECT_TRUE(p->flags[1] & kProjectCancelled) << p->item;
    for (CResearchList* p : {p4, p5, d101})
        EXPECT_FALSE(p->flags[1] & kProjectCancelled) << p->item;

    // Another region's id does nothing.
    alterResearchCommand(*f.world, *f.world->region(2), 0, elsewhere->id, 1);
    EXPECT_FALSE(elsewhere->flags[0] & kProjectCancelled);
}

TEST(ResearchQueue, EntriesForAGivenItemAreRemoved)
{
    ResearchWorld f;
    CResearchList* keep = f.addProject(2, 1, kResearchTechnology, 3, 0);
    f.addProject(2, 2, kResearchDesign, 3, 0);
    f.addProject(2, 3, kResearchDesign, 3, kProjectCancelled);
    CResearchList* elsewhere = f.addProject(1, 1, kResearchDesign, 3, 0);
    EXPECT_NE(findResearchById(*f.world, 0x02000003), nullptr);   // now in the lookup's cache
    // Region, kind and item must all match, but the flags do not matter: the cancelled entry goes
    // too. The cache has to forget it, or the next lookup would return a project no longer in the
    // list.
    removeResearchEntries(*f.world, 2, kResearchDesign, 3);
    EXPECT_EQ(listIds(*f.world, 2), (std::vector<uint32_t>{keep->id}));
    EXPECT_EQ(findResearchById(*f.world, 0x02000003), nullptr);
    EXPECT_EQ(listIds(*f.world, 1), (std::vector<uint32_t>{elsewhere->id}));
    removeResearchEntries(*f.world, 300, kResearchDesign, 3);   // no such region: nothing
}

} // namespace
