// make_map_sheets: writes the map's pictures into the game folder: the symbol sheets
// GRAPHICS\UGBITS0.PNG (with UGBITS1 and UGBITS2 in lighter and heavier lines), the effects
// sheet GRAPHICS\EBITS.PNG, the unit symbols GRAPHICS\UBITS.PNG, the route line
// GRAPHICS\LINE.PNG and the hex mask GRAPHICS\HEXALPHA128.PNG.
//   make_map_sheets [--data DIR]
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/images.h"
#include "tools/map_sheets.h"

#include "tools/data_folder_argument.h"

namespace {
bool write(const plat::Image& image, const char* name)
{
    std::vector<uint8_t> png;
    if (!plat::encodePng(image, png)) {
        std::fprintf(stderr, "make_map_sheets: %s cannot be encoded\n", name);
        return false;
    }
    const plat::ConstBuffer part{png.data(), png.size()};
    if (!plat::writeFileReplacing(name, &part, 1)) {
        std::fprintf(stderr, "make_map_sheets: %s cannot be written\n", name);
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    std::string data;
    if (const int status = readDataFolderArgument(argc, argv, "make_map_sheets", data); status >= 0)
        return status;
    plat::setGameFolder(data);
    if (!write(map_sheets::makeSymbolSheet(), "GRAPHICS\\UGBITS0.PNG") ||
        !write(map_sheets::makeSymbolSheet(0.6f), "GRAPHICS\\UGBITS1.PNG") ||
        !write(map_sheets::makeSymbolSheet(1.6f), "GRAPHICS\\UGBITS2.PNG") ||
        !write(map_sheets::makeEffectsSheet(), "GRAPHICS\\EBITS.PNG") ||
        !write(map_sheets::makeUnitSymbolSheet(), "GRAPHICS\\UBITS.PNG") ||
        !write(map_sheets::makeLineTexture(), "GRAPHICS\\LINE.PNG") ||
        !write(map_sheets::makeHexMask(), "GRAPHICS\\HEXALPHA128.PNG"))
        return 1;
    return 0;
}
