// The map's overview imagery and its minimap texture.
#include "display/map_imagery.h"

#include <cstring>
#include <string>

#include "core/app_window.h"
#include "core/log.h"
#include "display/display.h"
#include "display/textures.h"
#include "platform/files.h"
#include "world/world.h"

namespace {
constexpr int32_t kMinimapSize = 256;
} // namespace

MapImagery& mapImagery()
{
    static MapImagery imagery;
    return imagery;
}

void releaseMapImagery()
{
    MapImagery& m = mapImagery();
    delete m.minimap;
    m = MapImagery{};
}

HRESULT loadMapImagery(const MapHeader& header)
{
    releaseMapImagery();
    const std::string name(header.imageryName, strnlen(header.imageryName, sizeof header.imageryName));
    if (name.empty())
        return S_OK;
    if (!plat::isPlainFileName(name)) {
        writeLog(gAppWindow, "Map imagery name refused: %s\n", name.c_str());
        return E_FAIL;
    }
    const std::string file = "GRAPHICS\\Imagery\\" + name + ".PNG";
    MapImagery& m = mapImagery();
    std::string error;
    if (!readPictureFile(file.c_str(), m.overview, error, plat::kMaxOverviewPixels)) {
        writeLog(gAppWindow, "Map imagery %s not loaded: %s\n", file.c_str(), error.c_str());
        m.overview = plat::Image{};
        return E_FAIL;
    }
    m.width = m.overview.width - 4;
    m.height = m.overview.height;
    Display& d = gDisplay;
    if (d.device != nullptr) {
        m.minimap = new Texture(d, kMinimapSize, kMinimapSize, plat::kFormatA8R8G8B8, false);
        if (m.minimap->texture == 0 || failed(loadFromSurface(*m.minimap, nullptr, m.overview, nullptr, kLoadFilterLinear))) {
            delete m.minimap;
            m.minimap = nullptr;
        }
    }
    return S_OK;
}
