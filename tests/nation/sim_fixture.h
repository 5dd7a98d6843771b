// A small world for the simulation tests: a 10 x 6 map, regions 1 (local, a person) and
// 2 (a computer player), and a simulation context with its own events.
#pragma once
#include <memory>

#include "core/app_window.h"
#include "core/settings.h"
#include "core/world.h"
#include "nation/region.h"
#include "nation/sim_thread.h"
#include "platform/floatmode.h"
#include "platform/messages.h"
#include "screens/game_options.h"

struct SimWorld {
    std::unique_ptr<World> world = std::make_unique<World>();
    GameOptions options{};
    RegistrySettings settings{};
    AppWindow log{};
    plat::Event quit{true};
    plat::Event run{true};
    SimulationContext ctx{*world, options, settings, log, quit, run};

    SimWorld() {
        plat::forceFloatMode();
        World& w = *world;
        w.allocateForMap();
        w.header.width = 10;
        w.header.height = 6;
        w.header.hexCount = 60;
        w.hexes.assign(60, Hex{});
        for (int id = 1; id <= 2; ++id) w.obtainRegion(id);
        w.rebuildRegionIndex();
        region(0).status = kRegionWorld;
        region(1).status = kRegionHuman;
        region(2).status = kRegionComputer;
        w.state.localRegion = 1;
        w.state.commandLead = 25;
        w.state.hexQuota = 1;
        w.state.minuteOfDay = 1440;
        options.speedrateslices[1] = 100;
        options.flags3 |= optFlags3::fastturn;
        settings.sysAckSlices = 15;
        settings.sysSleepSkipDef = 1000000;   // no yield sleeps between minutes
        settings.sysSleepTurnprocDef = 0;
    }
    ~SimWorld() { plat::clearMessages(); }

    Region& region(int index) { return *world->region(index); }
};
