// Writing mail from the mail screen: a new mail is addressed only to a region a person leads,
// a reply goes to the sender and takes the answered mail off the list, a mail without a
// recipient is not sent; and the list leaves out items below the importance the options ask.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_types.h"
#include "nation/news.h"
#include "screens/news_hooks.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "tests/test_world.h"
#include "world/game_options.h"
#include "world/region.h"
#include "world/world.h"

namespace {

class MailCompose : public ::testing::Test {
protected:
    void SetUp() override
    {
        installScreenHooks();
        World& w = theWorld();
        giveComputerRegions(w, 3);
        w.state.localRegion = 2;
        resetSelectionState();
        panel.root = root = new Cobbox();
        root->owner = &panel;
    }
    void TearDown() override
    {
        World& w = theWorld();
        delete gNewsScreen.composing;
        gNewsScreen = NewsScreenItems{};
        clearNewsLists(w);
        std::memset(gGameOptions.showlevels, 0, sizeof gGameOptions.showlevels);
        w.state.localRegion = 0;
        w.state.highestRegionIndex = 0;
        w.freeSlots();
        w.freeHexes();
        resetSelectionState();
    }
    // A button acting on the region chosen in the state department.
    Cobjects* button(int32_t action, int32_t udef)
    {
        auto* w = new Cobbox();
        w->obAction = action;
        w->obUdef = udef;
        w->obUdefxc[0] = 1;
        w->owner = &panel;
        addChild(w, root);
        return w;
    }
    static int count(int region) { return int(theWorld().newsLists[region].count); }
    static CNewsList* first(int region) { return static_cast<CNewsList*>(theWorld().newsLists[region].first); }
    CHap panel;
    Cobjects* root = nullptr;
};

TEST_F(MailCompose, ANewMailGoesOnlyToARegionAPersonLeads)
{
    World& w = theWorld();
    w.region(3)->status = kRegionHuman;
    for (int chosen : {1, 3}) {
        screenState().selection.selectedRegion = chosen;
        panel.activateWidget(button(597, 1));
        ASSERT_NE(gNewsScreen.composing, nullptr);
        EXPECT_EQ(gNewsScreen.composing->recipients.has(uint32_t(chosen)), chosen == 3) << chosen;
        gNewsScreen.composing->subject = "Border talks";
        panel.activateWidget(button(1002, 0));
    }
    // Region 1's player is a computer: that mail had nobody to go to and is still being written.
    EXPECT_EQ(count(1), 0);
    ASSERT_EQ(count(3), 1);
    EXPECT_EQ(first(3)->subject.value_or(""), "Border talks");
    EXPECT_EQ(first(3)->sender, 2);
}

TEST_F(MailCompose, AReplyGoesToTheSenderAndTakesTheAnsweredMailAway)
{
    World& w = theWorld();
    auto* received = new CNewsList;
    received->flags = kNewsItemEmail;
    received->sender = 3;
    received->recipients.add(2);
    received->subject = "Trade";
    received->body = "Shall we?";
    {
        plat::Lock lock(w.newsLock);
        CLListItem::addtail(w.newsLists[2], received);
    }
    gNewsScreen.selected = received;
    panel.activateWidget(button(1000, 0));
    ASSERT_NE(gNewsScreen.composing, nullptr);
    EXPECT_TRUE(gNewsScreen.composing->recipients.has(3));
    EXPECT_FALSE(gNewsScreen.composing->recipients.has(2));
    EXPECT_EQ(gNewsScreen.composing->subject.value_or("").substr(0, 4), "Re: ");
    panel.activateWidget(button(1002, 0));
    EXPECT_EQ(count(2), 0);   // answered and taken off our list
    ASSERT_EQ(count(3), 1);
    EXPECT_NE(first(3)->body.value_or("").find("Shall we?"), std::string::npos);
    EXPECT_EQ(gNewsScreen.composing, nullptr);
}

TEST_F(MailCompose, ItemsBelowTheImportanceOfTheirKindAreNotListed)
{
    World& w = theWorld();
    const struct {
        uint32_t kind;
        uint8_t importance;
    } items[] = {{kNewsItemEmail, 10}, {kNewsItemEmail, 30}, {kNewsItemNews, 5}, {kNewsItemNews, 25}};
    for (const auto& i : items) {
        auto* item = new CNewsList;
        item->flags = i.kind;
        item->importance = i.importance;
        plat::Lock lock(w.newsLock);
        CLListItem::addtail(w.newsLists[2], item);
    }
    gGameOptions.showlevels[0] = 20;   // news
    gGameOptions.showlevels[1] = 30;   // e-mail
    std::vector<int> listed;
    for (const CNewsList* item : mailListItems(w, 0, 0))
        listed.push_back(item->importance);
    EXPECT_EQ(listed, (std::vector<int>{30, 25}));
}

} // namespace
