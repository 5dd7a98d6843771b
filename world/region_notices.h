// The per-region notice lists: instructions for a region's computer player, pushed by the
// simulation without a lock (the head is swapped) and taken whole by the computer player.
#pragma once
#include <cstdint>

#pragma pack(push, 1)
// Something on the map that calls for a region's units: pushed by the simulation (unit
// step, hex entry, fire, scenario events) and answered by the region's computer player.
struct RegionNoticeData {
    uint32_t minute;             // game minute counter when pushed
    uint32_t packedHex;          // where it happened
    uint32_t unit;               // id of the (enemy) unit concerned; 0 = none
    int16_t value;               // urgency 0..10000, also the notice's life in game minutes
    int16_t kind;                // the row of the response table
    int16_t wanted;              // how many units should answer
    int16_t assigned;            // how many were sent so far (0 when pushed)
    uint16_t option;             // kind 0: non-zero lets specially flagged types answer
    uint8_t flags;               // bit 0: carriers with cargo may answer by unloading
    uint8_t reserved[5];
};
#pragma pack(pop)
static_assert(sizeof(RegionNoticeData) == 28);

struct RegionNotice {
    RegionNoticeData data;
    RegionNotice* next = nullptr;
};

class World;

// Whether the region's computer player runs on this machine, so that it collects notices:
// the local player's region; otherwise a live region when the game is not networked, or on
// the host when no person leads it.
bool hasLocalComputerPlayer(const World& world, int region);
// Pushes a notice made from its values at the current game minute (urgency at most 10000).
void pushRegionNotice(World& world, int region, int kind, int urgency, int maxResponders, uint32_t hex,
                      uint32_t unitId);

// Pushes a notice onto a region's list by swapping the head; takes the whole list (newest
// first), leaving it empty. The caller owns the taken notices.
void pushRegionNotice(int region, const RegionNoticeData& data);
RegionNotice* takeRegionNotices(int region);
