// The technology tree: names, prerequisites, effect texts, risk levels, availability of
// research items, marking technologies known and spreading known unit designs.
#include "world/technology.h"
#include "nation/technology_tree.h"

#include <cmath>
#include <vector>

#include "world/localized_texts.h"
#include "core/log.h"
#include "core/app_window.h"
#include "world/scenario.h"
#include "core/text_format.h"
#include "world/world.h"
#include "nation/research_queue.h"
#include "nation/world_market.h"
#include "platform/floatmode.h"

namespace {

constexpr uint32_t kDesignStructure = 0x1;        // first flag word
constexpr uint32_t kDesignUnitStrength = 0x1000;  // first flag word: strength 1.0
constexpr uint32_t kDesignDisabled = 0x1000000;   // second flag word
constexpr int kStrengthClassSpecial = 14;         // the class whose strength doubles ...
constexpr uint8_t kMovementClassSpecial = 12;     // ... for this movement class
// Indexed by a design's extra9 in costText, which uses 1 for values of 4 and up, so the bound
// tested there has to match the length of this table.
constexpr float kCategoryFactors[4] = {3.0f, 2.0f, 0.5f, 1.0f};
constexpr int kEffectLabel = 2;                   // entry of the technology grid's labels

// Index 0 means no technology throughout this code, so it gives null just like a negative index or
// one past the table. Callers can therefore pass a raw prerequisite link and test only the
// pointer.
const Technology* technologyAt(const World& world, int index)
{
    if (index <= 0 || size_t(index) >= world.technologies.size())
        return nullptr;
    return &world.technologies[size_t(index)];
}

// A technology link that counts: set, inside the table and not an empty slot.
bool isRealTechnology(const World& world, int index)
{
    const Technology* tech = technologyAt(world, index);
    return tech && tech->level != 0;
}

const UnitType* designAt(const World& world, int index)
{
    if (index <= 0 || size_t(index) >= world.unitTypes.size())
        return nullptr;
    return &world.unitTypes[size_t(index)];
}

// Depth-first over the prerequisite links of `from`, first link first, visiting each
// technology once: true as soon as `target` is met.
bool reaches(const World& world, int from, int target, std::vector<uint8_t>& visited)
{
    const Technology* tech = technologyAt(world, from);
    if (!tech)
        return false;
    for (const int16_t link : tech->prerequisites) {
        // Unset links and links past the table are skipped before they can index the visited
        // array, which has one entry for each technology.
        if (link <= 0 || size_t(link) >= world.technologies.size())
            continue;
        // The target is compared before the visited test because requiresTech marks its start as
        // visited. When a technology is checked against itself, as with 5 -> 7 -> 5, the link back
        // to 5 is recognised only because this comparison comes first.
        if (link == target)
            return true;
        if (visited[size_t(link)])
            continue;
        // Marking before the recursive call ends loops in the data and keeps the recursion no
        // deeper than the number of technologies.
        visited[size_t(link)] = 1;
        if (reaches(world, link, target, visited))
            return true;
    }
    return false;
}

} // namespace

// An index outside the table and an empty slot both give the localized placeholder text, while a
// used slot that merely lacks a name gives an empty string.
const char* Technology::nameOf(const World& world, int technology)
{
    const Technology* tech = technologyAt(world, technology);
    if (!tech || tech->level == 0)
        return LOCALIZED(techstatus, 0);
    return tech->name ? recordText(tech->name) : "";
}

bool Technology::requiresTech(const World& world, int a, int b)
{
    if (!technologyAt(world, a) || b <= 0)
        return false;
    std::vector<uint8_t> visited(world.technologies.size(), 0);
    visited[size_t(a)] = 1;
    return reaches(world, a, b, visited);
}

const char* Technology::effectText(const World& world, int technology, int slot)
{
    // All calls share this one buffer, so a returned text lasts only until the next call. A caller
    // that shows both effect slots must copy or print the first before asking for the second.
    static char buffer[64];
    buffer[0] = '\0';
    const Technology* tech = technologyAt(world, technology);
    if (!tech || slot < 0 || slot > 1 || tech->effectKinds[slot] == 0)
        return buffer;
    const TextHandle nameHandle = scenarioTables().techEffectTexts[tech->effectKinds[slot]];
    const char* effect = nameHandle ? recordText(nameHandle) : "";
    const float value = tech->effectValues[slot];
    // A value of 0 shows the effect name alone. Otherwise the fraction becomes a signed whole
    // percentage: 0.05 gives 5.025 and shows as +5, and 1.0 gives 100.5 and shows as +100. The
    // extra half percent becomes visible at larger values, so 2.0 shows as +201.
    if (value != 0.0f)
        safeFormat(buffer, sizeof buffer, "%s %s %+d %%",
                   {FormatArg(effect), FormatArg(LOCALIZED(gridtech, kEffectLabel)),
                    FormatArg(plat::floatToInt(value * 100.5f))});
    else
        safeFormat(buffer, sizeof buffer, "%s", {FormatArg(effect)});
    return buffer;
}

