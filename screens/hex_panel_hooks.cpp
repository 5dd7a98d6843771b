// The rows of the hex panel and the map's small widgets: the chosen hex's figures (owner,
// terrain, population, loyalty, supply, resource levels, terrain factors, the units standing
// there and their figures), the facility slot pictures, the map overlay switches, the
// readiness level, the region's military tables, the department heads, and the frame's
// codes that keep an edit's typed text.
#include "screens/hex_panel_hooks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_window.h"
#include "core/record_text.h"
#include "core/text_format.h"
#include "display/panel.h"
#include "display/popups.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "display/widget_types.h"
#include "mapview/map_view.h"
#include "military/facilities.h"
#include "military/unit_types.h"
#include "nation/government.h"
#include "nation/news.h"
#include "screens/economy_common.h"
#include "screens/economy_lists.h"
#include "screens/game_app.h"
#include "screens/map_orders.h"
#include "screens/screen_hooks.h"
#include "screens/screen_services.h"
#include "screens/screen_state.h"
#include "world/commands.h"
#include "world/game_options.h"
#include "world/localized_texts.h"
#include "world/peer_session.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/world.h"

HexPanelState& hexPanelState()
{
    static HexPanelState state;
    return state;
}

std::vector<CUnitList*> liveUnitsOn(World& world, const Hex* hex, bool visibleOnly)
{
    std::vector<CUnitList*> out;
    if (hex == nullptr)
        return out;
    plat::Lock lock(world.hexUnitLock);
    size_t steps = 0;
    for (CUnitList* u = world.unitFromHandle(hex->units); u != nullptr && steps <= world.storedUnitCount();
         u = u->nextInHex, ++steps)
        if (unitLive(*u) && (!visibleOnly || isVisibleToLocalPlayer(world, *u)))
            out.push_back(u);
    return out;
}

float hexPopulationShown(const World& world, const Hex& hex)
{
    const float p = float(decodeHexPopulation(hex.value));
    if (p == 0.0f || gGameApp.mode != kAppGameRunning)
        return p;
    // While a game runs the hexes' figures follow the owner's population since the day's
    // hex pass counted them.
    const Region* r = world.region(hex.owner);
    if (r == nullptr)
        return p;
    const float a = r->work.publishedHexBasePopulation;
    const float b = r->totalPopulation - a;
    return a != 0.0f && b != 0.0f ? p + p / a * b : p;
}

