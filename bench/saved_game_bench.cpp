// Saved-game speed: the game part built and the whole saved game read back, beside the bare
// compressor and decompressor on the same bytes. The world is a scenario run for a day by
// the headless game: "Stressworld" when the folder in DUNMARK_BENCH_DATA holds it (tools:
// worldgen --stress --data DIR), else the bundled world. The sizes go to standard error.
#include <benchmark/benchmark.h>
#include <lzo/lzo1x.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "game/headless_game.h"
#include "game/wiring.h"
#include "platform/files.h"
#include "platform/floatmode.h"
#include "world/saved_game.h"
#include "world/session_files.h"
#include "world/settings.h"
#include "world/world.h"

namespace {

// A view of one compressed block. It owns nothing: data points into BenchGame::file. The field
// length is the packed size and rawSize the unpacked one.
struct Block {
    const uint8_t* data;
    size_t length;
    size_t rawSize;
};

// The file must not be changed or resized once blocks is filled, because the blocks point into it.
// Entry i of raw holds the unpacked bytes of entry i of blocks, and rawTotal is the sum of their
// sizes, the byte count every benchmark reports.
struct BenchGame {
    std::vector<uint8_t> file;           // the whole .SAV
    std::vector<Block> blocks;           // its compressed blocks
    std::vector<std::vector<uint8_t>> raw;   // and what they hold
    size_t rawTotal = 0;
};

// Copies the four bytes, so the offset need not be aligned. The value is read in the machine's own
// byte order.
uint32_t word(const uint8_t* p) { uint32_t v; std::memcpy(&v, p, 4); return v; }

// The first call does all the work: it wires the subsystems, runs the world for a day, saves it,
// reads the file back and cuts it into blocks. Later calls return the same object. Each benchmark
// calls it before its timed loop, so none of this is measured.
BenchGame& game()
{
    static BenchGame* g = [] {
        auto* g = new BenchGame;
        wireSubsystems();
        plat::forceFloatMode();
        const char* data = std::getenv("DUNMARK_BENCH_DATA");
        plat::setGameFolder(data ? data : DUNMARK_DATA_DIR);
        loadRegistrySettings(nullptr, gRegistrySettings, gNetworkSettings);
        // Set after the settings are loaded, so that loading cannot replace it; the same holds for
        // the save path below.
        gRegistrySettings.sysSleepTurnprocDef = 0;
        const auto folder = std::filesystem::temp_directory_path() / "dunmark-saved-game-bench";
        std::filesystem::create_directories(folder);
        // Joining an empty name adds a trailing separator, which is needed because the file name
        // is later appended to this string as plain text.
        gRegistrySettings.saveGamePath = (folder / "").string();
        HeadlessOptions options;
        options.days = 1;
        if (plat::fileExists("SCENARIOQV\\Stressworld.Scenario"))
            options.scenario = "Stressworld";
        const HeadlessResult result = runHeadlessGame(options);
        if (!result.ok || failed(saveSessionAs("bench"))) {
            std::fprintf(stderr, "saved_game_bench: the world could not be run and saved\n");
            // Ends the program instead of skipping, since every benchmark here needs this saved
            // game.
            std::exit(1);
        }
        const auto bytes = plat::readFile(gRegistrySettings.saveGamePath + "bench-QV.SAV");
        g->file = *bytes;
        const uint8_t* f = g->file.data();
        // The file's head gives the offsets of the game part and the map part. Each part has a
        // head of its own, and its blocks start 2048 bytes in.
        const uint32_t gameAt = word(f + 80), mapAt = word(f + 88);
        const uint8_t* part = f + gameAt;
        const size_t a = word(part + 56), b = word(part + 60), p = word(part + 64);
        // The hex block's unpacked size is derived from the count in the map head at 24 bytes a
        // hex: 1,000 hexes give 24,000 bytes.
        const uint8_t* map = f + mapAt;
        const size_t ma = word(map + 328), mb = word(map + 332), hexes = size_t(word(map + 68)) * 24,
                     pool = word(map + 320);
        // Block A's size follows from the region count; block B's is in the head.
        const size_t bSize = word(part + 2040);
        // Block A is unpacked once into a 64 MiB buffer just to learn its size: n goes in as the
        // buffer's room and comes back as the bytes written.
        std::vector<uint8_t> probe(size_t(64) << 20);
        lzo_uint n = probe.size();
        lzo1x_decompress_safe(part + 2048, a, probe.data(), &n, nullptr);
        const size_t aSize = n;
        // The blocks of a part lie end to end, so each start is the sum of the packed lengths
        // before it: with a = 1,000, block B starts at part + 3,048. The order here must match the
        // names array below, which is read with the same index.
        g->blocks = {{part + 2048, a, aSize}, {part + 2048 + a, b, bSize}, {part + 2048 + a + b, p, word(part + 68)},
                     {map + 2048, ma, hexes}, {map + 2048 + ma, mb, pool}};
        for (const Block& block : g->blocks) {
            // Unpacked once and kept, as the input for BM_RawCompress.
            std::vector<uint8_t> out(block.rawSize);
            lzo_uint got = out.size();
            lzo1x_decompress_safe(block.data, block.length, out.data(), &got, nullptr);
            g->raw.push_back(std::move(out));
            g->rawTotal += block.rawSize;
        }
        std::fprintf(stderr, "saved_game_bench: %s, %d units, file %zu bytes, %zu bytes in its blocks\n",
                     options.scenario.c_str(), int(theWorld().units.count), g->file.size(), g->rawTotal);
        // Each block's share of the decompression: game part A, B, pool; map hexes, map texts.
        const char* names[] = {"game A", "game B", "game pool", "map hexes", "map texts"};
        for (size_t i = 0; i < g->blocks.size(); ++i) {
            std::vector<uint8_t> out(g->blocks[i].rawSize);
            const auto start = std::chrono::steady_clock::now();
            // Ten passes are timed together and the total is divided by ten, which evens out the
            // short times of small blocks.
            for (int k = 0; k < 10; ++k) {
                lzo_uint got = out.size();
                lzo1x_decompress_safe(g->blocks[i].data, g->blocks[i].length, out.data(), &got, nullptr);
            }
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / 10;
            std::fprintf(stderr, "  %-9s %9zu -> %9zu bytes, %.2f ms to decompress\n", names[i], g->blocks[i].length,
                         g->blocks[i].rawSize, ms);
        }
        return g;
    }();
    return *g;
}

// Saves under another name than the set-up's file, and each iteration writes that same name again.
// The set-up has already saved once, so this measures a repeated save.
void BM_SaveGame(benchmark::State& state)
{
    BenchGame& g = game();
    for (auto _ : state) {
        const HRESULT r = saveSessionAs("bench-again");
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g.rawTotal));
}

