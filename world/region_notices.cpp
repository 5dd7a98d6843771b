// The per-region notice lists.
#include "world/region_notices.h"

#include <algorithm>
#include <atomic>

#include "world/peer_session.h"
#include "world/player_slots.h"
#include "world/region.h"
#include "world/world.h"

namespace {
// One list head per region index, null when the list is empty; pushing and taking change it only
// by atomic operations.
std::atomic<RegionNotice*> gNoticeHeads[256];
}

void pushRegionNotice(int region, const RegionNoticeData& data)
{
    if (region < 0 || region >= 256)
        return;
    RegionNotice* notice = new RegionNotice{data, nullptr};
    RegionNotice* head = gNoticeHeads[region].load();
    // A failed exchange reloads head with the current value, so next is set again before each
    // retry and no notice pushed meanwhile is lost.
    do
        notice->next = head;
    while (!gNoticeHeads[region].compare_exchange_weak(head, notice));
}

RegionNotice* takeRegionNotices(int region)
{
    if (region < 0 || region >= 256)
        return nullptr;
    return gNoticeHeads[region].exchange(nullptr);
}

bool hasLocalComputerPlayer(const World& world, int region)
{
    if (region < 0 || region >= 256)
        return false;
    // Tested before the region is looked up, so the local region counts even when it is not live.
    if (uint32_t(region) == world.state.localRegion)
        return true;
    const Region* r = world.region(region);
    if (!isLive(r))
        return false;
    if (!world.networkSession)
        return true;
    // A slot number out of range counts as no person, and the bound is tested before the slot is
    // read.
    const bool person =
        r->playerSlot < uint32_t(kPlayerSlotCount) && world.playerSlots[r->playerSlot].state == kSlotPerson;
    return peerSession().isHost && !person;
}

void pushRegionNotice(World& world, int region, int kind, int urgency, int maxResponders, uint32_t hex,
                      uint32_t unitId)
{
    RegionNoticeData data{};
    data.minute = world.minuteNow();
    data.packedHex = hex;
    data.unit = unitId;
    // Clamped before narrowing: 70000 becomes 10000, where the bare cast would give 4464.
    data.value = int16_t(std::clamp(urgency, -32768, 10000));
    data.kind = int16_t(kind);
    data.wanted = int16_t(std::clamp(maxResponders, -32768, 32767));
    pushRegionNotice(region, data);
}
