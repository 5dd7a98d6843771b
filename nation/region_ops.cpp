// Region operations used at session start.
#include "nation/region_ops.h"

#include <cstdio>

#include "core/record_text.h"
#include "core/world.h"
#include "nation/region.h"

const char* leaderName(const World& world, const Region& region) {
    static char buffer[32];
    const uint8_t* person = const_cast<World&>(world).person(region.leader);
    std::snprintf(buffer, sizeof buffer, "%s", formatPersonName(person, false));
    return buffer;
}

const char* displayName(const World& world, const Region& region) {
    const char* own = recordText(region.regionname);
    if (own != nullptr && own[0] != '\0') return own;
    return leaderName(world, region);
}

void initLeaderTable(World&, Region&) {}

void absorbRegion(World&, Region&, Region&) {}
