// The data schema: every text-database section with its field descriptors, and the one
// section reader and writer that fill and write records through it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/types.h"

struct TextDbReader;

// How a field is stored in its record and read from or written to a line.
enum FieldType : uint32_t {
    kFieldEnd = 0,      // ends a section's descriptor list
    kFieldInt = 1,      // signed 32-bit, "%d, "
    kFieldHex = 2,      // unsigned 32-bit read with base prefixes, "0x%X, "
    kFieldFloat = 3,    // 32-bit float, "%f, "
    kFieldText = 4,     // 32-bit text handle owned by the record (core/record_text.h), "\"%s\", "
    kFieldByte = 5,     // unsigned 8-bit, "%d, "
    kFieldShort = 6,    // signed 16-bit, "%d, "
    kFieldUShort = 7,   // unsigned 16-bit, "%u, "
    kFieldBit = 8,      // one bit of a 32-bit word (mask), "%d, " of 0 or 1
};

// Bytes one element of a field of the given type occupies in its record (0 for kFieldEnd).
uint32_t fieldWidth(uint32_t type);

// One column of a positional line or one key of a keyed line.
//   name   the key as a line spells it; null for a positional column or a continuation column
//   mask   kFieldBit: the bit; kFieldText: 3 marks a reference written by the name of what it
//          refers to (the section's referenceText handler); in the widget section a value
//          above 1000 ties the field to widget type mask-1000
//   count  elements (<= 0 means 1), one after another at the element width; for kFieldBit
//          the bits mask, mask << 1, ... of the same word
struct FieldDescriptor {
    const char* name;
    uint32_t type;
    uint32_t offset;
    uint32_t mask;
    int32_t count;
};

constexpr int kSectionCount = 72;
constexpr int kMaxSectionFields = 256;

// Section indices in table order; 1, 4 and 70 are empty and never selected.
enum SectionIndex : int32_t {
    kSecEnd = 0,
    kSecUnits = 2,
    kSecTerrain = 3,
    kSecLocalize = 5,
    kSecGmc = 6,
    kSecOob = 7,
    kSecOof = 8,
    kSecCvp = 9,
    kSecHaps = 10,
    kSecHapob = 11,
    kSecObStyles = 12,
    kSecBitmaps = 13,
    kSecFonts = 14,
    kSecFontWidth = 15,
    kSecPicNums = 16,
    kSecGrouping = 17,
    kSecRegionIncl = 18,
    kSecHotkeys = 19,
    kSecMap = 20,
    kSecRawProd = 21,
    kSecContinents = 22,
    kSecWmData = 23,
    kSecWmProdData = 24,
    kSecOrders = 25,
    kSecOrdersText = 26,
    kSecCabPriorities = 27,
    kSecCabPrioritiesText = 28,
    kSecCabConcerns = 29,
    kSecRTreaties = 30,
    kSecRTreatiesText = 31,
    kSecWTreaties = 32,
    kSecWTreatiesText = 33,
    kSecWmVotes = 34,
    kSecWmVotesText = 35,
    kSecPeople = 36,
    kSecTraining = 37,
    kSecTrainingText = 38,
    kSecTtr = 39,
    kSecTtrText = 40,
    kSecBuildSequence = 41,
    kSecUnitWeighting = 42,
    kSecMissileWeighting = 43,
    kSecAiReqResponse = 44,
    kSecNewsItems = 45,
    kSecNewsItemsText = 46,
    kSecSav = 47,
    kSecMenuMap = 48,
    kSecMenuMapText = 49,
    kSecTipOfDay = 50,
    kSecOptions = 51,
    kSecRegionText = 52,
    kSecRegionTechs = 53,
    kSecRegionUnitDesigns = 54,
    kSecRegionProducts = 55,
    kSecRegionSocials = 56,
    kSecRegionReligions = 57,
    kSecSpotting = 58,
    kSecTechEffectsText = 59,
    kSecTerrainText = 60,
    kSecHotkeysText = 61,
    kSecTutorialText = 62,
    kSecGuiTrans = 63,
    kSecUnitsText = 64,
    kSecRegionScen = 65,
    kSecCvpRel = 66,
    kSecTutorial = 67,
    kSecFileText = 68,
    kSecSEvents = 69,
    kSecDefClasses = 70,
    kSecUnitDefence = 71,
};

