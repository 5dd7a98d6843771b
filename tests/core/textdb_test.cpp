// The text-database reader: value readers, strings, keyword search, directives, includes,
// the writer primitives, and malformed input.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/textdb.h"
#include "platform/files.h"
#include "tests/temp_game_folder.h"

namespace fs = std::filesystem;

namespace {

// Values of every line of a reader, first value of each line as an int, directives run.
std::vector<int> lineValues(TextDbReader& r)
{
    std::vector<int> values;
    skipToNextLine(r, false);   // the texts below start with an empty line
    // The end is tested after the skip, so a last line without a line end still gives its value:
    // "...\n2" yields the 2.
    while (!r.atEnd) {
        values.push_back(readInt(r));
        skipToNextLine(r, false);
    }
    return values;
}

// Gives a test its own game folder and a fixed language, so that an include can be found under
// Localize\LOCALEN.
class TextDbFiles : public TempGameFolder {
protected:
    void SetUp() override
    {
        TempGameFolder::SetUp();
        setTextDbLanguage("LOCALEN");
    }
    void TearDown() override
    {
        // The include callback is global and outlives the test, so it is taken out here; otherwise
        // a later test's includes would still reach recordInclude.
        setIncludeSectionReader(nullptr);
        TempGameFolder::TearDown();
    }
};

// The letters in kinds pick one reader after another on the same cursor, so a reader that consumes
// too much or too little also spoils the values behind it. Range handling differs by reader:
// readInt and readFloat clamp, readUnsigned clamps large values but turns -1 into UINT32_MAX, and
// readByte keeps the low eight bits, 300 - 256 = 44. The prefix matters too: "010" is octal 8 for
// readUnsigned and 10 for readInt, which reads "0x1F" as 0.
TEST(TextDbReader, ValueReaders)
{
    // kinds: i readInt, u readUnsigned, b readBool, y readByte, f readFloat
    struct Case {
        const char* text;
        const char* kinds;
        // A double holds the whole int32 and uint32 ranges as well as FLT_MAX exactly, so one list
        // serves the five readers.
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"\r\n5", "ii", {0, 0}},                       // absent value: nothing consumed
        {"/5", "i", {0}},
        {"1, , 3", "iii", {1, 0, 3}},
        {";, 4", "ii", {0, 4}},                         // ";" starts an empty value
        {"0x1F, 010", "uu", {31, 8}},
        {"0x1F, 010", "ii", {0, 10}},
        {"yes, True, 5, no, 0, , y", "bbbbbbb", {1, 1, 1, 0, 0, 0, 1}},
        {"99999999999, -99999999999, 2147483647", "iii", {INT32_MAX, INT32_MIN, INT32_MAX}},
        {"0x1FFFFFFFF, -1, 4294967295, 0x", "uuuu", {UINT32_MAX, UINT32_MAX, UINT32_MAX, 0}},
        {"300, -1, 255", "yyy", {44, 255, 255}},
        {"1.5, -2e3, 1e300, abc, .25, 7", "ffffff", {1.5, -2000, FLT_MAX, 0, 0.25, 7}},
        {"  12  , 13", "ii", {12, 13}},
        {"1\t2 = 3,4", "ii", {1, 4}},                   // plain mode: a value ends at ","
    };
    for (const Case& c : cases) {
        TextDbReader r;
        initTextTokenizer(r, c.text);
        for (size_t i = 0; c.kinds[i] != '\0'; ++i) {
            double got = 0;
            switch (c.kinds[i]) {
            case 'i': got = readInt(r); break;
            case 'u': got = readUnsigned(r); break;
            case 'b': got = readBool(r); break;
            case 'y': got = readByte(r); break;
            case 'f': got = readFloat(r); break;
            }
            EXPECT_FLOAT_EQ(got, c.expected[i]) << c.text << " value " << i;
        }
    }
}

