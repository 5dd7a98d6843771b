// The game screens' key lock.
#include "screens/key_lock.h"

bool gKeyLock = false;
