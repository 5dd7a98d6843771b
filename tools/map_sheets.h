// The bundled map symbol art: the first symbol sheet GRAPHICS\UGBITS0.PNG (the hex grid's
// outline, the 23 region-border cells, the overlay cells: a filled hex, a highlight ring, a
// unit mark and a hotspot; the link cells of roads and railways and the route cells, each a
// line from the hex's centre to a side or two) and the effects sheet GRAPHICS\EBITS.PNG (an
// explosion in 16 frames, a shot's flash in 8). The pictures are white (or near it) so that
// the map tints them with the grid, owner or effect colour. Pixels come from fixed formulas
// and an integer hash: the sheets come out byte-identical on every run.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "mapview/hex_grid.h"
#include "platform/gpu.h"

namespace map_sheets {

// Distance from point p to the segment a-b.
inline float segmentDistance(float px, float py, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    const float x = ax + t * dx - px, y = ay + t * dy - py;
    return std::sqrt(x * x + y * y);
}

// The corners of a flat-topped hex (24 units across, 22 high) round a centre, in the order
// of its sides 0..5: side i runs from kSide[i][0] to kSide[i][1] toward neighbour i
// (north-west, north, north-east, south-west, south, south-east; y down).
inline void hexSide(int side, float cx, float cy, float scale, float& ax, float& ay, float& bx, float& by)
{
    static const float kCorners[6][2] = {{-12, 0}, {-6, -11}, {6, -11}, {12, 0}, {6, 11}, {-6, 11}};
    static const int kSide[6][2] = {{0, 1}, {1, 2}, {2, 3}, {0, 5}, {5, 4}, {4, 3}};
    ax = cx + kCorners[kSide[side][0]][0] * scale;
    ay = cy + kCorners[kSide[side][0]][1] * scale;
    bx = cx + kCorners[kSide[side][1]][0] * scale;
    by = cy + kCorners[kSide[side][1]][1] * scale;
}

// Coverage (0..1) of a line of half width w at distance d, antialiased over a pixel.
inline float lineCover(float d, float w) { return std::clamp(w + 0.5f - d, 0.0f, 1.0f); }

// The sides a border cell shows unturned: the mask whose table entry names the cell without
// a mirror, or the mirror of one that names it mirrored.
inline uint8_t borderCellMask(int cell)
{
    auto swap = [](uint8_t m, int a, int b) {
        const uint8_t x = uint8_t(((m >> a) ^ (m >> b)) & 1);
        return uint8_t(m ^ (x << a | x << b));
    };
    for (int m = 1; m < 64; ++m) {
        const BorderCell& e = kBorderCells[m];
        if (e.cell != cell)
            continue;
        uint8_t mask = uint8_t(m);
        if (e.mirrorX)
            mask = swap(swap(mask, 0, 2), 3, 5);
        if (e.mirrorY)
            mask = swap(swap(swap(mask, 0, 3), 1, 4), 2, 5);
        return mask;
    }
    return 0;
}

// A picture of w x h clear white pixels (white, so that filtering at edges keeps the tint).
inline plat::Image clearPicture(int w, int h)
{
    plat::Image image;
    image.width = w;
    image.height = h;
    image.pixels.assign(size_t(w) * size_t(h), 0x00FFFFFFu);
    return image;
}

inline void put(plat::Image& image, int x, int y, float alpha, uint32_t rgb = 0xFFFFFF)
{
    const uint32_t a = uint32_t(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
    uint32_t& p = image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
    if (a > (p >> 24))
        p = a << 24 | rgb;
}

// A cell's pixels on a 30-unit quad (64 / 30 pixels a unit) with the hex's centre at (15, 15).
constexpr float kCellScale = 64.0f / 30.0f;

// Whether a cell pixel (units from the hex centre) lies inside the hex, with an edge of a
// pixel: 1 inside, 0 outside.
inline float hexInside(float x, float y, float grow = 0.0f)
{
    // Flat-topped, 24 across and 22 high: |y| <= 11 and the slanted sides.
    const float dy = 11.0f + grow - std::fabs(y);
    const float ds = (12.0f + grow - std::fabs(x) - std::fabs(y) * 6.0f / 11.0f) * (11.0f / 12.5f);
    return std::clamp(std::min(dy, ds) * kCellScale + 0.5f, 0.0f, 1.0f);
}

// The overlay cells: the fill (the whole hex), the highlight (a ring inside the hex's
// sides), the unit mark (a dot with a dark rim) and the hotspot (a ring and a cross).
inline void drawOverlayCells(plat::Image& sheet, float weight)
{
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float ux = (float(x) + 0.5f) / kCellScale - 15.0f, uy = (float(y) + 0.5f) / kCellScale - 15.0f;
            const float inside = hexInside(ux, uy);
            put(sheet, 704 + x, 640 + y, inside);
            put(sheet, 576 + x, 640 + y, std::min(inside, 1.0f - hexInside(ux, uy, -2.2f * weight)));
            const float r = std::sqrt(ux * ux + uy * uy);
            const float dot = std::clamp((4.0f - r) * kCellScale, 0.0f, 1.0f);
            if (dot > 0.0f)
                put(sheet, 832 + x, 640 + y, dot, r > 2.8f ? 0x202020 : 0xFFFFFF);
            const float ring = lineCover(std::fabs(r - 8.0f) * kCellScale, 1.6f * weight);
            const float cross = (std::fabs(ux) < 0.8f || std::fabs(uy) < 0.8f) && r < 11.0f ? 1.0f : 0.0f;
            put(sheet, 768 + x, 640 + y, std::max(ring, cross));
        }
}

// A line of the link and route cells from the hex's centre to the middle of side d.
inline float sideLine(float ux, float uy, int d, float width)
{
    float ax, ay, bx, by;
    hexSide(d, 0.0f, 0.0f, 1.0f, ax, ay, bx, by);
    const float dist = segmentDistance(ux, uy, 0.0f, 0.0f, (ax + bx) * 0.5f, (ay + by) * 0.5f);
    return lineCover(dist * kCellScale, width * kCellScale);
}

// Link cells by variant (0 a road: a pale band with dark edges; 1 a railway: a dark line with
// ties) and route cells (a thin line): the single cells d = 0..5 and 6 (a dot, no direction)
// and the pair cells k of two directions.
inline void drawLinkCells(plat::Image& sheet, float weight)
{
    struct Row {
        int top;
        int style;   // 0 road, 1 railway, 2 route
    };
    const Row rows[3] = {{768, 0}, {896, 1}, {640, 2}};
    static const int kPairs[15][2] = {{0, 1}, {0, 2}, {0, 5}, {0, 4}, {0, 3}, {1, 2}, {1, 5}, {1, 4},
                                      {1, 3}, {2, 5}, {2, 4}, {2, 3}, {4, 5}, {3, 5}, {3, 4}};
    for (const Row& row : rows)
        for (int k = 0; k < 7 + 15; ++k) {
            const bool pair = k >= 7;
            const int left = 64 * (pair ? k - 7 : k), top = row.top + (pair ? 64 : 0);
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) {
                    const float ux = (float(x) + 0.5f) / kCellScale - 15.0f, uy = (float(y) + 0.5f) / kCellScale - 15.0f;
                    auto cover = [&](float width) {
                        width *= weight;
                        if (!pair && k == 6)
                            return lineCover(std::sqrt(ux * ux + uy * uy) * kCellScale, width * 1.6f * kCellScale);
                        float c = sideLine(ux, uy, pair ? kPairs[k - 7][0] : k, width);
                        if (pair)
                            c = std::max(c, sideLine(ux, uy, kPairs[k - 7][1], width));
                        return c;
                    };
                    if (row.style == 0) {
                        const float outer = cover(1.6f), inner = cover(0.9f);
                        if (outer > 0.0f)
                            put(sheet, left + x, top + y, outer, inner > 0.5f ? 0xFFFFFF : 0x303030);
                    } else if (row.style == 1) {
                        // Ties every 2.5 units across the line, the rail down its middle.
                        const float rail = cover(0.5f);
                        const float ties = cover(1.5f) * (std::fmod(std::fabs(ux + uy) + 10.0f, 2.5f) < 0.8f ? 1.0f : 0.0f);
                        const float c = std::max(rail, ties);
                        if (c > 0.0f)
                            put(sheet, left + x, top + y, c, rail > 0.5f ? 0xFFFFFF : 0x404040);
                    } else {
                        const float c = cover(0.6f);
                        if (c > 0.0f)
                            put(sheet, left + x, top + y, c);
                    }
                }
        }
}

