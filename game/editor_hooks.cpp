// The map editor's rows: its brush switches and values, the terrain and level lists, the
// cursor hex's fields, clearing a hex, placing and removing units, saving and reloading the
// map, and the map markers players place.
#include "game/editor_hooks.h"

#include <filesystem>
#include <optional>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/app_window.h"
#include "core/log.h"
#include "core/record_text.h"
#include "core/text_chars.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "game/session.h"
#include "game/session_stop.h"
#include "mapview/map_editor.h"
#include "mapview/map_view.h"
#include "military/editor_units.h"
#include "military/facilities.h"
#include "military/facility_commands.h"
#include "military/hex_units.h"
#include "military/unit_schedule.h"
#include "military/unit_spawn.h"
#include "military/unit_types.h"
#include "screens/economy_lists.h"
#include "screens/game_app.h"
#include "screens/hex_panel_hooks.h"
#include "screens/link_planning.h"
#include "screens/map_orders.h"
#include "screens/screen_hooks.h"
#include "screens/screen_services.h"
#include "sim/world_validation.h"
#include "world/forces_file.h"
#include "screens/status_lines.h"
#include "platform/files.h"
#include "world/game_options.h"
#include "world/localized_texts.h"
#include "world/map_file.h"
#include "world/map_markers.h"
#include "world/region.h"
#include "world/scenario.h"
#include "world/session_state.h"
#include "world/settings.h"
#include "world/unit_record.h"
#include "world/unit_types.h"
#include "world/world.h"

