// The map's ground kept between frames.
#include "mapview/ground_cache.h"

#include <cmath>
#include <cstring>

#include "display/display.h"
#include "display/drawing.h"
#include "display/matrix_stack.h"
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
// cells, the squares, the options they read and the sheets' device pictures. fixed takes all
// but the camera's place and the frame's hexes; key takes fixed and those.
void groundKey(std::vector<uint8_t>& fixed, std::vector<uint8_t>& key, const plat::Viewport& viewport,
               const MapView& v, const MapFrame& f, const GameOptions& o, uint32_t groundColour,
               const Texture* terrainSheet, const Texture* symbolSheet, bool withSquares)
{
    fixed.clear();
    put(fixed, viewport.x), put(fixed, viewport.y), put(fixed, viewport.width), put(fixed, viewport.height);
    put(fixed, v.eyeHeight), put(fixed, v.tiltRadians), put(fixed, v.zoom);
    put(fixed, v.viewMatrix), put(fixed, v.projectionMatrix);
    put(fixed, f.mapColumns), put(fixed, f.mapRows), put(fixed, f.worldWidth), put(fixed, f.worldHeight);
    put(fixed, f.editor);
    put(fixed, f.terrainCells);
    put(fixed, o.flags1), put(fixed, o.zoomvalues), put(fixed, o.optioncolors[18]), put(fixed, o.playercolor);
    put(fixed, groundColour);
    put(fixed, terrainSheet != nullptr ? terrainSheet->texture : 0u);
    put(fixed, symbolSheet != nullptr ? symbolSheet->texture : 0u);
    put(fixed, withSquares);
    key = fixed;
    put(key, v.centreX), put(key, v.centreHeight);
    put(key, f.firstColumn), put(key, f.firstRow), put(key, f.lastColumn), put(key, f.lastRow);
    putAll(key, f.terrain);
    putAll(key, f.owners);
    putAll(key, f.unseen);
    if (withSquares)
        putAll(key, f.squares);
}

bool sameSquare(const MapFrame::Square& a, const MapFrame::Square& b)
{
    return a.column == b.column && a.row == b.row && a.cell == b.cell && a.colour == b.colour;
}

// The screen point (x, y from the back buffer's top left) of a map point on the ground, seen
// from a camera over centreX, centreY.
void groundPoint(const MapView& v, const plat::Viewport& viewport, float centreX, float centreY, float x, float y,
                 float& sx, float& sy)
{
    const Matrix world = Matrix::rotationYawPitchRoll(0.0f, v.tiltRadians, 0.0f) *
                         Matrix::translation(-centreX, -centreY, v.eyeHeight);
    const Matrix all = world * v.viewMatrix * v.projectionMatrix;
    const float in[3] = {x, y, 0.0f};
    float out[3];
    all.transformPoint(in, out);
    sx = float(viewport.x) + (out[0] + 1.0f) * 0.5f * float(viewport.width);
    sy = float(viewport.y) + (1.0f - out[1]) * 0.5f * float(viewport.height);
}

// The hexes whose quads can reach a strip of the screen, for a view (with no tilt) whose
// camera point, seen at screenX, screenY, is centreX, centreY, scale pixels a map unit.
MapFrame::HexWindow stripHexes(const plat::Rect& strip, float screenX, float screenY, float centreX, float centreY,
                               float scaleX, float scaleY, float worldHeight)
{
    const float left = centreX + (float(strip.left) - screenX) / scaleX;
    const float right = centreX + (float(strip.right) - screenX) / scaleX;
    // Map rows run down, the scene's y up.
    const float top = worldHeight - (centreY - (float(strip.top) - screenY) / scaleY);
    const float bottom = worldHeight - (centreY - (float(strip.bottom) - screenY) / scaleY);
    // A quad reaches at most 32 units right of and below its corner, which stands 3 left of
    // its column's 18 and up to 15 above its row's 22: two hexes more each way cover it.
    MapFrame::HexWindow w;
    w.firstColumn = int32_t(std::floor(left / 18.0f)) - 3;
    w.lastColumn = int32_t(std::ceil(right / 18.0f)) + 3;
    w.firstRow = int32_t(std::floor(top / 22.0f)) - 3;
    w.lastRow = int32_t(std::ceil(bottom / 22.0f)) + 3;
    return w;
}

