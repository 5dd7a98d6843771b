// News and e-mail: frequency rules, filters, the pause rule, broadcast classes, expiry,
// the packed block for a peer, distribution and the news screen's operations.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/calendar.h"
#include "world/dataload.h"
#include "core/record_text.h"
#include "world/world.h"
#include "platform/floatmode.h"
#include "nation/news.h"
#include "world/region.h"
#include "net/net_stage.h"
#include "game/sys_commands.h"
#include "screens/game_app.h"
#include "world/game_options.h"
#include "tests/test_dates.h"
#include "tests/test_world.h"

namespace {

int countItems(const CLListHead& head) { return head.count; }

// An empty list gives null, so callers check the count before they use the result.
CNewsList* firstItem(World& world, int region) { return static_cast<CNewsList*>(world.newsLists[region].first); }

// Four live regions, region 1 the local player's; region 2 allied with 3 and at war with 4.
class NewsTest : public ::testing::Test {
protected:
    // The options, the templates, the status lines and the news screen are global, so each test
    // sets up what it needs here and TearDown clears it again.
    void SetUp() override
    {
        plat::forceFloatMode();
        options.setDefaults();
        // Level 0 lets items of any importance through. A test about filtering raises the level it
        // needs.
        for (int& level : options.showlevels)
            level = 0;
        options.newsdeldays = 7;
        options.emaildeldays = 5;
        world = std::make_unique<World>();
        world->allocateForMap();
        for (int id = 1; id <= 4; ++id)
            world->obtainRegion(id)->status = kRegionComputer;
        world->rebuildRegionIndex();
        world->region(1)->status = kRegionHuman;
        // The relations are entered on region 2's side only; the broadcast test takes its classes
        // from them.
        world->region(2)->simulated.allied.add(3);
        world->region(2)->simulated.atWar.add(4);
        world->state.localRegion = 1;
        // News is dropped while the turn counter is 0, so the tests start in turn 1.
        world->state.turnCounter = 1;
        world->state.currentDay = dayOf(2000, 3, 15);
        world->state.minuteCounter = 5000;
        // A running speed is needed for the pause rule to show, since a pause sets it to 0.
        world->state.speed = 4;
            gNewsScreen = NewsScreenItems{};
    }
    void TearDown() override
    {
        // The lists are cleared while the world still exists; the world itself goes later, with
        // the fixture.
        clearNewsLists(*world);
        clearStatusLineList();
        clearNewsTemplates();
        gLoaderTargets.options = nullptr;
        options.setDefaults();
        gNewsScreen = NewsScreenItems{};
    }
    // Gives a template that posts without restraint: frequency rule 0 fires on every call, and the
    // sender kind is not 0, which would stop the post. The reference points at the registered
    // template, so a test can adjust it after this call and the next post sees the change.
    NewsTemplate& makeTemplate(int id, uint8_t kind, uint8_t importance, const char* body = "Body %s")
    {
        NewsTemplate* t = obtainNewsTemplate(id);
        t->kindFlags = kind;
        t->senderKind = 1;
        t->importance = importance;
        t->frequencyRule = 0;
        t->subject = newRecordText("Subject");
        t->statusText = newRecordText("Status %s");
        t->bodies[0] = newRecordText(body);
        return *t;
    }