// The symbol sheet; sheets 1 and 2 keep its layout with lighter and heavier lines.
inline plat::Image makeSymbolSheet(float weight = 1.0f)
{
    plat::Image sheet = clearPicture(1024, 1024);
    // Border cells: 64 pixels for the 32-unit quad (2 a unit); the line runs 1.4 units inside
    // the side, so each of two neighbouring regions shows its own colour along the border.
    for (int cell = 0; cell < 23; ++cell) {
        const plat::Rect r = borderCellRect(cell);
        const uint8_t mask = borderCellMask(cell);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                float cover = 0.0f;
                for (int side = 0; side < 6; ++side) {
                    if (!((mask >> side) & 1))
                        continue;
                    float ax, ay, bx, by;
                    hexSide(side, 31.0f, 31.0f, 2.0f * (1.0f - 1.4f / 11.0f), ax, ay, bx, by);
                    cover = std::max(cover, lineCover(segmentDistance(px, py, ax, ay, bx, by), 2.0f * weight));
                }
                if (cover > 0.0f)
                    put(sheet, r.left + x, r.top + y, cover);
            }
    }
    // The grid cell: a thin outline of the hex on its 30-unit quad.
    const float s = 64.0f / 30.0f;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            float cover = 0.0f;
            for (int side = 0; side < 6; ++side) {
                float ax, ay, bx, by;
                hexSide(side, 15.0f * s, 15.0f * s, s, ax, ay, bx, by);
                cover = std::max(cover, lineCover(segmentDistance(px, py, ax, ay, bx, by), 0.6f * weight));
            }
            if (cover > 0.0f)
                put(sheet, kGridCell.left + x, kGridCell.top + y, cover);
        }
    drawOverlayCells(sheet, weight);
    drawLinkCells(sheet, weight);
    return sheet;
}

