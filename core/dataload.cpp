// The record dispatcher of every section, the data-file and options-file entry points,
// the GUI translation table and the other tables the loader keeps.
#include "core/dataload.h"
#include "core/calendar.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai_tables.h"
#include "core/app_window.h"
#include "core/localized_texts.h"
#include "core/log.h"
#include "core/game_setup.h"
#include "core/map_file.h"
#include "core/scenario.h"
#include "core/unit_record.h"
#include "core/world.h"
#include "core/saved_game.h"
#include "core/textdb.h"
#include "core/unit_types.h"
#include "display/fonts.h"
#include "display/hotkeys.h"
#include "display/screen_defs.h"
#include "display/styles.h"
#include "military/order_types.h"
#include "military/spotting.h"
#include "military/training.h"
#include "military/unit_meshes.h"
#include "military/unit_operations.h"
#include "nation/cabinet.h"
#include "nation/news.h"
#include "nation/people.h"
#include "nation/region.h"
#include "nation/scenario_events.h"
#include "nation/technology.h"
#include "nation/treaty_kinds.h"
#include "nation/world_market.h"
#include "platform/files.h"
#include "screens/game_options.h"
#include "screens/menu_map.h"
#include "screens/tips.h"
#include "screens/tutorial.h"

// Turns the rows of the text data files into the game's tables. dispatchSectionRecord works in
// phases: the first checks a row's number and points the context at the record to fill, the second
// completes that record, and the third finishes the section. Many records are live table entries,
// while rows that need more work are gathered in file-scope scratch records and moved out in the
// second phase. gLoaderTargets must be set before a load, because sections whose target is null
// refuse their rows. GUI translations, file texts and raw production blocks stay here until their
// release functions run.
LoaderTargets gLoaderTargets;