    // The news rules read the player options in force.
    GameOptions& options = gGameOptions;
    std::unique_ptr<World> world;
    const uint32_t args[4] = {2, 0, 0, 0};
};

// The check also updates the template. Firing stamps the day and resets the counter to 0; not
// firing leaves the day alone and adds one to the counter. Both outcomes are compared below,
// because the next decision depends on them.
TEST_F(NewsTest, FrequencyRules)
{
    const uint32_t wed = dayOf(2000, 3, 15);   // a Wednesday (weekday 4, Sunday = 1), month 3
    const uint32_t apr = dayOf(2000, 4, 15);   // an even month
    // For rule 2 the gap must be greater than n: with n = 3, a gap of 3 days is refused and one of
    // 4 fires. Rule 20 compares the weekday, rule 30 the day of the month, and rules 31 and 32 add
    // an odd or an even month. Rules 11 and 12 go by the parity of the day number, so their
    // expected results are computed from it. An unknown rule such as 99 does not fire.
    struct Case {
        uint8_t rule, n;
        uint32_t last, day;
        int32_t counter;
        bool fires;
    } const cases[] = {
        {0, 0, wed, wed, 0, true},
        {2, 0, wed, wed, 0, false},          // at most once a day
        {2, 0, wed - 1, wed, 0, true},
        {2, 3, wed - 3, wed, 0, false},      // at most every n + 1 days
        {2, 3, wed - 4, wed, 0, true},
        {4, 3, wed - 3, wed, 0, false},
        {10, 0, wed, wed, 0, false},
        {10, 0, wed - 1, wed, 0, true},
        {11, 0, 0, wed, 0, (wed & 1) != 0},
        {12, 0, 0, wed, 0, (wed & 1) == 0},
        {20, 4, 0, wed, 0, true},
        {20, 5, 0, wed, 0, false},
        {30, 15, 0, wed, 0, true},
        {30, 15, wed, wed, 0, false},
        {30, 14, 0, wed, 0, false},
        {31, 15, 0, wed, 0, true},
        {31, 15, 0, apr, 0, false},
        {32, 15, 0, apr, 0, true},
        {32, 15, 0, wed, 0, false},
        {40, 15, 0, wed, 0, true},
        {40, 15, 0, apr, 0, false},
        {50, 2, 0, wed, 2, false},
        {50, 2, 0, wed, 3, true},
        {99, 0, 0, wed, 0, false},
    };
    for (const Case& c : cases) {
        // Each row gets its own template, because the call changes it.
        NewsTemplate t{};
        t.frequencyRule = c.rule;
        t.frequencyParam = c.n;
        t.lastDayFired = c.last;
        t.fireCounter = c.counter;
        EXPECT_EQ(newsFrequencyRuleFires(t, c.day), c.fires) << "rule " << int(c.rule) << " n " << int(c.n);
        if (c.fires) {
            EXPECT_EQ(t.lastDayFired, c.day);
            EXPECT_EQ(t.fireCounter, 0);
        } else {
            EXPECT_EQ(t.lastDayFired, c.last);
            EXPECT_EQ(t.fireCounter, c.counter + 1);
        }
    }
    // Rule 50 with n = 0: the first post is skipped, then every second one fires.
    NewsTemplate t{};
    t.frequencyRule = 50;
    std::vector<bool> seen;
    for (int i = 0; i < 5; ++i)
        seen.push_back(newsFrequencyRuleFires(t, wed));
    // The counter has to exceed n. It goes 0 (skipped, becomes 1), 1 (fires, back to 0), 0
    // (skipped), 1 (fires), 0 (skipped), which gives the alternation.
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true, false}));
}

// News about the recipient itself gains 10 in importance before the filter is applied: 5 fails
// against 12, while 5 + 10 = 15 passes. The raised value is also the one stored in the item.
TEST_F(NewsTest, NewsFilterAndSubjectBonus)
{
    makeTemplate(10, kNewsKindNews, 5);
    options.showlevels[0] = 12;
    postNewsToRegion(*world, 1, 2, 10, nullptr, args, 0, false);   // 5 < 12: dropped
    EXPECT_EQ(countItems(world->newsLists[1]), 0);
    postNewsToRegion(*world, 1, 1, 10, nullptr, args, 7, false);   // about itself: 15 >= 12
    ASSERT_EQ(countItems(world->newsLists[1]), 1);
    const CNewsList* item = firstItem(*world, 1);
    EXPECT_EQ(item->importance, 15);
    EXPECT_EQ(item->extraByte, 7);
    EXPECT_EQ(item->flags & (kNewsItemNews | kNewsItemEmail), kNewsItemNews);
    EXPECT_EQ(item->holder, 1);
    EXPECT_EQ(item->dayStamp, world->state.currentDay);
    EXPECT_EQ(*item->subject, "Subject");
    EXPECT_EQ(*item->body, "Body ");   // argument kind 0 gives an empty text
}

