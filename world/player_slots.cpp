// The player-slot table: the hand-over of the slots to the regions at the start of a game,
// and the lag test.
#include "world/player_slots.h"

#include <algorithm>
#include <cstring>

#include "world/peer_session.h"
#include "world/world.h"
#include "world/region.h"

namespace {

bool inPlay(const Region* region)
{
    return region != nullptr && region->status != kRegionEmpty;
}

} // namespace

PlayerSlot playerSlotRow(const World& world, uint32_t slot)
{
    if (slot >= uint32_t(kPlayerSlotCount))
        return PlayerSlot{.playerId = kNoPlayerId};
    plat::CriticalSection* lock = peerSession().slotTableLock();
    if (lock == nullptr)
        return world.playerSlots[slot];
    const plat::Lock hold(*lock);
    return world.playerSlots[slot];
}

namespace {

// Every region loses its slot link, and a person's region passes to a computer player.
void unlinkRegions(World& world)
{
    for (int i = 1; i < kMaxRegions; ++i) {
        Region* r = world.region(i);
        if (r == nullptr)
            continue;
        r->playerSlot = 0;
        std::memset(r->playerName, 0, sizeof r->playerName);
        if (r->status == kRegionHuman)
            r->status = kRegionComputer;
    }
}

} // namespace

void handOverHumansToComputer(World& world, PlayerSlot (&slots)[kPlayerSlotCount])
{
    unlinkRegions(world);
    for (int s = 1; s < kPlayerSlotCount; ++s) {
        PlayerSlot& slot = slots[s];
        if (slot.state == 0) {
            slot.state = kSlotComputer;
            continue;
        }
        if (slot.state != kSlotPerson || slot.region == 0)
            continue;
        Region* r = world.region(slot.region);
        if (!inPlay(r)) {
            slot.region = 0;
            continue;
        }
        r->playerSlot = static_cast<uint32_t>(s);
        r->status = kRegionHuman;
        // The slot's name comes from a peer: at most 15 characters, always terminated.
        std::memset(r->playerName, 0, sizeof r->playerName);
        std::memcpy(r->playerName, slot.name, strnlen(slot.name, sizeof r->playerName - 1));
    }
}

void handOverHumansToComputer(World& world, bool networkGame)
{
    if (networkGame) {
        handOverHumansToComputer(world, world.playerSlots);
        return;
    }
    unlinkRegions(world);
    uint32_t local = world.state.localRegion;
    if (local == 0)
        local = 1;
    const int highest = std::min(static_cast<int>(world.state.highestRegionIndex), kMaxRegions - 1);
    while (static_cast<int>(local) <= highest && !inPlay(world.region(static_cast<int>(local))))
        ++local;
    Region* chosen = world.region(static_cast<int>(local));
    if (!inPlay(chosen)) {
        world.state.localRegion = 0;
        return;
    }
    world.state.localRegion = local;
    chosen->status = kRegionHuman;
}

bool playersInStep(const WorldState& state, const PlayerSlot (&slots)[kPlayerSlotCount], bool networkGame)
{
    if (!networkGame)
        return true;
    // Unsigned throughout: a lead below 2 wraps to a huge slack, which never lags.
    const uint32_t slack = state.commandLead - 2u;
    if (state.minuteCounter <= slack)
        return true;
    const uint32_t oldest = state.minuteCounter - slack;
    for (const PlayerSlot& slot : slots)
        if (slot.state == kSlotPerson && acknowledgedMinute(slot) < oldest)
            return false;
    return true;
}
