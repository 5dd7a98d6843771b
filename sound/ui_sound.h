// Interface sounds.
#pragma once

// Plays interface sound n; a volume of -1.0 uses the interface volume.
void playUiSound(int n, float volume);
