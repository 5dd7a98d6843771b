// The fog-of-war spotting scan on the stress world (1024 x 512 hexes, 20,800 units spread
// over owned land, each with one sensor of the bundled table): one scan per unit, as the
// unit step runs it once a game day, and the occupancy rebuild that a load or a new map
// asks for.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "core/textdb.h"
#include "military/hex_units.h"
#include "military/spotting.h"
#include "military/unit_types.h"
#include "platform/files.h"
#include "platform/floatmode.h"
#include "bench/stress_map.h"
#include "world/dataload.h"
#include "world/game_options.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {

struct StressUnits {
    World world;
    std::vector<CUnitList*> units;
};

StressUnits& stressUnits()
{
    static StressUnits* s = [] {
        auto* m = new StressUnits;
        World& w = m->world;
        bench::buildStressMap(w, "spotting_bench");
        w.setup.head.ruleFlags |= kRuleFogOfWar;
        w.state.detectionRadius = 38;   // what the session start gives the bundled table on 20 km hexes
        // Land units of the types that carry a sensor, on owned land, a fixed spread.
        // Every named type gets one sensor of the table (rows 1 to 7), so that every unit
        // around is an observer.
        std::vector<int> sensing;
        for (int t = 1; t < kUnitTypeSlots; ++t)
            if (w.unitTypes[size_t(t)].name != 0) {
                w.unitTypes[size_t(t)].col21[0] = uint16_t(1 + t % 7);
                sensing.push_back(t);
            }
        uint32_t seed = 12345;
        const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
        for (uint32_t id = 1; m->units.size() < 20800 && !sensing.empty(); ++id) {
            const uint32_t at = next() % uint32_t(w.hexes.size());
            const Hex& hex = w.hexes[at];
            if (hex.owner == 0)
                continue;
            auto unit = std::make_unique<CUnitList>();
            unit->id = (uint32_t(hex.owner) << 24) | id;
            unit->owner = hex.owner;
            unit->unitType = int16_t(sensing[next() % sensing.size()]);
            unit->position = packHex(int(at % w.header.width), int(at / w.header.width));
            unit->itemCount = 10.0f;
            CUnitList* stored = w.storeUnit(std::move(unit));
            linkUnitIntoHex(w, *stored);
            m->units.push_back(stored);
        }
        return m;
    }();
    return *s;
}

void BM_SpottingScanPerUnit(benchmark::State& state)
{
    StressUnits& s = stressUnits();
    const SpottingBounds bounds = spottingBounds(s.world);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(spottingScan(s.world, *s.units[i], bounds));
        i = (i + 7919) % s.units.size();
    }
    state.counters["units"] = double(s.units.size());
}
BENCHMARK(BM_SpottingScanPerUnit);

void BM_OccupancyRebuild(benchmark::State& state)
{
    StressUnits& s = stressUnits();
    for (auto _ : state) {
        s.world.hexOccupancy.valid = false;
        benchmark::DoNotOptimize(hexOccupancyBits(s.world).data());
    }
}
BENCHMARK(BM_OccupancyRebuild)->Unit(benchmark::kMicrosecond);

} // namespace
