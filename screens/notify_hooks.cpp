// The panels' notices the toolkit and the input send: Ctrl released over the unit menu, a
// popup closed, a list's sort cleared.
#include "display/panel.h"
#include "nation/news.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "display/widget.h"
#include "world/world.h"

namespace {

constexpr int32_t kNotifyControlReleased = 1;
constexpr int32_t kNewsPopupCode = 69;    // the data code of the news popup's first widget
constexpr int32_t kRegionListCode = 815;  // the action code of the region lists

// The news popup closed: a mail being written there, never sent, is put away, and the popup
// shows no item when it opens again.
void popupClosed(CHap& panel, int32_t kind, int32_t)
{
    if (kind != kNotifyPopupClosed || panel.root == nullptr || panel.root->obData != kNewsPopupCode)
        return;
    World& world = theWorld();
    const plat::Lock lock(world.newsLock);
    delete gNewsScreen.composing;
    gNewsScreen.composing = nullptr;
    gNewsScreen.selected = nullptr;
    screenState().selection.popupSubject = 0;
}

// A region list's sort was cleared: the local region is the one chosen again.
void regionSortCleared(CHap&, int32_t kind, int32_t value)
{
    if (kind == kNotifySortCleared && value == kRegionListCode)
        screenState().selection.selectedRegion = int32_t(theWorld().state.localRegion);
}

} // namespace

void registerNotifyHooks()
{
    addNotifyHook(popupClosed);
    addNotifyHook(regionSortCleared);
    (void)kNotifyControlReleased;
}
