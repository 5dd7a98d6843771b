// A drawing device that records what the display asks of it: textures made, buffer locks
// and draw calls, states and viewports. Vertex data lands in real memory so tests can read it.
#pragma once
#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "platform/gpu.h"

// Stands in for the graphics device without drawing: setters keep the latest state, and
// drawTriangles stores a copy of the state in force with each call. Tests read the public members
// directly and change the switches among them to play a device with fewer abilities.
class RecordingDevice final : public plat::GpuDevice {
public:
    // The texture, scissor and viewport are copied at the time of the call, so later state changes
    // do not alter a recorded draw.
    struct Draw {
        plat::BufferId buffer;
        uint32_t fvf, stride, firstVertex, triangles;
        plat::TextureId texture0;
        std::optional<plat::Rect> scissor;
        plat::Viewport viewport;   // the viewport the draw was clipped to
    };
    struct LockCall {
        plat::BufferId buffer;
        uint32_t offset, size;
        bool discard;
    };
    struct TextureRecord {
        int32_t width, height;
        plat::PixelFormat format;
        bool compressed = false;
        std::vector<uint32_t> pixels;
    };

    int32_t width = 1024, height = 768;
    bool compressedTextures = true;
    bool cursorInColour = true;
    std::vector<Draw> draws;
    std::vector<LockCall> locks;
    std::map<plat::TextureId, TextureRecord> textures;
    std::map<plat::BufferId, std::vector<uint8_t>> buffers;
    // Keyed by stage and state; holds the last value set.
    std::map<std::pair<int, uint32_t>, uint32_t> stageStates;
    std::map<uint32_t, uint32_t> renderStates;
    plat::TextureId bound[plat::kStageCount] = {};
    plat::Viewport view{0, 0, 1024, 768, 0.0f, 1.0f};
    std::vector<plat::Viewport> viewports;
    // Counts clear() alone; clearTargets() is recorded in targetClears.
    int clears = 0;

    int32_t backBufferWidth() const override { return width; }
    int32_t backBufferHeight() const override { return height; }
    plat::PixelFormat backBufferFormat() const override { return plat::kFormatX8R8G8B8; }

    plat::TextureId createTexture(int32_t w, int32_t h, plat::PixelFormat format) override {
        // 0 stands for no texture, which is why next_ starts at 1.
        if (w <= 0 || h <= 0) return 0;
        textures[next_] = TextureRecord{w, h, format, false, std::vector<uint32_t>(size_t(w) * size_t(h))};
        return next_++;
    }
    bool updateTexture(plat::TextureId id, int32_t x, int32_t y, int32_t w, int32_t h, const uint32_t* pixels,
                       int32_t row) override {
        auto it = textures.find(id);
        // A rectangle that leaves the texture is refused whole, before a pixel is written.
        if (it == textures.end() || x < 0 || y < 0 || x + w > it->second.width || y + h > it->second.height) return false;
        for (int32_t j = 0; j < h; ++j)
            for (int32_t i = 0; i < w; ++i)
                it->second.pixels[size_t(y + j) * size_t(it->second.width) + size_t(x + i)] = pixels[size_t(j) * size_t(row) + size_t(i)];
        return true;
    }
    bool uploadCompressed(plat::TextureId id, int32_t, int32_t, const uint8_t*, size_t) override {
        // The compressed data is not kept; only the flag tells that an upload came.
        if (!compressedTextures || textures.count(id) == 0) return false;
        textures[id].compressed = true;
        return true;
    }
    bool canCompressedTextures() const override { return compressedTextures; }
    void releaseTexture(plat::TextureId id) override { textures.erase(id); }

