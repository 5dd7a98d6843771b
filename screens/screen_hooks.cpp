// The hook tables, the frames of the content, state, activate and value-changed hooks, and
// the dispatchers panelHooks() calls.
#include "screens/screen_hooks.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <string_view>
#include <unordered_map>

#include "core/calendar.h"
#include "core/record_text.h"
#include "core/text_format.h"
#include "display/panel.h"
#include "display/popups.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "screens/duration_text.h"
#include "screens/game_app.h"
#include "screens/screen_state.h"
#include "screens/tutorial.h"
#include "world/hex.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/world.h"

namespace {
struct HookTables {
    std::array<std::unordered_map<int, ScreenHook>, size_t(HookKind::Count)> byKind;
    std::set<int> quietData, quietActions;
    std::vector<std::string> screens;
    std::vector<NotifyHook> notify;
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

// The number, hex and region selectors of the content hook.
void chooseSubjects(HookCall& c)
{
    World& world = theWorld();
    ScreenState& s = screenState();
    const ScreenSelection& sel = s.selection;
    const Cobjects& w = c.widget;
    const ContextSlot& slot = s.slots[c.slot];
    switch (selectorByte(w, 1)) {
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
    case 16: c.N = sel.selectedListValue; break;
    case 97:
    case 98: c.N = sel.popupSubject; break;
    case 99: c.N = c.panel.showValue; break;
    default: break;
    }
    switch (selectorByte(w, 2)) {
    case 0: c.hex = world.cursorHex; break;
    case 1: c.hex = world.hoverHex; break;
    default: break;
    }
    Region* r = nullptr;
    const int highest = int(world.state.highestRegionIndex);
    switch (selectorByte(w, 0)) {
    case 0: r = world.region(int(world.state.localRegion)); break;
    case 1: r = world.region(sel.selectedRegion); break;
    case 2: r = world.region(sel.secondRegion); break;
    case 3: r = ownerOf(world, world.cursorHex, false); break;
    case 4: r = ownerOf(world, world.hoverHex, false); break;
    case 5: r = ownerOf(world, world.cursorHex, true); break;
    case 6: r = ownerOf(world, world.hoverHex, true); break;
    case 18: r = ownerOf(world, c.hex, false); break;
    case 98: r = world.region(sel.popupSubject); break;
    case 99:
        if (c.panel.showValue <= highest)
            r = world.region(c.panel.showValue);
        break;
    default: break;
    }
    // world.region() refuses indices outside the table: a selector never reads past it.
    c.region = regionOrFallback(world, r, c.regionIndex);
    s.subjectRegion = c.regionIndex;
    s.panelValue = c.panel.showValue;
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
    c.clearEdit = w.type == 17;
    int k = selectorByte(w, 3) < 0 ? 0 : clampContextSlot(selectorByte(w, 3));
    if (selectorByte(w, 0) == 99 || selectorByte(w, 1) == 99 || selectorByte(w, 1) == 89 || selectorByte(w, 2) == 99)
        k = panelSlot(panel);
    c.slot = k;
    s.currentSlot = k;
    const int32_t subjectBefore = s.slots[k].subject;
    const int32_t selectionBefore = s.slots[k].hasSelection;
    chooseSubjects(c);
    if (w.obData >= 0 && w.obData <= 2000)
        if (ScreenHook h = findHook(HookKind::Content, w.obData))
            h(c);
    if (c.text != nullptr)
        writeWidgetValue(c.integer, c.number, c.result, c.clearEdit, w);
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
    if (c.text != nullptr && c.result != nullptr)
        writeWidgetValue(kNoInteger, kNoFloat, c.result, false, w);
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
    chooseSubjects(c);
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
    if (h == nullptr)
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
    for (NotifyHook h : tables().notify)
        h(panel, kind, value);
}

// "%d %s" with the English ordinal suffix of the last digit (th for 4 to 9).
std::string ordinalText(int32_t value)
{
    const int last = std::abs(value) % 10;
    const int teen = std::abs(value) % 100;
    const char* suffix = (teen >= 11 && teen <= 13) || last > 3 || last == 0 ? "th" : last == 1 ? "st" : last == 2 ? "nd" : "rd";
    return std::to_string(value) + " " + suffix;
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

void addScreenHook(HookKind kind, int code, ScreenHook handler) { tables().byKind[size_t(kind)][code] = handler; }

void addScreenHooks(HookKind kind, std::initializer_list<int> codes, ScreenHook handler)
{
    for (int code : codes)
        addScreenHook(kind, code, handler);
}

void addHandledDataCode(int code) { tables().quietData.insert(code); }
void addHandledActionCode(int code) { tables().quietActions.insert(code); }
void addNotifyHook(NotifyHook handler) { tables().notify.push_back(handler); }

void addHardWiredScreen(const char* name)
{
    auto& s = tables().screens;
    if (std::find(s.begin(), s.end(), name) == s.end())
        s.emplace_back(name);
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
