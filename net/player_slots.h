// The player-slot table shared with the peers, and the lag test of the minute loop.
#pragma once
#include <cstddef>
#include <cstdint>

struct WorldState;

constexpr int kPlayerSlotCount = 32;
constexpr uint8_t kSlotPerson = 2;
constexpr uint8_t kSlotComputer = 3;

#pragma pack(push, 1)
struct PlayerSlot {
    uint8_t state;               // kSlotPerson, kSlotComputer or 0
    uint8_t ready;
    uint8_t region;              // region index
    uint8_t reserved3;
    uint32_t ackMinute;          // last acknowledged game minute
    uint8_t reserved8[8];
    char name[16];
};
#pragma pack(pop)
static_assert(sizeof(PlayerSlot) == 32);
static_assert(offsetof(PlayerSlot, ackMinute) == 4);
static_assert(offsetof(PlayerSlot, name) == 16);

// True when no person's machine lags behind the minute counter by more than the command
// lead allows (always true outside a network game); the minute loop waits while false.
bool playersInStep(const WorldState& state, const PlayerSlot (&slots)[kPlayerSlotCount], bool networkGame);
