// The satellite imagery tiles of close zoom: one JPEG file per cell of a fixed 80 x 40 grid
// over the world. The map view marks the cells it wants and stamps the ones it draws; a
// background thread decodes the wanted pictures; the interface thread puts them on the
// device; when more tiles are loaded than the settings allow, the one out of view longest
// is released.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gpu.h"
#include "platform/threads.h"

class Display;

constexpr int kImageryColumns = 80;
constexpr int kImageryRows = 40;
constexpr int kImageryCells = kImageryColumns * kImageryRows;
constexpr int32_t kImageryTileSize = 1024;
constexpr uint32_t kImageryLoaderExitCode = 43;
constexpr uint32_t kImageryLoaderSleepMs = 50;

// Bits of a cell's state word; bits 4..31 hold the low 28 bits of the tick count when the
// map view last drew the cell.
namespace tilebit {
constexpr uint32_t kWanted = 0x1;
constexpr uint32_t kLoaded = 0x2;
constexpr uint32_t kFailed = 0x4;
constexpr uint32_t kInView = 0x8;
} // namespace tilebit

// "GRAPHICS\\Imagery\\W%03d%03d.JPG" for a column and a row.
std::string imageryTileName(int column, int row);

class ImageryTileCache {
public:
    struct Cell {
        std::atomic<plat::TextureId> texture{0};
        std::atomic<uint32_t> state{0};   // changed only by atomic read-modify-write
        std::atomic<bool> decoding{false};   // decoded, waiting to be put on the device
    };

    // Map view (interface thread): asks for a cell; false when it has a texture, is asked
    // for already, waits for the device or failed.
    bool markWanted(int column, int row);
    // Clears the in-view bit of every cell (the start of a map frame).
    void clearInView();
    // Marks a cell drawn in this frame at the tick.
    void markDrawn(int column, int row, uint32_t tick);

    // Loader thread: one pass over the grid; decodes every wanted cell that has no texture
    // and has not failed; a picture that cannot be read marks its cell failed. Returns how
    // many pictures were decoded.
    int loadImageryTiles();
    // Interface thread: puts the decoded pictures on the device in the format the settings
    // ask for; returns how many tiles were loaded.
    int uploadDecodedTiles(Display& display);
    // Interface thread: frees the loaded tile out of view longest (more than a second);
    // true when one was freed.
    bool releaseImageryTile(Display& display, uint32_t now);
    // Frees every tile and empties the cache (a game ends, or the device goes).
    void clear(Display& display);

    Cell& cell(int column, int row) { return cells_[row * kImageryColumns + column]; }
    uint32_t wantedCount() const { return wanted_; }
    uint32_t loadedCount() const { return loaded_; }

private:
    Cell cells_[kImageryCells];
    std::atomic<uint32_t> wanted_{0};
    std::atomic<uint32_t> loaded_{0};
    struct Decoded {
        int index;
        plat::Image image;
    };
    std::mutex decodedLock_;
    std::vector<Decoded> decoded_;   // under decodedLock_
};

ImageryTileCache& imageryTiles();

// The loader thread's body: while the quit event is not set, a load pass when new cells
// are wanted, then 50 ms of sleep. Returns 43.
uint32_t imageryLoaderThreadProc(ImageryTileCache& cache, plat::Event& quit);
uint32_t imageryLoaderThreadProc(plat::Event& quit);
