// The hex symbol overlays, link marks, the cursor hex's mark and the band.
#include "mapview/symbol_layer.h"

#include <algorithm>
#include <cmath>

#include "display/display.h"
#include "display/drawing.h"
#include "core/record_text.h"
#include "display/textures.h"
#include "mapview/map_frame.h"
#include "mapview/map_view.h"
#include "mapview/terrain_layer.h"
#include "world/game_options.h"
#include "world/hex.h"
#include "world/hex_sight.h"
#include "world/map_file.h"
#include "world/session_state.h"
#include "world/unit_record.h"
#include "world/unit_types.h"
#include "world/world.h"

namespace {

constexpr uint32_t kWaterTint = 0x7F000036u;
constexpr uint32_t kEditorWarning = 0xFFFF0000u;
constexpr uint32_t kCursorMark = 0xFF0000FFu;
constexpr uint32_t kHotspotMark = 0x78FF0000u;
constexpr uint8_t kHexCloseCombat = 0x04, kHexEditorCheck = 0x40;
constexpr uint8_t kHexCoastalWater = 0x20;
constexpr uint32_t kTerrainWaterFlag = 0x1, kTerrainSeaFlag = 0x10;
constexpr uint32_t kPlacementAllowed = 0xFF00FF00u, kPlacementRefused = 0xFFFF0000u, kActionMark = 0xFFFFFFFFu;

// The ground defence of a hex: its terrain's factor against ground attack, or the defence of
// the facility at its centre (the hex's first placed facility, built and not hidden); below
// 0.3 it counts as 1.
float groundDefence(const World& world, const Hex& hex)
{
    const size_t t = hex.terrainType();
    float d = t < world.terrainTypes.size() ? world.terrainTypes[t].defenceFactorByMode[0] : 0.0f;
    for (const CUnitList* u = world.unitFromHandle(hex.units); u != nullptr; u = u->nextInHex) {
        if (!(u->stateFlags & kUnitPlaced) || (u->stateFlags & (kUnitRemoved | kUnitPending)) || u->unitType == 0)
            continue;
        const size_t type = size_t(uint16_t(u->unitType));
        if (!(u->simOrder.statusBits & 1) && u->carrier == nullptr && type < world.unitTypes.size())
            d = float(world.unitTypes[type].defenceByMode[0]);
        break;
    }
    return d < 0.3f ? 1.0f : d;
}

// The sight level of a hex drawn at a view column and row; 255 for a hex outside the world's array.
int32_t sightLevel(const World& world, const Hex& hex, int32_t column, int32_t row)
{
    const int32_t width = world.header.width;
    if (width <= 0 || row < 0 || row >= world.header.height)
        return 255;
    const size_t i = size_t(row) * size_t(width) + size_t(wrappedColumn(column, width));
    return i < world.hexes.size() && &world.hexes[i] == &hex ? hexSightLevel(world, i) : 255;
}


void add(MapFrame& frame, int32_t column, int32_t row, const plat::Rect& cell, uint32_t colour)
{
    if ((colour >> 24) != 0)
        frame.squares.push_back({column, row, cell, colour});
}

// A colour drawn as the tint of a whole hex: its alpha's top bit cleared; none without alpha
// in the low seven bits.
void tint(MapFrame& frame, int32_t column, int32_t row, uint32_t colour)
{
    if ((colour >> 24) & 0x7F)
        add(frame, column, row, kFillCell, colour & 0x7FFFFFFFu);
}

// The link marks of a hex's two slots: the state nibble (the shown copy on the local
// player's hexes, the simulated one elsewhere), the directions of its direction byte.
void captureLinks(const World& world, const Hex& hex, int32_t column, int32_t row, MapFrame& frame)
{
    const bool own = uint32_t(hex.owner) == world.state.localRegion;
    const uint8_t states = own ? hex.mapByte10 : hex.featureSlots;
    for (int slot = 0; slot < 2; ++slot) {
        const uint8_t state = uint8_t(slot == 0 ? states & 0xF : states >> 4);
        if (!(state & 0x3))
            continue;
        const uint8_t dir = hex.featureDetail[slot];
        const int a = (state & 0x1) ? (dir & 7) : 6, b = (state & 0x2) ? ((dir >> 3) & 7) : 6;
        if (a >= 6 && b >= 6)
            continue;
        uint32_t colour = 0x4FFFFFFFu;
        if (!(state & 0xC) && hex.featurePresent != 0)
            colour = 0xFFFFFFFFu;
        if (state & 0x8)
            colour &= 0xFFFF8F8Fu;
        const int variant = (dir >> 6) & 1;
        if (((hex.featureDetail[0] ^ hex.featureDetail[1]) & 0xC0) == 0) {
            if (b != a)
                add(frame, column, row, linkSingleCell(variant, std::min(b, 6)), colour);
            add(frame, column, row, linkSingleCell(variant, std::min(a, 6)), colour);
        } else if (a < 6 && b < 6 && a != b) {
            add(frame, column, row, linkPairCell(variant, linkPairNumber(a, b)), colour);
        } else {
            add(frame, column, row, linkSingleCell(variant, std::min(a < 6 ? a : b, 6)), colour);
        }
    }
}

// The quad of a square at a hex's quad corner, moved past the seam where the view spans it.
// The fill and the highlight cells lie inside the hex: their quads are trimmed to it (the
// same pixels, less fill).
void square(Display& d, const MapFrame& frame, Texture* sheet, int32_t column, int32_t row, const plat::Rect& cell,
            uint32_t colour, float dx = 0.0f, float dy = 0.0f)
{
    static const TrimmedCell fill = trimCell(kFillCell, 2.7f, 3.7f), ring = trimCell(kHighlightCell, 2.7f, 3.7f);
    const TrimmedCell* trimmed = cell == kFillCell ? &fill : cell == kHighlightCell ? &ring : nullptr;
    const float ix = trimmed != nullptr ? trimmed->insetX : 0.0f, iy = trimmed != nullptr ? trimmed->insetY : 0.0f;
    const int32_t c = wrappedColumn(column, frame.mapColumns);
    float x = hexQuadLeft(c) + dx + ix;
    if (c < frame.firstColumn)
        x += frame.worldWidth;
    const float y = hexQuadTop(c, row) + dy + iy, sx = kHexQuadSize - 2.0f * ix, sy = kHexQuadSize - 2.0f * iy;
    const float H = frame.worldHeight;
    addSpriteQuad(d, sheet, x, H - y - sy, x + sx, H - y, x, H - y, x + sx, H - y - sy, false, true, colour,
                  trimmed != nullptr ? &trimmed->cell : &cell);
}

// The band's outline: four bars of a thickness round a rectangle in map units.
void outline(Display& d, float H, float x0, float y0, float x1, float y1, float t, uint32_t colour)
{
    const float bars[4][4] = {{x0, y0, x1, y0 + t}, {x0, y1 - t, x1, y1}, {x0, y0, x0 + t, y1}, {x1 - t, y0, x1, y1}};
    for (const auto& b : bars)
        addSpriteQuad(d, nullptr, b[0], H - b[3], b[2], H - b[1], b[0], H - b[1], b[2], H - b[3], false, false, colour,
                      nullptr);
}

PlacementTest gPlacementTest = nullptr;

} // namespace

