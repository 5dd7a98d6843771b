// Scenario loading and the tables a scenario fills beside the world's records.
#include "world/scenario.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_window.h"
#include "core/calendar.h"
#include "world/game_setup.h"
#include "core/log.h"
#include "core/textdb.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/world.h"
#include "platform/files.h"
#include "world/game_options.h"

namespace {

// The one set of scenario tables in the process. scenarioTables hands out this object itself, so
// the section handlers, readScenario and regionText all work on the same lists and texts.
ScenarioTables gTables;

// Sets an owned text to a default when it is missing or empty.
void defaultText(TextHandle& handle, const char* text)
{
    const char* current = recordText(handle);
    // A missing text and a blank one are treated alike, so a key written with nothing behind it
    // gets the default too.
    if (current == nullptr || current[0] == '\0')
        replaceRecordText(handle, text);
}

// The day number of a scenario date, or 0 when the date is unset or not a real date.
uint32_t scenarioDayNumber(const char* key, int16_t year, uint8_t month, uint8_t day)
{
    // An all-zero date is the ordinary unset case and gives 0 without a log line; a date that is
    // only partly filled goes on to the check below and is logged.
    if (year == 0 && month == 0 && day == 0)
        return 0;
    GameDate date{};
    date.year = year;
    date.month = month;
    date.day = day;
    // The order matters: daysInMonth is reached only once the month is known to be 1 to 12. April
    // 31 passes the month test, fails on the day, is logged and gives 0, so the caller sees it as
    // unset.
    if (year == 0 || month < 1 || month > 12 || day < 1 || day > daysInMonth(date)) {
        writeLog(gAppWindow, "Scenario: %s %d, %d, %d is not a date\n", key, int(year), int(month), int(day));
        return 0;
    }
    dateToDayNumber(date);
    return date.dayNumber;
}

// Filled only when a full load finds units or capitals off the map, and cleared at the start of
// each read. A refused name or an unreadable file leaves it empty and writes only a log line.
std::string gLoadError;

} // namespace

void copyTableName(char (&to)[kScenarioNameMax + 1], const char* from)
{
    // strncpy writes no terminator when the source has 254 characters or more, so the last
    // element, index 254, is set by hand.
    std::strncpy(to, from, kScenarioNameMax);
    to[kScenarioNameMax] = '\0';
}

const std::string& scenarioLoadError()
{
    return gLoadError;
}

std::string scenarioStartFault(const std::string& name, uint32_t gameType, uint8_t source)
{
    const std::string folder = scenarioFolder(gameType, source);
    // A missing scenario is answered before gLoadError is looked at, since that text belongs to
    // the last load, whichever scenario it was for. Call this straight after the failed start.
    if (name.empty() || !plat::fileExists(folder + name + ".Scenario")) {
        std::string known;
        // 9 is the length of ".Scenario": a file name of 15 characters keeps its first 6. The
        // names are quoted and parted by commas.
        for (const std::string& file : plat::listFolder(folder, "*.Scenario"))
            known += (known.empty() ? "\"" : ", \"") + file.substr(0, file.size() - 9) + "\"";
        const std::string here = "(scenarios here: " + (known.empty() ? std::string("none") : known) + ")";
        return name.empty() ? "no scenario was chosen " + here : "there is no scenario \"" + name + "\" " + here;
    }
    if (!gLoadError.empty())
        return gLoadError;
    return "the scenario \"" + name + "\" could not be started (the session log says why)";
}

