// The map menu table (sections MENUMAP and MENUMAPTEXT): entries of the map's pop-up menus.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/record_text.h"

#pragma pack(push, 1)
struct MenuMapEntry {
    int32_t menu;                // menu number
    TextHandle name;             // shown text (MENUMAPTEXT)
    TextHandle panel;            // row panel name
    int32_t action;              // action code; 0 = the entry does nothing
    int32_t userValue;
    uint32_t conditionFlags;
    uint32_t reserved24;
};
#pragma pack(pop)
static_assert(sizeof(MenuMapEntry) == 28);

constexpr int kMenuMapEntries = 256;
extern MenuMapEntry gMenuMap[kMenuMapEntries];

void releaseMenuMap();
