// The bounds check of the daily economy's figures (the headless runner prints it).
#include "nation/economy.h"

#include <algorithm>
#include <cstdio>

#include "world/world.h"
#include "world/region.h"
#include "nation/world_market.h"

// Checks the stored figures of every human- or computer-run region against fixed ranges and
// collects what falls outside as text, leaving the world unchanged. Rates and totals are tested
// through one table of limits, the product records through a single shared range.
int checkEconomyBounds(const World& world, std::string& problems)
{
    int checked = 0;
    const int last = world.lastRegionIndex();
    auto report = [&problems](const Region& r, const char* name, float value) {
        char line[160];
        std::snprintf(line, sizeof line, "region %d: %s = %g\n", int(r.index), name, double(value));
        problems += line;
    };
    for (int i = 1; i <= last; ++i) {
        const Region* r = world.region(i);
        // Other regions are neither checked nor counted, so the result can be lower than the
        // highest region index.
        if (!r || (r->status != kRegionHuman && r->status != kRegionComputer))
            continue;
        ++checked;
        const struct {
            const char* name;
            float value, low, high;
        } figures[] = {
            {"treasury", r->treasury, -1e15f, 1e15f},
            {"population", r->totalPopulation, 0.0f, 1e10f},
            {"gdpc", r->gdpc, 1.0f, 1e7f},
            {"gdp", r->gdp, 0.0f, 1e17f},
            {"wealth index", r->wealthIndex, 0.0f, 100.0f},
            {"unemployment", r->unemployment, 0.0f, 1.0f},
            {"inflation", r->inflation, -1.0f, 10.0f},
            {"literacy", r->literacy, 0.0f, 1.0f},
            {"crime rate", r->crimerate, 1.0f, 1000.0f},
            {"credit rating", r->creditrating, 0.0f, 10.0f},
            {"supply satisfaction", r->supplySatisfaction, 0.0f, 10.0f},
            {"reserve", r->popminreserve, 0.0f, 1e10f},
            {"migrant inflow", r->migrantInflow, 0.0f, 1e12f},
            {"migrant outflow", r->migrantOutflow, 0.0f, 1e12f},
        };
        // Written as a negated in-range test because a NaN fails both comparisons and so gets
        // reported; testing for below low or above high would let it through.
        for (const auto& f : figures)
            if (!(f.value >= f.low && f.value <= f.high))
                report(*r, f.name, f.value);
        for (int p = 0; p < kProductCount; ++p) {
            const ProductRecord& rec = r->products[p];
            // The floor of -1 lets a product figure such as -0.5 pass without a report. The report
            // line names the region, but neither the product nor the field.
            for (float v : {rec.stock, rec.totalDemand, rec.production, rec.exportOffer, rec.importNeed})
                if (!(v >= -1.0f && v <= 1e15f))
                    report(*r, "product figure", v);
        }
    }
    return checked;
}
