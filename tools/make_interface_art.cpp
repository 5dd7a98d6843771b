// Draws the bundled interface art into the game folder: the cursor strip, the eleven
// interface sheets, the ten flag sheets, the background, menu, cabinet and avatar
// pictures, and the font pages with their font table (FONTINFO), rasterised through
// FreeType from the DejaVu fonts. Everything is drawn from code, so the same program
// always writes the same files.
//   make_interface_art [--data DIR] [--fonts DIR]   (or: make_interface_art [DIR [FONTS]])
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "world/dataload.h"
#include "core/schema.h"
#include "core/text_chars.h"
#include "core/textdb.h"
#include "display/fonts.h"
#include "game/wiring.h"
#include "platform/files.h"
#include "platform/images.h"
#include "tools/data_folder_argument.h"
#include "tools/interface_art.h"
#include "world/unit_types.h"

namespace {

using plat::Image;
namespace art = interface_art;

// A position in pixel units with y growing downwards. Pixel (3, 5) covers x from 3 to 4 and y from
// 5 to 6, so its centre is at (3.5, 5.5). This is why many shapes below sit on half values such as
// 15.5: that puts their middle on the centre of a pixel.
struct Point {
    float x, y;
};

// ---- a small canvas ----

Image canvas(int w, int h, uint32_t colour = 0) {
    Image im;
    im.width = w;
    im.height = h;
    // The products are taken in size_t so that large pictures cannot overflow int. The default
    // colour 0 has alpha 0, so whatever a sheet leaves undrawn stays fully transparent in the
    // saved picture.
    im.pixels.assign(size_t(w) * size_t(h), colour);
    return im;
}

// Packs alpha, red, green and blue from the high byte down. Each part must lie in 0..255, because
// nothing is masked here: a value of 256 for blue would set the lowest bit of green.
uint32_t argb(int a, int r, int g, int b) {
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// Shift 24 gives alpha, 16 red, 8 green and 0 blue, matching the packing in argb.
uint32_t channel(uint32_t c, int shift) { return (c >> shift) & 0xFF; }

// Interpolates the four channels one by one, alpha included, so mixing an opaque with a
// translucent colour also changes the opacity. t must stay within 0..1; outside it a channel could
// leave 0..255 and disturb its neighbours. At t = 0.5 the channel values 220 and 60 give 140.
uint32_t mix(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8)
        out |= uint32_t(std::lround(float(channel(a, s)) * (1 - t) + float(channel(b, s)) * t)) << s;
    return out;
}

// Source-over blend of a colour with the given coverage.
void blend(Image& im, int x, int y, uint32_t colour, float coverage) {
    // The bounds test lets the shape routines loop over boxes that reach past the picture without
    // clipping first. Zero coverage returns early, so the empty corners of a polygon's or disc's
    // box leave the picture untouched.
    if (x < 0 || y < 0 || x >= im.width || y >= im.height || coverage <= 0) return;
    uint32_t& d = im.pixels[size_t(y) * size_t(im.width) + size_t(x)];
    // The colour's own alpha is scaled by the coverage. An alpha of 128 on a half covered pixel
    // gives about 0.25, so translucent colours keep smooth edges too.
    const float sa = float(channel(colour, 24)) / 255.0f * std::min(coverage, 1.0f);
    const float da = float(channel(d, 24)) / 255.0f;
    const float oa = sa + da * (1 - sa);
    // With both source and destination fully transparent there is no colour to work out, and the
    // division by oa below would be by zero.
    if (oa <= 0) {
        d = 0;
        return;
    }
    uint32_t out = uint32_t(std::lround(oa * 255)) << 24;
    for (int s = 0; s < 24; s += 8) {
        // The channels are stored unpremultiplied, so the weighted sum is divided by the resulting
        // alpha. Over an empty pixel (da = 0) this gives back the source colour unchanged and the
        // coverage ends up in alpha alone. Without the division, antialiased edges on the
        // transparent sheets would turn dark.
        const float c = (float(channel(colour, s)) * sa + float(channel(d, s)) * da * (1 - sa)) / oa;
        out |= uint32_t(std::lround(std::clamp(c, 0.0f, 255.0f))) << s;
    }
    d = out;
}

// Overwrites the pixels, alpha included, where blend mixes them: filling with a translucent colour
// makes the picture itself translucent there. The right and bottom edges are exclusive, so l = 0
// and r = 80 cover columns 0 to 79. The rectangle is clipped to the picture, and an empty or
// reversed one draws nothing.
void fill(Image& im, int l, int t, int r, int b, uint32_t colour) {
    for (int y = std::max(t, 0); y < std::min(b, im.height); ++y)
        for (int x = std::max(l, 0); x < std::min(r, im.width); ++x) im.pixels[size_t(y) * size_t(im.width) + size_t(x)] = colour;
}

// Paints one row at a time through fill, so it overwrites as fill does and is clipped by it.
void gradient(Image& im, int l, int t, int r, int b, uint32_t top, uint32_t bottom) {
    for (int y = t; y < b; ++y) {
        // Divides by the height less one so that the first row is exactly the top colour and the
        // last exactly the bottom colour. For 24 rows, row 23 gives 23 / 23 = 1. A single row
        // takes the top colour, which also avoids a division by zero.
        const float f = b - t > 1 ? float(y - t) / float(b - t - 1) : 0.0f;
        fill(im, l, y, r, y + 1, mix(top, bottom, f));
    }
}

// Moves each colour channel halfway to 255 and keeps alpha. The slate blue (70, 84, 104) becomes
// (162, 169, 179).
uint32_t lighter(uint32_t c) {
    return (c & 0xFF000000u) | ((channel(c, 16) + 255) / 2) << 16 | ((channel(c, 8) + 255) / 2) << 8 | (channel(c, 0) + 255) / 2;
}
// Halves each colour channel and keeps alpha, so (70, 84, 104) becomes (35, 42, 52).
uint32_t darker(uint32_t c) {
    return (c & 0xFF000000u) | (channel(c, 16) / 2) << 16 | (channel(c, 8) / 2) << 8 | channel(c, 0) / 2;
}

// A box with a bevelled edge: raised (light top-left) or sunken.
void bevelBox(Image& im, int l, int t, int r, int b, uint32_t face, int edge, bool raised) {
    // The face runs from a quarter of the way towards its lighter shade at the top to a quarter
    // towards its darker shade at the bottom. The direction is the same for raised and sunken
    // boxes; what tells those apart is the edge drawn next.
    gradient(im, l, t, r, b, lighter(mix(face, lighter(face), 0.2f)) == 0 ? face : mix(face, lighter(face), 0.25f),
             mix(face, darker(face), 0.25f));
    // Swapping the two edge colours is all that turns a raised box into a sunken one, which is how
    // the callers show a pressed button.
    const uint32_t hi = raised ? lighter(face) : darker(face), lo = raised ? darker(face) : lighter(face);
    // Each pass draws a frame one pixel thick, one pixel further in than the last. The dark bottom
    // and right sides come after the light ones, so in a raised box the bottom-left and top-right
    // corners take the dark colour, and the repeated insets give the corners a stepped mitre.
    for (int i = 0; i < edge; ++i) {
        fill(im, l + i, t + i, r - i, t + i + 1, hi);
        fill(im, l + i, t + i, l + i + 1, b - i, hi);
        fill(im, l + i, b - i - 1, r - i, b - i, lo);
        fill(im, r - i - 1, t + i, r - i, b - i, lo);
    }
}

// Even-odd test: a ray runs from the point towards larger x and each edge it crosses flips the
// answer. Concave outlines work without special care, and where an outline crosses itself the
// doubly enclosed parts count as outside. The winding direction does not matter. An empty list
// gives false, as the loop body does not run.
bool inside(const std::vector<Point>& poly, float x, float y) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Point a = poly[i], b = poly[j];
        // The strict comparison on both ends counts a vertex lying on the ray for one of its two
        // edges when the outline passes through, so it is not crossed twice. It also rules out
        // horizontal edges, for which the division by b.y - a.y would be by zero.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// Fills a polygon with 4 x 4 samples a pixel.
void polygon(Image& im, const std::vector<Point>& poly, uint32_t colour) {
    // Starting from an inverted box means an empty polygon leaves the minimum above the maximum,
    // so the loops below do not run at all.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const Point& p : poly) {
        minX = std::min(minX, p.x), minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
    }
    for (int y = int(std::floor(minY)); y <= int(std::ceil(maxY)); ++y)
        for (int x = int(std::floor(minX)); x <= int(std::ceil(maxX)); ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (inside(poly, float(x) + (float(sx) + 0.5f) / 4, float(y) + (float(sy) + 0.5f) / 4)) ++hits;
            // Sixteen samples give 17 levels of coverage: a pixel cut in half by a vertical edge
            // has 8 hits and is blended at 0.5. Pixels with no hit are dropped by blend.
            blend(im, x, y, colour, float(hits) / 16.0f);
        }
}

// Draws the stroke as a rectangle through polygon. The ends are cut square exactly at a and b,
// with no caps, so strokes meeting at an angle can leave a small notch. Equal end points draw
// nothing, which also keeps the division by the length from being by zero.
void line(Image& im, Point a, Point b, float width, uint32_t colour) {
    const float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
    if (len <= 0) return;
    // The normal scaled to half the width, so the stroke is centred on the line from a to b. From
    // (0, 0) to (10, 0) at width 2 it is (0, 1), and the rectangle covers y from -1 to 1.
    const float nx = -dy / len * width / 2, ny = dx / len * width / 2;
    polygon(im, {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}}, colour);
}

// Draws a filled disc, or with ring above 0 an annulus of that thickness measured inwards from the
// radius. The edge is softened from the distance to the pixel centre, without the sampling polygon
// uses.
void disc(Image& im, float cx, float cy, float radius, uint32_t colour, float ring = 0) {
    for (int y = int(cy - radius - 1); y <= int(cy + radius + 1); ++y)
        for (int x = int(cx - radius - 1); x <= int(cx + radius + 1); ++x) {
            const float d = std::sqrt((float(x) + 0.5f - cx) * (float(x) + 0.5f - cx) + (float(y) + 0.5f - cy) * (float(y) + 0.5f - cy));
            // Coverage falls from 1 to 0 across one pixel around the radius. For radius 10, a
            // pixel centre at distance 9.5 gets 1, at 10 gets 0.5 and at 10.5 gets 0.
            float cover = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
            // The inner edge has the same ramp turned round, and the smaller of the two coverages
            // wins. With radius 11 and ring 3 the inner edge lies at 8, where the coverage is 0.5.
            if (ring > 0) cover = std::min(cover, std::clamp(d - (radius - ring) + 0.5f, 0.0f, 1.0f));
            blend(im, x, y, colour, cover);
        }
}

