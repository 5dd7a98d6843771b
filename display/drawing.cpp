// 2-D drawing through the screen and sprite batches.
#include "display/drawing.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/app_window.h"
#include "world/settings.h"
#include "display/display.h"
#include "display/fonts.h"
#include "display/textures.h"
#include "platform/clock.h"
#include "platform/messages.h"

namespace {

// Gathers rectangles as triangles in two arrays, one for screen coordinates and one for the map
// plane, and sends them to the device through one shared vertex buffer. A quad waits in its array
// until a change of texture, mask or filter, a nearly full array or an explicit flush draws it, so
// state must be changed only after flushing. stageTexture and filterModeCache mirror what the
// device was last told and have to be kept in step with it. Clipping, clearing, scene ends and
// fades build on these batches and flush them first. createDrawingResources must run before quads
// are added; until then they are dropped with a success code. With the videofix setting on, each
// new quad restarts the buffer.
bool videofix() { return gRegistrySettings.has(settings_flag::UseVideofix); }

// Recording appends, so the blocks are emptied first or a second call would double them. mipFilter
// is read here, so a later change to it has no effect until the blocks are recorded again.
void recordBlocks(Display& d) {
    using namespace plat;
    for (StateBlock& b : d.blocks) b.clear();
    StateBlock& untextured = d.blocks[kBlockUntextured];
    untextured.stage(0, kTssColorOp, kOpSelectArg1);
    untextured.stage(0, kTssColorArg1, kArgDiffuse);
    untextured.stage(0, kTssColorArg2, kArgDiffuse);
    untextured.stage(0, kTssAlphaOp, kOpSelectArg1);
    untextured.stage(0, kTssAlphaArg1, kArgDiffuse);
    untextured.stage(0, kTssAlphaArg2, kArgDiffuse);
    StateBlock& textured = d.blocks[kBlockTextured];
    textured.stage(0, kTssColorOp, kOpModulate);
    textured.stage(0, kTssColorArg1, kArgTexture);
    textured.stage(0, kTssColorArg2, kArgDiffuse);
    textured.stage(0, kTssAlphaOp, kOpModulate);
    textured.stage(0, kTssAlphaArg1, kArgTexture);
    textured.stage(0, kTssAlphaArg2, kArgDiffuse);
    // Differs from the textured block only in its second argument: colour and alpha are scaled by
    // the device's texture factor instead of the vertex colour.
    StateBlock& factor = d.blocks[kBlockTextureFactor];
    factor.stage(0, kTssColorOp, kOpModulate);
    factor.stage(0, kTssColorArg1, kArgTexture);
    factor.stage(0, kTssColorArg2, kArgTFactor);
    factor.stage(0, kTssAlphaOp, kOpModulate);
    factor.stage(0, kTssAlphaArg1, kArgTexture);
    factor.stage(0, kTssAlphaArg2, kArgTFactor);
    // Stage 1 passes the colour of stage 0 through and multiplies only the alpha by the mask's. It
    // reads the second coordinate pair, clamped so that the mask does not repeat at its edges, and
    // stage 2 is switched off to end the chain there.
    StateBlock& mask = d.blocks[kBlockMask];
    mask.stage(1, kTssColorOp, kOpSelectArg1);
    mask.stage(1, kTssColorArg1, kArgCurrent);
    mask.stage(1, kTssAlphaOp, kOpModulate);
    mask.stage(1, kTssAlphaArg1, kArgTexture);
    mask.stage(1, kTssAlphaArg2, kArgCurrent);
    mask.stage(1, kTssMinFilter, kFilterLinear);
    mask.stage(1, kTssMagFilter, kFilterLinear);
    mask.stage(1, kTssMipFilter, kFilterNone);
    mask.stage(1, kTssTexCoordIndex, 1);
    mask.stage(1, kTssAddressU, kAddressClamp);
    mask.stage(1, kTssAddressV, kAddressClamp);
    mask.stage(1, kTssTextureTransformFlags, 0);
    mask.stage(2, kTssColorOp, kOpDisable);
    mask.stage(2, kTssAlphaOp, kOpDisable);
    StateBlock& base = d.blocks[kBlockBase];
    base.render(kRsAlphaBlendEnable, 1);
    base.render(kRsSrcBlend, kBlendSrcAlpha);
    base.render(kRsDestBlend, kBlendInvSrcAlpha);
    base.render(kRsAlphaTestEnable, 1);
    // Together with the comparison below this drops pixels whose alpha is under 8 of 255: 7 is not
    // drawn, 8 is. Very faint quads therefore leave no trace.
    base.render(kRsAlphaRef, 8);
    base.render(kRsAlphaFunc, kCmpGreaterEqual);
    base.render(kRsFillMode, kFillSolid);
    base.render(kRsLighting, 0);
    base.render(kRsAmbient, 0);
    base.render(kRsCullMode, kCullNone);
    // With no depth test, what is drawn later covers what was drawn before, so the order of
    // flushes decides the layering and a quad's z does not.
    base.render(kRsZEnable, 0);
    base.render(kRsStencilEnable, 0);
    base.render(kRsClipping, 1);
    base.render(kRsEdgeAntialias, 0);
    base.render(kRsClipPlaneEnable, 0);
    base.render(kRsVertexBlend, 0);
    base.render(kRsIndexedVertexBlendEnable, 0);
    base.render(kRsFogEnable, 0);
    base.stage(0, kTssMinFilter, kFilterLinear);
    base.stage(0, kTssMagFilter, kFilterLinear);
    base.stage(0, kTssMipFilter, d.mipFilter != 0 ? kFilterLinear : kFilterNone);
    base.stage(0, kTssTexCoordIndex, 0);
    base.stage(0, kTssAddressU, kAddressWrap);
    base.stage(0, kTssAddressV, kAddressWrap);
    base.stage(0, kTssTextureTransformFlags, 0);
    base.stage(1, kTssColorOp, kOpDisable);
    base.stage(1, kTssAlphaOp, kOpDisable);
    for (StateBlock& b : d.blocks) b.recorded = true;
}

// Only the low byte counts. An unlisted mode leaves the device's filter as it is. The cache is not
// touched here; addScreenQuad updates it once the quad is stored.
void setFilterMode(Display& d, int32_t mode) {
    uint32_t filter;
    switch (mode & 0xFF) {
    case 0:
    case 2: filter = plat::kFilterPoint; break;
    case 1: filter = plat::kFilterNone; break;
    case 3: filter = plat::kFilterLinear; break;
    case 4: filter = plat::kFilterAnisotropic; break;
    default: return;
    }
    d.device->setStageState(0, plat::kTssMinFilter, filter);
    d.device->setStageState(0, plat::kTssMagFilter, filter);
}

// Texture coordinates of a quad: the source rectangle over the loaded size and scale.
void quadCoordinates(const Texture* texture, const SourceRect* source, bool mirrorX, bool mirrorY, float& u0,
                     float& v0, float& u1, float& v1) {
    u0 = v0 = 0.0f;
    u1 = v1 = 1.0f;
    if (source != nullptr && texture != nullptr && texture->levelDesc.width > 0 && texture->levelDesc.height > 0) {
        // Source positions are divided by the loaded size and then by the scale, so they may be
        // given in the picture's unscaled units. With a loaded width of 256 and a scale of 0.5, a
        // right edge of 64 gives 64 / 256 / 0.5 = 0.5.
        const float w = float(texture->levelDesc.width), h = float(texture->levelDesc.height), s = texture->scale;
        u0 = float(source->left) / w / s;
        v0 = float(source->top) / h / s;
        u1 = float(source->right) / w / s;
        v1 = float(source->bottom) / h / s;
    }
    // Mirroring swaps the coordinates and leaves the corners where they are, so the quad covers
    // the same area.
    if (mirrorX) std::swap(u0, u1);
    if (mirrorY) std::swap(v0, v1);
}

// Sends only the vertices added since the last flush, at the same offset they have in the array.
// For a screen batch with count 12 and firstUnflushed 6, that is six vertices from byte 216, drawn
// as two triangles. Without a device the pending mark is just cleared.
template <class Vertex>
HRESULT flushBatch(Display& d, VertexBatch<Vertex>& batch, uint32_t fvf) {
    if (!batch.pending || batch.count == batch.firstUnflushed || d.device == nullptr) {
        batch.pending = false;
        return S_OK;
    }
    const uint32_t first = batch.firstUnflushed, added = batch.count - first;
    uint8_t* to = d.device->lockVertexBuffer(d.quadBuffer, first * uint32_t(sizeof(Vertex)),
                                             added * uint32_t(sizeof(Vertex)), first == 0 || videofix());
    // A failed lock leaves the marks unchanged, so the same vertices are still due at the next
    // flush.
    if (to == nullptr) return E_FAIL;
    std::memcpy(to, &batch.vertices[first], added * sizeof(Vertex));
    d.device->unlockVertexBuffer(d.quadBuffer);
    d.device->drawTriangles(d.quadBuffer, fvf, uint32_t(sizeof(Vertex)), first, added / 3);
    batch.pending = false;
    // The count is not reset: later quads go behind the ones already drawn, and the functions that
    // add quads go back to the start when the array is nearly full.
    batch.firstUnflushed = batch.count;
    return S_OK;
}

// Corner order of the two triangles: 2, 0, 1, 3, 1, 0.
constexpr int kCornerOrder[6] = {2, 0, 1, 3, 1, 0};

} // namespace

