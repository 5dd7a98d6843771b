// The player-slot table shared with the peers, the hand-over of the slots to the regions at
// the start of a game, and the lag test of the minute loop.
#pragma once
#include <cstddef>
#include <cstdint>

class World;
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

// At the start of every game, after the world is loaded: every region loses its slot link and
// a person's region passes to a computer player; then in a network game the person slots
// give their regions back to their players (a slot whose region is not in play loses it) and
// free slots become computer players' slots. Outside a network game the local player keeps
// its region (region 1 when none is set, else the next one upward in play, else 0), led by a
// person.
void handOverHumansToComputer(World& world, bool networkGame);
