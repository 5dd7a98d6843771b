// The drawing device over OpenGL (compatibility profile): fixed-function texture stages
// through the combine environment, client-side vertex arrays for the dynamic buffers,
// pre-transformed vertices projected onto the viewport in pixels.
#include <SDL.h>
#include <SDL_opengl.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "platform/sdl_window.h"
#include "platform/window.h"

#ifndef GL_COMPRESSED_RGBA_S3TC_DXT5_EXT
// Supplies the token where the GL headers lack it. This only makes the code compile; whether the
// driver takes the format is asked at run time and kept in s3tc_.
#define GL_COMPRESSED_RGBA_S3TC_DXT5_EXT 0x83F3
#endif

namespace plat {

namespace {

using CompressedTexImage2D = void(APIENTRY*)(GLenum, GLint, GLenum, GLsizei, GLsizei, GLint, GLsizei, const void*);
using ActiveTexture = void(APIENTRY*)(GLenum);

// One live texture. The size is what updateTexture and copyBackBuffer check their rectangles
// against, so it has to follow whatever level zero was last allocated with.
struct GlTexture {
    GLuint name = 0;
    int32_t width = 0;
    int32_t height = 0;
    PixelFormat format = kFormatUnknown;
};

// Chooses only how GL stores the texels. Pixels are handed over as 32-bit values whatever the
// format, and GL converts them. Formats without a case, compressed ones included, fall to
// GL_RGBA8, which keeps alpha.
GLenum internalFormat(PixelFormat format) {
    switch (format) {
    case kFormatA4R4G4B4: return GL_RGBA4;
    case kFormatR5G6B5: return GL_RGB5;
    case kFormatX1R5G5B5: return GL_RGB5;
    case kFormatX8R8G8B8:
    case kFormatR8G8B8: return GL_RGB8;
    default: return GL_RGBA8;
    }
}

// Factors without a case become GL_ONE, so an unlisted value still gives GL a valid enumerant.
GLenum blendFactor(uint32_t value) {
    switch (value) {
    case kBlendZero: return GL_ZERO;
    case kBlendOne: return GL_ONE;
    case kBlendSrcAlpha: return GL_SRC_ALPHA;
    case kBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    default: return GL_ONE;
    }
}

// The value is the index into the table: 4 gives GL_LEQUAL, for example. Zero, and anything from 9
// up, gives GL_ALWAYS, so an unset or unknown comparison rejects nothing.
GLenum compareFunc(uint32_t value) {
    static const GLenum kFuncs[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL,
                                    GL_GEQUAL, GL_ALWAYS};
    return value < 9 ? kFuncs[value] : GL_ALWAYS;
}

// Keeps a stage and render state machine in plain arrays and turns it into GL calls only when
// triangles are drawn. The set methods just record values; drawTriangles then applies render
// states, viewport and matrices, and texture stages in that order, and draws from a vertex buffer
// held in ordinary memory. Callers see ids that start at 1 and are not reused, with 0 meaning
// none. Rectangles come in with y counted from the top, so each one passed to GL is flipped
// against height_. All calls need the GL context to be current on the calling thread.
class GlDevice final : public GpuDevice {
public:
    // Expects the context to be current already, since it looks up entry points and queries limits
    // at once. It fills the state arrays with the starting values that the first draw will apply.
    GlDevice(SDL_GLContext context, const DeviceRequest& request) : context_(context) {
        width_ = request.width;
        height_ = request.height;
        format_ = request.colour;
        compressedTexImage_ = reinterpret_cast<CompressedTexImage2D>(SDL_GL_GetProcAddress("glCompressedTexImage2D"));
        activeTexture_ = reinterpret_cast<ActiveTexture>(SDL_GL_GetProcAddress("glActiveTexture"));
        clientActiveTexture_ = reinterpret_cast<ActiveTexture>(SDL_GL_GetProcAddress("glClientActiveTexture"));
        // The entry point and the extension are both required, so s3tc_ being true also means
        // compressedTexImage_ can be called without a null check.
        s3tc_ = compressedTexImage_ != nullptr && SDL_GL_ExtensionSupported("GL_EXT_texture_compression_s3tc");
        GLint units = 1;
        glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
        // Without both unit selectors only unit 0 can be reached, so the stage count drops to 1.
        // Otherwise it is the smaller of the driver's limit and kStageCount, which keeps every
        // unit number a valid index into stages_ and bound_.
        units_ = activeTexture_ != nullptr && clientActiveTexture_ != nullptr ? std::min<int>(units, kStageCount) : 1;
        // Presenting waits for the display's refresh where the driver can; the main loop
        // caps the frame rate itself where it cannot.
        if (SDL_GL_SetSwapInterval(1) != 0)
            SDL_GL_SetSwapInterval(0);
        // Stage 0 starts as texture times vertex colour, with alpha from the texture alone. The
        // later stages start disabled, so the chain ends after the first until a caller enables
        // more.
        for (int s = 0; s < kStageCount; ++s) {
            stages_[s][kTssColorOp] = s == 0 ? kOpModulate : kOpDisable;
            stages_[s][kTssColorArg1] = kArgTexture;
            stages_[s][kTssColorArg2] = kArgCurrent;
            stages_[s][kTssAlphaOp] = s == 0 ? kOpSelectArg1 : kOpDisable;
            stages_[s][kTssAlphaArg1] = kArgTexture;
            stages_[s][kTssAlphaArg2] = kArgCurrent;
            stages_[s][kTssMinFilter] = kFilterPoint;
            stages_[s][kTssMagFilter] = kFilterPoint;
            stages_[s][kTssTexCoordIndex] = uint32_t(s);
            stages_[s][kTssAddressU] = kAddressWrap;
            stages_[s][kTssAddressV] = kAddressWrap;
        }
        // Depth testing starts on only when a depth buffer was asked for.
        render_[kRsZEnable] = request.depth != kFormatUnknown ? 1 : 0;
        render_[kRsCullMode] = kCullNone;
        render_[kRsSrcBlend] = kBlendOne;
        render_[kRsDestBlend] = kBlendZero;
        render_[kRsAlphaFunc] = kCmpAlways;
        render_[kRsClipping] = 1;
        viewport_ = Viewport{0, 0, width_, height_, 0.0f, 1.0f};
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
    }

