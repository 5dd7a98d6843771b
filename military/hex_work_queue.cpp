// The hex work queues, and the price of one step of the supply spread.
#include "military/hex_work_queue.h"

#include <cmath>

#include "military/hex_path.h"
#include "military/unit_types.h"
#include "world/hex.h"
#include "world/world.h"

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

int supplyStepCost(World& world, uint32_t fromIndex, uint32_t toIndex, int direction)
{
    const int width = world.header.width;
    if (width <= 0 || fromIndex >= world.hexes.size() || toIndex >= world.hexes.size())
        return 0;
    // Supply travels as land movers do: by the terrain's land cost, lowered by the roads,
    // improvements and base of the hex it leaves; no owner is refused and none costs extra
    // (the spread keeps its own passage rules). Where a land mover cannot go, 0.
    static const HexSearchContext supplyMode = [] {
        HexSearchContext c;
        c.moveClass = 0;   // the land class
        return c;
    }();
    const uint32_t a = packHex(int(fromIndex % uint32_t(width)), int(fromIndex / uint32_t(width)));
    const uint32_t b = packHex(int(toIndex % uint32_t(width)), int(toIndex / uint32_t(width)));
    return hexStepPrice(world, supplyMode, a, b, direction);
}
