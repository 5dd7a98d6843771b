// Composing an offer on the offer screen: items added through the screen's operations come
// back the same through the offer's real text writer and reader; a technology brings the
// prerequisites the receiver lacks and taking one off takes what needs it; a treaty that
// extends one offered is not offered again; a unit design is offered only by a region that can
// field it to one that cannot, brings the technologies it needs and goes when they go; only
// the giver's own units are offered, and a unit comes back through the text; designs and
// units are listed by the chosen arm; the ranking groups by continent; the relations box
// follows the stance; the region stepping ends after one pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/record_text.h"
#include "nation/offers.h"
#include "nation/treaty_kinds.h"
#include "screens/diplomacy_hooks.h"
#include "screens/list_filter.h"
#include "screens/offer_lists.h"
#include "tests/test_world.h"
#include "world/loans.h"
#include "world/region.h"
#include "world/technology.h"
#include "world/hex.h"
#include "world/unit_record.h"
#include "world/unit_types.h"
#include "world/world.h"

namespace {

class OfferLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        World& w = theWorld();
        giveComputerRegions(w, 3);
        w.state.localRegion = 1;
        // Technologies 1 <- 2 <- 3 (3 needs 2, 2 needs 1); region 1 knows all, region 2 none.
        w.technologies.assign(4, Technology{});
        for (int t = 1; t <= 3; ++t) {
            w.technologies[size_t(t)].level = 1;
            w.technologies[size_t(t)].cost = float(t * 100);
            w.technologies[size_t(t)].knownBy.add(1);
        }
        w.technologies[2].prerequisites[0] = 1;
        w.technologies[3].prerequisites[0] = 2;
        for (int k : {1, 4, 8}) {
            savedKinds[k] = gRegionalTreatyKinds[k];
            gRegionalTreatyKinds[k] = {};
            gRegionalTreatyKinds[k].present = 1;
        }
        gRegionalTreatyKinds[8].linkedKind = 1;   // 8 extends 1
    }
    void TearDown() override
    {
        for (int k : {1, 4, 8})
            gRegionalTreatyKinds[k] = savedKinds[k];
        World& w = theWorld();
        w.technologies.clear();
        w.state.localRegion = 0;
        w.state.highestRegionIndex = 0;
        w.freeSlots();
        w.freeHexes();
    }
    RegionalTreatyKind savedKinds[kTreatyKinds] = {};
};

struct Item {
    int kind;
    int32_t id;
    uint8_t period;
    int16_t count;
    float amount;
};

TEST_F(OfferLists, ItemsComeBackThroughTheOffersText)
{
    World& w = theWorld();
    const std::vector<Item> items = {
        {kOfferItemTreaty, 4, 0, 0, 0},          // a trade agreement
        {kOfferItemTreaty, 1008, 0, 0, 0},       // ending treaty 8
        {kOfferItemAgreement, 3, 3, 12, 250},    // ore, monthly, 12 times
        {kOfferItemAgreement, kOfferMoneyItem, 0, 1, 5e6f},
        {kOfferItemTechnology, 3, 0, 0, 0},      // brings 2 and 1 along
    };
    DipOffer offer;
    for (const Item& item : items) {
        if (item.kind == kOfferItemAgreement)
            offerDeal(item.id) = {item.period, item.count, item.amount};
        addOfferItem(w, offer.offered, item.kind, item.id, 1, 2, true);
    }
    offer.toRegion = 2;
    offer.fromRegion = 1;
    const std::string text = offer.writeText();

    DipOffer back;
    ASSERT_TRUE(DipOffer::parseText(w, text.c_str(), back, false));
    const DipOfferHalf& h = back.offered;
    EXPECT_EQ(h.treaties[4], 1);
    EXPECT_EQ(h.treaties[8], 0x81);
    ASSERT_EQ(h.loans.size(), 2u);
    EXPECT_EQ(h.loans[0]->flags & kLoanGoods, kLoanGoods);
    EXPECT_EQ(h.loans[0]->product, 3);
    EXPECT_EQ(h.loans[0]->schedule, 3);
    EXPECT_EQ(h.loans[0]->instalmentsLeft, 12);
    EXPECT_FLOAT_EQ(h.loans[0]->transferAmount, 250.0f);
    EXPECT_EQ(h.loans[1]->flags & kLoanGoods, 0u);
    EXPECT_FLOAT_EQ(h.loans[1]->transferAmount, 5e6f);
    std::vector<int32_t> techs = h.technologies;
    std::sort(techs.begin(), techs.end());
    EXPECT_EQ(techs, (std::vector<int32_t>{1, 2, 3}));

    // The description lists every item and values the half: money 5e6, ore 250 x 12 at
    // price 0 (no world market in this world), technologies 100 + 200 + 300.
    std::vector<OfferRow> rows;
    EXPECT_FLOAT_EQ(describeOfferHalf(w, back.offered, &rows), 5e6f + 600.0f);
    EXPECT_EQ(rows.size(), 2u + 2u + 3u);
    EXPECT_EQ(back.offered.halfFlags & 2u, 0u);
}