namespace {

bool inEditor() { return gGameApp.mode == kAppMapEditor; }

World& world() { return theWorld(); }

// The subject hex of a row: in the editor the cursor hex, else the one the screen frame chose.
Hex* subjectHex(const HookCall& c)
{
    if (inEditor() && world().cursorHex != nullptr)
        return world().cursorHex;
    return c.hex;
}

// The unit picked in the list of the cursor hex's units.
// The unit type on the cursor hex per unit class (classes above 6 count as 6), filled with
// the hex's unit list; 0 where no unit of the class stands.
constexpr int kClassSlots = 7;
std::array<int32_t, kClassSlots>& classSlots()
{
    static std::array<int32_t, kClassSlots> slots{};
    return slots;
}

CUnitList*& chosenUnit()
{
    static CUnitList* unit = nullptr;
    return unit;
}

uint32_t hexIndex(const World& w, const Hex& hex) { return uint32_t(&hex - w.hexes.data()); }

// Content.

void switchState(HookCall& c)
{
    const uint32_t f = mapEditor().flags;
    switch (c.widget.obData) {
    case 72: c.on = !(f & editflag::kLevelSetOne); break;
    case 73: c.on = (f & editflag::kLevelRaise) != 0; break;
    case 74: c.on = !(f & editflag::kLevelRaise); break;
    case 75: c.on = (f & editflag::kTerrain) != 0; break;
    case 76: c.on = (f & editflag::kWideBrush) != 0; break;
    case 78: c.on = (f & editflag::kLevel) != 0; break;
    case 80: c.on = (f & editflag::kEditing) != 0; break;
    case 84: c.on = (f & editflag::kOwnerFields) != 0; break;
    default: break;
    }
}

void hexPosition(HookCall& c)
{
    const World& w = world();
    const Hex* hex = subjectHex(c);
    if (hex == nullptr || w.header.width <= 0) {
        c.setText("");
        return;
    }
    const uint32_t index = hexIndex(w, *hex);
    char text[32];
    std::snprintf(text, sizeof text, "%4d, %4d", int(index % uint32_t(w.header.width)),
                  int(index / uint32_t(w.header.width)));
    c.setText(text);
}

void terrainName(HookCall& c)
{
    const World& w = world();
    const Hex* hex = subjectHex(c);
    const char* name = nullptr;
    if (hex != nullptr && hex->terrainType() < w.terrainTypes.size())
        name = recordText(w.terrainTypes[hex->terrainType()].name);
    c.setText(name != nullptr ? name : "");
}

// 26: the hex's name, when it has one (at most 47 characters).
void hexName(HookCall& c)
{
    const Hex* hex = subjectHex(c);
    const char* name = hex != nullptr && (hex->flags & kHexHasText) ? recordText(hex->text) : nullptr;
    c.setText(headOfWholeChars(name != nullptr ? name : "", 47));
}

// 131 owner, 132 byte 6, 133 home region: shown, and taken as the brush's value.
void applyTypedHexByte(int code);
void fieldShown(int code);

void hexByte(HookCall& c)
{
    // A field with the keyboard keeps its text (the content frame empties no such field) and
    // touches neither the hex nor the brush; left, what was typed is applied first.
    if (c.widget.obState & wstate::kFocus)
        return;
    applyTypedHexByte(c.widget.obData);
    fieldShown(c.widget.obData);
    const Hex* hex = subjectHex(c);
    if (hex == nullptr)
        return;
    MapEditorSettings& e = mapEditor();
    switch (c.widget.obData) {
    case 131: c.integer = e.ownerValue = hex->owner; break;
    case 132: c.integer = e.byte6Value = hexMapLayer(world(), *hex); break;
    case 133: c.integer = e.homeValue = hex->secondRegion; break;
    default: break;
    }
}

// 23: the facility and unit types of the cursor hex's owner (every type outside a game).
void placeableTypes(HookCall& c)
{
    World& w = world();
    if (c.list == nullptr)
        return;
    c.list->listKind = 17;
    const Region* region = w.region(w.cursorHex != nullptr ? w.cursorHex->owner : 0);
    if (region == nullptr)
        region = w.region(0);
    c.list->saveSelection();
    c.list->clearRows(true);
    if (region != nullptr)
        fillFacilityTypeList(w, *c.list, *region, false, 0, nullptr);
    c.list->layoutRows();
    c.list->restoreSelection(false);
}

// 25: the units on the cursor hex, by unit type name; each row's value is the unit's handle.
void cursorHexUnits(HookCall& c)
{
    World& w = world();
    if (c.list == nullptr)
        return;
    MapEditorSettings& e = mapEditor();
    c.list->saveSelection();
    c.list->clearRows(true);
    classSlots().fill(0);
    if (w.cursorHex != nullptr) {
        const plat::Lock lock(w.hexUnitLock);
        for (CUnitList* u = w.unitFromHandle(w.cursorHex->units); u != nullptr; u = u->nextInHex) {
            if (!(u->stateFlags & kUnitPlaced) || (u->stateFlags & kUnitRemoved) || u->unitType == 0 ||
                (u->stateFlags & kUnitPending))
                continue;
            classSlots()[std::min<int>(u->unitClass, kClassSlots - 1)] = int32_t(u->unitType);
            const UnitType* t = unitTypeById(w, u->unitType);
            const char* name = t != nullptr ? recordText(t->name) : nullptr;
            c.list->addTextRowCopy(name != nullptr ? name : "--", int32_t(u->handle), int32_t(u->handle), false);
        }
    }
    c.list->layoutRows();
    c.list->restoreSelection(false);
    if (e.flags & editflag::kUnitRemoved) {
        c.list->selectNextRow();
        e.flags &= ~editflag::kUnitRemoved;
    }
    if (c.list->selected == nullptr && c.list->rows != nullptr && c.list->rows->firstChild != nullptr)
        c.list->selectRow(c.list->rows->firstChild, false, false);
    chosenUnit() = w.unitFromHandle(uint32_t(c.list->getValue()));
}

void terrainRow(HookCall& c)
{
    if (c.list != nullptr)
        c.list->selectRowById(int32_t(mapEditor().selectedValue) + 1, false, true, false);
}

// State: the terrain rows (types with a name) and the eight level rows.
void terrainRows(HookCall& c)
{
    if (c.list == nullptr)
        return;
    const World& w = world();
    c.list->clearRows(false);
    for (size_t t = 0; t < w.terrainTypes.size() && t < 256; ++t)
        if (const char* name = recordText(w.terrainTypes[t].name); name != nullptr && name[0] != '\0')
            c.list->addTextRowCopy(name, int32_t(t) + 1, int32_t(t) + 1, false);
    c.list->layoutRows();
}

void levelRows(HookCall& c)
{
    if (c.list == nullptr)
        return;
    c.list->clearRows(false);
    for (int i = 0; i < 8; ++i) {
        const char* text = LOCALIZED(production, i);
        const std::string shown = text[0] != '\0' ? std::string(text) : "Level " + std::to_string(i + 1);
        c.list->addTextRowCopy(shown.c_str(), i + 1, i + 1, false);
    }
    c.list->layoutRows();
}

// The panel presets: field painting with raised levels, or terrain.
void presetFields(HookCall&)
{
    MapEditorSettings& e = mapEditor();
    e.flags = (e.flags & ~(editflag::kOwnerFields | editflag::kTerrain | editflag::kLevel)) | editflag::kLevelRaise;
    gGameOptions.flags1 &= ~optFlags1::ovshowresources;
    e.tool = 0;
}

void presetOff(HookCall&)
{
    MapEditorSettings& e = mapEditor();
    e.flags &= ~(editflag::kEditing | editflag::kOwnerFields | editflag::kTerrain | editflag::kLevel);
    e.tool = 1;
}

// Activate.

void editorSwitch(HookCall& c)
{
    const bool on = (c.widget.obState & wstate::kOn) != 0;
    uint32_t bit = 0;
    bool setWhenOn = true;
    switch (c.widget.obAction) {
    case 80: bit = editflag::kEditing; break;
    case 84: bit = editflag::kOwnerFields; break;
    case 75: bit = editflag::kTerrain; break;
    case 76: bit = editflag::kWideBrush; break;
    case 78: bit = editflag::kLevel; break;
    case 72: bit = editflag::kLevelSetOne; setWhenOn = false; break;
    case 73: bit = editflag::kLevelRaise; break;
    case 74: bit = editflag::kLevelRaise; setWhenOn = false; break;
    default: return;
    }
    uint32_t& flags = mapEditor().flags;
    if (on == setWhenOn)
        flags |= bit;
    else
        flags &= ~bit;
    if (c.widget.obAction == 78) {
        if (on)
            gGameOptions.flags1 |= optFlags1::ovshowresources;
        else
            gGameOptions.flags1 &= ~optFlags1::ovshowresources;
    }
}

// The fill paints on the next press.
void armFill(HookCall&) { mapEditor().flags |= editflag::kFillNext; }

void clearHex(HookCall&)
{
    World& w = world();
    Hex* hex = w.cursorHex;
    if (!inEditor() || hex == nullptr || w.state.cursorIndex == 0)
        return;
    const plat::Lock lock(w.worldLock);
    hex->featurePresent = 0;
    hex->featureDetail[0] = hex->featureDetail[1] = 0;
    hex->mapByte10 = 0;
    hex->featureSlots = 0;
    renameHex(w, *hex, nullptr);
    hex->value = 0;
    // Each unit comes off this hex's list, whatever position it holds.
    while (CUnitList* u = w.unitFromHandle(hex->units)) {
        u->stateFlags |= kUnitRemoved;
        u->stateFlags2 |= 1;
        if (unlinkUnitFromHex(w, *hex, *u) == 0)
            break;
    }
    w.cursorUnit = nullptr;
}

void clearHexSlot(HookCall& c)
{
    World& w = world();
    Hex* hex = w.cursorHex;
    const int32_t slot = c.widget.obUdef;
    if (!inEditor() || hex == nullptr || w.state.cursorIndex == 0 || slot < 0 || slot >= 2)
        return;
    hex->featureDetail[slot] = 0;
    hex->featureSlots = 0;
    hex->mapByte10 = 0;
    hex->featurePresent = 0;
}

void removeChosenUnit(HookCall&)
{
    World& w = world();
    CUnitList* u = chosenUnit();
    if (!inEditor() || u == nullptr || w.cursorHex == nullptr)
        return;
    const plat::Lock lock(w.worldLock);
    removeEditorUnit(w, *u);
    chosenUnit() = nullptr;
    mapEditor().flags |= editflag::kUnitRemoved;
}

// Content 57: class slot obUdef (0..6): the name of the unit type standing on the cursor hex
// in that class ("--" for none); on when the chosen unit is of the class.
void classSlot(HookCall& c)
{
    const int slot = std::clamp(c.widget.obUdef, 0, kClassSlots - 1);
    const UnitType* t = classSlots()[size_t(slot)] != 0 ? unitTypeById(world(), classSlots()[size_t(slot)]) : nullptr;
    const char* name = t != nullptr ? recordText(t->name) : nullptr;
    c.setText(name != nullptr && *name != '\0' ? name : "--");
    if (t != nullptr)
        setUnitTypePicture(c.widget, t);   // a picture widget shows the type's picture
    const CUnitList* u = chosenUnit();
    c.on = u != nullptr && std::min<int>(u->unitClass, kClassSlots - 1) == slot;
}

void spawnChosenType(HookCall& c)
{
    World& w = world();
    const MapEditorSettings& e = mapEditor();
    const int32_t unitClass = c.widget.obUdef;
    if (!inEditor() || w.cursorHex == nullptr || w.state.cursorIndex == 0 || e.chosenUnitType == 0 || unitClass < 0 ||
        unitClass > 255)
        return;
    const plat::Lock lock(w.worldLock);
    const uint32_t cursor = packHex(w.state.cursorX, w.state.cursorY);
    if (CUnitList* made = spawnUnits(w, int(w.state.localRegion), int(e.chosenUnitType), 1, cursor, 0, 0, nullptr, 0))
        made->unitClass = uint8_t(unitClass);
}

// Activate 15: the map's imagery flag (its overview picture and satellite tiles are drawn in
// place of the terrain while it is set) switched, and the map and minimap drawn again. The
// flag is part of the map: only the editor switches it, and saving the map keeps it.
void toggleImagery(HookCall&)
{
    if (!inEditor())
        return;
    {
        const plat::Lock lock(world().worldLock);
        world().header.flags ^= kMapHasImagery;
    }
    theMapView().redrawRequests[0] = theMapView().redrawRequests[1] = 1;
}

void defaultUnits(HookCall&)
{
    if (!inEditor())
        return;
    const plat::Lock lock(world().worldLock);
    placeDefaultHexUnits(world());
}


void saveEditedMap(HookCall&)
{
    if (!inEditor())
        return;
    World& w = world();
    const std::string name = editedMapName(world());
    {
        const plat::Lock lock(w.worldLock);
        placeDefaultHexUnits(w);
    }
    const bool mapSaved = succeeded(saveMap(w, name.c_str()));
    size_t units = 0;
    const bool saved = mapSaved && succeeded(writeForcesFile(name.c_str(), &units));
    writeLog(gAppWindow, saved ? "Map editor: map %s saved\n" : "Map editor: map %s NOT saved\n", name.c_str());
    // The editor says what it wrote, and where: the game folder's map replaces the one every
    // scenario on it reads.
    const auto where = [](const std::string& path) {
        const std::optional<std::filesystem::path> real = plat::resolvePath(path);
        return real ? real->string() : path;
    };
    if (saved) {
        postScreenStatusLine("Saved the map " + where(mapFolderPath(name.c_str(), ".MAPX")));
        postScreenStatusLine("and its forces " + where(mapFolderPath(name.c_str(), ".OOF")) + ": " +
                             (units == 0 ? std::string("no units or facilities")
                                         : std::to_string(units) + (units == 1 ? " unit or facility" : " units and facilities")));
    } else
        postScreenStatusLine(std::string(mapSaved ? "The forces file of the map " : "The map ") + name +
                             " could not be written (the session log says why)");
}

void reloadMap(HookCall&)
{
    if (!inEditor())
        return;
    World& w = world();
    if (!gRegistrySettings.has(settings_flag::MapeditNoAutoBackup)) {
        if (failed(saveMap(w, "BACKUPS\\AUTOBACKUPL")) || failed(writeForcesFile("BACKUPS\\AUTOBACKUPL")))
            writeLog(gAppWindow, "Map editor: the backup before the reload was not written\n");
    }
    reloadEditorWorld(w);
}

void autosaveName(HookCall&)
{
    editorAutosaveName() = "BACKUPS\\AUTOSAVE" + editedMapName(world());
}

void linkImprovement(HookCall&)
{
    World& w = world();
    Hex* hex = w.cursorHex;
    if (!inEditor() || w.state.cursorIndex == 0 || hex == nullptr || !(mapEditor().flags & editflag::kEditing))
        return;
    const int f = ((hex->mapByte10 & 0x30) != 0 && hex->featurePresent != 0) ? 1 : 0;
    if (hex->featureSlots & 0x33) {
        const plat::Lock lock(w.worldLock);
        linkImprovementNeighbours(w, *hex, f);
    }
    mapEditor().chosenUnitType = 0;
}

// Changed.

void terrainPicked(HookCall& c)
{
    if (c.list == nullptr || c.list->selected == nullptr)
        return;
    MapEditorSettings& e = mapEditor();
    e.brushValue = e.selectedValue = uint32_t(c.list->getValue() - 1);
}

void typePicked(HookCall& c)
{
    if (c.list == nullptr || c.list->selected == nullptr)
        return;
    mapEditor().chosenUnitType = uint32_t(std::max(0, c.list->getValue()));
    // While the map shows where the chosen type stands, it follows the choice.
    MapView& view = theMapView();
    if (view.placementPreviewType != 0)
        view.placementPreviewType = int32_t(mapEditor().chosenUnitType);
}

// The map shows where units of the chosen type stand while the switch is on.
// The switch that marks the chosen type's units on the map: kept with the screens, so that the
// switch shows it when its page is shown again.
void showChosenType(HookCall& c)
{
    const bool on = c.widget.on();
    hexPanelState().secondListSwitch = on;
    theMapView().placementPreviewType = on ? int32_t(mapEditor().chosenUnitType) : 0;
}

void unitPicked(HookCall& c)
{
    if (c.list != nullptr)
        chosenUnit() = world().unitFromHandle(uint32_t(c.list->getValue()));
}

void levelPicked(HookCall& c)
{
    if (c.list == nullptr || c.list->selected == nullptr)
        return;
    mapEditor().levelIndex = uint32_t(std::max(0, std::min(7, c.list->getValue() - 1)));
}

// Changed 26: the cursor hex takes the typed name; an empty one removes it.
void hexNameTyped(HookCall& c)
{
    World& w = world();
    if (!inEditor() || w.cursorHex == nullptr || c.text == nullptr)
        return;
    const char* typed = textOf(c.text);
    const std::string name = headOfWholeChars(typed != nullptr ? typed : "", 47);
    const plat::Lock lock(w.worldLock);
    renameHex(w, *w.cursorHex, name.empty() ? nullptr : name.c_str());
}

// The hex box's three number fields: what is typed waits until the field is confirmed
// (Enter or Tab) or left, so that the digits on the way to a number touch neither the hex
// nor the brush, and then goes to the hex it was typed for. Only the person's keys count: the
// box's own showing of a hex's value (the field without the keyboard) is no typing.
struct TypedField {
    bool typed = false;
    std::string text;
    uint32_t hex = 0;            // the cursor hex when the typing began (its index)
    std::string confirmed;       // what Enter or Tab applied, until the box shows a hex again
};
TypedField& typedField(int code)
{
    static TypedField fields[3];
    return fields[std::clamp(code, 131, 133) - 131];
}

void hexByteTyped(HookCall& c)
{
    const int code = c.widget.obAction;
    World& w = world();
    if (code < 131 || code > 133 || !(c.widget.obState & wstate::kFocus) || w.cursorHex == nullptr)
        return;
    const char* typed = c.text != nullptr ? textOf(c.text) : nullptr;
    TypedField& field = typedField(code);
    const std::string text = typed != nullptr ? typed : "";
    // The notice that follows a Tab's confirmation repeats what was just applied.
    if (!field.typed && text == field.confirmed)
        return;
    if (!field.typed)
        field.hex = hexIndex(w, *w.cursorHex);
    field.typed = true;
    field.text = text;
    field.confirmed.clear();
}

void fieldShown(int code)
{
    if (code >= 131 && code <= 133)
        typedField(code).confirmed.clear();
}

// Whether the editor knows a region by this number: a region record of its world (the
// scenario read with the map gives them by number, whether or not a game has ranked them),
// or a number some hex of the map gives as its owner or home region. 0 is no region.
bool knownRegionNumber(World& w, int number)
{
    if (number == 0 || w.region(number) != nullptr || w.findRegionById(number) != nullptr)
        return true;
    return std::any_of(w.hexes.begin(), w.hexes.end(),
                       [number](const Hex& h) { return h.owner == number || h.secondRegion == number; });
}

// A typed byte: digits only, 0 to 255; an owner or home region the editor knows; anything
// else leaves the hex as it is, with a word why.
void applyTypedHexByte(int code)
{
    if (code < 131 || code > 133)
        return;
    TypedField& field = typedField(code);
    if (!field.typed)
        return;
    const std::string text = field.text;
    const uint32_t index = field.hex;
    field = TypedField{};
    field.confirmed = text;
    World& w = world();
    if (!inEditor() || index >= w.hexes.size() || text.empty())
        return;
    Hex* hex = &w.hexes[index];
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || v < 0 || v > 255) {
        postScreenStatusLine("\"" + text + "\" is not a number from 0 to 255: the hex is left as it was");
        return;
    }
    if ((code == 131 || code == 133) && !knownRegionNumber(w, int(v))) {
        postScreenStatusLine("No region has the number " + std::to_string(v) + ": the hex keeps its " +
                             (code == 131 ? "owner" : "home region"));
        return;
    }
    MapEditorSettings& e = mapEditor();
    const uint8_t b = uint8_t(v);
    switch (code) {
    case 131: hex->owner = b; w.hexOwnerChanged(*hex); e.ownerValue = b; break;
    case 132: setHexMapLayer(w, *hex, b); e.byte6Value = b; break;
    case 133: hex->secondRegion = b; e.homeValue = b; break;
    default: break;
    }
}

