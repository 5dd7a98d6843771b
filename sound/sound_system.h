// The sound system: start and stop, the interface cues, the effects and music volumes and
// the one music stream (intro, menu or game music). Until a sound device is driven every
// request is accepted and nothing is heard.
#pragma once
#include <cstdint>
#include <string>

class SoundSystem {
public:
    // Starts the sound device and the request thread.
    void init();
    // Signals the request thread, empties the request queue and waits for the thread.
    void stopThread();
    // Closes the sound device.
    void shutdown();

    bool musicOff = false;
    float musicVolume = 1.0f;
    float effectsVolume = 1.0f;
    bool effectsMuted = false;
    bool musicMuted = false;
    std::string musicStream;   // the game path of the open music stream; empty when none
};

extern SoundSystem gSoundSystem;

// Volumes within 0..1 are stored; the mute flag is kept either way. Muting the music closes
// its stream, unmuting opens the menu music.
void setEffectsVolume(float volume, bool muted);
void setMusicVolume(float volume, bool muted);

// The music stream: opened on a game path, looped endlessly at the music volume with the
// pan in the centre; closing it stops the music.
void playMusicLoop(const char* path);
void closeMusicStream();
