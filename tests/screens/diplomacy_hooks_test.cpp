// The state page's and the offer screen's buttons on widgets built in code: the commands a
// mutual break and a sent offer issue (two of the break's in the other region's name; the
// offer registered with the expiry of its chosen duration), and sending to the local region
// or with no region chosen doing nothing; each side lists what its own region can give; a
// deal without end keeps no count. Writing mail
// from the mail screen: a new mail is addressed only to a region a person leads, a reply goes
// to the sender and takes the answered mail off the list, a mail without a recipient is not
// sent; the list leaves out items below the importance the options ask.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "display/panel.h"
#include "display/popups.h"
#include "core/record_text.h"
#include "nation/treaty_kinds.h"
#include "platform/files.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "display/widget_types.h"
#include "nation/news.h"
#include "nation/offers.h"
#include "screens/game_app.h"
#include "screens/news_hooks.h"
#include "screens/list_filter.h"
#include "screens/offer_lists.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "tests/test_words.h"
#include "tests/test_world.h"
#include "world/commands.h"
#include "world/game_options.h"
#include "world/game_outcome.h"
#include "world/loans.h"
#include "world/localized_texts.h"
#include "world/people.h"
#include "world/region.h"
#include "world/scenario.h"
#include "world/technology.h"
#include "world/unit_record.h"
#include "world/unit_types.h"
#include "world/world.h"
#include "world/unit_text.h"

namespace {

struct Sent {
    uint32_t type, region, a0, a1, a2;
    bool operator==(const Sent&) const = default;
};

std::vector<Sent> queued(World& w)
{
    std::vector<Sent> out;
    for (CLListItem* item = w.commandQueue.first; item != nullptr; item = item->next) {
        const GameCommand& c = static_cast<CCmdQueList*>(item)->command;
        out.push_back({c.type, c.region, c.a0, c.a1, c.a2});
    }
    return out;
}

class DiplomacyHooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        installScreenHooks();
        World& w = theWorld();
        giveComputerRegions(w, 3);
        w.state.localRegion = 2;
        w.state.currentDay = 500;
        resetSessionTables();
        resetSelectionState();
        clearCommandQueue(w);
        panel.root = root = new Cobbox();
        root->owner = &panel;
    }
    void TearDown() override
    {
        World& w = theWorld();
        clearCommandQueue(w);
        delete gNewsScreen.composing;
        gNewsScreen = NewsScreenItems{};
        clearNewsLists(w);
        std::memset(gGameOptions.showlevels, 0, sizeof gGameOptions.showlevels);
        workingDipOffer(3).clear();
        w.state.localRegion = 0;
        w.state.highestRegionIndex = 0;
        w.freeSlots();
        w.freeHexes();
        resetSessionTables();
        resetSelectionState();
    }
    Cobjects* button(int32_t action, int32_t udef = 0)
    {
        auto* w = new Cobbox();
        w->obAction = action;
        w->obUdef = udef;
        w->owner = &panel;
        addChild(w, root);
        return w;
    }
    // A button acting on the region chosen in the state department.
    Cobjects* regionButton(int32_t action, int32_t udef)
    {
        Cobjects* w = button(action, udef);
        w->obUdefxc[0] = 1;
        return w;
    }
    static int listed(int region) { return int(theWorld().newsLists[region].count); }
    static CNewsList* newest(int region) { return static_cast<CNewsList*>(theWorld().newsLists[region].first); }
    CHap panel;
    Cobjects* root = nullptr;
};

TEST_F(DiplomacyHooks, TheMutualBreakIssuesTwoCommandsInEachRegionsName)
{
    screenState().selection.selectedRegion = 3;
    panel.activateWidget(button(1946));
    // The queue holds them by minute and id, and the ids count per region: each region's
    // pair comes together.
    const std::vector<Sent> want = {
        {0xB7, 2, 3, 0, 246},
        {0xBB, 2, 3, 0, 0},
        {0xB7, 3, 2, 1, 246},
        {0xBB, 3, 2, 1, 0},
    };
    EXPECT_EQ(queued(theWorld()), want);
}

// Once the game has ended the state page's War, Peace and Offer are greyed (a greyed button
// takes no press), and they act again when the player plays on.
TEST_F(DiplomacyHooks, WarPeaceAndOfferRestOnceTheGameHasEnded)
{
    World& w = theWorld();
    screenState().selection.selectedRegion = 3;
    Cobjects* war = button(138);
    Cobjects* peace = button(207);
    Cobjects* offer = button(1900);
    war->obData = 138;
    peace->obData = 207;
    offer->obData = 1900;
    const auto greyed = [&](Cobjects* b) {
        panel.fillWidget(b);
        return (b->obState & wstate::kMarker) != 0;
    };
    for (const bool atWar : {false, true}) {
        w.region(2)->immediate.atWar.remove(3);
        if (atWar)
            w.region(2)->immediate.atWar.add(3);
        for (const uint32_t outcome : {kOutcomeRunning, 3u, kOutcomeHeadquartersLost, kOutcomeRunning}) {
            w.state.gameOutcome = outcome;
            const bool ended = outcome != kOutcomeRunning;
            SCOPED_TRACE(std::to_string(outcome) + (atWar ? " at war" : ""));
            EXPECT_EQ(greyed(atWar ? peace : war), ended);
            EXPECT_EQ((atWar ? peace : war)->hidden(), false);
            EXPECT_EQ(greyed(offer), ended);
        }
    }
    w.region(2)->immediate.atWar.remove(3);
    // Offer is greyed wherever its press would open nothing: no region chosen (the page shows
    // our own) or our own chosen; another region lights it.
    w.state.gameOutcome = kOutcomeRunning;
    for (const auto& [chosen, dead] : {std::pair{0, true}, std::pair{2, true}, std::pair{3, false}}) {
        screenState().selection.selectedRegion = chosen;
        EXPECT_EQ(greyed(offer), dead) << "region " << chosen << " chosen";
        panel.activateWidget(offer);
        EXPECT_EQ(openPopups().empty(), dead) << "region " << chosen << " chosen";
        closeAllPopups();
    }
}

