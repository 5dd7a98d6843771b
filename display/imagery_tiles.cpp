// The satellite imagery tile cache, its loader thread and the release of old tiles.
#include "display/imagery_tiles.h"

#include <cstdio>

#include "core/app_window.h"
#include "core/log.h"
#include "display/display.h"
#include "display/textures.h"
#include "platform/clock.h"
#include "world/settings.h"

namespace {
// Fills a grid of map tiles across two threads. markWanted flags a cell and raises a count that
// the loader thread polls; loadImageryTiles decodes the flagged files into a locked list, and
// uploadDecodedTiles turns that list into device textures. A cell's texture, decoding mark and
// state bits together decide whether it may be asked for again. clearInView has to come before a
// frame's markDrawn calls, because releaseImageryTile spares cells in view and judges the others
// by their draw stamp.
constexpr uint32_t kStampMask = 0x0FFFFFFF;
constexpr int32_t kReleaseAfterMs = 1000;
} // namespace

std::string imageryTileName(int column, int row)
{
    char name[48];
    std::snprintf(name, sizeof name, "GRAPHICS\\Imagery\\W%03d%03d.JPG", column, row);
    return name;
}

bool ImageryTileCache::markWanted(int column, int row)
{
    if (column < 0 || column >= kImageryColumns || row < 0 || row >= kImageryRows)
        return false;
    Cell& c = cell(column, row);
    if (c.texture != 0 || c.decoding)
        return false;
    uint32_t s = c.state.load();
    // A failed exchange reloads s, so the test runs again on the current bits and a request is
    // counted once.
    do {
        if (s & (tilebit::kWanted | tilebit::kFailed))
            return false;
    } while (!c.state.compare_exchange_weak(s, s | tilebit::kWanted));
    // Counted after the bit is set: a loader pass that zeroes the count in between still finds the
    // bit, and the late count costs just one empty pass.
    ++wanted_;
    return true;
}

void ImageryTileCache::clearInView()
{
    for (Cell& c : cells_)
        c.state.fetch_and(~tilebit::kInView);
}

void ImageryTileCache::markDrawn(int column, int row, uint32_t tick)
{
    if (column < 0 || column >= kImageryColumns || row < 0 || row >= kImageryRows)
        return;
    std::atomic<uint32_t>& state = cell(column, row).state;
    uint32_t s = state.load();
    // Keeps the four flag bits and replaces the stamp, retrying if another thread changed a flag
    // meanwhile. A loaded cell drawn at tick 0x12345678 becomes 0x2345678A.
    while (!state.compare_exchange_weak(s, (s & 0xF) | tilebit::kInView | ((tick & kStampMask) << 4))) {
    }
}

int ImageryTileCache::loadImageryTiles()
{
    // Zeroed before the scan, so a request made behind the scan position leaves the count above
    // zero and brings another pass.
    wanted_.exchange(0);
    int decoded = 0;
    for (int i = 0; i < kImageryCells; ++i) {
        Cell& c = cells_[i];
        if (!(c.state.load() & tilebit::kWanted))
            continue;
        if (c.texture == 0 && !c.decoding && !(c.state.load() & tilebit::kFailed)) {
            // Cells lie row after row: index 165 is column 5, row 2, hence W005002.JPG.
            const std::string name = imageryTileName(i % kImageryColumns, i / kImageryColumns);
            plat::Image picture;
            std::string error;
            if (readPictureFile(name.c_str(), picture, error, plat::kMaxImageryTilePixels)) {
                // Tiles are drawn at the full tile size; other sizes are scaled, pixel for pixel.
                if (picture.width != kImageryTileSize || picture.height != kImageryTileSize)
                    picture = scaleImage(picture, plat::Rect{0, 0, picture.width, picture.height}, kImageryTileSize,
                                         kImageryTileSize, kLoadFilterNone);
                // Marked before the uploader can see it: the uploader clears the mark, so
                // setting it afterwards could leave the cell waiting for good.
                c.decoding = true;
                {
                    std::lock_guard<std::mutex> hold(decodedLock_);
                    decoded_.push_back({i, std::move(picture)});
                }
                ++decoded;
            } else {
                // The mark lasts until clear(), so a missing file is not tried again on every
                // frame.
                c.state.fetch_or(tilebit::kFailed);
                debugTrace("Imagery tile %s not loaded: %s\n", name.c_str(), error.c_str());
            }
        }
        // Cleared last: by now the decoding or failed mark is set, which keeps markWanted from
        // asking again.
        c.state.fetch_and(~tilebit::kWanted);
    }
    return decoded;
}

