// The computer player's research pass: unit designs that would outscore what the region
// can build, and technologies chosen by their value to the region.
#include "ai/research_pass.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ai/ai_commands.h"
#include "ai/ai_passes.h"
#include "ai/ai_state.h"
#include "ai/unit_builds.h"
#include "military/unit_types.h"
#include "nation/news.h"
#include "nation/research_queue.h"
#include "nation/technology_tree.h"
#include "platform/threads.h"
#include "world/people.h"
#include "world/region.h"
#include "world/technology.h"
#include "world/unit_types.h"
#include "world/world.h"

namespace {

// Plans a region's research one step per call. planAiResearch gives up when the project slots are
// full, then compares unit designs for the group under a cursor and, when a priority bit or the
// day allows, picks one technology from the category under a second cursor. The cursors live in
// AiRegionState, so successive calls walk through groups and categories. A pick becomes a queued
// project or command, or only a news item when the post's hold word carries the advice bit for
// that kind. The project lists are read under the world's researchLock.
constexpr int kMissileGroup = 8;
constexpr int kDesignGroups = 21;         // design group cursor 0..20
constexpr uint32_t kSecondDesignPick = 0x40000 | 0x80000;
constexpr uint32_t kAdviseDesigns = 0x200000;
constexpr uint32_t kAdviseTechnologies = 0x400000;
constexpr uint32_t kMissileSecondPick = 0x10000000;   // preference word
constexpr int kNewsDesignAdvice = 17;
constexpr int kNewsTechnologyAdvice = 18;
constexpr int kStatusDesignStarted = 418;
constexpr int kStatusTechnologyStarted = 457;
constexpr uint32_t kCmdProjectFlags = 0x182;

// The research post's standing priorities (the research flag word) and its hold word (the
// advice bits), in the immediate block.
uint32_t researchFlags(const Region& region) { return region.immediate.cabinet[1].priorities; }
uint32_t adviceFlags(const Region& region) { return region.immediate.cabinet[1].holdFlags; }

// The outlook of the research post's holder (0 when the post is empty).
float researchOutlook(const World& world, const Region& region)
{
    const CabinetPost& post = region.immediate.cabinet[1];
    // A minister index at or beyond personCount counts as a vacant post, which keeps the lookup
    // below inside the known persons.
    if (post.state[0] == 0 || post.minister >= uint32_t(world.personCount))
        return 0.0f;
    PersonRecord person;
    std::memcpy(&person, world.person(int(post.minister)), sizeof person);
    return person.values[3];
}

// Prerequisite slots can hold 0 or less for none, so the id is checked before it is used as an
// index; level 0 marks an empty record.
bool usedTechnology(const World& world, int id)
{
    return id > 0 && size_t(id) < world.technologies.size() && world.technologies[size_t(id)].level != 0;
}

// The first technology project of the region for an item: whether it exists and whether it
// is still open (neither done nor cancelled), with its id.
struct ProjectSeen {
    bool found = false;
    bool open = false;
    uint32_t id = 0;
};
ProjectSeen firstProject(World& world, int region, int kind, int item)
{
    // The lock covers the walk only. The answer is returned by value with the project's id, so no
    // list pointer outlives the lock and callers must look the project up again.
    plat::Lock lock(world.researchLock);
    for (CLListItem* it = world.researchLists[region].first; it; it = it->next) {
        const auto& p = *static_cast<const CResearchList*>(it);
        if (p.kind == kind && p.item == item)
            return {true, !(p.flags[0] & (kProjectCancelled | kProjectDone)), p.id};
    }
    return {};
}

// Takes a design: queued with its missing technologies, or only advised.
void takeDesign(World& world, Region& region, int t, bool missile)
{
    const uint32_t group = world.unitTypes[size_t(t)].unitCategory;
    const uint32_t args[4] = {uint32_t(t), group, 0, 0};
    if (!(adviceFlags(region) & kAdviseDesigns)) {
        queueResearchWithPrerequisites(world, region.index, t, kResearchDesign);
        postStatusLine(world, region.index, kStatusDesignStarted, args, 0);
    } else {
        createNewsItem(world, region.index, missile, kNewsDesignAdvice, region.index, nullptr, args, 0, 0);
    }
}

void pickDesign(World& world, Region& region, bool second)
{
    AiRegionState& state = aiRegionState(region.index);
    // Group 8 takes the missile path on its own turn. A second pick can take it at any group, if
    // the research flags or the preference word ask for it.
    const int g = state.designGroupCursor;
    const bool missiles =
        g == kMissileGroup ||
        (second && ((researchFlags(region) & 0x40000) || (aiPreferenceFlags(region) & kMissileSecondPick)));
    if (missiles) {
        const int c = state.designPlatformCursor & 3;
        const int L = region.immediate.autoBuildLevels[c];
        // A build level of 0 skips the scoring for this platform, but the cursors below still move
        // on, so one closed platform does not hold up the others.
        if (L != 0) {
            const float p = float(aiBuildEmphasis(region, 3)) * 0.01f;
            const int s = state.designTargetCursor;
            // scoreUnitType writes a score only when it finds a type, so these zeros stand for
            // "nothing found". With no missile available, a candidate scoring 0.3 is taken and one
            // scoring -0.1 is not.
            float a = 0.0f, b = 0.0f;
            scoreUnitType(world, region, kMissileGroup, p, false, false, false, s, 1u << c, L, &a,
                          AiTypeMode::Available);
            const int t = scoreUnitType(world, region, kMissileGroup, p, false, false, false, s, 1u << c, L, &b,
                                        AiTypeMode::Research);
            if (a < b && t > 0)
                takeDesign(world, region, t, true);
        }
        // The platform cursor turns fastest and the target cursor steps once per four platforms,
        // giving 12 combinations before the walk repeats.
        if (++state.designPlatformCursor > 3) {
            state.designPlatformCursor = 0;
            if (++state.designTargetCursor > 2)
                state.designTargetCursor = 0;
        }
    } else {
        const int family = aiGroupFamily(g);
        const float p = family >= 0 ? float(aiBuildEmphasis(region, family)) * 0.01f : 0.0f;
        float a = 0.0f, d = 0.0f, b = 0.0f;
        scoreUnitType(world, region, g, p, false, false, false, 0, 0, 0, &a, AiTypeMode::Available);
        // The best design already under way is scored too: a new one must beat both it and the
        // best available type, or the region would start designs that its own projects already
        // outclass.
        scoreUnitType(world, region, g, p, false, false, false, 0, 0, 0, &d, AiTypeMode::Design);
        const int t = scoreUnitType(world, region, g, p, false, false, false, 0, 0, 0, &b, AiTypeMode::Research);
        if (a < b && d < b && t > 0) {
            const UnitType& type = world.unitTypes[size_t(t)];
            const int designClass = typeClassGroup(type) == 3 ? 2 : (type.unitCategory == kMissileGroup ? 3
                                                                                                     : typeClassGroup(type));
            // An allowance of 0 for the design's class blocks the pick. The missile path above
            // does not consult this allowance.
            if (designAllowance(region, designClass) != 0)
                takeDesign(world, region, t, false);
        }
    }
    // The group moves on after each pick, whether or not a design was taken. With the cursor at 7,
    // two picks in one pass look at groups 7 and 8.
    if (++state.designGroupCursor >= kDesignGroups)
        state.designGroupCursor = 0;
}

void startTechnology(World& world, Region& region, int t)
{
    const uint32_t args[4] = {uint32_t(t), 0, 0, 0};
    if (adviceFlags(region) & kAdviseTechnologies) {
        createNewsItem(world, region.index, false, kNewsTechnologyAdvice, region.index, nullptr, args, 0, 0);
        return;
    }
    const Technology& tech = world.technologies[size_t(t)];
    // Prerequisites are queued ahead of the technology itself. Empty slots and technologies the
    // region already knows are skipped, and one with an open project is not queued twice.
    for (const int16_t pre : tech.prerequisites) {
        if (!usedTechnology(world, pre) || world.technologies[size_t(pre)].knownBy.has(region.index))
            continue;
        const ProjectSeen seen = firstProject(world, region.index, kResearchTechnology, pre);
        if (!(seen.found && seen.open))
            queueResearchWithPrerequisites(world, region.index, pre, kResearchTechnology);
    }
    const ProjectSeen seen = firstProject(world, region.index, kResearchTechnology, t);
    // An existing project, even a cancelled one, is brought back by changing its flags, so the
    // list gets no second entry for the same technology.
    if (seen.found) {
        // The lock was released after the search, so the project may be gone by now and the lookup
        // must be checked.
        if (CResearchList* project = findResearchById(world, seen.id))
            queueResearchFlags(world, *project, 0, false);
        issueAiCommand(world, aiCommand(world, region.index, kCmdProjectFlags, seen.id, kProjectActive, 1));
        issueAiCommand(world, aiCommand(world, region.index, kCmdProjectFlags, seen.id,
                                        kProjectCancelled | kProjectOnHold, 0));
    } else {
        issueAiCommand(world, aiCommand(world, region.index, kCmdAddResearch, kResearchTechnology, uint32_t(t), 0));
    }
    postStatusLine(world, region.index, kStatusTechnologyStarted, args, 0);
}

} // namespace