// Puts the device and its mirrors into one known state: no textures bound, no filter mode
// remembered and the base block applied. The value -1 matches none of the modes setFilterMode
// knows, so the next quad sets its filter.
HRESULT createDrawingResources(Display& d) {
    if (d.device == nullptr) return E_FAIL;
    d.quadBuffer = d.device->createVertexBuffer(kQuadBufferBytes);
    if (d.quadBuffer == 0) return E_FAIL;
    d.screenBatch = VertexBatch<ScreenVertex>{};
    d.spriteBatch = VertexBatch<SpriteVertex>{};
    d.screenBatch.vertices = std::make_unique<ScreenVertex[]>(kBatchVertices);
    d.spriteBatch.vertices = std::make_unique<SpriteVertex[]>(kBatchVertices);
    d.filterModeCache = -1;
    d.device->setTexture(0, 0);
    d.device->setTexture(1, 0);
    d.stageTexture[0] = d.stageTexture[1] = 0;
    recordBlocks(d);
    d.blocks[kBlockBase].apply(*d.device);
    return S_OK;
}

// Quads not yet flushed are discarded, so whoever needs them on the screen has to flush first.
// Works without a device too, when only the display's own fields are reset.
void releaseDrawingResources(Display& d) {
    if (d.device != nullptr && d.quadBuffer != 0) d.device->releaseVertexBuffer(d.quadBuffer);
    d.quadBuffer = 0;
    d.screenBatch = VertexBatch<ScreenVertex>{};
    d.spriteBatch = VertexBatch<SpriteVertex>{};
    d.filterModeCache = -1;
    if (d.device != nullptr) {
        d.device->setTexture(0, 0);
        d.device->setTexture(1, 0);
    }
    d.stageTexture[0] = d.stageTexture[1] = 0;
    for (StateBlock& b : d.blocks) b.clear();
}