std::string scenarioMapFault(const World& world, const char* scenario, const char* map)
{
    const int width = world.header.width, height = world.header.height;
    // Without a loaded map there is nothing to measure against, so no fault is reported.
    if (width <= 0 || height <= 0 || world.hexes.empty())
        return "";
    int units = 0, capitals = 0;
    // Starting at the map's own last column and row keeps the size asked for from falling below
    // the present one. On a map 100 wide a unit at column 120 raises reachX to 120, and the
    // message asks for 121.
    int reachX = width - 1, reachY = height - 1;   // the last column and row anything stands on
    std::string first;                             // the first thing off the map, and where
    // Whether what stands at (x, y) lies off the map.
    const auto off = [&](int x, int y, const auto& what) {
        reachX = std::max(reachX, x);
        reachY = std::max(reachY, y);
        if (x >= 0 && x < width && y >= 0 && y < height)
            return false;
        // The description is passed as a callable and built only for the first misplaced thing, so
        // a large unit list costs no strings.
        if (first.empty())
            first = what() + " at " + std::to_string(x) + ", " + std::to_string(y);
        return true;
    };
    for (const CLListItem* item = world.units.first; item != nullptr; item = item->next) {
        const uint32_t at = static_cast<const CUnitList*>(item)->position;
        units += off(packedHexX(at), packedHexY(at), [] { return std::string("a unit"); }) ? 1 : 0;
    }
    for (int slot = 0; slot < world.regionSlotCount(); ++slot) {
        const Region* r = world.regionInSlot(slot);
        if (r == nullptr || r->status == kRegionEmpty)
            continue;
        // The simulated block is read because the CVP keys capitalx and capitaly are stored there.
        // The pair 0, 0 stands for no capital, so that hex is not checked.
        const int x = r->simulated.capitalx, y = r->simulated.capitaly;
        if (x == 0 && y == 0)
            continue;   // no capital
        capitals += off(x, y, [&] {
            const char* name = r->displayName();
            return "the capital of " + (name != nullptr && name[0] != '\0' ? std::string(name)
                                                                            : "region " + std::to_string(r->index));
        }) ? 1 : 0;
    }
    // A victory hex off the map refuses nothing: the session's start takes it as none.
    if (first.empty())
        return "";
    std::vector<std::string> parts;
    if (units > 0)
        parts.push_back(std::to_string(units) + (units == 1 ? " unit" : " units"));
    if (capitals > 0)
        parts.push_back(std::to_string(capitals) + (capitals == 1 ? " capital" : " capitals"));
    std::string offMap;
    // With 3 units and 1 capital the second part is also the last, so the text reads "3 units and
    // 1 capital"; the comma would serve a list of three or more.
    for (size_t i = 0; i < parts.size(); ++i)
        offMap += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    const bool one = parts.size() == 1 && (units == 1 || capitals == 1);
    // Columns and rows count from 0, so the size needed is the furthest one plus 1.
    return "the scenario \"" + std::string(scenario != nullptr ? scenario : "") + "\" needs a map of at least " +
           std::to_string(reachX + 1) + " x " + std::to_string(reachY + 1) + " hexes, and its map" +
           (map != nullptr && map[0] != '\0' ? " \"" + std::string(map) + "\"" : std::string()) + " has " +
           std::to_string(width) + " x " + std::to_string(height) + ": " + offMap + (one ? " lies" : " lie") +
           " off the map (the first: " + first + ")";
}

ScenarioTables& scenarioTables()
{
    return gTables;
}

void releaseScenarioTables()
{
    ScenarioTables& t = gTables;
    // The lists hold only handles, so the texts behind them must be freed before the entries are
    // zeroed or the vectors cleared.
    for (ContinentEntry& c : t.continents)
        freeRecordText(c.name);
    for (RegionTextEntry& e : t.regionTexts)
        for (TextHandle& h : e.texts)
            freeRecordText(h);
    for (TextHandle& h : t.techEffectTexts)
        freeRecordText(h);
    releaseLoaderTables(t.strings);
    std::memset(t.continents, 0, sizeof t.continents);
    t.regionTexts.clear();
    t.regionTechs.clear();
    t.regionUnitDesigns.clear();
    t.relations.clear();
    t.includedRegions.clear();
    t.name[0] = '\0';
    t.folder[0] = '\0';
    t.map[0] = '\0';
}

const char* regionText(int regionId, int which)
{
    // The sign is tested before the cast, as a negative number would turn into a huge index. The
    // list grows on first use, so a region without texts may lie beyond its end and gives null.
    if (regionId < 0 || size_t(regionId) >= gTables.regionTexts.size() || which < 0 || which > 2)
        return nullptr;
    return recordText(gTables.regionTexts[regionId].texts[which]);
}

const char* scenarioFolder(uint32_t gameType, uint8_t source)
{
    // A game type other than 0 decides alone and the source is ignored. Each folder ends in a
    // backslash, so callers append the file name directly.
    if (gameType != 0) {
        switch (gameType) {
        case 1: return "CAMPAIGNQV\\";
        case 2:
        case 3: return "MULTIPLAYERQV\\";
        default: return "SCENARIOQV\\";
        }
    }
    switch (source) {
    case 1: return "SCENARIO\\";
    case 2: return "CUSTOM\\";
    default: return "SCENARIOQV\\";
    }
}

