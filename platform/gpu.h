// The drawing device seen by the display: textures, dynamic vertex buffers, fixed-function
// render and texture-stage states, viewports, clear and present, and the device cursor.
// One implementation draws through OpenGL (platform/gl_device.cpp); tests use a recording one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

using TextureId = uint32_t;   // 0: none
using BufferId = uint32_t;    // 0: none

// Pixel formats, with the values the game stores in its settings and records.
enum PixelFormat : uint32_t {
    kFormatUnknown = 0,
    kFormatR8G8B8 = 20,
    kFormatA8R8G8B8 = 21,
    kFormatX8R8G8B8 = 22,
    kFormatR5G6B5 = 23,
    kFormatX1R5G5B5 = 24,
    kFormatA4R4G4B4 = 26,
    kFormatD32 = 71,
    kFormatD15S1 = 73,
    kFormatD24S8 = 75,
    kFormatD16 = 80,
    kFormatD24X8 = 77,
    kFormatD24X4S4 = 79,
    kFormatDXT5 = 0x35545844,   // "DXT5"
};

// Vertex layouts drawn by the display (bits of a flexible vertex format word).
constexpr uint32_t kFvfXyz = 0x002;
constexpr uint32_t kFvfXyzRhw = 0x004;
constexpr uint32_t kFvfDiffuse = 0x040;
constexpr uint32_t kFvfTex1 = 0x100;
constexpr uint32_t kFvfTex2 = 0x200;

// Render states (the value meanings are given per state).
enum RenderState : uint32_t {
    kRsZEnable,            // 0/1
    kRsFillMode,           // 3 solid
    kRsAlphaTestEnable,    // 0/1
    kRsSrcBlend,           // blend factors below
    kRsDestBlend,
    kRsCullMode,           // 1 none
    kRsAlphaRef,           // 0..255
    kRsAlphaFunc,          // compare functions below
    kRsAlphaBlendEnable,   // 0/1
    kRsFogEnable,
    kRsEdgeAntialias,
    kRsStencilEnable,
    kRsTextureFactor,      // ARGB
    kRsClipping,
    kRsLighting,
    kRsAmbient,
    kRsClipPlaneEnable,
    kRsVertexBlend,
    kRsIndexedVertexBlendEnable,
    kRenderStateCount
};

constexpr uint32_t kBlendZero = 1, kBlendOne = 2, kBlendSrcAlpha = 5, kBlendInvSrcAlpha = 6;
constexpr uint32_t kCmpGreaterEqual = 7, kCmpAlways = 8;
constexpr uint32_t kFillSolid = 3;
constexpr uint32_t kCullNone = 1;

// Texture-stage states.
enum StageState : uint32_t {
    kTssColorOp,
    kTssColorArg1,
    kTssColorArg2,
    kTssAlphaOp,
    kTssAlphaArg1,
    kTssAlphaArg2,
    kTssMinFilter,
    kTssMagFilter,
    kTssMipFilter,
    kTssTexCoordIndex,
    kTssAddressU,
    kTssAddressV,
    kTssTextureTransformFlags,
    kStageStateCount
};

constexpr uint32_t kOpDisable = 1, kOpSelectArg1 = 2, kOpSelectArg2 = 3, kOpModulate = 4;
constexpr uint32_t kArgDiffuse = 0, kArgCurrent = 1, kArgTexture = 2, kArgTFactor = 3;
constexpr uint32_t kFilterNone = 0, kFilterPoint = 1, kFilterLinear = 2, kFilterAnisotropic = 3;
constexpr uint32_t kAddressWrap = 1, kAddressClamp = 3;
constexpr int kStageCount = 3;

enum TransformState : uint32_t { kTransformWorld, kTransformView, kTransformProjection };

struct Viewport {
    int32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
    bool operator==(const Viewport&) const = default;
};

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

// An image in memory, 32-bit pixels 0xAARRGGBB, rows top to bottom.
struct Image {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
    bool empty() const { return width <= 0 || height <= 0; }
    uint32_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

class GpuDevice {
public:
    virtual ~GpuDevice() = default;

