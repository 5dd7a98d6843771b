// 2-D batches on a recording device: draw calls per texture and filter change, the batch
// restart, texture coordinates, mirroring, boxes and bevels, clipping and the fade's curve.
#include "display/drawing.h"

#include <gtest/gtest.h>

#include "world/settings.h"
#include "display/display.h"
#include "display/textures.h"
#include "tests/display/recording_device.h"

namespace {

// Gives each test a display of its own on a 640 x 480 recording device. The global settings are
// replaced by fresh ones because drawing reads them, and a stored UseVideofix would change the
// number of draw calls.
class Drawing : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = gRegistrySettings;
        gRegistrySettings = RegistrySettings{};
        device_.width = 640;
        device_.height = 480;
        device_.view = plat::Viewport{0, 0, 640, 480, 0.0f, 1.0f};
        attachDevice(d_, &device_, 640, 480);
    }
    void TearDown() override {
        // The tests never delete their textures themselves. The list is cleared while the device
        // is still attached.
        clearTextureList(d_);
        detachDevice(d_);
        gRegistrySettings = saved_;
    }
    // The constructor takes no scale, so for any scale but 1 the texture is created again once the
    // scale is set. A 128-pixel picture at scale 2 then gets a 64-pixel texture.
    Texture* texture(int w, int h, float scale = 1.0f) {
        Texture* t = new Texture(d_, w, h, plat::kFormatA8R8G8B8, false);
        if (scale != 1.0f) {
            t->scale = scale;
            t->create(w, h);
        }
        return t;
    }
    // The rectangles filled so far, from the screen batch's vertices (left-top and right-bottom).
    std::vector<plat::Rect> filled() const {
        // A quad takes six vertices, of which the second is its left-top and the third its
        // right-bottom. Vertices lie half a pixel before the asked position, so 10 is stored as
        // 9.5 and adding 0.5 gives 10 again. Only quads since the batch last began at 0 are seen.
        std::vector<plat::Rect> out;
        for (uint32_t i = 0; i < d_.screenBatch.count; i += 6) {
            const ScreenVertex& lt = d_.screenBatch.vertices[i + 1];
            const ScreenVertex& rb = d_.screenBatch.vertices[i + 2];
            out.push_back({int32_t(lt.x + 0.5f), int32_t(lt.y + 0.5f), int32_t(rb.x + 0.5f), int32_t(rb.y + 0.5f)});
        }
        return out;
    }

    RecordingDevice device_;
    Display d_;
    RegistrySettings saved_;
};

TEST_F(Drawing, DrawCallsFollowTextureChanges) {
    Texture* a = texture(64, 64);
    Texture* b = texture(64, 64);
    drawRect(d_, a, 0, 0, 1, 10, 10, 0xFFFFFFFFu, nullptr, 3);
    drawRect(d_, a, 20, 0, 1, 10, 10, 0xFFFFFFFFu, nullptr, 3);
    flushAllBatches(d_);
    ASSERT_EQ(device_.draws.size(), 1u);
    // Two quads of two triangles each share one call, as texture and filter are the same.
    EXPECT_EQ(device_.draws[0].triangles, 4u);
    EXPECT_EQ(device_.draws[0].fvf, kFvfScreen);
    EXPECT_EQ(device_.draws[0].stride, 36u);
    drawRect(d_, a, 0, 0, 1, 10, 10, 0xFFFFFFFFu, nullptr, 3);
    drawRect(d_, b, 0, 0, 1, 10, 10, 0xFFFFFFFFu, nullptr, 3);
    drawRect(d_, b, 0, 0, 1, 10, 10, 0xFFFFFFFFu, nullptr, 0);   // a filter change flushes too
    flushAllBatches(d_);
    // One call from before and three new ones: texture a, texture b with filter 3, and texture b
    // with filter 0.
    EXPECT_EQ(device_.draws.size(), 4u);
    EXPECT_EQ(device_.draws[1].texture0, a->texture);
    EXPECT_EQ(device_.draws[2].texture0, b->texture);
}

TEST_F(Drawing, BatchRestartsWithADiscardingLock) {
    for (int i = 0; i < 100; ++i) drawRect(d_, nullptr, float(i), 0, 1, 4, 4, 0xFF000000u, nullptr, 0);
    // The 100th quad found 594 vertices: the 99 before were drawn and the batch began at 0.
    ASSERT_EQ(device_.draws.size(), 1u);
    // 99 quads of two triangles make 198; the 100th quad is alone in the new batch, with its six
    // vertices.
    EXPECT_EQ(device_.draws[0].triangles, 198u);
    EXPECT_EQ(d_.screenBatch.count, 6u);
    flushAllBatches(d_);
    ASSERT_EQ(device_.locks.size(), 2u);
    EXPECT_TRUE(device_.locks[1].discard);
    EXPECT_EQ(device_.locks[1].offset, 0u);
    drawRect(d_, nullptr, 0, 0, 1, 4, 4, 0xFF000000u, nullptr, 0);
    flushAllBatches(d_);
    EXPECT_FALSE(device_.locks.back().discard);   // later ranges keep what was drawn
    // The next range starts after the six vertices already drawn, at 36 bytes each, so byte 216.
    EXPECT_EQ(device_.locks.back().offset, 6u * 36u);
    for (const auto& lock : device_.locks) EXPECT_LE(lock.offset + lock.size, kQuadBufferBytes);
}

