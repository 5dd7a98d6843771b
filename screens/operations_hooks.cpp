// The operations department's rows: the operations list (hotspots, missions, agents and the
// three satellite programmes), the chosen entry's panel, the satellite figures and the
// buttons that order and launch satellites, and the agents' and intelligence costs. Every
// change to the world goes out as a command for the local region.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "core/record_text.h"
#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "military/facility_commands.h"
#include "nation/region_ops.h"
#include "screens/economy_common.h"
#include "screens/local_command.h"
#include "screens/operations_hooks.h"
#include "screens/map_orders.h"
#include "screens/screen_hooks.h"
#include "world/map_markers.h"
#include "screens/screen_state.h"
#include "world/hex.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/units_by_owner.h"
#include "world/world.h"

namespace {

constexpr uint32_t kCmdAdjustProgramme = 0x115;
constexpr uint32_t kCmdLaunchProgramme = 0x114;
constexpr uint32_t kUnitOperative = 0x20;

// The slot whose subject is the group (0..3) of the operations list's chosen entry; the
// page's entry panel is chosen by it.
constexpr int kChosenGroupSlot = 28;
// The slot whose subject is the operations list's chosen entry.
constexpr int kChosenEntrySlot = 27;




} // namespace

int satelliteType(int32_t n)
{
    const int32_t m = n % 10;
    return std::clamp(int(m < 0 ? -m : m), 0, 2);
}

bool satelliteLaunched(const Region& region, int t) { return (region.technologyFlags >> (5 + t)) & 1u; }

std::vector<OperationsRow> operationsListRows(World& world, const Region& region, int openGroup)
{
    std::vector<OperationsRow> rows;
    // Group 1, the map markers, by their hex's name (unnamed hexes last, as "~~~"); markers
    // with the same name keep the order they were placed in. A removed marker stands nowhere.
    rows.push_back({1, 0, true});
    if (openGroup == 1) {
        std::vector<std::pair<std::string, uint32_t>> spots;
        for (const CLListItem* item = hotspotList().first; item != nullptr; item = item->next) {
            const uint32_t packed = static_cast<const CHotspot*>(item)->hex;
            const Hex* hex = packed != 0 ? world.hexAt(packedHexX(packed), packedHexY(packed)) : nullptr;
            if (hex == nullptr)
                continue;
            const char* name = (hex->flags & kHexHasText) ? recordText(hex->text) : nullptr;
            spots.emplace_back(name != nullptr && *name != '\0' ? name : "~~~", packed);
        }
        std::stable_sort(spots.begin(), spots.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& spot : spots)
            rows.push_back({1, int32_t(spot.second), false});
    }
    // Group 3, the region's operatives standing on the map, the newest first.
    rows.push_back({3, 0, true});
    if (openGroup == 3) {
        std::vector<const CUnitList*> units;
        for (const CUnitList* u : unitsOwnedBy(world, region.index))
            if ((u->stateFlags & kUnitOperative) && !(u->stateFlags & kUnitRemoved) && u->unitType > 0 &&
                !(u->stateFlags2 & 1u) && u->position != 0)
                units.push_back(u);
        std::stable_sort(units.begin(), units.end(),
                         [](const CUnitList* a, const CUnitList* b) { return a->serial > b->serial; });
        for (const CUnitList* u : units)
            rows.push_back({3, int32_t(u->id), false});
    }
    // Group 4, the three satellite programmes.
    rows.push_back({4, 0, true});
    if (openGroup == 4)
        for (int32_t id : {10, 11, 12})
            rows.push_back({4, id, false});
    return rows;
}

