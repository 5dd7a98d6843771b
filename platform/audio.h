// The audio output: short clips played on voices, and one looping compressed music stream.
// The sound system drives it through this seam; the mixer output below is the real one and
// tests put a recording fake in its place.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace plat {

// The output's own format: 22050 Hz, 16-bit samples, two channels.
constexpr int kAudioRate = 22050;
constexpr int kAudioChannels = 2;

// Plain PCM as a clip is handed over: 8-bit unsigned or 16-bit signed little-endian samples,
// one or two channels, interleaved.
struct PcmFormat {
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint16_t bitsPerSample = 0;
};

using AudioClip = uint32_t;    // 0 = none
using AudioVoice = uint32_t;   // 0 = none

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // Opens the output at 22050 Hz, 16-bit stereo; false when no device can be opened.
    virtual bool open() = 0;
    // Stops everything, frees every clip, voice and the music, and closes the device.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // A clip holds PCM converted to the output's format. 0 when it cannot be made (the
    // output is closed, the format is not one of the four plain ones, the data is empty).
    virtual AudioClip createClip(const PcmFormat& format, const uint8_t* data, size_t size) = 0;
    // Destroys the clip's voices too.
    virtual void destroyClip(AudioClip clip) = 0;

    // A voice is one place a clip sounds at; a clip may have several sounding at once.
    virtual AudioVoice createVoice(AudioClip clip) = 0;
    virtual void destroyVoice(AudioVoice voice) = 0;   // stops it first
    // Plays the voice from the start of its clip, once; a voice already playing starts over.
    virtual bool startVoice(AudioVoice voice) = 0;
    // Stops the voice; its next start begins at the start of the clip.
    virtual void stopVoice(AudioVoice voice) = 0;
    // A playing voice starts over from the start of its clip; a stopped one stays stopped.
    virtual void rewindVoice(AudioVoice voice) = 0;
    // False when the voice does not exist (its status cannot be read).
    virtual bool voiceStatus(AudioVoice voice, bool& playing) const = 0;
    // Volume 0..1 with the pan in the centre; kept for the voice's later starts.
    virtual void setVoiceVolume(AudioVoice voice, float volume) = 0;

    // The one music stream, decoded from a whole file image (MP3 or Ogg Vorbis); opening
    // one closes the one before. False when the image cannot be decoded.
    virtual bool openMusic(std::vector<uint8_t> image) = 0;
    virtual bool musicOpen() const = 0;
    // Plays the open stream looping endlessly.
    virtual bool startMusic(float volume) = 0;
    virtual void setMusicVolume(float volume) = 0;
    virtual void closeMusic() = 0;
};

// The output over the system mixer (SDL2_mixer).
std::unique_ptr<AudioOutput> makeMixerOutput();

// A volume of 0..1 as the mixer's 0..128 steps, rounded to the nearest; outside values clamp.
int mixerVolume(float volume);

} // namespace plat