// The waiting screen quads belong to the old texture, so they are drawn before anything is
// changed. With apply false the caller's own set-up of stage 0 is kept and only the texture is
// exchanged.
void selectBatchTexture(Display& d, plat::TextureId texture, bool apply, plat::TextureId mask) {
    if (texture != d.stageTexture[0]) {
        if (d.screenBatch.pending) flushScreenBatch(d);
        if (texture == 0) {
            if (apply) d.blocks[kBlockUntextured].apply(*d.device);
            d.device->setTexture(0, 0);
        } else {
            // The stage set-up is the same for any texture, so it is sent only when coming from no
            // texture. Going from one texture to another just binds the new one.
            if (apply && d.stageTexture[0] == 0) d.blocks[kBlockTextured].apply(*d.device);
            d.device->setTexture(0, texture);
        }
        d.stageTexture[0] = texture;
    }
    if (mask != d.stageTexture[1]) {
        if (d.screenBatch.pending) flushScreenBatch(d);
        // Stage 1 has to be disabled as well as unbound, or its alpha multiplication would still
        // take part in drawing.
        if (mask == 0) {
            d.device->setStageState(1, plat::kTssColorOp, plat::kOpDisable);
            d.device->setStageState(1, plat::kTssAlphaOp, plat::kOpDisable);
            d.device->setTexture(1, 0);
        } else {
            if (d.stageTexture[1] == 0) d.blocks[kBlockMask].apply(*d.device);
            d.device->setTexture(1, mask);
        }
        d.stageTexture[1] = mask;
    }
}

