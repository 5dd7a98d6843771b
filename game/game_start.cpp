// The start-of-game set-up of the local player's view.
#include "game/game_start.h"

#include <cstring>

#include "core/record_text.h"
#include "display/popups.h"
#include "mapview/map_view.h"
#include "nation/news.h"
#include "nation/world_ranking.h"
#include "screens/game_screen.h"
#include "screens/key_lock.h"
#include "screens/tips.h"
#include "world/game_options.h"
#include "world/region.h"
#include "world/world.h"

int startOfGameSetup(World& world, GameOptions& options)
{
    WorldState& state = world.state;
    const int last = world.lastRegionIndex();
    if (state.gameType == 1) {
        for (int i = 1; i <= last; ++i) {
            const Region* r = world.region(i);
            if (r && r->status == kRegionHuman) {
                state.localRegion = uint32_t(i);
                restoreGameScreen();
                return 0;
            }
        }
        state.localRegion = 0;
        return 1;
    }
    restoreGameScreen();
    computeWorldSupportRanking(world);
    computeWorldSupportRanking(world);
    if (const Region* local = world.region(int(state.localRegion))) {
        if (local->immediate.capitalx != 0 || local->immediate.capitaly != 0)
            world.setCursorHex(local->immediate.capitalx, local->immediate.capitaly);
    }
    theMapView().centreOnHex(state.cursorX, state.cursorY);

    // The tip of the day (its option bit is on by default), outside network games and
    // unless the screens hold it back.
    if ((options.flags3 & optFlags3::bnotipshow) && !gKeyLock && !world.networkSession) {
        int tip = options.nexttipofday + 1;
        // The number comes from the options file: anything outside the table starts again at 1.
        if (tip < 1 || tip >= kTipCount || !recordText(gTips[tip].text) || !*recordText(gTips[tip].text))
            tip = 1;
        options.nexttipofday = tip;
        openScreenPopup("POP_TIP", kPopupCentred);
    }

    if (const int opening = state.openingNewsTemplate) {
        const NewsTemplate* tmpl = newsTemplate(opening);
        const char* text = tmpl ? recordText(tmpl->bodies[0]) : nullptr;
        // A text with "(" in its twelfth place introduces the region's own opening text.
        // No scenario section gives regions such a text, so that news has nothing to show.
        const bool wantsRegionText = text && std::strlen(text) > 11 && text[11] == '(';
        if (!wantsRegionText) {
            const int local = int(state.localRegion);
            const uint32_t none[4] = {};
            createNewsItem(world, local, true, opening, local, nullptr, none, 0, 0);
        }
        state.openingNewsTemplate = 0;
    }
    return 1;
}
