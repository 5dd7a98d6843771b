// A small world for the simulation tests: a 10 x 6 map, regions 1 (local, a person) and
// 2 (a computer player), a simulation context with its own events, and news templates
// whose items are filed for the local player whatever their importance.
#pragma once
#include <memory>
#include <vector>

#include "tests/test_world.h"
#include "core/app_window.h"
#include "world/dataload.h"
#include "core/record_text.h"
#include "world/settings.h"
#include "world/world.h"
#include "nation/news.h"
#include "world/region.h"
#include "sim/sim_thread.h"
#include "platform/floatmode.h"
#include "platform/messages.h"
#include "world/game_options.h"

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
        giveEmptyMap(w, 10, 6);
        for (int id = 1; id <= 2; ++id) w.obtainRegion(id);
        w.rebuildRegionIndex();
        region(0).status = kRegionWorld;
        region(1).status = kRegionHuman;
        region(2).status = kRegionComputer;
        // Each region holds half the map, with people and an urban capital, so that the
        // day's capital check keeps both in the game.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x) w.hexAt(x, y)->owner = uint8_t(x < 5 ? 1 : 2);
        for (int r = 1; r <= 2; ++r) {
            const int cx = r == 1 ? 2 : 7;
            w.hexAt(cx, 2)->flags |= kHexUrban;
            region(r).simulated.capitalx = region(r).immediate.capitalx = int16_t(cx);
            region(r).simulated.capitaly = region(r).immediate.capitaly = 2;
            region(r).civilianPopulation = 1000.0f;
        }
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
    ~SimWorld() {
        clearNewsLists(*world);
        clearStatusLineList();
        clearNewsTemplates();
        if (gLoaderTargets.options == &options) gLoaderTargets.options = nullptr;
        plat::clearMessages();
    }

    Region& region(int index) { return *world->region(index); }

    // A news template (news, not e-mail) that the news rules file whatever its importance;
    // flags and target byte say whether it goes to one region or to all.
    NewsTemplate& addNewsTemplate(int id, uint32_t flags = 0, uint8_t target = 0, const char* body = "News") {
        gLoaderTargets.options = &options;   // the news filter levels: all 0
        NewsTemplate* t = obtainNewsTemplate(id);
        t->kindFlags = kNewsKindNews;
        t->senderKind = 1;
        t->flags = flags;
        t->byte5 = target;
        t->bodies[0] = newRecordText(body);
        return *t;
    }
    // The template numbers of a region's news items, oldest first.
    std::vector<int> templates(int index) {
        std::vector<int> ids;
        for (const CNewsList* n : news(index)) ids.push_back(n->templateId);
        return ids;
    }
    // The codes of the simulation's window notices (WM_APP + 2) posted so far, taken off
    // the queue.
    std::vector<uintptr_t> notices() {
        std::vector<uintptr_t> codes;
        plat::Message m;
        while (plat::peekMessage(m, true))
            if (m.message == plat::WM_APP + 2) codes.push_back(m.wParam);
        return codes;
    }
    // A region's news items, oldest first.
    std::vector<const CNewsList*> news(int index) {
        std::vector<const CNewsList*> items;
        for (const CLListItem* i = world->newsLists[index].last; i; i = i->prev)
            items.push_back(static_cast<const CNewsList*>(i));
        return items;
    }
};
