// The hex work queue; the supply step cost is filled in with the path finder.
#include "military/hex_work_queue.h"
#include <cmath>
#include "core/world.h"

HexWorkQueue& hexWorkQueue()
{
    static HexWorkQueue queue;
    return queue;
}

void initHexWorkQueue(World& world)
{
    const int count = world.header.hexCount > 0 ? world.header.hexCount : 0;
    HexWorkQueue& q = hexWorkQueue();
    q.ring.assign(size_t(10.0 * std::sqrt(double(count))) + 1, 0);
    q.values.assign(size_t(count), 0);
}

int supplyStepCost(World& world, int fromIndex, int toIndex, int direction)
{
    return 0;
}