// Each change of state comes before the new vertices are stored, so the quads in one flush share a
// filter, texture and mask. The corners are given as left-top, right-bottom, left-bottom,
// right-top.
HRESULT addScreenQuad(Display& d, Texture* texture, float x0, float y0, float x1, float y1, float x2, float y2,
                      float x3, float y3, float z, bool mirrorX, bool mirrorY, uint32_t colour,
                      const SourceRect* source, int32_t filterMode) {
    if (d.device == nullptr || !d.screenBatch.vertices) return S_OK;
    VertexBatch<ScreenVertex>& b = d.screenBatch;
    if (filterMode != d.filterModeCache) {
        if (b.pending) flushScreenBatch(d);
        setFilterMode(d, filterMode);
    }
    const plat::TextureId id = texture != nullptr ? texture->texture : 0;
    selectBatchTexture(d, id, true, 0);
    // Counts grow by six. At 588 another quad still fits and makes 594, which is over 592, so the
    // next one starts again at 0; a pass holds at most 99 quads. Pending ones are flushed first
    // because resetting the marks would lose them.
    if (b.count > kBatchRestartAbove || videofix()) {
        if (b.pending) flushScreenBatch(d);
        b.count = b.firstUnflushed = 0;
    }
    float u0, v0, u1, v1;
    // Without a device texture the source rectangle is ignored and the coordinates run from 0 to
    // 1.
    quadCoordinates(id != 0 ? texture : nullptr, source, mirrorX, mirrorY, u0, v0, u1, v1);
    // The second pair spans the whole mask whatever the source rectangle is, and is mirrored along
    // with the picture.
    float mu0 = 0, mv0 = 0, mu1 = 1, mv1 = 1;
    if (mirrorX) std::swap(mu0, mu1);
    if (mirrorY) std::swap(mv0, mv1);
    const float xs[4] = {x0, x1, x2, x3}, ys[4] = {y0, y1, y2, y3};
    // Corner 0 left-top, 1 right-bottom, 2 left-bottom, 3 right-top.
    const bool right[4] = {false, true, false, true}, bottom[4] = {false, true, true, false};
    // Gives left-bottom, left-top, right-bottom and then right-top, right-bottom, left-top: two
    // triangles that share the diagonal from left-top to right-bottom.
    for (int corner : kCornerOrder) {
        ScreenVertex& v = b.vertices[b.count++];
        // Pre-transformed vertices follow the Direct3D rule that whole coordinates lie at pixel
        // centres. Taking off half a pixel lines texels up with pixels; without it unscaled
        // pictures would blur under linear filtering.
        v = ScreenVertex{xs[corner] - 0.5f, ys[corner] - 0.5f, z, 1.0f, colour,
                         right[corner] ? u1 : u0, bottom[corner] ? v1 : v0,
                         right[corner] ? mu1 : mu0, bottom[corner] ? mv1 : mv0};
    }
    b.pending = true;
    d.filterModeCache = filterMode;
    return S_OK;
}

