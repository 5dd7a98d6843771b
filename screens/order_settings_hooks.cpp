// The rows of the order settings page: the flag switches and the level buttons of the
// settings panel, its two buttons that make the settings standing, and the region's
// mobilisation switches. Each change reaches the world as a command.
#include <array>

#include "display/widget.h"
#include "screens/game_screen.h"
#include "screens/map_orders.h"
#include "screens/local_command.h"
#include "screens/order_settings.h"
#include "screens/screen_hooks.h"
#include "screens/unit_selection.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/world.h"

namespace {

constexpr uint32_t kCmdMobilisation = 0x9E;
// Switches 0..2 are the mobilisation stages; switch 3 hands missile buying to the computer.
constexpr int kMobilisationSwitches = 4;

// The flag switches: the order flag bit each stands for.
struct FlagSwitch {
    int code;
    uint32_t bit;
};
constexpr std::array<FlagSwitch, 5> kFlagSwitches{{
    {1051, 0x800}, {1052, 0x4000}, {1053, 0x20000000}, {1245, 0x10000}, {1674, 0x40000000}}};

uint32_t flagOf(int code)
{
    for (const FlagSwitch& f : kFlagSwitches)
        if (f.code == code)
            return f.bit;
    return 0;
}

// The level buttons: the setting each row sets and the names of its four levels.
enum class LevelNames { Speed, Route, Initiative, Contact, Losses };
struct LevelRow {
    int code;
    uint32_t setting;
    LevelNames names;
};
constexpr std::array<LevelRow, 6> kLevelRows{{{1060, 0, LevelNames::Speed},
                                              {1065, 1, LevelNames::Route},
                                              {1483, 3, LevelNames::Initiative},
                                              {1054, 7, LevelNames::Contact},
                                              {1493, 7, LevelNames::Contact},
                                              {1495, 8, LevelNames::Losses}}};

const LevelRow* levelRowOf(int code)
{
    for (const LevelRow& r : kLevelRows)
        if (r.code == code)
            return &r;
    return nullptr;
}

// Entry i of a level name table (entry 0 names the setting, 1..4 its levels).
const char* levelName(LevelNames names, int i)
{
    switch (names) {
    case LevelNames::Speed: return LOCALIZED(ordspeed, i);
    case LevelNames::Route: return LOCALIZED(ordroute, i);
    case LevelNames::Initiative: return LOCALIZED(ordinitiative, i);
    case LevelNames::Contact: return LOCALIZED(ordcontact, i);
    case LevelNames::Losses: return LOCALIZED(ordlosstol, i);
    }
    return "";
}

// Content.

void flagSwitchShown(HookCall& c)
{
    const OrderSettingsPanel& p = orderSettingsPanel();
    c.on = (p.flags & flagOf(c.widget.obData)) != 0;
    if (c.widget.obData == 1245)
        c.disabled = (p.allowedMask & 0x80) == 0;
}

// A level button (its value the level): lit when the setting has that level, named after it.
void levelShown(HookCall& c)
{
    const LevelRow* row = levelRowOf(c.widget.obData);
    if (row == nullptr)
        return;
    const int32_t level = c.widget.obUdef;
    // With units selected the page shows the levels they have in common (none lit where
    // they differ), else its own.
    const bool selection = mapOrders().unitsSelected && !selectedUnits().empty();
    c.on = (selection ? selectionSummary().levels[row->setting] : orderSettingsPanel().levels[row->setting]) == level;
    if (level >= 0 && level <= 3)
        c.setText(levelName(row->names, level + 1));
}

// The names of a setting's level N (N + 1 in the table).
void levelNameShown(HookCall& c)
{
    static constexpr std::array<std::pair<int, LevelNames>, 4> kTables{
        {{1481, LevelNames::Initiative}, {1482, LevelNames::Speed}, {1492, LevelNames::Contact},
         {1494, LevelNames::Losses}}};
    for (const auto& [code, names] : kTables)
        if (code == c.widget.obData)
            c.setText(levelName(names, c.N + 1));
}

// The second mask's bit N: open to the subjects' capabilities, lit when chosen.
void maskBitShown(HookCall& c)
{
    const OrderSettingsPanel& p = orderSettingsPanel();
    const int bit = c.widget.obData == 175 ? 7 : c.N;
    if (bit < 0 || bit > 7) {
        c.disabled = true;
        return;
    }
    const uint32_t b = 1u << bit;
    c.disabled = (p.allowedMask & b) == 0;
    c.on = !c.disabled && (p.chosenMask & b) != 0;
}

// Mobilisation switch N of the local region (its immediate block).
void mobilisationShown(HookCall& c)
{
    World& world = theWorld();
    const Region* r = world.region(int(world.state.localRegion));
    c.on = r != nullptr && c.N >= 0 && c.N < kMobilisationSwitches && (r->immediate.flags & (0x100u << c.N)) != 0;
}

// State: the panel opens on the region's standing settings, with no unit selected.
void settingsPanelOpened(HookCall&)
{
    clearUnitSelection();
    loadRegionSettings(theWorld());
}

// Activate.

// A switch turns its setting over: the page's own record says what it was, whatever a
// refresh between the press and the release did to the widget.
void flagSwitched(HookCall& c)
{
    const uint32_t bit = flagOf(c.widget.obAction);
    setSettingValue((orderSettingsPanel().flags & bit) == 0 ? 1 : 0, bit, 0);
}

void levelChosen(HookCall& c)
{
    if (const LevelRow* row = levelRowOf(c.widget.obAction))
        setSettingValue(c.widget.obUdef, row->setting, 1);
}

void maskBitSwitched(HookCall& c)
{
    const int bit = c.widget.obAction == 175 ? 7 : c.widget.obUdef;
    if (bit >= 0 && bit <= 7)
        setSecondMaskBit(bit, (orderSettingsPanel().chosenMask & (1u << bit)) == 0);
}

// obUdef 0: every unit takes the settings too; then they become the region's standing ones.
void settingsMadeStanding(HookCall& c)
{
    World& world = theWorld();
    {
        plat::Lock lock(world.worldLock);
        if (c.widget.obUdef == 0)
            sendSettingsToAllUnits(world);
    }
    sendRegionSettings();
}

// A stage switch turns the region's stage over (as its immediate block has it).
void mobilisationSwitched(HookCall& c)
{
    World& world = theWorld();
    const Region* r = world.region(int(world.state.localRegion));
    const int32_t n = c.widget.obUdef;
    if (r != nullptr && n >= 0 && n < kMobilisationSwitches)
        issueLocalCommand(kCmdMobilisation, uint32_t(n), (r->immediate.flags & (0x100u << n)) == 0 ? 1 : 0);
}

} // namespace

void registerOrderSettingsHooks()
{
    for (const FlagSwitch& f : kFlagSwitches) {
        addScreenHook(HookKind::Content, f.code, flagSwitchShown);
        addScreenHook(HookKind::Activate, f.code, flagSwitched);
    }
    for (const LevelRow& r : kLevelRows) {
        addScreenHook(HookKind::Content, r.code, levelShown);
        addScreenHook(HookKind::Activate, r.code, levelChosen);
    }
    addScreenHooks(HookKind::Content, {1481, 1482, 1492, 1494}, levelNameShown);
    addScreenHooks(HookKind::Content, {175, 1055}, maskBitShown);
    addScreenHooks(HookKind::Activate, {175, 1055}, maskBitSwitched);
    addScreenHook(HookKind::State, 1059, settingsPanelOpened);
    addScreenHook(HookKind::Activate, 1059, settingsMadeStanding);
    addScreenHook(HookKind::Content, 281, mobilisationShown);
    addScreenHook(HookKind::Activate, 281, mobilisationSwitched);
}