void setPlacementTest(PlacementTest test) { gPlacementTest = test; }
PlacementTest placementTest() { return gPlacementTest; }

plat::Rect linkSingleCell(int variant, int direction)
{
    const int32_t top = variant != 0 ? 896 : 768, left = 64 * std::clamp(direction, 0, 6);
    return plat::Rect{left, top, left + 64, top + 64};
}

plat::Rect linkPairCell(int variant, int pair)
{
    const int32_t top = (variant != 0 ? 896 : 768) + 64, left = 64 * std::clamp(pair, 0, 14);
    return plat::Rect{left, top, left + 64, top + 64};
}

int linkPairNumber(int a, int b)
{
    static const int8_t kPairs[6][6] = {{-1, 0, 1, 4, 3, 2},  {0, -1, 5, 8, 7, 6},    {1, 5, -1, 11, 10, 9},
                                        {4, 8, 11, -1, 14, 13}, {3, 7, 10, 14, -1, 12}, {2, 6, 9, 13, 12, -1}};
    return a >= 0 && a < 6 && b >= 0 && b < 6 ? kPairs[a][b] : -1;
}

void captureHexSymbols(const World& world, const Hex& hex, int32_t column, int32_t row, const SymbolContext& context,
                       const GameOptions& o, MapFrame& frame)
{
    const bool editor = context.editor;
    const uint32_t f1 = o.flags1;
    if (f1 & optFlags1::ovshowownership) {
        if (hex.owner != 0)
            tint(frame, column, row, o.playercolor[hex.owner]);
    }
    if ((f1 & optFlags1::ovshowloyalty) && hex.secondRegion != 0) {
        const float f = std::min(float(hex.mapByte2) / 240.0f, 1.0f);
        add(frame, column, row, kFillCell, o.playercolor[hex.secondRegion] & withAlpha(0xFFFFFFFFu, 28u + uint32_t(int(100.0f * f))));
    }
    // Resources: while a type is placed, the level of its resource (the 2-bit field of the
    // placement column in the resource word); else, with the option, the level of the
    // resource chosen for the overlay, or without one the hex's value word.
    int32_t k = context.placementColumn;
    if (k == 0 && (f1 & optFlags1::ovshowresources))
        k = context.resourceOverlay;
    if (k > 0 || (f1 & optFlags1::ovshowresources)) {
        float f = 0.0f;
        if (k > 0) {
            const uint32_t levels = uint32_t(hex.mapBytes14[0] | hex.mapBytes14[1] << 8);
            f = k <= 8 ? 0.33f * float((levels >> (2 * k - 2)) & 3) : 0.0f;
        } else {
            f = 0.025f * std::sqrt(std::sqrt(float(decodeHexPopulation(hex.value))));
        }
        const uint32_t alpha = uint32_t(std::min(int(255.0f * f), 255));
        add(frame, column, row, kFillCell, o.optioncolors[13] & withAlpha(0xFFFFFFFFu, alpha));
    }
    // The units of the type being placed are highlighted where they stand, one square each;
    // in the map editor only in the cursor hex's area (and of its owner) unless the scope
    // reaches further.
    const bool reached = !editor || context.highlightScope > 1 || context.cursorArea < 0 ||
                         (hexMapLayer(world, hex) == context.cursorArea &&
                          (context.highlightScope > 0 || hex.owner == context.cursorOwner));
    if (context.placingType != 0 && reached)
        for (const CUnitList* u = world.unitFromHandle(hex.units); u != nullptr; u = u->nextInHex)
            if (!(u->stateFlags & kUnitRemoved) && u->unitType != 0 && u->unitType == context.placingType)
                add(frame, column, row, kHighlightCell, 0x94CC00CCu);
    if ((f1 & optFlags1::ovshowsupply) && hex.supplyLevel > 1)
        add(frame, column, row, kFillCell, withAlpha(o.playercolor[hex.owner], hex.supplyLevel));
    if (f1 & optFlags1::ovshowupgrades)
        captureLinks(world, hex, column, row, frame);
    if ((f1 & optFlags1::ovshowhighground) && (hex.terrain & 0x10))
        tint(frame, column, row, o.optioncolors[14]);
    if (f1 & optFlags1::ovshowgrounddef)
        if (const float d = groundDefence(world, hex); d > 1.0f)
            add(frame, column, row, kFillCell, withAlpha(o.optioncolors[15], uint32_t(std::min(int(d), 220))));
    if ((f1 & optFlags1::ovshowclosecombat) && (hex.flags & kHexCloseCombat))
        tint(frame, column, row, o.optioncolors[16]);
    if (f1 & optFlags1::ovshowwater) {
        const size_t t = hex.terrainType();
        const uint32_t flags = t < world.terrainTypes.size() ? world.terrainTypes[t].terrainFlags : 0;
        if ((hex.unitBits & kHexCoastalWater) || ((flags & kTerrainSeaFlag) && !(flags & kTerrainWaterFlag)))
            add(frame, column, row, kFillCell, kWaterTint);
    }
    // Under fog of war, hexes the local player sees little of or not at all are darkened.
    if ((f1 & optFlags1::ovshowlos) && hexSightMapped(world)) {
        const int32_t v = sightLevel(world, hex, column, row);
        if (v == 0)
            add(frame, column, row, kFillCell, o.optioncolors[17]);
        else if (v < 110)
            add(frame, column, row, kFillCell, withAlpha(o.optioncolors[17], uint32_t(120 - v)));
    }
    // The map editor marks an urban hex that still lacks a name or people (the editor names
    // hexes on this thread).
    if (editor && (hex.flags & kHexEditorCheck)) {
        const char* name = (hex.flags & kHexHasText) ? recordText(hex.text) : nullptr;
        if (name == nullptr || name[0] == '\0' || hex.value == 0)
            add(frame, column, row, kHighlightCell, kEditorWarning);
    }
}

