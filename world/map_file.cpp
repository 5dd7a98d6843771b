// Map files: reader and writer of the .MAPX format, the shared save buffers and the
// file checksum.
#include "world/map_file.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/app_window.h"
#include "platform/memory.h"
#include "core/calendar.h"
#include "core/files.h"
#include "core/log.h"
#include "core/record_text.h"
#include "world/user_files.h"
#include "world/world.h"

namespace {

constexpr size_t kWorkMemorySize = 0x40000;
constexpr size_t kCopySlack = 32768;
constexpr size_t kPoolGrowth = 32768;

constexpr uint32_t kTerrainRecordSize = 136;

static_assert(kWorkMemorySize >= LZO1X_1_MEM_COMPRESS);

// A kept buffer in a block of its own on large pages: a big world's first save fills
// megabytes of it, and outside whole large pages each 4 KB's first touch is a fault. An
// address-sanitizer build takes it from the heap, where overruns are seen.
class KeptBuffer {
public:
    KeptBuffer() = default;
    KeptBuffer(const KeptBuffer&) = delete;
    KeptBuffer& operator=(const KeptBuffer&) = delete;
    ~KeptBuffer() { reset(); }
    uint8_t* get() const { return data_; }
    explicit operator bool() const { return data_ != nullptr; }
    void reset()
    {
#if defined(PLAT_ADDRESS_SANITIZER)
        delete[] data_;
#else
        plat::releaseLargeBlock(data_, bytes_);
#endif
        data_ = nullptr;
        bytes_ = 0;
    }
    // A fresh buffer of at least `size` bytes in place of this one; false when memory runs out.
    bool make(size_t size)
    {
        reset();
#if defined(PLAT_ADDRESS_SANITIZER)
        data_ = new (std::nothrow) uint8_t[size];
        bytes_ = size;
#else
        bytes_ = plat::largePageRound(size);
        data_ = static_cast<uint8_t*>(plat::mapLargeBlock(bytes_));
#endif
        if (!data_)
            bytes_ = 0;
        return data_ != nullptr;
    }

private:
    uint8_t* data_ = nullptr;
    size_t bytes_ = 0;
};

struct BufferStore {
    KeptBuffer work, file, copy;
    SaveBuffers view;
    // The array a load decompresses into; the world's previous array takes its place.
    std::vector<Hex> loadHexes;
};

BufferStore& bufferStore()
{
    static BufferStore store;
    return store;
}

bool lzoReady()
{
    static const bool ready = lzo_init() == LZO_E_OK;
    return ready;
}

uint32_t readU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string mapPath(const char* name)
{
    return mapFolderPath(name, ".MAPX");
}


HRESULT refuse(const char* name, const char* why)
{
    writeLog(gAppWindow, "Map (%s) not loaded: %s\n", name ? name : "", why);
    return E_FAIL;
}

// Decompresses exactly `expected` bytes from a block; false for any other outcome.
// The most bytes a compressed block of this length can give: a run costs at least one byte
// per 255 bytes of output, and a little more at its start.
uint64_t maxDecompressedSize(uint64_t compressed)
{
    return compressed * 256 + 1024;
}

bool decompressBlock(const uint8_t* src, size_t srcLength, uint8_t* dst, size_t expected)
{
    lzo_uint outLength = expected;
    const int result = lzo1x_decompress_safe(src, srcLength, dst, &outLength, nullptr);
    return result == LZO_E_OK && outLength == expected;
}

// Replaces a kept buffer with one of `size` bytes when it is smaller; the old one is freed
// first so that two large buffers are never held at once. False when memory runs out.
bool growBuffer(KeptBuffer& owned, uint8_t*& view, size_t& viewSize, size_t size)
{
    if (size <= viewSize)
        return true;
    view = nullptr;
    viewSize = 0;
    if (!owned.make(size))
        return false;
    view = owned.get();
    viewSize = size;
    return true;
}

} // namespace

// Refuses names that would leave the MAPS folder or are not printable.
constexpr char kBackupFolder[] = "BACKUPS\\";

namespace {
std::string gLastMapName;
} // namespace

const std::string& lastMapFileName() { return gLastMapName; }

bool isBackupName(const char* name)
{
    return name && std::strncmp(name, kBackupFolder, sizeof kBackupFolder - 1) == 0;
}

bool plainMapName(const char* name)
{
    if (name && plat::isPlainFileName(isBackupName(name) ? name + sizeof kBackupFolder - 1 : name))
        return true;
    writeLog(gAppWindow, "Map: refused map name \"%s\"\n", name ? name : "");
    return false;
}

std::string mapFolderPath(const char* name, const char* extension)
{
    // The editor's backups are the person's own files: the game folder is only read.
    if (isBackupName(name))
        return personalDataSubfolder("BACKUPS") + (name + sizeof kBackupFolder - 1) + extension;
    return std::string("MAPS\\") + (name ? name : "") + extension;
}

