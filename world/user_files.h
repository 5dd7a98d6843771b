// Where the person's own files live, apart from the game folder (which is only read): the
// personal copy of the options file, the saved-game folder with the session logs, and the
// backups of the editors. Both programs tell the person where they wrote such a file.
#pragma once
#include <filesystem>
#include <string>

// <config>/Ravelstone/Dunmark QV and <data>/Ravelstone/Dunmark QV (platform/user_folders.h).
std::filesystem::path personalConfigFolder();
std::filesystem::path personalDataFolder();

// The saved-game folder, absolute and ending in '/': the "SaveGame Path" setting, a
// relative one (such as the default "Savegame\\") taken under the personal data folder.
std::string saveGameFolder();
// A folder of the personal data folder (backups), absolute and ending in '/'.
std::string personalDataSubfolder(const char* name);
// Creates a folder that a file is about to be written to; false when it cannot be made.
bool makePersonalFolder(const std::string& folder);

// Told when a saved game or session log has been written, with what it is and its path.
using FileNotice = void (*)(const char* what, const std::string& path);
void setFileNotice(FileNotice notice);
void noticeFile(const char* what, const std::string& path);
