// Accepting offers with command 0xb4: the register of sent offers against forged texts, the
// reasons a half cannot pass, standing loans, expiry, and the valuation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sim/executor.h"
#include "world/loans.h"
#include "nation/offer_acceptance.h"
#include "nation/news.h"
#include "nation/offers.h"
#include "nation/treaty_kinds.h"
#include "tests/command_fixture.h"

namespace {

// Region 1 proposes to region 3 (a computer player); both hold money.
struct AcceptWorld : CommandWorld {
    // Starts from day 1000 with three regions holding 1000 each, the base for the expiry days and
    // treasury sums in the tests. Treaty kind 4 is marked present in a global table.
    AcceptWorld() {
        world->state.currentDay = 1000;
        world->state.highestRegionIndex = 3;
        gRegionalTreatyKinds[4].present = 1;
        for (int r = 1; r <= 3; ++r) {
            region(r).treasury = 1000.0f;
            region(r).gdp = 1000000.0f;
        }
    }
    // The treaty kinds outlive the world and would leak into the next test. The loan list holds
    // heap items, added by tests or by accepted offers, and is emptied here.
    ~AcceptWorld() {
        releaseTreatyKinds();
        clearList(world->loans);
    }

    // An offer from 1 to 3 giving money, registered as sent unless told otherwise.
    std::string offer(float gift, uint8_t schedule = 0, int16_t payments = 1, bool registered = true, int to = 3) {
        DipOffer o;
        draft(o);
        // This must follow draft(), which always addresses region 3, or the requested recipient
        // would be overwritten.
        o.toRegion = uint8_t(to);
        auto* item = new CLoans();
        item->transferAmount = gift;
        item->schedule = schedule;
        item->instalmentsLeft = payments;
        o.offered.loans.push_back(item);
        // The register keeps a hash of this exact text with sender, recipient and expiry day, so a
        // test must accept the returned string unchanged for it to match.
        std::string text = o.writeText();
        if (registered)
            registerSentOffer(*world, 1, to, dipOfferTextHash(text.c_str()), o.expiryDay);
        return text;
    }

    // An empty offer from 1 to 3, open for a week.
    void draft(DipOffer& o) const {
        o.toRegion = 3;
        o.fromRegion = 1;
        o.status = 3;
        o.expiryDay = world->state.currentDay + 7;
    }
    // Writes the offer, registers it as sent and lets region 3 accept it.
    void sendAndAccept(DipOffer& o) {
        // The offer is written once, and the same string is both registered and accepted; nothing
        // may alter it in between.
        const std::string text = o.writeText();
        registerSentOffer(*world, o.fromRegion, o.toRegion, dipOfferTextHash(text.c_str()), o.expiryDay);
        accept(text);
    }

    // Region 3 accepts a text from region 1 (simulated run).
    void accept(const std::string& text, uint32_t id = 0x03000009) {
        GameCommand cmd = command(0xB4, 3, 1);
        cmd.id = id;
        CommandData data(text.begin(), text.end());
        // The offer travels as a C string inside the command's data bytes, so the terminator has
        // to be added by hand.
        data.push_back(0);
        // The command is executed directly instead of being queued, so its effects can be checked
        // as soon as accept() returns.
        executeCommand(*world, cmd, data, 1);
    }
};

} // namespace

TEST(OfferAcceptance, ASentOfferIsCarriedOutOnce)
{
    AcceptWorld f;
    const std::string text = f.offer(100.0f);
    f.accept(text);
    EXPECT_FLOAT_EQ(f.region(1).treasury, 900.0f);
    EXPECT_FLOAT_EQ(f.region(3).treasury, 1100.0f);
    // The text is identical and its day has not passed; it is refused because the first acceptance
    // used up the registration.
    f.accept(text);
    EXPECT_FLOAT_EQ(f.region(3).treasury, 1100.0f) << "an answered offer cannot be taken up again";
}

TEST(OfferAcceptance, AnOfferWithQuotesInItsMessageIsMatchedAndCarriedOut)
{
    AcceptWorld f;
    DipOffer o;
    f.draft(o);
    auto* item = new CLoans();
    item->transferAmount = 100.0f;
    item->instalmentsLeft = 1;
    o.offered.loans.push_back(item);
    // The quotes have to survive writing and reading: the hash must still match the registered
    // one, and the items must still be found.
    const std::string message = "take \"this\" gift";
    // The offer holds its message as a plain character array, so the copy needs one extra byte for
    // the terminator.
    o.message = new char[message.size() + 1];
    std::memcpy(o.message, message.c_str(), message.size() + 1);
    f.sendAndAccept(o);
    EXPECT_FLOAT_EQ(f.region(3).treasury, 1100.0f);
}