HRESULT flushScreenBatch(Display& d) { return flushBatch(d, d.screenBatch, kFvfScreen); }
HRESULT flushSpriteBatch(Display& d) { return flushBatch(d, d.spriteBatch, kFvfSprite); }

// The map-plane counterpart of addScreenQuad. It has no filter argument and uses linear filtering
// throughout, sets stage 0 itself rather than through the blocks, and takes no half pixel off,
// since its positions still go through the transforms.
HRESULT addSpriteQuad(Display& d, Texture* texture, float x0, float y0, float x1, float y1, float x2, float y2,
                      float x3, float y3, bool mirrorX, bool mirrorY, uint32_t colour, const SourceRect* source) {
    if (d.device == nullptr || !d.spriteBatch.vertices) return S_OK;
    VertexBatch<SpriteVertex>& b = d.spriteBatch;
    // Mode 3 is linear in setFilterMode's numbering. Storing the same number at the end lets the
    // two kinds of quad share one cache.
    if (d.filterModeCache != 3) {
        if (b.pending) flushSpriteBatch(d);
        d.device->setStageState(0, plat::kTssMinFilter, plat::kFilterLinear);
        d.device->setStageState(0, plat::kTssMagFilter, plat::kFilterLinear);
    }
    const plat::TextureId id = texture != nullptr ? texture->texture : 0;
    if (id != d.stageTexture[0]) {
        if (b.pending) flushSpriteBatch(d);
        const uint32_t op = id == 0 ? plat::kOpSelectArg1 : plat::kOpModulate;
        const uint32_t arg1 = id == 0 ? plat::kArgDiffuse : plat::kArgTexture;
        d.device->setStageState(0, plat::kTssColorOp, op);
        d.device->setStageState(0, plat::kTssColorArg1, arg1);
        d.device->setStageState(0, plat::kTssColorArg2, plat::kArgDiffuse);
        d.device->setStageState(0, plat::kTssAlphaOp, op);
        d.device->setStageState(0, plat::kTssAlphaArg1, arg1);
        d.device->setStageState(0, plat::kTssAlphaArg2, plat::kArgDiffuse);
        d.device->setTexture(0, id);
    }
    if (d.stageTexture[1] != 0) {
        if (b.pending) flushSpriteBatch(d);
        d.device->setStageState(1, plat::kTssColorOp, plat::kOpDisable);
        d.device->setStageState(1, plat::kTssAlphaOp, plat::kOpDisable);
        d.device->setTexture(1, 0);
    }
    if (b.count > kBatchRestartAbove || videofix()) {
        if (b.pending) flushSpriteBatch(d);
        b.count = b.firstUnflushed = 0;
    }
    float u0, v0, u1, v1;
    quadCoordinates(id != 0 ? texture : nullptr, source, mirrorX, mirrorY, u0, v0, u1, v1);
    float mu0 = 0, mv0 = 0, mu1 = 1, mv1 = 1;
    if (mirrorX) std::swap(mu0, mu1);
    if (mirrorY) std::swap(mv0, mv1);
    const float xs[4] = {x0, x1, x2, x3}, ys[4] = {y0, y1, y2, y3};
    const bool right[4] = {false, true, false, true}, bottom[4] = {false, true, true, false};
    for (int corner : kCornerOrder) {
        SpriteVertex& v = b.vertices[b.count++];
        v = SpriteVertex{xs[corner], ys[corner], 0.0f, colour, right[corner] ? u1 : u0, bottom[corner] ? v1 : v0,
                         right[corner] ? mu1 : mu0, bottom[corner] ? mv1 : mv0};
    }
    d.stageTexture[0] = id;
    d.stageTexture[1] = 0;
    d.filterModeCache = 3;
    b.pending = true;
    return S_OK;
}

