// The text-database reader (a whole file walked with a cursor: value readers, keyword
// search, line stepping and the "#" directives) and the writer primitives.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

// One open text database. The buffer always ends with a NUL one byte behind the data,
// so every scan stops there.
struct TextDbReader {
    std::string name;           // base name of the file
    std::string folder;         // folder prefix the path was built from
    std::string extension;      // extension the path was built from
    std::unique_ptr<char[]> buffer;
    uint32_t size = 0;          // bytes in the buffer, the final NUL included
    uint32_t conditionMask = 0; // tested by "ifset", changed by "set" and "reset"
    uint32_t searchFailed = 0;  // a keyword search ran to the end
    uint32_t atEnd = 0;         // the cursor stands on a NUL
    uint32_t atSectionHeader = 0;   // the line under the cursor begins with "&&" (or the end)
    char* cursor = nullptr;
    int includeDepth = 0;       // how deep this file sits in a chain of includes
    TextDbReader* includedBy = nullptr;   // the file whose include opened this one
    int includesRun = 0;        // on the outermost file: includes opened during its load
    // Not empty: the rows of every other section are read past (and so in the files it
    // includes).
    std::vector<int> onlySections;
    // Not empty: a file that may hold only these sections (a person's own files): another
    // section is read past with a log line, and an "include" is refused.
    std::vector<int> ownSections;
};

// Opens folder + name + extension (a game path; folder default "INI\\", extension default
// ".INI", a given empty text is used as given) and loads it whole. E_FAIL for a missing,
// empty or over-256-MB file; the reader then holds no buffer. The condition mask is left
// for the caller to set.
HRESULT openTextDb(TextDbReader& reader, const char* name, const char* folder = nullptr,
                   const char* extension = nullptr);
// Sets the reader over a private copy of a text (a command line, a single line).
void initTextTokenizer(TextDbReader& reader, std::string_view text);

// Value readers: read the value at the cursor and step past it and its separator. An
// absent value (cursor on NUL, CR, LF or "/") reads as 0 and leaves the cursor in place;
// an empty value ("," or ";") reads as 0.
bool readBool(TextDbReader& reader);        // non-zero number, or a word starting T t Y y
uint8_t readByte(TextDbReader& reader);     // decimal, low 8 bits
int32_t readInt(TextDbReader& reader);      // decimal, clamped to the 32-bit range
float readFloat(TextDbReader& reader);
uint32_t readUnsigned(TextDbReader& reader);    // "0x" hexadecimal, leading "0" octal, else decimal
// A string value, quoted or plain; nothing for an absent or empty value. Keyed mode ends
// a plain string at a blank, ",", ";" or "=" as well as at a line end; plain mode only at
// "," and line ends, and cuts it at "//".
std::optional<std::string> readString(TextDbReader& reader, bool keyedMode);
// Steps past the current value, its separator and the blanks behind it.
void skipValue(TextDbReader& reader, bool keyedMode);

// Searches for a keyword (prefix compare) from the buffer start, or from the cursor when
// continueFromCursor is set; with wholeLines only at line starts. Returns the position
// behind the keyword and its blanks, or null (searchFailed and atEnd set).
const char* findKeyword(TextDbReader& reader, const char* keyword, bool continueFromCursor,
                        bool wholeLines, bool rawLines);
// Moves to the start of the next line. Unless rawLines is set, directive lines ("#...")
// are run and stepped over, and a "&&" line sets atSectionHeader.
void skipToNextLine(TextDbReader& reader, bool rawLines);
// Runs one directive word ("include", "set", "reset", "ifset"); others are ignored.
void processDirectives(const std::string& word, TextDbReader& reader);

// Reads the sections of an included file. The section reader registers itself here; with
// none registered an include is opened and dropped.
using IncludeSectionReader = void (*)(TextDbReader& included);
void setIncludeSectionReader(IncludeSectionReader fn);
// The language folder under "Localize\\" for localised files ("LOCALEN" until set).
void setTextDbLanguage(std::string_view language);
const std::string& textDbLanguage();

// The game path folder + name + extension with the same defaults as openTextDb.
std::string textDbPath(const char* name, const char* folder = nullptr,
                       const char* extension = nullptr);

// Writer primitives: the text of a file is built in memory and saved whole.
// "&&" + keyword, a tab, the value as "%d, ", CR LF.
void writeSectionHeaderLine(std::string& out, const char* keyword, int32_t value);
// The field name and a tab.
void writeFieldKey(std::string& out, const char* name);
void writeLineEnd(std::string& out);                // CR LF
void writeFileEnd(std::string& out);                // CR LF and one NUL after the last section
// Saves the text to folder + name + extension; the old file is replaced only once the new
// one is whole. E_FAIL when it cannot be written.
HRESULT writeTextDbFile(const std::string& text, const char* name, const char* folder = nullptr,
                        const char* extension = nullptr);
