// The offer screen's composition of one offer half: available items, the description with
// its value, and adding or removing items with their dependencies.
#include "screens/offer_lists.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/record_text.h"
#include "core/text_format.h"
#include "nation/offers.h"
#include "nation/technology_tree.h"
#include "nation/treaty_kinds.h"
#include "screens/map_orders.h"
#include "screens/unit_build.h"
#include "screens/unit_lists.h"
#include "world/loans.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/technology.h"
#include "world/unit_record.h"
#include "world/unit_types.h"
#include "world/world.h"
#include "world/unit_text.h"

namespace {

// Indexed by a deal's period, 0 to 4: period 1 starts with a count of 30, period 4 with 5.
// defaultDealCount clamps the period, so 9 also reads the last entry.
constexpr int kDefaultCounts[5] = {1, 30, 52, 12, 5};
// Relation kinds a treaty may be allowed between (its flag word); none set allows every one.
constexpr uint32_t kTreatyRelationMask = 0x2 | 0x4 | 0x8;

// Id 0 is never a technology and a level of 0 marks an empty slot. The range is tested first
// because ids come straight from prerequisite arrays and screen rows.
bool technologyExists(const World& world, int32_t t)
{
    return t > 0 && size_t(t) < world.technologies.size() && world.technologies[size_t(t)].level != 0;
}

// False for an empty slot as well, so callers that look for a missing prerequisite ask
// technologyExists first; otherwise an unused slot would count as one the region lacks.
bool knows(const World& world, int region, int32_t t)
{
    return technologyExists(world, t) && world.technologies[size_t(t)].knownBy.has(uint32_t(region));
}

// 8 when either side is at war with the other, 2 when allied, else 4.
uint32_t relationKind(const World& world, int a, int b)
{
    const Region* ra = world.region(a);
    const Region* rb = world.region(b);
    if (ra == nullptr || rb == nullptr)
        return 4;
    // War is tested before alliance and from both sides, so one side's record is enough for 8.
    // Alliance is read from a's record alone.
    if (ra->immediate.atWar.has(uint32_t(b)) || rb->immediate.atWar.has(uint32_t(a)))
        return 8;
    if (ra->immediate.allied.has(uint32_t(b)))
        return 2;
    return 4;
}

// Reads a's record alone and doesn't check kind, which indexes the treaties array directly; the
// caller here passes 1 to 127.
bool treatyInForce(const World& world, int kind, int a, int b)
{
    const Region* ra = world.region(a);
    return ra != nullptr && ra->immediate.treaties[kind].has(uint32_t(b));
}

// Region 0's domestic price serves as the world price. Without that region, or with a product out
// of range, the price is 1, so goods count at their plain amount.
float productWorldPrice(const World& world, int product)
{
    const Region* w = world.region(0);
    return w != nullptr && product >= 0 && product < kProductCount ? w->products[product].domesticPrice : 1.0f;
}

// Puts t in the half, then walks down to the prerequisites the receiver lacks. If A needs B and B
// needs C, and the receiver knows none, adding A lists A, B, C. t itself isn't tested against what
// the receiver knows. Pushing t before the walk lets the list check stop a loop of prerequisites;
// the depth limit bounds the recursion besides.
void addTechnology(World& world, DipOfferHalf& half, int32_t t, int receiver, int depth)
{
    if (!technologyExists(world, t) || depth > 64)
        return;
    if (std::find(half.technologies.begin(), half.technologies.end(), t) == half.technologies.end())
        half.technologies.push_back(t);
    for (int16_t p : world.technologies[size_t(t)].prerequisites)
        if (technologyExists(world, p) && !knows(world, receiver, p) &&
            std::find(half.technologies.begin(), half.technologies.end(), p) == half.technologies.end())
            addTechnology(world, half, p, receiver, depth + 1);
}

bool designExists(const World& world, int32_t d)
{
    return d > 0 && size_t(d) < world.unitTypes.size() && world.unitTypes[size_t(d)].name != 0;
}

// A design the region can field: it holds the design and knows both its prerequisites.
bool fields(const World& world, int region, int32_t d)
{
    // Both tests are needed: a region may hold a design yet lack a technology it rests on, and
    // then it can't field it. Empty prerequisite slots are passed over.
    if (!designExists(world, d) || !knowsDesign(world, d, region))
        return false;
    for (uint16_t p : world.unitTypes[size_t(d)].prerequisiteTechs)
        if (technologyExists(world, p) && !knows(world, region, p))
            return false;
    return true;
}

constexpr uint8_t kFacilityClass = 6;

// The reverse of addTechnology's walk: it goes up to what depends on t, not down to what t needs.
// With A, B needing A and C needing B in the half, removing A empties the list, while removing C
// leaves A and B. t is erased before the recursion, so a loop of prerequisites finds it gone and
// stops.
void removeTechnology(World& world, DipOfferHalf& half, int32_t t, int depth)
{
    auto it = std::find(half.technologies.begin(), half.technologies.end(), t);
    if (it == half.technologies.end() || depth > 64)
        return;
    half.technologies.erase(it);
    // The designs that need it go, and the technologies that need it.
    std::erase_if(half.unitDesigns, [&](int32_t d) {
        // Guards the index below; an id without a design behind it stays in the half.
        if (!designExists(world, d))
            return false;
        const uint16_t* p = world.unitTypes[size_t(d)].prerequisiteTechs;
        return p[0] == uint16_t(t) || p[1] == uint16_t(t);
    });
    // Whatever needs it goes too.
    const std::vector<int32_t> rest = half.technologies;
    // Walks a copy, because the recursive calls erase from half.technologies and would invalidate
    // an iterator over it. An entry that a deeper call already removed is simply not found again.
    for (int32_t other : rest)
        if (technologyExists(world, other))
            for (int16_t p : world.technologies[size_t(other)].prerequisites)
                if (p == t)
                    removeTechnology(world, half, other, depth + 1);
}

} // namespace

