// The game screens' key lock: while it is on, the hot keys and the tip of the day are held back.
#pragma once

// Set and cleared by the game screens (the region chooser of the game set-up); off until then.
extern bool gKeyLock;