// The sequence is also the layering: screen quads, then sprites, then text on top. Forgetting the
// filter mode makes the next quad set it again, whatever the device was left with.
void flushAllBatches(Display& d) {
    if (d.screenBatch.pending) flushScreenBatch(d);
    if (d.spriteBatch.pending) flushSpriteBatch(d);
    flushAllText();
    d.filterModeCache = -1;
}

HRESULT drawRect(Display& d, Texture* texture, float x, float y, float depth, float width, float height,
                 uint32_t colour, const SourceRect* source, int32_t filterMode) {
    // A negative size asks for mirroring and does not move the rectangle: x 100 with width -32
    // still covers 100 to 132, with the picture reversed.
    const bool mirrorX = width < 0, mirrorY = height < 0;
    const float w = mirrorX ? -width : width, h = mirrorY ? -height : height;
    return addScreenQuad(d, texture, x, y, x + w, y + h, x, y + h, x + w, y, depth, mirrorX, mirrorY, colour, source,
                         filterMode);
}

void clearBackBuffer(Display& d) {
    if (d.device == nullptr) return;
    // Flushing first puts the waiting quads under the black; flushed later, they would appear on
    // the fresh picture.
    flushAllBatches(d);
    d.device->clear(0xFF000000u);
}

void clearBackBuffer() { clearBackBuffer(gDisplay); }

void setFullViewport(Display& d) {
    if (d.device == nullptr) return;
    // Queued quads were meant for the old viewport, so they are drawn before it changes. The other
    // viewport functions do the same.
    flushAllBatches(d);
    d.device->setViewport(d.fullViewport);
}

// Cuts the rectangle to the back buffer: -10, 5, 50, 40 becomes 0, 5, 50, 40. On E_FAIL the old
// viewport stays in force, so a caller that draws anyway draws unclipped by its rectangle.
HRESULT setClipViewport(Display& d, plat::Rect r) {
    if (d.device == nullptr) return E_FAIL;
    flushAllBatches(d);
    const int32_t clientW = d.backBufferWidth, clientH = d.backBufferHeight;
    if (r.left < 0 || r.top < 0 || r.right > clientW || r.bottom > clientH) {
        r.left = std::max(r.left, 0);
        r.top = std::max(r.top, 0);
        r.right = std::min(r.right, clientW);
        r.bottom = std::min(r.bottom, clientH);
    }
    // Any empty rectangle is refused, not only one that ends at the left or top edge.
    if (r.right <= r.left || r.bottom <= r.top) return E_FAIL;
    d.device->setViewport(plat::Viewport{r.left, r.top, r.width(), r.height(), 0.0f, 1.0f});
    return S_OK;
}

// There is one saved viewport, not a stack, so a second push overwrites the first. It is saved
// even if the new rectangle is refused, and popClipRect is then still valid.
HRESULT pushClipRect(Display& d, const plat::Rect& rect) {
    if (d.device == nullptr) return E_FAIL;
    d.savedViewport = d.device->viewport();
    return setClipViewport(d, rect);
}

// Nesting works by giving each level its own base, which receives the current viewport and is
// later handed to popClipRect. Inside a viewport from 0, 0 to 100, 100, the rectangle 50, 50, 200,
// 80 is narrowed to 50, 50, 100, 80.
HRESULT intersectClipRect(Display& d, plat::Viewport* base, const plat::Rect& rect) {
    if (d.device == nullptr) return E_FAIL;
    plat::Viewport& into = base != nullptr ? *base : d.savedViewport;
    into = d.device->viewport();
    const plat::Rect r{std::max(rect.left, into.x), std::max(rect.top, into.y),
                       std::min(rect.right, into.x + into.width), std::min(rect.bottom, into.y + into.height)};
    if (r.right <= r.left || r.bottom <= r.top) return E_FAIL;
    return setClipViewport(d, r);
}

void popClipRect(Display& d, const plat::Viewport* viewport) {
    if (d.device == nullptr) return;
    flushAllBatches(d);
    d.device->setViewport(viewport != nullptr ? *viewport : d.savedViewport);
}