bool makeMapFolder(const char* name)
{
    if (isBackupName(name))
        return makePersonalFolder(personalDataSubfolder("BACKUPS"));
    plat::makeFolder("MAPS");
    return true;
}

std::recursive_mutex& saveBufferLock()
{
    static std::recursive_mutex lock;
    return lock;
}

const SaveBuffers& saveBuffers()
{
    return bufferStore().view;
}

uint8_t* compressorWorkMemory()
{
    const std::lock_guard<std::recursive_mutex> guard(saveBufferLock());
    BufferStore& store = bufferStore();
    if (!store.work && store.work.make(kWorkMemorySize))
        store.view.work = store.work.get();
    return store.view.work;
}

bool prepareSaveBuffers(size_t workSize, size_t fileSize)
{
    const std::lock_guard<std::recursive_mutex> guard(saveBufferLock());
    BufferStore& store = bufferStore();
    if (workSize == 0 && fileSize == 0) {
        store.work.reset();
        store.file.reset();
        store.copy.reset();
        store.view = {};
        std::vector<Hex>().swap(store.loadHexes);
        return true;
    }
    if (!compressorWorkMemory())
        return false;
    return growBuffer(store.file, store.view.file, store.view.fileSize, fileSize) &&
           growBuffer(store.copy, store.view.copy, store.view.copySize, workSize + kCopySlack);
}

uint32_t mapFileChecksum(const uint8_t* data, size_t size)
{
    uint32_t c = 0;
    for (size_t offset = 0; offset + 4 <= size; offset += 4)
        c = c * 3 + readU32(data + offset);
    return c;
}

void World::freeHexes()
{
    for (Hex& hex : hexes)
        freeRecordText(hex.text);
    hexes.clear();
    hexes.shrink_to_fit();
    mapLayers.clear();
    mapLayers.shrink_to_fit();
    hexOccupancy.valid = false;
    supplyLevelsChanged();
    cursorHex = previousCursorHex = hoverHex = nullptr;
    cursorUnit = nullptr;
}

size_t spareHexCapacity()
{
    const std::lock_guard<std::recursive_mutex> buffers(saveBufferLock());
    return bufferStore().loadHexes.capacity();
}

namespace {
std::vector<MapLoadedListener>& mapLoadedListeners()
{
    static std::vector<MapLoadedListener> listeners;
    return listeners;
}
} // namespace

