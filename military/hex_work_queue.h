// The shared hex work queue of the unit code's map passes: a ring of packed hex
// positions and one 16-bit value per hex; and the supply movement cost of one step.
#pragma once
#include <cstdint>
#include <vector>

class World;

struct HexWorkQueue {
    std::vector<uint32_t> ring;      // packed hex positions
    std::vector<uint16_t> values;    // one per hex, index y * width + x
};
HexWorkQueue& hexWorkQueue();

// Sizes the queue for a map of hexCount hexes: 10 x sqrt(hexCount) ring slots.
void initHexWorkQueue(uint32_t hexCount);

// The path finder's cost of one step from a hex to its neighbour in the supply movement
// mode; 0 when it gives none (callers read 0 as 40).
int supplyStepCost(World& world, uint32_t fromIndex, uint32_t toIndex, int direction);