namespace {

// Reads the scenario; with onlySection set, only that section's rows are taken.
HRESULT readScenario(World& world, const char* name, uint32_t conditionMask, bool keepSetup, uint32_t gameType,
                     uint8_t source, int onlySection)
{
    gLoadError.clear();
    if (name == nullptr || !plat::isPlainFileName(name, kScenarioNameMax)) {
        writeLog(gAppWindow, "Scenario: name refused (not a plain file name): %s\n", name != nullptr ? name : "");
        return E_FAIL;
    }
    GameSetup& setup = world.setup;
    GameSetupHead kept;
    // The head is copied before resetGameSetup changes it, so that it can be put back at the end
    // when keepSetup is false.
    std::memcpy(&kept, &setup.head, sizeof kept);
    GameOptions defaults{};
    const GameOptions* options = gLoaderTargets.options;
    if (options == nullptr) {
        defaults.setDefaults();
        options = &defaults;
    }
    resetGameSetup(setup, *options, world.networkSession);
    releaseLoaderTables(gTables.strings);
    setup.extraText = newRecordText("");

    // The map name is cleared only for a full load. A set-up read takes no MAP section, so the
    // name of the map already loaded has to stay.
    const char* folder = scenarioFolder(gameType, source);
    if (onlySection == 0)
        gTables.map[0] = '\0';
    TextDbReader reader;
    const HRESULT opened = openTextDb(reader, name, folder, ".Scenario");
    // A file that cannot be opened does not end the function: the defaults, day numbers and names
    // below are still set, and the failure is returned last.
    if (succeeded(opened)) {
        // The scenario's sections fill this world; its type tables when nothing else is bound.
        const LoaderTargets saved = gLoaderTargets;
        // gLoaderTargets is global, so it is pointed at this world for the read alone and then
        // restored. The world's type tables are bound only when none are bound and they have their
        // full number of slots.
        gLoaderTargets.world = &world;
        if (gLoaderTargets.unitTypes == nullptr && world.unitTypes.size() == size_t(kUnitTypeSlots))
            gLoaderTargets.unitTypes = world.unitTypes.data();
        if (gLoaderTargets.terrainTypes == nullptr && world.terrainTypes.size() == size_t(kTerrainTypeSlots))
            gLoaderTargets.terrainTypes = world.terrainTypes.data();
        reader.conditionMask = conditionMask;
        if (onlySection != 0)
            reader.onlySections = {onlySection};
        readDataSections(reader, kSecGmc);
        gLoaderTargets = saved;
    } else {
        writeLog(gAppWindow, "Scenario: cannot read %s%s.Scenario\n", folder, name);
    }

    defaultText(setup.playsetfile, "DEFAULT");
    defaultText(setup.inclfile, "AllLoad");
    setup.head.scenarioSource = source;
    if (gTables.strings.name == 0)
        gTables.strings.name = newRecordText(name);

    setup.startDayNumber = scenarioDayNumber("startymd:", setup.startYear, setup.startMonth, setup.startDay);
    setup.victoryDayNumber =
        scenarioDayNumber("victoryymd:", setup.victoryYear, setup.victoryMonth, setup.victoryDay);

    if (!keepSetup) {
        // This puts back the whole head from before the call, over the file's GMC keys and the
        // scenarioSource set above. Set-up fields outside the head, such as the day numbers, stay
        // as read.
        std::memcpy(&setup.head, &kept, sizeof kept);
        setup.head.version = kProgramVersion;
    } else if (setup.victoryDayNumber != 0) {
        setup.head.gamelength = 255;
    }
    copyTableName(gTables.name, name);
    copyTableName(gTables.folder, folder);
    if (succeeded(opened) && onlySection == 0) {
        // What the scenario places must stand on its map: a unit off it has no hex to stand
        // on, and every search toward it would reckon with a place the map does not have.
        gLoadError = scenarioMapFault(world, name, gTables.map);
        if (!gLoadError.empty()) {
            writeLog(gAppWindow, "Scenario not loaded: %s\n", gLoadError.c_str());
            return E_FAIL;
        }
    }
    return opened;
}

} // namespace

HRESULT loadScenario(World& world, const char* name, uint32_t conditionMask, bool keepSetup,
                     uint32_t gameType, uint8_t source)
{
    // The final 0 means no section filter.
    return readScenario(world, name, conditionMask, keepSetup, gameType, source, 0);
}

HRESULT loadScenarioSetup(World& world, const char* name, uint32_t conditionMask, uint32_t gameType, uint8_t source)
{
    return readScenario(world, name, conditionMask, true, gameType, source, kSecGmc);
}
