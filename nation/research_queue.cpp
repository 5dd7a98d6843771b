// Research projects: the lookup by id with its one-entry cache. The research commands are
// not built yet: they create and change nothing (the commands that call them still count).
#include "nation/research_queue.h"

#include "world/world.h"
#include "platform/threads.h"

CResearchList* findResearchById(World& world, uint32_t id)
{
    plat::Lock lock(world.researchLock);
    if (id == 0) {
        world.researchCache = nullptr;
        return nullptr;
    }
    if (world.researchCache && world.researchCache->id == id)
        return world.researchCache;
    // A project's id carries its region index in the top byte; the newest projects are
    // at the tail, so the search runs backwards.
    for (CLListItem* item = world.researchLists[id >> 24].last; item; item = item->prev) {
        CResearchList* project = static_cast<CResearchList*>(item);
        if (project->id == id)
            return world.researchCache = project;
    }
    world.researchCache = nullptr;
    return nullptr;
}

void createResearchProject(World&, Region&, uint32_t, uint32_t, uint32_t, uint32_t) {}
void confirmResearchProject(World&, uint32_t) {}
void alterResearchCommand(World&, Region&, int, uint32_t, int) {}

// Research items carry no kind and item yet: there is nothing to remove.
void removeResearchEntries(World&, int, int, int) {}
