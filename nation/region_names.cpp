// The names of a region as shown: the ruler's name and the region's display name.
#include <cstdio>

#include "core/record_text.h"
#include "world/scenario.h"
#include "world/world.h"
#include "world/region.h"

// The ruler from the region's leader record; the slot-state forms come with the region
// operations.
const char* Region::leaderName() const
{
    static char buffer[32];
    World& world = theWorld();
    const char* prefix = world.networkSession ? "AI - " : "";
    const uint8_t* person = world.person(leader);
    const char* name = person ? formatPersonName(person, false) : "";
    std::snprintf(buffer, sizeof buffer, "%s%s", prefix, name);
    return buffer;
}

// The region-text table's name for the region's number, else its own name, else its ruler's.
const char* Region::displayName() const
{
    if (const char* name = regionText(id, 0); name && *name)
        return name;
    if (const char* name = recordText(regionname); name && *name)
        return name;
    return leaderName();
}
