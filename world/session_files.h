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
// folder; E_FAIL when the name is not a plain file name or it could not be written.
HRESULT saveSessionAs(const char* name);

// The name a game goes by in network save names: the name it was started under, with the
// "MPSAVE-…-<number>-QV" of a resumed network save taken off, so that a game resumed from one
// saves under the name it began with.
std::string sharedGameName(const char* startedAs);
