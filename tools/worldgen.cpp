// worldgen: generates the bundled world (map file, scenario files and region texts) from a
// seed and a size, or on request a world-scale stress world for the benchmarks.
//
//   worldgen [--data DIR]            the bundled "Sixteen Realms" world and the editor's world
//   worldgen --stress [--data DIR]   "Stressworld": 1024 x 512 hexes, 160 regions (not committed)
//   worldgen --seed N --size W H --regions R --name NAME [--data DIR]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/wiring.h"
#include "platform/files.h"
#include "tools/world_generator.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: worldgen [--data DIR] [--stress | --seed N --size W H --regions R --name NAME]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // The section names and descriptors the scenario writer uses are registered by their owners.
    wireSubsystems();
    std::string data = "data";
    bool stress = false, custom = false;
    worldgen::Params params = worldgen::bundledParams();
    std::string name = "SixteenRealms";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--data" && i + 1 < argc)
            data = argv[++i];
        else if (a == "--stress")
            stress = true;
        else if (a == "--seed" && i + 1 < argc)
            params.seed = uint32_t(std::strtoul(argv[++i], nullptr, 10)), custom = true;
        else if (a == "--size" && i + 2 < argc)
            params.width = std::atoi(argv[++i]), params.height = std::atoi(argv[++i]), custom = true;
        else if (a == "--regions" && i + 1 < argc)
            params.regions = std::atoi(argv[++i]), custom = true;
        else if (a == "--name" && i + 1 < argc)
            name = argv[++i], custom = true;
        else
            return usage();
    }
    if (stress) {
        params = worldgen::stressParams();
        name = "Stressworld";
    }
    if (params.width < 16 || params.height < 16 || params.width > 4096 || params.height > 4096 ||
        params.regions < 1 || params.regions > 250 || !plat::isPlainFileName(name))
        return usage();
    plat::setGameFolder(data);

    const worldgen::World g = worldgen::generate(params);
    const std::string title = stress ? "Stressworld" : custom ? name : "Sixteen Realms";
    if (!worldgen::writeWorldFiles(g, title, name, !stress && !custom))
        return 1;
    std::printf("worldgen: %s, %d x %d hexes, %zu regions\n", title.c_str(), params.width, params.height,
                g.regions.size());
    return 0;
}