TEST_F(DiplomacyHooks, ASentOfferIsRegisteredWithTheExpiryOfItsDuration)
{
    const struct {
        uint8_t duration;
        uint32_t days;
    } cases[] = {{0, 7}, {1, 15}, {2, 30}, {9, 30}};
    for (const auto& c : cases) {
        clearCommandQueue(theWorld());
        screenState().selection.selectedRegion = 3;
        DipOffer& offer = workingDipOffer(3);
        offer.requested.treaties[4] = 1;
        offer.validity = c.duration;
        panel.activateWidget(button(871));
        const std::vector<Sent> sent = queued(theWorld());
        ASSERT_EQ(sent.size(), 1u) << int(c.duration);
        EXPECT_EQ(sent[0].type, 0xB2u);
        EXPECT_EQ(sent[0].region, 2u);
        EXPECT_EQ(sent[0].a0, 3u);
        EXPECT_EQ(sent[0].a2, 500u + c.days) << int(c.duration);
        EXPECT_TRUE(offer.requested.empty());   // cleared once sent
    }
    // No region chosen, or the local region itself: nothing goes out.
    for (int chosen : {0, 2}) {
        clearCommandQueue(theWorld());
        screenState().selection.selectedRegion = chosen;
        panel.activateWidget(button(871));
        EXPECT_TRUE(queued(theWorld()).empty()) << chosen;
    }
}

TEST_F(DiplomacyHooks, EvenAddsTheMoneyThatBalancesTheSidesOnTheSideThatPaysLess)
{
    screenState().selection.selectedRegion = 3;
    DipOffer& offer = workingDipOffer(3);
    offerDeal(kOfferMoneyItem) = {0, 4, 500.0f};   // $ 500 four times, the screen's own record
    addOfferItem(theWorld(), offer.requested, kOfferItemAgreement, kOfferMoneyItem, 3, 2, true);
    offerDeal(kOfferMoneyItem) = {2, 3, 700.0f};
    addOfferItem(theWorld(), offer.offered, kOfferItemAgreement, kOfferMoneyItem, 2, 3, true);
    // They pay 2000, we pay 2100: their side is short by 100, ours by nothing.
    panel.activateWidget(button(1440, 0));
    EXPECT_EQ(offer.offered.loans.size(), 1u);
    offerDeal(kOfferMoneyItem) = {0, 1, 300000.0f};
    addOfferItem(theWorld(), offer.offered, kOfferItemAgreement, kOfferMoneyItem, 2, 3, true);
    panel.activateWidget(button(1440, 1));
    ASSERT_EQ(offer.requested.loans.size(), 2u);
    EXPECT_FLOAT_EQ(offerHalfMoney(offer.requested), offerHalfMoney(offer.offered));
    // The screen's money record is as it was.
    EXPECT_FLOAT_EQ(offerDeal(kOfferMoneyItem).amount, 300000.0f);
}

// Each side lists what its own region can give: technologies the other does not know.
TEST_F(DiplomacyHooks, EachSideListsWhatItsOwnRegionCanGive)
{
    World& w = theWorld();
    w.technologies.assign(3, Technology{});
    for (int t : {1, 2}) {
        w.technologies[size_t(t)].level = 1;
        w.technologies[size_t(t)].name = newRecordText("Tech " + std::to_string(t));
    }
    w.technologies[1].knownBy.add(2);   // ours
    w.technologies[2].knownBy.add(3);   // theirs
    screenState().selection.selectedRegion = 3;
    screenState().slots[15].subject = kOfferItemTechnology;
    auto listed = [&](int side) {
        auto* list = new Coblistbox();
        list->obData = list->obAction = 1096;
        list->obUdef = side;
        list->owner = &panel;
        addChild(list, root);
        list->buildParts();
        panel.fillWidget(list);
        std::vector<int32_t> ids;
        for (Cobjects* row = list->rows->firstChild; row != nullptr; row = row->next)
            ids.push_back(row->obUdef);
        return ids;
    };
    EXPECT_EQ(listed(0), (std::vector<int32_t>{1}));
    EXPECT_EQ(listed(1), (std::vector<int32_t>{2}));
    for (Technology& t : w.technologies)
        freeRecordText(t.name);
    w.technologies.clear();
}

// The state pages' agreements: a row for each payment agreement from one region to the other
// (ours on 546, theirs on 547), with its payments left, its period and what each payment
// moves (money as goods: an agreement made by an offer carries no principal), the whole text
// its tip too.
TEST_F(DiplomacyHooks, AnAgreementsRowShowsWhatEachPaymentMovesWithItsTip)
{
    World& w = theWorld();
    TestWords words;
    words.setAgreementWords();
    auto agreement = [&](uint8_t from, uint8_t to, bool goods, uint8_t period, int16_t payments, float amount) {
        auto* loan = new CLoans();
        loan->state = kLoanOpen;
        loan->borrower = from;
        loan->counterparty = to;
        loan->flags = goods ? kLoanGoods : 0;
        loan->schedule = period;
        loan->instalmentsLeft = payments;
        loan->transferAmount = amount;
        loan->loanId = uint32_t(w.loans.count + 1);
        CLListItem::addtail(w.loans, loan);
    };
    agreement(2, 3, true, kLoanYearly, 4, 2560.0f);
    agreement(2, 3, false, kLoanMonthly, 12, 12.5e6f);
    agreement(3, 2, false, kLoanWeekly, 0, 5000.0f);   // paid until it is ended
    agreement(2, 1, true, kLoanDaily, 30, 10.0f);      // with another region
    screenState().selection.selectedRegion = 3;
    auto rows = [&](int32_t code) {
        auto* list = new Coblistbox();
        list->obRect[2] = 256;
        list->obRect[3] = 32;
        list->obData = code;
        list->obUdefxc[0] = 1;   // the region chosen in the state department
        list->owner = &panel;
        addChild(list, root);
        list->buildParts();
        panel.fillWidget(list);
        std::vector<std::string> out;
        for (Cobjects* row = list->rows->firstChild; row != nullptr; row = row->next) {
            out.push_back(textOf(static_cast<Cobstring*>(row)));
            EXPECT_STREQ(recordText(row->toolTip), out.back().c_str());
        }
        return out;
    };
    EXPECT_EQ(rows(546), (std::vector<std::string>{"4x yearly Grain 2,560 t", "12x monthly $ 12.50 M"}));
    EXPECT_EQ(rows(547), (std::vector<std::string>{"weekly $ 5,000"}));
    clearList(w.loans);
}

