// The audio output over SDL2_mixer: clips are mixer chunks, a voice borrows a free mixer
// channel each time it starts, and the music is the mixer's one music stream.
#include "platform/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace plat {

// Plays short clips on mixer channels and one music stream beside them. Raw PCM enters through
// createClip, is converted once to the format the device was opened with and is kept as a chunk; a
// voice names a clip and gets a channel only in startVoice. The table owners_ records which voice
// last started on each channel, and later voice calls consult it before touching a channel,
// because channels pass from voice to voice. A successful open has to come before clips, voices or
// music, and close discards them all. The public methods hold one recursive lock, while the
// private helpers rely on their caller holding it.
int mixerVolume(float volume) {
    if (!(volume > 0.0f)) return 0;   // NaN too
    if (volume >= 1.0f) return MIX_MAX_VOLUME;
    // Rounds to the nearest step of 128: 0.5 gives 64, while 0.003 gives 0.384 and so 0, which is
    // silent.
    return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

namespace {

// freeChannel doubles from the first count up to the second: 16, 32, 64, 128, 256.
constexpr int kFirstChannels = 16;
constexpr int kMostChannels = 256;

class MixerOutput final : public AudioOutput {
public:
    ~MixerOutput() override { close(); }

    bool open() override {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        if (open_) return true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) return false;
        // Without a decoder for one of the formats the music of that format stays silent.
        Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
        // No changes allowed: the mixer works at exactly 22050 Hz, 16 bits, stereo and the
        // system converts to the device behind it.
        if (Mix_OpenAudioDevice(kAudioRate, AUDIO_S16SYS, kAudioChannels, 1024, nullptr, 0) < 0) {
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        // createClip converts to the values read here, so they must be set before the first clip
        // is made.
        Mix_QuerySpec(&rate_, &format_, &channels_);
        // One slot per channel actually allocated; 0 means no owner, which no voice can match
        // since ids start at 1.
        owners_.assign(static_cast<size_t>(Mix_AllocateChannels(kFirstChannels)), 0);
        open_ = true;
        return true;
    }

    void close() override {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        if (!open_) return;
        // Sound stops first, then music and chunks are freed while the mixer is still open; only
        // then is the device closed.
        Mix_HaltChannel(-1);
        closeMusic();
        voices_.clear();
        for (auto& [id, clip] : clips_) Mix_FreeChunk(clip.chunk);
        clips_.clear();
        owners_.clear();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        open_ = false;
    }

    bool isOpen() const override {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        return open_;
    }

    AudioClip createClip(const PcmFormat& format, const uint8_t* data, size_t size) override {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        if (!open_ || data == nullptr) return 0;
        if ((format.bitsPerSample != 8 && format.bitsPerSample != 16) ||
            (format.channels != 1 && format.channels != 2) || format.samplesPerSec == 0 ||
            format.samplesPerSec > 0x7FFFFFFFu)
            return 0;
        const size_t frame = size_t(format.channels) * (format.bitsPerSample / 8);
        // Drops a trailing partial frame: 16-bit stereo has 4-byte frames, so 1003 bytes become
        // 1000.
        size = size / frame * frame;
        if (size == 0 || size > 0x7FFFFFFFu) return 0;
        SDL_AudioStream* stream =
            SDL_NewAudioStream(format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB, uint8_t(format.channels),
                               int(format.samplesPerSec), format_, uint8_t(channels_), rate_);
        if (stream == nullptr) return 0;
        Clip clip;
        // The flush pushes out samples the converter holds back while waiting for more input;
        // without it the end of the clip would be missing.
        if (SDL_AudioStreamPut(stream, data, int(size)) == 0 && SDL_AudioStreamFlush(stream) == 0) {
            const int available = SDL_AudioStreamAvailable(stream);
            if (available > 0) {
                clip.pcm.resize(size_t(available));
                const int got = SDL_AudioStreamGet(stream, clip.pcm.data(), available);
                // A failed read returns a negative count, which leaves the buffer empty and is
                // refused below.
                clip.pcm.resize(got > 0 ? size_t(got) : 0);
            }
        }
        SDL_FreeAudioStream(stream);
        if (clip.pcm.empty()) return 0;
        // The chunk refers to the clip's own buffer, which lives as long as the chunk.
        clip.chunk = Mix_QuickLoad_RAW(clip.pcm.data(), uint32_t(clip.pcm.size()));
        if (clip.chunk == nullptr) return 0;
        const AudioClip id = nextId_++;
        // The move hands over the vector's storage without relocating it, so the chunk's pointer
        // stays valid; a copy would leave it dangling.
        clips_.emplace(id, std::move(clip));
        return id;
    }

    void destroyClip(AudioClip id) override {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        auto clip = clips_.find(id);
        if (clip == clips_.end()) return;
        // Voices of this clip go first: startVoice and rewindVoice look the clip up with at(),
        // which throws for a missing id.
        for (auto voice = voices_.begin(); voice != voices_.end();) {
            if (voice->second.clip == id) {
                halt(voice->first, voice->second);
                voice = voices_.erase(voice);
            } else {
                ++voice;
            }
        }
        Mix_FreeChunk(clip->second.chunk);
        clips_.erase(clip);
    }

    AudioVoice createVoice(AudioClip clip) override {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        if (!open_ || clips_.count(clip) == 0) return 0;
        const AudioVoice id = nextId_++;
        voices_[id] = Voice{clip, -1, 1.0f};
        return id;
    }

    void destroyVoice(AudioVoice id) override {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        auto voice = voices_.find(id);
        if (voice == voices_.end()) return;
        halt(id, voice->second);
        voices_.erase(voice);
    }

    bool startVoice(AudioVoice id) override {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        auto voice = voices_.find(id);
        if (voice == voices_.end()) return false;
        Voice& v = voice->second;
        // A voice that still owns its channel restarts there, so it never sounds on two channels
        // at once.
        int channel = owns(id, v) ? v.channel : freeChannel();
        if (channel < 0) return false;
        Mix_Volume(channel, mixerVolume(v.volume));
        if (Mix_PlayChannel(channel, clips_.at(v.clip).chunk, 0) < 0) return false;
        // Takes the channel from its former owner. If voice 5 ended on channel 3 and voice 9
        // starts there, voice 5 still stores 3 but owns() now denies it.
        owners_[size_t(channel)] = id;
        v.channel = channel;
        return true;
    }

    void stopVoice(AudioVoice id) override {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        auto voice = voices_.find(id);
        if (voice != voices_.end()) halt(id, voice->second);
    }

    // Restarts the clip on the same channel only while it sounds; a finished or stopped voice
    // stays silent.
    void rewindVoice(AudioVoice id) override {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        auto voice = voices_.find(id);
        if (voice == voices_.end() || !playing(id, voice->second)) return;
        Mix_PlayChannel(voice->second.channel, clips_.at(voice->second.clip).chunk, 0);
    }

    // The result tells whether the voice exists; one that has played to its end gives true with
    // isPlaying false.
    bool voiceStatus(AudioVoice id, bool& isPlaying) const override {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        isPlaying = false;
        auto voice = voices_.find(id);
        if (voice == voices_.end()) return false;
        isPlaying = playing(id, voice->second);
        return true;
    }

    void setVoiceVolume(AudioVoice id, float volume) override {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        auto voice = voices_.find(id);
        if (voice == voices_.end()) return;
        // Kept unclamped even without a channel, so the next startVoice applies it.
        voice->second.volume = volume;
        if (owns(id, voice->second)) Mix_Volume(voice->second.channel, mixerVolume(volume));
    }

    bool openMusic(std::vector<uint8_t> image) override {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        // The previous music ends even when the new image is then refused.
        closeMusic();
        if (!open_ || image.empty() || image.size() > 0x7FFFFFFFu) return false;
        musicImage_ = std::move(image);
        // The stream reads the image while it plays, so the image stays until it closes.
        SDL_RWops* source = SDL_RWFromConstMem(musicImage_.data(), int(musicImage_.size()));
        // The 1 makes the mixer close the source itself.
        if (source != nullptr) music_ = Mix_LoadMUS_RW(source, 1);
        if (music_ == nullptr) {
            musicImage_.clear();
            return false;
        }
        return true;
    }

    bool musicOpen() const override {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        return music_ != nullptr;
    }

    bool startMusic(float volume) override {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        if (music_ == nullptr) return false;
        Mix_VolumeMusic(mixerVolume(volume));
        // -1 repeats the music until it is halted.
        return Mix_PlayMusic(music_, -1) == 0;
    }

    void setMusicVolume(float volume) override {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        if (open_) Mix_VolumeMusic(mixerVolume(volume));
    }

    void closeMusic() override {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        if (music_ != nullptr) {
            // The stream must be gone before the image it reads is cleared below.
            Mix_HaltMusic();
            Mix_FreeMusic(music_);
            music_ = nullptr;
        }
        musicImage_.clear();
    }

private:
    struct Clip {
        // Not freed by a destructor: call Mix_FreeChunk before erasing the clip.
        Mix_Chunk* chunk = nullptr;
        std::vector<uint8_t> pcm;
    };
    struct Voice {
        AudioClip clip;
        int channel;   // the channel it last started on; -1 none
        float volume;
    };

    // Stays true after the sound ends, until another voice starts on the channel or halt clears
    // the slot.
    bool owns(AudioVoice id, const Voice& v) const {
        return v.channel >= 0 && size_t(v.channel) < owners_.size() && owners_[size_t(v.channel)] == id;
    }
    bool playing(AudioVoice id, const Voice& v) const { return owns(id, v) && Mix_Playing(v.channel) != 0; }
    void halt(AudioVoice id, Voice& v) {
        // If the channel has passed on, the sound there belongs to another voice and must
        // continue.
        if (owns(id, v)) {
            Mix_HaltChannel(v.channel);
            owners_[size_t(v.channel)] = 0;
        }
        v.channel = -1;
    }
    // A channel that is not sounding; more channels are made when every one is busy.
    int freeChannel() {
        for (size_t i = 0; i < owners_.size(); ++i)
            if (Mix_Playing(int(i)) == 0) return int(i);
        if (owners_.size() >= size_t(kMostChannels)) return -1;
        const int first = int(owners_.size());
        // With 16 busy channels this asks for 32 and returns 16, the first new one; if the mixer
        // grants no more, the result is -1.
        owners_.resize(size_t(Mix_AllocateChannels(std::min(kMostChannels, first * 2))), 0);
        return owners_.size() > size_t(first) ? first : -1;
    }

    // Recursive because close and openMusic call closeMusic with the lock already held.
    mutable std::recursive_mutex lock_;
    bool open_ = false;
    int rate_ = kAudioRate;
    uint16_t format_ = AUDIO_S16SYS;
    int channels_ = kAudioChannels;
    std::map<AudioClip, Clip> clips_;
    std::map<AudioVoice, Voice> voices_;
    std::vector<AudioVoice> owners_;   // per mixer channel, the voice that last started on it
    // Clips and voices share this counter, and close does not reset it, so an id from before a
    // close does not match a newly made one.
    uint32_t nextId_ = 1;
    Mix_Music* music_ = nullptr;
    std::vector<uint8_t> musicImage_;
};

} // namespace

std::unique_ptr<AudioOutput> makeMixerOutput() { return std::make_unique<MixerOutput>(); }

} // namespace plat