    // Textures go first because deleting them needs the context. The device owns the context it
    // was given, but not the window.
    ~GlDevice() override {
        for (auto& [id, t] : textures_) glDeleteTextures(1, &t.name);
        SDL_GL_DeleteContext(context_);
    }

    int32_t backBufferWidth() const override { return width_; }
    int32_t backBufferHeight() const override { return height_; }
    PixelFormat backBufferFormat() const override { return format_; }

    // Returns 0 for an empty size or when GL refuses the allocation. The contents are undefined
    // until something is uploaded.
    TextureId createTexture(int32_t width, int32_t height, PixelFormat format) override {
        if (width <= 0 || height <= 0) return 0;
        GlTexture t;
        glGenTextures(1, &t.name);
        if (t.name == 0) return 0;
        t.width = width;
        t.height = height;
        t.format = format;
        glBindTexture(GL_TEXTURE_2D, t.name);
        // Only level zero is ever filled. Without this limit GL would expect a full mipmap chain
        // and treat the texture as incomplete under a mipmapped filter.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        // Drains errors left by earlier calls, so that the check after the allocation reports on
        // this texture alone.
        while (glGetError() != GL_NO_ERROR) {
        }
        if (format == kFormatDXT5 && s3tc_) {
            // Filled by uploadCompressed; a plain level stands in until then.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, internalFormat(format), width, height, 0, GL_BGRA,
                         GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        }
        // The bind above went to whichever unit was active and displaced the texture the cache
        // remembers there. Zero matches no live id, so the next draw that uses this unit binds
        // again.
        bound_[activeUnit_] = 0;
        if (glGetError() != GL_NO_ERROR) {
            glDeleteTextures(1, &t.name);
            return 0;
        }
        const TextureId id = nextTexture_++;
        textures_[id] = t;
        return id;
    }

