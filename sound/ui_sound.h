// The interface cue player.
#pragma once

// Plays interface cue n (1..31) at the given volume; a negative volume means the interface
// category volume. Silent until the sound system is built.
void playUiSound(int cue, float volume);
