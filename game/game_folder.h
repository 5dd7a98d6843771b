// Whether the folder a program runs from is a game folder it can start from: both programs
// make the same check before they start, and say what the folder lacks.
#pragma once
#include <string>

// What keeps the game folder (plat::gameFolder) from being one a program can start from, in
// words that name the folder and what it lacks: "" when nothing is missing. Every program
// needs its scenarios; the game program (withScreens) also needs its screen cache, the file
// that holds the start screen.
std::string gameFolderFault(bool withScreens);
// The same words for a game folder none of whose screen files defines the named screen of
// the start screen.
std::string startScreenFault(const std::string& screen);
// What keeps the game program from going on with the screen files it has read (the screen
// cache) and reads now: the screens it cannot go on without (the start screen, the main menu
// with its buttons, the new game's page, the network lobby, the game screen's bar and the
// title bar) each defined, and the files that hold them not damaged; the first that is not
// so, named with what is wrong, in the words of gameFolderFault; "" when all are. `damaged`
// tells a damaged file from a missing screen.
std::string neededScreensFault(bool& damaged);
