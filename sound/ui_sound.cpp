// Interface sounds (filled in with sound).
#include "sound/ui_sound.h"

void playUiSound(int n, float volume) {}
