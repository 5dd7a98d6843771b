// The shared hex work queue. The path finder's step costs arrive with the military
// simulation; until then a supply step has no cost of its own.
#include "military/hex_work_queue.h"

#include <cmath>

HexWorkQueue& hexWorkQueue()
{
    static HexWorkQueue queue;
    return queue;
}

void initHexWorkQueue(uint32_t hexCount)
{
    HexWorkQueue& queue = hexWorkQueue();
    queue.ring.assign(size_t(10.0 * std::sqrt(double(hexCount))) + 1, 0);
    queue.values.assign(hexCount, 0);
}

int supplyStepCost(World&, uint32_t, uint32_t, int)
{
    return 0;
}
