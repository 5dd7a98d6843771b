// Sound cues by number, the effects and music volumes, and the music stream.
#include "sound/sound_cues.h"

#include <cstdio>
#include <mutex>

#include "core/log.h"
#include "platform/files.h"
#include "world/game_options.h"
#include "sound/sound_system.h"

namespace {

// The cue caches. Cues are asked for from the simulation and the interface threads; the
// lock covers the first-use load and the muting walk.
std::mutex gCueLock;
// A slot stays null until cachedCue fills it. Slot 0 is never filled, because both play functions
// refuse numbers below 1.
SoundSample* gUiCues[kUiCueCount] = {};
SoundSample* gMilitaryCues[kMilitaryCueCount] = {};

constexpr uint64_t kMaxMusicBytes = 64u << 20;

// Callers must have checked the range of n, since it indexes the cache directly. loadSample
// returns a sample even when the file cannot be read, so a missing cue is kept as a silent one and
// the file is not tried again until releaseSoundCues empties the slot.
SoundSample* cachedCue(SoundSample** cache, int n, const char* pattern) {
    const std::lock_guard<std::mutex> hold(gCueLock);
    if (cache[n] == nullptr) {
        char path[64];
        std::snprintf(path, sizeof path, pattern, n);
        cache[n] = gSoundSystem.loadSample(path);
    }
    return cache[n];
}

} // namespace

void playMilitarySound(int n) {
    const GameOptions& options = gGameOptions;
    if (!gSoundSystem.running() || gSoundSystem.effectsOff || (options.flags2 & optFlags2::bsoundmuteshot) != 0) return;
    if (n < 1 || n >= kMilitaryCueCount) return;
    SoundSample* sample = cachedCue(gMilitaryCues, n, "SOUNDS\\Military\\%03d.WAV");
    // The 0 asks for a voice of its own, so shots can overlap. With effects at 0.5 and the
    // category at 0.8 the request carries 0.4.
    gSoundSystem.queuePlay(sample, gSoundSystem.effectsVolume * options.opvolume[7], 0);
}

void playUiSound(int n, float volume) {
    const GameOptions& options = gGameOptions;
    if (!gSoundSystem.running() || gSoundSystem.effectsOff) return;
    if (volume < 0.0f) {
        volume = options.opvolume[2];
        if ((options.flags2 & optFlags2::bsoundmuteui) != 0) return;
    }
    if (n < 1 || n >= kUiCueCount) return;
    SoundSample* sample = cachedCue(gUiCues, n, "SOUNDS\\UI\\%03d.WAV");
    // The 1 starts the cue's first voice over, so a repeated interface cue cuts itself short
    // instead of piling up.
    gSoundSystem.queuePlay(sample, gSoundSystem.effectsVolume * volume, 1);
}

// Only the two master volumes and mutes need applying. The category volumes, slots 2 and 7, are
// read from the options at each play, so a change there takes effect with the next cue.
void applySoundSettings() {
    const GameOptions& options = gGameOptions;
    setEffectsVolume(options.opvolume[0], (options.flags2 & optFlags2::bsoundmute) != 0);
    setMusicVolume(options.opvolume[1], (options.flags2 & optFlags2::bmusicmute) != 0);
}

void setEffectsVolume(float volume, bool mute) {
    SoundSystem& sound = gSoundSystem;
    if (volume >= 0.0f && volume <= 1.0f) sound.effectsVolume = volume;
    if (mute && !sound.effectsOff) {
        const std::lock_guard<std::mutex> hold(gCueLock);
        for (SoundSample* sample : gMilitaryCues)
            if (sample) sample->stopAll();
        for (SoundSample* sample : gUiCues)
            if (sample) sample->stopAll();
    }
    // Set only after the walk above: updateStatus fails while effectsOff is set, so stopAll would
    // skip every voice if this came first.
    sound.effectsOff = mute;
}

void setMusicVolume(float volume, bool mute) {
    SoundSystem& sound = gSoundSystem;
    if (volume >= 0.0f && volume <= 1.0f) sound.musicVolume = volume;
    plat::AudioOutput* out = sound.output();
    if (out && out->musicOpen()) out->setMusicVolume(sound.musicVolume);
    if (!mute && sound.musicOff) {
        // playMusicLoop returns at once while musicOff is set, so the flag has to drop before the
        // call below.
        sound.musicOff = false;
        if (out && out->musicOpen())
            sound.playStream(sound.musicVolume);
        else
            playMusicLoop("Sounds\\MENU.MP3");
    } else if (mute && !sound.musicOff) {
        closeMusicStream();
    }
    sound.musicOff = mute;
}

void playMusicLoop(const char* path) {
    SoundSystem& sound = gSoundSystem;
    plat::AudioOutput* out = sound.output();
    // A request made while the music is off is dropped, not remembered.
    if (sound.musicOff || path == nullptr || out == nullptr || !out->isOpen()) return;
    out->closeMusic();
    auto image = plat::readFile(path, kMaxMusicBytes);
    if (!image) {
        writeLog(gAppWindow, "Music (%s) not played: the file is missing, unreadable or too large\n", path);
        return;
    }
    if (!out->openMusic(std::move(*image))) {
        writeLog(gAppWindow, "Music (%s) not played: not a stream the output can decode\n", path);
        return;
    }
    sound.playStream(sound.musicVolume);
}

void closeMusicStream() {
    if (plat::AudioOutput* out = gSoundSystem.output()) out->closeMusic();
}

SoundSample* uiCueSample(int n) {
    const std::lock_guard<std::mutex> hold(gCueLock);
    return n >= 0 && n < kUiCueCount ? gUiCues[n] : nullptr;
}

SoundSample* militaryCueSample(int n) {
    const std::lock_guard<std::mutex> hold(gCueLock);
    return n >= 0 && n < kMilitaryCueCount ? gMilitaryCues[n] : nullptr;
}

// Queued requests hold bare pointers to these samples, so stopThread must have ended the sound
// thread and emptied the queue before this runs.
void releaseSoundCues() {
    const std::lock_guard<std::mutex> hold(gCueLock);
    for (SoundSample*& sample : gUiCues) {
        delete sample;
        sample = nullptr;
    }
    for (SoundSample*& sample : gMilitaryCues) {
        delete sample;
        sample = nullptr;
    }
}
