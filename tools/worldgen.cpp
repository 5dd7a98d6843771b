// worldgen: generates the bundled world (map file, scenario files and region texts) from a
// seed and a size, or on request a world-scale stress world for the benchmarks. It writes
// over no map or scenario that is there unless given --replace.
//
//   worldgen [--data DIR] [--replace]            the bundled "Sixteen Realms" world and the editor's world
//   worldgen --stress [--data DIR] [--replace]   "Stressworld": 1024 x 512 hexes, 160 regions (not committed)
//   worldgen --seed N --size W H --regions R [--name NAME] [--data DIR] [--replace]
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/wiring.h"
#include "platform/files.h"
#include "tools/data_folder_argument.h"
#include "tools/world_generator.h"

namespace {

// The defaults shown are read from the same two parameter sets that main uses, so the help follows
// any change to them.
std::string usageText()
{
    const worldgen::Params bundled = worldgen::bundledParams();
    const worldgen::Params stress = worldgen::stressParams();
    // snprintf stops at this size, its closing zero included, so a usage text grown past 2047
    // characters would lose its end without an error.
    char text[2048];
    // The seven values at the end fill the placeholders strictly in order: seed, width, height and
    // regions of the bundled world, then width, height and regions of the stress world.
    std::snprintf(
        text, sizeof text,
        "usage: worldgen [--data DIR] [--replace] [--stress | --seed N --size W H --regions R [--name NAME]]\n"
        "  --data DIR      the game folder to write into, which must be there (default: data, under the\n"
        "                  folder it is started in)\n"
        "  --seed N        the seed of a world of its own (default %u, the bundled world's)\n"
        "  --size W H      its map's width and height in hexes, 16 to 4096 each (default %d x %d)\n"
        "  --regions R     its regions, 1 to 250 (default %d)\n"
        "  --name NAME     its map's file name and its scenario's title (default SixteenRealms, the\n"
        "                  bundled map's name: a world of its own needs --name, or --replace)\n"
        "  --stress        the benchmarks' world \"Stressworld\", %d x %d hexes, %d regions\n"
        "  --replace       write over a map or scenario of the same name; without it worldgen writes\n"
        "                  over none and says which are there\n"
        "  -h, --help      this text\n"
        "Without --seed, --size, --regions, --name or --stress it writes the bundled world: its map,\n"
        "its two scenarios and the network games' one, the region texts and the rules' files.\n",
        bundled.seed, bundled.width, bundled.height, bundled.regions, stress.width, stress.height, stress.regions);
    return text;
}

// The result becomes main's exit status, so callers return it at once and nothing has been written
// by then.
int refuse(const std::string& arg, const char* why)
{
    return refuseArgument("worldgen", arg, why, usageText());
}

} // namespace

// Reads all options first, then checks the folder, then looks for files that would be overwritten,
// and only then generates and writes. It exits with 2 for a missing data folder and with 1 when
// files are in the way or the writing fails.
int main(int argc, char** argv)
{
    std::string data = "data";
    bool stress = false, custom = false, replace = false;
    worldgen::Params params = worldgen::bundledParams();
    std::string name = "SixteenRealms";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // The number of arguments the option takes after itself. For "--size 64" at the end, i is
        // 1 and argc 3, so 1 + 2 reaches argc and the option is refused before argv is read past
        // its last value.
        const int values = a == "--size" ? 2 : (a == "--data" || a == "--seed" || a == "--regions" || a == "--name") ? 1 : 0;
        if (values > 0 && i + values >= argc)
            return refuse(a, values == 2 ? "needs a width and a height" : "needs a value");
        long long number = 0, other = 0;
        // Options are handled from left to right, so a bad option before the help request is
        // refused first.
        if (asksForHelp(a)) {
            std::fputs(usageText().c_str(), stdout);
            return 0;
        } else if (a == "--data") {
            data = argv[++i];
        } else if (a == "--stress") {
            stress = true;
        } else if (a == "--replace") {
            replace = true;
        } else if (a == "--seed") {
            if (!wholeNumber(argv[++i], 0, UINT32_MAX, number))
                return refuse(a + " " + argv[i], "needs a whole number from 0 to 4294967295");
            // Giving the seed makes the world custom even when it equals the bundled one.
            params.seed = uint32_t(number), custom = true;
        } else if (a == "--size") {
            // Both values are read ahead without moving i, so that a refusal can quote the pair
            // whole.
            const std::string given = a + " " + argv[i + 1] + " " + argv[i + 2];
            if (!wholeNumber(argv[i + 1], 16, 4096, number) || !wholeNumber(argv[i + 2], 16, 4096, other))
                return refuse(given, "needs a width and a height from 16 to 4096 hexes");
            params.width = int(number), params.height = int(other), custom = true;
            // Steps over the two values; the loop's own increment then moves to the next option.
            i += 2;
        } else if (a == "--regions") {
            if (!wholeNumber(argv[++i], 1, 250, number))
                return refuse(a + " " + argv[i], "needs a number of regions from 1 to 250");
            params.regions = int(number), custom = true;
        } else if (a == "--name") {
            name = argv[++i];
            if (!plat::isPlainFileName(name))
                return refuse(a + " " + name, "is not a name for a map file (a plain file name)");
            custom = true;
        } else {
            return refuse(a, "is not an option");
        }
    }
    if (const std::string fault = missingFolderFault(data); !fault.empty()) {
        std::fprintf(stderr, "worldgen: %s\n", fault.c_str());
        return 2;
    }
    // Applied after the loop, so --stress overrides any seed, size, regions or name, whichever
    // order they came in.
    if (stress) {
        params = worldgen::stressParams();
        name = "Stressworld";
    }
    // The section names and descriptors the scenario writer uses are registered by their owners.
    wireSubsystems();
    // The data folder is handed on only here; the calls below get file names without it, so this
    // has to come before them.
    plat::setGameFolder(data);

    // With --seed 7 alone the title is "SixteenRealms", the unchanged file name, and not the
    // bundled title with its space.
    const std::string title = stress ? "Stressworld" : custom ? name : "Sixteen Realms";
    const bool bundled = !stress && !custom;
    if (!replace) {
        std::string there;
        // Collects every file that is there before stopping, so that one run names them all.
        for (const std::string& file : worldgen::mapAndScenarioFiles(title, name, bundled))
            if (plat::fileExists(file))
                there += (there.empty() ? "" : ", ") + plat::resolvePath(file).value_or(file).string();
        if (!there.empty()) {
            std::fprintf(stderr,
                         "worldgen: nothing written: %s %s there already (give --replace to write over, or --name "
                         "for a world of its own)\n",
                         there.c_str(), there.find(", ") == std::string::npos ? "is" : "are");
            return 1;
        }
    }
    // Generation waits until the checks have passed, so a refused run does not spend time on it.
    const worldgen::World g = worldgen::generate(params);
    if (!worldgen::writeWorldFiles(g, title, name, bundled))
        return 1;
    std::printf("worldgen: %s, %d x %d hexes, %zu regions\n", title.c_str(), params.width, params.height,
                g.regions.size());
    return 0;
}
