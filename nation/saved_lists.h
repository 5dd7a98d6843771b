// The simulation's records in a saved game (news, research, news templates, treaty
// tables, scheduled events).
#pragma once

// Registers the writers and readers of those records with the saved game.
void registerNationSaveSections();
