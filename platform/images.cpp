// Picture decoding over libpng (its simplified interface, which keeps its error jumps to
// itself) and libjpeg (with our own error manager), and the DDS reader with a DXT5 decoder.
#include "platform/images.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace plat {

namespace {

bool sizeAcceptable(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide;
}

uint32_t readLe32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// libjpeg calls error_exit on any fault and must not return; we jump back to the frame
// that started the decode, which holds nothing that needs destroying.
struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr info) {
    JpegError* e = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, e->message);
    longjmp(e->back, 1);
}

void jpegSilent(j_common_ptr, int) {}

// Plain C frame: only trivial locals live across setjmp. Returns malloc'd pixels or null.
uint32_t* jpegDecodeRaw(const uint8_t* data, size_t size, int32_t* width, int32_t* height, char* message,
                        size_t messageSize) {
    jpeg_decompress_struct info;
    JpegError err;
    uint32_t* volatile pixels = nullptr;
    uint8_t* volatile row = nullptr;
    info.err = jpeg_std_error(&err.manager);
    err.manager.error_exit = jpegErrorExit;
    err.manager.emit_message = jpegSilent;
    err.message[0] = 0;
    if (setjmp(err.back) != 0) {
        jpeg_destroy_decompress(&info);
        std::free(pixels);
        std::free(row);
        std::snprintf(message, messageSize, "%s", err.message);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (!sizeAcceptable(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        std::snprintf(message, messageSize, "picture size %ux%u out of range", unsigned(info.image_width),
                      unsigned(info.image_height));
        return nullptr;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const uint32_t w = info.output_width, h = info.output_height;
    pixels = static_cast<uint32_t*>(std::malloc(size_t(w) * h * 4));
    row = static_cast<uint8_t*>(std::malloc(size_t(w) * 3));
    if (pixels == nullptr || row == nullptr || info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        std::free(pixels);
        std::free(row);
        std::snprintf(message, messageSize, "cannot hold the picture");
        return nullptr;
    }
    while (info.output_scanline < h) {
        const uint32_t y = info.output_scanline;
        JSAMPROW rows[1] = {row};
        if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
        for (uint32_t x = 0; x < w; ++x)
            pixels[size_t(y) * w + x] = 0xFF000000u | uint32_t(row[x * 3]) << 16 | uint32_t(row[x * 3 + 1]) << 8 | row[x * 3 + 2];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::free(row);
    *width = int32_t(w);
    *height = int32_t(h);
    return pixels;
}

// Plain C frame as the decoder's. Returns malloc'd JPEG bytes (their count in *outSize) or null.
unsigned char* jpegEncodeRaw(const uint32_t* pixels, int32_t width, int32_t height, int quality,
                             unsigned long* outSize) {
    jpeg_compress_struct info;
    JpegError err;
    unsigned char* volatile out = nullptr;
    uint8_t* volatile row = nullptr;
    unsigned long size = 0;
    info.err = jpeg_std_error(&err.manager);
    err.manager.error_exit = jpegErrorExit;
    err.manager.emit_message = jpegSilent;
    if (setjmp(err.back) != 0) {
        jpeg_destroy_compress(&info);
        std::free(out);
        std::free(row);
        return nullptr;
    }
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    row = static_cast<uint8_t*>(std::malloc(size_t(width) * 3));
    if (row == nullptr) {
        jpeg_destroy_compress(&info);
        return nullptr;
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        const uint32_t* src = pixels + size_t(info.next_scanline) * size_t(width);
        for (int32_t x = 0; x < width; ++x) {
            row[x * 3] = uint8_t(src[x] >> 16);
            row[x * 3 + 1] = uint8_t(src[x] >> 8);
            row[x * 3 + 2] = uint8_t(src[x]);
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    out = buffer;
    jpeg_destroy_compress(&info);
    std::free(row);
    *outSize = size;
    return out;
}

// Expands 5:6:5 to 8:8:8.
uint32_t colour565(uint16_t c) {
    const uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

} // namespace

bool decodePng(const uint8_t* data, size_t size, Image& image, std::string& error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) {
        error = png.message;
        return false;
    }
    if (!sizeAcceptable(png.width, png.height)) {
        error = "picture size " + std::to_string(png.width) + "x" + std::to_string(png.height) + " out of range";
        png_image_free(&png);
        return false;
    }
    png.format = PNG_FORMAT_BGRA;   // bytes B, G, R, A: 0xAARRGGBB words on this machine
    Image out;
    out.width = int32_t(png.width);
    out.height = int32_t(png.height);
    out.pixels.resize(size_t(png.width) * png.height);
    if (!png_image_finish_read(&png, nullptr, out.pixels.data(), int32_t(png.width) * 4, nullptr)) {
        error = png.message;
        png_image_free(&png);
        return false;
    }
    image = std::move(out);
    return true;
}

bool decodeJpeg(const uint8_t* data, size_t size, Image& image, std::string& error) {
    char message[JMSG_LENGTH_MAX + 64] = {};
    int32_t w = 0, h = 0;
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) {
        error = "not a JPEG file";
        return false;
    }
    uint32_t* pixels = jpegDecodeRaw(data, size, &w, &h, message, sizeof message);
    if (pixels == nullptr) {
        error = message;
        return false;
    }
    image.width = w;
    image.height = h;
    image.pixels.assign(pixels, pixels + size_t(w) * size_t(h));
    std::free(pixels);
    return true;
}

bool decodeImage(const uint8_t* data, size_t size, Image& image, std::string& error) {
    if (size >= 8 && png_sig_cmp(data, 0, 8) == 0) return decodePng(data, size, image, error);
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) return decodeJpeg(data, size, image, error);
    error = "not a PNG or JPEG file";
    return false;
}

bool encodeJpeg(const Image& image, int quality, std::vector<uint8_t>& out) {
    if (image.empty() || image.pixels.size() != size_t(image.width) * size_t(image.height)) return false;
    unsigned long size = 0;
    unsigned char* bytes = jpegEncodeRaw(image.pixels.data(), image.width, image.height, quality, &size);
    if (bytes == nullptr) return false;
    out.assign(bytes, bytes + size);
    std::free(bytes);
    return true;
}

bool encodePng(const Image& image, std::vector<uint8_t>& out) {
    if (image.empty() || image.pixels.size() != size_t(image.width) * size_t(image.height)) return false;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_BGRA;
    png_alloc_size_t bytes = 0;
    if (!png_image_write_to_memory(&png, nullptr, &bytes, 0, image.pixels.data(), image.width * 4, nullptr))
        return false;
    out.resize(bytes);
    if (!png_image_write_to_memory(&png, out.data(), &bytes, 0, image.pixels.data(), image.width * 4, nullptr))
        return false;
    out.resize(bytes);
    return true;
}

bool savePngFile(const Image& image, const std::string& path) {
    std::vector<uint8_t> png;
    if (!encodePng(image, png)) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    return std::fclose(f) == 0 && ok;
}

bool isDds(const uint8_t* data, size_t size) { return size >= 4 && std::memcmp(data, "DDS ", 4) == 0; }

bool parseDds(const uint8_t* data, size_t size, DdsImage& dds, std::string& error) {
    if (size < 128 || !isDds(data, size) || readLe32(data + 4) != 124 || readLe32(data + 76) != 32) {
        error = "not a DDS file";
        return false;
    }
    const uint32_t height = readLe32(data + 12), width = readLe32(data + 16);
    if (!sizeAcceptable(width, height)) {
        error = "picture size out of range";
        return false;
    }
    const uint32_t pfFlags = readLe32(data + 80);
    const size_t available = size - 128;
    DdsImage out;
    out.width = int32_t(width);
    out.height = int32_t(height);
    if ((pfFlags & 0x4) != 0) {
        if (std::memcmp(data + 84, "DXT5", 4) != 0) {
            error = "only DXT5 compression is read";
            return false;
        }
        const size_t bytes = size_t((width + 3) / 4) * ((height + 3) / 4) * 16;
        if (bytes > available) {
            error = "DDS file shorter than its header says";
            return false;
        }
        out.compressed = true;
        out.blocks.assign(data + 128, data + 128 + bytes);
    } else if ((pfFlags & 0x40) != 0 && readLe32(data + 88) == 32) {
        const size_t bytes = size_t(width) * height * 4;
        if (bytes > available) {
            error = "DDS file shorter than its header says";
            return false;
        }
        const uint32_t rMask = readLe32(data + 92), gMask = readLe32(data + 96), bMask = readLe32(data + 100);
        const uint32_t aMask = (pfFlags & 0x1) != 0 ? readLe32(data + 104) : 0;
        auto channel = [](uint32_t v, uint32_t mask) -> uint32_t {
            if (mask == 0) return 0;
            int shift = 0;
            while (((mask >> shift) & 1) == 0) ++shift;
            const uint32_t bits = mask >> shift;
            const uint32_t value = (v & mask) >> shift;
            return bits == 0xFF ? value : value * 255 / bits;
        };
        out.pixels.width = int32_t(width);
        out.pixels.height = int32_t(height);
        out.pixels.pixels.resize(size_t(width) * height);
        for (size_t i = 0; i < out.pixels.pixels.size(); ++i) {
            const uint32_t v = readLe32(data + 128 + i * 4);
            const uint32_t a = aMask != 0 ? channel(v, aMask) : 255;
            out.pixels.pixels[i] = a << 24 | channel(v, rMask) << 16 | channel(v, gMask) << 8 | channel(v, bMask);
        }
    } else {
        error = "DDS pixel format not read";
        return false;
    }
    dds = std::move(out);
    return true;
}

Image decodeDxt5(const uint8_t* blocks, int32_t width, int32_t height) {
    Image image;
    if (width <= 0 || height <= 0) return image;
    image.width = width;
    image.height = height;
    image.pixels.assign(size_t(width) * size_t(height), 0);
    const int32_t bw = (width + 3) / 4, bh = (height + 3) / 4;
    for (int32_t by = 0; by < bh; ++by) {
        for (int32_t bx = 0; bx < bw; ++bx) {
            const uint8_t* b = blocks + (size_t(by) * size_t(bw) + size_t(bx)) * 16;
            uint32_t alpha[8];
            alpha[0] = b[0];
            alpha[1] = b[1];
            if (alpha[0] > alpha[1]) {
                for (int i = 1; i < 7; ++i) alpha[i + 1] = ((7 - i) * alpha[0] + i * alpha[1]) / 7;
            } else {
                for (int i = 1; i < 5; ++i) alpha[i + 1] = ((5 - i) * alpha[0] + i * alpha[1]) / 5;
                alpha[6] = 0;
                alpha[7] = 255;
            }
            uint64_t alphaBits = 0;
            for (int i = 0; i < 6; ++i) alphaBits |= uint64_t(b[2 + i]) << (8 * i);
            const uint16_t c0 = uint16_t(b[8] | b[9] << 8), c1 = uint16_t(b[10] | b[11] << 8);
            uint32_t colour[4];
            colour[0] = colour565(c0);
            colour[1] = colour565(c1);
            for (int k = 0; k < 3; ++k) {
                const uint32_t s0 = (colour[0] >> (8 * k)) & 0xFF, s1 = (colour[1] >> (8 * k)) & 0xFF;
                if (k == 0) colour[2] = colour[3] = 0;
                colour[2] |= ((2 * s0 + s1) / 3) << (8 * k);
                colour[3] |= ((s0 + 2 * s1) / 3) << (8 * k);
            }
            const uint32_t colourBits = readLe32(b + 12);
            for (int py = 0; py < 4; ++py) {
                for (int px = 0; px < 4; ++px) {
                    const int32_t x = bx * 4 + px, y = by * 4 + py;
                    if (x >= width || y >= height) continue;
                    const int i = py * 4 + px;
                    const uint32_t a = alpha[(alphaBits >> (3 * i)) & 7];
                    const uint32_t c = colour[(colourBits >> (2 * i)) & 3];
                    image.pixels[size_t(y) * size_t(width) + size_t(x)] = a << 24 | c;
                }
            }
        }
    }
    return image;
}

} // namespace plat
