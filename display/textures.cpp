// The texture list, picture loading (PNG, JPEG, DDS) and image surfaces.
#include "display/textures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "core/log.h"
#include "world/settings.h"
#include "display/display.h"
#include "platform/files.h"
#include "platform/floatmode.h"
#include "platform/images.h"

namespace sf = settings_flag;

namespace {

// Loads, scales and uploads pictures, and keeps each Texture linked in its display's list from
// construction to destruction. A picture file is read whole, decoded to pixels or kept as
// compressed blocks, brought to the wanted size by scaleImage and handed to the device; only then
// does the Texture take the new handle and levelDesc. findTexture searches the list by name before
// it makes anything. releaseTextureObjects drops the device pictures but keeps the objects, and
// restore fills those whose handle is 0. Image surfaces take a separate path through
// readPictureFile and stay in memory until loadFromSurface copies them into a texture.
void copyName(char (&to)[64], const char* from) {
    std::memset(to, 0, sizeof to);
    if (from != nullptr) std::strncpy(to, from, sizeof to - 1);
}

// Sizes divided by the scale, truncated.
int32_t scaled(int32_t size, float scale) { return int32_t(float(size) * (1.0f / scale)); }

} // namespace

plat::PixelFormat defaultTextureFormat() {
    return gRegistrySettings.gamerezBpp == 16 ? plat::kFormatA4R4G4B4 : plat::kFormatA8R8G8B8;
}

// Linking here puts every texture on the list whichever way it is built, and the destructor undoes
// it. clearTextureList calls delete on what it finds, so a texture still listed by then must have
// come from new.
Texture::Texture(Display& owner) : display(owner) { CLListItem::addtail(display.textures, this); }

Texture::Texture(Display& owner, int32_t width, int32_t height, plat::PixelFormat asked, bool backBufferFormat)
    : Texture(owner) {
    filter = 0;
    format = backBufferFormat ? display.backBufferFormat : (asked == plat::kFormatUnknown ? defaultTextureFormat() : asked);
    scale = 1.0f;
    create(width, height);
}

Texture* Texture::constructScaled(Display& display, const char* name, plat::PixelFormat asked, float scale) {
    Texture* t = new (std::nothrow) Texture(display);
    if (t == nullptr) return nullptr;
    // A name such as -A.PNG is stored as A.PNG without loading; its zero size makes the later
    // restore take the size from the file.
    const bool deferred = name != nullptr && name[0] == '-';
    copyName(t->fileName, deferred ? name + 1 : name);
    t->filter = kLoadFilterNone;
    t->format = asked == plat::kFormatUnknown ? defaultTextureFormat() : asked;
    t->scale = scale;
    if (deferred) {
        t->levelDesc.width = 0;
        t->levelDesc.height = 0;
    } else if (t->fileName[0] != 0) {
        t->loadFromFile(0, 0);
    } else {
        t->create(0, 0);
    }
    return t;
}

Texture::~Texture() {
    CLListItem::remove(display.textures, this);
    if (texture != 0 && display.device != nullptr) display.device->releaseTexture(texture);
    texture = 0;
}

HRESULT Texture::create(int32_t width, int32_t height) {
    // Squaring runs before scaling: 100 by 60 becomes 100 by 100, then 50 by 50 at scale 2.
    if (gRegistrySettings.has(sf::OverrideSqTex)) width = height = std::max(width, height);
    if (scale != 1.0f) {
        width = scaled(width, scale);
        height = scaled(height, scale);
    }
    if (texture != 0 && display.device != nullptr) display.device->releaseTexture(texture);
    // The old picture is given up before the new one is made, so after a failure texture is 0
    // while levelDesc still holds the previous size.
    texture = 0;
    const plat::TextureId made = display.device != nullptr ? display.device->createTexture(width, height, format) : 0;
    if (made == 0) {
        display.lastTextureError = E_FAIL;
        return E_FAIL;
    }
    texture = made;
    levelDesc = LevelDesc{format, width, height};
    return S_OK;
}