// Scenes should be ended through here and not on the device directly, or quads still waiting would
// be left out of the scene.
void endScene(Display& d) {
    if (d.device == nullptr) return;
    flushAllBatches(d);
    d.device->endScene();
}

// The size comes from the first of these that is given: the destination, the source rectangle or
// the loaded texture. Only a destination sets a position; otherwise the picture goes to 0, 0.
HRESULT drawTexture(Display& d, uint32_t colour, Texture* texture, const plat::Rect* destination,
                    const SourceRect* source, uint32_t mirror) {
    float x = 0, y = 0, w = 0, h = 0;
    if (destination != nullptr) {
        x = float(destination->left);
        y = float(destination->top);
        w = float(destination->width());
        h = float(destination->height());
    } else if (source != nullptr) {
        w = float(source->width());
        h = float(source->height());
    } else if (texture != nullptr) {
        w = float(texture->levelDesc.width);
        h = float(texture->levelDesc.height);
    }
    if (source != nullptr) {
        if ((mirror & kMirrorHorizontal) != 0) w = -w;
        if ((mirror & kMirrorVertical) != 0) h = -h;
    }
    return drawRect(d, texture, x, y, 1.0f, w, h, colour, source, 3);
}

HRESULT fillRect(Display& d, const plat::Rect& r, uint32_t colour) {
    return drawRect(d, nullptr, float(r.left), float(r.top), 1.0f, float(r.width()), float(r.height()), colour,
                    nullptr, 0);
}

// Moves each colour channel halfway to 255 and keeps the alpha: 0x40 becomes (64 + 255) / 2 = 159,
// or 0x9F. Channels are taken out one at a time so that no carry reaches a neighbour.
uint32_t bevelLight(uint32_t c) {
    uint32_t out = c & 0xFF000000u;
    for (int s = 0; s < 24; s += 8) out |= ((((c >> s) & 0xFF) + 255) / 2) << s;
    return out;
}

uint32_t bevelDark(uint32_t c) {
    uint32_t out = c & 0xFF000000u;
    for (int s = 0; s < 24; s += 8) out |= (((c >> s) & 0xFF) / 2) << s;
    return out;
}

// The sign of width places the edge: positive puts it outside the given rectangle, negative
// inside, and zero leaves it out. The fill comes first and always covers the given rectangle, not
// the enlarged one.
HRESULT drawEdgedRect(Display& d, bool noFill, int32_t width, uint32_t bevel, int32_t left, int32_t top,
                      int32_t right, int32_t bottom, uint32_t edgeColour, uint32_t fillColour) {
    if (bottom - top < 1 || right - left < 1) return E_INVALIDARG;
    if (!noFill) fillRect(d, plat::Rect{left, top, right, bottom}, fillColour);
    if (width == 0) return S_OK;
    // After growing the rectangle, an outside edge is an inside edge of the larger one, so one set
    // of bands serves both. Left 10, right 50 and width 2 become 8, 52 and -2, and the left band
    // covers 8 to 10.
    if (width > 0) {
        left -= width;
        top -= width;
        right += width;
        bottom += width;
        width = -width;
    }
    const int32_t w = width;   // never positive here
    uint32_t first = edgeColour, second = edgeColour;
    // Bit 1 lights the top and left edges and darkens the others; bit 2 does the reverse. If both
    // are set, bit 1 wins.
    if ((bevel & 1) != 0) {
        first = bevelLight(edgeColour);
        second = bevelDark(edgeColour);
    } else if ((bevel & 2) != 0) {
        first = bevelDark(edgeColour);
        second = bevelLight(edgeColour);
    }
    auto band = [&](int32_t l, int32_t t, int32_t r, int32_t b, uint32_t colour) {
        if (l > r) std::swap(l, r);
        if (t > b) std::swap(t, b);
        fillRect(d, plat::Rect{l, t, r, b}, colour);
    };
    // The bands overlap at the corners, so their order shows: the later bottom and right bands
    // cover the top-right and bottom-left corners. A translucent edge colour is blended twice
    // there.
    band(left, top, right, top - w, first);
    band(left, top, left - w, bottom, first);
    band(left, bottom + w, right, bottom, second);
    band(right + w, top, right, bottom, second);
    return S_OK;
}

