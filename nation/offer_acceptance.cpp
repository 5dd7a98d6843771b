// Accepting a diplomatic offer: command 0xb4, carrying out an offer half item by item, the
// valuation that the computer players and the offer screen use, and the e-mail actions.
#include "nation/offer_acceptance.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/calendar.h"
#include "world/commands.h"
#include "world/hex.h"
#include "core/log.h"
#include "world/unit_record.h"
#include "world/world.h"
#include "military/unit_transfer.h"
#include "nation/diplomacy_commands.h"
#include "world/loans.h"
#include "nation/news.h"
#include "nation/offers.h"
#include "nation/region_ops.h"
#include "world/region.h"
#include "nation/research_queue.h"
#include "nation/technology_tree.h"
#include "nation/treaties.h"
#include "nation/treaty_kinds.h"
#include "nation/world_market.h"
#include "world/session_state.h"

namespace {

// Takes a diplomatic offer from the click on its mail to the changes in the world.
// handleDipOfferPopup turns an answer into commands, and an acceptance carries the offer's text.
// executeDipOfferCommand parses that text, matches it to an offer that was sent, and runs
// applyDipOffer on both halves in check mode before it runs either for real, so a failing item
// leaves both regions unchanged. Separately, evaluateDipOffer scores an offer for a region, using
// valueDipOfferItems for the goods on each side; the same valuation sets how much trust a
// completed deal brings.
constexpr uint32_t kUnitOrderReady = 0x1;
constexpr uint32_t kUnitOrderBusy = 0x2;
constexpr int kNewsOfferAtWar = 166;
constexpr int kNewsOfferExpired = 165;
constexpr int kNewsOfferAccepted = 402;
// Goes to a side whose own half failed its check, with the reason code as the second number;
// kNewsOfferDeclined goes to a side whose half passed.
constexpr int kNewsOfferFailed = 403;
constexpr int kNewsOfferDeclined = 404;
constexpr int kNewsHexesHanded = 981;

// Views the raw bytes of knownBy as a region set, so that field must keep the size and bit layout
// of RegionSet.
RegionSet& designRegions(UnitType& type) { return *reinterpret_cast<RegionSet*>(type.knownBy); }
const RegionSet& designRegions(const UnitType& type) { return *reinterpret_cast<const RegionSet*>(type.knownBy); }

bool technologyExists(const World& world, int32_t t)
{
    // Number 0 and slots with level 0 count as no technology at all.
    return t > 0 && size_t(t) < world.technologies.size() && world.technologies[size_t(t)].level != 0;
}

bool knows(const World& world, int region, int32_t technology)
{
    return technologyExists(world, technology) && world.technologies[size_t(technology)].knownBy.has(uint32_t(region));
}

// A design the region can build: both prerequisites known (where they exist) and the
// region in the design's set.
bool canBuild(const World& world, int region, int32_t design)
{
    if (design < 0 || size_t(design) >= world.unitTypes.size())
        return false;
    const UnitType& type = world.unitTypes[size_t(design)];
    // Prerequisite 0 means none. Any other number must be known, and one that names an empty
    // technology slot counts as unknown.
    for (uint16_t p : type.prerequisiteTechs)
        if (p != 0 && !knows(world, region, p))
            return false;
    return designRegions(type).has(uint32_t(region));
}

// A named loan may be cancelled only when it lies between the two parties of the offer.
CLoans* loanBetween(World& world, uint32_t id, int a, int b)
{
    CLoans* loan = world.findLoanById(id);
    // A closed loan is treated as missing. The caller holds loansLock during the lookup and while
    // it uses the result.
    if (!loan || loan->state == kLoanClosed)
        return nullptr;
    // Either party may be the borrower.
    const bool between = (loan->borrower == a && loan->counterparty == b) || (loan->borrower == b && loan->counterparty == a);
    return between ? loan : nullptr;
}

// Gives the day within the schedule's own period on which later payments fall, taken from the day
// the deal is made.
uint16_t paymentDayFor(uint8_t schedule, uint32_t today)
{
    GameDate date{};
    makeDate(date, today);
    switch (schedule) {
    // Gives 1 to 7: day number 10 makes 12 % 7 + 1 = 6.
    case kLoanWeekly: return uint16_t((today + 2) % 7 + 1);
    case kLoanMonthly: return date.day;
    // Held to 365, so a deal made on day 366 of a leap year still has a payment day in ordinary
    // years.
    case kLoanYearly: return uint16_t(std::min(dayOfYear(today), 365));
    default: return 1;
    }
}

// In check mode nothing changes and the first item that cannot be met returns its reason; the
// applying pass runs through the whole list and returns -1.
int applyLoans(World& world, Region& giver, uint32_t commandId, DipOfferHalf& half, Region& receiver, bool checkOnly)
{
    for (CLoans* item : half.loans) {
        const bool goods = item->flags & kLoanGoods;
        const int shortReason = goods ? kOfferProductShort : kOfferMoneyShort;
        // An item with an id asks for an existing loan to be closed and moves no money or goods
        // itself.
        if (item->loanId != 0) {
            plat::Lock hold(world.loansLock);
            CLoans* loan = loanBetween(world, item->loanId, giver.index, receiver.index);
            if (!loan) {
                // A loan that is no longer there fails the check, but is passed over when the half
                // is carried out.
                if (checkOnly)
                    return shortReason;
                continue;
            }
            if (!checkOnly)
                loan->state = kLoanClosed;
            continue;
        }
        // A reference to either the product's stock or the treasury lets money and goods share the
        // code below.
        float& from = goods ? giver.products[item->product].stock : giver.treasury;
        if (checkOnly) {
            // Region 0 may give more than it holds.
            if (giver.index != 0 && from < item->transferAmount)
                return shortReason;
            continue;
        }
        from -= item->transferAmount;
        (goods ? receiver.products[item->product].stock : receiver.treasury) += item->transferAmount;
        // Schedule 0 or a single instalment is settled by the transfer just made; anything else
        // leaves a loan for the later payments.
        if (item->schedule != 0 && item->instalmentsLeft != 1) {
            auto* loan = new CLoans();
            loan->copyFields(*item);
            // The low byte of the counter sits above the command id: counter 0x102 and command
            // 0x35 give 0x020035. This keeps the loans of one command apart, and needs a command
            // id that fits in 16 bits.
            loan->loanId = ((world.offerLoanCounter & 0xFFu) << 16) | commandId;
            world.offerLoanCounter += 1;
            loan->startDay = world.state.currentDay;
            // The giver goes on paying, so it is entered as the borrower.
            loan->borrower = giver.index;
            loan->counterparty = receiver.index;
            loan->paymentDay = paymentDayFor(item->schedule, world.state.currentDay);
            // Each later payment moves the item's amount.
            loan->instalment = item->transferAmount;
            // The first payment has just been made, so 4 instalments leave 3. A count of 0 is kept
            // as it is.
            if (loan->instalmentsLeft > 1)
                loan->instalmentsLeft = int16_t(loan->instalmentsLeft - 1);
            // The lock is taken only once the loan is filled in, so others that hold it cannot
            // meet a half-built entry.
            plat::Lock hold(world.loansLock);
            CLListItem::addtail(world.loans, loan);
        }
    }
    return -1;
}

// The applying pass uses the units without testing them again, so it must follow a check pass that
// returned -1 for the same half.
int applyUnits(World& world, const Region& giver, DipOfferHalf& half, int receiver, bool checkOnly)
{
    for (size_t i = 0; i < half.units.size(); ++i) {
        CUnitList* unit = half.units[i];
        const int count = i < half.unitCounts.size() ? half.unitCounts[i] : 0;
        if (checkOnly) {
            const bool hasType = unit && unit->unitType >= 0 && size_t(unit->unitType) < world.unitTypes.size();
            // A null unit makes hasType false, and that test stands first below, so the unit's
            // fields are not read.
            const uint32_t last = unit ? unit->simOrder.statusBits : 0;
            if (!hasType || (unit->stateFlags & (kUnitRemoved | kUnitPending)) || !(last & kUnitOrderReady) ||
                (last & kUnitOrderBusy) || unit->owner != giver.index)
                return kOfferUnitNotHanded;
            // A unit with this flag is handed over by count, and its rounded buildValue must cover
            // it: 4.6 rounds to 5 and is enough for 5.
            if ((unit->stateFlags & kUnitTypeFlag800) && std::lround(unit->buildValue) < count)
                return kOfferUnitNotHanded;
            continue;
        }
        if (unit->stateFlags & kUnitTypeFlag800)
            withdrawUnitCount(world, *unit, receiver, count);
        else
            transferUnitToRegion(world, *unit, receiver, 1, 0);
    }
    return -1;
}

int applyHexes(World& world, const Region& giver, DipOfferHalf& half, const Region& receiver, bool checkOnly)
{
    bool changed = false;
    for (const auto& list : half.hexLists) {
        for (uint32_t packed : list) {
            Hex* hex = world.hexAt(packedHexX(packed), packedHexY(packed));
            // A hex may already belong to the receiver, which passes the check and moves nothing;
            // one held by a third region fails it.
            if (!hex || (hex->owner != giver.index && hex->owner != receiver.index)) {
                if (checkOnly)
                    return kOfferHexForeign;
                continue;
            }
            if (checkOnly || hex->owner == receiver.index)
                continue;
            unitHexEntry(world, *hex, receiver.index, 0, 15, 0, 1);
            changed = true;
        }
    }
    // Each party gets one news item for the whole transfer, however many hexes moved.
    if (changed) {
        const uint32_t numbers[4] = {giver.index, receiver.index, 0, 0};
        postNewsToRegion(world, giver.index, giver.index, kNewsHexesHanded, nullptr, numbers, 0, false);
        postNewsToRegion(world, receiver.index, receiver.index, kNewsHexesHanded, nullptr, numbers, 0, false);
    }
    return -1;
}

void postMail(World& world, int recipient, int templateId, int subject, uint32_t a = 0, uint32_t b = 0)
{
    // The other region is both the first argument and the sender, so the mail text can name it.
    const uint32_t numbers[4] = {uint32_t(subject), a, b, 0};
    createNewsItem(world, recipient, true, templateId, subject, nullptr, numbers, 0, 0);
}

} // namespace