// A record the loader happens to point at is not what the news rules read.
TEST_F(NewsTest, FilterFollowsTheLiveOptions)
{
    makeTemplate(10, kNewsKindNews, 5);
    GameOptions loaded{};
    loaded.setDefaults();
    // The two records disagree on purpose: the loader's one would let the item through at level 0
    // and the live one stops it at 12, so the result shows which was read.
    loaded.showlevels[0] = 0;
    gLoaderTargets.options = &loaded;
    options.showlevels[0] = 12;
    postNewsToRegion(*world, 1, 2, 10, nullptr, args, 0, false);
    EXPECT_EQ(countItems(world->newsLists[1]), 0);
    options.showlevels[0] = 0;
    postNewsToRegion(*world, 1, 2, 10, nullptr, args, 0, false);
    EXPECT_EQ(countItems(world->newsLists[1]), 1);
}

TEST_F(NewsTest, PostsThatDoNothing)
{
    makeTemplate(11, kNewsKindNews, 5);
    makeTemplate(12, kNewsKindNews, 5).senderKind = 0;
    // Every id here is posted with force, so force does not help a template that is 0, has no
    // sender kind, was not set up or lies outside the table.
    const int ids[] = {0, 12, 13, 1500, -1};
    for (int id : ids)
        postNewsToRegion(*world, 1, 1, id, nullptr, args, 0, true);
    postNewsToRegion(*world, 2, 1, 11, nullptr, args, 0, false);   // another region, no force
    world->state.turnCounter = 0;
    postNewsToRegion(*world, 1, 1, 11, nullptr, args, 0, false);   // before the first turn ends
    // List 0 is counted as well, so an item misfiled under no region would be noticed.
    for (int r = 0; r <= 4; ++r)
        EXPECT_EQ(countItems(world->newsLists[r]), 0) << r;
    world->state.turnCounter = 1;
    postNewsToRegion(*world, 2, 1, 11, nullptr, args, 0, true);    // forced: filed for region 2
    EXPECT_EQ(countItems(world->newsLists[2]), 1);
    world->region(3)->status = kRegionEliminated;
    // Force gets past the check for the local player but not past the status: an eliminated region
    // receives nothing.
    postNewsToRegion(*world, 3, 1, 11, nullptr, args, 0, true);
    EXPECT_EQ(countItems(world->newsLists[3]), 0);
}

TEST_F(NewsTest, EmailFilterAndPauseRule)
{
    NewsTemplate& t = makeTemplate(20, kNewsKindEmail, 2);
    t.senderKind = 3;
    options.showlevels[1] = 10;
    // The post is about the recipient itself, yet it is dropped. With the bonus that news gets it
    // would reach 2 + 10 = 12 and pass the filter of 10, so e-mail is judged by its plain
    // importance.
    postNewsToRegion(*world, 1, 1, 20, "offer", args, 0, false);
    EXPECT_EQ(countItems(world->newsLists[1]), 0);   // below the e-mail filter

    // The filter stays at 10 against an importance of 2, so an item gets in only by pausing the
    // game. That takes exactly one of the two template bits, the player's option switched on and
    // no network session.
    struct Case {
        uint32_t templateBits;
        bool pauseOption, network;
        bool posted;
    } const cases[] = {
        {kNewsTemplatePause1, true, false, true},
        {kNewsTemplatePause2, true, false, true},
        {kNewsTemplatePause1 | kNewsTemplatePause2, true, false, false},
        {kNewsTemplatePause1, false, false, false},
        {kNewsTemplatePause1, true, true, false},
    };
    for (const Case& c : cases) {
        clearNewsLists(*world);
        // An earlier row that posted has set the speed to 0, so it is restored before each one.
        world->state.speed = 4;
        t.flags = c.templateBits;
        options.flags3 = c.pauseOption ? optFlags3::bpauseonevent : 0;
        world->networkSession = c.network;
        postNewsToRegion(*world, 1, 2, 20, "offer", args, 0, false);
        EXPECT_EQ(countItems(world->newsLists[1]), c.posted ? 1 : 0) << c.templateBits;
        EXPECT_EQ(world->state.speed, c.posted ? 0u : 4u);
        if (c.posted) {
            const CNewsList* item = firstItem(*world, 1);
            EXPECT_EQ(item->sender, 1);   // sender kind 3: the recipient's own government
            EXPECT_EQ(item->importance, 2);
            EXPECT_EQ(*item->extra, "offer");
        }
    }
    world->networkSession = false;
}

