// The record dispatcher of every section, the data-file and options-file entry points,
// the GUI translation table and the other tables the loader keeps.
#include "world/dataload.h"

#include <filesystem>
#include <system_error>

#include "world/user_files.h"
#include "core/calendar.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/app_window.h"
#include "world/localized_texts.h"
#include "core/log.h"
#include "world/game_setup.h"
#include "world/map_file.h"
#include "world/scenario.h"
#include "world/unit_record.h"
#include "world/world.h"
#include "world/saved_game.h"
#include "core/textdb.h"
#include "world/unit_types.h"
#include "world/people.h"
#include "world/region.h"
#include "world/technology.h"
#include "world/world_market.h"
#include "platform/files.h"
#include "world/game_options.h"

// Where parsed rows are stored. beginWorldRow and endWorldRow reach the world, the options record
// and the unit-type and terrain tables through these pointers, so they must be set before a parse
// starts. Sections whose target is null have their rows refused. The options readers swap the
// options pointer for the length of one parse and then put the old value back.
LoaderTargets gLoaderTargets;

namespace {

// Option bits the loader clears after reading an options file (flag word 3).
constexpr uint32_t kOptionBitsClearedOnLoad = 0x8 | 0x10 | 0x20 | 0x8000000;

FileNameScratch gFileScratch{};
// Each pair owns two text handles, which releaseGuiTranslations frees. translateText searches the
// list from the front, so for a repeated source text the earlier usable row wins.
std::vector<TextPair> gGuiTranslations;
// Set when a pair is stored, so a GUI translation section without rows leaves it false.
bool gGuiTranslationsLoaded = false;
std::vector<TextPair> gFileTexts;
TextPair gPairScratch{};
// Blocks are held by pointer so that a RawProduction address given out by rawProductionBlock stays
// valid while the vector grows. Handle 0 is left free to mean no block.
std::vector<std::unique_ptr<RawProduction>> gRawProduction;   // handle = index + 1
RawProduction gRawScratch{};
// The unit type whose raw-production row is being parsed. The fields go to gRawScratch, so
// endWorldRow needs this number to know which type receives the finished block.
int32_t gRawType = 0;

// The row being read, for sections whose record is finished in phase 2.
int32_t gRowIndex = 0;
// The region whose group list the current GROUPING or REGIONINCL row will fill. It may be null for
// REGIONINCL, and endWorldRow sets it back to null so that no row inherits the region of the one
// before.
Region* gRowRegion = nullptr;
int32_t gGroupRow[32]{};                    // GROUPING and REGIONINCL
RegionTextEntry gRegionTextRow{};
RegionItemPair gItemPair{};
CvpRelRecord gRelationRow{};

// Both the exclusive upper limit of a technology number and the size the world's table is grown
// to, so an accepted number always has a slot.
constexpr int32_t kTechnologySlots = 1024;

// Frees the texts still held by the scratch row. Texts handed over to a region's entry must have
// their scratch handle zeroed first, or this would free them under their new owner.
void clearRegionTextRow()
{
    for (TextHandle& h : gRegionTextRow.texts)
        freeRecordText(h);
}

// Fills the empty entries of a region's group list, in order, with the row's region
// numbers up to the first 0.
void fillGroupList(Region& region, const int32_t (&row)[32], int32_t rowNumber)
{
    // This index runs on across the member slots, so each number of the row is used at most once.
    // With members 5, 0, 0 and a row of 7, -3, 9, 0, where 7 and 9 are valid ids, the 5 stays, 7
    // takes the second slot, -3 is logged and skipped, and 9 takes the third.
    int next = 0;
    for (uint16_t& entry : region.groupMembers) {
        if (entry != 0)
            continue;
        while (next < 32 && row[next] != 0 && !validRegionId(row[next])) {
            writeLog(gAppWindow, "DataLoad: group row %d: region number %d skipped\n", rowNumber, row[next]);
            ++next;
        }
        // The row is used up, either at its 32nd number or at the first 0; the remaining member
        // slots stay 0. Numbers already in the list are not looked for, so a repeated region
        // number is stored again.
        if (next >= 32 || row[next] == 0)
            return;
        entry = uint16_t(row[next++]);
    }
}

// Must run before a unit type is zeroed, since the handles in the record are what these texts are
// freed by.
void freeUnitTypeTexts(UnitType& t)
{
    freeRecordText(t.name);
    freeRecordText(t.allowedRegions);
}

// Chooses the record the row's fields are written to. Where a section carries its own number in
// the row, readInt takes it here as the first field, so the fields that follow line up with the
// record; other sections use the row count or the section header's value. A record is handed over
// with useRecord, and a row that cannot be placed goes to refuseRow with the offending value.
// Sections that need work after their fields are read get it in endWorldRow.
HRESULT beginWorldRow(SectionContext& ctx)
{
    TextDbReader& r = *ctx.reader;
    const LoaderTargets& to = gLoaderTargets;
    switch (ctx.section) {
    case kSecUnits: {
        const int32_t n = readInt(r);
        if (!isUnitTypeNumber(n))
            return refuseRow(ctx, "unit type number", n);
        if (to.unitTypes == nullptr)
            return refuseRow(ctx, "no unit-type table for type", n);
        UnitType& t = to.unitTypes[n];
        // A UNITS row defines the type from nothing: the old texts are freed and then the whole
        // record is zeroed, including its raw-production handle and flags. Fields the row does not
        // give are therefore 0 and not left from an earlier definition.
        freeUnitTypeTexts(t);
        std::memset(&t, 0, sizeof t);
        return useRecord(ctx, &t);
    }
    // The text row adds to the record as it stands. Zeroing it here would wipe what the type's
    // UNITS row has set.
    case kSecUnitsText: {
        const int32_t n = readInt(r);
        if (!isUnitTypeNumber(n))
            return refuseRow(ctx, "unit type number", n);
        if (to.unitTypes == nullptr)
            return refuseRow(ctx, "no unit-type table for type", n);
        return useRecord(ctx, &to.unitTypes[n]);
    }
    case kSecRawProd: {
        const int32_t n = readInt(r);
        if (!isUnitTypeNumber(n) || to.unitTypes == nullptr)
            return refuseRow(ctx, "unit type number", n);
        // The flag comes from the unit type's own record, so the type's UNITS row has to be read
        // before its raw-production row, or the row is refused.
        if ((to.unitTypes[n].flags2 & kUnitTypeMayHaveRawProduction) == 0)
            return refuseRow(ctx, "no raw production allowed for type", n);
        gRawType = n;
        std::memset(&gRawScratch, 0, sizeof gRawScratch);
        return useRecord(ctx, &gRawScratch);
    }
    case kSecTerrain:
    case kSecTerrainText: {
        if (ctx.row >= kTerrainTypeSlots)
            return refuseRow(ctx, "terrain number", ctx.row);
        if (to.terrainTypes == nullptr)
            return refuseRow(ctx, "no terrain table for terrain", ctx.row);
        // Terrain rows are numbered by their position, so the count is the last row plus one: row
        // 11 makes it 12. Text rows share the table but leave the count alone.
        if (ctx.section == kSecTerrain && to.terrainCount != nullptr)
            *to.terrainCount = ctx.row + 1;
        return useRecord(ctx, &to.terrainTypes[ctx.row]);
    }
    case kSecLocalize:
        return useRecord(ctx, &gLocalizedTexts);
    case kSecGmc:
        if (to.world == nullptr)
            return refuseRow(ctx, "no world for the game set-up", 0);
        return useRecord(ctx, &to.world->setup);
    case kSecOptions:
        if (to.options == nullptr)
            return refuseRow(ctx, "no options record", 0);
        return useRecord(ctx, to.options);
    case kSecMap:
    case kSecSav:
        freeRecordText(gFileScratch.file);
        return useRecord(ctx, &gFileScratch);
    case kSecGuiTrans:
    case kSecFileText:
        std::memset(&gPairScratch, 0, sizeof gPairScratch);
        return useRecord(ctx, &gPairScratch);
    case kSecCvp: {
        if (to.world == nullptr)
            return refuseRow(ctx, "no world for region", ctx.headerValue);
        if (!validRegionId(ctx.headerValue))
            return refuseRow(ctx, "region number", ctx.headerValue);
        // Unlike existingRegion, this may take a free slot for a region not seen before, which is
        // why the sections that only add to a region depend on its CVP section having been read
        // first. The id is written at once so that later lookups by number can find it.
        Region* region = to.world->obtainRegion(ctx.headerValue);
        if (region == nullptr)
            return refuseRow(ctx, "every region slot is used; region", ctx.headerValue);
        region->id = uint16_t(ctx.headerValue);
        return useRecord(ctx, region);
    }
    case kSecGrouping:
        gRowRegion = existingRegion(ctx.headerValue);
        if (gRowRegion == nullptr)
            return refuseRow(ctx, "no region with number", ctx.headerValue);
        std::memset(gGroupRow, 0, sizeof gGroupRow);
        return useRecord(ctx, &gGroupRow);
    case kSecRegionIncl: {
        const int32_t n = readInt(r);
        if (n < 1 || n >= kRegionIds)
            return refuseRow(ctx, "region number", n);
        std::vector<uint8_t>& included = scenarioTables().includedRegions;
        // The table is created by the first REGIONINCL row. An empty table thus means that no such
        // row was read, which differs from a table holding only zeros.
        if (included.empty())
            included.assign(kRegionIds, 0);
        included[n] = 1;
        // The region may not exist. Its number is still marked as included and the row is still
        // parsed, but endWorldRow then has no list to fill. GROUPING, in contrast, refuses such a
        // row.
        gRowRegion = existingRegion(n);
        std::memset(gGroupRow, 0, sizeof gGroupRow);
        return useRecord(ctx, &gGroupRow);
    }
    case kSecContinents: {
        const int32_t n = readInt(r);
        if (n < 1 || n >= kContinentCount)
            return refuseRow(ctx, "continent number", n);
        return useRecord(ctx, &scenarioTables().continents[n]);
    }
    case kSecWmData:
        if (to.world == nullptr || to.world->worldMarket() == nullptr)
            return refuseRow(ctx, "no world market", 0);
        return useRecord(ctx, reinterpret_cast<WorldMarket*>(to.world->worldMarket()));
    case kSecWmProdData: {
        if (to.world == nullptr || to.world->worldMarket() == nullptr)
            return refuseRow(ctx, "no world market for product", ctx.headerValue);
        // The limit is taken from the array's own length, so it follows the record if the number
        // of products changes. The product number comes from the section header, not from the row.
        if (ctx.headerValue < 0 || ctx.headerValue >= int32_t(std::size(WorldMarket{}.products)))
            return refuseRow(ctx, "product number", ctx.headerValue);
        WorldMarket* market = reinterpret_cast<WorldMarket*>(to.world->worldMarket());
        return useRecord(ctx, &market->products[ctx.headerValue]);
    }
    case kSecPeople: {
        if (ctx.row >= kPersonRecords)
            return refuseRow(ctx, "person number", ctx.row);
        uint8_t* record = to.world != nullptr ? to.world->person(ctx.row) : nullptr;
        if (record == nullptr)
            return refuseRow(ctx, "no person table for person", ctx.row);
        PersonRecord* person = reinterpret_cast<PersonRecord*>(record);
        // A person's number is its row position, and it is set before the fields are parsed.
        person->number = uint32_t(ctx.row);
        return useRecord(ctx, person);
    }
    case kSecTtr:
    case kSecTtrText: {
        const int32_t n = readInt(r);
        if (n < 0 || n >= kTechnologySlots)
            return refuseRow(ctx, "technology number", n);
        if (to.world == nullptr)
            return refuseRow(ctx, "no technology table for technology", n);
        std::vector<Technology>& table = to.world->technologies;
        // The table is brought to full size before a pointer into it is handed out. Growing it row
        // by row could move the records while one of them is being filled.
        if (table.size() < size_t(kTechnologySlots))
            table.resize(kTechnologySlots, Technology{});
        return useRecord(ctx, &table[n]);
    }
    case kSecRegionText: {
        const int32_t n = readInt(r);
        if (!validRegionId(n))
            return refuseRow(ctx, "region number", n);
        gRowIndex = n;
        // The row is parsed into a scratch entry, not into the region's own, so that endWorldRow
        // can tell which texts were really given and leave the others as they were.
        clearRegionTextRow();
        return useRecord(ctx, &gRegionTextRow);
    }
    case kSecRegionTechs:
    case kSecRegionUnitDesigns: {
        if (!validRegionId(ctx.headerValue))
            return refuseRow(ctx, "region number", ctx.headerValue);
        const ScenarioTables& t = scenarioTables();
        const size_t rows = ctx.section == kSecRegionTechs ? t.regionTechs.size() : t.regionUnitDesigns.size();
        // Checked before the row is parsed, because endWorldRow appends without a check of its
        // own. The limit applies to each of the two lists separately.
        if (rows >= kMaxScenarioListRows)
            return refuseRow(ctx, "too many rows; row", ctx.row);
        // The region comes from the section header and the item starts at 0 until the row's field
        // is read.
        gItemPair = RegionItemPair{uint16_t(ctx.headerValue), 0};
        return useRecord(ctx, &gItemPair);
    }
    case kSecRegionProducts:
    case kSecRegionSocials:
    case kSecRegionReligions: {
        Region* region = existingRegion(ctx.headerValue);
        if (region == nullptr)
            return refuseRow(ctx, "no region with number", ctx.headerValue);
        // The region is checked before the number is read. Each of the three sections then has its
        // own range: products below kProductCount, socials 0 to 7, religions 0 to 11.
        const int32_t n = readInt(r);
        if (ctx.section == kSecRegionProducts) {
            if (n < 0 || n >= kProductCount)
                return refuseRow(ctx, "product number", n);
            return useRecord(ctx, &region->products[n]);
        }
        if (ctx.section == kSecRegionSocials) {
            if (n < 0 || n >= 8)
                return refuseRow(ctx, "social number", n);
            // The rows give each social service's starting quality.
            return useRecord(ctx, &region->work.socialQuality[n]);
        }
        if (n < 0 || n >= 12)
            return refuseRow(ctx, "religion number", n);
        return useRecord(ctx, &region->religions[n]);
    }
    case kSecRegionScen: {
        const int32_t n = readInt(r);
        Region* region = existingRegion(n);
        if (region == nullptr)
            return refuseRow(ctx, "no region with number", n);
        return useRecord(ctx, region);
    }
    case kSecTechEffectsText: {
        const int32_t n = readInt(r);
        if (n < 0 || n >= kTechEffectTexts)
            return refuseRow(ctx, "effect number", n);
        return useRecord(ctx, &scenarioTables().techEffectTexts[n]);
    }
    case kSecCvpRel: {
        if (existingRegion(ctx.headerValue) == nullptr)
            return refuseRow(ctx, "no region with number", ctx.headerValue);
        if (scenarioTables().relations.size() >= kMaxScenarioListRows)
            return refuseRow(ctx, "too many rows; row", ctx.row);
        // Reset for each row, so a field missing from this row cannot keep the value of the
        // relation before it. The other region's number is known only after parsing and is checked
        // in endWorldRow.
        gRelationRow = CvpRelRecord{};
        gRelationRow.ownerId = ctx.headerValue;
        return useRecord(ctx, &gRelationRow);
    }
    default:
        // Sections whose records are not kept by this program yet are read past.
        return E_FAIL;
    }
}

// A file name from a data file must be a plain name: it is resolved inside the game folder.
bool plainNameOrLog(const char* kind, const char* name)
{
    if (plat::isPlainFileName(name))
        return true;
    writeLog(gAppWindow, "DataLoad: %s name refused (not a plain file name): %s\n", kind, name);
    return false;
}

// Finishes a row once its fields are in the record: it derives values, moves scratch records into
// their tables and takes over ownership of texts. It relies on the scratch variables set by
// beginWorldRow for the same row, so the two must run in pairs, with no other row between them.
void endWorldRow(SectionContext& ctx)
{
    switch (ctx.section) {
    case kSecTerrain:
        finishTerrainTypeRecord(*reinterpret_cast<TerrainType*>(ctx.record));
        break;
    case kSecUnits:
        finishUnitTypeRow(*reinterpret_cast<UnitType*>(ctx.record));
        break;
    case kSecRawProd: {
        UnitType& t = gLoaderTargets.unitTypes[gRawType];
        // The block is copied to the heap and its handle is the list size after the append: the
        // third block sits at index 2 and gets handle 3.
        gRawProduction.push_back(std::make_unique<RawProduction>(gRawScratch));
        t.rawProduction = uint32_t(gRawProduction.size());
        break;
    }
    case kSecOptions:
        gLoaderTargets.options->flags3 &= ~kOptionBitsClearedOnLoad;
        break;
    case kSecMap:
    case kSecSav: {
        // The name is usable only until the scratch text is freed below, so everything that needs
        // it, logging included, has to come before that.
        const char* name = recordText(gFileScratch.file);
        if (name != nullptr && name[0] != '\0' && plainNameOrLog(ctx.section == kSecMap ? "map" : "saved game", name)) {
            if (gLoaderTargets.world == nullptr)
                writeLog(gAppWindow, "DataLoad: no world to load %s into\n", name);
            else if (ctx.section == kSecMap && succeeded(loadMap(*gLoaderTargets.world, name, nullptr)))
                copyTableName(scenarioTables().map, name);
            else
                loadSavedGame(*gLoaderTargets.world, name, "CacheQV\\", 0);
        }
        freeRecordText(gFileScratch.file);
        break;
    }
    case kSecCvp: {
        Region& region = *reinterpret_cast<Region*>(ctx.record);
        // Only an empty slot becomes computer-led. A region that already has another status keeps
        // it when its section is read again.
        if (region.status == kRegionEmpty)
            region.status = kRegionComputer;
        break;
    }
    case kSecGrouping:
    case kSecRegionIncl:
        if (gRowRegion != nullptr)
            fillGroupList(*gRowRegion, gGroupRow, ctx.row);
        gRowRegion = nullptr;
        break;
    case kSecRegionText: {
        std::vector<RegionTextEntry>& texts = scenarioTables().regionTexts;
        // One entry for each region id, made when the first text row ends, so gRowIndex can index
        // it directly after the range check in beginWorldRow.
        if (texts.empty())
            texts.assign(kRegionIds, RegionTextEntry{});
        RegionTextEntry& entry = texts[gRowIndex];
        for (int i = 0; i < 3; ++i) {
            const char* t = recordText(gRegionTextRow.texts[i]);
            if (t == nullptr || t[0] == '\0')
                continue;
            // The old text is freed, the handle moves over, and the scratch handle is zeroed so
            // that clearRegionTextRow cannot free the text now in the table. A row giving only the
            // second text replaces that one and leaves the first and third.
            freeRecordText(entry.texts[i]);
            entry.texts[i] = gRegionTextRow.texts[i];
            gRegionTextRow.texts[i] = 0;
        }
        clearRegionTextRow();
        break;
    }
    case kSecRegionTechs:
        scenarioTables().regionTechs.push_back(gItemPair);
        break;
    case kSecRegionUnitDesigns:
        scenarioTables().regionUnitDesigns.push_back(gItemPair);
        break;
    case kSecCvpRel:
        // Region 0 is refused here as well, although validRegionId accepts it.
        if (gRelationRow.otherId < 1 || gRelationRow.otherId >= kRegionIds)
            writeLog(gAppWindow, "DataLoad: CVPREL row %d refused: other region %d\n", ctx.row,
                     gRelationRow.otherId);
        else
            scenarioTables().relations.push_back(gRelationRow);
        break;
    case kSecGuiTrans:
        gGuiTranslations.push_back(gPairScratch);
        gGuiTranslationsLoaded = true;
        // The list now owns both texts. Clearing the scratch pair keeps one owner for each handle.
        gPairScratch = {};
        break;
    case kSecFileText:
        gFileTexts.push_back(gPairScratch);
        gPairScratch = {};
        break;
    default:
        break;
    }
}

// The calendar's month names follow the localized lists; entries the section left empty
// keep the names the calendar has.
void applyLocalizedMonthNames()
{
    const char* full[12];
    const char* brief[12];
    for (int m = 0; m < 12; ++m) {
        const char* f = recordText(gLocalizedTexts.monthsinyearl[m]);
        const char* b = recordText(gLocalizedTexts.monthsinyearsh[m]);
        full[m] = f && *f ? f : nullptr;
        brief[m] = b && *b ? b : nullptr;
    }
    setMonthNames(full, brief);
}

// The month names can be applied only after the whole LOCALIZE section is in, since they are
// passed to the calendar as two complete sets of twelve.
void endWorldSection(SectionContext& ctx)
{
    if (ctx.section == kSecLocalize)
        applyLocalizedMonthNames();
}

// An included file gets a context of its own, so its section and row position do not disturb those
// of the file that includes it.
void readIncludedSections(TextDbReader& included)
{
    SectionContext ctx;
    ctx.reader = &included;
    parseSections(ctx);
}

} // namespace

