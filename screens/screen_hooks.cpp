// The hook tables, the frames of the content, state, activate and value-changed hooks, and
// the dispatchers panelHooks() calls.
#include "screens/screen_hooks.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdio>
#include <set>
#include <string_view>
#include <unordered_map>

#include "core/app_window.h"
#include "core/calendar.h"
#include "core/log.h"
#include "core/record_text.h"
#include "core/text_format.h"
#include "display/panel.h"
#include "display/popups.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "military/unit_types.h"
#include "nation/news.h"
#include "nation/offers.h"
#include "screens/drop_down.h"
#include "screens/duration_text.h"
#include "screens/game_app.h"
#include "screens/hex_panel_hooks.h"
#include "screens/map_orders.h"
#include "screens/screen_helpers.h"
#include "screens/screen_state.h"
#include "screens/tutorial.h"
#include "world/hex.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {
constexpr const char* kHookKindNames[] = {"Content", "State", "Activate", "Changed", "DoubleClick", "OwnerDraw", "Released"};
static_assert(std::size(kHookKindNames) == size_t(HookKind::Count));

struct HookTables {
    std::array<std::unordered_map<int, ScreenHook>, size_t(HookKind::Count)> byKind;
    std::set<int> quietData, quietActions;
    std::vector<std::string> screens;
    std::vector<NotifyHook> notify;
    std::vector<ScreenHookRow> clashes;   // a second, different row for a code and kind
    std::set<int> rowPanelLists;          // lists drawn with the list's own row panel
};
HookTables& tables()
{
    static HookTables t;
    return t;
}

ScreenHook findHook(HookKind kind, int code)
{
    const auto& map = tables().byKind[size_t(kind)];
    const auto it = map.find(code);
    return it != map.end() ? it->second : nullptr;
}

Cobstring* textView(Cobjects& w) { return (w.type == 3 || w.type == 17) ? static_cast<Cobstring*>(&w) : nullptr; }
Coblistbox* listView(Cobjects& w) { return (w.type == 19 || w.type == 23) ? static_cast<Coblistbox*>(&w) : nullptr; }

int32_t selectorByte(const Cobjects& w, int i) { return int32_t(int8_t(w.obUdefxc[i])); }

// The panel's own context slot (its colour index doubles as it).
int panelSlot(const CHap& panel) { return clampContextSlot(panel.colourIndex); }

Region* regionOrFallback(World& world, Region* chosen, int& index)
{
    // The world entity (index 0) is nobody's selection: it counts as none.
    if (chosen != nullptr && chosen->index == 0)
        chosen = nullptr;
    if (chosen == nullptr)
        chosen = world.region(int(world.state.localRegion));
    if (chosen == nullptr)
        chosen = world.region(0);
    index = chosen != nullptr ? chosen->index : 0;
    return chosen;
}

Region* ownerOf(World& world, const Hex* hex, bool second)
{
    return hex != nullptr ? world.region(second ? hex->secondRegion : hex->owner) : nullptr;
}

// A selector value the frame does not know is logged once per selector and value, and
// selects nothing (a region selector falls back as a missing region does).
void unknownSelector(int which, int32_t value)
{
    static std::set<std::pair<int, int32_t>> logged;
    if (logged.insert({which, value}).second)
        writeLog(gAppWindow, "Screens: %s selector %d is not known; it selects nothing\n",
                 which == 0 ? "region" : which == 1 ? "number" : "hex", int(value));
}

// A number standing for a unit (a slot subject, the popup subject, a panel's value): the
// handle of a unit record, none for 0 or a handle that names no unit.
CUnitList* unitOfNumber(World& world, int32_t number)
{
    return number > 0 ? world.unitFromHandle(uint32_t(number)) : nullptr;
}

// A number standing for a hex: a packed position (column low, row high), none for 0 or off
// the map.
Hex* hexOfNumber(World& world, int32_t number)
{
    return number != 0 ? world.hexAt(packedHexX(uint32_t(number)), packedHexY(uint32_t(number))) : nullptr;
}

