// Picture decoding over libpng (its simplified interface, which keeps its error jumps to
// itself) and libjpeg (with our own error manager), and the DDS reader with a DXT5 decoder.
#include "platform/images.h"

#include <png.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

namespace plat {

namespace {

bool sizeAcceptable(int64_t width, int64_t height, int64_t maxPixels) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= maxPixels;
}

std::string sizeRefusal(int64_t width, int64_t height) {
    return "picture size " + std::to_string(width) + "x" + std::to_string(height) + " out of range";
}

uint32_t readLe32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// libjpeg calls error_exit on any fault and must not return; we jump back to the frame
// that called into it, which holds nothing that needs destroying.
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

// Warnings are dropped, but a file whose data ends before the rows its header claims (the
// file itself ends, or its end marker comes early) is refused: libjpeg would make up the
// missing rows. So is a progressive file whose scans do not follow on from each other (a
// scan refining bits never sent): each scan costs a pass over every coefficient of the
// picture, and a small file can send one thousands of times.
void jpegWarning(j_common_ptr info, int level) {
    if (level < 0 && (info->err->msg_code == JWRN_JPEG_EOF || info->err->msg_code == JWRN_HIT_MARKER ||
                      info->err->msg_code == JWRN_BOGUS_PROGRESSION))
        jpegErrorExit(info);
}

// The scans of a progressive file as they arrive, checked from libjpeg's progress hook
// (called before each piece of input it takes, so every scan is seen once its header is
// read): at most kMaxJpegScans of them, and each must add to what the scans before it sent
// for its coefficients. A first scan of a coefficient comes once; a refinement takes the
// bit below the last one sent. libjpeg itself only warns about a scan that does not follow
// on (and not at all about one sent again whole), and each costs a pass over the picture.
struct JpegScanCheck {
    jpeg_progress_mgr progress;   // first: libjpeg hands this address back
    int lastScan = 0;
    int8_t sent[MAX_COMPONENTS][DCTSIZE2];   // the lowest bit sent so far; -1 none yet
};

// Ends the decode with the message written into the error record.
[[noreturn]] void jpegRefuse(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->back, 1); }
char* jpegMessage(j_common_ptr info) { return reinterpret_cast<JpegError*>(info->err)->message; }

void jpegScanLimit(j_common_ptr info) {
    if (!info->is_decompressor) return;
    const auto d = reinterpret_cast<j_decompress_ptr>(info);
    auto* check = reinterpret_cast<JpegScanCheck*>(d->progress);
    const int scan = d->input_scan_number;
    if (scan == check->lastScan) return;
    check->lastScan = scan;
    if (scan > kMaxJpegScans) {
        std::snprintf(jpegMessage(info), JMSG_LENGTH_MAX, "more than %d scans", kMaxJpegScans);
        jpegRefuse(info);
    }
    if (!d->progressive_mode) return;
    for (int c = 0; c < d->comps_in_scan; ++c) {
        const int component = d->cur_comp_info[c]->component_index;
        if (component < 0 || component >= MAX_COMPONENTS) {
            std::snprintf(jpegMessage(info), JMSG_LENGTH_MAX, "scan %d names no component", scan);
            jpegRefuse(info);
        }
        for (int k = d->Ss; k <= d->Se && k < DCTSIZE2; ++k) {
            int8_t& sent = check->sent[component][k];
            const bool follows = d->Ah == 0 ? sent < 0 : sent == d->Ah && d->Al == d->Ah - 1;
            if (!follows) {
                std::snprintf(jpegMessage(info), JMSG_LENGTH_MAX, "scan %d repeats or skips bits of the scans before it",
                              scan);
                jpegRefuse(info);
            }
            sent = int8_t(d->Al);
        }
    }
}

// A decode in two steps, each a plain C frame where only trivial locals live across
// setjmp: the header (so the caller can check the size and make the pixel buffer), then
// the rows straight into that buffer. Each step destroys the decoder when it fails.
struct JpegDecoder {
    jpeg_decompress_struct info;
    JpegError err;
    JpegScanCheck scans;
};