// Handles one half, with giver and receiver taken from the half's own side of the deal. Returns -1
// on success, or the first reason met in the order below. With checkOnly the world stays as it is;
// without it nothing is refused once both regions exist, so the check pass must come first.
int applyDipOffer(World& world, int giverIndex, uint32_t commandId, DipOfferHalf& half, int receiverIndex, bool checkOnly)
{
    Region* giver = world.region(giverIndex);
    Region* receiver = world.region(receiverIndex);
    if (!giver || !receiver)
        return kOfferHexForeign;

    for (int kind = 1; kind < kTreatyKinds; ++kind) {
        const uint8_t v = half.treaties[kind];
        if (v == 0 || !gRegionalTreatyKinds[kind].present)
            continue;
        // Values 1 to 127 ask for the treaty to be in force, 128 and above for its end.
        const bool want = v < 128;
        if (checkOnly) {
            // A treaty already in the wanted state fails the offer: value 1 with the treaty in
            // force, or 128 without it.
            if (giver->simulated.treaties[kind].has(uint32_t(receiverIndex)) == want)
                return kOfferTreatyAsIs;
        } else {
            changeTreaty(world, *giver, 1, kind, want ? 1 : 0, receiverIndex, 1, 1, 0);
        }
    }
    if (const int r = applyLoans(world, *giver, commandId, half, *receiver, checkOnly); r != -1)
        return r;
    if (const int r = applyUnits(world, *giver, half, receiverIndex, checkOnly); r != -1)
        return r;
    if (const int r = applyHexes(world, *giver, half, *receiver, checkOnly); r != -1)
        return r;

    bool learned = false;
    for (int32_t t : half.technologies) {
        if (!technologyExists(world, t))
            continue;
        if (checkOnly) {
            // Region 0 may hand over technologies it does not know.
            if (giverIndex != 0 && !knows(world, giverIndex, t))
                return kOfferTechnologyUnknown;
        } else if (!knows(world, receiverIndex, t)) {
            // The receiver's own research on this technology is dropped, as it now gets the
            // result.
            removeResearchEntries(world, receiverIndex, 1, t);
            world.technologies[size_t(t)].knownBy.add(uint32_t(receiverIndex));
            learned = true;
        }
    }
    // The effects are worked out once, after the last technology has been added.
    if (learned)
        world.applyTechnologyEffects();

    for (int32_t d : half.unitDesigns) {
        if (d < 0 || size_t(d) >= world.unitTypes.size())
            continue;
        if (checkOnly) {
            if (giverIndex != 0 && !canBuild(world, giverIndex, d))
                return kOfferDesignUnbuildable;
        } else {
            // Entry kind 2 is for designs, as 1 is for technologies above.
            removeResearchEntries(world, receiverIndex, 2, d);
            designRegions(world.unitTypes[size_t(d)]).add(uint32_t(receiverIndex));
        }
    }
    return -1;
}