// The first placed unit of class `cls` on the cursor hex that the local player may see there.
CUnitList* placedUnitOfClass(World& world, int32_t cls, const UnitType*& type)
{
    type = nullptr;
    const Hex* hex = world.cursorHex;
    if (hex == nullptr)
        return nullptr;
    const bool own = hex->owner == world.state.localRegion;
    plat::Lock lock(world.hexUnitLock);
    for (CUnitList* u = world.unitFromHandle(hex->units); u != nullptr; u = u->nextInHex) {
        const UnitType* t = unitTypeById(world, u->unitType);
        if ((u->stateFlags & (kUnitPlaced | kUnitRemoved)) != kUnitPlaced || t == nullptr || u->kind != cls)
            continue;
        if (!own && (u->stateFlags & kUnitPending))
            continue;
        type = t;
        return u;
    }
    return nullptr;
}

// The packed hex a unit stands on (its carrier's when carried), x wrapped to the map.
uint32_t unitHexWrapped(const World& world, const CUnitList& u)
{
    const CUnitList* at = u.carrier != nullptr ? u.carrier : &u;
    int x = packedHexX(at->position);
    if (world.header.width > 0)
        x = ((x % world.header.width) + world.header.width) % world.header.width;
    return at->position != 0 ? packHex(x, packedHexY(at->position)) : 0;
}

Region* ownerOfPacked(World& world, uint32_t packed)
{
    const Hex* hex = packed != 0 ? world.hexAt(packedHexX(packed), packedHexY(packed)) : nullptr;
    return hex != nullptr ? world.region(hex->owner) : nullptr;
}

// The number, hex and region selectors of the content hook, and with `action` those of the
// action hooks, which read a few selector values otherwise.
void chooseSubjects(HookCall& c, bool action)
{
    World& world = theWorld();
    ScreenState& s = screenState();
    const ScreenSelection& sel = s.selection;
    const Cobjects& w = c.widget;
    const ContextSlot& slot = s.slots[c.slot];
    const int32_t number = selectorByte(w, 1);
    switch (number) {
    case 0: c.N = w.obUdef; break;
    case 1: c.N = slot.subject; break;
    case 4: c.unitType = sel.pickedUnitType; break;
    case 5: c.unitType = sel.secondUnitType; break;
    case 6: c.N = sel.pickedUnitClass; break;
    case 7: c.unit = sel.pickedUnit; break;
    case 8: c.unit = sel.focusUnit; break;
    case 10: c.N = int32_t(world.state.localRegion); break;
    case 11: c.N = sel.selectedRegion; break;
    case 12: c.N = sel.secondRegion; break;
    case 13:
    case 14:
        // The news screen keeps one chosen item, news or mail.
        c.news = gNewsScreen.selected;
        break;
    case 15: c.unit = unitOfNumber(world, slot.subject); break;
    case 16: c.N = sel.selectedListValue; break;
    case 88: c.unit = unitOfNumber(world, sel.popupSubject); break;
    case 89: c.unit = unitOfNumber(world, c.panel.showValue); break;
    case 96:
        if (!action) {
            const UnitType* type = nullptr;
            placedUnitOfClass(world, sel.popupSubject, type);
            c.unitType = type;
        }
        c.N = sel.popupSubject;
        break;
    case 97:
    case 98: c.N = sel.popupSubject; break;
    case 99: c.N = c.panel.showValue; break;
    default: unknownSelector(1, number); break;
    }
    if (c.unit != nullptr && !unitLive(*c.unit))
        c.unit = nullptr;   // a unit removed since it was chosen is no subject
    if (!action) {
        const int32_t hex = selectorByte(w, 2);
        switch (hex) {
        case 0: c.hex = world.cursorHex; break;
        case 1: c.hex = world.hoverHex; break;
        case 98: c.hex = hexOfNumber(world, sel.popupSubject); break;
        case 99: c.hex = hexOfNumber(world, c.panel.showValue); break;
        default: unknownSelector(2, hex); break;
        }
        // Derived subjects: the unit's type, else type N. (A code that reads a news item by
        // its number reads N itself: items are records here, not numbers.)
        if (c.unit != nullptr)
            c.unitType = unitTypeById(world, c.unit->unitType);
        if (c.unitType == nullptr && c.N != 0)
            c.unitType = unitTypeById(world, c.N);
    }
    // The region selectors' unit: the subject unit, for the action hooks the slot's subject.
    const CUnitList* regionUnit = c.unit;
    if (action && regionUnit == nullptr)
        regionUnit = unitOfNumber(world, slot.subject);
    if (regionUnit != nullptr && !unitLive(*regionUnit))
        regionUnit = nullptr;
    Region* r = nullptr;
    const int highest = int(world.state.highestRegionIndex);
    const int32_t regionSelector = selectorByte(w, 0);
    int first = 0, second = 0;
    switch (regionSelector) {
    case 0: r = world.region(int(world.state.localRegion)); break;
    case 1: r = world.region(sel.selectedRegion); break;
    case 2: r = world.region(sel.secondRegion); break;
    case 3: r = ownerOf(world, world.cursorHex, false); break;
    case 4: r = ownerOf(world, world.hoverHex, false); break;
    case 5: r = ownerOf(world, world.cursorHex, true); break;
    case 6: r = ownerOf(world, world.hoverHex, true); break;
    case 7: break;   // the highlight mark of the state hook: the current region
    case 11:
        if (regionUnit != nullptr)
            r = ownerOfPacked(world, unitHexWrapped(world, *regionUnit));
        if (r == nullptr && regionUnit != nullptr)
            r = world.region(0);
        break;
    case 12:
        if (regionUnit != nullptr)
            r = world.region(regionUnit->owner);
        break;
    case 13:
        if (c.news != nullptr)
            r = world.region(c.news->holder);
        break;
    case 14:
        if (c.news != nullptr)
            r = world.region(c.news->sender);
        break;
    case 15:
    case 16:
        if (c.news != nullptr && CNewsList::regionArguments(*c.news, first, second) >= (regionSelector == 15 ? 1 : 2))
            r = world.region(regionSelector == 15 ? first : second);
        break;
    case 17:
        if (regionUnit != nullptr) {
            const uint32_t dest = regionUnit->viewOrder.destHex;
            r = ownerOfPacked(world, dest != 0 ? dest : unitHexWrapped(world, *regionUnit));
        }
        break;
    case 18:
        if (!action)
            r = ownerOf(world, c.hex, false);
        break;
    case 98: r = world.region(sel.popupSubject); break;
    case 99:
        if (c.panel.showValue <= highest)
            r = world.region(c.panel.showValue);
        break;
    default:
        if (!action || regionSelector < 7)
            unknownSelector(0, regionSelector);
        break;
    }
    // world.region() refuses indices outside the table: a selector never reads past it.
    c.region = regionOrFallback(world, r, c.regionIndex);
    s.subjectRegion = c.regionIndex;
    s.panelValue = c.panel.showValue;
    // The other region of a relation, and the working offer's half toward the selected region
    // (the half it is asked for while the panel holds a value).
    const int local = int(world.state.localRegion);
    c.counterpart = c.regionIndex != local ? local : sel.selectedRegion;
    if (sel.selectedRegion > 0 && sel.selectedRegion < kMaxRegions) {
        DipOffer& offer = workingDipOffer(sel.selectedRegion);
        c.relation = c.panel.showValue != 0 ? &offer.requested : &offer.offered;
    }
}