// The stored value is shifted up by one so that 0 stays free for an empty record: a value of 0
// becomes category 1.
int aiTechnologyCategory(const Technology& t) { return t.level != 0 ? int(t.values[3]) + 1 : 0; }

int pickResearchTechnology(World& world, const Region& region, int category)
{
    const float f = researchOutlook(world, region);
    const int level = int(region.techlevel);
    const uint32_t jitter = uint32_t(region.id);
    const bool person = region.status == kRegionHuman;
    int best = 0;
    float bestValue = -10000.0f;
    for (size_t id = 1; id < world.technologies.size(); ++id) {
        const Technology& t = world.technologies[id];
        if (category == 0 || aiTechnologyCategory(t) != category || int(t.level) > level ||
            t.knownBy.has(region.index))
            continue;
        // The first term gives 0 to 99 points that change with the day and differ between regions:
        // region id 7, technology 12 on day 30 gives (84 + 30) % 100 = 14. A higher outlook
        // shrinks the weight of values[2]: factor 2000 at outlook 0, 1000 at outlook 1.
        float base = float((jitter * uint32_t(id) + world.state.currentDay) % 100u) + t.values[1] * 800.0f +
                     (2.0f - f) * t.values[2] * 1000.0f + float(t.level) + float(Technology::riskLevel(t)) * 75.0f;
        // Each effect in use adds at least 10 points, and its size counts whatever its sign: -0.4
        // gives 20 + 10 = 30.
        for (int e = 0; e < 2; ++e)
            if (t.effectKinds[e] != 0)
                base += std::abs(t.effectValues[e] * 50.0f) + 10.0f;
        const float m = 1.0f + (person ? 0.04f : 0.0f);
        const float cost = t.values[0], time = t.cost;
        // Dear and slow technologies are marked down in proportion. At outlook 0, a cost of 1e9
        // and a time of 90 both divide by about 1 and leave base as it is; a time of 180 halves
        // it.
        const float value = m * (base / ((f + 2.0f) * cost * 5e-10f)) / (time * 0.011111111f);
        // The test is negated so that a NaN, as from zero divided by zero, is skipped along with
        // zero and negative values.
        if (!person && !(value > 0.0f))
            continue;
        // The strict comparison lets the lowest id win a tie.
        if (value > bestValue) {
            bestValue = value;
            best = int(id);
        }
    }
    return best;
}

