// make_imagery: writes the satellite imagery of the bundled map: one small JPEG per cell of
// the 80 x 40 grid over the world (GRAPHICS\Imagery\W<column><row>.JPG), coloured from the
// terrain of the hexes each pixel falls on (the game scales them to the tile size), and the
// map's overview picture (GRAPHICS\Imagery\<map>.PNG), one pixel per hex and 4 spare columns.
//   make_imagery [--data DIR] [--map NAME] [--size PIXELS]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "display/imagery_tiles.h"
#include "game/wiring.h"
#include "platform/files.h"
#include "platform/images.h"
#include "world/map_file.h"
#include "world/world.h"

namespace {

// Colours by terrain type: oceans, seas and lakes, then the land types.
uint32_t terrainColour(int terrain)
{
    static const uint32_t kColours[] = {0xFF0B2A5C, 0xFF1F4F8A, 0xFF2E6AA0, 0xFF8FA858, 0xFF6E9B44, 0xFF2F5E2A,
                                        0xFF8A7E52, 0xFF8C8580, 0xFFD2B877, 0xFF9C9A86, 0xFFE8ECEF};
    return terrain >= 0 && terrain < int(std::size(kColours)) ? kColours[terrain] : 0xFF707A60;
}

} // namespace

int main(int argc, char** argv)
{
    wireSubsystems();
    std::string data = "data", map = "SixteenRealms";
    int size = 32;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
            data = argv[++i];
        } else if (std::strcmp(argv[i], "--map") == 0 && i + 1 < argc) {
            map = argv[++i];
        } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            size = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: make_imagery [--data DIR] [--map NAME] [--size PIXELS]\n");
            return 2;
        }
    }
    if (size < 4 || size > kImageryTileSize) {
        std::fprintf(stderr, "make_imagery: the size must lie between 4 and %d\n", kImageryTileSize);
        return 2;
    }
    plat::setGameFolder(data);
    World world;
    world.allocateForMap();
    if (failed(loadMap(world, map.c_str()))) {
        std::fprintf(stderr, "make_imagery: the map %s cannot be read\n", map.c_str());
        return 1;
    }
    const int w = world.header.width, h = world.header.height;
    const std::filesystem::path folder = std::filesystem::path(data) / "GRAPHICS" / "Imagery";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    int written = 0;
    for (int row = 0; row < kImageryRows; ++row)
        for (int column = 0; column < kImageryColumns; ++column) {
            plat::Image im;
            im.width = im.height = size;
            im.pixels.resize(size_t(size) * size_t(size));
            for (int py = 0; py < size; ++py)
                for (int px = 0; px < size; ++px) {
                    const double fx = (column + (px + 0.5) / size) / kImageryColumns;
                    const double fy = (row + (py + 0.5) / size) / kImageryRows;
                    const int x = std::min(w - 1, int(fx * w));
                    // Odd columns lie half a hex lower.
                    const int y = std::clamp(int(fy * h - ((x & 1) != 0 ? 0.5 : 0.0)), 0, h - 1);
                    const int terrain = world.hexes[size_t(y) * size_t(w) + size_t(x)].terrain & 0x1F;
                    im.pixels[size_t(py) * size + px] = terrainColour(terrain);
                }
            std::vector<uint8_t> jpeg;
            if (!plat::encodeJpeg(im, 85, jpeg))
                return 1;
            char name[32];
            std::snprintf(name, sizeof name, "W%03d%03d.JPG", column, row);
            std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()),
                                                                   std::streamsize(jpeg.size()));
            ++written;
        }
    plat::Image overview;
    overview.width = w + 4;
    overview.height = h;
    overview.pixels.resize(size_t(overview.width) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < overview.width; ++x)
            overview.pixels[size_t(y) * size_t(overview.width) + size_t(x)] =
                terrainColour(world.hexes[size_t(y) * size_t(w) + size_t(std::min(x, w - 1))].terrain & 0x1F);
    std::vector<uint8_t> png;
    if (!plat::encodePng(overview, png))
        return 1;
    std::ofstream(folder / (map + ".PNG"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    std::printf("make_imagery: %d tiles of %d x %d from %s (%d x %d hexes)\n", written, size, size, map.c_str(), w, h);
    return 0;
}