TEST_F(NewsTest, StatusLines)
{
    NewsTemplate& t = makeTemplate(30, kNewsKindNews | kNewsKindStatus, 5);
    // Argument kind 3 prints the number, which is how 42 gets into the status text.
    t.argKinds[0] = 3;
    t.frequencyRule = 4;
    t.frequencyParam = 3;
    const uint32_t number[4] = {42, 0, 0, 0};
    postNewsToRegion(*world, 1, 2, 30, nullptr, number, 0, false);
    // The frequency rule limits the filed item but not the status line: two posts on one day leave
    // one item and two lines.
    postNewsToRegion(*world, 1, 2, 30, nullptr, number, 0, false);   // rule 4 skipped: status line only
    EXPECT_EQ(countItems(world->newsLists[1]), 1);
    ASSERT_EQ(statusLines().count, 2);
    const auto* line = static_cast<CStatusLines*>(statusLines().first);
    EXPECT_EQ(line->text, "Status 42");
    // The line is stamped with the world's minute counter, which SetUp put at 5000.
    EXPECT_EQ(line->timeStamp, 5000u);
    // From here the count must stay at 2: the first line falls to the status filter, the second is
    // for a region that is not the local player's.
    options.showlevels[2] = 50;
    postStatusLine(*world, 1, 30, number, 0);
    postStatusLine(*world, 2, 30, number, 99);   // not the local player
    EXPECT_EQ(statusLines().count, 2);
}

// The four ids are ordered by relation to the subject: the region itself, its allies, bystanders,
// and regions at war with it. The test moves the local player through all four places and looks
// for the matching template.
TEST_F(NewsTest, BroadcastClassesByRelation)
{
    for (int id = 41; id <= 44; ++id)
        makeTemplate(id, kNewsKindNews, 5);
    const int ids[4] = {41, 42, 43, 44};
    // Subject region 2: itself, allied region 3, bystander region 1, region 4 at war.
    const struct {
        uint32_t local;
        int expected;
    } cases[] = {{2, 41}, {3, 42}, {1, 43}, {4, 44}};
    for (const auto& c : cases) {
        clearNewsLists(*world);
        world->state.localRegion = c.local;
        broadcastNews(*world, 2, ids, args);
        // All lists are summed, so a copy filed for a region other than the local one would be
        // caught too.
        int filed = 0;
        for (int r = 1; r <= 4; ++r)
            filed += countItems(world->newsLists[r]);
        EXPECT_EQ(filed, 1) << "only the local player files a broadcast";
        ASSERT_EQ(countItems(world->newsLists[c.local]), 1);
        EXPECT_EQ(firstItem(*world, int(c.local))->templateId, c.expected);
    }
    clearNewsLists(*world);
    world->state.localRegion = 3;
    // An id of 0 means that this class hears nothing; the allied region gets no item and is not
    // given another class's text instead.
    const int skipAllied[4] = {41, 0, 43, 44};
    broadcastNews(*world, 2, skipAllied, args);
    EXPECT_EQ(countItems(world->newsLists[3]), 0);
}