TEST_F(OfferLists, DependenciesEnableAndDisableItems)
{
    World& w = theWorld();
    DipOfferHalf half;
    // Technologies: 3 brings its chain; taking 1 off takes 2 and 3 with it.
    addOfferItem(w, half, kOfferItemTechnology, 3, 1, 2, true);
    EXPECT_EQ(half.technologies.size(), 3u);
    removeOfferItem(w, half, kOfferRowTechnology, 2, true);
    EXPECT_EQ(half.technologies, (std::vector<int32_t>{1}));
    // The receiver that knows technology 1 is not offered it; the list drops what is offered.
    w.technologies[1].knownBy.add(2);
    half.clear();
    std::vector<int32_t> listed;
    for (const OfferRow& r : offerChoices(w, half, kOfferItemTechnology, 1, 2))
        listed.push_back(r.id);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<int32_t>{2, 3}));

    // Treaties: with 1 offered, 8 (which extends it) is not listed; 4 still is.
    addOfferItem(w, half, kOfferItemTreaty, 1, 1, 2, true);
    listed.clear();
    for (const OfferRow& r : offerChoices(w, half, kOfferItemTreaty, 1, 2))
        listed.push_back(r.id);
    EXPECT_EQ(listed, (std::vector<int32_t>{4}));

    // A deal below 1.0 is not added; an empty half is marked so and worth nothing.
    half.clear();
    offerDeal(kOfferMoneyItem) = {0, 1, 0.5f};
    addOfferItem(w, half, kOfferItemAgreement, kOfferMoneyItem, 1, 2, true);
    EXPECT_TRUE(half.loans.empty());
    EXPECT_EQ(describeOfferHalf(w, half, nullptr), 0.0f);
    EXPECT_NE(half.halfFlags & 2u, 0u);
}

TEST_F(OfferLists, ADesignGoesWithTheTechnologiesItNeeds)
{
    World& w = theWorld();
    // Design 5 needs technology 3 and only region 1 holds it; region 2 holds design 6 too;
    // design 7 is a facility.
    const int designs[] = {5, 6, 7};
    for (int d : designs) {
        UnitType& t = w.unitTypes[size_t(d)];
        t = UnitType{};
        t.name = newRecordText("Design " + std::to_string(d));
        t.prerequisiteTechs[0] = 3;
        t.knownBy[0] |= 1u << 1;
    }
    w.unitTypes[6].knownBy[0] |= 1u << 2;
    w.unitTypes[6].prerequisiteTechs[0] = 0;
    w.technologies[3].knownBy.add(2);   // region 2 knows 3 but cannot build design 5
    w.unitTypes[7].classByte = 6;
    DipOffer offer;
    std::vector<int32_t> listed;
    for (const OfferRow& r : offerChoices(w, offer.offered, kOfferItemDesign, 1, 2))
        listed.push_back(r.id);
    EXPECT_EQ(listed, (std::vector<int32_t>{5}));

    // Offered to region 3, which knows none of the chain: the chain comes along, and the
    // design comes back through the offer's text.
    addOfferItem(w, offer.offered, kOfferItemDesign, 5, 1, 3, true);
    EXPECT_EQ(offer.offered.technologies.size(), 3u);
    listed.clear();
    for (const OfferRow& r : offerChoices(w, offer.offered, kOfferItemDesign, 1, 3))
        listed.push_back(r.id);
    EXPECT_EQ(listed, (std::vector<int32_t>{6}));   // 5 is in the offer already
    offer.toRegion = 3;
    offer.fromRegion = 1;
    DipOffer back;
    ASSERT_TRUE(DipOffer::parseText(w, offer.writeText(), back, false));
    EXPECT_EQ(back.offered.unitDesigns, (std::vector<int32_t>{5}));
    std::vector<OfferRow> rows;
    describeOfferHalf(w, back.offered, &rows);
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const OfferRow& r) { return r.kind == kOfferRowDesign; }), 1);

    // Taking technology 2 off takes 3, which needs it, and the design, which needs 3.
    removeOfferItem(w, back.offered, kOfferRowTechnology, 2, true);
    EXPECT_EQ(back.offered.technologies, (std::vector<int32_t>{1}));
    EXPECT_TRUE(back.offered.unitDesigns.empty());
    for (int d : designs) {
        freeRecordText(w.unitTypes[size_t(d)].name);
        w.unitTypes[size_t(d)] = UnitType{};
    }
}