    // Replaces a rectangle of level zero with 0xAARRGGBB pixels. rowPixels is the distance between
    // source rows in pixels, not bytes, so a part of a wider picture can be uploaded without
    // copying it out first.
    bool updateTexture(TextureId texture, int32_t x, int32_t y, int32_t width, int32_t height, const uint32_t* pixels,
                       int32_t rowPixels) override {
        auto it = textures_.find(texture);
        if (it == textures_.end() || pixels == nullptr || width <= 0 || height <= 0) return false;
        const GlTexture& t = it->second;
        if (x < 0 || y < 0 || x + width > t.width || y + height > t.height) return false;
        useUnit(0);
        glBindTexture(GL_TEXTURE_2D, t.name);
        bound_[0] = 0;
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rowPixels);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
        // Row length is context state, not part of the texture. Left set, it would make later
        // uploads step through their source by this picture's width.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        return true;
    }

    // Replaces the whole of level zero with DXT5 blocks, so the size may differ from the one given
    // to createTexture. The recorded size changes only after GL accepts the data; on failure the
    // old record stays.
    bool uploadCompressed(TextureId texture, int32_t width, int32_t height, const uint8_t* blocks,
                          size_t size) override {
        auto it = textures_.find(texture);
        if (!s3tc_ || it == textures_.end()) return false;
        useUnit(0);
        glBindTexture(GL_TEXTURE_2D, it->second.name);
        bound_[0] = 0;
        while (glGetError() != GL_NO_ERROR) {
        }
        compressedTexImage_(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, width, height, 0, GLsizei(size), blocks);
        if (glGetError() != GL_NO_ERROR) return false;
        it->second.width = width;
        it->second.height = height;
        return true;
    }

    bool canCompressedTextures() const override { return s3tc_; }

    // Clears the id from both the binding cache and the stages, so no later draw refers to the
    // deleted name. Unknown ids, 0 among them, are ignored.
    void releaseTexture(TextureId texture) override {
        auto it = textures_.find(texture);
        if (it == textures_.end()) return;
        glDeleteTextures(1, &it->second.name);
        for (TextureId& b : bound_)
            if (b == texture) b = 0;
        for (TextureId& s : stageTexture_)
            if (s == texture) s = 0;
        textures_.erase(it);
    }

    // Buffers live in the program's own memory and start zeroed. No GL object is created.
    BufferId createVertexBuffer(uint32_t bytes) override {
        if (bytes == 0) return 0;
        const BufferId id = nextBuffer_++;
        buffers_[id].assign(bytes, 0);
        return id;
    }

    void releaseVertexBuffer(BufferId buffer) override { buffers_.erase(buffer); }

    // Returns a pointer straight into the buffer, or null when the range runs past its end; the
    // sum is taken in 64 bits so it cannot wrap. Because GL reads client arrays during the draw
    // call, bytes may be rewritten as soon as drawTriangles returns. The pointer lasts until the
    // buffer is released.
    uint8_t* lockVertexBuffer(BufferId buffer, uint32_t offset, uint32_t size, bool) override {
        auto it = buffers_.find(buffer);
        if (it == buffers_.end() || uint64_t(offset) + size > it->second.size()) return nullptr;
        return it->second.data() + offset;
    }

    void unlockVertexBuffer(BufferId) override {}

    // Takes effect at the next draw, when applyRenderStates reads the array. States outside the
    // array are dropped.
    void setRenderState(RenderState state, uint32_t value) override {
        if (state < kRenderStateCount) render_[state] = value;
    }

    void setStageState(int stage, StageState state, uint32_t value) override {
        if (stage >= 0 && stage < kStageCount && state < kStageStateCount) stages_[stage][state] = value;
    }

    // The id is not checked here. applyStages looks it up at each draw and treats an unknown one
    // as a stage without a picture.
    void setTexture(int stage, TextureId texture) override {
        if (stage >= 0 && stage < kStageCount) stageTexture_[stage] = texture;
    }