void placeGround(Display& d, const MapView& v, float centreX, float centreY)
{
    flushAllBatches(d);
    d.mapWorldMatrix = Matrix::rotationYawPitchRoll(0.0f, v.tiltRadians, 0.0f) *
                       Matrix::translation(-centreX, -centreY, v.eyeHeight);
    d.device->setTransform(plat::kTransformWorld, d.mapWorldMatrix.data());
    d.matrixStack.loadMatrix(d.mapWorldMatrix);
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
    frame_ = nullptr;
    if (d.device == nullptr || frame.imagery) {
        // The imagery's detail tiles arrive while the view stands still: drawn every frame.
        clear();
        return false;
    }
    const plat::Viewport viewport = d.device->viewport();
    previous_.swap(key_);
    previousFixed_.swap(fixed_);
    groundKey(fixed_, key_, viewport, view, frame, o, groundColour, terrainSheet, symbolSheet, withSquares);
    x_ = viewport.x, y_ = viewport.y, width_ = viewport.width, height_ = viewport.height;
    moved_ = view.centreX != centreX_ || view.centreHeight != centreY_;
    frame_ = &frame, centreX_ = view.centreX, centreY_ = view.centreHeight, tilt_ = view.tiltRadians;
    withSquares_ = withSquares;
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
    if (!ensureTexture(d))
        return;
    flushAllBatches(d);
    copied_ = d.device->copyBackBuffer(texture_->texture, x_, y_, width_, height_);
    // A still view's copy is where a scroll starts from.
    imageKept_ = copied_ && frame_ != nullptr && tilt_ == 0.0f && !frame_->imagery;
    if (imageKept_)
        keepImageHexes(*frame_, centreX_, centreY_);
}

bool GroundCache::ensureTexture(Display& d)
{
    if (texture_ == nullptr)
        texture_ = new Texture(d, width_, height_, plat::kFormatA8R8G8B8, false);
    else if (texture_->levelDesc.width != width_ || texture_->levelDesc.height != height_ || texture_->texture == 0)
        texture_->create(width_, height_);
    return texture_->texture != 0;
}

void GroundCache::keepImageHexes(const MapFrame& frame, float centreX, float centreY)
{
    imageFixed_ = fixed_;
    imageX_ = centreX, imageY_ = centreY;
    imageFirstColumn_ = frame.firstColumn, imageFirstRow_ = frame.firstRow;
    imageLastColumn_ = frame.lastColumn, imageLastRow_ = frame.lastRow;
    imageTerrain_ = frame.terrain;
    imageOwners_ = frame.owners;
    imageUnseen_ = frame.unseen;
    imageSquares_ = frame.squares;
}

bool GroundCache::sameHexes(const MapFrame& frame, bool withSquares) const
{
    // The hexes both frames hold (and the margin of owners round them) must be alike.
    const int32_t c0 = std::max(frame.firstColumn, imageFirstColumn_), c1 = std::min(frame.lastColumn, imageLastColumn_);
    const int32_t r0 = std::max(frame.firstRow, imageFirstRow_), r1 = std::min(frame.lastRow, imageLastRow_);
    if (c0 >= c1 || r0 >= r1)
        return false;
    const int32_t imageColumns = imageLastColumn_ - imageFirstColumn_;
    auto imageCell = [&](int32_t column, int32_t row) {
        return size_t(row - imageFirstRow_) * size_t(imageColumns) + size_t(column - imageFirstColumn_);
    };
    for (int32_t row = r0; row < r1; ++row)
        for (int32_t column = c0; column < c1; ++column) {
            const size_t here = frame.cellIndex(column, row), there = imageCell(column, row);
            if (frame.terrain[here] != imageTerrain_[there])
                return false;
            const uint8_t unseenHere = frame.unseen.empty() ? 0 : frame.unseen[here];
            const uint8_t unseenThere = imageUnseen_.empty() ? 0 : imageUnseen_[there];
            if (unseenHere != unseenThere)
                return false;
        }
    for (int32_t row = r0 - 1; row <= r1; ++row)
        for (int32_t column = c0 - 1; column <= c1; ++column) {
            const uint16_t there = imageOwners_[size_t(row - imageFirstRow_ + 1) * size_t(imageColumns + 2) +
                                                size_t(column - imageFirstColumn_ + 1)];
            if (frame.ownerAt(column, row) != there)
                return false;
        }
    if (!withSquares)
        return true;
    auto inside = [&](const MapFrame::Square& q) { return q.column >= c0 && q.column < c1 && q.row >= r0 && q.row < r1; };
    size_t i = 0, j = 0;
    for (;;) {
        while (i < frame.squares.size() && !inside(frame.squares[i]))
            ++i;
        while (j < imageSquares_.size() && !inside(imageSquares_[j]))
            ++j;
        if (i == frame.squares.size() || j == imageSquares_.size())
            return i == frame.squares.size() && j == imageSquares_.size();
        if (!sameSquare(frame.squares[i], imageSquares_[j]))
            return false;
        ++i, ++j;
    }
}