TEST_F(OfferLists, OnlyTheGiversOwnUnitsAreOfferedAndComeBackThroughTheText)
{
    World& w = theWorld();
    auto unit = [&](uint32_t id, int owner) {
        auto u = std::make_unique<CUnitList>();
        u->id = id;
        u->owner = uint8_t(owner);
        u->unitType = 1;
        u->position = packHex(2, 2);
        u->buildValue = 3.0f;
        CUnitList* stored = w.storeUnit(std::move(u));
        CLListItem::addsorted(w.units, stored);
        return stored;
    };
    unit(0x01000005, 1);
    unit(0x02000007, 2);
    DipOffer offer;
    std::vector<int32_t> listed;
    for (const OfferRow& r : offerChoices(w, offer.offered, kOfferItemUnit, 1, 2))
        listed.push_back(r.id);
    EXPECT_EQ(listed, (std::vector<int32_t>{0x01000005}));
    addOfferItem(w, offer.offered, kOfferItemUnit, 0x02000007, 1, 2, true);   // not ours: refused
    addOfferItem(w, offer.offered, kOfferItemUnit, 0x01000005, 1, 2, true);
    addOfferItem(w, offer.offered, kOfferItemUnit, 0x01000005, 1, 2, true);   // once only
    ASSERT_EQ(offer.offered.units.size(), 1u);
    EXPECT_TRUE(offerChoices(w, offer.offered, kOfferItemUnit, 1, 2).empty());
    // Its value: the type's cost for its strength.
    w.unitTypes[1].col23 = 40.0f;
    offer.offered.units[0]->strength = 2.5f;
    EXPECT_FLOAT_EQ(describeOfferHalf(w, offer.offered, nullptr), 100.0f);
    w.unitTypes[1].col23 = 0.0f;
    offer.toRegion = 2;
    offer.fromRegion = 1;
    DipOffer back;
    ASSERT_TRUE(DipOffer::parseText(w, offer.writeText(), back, false));
    ASSERT_EQ(back.offered.units.size(), 1u);
    EXPECT_EQ(back.offered.units[0]->id, 0x01000005u);
    EXPECT_EQ(back.offered.unitCounts, (std::vector<int32_t>{3}));   // the whole unit
    EXPECT_FALSE(removeOfferItem(w, back.offered, kOfferRowUnit, 0x01000005, true));
    w.freeUnits();
}

// A unit still being built is no unit to offer, in reserve though it is: the units page leaves
// it out and an offer of it is refused; a finished reserve and a unit on duty are offered.
TEST_F(OfferLists, AUnitStillBeingBuiltIsNotOffered)
{
    World& w = theWorld();
    auto unit = [&](uint32_t id, uint32_t status) {
        auto u = std::make_unique<CUnitList>();
        u->id = id;
        u->owner = 1;
        u->unitType = 1;
        u->position = packHex(2, 2);
        u->itemCount = 5.0f;
        u->viewOrder.statusBits = u->simOrder.statusBits = status;
        CLListItem::addsorted(w.units, w.storeUnit(std::move(u)));
    };
    unit(0x01000001, 0);                                             // on duty
    unit(0x01000002, kOrderStatusReserve);                           // a finished reserve
    unit(0x01000003, kOrderStatusReserve | kOrderStatusArriving);    // being built
    DipOffer offer;
    std::vector<int32_t> listed;
    for (const OfferRow& r : offerChoices(w, offer.offered, kOfferItemUnit, 1, 2))
        listed.push_back(r.id);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<int32_t>{0x01000001, 0x01000002}));
    for (int32_t id : {0x01000003, 0x01000002})
        addOfferItem(w, offer.offered, kOfferItemUnit, id, 1, 2, true);
    ASSERT_EQ(offer.offered.units.size(), 1u);
    EXPECT_EQ(offer.offered.units[0]->id, 0x01000002u);
    w.freeUnits();
}

