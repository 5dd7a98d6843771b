// The world community's daily look at every region: standing on the world market, the
// world's favour, aid to members in good standing, and the random events of the day. Also
// the offers the simulation makes of its own accord.
#include "nation/world_events.h"

#include <algorithm>
#include <string>

#include "world/unit_record.h"
#include "world/world.h"
#include "military/unit_types.h"
#include "nation/technology_tree.h"
#include "nation/diplomacy_commands.h"
#include "world/loans.h"
#include "nation/news.h"
#include "nation/offers.h"
#include "world/region.h"
#include "nation/world_market.h"
#include "platform/floatmode.h"
#include "world/run_tally.h"

namespace {

// Walks the live regions once per pass and lets the world community's region, entity, judge, help
// and surprise each of them. Every region gets one chance number computed from game state, and the
// offers and events take their draws from its remainders, so machines with the same state make the
// same choices. Standing is judged first because it can end a membership that aid then requires.
// Aid is packed into a GeneratedOffer, which sendGeneratedOffer writes as text, registers by its
// hash and mails.
constexpr int kGiftTemplate = 219;
constexpr int kSaleTemplate = 189;

// Whole part, cut toward zero; out of range or not a number gives the hardware's 0x80000000.
uint32_t cut(float v) { return uint32_t(plat::floatToInt(v)); }

void post(World& world, const Region& r, int templateId, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0)
{
    const uint32_t numbers[4] = {a, b, c, 0};
    postNewsToRegion(world, r.index, r.index, templateId, nullptr, numbers, 0, false);
}

void broadcastAbout(World& world, const Region& r, int templateId, uint32_t number = 0)
{
    const uint32_t numbers[4] = {r.index, number, 0, 0};
    const int templates[4] = {templateId, templateId, templateId, templateId};
    broadcastNews(world, r.index, templates, numbers);
}

bool member(const Region& r) { return r.simulated.flags & kBlockWorldMarketMember; }

bool atWarWithAnyone(const Region& r)
{
    for (uint32_t w : r.simulated.atWar.words)
        if (w != 0)
            return true;
    return false;
}

bool hasAlly(const Region& r)
{
    for (uint32_t w : r.simulated.allied.words)
        if (w != 0)
            return true;
    return false;
}

// The chance number of a region: the same on every machine, as it comes from the region's
// treasury, the set-up's random identifier, the game clock and the region's index.
uint32_t chanceNumber(const World& world, const Region& r)
{
    // The second term is negative before it is subtracted, so it adds a millionth of the treasury.
    // That matters for large sums: a treasury of 5e9 does not fit the first cut, which gives
    // 0x80000000 whatever the exact amount, while the second term still adds about 5000. The sum
    // is unsigned and may wrap.
    return cut(r.treasury) - cut(r.treasury * -0.000001f) + world.setup.head.randomId + world.state.minuteCounter +
           uint32_t(r.index);
}

// Posts at most one message to the region, for the first case that fits, and only while its
// integrity is below 0.2. The order therefore ranks the reasons: losing membership, the warning,
// war, low approval, poor credit, and last the plain notice to a member. A non-member with none of
// these troubles hears nothing.
void standing(World& world, Region& entity, Region& r)
{
    const float wi = r.worldintegrity;
    if (!(wi < 0.2f))
        return;
    if (member(r) && wi < 0.02f) {
        post(world, r, 439);
        broadcastAbout(world, r, 249);
        // Membership is cleared in both copies: the checks in this pass read the simulated flags,
        // and the immediate ones must agree with them.
        r.simulated.flags &= ~kBlockWorldMarketMember;
        r.immediate.flags &= ~kBlockWorldMarketMember;
        cancelLoansFromCommand(world, entity, 1, r.index);
        r.adjustRatings(world, -0.2f, 0.0f, 0.1f, 0.1f, 0.0f, 0.0f);
    } else if (member(r) && wi < 0.1f) {
        // The fraction is cut, not rounded: an integrity of 0.055 is reported as 5 percent.
        const uint32_t percent = cut(wi * 100.0f);
        broadcastAbout(world, r, 162, percent);
        post(world, r, 476, percent);
    } else if (atWarWithAnyone(r)) {
        post(world, r, 227);
    } else if (r.civapproval < 0.15f) {
        post(world, r, 226);
    } else if (r.creditrating < 0.25f) {
        post(world, r, 228);
    } else if (member(r)) {
        post(world, r, 225);
    }
}

// Looks only at the direct prerequisites and does not follow theirs. An index of 0 or less, or
// past the table, counts as no prerequisite.
bool worldKnowsPrerequisites(const World& world, int entity, const Technology& t)
{
    for (int16_t p : t.prerequisites) {
        if (p <= 0 || size_t(p) >= world.technologies.size())
            continue;
        if (!world.technologies[size_t(p)].knownBy.has(uint32_t(entity)))
            return false;
    }
    return true;
}

// The world's offer of an item to a member: a rich region (a treasury of at least its subsidy
// rating x 1e9) is asked the price, and is sent nothing when the price is not under twice its
// treasury; a poorer region is given the item.
template <class Price>
void sellOrGive(World& world, const Region& entity, const Region& r, GeneratedOffer offer, Price price)
{
    int templateId = kGiftTemplate;
    // With a subsidy rating of 0.5 the line lies at 5e8. A treasury of 6e8 is asked to pay, and
    // the offer is dropped if the price reaches 1.2e9. The price is worked out only on this path.
    if (r.treasury >= r.domsubsidyrating * 1000000000.0f) {
        const float asked = price();
        if (!(asked < 2.0f * r.treasury))
            return;
        offer.moneyAsked = asked;
        offer.payments = 1;
        templateId = kSaleTemplate;
    }
    sendGeneratedOffer(world, entity.index, 1, r.index, templateId, offer);
}

// A technology the world offers a member: its level, era and the offer values of its record.
void technologyOffer(World& world, Region& entity, Region& r)
{
    const size_t count = world.technologies.size();
    if (count == 0)
        return;
    // The treasury picks the single candidate: 123,450,000 gives 1234, and with 500 technologies
    // that is number 234. The choice moves as the treasury does. Entry 0 is never offered.
    const uint32_t k = cut(r.treasury * 0.00001f) % uint32_t(count);
    if (k == 0)
        return;
    const Technology& t = world.technologies[k];
    const float era = float(t.era);
    // At a tech level of 50, a technology of level 1 may have an era below 60, any other an era
    // below 51.
    const float reach = t.level == 1 ? 10.0f : 1.0f;
    // The cost limit grows with both ratings: a subsidy rating of 0.8 and an integrity of 0.5
    // allow a cost under 360. The prerequisites are tested against what entity knows, not against
    // what the receiving region knows.
    if (t.level == 0 || !(t.flags & 0x1) || !(t.values[0] > 0.0f) || !(t.values[1] > 0.0f) ||
        !(era < r.techlevel + reach) || !(t.cost < r.domsubsidyrating * r.worldintegrity * 900.0f) ||
        t.knownBy.has(r.index) || !worldKnowsPrerequisites(world, entity.index, t))
        return;
    GeneratedOffer offer;
    offer.technology = int32_t(k);
    sellOrGive(world, entity, r, offer, [&] {
        // A higher subsidy rating lowers the price: at 0.6 it is 0.9 times values[2], and from 1.4
        // upward it stays at the floor of a tenth.
        const float factor = 1.5f - r.domsubsidyrating;
        return t.values[2] * (factor > 0.1f ? factor : 0.1f);
    });
}

bool worldKnowsTechnology(const World& world, int entity, int technology)
{
    if (technology <= 0 || size_t(technology) >= world.technologies.size())
        return true;   // no prerequisite
    return world.technologies[size_t(technology)].knownBy.has(uint32_t(entity));
}

// The slot of a design among the region's kinds of base: ground, air and naval (surface
// ships and submarines alike), and a fourth for missiles (the research facilities' slot).
int designClassSlot(const UnitType& t) { return typeCarrierKind(t) & 3; }

// A design the world may offer the region: within its levels, not withheld, built at a base
// the region has, meant for regions like it, drawn by its rarity, within the region's means
// and support, new to the region and not outdated by a later design the region holds.
bool designOfferable(World& world, const Region& entity, const Region& r, int design, uint32_t n)
{
    const UnitType& t = world.unitTypes[size_t(design)];
    // A last level of 0 means the design has no end. Otherwise it may lie less than 10 levels
    // behind the region's.
    if (t.name == 0 || !(float(typeLevel(t)) < r.techlevel + 1.0f) ||
        !(typeLastLevel(t) == 0 || float(typeLastLevel(t)) > r.techlevel - 10.0f) || (t.flags & kTypeFacility) ||
        (t.flags2 & (kType2Disabled | kType2HoldersOnly)))
        return false;
    const int slot = designClassSlot(t);
    // Designs of class group 0 need no base facility unless their category is 8, but the build
    // point test below applies to them as well.
    if ((typeClassGroup(t) != 0 || t.unitCategory == 8) && r.work.baseFacilityCounts[slot] == 0)
        return false;
    // Bit 0 is added to every region's mask, so a design that carries it is open to all regions.
    if (!(regionLetterMask(recordText(t.allowedRegions)) & (r.worldavail | 1u)))
        return false;
    const uint32_t rarity = typeRarity(t);
    // The chance is the square of the rarity in 100: a rarity of 5 passes for 25 of the 100
    // values, 10 or more always passes, 0 never does. Dividing by 10 drops the last digit, which
    // aid uses for its technology draw.
    if (!((n / 10) % 100 < rarity * rarity))
        return false;
    const float f = designClassStrength(world, design);
    if (!(t.col23 * f < r.domsubsidyrating * 200.0f) || !(r.treasury > 0.0f))
        return false;
    // At a subsidy rating of 0.5 the bound is 1 + 2, so the slot needs more than 3 build points.
    if (!(float(r.work.baseBuildPoints[slot]) > float(1 + plat::floatToInt(5.0f * r.domsubsidyrating))))
        return false;
    if (regionHasType(world, t, r.index))
        return false;
    // A later design of its line that the region already fields makes this one outdated.
    int next = typeSuccessor(t);
    // The step limit ends the walk if the successor links form a loop.
    for (int steps = 0; next != 0 && steps < kUnitTypeSlots; ++steps) {
        const UnitType* later = unitTypeById(world, next);
        if (!later)
            break;
        if (regionHasType(world, *later, r.index))
            return false;
        next = typeSuccessor(*later);
    }
    for (uint16_t p : t.prerequisiteTechs)
        if (!worldKnowsTechnology(world, entity.index, p))
            return false;
    return typeOfferable(t) != 0;
}

// Unit designs the world offers a member: sold to a rich region, given to a poorer one.
void designOffers(World& world, Region& entity, Region& r, uint32_t n)
{
    const uint32_t designs = uint32_t(world.unitTypes.size());
    if (designs == 0)
        return;
    const uint32_t money = cut(r.treasury * 0.0001f);
    // Integrity sets the number of tries: 0.52 gives 10. Each try divides the same money figure by
    // another c, so a treasury of 12,005,000 gives 1200, and at c = 3 with 150 designs it looks at
    // design 400 % 150 = 100. Every design that passes is offered, so one call can send several.
    for (int c = plat::floatToInt(r.worldintegrity * 20.0f); c >= 1; --c) {
        const int design = int((money / uint32_t(c)) % designs);
        if (!designOfferable(world, entity, r, design, n))
            continue;
        const UnitType& t = world.unitTypes[size_t(design)];
        GeneratedOffer offer;
        offer.unitDesign = design;
        sellOrGive(world, entity, r, offer, [&] {
            constexpr float kClassFactor[4] = {3.0f, 2.0f, 0.5f, 1.0f};
            const float share = std::max(2.0f - 2.0f * r.domsubsidyrating, 0.1f);
            // For a value of 10, a strength of 1, class group 1 and a subsidy rating of 0.75, the
            // share is 0.5 and the price (10 + 0.9) * 2 * 0.5 = 10.9.
            return (typeValueMillions(t) * designClassStrength(world, design) + 0.9f) *
                   kClassFactor[typeClassGroup(t) & 3] * share;
        });
    }
}

float closedExpense(const Region& r)
{
    float sum = 0.0f;
    for (float v : r.work.lastTurnBudget.money)
        sum += v;
    return sum;
}

void goodsOrMoney(World& world, Region& entity, Region& r, uint32_t n)
{
    // One chance in four is given to everyone, and each sign of need adds another. A region with
    // low expenses and low research spending but normal military spending has 3, so only n % 4 ==
    // 3 turns it away.
    const uint32_t chances = 1u + (closedExpense(r) < 1000000.0f) +
                             (r.simulated.milspendsalary + r.simulated.milspendmaint < 2.1f) +
                             (r.simulated.researchSpending[0] < 0.8f);
    if (!(n % 4 < chances))
        return;
    // The day shifts the choice among twelve values. Those that are no product index lead to a
    // grant of money instead.
    const uint32_t p = (world.state.currentDay + n) % 12;
    GeneratedOffer offer;
    offer.payments = 90;
    if (p < uint32_t(kProductCount)) {
        const ProductRecord& mine = r.products[p];
        const float q = r.domsubsidyrating * mine.totalDemand * r.worldintegrity * 0.05f;
        // With a subsidy rating of 0.8, a total demand of 1,000,000 and an integrity of 0.5, q is
        // 20,000. The region must then hold less than a sixtieth of its demand, about 16,667, and
        // entity must have more than 600,000 in stock.
        if (!(mine.consumerDemand < mine.totalDemand) || !(mine.stock < mine.totalDemand * 0.016666668f) ||
            !(q > 1000.0f) || !(r.treasury < mine.domesticPrice * q * 10.0f) ||
            !(q * 30.0f < entity.products[p].stock))
            return;
        offer.product = int32_t(p);
        offer.productAmount = q;
    } else {
        const float v = r.domsubsidyrating * r.worldintegrity * 6000000000.0f;
        // The region must own less than the grant and entity more than it. With ratings of 0.8 and
        // 0.5 the grant is 2.4e9, spread over 90 payments.
        if (!(r.treasury < v && v < entity.treasury))
            return;
        offer.moneyGranted = v;
    }
    sendGeneratedOffer(world, entity.index, 1, r.index, kGiftTemplate, offer);
}

void aid(World& world, Region& entity, Region& r, uint32_t n)
{
    // A subsidy rating of 0.6 lets 300 of 1000 values through. The war favour at the end lies
    // behind this gate too.
    if (!(float(n % 1000) < r.domsubsidyrating * 500.0f))
        return;
    designOffers(world, entity, r, n);
    if (n % 10 == 2)
        technologyOffer(world, entity, r);
    goodsOrMoney(world, entity, r, n);
    if (atWarWithAnyone(r)) {
        const int d1 = world.setup.head.difficulty[0];
        // Difficulty works in opposite directions: at 0 a human region gets k = 2 and so 5 chances
        // in 35, a computer region k = -2 and so 1 in 35. The comparison is made in signed 64 bits
        // because k + 3 can fall to zero or below.
        const int k = r.status == kRegionHuman ? 2 - d1 : d1 - 2;
        if (!(r.worldFlags & kWorldFavour) && int64_t(n % 35) < int64_t(k) + 3) {
            post(world, r, 108);
            broadcastAbout(world, r, 185);
            r.worldFlags |= kWorldFavour;
        }
    }
}

void randomEvents(World& world, Region& r, uint32_t n)
{
    const uint32_t chance = world.setup.head.randomevents;
    // The setting is the width of the window in each period, so 0 turns all events off. The
    // periods are different primes, which keeps the events from falling on the same values of n in
    // a fixed pattern.
    auto happens = [&](uint32_t period) { return n % period < chance; };
    const float* q = r.work.socialQuality;
    auto stock = [&](int p) -> float& { return r.products[p].stock; };
    // This is a remainder, not a cap: a share of 2,300,000 with mod 2,000,000 yields 300,000. The
    // result never exceeds the share, so a loss cannot empty the stock.
    auto part = [](float v, uint32_t mod) { return cut(v) % mod; };

    // The bar lies between 0 and 1.99, so a region whose three qualities add up to 2 or more is
    // spared. The harmful events below follow the same scheme with their own bars, and amounts at
    // or under the floor are dropped without news.
    if (happens(367) && q[6] + q[4] + q[1] < float(n % 200) * 0.01f) {
        const uint32_t a = part(stock(0) * 0.25f, 2000000);
        if (a > 100000) {
            stock(0) -= float(a);
            post(world, r, 500, a);
        }
    }
    if (happens(373) && q[6] + q[4] + q[3] < float(n % 250) * 0.01f) {
        const uint32_t a = part(stock(2) * 0.15f, 2000000);
        if (a > 50000) {
            stock(2) -= float(a);
            post(world, r, 501, a, 2);
        }
    }
    if (happens(379) && q[6] + q[4] < float(n % 150) * 0.01f) {
        const uint32_t a = part(stock(3) * 0.1f, 4000000);
        if (a > 100000) {
            stock(3) -= float(a);
            post(world, r, 502, a, 3);
        }
    }
    // A gain, so the test is turned round: the sum must beat a bar between 1.5 and 2.29.
    if (happens(457) && float(n % 80) * 0.01f + 1.5f < q[6] + q[4] + r.civapproval) {
        const uint32_t a = part(stock(3) * 0.1f, 2000000);
        if (a > 100000) {
            stock(3) += float(a);
            post(world, r, 503, a, 3);
        }
    }
    if (happens(383) && q[6] + q[4] < float(n % 150) * 0.01f) {
        // Picks product 8, 9 or 10.
        const int p = int(n % 3 + 8);
        const uint32_t a = part(stock(p) * 0.1f, 10000);
        if (a > 1000) {
            stock(p) -= float(a);
            post(world, r, 504, a, uint32_t(p), uint32_t(p));
        }
    }
    if (happens(389) && q[6] < float(n % 100) * 0.01f) {
        const int p = int(n % 3 + 8);
        const uint32_t a = part(stock(p) * 0.1f, 8000);
        if (a > 1000) {
            stock(p) -= float(a);
            post(world, r, 523, a, uint32_t(p), uint32_t(p));
        }
    }
    if (happens(397) && q[6] < float(n % 100) * 0.01f) {
        const float v = r.gdp * 0.0001f * float(n % 400) * 0.01f;
        if (v > 10000000.0f) {
            // The loss is not compared with the treasury, which may go below zero; treasuryPass
            // then charges overdraft interest.
            r.treasury -= v;
            post(world, r, 506, cut(v));
        }
    }
    if (happens(401)) {
        const float e = float(n % 20) * 0.01f;
        const float v = r.gdp * 0.00002f * float(n % 400) * 0.01f;
        if (e + 1.0f < q[6] && e + 0.3f < r.civapproval && v > 5000000.0f) {
            r.treasury += v;
            post(world, r, 507, cut(v));
        }
    }
    if (happens(409) && q[3] < float(n % 75) * 0.01f) {
        const float v = r.gdp * 0.00005f * float(n % 200) * 0.01f;
        const uint32_t a = part(stock(9) * 0.04f, 3000);
        // Money and stock are lost together or not at all: both amounts must pass their floors.
        if (v > 10000000.0f && a > 500) {
            r.treasury -= v;
            stock(9) -= float(a);
            post(world, r, 508, cut(v), a, 9);
        }
    }
    if (happens(419) && r.domsubsidyrating < 0.9f && !atWarWithAnyone(r) && hasAlly(r)) {
        const float e = float(n % 50) * 0.001f;
        // The gain lies above 0.01 and stays below 0.05; the news gives it in thousandths.
        if (e > 0.01f) {
            r.domsubsidyrating += e;
            post(world, r, 509, cut(e * 1000.0f));
        }
    }
}

CLoans* transferItem(float amount, int payments, uint8_t borrower, uint8_t lender)
{
    auto* item = new CLoans();
    // The amount is the total, split evenly: 9000 over 90 payments moves 100 each day. The
    // payments must be at least 1, which writeGeneratedOffer ensures.
    item->transferAmount = amount / float(payments);
    item->instalmentsLeft = int16_t(payments);
    item->schedule = payments > 1 ? kLoanDaily : 0;
    item->borrower = borrower;
    item->counterparty = lender;
    return item;
}

} // namespace

