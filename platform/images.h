// Picture files in memory: PNG and JPEG decoding (and PNG writing), DDS with DXT5 blocks.
// Every file is treated as untrusted: a damaged or oversized one is refused with a reason.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu.h"

namespace plat {

// The largest picture side accepted from a file.
constexpr int32_t kMaxImageSide = 8192;
// The most pixels a picture may hold, by use: a file's header is checked against it before
// any pixel memory is taken. Imagery tiles are drawn at 1024 x 1024 (larger files are
// scaled down); interface sheets, fonts and backgrounds are at most 2048 x 2048; a map's
// imagery overview covers the whole map.
constexpr int64_t kMaxImageryTilePixels = int64_t(2048) * 2048;
constexpr int64_t kMaxInterfacePixels = int64_t(2048) * 2048;
constexpr int64_t kMaxOverviewPixels = int64_t(4096) * 4096;
// The most scans a progressive JPEG may have (encoders use about ten): each scan is a pass
// over the whole picture. Scans that do not follow on from the ones before (a scan sent
// twice) are refused too.
constexpr int kMaxJpegScans = 64;

// Decodes a PNG or JPEG (told apart by their signatures) into 0xAARRGGBB pixels. A picture
// of more than maxPixels pixels, or one that ends before all its rows, is refused.
bool decodeImage(const uint8_t* data, size_t size, Image& image, std::string& error,
                 int64_t maxPixels = kMaxInterfacePixels);
bool decodePng(const uint8_t* data, size_t size, Image& image, std::string& error,
                 int64_t maxPixels = kMaxInterfacePixels);
bool decodeJpeg(const uint8_t* data, size_t size, Image& image, std::string& error,
                 int64_t maxPixels = kMaxInterfacePixels);

// Encodes the colour of 0xAARRGGBB pixels as a JPEG of the quality (1..100).
bool encodeJpeg(const Image& image, int quality, std::vector<uint8_t>& out);
// Encodes 0xAARRGGBB pixels as an RGBA PNG.
bool encodePng(const Image& image, std::vector<uint8_t>& out);
// Writes the pixels as a PNG file at a path of the file system (a screenshot); false when
// the picture cannot be encoded or the file cannot be written whole.
bool savePngFile(const Image& image, const std::string& path);

// A DDS file: either DXT5 blocks of level 0, or (for uncompressed 32-bit files) pixels.
struct DdsImage {
    int32_t width = 0;
    int32_t height = 0;
    bool compressed = false;
    std::vector<uint8_t> blocks;   // DXT5, ((w + 3) / 4) * ((h + 3) / 4) * 16 bytes
    Image pixels;
};
bool isDds(const uint8_t* data, size_t size);
// The header is checked against the file's size before any block is read.
bool parseDds(const uint8_t* data, size_t size, DdsImage& dds, std::string& error,
                 int64_t maxPixels = kMaxInterfacePixels);
// Decodes DXT5 blocks on the processor, for devices that cannot sample them.
Image decodeDxt5(const uint8_t* blocks, int32_t width, int32_t height);

} // namespace plat
