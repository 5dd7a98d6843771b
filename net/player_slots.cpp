// The lag test over the player-slot table.
#include "net/player_slots.h"
#include "core/world.h"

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
        if (slot.state == kSlotPerson && slot.ackMinute < oldest)
            return false;
    return true;
}