int ImageryTileCache::uploadDecodedTiles(Display& d)
{
    // The list is swapped out under the lock, so the slow device work does not hold up the loader.
    std::vector<Decoded> ready;
    {
        std::lock_guard<std::mutex> hold(decodedLock_);
        ready.swap(decoded_);
    }
    const plat::PixelFormat format =
        gRegistrySettings.has(settings_flag::Maptilehires) ? plat::kFormatA8R8G8B8 : plat::kFormatR5G6B5;
    int loaded = 0;
    for (Decoded& t : ready) {
        Cell& c = cells_[t.index];
        plat::TextureId id = 0;
        if (d.device != nullptr) {
            id = d.device->createTexture(kImageryTileSize, kImageryTileSize, format);
            if (id != 0 && !d.device->updateTexture(id, 0, 0, kImageryTileSize, kImageryTileSize,
                                                    t.image.pixels.data(), kImageryTileSize)) {
                d.device->releaseTexture(id);
                id = 0;
            }
        }
        if (id == 0) {
            c.state.fetch_or(tilebit::kFailed);
        } else {
            c.texture = id;   // written before the loaded bit
            c.state.fetch_or(tilebit::kLoaded);
            ++loaded_;
            ++loaded;
        }
        // Cleared on failure too; left set, it would make markWanted refuse the cell even after
        // its texture was released.
        c.decoding = false;
    }
    return loaded;
}

// Scans the whole grid and frees at most one tile per call; of equal ages the lowest index goes.
bool ImageryTileCache::releaseImageryTile(Display& d, uint32_t now)
{
    const int32_t stampNow = int32_t(now & kStampMask);
    int best = -1;
    int32_t bestAge = kReleaseAfterMs;
    for (int i = 0; i < kImageryCells; ++i) {
        const Cell& c = cells_[i];
        const uint32_t s = c.state.load();
        if (c.texture == 0 || (s & tilebit::kInView))
            continue;
        // The stamp wraps after 2^28 ms, about 74 hours. With now at 100 and a stamp of 0x0FFFFF00
        // the difference is negative, and adding 2^28 gives the true age, 356 ms. A tile never
        // drawn has stamp 0, so its age is the masked tick itself.
        int32_t age = stampNow - int32_t(s >> 4);
        if (age < 0)
            age += int32_t(1u << 28);
        if (age > bestAge) {
            bestAge = age;
            best = i;
        }
    }
    if (best < 0)
        return false;
    Cell& c = cells_[best];
    c.state.fetch_and(~tilebit::kLoaded);   // cleared before the texture goes
    const plat::TextureId id = c.texture.exchange(0);
    if (d.device != nullptr && id != 0)
        d.device->releaseTexture(id);
    --loaded_;
    return true;
}

void ImageryTileCache::clear(Display& d)
{
    {
        std::lock_guard<std::mutex> hold(decodedLock_);
        decoded_.clear();
    }
    for (Cell& c : cells_) {
        const plat::TextureId id = c.texture.exchange(0);
        if (d.device != nullptr && id != 0)
            d.device->releaseTexture(id);
        // Drops the failed bit as well, so unreadable files get a new try.
        c.state = 0;
        c.decoding = false;
    }
    wanted_ = 0;
    loaded_ = 0;
}

ImageryTileCache& imageryTiles()
{
    static ImageryTileCache cache;
    return cache;
}

uint32_t imageryLoaderThreadProc(ImageryTileCache& cache, plat::Event& quit)
{
    // Quit is tested between passes only; a pass under way decodes all its wanted tiles first.
    while (!quit.isSet()) {
        if (cache.wantedCount() != 0)
            cache.loadImageryTiles();
        plat::sleepMs(kImageryLoaderSleepMs);
    }
    return kImageryLoaderExitCode;
}

uint32_t imageryLoaderThreadProc(plat::Event& quit) { return imageryLoaderThreadProc(imageryTiles(), quit); }