// One set of records for the whole program, returned by reference, so what is written to a record
// stays for the next addOfferItem. An item out of range gets the nearest end record instead of
// failing, which is why addOfferItem checks the range itself.
OfferDeal& offerDeal(int item)
{
    static OfferDeal deals[kOfferDealRecords];
    return deals[std::clamp(item, 0, kOfferDealRecords - 1)];
}

int defaultDealCount(int period) { return kDefaultCounts[std::clamp(period, 0, 4)]; }

float offerHalfMoney(const DipOfferHalf& half)
{
    float money = 0;
    // Goods are left out. A money deal counts its amount once per instalment and at least once:
    // 500 with 4 left gives 2000, 500 with 0 left gives 500.
    for (const CLoans* deal : half.loans)
        if (!(deal->flags & kLoanGoods))
            money += deal->transferAmount * float(std::max<int>(1, deal->instalmentsLeft));
    return money;
}

// Starts at kind itself and follows linkedKind upwards; a link of 0 or one outside the table ends
// the chain. Offering a kind thus hides the kinds linked to it from the choices, directly or
// through others.
bool treatyOrParentOffered(int kind, const uint8_t (&treaties)[128])
{
    // A loop in the linked kinds ends after one pass over the table.
    for (int step = 0; step < 128 && kind > 0 && kind < 128; ++step) {
        if (treaties[kind] != 0)
            return true;
        kind = gRegionalTreatyKinds[kind].linkedKind;
    }
    return false;
}

