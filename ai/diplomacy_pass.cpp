// The computer player's diplomacy pass: its mail is read once a day; offers are accepted,
// countered with a loan demand or refused, treaty mail is answered with the treaty
// commands, and everything else is thrown away.
#include "ai/diplomacy_pass.h"

#include <memory>
#include <string>
#include <vector>

#include "ai/ai_commands.h"
#include "ai/ai_passes.h"
#include "ai/ai_state.h"
#include "nation/news.h"
#include "nation/offer_acceptance.h"
#include "nation/offers.h"
#include "platform/threads.h"
#include "world/loans.h"
#include "world/region.h"
#include "world/world.h"

namespace {

constexpr uint8_t kOfferMailK1 = 20;
constexpr uint8_t kOfferMailK2 = 12;
constexpr uint8_t kTreatyProposalK3 = 35;
constexpr uint8_t kTreatyLoansK2 = 36;
constexpr int kRefusalTemplate = 401;
constexpr float kLeastCounterLoan = 100000000.0f;

// What the walk decided for one mail item; carried out after the news lock is released.
struct MailAction {
    enum Kind { Accept, Counter, Refuse, TreatyProposal, TreatyLoans } kind = Refuse;
    int sender = 0;
    std::string text;            // the offer as received
    float value = 0;
    DipOfferVerdict verdict;
    uint32_t args[4] = {};
    uint16_t templateValue = 0;
};

bool shownOnScreen(const CNewsList* item)
{
    return item == gNewsScreen.selected || item == gNewsScreen.composing || item == gNewsScreen.shown[0] ||
           item == gNewsScreen.shown[1];
}

void discard(CLListHead& list, CNewsList* item)
{
    CLListItem::remove(list, item);
    if (!shownOnScreen(item))
        delete item;
}

// The reason template sent after a refusal, 0 for none.
int reasonTemplate(const World& world, const Region& region, int s, int reason)
{
    switch (reason) {
    case 2: return 496;
    case 3: return 493;
    case 6: return 495;
    case 8: return 497;
    case 4: {
        if (region.regard[s] + region.trust[s] - region.grievance[s] < -2.0f)
            return 494;
        if (region.regard[s] < 0.0f)
            return 490;
        const Region* sender = world.region(s);
        if (sender && sender->treatyintegrity + sender->integrityrating < 1.0f)
            return 491;
        return 492;
    }
    default: return 0;
    }
}

void counterOffer(World& world, Region& region, const MailAction& a)
{
    const Region* sender = world.region(a.sender);
    if (!sender)
        return;
    float money = a.verdict.moneyAsked;
    if (a.verdict.treatiesInvolved)
        money += (a.verdict.bothWeight + 0.01f) * sender->gdp * 0.002f * (0.5f - a.value);
    money = std::max(money, kLeastCounterLoan);
    DipOffer reply;
    if (!DipOffer::parseText(world, a.text.c_str(), reply, true))
        return;
    delete[] reply.message;
    reply.message = nullptr;
    reply.status = 3;
    reply.expiryDay = world.state.currentDay + 7;
    reply.sentDay = world.state.currentDay;
    reply.sentMinute = world.state.minuteCounter;
    reply.flags |= kDipOfferCounter;
    if (sender->immediate.atWar.has(region.index) && !sender->immediate.allied.has(region.index))
        reply.flags |= kDipOfferAtWar;
    else
        reply.flags &= ~kDipOfferAtWar;
    auto* loan = new CLoans();
    loan->counterparty = uint8_t(a.sender);
    loan->borrower = region.index;
    loan->transferAmount = money;
    loan->instalmentsLeft = 1;
    reply.requested.loans.push_back(loan);
    const std::string text = reply.writeText();
    postAiOffer(world, region.index, a.sender, kAiCounterOfferTemplate, text.c_str(), reply.expiryDay);
}

void refuse(World& world, Region& region, const MailAction& a)
{
    // The refusal comes from the region that refuses.
    const uint32_t args[4] = {region.index, 0, 0, 0};
    createNewsItem(world, a.sender, false, kRefusalTemplate, region.index, a.text.c_str(), args, 0, 0);
    if (const int t = reasonTemplate(world, region, a.sender, a.verdict.reason)) {
        const uint32_t none[4] = {};
        createNewsItem(world, a.sender, false, t, region.index, nullptr, none, 0, 0);
    }
}

} // namespace

// Category bytes of a news template (column 22) and its value (column 13), as this pass
// reads them.
uint8_t aiMailCategory(const NewsTemplate& t, int k) { return k >= 0 && k < 3 ? t.bytes22[k] : 0; }