// News goes once its age exceeds importance / 2 + 7, in whole numbers. At age 10, importance 5
// gives 2 + 7 = 9 and the item goes, while 6 gives 3 + 7 = 10 and it stays. E-mail goes by the day
// setting alone, unless that is 0 or the item is marked as kept.
TEST_F(NewsTest, ExpiryOfNewsAndEmail)
{
    const uint32_t today = world->state.currentDay;
    struct Case {
        uint32_t flags;
        uint8_t importance;
        uint32_t age;
        uint32_t emailDays;
        bool shown;
        bool kept;
    } const cases[] = {
        {kNewsItemNews, 4, 9, 5, false, true},     // 4 / 2 + 7 = 9: not below the age
        {kNewsItemNews, 4, 10, 5, false, false},
        {kNewsItemNews, 5, 10, 5, false, false},   // 5 / 2 is 2
        {kNewsItemNews, 6, 10, 5, false, true},
        {kNewsItemNews, 4, 30, 5, true, true},     // shown on the news screen
        {kNewsItemEmail, 0, 5, 5, false, true},
        {kNewsItemEmail, 0, 6, 5, false, false},
        {kNewsItemEmail, 0, 600, 0, false, true},  // e-mail days 0: never expires
        {kNewsItemEmail | kNewsItemKept, 0, 600, 5, false, true},
    };
    for (const auto& c : cases) {
        clearNewsLists(*world);
        options.emaildeldays = c.emailDays;
        auto* item = new CNewsList;
        item->flags = c.flags;
        item->importance = c.importance;
        item->dayStamp = today - c.age;
        // The list owns the item from here on, and expiry may delete it, so afterwards the test
        // looks only at the count.
        CLListItem::addhead(world->newsLists[2], item);
        auto* other = new CNewsList;   // a fresh item around it keeps the walk honest
        other->flags = kNewsItemNews;
        other->dayStamp = today;
        CLListItem::addhead(world->newsLists[2], other);
        gNewsScreen.shown[0] = c.shown ? item : nullptr;
        expireRegionNewsItems(*world, 2, today);
        EXPECT_EQ(countItems(world->newsLists[2]), c.kept ? 2 : 1) << c.flags << " age " << c.age;
        // The pointer is dropped before the next round clears the lists and frees the item it
        // points at.
        gNewsScreen.shown[0] = nullptr;
    }
}

// A block is a fixed record followed by the texts, each closed by a zero byte. The record holds
// the offset of each text, counted from the start of the block.
TEST_F(NewsTest, PackedBlockRoundTrip)
{
    CNewsList item;
    item.templateId = 400;
    item.timeStamp = 77;
    item.dayStamp = 88;
    item.recipients.add(3);
    item.copies.add(200);
    // Region 200 does not exist in this world; it checks that high ids survive packing although
    // only four regions are live.
    item.sender = 2;
    item.importance = 9;
    item.args[2] = 0xDEADBEEF;
    item.subject = "Trade";
    item.extra = "DIPOFFER\n1, 2\n";
    item.flags = kNewsItemEmail;
    const std::vector<uint8_t> block = packNewsBlock(item, 3);
    // The texts take 6 bytes for "Trade" and 15 for the extra text, each with its closing zero.
    // The body was not set and adds nothing.
    ASSERT_EQ(block.size(), kNewsRecordSize + 6 + 15);
    uint32_t subjectOffset, bodyOffset;
    std::memcpy(&subjectOffset, &block[0x9C], 4);
    std::memcpy(&bodyOffset, &block[0xA0], 4);
    EXPECT_EQ(subjectOffset, kNewsRecordSize);
    // Offset 0 stands for an absent text, which no real text can have because the record lies
    // there. It comes back as no value, not as an empty string.
    EXPECT_EQ(bodyOffset, 0u);
    // The holder comes from the second argument of the packing call, so one item can be packed for
    // different regions.
    EXPECT_EQ(block[0x88], 3);

    auto back = unpackNewsBlock(*world, block.data(), block.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->templateId, 400);
    EXPECT_EQ(back->holder, 3);
    EXPECT_EQ(back->sender, 2);
    EXPECT_TRUE(back->recipients.has(3));
    EXPECT_TRUE(back->copies.has(200));
    EXPECT_EQ(back->args[2], 0xDEADBEEFu);
    EXPECT_EQ(*back->subject, "Trade");
    EXPECT_FALSE(back->body.has_value());
    EXPECT_EQ(*back->extra, "DIPOFFER\n1, 2\n");
}