bool GroundCache::scrolled(Display& d, const MapView& view, const MapFrame& frame,
                           const std::function<void(const MapFrame::HexWindow&)>& drawGround)
{
    // Only the camera's place changed, or a change comes with the move: else the caller's
    // draw and kept(), as for any other change.
    if (d.device == nullptr || key_.empty() || key_ == previous_ || !moved_ || width_ <= 0 || height_ <= 0)
        return false;
    if (fixed_ != previousFixed_ || frame.imagery || view.tiltRadians != 0.0f || !ensureTexture(d)) {
        imageKept_ = false;
        return false;
    }
    const plat::Viewport viewport = d.device->viewport();
    int32_t px = 0, py = 0;
    float screenX = 0.0f, screenY = 0.0f, scaleX = 1.0f, scaleY = 1.0f;
    bool shifted = imageKept_ && imageFixed_ == fixed_ && sameHexes(frame, withSquares_);
    if (shifted) {
        // The whole pixels the ground moved since the kept copy was drawn: a map point seen from
        // the copy's camera and from this frame's.
        float x0, y0, x1, y1, ux, uy;
        groundPoint(view, viewport, imageX_, imageY_, imageX_, imageY_, x0, y0);
        groundPoint(view, viewport, view.centreX, view.centreHeight, imageX_, imageY_, x1, y1);
        groundPoint(view, viewport, view.centreX, view.centreHeight, imageX_ + 1.0f, imageY_ + 1.0f, ux, uy);
        scaleX = ux - x1, scaleY = y1 - uy;
        screenX = x0, screenY = y0;
        if (!(scaleX > 0.0f) || !(scaleY > 0.0f) || !std::isfinite(x1 - x0) || !std::isfinite(y1 - y0))
            shifted = false;
        else {
            px = int32_t(std::lround(x1 - x0));
            py = int32_t(std::lround(y1 - y0));
            shifted = std::abs(px) < width_ && std::abs(py) < height_;
            if (shifted) {
                // The camera the moved copy stands for: within half a pixel of this frame's.
                imageX_ -= float(px) / scaleX;
                imageY_ += float(py) / scaleY;
            }
        }
    }
    if (!shifted) {
        drawGround(MapFrame::HexWindow{});
        imageX_ = view.centreX, imageY_ = view.centreHeight;
    } else {
        flushAllBatches(d);
        d.device->setRenderState(plat::kRsAlphaBlendEnable, 0);
        d.device->setRenderState(plat::kRsAlphaTestEnable, 0);
        const float x0 = float(x_ + px), y0 = float(y_ + py), x1 = float(x_ + width_ + px), y1 = float(y_ + height_ + py);
        addScreenQuad(d, texture_, x0, y0, x1, y1, x0, y1, x1, y0, 0.0f, false, true, 0xFFFFFFFFu, nullptr, 0);
        flushAllBatches(d);
        d.blocks[kBlockBase].apply(*d.device);
        // The strips the moved copy leaves uncovered (the map's clear gave them the ground
        // colour), drawn from the copy's camera.
        const int32_t left = x_ + std::max(px, 0), right = x_ + width_ + std::min(px, 0);
        plat::Rect strips[2];
        int count = 0;
        if (px > 0)
            strips[count++] = plat::Rect{x_, y_, left, y_ + height_};
        else if (px < 0)
            strips[count++] = plat::Rect{right, y_, x_ + width_, y_ + height_};
        if (py > 0)
            strips[count++] = plat::Rect{left, y_, right, y_ + py};
        else if (py < 0)
            strips[count++] = plat::Rect{left, y_ + height_ + py, right, y_ + height_};
        if (count > 0) {
            placeGround(d, view, imageX_, imageY_);
            for (int i = 0; i < count; ++i) {
                d.device->setScissor(&strips[i]);
                drawGround(stripHexes(strips[i], screenX, screenY, imageX_, imageY_, scaleX, scaleY, frame.worldHeight));
                flushAllBatches(d);
            }
            d.device->setScissor(nullptr);
            placeGround(d, view, view.centreX, view.centreHeight);
        }
    }
    flushAllBatches(d);
    imageKept_ = d.device->copyBackBuffer(texture_->texture, x_, y_, width_, height_);
    if (imageKept_)
        keepImageHexes(frame, imageX_, imageY_);
    return true;
}

void GroundCache::clear()
{
    imageKept_ = false;
    fixed_.clear();
    previousFixed_.clear();
    key_.clear();
    previous_.clear();
    copied_ = false;
}
