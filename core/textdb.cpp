// The text-database reader and the writer primitives.
#include "core/textdb.h"

#include <cctype>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/app_window.h"
#include "core/files.h"
#include "core/log.h"
#include "platform/files.h"

namespace {

// Character classes. NUL belongs to every class, so the final NUL ends every scan.
enum : uint8_t {
    kLineEnd = 1 << 0,      // CR LF
    kBlank = 1 << 1,        // space tab
    kAbsent = 1 << 2,       // CR LF "/": no value here
    kKeyedEnd = 1 << 3,     // , ; CR LF space tab =
    kPlainEnd = 1 << 4,     // , CR LF
    kQuoteEnd = 1 << 5,     // " CR LF
    kKeySep = 1 << 6,       // space tab =
};

// Built at compile time as one byte of class bits per character, so each scan below costs a single
// table lookup per step. A character that isn't listed belongs to no class and is ordinary value
// text.
struct CharClasses {
    uint8_t bits[256] = {};
    constexpr CharClasses()
    {
        const auto of = [this](char c) -> uint8_t& { return bits[static_cast<unsigned char>(c)]; };
        // The result is 0xBD: NUL stops the loops that run until a class is met, but is left out
        // of the two classes whose loops run while a class lasts. With either bit set, those loops
        // would walk off the end of the buffer.
        bits[0] = 0xFF & ~(kBlank | kKeySep);   // never stepped over
        of('\r') = of('\n') = kLineEnd | kAbsent | kKeyedEnd | kPlainEnd | kQuoteEnd;
        of(' ') = of('\t') = kBlank | kKeyedEnd | kKeySep;
        // A slash only matters as the first character of a value. Inside one, as in "a/b", it is
        // ordinary text, and the scans test for "//" themselves.
        of('/') = kAbsent;
        of(',') = kKeyedEnd | kPlainEnd;
        of(';') = kKeyedEnd;
        of('=') = kKeyedEnd | kKeySep;
        of('"') = kQuoteEnd;
    }
};
constexpr CharClasses kClasses;

// The cast keeps bytes of 0x80 and above, as UTF-8 text has, from becoming negative indexes.
inline bool is(char c, uint8_t cls) { return (kClasses.bits[static_cast<uint8_t>(c)] & cls) != 0; }
inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The outermost file has depth 0, so a file at depth 8 can still be read but its own includes are
// refused.
constexpr int kMaxIncludeDepth = 8;
// Includes one load may open in all: a file that includes another several times on every
// level would otherwise cost that count to the eighth power of reads.
constexpr int kMaxIncludesPerLoad = 256;
IncludeSectionReader g_includeSectionReader = nullptr;
std::string g_language = "LOCALEN";

// What the cursor stands on before a value is read.
enum class ValueState { Absent, Empty, Present };

// Tells the readers whether to leave the cursor, step over a separator or parse. A quoted empty
// string counts as Present because it starts with a quote, which is how readString can return an
// empty text rather than nothing.
ValueState valueState(const TextDbReader& r)
{
    if (r.cursor == nullptr || is(*r.cursor, kAbsent))   // NUL counts as absent too
        return ValueState::Absent;
    if (*r.cursor == ',' || *r.cursor == ';')
        return ValueState::Empty;
    return ValueState::Present;
}

// Steps over leading blanks and a sign; true when the sign is a minus.
bool skipBlanksAndSign(const char*& p)
{
    while (isBlank(*p))
        ++p;
    if (*p == '+' || *p == '-')
        return *p++ == '-';
    return false;
}

// Signed decimal: leading blanks and a sign, then digits; saturates far beyond 32 bits.
int64_t parseDecimal(const char* p)
{
    const bool negative = skipBlanksAndSign(p);
    uint64_t v = 0;
    while (*p >= '0' && *p <= '9') {
        // Once v reaches 2^40, further digits are read but dropped. The last step taken starts
        // below 2^40, so v stays under about 1.1e13 and can't wrap, while still being far enough
        // out for clampToInt32 to pin it: a long row of nines ends as 2147483647.
        if (v < (uint64_t(1) << 40))
            v = v * 10 + uint64_t(*p - '0');
        ++p;
    }
    const int64_t s = static_cast<int64_t>(v);
    return negative ? -s : s;
}

int32_t clampToInt32(int64_t v)
{
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Unsigned with base prefixes, as a 32-bit strtoul: out of range gives 0xFFFFFFFF, a
// minus sign negates modulo 2^32.
uint32_t parseUnsigned(const char* p)
{
    const bool negative = skipBlanksAndSign(p);
    uint64_t v = 0;
    bool overflow = false;
    // Pinning v at the 32-bit maximum keeps the next multiplication within 64 bits however many
    // digits follow. The flag remembers the overflow.
    auto add = [&](uint64_t base, int digit) {
        v = v * base + uint64_t(digit);
        if (v > UINT32_MAX) {
            overflow = true;
            v = UINT32_MAX;
        }
    };
    // A digit must follow the "x". A bare "0x" falls through to the octal branch, which reads the
    // 0 and stops.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && hexDigit(p[2]) >= 0) {
        for (p += 2; hexDigit(*p) >= 0; ++p)
            add(16, hexDigit(*p));
    } else if (p[0] == '0') {
        // The leading zero is itself read as an octal digit. "010" gives 8, and "08" gives 0
        // because the 8 ends the scan.
        for (; *p >= '0' && *p <= '7'; ++p)
            add(8, *p - '0');
    } else {
        for (; *p >= '0' && *p <= '9'; ++p)
            add(10, *p - '0');
    }
    // Tested before the sign, so an overflowing negative number also gives 0xFFFFFFFF. "-1"
    // doesn't overflow and becomes 4294967295 by the negation below.
    if (overflow)
        return UINT32_MAX;
    const uint32_t u = static_cast<uint32_t>(v);
    return negative ? 0u - u : u;
}

// Decimal floating point (digits, point, exponent); hexadecimal, "inf" and "nan" forms
// read as far as their decimal start. Out-of-range values stop at the largest float.
float parseFloat(const char* p)
{
    while (isBlank(*p))
        ++p;
    const char* start = p;
    if (*p == '+' || *p == '-')
        ++p;
    bool digits = false;
    bool fraction = false;
    // Accepts digits and a single point; a second point ends the number, so "1.2.3" reads as 1.2.
    for (;; ++p) {
        if (*p >= '0' && *p <= '9') {
            digits = true;
        } else if (*p == '.' && !fraction) {
            fraction = true;
        } else {
            break;
        }
    }
    if (!digits)
        return 0.0f;
    // The exponent is taken only when at least one digit follows it. "2e" reads as 2 and "1.5e3"
    // as 1500.
    if ((*p == 'e' || *p == 'E')) {
        const char* e = p + 1;
        if (*e == '+' || *e == '-')
            ++e;
        if (*e >= '0' && *e <= '9') {
            while (*e >= '0' && *e <= '9')
                ++e;
            p = e;
        }
    }
    // Only the checked span is handed to strtod, which on the raw text would also accept forms
    // such as "0x10" and read 16. Here that text gives 0. Spans of up to 63 characters use the
    // stack buffer, longer ones a heap copy.
    const size_t len = static_cast<size_t>(p - start);
    double d;
    char local[64];
    if (len < sizeof(local)) {
        std::memcpy(local, start, len);
        local[len] = '\0';
        d = std::strtod(local, nullptr);
    } else {
        d = std::strtod(std::string(start, len).c_str(), nullptr);
    }
    // strtod returns infinity when the text exceeds a double, and this comparison catches that as
    // well as doubles too large for a float.
    if (d > FLT_MAX)
        return FLT_MAX;
    if (d < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(d);
}

void refuseInclude(const char* why, const std::string& what)
{
    writeLog(gAppWindow, "Include refused (%s): \"%.60s\"\n", why, what.c_str());
}

// Behind an "ifset" whose mask does not match: moves the cursor just behind the
// "#endifset" that closes the block, skipping nested blocks whole and running nothing.
// Without one the rest of the file is skipped.
void skipConditionalBlock(TextDbReader& r)
{
    // Counts the nested blocks still open. In "#ifset 1, #ifset 2, #endifset, #endifset" on four
    // lines, skipping from the first, the inner "#ifset" raises depth to 1, the first "#endifset"
    // lowers it to 0 and the second one ends the skip.
    int depth = 0;
    for (;;) {
        const char* p = r.cursor;
        if (std::strncmp(p, "#endifset", 9) == 0) {
            if (depth == 0) {
                p += 9;
                while (is(*p, kKeySep))
                    ++p;
                r.cursor = const_cast<char*>(p);
                r.atEnd = *p == '\0';
                return;
            }
            --depth;
        } else if (std::strncmp(p, "#ifset", 6) == 0 && is(p[6], kKeyedEnd)) {
            ++depth;
        }
        // Raw stepping is essential: otherwise skipToNextLine would run the directives inside the
        // block that is being skipped.
        skipToNextLine(r, true);
        if (r.atEnd)
            return;
    }
}

// A file's path as the include check compares it: one separator, upper case (names are
// matched case-insensitively).
std::string includeKey(const std::string& path)
{
    std::string key = path;
    // toupper is undefined for negative values other than EOF, hence the unsigned cast.
    for (char& c : key)
        c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

// Takes name, folder and localised flag from the directive line, builds the path, and hands the
// opened file to the registered section reader. A refusal is logged and the load goes on with the
// next line. The name must carry its own extension, since the file is opened with an empty one.
void runInclude(TextDbReader& r)
{
    const std::optional<std::string> name = readString(r, true);
    std::optional<std::string> folder = readString(r, true);
    const bool localised = readBool(r);
    if (!name)
        return;
    if (!r.ownSections.empty()) {
        refuseInclude("this file holds only its own sections", *name);
        return;
    }
    if (!plat::isPlainFileName(*name)) {
        refuseInclude("not a plain file name", *name);
        return;
    }
    std::string path;
    if (folder) {
        // The folder is one plain folder name, written with or without its separator.
        std::string f = *folder;
        while (!f.empty() && (f.back() == '\\' || f.back() == '/'))
            f.pop_back();
        if (!f.empty() && !plat::isPlainFileName(f)) {
            refuseInclude("not a plain folder name", *folder);
            return;
        }
        // A folder given as an empty text means no folder at all, whereas a missing one falls back
        // to the including file's folder.
        path = f.empty() ? std::string() : f + "\\";
    } else {
        path = r.folder;
    }
    if (localised) {
        if (!plat::isPlainFileName(g_language)) {
            refuseInclude("not a plain language folder", g_language);
            return;
        }
        // With language "LOCALEN" and folder "DATA" the path becomes "Localize\LOCALEN\DATA\".
        path = "Localize\\" + g_language + "\\" + path;
    }
    if (r.includeDepth >= kMaxIncludeDepth) {
        refuseInclude("includes nested too deep", *name);
        return;
    }
    const std::string key = includeKey(path + *name);
    TextDbReader* outermost = &r;
    // Walks from this file outwards through every file still open. This catches a file including
    // itself as well as longer cycles, and leaves outermost on the file that holds the shared
    // count.
    for (TextDbReader* open = &r; open != nullptr; open = open->includedBy) {
        if (includeKey(textDbPath(open->name.c_str(), open->folder.c_str(), open->extension.c_str())) == key) {
            refuseInclude("the file is already being read", *name);
            return;
        }
        outermost = open;
    }
    if (outermost->includesRun >= kMaxIncludesPerLoad) {
        refuseInclude("too many includes in one load", *name);
        return;
    }
    // Counted before the open, so includes that turn out to be missing use up the limit too.
    ++outermost->includesRun;
    TextDbReader included;
    included.includeDepth = r.includeDepth + 1;
    // The link points at a reader that outlives this local one, so it stays valid for the whole
    // nested read. The included buffer is freed when this function returns.
    included.includedBy = &r;
    included.onlySections = r.onlySections;
    if (failed(openTextDb(included, name->c_str(), path.c_str(), "")))
        return;   // a missing include is skipped
    if (g_includeSectionReader != nullptr)
        g_includeSectionReader(included);
}

} // namespace

// Null and empty differ: name "UNITS" with both others null gives "INI\UNITS.INI", while empty
// texts add nothing.
std::string textDbPath(const char* name, const char* folder, const char* extension)
{
    std::string path = folder != nullptr ? folder : "INI\\";
    path += name != nullptr ? name : "";
    path += extension != nullptr ? extension : ".INI";
    return path;
}

HRESULT openTextDb(TextDbReader& reader, const char* name, const char* folder,
                   const char* extension)
{
    // Cleared before the read so that a failed open can't leave the previous file's text behind.
    // The mask, include links and section lists are not touched, which lets runInclude set them
    // before opening.
    reader.buffer.reset();
    reader.size = 0;
    reader.cursor = nullptr;
    reader.searchFailed = reader.atEnd = reader.atSectionHeader = 0;

    const std::string path = textDbPath(name, folder, extension);
    uint32_t bytes = 0;
    const std::unique_ptr<uint8_t[]> data = readWholeFile(path.c_str(), bytes);
    if (!data)
        return E_FAIL;
    // One byte more than the file: the terminating NUL never costs the last character.
    reader.buffer = std::make_unique<char[]>(size_t(bytes) + 1);
    std::memcpy(reader.buffer.get(), data.get(), bytes);
    reader.buffer[bytes] = '\0';
    reader.size = bytes + 1;
    reader.cursor = reader.buffer.get();
    reader.name = name != nullptr ? name : "";
    reader.folder = folder != nullptr ? folder : "INI\\";
    reader.extension = extension != nullptr ? extension : ".INI";
    return S_OK;
}

// Even an empty text gets a one-byte buffer holding the NUL. Names, mask and section lists keep
// what they had.
void initTextTokenizer(TextDbReader& reader, std::string_view text)
{
    reader.buffer = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(reader.buffer.get(), text.data(), text.size());
    reader.buffer[text.size()] = '\0';
    reader.size = static_cast<uint32_t>(text.size() + 1);
    reader.cursor = reader.buffer.get();
    reader.searchFailed = reader.atEnd = reader.atSectionHeader = 0;
}

// Moves the cursor without interpreting anything. It can set atEnd but doesn't clear it;
// skipToNextLine and findKeyword do that.
void skipValue(TextDbReader& reader, bool keyedMode)
{
    char* p = reader.cursor;
    if (p == nullptr)
        return;
    const uint8_t end = keyedMode ? kKeyedEnd : kPlainEnd;
    while (!is(*p, end)) {
        if (p[0] == '/' && p[1] == '/')
            break;
        // Quoted text is crossed as a unit, so commas and "//" inside it don't end the value. An
        // unclosed quote stops at the line end.
        if (*p == '"') {
            ++p;
            while (!is(*p, kQuoteEnd))
                ++p;
            if (*p == '"')
                ++p;
            continue;
        }
        ++p;
    }
    // Just one separator is consumed, so "1,,2" reads as 1, an empty value and 2.
    if (*p == ',' || *p == ';')
        ++p;
    while (is(*p, kKeySep))
        ++p;
    reader.cursor = p;
    if (*p == '\0')
        reader.atEnd = 1;
}

namespace {

// A value read by parse from the cursor, then the cursor moved past it. An empty value is
// skipped and reads as zero; an absent one reads as zero and moves nothing.
template <typename T, typename Parse>
T readValue(TextDbReader& reader, Parse parse)
{
    switch (valueState(reader)) {
    case ValueState::Absent:
        // The cursor stays on the line end, so reading more fields than a line holds yields zeros
        // instead of running into the next line.
        return T{};
    case ValueState::Empty:
        skipValue(reader, false);
        return T{};
    case ValueState::Present:
        break;
    }
    // parse gets a copy of the pointer, and skipValue does the moving. Text behind the number goes
    // with it: "12abc,7" reads 12 and then 7.
    const T value = parse(reader.cursor);
    skipValue(reader, false);
    return value;
}

} // namespace

bool readBool(TextDbReader& reader)
{
    return readValue<bool>(reader, [](const char* p) {
        const char c = *p;
        // Words parse as 0, so the first character decides: "yes" is true and "no" is false.
        return parseDecimal(p) != 0 || c == 'T' || c == 't' || c == 'Y' || c == 'y';
    });
}

uint8_t readByte(TextDbReader& reader)
{
    // Clamped to 32 bits first and then cut to the low byte: 300 gives 44 and -1 gives 255.
    return static_cast<uint8_t>(readInt(reader));
}

int32_t readInt(TextDbReader& reader)
{
    return readValue<int32_t>(reader, [](const char* p) { return clampToInt32(parseDecimal(p)); });
}

float readFloat(TextDbReader& reader)
{
    return readValue<float>(reader, parseFloat);
}

uint32_t readUnsigned(TextDbReader& reader)
{
    return readValue<uint32_t>(reader, parseUnsigned);
}

std::optional<std::string> readString(TextDbReader& reader, bool keyedMode)
{
    switch (valueState(reader)) {
    case ValueState::Absent:
        return std::nullopt;
    case ValueState::Empty:
        skipValue(reader, keyedMode);
        return std::nullopt;
    case ValueState::Present:
        break;
    }
    const char* start = reader.cursor;
    const char* end;
    // There is no escape for a quote inside a quoted string; the next quote ends it, and its
    // blanks are kept.
    if (*start == '"') {
        ++start;
        end = start;
        while (!is(*end, kQuoteEnd))
            ++end;
    } else {
        const uint8_t stop = keyedMode ? kKeyedEnd : kPlainEnd;
        end = start;
        while (!is(*end, stop) && !(end[0] == '/' && end[1] == '/'))
            ++end;
        // A string that runs to a line end or a comment loses its trailing blanks; one
        // that ends at a separator keeps them.
        if (*end == '\r' || *end == '\n' || *end == '/' || *end == '\0')
            while (end > start && isBlank(end[-1]))
                --end;
    }
    // Copied before skipValue, which scans the same value again from the unmoved cursor.
    std::string value(start, static_cast<size_t>(end - start));
    skipValue(reader, keyedMode);
    return value;
}

// Unless rawLines is set, stepping between lines runs directives, so a search can change the
// condition mask and load included files.
const char* findKeyword(TextDbReader& reader, const char* keyword, bool continueFromCursor,
                        bool wholeLines, bool rawLines)
{
    if (reader.buffer == nullptr || keyword == nullptr)
        return nullptr;
    if (!continueFromCursor || reader.cursor == nullptr)
        reader.cursor = reader.buffer.get();
    reader.searchFailed = 0;
    reader.atEnd = 0;
    const size_t length = std::strlen(keyword);
    while (*reader.cursor != '\0') {
        char* const before = reader.cursor;
        const char c = *before;
        if (c == '\r' || c == '\n' || (c == '/' && before[1] == '/')) {
            skipToNextLine(reader, rawLines);
        } else if (isBlank(c)) {
            ++reader.cursor;
        } else if (std::strncmp(before, keyword, length) == 0) {
            char* p = before + length;
            while (is(*p, kKeySep))
                ++p;
            reader.cursor = p;
            reader.atEnd = *p == '\0';
            return p;
        } else if (wholeLines) {
            skipToNextLine(reader, rawLines);
        } else {
            skipValue(reader, true);
        }
        // The loop condition proved this byte isn't NUL, so one forced step reaches the final NUL
        // at the furthest.
        if (reader.cursor == before)   // never stand still
            ++reader.cursor;
    }
    reader.searchFailed = 1;
    reader.atEnd = 1;
    return nullptr;
}

void skipToNextLine(TextDbReader& reader, bool rawLines)
{
    // Reported as both end and section header, so loops waiting for either one stop.
    if (reader.cursor == nullptr) {
        reader.atEnd = reader.atSectionHeader = 1;
        return;
    }
    for (;;) {
        char* p = reader.cursor;
        while (!is(*p, kLineEnd))
            ++p;
        // CR LF, a lone CR and a lone LF each count as one line end. Empty lines are therefore not
        // merged, and the cursor can come to rest on one.
        if (*p == '\r')
            ++p;
        if (*p == '\n')
            ++p;
        while (isBlank(*p))
            ++p;
        reader.cursor = p;
        reader.atEnd = 0;
        reader.atSectionHeader = 0;
        if (*p == '\0') {
            reader.atEnd = 1;
            // The end also counts as a header, so a loop over the rows of a section needs only one
            // test.
            reader.atSectionHeader = 1;
            return;
        }
        if (rawLines)
            return;
        if (p[0] == '&' && p[1] == '&') {
            reader.atSectionHeader = 1;
            return;
        }
        if (*p != '#')
            return;
        // Runs the directive, then loops to move past whatever is left of its line. Several
        // directives in a row are handled in one call, and the caller sees the first ordinary
        // line, header or end after them.
        ++reader.cursor;
        const std::optional<std::string> word = readString(reader, true);
        if (word)
            processDirectives(*word, reader);
    }
}

// Words are compared with case. "endifset" needs no branch: when a block matched, its closing line
// is simply stepped over.
void processDirectives(const std::string& word, TextDbReader& reader)
{
    if (word == "include") {
        runInclude(reader);
    } else if (word == "set") {
        reader.conditionMask |= readUnsigned(reader);
    } else if (word == "reset") {
        // Clears just the named bits: a mask of 6 after "reset 4" is 2.
        reader.conditionMask &= ~readUnsigned(reader);
    } else if (word == "ifset") {
        const uint32_t mask = readUnsigned(reader);
        // One shared bit is enough to run the block. With a mask of 5, "ifset 6" runs (4 is
        // shared) and "ifset 2" is skipped; "ifset 0" or a missing value is skipped whatever the
        // mask.
        if ((reader.conditionMask & mask) == 0)
            skipConditionalBlock(reader);
    }
}

void setIncludeSectionReader(IncludeSectionReader fn)
{
    g_includeSectionReader = fn;
}

// Stored as given; runInclude checks it each time a localised include is met.
void setTextDbLanguage(std::string_view language)
{
    g_language.assign(language);
}

const std::string& textDbLanguage()
{
    return g_language;
}

void writeSectionHeaderLine(std::string& out, const char* keyword, int32_t value)
{
    // The longest text, "-2147483648, ", takes 13 characters and the terminator.
    char number[24];
    std::snprintf(number, sizeof(number), "%d, ", value);
    out += "&&";
    out += keyword != nullptr ? keyword : "";
    out += '\t';
    out += number;
    out += "\r\n";
}

void writeFieldKey(std::string& out, const char* name)
{
    out += name != nullptr ? name : "";
    out += '\t';
}

void writeLineEnd(std::string& out)
{
    out += "\r\n";
}

void writeFileEnd(std::string& out)
{
    out += "\r\n";
    // Appended as a character, so the NUL counts in the string's size and is saved with the rest.
    out += '\0';
}

HRESULT writeTextDbFile(const std::string& text, const char* name, const char* folder,
                        const char* extension)
{
    const std::string path = textDbPath(name, folder, extension);
    // Passes the length explicitly, because the text holds a NUL once writeFileEnd has run.
    return writeBuffersToNewFile(path.c_str(), {plat::ConstBuffer{text.data(), text.size()}});
}