int32_t squareAlpha(uint32_t colour, float z, const GameOptions& o)
{
    const float* zv = o.zoomvalues;
    if (z > zv[10])
        return 0;
    int32_t a = int32_t(colour >> 24);
    if (z > zv[11]) {
        a = int32_t(float(a) * (1.0f - (z - zv[11]) / (zv[10] - zv[11])));
        if (a < 4)
            return 0;
    }
    return a;
}

void drawHexSquares(Display& d, const MapFrame& frame, Texture* sheet, float z, const GameOptions& o)
{
    if (sheet == nullptr || frame.squares.empty())
        return;
    Texture::restore(sheet);
    if (sheet->texture == 0)
        return;
    const MapFrame::HexWindow& w = frame.groundWindow;
    for (const MapFrame::Square& s : frame.squares)
        if (s.column < w.firstColumn || s.column >= w.lastColumn || s.row < w.firstRow || s.row >= w.lastRow)
            continue;
        else if (const int32_t a = squareAlpha(s.colour, z, o); a > 0)
            square(d, frame, sheet, s.column, s.row, s.cell, withAlpha(s.colour, uint32_t(a)));
}

void drawHexSymbols(Display& d, const MapFrame& frame, const MapView& view, Texture* sheet, float z,
                    const GameOptions& o, bool withSquares)
{
    if (withSquares)
        drawHexSquares(d, frame, sheet, z, o);
    const bool marks = !frame.unitMarks.empty() || !frame.hotspots.empty() || frame.hasCursor;
    if (sheet != nullptr && marks) {
        Texture::restore(sheet);
        if (sheet->texture != 0) {
            for (const MapFrame::UnitMark& m : frame.unitMarks)
                if (const int32_t a = squareAlpha(m.colour, z, o); a > 0)
                    square(d, frame, sheet, m.column, m.row, kUnitMarkCell, withAlpha(m.colour, uint32_t(a)), m.offsetX,
                           m.offsetY);
            for (const MapFrame::Hotspot& h : frame.hotspots)
                if (const int32_t a = squareAlpha(kHotspotMark, z, o); a > 0)
                    square(d, frame, sheet, h.column, h.row, kHotspotCell, withAlpha(kHotspotMark, uint32_t(a)));
            if (frame.hasCursor)
                if (const int32_t a = squareAlpha(kCursorMark, z, o); a > 0)
                    square(d, frame, sheet, frame.cursorColumn, frame.cursorRow, kHighlightCell,
                           withAlpha(kCursorMark, uint32_t(a)));
        }
    }
    // The band of a band selection: a dark shadow, then the green outline, 2 z thick.
    if (float x0, y0, x1, y1; bandRectangle(view, x0, y0, x1, y1)) {
        const float t = 2.0f * z, H = frame.worldHeight;
        outline(d, H, x0 + z, y0 + z, x1 + z, y1 + z, t, 0xAF000000u);
        outline(d, H, x0, y0, x1, y1, t, 0xAF00FF00u);
    }
}