bool readPictureFile(const char* fileName, plat::Image& image, std::string& error, int64_t maxPixels) {
    const auto bytes = plat::readFile(fileName, kMaxPictureFileBytes);
    if (!bytes) {
        error = "cannot be read";
        return false;
    }
    if (plat::isDds(bytes->data(), bytes->size())) {
        plat::DdsImage dds;
        if (!plat::parseDds(bytes->data(), bytes->size(), dds, error, maxPixels)) return false;
        image = dds.compressed ? plat::decodeDxt5(dds.blocks.data(), dds.width, dds.height) : std::move(dds.pixels);
        return true;
    }
    return plat::decodeImage(bytes->data(), bytes->size(), image, error, maxPixels);
}

plat::Image scaleImage(const plat::Image& source, const plat::Rect& from, int32_t width, int32_t height,
                       uint32_t filter) {
    plat::Image out;
    if (width <= 0 || height <= 0 || from.width() <= 0 || from.height() <= 0) return out;
    out.width = width;
    out.height = height;
    out.pixels.resize(size_t(width) * size_t(height));
    const int32_t sw = from.width(), sh = from.height();
    auto sample = [&](int32_t x, int32_t y) {
        // x and y count from the source rectangle's corner, and clamping keeps bilinear neighbours
        // inside it, so pixels beyond the crop never bleed in.
        x = std::clamp(x, 0, sw - 1) + from.left;
        y = std::clamp(y, 0, sh - 1) + from.top;
        return source.at(x, y);
    };
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint32_t pixel;
            if (filter == kLoadFilterNone || (sw == width && sh == height)) {
                // Nearest sampling: from 4 source columns to 8, x 5 reads 5 * 4 / 8 = 2. The
                // 64-bit product keeps large sizes from overflowing.
                pixel = sample(int32_t(int64_t(x) * sw / width), int32_t(int64_t(y) * sh / height));
            } else {
                // Bilinear from the centre of the destination pixel.
                const float fx = (float(x) + 0.5f) * float(sw) / float(width) - 0.5f;
                const float fy = (float(y) + 0.5f) * float(sh) / float(height) - 0.5f;
                // Rounding down matters for negatives: widening 4 columns to 8 puts x 0 at -0.25,
                // which gives x0 -1 and ax 0.75, and both samples clamp to column 0.
                const int32_t x0 = int32_t(std::floor(fx)), y0 = int32_t(std::floor(fy));
                const float ax = fx - float(x0), ay = fy - float(y0);
                const uint32_t p[4] = {sample(x0, y0), sample(x0 + 1, y0), sample(x0, y0 + 1), sample(x0 + 1, y0 + 1)};
                pixel = 0;
                for (int c = 0; c < 32; c += 8) {
                    const float top = float((p[0] >> c) & 0xFF) * (1 - ax) + float((p[1] >> c) & 0xFF) * ax;
                    const float bottom = float((p[2] >> c) & 0xFF) * (1 - ax) + float((p[3] >> c) & 0xFF) * ax;
                    const float v = top * (1 - ay) + bottom * ay + 0.5f;
                    pixel |= uint32_t(std::clamp(int32_t(v), 0, 255)) << c;
                }
            }
            out.pixels[size_t(y) * size_t(width) + size_t(x)] = pixel;
        }
    }
    return out;
}