TEST_F(Drawing, SourceRectanglesAndMirrors) {
    Texture* t = texture(128, 128, 2.0f);   // made at 64 x 64 from a 128-pixel picture
    ASSERT_EQ(t->levelDesc.width, 64);
    const SourceRect from{0, 0, 32, 32};
    drawRect(d_, t, 10, 20, 1, 32, 32, 0xFFFFFFFFu, &from, 3);
    const ScreenVertex& lt = d_.screenBatch.vertices[1];
    const ScreenVertex& rb = d_.screenBatch.vertices[2];
    EXPECT_FLOAT_EQ(lt.u, 0.0f);
    // Source rectangles count in pixels of the original picture: 32 / 128 = 0.25. Dividing by the
    // texture's own 64 would give 0.5.
    EXPECT_FLOAT_EQ(rb.u, 0.25f);
    EXPECT_FLOAT_EQ(lt.x, 9.5f);
    EXPECT_FLOAT_EQ(lt.y, 19.5f);
    EXPECT_FLOAT_EQ(rb.x, 41.5f);
    drawRect(d_, t, 10, 20, 1, -32, 32, 0xFFFFFFFFu, &from, 3);   // a negative width mirrors
    // Vertex 7 is the left-top of the second quad. Its position stays at 9.5 and only the texture
    // coordinates change sides, so mirroring does not move the picture.
    const ScreenVertex& mlt = d_.screenBatch.vertices[7];
    EXPECT_FLOAT_EQ(mlt.u, 0.25f);
    EXPECT_FLOAT_EQ(mlt.x, 9.5f);
    EXPECT_FLOAT_EQ(mlt.maskU, 1.0f);
    const plat::Rect dest{100, 100, 150, 130};
    drawTexture(d_, 0xFFFFFFFFu, t, &dest, &from, kMirrorVertical);
    const ScreenVertex& vlt = d_.screenBatch.vertices[13];
    // Vertex 13 is the left-top of the third quad; the vertical mirror gives it the source's
    // bottom edge, 32 / 128.
    EXPECT_FLOAT_EQ(vlt.v, 0.25f);
}

TEST_F(Drawing, EdgedRectanglesAndBevelColours) {
    // Left and right are both 10, so the rectangle has no width and is refused.
    EXPECT_EQ(drawEdgedRect(d_, false, 2, 1, 10, 10, 10, 20, 0, 0), E_INVALIDARG);
    ASSERT_EQ(drawEdgedRect(d_, false, 2, 1, 10, 10, 20, 20, 0xFF808080u, 0xFF000000u), S_OK);
    // The centre comes first, then the top, left, bottom and right strips. A thickness of 2 puts
    // them outside the rectangle, from 10 - 2 = 8 to 20 + 2 = 22.
    const std::vector<plat::Rect> outside = {{10, 10, 20, 20}, {8, 8, 22, 10}, {8, 8, 10, 22}, {8, 20, 22, 22}, {20, 8, 22, 22}};
    EXPECT_EQ(filled(), outside);
    // Vertex 6 opens the top strip and vertex 18 the bottom one, after the six vertices of the
    // centre.
    EXPECT_EQ(d_.screenBatch.vertices[6].colour, bevelLight(0xFF808080u));
    EXPECT_EQ(d_.screenBatch.vertices[18].colour, bevelDark(0xFF808080u));
    // The batch is rewound by hand so that filled() sees only the next call's quads.
    d_.screenBatch.count = d_.screenBatch.firstUnflushed = 0;
    d_.screenBatch.pending = false;
    // A negative thickness puts the strips inside, and the last colour of 0 leaves out the centre,
    // so four rectangles remain.
    drawEdgedRect(d_, true, -2, 2, 10, 10, 20, 20, 0xFF808080u, 0);
    const std::vector<plat::Rect> inside = {{10, 10, 20, 12}, {10, 10, 12, 20}, {10, 18, 20, 20}, {18, 10, 20, 20}};
    EXPECT_EQ(filled(), inside);
    EXPECT_EQ(d_.screenBatch.vertices[0].colour, bevelDark(0xFF808080u));   // sunken: dark top
    // The light shade averages each channel with 255, so 0x20 becomes (32 + 255) / 2 = 143 = 0x8F;
    // the dark one halves it to 0x10. Alpha stays 0x80 in both.
    EXPECT_EQ(bevelLight(0x80204060u), 0x808F9FAFu);
    EXPECT_EQ(bevelDark(0x80204060u), 0x80102030u);
}