// The design and unit pages list one arm at a time: land (categories up to 3), air (4, 5),
// sea (6, 7), the rest; every arm when none is chosen.
TEST_F(OfferLists, DesignsAndUnitsAreListedByTheChosenArm)
{
    World& w = theWorld();
    const struct {
        int design;
        uint8_t category;
    } designs[] = {{5, 0}, {6, 4}, {7, 6}, {8, 9}};
    for (const auto& d : designs) {
        UnitType& t = w.unitTypes[size_t(d.design)];
        t = UnitType{};
        t.name = newRecordText("Design " + std::to_string(d.design));
        t.unitCategory = d.category;
        t.knownBy[0] |= 1u << 1;
    }
    uint32_t id = 0x01000001;
    for (const auto& d : designs) {
        auto u = std::make_unique<CUnitList>();
        u->id = id++;
        u->owner = 1;
        u->unitType = uint16_t(d.design);
        u->position = packHex(2, 2);
        CLListItem::addsorted(w.units, w.storeUnit(std::move(u)));
    }
    const struct {
        int arm;
        std::vector<int32_t> designs, units;
    } cases[] = {
        {0, {5}, {0x01000001}},
        {1, {6}, {0x01000002}},
        {2, {7}, {0x01000003}},
        {3, {8}, {0x01000004}},
        {-1, {5, 6, 7, 8}, {0x01000001, 0x01000002, 0x01000003, 0x01000004}},
    };
    DipOffer offer;
    for (const auto& c : cases) {
        std::vector<int32_t> designsListed, unitsListed;
        for (const OfferRow& r : offerChoices(w, offer.offered, kOfferItemDesign, 1, 2, c.arm))
            designsListed.push_back(r.id);
        for (const OfferRow& r : offerChoices(w, offer.offered, kOfferItemUnit, 1, 2, c.arm))
            unitsListed.push_back(r.id);
        EXPECT_EQ(designsListed, c.designs) << c.arm;
        EXPECT_EQ(unitsListed, c.units) << c.arm;
    }
    w.freeUnits();
    for (const auto& d : designs) {
        freeRecordText(w.unitTypes[size_t(d.design)].name);
        w.unitTypes[size_t(d.design)] = UnitType{};
    }
}

// Grouped by continent: regions of no named continent first, then one head per continent,
// the open one's regions under it in ranking order.
TEST_F(OfferLists, TheRankingGroupsRegionsByTheContinentsNamed)
{
    World& w = theWorld();
    w.region(1)->continentnum = 2;
    w.region(2)->continentnum = 0;
    w.region(3)->continentnum = 2;
    const std::vector<int> order = {3, 1, 2};
    auto rows = [&](const std::vector<int>& continents, int open) {
        std::vector<std::pair<int, bool>> out;
        for (const RankingRow& r : groupedRanking(w, order, continents, open))
            out.emplace_back(r.id, r.header);
        return out;
    };
    using Rows = std::vector<std::pair<int, bool>>;
    EXPECT_EQ(rows({}, 0), (Rows{{3, false}, {1, false}, {2, false}}));
    EXPECT_EQ(rows({2, 5}, 0), (Rows{{2, false}, {2, true}, {5, true}}));
    EXPECT_EQ(rows({2, 5}, 3), (Rows{{2, false}, {2, true}, {3, false}, {1, false}, {5, true}}));
    for (int r = 1; r <= 3; ++r)
        w.region(r)->continentnum = 0;
}