TEST(OfferAcceptance, ForgedOffersAreRefused)
{
    AcceptWorld f;
    std::string altered = f.offer(100.0f);
    // The original text stays registered, but the changed characters give a hash that was never
    // recorded for this pair of regions.
    altered.replace(altered.find("100"), 3, "900");
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"never sent", f.offer(77.0f, 0, 1, false)},
        {"sent to another region", f.offer(55.0f, 0, 1, true, 2)},
        {"altered after sending", altered},
    };
    // The cases share one world and both treasuries must stay at 1000 throughout, so a single
    // forged offer getting through would also show in the cases after it.
    for (const auto& c : cases) {
        f.accept(c.text);
        EXPECT_FLOAT_EQ(f.region(1).treasury, 1000.0f) << c.what;
        EXPECT_FLOAT_EQ(f.region(3).treasury, 1000.0f) << c.what;
    }
}

TEST(OfferAcceptance, ALoanItemClosesOnlyALoanBetweenTheParties)
{
    AcceptWorld f;
    auto* foreign = new CLoans();
    foreign->state = kLoanOpen;
    foreign->borrower = 3;
    foreign->counterparty = 2;
    foreign->loanId = 0x02000005;
    CLListItem::addtail(f.world->loans, foreign);
    auto* own = new CLoans();
    // The copy makes the two loans alike; counterparty and id are set afterwards so that they
    // differ from the original whatever was copied.
    own->copyFields(*foreign);
    own->counterparty = 1;
    own->loanId = 0x01000006;
    CLListItem::addtail(f.world->loans, own);

    // Both offers run between regions 1 and 3. Each names an open loan owed by region 3, but only
    // the second loan has region 1 as its other party.
    for (CLoans* target : {foreign, own}) {
        DipOffer o;
        f.draft(o);
        auto* item = new CLoans();
        item->loanId = target->loanId;
        // An item with a loan id asks for that loan to be closed instead of describing a new
        // payment.
        o.offered.loans.push_back(item);
        f.sendAndAccept(o);
    }
    EXPECT_EQ(foreign->state, kLoanOpen) << "a loan owed to a third region stays";
    EXPECT_EQ(own->state, kLoanClosed);
}

TEST(OfferAcceptance, StandingLoansOnlyForRepeatedPayments)
{
    AcceptWorld f;
    f.accept(f.offer(10.0f, 0, 1));
    EXPECT_EQ(f.world->loans.count, 0) << "a one-off payment";
    // Of the twelve monthly payments, eleven remain on the standing loan once the offer has been
    // accepted.
    f.accept(f.offer(10.0f, kLoanMonthly, 12));
    ASSERT_EQ(f.world->loans.count, 1);
    const CLoans& loan = *static_cast<CLoans*>(f.world->loans.first);
    EXPECT_EQ(loan.instalmentsLeft, 11);
    // The giver of the repeated payment becomes the borrower, and the receiver its counterparty.
    EXPECT_EQ(loan.borrower, 1);
    EXPECT_EQ(loan.counterparty, 3);
    EXPECT_FLOAT_EQ(loan.instalment, 10.0f);
    // The loan takes the id of the accepting command, with the counter added in bits 16 to 23. At
    // counter 1 the same command id would give 0x03010009, which keeps several loans from one
    // command apart.
    EXPECT_EQ(loan.loanId, 0x03000009u) << "offer-loan counter 0 in bits 16..23";
    // The one-off payment left the counter alone: only the standing loan advanced it.
    EXPECT_EQ(f.world->offerLoanCounter, 1u);
}

TEST(OfferAcceptance, AnOfferIsGoodUntilItsExpiryDay)
{
    AcceptWorld f;
    const std::string text = f.offer(100.0f);
    // The offer expires on day 1007, so on day 1008 it is one day too late.
    f.world->state.currentDay += 8;
    f.accept(text);
    EXPECT_FLOAT_EQ(f.region(3).treasury, 1000.0f);
    const std::string second = f.offer(50.0f);
    // The second offer is made on day 1008 and expires on 1015. Accepting it on day 1015 itself
    // still works.
    f.world->state.currentDay += 7;
    f.accept(second);
    EXPECT_FLOAT_EQ(f.region(3).treasury, 1050.0f);
}

