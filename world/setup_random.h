// The generator that set-up draws which reach the shared world use: seeded from the game
// set-up's random identifier, so that every peer draws the same values in the same order.
#pragma once
#include <cstdint>

class SetupRandom {
public:
    explicit SetupRandom(uint32_t seed) : state_(seed) {}
    // The next value, 0..32767.
    uint32_t next() {
        // The classic linear congruential step; only the high bits are handed out.
        state_ = state_ * 214013u + 2531011u;
        return (state_ >> 16) & 0x7FFF;
    }

private:
    uint32_t state_;
};
