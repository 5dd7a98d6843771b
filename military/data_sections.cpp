// The text-database sections the unit code owns: their field descriptors and the records
// their rows fill.
#include "military/data_sections.h"

#include <cstring>
#include <iterator>
#include <memory>

#include "core/app_window.h"
#include "core/log.h"
#include "core/record_text.h"
#include "core/schema.h"
#include "core/textdb.h"
#include "military/order_types.h"
#include "military/spotting.h"
#include "military/training.h"
#include "military/unit_meshes.h"
#include "military/unit_types.h"
#include "military/unit_operations.h"
#include "world/dataload.h"
#include "world/forces_file.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/unit_types.h"
#include "world/world.h"

namespace {

// The stored image an OOB or OOF row fills before its unit is made.
uint8_t gUnitImage[kUnitImageSize]{};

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
        TextHandle h = readImage<TextHandle>(offset);
        freeRecordText(h);
    }
    std::memset(gUnitImage, 0, sizeof gUnitImage);
}

// The first value of the row, read without moving the cursor.
int32_t peekInt(TextDbReader& r)
{
    char* const at = r.cursor;
    const uint32_t atEnd = r.atEnd;
    const int32_t v = readInt(r);
    r.cursor = at;
    r.atEnd = atEnd;
    return v;
}

// Creates the unit of an OOB or OOF row: owner from the section's owner code, id from
// region 0's command counter, then the military completes and files it.
void finishUnitRow(SectionContext& ctx)
{
    World* world = gLoaderTargets.world;
    const int32_t type = forceRowUnitType(ctx.section, ctx.headerValue, readImage<uint16_t>(unit_image::kType));
    Region* issuer = world != nullptr ? world->region(0) : nullptr;
    if (type == 0 || type >= kUnitTypeSlots || issuer == nullptr) {
        clearUnitImage();
        return;
    }
    writeImage<int16_t>(unit_image::kType, int16_t(type));
    const ForceOwner owner = forceOwnerFromCode(ctx.headerValue);
    gUnitImage[unit_image::kOwner] = owner.regionIndex;
    gUnitImage[unit_image::kSecondOwnerByte] = owner.secondByte;
    issuer->commandCounter = (issuer->commandCounter + 1) & 0xFFFFFF;
    writeImage<uint32_t>(unit_image::kId, uint32_t(issuer->index) << 24 | issuer->commandCounter);

    auto unit = std::make_unique<CUnitList>();
    UnitImageLinks links;
    if (!readUnitImage(*unit, gUnitImage, links)) {
        refuseRow(ctx, "unit type", type);
        clearUnitImage();
        return;
    }
    // The texts now belong to the unit: its name, and the place name it holds where its
    // type reference will stand until the military completes it.
    unit->name = readImage<TextHandle>(unit_image::kName);
    std::memset(unit->rest + unit_image::kName, 0, sizeof(TextHandle));
    std::memset(gUnitImage, 0, sizeof gUnitImage);
    createUnitCopy(*world, std::move(unit));
}

// OOB and OOF: a unit row read into a unit's stored image. Column 8 is the only one in
// which the two sections differ.
#define DUNMARK_FORCE_FIELDS(column8)                                   \
    {nullptr, kFieldUShort, uint32_t(unit_image::kType), 0, 1},                            \
    {nullptr, kFieldShort, uint32_t(unit_image::kPosition), 0, 2},                         \
    {nullptr, kFieldText, uint32_t(unit_image::kPlaceName), 0, 1},                         \
    {nullptr, kFieldFloat, uint32_t(unit_image::kRowCount), 0, 1},                          \
    {nullptr, kFieldShort, uint32_t(unit_image::kEdits), 0, 1},                            \
    {nullptr, kFieldUShort, uint32_t(unit_image::kSerial), 0, 1},                          \
    {nullptr, kFieldText, uint32_t(unit_image::kName), 0, 1},                              \
    {nullptr, kFieldByte, column8, 0, 1},                               \
    {nullptr, kFieldFloat, uint32_t(unit_image::kExperience), 0, 1},                       \
    {nullptr, kFieldFloat, uint32_t(unit_image::kCondition), 0, 1},                        \
    {nullptr, kFieldByte, uint32_t(unit_image::kByte24), 0, 1},                            \
    {nullptr, kFieldFloat, uint32_t(unit_image::kItems), 0, 1},                            \
    {nullptr, kFieldFloat, uint32_t(unit_image::kFull), 0, 1},                             \
    {nullptr, kFieldFloat, uint32_t(unit_image::kWorkLeft), 0, 1},                         \
    {nullptr, kFieldFloat, uint32_t(unit_image::kFacing), 0, 1},                           \
    kFieldsEnd,