    // Draws a plain triangle list. The vertex layout is worked out from fvf: position, then an
    // optional four-byte colour, then texture coordinate pairs. Unknown buffers and empty draws
    // are ignored.
    void drawTriangles(BufferId buffer, uint32_t fvf, uint32_t stride, uint32_t firstVertex,
                       uint32_t triangles) override {
        auto it = buffers_.find(buffer);
        if (it == buffers_.end() || triangles == 0 || stride == 0) return;
        if (uint64_t(firstVertex + triangles * 3) * stride > it->second.size()) return;
        const uint8_t* base = it->second.data();
        applyRenderStates();
        const bool pretransformed = (fvf & kFvfXyzRhw) != 0;
        applyViewport(pretransformed);
        // A pre-transformed position has four floats, any other has three. With a colour and two
        // coordinate sets, a pre-transformed vertex has its colour at 16 and its sets at 20 and
        // 28.
        uint32_t offset = pretransformed ? 16 : 12;
        const bool diffuse = (fvf & kFvfDiffuse) != 0;
        const uint32_t colourOffset = offset;
        if (diffuse) offset += 4;
        const uint32_t sets = (fvf >> 8) & 0xF;
        uint32_t texOffset[8] = {};
        for (uint32_t i = 0; i < sets && i < 8; ++i) texOffset[i] = offset + i * 8;

        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, GLsizei(stride), base);
        if (diffuse) {
            glEnableClientState(GL_COLOR_ARRAY);
            // GL_BGRA as the component count makes GL read the bytes as blue, green, red, alpha,
            // which is how a 0xAARRGGBB value lies in little-endian memory.
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, GLsizei(stride), base + colourOffset);
        } else {
            glDisableClientState(GL_COLOR_ARRAY);
            // Without a colour array GL uses the current colour, so it is set to white, which
            // leaves a modulated texture unchanged.
            glColor4f(1, 1, 1, 1);
        }
        applyStages(sets, texOffset, stride, base);
        glDrawArrays(GL_TRIANGLES, GLint(firstVertex), GLsizei(triangles * 3));
    }

    // The matrix is copied, so the caller's array need not outlive the call. transformed_ never
    // goes back to false: after the first call even identity matrices take the path in
    // applyViewport that remaps depth.
    void setTransform(TransformState which, const float* m) override {
        if (which > kTransformProjection || m == nullptr) return;
        std::memcpy(transforms_[which], m, sizeof transforms_[which]);
        transformed_ = true;
    }

    // Clears the current viewport's rectangle only, as the map's own clear expects.
    void clearTargets(bool colour, bool depth, uint32_t value) override {
        if (!colour && !depth) return;
        const Viewport& v = viewport_;
        glViewport(0, 0, width_, height_);
        glEnable(GL_SCISSOR_TEST);
        // glClear ignores the viewport but obeys the scissor, so the scissor carries the
        // rectangle. With a height of 600, a viewport at y 0 and 100 high starts at GL's y 500.
        glScissor(v.x, height_ - v.y - v.height, v.width, v.height);
        GLbitfield bits = 0;
        if (colour) {
            // The value is packed as alpha, red, green, blue from the top byte down: 0x80FF0000
            // clears to full red with alpha 128/255.
            glClearColor(float((value >> 16) & 0xFF) / 255.0f, float((value >> 8) & 0xFF) / 255.0f,
                         float(value & 0xFF) / 255.0f, float(value >> 24) / 255.0f);
            bits |= GL_COLOR_BUFFER_BIT;
        }
        if (depth) {
            glClearDepth(1.0);
            // A depth clear is subject to the depth mask, so writing has to be on for it to have
            // any effect.
            glDepthMask(GL_TRUE);
            bits |= GL_DEPTH_BUFFER_BIT;
        }
        glClear(bits);
        // This may switch off a scissor set by the caller; applyViewport puts it back at the next
        // draw.
        glDisable(GL_SCISSOR_TEST);
    }

    void setViewport(const Viewport& viewport) override { viewport_ = viewport; }
    // Null turns the scissor off. The rectangle is copied and stays in force across viewport
    // changes.
    void setScissor(const Rect* rect) override {
        scissored_ = rect != nullptr;
        if (rect != nullptr) scissor_ = *rect;
    }
    Viewport viewport() const override { return viewport_; }

    // Clears the whole back buffer whatever viewport and scissor are set. The scissor has to go
    // off first because it would clip the clear; the next draw restores both.
    void clear(uint32_t colour) override {
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, width_, height_);
        glClearColor(float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                     float(colour & 0xFF) / 255.0f, float(colour >> 24) / 255.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    void beginScene() override {}
    // Starts the queued commands without waiting for them; finish is the call that waits.
    void endScene() override { glFlush(); }
    void present() override { SDL_GL_SwapWindow(sdlMainWindow()); }

    void finish() override { glFinish(); }

    // Returns the back buffer top row first. GL hands rows over from the bottom, so the loop
    // reverses them: in a picture 600 high, row 0 comes from row 599. Pixels are four bytes wide,
    // so the pack alignment adds no padding.
    Image readBackBuffer() override {
        Image image;
        image.width = width_;
        image.height = height_;
        image.pixels.resize(size_t(width_) * size_t(height_));
        glFinish();
        glReadBuffer(GL_BACK);
        std::vector<uint32_t> rows(image.pixels.size());
        glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
        for (int32_t y = 0; y < height_; ++y)
            std::memcpy(&image.pixels[size_t(y) * size_t(width_)], &rows[size_t(height_ - 1 - y) * size_t(width_)],
                        size_t(width_) * 4);
        return image;
    }

    // Copies a back buffer rectangle to the texture's origin. The rectangle must lie inside the
    // back buffer and fit the texture, otherwise nothing is copied.
    bool copyBackBuffer(TextureId texture, int32_t x, int32_t y, int32_t width, int32_t height) override {
        auto it = textures_.find(texture);
        if (it == textures_.end() || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > width_ ||
            y + height > height_ || width > it->second.width || height > it->second.height)
            return false;
        useUnit(0);
        glBindTexture(GL_TEXTURE_2D, it->second.name);
        bound_[0] = 0;
        while (glGetError() != GL_NO_ERROR) {
        }
        glReadBuffer(GL_BACK);
        // Converts the top-based y to the rectangle's lower edge in GL: with a height of 600, y 10
        // and 20 rows, reading starts at 570.
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, height_ - y - height, width, height);
        return glGetError() == GL_NO_ERROR;
    }

    // Accepts only 32 by 32 pictures. When SDL cannot build the new cursor, the previous one stays
    // in use.
    bool setCursorImage(const Image& picture, int32_t hotX, int32_t hotY) override {
        if (picture.width != 32 || picture.height != 32 || picture.pixels.size() != 32 * 32) return false;
        // The surface made next points into these pixels instead of copying them, so they are kept
        // in a member that outlives it.
        cursorPixels_ = picture.pixels;
        SDL_Surface* surface = SDL_CreateRGBSurfaceFrom(cursorPixels_.data(), 32, 32, 32, 32 * 4, 0x00FF0000,
                                                        0x0000FF00, 0x000000FF, 0xFF000000);
        if (surface == nullptr) return false;
        SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hotX, hotY);
        SDL_FreeSurface(surface);
        if (cursor == nullptr) return false;
        // The new cursor is put in place before the old one is freed, so SDL is never asked to
        // free the cursor it is showing.
        SDL_SetCursor(cursor);
        if (cursor_ != nullptr) SDL_FreeCursor(cursor_);
        cursor_ = cursor;
        return true;
    }

    void showCursor(bool show) override {
        if (show && cursor_ != nullptr) SDL_SetCursor(cursor_);
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    }

    // The window system moves the colour cursor itself.
    void setCursorPosition(int32_t, int32_t) override {}
    bool colourCursor() const override { return true; }

    uint64_t textureMemory() const override { return physicalMemory(); }

