// The WAV reader: any bytes as a sound file, its format read and its sample data copied out
// in pieces of varying size up to the end of the data chunk.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "sound/wave_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WaveReader reader;
    if (reader.openWaveImage(std::vector<uint8_t>(data, data + size), "fuzz") != S_OK) return 0;
    if (reader.seekWaveData() != S_OK) return 0;
    uint8_t buffer[4096];
    for (uint32_t piece = 1 + uint32_t(size % 4096);;) {
        const uint32_t before = reader.dataBytesLeft();
        uint32_t got = 0;
        if (reader.readWaveData(buffer, piece, got) != S_OK || got == 0) break;
        if (got > piece || reader.dataBytesLeft() != before - got) __builtin_trap();
    }
    reader.close();
    return 0;
}
