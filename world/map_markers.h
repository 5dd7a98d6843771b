// The markers that players and the map editor place on hexes: the world's list of them for the
// session (a removed marker stays listed with its removed bit and hex 0).
#pragma once
#include <cstdint>

#include "core/lists.h"

struct CHotspot : CLListItem {
    uint32_t hex = 0;            // packed hex; 0 once removed
    uint8_t style[5] = {};
    uint8_t flags = 0;           // bit 0: a style was changed by the player
    uint8_t removedFlags = 0;    // bit 0: removed
    uint32_t minute = 0;         // the game minute it was placed
};

// The session's markers, in the order they were placed.
CLListHead& hotspotList();
// The marker standing on the hex (packed), or none; removed markers stand nowhere.
CHotspot* findHotspotByHex(uint32_t packedHex);
// Appends a marker at the hex; none when one stands there already or the hex is 0.
CHotspot* addHotspot(uint32_t packedHex, const uint8_t (&style)[5], uint32_t minute);
// The style a new marker takes (set by the marker buttons).
uint8_t (&markerStyles())[5];
// Empties the list (the end of a session).
void releaseHotspots();
