// Region record helpers: the mirrored treaty sets by treaty kind, the command numbering.
#include "world/region.h"

namespace {
// Slot numbers are positions in mirroredTreaties, which saved games store, so renumbering a case
// would make old saves yield another kind's set.
int mirroredSlot(int kind)
{
    switch (kind) {
    case 13: return 0;
    case 14: return 1;
    case 15: return 2;
    case 18: return 3;
    case 30: return 4;
    default: return -1;
    }
}
} // namespace

RegionSet* Region::mirroredTreatySet(int kind)
{
    const int slot = mirroredSlot(kind);
    return slot < 0 ? nullptr : &mirroredTreaties[slot];
}

const RegionSet* Region::mirroredTreatySet(int kind) const
{
    const int slot = mirroredSlot(kind);
    return slot < 0 ? nullptr : &mirroredTreaties[slot];
}

uint32_t nextCommandId(Region& region)
{
    region.commandCounter += 1;
    // The mask keeps the count out of the region byte, so ids repeat after 2^24 steps: region 5
    // gets 0x05000001 at counter 1 and again at 0x1000001.
    return (uint32_t(region.index) << 24) | (region.commandCounter & 0xFFFFFFu);
}
