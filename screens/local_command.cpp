// Commands the screens issue in the name of the local player's region.
#include "screens/local_command.h"

#include "world/commands.h"
#include "world/region.h"
#include "world/world.h"

// Issues commands in a region's name: issueLocalCommand gets the region from localRegion, does
// nothing if it is null, and otherwise hands over to issueRegionCommand with position 0.
Region* localRegion()
{
    World& world = theWorld();
    return world.region(int(world.state.localRegion));
}

void issueRegionCommand(const Region& region, uint32_t type, uint32_t a0, uint32_t a1, uint32_t position, uint32_t a2)
{
    World& world = theWorld();
    GameCommand command{};
    initCommandHeader(world, command, type);
    // Set after initCommandHeader, so the region passed in stands whatever the header call stored.
    command.region = region.index;
    command.position = position;
    command.a0 = a0;
    command.a1 = a1;
    command.a2 = a2;
    issueCommand(world, command, true);
}

void issueLocalCommand(uint32_t type, uint32_t a0, uint32_t a1, uint32_t a2)
{
    if (const Region* r = localRegion())
        issueRegionCommand(*r, type, a0, a1, 0, a2);
}
