// The production and product stock passes of a region: consumer demand with its price
// elasticity, then the stock, the export offer and the import need of each product.
// Single precision in the given order: every peer must reach the same bits.
#include <algorithm>
#include <cmath>

#include "world/world.h"
#include "world/run_tally.h"
#include "nation/economy.h"
#include "world/region.h"
#include "nation/world_market.h"

void Region::productionPass(World& world)
{
    const WorldMarket* market = worldMarketOf(world);
    if (!market)
        return;
    const float burden = blockAverage(1);
    for (int p = 0; p < kProductCount; ++p) {
        ProductRecord& rec = products[p];
        const WorldMarketProduct& wm = market->products[p];
        if (rec.domesticPrice <= 0.01f)
            rec.domesticPrice = 0.01f;
        const float P = rec.domesticPrice;
        const float W = std::max(gdpc - 500.0f, 300.0f);
        // A world record without a base GDP per head gives the lowest output per person.
        const float span = market->gdpcbase != 0.0f
                               ? (wm.wmprodperpersonmax - wm.wmprodperpersonmin) * W / (market->gdpcbase + market->gdpcbase)
                               : 0.0f;
        const float D = (span + wm.wmprodperpersonmin) * world.effects[index][p] * totalPopulation;
        float A = D;
        if (D > 0.0f) {
            const float S = std::max(simulated.products[p].priceSetting, 0.1f);
            float E = (wm.wmbasecost * 1.3f) / ((simulated.taxRates[4] + 1.0f) * P * S) + 0.01f;
            if (E > 1.0f)
                E = fourthRoot(E);
            A = E * D;
            if (E > 1.0f)
                E = std::sqrt(E);
            const float E2 = E;
            float G = 1.0f;
            if (E2 < 1.0f)
                G = E2 * E2;
            if (supplySatisfaction < G)
                G = (supplySatisfaction * 7.0f + G) * 0.125f;
            supplySatisfaction = (supplySatisfaction * 87.0f + G) * (1.0f / 88.0f);
            A = (1.5f - burden) * fourthRoot(E2) * A;
            if (A < D && A < 0.5f * D && E2 < 0.65f && simulated.products[p].priceSetting > 1.6f) {
                const uint32_t numbers[4] = {uint32_t(p), 0, 0, 0};
                postOwnNews(world, index, kNewsPriceCutsDemand, numbers);
            }
        }
        rec.consumerDemand = rec.consumerDemandCopy = A;
        rec.industrialDemandCopy = rec.industrialDemandPerDay;
        rec.totalDemand = (rec.industrialDemandPerDay + rec.regionProducts[1]) * 365.0f + A;
    }
}

float stockWithDayOutput(const ProductRecord& product)
{
    const float stock = product.stock + product.production * (1.0f / 365.0f);
    return stock < 2.0f ? 0.0f : stock;
}

void Region::productStockPass(World& world)
{
    const WorldMarket* market = worldMarketOf(world);
    // The immediate block's sale amounts and sales settings are shared with immediate
    // command runs, which hold the command-queue lock.
    plat::Lock queueLock(world.commandQueueLock);
    for (int p = 0; p < kProductCount; ++p) {
        ProductRecord& rec = products[p];
        ProductPolicy& sim = simulated.products[p];
        const float price = market ? market->products[p].worldPrice : 0.0f;
        rec.stock = stockWithDayOutput(rec);
        runTally().addProduced(index, p, double(rec.production) * (1.0 / 365.0));
        // The day's output at home prices: the first six products and the rest (money per day).
        work.dayBudget.runOfFive[p < 6 ? 0 : 1] += rec.production * (1.0f / 365.0f) * rec.domesticPrice;
        rec.exportOffer = rec.exportOffer + sim.saleAmount;
        if (rec.exportOffer < 10.0f)
            rec.exportOffer = 0;
        sim.saleAmount = 0;
        immediate.products[p].saleAmount = 0;
        rec.salesSettingCopy = sim.salesSetting;
        rec.importNeed = 0;
        if (rec.production <= rec.totalDemand && sim.importPriceLimit > 0.0f) {
            float need;
            if (p == 7)
                need = (rec.totalDemand - rec.production) * 0.00276712328f;
            else
                need = std::max(rec.totalDemand * 0.007f - rec.stock, 0.0f);
            rec.importNeed = need;
            dayImportValue += need * price;
        } else if (rec.production > rec.totalDemand && sim.exportShare > 0.0f) {
            const float v = (rec.production - rec.totalDemand) * sim.exportShare * (1.0f / 365.0f);
            rec.exportOffer += v;
            dayExportValue += v * price;
        }
        immediate.products[p].salesSetting = rec.salesSettingCopy;
        sim.salesSetting = rec.salesSettingCopy;
        rec.exportOffer = std::min(rec.exportOffer, rec.stock);
    }
}
