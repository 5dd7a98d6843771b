// How a region stands to the local player.
#include "world/local_relation.h"

#include "world/region.h"
#include "world/world.h"

int localRegionIndex(const World& world)
{
    const uint32_t local = world.state.localRegion;
    // A stored value above 255 stands for no local player, and the bound keeps the conversion to
    // int from going negative.
    return local <= 255 ? int(local) : -1;
}

int relationOf(const World& world, int region)
{
    const int local = localRegionIndex(world);
    // Decided before the region lookup, so the local index counts as own even if world.region
    // returns null.
    if (local < 0 || region == local)
        return kRelOwn;
    const Region* r = world.region(local);
    if (r == nullptr)
        return kRelOther;
    if (r->immediate.atWar.has(unsigned(region)))
        return kRelWar;
    if (r->immediate.allied.has(unsigned(region)))
        return kRelAllied;
    return kRelOther;
}