namespace {

// Content.

void agentCost(HookCall& c)
{
    if (c.region != nullptr)
        c.number = perPeriod(c.region->agentCost());
}

void intelligenceItem(HookCall& c)
{
    if (c.region != nullptr)
        c.number = perPeriod(c.region->intelligenceItem * 365.0f);
}

void frameN(HookCall& c) { c.widget.u.picture.currframe = std::max(c.N, 0); }

void operationsText(HookCall& c) { c.setText(LOCALIZED(opsdept, c.N)); }

// The marker on the subject hex: its kind byte (the first of its styles); hidden without one.
void hotspotKind(HookCall& c)
{
    CHotspot* spot = c.hex != nullptr ? findHotspotAtHex(theWorld(), *c.hex) : nullptr;
    c.shown = spot != nullptr;
    if (spot != nullptr)
        c.integer = spot->style[0];
}

// The operations list: a header for hotspots, operatives and programmes, and the entries of
// the open group (panel rows OPS1_LB2 to OPS1_LB5 by group).
void operationsList(HookCall& c)
{
    if (c.list == nullptr || c.region == nullptr)
        return;
    Coblistbox& list = *c.list;
    CHap* header = findScreen("OPS1_LB1");
    CHap* entries[4] = {findScreen("OPS1_LB2"), findScreen("OPS1_LB3"), findScreen("OPS1_LB4"), findScreen("OPS1_LB5")};
    if (!list.openGroupSet)
        list.setViewIndex(4);
    const int32_t width = list.obRect[2] - list.obRect[0] - 16;
    list.saveSelection();
    list.clearRows(true);
    for (const OperationsRow& r : operationsListRows(theWorld(), *c.region, list.openGroupSet ? list.openGroup : 0)) {
        CHap* panel = r.header ? header : entries[r.group - 1];
        Cobjects* row = list.addPanelRow(width, r.header ? r.group - 1 : r.id, false, false, false, panel);
        if (row != nullptr)
            row->groupValue = r.header ? kHeaderRow : r.group;
    }
    list.restoreSelection(false);
}

// The chosen entry's panel: OPS2_3B1 to OPS2_3B4 for entry groups 1 to 4 (N, from 0; a group
// past the last shows the last), shown with the entry as its value; hidden without an entry.
void entryPanel(HookCall& c)
{
    c.shown = c.N >= 0;
    if (!c.shown)
        return;
    static const char* const kPanels[4] = {"OPS2_3B1", "OPS2_3B2", "OPS2_3B3", "OPS2_3B4"};
    showScreen(kPanels[std::min(c.N, 3)], screenState().slots[c.slot].third, &c.widget);
}

// Satellites: N names the type (N mod 10, at most 2).
const Region* satelliteRegion(const HookCall& c) { return c.region; }

void satelliteTab(HookCall& c)
{
    const int t = satelliteType(c.N);
    setTooltip(&c.widget, 0, LOCALIZED(sattypes, t));
    c.on = satelliteType(screenState().slots[c.slot].third) == t;
}
void satelliteShownLaunched(HookCall& c)
{
    if (const Region* r = satelliteRegion(c))
        c.shown = satelliteLaunched(*r, satelliteType(c.N));
}
void satelliteCount(HookCall& c)
{
    if (const Region* r = satelliteRegion(c))
        c.integer = r->programmeBuilt[satelliteType(c.N)];
}
void satelliteCoverage(HookCall& c)
{
    if (const Region* r = satelliteRegion(c))
        c.number = r->programmeLevel[satelliteType(c.N)];
}
void satelliteShownUnlaunched(HookCall& c)
{
    if (const Region* r = satelliteRegion(c))
        c.shown = !satelliteLaunched(*r, satelliteType(c.N));
}
void satelliteDevelopmentCost(HookCall& c)
{
    if (const Region* r = satelliteRegion(c))
        c.number = r->steppedGdpCost(satelliteType(c.N));
}
void satelliteDevelopmentDays(HookCall& c) { c.number = linearLevelValue(satelliteType(c.N)); }
void satelliteLaunchCost(HookCall& c)
{
    if (const Region* r = satelliteRegion(c))
        c.number = r->gdpScaledCost();
}
uint8_t programmeByte(const Region& r, int t) { return r.immediate.categoryBytes[t]; }
void satelliteOrdered(HookCall& c)
{
    if (const Region* r = satelliteRegion(c))
        c.integer = programmeByte(*r, satelliteType(c.N));
}
void satelliteProgress(HookCall& c)
{
    const Region* r = satelliteRegion(c);
    if (r == nullptr)
        return;
    const int t = satelliteType(c.N);
    const float progress = r->programmeCountdown[t];
    c.number = progress != 0.0f ? progress : linearLevelValue(t);
    c.shown = programmeByte(*r, t) != 0;
}
void satelliteProgressBar(HookCall& c)
{
    const Region* r = satelliteRegion(c);
    if (r == nullptr || c.widget.type != 21)
        return;
    const int t = satelliteType(c.N);
    const float whole = linearLevelValue(t);
    const float left = r->programmeCountdown[t] != 0.0f ? r->programmeCountdown[t] : whole;
    static_cast<Cobslidebar&>(c.widget).setValue(std::isfinite(left) && whole > 0.0f ? (whole - left) / whole : 0.0f);
}
void satelliteOrderShown(HookCall& c)
{
    if (const Region* r = satelliteRegion(c)) {
        const int t = satelliteType(c.N);
        c.shown = satelliteLaunched(*r, t) && (c.widget.obUdef > 0 || programmeByte(*r, t) != 0);
    }
}
void satelliteReady(HookCall& c)
{
    if (const Region* r = satelliteRegion(c))
        c.integer = r->programmeReady[satelliteType(c.N)];
}
void satelliteName(HookCall& c) { c.setText(LOCALIZED(sattypes, satelliteType(c.N))); }
void satelliteLaunchButton(HookCall& c)
{
    const Region* r = satelliteRegion(c);
    if (r == nullptr)
        return;
    const int t = satelliteType(c.N);
    const bool inGrid = (r->immediate.categoryBytes[3] >> t) & 1u;
    c.disabled = r->programmeReady[t] == 0 || inGrid;
    setTooltip(&c.widget, 2, LOCALIZED(satgrids, inGrid ? 0 : 1));
}

// State.

void clearListSubject(HookCall& c) { screenState().slots[c.slot].subject = 0; }
void hideEntryPanel(HookCall& c)
{
    c.shown = false;
    screenState().slots[c.slot].subject = -1;
}

// Value changed and activate.

// A chosen row: a header opens (or closes) its group; an entry becomes the list slot's
// subject, its group the entry panel's; an operative becomes the picked unit.
void operationsRowChosen(HookCall& c)
{
    if (c.list == nullptr)
        return;
    ContextSlot& chosen = screenState().slots[kChosenGroupSlot];
    Cobjects* row = c.list->selected;
    if (row == nullptr) {
        c.S = 0;
        return;
    }
    if (row->groupValue == kHeaderRow) {
        const int group = row->obUdef + 1;
        c.list->setViewIndex(c.list->openGroup == group ? 0 : group);
        c.list->selectRowById(0, false, false, false);
        c.S = 0;
        chosen.subject = -1;
        return;
    }
    c.S = row->obUdef;
    chosen.subject = row->groupValue - 1;
    chosen.third = row->obUdef;
    if (row->groupValue == 3)
        screenState().selection.pickedUnit = theWorld().findUnitById(uint32_t(row->obUdef));
}

void orderSatellite(HookCall& c)
{
    issueLocalCommand(kCmdAdjustProgramme, uint32_t(satelliteType(c.S)), c.widget.obUdef != 0 ? 1u : uint32_t(-1));
}

void launchSatellite(HookCall& c) { issueLocalCommand(kCmdLaunchProgramme, uint32_t(satelliteType(c.S)), 0); }

// 1404: the satellite type the tab stands for becomes the entry the page shows (10 to 12);
// opening the page gives each tab its programme's name.
void chooseSatelliteTab(HookCall& c)
{
    // The page's entry and the operations list's chosen entry (what ordering and launching
    // act on) both become the tab's programme.
    c.V = 10 + satelliteType(c.widget.obUdef);
    screenState().slots[kChosenEntrySlot].subject = c.V;
}
// Opening the page: each tab names its programme.
void satelliteTabsOpened(HookCall& c) { setTooltip(&c.widget, 0, LOCALIZED(sattypes, satelliteType(c.widget.obUdef))); }

// Double click: an operative's row takes the map to it and selects it alone.
void operationsRowOpened(HookCall& c)
{
    if (c.list == nullptr || c.list->selected == nullptr || c.list->selected->groupValue != 3)
        return;
    CUnitList* u = theWorld().findUnitById(uint32_t(c.list->selected->obUdef));
    if (u == nullptr || (u->stateFlags & kUnitRemoved))
        return;
    centreOnUnit(u, false);
    resetSelectionState();
    selectUnit(u, true, false);
}

} // namespace

