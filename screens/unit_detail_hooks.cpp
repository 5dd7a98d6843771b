// The rows of a unit's details beyond its name and figures: the long name, the upkeep, the
// type's icon and size class, the four attribute cells of its class, selecting the unit, and the missile
// details opened from a list.
#include <cstdio>

#include "core/record_text.h"
#include "display/panel.h"
#include "display/popups.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "military/unit_step.h"
#include "military/unit_types.h"
#include "screens/economy_common.h"
#include "screens/map_orders.h"
#include "screens/screen_helpers.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "screens/unit_presentation.h"
#include "world/localized_texts.h"
#include "world/unit_record.h"
#include "world/world.h"
#include "world/unit_text.h"

namespace {

// The type a cell is about: the panel's unit's, else the slot's chosen type.
const UnitType* subjectType(const HookCall& c)
{
    if (const CUnitList* u = panelUnit(c))
        return unitTypeById(theWorld(), u->unitType);
    if (c.unitType != nullptr)
        return c.unitType;
    // Details opened for a design: the panel holds no unit, the picked type is shown.
    const bool panelValue = int8_t(c.widget.obUdefxc[1]) == 99;
    return panelValue && c.panel.showValue == 0 ? screenState().selection.pickedUnitType : nullptr;
}

void longName(HookCall& c)
{
    const CUnitList* u = panelUnit(c);
    c.setText(u != nullptr ? formatUnitName(theWorld(), u, true) : std::string());
}

// A picture frame and its tooltip, or on a text widget the tooltip's text.
void showClass(HookCall& c, int frame, const char* tip)
{
    if (c.widget.type == kPictureWidget)
        c.widget.u.picture.currframe = frame;
    else
        c.setText(tip != nullptr ? tip : "");
    setTooltip(&c.widget, 0, tip);
}

// The type's class by `classOf` as a frame, its name from `nameOf`.
void typeClassCell(HookCall& c, int (*classOf)(const UnitType&), const char* (*nameOf)(int))
{
    const UnitType* t = subjectType(c);
    c.shown = t != nullptr;
    if (t != nullptr) {
        const int k = classOf(*t);
        showClass(c, k, nameOf(k));
    }
}

void iconClass(HookCall& c)
{
    typeClassCell(c, unitTypeIconClass, [](int k) { return LOCALIZED(missileattack, k); });
}

void sizeClass(HookCall& c)
{
    typeClassCell(c, unitTypeSizeClass, [](int k) { return LOCALIZED(missiletravel, k); });
}

// Attribute column `obUdef` of the type: 1771 its picture (or name), 1772 its figure, 1773 how
// many carry it (the zero word when none); hidden when the class shows nothing there.
void attributeCell(HookCall& c)
{
    const UnitType* t = subjectType(c);
    const int id = t != nullptr ? unitTypeAttribute(t->classByte, c.widget.obUdef) : 0;
    float value = 0.0f;
    int count = -1;
    c.shown = id > 0 && unitTypeAttributeValue(*t, id, value, count);
    if (!c.shown) {
        if (c.widget.obData != 1771)
            c.setText("");
        return;
    }
    if (c.widget.obData == 1771) {
        showClass(c, id, LOCALIZED(milstats, id));
        return;
    }
    if (c.widget.obData == 1773) {
        if (count < 0) {
            c.setText("");
        } else if (count == 0) {
            const char* none = LOCALIZED(localwords, 20);
            c.setText(none != nullptr ? none : "0");
        } else {
            c.integer = count;
        }
        return;
    }
    c.number = value;
}

// What the unit costs its region to keep a year (or a day, by the money option): its crew's
// pay and its type's running rate.
void unitUpkeep(HookCall& c)
{
    World& world = theWorld();
    plat::Lock lock(world.worldLock);
    const CUnitList* u = panelUnit(c);
    c.shown = u != nullptr;
    c.number = u != nullptr ? perPeriod(unitYearlyKeep(world, *u)) : 0.0f;
}

// Select: the panel's unit onto the map's selection, on the units department.
void selectPanelUnit(HookCall& c)
{
    if (CUnitList* u = panelUnit(c))
        selectUnit(u, false, true);
}

// A missile list's row opens the missile's details (the rows hold unit handles).
void openMissileDetails(HookCall& c)
{
    if (c.list == nullptr || c.list->selected == nullptr || c.list->selected->groupValue < 0)
        return;
    CUnitList* u = theWorld().unitFromHandle(uint32_t(c.list->selected->obUdef));
    if (u != nullptr && unitLive(*u)) {
        screenState().selection.pickedUnit = u;
        openScreenPopup("POP_MIS", int32_t(u->handle));
    }
}

} // namespace

void registerUnitDetailHooks()
{
    addScreenHook(HookKind::Content, 788, longName);
    addScreenHook(HookKind::Content, 1652, iconClass);
    addScreenHook(HookKind::Content, 1653, sizeClass);
    addScreenHooks(HookKind::Content, {1771, 1772, 1773}, attributeCell);
    addScreenHook(HookKind::Content, 1230, unitUpkeep);
    addScreenHook(HookKind::Activate, 1627, selectPanelUnit);
    addScreenHooks(HookKind::DoubleClick, {1778, 1779}, openMissileDetails);
    addHardWiredScreen("POP_MIS");
    for (const char* name : {"POP_UNIT5", "POP_MIS5"})
        addHardWiredScreen(name);
}
