// The computer players' threads, their periodic phase and the per-region notice lists.
#pragma once
#include <atomic>
#include <cstdint>

struct SessionState;

// Thread procedure of the computer player of one region: waits for the run event and
// ends when the stop event is set. Returns its exit code.
uint32_t aiThreadProc(SessionState& app, int region);

// One periodic decision phase (two-hour period 1..11) for every 24th region from start.
void runRegionPhase(int phase, int start);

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