void registerOperationsHooks()
{
    for (const char* name : {"OPS1_LB1", "OPS1_LB2", "OPS1_LB3", "OPS1_LB4", "OPS1_LB5", "OPS2_3B1", "OPS2_3B2",
                             "OPS2_3B3", "OPS2_3B4"})
        addHardWiredScreen(name);
    addScreenHook(HookKind::Content, 761, hotspotKind);
    addScreenHook(HookKind::Content, 776, agentCost);
    addScreenHook(HookKind::Content, 777, intelligenceItem);
    addScreenHook(HookKind::Content, 778, frameN);
    addScreenHook(HookKind::Content, 779, operationsText);
    addScreenHook(HookKind::Content, 816, operationsList);
    addScreenHook(HookKind::Content, 1579, entryPanel);
    addScreenHook(HookKind::Content, 1404, satelliteTab);
    addScreenHook(HookKind::Content, 1405, satelliteShownLaunched);
    addScreenHook(HookKind::Content, 1406, satelliteCount);
    addScreenHook(HookKind::Content, 1407, satelliteCoverage);
    addScreenHook(HookKind::Content, 1408, satelliteShownUnlaunched);
    addScreenHook(HookKind::Content, 1409, satelliteDevelopmentCost);
    addScreenHook(HookKind::Content, 1410, satelliteDevelopmentDays);
    addScreenHook(HookKind::Content, 1411, satelliteLaunchCost);
    addScreenHook(HookKind::Content, 1412, satelliteOrdered);
    addScreenHook(HookKind::Content, 1413, satelliteProgress);
    addScreenHook(HookKind::Content, 1414, satelliteProgressBar);
    addScreenHook(HookKind::Content, 1415, satelliteOrderShown);
    addScreenHook(HookKind::Content, 1416, satelliteReady);
    addScreenHook(HookKind::Content, 1417, satelliteName);
    addScreenHook(HookKind::Content, 1418, satelliteLaunchButton);

    addScreenHook(HookKind::State, 816, clearListSubject);
    addScreenHook(HookKind::State, 1579, hideEntryPanel);

    addScreenHook(HookKind::Changed, 816, operationsRowChosen);
    addScreenHook(HookKind::DoubleClick, 816, operationsRowOpened);
    addScreenHook(HookKind::Activate, 1404, chooseSatelliteTab);
    addScreenHook(HookKind::State, 1404, satelliteTabsOpened);
    addScreenHook(HookKind::Activate, 1415, orderSatellite);
    addScreenHook(HookKind::Activate, 1418, launchSatellite);
}
