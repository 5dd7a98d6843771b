// The notice over the screen the player is on (POP_NOTICE): where a road ends at the main menu
// with something the player must be told (a saved game refused, a network game left), a
// heading that says what happened and the reason under it, until the player closes it.
#pragma once
#include <cstdint>
#include <string>

// Opens the notice with the heading and the reason (its first letter made a capital: the
// reasons are the clauses the chat and the log put after a colon). Nothing without a window.
void showNotice(const std::string& heading, const std::string& reason);

// The notice for a saved game the load of `name` refused, where that load has left the player
// at the menus: the loader's sentence (the file and what is wrong with it), also into the chat.
void showSavedGameRefused(const std::string& name);
// The notice for a scenario whose start was refused (there is none of that name, it does not
// fit its map), where that start has left the player at the menus: the sentence the headless
// runner gives too (scenarioStartFault), also into the chat.
// `gameType` and `source` name the folder the start read it from (scenarioFolder), as they
// stood before the failed start put the menus back.
void showScenarioRefused(const std::string& name, uint32_t gameType, uint8_t source);
