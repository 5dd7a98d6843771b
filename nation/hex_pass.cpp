// The daily hex pass: each region's count of hexes, its hex base population, the production
// bases of its urban and resource hexes and its capital candidate. (The defection of unsupplied claimed hexes and the units'
// stage of the day are not part of it yet.)
#include "nation/hex_pass.h"

#include <algorithm>

#include "world/world.h"
#include "nation/hex_maps.h"
#include "world/region.h"
#include "nation/world_market.h"
#include "world/game_setup.h"

namespace {

constexpr uint8_t kHexContested = 0x80;   // byte 6

} // namespace

void dailyHexPass(World& world)
{
    const WorldMarket* market = worldMarketOf(world);
    const bool running = world.state.turnCounter > 0;
    for (size_t i = 0; i < world.hexes.size(); ++i) {
        const Hex& h = world.hexes[i];
        if (h.owner == 0)
            continue;
        Region* R = world.region(h.owner);
        if (!R)
            continue;
        const float p = float(decodeHexPopulation(h.value));
        float P = p;
        const float published = R->work.publishedHexBasePopulation;
        if (running && published != 0.0f && R->civilianPopulation != 0.0f)
            P = p + p / published * R->civilianPopulation;
        const bool urban = (h.flags & kHexUrban) != 0;
        R->work.counterAWork += 1;

        if (h.supplyLevel != 0 && R->status != kRegionWorld && market) {
            const float supply = float(h.supplyLevel);
            float k;
            if (!(h.unitBits & kHexContested)) {
                k = supply * 0.0026666666f + 0.6666666f;
            } else {
                const float c = h.secondRegion == h.owner ? std::min(float(h.mapByte2) * 0.004166667f, 1.0f) : 0.0f;
                k = (supply * 0.008f + c + 1.0f) * 0.33333334f;
            }
            const uint16_t resources = uint16_t(h.mapBytes14[0] | (h.mapBytes14[1] << 8));
            for (int q = 0; q < kProductCount; ++q) {
                const WorldMarketProduct& wm = market->products[q];
                const int level = (resources >> (2 * q)) & 3;
                const float A = wm.bwmterrain ? market->hexresmults[level] : 0.0f;
                const float s = R->simulated.products[q].exportShare;   // the production setting
                ProductRecord& rec = R->products[q];
                if (urban) {
                    const float urbanFactor = q == 7 ? regionModifiers(R->index).urban : 1.0f;
                    const float u = std::min(P, 50000.0f) * 0.00002f * wm.wmurbanproduction * urbanFactor * k;
                    rec.productionBase += s * u;
                    rec.urbanBase += s * u;
                    rec.potentialBase += u;
                }
                if (A != 0.0f) {
                    const float r = (P < 500.0f ? P * 0.0016f + 0.2f : 1.0f) * A * k;
                    rec.resourceBase += s * r;
                    rec.productionBase += s * r;
                    rec.potentialBase += r;
                }
            }
        }
        R->hexBasePopulation += p;
        if (!urban)
            R->work.ruralPopulation += P;
        // The most populous urban hex is the day's candidate for the capital.
        if (urban && P > R->capitalCandidatePopulation) {
            R->capitalCandidatePopulation = P;
            const int width = world.header.width;
            R->capitalCandidate = width > 0 ? packHex(int(i % size_t(width)), int(i / size_t(width))) : 0;
        }
    }
}