void planAiResearch(World& world, Region& region)
{
    // Returning here moves neither cursor, so the walk resumes at the same group and category once
    // a slot is free.
    if (region.activeProjects >= region.researchSlots)
        return;
    AiRegionState& state = aiRegionState(region.index);
    const uint32_t flags = researchFlags(region);
    const int picks = (flags & kSecondDesignPick) ? 2 : 1;
    for (int r = 0; r < picks; ++r)
        pickDesign(world, region, r == 1);

    const int c = state.techCategoryCursor;
    // Category 0 is an idle turn. A category whose priority bit is set is tried on each of its
    // turns: 0x80000 for category 1, 0x100000 for 2, up to 0x1000000 for 6. The others need the
    // sum to divide by 8, so 10 hexes, day 3 and random id 3 pass with 16; the hex count spreads
    // regions over different days.
    if (c != 0 && ((flags & (0x80000u << (c - 1))) ||
                   ((uint32_t(region.landHexCount & 0xFF) + world.state.currentDay + world.setup.head.randomId) % 8u) ==
                       0)) {
        if (const int t = pickResearchTechnology(world, region, c))
            startTechnology(world, region, t);
    }
    // The cursor steps even when nothing was started, so a category with no candidate cannot stall
    // the rest; a full cycle takes seven calls.
    if (++state.techCategoryCursor > 6)
        state.techCategoryCursor = 0;
}
