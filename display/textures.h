// Textures: every picture the program draws, linked into the display's texture list so that
// it can be found by name and made again when its device picture is missing; image
// surfaces (pictures kept in memory) and the copy of a surface into a texture.
#pragma once
#include <cstdint>
#include <string>

#include "core/lists.h"
#include "platform/gpu.h"
#include "platform/images.h"
#include "platform/types.h"

class Display;

// Loader filters: none keeps pixels as they are, linear blends them when the size changes.
constexpr uint32_t kLoadFilterNone = 1;
constexpr uint32_t kLoadFilterLinear = 3;

// The largest picture file read (bytes).
constexpr uint64_t kMaxPictureFileBytes = 256ull << 20;

class Texture : public CLListItem {
public:
    // A texture filled at run time: made at the given size in the format (the default
    // format when 0, the back buffer's when backBufferFormat is set).
    Texture(Display& display, int32_t width, int32_t height, plat::PixelFormat format, bool backBufferFormat);
    // A texture from a file; a leading '-' defers the load until restore.
    static Texture* constructScaled(Display& display, const char* fileName, plat::PixelFormat format, float scale);
    ~Texture() override;

    HRESULT create(int32_t width, int32_t height);
    HRESULT loadFromFile(int32_t width, int32_t height);
    // Makes a missing device picture again (from the file, else at the last size).
    static void restore(Texture* texture);

    struct LevelDesc {
        plat::PixelFormat format = plat::kFormatUnknown;
        int32_t width = 0;
        int32_t height = 0;
    };
    struct ImageInfo {
        int32_t width = 0;
        int32_t height = 0;
        uint32_t fileFormat = 0;   // 0 PNG, 1 JPEG, 2 DDS
    };

    Display& display;
    plat::TextureId texture = 0;
    char fileName[64] = {};
    LevelDesc levelDesc;
    ImageInfo imageInfo;
    uint32_t filter = 0;
    plat::PixelFormat format = plat::kFormatUnknown;
    float scale = 1.0f;

private:
    explicit Texture(Display& display);
};

// The format of a texture asked for with format 0.
plat::PixelFormat defaultTextureFormat();

// The texture of that file (a leading '-' is ignored), else a new deferred or loaded one
// in DXT5 at scale 1 (unit sheets in high resolution) or 2.
Texture* findTexture(Display& display, const char* fileName);

struct PngHeader {
    int32_t width = 0;
    int32_t height = 0;
    uint64_t fileSize = 0;
    plat::PixelFormat format = plat::kFormatUnknown;
};
// Width and height (low halves), file size and a format guess from the first 33 bytes.
HRESULT readPngHeader(const char* fileName, PngHeader& header);

// Loads a picture file into an image surface; an empty slot is first made at the file's
// size (from the PNG header; else the back buffer's). The format is kept for the record:
// surfaces hold 32-bit pixels.
HRESULT loadImageSurface(Display& display, const char* fileName, plat::PixelFormat format, plat::Image& slot);
// An image surface of the size (0: the back buffer's); empty when a size stays 0.
plat::Image createImageSurface(const Display& display, int32_t width, int32_t height);

// Copies a part of a surface into a part of the texture's level 0, scaling with the filter.
HRESULT loadFromSurface(Texture& texture, const plat::Rect* destination, const plat::Image& source,
                        const plat::Rect* sourceRect, uint32_t filter);

// Releases the device pictures of every listed texture (before the device goes).
void releaseTextureObjects(Display& display);
// Destroys every texture of the list, at exit.
void clearTextureList(Display& display);

// Decodes a picture file (PNG, JPEG or DDS) from the game folder; false with a reason.
bool readPictureFile(const char* fileName, plat::Image& image, std::string& error,
                     int64_t maxPixels = plat::kMaxInterfacePixels);
// Scales pixels to a new size: nearest with kLoadFilterNone, else bilinear.
plat::Image scaleImage(const plat::Image& source, const plat::Rect& sourceRect, int32_t width, int32_t height,
                       uint32_t filter);
