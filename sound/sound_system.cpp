// The sound system.
#include "sound/sound_system.h"

SoundSystem gSoundSystem;

void SoundSystem::init() {}

void SoundSystem::stopThread() {}

void SoundSystem::shutdown() { musicStream.clear(); }

void setEffectsVolume(float volume, bool muted) {
    if (volume >= 0.0f && volume <= 1.0f) gSoundSystem.effectsVolume = volume;
    gSoundSystem.effectsMuted = muted;
}

void setMusicVolume(float volume, bool muted) {
    if (volume >= 0.0f && volume <= 1.0f) gSoundSystem.musicVolume = volume;
    const bool wasMuted = gSoundSystem.musicMuted;
    gSoundSystem.musicMuted = muted;
    if (muted)
        closeMusicStream();
    else if (wasMuted)
        playMusicLoop("Sounds\\MENU.MP3");
}

void playMusicLoop(const char* path) {
    if (gSoundSystem.musicOff || path == nullptr) return;
    gSoundSystem.musicStream = path;
}

void closeMusicStream() { gSoundSystem.musicStream.clear(); }
