// Map files (".MAPX" in MAPS\): the map header, the hex array and the hex text pool, the
// shared working buffers of the map and saved-game writers, and the file checksum.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/types.h"
#include "world/hex.h"
#include "world/world.h"

class World;
struct MapHeader;

constexpr uint32_t kMapBlockOffset = 2048;        // block A starts here; 336..2047 reserved
constexpr uint32_t kMapMinFileBuffer = 7000000;   // the smallest file buffer of a map save
constexpr uint32_t kMaxMapSide = 32767;           // hex positions are signed 16-bit
constexpr uint64_t kMaxMapHexes = 1u << 24;       // 16,777,216 hexes (402 MB of hex array)
constexpr uint32_t kMaxTextPool = 64u << 20;      // largest text pool a file may declare

// A name of a file in MAPS\: a plain file name, or "BACKUPS\" and one (the automatic
// backups). Anything else is refused with a log line.
bool plainMapName(const char* name);
bool isBackupName(const char* name);
// MAPS\<name><extension>, for a name plainMapName accepted; a backup's file is in the
// person's own BACKUPS folder instead.
std::string mapFolderPath(const char* name, const char* extension);
// Makes the folder such a file is written to; false when it cannot be made.
bool makeMapFolder(const char* name);

// Loads MAPS\<name>.MAPX into the world, or the map image at fileImage (a saved game's
// map part, imageSize bytes from there to the end of the file) when one is given.
// A bad or unreadable file gives E_FAIL with a log line and leaves the world as it was.
HRESULT loadMap(World& world, const char* name, const uint8_t* fileImage = nullptr, size_t imageSize = 0);
// The name of the MAPS file a map was last read from (the map editor saves it there again).
const std::string& lastMapFileName();

// A map image decoded and checked, not yet in a world: a loader that reads several parts
// decodes each first and changes the world only when all are good. decodeMapImage gives
// E_FAIL with a log line for a bad image and touches no world; it may run on another
// thread (it makes no texts). adoptDecodedMap puts the map into the world as loadMap does.
struct DecodedMap {
    MapHeader header{};
    std::vector<Hex> hexes;
    std::vector<char> pool;
    std::vector<uint32_t> named;   // hexes whose text offset names a text of the pool
};
HRESULT decodeMapImage(const char* name, const uint8_t* image, size_t size, DecodedMap& map);
void adoptDecodedMap(World& world, DecodedMap& map);

// A hex's sixth byte as the map file holds it (World::mapLayers; the hex's own byte for a
// map built in code), and the map editor's write of it: the hex and the map's copy take it.
uint8_t hexMapLayer(const World& world, const Hex& hex);
void setHexMapLayer(World& world, Hex& hex, uint8_t layer);

// Writes the world's map: appended to an open file (a saved game) when one is given,
// else as MAPS\<name>.MAPX through a temporary file. E_FAIL when it cannot be written.
HRESULT saveMap(World& world, const char* name, plat::WriteFile* file = nullptr);
// What a map image is for: a map file carries each hex's sixth byte as the map holds it
// (hexMapLayer); a saved game's map part carries the hexes as they stand, run-time bits and all.
enum class MapImageUse { MapFile, SavedGame };
// Builds the world's map file image in the writer's kept buffers: image and size give it,
// valid while saveBufferLock() is held (the caller holds it around the call and the use).
// E_FAIL with a log line when the map cannot be saved (name only names it in the line).
HRESULT buildMapImage(World& world, const char* name, const uint8_t*& image, size_t& size, MapImageUse use);

// The working buffers shared by the map and saved-game writers: the compressor's work
// memory, the file buffer and the copy buffer. Hold saveBufferLock() while using them.
struct SaveBuffers {
    uint8_t* work = nullptr;     // compressor work memory
    uint8_t* file = nullptr;
    size_t fileSize = 0;
    uint8_t* copy = nullptr;
    size_t copySize = 0;         // work size + 32,768
};
std::recursive_mutex& saveBufferLock();
// Makes the buffers big enough (they are kept between calls and grow on a larger
// request); with both sizes 0 frees them all. False when memory runs out.
bool prepareSaveBuffers(size_t workSize, size_t fileSize);
const SaveBuffers& saveBuffers();
// The compressor's work memory of the buffers above (made on first use, at least
// LZO1X_1_MEM_COMPRESS bytes); null when memory runs out. Hold saveBufferLock().
uint8_t* compressorWorkMemory();

// The largest output of the one-pass compressor for n input bytes.
constexpr size_t compressBound(size_t n) { return n + n / 16 + 64 + 3; }

// c = c * 3 + word over the little-endian 32-bit words that lie wholly in the data.
uint32_t mapFileChecksum(const uint8_t* data, size_t size);

// Hexes the spare array kept between map loads has room for (the memory a load holds on to).
size_t spareHexCapacity();

// Called in order, after a map has been loaded into the world and its view state reset:
// the owners of per-map state (the imagery, the map view, the unit code's work queue)
// register at start-up; a listener is added once.
using MapLoadedListener = void (*)(World& world);
void addMapLoadedListener(MapLoadedListener listener);

// After a load: the map-scale root, cursor and hover state, and the map view's sizes.
void prepareLoadedMap(World& world);