// The offer page's list of treaties in force gives each treaty its own row, which names the
// kind it goes together with; loans stay plain rows after the treaties.
TEST_F(DiplomacyHooks, ATreatyInForceRowNamesTheKindItGoesWith)
{
    const std::filesystem::path previous = plat::gameFolder();
    plat::setGameFolder(DUNMARK_DATA_DIR);
    World& w = theWorld();
    const RegionalTreatyKind savedKinds[2] = {gRegionalTreatyKinds[4], gRegionalTreatyKinds[5]};
    const TextHandle savedWord = gLocalizedTexts.localwords[5];
    gLocalizedTexts.localwords[5] = newRecordText("With:");
    gRegionalTreatyKinds[4] = RegionalTreatyKind{};
    gRegionalTreatyKinds[4].name = newRecordText("Trade Agreement");
    gRegionalTreatyKinds[4].present = 1;
    gRegionalTreatyKinds[4].linkedKind = 5;
    gRegionalTreatyKinds[5] = RegionalTreatyKind{};
    gRegionalTreatyKinds[5].name = newRecordText("Open Borders");
    gRegionalTreatyKinds[5].present = 1;
    w.region(2)->immediate.treaties[4].add(3);
    screenState().selection.selectedRegion = 3;
    CHap* page = findScreen("POP_DIP_A1");
    ASSERT_NE(page, nullptr);
    page->refreshContent();
    auto* list = static_cast<Coblistbox*>(findByName(page->root, "INFORCE", -1));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->rows, nullptr);
    Cobjects* row = list->rows->firstChild;
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->obUdef, 4);
    EXPECT_EQ(row->next, nullptr);
    CHap* rowPanel = findScreen("POP_DIP_LB2");
    ASSERT_NE(rowPanel, nullptr);
    EXPECT_EQ(row->owner, rowPanel);
    rowPanel->show(row->obUdef, nullptr);
    const auto* words = static_cast<const Cobwordlist*>(findByName(rowPanel->root, "TEXT", -1));
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->text, "Trade Agreement\nWith: Open Borders");
    w.region(2)->immediate.treaties[4] = RegionSet{};
    for (int k : {4, 5})
        freeRecordText(gRegionalTreatyKinds[k].name);
    gRegionalTreatyKinds[4] = savedKinds[0];
    gRegionalTreatyKinds[5] = savedKinds[1];
    freeRecordText(gLocalizedTexts.localwords[5]);
    gLocalizedTexts.localwords[5] = savedWord;
    plat::setGameFolder(previous);
}

// Send shows when both sides give something, or one does and the other side is marked as
// giving nothing on purpose.
TEST_F(DiplomacyHooks, SendShowsForTwoSidesOrOneAndAMarkedNothing)
{
    screenState().selection.selectedRegion = 3;
    DipOffer& offer = workingDipOffer(3);
    Cobjects* send = button(871);
    send->obData = 1284;
    Cobjects* nothing[2] = {button(1282, 0), button(1282, 1)};
    auto mark = [&](int side, bool on) {
        setStateBits(nothing[side], wstate::kOn, on);
        panel.activateWidget(nothing[side]);
    };
    auto shown = [&] {
        panel.fillWidget(send);
        return !send->hidden();
    };
    const struct {
        bool ours, theirs, oursMarked, theirsMarked, want;
    } cases[] = {
        {false, false, false, false, false}, {false, false, true, true, false},
        {true, false, false, false, false},  {true, false, false, true, true},
        {false, true, true, false, true},    {false, true, false, true, false},
        {true, true, false, false, true},
    };
    for (const auto& c : cases) {
        offer.clear();
        if (c.ours)
            offer.offered.technologies.push_back(1);
        if (c.theirs)
            offer.requested.technologies.push_back(1);
        mark(0, c.oursMarked);
        mark(1, c.theirsMarked);
        EXPECT_EQ(shown(), c.want) << c.ours << c.theirs << c.oursMarked << c.theirsMarked;
    }
}

// Choosing a deal's period starts it with that period's count of payments; a period out of
// range counts as the last one.
TEST_F(DiplomacyHooks, ChoosingAPeriodGivesItsCountOfPayments)
{
    screenState().slots[16].subject = kOfferMoneyItem;
    Cobjects* periods = button(1136);
    periods->obFlags |= wflag::kRadioGroup;
    periods->obUdefxc[1] = 1;    // the deal of the chosen goods tab
    periods->obUdefxc[3] = 16;
    const struct {
        int32_t chosen;
        uint8_t period;
        int16_t count;
    } cases[] = {{2, 2, 52}, {0, 0, 1}, {4, 4, 5}, {9, 4, 5}};
    for (const auto& c : cases) {
        periods->groupValue = c.chosen;
        panel.onWidgetChanged(periods);
        EXPECT_EQ(offerDeal(kOfferMoneyItem).period, c.period) << c.chosen;
        EXPECT_EQ(offerDeal(kOfferMoneyItem).count, c.count) << c.chosen;
    }
    offerDeal(kOfferMoneyItem) = {};
}

// The goods page's Payments field shows the number of payments alone (the period has a field
// and buttons of its own) and names the period in its tip; a deal without end leaves it
// empty.
TEST_F(DiplomacyHooks, ThePaymentsFieldShowsTheCountAloneAndTipsThePeriod)
{
    screenState().slots[15].subject = kOfferItemAgreement;
    screenState().slots[16].subject = kOfferMoneyItem;
    auto* count = new Cobedit();
    count->obData = 1127;
    count->obUdefxc[1] = 1;   // the deal of the chosen goods tab
    count->obUdefxc[3] = 16;
    count->owner = &panel;
    addChild(count, root);
    const char* const periods[] = {"once", "daily", "weekly", "monthly", "yearly"};
    TextHandle kept[5];
    for (int i = 0; i < 5; ++i) {
        kept[i] = gLocalizedTexts.payfrequency[i];
        gLocalizedTexts.payfrequency[i] = newRecordText(periods[i]);
    }
    const struct {
        OfferDeal deal;
        const char* text;
        const char* tip;
    } cases[] = {
        {{1, 30, 10.0f}, "30", "The number of payments (daily)"},
        {{3, 12, 10.0f}, "12", "The number of payments (monthly)"},
        {{4, 999, 10.0f}, "999", "The number of payments (yearly)"},
        {{2, 0, 10.0f}, "", "Paid weekly until the agreement is ended"},
    };
    for (const auto& c : cases) {
        offerDeal(kOfferMoneyItem) = c.deal;
        panel.fillWidget(count);
        EXPECT_STREQ(textOf(count), c.text) << c.text;
        EXPECT_STREQ(recordText(count->toolTip), c.tip) << c.text;
    }
    offerDeal(kOfferMoneyItem) = {};
    for (int i = 0; i < 5; ++i) {
        freeRecordText(gLocalizedTexts.payfrequency[i]);
        gLocalizedTexts.payfrequency[i] = kept[i];
    }
}

