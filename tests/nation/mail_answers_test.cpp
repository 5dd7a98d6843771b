// Answering a mail item: which commands each kind of item and answer issues (a table), and
// that an answer goes out once however often it is clicked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nation/news.h"
#include "nation/offer_acceptance.h"
#include "nation/offers.h"
#include "nation/treaty_kinds.h"
#include "tests/command_fixture.h"
#include "tests/nation/research_fixture.h"
#include "world/loans.h"

namespace {

constexpr int kOfferTemplate = 1400;   // an offer mail (text format 20)
constexpr int kPlainTemplate = 1401;   // a mail whose acceptance names an action

struct MailWorld : CommandWorld {
    MailWorld()
    {
        world->state.highestRegionIndex = 3;
        gRegionalTreatyKinds[4].present = 1;
        obtainNewsTemplate(kOfferTemplate)->formatKind = 20;
        obtainNewsTemplate(kPlainTemplate)->formatKind = 0;
    }
    ~MailWorld()
    {
        releaseTreatyKinds();
        clearNewsTemplates();
        clearCommandQueue(*world);
    }
    std::vector<uint32_t> types() const
    {
        std::vector<uint32_t> out;
        for (CLListItem* it = world->commandQueue.first; it != nullptr; it = it->next)
            out.push_back(static_cast<CCmdQueList*>(it)->command.type);
        return out;
    }
};

std::unique_ptr<CNewsList> mailFrom(int sender, int templateId)
{
    auto item = std::make_unique<CNewsList>();
    item->templateId = templateId;
    item->sender = uint8_t(sender);
    item->flags = kNewsItemEmail;
    item->args[0] = 3;   // first number: a product
    item->args[1] = 7;
    DipOffer offer;
    offer.fromRegion = uint8_t(sender);
    offer.toRegion = 1;
    offer.offered.treaties[4] = 1;
    item->extra = std::string(offer.writeText());
    return item;
}

} // namespace

TEST(MailAnswers, EachKindOfItemAndAnswerIssuesItsCommands)
{
    const struct {
        int templateId;
        uint16_t acceptAction;   // the template's accept action code
        int answer;
        std::vector<uint32_t> commands;
        bool answered;
    } cases[] = {
        {kOfferTemplate, 0, 0xC, {0xB4}, true},              // accept an offer: its text goes to the simulation
        {kPlainTemplate, 0, 0xC, {}, true},                  // "accept" on a mail that is no offer: nothing to carry out
        {kOfferTemplate, 0, 0xD, {}, true},                  // refuse: a reply mail, no command
        {kOfferTemplate, 0, 8, {0xB6}, true},                // end the alliance
        {kOfferTemplate, 0, 0x23, {0xB6}, true},             // end one treaty
        {kOfferTemplate, 0, 0x24, {0xB7, 0xBB}, true},       // break with the region
        {kPlainTemplate, 0x2B, 1, {0x39, 0x42}, true},
        {kPlainTemplate, 0x2C, 0x12, {0x37, 0x40}, true},
        {kPlainTemplate, 0x2F, 0x1D, {0x19}, true},
        {kPlainTemplate, 0x3E, 1, {0x3B}, true},
        {kPlainTemplate, 0x40, 1, {0x80}, true},
        {kPlainTemplate, 0x49, 1, {0x8B}, true},
        {kPlainTemplate, 0x61, 1, {0x9E}, true},
        {kPlainTemplate, 0x66, 1, {0x114}, true},
        {kPlainTemplate, 0x46, 1, {}, true},                 // the units of its hex are taken in hand on the screen
        {kOfferTemplate, 0x2B, 1, {}, true},                 // an offer is accepted by its own answer only
        {kPlainTemplate, 0, 2, {}, false},                   // dismiss the kind: no answer goes out
    };
    for (const auto& c : cases) {
        MailWorld f;
        newsTemplate(c.templateId)->value10 = c.acceptAction;
        auto item = mailFrom(2, c.templateId);
        EXPECT_EQ(handleDipOfferPopup(*f.world, *item, c.answer), c.answered) << c.answer;
        EXPECT_EQ(f.types(), c.commands) << "template " << c.templateId << " answer " << c.answer;
        // The second click finds the item answered and does nothing more.
        clearCommandQueue(*f.world);
        EXPECT_FALSE(handleDipOfferPopup(*f.world, *item, c.answer) && c.answered);
        if (c.answered)
            EXPECT_TRUE(f.types().empty()) << "answered twice: " << c.answer;
    }
}

// A mail proposing research queues the design or technology with what it still needs, each
// prerequisite first; a technology id outside the table queues nothing.
TEST(MailAnswers, ResearchAnswersQueueTheItemAfterItsPrerequisites)
{
    using P = std::pair<uint32_t, uint32_t>;
    const struct {
        uint16_t acceptAction;
        uint32_t item;
        std::vector<P> projects;   // (kind, item) of each 0x180, in issue order
    } cases[] = {
        {0x5B, 101, {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 101}}},
        {0x62, 3, {{1, 1}, {1, 2}, {1, 3}}},
        {0x62, 9000, {}},
    };
    for (const auto& c : cases) {
        ResearchWorld f;
        f.world->state.localRegion = 2;
        obtainNewsTemplate(kPlainTemplate)->value10 = c.acceptAction;
        auto item = mailFrom(3, kPlainTemplate);
        item->args[0] = c.item;
        EXPECT_TRUE(handleDipOfferPopup(*f.world, *item, 1));
        std::vector<P> projects;
        for (const GameCommand& q : f.queued()) {
            EXPECT_EQ(q.region, 2u);
            projects.emplace_back(q.a0, q.a1);
        }
        EXPECT_EQ(projects, c.projects) << std::hex << c.acceptAction << std::dec << " item " << c.item;
        clearNewsTemplates();
    }
}
