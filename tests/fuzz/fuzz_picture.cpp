// Picture files: any bytes as a PNG, JPEG or DDS, decoded as the interface reads them (the
// interface budget of pixels); a picture that decodes has the pixels its size says.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/images.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    plat::Image image;
    if (plat::isDds(data, size)) {
        plat::DdsImage dds;
        if (!plat::parseDds(data, size, dds, error, plat::kMaxInterfacePixels)) return 0;
        image = dds.compressed ? plat::decodeDxt5(dds.blocks.data(), dds.width, dds.height) : std::move(dds.pixels);
    } else if (!plat::decodeImage(data, size, image, error, plat::kMaxInterfacePixels)) {
        return 0;
    }
    if (image.width <= 0 || image.height <= 0 ||
        int64_t(image.width) * image.height > plat::kMaxInterfacePixels ||
        image.pixels.size() != size_t(image.width) * size_t(image.height))
        __builtin_trap();
    return 0;
}