void executeDipOfferCommand(World& world, Region& a, uint32_t commandId, uint32_t offering, CommandData& data)
{
    // Read as a terminated string; the mail action that issues the command appends the zero byte.
    const char* text = reinterpret_cast<const char*>(data.data());
    DipOffer offer;
    const bool wellFormed = DipOffer::parseText(world, text, offer, false);
    Region* o = offering < uint32_t(kMaxRegions) ? world.region(int(offering)) : nullptr;
    // Nothing is posted when either region is gone.
    if (!a.isLive() || !o || !o->isLive())
        return;
    // Only an offer that the offering region sent to this region, word for word, can be taken up.
    const bool addressed = wellFormed && offer.fromRegion == offering && offer.toRegion == a.index;
    // The sent offer is looked up only when the text parses and names these two regions. The hash
    // of the received text ties the acceptance to the exact wording.
    if (!addressed || !claimSentOffer(world, int(offering), a.index, dipOfferTextHash(text))) {
        // An expired offer's record may have made room for later offers: its acceptance is
        // answered as expired all the same, never dropped without a word.
        if (addressed && world.state.currentDay > offer.expiryDay) {
            const uint32_t numbers[4] = {offering, 0, 0, 0};
            postNewsToRegion(world, a.index, a.index, kNewsOfferExpired, nullptr, numbers, 0, false);
            return;
        }
        debugTrace("DK: offer from region %u to region %u refused: not an offer that was sent\n", offering,
                   unsigned(a.index));
        return;
    }
    const int ai = a.index, oi = int(offering);
    // War stops the deal unless the offer carries the at-war flag or the two regions are also
    // allied.
    if (!(offer.flags & kDipOfferAtWar) && a.simulated.atWar.has(offering) && !a.simulated.allied.has(offering)) {
        const uint32_t numbers[4] = {offering, 0, 0, 0};
        postNewsToRegion(world, ai, ai, kNewsOfferAtWar, nullptr, numbers, 0, false);
        return;
    }
    // Acceptance is still possible on the expiry day itself.
    if (world.state.currentDay > offer.expiryDay) {
        const uint32_t numbers[4] = {offering, 0, 0, 0};
        postNewsToRegion(world, ai, ai, kNewsOfferExpired, nullptr, numbers, 0, false);
        return;
    }
    // The accepting region gives what was requested and the offering region gives what was
    // offered. Both checks run before either half moves, so money arriving from one half cannot
    // cover a shortage in the other, and both reasons are at hand for the mails below.
    const int r1 = applyDipOffer(world, ai, commandId, offer.requested, oi, true);
    const int r2 = applyDipOffer(world, oi, commandId, offer.offered, ai, true);
    if (r1 == -1 && r2 == -1) {
        applyDipOffer(world, ai, commandId, offer.requested, oi, false);
        applyDipOffer(world, oi, commandId, offer.offered, ai, false);
        postMail(world, ai, kNewsOfferAccepted, oi);
        postMail(world, oi, kNewsOfferAccepted, ai);
        float t = 0.0f;
        for (int kind = 1; kind < kTreatyKinds; ++kind) {
            const uint8_t v = offer.offered.treaties[kind];
            if (v == 0)
                continue;
            // The small addition lets a treaty of weight 0 still count. Treaties being ended are
            // subtracted.
            const float w = gRegionalTreatyKinds[kind].weight + 0.01f;
            t += v < 128 ? w : -w;
        }
        int reason = 0;
        float money = 0.0f;
        // Values what the accepting region received. The reason and money results are not used
        // here.
        const float v = valueDipOfferItems(world, ai, oi, offer.offered, true, false, reason, money);
        // g is 1/1500 of the accepting region's GDP: 1,500,000 gives 1000. It measures the deal
        // against the size of that economy, and a treaty weight of 1 adds about twice g.
        const float g = a.gdp * 0.00066666666f;
        const float total = v + 2.0f * t * g;
        if (g > 0.0f && total > g) {
            // A total of 4 g gives 2 * 0.015 = 0.03. The root is capped at 8, so a deal adds at
            // most 0.12, reached at 64 g.
            const float s = std::min(std::sqrt(total / g), 8.0f) * 0.015f;
            o->trust[ai] += s;
            a.trust[oi] += s;
            // With s = 0.03 grievance falls to 98.5% of its value; at the cap it falls to 94%, so
            // it shrinks without changing sign.
            o->grievance[ai] *= 1.0f - 0.5f * s;
            a.grievance[oi] *= 1.0f - 0.5f * s;
        }
        sessionState().requestRefresh();
        return;
    }
    // Each side gets one mail. If both halves failed, both regions get their own reason.
    if (r1 != -1)
        postMail(world, ai, kNewsOfferFailed, oi, uint32_t(r1));
    else
        postMail(world, ai, kNewsOfferDeclined, oi);
    if (r2 != -1)
        postMail(world, oi, kNewsOfferFailed, ai, uint32_t(r2));
    else
        postMail(world, oi, kNewsOfferDeclined, ai);
}

