// Text building: the number formatter behind every figure on screen, UTF-16 to the
// program's 8-bit text (UTF-8), and the one safe way to fill templates from data.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

// Room formatNumber needs: at most 47 characters and the terminator.
constexpr size_t kFormatNumberSize = 48;

// Writes prefix, [" "], ["$ "], the number, [" "], suffix into buffer (at least
// kFormatNumberSize bytes; longer results are cut) and returns buffer.
//  dollar: "$ " before the number; decimals: fixed decimals below 1000 (0 floors the value
//  first); millions: larger values in " M" units; spaced: a space on either side of the
//  number; wholeMillions (with millions): whole millions only, "< 1 M" below a million and
//  " - " for zero. prefix and suffix may be null.
char* formatNumber(char* buffer, bool dollar, int decimals, const char* prefix, bool millions,
                   const char* suffix, bool spaced, bool wholeMillions, double value);

// Converts a NUL-terminated UTF-16 text to UTF-8 into destination: at most size - 1 bytes
// (never a partial character), the text terminated and destination[size - 1] always NUL.
// size -1 stands for the source's length plus one. Nothing happens for a null pointer or a
// size below 1 other than -1.
void wideToAnsi(char* destination, const char16_t* source, int size);

// One argument of safeFormat, typed so that each conversion can be checked against it.
class FormatArg {
public:
    enum class Kind : uint8_t { Text, Signed, Unsigned, Float, Char };

    FormatArg(const char* text) : kind_(Kind::Text) { value_.text = text ? text : ""; }
    FormatArg(char c) : kind_(Kind::Char) { value_.c = c; }
    FormatArg(signed char v) : FormatArg(static_cast<long long>(v)) {}
    FormatArg(short v) : FormatArg(static_cast<long long>(v)) {}
    FormatArg(int v) : FormatArg(static_cast<long long>(v)) {}
    FormatArg(long v) : FormatArg(static_cast<long long>(v)) {}
    FormatArg(long long v) : kind_(Kind::Signed) { value_.s = v; }
    FormatArg(unsigned char v) : FormatArg(static_cast<unsigned long long>(v)) {}
    FormatArg(unsigned short v) : FormatArg(static_cast<unsigned long long>(v)) {}
    FormatArg(unsigned v) : FormatArg(static_cast<unsigned long long>(v)) {}
    FormatArg(unsigned long v) : FormatArg(static_cast<unsigned long long>(v)) {}
    FormatArg(unsigned long long v) : kind_(Kind::Unsigned) { value_.u = v; }
    FormatArg(float v) : FormatArg(static_cast<double>(v)) {}
    FormatArg(double v) : kind_(Kind::Float) { value_.f = v; }

    Kind kind() const { return kind_; }
    const char* text() const { return value_.text; }
    char character() const { return value_.c; }
    long long asSigned() const { return value_.s; }
    unsigned long long asUnsigned() const { return value_.u; }
    double asFloat() const { return value_.f; }

private:
    Kind kind_;
    union {
        const char* text;
        char c;
        long long s;
        unsigned long long u;
        double f;
    } value_;
};

// Fills a template that comes from a data file, a peer or a template table: never pass
// such a text to a printf-style function. Conversions are taken in order, each from the
// next unused argument, and only when its kind fits: %s text; %d %i %u %x %X integers;
// %f (with precision, "%.2f") numbers; %c a character; "%%" is one percent sign. Flags
// (- + space # 0), a width up to 255 and a precision up to 64 are honoured. Anything else
// (an unknown conversion such as %n, a conversion with no argument left, one whose
// argument is of another kind) is copied literally and takes no argument. The output is
// cut to size - 1 bytes and terminated; returns its length.
size_t safeFormat(char* buffer, size_t size, const char* pattern, std::span<const FormatArg> args);
inline size_t safeFormat(char* buffer, size_t size, const char* pattern,
                         std::initializer_list<FormatArg> args) {
    return safeFormat(buffer, size, pattern, std::span<const FormatArg>(args.begin(), args.size()));
}
// The same, filled whole into a text of its own: no room to run out of, so nothing is cut.
std::string safeFormatText(const char* pattern, std::span<const FormatArg> args);
inline std::string safeFormatText(const char* pattern, std::initializer_list<FormatArg> args) {
    return safeFormatText(pattern, std::span<const FormatArg>(args.begin(), args.size()));
}