// A content row with no value for its widget this time (its subject is gone: no technology or
// tax chosen, the unit removed, another game) leaves no value written for an earlier subject
// showing. A text widget (not an edit) gets back the text that value replaced, its own from
// the screen file (none for a figure); a label whose row only lights, greys or hides it was
// never written by the row and keeps its text, as does a text another hand set since. An edit
// field is emptied as before. A widget its row hides is left as it is.
void writeContentValue(HookCall& c, bool rowRan)
{
    Cobstring& t = *c.text;
    const bool value = c.integer != kNoInteger || c.number != kNoFloat || c.result != nullptr;
    if (c.widget.type != 3) {
        writeWidgetValue(c.integer, c.number, c.result, c.clearEdit, c.widget);
        return;
    }
    if (value) {
        std::string before = t.valueText ? std::move(t.textBeforeValue) : std::string(t.text() != nullptr ? t.text() : "");
        writeWidgetValue(c.integer, c.number, c.result, false, c.widget);
        t.valueText = true;
        t.textBeforeValue = std::move(before);
        t.wholeText = std::move(c.whole);
        return;
    }
    if (rowRan && c.shown && t.valueText) {
        const std::string before = std::move(t.textBeforeValue);
        t.textBeforeValue.clear();
        t.setText(before.c_str(), true);   // and the text is no longer the row's
        t.valueText = false;
    }
}

// The same for a slider: one whose row set its marker before and sets none now shows none.
void settleSliderValue(Cobslidebar& slider, bool setByRow, bool shown)
{
    if (setByRow) {
        slider.valueFromRow = true;
    } else if (slider.valueFromRow && shown) {
        slider.setValue(0.0f);
        slider.valueFromRow = false;
    }
}

