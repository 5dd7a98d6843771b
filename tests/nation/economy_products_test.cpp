// The product side of the daily economy: consumer demand, stock, export and import, the
// day's consumption with its shortage news and valuation, and the world market.
#include <gtest/gtest.h>

#include <cmath>

#include "nation/economy.h"
#include "nation/world_market.h"
#include "sim/daily_update.h"
#include "tests/sim_fixture.h"

namespace {

struct EconomyWorld : SimWorld {
    WorldMarket& market = *worldMarketOf(*world);
    EconomyWorld() {
        world->state.turnCounter = 1;   // news is filed only after the first turn
        market.gdpcbase = 12000.0f;
        market.gdpcReference = 12000.0f;
        market.primerate = 0.05f;
        for (int p = 0; p < kProductCount; ++p) {
            WorldMarketProduct& wm = market.products[p];
            wm.wmbasecost = 100.0f;
            wm.wmfullcost = 150.0f;
            wm.wmprodperpersonmax = 0.02f;
            wm.wmprodperpersonmin = 0.01f;
            wm.wmmargin = 1.0f;
            wm.worldPrice = 150.0f;
        }
        for (int r = 0; r <= 2; ++r)
            for (float& factor : world->effects[r])
                factor = 1.0f;
        for (int r = 1; r <= 2; ++r) {
            Region& R = region(r);
            R.totalPopulation = 1.0e6f;
            R.gdpc = 12500.0f;
            R.supplySatisfaction = 1.0f;
            for (int p = 0; p < kProductCount; ++p) {
                R.products[p].domesticPrice = 100.0f;
                R.simulated.products[p].priceSetting = 1.0f;
            }
        }
        for (int id : {kNewsShortageSmall, kNewsShortageLarge, kNewsShortageDetail, kNewsShortageToAllies,
                       kNewsPriceCutsDemand})
            addNewsTemplate(id);
    }
    std::vector<int> templates(int r) {
        std::vector<int> ids;
        for (const CNewsList* item : news(r))
            ids.push_back(item->templateId);
        return ids;
    }
};

} // namespace

// Demand follows income per head from a floor of 800: below it every region demands as if
// it had 800. A factor of 0 leaves only the industrial and further daily demand.
TEST(ProductionPass, DemandFloorAndZeroFactor) {
    EconomyWorld f;
    Region& a = f.region(1);
    Region& b = f.region(2);
    a.gdpc = 200.0f;
    b.gdpc = 800.0f;
    f.world->effects[1][3] = 0.0f;
    a.products[3].industrialDemandPerDay = 2.0f;
    a.products[3].regionProducts[1] = 1.0f;
    a.productionPass(*f.world);
    b.productionPass(*f.world);
    EXPECT_EQ(a.products[0].consumerDemand, b.products[0].consumerDemand);
    // W = 300: (0.01 x 300 / 24000 + 0.01) x 1e6 = 10125 before the price and the taxes.
    const float raw = 10125.0f;
    // Elasticity 1.31 counts with its fourth root, and its eighth root once more under the
    // tax factor 1.5.
    EXPECT_NEAR(a.products[0].consumerDemand, raw * 1.5f * std::pow(1.31f, 9.0f / 32.0f), 1.0f);
    EXPECT_EQ(a.products[3].consumerDemand, 0.0f);
    EXPECT_EQ(a.products[3].totalDemand, 3.0f * 365.0f);
    EXPECT_EQ(a.products[3].industrialDemandCopy, 2.0f);
    EXPECT_TRUE(f.news(1).empty());
}

// A price setting far above the market chokes demand and posts news 283 with the product.
TEST(ProductionPass, HighPriceSettingPostsNews) {
    EconomyWorld f;
    Region& r = f.region(1);
    r.simulated.products[5].priceSetting = 4.0f;
    r.products[5].domesticPrice = 200.0f;
    r.productionPass(*f.world);
    ASSERT_EQ(f.templates(1), std::vector<int>{kNewsPriceCutsDemand});
    EXPECT_EQ(f.news(1)[0]->args[0], 5u);
    EXPECT_LT(r.supplySatisfaction, 1.0f);
}

