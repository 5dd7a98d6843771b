// Reading a text's bytes as characters (UTF-8, a stray byte standing for its Windows Western
// character), the UTF-8 writer and the Windows Western code page.
#include "core/text_chars.h"

namespace {

// The characters of bytes 0x80 to 0x9F in the Windows Western code page (0: unassigned).
constexpr char16_t kWestern80[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Continuation bytes have the top bits 10, which is the range 0x80 to 0xBF.
bool isContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

} // namespace

// Tries the two, three and four byte forms in turn and falls back to one byte, so the size is at
// least 1 and the loops below always advance. The bytes E2 82 AC give U+20AC with size 3; if the
// text ends after E2 82, E2 is returned alone as U+00E2.
TextChar textCharAt(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    const size_t left = text.size() - at;
    // The shortest form only: overlong forms, surrogates and code points beyond U+10FFFF are
    // no UTF-8, and their bytes stand for themselves.
    if (lead >= 0xC2 && lead <= 0xDF && left >= 2 && isContinuation(byte(at + 1)))
        return {char32_t(lead & 0x1F) << 6 | char32_t(byte(at + 1) & 0x3F), 2};
    if (lead >= 0xE0 && lead <= 0xEF && left >= 3) {
        const uint8_t b1 = byte(at + 1), b2 = byte(at + 2);
        // Only the second byte needs narrower bounds: after E0 a value below A0 would encode less
        // than U+0800, and after ED a value above 9F would encode a surrogate.
        const uint8_t low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
        if (b1 >= low && b1 <= high && isContinuation(b2))
            return {char32_t(lead & 0x0F) << 12 | char32_t(b1 & 0x3F) << 6 | char32_t(b2 & 0x3F), 3};
    }
    if (lead >= 0xF0 && lead <= 0xF4 && left >= 4) {
        const uint8_t b1 = byte(at + 1), b2 = byte(at + 2), b3 = byte(at + 3);
        // After F0 the second byte starts at 90, which gives U+10000; after F4 it ends at 8F,
        // which gives U+10FFFF.
        const uint8_t low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
        if (b1 >= low && b1 <= high && isContinuation(b2) && isContinuation(b3))
            return {char32_t(lead & 0x07) << 18 | char32_t(b1 & 0x3F) << 12 | char32_t(b2 & 0x3F) << 6 |
                        char32_t(b3 & 0x3F),
                    4};
    }
    return {windowsWesternChar(lead), 1};
}

size_t nextCharStart(std::string_view text, size_t at) {
    // Walked from the start: a character begins only where the one before it ends.
    size_t p = 0;
    while (p < text.size() && p <= at) p += textCharAt(text, p).size;
    // For the bytes 61 C3 A9, both 1 and 2 as `at` give 3, since both lie in the second character.
    return p;
}

// Keeps the last start seen before `at`: for the bytes 61 C3 A9, 3 gives 1 and so does 2, while 0
// skips the loop and gives 0.
size_t previousCharStart(std::string_view text, size_t at) {
    size_t p = 0, last = 0;
    while (p < text.size() && p < at) {
        last = p;
        p += textCharAt(text, p).size;
    }
    return last;
}

size_t wholeCharsWithin(std::string_view text, size_t bytes) {
    size_t p = 0;
    while (p < text.size()) {
        const size_t next = p + textCharAt(text, p).size;
        // A character that would cross the limit is left out whole: 61 C3 A9 with a limit of 2
        // gives 1.
        if (next > bytes) break;
        p = next;
    }
    return p;
}

std::string headOfWholeChars(std::string_view text, size_t bytes) {
    return std::string(text.substr(0, wholeCharsWithin(text, bytes)));
}

size_t encodeUtf8(char32_t c, char* out) {
    // The replacement takes three bytes, whatever was passed in. No terminator is written in any
    // case.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

void appendUtf8(std::string& text, char32_t code) {
    char bytes[4];
    text.append(bytes, encodeUtf8(code, bytes));
}

char32_t windowsWesternChar(uint8_t byte) {
    // A zero entry falls through, so 0x81 gives U+0081. From 0xA0 up the byte equals its code
    // point.
    if (byte >= 0x80 && byte < 0xA0 && kWestern80[byte - 0x80] != 0) return kWestern80[byte - 0x80];
    return byte;
}

int windowsWesternByte(char32_t code) {
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return int(code);
    for (int i = 0; i < 32; ++i) {
        // Unassigned slots match their own byte value, mirroring windowsWesternChar. U+20AC gives
        // 0x80, whereas U+0080 gives -1 because slot 0 belongs to U+20AC.
        const char32_t c = kWestern80[i] != 0 ? kWestern80[i] : char32_t(0x80 + i);
        if (c == code) return 0x80 + i;
    }
    return -1;
}
