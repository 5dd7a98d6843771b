// A small technology tree and a few unit designs on the simulation test world:
//   1 and 2 roots; 3 needs 1 and 2; 4 needs 3; 5 needs only 4 through its second link;
//   6 an empty slot; 7 needs the empty slot 6. Design 100 needs 3, design 101 needs 4.
#pragma once
#include <vector>

#include "world/commands.h"
#include "nation/research_queue.h"
#include "world/technology.h"
#include "nation/technology_tree.h"
#include "nation/world_market.h"
#include "sim/executor.h"
#include "tests/sim_fixture.h"

struct ResearchWorld : SimWorld {
    ResearchWorld() {
        World& w = *world;
        w.technologies.assign(8, Technology{});
        tech(1, 0, 0);
        tech(2, 0, 0);
        tech(3, 1, 2);
        tech(4, 3, 0);
        tech(5, 0, 4);
        tech(7, 6, 0);
        design(100, 3);
        design(101, 4);
        worldMarketOf(w)->battstrdefault[2] = 4.0f;
    }
    ~ResearchWorld() {
        clearCommandQueue(*world);
        for (Technology& t : world->technologies) freeRecordText(t.name);
        for (int d : {100, 101}) freeRecordText(world->unitTypes[size_t(d)].name);
        for (CLListHead& list : world->researchLists) clearList(list);
        world->researchCache = nullptr;
    }

    Technology& tech(int index, int first, int second) {
        Technology& t = world->technologies[size_t(index)];
        t.level = 2;
        t.era = 100;
        t.prerequisites[0] = int16_t(first);
        t.prerequisites[1] = int16_t(second);
        t.cost = 2.0f;
        t.values[0] = 1000.0f;
        t.name = newRecordText("Technology " + std::to_string(index));
        return t;
    }
    UnitType& design(int index, int technology) {
        UnitType& type = world->unitTypes[size_t(index)];
        type.name = newRecordText("Design " + std::to_string(index));
        type.unitCategory = 2;
        type.extra9 = 1;   // category factor 2.0
        type.col13 = 10;
        type.col23 = 5.0f;
        type.col24 = 40.0f;
        type.prerequisiteTechs[0] = uint16_t(technology);
        return type;
    }
    bool knows(int technology, int r) { return world->technologies[size_t(technology)].knownBy.has(unsigned(r)); }

    // The queued commands in queue order.
    std::vector<GameCommand> queued() {
        std::vector<GameCommand> out;
        for (CLListItem* i = world->commandQueue.first; i; i = i->next)
            out.push_back(static_cast<CCmdQueList*>(i)->command);
        return out;
    }
    // Runs every queued command's simulated run.
    void runQueued() {
        world->state.minuteCounter += 1000;
        drainDueCommands(*world);
    }
    // A project as the immediate run of 0x180 makes it, without a command.
    CResearchList* addProject(int r, uint32_t counter, int kind, int item, uint32_t flags) {
        const uint32_t id = uint32_t(r) << 24 | counter;
        createResearchProject(*world, region(r), id, uint32_t(kind), uint32_t(item), flags);
        CResearchList* project = findResearchById(*world, id);
        project->flags[1] = project->flags[0];
        return project;
    }
};