// Stock, offer and the import or export rule of one product.
TEST(ProductStockPass, StockOfferImportAndExport) {
    const struct Case {
        int product;
        float stock, production, totalDemand, offer, sale;
        float wantStock, wantOffer, wantImport;
    } cases[] = {
        {0, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},              // stock below 2 after production: 0
        {0, 100.0f, 365.0f, 365.0f, 4.0f, 5.0f, 101.0f, 0.0f, 0.0f},      // offer 9 < 10: 0; equal: import rule
        {0, 1.0f, 3650.0f, 3650.0f, 0.0f, 0.0f, 11.0f, 0.0f, 3650.0f * 0.007f - 11.0f},
        {7, 50.0f, 3650.0f, 7300.0f, 0.0f, 0.0f, 60.0f, 0.0f, 3650.0f * 0.00276712328f},
        {0, 50.0f, 7300.0f, 3650.0f, 0.0f, 0.0f, 70.0f, 10.0f, 0.0f},     // export 10 a day
        {0, 50.0f, 7300.0f, 3650.0f, 100.0f, 0.0f, 70.0f, 70.0f, 0.0f},   // offer capped at the stock
    };
    for (const Case& c : cases) {
        EconomyWorld f;
        Region& r = f.region(1);
        ProductRecord& rec = r.products[c.product];
        ProductPolicy& policy = r.simulated.products[c.product];
        rec.stock = c.stock;
        rec.production = c.production;
        rec.totalDemand = c.totalDemand;
        rec.exportOffer = c.offer;
        policy.saleAmount = c.sale;
        r.immediate.products[c.product].saleAmount = 7.0f;
        policy.importPriceLimit = 200.0f;
        policy.exportShare = 1.0f;
        policy.salesSetting = 120.0f;
        r.productStockPass(*f.world);
        EXPECT_NEAR(rec.stock, c.wantStock, 1e-3f) << c.product << " " << c.stock;
        EXPECT_NEAR(rec.exportOffer, c.wantOffer, 1e-3f) << c.product << " " << c.stock;
        EXPECT_NEAR(rec.importNeed, c.wantImport, 1e-3f) << c.product << " " << c.stock;
        EXPECT_NEAR(r.dayImportValue, c.wantImport * 150.0f, 0.5f);
        EXPECT_EQ(policy.saleAmount, 0.0f);
        EXPECT_EQ(r.immediate.products[c.product].saleAmount, 0.0f);
        EXPECT_EQ(r.immediate.products[c.product].salesSetting, 120.0f);
    }
}

// The day's use from stock: no shortage at exactly the day's use, a small one cuts the
// index silently, a large one posts the news chain, and an empty stock scales the index
// by (sqrt(0.01) + 19) x 0.05.
TEST(ProductMarketPass, ShortagesAndSatisfaction) {
    const struct Case {
        float stock;                 // in days of use
        bool shortage;
        std::vector<int> own;        // templates the region itself receives
        float factor;                // of the satisfaction index
    } cases[] = {
        {1.0f, false, {}, 1.0f},
        {0.95f, true, {}, (std::sqrt(0.95f + 0.01f) + 19.0f) * 0.05f},
        {0.7f, true, {kNewsShortageSmall}, (std::sqrt(0.7f + 0.01f) + 19.0f) * 0.05f},
        {0.0f, true, {kNewsShortageLarge, kNewsShortageDetail}, 0.955f},
    };
    for (const Case& c : cases) {
        EconomyWorld f;
        Region& r = f.region(1);
        ProductRecord& rec = r.products[4];
        rec.consumerDemand = 36500.0f;
        const float daily = rec.consumerDemand * 0.0027397261f;
        rec.stock = daily * c.stock;
        r.productMarketPass(*f.world);
        EXPECT_EQ((rec.flags & kProductShortage) != 0, c.shortage) << c.stock;
        EXPECT_EQ(f.templates(1), c.own) << c.stock;
        EXPECT_NEAR(r.supplySatisfaction, c.factor, 1e-5f) << c.stock;
        EXPECT_EQ(rec.stock, 0.0f) << c.stock;
        EXPECT_NEAR(rec.consumerDemand, daily * c.stock * 365.0f, 0.5f) << "the day's use, as a yearly figure";
        if (c.stock == 0.0f) {
            const CNewsList* detail = f.news(1)[1];
            EXPECT_EQ(detail->args[0], 4u);
            EXPECT_EQ(detail->args[1], uint32_t(plat::floatToInt(daily)));
            EXPECT_EQ(detail->args[3], 0u) << "no stock: 0 % of the day's use";
        }
    }
    // A region allied to the local one tells it of its shortage twice.
    EconomyWorld f;
    Region& other = f.region(2);
    other.simulated.allied.add(1);
    other.products[4].consumerDemand = 36500.0f;
    other.productMarketPass(*f.world);
    EXPECT_EQ(f.templates(1), (std::vector<int>{kNewsShortageLarge, kNewsShortageToAllies}));
}