// Builds the rows that can still be added to the half. Each row's id is in the form addOfferItem
// takes for the same category. A negative arm lets designs and units of every arm through; the
// other categories ignore it.
std::vector<OfferRow> offerChoices(World& world, const DipOfferHalf& half, int category, int giver, int receiver, int arm)
{
    auto inArm = [&](int type) { return arm < 0 || typeBuildArm(world, type) == arm; };
    std::vector<OfferRow> rows;
    switch (category) {
    case kOfferItemTreaty: {
        const uint32_t relation = relationKind(world, giver, receiver);
        for (int kind = 1; kind < 128; ++kind) {
            const RegionalTreatyKind& k = gRegionalTreatyKinds[kind];
            if (!k.present)
                continue;
            // A kind flagged 0x2 and 0x4 is skipped when the two are at war (8), while a kind with
            // none of the three bits passes.
            const uint32_t allowed = k.flags & kTreatyRelationMask;
            if (allowed != 0 && (allowed & relation) == 0)
                continue;
            if (treatyOrParentOffered(kind, half.treaties))
                continue;
            // The 1000 marks a treaty already in force between the two: kind 12 becomes 1012,
            // which addOfferItem splits again into the kind and a flag.
            const bool inForce = treatyInForce(world, kind, giver, receiver);
            rows.push_back({kOfferRowTreaty, inForce ? kind + 1000 : kind, recordText(k.name) ? recordText(k.name) : ""});
        }
        break;
    }
    case kOfferItemAgreement:
        // The tab is also the index of the offerDeal record that addOfferItem reads. It refuses 11
        // as well, so the two must stay in step.
        for (int tab = 0; tab <= kOfferMoneyItem; ++tab)
            if (tab != 11)
                rows.push_back({tab < kProductCount ? kOfferRowProduct : kOfferRowMoney, tab,
                                tab < kProductCount ? LOCALIZED(products, tab) : LOCALIZED(tradeitems, kOfferMoneyItem)});
        break;
    case kOfferItemTechnology:
        for (size_t t = 1; t < world.technologies.size(); ++t) {
            const Technology& tech = world.technologies[t];
            if (tech.level == 0 || !knows(world, giver, int32_t(t)) || knows(world, receiver, int32_t(t)))
                continue;
            if (std::find(half.technologies.begin(), half.technologies.end(), int32_t(t)) != half.technologies.end())
                continue;
            // One prerequisite blocks the row only if the receiver doesn't know it,
            // prerequisitesResearched returns 0 for it and the giver doesn't know it either. Where
            // the giver knows it, addTechnology can bring it along.
            bool reachable = true;
            for (int16_t p : tech.prerequisites)
                if (technologyExists(world, p) && !knows(world, receiver, p) &&
                    prerequisitesResearched(world, receiver, p, false) == 0 && !knows(world, giver, p))
                    reachable = false;
            if (reachable)
                rows.push_back({kOfferRowTechnology, int32_t(t), Technology::nameOf(world, int(t))});
        }
        // Ordered by the text shown; equal names keep their id order because the sort is stable.
        std::stable_sort(rows.begin(), rows.end(), [](const OfferRow& a, const OfferRow& b) { return a.text < b.text; });
        break;
    case kOfferItemDesign:
        for (size_t d = 1; d < world.unitTypes.size(); ++d) {
            const int32_t id = int32_t(d);
            // The receiver is tested with fields, not just for holding the design, so a design it
            // holds but can't field for want of a technology is still offered.
            if (!fields(world, giver, id) || fields(world, receiver, id) || world.unitTypes[d].classByte == kFacilityClass ||
                !inArm(id))
                continue;
            if (std::find(half.unitDesigns.begin(), half.unitDesigns.end(), id) != half.unitDesigns.end())
                continue;
            rows.push_back({kOfferRowDesign, id, ResearchItem::name(world, {id, kResearchDesign})});
        }
        std::stable_sort(rows.begin(), rows.end(), [](const OfferRow& a, const OfferRow& b) { return a.text < b.text; });
        break;
    case kOfferItemUnit:
        // Units on active duty and in reserve (a reserve unit may go in part: the screen's
        // count choice says how much of it); a unit still being built is not offered.
        for (const bool reserve : {false, true})
            for (CUnitList* u : regionUnits(world, giver, reserve))
                if (inArm(u->unitType) && std::find(half.units.begin(), half.units.end(), u) == half.units.end())
                    rows.push_back({kOfferRowUnit, int32_t(u->id),
                                    reserve ? formatUnitName(world, u, true) + " (" + LOCALIZED(localwords, 22) + ")"
                                            : formatUnitName(world, u, true)});
        std::stable_sort(rows.begin(), rows.end(), [](const OfferRow& a, const OfferRow& b) { return a.text < b.text; });
        break;
    default: break;
    }
    return rows;
}

