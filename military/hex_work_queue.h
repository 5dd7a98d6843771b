// The shared hex work queue of the unit code's map passes.
#pragma once
#include <cstdint>

// Sizes the queue for a map of hexCount hexes.
void initHexWorkQueue(uint32_t hexCount);
