// Region operations used at session start and by the daily passes.
#include "nation/region_ops.h"

#include "nation/region.h"

void initLeaderTable(World&, Region&) {}

int evaluateParties(World&, Region& region)
{
    // The party shares are recomputed with the region operations; until then the party
    // with the largest share as it stands wins (the lower number on equal shares).
    int best = 0;
    for (int p = 1; p < 4; ++p)
        if (region.partySupport[p] > region.partySupport[best])
            best = p;
    return best;
}

void absorbRegion(World&, Region& destination, Region& source)
{
    source.status = kRegionEmpty;
    if (destination.scenarioFlags & kRegionMasterData)
        return;
    Region& d = destination;
    Region& s = source;
    d.treasury += s.treasury;
    d.popminreserve += s.popminreserve;
    d.poptotalarmy += s.poptotalarmy;
    s.treasury = s.popminreserve = s.poptotalarmy = 0.0f;

    const float total = d.refpopulation + s.refpopulation;
    if (total > 0.0f) {
        auto average = [&](float& into, float from) {
            into = (into * d.refpopulation + from * s.refpopulation) / total;
        };
        average(d.gdpc, s.gdpc);
        average(d.loyalty, s.loyalty);
        average(d.lifeexp, s.lifeexp);
        average(d.crimerate, s.crimerate);
        average(d.civapproval, s.civapproval);
        average(d.milapproval, s.milapproval);
        average(d.literacy, s.literacy);
        average(d.unemployment, s.unemployment);
        // The religion shares are the record's twelve population-weighted values.
        for (int i = 0; i < 12; ++i)
            average(d.religions[i], s.religions[i]);
    }
    d.refpopulation += s.refpopulation;

    for (int p = 0; p < kProductCount; ++p) {
        d.products[p].stock += s.products[p].stock;
        s.products[p].stock = 0.0f;
    }
}