// Loads fileName at the given size, where 0 means take it from the file. The old device picture
// goes first, so every failure leaves texture at 0.
HRESULT Texture::loadFromFile(int32_t width, int32_t height) {
    if (scale != 1.0f && (width == 0 || height == 0) && std::strstr(fileName, ".PNG") != nullptr) {
        PngHeader header;
        // The result can be ignored: a failed read leaves both sizes 0, and they are then filled
        // from the decoded picture. Reading them now lets the scale apply, so a 512-wide PNG at
        // scale 2 loads 256 wide.
        readPngHeader(fileName, header);
        width = header.width;
        height = header.height;
    }
    const bool square = gRegistrySettings.has(sf::OverrideSqTex);
    if (square) width = height = std::max(width, height);
    uint32_t useFilter = filter;
    if (scale != 1.0f) {
        width = scaled(width, scale);
        height = scaled(height, scale);
        if (useFilter == kLoadFilterNone) useFilter = kLoadFilterLinear;
    }
    if (texture != 0 && display.device != nullptr) display.device->releaseTexture(texture);
    texture = 0;
    auto fail = [this](const char* why) {
        // The trace needs the name, so it comes before the clearing. With an empty name, restore
        // no longer tries this file and findTexture no longer finds the texture under it.
        debugTrace("Picture %s not loaded: %s\n", fileName, why);
        fileName[0] = 0;
        display.lastTextureError = E_FAIL;
        return E_FAIL;
    };
    if (display.device == nullptr) return fail("no drawing device");
    plat::GpuDevice& device = *display.device;
    const auto bytes = plat::readFile(fileName, kMaxPictureFileBytes);
    if (!bytes) return fail("the file cannot be read");
    std::string error;
    plat::Image image;
    plat::DdsImage dds;
    const bool isDds = plat::isDds(bytes->data(), bytes->size());
    if (isDds) {
        if (!plat::parseDds(bytes->data(), bytes->size(), dds, error)) return fail(error.c_str());
        imageInfo = ImageInfo{dds.width, dds.height, 2};
    } else {
        if (!plat::decodeImage(bytes->data(), bytes->size(), image, error)) return fail(error.c_str());
        imageInfo = ImageInfo{image.width, image.height, uint32_t(bytes->size() >= 2 && (*bytes)[0] == 0xFF ? 1 : 0)};
    }
    if (width == 0) width = imageInfo.width;
    if (height == 0) height = imageInfo.height;
    // Squared again because the sizes may only just have come from the picture: 300 by 200 becomes
    // 300 by 300.
    if (square && width != height) width = height = std::max(width, height);
    if (width <= 0 || height <= 0 || width > plat::kMaxImageSide || height > plat::kMaxImageSide)
        return fail("size out of range");
    const plat::TextureId made = device.createTexture(width, height, format);
    if (made == 0) return fail("the device refused the texture");
    bool done = false;
    // Compressed blocks can be uploaded untouched only when format and size both match, since
    // scaling needs pixels. If the device cannot take them or the upload fails, done stays false
    // and the blocks are decoded below.
    if (isDds && dds.compressed && format == plat::kFormatDXT5 && width == dds.width && height == dds.height &&
        device.canCompressedTextures())
        done = device.uploadCompressed(made, width, height, dds.blocks.data(), dds.blocks.size());
    if (!done) {
        if (isDds) image = dds.compressed ? plat::decodeDxt5(dds.blocks.data(), dds.width, dds.height) : std::move(dds.pixels);
        const plat::Image sized = image.width == width && image.height == height
                                      ? std::move(image)
                                      : scaleImage(image, plat::Rect{0, 0, image.width, image.height}, width, height, useFilter);
        done = device.updateTexture(made, 0, 0, width, height, sized.pixels.data(), width);
    }
    if (!done) {
        // The new handle is not yet stored in texture, so nothing else would release it.
        device.releaseTexture(made);
        return fail("the pixels could not be given to the device");
    }
    texture = made;
    levelDesc = LevelDesc{format, width, height};
    return S_OK;
}

// Does nothing while a device picture exists, so it can be called before each use. A texture
// without a file name gets new storage only; its former pixels must be supplied again by whoever
// filled it.
void Texture::restore(Texture* t) {
    if (t == nullptr || t->texture != 0) return;
    if (t->fileName[0] != 0)
        t->loadFromFile(t->levelDesc.width, t->levelDesc.height);
    else if (t->levelDesc.width > 0)
        t->create(t->levelDesc.width, t->levelDesc.height);
}

Texture* findTexture(Display& display, const char* name) {
    if (name == nullptr) return nullptr;
    const char* bare = name[0] == '-' ? name + 1 : name;
    for (CLListItem* i = display.textures.first; i != nullptr; i = i->next) {
        Texture* t = static_cast<Texture*>(i);
        if (std::strcmp(t->fileName, bare) == 0)
            return t;
    }
    const float scale = gRegistrySettings.has(sf::Unitbitshires) ? 1.0f : 2.0f;
    // A failed load still returns the object, with texture 0 and an empty name; null means a null
    // name or a failed allocation.
    return Texture::constructScaled(display, name, plat::kFormatDXT5, scale);
}

