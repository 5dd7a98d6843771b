// Sound cues asked for below the presentation (news filing, the turn-mode pause, the
// military stages): the sound system installs its players at start-up; a program without
// sound, such as the headless runner, plays nothing.
#pragma once

struct SoundCuePlayers {
    void (*interfaceCue)(int cue, float volume) = nullptr;   // a volume of -1 uses the interface volume
    void (*militaryCue)(int cue, float volume) = nullptr;
};
void installSoundCuePlayers(const SoundCuePlayers& players);

// Interface cue n (1..31) and military cue n (1..127); nothing without a sound system.
void playInterfaceCue(int cue, float volume);
void playMilitaryCue(int cue, float volume);