inline uint32_t hash(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

inline uint32_t mix(uint32_t a, uint32_t b, float t)
{
    uint32_t out = 0;
    for (int s = 0; s < 24; s += 8) {
        const float va = float((a >> s) & 0xFF), vb = float((b >> s) & 0xFF);
        out |= uint32_t(std::clamp(va + (vb - va) * t, 0.0f, 255.0f)) << s;
    }
    return out;
}

// The effects sheet: 512 x 256, 64 x 64 cells eight to a row. Frames 0..15 an explosion
// (a white-hot core swelling into an orange ball and fading to grey smoke), 16..23 a shot's
// flash (a bright star shrinking away).
inline plat::Image makeEffectsSheet()
{
    plat::Image sheet = clearPicture(512, 256);
    for (int f = 0; f < 24; ++f) {
        const int left = 64 * (f % 8), top = 64 * (f / 8);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const float dx = (float(x) + 0.5f - 32.0f) / 32.0f, dy = (float(y) + 0.5f - 32.0f) / 32.0f;
                const float d = std::sqrt(dx * dx + dy * dy);
                const float angle = std::atan2(dy, dx);
                float alpha = 0.0f;
                uint32_t rgb = 0xFFFFFF;
                if (f < 16) {
                    const float t = float(f) / 15.0f;
                    // A ragged edge: eight lobes that turn as the ball grows, and grain.
                    const float lobes = 0.08f * std::sin(8.0f * angle + 3.0f * t) + 0.05f * std::sin(13.0f * angle);
                    const float radius = 0.35f + 0.55f * std::sqrt(t) + lobes;
                    const float grain = float(hash(uint32_t(f * 4096 + y * 64 + x)) & 0xFF) / 255.0f;
                    const float edge = std::clamp((radius - d) / 0.25f, 0.0f, 1.0f);
                    alpha = edge * (1.0f - t * 0.85f) * (0.85f + 0.15f * grain);
                    const float heat = std::clamp((1.0f - t * 1.3f) * (1.0f - d / std::max(radius, 0.01f)), 0.0f, 1.0f);
                    const uint32_t smoke = 0x6A625A, fire = 0xFF8A1E, core = 0xFFF4C8;
                    rgb = heat > 0.5f ? mix(fire, core, (heat - 0.5f) * 2.0f) : mix(smoke, fire, std::min(heat * 2.0f + (1.0f - t) * 0.6f, 1.0f));
                } else {
                    const float t = float(f - 16) / 7.0f;
                    const float star = 0.25f + 0.25f * std::pow(std::fabs(std::cos(2.0f * angle)), 8.0f);
                    const float radius = star * (1.0f - 0.7f * t);
                    alpha = std::clamp((radius - d) / 0.12f, 0.0f, 1.0f) * (1.0f - 0.6f * t);
                    rgb = mix(0xFFD060, 0xFFFFF0, std::clamp(1.0f - d / std::max(radius, 0.01f), 0.0f, 1.0f));
                }
                if (alpha > 0.0f)
                    put(sheet, left + x, top + y, alpha, rgb);
            }
    }
    return sheet;
}

