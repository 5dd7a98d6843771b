// The hex work queues of the breadth-first map passes: a ring of packed hex positions and one
// 16-bit mark per hex; and the supply movement cost of one step. Each user has its own queue
// (the influence pass on the simulation thread, the map editor's fill on the interface thread),
// since they run at the same time without a common lock.
#pragma once
#include <cstdint>
#include <vector>

class World;

struct HexWorkQueue {
    std::vector<uint32_t> ring;      // capacity + 1 packed hex positions
    std::vector<uint16_t> values;    // marks, one per hex, index y * width + x
    uint32_t capacity = 0;           // 10 x sqrt(hex count), truncated
    uint32_t head = 0, tail = 0;     // kept by the queue's user
};
// The simulation's queue (influence and supply passes).
HexWorkQueue& hexWorkQueue();
// The map editor's flood fill queue.
HexWorkQueue& editorFillQueue();

// Sizes both queues for a map of hexCount hexes.
void initHexWorkQueue(uint32_t hexCount);

// The path finder's cost of one step from a hex to its neighbour in the supply movement
// mode (the land movers' price); 0 when it gives none (callers read 0 as 40).
int supplyStepCost(World& world, uint32_t fromIndex, uint32_t toIndex, int direction);
