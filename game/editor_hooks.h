// The map editor's rows (switches, values, lists, hex edits, save and reload) and the map
// markers' rows.
#pragma once
#include <string>

class World;

// The name the editor's periodic backup writes under (set by the editor's screen; empty:
// "BACKUPS\AUTOSAVE" and the map's name).
std::string& editorAutosaveName();
// The map the editor works on: the MAPS file the scenario read it from (the scenario's name
// when none was read).
std::string editedMapName(const World& world);
// The editor's world: its scenario with the map, and the units and facilities of the map's
// forces file (the file a save of the map writes), so that what was saved stands on the map
// again and the next save keeps it. Validated as the editor validates; region 0 is local.
void loadEditorWorld(World& world);
// Reads the edited scenario again, as the editor's start did.
void reloadEditorWorld(World& world);

void registerEditorHooks();