// Accepts 0, which the group lists use as their end mark. Callers for which 0 is not a region must
// exclude it themselves.
bool validRegionId(int32_t id)
{
    return id >= 0 && id < kRegionIds;
}

// Finds a region without ever creating one. Null stands for a missing world, a number out of range
// or a region not found, so callers need a single test.
Region* existingRegion(int32_t id)
{
    World* world = gLoaderTargets.world;
    if (world == nullptr || !validRegionId(id))
        return nullptr;
    return world->findRegionById(id);
}

SectionHandlers worldSectionHandlers()
{
    return SectionHandlers{&beginWorldRow, &endWorldRow, &endWorldSection, nullptr};
}

void readDataSections(TextDbReader& reader, int startSection)
{
    // Installed before parsing begins, so that include files met on the way are read through this
    // same dispatcher.
    setIncludeSectionReader(&readIncludedSections);
    SectionContext ctx;
    ctx.reader = &reader;
    // A start section outside the table falls back to 0, so -1 and kSectionCount both start as 0
    // does.
    ctx.section = startSection > 0 && startSection < kSectionCount ? startSection : 0;
    parseSections(ctx);
}

namespace {

// Opens a data file of the game folder and reads it through the record dispatcher: the
// sections it may hold (ownSections) and the sections it reads, its includes' among them
// (onlySections), each all when empty.
HRESULT readDataFile(const char* extension, const char* name, bool localised, const char* folder, int startSection,
                     std::vector<int> ownSections, std::vector<int> onlySections)
{
    if (name == nullptr || !plat::isPlainFileName(name)) {
        writeLog(gAppWindow, "DataLoad: data file name refused: %s\n", name != nullptr ? name : "");
        return E_FAIL;
    }
    const std::string sub = folder != nullptr ? folder : "";
    // Localised files are looked up under the current text language, the others under INI. The
    // optional subfolder is appended as it is, so it must bring its own trailing separator.
    const std::string path = localised ? "Localize\\" + textDbLanguage() + "\\" + sub : "INI\\" + sub;
    TextDbReader reader;
    if (failed(openTextDb(reader, name, path.c_str(), extension != nullptr ? extension : ".CSV")))
        return E_FAIL;
    // The reader must be fully set up before readDataSections, which parses at once. S_OK means
    // that the file was opened and read through; refused rows do not change the result.
    reader.conditionMask = 0;
    reader.ownSections = std::move(ownSections);
    reader.onlySections = std::move(onlySections);
    readDataSections(reader, startSection);
    return S_OK;
}

} // namespace

