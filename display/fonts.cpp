// The font table, font pages, measuring, layout and the text batches.
#include "display/fonts.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "core/log.h"
#include "core/text_chars.h"
#include "world/settings.h"
#include "display/display.h"
#include "display/drawing.h"
#include "display/textures.h"
#include "platform/files.h"
#include "platform/images.h"

namespace {

// Each slot owns its record, but the record's texts, page and vertex buffer are plain handles, so
// dropping the pointer alone would not release them. releaseFontTable does that first.
std::unique_ptr<FontRecord> gFonts[kFontSlots];

// While this setting is on, emitGlyph draws each quad by itself and always writes at the start of
// the buffer.
bool videofix() { return gRegistrySettings.has(settings_flag::UseVideofix); }

// The glyph a character draws with: the fonts hold 256 glyphs, one for each byte of the
// Windows Western code page. A character below 256 is the glyph of its number; one above it
// is the glyph of its Windows Western byte, and '?' when that code page has none.
uint8_t glyphOf(char32_t c) {
    if (c < 256) return uint8_t(c);
    const int b = windowsWesternByte(c);
    return b >= 0 ? uint8_t(b) : uint8_t('?');
}

// Controls and the row breaks draw nothing and take no width.
bool drawsNothing(char32_t c) { return c < 32 || isRowBreak(c); }

// Works only after normaliseGlyphs, when a glyph holds left and right as fractions of the page: a
// 12-pixel glyph on a 256-pixel page spans 0.046875, and times 256 that gives 12 again. The font's
// scale is not applied here.
float advance(const FontRecord& f, uint8_t g) { return (f.glyphs[g][2] - f.glyphs[g][0]) * float(uint32_t(f.fonttexwidth)); }
// Glyph 0 sets the row height for the whole font.
float lineHeight(const FontRecord& f) { return (f.glyphs[0][3] - f.glyphs[0][1]) * float(uint32_t(f.fonttexheight)); }

} // namespace

FontRecord* fontInSlot(int slot) {
    if (slot < 0 || slot >= kFontSlots) return nullptr;
    return gFonts[slot].get();
}

FontRecord* fontForSlot(int slot) {
    if (slot < 0 || slot >= kFontSlots) return nullptr;
    if (!gFonts[slot]) {
        // make_unique zero-fills the record, so its page, buffer and sharedFont all start as 0,
        // which means none.
        gFonts[slot] = std::make_unique<FontRecord>();
        gFonts[slot]->fonttexscale = 1.0f;
    }
    return gFonts[slot].get();
}

void releaseFontTable() {
    plat::GpuDevice* device = gDisplay.device;
    for (auto& f : gFonts) {
        if (f) {
            // The page and buffer can only be handed back through a device; the texts are freed
            // either way. A font that shares a page holds just a slot number, so the page is
            // released by its owner alone.
            if (device != nullptr) {
                if (f->textBuffer != 0) device->releaseVertexBuffer(f->textBuffer);
                if (f->page != 0) device->releaseTexture(f->page);
            }
            freeRecordText(f->fontname);
            freeRecordText(f->fontimage);
        }
        f.reset();
    }
}

// Every failure stores E_FAIL in lastTextureError. A refused name leaves font.page as it was,
// while later failures set it to 0.
HRESULT loadFontPage(FontRecord& font, const char* image) {
    Display& d = gDisplay;
    const std::string& language = gRegistrySettings.languageFile;
    // Both names become part of a path: plain names only.
    if (image == nullptr || !plat::isPlainFileName(image, 60) || !plat::isPlainFileName(language, 15)) {
        debugTrace("Font page name refused\n");
        d.lastTextureError = E_FAIL;
        return E_FAIL;
    }
    const std::string path = "Localize\\" + language + "\\FONTS\\" + image + ".PNG";
    plat::Image pixels;
    std::string error;
    if (d.device == nullptr || !readPictureFile(path.c_str(), pixels, error)) {
        debugTrace("Font page %s not loaded: %s\n", path.c_str(), d.device ? error.c_str() : "no drawing device");
        d.lastTextureError = E_FAIL;
        font.page = 0;
        return E_FAIL;
    }
    const plat::TextureId page = d.device->createTexture(pixels.width, pixels.height, plat::kFormatA4R4G4B4);
    // The page is non-zero here when creation worked but the upload failed, and only then is there
    // a texture to release.
    if (page == 0 || !d.device->updateTexture(page, 0, 0, pixels.width, pixels.height, pixels.pixels.data(), pixels.width)) {
        if (page != 0) d.device->releaseTexture(page);
        d.lastTextureError = E_FAIL;
        font.page = 0;
        return E_FAIL;
    }
    font.page = page;
    // A loaded flag, not a device handle; fontPage accepts the font's own page only when this is
    // set too.
    font.device = 1;
    return S_OK;
}

