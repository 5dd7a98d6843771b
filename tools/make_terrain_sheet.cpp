// make_terrain_sheet: writes the terrain sheet GRAPHICS\TBITS.PNG of the game folder from
// the cells the TERRAIN table (INI\TERRAIN.CSV) gives each terrain type.
//   make_terrain_sheet [--data DIR]
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/data_folder_argument.h"
#include "game/wiring.h"
#include "platform/files.h"
#include "platform/images.h"
#include "tools/terrain_sheet.h"
#include "world/dataload.h"
#include "world/world.h"

// Reads the terrain table with the game's own loader, draws the sheet from it, encodes it in
// memory and then replaces the file. The file is written last, so a table that cannot be read or a
// sheet that cannot be encoded leaves the earlier sheet as it was.
int main(int argc, char** argv)
{
    wireSubsystems();
    std::string data;
    if (const int status = readDataFolderArgument(argc, argv, "make_terrain_sheet", data); status >= 0)
        return status;
    plat::setGameFolder(data);
    World world;
    world.allocateForMap();
    int32_t count = 0;
    // The loader fills whatever gLoaderTargets points to, here the local world and count. The
    // saved targets are put back before the result is tested, so that no path leaves pointers to
    // these locals behind.
    const LoaderTargets saved = gLoaderTargets;
    gLoaderTargets.terrainTypes = world.terrainTypes.data();
    gLoaderTargets.terrainCount = &count;
    const HRESULT read = openDataFile(".CSV", "TERRAIN");
    gLoaderTargets = saved;
    if (failed(read) || count <= 0) {
        std::fprintf(stderr, "make_terrain_sheet: INI\\TERRAIN.CSV cannot be read\n");
        return 1;
    }
    world.terrainTypes.resize(size_t(count));
    std::vector<uint8_t> png;
    if (!plat::encodePng(terrain_art::makeTerrainSheet(world.terrainTypes), png)) {
        std::fprintf(stderr, "make_terrain_sheet: the sheet cannot be encoded\n");
        return 1;
    }
    const plat::ConstBuffer part{png.data(), png.size()};
    if (!plat::writeFileReplacing("GRAPHICS\\TBITS.PNG", &part, 1)) {
        std::fprintf(stderr, "make_terrain_sheet: GRAPHICS\\TBITS.PNG cannot be written\n");
        return 1;
    }
    std::printf("make_terrain_sheet: %d terrain cells written to GRAPHICS\\TBITS.PNG\n", count);
    return 0;
}
