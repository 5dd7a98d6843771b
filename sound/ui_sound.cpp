// The interface cue player: silent until the sound system is built.
#include "sound/ui_sound.h"

void playUiSound(int /*cue*/, float /*volume*/) {}