HRESULT openDataFile(const char* extension, const char* name, bool localised, const char* folder,
                     int startSection, std::vector<int> ownSections)
{
    return readDataFile(extension, name, localised, folder, startSection, std::move(ownSections), {});
}

// Restricts by the sections that are read, which covers nested includes too, whereas openDataFile
// restricts by the sections the file itself may hold.
HRESULT readIncludeFileSections(const char* name, std::vector<int> sections)
{
    return readDataFile(".INI", name, false, nullptr, 0, {}, std::move(sections));
}

HRESULT writeOptionsIni(const GameOptions& options, const char* name, const char* folder)
{
    if (name == nullptr || !plat::isPlainFileName(name)) {
        writeLog(gAppWindow, "DataLoad: options file name refused: %s\n", name != nullptr ? name : "");
        return E_FAIL;
    }
    // The person's own choices (not a bit a tutorial's lesson holds on for the while); the
    // writer reads the record through a non-const base.
    GameOptions copy = personsOwnOptions(options);
    std::string text;
    SectionContext ctx;
    // The whole text is built in memory first. If a section cannot be written, the function
    // returns before the file on disk is touched.
    ctx.out = &text;
    ctx.section = kSecOptions;
    ctx.headerValue = 0;
    ctx.record = reinterpret_cast<uint8_t*>(&copy);
    ctx.recordSize = sizeof copy;
    if (failed(writeSection(ctx)))
        return E_FAIL;
    writeFileEnd(text);
    return writeTextDbFile(text, name, folder, ".INI");
}

