// The world events pass of the world entity and the generated diplomatic offers.
#pragma once
#include <cstdint>

class World;
struct Region;

void worldEventsPass(World& world, Region& entity);

// Builds and sends an offer from one region to another with the given items; the amounts'
// direction flags say which side gives.
struct GeneratedOffer {
    int32_t pairA = 0, pairB = 0;                   // the first pair of the offer
    float amountA = 0, amountB = 0;                 // two amount items
    bool amountAGiven = false, amountBGiven = false;
    float q0 = 0, q1 = 0, q2 = 0;
    int32_t p2 = 0, p3 = 0;
    const uint32_t* units = nullptr;                // unit ids ending with 0, or none
};
void sendGeneratedOffer(int from, int newsSelector, int to, int newsTemplate, const GeneratedOffer& offer);