// Gives the money worth of a half to one region, either as receiver (incoming) or as giver. reason
// is written only when there is an objection, and a later one replaces an earlier one; money is
// added to, for outgoing money alone. The caller must therefore set both to 0 first.
float valueDipOfferItems(World& world, int regionIndex, int partner, const DipOfferHalf& half, bool incoming,
                         bool paymentMode, int& reason, float& money)
{
    static constexpr float kPaymentsBySchedule[5] = {1.0f, 30.0f, 8.0f, 6.0f, 2.0f};
    Region* region = world.region(regionIndex);
    if (!region)
        return 0.0f;
    const WorldMarket* market = worldMarketOf(world);
    const bool atWar = region->simulated.atWar.has(uint32_t(partner));
    float value = 0.0f;
    for (const CLoans* item : half.loans) {
        const CLoans* valued = item;
        if (item->loanId != 0) {
            plat::Lock hold(world.loansLock);
            // A cancellation is valued by the loan itself while it is open, otherwise by the
            // offer's own item.
            if (const CLoans* loan = world.findLoanById(item->loanId); loan && loan->state != kLoanClosed)
                valued = loan;
        }
        // Schedules beyond the table use its last entry.
        const float perSchedule = kPaymentsBySchedule[std::min<int>(valued->schedule, 4)];
        const int payments = valued->instalmentsLeft;
        float factor;
        // The same payments weigh more when given than when received. For schedule 2 (8 per
        // schedule) with 3 payments, giving counts 3, while receiving counts the root of 3, about
        // 1.73. With no fixed number of payments, giving counts 64 and receiving the root of 8, or
        // 8 in payment mode.
        if (!incoming) {
            factor = payments == 0 ? perSchedule * perSchedule : float(payments);
        } else {
            factor = paymentMode ? perSchedule * perSchedule : perSchedule;
            if (payments != 0 && factor > float(payments))
                factor = float(payments);
            factor = std::sqrt(factor);
        }
        const float amount = valued == item ? item->transferAmount : valued->principal;
        if (!(valued->flags & kLoanGoods)) {
            if (!incoming)
                money += amount * factor;
            value += amount * factor;
            continue;
        }
        const int p = valued->product < kProductCount ? valued->product : 0;
        float price = region->products[p].domesticPrice;
        // Goods given away are priced at the higher of the home and world price; goods received at
        // the home price.
        if (!incoming && market)
            price = std::max(price, market->products[p].worldPrice);
        value += amount * factor * price;
        // The objection comes when the stock left would be under 1/52 of total demand: for a
        // demand of 5200, under 100.
        if (!incoming && region->products[p].stock - amount * factor < region->products[p].totalDemand * 0.01923077f)
            reason = kOfferStockTooLow;
    }
    for (size_t i = 0; i < half.units.size(); ++i) {
        // In war a unit entry raises the objection in either direction, whereas technologies and
        // designs do so only when given away.
        if (atWar)
            reason = kOfferTechnologyUnknown;
        if (const CUnitList* unit = half.units[i])
            value += unit->cost;
    }
    // Territory has no value here; a filled hex list is an objection whichever side gives it, and
    // makes evaluateDipOffer refuse.
    for (const auto& list : half.hexLists)
        if (!list.empty())
            reason = kOfferDesignUnbuildable;
    for (int32_t t : half.technologies) {
        if (atWar && !incoming)
            reason = kOfferTechnologyUnknown;
        if (technologyExists(world, t))
            value += world.technologies[size_t(t)].cost;
    }
    if (atWar && !incoming && !half.unitDesigns.empty())
        reason = kOfferTechnologyUnknown;
    return value;
}

