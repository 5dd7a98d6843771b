// The daily market pass: offers and bids at the world price, fill ratios, trades against
// the world entity (region 0) in region order, and the price move inside the product's band.
#include "nation/world_market.h"

#include <algorithm>

#include "world/world.h"
#include "world/region.h"
#include "world/run_tally.h"

// Clears each product's market once at a fixed world price and then moves that price for the next
// pass. A first sweep over the live regions sums supply and demand, and those totals with the
// world entity's stock give the fill ratios. A second sweep trades each region against the entity,
// which takes the opposite side of every sale and purchase. The steps depend on this order: the
// ratios must be final before the first trade, and the price step reads the stock the trades leave
// behind.
void worldMarketPass(World& world)
{
    WorldMarket* market = worldMarketOf(world);
    Region* W = world.region(0);
    if (!market || !W)
        return;
    const int last = world.lastRegionIndex();
    WorldMarketProduct* products = market->products;

    for (int p = 0; p < kProductCount; ++p)
        products[p].supply = products[p].demand = 0;
    for (int i = 1; i <= last; ++i) {
        const Region* R = world.region(i);
        if (!R || !R->isLive())
            continue;
        for (int p = 0; p < kProductCount; ++p) {
            WorldMarketProduct& wm = products[p];
            const float price = wm.worldPrice;
            // A product without a price (a record whose full cost is 0) never trades: the
            // treasury quotients below are only taken for a positive price.
            if (!(price > 0.0f))
                continue;
            const ProductRecord& rec = R->products[p];
            const ProductPolicy& B = R->simulated.products[p];
            if (rec.salesSettingCopy <= price)
                wm.supply += rec.exportOffer;
            if (price <= B.importPriceLimit)
                wm.demand += rec.importNeed;
            // The standing order counts only as far as the treasury reaches: with 500 in hand, a
            // price of 10 and an order for 80 units, it adds 50. The import need above is added
            // without that limit.
            if (price <= B.purchaseOrderPriceLimit && R->treasury > 0.0f)
                wm.demand += std::min(B.purchaseOrderQuantity, R->treasury / price);
        }
    }

    for (int p = 0; p < kProductCount; ++p) {
        WorldMarketProduct& wm = products[p];
        const float stock = W->products[p].stock;
        // Demand weighs seven times here, so sellers are cut back only in a clear glut. Supply
        // 1000, demand 100 and no stock give (10 + 700) / 1000 = 0.71.
        wm.sellerFill = wm.supply >= 1.0f ? (wm.supply * 0.01f + wm.demand * 7.0f) / (stock + wm.supply) : 1.0f;
        // Supply 100, stock 100 and demand 400 give 0.5, so buyers get half of what they want.
        wm.buyerFill = wm.demand >= 1.0f ? (stock + wm.supply) / wm.demand : 1.0f;
        wm.sellerFill = std::min(wm.sellerFill, 1.0f);
        wm.buyerFill = std::min(wm.buyerFill, 1.0f);
    }

    for (int i = 1; i <= last; ++i) {
        Region* R = world.region(i);
        if (!R || !R->isLive())
            continue;
        for (int p = 0; p < kProductCount; ++p) {
            const WorldMarketProduct& wm = products[p];
            const float price = wm.worldPrice;
            ProductRecord& rec = R->products[p];
            ProductRecord& store = W->products[p];
            ProductPolicy& B = R->simulated.products[p];
            if (!(price > 0.0f)) {
                rec.exportOffer = std::min(rec.exportOffer, rec.stock);
                continue;
            }
            if (rec.salesSettingCopy <= price && rec.exportOffer > 0.0f && wm.sellerFill > 0.0f) {
                const float q = rec.exportOffer * wm.sellerFill;
                const float v = price * q;
                R->dayMarketSales += v;
                R->dayTradeReceipts += v;
                R->treasury += v;
                RunTally::add(runTally().tradeReceipts, double(v));
                rec.exportOffer -= q;
                // Small remainders are dropped: an offer of 30 at a fill of 0.71 sells 21.3, and
                // the 8.7 left become 0.
                if (rec.exportOffer < 10.0f)
                    rec.exportOffer = 0;
                rec.stock -= q;
                if (rec.stock < 2.0f)
                    rec.stock = 0;
                rec.tradedQuantity += q;
                rec.tradedValue += v;
                W->dayMarketPurchases += v;
                W->treasury -= v;
                store.stock += q;
                store.tradedQuantity -= q;
                store.tradedValue -= v;
            }
            const bool importAllowed = price <= B.importPriceLimit;
            const bool orderAllowed = price <= B.purchaseOrderPriceLimit;
            // The treasury already holds the receipts of the sale above, so a region can pay for
            // imports with what it has just sold. Earlier products draw on the money first.
            if (R->treasury > 0.0f && (importAllowed || orderAllowed) && B.purchaseOrderQuantity + rec.importNeed > 0.0f &&
                wm.buyerFill > 0.0f) {
                float q1 = 0, c1 = 0;
                if (importAllowed) {
                    // With a fill of 0.5, a need of 100, a price of 10 and a treasury of 300, the
                    // region gets 30 units, not 50, and has nothing left for its standing order.
                    q1 = std::min(wm.buyerFill * rec.importNeed, R->treasury / price);
                    c1 = price * q1;
                    R->treasury -= c1;
                }
                float q2 = 0, c2 = 0;
                if (R->treasury > 0.0f && orderAllowed) {
                    q2 = std::min(wm.buyerFill * B.purchaseOrderQuantity, R->treasury / price);
                    c2 = price * q2;
                    R->treasury -= c2;
                }
                const float q = q1 + q2, c = c1 + c2;
                // Only the standing order is used up by the purchase; the import need keeps its
                // value here.
                B.purchaseOrderQuantity -= q2;
                R->dayMarketPurchases += c;
                R->dayTradePayments += c;
                rec.stock += q;
                rec.tradedQuantity -= q;
                rec.tradedValue -= c;
                W->dayMarketSales += c;
                W->treasury += c;
                store.stock -= q;
                store.tradedQuantity += q;
                store.tradedValue += c;
            }
            // The stock may have been rounded down to 0 above, so the offer is cut again to what
            // is really there.
            rec.exportOffer = std::min(rec.exportOffer, rec.stock);
        }
    }

    for (int p = 0; p < kProductCount; ++p) {
        WorldMarketProduct& wm = products[p];
        float& stock = W->products[p].stock;
        wm.previousPrice = wm.worldPrice;
        float price = wm.worldPrice;
        // A shortage on both tests raises the price by 1.02 * 1.01, from 100 to 103.02. A glut on
        // all three lowers it by 0.99 * 0.995 * 0.995, to about 98.01.
        price *= stock < wm.demand ? 1.02f : 0.99f;
        if (stock + wm.demand < wm.supply)
            price *= 0.995f;
        price *= wm.demand < wm.supply ? 0.995f : 1.01f;
        if (price < wm.wmmargin * wm.wmfullcost)
            price *= 1.015f;
        // The band runs from half the full cost to ten times it. A full cost of 0 pins the price
        // to 0, which keeps the product out of the next pass.
        price = std::max(price, wm.wmfullcost * 0.5f);
        price = std::min(price, wm.wmfullcost * 10.0f);
        wm.worldPrice = price;
        if (stock < 2.0f)
            stock = 0;
    }
}