// Sums the half's value and stores it with the empty flag in the half, so it must run after a
// change even when no rows are wanted. Pass null rows to skip the texts. Treaties get a row but
// add nothing to the value.
float describeOfferHalf(World& world, DipOfferHalf& half, std::vector<OfferRow>* rows)
{
    float value = 0;
    bool empty = true;
    for (int kind = 1; kind < 128; ++kind) {
        if (half.treaties[kind] == 0)
            continue;
        empty = false;
        if (rows != nullptr) {
            const char* name = recordText(gRegionalTreatyKinds[kind].name);
            // The 0x80 bit is the one addOfferItem sets for a treaty already in force; it puts the
            // prefix before the name.
            std::string text = (half.treaties[kind] & 0x80) ? std::string(LOCALIZED(localwords, 6)) : std::string();
            rows->push_back({kOfferRowTreaty, kind, text + (name ? name : "")});
        }
    }
    for (size_t i = 0; i < half.loans.size(); ++i) {
        const CLoans& deal = *half.loans[i];
        empty = false;
        const bool goods = deal.flags & kLoanGoods;
        const int product = goods ? int(deal.product) : -1;
        // Goods are priced, money is taken as it is: 10 of a product at a price of 3 with 4
        // instalments come to 120.
        const float each = goods ? deal.transferAmount * productWorldPrice(world, product) : deal.transferAmount;
        const float total = each * float(std::max<int>(1, deal.instalmentsLeft));
        // A deal with a loanId lowers the half's value, and its row carries the same prefix as a
        // treaty with the 0x80 bit.
        value += deal.loanId != 0 ? -total : total;
        if (rows == nullptr)
            continue;
        const std::string prefix = deal.loanId != 0 ? LOCALIZED(localwords, 6) : "";
        // The id is the deal's place in half.loans, not an id of its own. Removing a deal shifts
        // the later ones, so rows built before that no longer match.
        rows->push_back({goods ? kOfferRowProduct : kOfferRowMoney, int32_t(i), prefix + agreementText(deal)});
    }
    for (int32_t t : half.technologies) {
        empty = false;
        if (technologyExists(world, t))
            value += world.technologies[size_t(t)].cost;
        if (rows != nullptr)
            rows->push_back({kOfferRowTechnology, t, Technology::nameOf(world, t)});
    }
    for (int32_t d : half.unitDesigns) {
        empty = false;
        if (designExists(world, d))
            value += ResearchItem::costText(world, {d, kResearchDesign});
        if (rows != nullptr)
            rows->push_back({kOfferRowDesign, d, ResearchItem::name(world, {d, kResearchDesign})});
    }
    for (size_t i = 0; i < half.units.size(); ++i) {
        // A null entry still makes the half count as not empty, but gets no value and no row.
        const CUnitList* u = half.units[i];
        empty = false;
        // A unit is worth its type's cost for its strength.
        if (u != nullptr && u->unitType > 0 && size_t(u->unitType) < world.unitTypes.size() && std::isfinite(u->strength))
            value += world.unitTypes[u->unitType].col23 * u->strength;
        if (rows == nullptr || u == nullptr)
            continue;
        // Part of a reserve unit: how much of it of how much.
        const int count = i < half.unitCounts.size() ? half.unitCounts[i] : 0;
        if (count > 0 && (u->viewOrder.statusBits & kOrderStatusReserve)) {
            char text[160];
            safeFormat(text, sizeof text, "%d/%d %s",
                       {count, int(std::lround(u->buildValue)), formatUnitName(world, u, true).c_str()});
            rows->push_back({kOfferRowUnit, int32_t(u->id), text});
        } else {
            rows->push_back({kOfferRowUnit, int32_t(u->id), formatUnitName(world, u, true)});
        }
    }
    // These hexes add neither value nor a row, yet a half that holds nothing else isn't empty.
    if (half.hexListMask != 0)
        empty = false;
    half.value = value;
    // Bit 2 means empty; the other flags are kept.
    half.halfFlags = empty ? (half.halfFlags | 2u) : (half.halfFlags & ~2u);
    return value;
}

