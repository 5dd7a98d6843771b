// Bitmap fonts on a fixture font table: section hooks, page loading and sharing, measuring,
// alignment, line breaks, the caret, the font's scale, the text batch's flushes and a dead
// widget's faded text.
#include "display/fonts.h"

#include <gtest/gtest.h>

#include <cstring>

#include "world/dataload.h"
#include "world/settings.h"
#include "display/display.h"
#include "display/drawing.h"
#include "display/styles.h"
#include "display/widget_text.h"
#include "platform/images.h"
#include "tests/display/recording_device.h"
#include "tests/temp_game_folder.h"

namespace {

// Every printable glyph is 6 x 10 pixels except 'W' (8 wide) and '|' (2 wide); each glyph's
// corner on the page is a place of its own, so that a quad tells which glyph it drew.
std::string fontTable(const char* image, int slots, bool widthFirst = false) {
    std::string t;
    auto widths = [&t](int slot) {
        t += "&&FONTWIDTH\t" + std::to_string(slot) + ", \r\n";
        for (int c = 0; c < 256; ++c) {
            const int w = c < 32 ? 0 : c == 'W' ? 8 : c == '|' ? 2 : 6;
            t += std::to_string((c % 16) * 4) + ", " + std::to_string((c / 16) * 5) + ", " + std::to_string(w) +
                 ", 10, \r\n";
        }
    };
    for (int slot = 0; slot < slots; ++slot) {
        if (widthFirst) widths(slot);
        t += "&&FONTS\t" + std::to_string(slot) + ", \r\n";
        t += std::string("fontimage\t\"") + image + "\", \r\nfontname\t\"Fixture\", \r\nfontheight\t10, \r\n";
        t += "fonttexwidth\t64, \r\nfonttexheight\t80, \r\nfonttexscale\t1.0, \r\n";
        if (!widthFirst) widths(slot);
    }
    t += "&&END\t0, \r\n";
    return t;
}

class Fonts : public TempGameFolder {
protected:
    void SetUp() override {
        TempGameFolder::SetUp();
        saved_ = gRegistrySettings;
        gRegistrySettings = RegistrySettings{};
        gRegistrySettings.languageFile = "LOCALEN";
        attachDevice(gDisplay, &device_, 1024, 768);
        plat::Image page;
        page.width = 64;
        page.height = 80;
        page.pixels.assign(64 * 80, 0xFFFFFFFFu);
        std::vector<uint8_t> png;
        plat::encodePng(page, png);
        put("Localize/LOCALEN/FONTS/PAGE.PNG", std::string(png.begin(), png.end()));
    }
    void TearDown() override {
        if (styleKept_)
            gStyles[1] = keptStyle_;
        releaseFontTable();
        detachDevice(gDisplay);
        gRegistrySettings = saved_;
        TempGameFolder::TearDown();
    }
    void load(const std::string& table) {
        put("Localize/LOCALEN/FONTS/FONTINFO.FONT", table);
        releaseFontTable();
        openDataFile(".FONT", "FONTINFO", true, "FONTS\\");
        createAllTextBuffers();
    }
    // The glyph quads drawn so far: left x of each, from the font's buffer.
    std::vector<float> quadLefts(const FontRecord& f) {
        std::vector<float> xs;
        const auto& bytes = device_.buffers[f.textBuffer];
        for (uint32_t at = 0; at < f.textBytes; at += kTextQuadBytes) {
            TextVertex v;
            std::memcpy(&v, bytes.data() + at + sizeof(TextVertex), sizeof v);   // vertex 1: left-top
            xs.push_back(v.x + 0.5f);
        }
        return xs;
    }

    // The glyph of each quad drawn so far, found by its left-top texture corner.
    std::vector<int> quadGlyphs(const FontRecord& f) {
        std::vector<int> glyphs;
        const auto& bytes = device_.buffers[f.textBuffer];
        for (uint32_t at = 0; at < f.textBytes; at += kTextQuadBytes) {
            TextVertex v;
            std::memcpy(&v, bytes.data() + at + sizeof(TextVertex), sizeof v);
            int found = -1;
            for (int c = 0; c < 256 && found < 0; ++c)
                if (f.glyphs[c][0] == v.u && f.glyphs[c][1] == v.v) found = c;
            glyphs.push_back(found);
        }
        return glyphs;
    }

    // The fixture font with style 1 a plain text style in it (put back after the test).
    FontRecord* plainTextStyle() {
        load(fontTable("PAGE", 1));
        keptStyle_ = gStyles[1];
        styleKept_ = true;
        gStyles[1] = StyleRecord{};
        gStyles[1].kind = 1;
        gStyles[1].font = 1;
        return fontInSlot(0);
    }

