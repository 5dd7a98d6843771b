// Research projects: the per-region lists sorted by project id, the lookup by id with its
// one-entry cache, the research commands and queueing an item with its prerequisites.
// Every search and change of a list holds the research lock; commands are issued only
// after it is released (the command-queue lock comes before the leaf locks).
#include "nation/research_queue.h"

#include "world/commands.h"
#include "world/world.h"
#include "nation/news.h"
#include "world/region.h"
#include "world/technology.h"
#include "nation/technology_tree.h"
#include "platform/threads.h"

namespace {

// Holds each region's research projects and turns requests for research into commands that later
// change them. The queueing functions only read the lists and issue commands; the create, confirm,
// flag and cancel functions are the command runs that write to them. A project has two flag words,
// one for the immediate run and one for the simulated run, and a run changes just its own.
// Functions here take the research lock and then call lookups that take it again, so the lock must
// allow re-entry by the same thread.
constexpr uint32_t kDesignStructure = 0x1;        // first flag word of a unit type
constexpr uint32_t kDesignDisabled = 0x1000000;   // second flag word
constexpr int kStatusDesignQueued = 419;
constexpr uint32_t kCmdCreateProject = 0x180;
constexpr uint32_t kCmdProjectFlags = 0x182;

// The cast makes one comparison cover both ends: -1 becomes 4294967295 and fails like any index
// that is too high.
bool regionInRange(uint32_t region) { return region < uint32_t(kMaxRegions); }

// A design whose research follows its technologies: in use, not excluded, with elements.
bool isResearchableDesign(const UnitType& type)
{
    return type.name != 0 && !(type.flags & kDesignStructure) && !(type.flags2 & kDesignDisabled) && type.col13 > 0;
}

// Marks one project, then walks down through the technologies that need it. If B needs A and C
// needs B, cancelling A reaches B and, from there, C. The caller holds the research lock for the
// whole walk.
void cancelProject(World& world, CResearchList& project, int region, int word)
{
    // The mark goes on before the descent. A cancelled project is no longer live, so a loop in the
    // prerequisites ends when it comes back here.
    project.flags[word] |= kProjectCancelled;
    if (project.kind != kResearchTechnology)
        return;
    const int cancelled = project.item;
    for (size_t t = 1; t < world.technologies.size(); ++t) {
        const Technology& tech = world.technologies[t];
        // Losing either one of the two prerequisites is enough to stop a dependant.
        if (tech.level == 0 || (tech.prerequisites[0] != cancelled && tech.prerequisites[1] != cancelled))
            continue;
        CResearchList* dependant = findResearchProject(world, region, kResearchTechnology, int(t));
        // The test reads the same word the run is changing, so each run follows its own view of
        // which projects are live.
        if (dependant && CResearchList::isLive(dependant->flags[word]))
            cancelProject(world, *dependant, region, word);
    }
    for (size_t d = 1; d < world.unitTypes.size(); ++d) {
        const UnitType& type = world.unitTypes[d];
        if (!isResearchableDesign(type) ||
            (type.prerequisiteTechs[0] != cancelled && type.prerequisiteTechs[1] != cancelled))
            continue;
        CResearchList* dependant = findResearchProject(world, region, kResearchDesign, int(d));
        // No prerequisite names a design, so the mark is set directly and the walk goes no deeper.
        if (dependant && CResearchList::isLive(dependant->flags[word]))
            dependant->flags[word] |= kProjectCancelled;
    }
}

void issueResearchCommand(World& world, int region, uint32_t type, uint32_t a0, uint32_t a1, uint32_t a2)
{
    GameCommand command{};
    initCommandHeader(world, command, type);
    command.region = uint8_t(region);
    command.a0 = a0;
    command.a1 = a1;
    command.a2 = a2;
    issueCommand(world, command, true);
}

// The region's project for an item that still counts: neither cancelled nor done in its
// immediate flag word.
bool hasOpenProject(World& world, int region, int kind, int item)
{
    // The lock covers the search and the flag test together, and only a yes or no leaves it. A
    // project on hold still counts as open.
    plat::Lock lock(world.researchLock);
    const CResearchList* project = findResearchProject(world, region, kind, item);
    return project && !(project->flags[0] & (kProjectCancelled | kProjectDone));
}

// Issues the commands for one item after those of its missing technologies. If 9 needs 5 and 5
// needs 3, the order is 3, 5, 9. The marks in visiting are not cleared on the way back, so a
// technology reached by two paths is queued once, even before its first command has run.
void queueItem(World& world, int region, int item, int kind, std::vector<uint8_t>& visiting)
{
    const ResearchItem subject{item, kind};
    // The recursion passes only technologies, so this line is posted at most once for a request.
    if (kind == kResearchDesign && uint32_t(region) == world.state.localRegion) {
        const UnitType* type = size_t(item) < world.unitTypes.size() ? &world.unitTypes[size_t(item)] : nullptr;
        const uint32_t args[4] = {uint32_t(item), type ? type->unitCategory : 0u, 0, 0};
        postStatusLine(world, region, kStatusDesignQueued, args, 0);
    }
    for (int link = 0; link < 2; ++link) {
        const int p = ResearchItem::prerequisite(world, subject, link);
        if (p <= 0 || size_t(p) >= world.technologies.size())
            continue;
        const Technology& tech = world.technologies[size_t(p)];
        if (tech.level == 0 || tech.knownBy.has(unsigned(region)) || visiting[size_t(p)])
            continue;
        // A cancelled project does not count as open, so it goes on to the recursion and is
        // revived there.
        if (hasOpenProject(world, region, kResearchTechnology, p))
            continue;
        // A loop in the data must not queue forever: a technology already on the way down
        // is left to the call that is queueing it.
        visiting[size_t(p)] = 1;
        queueItem(world, region, p, kResearchTechnology, visiting);
    }
    // Only the id is carried out of the lock, because commands may not be issued while it is held.
    // Zero stands for no project.
    uint32_t existing = 0;
    {
        plat::Lock lock(world.researchLock);
        if (const CResearchList* project = findResearchProject(world, region, kind, item))
            existing = project->id;
    }
    if (existing != 0) {
        // A project that is cancelled and on hold goes from 0x80000002 to 0x80000000, then
        // 0x80000001, and ends as 0x00000001: queued, not held and not cancelled.
        issueResearchCommand(world, region, kCmdProjectFlags, existing, kProjectOnHold, 0);
        issueResearchCommand(world, region, kCmdProjectFlags, existing, kProjectActive, 1);
        issueResearchCommand(world, region, kCmdProjectFlags, existing, kProjectCancelled | kProjectOnHold, 0);
    } else {
        issueResearchCommand(world, region, kCmdCreateProject, uint32_t(kind), uint32_t(item), 0);
    }
}

} // namespace