void hexByteConfirmed(HookCall& c) { applyTypedHexByte(c.widget.obAction); }

// Map markers.

void markerStyle(HookCall& c)
{
    const int index = c.widget.obAction == 663 ? 4 : c.widget.obAction - 1347;
    markerStyles()[index] = uint8_t(choiceValue(c.widget));
    World& w = world();
    if (w.cursorHex == nullptr)
        return;
    if (CHotspot* spot = findHotspotAtHex(w, *w.cursorHex)) {
        spot->style[index] = markerStyles()[index];
        if (index != 4)
            spot->flags &= ~1;
    }
}

void placeMarker(HookCall& c)
{
    World& w = world();
    if (w.cursorHex == nullptr)
        return;
    uint8_t style[5];
    std::memcpy(style, markerStyles(), sizeof style);
    if (c.widget.obUdef == 0)
        style[3] = uint8_t(c.widget.getValue());
    addHotspot(packHex(w.state.cursorX, w.state.cursorY), style, w.minuteNow());
}

// Takes a marker off. A button that names a context slot takes off the marker on the slot's
// subject hex (the operations list's chosen marker), and the slot forgets it; the editor's
// buttons and the map menu's marker entry name none and work on the cursor hex (the map
// menu opens on the clicked hex, which the click made the cursor hex).
void removeMarker(HookCall& c)
{
    World& w = world();
    CHotspot* spot = nullptr;
    if (int8_t(c.widget.obUdefxc[3]) > 0) {
        if (c.S == 0)
            return;
        spot = findHotspotByHex(uint32_t(c.S));
        c.S = 0;
    } else if (w.cursorHex != nullptr) {
        spot = findHotspotAtHex(w, *w.cursorHex);
    }
    if (spot != nullptr) {
        spot->removedFlags |= 1;
        spot->hex = 0;
    }
}

