// The section reader and writer: keyed and positional lines read into records through
// the schema, and records written back as sections.
#include "core/schema.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdarg>
#include <optional>
#include <string>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/app_window.h"
#include "core/log.h"
#include "core/record_text.h"
#include "core/textdb.h"

namespace {

// The reader's value readers, in one place.
int32_t nextInt(TextDbReader& r) { return readInt(r); }
uint32_t nextUnsigned(TextDbReader& r) { return readUnsigned(r); }
float nextFloat(TextDbReader& r) { return readFloat(r); }
uint8_t nextByte(TextDbReader& r) { return readByte(r); }
bool nextBool(TextDbReader& r) { return readBool(r); }
// A value as a string, or nothing when it is absent or empty.
std::optional<std::string> nextString(TextDbReader& r, bool keyed) { return readString(r, keyed); }

// The uint64_t sum keeps a huge offset from wrapping: 4294967292 + 4 stays 4294967296 and fails
// the test, where 32-bit arithmetic would give 0 and pass. With a recordSize of 12, a 4-byte field
// fits at offset 8 but not at 9. A null record fits nothing, so callers may come here without one.
bool fitsRecord(const SectionContext& ctx, uint64_t offset, uint64_t size)
{
    return ctx.record != nullptr && offset + size <= ctx.recordSize;
}

int elementCount(const FieldDescriptor& f)
{
    return f.count > 0 ? f.count : 1;
}

// Reads one value of the descriptor's type into the record; a value whose place does not
// lie inside the record is read and dropped.
void readOneValue(SectionContext& ctx, const FieldDescriptor& f, int element)
{
    TextDbReader& r = *ctx.reader;
    const uint32_t width = fieldWidth(f.type);
    // Elements of an array field follow one another at the type's width: a kFieldShort at offset
    // 16 has element 3 at 16 + 3 * 2 = 22. The elements of a bit field all lie in the same word,
    // so its offset does not move.
    const uint64_t place = f.type == kFieldBit ? f.offset : f.offset + uint64_t(element) * width;
    const bool fits = fitsRecord(ctx, place, width);
    // A null place does not skip the read: each case below still takes its value from the line,
    // otherwise the next column would receive this column's text.
    uint8_t* at = fits ? ctx.record + place : nullptr;
    switch (f.type) {
    case kFieldInt: {
        const int32_t v = nextInt(r);
        // The copy goes through memcpy because record is a plain byte pointer and nothing here
        // guarantees that the offset is aligned for the type.
        if (at) std::memcpy(at, &v, 4);
        break;
    }
    case kFieldHex: {
        const uint32_t v = nextUnsigned(r);
        if (at) std::memcpy(at, &v, 4);
        break;
    }
    case kFieldFloat: {
        const float v = nextFloat(r);
        if (at) std::memcpy(at, &v, 4);
        break;
    }
    case kFieldText: {
        const std::optional<std::string> text = nextString(r, false);
        // The slot's old handle is released before a new one is stored, so a key that appears
        // twice keeps only its last text. The old bytes go straight to freeRecordText, therefore
        // beginRow must hand out a record whose text slots are already initialised.
        if (at) {
            TextHandle h;
            std::memcpy(&h, at, 4);
            freeRecordText(h);
            if (text)
                h = newRecordText(*text);
            std::memcpy(at, &h, 4);
        }
        break;
    }
    case kFieldByte: {
        const uint8_t v = nextByte(r);
        if (at) *at = v;
        break;
    }
    case kFieldShort: {
        const int16_t v = static_cast<int16_t>(nextInt(r));
        if (at) std::memcpy(at, &v, 2);
        break;
    }
    case kFieldUShort: {
        // The value is narrowed without a range check: 70000 is stored as 70000 - 65536 = 4464.
        const uint16_t v = static_cast<uint16_t>(nextUnsigned(r));
        if (at) std::memcpy(at, &v, 2);
        break;
    }
    case kFieldBit: {
        const bool on = nextBool(r);
        // Element i uses the mask moved up by i bits: mask 1 and element 3 give 8. The shift is
        // done in 64 bits and then cut to 32, so a bit pushed past the top of the word becomes 0
        // and is dropped by the test below rather than landing in another word.
        const uint32_t bit = element < 32 ? uint32_t(uint64_t(f.mask) << element) : 0;
        if (at && bit != 0) {
            uint32_t word;
            std::memcpy(&word, at, 4);
            // Only the chosen bit changes; the word's other bits may belong to other descriptors
            // and must survive.
            word = on ? (word | bit) : (word & ~bit);
            std::memcpy(at, &word, 4);
        }
        break;
    }
    default:
        break;
    }
    // Reported only when there is a record, so a context without one drops its values silently. An
    // offset in the trace points to a descriptor that does not match the record size given by
    // beginRow.
    if (!fits && ctx.record != nullptr)
        debugTrace("schema: field at %" PRIu64 " lies outside a %u-byte record of section %d\n",
                   place, ctx.recordSize, ctx.section);
}

// The attribute lets the compiler check the arguments against the format string: parameter 2 is
// the format, the values start at 3.
void appendFormatted(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendFormatted(std::string& out, const char* format, ...)
{
    char buffer[64];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the length the full text would have had, not what was stored. A result of
    // 80 therefore appends only the 63 characters that fit before the terminator, and a negative
    // result appends nothing.
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n > 0)
        out.append(buffer, size_t(n) < sizeof buffer ? size_t(n) : sizeof buffer - 1);
}

// A float as six decimals when that reads back as the same value, else as the shortest
// text that does (with an exponent where needed), so a written file reads back unchanged.
void appendFloat(std::string& out, float v)
{
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, "%f", double(v));
    // 0.5 prints as 0.500000 and reads back equal, so it is kept. 0.0000001 prints as 0.000000,
    // reads back as 0 and takes the to_chars branch, which gives 1e-07. NaN is unequal even to
    // itself and goes there too.
    if (n > 0 && size_t(n) < sizeof buffer && std::strtof(buffer, nullptr) == v) {
        out.append(buffer, size_t(n));
    } else {
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
        out.append(buffer, result.ec == std::errc{} ? result.ptr : buffer);
    }
    out += ", ";
}