// Names are compared exactly, including case. The loop does not stop at a match, so the highest
// matching slot wins; slot 3 is stored as 4, keeping 0 for no sharing. A font without a picture
// name is left untouched.
void findSharedImage(FontRecord& font) {
    const char* image = recordText(font.fontimage);
    if (image == nullptr || image[0] == 0) return;
    font.sharedFont = 0;
    for (int i = 0; i < kFontSlots; ++i) {
        const FontRecord* other = gFonts[i].get();
        if (other == nullptr || other == &font) continue;
        const char* otherImage = recordText(other->fontimage);
        if (otherImage != nullptr && std::strcmp(otherImage, image) == 0) font.sharedFont = uint32_t(i + 1);
    }
    if (font.sharedFont == 0) loadFontPage(font, image);
}

// Run this once for each set of pixel rectangles: a second pass would read right and bottom as
// width and height. With no offset, x 32 and width 16 on a 256-pixel page become left 0.125 and
// right 0.1875. A page size of 0 leaves the pixels unconverted.
void normaliseGlyphs(FontRecord& font) {
    if (font.fonttexwidth == 0 || font.fonttexheight == 0) return;
    const float w = float(uint32_t(font.fonttexwidth)), h = float(uint32_t(font.fonttexheight));
    for (auto& g : font.glyphs) {
        const float x = g[0], y = g[1], gw = g[2], gh = g[3];
        g[0] = (x + font.fonttexoffsetx) / w;
        g[1] = (y + font.fonttexoffsety) / h;
        g[2] = (x + gw + font.fonttexoffsetx) / w;
        g[3] = (y + gh + font.fonttexoffsety) / h;
    }
}

plat::TextureId fontPage(const FontRecord& font) {
    const FontRecord* f = &font;
    // The sharing chain is followed a bounded number of steps, so a loop cannot hang.
    for (int step = 0; step < kFontSlots && f != nullptr; ++step) {
        if (f->device != 0 && f->page != 0) return f->page;
        f = f->sharedFont != 0 ? fontInSlot(int(f->sharedFont) - 1) : nullptr;
    }
    return 0;
}

// The page must be loaded or shared before this call, because without one no buffer is made and
// drawText then draws nothing for the font.
HRESULT createVertexBuffer(FontRecord& font) {
    plat::GpuDevice* device = gDisplay.device;
    if (font.textBuffer != 0 && device != nullptr) device->releaseVertexBuffer(font.textBuffer);
    font.textBuffer = 0;
    if (device == nullptr || fontPage(font) == 0) return E_FAIL;
    font.textBuffer = device->createVertexBuffer(kTextBufferBytes);
    if (font.textBuffer == 0) return E_FAIL;
    font.textBytes = font.textStart = font.textPending = 0;
    return S_OK;
}

HRESULT createAllTextBuffers() {
    for (auto& f : gFonts)
        if (f) createVertexBuffer(*f);
    return S_OK;
}