void markerOnNextClick(HookCall&) { setPendingMapAction(4); }

// The placement tool: units of the chosen type for the region that owns the cursor hex. A
// link (bridge, railway) takes two presses, as in a game: the first sets its start (the line
// then follows the mouse), the second lays it hex by hex, finished at once, on both hexes
// of every step.
void placeChosenType(World& w, uint32_t type)
{
    MapOrderState& m = mapOrders();
    if (isLinkImprovementType(int32_t(type))) {
        if (!m.linkSecondStep) {
            if (const uint32_t cursor = cursorHexPacked(w); cursor != 0) {
                m.linkSecondStep = true;
                startWaypointLine(cursor, int32_t(type) - kUnitTypeFeatureA);
            }
        } else {
            // Finished at once, on any region's hexes: the editor lays the map's own links.
            traceWaypointHexes(int32_t(type), true, false);
            m.linkSecondStep = false;
            m.path = PathPreview{};
        }
        sessionState().requestRefresh();
        return;
    }
    if (m.linkSecondStep) {
        // Another type was chosen while a link waited for its end: the link is dropped.
        m.linkSecondStep = false;
        m.path = PathPreview{};
    }
    const int owner = w.region(w.cursorHex->owner) != nullptr ? w.cursorHex->owner : 0;
    CUnitList* made = spawnUnits(w, owner, int(type), 1, packHex(w.state.cursorX, w.state.cursorY), 0, 0, nullptr, 0);
    // A facility put on the map stands there finished, as the map's own do.
    const UnitType* t = unitTypeById(w, int(type));
    if (made != nullptr && t != nullptr && (t->flags & kTypeFacility))
        made->stateFlags |= kUnitPlaced;
    sessionState().requestRefresh();
}

} // namespace