private:
    // Skips the GL call when the unit is already active. Each change of unit has to go through
    // here, or activeUnit_ and the bindings recorded by unit would no longer match GL.
    void useUnit(int unit) {
        if (activeTexture_ != nullptr && unit != activeUnit_) {
            activeTexture_(GL_TEXTURE0 + GLenum(unit));
            activeUnit_ = unit;
        }
    }

    // Sends the recorded states in full at every draw, so it does not depend on what earlier calls
    // left in GL.
    void applyRenderStates() {
        if (render_[kRsAlphaBlendEnable] != 0) {
            glEnable(GL_BLEND);
            glBlendFunc(blendFactor(render_[kRsSrcBlend]), blendFactor(render_[kRsDestBlend]));
        } else {
            glDisable(GL_BLEND);
        }
        if (render_[kRsAlphaTestEnable] != 0) {
            glEnable(GL_ALPHA_TEST);
            // Only the low eight bits of the reference count, scaled to GL's 0..1 range: 0x80
            // becomes 128/255, about 0.502.
            glAlphaFunc(compareFunc(render_[kRsAlphaFunc]), float(render_[kRsAlphaRef] & 0xFF) / 255.0f);
        } else {
            glDisable(GL_ALPHA_TEST);
        }
        if (render_[kRsZEnable] != 0) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        // GL's default winding is in force, where counterclockwise triangles face front. Mode 2
        // therefore drops clockwise triangles and mode 3 counterclockwise ones; any other value
        // draws both.
        if (render_[kRsCullMode] == 2) {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
        } else if (render_[kRsCullMode] == 3) {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
        } else {
            glDisable(GL_CULL_FACE);
        }
        if (render_[kRsFogEnable] != 0) glEnable(GL_FOG);
        else glDisable(GL_FOG);
        glDisable(GL_LIGHTING);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }

    // Sets viewport, scissor and matrices for one draw. Both matrices are reset first because a
    // previous draw may have left its projection loaded.
    void applyViewport(bool pretransformed) {
        const Viewport& v = viewport_;
        glViewport(v.x, height_ - v.y - v.height, v.width, v.height);
        glDepthRange(v.minZ, v.maxZ);
        if (scissored_) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(scissor_.left, height_ - scissor_.bottom, scissor_.width(), scissor_.height());
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        if (pretransformed) {
            // Screen pixels with their centres on whole numbers, as the vertices expect.
            glMatrixMode(GL_PROJECTION);
            // The half-pixel shift puts whole coordinates on pixel centres: with x 0 and width 800
            // the edges are -0.5 and 799.5, so a vertex at 0 lands at GL's 0.5. Bottom is given
            // the larger y so that y grows downwards.
            glOrtho(double(v.x) - 0.5, double(v.x + v.width) - 0.5, double(v.y + v.height) - 0.5, double(v.y) - 0.5,
                    -2.0, 2.0);
            glMatrixMode(GL_MODELVIEW);
        } else if (transformed_) {
            // Row vectors through world, view and projection, then depth 0..1 moved to GL's
            // -1..1 (z' = 2z - w). Row after row read by GL as columns is the transpose GL
            // multiplies column vectors with.
            float m[16];
            multiply(transforms_[kTransformWorld], transforms_[kTransformView], m);
            float p[16];
            multiply(m, transforms_[kTransformProjection], p);
            // Applied last, to clip coordinates. With w = 1, depth 0 becomes -1 and depth 1 stays
            // 1; x, y and w pass through unchanged.
            static const float depth[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, -1, 1};
            multiply(p, depth, m);
            glMatrixMode(GL_PROJECTION);
            glLoadMatrixf(m);
            glMatrixMode(GL_MODELVIEW);
        }
    }

    // Product a times b of row-major matrices, so with row vectors a applies first. out must not
    // overlap a or b, since it is written while both are still being read.
    static void multiply(const float* a, const float* b, float* out) {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k) sum += a[i * 4 + k] * b[k * 4 + j];
                out[i * 4 + j] = sum;
            }
    }

    // Maps an argument's low four bits to a combiner source; higher bits are ignored. The current
    // colour at stage 0 has no earlier stage to come from, so it is the vertex colour.
    GLint source(uint32_t arg, int stage) const {
        switch (arg & 0xF) {
        case kArgDiffuse: return GL_PRIMARY_COLOR;
        case kArgTexture: return GL_TEXTURE;
        case kArgTFactor: return GL_CONSTANT;
        default: return stage == 0 ? GL_PRIMARY_COLOR : GL_PREVIOUS;
        }
    }

    // Sets up one combiner, for either colour or alpha. GL_REPLACE reads only the first source, so
    // selecting the second argument means moving it into the first slot. Operations other than the
    // two selections multiply.
    void combine(GLenum modeName, GLenum src0, GLenum src1, uint32_t op, uint32_t arg1, uint32_t arg2, int stage) {
        GLint mode = GL_MODULATE;
        GLint a = source(arg1, stage), b = source(arg2, stage);
        if (op == kOpSelectArg1) {
            mode = GL_REPLACE;
        } else if (op == kOpSelectArg2) {
            mode = GL_REPLACE;
            a = b;
        }
        glTexEnvi(GL_TEXTURE_ENV, modeName, mode);
        glTexEnvi(GL_TEXTURE_ENV, src0, a);
        glTexEnvi(GL_TEXTURE_ENV, src1, b);
    }

    // Walks the stages in order and programs one texture unit for each. The first stage whose
    // colour operation is disabled ends the chain, even if later stages are enabled.
    void applyStages(uint32_t sets, const uint32_t* texOffset, uint32_t stride, const uint8_t* base) {
        bool on = true;
        for (int s = 0; s < units_; ++s) {
            useUnit(s);
            if (clientActiveTexture_ != nullptr) clientActiveTexture_(GL_TEXTURE0 + GLenum(s));
            const uint32_t* st = stages_[s];
            auto it = textures_.find(stageTexture_[s]);
            on = on && st[kTssColorOp] != kOpDisable;
            if (!on || it == textures_.end()) {
                glDisable(GL_TEXTURE_2D);
                glDisableClientState(GL_TEXTURE_COORD_ARRAY);
                // A stage without a picture passes the colour on; a disabled one ends the chain.
                if (!on) {
                    // Units past the end may still be enabled from an earlier draw with more
                    // stages, and GL would go on applying them.
                    for (int rest = s + 1; rest < units_; ++rest) {
                        useUnit(rest);
                        glDisable(GL_TEXTURE_2D);
                        if (clientActiveTexture_ != nullptr) clientActiveTexture_(GL_TEXTURE0 + GLenum(rest));
                        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
                    }
                    break;
                }
                continue;
            }
            glEnable(GL_TEXTURE_2D);
            // The cache compares ids, not GL names. Live ids are never 0, so an entry cleared by
            // an upload or a release always leads to a new bind.
            if (bound_[s] != stageTexture_[s]) {
                glBindTexture(GL_TEXTURE_2D, it->second.name);
                bound_[s] = stageTexture_[s];
            }
            const bool linearMin = st[kTssMinFilter] >= kFilterLinear;
            const bool linearMag = st[kTssMagFilter] >= kFilterLinear;
            // GL keeps filters and wrapping in the texture object, while here they belong to the
            // stage. They are set again at each draw because the texture may last have been used
            // with other settings.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linearMin ? GL_LINEAR : GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linearMag ? GL_LINEAR : GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, st[kTssAddressU] == kAddressClamp ? GL_CLAMP_TO_EDGE : GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, st[kTssAddressV] == kAddressClamp ? GL_CLAMP_TO_EDGE : GL_REPEAT);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
            const uint32_t factor = render_[kRsTextureFactor];
            // The stage constant is unpacked from 0xAARRGGBB into GL's red, green, blue, alpha
            // order.
            const float fc[4] = {float((factor >> 16) & 0xFF) / 255.0f, float((factor >> 8) & 0xFF) / 255.0f,
                                 float(factor & 0xFF) / 255.0f, float(factor >> 24) / 255.0f};
            glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, fc);
            combine(GL_COMBINE_RGB, GL_SRC0_RGB, GL_SRC1_RGB, st[kTssColorOp], st[kTssColorArg1], st[kTssColorArg2], s);
            uint32_t alphaOp = st[kTssAlphaOp];
            if (alphaOp == kOpDisable) alphaOp = kOpSelectArg1;   // keeps the alpha it was given
            // A disabled alpha operation under an enabled colour one becomes a copy of the
            // incoming alpha, so it does not end the chain.
            combine(GL_COMBINE_ALPHA, GL_SRC0_ALPHA, GL_SRC1_ALPHA, alphaOp,
                    st[kTssAlphaOp] == kOpDisable ? kArgCurrent : st[kTssAlphaArg1], st[kTssAlphaArg2], s);
            // The mask keeps the index within the eight entries of texOffset, even when the vertex
            // format declares more sets.
            const uint32_t set = st[kTssTexCoordIndex] & 7;
            if (set < sets) {
                glEnableClientState(GL_TEXTURE_COORD_ARRAY);
                glTexCoordPointer(2, GL_FLOAT, GLsizei(stride), base + texOffset[set]);
            } else {
                glDisableClientState(GL_TEXTURE_COORD_ARRAY);
                // The vertices lack the requested set, so every one samples at coordinate 0,0
                // instead of at whatever coordinate was current.
                glMultiTexCoord2f(GL_TEXTURE0 + GLenum(s), 0.0f, 0.0f);
            }
        }
        useUnit(0);
        if (clientActiveTexture_ != nullptr) clientActiveTexture_(GL_TEXTURE0);
    }

    SDL_GLContext context_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    PixelFormat format_ = kFormatX8R8G8B8;
    CompressedTexImage2D compressedTexImage_ = nullptr;
    ActiveTexture activeTexture_ = nullptr;
    ActiveTexture clientActiveTexture_ = nullptr;
    bool s3tc_ = false;
    int units_ = 1;
    int activeUnit_ = 0;
    std::map<TextureId, GlTexture> textures_;
    std::map<BufferId, std::vector<uint8_t>> buffers_;
    TextureId nextTexture_ = 1;
    BufferId nextBuffer_ = 1;
    uint32_t render_[kRenderStateCount] = {};
    uint32_t stages_[kStageCount][kStageStateCount] = {};
    TextureId stageTexture_[kStageCount] = {};
    // The texture id last bound on each unit, or 0 when that is unknown. Code that binds outside
    // applyStages must zero the entry for its unit.
    TextureId bound_[kStageCount] = {};
    Viewport viewport_;
    Rect scissor_;
    bool scissored_ = false;
    // World, view and projection, row after row; set once any of them is not identity.
    float transforms_[3][16] = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                                {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                                {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    bool transformed_ = false;
    std::vector<uint32_t> cursorPixels_;
    SDL_Cursor* cursor_ = nullptr;
};

// Sets the channel sizes to ask SDL for. Formats not named here get eight bits a colour, and only
// kFormatA8R8G8B8 asks for alpha.
void setColourBits(PixelFormat format) {
    int r = 8, g = 8, b = 8, a = 0;
    if (format == kFormatR5G6B5) {
        r = 5; g = 6; b = 5;
    } else if (format == kFormatX1R5G5B5) {
        r = g = b = 5;
    } else if (format == kFormatA8R8G8B8) {
        a = 8;
    }
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, r);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, g);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, b);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a);
}

} // namespace