// Scores an offer from the view of the region that received it. The result is -2 for a refusal,
// otherwise -1 to 1, and dipOfferScoreText takes a score above 0 as favourable. The verdict is
// filled in along the way, and a reason in it does not by itself mean refusal. It works in stages:
// treaties, the relationship, the worth of both halves, then the money asked for.
float evaluateDipOffer(World& world, int regionIndex, const DipOffer& offer, DipOfferVerdict& verdict)
{
    Region* e = world.region(regionIndex);
    const int pi = offer.fromRegion;
    Region* p = world.region(pi);
    if (!e || !p)
        return -2.0f;
    const uint8_t diff3 = world.setup.head.difficulty[2];
    bool refused = false;
    float all = 0.0f, both = 0.0f;
    bool kind3or4 = false;
    for (int k = 1; k < kTreatyKinds && !refused; ++k) {
        const uint8_t asked = offer.requested.treaties[k], offered = offer.offered.treaties[k];
        if (asked != 0 || offered != 0)
            verdict.treatiesInvolved = true;
        if ((k == 3 || k == 4) && (asked != 0 || offered != 0))
            kind3or4 = true;
        // A treaty is refused when it is asked for but not offered in the same form, unless it is
        // already in force: asked 1 and offered 0 fails, asked 1 and offered 1 passes.
        if (asked != 0 && asked != offered && !e->simulated.treaties[k].has(uint32_t(pi))) {
            verdict.reason = 1;
            refused = true;
        } else if (offered >= 128) {
            verdict.reason = 2;
            // Kind 4 must be asked for as well as offered.
            refused = true;
        } else if (k == 4 && offered != 0 && asked == 0) {
            verdict.reason = 1;
            refused = true;
        }
        // all sums the offered treaties, both only those that bind the two sides.
        if (offered != 0) {
            all += gRegionalTreatyKinds[k].weight;
            if (asked != 0)
                both += gRegionalTreatyKinds[k].weight;
        }
    }
    verdict.bothWeight = both;
    const float trust = e->trust[pi];
    bool atWar = e->simulated.atWar.has(uint32_t(pi));
    // Stays 0 for an offer without treaties, which is then judged by its goods and money alone.
    float bias = 0.0f;
    if (!refused && verdict.treatiesInvolved) {
        // With trust 0.75, difficulty 2 and both weights 1, the first two terms are 0.4 and 1.5.
        // Integrity, rating and regard add to that, and grievance counts double against it.
        float s = (trust - 0.65f) * both * 4.0f + (trust + 0.5f - 0.25f * float(diff3)) * all * 2.0f + e->regard[pi] +
                  p->treatyintegrity + p->worldintegrity + p->diplomaticRating - 2.0f * e->grievance[pi];
        if (!atWar) {
            // A weak relationship is noted but the offer is still scored; the low s pulls the bias
            // down.
            if (s < 1.0f)
                verdict.reason = 4;
        } else if (!kind3or4) {
            // In war, an offer that touches neither kind 3 nor kind 4 is refused outright.
            verdict.reason = 3;
            refused = true;
        } else {
            const float weights[2] = {3.0f, 2.0f};
            for (int c = 0; c < 2; ++c) {
                const float own = e->armyCounters[c], theirs = p->armyCounters[c];
                // Being the weaker side makes the region more willing: 50 against 100 adds 1.5 for
                // the first counter and 1 for the second. Being stronger takes nothing away.
                if (own < theirs)
                    s += weights[c] * (1.0f - own / theirs);
            }
            // Low approval also pushes towards a deal: 0.3 and 0.5 add 2 * (0.2 + 0.25) = 0.9.
            // Each difficulty step above 2 takes off 0.4.
            s += 2.0f * ((0.5f - e->civapproval) + (0.75f - e->milapproval)) - 0.4f * (float(diff3) - 2.0f);
            if (world.setup.head.aistance == 0)
                s += 2.0f;
            else if (world.setup.head.aistance == 3)
                s -= 2.0f;
            if (s < 0.0f)
                verdict.reason = 6;
            // Between -5 and 0 the reason is set but the scoring goes on.
            if (s < -5.0f)
                refused = true;
            // Cancels the 2.5 taken off in the bias below, so that threshold applies only outside
            // war.
            s += 2.5f;
            atWar = false;
        }
        // Outside war s = 3 gives 0.25 and s = 1 gives -0.75. Only the upper side is capped here.
        bias = std::min((s - 2.5f) * 0.5f, 0.5f);
    }
    if (refused)
        return -2.0f;

    const bool paymentMode = offer.offered.treaties[1] != 0 || e->simulated.allied.has(uint32_t(pi));
    int reason = 0;
    float unusedMoney = 0.0f;
    // Trust tilts the scales: at 0.5, what comes in counts 4.5 times and what goes out 3.5 times.
    const float in = valueDipOfferItems(world, regionIndex, pi, offer.offered, true, paymentMode, reason, unusedMoney) *
                     (trust + 4.0f);
    if (reason != 0) {
        verdict.reason = reason;
        return -2.0f;
    }
    float money = 0.0f;
    const float out = valueDipOfferItems(world, regionIndex, pi, offer.requested, false, paymentMode, reason, money) *
                      std::max(1.0f, 4.0f - trust);
    verdict.moneyAsked = money;
    if (reason != 0) {
        verdict.reason = reason;
        return -2.0f;
    }
    // Lifts a negative value so that the sums below do not go under zero; 0 when both are
    // positive.
    const float c = (in > 0.0f && out > 0.0f) ? 0.0f : std::max(-in, -out);
    float score = bias;
    if (in > out) {
        // The large constant keeps small gains small: 1,000,000,000 in and nothing out adds 0.5,
        // while ordinary amounts add next to nothing.
        score = bias + (c + in) / (c + in + out + 1000000000.0f);
    } else if (in < out) {
        const float sum = c + in + out;
        // Values that cancel out leave no preference.
        score = sum != 0.0f ? bias + 0.5f - (c + out) / sum : bias;
    }
    if (money <= 0.0f) {
        // A quarter of the shortfall, with the outgoing side raised when the score is negative: at
        // -0.25, 300 out and 100 in give (375 - 100) * 0.25 = 68.75.
        verdict.compensation = std::max(0.0f, std::max(1.0f, 1.0f - score) * out - in) * 0.25f;
    } else if (money > e->treasury) {
        // Asking for more than the treasury holds overrides the score; smaller shares of it only
        // lower the score.
        score = -1.0f;
    } else if (money > 0.25f * e->treasury) {
        score -= 1.0f;
    } else if (money > 0.1f * e->treasury) {
        score -= 0.5f;
    }
    if (pi == 0)
        score += 0.4f;
    // The clamp keeps -2 free to mean refusal.
    return std::clamp(score, -1.0f, 1.0f);
}