struct SectionContext;

// What the owner of a section does with its rows, called by the record dispatcher:
//   beginRow    phase 1: chooses the row's record and stores its base and size in the
//               context; a failure skips the row
//   endRow      phase 2: finishes the record
//   endSection  phase 3: the section has ended (may be none)
//   nextRecord  writing a positional section: phase 1 selects the next record (a failure
//               ends the section), phase 2 steps past it (may be none: nothing is written)
//   referenceText  writing a text field marked as a reference (mask 3): the text that
//               names what the handle refers to (may be none: the handle's own text)
struct SectionHandlers {
    HRESULT (*beginRow)(SectionContext& ctx) = nullptr;
    void (*endRow)(SectionContext& ctx) = nullptr;
    void (*endSection)(SectionContext& ctx) = nullptr;
    HRESULT (*nextRecord)(SectionContext& ctx, int phase) = nullptr;
    const char* (*referenceText)(uint32_t handle) = nullptr;
};

// One section of the schema: its keyword ("" until its owner registers it) and its
// descriptors, ended by a descriptor of type kFieldEnd (at most kMaxSectionFields).
struct SectionSchema {
    const char* keyword;
    const FieldDescriptor* fields;
    SectionHandlers handlers;
};

// Ends every descriptor list; a section without fields has only this.
inline constexpr FieldDescriptor kFieldsEnd = {nullptr, kFieldEnd, 0, 0, 0};
inline constexpr FieldDescriptor kNoFields[] = {kFieldsEnd};

// The one schema table, indexed by SectionIndex. The foundation knows no records: each
// section's owner registers its keyword, descriptors and handlers at start-up; a section
// nobody registered has no keyword and is read past.
extern const SectionSchema (&DataSchema)[kSectionCount];
void registerSection(int section, const char* keyword, const FieldDescriptor* fields,
                     const SectionHandlers& handlers);

// The record dispatcher: phase 1 chooses the row's record through its section's handlers
// (a failure skips the row), phase 2 finishes the record, phase 3 ends the section.
HRESULT dispatchSectionRecord(int phase, SectionContext& ctx);

// Index of a keyword (exact, case-sensitive, table order), or -1.
int findSectionKeyword(const char* keyword);
// True when the section's first descriptor carries a name.
bool isKeyedSection(int section);
// Number of descriptors before the end marker.
int sectionFieldCount(int section);

// The state shared by the section reader, the record dispatcher and the writer.
struct SectionContext {
    TextDbReader* reader = nullptr;   // reading
    std::string* out = nullptr;       // writing: the text is collected here and saved whole
    int32_t section = 0;              // current section index, 0 = none
    int32_t headerValue = 0;          // the number on the section's header line
    int32_t row = 0;                  // rows seen in the current section (line order)
    uint8_t* record = nullptr;        // base of the record the current line fills
    uint32_t recordSize = 0;          // its size: no field may reach beyond it
};

// Reads sections from the context's reader to its end, dispatching every row.
void parseSections(SectionContext& ctx);
// Reads one keyed line (key then values) into the current record.
void readKeyedLine(SectionContext& ctx, const FieldDescriptor* fields);
// Reads the values of one descriptor and of the continuation columns behind it.
void readFieldValues(SectionContext& ctx, const FieldDescriptor* field);

// Writes the header line and the record(s) of the context's section into ctx.out.
HRESULT writeSection(SectionContext& ctx);
// Writes the values of one descriptor and its continuation columns, each followed by ", ".
void writeRecordFields(SectionContext& ctx, const FieldDescriptor* field);
// Writes one keyed line; in the widget section fields of other widget types are left out.
void writeHapobRecord(SectionContext& ctx, const FieldDescriptor* field);

// Row helpers of the section owners' handlers: the row fills this record (its size bounds
// every field), or the row is refused with a session-log line naming section and row.
template <typename T>
HRESULT useRecord(SectionContext& ctx, T* record)
{
    ctx.record = reinterpret_cast<uint8_t*>(record);
    ctx.recordSize = sizeof(T);
    return S_OK;
}
HRESULT refuseRow(const SectionContext& ctx, const char* why, int32_t value);