std::string writeGeneratedOffer(World& world, int from, int to, const GeneratedOffer& g, uint32_t& expiryDay)
{
    DipOffer offer;
    offer.toRegion = uint8_t(to);
    offer.fromRegion = uint8_t(from);
    offer.status = 3;
    offer.sentDay = world.state.currentDay;
    offer.sentMinute = world.state.minuteCounter;
    offer.expiryDay = world.state.currentDay + 7;
    if (const Region* addressee = world.region(to);
        addressee && addressee->simulated.atWar.has(uint32_t(from)) && !addressee->simulated.allied.has(uint32_t(from)))
        offer.flags |= kDipOfferAtWar;
    if (g.treatyOffered > 0 && g.treatyOffered < 128)
        offer.offered.treaties[g.treatyOffered] = g.treatyOfferedInForce ? 1 : 129;
    if (g.treatyRequested > 0 && g.treatyRequested < 128)
        offer.requested.treaties[g.treatyRequested] = g.treatyRequestedInForce ? 1 : 129;
    // A scenario's event gives these numbers: one outside the tables would make an offer text
    // that no reader takes, so it is left out.
    if (g.technology > 0 && size_t(g.technology) < world.technologies.size())
        offer.offered.technologies.push_back(g.technology);
    if (g.unitDesign > 0 && size_t(g.unitDesign) < world.unitTypes.size())
        offer.offered.unitDesigns.push_back(g.unitDesign);
    // The list ends at the first id of 0, and ids that match no unit are skipped. Each unit gets a
    // count entry as well, so the two lists stay in step.
    for (const uint32_t* id = g.units; id && *id; ++id) {
        if (CUnitList* unit = world.findUnitById(*id)) {
            offer.offered.units.push_back(unit);
            offer.offered.unitCounts.push_back(0);
        }
    }
    const int payments = g.payments > 0 ? g.payments : 1;
    if (g.moneyGranted != 0.0f)
        offer.offered.loans.push_back(transferItem(g.moneyGranted, payments, uint8_t(to), uint8_t(from)));
    if (g.productAmount != 0.0f && g.product >= 0 && g.product < kProductCount) {
        CLoans* goods = transferItem(g.productAmount, payments, uint8_t(to), uint8_t(from));
        goods->flags = kLoanGoods;
        goods->product = uint8_t(g.product);
        offer.offered.loans.push_back(goods);
    }
    // The parties are swapped compared with the gifts above: here from is the borrower, who
    // receives, and to is the one who pays.
    if (g.moneyAsked != 0.0f)
        offer.requested.loans.push_back(transferItem(g.moneyAsked, payments, uint8_t(from), uint8_t(to)));
    expiryDay = offer.expiryDay;
    return offer.writeText();
}