HRESULT readOptionsIni(GameOptions& options, const char* name, const char* folder)
{
    if (name == nullptr || !plat::isPlainFileName(name)) {
        writeLog(gAppWindow, "DataLoad: options file name refused: %s\n", name != nullptr ? name : "");
        return E_FAIL;
    }
    TextDbReader reader;
    if (failed(openTextDb(reader, name, folder, ".INI")))
        return E_FAIL;
    reader.conditionMask = 0;
    reader.ownSections = {kSecOptions};   // a player set carries options and nothing else
    // The parse works on a copy of the current options, so a setting the file does not mention
    // keeps its present value. The caller's record changes only once, after the loader's pointer
    // has been put back.
    GameOptions read = options;
    GameOptions* const before = gLoaderTargets.options;
    gLoaderTargets.options = &read;
    readDataSections(reader, kSecOptions);
    gLoaderTargets.options = before;
    options = read;
    return S_OK;
}

std::string personalOptionsFile(const char* name)
{
    // A null name is treated as empty here and gives a path ending in just the extension.
    return (personalConfigFolder() / (std::string(name != nullptr ? name : "") + ".INI")).string();
}

HRESULT readOptionsFiles(GameOptions& options, const char* name)
{
    // The layers go from weakest to strongest: defaults, the game folder's file, then the person's
    // copy, each overwriting only what it mentions. The result of reading the game folder's file
    // is not checked, so a missing one leaves the defaults.
    options.setDefaults();
    if (name == nullptr || !plat::isPlainFileName(name))
        return E_FAIL;
    // The loader fills the record it is pointed at; it points back where it did.
    GameOptions* const before = gLoaderTargets.options;
    gLoaderTargets.options = &options;
    openDataFile(".INI", name, false, nullptr, kSecOptions);
    const std::string personal = personalOptionsFile(name);
    std::error_code ec;
    bool whole = true;
    // An empty copy holds no options, as a missing one.
    if (std::filesystem::exists(personal, ec) && std::filesystem::file_size(personal, ec) > 0 && !ec) {
        TextDbReader reader;
        // Joining an empty path gives the folder string its trailing separator, the same form in
        // which readDataFile passes its folders.
        const std::string folder = (personalConfigFolder() / "").string();
        if (succeeded(openTextDb(reader, name, folder.c_str(), ".INI"))) {
            reader.conditionMask = 0;
            reader.ownSections = {kSecOptions};   // the person's copy carries options only
            readDataSections(reader, kSecOptions);
        } else {
            writeLog(gAppWindow, "Options: %s cannot be read; it will not be written over\n", personal.c_str());
            // An unreadable personal copy makes the call fail without marking the options as read
            // whole. writeOptionsFiles checks that mark, so the file is not replaced by options
            // that lack its contents. The record still holds the defaults and the game folder's
            // values.
            whole = false;
        }
    }
    gLoaderTargets.options = before;
    if (!whole)
        return E_FAIL;
    markOptionsReadWhole(&options);
    return S_OK;
}