int Technology::riskLevel(const Technology& t)
{
    const float levelWeight = t.level <= 1 ? 0.1f : 1.0f;
    // The weight grows by 0.01 for each step of era: era 90 gives 1.0 and era 190 gives 2.0.
    const float eraWeight = 2.0f - float(190 - int(t.era)) * 0.01f;
    // With level 2, era 190, values[1] and values[2] at 0, cost 1000 and values[0] at 1e9, the
    // product is about 1.37, so the risk level is 1. The same technology at level 1 gets a tenth
    // of that, about 0.14, and falls to 0.
    const float r = levelWeight * eraWeight * (t.values[1] + 1.0f) * (t.values[2] + 1.0f) * t.cost * 0.002739726f *
                    t.values[0] * 2.5e-10f;
    const int level = plat::floatToInt(r);
    // A value out of the integer range converts to the lowest integer: it counts as 0.
    return level > 3 ? 3 : (level < 0 ? 0 : level);
}

void Technology::markKnown(World& world, int region, int technology)
{
    if (region < 0 || region >= kMaxRegions || technology <= 0 || size_t(technology) >= world.technologies.size())
        return;
    Technology& tech = world.technologies[size_t(technology)];
    // The bit is set before the descent, so a loop in the prerequisites ends.
    tech.knownBy.add(unsigned(region));
    // A prerequisite the region already knows is not entered again, so an unknown technology that
    // can be reached only through known ones stays unknown.
    for (const int16_t prerequisite : tech.prerequisites)
        if (prerequisite > 0 && size_t(prerequisite) < world.technologies.size() &&
            !world.technologies[size_t(prerequisite)].knownBy.has(unsigned(region)))
            markKnown(world, region, prerequisite);
}

// Only writes to the log and leaves the links as they are. Each member of a loop gets its own
// line, so 5 -> 7 -> 5 is reported for both 5 and 7.
void checkTechnologyTree(const World& world)
{
    for (size_t t = 1; t < world.technologies.size(); ++t) {
        if (world.technologies[t].level == 0)
            continue;
        if (Technology::requiresTech(world, int(t), int(t)))
            writeLog(gAppWindow, "Technology %d (%s) depends on itself through its prerequisites\n", int(t),
                     Technology::nameOf(world, int(t)));
    }
}

bool knowsDesign(const World& world, int design, int region)
{
    const UnitType* type = designAt(world, design);
    if (!type || region < 0 || region >= kMaxRegions)
        return false;
    // One bit per region, eight to a byte: region 10 is bit 2 of byte 1. markDone sets the bit
    // with the same layout, so the two must change together.
    return (type->knownBy[region >> 3] >> (region & 7)) & 1u;
}

// Walks the whole tree below the technology with an explicit stack and stops at the first
// prerequisite the region lacks. The technology itself is not tested unless a loop leads back to
// it. An index outside the table has no prerequisites and gives 1, while a region out of range
// gives 0.
int prerequisitesResearched(const World& world, int region, int technology, bool followFlag)
{
    if (region < 0 || region >= kMaxRegions)
        return 0;
    std::vector<uint8_t> visited(world.technologies.size(), 0);
    std::vector<int> pending{technology};
    while (!pending.empty()) {
        const Technology* tech = technologyAt(world, pending.back());
        pending.pop_back();
        if (!tech)
            continue;
        for (const int16_t link : tech->prerequisites) {
            if (!isRealTechnology(world, link) || visited[size_t(link)])
                continue;
            visited[size_t(link)] = 1;
            const Technology& p = world.technologies[size_t(link)];
            // With followFlag set, a prerequisite whose flag bit 0 is set need not be known, but
            // it is still pushed, so the technologies below it are checked as usual.
            if (!(followFlag && (p.flags & 1)) && !p.knownBy.has(unsigned(region)))
                return 0;
            pending.push_back(link);
        }
    }
    return 1;
}

float designClassStrength(World& world, int design)
{
    const UnitType* type = designAt(world, design);
    if (!type)
        return 0.0f;
    // This flag decides before the market is looked up, so such a design has strength 1 even when
    // there is no market.
    if (type->flags & kDesignUnitStrength)
        return 1.0f;
    const WorldMarket* market = worldMarketOf(world);
    if (!market)
        return 0.0f;
    if (type->classByte == kMovementClassSpecial && type->unitCategory == kStrengthClassSpecial)
        return market->battstrdefault[kStrengthClassSpecial] * 2.0f;
    // A category past the end of the market's table counts as strength 0, which makes both the
    // cost and the progress of the design 0.
    const size_t strengthClass = type->unitCategory;
    return strengthClass < std::size(market->battstrdefault) ? market->battstrdefault[strengthClass] : 0.0f;
}

