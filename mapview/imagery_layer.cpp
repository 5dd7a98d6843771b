// The imagery layer: overview tiles and detail tiles.
#include "mapview/imagery_layer.h"

#include <algorithm>
#include <cmath>

#include "display/display.h"
#include "display/drawing.h"
#include "display/imagery_tiles.h"
#include "display/map_imagery.h"
#include "display/textures.h"
#include "mapview/map_view.h"
#include "world/settings.h"

namespace {

// Detail tiles: one spans 102 picture pixels, reckoned in tenths (1020); the 2-pixel rim of
// the 1024-pixel texture is left out. Past the last column the tiles start again 500 tenths
// further west (73 x 1020 - 74000 + 40).
constexpr int32_t kDetailTenths = 1020, kDetailSeamShift = 500;
constexpr float kDetailQuadPixels = 102.2f;

int32_t floorStep(float value, float step) { return int32_t(std::floor(value / step)); }
int32_t wrapped(int32_t c, int32_t count) { return count <= 0 ? c : ((c % count) + count) % count; }

// A quad of the picture's pixels (left, top, size in pixels) on the map, the scene's y turned over.
void pictureQuad(Display& d, const MapView& v, Texture* t, float left, float top, float width, float height,
                 const SourceRect& source)
{
    const float x0 = left * v.unitsPerPixelX, x1 = (left + width) * v.unitsPerPixelX;
    const float y0 = top * v.unitsPerPixelY, y1 = (top + height) * v.unitsPerPixelY;
    const float H = v.worldHeight;
    addSpriteQuad(d, t, x0, H - y1, x1, H - y0, x0, H - y0, x1, H - y1, false, true, 0xFFFFFFFFu, &source);
}

void drawOverview(Display& d, const MapView& v, MapImagery& m)
{
    if (m.overviewColumns <= 0 || m.overviewRows <= 0)
        return;
    const float px = 1.0f / v.unitsPerPixelX, py = 1.0f / v.unitsPerPixelY;
    const float step = float(kOverviewTileStep);
    const int32_t first = floorStep(v.visibleLeft * px, step);
    int32_t end = floorStep(v.visibleRight * px, step) + 1;
    if (end >= m.overviewColumns && v.wraps)
        ++end;
    if (!v.wraps)
        end = std::min(end, m.overviewColumns);
    const int32_t top = std::max(floorStep(v.visibleTop * py, step), 0);
    const int32_t bottom = std::min(floorStep(v.visibleBottom * py, step) + 1, m.overviewRows);
    // A column past the last is the picture again, its start moved back by what the last
    // tile overhangs.
    const float shift = float(m.overviewColumns * kOverviewTileStep - m.width);
    static const SourceRect source{2, 2, 256, 256};
    for (int32_t r = top; r < bottom; ++r)
        for (int32_t c = std::max(first, v.wraps ? first : 0); c < end; ++c) {
            Texture* t = m.overviewTiles[size_t(r) * size_t(m.overviewColumns) + size_t(wrapped(c, m.overviewColumns))];
            if (t == nullptr || t->texture == 0)
                continue;
            const float left = float(c * kOverviewTileStep + 2) - (c >= m.overviewColumns ? shift : 0.0f);
            pictureQuad(d, v, t, left, float(r * kOverviewTileStep + 2), 254.0f, 254.0f, source);
        }
}

// The wrapper every detail tile is drawn through: it takes the tile's device picture for
// its quad.
Texture* detailWrapper(Display& d, MapImagery& m)
{
    if (m.detailWrapper == nullptr)
        m.detailWrapper = new Texture(d, kImageryTileSize, kImageryTileSize, plat::kFormatA8R8G8B8, false);
    return m.detailWrapper;
}

void drawDetail(Display& d, const MapView& v, MapImagery& m, ImageryTileCache& tiles, uint32_t now)
{
    Texture* wrapper = detailWrapper(d, m);
    const plat::TextureId own = wrapper->texture;
    tiles.clearInView();
    const float px = 10.0f / v.unitsPerPixelX, py = 10.0f / v.unitsPerPixelY;
    const float tenths = float(kDetailTenths);
    const int32_t first = floorStep(v.visibleLeft * px, tenths);
    int32_t end = int32_t(std::ceil(v.visibleRight * px / tenths)) + 1;
    if (end >= kDetailTileColumns && v.wraps)
        ++end;
    const int32_t top = std::max(floorStep(v.visibleTop * py, tenths), 0);
    const int32_t bottom = std::min(int32_t(std::ceil(v.visibleBottom * py / tenths)) + 1, kImageryRows);
    static const SourceRect source{2, 2, 1024, 1024};
    for (int32_t r = top; r < bottom; ++r)
        for (int32_t c = first; c < end; ++c) {
            const int32_t cell = c < kDetailTileColumns ? wrapped(c, kDetailTileColumns) : c % kDetailTileColumns;
            const int32_t shift = c >= kDetailTileColumns ? kDetailSeamShift : 0;
            if (cell < 0 || cell >= kImageryColumns)
                continue;
            tiles.markWanted(cell, r);   // only a cell with no picture, not asked for and not failed
            tiles.markDrawn(cell, r, now);
            const plat::TextureId id = tiles.cell(cell, r).texture.load();
            if (id == 0)
                continue;
            wrapper->texture = id;
            const float left = float(c * kDetailTenths + 2 - shift) / 10.0f;
            pictureQuad(d, v, wrapper, left, float(r * kDetailTenths + 2) / 10.0f, kDetailQuadPixels,
                        kDetailQuadPixels, source);
        }
    // The batch drew with the tiles' pictures; the wrapper keeps its own.
    flushAllBatches(d);
    wrapper->texture = own;
}

} // namespace

bool detailImageryShown(const MapView& view, const RegistrySettings& settings)
{
    const float level = float(std::max<uint32_t>(settings.mapHdLevel, 1));
    return view.zoom < view.unitsPerPixelX / level + 0.1f;
}

bool drawImageryLayer(Display& d, const MapView& view, ImageryTileCache& tiles, uint32_t now,
                      const RegistrySettings& settings)
{
    MapImagery& m = mapImagery();
    if (m.overview.empty() || view.unitsPerPixelX <= 0.0f || view.unitsPerPixelY <= 0.0f || d.device == nullptr)
        return false;
    // A lost device took the tiles' pictures: they are filled again.
    if (m.overviewTiles.empty() || std::any_of(m.overviewTiles.begin(), m.overviewTiles.end(),
                                               [](const Texture* t) { return t == nullptr || t->texture == 0; }))
        sizeTerrainTileGrid(d);
    drawOverview(d, view, m);
    if (detailImageryShown(view, settings))
        drawDetail(d, view, m, tiles, now);
    return true;
}
