// The escape menu's rows: its pages, saving under a typed name, the saved-game list and
// loading from it, the multiplayer save, and leaving the game through the quit popup.
#pragma once
#include <string>

#include "world/session_files.h"

// Longest save name a person may type: with the edition suffix it is as long as a saved
// game's name may be.
constexpr size_t kTypedSaveNameMax = kSessionNameMax;

// Why a typed save name cannot be used (empty when it can): empty, too long, or not a plain
// file name (a separator, "..", a control character).
std::string saveNameProblem(const std::string& name);

void registerEscapeHooks();
