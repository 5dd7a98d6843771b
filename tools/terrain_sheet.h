// The bundled terrain art: the terrain sheet GRAPHICS\TBITS.PNG, one hex picture per
// terrain type in the cell its TERRAIN row names. A hex picture fills the 30 x 30 map-unit
// square the map draws a hex in (flat-topped, 24 units wide and 22 high), grown by a little
// so that neighbouring hexes overlap and no seam shows between them. The pixels come from
// fixed formulas and an integer hash, so the sheet comes out byte-identical on every run.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/gpu.h"
#include "world/unit_types.h"

namespace terrain_art {

constexpr int kSheetSize = 512;

// Terrain numbers: the row order of data/INI/TERRAIN.CSV.
enum : int {
    kOcean = 0, kSea, kLake, kPlains, kGrassland, kForest, kHills, kMountains, kDesert, kTundra, kIce, kMarsh,
    kUrban, kJungle,
};

// The base colour of a terrain type (ARGB).
inline uint32_t hexColour(int terrain)
{
    static const uint32_t kColours[] = {0xFF0B2A5C, 0xFF1F4F8A, 0xFF2E6AA0, 0xFF8FA858, 0xFF6E9B44,
                                        0xFF2F5E2A, 0xFF8A7E52, 0xFF8C8580, 0xFFD2B877, 0xFF9C9A86,
                                        0xFFE8ECEF, 0xFF5E7048, 0xFF8E8A86, 0xFF1E5A24};
    return terrain >= 0 && terrain < int(std::size(kColours)) ? kColours[terrain] : 0xFF707A60;
}

namespace detail {

// A small integer hash: the same noise on every machine.
inline uint32_t hash(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return h;
}

inline uint32_t channel(uint32_t c, int shift) { return (c >> shift) & 0xFF; }

// The colour scaled by percent (100 = as is), each channel clamped.
inline uint32_t shade(uint32_t c, int percent)
{
    auto one = [&](int shift) { return std::clamp(int(channel(c, shift)) * percent / 100, 0, 255); };
    return 0xFF000000u | uint32_t(one(16)) << 16 | uint32_t(one(8)) << 8 | uint32_t(one(0));
}

inline uint32_t mix(uint32_t a, uint32_t b, int percentB)
{
    auto one = [&](int shift) {
        return (int(channel(a, shift)) * (100 - percentB) + int(channel(b, shift)) * percentB) / 100;
    };
    return 0xFF000000u | uint32_t(one(16)) << 16 | uint32_t(one(8)) << 8 | uint32_t(one(0));
}

// Inside the hex, in map units of the 30-unit square (centre 15, 15), grown by g units.
inline bool insideHex(double u, double v, double g)
{
    const double dx = std::fabs(u - 15.0), dy = std::fabs(v - 15.0);
    if (dy > 11.0 + g || dx > 12.0 + g)
        return false;
    // The slanted sides run from (12, 0) to (6, 11) from the centre.
    return dx * 11.0 + dy * 6.0 <= 132.0 + g * 12.5;
}

// The texture of a terrain type at a cell pixel (x, y of n), over its base colour.
inline uint32_t terrainPixel(int terrain, int x, int y, int n)
{
    const uint32_t base = hexColour(terrain);
    const uint32_t noise = hash(uint32_t(x), uint32_t(y), uint32_t(terrain)) % 13;
    uint32_t c = shade(base, 94 + int(noise));
    const double u = (x + 0.5) * 30.0 / n, v = (y + 0.5) * 30.0 / n;
    switch (terrain) {
    case kOcean:
    case kSea:
    case kLake: {
        // Short wave marks in rows.
        const int row = int(v) % 6, phase = (int(v) / 6) * 4;
        if (row == 2 && (int(u) + phase) % 9 < 3)
            c = shade(base, 128);
        break;
    }
    case kPlains:
    case kGrassland:
        if (noise < 2)
            c = shade(base, 82);
        else if (noise > 11)
            c = mix(base, 0xFFE8E0A0u, 30);
        break;
    case kForest:
    case kJungle: {
        // Tree crowns on a staggered grid, lit on their upper left.
        const double cell = terrain == kForest ? 5.5 : 4.5;
        const int gy = int(v / cell);
        const double ox = (gy % 2) != 0 ? cell * 0.5 : 0.0;
        const int gx = int((u + ox) / cell);
        const double cx = gx * cell - ox + cell * 0.5, cy = gy * cell + cell * 0.5;
        const double d = std::hypot(u - cx, v - cy);
        if (d < cell * 0.42)
            c = shade(base, (u - cx) + (v - cy) < 0 ? 140 : 108);
        else
            c = shade(base, 72);
        break;
    }
    case kHills: {
        // Low mounds: arcs with a lit crest.
        const double cell = 7.5;
        const int gy = int(v / cell);
        const double ox = (gy % 2) != 0 ? cell * 0.5 : 0.0;
        const int gx = int((u + ox) / cell);
        const double cx = gx * cell - ox + cell * 0.5, cy = gy * cell + cell * 0.7;
        const double du = (u - cx) / (cell * 0.45), dv = (v - cy) / (cell * 0.4);
        if (dv < 0.0 && du * du + dv * dv < 1.0)
            c = shade(base, du < 0.0 ? 128 : 104);
        break;
    }
    case kMountains: {
        // Two peaks with snow on their tops and a shadowed east face.
        const double peaks[2][3] = {{10.5, 19.0, 8.0}, {19.5, 21.0, 9.5}};   // x, foot y, height
        for (const auto& p : peaks) {
            const double top = p[1] - p[2];
            if (v < top || v > p[1])
                continue;
            const double half = (v - top) * 0.75;
            if (std::fabs(u - p[0]) <= half) {
                c = v < top + p[2] * 0.3 ? 0xFFF4F4F8u : shade(base, u < p[0] ? 122 : 78);
            }
        }
        break;
    }
    case kDesert:
        // Dune ridges across the sand.
        if ((int(u * 0.9 + v * 0.45) % 7) == 0)
            c = shade(base, 84);
        break;
    case kTundra:
        if (noise > 10)
            c = mix(base, 0xFFF0F0F0u, 45);
        break;
    case kIce:
        if ((int(u + v) % 11) == 0)
            c = mix(base, 0xFFA8C4E0u, 50);
        break;
    case kMarsh:
        if (int(v) % 5 == 2 && (int(u) + int(v)) % 7 < 4)
            c = 0xFF3E6A86u;
        break;
    case kUrban: {
        // Blocks of buildings between streets.
        const int bx = int(u) % 6, by = int(v) % 6;
        if (bx == 0 || by == 0)
            c = shade(base, 70);
        else if (hash(uint32_t(u) / 6, uint32_t(v) / 6, 7u) % 3 == 0)
            c = mix(base, 0xFFB86048u, 55);
        break;
    }
    default:
        break;
    }
    return c;
}

} // namespace detail

// The sheet: transparent everywhere but the cells of the given terrain types. A cell that
// lies off the sheet or is empty is left out.
inline plat::Image makeTerrainSheet(const std::vector<TerrainType>& types)
{
    plat::Image sheet;
    sheet.width = sheet.height = kSheetSize;
    sheet.pixels.assign(size_t(kSheetSize) * size_t(kSheetSize), 0u);
    for (size_t t = 0; t < types.size(); ++t) {
        const TerrainType& type = types[t];
        const int left = type.atlasLeft, top = type.atlasTop;
        const int w = type.atlasRight - left, h = type.atlasBottom - top;
        if (w <= 0 || h <= 0 || left < 0 || top < 0 || type.atlasRight > kSheetSize || type.atlasBottom > kSheetSize)
            continue;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Coverage of the grown hex from 4 x 4 samples a pixel.
                int inside = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        inside += detail::insideHex((x + (sx + 0.5) / 4.0) * 30.0 / w,
                                                    (y + (sy + 0.5) / 4.0) * 30.0 / h, 0.8);
                // Pixels outside the hex keep the terrain's colour at alpha 0, so that filtering
                // at the hex's edge blends towards that colour and not towards black.
                const uint32_t alpha = uint32_t(inside * 255 / 16);
                const uint32_t rgb = detail::terrainPixel(int(t), x, y, std::min(w, h)) & 0x00FFFFFFu;
                sheet.pixels[size_t(top + y) * kSheetSize + size_t(left + x)] = alpha << 24 | rgb;
            }
    }
    return sheet;
}

} // namespace terrain_art
