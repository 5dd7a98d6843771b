// The unit layer's status bars.
#include "mapview/unit_layer.h"

#include <algorithm>

#include "display/drawing.h"
#include "display/interface_pictures.h"
#include "display/textures.h"
#include "world/game_options.h"

namespace {

// Sizes in map units: the bars stand 3 apart, 2.6 wide and 18 high; the backdrop leaves a
// margin of 2 round them.
constexpr float kBarPitch = 3.0f, kBarHalfWidth = 1.3f, kBarHalfHeight = 9.0f, kMargin = 2.0f;
// The flag sheets: 40 flags of 64 x 48 pixels a sheet, 8 to a row.
constexpr int kFlagsPerSheet = 40, kFlagColumns = 8, kFlagWidth = 64, kFlagHeight = 48;

// A quad from map-space corners (left, top) to (right, bottom), y down.
void mapQuad(Display& d, const MapFrame& frame, Texture* texture, float left, float top, float right, float bottom,
             uint32_t colour, const plat::Rect* cell)
{
    const float H = frame.worldHeight;
    addSpriteQuad(d, texture, left, H - bottom, right, H - top, left, H - top, right, H - bottom, false, true, colour,
                  cell);
}

} // namespace

uint32_t hudBarColour(float value)
{
    const int r = int(std::min(510.0f * (1.0f - value), 255.0f));
    const int g = int(std::min(510.0f * value, 255.0f));
    return 0xFF000000u | uint32_t(std::max(r, 0)) << 16 | uint32_t(std::max(g, 0)) << 8;
}

void hudPoint(const MapFrame& frame, const MapFrame::UnitHud& hud, bool centred, float& x, float& y)
{
    const int32_t c = wrappedColumn(hud.column, frame.mapColumns);
    x = 18.0f * float(c) + 24.0f;
    if (c < frame.firstColumn)
        x += frame.worldWidth;
    if (centred)
        x -= 1.5f * float(hud.bars - 1);
    y = 22.0f * float(hud.row + 1) - ((c & 1) != 0 ? 0.0f : 11.0f);
    x += hud.offsetX;
    y += hud.offsetY;
}

void drawUnitHuds(Display& d, const MapFrame& frame, float zoom, const GameOptions& o)
{
    if (!(o.flags1 & optFlags1::ovshowunits) || !(o.flags0 & optFlags0::bunithudon))
        return;
    // Kept a readable size close in: grown with the zoom below 0.9 only when asked.
    const float f = (o.flags0 & optFlags0::bunitnozoom) && zoom < 0.9f ? std::max(zoom, 0.5f) + 0.1f : 1.0f;
    const bool centred = (o.flags0 & optFlags0::bunithudcenter) != 0;
    const bool flags = (o.flags0 & optFlags0::bunithudflag) != 0;
    for (const MapFrame::UnitHud& hud : frame.huds) {
        float x, y;
        hudPoint(frame, hud, centred, x, y);
        const float left = x - (kBarHalfWidth + kMargin) * f;
        const float right = x + (kBarPitch * float(hud.bars - 1) + kBarHalfWidth + kMargin) * f;
        const float top = y - (kBarHalfHeight + kMargin) * f, bottom = y + (kBarHalfHeight + kMargin) * f;
        // The backdrop: the owner's flag (none counts as region 0), or the relation colour.
        Texture* sheet = nullptr;
        plat::Rect flagCell;
        if (flags && hud.owner != MapFrame::kMixedOwners) {
            const int n = std::max<int>(hud.flag, 0);
            if (n / kFlagsPerSheet < kFlagSheets)
                sheet = gPictures.flags[n / kFlagsPerSheet];
            const int k = n % kFlagsPerSheet;
            const int32_t fx = kFlagWidth * (k % kFlagColumns), fy = kFlagHeight * (k / kFlagColumns);
            flagCell = plat::Rect{fx, fy, fx + kFlagWidth, fy + kFlagHeight};
            if (sheet != nullptr)
                Texture::restore(sheet);
            if (sheet != nullptr && sheet->texture == 0)
                sheet = nullptr;
        }
        if (sheet != nullptr)
            mapQuad(d, frame, sheet, left, top, right, bottom, 0xFFFFFFFFu, &flagCell);
        else
            mapQuad(d, frame, nullptr, left, top, right, bottom, kRelationColours[hud.relation & 3], nullptr);
        // The bars: a dark well, filled from the bottom by the value.
        for (int i = 0; i < hud.bars; ++i) {
            const float bx = x + kBarPitch * float(i) * f, half = kBarHalfWidth * f;
            const float wellTop = y - kBarHalfHeight * f, wellBottom = y + kBarHalfHeight * f;
            mapQuad(d, frame, nullptr, bx - half, wellTop, bx + half, wellBottom, 0xC0000000u, nullptr);
            const float v = std::clamp(hud.value[i], 0.0f, 1.0f);
            const float fillTop = wellBottom - (wellBottom - wellTop) * std::max(v, 0.15f);
            mapQuad(d, frame, nullptr, bx - half, fillTop, bx + half, wellBottom, hudBarColour(v), nullptr);
        }
    }
}
