// Number formatting, UTF-16 to UTF-8 conversion and the safe template filler.
#include "core/text_format.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/text_chars.h"

namespace {

// Truncates toward zero, holding values beyond the 64-bit range at its ends and NaN at 0,
// so that no figure, however wild, makes the conversion undefined.
long long truncToInt64(double v) {
    // NaN must be tested first: it fails both comparisons below and would reach the cast.
    if (std::isnan(v)) return 0;
    // The bound lies a little under 2^63, about 9.223e18, so what passes both tests fits the cast.
    if (v >= 9.2e18) return 9200000000000000000LL;
    if (v <= -9.2e18) return -9200000000000000000LL;
    return static_cast<long long>(v);
}

} // namespace

// Chooses a layout by magnitude: below a thousand, a million, a billion, a trillion, or above. The
// buffer needs room for kFormatNumberSize bytes, and longer results are cut there. The value
// 1234567 gives "1,234,567" plainly, "1.23 M" with millions, and "1 M" with wholeMillions as well.
// wholeMillions has no effect without millions.
char* formatNumber(char* buffer, bool dollar, int decimals, const char* prefix, bool millions,
                   const char* suffix, bool spaced, bool wholeMillions, double value) {
    const char* const pre = prefix ? prefix : "";
    const char* const post = suffix ? suffix : "";
    const char* const dollarSign = dollar ? "$ " : "";
    const char* const space = spaced ? " " : "";
    const bool wholeOnly = millions && wholeMillions;
    constexpr size_t n = kFormatNumberSize;

    // A figure that is not a number, or infinite, shows as a dash.
    if (!std::isfinite(value)) {
        std::snprintf(buffer, n, "%s%s%s-%s%s", pre, space, dollarSign, space, post);
        return buffer;
    }
    // Rounds down rather than to nearest, before the band is chosen: 999.7 becomes 999 and stays
    // below a thousand, and -1.5 becomes -2.
    if (decimals == 0) value = std::floor(value);
    const double a = std::fabs(value);
    // Groups below the top one come from the magnitude, the top one from the signed value,
    // so that a minus sign stands once, in front.
    const unsigned long long whole = static_cast<unsigned long long>(truncToInt64(a));
    // For 1234567, group(1000) is 1234 % 1000 = 234 and group(1) is 567. The %3.3d in the layouts
    // keeps leading zeros, so 1005 shows as "1,005".
    auto group = [whole](unsigned long long power) { return static_cast<int>((whole / power) % 1000); };
    // The layouts print this with %.0lld, which writes no digit at all for 0. Each band starts at
    // its own divisor, so the result is at least 1 in magnitude.
    auto top = [value](double power) { return truncToInt64(value / power); };

    if (!(a >= 1000.0)) {
        // In whole millions an exact zero shows as a dash and other small values as "< 1 M". With
        // decimals at 0, the rounding above has already turned 0.4 into zero.
        if (wholeOnly) {
            if (value == 0.0)
                std::snprintf(buffer, n, "%s%s%s - %s%s", pre, space, dollarSign, space, post);
            else
                std::snprintf(buffer, n, "%s%s%s< 1 M%s%s", pre, space, dollarSign, space, post);
        } else {
            // printf takes a negative precision as none given and would show six decimals, hence
            // the lower bound. The decimals are shown only in this band.
            const int places = decimals < 0 ? 0 : (decimals > 20 ? 20 : decimals);
            std::snprintf(buffer, n, "%s%s%s%.*f%s%s", pre, space, dollarSign, places, value, space, post);
        }
    } else if (a < 1e6) {
        // With millions but not wholeMillions the figure is written out without the M: 45000 gives
        // "45,000".
        if (wholeOnly)
            std::snprintf(buffer, n, "%s%s%s< 1 M%s%s", pre, space, dollarSign, space, post);
        else
            std::snprintf(buffer, n, "%s%s%s%.0lld,%3.3d%s%s", pre, space, dollarSign, top(1e3), group(1),
                          space, post);
    } else if (a < 1e9) {
        if (!millions)
            std::snprintf(buffer, n, "%s%s%s%.0lld,%3.3d,%3.3d%s%s", pre, space, dollarSign, top(1e6),
                          group(1000), group(1), space, post);
        else if (wholeMillions)
            std::snprintf(buffer, n, "%s%s%s%.0lld M%s%s", pre, space, dollarSign, top(1e6), space, post);
        else
            // Millions with the hundreds and tens of thousands, truncated.
            std::snprintf(buffer, n, "%s%s%s%.0lld.%2.2d M%s%s", pre, space, dollarSign, top(1e6),
                          static_cast<int>((whole / 10000) % 100), space, post);
    } else if (a < 1e12) {
        // From a billion up, both millions modes share one layout: 2500000000 gives "2,500 M".
        if (!millions)
            std::snprintf(buffer, n, "%s%s%s%.0lld,%3.3d,%3.3d,%3.3d%s%s", pre, space, dollarSign, top(1e9),
                          group(1000000), group(1000), group(1), space, post);
        else
            std::snprintf(buffer, n, "%s%s%s%.0lld,%3.3d M%s%s", pre, space, dollarSign, top(1e9),
                          group(1000000), space, post);
    } else {
        // The top group is not divided further: 1.5e15 starts with "1500,".
        if (!millions)
            std::snprintf(buffer, n, "%s%s%s%.0lld,%3.3d,%3.3d,%3.3d,%3.3d%s%s", pre, space, dollarSign,
                          top(1e12), group(1000000000), group(1000000), group(1000), group(1), space, post);
        else
            std::snprintf(buffer, n, "%s%s%s%.0lld,%3.3d,%3.3d M%s%s", pre, space, dollarSign, top(1e12),
                          group(1000000000), group(1000000), space, post);
    }
    return buffer;
}