std::string editedMapName(const World& w)
{
    const std::string& name = lastMapFileName();
    return name.empty() ? std::string(w.sessionOptions.name, strnlen(w.sessionOptions.name, sizeof w.sessionOptions.name))
                        : name;
}

std::string& editorAutosaveName()
{
    static std::string name;
    return name;
}

void loadEditorWorld(World& w)
{
    w.allocateForMap();
    if (succeeded(loadScenario(w, w.sessionOptions.name, 3, true, gGameApp.gameType, gGameApp.scenarioSource))) {
        // The editor's scenario has no units of its own: what stands on the map is what its
        // forces file holds, which a save writes again whole.
        const std::string map = editedMapName(w);
        size_t units = 0;
        if (succeeded(readForcesFile(w, map.c_str(), &units)))
            writeLog(gAppWindow, "Map editor: %u units read from the forces file of the map %s\n", unsigned(units),
                     map.c_str());
        validateWorldAtStart(w, false, gGameOptions);
    } else {
        writeLog(gAppWindow, "Map editor: the scenario %s could not be loaded\n", w.sessionOptions.name);
    }
    w.setup.head.ruleFlags &= ~kRuleFogOfWar;
    w.state.localRegion = 0;
}

void reloadEditorWorld(World& w)
{
    const plat::Lock lock(w.worldLock);
    chosenUnit() = nullptr;   // its record goes with the world's units
    releaseGameTables(w);
    loadEditorWorld(w);
    // The units read again are filed as the session's start filed the first ones.
    rebuildUnitSchedules(w);
}