void spreadKnownDesigns(World& world, int region)
{
    if (region < 0 || region >= kMaxRegions)
        return;
    for (size_t n = 0; n < world.unitTypes.size(); ++n) {
        const UnitType& type = world.unitTypes[n];
        // Nameless, structure and disabled designs, and those with col13 at 0, pass on no
        // technologies even if the region knows them.
        if (type.name == 0 || (type.flags & kDesignStructure) || (type.flags2 & kDesignDisabled) || type.col13 == 0)
            continue;
        if (!knowsDesign(world, int(n), region))
            continue;
        // markKnown is called even for a technology already known, so unknown prerequisites
        // directly below it are filled in too.
        for (const uint16_t technology : type.prerequisiteTechs)
            if (technology != 0)
                Technology::markKnown(world, region, technology);
    }
}

const char* ResearchItem::name(const World& world, const ResearchItem& item)
{
    if (item.kind == kResearchTechnology) {
        const Technology* tech = technologyAt(world, item.index);
        return tech && tech->name ? recordText(tech->name) : "";
    }
    if (item.kind == kResearchDesign) {
        const UnitType* type = designAt(world, item.index);
        return type && type->name ? recordText(type->name) : "";
    }
    return "";
}

// Returns 0 for a missing link, item or kind. isRealTechnology rejects 0, so isAvailable treats it
// as nothing required.
int ResearchItem::prerequisite(const World& world, const ResearchItem& item, int link)
{
    if (link < 0 || link > 1)
        return 0;
    if (item.kind == kResearchTechnology) {
        const Technology* tech = technologyAt(world, item.index);
        return tech ? tech->prerequisites[link] : 0;
    }
    if (item.kind == kResearchDesign) {
        const UnitType* type = designAt(world, item.index);
        return type ? type->prerequisiteTechs[link] : 0;
    }
    return 0;
}

float ResearchItem::costText(World& world, const ResearchItem& item)
{
    if (item.kind == kResearchTechnology) {
        const Technology* tech = technologyAt(world, item.index);
        return tech ? tech->cost : 0.0f;
    }
    if (item.kind != kResearchDesign)
        return 0.0f;
    const UnitType* type = designAt(world, item.index);
    if (!type)
        return 0.0f;
    // The category comes from the type's class group 0..3; anything else weighs 1.
    const float factor = type->extra9 < 4 ? kCategoryFactors[type->extra9] : 1.0f;
    return factor * type->col23 * designClassStrength(world, item.index);
}

float ResearchItem::progress(World& world, const ResearchItem& item)
{
    if (item.kind == kResearchTechnology) {
        const Technology* tech = technologyAt(world, item.index);
        // A cost of 0 in the data has nothing to spread over: no daily figure.
        return tech && tech->cost != 0.0f ? tech->values[0] / tech->cost : 0.0f;
    }
    if (item.kind != kResearchDesign)
        return 0.0f;
    const UnitType* type = designAt(world, item.index);
    if (!type)
        return 0.0f;
    const float strength = designClassStrength(world, item.index);
    // The category factor of costText plays no part here. Strength 2, col24 at 10 and col23 at 100
    // give (20 + 0.9) / 200 = 0.1045. The divisor is 0 when the strength or col23 is 0, and the
    // result is then 0 instead of a division by zero.
    const float divisor = strength * type->col23;
    return divisor != 0.0f ? (strength * type->col24 + 0.9f) / divisor : 0.0f;
}

float ResearchItem::value(const World& world, const ResearchItem& item, int n)
{
    if (item.kind != kResearchTechnology || n < 0 || n > 2)
        return 0.0f;
    const Technology* tech = technologyAt(world, item.index);
    // n of 0..2 selects values[1] to values[3]; values[0] is left out because progress uses it.
    return tech ? tech->values[n + 1] : 0.0f;
}

// Looks only at the two direct prerequisites, unlike prerequisitesResearched, which follows the
// tree down. Empty links and links to empty slots count as met, and items of other kinds are
// available at once.
bool ResearchItem::isAvailable(const World& world, const ResearchItem& item, int region)
{
    if (item.kind != kResearchTechnology && item.kind != kResearchDesign)
        return true;
    const int first = prerequisite(world, item, 0);
    const int second = prerequisite(world, item, 1);
    if (isRealTechnology(world, first) && !world.technologies[size_t(first)].knownBy.has(unsigned(region)))
        return false;
    if (!isRealTechnology(world, second))
        return true;
    return world.technologies[size_t(second)].knownBy.has(unsigned(region));
}

// The project is closed first, so it ends as done even when the region or the item is out of range
// and no known bit can be set. Only the item's own bit is set; its prerequisites are not marked as
// markKnown would do.
void ResearchItem::markDone(World& world, CResearchList& project, int region)
{
    project.remainingCost = 0.0f;
    project.flags[0] = project.flags[1] = kProjectDone;
    if (region < 0 || region >= kMaxRegions)
        return;
    if (project.kind == kResearchTechnology) {
        if (technologyAt(world, project.item))
            world.technologies[size_t(project.item)].knownBy.add(unsigned(region));
    } else if (project.kind == kResearchDesign) {
        if (designAt(world, project.item))
            world.unitTypes[size_t(project.item)].knownBy[region >> 3] |= uint8_t(1u << (region & 7));
    }
}