namespace {

// Option bits the loader clears after reading an options file (flag word 3).
constexpr uint32_t kOptionBitsClearedOnLoad = 0x8 | 0x10 | 0x20 | 0x8000000;

FileNameScratch gFileScratch{};
std::vector<TextPair> gGuiTranslations;
bool gGuiTranslationsLoaded = false;
std::vector<TextPair> gFileTexts;
TextPair gPairScratch{};
std::vector<std::unique_ptr<RawProduction>> gRawProduction;   // handle = index + 1
RawProduction gRawScratch{};
int32_t gRawType = 0;

// The row being read, for sections whose record is finished in phase 2.
int32_t gRowIndex = 0;
Region* gRowRegion = nullptr;
uint8_t gUnitImage[kUnitImageSize]{};      // OOB and OOF
int32_t gGroupRow[32]{};                    // GROUPING and REGIONINCL
RegionTextEntry gRegionTextRow{};
RegionItemPair gItemPair{};
CvpRelRecord gRelationRow{};
ScenarioEvent gEventRow{};
std::unique_ptr<TutorialStep> gTutorialStep;

constexpr int32_t kTechnologySlots = 1024;
constexpr int32_t kMaxTutorialSteps = 4096;

// The record of one row, with its size.
template <typename T>
HRESULT useRecord(SectionContext& ctx, T* record)
{
    ctx.record = reinterpret_cast<uint8_t*>(record);
    ctx.recordSize = sizeof(T);
    return S_OK;
}

// The failure code returned here makes dispatchSectionRecord drop the record and still count the
// row, so a bad row costs only itself.
HRESULT refuse(const SectionContext& ctx, const char* why, int32_t value)
{
    writeLog(gAppWindow, "DataLoad: %s row %d refused: %s %d\n", DataSchema[ctx.section].keyword,
             ctx.row, why, value);
    return E_FAIL;
}

void zero(void* p, size_t n) { std::memset(p, 0, n); }

// Number 0 passes this test; sections that must not take it test for n < 1 themselves.
bool validRegionId(int32_t id)
{
    return id >= 0 && id < kRegionIds;
}

// The existing region of a region number, or a refusal.
Region* existingRegion(SectionContext& ctx, int32_t id)
{
    World* world = gLoaderTargets.world;
    if (world == nullptr || !validRegionId(id))
        return nullptr;
    return world->findRegionById(id);
}

// The copy goes through memcpy because an offset into the byte image need not be aligned for T.
template <typename T>
T readImage(size_t offset)
{
    T v;
    std::memcpy(&v, gUnitImage + offset, sizeof v);
    return v;
}

template <typename T>
void writeImage(size_t offset, T v)
{
    std::memcpy(gUnitImage + offset, &v, sizeof v);
}

// Frees the texts a unit row left in the scratch image and clears it.
void clearUnitImage()
{
    for (size_t offset : {unit_image::kName, unit_image::kPlaceName}) {
        // h is only a copy of the handle. The memset below removes the one in the image, which
        // would otherwise be freed again by the next clear.
        TextHandle h = readImage<TextHandle>(offset);
        freeRecordText(h);
    }
    std::memset(gUnitImage, 0, sizeof gUnitImage);
}

// Runs before a region text row is read and after it is merged. Handles that moved into the table
// are 0 by the second call, so only leftovers are freed.
void clearRegionTextRow()
{
    for (TextHandle& h : gRegionTextRow.texts)
        freeRecordText(h);
}

// The first value of the row, read without moving the cursor.
int32_t peekInt(TextDbReader& r)
{
    // The cursor and the end mark are both put back, so the normal reading of the row still meets
    // this value first.
    char* const at = r.cursor;
    const uint32_t atEnd = r.atEnd;
    const int32_t v = readInt(r);
    r.cursor = at;
    r.atEnd = atEnd;
    return v;
}

// Fills the empty entries of a region's group list, in order, with the row's region
// numbers up to the first 0.
void fillGroupList(Region& region, const int32_t (&row)[32], int32_t rowNumber)
{
    // next carries on across entries, so each number is used once. With members 5, 0, 9, 0 and a
    // row of 12, 40, 0 the list becomes 5, 12, 9, 40. Numbers left over when no entry is empty are
    // dropped.
    int next = 0;
    for (uint16_t& entry : region.groupMembers) {
        if (entry != 0)
            continue;
        // An invalid number is passed over without using up an empty entry, and the next valid one
        // takes its place.
        while (next < 32 && row[next] != 0 && !validRegionId(row[next])) {
            writeLog(gAppWindow, "DataLoad: group row %d: region number %d skipped\n", rowNumber, row[next]);
            ++next;
        }
        if (next >= 32 || row[next] == 0)
            return;
        entry = uint16_t(row[next++]);
    }
}

// Must run before a unit type is zeroed, because zeroing would lose the only handles to these two
// texts.
void freeUnitTypeTexts(UnitType& t)
{
    freeRecordText(t.name);
    freeRecordText(t.allowedRegions);
}

// Picks the record for the row about to be read. Sections with numbered rows take that number from
// the reader here, so the remaining columns line up with the record's fields; other sections go by
// ctx.row or by the section header's value. Each number is checked before it indexes a table.
HRESULT beginRecord(SectionContext& ctx)
{
    TextDbReader& r = *ctx.reader;
    const LoaderTargets& to = gLoaderTargets;
    switch (ctx.section) {
    case kSecUnits: {
        const int32_t n = readInt(r);
        if (!isUnitTypeNumber(n))
            return refuse(ctx, "unit type number", n);
        if (to.unitTypes == nullptr)
            return refuse(ctx, "no unit-type table for type", n);
        UnitType& t = to.unitTypes[n];
        // A repeated type number replaces the whole earlier row: its texts are freed first, then
        // the record is cleared.
        freeUnitTypeTexts(t);
        zero(&t, sizeof t);
        return useRecord(ctx, &t);
    }
    case kSecUnitsText: {
        const int32_t n = readInt(r);
        if (!isUnitTypeNumber(n))
            return refuse(ctx, "unit type number", n);
        if (to.unitTypes == nullptr)
            return refuse(ctx, "no unit-type table for type", n);
        // The entry is not cleared, so the text columns are laid over what the units section gave.
        // That section has to come first, since its rows wipe the entry.
        return useRecord(ctx, &to.unitTypes[n]);
    }
    case kSecRawProd: {
        const int32_t n = readInt(r);
        if (!isUnitTypeNumber(n) || to.unitTypes == nullptr)
            return refuse(ctx, "unit type number", n);
        // The flag comes from the type's own row, so the units section must have been read before
        // this one.
        if ((to.unitTypes[n].flags2 & 0x1) == 0)
            return refuse(ctx, "no raw production allowed for type", n);
        // The type number is kept for endRecord, which stores the finished block and links it to
        // this type.
        gRawType = n;
        zero(&gRawScratch, sizeof gRawScratch);
        return useRecord(ctx, &gRawScratch);
    }
    case kSecTerrain:
    case kSecTerrainText: {
        if (ctx.row >= kTerrainTypeSlots)
            return refuse(ctx, "terrain number", ctx.row);
        if (to.terrainTypes == nullptr)
            return refuse(ctx, "no terrain table for terrain", ctx.row);
        // Only the main section sets the count, to one more than the last accepted row; the text
        // section leaves it alone.
        if (ctx.section == kSecTerrain && to.terrainCount != nullptr)
            *to.terrainCount = ctx.row + 1;
        return useRecord(ctx, &to.terrainTypes[ctx.row]);
    }
    case kSecLocalize:
        return useRecord(ctx, &gLocalizedTexts);
    case kSecGmc:
        if (to.world == nullptr)
            return refuse(ctx, "no world for the game set-up", 0);
        return useRecord(ctx, &to.world->setup);
    case kSecOptions:
        if (to.options == nullptr)
            return refuse(ctx, "no options record", 0);
        return useRecord(ctx, to.options);
    case kSecHaps:
        return useRecord(ctx, createScreenDef());
    case kSecHapob: {
        // The section header carries the widget type, and it decides which kind of record is
        // created.
        WidgetDef* w = createWidget(ctx.headerValue);
        if (w == nullptr)
            return refuse(ctx, "widget type", ctx.headerValue);
        return useRecord(ctx, w);
    }
    case kSecObStyles:
        if (ctx.row >= kStyleCount)
            return refuse(ctx, "style number", ctx.row);
        return useRecord(ctx, &gStyles[ctx.row]);
    case kSecBitmaps:
        if (ctx.row >= kBitmapCount)
            return refuse(ctx, "bitmap number", ctx.row);
        return useRecord(ctx, &gBitmaps[ctx.row]);
    case kSecFonts: {
        FontRecord* f = fontForSlot(ctx.headerValue);
        if (f == nullptr)
            return refuse(ctx, "font slot", ctx.headerValue);
        return useRecord(ctx, f);
    }
    case kSecFontWidth: {
        // Unlike the fonts section, this one needs a font that is already in the slot, so the font
        // row must come before its widths.
        FontRecord* f = fontInSlot(ctx.headerValue);
        if (f == nullptr)
            return refuse(ctx, "no font in slot", ctx.headerValue);
        if (ctx.row >= 256)
            return refuse(ctx, "glyph number", ctx.row);
        ctx.record = reinterpret_cast<uint8_t*>(f->glyphs[ctx.row]);
        ctx.recordSize = sizeof f->glyphs[0];
        return S_OK;
    }
    case kSecHotkeys: {
        const uint32_t code = readUnsigned(r);
        if (code < 1 || code > 255)
            return refuse(ctx, "key code", int32_t(code));
        int32_t mode = readInt(r);
        int32_t modifier = readInt(r);
        // Mode and modifier are clamped, not refused: mode 5 is stored under 2 and modifier -1
        // under 0. A key code outside 1 to 255 refuses the row.
        mode = mode < 0 ? 0 : (mode > 2 ? 2 : mode);
        modifier = modifier < 0 ? 0 : (modifier > 4 ? 4 : modifier);
        HotkeyRecord& h = gHotkeys[mode][modifier][code];
        // The old text is freed before the record is zeroed, so a later row for the same key
        // replaces the earlier one without losing its text.
        freeRecordText(h.text);
        zero(&h, sizeof h);
        return useRecord(ctx, &h);
    }
    case kSecHotkeysText: {
        const int32_t n = readInt(r);
        if (n < 0 || n > 255)
            return refuse(ctx, "hot-key text number", n);
        return useRecord(ctx, &gHotkeyTexts[n]);
    }
    case kSecMap:
    case kSecSav:
        freeRecordText(gFileScratch.file);
        return useRecord(ctx, &gFileScratch);
    case kSecGuiTrans:
    case kSecFileText:
        // Zeroed without freeing: endRecord has already handed the previous pair's handles to a
        // list that owns them.
        zero(&gPairScratch, sizeof gPairScratch);
        return useRecord(ctx, &gPairScratch);
    case kSecSpotting: {
        const int32_t n = readInt(r);
        if (n < 0 || n >= kSpottingRecords)
            return refuse(ctx, "spotting number", n);
        return useRecord(ctx, &gSpotting[n]);
    }
    case kSecBuildSequence:
        if (ctx.row >= kBuildSequenceRows)
            return refuse(ctx, "build-sequence row", ctx.row);
        return useRecord(ctx, &gBuildSequence[ctx.row]);
    case kSecUnitWeighting:
        if (ctx.row >= kWeightingRows)
            return refuse(ctx, "weighting row", ctx.row);
        return useRecord(ctx, &gUnitWeighting[ctx.row]);
    case kSecMissileWeighting:
        if (ctx.row >= kWeightingRows)
            return refuse(ctx, "weighting row", ctx.row);
        return useRecord(ctx, &gMissileWeighting[ctx.row]);
    case kSecAiReqResponse:
        if (ctx.row >= kAiResponseRows)
            return refuse(ctx, "response row", ctx.row);
        return useRecord(ctx, &gAiResponse[ctx.row]);
    case kSecCvp: {
        if (to.world == nullptr)
            return refuse(ctx, "no world for region", ctx.headerValue);
        if (!validRegionId(ctx.headerValue))
            return refuse(ctx, "region number", ctx.headerValue);
        // The region is not cleared here, so values that the row does not set stay as they were.
        Region* region = to.world->obtainRegion(ctx.headerValue);
        if (region == nullptr)
            return refuse(ctx, "every region slot is used; region", ctx.headerValue);
        region->id = uint16_t(ctx.headerValue);
        return useRecord(ctx, region);
    }
    case kSecOob:
    case kSecOof: {
        if (to.world == nullptr)
            return refuse(ctx, "no world for unit", ctx.row);
        // The owner code names a region number (second byte x 100 + index byte).
        if (!validRegionId(ctx.headerValue))
            return refuse(ctx, "owner code", ctx.headerValue);
        // The type is looked at before any column is stored, so a bad row is refused without
        // touching the scratch image.
        const int32_t type = peekInt(r);
        if (type == 0)
            return refuse(ctx, "unit type", type);
        // The 16-bit limit comes first because finishUnitRow reads the type back as a 16-bit
        // value. The slot test uses the converted type, the same one that finishUnitRow will
        // store.
        if (type < 0 || type > 0xFFFF ||
            forceRowUnitType(ctx.section, ctx.headerValue, type) >= kUnitTypeSlots)
            return refuse(ctx, "unit type", type);
        if (to.world->storedUnitCount() >= kMaxScenarioUnits)
            return refuse(ctx, "too many units; row", ctx.row);
        // Frees texts left by a row that was begun but not finished.
        clearUnitImage();
        return useRecord(ctx, &gUnitImage);
    }
    case kSecPicNums: {
        const int32_t n = readInt(r);
        if (n < 1 || n >= kMeshRecordCount)
            return refuse(ctx, "picture number", n);
        MeshRecord& m = gMeshRecords[n];
        // The mesh name and each texture name are owned texts, so they are freed before the record
        // is zeroed.
        freeRecordText(m.mesh);
        for (TextHandle& t : m.textures)
            freeRecordText(t);
        zero(&m, sizeof m);
        return useRecord(ctx, &m);
    }
    case kSecGrouping:
        // The region is looked up now, but its list is filled in endRecord, once the row's numbers
        // are in gGroupRow.
        gRowRegion = existingRegion(ctx, ctx.headerValue);
        if (gRowRegion == nullptr)
            return refuse(ctx, "no region with number", ctx.headerValue);
        zero(gGroupRow, sizeof gGroupRow);
        return useRecord(ctx, &gGroupRow);
    case kSecRegionIncl: {
        const int32_t n = readInt(r);
        if (n < 1 || n >= kRegionIds)
            return refuse(ctx, "region number", n);
        std::vector<uint8_t>& included = scenarioTables().includedRegions;
        // The table gets its size with the first accepted row, so an empty table means that no
        // inclusion row has been read.
        if (included.empty())
            included.assign(kRegionIds, 0);
        included[n] = 1;
        // The region may not exist. The row still counts as included, and endRecord then skips the
        // group list.
        gRowRegion = existingRegion(ctx, n);
        zero(gGroupRow, sizeof gGroupRow);
        return useRecord(ctx, &gGroupRow);
    }
    case kSecContinents: {
        const int32_t n = readInt(r);
        if (n < 1 || n >= kContinentCount)
            return refuse(ctx, "continent number", n);
        return useRecord(ctx, &scenarioTables().continents[n]);
    }
    case kSecWmData:
        if (to.world == nullptr || to.world->worldMarket() == nullptr)
            return refuse(ctx, "no world market", 0);
        return useRecord(ctx, reinterpret_cast<WorldMarket*>(to.world->worldMarket()));
    case kSecWmProdData: {
        if (to.world == nullptr || to.world->worldMarket() == nullptr)
            return refuse(ctx, "no world market for product", ctx.headerValue);
        // The limit is taken from the array itself, so it follows a change in the number of
        // products.
        if (ctx.headerValue < 0 || ctx.headerValue >= int32_t(std::size(WorldMarket{}.products)))
            return refuse(ctx, "product number", ctx.headerValue);
        WorldMarket* market = reinterpret_cast<WorldMarket*>(to.world->worldMarket());
        return useRecord(ctx, &market->products[ctx.headerValue]);
    }
    case kSecOrders:
    case kSecOrdersText: {
        const int32_t n = readInt(r);
        if (n < 0 || n >= kOrderTypeCount)
            return refuse(ctx, "order kind", n);
        return useRecord(ctx, &gOrderTypes[n]);
    }
    case kSecCabPriorities:
    case kSecCabPrioritiesText:
    case kSecCabConcerns: {
        // Post and entry index a two-level table: the post comes from the section header, the
        // entry from the row, and entry 0 is refused.
        if (ctx.headerValue < 0 || ctx.headerValue >= kCabinetPosts)
            return refuse(ctx, "cabinet post", ctx.headerValue);
        const int32_t n = readInt(r);
        if (n < 1 || n >= kCabinetEntries)
            return refuse(ctx, "cabinet entry", n);
        // endRecord needs the entry number to make a default mask.
        gRowIndex = n;
        if (ctx.section == kSecCabConcerns)
            return useRecord(ctx, &gCabinetConcerns[ctx.headerValue][n]);
        return useRecord(ctx, &gCabinetPriorities[ctx.headerValue][n]);
    }
    case kSecRTreaties:
    case kSecRTreatiesText:
    case kSecWTreaties:
    case kSecWTreatiesText: {
        const int32_t n = readInt(r);
        if (n < 1 || n >= kTreatyKinds)
            return refuse(ctx, "treaty kind", n);
        if (ctx.section == kSecRTreaties || ctx.section == kSecRTreatiesText)
            return useRecord(ctx, &gRegionalTreatyKinds[n]);
        return useRecord(ctx, &gWorldTreatyKinds[n]);
    }
    case kSecWmVotes:
    case kSecWmVotesText: {
        const int32_t n = readInt(r);
        if (n < 0 || n >= kTreatyKinds)
            return refuse(ctx, "vote kind", n);
        return useRecord(ctx, &gWorldVoteKinds[n]);
    }
    case kSecPeople: {
        if (ctx.row >= kPersonRecords)
            return refuse(ctx, "person number", ctx.row);
        uint8_t* record = to.world != nullptr ? to.world->person(ctx.row) : nullptr;
        if (record == nullptr)
            return refuse(ctx, "no person table for person", ctx.row);
        PersonRecord* person = reinterpret_cast<PersonRecord*>(record);
        // The number is the row's position in the section, counting refused rows, so the order of
        // lines in the file matters.
        person->number = uint32_t(ctx.row);
        return useRecord(ctx, person);
    }
    case kSecTraining:
    case kSecTrainingText: {
        const int32_t n = readInt(r);
        if (n < 1 || n >= kTrainingLevels)
            return refuse(ctx, "training level", n);
        return useRecord(ctx, &gTrainingLevels[n]);
    }
    case kSecTtr:
    case kSecTtrText: {
        const int32_t n = readInt(r);
        if (n < 0 || n >= kTechnologySlots)
            return refuse(ctx, "technology number", n);
        if (to.world == nullptr)
            return refuse(ctx, "no technology table for technology", n);
        // The table grows to its full size before an entry's address is taken. Later rows find it
        // large enough and do not move it; a larger table is left as it is.
        std::vector<Technology>& table = to.world->technologies;
        if (table.size() < size_t(kTechnologySlots))
            table.resize(kTechnologySlots, Technology{});
        return useRecord(ctx, &table[n]);
    }
    case kSecMenuMap:
    case kSecMenuMapText: {
        const int32_t n = readInt(r);
        if (n < 0 || n >= kMenuMapEntries)
            return refuse(ctx, "menu entry", n);
        return useRecord(ctx, &gMenuMap[n]);
    }
    case kSecTipOfDay:
        if (ctx.row >= kTipCount)
            return refuse(ctx, "tip number", ctx.row);
        return useRecord(ctx, &gTips[ctx.row]);
    case kSecRegionText: {
        const int32_t n = readInt(r);
        if (!validRegionId(n))
            return refuse(ctx, "region number", n);
        // The texts go into a scratch row first, so that endRecord can keep the earlier text where
        // a column is empty.
        gRowIndex = n;
        clearRegionTextRow();
        return useRecord(ctx, &gRegionTextRow);
    }
    case kSecRegionTechs:
    case kSecRegionUnitDesigns: {
        if (!validRegionId(ctx.headerValue))
            return refuse(ctx, "region number", ctx.headerValue);
        const ScenarioTables& t = scenarioTables();
        const size_t rows = ctx.section == kSecRegionTechs ? t.regionTechs.size() : t.regionUnitDesigns.size();
        if (rows >= kMaxScenarioListRows)
            return refuse(ctx, "too many rows; row", ctx.row);
        // The region comes from the section header and the 0 stands until the row supplies the
        // second number.
        gItemPair = RegionItemPair{uint16_t(ctx.headerValue), 0};
        return useRecord(ctx, &gItemPair);
    }
    case kSecRegionProducts:
    case kSecRegionSocials:
    case kSecRegionReligions: {
        Region* region = existingRegion(ctx, ctx.headerValue);
        if (region == nullptr)
            return refuse(ctx, "no region with number", ctx.headerValue);
        // The region must already exist, so its own row has to be read before these sections. The
        // row's number then picks the product, social or religion entry inside the live region.
        const int32_t n = readInt(r);
        if (ctx.section == kSecRegionProducts) {
            if (n < 0 || n >= kProductCount)
                return refuse(ctx, "product number", n);
            return useRecord(ctx, &region->products[n]);
        }
        if (ctx.section == kSecRegionSocials) {
            if (n < 0 || n >= 8)
                return refuse(ctx, "social number", n);
            return useRecord(ctx, &region->socialCosts[n]);
        }
        if (n < 0 || n >= 12)
            return refuse(ctx, "religion number", n);
        return useRecord(ctx, &region->religions[n]);
    }
    case kSecRegionScen: {
        // Here the region number is in the row, not in the header, and the columns are laid over
        // the existing region.
        const int32_t n = readInt(r);
        Region* region = existingRegion(ctx, n);
        if (region == nullptr)
            return refuse(ctx, "no region with number", n);
        return useRecord(ctx, region);
    }
    case kSecTechEffectsText: {
        const int32_t n = readInt(r);
        if (n < 0 || n >= kTechEffectTexts)
            return refuse(ctx, "effect number", n);
        return useRecord(ctx, &scenarioTables().techEffectTexts[n]);
    }
    case kSecTutorialText: {
        const int32_t n = readInt(r);
        if (n < 0 || n >= kTutorialTexts)
            return refuse(ctx, "tutorial text number", n);
        return useRecord(ctx, &gTutorialTexts[n]);
    }
    case kSecTutorial: {
        if (ctx.headerValue < 1 || ctx.headerValue > kTutorialSteps)
            return refuse(ctx, "tutorial step", ctx.headerValue);
        if (gTutorialSteps.count >= kMaxTutorialSteps)
            return refuse(ctx, "too many tutorial rows; row", ctx.row);
        // The first column is read past and not stored; the step number comes from the section
        // header.
        skipValue(r, false);
        gTutorialStep = std::make_unique<TutorialStep>();
        gTutorialStep->step = ctx.headerValue;
        // Only the values array is offered to the reader, so the columns cannot overwrite the step
        // number or the list links of the new object.
        ctx.record = reinterpret_cast<uint8_t*>(gTutorialStep->values);
        ctx.recordSize = sizeof gTutorialStep->values;
        return S_OK;
    }
    case kSecNewsItems:
    case kSecNewsItemsText: {
        const int32_t n = readInt(r);
        if (n < 1 || n >= kNewsTemplateSlots)
            return refuse(ctx, "news template", n);
        // This has to be asked before obtainNewsTemplate, after which the slot is filled. Only a
        // new template gets its number as value13, so a later row or the text section does not
        // reset a value already read.
        const bool fresh = newsTemplate(n) == nullptr;
        NewsTemplate* t = obtainNewsTemplate(n);
        if (t == nullptr)
            return refuse(ctx, "news template", n);
        if (fresh)
            t->value13 = uint16_t(n);
        return useRecord(ctx, t);
    }
    case kSecSEvents:
        if (to.world == nullptr)
            return refuse(ctx, "no world for event", ctx.row);
        if (size_t(to.world->scenarioEvents.count) >= kMaxScenarioListRows)
            return refuse(ctx, "too many events; row", ctx.row);
        gEventRow = ScenarioEvent{};
        return useRecord(ctx, &gEventRow);
    case kSecCvpRel: {
        if (existingRegion(ctx, ctx.headerValue) == nullptr)
            return refuse(ctx, "no region with number", ctx.headerValue);
        if (scenarioTables().relations.size() >= kMaxScenarioListRows)
            return refuse(ctx, "too many rows; row", ctx.row);
        // The owner comes from the header. The other region is a column, so it can be checked only
        // in endRecord.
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

// Creates the unit of an OOB or OOF row: owner from the section's owner code, id from
// region 0's command counter, then the military completes and files it.
void finishUnitRow(SectionContext& ctx)
{
    World* world = gLoaderTargets.world;
    const int32_t type = forceRowUnitType(ctx.section, ctx.headerValue, readImage<uint16_t>(unit_image::kType));
    Region* issuer = world != nullptr ? world->region(0) : nullptr;
    // Region 0 must exist because its counter supplies the unit's id. The type is tested again
    // since the image holds what the row finally gave.
    if (type == 0 || type >= kUnitTypeSlots || issuer == nullptr) {
        clearUnitImage();
        return;
    }
    writeImage<int16_t>(unit_image::kType, int16_t(type));
    // An owner code of 215 gives region index 15 and second byte 2.
    const ForceOwner owner = forceOwnerFromCode(ctx.headerValue);
    gUnitImage[unit_image::kOwner] = owner.regionIndex;
    gUnitImage[unit_image::kSecondOwnerByte] = owner.secondByte;
    // The counter keeps to 24 bits and wraps from 0xFFFFFF to 0, leaving the top byte of the id
    // for the region index. With index 0 and counter 0x4FF the new id is 0x500.
    issuer->commandCounter = (issuer->commandCounter + 1) & 0xFFFFFF;
    writeImage<uint32_t>(unit_image::kId, uint32_t(issuer->index) << 24 | issuer->commandCounter);

    auto unit = std::make_unique<CUnitList>();
    UnitImageLinks links;
    // On failure the image still owns its texts, so clearUnitImage frees them.
    if (!readUnitImage(*unit, gUnitImage, links)) {
        refuse(ctx, "unit type", type);
        clearUnitImage();
        return;
    }
    // The texts now belong to the unit: its name, and the place name it holds where its
    // type reference will stand until the military completes it.
    unit->name = readImage<TextHandle>(unit_image::kName);
    // The name handle now lives in unit->name; clearing its place in rest leaves one holder of the
    // text.
    std::memset(unit->rest + unit_image::kName, 0, sizeof(TextHandle));
    // A plain wipe is needed here: clearUnitImage would free texts that the unit now holds.
    std::memset(gUnitImage, 0, sizeof gUnitImage);
    createUnitCopy(*world, std::move(unit));
}

// Completes a row after its columns are read; dispatchSectionRecord calls it only when beginRecord
// gave a record. Sections that need no finishing fall to the default, among them the text
// sections, so a step such as the cabinet bit conversion is not applied twice.
void endRecord(SectionContext& ctx)
{
    switch (ctx.section) {
    case kSecTerrain:
        finishTerrainTypeRecord(*reinterpret_cast<TerrainType*>(ctx.record));
        break;
    case kSecRawProd: {
        UnitType& t = gLoaderTargets.unitTypes[gRawType];
        // The scratch block is copied and the handle is the new size of the list: the first block
        // gets 1, and 0 stays free to mean none. A second row for the type adds a block and moves
        // the handle to it.
        gRawProduction.push_back(std::make_unique<RawProduction>(gRawScratch));
        t.rawProduction = uint32_t(gRawProduction.size());
        break;
    }
    case kSecOptions:
        gLoaderTargets.options->flags3 &= ~kOptionBitsClearedOnLoad;
        break;
    case kSecHaps:
        resolveScreenLinks(*reinterpret_cast<ScreenDef*>(ctx.record));
        break;
    case kSecHapob:
        resolveWidgetLinks(*reinterpret_cast<WidgetDef*>(ctx.record));
        break;
    case kSecObStyles:
        resolveStyleFont(*reinterpret_cast<StyleRecord*>(ctx.record));
        break;
    case kSecFonts:
        findSharedImage(*reinterpret_cast<FontRecord*>(ctx.record));
        break;
    case kSecMap:
    case kSecSav: {
        const char* name = recordText(gFileScratch.file);
        // The name is tested before a load starts; an empty name loads nothing and is not logged.
        if (name != nullptr && name[0] != '\0' && plainNameOrLog(ctx.section == kSecMap ? "map" : "saved game", name)) {
            if (gLoaderTargets.world == nullptr)
                writeLog(gAppWindow, "DataLoad: no world to load %s into\n", name);
            else if (ctx.section == kSecMap)
                loadMap(*gLoaderTargets.world, name, nullptr);
            else
                loadSavedGame(*gLoaderTargets.world, name, "CacheQV\\", 0);
        }
        freeRecordText(gFileScratch.file);
        break;
    }
    case kSecCvp: {
        Region& region = *reinterpret_cast<Region*>(ctx.record);
        // Only a slot still marked empty changes status, so a region that already has one keeps
        // it.
        if (region.status == kRegionEmpty)
            region.status = kRegionComputer;
        break;
    }
    case kSecOob:
    case kSecOof:
        finishUnitRow(ctx);
        break;
    case kSecPicNums:
        loadMeshRecordTextures(*reinterpret_cast<MeshRecord*>(ctx.record));
        break;
    case kSecGrouping:
    case kSecRegionIncl:
        if (gRowRegion != nullptr)
            fillGroupList(*gRowRegion, gGroupRow, ctx.row);
        gRowRegion = nullptr;
        break;
    case kSecCabPriorities: {
        CabinetPriority& p = *reinterpret_cast<CabinetPriority*>(ctx.record);
        // Without a mask of its own, entry 3 gets 1 << 3 = 8.
        if (p.mask == 0)
            p.mask = 1u << gRowIndex;
        // The column holds a bit number and the record keeps the mask: 5 becomes 32. Numbers from
        // 32 up give 0, since a shift by the full width is undefined.
        p.bit = p.bit < 32 ? 1u << p.bit : 0;
        break;
    }
    case kSecRTreaties:
        reinterpret_cast<RegionalTreatyKind*>(ctx.record)->present = 1;
        break;
    case kSecWTreaties:
        reinterpret_cast<WorldTreatyKind*>(ctx.record)->present = 1;
        break;
    case kSecWmVotes:
        reinterpret_cast<WorldVoteKind*>(ctx.record)->flags |= 1;
        break;
    case kSecRegionText: {
        std::vector<RegionTextEntry>& texts = scenarioTables().regionTexts;
        if (texts.empty())
            texts.assign(kRegionIds, RegionTextEntry{});
        RegionTextEntry& entry = texts[gRowIndex];
        for (int i = 0; i < 3; ++i) {
            const char* t = recordText(gRegionTextRow.texts[i]);
            // An empty column leaves the region's earlier text in place.
            if (t == nullptr || t[0] == '\0')
                continue;
            freeRecordText(entry.texts[i]);
            entry.texts[i] = gRegionTextRow.texts[i];
            // The handle has moved to the table; zeroing it here keeps clearRegionTextRow from
            // freeing the text the table now holds.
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
    case kSecSEvents: {
        // A due minute counts from now, spread by the set-up's random identifier.
        World& world = *gLoaderTargets.world;
        // A row due at 60 with a spread of 30, read at minute 1000 with random identifier 100,
        // falls due at 60 + 1000 + 100 % 30 = 1070. A spread of 0 is skipped, which also avoids
        // dividing by zero.
        if (gEventRow.dueMinute != 0)
            gEventRow.dueMinute += world.state.minuteCounter;
        if (gEventRow.secondValue != 0)
            gEventRow.dueMinute += world.setup.head.randomId % gEventRow.secondValue;
        appendScenarioEvent(world, gEventRow);   // sorted once the section is read
        break;
    }
    case kSecTutorial:
        // release hands the step to the list and leaves the pointer null, so the step is not
        // deleted when the next row begins.
        if (gTutorialStep)
            CLListItem::addtail(gTutorialSteps, gTutorialStep.release());
        break;
    case kSecCvpRel:
        // Only the range is tested, so a relation may name a region that does not exist yet.
        if (gRelationRow.otherId < 1 || gRelationRow.otherId >= kRegionIds)
            writeLog(gAppWindow, "DataLoad: CVPREL row %d refused: other region %d\n", ctx.row,
                     gRelationRow.otherId);
        else
            scenarioTables().relations.push_back(gRelationRow);
        break;
    case kSecGuiTrans:
        gGuiTranslations.push_back(gPairScratch);
        gGuiTranslationsLoaded = true;
        // The list now holds the text handles, so the scratch pair must forget them.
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
        // A null entry tells setMonthNames to keep the name it has, so an empty text must not be
        // passed on.
        full[m] = f && *f ? f : nullptr;
        brief[m] = b && *b ? b : nullptr;
    }
    setMonthNames(full, brief);
}

// Holds the work that needs all rows of a section: the events are sorted once instead of at each
// insertion, and glyphs are normalised when the widths are in.
void endSection(SectionContext& ctx)
{
    if (ctx.section == kSecLocalize)
        applyLocalizedMonthNames();
    if (ctx.section == kSecSEvents && gLoaderTargets.world != nullptr)
        sortScenarioEvents(*gLoaderTargets.world);
    if (ctx.section == kSecFontWidth) {
        if (FontRecord* f = fontInSlot(ctx.headerValue))
            normaliseGlyphs(*f);
    }
}

void readIncludedSections(TextDbReader& included)
{
    // A context of its own keeps the including file's section, row and record untouched, while the
    // loader targets and tables are shared.
    SectionContext ctx;
    ctx.reader = &included;
    parseSections(ctx);
}

} // namespace

void readDataSections(TextDbReader& reader, int startSection)
{
    setIncludeSectionReader(&readIncludedSections);
    SectionContext ctx;
    ctx.reader = &reader;
    // A start section outside the table falls back to 0, which dispatchSectionRecord refuses, so
    // no record is filled until a section header sets a real one.
    ctx.section = startSection > 0 && startSection < kSectionCount ? startSection : 0;
    parseSections(ctx);
}

HRESULT dispatchSectionRecord(int phase, SectionContext& ctx)
{
    if (ctx.section <= 0 || ctx.section >= kSectionCount)
        return E_FAIL;
    HRESULT result = S_OK;
    if (phase == 1) {
        if (ctx.reader == nullptr)
            return E_FAIL;
        result = beginRecord(ctx);
    } else if (phase == 2) {
        if (ctx.record != nullptr)
            endRecord(ctx);
        // The row number moves on after endRecord, which still uses it in its log lines.
        ++ctx.row;
        return S_OK;
    } else if (phase == 3) {
        endSection(ctx);
        return S_OK;
    }
    // Rows that were refused still count, so rows numbered by line order keep their numbers.
    if (failed(result)) {
        // Clearing the pointer keeps the reader and the second phase away from the previous row's
        // record.
        ctx.record = nullptr;
        ctx.recordSize = 0;
        ++ctx.row;
    }
    return result;
}

HRESULT openDataFile(const char* extension, const char* name, bool localised, const char* folder,
                     int startSection)
{
    if (name == nullptr || !plat::isPlainFileName(name)) {
        writeLog(gAppWindow, "DataLoad: data file name refused: %s\n", name != nullptr ? name : "");
        return E_FAIL;
    }
    const std::string sub = folder != nullptr ? folder : "";
    // The folder is joined as it stands, so it needs its own trailing backslash, like the two
    // roots.
    const std::string path = localised ? "Localize\\" + textDbLanguage() + "\\" + sub : "INI\\" + sub;
    TextDbReader reader;
    if (failed(openTextDb(reader, name, path.c_str(), extension != nullptr ? extension : ".CSV")))
        return E_FAIL;
    reader.conditionMask = 0;
    readDataSections(reader, startSection);
    // Success means that the file was opened. Rows refused on the way do not change the result.
    return S_OK;
}

HRESULT writeOptionsIni(const GameOptions& options, const char* name)
{
    if (name == nullptr || !plat::isPlainFileName(name)) {
        writeLog(gAppWindow, "DataLoad: options file name refused: %s\n", name != nullptr ? name : "");
        return E_FAIL;
    }
    GameOptions copy = options;   // the writer reads the record through a non-const base
    std::string text;
    SectionContext ctx;
    // The section is written into memory first, so a failure there returns before the options file
    // is touched.
    ctx.out = &text;
    ctx.section = kSecOptions;
    ctx.headerValue = 0;
    ctx.record = reinterpret_cast<uint8_t*>(&copy);
    ctx.recordSize = sizeof copy;
    if (failed(writeSection(ctx)))
        return E_FAIL;
    writeFileEnd(text);
    return writeTextDbFile(text, name, "INI\\", ".INI");
}

void releaseLoaderTables(ScenarioStrings& block)
{
    // The block is walked as a plain run of text handles up to reserved. A field of another kind
    // placed before reserved would be freed as if it were a text.
    TextHandle* h = reinterpret_cast<TextHandle*>(&block);
    for (size_t i = 0; i < offsetof(ScenarioStrings, reserved) / sizeof(TextHandle); ++i)
        freeRecordText(h[i]);
    std::memset(&block, 0, sizeof block);
    for (TextPair& p : gFileTexts) {
        freeRecordText(p.first);
        freeRecordText(p.second);
    }
    gFileTexts.clear();
}

// Replaces a text by its translation and returns the larger of the given minimum and the new
// length in bytes. With a minimum of 10, a replacement of 14 bytes gives 14 and one of 6 gives 10.
// Empty texts, texts holding a backquote and texts without a match stay as they are.
uint32_t translateText(TextHandle& text, uint32_t minimumLength)
{
    const char* current = recordText(text);
    if (current == nullptr || current[0] == '\0' || std::strchr(current, '`') != nullptr)
        return minimumLength;
    for (const TextPair& pair : gGuiTranslations) {
        const char* from = recordText(pair.first);
        const char* to = recordText(pair.second);
        // The match is exact, including case, and the first matching pair wins, so the order of
        // the rows decides between duplicates.
        if (from == nullptr || to == nullptr || std::strcmp(from, current) != 0)
            continue;
        // The replacement is copied before the record text is changed, so its length can still be
        // read afterwards.
        const std::string replacement = to;
        replaceRecordText(text, replacement);
        const uint32_t length = uint32_t(replacement.size());
        return length > minimumLength ? length : minimumLength;
    }
    return minimumLength;
}

void translateWidgetTexts(WidgetDef& widget)
{
    // The top flag bit exempts the whole widget, tool tips included.
    if (widget.obFlags & 0x80000000u)
        return;
    translateText(widget.toolTip, 0);
    translateText(widget.toolTipSel, 0);
    translateText(widget.toolTipGrid, 0);
    // Only type 3 uses the text member of the union; for other types those bytes belong to
    // something else.
    if (widget.type != 3)
        return;
    // A negative length counts as 0. teLen then grows when the translated text is longer and does
    // not shrink when it is shorter.
    const uint32_t limit = widget.u.text.teLen > 0 ? uint32_t(widget.u.text.teLen) : 0;
    widget.u.text.teLen = int32_t(translateText(widget.u.text.teText, limit));
    translateText(widget.u.text.teTextSel, uint32_t(widget.u.text.teLen));
}

bool guiTranslationsLoaded()
{
    return gGuiTranslationsLoaded;
}

// Texts already translated keep their replacements, since replaceRecordText was given a separate
// copy.
void releaseGuiTranslations()
{
    for (TextPair& p : gGuiTranslations) {
        freeRecordText(p.first);
        freeRecordText(p.second);
    }
    gGuiTranslations.clear();
    gGuiTranslationsLoaded = false;
}

// The handles kept in unit types are not reset here. Numbering starts again at 1, so those types
// have to be reloaded before new blocks are added.
void releaseRawProduction()
{
    gRawProduction.clear();
}

const RawProduction* rawProductionBlock(uint32_t handle)
{
    // Handles start at 1, so handle 1 is index 0. The pointer stays good while further blocks are
    // added, because each block is allocated on its own.
    if (handle == 0 || handle > gRawProduction.size())
        return nullptr;
    return gRawProduction[handle - 1].get();
}

uint32_t fileTextCount()
{
    return uint32_t(gFileTexts.size());
}

const TextPair* fileTextAt(uint32_t i)
{
    // The pointer leads into the vector, so reading more file texts or calling releaseLoaderTables
    // ends its use.
    return i < gFileTexts.size() ? &gFileTexts[i] : nullptr;
}

ForceOwner forceOwnerFromCode(int32_t headerValue)
{
    // A negative code counts as 0. Code 215 splits into index 215 % 100 = 15 and second byte 215 /
    // 100 = 2.
    const uint32_t v = headerValue < 0 ? 0u : uint32_t(headerValue);
    return ForceOwner{uint8_t(v % 100), uint8_t(v / 100)};
}

int32_t forceRowUnitType(int section, int32_t headerValue, int32_t type)
{
    // In an OOB section with an owner code above 0, type 21005 becomes 20005. Other types, owner
    // code 0 and OOF rows pass unchanged. beginRecord and finishUnitRow both call this, so the
    // type that is checked is the type that is stored.
    if (section == kSecOob && headerValue > 0 && type >= 21000 && type <= 21999)
        return type - 1000;
    return type;
}
