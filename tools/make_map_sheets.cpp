// make_map_sheets: writes the map's symbol and effects sheets GRAPHICS\UGBITS0.PNG and
// GRAPHICS\EBITS.PNG of the game folder.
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
    if (!readDataFolderArgument(argc, argv, "make_map_sheets", data))
        return 2;
    plat::setGameFolder(data);
    if (!write(map_sheets::makeSymbolSheet(), "GRAPHICS\\UGBITS0.PNG") ||
        !write(map_sheets::makeEffectsSheet(), "GRAPHICS\\EBITS.PNG"))
        return 1;
    return 0;
}