namespace {

World& world() { return theWorld(); }

const TerrainType* terrainOf(const World& w, const Hex* hex)
{
    if (hex == nullptr)
        return nullptr;
    const size_t t = hex->terrainType();
    return t < w.terrainTypes.size() ? &w.terrainTypes[t] : nullptr;
}

const char* textOr(const char* text, const char* fallback = "") { return text != nullptr ? text : fallback; }

// --- the frame's codes -------------------------------------------------------------------

// Codes 0, 1 and 47: no content; an edit keeps what the player typed.
void keepTyped(HookCall& c) { c.clearEdit = false; }
void refreshOnly(HookCall&) {}
void noRefresh(HookCall& c) { c.handled = false; }

// --- the editor's, hex and overlay widgets --------------------------------------------------

// The units on the hex under the mouse, by their type's name.
void hoverUnitList(HookCall& c)
{
    if (c.list == nullptr)
        return;
    World& w = world();
    c.list->saveSelection();
    c.list->clearRows(true);
    for (CUnitList* u : liveUnitsOn(w, w.hoverHex, true)) {
        const UnitType* t = unitTypeById(w, u->unitType);
        const char* name = t != nullptr ? recordText(t->name) : nullptr;
        c.list->addTextRowCopy(name != nullptr && *name != '\0' ? name : "--", int32_t(u->handle), 0, false);
    }
    c.list->restoreSelection(false);
    c.list->layoutRows();
}

void unitTypeName(HookCall& c)
{
    const char* name = c.unitType != nullptr ? recordText(c.unitType->name) : nullptr;
    c.setText(name != nullptr && *name != '\0' ? name : "--");
}

// The last 16-bit field of the type the panel holds, as stored.
void typeLastField(HookCall& c)
{
    const UnitType* t = unitTypeById(world(), c.panel.showValue);
    uint16_t v = 0;
    if (t != nullptr)
        std::memcpy(&v, reinterpret_cast<const uint8_t*>(t) + sizeof(UnitType) - 2, 2);
    char text[32];
    std::snprintf(text, sizeof text, "xx,xxx,xxx (%d)", int(v));
    c.setText(text);
}

// The land-list switch and the second list switch, which the value-changed rows set.
void landListOn(HookCall& c)
{
    const bool on = hexPanelState().landListSwitch;
    c.widget.setIntValue(on ? 1 : 0, true);
    c.on = on;
}
void landListChosen(HookCall& c)
{
    hexPanelState().landListSwitch = c.widget.getValue() != 0;
}
void secondListOn(HookCall& c) { c.on = hexPanelState().secondListSwitch; }

// Opening a news item marks it read, unless it is one the screens made for the moment.
void markNewsRead(HookCall& c)
{
    if (c.news == nullptr)
        return;
    const plat::Lock lock(world().newsLock);
    if (!(c.news->flags & 0x4) && !(c.news->flags & 0x20))
        c.news->flags |= 0x4;
}

void overlaySwitch(HookCall& c)
{
    uint32_t bit = 0;
    switch (c.widget.obData) {
    case 81: bit = optFlags1::ovshowownership; break;
    case 83: bit = optFlags1::ovshowborders; break;
    case 87: bit = optFlags1::ovshowloyalty; break;
    case 91: bit = optFlags1::ovshowunits; break;
    case 92: bit = optFlags1::ovshowupgrades; break;
    default: return;
    }
    c.on = (gGameOptions.flags1 & bit) != 0;
}

// The land facilities of the cursor hex's owner on its layer.
void landFacilityRows(HookCall& c)
{
    if (c.list == nullptr)
        return;
    World& w = world();
    const Hex* hex = w.cursorHex;
    const Region* owner = hex != nullptr ? w.region(hex->owner) : nullptr;
    if (hex == nullptr || owner == nullptr || (w.state.cursorX == 0 && w.state.cursorY == 0)) {
        c.list->clearRows(true);
        return;
    }
    // The owner's facilities in the hex's area, as text rows under the land page's class headers.
    CHap* const header = findScreen("LAN1_LB0");
    CHap* const rows[4] = {};
    if (!c.list->openGroupSet)
        c.list->setViewIndex(1);
    fillLandFacilityList(w, *c.list, *owner, hex->secondRegion, false, true, header, rows);
}

// Double click on a hex row: the cursor goes there and the map follows.
void hexRowCentred(HookCall& c)
{
    if (c.list == nullptr || c.list->selected == nullptr)
        return;
    const uint32_t packed = uint32_t(c.list->selected->obUdef);
    if (packed == 0 || world().hexAt(packedHexX(packed), packedHexY(packed)) == nullptr)
        return;
    setCursorHexPacked(packed);
    theMapView().centreOnHex(packed);
}

// Double click on a component row: the panel's component list shows the row's item.
void componentRowChosen(HookCall& c)
{
    if (c.list == nullptr || c.list->selected == nullptr || c.panel.root == nullptr)
        return;
    Cobjects* target = nullptr;
    walkTree(c.panel.root, -1, [&](Cobjects* w) {
        if (target == nullptr && w->type == 19 && w->name() != nullptr && std::string_view(w->name()) == "COMPONENTLIST")
            target = w;
    });
    if (target != nullptr)
        static_cast<Coblistbox*>(target)->selectRowById(c.list->selected->obUdef & 0xFFFF, false, true, false);
}

// Facility slot N of the subject hex: the first placed unit there of that slot.
CUnitList* slotUnit(World& w, const Hex* hex, int32_t slot)
{
    if (hex == nullptr)
        return nullptr;
    const bool own = int(hex->owner) == int(w.state.localRegion);
    for (CUnitList* u : liveUnitsOn(w, hex, false))
        if ((u->stateFlags & kUnitPlaced) && u->kind == slot && (own || !(u->stateFlags & kUnitPending)))
            return u;
    return nullptr;
}

void slotPicture(HookCall& c)
{
    World& w = world();
    const CUnitList* u = slotUnit(w, c.hex, c.N);
    c.shown = u != nullptr;
    if (u != nullptr) {
        setUnitTypePicture(c.widget, unitTypeById(w, u->unitType));
        if (const UnitType* t = unitTypeById(w, u->unitType))
            setTooltip(&c.widget, 0, textOr(recordText(t->name)));
    }
    c.on = c.N == screenState().selection.pickedUnitClass;
}

// --- the hex's figures -----------------------------------------------------------------------

void loyaltySlider(HookCall& c) { showFigure(c, c.hex != nullptr ? std::min(float(c.hex->mapByte2) / 240.0f, 1.0f) : 0.0f, 1.0f); }

void hexPopulation(HookCall& c) { c.number = c.hex != nullptr ? hexPopulationShown(world(), *c.hex) : 0.0f; }

void hexOwnerNumber(HookCall& c) { c.integer = c.hex != nullptr ? c.hex->owner : 0; }
void hexLayerNumber(HookCall& c) { c.integer = c.hex != nullptr ? c.hex->unitBits : 0; }

void loyaltyShare(HookCall& c)
{
    c.number = c.hex != nullptr ? std::min(float(c.hex->mapByte2) * 0.00416667f, 1.0f) : 0.0f;
}
void supplyShare(HookCall& c) { c.number = c.hex != nullptr ? std::min(float(c.hex->supplyLevel) * 0.004f, 1.0f) : 0.0f; }
void supplySlider(HookCall& c) { showFigure(c, c.hex != nullptr ? std::min(float(c.hex->supplyLevel) * 0.004f, 1.0f) : 0.0f, 1.0f); }

constexpr float kPopulationScale = 20000000.0f;

void populationSlider(HookCall& c) { showFigure(c, c.hex != nullptr ? hexPopulationShown(world(), *c.hex) : 0.0f, kPopulationScale, 3.0f); }

// The population slider moved: the cursor hex takes the population (the map editor, or a game
// played on this machine alone: every peer must compute the same world); in a running game the
// owner's totals follow the difference.
void populationMoved(HookCall& c)
{
    World& w = world();
    Hex* hex = w.cursorHex;
    float target = 0.0f;
    if (hex == nullptr || peerSession().sessionActive || !sliderTarget(c, kPopulationScale, target, 3.0f))
        return;
    plat::Lock lock(w.worldLock);
    const float before = float(decodeHexPopulation(hex->value));
    hex->value = encodeHexPopulation(uint32_t(std::clamp(target, 0.0f, 4.0e9f)));
    if (gGameApp.mode == kAppGameRunning)
        if (Region* r = w.region(hex->owner)) {
            const float change = float(decodeHexPopulation(hex->value)) - before;
            r->totalPopulation += change;
            r->civilianPopulation += change;
        }
}

void terrainName(HookCall& c)
{
    const TerrainType* t = terrainOf(world(), c.hex);
    c.setText(t != nullptr ? textOr(recordText(t->name)) : "");
}

void supplySourceShown(HookCall& c) { c.shown = c.hex != nullptr && (c.hex->terrain & 0x20) != 0; }
void hexFlag4Shown(HookCall& c) { c.shown = c.hex != nullptr && (c.hex->flags & 0x4) != 0; }

void resourceLevel(HookCall& c)
{
    int level = 0;
    if (c.hex != nullptr && c.N >= 0 && c.N < 8) {
        const uint16_t word = uint16_t(c.hex->mapBytes14[0] | (c.hex->mapBytes14[1] << 8));
        level = (word >> (2 * c.N)) & 3;
    }
    showFigure(c, float(level), 3.0f);
}

// Movement class N's cost of the hex's terrain (0 where it cannot go), against the units of
// that class present: the slider is open only while such a unit stands there.
void terrainMoveFactor(HookCall& c)
{
    World& w = world();
    const TerrainType* t = terrainOf(w, c.hex);
    if (t == nullptr || c.N < 0 || c.N >= 16) {
        showFigure(c, 0.0f, 14.0f);
        return;
    }
    bool present = false;
    for (CUnitList* u : liveUnitsOn(w, c.hex, true))
        if (const UnitType* ut = unitTypeById(w, u->unitType); ut != nullptr && ut->classByte == c.N)
            present = true;
    showFigure(c, float(std::max(t->moveCost[c.N], 0)), 14.0f);
    c.disabled = c.disabled || !present;
}

// Defence mode N's factor of the hex's terrain; with units there, the stronger (3) and weaker
// (0.3) ends of the scale mark what it does for them.
void terrainDefenceFactor(HookCall& c)
{
    const TerrainType* t = terrainOf(world(), c.hex);
    const float f = t != nullptr && c.N >= 0 && c.N < 4 ? t->defenceFactorByMode[c.N] : 0.0f;
    showFigure(c, std::clamp(f, 0.0f, 4.0f), 4.0f);
}

// The status of a unit: 0 free, 1 held, 2 deployed, 3 waiting, 5 deployed on a line, 6 deployed
// abroad (as the status pictures count them).
int unitStatusIndex(const World&, const CUnitList& u, const Hex* hex)
{
    const UnitOrder& o = u.viewOrder;
    if (!(o.statusBits & kOrderStatusReserve) && u.carrier == nullptr)
        return 0;
    if (o.orderFlags & (1u << 29))
        return 3;
    if ((o.orderFlags & 0xC0000000u) == 0xC0000000u && (o.statusBits & kOrderStatusArriving))
        return 5;
    if ((o.orderFlags & 0x80000000u) && (o.statusBits & kOrderStatusArriving))
        return hex != nullptr && hex->secondRegion == 0 ? 6 : 2;
    return 1;
}

void unitStrengthShown(HookCall& c)
{
    c.shown = c.unit != nullptr;
    if (c.unit != nullptr)
        c.number = c.unit->strength;
}

void unitShortStatus(HookCall& c)
{
    c.shown = c.unit != nullptr;
    if (c.unit != nullptr)
        c.setText(textOr(LOCALIZED(ugstatshort, unitStatusIndex(world(), *c.unit, c.hex))));
}

void typeStrength(HookCall& c)
{
    if (c.unitType != nullptr)
        c.number = typeBuildWorkPerItem(*c.unitType);
}

// The type's attack value against target class k (0..3); the support types 21002..21006 stand
// behind 129 by the type's base category bits.
float combatValue(const UnitType& t, int k) { return float(typeAttack(t, std::clamp(k, 0, 3))); }

const UnitType* supportType(const World& w, const UnitType& t)
{
    const uint8_t s = typeBaseCategory(t);
    const int id = (s & 0x8) ? 21004 : (s & 0x4) ? 21006 : (s & 0x2) ? 21003 : (s & 0x1) ? 21002 : 0;
    return id != 0 ? unitTypeById(w, id) : nullptr;
}

void combatValueShown(HookCall& c)
{
    const UnitType* t = c.unitType;
    if (c.widget.obData == 129 && t != nullptr)
        t = supportType(world(), *t);
    c.shown = t != nullptr;
    if (t != nullptr)
        c.number = combatValue(*t, c.widget.obUdef);
}

void facilityCombatValue(HookCall& c)
{
    World& w = world();
    const CUnitList* u = slotUnit(w, c.hex, kUnitKindStructure);
    const UnitType* t = u != nullptr ? unitTypeById(w, u->unitType) : nullptr;
    c.shown = t != nullptr;
    if (t != nullptr)
        c.number = combatValue(*t, c.widget.obUdef);
}

// The support a type draws on the hex: none where a facility of the player's sight stands.
void supportValue(HookCall& c)
{
    World& w = world();
    c.shown = c.unitType != nullptr && c.hex != nullptr;
    if (!c.shown)
        return;
    for (CUnitList* u : liveUnitsOn(w, c.hex, true))
        if ((u->stateFlags & kUnitPlaced) && u->kind == kUnitKindStructure) {
            c.number = 0.0f;
            return;
        }
    const uint8_t s = typeBaseCategory(*c.unitType);
    const UnitType* support = unitTypeById(w, (s & 0x8) ? 21004 : 21006);
    c.number = support != nullptr ? typeBuildWorkPerItem(*support) : 0.0f;
}

// --- readiness --------------------------------------------------------------------------------
//
// A region's readiness level runs from 0 (peace) to 5, each step readier for war and dearer
// (the preparedness cost grows with the level's square). Every page that shows a level names
// it by the same entry of the level words, entry N for level N; the words end with level 4,
// whose word the rare level 5 (a scenario's or a saved game's) shares. At war the levels
// below 2 are closed, at peace those above 3: their buttons say so and take no press, since
// the command would set another level than the one they name.

constexpr int32_t kHighestReadiness = 5;
constexpr int32_t kLevelWords = 5;

int32_t readinessLevel(const Region* r)
{
    return r != nullptr ? std::clamp(r->immediate.defcon, int32_t(0), kHighestReadiness) : 0;
}

const char* readinessText(int32_t level)
{
    return textOr(LOCALIZED(defcons, std::clamp(level, int32_t(0), kLevelWords - 1)));
}

bool readinessOpen(const Region& r, int32_t level)
{
    return r.immediate.atWar.empty() ? level <= 3 : level >= 2;
}

// A button of a level: its word, or the closed word while war or peace closes it.
void readinessButtonFace(HookCall& c, int32_t level)
{
    if (c.region == nullptr)
        return;
    const bool open = readinessOpen(*c.region, level);
    c.setText(open ? readinessText(level) : textOr(LOCALIZED(localwords, 20)));
    c.disabled = !open;
}

// A level chosen (the forces popup's buttons send their level, the spending page's strip its
// value): the preparedness cost and the income follow at once on the figures the screens show.
void chooseReadiness(int32_t level)
{
    Region* r = localRegion();
    if (r == nullptr || level < 0 || level > kHighestReadiness)
        return;
    issueRegionCommand(*r, kCmdDefcon, uint32_t(level), 0);
    r->updatePreparednessCost(0);
    r->computeIncome(world(), 0);
}

// 139: the forces popup's button of level N, lit while the region stands at it.
void readinessButton(HookCall& c)
{
    c.on = c.N == readinessLevel(c.region);
    readinessButtonFace(c, c.N);
}

void readinessTip(HookCall& c)
{
    if (c.widget.obUdef >= 0 && c.widget.obUdef <= kHighestReadiness)
        setTooltip(&c.widget, 0, readinessText(c.widget.obUdef));
}

void readinessChosen(HookCall& c) { chooseReadiness(c.N); }

// 1330: the spending page's button of level N.
void readinessChoice(HookCall& c) { readinessButtonFace(c, c.N); }

// 914: the level as a picture or the lit button of a strip; the panel's slot takes it as its
// value.
void readinessStrip(HookCall& c)
{
    if (c.region == nullptr)
        return;
    const int32_t level = readinessLevel(c.region);
    if (c.widget.type == kPictureWidget)
        c.widget.u.picture.currframe = level;
    showChoice(c.widget, level);
    screenState().slots[c.slot].third = level;
}

void readinessStripChosen(HookCall& c) { chooseReadiness(choiceValue(c.widget)); }

void readinessCountdown(HookCall& c) { c.integer = kHighestReadiness - readinessLevel(c.region); }
void readinessName(HookCall& c) { c.setText(readinessText(readinessLevel(c.region))); }

void readinessCostShare(HookCall& c)
{
    const int32_t level = readinessLevel(c.region);
    const float f = c.region != nullptr ? govTypeFactor(c.region->govtype, 0) : 1.0f;
    c.number = (level > 2 ? float(level - 2) * 0.1f : 0.0f) * f;
}

void readinessSupport(HookCall& c)
{
    const float f = c.region != nullptr ? govTypeFactor(c.region->govtype, 1) : 1.0f;
    c.number = float(readinessLevel(c.region)) * f * 0.05f;
}

// The level's word in its colour: styles 50 (levels 0 and 1, the calm ones) down to 46 (5).
void readinessStyled(HookCall& c)
{
    const int32_t level = readinessLevel(c.region);
    c.setText(readinessText(level));
    c.widget.obStyle = 51 - std::max(level, int32_t(1));
}

void readinessPicture(HookCall& c)
{
    const int32_t level = readinessLevel(c.region);
    if (c.widget.type == kPictureWidget)
        c.widget.u.picture.currframe = level;
    setTooltip(&c.widget, 0, readinessText(level));
}

// --- department heads --------------------------------------------------------------------

void stateDepartmentWhenOwn(HookCall&)
{
    const ScreenSelection& sel = screenState().selection;
    if (sel.selectedRegion == 0 || sel.selectedRegion == int32_t(world().state.localRegion))
        if (screenState().department != 4)
            selectDepartment(4);
}

void regionBlockYearly(HookCall& c)
{
    if (c.region != nullptr)
        c.number = perPeriod(c.region->unitCosts[std::clamp(c.widget.obUdef, 0, 2)]);
}

void departmentName(HookCall& c) { c.setText(textOr(LOCALIZED(departments, c.N))); }

const char* subDepartmentName(int department, int tab)
{
    switch (department) {
    case 0: return LOCALIZED(lansubdept, tab);
    case 1: return LOCALIZED(prosubdept, tab);
    case 2: return LOCALIZED(ressubdept, tab);
    case 3: return LOCALIZED(tresubdept, tab);
    case 4: return LOCALIZED(stasubdept, tab);
    case 5: return LOCALIZED(opssubdept, tab);
    case 6: return LOCALIZED(defsubdept, tab);
    case 7: return LOCALIZED(unisubdept, tab);
    default: return nullptr;
    }
}

void subDepartmentHead(HookCall& c)
{
    const ScreenState& s = screenState();
    if (hexPanelState().spyTargetMode) {
        c.setText(textOr(LOCALIZED(bfspytarget, 1)));
        return;
    }
    const int d = std::clamp(s.department, 0, kDepartments - 1);
    c.setText(textOr(subDepartmentName(d, std::clamp(s.subDepartmentTab[d], 0, 9))));
}

void regionInPlay(HookCall& c)
{
    c.shown = c.region != nullptr && c.region->status != kRegionEmpty && c.region->status != kRegionEliminated;
}

// --- the region's military tables -------------------------------------------------------

void armyManpower(HookCall& c)
{
    if (c.region == nullptr)
        return;
    switch (c.widget.obData) {
    case 161: c.number = c.region->popminreserve; break;
    case 162: c.number = c.region->popminreserve + c.region->poptotalarmy; break;
    default: break;
    }
}

void militaryStatistic(HookCall& c)
{
    if (c.region == nullptr)
        return;
    switch (c.widget.obData) {
    case 163: c.number = c.region->military.militaryRatingA; break;
    case 164: c.number = c.region->military.militaryRatingB; break;
    case 171: c.number = c.region->military.upkeepTally; break;
    default: break;
    }
}

// Element N of the region's per-class tables (the units being built, the units by category,
// the serial numbers given by class, the largest free hangar room, the stock on duty and in
// reserve by weapon group); 0 outside a table.
void perClassFigure(HookCall& c)
{
    const Region* r = c.region;
    const int32_t n = c.N;
    if (r == nullptr)
        return;
    auto at = [n](const auto& table) -> int32_t {
        return n >= 0 && size_t(n) < std::size(table) ? int32_t(table[size_t(n)]) : 0;
    };
    switch (c.widget.obData) {
    case 165: c.integer = at(r->military.underConstruction); break;
    case 172: c.integer = at(r->unitsPerCategory); break;
    case 186: c.integer = at(r->unitClassSerial); break;
    case 193: c.integer = at(r->military.hangarRoomMax); break;
    case 169: c.integer = at(r->military.fieldedStock); break;
    case 176: c.integer = at(r->stockInReserve); break;
    default: break;
    }
}

void militaryCounter(HookCall& c)
{
    if (c.region == nullptr)
        return;
    switch (c.widget.obData) {
    case 190: c.integer = c.region->builtUnits; break;
    case 197: c.integer = c.region->agentCount; break;
    case 199: c.integer = c.region->armyCounters[1]; break;
    default: break;
    }
}

// The initiative of a branch: the region's response level N, in five steps.
int initiativeIndex(const Region* r, int32_t n)
{
    if (r == nullptr || n < 0 || size_t(n) >= sizeof r->immediate.responseLevels)
        return 0;
    return std::min((int(r->immediate.responseLevels[n]) + 32) / 33, 4);
}

void initiativeText(HookCall& c) { c.setText(textOr(LOCALIZED(unitinit, initiativeIndex(c.region, c.N)))); }

// The step buttons of a branch (the group's id) each stand for a step (their id).
void initiativeButton(HookCall& c)
{
    const int32_t step = initiativeIndex(c.region, c.widget.obUdef);
    if (c.widget.getValue() != step) {
        c.widget.setIntValue(step, false);
        c.widget.groupValue = step;
    }
}

// The five step buttons of a branch take their tooltips from the branch's table.
void initiativeTips(HookCall& c)
{
    for (Cobjects* b = c.widget.firstChild; b != nullptr; b = b->next) {
        const int32_t i = b->obUdef;
        if (i < 0 || i > 4)
            continue;
        const char* tip = c.widget.obUdef == 1   ? LOCALIZED(airinit, i)
                          : c.widget.obUdef == 2 ? LOCALIZED(seainit, i)
                                                 : LOCALIZED(landinit, i);
        setTooltip(b, 0, textOr(tip));
    }
}

void initiativeChosen(HookCall& c)
{
    Region* r = localRegion();
    if (r == nullptr)
        return;
    issueRegionCommand(*r, 0x8E, uint32_t(c.widget.obUdef), uint32_t(std::clamp(c.widget.getValue(), 0, 4) * 25));
}

void forcesTitle(HookCall& c)
{
    const char* format = LOCALIZED(localwords, 26);
    char text[128];
    safeFormat(text, sizeof text, format != nullptr && *format != '\0' ? format : "%s",
               {FormatArg(c.region != nullptr ? c.region->displayName() : "")});
    c.setText(text);
}

void warOrPeace(HookCall& c)
{
    bool atWar = false;
    if (c.region != nullptr)
        for (uint32_t w : c.region->immediate.atWar.words)
            atWar = atWar || w != 0;
    c.setText(textOr(LOCALIZED(localphrases, atWar ? 16 : 15)));
}

void departmentFlagShown(HookCall& c) { c.shown = (hexPanelState().departmentViewFlags & 0x2) != 0; }
void departmentFlagSwitch(HookCall& c) { c.on = (hexPanelState().departmentViewFlags & 0x2) != 0; }
void departmentFlagChosen(HookCall& c)
{
    HexPanelState& s = hexPanelState();
    s.departmentViewFlags = c.widget.on() ? (s.departmentViewFlags | 0x2) : (s.departmentViewFlags & ~0x2u);
}

// --- state rows ------------------------------------------------------------------------------

void speedPanelMarked(HookCall&) { screenState().speedPanelFlags |= 0x4; }

void minimapHolder(HookCall& c)
{
    if (c.widget.firstChild == nullptr)
        createMinimapWidgets(&c.widget);
}

void rightToWindowLess730(HookCall& c)
{
    c.widget.obRect[2] = gAppWindow.clientRect[2] - 730;
}

void tipsFrom(HookCall& c, const char* (*table)(int), int count, int offset = 0)
{
    for (Cobjects* b = c.widget.firstChild; b != nullptr; b = b->next) {
        const int32_t i = b->obUdef;
        if (i >= 0 && i < count)
            setTooltip(b, 0, textOr(table(i + offset)));
    }
}

void milclassTips(HookCall& c) { tipsFrom(c, [](int i) { return LOCALIZED(milclass, i); }, 22); }
void platformTips(HookCall& c) { tipsFrom(c, [](int i) { return LOCALIZED(milplatformtype, i); }, 5); }

void orderPanelHolder(HookCall& c) { showScreen("LAN2_2C1", 0, &c.widget); }

void departmentPage1(HookCall&) { screenState().departmentPage = 1; }
void departmentPage3(HookCall&) { screenState().departmentPage = 3; }
void markedAtOnce(HookCall& c) { c.widget.obState |= 0x2; }

} // namespace