// Each case spoils one thing in a block that is otherwise accepted, so a refusal can be traced to
// a single check.
TEST_F(NewsTest, DamagedBlocksRefused)
{
    CNewsList item;
    item.templateId = 5;
    item.subject = "Hello";
    const std::vector<uint8_t> good = packNewsBlock(item, 2);
    // The vector is taken by value, so each call patches its own copy and the good block stays
    // intact for the next.
    auto patch32 = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
        std::memcpy(&b[at], &v, 4);
        return b;
    };
    auto patch8 = [](std::vector<uint8_t> b, size_t at, uint8_t v) {
        b[at] = v;
        return b;
    };
    std::vector<uint8_t> unterminated = good;
    // The subject is the only text, so the last byte of the block is its closing zero. Overwriting
    // it leaves a text that would run on past the end.
    unterminated.back() = 'x';
    const std::vector<uint8_t> cases[] = {
        std::vector<uint8_t>(good.begin(), good.begin() + 100),   // shorter than the record
        patch32(good, 0x0C, 1500),                                 // template id
        patch32(good, 0x0C, uint32_t(-3)),
        patch8(good, 0x88, 9),                                     // holder outside the regions
        patch8(good, 0x89, 200),                                   // sender outside the regions
        patch32(good, 0x9C, 12),                                   // text inside the record
        patch32(good, 0xA0, uint32_t(good.size())),                // text past the end
        patch32(good, 0xA4, 0xFFFFFFF0u),
        unterminated,
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_FALSE(unpackNewsBlock(*world, cases[i].data(), cases[i].size())) << "case " << i;
    EXPECT_FALSE(unpackNewsBlock(*world, nullptr, 0));
    // The untouched block has to pass; without this, a function that refused everything would
    // satisfy the test.
    EXPECT_TRUE(unpackNewsBlock(*world, good.data(), good.size()));
}

// One item is addressed in three ways, as recipient, copy and third, and each region meets a
// different fate: the local player and the computer player are filed here on the host, and the
// remote person is sent a block.
TEST_F(NewsTest, DistributionFilesLocallyAndSendsToRemotePersons)
{
    makeTemplate(50, kNewsKindEmail, 5);
    world->networkSession = true;
    gNetStage.isHost = true;
    gNetStage.sessionActive = true;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> sent;
    // The callback stores a copy of each payload, so that it can be unpacked after the
    // distribution has finished.
    gNetStage.setTransport([&sent](const uint8_t* message, uint32_t, uint32_t recipient, bool, const uint8_t* payload,
                                   uint32_t payloadLength) {
        uint32_t code;
        std::memcpy(&code, message + 8, 4);
        EXPECT_EQ(code, 106u);
        sent.emplace_back(recipient, std::vector<uint8_t>(payload, payload + payloadLength));
    });
    // Whether a region is served here or by a peer depends on the state of the slot it points to:
    // slot 2 is a person, slot 3 a computer.
    world->region(3)->playerSlot = 2;
    world->playerSlots[2].state = kSlotPerson;
    world->region(4)->playerSlot = 3;
    world->playerSlots[3].state = kSlotComputer;

    CNewsList item;
    item.templateId = 50;
    item.flags = kNewsItemEmail | kNewsItemBuilding;
    item.recipients.add(1);
    item.copies.add(3);
    item.third.add(4);
    item.subject = "Note";
    CNewsList::distribute(*world, item);

    EXPECT_EQ(countItems(world->newsLists[1]), 1);   // the local player
    EXPECT_EQ(countItems(world->newsLists[4]), 1);   // a computer player decided here
    EXPECT_EQ(countItems(world->newsLists[3]), 0);   // a person elsewhere: sent
    EXPECT_EQ(firstItem(*world, 4)->holder, 4);
    // The marks used while composing must not reach the filed copies.
    EXPECT_EQ(firstItem(*world, 1)->flags & kNewsItemCopyMarks, 0u);
    ASSERT_EQ(sent.size(), 1u);
    // The message is addressed to the player slot, 2, and not to the region number, 3.
    EXPECT_EQ(sent[0].first, 2u);
    auto arrived = unpackNewsBlock(*world, sent[0].second.data(), sent[0].second.size());
    ASSERT_TRUE(arrived);
    EXPECT_EQ(arrived->holder, 3);
    EXPECT_EQ(*arrived->subject, "Note");
    // The callback refers to the local vector, so it is removed before that vector goes out of
    // scope.
    gNetStage.setTransport(nullptr);
    gNetStage.isHost = false;
    gNetStage.sessionActive = false;
    world->networkSession = false;
}