// Writes UTF-8. The size counts the destination's bytes, terminator included; -1 takes the
// source's length in UTF-16 units plus one. A null pointer or a size below 1 leaves the
// destination untouched.
void wideToAnsi(char* destination, const char16_t* source, int size) {
    if (!destination || !source) return;
    if (size == -1) {
        size_t length = 0;
        while (source[length]) ++length;
        size = static_cast<int>(length + 1);
    }
    if (size < 1) return;
    const size_t limit = static_cast<size_t>(size) - 1;
    size_t out = 0;
    for (const char16_t* p = source; *p;) {
        char32_t c = *p++;
        // Looking at the next unit is within bounds, since at worst it is the terminator, which is
        // no low surrogate. The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        if (c >= 0xD800 && c <= 0xDBFF && *p >= 0xDC00 && *p <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;   // a lone surrogate
        char bytes[4];
        const size_t length = encodeUtf8(c, bytes);
        // Stops at the first character that does not fit whole; going on could let a shorter later
        // one in after a gap.
        if (out + length > limit) break;
        std::memcpy(destination + out, bytes, length);
        out += length;
    }
    // The text ends here; the last byte of the given size is zeroed too, and the bytes between
    // keep their old contents.
    destination[out] = '\0';
    destination[limit] = '\0';
}

namespace {

// Appends to a bounded buffer, keeping room for the terminator.
struct BoundedOut {
    char* buffer;
    size_t size;
    // Stays below size, which must be at least 1, so a terminator can always be written at this
    // index.
    size_t length = 0;

    void append(const char* text, size_t count) {
        if (length + 1 >= size) return;
        const size_t room = size - 1 - length;
        const size_t taken = count < room ? count : room;
        std::memcpy(buffer + length, text, taken);
        length += taken;
    }
    // Formats one checked conversion straight into the rest of the buffer.
    template <typename T>
    void print(const char* directive, T value) {
        if (length + 1 >= size) return;
        // snprintf returns the length it wanted, not what it wrote. With size 8 and length 5,
        // printing "12345" returns 5 but only 2 bytes fit, so length becomes 7.
        const int written = std::snprintf(buffer + length, size - length, directive, value);
        if (written <= 0) return;
        const size_t room = size - 1 - length;
        length += static_cast<size_t>(written) < room ? static_cast<size_t>(written) : room;
    }
};

// Guards the variadic call in print: a directive whose argument has another type would be
// undefined. Conversions not listed here, such as n and p, are refused with every kind.
bool fits(FormatArg::Kind kind, char conversion) {
    switch (conversion) {
    case 's': return kind == FormatArg::Kind::Text;
    case 'd': case 'i': case 'u': case 'x': case 'X':
        return kind == FormatArg::Kind::Signed || kind == FormatArg::Kind::Unsigned;
    case 'f': return kind == FormatArg::Kind::Float;
    case 'c': return kind == FormatArg::Kind::Char;
    default: return false;
    }
}

} // namespace