// Mirror of readOneValue: place, width and bit must be worked out the same way in both, or a
// written section will not read back into the same fields.
void writeOneValue(SectionContext& ctx, const FieldDescriptor& f, int element)
{
    std::string& out = *ctx.out;
    const uint32_t width = fieldWidth(f.type);
    const uint64_t place = f.type == kFieldBit ? f.offset : f.offset + uint64_t(element) * width;
    // A value outside the record still writes its separator, leaving an empty column, so the
    // columns after it keep their positions in the line.
    if (!fitsRecord(ctx, place, width)) {
        out += ", ";
        return;
    }
    const uint8_t* at = ctx.record + place;
    switch (f.type) {
    case kFieldInt: {
        int32_t v;
        std::memcpy(&v, at, 4);
        appendFormatted(out, "%d, ", v);
        break;
    }
    case kFieldHex: {
        uint32_t v;
        std::memcpy(&v, at, 4);
        appendFormatted(out, "0x%X, ", v);
        break;
    }
    case kFieldFloat: {
        float v;
        std::memcpy(&v, at, 4);
        appendFloat(out, v);
        break;
    }
    case kFieldText: {
        TextHandle h;
        std::memcpy(&h, at, 4);
        const auto reference = DataSchema[ctx.section].handlers.referenceText;
        // Mask 3 asks the section's owner for the name of what the handle refers to; without a
        // referenceText handler the handle's own text is written instead.
        const char* text = f.mask == 3 && reference != nullptr ? reference(h) : recordText(h);
        if (text != nullptr && text[0] != '\0') {
            out += '"';
            out += text;
            out += "\", ";
        } else {
            out += ", ";
        }
        break;
    }
    case kFieldByte:
        appendFormatted(out, "%d, ", int(*at));
        break;
    case kFieldShort: {
        int16_t v;
        std::memcpy(&v, at, 2);
        appendFormatted(out, "%d, ", int(v));
        break;
    }
    case kFieldUShort: {
        uint16_t v;
        std::memcpy(&v, at, 2);
        appendFormatted(out, "%u, ", unsigned(v));
        break;
    }
    case kFieldBit: {
        uint32_t word;
        std::memcpy(&word, at, 4);
        const uint32_t bit = element < 32 ? uint32_t(uint64_t(f.mask) << element) : 0;
        appendFormatted(out, "%d, ", (word & bit) != 0 ? 1 : 0);
        break;
    }
    default:
        break;
    }
}