// The hex mask GRAPHICS\HEXALPHA128.PNG: 128 x 128, white, opaque inside the hex that fills
// the square (25 units across) and clear outside.
inline plat::Image makeHexMask()
{
    plat::Image mask = clearPicture(128, 128);
    const float unit = 128.0f / 25.0f;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const float ux = (float(x) + 0.5f - 64.0f) / unit, uy = (float(y) + 0.5f - 64.0f) / unit * (22.0f / 25.0f);
            put(mask, x, y, std::clamp(std::min(11.0f - std::fabs(uy), 12.0f - std::fabs(ux) - std::fabs(uy) * 6.0f / 11.0f) * unit + 0.5f, 0.0f, 1.0f));
        }
    return mask;
}

// The route line texture GRAPHICS\LINE.PNG: 64 x 16, a white band across its length, opaque in
// the middle and soft at both edges, with a faint dash every 16 pixels.
inline plat::Image makeLineTexture()
{
    plat::Image line = clearPicture(64, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) {
            const float across = std::clamp(7.5f - std::fabs(float(y) + 0.5f - 8.0f), 0.0f, 3.0f) / 3.0f;
            const float dash = (x % 16) < 12 ? 1.0f : 0.55f;
            put(line, x, y, across * dash);
        }
    return line;
}

// The unit symbol sheet GRAPHICS\UBITS.PNG: 512 x 64, eight cells of 64 x 64, each a
// framed symbol of a kind of unit: infantry (a cross), armour (an oval), artillery (a dot),
// air (wings), surface ship (a hull), submarine (a hull under a line), headquarters (a flag)
// and facility (a roof), white to be tinted.
inline plat::Image makeUnitSymbolSheet()
{
    plat::Image sheet = clearPicture(512, 64);
    for (int k = 0; k < 8; ++k)
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                // The frame: a rectangle 48 x 32 with a line 2.5 wide.
                float c = 0.0f;
                const float fx = std::fabs(px - 32.0f), fy = std::fabs(py - 32.0f);
                if (fx <= 25.0f && fy <= 17.0f)
                    c = std::max(c, lineCover(std::min(25.0f - fx, 17.0f - fy), 1.25f));
                const float line = 1.2f;
                switch (k) {
                case 0:
                    c = std::max({c, lineCover(segmentDistance(px, py, 8, 16, 56, 48), line),
                                  lineCover(segmentDistance(px, py, 8, 48, 56, 16), line)});
                    break;
                case 1: {
                    const float d = std::sqrt((px - 32) * (px - 32) / 324.0f + (py - 32) * (py - 32) / 64.0f);
                    c = std::max(c, lineCover(std::fabs(d - 1.0f) * 10.0f, line));
                    break;
                }
                case 2:
                    c = std::max(c, std::clamp(6.0f - std::sqrt((px - 32) * (px - 32) + (py - 32) * (py - 32)), 0.0f, 1.0f));
                    break;
                case 3:
                    c = std::max({c, lineCover(segmentDistance(px, py, 14, 34, 32, 26), line),
                                  lineCover(segmentDistance(px, py, 32, 26, 50, 34), line)});
                    break;
                case 4:
                case 5: {
                    const float hull = std::max(lineCover(segmentDistance(px, py, 14, 34, 50, 34), line),
                                                lineCover(segmentDistance(px, py, 18, 40, 46, 40), line));
                    c = std::max(c, hull);
                    if (k == 5)
                        c = std::max(c, lineCover(segmentDistance(px, py, 12, 26, 52, 26), line * 0.6f));
                    break;
                }
                case 6:
                    c = std::max({c, lineCover(segmentDistance(px, py, 24, 44, 24, 20), line),
                                  (px > 24 && px < 42 && py > 20 && py < 30) ? 1.0f : 0.0f});
                    break;
                default:
                    c = std::max({c, lineCover(segmentDistance(px, py, 18, 36, 32, 24), line),
                                  lineCover(segmentDistance(px, py, 32, 24, 46, 36), line),
                                  lineCover(segmentDistance(px, py, 18, 36, 46, 36), line)});
                    break;
                }
                if (c > 0.0f)
                    put(sheet, 64 * k + x, y, c);
            }
    return sheet;
}

} // namespace map_sheets
