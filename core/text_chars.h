// What the bytes of a text mean: the program's texts are UTF-8, and a byte that begins no
// valid UTF-8 sequence (a text of older single-byte data) is one character by itself, the
// Windows Western character of that byte. Whatever measures, draws, breaks into rows, cuts
// or steps through a text reads its characters here, so that no character is taken for two
// and none is cut in two.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct TextChar {
    char32_t code;   // the character (a Unicode code point)
    size_t size;     // its bytes in the text: 1 to 4
};

// The character that starts at byte `at` of the text (`at` below the text's size).
TextChar textCharAt(std::string_view text, size_t at);
// Where the character after the one holding byte `at` starts (the text's size at most).
size_t nextCharStart(std::string_view text, size_t at);
// Where the character holding byte `at` - 1 starts: one character back from `at` (0 at least).
size_t previousCharStart(std::string_view text, size_t at);
// The bytes of the longest head of the text that holds only whole characters and at most
// `bytes` bytes: a limit on a text's size never keeps half a character.
size_t wholeCharsWithin(std::string_view text, size_t bytes);
// The text cut to at most `bytes` bytes of whole characters.
std::string headOfWholeChars(std::string_view text, size_t bytes);

// A line feed or the pilcrow (the screen files' line break) starts a new row.
inline bool isRowBreak(char32_t c) { return c == U'\n' || c == 0xB6; }

// Writes the UTF-8 form of a code point into out (room for 4) and returns its size; a code
// point beyond U+10FFFF or a surrogate is written as U+FFFD.
size_t encodeUtf8(char32_t code, char* out);
// The UTF-8 form of a code point appended to the text.
void appendUtf8(std::string& text, char32_t code);

// The Windows Western character of a byte (the five bytes that code page leaves unassigned
// stand for themselves).
char32_t windowsWesternChar(uint8_t byte);
// The Windows Western byte of a character; -1 when that code page has none for it.
int windowsWesternByte(char32_t code);
