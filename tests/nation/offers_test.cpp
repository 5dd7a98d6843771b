// The diplomatic offer's text form: the exact text written, the round trip, the empty
// template, the answer swap and malformed texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "world/loans.h"
#include "nation/offers.h"
#include "nation/treaty_kinds.h"
#include "tests/sim_fixture.h"

namespace {

// Checks that a diplomatic offer survives the trip from object to text and back, and that a bad
// text leaves no half-read offer behind. The tests build an offer, by hand or with fillOffer, turn
// it into text with writeText, and feed that text or a hand-made one to DipOffer::parseText. The
// fixture comes first in each test because the treaty kinds it marks sit in a global table, which
// its destructor releases again.
struct OfferWorld : SimWorld {
    OfferWorld() {
        // Ten entries make 5 a technology that exists, while the 99 in the malformed texts lies
        // past the end.
        world->technologies.assign(10, Technology{});
        // Only kinds marked present are written, so 4 and 9 reach the text and the 5 set in
        // fillOffer does not.
        gRegionalTreatyKinds[4].present = 1;
        gRegionalTreatyKinds[9].present = 1;
    }
    ~OfferWorld() { releaseTreatyKinds(); }
};

CLoans* moneyItem(float amount, uint8_t schedule, int16_t payments, uint32_t id = 0)
{
    auto* item = new CLoans();
    item->transferAmount = amount;
    item->schedule = schedule;
    item->instalmentsLeft = payments;
    item->loanId = id;
    return item;
}

// Nearly every field gets a different value, so two fields swapped in writing or reading show up
// in the comparison.
void fillOffer(DipOffer& offer)
{
    offer.toRegion = 2;
    offer.fromRegion = 1;
    offer.status = 3;
    offer.sentDay = 5;
    offer.sentMinute = 6;
    offer.expiryDay = 7;
    offer.flags = kDipOfferCounter | kDipOfferAtWar;
    offer.offered.treaties[4] = 1;
    offer.offered.treaties[5] = 1;   // no such kind: not written
    offer.offered.loans.push_back(moneyItem(1500.0f, 3, 12));
    // The negative coordinate checks that the sign survives both the packing and the text.
    offer.offered.hexLists[1] = {packHex(3, -2)};
    // Bit n of the mask goes with hexLists[n], so 0x2 announces list 1.
    offer.offered.hexListMask = 0x2;
    offer.offered.technologies = {5};
    // 129 is more than a signed byte holds; read back through one, it would become -127 and fail
    // the round trip.
    offer.requested.treaties[9] = 129;
    offer.requested.unitDesigns = {2};
    const char* message = "hi";
    // Two letters and the terminating zero. The array form of new matters, since a test below
    // frees the message with delete[].
    offer.message = new char[3];
    std::memcpy(offer.message, message, 3);
}

const char* kWritten =
    "DIPOFFER\n"
    "2, 1, 1, 3, 5, 6, 7, 0, 1\n"
    "ITEMSOFFER\n"
    "4, 1\n-1\n"
    "0, 0, 3, 12, 0, 1500\n-1\n"
    "-1\n"
    "1, 3, -2\n-1\n"
    "5\n-1\n"
    "-1\n"
    "ITEMSREQUEST\n"
    "9, 129\n-1\n"
    "-1\n"
    "-1\n"
    "-1\n"
    "-1\n"
    "2\n-1\n"
    "\"hi\"\n";

} // namespace

TEST(DipOfferText, WritesTheExactText)
{
    OfferWorld f;
    DipOffer offer;
    fillOffer(offer);
    EXPECT_STREQ(offer.writeText(), kWritten);
    // The length is read after writeText has filled it in, and leaves out the terminating zero.
    EXPECT_EQ(offer.textLength, int(std::strlen(kWritten)));
}

TEST(DipOfferText, EmptyHalvesWriteSixEndLinesEach)
{
    OfferWorld f;
    DipOffer offer;
    EXPECT_STREQ(offer.writeText(), "DIPOFFER\n0, 0, 0, 0, 0, 0, 0, 0, 0\nITEMSOFFER\n-1\n-1\n-1\n-1\n-1\n-1\n"
                                    "ITEMSREQUEST\n-1\n-1\n-1\n-1\n-1\n-1\n\"\"\n");
}

