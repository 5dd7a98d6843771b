// The map's ground kept between frames.
#include "mapview/ground_cache.h"

#include <cstring>

#include "display/display.h"
#include "display/drawing.h"
#include "display/textures.h"
#include "mapview/map_frame.h"
#include "mapview/map_view.h"
#include "world/game_options.h"

namespace {

template <typename T>
void put(std::vector<uint8_t>& key, const T& value)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    key.insert(key.end(), bytes, bytes + sizeof value);
}

template <typename T>
void putAll(std::vector<uint8_t>& key, const std::vector<T>& values)
{
    put(key, values.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(values.data());
    key.insert(key.end(), bytes, bytes + values.size() * sizeof(T));
}

// Everything the terrain, grid and border layers (and with them the overlay squares) draw
// from: the camera and the viewport, the frame's hexes, owners and unseen hexes, the terrain
// cells, the squares, the options they read and the sheets' device pictures.
void groundKey(std::vector<uint8_t>& key, const plat::Viewport& viewport, const MapView& v, const MapFrame& f,
               const GameOptions& o, uint32_t groundColour, const Texture* terrainSheet, const Texture* symbolSheet,
               bool withSquares)
{
    key.clear();
    put(key, viewport.x), put(key, viewport.y), put(key, viewport.width), put(key, viewport.height);
    put(key, v.centreX), put(key, v.centreHeight), put(key, v.eyeHeight), put(key, v.tiltRadians), put(key, v.zoom);
    put(key, v.viewMatrix), put(key, v.projectionMatrix);
    put(key, f.firstColumn), put(key, f.firstRow), put(key, f.lastColumn), put(key, f.lastRow);
    put(key, f.mapColumns), put(key, f.mapRows), put(key, f.worldWidth), put(key, f.worldHeight);
    put(key, f.editor);
    put(key, f.terrainCells);
    putAll(key, f.terrain);
    putAll(key, f.owners);
    putAll(key, f.unseen);
    put(key, o.flags1), put(key, o.zoomvalues), put(key, o.optioncolors[18]), put(key, o.playercolor);
    put(key, groundColour);
    put(key, terrainSheet != nullptr ? terrainSheet->texture : 0u);
    put(key, symbolSheet != nullptr ? symbolSheet->texture : 0u);
    put(key, withSquares);
    if (withSquares)
        putAll(key, f.squares);
}

} // namespace

bool GroundCache::restore(Display& d, const MapView& view, const MapFrame& frame, const GameOptions& o,
                          uint32_t groundColour, const Texture* terrainSheet, const Texture* symbolSheet,
                          bool withSquares)
{
    if (d.device != device_) {
        // A new device: the texture went with the old one.
        texture_ = nullptr;
        device_ = d.device;
        clear();
    }
    if (d.device == nullptr || frame.imagery) {
        // The imagery's detail tiles arrive while the view stands still: drawn every frame.
        clear();
        return false;
    }
    const plat::Viewport viewport = d.device->viewport();
    previous_.swap(key_);
    groundKey(key_, viewport, view, frame, o, groundColour, terrainSheet, symbolSheet, withSquares);
    x_ = viewport.x, y_ = viewport.y, width_ = viewport.width, height_ = viewport.height;
    if (key_ != previous_)
        copied_ = false;
    if (!copied_ || texture_ == nullptr || texture_->texture == 0)
        return false;
    // The copy's rows run from the bottom up: the quad turns it over. No blending, no alpha
    // test, point sampling: the pixels come back as they were.
    flushAllBatches(d);
    d.device->setRenderState(plat::kRsAlphaBlendEnable, 0);
    d.device->setRenderState(plat::kRsAlphaTestEnable, 0);
    const float x0 = float(x_), y0 = float(y_), x1 = float(x_ + width_), y1 = float(y_ + height_);
    addScreenQuad(d, texture_, x0, y0, x1, y1, x0, y1, x1, y0, 0.0f, false, true, 0xFFFFFFFFu, nullptr, 0);
    flushAllBatches(d);
    d.blocks[kBlockBase].apply(*d.device);
    return true;
}

void GroundCache::kept(Display& d)
{
    if (copied_ || d.device == nullptr || key_.empty() || key_ != previous_ || width_ <= 0 || height_ <= 0)
        return;
    // The same ground twice running: worth keeping.
    if (texture_ == nullptr)
        texture_ = new Texture(d, width_, height_, plat::kFormatA8R8G8B8, false);
    else if (texture_->levelDesc.width != width_ || texture_->levelDesc.height != height_ || texture_->texture == 0)
        texture_->create(width_, height_);
    if (texture_->texture == 0)
        return;
    flushAllBatches(d);
    copied_ = d.device->copyBackBuffer(texture_->texture, x_, y_, width_, height_);
}

void GroundCache::clear()
{
    key_.clear();
    previous_.clear();
    copied_ = false;
}
