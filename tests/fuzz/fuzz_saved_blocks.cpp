// Saved games past the decompressor: the input is a game part's block B as it stands once
// decompressed (the unit images and every record after them), preceded by the head's 13
// count words (offsets 76 to 124: terrain, technology, unit-type, person, template, unit,
// loan, command, hex, list-record, entry, entry-size and event counts). The harness
// compresses it into the game part of a small world's saved game (its head, region block and
// text pool, between the file's header and its map) and reads that file into the world, so
// that mutations reach the record readers instead of stopping at the decompressor. The file
// carries the checksums of the blocks it is built from, as a writer's file does, so that the
// reading goes past them. FUZZ_WRITE_SEED=path writes the small world's own input there
// (tests/fuzz/run.sh seeds the corpus with it) and exits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include <lzo/lzo1x.h>

#include "core/checksum.h"
#include "fuzz_support.h"
#include "world/saved_game.h"
#include "world/settings.h"

namespace {

constexpr size_t kMapOffset = 88;   // the map part's offset in the saved game's header
constexpr size_t kHead = 2048, kCounts = 76, kCountBytes = 13 * 4, kLengthA = 56, kLengthB = 60, kLengthP = 64,
                 kBlockBSize = 2040;

uint32_t word(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}
void setWord(std::vector<uint8_t>& bytes, size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }

std::vector<uint8_t> pack(const uint8_t* data, size_t size) {
    static std::vector<uint8_t> work(LZO1X_1_MEM_COMPRESS);
    std::vector<uint8_t> out(size + size / 16 + 64 + 3);
    lzo_uint length = 0;
    lzo1x_1_compress(data, size, out.data(), &length, work.data());
    out.resize(length);
    return out;
}

// The small world's game part: its head, compressed region block and pool, and block B
// decompressed behind the head's count words (the seed input).
struct Template {
    std::vector<uint8_t> header, head, blockA, pool, map, input;
};

const Template& smallWorldPart() {
    static const Template made = [] {
        Template t;
        fuzz::gameFolder();
        if (lzo_init() != LZO_E_OK) abort();
        auto world = fuzz::smallWorld();
        std::vector<uint8_t> part;
        if (saveGame(*world, part) != S_OK) abort();
        // The file around the game part: the small world's own saved game.
        gRegistrySettings.saveGamePath = fuzz::gameFolder().string() + "/";
        if (saveMultiplayerGame(*world, "FUZZ") != S_OK) abort();
        std::ifstream in(fuzz::gameFolder() / "FUZZ.SAV", std::ios::binary);
        const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
        if (file.size() < kSaveHeaderSize) abort();
        t.header.assign(file.begin(), file.begin() + kSaveHeaderSize);
        t.map.assign(file.begin() + word(file, kMapOffset), file.end());
        t.head.assign(part.begin(), part.begin() + kHead);
        const uint32_t a = word(t.head, kLengthA), b = word(t.head, kLengthB), p = word(t.head, kLengthP);
        t.blockA.assign(part.begin() + kHead, part.begin() + kHead + a);
        t.pool.assign(part.begin() + kHead + a + b, part.begin() + kHead + a + b + p);
        std::vector<uint8_t> blockB(word(t.head, kBlockBSize));
        lzo_uint length = blockB.size();
        if (lzo1x_decompress_safe(part.data() + kHead + a, b, blockB.data(), &length, nullptr) != LZO_E_OK) abort();
        t.input.assign(t.head.begin() + kCounts, t.head.begin() + kCounts + kCountBytes);
        t.input.insert(t.input.end(), blockB.begin(), blockB.end());
        return t;
    }();
    return made;
}

// The saved game around an input: the small world's file with the input's counts and block B.
std::vector<uint8_t> fileAround(const uint8_t* data, size_t size) {
    const Template& t = smallWorldPart();
    std::vector<uint8_t> part = t.head;
    std::memcpy(part.data() + kCounts, data, kCountBytes);
    const std::vector<uint8_t> blockB = pack(data + kCountBytes, size - kCountBytes);
    setWord(part, kBlockBSize, uint32_t(size - kCountBytes));
    setWord(part, kLengthB, uint32_t(blockB.size()));
    part.insert(part.end(), t.blockA.begin(), t.blockA.end());
    part.insert(part.end(), blockB.begin(), blockB.end());
    part.insert(part.end(), t.pool.begin(), t.pool.end());
    std::vector<uint8_t> file = t.header;
    setWord(file, kMapOffset, uint32_t(kSaveHeaderSize + part.size()));
    // The checksums of what was built: the header (its checksum bytes taken as zero), the
    // game part's head, its three blocks and the map part.
    SaveChecksums sums{};
    sums.mark = kSaveChecksumMark;
    sums.size = sizeof sums;
    std::memset(file.data() + kSaveChecksumOffset, 0, sizeof sums);
    sums.header = crc32Of(file.data(), kSaveHeaderSize);
    sums.gameHead = crc32Of(part.data(), kHead);
    const uint8_t* at = part.data() + kHead;
    for (const auto& [sum, length] : {std::pair{&sums.blockA, t.blockA.size()}, std::pair{&sums.blockB, blockB.size()},
                                      std::pair{&sums.pool, t.pool.size()}}) {
        *sum = crc32Of(at, length);
        at += length;
    }
    sums.map = crc32Of(t.map.data(), t.map.size());
    std::memcpy(file.data() + kSaveChecksumOffset, &sums, sizeof sums);
    file.insert(file.end(), part.begin(), part.end());
    file.insert(file.end(), t.map.begin(), t.map.end());
    return file;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* seed = std::getenv("FUZZ_WRITE_SEED")) {
        const Template& t = smallWorldPart();
        // The small world's own input must load, or every input stops before the readers.
        const std::vector<uint8_t> file = fileAround(t.input.data(), t.input.size());
        auto world = fuzz::smallWorld();
        if (loadSavedGameImage(*world, file.data(), file.size(), false) != S_OK) {
            std::fprintf(stderr, "fuzz_saved_blocks: the small world's own saved game is refused\n");
            std::exit(1);
        }
        std::ofstream(seed, std::ios::binary).write(reinterpret_cast<const char*>(t.input.data()),
                                                     std::streamsize(t.input.size()));
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kCountBytes) return 0;
    const std::vector<uint8_t> file = fileAround(data, size);
    auto world = fuzz::smallWorld();
    loadSavedGameImage(*world, file.data(), file.size(), false);
    return 0;
}