// In the widget section a field may be tied to one widget type (mask 1000 + type); the
// edit widget (17) also carries the text widget's (3) fields.
bool fieldBelongsToRecord(const SectionContext& ctx, const FieldDescriptor& f)
{
    // Masks up to 1000 restrict nothing, and other sections use mask with its other meanings, so
    // the section is tested first.
    if (ctx.section != kSecHapob || f.mask <= 1000)
        return true;
    // A mask of 1003 gives type 3: the field is accepted when headerValue, the number on the
    // section's header line, is 3 or 17, and refused for any other type.
    const int32_t onlyType = int32_t(f.mask - 1000);
    return ctx.headerValue == onlyType || (ctx.headerValue == 17 && onlyType == 3);
}

// The end marker has a null name as well, so the type must be tested too or a walk would run
// through the end of the list.
bool isContinuation(const FieldDescriptor& f)
{
    return f.name == nullptr && f.type != kFieldEnd;
}

// Visits each value of a named field and of its continuation columns, element by element.
// At most the rest of the section's descriptors: the list ends at kFieldEnd, never later
// than kMaxSectionFields.
template <typename Visit>
void forEachFieldValue(const FieldDescriptor* field, Visit visit)
{
    if (field == nullptr || field->type == kFieldEnd)
        return;
    const FieldDescriptor* f = field;
    for (int guard = 0; guard < kMaxSectionFields; ++guard, ++f) {
        // The first descriptor is accepted with or without a name. A positional list has no names,
        // so starting at its first descriptor covers the whole row, while starting at a key covers
        // that key and stops at the next named one.
        if (f != field && !isContinuation(*f))
            break;
        // A type that fieldWidth does not know has width 0 and ends the walk, because its place
        // and size in the record cannot be computed.
        if (fieldWidth(f->type) == 0)
            break;
        const int n = elementCount(*f);
        for (int i = 0; i < n; ++i)
            visit(*f, i);
    }
}

} // namespace

void readFieldValues(SectionContext& ctx, const FieldDescriptor* field)
{
    if (ctx.reader == nullptr)
        return;
    forEachFieldValue(field, [&ctx](const FieldDescriptor& f, int i) { readOneValue(ctx, f, i); });
}

// The reader must be set; unlike readFieldValues, this does not check it. The first descriptor
// with the line's name wins, and an unknown or missing key is read past. The line is skipped to
// its end in every case, so surplus values cannot be taken for the next key.
void readKeyedLine(SectionContext& ctx, const FieldDescriptor* fields)
{
    TextDbReader& r = *ctx.reader;
    const std::optional<std::string> key = nextString(r, true);
    if (key) {
        for (int i = 0; i < kMaxSectionFields && fields[i].type != kFieldEnd; ++i) {
            if (fields[i].name != nullptr && *key == fields[i].name) {
                // Widget fields of another widget type share storage with this type's
                // fields: they are not read, so no value lands in a slot of another kind.
                if (!fieldBelongsToRecord(ctx, fields[i]))
                    break;
                readFieldValues(ctx, &fields[i]);
                break;
            }
        }
    }
    skipToNextLine(r, false);
}