TEST(DipOfferText, ReadsBackWhatItWrote)
{
    OfferWorld f;
    DipOffer offer;
    fillOffer(offer);
    // The copy keeps the text independent of the offer's own buffer.
    const std::string text = offer.writeText();
    DipOffer back;
    ASSERT_TRUE(DipOffer::parseText(*f.world, text.c_str(), back, false));
    EXPECT_EQ(back.toRegion, 2);
    EXPECT_EQ(back.fromRegion, 1);
    EXPECT_EQ(back.flags, kDipOfferCounter | kDipOfferAtWar);
    EXPECT_EQ(back.expiryDay, 7u);
    EXPECT_EQ(back.offered.treaties[4], 1);
    EXPECT_EQ(back.offered.treaties[5], 0);
    ASSERT_EQ(back.offered.loans.size(), 1u);
    EXPECT_EQ(back.offered.loans[0]->instalmentsLeft, 12);
    EXPECT_EQ(back.offered.loans[0]->schedule, 3);
    EXPECT_FLOAT_EQ(back.offered.loans[0]->transferAmount, 1500.0f);
    EXPECT_EQ(back.offered.hexListMask, 0x2u);
    EXPECT_EQ(back.offered.hexLists[1], std::vector<uint32_t>{packHex(3, -2)});
    EXPECT_EQ(back.offered.technologies, std::vector<int32_t>{5});
    EXPECT_EQ(back.requested.treaties[9], 129);
    EXPECT_EQ(back.requested.unitDesigns, std::vector<int32_t>{2});
    EXPECT_STREQ(back.message, "hi");
    // Writing the parsed offer again also covers the fields not compared one by one above.
    EXPECT_STREQ(back.writeText(), text.c_str());
}

// The message stands between quotes in the text, so a quote inside it, above all at its end, must
// not be taken for the closing one.
TEST(DipOfferText, MessagesWithQuotesReadBackWhole)
{
    OfferWorld f;
    for (const char* message : {"say \"hi\" now", "\"", "\"\"", "ends with a quote\"", "a \\ backslash"}) {
        DipOffer offer;
        fillOffer(offer);
        delete[] offer.message;
        offer.message = new char[std::strlen(message) + 1];
        std::strcpy(offer.message, message);
        const std::string text = offer.writeText();
        DipOffer back;
        ASSERT_TRUE(DipOffer::parseText(*f.world, text.c_str(), back, false)) << message;
        EXPECT_STREQ(back.message, message);
        EXPECT_EQ(back.writeText(), text) << "the text, and so its hash, is the same after reading";
    }
}

TEST(DipOfferText, AnswerSwapsRegionsAndHalvesAndMarksACounterOffer)
{
    OfferWorld f;
    DipOffer offer;
    fillOffer(offer);
    // With no flags in the text, the counter-offer flag found below can only come from the swap.
    offer.flags = 0;
    const std::string text = offer.writeText();
    DipOffer answer;
    ASSERT_TRUE(DipOffer::parseText(*f.world, text.c_str(), answer, true));
    EXPECT_EQ(answer.toRegion, 1);
    EXPECT_EQ(answer.fromRegion, 2);
    EXPECT_TRUE(answer.flags & kDipOfferCounter);
    EXPECT_EQ(answer.requested.treaties[4], 1);
    EXPECT_EQ(answer.offered.treaties[9], 129);
}

TEST(DipOfferText, TheEmptyTemplateOpensTheWorkingOffer)
{
    OfferWorld f;
    openNewDipOffer(*f.world, 2);
    const DipOffer& offer = workingDipOffer(2);
    EXPECT_EQ(dipOfferCounterpart(), 2);
    EXPECT_EQ(offer.toRegion, 2);
    EXPECT_EQ(offer.fromRegion, 1);
    EXPECT_EQ(offer.status, 3);
    for (const DipOfferHalf* half : {&offer.offered, &offer.requested}) {
        EXPECT_EQ(half->treaties[4], 1);
        int others = 0;
        for (int k = 0; k < 128; ++k)
            others += k != 4 && half->treaties[k] != 0;
        EXPECT_EQ(others, 0);
        EXPECT_TRUE(half->loans.empty() && half->units.empty() && half->technologies.empty() &&
                    half->unitDesigns.empty() && half->hexListMask == 0);
    }
}

