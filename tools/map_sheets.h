// The bundled map symbol art: the first symbol sheet GRAPHICS\UGBITS0.PNG (the hex grid's
// outline and the 23 region-border cells) and the effects sheet GRAPHICS\EBITS.PNG (an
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

inline void put(plat::Image& image, int x, int y, float alpha, uint32_t rgb = 0xFFFFFF)
{
    const uint32_t a = uint32_t(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
    uint32_t& p = image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
    if (a > (p >> 24))
        p = a << 24 | rgb;
}

inline plat::Image makeSymbolSheet()
{
    plat::Image sheet;
    sheet.width = sheet.height = 1024;
    sheet.pixels.assign(size_t(1024) * 1024, 0x00FFFFFFu);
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
                    cover = std::max(cover, lineCover(segmentDistance(px, py, ax, ay, bx, by), 2.0f));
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
                cover = std::max(cover, lineCover(segmentDistance(px, py, ax, ay, bx, by), 0.6f));
            }
            if (cover > 0.0f)
                put(sheet, kGridCell.left + x, kGridCell.top + y, cover);
        }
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
    plat::Image sheet;
    sheet.width = 512;
    sheet.height = 256;
    sheet.pixels.assign(size_t(512) * 256, 0x00FFFFFFu);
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

} // namespace map_sheets
