// Number formatting bands, UTF-16 to UTF-8 limits and the safe template filler.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <cstring>
#include <string>

#include "core/text_format.h"
#include "platform/floatmode.h"

// Table rows run without prefix or suffix. Decimals are kept only below 1,000: 12.5 with 2
// decimals gives "12.50", while 1234.56 gives "1,234". The millions form cuts instead of rounding,
// so 2345678 becomes "2.34 M", and it drops its decimals from a thousand million up. NaN and the
// infinities become "-", whereas a zero in whole millions is " - " with blanks.
TEST(FormatNumber, EveryBandAndFlag) {
    plat::forceFloatMode();
    const struct {
        double value;
        int decimals;
        // Below a million the two flags differ: millions alone leaves 500 an ordinary number, but
        // with wholeMillions it becomes "< 1 M".
        bool millions, wholeMillions;
        const char* expected;
    } cases[] = {
        {1234.56, 2, false, false, "1,234"},
        {999.5, 0, false, false, "999"},
        {-0.5, 0, false, false, "-1"},
        {12.5, 2, false, false, "12.50"},
        {-1234, 0, false, false, "-1,234"},
        {1000, 0, false, false, "1,000"},
        {1000000, 0, false, false, "1,000,000"},
        {1000000, 0, true, false, "1.00 M"},
        {2345678, 0, true, false, "2.34 M"},
        {-2345678, 0, true, false, "-2.34 M"},
        {2345678, 0, true, true, "2 M"},
        {999999999, 0, false, false, "999,999,999"},
        {500, 0, true, true, "< 1 M"},
        {999999, 0, true, true, "< 1 M"},
        {0, 0, true, true, " - "},
        {500, 1, true, false, "500.0"},
        {1000000000, 0, false, false, "1,000,000,000"},
        // From a thousand million up every digit shows (the last group too).
        {1234567890, 0, false, false, "1,234,567,890"},
        {1000000000, 0, true, false, "1,000 M"},
        {1500000000, 0, true, false, "1,500 M"},
        {1500000000, 0, true, true, "1,500 M"},
        {-1500000000, 0, false, false, "-1,500,000,000"},
        {1e12, 0, false, false, "1,000,000,000,000"},
        {1234567890123.0, 0, true, false, "1,234,567 M"},
        {-1234567890123.0, 0, false, false, "-1,234,567,890,123"},
        {std::nan(""), 2, false, false, "-"},
        {std::numeric_limits<double>::infinity(), 0, true, false, "-"},
        {-std::numeric_limits<double>::infinity(), 0, true, true, "-"},
    };
    // formatNumber is given no size, so the buffer must have kFormatNumberSize bytes, the length
    // to which it cuts its text.
    char buffer[kFormatNumberSize];
    for (const auto& c : cases) {
        formatNumber(buffer, false, c.decimals, nullptr, c.millions, nullptr, false, c.wholeMillions, c.value);
        EXPECT_STREQ(buffer, c.expected) << c.value;
    }

    // The standard fixed-point conversion decides the last digit.
    const std::string rounded = formatNumber(buffer, false, 2, "", false, "", false, false, 12.345);
    // 12.345 has no exact binary form, so the last digit depends on which side of the half the
    // stored value falls; both neighbours pass.
    EXPECT_TRUE(rounded == "12.35" || rounded == "12.34") << rounded;

    EXPECT_STREQ(formatNumber(buffer, true, 0, "Cost:", false, "/day", true, false, 5), "Cost: $ 5 /day");
    // The two blanks after the dollar sign are one from "$ " and one from the zero text " - ".
    EXPECT_STREQ(formatNumber(buffer, true, 0, "", true, "", false, true, 0), "$  - ");

    // Over-long prefix and suffix texts are cut to the buffer.
    const std::string longText(100, 'p');
    formatNumber(buffer, false, 0, longText.c_str(), false, longText.c_str(), false, false, 1);
    // The prefix alone overfills the buffer, so neither the number nor the suffix shows: what is
    // left is kFormatNumberSize - 1 letters and the NUL.
    EXPECT_EQ(std::string(buffer), longText.substr(0, kFormatNumberSize - 1));
}

