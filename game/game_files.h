// Game files and talk without the screens: loading a saved game, quitting with a backup,
// listing saved games, chat lines for a group of players and the console codes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

class World;

// Loads the saved game <folder><name> (at most 98 characters of the name); a running game
// is paused, stopped and released first. E_FAIL without a name, else the reader's result.
HRESULT loadGame(World& world, const char* name, const char* folder);

// Unless automatic backups are off, saves the map and the forces file as
// BACKUPS\AUTOBACKUPQ, then asks the main window to close.
void quitWithBackup(World& world);

// One row of a file list: its number (1 up), the text shown and the file's name.
struct FileListRow {
    int value = 0;
    std::string text;            // the file-name table's display text, else the name
    std::string data;            // the name without the extension
    uint32_t flags = 0;          // 0x200001 unless plain
};
// The display text the file-text table gives a file name (exact match, the first pair); the
// name itself when the table has none for it.
std::string lookupFileListName(const std::string& name);
// Longest name (without the extension) a file list offers.
constexpr size_t kFileListNameMax = 99;
// Lists the files folder + prefix + "*" + extension into `rows` (cleared first), sorted by
// name regardless of case, leaving out hidden files and names that are not plain file names
// of at most kFileListNameMax characters; returns their count.
int fillFileList(const char* folder, std::vector<FileListRow>& rows, const char* prefix, const char* extension,
                 bool plain);

// The recipients of a chat line of a group: 0 everyone, 1 the allies, 2 those neither
// allied nor at war, 3 the enemies, 4 the group the player stored, 5 (and above) the
// local player only.
uint32_t chatRecipients(World& world, int group);
// The group mask the player keeps for group 4.
uint32_t& storedChatMask();
// Sends "(label) text" (at most 111 characters) to the group. Nothing for an empty text.
void sendChatLine(World& world, int group, const char* text);
// The characters (bytes) of text a line of the group carries after its label: what a field
// that types such lines may take, so that none of it is cut when the line goes.
int32_t chatLineRoom(int group);

// A chat line that equals a console code changes the game instead of being sent: true
// when it was one. Codes work only outside network games; the two war codes declare war
// through the game's command in the aggressor's name; every code but the first needs the
// first entered this session.
bool runConsoleCommand(World& world, const char* line);
