// Game-start hex maps: the supply spread, the population spread and the line-of-sight map.
#include "nation/hex_maps.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "world/unit_record.h"
#include "world/world.h"
#include "military/hex_work_queue.h"
#include "world/region.h"
#include "world/game_setup.h"
#include "platform/floatmode.h"

namespace {

// Fills per-hex data from units and regions. computeSupplyLevels floods supply outward from hexes
// with facilities, using the value array of the shared hex work queue, and writes the result to
// the hexes. hexSpreadPass weighs each hex by that level to share out a region's civilian
// population, so supply has to be computed first. The line-of-sight map is separate: it is built
// from hex ownership and then consulted to tell whether the local player sees a hex.
constexpr uint32_t kTerrainNoPopulation = 0x1;
constexpr uint32_t kFacilityFlag = 0x2000;
constexpr uint32_t kModeOneDesignFlag = 0x40;


// The supply a facility design gives (its float at byte 48).
float designSupplyValue(const UnitType& t) { return t.col24; }

// Floods supply from a source hex through the work queue's 16-bit array.
void spreadSupply(World& world, int sourceRegion, uint32_t start, uint16_t value)
{
    HexWorkQueue& q = hexWorkQueue();
    const int width = world.header.width;
    // Passage is judged from the source region: if that region is missing, nothing spreads beyond
    // the start hex and only contacts are recorded.
    const RegionSet* firstPassage = nullptr;
    if (const Region* src = world.region(sourceRegion))
        firstPassage = &src->work.passage[0];
    // A hex is queued again whenever a better route raises its value. This ends because each step
    // costs at least 1 and values only rise.
    std::deque<uint32_t> ring;
    q.values[start] = value;
    ring.push_back(start);
    while (!ring.empty()) {
        const uint32_t i = ring.front();
        ring.pop_front();
        const int x = int(i % uint32_t(width)), y = int(i / uint32_t(width));
        const int a = world.hexes[i].owner;
        Region* ra = world.region(a);
        for (int d = 0; d < 6; ++d) {
            int nx = 0, ny = 0;
            if (!hexNeighbour(world, x, y, d, nx, ny))
                continue;
            const uint32_t n = uint32_t(ny * width + nx);
            const int b = world.hexes[n].owner;
            if (!firstPassage || !firstPassage->has(unsigned(b))) {
                if (ra)
                    ra->work.contact.add(unsigned(b));
                continue;
            }
            // Crossing between two owners also needs the entered region's passage set to hold the
            // region being left, on top of the source region's permission.
            if (b != a) {
                if (ra)
                    ra->work.contact.add(unsigned(b));
                const Region* rb = world.region(b);
                if (!rb || !rb->work.passage[0].has(unsigned(a)))
                    continue;
            }
            // A step costs at least 1 (the step price is never negative, and 0 counts as
            // 40): a neighbour already at this hex's level less one gains nothing, and its
            // price need not be found.
            if (int(q.values[i]) - 1 <= int(q.values[n]))
                continue;
            int cost = supplyStepCost(world, i, n, d);
            if (cost == 0)
                cost = 40;
            const int next = int(q.values[i]) - cost;
            if (next > 0 && next > int(q.values[n])) {
                q.values[n] = uint16_t(next);
                ring.push_back(n);
            }
        }
    }
}

} // namespace

void computeSupplyLevels(World& world, int mode)
{
    const uint32_t hexCount = uint32_t(world.hexes.size());
    HexWorkQueue& q = hexWorkQueue();
    if (q.values.size() != hexCount)
        initHexWorkQueue(hexCount);
    // Cleared once for all regions, so where floods overlap a hex keeps the highest level rather
    // than a sum.
    std::fill(q.values.begin(), q.values.end(), 0);
    if (world.header.width <= 0)
        return;
    const int last = int(std::min<uint32_t>(world.state.highestRegionIndex, kMaxRegions - 1));
    for (int r = 0; r <= last; ++r) {
        const Region* region = world.region(r);
        if (!isPlaying(region))
            continue;
        // With a socialQuality of 1 a summed supply of 1 yields 255; a quality of 0.25 halves
        // that.
        const float k = std::sqrt(region->work.socialQuality[3]) * 255.0f;
        for (CLListItem* item = world.units.first; item; item = item->next) {
            const auto* u = static_cast<const CUnitList*>(item);
            if (u->owner != r || !(u->stateFlags & kUnitPlaced) || (u->stateFlags & kUnitRemoved) || u->carrier)
                continue;
            const int x = packedHexX(u->position), y = packedHexY(u->position);
            if (x < 0 || y < 0 || x >= world.header.width || y >= world.header.height)
                continue;
            const uint32_t at = uint32_t(y * world.header.width + x);
            float s = 0;
            bool singular = false;
            for (const CUnitList* f = world.unitFromHandle(world.hexes[at].units); f; f = f->nextInHex) {
                if (!(f->stateFlags & kFacilityFlag) || (f->stateFlags & kUnitRemoved) || f->carrier)
                    continue;
                if (f->unitType <= 0 || size_t(f->unitType) >= world.unitTypes.size())
                    continue;
                const UnitType& t = world.unitTypes[size_t(f->unitType)];
                if (mode == 1 && !(t.flags & kModeOneDesignFlag))
                    continue;
                // Designs with 0x2000 but without 0x1000 share one slot per hex: the first one
                // found counts and later ones are skipped.
                const bool once = (t.flags & 0x2000) && !(t.flags & 0x1000);
                if (once && singular)
                    continue;
                s += f->strength * designSupplyValue(t);
                singular = singular || once;
            }
            if (s > 0.0f) {
                const int32_t v = plat::floatToInt(s * k);
                // Further units of the region on this hex find the same sum, and below the cap
                // they do not flood again because the hex already holds v. The cap keeps the value
                // inside the 16-bit array.
                if (v > 0 && int32_t(q.values[at]) < v)
                    spreadSupply(world, r, at, uint16_t(std::min(v, 65535)));
            }
        }
    }
    // Levels above 255 are kept during the flood and cut only here: a source of 300 with steps
    // costing 40 shows 255, 255, 220.
    for (uint32_t i = 0; i < hexCount; ++i)
        world.hexes[i].supplyLevel = uint8_t(std::min<uint32_t>(q.values[i], 255));
    world.supplyLevelsChanged();
}