int dipOfferScoreText(World& world, int region, int other, DipOffer& offer)
{
    // The caller's offer is changed: its two parties are set before it is scored. The result is 2
    // or 0, with no middle value.
    offer.toRegion = uint8_t(region);
    offer.fromRegion = uint8_t(other);
    DipOfferVerdict verdict;
    return evaluateDipOffer(world, region, offer, verdict) > 0.0f ? 2 : 0;
}

// Rates a region 0 to 2 on one measure; a missing region gives 0 and an unknown kind the middle
// value.
int dipOfferScreenValue(World& world, int regionIndex, int kind)
{
    const Region* r = world.region(regionIndex);
    if (!r)
        return 0;
    // A value equal to either threshold gives 1.
    auto level = [](float v, float high, float low) { return v > high ? 2 : (v >= low ? 1 : 0); };
    switch (kind) {
    case 0: {
        float total = 0.0f;
        for (int i = 0; i <= int(world.state.highestRegionIndex) && i < kMaxRegions; ++i)
            if (const Region* o = world.region(i); o && o->isLive())
                total += o->armyCounters[0];
        const float own = r->armyCounters[0];
        // Measured against the total of the live regions, its own share included: 70 of 100 gives
        // 2, 30 gives 1 and 20 gives 0.
        return own > total * (2.0f / 3.0f) ? 2 : (own >= total * 0.25f ? 1 : 0);
    }
    case 1: {
        const WorldMarket* market = worldMarketOf(world);
        const float reference = market ? market->gdpcReference : 0.0f;
        // Without a market or a reference the ratio is taken as 1, which falls in the middle
        // level.
        return level(reference != 0.0f ? r->gdpc / reference : 1.0f, 1.2f, 0.5f);
    }
    case 2:
        return level(2.0f * r->worldintegrity + r->treatyintegrity + r->diplomaticRating + r->furtherRating, 3.0f, 1.0f);
    case 3: return level(r->civapproval, 0.45f, 0.2f);
    default: return 1;
    }
}