// Copies plain runs and rebuilds each directive from checked parts, so the pattern itself is not
// handed to snprintf. Returns the length kept after any cut, unlike snprintf.
size_t safeFormat(char* buffer, size_t size, const char* pattern, std::span<const FormatArg> args) {
    if (!buffer || size == 0) return 0;
    BoundedOut out{buffer, size};
    size_t nextArg = 0;
    const char* p = pattern ? pattern : "";
    while (*p) {
        if (*p != '%') {
            const char* const start = p;
            while (*p && *p != '%') ++p;
            out.append(start, static_cast<size_t>(p - start));
            continue;
        }
        if (p[1] == '%') {
            out.append("%", 1);
            p += 2;
            continue;
        }
        // Read "%[flags][width][.precision]conversion" into a directive of our own making.
        const char* const start = p++;
        // The longest directive fits: the percent sign, 5 flags, 4 width digits, a point with 3
        // digits, "ll", the conversion and the terminator make 18 bytes.
        char directive[24] = "%";
        size_t directiveLength = 1;
        bool alternate = false, zeroPad = false;
        // The test of *p comes first because strchr also finds the terminator of its own list.
        while (*p && std::strchr("-+ #0", *p) && directiveLength < 6) {
            alternate = alternate || *p == '#';
            zeroPad = zeroPad || *p == '0';
            directive[directiveLength++] = *p++;
        }
        int width = 0, digits = 0;
        // Four digits keep the sum small. A fifth is then read as the conversion, which fits
        // refuses; so is a '*'.
        while (*p >= '0' && *p <= '9' && digits < 4) {
            width = width * 10 + (*p++ - '0');
            ++digits;
        }
        bool valid = width <= 255;
        if (digits > 0) directiveLength += std::snprintf(directive + directiveLength, sizeof(directive) - directiveLength, "%d", width);
        bool hasPrecision = false;
        if (*p == '.') {
            ++p;
            hasPrecision = true;
            // A point without digits means precision 0, as in C.
            int precision = 0;
            digits = 0;
            while (*p >= '0' && *p <= '9' && digits < 3) {
                precision = precision * 10 + (*p++ - '0');
                ++digits;
            }
            valid = valid && precision <= 64;
            directiveLength += std::snprintf(directive + directiveLength, sizeof(directive) - directiveLength, ".%d", precision);
        }
        const char conversion = *p;
        // The count is tested before args[nextArg] is read, so running out of arguments only makes
        // the directive invalid.
        valid = valid && conversion != '\0' && nextArg < args.size() && fits(args[nextArg].kind(), conversion);
        // Only the combinations the C library defines.
        if (alternate && !std::strchr("xXf", conversion)) valid = false;
        if (zeroPad && (conversion == 's' || conversion == 'c')) valid = false;
        if (hasPrecision && conversion == 'c') valid = false;
        // With a single text argument, "%d of %s" keeps "%d" as it stands and gives the text to
        // "%s".
        if (!valid) {
            // Copied as it stands; the argument stays for the next conversion.
            if (conversion != '\0') ++p;
            out.append(start, static_cast<size_t>(p - start));
            continue;
        }
        ++p;
        const FormatArg& arg = args[nextArg++];
        switch (conversion) {
        case 's':
            directive[directiveLength++] = 's';
            out.print(directive, arg.text());
            break;
        case 'c':
            directive[directiveLength++] = 'c';
            out.print(directive, static_cast<int>(static_cast<unsigned char>(arg.character())));
            break;
        case 'f':
            directive[directiveLength++] = 'f';
            out.print(directive, arg.asFloat());
            break;
        case 'd':
        case 'i': {
            // The length modifier is supplied here; one in the pattern, as in "%ld", is refused
            // because 'l' counts as the conversion.
            directive[directiveLength++] = 'l';
            directive[directiveLength++] = 'l';
            directive[directiveLength++] = conversion;
            if (arg.kind() == FormatArg::Kind::Signed)
                out.print(directive, arg.asSigned());
            else {
                // Replaces the d or i just added, so that large unsigned values do not print as
                // negative.
                directive[directiveLength - 1] = 'u';
                out.print(directive, arg.asUnsigned());
            }
            break;
        }
        default: {   // u, x, X
            directive[directiveLength++] = 'l';
            directive[directiveLength++] = 'l';
            directive[directiveLength++] = conversion;
            unsigned long long v = arg.asUnsigned();
            // A negative 32-bit value prints as its 32-bit pattern, as the texts expect.
            if (arg.kind() == FormatArg::Kind::Signed && arg.asSigned() < 0 && arg.asSigned() >= INT32_MIN)
                v = static_cast<uint32_t>(arg.asSigned());
            // So -1 under %x gives ffffffff, not sixteen digits.
            out.print(directive, v);
            break;
        }
        }
    }
    // Also makes an empty string when nothing was appended.
    buffer[out.length] = '\0';
    return out.length;
}

std::string safeFormatText(const char* pattern, std::span<const FormatArg> args) {
    // The filler cuts what does not fit its buffer: a text that filled it to the last byte
    // may have been cut, so it is filled again into one twice as large.
    std::string text(256, '\0');
    for (;;) {
        const size_t length = safeFormat(text.data(), text.size(), pattern, args);
        // A length of 255 in the first 256 bytes counts as possibly cut and leads to another pass
        // with 512. Each pass starts over from the first argument, so the arguments must stay
        // valid until the return.
        if (length + 1 < text.size()) {
            text.resize(length);
            return text;
        }
        text.resize(text.size() * 2);
    }
}