void planAiDiplomacy(World& world, Region& region)
{
    AiRegionState& state = aiRegionState(region.index);
    std::vector<MailAction> actions;
    // The offers are valued with the news lock released (the valuation takes the loans lock);
    // the other mail is settled during the walk.
    struct OfferMail {
        CNewsList* item;
        int sender;
        std::string text;
        uint32_t sent;
        bool done;   // answered or thrown away: the item goes
    };
    std::vector<OfferMail> offers;
    {
        plat::Lock newsLock(world.newsLock);
        CLListHead& inbox = world.newsLists[region.index];
        // The next link is read before an item is looked at, so a kept item is passed only once.
        for (CLListItem* it = inbox.first; it;) {
            auto* item = static_cast<CNewsList*>(it);
            it = it->next;
            const NewsTemplate* t = newsTemplate(item->templateId);
            if (!t || !(item->flags & kNewsItemEmail)) {
                discard(inbox, item);
                continue;
            }
            const int s = item->sender;
            if (aiMailCategory(*t, 0) == kOfferMailK1 && aiMailCategory(*t, 1) == kOfferMailK2) {
                if (state.acceptedSenders.has(unsigned(s)))
                    continue;   // read again on a later day
                offers.push_back({item, s, item->extra ? *item->extra : std::string(), item->timeStamp, false});
            } else if (aiMailCategory(*t, 2) == kTreatyProposalK3) {
                MailAction a;
                a.kind = MailAction::TreatyProposal;
                std::copy(std::begin(item->args), std::end(item->args), a.args);
                actions.push_back(std::move(a));
                discard(inbox, item);
            } else if (aiMailCategory(*t, 1) == kTreatyLoansK2) {
                MailAction a;
                a.kind = MailAction::TreatyLoans;
                std::copy(std::begin(item->args), std::end(item->args), a.args);
                a.templateValue = t->value13;
                actions.push_back(std::move(a));
                discard(inbox, item);
            } else {
                discard(inbox, item);
            }
        }
    }

    for (OfferMail& mail : offers) {
        const int s = mail.sender;
        if (state.acceptedSenders.has(unsigned(s)))
            continue;   // a second offer of a sender accepted today waits
        DipOffer offer;
        const bool parsed = !mail.text.empty() && DipOffer::parseText(world, mail.text.c_str(), offer, false);
        // Only an offer the sender really sent to this region is answered. Its register entry
        // arrives as a command, so a fresh offer may not be registered yet.
        const bool genuine = parsed && offer.fromRegion == s && offer.toRegion == region.index &&
                             isSentOffer(world, s, region.index, dipOfferTextHash(mail.text.c_str()));
        if (!genuine) {
            mail.done = !(parsed && mail.sent + world.state.commandLead >= world.state.minuteCounter);
            continue;
        }
        MailAction a;
        a.sender = s;
        a.text = mail.text;
        a.value = evaluateDipOffer(world, region.index, offer, a.verdict);
        if (const Region* sr = world.region(s); sr && sr->status == kRegionComputer)
            a.value += 0.15f;
        if (a.value > 0.0f) {
            a.kind = MailAction::Accept;
            state.acceptedSenders.add(unsigned(s));
        } else if (a.verdict.reason == 0 && !(offer.flags & kDipOfferCounter) && !(a.verdict.compensation > 0.0f)) {
            a.kind = MailAction::Counter;
        }
        actions.push_back(std::move(a));
        mail.done = true;
    }
    if (!offers.empty()) {
        plat::Lock newsLock(world.newsLock);
        CLListHead& inbox = world.newsLists[region.index];
        for (const OfferMail& mail : offers) {
            if (!mail.done)
                continue;
            for (CLListItem* it = inbox.first; it; it = it->next)
                if (it == mail.item) {
                    discard(inbox, mail.item);
                    break;
                }
        }
    }

    // Commands and mail go out with the news lock released: the issue takes the command-queue
    // lock, which comes before the news lock.
    for (const MailAction& a : actions) {
        switch (a.kind) {
        case MailAction::Accept: {
            CommandData data(a.text.begin(), a.text.end());
            data.push_back(0);
            issueAiCommand(world, aiCommand(world, region.index, 0xB4, uint32_t(a.sender)), std::move(data));
            break;
        }
        case MailAction::Counter: counterOffer(world, region, a); break;
        case MailAction::Refuse: refuse(world, region, a); break;
        case MailAction::TreatyProposal:
            issueAiCommand(world, aiCommand(world, region.index, 0xB6, a.args[0], a.args[1], 1));
            break;
        case MailAction::TreatyLoans:
            issueAiCommand(world, aiCommand(world, region.index, 0xB7, a.args[0], 1, a.templateValue));
            issueAiCommand(world, aiCommand(world, region.index, 0xBB, a.args[0], 1, 0));
            break;
        }
    }
}
