// The escape menu's rows: its pages, saving under a typed name, the saved-game list and
// loading from it, the multiplayer save, and leaving the game through the quit popup.
#pragma once
#include <string>

// Longest save name a person may type: with the edition suffix and the terminator it still
// fits the 100-byte name of the session options.
constexpr size_t kTypedSaveNameMax = 96;

// Why a typed save name cannot be used (empty when it can): empty, too long, or not a plain
// file name (a separator, "..", a control character).
std::string saveNameProblem(const std::string& name);

void registerEscapeHooks();
