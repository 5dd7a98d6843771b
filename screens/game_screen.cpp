// Game-screen services (the screen work is filled in with the game screens).
#include "screens/game_screen.h"

void restoreGameScreen() {}

RegionModifiers& regionModifiers(int region)
{
    static RegionModifiers table[256];
    static const bool filled = [] {
        for (RegionModifiers& m : table) {
            for (int p = 0; p < 11; ++p)
                m.production[p] = m.capacity[p] = 1.0f;
            m.extraProduction = m.extraPrice = m.urban = m.construction = m.material = 1.0f;
        }
        return true;
    }();
    (void)filled;
    return table[region & 255];
}