// Accepting an offer after its expiry day files news 165 for the accepting player, also
// when the record of the sent offer has long made room for later offers; nothing moves.
TEST(OfferAcceptance, AnExpiredOfferIsAnsweredAsExpiredEvenWhenItsRecordIsGone)
{
    AcceptWorld f;
    f.world->state.localRegion = 3;
    f.world->state.turnCounter = 1;   // items are filed from the first end of turn on
    NewsTemplate* expired = obtainNewsTemplate(165);
    ASSERT_NE(expired, nullptr);
    // The template must exist and be marked as news before the expired answer can be filed from
    // it.
    expired->kindFlags = kNewsKindNews;
    expired->senderKind = 3;
    const std::string text = f.offer(100.0f);
    // Day 1030 is well past the offer's expiry day, 1007.
    f.world->state.currentDay += 30;
    // As many later offers as the register has slots push the first record out. The expiry day
    // must then come from the offer's own text, not from the register.
    for (int i = 0; i < kSentOfferSlots; ++i)
        registerSentOffer(*f.world, 2, 3, 0x1000u + uint32_t(i), f.world->state.currentDay + 7);
    ASSERT_FALSE(isSentOffer(*f.world, 1, 3, dipOfferTextHash(text.c_str())));
    f.accept(text);
    EXPECT_FLOAT_EQ(f.region(3).treasury, 1000.0f);
    const CLListHead& news = f.world->newsLists[3];
    ASSERT_EQ(news.count, 1);
    EXPECT_EQ(static_cast<const CNewsList*>(news.first)->templateId, 165);
    clearNewsTemplates();
}

TEST(OfferAcceptance, ReasonsAHalfCannotPass)
{
    AcceptWorld f;
    f.world->technologies.assign(4, Technology{});
    // The technology exists in the world, but region 1 has not acquired it, so giving it away must
    // fail.
    f.world->technologies[2].level = 1;
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; each fills the
        // half it is handed.
        void (*fill)(DipOfferHalf&);
        int reason;
    } cases[] = {
        {"a treaty already as asked", [](DipOfferHalf& h) { h.treaties[4] = 129; }, kOfferTreatyAsIs},
        {"money short", [](DipOfferHalf& h) {
             // The item asks for 5000 while the giver's treasury holds 1000.
             auto* item = new CLoans();
             item->transferAmount = 5000.0f;
             h.loans.push_back(item);
         }, kOfferMoneyShort},
        {"product short", [](DipOfferHalf& h) {
             auto* item = new CLoans();
             item->flags = kLoanGoods;
             item->product = 4;
             item->transferAmount = 1.0f;
             h.loans.push_back(item);
         }, kOfferProductShort},
        {"a named loan that is not there", [](DipOfferHalf& h) {
             // No loan has this id. The refusal carries the same reason as a lack of money, so
             // that code alone does not tell the two apart.
             auto* item = new CLoans();
             item->loanId = 0x01000077;
             h.loans.push_back(item);
         }, kOfferMoneyShort},
        {"a technology the giver does not know", [](DipOfferHalf& h) { h.technologies = {2}; },
         kOfferTechnologyUnknown},
        {"a design the giver cannot build", [](DipOfferHalf& h) { h.unitDesigns = {1}; }, kOfferDesignUnbuildable},
        {"a hex of a third region", [](DipOfferHalf& h) {
             h.hexLists[0] = {packHex(2, 2)};
             // Bit 0 of the mask marks list 0 as used, so list and mask are set together.
             h.hexListMask = 1;
         }, kOfferHexForeign},
    };
    f.world->hexAt(2, 2)->owner = 2;
    for (const Case& c : cases) {
        DipOfferHalf half;
        c.fill(half);
        // Region 1 gives and region 3 receives. The final true asks for a check only, and the
        // result is the first obstacle's reason or -1 when the half can pass.
        EXPECT_EQ(applyDipOffer(*f.world, 1, 7, half, 3, true), c.reason) << c.what;
    }
    DipOfferHalf fine;
    f.world->hexAt(3, 3)->owner = 1;
    fine.hexLists[0] = {packHex(3, 3)};
    fine.hexListMask = 1;
    EXPECT_EQ(applyDipOffer(*f.world, 1, 7, fine, 3, true), -1);
    EXPECT_EQ(f.world->hexAt(3, 3)->owner, 1) << "checking moves nothing";
    // The same call with false carries the half out, and the hex goes from region 1 to region 3.
    EXPECT_EQ(applyDipOffer(*f.world, 1, 7, fine, 3, false), -1);
    EXPECT_EQ(f.world->hexAt(3, 3)->owner, 3);
}