namespace {

void issueLocal(World& world, uint32_t type, uint32_t a0, uint32_t a1, uint32_t a2 = 0, CommandData data = {})
{
    GameCommand command{};
    initCommandHeader(world, command, type);
    command.a0 = a0;
    command.a1 = a1;
    command.a2 = a2;
    issueCommand(world, command, true, std::move(data));
}

// Matches the format kind for which composeText appends the offer report.
constexpr int kCategoryOffer = 20;

float worldPrice(World& world, uint32_t product)
{
    // Region 0's domestic prices serve as the world prices; an unknown product costs 0.
    const Region* market = world.region(0);
    return market != nullptr && product < uint32_t(kProductCount) ? market->products[product].domesticPrice : 0.0f;
}

// What accepting a mail that is not an offer does, by the template's accept action code.
void acceptMailAction(World& world, const CNewsList& item, uint32_t code)
{
    const uint32_t first = item.args[0];
    const uint32_t second = item.args[1];
    switch (code) {
    case 0x2B:
        issueLocal(world, 0x39, first, floatWord(1.0f));
        // Prices travel as the bits of a float: a world price of 200 is sent as 190.
        issueLocal(world, 0x42, first, floatWord(0.95f * worldPrice(world, first)));
        break;
    case 0x2C:
        issueLocal(world, 0x37, first, floatWord(1.0f));
        issueLocal(world, 0x40, first, 1);
        break;
    case 0x2F:
    case 0x30: issueLocal(world, 0x19, first, 0); break;
    case 0x3E: issueLocal(world, 0x3B, first, floatWord(worldPrice(world, first))); break;
    case 0x40: issueLocal(world, 0x80, first, 0); break;
    case 0x49: issueLocal(world, 0x8B, 0, 0); break;
    case 0x5B: queueResearchWithPrerequisites(world, int(world.state.localRegion), int(first), kResearchDesign); break;
    case 0x62: queueResearchWithPrerequisites(world, int(world.state.localRegion), int(first), kResearchTechnology); break;
    // The only action here that takes its target from the second argument.
    case 0x61: issueLocal(world, 0x9E, second, 1); break;
    case 0x66: issueLocal(world, 0x114, first, 0); break;
    // An unknown code does nothing, though the caller has already marked the mail as answered.
    default: break;
    }
}

} // namespace