// "No end": a deal paid by period without a count keeps paying; the text carries count 0.
TEST_F(DiplomacyHooks, ADealWithoutEndKeepsNoCountThroughTheOffersText)
{
    offerDeal(kOfferMoneyItem) = {3, 12, 1000.0f};   // monthly, twelve times
    Cobjects* noEnd = button(1131, kOfferMoneyItem);
    noEnd->obState |= wstate::kOn;
    panel.activateWidget(noEnd);
    EXPECT_EQ(offerDeal(kOfferMoneyItem).count, 0);
    DipOffer offer;
    addOfferItem(theWorld(), offer.offered, kOfferItemAgreement, kOfferMoneyItem, 2, 3, true);
    DipOffer back;
    ASSERT_TRUE(DipOffer::parseText(theWorld(), offer.writeText(), back, false));
    ASSERT_EQ(back.offered.loans.size(), 1u);
    EXPECT_EQ(back.offered.loans[0]->instalmentsLeft, 0);
    EXPECT_EQ(back.offered.loans[0]->schedule, 3);
    // Off again: the period's own count.
    noEnd->obState &= ~wstate::kOn;
    panel.activateWidget(noEnd);
    EXPECT_EQ(offerDeal(kOfferMoneyItem).count, defaultDealCount(3));
    offerDeal(kOfferMoneyItem) = {};
}

TEST_F(DiplomacyHooks, ANewMailGoesOnlyToARegionAPersonLeads)
{
    World& w = theWorld();
    w.region(3)->status = kRegionHuman;
    for (int chosen : {1, 3}) {
        screenState().selection.selectedRegion = chosen;
        panel.activateWidget(regionButton(597, 1));
        ASSERT_NE(gNewsScreen.composing, nullptr);
        EXPECT_EQ(gNewsScreen.composing->recipients.has(uint32_t(chosen)), chosen == 3) << chosen;
        gNewsScreen.composing->subject = "Border talks";
        panel.activateWidget(regionButton(1002, 0));
    }
    // Region 1's player is a computer: that mail had nobody to go to and is still being written.
    EXPECT_EQ(listed(1), 0);
    ASSERT_EQ(listed(3), 1);
    EXPECT_EQ(newest(3)->subject.value_or(""), "Border talks");
    EXPECT_EQ(newest(3)->sender, 2);
}

TEST_F(DiplomacyHooks, AReplyGoesToTheSenderAndTakesTheAnsweredMailAway)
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
    panel.activateWidget(regionButton(1000, 0));
    ASSERT_NE(gNewsScreen.composing, nullptr);
    EXPECT_TRUE(gNewsScreen.composing->recipients.has(3));
    EXPECT_FALSE(gNewsScreen.composing->recipients.has(2));
    EXPECT_EQ(gNewsScreen.composing->subject.value_or("").substr(0, 4), "Re: ");
    panel.activateWidget(regionButton(1002, 0));
    EXPECT_EQ(listed(2), 0);   // answered and taken off our list
    ASSERT_EQ(listed(3), 1);
    EXPECT_NE(newest(3)->body.value_or("").find("Shall we?"), std::string::npos);
    EXPECT_EQ(gNewsScreen.composing, nullptr);
}

TEST_F(DiplomacyHooks, ItemsBelowTheImportanceOfTheirKindAreNotListed)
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
    std::vector<int> shown;
    for (const CNewsList* item : mailListItems(w, 0, 0))
        shown.push_back(item->importance);
    EXPECT_EQ(shown, (std::vector<int>{30, 25}));
}

// New mail goes to the top of the list, except while the pointer is over it: then the rows it
// already shows stay where they are (the new mail below them), so the row being clicked is the
// mail it was, and choosing that row picks that mail.
TEST_F(DiplomacyHooks, AMailRowStaysUnderThePointerWhileNewMailArrives)
{
    World& w = theWorld();
    auto file = [&](const char* subject) {
        auto* item = new CNewsList;
        item->flags = kNewsItemEmail;
        item->subject = subject;
        plat::Lock lock(w.newsLock);
        CLListItem::addhead(w.newsLists[2], item);   // the newest first
        return item;
    };
    auto* list = new Coblistbox();
    list->obData = list->obAction = 159;
    list->obRect[2] = 228, list->obRect[3] = 116;
    list->owner = &panel;
    addChild(list, root);
    list->buildParts();
    auto rows = [&] {
        panel.fillWidget(list);
        std::string text;
        for (Cobjects* row = list->rows->firstChild; row != nullptr; row = row->next)
            text += std::string(static_cast<Cobstring*>(row)->text()) + ";";
        return text;
    };
    CNewsList* first = file("First");
    file("Second");
    EXPECT_EQ(rows(), "Second;First;");
    gGameApp.lastMouseX = 20, gGameApp.lastMouseY = 10;   // over the list's first row
    file("Third");
    EXPECT_EQ(rows(), "Second;First;Third;");
    list->selectRowById(2, false, true, false);
    panel.onWidgetChanged(list);
    EXPECT_EQ(gNewsScreen.selected, first);
    gGameApp.lastMouseX = 500;   // the pointer left: the newest on top again
    EXPECT_EQ(rows(), "Third;Second;First;");

    // A double click on the first row, mail arriving between its presses and a refresh
    // coming before any frame has read the pointer: the press itself says where the pointer
    // is, so the rows stay and the second press opens the mail the first one chose.
    gGameApp.lastMouseX = gGameApp.lastMouseY = -1;
    root->obRect[2] = 1024, root->obRect[3] = 768;
    Cobjects* savedScreen = gGameApp.currentScreen;
    gGameApp.currentScreen = root;
    CNewsList* third = newest(2);
    gGameApp.onMouseButton(wmsg::kLeftDown, 1, 20, 5);
    gGameApp.onMouseButton(wmsg::kLeftUp, 0, 20, 5);
    EXPECT_EQ(gNewsScreen.selected, third);
    file("Fourth");
    file("Fifth");
    EXPECT_EQ(rows(), "Third;Second;First;Fifth;Fourth;");
    gGameApp.onMouseButton(wmsg::kLeftDouble, 1, 20, 5);
    gGameApp.onMouseButton(wmsg::kLeftUp, 0, 20, 5);
    EXPECT_EQ(gNewsScreen.selected, third);
    gGameApp.currentScreen = savedScreen;
    gGameApp.lastMouseX = gGameApp.lastMouseY = -1;
}

