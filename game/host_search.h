// The network session a game started from the command line asks for: hosting at once, or the
// search for the host to join. While it searches, a popup says at which address it looks and
// how long it goes on looking; the person may end the search (and the program) at any moment,
// and a search, join or hosting that fails ends the run with its words in a message box.
#pragma once
#include <cstdint>

class World;
struct GameApp;

// How long a client started from the command line looks for a host, and how often it
// looks at the hosts found (the search's own window timer).
constexpr uint32_t kHostSearchMs = 60000;
constexpr uint32_t kHostSearchPollMs = 100;
constexpr uint32_t kHostSearchTimerId = 2;

// Hosts or joins as the command line asked. A host shows the lobby at once; a client starts
// its search and returns, the search going on at its timer (pollHostSearch). A run whose
// hosting fails ends (failStart).
void startCommandLineSession(World& world, GameApp& app, uint32_t searchMs = kHostSearchMs);

// Whether a client's search for its host is under way.
bool hostSearchRunning();

// At the search's timer: joins a host that answered and shows the lobby, ends the run when
// the join is refused or no host answered in time, and otherwise brings the popup's time up
// to date.
void pollHostSearch(World& world, GameApp& app);

// The person ends the search (Escape, the window's close, an interrupt): it stops at once,
// with a line that says so on the terminal; the caller closes the window. Nothing when no
// search is under way.
void stopHostSearch();