void registerEditorHooks()
{
    addScreenHooks(HookKind::Content, {72, 73, 74, 75, 76, 78, 80, 84}, switchState);
    addScreenHook(HookKind::Content, 44, hexPosition);
    addScreenHook(HookKind::Content, 77, terrainName);
    addScreenHook(HookKind::Content, 26, hexName);
    addScreenHook(HookKind::Changed, 26, hexNameTyped);
    addScreenHooks(HookKind::Content, {131, 132, 133}, hexByte);
    addScreenHook(HookKind::Content, 70, terrainRow);
    addScreenHook(HookKind::Content, 23, placeableTypes);
    addScreenHook(HookKind::Content, 25, cursorHexUnits);
    addScreenHook(HookKind::Content, 57, classSlot);
    addScreenHook(HookKind::State, 70, terrainRows);
    addScreenHook(HookKind::State, 71, levelRows);
    addScreenHook(HookKind::State, 82, presetFields);
    addScreenHook(HookKind::State, 89, presetOff);

    addScreenHooks(HookKind::Activate, {72, 73, 74, 75, 76, 78, 80, 84}, editorSwitch);
    addScreenHook(HookKind::Activate, 79, armFill);
    addScreenHook(HookKind::Activate, 28, clearHex);
    addScreenHook(HookKind::Activate, 85, clearHexSlot);
    addScreenHook(HookKind::Activate, 30, removeChosenUnit);
    addScreenHook(HookKind::Activate, 57, spawnChosenType);
    addScreenHook(HookKind::Activate, 90, defaultUnits);
    addScreenHook(HookKind::Activate, 15, toggleImagery);
    addScreenHook(HookKind::Activate, 35, saveEditedMap);
    addScreenHook(HookKind::Activate, 37, reloadMap);
    addScreenHook(HookKind::Activate, 38, autosaveName);
    addScreenHook(HookKind::Activate, 1183, linkImprovement);
    addScreenHooks(HookKind::Activate, {1347, 1348, 1349, 1350, 663}, markerStyle);
    addScreenHook(HookKind::Activate, 1923, placeMarker);
    addScreenHook(HookKind::Activate, 1853, removeMarker);
    addScreenHook(HookKind::Activate, 1851, markerOnNextClick);

    addScreenHook(HookKind::Changed, 70, terrainPicked);
    addScreenHook(HookKind::Changed, 71, levelPicked);
    addScreenHook(HookKind::Changed, 23, typePicked);
    addScreenHook(HookKind::Changed, 56, showChosenType);
    addScreenHook(HookKind::Changed, 25, unitPicked);
    addScreenHooks(HookKind::Changed, {131, 132, 133}, hexByteTyped);
    addScreenHooks(HookKind::Activate, {131, 132, 133}, hexByteConfirmed);

    setEditorPlacement(placeChosenType);
}