bool bandRectangle(const MapView& view, float& x0, float& y0, float& x1, float& y1)
{
    // The map box keeps the band as its press point and its extent from there.
    const float w = view.bandX, h = view.bandY;
    if (!view.banding || w == 0.0f || h == 0.0f)
        return false;
    x0 = w < 0.0f ? view.pressX + w : view.pressX;
    y0 = h < 0.0f ? view.pressY + h : view.pressY;
    x1 = x0 + std::fabs(w);
    y1 = y0 + std::fabs(h);
    return true;
}

void drawBuildPreview(Display& d, const MapFrame& frame, Texture* sheet, Texture* terrainSheet, bool shift, float z,
                      const GameOptions& o)
{
    if (frame.editor && terrainSheet != nullptr) {
        Texture::restore(terrainSheet);
        if (shift && frame.hasCursor)
            drawTerrainHex(d, frame, terrainSheet, frame.cursorColumn, frame.cursorRow, frame.cursorTerrain);
    }
    int32_t column = 0, row = 0;
    uint32_t colour = 0;
    if (frame.hasPlacementMark) {
        column = frame.placementColumn;
        row = frame.placementRow;
        colour = frame.placementAllowed ? kPlacementAllowed : kPlacementRefused;
    } else if (frame.hasActionMark) {
        column = frame.actionColumn;
        row = frame.actionRow;
        colour = kActionMark;
    }
    if (colour == 0 || sheet == nullptr)
        return;
    Texture::restore(sheet);
    if (sheet->texture != 0)
        if (const int32_t a = squareAlpha(colour, z, o); a > 0)
            square(d, frame, sheet, column, row, kHighlightCell, withAlpha(colour, uint32_t(a)));
}