// Quads not yet drawn are dropped. Records and pages stay, so createAllTextBuffers can build the
// buffers again.
void releaseAllTextBuffers() {
    plat::GpuDevice* device = gDisplay.device;
    for (auto& f : gFonts) {
        if (!f) continue;
        if (f->textBuffer != 0 && device != nullptr) device->releaseVertexBuffer(f->textBuffer);
        f->textBuffer = 0;
        f->textBytes = f->textStart = f->textPending = 0;
    }
}

// The width is that of the widest row, the height counts every row, and fractions are cut off.
// With glyphs 10 wide and 16 high, "AB", a line feed and "C" measure 20 by 32; an empty text
// measures 0 by 16.
HRESULT measureText(const char* text, const FontRecord* font, int32_t& width, int32_t& height) {
    if (text == nullptr || font == nullptr) return E_FAIL;
    float widest = 0, line = 0;
    int lines = 1;
    const std::string_view all(text);
    for (size_t at = 0; at < all.size();) {
        const TextChar ch = textCharAt(all, at);
        at += ch.size;
        if (isRowBreak(ch.code)) {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
        } else if (!drawsNothing(ch.code)) {
            line += advance(*font, glyphOf(ch.code));
        }
    }
    widest = std::max(widest, line);
    width = int32_t(widest);
    height = int32_t(lineHeight(*font) * float(lines));
    return S_OK;
}

int32_t drawTextInRect(plat::Rect& rect, FontRecord* font, const char* text, uint32_t format, uint32_t colour,
                       int32_t caret) {
    int32_t width = 0, height = 0;
    if (failed(measureText(text, font, width, height))) return 0;
    if ((format & kTextMeasure) != 0) {
        rect = plat::Rect{0, 0, width, height};
        return height;
    }
    // Centring never goes below 0, so text too large for the rectangle starts at its left or top
    // edge. In a width of 100, text 40 wide moves by 30 and text 120 wide by 0, but right
    // alignment moves the latter by -20. Centring wins when both flags are set.
    int32_t dx = 0, dy = 0;
    if ((format & kTextCentre) != 0)
        dx = std::max((rect.width() - width) / 2, 0);
    else if ((format & kTextRight) != 0)
        dx = rect.width() - width;
    if ((format & kTextVCentre) != 0)
        dy = std::max((rect.height() - height - 1) / 2, 0);
    else if ((format & kTextBottom) != 0)
        dy = rect.height() - height;
    // This changes the caller's rectangle: left and top move to where the text starts, right and
    // bottom stay.
    rect.left += dx;
    rect.top += dy;
    const bool clip = (format & kTextNoClip) == 0;
    Display& d = gDisplay;
    bool clipped = true;
    if (clip) clipped = succeeded(pushClipRect(d, rect));
    if (clipped && font->textBuffer != 0) drawText(font, float(rect.left), float(rect.top), text, caret, colour);
    if (clip) popClipRect(d, nullptr);
    return height;
}

namespace {

// Appends one glyph quad at the font's write position; no write passes the locked range.
void emitGlyph(FontRecord& font, uint8_t c, float x, float y, uint32_t colour, float& drawnWidth) {
    plat::GpuDevice* device = gDisplay.device;
    const float* g = font.glyphs[c];
    const float scale = font.fonttexscale != 0.0f ? font.fonttexscale : 1.0f;
    const float w = (g[2] - g[0]) * float(uint32_t(font.fonttexwidth)) / scale;
    const float h = (g[3] - g[1]) * float(uint32_t(font.fonttexheight)) / scale;
    drawnWidth = w;
    // Direct3D 9 puts pixel centres at whole coordinates for pre-transformed vertices, so the
    // half-pixel shift lines texels up with pixels.
    const float L = x - 0.5f, T = y - 0.5f, R = x + w - 0.5f, B = y + h - 0.5f;
    const TextVertex quad[6] = {
        {L, B, 0.9f, 1.0f, colour, g[0], g[3]}, {L, T, 0.9f, 1.0f, colour, g[0], g[1]},
        {R, B, 0.9f, 1.0f, colour, g[2], g[3]}, {R, T, 0.9f, 1.0f, colour, g[2], g[1]},
        {R, B, 0.9f, 1.0f, colour, g[2], g[3]}, {L, T, 0.9f, 1.0f, colour, g[0], g[1]},
    };
    if (font.textBytes > kTextFlushAbove || videofix()) {
        flushText(font);
        font.textBytes = font.textStart = 0;
    }
    // Writing at offset 0 starts the buffer afresh, so the lock may discard the old contents;
    // later quads go behind those already written.
    const bool discard = font.textBytes == 0;
    uint8_t* to = device->lockVertexBuffer(font.textBuffer, font.textBytes, kTextQuadBytes, discard);
    // drawnWidth is already set, so after a failed lock the glyph is missing but the rest of the
    // row keeps its place.
    if (to == nullptr) return;
    std::memcpy(to, quad, sizeof quad);
    device->unlockVertexBuffer(font.textBuffer);
    font.textBytes += kTextQuadBytes;
    font.textPending = 1;
    // The buffer holds 100 quads. After 98 the offset is 16464, still under the limit; the 99th
    // brings it to 16632, which draws the batch and rewinds, so the next quad always fits.
    if (font.textBytes > kTextFlushAbove || videofix()) {
        flushText(font);
        font.textBytes = font.textStart = 0;
    }
}

} // namespace