// Checks the request, sizes the main window to it and creates the context. On failure it returns
// null with the reason in error; on success error is left alone. The window must exist beforehand
// and stays the property of its owner.
std::unique_ptr<GpuDevice> createDevice(const DeviceRequest& request, std::string& error) {
    SDL_Window* window = sdlMainWindow();
    if (window == nullptr) {
        error = "no window";
        return nullptr;
    }
    if (request.adapter < 0 || request.adapter >= adapterCount()) {
        error = "no such display adapter";
        return nullptr;
    }
    if (request.width <= 0 || request.height <= 0) {
        error = "empty back buffer";
        return nullptr;
    }
    setColourBits(request.colour);
    // A 16-bit depth format asks for 16 bits, any other known one for 24, and none for 0.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, request.depth == kFormatD16 ? 16 : request.depth != kFormatUnknown ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, request.depth == kFormatD24S8 ? 8 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, request.multisample > 1 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, request.multisample > 1 ? request.multisample : 0);
    SDL_SetWindowSize(window, request.width, request.height);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    // A software driver builds each frame's scene in memory it frees when the frame is done.
    // Left to itself the allocator hands that memory back to the system every frame, and
    // faulting it in again costs several times the drawing (a frame of the whole map: 200 ms
    // against 35 ms); a trim threshold keeps up to 32 MB of freed memory for the next frame.
    // A frame of thousands of small draws (status bars of many flags over the whole map)
    // grows the heap well past that, a page run at a time: growing it by 64 MB a step (and
    // keeping as much when it shrinks) took such a frame from 250 ms to 45.
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
    // Both settings hold for the whole process, so they shape the program's own allocations as
    // well as the driver's.
    mallopt(M_TOP_PAD, 64 << 20);
    return std::make_unique<GlDevice>(context, request);
}

} // namespace plat
