// The hex work queues. The supply step has no cost of its own yet (callers read 0 as 40).
#include "military/hex_work_queue.h"

#include <cmath>

HexWorkQueue& hexWorkQueue()
{
    static HexWorkQueue queue;
    return queue;
}

HexWorkQueue& editorFillQueue()
{
    static HexWorkQueue queue;
    return queue;
}

void initHexWorkQueue(uint32_t hexCount)
{
    for (HexWorkQueue* queue : {&hexWorkQueue(), &editorFillQueue()}) {
        queue->capacity = uint32_t(10.0 * std::sqrt(double(hexCount)));
        queue->ring.assign(size_t(queue->capacity) + 1, 0);
        queue->values.assign(hexCount, 0);
        queue->head = queue->tail = 0;
    }
}

int supplyStepCost(World&, uint32_t, uint32_t, int)
{
    return 0;
}