// The content hook: subjects, the code's handler, then the value and the state bits written.
void fillWidgetHook(CHap& panel, Cobjects& w)
{
    ScreenState& s = screenState();
    markTutorialWidget(w);
    HookCall c{panel, w};
    c.text = textView(w);
    c.list = listView(w);
    c.shown = !w.hidden();
    c.on = (w.obState & wstate::kOn) != 0;
    c.disabled = (w.obState & wstate::kMarker) != 0;
    c.locked = (w.obState & 0x8) != 0;
    // An edit field that has the keyboard is never emptied for want of a value, and once keys
    // have changed its text (the person is typing in it) no row writes a value over it either,
    // until the field is left: a field just given the keyboard still shows what its row says.
    const bool focused = w.type == 17 && (w.obState & wstate::kFocus);
    const bool typing = focused && static_cast<const Cobedit&>(w).typed;
    c.clearEdit = w.type == 17 && !focused;
    int k = selectorByte(w, 3) < 0 ? 0 : clampContextSlot(selectorByte(w, 3));
    if (selectorByte(w, 0) == 99 || selectorByte(w, 1) == 99 || selectorByte(w, 1) == 89 || selectorByte(w, 2) == 99)
        k = panelSlot(panel);
    c.slot = k;
    s.currentSlot = k;
    const int32_t subjectBefore = s.slots[k].subject;
    const int32_t selectionBefore = s.slots[k].hasSelection;
    chooseSubjects(c, false);
    const ScreenHook row = w.obData >= 0 && w.obData <= 2000 ? findHook(HookKind::Content, w.obData) : nullptr;
    Cobslidebar* const slider = sliderOf(w);
    const uint32_t sliderSets = slider != nullptr ? slider->valueSets : 0;
    if (row != nullptr)
        row(c);
    if (c.text != nullptr && !typing)
        writeContentValue(c, row != nullptr);
    if (slider != nullptr && row != nullptr)
        settleSliderValue(*slider, slider->valueSets != sliderSets, c.shown);
    setStateBits(&w, wstate::kOn, c.on);
    setStateBits(&w, wstate::kHidden, !c.shown);
    setStateBits(&w, wstate::kMarker, c.disabled);
    setStateBits(&w, 0x8, c.locked);
    if (c.list != nullptr && c.shown) {
        ContextSlot& slot = s.slots[k];
        slot.hasSelection = c.list->selected != nullptr ? 1 : 0;
        slot.listBox = c.list;
        if (slot.subject != subjectBefore || slot.hasSelection != selectionBefore)
            gGameApp.requestRefresh();
    }
}

// The state hook: slot clearing, the code's step, then the text and the state bits.
void initWidgetHook(CHap& panel, Cobjects& w)
{
    ScreenState& s = screenState();
    HookCall c{panel, w};
    c.text = textView(w);
    c.list = listView(w);
    int k = selectorByte(w, 3);
    if (k >= 100 && k <= 127)
        k = 99;
    c.slot = k < 0 ? 0 : clampContextSlot(k);
    c.shown = !w.hidden();
    c.on = (w.obState & wstate::kOn) != 0;
    c.disabled = (w.obState & wstate::kMarker) != 0;
    c.locked = (w.obState & 0x8) != 0;
    const bool hasScreenName = (w.sysFlags & kSysOwnsExtraText) != 0 && recordText(w.obUdefxp) != nullptr;
    if (hasScreenName && w.type == 1)
        showScreen(recordText(w.obUdefxp), w.obUdef, &w);
    if (selectorByte(w, 0) == 7)
        w.obUdefxc[0] = panel.showValue != 0 ? 1 : 0;
    if (c.list != nullptr && !(w.obFlags & 0x1000) && c.slot < 90) {
        c.list->clearRows(true);
        ContextSlot& slot = s.slots[c.slot];
        slot.subject = slot.hasSelection = slot.third = 0;
    }
    if (w.obData >= 0 && w.obData <= 2000)
        if (ScreenHook h = findHook(HookKind::State, w.obData))
            h(c);
    if (c.text != nullptr && c.result != nullptr) {
        writeWidgetValue(kNoInteger, kNoFloat, c.result, false, w);
        // A widget whose code gives it a text is pressed (an edit takes the keyboard focus)
        // unless it has the keyboard already.
        if (!(w.obFlags & (1u << 26)) && !(w.obState & wstate::kFocus))
            pressWidget(&w, 0, 0, 0);
    }
    if (c.list != nullptr) {
        if (c.list->headerScreen == nullptr && hasScreenName && w.type == 19)
            c.list->headerScreen = findScreen(recordText(w.obUdefxp));
        s.slots[c.slot].listBox = c.list;
    }
    setStateBits(&w, wstate::kOn, c.on);
    setStateBits(&w, wstate::kHidden, !c.shown);
    setStateBits(&w, wstate::kMarker, c.disabled);
    setStateBits(&w, 0x8, c.locked);
}