constexpr FieldDescriptor kOobFields[] = {DUNMARK_FORCE_FIELDS(uint32_t(unit_image::kBattleByte))};
constexpr FieldDescriptor kOofFields[] = {DUNMARK_FORCE_FIELDS(uint32_t(unit_image::kKind))};
#undef DUNMARK_FORCE_FIELDS

constexpr FieldDescriptor kPicNumsFields[] = {
    {nullptr, kFieldByte, offsetof(UnitMeshRecord, partFlags), 0, 4},
    {nullptr, kFieldByte, offsetof(UnitMeshRecord, partFlags2), 0, 4},
    {nullptr, kFieldByte, offsetof(UnitMeshRecord, subsets), 0, 4},
    {nullptr, kFieldByte, offsetof(UnitMeshRecord, kinds), 0, 4},
    {nullptr, kFieldUShort, offsetof(UnitMeshRecord, meshes), 0, 2},
    {nullptr, kFieldText, offsetof(UnitMeshRecord, textures), 0, 4},
    {nullptr, kFieldFloat, offsetof(UnitMeshRecord, scale), 0, 1},
    kFieldsEnd,
};

constexpr FieldDescriptor kOrdersFields[] = {
    {nullptr, kFieldText, offsetof(OrderType, name), 0, 1},
    {nullptr, kFieldHex, offsetof(OrderType, menuFlags), 0, 1},
    {nullptr, kFieldByte, offsetof(OrderType, classAllowed), 0, 4},
    {nullptr, kFieldHex, offsetof(OrderType, requirementFlags), 0, 1},
    {nullptr, kFieldByte, offsetof(OrderType, relations), 0, 12},
    {nullptr, kFieldHex, offsetof(OrderType, flags), 0, 1},
    {nullptr, kFieldHex, offsetof(OrderType, typeBits), 0, 1},
    {nullptr, kFieldShort, offsetof(OrderType, value), 0, 1},
    {nullptr, kFieldShort, offsetof(OrderType, picture), 0, 1},
    kFieldsEnd,
};
constexpr FieldDescriptor kOrdersTextFields[] = {
    {nullptr, kFieldText, offsetof(OrderType, name), 0, 1},
    kFieldsEnd,
};

constexpr FieldDescriptor kTrainingFields[] = {
    {nullptr, kFieldFloat, offsetof(TrainingLevel, values), 0, 6},
    {nullptr, kFieldHex, offsetof(TrainingLevel, flags), 0, 1},
    {nullptr, kFieldInt, offsetof(TrainingLevel, cost), 0, 1},
    kFieldsEnd,
};
constexpr FieldDescriptor kTrainingTextFields[] = {
    {nullptr, kFieldText, offsetof(TrainingLevel, name), 0, 1},
    {nullptr, kFieldText, offsetof(TrainingLevel, description), 0, 1},
    kFieldsEnd,
};

constexpr FieldDescriptor kSpottingFields[] = {
    {nullptr, kFieldFloat, offsetof(SpottingRecord, spotRange), 0, 1},
    {nullptr, kFieldInt, offsetof(SpottingRecord, spotStrength), 0, 1},
    kFieldsEnd,
};

// DEFCLASSES: one row, the four defence class masks. UNITDEFENCE: a row per facility type
// (its number first): its defence class bits, Z, A and D (column 107), then its defence mask
// (column 101).
constexpr FieldDescriptor kDefClassFields[] = {
    {nullptr, kFieldHex, 0, 0, 4},
    kFieldsEnd,
};
constexpr FieldDescriptor kUnitDefenceFields[] = {
    {nullptr, kFieldByte, offsetof(UnitType, col107), 0, 4},
    {nullptr, kFieldByte, offsetof(UnitType, col93to102) + 8, 0, 1},
    kFieldsEnd,
};
uint32_t gDefClassRow[kDefenceClasses];