// The ranking by each named figure: the chosen product's stock (11 most first, 10 least first)
// and what industry used of it on the last day (12) and consumers use (13), readiness,
// government, membership of the world market and leaning; relations with the compared region
// leave the others out.
TEST_F(OfferLists, TheRankingRanksByEachNamedFigure)
{
    World& w = theWorld();
    listFilterState().chosenProduct = 4;
    struct Values {
        float stock, industry, consumers;
        int32_t defcon;
        uint8_t govtype;
        bool member;
        float politic;
    };
    const Values values[3] = {{50, 3, 9, 2, 1, true, 0.2f}, {10, 7, 1, 4, 5, false, -0.6f}, {30, 5, 4, 3, 0, true, 0.9f}};
    for (int r = 1; r <= 3; ++r) {
        Region& region = *w.region(r);
        const Values& v = values[r - 1];
        region.products[4].stock = v.stock;
        region.products[4].industrialUseCopy = v.industry;
        region.products[4].consumerDemand = v.consumers;
        region.immediate.defcon = v.defcon;
        region.govtype = v.govtype;
        region.immediate.flags = v.member ? kBlockWorldMarketMember : 0;
        region.politic = v.politic;
    }
    struct Case {
        int statistic;
        std::vector<int> order;
    };
    const Case cases[] = {
        {11, {1, 3, 2}}, {10, {2, 3, 1}}, {12, {2, 3, 1}}, {13, {1, 3, 2}},
        {27, {2, 3, 1}}, {34, {2, 1, 3}}, {37, {1, 3, 2}}, {43, {3, 1, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(regionRanking(w, c.statistic, 1, false, false), c.order) << "statistic " << c.statistic;
    // Leaving out the regions without any: both stock rankings keep the same regions.
    w.region(2)->products[4].stock = 0;
    EXPECT_EQ(regionRanking(w, 11, 1, false, true), (std::vector<int>{1, 3}));
    EXPECT_EQ(regionRanking(w, 10, 1, false, true), (std::vector<int>{3, 1}));
    // Allied with region 1 (5) or at war with it (6): only those, with the positive-only flag.
    w.region(1)->immediate.allied.add(3);
    w.region(1)->immediate.atWar.add(2);
    EXPECT_EQ(regionRanking(w, 5, 1, true, true), (std::vector<int>{3}));
    EXPECT_EQ(regionRanking(w, 6, 1, true, true), (std::vector<int>{2}));
    // A statistic the table does not list ranks by the region number, highest first.
    EXPECT_EQ(regionRanking(w, 99, 1, false, false), (std::vector<int>{3, 2, 1}));
    for (int r = 1; r <= 3; ++r) {
        Region& region = *w.region(r);
        region.products[4] = ProductRecord{};
        region.immediate.allied.clear();
        region.immediate.atWar.clear();
        region.immediate.flags = 0;
    }
    listFilterState() = ListFilterState{};
}

TEST_F(OfferLists, TheRelationsBoxFollowsHowTheRegionsStand)
{
    World& w = theWorld();
    Region& r = *w.region(1);
    r.immediate.allied.add(2);
    r.immediate.atWar.add(3);
    const struct {
        int other;
        const char* want;
    } cases[] = {{2, "STA2_5C"}, {3, "STA2_5A"}, {1, nullptr}, {0, nullptr}, {200, nullptr}};
    for (const auto& c : cases)
        EXPECT_STREQ(relationPanelName(w, r, c.other), c.want) << c.other;
    r.immediate.atWar.remove(3);
    EXPECT_STREQ(relationPanelName(w, r, 3), "STA2_5B");
    r.immediate.allied.remove(2);
}

TEST_F(OfferLists, RegionSteppingWrapsSkipsAndEndsAfterOnePass)
{
    World& w = theWorld();
    const struct {
        int from, step, excluded, want;
    } cases[] = {
        {3, 1, 1, 2},    // past the highest: wraps to 1, which is excluded, then 2
        {2, 0, 1, 3},    // a step of 0 goes back: 1 is excluded, wraps to 3
        {2, -1, 3, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stepRegion(w, c.from, c.step, c.excluded), c.want) << c.from << " " << c.step;
    // With the others eliminated there is nothing to step to: the selection stays.
    w.region(2)->status = kRegionEliminated;
    w.region(3)->status = kRegionEliminated;
    EXPECT_EQ(stepRegion(w, 1, 1, 1), 1);
}

} // namespace