HRESULT writeOptionsFiles(const GameOptions& options, const char* name)
{
    // Writing requires an earlier readOptionsFiles that succeeded. Only the person's copy is
    // written; the game folder's file stays as it is.
    if (!optionsReadWhole(options)) {
        writeLog(gAppWindow, "Options not written: they were not read whole\n");
        return E_FAIL;
    }
    const std::string folder = (personalConfigFolder() / "").string();
    std::error_code ec;
    // The error code is not examined: if the folder could not be made, the write below fails and
    // is logged.
    std::filesystem::create_directories(folder, ec);
    if (failed(writeOptionsIni(options, name, folder.c_str()))) {
        writeLog(gAppWindow, "Options not written: %s cannot be written\n", personalOptionsFile(name).c_str());
        return E_FAIL;
    }
    return S_OK;
}

void releaseLoaderTables(ScenarioStrings& block)
{
    // The block is walked as a plain array of handles up to its reserved part. Every field placed
    // before that must therefore be a TextHandle, or this loop would free a value that is not a
    // handle.
    TextHandle* h = reinterpret_cast<TextHandle*>(&block);
    for (size_t i = 0; i < offsetof(ScenarioStrings, reserved) / sizeof(TextHandle); ++i)
        freeRecordText(h[i]);
    // Zeroed after the handles are freed, so releasing the same block again finds no old ones.
    std::memset(&block, 0, sizeof block);
    for (TextPair& p : gFileTexts) {
        freeRecordText(p.first);
        freeRecordText(p.second);
    }
    gFileTexts.clear();
}

