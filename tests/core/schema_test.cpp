// The section grammar: keyed and positional lines of every field type, continuation
// columns, unknown keys, the writer formats, and malformed input.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/record_text.h"
#include "core/schema.h"
#include "core/textdb.h"

namespace {

#pragma pack(push, 1)
// Packed, so fields may sit at unaligned offsets. The tests read them as +record.i because gtest
// takes its arguments by reference, which a packed field cannot give; the plus makes a temporary
// copy.
struct Sample {
    int32_t i;
    uint32_t h;
    float f;
    TextHandle t;
    uint8_t b;
    int16_t s;
    uint16_t u;
    uint32_t bits;
    uint8_t canary[8];
};
#pragma pack(pop)

// Each row holds the key with its colon, the type, the offset, the first bit and the number of
// columns. The bits row covers three flags from 0x4 upwards: 0x4, 0x8 and 0x10. The kFieldEnd row
// ends the table.
const FieldDescriptor kKeyed[] = {
    {"i:", kFieldInt, offsetof(Sample, i), 0, 1},
    {"h:", kFieldHex, offsetof(Sample, h), 0, 1},
    {"f:", kFieldFloat, offsetof(Sample, f), 0, 1},
    {"t:", kFieldText, offsetof(Sample, t), 0, 1},
    {"b:", kFieldByte, offsetof(Sample, b), 0, 1},
    {"s:", kFieldShort, offsetof(Sample, s), 0, 1},
    {"u:", kFieldUShort, offsetof(Sample, u), 0, 1},
    {"bits:", kFieldBit, offsetof(Sample, bits), 0x4, 3},
    {nullptr, kFieldEnd, 0, 0, 0},
};

// The same fields without keys, so columns are matched by their order alone. Its bits row covers
// two flags, 0x1 and 0x2.
const FieldDescriptor kPositional[] = {
    {nullptr, kFieldInt, offsetof(Sample, i), 0, 1},
    {nullptr, kFieldHex, offsetof(Sample, h), 0, 1},
    {nullptr, kFieldFloat, offsetof(Sample, f), 0, 1},
    {nullptr, kFieldText, offsetof(Sample, t), 0, 1},
    {nullptr, kFieldByte, offsetof(Sample, b), 0, 1},
    {nullptr, kFieldShort, offsetof(Sample, s), 0, 1},
    {nullptr, kFieldUShort, offsetof(Sample, u), 0, 1},
    {nullptr, kFieldBit, offsetof(Sample, bits), 0x1, 2},
    {nullptr, kFieldEnd, 0, 0, 0},
};

// ctx points at the reader and record inside this same object, so a copy would still refer to the
// original. The record size stops at canary, which puts those bytes outside what the reader may
// write.
struct Reading {
    TextDbReader reader;
    SectionContext ctx;
    Sample record{};

    explicit Reading(const std::string& text)
    {
        initTextTokenizer(reader, text);
        ctx.reader = &reader;
        ctx.record = reinterpret_cast<uint8_t*>(&record);
        ctx.recordSize = offsetof(Sample, canary);
    }
    ~Reading() { freeRecordText(record.t); }
    // A text that was not set gives a null pointer; the marker lets the tests compare that state
    // as a string.
    std::string text() const { return recordText(record.t) ? recordText(record.t) : "<none>"; }
};

} // namespace

