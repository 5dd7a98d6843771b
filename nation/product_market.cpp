// The product consumption pass of a region: each product's day of use from stock, the
// shortage news, the supply-satisfaction index and the valued surplus and deficit.
#include <algorithm>
#include <cmath>

#include "world/world.h"
#include "nation/economy.h"
#include "world/region.h"
#include "platform/floatmode.h"
#include "nation/world_market.h"

// Takes one day of consumer use out of each product's stock, then prices the gap between
// production and demand. Demand arrives as a yearly rate and is divided by 365; when stock falls
// short, use is cut to what is there, news goes out by severity and supply satisfaction may drop.
// The stock must be reduced before the export offer is capped by it. Without a market record
// satisfaction stays unchanged and the market price counts as zero.
void Region::productMarketPass(World& world)
{
    const WorldMarket* market = worldMarketOf(world);
    const Region* worldEntity = world.region(0);
    daySurplusValue = 0;
    dayDeficitValue = 0;
    for (int p = 0; p < kProductCount; ++p) {
        ProductRecord& rec = products[p];
        const float daily = rec.consumerDemand * 0.0027397261f;
        float used = daily;
        if (rec.stock < daily) {
            rec.flags |= kProductShortage;
            const uint32_t product = uint32_t(p);
            // For a daily use of 100, a stock of 95 is silent, 70 sends the small notice and 30
            // the large ones.
            if (rec.stock >= 0.9f * daily) {
                // a small shortage goes unreported
            } else if (rec.stock >= 0.5f * daily) {
                const int templates[4] = {kNewsShortageSmall, kNewsShortageSmall, kNewsShortageSmall, kNewsShortageSmall};
                broadcastNews(world, index, templates, {product, 0, 0, 0});
            } else {
                const int templates[4] = {kNewsShortageLarge, kNewsShortageLarge, kNewsShortageLarge, kNewsShortageLarge};
                broadcastNews(world, index, templates, {product, 0, 0, 0});
                broadcastNews(world, index, {0, kNewsShortageToAllies, 0, 0}, {product, 0, 0, 0});
                // News numbers are whole: the share of the day's use in stock goes as a percentage.
                const uint32_t percent = uint32_t(plat::floatToInt(rec.stock / daily * 100.0f));
                // With a use of 100 and a stock of 30 the numbers are the product, 70 missing, the
                // product again and 30 percent.
                const uint32_t numbers[4] = {product, uint32_t(plat::floatToInt(daily - rec.stock)), product, percent};
                postOwnNews(world, index, kNewsShortageDetail, numbers);
            }
            if (rec.consumerDemand > 0.0f && market && market->products[p].wmprodperpersonmax > 0.0f)
                supplySatisfaction = (std::sqrt(rec.stock / daily + 0.01f) + 19.0f) * supplySatisfaction * 0.05f;
            // Demand is rewritten as the yearly rate the stock could cover, so the total below
            // counts real use.
            rec.consumerDemand = rec.stock * 365.0f;
            used = rec.stock;
        }
        rec.stock = rec.stock - used;
        if (rec.stock < 2.0f)
            rec.stock = 0;
        rec.industrialUseCopy = rec.industrialUsePerDay;
        // From here the field holds all use, industrial included, as a yearly rate; the daily
        // figure must therefore be taken before this line.
        rec.consumerDemand = (rec.industrialUsePerDay + rec.regionProducts[2]) * 365.0f + rec.consumerDemand;
        rec.exportOffer = std::min(rec.exportOffer, rec.stock);
        if (rec.totalDemand <= rec.production) {
            daySurplusValue += (rec.production - rec.totalDemand) * rec.fullUnitCost;
        } else {
            const float worldPrice = worldEntity ? worldEntity->products[p].salesSettingCopy : 0.0f;
            const float fullCost = market ? market->products[p].wmfullcost * 1.2f : 0.0f;
            // A deficit is valued at the highest of three prices: 200 missing at 5, 4.8 and 6 adds
            // 1200.
            dayDeficitValue += (rec.totalDemand - rec.production) * std::max({worldPrice, fullCost, rec.fullUnitCost});
        }
    }
}