// The origin packs to 0, which serves as the end mark: of three hexes only (1, 1) is written, and
// (2, 2) behind the zero is lost.
TEST(DipOfferText, AHexAtTheOriginEndsItsList)
{
    OfferWorld f;
    DipOffer offer;
    offer.offered.hexLists[0] = {packHex(1, 1), 0, packHex(2, 2)};
    offer.offered.hexListMask = 1;
    const std::string text = offer.writeText();
    EXPECT_NE(text.find("0, 1, 1\n-1\n"), std::string::npos);
    EXPECT_EQ(text.find("2, 2"), std::string::npos);
}

TEST(DipOfferText, ALongMessageGrowsTheBufferByItsLengthAndFour)
{
    OfferWorld f;
    DipOffer offer;
    const std::string message(5000, 'm');
    offer.message = new char[message.size() + 1];
    std::memcpy(offer.message, message.c_str(), message.size() + 1);
    offer.writeText();
    // 4096 plus the 5000 letters plus 4 makes 9100 after a single write.
    EXPECT_EQ(offer.textCapacity, 4096 + 5004);
    EXPECT_EQ(offer.textLength, int(std::strlen(offer.textBuffer)));
}

TEST(DipOfferText, MalformedTextsLeaveTheOfferEmpty)
{
    OfferWorld f;
    // A valid header and the opening of the offered half, so that most cases add just their one
    // fault.
    const std::string head = "DIPOFFER\n2, 1, 0, 3, 0, 0, 0, 0, 0\nITEMSOFFER\n";
    const std::string emptyHalf = "-1\n-1\n-1\n-1\n-1\n-1\n";
    std::string many = head;
    // None of the 2000 lines is an end line, so the first section never closes.
    for (int i = 0; i < 2000; ++i)
        many += "5\n";
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"truncated inside a section", head + "4, 1\n-1\n0, 0, 0, 1, 0, 10\n"},
        {"treaty kind out of range", head + "200, 1\n-1\n-1\n-1\n-1\n-1\n-1\nITEMSREQUEST\n" + emptyHalf},
        {"treaty value out of range", head + "4, 999\n-1\n-1\n-1\n-1\n-1\n-1\nITEMSREQUEST\n" + emptyHalf},
        {"hex list out of range", head + "-1\n-1\n-1\n7, 1, 1\n-1\n-1\n-1\nITEMSREQUEST\n" + emptyHalf},
        {"item kind out of range", head + "-1\n5, 0, 0, 1, 0, 10\n-1\n-1\n-1\n-1\n-1\nITEMSREQUEST\n" + emptyHalf},
        {"product out of range", head + "-1\n1, 0, 0, 1, 99, 10\n-1\n-1\n-1\n-1\n-1\nITEMSREQUEST\n" + emptyHalf},
        {"payments out of range", head + "-1\n0, 0, 3, 100000, 0, 10\n-1\n-1\n-1\n-1\n-1\nITEMSREQUEST\n" + emptyHalf},
        {"negative amount", head + "-1\n0, 0, 0, 1, 0, -10\n-1\n-1\n-1\n-1\n-1\nITEMSREQUEST\n" + emptyHalf},
        {"technology out of range", head + "-1\n-1\n-1\n-1\n99\n-1\n-1\nITEMSREQUEST\n" + emptyHalf},
        {"region out of range", "DIPOFFER\n300, 1, 0, 3, 0, 0, 0, 0, 0\nITEMSOFFER\n4, 1\n" + emptyHalf},
        {"too many entries", many},
        {"bad second half", head + "4, 1\n" + emptyHalf + "ITEMSREQUEST\n4, 1\n-1\n-1\n-1\n-1\n"},
    };
    // In the last case the offered half reads well and the requested half stops after four of its
    // six end lines; the offered half must be emptied all the same.
    for (const Case& c : cases) {
        DipOffer offer;
        offer.requested.treaties[9] = 1;   // what was there before goes too
        EXPECT_FALSE(DipOffer::parseText(*f.world, c.text.c_str(), offer, false)) << c.what;
        EXPECT_TRUE(offer.offered.empty() && offer.requested.empty()) << c.what;
    }
    // True therefore does not prove that an offer was read: it is also the answer when there was
    // none to read.
    DipOffer untouched;
    untouched.offered.treaties[4] = 1;
    EXPECT_TRUE(DipOffer::parseText(*f.world, "no offer here", untouched, false));
    EXPECT_EQ(untouched.offered.treaties[4], 1) << "a text without the keyword changes nothing";
}