void addMapLoadedListener(MapLoadedListener listener)
{
    auto& listeners = mapLoadedListeners();
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void prepareLoadedMap(World& world)
{
    world.header.mapScaleRoot = std::sqrt(world.header.mapScaleF);
    world.clearCursorState();
    for (MapLoadedListener listener : mapLoadedListeners())
        listener(world);
}

HRESULT decodeMapImage(const char* name, const uint8_t* image, size_t size, DecodedMap& map)
{
    if (!lzoReady())
        return refuse(name, "the decompressor did not start");

    // Everything below is checked against the image before it is used.
    if (size < kMapBlockOffset)
        return refuse(name, "the file is shorter than its header");
    MapHeader& header = map.header;
    std::memcpy(&header, image, sizeof header);
    if (header.hexRecordSize != sizeof(Hex))
        return refuse(name, "wrong hex record size");
    if (header.width <= 0 || header.height <= 0 || uint32_t(header.width) > kMaxMapSide ||
        uint32_t(header.height) > kMaxMapSide)
        return refuse(name, "map size out of range");
    const uint64_t count = uint64_t(uint32_t(header.width)) * uint64_t(uint32_t(header.height));
    if (header.hexCount < 0 || uint64_t(uint32_t(header.hexCount)) != count)
        return refuse(name, "hex count is not width x height");
    if (count > kMaxMapHexes)
        return refuse(name, "too many hexes");
    if (header.textPoolSize > kMaxTextPool)
        return refuse(name, "text pool too large");
    const uint64_t end = uint64_t(kMapBlockOffset) + header.blockALength + header.blockBLength;
    if (end > size)
        return refuse(name, "blocks run past the end of the file");
    // A compressed byte stands for at most a few hundred bytes: blocks too short for what
    // the header claims are refused before anything of that size is allocated.
    if (count * sizeof(Hex) > maxDecompressedSize(header.blockALength))
        return refuse(name, "hex block too short for the hex array");
    if (header.textPoolSize > maxDecompressedSize(header.blockBLength))
        return refuse(name, "text block too short for the text pool");

    // The hexes are decompressed into the kept spare array, taken out of the store for the
    // decoding; it takes the world's place only once every check has passed, and the
    // world's old array becomes the next spare.
    {
        const std::lock_guard<std::recursive_mutex> buffers(saveBufferLock());
        map.hexes.swap(bufferStore().loadHexes);
    }
    std::vector<Hex>& hexes = map.hexes;
    std::vector<char>& pool = map.pool;
    // A failed load does not keep the spare array it sized for the file.
    const auto fail = [&](const char* why) {
        std::vector<Hex>().swap(hexes);
        return refuse(name, why);
    };
    try {
        pool.resize(header.textPoolSize);
        if (hexes.capacity() < size_t(count)) {
            // A fresh array: large pages for it before it is first filled.
            std::vector<Hex>().swap(hexes);
            hexes.reserve(size_t(count));
            plat::adviseLargePages(hexes.data(), size_t(count) * sizeof(Hex));
        }
        hexes.resize(size_t(count));
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    }
    const uint8_t* blockA = image + kMapBlockOffset;
    const uint8_t* blockB = blockA + header.blockALength;
    if (!decompressBlock(blockA, header.blockALength, reinterpret_cast<uint8_t*>(hexes.data()),
                         size_t(count) * sizeof(Hex)))
        return fail("hex block does not decompress to the hex array");
    if (header.textPoolSize != 0 || header.blockBLength != 0) {
        if (!decompressBlock(blockB, header.blockBLength, reinterpret_cast<uint8_t*>(pool.data()), pool.size()))
            return fail("text block does not decompress to the pool");
    }

    // Every text must start inside the pool and end there; stored unit-list heads and the
    // text fields of hexes without a text mean nothing in memory.
    map.named.clear();
    for (size_t i = 0; i < hexes.size(); ++i) {
        Hex& hex = hexes[i];
        hex.units = 0;
        if (!(hex.flags & kHexHasText) || hex.text == 0) {
            hex.text = 0;
            continue;
        }
        if (hex.text >= pool.size() || !std::memchr(pool.data() + hex.text, 0, pool.size() - hex.text))
            return fail("hex text outside the text pool");
        map.named.push_back(uint32_t(i));
    }
    return S_OK;
}

void adoptDecodedMap(World& world, DecodedMap& map)
{
    std::vector<Hex>& hexes = map.hexes;
    for (const uint32_t i : map.named)
        hexes[i].text = newRecordText(map.pool.data() + hexes[i].text);
    world.mapLayers.resize(hexes.size());
    for (size_t i = 0; i < hexes.size(); ++i)
        world.mapLayers[i] = hexes[i].unitBits;
    world.hexes.swap(hexes);
    world.hexOccupancy.valid = false;
    world.supplyLevelsChanged();
    for (Hex& hex : hexes)
        if (hex.text != 0)
            freeRecordText(hex.text);
    world.header = map.header;
    {
        const std::lock_guard<std::recursive_mutex> buffers(saveBufferLock());
        bufferStore().loadHexes.swap(hexes);
    }
    prepareLoadedMap(world);
}

HRESULT loadMap(World& world, const char* name, const uint8_t* fileImage, size_t imageSize)
{
    std::unique_ptr<uint8_t[]> ownFile;
    const uint8_t* image = fileImage;
    size_t size = imageSize;
    if (!image) {
        if (!plainMapName(name))
            return E_FAIL;
        uint32_t bytes = 0;
        ownFile = readWholeFile(mapPath(name).c_str(), bytes);
        if (!ownFile)
            return refuse(name, "the file cannot be read");
        image = ownFile.get();
        size = bytes;
    }
    DecodedMap map;
    if (const HRESULT r = decodeMapImage(name, image, size, map); r != S_OK)
        return r;
    adoptDecodedMap(world, map);
    if (ownFile) {
        world.header.checksum = mapFileChecksum(ownFile.get(), size);
        gLastMapName = name;
    }
    return S_OK;
}

uint8_t hexMapLayer(const World& world, const Hex& hex)
{
    const size_t i = size_t(&hex - world.hexes.data());
    return i < world.hexes.size() && world.mapLayers.size() == world.hexes.size() ? world.mapLayers[i] : hex.unitBits;
}

void setHexMapLayer(World& world, Hex& hex, uint8_t layer)
{
    hex.unitBits = layer;
    const size_t i = size_t(&hex - world.hexes.data());
    if (i < world.hexes.size() && world.mapLayers.size() == world.hexes.size())
        world.mapLayers[i] = layer;
}

HRESULT buildMapImage(World& world, const char* name, const uint8_t*& image, size_t& size, MapImageUse use)
{
    image = nullptr;
    size = 0;
    if (!lzoReady())
        return E_FAIL;

    const std::lock_guard<std::recursive_mutex> buffers(saveBufferLock());
    size_t written = 0;
    {
        const plat::Lock loans(world.loansLock);
        MapHeader& header = world.header;
        const uint64_t count = uint64_t(uint32_t(std::max(header.width, 0))) * uint64_t(uint32_t(std::max(header.height, 0)));
        if (count == 0 || uint64_t(uint32_t(header.hexCount)) != count || world.hexes.size() != count ||
            count > kMaxMapHexes) {
            writeLog(gAppWindow, "Map (%s) not saved: the hex array does not match the map size\n", name ? name : "");
            return E_FAIL;
        }
        const size_t hexBytes = size_t(count) * sizeof(Hex);
        if (!prepareSaveBuffers(hexBytes, kMapMinFileBuffer)) {
            writeLog(gAppWindow, "Map (%s) not saved: out of memory\n", name ? name : "");
            return E_FAIL;
        }
        const SaveBuffers& buf = saveBuffers();

        // The pool starts with an empty text so that offset 0 means none.
        std::vector<char> pool;
        pool.reserve(kPoolGrowth);
        pool.push_back('\0');
        bool poolFull = false;
        {
            const plat::Lock names(world.hexNameLock);
            Hex* copy = reinterpret_cast<Hex*>(buf.copy);
            std::memcpy(copy, world.hexes.data(), hexBytes);
            // A map file's sixth byte is the map's own; a saved game keeps the run time's.
            const bool layers = use == MapImageUse::MapFile && world.mapLayers.size() == count;
            for (size_t i = 0; i < count; ++i) {
                Hex& hex = copy[i];
                hex.units = 0;
                if (layers)
                    hex.unitBits = world.mapLayers[i];
                const char* text = (hex.flags & kHexHasText) ? recordText(hex.text) : nullptr;
                if (!text) {
                    hex.text = 0;
                    continue;
                }
                const size_t length = std::strlen(text) + 1;
                if (pool.size() + length + 256 > kMaxTextPool) {
                    poolFull = true;
                    break;
                }
                hex.text = uint32_t(pool.size());
                pool.insert(pool.end(), text, text + length);
            }
        }
        if (poolFull) {
            writeLog(gAppWindow, "Map (%s) not saved: the hex texts do not fit the text pool\n", name ? name : "");
            return E_FAIL;
        }
        const size_t poolSize = (pool.size() + 256) & ~size_t(255);
        pool.resize(poolSize, '\0');

        const size_t fileSize = kMapBlockOffset + compressBound(hexBytes) + compressBound(poolSize);
        if (!prepareSaveBuffers(hexBytes, std::max<size_t>(fileSize, kMapMinFileBuffer))) {
            writeLog(gAppWindow, "Map (%s) not saved: out of memory\n", name ? name : "");
            return E_FAIL;
        }
        uint8_t* const out = buf.file;
        std::memset(out, 0, kMapBlockOffset);
        lzo_uint lengthA = 0, lengthB = 0;
        if (lzo1x_1_compress(buf.copy, hexBytes, out + kMapBlockOffset, &lengthA, buf.work) != LZO_E_OK ||
            lzo1x_1_compress(reinterpret_cast<const uint8_t*>(pool.data()), poolSize,
                             out + kMapBlockOffset + lengthA, &lengthB, buf.work) != LZO_E_OK) {
            writeLog(gAppWindow, "Map (%s) not saved: compression failed\n", name ? name : "");
            return E_FAIL;
        }

        GameDate stamp{};
        dateFromLocalClock(stamp);
        std::memcpy(header.saveTime, &stamp, sizeof stamp);
        header.headerSize = sizeof(MapHeader);
        header.terrainRecordSize = kTerrainRecordSize;
        header.hexRecordSize = sizeof(Hex);
        header.zero12 = 0;
        header.formatVersion = kMapFormatVersion;
        header.textPoolSize = uint32_t(poolSize);
        header.blockAOffset = kMapBlockOffset;
        header.blockALength = uint32_t(lengthA);
        header.blockBLength = uint32_t(lengthB);
        std::memcpy(out, &header, sizeof header);
        written = kMapBlockOffset + lengthA + lengthB;
    }
    image = saveBuffers().file;
    size = written;
    return S_OK;
}

HRESULT saveMap(World& world, const char* name, plat::WriteFile* file)
{
    if (!file && !plainMapName(name))
        return E_FAIL;
    const std::lock_guard<std::recursive_mutex> buffers(saveBufferLock());
    const uint8_t* image = nullptr;
    size_t written = 0;
    if (failed(buildMapImage(world, name, image, written, file ? MapImageUse::SavedGame : MapImageUse::MapFile)))
        return E_FAIL;
    HRESULT result;
    if (file) {
        result = writeBuffers(*file, {{image, written}});
    } else {
        makeMapFolder(name);
        result = writeBuffersToNewFile(mapPath(name).c_str(), {{image, written}});
    }
    if (result != S_OK)
        writeLog(gAppWindow, "Map (%s) not saved: the file cannot be written\n", name ? name : "");
    return result;
}