bool CResearchList::isBefore(const CLListItem* other) const
{
    return id < static_cast<const CResearchList*>(other)->id;
}

CResearchList* findResearchById(World& world, uint32_t id)
{
    plat::Lock lock(world.researchLock);
    if (id == 0) {
        world.researchCache = nullptr;
        return nullptr;
    }
    // The cached pointer is trusted without a walk, so code that deletes a project must clear the
    // cache first.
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

// Cancelled and done projects are returned as well, so callers test the flags themselves. With
// several projects for one item, the one with the highest id is found.
CResearchList* findResearchProject(World& world, int region, int kind, int item)
{
    if (!regionInRange(uint32_t(region)))
        return nullptr;
    plat::Lock lock(world.researchLock);
    for (CLListItem* it = world.researchLists[region].last; it; it = it->prev) {
        CResearchList* project = static_cast<CResearchList*>(it);
        if (project->kind == kind && project->item == item)
            return project;
    }
    return nullptr;
}

void insertResearchSorted(World& world, CResearchList* project)
{
    plat::Lock lock(world.researchLock);
    CLListHead& list = world.researchLists[project->id >> 24];
    CLListItem* after = list.last;
    // A new id is usually the highest, so the walk from the tail ends at once. Putting 30 into 10,
    // 20, 40 steps over 40 and links it after 20. The result is null for an empty list or when
    // every id is higher.
    while (after && project->id < static_cast<CResearchList*>(after)->id)
        after = after->prev;
    if (after)
        CLListItem::addafter(list, after, project);
    else
        CLListItem::addhead(list, project);
}

void createResearchProject(World& world, Region&, uint32_t id, uint32_t kind, uint32_t item, uint32_t flags)
{
    auto* project = new CResearchList;
    project->item = int32_t(item);
    project->kind = uint8_t(kind);
    // The immediate word is queued at once; the simulated word gets that bit only when
    // confirmResearchProject runs.
    project->flags[0] = flags | kProjectActive;
    project->flags[1] = flags;
    project->id = id;
    if (kind == kResearchTechnology || kind == kResearchDesign)
        project->remainingCost = ResearchItem::costText(world, ResearchItem{int32_t(item), int(kind)});
    // Linking comes last: it picks the list from the id, and other threads then find only a
    // complete project.
    insertResearchSorted(world, project);
}

void confirmResearchProject(World& world, uint32_t id)
{
    // Held across both the lookup and the write, so the project cannot be removed in between.
    plat::Lock lock(world.researchLock);
    if (CResearchList* project = findResearchById(world, id))
        project->flags[1] |= kProjectActive;
}

void setResearchFlags(World& world, uint32_t id, int flag, uint32_t mask, bool set)
{
    plat::Lock lock(world.researchLock);
    if (CResearchList* project = findResearchById(world, id))
        project->setFlags(flag, mask, set);
}

void alterResearchCommand(World& world, Region& region, int flag, uint32_t id, int recursive)
{
    // Only the region's own projects: another region's id does nothing.
    if (id == 0 || id >> 24 != region.index)
        return;
    plat::Lock lock(world.researchLock);
    CResearchList* project = findResearchById(world, id);
    if (!project)
        return;
    // Any value other than 1 selects the immediate word, as in setFlags.
    const int word = flag == 1 ? 1 : 0;
    if (recursive)
        cancelProject(world, *project, region.index, word);
    else
        project->flags[word] |= kProjectCancelled;
}

// The region is taken from the top byte of the id. The caller must not hold the research lock,
// since this issues a command.
void queueResearchFlags(World& world, const CResearchList& project, uint32_t mask, bool set)
{
    issueResearchCommand(world, int(project.id >> 24), kCmdProjectFlags, project.id, mask, set ? 1u : 0u);
}

void queueResearchWithPrerequisites(World& world, int region, int item, int kind)
{
    if (!regionInRange(uint32_t(region)) || !world.region(region))
        return;
    if (kind == kResearchTechnology && (item <= 0 || size_t(item) >= world.technologies.size()))
        return;
    if (kind == kResearchDesign && (item <= 0 || size_t(item) >= world.unitTypes.size()))
        return;
    if (kind != kResearchTechnology && kind != kResearchDesign)
        return;
    std::vector<uint8_t> visiting(world.technologies.size(), 0);
    // The requested technology is marked from the start. If 5 needs 6 and 6 needs 5, asking for 5
    // queues 6 and then 5, without a second round.
    if (kind == kResearchTechnology)
        visiting[size_t(item)] = 1;
    queueItem(world, region, item, kind, visiting);
}

void removeResearchEntries(World& world, int region, int kind, int item)
{
    if (!regionInRange(uint32_t(region)))
        return;
    plat::Lock lock(world.researchLock);
    CLListHead& list = world.researchLists[region];
    for (CLListItem* it = list.first; it;) {
        CResearchList* project = static_cast<CResearchList*>(it);
        // Steps on before the project can be deleted, as its own link is gone after that. The loop
        // runs to the end, so duplicates go too.
        it = it->next;
        if (project->kind != kind || project->item != item)
            continue;
        // Without this, findResearchById would read the id of a deleted project.
        if (world.researchCache == project)
            world.researchCache = nullptr;
        CLListItem::remove(list, project);
        delete project;
    }
}

uint16_t designAllowance(const Region&, int) { return 1; }
