// The RIFF/WAVE reader over a file held in memory.
#include "sound/wave_reader.h"

#include <cstring>

#include "core/log.h"
#include "platform/files.h"

namespace {

// Checks a WAV image in memory and hands out its sample data piece by piece. openWaveFile loads
// the bytes and passes them to openWaveImage, which runs readWaveFormat and then seekWaveData;
// both look up their chunk with findChunk, which trusts the bounds readWaveFormat has put in
// riff_. After that readWaveData moves position_ forward and shrinks data_ by the same amount. A
// set format_ marks an open file, and a refusal clears it.
constexpr uint32_t fourCC(const char (&t)[5]) {
    return uint32_t(uint8_t(t[0])) | uint32_t(uint8_t(t[1])) << 8 | uint32_t(uint8_t(t[2])) << 16 |
           uint32_t(uint8_t(t[3])) << 24;
}

// The first letter lands in the lowest byte, as u32 reads it from the file: "RIFF" gives
// 0x46464952.
constexpr uint32_t kRiff = fourCC("RIFF");
constexpr uint32_t kWave = fourCC("WAVE");
constexpr uint32_t kFmt = fourCC("fmt ");
constexpr uint32_t kData = fourCC("data");
constexpr uint16_t kPcm = 1;

uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// Built byte by byte, so the offset need not be aligned: 44 AC 00 00 gives 0xAC44, which is 44100.
uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

} // namespace

HRESULT WaveReader::refuse(const char* why) {
    writeLog(gAppWindow, "Sound (%s) not read: %s\n", name_.c_str(), why);
    format_.reset();
    return E_FAIL;
}

HRESULT WaveReader::openWaveFile(const char* fileName) {
    close();
    name_ = fileName ? fileName : "";
    auto bytes = plat::readFile(name_, kMaxFileBytes);
    if (!bytes) return refuse("the file is missing, unreadable or too large");
    return openWaveImage(std::move(*bytes), fileName);
}

HRESULT WaveReader::openWaveImage(std::vector<uint8_t> bytes, const char* name) {
    close();
    name_ = name ? name : "";
    if (bytes.size() > kMaxFileBytes) return refuse("the file is too large");
    file_ = std::move(bytes);
    HRESULT hr = readWaveFormat();
    if (succeeded(hr)) hr = seekWaveData();
    if (failed(hr)) {
        file_.clear();
        format_.reset();
    }
    return hr;
}

bool WaveReader::findChunk(uint32_t id, WaveChunk& chunk) const {
    // The children lie between the form type and the end of the RIFF chunk, each on an even
    // offset; every size is checked against that end before it is used.
    const uint64_t end = uint64_t(riff_.dataOffset) + riff_.size;
    uint64_t at = uint64_t(riff_.dataOffset) + 4;
    while (at + 8 <= end) {
        const uint32_t childId = u32(&file_[size_t(at)]);
        const uint32_t size = u32(&file_[size_t(at) + 4]);
        // A child that overruns the end stops the search, even when it is not the one wanted,
        // since no later offset could be relied on.
        if (at + 8 + size > end) return false;
        if (childId == id) {
            chunk = WaveChunk{childId, size, 0, uint32_t(at + 8)};
            return true;
        }
        // An odd size is followed by one padding byte: a chunk of 5 bytes moves on by 8 + 5 + 1 =
        // 14.
        at += 8 + uint64_t(size) + (size & 1);
    }
    return false;
}

HRESULT WaveReader::readWaveFormat() {
    format_.reset();
    if (file_.size() < 12 || u32(&file_[0]) != kRiff || u32(&file_[8]) != kWave)
        return refuse("not a RIFF WAVE file");
    riff_ = WaveChunk{kRiff, u32(&file_[4]), kWave, 8};
    // The size leaves out the 8 header bytes, so a file of 1044 bytes may claim at most 1036.
    // Bytes after the RIFF chunk are allowed and ignored.
    if (riff_.size < 4 || uint64_t(riff_.size) + 8 > file_.size())
        return refuse("the RIFF chunk runs past the end of the file");
    WaveChunk fmt;
    if (!findChunk(kFmt, fmt)) return refuse("no whole \"fmt \" chunk");
    if (fmt.size < 16) return refuse("the \"fmt \" chunk is shorter than 16 bytes");
    const uint8_t* p = &file_[fmt.dataOffset];
    auto format = std::make_unique<WaveFormat>();
    format->formatTag = u16(p);
    format->channels = u16(p + 2);
    format->samplesPerSec = u32(p + 4);
    format->avgBytesPerSec = u32(p + 8);
    format->blockAlign = u16(p + 12);
    format->bitsPerSample = u16(p + 14);
    format->extraSize = 0;
    // An extensible header (tag 0xFFFE) is refused here too, even when its samples are PCM.
    if (format->formatTag != kPcm) return refuse("not plain PCM");
    if (format->bitsPerSample != 8 && format->bitsPerSample != 16)
        return refuse("PCM samples must have 8 or 16 bits");
    if (format->channels != 1 && format->channels != 2) return refuse("PCM must be mono or stereo");
    if (format->samplesPerSec == 0) return refuse("the sample rate is 0");
    format_ = std::move(format);
    return S_OK;
}

// Calling this again on an open file finds the chunk afresh, so reading restarts at the first
// sample.
HRESULT WaveReader::seekWaveData() {
    if (!format_) return E_FAIL;
    WaveChunk data;
    if (!findChunk(kData, data)) return refuse("no whole \"data\" chunk inside the RIFF chunk");
    data_ = data;
    position_ = data.dataOffset;
    return S_OK;
}

HRESULT WaveReader::readWaveData(uint8_t* buffer, uint32_t count, uint32_t& bytesRead) {
    bytesRead = 0;
    if (!format_ || buffer == nullptr) return E_FAIL;
    // With 1000 bytes left, a request for 4096 copies 1000. The next call succeeds with bytesRead
    // 0, so the end of the data shows in the count and not in the result.
    if (count > data_.size) count = data_.size;
    // findChunk placed the data inside the file; the guard keeps a stale state harmless.
    if (uint64_t(position_) + count > file_.size()) return E_FAIL;
    std::memcpy(buffer, file_.data() + position_, count);
    position_ += count;
    data_.size -= count;
    bytesRead = count;
    return S_OK;
}

void WaveReader::close() {
    format_.reset();
    file_.clear();
    // clear alone keeps the capacity, which can be as large as the whole file.
    file_.shrink_to_fit();
    position_ = 0;
    data_ = WaveChunk{};
    riff_ = WaveChunk{};
}