TEST_F(Drawing, ClipRectangles) {
    struct Case {
        plat::Rect rect;
        HRESULT result;
        plat::Viewport viewport;
    };
    // Rectangles are given by their edges, viewports by position and size. The third is cut at the
    // 640 x 480 client area, leaving 40 x 80.
    const Case cases[] = {
        {{10, 10, 50, 60}, S_OK, {10, 10, 40, 50}},
        {{-5, 0, 50, 50}, S_OK, {0, 0, 50, 50}},
        {{600, 400, 700, 500}, S_OK, {600, 400, 40, 80}},
        {{700, 10, 800, 50}, E_FAIL, {}},   // wholly right of the client area
        {{10, 500, 50, 600}, E_FAIL, {}},   // wholly below it
        {{-50, -50, -10, -10}, E_FAIL, {}},
        {{30, 30, 30, 60}, E_FAIL, {}},
    };
    for (const Case& c : cases) {
        setFullViewport(d_);
        EXPECT_EQ(setClipViewport(d_, c.rect), c.result) << c.rect.left << "," << c.rect.top;
        // A refused rectangle must leave the full viewport on the device, not a partly changed
        // one.
        const plat::Viewport expected = c.result == S_OK ? c.viewport : d_.fullViewport;
        EXPECT_EQ(device_.view, expected) << c.rect.left << "," << c.rect.top;
    }
    setFullViewport(d_);
    ASSERT_EQ(pushClipRect(d_, plat::Rect{100, 100, 200, 200}), S_OK);
    plat::Viewport base;
    // base receives the clip in force before the call, which popClipRect later puts back. The
    // overlap runs from 150 to 200 both ways, so it is 50 x 50.
    EXPECT_EQ(intersectClipRect(d_, &base, plat::Rect{150, 150, 300, 300}), S_OK);
    EXPECT_EQ(device_.view, (plat::Viewport{150, 150, 50, 50, 0.0f, 1.0f}));
    // This rectangle ends at 100, where even the outer clip only begins, so nothing overlaps.
    EXPECT_EQ(intersectClipRect(d_, nullptr, plat::Rect{0, 0, 100, 100}), E_FAIL);
    popClipRect(d_, &base);
    EXPECT_EQ(device_.view, (plat::Viewport{100, 100, 100, 100, 0.0f, 1.0f}));
    // A clip change draws what was collected first.
    drawRect(d_, nullptr, 0, 0, 1, 5, 5, 0xFF000000u, nullptr, 0);
    const size_t draws = device_.draws.size();
    popClipRect(d_, nullptr);
    EXPECT_EQ(device_.draws.size(), draws + 1);
}

TEST_F(Drawing, FadeCurve) {
    // Mode 1 fades in from black: 90 % black at the start, clear in the last tenth.
    EXPECT_NEAR(fadeAlpha(1, true, 1000, 1000, 1500), 0.9f, 1e-5f);
    EXPECT_NEAR(fadeAlpha(1, true, 1000, 1750, 1500), 0.4f, 1e-5f);
    EXPECT_EQ(fadeAlpha(1, true, 1000, 2400, 1500), 0.0f);
    // Mode 0 fades out: the black grows, squared without a picture.
    EXPECT_NEAR(fadeAlpha(0, true, 1000, 1000, 1500), 0.1f, 1e-5f);
    EXPECT_NEAR(fadeAlpha(0, false, 1000, 1000, 1500), 0.01f, 1e-5f);
    // At the end the share passed plus 0.1 would be 1.1, which is held at 1.
    EXPECT_EQ(fadeAlpha(0, true, 1000, 2500, 1500), 1.0f);
    // A length of zero gives a finished fade instead of a division by zero.
    EXPECT_EQ(fadeAlpha(1, true, 1000, 1000, 0), 0.0f);
}

TEST_F(Drawing, StateBlocksAndTheVideofixPath) {
    EXPECT_EQ(device_.renderStates[plat::kRsAlphaBlendEnable], 1u);
    EXPECT_EQ(device_.renderStates[plat::kRsAlphaRef], 8u);
    EXPECT_EQ(device_.stage(1, plat::kTssColorOp), plat::kOpDisable);
    Texture* t = texture(8, 8);
    drawRect(d_, t, 0, 0, 1, 8, 8, 0xFFFFFFFFu, nullptr, 3);
    EXPECT_EQ(device_.stage(0, plat::kTssColorOp), plat::kOpModulate);
    drawRect(d_, nullptr, 0, 0, 1, 8, 8, 0xFFFFFFFFu, nullptr, 3);
    // Without a texture the stage must take the vertex colour alone, or the quad would still be
    // mixed with the last texture.
    EXPECT_EQ(device_.stage(0, plat::kTssColorOp), plat::kOpSelectArg1);
    EXPECT_EQ(device_.stage(0, plat::kTssColorArg1), plat::kArgDiffuse);
    // Waiting quads are drawn and the records emptied around the switch, so the counts below
    // belong to the three new quads only.
    flushAllBatches(d_);
    gRegistrySettings.set(settings_flag::UseVideofix, true);
    device_.draws.clear();
    device_.locks.clear();
    for (int i = 0; i < 3; ++i) drawRect(d_, nullptr, 0, 0, 1, 8, 8, 0xFFFFFFFFu, nullptr, 3);
    flushAllBatches(d_);
    EXPECT_EQ(device_.draws.size(), 3u);   // every quad by itself
    for (const auto& lock : device_.locks) EXPECT_TRUE(lock.discard);
}

} // namespace
