// Scenario loading: the scenario folders, loadScenario, and the tables a scenario fills
// beside the world's records (continents, region texts, region technology and design
// lists, initial relations, included regions, technology effect texts).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "world/dataload.h"
#include "core/record_text.h"
#include "platform/types.h"

class World;

#pragma pack(push, 1)
// A continent (section CONTINENTS, numbers 1..15).
struct ContinentEntry {
    TextHandle name;
    int16_t labelX;              // hex where the name is shown
    int16_t labelY;
};
// The three texts of a region number (section REGIONTEXT): display name first.
struct RegionTextEntry {
    TextHandle texts[3];
};
// A region number and an item of it: a technology (REGIONTECHS) or a unit type
// (REGIONUNITDESIGNS) the region starts with.
struct RegionItemPair {
    uint16_t regionId;
    uint16_t item;
};
// An initial relation (section CVPREL): the owner's treaty and attitude deltas toward
// another region.
struct CvpRelRecord {
    int32_t ownerId;
    int32_t otherId;             // 1..12899
    int32_t treatyKind;          // -1 at war, 0 none, else a treaty kind
    float trust;
    float regard;
    float grievance;
};
#pragma pack(pop)
static_assert(sizeof(ContinentEntry) == 8);
static_assert(sizeof(RegionTextEntry) == 12);
static_assert(sizeof(RegionItemPair) == 4);
static_assert(sizeof(CvpRelRecord) == 24);

constexpr int kContinentCount = 16;
constexpr int kTechEffectTexts = 256;
// Rows a scenario may add to each growable list; rows beyond are refused.
constexpr size_t kMaxScenarioListRows = 65536;
constexpr size_t kScenarioNameMax = 254;

struct ScenarioTables {
    ContinentEntry continents[kContinentCount]{};
    std::vector<RegionTextEntry> regionTexts;    // by region number, made on first use
    std::vector<RegionItemPair> regionTechs;
    std::vector<RegionItemPair> regionUnitDesigns;
    std::vector<CvpRelRecord> relations;
    std::vector<uint8_t> includedRegions;        // by region number, made on first use
    TextHandle techEffectTexts[kTechEffectTexts]{};
    ScenarioStrings strings{};
    char name[kScenarioNameMax + 1]{};           // the loaded scenario's file name
    char folder[kScenarioNameMax + 1]{};         // and its folder
    char map[kScenarioNameMax + 1]{};            // the map its MAP section loaded ("" for none)
};
// Copies a name into one of the tables' names, cut to its room.
void copyTableName(char (&to)[kScenarioNameMax + 1], const char* from);

// The tables of the loaded scenario.
ScenarioTables& scenarioTables();
// Frees every text and list of the tables and empties them.
void releaseScenarioTables();
// The text `which` (0..2) of a region number, or null.
const char* regionText(int regionId, int which);

// The scenario folder: by game type when it is not 0 (1 campaign, 2 and 3 network), else by
// scenario source (0 edition, 1 standard, 2 custom scenarios).
const char* scenarioFolder(uint32_t gameType, uint8_t source);

// Loads <folder><name>.Scenario into the world and its game set-up, starting in the GMC
// keys. The set-up's 168-byte head is kept unless keepSetup is set. E_FAIL when the name is
// not a plain file name, the file cannot be read, or what it places (its units, its regions'
// capitals) lies off the map it loaded (scenarioLoadError says why); a victory hex off the map
// is no reason: the game starts without one.
HRESULT loadScenario(World& world, const char* name, uint32_t conditionMask, bool keepSetup,
                     uint32_t gameType, uint8_t source);
// Why the world's scenario does not fit the map it stands on: its units or its regions'
// capitals off the map (named, with the scenario, the map and both their sizes), or "" when
// everything lies on it or there is no map.
std::string scenarioMapFault(const World& world, const char* scenario, const char* map);
// Why the last scenario load was refused, for a person ("" when it was not, or a log line
// says why).
const std::string& scenarioLoadError();
// Why the scenario `name` of the folder (scenarioFolder) could not be started, for a person,
// in the words every program uses: there is no scenario of that name (naming those there),
// or the last load's reason, or where to read why.
std::string scenarioStartFault(const std::string& name, uint32_t gameType, uint8_t source);
// Reads only the scenario's game set-up (its GMC keys, wherever they stand) as loadScenario
// with keepSetup does, and nothing of its map, regions or forces.
HRESULT loadScenarioSetup(World& world, const char* name, uint32_t conditionMask, uint32_t gameType,
                          uint8_t source);