// The mail opens on the chosen item or on nothing: with none chosen its texts are empty, not
// those of the item shown last. The mail being written has its recipients word and no copies;
// a listed item, a minister's report of our own as much as a mail received, names the regions
// it went to.
TEST_F(DiplomacyHooks, TheMailShowsTheChosenItemOrNothing)
{
    World& w = theWorld();
    auto* own = new CNewsList;
    own->flags = kNewsItemEmail;
    own->sender = 2;   // the local region: a report of our own
    own->subject = "Budget";
    own->body = "The budget is balanced.";
    own->recipients.add(2);
    {
        plat::Lock lock(w.newsLock);
        CLListItem::addhead(w.newsLists[2], own);
    }
    const TextHandle savedWord = gLocalizedTexts.localwords[16];
    gLocalizedTexts.localwords[16] = newRecordText("(not sent yet)");
    auto text = [&](int32_t code) {
        auto* t = new Cobstring();
        t->type = 3;
        t->obData = code;
        t->obRect[2] = 200, t->obRect[3] = 20;
        t->owner = &panel;
        t->setText("left over", false);
        addChild(t, root);
        panel.fillWidget(t);
        return std::string(t->text());
    };
    gNewsScreen.selected = own;
    EXPECT_EQ(text(1008), "Budget");
    EXPECT_EQ(text(1006), "Region 2");
    EXPECT_EQ(text(1007), "");
    // A mail being written, addressed and with a copy, is not sent yet.
    auto* draft = new CNewsList;
    draft->flags = kNewsItemEmail;
    draft->sender = 2;
    draft->recipients.add(3);
    draft->copies.add(1);
    gNewsScreen.composing = draft;
    EXPECT_EQ(text(1006), "(not sent yet)");
    EXPECT_EQ(text(1007), "");
    delete draft;
    gNewsScreen.composing = nullptr;
    // A mail received names its recipients and copies as the screens write a region set: by
    // name, "Region N" for a region without one, "; " between them.
    auto* received = new CNewsList;
    received->flags = kNewsItemEmail;
    received->sender = 1;
    received->recipients.add(2);
    received->recipients.add(3);
    received->copies.add(1);
    {
        plat::Lock lock(w.newsLock);
        CLListItem::addhead(w.newsLists[2], received);
    }
    w.region(1)->regionname = newRecordText("Northmark");
    w.region(3)->regionname = newRecordText("Avel");
    gNewsScreen.selected = received;
    EXPECT_EQ(text(1006), "Region 2; Avel");
    EXPECT_EQ(text(1007), "Northmark");
    freeRecordText(w.region(1)->regionname);
    freeRecordText(w.region(3)->regionname);
    {
        plat::Lock lock(w.newsLock);
        CLListItem::remove(w.newsLists[2], received);
    }
    delete received;
    gNewsScreen.selected = nullptr;
    for (const int32_t code : {1005, 1006, 1007, 1008, 1092, 205})
        EXPECT_EQ(text(code), "") << code;
    freeRecordText(gLocalizedTexts.localwords[16]);
    gLocalizedTexts.localwords[16] = savedWord;

    // Delete on the open mail takes the chosen item off, though closing the mail (which
    // Delete does) lets go of the chosen item.
    plat::setGameFolder(DUNMARK_DATA_DIR);
    root->obRect[2] = 1024, root->obRect[3] = 768;
    Cobjects* savedScreen = gGameApp.currentScreen;
    gGameApp.currentScreen = root;
    CHap* mail = openScreenPopup("EMAIL", kPopupCentred);
    ASSERT_NE(mail, nullptr);
    gNewsScreen.selected = own;
    mail->activateWidget(findByName(mail->root, "DELETE", -1));
    EXPECT_EQ(listed(2), 0);
    EXPECT_EQ(gNewsScreen.selected, nullptr);
    closeAllPopups();
    reapPopupBoxes();   // the frame frees the closed popup's box; this test draws none
    gGameApp.currentScreen = savedScreen;
}

// A reserve unit of another kind goes in the part the side's count gives: the page's switch
// takes all of it or one, the steps and a number typed in change the count, and the offer
// lists the unit as "count/total name".
TEST_F(DiplomacyHooks, AReserveUnitGoesInThePartItsSideChooses)
{
    World& w = theWorld();
    w.unitTypes.assign(2, UnitType{});
    w.unitTypes[1].name = newRecordText("Missile Battery");
    w.unitTypes[1].unitCategory = 9;   // another kind: the fourth arm
    auto u = std::make_unique<CUnitList>();
    u->id = 0x02000009;
    u->owner = 2;
    u->unitType = 1;
    u->position = packHex(2, 2);
    u->buildValue = 8.0f;
    u->viewOrder.statusBits |= kOrderStatusReserve;
    CUnitList* reserve = w.storeUnit(std::move(u));
    CLListItem::addsorted(w.units, reserve);
    listFilterState().buildBranch = 3;
    screenState().selection.selectedRegion = 3;
    DipOffer& offer = workingDipOffer(3);

    // Listed among the units, as a reserve.
    const std::vector<OfferRow> rows = offerChoices(w, offer.offered, kOfferItemUnit, 2, 3, 3);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text.rfind(formatUnitName(w, reserve, true) + " (", 0), 0u) << rows[0].text;

    // Our side's page: "all" on at first; off gives one, two steps up give three.
    panel.showValue = 0;
    auto make = [&](int32_t data, int32_t action, int32_t udef, uint32_t flags) {
        auto* widget = new Cobstring();
        widget->obData = data;
        widget->obAction = action;
        widget->obUdef = udef;
        widget->obFlags |= flags;
        widget->owner = &panel;
        addChild(widget, root);
        return widget;
    };
    auto* whole = make(1964, 1964, 0, wflag::kToggle | wflag::kClickToggles);
    auto* part = make(1965, 0, 0, 0);
    auto* count = make(1967, 1967, 0, 0);
    auto* ours = make(1968, 0, 0, 0);
    panel.refreshContent();
    EXPECT_TRUE(isOn(whole));
    EXPECT_TRUE(part->hidden());
    EXPECT_FALSE(ours->hidden());
    whole->setState(whole->obState & ~wstate::kOn, false, nullptr, wmsg::kLeftDown, 0, 0, 0, true);
    panel.activateWidget(make(0, 1966, 1, wflag::kClickable));
    panel.activateWidget(make(0, 1966, 1, wflag::kClickable));
    panel.refreshContent();
    EXPECT_FALSE(part->hidden());
    EXPECT_STREQ(textOf(count), "3");
    // A number typed in: at least one.
    count->setText("0", false);
    panel.onWidgetChanged(count);
    panel.refreshContent();
    EXPECT_STREQ(textOf(count), "1");
    count->setText("5", false);
    panel.onWidgetChanged(count);

    // Added to our side with the count; the text says how much of how much.
    ContextSlot& category = screenState().slots[15];
    category.subject = kOfferItemUnit;
    ContextSlot& chosen = screenState().slots[16];
    chosen.subject = int32_t(reserve->id);
    chosen.hasSelection = 1;
    panel.activateWidget(make(0, 1132, 0, wflag::kClickable));
    ASSERT_EQ(offer.offered.units.size(), 1u);
    EXPECT_EQ(offer.offered.unitCounts, (std::vector<int32_t>{5}));
    std::vector<OfferRow> described;
    describeOfferHalf(w, offer.offered, &described);
    ASSERT_EQ(described.size(), 1u);
    EXPECT_EQ(described[0].text.rfind("5/8 ", 0), 0u) << described[0].text;

    // Their side's page has no "we hand over" label.
    panel.showValue = 1;
    panel.refreshContent();
    EXPECT_TRUE(ours->hidden());
    offer.clear();
    listFilterState() = ListFilterState{};
    freeRecordText(w.unitTypes[1].name);
    w.unitTypes.clear();
    w.freeUnits();
}