// Builds the outline for polygon: outer and inner corners take turns, so five points give ten
// corners. The radius of the inner corners sets how sharp the points are.
std::vector<Point> star(float cx, float cy, float outer, float inner, int points) {
    std::vector<Point> p;
    for (int i = 0; i < points * 2; ++i) {
        // The quarter turn taken off puts the first outer corner straight above the centre, since
        // y grows downwards.
        const float a = float(i) * 3.14159265f / float(points) - 3.14159265f / 2;
        const float r = i % 2 == 0 ? outer : inner;
        p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return p;
}

// ---- text through FreeType ----

FT_Library gFreeType = nullptr;
// Used as a plain prefix by openFace, so it must end in a slash. main replaces it with the chosen
// folder before the first font is opened.
std::string gFontFolder = "/usr/share/fonts/truetype/dejavu/";

// An opened font at one fixed pixel size. ascent is the distance from the top of a line down to
// the baseline, lineHeight the whole height of a line, both in whole pixels. Copies share the same
// FreeType face, and the struct does not close it.
struct Face {
    FT_Face face = nullptr;
    int ascent = 0, lineHeight = 0;
};

// Needs gFreeType to be started. On failure it reports the path and returns false, leaving the
// metrics at 0. The size belongs to the FreeType face, so a font wanted at two sizes is opened
// twice, as main does for the bold sans font.
bool openFace(Face& f, const char* file, int pixels) {
    const std::string path = gFontFolder + file;
    if (FT_New_Face(gFreeType, path.c_str(), 0, &f.face) != 0) {
        std::fprintf(stderr, "make_interface_art: cannot open the font %s\n", path.c_str());
        return false;
    }
    FT_Set_Pixel_Sizes(f.face, 0, FT_UInt(pixels));
    // FreeType gives metrics in 64ths of a pixel, and adding 63 before the shift rounds up so that
    // no row of a tall glyph is lost. An ascender of 785, about 12.3 pixels, becomes 13.
    f.ascent = int((f.face->size->metrics.ascender + 63) >> 6);
    // The descender is negative below the baseline, so subtracting it adds the depth. The sum is
    // rounded up once as a whole and so can be one less than the two parts rounded up separately.
    f.lineHeight = int((f.face->size->metrics.ascender - f.face->size->metrics.descender + 63) >> 6);
    return true;
}

// Byte values of the game's texts (Windows Western) to character codes; 0 for the bytes that
// code page leaves unassigned, which get no glyph.
uint32_t codePoint(int byte) {
    const char32_t c = windowsWesternChar(uint8_t(byte));
    // The unassigned bytes show up as codes in the control range 0x80 to 0x9F, and those are
    // turned into 0. The assigned ones in that byte range map well above it, as byte 0x80 does to
    // the euro sign, U+20AC, and pass through.
    return c >= 0x80 && c < 0xA0 ? 0 : uint32_t(c);
}

// Draws one character with its pen at (x, baseline); returns the advance.
int drawChar(Image& im, Face& f, uint32_t code, int x, int baseline, uint32_t colour, int clipRight = 1 << 30) {
    // A code of 0 or a glyph that cannot be loaded draws nothing and does not move the pen. The
    // render flag leaves an 8-bit coverage bitmap in the face's single glyph slot, which the next
    // load on the same face overwrites, so the glyph must be used up before another one is loaded.
    if (code == 0 || FT_Load_Char(f.face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return 0;
    const FT_GlyphSlot g = f.face->glyph;
    for (unsigned row = 0; row < g->bitmap.rows; ++row)
        for (unsigned col = 0; col < g->bitmap.width; ++col) {
            // bitmap_left and bitmap_top place the bitmap against the pen position and the
            // baseline. The top is counted upwards from the baseline, hence the subtraction: a top
            // of 9 with the baseline at 13 starts the glyph in row 4.
            const int px = x + g->bitmap_left + int(col), py = baseline - g->bitmap_top + int(row);
            // Columns from clipRight on are skipped, not squeezed, and the returned advance is
            // unaffected. The default value is far beyond these pictures and so means no clipping.
            if (px >= clipRight) continue;
            // Rows in the buffer are pitch bytes apart, which may be more than the glyph's width,
            // so the row offset must use the pitch.
            blend(im, px, py, colour, float(g->bitmap.buffer[row * unsigned(g->bitmap.pitch) + col]) / 255.0f);
        }
    // Rounds the advance from 64ths to the nearest pixel: 550, about 8.6 pixels, gives (550 + 32)
    // >> 6 = 9. The pen thus stays on whole pixels from letter to letter.
    return int((g->advance.x + 32) >> 6);
}

// Adds up advances rounded in the same way as in drawChar, one character at a time. Rounding just
// the total would drift away from what text draws. Loading glyphs here overwrites the face's glyph
// slot.
int textWidth(Face& f, const std::string& text) {
    int w = 0;
    for (unsigned char c : text)
        if (FT_Load_Char(f.face, codePoint(c), FT_LOAD_DEFAULT) == 0) w += int((f.face->glyph->advance.x + 32) >> 6);
    return w;
}

// y is the top of the line, not the baseline; the ascent is added here. The characters are single
// bytes in the game's code page, so UTF-8 strings with accents would come out as several letters.
void text(Image& im, Face& f, const std::string& s, int x, int y, uint32_t colour) {
    for (unsigned char c : s) x += drawChar(im, f, codePoint(c), x, y + f.ascent, colour);
}

// Centres by the line height and not by the ink, so labels with and without descenders share a
// baseline in boxes of equal size.
void centredText(Image& im, Face& f, const std::string& s, int l, int t, int r, int b, uint32_t colour) {
    const int w = textWidth(f, s);
    // In a box 96 wide, a text of 30 pixels starts 33 from the left. A text wider than the box
    // gives a negative offset and sticks out on both sides, since nothing is clipped to the box.
    text(im, f, s, l + (r - l - w) / 2, t + (b - t - f.lineHeight) / 2, colour);
}

// ---- files ----

bool save(const Image& im, const std::string& gamePath) {
    // The picture is encoded in memory first, so a failed encoding returns before any file is
    // touched. gamePath uses the game's backslash form and is taken relative to the folder set
    // with plat::setGameFolder.
    std::vector<uint8_t> png;
    if (!plat::encodePng(im, png)) return false;
    const plat::ConstBuffer b{png.data(), png.size()};
    if (!plat::writeFileReplacing(gamePath, &b, 1)) {
        std::fprintf(stderr, "make_interface_art: cannot write %s\n", gamePath.c_str());
        return false;
    }
    return true;
}

// ---- the pictures ----

const uint32_t kFace = argb(255, 70, 84, 104);       // the interface's slate blue
// With kFace and kFaceHover this makes the usual triple of button looks: index 0 plain, 1 pressed,
// 2 under the pointer. The loops below test for index 1 to draw the box sunken.
const uint32_t kFaceOn = argb(255, 150, 112, 48);    // pressed: brass
const uint32_t kFaceHover = argb(255, 92, 112, 140);
const uint32_t kInk = argb(255, 236, 232, 220);

Image cursorStrip() {
    // The frames stand under one another, 32 x 32 each. Nothing clips a shape to its own frame, so
    // coordinates must stay within 0..32 or the shape shows up in the neighbouring cursor.
    Image im = canvas(32, 32 * art::kCursorFrames);
    const uint32_t black = argb(255, 0, 0, 0), white = argb(255, 255, 255, 255), gold = argb(255, 240, 200, 80);
    // Shifts a point given within a frame down to frame i: (6, 2) in frame 3 becomes (6, 98).
    auto frame = [](int i, float x, float y) { return Point{x, y + float(32 * i)}; };
    // 0 arrow, 1 busy, 2 link, 3 text: pointing from the top-left corner.
    const std::vector<Point> arrow = {{0, 0}, {0, 22}, {6, 17}, {10, 26}, {14, 24}, {10, 16}, {17, 16}};
    // The first three cursors share the arrow: a black outline with a smaller copy on top. Scaling
    // by 0.82 and shifting by (1.2, 2.2) leaves a dark rim all round; the tip goes from (0, 0) to
    // (1.2, 2.2) and the corner (0, 22) to (1.2, 20.24).
    for (int i = 0; i < 3; ++i) {
        std::vector<Point> outline, inner;
        for (Point p : arrow) outline.push_back(frame(i, p.x, p.y));
        for (Point p : arrow) inner.push_back(frame(i, 1.2f + p.x * 0.82f, 2.2f + p.y * 0.82f));
        polygon(im, outline, black);
        polygon(im, inner, i == 2 ? gold : white);
    }
    // Busy: an hourglass beside the arrow.
    polygon(im, {frame(1, 17, 14), frame(1, 29, 14), frame(1, 23, 21), frame(1, 17, 28), frame(1, 29, 28)}, black);
    // The black shape below is two triangles in one outline: its closing edge runs from (29, 28)
    // to (17, 14) straight through the waist at (23, 21). The two gold triangles are slightly
    // smaller and come later, which leaves the black as a border.
    polygon(im, {frame(1, 18, 15), frame(1, 28, 15), frame(1, 23, 20)}, gold);
    polygon(im, {frame(1, 23, 22), frame(1, 28, 27), frame(1, 18, 27)}, gold);
    // Link: a plus beside the arrow.
    line(im, frame(2, 22, 22), frame(2, 30, 22), 2.5f, black);
    line(im, frame(2, 26, 18), frame(2, 26, 26), 2.5f, black);
    // Text: an I-beam.
    line(im, frame(3, 6, 2), frame(3, 6, 26), 2.0f, black);
    line(im, frame(3, 2, 2), frame(3, 10, 2), 2.0f, black);
    line(im, frame(3, 2, 26), frame(3, 10, 26), 2.0f, black);
    // 4 target, 5 move, 6 no, 7 zoom: centred on (15, 15).
    disc(im, 15.5f, 15.5f + 128, 11, black, 3);
    // The disc centres are given directly in strip coordinates: 128 is 32 * 4, the top of frame 4.
    // The thinner coloured ring lies inside the black one, so black shows on both sides of it.
    disc(im, 15.5f, 15.5f + 128, 10, argb(255, 220, 40, 40), 1.5f);
    // Four hairs that stop at 10 and start again at 21, which keeps the middle around the aiming
    // point open.
    for (auto [a, b] : {std::pair<Point, Point>{{15.5f, 0}, {15.5f, 10}}, {{15.5f, 21}, {15.5f, 31}},
                        {{0, 15.5f}, {10, 15.5f}}, {{21, 15.5f}, {31, 15.5f}}})
        line(im, frame(4, a.x, a.y), frame(4, b.x, b.y), 2.0f, black);
    // One arrow for each direction: k = 0 down, 1 right, 2 up, 3 left. The helper p takes a
    // distance along the arrow and one across it, so the same head and shaft serve all four. For k
    // = 0, p(15, 0) is the tip at (15.5, 30.5).
    for (int k = 0; k < 4; ++k) {
        const float s = k < 2 ? 1.0f : -1.0f;
        const bool vertical = k % 2 == 0;
        auto p = [&](float along, float across) {
            return vertical ? frame(5, 15.5f + across, 15.5f + s * along) : frame(5, 15.5f + s * along, 15.5f + across);
        };
        polygon(im, {p(15, 0), p(9, -6), p(9, 6)}, black);
        line(im, p(0, 0), p(10, 0), 3.0f, black);
    }
    disc(im, 15.5f, 15.5f + 192, 13, black, 3.5f);
    disc(im, 15.5f, 15.5f + 192, 12, argb(255, 210, 30, 30), 2.0f);
    line(im, frame(6, 7, 7), frame(6, 24, 24), 3.0f, argb(255, 210, 30, 30));
    disc(im, 13, 13 + 224, 9, black, 3);
    disc(im, 13, 13 + 224, 8, white, 1.5f);
    line(im, frame(7, 19, 19), frame(7, 29, 29), 4.0f, black);
    line(im, frame(7, 9, 13), frame(7, 17, 13), 2.0f, black);
    line(im, frame(7, 13, 9), frame(7, 13, 17), 2.0f, black);
    return im;
}

// Draws a 16 x 16 scroll button. dir is 0 for up, 1 down, 2 left, and anything else right; on
// draws it pressed. The triangle is worked out around (8, 8) in the button and then moved to (l,
// t).
void arrowIcon(Image& im, int l, int t, int dir, bool on) {
    bevelBox(im, l, t, l + 16, t + 16, on ? kFaceOn : kFace, 2, !on);
    const float c = 8, s = 4;
    std::vector<Point> tri;
    switch (dir) {
    case 0: tri = {{c, c - s}, {c + s, c + s - 1}, {c - s, c + s - 1}}; break;
    case 1: tri = {{c, c + s}, {c + s, c - s + 1}, {c - s, c - s + 1}}; break;
    case 2: tri = {{c - s, c}, {c + s - 1, c - s}, {c + s - 1, c + s}}; break;
    default: tri = {{c + s, c}, {c - s + 1, c - s}, {c - s + 1, c + s}}; break;
    }
    for (Point& p : tri) p = {p.x + float(l), p.y + float(t)};
    polygon(im, tri, kInk);
}

Image sheet0() {
    Image im = canvas(art::kSheetSize, art::kSheetSize);
    const uint32_t faces[3] = {kFace, kFaceOn, kFaceHover};
    // Three looks side by side, plain, pressed and hover; s != 1 makes the pressed one sunken. The
    // positions on this sheet are fixed places that the bitmap records cut out, so moving a shape
    // here means changing its record as well.
    for (int s = 0; s < 3; ++s) bevelBox(im, 80 * s, 0, 80 * s + 80, 24, faces[s], 2, s != 1);
    for (int s = 0; s < 3; ++s) {
        const int l = 48 * s;
        bevelBox(im, l, 32, l + 48, 80, faces[s], 3, s != 1);
        fill(im, l + 8, 40, l + 40, 41, argb(90, 255, 255, 255));
    }
    bevelBox(im, 144, 32, 192, 80, kFace, 3, true);
    bevelBox(im, 192, 32, 240, 80, argb(255, 40, 48, 60), 3, false);
    // Direction d takes two neighbouring cells, plain and then pressed: left (d = 2) is at x = 64
    // and 80.
    for (int d = 0; d < 4; ++d) {
        arrowIcon(im, 32 * d, 88, d, false);
        arrowIcon(im, 32 * d + 16, 88, d, true);
    }
    bevelBox(im, 128, 88, 144, 104, argb(255, 36, 42, 54), 1, false);
    bevelBox(im, 144, 88, 160, 104, kFace, 2, true);
    bevelBox(im, 160, 88, 176, 104, kFaceHover, 2, true);
    // The list marker (bitmap record 1) and a bullet.
    polygon(im, {{3, 115}, {13, 120}, {3, 125}}, argb(255, 240, 200, 80));
    disc(im, 24, 120, 4, kInk);
    // s = 0 is the cleared state and s = 1 the set one, for the check box at x = 32 and 48 and for
    // the round button centred on x = 72 and 88. The tick's coordinates are absolute and belong to
    // the second box.
    for (int s = 0; s < 2; ++s) {
        bevelBox(im, 32 + 16 * s, 112, 48 + 16 * s, 128, argb(255, 30, 36, 46), 2, false);
        if (s == 1) {
            line(im, {52, 120}, {55, 124}, 2.0f, kInk);
            line(im, {55, 124}, {61, 115}, 2.0f, kInk);
        }
        disc(im, 72.0f + 16 * float(s), 120, 6.5f, argb(255, 30, 36, 46));
        disc(im, 72.0f + 16 * float(s), 120, 6.5f, lighter(kFace), 1.5f);
        if (s == 1) disc(im, 88, 120, 3, kInk);
    }
    for (int s = 0; s < 2; ++s) {
        const float cx = 104.0f + 16 * float(s);
        // The marker is drawn twice, the darker and larger outline first, so one pixel of it
        // remains around the face.
        polygon(im, {{cx - 7, 112}, {cx + 7, 112}, {cx + 7, 128}, {cx, 135}, {cx - 7, 128}}, darker(faces[s]));
        polygon(im, {{cx - 6, 113}, {cx + 6, 113}, {cx + 6, 127}, {cx, 133}, {cx - 6, 127}}, faces[s == 0 ? 0 : 1]);
    }
    bevelBox(im, 0, 144, 128, 152, argb(255, 30, 36, 46), 2, false);
    // A list's sort-clear button (bitmap 430): 9 x 9, frame 0 plain, frame 1 with a cross.
    for (int f = 0; f < 2; ++f) {
        // Frames are 9 pixels wide with a gap of 2, so they start at x = 176 and 187.
        const int l = 176 + 11 * f;
        bevelBox(im, l, 88, l + 9, 97, kFace, 1, true);
        if (f == 1) {
            line(im, {float(l) + 2, 90}, {float(l) + 7, 95}, 1.2f, kInk);
            line(im, {float(l) + 7, 90}, {float(l) + 2, 95}, 1.2f, kInk);
        }
    }
    for (int s = 0; s < 3; ++s) {
        // The pressed look replaces the red face by the brass one; the plain and hover looks share
        // the red.
        const int l = 128 + 16 * s;
        bevelBox(im, l, 112, l + 16, 128, s == 1 ? kFaceOn : argb(255, 150, 50, 44), 2, s != 1);
        line(im, {float(l) + 4.5f, 116.5f}, {float(l) + 11.5f, 123.5f}, 2.0f, kInk);
        line(im, {float(l) + 11.5f, 116.5f}, {float(l) + 4.5f, 123.5f}, 2.0f, kInk);
    }
    return im;
}

// A speed button: pause bars for level 0, otherwise one arrow head per level.
void speedIcon(Image& im, int l, int t, int level, uint32_t face, bool raised) {
    bevelBox(im, l, t, l + 24, t + 24, face, 2, raised);
    if (level == 0) {
        fill(im, l + 7, t + 6, l + 10, t + 18, kInk);
        fill(im, l + 14, t + 6, l + 17, t + 18, kInk);
        return;
    }
    // The heads share a span of 14 pixels whatever the level, so a higher speed shows more and
    // narrower heads. Level 2 gives two of 7 pixels starting at l + 5 and l + 12; level 6 gives
    // six of about 2.3. Level 0 has returned already, so the division is not by zero.
    const float w = 14.0f / float(level), y = float(t);
    for (int k = 0; k < level; ++k) {
        const float x = float(l) + 5 + w * float(k);
        polygon(im, {{x, y + 6}, {x + w, y + 12}, {x, y + 18}}, kInk);
    }
}

// The two-hour clock: a 24-hour dial, light by day, its hand on the period's start.
void clockIcon(Image& im, int l, int t, int period) {
    // Periods are two hours long, so 3 to 8 run from 06:00 up to 18:00.
    const bool day = period >= 3 && period <= 8;
    const float cx = float(l) + 12, cy = float(t) + 12;
    disc(im, cx, cy, 11.5f, argb(255, 20, 24, 32));
    disc(im, cx, cy, 10.5f, day ? argb(255, 236, 220, 160) : argb(255, 40, 56, 96));
    for (int k = 0; k < 12; ++k) {
        // Twelve marks, one for each two hours. Sine for x and minus cosine for y puts mark 0 at
        // the top and runs clockwise.
        const float a = float(k) * 3.14159265f / 6;
        line(im, {cx + 8.5f * std::sin(a), cy - 8.5f * std::cos(a)}, {cx + 10 * std::sin(a), cy - 10 * std::cos(a)}, 1.0f,
             day ? argb(255, 90, 70, 30) : argb(255, 170, 190, 230));
    }
    // The remainder folds period 12 onto 0, so the thirteenth frame shows midnight again. Period
    // 3, 06:00, gives a quarter turn and points the hand to the right, since the dial goes round
    // once in 24 hours.
    const float a = float(period % 12) * 3.14159265f / 6;
    line(im, {cx, cy}, {cx + 8 * std::sin(a), cy - 8 * std::cos(a)}, 2.0f, day ? argb(255, 60, 30, 10) : kInk);
    disc(im, cx, cy, 1.8f, day ? argb(255, 60, 30, 10) : kInk);
}

// Sheet 1: the zoom buttons; the speed buttons, levels 0 to 6 in a row with 2-pixel gaps,
// off, on and hover rows under one another (bitmap 9); the clock, 13 frames in rows of 8
// (bitmap 13).
Image sheet1() {
    Image im = canvas(art::kSheetSize, art::kSheetSize);
    for (int s = 0; s < 2; ++s) {
        for (int z = 0; z < 2; ++z) {
            // Pairs of plain and pressed: zoom in at x = 0 and 24, zoom out at 48 and 72. Both
            // lenses get the horizontal bar, and z == 0 adds the upright that makes it a plus.
            const int l = 48 * z + 24 * s;
            bevelBox(im, l, 32, l + 24, 56, s ? kFaceOn : kFace, 2, !s);
            disc(im, float(l) + 11, 43, 6, kInk, 2);
            line(im, {float(l) + 15, 48}, {float(l) + 20, 53}, 3, kInk);
            line(im, {float(l) + 8, 43}, {float(l) + 14, 43}, 1.5f, kInk);
            if (z == 0) line(im, {float(l) + 11, 40}, {float(l) + 11, 46}, 1.5f, kInk);
        }
    }
    const uint32_t faces[3] = {kFace, kFaceOn, kFaceHover};
    for (int look = 0; look < 3; ++look)
        for (int level = 0; level < 7; ++level)
            speedIcon(im, 26 * level, 64 + 26 * look, level, faces[look], look != 1);
    // Frame 8 starts the second row at (0, 170). The first row begins at 144, just below the hover
    // row of speed buttons, which ends at 140.
    for (int p = 0; p < 13; ++p) clockIcon(im, 26 * (p % 8), 144 + 26 * (p / 8), p);
    return im;
}

// The department icons of the title bar's tabs, drawn around (cx, cy).
void departmentIcon(Image& im, int d, float cx, float cy, uint32_t ink) {
    switch (d) {
    case 0: {   // land: a hex field with a hill
        std::vector<Point> hex;
        for (int k = 0; k < 6; ++k) {
            const float a = float(k) * 3.14159265f / 3;
            hex.push_back({cx + 13 * std::cos(a), cy + 13 * std::sin(a)});
        }
        // The hill is in its own fixed colour, so it stays green when the caller changes the ink
        // for a selected tab.
        polygon(im, hex, ink);
        polygon(im, {{cx - 8, cy + 6}, {cx - 1, cy - 5}, {cx + 3, cy}, {cx + 5, cy - 3}, {cx + 10, cy + 6}},
                argb(255, 60, 110, 70));
        break;
    }
    case 1:   // production and trade: a works with a chimney
        polygon(im, {{cx - 13, cy + 10}, {cx - 13, cy - 2}, {cx - 6, cy - 7}, {cx - 6, cy - 2}, {cx + 1, cy - 7},
                     {cx + 1, cy - 2}, {cx + 6, cy - 6}, {cx + 6, cy - 13}, {cx + 11, cy - 13}, {cx + 11, cy + 10}},
                ink);
        break;
    case 2:   // research: a flask
        polygon(im, {{cx - 3, cy - 13}, {cx + 3, cy - 13}, {cx + 3, cy - 4}, {cx + 11, cy + 11}, {cx - 11, cy + 11},
                     {cx - 3, cy - 4}},
                ink);
        polygon(im, {{cx - 7, cy + 4}, {cx + 7, cy + 4}, {cx + 9, cy + 9}, {cx - 9, cy + 9}}, argb(255, 80, 150, 200));
        break;
    case 3:   // treasury: a stack of coins
        // The coins are drawn from the bottom up, so each covers part of the one under it. The
        // darker disc is one pixel larger and forms the rim.
        for (int k = 0; k < 3; ++k) {
            disc(im, cx - 3 + float(k) * 3, cy + 6 - float(k) * 7, 8, argb(255, 120, 90, 30));
            disc(im, cx - 3 + float(k) * 3, cy + 6 - float(k) * 7, 7, argb(255, 232, 192, 90));
        }
        break;
    case 4:   // state and diplomacy: a columned hall
        polygon(im, {{cx - 13, cy - 5}, {cx, cy - 13}, {cx + 13, cy - 5}}, ink);
        // fill takes whole pixels, so the centre is cut to int here. The columns are 3 wide at a
        // pitch of 7, from cx - 11 to cx + 13.
        for (int k = 0; k < 4; ++k) fill(im, int(cx) - 11 + 7 * k, int(cy) - 3, int(cx) - 8 + 7 * k, int(cy) + 8, ink);
        fill(im, int(cx) - 13, int(cy) + 9, int(cx) + 14, int(cy) + 12, ink);
        break;
    case 5:   // operations: a compass rose
        polygon(im, star(cx, cy, 14, 4, 4), ink);
        disc(im, cx, cy, 3, argb(255, 200, 60, 50));
        break;
    case 6:   // defence: a shield
        polygon(im, {{cx - 11, cy - 12}, {cx + 11, cy - 12}, {cx + 11, cy}, {cx, cy + 13}, {cx - 11, cy}}, ink);
        polygon(im, {{cx - 2, cy - 9}, {cx + 2, cy - 9}, {cx + 2, cy + 8}, {cx - 2, cy + 8}}, argb(255, 180, 50, 40));
        polygon(im, {{cx - 8, cy - 4}, {cx + 8, cy - 4}, {cx + 8, cy}, {cx - 8, cy}}, argb(255, 180, 50, 40));
        break;
    default:   // units: rank chevrons
        // Each chevron is a band 4 pixels high, bent down by 7 in the middle; the pitch of 8
        // leaves gaps between the three.
        for (int k = 0; k < 3; ++k) {
            const float y = cy - 10 + 8 * float(k);
            polygon(im, {{cx - 12, y}, {cx, y + 7}, {cx + 12, y}, {cx + 12, y + 4}, {cx, y + 11}, {cx - 12, y + 4}}, ink);
        }
        break;
    }
}

Image sheet2(Face& title) {
    // This sheet is twice as wide and high as the plain ones; the department tabs need its right
    // half, from x = 256 on.
    Image im = canvas(2 * art::kSheetSize, 2 * art::kSheetSize);
    // The panel and its inner field have alpha 235. As fill overwrites, the field's alpha replaces
    // the frame's and does not add to it, so the panel is evenly translucent.
    bevelBox(im, 0, 0, 128, 128, argb(235, 44, 52, 66), 4, true);
    fill(im, 8, 8, 120, 120, argb(235, 34, 40, 52));
    gradient(im, 0, 136, 256, 160, argb(255, 120, 90, 40), argb(255, 70, 52, 24));
    fill(im, 0, 136, 256, 137, argb(255, 220, 180, 100));
    fill(im, 0, 159, 256, 160, argb(255, 40, 30, 14));
    const uint32_t faces[3] = {kFace, kFaceOn, kFaceHover};
    for (int s = 0; s < 3; ++s) {
        const int t = 24 * s;
        // A tab is a trapezium, 52 pixels wide at the top and 64 at the bottom. The three looks
        // stand under one another, 24 pixels apart.
        polygon(im, {{128, float(t) + 24}, {134, float(t)}, {186, float(t)}, {192, float(t) + 24}}, faces[s]);
        line(im, {134, float(t) + 0.5f}, {186, float(t) + 0.5f}, 1, lighter(faces[s]));
    }
    centredText(im, title, "Dunmark", 0, 136, 256, 160, kInk);
    // The department tabs (bitmaps 34 to 41): one row of 44 x 44 cells per department, off,
    // on and hover side by side with 2-pixel gaps, in the right half of the sheet.
    for (int d = 0; d < 8; ++d)
        for (int look = 0; look < 3; ++look) {
            // Department 3 pressed, for example, is at (256 + 46, 138). The last row ends at 46 *
            // 7 + 44 = 366, well inside the double-size sheet.
            const int l = 256 + 46 * look, t = 46 * d;
            bevelBox(im, l, t, l + 44, t + 44, faces[look], 2, look != 1);
            // The selected tab gets a gold bar along its bottom, just inside the bevel, as well as
            // white ink.
            if (look == 1) fill(im, l + 2, t + 40, l + 42, t + 42, argb(255, 240, 200, 80));
            departmentIcon(im, d, float(l) + 22, float(t) + 21, look == 1 ? argb(255, 255, 255, 255) : kInk);
        }
    return im;
}

// Makes one row per label, 24 pixels high, plain at x = 0 and pressed at x = 96. The row number is
// the label's place in the list, so the order passed in decides where each caption is cut from.
// Labels beyond the sheet's height would be lost without a message.
Image labelled(Face& f, const std::vector<std::string>& labels) {
    Image im = canvas(art::kSheetSize, art::kSheetSize);
    for (size_t i = 0; i < labels.size(); ++i) {
        const int t = int(i) * 24;
        for (int s = 0; s < 2; ++s) {
            bevelBox(im, 96 * s, t, 96 * s + 96, t + 24, s ? kFaceOn : kFace, 2, !s);
            // The pressed caption is moved down by one pixel together with its box, so the text
            // seems to sink with the button.
            centredText(im, f, labels[i], 96 * s, t + s, 96 * s + 96, t + 24 + s, kInk);
        }
    }
    return im;
}

// The faiths' signs (bitmap 314: twelve 20 x 20 marks, six a row, 22 pixels apart from
// (0, 108)): a disc of the faith's colour with a sign of its own; the last, no faith, an empty
// ring.
void faithSigns(Image& im) {
    static const uint32_t colours[12] = {argb(255, 200, 170, 80),  argb(255, 120, 150, 210), argb(255, 230, 150, 40),
                                         argb(255, 70, 150, 190),  argb(255, 130, 110, 80),  argb(255, 190, 90, 90),
                                         argb(255, 110, 170, 230), argb(255, 230, 210, 120), argb(255, 150, 150, 160),
                                         argb(255, 150, 100, 160), argb(255, 120, 140, 110), argb(255, 90, 90, 100)};
    for (int i = 0; i < 12; ++i) {
        // Sign 7, for example, is in the second row at (22, 130).
        const int l = 22 * (i % 6), t = 108 + 22 * (i / 6);
        const float cx = float(l) + 10, cy = float(t) + 10;
        if (i == 11) {
            disc(im, cx, cy, 9, colours[i], 2);
            continue;
        }
        disc(im, cx, cy, 9.5f, colours[i]);
        disc(im, cx, cy, 9.5f, argb(255, 20, 20, 20), 1.2f);
        switch (i) {
        case 0: line(im, {cx, cy - 6}, {cx, cy + 6}, 2, kInk); line(im, {cx - 4, cy - 2}, {cx + 4, cy - 2}, 2, kInk); break;
        // A ring made of two fills: the inner square is painted in the faith's colour and so looks
        // cut out.
        case 1: fill(im, l + 5, t + 5, l + 15, t + 15, kInk); fill(im, l + 8, t + 8, l + 12, t + 12, colours[i]); break;
        case 2: polygon(im, star(cx, cy, 7, 3, 8), kInk); break;
        case 3: for (int k = 0; k < 2; ++k) line(im, {cx - 6, cy - 2 + 4.0f * float(k)}, {cx + 6, cy - 2 + 4.0f * float(k)}, 1.5f, kInk); break;
        case 4: disc(im, cx, cy, 5, kInk, 1.5f); disc(im, cx, cy, 1.5f, kInk); break;
        case 5: polygon(im, {{cx, cy - 7}, {cx + 6, cy + 5}, {cx - 6, cy + 5}}, kInk); break;
        case 6: polygon(im, {{cx - 7, cy + 2}, {cx - 2, cy - 5}, {cx + 3, cy}, {cx + 7, cy - 4}, {cx + 7, cy + 5}, {cx - 7, cy + 5}}, kInk); break;
        case 7: disc(im, cx, cy + 1, 4, kInk); line(im, {cx, cy - 3}, {cx, cy - 7}, 1.5f, kInk); break;
        case 8: disc(im, cx - 3, cy, 3.5f, kInk, 1.2f); disc(im, cx + 3, cy, 3.5f, kInk, 1.2f); break;
        case 9: for (int k = -1; k <= 1; ++k) fill(im, int(cx) - 1 + 4 * k, t + 5, int(cx) + 1 + 4 * k, t + 15, kInk); break;
        default: polygon(im, {{cx - 7, cy + 5}, {cx - 1, cy - 6}, {cx + 2, cy - 1}, {cx + 4, cy - 4}, {cx + 7, cy + 5}}, kInk); break;
        }
    }
}

// The seven icon classes of unit types (bitmap 315: 30 x 30 tiles, 32 pixels apart from
// (0, 156)), each a tinted tile with a shape of its own.
void iconClasses(Image& im) {
    static const uint32_t tints[7] = {argb(255, 78, 104, 62), argb(255, 96, 84, 60), argb(255, 110, 70, 60), argb(255, 62, 92, 132),
                                      argb(255, 86, 86, 96),  argb(255, 122, 62, 52), argb(255, 60, 100, 100)};
    for (int i = 0; i < 7; ++i) {
        const int l = 32 * i, t = 156;
        bevelBox(im, l, t, l + 30, t + 30, tints[i], 2, true);
        const float cx = float(l) + 15, cy = float(t) + 15;
        // The shape, not just the tint, tells the classes apart, so they stay readable where the
        // colours look alike. The tints table must keep one entry for each tile.
        switch (i) {
        case 0: disc(im, cx, cy, 8, kInk); break;
        case 1: fill(im, l + 8, t + 8, l + 22, t + 22, kInk); break;
        case 2: polygon(im, {{cx, cy - 9}, {cx + 9, cy + 7}, {cx - 9, cy + 7}}, kInk); break;
        case 3: polygon(im, {{cx, cy - 10}, {cx + 10, cy}, {cx, cy + 10}, {cx - 10, cy}}, kInk); break;
        case 4: polygon(im, star(cx, cy, 10, 4.5f, 5), kInk); break;
        case 5:
            line(im, {cx - 8, cy - 8}, {cx + 8, cy + 8}, 3, kInk);
            line(im, {cx - 8, cy + 8}, {cx + 8, cy - 8}, 3, kInk);
            break;
        default:
            fill(im, int(cx) - 2, t + 6, int(cx) + 2, t + 24, kInk);
            fill(im, l + 6, int(cy) - 2, l + 24, int(cy) + 2, kInk);
            break;
        }
    }
}

// The initiative's four steps (bitmap 316: 20 x 20 marks, 22 pixels apart from (0, 192)):
// a shield, crossed blades, an arrow forward, a double arrow.
void initiativeMarks(Image& im) {
    for (int i = 0; i < 4; ++i) {
        const int l = 22 * i, t = 192;
        const float cx = float(l) + 10, cy = float(t) + 10;
        // The disc goes from blue for step 0 to red for step 3 in equal thirds. Dividing by 3
        // makes the last step reach the end colour exactly.
        disc(im, cx, cy, 9.5f, mix(argb(255, 60, 130, 200), argb(255, 200, 60, 50), float(i) / 3));
        switch (i) {
        case 0: polygon(im, {{cx - 6, cy - 6}, {cx + 6, cy - 6}, {cx + 6, cy}, {cx, cy + 7}, {cx - 6, cy}}, kInk); break;
        case 1:
            line(im, {cx - 6, cy - 6}, {cx + 6, cy + 6}, 2, kInk);
            line(im, {cx - 6, cy + 6}, {cx + 6, cy - 6}, 2, kInk);
            break;
        case 2:
            line(im, {cx - 7, cy}, {cx + 2, cy}, 2.5f, kInk);
            polygon(im, {{cx + 8, cy}, {cx + 1, cy - 5}, {cx + 1, cy + 5}}, kInk);
            break;
        default:
            for (int k = 0; k < 2; ++k) {
                const float x = cx - 6 + 7.0f * float(k);
                polygon(im, {{x + 6, cy}, {x, cy - 6}, {x, cy + 6}}, kInk);
            }
            break;
        }
    }
}

// The sheet is stacked from the top: an empty bar, its filling, five coloured bars, then the
// faiths from 108, the icon classes from 156 and the initiative marks from 192. The bars end at y
// = 100, so these parts do not touch; anything new has to go below 212 or to the right.
Image sheet4() {
    Image im = canvas(art::kSheetSize, art::kSheetSize);
    bevelBox(im, 0, 0, 200, 12, argb(255, 24, 28, 36), 2, false);
    gradient(im, 0, 16, 200, 28, argb(255, 110, 200, 110), argb(255, 40, 120, 50));
    // Five bars of 12 rows at a pitch of 14, going from red to green in quarters. For i = 2 the
    // top colour is halfway, (140, 130, 65).
    for (int i = 0; i < 5; ++i) gradient(im, 0, 32 + 14 * i, 200, 44 + 14 * i, mix(argb(255, 220, 60, 50), argb(255, 60, 200, 80), float(i) / 4), mix(argb(255, 120, 30, 25), argb(255, 30, 100, 40), float(i) / 4));
    faithSigns(im);
    iconClasses(im);
    initiativeMarks(im);
    return im;
}

// The place of a title in the list fixes its row, 32 pixels each with 2 left free. The band is
// translucent, and the fill replaces its last row by an opaque brass line.
Image menuTitles(Face& f) {
    Image im = canvas(art::kSheetSize, art::kSheetSize);
    const char* titles[] = {"New Game", "Load Game", "Options", "Multiplayer", "Quit"};
    for (int i = 0; i < 5; ++i) {
        gradient(im, 0, 32 * i, 256, 32 * i + 30, argb(200, 30, 36, 48), argb(200, 16, 20, 28));
        fill(im, 0, 32 * i + 29, 256, 32 * i + 30, argb(255, 200, 160, 80));
        centredText(im, f, titles[i], 0, 32 * i, 256, 32 * i + 30, kInk);
    }
    return im;
}

// Sheets 6 to 9: grids of 32 x 32 icons, each a bevelled tile with a shape of its own.
Image iconSheet(int kind) {
    Image im = canvas(art::kSheetSize, art::kSheetSize);
    // kind picks the tint and must be 0..3; main passes the sheet number less 6.
    const uint32_t tints[4] = {argb(255, 60, 110, 80), argb(255, 110, 80, 60), argb(255, 70, 80, 120), argb(255, 110, 100, 60)};
    for (int i = 0; i < 16; ++i) {
        const int l = 32 * (i % 8), t = 32 * (i / 8);
        const bool on = i >= 8;
        bevelBox(im, l, t, l + 32, t + 32, on ? kFaceOn : tints[kind], 2, !on);
        const float cx = float(l) + 16, cy = float(t) + 16;
        // kind shifts the order of the four shapes so that the sheets differ. Icon i + 8 gets the
        // same shape as icon i, because 8 is a multiple of 4, so the second row is the pressed
        // form of the first. The two rows end at y = 64, where forcePictures begins.
        switch ((i + kind) % 4) {
        case 0: polygon(im, star(cx, cy, 10, 4, 5), kInk); break;
        case 1: disc(im, cx, cy, 9, kInk, 3); break;
        case 2: polygon(im, {{cx, cy - 10}, {cx + 10, cy + 8}, {cx - 10, cy + 8}}, kInk); break;
        default: fill(im, int(cx) - 8, int(cy) - 8, int(cx) + 8, int(cy) + 8, kInk); break;
        }
    }
    return im;
}

// The status marks drawn in the free lower rows of sheet 6: a unit's status rows (bitmap 14:
// ids 0..12, 8 a row, 22 pixels apart from (0, 160)), the readiness levels (bitmap 15: frames
// 0..5 from (0, 204)) and the order status of a picked unit (bitmap 16: frames 0..4 from
// (0, 226)); each mark is 20 x 20.
void statusMark(Image& im, int l, int t, int id) {
    const float cx = float(l) + 10, cy = float(t) + 10;
    const uint32_t ink = kInk, dark = argb(255, 30, 34, 40);
    // Id 0 leaves its cell fully transparent, so a row without a status shows no mark while the
    // frame numbers still match the ids.
    if (id == 0) return;
    disc(im, cx, cy, 9.5f, argb(255, 52, 60, 74));
    switch (id) {
    case 1: fill(im, l + 5, t + 6, l + 15, t + 14, ink); break;                                       // on the map
    case 2: polygon(im, star(cx, cy, 8, 3.5f, 6), argb(255, 240, 120, 60)); break;                    // hit
    case 3: line(im, {cx - 7, cy + 4}, {cx + 7, cy + 4}, 2, ink); polygon(im, {{cx - 6, cy + 2}, {cx + 6, cy + 2}, {cx, cy - 7}}, ink); break;  // grounded
    case 5: polygon(im, {{cx - 7, cy - 3}, {cx + 2, cy - 3}, {cx + 2, cy - 7}, {cx + 8, cy}, {cx + 2, cy + 7}, {cx + 2, cy + 3}, {cx - 7, cy + 3}}, ink); break;  // moving
    case 6: disc(im, cx, cy, 6, ink, 1.5f); line(im, {cx - 8, cy}, {cx + 8, cy}, 1.2f, ink); line(im, {cx, cy - 8}, {cx, cy + 8}, 1.2f, ink); break;  // firing
    case 7: disc(im, cx, cy, 6, ink, 2); break;                                                        // on station
    case 8: polygon(im, {{cx - 8, cy + 5}, {cx, cy - 3}, {cx + 8, cy + 5}}, argb(255, 170, 120, 60)); break;  // dug in
    case 9: fill(im, l + 5, t + 7, l + 15, t + 15, argb(255, 200, 170, 90)); line(im, {cx - 5, cy - 1}, {cx + 5, cy - 1}, 1, dark); break;  // taking supplies
    case 10: line(im, {cx - 6, cy - 6}, {cx + 6, cy + 6}, 3, ink); line(im, {cx - 6, cy + 6}, {cx + 6, cy - 6}, 3, ink); break;  // under repair
    case 11: polygon(im, {{cx, cy - 8}, {cx + 8, cy + 4}, {cx, cy + 1}, {cx - 8, cy + 4}}, argb(255, 140, 190, 240)); break;  // in the air
    case 12: polygon(im, {{cx, cy - 8}, {cx + 6, cy + 2}, {cx, cy + 8}, {cx - 6, cy + 2}}, argb(255, 90, 200, 120)); break;  // carries supplies
    default: fill(im, l + 7, t + 7, l + 13, t + 13, ink); break;
    }
}

// A readiness level's mark: a disc in the colour of the level's text style (green for the calm
// levels 0 and 1, then blue, yellow, orange and red for 5) with a bar for each level above 0.
void readinessMark(Image& im, int l, int t, int level) {
    // Indexed by the level, which must be 0..5.
    static const uint32_t colours[6] = {argb(255, 50, 150, 70), argb(255, 50, 150, 70), argb(255, 60, 130, 200),
                                        argb(255, 220, 190, 40), argb(255, 220, 110, 30), argb(255, 200, 40, 40)};
    disc(im, float(l) + 10, float(t) + 10, 9.5f, colours[level]);
    disc(im, float(l) + 10, float(t) + 10, 9.5f, argb(255, 20, 20, 20), 1.2f);
    // The bars are one pixel wide with a gap of one, stand on a common foot at t + 15 and grow by
    // 2 to the right. At level 5 their heights are 2, 4, 6, 8 and 10.
    for (int i = 0; i < level; ++i) fill(im, l + 5 + i * 2, t + 13 - i * 2, l + 6 + i * 2, t + 15, kInk);
}

void orderStatusMark(Image& im, int l, int t, int frame) {
    const float cx = float(l) + 10, cy = float(t) + 10;
    switch (frame) {
    case 0: disc(im, cx, cy, 7, argb(255, 90, 200, 110)); break;                                       // ready
    case 1: fill(im, l + 3, t + 7, l + 17, t + 13, argb(255, 230, 170, 40)); break;                     // held
    case 2: polygon(im, {{cx, cy - 8}, {cx + 8, cy + 7}, {cx - 8, cy + 7}}, argb(255, 90, 150, 230)); break;  // deployed
    case 3: fill(im, l + 4, t + 4, l + 16, t + 16, argb(255, 150, 150, 150)); break;                   // held back
    default: polygon(im, {{cx - 8, cy + 6}, {cx, cy - 4}, {cx + 8, cy + 6}}, argb(255, 180, 130, 70)); break;  // dug in
    }
}

void statusMarks(Image& im) {
    // Id 9 falls in the second row at (22, 182). The three groups of marks start at y = 160, 204
    // and 226 and are 20 high, so they stay clear of one another, and also of the stance tiles
    // above them, which end at 158.
    for (int id = 0; id <= 12; ++id) statusMark(im, 22 * (id % 8), 160 + 22 * (id / 8), id);
    for (int level = 0; level <= 5; ++level) readinessMark(im, 22 * level, 204, level);
    for (int frame = 0; frame <= 4; ++frame) orderStatusMark(im, 22 * frame, 226, frame);
}

// ---- the force pictures (free rows of sheets 6 to 9) ----
// Cells of 30 x 30 at a pitch of 32, as the bitmap records cut them (frames two pixels apart):
// sheet 8 the missile strike and size classes, the branches and the unit classes; sheet 9
// the unit attributes, weapon kinds and the units department's pages; sheet 7 the type
// kinds, the unit class groups, the order pictures, player-slot states, intelligence kinds
// and research items; sheet 6 the products and stances. Each is a tinted tile with a drawn
// sign or a short word.

const uint32_t kLandTint = argb(255, 78, 104, 62), kAirTint = argb(255, 62, 92, 132), kSeaTint = argb(255, 40, 74, 110),
               kMissileTint = argb(255, 122, 62, 52), kPlainTint = argb(255, 86, 86, 96);

// One cell's tile: frame i of a record whose first cell is at (l, t) with `cols` columns.
Point cellOrigin(int l, int t, int cols, int i) { return {float(l + 32 * (i % cols)), float(t + 32 * (i / cols))}; }

// The tile is 30 wide although cells are 32 apart, which leaves the 2 free pixels between frames.
// The origin holds whole numbers, so the casts lose nothing.
void tile(Image& im, Point o, uint32_t tint) { bevelBox(im, int(o.x), int(o.y), int(o.x) + 30, int(o.y) + 30, tint, 2, true); }

// The text area is one pixel smaller than the tile on each side. A word too wide for its 28 pixels
// is not cut and runs into the next cell, so labels need to stay short for the font given.
void word(Image& im, Face& f, Point o, const std::string& s) {
    centredText(im, f, s, int(o.x) + 1, int(o.y) + 1, int(o.x) + 29, int(o.y) + 29, kInk);
}

// Branch signs: a tank for land, an aircraft for air, a hull for sea, a rocket for missiles.
void branchSign(Image& im, Point o, int branch) {
    const float cx = o.x + 15, cy = o.y + 15;
    // The cases follow the order of branchTints in forcePictures, so sign and tint change
    // together: 0 land, 1 air, 2 sea, 3 missile.
    switch (branch) {
    case 0:
        polygon(im, {{cx - 11, cy + 2}, {cx + 11, cy + 2}, {cx + 8, cy + 8}, {cx - 8, cy + 8}}, kInk);
        fill(im, int(cx) - 6, int(cy) - 4, int(cx) + 5, int(cy) + 2, kInk);
        line(im, {cx + 4, cy - 2}, {cx + 12, cy - 5}, 2, kInk);
        break;
    case 1:
        polygon(im, {{cx, cy - 11}, {cx + 2, cy - 3}, {cx + 12, cy + 2}, {cx + 2, cy + 1}, {cx + 1, cy + 8},
                     {cx + 5, cy + 11}, {cx - 5, cy + 11}, {cx - 1, cy + 8}, {cx - 2, cy + 1}, {cx - 12, cy + 2},
                     {cx - 2, cy - 3}},
                kInk);
        break;
    case 2:
        polygon(im, {{cx - 12, cy + 1}, {cx + 12, cy + 1}, {cx + 8, cy + 8}, {cx - 9, cy + 8}}, kInk);
        fill(im, int(cx) - 4, int(cy) - 6, int(cx) + 4, int(cy) + 1, kInk);
        line(im, {cx, cy - 6}, {cx, cy - 11}, 1.5f, kInk);
        break;
    default:
        polygon(im, {{cx, cy - 12}, {cx + 4, cy - 5}, {cx + 4, cy + 6}, {cx + 8, cy + 11}, {cx - 8, cy + 11},
                     {cx - 4, cy + 6}, {cx - 4, cy - 5}},
                kInk);
        break;
    }
}

// The signs of a missile's strike classes: carries units, blast, fragments, guided,
// conventional, area weapon, special.
void strikeSign(Image& im, Point o, int k) {
    const float cx = o.x + 15, cy = o.y + 15;
    switch (k) {
    case 0:
        for (int i = 0; i < 3; ++i) fill(im, int(cx) - 10 + 7 * i, int(cy) - 3, int(cx) - 5 + 7 * i, int(cy) + 3, kInk);
        break;
    case 1: polygon(im, star(cx, cy, 12, 5, 8), kInk); break;
    case 2:
        // Seven dots at steps of 0.9 radian. Six steps make 5.4, a little short of the 6.28 of a
        // full circle, so the last dot does not fall on the first.
        for (int i = 0; i < 7; ++i) disc(im, cx + 9 * std::cos(float(i) * 0.9f), cy + 9 * std::sin(float(i) * 0.9f), 2, kInk);
        break;
    case 3:
        disc(im, cx, cy, 10, kInk, 2);
        disc(im, cx, cy, 3, kInk);
        line(im, {cx - 12, cy}, {cx + 12, cy}, 1.5f, kInk);
        line(im, {cx, cy - 12}, {cx, cy + 12}, 1.5f, kInk);
        break;
    case 4: disc(im, cx, cy + 2, 8, kInk); line(im, {cx + 4, cy - 4}, {cx + 9, cy - 11}, 2, kInk); break;
    case 5:
        disc(im, cx, cy, 12, kInk, 2);
        disc(im, cx, cy, 7, kInk, 2);
        disc(im, cx, cy, 2.5f, kInk);
        break;
    default: polygon(im, {{cx, cy - 12}, {cx + 10, cy}, {cx, cy + 12}, {cx - 10, cy}}, kInk); break;
    }
}

// The size classes: long range, cruise, heavy, light.
void sizeSign(Image& im, Point o, int k) {
    const float cx = o.x + 15, cy = o.y + 15;
    switch (k) {
    case 0:
        line(im, {cx - 12, cy + 6}, {cx + 8, cy - 8}, 2.5f, kInk);
        polygon(im, {{cx + 12, cy - 11}, {cx + 4, cy - 10}, {cx + 10, cy - 3}}, kInk);
        break;
    case 1:
        fill(im, int(cx) - 12, int(cy) - 2, int(cx) + 12, int(cy) + 2, kInk);
        polygon(im, {{cx - 2, cy - 9}, {cx + 3, cy - 9}, {cx + 3, cy + 9}, {cx - 2, cy + 9}}, kInk);
        break;
    case 2: disc(im, cx, cy, 11, kInk); break;
    default: disc(im, cx, cy, 5, kInk); break;
    }
}

// Adds the tiles for one of sheets 6 to 9 to a picture that iconSheet has already filled in its
// top 64 rows. Any other sheet number leaves the picture as it is. The order of the frames is the
// contract with the bitmap records: a frame number is the class, kind or state it stands for.
void forcePictures(Image& im, int sheet, Face& f) {
    const uint32_t branchTints[4] = {kLandTint, kAirTint, kSeaTint, kMissileTint};
    if (sheet == 8) {
        for (int i = 0; i < 7; ++i) {   // bitmap 300: strike classes
            const Point o = cellOrigin(0, 64, 8, i);
            tile(im, o, kMissileTint);
            strikeSign(im, o, i);
        }
        for (int i = 0; i < 4; ++i) {   // bitmap 301: size classes; 302: branches
            Point o = cellOrigin(0, 96, 4, i);
            tile(im, o, kMissileTint);
            sizeSign(im, o, i);
            // Two records share the row: the size classes at x = 0 to 126 and the branches from x
            // = 128.
            o = cellOrigin(128, 96, 4, i);
            tile(im, o, branchTints[i]);
            branchSign(im, o, i);
        }
        // Bitmap 303: the 22 unit classes by their abbreviations, tinted by branch: the land
        // classes, the air classes (fighters, bombers, helicopters, aircraft), the sea classes
        // (warships, cruisers, carriers, submarines, landing and supply ships), the missiles;
        // installations and settlements plain.
        for (int i = 0; i < 22; ++i) {
            const Point o = cellOrigin(0, 128, 8, i);
            const bool air = i == 8 || i == 9 || i == 11 || i == 12, missile = i == 13 || i == 19;
            // The tests run from the special to the general. Air and missile numbers are taken out
            // first, and what is left from 8 to 19, namely 10 and 14 to 18, is sea; 20 and 21 fall
            // through to plain. Moving the sea test forward would swallow the air and missile
            // classes.
            const uint32_t tint = i < 8 ? kLandTint : air ? kAirTint : missile ? kMissileTint : i < 20 ? kSeaTint : kPlainTint;
            tile(im, o, tint);
            word(im, f, o, art::kClassPictureLabels[i]);
        }
    } else if (sheet == 9) {
        // Bitmap 304: the attributes by their number (speed, range, sight, the attacks by
        // target, the defences by the attack they meet, capacity, value, room aboard).
        for (int i = 0; i < 35; ++i) {
            const Point o = cellOrigin(0, 64, 8, i);
            uint32_t tint = kPlainTint;
            // Attributes without a picture of their own keep the dash on a plain tile, so all 35
            // frames exist and the frame number can be the attribute's number.
            std::string label = "-";
            // The two ranges index their label lists from 0: attribute 10 takes attack label 2 and
            // attribute 17 the first defence label. The lists therefore need nine and four
            // entries.
            if (i == 2) label = "Spd";
            else if (i == 3) label = "Rng";
            else if (i == 5) label = "Eye";
            else if (i >= 8 && i <= 16) tint = kMissileTint, label = art::kAttackPictureLabels[i - 8];
            else if (i >= 17 && i <= 20) tint = kSeaTint, label = art::kDefencePictureLabels[i - 17];
            else if (i == 28) label = "Cap";
            else if (i == 29) label = "Val";
            else if (i == 34) label = "Rm";
            tile(im, o, tint);
            word(im, f, o, label);
        }
        static const char* kWeapons[4] = {"Are", "Res", "Stk", "Std"};
        static const char* kPages[4] = {"U", "O", "F", "R"};
        for (int i = 0; i < 4; ++i) {   // bitmap 305: weapon kinds; 306: the units department's pages
            // The 35 attribute tiles take five rows from y = 64, the last at 192, so 224 is the
            // next free row. Weapon kinds are in its left half and the pages in its right.
            Point o = cellOrigin(0, 224, 4, i);
            tile(im, o, kMissileTint);
            word(im, f, o, kWeapons[i]);
            o = cellOrigin(128, 224, 4, i);
            tile(im, o, kLandTint);
            word(im, f, o, kPages[i]);
        }
    } else if (sheet == 7) {
        for (int i = 0; i < 10; ++i) {   // bitmap 307: type kinds
            const Point o = cellOrigin(0, 64, 8, i);
            // Kinds 4 and 5 fly, 6 and 7 are at sea and 8 is the missile; the others, 9 included,
            // get the land tint.
            tile(im, o, i >= 4 && i <= 5 ? kAirTint : i >= 6 && i <= 7 ? kSeaTint : i == 8 ? kMissileTint : kLandTint);
            word(im, f, o, art::kKindPictureLabels[i]);
        }
        // Bitmap 317, beside the kinds: the unit class groups the region counts its units on
        // duty by (land units, aircraft, surface ships, submarines).
        static const char* kGroups[4] = {"Lnd", "Air", "Shp", "Sub"};
        const uint32_t groupTints[4] = {kLandTint, kAirTint, kSeaTint, kSeaTint};
        for (int i = 0; i < 4; ++i) {
            // The ten kinds fill eight cells and then two more at x = 0 and 32 of row 96, so this
            // record begins at x = 64 in the same row.
            const Point o = cellOrigin(64, 96, 4, i);
            tile(im, o, groupTints[i]);
            word(im, f, o, kGroups[i]);
        }
        for (int i = 0; i < 16; ++i) {   // bitmap 308: order pictures (0 none)
            const Point o = cellOrigin(0, 128, 8, i);
            tile(im, o, kPlainTint);
            const float cx = o.x + 15, cy = o.y + 15;
            switch (i) {
            case 0: line(im, {cx - 7, cy}, {cx + 7, cy}, 2, kInk); break;
            case 1:
                line(im, {cx - 11, cy}, {cx + 5, cy}, 2.5f, kInk);
                polygon(im, {{cx + 12, cy}, {cx + 4, cy - 6}, {cx + 4, cy + 6}}, kInk);
                break;
            case 2: disc(im, cx, cy, 10, kInk, 2.5f); polygon(im, {{cx + 10, cy - 2}, {cx + 6, cy + 5}, {cx + 14, cy + 5}}, kInk); break;
            case 3:
                line(im, {cx - 10, cy - 10}, {cx + 10, cy + 10}, 2.5f, kInk);
                line(im, {cx - 10, cy + 10}, {cx + 10, cy - 10}, 2.5f, kInk);
                break;
            case 4: polygon(im, {{cx - 9, cy - 10}, {cx + 9, cy - 10}, {cx + 9, cy}, {cx, cy + 11}, {cx - 9, cy}}, kInk); break;
            case 5: fill(im, int(cx) - 9, int(cy) - 9, int(cx) - 3, int(cy) + 9, kInk); fill(im, int(cx) + 3, int(cy) - 9, int(cx) + 9, int(cy) + 9, kInk); break;
            // Orders from 6 on have no drawn sign and show their number, which still tells the
            // frames apart.
            default: word(im, f, o, std::to_string(i)); break;
            }
        }
        static const char* kSlots[6] = {"-", "P", "C", "3", "4", "X"};
        for (int i = 0; i < 6; ++i) {   // bitmap 309: player-slot states (free, person, computer, .., closed)
            const Point o = cellOrigin(0, 192, 8, i);
            tile(im, o, i == 1 ? kLandTint : i == 2 ? kAirTint : kPlainTint);
            word(im, f, o, kSlots[i]);
        }
        static const char* kIntel[3] = {"Obs", "Com", "Nav"};
        static const char* kItems[3] = {"R", "R!", "R+"};
        for (int i = 0; i < 3; ++i) {   // bitmap 310: intelligence kinds; 311: research items
            Point o = cellOrigin(0, 224, 8, i);
            tile(im, o, kAirTint);
            word(im, f, o, kIntel[i]);
            // The three kinds before it take 96 pixels, so the research items start at x = 96 in
            // the same row.
            o = cellOrigin(96, 224, 8, i);
            tile(im, o, kPlainTint);
            word(im, f, o, kItems[i]);
        }
    } else if (sheet == 6) {
        static const char* kProducts[11] = {"Gr", "Lv", "Tb", "Or", "Co", "Oil", "RM", "Pw", "Mf", "Ar", "Sv"};
        for (int i = 0; i < 11; ++i) {   // bitmap 312: the products
            const Point o = cellOrigin(0, 64, 8, i);
            // The nested tests split the products by position: 0 to 2 in the land tint, 3 to 6
            // brown, 7 to 9 plain and 10 in the air tint. Reordering the list means changing these
            // limits too.
            tile(im, o, i < 3 ? kLandTint : i < 7 ? argb(255, 110, 92, 60) : i < 10 ? kPlainTint : kAirTint);
            word(im, f, o, kProducts[i]);
        }
        // Bitmap 313: the stances (ourselves, allied, neutral, at war).
        const uint32_t stanceTints[4] = {kLandTint, kAirTint, kPlainTint, kMissileTint};
        for (int i = 0; i < 4; ++i) {
            const Point o = cellOrigin(0, 128, 8, i);
            tile(im, o, stanceTints[i]);
            const float cx = o.x + 15, cy = o.y + 15;
            switch (i) {
            case 0: polygon(im, star(cx, cy, 11, 5, 5), kInk); break;
            case 1:
                disc(im, cx - 5, cy, 7, kInk, 2);
                disc(im, cx + 5, cy, 7, kInk, 2);
                break;
            case 2: fill(im, int(cx) - 10, int(cy) - 2, int(cx) + 10, int(cy) + 2, kInk); break;
            default:
                line(im, {cx - 10, cy - 10}, {cx + 10, cy + 10}, 3, kInk);
                line(im, {cx - 10, cy + 10}, {cx + 10, cy - 10}, 3, kInk);
                break;
            }
        }
    }
}

// Fills the sheet with a fine speckle over a checkerboard of 16-pixel squares. The loops and the
// index count 256 to a row, so this depends on kSheetSize being 256.
Image backdropTile() {
    Image im = canvas(art::kSheetSize, art::kSheetSize);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // The base of 40 gains 0 to 16 from the speckle and 6 on every other square, so v
            // stays in 40..62 and v - 6 and v + 12 fit a byte. At (16, 0) it is 40 + 10 + 6 = 56,
            // which gives the colour (50, 56, 68).
            const int v = 40 + ((x * 7 + y * 13) % 17) + (((x / 16) + (y / 16)) % 2) * 6;
            im.pixels[size_t(y) * 256 + size_t(x)] = argb(240, v - 6, v, v + 12);
        }
    return im;
}

// Flags: a pattern and three colours chosen from the flag number.
Image flagSheet(int sheet) {
    Image im = canvas(art::kFlagWidth * art::kFlagColumns, 256);
    static const uint32_t palette[] = {argb(255, 200, 30, 40),  argb(255, 255, 255, 255), argb(255, 20, 60, 150),
                                       argb(255, 0, 120, 60),   argb(255, 250, 200, 30),  argb(255, 20, 20, 20),
                                       argb(255, 120, 30, 110), argb(255, 90, 170, 220),  argb(255, 230, 120, 30),
                                       argb(255, 130, 80, 40)};
    for (int cell = 0; cell < art::kFlagsPerSheet; ++cell) {
        // Numbers the flags through all the sheets, so cell 0 of sheet 1 follows the last cell of
        // sheet 0.
        const uint32_t n = uint32_t(sheet * art::kFlagsPerSheet + cell);
        // The generator starts afresh from the flag's number, so a flag does not depend on the
        // ones drawn before it and comes out the same on each run. Unsigned arithmetic wraps by
        // definition, which the mixing relies on.
        uint32_t h = n * 2654435761u + 12345u;
        // Each call changes h, so the number and order of calls decide everything picked later in
        // the same cell. Adding, removing or reordering a call redraws the flags.
        auto next = [&h] {
            h ^= h >> 13;
            h *= 0x5bd1e995u;
            h ^= h >> 15;
            return h;
        };
        const uint32_t a = palette[next() % 10];
        uint32_t b = palette[next() % 10], c = palette[next() % 10];
        if (b == a) b = palette[(next() + 1) % 10] == a ? argb(255, 255, 255, 255) : palette[(next() + 1) % 10];
        if (c == b) c = a;
        const int l = (cell % art::kFlagColumns) * art::kFlagWidth, t = (cell / art::kFlagColumns) * art::kFlagHeight;
        const int w = art::kFlagWidth - 4, hgt = art::kFlagHeight - 4, x0 = l + 2, y0 = t + 2;
        // The pattern is painted on a canvas of its own that starts in the first colour. Crosses,
        // discs and stars are thus cut at the flag's edge and cannot reach the neighbouring cell.
        Image flag = canvas(w, hgt, a);
        switch (next() % 7) {
        case 0: fill(flag, 0, hgt / 3, w, 2 * hgt / 3, b); fill(flag, 0, 2 * hgt / 3, w, hgt, c); break;
        case 1: fill(flag, w / 3, 0, 2 * w / 3, hgt, b); fill(flag, 2 * w / 3, 0, w, hgt, c); break;
        case 2: fill(flag, 0, hgt / 2 - 4, w, hgt / 2 + 4, b); fill(flag, w / 3 - 4, 0, w / 3 + 4, hgt, b); break;
        case 3: polygon(flag, {{0, 0}, {float(w), float(hgt)}, {0, float(hgt)}}, b); break;
        case 4: disc(flag, float(w) / 2, float(hgt) / 2, float(hgt) / 3, b); break;
        case 5: fill(flag, 0, hgt / 2, w, hgt, b); polygon(flag, {{0, 0}, {float(w) / 2.5f, float(hgt) / 2}, {0, float(hgt)}}, c); break;
        default: fill(flag, 0, 0, w / 2, hgt / 2, b); polygon(flag, star(float(w) / 4, float(hgt) / 4, 8, 3.5f, 5), c); break;
        }
        // About one flag in three gets a small white star in its upper right part, over whichever
        // pattern was chosen.
        if (next() % 3 == 0) polygon(flag, star(float(w) * 0.72f, float(hgt) * 0.3f, 6, 2.5f, 5), palette[1]);
        for (int y = 0; y < hgt; ++y)
            for (int x = 0; x < w; ++x) im.pixels[size_t(y0 + y) * size_t(im.width) + size_t(x0 + x)] = flag.at(x, y);
        // A dark frame one pixel thick around the flag. The flag is set in by 2 pixels and the
        // frame by 1, so the outermost pixels of the cell stay transparent and keep neighbours
        // apart.
        for (int x = l + 1; x < l + art::kFlagWidth - 1; ++x) {
            blend(im, x, t + 1, argb(255, 20, 20, 20), 1);
            blend(im, x, t + art::kFlagHeight - 2, argb(255, 20, 20, 20), 1);
        }
        for (int y = t + 1; y < t + art::kFlagHeight - 1; ++y) {
            blend(im, l + 1, y, argb(255, 20, 20, 20), 1);
            blend(im, l + art::kFlagWidth - 2, y, argb(255, 20, 20, 20), 1);
        }
    }
    return im;
}

// Unit pictures: a frame coloured by where the type fights with a symbol of what it is, one
// cell per picture number of the bundled unit types (UNITS column 3: the high byte the page,
// the low byte the cell); the first type of a number chooses its picture.
using art::UnitGlyph;

// Draws one picture in two steps: the first switch picks the background and the second the symbol
// on it. The box is one pixel smaller than the cell on each side, so neighbouring pictures do not
// touch.
void unitPicture(Image& im, int l, int t, UnitGlyph g) {
    const int w = art::kUnitPictureWidth - 2, h = art::kUnitPictureHeight - 2, x0 = l + 1, y0 = t + 1;
    uint32_t face = argb(255, 86, 104, 62);   // land: olive
    switch (g) {
    case UnitGlyph::Aircraft: face = argb(255, 70, 112, 160); break;
    case UnitGlyph::Ship: face = argb(255, 44, 70, 116); break;
    case UnitGlyph::Submarine: face = argb(255, 34, 72, 80); break;
    case UnitGlyph::Link: face = argb(255, 90, 90, 90); break;
    case UnitGlyph::Missile: face = kMissileTint; break;
    case UnitGlyph::Settlement: case UnitGlyph::Government: case UnitGlyph::Airfield: case UnitGlyph::Port:
        face = argb(255, 122, 112, 96); break;
    // Infantry, motorised, armour and headquarters keep the olive set above. A new kind of glyph
    // would also get the olive background, but no symbol until it has a case in the second switch.
    default: break;
    }
    bevelBox(im, x0, y0, x0 + w, y0 + h, face, 2, true);
    const uint32_t ink = argb(255, 240, 236, 224), dark = argb(255, 28, 30, 34);
    const float cx = float(x0) + float(w) / 2, cy = float(y0) + float(h) / 2;
    const float bl = cx - 18, br = cx + 18, bt = cy - 12, bb = cy + 12;   // the symbol's box
    // The frame shared by the ground troops' map symbols. It captures its surroundings by
    // reference, so it draws with the ink and the box edges worked out above.
    auto box = [&] {
        line(im, {bl, bt}, {br, bt}, 2, ink); line(im, {bl, bb}, {br, bb}, 2, ink);
        line(im, {bl, bt}, {bl, bb}, 2, ink); line(im, {br, bt}, {br, bb}, 2, ink);
    };
    switch (g) {
    case UnitGlyph::Infantry:
        box(); line(im, {bl, bt}, {br, bb}, 2, ink); line(im, {bl, bb}, {br, bt}, 2, ink); break;
    case UnitGlyph::Motorised:
        box(); line(im, {bl, bt}, {br, bb}, 2, ink); line(im, {bl, bb}, {br, bt}, 2, ink);
        disc(im, cx - 9, bb + 5, 3.5f, ink); disc(im, cx + 9, bb + 5, 3.5f, ink); break;
    case UnitGlyph::Armour:
        box(); disc(im, cx, cy, 8, ink, 2); line(im, {cx - 8, cy - 8}, {cx + 8, cy - 8}, 2, ink);
        line(im, {cx - 8, cy + 8}, {cx + 8, cy + 8}, 2, ink); break;
    case UnitGlyph::Headquarters:
        box(); line(im, {bl, bb}, {bl, bb + 6}, 2, ink); fill(im, int(bl) + 4, int(bt) + 4, int(br) - 4, int(cy), ink);
        break;
    case UnitGlyph::Aircraft:
        polygon(im, {{cx, cy - 16}, {cx + 3, cy - 4}, {cx + 20, cy + 4}, {cx + 3, cy + 2}, {cx + 2, cy + 12}, {cx + 8, cy + 16},
                     {cx - 8, cy + 16}, {cx - 2, cy + 12}, {cx - 3, cy + 2}, {cx - 20, cy + 4}, {cx - 3, cy - 4}}, ink);
        break;
    case UnitGlyph::Ship:
        polygon(im, {{cx - 24, cy + 2}, {cx + 24, cy + 2}, {cx + 18, cy + 11}, {cx - 20, cy + 11}}, ink);
        fill(im, int(cx) - 10, int(cy) - 6, int(cx) + 8, int(cy) + 2, ink);
        fill(im, int(cx) - 3, int(cy) - 14, int(cx) + 1, int(cy) - 6, ink); break;
    case UnitGlyph::Submarine:
        polygon(im, {{cx - 24, cy + 4}, {cx - 18, cy - 2}, {cx + 18, cy - 2}, {cx + 24, cy + 4}, {cx + 18, cy + 10},
                     {cx - 18, cy + 10}}, ink);
        fill(im, int(cx) - 4, int(cy) - 10, int(cx) + 4, int(cy) - 2, ink);
        line(im, {cx - 26, cy + 13}, {cx + 26, cy + 13}, 1.5f, lighter(face)); break;
    case UnitGlyph::Settlement:
        for (int i = 0; i < 3; ++i) {
            // Three houses 12 pixels apart; the remainder lifts the middle one by 6, so the tops
            // are at cy - 2, cy - 8 and cy - 2. The roofs reach half a pixel into the walls so
            // that no seam shows between them.
            const float hx = cx - 16 + float(i) * 12, top = cy - 2 - float(i % 2) * 6;
            fill(im, int(hx) - 5, int(top), int(hx) + 5, int(cy) + 12, ink);
            polygon(im, {{hx - 7, top + 0.5f}, {hx, top - 7}, {hx + 7, top + 0.5f}}, argb(255, 168, 64, 46));
        }
        break;
    case UnitGlyph::Government:
        polygon(im, {{cx - 20, cy - 4}, {cx, cy - 16}, {cx + 20, cy - 4}}, ink);
        for (int i = 0; i < 5; ++i) fill(im, int(cx) - 17 + i * 8, int(cy) - 2, int(cx) - 13 + i * 8, int(cy) + 10, ink);
        fill(im, int(cx) - 20, int(cy) + 11, int(cx) + 21, int(cy) + 14, ink); break;
    case UnitGlyph::Airfield:
        polygon(im, {{cx - 24, cy + 10}, {cx + 14, cy - 14}, {cx + 22, cy - 8}, {cx - 16, cy + 16}}, dark);
        // The dashes of the centre line move 9 to the right and 6 up each time, following the
        // slope of the runway.
        for (int i = 0; i < 4; ++i) line(im, {cx - 14 + float(i) * 9, cy + 7 - float(i) * 6}, {cx - 10 + float(i) * 9, cy + 5 - float(i) * 6}, 1.5f, ink);
        break;
    case UnitGlyph::Port:
        disc(im, cx, cy - 12, 3.5f, ink, 1.5f); line(im, {cx, cy - 8}, {cx, cy + 13}, 2.5f, ink);
        line(im, {cx - 8, cy - 4}, {cx + 8, cy - 4}, 2, ink);
        polygon(im, {{cx - 15, cy + 3}, {cx - 11, cy + 3}, {cx, cy + 11}, {cx + 11, cy + 3}, {cx + 15, cy + 3}, {cx, cy + 15}}, ink);
        break;
    case UnitGlyph::Missile:
        // A rocket in flight: nose up and to the right, fins at its tail.
        polygon(im, {{cx + 20, cy - 12}, {cx + 9, cy - 10}, {cx - 14, cy + 8}, {cx - 10, cy + 12}, {cx + 13, cy - 6}}, ink);
        polygon(im, {{cx - 10, cy + 4}, {cx - 20, cy + 4}, {cx - 14, cy + 9}}, ink);
        polygon(im, {{cx - 6, cy + 8}, {cx - 6, cy + 17}, {cx - 11, cy + 11}}, ink);
        line(im, {cx - 17, cy + 15}, {cx - 23, cy + 20}, 2, argb(255, 240, 180, 60));
        break;
    case UnitGlyph::Link:
        polygon(im, {{cx - 8, cy - 16}, {cx + 8, cy - 16}, {cx + 18, cy + 16}, {cx - 18, cy + 16}}, dark);
        for (int i = 0; i < 3; ++i) fill(im, int(cx) - 1, int(cy) - 13 + i * 11, int(cx) + 2, int(cy) - 7 + i * 11, argb(255, 240, 210, 60));
        break;
    }
}

Image unitPicturePage(int page, const std::vector<UnitType>& types) {
    // Tall enough for 256 cells, as many as the low byte of a picture number can name.
    Image im = canvas(art::kUnitPictureWidth * art::kUnitPictureColumns, art::kUnitPictureHeight * (256 / art::kUnitPictureColumns));
    for (int frame = 0; frame < 256; ++frame) {
        UnitGlyph glyph{};
        // Page 1 covers the picture numbers 0 to 255 and page 2 those from 256: frame 5 of page 2
        // is number 0x105. Where no type uses a number, pictureGlyph returns false and the cell
        // stays transparent.
        if (art::pictureGlyph(types.data(), types.size(), uint16_t((page == 1 ? 0 : 0x100) | frame), glyph))
            unitPicture(im, (frame % art::kUnitPictureColumns) * art::kUnitPictureWidth,
                        (frame / art::kUnitPictureColumns) * art::kUnitPictureHeight, glyph);
    }
    return im;
}

// A screen-sized picture: a sky-to-sea gradient over a faint hex grid, with a title.
Image screenPicture(Face& title, Face& small, bool menu) {
    Image im = canvas(1024, 768);
    gradient(im, 0, 0, 1024, 768, menu ? argb(255, 18, 30, 52) : argb(255, 30, 26, 22),
             menu ? argb(255, 8, 60, 80) : argb(255, 70, 56, 36));
    // For hexes standing on a point, the width is the radius times the square root of 3, about
    // 48.5 here, and the rows are 1.5 radii, 42 pixels, apart.
    const float r = 28, w = r * std::sqrt(3.0f);
    for (int row = 0; row < 20; ++row)
        for (int col = 0; col < 22; ++col) {
            // Odd rows are shifted by half a width so that the hexes interlock. With 22 columns
            // and 20 rows the last centres are near x = 1018 and at y = 798, so the grid reaches
            // the right and bottom edges of the picture; what sticks out is dropped by blend.
            const float cx = float(col) * w + (row % 2 ? w / 2 : 0), cy = float(row) * r * 1.5f;
            for (int k = 0; k < 6; ++k) {
                // The first corner is at 30 degrees, which puts a point at the top and bottom.
                // Neighbouring hexes both draw the edge they share, so it looks a little stronger
                // than its alpha of 40 would give once.
                const float a0 = 3.14159265f / 3 * float(k) + 3.14159265f / 6, a1 = a0 + 3.14159265f / 3;
                line(im, {cx + r * std::cos(a0), cy + r * std::sin(a0)}, {cx + r * std::cos(a1), cy + r * std::sin(a1)},
                     1.0f, argb(40, 200, 220, 255));
            }
        }
    disc(im, 512, 330, 150, argb(60, 240, 200, 120), 6);
    disc(im, 512, 330, 120, argb(40, 240, 200, 120), 2);
    polygon(im, star(512, 330, 110, 30, 4), argb(70, 240, 200, 120));
    centredText(im, title, "DUNMARK", 0, 560, 1024, 620, argb(255, 240, 210, 140));
    centredText(im, small, menu ? "A world of nations, minute by minute" : "Loading the world...", 0, 620, 1024, 660,
                argb(220, 220, 220, 220));
    return im;
}

// The second splash picture, faded in over the first: the title picture with a framed
// notice in the middle.
Image splashBox(Face& title, Face& small) {
    // Starts from the same call that makes the first splash, so the two pictures match outside the
    // box and a fade between them changes just the notice.
    Image im = screenPicture(title, small, true);
    bevelBox(im, 312, 300, 712, 420, argb(230, 24, 30, 44), 3, true);
    // The inner panel starts 6 pixels in while the bevel is 3 thick, so a strip of 3 pixels of the
    // box's face shows between them.
    fill(im, 318, 306, 706, 414, argb(230, 16, 20, 30));
    centredText(im, title, "DUNMARK", 312, 306, 712, 376, argb(255, 240, 210, 140));
    centredText(im, small, "Preparing the world", 312, 372, 712, 410, kInk);
    return im;
}

// The first start-up picture: the emblem on black.
Image emblemCard(Face& f) {
    Image im = canvas(1024, 768, argb(255, 0, 0, 0));
    disc(im, 512, 360, 120, argb(255, 200, 160, 80), 5);
    polygon(im, star(512, 360, 100, 26, 4), argb(255, 200, 160, 80));
    // A black disc over the middle of the star, which makes it look pierced; it has to come after
    // the star.
    disc(im, 512, 360, 14, argb(255, 0, 0, 0));
    centredText(im, f, "a Dunmark game", 0, 520, 1024, 560, argb(255, 200, 200, 200));
    return im;
}

Image cabinetPicture(Face& f) {
    Image im = canvas(512, 256);
    bevelBox(im, 0, 0, 512, 256, argb(255, 60, 44, 30), 4, true);
    const char* posts[] = {"Head", "Defence", "Finance", "Foreign", "Interior", "Research", "Trade", "Security"};
    for (int i = 0; i < 8; ++i) {
        // Two rows of four frames. The list of posts runs left to right and then down, so post 5
        // is at (136, 132).
        const int l = 12 + (i % 4) * 124, t = 12 + (i / 4) * 120;
        bevelBox(im, l, t, l + 116, t + 112, argb(255, 44, 34, 24), 2, false);
        disc(im, float(l) + 58, float(t) + 38, 18, argb(255, 170, 140, 110));
        polygon(im, {{float(l) + 28, float(t) + 92}, {float(l) + 36, float(t) + 62}, {float(l) + 80, float(t) + 62},
                     {float(l) + 88, float(t) + 92}},
                argb(255, 50, 60, 90));
        centredText(im, f, posts[i], l, t + 92, l + 116, t + 110, kInk);
    }
    return im;
}

Image avatarPicture() {
    Image im = canvas(256, 256);
    const uint32_t skins[] = {argb(255, 230, 190, 160), argb(255, 190, 140, 100), argb(255, 140, 95, 65), argb(255, 100, 70, 50)};
    const uint32_t coats[] = {argb(255, 40, 60, 110), argb(255, 110, 40, 40), argb(255, 40, 90, 60), argb(255, 70, 70, 70)};
    for (int i = 0; i < 16; ++i) {
        // Sixteen heads of 64 x 64, four a row. The column picks the skin and the row the coat, so
        // no two share both.
        const float l = float(64 * (i % 4)), t = float(64 * (i / 4));
        fill(im, int(l), int(t), int(l) + 64, int(t) + 64, argb(255, 200, 196, 180));
        polygon(im, {{l + 10, t + 64}, {l + 16, t + 44}, {l + 48, t + 44}, {l + 54, t + 64}}, coats[(i / 4) % 4]);
        disc(im, l + 32, t + 28, 13, skins[i % 4]);
        // The hair is drawn last because it covers the top of the head: the disc starts at t + 15
        // and the hair reaches down to t + 20. Its red varies over three values, 50, 60 and 70.
        fill(im, int(l) + 19, int(t) + 13, int(l) + 45, int(t) + 20, argb(255, 50 + 10 * (i % 3), 40, 30));
    }
    return im;
}

// ---- fonts ----

struct FontPlan {
    const char* name;
    const char* file;
    int pixels;
    const char* image;
};

// The place in this list is the font slot written to FONTINFO, so inserting or reordering entries
// renumbers the fonts; new ones belong at the end.
constexpr FontPlan kFonts[] = {
    {"Sans 12", "DejaVuSans.ttf", 13, "FONT0"},
    {"Sans Bold 12", "DejaVuSans-Bold.ttf", 13, "FONT1"},
    {"Sans 10", "DejaVuSans.ttf", 11, "FONT2"},
    {"Sans Bold 18", "DejaVuSans-Bold.ttf", 19, "FONT3"},
    {"Serif 14", "DejaVuSerif.ttf", 15, "FONT4"},
    {"Mono 12", "DejaVuSansMono.ttf", 13, "FONT5"},
    {"Sans Bold 26", "DejaVuSans-Bold.ttf", 27, "FONT6"},
};

// Makes one font in two steps: it measures and lays out the 256 characters, then draws them on a
// page just large enough. The page is saved before anything is added to table, so a failed save
// leaves no record without its picture.
bool makeFont(int slot, std::string& table, const std::string& folder) {
    const FontPlan& plan = kFonts[slot];
    Face f;
    if (!openFace(f, plan.file, plan.pixels)) return false;
    // The fonts of 19 and 27 pixels get the wide page; the smaller ones fit 256.
    const int pageWidth = plan.pixels > 16 ? 512 : 256;
    struct Placed {
        int x, y, w, h;
    };
    std::vector<Placed> glyphs(256);
    // Starting at 1 and stepping one pixel further than the glyph leaves an empty column and row
    // around the cells, so a scaled or filtered cell does not pick up its neighbour.
    int x = 1, y = 1;
    const int rowHeight = f.lineHeight + 1;
    std::vector<int> advances(256, 0);
    for (int c = 0; c < 256; ++c) {
        // Control characters and byte 0xB6 keep an advance of 0 and so get neither a cell nor a
        // glyph.
        if (c < 32 || c == 0xB6) continue;
        const uint32_t code = codePoint(c);
        if (code == 0 || FT_Load_Char(f.face, code, FT_LOAD_DEFAULT) != 0) continue;
        advances[size_t(c)] = int((f.face->glyph->advance.x + 32) >> 6);
    }
    for (int c = 0; c < 256; ++c) {
        const int w = advances[size_t(c)];
        if (w == 0) {
            // Characters without a glyph still need a row in the table, as the rows are counted by
            // character code. Width 0 marks them, and the height stays that of the line.
            glyphs[size_t(c)] = Placed{0, 0, 0, f.lineHeight};
            continue;
        }
        // The extra 1 keeps the free column at the right edge. On a page of 256 a glyph 8 wide
        // still fits at x = 247, since 247 + 8 + 1 = 256; at x = 248 it goes to the next row.
        if (x + w + 1 > pageWidth) {
            x = 1;
            y += rowHeight;
        }
        glyphs[size_t(c)] = Placed{x, y, w, f.lineHeight};
        x += w + 1;
    }
    // Doubles from 64 until the last row fits, so the height stays a power of two: if the rows end
    // at 130, the page becomes 256 high.
    int pageHeight = 64;
    while (pageHeight < y + rowHeight) pageHeight *= 2;
    Image page = canvas(pageWidth, pageHeight);
    for (int c = 0; c < 256; ++c) {
        const Placed& p = glyphs[size_t(c)];
        if (p.w == 0) continue;
        // The cell is as wide as the advance, and ink reaching past it is cut at the cell's right
        // edge, so it does not show up in the next character's cell.
        drawChar(page, f, codePoint(c), p.x, p.y + f.ascent, argb(255, 255, 255, 255), p.x + p.w);
    }
    // Coverage only: white pixels with the glyph's alpha.
    for (uint32_t& px : page.pixels) px = (px & 0xFF000000u) | 0x00FFFFFFu;
    if (!save(page, folder + "\\FONTS\\" + plan.image + ".PNG")) return false;

    auto record = std::make_unique<FontRecord>();
    // The two texts are made for this record and have to be freed by hand once writeSection has
    // used them.
    record->fontname = newRecordText(plan.name);
    record->fontimage = newRecordText(plan.image);
    record->fontheight = f.lineHeight;
    record->fonttexwidth = pageWidth;
    record->fonttexheight = pageHeight;
    record->fonttexscale = 1.0f;
    // Describes the record to the game's own table writer: the section, the slot as its header
    // value, and the record as raw bytes with its size. ctx merely points at table and record, so
    // both must stay alive until writeSection returns.
    SectionContext ctx;
    ctx.out = &table;
    ctx.section = kSecFonts;
    ctx.headerValue = slot;
    ctx.record = reinterpret_cast<uint8_t*>(record.get());
    ctx.recordSize = sizeof(FontRecord);
    writeSection(ctx);
    freeRecordText(record->fontname);
    freeRecordText(record->fontimage);
    writeSectionHeaderLine(table, "FONTWIDTH", slot);
    for (int c = 0; c < 256; ++c) {
        const Placed& p = glyphs[size_t(c)];
        // Four ints of at most 11 characters with their separators need 52 characters, so 96
        // leaves room to spare.
        char row[96];
        std::snprintf(row, sizeof row, "%d, %d, %d, %d, ", p.x, p.y, p.w, p.h);
        table += row;
        writeLineEnd(table);
    }
    // Closes the face opened at the top, as each slot opens its own at its own size.
    FT_Done_Face(f.face);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const std::string usage =
        "usage: make_interface_art [--data DIR] [--fonts DIR]\n"
        "       make_interface_art [DIR [FONTS]]\n"
        "  --data DIR    the game folder to write into, which must be there (default: data, under\n"
        "                the folder it is started in)\n"
        "  --fonts DIR   the folder of the DejaVu fonts it draws the texts with (default:\n"
        "                /usr/share/fonts/truetype/dejavu)\n"
        "  -h, --help    this text\n"
        "It writes the interface sheets, flags and pictures into GRAPHICS\\ and Localize\\LOCALEN\\GRAPHICS\\,\n"
        "and the bitmap fonts with their table into Localize\\LOCALEN\\FONTS\\ of the game folder.\n";
    std::string gameFolder = "data", fonts = "/usr/share/fonts/truetype/dejavu";
    // The loop below takes named options and plain arguments mixed; a later value replaces an
    // earlier one for the same folder.
    ToolArguments args(argc, argv, "make_interface_art", usage);
    int positionals = 0;
    while (args.next()) {
        if (args.is("--data", 1))
            gameFolder = args.text();
        else if (args.is("--fonts", 1))
            fonts = args.text();
        else if (args.positional() && positionals < 2)
            (positionals++ == 0 ? gameFolder : fonts) = args.arg();
        else
            args.refuse(args.positional() ? "is one argument too many" : "is not an option");
    }
    // Both folders are checked after the whole command line is read, so the checks see the final
    // values. A status of 0 or more is the exit code to leave with; a negative one means carry on.
    args.needFolder(gameFolder);
    args.needFolder(fonts, "the font folder");
    if (args.status() >= 0)
        return args.status();
    // openFace joins the folder and the file name without a separator, so the slash is added here.
    // A folder given with a slash at its end merely gets two.
    gFontFolder = fonts + "/";
    // Comes before the calls that use the game's file, image and table code.
    wireSubsystems();
    plat::setGameFolder(gameFolder);
    if (FT_Init_FreeType(&gFreeType) != 0) {
        std::fprintf(stderr, "make_interface_art: FreeType cannot start\n");
        return 1;
    }
    Face body, bold, title, big;
    // These faces stay open until FT_Done_FreeType. The same bold font appears at two sizes
    // because a face holds a single size at a time.
    if (!openFace(body, "DejaVuSans.ttf", 13) || !openFace(bold, "DejaVuSans-Bold.ttf", 13) ||
        !openFace(title, "DejaVuSans-Bold.ttf", 19) || !openFace(big, "DejaVuSerif-Bold.ttf", 56))
        return 1;
    const std::string local = "Localize\\LOCALEN";
    bool ok = true;
    // The folders must be there before the first save into them.
    plat::makeFolder("GRAPHICS");
    plat::makeFolder(local + "\\GRAPHICS");
    plat::makeFolder(local + "\\FONTS");
    // The && chain stops at the first failure: once ok is false, the later pictures are neither
    // drawn nor saved, but control still reaches the clean-up and the final message. What was
    // written before the failure stays in place.
    ok = ok && save(cursorStrip(), "GRAPHICS\\CURSORS.PNG");
    ok = ok && save(sheet0(), "GRAPHICS\\DKBITS0.PNG");
    ok = ok && save(sheet1(), "GRAPHICS\\DKBITS1.PNG");
    ok = ok && save(sheet2(title), "GRAPHICS\\DKBITS2.PNG");
    ok = ok && save(labelled(bold, {"OK", "Cancel", "Back", "Next", "Yes", "No", "Close", "Apply"}),
                    local + "\\GRAPHICS\\DKBITS3.PNG");
    ok = ok && save(sheet4(), "GRAPHICS\\DKBITS4.PNG");
    ok = ok && save(menuTitles(title), local + "\\GRAPHICS\\DKBITS5.PNG");
    Face small;
    if (!openFace(small, "DejaVuSans-Bold.ttf", 10)) return 1;
    for (int k = 0; k < 4; ++k) {
        Image sheet = iconSheet(k);
        // The icons must be on the sheet first, then the force pictures and, for sheet 6 alone,
        // the status marks in the rows still free. Each step draws on the same picture, which is
        // saved once at the end.
        forcePictures(sheet, 6 + k, small);
        if (k == 0) statusMarks(sheet);
        ok = ok && save(sheet, "GRAPHICS\\DKBITS" + std::to_string(6 + k) + ".PNG");
    }
    ok = ok && save(backdropTile(), "GRAPHICS\\DKBITSA.PNG");
    // The sheet number goes both into the file name and into the flag numbers, so FLAGBITS2 holds
    // the third run of flags.
    for (int s = 0; s < 10; ++s) ok = ok && save(flagSheet(s), "GRAPHICS\\FLAGBITS" + std::to_string(s) + ".PNG");
    {
        // The unit types of the bundled rules, read as the game reads them from the source
        // tree's game folder (the folder written to may hold no rules).
        std::vector<UnitType> types(kUnitTypeSlots);
        // The loader writes through this pointer, so the vector needs its full number of slots
        // before the read and must live until it ends.
        gLoaderTargets.unitTypes = types.data();
        // Reading follows the game folder setting, so it is pointed at the source tree for this
        // one read and put back straight afterwards, before the result is looked at. Otherwise the
        // pictures that follow would be written into the source tree.
        plat::setGameFolder(DUNMARK_SOURCE_DIR "/data");
        const HRESULT read = openDataFile(".CSV", "UNITS");
        plat::setGameFolder(gameFolder);
        if (failed(read)) {
            std::fprintf(stderr, "make_interface_art: INI\\UNITS.CSV cannot be read\n");
            ok = false;
        }
        // The vector goes away at the end of this block, so the loader must not keep its address.
        gLoaderTargets.unitTypes = nullptr;
        // Page numbers start at 1, both in the file names and in unitPicturePage, where page 1
        // stands for the picture numbers below 256.
        for (int page = 1; page <= 2; ++page)
            ok = ok && save(unitPicturePage(page, types), "GRAPHICS\\UNITPIC" + std::to_string(page) + ".PNG");
    }
    ok = ok && save(screenPicture(big, title, false), "GRAPHICS\\BKGND.PNG");
    ok = ok && save(screenPicture(big, title, true), "GRAPHICS\\MENUNEWQV.PNG");
    ok = ok && save(emblemCard(title), "GRAPHICS\\PUBSPLASH.PNG");
    ok = ok && save(screenPicture(big, title, true), "GRAPHICS\\SPLASH.PNG");
    ok = ok && save(splashBox(big, title), "GRAPHICS\\SPLASHBOX.PNG");
    ok = ok && save(cabinetPicture(body), "GRAPHICS\\CABINET.PNG");
    ok = ok && save(avatarPicture(), "GRAPHICS\\AVATAR.PNG");

    std::string table =
        "// FONTINFO: the bitmap fonts. FONTS (header: font slot 0..15) names the page picture in\r\n"
        "//  FONTS\\ of this language folder and its size; FONTWIDTH (header: font slot) gives each\r\n"
        "//  character's cell on the page, one row per character code: x, y, width, height in pixels.\r\n"
        "//  Made by tools/make_interface_art from the DejaVu fonts.\r\n";
    // Each font adds its sections to the same table in slot order, and the loop ends at the first
    // font that fails.
    for (int slot = 0; ok && slot < int(std::size(kFonts)); ++slot) ok = makeFont(slot, table, local);
    writeSectionHeaderLine(table, "END", 0);
    writeFileEnd(table);
    // The table is written last and just when everything before it went well, so a new FONTINFO
    // does not point at font pages that could not be made.
    if (ok && failed(writeTextDbFile(table, "FONTINFO", (local + "\\FONTS\\").c_str(), ".FONT"))) ok = false;
    // Also releases the faces still open, which is why body, bold, title, big and small are not
    // closed one by one.
    FT_Done_FreeType(gFreeType);
    if (!ok) {
        std::fprintf(stderr, "make_interface_art: some pictures were not written\n");
        return 1;
    }
    std::printf("make_interface_art: interface art written to %s\n", gameFolder.c_str());
    return 0;
}