TEST(OfferAcceptance, AHexOfAThirdRegionBlocksTheWholeDeal)
{
    AcceptWorld f;
    f.world->hexAt(2, 2)->owner = 2;
    DipOffer o;
    f.draft(o);
    auto* item = new CLoans();
    // Region 1 could afford this gift on its own. It still must not be paid, since the requested
    // half fails, so both halves have to be checked before either one moves anything.
    item->transferAmount = 100.0f;
    o.offered.loans.push_back(item);
    o.requested.hexLists[0] = {packHex(2, 2)};
    o.requested.hexListMask = 1;
    f.sendAndAccept(o);
    EXPECT_FLOAT_EQ(f.region(3).treasury, 1000.0f);
    EXPECT_EQ(f.world->hexAt(2, 2)->owner, 2);
}

TEST(OfferAcceptance, Valuation)
{
    AcceptWorld f;
    gRegionalTreatyKinds[4].weight = 0.5f;
    DipOffer gift;
    gift.toRegion = 3;
    gift.fromRegion = 1;
    auto* item = new CLoans();
    item->transferAmount = 100.0f;
    gift.offered.loans.push_back(item);
    DipOfferVerdict verdict;
    EXPECT_GT(evaluateDipOffer(*f.world, 3, gift, verdict), 0.0f) << "a gift is welcome";

    DipOffer costly;
    costly.toRegion = 3;
    costly.fromRegion = 1;
    auto* ask = new CLoans();
    ask->transferAmount = 5000.0f;
    costly.requested.loans.push_back(ask);
    // The verdict is an output that is reused, so it is reset to keep one offer's findings out of
    // the next.
    verdict = {};
    EXPECT_EQ(evaluateDipOffer(*f.world, 3, costly, verdict), -1.0f) << "more money than the treasury";
    // The amount asked is reported even though the offer is turned down.
    EXPECT_FLOAT_EQ(verdict.moneyAsked, 5000.0f);

    DipOffer ending;
    ending.toRegion = 3;
    ending.fromRegion = 1;
    ending.offered.treaties[4] = 129;
    verdict = {};
    // A refusal on principle gives -2 with a reason in the verdict, unlike the -1 for asking more
    // than the treasury holds.
    EXPECT_EQ(evaluateDipOffer(*f.world, 3, ending, verdict), -2.0f);
    EXPECT_EQ(verdict.reason, 2);

    DipOffer atWar;
    atWar.toRegion = 3;
    atWar.fromRegion = 1;
    atWar.offered.treaties[9] = 1;
    atWar.requested.treaties[9] = 1;
    // Region 3 is at war with region 1, and the offer contains only treaty kind 9, so it fails
    // with reason 3.
    f.region(3).simulated.atWar.add(1);
    verdict = {};
    EXPECT_EQ(evaluateDipOffer(*f.world, 3, atWar, verdict), -2.0f) << "at war an offer needs treaty kind 3 or 4";
    EXPECT_EQ(verdict.reason, 3);

    f.region(3).civapproval = 0.5f;
    EXPECT_EQ(dipOfferScreenValue(*f.world, 3, 3), 2);
    EXPECT_EQ(dipOfferScreenValue(*f.world, 3, 9), 1);
}

