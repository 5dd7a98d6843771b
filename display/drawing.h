// 2-D drawing: the screen and sprite batches over the shared quad buffer, the state blocks
// that choose how a quad is coloured, filter modes, clipping through viewports, boxes,
// filled and textured rectangles, the end of the scene and the timed fade.
#pragma once
#include <cstdint>

#include "platform/gpu.h"
#include "platform/types.h"

class Display;
class Texture;

// Source rectangles are in the picture's own pixels.
using SourceRect = plat::Rect;

HRESULT createDrawingResources(Display& display);
void releaseDrawingResources(Display& display);

void selectBatchTexture(Display& display, plat::TextureId texture, bool applyBlocks, plat::TextureId mask);
HRESULT addScreenQuad(Display& display, Texture* texture, float x0, float y0, float x1, float y1, float x2, float y2,
                      float x3, float y3, float z, bool mirrorX, bool mirrorY, uint32_t colour,
                      const SourceRect* source, int32_t filterMode);
HRESULT flushScreenBatch(Display& display);
HRESULT addSpriteQuad(Display& display, Texture* texture, float x0, float y0, float x1, float y1, float x2, float y2,
                      float x3, float y3, bool mirrorX, bool mirrorY, uint32_t colour, const SourceRect* source);
HRESULT flushSpriteBatch(Display& display);
// Draws every pending batch (screen, sprite, every font's text).
void flushAllBatches(Display& display);

// One quad covering x .. x + |width|, y .. y + |height|; a negative size mirrors.
HRESULT drawRect(Display& display, Texture* texture, float x, float y, float depth, float width, float height,
                 uint32_t colour, const SourceRect* source, int32_t filterMode);

void clearBackBuffer(Display& display);
void setFullViewport(Display& display);
HRESULT setClipViewport(Display& display, plat::Rect rect);
HRESULT pushClipRect(Display& display, const plat::Rect& rect);
HRESULT intersectClipRect(Display& display, plat::Viewport* base, const plat::Rect& rect);
void popClipRect(Display& display, const plat::Viewport* viewport);
void endScene(Display& display);

// Mirror flags of drawTexture.
constexpr uint32_t kMirrorHorizontal = 2;
constexpr uint32_t kMirrorVertical = 4;

HRESULT drawTexture(Display& display, uint32_t colour, Texture* texture, const plat::Rect* destination,
                    const SourceRect* source, uint32_t mirror);
HRESULT fillRect(Display& display, const plat::Rect& rect, uint32_t colour);
// Bevel modes: bit 0 raised, bit 1 sunken.
HRESULT drawEdgedRect(Display& display, bool noFill, int32_t edgeWidth, uint32_t bevel, int32_t left, int32_t top,
                      int32_t right, int32_t bottom, uint32_t edgeColour, uint32_t fillColour);

// The light and dark colours of a bevel.
uint32_t bevelLight(uint32_t colour);
uint32_t bevelDark(uint32_t colour);

// Fades: mode 0 out to black, 1 in from black, 2 and above a cross-fade onto the second
// picture. Ends early when the skip flag is set. Pictures are drawn over the whole client
// area from their source rectangles.
int runFadeTransition(Display& display, int32_t mode, Texture* second, int32_t durationMs, Texture* picture,
                      const SourceRect* source);
// The fade's alpha at a moment (0..1) for a mode, with or without a picture.
float fadeAlpha(int32_t mode, bool hasPicture, uint32_t start, uint32_t now, int32_t durationMs);
