// A recording audio output and a fixture that puts it, a hand-driven clock and no sound
// thread under the global sound system, in a temporary game folder.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "world/settings.h"
#include "platform/audio.h"
#include "world/game_options.h"
#include "sound/sound_cues.h"
#include "sound/sound_system.h"
#include "tests/temp_game_folder.h"
#include "tools/sound_synth.h"

// Stands in for a sound device by keeping clips, voices and the music stream as plain data, so a
// test can read what the sound system asked for. The fixture's reset() hands a new instance to
// gSoundSystem and keeps a raw pointer to it in out. Tests then send requests through the system,
// move gFakeTick on by hand and check the result through out. Settings and options are globals, so
// SetUp saves them and TearDown puts them back.
class FakeAudioOutput : public plat::AudioOutput {
public:
    // A started voice does not end by itself: playing stays true until stopVoice or finishAll. The
    // counters add up over the voice's life, so one that is started, ends and is started again has
    // starts == 2.
    struct Voice {
        plat::AudioClip clip = 0;
        bool playing = false;
        float volume = 1.0f;
        int starts = 0;
        int rewinds = 0;   // rewinds of a playing voice (it starts over)
        int stops = 0;
    };

    bool open() override { return opened = canOpen; }
    void close() override {
        opened = false;
        voices.clear();
        clips.clear();
        music.clear();
    }
    bool isOpen() const override { return opened; }
    // Keeps just the size, not the samples. A closed output or empty data gives 0, which stands
    // for no clip.
    plat::AudioClip createClip(const plat::PcmFormat& format, const uint8_t* data, size_t size) override {
        if (!opened || size == 0) return 0;
        clips[next] = size;
        return next++;
    }
    void destroyClip(plat::AudioClip clip) override {
        clips.erase(clip);
        // A clip takes its voices with it. erase returns the following iterator; stepping on from
        // the erased one would be invalid.
        for (auto v = voices.begin(); v != voices.end();) v = v->second.clip == clip ? voices.erase(v) : std::next(v);
    }
    plat::AudioVoice createVoice(plat::AudioClip clip) override {
        // Must come before voices[next], which inserts an entry. refuseVoices makes creation fail
        // even for a good clip.
        if (!opened || clips.count(clip) == 0 || refuseVoices) return 0;
        voices[next].clip = clip;
        return next++;
    }
    void destroyVoice(plat::AudioVoice voice) override { voices.erase(voice); }
    bool startVoice(plat::AudioVoice voice) override {
        auto v = voices.find(voice);
        if (v == voices.end()) return false;
        v->second.playing = true;
        ++v->second.starts;
        return true;
    }
    void stopVoice(plat::AudioVoice voice) override {
        if (auto v = voices.find(voice); v != voices.end()) {
            v->second.playing = false;
            ++v->second.stops;
        }
    }
    // Counted only while the voice plays, so a rewind of a stopped voice leaves no trace.
    void rewindVoice(plat::AudioVoice voice) override {
        if (auto v = voices.find(voice); v != voices.end() && v->second.playing) ++v->second.rewinds;
    }
    bool voiceStatus(plat::AudioVoice voice, bool& playing) const override {
        auto v = voices.find(voice);
        playing = v != voices.end() && v->second.playing;
        return v != voices.end();
    }
    void setVoiceVolume(plat::AudioVoice voice, float volume) override {
        if (auto v = voices.find(voice); v != voices.end()) v->second.volume = volume;
    }
    // The stream that was open is dropped first, even if the new one is then refused.
    bool openMusic(std::vector<uint8_t> image) override {
        music.clear();
        musicPlaying = false;
        if (!opened || image.empty()) return false;
        music.assign(image.begin(), image.end());
        return true;
    }
    bool musicOpen() const override { return !music.empty(); }
    bool startMusic(float volume) override {
        musicVolume = volume;
        return musicPlaying = !music.empty();
    }
    void setMusicVolume(float volume) override { musicVolume = volume; }
    void closeMusic() override {
        music.clear();
        musicPlaying = false;
    }

