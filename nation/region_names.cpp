// The names of a region as shown: the ruler's name and the region's display name.
#include <cstdio>

#include "core/record_text.h"
#include "core/world.h"
#include "nation/region.h"

// The ruler from the region's leader record; the slot-state and region-text-table forms
// come with the region operations.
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

const char* Region::displayName() const
{
    const char* name = recordText(regionname);
    if (name && *name)
        return name;
    return leaderName();
}