// Surplus and deficit are valued from yearly production and demand, not from the stock:
// the deficit at the highest of the world entity's price, 1.2 x full cost and own unit value.
TEST(ProductMarketPass, SurplusAndDeficitValuation) {
    EconomyWorld f;
    Region& r = f.region(1);
    f.region(0).products[1].salesSettingCopy = 400.0f;
    r.products[0] = ProductRecord{};
    r.products[0].production = 1000.0f;
    r.products[0].totalDemand = 400.0f;
    r.products[0].fullUnitCost = 3.0f;
    r.products[1].production = 100.0f;
    r.products[1].totalDemand = 300.0f;
    r.products[2].totalDemand = 10.0f;
    r.products[2].fullUnitCost = 500.0f;
    r.products[3].totalDemand = 10.0f;
    r.productMarketPass(*f.world);
    EXPECT_EQ(r.daySurplusValue, 600.0f * 3.0f);
    EXPECT_EQ(r.dayDeficitValue, 200.0f * 400.0f + 10.0f * 500.0f + 10.0f * 180.0f);
}

// The market: fill ratios from the offers and bids, trades in region order against the
// world entity, a buyer limited by its treasury, and the price move inside its band.
TEST(WorldMarketPass, FillRatiosTradesAndPrice) {
    EconomyWorld f;
    Region& w = f.region(0);
    Region& seller = f.region(1);
    Region& buyer = f.region(2);
    WorldMarketProduct& wm = f.market.products[2];
    w.products[2].stock = 10.0f;
    seller.products[2].stock = 500.0f;
    seller.products[2].exportOffer = 100.0f;
    seller.products[2].salesSettingCopy = 100.0f;
    buyer.treasury = 150.0f * 30.0f;              // pays for 30 units
    buyer.products[2].importNeed = 200.0f;
    buyer.simulated.products[2].importPriceLimit = 200.0f;
    buyer.products[3].importNeed = 5.0f;
    buyer.simulated.products[3].importPriceLimit = 100.0f;   // below the price: no bid
    worldMarketPass(*f.world);

    EXPECT_EQ(wm.supply, 100.0f);
    EXPECT_EQ(wm.demand, 200.0f);
    EXPECT_EQ(wm.sellerFill, 1.0f);               // (1 + 1400) / 110, limited to 1
    EXPECT_FLOAT_EQ(wm.buyerFill, 0.55f);
    EXPECT_EQ(f.market.products[3].demand, 0.0f);
    EXPECT_EQ(seller.treasury, 15000.0f);
    EXPECT_EQ(seller.products[2].stock, 400.0f);
    EXPECT_EQ(seller.products[2].exportOffer, 0.0f);
    EXPECT_NEAR(buyer.products[2].stock, 30.0f, 1e-3f);
    EXPECT_NEAR(buyer.treasury, 0.0f, 1e-2f);
    EXPECT_NEAR(w.products[2].stock, 80.0f, 1e-3f);
    EXPECT_NEAR(w.treasury, -15000.0f + 4500.0f, 0.5f);
    EXPECT_NEAR(buyer.products[2].tradedValue, -4500.0f, 0.5f);
    // The world's stock (10) is below the demand and the demand above the supply.
    EXPECT_EQ(wm.previousPrice, 150.0f);
    EXPECT_NEAR(wm.worldPrice, 150.0f * 1.02f * 1.01f, 1e-3f);
}

