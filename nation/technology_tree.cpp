// The technology tree: marking technologies known and spreading known unit designs.
#include "world/technology.h"

#include "world/world.h"

namespace {

constexpr uint32_t kDesignStructure = 0x1;        // first flag word
constexpr uint32_t kDesignDisabled = 0x1000000;   // second flag word

bool knowsDesign(const UnitType& type, int region)
{
    return (type.knownBy[region >> 3] >> (region & 7)) & 1u;
}

} // namespace

void Technology::markKnown(World& world, int region, int technology)
{
    if (region < 0 || region >= kMaxRegions || technology <= 0 || size_t(technology) >= world.technologies.size())
        return;
    Technology& tech = world.technologies[size_t(technology)];
    // The bit is set before the descent, so a loop in the prerequisites ends.
    tech.knownBy.add(unsigned(region));
    for (const int16_t prerequisite : tech.prerequisites)
        if (prerequisite > 0 && size_t(prerequisite) < world.technologies.size() &&
            !world.technologies[size_t(prerequisite)].knownBy.has(unsigned(region)))
            markKnown(world, region, prerequisite);
}

void spreadKnownDesigns(World& world, int region)
{
    if (region < 0 || region >= kMaxRegions)
        return;
    for (const UnitType& type : world.unitTypes) {
        if (type.name == 0 || (type.flags & kDesignStructure) || (type.flags2 & kDesignDisabled) || type.col13 == 0)
            continue;
        if (!knowsDesign(type, region))
            continue;
        for (const uint16_t technology : type.prerequisiteTechs)
            if (technology != 0)
                Technology::markKnown(world, region, technology);
    }
}
