// The RIFF/WAVE reader: the format and the sample data of a WAV file held in memory. A sound
// file may come from a mod, so every chunk is checked against the bytes it claims and only
// plain PCM (8 or 16 bits, mono or stereo) is accepted.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"

// The file's format chunk, as an 18-byte wave format with its extra size.
struct WaveFormat {
    uint16_t formatTag = 0;        // 1 = PCM
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;        // always 0 for PCM
};

// Where a chunk lies in the file: its id, the size it gives, the form type of a RIFF chunk
// and the offset of its data.
struct WaveChunk {
    uint32_t id = 0;
    uint32_t size = 0;
    uint32_t formType = 0;
    uint32_t dataOffset = 0;
};

class WaveReader {
public:
    // Reads the file (a game path) into memory and opens it as openWaveImage does.
    HRESULT openWaveFile(const char* fileName);
    // Reads the format and finds the data; E_FAIL with a log line when the bytes are not a
    // WAV file this program can play. `name` only names the file in that line.
    HRESULT openWaveImage(std::vector<uint8_t> bytes, const char* name = "");
    // The "RIFF"/"WAVE" head and the "fmt " chunk (at least 16 bytes, plain PCM only).
    HRESULT readWaveFormat();
    // Moves to the start of the "data" chunk inside the RIFF chunk.
    HRESULT seekWaveData();
    // Copies up to count bytes of sample data; the count is cut to what is left in the data
    // chunk, and what was copied is taken off it.
    HRESULT readWaveData(uint8_t* buffer, uint32_t count, uint32_t& bytesRead);
    void close();

    const WaveFormat* format() const { return format_.get(); }
    uint32_t dataBytesLeft() const { return data_.size; }

    // Largest WAV file read: a cue of minutes in CD quality.
    static constexpr uint64_t kMaxFileBytes = 64u << 20;

private:
    HRESULT refuse(const char* why);
    // Finds the chunk with the id among the RIFF chunk's children, from its first child on.
    bool findChunk(uint32_t id, WaveChunk& chunk) const;

    std::unique_ptr<WaveFormat> format_;
    std::vector<uint8_t> file_;
    std::string name_;
    uint32_t position_ = 0;   // read position inside the data chunk, from the file's start
    WaveChunk data_;          // its size counts the data bytes not yet read
    WaveChunk riff_;
};