// Replaces the text with its translation and returns the larger of the minimum and the new length:
// with a minimum of 10, a 14-character translation returns 14 and a 6-character one returns 10.
// Empty texts, texts holding a backquote and texts without a match stay as they are and return the
// minimum, even when the text itself is longer.
uint32_t translateText(TextHandle& text, uint32_t minimumLength)
{
    const char* current = recordText(text);
    if (current == nullptr || current[0] == '\0' || std::strchr(current, '`') != nullptr)
        return minimumLength;
    for (const TextPair& pair : gGuiTranslations) {
        const char* from = recordText(pair.first);
        const char* to = recordText(pair.second);
        // The comparison is exact, including case and spaces. A pair lacking either text is passed
        // over and the search goes on.
        if (from == nullptr || to == nullptr || std::strcmp(from, current) != 0)
            continue;
        // Copied first, so that replacing the record's text does not depend on a pointer into
        // another record's text.
        const std::string replacement = to;
        replaceRecordText(text, replacement);
        const uint32_t length = uint32_t(replacement.size());
        return length > minimumLength ? length : minimumLength;
    }
    return minimumLength;
}

bool guiTranslationsLoaded()
{
    return gGuiTranslationsLoaded;
}

void releaseGuiTranslations()
{
    for (TextPair& p : gGuiTranslations) {
        freeRecordText(p.first);
        freeRecordText(p.second);
    }
    gGuiTranslations.clear();
    gGuiTranslationsLoaded = false;
}