TEST(TextDbReader, Strings)
{
    struct Case {
        const char* text;
        // Keyed mode also ends an unquoted string at a blank or "=", as a field name needs:
        // "difficulty: 2" gives "difficulty:" with its colon. Plain mode keeps inner blanks, as in
        // "New York ".
        bool keyed;
        // No value is nullopt, while a quoted "" is an empty string; in both cases the comma
        // behind it is consumed and 7 is read next.
        std::optional<std::string> expected;
        int next;   // readInt after the string
    };
    const Case cases[] = {
        {"New York , 7", false, "New York ", 7},      // blanks before "," are kept
        {"abc  \t\r\n7", false, "abc", 0},            // trimmed at a line end
        {"\"a,b\", 7", false, "a,b", 7},
        {"abc // note", false, "abc", 0},
        {"a;b c, 7", false, "a;b c", 7},
        {"difficulty: 2", true, "difficulty:", 2},
        {"key=5", true, "key", 5},
        {"\"open\r\n7", false, "open", 0},           // missing closing quote ends at the line
        {"\"\", 7", false, "", 7},
        {", 7", false, std::nullopt, 7},
        {"\r\n", false, std::nullopt, 0},
        {"", true, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        TextDbReader r;
        initTextTokenizer(r, c.text);
        EXPECT_EQ(readString(r, c.keyed), c.expected) << c.text;
        // Shows where the string left the cursor. A 0 means it stopped at the line end, because
        // the 7 on the following line is out of reach until skipToNextLine.
        EXPECT_EQ(readInt(r), c.next) << c.text;
    }
}

TEST(TextDbReader, FindKeywordAndLines)
{
    TextDbReader r;
    initTextTokenizer(r, "// comment key: 1\r\n  a, key: 2\r\nkey: 3\r\n&&UNITS\t0, \r\n");
    // Anywhere in a line, behind comments never.
    ASSERT_NE(findKeyword(r, "key:", false, false, false), nullptr);
    // The cursor stands directly behind the keyword after a hit, so the value can be read at once.
    EXPECT_EQ(readInt(r), 2);
    // Whole lines only: the first line start that matches.
    ASSERT_NE(findKeyword(r, "key:", false, true, false), nullptr);
    EXPECT_EQ(readInt(r), 3);
    // Continuing from the cursor.
    ASSERT_NE(findKeyword(r, "&&", true, true, false), nullptr);
    // Keyed reading stops at the tab, which leaves the header's number for the next readInt.
    EXPECT_EQ(readString(r, true), "UNITS");
    EXPECT_EQ(readInt(r), 0);
    // A failed search gives up the old position: the reader ends at the end of the text, and
    // searchFailed tells this from running out of lines.
    EXPECT_EQ(findKeyword(r, "missing", true, false, false), nullptr);
    EXPECT_TRUE(r.searchFailed);
    EXPECT_TRUE(r.atEnd);

    TextDbReader h;
    initTextTokenizer(h, "\r\n1\r\n&&TERRAIN 0\r\n");
    skipToNextLine(h, false);
    EXPECT_FALSE(h.atSectionHeader);
    skipToNextLine(h, false);
    EXPECT_TRUE(h.atSectionHeader);
    EXPECT_FALSE(h.atEnd);
    skipToNextLine(h, false);
    EXPECT_TRUE(h.atEnd);
    // The end of the text counts as a section header too, so a loop over a section's rows can stop
    // on atSectionHeader alone.
    EXPECT_TRUE(h.atSectionHeader);
}

// Directives run while skipToNextLine moves on, so lines in a skipped block never reach
// lineValues. #set adds bits to the mask and #reset takes them away: after "#set 3" and "#reset 1"
// the mask is 3 & ~1 = 2, so "#ifset 1" skips and "#ifset 2" reads. Numbers may be hexadecimal,
// 0x10 matching 16.
TEST(TextDbReader, ConditionDirectives)
{
    struct Case {
        const char* text;
        uint32_t mask;
        std::vector<int> expected;
    };
    // With mask 1 the outer block is read and the inner one skipped, giving 1, 3, 4. With mask 0
    // the inner #endifset must not end the outer skip, or the 3 would appear.
    const char* const nested = "\n#ifset 1\n1\n#ifset 2\n2\n#endifset\n3\n#endifset\n4\n";
    const Case cases[] = {
        {"\n#ifset 4\n1\n#endifset\n2\n", 0, {2}},
        {"\n#ifset 4\n1\n#endifset\n2\n", 6, {1, 2}},
        {"\n#set 0x10\n#ifset 16\n1\n#endifset\n2", 0, {1, 2}},
        {"\n#set 3\n#reset 1\n#ifset 1\n1\n#endifset\n#ifset 2\n2\n#endifset\n", 0, {2}},
        {nested, 0, {4}},                  // a skipped block skips its inner blocks whole
        {nested, 1, {1, 3, 4}},
        {nested, 3, {1, 2, 3, 4}},
        {"\n#ifset 1\n1\n2\n", 0, {}},     // no "#endifset": the rest is skipped
        {"\n#ifset 1\n#set 2\n#endifset\n#ifset 2\n5\n#endifset\n", 0, {}},   // not run
        {"\n#endifset\n#unknown 1\n#set\n7\n#\n8\n", 0, {7, 8}},
        {"\n  #ifset 1\n1\n  #endifset\n2\n", 0, {2}},
    };
    for (const Case& c : cases) {
        TextDbReader r;
        initTextTokenizer(r, c.text);
        // Must be set before lineValues, whose first skip already runs directives.
        r.conditionMask = c.mask;
        EXPECT_EQ(lineValues(r), c.expected) << c.text << " mask " << c.mask;
    }
}

// The file has no line end behind its last value, so the final "c" of "abc" is lost if the reader
// drops or overwrites the last byte.
TEST_F(TextDbFiles, OpenKeepsTheLastCharacter)
{
    put("INI/Plain.INI", "&&UNITS\t0, \r\n1, abc");
    TextDbReader r;
    ASSERT_EQ(openTextDb(r, "plain"), S_OK);   // names match case-insensitively
    ASSERT_NE(findKeyword(r, "1,", false, true, false), nullptr);
    EXPECT_EQ(readString(r, false), "abc");
    EXPECT_TRUE(r.atEnd);

    put("INI/Empty.INI", "");
    TextDbReader missing;
    EXPECT_EQ(openTextDb(missing, "Empty"), E_FAIL);
    EXPECT_EQ(openTextDb(missing, "Nothing"), E_FAIL);
    // A failed open leaves no buffer in the reader, whether the file is empty or absent.
    EXPECT_EQ(missing.buffer, nullptr);

    put("DATA/X.CSV", "5\r\n");
    TextDbReader csv;
    // Folder and extension can be given by the caller; the calls without them above look in INI
    // for .INI files. A freshly opened reader stands on the first character, so the 5 is read
    // without a skip.
    ASSERT_EQ(openTextDb(csv, "X", "DATA\\", ".CSV"), S_OK);
    EXPECT_EQ(readInt(csv), 5);
}

// The callback receives only the reader, so what it sees is gathered in globals, which the test
// clears before use.
std::vector<std::string> g_opened;
int g_includeValue = 0;
void recordInclude(TextDbReader& r)
{
    // Folder and name together show which candidate was opened, for instance the localized
    // Units.INI.
    g_opened.push_back(r.folder + r.name);
    while (!r.atEnd) {   // walk it so its own directives run
        g_includeValue += readInt(r);
        skipToNextLine(r, false);
    }
}

// First single #include lines are tried: which file is chosen, and which paths are passed over
// without opening anything. Then whole files are loaded to check that circular and multiplying
// includes come to an end. The sum proves that the callback could read the included text:
// Units.INI gives 40 + 2 = 42.
TEST_F(TextDbFiles, IncludeDirective)
{
    put("Localize/LOCALEN/INI/Units.INI", "40\r\n2\r\n");
    put("INI/Local.INI", "3\r\n");
    put("Top.INI", "1\r\n");
    put("INI/Self.INI", "\r\n#include Self.INI\r\n");
    setIncludeSectionReader(recordInclude);

    struct Case {
        const char* line;
        std::vector<std::string> opened;
        int sum;
    };
    const Case cases[] = {
        {"#include Units.INI INI\\ 1", {"Localize\\LOCALEN\\INI\\Units.INI"}, 42},
        {"#include Local.INI", {"INI\\Local.INI"}, 3},            // the includer's folder
        {"#include Top.INI \"\"", {"Top.INI"}, 1},                // the game folder itself
        {"#include Missing.INI", {}, 0},                          // skipped silently
        {"#include ..\\Top.INI", {}, 0},                          // refused
        {"#include Top.INI ..\\", {}, 0},
        {"#include Units.INI INI\\..\\Localize\\ 0", {}, 0},
        {"#include /etc/passwd", {}, 0},
        {"#include", {}, 0},
    };
    for (const Case& c : cases) {
        g_opened.clear();
        g_includeValue = 0;
        TextDbReader r;
        // The empty first line is needed because a directive runs when skipToNextLine arrives at
        // its line, not when the text is loaded.
        initTextTokenizer(r, std::string("\r\n") + c.line + "\r\n");
        // A reader made from a string has no folder of its own here, and an include without a
        // folder is looked up in the includer's.
        r.folder = "INI\\";
        skipToNextLine(r, false);
        EXPECT_TRUE(r.atEnd) << c.line;
        EXPECT_EQ(g_opened, c.opened) << c.line;
        EXPECT_EQ(g_includeValue, c.sum) << c.line;
    }

    // A file already being read is not opened again, directly or through another; a load
    // that fans out (each file including the next four times) stops at its include budget.
    put("INI/Ping.INI", "\r\n#include Pong.INI\r\n");
    put("INI/Pong.INI", "\r\n#include ping.ini\r\n");
    // Fan0 to Fan7 include the next level four times and Fan8 includes nothing. Without a budget
    // that would be 4 + 16 + ... + 65536 = 87380 opens, though no file ever includes itself.
    for (int level = 0; level < 9; ++level) {
        std::string text = "\r\n";
        for (int k = 0; level < 8 && k < 4; ++k) text += "#include Fan" + std::to_string(level + 1) + ".INI\r\n";
        put("INI/Fan" + std::to_string(level) + ".INI", text);
    }
    const struct {
        const char* file;
        size_t opened;
    } loads[] = {{"Self", 0}, {"Ping", 1}, {"Fan0", 256}};
    // Self opens nothing because it is already being read. Ping opens Pong, whose "ping.ini" is
    // recognized as the open file despite its case, so the count is 1.
    for (const auto& load : loads) {
        g_opened.clear();
        TextDbReader top;
        ASSERT_EQ(openTextDb(top, load.file), S_OK);
        skipToNextLine(top, false);
        EXPECT_EQ(g_opened.size(), load.opened) << load.file;
    }
}

// The writer calls append to one string in file order; the value and its ", " come from the
// caller, between the key and the line end. The result is checked byte by byte, then on disk, then
// through the reader.
TEST_F(TextDbFiles, WriterPrimitives)
{
    std::string text;
    writeSectionHeaderLine(text, "OPTIONS", 0);
    writeFieldKey(text, "popupalpha:");
    text += "150, ";
    writeLineEnd(text);
    writeFileEnd(text);
    // The length is given because the text ends in a NUL that a plain literal would lose: 15 bytes
    // of header line, 19 of field line, an empty line of 2 and the NUL make 37.
    EXPECT_EQ(text, std::string("&&OPTIONS\t0, \r\npopupalpha:\t150, \r\n\r\n\0", 37));

    put("INI/Opt.INI", "old");
    ASSERT_EQ(writeTextDbFile(text, "Opt"), S_OK);
    // Opened in binary so that the "\r\n" pairs and the NUL are compared as stored.
    std::ifstream in(root_ / "INI" / "Opt.INI", std::ios::binary);
    const std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(back, text);

    // Read back through the reader: the trailing NUL ends it cleanly.
    TextDbReader r;
    ASSERT_EQ(openTextDb(r, "Opt"), S_OK);
    ASSERT_NE(findKeyword(r, "popupalpha:", false, true, false), nullptr);
    EXPECT_EQ(readInt(r), 150);

    // A folder that does not exist is a failure; the writer does not create it.
    EXPECT_EQ(writeTextDbFile(text, "Opt", "NoSuchFolder\\"), E_FAIL);
    fs::create_directories(root_ / "INI" / "Dir.INI");
    EXPECT_EQ(writeTextDbFile(text, "Dir"), E_FAIL);   // a folder stands in the way
    EXPECT_TRUE(fs::is_directory(root_ / "INI" / "Dir.INI"));
}

// Runs the readers over broken, huge and random texts, far past the values a line holds, and
// checks that the cursor stays in the buffer and the end is reached.
TEST(TextDbReader, MalformedInputNeverEscapesTheBuffer)
{
    std::vector<std::string> cases = {
        "&&UNITS",                                  // header with no number
        "&&",                                       // header at the very end
        "&&UNITS\t0, \r\n1, \"open quote",          // missing closing quote at the end
        "&&UNITS\t0, \r\n1, abc, 2.5e",             // truncated row
        "99999999999999999999999999999999, -1e99999, 0x, 0x1FFFFFFFFFFFFFFFFFFF",
        "#", "#include", "#ifset", "#set", "/", "//", "\"", "\r", "=;,",
        "#include \"\" \"\" 1\r\n#ifset\r\n#endifset",
    };
    std::string wide = "&&UNITS\t0, \r\n1";
    for (int i = 0; i < 10000; ++i)
        wide += ", 12345";
    cases.push_back(wide);
    std::string longNumber(5000, '9');
    cases.push_back(longNumber + "." + longNumber);
    // The fixed seed gives the same garbage on each run, so a failure can be repeated.
    std::mt19937 gen(7);
    for (int n = 0; n < 20; ++n) {
        std::string garbage(512, '\0');
        for (char& c : garbage)
            c = static_cast<char>(gen() & 0xFF);
        cases.push_back(garbage);
        // The literal has 13 characters, so index 13 picks its closing NUL and embedded NULs are
        // tried as well.
        for (char& c : garbage)   // garbage made of the reader's own punctuation
            c = "\"/,;=\r\n #&x0\t"[gen() % 14];
        cases.push_back(garbage);
    }

    for (const std::string& text : cases) {
        TextDbReader r;
        initTextTokenizer(r, text);
        int steps = 0;
        // The step limit turns a reader that no longer advances into a failed check instead of an
        // endless loop.
        while (!r.atEnd && steps < 100000) {
            findKeyword(r, "&&", true, true, false);
            readString(r, true);
            readInt(r);
            // 120 rounds of five reads are 600 values, more than the short rows hold, so the
            // readers are also called at a line end and at the end of the text. Only the row of
            // 10,001 numbers is longer.
            for (int col = 0; col < 120; ++col) {
                readString(r, false);
                readFloat(r);
                readUnsigned(r);
                readBool(r);
                skipValue(r, col & 1);
            }
            skipToNextLine(r, false);
            ++steps;
        }
        EXPECT_TRUE(r.atEnd) << "did not finish";
        EXPECT_GE(r.cursor, r.buffer.get());
        // Strictly below the end: even a finished reader must rest on a byte that belongs to the
        // buffer.
        EXPECT_LT(r.cursor, r.buffer.get() + r.size);
    }
}

} // namespace