    // Size of the drawing surface (the back buffer) and its format.
    virtual int32_t backBufferWidth() const = 0;
    virtual int32_t backBufferHeight() const = 0;
    virtual PixelFormat backBufferFormat() const = 0;

    // Textures: one level each. The size may be any; the device keeps it as asked.
    virtual TextureId createTexture(int32_t width, int32_t height, PixelFormat format) = 0;
    // Writes 0xAARRGGBB pixels into a part of level 0 (rowPixels = the source row length).
    virtual bool updateTexture(TextureId texture, int32_t x, int32_t y, int32_t width, int32_t height,
                               const uint32_t* pixels, int32_t rowPixels) = 0;
    // Level 0 from DXT5 blocks (16 bytes per 4 x 4 block); false when the device cannot
    // take compressed textures (the caller decodes them then).
    virtual bool uploadCompressed(TextureId texture, int32_t width, int32_t height, const uint8_t* blocks,
                                  size_t size) = 0;
    virtual bool canCompressedTextures() const = 0;
    virtual void releaseTexture(TextureId texture) = 0;

    // Dynamic vertex buffers: lock hands out memory for [offset, offset + size); discard
    // says the earlier contents are no longer needed.
    virtual BufferId createVertexBuffer(uint32_t bytes) = 0;
    virtual void releaseVertexBuffer(BufferId buffer) = 0;
    virtual uint8_t* lockVertexBuffer(BufferId buffer, uint32_t offset, uint32_t size, bool discard) = 0;
    virtual void unlockVertexBuffer(BufferId buffer) = 0;

    virtual void setRenderState(RenderState state, uint32_t value) = 0;
    virtual void setStageState(int stage, StageState state, uint32_t value) = 0;
    virtual void setTexture(int stage, TextureId texture) = 0;

    // Draws a triangle list of count triangles from a vertex buffer in the given layout.
    virtual void drawTriangles(BufferId buffer, uint32_t fvf, uint32_t stride, uint32_t firstVertex,
                               uint32_t triangles) = 0;

    // Transforms of untransformed vertices (row vectors, v * world * view * projection, depth
    // 0..1 in a left-handed space): 16 floats, row after row. All start as identity.
    virtual void setTransform(TransformState which, const float* rowMajor) {}
    // Clears the colour target, the depth buffer, or both.
    virtual void clearTargets(bool colour, bool depth, uint32_t colourValue)
    {
        if (colour)
            clear(colourValue);
    }

    virtual void setViewport(const Viewport& viewport) = 0;
    // Limits drawing to a rectangle of the back buffer (x, y from its top left) until called
    // with nullptr; clears keep to the viewport as before.
    virtual void setScissor(const Rect* rect) {}
    virtual Viewport viewport() const = 0;
    virtual void clear(uint32_t colour) = 0;
    virtual void beginScene() = 0;
    virtual void endScene() = 0;
    virtual void present() = 0;

    // Reads the back buffer as 0xAARRGGBB pixels, top row first.
    virtual Image readBackBuffer() = 0;
    // Copies a rectangle of the back buffer (x, y from its top left) into level 0 of a texture
    // at its origin, the rectangle's bottom row first (texture row 0). False when the device
    // cannot, or the rectangle does not fit the back buffer or the texture.
    virtual bool copyBackBuffer(TextureId texture, int32_t x, int32_t y, int32_t width, int32_t height)
    {
        return false;
    }
    // Waits until the device has drawn everything asked of it (frame timing).
    virtual void finish() {}

    // The device cursor: a 32 x 32 picture with its hot spot.
    virtual bool setCursorImage(const Image& picture, int32_t hotX, int32_t hotY) = 0;
    virtual void showCursor(bool show) = 0;
    virtual void setCursorPosition(int32_t x, int32_t y) = 0;
    // True when the device shows a colour cursor by itself (no cursor thread needed).
    virtual bool colourCursor() const = 0;

    // Memory the device may give to textures, in bytes.
    virtual uint64_t textureMemory() const = 0;
};

} // namespace plat