// The subject travels in the block and is kept as sent, whereas the body is left out and is built
// from the receiver's own template.
TEST_F(NewsTest, BlockFromPeerIsFiled)
{
    makeTemplate(70, kNewsKindNews, 20);
    CNewsList item;
    item.templateId = 70;
    item.flags = kNewsItemNews;
    item.importance = 20;
    item.subject = "From afar";
    const std::vector<uint8_t> block = packNewsBlock(item, 1);
    SysCommand command{};
    initSysCommandHeader(*world, command, kSysNewsArrival);
    // The mode is set to a running game for the one command and then put back, because the
    // application state is global.
    gGameApp.mode = kAppGameRunning;
    executeSystemCommand(*world, command, block);
    gGameApp.mode = kAppMenus;
    ASSERT_EQ(countItems(world->newsLists[1]), 1);
    EXPECT_EQ(*firstItem(*world, 1)->subject, "From afar");
    EXPECT_EQ(*firstItem(*world, 1)->body, "Body ");   // composed on arrival
}

TEST_F(NewsTest, TemplatesMarkedUnfiledAreNotFiled)
{
    NewsTemplate& t = makeTemplate(60, kNewsKindNews, 5);
    t.flags = kNewsTemplateUnfiled;
    postNewsToRegion(*world, 1, 1, 60, nullptr, args, 0, false);
    EXPECT_EQ(countItems(world->newsLists[1]), 0);
    // With both bits set the item is filed again, so the second bit outweighs the first.
    t.flags = kNewsTemplateUnfiled | kNewsTemplateFiled;
    postNewsToRegion(*world, 1, 1, 60, nullptr, args, 0, false);
    EXPECT_EQ(countItems(world->newsLists[1]), 1);
}

// Region 1 answers everyone. The sender joins the recipients, the other recipients and copies keep
// their places, and region 1 is taken out of both sets so that it does not write to itself.
TEST_F(NewsTest, ReplyToAllSendAndRemove)
{
    auto* received = new CNewsList;
    received->flags = kNewsItemEmail;
    received->sender = 2;
    received->recipients.add(1);
    received->recipients.add(3);
    received->copies.add(4);
    received->copies.add(1);
    received->subject = "RE: Border";
    received->body = "Move your troops.";
    // The list owns the e-mail now; sending the answer removes it, so the pointer must not be used
    // after that.
    CLListItem::addhead(world->newsLists[1], received);

    NewsScreenItems screen;
    composeEmail(*world, 1, screen, received);
    ASSERT_TRUE(screen.composing);
    const CNewsList& reply = *screen.composing;
    EXPECT_EQ(reply.flags, 0x21u);
    EXPECT_EQ(reply.sender, 1);
    EXPECT_TRUE(reply.recipients.has(2) && reply.recipients.has(3) && !reply.recipients.has(1));
    EXPECT_TRUE(reply.copies.has(4) && !reply.copies.has(1));
    EXPECT_EQ(*reply.subject, "RE: Border");   // the prefix is not doubled
    EXPECT_NE(reply.body->find("Move your troops."), std::string::npos);

    // Sending gives up the composed item and clears the screen's pointer to it, so the reference
    // taken above is not used beyond this call.
    sendComposedEmail(*world, screen);
    EXPECT_EQ(screen.composing, nullptr);
    EXPECT_EQ(screen.selected, nullptr);
    EXPECT_EQ(countItems(world->newsLists[1]), 0);   // the answered e-mail is removed
    EXPECT_EQ(countItems(world->newsLists[2]), 1);
    EXPECT_EQ(countItems(world->newsLists[3]), 1);
    EXPECT_EQ(countItems(world->newsLists[4]), 1);
    EXPECT_EQ(*firstItem(*world, 2)->subject, "RE: Border");

    NewsScreenItems single;
    // With 0 as the second argument the answer goes to the sender. The item taken from region 2's
    // list was sent by region 1, so region 1 is the recipient.
    composeEmail(*world, 0, single, firstItem(*world, 2));
    EXPECT_TRUE(single.composing->recipients.has(1));
    EXPECT_EQ(*single.composing->subject, "RE: Border");
    // This answer is not sent, so nothing else takes it over and the test deletes it itself.
    delete single.composing;
}

} // namespace