float fadeAlpha(int32_t mode, bool hasPicture, uint32_t start, uint32_t now, int32_t durationMs) {
    float f = 0.0f;
    if (durationMs > 0) {
        // The 0.1 taken off makes the fade finish at nine tenths of the duration. At 400 of 1000
        // ms, 0.6 is left and f is 0.5: mode 1 returns 0.5, other modes 0.5 with a picture and
        // 0.25 without. The 64-bit sum keeps start plus duration from wrapping.
        const float left = float(int64_t(start) + durationMs - int64_t(now)) / float(durationMs) - 0.1f;
        f = std::clamp(left, 0.0f, 1.0f);
    }
    if (mode == 1) return f;
    const float a = 1.0f - f;
    return hasPicture ? a : a * a;
}

// Blocks until the time is up, a quit message arrives or the skip flag is set, drawing and
// presenting its own frames meanwhile. Mode 1 lifts a black cover and other modes lower it, except
// that from mode 2 on two given pictures are blended into each other.
int runFadeTransition(Display& d, int32_t mode, Texture* second, int32_t durationMs, Texture* picture,
                      const SourceRect* source) {
    if (d.device == nullptr) return 0;
    AppWindow& app = gAppWindow;
    uint32_t start = plat::tickCount();
    if (start > plat::tickCount()) start = 0;
    const float w = float(d.backBufferWidth), h = float(d.backBufferHeight);
    auto drawPicture = [&](Texture* t, uint32_t colour) {
        Texture::restore(t);
        drawRect(d, t, 0, 0, 0.0f, w, h, colour, source, 3);
    };
    for (;;) {
        const uint32_t now = plat::tickCount();
        if (int64_t(start) + durationMs < int64_t(now)) break;
        d.device->beginScene();
        const float a = fadeAlpha(mode, picture != nullptr, start, now, durationMs);
        if (mode >= 2 && picture != nullptr && second != nullptr) {
            if (a > 0.0f) {
                drawPicture(second, 0xFFFFFFFFu);
                // The second picture lies opaque below and this one grows over it. The alpha is
                // squared for a slow beginning: 0.5 gives 0.25 x 255, cut to 63.
                drawPicture(picture, (uint32_t(a * a * 255.0f) << 24) | 0xFFFFFFu);
            }
        } else {
            if (picture != nullptr) drawPicture(picture, 0xFFFFFFFFu);
            // The colour holds nothing but alpha, so this is a black quad over the whole back
            // buffer.
            if (a > 0.0f) drawRect(d, nullptr, 0, 0, 0.0f, w, h, uint32_t(a * 255.0f) << 24, nullptr, 3);
        }
        endScene(d);
        d.device->present();
        const uint32_t waitStart = plat::tickCount();
        plat::Message msg;
        bool quit = false;
        // Messages are handled for about 15 ms between frames, so the window keeps responding
        // during the fade. The unsigned difference stays right when the tick count wraps to zero.
        while (!quit && plat::tickCount() - waitStart < 15) {
            if (!plat::peekMessage(msg, true)) {
                plat::sleepMs(1);
            } else if (msg.message == plat::WM_QUIT) {
                // The main loop must still see the quit: put it back and stop fading.
                plat::postMessage(msg.message, msg.wParam, msg.lParam);
                quit = true;
            } else {
                plat::dispatchMessage(msg);
            }
        }
        if (quit || app.skipFlag != 0) break;
    }
    // The last blended frame need not be the finished picture, above all after an early end, so
    // the picture is presented once more at full strength.
    if (picture != nullptr) {
        d.device->beginScene();
        drawPicture(picture, 0xFFFFFFFFu);
        endScene(d);
        d.device->present();
    }
    return 0;
}