// The mail's detail marks: the department an item comes from (none from 10 on), its category
// by the first of its kind's category bits, and its importance in four steps.
TEST_F(DiplomacyHooks, TheMailShowsItsDepartmentCategoryAndImportance)
{
    auto* item = new CNewsList();
    item->templateId = 0;
    gNewsScreen.selected = item;
    auto picture = [&](int32_t data) {
        auto* widget = new Cobddbitmap();
        widget->obData = data;
        widget->owner = &panel;
        addChild(widget, root);
        return widget;
    };
    auto* department = picture(202);
    auto* importance = picture(1083);
    struct Case {
        uint8_t post, level;
        bool shown;
        int departmentFrame, importanceFrame;
    };
    for (const Case& c : {Case{1, 0, true, 0, 0}, Case{9, 44, true, 8, 3}, Case{10, 22, false, -1, 2}, Case{0, 11, false, -1, 1}}) {
        item->cabinetPost = c.post;
        item->importance = c.level;
        department->u.picture.currframe = -1;
        panel.refreshContent();
        EXPECT_EQ(!department->hidden(), c.shown) << int(c.post);
        EXPECT_EQ(department->u.picture.currframe, c.departmentFrame) << int(c.post);
        EXPECT_EQ(importance->u.picture.currframe, c.importanceFrame) << int(c.level);
    }
    gNewsScreen.selected = nullptr;
    delete item;
}

// The sender of the region's own mail is the minister who signed it (the item keeps them),
// never the head of state, who signs only what no minister does; another region's mail names
// that region and its ruler.
TEST_F(DiplomacyHooks, OwnMailNamesItsSigningMinister)
{
    World& w = theWorld();
    w.personCount = 3;
    auto name = [&](int index, const char* first, const char* last) {
        auto* person = reinterpret_cast<PersonRecord*>(w.person(index));
        person->firstName = newRecordText(first);
        person->lastName = newRecordText(last);
    };
    name(1, "Bo", "Rand");    // the head of state
    name(2, "Ada", "Vell");   // the minister of post 3
    w.region(2)->leader = 1;
    auto* item = new CNewsList();
    item->sender = 2;
    item->minister = 2;
    gNewsScreen.selected = item;
    auto* sender = new Cobstring();
    sender->obData = 1005;
    sender->owner = &panel;
    addChild(sender, root);
    const struct {
        uint8_t post;
        const char* starts;
    } cases[] = {{3, "Ada Vell ("}, {0, "Bo Rand"}};
    for (const auto& c : cases) {
        item->cabinetPost = c.post;
        panel.refreshContent();
        EXPECT_EQ(std::string(sender->text()).rfind(c.starts, 0), 0u) << int(c.post) << ": " << sender->text();
    }
    item->sender = 3;
    w.region(3)->leader = 1;
    panel.refreshContent();
    EXPECT_NE(std::string(sender->text()).find("(Bo Rand)"), std::string::npos) << sender->text();
    gNewsScreen.selected = nullptr;
    delete item;
    for (int i = 1; i <= 2; ++i) {
        auto* person = reinterpret_cast<PersonRecord*>(w.person(i));
        freeRecordText(person->firstName);
        freeRecordText(person->lastName);
    }
    w.personCount = 0;
}

// The one-line text is its kind's status line filled with the item's own arguments, as the
// status bar shows it; a kind without a line shows the mail's word for none.
TEST_F(DiplomacyHooks, TheMailsOneLineTextIsFilledWithItsArguments)
{
    World& w = theWorld();
    w.region(3)->regionname = newRecordText("Ostmark");
    NewsTemplate& kind = *obtainNewsTemplate(12);
    kind.argKinds[0] = 1;
    kind.statusText = newRecordText("%s changes its readiness");
    gLocalizedTexts.emailcontrols[7] = newRecordText("(none)");
    CNewsList item;
    item.templateId = 12;
    item.args[0] = 3;
    gNewsScreen.selected = &item;
    auto* line = new Cobstring();
    line->obData = 205;
    line->owner = &panel;
    addChild(line, root);
    panel.refreshContent();
    EXPECT_STREQ(line->text(), "Ostmark changes its readiness");
    item.templateId = 13;   // a kind without a status line
    panel.refreshContent();
    EXPECT_STREQ(line->text(), "(none)");
    gNewsScreen.selected = nullptr;
    clearNewsTemplates();
    freeRecordText(gLocalizedTexts.emailcontrols[7]);
    freeRecordText(w.region(3)->regionname);
}

} // namespace

// The score popup's page tabs carry the score pages' code and each its own tip, none a tax's name;
// a tab chosen is the page shown (its tab lit when the popup is filled again), and the
// first-page switch takes the scores back to the first page.
TEST_F(DiplomacyHooks, TheScorePagesTabsChooseThePageAndCarryNoOtherNames)
{
    const std::filesystem::path previous = plat::gameFolder();
    plat::setGameFolder(DUNMARK_DATA_DIR);
    const TextHandle savedTax = gLocalizedTexts.taxest[2];
    gLocalizedTexts.taxest[2] = newRecordText("Corporate tax");
    CHap* scores = findScreen("POP_SCO");
    ASSERT_NE(scores, nullptr);
    scores->refreshState();
    scores->refreshContent();
    Cobjects* pages = findByName(scores->root, "PAGES", -1);
    Cobjects* first = findByName(scores->root, "FIRST", -1);
    ASSERT_NE(pages, nullptr);
    ASSERT_NE(first, nullptr);
    auto tab = [&](int n) { return findByName(scores->root, ("PAGE" + std::to_string(n)).c_str(), -1); };
    std::set<std::string> tips;
    for (int n = 0; n < 5; ++n) {
        ASSERT_NE(tab(n), nullptr) << n;
        const char* tip = recordText(tab(n)->toolTip);
        ASSERT_TRUE(tip != nullptr && *tip != '\0') << n;
        EXPECT_STRNE(tip, "Corporate tax") << n;
        tips.insert(tip);
    }
    EXPECT_EQ(tips.size(), 5u);   // each tab its own
    EXPECT_TRUE(tab(0)->on());

    pages->setOn(2, true);
    scores->refreshContent();
    EXPECT_TRUE(tab(2)->on());
    EXPECT_FALSE(tab(0)->on());
    EXPECT_FALSE(first->on());
    first->setOn(1, true);
    scores->refreshContent();
    EXPECT_TRUE(tab(0)->on());
    EXPECT_FALSE(tab(2)->on());
    EXPECT_TRUE(first->on());

    freeRecordText(gLocalizedTexts.taxest[2]);
    gLocalizedTexts.taxest[2] = savedTax;
    plat::setGameFolder(previous);
}

