// make_imagery: writes the satellite imagery of the bundled map, cut as the map view's
// imagery layer places it. The overview picture (GRAPHICS\Imagery\<map>.PNG) has PIXELS
// pixels per hex column (and as many per row's height share), plus the 4 spare columns the
// overview grid overlaps into, each pixel coloured from the terrain of the hex its centre
// falls on. The detail tiles (GRAPHICS\Imagery\W<column><row>.JPG) each stand for 102.2
// pixels of the picture from (102 column + 0.2, 102 row + 0.2), the 1,022 middle pixels of a
// 1,024-pixel square; they are written SIZE pixels square (the game scales them to 1,024), for
// the columns of the picture and the view's reach past the east-west seam, and the rows of
// the picture.
//   make_imagery [--data DIR] [--map NAME] [--pixels-per-hex PIXELS] [--size PIXELS]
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
#include "display/map_imagery.h"
#include "mapview/map_view.h"
#include "game/wiring.h"
#include "platform/files.h"
#include "platform/images.h"
#include "tools/data_folder_argument.h"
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

// The colour of the hex a map point falls on; off the map, the deepest water.
uint32_t colourAt(const World& world, float x, float y)
{
    const int32_t w = world.header.width, h = world.header.height;
    const bool wraps = (world.header.flags & kMapWrapsEastWest) != 0;
    if (wraps) {
        const float width = float(w) * kHexColumnUnits;
        x = std::fmod(x, width);
        if (x < 0.0f)
            x += width;
    }
    const uint32_t packed = mapPointToHex(x, y, w, h, wraps, false);
    int32_t column = packedHexX(packed);
    const int32_t row = packedHexY(packed);
    if (wraps)
        column = ((column % w) + w) % w;   // the slant of column 0 reaches past the last column
    if (column < 0 || row < 0 || column >= w || row >= h)
        return terrainColour(0);
    return terrainColour(world.hexes[size_t(row) * size_t(w) + size_t(column)].terrain & 0x1F);
}

// One detail tile's picture pixels: 1/10 picture pixel per texel of the 1,024-pixel square,
// the first two texels left out.
constexpr double kDetailStep = 102.0, kDetailStart = 0.2, kTexelsPerPixel = 10.0;

} // namespace

int main(int argc, char** argv)
{
    char usage[1024];
    std::snprintf(usage, sizeof usage,
                  "usage: make_imagery [--data DIR] [--map NAME] [--pixels-per-hex PIXELS] [--size PIXELS]\n"
                  "  --data DIR                the game folder whose map it reads and whose GRAPHICS/Imagery/ it\n"
                  "                            writes, which must be there (default: data, under the folder it\n"
                  "                            is started in)\n"
                  "  --map NAME                the map, MAPS/NAME.MAPX (default SixteenRealms)\n"
                  "  --pixels-per-hex PIXELS   the overview picture's pixels a hex column, 1 to 16 (default 4)\n"
                  "  --size PIXELS             a detail tile's side, 4 to %d (default 512)\n"
                  "  -h, --help                this text\n",
                  kImageryTileSize);
    std::string data = "data", map = "SixteenRealms";
    int size = 512, perHex = 4;
    ToolArguments args(argc, argv, "make_imagery", usage);
    while (args.next()) {
        if (args.is("--data", 1))
            data = args.text();
        else if (args.is("--map", 1)) {
            map = args.text();
            if (!plat::isPlainFileName(map))
                args.refuse("is not a map's name (a plain file name)");
        } else if (args.is("--size", 1))
            size = int(args.whole(4, kImageryTileSize));
        else if (args.is("--pixels-per-hex", 1))
            perHex = int(args.whole(1, 16));
        else
            args.refuse();
    }
    args.needFolder(data);
    if (args.status() >= 0)
        return args.status();
    wireSubsystems();
    plat::setGameFolder(data);
    World world;
    world.allocateForMap();
    if (failed(loadMap(world, map.c_str()))) {
        std::fprintf(stderr, "make_imagery: the map %s cannot be read\n", map.c_str());
        return 1;
    }
    const int w = world.header.width, h = world.header.height;
    // The picture: perHex pixels a column, the rows to the same share of the world's height.
    const int pictureWidth = w * perHex, pictureHeight = h * perHex;
    const double unitsX = double(w) * kHexColumnUnits / pictureWidth, unitsY = double(h) * kHexRowUnits / pictureHeight;
    if (pictureWidth + 4 > kOverviewMaxColumns * kOverviewTileStep || pictureHeight > kOverviewMaxRows * kOverviewTileStep) {
        std::fprintf(stderr, "make_imagery: a picture of %d x %d pixels is larger than the overview grid\n",
                     pictureWidth + 4, pictureHeight);
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(data) / "GRAPHICS" / "Imagery";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Tiles written before that this cut does not make again are taken away.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == 11 && name[0] == 'W' && name.substr(7) == ".JPG")
            std::filesystem::remove(entry.path(), ec);
    }
    // The columns of the picture and those a view at detail zoom reaches past the seam (the
    // view is never wider than the picture): twice the picture on a wrapping map.
    const bool wraps = (world.header.flags & kMapWrapsEastWest) != 0;
    const int columns = std::min(kImageryColumns, int(std::ceil((wraps ? 2.0 : 1.0) * pictureWidth / kDetailStep)));
    const int rows = std::min(kImageryRows, int(std::ceil(pictureHeight / kDetailStep)));
    // A file that cannot be written is named, and the tool ends with status 1.
    auto put = [](const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        out.close();
        if (!out)
            std::fprintf(stderr, "make_imagery: cannot write %s\n", file.string().c_str());
        return bool(out);
    };
    int written = 0;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            plat::Image im;
            im.width = im.height = size;
            im.pixels.resize(size_t(size) * size_t(size));
            for (int py = 0; py < size; ++py)
                for (int px = 0; px < size; ++px) {
                    // The texel of the 1,024-pixel square this pixel becomes, then the picture.
                    const double tx = (px + 0.5) * kImageryTileSize / size, ty = (py + 0.5) * kImageryTileSize / size;
                    const double x = column * kDetailStep + kDetailStart + (tx - 2.0) / kTexelsPerPixel;
                    const double y = row * kDetailStep + kDetailStart + (ty - 2.0) / kTexelsPerPixel;
                    im.pixels[size_t(py) * size_t(size) + size_t(px)] = colourAt(world, float(x * unitsX), float(y * unitsY));
                }
            std::vector<uint8_t> jpeg;
            if (!plat::encodeJpeg(im, 85, jpeg))
                return 1;
            char name[32];
            std::snprintf(name, sizeof name, "W%03d%03d.JPG", column, row);
            if (!put(folder / name, jpeg))
                return 1;
            ++written;
        }
    plat::Image overview;
    overview.width = pictureWidth + 4;
    overview.height = pictureHeight;
    overview.pixels.resize(size_t(overview.width) * size_t(overview.height));
    for (int y = 0; y < overview.height; ++y)
        for (int x = 0; x < overview.width; ++x)
            overview.pixels[size_t(y) * size_t(overview.width) + size_t(x)] =
                colourAt(world, float((x + 0.5) * unitsX), float((y + 0.5) * unitsY));
    std::vector<uint8_t> png;
    if (!plat::encodePng(overview, png))
        return 1;
    if (!put(folder / (map + ".PNG"), png))
        return 1;
    std::printf("make_imagery: %d tiles of %d x %d and a %d x %d picture from %s (%d x %d hexes)\n", written, size,
                size, overview.width, overview.height, map.c_str(), w, h);
    return 0;
}
