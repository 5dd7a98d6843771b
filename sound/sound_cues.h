// Sound by number and the player's volumes: interface cues 1..31 ("SOUNDS\\UI\\%03d.WAV") and
// military cues 1..127 ("SOUNDS\\Military\\%03d.WAV"), each loaded on first use and kept; the
// effects and music volumes with their mutes; the one looping music stream.
#pragma once

class SoundSample;

constexpr int kUiCueCount = 32;         // entries 1..31 are used
constexpr int kMilitaryCueCount = 128;  // entries 1..127 are used

// Both play nothing while the sound system is not running (no output, or never started).
// Interface cue n at the given volume times the master effects volume; a negative volume
// means the interface category's volume, and then nothing plays while that category is muted.
void playUiSound(int n, float volume);
// Military cue n at the shots category's volume times the master effects volume; nothing
// while shots are muted.
void playMilitarySound(int n);

// The options' effects and music volumes and mutes.
void applySoundSettings();
// A volume inside 0..1 is stored, any other keeps the one before; the mute always applies.
// Muting the effects stops every sounding cue; unmuting starts nothing.
void setEffectsVolume(float volume, bool mute);
// Muting closes the music stream; unmuting while the music is off starts the open stream,
// or the menu music when none is open.
void setMusicVolume(float volume, bool mute);

// Opens the music file (a game path) in place of the open stream and plays it looping at the
// music volume; nothing while the music is off. A file that cannot be played leaves no music.
void playMusicLoop(const char* path);
void closeMusicStream();

// The cached sample of a cue, null before its first use (tests and the sound tools).
SoundSample* uiCueSample(int n);
SoundSample* militaryCueSample(int n);
// Frees every cached cue sample (at program end, before the sound system shuts down).
void releaseSoundCues();