// Numbering starts again at 1 after this, so handles still stored in unit types must not be used
// once new blocks are added: an old handle 1 would then find a different block.
void releaseRawProduction()
{
    gRawProduction.clear();
}

// Copies the block and returns its handle under the same numbering as the data-file rows, for
// storing in a unit type's rawProduction.
uint32_t addRawProductionBlock(const RawProduction& block)
{
    gRawProduction.push_back(std::make_unique<RawProduction>(block));
    return uint32_t(gRawProduction.size());
}

const RawProduction* rawProductionBlock(uint32_t handle)
{
    if (handle == 0 || handle > gRawProduction.size())
        return nullptr;
    return gRawProduction[handle - 1].get();
}

// The flag is tested first, so a handle in a type without raw production is ignored. Null can also
// mean that the type may have a block but none was loaded.
const RawProduction* unitTypeRawProduction(const UnitType& type)
{
    return (type.flags2 & kUnitTypeMayHaveRawProduction) ? rawProductionBlock(type.rawProduction) : nullptr;
}

uint32_t fileTextCount()
{
    return uint32_t(gFileTexts.size());
}

// The pointer leads into the vector itself, so it holds only until another file text is added or
// releaseLoaderTables clears the list.
const TextPair* fileTextAt(uint32_t i)
{
    return i < gFileTexts.size() ? &gFileTexts[i] : nullptr;
}

// Splits a header value into its last two decimal digits and the hundreds above them: 312 gives 12
// and 3. A negative value counts as 0 and gives 0 and 0. The hundreds are kept in eight bits, so
// values from 25600 upwards wrap.
ForceOwner forceOwnerFromCode(int32_t headerValue)
{
    const uint32_t v = headerValue < 0 ? 0u : uint32_t(headerValue);
    return ForceOwner{uint8_t(v % 100), uint8_t(v / 100)};
}

// In an OOB section with a positive header value, types 21000 to 21999 move down by 1000, so 21005
// becomes 20005. Other types, other sections and a header of 0 or less leave the number unchanged.
int32_t forceRowUnitType(int section, int32_t headerValue, int32_t type)
{
    if (section == kSecOob && headerValue > 0 && type >= 21000 && type <= 21999)
        return type - 1000;
    return type;
}