bool jpegReadHeader(JpegDecoder& d, const uint8_t* data, size_t size, int64_t maxPixels, char* message,
                    size_t messageSize) {
    d.info.err = jpeg_std_error(&d.err.manager);
    d.err.manager.error_exit = jpegErrorExit;
    d.err.manager.emit_message = jpegWarning;
    d.err.message[0] = 0;
    if (setjmp(d.err.back) != 0) {
        jpeg_destroy_decompress(&d.info);
        std::snprintf(message, messageSize, "%s", d.err.message);
        return false;
    }
    jpeg_create_decompress(&d.info);
    d.scans.progress = {};
    d.scans.progress.progress_monitor = jpegScanLimit;
    d.scans.lastScan = 0;
    std::memset(d.scans.sent, -1, sizeof d.scans.sent);
    d.info.progress = &d.scans.progress;
    // What libjpeg may take for itself (progressive files keep every coefficient of the
    // picture): a few times the pixels the caller allows.
    d.info.mem->max_memory_to_use = long(std::min<int64_t>(maxPixels * 8 + (8 << 20), LONG_MAX));
    jpeg_mem_src(&d.info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&d.info, TRUE);
    if (!sizeAcceptable(d.info.image_width, d.info.image_height, maxPixels)) {
        jpeg_destroy_decompress(&d.info);
        std::snprintf(message, messageSize, "%s", sizeRefusal(d.info.image_width, d.info.image_height).c_str());
        return false;
    }
    // Bytes B, G, R, 0xFF: 0xAARRGGBB words on this machine, written by libjpeg in place.
    d.info.out_color_space = JCS_EXT_BGRA;
    return true;
}

// The rows go to the end of pixels, whose capacity holds the whole picture: each row is
// made as it is decoded, so a file that claims more rows than it carries costs only the
// memory of the rows it has.
bool jpegReadRows(JpegDecoder& d, std::vector<uint32_t>& pixels, char* message, size_t messageSize) {
    if (setjmp(d.err.back) != 0) {
        jpeg_destroy_decompress(&d.info);
        std::snprintf(message, messageSize, "%s", d.err.message);
        return false;
    }
    jpeg_start_decompress(&d.info);
    const uint32_t w = d.info.output_width, h = d.info.output_height;
    if (w != d.info.image_width || h != d.info.image_height || d.info.output_components != 4 ||
        pixels.capacity() < size_t(w) * h) {
        jpeg_destroy_decompress(&d.info);
        std::snprintf(message, messageSize, "unexpected output format");
        return false;
    }
    while (d.info.output_scanline < h) {
        pixels.resize(pixels.size() + w);   // within the capacity: no allocation
        JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(pixels.data() + size_t(d.info.output_scanline) * w)};
        if (jpeg_read_scanlines(&d.info, rows, 1) != 1) {
            jpeg_destroy_decompress(&d.info);
            std::snprintf(message, messageSize, "the picture ends early");
            return false;
        }
    }
    jpeg_finish_decompress(&d.info);
    jpeg_destroy_decompress(&d.info);
    return true;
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

bool decodePng(const uint8_t* data, size_t size, Image& image, std::string& error, int64_t maxPixels) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) {
        error = png.message;
        return false;
    }
    if (!sizeAcceptable(png.width, png.height, maxPixels)) {
        error = sizeRefusal(png.width, png.height);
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

bool decodeJpeg(const uint8_t* data, size_t size, Image& image, std::string& error, int64_t maxPixels) {
    char message[JMSG_LENGTH_MAX + 64] = {};
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) {
        error = "not a JPEG file";
        return false;
    }
    JpegDecoder decoder;
    if (!jpegReadHeader(decoder, data, size, maxPixels, message, sizeof message)) {
        error = message;
        return false;
    }
    Image out;
    out.width = int32_t(decoder.info.image_width);
    out.height = int32_t(decoder.info.image_height);
    try {
        out.pixels.reserve(size_t(out.width) * size_t(out.height));
    } catch (const std::bad_alloc&) {
        jpeg_destroy_decompress(&decoder.info);
        error = "cannot hold the picture";
        return false;
    }
    if (!jpegReadRows(decoder, out.pixels, message, sizeof message)) {
        error = message;
        return false;
    }
    image = std::move(out);
    return true;
}

bool decodeImage(const uint8_t* data, size_t size, Image& image, std::string& error, int64_t maxPixels) {
    if (size >= 8 && png_sig_cmp(data, 0, 8) == 0) return decodePng(data, size, image, error, maxPixels);
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) return decodeJpeg(data, size, image, error, maxPixels);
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

bool parseDds(const uint8_t* data, size_t size, DdsImage& dds, std::string& error, int64_t maxPixels) {
    if (size < 128 || !isDds(data, size) || readLe32(data + 4) != 124 || readLe32(data + 76) != 32) {
        error = "not a DDS file";
        return false;
    }
    const uint32_t height = readLe32(data + 12), width = readLe32(data + 16);
    if (!sizeAcceptable(width, height, maxPixels)) {
        error = sizeRefusal(width, height);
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