// Shows every screen the widget's screen list names, in order, with obUdef as the value.
void showScreenList(Cobjects& w)
{
    const char* list = recordText(w.obUdefxp);
    if (list == nullptr || (w.sysFlags & kSysOwnsExtraText) == 0)
        return;
    std::string_view rest(list);
    while (!rest.empty()) {
        const size_t cut = rest.find_first_of(",;");
        std::string name(rest.substr(0, cut));
        name.erase(std::remove_if(name.begin(), name.end(), [](char ch) { return ch == '"' || ch == ' ' || ch == '\t'; }),
                   name.end());
        if (!name.empty() && findScreen(name.c_str()) != nullptr)
            showScreen(name.c_str(), w.obUdef, nullptr);
        if (cut == std::string_view::npos)
            break;
        rest.remove_prefix(cut + 1);
    }
}

// The application state word (the window record's shell stage) at 6 stops every action hook
// at once: nothing runs and nothing asks for a refresh.
constexpr uint32_t kHooksBlockedStage = 6;
bool actionHooksBlocked() { return gAppWindow.shellStage == kHooksBlockedStage; }

// The subjects of the action hooks (activate, value-changed, double-click, release).
void prepareAction(HookCall& c)
{
    ScreenState& s = screenState();
    const Cobjects& w = c.widget;
    int k = selectorByte(w, 3) < 0 ? 0 : clampContextSlot(selectorByte(w, 3));
    if (selectorByte(w, 0) == 7 && c.panel.showValue != 0 && (k == 9 || k == 10))
        k += 2;
    c.slot = k;
    c.S = s.slots[k].subject;
    c.V = s.slots[k].third;
    chooseSubjects(c, true);
    if (selectorByte(w, 1) == 1)
        c.N = c.S;
}

void finishAction(HookCall& c, bool refreshAlways)
{
    ScreenState& s = screenState();
    ContextSlot& slot = s.slots[c.slot];
    slot.subject = c.S;
    slot.third = c.V;
    if (c.list != nullptr && !c.widget.hidden())
        slot.hasSelection = c.list->selected != nullptr ? 1 : 0;
    if (c.handled || refreshAlways)
        gGameApp.requestRefresh();
}

void activateWidgetHook(CHap& panel, Cobjects& w)
{
    if (actionHooksBlocked())
        return;
    HookCall c{panel, w};
    c.text = textView(w);
    c.list = listView(w);
    if (c.list == nullptr && w.obAction != 12 && w.obAction != 16 && w.obAction != 1261)
        showScreenList(w);
    prepareAction(c);
    if (ScreenHook h = findHook(HookKind::Activate, w.obAction))
        h(c);
    else
        c.handled = tables().quietActions.count(w.obAction) != 0;
    finishAction(c, false);
    if ((panel.flags & pflag::kPopupMenu) && !c.keepOpen)
        panel.closePopup(false);
}

void changedWidgetHook(CHap& panel, Cobjects& w)
{
    if (actionHooksBlocked())
        return;
    HookCall c{panel, w};
    c.text = textView(w);
    c.list = listView(w);
    prepareAction(c);
    ScreenHook h = findHook(HookKind::Changed, w.obAction);
    if (h != nullptr)
        h(c);
    else
        c.handled = false;
    finishAction(c, w.type == 21);
}

// The remaining action hooks share the frame and only dispatch.
template <HookKind Kind>
void plainActionHook(CHap& panel, Cobjects& w)
{
    ScreenHook h = findHook(Kind, Kind == HookKind::OwnerDraw ? w.obData : w.obAction);
    if (h == nullptr || actionHooksBlocked())
        return;
    HookCall c{panel, w};
    c.text = textView(w);
    c.list = listView(w);
    prepareAction(c);
    h(c);
    if (Kind != HookKind::OwnerDraw)
        finishAction(c, false);
}

