// The panels' notices the toolkit and the input send: Ctrl released over the unit menu, a
// popup closed, a list's sort cleared.
#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "nation/news.h"
#include "screens/map_orders.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "world/world.h"

namespace {

constexpr int32_t kNotifyControlReleased = 1;
constexpr int32_t kUnitMenuCode = 1926;   // the unit menu's value and its list's code
constexpr int32_t kNewsPopupCode = 69;    // the data code of the news popup's first widget
constexpr int32_t kRegionListCode = 815;  // the action code of the region lists

// Ctrl released over the unit menu: the rows switched on while it was held are the choice;
// the menu closes.
void controlReleased(CHap& panel, int32_t kind, int32_t)
{
    if (kind != kNotifyControlReleased || panel.showValue != kUnitMenuCode || panel.root == nullptr)
        return;
    Cobjects* found = nullptr;
    walkTree(panel.root, -1, [&](Cobjects* w) {
        if (found == nullptr && w->owner == &panel && w->type == 19 && w->obAction == kUnitMenuCode)
            found = w;
    });
    if (found != nullptr) {
        const plat::Lock lock(theWorld().worldLock);
        chooseUnitMenuRows(*static_cast<Coblistbox*>(found));
    }
    panel.closePopup(true);
}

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
    addNotifyHook(controlReleased);
    addNotifyHook(popupClosed);
    addNotifyHook(regionSortCleared);
}
