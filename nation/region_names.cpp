// The names of a region as shown: the ruler's name and the region's display name.
#include <cstdio>
#include <cstring>

#include "world/localized_texts.h"
#include "core/record_text.h"
#include "world/scenario.h"
#include "world/settings.h"
#include "world/world.h"
#include "world/region.h"
#include "world/player_slots.h"

// In a network game the name of the slot that leads the region (a person's name, "AI" or
// the slot's state); the local player's name for the local region of a single-player game;
// otherwise the leader's name, marked "AI - " in a network game.
const char* Region::leaderName() const
{
    return leaderName(theWorld());
}

bool Region::ledByPerson(const World& world) const
{
    if (status == kRegionComputer)
        return false;
    if (world.networkSession && playerSlot != 0 && playerSlot < uint32_t(kPlayerSlotCount))
        return world.playerSlots[playerSlot].state == kSlotPerson;
    return status == kRegionHuman;
}

const char* Region::leaderName(const World& world) const
{
    static char buffer[32];
    if (world.networkSession && playerSlot != 0 && playerSlot < uint32_t(kPlayerSlotCount)) {
        const PlayerSlot& slot = world.playerSlots[playerSlot];
        if (ledByPerson(world)) {
            std::snprintf(buffer, sizeof buffer, "%.*s", int(strnlen(slot.name, sizeof slot.name)), slot.name);
            return buffer;
        }
        // A person's region whose player left, or that a computer player took over, is led by
        // a computer player from then on.
        if (slot.state == 0 || slot.state == kSlotPerson || slot.state == kSlotComputer || status == kRegionComputer)
            return "AI";
        return slot.state <= 5 ? LOCALIZED(slotinfo, slot.state) : "";
    }
    if (!world.networkSession && index != 0 && index == world.state.localRegion && !gNetworkSettings.playerName.empty()) {
        std::snprintf(buffer, sizeof buffer, "%s", gNetworkSettings.playerName.c_str());
        return buffer;
    }
    return computerLeaderName(world);
}

const char* Region::computerLeaderName(const World& world) const
{
    static char buffer[32];
    // Leader 0 is no leader: the people who lead are records 1 on, and a region a person led
    // has 0 (the start clears it; a saved game keeps it so). A world read for the lobby from a
    // saved game's regions alone may know no persons at all.
    const uint8_t* person = leader != 0 ? world.person(leader) : nullptr;
    if (person == nullptr) return world.networkSession ? "AI" : "";
    std::snprintf(buffer, sizeof buffer, "%s%s", world.networkSession ? "AI - " : "", formatPersonName(person, false));
    return buffer;
}

// The region-text table's name for the region's number, else its own name, else its ruler's.
const char* Region::displayName() const
{
    if (const char* name = regionText(id, 0); name && *name)
        return name;
    if (const char* name = recordText(regionname); name && *name)
        return name;
    return leaderName();
}

const char* Region::shortName() const
{
    if (const char* name = regionText(id, 1); name && *name)
        return name;
    return displayName();
}