void notifyHook(CHap& panel, int32_t kind, int32_t value)
{
    if (actionHooksBlocked())
        return;
    for (NotifyHook h : tables().notify)
        h(panel, kind, value);
}

} // namespace

std::string hexNameText(const Hex* hex, uint32_t packed)
{
    if (hex != nullptr && (hex->flags & kHexHasText))
        if (const char* t = recordText(hex->text); t != nullptr && *t != '\0')
            return std::string(t).substr(0, 47);
    char buf[32];
    std::snprintf(buf, sizeof buf, "X:%03d Y:%03d", int(packedHexX(packed)), int(packedHexY(packed)));
    return buf;
}

void addScreenHook(HookKind kind, int code, ScreenHook handler)
{
    auto& rows = tables().byKind[size_t(kind)];
    const auto [it, added] = rows.emplace(code, handler);
    if (added || it->second == handler)
        return;
    // A second row would silently replace the first: keep the first and say so. A debug build
    // stops here, so the clash is mended before it ships.
    const ScreenHookRow clash{kHookKindNames[size_t(kind)], code};
    tables().clashes.push_back(clash);
    writeLog(gAppWindow, "Screens: a second %s row for code %d is refused\n", clash.kind, code);
    std::fprintf(stderr, "Screens: a second %s row for code %d\n", clash.kind, code);
    assert(!"a second screen hook row for one code and kind");
}

const std::vector<ScreenHookRow>& screenHookClashes() { return tables().clashes; }

void addScreenHooks(HookKind kind, std::initializer_list<int> codes, ScreenHook handler)
{
    for (int code : codes)
        addScreenHook(kind, code, handler);
}

void addHandledActionCode(int code) { tables().quietActions.insert(code); }
void addNotifyHook(NotifyHook handler) { tables().notify.push_back(handler); }

void addHardWiredScreen(const char* name)
{
    auto& s = tables().screens;
    if (std::find(s.begin(), s.end(), name) == s.end())
        s.emplace_back(name);
}

void addRowPanelLists(std::initializer_list<int> codes)
{
    tables().rowPanelLists.insert(codes.begin(), codes.end());
}

bool listDrawnWithRowPanel(int code) { return tables().rowPanelLists.count(code) != 0; }

void HookCall::setTextWithin(std::string value)
{
    whole.clear();
    if (text != nullptr && widget.type == 3) {
        std::string shown = textCutToStyle(value, widget.obRect[2] - widget.obRect[0], widget.obStyle);
        if (shown != value)
            whole = std::move(value);
        value = std::move(shown);
    }
    setText(std::move(value));
}

void writeWidgetValue(int32_t integer, float number, const char* text, bool clearEdit, Cobjects& widget)
{
    Cobstring* w = textView(widget);
    if (w == nullptr)
        return;
    const int32_t fmt = widget.obDatafmt;
    if (integer != kNoInteger) {
        GameDate date{};
        switch (fmt) {
        case 25: setNumberText(w, integer, false, 0, nullptr, false, " km"); return;
        case 26: w->setText(formatDuration(float(integer)).c_str(), true); return;
        case 27: w->setText(ordinalText(integer).c_str(), true); return;
        case 30: makeDate(date, uint32_t(integer)); w->setText(formatDateLong(date), true); return;
        case 31: {
            makeDate(date, uint32_t(integer));
            const char* month = date.month >= 1 && date.month <= 12 ? LOCALIZED(monthsinyearsh, date.month - 1) : nullptr;
            w->setText((std::string(month != nullptr ? month : "") + " " + std::to_string(date.day)).c_str(), true);
            return;
        }
        case 32: makeDate(date, uint32_t(integer)); w->setText(formatDateShort(date), true); return;
        case 33: makeDate(date, uint32_t(integer)); w->setText(formatDateNumeric(date), true); return;
        case 34: setNumberText(w, integer, false, 0, nullptr, false, " km/h"); return;
        case 35: setNumberText(w, integer, false, 0, nullptr, false, " km\xC2\xB2"); return;
        default: w->setText(std::to_string(integer).c_str(), true); return;
        }
    }
    if (number == kNoFloat) {
        if (text != nullptr)
            w->setText(text, true);
        else if (clearEdit)
            w->setText("", true);
        return;
    }
    const double v = number;
    switch (fmt) {
    case 10: setNumberText(w, v, false, 1); break;
    case 11: setNumberText(w, v * 100.0, false, 1, nullptr, false, " %"); break;
    case 12: setNumberText(w, v * 100.0, false, 0, nullptr, false, " %"); break;
    case 14: setNumberText(w, v, false, 2); break;
    case 20: setNumberText(w, v, true, 2, nullptr, true); break;
    case 21: setNumberText(w, v, true, 0, nullptr, true); break;
    case 22: setNumberText(w, v, true, 0); break;
    case 23: setNumberText(w, v, false, 0, nullptr, true); break;
    case 25: setNumberText(w, v, false, 0, nullptr, false, " km"); break;
    case 26: w->setText(formatDuration(number).c_str(), true); break;
    case 28: setNumberText(w, v, true, 0, nullptr, true, nullptr, true); break;
    case 29: setNumberText(w, v, false, 0, nullptr, true, nullptr, true); break;
    case 34: setNumberText(w, v, false, 0, nullptr, false, " km/h"); break;
    case 35: setNumberText(w, v, false, 0, nullptr, false, " km\xC2\xB2"); break;
    default: setNumberText(w, v); break;
    }
}