// Returns true when the action was an answer and was taken up now; reopening the offer (0xE) or
// changing the template (2, 0x1E) returns false and can be repeated.
bool handleDipOfferPopup(World& world, CNewsList& item, int action)
{
    const NewsTemplate* tmpl = newsTemplate(item.templateId);
    const bool offerMail = tmpl && tmpl->formatKind == kCategoryOffer;
    const uint32_t subject = item.sender;
    // An answer goes out once: a second click (or a second copy of the popup) finds the
    // item answered and does nothing.
    const bool answers = action == 0xC || action == 0xD || action == 8 || action == 0x23 || action == 0x24 ||
                         action == 1 || action == 0x12 || action == 0x1D;
    if (answers && (item.flags & kNewsItemAnswered))
        return false;
    // Set before the work is done, so the item counts as answered even if the action below finds
    // nothing to send.
    if (answers)
        item.flags |= kNewsItemAnswered;
    switch (action) {
    case 0xC:
        if (offerMail && item.extra) {
            const std::string& text = *item.extra;
            CommandData copy(text.begin(), text.end());
            // executeDipOfferCommand reads the data as a string, and the iterators above do not
            // copy the terminator.
            copy.push_back(0);
            issueLocal(world, 0xB4, subject, 0, 0, std::move(copy));
        }
        break;
    case 0xD: {
        const uint32_t none[4] = {};
        createNewsItem(world, int(subject), false, 401, int(world.state.localRegion),
                       item.extra ? item.extra->c_str() : nullptr, none, 0, 0);
        break;
    }
    case 0xE:
        if (offerMail && item.extra)
            openDipOfferPopup(world, int(subject), item.extra->c_str(), true);
        break;
    case 8: issueLocal(world, 0xB6, subject, 1, 0); break;
    case 0x23: issueLocal(world, 0xB6, subject, item.args[1], 1); break;
    case 0x24:
        issueLocal(world, 0xB7, subject, 1, 0);
        issueLocal(world, 0xBB, subject, 0);
        break;
    case 1:
    case 0x12:
    case 0x1D:
        if (tmpl && !offerMail)
            acceptMailAction(world, item, tmpl->value10);
        break;
    case 2:
    case 0x1E:
        // The flag goes on the template, so it affects later items of the same kind and not just
        // this one.
        if (NewsTemplate* kind = newsTemplate(item.templateId))
            kind->flags |= kNewsTemplateUnfiled;
        break;
    default: break;
    }
    return answers;
}
