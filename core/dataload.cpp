// The record dispatcher of every section, the data-file and options-file entry points,
// the GUI translation table and the other tables the loader keeps.
#include "core/dataload.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai_tables.h"
#include "core/app_window.h"
#include "core/localized_texts.h"
#include "core/log.h"
#include "core/game_setup.h"
#include "core/map_file.h"
#include "core/world.h"
#include "core/saved_game.h"
#include "core/textdb.h"
#include "core/unit_types.h"
#include "display/fonts.h"
#include "display/hotkeys.h"
#include "display/screen_defs.h"
#include "display/styles.h"
#include "military/spotting.h"
#include "platform/files.h"
#include "screens/game_options.h"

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

// The record of one row, with its size.
template <typename T>
HRESULT useRecord(SectionContext& ctx, T* record)
{
    ctx.record = reinterpret_cast<uint8_t*>(record);
    ctx.recordSize = sizeof(T);
    return S_OK;
}

HRESULT refuse(const SectionContext& ctx, const char* why, int32_t value)
{
    writeLog(gAppWindow, "DataLoad: %s row %d refused: %s %d\n", DataSchema[ctx.section].keyword,
             ctx.row, why, value);
    return E_FAIL;
}

void zero(void* p, size_t n) { std::memset(p, 0, n); }

void freeUnitTypeTexts(UnitType& t)
{
    freeRecordText(t.name);
    freeRecordText(t.allowedRegions);
}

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
        return useRecord(ctx, &to.unitTypes[n]);
    }
    case kSecRawProd: {
        const int32_t n = readInt(r);
        if (!isUnitTypeNumber(n) || to.unitTypes == nullptr)
            return refuse(ctx, "unit type number", n);
        if ((to.unitTypes[n].flags2 & 0x1) == 0)
            return refuse(ctx, "no raw production allowed for type", n);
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
        mode = mode < 0 ? 0 : (mode > 2 ? 2 : mode);
        modifier = modifier < 0 ? 0 : (modifier > 4 ? 4 : modifier);
        HotkeyRecord& h = gHotkeys[mode][modifier][code];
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

void endRecord(SectionContext& ctx)
{
    switch (ctx.section) {
    case kSecTerrain:
        finishTerrainTypeRecord(*reinterpret_cast<TerrainType*>(ctx.record));
        break;
    case kSecRawProd: {
        UnitType& t = gLoaderTargets.unitTypes[gRawType];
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
    case kSecGuiTrans:
        gGuiTranslations.push_back(gPairScratch);
        gGuiTranslationsLoaded = true;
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

void endSection(SectionContext& ctx)
{
    if (ctx.section == kSecFontWidth) {
        if (FontRecord* f = fontInSlot(ctx.headerValue))
            normaliseGlyphs(*f);
    }
}

void readIncludedSections(TextDbReader& included)
{
    SectionContext ctx;
    ctx.reader = &included;
    parseSections(ctx);
}

} // namespace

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
        ++ctx.row;
        return S_OK;
    } else if (phase == 3) {
        endSection(ctx);
        return S_OK;
    }
    // Rows that were refused still count, so rows numbered by line order keep their numbers.
    if (failed(result)) {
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
    const std::string path = localised ? "Localize\\" + textDbLanguage() + "\\" + sub : "INI\\" + sub;
    setIncludeSectionReader(&readIncludedSections);
    TextDbReader reader;
    if (failed(openTextDb(reader, name, path.c_str(), extension != nullptr ? extension : ".CSV")))
        return E_FAIL;
    reader.conditionMask = 0;
    SectionContext ctx;
    ctx.reader = &reader;
    ctx.section = startSection > 0 && startSection < kSectionCount ? startSection : 0;
    parseSections(ctx);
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
    TextHandle* h = reinterpret_cast<TextHandle*>(&block);
    for (size_t i = 0; i < offsetof(ScenarioStrings, reserved) / sizeof(TextHandle); ++i)
        freeRecordText(h[i]);
    std::memset(&block, 0, sizeof block);
}

uint32_t translateText(TextHandle& text, uint32_t minimumLength)
{
    const char* current = recordText(text);
    if (current == nullptr || current[0] == '\0' || std::strchr(current, '`') != nullptr)
        return minimumLength;
    for (const TextPair& pair : gGuiTranslations) {
        const char* from = recordText(pair.first);
        const char* to = recordText(pair.second);
        if (from == nullptr || to == nullptr || std::strcmp(from, current) != 0)
            continue;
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

const RawProduction* rawProductionBlock(uint32_t handle)
{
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
    return i < gFileTexts.size() ? &gFileTexts[i] : nullptr;
}

ForceOwner forceOwnerFromCode(int32_t headerValue)
{
    const uint32_t v = headerValue < 0 ? 0u : uint32_t(headerValue);
    return ForceOwner{uint8_t(v % 100), uint8_t(v / 100)};
}

int32_t forceRowUnitType(int section, int32_t headerValue, int32_t type)
{
    if (section == kSecOob && headerValue > 0 && type >= 21000 && type <= 21999)
        return type - 1000;
    return type;
}
