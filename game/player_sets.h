// Player settings: the player's options kept under a name (files "PlayerSet\<name>.INI" in
// the person's own folder) and the file chooser ("GAMEFILE") that loads or saves them.
#pragma once
#include <cstdint>
#include <string>

#include "platform/types.h"

struct GameOptions;

// What the chooser was opened for: its title, the folder and extension it lists, the mode
// (0 load, 1 save) and the return code, and the result (the return code once the chooser
// has done its work, 0 while open or after Cancel).
struct ChooserRequest {
    std::string caller;
    std::string folder;
    std::string extension;
    int32_t value1 = 0;
    int32_t value2 = 0;
    int32_t result = 0;
};
ChooserRequest& chooserRequest();
// The player-settings name the chooser starts from and leaves the chosen name in.
std::string& playerSetName();

// Stores the request (folder "PlayerSet\", extension ".INI") and opens "GAMEFILE" as a
// popup in the middle of the display.
void openPlayerSetDialog(const char* title, int32_t mode, std::string& nameBuffer, int32_t returnCode);

// The folder of the person's player settings, absolute and ending in '/'.
std::string playerSetFolder();
// Writes the options as player settings `name` (a plain name of at most 96 characters).
HRESULT savePlayerSet(const GameOptions& options, const std::string& name);
// Reads player settings `name` over the options (their own folder first, else the game
// folder's INI\PlayerSet\); the options change only when a file was read.
HRESULT loadPlayerSet(GameOptions& options, const std::string& name);

void registerPlayerSetHooks();