    // Every voice of a clip, in the order they were made.
    std::vector<Voice*> voicesOf(plat::AudioClip clip) {
        std::vector<Voice*> out;
        // The map runs by ascending id and ids only grow, which gives the order of making. The
        // pointers stay good while other voices are added, but not once their own voice is
        // destroyed.
        for (auto& [id, v] : voices)
            if (v.clip == clip) out.push_back(&v);
        return out;
    }
    // Plays the part of voices reaching their end, so stops is left alone.
    void finishAll() {
        for (auto& [id, v] : voices) v.playing = false;
    }

    bool canOpen = true;
    bool opened = false;
    bool refuseVoices = false;
    std::map<plat::AudioClip, size_t> clips;
    std::map<plat::AudioVoice, Voice> voices;
    std::string music;   // the open stream's bytes
    bool musicPlaying = false;
    float musicVolume = -1.0f;
    // Shared by clips and voices, so no id means both: the first clip gets 1, its first voice 2.
    // Starts at 1 because 0 reports failure.
    uint32_t next = 1;
};

inline uint32_t gFakeTick = 0;

// The settings the sound tests start from: sound on, one added voice per sample, a 100 ms
// overlap gap, every category at full volume and none muted.
inline void setSoundTestSettings() {
    gRegistrySettings.set(settings_flag::Nosoundinit, false);
    gRegistrySettings.set(settings_flag::SoundSimAllow, true);
    gRegistrySettings.soundSimDef = 1;
    gRegistrySettings.soundMinOverlap = 100;
    gGameOptions.setDefaults();
    for (float& v : gGameOptions.opvolume) v = 1.0f;
    // Clears bits 22 to 31 and keeps the lower 22.
    gGameOptions.flags2 &= ~0xFFC00000u;
}

class SoundFixture : public TempGameFolder {
protected:
    void SetUp() override {
        TempGameFolder::SetUp();
        savedSettings_ = gRegistrySettings;
        savedOptions_ = gGameOptions;
        setSoundTestSettings();
        reset(true);
    }
    void TearDown() override {
        gSoundSystem.stopThread();
        releaseSoundCues();
        gSoundSystem.shutdown();
        gSoundSystem.setOutput(nullptr);
        gSoundSystem.setClock(nullptr);
        gSoundSystem.setThreadless(false);
        gSoundSystem.effectsOff = false;
        gSoundSystem.musicOff = false;
        gSoundSystem.effectsVolume = 1.0f;
        gSoundSystem.musicVolume = 1.0f;
        gRegistrySettings = savedSettings_;
        gGameOptions = savedOptions_;
        TempGameFolder::TearDown();
    }

    // A fresh system on a fresh fake output; the output opens or not.
    void reset(bool canOpen) {
        gSoundSystem.stopThread();
        releaseSoundCues();
        gSoundSystem.shutdown();
        auto output = std::make_unique<FakeAudioOutput>();
        output->canOpen = canOpen;
        // Taken before the move, which leaves output null.
        out = output.get();
        gSoundSystem.setOutput(std::move(output));
        gSoundSystem.setThreadless(true);
        // A last start of 0 then lies 10000 ms back, well past the 100 ms gap.
        gFakeTick = 10000;
        gSoundSystem.setClock([] { return gFakeTick; });
        gSoundSystem.effectsOff = false;
        gSoundSystem.musicOff = false;
        gSoundSystem.effectsVolume = 1.0f;
        gSoundSystem.musicVolume = 1.0f;
        // Comes last: with an output that cannot open, effectsOff is true afterwards, so clearing
        // the flags later would hide that.
        gSoundSystem.init();
    }

    // A short WAV file at a game path.
    void putWave(std::string path) {
        const std::vector<uint8_t> pcm(200, 0x40);
        const auto image = synth::waveImage(1, 22050, 16, pcm);
        // Where the backslash is an ordinary file name character, "SOUNDS\test.wav" would
        // otherwise become one oddly named file, not test.wav in SOUNDS.
        for (char& c : path)
            if (c == '\\') c = '/';
        put(path, std::string(image.begin(), image.end()));
    }

    FakeAudioOutput* out = nullptr;

private:
    RegistrySettings savedSettings_;
    GameOptions savedOptions_;
};
