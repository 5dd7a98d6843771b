// Saved games past the decompressor: the input is a game part's block B as it stands once
// decompressed (the unit images and every record after them), preceded by the head's 13
// count words (offsets 76 to 124: terrain, technology, unit-type, person, template, unit,
// loan, command, hex, list-record, entry, entry-size and event counts). The harness
// compresses it into the game part of a small world's saved game (its head, region block and
// text pool, between the file's header and its map) and reads that file into the world, so
// that mutations reach the record readers instead of stopping at the decompressor. FUZZ_WRITE_SEED=path writes the small world's own input
// there (tests/fuzz/run.sh seeds the corpus with it) and exits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <lzo/lzo1x.h>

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

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* seed = std::getenv("FUZZ_WRITE_SEED")) {
        const Template& t = smallWorldPart();
        std::ofstream(seed, std::ios::binary).write(reinterpret_cast<const char*>(t.input.data()),
                                                     std::streamsize(t.input.size()));
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Template& t = smallWorldPart();
    if (size < kCountBytes) return 0;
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
    file.insert(file.end(), part.begin(), part.end());
    file.insert(file.end(), t.map.begin(), t.map.end());
    auto world = fuzz::smallWorld();
    loadSavedGameImage(*world, file.data(), file.size(), false);
    return 0;
}
