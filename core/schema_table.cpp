// The schema table the section owners fill, its lookups and the record dispatcher.
#include "core/schema.h"

#include <cstring>

#include "core/app_window.h"
#include "core/log.h"

namespace {

// Holds the table that tells the section reader and writer what each section looks like, and
// passes rows on to the section's owner. Owners fill their slots through registerSection at
// start-up, before any file is parsed; the rest of the program sees the table read-only through
// DataSchema. For each row the dispatcher first lets beginRow choose a record, then endRow finish
// it, and finally endSection close the section. The row counter in the context advances once per
// row, accepted or refused.
struct SchemaTable {
    SectionSchema sections[kSectionCount];
};

// Unregistered entries read as empty sections; END closes a file's sections.
constexpr SchemaTable emptySchema()
{
    SchemaTable table{};
    for (SectionSchema& s : table.sections)
        s = SectionSchema{"", kNoFields, {}};
    table.sections[kSecEnd].keyword = "END";
    return table;
}

// emptySchema is constexpr, so the table is filled before any dynamic initialiser runs, and a
// registration made from one is not wiped afterwards.
SchemaTable gSchema = emptySchema();

} // namespace

const SectionSchema (&DataSchema)[kSectionCount] = gSchema.sections;

// The pointers are stored, not what they point to, so keyword and fields must live as long as the
// table. Registering a section again replaces its entry; slot 0 stays END, and bad arguments are
// ignored.
void registerSection(int section, const char* keyword, const FieldDescriptor* fields,
                     const SectionHandlers& handlers)
{
    if (section <= kSecEnd || section >= kSectionCount || keyword == nullptr || fields == nullptr)
        return;
    gSchema.sections[section] = SectionSchema{keyword, fields, handlers};
}

HRESULT refuseRow(const SectionContext& ctx, const char* why, int32_t value)
{
    writeLog(gAppWindow, "DataLoad: %s row %d refused: %s %d\n", DataSchema[ctx.section].keyword,
             ctx.row, why, value);
    return E_FAIL;
}

HRESULT dispatchSectionRecord(int phase, SectionContext& ctx)
{
    if (ctx.section <= 0 || ctx.section >= kSectionCount)
        return E_FAIL;
    const SectionHandlers& handlers = DataSchema[ctx.section].handlers;
    HRESULT result = S_OK;
    if (phase == 1) {
        if (ctx.reader == nullptr)
            return E_FAIL;
        // Sections whose records nobody keeps are read past.
        result = handlers.beginRow != nullptr ? handlers.beginRow(ctx) : E_FAIL;
    } else if (phase == 2) {
        // endRow is skipped without a record, but the row below is counted all the same.
        if (ctx.record != nullptr && handlers.endRow != nullptr)
            handlers.endRow(ctx);
        ++ctx.row;
        return S_OK;
    } else if (phase == 3) {
        if (handlers.endSection != nullptr)
            handlers.endSection(ctx);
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

uint32_t fieldWidth(uint32_t type)
{
    switch (type) {
    case kFieldInt:
    case kFieldHex:
    case kFieldFloat:
    case kFieldText:
    case kFieldBit:
        return 4;
    case kFieldByte:
        return 1;
    case kFieldShort:
    case kFieldUShort:
        return 2;
    default:
        return 0;
    }
}

int findSectionKeyword(const char* keyword)
{
    // Unregistered slots carry an empty keyword, so an empty search text would otherwise match the
    // first of them.
    if (keyword == nullptr || keyword[0] == '\0')
        return -1;
    for (int i = 0; i < kSectionCount; ++i)
        if (std::strcmp(DataSchema[i].keyword, keyword) == 0)
            return i;
    return -1;
}

bool isKeyedSection(int section)
{
    if (section < 0 || section >= kSectionCount)
        return false;
    // An unregistered section has only the end marker, whose name is null, so it counts as
    // positional and its rows are refused one by one.
    return DataSchema[section].fields[0].name != nullptr;
}

int sectionFieldCount(int section)
{
    if (section < 0 || section >= kSectionCount)
        return 0;
    const FieldDescriptor* f = DataSchema[section].fields;
    int n = 0;
    while (n < kMaxSectionFields && f[n].type != kFieldEnd)
        ++n;
    return n;
}
