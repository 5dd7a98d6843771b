// The map's overview imagery and its minimap texture.
#include "display/map_imagery.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

#include "core/app_window.h"
#include "core/log.h"
#include "display/display.h"
#include "display/textures.h"
#include "platform/files.h"
#include "world/world.h"

namespace {
constexpr int32_t kMinimapSize = 256;

// A map may name a picture the folder does not hold; finding that out lists the folder (a
// name is matched without case), so the last miss is remembered with the folder's time of
// change, and the same name misses again without a listing until the folder changes.
struct PictureMiss {
    std::mutex lock;
    std::string file;
    std::filesystem::path folder;
    std::filesystem::file_time_type changed;
};

PictureMiss& lastPictureMiss()
{
    static PictureMiss miss;
    return miss;
}

// The folder's real path and time of change; false when it cannot be seen.
bool folderChangeTime(const char* folderPath, std::filesystem::path& folder, std::filesystem::file_time_type& changed)
{
    const auto path = plat::resolvePath(folderPath);
    if (!path)
        return false;
    std::error_code ec;
    changed = std::filesystem::last_write_time(*path, ec);
    folder = *path;
    return !ec;
}

// True when the picture is known to be missing: the last miss, in an unchanged folder.
// Otherwise looks the file up, and remembers a miss.
bool pictureMissing(const char* folderPath, const std::string& file)
{
    std::filesystem::path folder;
    std::filesystem::file_time_type changed;
    const bool seen = folderChangeTime(folderPath, folder, changed);
    PictureMiss& miss = lastPictureMiss();
    {
        const std::lock_guard<std::mutex> hold(miss.lock);
        if (seen && miss.file == file && miss.folder == folder && miss.changed == changed)
            return true;
    }
    if (plat::fileExists(file))
        return false;
    if (seen) {
        const std::lock_guard<std::mutex> hold(miss.lock);
        miss.file = file;
        miss.folder = folder;
        miss.changed = changed;
    }
    return true;
}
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
    for (Texture* t : m.overviewTiles)
        delete t;
    delete m.detailWrapper;
    m = MapImagery{};
}

HRESULT sizeTerrainTileGrid(Display& d)
{
    MapImagery& m = mapImagery();
    if (m.overview.empty() || d.device == nullptr)
        return E_FAIL;
    const auto tiles = [](int32_t pixels, int32_t most) {
        return std::clamp((pixels - 4 + kOverviewTileStep - 1) / kOverviewTileStep, 0, most);
    };
    m.overviewColumns = tiles(m.overview.width, kOverviewMaxColumns);
    m.overviewRows = tiles(m.overview.height, kOverviewMaxRows);
    m.overviewTiles.resize(size_t(m.overviewColumns) * size_t(m.overviewRows), nullptr);
    HRESULT result = S_OK;
    for (int32_t j = 0; j < m.overviewRows; ++j)
        for (int32_t i = 0; i < m.overviewColumns; ++i) {
            Texture*& t = m.overviewTiles[size_t(j) * size_t(m.overviewColumns) + size_t(i)];
            if (t != nullptr && t->texture != 0)
                continue;
            if (t == nullptr)
                t = new Texture(d, kOverviewTileSize, kOverviewTileSize, plat::kFormatA8R8G8B8, false);
            else
                t->create(kOverviewTileSize, kOverviewTileSize);
            // The picture's pixels from (252 i, 252 j), as many as it holds, unscaled.
            const int32_t x = i * kOverviewTileStep, y = j * kOverviewTileStep;
            const plat::Rect from{x, y, x + std::min(kOverviewTileSize, m.overview.width - x),
                                  y + std::min(kOverviewTileSize, m.overview.height - y)};
            const plat::Rect to{0, 0, from.width(), from.height()};
            if (t->texture == 0 || failed(loadFromSurface(*t, &to, m.overview, &from, kLoadFilterNone)))
                result = E_FAIL;
        }
    return result;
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
    const char* const folder = "GRAPHICS\\Imagery";
    const std::string file = std::string(folder) + "\\" + name + ".PNG";
    MapImagery& m = mapImagery();
    std::string error = "the folder does not hold it";
    if (pictureMissing(folder, file) || !readPictureFile(file.c_str(), m.overview, error, plat::kMaxOverviewPixels)) {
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
        if (failed(sizeTerrainTileGrid(d)))
            writeLog(gAppWindow, "Map imagery %s: the overview tiles were not all made\n", file.c_str());
    }
    return S_OK;
}