HRESULT drawText(FontRecord* font, float x, float y, const char* text, int32_t caret, uint32_t colour) {
    if (font == nullptr || text == nullptr || font->textBuffer == 0 || gDisplay.device == nullptr) return S_OK;
    const float scale = font->fonttexscale != 0.0f ? font->fonttexscale : 1.0f;
    const float startX = x, step = lineHeight(*font) / scale;
    float drawn = 0;
    // The caret is a byte offset: its bar stands before the first character that starts there
    // or after it, after the last character when it lies at or beyond the end.
    bool barDrawn = caret < 0;
    const std::string_view all(text);
    for (size_t at = 0; at < all.size();) {
        if (!barDrawn && at >= size_t(caret)) {
            // x does not advance past the bar, so the text does not shift when a caret is shown.
            // If a character spans bytes 1 to 3, caret 2 puts the bar before the character at byte
            // 4.
            emitGlyph(*font, '|', x, y, colour, drawn);
            barDrawn = true;
        }
        const TextChar ch = textCharAt(all, at);
        at += ch.size;
        if (isRowBreak(ch.code)) {
            x = startX;
            y += step;
            continue;
        }
        if (drawsNothing(ch.code)) continue;
        emitGlyph(*font, glyphOf(ch.code), x, y, colour, drawn);
        x += drawn;
    }
    if (!barDrawn) emitGlyph(*font, '|', x, y, colour, drawn);
    return S_OK;
}

HRESULT flushText(FontRecord& font) {
    Display& d = gDisplay;
    const plat::TextureId page = fontPage(font);
    if (page == 0 || d.device == nullptr) return E_FAIL;
    if (font.textPending != 0 && font.textBytes != font.textStart) {
        // Screen quads queued earlier are drawn first, so the text lands on top of them.
        if (d.screenBatch.pending) flushScreenBatch(d);
        d.filterModeCache = -1;
        selectBatchTexture(d, page, true, 0);
        // Offsets are bytes: with textStart 168 and textBytes 504, drawing starts at vertex 6 and
        // covers 4 triangles.
        d.device->drawTriangles(font.textBuffer, kFvfText, sizeof(TextVertex), font.textStart / sizeof(TextVertex),
                                (font.textBytes - font.textStart) / (3 * sizeof(TextVertex)));
    }
    font.textPending = 0;
    // Later glyphs are appended after this point, so no quad is drawn twice; going back to offset
    // 0 is left to emitGlyph.
    font.textStart = font.textBytes;
    return S_OK;
}

// Batches are drawn in slot order, not in the order the texts were queued, which decides what lies
// on top where fonts overlap.
void flushAllText() {
    for (auto& f : gFonts)
        if (f && f->textPending != 0) flushText(*f);
    gDisplay.filterModeCache = -1;
}