    RecordingDevice device_;
    RegistrySettings saved_;
    StyleRecord keptStyle_{};
    bool styleKept_ = false;
};

TEST_F(Fonts, TableLoadsPagesAndSharesThem) {
    load(fontTable("PAGE", 2));
    FontRecord* a = fontInSlot(0);
    FontRecord* b = fontInSlot(1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a->page, 0u);
    EXPECT_EQ(b->sharedFont, 1u);   // same picture: shares font 0's page
    EXPECT_EQ(b->page, 0u);
    EXPECT_EQ(fontPage(*b), a->page);
    EXPECT_NE(b->textBuffer, 0u);
    EXPECT_FLOAT_EQ(a->glyphs[int('A')][2] - a->glyphs[int('A')][0], 6.0f / 64.0f);
}

TEST_F(Fonts, WidthsBeforeTheirFontAreRefusedAndAMissingPageDrawsNothing) {
    load(fontTable("NOPAGE", 1, true));
    FontRecord* f = fontInSlot(0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->glyphs[int('A')][2], 0.0f);   // the widths came before the font: refused
    EXPECT_EQ(f->page, 0u);
    EXPECT_EQ(f->textBuffer, 0u);
    int32_t w = 0, h = 0;
    EXPECT_EQ(measureText("AB", f, w, h), S_OK);
    plat::Rect r{0, 0, 100, 20};
    drawTextInRect(r, f, "AB", 0, 0xFFFFFFFFu, -1);
    EXPECT_TRUE(device_.draws.empty());
}

TEST_F(Fonts, MeasureLinesAndBreaks) {
    load(fontTable("PAGE", 1));
    const FontRecord* f = fontInSlot(0);
    struct Case {
        const char* text;
        int32_t width, height;
    };
    const Case cases[] = {
        {"", 0, 10},
        {"AB", 12, 10},
        {"AB\nC", 12, 20},
        {"AB\xb6" "C", 12, 20},
        {"W\tW", 16, 10},      // controls take no width
        {"A\nWWW", 24, 20},
        // A character is measured once, whatever its bytes; a row breaks only at a whole line
        // feed or pilcrow, never at the 0xB6 byte inside an "ö".
        {"caf\xC3\xA9", 24, 10},
        {"caf\xE9", 24, 10},   // single-byte text
        {"sch\xC3\xB6n", 30, 10},
        {"a\xC2\xB6" "b", 6, 20},
    };
    for (const Case& c : cases) {
        int32_t w = -1, h = -1;
        ASSERT_EQ(measureText(c.text, f, w, h), S_OK) << c.text;
        EXPECT_EQ(w, c.width) << c.text;
        EXPECT_EQ(h, c.height) << c.text;
    }
    int32_t w, h;
    EXPECT_EQ(measureText(nullptr, f, w, h), E_FAIL);
}

TEST_F(Fonts, AlignmentMovesTheRectangle) {
    load(fontTable("PAGE", 1));
    FontRecord* f = fontInSlot(0);
    struct Case {
        uint32_t flags;
        plat::Rect rect;
        int32_t left, top;
    };
    const Case cases[] = {
        {0, {10, 10, 110, 50}, 10, 10},
        {kTextCentre | kTextVCentre, {10, 10, 110, 50}, 10 + (100 - 12) / 2, 10 + (40 - 10 - 1) / 2},
        {kTextRight | kTextBottom, {10, 10, 110, 50}, 10 + 88, 10 + 30},
        {kTextCentre, {10, 10, 18, 50}, 10, 10},   // wider than the rectangle: from the left edge
        {kTextRight, {10, 10, 18, 50}, 6, 10},     // right-aligned: starts left of it
    };
    for (const Case& c : cases) {
        plat::Rect r = c.rect;
        EXPECT_EQ(drawTextInRect(r, f, "AB", c.flags | kTextNoClip, 0xFFFFFFFFu, -1), 10);
        EXPECT_EQ(r.left, c.left) << c.flags;
        EXPECT_EQ(r.top, c.top) << c.flags;
        EXPECT_EQ(r.right, c.rect.right);
    }
    plat::Rect m{5, 5, 500, 500};
    drawTextInRect(m, f, "AB\nWW", kTextMeasure, 0, -1);
    EXPECT_EQ(m, (plat::Rect{0, 0, 16, 20}));
}

TEST_F(Fonts, CaretPositions) {
    load(fontTable("PAGE", 1));
    FontRecord* f = fontInSlot(0);
    struct Case {
        const char* text;
        int32_t caret;   // a byte offset
        std::vector<float> lefts;
    };
    // Drawn from x 100, each character 6 wide; the bar does not advance.
    const Case cases[] = {
        {"AB", -1, {100, 106}},
        {"AB", 0, {100, 100, 106}},
        {"AB", 1, {100, 106, 106}},
        {"AB", 2, {100, 106, 112}},
        {"AB", 7, {100, 106, 112}},
        {"\xC3\xA9" "A", 0, {100, 100, 106}},
        {"\xC3\xA9" "A", 2, {100, 106, 106}},   // after the two bytes of the "é"
        {"\xC3\xA9" "A", 1, {100, 106, 106}},   // inside it: before the next character
        {"\xC3\xA9" "A", 3, {100, 106, 112}},
    };
    for (const Case& c : cases) {
        f->textBytes = f->textStart = f->textPending = 0;
        drawText(f, 100, 20, c.text, c.caret, 0xFFFFFFFFu);
        EXPECT_EQ(quadLefts(*f), c.lefts) << c.text << " caret " << c.caret;
    }
}

// Each character draws one glyph: the glyph of its Windows Western byte, whether it comes as
// UTF-8 or as a byte of single-byte text; one the fonts lack draws '?'.
TEST_F(Fonts, EachCharacterDrawsOneGlyph) {
    load(fontTable("PAGE", 1));
    FontRecord* f = fontInSlot(0);
    const struct {
        const char* text;
        std::vector<int> glyphs;
    } cases[] = {
        {"caf\xC3\xA9 \xC3\xBC" "ber", {'c', 'a', 'f', 0xE9, ' ', 0xFC, 'b', 'e', 'r'}},
        {"Stra\xC3\x9F" "e \xC3\x96l", {'S', 't', 'r', 'a', 0xDF, 'e', ' ', 0xD6, 'l'}},
        {"caf\xE9", {'c', 'a', 'f', 0xE9}},
        {"\xE2\x82\xAC\xE2\x80\x99\x80\x92", {0x80, 0x92, 0x80, 0x92}},
        {"\xE4\xB8\xAD!", {'?', '!'}},
        {"a\xC2\xB6" "b\xB6" "c", {'a', 'b', 'c'}},   // the pilcrows break rows and draw nothing
    };
    for (const auto& c : cases) {
        f->textBytes = f->textStart = f->textPending = 0;
        drawText(f, 0, 0, c.text, -1, 0xFFFFFFFFu);
        EXPECT_EQ(quadGlyphs(*f), c.glyphs) << c.text;
    }
}

TEST_F(Fonts, ScaleHalvesTheQuadsButNotTheMeasure) {
    load(fontTable("PAGE", 1));
    FontRecord* f = fontInSlot(0);
    f->fonttexscale = 2.0f;
    int32_t w, h;
    measureText("AB", f, w, h);
    EXPECT_EQ(w, 12);
    drawText(f, 0, 0, "AB", -1, 0xFFFFFFFFu);
    EXPECT_EQ(quadLefts(*f), (std::vector<float>{0, 3}));
}

TEST_F(Fonts, TextBatchFlushesWhenFullAndAtClipChanges) {
    load(fontTable("PAGE", 1));
    FontRecord* f = fontInSlot(0);
    const std::string line(250, 'A');
    drawText(f, 0, 0, line.c_str(), -1, 0xFFFFFFFFu);
    // 99 quads fill the buffer past its limit: two full draws of 99, 52 quads still pending.
    ASSERT_EQ(device_.draws.size(), 2u);
    EXPECT_EQ(device_.draws[0].triangles, 198u);
    EXPECT_EQ(device_.draws[0].fvf, kFvfText);
    EXPECT_EQ(device_.draws[0].texture0, f->page);
    for (const auto& lock : device_.locks) {
        if (lock.buffer == f->textBuffer) {
            EXPECT_LE(lock.offset + lock.size, kTextBufferBytes);
        }
    }
    pushClipRect(gDisplay, plat::Rect{0, 0, 10, 10});
    ASSERT_EQ(device_.draws.size(), 3u);
    EXPECT_EQ(device_.draws[2].triangles, 104u);
    EXPECT_EQ(f->textPending, 0u);
}

// An edit's line shows only inside its box (its text is drawn clipped to the box), and a line
// longer than the box starts left of it, so that the caret and, at the end, the last letter
// show; the line moves no more than the caret needs, and back when the caret goes home.
TEST_F(Fonts, AnEditShowsItsLineInsideItsBoxWithTheCaretInView) {
    FontRecord* f = plainTextStyle();
    Cobedit e;
    e.obRect[0] = 100, e.obRect[1] = 40, e.obRect[2] = 300, e.obRect[3] = 60;   // 200 pixels wide
    e.obStyle = 1;
    e.u.text.teLen = 110;
    e.obState |= wstate::kFocus;
    const std::string full(60, 'W');   // 480 pixels; the caret's bar is 2 (one batch of quads)
    struct Case {
        std::string text;
        int32_t caret;
        float firstLeft;
    };
    const Case cases[] = {
        {"AB", 2, 100},
        {full, 60, 100 - (480 + 2 - 200)},   // the end and the bar at the box's right edge
        {full, 50, 100 - (480 + 2 - 200)},   // still in view: the line stays
        {full, 0, 100},                       // home
        {full, 30, 100 - (30 * 8 + 2 - 200)},   // just enough for the caret
        {full, 60, 100 - (480 + 2 - 200)},
    };
    for (const Case& c : cases) {
        f->textBytes = f->textStart = f->textPending = 0;
        device_.draws.clear();
        e.setText(c.text.c_str(), false);
        e.caret = c.caret;
        e.draw(nullptr);
        flushAllText();
        const std::vector<float> lefts = quadLefts(*f);
        ASSERT_EQ(lefts.size(), c.text.size() + 1) << c.caret;
        EXPECT_EQ(lefts.front(), c.firstLeft) << c.caret;
        // The caret's bar (the quad before character `caret`) lies inside the box.
        const float bar = lefts[size_t(c.caret)];
        EXPECT_GE(bar, 100.0f) << c.caret;
        EXPECT_LE(bar + 2, 300.0f) << c.caret;
        ASSERT_FALSE(device_.draws.empty());
        for (const auto& d : device_.draws)
            EXPECT_EQ(plat::Rect({d.viewport.x, d.viewport.y, d.viewport.x + d.viewport.width,
                                  d.viewport.y + d.viewport.height}),
                      (plat::Rect{100, 40, 300, 60}));
    }
    // At the end, the last letter shows whole, just before the bar.
    const std::vector<float> lefts = quadLefts(*f);
    EXPECT_EQ(lefts[59], 290.0f);
}

// A line of letters beyond plain ASCII moves by what its characters draw: 40 "é" (80 bytes)
// are 240 pixels, and with the caret at the end the line ends at the box's right edge.
TEST_F(Fonts, AnEditOfAccentedLettersScrollsByTheCharactersDrawn) {
    FontRecord* f = plainTextStyle();
    Cobedit e;
    e.obRect[0] = 100, e.obRect[1] = 40, e.obRect[2] = 300, e.obRect[3] = 60;
    e.obStyle = 1;
    e.u.text.teLen = 110;
    e.obState |= wstate::kFocus;
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "\xC3\xA9";
    e.setText(text.c_str(), false);
    e.caret = int32_t(text.size());
    e.draw(nullptr);
    flushAllText();
    const std::vector<float> lefts = quadLefts(*f);
    ASSERT_EQ(lefts.size(), 41u);   // 40 letters and the bar
    EXPECT_EQ(lefts.front(), 100.0f - (240 + 2 - 200));
    EXPECT_EQ(lefts.back(), 298.0f);
}

// A text widget that takes no click (disabled, or barred) shows its text faded, whatever its
// look: a player sees that a dead button will not act. A live one draws its text opaque.
TEST_F(Fonts, ADeadTextWidgetShowsItsTextFaded) {
    FontRecord* f = plainTextStyle();
    gStyles[1].textColour[0] = 0x00C0D0E0u;
    Cobstring button;
    button.obRect[2] = 80, button.obRect[3] = 20;
    button.obStyle = 1;
    button.setText("War", false);
    const struct {
        uint32_t state;
        uint32_t colour;
    } cases[] = {
        {0, 0xFFC0D0E0u},
        {wstate::kMarker, 0x60C0D0E0u},   // disabled by its row
        {0x8, 0x60C0D0E0u},               // barred from clicks
        {wstate::kHovered, 0xFFC0D0E0u},
    };
    for (const auto& c : cases) {
        f->textBytes = f->textStart = f->textPending = 0;
        button.obState = c.state;
        button.draw(nullptr);
        flushAllText();
        ASSERT_GE(f->textBytes, kTextQuadBytes) << c.state;
        TextVertex v;
        std::memcpy(&v, device_.buffers[f->textBuffer].data(), sizeof v);
        EXPECT_EQ(v.colour, c.colour) << std::hex << c.state;
    }
}

} // namespace