TEST(WorldMarketPass, PriceBand) {
    const struct Case {
        float price, stock, supply;
        float want;
    } cases[] = {
        {2000.0f, 0.0f, 0.0f, 1500.0f},       // at most 10 x full cost
        {60.0f, 1000.0f, 50.0f, 75.0f},       // at least half the full cost
        {200.0f, 1000.0f, 50.0f, 200.0f * 0.99f * 0.995f},
        {200.0f, 10.0f, 50.0f, 200.0f * 0.99f * 0.995f * 0.995f},   // stock and demand below the supply
        {140.0f, 1000.0f, 0.0f, 140.0f * 0.99f * 1.01f * 1.015f},   // below margin x full cost
    };
    for (const Case& c : cases) {
        EconomyWorld f;
        WorldMarketProduct& wm = f.market.products[0];
        wm.worldPrice = c.price;
        f.region(0).products[0].stock = c.stock;
        f.region(1).products[0].exportOffer = c.supply;
        f.region(1).products[0].stock = c.supply;
        f.region(1).products[0].salesSettingCopy = 1.0f;
        worldMarketPass(*f.world);
        EXPECT_NEAR(wm.worldPrice, c.want, 1e-2f) << c.price;
    }
}

// A product whose full cost is 0 has no price: it never trades and nothing turns infinite.
TEST(WorldMarketPass, ZeroFullCostNeverTrades) {
    EconomyWorld f;
    WorldMarketProduct& wm = f.market.products[6];
    wm.wmfullcost = 0.0f;
    wm.worldPrice = 0.0f;
    Region& r = f.region(1);
    r.treasury = 1000.0f;
    r.products[6].stock = 50.0f;
    r.products[6].exportOffer = 50.0f;
    r.products[6].importNeed = 10.0f;
    r.simulated.products[6].purchaseOrderQuantity = 10.0f;
    r.simulated.products[6].purchaseOrderPriceLimit = 10.0f;
    worldMarketPass(*f.world);
    EXPECT_EQ(r.treasury, 1000.0f);
    EXPECT_EQ(r.products[6].stock, 50.0f);
    EXPECT_EQ(wm.worldPrice, 0.0f);
    EXPECT_TRUE(std::isfinite(wm.sellerFill) && std::isfinite(wm.buyerFill));
}

// One day through the sequencer: the import need set by the stock pass is bought on the
// world market before the day's consumption, so a region with no stock of its own but a
// market to buy from runs short of nothing; the world entity takes the money.
TEST(DailyEconomy, MarketServesTheSameDaysConsumption) {
    EconomyWorld f;
    Region& w = f.region(0);
    Region& r = f.region(1);
    r.civilianPopulation = 1.0e6f;
    r.treasury = 1.0e9f;
    r.simulated.products[0].importPriceLimit = 1000.0f;
    w.products[0].stock = 1.0e6f;
    for (int p = 1; p < kProductCount; ++p)
        f.world->effects[1][p] = 0.0f;
    runDailyUpdate(*f.world);

    const ProductRecord& rec = r.products[0];
    EXPECT_GT(rec.importNeed, 0.0f);
    EXPECT_FALSE(rec.flags & kProductShortage);
    EXPECT_NEAR(-rec.tradedQuantity, rec.importNeed, 1e-2f);
    EXPECT_GT(w.treasury, 0.0f);
    EXPECT_FLOAT_EQ(w.treasury, -rec.tradedValue);
    EXPECT_NEAR(rec.stock, rec.importNeed - rec.consumerDemandCopy * 0.0027397261f, 1.0f)
        << "bought and used the same day";
}