HRESULT beginRow(SectionContext& ctx)
{
    TextDbReader& r = *ctx.reader;
    const LoaderTargets& to = gLoaderTargets;
    switch (ctx.section) {
    case kSecSpotting: {
        const int32_t n = readInt(r);
        if (n < 0 || n >= kSpottingRecords)
            return refuseRow(ctx, "spotting number", n);
        return useRecord(ctx, &gSpotting[n]);
    }
    case kSecDefClasses:
        // One row of four masks; a later row replaces an earlier one.
        std::memset(gDefClassRow, 0, sizeof gDefClassRow);
        return useRecord(ctx, &gDefClassRow);
    case kSecUnitDefence: {
        const int32_t n = readInt(r);
        if (!isUnitTypeNumber(n) || to.unitTypes == nullptr || to.unitTypes[n].name == 0)
            return refuseRow(ctx, "unit type number", n);
        return useRecord(ctx, &to.unitTypes[n]);
    }
    case kSecOob:
    case kSecOof: {
        if (to.world == nullptr)
            return refuseRow(ctx, "no world for unit", ctx.row);
        // The owner code names a region number (second byte x 100 + index byte).
        if (!validRegionId(ctx.headerValue))
            return refuseRow(ctx, "owner code", ctx.headerValue);
        const int32_t type = peekInt(r);
        if (type == 0)
            return refuseRow(ctx, "unit type", type);
        if (type < 0 || type > 0xFFFF ||
            forceRowUnitType(ctx.section, ctx.headerValue, type) >= kUnitTypeSlots)
            return refuseRow(ctx, "unit type", type);
        if (to.world->storedUnitCount() >= kMaxScenarioUnits)
            return refuseRow(ctx, "too many units; row", ctx.row);
        clearUnitImage();
        return useRecord(ctx, &gUnitImage);
    }
    case kSecPicNums: {
        const int32_t n = readInt(r);
        if (n < 1 || n >= kMeshRecordCount)
            return refuseRow(ctx, "picture number", n);
        UnitMeshRecord& m = gMeshRecords[n];
        for (TextHandle& t : m.textures)
            freeRecordText(t);
        std::memset(&m, 0, sizeof m);
        return useRecord(ctx, &m);
    }
    case kSecOrders:
    case kSecOrdersText: {
        const int32_t n = readInt(r);
        if (n < 0 || n >= kOrderTypeCount)
            return refuseRow(ctx, "order kind", n);
        return useRecord(ctx, &gOrderTypes[n]);
    }
    case kSecTraining:
    case kSecTrainingText: {
        const int32_t n = readInt(r);
        if (n < 1 || n >= kTrainingLevels)
            return refuseRow(ctx, "training level", n);
        return useRecord(ctx, &gTrainingLevels[n]);
    }
    default:
        return E_FAIL;
    }
}

void endRow(SectionContext& ctx)
{
    switch (ctx.section) {
    case kSecOob:
    case kSecOof:
        finishUnitRow(ctx);
        break;
    case kSecPicNums:
        loadMeshRecordTextures(*reinterpret_cast<UnitMeshRecord*>(ctx.record));
        break;
    case kSecDefClasses:
        for (int k = 0; k < kDefenceClasses; ++k) {
            if (gDefClassRow[k] > 0xFF)
                refuseRow(ctx, "defence class mask above 0xFF; cut to its low byte", int32_t(gDefClassRow[k]));
            gDefenceClassMasks[k] = uint8_t(gDefClassRow[k]);
        }
        break;
    case kSecTraining: {
        // A programme shorter than one day cannot be run (its daily gains divide by the whole
        // days): the row takes no unit class, so training on it is cancelled.
        TrainingLevel& level = *reinterpret_cast<TrainingLevel*>(ctx.record);
        if (!(level.values[kTrainingDuration] >= 1.0f)) {
            refuseRow(ctx, "training duration below one day; row not used", int32_t(level.values[kTrainingDuration]));
            level.flags = 0;
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

void registerMilitarySections()
{
    setUnitTypeFinisher(&finishUnitTypeRecord);
    const SectionHandlers handlers{&beginRow, &endRow, nullptr, nullptr};
    // Forces sections are also written, from the world's units.
    const SectionHandlers forces{&beginRow, &endRow, nullptr, &iterateForceRecords};
    registerSection(kSecOob, "OOB", kOobFields, forces);
    registerSection(kSecOof, "OOF", kOofFields, forces);
    registerSection(kSecPicNums, "PICNUMS", kPicNumsFields, handlers);
    registerSection(kSecOrders, "ORDERS", kOrdersFields, handlers);
    registerSection(kSecOrdersText, "ORDERSTEXT", kOrdersTextFields, handlers);
    registerSection(kSecTraining, "TRAINING", kTrainingFields, handlers);
    registerSection(kSecTrainingText, "TRAININGTEXT", kTrainingTextFields, handlers);
    registerSection(kSecSpotting, "SPOTTING", kSpottingFields, handlers);
    registerSection(kSecDefClasses, "DEFCLASSES", kDefClassFields, handlers);
    registerSection(kSecUnitDefence, "UNITDEFENCE", kUnitDefenceFields, handlers);
}
