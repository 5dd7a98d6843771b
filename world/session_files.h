// Saving the running session under a name.
#pragma once
#include <cstddef>
#include <string>

#include "platform/types.h"

constexpr size_t kSessionNameMax = 98;   // characters of a save name before the suffix

// The name a session is saved under: at most 98 characters of the name, with "-QV"
// appended unless it already ends so.
std::string sessionSaveName(const char* name);

// Saves the session under the name (the edition suffix is appended) in the saved-game
// folder; E_FAIL when the name is not a plain file name or it could not be written (why:
// savedGameSaveError()), which the save-failed outlet then tells the player. Every road to
// a save goes here: the game menu's Save, the automatic and turn saves, a network game's save
// for all, the headless runner's --save.
HRESULT saveSessionAs(const char* name);
// Where a failed save is told (the wiring fills it: the chat and the status lines), with the
// name it was to be saved under and why it was not; any thread.
using SaveFailedOutlet = void (*)(const std::string& name, const std::string& why);
void setSaveFailedOutlet(SaveFailedOutlet outlet);

// The name a game goes by in network save names: the name it was started under, with the
// "MPSAVE-…-<number>-QV" of a resumed network save taken off, so that a game resumed from one
// saves under the name it began with.
std::string sharedGameName(const char* startedAs);