TEST(OfferAcceptance, APlayersOfferIsRegisteredByItsCommand)
{
    AcceptWorld f;
    openNewDipOffer(*f.world, 3);
    DipOffer& working = workingDipOffer(3);
    // Treaty 4 is cleared on both sides so that the working offer writes the same text as the copy
    // built below, which asks for no treaties.
    working.offered.treaties[4] = 0;
    working.requested.treaties[4] = 0;
    auto* item = new CLoans();
    item->transferAmount = 100.0f;
    working.offered.loans.push_back(item);
    working.validity = 1;
    // Validity 1 keeps the offer open for 15 days, so sending on day 1000 returns day 1015.
    EXPECT_EQ(sendWorkingDipOffer(*f.world, 3), f.world->state.currentDay + 15);
    ASSERT_EQ(f.world->commandQueue.count, 1);
    // The command is copied by value because draining the queue later removes it, while its hash
    // and time are still needed.
    const GameCommand sent = static_cast<const CCmdQueList*>(f.world->commandQueue.first)->command;
    EXPECT_EQ(sent.type, 0xB2u);
    EXPECT_EQ(sent.a0, 3u);
    EXPECT_EQ(sent.a2, 1015u) << "open for 15 days";
    EXPECT_TRUE(working.offered.empty()) << "the working offer is cleared after sending";

    // The same offer as the e-mail carries it.
    DipOffer copy;
    // The hash covers the whole text, so the sent day and expiry day have to match the working
    // offer too; one differing field would break the comparison with sent.a1.
    copy.toRegion = 3;
    copy.fromRegion = 1;
    copy.status = 3;
    copy.sentDay = 1000;
    copy.expiryDay = 1015;
    auto* same = new CLoans();
    same->transferAmount = 100.0f;
    copy.offered.loans.push_back(same);
    const std::string text = copy.writeText();
    EXPECT_EQ(dipOfferTextHash(text.c_str()), sent.a1);

    f.accept(text);
    EXPECT_FLOAT_EQ(f.region(3).treasury, 1000.0f) << "not registered before the command has run";
    // Moving the clock to the command's own time makes it due, and running it then enters the
    // offer in the register. The refused attempt before has not used the offer up.
    f.world->state.minuteCounter = sent.time;
    drainDueCommands(*f.world);
    f.accept(text, 0x0300000A);
    EXPECT_FLOAT_EQ(f.region(3).treasury, 1100.0f);
}

TEST(OfferAcceptance, TheRequestedHalfIsCarriedOutBeforeTheOfferedHalf)
{
    AcceptWorld f;
    f.world->hexAt(4, 4)->owner = 3;
    DipOffer o;
    f.draft(o);
    // Both halves name the same hex, so the final owner shows the order: with the offered half
    // carried out first, the hex would end with region 1.
    for (DipOfferHalf* half : {&o.offered, &o.requested}) {
        half->hexLists[0] = {packHex(4, 4)};
        half->hexListMask = 1;
    }
    f.sendAndAccept(o);
    EXPECT_EQ(f.world->hexAt(4, 4)->owner, 3) << "3 hands the hex to 1, then 1 hands it back";
}

TEST(OfferAcceptance, UnitsAndStocksThatCannotGo)
{
    AcceptWorld f;
    CUnitList& foreign = f.addUnit(0x02000001, 2);
    CUnitList& ready = f.addUnit(0x01000002, 1);
    ready.simOrder.statusBits = 1;   // in reserve
    DipOfferHalf half;
    half.units = {&foreign};
    // The counts run parallel to the units. A count of 0 is no obstacle, as the ready unit passes
    // with it.
    half.unitCounts = {0};
    EXPECT_EQ(applyDipOffer(*f.world, 1, 7, half, 3, true), kOfferUnitNotHanded) << "another region's unit";
    half.units = {&ready};
    EXPECT_EQ(applyDipOffer(*f.world, 1, 7, half, 3, true), -1);
    ready.simOrder.statusBits = 3;
    EXPECT_EQ(applyDipOffer(*f.world, 1, 7, half, 3, true), kOfferUnitNotHanded) << "a unit still arriving";

    f.region(3).products[2].stock = 10.0f;
    f.region(3).products[2].totalDemand = 520.0f;   // keeps at least 10
    DipOfferHalf goods;
    auto* item = new CLoans();
    item->flags = kLoanGoods;
    item->product = 2;
    // Giving 1 out of a stock of 10 would leave 9, below the 10 that region 3 keeps for its own
    // demand.
    item->transferAmount = 1.0f;
    item->instalmentsLeft = 1;
    goods.loans.push_back(item);
    // Both are outputs of the valuation; reason starts at 0 so that the check below sees only what
    // the call stored.
    int reason = 0;
    float money = 0.0f;
    valueDipOfferItems(*f.world, 3, 1, goods, false, false, reason, money);
    EXPECT_EQ(reason, kOfferStockTooLow);
}
