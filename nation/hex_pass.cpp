// The daily hex pass. The hex economy (defection, production bases, units) comes with the
// daily economy; what the day's capital check needs is here: each region's count of owned
// hexes, the people living on them and its capital candidate, the most populous urban hex.
#include "nation/hex_pass.h"

#include "core/hex.h"
#include "core/world.h"
#include "nation/hex_maps.h"
#include "nation/region.h"

void dailyHexPass(World& world)
{
    const WorldState& state = world.state;
    const size_t count = world.hexes.size();
    for (size_t i = 0; i < count; ++i) {
        const Hex& hex = world.hexes[i];
        if (hex.owner == 0)
            continue;
        Region* r = world.region(hex.owner);
        if (!r)
            continue;
        r->work.counterAWork += 1;
        const float people = float(decodeHexPopulation(hex.value));
        r->work.hexBasePopulation += people;
        if (!(hex.flags & kHexUrban))
            continue;
        float population = people;
        const float base = r->work.publishedHexBasePopulation;
        if ((state.stateFlags & kStateFlagRunning) && base != 0.0f && r->civilianPopulation != 0.0f)
            population = population + population / base * r->civilianPopulation;
        if (population > r->capitalCandidatePopulation) {
            r->capitalCandidatePopulation = population;
            const int width = world.header.width;
            r->capitalCandidate = width > 0 ? packHex(int(i % size_t(width)), int(i / size_t(width))) : 0;
        }
    }
}