TEST(SchemaGrammar, KeyedLineOfEachFieldType)
{
    struct Case {
        const char* line;
        int32_t i;
        uint32_t h;
        float f;
        const char* t;
        uint8_t b;
        int16_t s;
        uint16_t u;
        uint32_t bits;
    };
    // Values too wide for a field keep their low bits: 300 - 256 = 44 in a byte, 70000 - 65536 =
    // 4464 in a short. A leading 0 means octal, so 010 is 8. Unquoted text runs to the comma and
    // keeps the blank before it. The columns 1, 0, yes set 0x4, skip 0x8 and set 0x10.
    const Case cases[] = {
        {"i: -5\r\n", -5, 0, 0, "<none>", 0, 0, 0, 0},
        {"h: 0x1F\r\n", 0, 31, 0, "<none>", 0, 0, 0, 0},
        {"h: 010\r\n", 0, 8, 0, "<none>", 0, 0, 0, 0},
        {"f: 2.5\r\n", 0, 0, 2.5f, "<none>", 0, 0, 0, 0},
        {"t: \"a,b\"\r\n", 0, 0, 0, "a,b", 0, 0, 0, 0},
        {"t: New York , x\r\n", 0, 0, 0, "New York ", 0, 0, 0, 0},
        {"b: 300\r\n", 0, 0, 0, "<none>", 44, 0, 0, 0},
        {"s: -2\r\n", 0, 0, 0, "<none>", 0, -2, 0, 0},
        {"s: 70000\r\n", 0, 0, 0, "<none>", 0, int16_t(70000 & 0xFFFF), 0, 0},
        {"u: 65535\r\n", 0, 0, 0, "<none>", 0, 0, 65535, 0},
        {"bits: 1, 0, yes\r\n", 0, 0, 0, "<none>", 0, 0, 0, 0x4 | 0x10},
        {"bits: T\r\n", 0, 0, 0, "<none>", 0, 0, 0, 0x4},
        {"zz: 5\r\n", 0, 0, 0, "<none>", 0, 0, 0, 0},    // unknown key
        {"i 5\r\n", 0, 0, 0, "<none>", 0, 0, 0, 0},      // key without its colon
        {"\r\n", 0, 0, 0, "<none>", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A fresh zeroed record for each line, so comparing all the fields also shows that the
        // line changed nothing but its own.
        Reading r(c.line);
        readKeyedLine(r.ctx, kKeyed);
        EXPECT_EQ(+r.record.i, c.i);
        EXPECT_EQ(+r.record.h, c.h);
        EXPECT_EQ(+r.record.f, c.f);
        EXPECT_EQ(r.text(), c.t);
        EXPECT_EQ(+r.record.b, c.b);
        EXPECT_EQ(+r.record.s, c.s);
        EXPECT_EQ(+r.record.u, c.u);
        EXPECT_EQ(+r.record.bits, c.bits);
    }
}

TEST(SchemaGrammar, ContinuationColumnsFollowTheNamedField)
{
#pragma pack(push, 1)
    // Packing fixes the offsets 0, 2, 3 and 4 that the table below writes as plain numbers.
    struct Date { int16_t year; uint8_t month, day; uint32_t after; };
#pragma pack(pop)
    const FieldDescriptor fields[] = {
        {"startymd:", kFieldShort, 0, 0, 1},
        {nullptr, kFieldByte, 2, 0, 1},
        {nullptr, kFieldByte, 3, 0, 1},
        {"after:", kFieldInt, 4, 0, 1},
        {nullptr, kFieldEnd, 0, 0, 0},
    };
    TextDbReader reader;
    // The line has one column more than the date has fields. The 77 must be dropped, not stored in
    // after and not left for the second read, which has to start at the next key.
    initTextTokenizer(reader, "startymd: 1936, 9, 1, 77\r\nafter: 5\r\n");
    Date d{};
    SectionContext ctx;
    ctx.reader = &reader;
    ctx.record = reinterpret_cast<uint8_t*>(&d);
    ctx.recordSize = sizeof d;
    readKeyedLine(ctx, fields);
    EXPECT_EQ(d.year, 1936);
    EXPECT_EQ(d.month, 9);
    EXPECT_EQ(d.day, 1);
    EXPECT_EQ(d.after, 0u);   // the named field behind is not a continuation column
    readKeyedLine(ctx, fields);
    EXPECT_EQ(d.after, 5u);
}

TEST(SchemaGrammar, PositionalRowsAndShortRows)
{
    {
        Reading r("7, 0x10, 1.5, Name here, 9, -3, 40000, 1, 1\r\n");
        readFieldValues(r.ctx, kPositional);
        EXPECT_EQ(+r.record.i, 7);
        EXPECT_EQ(+r.record.h, 16u);
        EXPECT_EQ(+r.record.f, 1.5f);
        EXPECT_EQ(r.text(), "Name here");
        EXPECT_EQ(+r.record.b, 9);
        EXPECT_EQ(+r.record.s, -3);
        EXPECT_EQ(+r.record.u, 40000);
        // Both flag columns are 1, so 0x1 | 0x2 gives 3.
        EXPECT_EQ(+r.record.bits, 0x3u);
    }
    {
        // Missing columns read as 0 and never reach into the next line.
        Reading r("7, , 1.5\r\n5, 5, 5, x, 5\r\n");
        // Set beforehand so that the 0 expected below proves the missing column was written, not
        // just left alone.
        r.record.b = 99;
        readFieldValues(r.ctx, kPositional);
        EXPECT_EQ(+r.record.i, 7);
        EXPECT_EQ(+r.record.h, 0u);
        EXPECT_EQ(+r.record.f, 1.5f);
        EXPECT_EQ(r.text(), "<none>");
        EXPECT_EQ(+r.record.b, 0);
    }
}

TEST(SchemaGrammar, WriteThenReadGivesTheSameRecord)
{
    Sample original{};
    // The values sit at the edges of their types: h does not fit a signed 32-bit integer, s is the
    // lowest short and u the highest unsigned one. -0.375 is exact in binary, so the float can be
    // compared for equality.
    original.i = -123456;
    original.h = 0xDEADBEEF;
    original.f = -0.375f;
    // An unquoted text would end at its comma, so this one survives the round trip because the
    // writer puts it in quotes.
    original.t = newRecordText("with; semicolon, and comma");
    original.b = 250;
    original.s = -32768;
    original.u = 65535;
    original.bits = 0x4 | 0x10;

    std::string text;
    SectionContext w;
    w.out = &text;
    w.record = reinterpret_cast<uint8_t*>(&original);
    w.recordSize = sizeof original;
    // Each call appends the line of one descriptor to text, and the loop stops before the end row,
    // which describes no field.
    for (int k = 0; kKeyed[k].type != kFieldEnd; ++k)
        writeHapobRecord(w, &kKeyed[k]);
    EXPECT_NE(text.find("h:\t0xDEADBEEF, \r\n"), std::string::npos);
    EXPECT_NE(text.find("u:\t65535, \r\n"), std::string::npos);
    // One column for each flag from 0x4 upwards: set, clear, set. Each value is followed by a
    // comma and a blank, even the last, so the reader has to accept a trailing comma.
    EXPECT_NE(text.find("bits:\t1, 0, 1, \r\n"), std::string::npos);
    EXPECT_NE(text.find("t:\t\"with; semicolon, and comma\", \r\n"), std::string::npos);

    Reading r(text);
    // Each call takes one line, so the loop runs until the tokenizer reaches the end of the text.
    while (!r.reader.atEnd)
        readKeyedLine(r.ctx, kKeyed);
    EXPECT_EQ(+r.record.i, +original.i);
    EXPECT_EQ(+r.record.h, +original.h);
    EXPECT_EQ(+r.record.f, +original.f);
    EXPECT_EQ(r.text(), "with; semicolon, and comma");
    EXPECT_EQ(+r.record.b, +original.b);
    EXPECT_EQ(+r.record.s, +original.s);
    EXPECT_EQ(+r.record.u, +original.u);
    EXPECT_EQ(+r.record.bits, +original.bits);

    // An empty text is written as a bare ", " and reads back as none.
    freeRecordText(original.t);
    // The writer appends, so the earlier lines must go before the exact comparison. Row 3 of
    // kKeyed is the text field.
    text.clear();
    writeHapobRecord(w, &kKeyed[3]);
    EXPECT_EQ(text, "t:\t, \r\n");
}

TEST(SchemaGrammar, FieldsOutsideTheRecordAreNeverWritten)
{
    const FieldDescriptor fields[] = {
        {nullptr, kFieldInt, 0, 0, 1},
        {nullptr, kFieldInt, 4, 0, 1000},          // runs past the record
        {nullptr, kFieldBit, 0xFFFFFFF0u, 1, 40},  // offset far outside, bits past the word
        {nullptr, kFieldEnd, 0, 0, 0},
    };
    // Twice the record size declared below: the upper 8 bytes are a guard, and the 0xAB fill makes
    // a stray zero or small number show up there.
    uint8_t buffer[16];
    std::memset(buffer, 0xAB, sizeof buffer);
    TextDbReader reader;
    initTextTokenizer(reader, "1, 2, 3, 4, 5, 6, 7, 8\r\n");
    SectionContext ctx;
    ctx.reader = &reader;
    ctx.record = buffer;
    ctx.recordSize = 8;
    // From offset 4 of an 8-byte record there is room for one 4-byte value, so of the 1000 columns
    // just the first, 2, is stored. The bit row has no place in the record at all.
    readFieldValues(ctx, fields);
    int32_t first, second;
    std::memcpy(&first, buffer, 4);
    std::memcpy(&second, buffer + 4, 4);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    for (int k = 8; k < 16; ++k)
        EXPECT_EQ(buffer[k], 0xAB) << k;
}

TEST(SchemaTable, KeywordsAndKinds)
{
    EXPECT_EQ(findSectionKeyword("UNITS"), kSecUnits);
    EXPECT_EQ(findSectionKeyword("SEVENTS"), kSecSEvents);
    EXPECT_EQ(findSectionKeyword("END"), kSecEnd);
    // Keywords are matched with their case, and an unknown or empty one gives -1, since 0 and up
    // are section numbers that index DataSchema.
    EXPECT_EQ(findSectionKeyword("units"), -1);
    EXPECT_EQ(findSectionKeyword(""), -1);
    for (int s : {kSecLocalize, kSecHaps, kSecHapob, kSecFonts, kSecMap, kSecSav, kSecOptions})
        EXPECT_TRUE(isKeyedSection(s)) << DataSchema[s].keyword;
    for (int s : {kSecUnits, kSecTerrain, kSecObStyles, kSecHotkeys, kSecGuiTrans, kSecWmVotes})
        EXPECT_FALSE(isKeyedSection(s)) << DataSchema[s].keyword;
    // Fixed counts: a change to the fields of one of these sections that alters its count must be
    // matched here. A section may also have none, as the last line shows.
    EXPECT_EQ(sectionFieldCount(kSecLocalize), 234);
    EXPECT_EQ(sectionFieldCount(kSecOptions), 165);
    EXPECT_EQ(sectionFieldCount(kSecHapob), 33);
    EXPECT_EQ(sectionFieldCount(kSecWmVotes), 0);
}
