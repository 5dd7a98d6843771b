// Drop-down choices: the generic popup menu opened by a choice button and its numbered list.
#include "screens/drop_down.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/record_text.h"
#include "display/panel.h"
#include "display/popups.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "screens/game_app.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"

namespace {

// The menu's value is the button itself: a pointer does not fit the 32-bit show value, so
// the screens keep it here while the menu is open.
Cobjects* gSource = nullptr;

constexpr const char* kPopupMenu = "POPUPMENU";

bool namesScreen(const Cobjects& w)
{
    const char* name = recordText(w.obUdefxp);
    return (w.sysFlags & kSysOwnsExtraText) != 0 && name != nullptr && *name != '\0';
}

// Activate 16: the menu opens under the button, for the button.
void openChoiceMenu(HookCall& c)
{
    if (!namesScreen(c.widget))
        return;
    CHap* menu = findScreen(kPopupMenu);
    if (menu == nullptr)
        return;
    screenState().popupMenuOwner = c.panel.showValue;
    gSource = &c.widget;
    const plat::Rect r = absoluteRect(&c.widget);
    gGameApp.popupAnchorX = r.left;
    gGameApp.popupAnchorY = r.bottom;
    menu->openPopup(0, nullptr);
}

// State 17: the menu's list takes the button's choices, its value (which the button's value
// row keeps in its group value) chosen, and the button's
// value code and number, so that a pick runs as a change of the button would.
void choiceList(HookCall& c)
{
    if (c.list == nullptr || gSource == nullptr)
        return;
    const char* name = namesScreen(*gSource) ? recordText(gSource->obUdefxp) : nullptr;
    CHap* entry = name != nullptr ? findScreen(name) : nullptr;
    if (entry == nullptr || entry->root == nullptr)
        return;
    Coblistbox& list = *c.list;
    // The rows are made before the list takes the button's value code: their making must not
    // read as a pick.
    list.obAction = 0;
    const int32_t n = std::clamp<int32_t>(entry->root->obUdef, 0, 256);
    fillNumberedList(list, n, entry);
    // The game lengths' first step (0 months) is the year a timed game takes by default: the
    // same as the "1 year" step, which the menu offers.
    if (std::string_view(name) == "DD_LENGTH" && list.rows != nullptr)
        for (Cobjects* row = list.rows->firstChild; row != nullptr; row = row->next)
            if (row->obUdef == 0) {
                detach(row);
                destroyWidget(row);
                list.layoutRows();
                break;
            }
    list.selectRowById(gSource->groupValue, false, true, false);
    // As wide as the button, rows and menu with it; as high as the rows.
    const int32_t width = gSource->obRect[2] - gSource->obRect[0];
    list.obRect[2] = list.obRect[0] + width;
    if (Cobjects* root = c.panel.root)
        root->obRect[2] = root->obRect[0] + width + 2 * list.obRect[0];
    list.stackRows(width, c.panel.root, false);
    list.obAction = gSource->obData;
    list.obUdef = gSource->obUdef;
}

// The menu closing forgets its button.
void menuClosed(CHap& panel, int32_t kind, int32_t)
{
    if (kind == kNotifyPopupClosed && panel.name() != nullptr && std::string_view(panel.name()) == kPopupMenu)
        gSource = nullptr;
}

} // namespace

void fillNumberedList(Coblistbox& list, int32_t n, CHap* entryPanel)
{
    list.clearRows(true);
    if (entryPanel == nullptr)
        return;
    // Keys -i ascending: the highest number first.
    for (int32_t i = n - 1; i >= 0; --i)
        list.addPanelRow(0, i, false, false, false, entryPanel);
    list.layoutRows();
}

void closeChoiceMenu(CHap& panel)
{
    if (panel.name() != nullptr && std::string_view(panel.name()) == kPopupMenu)
        panel.closePopup(false);
}

void registerDropDownHooks()
{
    addScreenHook(HookKind::Activate, kDropDownAction, openChoiceMenu);
    addScreenHook(HookKind::State, 17, choiceList);
    addNotifyHook(menuClosed);
    addHardWiredScreen(kPopupMenu);
}
