// The map editor's rows (switches, values, lists, hex edits, save and reload) and the map
// markers' rows.
#pragma once
#include <string>

class World;

// The name the editor's periodic backup writes under (set by the editor's screen; empty:
// "BACKUPS\AUTOSAVE" and the map's name).
std::string& editorAutosaveName();
// Reads the edited scenario again, as the editor's start did.
void reloadEditorWorld(World& world);

void registerEditorHooks();
