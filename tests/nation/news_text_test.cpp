// News texts: argument texts by kind, the body variant and its fallback, safe filling of
// template texts, the ranking list and the offer report's limit.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "world/commands.h"
#include "world/loans.h"
#include "world/localized_texts.h"
#include "core/record_text.h"
#include "world/world.h"
#include "nation/news.h"
#include "nation/news_text.h"
#include "nation/offers.h"
#include "nation/treaty_kinds.h"
#include "world/region.h"
#include "nation/world_ranking.h"

namespace {

// Gives each test a fresh World of 100 by 50 blank hexes with regions 1 to 14, named "Land 1" to
// "Land 14". News templates, localized texts and the world support tables are globals that outlive
// that World, so setup and teardown reset what the tests share, and a test that fills other
// globals has to release them itself.
class NewsTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world = std::make_unique<World>();
        world->allocateForMap();
        world->header.width = 100;
        world->header.height = 50;
        // The vector has to hold width times height entries, because the tests index it as y * 100
        // + x.
        world->hexes.assign(100 * 50, Hex{});
        // Fourteen is a boundary the tests lean on: region 15 must be past the end, and the
        // ranking list needs more than twelve regions to show its cut.
        for (int id = 1; id <= 14; ++id) {
            Region* r = world->obtainRegion(id);
            r->status = kRegionComputer;
            r->regionname = newRecordText("Land " + std::to_string(id));
        }
        world->rebuildRegionIndex();
        // Region 2 is the local player, so it gets the "<<<<<" mark in the ranking list, and the
        // mailed offers below are addressed to it.
        world->state.localRegion = 2;
        worldSupport() = WorldSupportTables{};
    }
    void TearDown() override
    {
        clearNewsTemplates();
        worldSupport() = WorldSupportTables{};
        // This runs after every test, including those that never set these texts or have freed
        // them already, so freeRecordText must cope with an empty handle and leave one behind.
        freeRecordText(gLocalizedTexts.products[1]);
        for (TextHandle& h : gLocalizedTexts.yesnocap)
            freeRecordText(h);
    }
    // Runs the formatter on one kind and raw value and returns the result as a string, so that the
    // table of cases can compare by value.
    std::string argText(uint8_t kind, uint32_t value)
    {
        char text[kNewsArgTextSize];
        // The buffer is filled with 'z' first, so a kind that wrote nothing could not pass as an
        // empty text: the expected "" shows that a terminator was stored.
        std::memset(text, 'z', sizeof text);
        newsArgumentText(*world, kind, value, text);
        return text;
    }
    std::unique_ptr<World> world;
};

