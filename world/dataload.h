// Data file loading: the record dispatcher that decides which record every section row
// fills, the data-file and options-file entry points, and the tables the loader keeps.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/record_text.h"
#include "core/schema.h"
#include "platform/types.h"

class World;
struct GameOptions;
struct TerrainType;
struct UnitType;
struct TextDbReader;

#pragma pack(push, 1)

// The scratch record of the MAP and SAV sections: the named file.
struct FileNameScratch {
    TextHandle file;
};

// Two texts of one row: a GUI translation {from, to}, or a file-text pair.
struct TextPair {
    TextHandle first;
    TextHandle second;
};

// The scenario's own texts, owned by the world: the scenario name and its text tables.
struct ScenarioStrings {
    TextHandle name;
    TextHandle tablesA[2][256];
    TextHandle tablesB[4][256];
    TextHandle small[4][3];
    TextHandle extra;
    uint32_t reserved;
};

#pragma pack(pop)

static_assert(sizeof(ScenarioStrings) == 6204);

// The records the dispatcher fills; the world binds its tables here when it allocates them.
struct LoaderTargets {
    UnitType* unitTypes = nullptr;        // kUnitTypeSlots records, slot n = type n
    TerrainType* terrainTypes = nullptr;  // kTerrainTypeSlots records
    int32_t* terrainCount = nullptr;      // TERRAIN rows read
    GameOptions* options = nullptr;       // the OPTIONS section's record
    World* world = nullptr;               // for the MAP and SAV sections
};
extern LoaderTargets gLoaderTargets;

// The handlers of the sections the model owns (registered with their descriptors by
// registerWorldSections).
SectionHandlers worldSectionHandlers();
void registerWorldSections();

// For the section owners' handlers: a region number (0..12899), and the existing region of
// a region number in the world being loaded (none for an unknown or invalid number).
bool validRegionId(int32_t id);
struct Region;
Region* existingRegion(int32_t id);

// Reads INI\<folder><name><extension>, or Localize\<language>\<folder><name><extension>
// when localised (extension default ".CSV", folder default none), starting inside the
// given section (0 = wait for a header). With ownSections the file may hold only those
// sections and no includes (TextDbReader::ownSections). E_FAIL when it cannot be opened or
// the name is not a plain file name.
HRESULT openDataFile(const char* extension, const char* name, bool localised = false,
                     const char* folder = nullptr, int startSection = 0, std::vector<int> ownSections = {});
// Reads only the given sections of the rule include file INI\<name>.INI and of the files it
// includes; the rows of every other section are read past. E_FAIL as openDataFile.
HRESULT readIncludeFileSections(const char* name, std::vector<int> sections);

// Reads the sections of an open reader to its end through the record dispatcher, starting
// inside the given section (0 = wait for a header); includes are read the same way.
void readDataSections(TextDbReader& reader, int startSection);

// Writes the options as section OPTIONS to <folder><name>.INI (a game path or an absolute
// folder); the old file is replaced only when the new one is whole. E_FAIL when the name is
// not plain or the file cannot be written.
HRESULT writeOptionsIni(const GameOptions& options, const char* name, const char* folder);
// Reads section OPTIONS of <folder><name>.INI (a game path or an absolute folder) over the
// record's present values: options the file does not name keep theirs. The file holds only
// that section: any other is read past, an include refused. The record changes only when
// the file was read; E_FAIL when the name is not plain or the file cannot be opened.
HRESULT readOptionsIni(GameOptions& options, const char* name, const char* folder);

// The options the person plays with: the defaults, then the game folder's INI\<name>.INI
// (the game's own defaults, never written), then the person's copy <name>.INI in the
// personal config folder (section OPTIONS only, no includes). The record counts as read
// whole unless the person's copy exists and cannot be read (E_FAIL then; the record holds
// the game's defaults).
HRESULT readOptionsFiles(GameOptions& options, const char* name);
// Writes the person's copy, only from a record read whole by readOptionsFiles and not reset
// since; E_FAIL (with a log line) otherwise or when the file cannot be written.
HRESULT writeOptionsFiles(const GameOptions& options, const char* name);
// Where the person's copy of an options file is.
std::string personalOptionsFile(const char* name);

// Frees every text of the block and zeroes it, and the file-text pairs with their texts.
void releaseLoaderTables(ScenarioStrings& block);
// Frees the raw-production blocks the unit types' handles name.
void releaseRawProduction();

// GUI translation: a text without a backquote that equals the "from" text of a loaded
// pair is replaced by a copy of its "to" text. Returns max(length of the new text,
// minimum length) when replaced, else the minimum length.
uint32_t translateText(TextHandle& text, uint32_t minimumLength);
bool guiTranslationsLoaded();
void releaseGuiTranslations();

// The raw-production block of a rawProduction handle, or null.
const struct RawProduction* rawProductionBlock(uint32_t handle);
// The raw-production block of a unit type: none for a type without the bit that allows one
// (kUnitTypeMayHaveRawProduction), which the readers of the rules and of saved games give none.
const struct RawProduction* unitTypeRawProduction(const struct UnitType& type);
// Keeps a copy of a raw-production block (a loaded game's); returns its handle.
uint32_t addRawProductionBlock(const struct RawProduction& block);

// Pairs read from FILETEXT sections.
uint32_t fileTextCount();
const TextPair* fileTextAt(uint32_t i);

// Units a scenario's unit rows may create in one world; rows beyond are refused.
constexpr size_t kMaxScenarioUnits = 100000;

// Owner code of an OOB or OOF section header: the region index and the second byte.
struct ForceOwner {
    uint8_t regionIndex;
    uint8_t secondByte;
};
ForceOwner forceOwnerFromCode(int32_t headerValue);
// The unit type an OOB row creates: under a header above 0 types 21000..21999 become
// 1000 lower (older files numbered them so).
int32_t forceRowUnitType(int section, int32_t headerValue, int32_t type);
