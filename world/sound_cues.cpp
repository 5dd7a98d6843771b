// The sound-cue outlet.
#include "world/sound_cues.h"

#include <atomic>

namespace {
std::atomic<void (*)(int, float)> gInterface{nullptr};
std::atomic<void (*)(int, float)> gMilitary{nullptr};
}

void installSoundCuePlayers(const SoundCuePlayers& players)
{
    gInterface = players.interfaceCue;
    gMilitary = players.militaryCue;
}

void playInterfaceCue(int cue, float volume)
{
    // A single load serves both the test and the call, so a change made by another thread in
    // between cannot turn the tested pointer into null.
    if (auto play = gInterface.load()) play(cue, volume);
}

void playMilitaryCue(int cue, float volume)
{
    if (auto play = gMilitary.load()) play(cue, volume);
}