    plat::BufferId createVertexBuffer(uint32_t bytes) override {
        // Textures and buffers draw from one counter, so an id never names both.
        buffers[next_].assign(bytes, 0);
        return next_++;
    }
    void releaseVertexBuffer(plat::BufferId id) override { buffers.erase(id); }
    uint8_t* lockVertexBuffer(plat::BufferId id, uint32_t offset, uint32_t size, bool discard) override {
        // Recorded before the check, so a refused lock appears in the list too.
        locks.push_back({id, offset, size, discard});
        auto it = buffers.find(id);
        // Added in 64 bits: in 32 bits an offset near the top plus the size could wrap round to a
        // small number and pass.
        if (it == buffers.end() || uint64_t(offset) + size > it->second.size()) return nullptr;
        // Points into the buffer's own storage, so writes land at once and unlocking has nothing
        // to do. The pointer holds until the buffer is released; creating others does not move it.
        return it->second.data() + offset;
    }
    void unlockVertexBuffer(plat::BufferId) override {}

    void setRenderState(plat::RenderState s, uint32_t v) override { renderStates[s] = v; }
    void setStageState(int stage, plat::StageState s, uint32_t v) override { stageStates[{stage, s}] = v; }
    void setTexture(int stage, plat::TextureId t) override { bound[stage] = t; }
    uint32_t stage(int s, plat::StageState state) const {
        // A state never set reads as 0xFFFFFFFF, so it cannot be mistaken for one set to 0, and
        // asking does not add an entry as indexing the map would.
        auto it = stageStates.find({s, state});
        return it == stageStates.end() ? 0xFFFFFFFFu : it->second;
    }

    void drawTriangles(plat::BufferId buffer, uint32_t fvf, uint32_t stride, uint32_t first, uint32_t triangles) override {
        draws.push_back({buffer, fvf, stride, first, triangles, bound[0], scissor, view});
    }
    void setTransform(plat::TransformState which, const float* m) override {
        // m has to hold 16 floats, and which is used directly as an index into the three matrices.
        std::copy(m, m + 16, transforms[which]);
    }
    void clearTargets(bool colour, bool depth, uint32_t) override { targetClears.push_back({colour, depth}); }
    void setViewport(const plat::Viewport& v) override {
        // view is what the next draw copies; viewports keeps the whole sequence.
        view = v;
        viewports.push_back(v);
    }
    plat::Viewport viewport() const override { return view; }
    // The scissor rectangle each draw was limited to (empty: none).
    std::optional<plat::Rect> scissor;
    void setScissor(const plat::Rect* rect) override {
        // The rectangle is copied, so the caller's need not outlive the call; null lifts the
        // limit.
        scissor = rect != nullptr ? std::optional<plat::Rect>(*rect) : std::nullopt;
    }
    void clear(uint32_t) override { ++clears; }
    void beginScene() override {}
    void endScene() override {}
    void present() override {}
    plat::Image readBackBuffer() override { return {}; }
    // Copies of the back buffer into a texture (none unless a test lets the device copy).
    bool canCopyBackBuffer = false;
    std::vector<plat::TextureId> backBufferCopies;
    bool copyBackBuffer(plat::TextureId id, int32_t, int32_t, int32_t, int32_t) override {
        // Only the texture's id is noted on success; its pixels stay as they were.
        if (!canCopyBackBuffer || textures.count(id) == 0) return false;
        backBufferCopies.push_back(id);
        return true;
    }
    bool setCursorImage(const plat::Image& picture, int32_t hx, int32_t hy) override {
        cursor = picture;
        hotX = hx;
        hotY = hy;
        return true;
    }
    void showCursor(bool show) override { cursorShown = show; }
    void setCursorPosition(int32_t, int32_t) override {}
    bool colourCursor() const override { return cursorInColour; }
    uint64_t textureMemory() const override { return 1ull << 30; }

    float transforms[3][16] = {};
    std::vector<std::pair<bool, bool>> targetClears;   // colour, depth
    plat::Image cursor;
    // -1 until a cursor picture is set, so a hot spot at 0, 0 can be told from none.
    int32_t hotX = -1, hotY = -1;
    bool cursorShown = false;

private:
    uint32_t next_ = 1;
};
