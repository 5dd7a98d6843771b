// The session's map markers.
#include "world/map_markers.h"

CLListHead& hotspotList()
{
    static CLListHead list;
    return list;
}

CHotspot* findHotspotByHex(uint32_t packedHex)
{
    // Hex 0 is no place but the value a removed marker holds, so it must not match one.
    if (packedHex == 0)
        return nullptr;
    for (CLListItem* item = hotspotList().first; item != nullptr; item = item->next) {
        auto* spot = static_cast<CHotspot*>(item);
        if (spot->hex == packedHex && !(spot->removedFlags & 1))
            return spot;
    }
    return nullptr;
}

CHotspot* addHotspot(uint32_t packedHex, const uint8_t (&style)[5], uint32_t minute)
{
    // Only a standing marker blocks its hex: after a removal, placing there again appends a new
    // record while the old one stays listed. Callers must expect null on a refusal.
    if (packedHex == 0 || findHotspotByHex(packedHex) != nullptr)
        return nullptr;
    auto* spot = new CHotspot;
    spot->hex = packedHex;
    for (int i = 0; i < 5; ++i)
        spot->style[i] = style[i];
    spot->minute = minute;
    CLListItem::addtail(hotspotList(), spot);
    return spot;
}

uint8_t (&markerStyles())[5]
{
    static uint8_t styles[5] = {};
    return styles;
}

void releaseHotspots() { clearList(hotspotList()); }
