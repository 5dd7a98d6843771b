// Region-level command handlers. Those not built yet change nothing (the commands that call
// them still count).
#include "nation/region_commands.h"

#include <algorithm>

#include "world/region.h"

void moveCapitalCommand(World&, Region&, int, uint32_t) {}

void Region::setGovType(int, uint32_t) {}
void Region::adjustBlockByte(int flag, uint32_t index, int32_t amount)
{
    RegionBlock& b = block(flag != 0);
    if (index >= sizeof b.categoryBytes)
        return;
    // A byte: a sum below 0 becomes 0 and one above 255 stays at 255 instead of wrapping.
    const int32_t sum = int32_t(b.categoryBytes[index]) + amount;
    b.categoryBytes[index] = uint8_t(std::clamp(sum, 0, 255));
}
void Region::keyHex(uint32_t& result, int) { result = 0; }