HRESULT readPngHeader(const char* fileName, PngHeader& header) {
    // Cleared first because callers go on to use the zero sizes after a failure.
    header = PngHeader{};
    const auto path = plat::resolvePath(fileName != nullptr ? fileName : "");
    if (!path) return E_FAIL;
    std::ifstream in(*path, std::ios::binary);
    if (!in) return E_FAIL;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0);
    uint8_t b[33] = {};
    in.read(reinterpret_cast<char*>(b), sizeof b);
    // Requires the 8-byte PNG signature plus the complete IHDR chunk, 33 bytes in all, though only
    // the first two signature bytes are compared.
    if (size < 0 || in.gcount() < 33 || b[0] != 0x89 || b[1] != 'P') return E_FAIL;
    header.fileSize = uint64_t(size);
    // PNG sizes are big-endian: bytes 4 and 0 give 4 << 8 | 0 = 1024.
    header.width = int32_t(b[18]) << 8 | b[19];
    header.height = int32_t(b[22]) << 8 | b[23];
    header.format = b[25] == 2 ? plat::kFormatR8G8B8 : b[25] == 6 ? plat::kFormatA8R8G8B8 : plat::kFormatUnknown;
    return S_OK;
}

plat::Image createImageSurface(const Display& display, int32_t width, int32_t height) {
    plat::Image image;
    if (width == 0) width = display.backBufferWidth;
    if (height == 0) height = display.backBufferHeight;
    if (width <= 0 || height <= 0 || width > plat::kMaxImageSide || height > plat::kMaxImageSide) return image;
    image.width = width;
    image.height = height;
    image.pixels.assign(size_t(width) * size_t(height), 0);
    return image;
}

HRESULT loadImageSurface(Display& display, const char* fileName, plat::PixelFormat, plat::Image& slot) {
    HRESULT header = S_OK;
    if (slot.empty()) {
        PngHeader h;
        // For a file without a PNG header, h stays zero and the slot gets the back buffer's size,
        // to which the picture is then scaled.
        header = readPngHeader(fileName, h);
        slot = createImageSurface(display, h.width, h.height);
    }
    if (fileName == nullptr || fileName[0] == 0) return header;
    plat::Image image;
    std::string error;
    if (!readPictureFile(fileName, image, error)) {
        debugTrace("Picture %s not loaded: %s\n", fileName, error.c_str());
        return E_FAIL;
    }
    if (slot.empty()) return E_FAIL;
    // An existing surface keeps its size and the picture is fitted to it, so the pixel count
    // agrees with slot.width and slot.height.
    if (image.width != slot.width || image.height != slot.height)
        image = scaleImage(image, plat::Rect{0, 0, image.width, image.height}, slot.width, slot.height, kLoadFilterNone);
    slot.pixels = std::move(image.pixels);
    return S_OK;
}

HRESULT loadFromSurface(Texture& texture, const plat::Rect* destination, const plat::Image& source,
                        const plat::Rect* sourceRect, uint32_t filter) {
    if (texture.texture == 0 || texture.display.device == nullptr || source.empty()) return E_FAIL;
    const plat::Rect to = destination ? *destination : plat::Rect{0, 0, texture.levelDesc.width, texture.levelDesc.height};
    const plat::Rect from = sourceRect ? *sourceRect : plat::Rect{0, 0, source.width, source.height};
    if (to.left < 0 || to.top < 0 || to.width() <= 0 || to.height() <= 0 || to.right > texture.levelDesc.width ||
        to.bottom > texture.levelDesc.height)
        return E_FAIL;
    if (from.left < 0 || from.top < 0 || from.width() <= 0 || from.height() <= 0 || from.right > source.width ||
        from.bottom > source.height)
        return E_FAIL;
    // Cropping and scaling in one step makes part exactly as wide as the target, which is why
    // to.width() serves as the row length.
    const plat::Image part = scaleImage(source, from, to.width(), to.height(), filter);
    return texture.display.device->updateTexture(texture.texture, to.left, to.top, to.width(), to.height(),
                                                 part.pixels.data(), to.width())
               ? S_OK
               : E_FAIL;
}

// Objects stay listed with texture 0, the state restore looks for. Call it while the device still
// exists, or the handles are dropped without being released.
void releaseTextureObjects(Display& display) {
    for (CLListItem* i = display.textures.first; i != nullptr; i = i->next) {
        Texture* t = static_cast<Texture*>(i);
        if (t->texture != 0 && display.device != nullptr) display.device->releaseTexture(t->texture);
        t->texture = 0;
    }
}

// Each delete unlinks the first item through the destructor, which is what moves the loop on.
void clearTextureList(Display& display) {
    while (display.textures.first != nullptr) delete static_cast<Texture*>(display.textures.first);
    clearListHead(display.textures);
}