// A refused item returns at once and leaves the half as it was, while an accepted one breaks out
// to the refresh. With refresh false, the half's value and empty flag stay out of date until
// describeOfferHalf runs.
void addOfferItem(World& world, DipOfferHalf& half, int kind, int32_t item, int giver, int receiver, bool refresh)
{
    switch (kind) {
    case kOfferItemTreaty: {
        // 1012 gives kind 12 stored as 0x81, plain 12 is stored as 1, and 1000 gives kind 0 and is
        // refused.
        const int k = int(item % 1000);
        if (item < 0 || k < 1 || k >= 128 || !gRegionalTreatyKinds[k].present)
            return;
        half.treaties[k] = uint8_t(item >= 1000 ? 0x81 : 1);
        break;
    }
    case kOfferItemAgreement: {
        if (item < 0 || item >= kOfferDealRecords || item == 11)
            return;
        const OfferDeal& deal = offerDeal(item);
        // Written as a negation so that NaN fails too; infinity passes the comparison and needs
        // the second test.
        if (!(deal.amount >= 1.0f) || !std::isfinite(deal.amount))
            return;
        // The half keeps this raw pointer until removeOfferItem deletes it. Deals aren't merged:
        // adding the same product twice makes two entries.
        auto* loan = new CLoans();
        loan->state = kLoanOpen;
        loan->borrower = uint8_t(giver);
        loan->counterparty = uint8_t(receiver);
        loan->schedule = uint8_t(std::clamp<int>(deal.period, 0, 4));
        // Clamped before the narrowing to 16 bits. A count of 0 is kept, and the sums treat it as
        // one instalment.
        loan->instalmentsLeft = int16_t(std::clamp<int>(deal.count, 0, 999));
        if (item < kProductCount) {
            loan->flags = kLoanGoods;
            loan->product = uint8_t(item);
        }
        loan->transferAmount = deal.amount;
        half.loans.push_back(loan);
        break;
    }
    case kOfferItemTechnology:
        addTechnology(world, half, item, receiver, 0);
        break;
    case kOfferItemDesign:
        if (!designExists(world, item))
            return;
        if (std::find(half.unitDesigns.begin(), half.unitDesigns.end(), item) == half.unitDesigns.end())
            half.unitDesigns.push_back(item);
        // A design brings the technologies the receiver lacks for it, even when the design was
        // already in the half. removeTechnology keeps the same tie by dropping designs whose
        // technology goes.
        for (uint16_t p : world.unitTypes[size_t(item)].prerequisiteTechs)
            if (technologyExists(world, p) && !knows(world, receiver, p))
                addTechnology(world, half, p, receiver, 0);
        break;
    case kOfferItemUnit: {
        // Only a unit of the giver's, on active duty or in reserve, not one still being built.
        CUnitList* u = world.findUnitById(uint32_t(item));
        std::vector<CUnitList*> own = regionUnits(world, giver, false);
        const std::vector<CUnitList*> reserve = regionUnits(world, giver, true);
        own.insert(own.end(), reserve.begin(), reserve.end());
        if (u == nullptr || std::find(own.begin(), own.end(), u) == own.end() ||
            std::find(half.units.begin(), half.units.end(), u) != half.units.end())
            return;
        half.units.push_back(u);
        // Keeps unitCounts in step with units; 0 means that no part has been chosen.
        half.unitCounts.push_back(0);
        break;
    }
    default: return;
    }
    if (refresh)
        describeOfferHalf(world, half, nullptr);
}

// What id means depends on the row: a treaty kind, an index into half.loans, or the id of a
// technology, design or unit, just as describeOfferHalf wrote it. The result tells whether the
// half still holds anything.
bool removeOfferItem(World& world, DipOfferHalf& half, int rowKind, int32_t id, bool refresh)
{
    switch (rowKind) {
    case kOfferRowTreaty:
        if (id >= 1 && id < 128)
            half.treaties[id] = 0;
        break;
    case kOfferRowMoney:
    case kOfferRowProduct:
        if (id >= 0 && size_t(id) < half.loans.size()) {
            // The vector holds plain pointers, so the deal is freed before its slot is erased.
            delete half.loans[size_t(id)];
            half.loans.erase(half.loans.begin() + id);
        }
        break;
    case kOfferRowTechnology:
        removeTechnology(world, half, id, 0);
        break;
    case kOfferRowDesign:
        // Only the design goes; technologies that came with it stay until they are removed
        // themselves.
        std::erase(half.unitDesigns, id);
        break;
    case kOfferRowUnit:
        for (size_t i = 0; i < half.units.size(); ++i)
            if (half.units[i] != nullptr && int32_t(half.units[i]->id) == id) {
                half.units.erase(half.units.begin() + std::ptrdiff_t(i));
                // Erased at the same index, or the counts of the later units would slide onto the
                // wrong ones. The check allows for a shorter count list.
                if (i < half.unitCounts.size())
                    half.unitCounts.erase(half.unitCounts.begin() + std::ptrdiff_t(i));
                break;
            }
        break;
    default: break;
    }
    if (refresh)
        describeOfferHalf(world, half, nullptr);
    return !half.empty();
}
