// The per-region notice lists: instructions for a region's computer player, pushed by the
// simulation without a lock (the head is swapped) and taken whole by the computer player.
#pragma once
#include <cstdint>

#pragma pack(push, 1)
// An instruction for a computer player, pushed by scenario events.
struct RegionNoticeData {
    uint32_t minute;
    uint32_t packedHex;
    uint32_t zero;
    int16_t amount;
    int16_t code;
    int16_t counts[6];
};
#pragma pack(pop)
static_assert(sizeof(RegionNoticeData) == 28);

struct RegionNotice {
    RegionNoticeData data;
    RegionNotice* next = nullptr;
};

// Pushes a notice onto a region's list by swapping the head; takes the whole list (newest
// first), leaving it empty. The caller owns the taken notices.
void pushRegionNotice(int region, const RegionNoticeData& data);
RegionNotice* takeRegionNotices(int region);
