// The sound synthesiser behind the bundled sounds: tones and noise shaped by envelopes,
// mixed into a float buffer and written as a PCM WAV image. Everything is computed from the
// cue number and fixed seeds, so every run writes the same bytes.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace synth {

constexpr int kRate = 22050;
constexpr float kPi = 3.14159265358979f;

// A WAV file image of interleaved PCM samples (8-bit unsigned or 16-bit signed).
inline std::vector<uint8_t> waveImage(uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& pcm) {
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { out.push_back(uint8_t(v)); out.push_back(uint8_t(v >> 8)); };
    auto tag = [&](const char* t) { for (int i = 0; i < 4; ++i) out.push_back(uint8_t(t[i])); };
    const uint16_t block = uint16_t(channels * bits / 8);
    const uint32_t pad = pcm.size() & 1;
    tag("RIFF");
    u32(uint32_t(4 + 8 + 16 + 8 + pcm.size() + pad));
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    u32(rate * block);
    u16(block);
    u16(bits);
    tag("data");
    u32(uint32_t(pcm.size()));
    out.insert(out.end(), pcm.begin(), pcm.end());
    if (pad) out.push_back(0);
    return out;
}

// Mono samples in -1..1 as PCM, scaled so that the loudest sample reaches `peak`.
inline std::vector<uint8_t> toPcm(const std::vector<float>& samples, uint16_t bits, float peak = 0.85f) {
    float loudest = 0.0f;
    for (float s : samples) loudest = std::max(loudest, std::fabs(s));
    const float gain = loudest > 0.0f ? peak / loudest : 0.0f;
    std::vector<uint8_t> pcm;
    pcm.reserve(samples.size() * (bits / 8));
    for (float s : samples) {
        const float v = std::clamp(s * gain, -1.0f, 1.0f);
        if (bits == 8) {
            pcm.push_back(uint8_t(std::lround(128.0f + v * 127.0f)));
        } else {
            const int16_t w = int16_t(std::lround(v * 32767.0f));
            pcm.push_back(uint8_t(w & 0xFF));
            pcm.push_back(uint8_t((w >> 8) & 0xFF));
        }
    }
    return pcm;
}

// Drops the quiet end of a cue: everything after the last sample louder than `fraction` of
// the loudest one.
inline void trimTail(std::vector<float>& samples, float fraction) {
    float loudest = 0.0f;
    for (float s : samples) loudest = std::max(loudest, std::fabs(s));
    size_t end = samples.size();
    while (end > 0 && std::fabs(samples[end - 1]) <= loudest * fraction) --end;
    samples.resize(end);
}

// A small fixed-seed generator (xorshift) for the noise.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state) / 2147483648.0f - 1.0f;
    }
};

enum class Wave { Sine, Triangle, Square, Saw };

inline float oscillator(Wave wave, float phase) {   // phase in turns
    const float p = phase - std::floor(phase);
    switch (wave) {
    case Wave::Sine: return std::sin(2.0f * kPi * p);
    case Wave::Triangle: return p < 0.5f ? 4.0f * p - 1.0f : 3.0f - 4.0f * p;
    case Wave::Square: return p < 0.5f ? 1.0f : -1.0f;
    case Wave::Saw: return 2.0f * p - 1.0f;
    }
    return 0.0f;
}

// One sound event: a tone gliding from f0 to f1 and/or filtered noise, under an envelope
// of linear attack and exponential decay (the level falls to 1/e every `decay` seconds).
struct Tone {
    float start = 0.0f;       // s
    float length = 0.2f;      // s
    Wave wave = Wave::Sine;
    float f0 = 440.0f, f1 = 440.0f;
    float toneLevel = 1.0f;
    float noiseLevel = 0.0f;
    float noiseCutoff = 1.0f;  // 0..1: one-pole low-pass factor of the noise (1 = unfiltered)
    float attack = 0.005f;
    float decay = 0.1f;
    float vibrato = 0.0f;      // relative pitch swing at 5 Hz
    float level = 1.0f;
};

inline void render(std::vector<float>& out, const Tone& t, Noise& noise) {
    const size_t first = size_t(t.start * kRate);
    const size_t count = size_t(t.length * kRate);
    if (out.size() < first + count) out.resize(first + count, 0.0f);
    float phase = 0.0f, filtered = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        const float time = float(i) / kRate;
        const float along = count > 1 ? float(i) / float(count - 1) : 0.0f;
        float freq = t.f0 * std::pow(t.f1 / t.f0, along);
        if (t.vibrato != 0.0f) freq *= 1.0f + t.vibrato * std::sin(2.0f * kPi * 5.0f * time);
        phase += freq / kRate;
        float env = time < t.attack ? time / t.attack : std::exp(-(time - t.attack) / t.decay);
        // A short fade at the end keeps the cut silent.
        const float tail = float(count - i) / (0.004f * kRate);
        if (tail < 1.0f) env *= tail;
        filtered += t.noiseCutoff * (noise.next() - filtered);
        const float s = t.toneLevel * oscillator(t.wave, phase) + t.noiseLevel * filtered;
        out[first + i] += t.level * env * s;
    }
}

} // namespace synth
