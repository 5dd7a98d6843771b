// Textures and picture files: the PNG header, sizes and scale, deferred names, failed loads,
// DDS with and without compressed-texture support, and a table of damaged pictures.
#include "display/textures.h"

#include <gtest/gtest.h>

#include <cstring>

#include "world/settings.h"
#include "display/display.h"
#include "platform/images.h"
#include "tests/display/recording_device.h"
#include "tests/temp_game_folder.h"

namespace sf = settings_flag;

namespace {

// Each pixel encodes its own position: x in red, y in green, a fixed 0x40 in blue, so a test can
// tell which source pixel it is looking at. Pixel (3, 40) is 0xFF032840. Past x 255 the extra bit
// falls into the alpha byte, which is already full, so red simply starts again from 0: x 299 gives
// red 0x2B.
plat::Image pattern(int w, int h) {
    plat::Image im;
    im.width = w;
    im.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) im.pixels.push_back(0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | 0x40);
    return im;
}

// A failed encode is recorded as a test failure but does not stop the test; the bytes come back as
// a string because put() takes file contents in that form.
std::string pngBytes(const plat::Image& im) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(plat::encodePng(im, out));
    return std::string(out.begin(), out.end());
}

// A DDS file of one DXT5 level; every block opaque red.
std::string ddsBytes(int w, int h, size_t cutBlocks = 0) {
    // The magic word and the header take 4 + 124 = 128 bytes; fields not set below stay zero.
    std::string s(128, '\0');
    // Copies the value in the machine's own byte order, which matches the file format only on a
    // little-endian host.
    auto put = [&s](size_t at, uint32_t v) { std::memcpy(&s[at], &v, 4); };
    std::memcpy(&s[0], "DDS ", 4);
    put(4, 124);
    put(12, uint32_t(h));
    put(16, uint32_t(w));
    put(76, 32);
    put(80, 0x4);
    std::memcpy(&s[84], "DXT5", 4);
    // Sizes round up to whole 4 x 4 blocks: 8 x 8 gives 2 * 2 = 4 blocks, 64 x 64 gives 256.
    // cutBlocks leaves that many off the end while the header still promises them; it must not
    // exceed the block count, or the unsigned subtraction wraps.
    const size_t blocks = size_t((w + 3) / 4) * size_t((h + 3) / 4) - cutBlocks;
    for (size_t i = 0; i < blocks; ++i) {
        const uint8_t block[16] = {255, 255, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
        s.append(reinterpret_cast<const char*>(block), 16);
    }
    return s;
}

// An 8 x 8 JPEG of one colour (200, 40, 30).
const uint8_t kRedJpeg[] = {
    0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01,
    0x00, 0x01, 0x00, 0x00, 0xff, 0xdb, 0x00, 0x43, 0x00, 0x02, 0x01, 0x01, 0x01, 0x01, 0x01, 0x02,
    0x01, 0x01, 0x01, 0x02, 0x02, 0x02, 0x02, 0x02, 0x04, 0x03, 0x02, 0x02, 0x02, 0x02, 0x05, 0x04,
    0x04, 0x03, 0x04, 0x06, 0x05, 0x06, 0x06, 0x06, 0x05, 0x06, 0x06, 0x06, 0x07, 0x09, 0x08, 0x06,
    0x07, 0x09, 0x07, 0x06, 0x06, 0x08, 0x0b, 0x08, 0x09, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x06, 0x08,
    0x0b, 0x0c, 0x0b, 0x0a, 0x0c, 0x09, 0x0a, 0x0a, 0x0a, 0xff, 0xdb, 0x00, 0x43, 0x01, 0x02, 0x02,
    0x02, 0x02, 0x02, 0x02, 0x05, 0x03, 0x03, 0x05, 0x0a, 0x07, 0x06, 0x07, 0x0a, 0x0a, 0x0a, 0x0a,
    0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a,
    0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a,
    0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0xff, 0xc0,
    0x00, 0x11, 0x08, 0x00, 0x08, 0x00, 0x08, 0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11,
    0x01, 0xff, 0xc4, 0x00, 0x15, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0xff, 0xc4, 0x00, 0x14, 0x10, 0x01, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xc4,
    0x00, 0x15, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x08, 0x09, 0xff, 0xc4, 0x00, 0x14, 0x11, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xda, 0x00, 0x0c, 0x03,
    0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3f, 0x00, 0x96, 0xc0, 0x1f, 0xd5, 0x11, 0xff, 0xd9,
};

// Gives each test default settings at 32 bits per pixel and a display attached to a recording
// device. The settings are global, so they are saved before and put back after; a test may change
// them freely.
class Textures : public TempGameFolder {
protected:
    void SetUp() override {
        TempGameFolder::SetUp();
        saved_ = gRegistrySettings;
        gRegistrySettings = RegistrySettings{};
        gRegistrySettings.gamerezBpp = 32;
        attachDevice(display_, &device_, 1024, 768);
    }
    void TearDown() override {
        // The list is cleared while the device is still attached, and before the settings go back.
        // The tests do not delete the textures that constructScaled returns.
        clearTextureList(display_);
        detachDevice(display_);
        gRegistrySettings = saved_;
        TempGameFolder::TearDown();
    }
    // Declared before display_, so it is destroyed after the display that was given its address.
    RecordingDevice device_;
    Display display_;
    RegistrySettings saved_;
};

TEST_F(Textures, PngHeaderGivesSizeFileSizeAndFormatGuess) {
    put("GRAPHICS/A.PNG", pngBytes(pattern(300, 200)));
    PngHeader h;
    ASSERT_EQ(readPngHeader("GRAPHICS\\A.PNG", h), S_OK);
    EXPECT_EQ(h.width, 300);
    EXPECT_EQ(h.height, 200);
    EXPECT_EQ(h.format, plat::kFormatA8R8G8B8);
    // 33 bytes are the 8-byte signature plus the 25-byte IHDR chunk, so a whole picture must be
    // larger.
    EXPECT_GT(h.fileSize, 33u);
    // Only the signature, with no IHDR after it to read a size from.
    put("SHORT.PNG", std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(readPngHeader("SHORT.PNG", h), E_FAIL);
    // Long enough for a header, but the signature is wrong.
    put("JPEG.PNG", std::string(40, '\xff'));
    EXPECT_EQ(readPngHeader("JPEG.PNG", h), E_FAIL);
    EXPECT_EQ(readPngHeader("MISSING.PNG", h), E_FAIL);
    // h held 300 from the successful read above, so a failure must clear the old values too.
    EXPECT_EQ(h.width, 0);
}

TEST_F(Textures, ScaleAndSquareRules) {
    put("GRAPHICS/A.PNG", pngBytes(pattern(300, 200)));
    // The scale divides the file's size: 300 x 200 at 2.0 becomes 150 x 100.
    Texture* t = Texture::constructScaled(display_, "GRAPHICS\\A.PNG", plat::kFormatUnknown, 2.0f);
    ASSERT_NE(t->texture, 0u);
    EXPECT_EQ(t->levelDesc.width, 150);
    EXPECT_EQ(t->levelDesc.height, 100);
    EXPECT_EQ(device_.textures[t->texture].format, plat::kFormatA8R8G8B8);
    // Linear filtering blends neighbours: a pixel of the halved picture is not one of the file's.
    const uint32_t p = device_.textures[t->texture].pixels[0];
    // Column 0 of the pattern has no red, so any red in the first pixel must come from its
    // neighbours.
    EXPECT_NE(p & 0x00FF0000u, 0u);
    gRegistrySettings.set(sf::OverrideSqTex, true);
    // With the flag set, the height is raised to the width instead of keeping the picture's
    // proportions.
    Texture* square = Texture::constructScaled(display_, "GRAPHICS\\A.PNG", plat::kFormatUnknown, 2.0f);
    EXPECT_EQ(square->levelDesc.width, 150);
    EXPECT_EQ(square->levelDesc.height, 150);
    gRegistrySettings.set(sf::OverrideSqTex, false);
    gRegistrySettings.gamerezBpp = 16;
    Texture sized(display_, 64, 32, plat::kFormatUnknown, false);
    EXPECT_EQ(sized.levelDesc.format, plat::kFormatA4R4G4B4);
    EXPECT_EQ(sized.levelDesc.width, 64);
}

TEST_F(Textures, DeferredNamesAndFindTexture) {
    put("GRAPHICS/TBITS.PNG", pngBytes(pattern(8, 8)));
    const int32_t before = display_.textures.count;
    // The leading '-' is dropped from the stored name and puts off the load: the texture is listed
    // but has no device texture until restore() reads the file.
    Texture* deferred = findTexture(display_, "-GRAPHICS\\TBITS.PNG");
    ASSERT_NE(deferred, nullptr);
    EXPECT_STREQ(deferred->fileName, "GRAPHICS\\TBITS.PNG");
    EXPECT_EQ(deferred->texture, 0u);
    // Looking up the plain name finds the deferred entry, so the count grows by one and not two.
    EXPECT_EQ(findTexture(display_, "GRAPHICS\\TBITS.PNG"), deferred);
    EXPECT_EQ(display_.textures.count, before + 1);
    EXPECT_EQ(deferred->format, plat::kFormatDXT5);
    EXPECT_EQ(deferred->scale, 2.0f);
    Texture::restore(deferred);
    EXPECT_NE(deferred->texture, 0u);
    // The default scale of 2 is applied at restore: 8 / 2 = 4.
    EXPECT_EQ(deferred->levelDesc.width, 4);
}

TEST_F(Textures, JpegPicturesLoad) {
    put("GRAPHICS/PHOTO.JPG", std::string(reinterpret_cast<const char*>(kRedJpeg), sizeof kRedJpeg));
    Texture* t = Texture::constructScaled(display_, "GRAPHICS\\PHOTO.JPG", plat::kFormatUnknown, 1.0f);
    ASSERT_NE(t->texture, 0u);
    EXPECT_EQ(t->levelDesc.width, 8);
    EXPECT_EQ(t->imageInfo.fileFormat, 1u);
    // Index 27 is row 3, column 3 of the 8-pixel-wide picture. JPEG is lossy, so the colours are
    // compared with a tolerance.
    const uint32_t p = device_.textures[t->texture].pixels[27];
    EXPECT_NEAR(int((p >> 16) & 0xFF), 200, 6);
    EXPECT_NEAR(int((p >> 8) & 0xFF), 40, 6);
    EXPECT_EQ(p >> 24, 0xFFu);
}

TEST_F(Textures, MissingFileLeavesAnEmptyTextureThatRestoreLeavesAlone) {
    // Set to success first, so that the error seen below can only come from this load.
    display_.lastTextureError = S_OK;
    Texture* t = Texture::constructScaled(display_, "GRAPHICS\\NONE.PNG", plat::kFormatUnknown, 1.0f);
    EXPECT_EQ(t->texture, 0u);
    EXPECT_STREQ(t->fileName, "");
    EXPECT_NE(display_.lastTextureError, S_OK);
    // A failed load has an empty name, and restore() must not create a device texture for it.
    const size_t made = device_.textures.size();
    Texture::restore(t);
    EXPECT_EQ(t->texture, 0u);
    EXPECT_EQ(device_.textures.size(), made);
}

TEST_F(Textures, DdsUsesCompressedBlocksOrDecodesThem) {
    put("GRAPHICS/M.DDS", ddsBytes(8, 8));
    Texture* t = Texture::constructScaled(display_, "GRAPHICS\\M.DDS", plat::kFormatDXT5, 1.0f);
    ASSERT_NE(t->texture, 0u);
    EXPECT_TRUE(device_.textures[t->texture].compressed);
    // The same file is loaded again on a device without compressed textures; its blocks must then
    // arrive as plain 32-bit pixels.
    device_.compressedTextures = false;
    Texture* u = Texture::constructScaled(display_, "GRAPHICS\\M.DDS", plat::kFormatDXT5, 1.0f);
    ASSERT_NE(u->texture, 0u);
    EXPECT_FALSE(device_.textures[u->texture].compressed);
    EXPECT_EQ(device_.textures[u->texture].pixels[0], 0xFFFF0000u);
}

TEST_F(Textures, DamagedPicturesAreRefusedWithoutHarm) {
    std::string png = pngBytes(pattern(16, 16));
    std::string badCrc = png;
    // Signature 8, chunk length 4, type 4 and data 13 make 29, so this is the first CRC byte.
    badCrc[29] ^= 0x55;   // inside IHDR: its CRC no longer matches
    std::string huge = png;
    // PNG stores the width big-endian in bytes 16 to 19.
    huge[16] = 0x00, huge[17] = 0x01, huge[18] = 0x00, huge[19] = 0x00;   // width 65,536
    std::string jpeg("\xff\xd8\xff\xe0");
    jpeg.append(64, '\x13');
    // The short DDS has 253 of its 256 blocks, and the header-only one ends inside the 128-byte
    // header. All cases are written under the same .PNG name, whatever they contain.
    const std::pair<const char*, std::string> cases[] = {
        {"truncated PNG", png.substr(0, png.size() / 2)},
        {"bad CRC", badCrc},
        {"huge PNG", huge},
        {"JPEG garbage", jpeg},
        {"short DDS", ddsBytes(64, 64, 3)},
        {"DDS header only", ddsBytes(8, 8).substr(0, 100)},
        {"empty file", ""},
        {"text", "not a picture at all"},
    };
    for (const auto& [what, bytes] : cases) {
        put("GRAPHICS/BAD.PNG", bytes);
        // Reset in each round, or an error left by the previous case would satisfy the check.
        display_.lastTextureError = S_OK;
        Texture* t = Texture::constructScaled(display_, "GRAPHICS\\BAD.PNG", plat::kFormatUnknown, 1.0f);
        EXPECT_EQ(t->texture, 0u) << what;
        EXPECT_EQ(display_.lastTextureError, E_FAIL) << what;
        plat::Image image;
        std::string error;
        EXPECT_FALSE(readPictureFile("GRAPHICS\\BAD.PNG", image, error)) << what;
        EXPECT_FALSE(error.empty()) << what;
    }
}

TEST_F(Textures, ImageSurfacesAndCopiesIntoTextures) {
    put("GRAPHICS/CURSORS.PNG", pngBytes(pattern(32, 64)));
    plat::Image surface;
    ASSERT_EQ(loadImageSurface(display_, "GRAPHICS\\CURSORS.PNG", plat::kFormatA8R8G8B8, surface), S_OK);
    EXPECT_EQ(surface.width, 32);
    EXPECT_EQ(surface.height, 64);
    EXPECT_EQ(surface.at(3, 40), 0xFF000000u | 3u << 16 | 40u << 8 | 0x40);
    plat::Image notPng;
    put("X.JPG", std::string("\xff\xd8", 2));
    loadImageSurface(display_, "X.JPG", plat::kFormatUnknown, notPng);
    EXPECT_EQ(notPng.width, 1024);   // no PNG header: the back buffer's size
    Texture tile(display_, 16, 16, plat::kFormatA8R8G8B8, false);
    // Both rectangles are 4 x 4, so pixels are copied without scaling: source (2, 30), 0xFF021E40,
    // lands at (4, 4), index 4 * 16 + 4 = 68.
    const plat::Rect to{4, 4, 8, 8}, from{2, 30, 6, 34};
    ASSERT_EQ(loadFromSurface(tile, &to, surface, &from, kLoadFilterNone), S_OK);
    EXPECT_EQ(device_.textures[tile.texture].pixels[4 * 16 + 4], surface.at(2, 30));
    // Reaches to 20 in a 16 x 16 texture; such a copy is refused, not clipped.
    const plat::Rect outside{10, 10, 20, 20};
    EXPECT_EQ(loadFromSurface(tile, &outside, surface, &from, kLoadFilterNone), E_FAIL);
}

} // namespace