// The pages' strips of tabs that choose a context slot's subject (the defence class, the mail
// filter, the offer category, the figure ranked): every tab keeps its own tip through the
// page's state pass (none takes a tax's name); a page opened first lights the tab of what it
// shows (all mail; the treaties; the regions by name); a click makes the tab's
// number the slot's subject and lights that tab alone, and the page opened again keeps it.
TEST_F(DiplomacyHooks, TabStripsKeepTheirTabsOwnTipsAndChooseTheSlotsSubject)
{
    const std::filesystem::path previous = plat::gameFolder();
    plat::setGameFolder(DUNMARK_DATA_DIR);
    const TextHandle savedTaxes[8] = {gLocalizedTexts.taxest[0], gLocalizedTexts.taxest[1], gLocalizedTexts.taxest[2],
                                      gLocalizedTexts.taxest[3], gLocalizedTexts.taxest[4], gLocalizedTexts.taxest[5],
                                      gLocalizedTexts.taxest[6], gLocalizedTexts.taxest[7]};
    for (TextHandle& tax : gLocalizedTexts.taxest)
        tax = newRecordText("Corporate tax");
    struct Case {
        const char* screen;
        const char* strip;
        int slot;
        const char* first;   // the tab lit when the page first opens
        const char* tab;
        int32_t number;
    };
    const Case cases[] = {{"DEF5", "CLASSTABS", 46, "LAND", "AIR", 1},
                          {"EMAIL", "FILTER", 41, "ALL", "FROM", 8},
                          {"POP_DIP", "CATEGORY", 15, "CAT1", "CAT4", 4},
                          {"STA5", "RANKBY", 48, "NAME", "TREAS", 22}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        CHap* screen = findScreen(c.screen);
        ASSERT_NE(screen, nullptr);
        Cobjects* strip = findByName(screen->root, c.strip, -1);
        Cobjects* tab = strip != nullptr ? findByName(strip, c.tab, -1) : nullptr;
        ASSERT_NE(tab, nullptr);
        // The tips the screen gives its tabs.
        std::vector<std::pair<Cobjects*, std::string>> own;
        for (Cobjects* t = strip->firstChild; t != nullptr; t = t->next) {
            const char* tip = recordText(t->toolTip);
            ASSERT_TRUE(tip != nullptr && *tip != '\0') << t->name();
            own.emplace_back(t, tip);
        }
        auto tipsAreOwn = [&] {
            for (const auto& [t, tip] : own) {
                const char* now = recordText(t->toolTip);
                EXPECT_STREQ(now != nullptr ? now : "", tip.c_str()) << t->name();
            }
        };
        auto onlyLit = [&](const Cobjects* lit) {
            for (const auto& [t, tip] : own)
                EXPECT_EQ(t->on(), t == lit) << t->name();
        };
        screen->refreshState();
        screen->refreshContent();
        tipsAreOwn();
        // The offer's pages choose the treaties while they are filled: the tab follows on the
        // next pass.
        screen->refreshContent();
        onlyLit(findByName(strip, c.first, -1));

        // A click on the tab, as the pointer gives it.
        tab->setState(tab->obState | wstate::kOn, false, nullptr, wmsg::kLeftDown, 0, 0, 0, true);
        EXPECT_EQ(screenState().slots[c.slot].subject, c.number);
        screen->refreshContent();
        onlyLit(tab);
        EXPECT_EQ(screenState().slots[c.slot].subject, c.number);

        screen->refreshState();
        screen->refreshContent();
        tipsAreOwn();
        onlyLit(tab);
        EXPECT_EQ(screenState().slots[c.slot].subject, c.number);
    }
    for (int i = 0; i < 8; ++i) {
        freeRecordText(gLocalizedTexts.taxest[i]);
        gLocalizedTexts.taxest[i] = savedTaxes[i];
    }
    plat::setGameFolder(previous);
}

// The rankings list one row a live region under every figure, the first ranked first, even
// where the scenario names continents; the regions list, which names its continent head, still
// groups under one head a continent.
TEST_F(DiplomacyHooks, TheRankingsListEachRegionOnceTheFirstRankedFirst)
{
    World& w = theWorld();
    const std::filesystem::path previous = plat::gameFolder();
    plat::setGameFolder(DUNMARK_DATA_DIR);
    ScenarioTables& tables = scenarioTables();
    tables.continents[1].name = newRecordText("North");
    tables.continents[2].name = newRecordText("South");
    const char* names[] = {"", "Carvel", "Avel", "Brenn"};
    for (int r = 1; r <= 3; ++r) {
        w.region(r)->regionname = newRecordText(names[r]);
        w.region(r)->continentnum = uint8_t(r == 2 ? 2 : 1);
    }
    w.region(1)->treasury = 5.0f;
    w.region(2)->treasury = 1.0f;
    w.region(3)->treasury = 9.0f;
    auto rowsOf = [](CHap* screen, const char* listName) {
        std::vector<int32_t> out;   // a head row as -(its continent's number) - 100
        auto* list = static_cast<Coblistbox*>(findByName(screen->root, listName, -1));
        if (list == nullptr || list->rows == nullptr)
            return out;
        for (Cobjects* row = list->rows->firstChild; row != nullptr; row = row->next)
            out.push_back(row->groupValue == kHeaderRow ? -100 - row->obUdef : row->obUdef);
        return out;
    };
    CHap* rankings = findScreen("STA5");
    CHap* regions = findScreen("STA1");
    ASSERT_NE(rankings, nullptr);
    ASSERT_NE(regions, nullptr);
    struct Case {
        int32_t statistic;
        std::vector<int32_t> rows;
    };
    for (const Case& c : {Case{22, {3, 1, 2}}, Case{1, {2, 3, 1}}, Case{20, {1, 2, 3}}}) {
        screenState().slots[48].subject = c.statistic;
        rankings->refreshState();
        rankings->refreshContent();
        EXPECT_EQ(rowsOf(rankings, "RANKING"), c.rows) << "statistic " << c.statistic;
    }
    // The regions list opens on our continent (South, region 2's): North's head, South's head
    // and its region.
    regions->refreshState();
    regions->refreshContent();
    EXPECT_EQ(rowsOf(regions, "REGIONS"), (std::vector<int32_t>{-101, -102, 2}));
    for (int r = 1; r <= 3; ++r) {
        freeRecordText(w.region(r)->regionname);
        w.region(r)->continentnum = 0;
        w.region(r)->treasury = 0.0f;
    }
    for (int n : {1, 2}) {
        freeRecordText(tables.continents[n].name);
        tables.continents[n].name = 0;
    }
    screenState().slots[48].subject = 0;
    plat::setGameFolder(previous);
}