void registerHexPanelHooks()
{
    addScreenHooks(HookKind::Content, {0, 1, 47}, keepTyped);
    addScreenHooks(HookKind::Changed, {1, 47}, refreshOnly);
    addScreenHook(HookKind::DoubleClick, 0, noRefresh);

    addScreenHook(HookKind::Content, 24, hoverUnitList);
    addScreenHook(HookKind::DoubleClick, 25, componentRowChosen);
    addScreenHook(HookKind::Content, 33, unitTypeName);
    addScreenHook(HookKind::Content, 34, typeLastField);
    addScreenHook(HookKind::Content, 51, landListOn);
    addScreenHook(HookKind::Changed, 51, landListChosen);
    addScreenHook(HookKind::Content, 56, secondListOn);
    addScreenHook(HookKind::Content, 69, markNewsRead);
    addScreenHooks(HookKind::Content, {81, 83, 87, 91, 92}, overlaySwitch);
    addScreenHook(HookKind::Content, 86, landFacilityRows);
    addScreenHook(HookKind::DoubleClick, 86, hexRowCentred);
    addScreenHook(HookKind::Content, 88, slotPicture);

    addScreenHook(HookKind::Content, 107, loyaltySlider);
    addScreenHook(HookKind::Content, 108, hexPopulation);
    addScreenHook(HookKind::Content, 109, hexOwnerNumber);
    addScreenHook(HookKind::Content, 110, hexLayerNumber);
    addScreenHook(HookKind::Content, 111, loyaltyShare);
    addScreenHook(HookKind::Content, 112, supplyShare);
    addScreenHook(HookKind::Content, 113, supplySlider);
    addScreenHook(HookKind::Content, 114, populationSlider);
    addScreenHook(HookKind::Changed, 114, populationMoved);
    addScreenHook(HookKind::Content, 115, terrainName);
    addScreenHook(HookKind::Content, 117, supplySourceShown);
    addScreenHook(HookKind::Content, 118, hexFlag4Shown);
    addScreenHook(HookKind::Content, 119, resourceLevel);
    addScreenHook(HookKind::Content, 121, terrainMoveFactor);
    addScreenHook(HookKind::Content, 122, terrainDefenceFactor);
    addScreenHook(HookKind::Content, 123, unitStrengthShown);
    addScreenHook(HookKind::Content, 126, unitShortStatus);
    addScreenHook(HookKind::Content, 127, typeStrength);
    addScreenHooks(HookKind::Content, {128, 129}, combatValueShown);
    addScreenHook(HookKind::Content, 130, facilityCombatValue);
    addScreenHook(HookKind::Content, 178, supportValue);

    addScreenHook(HookKind::Content, 139, readinessButton);
    addScreenHook(HookKind::State, 139, readinessTip);
    addScreenHook(HookKind::Activate, 139, readinessChosen);
    addScreenHook(HookKind::Content, 140, readinessCountdown);
    addScreenHook(HookKind::Content, 141, readinessName);
    addScreenHook(HookKind::Content, 142, readinessCostShare);
    addScreenHook(HookKind::Content, 143, readinessSupport);
    addScreenHook(HookKind::Content, 148, readinessStyled);
    addScreenHook(HookKind::Content, 149, readinessPicture);
    addScreenHook(HookKind::Content, 914, readinessStrip);
    addScreenHook(HookKind::Activate, 914, readinessStripChosen);
    addScreenHook(HookKind::Content, 1330, readinessChoice);

    addScreenHook(HookKind::Content, 146, stateDepartmentWhenOwn);
    addScreenHook(HookKind::Content, 147, regionBlockYearly);
    addScreenHook(HookKind::Content, 150, departmentName);
    addScreenHook(HookKind::Content, 151, subDepartmentHead);
    addScreenHook(HookKind::Content, 152, regionInPlay);
    addScreenHooks(HookKind::Content, {161, 162}, armyManpower);
    addScreenHooks(HookKind::Content, {163, 164, 171}, militaryStatistic);
    addScreenHooks(HookKind::Content, {165, 169, 172, 176, 186, 193}, perClassFigure);
    addScreenHooks(HookKind::Content, {190, 197, 199}, militaryCounter);
    addScreenHook(HookKind::Content, 166, initiativeText);
    addScreenHook(HookKind::Content, 167, initiativeButton);
    addScreenHook(HookKind::State, 167, initiativeTips);
    addScreenHook(HookKind::Changed, 167, initiativeChosen);
    addScreenHook(HookKind::Content, 168, forcesTitle);
    addScreenHook(HookKind::Content, 191, warOrPeace);
    addScreenHook(HookKind::Content, 194, departmentFlagShown);
    addScreenHook(HookKind::Content, 198, departmentFlagSwitch);
    addScreenHook(HookKind::Activate, 198, departmentFlagChosen);

    addScreenHooks(HookKind::State, {52}, speedPanelMarked);
    addScreenHook(HookKind::State, 98, minimapHolder);
    addScreenHook(HookKind::State, 157, rightToWindowLess730);
    addScreenHook(HookKind::State, 607, milclassTips);
    addScreenHook(HookKind::State, 608, platformTips);
    addScreenHook(HookKind::State, 600, orderPanelHolder);
    addScreenHook(HookKind::State, 1581, departmentPage1);
    addScreenHook(HookKind::State, 1358, departmentPage3);
    addScreenHook(HookKind::State, 1980, markedAtOnce);
}
