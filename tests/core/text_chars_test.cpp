// A text's bytes read as characters: UTF-8 sequences, bytes of single-byte text, and the cuts
// and steps that keep characters whole.
#include "core/text_chars.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<char32_t, size_t>> charsOf(std::string_view text)
{
    std::vector<std::pair<char32_t, size_t>> out;
    for (size_t at = 0; at < text.size();) {
        const TextChar c = textCharAt(text, at);
        out.emplace_back(c.code, c.size);
        at += c.size;
    }
    return out;
}

} // namespace

// A valid UTF-8 sequence is one character; any byte that begins none (single-byte text, a
// sequence cut short, an overlong form, a surrogate, a code point past U+10FFFF) is the
// Windows Western character of that byte alone.
TEST(TextChars, BytesAreReadAsCharacters)
{
    using C = std::vector<std::pair<char32_t, size_t>>;
    const struct {
        std::string text;
        C chars;
    } cases[] = {
        {"caf\xC3\xA9", {{'c', 1}, {'a', 1}, {'f', 1}, {0xE9, 2}}},
        {"\xC3\x9F\xC3\x96", {{0xDF, 2}, {0xD6, 2}}},
        {"\xC2\xB6", {{0xB6, 2}}},                                  // the pilcrow, one character
        {"\xE2\x82\xAC\xF0\x9F\x98\x80", {{0x20AC, 3}, {0x1F600, 4}}},
        {"caf\xE9", {{'c', 1}, {'a', 1}, {'f', 1}, {0xE9, 1}}},     // single-byte text
        {"\x80\x81\xB6\x92", {{0x20AC, 1}, {0x81, 1}, {0xB6, 1}, {0x2019, 1}}},
        {"\xC3", {{0xC3, 1}}},                                      // cut short at the end
        {"\xC3(", {{0xC3, 1}, {'(', 1}}},
        {"\xE2\x82(", {{0xE2, 1}, {0x201A, 1}, {'(', 1}}},
        {"\xC0\xAF", {{0xC0, 1}, {0xAF, 1}}},                       // overlong
        {"\xE0\x80\xAF", {{0xE0, 1}, {0x20AC, 1}, {0xAF, 1}}},       // overlong
        {"\xED\xA0\x80", {{0xED, 1}, {0xA0, 1}, {0x20AC, 1}}},       // a surrogate
        {"\xF4\x90\x80\x80", {{0xF4, 1}, {0x90, 1}, {0x20AC, 1}, {0x20AC, 1}}},
        {std::string("a\0b", 3), {{'a', 1}, {0, 1}, {'b', 1}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(charsOf(c.text), c.chars) << c.text;
}

// Cuts and caret steps land only between characters: "a", "é", "€", a single-byte "°", "b".
TEST(TextChars, CutsAndStepsKeepCharactersWhole)
{
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xB0" "b";   // starts 0 1 3 6 7, size 8
    const struct {
        size_t at, whole, next, previous;
    } cases[] = {
        {0, 0, 1, 0}, {1, 1, 3, 0}, {2, 1, 3, 1}, {3, 3, 6, 1}, {4, 3, 6, 3}, {5, 3, 6, 3},
        {6, 6, 7, 3}, {7, 7, 8, 6}, {8, 8, 8, 7}, {20, 8, 8, 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wholeCharsWithin(text, c.at), c.whole) << c.at;
        EXPECT_EQ(nextCharStart(text, c.at), c.next) << c.at;
        EXPECT_EQ(previousCharStart(text, c.at), c.previous) << c.at;
    }
    EXPECT_EQ(headOfWholeChars(text, 5), "a\xC3\xA9");
    // A run of single-byte characters in 0x80..0xBF is cut where the limit says.
    EXPECT_EQ(headOfWholeChars(std::string(9, '\xB0'), 4), std::string(4, '\xB0'));
    EXPECT_EQ(headOfWholeChars("", 4), "");
}

// Every byte's Windows Western character leads back to that byte; a character the code page
// lacks has none. UTF-8 written is read back as the same character.
TEST(TextChars, WindowsWesternBytesAndUtf8RoundTrip)
{
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(windowsWesternByte(windowsWesternChar(uint8_t(b))), b) << b;
    EXPECT_EQ(windowsWesternByte(0x20AC), 0x80);
    EXPECT_EQ(windowsWesternByte(0x2019), 0x92);
    EXPECT_EQ(windowsWesternByte(0x100), -1);
    EXPECT_EQ(windowsWesternByte(0x4E2D), -1);

    for (const char32_t code : {U'A', char32_t(0xE9), char32_t(0x7FF), char32_t(0x800), char32_t(0x20AC),
                                char32_t(0xFFFF), char32_t(0x10000), char32_t(0x10FFFF)}) {
        std::string s;
        appendUtf8(s, code);
        const TextChar c = textCharAt(s, 0);
        EXPECT_EQ(c.code, code);
        EXPECT_EQ(c.size, s.size());
    }
    std::string bad;
    appendUtf8(bad, 0xD800);
    appendUtf8(bad, 0x110000);
    EXPECT_EQ(bad, "\xEF\xBF\xBD\xEF\xBF\xBD");
}