// The Stock, Scarce and Market rankings show in every row the figure they rank by: a row of a
// product ranking takes the ranked product's context slot, so its stock is of the product ranked
// by, which the page names beside its heading; a Market row says whether the region is a member.
TEST_F(DiplomacyHooks, TheStockAndMarketRankingsShowTheirFigureInEveryRow)
{
    World& w = theWorld();
    const std::filesystem::path previous = plat::gameFolder();
    plat::setGameFolder(DUNMARK_DATA_DIR);
    const TextHandle savedWords[2] = {gLocalizedTexts.wmstatus[0], gLocalizedTexts.wmstatus[1]};
    const TextHandle savedProduct = gLocalizedTexts.products[4];
    gLocalizedTexts.wmstatus[0] = newRecordText("Not a member");
    gLocalizedTexts.wmstatus[1] = newRecordText("Member");
    gLocalizedTexts.products[4] = newRecordText("Coal");
    const float stock[4] = {0, 50, 10, 30};
    for (int r = 1; r <= 3; ++r) {
        w.region(r)->products[4].stock = stock[r];
        w.region(r)->products[3].stock = 99.0f;   // another product: no row shows it
        w.region(r)->immediate.flags = r == 3 ? kBlockWorldMarketMember : 0;
    }
    listFilterState().chosenProduct = 4;
    CHap* rankings = findScreen("STA5");
    ASSERT_NE(rankings, nullptr);
    auto* list = static_cast<Coblistbox*>(findByName(rankings->root, "RANKING", -1));
    ASSERT_NE(list, nullptr);
    // The figure each row shows: its panel filled as a row is drawn, with the row's context slot.
    auto figures = [&](int32_t code) {
        std::vector<std::pair<int32_t, std::string>> out;   // (region, figure)
        for (Cobjects* row = list->rows->firstChild; row != nullptr; row = row->next) {
            CHap* entry = row->owner;
            entry->colourIndex = row->obUdefxc[3];
            entry->showValue = row->obUdef;
            entry->refreshContent();
            Cobjects* figure = nullptr;
            for (Cobjects* c = entry->root->firstChild; c != nullptr; c = c->next)
                if (c->obData == code)
                    figure = c;
            out.emplace_back(row->obUdef, figure != nullptr ? textOf(static_cast<Cobstring*>(figure)) : "(none)");
        }
        return out;
    };
    using Rows = std::vector<std::pair<int32_t, std::string>>;
    const struct {
        int32_t statistic, code;
        Rows rows;
    } cases[] = {
        {11, 351, {{1, "50"}, {3, "30"}, {2, "10"}}},
        {10, 351, {{2, "10"}, {3, "30"}, {1, "50"}}},
        {37, 990, {{3, "Member"}, {1, "Not a member"}, {2, "Not a member"}}},
    };
    for (const auto& c : cases) {
        screenState().slots[48].subject = c.statistic;
        rankings->refreshState();
        rankings->refreshContent();
        EXPECT_EQ(figures(c.code), c.rows) << "statistic " << c.statistic;
    }
    EXPECT_STREQ(textOf(static_cast<Cobstring*>(findByName(rankings->root, "PRODUCT", -1))), "Coal");
    for (int r = 1; r <= 3; ++r) {
        w.region(r)->products[4].stock = w.region(r)->products[3].stock = 0.0f;
        w.region(r)->immediate.flags = 0;
    }
    for (int i = 0; i < 2; ++i) {
        freeRecordText(gLocalizedTexts.wmstatus[i]);
        gLocalizedTexts.wmstatus[i] = savedWords[i];
    }
    freeRecordText(gLocalizedTexts.products[4]);
    gLocalizedTexts.products[4] = savedProduct;
    listFilterState().chosenProduct = 0;
    screenState().slots[48].subject = 0;
    plat::setGameFolder(previous);
}

// The state page's stance line speaks of the region the page shows: before the player picks a
// region the page shows our own, and the line says so, as it does when ours is picked; a
// picked region reads as allied, at war or neutral by our relation sets.
TEST_F(DiplomacyHooks, TheStanceLineSpeaksOfTheRegionThePageShows)
{
    World& w = theWorld();
    const char* words[4] = {"Ourselves", "Allied", "Neutral", "At war"};
    TextHandle saved[4];
    for (int i = 0; i < 4; ++i) {
        saved[i] = gLocalizedTexts.stance[i];
        gLocalizedTexts.stance[i] = newRecordText(words[i]);
    }
    Region& ours = *w.region(2);
    ours.immediate.allied.add(1);
    ours.immediate.atWar.add(3);
    auto* line = new Cobstring();
    line->obData = 230;
    line->owner = &panel;
    addChild(line, root);
    struct Case {
        int selected;
        const char* text;
    };
    for (const Case& c : {Case{0, "Ourselves"}, Case{2, "Ourselves"}, Case{1, "Allied"}, Case{3, "At war"}}) {
        screenState().selection.selectedRegion = c.selected;
        panel.refreshContent();
        EXPECT_STREQ(textOf(line), c.text) << c.selected;
    }
    ours.immediate.atWar.remove(3);
    screenState().selection.selectedRegion = 3;
    panel.refreshContent();
    EXPECT_STREQ(textOf(line), "Neutral");
    ours.immediate.allied.clear();
    ours.immediate.atWar.clear();
    for (int i = 0; i < 4; ++i) {
        freeRecordText(gLocalizedTexts.stance[i]);
        gLocalizedTexts.stance[i] = saved[i];
    }
}