TEST_F(NewsTextTest, ArgumentTextsByKind)
{
    gLocalizedTexts.products[1] = newRecordText("Oil");
    gLocalizedTexts.sattypes[1] = newRecordText("Communication");
    // The value is not a plain index here: 0 gives entry 0, "YES", while 7 gives entry 1, "NO".
    gLocalizedTexts.yesnocap[0] = newRecordText("YES");
    gLocalizedTexts.yesnocap[1] = newRecordText("NO");
    // This is x 5, y 7, at index 705, the same hex that packHex(5, 7) names in the cases. Its own
    // text then replaces the "X:005 Y:007" form.
    Hex& named = world->hexes[size_t(7) * 100 + 5];
    named.flags = 0x80;
    // The expected text stops after 39 characters, which with the terminator fill the forty bytes
    // exactly.
    named.text = newRecordText("A very long hex name that runs past the forty byte buffer");

    const struct {
        uint8_t kind;
        // Arguments travel as unsigned 32-bit words whatever their kind. 0xFFFFFFFF and 0x80000000
        // would be negative if read as signed, so they check that the range test also stops such
        // values before a table is indexed.
        uint32_t value;
        const char* text;
    } cases[] = {
        {1, 3, "Land 3"},
        {36, 14, "Land 14"},
        {1, 15, ""},                      // past the highest region
        {1, 0xFFFFFFFF, ""},
        {2, 1, "Oil"},
        {2, 13, ""},                      // past the list
        {2, 0x80000000, ""},
        {37, 1, "Communication"},         // a special programme's satellite type
        {37, 3, ""},                      // past the three types
        {22, 0, "YES"},
        {22, 7, "NO"},
        {31, packHex(12, 34), "X:012 Y:034"},
        {31, packHex(112, 34), "X:012 Y:034"},   // x taken modulo the map width
        {31, packHex(5, 7), "A very long hex name that runs past the"},
        {4, floatWord(1.0e7f), "$ 10.00 M"},   // money comes as a float's bits
        {4, floatWord(2.5e9f), "$ 2,500 M"},
        {5, floatWord(12.5f), "$ 12.50"},
        {4, 0x7FC00000, "$ -"},           // not a number
        {14, 99999, ""},                  // unit design outside the table
        {10, 99999, ""},                  // technology outside the table
        {0, 5, ""},
        {13, 5, ""},
        {99, 5, ""},
        {255, 5, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(argText(c.kind, c.value), c.text) << "kind " << int(c.kind) << " value " << c.value;
    // For kinds 3 and 25 only a fragment is checked, so their exact layout may change without
    // breaking this test.
    EXPECT_NE(argText(3, 1234).find("1"), std::string::npos);
    EXPECT_NE(argText(25, 40).find(" %"), std::string::npos);
    // The name was attached to the hex by hand, and teardown does not free hex texts, so it is
    // released here while the world still exists.
    freeRecordText(named.text);
}

TEST_F(NewsTextTest, BodyVariantAndFallback)
{
    NewsTemplate& t = *obtainNewsTemplate(7);
    t.bodies[0] = newRecordText("first");
    t.bodies[1] = newRecordText("second");
    // The third variant exists but is empty, which must count as having no text, just like a
    // handle that was never set.
    t.bodies[2] = newRecordText("");
    t.statusText = newRecordText("status");
    // The rows fit a choice by remainder of three: 3 leaves 0 and gives "first", 4 leaves 1 and
    // gives "second", 5 leaves 2, finds the empty variant and falls back to "first". 0x7FF is 2047
    // and leaves 1; 0x7FE is 2046 and leaves 0.
    const struct {
        uint32_t generator;
        const char* text;
    } cases[] = {{3, "first"}, {4, "second"}, {5, "first"}, {0x7FF, "second"}, {0x7FE, "first"}};
    for (const auto& c : cases) {
        world->state.shiftRegister = c.generator;
        EXPECT_STREQ(newsFormatText(*world, t, false), c.text) << c.generator;
    }
    // With the last argument true the status text is returned, and the body variants play no part.
    EXPECT_STREQ(newsFormatText(*world, t, true), "status");
    freeRecordText(t.bodies[1]);
    // The value 4 chose "second" above; with that variant freed, the same choice must now fall
    // back to the first body.
    world->state.shiftRegister = 4;
    EXPECT_STREQ(newsFormatText(*world, t, false), "first");   // a missing variant too
}

TEST_F(NewsTextTest, TemplateTextsAreFilledSafely)
{
    NewsTemplate& t = *obtainNewsTemplate(8);
    t.argKinds[0] = 1;
    // Only four of the five %s are filled: the first by the region name, the next three by empty
    // texts because their kinds are unset, and the fifth stays as written. %n, %d and %x are
    // copied literally and %% becomes one percent sign, so a template can never act as a real
    // printf format.
    t.bodies[0] = newRecordText("%n%s%s%s%s%s %d %x %%");
    world->state.shiftRegister = 3;
    CNewsList item;
    item.templateId = 8;
    item.args[0] = 4;
    CNewsList::composeText(*world, item);
    ASSERT_TRUE(item.body);
    EXPECT_EQ(*item.body, "%nLand 4%s %d %x %");

    CNewsList none;
    none.templateId = 9;   // an empty slot composes nothing
    CNewsList::composeText(*world, none);
    // The body stays unset, which callers can tell apart from a body that is an empty string.
    EXPECT_FALSE(none.body);
}

TEST_F(NewsTextTest, RankingListLimit)
{
    for (int i = 1; i <= 14; ++i) {
        // Ranks run against the ids: region 14 is first, region 3 is twelfth, and region 2 is
        // thirteenth.
        worldSupport().rank[i] = 15 - i;
        worldSupport().share[i] = 0.05f;
    }
    const std::string list = formatNewsPercentList(*world);
    int lines = 0;
    for (char c : list)
        lines += c == '\n';
    // Twelve entries end in a newline each, and the list closes with two more.
    EXPECT_EQ(lines, 12 + 2);
    EXPECT_EQ(list.rfind("1 : 5.0% - Land 14 \n", 0), 0u);
    EXPECT_NE(list.find("12 : 5.0% - Land 3 \n"), std::string::npos);
    // The local player gets no exception: region 2 is cut although it is the local region.
    EXPECT_EQ(list.find("Land 2 "), std::string::npos);   // rank 13 is cut
    EXPECT_EQ(list.substr(list.size() - 2), "\n\n");

    // Clearing the tables sets the other ranks back to 0, and regions without a rank are not
    // listed.
    worldSupport() = WorldSupportTables{};
    worldSupport().rank[2] = 1;
    worldSupport().rank[5] = 2;
    worldSupport().rank[9] = 3;
    worldSupport().share[2] = 0.5f;
    // Region 9 holds rank 3 but is eliminated, so the list ends after rank 2. Region 5 has no
    // share set and still appears, with 0.0%.
    world->region(9)->status = kRegionEliminated;
    EXPECT_EQ(formatNewsPercentList(*world), "1 : 50.0% - Land 2  <<<<<\n2 : 0.0% - Land 5 \n\n\n");
}

TEST_F(NewsTextTest, OfferReportStopsBeforeItsLimit)
{
    world->technologies.resize(300);
    for (int i = 1; i < 300; ++i) {
        world->technologies[i].level = 1;
        world->technologies[i].name = newRecordText("Technology number " + std::to_string(i));
    }
    DipOffer offer;
    offer.fromRegion = 3;
    offer.toRegion = 4;
    // At 32 to 34 characters a line, 299 technologies need about 10,000 characters, far more than
    // the 1024-byte buffer used further down.
    for (int i = 1; i < 300; ++i)
        offer.offered.technologies.push_back(i);
    offer.requested.technologies = {5, 0, 6};   // a number 0 ends the list

    // Sixteen spare bytes of 'q' lie behind the limit passed to the formatter; the first of them
    // must still be 'q' afterwards.
    std::vector<char> buffer(kNewsBodySize + 16, 'q');
    const size_t length = formatNewsReport(*world, offer, buffer.data(), kNewsBodySize);
    // The length must be strictly below the limit because the terminator needs a byte too and is
    // not counted in the result.
    EXPECT_LT(length, kNewsBodySize);
    EXPECT_EQ(std::strlen(buffer.data()), length);
    EXPECT_EQ(buffer[length - 1], '\n');   // whole lines only
    EXPECT_EQ(buffer[kNewsBodySize], 'q');

    char small[1024];
    const size_t shortLength = formatNewsReport(*world, offer, small, sizeof small);
    EXPECT_LT(shortLength, sizeof small);
    const std::string text(small, shortLength);
    EXPECT_EQ(text.rfind("\nLand 3 offers:\n", 0), 0u);

    // Only the requested half is filled, so the report must take its giver from toRegion, Land 4.
    DipOffer few;
    few.fromRegion = 3;
    few.toRegion = 4;
    few.requested.technologies = {5, 0, 6};
    few.expiryDay = world->state.currentDay + 3;
    char room[1024];
    // The formatter's return value is an argument of the string constructor, so the buffer is
    // already filled when its characters are copied.
    const std::string all(room, formatNewsReport(*world, few, room, sizeof room));
    EXPECT_NE(all.find("Land 4 gives in return:\nTechnology: Technology number 5\n"), std::string::npos);
    EXPECT_EQ(all.find("number 6"), std::string::npos);
    EXPECT_NE(all.find("Expires "), std::string::npos);

    // Treaties are listed by the names of their kinds, one to be ended with its mark.
    gRegionalTreatyKinds[4].name = newRecordText("Trade Agreement");
    gRegionalTreatyKinds[1].name = newRecordText("Alliance");
    DipOffer treaty;
    treaty.fromRegion = 3;
    treaty.toRegion = 4;
    treaty.offered.treaties[4] = 1;
    // A treaty value of 1 lists the plain name, while 129 puts "End " in front of it.
    treaty.requested.treaties[1] = 129;
    const std::string treaties(room, formatNewsReport(*world, treaty, room, sizeof room));
    EXPECT_NE(treaties.find("Land 3 offers:\nTrade Agreement\n"), std::string::npos) << treaties;
    EXPECT_NE(treaties.find("End Alliance\n"), std::string::npos) << treaties;
    EXPECT_EQ(argText(15, 4), "Trade Agreement");
    EXPECT_EQ(argText(15, 999), "");
    // The treaty kinds are a global table that teardown does not touch, so the names set here are
    // freed here.
    freeRecordText(gRegionalTreatyKinds[4].name);
    freeRecordText(gRegionalTreatyKinds[1].name);
    for (int i = 1; i < 300; ++i)
        freeRecordText(world->technologies[i].name);
}

// An offer's mail says until when the offer stands; once that day has passed, the mail it
// was filed in says the offer expired (and a mail of another kind is left alone).
TEST_F(NewsTextTest, AnExpiredOffersMailSaysItExpired)
{
    NewsTemplate& t = *obtainNewsTemplate(400);
    t.bodies[0] = newRecordText("A government makes us an offer: ");
    // With format kind 20 the composed body is the template's text followed by a report of the
    // offer kept in item.extra.
    t.formatKind = 20;
    DipOffer offer;
    offer.fromRegion = 3;
    offer.toRegion = 2;
    offer.offered.treaties[4] = 1;
    world->state.currentDay = 1000;
    offer.expiryDay = 1010;
    CNewsList item;
    item.templateId = 400;
    item.extra = std::string(offer.writeText());
    CNewsList::composeText(*world, item);
    ASSERT_TRUE(item.body);
    // This is the line as worded while the offer stands; it is kept so the test can check that
    // marking removes exactly this wording.
    const std::string stands = offerExpiryLine(offer, false);
    EXPECT_NE(item.body->find(stands), std::string::npos) << *item.body;

    world->state.currentDay = 1010;   // its last day: it still stands
    EXPECT_FALSE(markOfferMailExpired(*world, item));
    // Day 1011 is the first day after the expiry day 1010, hence the first on which the line is
    // swapped.
    world->state.currentDay = 1011;
    EXPECT_TRUE(markOfferMailExpired(*world, item));
    EXPECT_EQ(item.body->find(stands), std::string::npos) << *item.body;
    EXPECT_NE(item.body->find(offerExpiryLine(offer, true)), std::string::npos) << *item.body;
    EXPECT_EQ(offerExpiryLine(offer, true).rfind("Expired ", 0), 0u);
    EXPECT_TRUE(markOfferMailExpired(*world, item));   // once is enough: the text stays

    CNewsList plain;
    plain.templateId = 7;
    obtainNewsTemplate(7)->bodies[0] = newRecordText("Expires tomorrow");
    // The item carries the same expired offer text and a body that starts like an expiry line, so
    // only its template can tell that it is no offer mail.
    plain.extra = item.extra;
    CNewsList::composeText(*world, plain);
    EXPECT_FALSE(markOfferMailExpired(*world, plain));
    EXPECT_EQ(*plain.body, "Expires tomorrow");
}

// An offer's goods read in its mail as on the offer screen, by the product's name and unit;
// money in dollars; a loan to cancel with its mark. The offer's text form (what the mail
// keeps and a peer receives) still carries the product's number alone.
TEST_F(NewsTextTest, AnOffersGoodsAreNamedInItsMail)
{
    // Collects the address of each handle the test fills, so that one loop at the end frees them
    // all.
    std::vector<TextHandle*> set;
    const auto text = [&set](TextHandle& h, const char* t) {
        h = newRecordText(t);
        set.push_back(&h);
    };
    text(gLocalizedTexts.products[1], "Grain");
    text(gLocalizedTexts.produnits[1], "t");
    text(gLocalizedTexts.products[5], "Oil");
    text(gLocalizedTexts.produnits[5], "bbl");
    // The position is the schedule number stored in a loan: 0 is "once" and 4 is "yearly".
    const char* schedules[5] = {"once", "daily", "weekly", "monthly", "yearly"};
    for (int i = 0; i < 5; ++i)
        text(gLocalizedTexts.payfrequency[i], schedules[i]);
    NewsTemplate& t = *obtainNewsTemplate(400);
    t.bodies[0] = newRecordText("An offer: ");
    t.formatKind = 20;

    struct Case {
        bool goods;
        uint8_t product, schedule;
        int16_t payments;
        float amount;
        uint32_t cancels;
        const char* line;     // in the mail
        const char* stored;   // in the text form
    };
    // In the first row, schedule 4 with 5 payments reads "5x yearly", and product 1 supplies
    // "Grain" and "t". The text form keeps bare numbers in the order goods, loan to cancel,
    // schedule, payments, product, amount. A single payment drops the "1x", and thousands
    // separators appear only in the mail.
    const Case cases[] = {
        {true, 1, 4, 5, 325.0f, 0, "5x yearly Grain 325 t\n", "1, 0, 4, 5, 1, 325\n"},
        {true, 5, 0, 1, 1200.0f, 0, "once Oil 1,200 bbl\n", "1, 0, 0, 1, 5, 1200\n"},
        {false, 0, 3, 3, 2500000.0f, 0, "3x monthly $ 2.50 M\n", "0, 0, 3, 3, 0, 2500000\n"},
        {false, 0, 0, 1, 40000.0f, 7, "Cancel loan: once $ 40,000\n", "0, 7, 0, 1, 0, 40000\n"},
    };
    for (const Case& c : cases) {
        DipOffer offer;
        offer.fromRegion = 3;
        offer.toRegion = 2;
        auto* item = new CLoans();
        item->flags = c.goods ? kLoanGoods : 0;
        item->product = c.product;
        item->schedule = c.schedule;
        item->instalmentsLeft = c.payments;
        item->transferAmount = c.amount;
        item->loanId = c.cancels;
        offer.offered.loans.push_back(item);
        CNewsList mail;
        mail.templateId = 400;
        mail.extra = std::string(offer.writeText());
        EXPECT_NE(mail.extra->find(c.stored), std::string::npos) << *mail.extra;
        CNewsList::composeText(*world, mail);
        ASSERT_TRUE(mail.body);
        // The header is part of the searched text, so the line must follow directly as the first
        // item offered.
        EXPECT_NE(mail.body->find(std::string("Land 3 offers:\n") + c.line), std::string::npos) << *mail.body;
        // The offer screen's own words for the amount.
        EXPECT_NE(std::string(c.line).find(offerAmountText(c.amount, c.goods ? c.product : -1)), std::string::npos);
    }
    for (TextHandle* h : set)
        freeRecordText(*h);
}

} // namespace
