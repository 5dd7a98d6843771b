// The computer players' thread procedure; the decision phases are filled in with the
// computer player.
#include "ai/ai_thread.h"
#include "platform/floatmode.h"
#include "world/session_state.h"

uint32_t aiThreadProc(SessionState& app, int region)
{
    plat::forceFloatMode();
    if (!app.aiStop || !app.aiRun)
        return 0;
    for (;;) {
        const uint32_t which = plat::waitAny({app.aiStop.get(), app.aiRun.get()});
        if (which == 0)
            return 0;
        // Released: nothing to decide between phases yet, so look for the stop event now
        // and then (the run event is shared and stays set while the game runs).
        if (app.aiStop->wait(100))
            return 0;
    }
}

void runRegionPhase(int phase, int start) {}
