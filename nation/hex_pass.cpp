// The daily hex pass: each region's count of hexes, the defection of unsupplied claimed
// hexes to a neighbour at war, its hex base population, the production bases of its urban
// and resource hexes, its capital candidate and notable urban hex, and each hex's contested
// flag. (The units' stage of the day is not part of it yet.)
#include "nation/hex_pass.h"

#include <algorithm>

#include "world/world.h"
#include "nation/hex_maps.h"
#include "world/region.h"
#include "nation/world_market.h"
#include "world/game_setup.h"
#include "world/unit_record.h"
#include "world/unit_types.h"
#include "military/unit_transfer.h"

namespace {

constexpr uint8_t kHexContested = 0x80;   // byte 6
constexpr uint8_t kContestedLoyalty = 240;
constexpr int kDefectionTurn = 2;         // no hex defects before the third turn
constexpr uint32_t kDefenderExcluded2 = 0xA000 | 0x20;   // second flag word bits that rule a unit out

// A unit that holds its hex for region o: in play, with elements, o's own or an ally's that
// is not at war with o, of a type that is not flagged out, and at full strength or on its
// own region's ground.
bool defends(World& world, const CUnitList& u, int o, const Hex& hex)
{
    if ((u.stateFlags2 & kDefenderExcluded2) || (u.stateFlags & (kUnitRemoved | 0x1)) || u.itemCount == 0.0f)
        return false;
    const Region* R = world.region(o);
    if (!R)
        return false;
    if (u.owner != o && !(R->simulated.allied.has(u.owner) && !R->simulated.atWar.has(u.owner)))
        return false;
    if (size_t(u.unitType) >= world.unitTypes.size() || (world.unitTypes[u.unitType].flags & 0x80000000u))
        return false;
    return u.itemCount >= 0.99f * u.fullCount || hex.owner == u.owner;
}

bool defended(World& world, int x, int y, int o)
{
    for (int d = -1; d < 6; ++d) {
        int nx = x, ny = y;
        if (d >= 0 && !hexNeighbour(world, x, y, d, nx, ny))
            continue;
        const Hex& n = world.hexes[size_t(ny) * size_t(world.header.width) + size_t(nx)];
        size_t steps = 0;
        for (const CUnitList* u = world.unitFromHandle(n.units); u && steps <= world.storedUnitCount();
             u = u->nextInHex, ++steps)
            if (defends(world, *u, o, n))
                return true;
    }
    return false;
}

// An unsupplied hex that its owner o holds against a neighbour at war with o: the neighbour
// with the most supplied hexes around it (the claimant when it has any) takes it, unless
// it has no more of them than o or a defender stands on the hex or next to it. Returns the
// hex's owner after the step.
int defection(World& world, size_t i, Hex& h)
{
    const int o = h.owner;
    const int width = world.header.width;
    const int x = int(i % size_t(width)), y = int(i / size_t(width));
    int count[kMaxRegions] = {};
    int best = -1, bestCount = 0;
    for (int d = 0; d < 6 && i != 0; ++d) {
        int nx, ny;
        if (!hexNeighbour(world, x, y, d, nx, ny))
            continue;
        const Hex& n = world.hexes[size_t(ny) * size_t(width) + size_t(nx)];
        if (n.supplyLevel <= 1)
            continue;
        if (n.owner == o) {
            ++count[o];
            continue;
        }
        const Region* N = world.region(n.owner);
        if (!N || !N->simulated.atWar.has(o))
            continue;
        if (++count[n.owner] > bestCount) {
            bestCount = count[n.owner];
            best = n.owner;
        }
    }
    if (count[h.secondRegion] > 0)
        best = h.secondRegion;
    if (best < 0 || best == o || count[best] <= count[o])
        return o;
    if (defended(world, x, y, o))
        return o;
    unitHexEntry(world, h, best, 0, 15, 0, 1);
    return h.owner;
}

} // namespace

void dailyHexPass(World& world)
{
    const WorldMarket* market = worldMarketOf(world);
    const bool running = world.state.turnCounter > 0;
    const int width = world.header.width;
    for (size_t i = 0; i < world.hexes.size(); ++i) {
        Hex& h = world.hexes[i];
        if (h.owner == 0)
            continue;
        Region* R = world.region(h.owner);
        if (!R)
            continue;
        R->work.counterAWork += 1;
        const uint32_t packed = width > 0 ? packHex(int(i % size_t(width)), int(i / size_t(width))) : 0;
        if (h.secondRegion != 0 && world.state.turnCounter >= kDefectionTurn && h.supplyLevel == 0 && width > 0) {
            // The rest of the pass counts the hex for whoever holds it after the step.
            if (Region* now = world.region(defection(world, i, h)))
                R = now;
        }
        const float p = float(decodeHexPopulation(h.value));
        float P = p;
        const float published = R->work.publishedHexBasePopulation;
        if (running && published != 0.0f && R->civilianPopulation != 0.0f)
            P = p + p / published * R->civilianPopulation;
        const bool urban = (h.flags & kHexUrban) != 0;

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
            R->capitalCandidate = packed;
        }
        // A notable urban hex of the day, picked by the population word, the day and the game.
        if (urban && (uint32_t(h.value) + world.state.currentDay + world.setup.head.randomId + uint32_t(i)) % 127 == 0)
            R->notableHex = packed;
        // The contested flag: a hex its claimant holds is contested while its loyalty is
        // below 240; one held by another region always is.
        if (h.owner == h.secondRegion && h.mapByte2 >= kContestedLoyalty)
            h.unitBits &= uint8_t(~kHexContested);
        else
            h.unitBits |= kHexContested;
    }
}
