// Saving the running session under a name.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/types.h"
#include "world/game_setup.h"

// The most bytes of a saved game's name, its "-QV" with it: as much as the session options
// carry of a name, by which every load of a saved game goes. No name the game saves under
// is longer, so that each one it lists it can load back whole.
constexpr size_t kSaveNameMax = sizeof(SessionOptions::name) - 1;
constexpr size_t kSessionNameMax = kSaveNameMax - 3;   // bytes of a save name before the suffix

// The name a session is saved under: the name cut to at most 96 bytes of whole characters,
// with "-QV" appended unless it already ends so (a name of at most 99 bytes that ends so is
// kept as it is).
std::string sessionSaveName(const char* name);
// Whether a save under the name keeps it whole: the file is the name with "-QV" (or the name
// itself when it ends so), nothing of it cut.
bool saveKeepsNameWhole(const std::string& name);
// The saved game a name given for a load stands for in a folder (a path of this machine or a
// game path, ending in its separator): the name as it stands when the folder holds such a
// file, else the name a save under it writes (sessionSaveName), so that a load of a name finds
// what a save of the same name wrote.
std::string savedGameToLoad(const std::string& folder, const std::string& name);

// The name a network game's save for all goes under, "MPSAVE-<game>-<number>": the game's
// name is shortened, by whole characters, so that the number always fits; each save for all
// of a game is a file of its own.
std::string networkSaveName(const std::string& game, uint32_t number);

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
// Where a save that was written but may not stay is told (savedGameSaveNote(): another copy
// of the game on this machine saves network games into the same folder), with the name and
// the note; any thread.
void setSaveNoteOutlet(SaveFailedOutlet outlet);

// The name a game goes by in network save names: the name it was started under, with the
// "MPSAVE-…-<number>-QV" of a resumed network save taken off, so that a game resumed from one
// saves under the name it began with.
std::string sharedGameName(const char* startedAs);
