// Issue -> queue -> drain -> execute of a simple region command (a tax rate).
#include <benchmark/benchmark.h>

#include <memory>

#include "world/commands.h"
#include "world/world.h"
#include "world/region.h"
#include "platform/floatmode.h"

// The world is set up once before timing and carries over between iterations. Each iteration
// issues the whole batch first and then drains once, so a larger argument spreads the cost of one
// drain over more commands.
static void BM_IssueQueueDrainExecute(benchmark::State& state) {
    plat::forceFloatMode();
    auto world = std::make_unique<World>();
    world->allocateForMap();
    world->obtainRegion(1);
    world->rebuildRegionIndex();
    world->region(1)->status = kRegionHuman;
    world->state.localRegion = 1;
    world->state.commandLead = 0;
    const int batch = int(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) {
            GameCommand cmd;
            initCommandHeader(*world, cmd, 0x14);
            // The rate cycles through ten values with i % 10: i = 13 gives 0.3.
            cmd.a0 = floatWord(0.1f * float(i % 10));
            issueCommand(*world, cmd, false);
        }
        benchmark::DoNotOptimize(drainDueCommands(*world));
    }
    // Items are commands, not batches: ten iterations of Arg(64) count as 640.
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_IssueQueueDrainExecute)->Arg(1)->Arg(64)->Arg(1024);