void installScreenHooks()
{
    PanelHooks& h = panelHooks();
    h.init = &initWidgetHook;
    h.fill = &fillWidgetHook;
    h.activate = &activateWidgetHook;
    h.changed = &changedWidgetHook;
    h.doubleClick = &plainActionHook<HookKind::DoubleClick>;
    h.ownerDraw = &plainActionHook<HookKind::OwnerDraw>;
    h.released = &plainActionHook<HookKind::Released>;
    h.notify = &notifyHook;
    // Content and state rows read the model: their passes run under the world lock.
    h.passLock = &theWorld().worldLock;
    static const bool installed = [] {
        // Codes with no action of their own: the widget runs its screen list only.
        for (int code : {154, 520, 1046, 1114, 1126, 1182, 1391, 1394, 1419, 1879})
            addHandledActionCode(code);
        registerShellHooks();
        registerEconomyHooks();
        registerOptionsHooks();
        registerResearchHooks();
        registerCabinetHooks();
        registerOperationsHooks();
        registerMapOrderHooks();
        registerDiplomacyHooks();
        registerNewsHooks();
        registerScoreHooks();
        registerTipsHooks();
        registerDefenceHooks();
        registerUnitHooks();
        registerUnitListHooks();
        registerHexMenuHooks();
        registerRulesHooks();
        registerDefenceListHooks();
        registerStateHooks();
        registerHexPanelHooks();
        registerMapUnitHooks();
        registerNotifyHooks();
        registerDropDownHooks();
        registerNavigationHooks();
        registerUnitTypeHooks();
        registerResearchFigureHooks();
        registerDesignFigureHooks();
        registerWorldTableHooks();
        registerFormationHooks();
        return true;
    }();
    (void)installed;
}

bool screenDataCodeHandled(int code)
{
    const auto& t = tables();
    for (HookKind k : {HookKind::Content, HookKind::State, HookKind::OwnerDraw})
        if (t.byKind[size_t(k)].count(code) != 0)
            return true;
    return t.quietData.count(code) != 0;
}

bool screenActionCodeHandled(int code)
{
    const auto& t = tables();
    for (HookKind k : {HookKind::Activate, HookKind::Changed, HookKind::DoubleClick, HookKind::Released})
        if (t.byKind[size_t(k)].count(code) != 0)
            return true;
    return t.quietActions.count(code) != 0;
}

const std::vector<std::string>& hardWiredScreenNames() { return tables().screens; }

std::vector<ScreenHookRow> screenHookRows()
{
    const auto& t = tables();
    std::vector<ScreenHookRow> rows;
    for (size_t k = 0; k < size_t(HookKind::Count); ++k) {
        std::vector<int> codes;
        for (const auto& [code, handler] : t.byKind[k])
            codes.push_back(code);
        std::sort(codes.begin(), codes.end());
        for (int code : codes)
            rows.push_back({kHookKindNames[k], code});
    }
    for (int code : t.quietData)
        rows.push_back({"QuietData", code});
    for (int code : t.quietActions)
        rows.push_back({"QuietAction", code});
    return rows;
}

bool dataSideHookKind(const char* kind)
{
    const std::string_view k(kind);
    return k == "Content" || k == "State" || k == "OwnerDraw" || k == "QuietData";
}