void sendGeneratedOffer(World& world, int from, int newsSelector, int to, int newsTemplate, const GeneratedOffer& g)
{
    (void)newsSelector;
    if (from < 0 || from >= kMaxRegions || to < 0 || to >= kMaxRegions)
        return;
    uint32_t expiryDay = 0;
    const std::string text = writeGeneratedOffer(world, from, to, g, expiryDay);
    // The hash is taken from the very text that is mailed below, so the text must not change
    // between the two calls.
    registerSentOffer(world, from, to, dipOfferTextHash(text.c_str()), expiryDay);
    if (g.unitDesign > 0 && size_t(g.unitDesign) < world.unitTypes.size())
        ++runTally().designsOffered[designClassSlot(world.unitTypes[size_t(g.unitDesign)])];
    // Every machine makes this offer: each files the mail only for the regions it decides.
    const uint32_t numbers[4] = {g.number, 0, 0, 0};
    createNewsItem(world, to, true, newsTemplate, from, text.c_str(), numbers, 0, 0);
}

void worldEventsPass(World& world, Region& entity)
{
    if (world.state.turnCounter <= 0)
        return;
    const int last = int(world.state.highestRegionIndex);
    for (int i = 1; i <= last && i < kMaxRegions; ++i) {
        Region* r = world.region(i);
        if (!r || r == &entity || !r->isLive())
            continue;
        // Taken before anything below can change the treasury, so aid and events share one number
        // for the day.
        const uint32_t n = chanceNumber(world, *r);
        standing(world, entity, *r);
        // Ratings of 0.4, 0.3 and 0.2 average 0.3, and membership lifts that to 0.4. Between 0.3
        // and 0.4 nothing happens: favour is kept, but no aid is given.
        const float s = (r->diplomaticRating + r->domsubsidyrating + r->worldintegrity) * 0.33333334f +
                        (member(*r) ? 0.1f : 0.0f);
        if (s < 0.3f && (r->worldFlags & kWorldFavour)) {
            post(world, *r, 390);
            broadcastAbout(world, *r, 435);
            r->worldFlags &= ~kWorldFavour;
        }
        // The integrity bound matches the one in standing, so a region that was warned there today
        // gets no aid.
        if (s > 0.4f && member(*r) && r->worldintegrity > 0.2f)
            aid(world, entity, *r, n);
        randomEvents(world, *r, n);
    }
}