// The size counts bytes of output including the final NUL, and the last byte within it is NUL even
// when the text ends earlier.
TEST(WideToAnsi, KeepsByteLimitsAndWholeCharacters) {
    char out[16];
    const char16_t text[] = u"a\u00e9\u20ac";   // 1, 2 and 3 bytes in UTF-8
    const struct {
        int size;
        const char* expected;
    } cases[] = {
        {1, ""},
        {3, "a"},           // the 2-byte character does not fit in 2 bytes
        {4, "a\xc3\xa9"},
        {-1, "a\xc3\xa9"},  // source length + 1 = 4
        {16, "a\xc3\xa9\xe2\x82\xac"},
    };
    for (const auto& c : cases) {
        // The X filling tells a byte that was written from one left untouched, which the check
        // behind the limit relies on.
        std::memset(out, 'X', sizeof(out));
        wideToAnsi(out, text, c.size);
        EXPECT_STREQ(out, c.expected) << c.size;
        const int size = c.size == -1 ? 4 : c.size;
        EXPECT_EQ(out[size - 1], '\0');
        // Size 16 is the whole array, so there is no byte behind it to look at.
        if (size < 16) {
            EXPECT_EQ(out[size], 'X') << "wrote past the limit for size " << c.size;
        }
    }

    wideToAnsi(out, u"\U0001F600\xD800!", 16);   // a pair, then a lone surrogate
    EXPECT_STREQ(out, "\xf0\x9f\x98\x80\xef\xbf\xbd!");
}

// A conversion is tried against the next unused argument only. When the kind differs, its letters
// stay in the text and the argument waits: in "%d items of %s" with "wheat" first, %d is left as
// it is and %s takes "wheat". Widths and flags outside the accepted forms, such as %9999d or %#d,
// are copied literally too.
TEST(SafeFormat, OnlySuppliedConversionsOfTheRightKind) {
    char out[128];
    const struct {
        const char* pattern;
        std::initializer_list<FormatArg> args;
        const char* expected;
    } cases[] = {
        {"%s%s%s%s%s", {"x"}, "x%s%s%s%s"},
        {"a%nb", {5}, "a%nb"},
        {"%d items of %s", {"wheat", 3}, "%d items of wheat"},
        {"%s has %d", {7, "x"}, "%s has 7"},
        {"%f or %c", {3, 1.5}, "%f or %c"},
        {"[%5d|%-4s|%.2f|%05.1f|%x|%X|%c|%%|%u|%+i]", {42, "ab", 3.14159, 2.5f, 255u, 255, 'z', -1, 7},
         "[   42|ab  |3.14|002.5|ff|FF|z|%|4294967295|+7]"},
        {"%.3s", {"January"}, "Jan"},
        {"%9999d %#d %05s %.2c end %", {1, 2, "s", 'c'}, "%9999d %#d %05s %.2c end %"},
        {"%ld %*d %", {1, 2}, "%ld %*d %"},
        {nullptr, {1}, ""},
    };
    for (const auto& c : cases) {
        const size_t length = safeFormat(out, sizeof(out), c.pattern, c.args);
        EXPECT_STREQ(out, c.expected) << (c.pattern ? c.pattern : "(null)");
        EXPECT_EQ(length, std::strlen(out));
    }

    char small[8];
    // The result is the length stored, 7 characters and a NUL in 8 bytes, not the length the full
    // text would need.
    EXPECT_EQ(safeFormat(small, sizeof(small), "%s and more", {"abcdefghij"}), 7u);
    EXPECT_STREQ(small, "abcdefg");
    EXPECT_EQ(safeFormat(small, sizeof(small), "12345%d", {123456}), 7u);
    EXPECT_STREQ(small, "1234512");

    // Filled into a text of its own, nothing is cut, however long (the filler's first try
    // fills 256 bytes); the same rules hold.
    const std::string path = "/home/" + std::string(300, 'p') + "/Saved games/GAME.SAV";
    // Names of 254 and 255 letters put the end of the 256-byte first try right behind the name,
    // the edge where a retry could lose or repeat a character.
    for (const std::string& name : {std::string("GAME"), std::string(254, 'n'), std::string(255, 'n'), path}) {
        const std::string whole = safeFormatText("%s: %d %n%s", {name.c_str(), 7, "done"});
        EXPECT_EQ(whole, name + ": 7 %ndone") << name.size();
    }
}
