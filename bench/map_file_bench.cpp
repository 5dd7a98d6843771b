// Map file speed: saveMap and loadMap on a world-scale map beside the bare compressor and
// decompressor on the same hex bytes.
#include <benchmark/benchmark.h>
#include <lzo/lzo1x.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "world/map_file.h"
#include "core/record_text.h"
#include "world/world.h"
#include "platform/files.h"
#include "tests/temp_path.h"

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 520;   // 520,000 hexes

// Mixes the coordinates and a seed without keeping any state, so every run builds the same map and
// timings stay comparable. The arithmetic is unsigned and may wrap. Callers pass a different seed
// for each property, so that terrain, owner and supply do not follow one pattern.
uint32_t hash(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    return h ^ (h >> 15);
}

// Smooth value noise: terrain comes in patches, as on a real map.
uint32_t patch(int x, int y, int cell, uint32_t seed)
{
    // Integer division gives every hex of a cell-sized square the same hash: with cell 23, x from
    // 0 to 22 falls in column 0 and x = 23 starts column 1.
    return hash(uint32_t(x / cell), uint32_t(y / cell), seed);
}

// Built on the first call and kept until the program ends. The benchmarks call it before their
// timed loops, so the building is not measured.
World& benchWorld()
{
    static World* world = [] {
        auto* w = new World();
        w->header.headerSize = sizeof(MapHeader);
        w->header.width = kWidth;
        w->header.height = kHeight;
        w->header.hexCount = kWidth * kHeight;
        w->header.flags = kMapWrapsEastWest;
        w->header.mapScaleF = 16.0f;
        w->hexes.assign(size_t(kWidth) * kHeight, Hex{});
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                Hex& hex = w->hexes[size_t(y) * kWidth + x];
                // The low byte runs from 0 to 255, so about 110 in 256 patches, or 43 percent,
                // become water.
                const bool water = (patch(x, y, 23, 1) & 0xFF) < 110;
                // Land gets terrain 2 to 13, which leaves 1 to water alone.
                hex.terrain = water ? 1 : uint8_t(2 + patch(x, y, 7, 2) % 12);
                if (!water) {
                    // Owners run from 1 to 150 and so fit the byte. Water hexes keep the owner
                    // that Hex{} gave them.
                    hex.owner = uint8_t(1 + patch(x, y, 41, 3) % 150);
                    hex.supplyLevel = uint8_t(patch(x, y, 5, 4));
                    // About one land hex in 64 gets a value, with its two low bits cleared by the
                    // mask.
                    if ((hash(x, y, 5) & 63) == 0)
                        hex.value = uint16_t(hash(x, y, 6) & 0xFFFC);
                    if ((hash(x, y, 7) & 15) == 0)
                        hex.flags |= 0x08;   // road
                    if ((hash(x, y, 8) & 255) == 0) {
                        // The longest name, "Settlement 999-519", takes 18 characters and fits
                        // with room to spare.
                        char name[32];
                        std::snprintf(name, sizeof name, "Settlement %d-%d", x, y);
                        hex.flags |= 0x80;
                        hex.text = newRecordText(name);
                    }
                }
                // Or-ed in, so the 0x08 and 0x80 bits set above survive. Only the two low bits are
                // touched, on water as well as on land.
                hex.flags |= uint8_t(hash(x, y, 9) & 3);
            }
        return w;
    }();
    return *world;
}

// The uncompressed size of the hex array. All four benchmarks report their speed against this one
// figure, so their rates can be compared directly.
size_t hexBytes()
{
    return benchWorld().hexes.size() * sizeof(Hex);
}

// The file image saveMap writes, kept for the load benchmarks.
const std::vector<uint8_t>& savedImage()
{
    // Saves once and keeps the bytes. An empty vector stands for any failure (no folder, no save,
    // no read), and the load benchmarks skip themselves when they see it.
    static const std::vector<uint8_t> image = [] {
        const std::filesystem::path folder = makeTempFolder("dunmark-mapbench");
        if (folder.empty())
            return std::vector<uint8_t>{};
        // Must come before saveMap, so that the map is written to and read from the temporary
        // folder.
        plat::setGameFolder(folder);
        std::vector<uint8_t> bytes;
        if (saveMap(benchWorld(), "BENCH") == S_OK) {
            if (auto read = plat::readFile("MAPS\\BENCH.MAPX"))
                bytes = std::move(*read);
        }
        std::error_code ec;
        // The error_code form does not throw, so a failed clean-up still leaves the bytes usable.
        std::filesystem::remove_all(folder, ec);
        return bytes;
    }();
    return image;
}

void BM_SaveMap(benchmark::State& state)
{
    World& world = benchWorld();
    plat::WriteFile sink;
    // Writing to the null device keeps disk speed out of the result. The sink is opened once and
    // serves every iteration.
    if (!sink.open("/dev/null", true)) {
        state.SkipWithError("cannot open the null device");
        return;
    }
    for (auto _ : state)
        if (saveMap(world, "BENCH", &sink) != S_OK) {
            state.SkipWithError("saveMap failed");
            break;
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(hexBytes()));
}

void BM_RawCompress(benchmark::State& state)
{
    const World& world = benchWorld();
    const size_t n = hexBytes();
    std::vector<uint8_t> out(compressBound(n));
    // Scratch memory for the compressor, allocated outside the loop so that only compression is
    // timed.
    std::vector<uint8_t> work(LZO1X_1_MEM_COMPRESS);
    lzo_init();
    for (auto _ : state) {
        lzo_uint length = 0;
        lzo1x_1_compress(reinterpret_cast<const uint8_t*>(world.hexes.data()), n, out.data(), &length, work.data());
        benchmark::DoNotOptimize(length);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}

void BM_LoadMap(benchmark::State& state)
{
    const std::vector<uint8_t>& image = savedImage();
    if (image.empty()) {
        state.SkipWithError("no map image");
        return;
    }
    // One world takes every load, so from the second iteration on, the map is loaded over the
    // previous one.
    World target;
    for (auto _ : state)
        if (loadMap(target, "BENCH", image.data(), image.size()) != S_OK) {
            state.SkipWithError("loadMap failed");
            break;
        }
    target.freeHexes();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(hexBytes()));
}

void BM_RawDecompress(benchmark::State& state)
{
    const std::vector<uint8_t>& image = savedImage();
    if (image.empty()) {
        state.SkipWithError("no map image");
        return;
    }
    MapHeader header;
    // Copied out rather than cast in place, since a byte buffer promises no alignment for the
    // header.
    std::memcpy(&header, image.data(), sizeof header);
    const size_t n = hexBytes();
    std::vector<uint8_t> out(n);
    for (auto _ : state) {
        // Goes in as the room in the output and comes back as the bytes written, so it is set
        // again for each pass.
        lzo_uint length = n;
        // Only block A is unpacked here, while loadMap is given the whole image.
        lzo1x_decompress_safe(image.data() + kMapBlockOffset, header.blockALength, out.data(), &length, nullptr);
        benchmark::DoNotOptimize(length);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}

BENCHMARK(BM_SaveMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawDecompress)->Unit(benchmark::kMillisecond);

} // namespace