// A session's first save: the writers' kept buffers are fresh memory.
void BM_FirstSaveGame(benchmark::State& state)
{
    BenchGame& g = game();
    for (auto _ : state) {
        // Giving the buffers back is left out of the time; getting them again falls inside the
        // save and is counted.
        state.PauseTiming();
        releaseSaveBuffers();
        state.ResumeTiming();
        const HRESULT r = saveSessionAs("bench-again");
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g.rawTotal));
}

void BM_RawCompress(benchmark::State& state)
{
    BenchGame& g = game();
    std::vector<uint8_t> work(LZO1X_1_MEM_COMPRESS);
    std::vector<uint8_t> out;
    for (auto _ : state)
        for (const auto& raw : g.raw) {
            // Room for data that does not compress, as LZO can make it slightly larger: 1,600 raw
            // bytes get 1,600 + 100 + 67 = 1,767.
            out.resize(raw.size() + raw.size() / 16 + 67);
            lzo_uint length = 0;
            lzo1x_1_compress(raw.data(), raw.size(), out.data(), &length, work.data());
            benchmark::DoNotOptimize(length);
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g.rawTotal));
}

// Loads from the image in memory, so reading the disk is not part of the time. Every iteration
// loads over the program's one world, the same one that the save benchmarks write out.
void BM_LoadSavedGame(benchmark::State& state)
{
    BenchGame& g = game();
    for (auto _ : state) {
        const HRESULT r = loadSavedGameImage(theWorld(), g.file.data(), g.file.size(), true);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g.rawTotal));
}

void BM_RawDecompress(benchmark::State& state)
{
    BenchGame& g = game();
    std::vector<uint8_t> out;
    for (auto _ : state)
        for (const Block& block : g.blocks) {
            // The buffer is shared by all blocks and keeps its capacity, so after the first round
            // it no longer has to allocate.
            out.resize(block.rawSize);
            // Reset for every block, because the call before has overwritten it with its own
            // output size.
            lzo_uint length = out.size();
            lzo1x_decompress_safe(block.data, block.length, out.data(), &length, nullptr);
            benchmark::DoNotOptimize(length);
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g.rawTotal));
}

} // namespace

// Wall-clock time: the loader decodes the map part on a second thread.
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstSaveGame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawCompress)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadSavedGame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawDecompress)->Unit(benchmark::kMillisecond)->UseRealTime();
