// The shared hex work queue: a ring of packed hex positions and one 16-bit value per hex,
// and the supply movement cost of one step.
#pragma once
#include <cstdint>
#include <vector>

class World;

struct HexWorkQueue {
    std::vector<uint32_t> ring;      // packed hex positions
    std::vector<uint16_t> values;    // one per hex, index y * width + x
};
HexWorkQueue& hexWorkQueue();

// Sizes the queue after a map load: 10 x sqrt(hex count) ring slots, one value per hex.
void initHexWorkQueue(World& world);

// The path finder's cost of one supply step from a hex to its neighbour in direction d;
// 0 when it has none to give.
int supplyStepCost(World& world, int fromIndex, int toIndex, int direction);
