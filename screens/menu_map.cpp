// The map menu table.
#include "screens/menu_map.h"

#include <cstring>

// Holds the menu entries, all zero at start and again after release.
MenuMapEntry gMenuMap[kMenuMapEntries]{};

void releaseMenuMap()
{
    for (MenuMapEntry& e : gMenuMap) {
        freeRecordText(e.name);
        freeRecordText(e.panel);
    }
    // Clears the numeric fields too, which freeing the texts leaves set.
    std::memset(gMenuMap, 0, sizeof gMenuMap);
}