// The loop alternates between two states held in ctx.section. At 0 it searches for the next &&
// line and picks a section from its keyword; above 0 it reads that section's rows until a header
// or the end, sends phase 3 and returns to 0. Both states leave their results in the context,
// which the handlers share.
void parseSections(SectionContext& ctx)
{
    if (ctx.reader == nullptr)
        return;
    TextDbReader& r = *ctx.reader;
    while (!r.atEnd) {
        if (ctx.section > 0 && ctx.section < kSectionCount) {
            const FieldDescriptor* fields = DataSchema[ctx.section].fields;
            ctx.row = 0;
            if (!isKeyedSection(ctx.section)) {
                while (!r.atEnd && !r.atSectionHeader) {
                    // Cleared before each row so that a handler which succeeds without choosing a
                    // record cannot leave the previous row's record to be overwritten.
                    ctx.record = nullptr;
                    ctx.recordSize = 0;
                    if (succeeded(dispatchSectionRecord(1, ctx))) {
                        readFieldValues(ctx, fields);
                        dispatchSectionRecord(2, ctx);
                    }
                    skipToNextLine(r, false);
                }
            } else {
                ctx.record = nullptr;
                ctx.recordSize = 0;
                // A keyed section fills one record with all its lines, so phases 1 and 2 run once
                // around the loop. If phase 1 fails, no line is read here and the header search
                // below passes over them.
                if (succeeded(dispatchSectionRecord(1, ctx))) {
                    while (!r.atEnd && !r.atSectionHeader)
                        readKeyedLine(ctx, fields);
                    dispatchSectionRecord(2, ctx);
                }
            }
            // Phase 3 is sent even when rows, or the whole keyed record, were refused, so an
            // endSection handler must not assume that a record was filled.
            dispatchSectionRecord(3, ctx);
            ctx.section = 0;
            ctx.record = nullptr;
            ctx.recordSize = 0;
            continue;
        }
        // Between sections: look for the next header line.
        ctx.section = 0;
        r.atSectionHeader = 0;
        if (findKeyword(r, "&&", true, true, false) == nullptr || r.atEnd)
            return;
        const std::optional<std::string> keyword = nextString(r, true);
        if (!keyword || r.atEnd)
            return;
        // The number follows the keyword on the header line, so it must be read now, before the
        // section is judged and the rest of the line skipped.
        ctx.headerValue = nextInt(r);
        const int index = findSectionKeyword(keyword->c_str());
        const bool wanted = r.onlySections.empty() ||
                            std::find(r.onlySections.begin(), r.onlySections.end(), index) != r.onlySections.end();
        // An unknown keyword gives -1 and END gives 0; both leave section at 0, so the search
        // continues with the next header. Sections left out by onlySections are passed over
        // silently, while those outside ownSections are logged below.
        ctx.section = index > 0 && wanted ? index : 0;
        if (ctx.section != 0 && ctx.section != kSecEnd && !r.ownSections.empty() &&
            std::find(r.ownSections.begin(), r.ownSections.end(), index) == r.ownSections.end()) {
            writeLog(gAppWindow, "DataLoad: section %.40s of %s%s is not read: the file holds only its own sections\n",
                     keyword->c_str(), r.name.c_str(), r.extension.c_str());
            ctx.section = 0;
        }
        skipToNextLine(r, false);
    }
}

void writeRecordFields(SectionContext& ctx, const FieldDescriptor* field)
{
    if (ctx.out == nullptr)
        return;
    forEachFieldValue(field, [&ctx](const FieldDescriptor& f, int i) { writeOneValue(ctx, f, i); });
}

void writeHapobRecord(SectionContext& ctx, const FieldDescriptor* field)
{
    if (ctx.out == nullptr || field == nullptr || field->name == nullptr)
        return;
    if (!fieldBelongsToRecord(ctx, *field))
        return;
    writeFieldKey(*ctx.out, field->name);
    writeRecordFields(ctx, field);
    writeLineEnd(*ctx.out);
}

// The caller sets out, section and headerValue. A positional section takes its records from
// nextRecord. A keyed one uses ctx.record if it is set, else asks phase 1 for it; phase 1 fails
// without a reader, so a pure writer must supply the record itself. A missing out or an index
// outside 1 to 71 writes nothing and still returns S_OK.
HRESULT writeSection(SectionContext& ctx)
{
    if (ctx.out == nullptr || ctx.section <= 0 || ctx.section >= kSectionCount)
        return S_OK;
    std::string& out = *ctx.out;
    writeSectionHeaderLine(out, DataSchema[ctx.section].keyword, ctx.headerValue);

    const FieldDescriptor* fields = DataSchema[ctx.section].fields;
    if (!isKeyedSection(ctx.section)) {
        // Positional sections are written a record at a time by their owners' iterators.
        ctx.row = 0;
        const auto next = DataSchema[ctx.section].handlers.nextRecord;
        while (next != nullptr && succeeded(next(ctx, 1))) {
            writeRecordFields(ctx, fields);
            writeLineEnd(out);
            next(ctx, 2);
            ++ctx.row;
        }
        return S_OK;
    }
    if (ctx.record == nullptr && failed(dispatchSectionRecord(1, ctx)))
        return E_FAIL;
    for (int i = 0; i < kMaxSectionFields && fields[i].type != kFieldEnd; ++i) {
        if (fields[i].name == nullptr)
            break;
        writeHapobRecord(ctx, &fields[i]);
    }
    return S_OK;
}