void hexSpreadPass(World& world)
{
    const uint32_t hexCount = uint32_t(world.hexes.size());
    const uint32_t lfsr = world.state.shiftRegister;
    auto weight = [&](uint32_t i, const Hex& h) {
        // The shift register varies a hex by up to 1.9%, and the eighth power makes twice the
        // supply weigh about 256 times as much. Both loops below must get the same weight for a
        // hex, or the shares would not add up to 1.
        const float w = (float((((lfsr >> (i % 32)) + i) % 20)) * 0.001f + 1.0f) * float(h.supplyLevel);
        const float w2 = w * w, w4 = w2 * w2;
        return w4 * w4;
    };
    auto eligible = [&](const Hex& h) {
        if (h.owner == 0 || h.supplyLevel == 0)
            return false;
        const size_t t = h.terrainType();
        return !(t < world.terrainTypes.size() && (world.terrainTypes[t].terrainFlags & kTerrainNoPopulation));
    };
    auto ownerOf = [&](const Hex& h) {
        Region* r = world.region(h.owner);
        return r ? r : world.region(0);
    };
    // The sums must be complete before a share is taken, hence two loops. They add onto the field,
    // so it has to be 0 on entry.
    for (uint32_t i = 0; i < hexCount; ++i) {
        const Hex& h = world.hexes[i];
        if (Region* r = eligible(h) ? ownerOf(h) : nullptr)
            r->work.populationWeightSum += weight(i, h);
    }
    for (uint32_t i = 0; i < hexCount; ++i) {
        Hex& h = world.hexes[i];
        Region* r = eligible(h) ? ownerOf(h) : nullptr;
        if (!r || !(r->civilianPopulation > 1000.0f) || !(r->work.populationWeightSum > 0.0f))
            continue;
        const float share = weight(i, h) / r->work.populationWeightSum;
        const int32_t p = plat::floatToInt(share * r->civilianPopulation + float(decodeHexPopulation(h.value)));
        h.value = encodeHexPopulation(uint32_t(std::max(p, 0)));
    }
    const int last = int(std::min<uint32_t>(world.state.highestRegionIndex, kMaxRegions - 1));
    for (int i = 1; i <= last; ++i) {
        Region* r = world.region(i);
        if (!isPlaying(r) || !(r->civilianPopulation > 1000.0f))
            continue;
        // The regional figure is cleared only after the hexes have taken their shares of it. From
        // here populationWeightSum no longer holds a sum of weights but refpopulation.
        r->civilianPopulation = 0;
        r->work.populationWeightSum = r->refpopulation;
        r->work.populationBase = r->refpopulation;
    }
}

std::vector<uint8_t>& lineOfSightMap()
{
    return theWorld().sensorMap;
}

void buildLineOfSightMap(World& world)
{
    std::vector<uint8_t>& map = lineOfSightMap();
    map.assign(world.hexes.size(), 0);
    const uint32_t local = world.state.localRegion;
    // Hexes of other owners stay 0 here; sight shared by other regions is added at query time in
    // localPlayerSeesHex.
    for (size_t i = 0; i < world.hexes.size(); ++i)
        if (world.hexes[i].owner == local)
            map[i] = uint8_t(kVisibilityByClass[world.hexes[i].flags & 3]);
}

bool localPlayerSeesHex(const World& world, uint32_t packedHex)
{
    if (!(world.setup.head.ruleFlags & kRuleFogOfWar))
        return true;
    const std::vector<uint8_t>& sight = lineOfSightMap();
    const int w = world.header.width;
    // Columns wrap around and rows do not: on a map 100 wide, x = -3 becomes 97.
    const int x = w > 0 ? ((packedHexX(packedHex) % w) + w) % w : 0, y = packedHexY(packedHex);
    // A map whose size does not match the hexes, or a row off the map, makes the hex count as
    // visible.
    if (sight.size() != world.hexes.size() || w <= 0 || y < 0 || y >= world.header.height)
        return true;
    const size_t i = size_t(y) * size_t(w) + size_t(x);
    int level = sight[i];
    const Hex& hex = world.hexes[i];
    const Region* local = world.region(int(world.state.localRegion));
    if (local && local->work.sharedSight.has(hex.owner))
        level = std::max(level, int(kVisibilityByClass[hex.flags & 3]));
    return level != 0;
}
