// The computer players' thread procedure and notice lists; the decision phases are
// filled in with the computer player.
#include "ai/ai_thread.h"
#include "platform/floatmode.h"
#include "world/session_state.h"

namespace {
std::atomic<RegionNotice*> gNoticeHeads[256];
}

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

void pushRegionNotice(int region, const RegionNoticeData& data)
{
    if (region < 0 || region >= 256)
        return;
    RegionNotice* notice = new RegionNotice{data, nullptr};
    RegionNotice* head = gNoticeHeads[region].load();
    do
        notice->next = head;
    while (!gNoticeHeads[region].compare_exchange_weak(head, notice));
}

RegionNotice* takeRegionNotices(int region)
{
    if (region < 0 || region >= 256)
        return nullptr;
    return gNoticeHeads[region].exchange(nullptr);
}
