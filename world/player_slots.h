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
constexpr uint32_t kNoPlayerId = 0xFFFFFFFFu;

#pragma pack(push, 1)
struct PlayerSlot {
    uint8_t state = 0;           // 0 free, kSlotPerson, kSlotComputer, 5 closed
    uint8_t ready = 0;           // 1 ready
    uint8_t reserved2 = 0;       // cleared with the ready flag
    uint8_t region = 0;          // region index led from this slot (0 = none)
    uint32_t playerId = 0;       // the peer's player id; 0xFFFFFFFF none
    uint32_t ackMinute = 0;      // last acknowledged game minute
    uint32_t reserved12 = 0;
    char name[16] = {};          // zero-terminated, at most 15 characters
};
#pragma pack(pop)
// The table travels to the peers as it is: the layout is a wire format.
static_assert(sizeof(PlayerSlot) == 32);
static_assert(offsetof(PlayerSlot, region) == 3);
static_assert(offsetof(PlayerSlot, playerId) == 4);
static_assert(offsetof(PlayerSlot, ackMinute) == 8);
static_assert(offsetof(PlayerSlot, name) == 16);

// The acknowledged minute of a slot: one 32-bit store by the network thread, read by the
// simulation thread without a lock (the world's table keeps the rows 4-byte aligned).
inline uint32_t acknowledgedMinute(const PlayerSlot& slot)
{
    const auto* field = reinterpret_cast<const uint8_t*>(&slot) + offsetof(PlayerSlot, ackMinute);
    return __atomic_load_n(reinterpret_cast<const uint32_t*>(field), __ATOMIC_RELAXED);
}
inline void storeAcknowledgedMinute(PlayerSlot& slot, uint32_t minute)
{
    auto* field = reinterpret_cast<uint8_t*>(&slot) + offsetof(PlayerSlot, ackMinute);
    __atomic_store_n(reinterpret_cast<uint32_t*>(field), minute, __ATOMIC_RELAXED);
}

// A copy of one row of the world's table (a slot outside it reads as a free row), taken
// under the session's slot-table lock: the network thread sets the lobby's ready flags under
// that lock alone.
PlayerSlot playerSlotRow(const World& world, uint32_t slot);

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
// The same in a network game with the regions given back to the person slots of `slots` (the
// players seated at the start), whose rows it changes as it would change the table's.
void handOverHumansToComputer(World& world, PlayerSlot (&slots)[kPlayerSlotCount]);
